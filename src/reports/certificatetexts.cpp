/*
 * Builds the texts that replace a certificate's chapter placeholders for one household and year,
 * and computes the yearly income estimate. Most Build methods read the household's chapter row for
 * the year through yearRow (Cap2b and Cap2c run their own queries) and go through the rows listed
 * in ChapterCatalogue. Only rows with positive values go into the text, labelled with their
 * catalogue label cut before markers such as " COD". Results accumulate in m_pairs through add
 * (escaped) or addRtf (raw RTF). AddTo then hands them all to a TRTFReplace. The semester column
 * prefix is fixed from a date at construction, and BuildIncome weights land and animal figures by
 * rates read from the VENIT settings section.
 */
#include "reports/certificatetexts.h"

#include "chapters/catalogue.h"
#include "db/database.h"
#include "db/schema.h"
#include "documents/rtfreplace.h"
#include "documents/rtftext.h"
#include "households/householdrows.h"
#include "settings/settings.h"
#include "text/textutil.h"
#include "text/wording.h"

#include <QSqlRecord>
#include <cmath>
#include <optional>

namespace {

// Used when a chapter has no row or only zero rows, so the placeholder is never left empty.
const QString NuDetine = QStringLiteral(" - nu detine.");
const QString NuDetineShort = QStringLiteral("- nu detine;");
// Settings section that holds the income rates, shared by ReadIncomeRates and WriteIncomeRates.
const QString Section = QStringLiteral("VENIT");

// The text without the first occurrence of any cut and everything after it.
QString cutAt(QString text, const QStringList &cuts)
{
    // Each later search runs on text that is already cut, so the result ends before the earliest
    // match of any cut: "Arabil (cod 01)" with "(" and " cod" gives "Arabil ".
    for (const QString &cut : cuts) {
        const qsizetype at = text.indexOf(cut, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.truncate(at);
    }
    return text;
}

QString rowLabel(const QString &chapterId, int row)
{
    // An unknown chapter or row gives an empty label rather than failing.
    const Chapter *c = ChapterCatalogue::instance().chapter(chapterId);
    const ChapterRow *r = c ? c->row(row) : nullptr;
    return r ? r->label : QString();
}

int rowCount(const QString &chapterId)
{
    const Chapter *c = ChapterCatalogue::instance().chapter(chapterId);
    // An unknown chapter counts 0 rows, so the loops over its rows do not run.
    return c ? c->rowCount() : 0;
}

QString tableOf(const QString &chapterId)
{
    const Chapter *c = ChapterCatalogue::instance().chapter(chapterId);
    return c ? c->table : QString();
}

// Hectares with two decimals from square metres.
QString hectares(qint64 squareMetres)
{
    // For example, 12345 gives "1.23", with a dot and two decimals.
    return QString::number(double(squareMetres) / 10000.0, 'f', 2);
}

QString categoryName(qint64 code)
{
    // Codes are 1-based; 0 or a code past the end of the list gives an empty name.
    return code >= 1 && code <= LandCategories.size() ? LandCategories[int(code) - 1] : QString();
}

QString materialName(qint64 code)
{
    return code >= 1 && code <= BuildingMaterials.size() ? BuildingMaterials[int(code) - 1] : QString();
}

// The act of a parcel: its name, number and date (when after 1950), trimmed.
QString actText(const QSqlRecord &rec)
{
    // For example, act "Titlu", number "12" and date 2001-03-05 give "Titlu nr.12/05.03.2001". The
    // date is read as ISO text; an unreadable date, or one no later than 1 January 1950, is left
    // out.
    const QString act = rec.value("ACT").toString().trimmed();
    if (act.isEmpty())
        return {};
    QString text = act + QLatin1Char(' ');
    const QString nr = rec.value("NRACT").toString().trimmed();
    if (!nr.isEmpty())
        text += QStringLiteral("nr.") + nr;
    const QDate date = QDate::fromString(rec.value("DATAELIB").toString(), Qt::ISODate);
    if (date.isValid() && date > QDate(1950, 1, 1))
        text += QLatin1Char('/') + date.toString(QStringLiteral("dd.MM.yyyy"));
    return text.trimmed();
}

qint64 num(const QSqlRecord &rec, const QString &column)
{
    return rec.value(column).toLongLong();
}

QString str(const QSqlRecord &rec, const QString &column)
{
    return rec.value(column).toString().trimmed();
}

// Ares of an area beyond its whole hectares, shortest decimal form with ",": "25,48", "0".
QString aresWithComma(qint64 squareMetres)
{
    // Only the part beyond whole hectares counts: 25480 gives 54.8, written "54,8", and 20000
    // gives "0".
    const qint64 ha = squareMetres / 10000;
    QString text = QString::number(double(squareMetres - ha * 10000) / 100.0, 'g', 15);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

IncomeRates ReadIncomeRates(const Settings &settings)
{
    IncomeRates r;
    // Five land rates each for intravilan (TI) and extravilan (TE), six animal rates (A), and the
    // HCL text; BuildIncome pairs them by position with its row lists.
    r.hcl = settings.ReadDataText(Section, QStringLiteral("HCL"));
    for (int i = 0; i < 5; ++i) {
        r.ti[i] = settings.ReadDataNumber(Section, QStringLiteral("TI%1").arg(i + 1));
        r.te[i] = settings.ReadDataNumber(Section, QStringLiteral("TE%1").arg(i + 1));
    }
    for (int i = 0; i < 6; ++i)
        r.a[i] = settings.ReadDataNumber(Section, QStringLiteral("A%1").arg(i + 1));
    return r;
}

bool WriteIncomeRates(Settings &settings, const IncomeRates &rates)
{
    // Up to 15 significant digits, so 2.5 is written as "2.5".
    const auto number = [](double v) { return QString::number(v, 'g', 15); };
    QList<QPair<QString, QString>> values;
    values << qMakePair(QStringLiteral("HCL"), rates.hcl);
    for (int i = 0; i < 5; ++i) {
        values << qMakePair(QStringLiteral("TI%1").arg(i + 1), number(rates.ti[i]));
        values << qMakePair(QStringLiteral("TE%1").arg(i + 1), number(rates.te[i]));
    }
    for (int i = 0; i < 6; ++i)
        values << qMakePair(QStringLiteral("A%1").arg(i + 1), number(rates.a[i]));
    // All 17 values are written in a single call, whose result is returned.
    return settings.WriteDataTexts(Section, values);
}

CertificateTexts::CertificateTexts(Database &db, qint64 idid, const QString &year, const QDate &today)
    : m_db(db), m_idid(idid), m_year(year), m_semester(SemesterColumns(today))
{
}

QString CertificateTexts::SemesterColumns(const QDate &today)
{
    // January to June reads the "SEMI" columns and July to December the "SEMII" ones, so for row 5
    // the column is SEMI5 or SEMII5.
    return today.month() <= 6 ? QStringLiteral("SEMI") : QStringLiteral("SEMII");
}

void CertificateTexts::add(const QString &placeholder, const QString &text)
{
    // Plain text is escaped here; addRtf stores values that are already RTF.
    m_pairs << RtfPair{placeholder, RtfEscape(text)};
}

void CertificateTexts::addRtf(const QString &placeholder, const QByteArray &rtf)
{
    m_pairs << RtfPair{placeholder, rtf};
}

QByteArray CertificateTexts::value(const QString &placeholder) const
{
    // When a placeholder was added more than once (APIACAP2B is added once per parcel), the first
    // value is returned.
    for (const RtfPair &p : m_pairs)
        if (p.placeholder == placeholder)
            return p.rtf;
    return {};
}

bool CertificateTexts::has(const QString &placeholder) const
{
    for (const RtfPair &p : m_pairs)
        if (p.placeholder == placeholder)
            return true;
    return false;
}

void CertificateTexts::AddTo(TRTFReplace &rtf) const
{
    // Pairs go in the order they were added, repeated placeholders included.
    for (const RtfPair &p : m_pairs)
        rtf.AddRtfPair(p.placeholder, p.rtf);
}

namespace {

// The household's row of a year-bound chapter table, if it has one.
std::optional<QSqlRecord> yearRow(Database &db, const QString &table, qint64 idid, const QString &year)
{
    // The table name is put into the SQL text and the year is compared as an integer; only the
    // first matching row is used.
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE IDID = ? AND ANUL = ?").arg(table),
                           {idid, year.toInt()});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

} // namespace

void CertificateTexts::BuildChapters(const std::function<void()> &step)
{
    // Callers may pass no callback.
    const auto stepped = [&step] {
        if (step)
            step();
    };
    // In all, step is called 19 times, once per chapter; Cap12 and Cap13 share the last call.
    BuildCap2a();
    stepped();
    BuildCap2b();
    stepped();
    BuildCap2c();
    stepped();
    for (const QString &id : {QStringLiteral("3"), QStringLiteral("4a")}) {
        BuildAreaChapter(id);
        stepped();
    }
    for (const QString &id : {QStringLiteral("4b"), QStringLiteral("4c")}) {
        BuildSquareMetreChapter(id);
        stepped();
    }
    // Chapter 5a reads the R and T columns, so R3 = 10 and T3 = 0 add "label: pomi pe rod: 10
    // buc.; ".
    BuildTwoAmountChapter(
        QStringLiteral("5a"), QStringLiteral("R"),
        [](qint64 n) { return QStringLiteral("pomi pe rod: %1 buc.").arg(n); }, QStringLiteral("T"),
        [](qint64 n) { return QStringLiteral("pomi tineri: %1 buc.").arg(n); });
    stepped();
    BuildTwoAmountChapter(
        QStringLiteral("5b"), QStringLiteral("S"),
        [](qint64 s) { return QStringLiteral("suprafata: ") + AreaText(s, QString()); }, QStringLiteral("N"),
        [](qint64 n) { return QStringLiteral("nr.pomi: %1 buc.").arg(n); });
    stepped();
    for (const QString &id : {QStringLiteral("5c"), QStringLiteral("5d"), QStringLiteral("6")}) {
        BuildAreaChapter(id);
        stepped();
    }
    BuildAnimalChapter(QStringLiteral("7"));
    stepped();
    BuildAnimalChapter(QStringLiteral("8"));
    stepped();
    BuildCap9();
    stepped();
    BuildCap10a();
    stepped();
    BuildCap10b();
    stepped();
    BuildCap11();
    stepped();
    BuildMentions(QStringLiteral("Cap12"));
    BuildMentions(QStringLiteral("Cap13"));
    stepped();
}

void CertificateTexts::BuildCap2a()
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap2a"), m_idid, m_year);
    QString text;
    if (rec) {
        const QString none = QStringLiteral("nu detine");
        for (int r = 1; r <= rowCount("2a"); ++r) {
            const qint64 loc = num(*rec, QStringLiteral("LOC%1").arg(r));
            if (loc <= 0)
                continue;
            // For a row with LOC 3 = 5000 this adds the cut label, its area through AreaText, and
            // then the INTRA3 and EXTRA3 parts, ending with "; ".
            text += CapitalizeFirst(cutAt(rowLabel("2a", r), {"(", " cod"})) + QStringLiteral(": ") +
                    AreaText(loc, none) + QStringLiteral(", din care: intravilan ") +
                    AreaText(num(*rec, QStringLiteral("INTRA%1").arg(r)), none) +
                    QStringLiteral(" si extravilan ") +
                    AreaText(num(*rec, QStringLiteral("EXTRA%1").arg(r)), none) + QStringLiteral("; ");
        }
    }
    add(QStringLiteral("[CAP2A]"), text.isEmpty() ? NuDetine : text);
    // Without a row for the year, none of the summary placeholders below get a value.
    if (!rec)
        return;
    const auto v = [&rec](const char *column) { return num(*rec, QString::fromLatin1(column)); };
    const QString ha = QStringLiteral(" ha");
    // The totals come from row 18 and the curti-constructii figure from row 14, in both the
    // intravilan and extravilan columns.
    add(QStringLiteral("[CAP2AREZUMAT]"),
        hectares(v("INTRA18")) + QStringLiteral(" ha intravilan, din care ") + hectares(v("INTRA14")) +
            QStringLiteral(" ha curti-constructii, teren extravilan ") + hectares(v("EXTRA18")) +
            QStringLiteral(" ha."));
    add(QStringLiteral("[CAP2AINTRAV]"),
        hectares(v("INTRA18")) + QStringLiteral(" ha intravilan, din care ") + hectares(v("INTRA14")) +
            QStringLiteral(" ha curti-constructii"));
    add(QStringLiteral("[CAP2A1+2+3]"), hectares(v("LOC1") + v("LOC2") + v("LOC3")) + ha);
    add(QStringLiteral("[CAP2A10]"), hectares(v("LOC10")) + ha);
    add(QStringLiteral("[CAP2A11]"), hectares(v("LOC11")) + ha);
    add(QStringLiteral("[CAP2A4+7+9]"), hectares(v("LOC4") + v("LOC7") + v("LOC9")) + ha);
    // One hectare figure per listed row, read from its TOT column, for example [CAP2AR12] from
    // TOT12.
    for (int r : {1, 2, 3, 4, 5, 7, 8, 12})
        add(QStringLiteral("[CAP2AR%1]").arg(r), hectares(num(*rec, QStringLiteral("TOT%1").arg(r))) + ha);
}

void CertificateTexts::BuildCap2b()
{
    // Numbered placeholders up to 50 that have no parcel get a space, so none of them stays in the
    // document as written.
    const int blanksUpTo = 50;
    // Owned parcels: a text, and numbered figures for the paying agency's tables.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM Cap2b WHERE IDID = ? AND ANUL = ? ORDER BY RAND"),
                             {m_idid, m_year.toInt()});
    QList<QByteArray> entries;
    qint64 totalArea = 0;
    int n = 0;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        ++n;
        const QString blocf = str(rec, "BLOCF");
        const QString category = categoryName(num(rec, "CATEG"));
        const QString act = actText(rec);
        // A parcel reads, for example, "Tarlaua X nr.4 Parcela nr.17 Categoria: ... intravilan:
        // ...;". The cadastral number, a physical block other than "0", each positive area and the
        // act are added only when present.
        QString text = QStringLiteral("Tarlaua ") + str(rec, "TARLA") + QStringLiteral(" nr.") +
                       str(rec, "NRTARLA") + QStringLiteral(" Parcela nr.") + str(rec, "NRPARC") +
                       QLatin1Char(' ');
        if (!str(rec, "NRCAD").isEmpty())
            text += QStringLiteral("Nr.cadastral: ") + str(rec, "NRCAD") + QLatin1Char(' ');
        if (!blocf.isEmpty() && blocf != QLatin1String("0"))
            text += QStringLiteral("Bloc fizic: ") + blocf + QLatin1Char(' ');
        text += QStringLiteral("Categoria: ") + category + QLatin1Char(' ');
        if (num(rec, "SUPIN") > 0)
            text +=
                QStringLiteral("intravilan: ") + AreaText(num(rec, "SUPIN"), QString()) + QLatin1Char(';');
        if (num(rec, "SUPEX") > 0)
            text +=
                QStringLiteral("extravilan: ") + AreaText(num(rec, "SUPEX"), QString()) + QLatin1Char(';');
        if (!act.isEmpty())
            text += QLatin1Char(' ') + act + QLatin1Char(';');
        entries << RtfEscape(text);

        const qint64 area = num(rec, "SUPIN") + num(rec, "SUPEX");
        totalArea += area;
        // Added once per parcel under the same placeholder, as a physical-block line with a tab
        // before the area in hectares and the category.
        addRtf(QStringLiteral("[APIACAP2B]"),
               RtfEscape(QStringLiteral(" BF   ") + blocf) + "\\tab " +
                   RtfEscape(hectares(area) + QStringLiteral(" ha;  categorie de folosinta: ") + category));
        const QString nr = QString::number(n);
        // Area 25480 gives .H1. = "2" and .A1. = "54.80" (whole hectares, then the rest in ares
        // with a dot).
        add(QStringLiteral(".H%1.").arg(nr), QString::number(area / 10000));
        add(QStringLiteral(".A%1.").arg(nr), QString::number(double(area % 10000) / 100.0, 'f', 2));
        add(QStringLiteral(".C%1.").arg(nr), category);
        add(QStringLiteral(".B%1.").arg(nr), blocf);
        add(QStringLiteral(".P%1.").arg(nr), str(rec, "NRPARC"));
        add(QStringLiteral(".T%1.").arg(nr), str(rec, "TARLA"));
        add(QStringLiteral(".N%1.").arg(nr), str(rec, "NRTARLA"));
        add(QStringLiteral(".ACT%1.").arg(nr), act);
    }
    addRtf(QStringLiteral("[CAP2B]"), entries.isEmpty() ? RtfEscape(NuDetine) : entries.join(" \\par "));
    add(QStringLiteral(".TOTAL."), hectares(totalArea));
    // Blanks run from the first unused number up to 50; with more than 50 parcels no blanks are
    // added and the numbers keep going past 50.
    for (int k = n + 1; k <= blanksUpTo; ++k)
        for (const char *p : {".H", ".A", ".C", ".B", ".P", ".T", ".N", ".ACT"})
            add(QString::fromLatin1(p) + QString::number(k) + QLatin1Char('.'), QStringLiteral(" "));

    // Parcels of other households leased in by this one: figures only. Rows left under the key of a
    // household that no longer exists are not a lease.
    QSqlQuery leased =
        m_db.query(QStringLiteral("SELECT * FROM Cap2b WHERE IDCINEL = ? AND ANUL = ? "
                                  "AND IDID IN (SELECT IDID FROM Identificare) ORDER BY IDID, RAND"),
                   {m_idid, m_year.toInt()});
    qint64 leasedArea = 0;
    int m = 0;
    while (leased.next()) {
        const QSqlRecord rec = leased.record();
        ++m;
        const qint64 area = num(rec, "SUPIN") + num(rec, "SUPEX");
        leasedArea += area;
        const QString nr = QString::number(m);
        add(QStringLiteral(".HA%1.").arg(nr), QString::number(area / 10000));
        add(QStringLiteral(".AR%1.").arg(nr), QString::number(double(area % 10000) / 100.0, 'f', 2));
        add(QStringLiteral(".CF%1.").arg(nr), categoryName(num(rec, "CATEG")));
        add(QStringLiteral(".BL%1.").arg(nr), str(rec, "BLOCF"));
        add(QStringLiteral(".PA%1.").arg(nr), str(rec, "NRPARC"));
        add(QStringLiteral(".TR%1.").arg(nr), str(rec, "TARLA"));
        add(QStringLiteral(".TN%1.").arg(nr), str(rec, "NRTARLA"));
        add(QStringLiteral(".ACTA%1.").arg(nr), actText(rec));
    }
    add(QStringLiteral(".TOT2."), hectares(leasedArea));
    for (int k = m + 1; k <= blanksUpTo; ++k)
        for (const char *p : {".HA", ".AR", ".CF", ".BL", ".PA", ".TR", ".TN", ".ACTA"})
            add(QString::fromLatin1(p) + QString::number(k) + QLatin1Char('.'), QStringLiteral(" "));
}

void CertificateTexts::BuildCap2c()
{
    // Cap2c is not split by year; the year picks the column instead. The year's place in
    // RegisterYears plus one picks S<k>, and a year not in the list gives k = 0, so no old-forest
    // part is printed.
    const QList<int> &years = RegisterYears();
    const int k = int(years.indexOf(m_year.toInt())) + 1;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM Cap2c WHERE IDID = ? ORDER BY RAND"), {m_idid});
    QList<QByteArray> entries;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        // Forest entries with no total area are skipped.
        if (num(rec, "TOTAL") <= 0)
            continue;
        const auto orElse = [](const QString &v, const char *none) {
            return v.isEmpty() ? QString::fromLatin1(none) : v;
        };
        QString text = QStringLiteral("Proprietar: ") + orElse(str(rec, "PROPRIET"), "nespecificat") +
                       QStringLiteral(", unitatea de productie: ") + orElse(str(rec, "UP"), "nespecificata") +
                       QStringLiteral(", unitatea amenajistica: ") + orElse(str(rec, "UA"), "nespecificata") +
                       QStringLiteral(", Suprafata totala: ") +
                       AreaText(num(rec, "TOTAL"), QStringLiteral("nu detine; "));
        const qint64 old = k > 0 ? num(rec, QStringLiteral("S%1").arg(k)) : 0;
        if (old > 0)
            text += QStringLiteral(" din care in grupa peste 20 de ani: ") +
                    AreaText(old, QStringLiteral("-")) + QLatin1Char(';');
        entries << RtfEscape(text);
    }
    addRtf(QStringLiteral("[CAP2C]"), entries.isEmpty() ? RtfEscape(NuDetine) : entries.join(" \\par "));
}

void CertificateTexts::BuildAreaChapter(const QString &id)
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, tableOf(id), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount(id); ++r) {
        const qint64 s = num(*rec, QStringLiteral("S%1").arg(r));
        if (s > 0)
            text += CapitalizeFirst(cutAt(rowLabel(id, r), {" COD", " CAP."})) + QStringLiteral(": ") +
                    AreaText(s, QStringLiteral("nu detine")) + QStringLiteral("; ");
    }
    // The placeholder is the table name upper-cased, so a table named Cap3 fills "[CAP3]".
    add(QLatin1Char('[') + tableOf(id).toUpper() + QLatin1Char(']'), text.isEmpty() ? NuDetine : text);

    // Chapter 3 also fills a hectare and an ares figure for every catalogue row, with zeros when
    // there is no row: 25480 gives "2" and "54,8".
    if (id == QLatin1String("3")) {
        for (int r = 1; r <= rowCount(id); ++r) {
            const qint64 s = rec ? num(*rec, QStringLiteral("S%1").arg(r)) : 0;
            add(QStringLiteral("[CAP3CR%1HA]").arg(r), QString::number(s / 10000));
            add(QStringLiteral("[CAP3CR%1ARI]").arg(r), aresWithComma(s));
        }
    }
}

void CertificateTexts::BuildSquareMetreChapter(const QString &id)
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, tableOf(id), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount(id); ++r) {
        const qint64 s = num(*rec, QStringLiteral("S%1").arg(r));
        // Values are hundredths of a square metre: 1250 prints "12.50 mp".
        if (s > 0)
            text += CapitalizeFirst(cutAt(rowLabel(id, r), {" COD", " CAP."})) + QStringLiteral(": ") +
                    QString::number(double(s) / 100.0, 'f', 2) + QStringLiteral(" mp; ");
    }
    add(QLatin1Char('[') + tableOf(id).toUpper() + QLatin1Char(']'),
        text.isEmpty() ? QStringLiteral("- nu detine.") : text);
}

void CertificateTexts::BuildTwoAmountChapter(const QString &id, const QString &firstColumn,
                                             const std::function<QString(qint64)> &first,
                                             const QString &secondColumn,
                                             const std::function<QString(qint64)> &second)
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, tableOf(id), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount(id); ++r) {
        const qint64 a = num(*rec, firstColumn + QString::number(r));
        const qint64 b = num(*rec, secondColumn + QString::number(r));
        // A row is skipped only when both amounts together are zero or less; its label is trimmed
        // but not capitalized.
        if (a + b <= 0)
            continue;
        text += cutAt(rowLabel(id, r), {" COD", " CAP."}).trimmed() + QStringLiteral(": ");
        if (a > 0)
            text += first(a);
        if (a > 0 && b > 0)
            text += QStringLiteral(", ");
        if (b > 0)
            text += second(b);
        text += QStringLiteral("; ");
    }
    add(QLatin1Char('[') + tableOf(id).toUpper() + QLatin1Char(']'), text.isEmpty() ? NuDetineShort : text);
}

void CertificateTexts::BuildAnimalChapter(const QString &id)
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, tableOf(id), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount(id); ++r) {
        // The column is the semester prefix plus the row number, for example SEMII5 in the second
        // half of the year.
        const qint64 count = num(*rec, m_semester + QString::number(r));
        if (count <= 0)
            continue;
        // Bees are counted in families: row 72 of both chapters and the rows after it in 8.
        const bool bees = r >= 72;
        // One family or one head takes the singular word, any other count the plural.
        const QString unit = bees ? (count == 1 ? QStringLiteral(" familie; ") : QStringLiteral(" familii; "))
                                  : (count == 1 ? QStringLiteral(" cap; ") : QStringLiteral(" capete; "));
        text += cutAt(rowLabel(id, r), {" CAP.", " cod ("}).trimmed() + QStringLiteral(": ") +
                QString::number(count) + unit;
    }
    add(QLatin1Char('[') + tableOf(id).toUpper() + QLatin1Char(']'), text.isEmpty() ? NuDetineShort : text);

    // Chapter 7 also fills single counts, and one sum, for fixed rows; they are 0 when there is no
    // row for the year.
    if (id == QLatin1String("7")) {
        const auto v = [&](int r) { return rec ? num(*rec, m_semester + QString::number(r)) : 0; };
        add(QStringLiteral("[CAP7C1]"), QString::number(v(1)));
        add(QStringLiteral("[CAP7C37]"), QString::number(v(37)));
        add(QStringLiteral("[CAP7C26+32]"), QString::number(v(26) + v(32)));
        add(QStringLiteral("[CAP7C50]"), QString::number(v(50)));
        add(QStringLiteral("[CAP7C62]"), QString::number(v(62)));
        add(QStringLiteral("[CAP7C72]"), QString::number(v(72)));
    }
}

void CertificateTexts::BuildCap9()
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap9"), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount("9"); ++r) {
        const qint64 n = num(*rec, QStringLiteral("N%1").arg(r));
        if (n > 0)
            text +=
                cutAt(rowLabel("9", r), {" CAP.", " cod ("}).trimmed() + QStringLiteral(": %1 buc.; ").arg(n);
    }
    add(QStringLiteral("[CAP9]"), text.isEmpty() ? NuDetineShort : text);
}

namespace {

// "suprafata <area>", ", ", "cantitate <weight>" for the parts that are positive.
QString surfaceAndQuantity(qint64 surfaceHundredths, qint64 grams, const QString &surfaceWord,
                           const QString &quantityWord)
{
    const QString none = QStringLiteral("nespecificata");
    // The surface is multiplied by 100 before AreaText: 5 becomes 500.
    const qint64 area = surfaceHundredths * 100;
    QString text;
    if (area > 0)
        text += surfaceWord + AreaText(area, none);
    if (area > 0 && grams > 0)
        text += QStringLiteral(", ");
    if (grams > 0)
        text += quantityWord + WeightText(grams, none);
    return text;
}

} // namespace

void CertificateTexts::BuildCap10a()
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap10a"), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount("10a"); ++r) {
        const qint64 s = num(*rec, QStringLiteral("S%1").arg(r));
        const qint64 c = num(*rec, QStringLiteral("C%1").arg(r));
        // Skips a row only when surface and quantity are both zero, using the same scaling as
        // surfaceAndQuantity.
        if (s * 100 + c <= 0)
            continue;
        text += CapitalizeFirst(cutAt(rowLabel("10a", r), {" COD", " CAP."})) + QStringLiteral(": ") +
                surfaceAndQuantity(s, c, QStringLiteral("suprafata "), QStringLiteral("cantitatea ")) +
                QStringLiteral("; ");
    }
    add(QStringLiteral("[CAP10A]"), text.isEmpty() ? NuDetineShort : text);
}

void CertificateTexts::BuildCap10b()
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap10b"), m_idid, m_year);
    QString text;
    for (int r = 1; rec && r <= rowCount("10b"); ++r) {
        const auto v = [&](const char *family) {
            return num(*rec, QString::fromLatin1(family) + QString::number(r));
        };
        if (v("TS") * 100 + v("TC") <= 0)
            continue;
        text += QLatin1Char(' ') + CapitalizeFirst(cutAt(rowLabel("10b", r), {" COD", " CAP."})) +
                QStringLiteral(": ") +
                surfaceAndQuantity(v("TS"), v("TC"), QStringLiteral("total suprafata "),
                                   QStringLiteral("total cantitate "));
        // Each fertilizer family is printed only when its own surface or quantity is positive, so
        // the " din care" heading appears only when there are azotic figures.
        const struct
        {
            const char *surface, *quantity, *heading;
        } kinds[] = {{"AZS", "AZC", " din care: Azotoase: "},
                     {"FOS", "FOC", " Fosfatice: "},
                     {"POS", "POC", " Potasice: "}};
        for (const auto &k : kinds)
            if (v(k.surface) * 100 + v(k.quantity) > 0)
                text += QString::fromLatin1(k.heading) +
                        surfaceAndQuantity(v(k.surface), v(k.quantity), QStringLiteral("suprafata "),
                                           QStringLiteral("cantitate ")) +
                        QLatin1Char(';');
    }
    add(QStringLiteral("[CAP10B]"), text.isEmpty() ? QStringLiteral("- nu utilizeaza;") : text);
}

void CertificateTexts::BuildCap11()
{
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap11"), m_idid, m_year);
    // With no row for the year, every column reads as 0 and every detail as empty.
    const auto s = [&](int k) { return rec ? num(*rec, QStringLiteral("S%1").arg(k)) : 0; };
    const auto det = [&](int k) {
        return rec ? CleanText(str(*rec, QStringLiteral("DET%1").arg(k))) : QString();
    };
    const auto squareMetres = [](qint64 hundredths) {
        return QString::number(double(hundredths) / 100.0, 'f', 2);
    };

    QString dwellings;
    int counted = 0;
    // Four dwellings of three columns each: area, material code and year; dwelling 2 uses S4, S5
    // and S6. Only dwellings with an area are numbered, so if dwelling 1 is empty, dwelling 2
    // prints as "Imobilul 1".
    for (int i = 1; i <= 4; ++i) {
        const qint64 area = s(3 * i - 2);
        if (area <= 0)
            continue;
        ++counted;
        const qint64 code = s(3 * i - 1);
        const QString year = QString::number(s(3 * i));
        const QString material = materialName(code);
        dwellings += QStringLiteral("Imobilul %1: suprafata construita: ").arg(counted) + squareMetres(area) +
                     QStringLiteral(" mp, ") +
                     (material.isEmpty() ? QStringLiteral("material necunoscut ")
                                         : QStringLiteral("material ") + material + QLatin1Char(' ')) +
                     QStringLiteral("data in folosinta din anul ") + year;
        if (!det(i).isEmpty())
            dwellings += QStringLiteral(" - ") + det(i);
        dwellings += QStringLiteral("; ");
        // The first dwelling found also fills the [CASA1] pair; an unknown material prints the
        // last entry of BuildingMaterials. With no dwelling these placeholders get no value.
        if (counted == 1) {
            const QString house = QStringLiteral("locuinta cu suprafata construita de ") +
                                  squareMetres(area) + QStringLiteral(" mp, din ") +
                                  (material.isEmpty() ? BuildingMaterials.last() : material) +
                                  QStringLiteral(", ");
            add(QStringLiteral("[CASA1FaraAn]"), house);
            add(QStringLiteral("[CASA1]"), house + QStringLiteral("data in folosinta din anul ") + year);
        }
    }
    QString text = counted > 0 ? QStringLiteral("Numar case de locuit: %1, astfel: ").arg(counted) + dwellings
                               : QStringLiteral("Case de locuit: nu detine; ");
    // Rows 13 to 19 are the other buildings: each one with an area is listed with its label, its
    // area in square metres and its detail text.
    for (int r = 13; r <= 19; ++r) {
        if (s(r) <= 0)
            continue;
        text +=
            rowLabel("11", r).trimmed() + QStringLiteral(": ") + squareMetres(s(r)) + QStringLiteral(" mp");
        if (!det(r).isEmpty())
            text += QStringLiteral(" - ") + det(r);
        text += QStringLiteral("; ");
    }
    add(QStringLiteral("[CAP11]"), text);
}

void CertificateTexts::BuildMentions(const QString &table)
{
    // Mentions are not split by year: every row of the household is joined in RAND order.
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT OBS FROM %1 WHERE IDID = ? ORDER BY RAND").arg(table), {m_idid});
    QString text;
    while (q.next())
        text += q.value(0).toString() + QLatin1Char(' ');
    // '~' becomes a space before CleanText; an empty result prints "nu prezinta.".
    text = CleanText(text.replace(QLatin1Char('~'), QLatin1Char(' ')));
    add(QLatin1Char('[') + table.toUpper() + QLatin1Char(']'),
        text.isEmpty() ? QStringLiteral("nu prezinta.") : text);
}

void CertificateTexts::BuildIncome(const IncomeRates &rates)
{
    double sum = 0;
    if (const std::optional<QSqlRecord> land = yearRow(m_db, QStringLiteral("Cap2a"), m_idid, m_year)) {
        // Land rows 1, 3, 5, 8 and 11 are weighted by ti[0..4] and te[0..4]: INTRA1 = 5000 m² with
        // ti[0] = 100 adds 50.
        const int rows[] = {1, 3, 5, 8, 11};
        for (int i = 0; i < 5; ++i)
            sum += double(num(*land, QStringLiteral("INTRA%1").arg(rows[i]))) / 10000.0 * rates.ti[i] +
                   double(num(*land, QStringLiteral("EXTRA%1").arg(rows[i]))) / 10000.0 * rates.te[i];
    }
    if (const std::optional<QSqlRecord> animals = yearRow(m_db, QStringLiteral("Cap7"), m_idid, m_year)) {
        // Animal rows 1, 50, 26, 37, 62 and 72 of the current semester are weighted by a[0..5] in
        // that order.
        const int rows[] = {1, 50, 26, 37, 62, 72};
        for (int i = 0; i < 6; ++i)
            sum += double(num(*animals, m_semester + QString::number(rows[i]))) * rates.a[i];
    }
    // Kept unrounded for IssueResult::income.
    m_income = sum;
    // Rounded to the nearest whole number, halves to even.
    add(QStringLiteral("[VENIT]"), QString::number(qint64(std::nearbyint(sum))) + QStringLiteral(" lei;"));
    // The monthly figure is rounded the same way: 1230 a year gives 102.5, printed as "102 lei;".
    add(QStringLiteral("[VENITLUNAR]"),
        QString::number(qint64(std::nearbyint(sum / 12.0))) + QStringLiteral(" lei;"));
}

// True only in the second half of the year, when the household's Cap7 row has all SEMII columns
// summing to 0 and its SEMI columns a sum other than 0; no row gives false.
bool CertificateTexts::AnimalsOnlyInTheOtherSemester(const QDate &today)
{
    if (SemesterColumns(today) != QLatin1String("SEMII"))
        return false;
    const std::optional<QSqlRecord> rec = yearRow(m_db, QStringLiteral("Cap7"), m_idid, m_year);
    if (!rec)
        return false;
    qint64 first = 0;
    qint64 second = 0;
    for (int i = 0; i < rec->count(); ++i) {
        const QString name = rec->fieldName(i).toUpper();
        // SEMII is tested first because every SEMII column name also starts with SEMI.
        if (name.startsWith(QLatin1String("SEMII")))
            second += rec->value(i).toLongLong();
        else if (name.startsWith(QLatin1String("SEMI")))
            first += rec->value(i).toLongLong();
    }
    return second == 0 && first != 0;
}
