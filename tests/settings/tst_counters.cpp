/*
 * Checks KeyCounters, which hand out numbered keys by name and store the next value to draw. The
 * tests cover drawing, peeking and setting a key, text that is not a number, ResyncIds aligning
 * counters with the tables, and two connections on one data folder that draw keys or write other
 * settings at the same time. Every test starts from its own TestContext. The threaded ones open a
 * second database and settings object on the same folder inside each thread.
 */
#include "db/database.h"
#include "db/schema.h"
#include "settings/counters.h"
#include "settings/inifile.h"
#include "settings/settings.h"
#include "support/testfolders.h"

#include <QSet>
#include <QThread>
#include <QtTest>

class TestCounters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshCounterStartsAtOne();
    void peekAndSet();
    void notANumberReadsAsOne();
    void resyncFollowsTheTables();
    void resyncOnASharedFolderOnlyRaises();
    void twoConnectionsNeverShareAKey();
    void settingsWritesAndKeysOfTwoWorkstations();
    void nestedInsideATransaction();
};

void TestCounters::freshCounterStartsAtOne()
{
    TestContext t;
    // Drawing returns 1 and stores 2, so the stored text is the next key to hand out.
    QCOMPARE(t.ctx.counters.NextId("IDID"), 1);
    QCOMPARE(StoredCounter(t.ctx, "IDID"), QStringLiteral("2"));
    QCOMPARE(t.ctx.counters.NextIdText("IDID"), QStringLiteral("2"));
}

void TestCounters::peekAndSet()
{
    TestContext t;
    t.ctx.counters.SetId("NRADEV", 41);
    // PeekId reads without advancing, so both peeks and the draw that follows all give 41.
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 41);
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 41);
    QCOMPARE(t.ctx.counters.NextId("NRADEV"), 41);
    t.ctx.counters.SetIdText("IDFIL", "9");
    // SetIdText takes the value as text, and the draw gives it back as a number.
    QCOMPARE(t.ctx.counters.NextId("IDFIL"), 9);
}

void TestCounters::notANumberReadsAsOne()
{
    TestContext t;
    t.ctx.settings.WriteDataText("INDEX", "IDLOG", "x7");
    // Text that is not a whole number, here x7, reads as a fresh counter, so the draw gives 1.
    QCOMPARE(t.ctx.counters.NextId("IDLOG"), 1);
}

void TestCounters::resyncFollowsTheTables()
{
    TestContext t;
    t.ctx.counters.SetId("IDID", 500);
    t.ctx.db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (41, 1, 1)");
    t.ctx.db.exec("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (7, 'SAT', 1, 1)");
    t.ctx.db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (77, 'x')");
    // After a resync each counter is one past its table's largest key, whether that lowers or
    // raises it: IDID drops from 500 to 42 for row 41, IDVOL rises to 8, and IDADEV, with no rows,
    // is 1.
    t.ctx.counters.ResyncIds();
    QCOMPARE(t.ctx.counters.PeekId("IDID"), 42); // lowered to the data, as after a restore
    QCOMPARE(t.ctx.counters.PeekId("IDVOL"), 8);
    QCOMPARE(t.ctx.counters.PeekId("IDADEV"), 1);
    QCOMPARE(t.ctx.counters.PeekId("IDLOG"), 78); // a lost settings file never reuses history keys
}

void TestCounters::resyncOnASharedFolderOnlyRaises()
{
    TestContext t;
    t.ctx.counters.SetId("IDID", 500); // drawn by another workstation, not written yet
    t.ctx.db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (41, 1, 1)");
    t.ctx.db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (77, 'x')");
    // OnlyRaise never lowers a counter: 500 stays because it is above 42, while IDLOG still rises
    // to 78.
    t.ctx.counters.ResyncIds(KeyCounters::Resync::OnlyRaise);
    QCOMPARE(t.ctx.counters.PeekId("IDID"), 500);
    QCOMPARE(t.ctx.counters.PeekId("IDLOG"), 78);
}

// Two workstations on one data folder: each its own connection and settings object.
class Drawer : public QThread
{
public:
    // run() makes the database, settings file and counters on its own thread, so two Drawers share
    // only the folder; an SqlError ends the loop and is kept in error, and other exceptions are
    // not caught.
    Drawer(const QString &folder, int count) : m_folder(folder), m_count(count) {}
    QList<qint64> keys;
    QString error;

protected:
    void run() override
    {
        try {
            Database db;
            OpenDataFolderDatabase(db, m_folder);
            IniFile ini(m_folder + "/BZ2010.set");
            KeyCounters counters(db, ini);
            for (int i = 0; i < m_count; ++i)
                keys << counters.NextId("IDID");
        } catch (const SqlError &e) {
            error = e.message();
        }
    }

private:
    QString m_folder;
    int m_count;
};

void TestCounters::twoConnectionsNeverShareAKey()
{
    TestContext t;
    const QString folder = t.folders.dataFolder();
    // Both threads start from a fresh counter, so the 300 keys must be 1 to 300 with none
    // repeated, leaving 301 as the next.
    Drawer a(folder, 150), b(folder, 150);
    a.start();
    b.start();
    QVERIFY(a.wait(120000));
    QVERIFY(b.wait(120000));
    QCOMPARE(a.error, QString());
    QCOMPARE(b.error, QString());
    QSet<qint64> all;
    for (qint64 k : a.keys + b.keys)
        all.insert(k);
    QCOMPARE(all.size(), 300);
    QCOMPARE(t.ctx.counters.PeekId("IDID"), 301);
}

// One workstation draws keys while another writes other keys of the same file (the year at
// closing, the administration, the password): no write is lost, no key is drawn twice, no key
// appears twice in the file.
class SettingsWriter : public QThread
{
public:
    SettingsWriter(const QString &folder, int count) : m_folder(folder), m_count(count) {}
    QString error;
    int failed = 0;

protected:
    void run() override
    {
        try {
            Database db;
            OpenDataFolderDatabase(db, m_folder);
            Settings settings;
            settings.setDataFolder(m_folder);
            settings.setDataLock(&db);
            // A write that returns false is counted and the loop goes on, so all count writes are
            // tried.
            for (int i = 0; i < m_count; ++i)
                if (!settings.WriteDataText("CONST", QStringLiteral("K%1").arg(i), QString::number(i)))
                    ++failed;
        } catch (const SqlError &e) {
            error = e.message();
        }
    }

private:
    QString m_folder;
    int m_count;
};

void TestCounters::settingsWritesAndKeysOfTwoWorkstations()
{
    TestContext t;
    const QString folder = t.folders.dataFolder();
    Drawer drawer(folder, 150);
    SettingsWriter writer(folder, 150);
    drawer.start();
    writer.start();
    QVERIFY(drawer.wait(120000));
    QVERIFY(writer.wait(120000));
    QCOMPARE(drawer.error, QString());
    QCOMPARE(writer.error, QString());
    QCOMPARE(writer.failed, 0);
    QCOMPARE(QSet<qint64>(drawer.keys.begin(), drawer.keys.end()).size(), 150);
    QCOMPARE(t.ctx.counters.PeekId("IDID"), 151);
    QFile file(folder + "/BZ2010.set");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (int i = 0; i < 150; ++i) {
        QCOMPARE(t.ctx.settings.ReadDataText("CONST", QStringLiteral("K%1").arg(i)), QString::number(i));
        // The newline before K and the = after the number make K1 match only its own line and not
        // K10 to K149, so each key must appear exactly once.
        QCOMPARE(text.count(QByteArray("\nK") + QByteArray::number(i) + "="), 1);
    }
    QCOMPARE(text.count("IDID="), TestOnServer() ? 0 : 1); // a server keeps its counters itself
}

void TestCounters::nestedInsideATransaction()
{
    TestContext t;
    {
        // NextId runs inside an open Transaction and leaves the depth at 1, so drawing a key
        // neither commits the transaction nor leaves a nested level open; after the commit the
        // next draw gives 2.
        Transaction tx(t.ctx.db);
        QCOMPARE(t.ctx.counters.NextId("IDVOL"), 1);
        QCOMPARE(t.ctx.db.transactionDepth(), 1);
        tx.commit();
    }
    QCOMPARE(t.ctx.counters.NextId("IDVOL"), 2);
}

// The tests run without a GUI application; the moc include supplies the Q_OBJECT code for the
// classes in this file.
QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
