/*
 * Turns a filled-in spreadsheet model into a fresh register database in a private work folder,
 * lets the caller compare it with the current data, and can then put it in place of the current
 * data folder. ModelImport::build opens the workbook through ModelBook, which hides whether it is
 * an .xlsx or an old .xls, copies the data settings beside the work database, creates the schema
 * and runs ModelReader inside one transaction. ModelReader walks the sheets in a fixed order
 * (volumes, identification, Cap1, Cap2a, Cap11), each through a ModelSheet that checks a line's
 * cells against a list of column kinds. Keys built from locality, type, volume and position tie
 * later sheets' lines to the volumes and households made from earlier ones, so the volume and
 * identification sheets must be read first. Any failed check throws ImportStopped, which build
 * keeps as its error text, and preview and replace work only after a build that succeeded.
 */
#include "exchange/modelimport.h"

#include "chapters/catalogue.h"
#include "chapters/chapterdata.h"
#include "chapters/chapterrules.h"
#include "context/appcontext.h"
#include "db/schema.h"
#include "documents/workbook.h"
#include "documents/xlsbook.h"
#include "exchange/dbcopy.h"
#include "exchange/restore.h"
#include "exchange/servermove.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "households/cnp.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "settings/inifile.h"
#include "text/textutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <cmath>

namespace {

// File name of the work database, which build checks with VerifyDatabaseFile once the database is
// closed.
const QString DbName = QString::fromLatin1(Database::FileName);
// Name of the data settings file: copied into the work folder before the build, and handed to
// KeepPlaceOfData before replace.
const QString DataSettingsName = QString::fromLatin1(Settings::DataFileName);
// build refuses any workbook whose sheet count differs from this, before the work folder is made
// or emptied.
constexpr int ModelSheets = 23;

// The 49 columns of Identificare filled from the identification sheet, in list order: entry c
// (counting from 0) takes cell 6 + c of the line, after the five leading cells. Reordering the
// list therefore changes which cell lands in which column.
const QStringList IdentificationColumns = {
    "STRADA1", "NR1",     "BLOC1",   "SCARA1", "ETAJ1",  "APART1", "CODEXPL1", "NUI1",   "CNP1",    "JUD2",
    "LOC2",    "SIRUTA2", "STRADA2", "NR2",    "BLOC2",  "SCARA2", "ETAJ2",    "APART2", "NUME3",   "JUD3",
    "LOC3",    "SIRUTA3", "STRADA3", "NR3",    "BLOC3",  "SCARA3", "ETAJ3",    "APART3", "NUMER",   "LOCR",
    "SIRUTAR", "STRADAR", "NRR",     "BLOCR",  "SCARAR", "ETAJR",  "APARTR",   "NUIR",   "CUIR",    "NUME4",
    "JUD4",    "LOC4",    "STRADA4", "NR4",    "BLOC4",  "SCARA4", "ETAJ4",    "APART4", "CODEXPL4"};

// Carries a message for the clerk out of the reading. build catches it and keeps the message as
// its error, so the commit of the work transaction is never reached.
class ImportStopped
{
public:
    explicit ImportStopped(QString message) : message(std::move(message)) {}
    QString message;
};

// Prefix of every line-level error: the sheet's name and the one-based row the sheet was reading.
QString sheetError(const QString &sheet, int line)
{
    return QStringLiteral("Eroare la Foaia de lucru ") + sheet + QStringLiteral(" Linia ") +
           QString::number(line);
}

// Turns a null string into an empty one, because the text columns take no NULL. An empty string
// that is not null passes unchanged.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Whatever StoredText makes of the text for that table and column, never null.
QString storedText(const QString &table, const QString &column, const QString &text)
{
    return nonNull(StoredText(table, column, text));
}

// A cell's value as text: numbers without needless decimals, the way the clerk typed them.
QString cellText(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral(""); // never null: the text columns take no NULL
    // Whole numbers print without a decimal part, so 12.0 gives "12". Fractions, and whole values
    // of magnitude 1e15 or more, go through 'g' with 15 significant digits, so 12.5 gives "12.5".
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    // Booleans become "1" or "0".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Any other value, text included, loses its leading and trailing spaces.
    return v.toString().trimmed();
}

// A cell's number. A numeric cell is taken as it stands; otherwise its text is read with a decimal
// comma taken as a point, so "2,5" gives 2.5. Empty or unreadable cells give no value, and so does
// any infinite or NaN result.
std::optional<double> numberOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    QString text = cellText(v);
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Reads a date from a numeric serial cell or from text. A serial outside the accepted range, or
// text that none of the formats reads, gives an invalid date.
QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double) { // a date cell holds the days since 30.12.1899
        const double d = v.toDouble();
        if (d >= 1 && d < 2958466)
            return QDate(1899, 12, 30).addDays(qint64(d));
        return {};
    }
    const QString text = cellText(v);
    // Formats are tried in order, and the first that yields a valid date is used.
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

// The filled model as the clerk saved it: an .xlsx (this program's, or saved again by a
// spreadsheet program) or an old .xls.
class ModelBook
{
public:
    // Picks the reader with XlsBook::IsXlsFile. Returns false when the file cannot be opened;
    // build reports that to the clerk as a file already open.
    bool open(const QString &path)
    {
        m_xls = XlsBook::IsXlsFile(path);
        if (m_xls)
            return m_old.open(path);
        // A WorkbookError while opening is turned into false rather than passed on.
        try {
            m_book.open(path, Workbook::Access::Read);
        } catch (const WorkbookError &) {
            return false;
        }
        return true;
    }
    int sheetCount() const { return m_xls ? m_old.sheetCount() : m_book.sheetCount(); }
    QString sheetName(int sheet) const { return m_xls ? m_old.sheetName(sheet) : m_book.sheetName(sheet); }
    void setActiveSheet(int sheet)
    {
        if (m_xls)
            m_old.setActiveSheet(sheet);
        else
            m_book.setActiveSheet(sheet);
    }
    int lastRow() const { return m_xls ? m_old.lastRow() : m_book.lastRow(); }
    QVariant cell(int row, int column) const
    {
        return m_xls ? m_old.cell(row, column) : m_book.cell(row, column);
    }

private:
    // Set by open. Every accessor sends its call to m_old when this is true and to m_book
    // otherwise.
    bool m_xls = false;
    Workbook m_book;
    XlsBook m_old;
};

// One sheet of the model with the kinds of its columns; checks a line cell by cell.
class ModelSheet
{
public:
    // Makes the sheet active and takes its name and last row at once. headerRow is used to name
    // columns in errors, firstRow is the first data line, and kinds holds one kind per column: its
    // length is how many cells read takes.
    ModelSheet(ModelBook &book, int index, int headerRow, int firstRow, QStringList kinds)
        : m_book(book), m_index(index), m_headerRow(headerRow), m_firstRow(firstRow),
          m_kinds(std::move(kinds))
    {
        m_book.setActiveSheet(index);
        m_name = m_book.sheetName(index);
        m_lastRow = m_book.lastRow();
    }

    QString name() const { return m_name; }
    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    // Counts the lines from firstRow to lastRow and is never negative: a sheet whose last row lies
    // above firstRow counts 0.
    int lineCount() const { return std::max(0, m_lastRow - m_firstRow + 1); }

    // Reads and checks line row; false for a line whose cells are all empty.
    bool read(int row)
    {
        // All ModelSheets share the book's single active sheet, so each read makes its own sheet
        // active again first.
        m_book.setActiveSheet(m_index);
        m_row = row;
        m_values.clear();
        // A line counts as filled when any of its cells reads non-empty through cellText. Only
        // then is every cell checked, left to right, so the first failing column is the one named
        // in the error.
        bool any = false;
        for (int c = 1; c <= m_kinds.size(); ++c) {
            m_values << m_book.cell(row, c);
            any = any || !cellText(m_values.last()).isEmpty();
        }
        if (!any)
            return false;
        for (int c = 1; c <= m_kinds.size(); ++c)
            check(c);
        return true;
    }

    // Columns are one-based, as in the sheet, and refer to the line last read.
    QString text(int column) const { return nonNull(cellText(m_values.at(column - 1))); }
    // The text of a cell of a line read and checked before.
    QString textAt(int row, int column) const
    {
        // Reads the cell from the book afresh, not from m_values, so it works for any row of the
        // sheet and not only the current one.
        m_book.setActiveSheet(m_index);
        return nonNull(cellText(m_book.cell(row, column)));
    }
    // N and NO: the number; unreadable or negative counts as 0 for N.
    double number(int column) const
    {
        const std::optional<double> d = numberOf(m_values.at(column - 1));
        return d && *d >= 0 ? *d : 0.0;
    }
    // Rounds half away from zero, so 2.5 gives 3. A negative or unreadable cell gives 0 through
    // number.
    int integer(int column) const { return int(std::llround(number(column))); }
    QDate date(int column) const { return dateOf(m_values.at(column - 1)); }
    int row() const { return m_row; }

    // Raises ImportStopped with the sheet's name, the row last read, and then tail.
    [[noreturn]] void fail(const QString &tail) const
    {
        throw ImportStopped(sheetError(m_name, m_row) + tail);
    }
    // The line stops at the column, named by its header.
    [[noreturn]] void failColumn(int column) const
    {
        // The header row is on this sheet, which is made active again because the active sheet is
        // shared.
        m_book.setActiveSheet(m_index);
        // A header written on several lines is named on one.
        fail(QStringLiteral(", Coloana ") + cellText(m_book.cell(m_headerRow, column)).simplified() +
             QStringLiteral(" !"));
    }

private:
    // Checks one cell by its kind. CO must be non-empty. A must be an integer found in
    // RegisterYears. D must be empty or a readable date. NO must be a number not below 0. T must
    // be a whole number from 1 to 4. Any other kind, such as C or N, is accepted as it is.
    void check(int column)
    {
        const QString kind = m_kinds.at(column - 1);
        const QVariant &v = m_values.at(column - 1);
        const QString text = cellText(v);
        bool ok = true;
        if (kind == QLatin1String("CO")) {
            ok = !text.isEmpty();
        } else if (kind == QLatin1String("A")) {
            bool isNumber = false;
            const int year = text.toInt(&isNumber);
            ok = isNumber && RegisterYears().contains(year);
        } else if (kind == QLatin1String("D")) {
            ok = text.isEmpty() || dateOf(v).isValid();
        } else if (kind == QLatin1String("NO")) {
            const std::optional<double> d = numberOf(v);
            ok = d && *d >= 0;
        } else if (kind == QLatin1String("T")) {
            const std::optional<double> d = numberOf(v);
            // For example, 2 and 2.0 pass, 2.5 and 5 fail, and an empty cell fails because
            // numberOf gives no value.
            ok = d && *d == std::floor(*d) && *d >= 1 && *d <= 4;
        }
        if (!ok)
            failColumn(column);
    }

    ModelBook &m_book;
    int m_index;
    int m_headerRow;
    int m_firstRow;
    QStringList m_kinds;
    QString m_name;
    int m_lastRow = 0;
    int m_row = 0;
    QVariantList m_values;
};

// Builds a kind list from the leading kinds followed by repeat copies of repeated. For example,
// kinds({"CO", "T"}, 3) gives CO, T, N, N, N.
QStringList kinds(std::initializer_list<const char *> first, int repeat = 0, const char *repeated = "N")
{
    QStringList list;
    for (const char *k : first)
        list << QLatin1String(k);
    for (int i = 0; i < repeat; ++i)
        list << QLatin1String(repeated);
    return list;
}

// Key of a volume: the locality upper-cased, the type and the volume, joined by '|'. For example,
// "Abc", 1, 3 gives "ABC|1|3". A household key appends '|' and the position.
QString placeKey(const QString &locality, int type, int volume)
{
    return locality.toUpper() + QLatin1Char('|') + QString::number(type) + QLatin1Char('|') +
           QString::number(volume);
}

// Gives count placeholders separated by ", ": 3 gives "?, ?, ?" and 0 gives an empty string.
QString questionMarks(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Gives the date as ISO text, or a null string value for an invalid date, so that the column
// receives NULL.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

// Builds the new database from the workbook, sheet by sheet.
class ModelReader
{
public:
    // work is the context of the work database. notes collects remarks that do not stop the
    // import, such as a CNP that fails its check.
    ModelReader(AppContext &work, ModelBook &book, QStringList &notes)
        : m_ctx(work), m_book(book), m_notes(notes)
    {
    }

    // The order is required. readVolumes fills m_volumes, readIdentification fills m_households
    // from it, and the later sheets find their households by these keys. Volumes left without any
    // household are then deleted, and a single WriteLog entry records the import.
    void run()
    {
        readVolumes();
        readIdentification();
        readMembers();
        readCap2a();
        readCap11();
        m_ctx.db.exec(
            QStringLiteral("DELETE FROM Volume WHERE IDVOL NOT IN (SELECT IDVOL FROM Identificare)"));
        WriteLog(m_ctx, QStringLiteral("Preluare date din Excel!"));
    }

private:
    // Sets the progress window's text and maximum for a sheet and shows the window; each line then
    // steps it once.
    void progress(const QString &text, int maximum)
    {
        SetProgressText(text);
        SetProgressMaximum(maximum);
        ShowProgress();
    }

    void readVolumes()
    {
        // Reads sheet 1, with its header on row 1 and data from row 2. Cells 1 and 2 are only
        // checked for being non-empty. Locality (3), type (4), the SIRUTA text (5), volume (6) and
        // capacity (7) are taken from each line.
        ModelSheet sheet(m_book, 1, 1, 2, kinds({"CO", "CO", "CO", "T", "C", "NO", "NO"}));
        progress(QStringLiteral("Preluare Volume..."), sheet.lineCount());
        QMap<QString, int> seen;
        QStringList order;
        QList<VolumeValues> read;
        for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
            StepProgress();
            if (!sheet.read(row))
                continue;
            VolumeValues v;
            v.locality = sheet.text(3).toUpper();
            v.type = sheet.integer(4);
            v.siruta = sheet.text(5);
            v.volume = sheet.integer(6);
            v.capacity = sheet.integer(7);
            v.firstPosition = 1;
            // Each key is counted, and order keeps first appearances, so the error names the first
            // duplicated volume in sheet order.
            const QString key = placeKey(v.locality, v.type, v.volume);
            if (!seen.contains(key))
                order << key;
            seen[key] += 1;
            read << v;
        }
        // Duplicates are refused before any volume is written. For example, two lines for locality
        // ABC, type 1, volume 3 stop the import with the count 2.
        for (const QString &key : order) {
            if (seen.value(key) > 1) {
                const QStringList parts = key.split(QLatin1Char('|'));
                throw ImportStopped(QStringLiteral("Loc. ") + parts[0] + QStringLiteral(", TIP ") + parts[1] +
                                    QStringLiteral(", Volumul ") + parts[2] + QStringLiteral(" APARE DE ") +
                                    QString::number(seen.value(key)) + QStringLiteral(" ori!"));
            }
        }
        // Each volume is added through VolumeStore, and the key it returns is kept under the
        // volume's place key for the identification sheet to find.
        VolumeStore volumes(m_ctx);
        for (const VolumeValues &v : read)
            m_volumes.insert(placeKey(v.locality, v.type, v.volume), volumes.AddVolume(v));
    }

    // One identification line, kept between reading the sheet and creating its household.
    struct IdentLine
    {
        qint64 idvol = 0;
        QString key;
        int position = 0;
        QString rol;
        int row = 0; // its 49 identification cells are read again when the household is made
    };

    void readIdentification()
    {
        // Reads sheet 2, with its header on row 2 and data from row 3. The first five cells are
        // locality, type, volume, position and ROL, followed by the 49 text cells.
        ModelSheet sheet(m_book, 2, 2, 3, kinds({"CO", "T", "NO", "NO", "N"}, 49, "C"));
        progress(QStringLiteral("Preluare Identificare: 0 / %1").arg(sheet.lineCount()), sheet.lineCount());
        QList<IdentLine> lines;
        QHash<QString, int> positions;
        for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
            SetProgressText(QStringLiteral("Preluare Identificare: %1 / %2")
                                .arg(row - sheet.firstRow() + 1)
                                .arg(sheet.lineCount()));
            StepProgress();
            if (!sheet.read(row))
                continue;
            IdentLine line;
            // Each line names its volume by its own cells. A locality, type and volume that appear
            // on no volume line stop the import.
            const QString volumeKey = placeKey(sheet.text(1), sheet.integer(2), sheet.integer(3));
            if (!m_volumes.contains(volumeKey))
                sheet.fail(QStringLiteral(": Volumul nu este declarat la Volume!"));
            line.idvol = m_volumes.value(volumeKey);
            line.position = sheet.integer(4);
            line.key = volumeKey + QLatin1Char('|') + QString::number(line.position);
            // A second line for the same place stops the whole import; the message names the sheet
            // but no row.
            if (positions.contains(line.key))
                throw ImportStopped(
                    QStringLiteral("Eroare la Foaia de lucru ") + sheet.name() + QStringLiteral("!\r") +
                    QStringLiteral(" Aveti linii dublate, cu aceeasi localitate, tip, volum si pozitie!"));
            positions.insert(line.key, lines.size());
            // ROL is the rounded number as text, so 12.6 gives "13" and an empty or negative cell
            // gives "0".
            line.rol = QString::number(qint64(std::llround(sheet.number(5))));
            line.row = row;
            lines << line;
        }
        // The households of a volume are created at once, then given their identification.
        QMap<qint64, QList<int>> byVolume;
        // Lines are grouped by volume key and keep sheet order within each group. QMap visits the
        // volumes in ascending key order.
        for (int i = 0; i < lines.size(); ++i)
            byVolume[lines[i].idvol] << i;
        // One UPDATE per household, binding ROL, then the 49 columns in list order, then IDID
        // last. The values built below follow the same order.
        QStringList sets{QStringLiteral("ROL = ?")};
        for (const QString &column : IdentificationColumns)
            sets << column + QStringLiteral(" = ?");
        const QString update = QStringLiteral("UPDATE Identificare SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE IDID = ?");
        for (auto it = byVolume.cbegin(); it != byVolume.cend(); ++it) {
            QList<int> created;
            for (int i : it.value())
                created << lines[i].position;
            // The new keys are paired by index: ids[n] goes to the n-th line of the volume's
            // group, whose position was the n-th one passed.
            const QList<qint64> ids = CreateHouseholds(m_ctx, it.key(), created, 0, QStringLiteral("0"));
            for (int n = 0; n < it.value().size(); ++n) {
                const IdentLine &line = lines[it.value()[n]];
                // Read again rather than held: at 50,000 households the texts take 100 MB.
                QVariantList values{line.rol};
                for (int c = 0; c < IdentificationColumns.size(); ++c)
                    values << storedText(QStringLiteral("Identificare"), IdentificationColumns[c],
                                         CleanText(sheet.textAt(line.row, 6 + c)));
                values << ids[n];
                m_ctx.db.exec(update, values);
                m_households.insert(line.key, ids[n]);
            }
        }
    }

    // Finds the household of a line from its first four cells. A place missing from the
    // identification sheet stops the line, with the same message as an undeclared volume.
    qint64 household(const ModelSheet &sheet)
    {
        const QString key = placeKey(sheet.text(1), sheet.integer(2), sheet.integer(3)) + QLatin1Char('|') +
                            QString::number(sheet.integer(4));
        const auto it = m_households.constFind(key);
        if (it == m_households.cend())
            sheet.fail(QStringLiteral(": Volumul nu este declarat la Volume!"));
        return it.value();
    }

    void readMembers()
    {
        // Reads sheet 3, with its header on row 1 and data from row 2. Cell 6 goes to NUME, 7 to
        // INIT, 8 to PRENUME, 9 to CNP, 11 to COD, 12 to DENUM, 13 to DATAN, 14 to MENTIUNI and 15
        // to DECEDAT. Cell 10 is a fallback for CODSEX, and cell 5 is the RAND.
        ModelSheet sheet(
            m_book, 3, 1, 2,
            kinds({"CO", "T", "NO", "NO", "NO", "C", "C", "C", "C", "N", "NO", "CO", "D", "C", "C"}));
        progress(QStringLiteral("Preluare Cap.1..."), sheet.lineCount());
        const QString year = m_ctx.selectedYear;
        const QString table = QStringLiteral("Cap1");
        for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
            StepProgress();
            if (!sheet.read(row))
                continue;
            const qint64 idid = household(sheet);
            const QString cnp = sheet.text(9);
            // A CNP that fails CnpIsValid is only noted, and the line is still stored with it.
            const bool cnpValid = CnpIsValid(cnp);
            if (!cnp.isEmpty() && !cnpValid)
                m_notes << QStringLiteral("Cap.1 CNP incorect la linia ") + QString::number(row) +
                               QStringLiteral("!");
            // CODSEX is 1 when CnpSex says masculin and 2 otherwise. When there is no CNP, cell 10
            // decides if it begins with 1 or 2; for example, "1" gives 1.
            QString sex =
                CnpSex(cnp) == QLatin1String("masculin") ? QStringLiteral("1") : QStringLiteral("2");
            if (cnp.isEmpty() &&
                (sheet.text(10).startsWith(QLatin1Char('1')) || sheet.text(10).startsWith(QLatin1Char('2'))))
                sex = sheet.text(10).left(1);
            // A valid CNP's birth date wins over cell 13. Otherwise cell 13 is used, and an
            // invalid date there is stored as NULL.
            const QDate born = cnpValid ? CnpBirthDate(cnp) : sheet.date(13);
            // Only DA, in any letter case, marks DECEDAT as DA; anything else, empty included,
            // stores NU.
            const QString deceased =
                sheet.text(15).toUpper() == QLatin1String("DA") ? QStringLiteral("DA") : QStringLiteral("NU");
            const QString surname = storedText(table, QStringLiteral("NUME"), sheet.text(6).toUpper());
            const QString initial = storedText(table, QStringLiteral("INIT"), sheet.text(7).toUpper());
            const QString given =
                storedText(table, QStringLiteral("PRENUME"), CapitalizeWords(sheet.text(8)));
            const QString remarks = storedText(table, QStringLiteral("MENTIUNI"), sheet.text(14));
            const int code = sheet.integer(11);
            // Code 1 updates the existing RAND = 1 record of the household for the year, and cell
            // 5 is ignored. If no such record exists, the UPDATE changes nothing.
            if (code == 1) {
                m_ctx.db.exec(
                    QStringLiteral(
                        "UPDATE Cap1 SET DECEDAT = ?, NUME = ?, INIT = ?, PRENUME = ?, CNP = ?, "
                        "CODSEX = ?, DATAN = ?, MENTIUNI = ? WHERE IDID = ? AND ANUL = ? AND RAND = 1"),
                    {deceased, surname, initial, given, nonNull(cnp.left(CnpLength)), sex, dateValue(born),
                     remarks, idid, year});
                // For types 1 and 2, NUME1 of the household is also set: the surname, the initial
                // followed by a point when present, and the given names through CapitalizeWords.
                if (sheet.integer(2) <= 2) {
                    QString name = sheet.text(6).toUpper();
                    if (!sheet.text(7).isEmpty())
                        name += QLatin1Char(' ') + sheet.text(7).toUpper() + QLatin1Char('.');
                    name += QLatin1Char(' ') + CapitalizeWords(sheet.text(8));
                    m_ctx.db.exec(
                        QStringLiteral("UPDATE Identificare SET NUME1 = ? WHERE IDID = ?"),
                        {storedText(QStringLiteral("Identificare"), QStringLiteral("NUME1"), CleanText(name)),
                         idid});
                }
            } else {
                // Two members of a household on the same row number: the second line is named.
                if (m_ctx.db
                        .scalar(QStringLiteral(
                                    "SELECT COUNT(*) FROM Cap1 WHERE IDID = ? AND ANUL = ? AND RAND = ?"),
                                {idid, year, sheet.integer(5)})
                        .toInt() > 0)
                    sheet.failColumn(5);
                // Other codes insert a new record numbered by cell 5, with COD as the code's text.
                // The CNP is cut to CnpLength characters.
                m_ctx.db.exec(
                    QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, "
                                   "CODSEX, COD, DENUM, DATAN, MENTIUNI) VALUES (") +
                        questionMarks(13) + QLatin1Char(')'),
                    {idid, year, sheet.integer(5), deceased, surname, initial, given,
                     nonNull(cnp.left(CnpLength)), sex, QString::number(code),
                     storedText(table, QStringLiteral("DENUM"), sheet.text(12)), dateValue(born), remarks});
            }
        }
        // After all lines, DENUM of codes 1 to 3 is overwritten throughout Cap1 from
        // RelationNames, whatever cell 12 said.
        for (int code = 1; code <= 3; ++code)
            m_ctx.db.exec(QStringLiteral("UPDATE Cap1 SET DENUM = ? WHERE COD = ?"),
                          {RelationNames.at(code - 1), QString::number(code)});
    }

    void readCap2a()
    {
        // Reads sheet 4, with its header on row 1 and data from row 3. After the four place cells
        // comes the year (kind A) in cell 5, then 54 number cells: three for each row code from 1
        // to 18.
        ModelSheet sheet(m_book, 4, 1, 3, kinds({"CO", "T", "NO", "NO", "A"}, 54));
        // Returns without reading when the sheet has no row at or below the first data row.
        if (sheet.lastRow() < 3)
            return;
        progress(QStringLiteral("Preluare Cap.2a)..."), sheet.lineCount());
        const Chapter &chapter = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
        QStringList sets;
        // Builds 90 assignments: for each row code 1 to 18, the families TOT, LOC, ALTE, INTRA,
        // EXTRA. The values loop below must keep the same order.
        for (int k = 1; k <= 18; ++k)
            for (const char *family : {"TOT", "LOC", "ALTE", "INTRA", "EXTRA"})
                sets << QLatin1String(family) + QString::number(k) + QStringLiteral(" = ?");
        const QString update = QStringLiteral("UPDATE Cap2a SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE IDID = ? AND ANUL = ?");
        for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
            StepProgress();
            if (!sheet.read(row))
                continue;
            const qint64 idid = household(sheet);
            // The arrays are indexed by row code 1 to 18; index 0 stays unused.
            qint64 total[19] = {}, local[19] = {}, other[19] = {};
            for (int k = 1; k <= 18; ++k) {
                // Row code k reads cells 6 + 3(k − 1) to 8 + 3(k − 1): k = 1 reads 6, 7 and 8, and
                // k = 18 reads 57, 58 and 59. Values are scaled by 10000 and rounded, so sums
                // compare exactly; for example, 1.25 becomes 12500.
                const int c = 6 + 3 * (k - 1);
                total[k] = std::llround(sheet.number(c) * 10000);
                local[k] = std::llround(sheet.number(c + 1) * 10000);
                other[k] = std::llround(sheet.number(c + 2) * 10000);
                // The total must equal the other two after rounding: 1.5 passes with 1 and 0.5.
                if (total[k] != local[k] + other[k])
                    sheet.fail(QStringLiteral(", Totalul la Cod Rand ") + QString::number(k) +
                               QStringLiteral(" !"));
            }
            // The totals must also keep these relations: row 4 at least row 5 plus row 6, row 7 at
            // least row 8, and row 11 at least row 12.
            if (total[4] < total[5] + total[6])
                sheet.fail(QStringLiteral(", Cod Rand 4 mai mic decat Rand 5 + 6 !"));
            if (total[7] < total[8])
                sheet.fail(QStringLiteral(", Cod Rand 7 mai mic decat Rand 8 !"));
            if (total[11] < total[12])
                sheet.fail(QStringLiteral(", Cod Rand 11 mai mic decat Rand 12 !"));
            ChapterData data(chapter);
            for (int k = 1; k <= 18; ++k) {
                data.setValue(QStringLiteral("TOT"), k, total[k]);
                data.setValue(QStringLiteral("LOC"), k, local[k]);
                data.setValue(QStringLiteral("ALTE"), k, other[k]);
                // Rows 9 and 14 put their LOC value in INTRA, and every other row puts it in
                // EXTRA; the other family gets 0.
                const bool builtUp = k == 9 || k == 14;
                data.setValue(QStringLiteral("INTRA"), k, builtUp ? local[k] : 0);
                data.setValue(QStringLiteral("EXTRA"), k, builtUp ? 0 : local[k]);
            }
            ComputeRows(data);         // rows 10, 17 and 18 by the chapter's formulas
            for (int k : {10, 17, 18}) // and their totals by the family rule TOT = LOC + ALTE
                data.setValue(QStringLiteral("TOT"), k,
                              data.value(QStringLiteral("LOC"), k) + data.value(QStringLiteral("ALTE"), k));
            QVariantList values;
            for (int k = 1; k <= 18; ++k)
                for (const char *family : {"TOT", "LOC", "ALTE", "INTRA", "EXTRA"})
                    values << data.value(QLatin1String(family), k);
            // Cell 5, the year, selects the record, so one sheet may fill several years. A
            // household with no record for that year is left unchanged.
            values << idid << sheet.text(5);
            m_ctx.db.exec(update, values);
            // LOC of row 10, as ComputeRows left it, goes to S1 and S17 of Cap3 for the same
            // household and year.
            const qint64 farmed = data.value(QStringLiteral("LOC"), 10);
            m_ctx.db.exec(QStringLiteral("UPDATE Cap3 SET S1 = ?, S17 = ? WHERE IDID = ? AND ANUL = ?"),
                          {farmed, farmed, idid, sheet.text(5)});
        }
    }

    void readCap11()
    {
        // Reads sheet 21, with its header on row 1 and data from row 2. The year is in cell 5, and
        // cells 6 to 24 hold S1 to S19.
        ModelSheet sheet(m_book, 21, 1, 2, kinds({"CO", "T", "NO", "NO", "A"}, 19));
        if (sheet.lastRow() < 2)
            return;
        progress(QStringLiteral("Preluare Cap.11..."), sheet.lineCount());
        QStringList sets;
        for (int k = 1; k <= 19; ++k)
            sets << QStringLiteral("S%1 = ?").arg(k);
        const QString update = QStringLiteral("UPDATE Cap11 SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE IDID = ? AND ANUL = ?");
        const QList<int> plain = {2, 3, 5, 6, 8, 9, 11, 12}; // building material codes and years
        for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
            StepProgress();
            if (!sheet.read(row))
                continue;
            const qint64 idid = household(sheet);
            QVariantList values;
            for (int k = 1; k <= 19; ++k) {
                const double v = sheet.number(5 + k);
                // Columns in plain are stored as rounded whole numbers; the rest are multiplied by
                // 100 first, so 2.5 becomes 250.
                values << qint64(std::llround(plain.contains(k) ? v : v * 100));
            }
            // There are four groups of three. Group n has its material at S(3n − 1) and its year
            // at S(3n), which are values indexes 3n − 2 and 3n − 1. For example, n = 1 checks S2
            // and S3, and n = 4 checks S11 and S12.
            for (int n = 1; n <= 4; ++n) {
                const qint64 material = values[3 * n - 2].toLongLong();
                // The material must lie from 0 to 5, and the year must not be later than the last
                // entry of RegisterYears; a year of 0 passes.
                if (material < 0 || material > 5)
                    sheet.fail(QStringLiteral(", Cod Rand ") + QString::number(n) +
                               QStringLiteral(", Cod material incorect !"));
                if (values[3 * n - 1].toLongLong() > RegisterYears().last())
                    sheet.fail(QStringLiteral(", Cod Rand ") + QString::number(n) +
                               QStringLiteral(", Anul constructiei !"));
            }
            values << idid << sheet.text(5);
            m_ctx.db.exec(update, values);
        }
    }

    AppContext &m_ctx;
    ModelBook &m_book;
    QStringList &m_notes;
    QHash<QString, qint64> m_volumes;    // locality|type|volume → IDVOL
    QHash<QString, qint64> m_households; // locality|type|volume|position → IDID
};

// The current data settings, whole, beside the work database. On a server they are made a
// plain folder's, so that the work opens its own file and never the server's data, and they
// carry the server's counters.
bool carrySettings(AppContext &ctx, const QString &work)
{
    // The copy overwrites nothing: QFile::copy fails when the target exists, which is why build
    // empties the work folder first.
    const QString target = QDir(work).filePath(DataSettingsName);
    const QString source = ctx.settings.dataFile().path();
    // A missing settings file is not an error: nothing is copied and the function goes on.
    if (QFileInfo::exists(source) && !QFile::copy(source, target))
        return false;
    // On SQLite the copy is enough; on any other engine PlainFolderSettings must also succeed on
    // the copy.
    return ctx.db.engine() == Database::Engine::SQLite || PlainFolderSettings(ctx, target);
}

} // namespace

ModelImport::ModelImport(AppContext &ctx) : m_ctx(ctx)
{
}

// The work folder, once made, lasts as long as the import object and is deleted with it.
ModelImport::~ModelImport()
{
    if (!m_work.isEmpty())
        DelDir(m_work);
}

bool ModelImport::build(const QString &workbookPath)
{
    m_error.clear();
    m_notes.clear();
    m_built = false;
    ModelBook book;
    // Nothing has been written at these two early returns, and the work folder is left as it was.
    if (!book.open(workbookPath)) {
        m_error = QStringLiteral("Fisierul indicat este deschis deja!");
        return false;
    }
    if (book.sheetCount() != ModelSheets) {
        m_error = QStringLiteral("Fisierul indicat nu contine 23 de pagini!");
        return false;
    }
    // The work folder is made once and reused by later builds, being emptied each time by
    // GolesteDir.
    if (m_work.isEmpty())
        m_work = NewWorkFolder(m_ctx.folders);
    if (m_work.isEmpty()) {
        m_error = QStringLiteral("Nu pot scrie pe harddisk!");
        return false;
    }
    GolesteDir(m_work);
    try {
        if (!carrySettings(m_ctx, m_work))
            throw ImportStopped(QStringLiteral("Nu pot copia setarile datelor in dosarul de lucru."));
        // A separate context opened on the work folder. It takes the folders, user label and year
        // from the current context, and ModelReader writes only through it.
        AppContext work;
        work.folders = m_ctx.folders;
        work.UserLabel = m_ctx.UserLabel;
        work.selectedYear = m_ctx.selectedYear;
        work.settings.setMachineFolder(m_ctx.folders.WindowsFolder);
        work.openDataFolder(m_work);
        CreateSchema(work.db);
        {
            Transaction t(work.db);
            // The new data's keys begin at 1; the certificate counter and every other one stay.
            for (const auto &counter : KeyCounters::TableCounters())
                work.counters.SetId(counter.first, 1);
            // The reader runs inside the transaction. An exception leaves before commit and is
            // taken by the handlers below.
            ModelReader(work, book, m_notes).run();
            t.commit();
        }
        // The database is closed before VerifyDatabaseFile checks the file, and a failed check is
        // treated like any other stop.
        work.db.close();
        QString error;
        if (!VerifyDatabaseFile(QDir(m_work).filePath(DbName), &error))
            throw ImportStopped(error);
    } catch (const ImportStopped &stop) {
        m_error = stop.message;
    } catch (const WorkbookError &e) {
        m_error = QStringLiteral("Problema de preluare!\r") + e.message();
    } catch (const SqlError &e) {
        m_error = QStringLiteral("Problema de preluare!\r") + e.message();
    }
    HideProgress();
    // m_built gates preview and replace. It was reset at the start, so a failed build leaves it
    // false even after an earlier build succeeded.
    m_built = m_error.isEmpty();
    return m_built;
}

// Empty until a build has succeeded. Otherwise it opens the work database on its own, takes
// figures for the selected year from both databases, and lists the household differences.
ModelPreview ModelImport::preview()
{
    ModelPreview p;
    if (!m_built)
        return p;
    Database imported;
    imported.open(m_work);
    p.imported = LocalityFigures(imported, m_ctx.selectedYear);
    p.current = LocalityFigures(m_ctx.db, m_ctx.selectedYear);
    p.differences = HouseholdDifferences(m_ctx.db, imported);
    imported.close();
    return p;
}

bool ModelImport::replace()
{
    if (!m_built) {
        m_error = QStringLiteral("Datele din model nu au fost pregatite.");
        return false;
    }
    // The data stay where they are (a server's stay on it), whatever the work settings say.
    if (!KeepPlaceOfData(m_ctx, QDir(m_work).filePath(DataSettingsName))) {
        // Nothing has been replaced at this point, and the current data are untouched.
        m_error = QStringLiteral("Nu pot scrie in ") + DataSettingsName + QLatin1Char('.');
        return false;
    }
    // ReplaceDataFolder returns the error text, which is empty on success; m_replaced is passed
    // for it to fill.
    m_error = ReplaceDataFolder(m_ctx, m_work, {}, &m_replaced);
    // The data settings now in the data folder are read again.
    m_ctx.settings.setDataFolder(m_ctx.folders.DataFolder);
    return m_error.isEmpty();
}

// Builds figures per locality with one query each, merged by locality name in a QMap, so the
// result is sorted by name. A locality missing from a query keeps that figure's initial value.
QList<ModelLocalityFigures> LocalityFigures(Database &db, const QString &year)
{
    QMap<QString, ModelLocalityFigures> figures;
    // Runs a query whose first column is the locality and whose second is a count or sum. The
    // second value is handed to setter for that locality's entry, which is created when the
    // locality first appears.
    auto fill = [&](const QString &sql, const QVariantList &values, auto setter) {
        QSqlQuery q = db.query(sql, values);
        while (q.next()) {
            ModelLocalityFigures &f = figures[q.value(0).toString()];
            f.locality = q.value(0).toString();
            setter(f, q.value(1).toLongLong());
        }
    };
    // A join fragment that reaches a record's locality through its household and volume; the table
    // must be aliased T.
    const QString households =
        QStringLiteral(" JOIN Identificare I ON I.IDID = T.IDID JOIN Volume V ON V.IDVOL = I.IDVOL ");
    fill(QStringLiteral("SELECT LOCALIT, COUNT(*) FROM Volume GROUP BY LOCALIT"), {},
         [](ModelLocalityFigures &f, qint64 n) { f.volumes = int(n); });
    fill(QStringLiteral("SELECT V.LOCALIT, COUNT(*) FROM Identificare T JOIN Volume V ON V.IDVOL = T.IDVOL "
                        "GROUP BY V.LOCALIT"),
         {}, [](ModelLocalityFigures &f, qint64 n) { f.positions = int(n); });
    fill(QStringLiteral("SELECT V.LOCALIT, COUNT(*) FROM Cap1 T") + households +
             QStringLiteral("WHERE T.ANUL = ? GROUP BY V.LOCALIT"),
         {year}, [](ModelLocalityFigures &f, qint64 n) { f.members = int(n); });
    fill(QStringLiteral("SELECT V.LOCALIT, COUNT(*) FROM Cap2b T") + households +
             QStringLiteral("WHERE T.ANUL = ? GROUP BY V.LOCALIT"),
         {year}, [](ModelLocalityFigures &f, qint64 n) { f.parcels = int(n); });
    fill(QStringLiteral("SELECT V.LOCALIT, SUM(T.TOT18) FROM Cap2a T") + households +
             QStringLiteral("WHERE T.ANUL = ? GROUP BY V.LOCALIT"),
         {year}, [](ModelLocalityFigures &f, qint64 n) { f.area = n; });
    QStringList filled;
    // cap11 counts, over all of a locality's Cap11 records for the year, how many of S1 to S19 are
    // non-zero; a record with only S2 and S5 set adds 2.
    for (int k = 1; k <= 19; ++k)
        filled << QStringLiteral("(CASE WHEN T.S%1 <> 0 THEN 1 ELSE 0 END)").arg(k);
    fill(QStringLiteral("SELECT V.LOCALIT, SUM(") + filled.join(QStringLiteral(" + ")) +
             QStringLiteral(") FROM Cap11 T") + households +
             QStringLiteral("WHERE T.ANUL = ? GROUP BY V.LOCALIT"),
         {year}, [](ModelLocalityFigures &f, qint64 n) { f.cap11 = n; });
    return figures.values();
}

// Compares households by a place text made of locality, type, volume and position. Places only in
// the import are new. Places in both report name and CNP changes as separate entries. Places only
// in the current data come last, as missing from the model.
QList<ModelDifference> HouseholdDifferences(Database &current, Database &imported)
{
    struct Household
    {
        QString name;
        QString cnp;
    };
    auto load = [](Database &db) {
        QMap<QString, Household> map;
        QSqlQuery q = db.query(
            QStringLiteral("SELECT V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.NUME1, I.CNP1 FROM Identificare I "
                           "JOIN Volume V ON V.IDVOL = I.IDVOL"));
        while (q.next()) {
            const QString place = q.value(0).toString() + QStringLiteral(" tip ") + q.value(1).toString() +
                                  QStringLiteral(" vol. ") + q.value(2).toString() +
                                  QStringLiteral(" poz. ") + q.value(3).toString();
            // Name and CNP are trimmed, so padding alone is no difference. A place that repeats in
            // one database keeps its last row.
            map.insert(place, {q.value(4).toString().trimmed(), q.value(5).toString().trimmed()});
        }
        return map;
    };
    const QMap<QString, Household> before = load(current);
    const QMap<QString, Household> after = load(imported);
    QList<ModelDifference> differences;
    // Differences follow the QMap's text order of places, so position 10 comes before position 2.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend()) {
            differences << ModelDifference{it.key(), QStringLiteral("Pozitie noua"), {}, it.value().name};
            continue;
        }
        if (old.value().name != it.value().name)
            differences << ModelDifference{it.key(), QStringLiteral("Nume"), old.value().name,
                                           it.value().name};
        if (old.value().cnp != it.value().cnp)
            differences << ModelDifference{it.key(), QStringLiteral("CNP"), old.value().cnp, it.value().cnp};
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            differences << ModelDifference{
                it.key(), QStringLiteral("Lipseste din model"), it.value().name, {}};
    return differences;
}
