/*
 * Fills an opened template workbook through the cells that hold markers, then saves it under the
 * first free report name. OpenModel sets m_open, and every filling method checks it. SetCellsText,
 * SetCellsNumber and SetCellsDecimal go through setCells, which finds the cells of m_book whose
 * normalised text equals the marker. Both FillRows overloads hand fillRows three callbacks (valid,
 * value, next), so a query and a list of records are read the same way: one RowFill pass writes a
 * copy of the last "#DBF" row per record. SaveAndOpen must come last, because on success and on
 * failure it closes the workbook and clears m_open, so the next report needs a new OpenModel.
 */
#include "documents/exportxlsmodel.h"

#include "context/appcontext.h"
#include "files/documents.h"
#include "files/tempfiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <string>
#include <vector>

namespace {

// The number of records filled between two calls of the progress hook. With 256, a fill of 1000
// records calls it after records 256, 512 and 768.
constexpr int ProgressEvery = 256;
// The highest n that SaveAndOpen tries, so 101 names, Rap0.xlsx to Rap100.xlsx, are candidates.
constexpr int LastReportNumber = 100;

// Drops control characters, tabs, line ends and blanks from both ends. The bytes of UTF-8
// multi-byte sequences are all above 0x7F, so they stay.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    return t;
}

// Only a..z change, so the UTF-8 bytes of accented letters pass unchanged and those letters are
// still compared with their case.
char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// The marker in normal form: trimmed, ASCII letters upper-cased, in UTF-8.
std::string normal(std::string_view t)
{
    t = trimmed(t);
    std::string out(t);
    for (char &c : out)
        c = upper(c);
    return out;
}

// Whether a cell's text is the marker (given in normal form).
bool isMarker(std::string_view cellText, std::string_view marker)
{
    // The comparison goes byte by byte and upper-cases only the cell's side, so `marker` must
    // already be in normal form. A marker passed as "#dbf" matches no cell at all.
    cellText = trimmed(cellText);
    if (cellText.size() != marker.size())
        return false;
    for (size_t i = 0; i < marker.size(); ++i)
        if (upper(cellText[i]) != marker[i])
            return false;
    return true;
}

// Encodes UTF-16 as UTF-8 into `out`, which is cleared first so that one buffer serves every cell.
// A high surrogate followed by a low one becomes one code point, and any other surrogate becomes
// U+FFFD. Example: U+0219 is below 0x800, so it gives the two bytes 0xC8 0x99.
void appendUtf8(std::string &out, QStringView s)
{
    out.clear();
    out.reserve(size_t(s.size()) * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// Counts days from 30.12.1899 through Julian day numbers. The 1904 system subtracts 1462, the
// number of days from 30.12.1899 to 1.1.1904, so 1.1.1904 gives 0.
double dayOf(const QDate &date, bool from1904)
{
    qint64 day = date.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    if (from1904)
        return double(day - 1462);
    // 1.1.1900 lies 2 days after 30.12.1899 and becomes 1, and 28.2.1900 becomes 59. 1.3.1900 (61)
    // stays as it is, which leaves 60 for the extra day.
    if (day < 61)
        --day; // the 1900 system counts a 29 February 1900 that never was
    return double(day);
}

// Whether a date can stand as a day number in the workbook's date system.
bool inDateRange(const QDate &date, bool from1904)
{
    // The lower bound keeps dayOf at 1 and up, or at 0 and up in the 1904 system. An invalid
    // QDate, such as one built from 2012-02-30, also fails here.
    return date.isValid() && date >= (from1904 ? QDate(1904, 1, 1) : QDate(1900, 1, 1)) &&
           date <= QDate(9999, 12, 31);
}

// One marked cell of the repeated row: the column written and the index of the record field it
// takes.
struct ColumnFill
{
    int column = 0;
    int field = -1; // -1: the running number
};

} // namespace

// Accepts only the exact shape YYYY-MM-DD. isDigit alone would also pass digits of other scripts,
// hence the extra check against '9'. Example: "2012-03-05" builds QDate(2012, 3, 5), while
// "2012-3-5" fails the length test and stays text.
bool SpreadsheetDay(QStringView iso, bool from1904, double *day)
{
    if (iso.size() != 10 || iso[4] != u'-' || iso[7] != u'-')
        return false;
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!iso[i].isDigit() || iso[i].unicode() > '9')
            return false;
    const QDate date(iso.left(4).toInt(), iso.mid(5, 2).toInt(), iso.mid(8, 2).toInt());
    if (!inDateRange(date, from1904))
        return false;
    *day = dayOf(date, from1904);
    return true;
}

TExportXLSModel::TExportXLSModel(const QString &programFolder) : m_programFolder(programFolder)
{
}

QString TExportXLSModel::NormalMarker(const QString &text)
{
    return QString::fromStdString(normal(text.toStdString()));
}

bool TExportXLSModel::OpenModel(const QString &path)
{
    // Any workbook still held is dropped unsaved, so a second OpenModel abandons the report in
    // progress.
    m_book.close();
    m_open = false;
    if (!QFileInfo(path).isFile())
        return false;
    // m_open is set only after open returns, so when open raises, the model stays closed.
    m_book.open(path);
    m_open = true;
    if (!m_townHall.isEmpty()) {
        // The heading line every list template carries in its first cell.
        static const QString dotted =
            QStringLiteral("PRIMARIA ..................................................");
        // The sheets are walked from last to first, so sheet 1 is the active one when the loop
        // ends.
        for (int n = m_book.sheetCount(); n >= 1; --n) {
            m_book.setActiveSheet(n);
            SetCellsText(dotted, QStringLiteral("PRIMARIA ") + m_townHall);
        }
    }
    return true;
}

void TExportXLSModel::SelectSheet(int n)
{
    if (m_open && n >= 1 && n <= m_book.sheetCount())
        m_book.setActiveSheet(n);
}

void TExportXLSModel::setCells(const QString &marker, const std::function<void(int, int)> &write)
{
    if (!m_open)
        return;
    // The marker is normalised once here. Each cell's text is trimmed and upper-cased inside
    // isMarker.
    const std::string wanted = normal(marker.toStdString());
    // All positions are collected before any write, so no cell changes while forEachText is still
    // running.
    std::vector<std::pair<int, int>> found;
    m_book.forEachText([&](int row, int col, std::string_view text) {
        if (isMarker(text, wanted))
            found.emplace_back(row, col);
    });
    for (const auto &[row, col] : found)
        write(row, col);
}

void TExportXLSModel::SetCellsText(const QString &marker, const QString &text)
{
    setCells(marker, [&](int row, int col) { m_book.setText(row, col, text); });
}

void TExportXLSModel::SetCellsNumber(const QString &marker, qint64 n)
{
    setCells(marker, [&](int row, int col) { m_book.setNumber(row, col, double(n)); });
}

void TExportXLSModel::SetCellsDecimal(const QString &marker, double value)
{
    setCells(marker, [&](int row, int col) { m_book.setNumber(row, col, value); });
}

void TExportXLSModel::keepAlive()
{
    if (m_progress)
        m_progress();
}

void TExportXLSModel::FillRows(QSqlQuery &query)
{
    if (!m_open || !query.isActive())
        return;
    // A query standing before its first record is moved onto it. On an empty result next() fails,
    // valid() stays false and no copy is written.
    if (!query.isValid())
        query.next();
    // The position of the first record filled. It is negative when the query holds no record, and
    // then no seek back is made.
    const int start = query.at();
    fillRows(
        query.record(), [&] { return query.isValid(); }, [&](int i) { return query.value(i); },
        [&] { query.next(); });
    // Only a scrollable query is put back. A forward-only one is left past its last record.
    if (!query.isForwardOnly() && start >= 0)
        query.seek(start);
}

void TExportXLSModel::FillRows(const QList<QSqlRecord> &rows)
{
    if (!m_open)
        return;
    // `at` indexes the current record. Values are read by field index in the first record's order,
    // so every row must have that shape.
    qsizetype at = 0;
    // No rows: the marked row goes all the same, as after an empty query.
    fillRows(
        rows.isEmpty() ? QSqlRecord() : rows.first(), [&] { return at < rows.size(); },
        [&](int i) { return rows[at].value(i); }, [&] { ++at; });
}

void TExportXLSModel::fillRows(const QSqlRecord &record, const std::function<bool()> &valid,
                               const std::function<QVariant(int)> &value, const std::function<void()> &next)
{

    // The repeated row: the last row marked, each row's first marker emptied.
    std::vector<std::pair<int, int>> marks;
    // A mark is added only when its row differs from the row of the previous mark, so further
    // "#DBF" cells met right after it on the same row are not collected.
    m_book.forEachText([&](int row, int col, std::string_view text) {
        if ((marks.empty() || marks.back().first != row) && isMarker(text, "#DBF"))
            marks.emplace_back(row, col);
    });
    // Every collected "#DBF" cell is blanked, not only the one in row q.
    for (const auto &[row, col] : marks)
        m_book.setEmpty(row, col);
    // With no "#DBF" cell there is nothing to repeat, and the records are never read.
    if (marks.empty())
        return;
    const int q = marks.back().first;

    // What each marked cell of the row receives; the copies all hold the same markers.
    std::vector<std::string> fieldMarkers;
    std::vector<bool> textField;
    for (int i = 0; i < record.count(); ++i) {
        // A field named "Nume" gives the marker "#NUME". Index i in both vectors is the field
        // index later passed to value().
        fieldMarkers.push_back(normal(("#" + record.fieldName(i)).toStdString()));
        // Text fields keep strings that look like numbers as text, so "007" stays "007" instead of
        // becoming 7.
        textField.push_back(record.field(i).metaType().id() == QMetaType::QString);
    }
    std::vector<ColumnFill> fills;
    m_book.forEachText([&](int row, int col, std::string_view text) {
        if (row != q)
            return;
        // A cell of row q is checked for "%NRCRT" first, then against the field markers in field
        // order; the first match wins. Cells that match nothing are not filled.
        if (isMarker(text, "%NRCRT")) {
            fills.push_back({col, -1});
            return;
        }
        for (size_t i = 0; i < fieldMarkers.size(); ++i)
            if (isMarker(text, fieldMarkers[i])) {
                fills.push_back({col, int(i)});
                return;
            }
    });

    const bool from1904 = m_book.uses1904Dates();
    std::string utf8;
    Workbook::RowFill fill = m_book.beginRowFill(q);
    // Counts the records from 1. It is both the "%NRCRT" value and the counter for the progress
    // hook.
    qint64 k = 0;
    while (valid()) {
        Workbook::RowCopy &copy = fill.add();
        ++k;
        for (const ColumnFill &f : fills) {
            if (f.field < 0) {
                copy.setNumber(f.column, double(k));
                continue;
            }
            const QVariant v = value(f.field);
            // A NULL of any type empties the cell, so the marker copied with the row does not stay
            // in the report.
            if (v.isNull()) {
                copy.setEmpty(f.column);
                continue;
            }
            const int type = v.metaType().id();
            double number = 0;
            if (type == QMetaType::QString) {
                const QString s = v.toString();
                bool isNumber = false;
                // The date test comes before the text-field test, so an ISO date text becomes a
                // day number even in a text field. In the 1900 system "2012-03-05" becomes 40973.
                if (SpreadsheetDay(s, from1904, &number)) {
                    copy.setNumber(f.column, number);
                } else if (s.isEmpty()) {
                    copy.setEmpty(f.column);
                } else if (!textField[size_t(f.field)] && (number = s.toDouble(&isNumber), isNumber)) {
                    number == 0 ? copy.setEmpty(f.column) : copy.setNumber(f.column, number);
                } else {
                    appendUtf8(utf8, s);
                    copy.setText(f.column, utf8);
                }
            } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                // A QDateTime keeps only its date. A date out of range leaves the cell empty
                // rather than being written as text.
                const QDate date = v.toDate();
                if (inDateRange(date, from1904))
                    copy.setNumber(f.column, dayOf(date, from1904));
                else
                    copy.setEmpty(f.column);
            } else {
                number = v.toDouble();
                number == 0 ? copy.setEmpty(f.column) : copy.setNumber(f.column, number);
            }
        }
        if (k % ProgressEvery == 0)
            keepAlive();
        // next() runs after each record's writes, so value() always reads the record that valid()
        // has just accepted.
        next();
    }
    fill.finish();
}

void TExportXLSModel::InsertRowCopy(int n)
{
    if (!m_open)
        return;
    m_book.insertRowCopies(n, 1, n, 1);
    // keepAlive runs after every single insertion, so a loop of InsertRowCopy calls also steps the
    // progress hook.
    keepAlive();
}

ReportFile TExportXLSModel::SaveAndOpen(bool open)
{
    ReportFile result;
    if (!m_open)
        return result;
    const QDir folder(m_programFolder);
    QString chosen;
    // Stops at the first usable name. chosen stays empty when all 101 names are locked, are
    // folders or cannot be deleted.
    for (int m = 0; m <= LastReportNumber && chosen.isEmpty(); ++m) {
        const QString name = QStringLiteral("Rap%1.xlsx").arg(m);
        const QString path = folder.filePath(name);
        // LibreOffice (and Excel on a shared folder) leave a lock file beside a document they
        // hold open; such a result is the clerk's and is not replaced.
        if (QFileInfo::exists(folder.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#'))) ||
            QFileInfo::exists(folder.filePath(QStringLiteral("~$") + name)))
            continue;
        const QFileInfo info(path);
        // A dangling symbolic link does not exist for QFileInfo yet occupies the name, so it goes
        // to the remove branch. An old file is removed here because QFile::rename below does not
        // overwrite an existing target.
        if (!info.exists() && !info.isSymLink())
            chosen = path;
        else if (!info.isDir() && QFile::remove(path))
            chosen = path;
    }
    // The workbook is closed before throwing, so this failure also ends the report and leaves
    // m_open false.
    if (chosen.isEmpty()) {
        m_book.close();
        m_open = false;
        throw WorkbookError(
            QStringLiteral("Nu exista niciun nume liber pentru raport (Rap0..Rap%1.xlsx) in %2.")
                .arg(LastReportNumber)
                .arg(QDir::toNativeSeparators(folder.absolutePath())));
    }
    // Written in a working folder of this run and moved in whole: a run killed while saving
    // leaves no half-written file beside the reports, only a folder the next start removes.
    Folders folders;
    folders.ProgramFolder = m_programFolder;
    const QString work = NewWorkFolder(folders);
    const QString written = QDir(work).filePath(QFileInfo(chosen).fileName());
    try {
        // An empty work folder is checked inside the try, so the cleanup below still runs.
        if (work.isEmpty())
            throw WorkbookError(QStringLiteral("Nu pot scrie raportul in %1.")
                                    .arg(QDir::toNativeSeparators(folder.absolutePath())));
        m_book.save(written);
        // Fails when a file has appeared at `chosen` since it was freed, and WorkbookError is
        // raised.
        if (!QFile::rename(written, chosen))
            throw WorkbookError(
                QStringLiteral("Raportul nu a putut fi pus in %1.").arg(QDir::toNativeSeparators(chosen)));
    } catch (...) {
        // Any exception, including one from save, removes the work folder, closes the workbook
        // unsaved and is raised again unchanged.
        DelDir(work);
        m_book.close();
        m_open = false;
        throw;
    }
    DelDir(work);
    m_book.close();
    m_open = false;
    // Kept after close for outputPath().
    m_output = chosen;
    result.path = chosen;
    if (open)
        result.opened = OpenDocument(chosen);
    return result;
}
