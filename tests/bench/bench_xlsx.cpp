// Fills the population list (EviPop, with three more marked columns: 16 filled columns) with the
// persons of a commune of --households N households (5,000 when not given; three persons each)
// read from a SQLite query, and has libxlsxwriter write the same rows from the
// same query in the same run; prints both times, their ratio and the peak memory. Built only on
// request, and only where Debian's libxlsxwriter-dev is installed:
//   cmake --build <dir> --target bench_xlsx && <dir>/tests/bench_xlsx --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "documents/exportxlsmodel.h"
#include "documents/templates.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Fifteen columns in a fixed order that every reader below indexes by position: index 2 is DATAN,
// and indexes 12 to 14 are ROL, CODSEX and MENTIUNI. The ORDER BY gives the engine and
// libxlsxwriter the same row order.
const char *const Select =
    "SELECT NUMEP, CNP, DATAN, POZ, VOLUM, LOCALIT, STRADA1, NR1, BLOC1, SCARA1, ETAJ1, "
    "APART1, ROL, CODSEX, MENTIUNI FROM Pop ORDER BY LOCALIT, NUMEP";

double seconds(const QElapsedTimer &t)
{
    // Nanoseconds elapsed turned into seconds.
    return double(t.nsecsElapsed()) / 1e9;
}

// Prints the message and ends the whole run with status 1, so no table is printed after a failure.
void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The table has no key or index; rows go in as generated and the Select sorts them.
void createPersons(QSqlDatabase &db, int rows)
{
    QSqlQuery q(db);
    // SQLite's rollback journal and the sync to disk are turned off for the build, which writes
    // the file once and keeps it.
    q.exec("PRAGMA journal_mode=OFF");
    q.exec("PRAGMA synchronous=OFF");
    if (!q.exec(
            "CREATE TABLE Pop (NUMEP TEXT, CNP TEXT, DATAN DATE, POZ INTEGER, VOLUM INTEGER, LOCALIT TEXT, "
            "STRADA1 TEXT, NR1 TEXT, BLOC1 TEXT, SCARA1 TEXT, ETAJ1 TEXT, APART1 TEXT, ROL TEXT, CODSEX "
            "TEXT, "
            "MENTIUNI TEXT)"))
        fail(q.lastError().text());
    const QStringList names{"Popescu", "Ionescu",    "Stefanescu", "Turcanu",
                            "Birsan",  "Dumitrescu", "Munteanu"};
    const QStringList given{"Ion", "Maria", "Vasile", "Ana", "Petru", "Elena", "Gheorghe", "Ioana"};
    const QStringList places{"Valea Mare", "Deal", "Sat Nou", "Lunca"};
    // One transaction and one prepared statement for all rows; each row binds its 15 values in
    // column order and executes.
    db.transaction();
    q.prepare("INSERT INTO Pop VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate first(1920, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Birth dates spread over 30,000 days from 1920-01-01 by (i * 7919) % 30000; i = 0 is
        // 1920-01-01 itself.
        const QDate born = first.addDays((i * 7919) % 30000);
        // Name as surname, initial and given name; i = 0 gives "Popescu A. Ion".
        q.addBindValue(
            QStringLiteral("%1 %2. %3").arg(names[i % 7]).arg(QChar('A' + i % 26)).arg(given[i % 8]));
        // CNP: sex digit 1 or 2, the birth date as yyMMdd, then 100000 + i % 900000; i = 0 gives
        // "1" + "200101" + "100000".
        q.addBindValue(QStringLiteral("%1%2").arg(1 + i % 2).arg(born.toString("yyMMdd") +
                                                                 QString::number(100000 + i % 900000)));
        q.addBindValue(born.toString(Qt::ISODate));
        // POZ cycles 1 to 500 while VOLUM steps up every 500 rows: i = 500 is POZ 1 of volume 2.
        q.addBindValue(1 + i % 500);
        q.addBindValue(1 + i / 500);
        q.addBindValue(places[i % 4]);
        q.addBindValue(QStringLiteral("Strada Nr. %1").arg(i % 40));
        q.addBindValue(QString::number(1 + i % 120));
        // Block, staircase, floor and apartment are filled only on every fifth row (i % 5 == 0);
        // the rest get QString().
        q.addBindValue(i % 5 ? QString() : QStringLiteral("B%1").arg(i % 9));
        q.addBindValue(i % 5 ? QString() : QStringLiteral("A"));
        q.addBindValue(i % 5 ? QString() : QString::number(i % 4));
        q.addBindValue(i % 5 ? QString() : QString::number(i % 40));
        q.addBindValue(QStringLiteral("R%1").arg(i));
        q.addBindValue(QString::number(1 + i % 2));
        // Mentions on every third row only.
        q.addBindValue(i % 3 ? QString() : QStringLiteral("mentiune %1").arg(i));
        if (!q.exec())
            fail(q.lastError().text());
    }
    db.commit();
}

// The template: EviPop with three more markers beside the table.
QString benchTemplate(const QTemporaryDir &dir)
{
    // The EviPop template is written into the temporary folder first, then reopened and changed.
    const QString path = dir.filePath("EviPop.xlsx");
    if (!WriteTemplate(Template::EviPop, path))
        fail("EviPop cannot be written");
    Workbook book;
    book.open(path);
    // The row of the "#DBF" marker is where the three extra markers go; if no "#DBF" text is
    // found, row stays 0.
    int row = 0;
    book.forEachText([&](int r, int, std::string_view text) {
        if (text == "#DBF")
            row = r;
    });
    // Columns 15 to 17 take the ROL, CODSEX and MENTIUNI markers, which makes 16 filled columns
    // with the template's own.
    book.setText(row, 15, QStringLiteral("#ROL"));
    book.setText(row, 16, QStringLiteral("#CODSEX"));
    book.setText(row, 17, QStringLiteral("#MENTIUNI"));
    book.save(path);
    return path;
}

// The floor of a bare read: every value of every row converted to a string, with no writing.
double readOnly(QSqlDatabase &db)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(Select);
    qint64 chars = 0;
    while (q.next())
        for (int i = 0; i < 15; ++i)
            chars += q.value(i).toString().size();
    // Multiplying by zero leaves the time unchanged while chars is still used, so the conversions
    // stay part of the measured work.
    return seconds(t) + double(chars) * 0; // the values are read, not only the rows stepped
}

// Times the whole engine path: constructing it, opening the template, setting the locality cell,
// running the query, filling and saving; the saved file's path is returned through output.
double withEngine(QSqlDatabase &db, const QString &model, const QString &outDir, QString *output)
{
    QElapsedTimer t;
    t.start();
    TExportXLSModel engine(outDir);
    engine.OpenModel(model);
    engine.SetCellsText("#LOCALITATEA", "* indiferent *");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(Select);
    // The query is moved onto its first row before FillRows receives it.
    q.next();
    engine.FillRows(q);
    *output = engine.SaveAndOpen(false).path;
    return seconds(t);
}

// constantMemory selects libxlsxwriter's constant-memory mode, in which each row is written out as
// the next one starts instead of the sheet being kept in memory.
double withXlsxWriter(QSqlDatabase &db, const QString &path, bool constantMemory)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Populatie");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(Select);
    // Rows start at zero-based row 10, and column 0 gets a running number from 1.
    lxw_row_t row = 10;
    int k = 0;
    while (q.next()) {
        worksheet_write_number(sheet, row, 0, ++k, nullptr);
        for (int i = 0; i < 15; ++i) {
            const QVariant v = q.value(i);
            // Fields 0 to 11 go to columns 1 to 12 and fields 12 to 14 skip one column: ROL (i =
            // 12) lands in column 14.
            const lxw_col_t col = lxw_col_t(i < 12 ? i + 1 : i + 2);
            // Null values and empty strings write nothing, leaving the cell blank.
            if (v.isNull())
                continue;
            if (v.metaType().id() == QMetaType::QString) {
                const QString s = v.toString();
                if (s.isEmpty())
                    continue;
                if (i == 2) {
                    // DATAN comes back as an ISO string and is written as a spreadsheet date
                    // serial, counted in days from 1899-12-30: 1920-01-01 becomes 7306, shown as
                    // dd.mm.yyyy.
                    const QDate d = QDate::fromString(s, Qt::ISODate);
                    worksheet_write_number(sheet, row, col, double(QDate(1899, 12, 30).daysTo(d)), date);
                } else {
                    worksheet_write_string(sheet, row, col, s.toUtf8().constData(), nullptr);
                }
            } else {
                // Non-string values, such as POZ and VOLUM, are written as numbers.
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            }
        }
        ++row;
    }
    // workbook_close writes the file, so the time covers saving as well.
    workbook_close(book);
    return seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    // Three persons per household: rows = households * CommunePersons.
    const int rows = households * CommunePersons;
    // The persons' table is built once per size and kept; the run only reads it.
    const QString kept =
        KeptFile(QStringLiteral("persons-%1.db").arg(households), [rows](const QString &path) {
            {
                // A named connection, so the build does not take the default connection used
                // below. The scope ends before removeDatabase, because Qt removes a connection
                // cleanly only once no QSqlDatabase object for it is alive.
                QSqlDatabase build = QSqlDatabase::addDatabase("QSQLITE", "build");
                build.setDatabaseName(path);
                if (!build.open())
                    fail(build.lastError().text());
                createPersons(build, rows);
                build.close();
            }
            QSqlDatabase::removeDatabase("build");
        });
    QTemporaryDir dir;
    // The default connection opens the kept file read-only; all timed runs read through it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(kept);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        fail(db.lastError().text());
    // The template is prepared before any timing starts.
    const QString model = benchTemplate(dir);
    std::printf("%d rows x 16 columns from a SQLite query\n", rows);

    // The bare read runs first and is reported against libxlsxwriter's time.
    const double query = readOnly(db);

    QString output;
    double engine = 0;
    try {
        engine = withEngine(db, model, dir.path(), &output);
    } catch (const WorkbookError &e) {
        fail(e.message());
    }
    // Peak memory is read right after the engine and before libxlsxwriter runs, so libxlsxwriter's
    // allocations are not in this figure.
    const double enginePeak = PeakMemoryMb();
    // The written workbook is reopened only to print its last row.
    Workbook check;
    check.open(output);
    const int lastRow = check.lastRow();
    check.close();

    // libxlsxwriter runs twice on the same query: in normal mode, and then in constant-memory
    // mode.
    const double writer = withXlsxWriter(db, dir.filePath("xlsxwriter.xlsx"), false);
    const double writerConstant = withXlsxWriter(db, dir.filePath("xlsxwriter-cm.xlsx"), true);
    std::printf("last row of the workbook %d; peak memory after the engine %.0f MB\n", lastRow, enginePeak);
    BenchTable table(households);
    // Each row pairs a time with the one it is set against, both in milliseconds.
    table.add(QStringLiteral("workbook engine, population list"), engine * 1000, writer * 1000);
    table.add(QStringLiteral("workbook engine beside constant-memory libxlsxwriter"), engine * 1000,
              writerConstant * 1000);
    table.add(QStringLiteral("the query alone, every value read"), query * 1000, writer * 1000);
    table.addValue(QStringLiteral("peak memory after the workbook engine"), enginePeak, QStringLiteral("MB"),
                   300);
    return table.print();
}
