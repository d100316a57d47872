/*
 * Produces a household's register printout. CollectRegisterContent reads the identification and
 * every chapter into a map from placeholder name to text, stepping a progress bar once per
 * chapter. FillRegisterTemplate then copies an RTF template, replacing each `#NAME`, `#NAME#`,
 * `.NAME.` or `.NAME]` found in the map. Members and forests beyond the form's rows are placed on
 * an appended continuation page. Parcels beyond the form go through a temporary table into a
 * separate continuation workbook. RegisterContent::add keeps the first value given for a name, so
 * the order in which values are added decides which one wins.
 */
#include "reports/registerprintout.h"

#include "chapters/chapterdata.h"
#include "chapters/chapterstore.h"
#include "db/database.h"
#include "db/schema.h"
#include "documents/rtftext.h"
#include "documents/templates.h"
#include "feedback/progress.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <functional>

namespace {

constexpr qint64 SquareMetresPerHectare = 10000;
const QString Blank = QStringLiteral(" ");

// The chapters read, each a step of the progress bar: 1 to 4a on the first two pages, 21 in all.
constexpr int FirstPagesChapters = 6;
constexpr int AllChapters = 21;

// Row codes below 100 are padded to two digits, so 7 becomes "07" and 123 stays "123".
QString code(int n)
{
    return n < 100 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n);
}

// A zero prints as the one-space Blank. The placeholder is still replaced, so it does not show as
// text, but the cell looks empty.
QString number(qint64 v)
{
    return v == 0 ? Blank : QString::number(v);
}

// Whole hectares, truncated: 12345 square metres gives "1" and 9999 gives Blank.
QString hectares(qint64 m2)
{
    return number(m2 / SquareMetresPerHectare);
}

// Ares with two decimals: 12345 square metres -> "23.45".
QString aresTwoDecimals(qint64 m2)
{
    const qint64 rest = m2 - m2 / SquareMetresPerHectare * SquareMetresPerHectare;
    return rest == 0 ? Blank : ScaledText(rest, 2);
}

// The rest below a hectare is rounded to whole ares, with halves going away from zero. 12350 gives
// 23.5 and prints "24". A rest of 9960 gives "100", while the hectare figure is computed
// separately and stays the same.
QString aresRounded(qint64 m2)
{
    const qint64 rest = m2 - m2 / SquareMetresPerHectare * SquareMetresPerHectare;
    return number(qint64(std::llround(double(rest) / 100)));
}

// The rest below a hectare is truncated to ares, so 12399 gives "23".
QString aresTruncated(qint64 m2)
{
    return number((m2 - m2 / SquareMetresPerHectare * SquareMetresPerHectare) / 100);
}

// Ares in their shortest decimal form: 12350 -> "23.5".
QString aresShortest(qint64 m2)
{
    const qint64 rest = m2 - m2 / SquareMetresPerHectare * SquareMetresPerHectare;
    return rest == 0 ? Blank : ShortestText(rest * 100);
}

// The value is stored with `decimals` implied places, and ScaledText places the point. Zero prints
// as Blank.
QString scaled(qint64 v, int decimals)
{
    return v == 0 ? Blank : ScaledText(v, decimals);
}

QString text(const QSqlRecord &r, const char *column)
{
    return r.value(QLatin1String(column)).toString().trimmed();
}

// The household's records of a yearly chapter by the year's place in the register's years (1
// to 5); years outside the register are left out.
QHash<int, QSqlRecord> recordsByYear(Database &db, const QString &table, qint64 idid)
{
    // The rows come in ANUL order, and only the first record mapped to each position is kept.
    // Years that YearPosition places outside 1 to 5 are dropped.
    QHash<int, QSqlRecord> byYear;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT * FROM \"%1\" WHERE IDID = ? ORDER BY ANUL").arg(table), {idid});
    while (q.next()) {
        const int y = YearPosition(q.value(QStringLiteral("ANUL")).toInt());
        if (y >= 1 && y <= 5 && !byYear.contains(y))
            byYear.insert(y, q.record());
    }
    return byYear;
}

// A value of a year's record; 0 when the household has no record for the year.
struct YearValues
{
    QHash<int, QSqlRecord> records;
    // A year with no record gives 0, which the number formatters print as Blank.
    qint64 operator()(int y, const QString &column) const
    {
        const auto found = records.constFind(y);
        return found == records.cend() ? 0 : found->value(column).toLongLong();
    }
};

QString dateText(const QVariant &iso)
{
    return QDate::fromString(iso.toString(), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

void identification(RegisterContent &c, const QSqlRecord &r, const QString &county)
{
    // The position in the form's three boxes; a longer number keeps its leading digits in the
    // first box, so that it prints whole.
    QString poz = QString::number(r.value(QStringLiteral("POZ")).toLongLong());
    // Padding to three digits fills the boxes as follows: 7 gives "007", so P1 "0", P2 "0", P3
    // "7". 1234 gives P1 "12", P2 "3", P3 "4".
    poz = poz.rightJustified(3, QLatin1Char('0'));
    c.add(QStringLiteral("#P1"), poz.left(poz.size() - 2));
    c.add(QStringLiteral("#P2"), poz.mid(poz.size() - 2, 1));
    c.add(QStringLiteral("#P3"), poz.right(1));
    c.add(QStringLiteral("#LOCALIT"), text(r, "LOCALIT"));
    c.add(QStringLiteral("#TIPRA"), text(r, "TIPRA"));
    c.add(QStringLiteral("#VOLUM"), text(r, "VOLUM"));
    c.add(QStringLiteral("#SIRUTA"), text(r, "SIRUTA"));
    c.add(QStringLiteral("#JUDET"), county);
    // The continuation sheet names the household it continues.
    const QString head = !text(r, "NUME1").trimmed().isEmpty() ? text(r, "NUME1") : text(r, "NUME3");
    c.add(QStringLiteral("#GOSPODARIA"),
          QStringLiteral("loc. %1 TIP %2 Vol. %3 Poz. %4 - %5")
              .arg(text(r, "LOCALIT"), text(r, "TIPRA"), text(r, "VOLUM"),
                   QString::number(r.value(QStringLiteral("POZ")).toLongLong()), head.trimmed()));
    for (const char *n : {"1", "3", "4"})
        c.add(QStringLiteral("#NUME") + QLatin1String(n), text(r, QByteArray("NUME").append(n).constData()));
    const char *address[][2] = {{"#STR", "STRADA"}, {"#NR", "NR"},   {"#BL", "BLOC"},
                                {"#SC", "SCARA"},   {"#ET", "ETAJ"}, {"#AP", "APART"}};
    // This yields four address blocks from the columns suffixed 1 to 4, for example #STR1 from
    // STRADA1 up to #AP4 from APART4.
    for (int n = 1; n <= 4; ++n)
        for (const auto &a : address)
            c.add(QLatin1String(a[0]) + QString::number(n),
                  r.value(QLatin1String(a[1]) + QString::number(n)).toString().trimmed());
    // Several placeholder names differ from their columns. For example, #CF2 takes NUI1 and #CUI1
    // takes CNP1.
    const char *pairs[][2] = {
        {"#CODE1", "CODEXPL1"}, {"#CODE4", "CODEXPL4"}, {"#NUMER", "NUMER"},     {"#STRR", "STRADAR"},
        {"#NRR", "NRR"},        {"#BLR", "BLOCR"},      {"#SCR", "SCARAR"},      {"#ETR", "ETAJR"},
        {"#APR", "APARTR"},     {"#CF2", "NUI1"},       {"#CUI1", "CNP1"},       {"#SIRUTA2", "SIRUTA2"},
        {"#JUD2", "JUD2"},      {"#LOC2", "LOC2"},      {"#JUD3", "JUD3"},       {"#LOC3", "LOC3"},
        {"#JUD4", "JUD4"},      {"#LOC4", "LOC4"},      {"#SIRUTA3", "SIRUTA3"}, {"#SIRUTAR", "SIRUTAR"},
        {"#LOCR", "LOCR"},      {"#CF4", "NUIR"},       {"#CUI4", "CUIR"}};
    for (const auto &p : pairs)
        c.add(QLatin1String(p[0]), text(r, p[1]));
    // #DOM1 is assembled from the block-2 address columns and SIRUTA2.
    c.add(QStringLiteral("#DOM1"),
          QStringLiteral("str. %1 nr. %2 bl. %3 sc. %4 et. %5 ap. %6 SIRUTA %7")
              .arg(text(r, "STRADA2"), text(r, "NR2"), text(r, "BLOC2"), text(r, "SCARA2"), text(r, "ETAJ2"),
                   text(r, "APART2"), text(r, "SIRUTA2")));
    c.add(QStringLiteral("#ADRESAR"), QStringLiteral("str. %1 nr. %2 bl. %3 sc. %4 et. %5 ap. %6")
                                          .arg(text(r, "STRADAR"), text(r, "NRR"), text(r, "BLOCR"),
                                               text(r, "SCARAR"), text(r, "ETAJR"), text(r, "APARTR")));
}

void members(RegisterContent &c, Database &db, qint64 idid, int year)
{
    // The year's members are taken in RAND order. The first FormRows go on the form and the rest
    // go to the continuation page.
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Cap1 WHERE IDID = ? AND ANUL = ? ORDER BY RAND"),
                           {idid, year});
    int k = 0;
    // A birth date that is invalid or earlier than this date prints " - ".
    const QDate earliest(1902, 9, 26);
    while (q.next()) {
        const QSqlRecord r = q.record();
        ++k;
        const QString init = text(r, "INIT");
        // The name is written as "NUME I. PRENUME" when an initial exists: NUME "Pop", INIT "A"
        // and PRENUME "Ion" give "Pop A. Ion". Without an initial there is a single space between
        // name and surname.
        const QString name = text(r, "NUME") + QLatin1Char(' ') +
                             (init.isEmpty() ? QString() : init + QStringLiteral(". ")) + text(r, "PRENUME");
        const QDate born = QDate::fromString(r.value(QStringLiteral("DATAN")).toString(), Qt::ISODate);
        const QString bornText = (!born.isValid() || born < earliest)
                                     ? QStringLiteral(" - ")
                                     : born.toString(QStringLiteral("dd.MM.yyyy"));
        const QStringList line{name,           text(r, "CNP"), text(r, "CODSEX"),  text(r, "DENUM"),
                               text(r, "COD"), bornText,       text(r, "MENTIUNI")};
        if (k > FormRows) {
            c.moreMembers << line;
            continue;
        }
        const char *names[] = {"NUME", "CNP", "SEX", "DEN", "COD", "DATN", "MENT"};
        // Keys end in '#', for example "#CAP1NUME3#". FillRegisterTemplate tries the name with its
        // closing '#' first, so "#CAP1NUME3#" is not read as a shorter name.
        for (int i = 0; i < 7; ++i)
            c.add(QStringLiteral("#CAP1%1%2#").arg(QLatin1String(names[i])).arg(k), line[i]);
    }
    // Unused form rows get Blank so that their placeholders are replaced and do not print.
    for (int m = k + 1; m <= FormRows; ++m)
        for (const char *n : {"NUME", "CNP", "SEX", "DEN", "COD", "DATN", "MENT"})
            c.add(QStringLiteral("#CAP1%1%2#").arg(QLatin1String(n)).arg(m), Blank);
}

// Writes five years by three families by 18 rows, each as whole hectares plus ares with two
// decimals. Years come from all of the household's records, not from the year asked.
void chapter2a(RegisterContent &c, Database &db, qint64 idid)
{
    const YearValues v{recordsByYear(db, QStringLiteral("Cap2a"), idid)};
    for (int y = 1; y <= 5; ++y) {
        const QString families[] = {QStringLiteral("TOT"), QStringLiteral("LOC"), QStringLiteral("ALTE")};
        for (int g = 0; g < 3; ++g) {
            // The group number runs from 1 to 15 across years and families. Group 1 is written
            // without a number. For year 3 and family ALTE (g=2), j is 9, so row 4 reads column
            // ALTE4 into ".29H4]" and ".29A4]".
            const int j = 3 * y - 2 + g;
            const QString group = j == 1 ? QString() : QString::number(j);
            for (int r = 1; r <= 18; ++r) {
                const qint64 m2 = v(y, families[g] + QString::number(r));
                c.add(QStringLiteral(".2%1H%2]").arg(group).arg(r), hectares(m2));
                c.add(QStringLiteral(".2%1A%2]").arg(group).arg(r), aresTwoDecimals(m2));
            }
        }
    }
}

void parcels(RegisterContent &c, Database &db, qint64 idid, int year, int continuationFrom)
{
    // A parcel goes on the form while its row is on the form and before the continuation start;
    // every other parcel goes to the continuation sheet, so that each appears exactly once.
    const int formLimit = qMin(qMax(continuationFrom, 1), FormRows + 1);
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Cap2b WHERE IDID = ? AND ANUL = ? ORDER BY RAND"),
                           {idid, year});
    int n = 0;
    int onForm = 0;
    const QDate earliestAct(1908, 3, 18);
    while (q.next()) {
        const QSqlRecord r = q.record();
        ++n;
        const qint64 in = r.value(QStringLiteral("SUPIN")).toLongLong();
        const qint64 ex = r.value(QStringLiteral("SUPEX")).toLongLong();
        QString topo;
        // Tarla and parcel combine as "T.12 P.3". A parcel number alone gives "P.3" after
        // trimming, and neither gives Blank.
        if (!text(r, "NRTARLA").isEmpty())
            topo += QStringLiteral("T.") + text(r, "NRTARLA");
        if (!text(r, "NRPARC").isEmpty())
            topo += QStringLiteral(" P.") + text(r, "NRPARC");
        topo = topo.trimmed().isEmpty() ? Blank : topo.trimmed();
        QString act = text(r, "ACT");
        if (!text(r, "NRACT").isEmpty())
            act += QStringLiteral(" nr.") + text(r, "NRACT");
        const QDate issued = QDate::fromString(r.value(QStringLiteral("DATAELIB")).toString(), Qt::ISODate);
        // The issue date is appended only when it is valid and later than this date. For example,
        // "TP nr.123/05.06.2001".
        if (issued.isValid() && issued > earliestAct)
            act += QLatin1Char('/') + issued.toString(QStringLiteral("dd.MM.yyyy"));
        if (act.trimmed().isEmpty())
            act = Blank;
        // CATEG is 1-based into LandCategories, and the name is cut to 26 characters. Out-of-range
        // values give an empty text.
        const int categ = r.value(QStringLiteral("CATEG")).toInt();
        const QString category =
            categ >= 1 && categ <= LandCategories.size() ? LandCategories[categ - 1].left(26) : QString();
        // A continuation parcel keeps n as its row code, so its numbering continues from the form.
        // Areas are split into whole hectares and fractional ares: 12345 gives bhi 1 and bai
        // 23.45.
        if (n >= formLimit) {
            ContinuationParcel p;
            p.tarla = text(r, "TARLA");
            p.rand = code(n);
            p.bhi = in / SquareMetresPerHectare;
            p.bai = double(in % SquareMetresPerHectare) / 100;
            p.bhe = ex / SquareMetresPerHectare;
            p.bae = double(ex % SquareMetresPerHectare) / 100;
            p.nrtarla = topo.trimmed();
            p.nrcad = text(r, "NRCAD");
            p.categ = category;
            p.blocf = text(r, "BLOCF");
            p.mentiuni = act.trimmed();
            c.continuation << p;
            continue;
        }
        // onForm counts separately from n, so the form's keys run 1, 2, 3… with no gaps.
        ++onForm;
        bool isNumber = false;
        // BLOCF is printed on the form only when it parses as a whole number, and 0 still gives
        // Blank. The continuation parcel keeps the raw text.
        const qint64 block = text(r, "BLOCF").toLongLong(&isNumber);
        const QString values[] = {code(n),      text(r, "TARLA"),
                                  hectares(in), aresTwoDecimals(in),
                                  hectares(ex), aresTwoDecimals(ex),
                                  topo,         text(r, "NRCAD"),
                                  category,     isNumber ? number(block) : Blank,
                                  act};
        const char *names[] = {".C2BB", ".C2BA", ".C2BHI", ".C2BAI", ".C2BHE2", ".C2BAE2",
                               ".C2B3", ".C2B4", ".C2B5",  ".C2B6",  ".C2B7"};
        // Keys take the form of ".C2BHI3." for the hectares of the third form row.
        for (int i = 0; i < 11; ++i)
            c.add(QStringLiteral("%1%2.").arg(QLatin1String(names[i])).arg(onForm), values[i]);
    }
    for (int m = onForm + 1; m <= FormRows; ++m)
        for (const char *name : {".C2BB", ".C2BA", ".C2BHI", ".C2BAI", ".C2BHE2", ".C2BAE2", ".C2B3", ".C2B4",
                                 ".C2B5", ".C2B6", ".C2B7"})
            c.add(QStringLiteral("%1%2.").arg(QLatin1String(name)).arg(m), Blank);
}

void forests(RegisterContent &c, Database &db, qint64 idid)
{
    // Forest rows are read for every year of the household, without an ANUL filter.
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Cap2c WHERE IDID = ? ORDER BY RAND"), {idid});
    int k = 0;
    while (q.next()) {
        const QSqlRecord r = q.record();
        const QString columns[] = {QStringLiteral("TOTAL"), QStringLiteral("S1"), QStringLiteral("S2"),
                                   QStringLiteral("S3"),    QStringLiteral("S4"), QStringLiteral("S5")};
        // A row with no owner, UP or UA and all six areas zero is skipped and does not use up a
        // row number.
        bool empty = text(r, "PROPRIET").isEmpty() && text(r, "UP").isEmpty() && text(r, "UA").isEmpty();
        for (const QString &col : columns)
            empty = empty && r.value(col).toLongLong() == 0;
        if (empty)
            continue; // an unused forest row of the household
        ++k;
        if (k > FormRows) {
            // Overflow rows show areas as text, with ares truncated: 12399 gives "1 ha 23 ari",
            // and 0 gives an empty text.
            QStringList line{text(r, "PROPRIET"), code(k), text(r, "UP"), text(r, "UA")};
            for (const QString &col : columns) {
                const qint64 m2 = r.value(col).toLongLong();
                line << (m2 == 0 ? QString()
                                 : QStringLiteral("%1 ha %2 ari")
                                       .arg(m2 / SquareMetresPerHectare)
                                       .arg((m2 % SquareMetresPerHectare) / 100));
            }
            c.moreForests << line;
            continue;
        }
        c.add(QStringLiteral(".C2CA%1.").arg(k), text(r, "PROPRIET"));
        c.add(QStringLiteral(".C2CB%1.").arg(k), code(k));
        c.add(QStringLiteral(".C2C1%1.").arg(k), text(r, "UP"));
        c.add(QStringLiteral(".C2C2%1.").arg(k), text(r, "UA"));
        // m runs from 3 to 8 and maps to TOTAL through S5. For example, the TOTAL hectares of row
        // 1 go to ".C2CH31.".
        for (int m = 3; m <= 8; ++m) {
            const qint64 m2 = r.value(columns[m - 3]).toLongLong();
            c.add(QStringLiteral(".C2CH%1%2.").arg(m).arg(k), hectares(m2));
            c.add(QStringLiteral(".C2CA%1%2.").arg(m).arg(k), aresTruncated(m2));
        }
    }
    for (int m = k + 1; m <= FormRows; ++m) {
        for (const char *name : {".C2CA", ".C2CB", ".C2C1", ".C2C2"})
            c.add(QStringLiteral("%1%2.").arg(QLatin1String(name)).arg(m), Blank);
        for (int g = 3; g <= 8; ++g) {
            c.add(QStringLiteral(".C2CH%1%2.").arg(g).arg(m), Blank);
            c.add(QStringLiteral(".C2CA%1%2.").arg(g).arg(m), Blank);
        }
    }
}

// A yearly chapter: for each year y (1 to 5) and row r, `fill` adds the pairs from the year's
// values, which are 0 for a year the household has no record of.
void yearly(RegisterContent &c, Database &db, qint64 idid, const QString &table, int rows,
            const std::function<void(const YearValues &, int y, int r, const QString &code)> &fill)
{
    // Records are read once per chapter, and fill is then called for all 5 × rows cells.
    const YearValues v{recordsByYear(db, table, idid)};
    for (int y = 1; y <= 5; ++y)
        for (int r = 1; r <= rows; ++r)
            fill(v, y, r, code(r));
}

// col("S", 4) gives "S4".
QString col(const char *family, int r)
{
    return QLatin1String(family) + QString::number(r);
}

void areaChapter(RegisterContent &c, Database &db, qint64 idid, const QString &table, int rows, const char *h,
                 const char *a, QString (*ares)(qint64))
{
    // Keys are prefix, year, then the two-digit row code: ".C3H" for year 2, row 5 is ".C3H205.".
    yearly(c, db, idid, table, rows, [&](const YearValues &v, int y, int r, const QString &rc) {
        const qint64 m2 = v(y, col("S", r));
        c.add(QStringLiteral("%1%2%3.").arg(QLatin1String(h)).arg(y).arg(rc), hectares(m2));
        c.add(QStringLiteral("%1%2%3.").arg(QLatin1String(a)).arg(y).arg(rc), ares(m2));
    });
}

QString mentionsText(Database &db, const QString &table, qint64 idid)
{
    // OBS texts of every year are concatenated in RAND order without separators, and '~' becomes a
    // space. No rows gives Blank.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT RAND, OBS FROM \"%1\" WHERE IDID = ? ORDER BY RAND").arg(table), {idid});
    QString all;
    while (q.next())
        all += q.value(1).toString();
    all.replace(QLatin1Char('~'), QLatin1Char(' '));
    return all.isEmpty() ? Blank : all;
}

// Each chapter read under its progress text, one step of the bar each.
void chapter(const char *text, const std::function<void()> &read)
{
    // The text is set before reading so the bar names the chapter in progress. The step is taken
    // after the chapter is read.
    SetProgressText(QString::fromLatin1(text));
    read();
    StepProgress();
}

void laterChapters(RegisterContent &c, Database &db, qint64 idid)
{
    chapter("Cap.4b)...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap4b"), 15,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   c.add(QStringLiteral(".C4B%1%2.").arg(y).arg(rc), scaled(v(y, col("S", r)), 2));
               });
    });
    chapter("Cap.4C)...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap4c"), 17,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   c.add(QStringLiteral(".C4C%1%2.").arg(y).arg(rc), scaled(v(y, col("S", r)), 2));
               });
    });
    chapter("Cap.5a)...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap5a"), 23,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   c.add(QStringLiteral(".PT%1%2.").arg(y).arg(rc), number(v(y, col("T", r))));
                   c.add(QStringLiteral(".PR%1%2.").arg(y).arg(rc), number(v(y, col("R", r))));
               });
    });
    chapter("Cap.5b)...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap5b"), 27,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   const qint64 m2 = v(y, col("S", r));
                   // Columns are paired per year: y=2 puts hectares and ares in column 3 and the
                   // count N in column 4.
                   c.add(QStringLiteral(".BH%1%2.").arg(2 * y - 1).arg(rc), hectares(m2));
                   c.add(QStringLiteral(".BA%1%2.").arg(2 * y - 1).arg(rc), aresRounded(m2));
                   c.add(QStringLiteral(".BB%1%2.").arg(2 * y).arg(rc), number(v(y, col("N", r))));
               });
    });
    chapter("Cap.5c)...",
            [&] { areaChapter(c, db, idid, QStringLiteral("Cap5c"), 5, ".C5CH", ".C5CA", aresRounded); });
    chapter("Cap.5d)...",
            [&] { areaChapter(c, db, idid, QStringLiteral("Cap5d"), 13, ".C5DH", ".C5DA", aresRounded); });
    chapter("Cap.6...",
            [&] { areaChapter(c, db, idid, QStringLiteral("Cap6"), 25, ".C6H", ".C6A", aresRounded); });
    const auto animals = [&](const char *table, int rows) {
        // The fourth character of the table name gives the prefix: "Cap7" gives ".C7S" and "Cap8"
        // gives ".C8S". Each year uses two columns, 2y−1 for SEMI and 2y for SEMII.
        const QString prefix = QStringLiteral(".C%1S").arg(QLatin1Char(table[3]));
        yearly(c, db, idid, QLatin1String(table), rows,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   c.add(QStringLiteral("%1%2%3.").arg(prefix).arg(2 * y - 1).arg(rc),
                         number(v(y, col("SEMI", r))));
                   c.add(QStringLiteral("%1%2%3.").arg(prefix).arg(2 * y).arg(rc),
                         number(v(y, col("SEMII", r))));
               });
    };
    chapter("Cap.7...", [&] { animals("Cap7", 72); });
    chapter("Cap.8...", [&] { animals("Cap8", 79); });
    chapter("Cap.9...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap9"), 61,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   c.add(QStringLiteral(".C9%1%2.").arg(y).arg(rc), number(v(y, col("N", r))));
               });
    });
    chapter("Cap.10 a)...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap10a"), 8,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   // S has two implied decimals and C has three.
                   c.add(QStringLiteral(".C10H%1%2.").arg(2 * y - 1).arg(rc), scaled(v(y, col("S", r)), 2));
                   c.add(QStringLiteral(".C10K%1%2.").arg(2 * y).arg(rc), scaled(v(y, col("C", r)), 3));
               });
    });
    chapter("Cap.10 b)...", [&] {
        const char *fertilisers[] = {"TS", "TC", "AZS", "AZC", "FOS", "FOC", "POS", "POC"};
        yearly(c, db, idid, QStringLiteral("Cap10b"), 20,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   // Odd p (TS, AZS, FOS, POS) prints with two decimals and even p with three. For
                   // example, "TC" at p=2 uses 3.
                   for (int p = 1; p <= 8; ++p) {
                       const qint64 value = v(y, col(fertilisers[p - 1], r));
                       c.add(QStringLiteral(".C10B%1%2%3.").arg(y).arg(p).arg(rc),
                             scaled(value, p % 2 ? 2 : 3));
                   }
               });
    });
    chapter("Cap.11...", [&] {
        yearly(c, db, idid, QStringLiteral("Cap11"), 19,
               [&](const YearValues &v, int y, int r, const QString &rc) {
                   // Rows 1, 4, 7, 10 and 13 to 19 are areas with two decimals. The other rows are
                   // whole numbers.
                   const bool area = r == 1 || r == 4 || r == 7 || r == 10 || r >= 13;
                   const qint64 value = v(y, col("S", r));
                   c.add(QStringLiteral(".C11%1%2.").arg(y).arg(rc), area ? scaled(value, 2) : number(value));
               });
    });
    chapter("Cap.12...",
            [&] { c.add(QStringLiteral(".OBS1."), mentionsText(db, QStringLiteral("Cap12"), idid)); });
    chapter("Cap.13...",
            [&] { c.add(QStringLiteral(".OBS2."), mentionsText(db, QStringLiteral("Cap13"), idid)); });
}

bool isNameChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// One bordered table row of the continuation page; the values escaped for RTF.
QByteArray continuationRow(const QList<int> &widths, const QStringList &values, bool bold)
{
    // \cellx takes cumulative right edges in twips, so widths 500 and 4000 give edges 500 and
    // 4500. \fs14 sets a 7-point font, since RTF sizes are half-points.
    QByteArray row = "\\trowd\\trgaph40\\trleft0";
    int x = 0;
    for (int w : widths) {
        x += w;
        row +=
            "\\clbrdrt\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\clbrdrr\\brdrs\\brdrw5"
            "\\cellx" +
            QByteArray::number(x);
    }
    row += "\n{";
    for (const QString &v : values)
        row += QByteArray("\\pard\\intbl\\f0\\fs14") + (bold ? "\\b " : " ") + RtfEscape(v) + "\\cell";
    row += "\\row}\n";
    return row;
}

QByteArray continuationPage(const RegisterContent &content)
{
    // The page starts with a page break. The position is printed from the three boxes, so position
    // 7 appears as "007".
    QByteArray page = "\\pard\\plain\\page\n\\pard\\plain\\sa80\\f0\\fs20\\b Continuare - ";
    page += RtfEscape(
        QStringLiteral("Localitatea %1, tip %2, volumul %3, pozitia %4%5%6")
            .arg(content.pairs.value(QStringLiteral("#LOCALIT")),
                 content.pairs.value(QStringLiteral("#TIPRA")), content.pairs.value(QStringLiteral("#VOLUM")),
                 content.pairs.value(QStringLiteral("#P1")), content.pairs.value(QStringLiteral("#P2")),
                 content.pairs.value(QStringLiteral("#P3"))));
    page += "\\par\n";
    if (!content.moreMembers.isEmpty()) {
        page += "\\pard\\plain\\sb120\\sa60\\f0\\fs18\\b Cap. 1 - Componenta gospodariei (continuare)\\par\n";
        const QList<int> widths{500, 4000, 1900, 600, 2800, 700, 1500, 3700};
        page += continuationRow(widths,
                                {"Nr.", "Numele si prenumele", "CNP", "Sex", "Legatura de rudenie", "Cod",
                                 "Data nasterii", "Mentiuni"},
                                true);
        // Continuation members are numbered from FormRows+1, continuing the form.
        int k = FormRows;
        for (const QStringList &m : content.moreMembers)
            page += continuationRow(widths, QStringList{code(++k)} + m, false);
    }
    if (!content.moreForests.isEmpty()) {
        page += "\\pard\\plain\\sb120\\sa60\\f0\\fs18\\b Cap. 2 c) - Paduri proprietate privata "
                "(continuare)\\par\n";
        const QList<int> widths{2800, 500, 1300, 1300, 1600, 1600, 1600, 1600, 1600, 1600};
        page += continuationRow(widths,
                                {"Proprietar", "Cod rand", "U.P.", "U.A.", "Total", "Grupa II 2010", "2011",
                                 "2012", "2013", "2014"},
                                true);
        for (const QStringList &f : content.moreForests)
            page += continuationRow(widths, f, false);
    }
    return page;
}

} // namespace

// Names are stored upper-cased, and the first value for a name wins. Later adds, including the
// blanking loops, never overwrite it.
void RegisterContent::add(const QString &name, const QString &value)
{
    const QString key = name.toUpper();
    if (!pairs.contains(key))
        pairs.insert(key, value);
}

std::optional<qint64> FindRegisterHousehold(Database &db, const RegisterPosition &p)
{
    // Any duplicate positions are ordered by IDID, so the lowest key comes first. An invalid
    // result gives none.
    const QVariant idid =
        db.scalar(QStringLiteral("SELECT i.IDID FROM Identificare i JOIN Volume v ON v.IDVOL = "
                                 "i.IDVOL WHERE i.POZ = ? AND v.LOCALIT = ? AND v.TIPRA = ? AND "
                                 "v.VOLUM = ? ORDER BY i.IDID"),
                  {p.position, p.locality, p.type, p.volume});
    if (!idid.isValid())
        return std::nullopt;
    return idid.toLongLong();
}

RegisterContent CollectRegisterContent(Database &db, qint64 idid, int year, const RegisterLayout &layout,
                                       const QString &county)
{
    RegisterContent c;
    QSqlQuery h =
        db.query(QStringLiteral("SELECT i.*, v.LOCALIT AS LOCALIT, v.TIPRA AS TIPRA, v.SIRUTA AS SIRUTA, "
                                "v.VOLUM AS VOLUM FROM Identificare i JOIN Volume v ON v.IDVOL = i.IDVOL "
                                "WHERE i.IDID = ?"),
                 {idid});
    // When the household is not found, no identification pairs are added, but the chapters are
    // still read.
    if (h.next())
        identification(c, h.record(), county);
    // The maximum equals the number of chapter() calls that follow: 6 for the two-page layout and
    // 21 otherwise.
    SetProgressMaximum(layout.twoPages ? FirstPagesChapters : AllChapters);
    ShowProgress();
    chapter("Cap.1...", [&] { members(c, db, idid, year); });
    chapter("Cap.2a)...", [&] { chapter2a(c, db, idid); });
    chapter("Cap.2b)...", [&] { parcels(c, db, idid, year, layout.continuationFrom); });
    chapter("Cap.2c)...", [&] { forests(c, db, idid); });
    chapter("Cap.3...",
            [&] { areaChapter(c, db, idid, QStringLiteral("Cap3"), 17, ".C3H", ".C3A", aresShortest); });
    chapter("Cap.4a)...", [&] {
        // The two-page layout fills 17 rows of Cap4a, and the full layout fills 166.
        areaChapter(c, db, idid, QStringLiteral("Cap4a"), layout.twoPages ? 17 : 166, ".C4H", ".C4A",
                    aresTwoDecimals);
    });
    if (!layout.twoPages)
        laterChapters(c, db, idid);
    return c;
}

QByteArray FillRegisterTemplate(const QByteArray &rtf, const RegisterContent &content)
{
    // Everything before the first \pard, the RTF header, is copied unscanned. A template with no
    // \pard is returned unchanged.
    const qsizetype bodyStart = rtf.indexOf("\\pard");
    if (bodyStart < 0)
        return rtf;
    QByteArray out = rtf.left(bodyStart);
    // Steps are taken for the newlines of the copied header too, so the steps total the template's
    // newline count set by the caller.
    for (qsizetype k = out.count('\n'); k > 0; --k)
        StepProgress(); // the lines before the body, copied as they are
    out.reserve(rtf.size() + rtf.size() / 4);
    const qsizetype n = rtf.size();
    qsizetype i = bodyStart;
    while (i < n) {
        const char ch = rtf[i];
        // At '#', the name is tried first with a closing '#' and then without. At '.', the name
        // must end in '.' or ']', which is included in the match. Text such as "3.5" matches
        // nothing and is copied as it is.
        if (ch == '#' || ch == '.') {
            qsizetype j = i + 1;
            while (j < n && isNameChar(rtf[j]))
                ++j;
            if (j > i + 1) {
                QString name;
                if (ch == '#') {
                    if (j < n && rtf[j] == '#') {
                        const QString withEnd = QString::fromLatin1(rtf.mid(i, j + 1 - i)).toUpper();
                        if (content.pairs.contains(withEnd))
                            name = withEnd;
                    }
                    if (name.isEmpty()) {
                        const QString plain = QString::fromLatin1(rtf.mid(i, j - i)).toUpper();
                        if (content.pairs.contains(plain))
                            name = plain;
                    }
                } else if (j < n && (rtf[j] == '.' || rtf[j] == ']')) {
                    const QString dotted = QString::fromLatin1(rtf.mid(i, j + 1 - i)).toUpper();
                    if (content.pairs.contains(dotted))
                        name = dotted;
                }
                if (!name.isEmpty()) {
                    out += RtfEscape(content.pairs.value(name));
                    // Names are ASCII, so the upper-cased name has the same length as the template
                    // text it replaces.
                    i += name.size();
                    continue;
                }
            }
        }
        if (ch == '\n')
            StepProgress(); // one line of the document written
        out += ch;
        ++i;
    }
    // The continuation page is inserted before the last '}', so it stays inside the document's
    // outer group.
    if (!content.moreMembers.isEmpty() || !content.moreForests.isEmpty()) {
        const qsizetype close = out.lastIndexOf('}');
        if (close > 0)
            out.insert(close, continuationPage(content));
    }
    return out;
}

RegisterPrintoutFiles WriteRegisterPrintout(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                            qint64 idid, int year, const RegisterLayout &layout,
                                            const QString &county, const QString &documentPath,
                                            bool openSheet)
{
    RegisterPrintoutFiles files;
    const RegisterContent content = CollectRegisterContent(db, idid, year, layout, county);
    // The template is read from the Qt resources chosen by layout. A read failure returns files
    // with nothing set.
    QFile model(layout.twoPages ? QStringLiteral(":/rtf/RA2Pag.rtf") : QStringLiteral(":/rtf/RA.rtf"));
    if (!model.open(QIODevice::ReadOnly))
        return files;
    // QSaveFile writes to a temporary file and replaces documentPath only on commit, so a failed
    // write leaves any existing document untouched.
    QSaveFile out(documentPath);
    if (!out.open(QIODevice::WriteOnly))
        return files;
    const QByteArray rtf = model.readAll();
    SetProgressText(QStringLiteral("Completez documentul..."));
    SetProgressMaximum(int(rtf.count('\n')));
    ShowProgress();
    out.write(FillRegisterTemplate(rtf, content));
    if (!out.commit())
        return files;
    files.document = documentPath;

    // Only overflowing parcels need the workbook. Overflowing members and forests are already on
    // the RTF continuation page.
    if (content.continuation.isEmpty())
        return files;
    // The template is written into the data folder only when missing, and an existing copy is
    // reused.
    const QString sheet = QDir(dataFolder).filePath(TemplateFileName(Template::Alonja));
    if (!QFileInfo::exists(sheet))
        WriteTemplate(Template::Alonja, sheet);
    if (!engine.OpenModel(sheet))
        return files;
    // A table left from an earlier call in the same session is dropped before creating a new one.
    db.dropSessionTable(QStringLiteral("Alonja"));
    db.exec(
        QStringLiteral("CREATE TEMP TABLE Alonja (TARLA TEXT, RAND TEXT, BHI INTEGER, BAI REAL, BHE INTEGER, "
                       "BAE REAL, NRTARLA TEXT, NRCAD TEXT, CATEG TEXT, BLOCF TEXT, MENTIUNI TEXT, ORDINE "
                       "INTEGER)"));
    // Drops the temporary table on every exit from here on, including an exception from exec or
    // FillRows. Errors are swallowed because a destructor must not throw during unwinding.
    struct Drop
    {
        Database &db;
        ~Drop()
        {
            try {
                db.dropSessionTable(QStringLiteral("Alonja"));
            } catch (...) {
            }
        }
    } drop{db};
    // ORDINE records insertion order, so the SELECT returns parcels in continuation order.
    int order = 0;
    for (const ContinuationParcel &p : content.continuation)
        db.exec(QStringLiteral("INSERT INTO Alonja VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {p.tarla, p.rand, p.bhi, p.bai, p.bhe, p.bae, p.nrtarla, p.nrcad, p.categ, p.blocf,
                 p.mentiuni, ++order});
    QSqlQuery rows =
        db.query(QStringLiteral("SELECT TARLA, RAND, BHI, BAI, BHE, BAE, NRTARLA, NRCAD, CATEG, BLOCF, "
                                "MENTIUNI FROM Alonja ORDER BY ORDINE"));
    engine.FillRows(rows);
    // Releases the result set before the table is dropped on return.
    rows.finish();
    // Set after FillRows on the opened sheet, with the same household text as the RTF's
    // #GOSPODARIA.
    engine.SetCellsText(QStringLiteral("#GOSPODARIA"), content.pairs.value(QStringLiteral("#GOSPODARIA")));
    files.continuation = engine.SaveAndOpen(openSheet);
    return files;
}
