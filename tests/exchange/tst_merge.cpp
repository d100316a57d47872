#include "../households/householdfixture.h"
#include "db/schemaupgrade.h"
#include "exchange/archive.h"
#include "exchange/merge.h"
#include "exchange/ui/mergebackup.h"
#include "feedback/ui/choosers.h"
#include "settings/counters.h"
#include "settings/inifile.h"
#include "support/dbfwriter.h"
#include "support/testfolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Every row of the merged tables with its keys written as places: a household as
// "locality/type/volume/position", a volume as "locality/type/volume". Equal lists mean the same
// register whatever keys the rows carry.
QStringList PlaceRows(Database &db)
{
    QHash<qint64, QString> volumes;
    QSqlQuery v = db.query("SELECT IDVOL, LOCALIT, TIPRA, VOLUM FROM Volume");
    while (v.next())
        volumes.insert(v.value(0).toLongLong(), QStringLiteral("%1/%2/%3")
                                                    .arg(v.value(1).toString())
                                                    .arg(v.value(2).toInt())
                                                    .arg(v.value(3).toInt()));
    QHash<qint64, QString> places;
    QSqlQuery i = db.query("SELECT IDID, IDVOL, POZ FROM Identificare");
    while (i.next())
        places.insert(i.value(0).toLongLong(),
                      volumes.value(i.value(1).toLongLong(), "?") + QLatin1Char('/') + i.value(2).toString());
    QStringList lines;
    const QList<TableDef> &tables = SchemaTables();
    for (int t = 0; t < 24; ++t) {
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(tables[t].name));
        const QSqlRecord rec = q.record();
        while (q.next()) {
            QStringList cells{tables[t].name};
            for (int c = 0; c < rec.count(); ++c) {
                const QString name = rec.fieldName(c).toUpper();
                const qint64 key = q.value(c).toLongLong();
                if (name == "IDVOL")
                    cells << volumes.value(key, "?");
                else if (name == "IDID" || name == "IDCINEL")
                    cells << places.value(key, key == -1 ? "-1" : "?");
                else
                    cells << q.value(c).toString();
            }
            lines << cells.join('|');
        }
    }
    lines.sort();
    return lines;
}

// The place a row belongs to (its second cell), for rows of households.
QString PlaceOf(const QString &line)
{
    return line.section('|', 1, 1);
}

QByteArray FileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void Name(Database &db, qint64 idid, const QString &name)
{
    db.exec("UPDATE Identificare SET NUME1 = ? WHERE IDID = ?", {name, idid});
    db.exec("UPDATE Cap2a SET TOT1 = ? WHERE IDID = ?", {idid * 100 + name.size(), idid});
}

void Parcel(Database &db, qint64 idid, int rand, qint64 lessee, const QString &tarla)
{
    for (int year : {2010, 2011})
        db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, SUPIN, IDCINEL) VALUES (?, ?, ?, ?, ?, ?)",
                {idid, year, rand, tarla, 1000 * rand, lessee});
    db.exec("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, 2010, ?, ?)",
            {idid, rand, "Titular " + tarla});
    db.exec("INSERT INTO Cap13 (IDID, RAND, OBS) VALUES (?, ?, ?)", {idid, rand, "Mentiune " + tarla});
}

class ScriptedChooser : public ChooserSink
{
public:
    ScriptedChooser() { SetChooserSink(this); }
    ~ScriptedChooser() override { SetChooserSink(nullptr); }
    bool chooseFolder(const QString &, const QString &, QString *) override { return false; }
    bool chooseOpenFile(const QString &title, const QString &, const QString &, QString *chosen) override
    {
        titles << title;
        *chosen = file;
        return !file.isEmpty();
    }
    bool chooseSaveFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QString file;
    QStringList titles;
};

void CopyFiles(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files)) {
        QFile::remove(QDir(to).filePath(fi.fileName()));
        if (!QFile::copy(fi.absoluteFilePath(), QDir(to).filePath(fi.fileName())))
            qFatal("cannot copy %s", qPrintable(fi.fileName()));
    }
}

// Two small communes. The backup: "SAT A" type 1 volume 1 with positions 1, 2, 3 and volume 2
// with positions 1, 2. The current data: "SAT A" volume 1 with positions 2, 3, 4 and "SAT B"
// volume 1 with position 1. Positions SAT A/1/1/2 and /3 are on both sides; the keys overlap.
struct Communes
{
    TestContext t;
    QString backup;
    QList<qint64> backupIds;  // in order A1/1, A1/2, A1/3, A2/1, A2/2
    QList<qint64> currentIds; // A1/2, A1/3, A1/4, B1/1

    // Made through the program's own operations.
    Communes()
    {
        backup = QDir(t.folders.root()).filePath("backup");
        QDir().mkpath(backup);
        t.ctx.openDataFolder(backup);
        PrepareStorage(t.ctx.db);
        MakeVolume(t.ctx, Vol("SAT A", 1, 1), {1, 2, 3}, &backupIds);
        MakeVolume(t.ctx, Vol("SAT A", 1, 2), {1, 2}, &backupIds);
        const QStringList names{"B-A1-1", "B-A1-2", "B-A1-3", "B-A2-1", "B-A2-2"};
        for (int i = 0; i < backupIds.size(); ++i)
            Name(t.ctx.db, backupIds[i], names[i]);
        // A1/1 leases to A1/2 (a common place), A2/1 to A2/2 (coming in), A2/2 to no one known.
        Parcel(t.ctx.db, backupIds[0], 1, backupIds[1], "T1");
        Parcel(t.ctx.db, backupIds[3], 1, backupIds[4], "T2");
        Parcel(t.ctx.db, backupIds[4], 1, 999, "T3");
        Parcel(t.ctx.db, backupIds[1], 1, -1, "T4");

        t.ctx.openDataFolder(t.folders.dataFolder());
        MakeVolume(t.ctx, Vol("SAT A", 1, 1), {2, 3, 4}, &currentIds);
        MakeVolume(t.ctx, Vol("SAT B", 1, 1), {1}, &currentIds);
        const QStringList current{"C-A1-2", "C-A1-3", "C-A1-4", "C-B1-1"};
        for (int i = 0; i < currentIds.size(); ++i)
            Name(t.ctx.db, currentIds[i], current[i]);
        // The current A1/4 leases to the common A1/3.
        Parcel(t.ctx.db, currentIds[2], 1, currentIds[1], "C1");
        Parcel(t.ctx.db, currentIds[1], 1, -1, "C2");
        t.ctx.db.close();
        t.ctx.openDataFolder(t.folders.dataFolder());
    }

    // A fresh copy of communes made once (the files of both data folders), in new folders.
    explicit Communes(const Communes &made) : backupIds(made.backupIds), currentIds(made.currentIds)
    {
        backup = QDir(t.folders.root()).filePath("backup");
        CopyFiles(made.backup, backup);
        t.ctx.db.close();
        CopyDataFolder(made.t.folders.dataFolder(), t.folders.dataFolder());
        t.ctx.openDataFolder(t.folders.dataFolder());
    }

    QStringList backupRows()
    {
        Database db;
        db.open(backup);
        return PlaceRows(db);
    }

    QString archive()
    {
        const QString file = QDir(t.folders.root()).filePath("commune.bz1");
        t.ctx.openDataFolder(backup);
        QString error;
        if (!WriteArchive(t.ctx, file, &error))
            qFatal("%s", qPrintable(error));
        t.ctx.openDataFolder(t.folders.dataFolder());
        return file;
    }
};

// The older program's household tables in their current shapes (dBase level 4), all but the
// skipped one: "SAT C" volume 1 with positions 1 and 2, a member of the first.
void WriteLegacyTables(const QString &folder, const QString &skipped = QString())
{
    const QHash<QString, QList<QHash<QByteArray, QByteArray>>> rows{
        {"Volume",
         {{{"IDVOL", "7"}, {"LOCALIT", "SAT C"}, {"TIPRA", "1"}, {"VOLUM", "1"}, {"NRFILE", "10"}}}},
        {"Identificare",
         {{{"IDID", "3"}, {"IDVOL", "7"}, {"POZ", "1"}, {"NUME1", "L-1"}},
          {{"IDID", "4"}, {"IDVOL", "7"}, {"POZ", "2"}, {"NUME1", "L-2"}}}},
        {"Cap1", {{{"IDID", "3"}, {"ANUL", "2010"}, {"RAND", "1"}, {"NUME", "POPESCU"}}}}};
    const QList<TableDef> &tables = SchemaTables();
    for (int i = 0; i < 24; ++i) {
        if (tables[i].name == skipped)
            continue;
        QList<DbfWriter::Field> fields;
        for (const ColumnDef &col : tables[i].columns)
            fields << DbfWriter::Field{col.name.toLatin1(),
                                       col.type == ColumnType::Decimal ? 'N'
                                       : col.type == ColumnType::Char  ? 'C'
                                                                       : 'D',
                                       col.type == ColumnType::Date ? 8 : col.width, 0};
        QList<QByteArray> records;
        for (const auto &row : rows.value(tables[i].name)) {
            QByteArray r(1, ' ');
            for (const DbfWriter::Field &f : fields)
                r += DbfWriter::pad(row.value(f.name), f.length, f.type == 'N');
            records << r;
        }
        if (!DbfWriter::writeFile(QDir(folder).filePath(TableNames[i] + ".DBF"),
                                  DbfWriter::table(4, fields, records)))
            qFatal("cannot write %s", qPrintable(TableNames[i]));
    }
}

const QStringList CommonPlaces{"SAT A/1/1/2", "SAT A/1/1/3"};

// The TEMP tables of the connection whose names start so (in any case).
int SessionTables(Database &db, const QString &prefix)
{
    if (db.engine() == Database::Engine::SQLite)
        return db
            .scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table' AND name LIKE ?",
                    {prefix + "%"})
            .toInt();
    return db
        .scalar("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relkind = 'r' "
                "AND relname LIKE ?",
                {prefix.toLower() + "%"})
        .toInt();
}

// Tables of a backup the connection still reads: the attached file's, or a server's copies.
int BackupTablesRead(Database &db)
{
    if (db.engine() == Database::Engine::SQLite)
        return db.scalar("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'salvare'").toInt();
    return SessionTables(db, "salvare");
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_made = std::make_unique<Communes>();
        m_made->t.ctx.db.close(); // copied for each test: on a server, nobody may have it open
    }
    void cleanupTestCase() { m_made.reset(); }
    void mergeKeepsOrReplacesCommonPositions_data();
    void mergeKeepsOrReplacesCommonPositions();
    void incomingHouseholdsAndVolumesGetFreshKeys();
    void failureHalfWayLeavesTargetUnchanged_data();
    void failureHalfWayLeavesTargetUnchanged();
    void engineFailureHalfWayIsReportedAndKept();
    void backupShapes_data();
    void backupShapes();
    void refusedChoices_data();
    void refusedChoices();
    void mergeFromArchiveThroughMenuEntry();
    void olderProgramsTablesAreConvertedAndAdded();
    void answeringNoAddsNothing();
    void certificateNumbersNeverRepeat_data();
    void certificateNumbersNeverRepeat();
    void mergeWaitsUntilOtherWorkstationsClose();

private:
    std::unique_ptr<Communes> m_made;
};

void TestMerge::mergeKeepsOrReplacesCommonPositions_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("keep the current ones") << false;
    QTest::newRow("replace them by the backup's") << true;
}

// Every row of every table of both communes is accounted for: the merged register is the
// current one plus the backup's, the common places taken from the side the clerk chose.
void TestMerge::mergeKeepsOrReplacesCommonPositions()
{
    QFETCH(bool, replace);
    Communes c(*m_made);
    const QStringList backupRows = c.backupRows();
    const QStringList currentRows = PlaceRows(c.t.ctx.db);
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(replace ? ResYes : ResNo);
    RecordedProgress progress;
    // A workstation whose hold on the data the merge cannot see (its lock does not pass the
    // share): households it shows may get new keys.
    const QString data = c.t.ctx.folders.DataFolder;
    Database other;
    OpenDataFolderDatabase(other, data);
    if (TestOnServer()) {
        other.scalar("SELECT pg_advisory_unlock_all()");
    } else {
        c.t.ctx.db.close();
        QVERIFY(QFile::remove(data + "/BZ2010.db-use"));
        c.t.ctx.db.open(data);
    }

    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));

    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].title, QString("Adaugare date din salvare"));
    QCOMPARE(messages.shown[0].text,
             QString("Salvarea indicata contine 5 pozitii.\rDoriti sa le adaugam la cele existente?"));
    QCOMPARE(messages.shown[0].kind, int(MsgConfirmation));
    QCOMPARE(messages.shown[1].text,
             QString("Salvarea indicata contine 2 pozitii care exista deja!\rDoriti sa le inlocuim pe cele "
                     "existente?"));
    QVERIFY(!progress.visible);

    // Expected: the volumes of both sides (a volume of the same place once), the households of
    // the chosen side at the common places, all other households of both sides.
    QStringList expected;
    for (const QString &line : currentRows) {
        const bool household = !line.startsWith("Volume|");
        if (!(replace && household && CommonPlaces.contains(PlaceOf(line))))
            expected << line;
    }
    for (const QString &line : backupRows) {
        if (line.startsWith("Volume|")) {
            if (!line.startsWith("Volume|SAT A/1/1|"))
                expected << line;
        } else if (replace || !CommonPlaces.contains(PlaceOf(line))) {
            // A lessee outside the backup is no lessee once merged.
            expected << (line.endsWith("|?") ? line.chopped(1) + "-1" : line);
        }
    }
    expected.sort();
    QCOMPARE(PlaceRows(c.t.ctx.db), expected);

    const QString keeper = replace ? "B-A1-3" : "C-A1-3";
    QCOMPARE(c.t.ctx.db
                 .scalar("SELECT NUME1 FROM Identificare i JOIN Volume v ON v.IDVOL = i.IDVOL "
                         "WHERE v.LOCALIT = 'SAT A' AND v.VOLUM = 1 AND i.POZ = 3")
                 .toString(),
             keeper);
    QCOMPARE(Count(c.t.ctx.db, "Identificare"), replace ? 4 + 5 - 2 : 4 + 3);
    QCOMPARE(LogTexts(c.t.ctx.db).last(), QString("Adaugare date din salvare: 5 pozitii."));
    QCOMPARE(BackupTablesRead(c.t.ctx.db), 0); // the backup is let go
    // Replaced households: that workstation must read the data again before it writes.
    const auto write = [&other] {
        Transaction tx(other);
        other.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (999999, 'scris')");
        tx.commit();
    };
    if (replace)
        QVERIFY_THROWS_EXCEPTION(DatabaseReplaced, write());
    else
        write();
    QCOMPARE(Count(c.t.ctx.db, "Log", "IDLOG = 999999"), replace ? 0 : 1);
}

void TestMerge::incomingHouseholdsAndVolumesGetFreshKeys()
{
    Communes c(*m_made);
    KeyCounters &keys = c.t.ctx.counters;
    keys.SetId("IDID", 500);
    keys.SetId("IDVOL", 40);
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(ResNo);
    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));

    // The three backup households that come in, in the order of their backup keys.
    QList<qint64> added;
    QSqlQuery q = c.t.ctx.db.query("SELECT IDID FROM Identificare WHERE NUME1 LIKE 'B-%' ORDER BY NUME1");
    while (q.next())
        added << q.value(0).toLongLong();
    QCOMPARE(added, (QList<qint64>{500, 501, 502}));
    // SAT A volume 1 is joined to the current one; volume 2 is new.
    QCOMPARE(c.t.ctx.db.scalar("SELECT IDVOL FROM Identificare WHERE NUME1 = 'B-A1-1'").toLongLong(),
             c.t.ctx.db.scalar("SELECT IDVOL FROM Identificare WHERE NUME1 = 'C-A1-2'").toLongLong());
    QCOMPARE(c.t.ctx.db.scalar("SELECT IDVOL FROM Volume WHERE LOCALIT = 'SAT A' AND VOLUM = 2").toLongLong(),
             40);
    QCOMPARE(Count(c.t.ctx.db, "Volume"), 3);
    QCOMPARE(keys.PeekId("IDID"), 503);
    QCOMPARE(keys.PeekId("IDVOL"), 41);
    // The lessee of the backup's A1/1 was the common A1/2: kept, it is the current household.
    QCOMPARE(c.t.ctx.db.scalar("SELECT DISTINCT IDCINEL FROM Cap2b WHERE IDID = 500").toLongLong(),
             c.currentIds[0]);
    // A new household drawn afterwards gets the next key.
    QCOMPARE(CreatePositionRows(c.t.ctx, 40, 3, 0, "0"), 503);
}

void TestMerge::failureHalfWayLeavesTargetUnchanged_data()
{
    QTest::addColumn<QString>("failAfter");
    QTest::addColumn<bool>("replace");
    QTest::newRow("after the volumes") << "Volume" << false;
    QTest::newRow("after the parcels, replacing") << "Cap2b" << true;
    QTest::newRow("after the last table") << "Cap13" << true;
}

void TestMerge::failureHalfWayLeavesTargetUnchanged()
{
    QFETCH(QString, failAfter);
    QFETCH(bool, replace);
    Communes c(*m_made);
    const QString before = Snapshot(c.t.ctx.db);
    const qint64 idid = c.t.ctx.counters.PeekId("IDID");
    const qint64 idvol = c.t.ctx.counters.PeekId("IDVOL");
    const qint64 idlog = c.t.ctx.counters.PeekId("IDLOG");
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(replace ? ResYes : ResNo);
    RecordedProgress progress;
    QStringList copied;
    MergeHooks hooks;
    hooks.afterTable = [&](const QString &table) {
        copied << table;
        return table != failAfter;
    };

    QVERIFY(!MergeBackupFolder(c.t.ctx, c.backup, hooks));

    QCOMPARE(copied.last(), failAfter);
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    QCOMPARE(c.t.ctx.counters.PeekId("IDID"), idid);
    QCOMPARE(c.t.ctx.counters.PeekId("IDVOL"), idvol);
    QCOMPARE(c.t.ctx.counters.PeekId("IDLOG"), idlog);
    QCOMPARE(messages.shown.size(), 3);
    QCOMPARE(messages.shown.last().kind, int(MsgError));
    QVERIFY(messages.shown.last().text.endsWith("Datele curente au ramas neschimbate."));
    QVERIFY(!progress.visible);
    // The connection is left as it was: no working table, no backup attached, writable.
    QCOMPARE(c.t.ctx.db.transactionDepth(), 0);
    QCOMPARE(BackupTablesRead(c.t.ctx.db), 0);
    QCOMPARE(SessionTables(c.t.ctx.db, "merge"), 0);
    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));
}

// The engine refuses the rows of chapter 3 (a full disk): the merge fails at that table, after
// the tables before it were copied, and nothing stays.
void TestMerge::engineFailureHalfWayIsReportedAndKept()
{
    Communes c(*m_made);
    InjectWriteFailure(c.t.ctx.db, "plin", "INSERT ON Cap3", true);
    const QString before = Snapshot(c.t.ctx.db);
    ScriptedMessages messages;
    QVERIFY(!MergeBackupFolder(c.t.ctx, c.backup));
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    QCOMPARE(messages.shown.size(), 3);
    QVERIFY(messages.shown[2].text.startsWith("Adaugarea datelor nu s-a facut."));
    QVERIFY(messages.shown[2].text.endsWith("Datele curente au ramas neschimbate."));
    QFile dump(QDir(c.t.ctx.folders.ProgramFolder).filePath("RaError.txt"));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().startsWith("INSERT INTO \"Cap3\""));
}

void TestMerge::backupShapes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal"); // empty: the merge goes through
    QTest::newRow("a household table missing") << "DROP TABLE Cap5a"
                                               << "Lipseste tabela CAP5A din salvarea indicata!";
    QTest::newRow("a column nothing can bring") << "ALTER TABLE Cap12 DROP COLUMN OBS"
                                                << "tabela Cap12 nu are coloana OBS";
    QTest::newRow("an older shape, brought forward") << "ALTER TABLE Cap11 DROP COLUMN FISIER"
                                                     << "";
    QTest::newRow("a column the program does not know") << "ALTER TABLE Cap13 ADD COLUMN ALTCEVA TEXT"
                                                        << "";
    QTest::newRow("two households at one position") << "UPDATE Identificare SET POZ = 1"
                                                    << "doua gospodarii la aceeasi pozitie";
    QTest::newRow("text in a number column") << "UPDATE Cap2a SET LOC1 = '12a'"
                                             << "coloana LOC1 valoarea \"12a\", care nu este un numar";
    QTest::newRow("a negative key") << "UPDATE Cap5a SET IDID = -IDID"
                                    << "Tabela Cap5a din salvare are chei lipsa, negative";
    // The older program's tables may lack them: the household comes in with empty ones.
    QTest::newRow("a household without its chapter records")
        << "DELETE FROM Cap7 WHERE IDID = (SELECT MIN(IDID) FROM Identificare)"
        << "";
    QTest::newRow("rows of no household") << "INSERT INTO Cap2a (IDID, ANUL) VALUES (999, 2010)"
                                          << "Tabela Cap2a din salvare are randuri ale unei gospodarii care "
                                             "nu exista (cheia 999)";
    QTest::newRow("a repeated key once its unique index is dropped")
        << "DROP INDEX ux_Cap2a_key\nINSERT INTO Cap2a (IDID, ANUL) SELECT IDID, ANUL FROM Cap2a LIMIT 1"
        << "Tabela Cap2a din salvare are chei repetate";
    // Read through the program's own schema: the backup's trigger never runs here.
    QTest::newRow("a trigger of the backup")
        << "CREATE TRIGGER sterge AFTER INSERT ON Log BEGIN DELETE FROM Identificare; END"
        << "";
}

void TestMerge::backupShapes()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    Communes c(*m_made);
    {
        Database db;
        db.open(c.backup);
        for (const QString &statement : change.split("\n"))
            db.exec(statement);
    }
    const QString before = Snapshot(c.t.ctx.db);
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(ResNo);
    const bool added = MergeBackupFolder(c.t.ctx, c.backup);
    QCOMPARE(added, refusal.isEmpty());
    if (!added) {
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].text.contains(refusal), qPrintable(messages.shown[0].text));
        QCOMPARE(Snapshot(c.t.ctx.db), before);
        return;
    }
    QCOMPARE(Count(c.t.ctx.db, "Identificare"), 7);
    QCOMPARE(Count(c.t.ctx.db, "Cap11"), Count(c.t.ctx.db, "Cap2a"));
    QCOMPARE(Count(c.t.ctx.db, "Cap7"), Count(c.t.ctx.db, "Cap2a"));
    QCOMPARE(Count(c.t.ctx.db, "Cap13", "OBS = 'Mentiune T3'"), 1);
}

void TestMerge::refusedChoices_data()
{
    QTest::addColumn<QString>("file"); // in the test's folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("another extension")
        << "commune.zip" << QByteArray("PK") << "Deci nu este salvare BZ 2010!";
    QTest::newRow("a damaged archive")
        << "broken.bz1" << QByteArray("\x02\x00\x00\x00\xff", 5) << "Salvarea indicata este defecta!";
    // Packed from a folder holding only a dBase table: the older program's data.
    QTest::newRow("the older program's tables, some missing")
        << "old.bz1" << QByteArray() << "Lipseste fisierul VOLUME.dbf din salvarea indicata!";
}

void TestMerge::refusedChoices()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Communes c(*m_made);
    const QString path = QDir(c.t.folders.root()).filePath(file);
    if (content.isEmpty()) {
        const QString table = QDir(c.t.folders.root()).filePath("CAP1.DBF");
        QFile dbf(table);
        QVERIFY(dbf.open(QIODevice::WriteOnly));
        dbf.write(QByteArray(64, '\x03'));
        dbf.close();
        QVERIFY(CompressFiles({table}, path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
    }
    const QString before = Snapshot(c.t.ctx.db);
    c.t.ctx.SignedIn = true;
    ScriptedMessages messages;
    ScriptedChooser chooser;
    chooser.file = path;
    TSaveAdd merge(c.t.ctx);
    QVERIFY(!merge.Run());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QString("Adaugare date din salvare"));
    QVERIFY2(messages.shown[0].text.contains(message), qPrintable(messages.shown[0].text));
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    // No unpacked folder is left behind.
    QVERIFY(QDir(QDir(c.t.ctx.folders.ProgramFolder).filePath("Temp"))
                .entryList({"GMT*"}, QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestMerge::mergeFromArchiveThroughMenuEntry()
{
    Communes c(*m_made);
    const QString archive = c.archive();
    const QByteArray archiveHash = FileHash(archive);
    c.t.ctx.SignedIn = true;
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(ResYes);
    ScriptedChooser chooser;
    chooser.file = archive;
    TSaveAdd merge(c.t.ctx);
    QVERIFY(merge.Run());
    QCOMPARE(chooser.titles, QStringList{"Indicati salvarea de preluat"});
    QCOMPARE(messages.shown.size(), 3);
    QCOMPARE(messages.shown[2].title, QString(" Adaugare date din salvare"));
    QCOMPARE(messages.shown[2].text, QString("Adaugarea s-a facut cu bine!"));
    QCOMPARE(messages.shown[2].kind, int(MsgInformation));
    QCOMPARE(Count(c.t.ctx.db, "Identificare"), 7);
    QCOMPARE(FileHash(archive), archiveHash);
    QVERIFY(QDir(QDir(c.t.ctx.folders.ProgramFolder).filePath("Temp"))
                .entryList({"GMT*"}, QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty());

    // A read-only clerk is refused before anything is chosen.
    c.t.ctx.ReadOnly = true;
    chooser.titles.clear();
    messages.clear();
    QVERIFY(!merge.Run());
    QVERIFY(chooser.titles.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QString("Adaugare Date"));
}

void TestMerge::olderProgramsTablesAreConvertedAndAdded()
{
    Communes c(*m_made);
    const QString folder = QDir(c.t.folders.root()).filePath("legacy");
    QDir().mkpath(folder);
    WriteLegacyTables(folder, "Cap13");
    const QString before = Snapshot(c.t.ctx.db);
    ScriptedMessages messages;
    QVERIFY(!MergeBackupFolder(c.t.ctx, folder));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QString("Lipseste fisierul CAP13.dbf din salvarea indicata!"));
    QCOMPARE(Snapshot(c.t.ctx.db), before);

    WriteLegacyTables(folder);
    messages.clear();
    QVERIFY2(MergeBackupFolder(c.t.ctx, folder), qPrintable(messages.shown.value(0).text));
    QCOMPARE(messages.shown.size(), 1); // no common position: one question
    QCOMPARE(Count(c.t.ctx.db, "Identificare"), 4 + 2);
    QCOMPARE(Count(c.t.ctx.db, "Volume", "LOCALIT = 'SAT C'"), 1);
    const qint64 first = c.t.ctx.db.scalar("SELECT IDID FROM Identificare WHERE NUME1 = 'L-1'").toLongLong();
    QVERIFY(first > c.currentIds.last());
    QCOMPARE(Count(c.t.ctx.db, "Cap1", "IDID = ? AND NUME = 'POPESCU'", {first}), 1);
}

void TestMerge::answeringNoAddsNothing()
{
    Communes c(*m_made);
    const QString before = Snapshot(c.t.ctx.db);
    const QByteArray backupHash = FileHash(QDir(c.backup).filePath(Database::FileName));
    ScriptedMessages messages;
    messages.answer(ResNo);
    QVERIFY(!MergeBackupFolder(c.t.ctx, c.backup));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    // The backup's database is only read.
    messages.answer(ResYes);
    messages.answer(ResYes);
    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));
    QCOMPARE(FileHash(QDir(c.backup).filePath(Database::FileName)), backupHash);
}

void TestMerge::certificateNumbersNeverRepeat_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("backup");
    QTest::addColumn<int>("after");
    QTest::newRow("the backup's workstation gave out more") << 4 << 9 << 9;
    QTest::newRow("the current data gave out more") << 12 << 9 << 12;
}

void TestMerge::certificateNumbersNeverRepeat()
{
    QFETCH(int, current);
    QFETCH(int, backup);
    QFETCH(int, after);
    Communes c(*m_made);
    QVERIFY(IniFile(QDir(c.backup).filePath("BZ2010.set")).write("INDEX", "NRADEV", QString::number(backup)));
    c.t.ctx.counters.SetId("NRADEV", current);
    ScriptedMessages messages;
    messages.answer(ResYes);
    messages.answer(ResNo);
    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));
    QCOMPARE(c.t.ctx.counters.PeekId("NRADEV"), qint64(after));
}

void TestMerge::mergeWaitsUntilOtherWorkstationsClose()
{
    Communes c(*m_made);
    const QString before = Snapshot(c.t.ctx.db);
    ScriptedMessages messages;
    {
        OtherWorkstation other(c.t.folders);
        messages.answer(ResYes);
        messages.answer(ResYes);
        QVERIFY(!MergeBackupFolder(c.t.ctx, c.backup));
        QVERIFY2(messages.shown.last().text.contains("Alte calculatoare lucreaza acum cu aceste date"),
                 qPrintable(messages.shown.last().text));
        QCOMPARE(Snapshot(c.t.ctx.db), before);
    }
    messages.clear();
    messages.answer(ResYes);
    messages.answer(ResYes);
    QVERIFY(MergeBackupFolder(c.t.ctx, c.backup));
    QCOMPARE(Count(c.t.ctx.db, "Identificare"), 7);
}

QTEST_MAIN(TestMerge)
#include "tst_merge.moc"
