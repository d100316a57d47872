/*
 * Fills household reports (volume index, chapter 1 members, chapter 2b parcels) into workbook
 * templates from the data folder. Each writer first copies its rows into a ScratchTable, a private
 * in-memory SQLite table whose ORDINE column keeps the order in which rows were added. It then
 * opens the template with the engine, writes the heading markers and hands the engine a query over
 * the scratch rows to fill the repeated row. Last, it saves the result, opening it when asked. A
 * missing template gives no file, and SQL failures in the scratch table reach the caller as
 * WorkbookError.
 */
#include "reports/printouts.h"

#include "documents/templates.h"
#include "documents/workbookerror.h"
#include "text/romanian.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// A table in a private in-memory database that feeds the engine's repeated row: the report's
// fields under their marker names, in the order the rows were added.
class ScratchTable
{
public:
    explicit ScratchTable(const QString &columns)
    {
        // The counter gives every instance its own connection name, so each table lives in a
        // separate in-memory database and two reports never share rows.
        static int serial = 0;
        m_connection = QStringLiteral("printout-scratch-%1").arg(++serial);
        {
            // The handle lives only inside this block; later steps look the connection up again by
            // name instead of keeping a copy of it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (!db.open())
                fail(db.lastError());
        }
        // ORDINE is added ahead of the caller's columns, so that fill can return the rows in
        // insertion order whatever the other columns hold.
        run(QStringLiteral("CREATE TABLE Lista (ORDINE INTEGER, %1)").arg(columns), {});
    }
    ~ScratchTable()
    {
        // Closes the connection and then removes it by name, so each instance releases the
        // in-memory database it created.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    // Copying is deleted because every copy would remove the same named connection in its
    // destructor.
    ScratchTable(const ScratchTable &) = delete;
    ScratchTable &operator=(const ScratchTable &) = delete;

    // `values` must match `columns` one to one; ORDINE is prepended to both.
    void append(const QString &columns, QVariantList values)
    {
        // The running counter becomes ORDINE: the first row added gets 1, the second 2, and so on.
        values.prepend(++m_rows);
        // One placeholder per bound value, ORDINE included; four columns give five "?".
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        run(QStringLiteral("INSERT INTO Lista (ORDINE, %1) VALUES (%2)").arg(columns, marks.join(',')),
            values);
    }

    // The rows in the order they were added, with the given columns.
    void fill(TExportXLSModel &engine, const QString &columns)
    {
        // A forward-only query is enough, since the engine only reads the rows once, in order.
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM Lista ORDER BY ORDINE").arg(columns)))
            fail(q.lastError());
        // The engine reads the selected columns under their names, which are the template's marker
        // names.
        engine.FillRows(q);
    }

private:
    void run(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            fail(q.lastError());
    }
    // Every SQL failure of the scratch table becomes a WorkbookError, so callers see one kind of
    // error for the whole report.
    [[noreturn]] static void fail(const QSqlError &e)
    {
        throw WorkbookError(QStringLiteral("Lista pentru raport nu a putut fi pregatita: ") + e.text());
    }

    QString m_connection;
    int m_rows = 0;
};

// Joins the data folder with the template's file name. A false result from OpenModel makes each
// writer return no file.
bool openTemplate(TExportXLSModel &engine, const QString &dataFolder, Template t)
{
    return engine.OpenModel(QDir(dataFolder).filePath(TemplateFileName(t)));
}

} // namespace

QList<OpisLine> OrderedOpisLines(QList<OpisLine> lines, OpisOrder order)
{
    // stable_sort keeps lines with equal positions in the order they were given.
    if (order == OpisOrder::ByPosition) {
        std::stable_sort(lines.begin(), lines.end(),
                         [](const OpisLine &a, const OpisLine &b) { return a.position < b.position; });
        return lines;
    }
    std::stable_sort(lines.begin(), lines.end(), [](const OpisLine &a, const OpisLine &b) {
        // Names are trimmed before comparing, so leading or trailing spaces do not move a
        // household. For example, "Ana" and " ana " compare as equal, and the smaller position
        // goes first.
        const int c = CompareRomanian(a.name.trimmed(), b.name.trimmed());
        return c != 0 ? c < 0 : a.position < b.position;
    });
    return lines;
}

std::optional<ReportFile> WriteVolumeIndex(TExportXLSModel &engine, const QString &dataFolder,
                                           const VolumeHeading &volume, const QList<OpisLine> &lines,
                                           OpisOrder order, bool open)
{
    // The scratch rows are filled before the template is opened, so a missing template still
    // leaves the scratch table to be destroyed normally.
    ScratchTable table(QStringLiteral("POZ INTEGER, NUMEAF TEXT, ROL TEXT, ADRESAAF TEXT"));
    const QString columns = QStringLiteral("POZ, NUMEAF, ROL, ADRESAAF");
    for (const OpisLine &line : OrderedOpisLines(lines, order))
        table.append(columns, {line.position, line.name, line.rol, line.address});
    if (!openTemplate(engine, dataFolder, Template::Opis))
        return std::nullopt;
    engine.SetCellsText(QStringLiteral("#LOCALIT"), volume.locality);
    engine.SetCellsText(QStringLiteral("#TIP"), volume.type);
    engine.SetCellsText(QStringLiteral("#VOLUM"), volume.volume);
    table.fill(engine, columns);
    return engine.SaveAndOpen(open);
}

std::optional<ReportFile> WriteMembersPrintout(TExportXLSModel &engine, const QString &dataFolder,
                                               const HouseholdPlace &place, const QString &headName,
                                               const QList<Member> &members, bool open)
{
    // The scratch column names match the RapC1 template's row markers, for example "#NUMEAF" for
    // NUMEAF.
    ScratchTable table(QStringLiteral("RAND INTEGER, NUMEAF TEXT, CNP TEXT, CODSEX TEXT, DENUM TEXT, COD "
                                      "TEXT, DATANAF TEXT, DECEDAT TEXT"));
    const QString columns = QStringLiteral("RAND, NUMEAF, CNP, CODSEX, DENUM, COD, DATANAF, DECEDAT");
    for (const Member &m : members) {
        // A known birth date goes in as a date for the column's date format.
        const QString born = m.datan.isValid() ? m.datan.toString(Qt::ISODate) : MemberDateText(m.datan);
        table.append(columns, {m.rand, MemberName(m), m.cnp, m.codsex, m.denum, m.cod, born, m.decedat});
    }
    if (!openTemplate(engine, dataFolder, Template::RapC1))
        return std::nullopt;
    engine.SetCellsText(QStringLiteral("#LOCALITATEA"), place.locality);
    engine.SetCellsText(QStringLiteral("#TIPUL"), QString::number(place.type));
    engine.SetCellsText(QStringLiteral("#VOLUMUL"), QString::number(place.volume));
    engine.SetCellsText(QStringLiteral("#POZITIA"), QString::number(place.position));
    table.fill(engine, columns);
    // The rows have taken their "#NUMEAF"; one left in the heading names the head.
    engine.SetCellsText(QStringLiteral("#NUMEAF"), headName);
    return engine.SaveAndOpen(open);
}

std::optional<ReportFile> WriteParcelsPrintout(TExportXLSModel &engine, const QString &dataFolder,
                                               const HouseholdPlace &place, const QList<Parcel> &parcels,
                                               bool open)
{
    // SUPIN and SUPEX go in as integers in square metres, as the parcels hold them.
    ScratchTable table(
        QStringLiteral("RAND INTEGER, TARLA TEXT, NRTARLA TEXT, NRPARC TEXT, NRCAD TEXT, "
                       "CATEGTXT TEXT, BLOCF TEXT, ACT TEXT, NRACT TEXT, DATAELIBT TEXT, VECN TEXT, "
                       "VECS TEXT, VECE TEXT, VECV TEXT, SUPIN INTEGER, SUPEX INTEGER"));
    const QString columns =
        QStringLiteral("RAND, TARLA, NRTARLA, NRPARC, NRCAD, CATEGTXT, BLOCF, ACT, NRACT, "
                       "DATAELIBT, VECN, VECS, VECE, VECV, SUPIN, SUPEX");
    for (const Parcel &p : parcels)
        table.append(columns,
                     {p.rand, p.tarla, p.nrtarla, p.nrparc, p.nrcad, CategoryText(p.categ), p.blocf, p.act,
                      p.nract, DeedDateText(p.dataelib), p.vecn, p.vecs, p.vece, p.vecv, p.supin, p.supex});
    if (!openTemplate(engine, dataFolder, Template::RapC2b))
        return std::nullopt;
    engine.SetCellsText(QStringLiteral("#LOCALITATEA"), place.locality);
    engine.SetCellsText(QStringLiteral("#TIPUL"), QString::number(place.type));
    engine.SetCellsText(QStringLiteral("#VOLUMUL"), QString::number(place.volume));
    engine.SetCellsText(QStringLiteral("#POZITIA"), QString::number(place.position));
    table.fill(engine, columns);
    return engine.SaveAndOpen(open);
}
