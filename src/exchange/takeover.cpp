/*
 * Takes the households of the earlier edition's dBase tables into the current register.
 * OldRegister first reads Identificare and keeps only its latest year, then reads and indexes the
 * other twelve tables filtered by that year. After that, household(codid) gathers one household's
 * rows into OldHouseholdData and notes in problems every value that could not be taken as it was.
 * TakeOver sorts the households, and TakeOverRun places them at volume positions and writes them
 * in transactions through CopyOldHousehold. The number written and the volume reached are kept in
 * the data settings' IMPORT section, so that a stopped take-over can resume from the same sorted
 * list. readHouseholds must run before openTables, which needs its folder and year, and openTables
 * before household.
 */
#include "exchange/takeover.h"

#include "chapters/chapterstore.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/sqlerror.h"
#include "exchange/dbfreader.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "history/changelog.h"
#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/volumestore.h"
#include "settings/settings.h"
#include "text/romanian.h"
#include "text/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The data settings section that holds the state of a stopped take-over, read and written by the
// TakeOverState functions below.
const QString Section = QStringLiteral("IMPORT");
// The machine settings section and key under which the earlier edition's install folder is
// remembered.
const QString FolderSection = QStringLiteral("PRELUARE");
const QString FolderKey = QStringLiteral("CALE");
const QString TitleImport = QStringLiteral("Preluare date din BZ2009");
// The report of the values that could not be taken as they were, in the program folder.
const QString ProblemFile = QStringLiteral("PreluareBZ2009.txt");

// The tables read after Identificare, in the order they are opened, with the column they are
// looked up by.
enum OldTableIndex { T1, T2, TTarlale, TOmTarla, TPoze, T3, T4, T5, T7, T9, T10, T11, OldTableCount };
// Indexed by OldTableIndex, in parallel with OldTableKeys: entry i names the file that m_tables[i]
// is read from.
const char *const OldTableNames[OldTableCount] = {"Cap1", "Cap2", "Tarlale", "OmTarla", "PozeTarla", "Cap3",
                                                  "Cap4", "Cap5", "Cap7",    "Cap9",    "Cap10",     "Cap11"};
// The key column each table is indexed by: OmTarla and PozeTarla are looked up by parcel code
// (CODT), all the others by household code (CODID).
const char *const OldTableKeys[OldTableCount] = {"CODID", "CODID", "CODID", "CODT",  "CODT",  "CODID",
                                                 "CODID", "CODID", "CODID", "CODID", "CODID", "CODID"};

// A key as text: a whole number without decimals, a text trimmed.
QString keyText(const QVariant &v)
{
    // dBase numeric fields arrive as doubles, so a whole value such as 123.0 becomes "123" and
    // matches the same key stored as text. Fractions and values of 1e15 or more fall through to
    // toString.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return v.toString().trimmed();
}

QString text(const QVariant &v)
{
    return CleanText(v.toString());
}

// The leading digits of a house number, for the order by street; -1 when there are none.
double houseNumberKey(const QString &number)
{
    // Takes the leading digits, with an optional dotted fraction: "12A" gives 12, " 3.5 bis" gives
    // 3.5, and "A12" gives -1.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+(\\.\\d+)?)"));
    const QRegularExpressionMatch m = leading.match(number);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

int categoryCode(const QString &earlier)
{
    // The earlier category texts are matched exactly, after trimming only; any text that is not
    // listed, an empty one included, gives code 1.
    static const QHash<QString, int> codes = {
        {QStringLiteral("PASUNI NATURALE"), 2},         {QStringLiteral("FANETE NATURALE"), 3},
        {QStringLiteral("VII, PEPINIERE VITICOLE"), 4}, {QStringLiteral("LIVEZI"), 5},
        {QStringLiteral("FOND FORESTIER"), 7},          {QStringLiteral("CURTI SI CLADIRI"), 9},
        {QStringLiteral("ALTE TERENURI"), 10}};
    return codes.value(earlier.trimmed(), 1);
}

QVariant dateValue(const QDate &date)
{
    // A valid date is stored as "yyyy-MM-dd"; an invalid one is stored as a null string, that is
    // SQL NULL.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

QString fit(const char *table, const char *column, const QString &value)
{
    // Every text bound for the register passes through StoredText together with its table and
    // column.
    return StoredText(QString::fromLatin1(table), QString::fromLatin1(column), value);
}

bool deceased(const QString &mentions)
{
    // Mentions that contain the text in any case mark the member as deceased; memberValues then
    // writes DECEDAT as "DA".
    return mentions.toUpper().contains(QStringLiteral("DECEDA"));
}

} // namespace

// ---- the earlier folder ------------------------------------------------------------------------

const QStringList &OldTableFiles()
{
    // Fifteen files: Identificare, Tarlale, OmTarla, PozeTarla and Cap1 to Cap11; a folder counts
    // as the earlier data only when all of them are present.
    static const QStringList files = [] {
        QStringList f{QStringLiteral("Identificare.dbf"), QStringLiteral("Tarlale.dbf"),
                      QStringLiteral("OmTarla.dbf"), QStringLiteral("PozeTarla.dbf")};
        for (int i = 1; i <= 11; ++i)
            f << QStringLiteral("Cap%1.dbf").arg(i);
        return f;
    }();
    return files;
}

// A file of the folder by its name without regard to case: the earlier edition ran where names
// are compared so, and its files may have reached this computer in any case.
static QString fileIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first; only when it is absent are the folder's files scanned for a
    // match that ignores case. The result is empty when none matches.
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

QStringList MissingOldFiles(const QString &folder)
{
    QStringList missing;
    for (const QString &name : OldTableFiles())
        if (folder.isEmpty() || fileIn(folder, name).isEmpty())
            missing << name;
    return missing;
}

QString OldTablesFolder(const QString &installFolder)
{
    if (installFolder.isEmpty() || !QFileInfo(installFolder).isDir())
        return {};
    // The Data subfolder is preferred over the install folder itself; the result is empty when
    // neither holds all fifteen files.
    const QString data = QDir(installFolder).filePath(QStringLiteral("Data"));
    if (MissingOldFiles(data).isEmpty())
        return data;
    if (MissingOldFiles(installFolder).isEmpty())
        return installFolder;
    return {};
}

QString OldInstallFolder(const Settings &settings)
{
    return settings.machineFile().read(FolderSection, FolderKey);
}

bool SetOldInstallFolder(Settings &settings, const QString &folder)
{
    return settings.machineFile().write(FolderSection, FolderKey, folder);
}

// ---- the state of a stopped take-over ----------------------------------------------------------

TakeOverState ReadTakeOverState(const Settings &settings)
{
    TakeOverState s;
    s.locality = settings.ReadDataText(Section, QStringLiteral("LOCALIT"));
    s.type = settings.ReadDataText(Section, QStringLiteral("TIPRA"));
    s.volume = int(settings.ReadDataNumber(Section, QStringLiteral("VOL")));
    s.taken = int(settings.ReadDataNumber(Section, QStringLiteral("POZPRELUATE")));
    s.criterion = int(settings.ReadDataNumber(Section, QStringLiteral("Criteriu")));
    return s;
}

bool WriteTakeOverState(Settings &settings, const TakeOverState &state)
{
    // All five values are written in one call, under the upper-case key names.
    return settings.WriteDataTexts(Section, {{QStringLiteral("CRITERIU"), QString::number(state.criterion)},
                                             {QStringLiteral("LOCALIT"), state.locality},
                                             {QStringLiteral("TIPRA"), state.type},
                                             {QStringLiteral("VOL"), QString::number(state.volume)},
                                             {QStringLiteral("POZPRELUATE"), QString::number(state.taken)}});
}

bool EraseTakeOverState(Settings &settings)
{
    return settings.EraseDataSection(Section);
}

TakeOverOffer OpeningTakeOverOffer(int recordedTaken, bool hasVolume, bool readOnly)
{
    TakeOverOffer offer;
    // A read-only user is offered nothing.
    if (readOnly)
        return offer;
    // A resumption is offered as soon as one household has been recorded as taken, and a fresh
    // take-over only while the register has no volume; both can be offered at once.
    offer.resume = recordedTaken >= 1;
    offer.fresh = !hasVolume;
    return offer;
}

const QStringList &TakeOverCriterionTexts()
{
    static const QStringList texts = {QStringLiteral("Localitate, TIP, volum, pozitie 2009"),
                                      QStringLiteral("Localitate, TIP, strada, numar 2009")};
    return texts;
}

// ---- the earlier households ---------------------------------------------------------------------

QString OldHousehold::place() const
{
    return QStringLiteral("cod %1 (loc.%2 TIP %3 vol.%4 poz.%5 din 2009)")
        .arg(codid, locality)
        .arg(type)
        .arg(volume)
        .arg(position);
}

void SortOldHouseholds(QList<OldHousehold> &households, int criterion)
{
    // Stable, so households with equal keys keep Identificare's order. The order is locality by
    // CompareRomanian, then type, then (by street only) street and house number, then volume and
    // position.
    std::stable_sort(households.begin(), households.end(),
                     [criterion](const OldHousehold &a, const OldHousehold &b) {
                         if (const int c = CompareRomanian(a.locality, b.locality))
                             return c < 0;
                         if (a.type != b.type)
                             return a.type < b.type;
                         if (criterion == ByStreetAndNumber) {
                             if (const int c = CompareRomanian(a.street, b.street))
                                 return c < 0;
                             const double na = houseNumberKey(a.number);
                             const double nb = houseNumberKey(b.number);
                             // Worked example: na 12 and nb -1 give true, so the numbered house
                             // comes first; na -1 and nb 5 give false; na 3 and nb 7 give true.
                             if (na != nb) // houses without a number after the numbered ones
                                 return nb < 0 || (na >= 0 && na < nb);
                         }
                         if (a.volume != b.volume)
                             return a.volume < b.volume;
                         return a.position < b.position;
                     });
}

double OldNumber(const QVariant &value, bool *ok)
{
    *ok = true;
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    default:
        break;
    }
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return 0;
    // A comma is taken as the decimal point, so "12,5" gives 12.5. Text that does not parse, or
    // parses to infinity or NaN, gives 0 with ok set to false.
    const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok);
    if (!*ok || !std::isfinite(d)) {
        *ok = false;
        return 0;
    }
    return d;
}

QDate OldDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString t = value.toString().trimmed();
    // The formats are tried in this order and the first valid date wins: "05.03.2009" matches the
    // first, while "5.3.2009" fails it and matches the second.
    for (const char *format :
         {"dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

bool OldTable::read(const QString &path, int year, QString *error)
{
    DbfReader reader;
    if (!reader.open(path)) {
        *error = reader.error();
        return false;
    }
    // The previous contents are cleared only after the file opens; a failed open leaves the table
    // as it was.
    m_columns.clear();
    m_types.clear();
    m_rows.clear();
    m_byKey.clear();
    for (int i = 0; i < reader.fields().size(); ++i) {
        // Column names and types are kept under upper-case names.
        m_columns.insert(reader.fields().at(i).name.toUpper(), i);
        m_types.insert(reader.fields().at(i).name.toUpper(), reader.fields().at(i).type);
    }
    const int yearColumn = column(QStringLiteral("ANUL"));
    QVariantList values;
    while (reader.next(&values)) {
        bool ok = false;
        // With a year given and an ANUL column present, rows whose ANUL is not a number or differs
        // from year are dropped. Year 0, as readHouseholds passes, keeps every row.
        if (year > 0 && yearColumn >= 0 && (OldNumber(values.at(yearColumn), &ok) != year || !ok))
            continue;
        m_rows.append(values);
    }
    // A reader error reported after the loop fails the whole table, even though the rows read
    // before it are kept in m_rows.
    if (!reader.error().isEmpty()) {
        *error = reader.error();
        return false;
    }
    return true;
}

QVariant OldTable::value(int row, const QString &name) const
{
    const int c = column(name);
    // A column the table lacks reads as an invalid QVariant, which OldNumber takes as 0 and
    // keyText as an empty text.
    return c < 0 ? QVariant() : m_rows.at(row).at(c);
}

void OldTable::index(const QString &keyColumn)
{
    m_byKey.clear();
    // Every row is listed under its key text, in file order, so one key can lead to several rows.
    for (int i = 0; i < m_rows.size(); ++i)
        m_byKey[keyText(value(i, keyColumn))].append(i);
}

bool OldRegister::readHouseholds(const QString &folder)
{
    m_folder = folder;
    OldTable t;
    if (!t.read(fileIn(folder, QStringLiteral("Identificare.dbf")), 0, &m_error))
        return false;
    // m_year becomes the largest ANUL over all rows, and only households of that year are kept:
    // with rows of 2008 and 2009, only the 2009 rows are kept. A non-numeric ANUL counts as 0.
    m_year = 0;
    bool ok = false;
    for (int i = 0; i < t.rowCount(); ++i)
        m_year = qMax(m_year, int(OldNumber(t.value(i, QStringLiteral("ANUL")), &ok)));
    m_households.clear();
    for (int i = 0; i < t.rowCount(); ++i) {
        if (int(OldNumber(t.value(i, QStringLiteral("ANUL")), &ok)) != m_year)
            continue;
        OldHousehold h;
        h.codid = keyText(t.value(i, QStringLiteral("CODID")));
        // Localities as the register keeps them, in capitals.
        h.locality = text(t.value(i, QStringLiteral("LOCALIT"))).toUpper();
        const double type = OldNumber(t.value(i, QStringLiteral("TIPRA")), &ok);
        // Types 1 to 4 are kept as they are, with a fraction cut off: 2.5 is taken as 2 without a
        // note, while "7" or a non-number is taken as 1 and noted.
        h.type = ok && type >= 1 && type <= 4 ? int(type) : 1;
        if (!ok || type < 1 || type > 4)
            note(h.codid,
                 QStringLiteral("tipul registrului \"%1\" luat 1").arg(t.value(i, "TIPRA").toString()));
        h.street = text(t.value(i, QStringLiteral("STRADA")));
        h.number = text(t.value(i, QStringLiteral("NR")));
        // A volume or position that is not a number silently becomes 0, because ok is not checked
        // here.
        h.volume = int(OldNumber(t.value(i, QStringLiteral("VOLUM")), &ok));
        h.position = int(OldNumber(t.value(i, QStringLiteral("POZ")), &ok));
        h.siruta = text(t.value(i, QStringLiteral("SIRUTA")));
        h.rol = text(t.value(i, QStringLiteral("ROL")));
        h.judet = text(t.value(i, QStringLiteral("JUDET")));
        h.loc = text(t.value(i, QStringLiteral("LOC")));
        h.street2 = text(t.value(i, QStringLiteral("STR2")));
        h.number2 = text(t.value(i, QStringLiteral("NR2")));
        h.name = text(t.value(i, QStringLiteral("DENUMIRE")));
        h.sirues = text(t.value(i, QStringLiteral("SIRUES")));
        h.fiscalCode = text(t.value(i, QStringLiteral("CODFISCAL")));
        h.subunit = text(t.value(i, QStringLiteral("SUBUNIT")));
        m_households.append(h);
    }
    return true;
}

bool OldRegister::openTables(const std::function<void()> &step)
{
    // One OldTable per OldTableIndex, each read with the year filter m_year, so readHouseholds
    // must have run first. The first table that fails stops the loop, with its file name in
    // m_error.
    m_tables = QList<OldTable>(OldTableCount);
    for (int i = 0; i < OldTableCount; ++i) {
        const QString name = QString::fromLatin1(OldTableNames[i]) + QStringLiteral(".dbf");
        QString error;
        if (!m_tables[i].read(fileIn(m_folder, name), m_year, &error)) {
            m_error = name + QStringLiteral(": ") + error;
            return false;
        }
        m_tables[i].index(QString::fromLatin1(OldTableKeys[i]));
        // The mentions kept in a memo file are not read with the table: the clerk is told.
        if (i == T11 && m_tables[i].type(QStringLiteral("MENTIUNI")) == 'M' && m_tables[i].rowCount() > 0)
            problems << QStringLiteral(
                "Mentiunile din Cap11.dbf sunt intr-un fisier memo, care nu se citeste: "
                "capitolul 13 nu s-a preluat.");
        // step runs once for each table read.
        if (step)
            step();
    }
    return true;
}

void OldRegister::note(const QString &codid, const QString &what)
{
    problems << QStringLiteral("Gospodaria cod %1: %2").arg(codid, what);
}

double OldRegister::real(int table, int row, const QString &column, const QString &codid)
{
    // A value that is not a number is noted with its table, column and text, and is taken as 0.
    const QVariant v = m_tables.at(table).value(row, column);
    bool ok = false;
    const double d = OldNumber(v, &ok);
    if (!ok)
        note(codid, QStringLiteral("%1.%2 \"%3\" nu e numar, luat 0")
                        .arg(QString::fromLatin1(OldTableNames[table]), column, v.toString()));
    return d;
}

qint64 OldRegister::number(int table, int row, const QString &column, const QString &codid)
{
    // Rounded to the nearest whole, halves away from zero: 2.5 gives 3.
    return std::llround(real(table, row, column, codid));
}

OldHouseholdData OldRegister::household(const QString &codid)
{
    OldHouseholdData d;
    const auto rowsOf = [&](int table, const QString &key) { return m_tables.at(table).rowsOf(key); };
    const auto textOf = [&](int table, int row, const char *column) {
        return text(m_tables.at(table).value(row, QString::fromLatin1(column)));
    };

    // The members come from the Cap1 rows indexed under the household's code.
    for (int i : rowsOf(T1, codid)) {
        OldMember m;
        const qint64 code = number(T1, i, QStringLiteral("COD"), codid);
        m.name = textOf(T1, i, "NUMEP");
        // A kinship code outside 1 to 5 is taken as 5 and noted.
        m.code = code >= 1 && code <= 5 ? int(code) : 5;
        if (m.code != code)
            note(codid, QStringLiteral("%1: cod de rudenie %2 luat 5 (neinrudit)").arg(m.name).arg(code));
        m.cnp = textOf(T1, i, "CNP");
        // A CNP must be exactly thirteen digits, or it is dropped and noted; an empty CNP is kept
        // without a note.
        if (!m.cnp.isEmpty() && !QRegularExpression(QStringLiteral("^\\d{13}$")).match(m.cnp).hasMatch()) {
            note(codid, QStringLiteral("%1: CNP \"%2\" nepreluat").arg(m.name, m.cnp));
            m.cnp.clear();
        }
        const QString sex = keyText(m_tables.at(T1).value(i, QStringLiteral("CODSEX")));
        if (sex == QLatin1String("1") || sex == QLatin1String("2"))
            m.sex = sex;
        else {
            // Without a CODSEX of "1" or "2", the sex is taken from the CNP's first digit: an even
            // digit gives "2", and an odd digit or no CNP gives "1". Every such case is noted.
            m.sex = !m.cnp.isEmpty() && m.cnp.at(0).digitValue() % 2 == 0 ? QStringLiteral("2")
                                                                          : QStringLiteral("1");
            note(codid, QStringLiteral("%1: sexul \"%2\" luat %3").arg(m.name, sex, m.sex));
        }
        const QVariant born = m_tables.at(T1).value(i, QStringLiteral("DATAN"));
        m.born = OldDate(born);
        // A birth date is noted only when non-empty text failed to parse; an empty one is left
        // invalid without a note.
        if (!m.born.isValid() && !born.toString().trimmed().isEmpty())
            note(codid, QStringLiteral("%1: data nasterii \"%2\" nepreluata").arg(m.name, born.toString()));
        m.mentions = textOf(T1, i, "MENTIUNI");
        d.members << m;
    }
    // Sorted by kinship code, so a head of household (code 1) comes first; copyMembers relies on
    // this to update the existing row 1.
    std::stable_sort(d.members.begin(), d.members.end(),
                     [](const OldMember &a, const OldMember &b) { return a.code < b.code; });

    for (int i : rowsOf(T2, codid)) {
        OldLandRow r;
        r.row = int(number(T2, i, QStringLiteral("RAND"), codid));
        // Each area of a land row is made by OldArea from its hectare column and its ari column.
        const auto area = [&](const char *ha, const char *ari) {
            return OldArea(real(T2, i, QString::fromLatin1(ha), codid),
                           real(T2, i, QString::fromLatin1(ari), codid));
        };
        r.total = area("AHA", "AARI");
        r.inside = area("BHA", "BARI");
        r.other = area("CHA", "CARI");
        r.builtUp = area("IHA", "IARI");
        d.land << r;
    }
    std::stable_sort(d.land.begin(), d.land.end(),
                     [](const OldLandRow &a, const OldLandRow &b) { return a.row < b.row; });

    QList<int> parcels = rowsOf(TTarlale, codid);
    // Parcels are ordered numerically by CODT when both codes are numbers, and by their key text
    // otherwise.
    std::stable_sort(parcels.begin(), parcels.end(), [&](int a, int b) {
        bool okA = false, okB = false;
        const double ka = OldNumber(m_tables.at(TTarlale).value(a, QStringLiteral("CODT")), &okA);
        const double kb = OldNumber(m_tables.at(TTarlale).value(b, QStringLiteral("CODT")), &okB);
        if (okA && okB)
            return ka < kb;
        return keyText(m_tables.at(TTarlale).value(a, "CODT")) <
               keyText(m_tables.at(TTarlale).value(b, "CODT"));
    });
    for (int i : parcels) {
        OldParcel p;
        p.codt = keyText(m_tables.at(TTarlale).value(i, QStringLiteral("CODT")));
        p.note = textOf(TTarlale, i, "OBS");
        p.act = textOf(TTarlale, i, "ACT");
        p.actNumber = textOf(TTarlale, i, "NRACT");
        const QVariant deed = m_tables.at(TTarlale).value(i, QStringLiteral("DATAELIB"));
        p.deedDate = OldDate(deed);
        if (!p.deedDate.isValid() && !deed.toString().trimmed().isEmpty())
            note(codid,
                 QStringLiteral("parcela %1: data actului \"%2\" nepreluata").arg(p.codt, deed.toString()));
        p.tarla = textOf(TTarlale, i, "TARLA");
        p.tarlaNumber = textOf(TTarlale, i, "NRTARLA");
        p.parcelNumber = textOf(TTarlale, i, "NRPARC");
        p.category = categoryCode(textOf(TTarlale, i, "CATEG"));
        p.cadastral = textOf(TTarlale, i, "NRCAD");
        p.north = textOf(TTarlale, i, "VECN");
        p.south = textOf(TTarlale, i, "VECS");
        p.east = textOf(TTarlale, i, "VECE");
        p.west = textOf(TTarlale, i, "VECV");
        // SUPRAF is multiplied by 10000 and rounded: 0.25 gives 2500.
        p.area = std::llround(real(TTarlale, i, QStringLiteral("SUPRAF"), codid) * 10000);
        // Only the exact text "INTRAVILAN", after trimming, counts as inside; any other value
        // counts as outside.
        p.inside = m_tables.at(TTarlale).value(i, QStringLiteral("INTRA")).toString().trimmed() ==
                   QLatin1String("INTRAVILAN");
        // The titulars come from the OmTarla rows with the parcel's code, each name rebuilt
        // through SplitOldName.
        for (int t : rowsOf(TOmTarla, p.codt))
            p.titulars
                << SplitOldName(m_tables.at(TOmTarla).value(t, QStringLiteral("TITULAR")).toString()).full();
        // Of several picture rows, only the first one's file name is kept.
        const QList<int> pictures = rowsOf(TPoze, p.codt);
        if (!pictures.isEmpty())
            p.picture =
                m_tables.at(TPoze).value(pictures.first(), QStringLiteral("FISIER")).toString().trimmed();
        d.parcels << p;
    }

    // Builds the rows of Cap3 and Cap4, with area values, and of Cap5, Cap7 and Cap9, with counts.
    // RAND is kept as a real number and the rows are sorted by it.
    const auto rows = [&](int table, bool area) {
        QList<OldRow> list;
        for (int i : rowsOf(table, codid)) {
            OldRow r;
            r.row = real(table, i, QStringLiteral("RAND"), codid);
            r.value = area ? OldArea(real(table, i, QStringLiteral("HA"), codid),
                                     real(table, i, QStringLiteral("ARI"), codid))
                           : number(table, i, QStringLiteral("NR"), codid);
            list << r;
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const OldRow &a, const OldRow &b) { return a.row < b.row; });
        return list;
    };
    d.cap3 = rows(T3, true);
    d.cap4 = rows(T4, true);
    d.cap5 = rows(T5, false);
    d.cap7 = rows(T7, false);
    d.cap9 = rows(T9, false);
    // The Cap10 rows, with their detail and note, are stored later as chapter 11 (Cap11FromOld).
    for (int i : rowsOf(T10, codid)) {
        OldDetailRow r;
        r.row = int(number(T10, i, QStringLiteral("RAND"), codid));
        r.detail = real(T10, i, QStringLiteral("DETALII"), codid);
        r.note = textOf(T10, i, "OBS");
        d.cap10 << r;
    }
    std::stable_sort(d.cap10.begin(), d.cap10.end(),
                     [](const OldDetailRow &a, const OldDetailRow &b) { return a.row < b.row; });
    const QList<int> mentions = rowsOf(T11, codid);
    // Only the first Cap11 row's mentions are taken.
    if (!mentions.isEmpty()) // the lines are kept: only each line is cleaned, later
        d.mentions = m_tables.at(T11).value(mentions.first(), QStringLiteral("MENTIUNI")).toString();
    return d;
}

// ---- copying one household -----------------------------------------------------------------

namespace {

QVariantList memberValues(const OldMember &m, const OldName &name)
{
    // The order matches the columns that copyMembers names: DECEDAT, NUME, INIT, PRENUME, CNP,
    // CODSEX, DATAN, MENTIUNI.
    return {deceased(m.mentions) ? QStringLiteral("DA") : QStringLiteral("NU"),
            fit("Cap1", "NUME", name.surname),
            fit("Cap1", "INIT", name.initial),
            fit("Cap1", "PRENUME", name.firstName),
            fit("Cap1", "CNP", m.cnp),
            m.sex,
            dateValue(m.born),
            fit("Cap1", "MENTIUNI", m.mentions)};
}

void copyIdentification(Database &db, const OldHousehold &o, qint64 idid, const QString &rol)
{
    // ROL is set for every type. Types 1 and 2 add street and number; type 2 adds a second
    // address; types 3 and 4 add name, address, codes and CUIR; type 4 adds the subunit.
    QList<QPair<const char *, QString>> set{{"ROL", rol}};
    if (o.type <= 2)
        set << qMakePair("STRADA1", o.street) << qMakePair("NR1", o.number);
    if (o.type == 2)
        set << qMakePair("JUD2", o.judet) << qMakePair("LOC2", o.loc) << qMakePair("STRADA2", o.street2)
            << qMakePair("NR2", o.number2) << qMakePair("SIRUTA2", o.siruta);
    if (o.type >= 3)
        set << qMakePair("NUME3", o.name) << qMakePair("JUD3", o.judet) << qMakePair("LOC3", o.loc)
            << qMakePair("STRADA3", o.street2) << qMakePair("NR3", o.number2)
            << qMakePair("SIRUTA3", o.sirues) << qMakePair("CUIR", o.fiscalCode);
    if (o.type == 4)
        set << qMakePair("NUME4", o.subunit) << qMakePair("JUD4", o.judet) << qMakePair("LOC4", o.loc);
    // The column names come only from the fixed list above, and every value is bound as a
    // parameter.
    QStringList assignments;
    QVariantList values;
    for (const auto &[column, value] : set) {
        assignments << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values << fit("Identificare", column, value);
    }
    values << idid;
    db.exec(QStringLiteral("UPDATE Identificare SET ") + assignments.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE IDID = ?"),
            values);
}

void copyMembers(Database &db, const OldHousehold &o, const QList<OldMember> &members, qint64 idid, int year)
{
    // Members that are inserted are numbered from RAND 2, since row 1 is updated in place.
    int next = 2;
    for (int i = 0; i < members.size(); ++i) {
        const OldMember &m = members.at(i);
        const OldName name = SplitOldName(m.name);
        const QVariantList values = memberValues(m, name);
        // Only a first member with code 1 goes into row 1, which must already exist for idid and
        // year; otherwise the UPDATE changes nothing. When the first member has another code,
        // every member is inserted from RAND 2.
        if (i == 0 && m.code == 1) {
            db.exec(QStringLiteral("UPDATE Cap1 SET DECEDAT = ?, NUME = ?, INIT = ?, PRENUME = ?, CNP = ?, "
                                   "CODSEX = ?, DATAN = ?, MENTIUNI = ?, COD = '1', DENUM = ? "
                                   "WHERE IDID = ? AND ANUL = ? AND RAND = 1"),
                    QVariantList(values) << RelationNames.first() << idid << year);
            // For types 1 and 2, the head's name and CNP are repeated in Identificare; for types 3
            // and 4, only the name goes into NUMER.
            if (o.type <= 2)
                db.exec(
                    QStringLiteral("UPDATE Identificare SET NUME1 = ?, CNP1 = ? WHERE IDID = ?"),
                    {fit("Identificare", "NUME1", name.full()), fit("Identificare", "CNP1", m.cnp), idid});
            else // a legal person's representative
                db.exec(QStringLiteral("UPDATE Identificare SET NUMER = ? WHERE IDID = ?"),
                        {fit("Identificare", "NUMER", name.full()), idid});
            continue;
        }
        // The code is 1 to 5 here, because household() enforces it, so RelationNames.at(code - 1)
        // stays in range.
        db.exec(
            QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, "
                           "DATAN, MENTIUNI, COD, DENUM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{idid, year, next++} << values << QString::number(m.code)
                                             << RelationNames.at(m.code - 1));
    }
}

void copyParcels(Database &db, const QList<OldParcel> &parcels, qint64 idid)
{
    // Every parcel is written once for each register year, with the same RAND sequence each year;
    // its titulars are keyed by that same RAND.
    for (int year : RegisterYears()) {
        int rand = 0;
        for (const OldParcel &p : parcels) {
            ++rand;
            // BLOCF is written as "0" and IDCINEL as -1, and the area goes into SUPIN when inside
            // and into SUPEX otherwise.
            db.exec(
                QStringLiteral("INSERT INTO Cap2b (IDID, ANUL, RAND, MENTIUNI, ACT, NRACT, DATAELIB, TARLA, "
                               "NRTARLA, NRPARC, CATEG, NRCAD, BLOCF, VECN, VECS, VECE, VECV, SUPIN, SUPEX, "
                               "FISIER, IDCINEL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?)"),
                {idid,
                 year,
                 rand,
                 fit("Cap2b", "MENTIUNI", p.note),
                 fit("Cap2b", "ACT", p.act),
                 fit("Cap2b", "NRACT", p.actNumber),
                 dateValue(p.deedDate),
                 fit("Cap2b", "TARLA", p.tarla),
                 fit("Cap2b", "NRTARLA", p.tarlaNumber),
                 fit("Cap2b", "NRPARC", p.parcelNumber),
                 p.category,
                 fit("Cap2b", "NRCAD", p.cadastral),
                 QStringLiteral("0"),
                 fit("Cap2b", "VECN", p.north),
                 fit("Cap2b", "VECS", p.south),
                 fit("Cap2b", "VECE", p.east),
                 fit("Cap2b", "VECV", p.west),
                 p.inside ? p.area : 0,
                 p.inside ? 0 : p.area,
                 fit("Cap2b", "FISIER", p.picture),
                 -1});
            for (const QString &titular : p.titulars)
                db.exec(QStringLiteral(
                            "INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, ?, ?, ?)"),
                        {idid, year, rand, fit("Cap2bTitulari", "TITULAR", titular)});
        }
    }
}

} // namespace

void CopyOldHousehold(AppContext &ctx, const OldHousehold &old, const OldHouseholdData &data, qint64 idid,
                      const QString &memberYear, QStringList *problems)
{
    Database &db = ctx.db;
    // A ROL is unique within its locality; a repeated one is not taken.
    QString rol = NormalizeRol(old.rol);
    // "0" means no ROL, so it is never checked. Another household (IDID <> idid) in the same
    // locality with this ROL makes the copy keep "0" and note it.
    if (rol != QLatin1String("0") &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare I JOIN Volume V ON V.IDVOL = I.IDVOL "
                                 "WHERE V.LOCALIT = ? AND I.ROL = ? AND I.IDID <> ?"),
                  {fit("Volume", "LOCALIT", old.locality), fit("Identificare", "ROL", rol), idid})
                .toInt() > 0) {
        if (problems)
            *problems << QStringLiteral("Gospodaria cod %1: ROL %2 repetat in localitate, nepreluat")
                             .arg(old.codid, rol);
        rol = QStringLiteral("0");
    }
    // The identification, the members and the parcels are written first; then each chapter is
    // stored only when the earlier register had rows for it.
    copyIdentification(db, old, idid, rol);
    copyMembers(db, old, data.members, idid, memberYear.toInt());
    copyParcels(db, data.parcels, idid);
    // Chapters are stored for this fixed year, whatever memberYear says.
    constexpr int ChapterYear = 2010;
    const auto store = [&](bool any, const ChapterData &chapter) {
        if (any)
            StoreChapter(db, chapter, idid, ChapterYear);
    };
    store(!data.land.isEmpty(), Cap2aFromOld(data.land));
    store(!data.cap3.isEmpty(), Cap3FromOld(data.cap3));
    store(!data.cap4.isEmpty(), Cap4aFromOld(data.cap4));
    store(!data.cap5.isEmpty(), Cap5aFromOld(data.cap5));
    store(!data.cap7.isEmpty(), Cap7FromOld(data.cap7));
    store(!data.cap9.isEmpty(), Cap9FromOld(data.cap9));
    store(!data.cap10.isEmpty(), Cap11FromOld(data.cap10));
    // Each mention line becomes one Cap13 row, numbered from 1.
    const QStringList pieces =
        data.mentions.trimmed().isEmpty() ? QStringList() : OldMentionLines(data.mentions);
    for (int i = 0; i < pieces.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO Cap13 (IDID, RAND, OBS) VALUES (?, ?, ?)"),
                {idid, i + 1, fit("Cap13", "OBS", pieces.at(i))});
}

// ---- the take-over with the clerk ---------------------------------------------------------------

namespace {

// The folder of the earlier tables: the one set, or one the clerk chooses (kept for next time).
QString tablesFolder(AppContext &ctx, TakeOverClerk &clerk)
{
    // A remembered install folder that still holds the tables is used at once. Otherwise the clerk
    // keeps choosing folders until one holds them, or cancels, which gives an empty result.
    QString install = OldInstallFolder(ctx.settings);
    QString folder = OldTablesFolder(install);
    while (folder.isEmpty()) {
        install = clerk.chooseFolder(install);
        if (install.isEmpty())
            return {};
        folder = OldTablesFolder(install);
        // The message lists the files missing from the chosen folder's Data subfolder.
        if (folder.isEmpty())
            Mesaj(TitleImport,
                  QStringLiteral("In dosarul ales nu sunt datele din BZ 2009 (nici in subdosarul Data).\r"
                                 "Lipsesc: ") +
                      MissingOldFiles(QDir(install).filePath(QStringLiteral("Data")))
                          .join(QStringLiteral(", ")),
                  BtnOk, MsgError);
    }
    // The install folder is remembered, not the tables folder, because OldTablesFolder works from
    // the install folder; a failed write is not reported.
    SetOldInstallFolder(ctx.settings, install);
    return folder;
}

void writeProblems(AppContext &ctx, QStringList problems)
{
    problems.removeDuplicates(); // a household written again after its group failed is read again
    const QString path = QDir(ctx.folders.ProgramFolder).filePath(ProblemFile);
    QFile f(path);
    // When the report cannot be written, the clerk is still told how many values were not taken.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&f);
        for (const QString &line : problems)
            out << line << '\n';
    }
    Mesaj(TitleImport,
          QStringLiteral("%1 valori din BZ 2009 nu au putut fi preluate asa cum erau; s-a pastrat restul "
                         "gospodariei.\rLista lor este in %2")
              .arg(problems.size())
              .arg(QDir::toNativeSeparators(path)),
          BtnOk, MsgWarning);
}

// The volume window, with the progress window out of its way (it stays on top of every window).
bool askVolume(TakeOverClerk &clerk)
{
    HideProgress();
    return clerk.askVolumeSize();
}

// The household loop of a take-over: each household is placed at the next position of the volume
// being filled, a new volume asked for (and the loop stopped, when the clerk says so) where one is
// to begin. The households placed are written in groups, each group in one transaction together
// with the volume it begins; a group that fails is written again one household at a time, so that
// the households before the failing one are kept and the failing one is named and left out whole.
class TakeOverRun
{
public:
    TakeOverRun(AppContext &ctx, OldRegister &old, TakeOverClerk &clerk, int total)
        : m_ctx(ctx), m_old(old), m_clerk(clerk), m_volumes(ctx), m_total(total)
    {
    }

    void placeHouseholds(const QList<OldHousehold> &households);

    QString L, T;    // locality and type of the volume being filled
    int begun = 0;   // the last volume of L and T that exists
    int taken = 0;   // households written, those of earlier runs included
    QString failure; // the clerk's message when a household could not be written

private:
    // At most this many households are written in one transaction.
    static constexpr int GroupSize = 25;
    struct Placed
    {
        // Points into the list given to placeHouseholds, so that list must outlive every flush of
        // the group.
        const OldHousehold *household;
        int position;
    };
    bool beginVolume(int volume);
    bool flush();
    void write(const QList<Placed> &group);
    void written(const Placed &placed);

    AppContext &m_ctx;
    OldRegister &m_old;
    TakeOverClerk &m_clerk;
    VolumeStore m_volumes;
    int m_total;
    int m_volume = 0;    // the volume being filled
    qint64 m_idvol = -1; // its key, once it exists
    QList<Placed> m_group;
};

void TakeOverRun::placeHouseholds(const QList<OldHousehold> &households)
{
    // The run starts in volume begun with no position used, so the first household of the recorded
    // locality and type goes to position 1 of that volume number.
    m_volume = begun;
    m_clerk.showVolume(L, T, m_volume);
    m_clerk.setPositions(0);
    int p = 0;
    for (const OldHousehold &h : households) {
        const QString type = QString::number(h.type);
        // One locality however its letters with comma or cedilla were typed.
        if (CompareRomanian(h.locality, L) != 0 || type != T) {
            if (!flush())
                return;
            L = h.locality;
            T = type;
            begun = 0;
            if (!beginVolume(1))
                return;
            p = 0;
        }
        // positions() is the volume's size as the clerk set it. With 100 positions, the 101st
        // household first writes the pending group and then goes to position 1 of the next volume.
        if (++p > m_clerk.positions()) {
            if (!flush() || !beginVolume(m_volume + 1))
                return;
            p = 1;
        }
        m_group << Placed{&h, p};
        // The group is also written once it reaches GroupSize; a failed write stops the run, with
        // failure set.
        if (m_group.size() >= GroupSize && !flush())
            return;
    }
    // The rest of the group is written at the end; any failure is already in failure.
    flush();
}

// Shows the volume about to begin and asks its size, unless the clerk asked not to be asked.
bool TakeOverRun::beginVolume(int volume)
{
    m_volume = volume;
    m_idvol = -1;
    m_clerk.showVolume(L, T, volume);
    // A cancelled volume dialog answers false, which stops placeHouseholds; the households before
    // it were already written by the flush that came first.
    return m_clerk.dontAsk() || askVolume(m_clerk);
}

bool TakeOverRun::flush()
{
    if (m_group.isEmpty())
        return true;
    // Moved out of m_group, so the member is empty on every way out, the failing one included.
    const QList<Placed> group = std::exchange(m_group, {});
    // write() may set m_idvol when it adds the volume; a rolled-back group must lose that key, so
    // that the retry adds the volume again.
    const qint64 idvol = m_idvol;
    try {
        Transaction tx(m_ctx.db);
        write(group);
        tx.commit();
    } catch (const SqlError &) {
        m_idvol = idvol; // the group is undone, the volume it began with it
        // Each household is written again in its own transaction; the first one that fails stops
        // the run, and the households written before it stay.
        for (const Placed &one : group) {
            const qint64 before = m_idvol;
            try {
                Transaction tx(m_ctx.db);
                write({one});
                tx.commit();
            } catch (const SqlError &e) {
                m_idvol = before; // a volume begun with it is undone with it
                failure = QStringLiteral("Preluarea s-a oprit la gospodaria ") + one.household->place() +
                          QStringLiteral(": ea nu a fost preluata, cele dinainte sunt pastrate si preluarea "
                                         "poate fi continuata.\r") +
                          e.message();
                return false;
            }
            written(one);
        }
        return true;
    }
    // written() runs only after a commit, so taken and begun count only households that are in the
    // register.
    for (const Placed &one : group)
        written(one);
    return true;
}

// The group's households (with the volume, when the group begins it) into the register. The
// caller holds the transaction and, when it fails, gives the volume key back.
void TakeOverRun::write(const QList<Placed> &group)
{
    const OldHousehold &first = *group.first().household;
    // The volume is added with the group's first household's type and SIRUTA, the current volume
    // number and the clerk's size. The locality code is set only when SIRUTA is not empty.
    if (m_idvol < 0) {
        m_idvol = m_volumes.AddVolume({L, first.type, first.siruta, m_volume, m_clerk.positions(), 1});
        if (!first.siruta.isEmpty())
            m_volumes.SetLocalityCode(L, first.siruta);
    }
    QList<int> positions;
    for (const Placed &one : group)
        positions << one.position;
    // CreateHouseholds returns one key per position, in order, so ids.at(i) belongs to
    // group.at(i).
    const QList<qint64> ids = CreateHouseholds(m_ctx, m_idvol, positions, 0, QStringLiteral("0"));
    for (int i = 0; i < group.size(); ++i) {
        const OldHousehold &h = *group.at(i).household;
        // The earlier rows are gathered anew on each write, so a household written again after its
        // group failed adds its notes a second time; writeProblems removes those duplicates.
        CopyOldHousehold(m_ctx, h, m_old.household(h.codid), ids.at(i), m_ctx.selectedYear, &m_old.problems);
    }
}

void TakeOverRun::written(const Placed &placed)
{
    ++taken;
    // Position 1 means that this volume's first household has just been written, so begun advances
    // and the progress window restarts with the volume's size as its maximum.
    if (placed.position == 1) {
        begun = m_volume;
        SetProgressText(QStringLiteral("Preluare ") + L + QStringLiteral(" vol.") +
                        QString::number(m_volume) + QStringLiteral("."));
        SetProgressMaximum(m_clerk.positions());
        ShowProgress();
    } else {
        StepProgress();
    }
    SetProgressText(
        QStringLiteral("Preluare %1 vol.%2. %3 / %4").arg(L).arg(m_volume).arg(taken).arg(m_total));
}

// The end of a run, stopped or complete: the history entry, the state kept for a resumption (or
// erased), and what the clerk must know.
void finishTakeOver(AppContext &ctx, const TakeOverRun &run, int total, int criterion,
                    const QStringList &problems)
{
    try {
        // A failed history entry is ignored, because the households are already committed.
        WriteLog(ctx, QStringLiteral("S-au importat date din 2009. Pozitii importate: %1/%2.")
                          .arg(run.taken)
                          .arg(total));
    } catch (const SqlError &) {
        // the households are taken; the history entry alone is missing
    }
    // When every household is taken, the state is erased. Otherwise locality, type, the last
    // volume begun, the count taken and the criterion are kept, and a resumption sorts by that
    // criterion and skips that many households.
    const bool kept = run.taken == total
                          ? EraseTakeOverState(ctx.settings)
                          : WriteTakeOverState(ctx.settings, {run.L, run.T, run.begun, run.taken, criterion});
    HideProgress();
    if (!run.failure.isEmpty())
        Mesaj(TitleImport, run.failure, BtnOk, MsgError);
    // kept is false when erasing or writing the state failed; the clerk is told with the settings'
    // last error.
    if (!kept)
        Mesaj(
            TitleImport,
            QStringLiteral("S-au preluat %1 gospodarii din %2, dar starea preluarii nu a putut fi scrisa in "
                           "BZ2010.set.\r")
                    .arg(run.taken)
                    .arg(total) +
                ctx.settings.lastDataError(),
            BtnOk, MsgError);
    if (!problems.isEmpty())
        writeProblems(ctx, problems);
}

} // namespace

bool TakeOver(AppContext &ctx, TakeOverClerk &clerk, bool resume)
{
    // Returns false without asking anything.
    if (ctx.ReadOnly) // a take-over writes the whole register: full rights only
        return false;
    // Without the earlier folder known, the clerk who wants the take-over chooses it next.
    const bool known = !OldTablesFolder(OldInstallFolder(ctx.settings)).isEmpty();
    const QString question = QStringLiteral("Doriti sa preluati datele din BZ 2009 ?");
    // A resumption does not ask; a fresh take-over goes on only after a yes.
    if (!resume &&
        Mesaj(TitleImport,
              known ? question : question + QStringLiteral("\rAlegeti apoi dosarul in care este instalat."),
              BtnYesNo, MsgConfirmation) != ResYes)
        return false;
    const QString folder = tablesFolder(ctx, clerk);
    if (folder.isEmpty())
        return false;

    OldRegister old;
    if (!old.readHouseholds(folder)) {
        Mesaj(TitleImport,
              QStringLiteral("Tabela Identificare din BZ 2009 nu poate fi citita.\r") + old.error(), BtnOk,
              MsgError);
        return false;
    }
    // A latest year of 2006 or earlier, 0 when no ANUL is a number, is taken as no data.
    if (old.latestYear() <= 2006) {
        Mesaj(TitleImport, QStringLiteral("Baza de date nu contine nimic concret!"), BtnOk, MsgError);
        return false;
    }
    const TakeOverState recorded = resume ? ReadTakeOverState(ctx.settings) : TakeOverState{};
    // The criterion is bounded to 0 or 1. A fresh take-over starts from a default state, and the
    // clerk's answer to askOrder then replaces it.
    int criterion = qBound(0, recorded.criterion, 1);
    if (resume)
        clerk.setOrder(criterion);
    else if (!clerk.askOrder(&criterion))
        return false;
    QList<OldHousehold> households = old.households();
    SortOldHouseholds(households, criterion);

    SetProgressText(QStringLiteral("Deschid baza de date 2009..."));
    // openTables advances this window once for each table it reads.
    SetProgressMaximum(13);
    ShowProgress();
    const bool opened = old.openTables([] { StepProgress(); });
    HideProgress();
    if (!opened) {
        Mesaj(TitleImport,
              QStringLiteral("Datele din BZ 2009 nu pot fi citite; nu s-a preluat nimic.\r") + old.error(),
              BtnOk, MsgError);
        return false;
    }
    if (!resume) { // the new register's keys begin at 10000; a key already given is never given again
        ctx.counters.RaiseId(QStringLiteral("IDVOL"), 10000);
        ctx.counters.RaiseId(QStringLiteral("IDID"), 10000);
    }

    TakeOverRun run(ctx, old, clerk, int(households.size()));
    // On a fresh take-over these come from the default state, and begun and taken are set to 0
    // below.
    run.L = recorded.locality;
    run.T = recorded.type;
    run.begun = resume ? recorded.volume : 0;
    // The recorded count is bounded to the number of households, and households.mid() skips those
    // already taken; this holds only while the same folder is sorted by the same criterion.
    run.taken = resume ? qBound(0, recorded.taken, int(households.size())) : 0;
    // Reset on every run, so the first volume's size is asked unless the clerk asks not to be
    // asked again.
    clerk.setDontAsk(false);
    run.placeHouseholds(households.mid(run.taken));
    finishTakeOver(ctx, run, int(households.size()), criterion, old.problems);
    return true;
}

bool CheckInterruptedTakeOver(AppContext &ctx, TakeOverClerk &clerk)
{
    const int n = ReadTakeOverState(ctx.settings).taken;
    // Nothing is recorded as taken, so there is nothing to resume.
    if (n < 1)
        return false;
    if (Mesaj(QStringLiteral("Import date 2009"),
              QStringLiteral("Aveti inceput un import de date din BZ 2009 oprit la pozitia %1.\r"
                             "Continuati acum preluarea datelor?")
                  .arg(n),
              BtnYesNo, MsgConfirmation) == ResYes) {
        // Answers true once the resumption was chosen, whatever TakeOver returns.
        TakeOver(ctx, clerk, true);
        return true;
    }
    // Only a second "no" erases the state; a "yes" keeps it, and the question comes again at the
    // next opening.
    if (Mesaj(QStringLiteral("Preluare date 2009"),
              QStringLiteral("Dar o sa doriti sa mai continuati acea preluare?"), BtnYesNo,
              MsgConfirmation) == ResNo)
        EraseTakeOverState(ctx.settings);
    return false;
}

bool OfferTakeOverAtOpening(AppContext &ctx, TakeOverClerk &clerk)
{
    try {
        // LIMIT 1 inside the subquery tests whether any volume exists without counting them all.
        const bool hasVolume =
            ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Volume LIMIT 1) V")).toInt() >
            0;
        const TakeOverOffer offer =
            OpeningTakeOverOffer(ReadTakeOverState(ctx.settings).taken, hasVolume, ctx.ReadOnly);
        if (offer.resume && CheckInterruptedTakeOver(ctx, clerk))
            return true;
        return offer.fresh && TakeOver(ctx, clerk, false);
    } catch (const SqlError &e) {
        // An SqlError from anywhere inside, the volume query included, is reported here; the
        // progress window is hidden first because it stays on top of every window.
        HideProgress();
        Mesaj(TitleImport,
              QStringLiteral("Preluarea datelor din BZ 2009 nu a putut incepe; nu s-a preluat nimic.\r") +
                  e.message(),
              BtnOk, MsgError);
        return false;
    }
}
