// The population register of a commune of --households N households (5,000 when not given) with
// 3 persons each from the report's run, as the menu starts it once the dialog is answered, to the saved
// workbook; beside it libxlsxwriter writes the same rows from the same query in the same run.
// Prints both times and their ratio. Built only on request, and only where Debian's
// libxlsxwriter-dev is installed:
//   cmake --build <dir> --target bench_lists && <dir>/tests/bench_lists --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "db/database.h"
#include "documents/exportxlsmodel.h"
#include "reports/personlists.h"
#include "reports/ui/reportrun.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr int Year = CommuneYear;

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The same rows as the report, written by libxlsxwriter: a number column, then the values.
double withXlsxWriter(Database &db, const QString &path)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook *book = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Populatie");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    QSqlQuery q = db.query(
        QStringLiteral("SELECT C.NUME || ' ' || C.INIT || '. ' || C.PRENUME AS NUMEP, C.CNP, C.DATAN, I.POZ, "
                       "I.STRADA1, I.NR1, I.BLOC1, I.SCARA1, I.ETAJ1, I.APART1, V.VOLUM, V.LOCALIT "
                       "FROM \"Cap1\" C INNER JOIN \"Identificare\" I ON C.IDID = I.IDID "
                       "INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL "
                       "WHERE COALESCE(TRIM(C.DECEDAT), '') <> 'DA' AND C.ANUL = ? AND V.TIPRA = 1 "
                       "AND COALESCE(TRIM(I.ANULAT), '') <> 'DA' AND C.DATAN <= ? ORDER BY V.LOCALIT, NUMEP"),
        {Year, QDate::currentDate().toString(Qt::ISODate)});
    lxw_row_t row = 9;
    int n = 0;
    while (q.next()) {
        worksheet_write_number(sheet, row, 0, ++n, nullptr);
        for (int i = 0; i < 12; ++i) {
            const QVariant v = q.value(i);
            const QString s = v.toString();
            if (s.isEmpty())
                continue;
            if (i == 2)
                worksheet_write_number(sheet, row, lxw_col_t(i + 1),
                                       double(QDate(1899, 12, 30).daysTo(QDate::fromString(s, Qt::ISODate))),
                                       date);
            else if (v.metaType().id() == QMetaType::QString)
                worksheet_write_string(sheet, row, lxw_col_t(i + 1), s.toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, row, lxw_col_t(i + 1), v.toDouble(), nullptr);
        }
        ++row;
    }
    workbook_close(book);
    return seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    OpenCommune(t, households);
    const int persons =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE ANUL = ?"), {Year}).toInt();
    QElapsedTimer clock;

    EviPopRequest request;
    request.from = EviPopFirstDate();
    request.to = QDate::currentDate();
    request.localityText = QStringLiteral("* toate *");
    request.sexText = QStringLiteral("* indiferent *");
    QString saved;
    clock.restart();
    RunListReport(
        t.ctx, QStringLiteral("Evidenta populatiei"),
        [&](TExportXLSModel &engine) {
            std::optional<ReportFile> file =
                WriteEviPop(t.ctx.db, engine, t.ctx.folders.DataFolder, request, Year, false);
            if (file)
                saved = file->path;
            return file;
        },
        false);
    const double report = seconds(clock);
    if (saved.isEmpty() || !QFileInfo::exists(saved)) {
        std::fprintf(stderr, "the population register was not written\n");
        return 1;
    }
    const double floor = withXlsxWriter(t.ctx.db, t.folders.root() + QStringLiteral("/xlsxwriter.xlsx"));
    std::printf("%d persons; the workbook %lld KB\n", persons, QFileInfo(saved).size() / 1024);
    BenchTable table(households);
    table.add(QStringLiteral("population register, run to saved workbook"), report * 1000, floor * 1000);
    return table.print(persons == households * CommunePersons ? 0 : 1);
}
