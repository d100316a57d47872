#include "db/schema.h"
#include "exchange/archive.h"
#include "exchange/restore.h"
#include "exchange/servermove.h"
#include "exchange/tablecopy.h"
#include "households/householdfixture.h"
#include "settings/serverchoice.h"
#include "support/pgcluster.h"
#include "support/serverfolder.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Every row of every table the data folder's database holds, each value with its kind, rows
// sorted within each table: equal dumps mean the same data, value for value.
QStringList Dump(Database &db)
{
    QStringList all;
    for (const QString &table : CopiedTables()) {
        QStringList lines;
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1").arg(table));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                cells << (v.isNull() ? QStringLiteral("NULL")
                                     : QString::fromLatin1(v.typeName()) + QLatin1Char(':') +
                                           (v.typeId() == QMetaType::QByteArray
                                                ? QString::fromLatin1(v.toByteArray().toHex())
                                                : v.toString()));
            }
            lines << cells.join(QLatin1Char('|'));
        }
        lines.sort();
        all << table + QLatin1Char(':') + QString::number(lines.size()) << lines;
    }
    return all;
}

QList<TableSummary> Summaries(Database &db)
{
    QList<TableSummary> list;
    for (const QString &table : CopiedTables())
        list << SummariseTable(db, table);
    return list;
}

QMap<QString, qint64> Counters(AppContext &ctx)
{
    QMap<QString, qint64> map;
    for (const QString &name : CounterNames())
        map[name] = ctx.counters.PeekId(name);
    return map;
}

// A small commune made through the program's own operations, with the values that trip a copy:
// texts with diacritics and quotes, an empty text beside a NULL date, large numbers, and a
// certificate whose document holds every byte value.
void FillCommune(AppContext &ctx)
{
    MakeVolume(ctx, Vol(QStringLiteral("ALFA"), 1, 1), {1, 2, 3});
    MakeVolume(ctx, Vol(QStringLiteral("ŢĂRĂNEŞTI"), 2, 4), {7, 8});
    ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, STRADA1 = ? WHERE POZ = 2"),
                {QStringLiteral("Ştefănescu \"Ion\" d'Ana"), QStringLiteral("")});
    ctx.db.exec(QStringLiteral("UPDATE Cap2a SET TOT1 = ? WHERE ANUL = 2011"), {qint64(123456789012)});
    ctx.db.exec(
        QStringLiteral("INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) VALUES (?, ?, ?, ?, ?)"),
        {900, QVariant(), QStringLiteral("10:00"), QStringLiteral("fără dată"), QStringLiteral("test")});
    QByteArray document;
    for (int i = 0; i < 256; ++i)
        document.append(char(i));
    ctx.db.exec(
        QStringLiteral("INSERT INTO RegistruAdeverinte (NRADEV, DATAADEV, ANUL, IDID, LOCALIT, DOCUMENT) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {7, QStringLiteral("2011-03-04"), 2011, 1, QStringLiteral("ALFA"), document});
    ctx.counters.SetId(QStringLiteral("NRADEV"), 8);
    ctx.counters.SetId(QStringLiteral("IDFIL"), 41);
}

// Opens the data folder as a workstation starting now does: on the server its settings name.
void OpenAsAtStart(TestContext &t)
{
    t.ctx.openDataFolder(t.folders.dataFolder(), Database::OpenCheck::Whole);
}

} // namespace

class TestServerMove : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void dataMovedToServerAndBackAreIdentical();
    void nonEmptyServerIsRefused();
    void failedMoveLeavesEverythingAsItWas_data();
    void failedMoveLeavesEverythingAsItWas();
    void serverBackupRestoresIntoAFolderAndIntoAServer();
};

void TestServerMove::initTestCase()
{
    PG_TEST_DATABASE(probe); // the server starts here, or every test fails with the reason
}

void TestServerMove::dataMovedToServerAndBackAreIdentical()
{
    TestContext t;
    RecordedProgress progress;
    FillCommune(t.ctx);
    const QStringList before = Dump(t.ctx.db);
    const QList<TableSummary> summaries = Summaries(t.ctx.db);
    const QMap<QString, qint64> counters = Counters(t.ctx);

    PG_TEST_DATABASE(given);
    ServerAddress address = given;
    address.password = QStringLiteral("parola-secreta"); // the server trusts; it must not be stored
    QCOMPARE(MoveDataToServer(t.ctx, address), QString());
    QVERIFY(DataSettingsOnServer(t.ctx));
    QVERIFY(!BytesOf(t.ctx.settings.dataFile().path()).contains("parola-secreta"));
    QVERIFY(progress.steps >= CopiedTables().size());
    QVERIFY(progress.texts.contains(QStringLiteral("Copiez tabela Cap2a...")));

    // A workstation starting now works on the server, with the same rows and counters.
    OpenAsAtStart(t);
    QCOMPARE(t.ctx.db.engine(), Database::Engine::PostgreSQL);
    QCOMPARE(Summaries(t.ctx.db), summaries);
    QCOMPARE(Counters(t.ctx), counters);

    QCOMPARE(MoveDataToFolder(t.ctx), QString());
    QVERIFY(!DataSettingsOnServer(t.ctx));
    OpenAsAtStart(t);
    QCOMPARE(t.ctx.db.engine(), Database::Engine::SQLite);
    QCOMPARE(Dump(t.ctx.db), before);
    QCOMPARE(Counters(t.ctx), counters);
}

void TestServerMove::nonEmptyServerIsRefused()
{
    TestContext t;
    FillCommune(t.ctx);
    const QStringList before = Dump(t.ctx.db);
    PG_TEST_DATABASE(address);
    {
        Database server;
        server.openServer(address, t.folders.dataFolder());
        server.exec(QStringLiteral("INSERT INTO Adeverinte (IDADEV, TIPADEV, SERVESTE) VALUES (?, ?, ?)"),
                    {1, QStringLiteral("x"), QStringLiteral("y")});
    }
    const QString reason = MoveDataToServer(t.ctx, address);
    QVERIFY2(reason.contains(QStringLiteral("nu este goala")) &&
                 reason.contains(QStringLiteral("Adeverinte")),
             qPrintable(reason));
    QVERIFY(!DataSettingsOnServer(t.ctx));
    Database server;
    server.openServer(address, t.folders.dataFolder());
    QCOMPARE(TablesWithRows(server), QStringList{QStringLiteral("Adeverinte")});
    QCOMPARE(Dump(t.ctx.db), before);
}

void TestServerMove::failedMoveLeavesEverythingAsItWas_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<bool>("alter"); // the copy altered (a value changed on the way) or stopped
    QTest::newRow("to the server, stopped midway") << true << false;
    QTest::newRow("to the server, a value changed on the way") << true << true;
    QTest::newRow("back to the folder, stopped midway") << false << false;
    QTest::newRow("back to the folder, a value changed on the way") << false << true;
}

void TestServerMove::failedMoveLeavesEverythingAsItWas()
{
    QFETCH(bool, toServer);
    QFETCH(bool, alter);
    TestContext t;
    ScriptedMessages messages;
    FillCommune(t.ctx);
    PG_TEST_DATABASE(address);
    if (!toServer) {
        QCOMPARE(MoveDataToServer(t.ctx, address), QString());
        OpenAsAtStart(t);
    }
    const QList<TableSummary> before = Summaries(t.ctx.db);
    const QByteArray settingsBefore = BytesOf(t.ctx.settings.dataFile().path());

    MoveHooks hooks;
    hooks.copied = [alter](Database &target, const QString &table) {
        if (table != QLatin1String("Cap2a"))
            return;
        if (alter)
            target.exec(QStringLiteral("UPDATE Cap2a SET TOT1 = TOT1 + 1 WHERE ANUL = 2011"));
        else
            throw SqlError(QStringLiteral("legatura cu serverul s-a pierdut"));
    };
    const QString reason =
        toServer ? MoveDataToServer(t.ctx, address, hooks) : MoveDataToFolder(t.ctx, hooks);
    QVERIFY(!reason.isEmpty());
    if (alter)
        QVERIFY2(reason.contains(QStringLiteral("Cap2a")), qPrintable(reason));

    QCOMPARE(BytesOf(t.ctx.settings.dataFile().path()), settingsBefore);
    QCOMPARE(t.ctx.db.engine(), toServer ? Database::Engine::SQLite : Database::Engine::PostgreSQL);
    QCOMPARE(Summaries(t.ctx.db), before);
    if (toServer) {
        Database server;
        server.openServer(address, t.folders.dataFolder());
        QCOMPARE(TablesWithRows(server), QStringList());
    }
}

void TestServerMove::serverBackupRestoresIntoAFolderAndIntoAServer()
{
    TestContext t;
    ScriptedMessages messages;
    FillCommune(t.ctx);
    const QStringList before = Dump(t.ctx.db);
    const QList<TableSummary> summaries = Summaries(t.ctx.db);
    const QMap<QString, qint64> counters = Counters(t.ctx);
    PG_TEST_DATABASE(address);
    QCOMPARE(MoveDataToServer(t.ctx, address), QString());
    OpenAsAtStart(t);

    const QString archive = t.folders.root() + QStringLiteral("/server.bz1");
    QString error;
    QVERIFY2(WriteArchive(t.ctx, archive, &error), qPrintable(error));

    // Into a folder working on its file: the same rows and counters, and the folder stays on it.
    TestContext folder;
    SetCurrentTestContext(&folder.ctx);
    QVERIFY(RestoreArchive(folder.ctx, archive));
    OpenAsAtStart(folder);
    QCOMPARE(folder.ctx.db.engine(), Database::Engine::SQLite);
    QCOMPARE(Dump(folder.ctx.db), before);
    QCOMPARE(Counters(folder.ctx), counters);

    // Into the server, after its data changed: its tables are the backup's again, in one step
    // that other workstations see as a replacement, and the data folder stays on the server.
    SetCurrentTestContext(&t.ctx);
    t.ctx.db.exec(QStringLiteral("DELETE FROM Cap1"));
    t.ctx.db.exec(QStringLiteral("UPDATE Volume SET LOCALIT = ?"), {QStringLiteral("ALTA")});
    const qint64 generation = t.ctx.db.generation();
    QVERIFY(RestoreArchive(t.ctx, archive));
    QVERIFY(DataSettingsOnServer(t.ctx));
    OpenAsAtStart(t);
    QCOMPARE(t.ctx.db.engine(), Database::Engine::PostgreSQL);
    QVERIFY(t.ctx.db.generation() != generation);
    QCOMPARE(Summaries(t.ctx.db), summaries);
    QCOMPARE(Counters(t.ctx), counters);
    // The replaced server data are kept in DataBAK as a folder of their own.
    Database previous;
    previous.open(PreviousDataFolder(t.ctx), Database::OpenCheck::Whole);
    QCOMPARE(previous.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1")).toInt(), 0);
    QVERIFY(!ReadServerChoice(IniFile(PreviousDataFolder(t.ctx) + QStringLiteral("/BZ2010.set"))).onServer);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestServerMove test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servermove.moc"
