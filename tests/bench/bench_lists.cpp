// The population register of a commune (default 50,000 households with 3 persons each, 150,000
// persons) from the report's run, as the menu starts it once the dialog is answered, to the saved
// workbook; beside it libxlsxwriter writes the same rows from the same query in the same run.
// Prints both times and their ratio. Built only on request, and only where Debian's
// libxlsxwriter-dev is installed:
//   cmake --build <dir> --target bench_lists && <dir>/tests/bench_lists [--households N]
#include "db/database.h"
#include "documents/exportxlsmodel.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "reports/personlists.h"
#include "reports/ui/reportrun.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

constexpr int Year = 2012;
constexpr int PerVolume = 500;

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Volumes of PerVolume positions; every household gets its head and two more persons in Cap1.
void buildCommune(AppContext &ctx, int households)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    const QStringList places{QStringLiteral("VALEA MARE"), QStringLiteral("DEALU"), QStringLiteral("LUNCA")};
    for (int v = 1; v <= households / PerVolume; ++v) {
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(
            {places[v % places.size()], 1, QStringLiteral("12345"), v, PerVolume, 1}, none);
        CreateHouseholds(ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    const QStringList names{"POPESCU", "IONESCU", "STEFANESCU", "TURCANU", "BIRSAN", "MUNTEANU"};
    const QStringList given{"Ion", "Maria", "Vasile", "Ana", "Petru", "Elena", "Gheorghe"};
    Transaction tx(ctx.db);
    ctx.db.exec(QStringLiteral("DELETE FROM Cap1 WHERE ANUL = ?"), {Year});
    QSqlQuery ids = ctx.db.query(QStringLiteral("SELECT IDID FROM Identificare ORDER BY IDID"));
    QList<qint64> keys;
    while (ids.next())
        keys << ids.value(0).toLongLong();
    const QDate first(1930, 1, 1);
    int k = 0;
    for (const qint64 idid : keys) {
        for (int rand = 1; rand <= 3; ++rand, ++k) {
            const QDate born = first.addDays((k * 7919) % 30000);
            ctx.db.exec(
                QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, "
                               "CODSEX, COD, DENUM, DATAN, MENTIUNI) "
                               "VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, '', '', ?, '')"),
                {idid, Year, rand, names[k % names.size()], QString(QChar('A' + k % 26)),
                 given[k % given.size()],
                 QString::number(1 + k % 2) + born.toString(QStringLiteral("yyMMdd")) +
                     QString::number(100000 + k % 900000),
                 QString::number(1 + k % 2), born.toString(Qt::ISODate)});
        }
    }
    tx.commit();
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
    int households = 50000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--households") == 0)
            households = std::max(PerVolume, std::atoi(argv[i + 1]));
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    QElapsedTimer clock;
    clock.start();
    buildCommune(t.ctx, households);
    const int persons =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE ANUL = ?"), {Year}).toInt();
    std::printf("commune: %d households, %d persons (built in %.1f s)\n", households, persons,
                seconds(clock));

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
    std::printf("population register, run to saved workbook: %7.2f s (%lld KB)\n", report,
                QFileInfo(saved).size() / 1024);
    std::printf("libxlsxwriter, same rows from the same query: %5.2f s\n", floor);
    std::printf("ratio: %.2f\n", report / floor);
    return 0;
}
