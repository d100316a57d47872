// Four workstations working one data folder at the same time, each a process of its own: they
// add households, save cells of the same few households and issue certificates for a while,
// each writing what it did to its own log. The first process then reads the database back and
// checks that no household key or position was given twice, that every household a workstation
// added is there once, that the last value each workstation saved in its own cell is stored
// (no save lost another's), that no certificate number was given twice, and that every failure
// came to the clerk in words. Built on request:
//   cmake --build <dir> --target stress_workstations &&
//   <dir>/tests/stress_workstations [--seconds S] [--engine sqlite|postgresql]
// The exit code is 0 only when every check passed.
#include "../households/householdfixture.h"
#include "../reports/certificatefixture.h"
#include "chapters/catalogue.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "db/schema.h"
#include "files/documents.h"
#include "households/positionstore.h"
#include "reports/certificateledger.h"
#include "reports/certificates.h"
#include "support/pgcluster.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int Workstations = 4;
constexpr int Year = 2011;
const char *const Locality = "MORII";
// Chapter 2a rows 1 to 4 (arable land, pastures, hay fields, vineyards), one per workstation:
// each saves only its own row, so a save that overwrote another's cell shows at the end.
const char *const CellFamily = "LOC";

struct Shared
{
    qint64 idvol = 0;
    QList<qint64> households; // whose cells every workstation saves
};

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// One workstation: its own context on the data folder, as another computer of the town hall.
class Workstation
{
public:
    Workstation(const QString &dataFolder, const QString &machineFolder, const QString &programFolder,
                int number, QTextStream &log)
        : m_number(number), m_log(log)
    {
        OpenWorkstation(ctx, dataFolder, machineFolder, programFolder);
        ctx.UserLabel = QStringLiteral("STATIA %1").arg(number);
    }

    void addHousehold(qint64 idvol)
    {
        // The next free position as the window proposes it, kept by the clerk: when another
        // workstation takes it first, the store gives the next free one.
        const int proposed =
            ctx.db
                .scalar(QStringLiteral("SELECT COALESCE(MAX(POZ), 0) + 1 FROM Identificare WHERE IDVOL = ?"),
                        {idvol})
                .toInt();
        try {
            const AddedPosition added = PositionStore(ctx).AddProposedPosition(
                idvol, proposed, 0, QStringLiteral("%1").arg(m_number));
            m_log << "ADD\t" << added.idid << '\t' << added.position << '\t' << proposed << '\n';
        } catch (const SqlError &e) {
            failed("ADD", e.message(), false);
        }
    }

    void saveCell(qint64 idid, qint64 hectares)
    {
        const Chapter &chapter = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
        const int row = m_number; // rows 1 to 4
        try {
            const ChapterData shown = LoadChapter(ctx.db, chapter, idid, Year);
            ChapterData data = shown;
            SetCell(data, chapter.family(QString::fromLatin1(CellFamily))->gridColumns.first(), row - 1,
                    QString::number(hectares));
            SaveTarget target{idid,   Year, QString::fromLatin1(Locality), "1", "3", QString::number(idid),
                              "STRES"};
            SaveChapter(ctx, data, shown,
                        {chapter.family(QString::fromLatin1(CellFamily))->gridColumns.first(), row - 1},
                        target);
            m_log << "CELL\t" << idid << '\t' << row << '\t' << hectares * 10000 << '\n';
        } catch (const SqlError &e) {
            // The clerk's cell stays in the window and is saved again at the next entry.
            failed("CELL", e.message(), true);
        }
    }

    void issueCertificate(qint64 idid)
    {
        CertificateRequest request;
        request.idid = idid;
        request.year = QString::number(Year);
        request.typeName = QStringLiteral("APIA");
        request.date = QDate::currentDate();
        request.titular = QStringLiteral("POPESCU Ion");
        request.intocmit = QStringLiteral("Statia %1").arg(m_number);
        const IssueResult result = CertificateStore(ctx).Issue(request);
        if (result.status == IssueResult::Issued) {
            m_log << "CERT\t" << result.number << '\n';
            QFile::remove(result.path);
        } else {
            failed("CERT", result.error.isEmpty() ? QStringLiteral("(fara mesaj)") : result.error, true);
        }
    }

    AppContext ctx;

private:
    void failed(const char *what, const QString &message, bool retried)
    {
        m_log << "FAIL\t" << what << '\t' << (retried ? 1 : 0) << '\t' << oneLine(message) << '\n';
        m_log.flush();
    }

    int m_number;
    QTextStream &m_log;
};

int runWorkstation(const QCommandLineParser &args)
{
    QFile file(args.value("log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 2;
    QTextStream log(&file);
    SetDocumentOpener([](const QString &) { return true; });
    const int number = args.value("child").toInt();
    Shared shared;
    shared.idvol = args.value("volume").toLongLong();
    for (const QString &id : args.value("shared").split(QLatin1Char(',')))
        shared.households << id.toLongLong();
    try {
        Workstation ws(args.value("data"), args.value("machine"), args.value("program"), number, log);
        const QDeadlineTimer deadline(qint64(args.value("seconds").toDouble() * 1000));
        qint64 round = 0;
        while (!deadline.hasExpired()) {
            ++round;
            ws.addHousehold(shared.idvol);
            for (qint64 idid : std::as_const(shared.households))
                ws.saveCell(idid, round * 10 + number);
            ws.issueCertificate(shared.households.first());
            log.flush();
        }
    } catch (const std::exception &e) {
        log << "FAIL\tOPEN\t0\t" << oneLine(QString::fromUtf8(e.what())) << '\n';
        return 3;
    }
    return 0;
}

struct Figures
{
    int added = 0, cellSaves = 0, certificates = 0, failures = 0, retries = 0, checks = 0;
    int movedOn = 0; // positions proposed, taken meanwhile, and given the next free one instead
    QStringList problems;
    QMap<QString, int> messages; // failure texts (numbers as "N") and how often each was told
};

void check(Figures &f, bool ok, const QString &what)
{
    ++f.checks;
    if (!ok)
        f.problems << what;
}

// Reads the workstations' logs and checks the database against them.
Figures verify(AppContext &ctx, const QString &logFolder, const Shared &shared)
{
    Figures f;
    QHash<qint64, int> added;               // idid -> how often a workstation said it added it
    QHash<QPair<qint64, int>, qint64> cell; // household, row -> last value saved
    QHash<qint64, int> numbers;
    for (int n = 1; n <= Workstations; ++n) {
        QFile file(QDir(logFolder).filePath(QStringLiteral("statia%1.log").arg(n)));
        check(f, file.open(QIODevice::ReadOnly | QIODevice::Text),
              QStringLiteral("no log of workstation %1").arg(n));
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList p = in.readLine().split(QLatin1Char('\t'));
            if (p[0] == QLatin1String("ADD")) {
                ++f.added;
                ++added[p[1].toLongLong()];
                if (p.value(3) != p.value(2))
                    ++f.movedOn;
            } else if (p[0] == QLatin1String("CELL")) {
                ++f.cellSaves;
                cell[{p[1].toLongLong(), p[2].toInt()}] = p[3].toLongLong();
            } else if (p[0] == QLatin1String("CERT")) {
                ++f.certificates;
                ++numbers[p[1].toLongLong()];
            } else if (p[0] == QLatin1String("FAIL")) {
                ++f.failures;
                f.retries += p[2].toInt();
                ++f.messages[p[1] + QStringLiteral(": ") +
                             QString(p.value(3))
                                 .replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"))];
                // A failure told to the clerk says in Romanian what happened, not only the engine.
                check(f, !p.value(3).trimmed().isEmpty(), QStringLiteral("a failure without a message"));
            }
        }
    }

    // Every household added is there once, no key or position twice.
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        check(f, it.value() == 1, QStringLiteral("key %1 given %2 times").arg(it.key()).arg(it.value()));
        check(f, ctx.db.scalar("SELECT COUNT(*) FROM Identificare WHERE IDID = ?", {it.key()}).toInt() == 1,
              QStringLiteral("household %1 missing").arg(it.key()));
    }
    check(f,
          ctx.db.scalar("SELECT COUNT(*) FROM Identificare WHERE IDVOL = ?", {shared.idvol}).toInt() ==
              f.added + shared.households.size(),
          QStringLiteral("households in the volume differ from those added"));
    check(
        f,
        ctx.db.scalar(
                  "SELECT COUNT(*) FROM (SELECT IDID FROM Identificare GROUP BY IDID HAVING COUNT(*) > 1) d")
                .toInt() == 0,
        QStringLiteral("a household key twice"));
    check(f,
          ctx.db.scalar("SELECT COUNT(*) FROM (SELECT IDVOL, POZ FROM Identificare GROUP BY IDVOL, POZ "
                        "HAVING COUNT(*) > 1) d")
                  .toInt() == 0,
          QStringLiteral("a position twice"));

    // The last cell each workstation saved is stored, and the chapter's totals hold them all.
    const Chapter &chapter = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
    for (qint64 idid : shared.households) {
        const ChapterData stored = LoadChapter(ctx.db, chapter, idid, Year);
        for (int row = 1; row <= Workstations; ++row) {
            if (!cell.contains({idid, row}))
                continue;
            const qint64 expected = cell.value({idid, row});
            check(f, stored.value(QString::fromLatin1(CellFamily), row) == expected,
                  QStringLiteral("household %1 row %2: %3 stored, %4 saved last")
                      .arg(idid)
                      .arg(row)
                      .arg(stored.value(QString::fromLatin1(CellFamily), row))
                      .arg(expected));
        }
        qint64 sum = 0;
        for (int row = 1; row <= 9; ++row)
            sum += stored.value(QString::fromLatin1(CellFamily), row);
        check(f, stored.value(QString::fromLatin1(CellFamily), 10) == sum,
              QStringLiteral("household %1: total %2 against rows %3")
                  .arg(idid)
                  .arg(stored.value(QString::fromLatin1(CellFamily), 10))
                  .arg(sum));
    }

    // No certificate number twice, and every one issued is in the ledger.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        check(f, it.value() == 1,
              QStringLiteral("certificate %1 issued %2 times").arg(it.key()).arg(it.value()));
        check(f, CertificateLedger::Contains(ctx.db, it.key()),
              QStringLiteral("certificate %1 not in the ledger").arg(it.key()));
    }
    check(f, ctx.db.scalar("SELECT COUNT(*) FROM RegistruAdeverinte").toInt() == f.certificates,
          QStringLiteral("ledger rows differ from the certificates issued"));
    return f;
}

int runParent(const QString &self, const QString &engine, double seconds)
{
    TestFolders folders;
    if (engine == QLatin1String("postgresql")) {
        try {
            PutDataFolderOnServer(folders.dataFolder());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    // Not a TestContext: the engine is the one asked on the command line, not the test run's.
    AppContext ctx;
    OpenWorkstation(ctx, folders.dataFolder(), folders.machineFolder(), folders.programFolder());
    CreateSchema(ctx.db);
    SetTownHall(ctx);
    Shared shared;
    shared.idvol =
        MakeVolume(ctx, Vol(QString::fromLatin1(Locality), 1, 3, 1000000), {1, 2, 3}, &shared.households);
    CertificateStore(ctx).AddType([] {
        NewCertificateType def;
        def.name = QStringLiteral("APIA");
        def.serveste = QStringLiteral("Agentia de plati");
        def.taxa = 2;
        for (int i = 0; i < ChapterBoxes().size(); ++i)
            def.boxes << i;
        return def;
    }());

    QStringList ids;
    for (qint64 id : std::as_const(shared.households))
        ids << QString::number(id);
    QList<QProcess *> children;
    for (int n = 1; n <= Workstations; ++n) {
        const QString machine = QDir(folders.root()).filePath(QStringLiteral("machine%1").arg(n));
        QDir().mkpath(machine);
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(self, {"--child", QString::number(n), "--data", folders.dataFolder(), "--machine", machine,
                        "--program", folders.programFolder(), "--log",
                        QDir(folders.root()).filePath(QStringLiteral("statia%1.log").arg(n)), "--seconds",
                        QString::number(seconds), "--volume", QString::number(shared.idvol), "--shared",
                        ids.join(QLatin1Char(','))});
        children << p;
    }
    int crashed = 0;
    for (QProcess *p : std::as_const(children)) {
        if (!p->waitForFinished(int(seconds * 1000) + 300000) || p->exitStatus() != QProcess::NormalExit ||
            p->exitCode() != 0)
            ++crashed;
        delete p;
    }
    Figures f = verify(ctx, folders.root(), shared);
    if (crashed)
        f.problems << QStringLiteral("%1 workstations did not end well").arg(crashed);

    const int operations = f.added + f.cellSaves + f.certificates;
    std::printf("%-10s %7s %10s %10s %12s %8s %7s %6s %6s %8s\n", "engine", "seconds", "households",
                "cell saves", "certificates", "failures", "retries", "passed", "failed", "ops/s");
    std::printf("%-10s %7.0f %10d %10d %12d %8d %7d %6d %6d %8.1f\n", qPrintable(engine), seconds, f.added,
                f.cellSaves, f.certificates, f.failures, f.retries, f.checks - int(f.problems.size()),
                int(f.problems.size()), operations / seconds);
    std::printf("  positions taken meanwhile, the next free given: %d\n", f.movedOn);
    for (auto it = f.messages.cbegin(); it != f.messages.cend(); ++it)
        std::printf("  told %4d x %s\n", it.value(), qPrintable(it.key().left(200)));
    for (const QString &p : std::as_const(f.problems))
        std::printf("  FAILED: %s\n", qPrintable(p));
    std::fflush(stdout);
    return f.problems.isEmpty() && operations > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"seconds", "how long", "S", "60"},
                     {"engine", "sqlite or postgresql", "engine", "sqlite"},
                     {"child", "workstation number", "n"},
                     {"data", "data folder", "path"},
                     {"machine", "machine folder", "path"},
                     {"program", "program folder", "path"},
                     {"log", "log file", "path"},
                     {"volume", "volume key", "id"},
                     {"shared", "shared households", "ids"}});
    args.process(app);
    if (args.isSet("child"))
        return runWorkstation(args);
    const QString engine = args.value("engine").toLower();
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgresql")) {
        std::fprintf(stderr, "--engine sqlite|postgresql\n");
        return 2;
    }
    return runParent(QCoreApplication::applicationFilePath(), engine, args.value("seconds").toDouble());
}
