/*
 * Exercises the volume store, position deletion and locality renumbering, each test against its
 * own fresh TestContext database. Every test creates volumes and households through fixture
 * helpers such as MakeVolume, runs one store operation, then checks what it left behind. The
 * checks cover row counts, positions, whole-database snapshots, the busy steps reported and the
 * history text logged. Data-driven cases pair a _data slot that declares columns and rows with a
 * body that fetches them by name. Vol takes locality, type, volume, capacity, first position and
 * locality code, in that order, as changeVolumeWritesHistory shows.
 */
#include "householdfixture.h"
#include "households/householdrows.h"
#include "households/renumbering.h"
#include "support/testfolders.h"

#include <QtTest>

// QtTest runs each private slot as a test function; a slot ending in _data supplies the rows for
// the slot of the same name without that suffix, which then runs once per row.
class TestVolumeStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newVolumeCreatesOneHouseholdInEveryTable();
    void manyHouseholdsAtOnceEqualOneByOne();
    void localityCodeReachesEveryVolumeOfTheLocality();
    void checks_data();
    void checks();
    void changeFirstPosition_data();
    void changeFirstPosition();
    void changeVolumeWritesHistory();
    void deleteVolumeRemovesOnlyItsHouseholds();
    void failingStatementLeavesEveryTable_data();
    void failingStatementLeavesEveryTable();
    void renumberLocalityAcrossVolumes();
    void renumberContinuesPastCapacity();
};

void TestVolumeStore::newVolumeCreatesOneHouseholdInEveryTable()
{
    TestContext t;
    Database &db = t.ctx.db;
    CountingBusy busy;
    // Starts at -1 so that, if AddVolumeWithFirstPosition did not fill the out-parameter, the
    // Identificare lookup below finds no row and q.next() fails.
    qint64 idid = -1;
    const qint64 idvol =
        VolumeStore(t.ctx).AddVolumeWithFirstPosition(Vol("MORII", 1, 1, 100, 1, "12345"), busy, &idid);
    QCOMPARE(busy.steps, 2);
    QCOMPARE(Count(db, "Volume"), 1);
    QCOMPARE(Count(db, "Identificare"), 1);
    QSqlQuery q = db.query("SELECT IDVOL, POZ, PAG, ROL, ANULAT FROM Identificare WHERE IDID = ?", {idid});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), idvol);
    QCOMPARE(q.value(1).toInt(), 1);
    // A new household starts with page 0, ROL the string "0" and ANULAT "NU"; POZ is 1 because
    // that was the first position given.
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("NU"));

    // The head of household, one row per year, names empty.
    QSqlQuery head = db.query("SELECT ANUL, RAND, DECEDAT, CODSEX, COD, DENUM, NUME, PRENUME "
                              "FROM Cap1 WHERE IDID = ? ORDER BY ANUL",
                              {idid});
    QList<int> years;
    while (head.next()) {
        years << head.value(0).toInt();
        QCOMPARE(head.value(1).toInt(), 1);
        QCOMPARE(head.value(2).toString(), QStringLiteral("NU"));
        QCOMPARE(head.value(3).toString(), QStringLiteral("1"));
        QCOMPARE(head.value(4).toString(), QStringLiteral("1"));
        QCOMPARE(head.value(5).toString(), QStringLiteral("cap de gospodarie"));
        QVERIFY(head.value(6).toString().isEmpty() && head.value(7).toString().isEmpty());
    }
    // Exactly one head row per year from 2010 to 2014, collected in ANUL order by the query.
    QCOMPARE(years, QList<int>({2010, 2011, 2012, 2013, 2014}));

    // Every per-year chapter: one zero row for each year.
    for (const TableDef &def : SchemaTables()) {
        if (def.kind != TableKind::YearSingle)
            continue;
        QCOMPARE(Count(db, def.name, "IDID = ?", {idid}), 5);
        // Repeating the count with the year range proves that all five rows fall inside 2010 to
        // 2014, not merely that there are five.
        QCOMPARE(Count(db, def.name, "IDID = ? AND ANUL BETWEEN 2010 AND 2014", {idid}), 5);
        QSqlQuery rows = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(def.name));
        const QSqlRecord columns = rows.record();
        while (rows.next())
            for (int i = 2; i < columns.count(); ++i) {
                const QVariant v = rows.value(i);
                QVERIFY2(v.toString() == "0" || v.toString().isEmpty(),
                         qPrintable(def.name + "." + columns.fieldName(i)));
            }
    }
    QCOMPARE(Count(db, "Cap2c", "IDID = ?", {idid}), 20);
    // 1 + 2 + ... + 20 = 20 * 21 / 2 = 210; with the count of 20 above, this fits rows numbered 1
    // to 20.
    QCOMPARE(db.scalar("SELECT SUM(RAND) FROM Cap2c").toInt(), 210); // rows 1 to 20
    QCOMPARE(Count(db, "Cap2c", "TOTAL <> 0 OR S1 <> 0 OR S5 <> 0"), 0);
    // These tables get no rows when a household is created; deleteVolumeRemovesOnlyItsHouseholds
    // fills two of them by hand for that reason.
    for (const char *none : {"Cap2b", "Cap2bTitulari", "Cap12", "Cap13"})
        QCOMPARE(Count(db, none), 0);
    QCOMPARE(LogTexts(db), QStringList({"Adaugare volum 1 tip 1 loc.MORII, 100 pozitii."}));
}

void TestVolumeStore::manyHouseholdsAtOnceEqualOneByOne()
{
    // Index 0 holds the result of creating households one position at a time, index 1 the result
    // of the batch call; each pass uses a fresh context, so ids start from the same counter.
    QString snapshots[2];
    QList<qint64> ids[2];
    for (int way = 0; way < 2; ++way) {
        TestContext t;
        const qint64 idvol = VolumeStore(t.ctx).AddVolume(Vol("MORII", 1, 1));
        if (way == 0)
            for (int p : {4, 2, 9})
                ids[way] << CreatePositionRows(t.ctx, idvol, p, 3, "R");
        else
            ids[way] = CreateHouseholds(t.ctx, idvol, {4, 2, 9}, 3, "R");
        snapshots[way] = Snapshot(t.ctx.db);
        // After either way of creating, the IDID counter must point one past the last id handed
        // out.
        QCOMPARE(t.ctx.counters.PeekId("IDID"), ids[way].last() + 1);
    }
    QCOMPARE(ids[1], ids[0]);
    QCOMPARE(snapshots[1], snapshots[0]);
    // Guards against both snapshots being nearly empty and so trivially equal: three households
    // must give more than 270 lines.
    QVERIFY(snapshots[0].count('\n') > 3 * 90);
}

void TestVolumeStore::localityCodeReachesEveryVolumeOfTheLocality()
{
    TestContext t;
    MakeVolume(t.ctx, Vol("MORII", 1, 1, 100, 1, "111"), {1});
    MakeVolume(t.ctx, Vol("MORII", 2, 1, 100, 1, "222"), {1});
    MakeVolume(t.ctx, Vol("DEAL", 1, 1, 100, 1, "333"), {1});
    // Adding volume 2 with code 222 also rewrote volume 1's code, so both MORII rows carry it,
    // while DEAL keeps its own.
    QCOMPARE(Count(t.ctx.db, "Volume", "SIRUTA = '222'"), 2);
    QCOMPARE(Count(t.ctx.db, "Volume", "SIRUTA = '333'"), 1);

    // A change with a blank code keeps the codes; a code given reaches the whole locality.
    VolumeStore store(t.ctx);
    NoBusySteps none;
    const VolumeRecord first = *store.find("MORII", 1, 1);
    // An empty code leaves the stored codes unchanged rather than blanking them.
    store.ChangeVolume(first.idvol, Vol("MORII", 1, 1, 100, 1, ""), false, none);
    QCOMPARE(Count(t.ctx.db, "Volume", "SIRUTA = '222'"), 2);
    store.ChangeVolume(first.idvol, Vol("MORII", 1, 1, 100, 1, "444"), false, none);
    QCOMPARE(Count(t.ctx.db, "Volume", "SIRUTA = '444'"), 2);
    // One pair per locality, listed in locality order.
    QCOMPARE(store.LocalityCodes(), (QList<QPair<QString, QString>>{{"DEAL", "333"}, {"MORII", "444"}}));
}

void TestVolumeStore::checks_data()
{
    QTest::addColumn<VolumeValues>("values");
    QTest::addColumn<bool>("changingExisting");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("problem");
    // checks() always creates MORII type 1 volume 1 first, so the rows here test against that
    // existing triple.
    QTest::newRow("no volume") << Vol("MORII", 1, 0) << false << false << int(VolumeProblem::NoVolume);
    QTest::newRow("no capacity") << Vol("MORII", 1, 2, 0) << false << false << int(VolumeProblem::NoCapacity);
    QTest::newRow("no first position")
        << Vol("MORII", 1, 2, 100, 0) << false << false << int(VolumeProblem::NoFirstPosition);
    QTest::newRow("first position 5 asks")
        << Vol("MORII", 1, 2, 100, 5) << false << false << int(VolumeProblem::FirstPositionNotOne);
    // Same values as the row above; passing accepted as true turns FirstPositionNotOne into no
    // problem.
    QTest::newRow("first position 5 accepted")
        << Vol("MORII", 1, 2, 100, 5) << false << true << int(VolumeProblem::None);
    QTest::newRow("short locality") << Vol("M", 1, 2) << false << false << int(VolumeProblem::ShortLocality);
    QTest::newRow("existing triple") << Vol("MORII", 1, 1) << false << false << int(VolumeProblem::Duplicate);
    // When changing, the existing volume's id is passed, so its own triple does not count as a
    // duplicate.
    QTest::newRow("own triple when changing")
        << Vol("MORII", 1, 1, 50) << true << false << int(VolumeProblem::None);
    QTest::newRow("other type") << Vol("MORII", 2, 1) << false << false << int(VolumeProblem::None);
    QTest::newRow("other locality") << Vol("DEAL", 1, 1) << false << false << int(VolumeProblem::None);
}

void TestVolumeStore::checks()
{
    QFETCH(VolumeValues, values);
    QFETCH(bool, changingExisting);
    QFETCH(bool, accepted);
    QFETCH(int, problem);
    TestContext t;
    const qint64 existing = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1});
    VolumeStore store(t.ctx);
    // -1 stands for a new volume with no id to exclude from the duplicate check.
    QCOMPARE(int(store.check(values, changingExisting ? existing : -1, accepted)), problem);
}

void TestVolumeStore::changeFirstPosition_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QList<int>>("expected");
    // Without renumbering, each position shifts by the new first position minus the old (101 - 1 =
    // 100): 1, 2, 5, 9 become 101, 102, 105, 109.
    QTest::newRow("moved by the difference") << false << QList<int>({101, 102, 105, 109});
    // With renumbering, the same four households get consecutive positions from 101, closing the
    // gaps.
    QTest::newRow("renumbered, gaps closed") << true << QList<int>({101, 102, 103, 104});
}

void TestVolumeStore::changeFirstPosition()
{
    QFETCH(bool, renumber);
    QFETCH(QList<int>, expected);
    TestContext t;
    QList<qint64> ids;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 5, 9}, &ids);
    const qint64 other = MakeVolume(t.ctx, Vol("MORII", 1, 2), {1, 2});
    CountingBusy busy;
    VolumeStore(t.ctx).ChangeVolume(idvol, Vol("MORII", 1, 1, 100, 101), renumber, busy);
    QCOMPARE(Positions(t.ctx.db, idvol), expected);
    QCOMPARE(Positions(t.ctx.db, other), QList<int>({1, 2})); // other volumes untouched
    // The order of the households is kept.
    QCOMPARE(t.ctx.db.scalar("SELECT IDID FROM Identificare WHERE IDVOL = ? ORDER BY POZ DESC", {idvol})
                 .toLongLong(),
             ids.last());
    // Renumbering reports one busy step per household (four here); shifting alone reports none.
    QCOMPARE(busy.steps, renumber ? 4 : 0);
    QCOMPARE(t.ctx.db.scalar("SELECT POZSTART FROM Volume WHERE IDVOL = ?", {idvol}).toInt(), 101);
}

void TestVolumeStore::changeVolumeWritesHistory()
{
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1});
    NoBusySteps none;
    VolumeStore(t.ctx).ChangeVolume(idvol, Vol("DEAL", 2, 3, 50, 1), false, none);
    QCOMPARE(LogTexts(t.ctx.db).last(),
             QStringLiteral("Modificare Volum 1 loc.MORII TIP 1 in Volum 3 / DEALTIP 2 pozitii 50 prima 1"));
    const VolumeRecord r = *VolumeStore(t.ctx).byId(idvol);
    QCOMPARE(r.values.locality, QStringLiteral("DEAL"));
    QCOMPARE(r.values.type, 2);
    QCOMPARE(r.values.volume, 3);
    QCOMPARE(r.values.capacity, 50);
}

void TestVolumeStore::deleteVolumeRemovesOnlyItsHouseholds()
{
    TestContext t;
    QList<qint64> gone;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3}, &gone);
    QList<qint64> kept;
    const qint64 other = MakeVolume(t.ctx, Vol("MORII", 1, 2), {1, 2}, &kept);
    Database &db = t.ctx.db;
    // New households get no Cap2b or Cap13 rows, so one row each is added here for a household of
    // each volume to show that deletion picks only the deleted volume's rows.
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND) VALUES (?, 2010, 1), (?, 2010, 1)",
            {gone.first(), kept.first()});
    db.exec("INSERT INTO Cap13 (IDID, RAND, OBS) VALUES (?, 1, 'x'), (?, 1, 'y')",
            {gone.last(), kept.last()});

    CountingBusy busy;
    VolumeStore(t.ctx).DeleteVolume(idvol, busy);
    // One busy step per table emptied: the 22 chapter tables plus Volume and Identificare.
    QCOMPARE(busy.steps, 24); // 22 chapter tables, Volume, Identificare
    QVERIFY(!VolumeStore(t.ctx).byId(idvol));
    QVERIFY(VolumeStore(t.ctx).byId(other));
    for (const QString &table : HouseholdTables()) {
        QCOMPARE(Count(db, table, "IDID IN (?, ?, ?)", {gone[0], gone[1], gone[2]}), 0);
    }
    QCOMPARE(Count(db, "Identificare"), 2);
    // The two kept households each have one head row per year, 2 x 5 = 10.
    QCOMPARE(Count(db, "Cap1"), 10);
    QCOMPARE(Count(db, "Cap2b"), 1);
    QCOMPARE(Count(db, "Cap13"), 1);
    QCOMPARE(LogTexts(db).last(), QStringLiteral("Stergere Volumul 1 loc.MORII"));
}

void TestVolumeStore::failingStatementLeavesEveryTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("volume deletion, late chapter") << "deleteVolume"
                                                   << "Cap11";
    QTest::newRow("volume deletion, last table") << "deleteVolume"
                                                 << "Identificare";
    QTest::newRow("position deletion") << "deletePosition"
                                       << "Cap7";
    QTest::newRow("volume change with renumbering") << "changeVolume"
                                                    << "Identificare";
    QTest::newRow("locality renumbering") << "renumber"
                                          << "Identificare";
    QTest::newRow("new volume") << "addVolume"
                                << "Cap10b";
}

// A trigger makes one statement of the operation fail part-way: nothing of it may remain,
// the history entry included, and the engine's message reaches the caller.
void TestVolumeStore::failingStatementLeavesEveryTable()
{
    QFETCH(QString, operation);
    QFETCH(QString, failingTable);
    TestContext t;
    QList<qint64> ids;
    // Capacity 2 with four households, so this volume is already overfull, which gives the
    // renumbering operations work to do.
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1, 2), {1, 2, 3, 4}, &ids);
    MakeVolume(t.ctx, Vol("MORII", 1, 2, 2), {1, 2});
    Database &db = t.ctx.db;
    // The trigger's event must match the kind of statement the operation issues on failingTable:
    // inserts for a new volume, updates for change and renumbering, deletes otherwise.
    const QString event = operation == "addVolume"                                   ? "INSERT"
                          : (operation == "changeVolume" || operation == "renumber") ? "UPDATE"
                                                                                     : "DELETE";
    InjectWriteFailure(db, "fail", QStringLiteral("%1 ON \"%2\"").arg(event, failingTable), true);
    // Taken after the trigger is installed, so the trigger is part of both snapshots and only the
    // operation's effects can differ.
    const QString before = Snapshot(db);
    NoBusySteps none;
    try {
        if (operation == "deleteVolume")
            VolumeStore(t.ctx).DeleteVolume(idvol, none);
        else if (operation == "deletePosition")
            PositionStore(t.ctx).DeletePosition(ids.at(2), true, none);
        else if (operation == "changeVolume")
            VolumeStore(t.ctx).ChangeVolume(idvol, Vol("MORII", 1, 1, 2, 1), true, none);
        else if (operation == "renumber")
            RenumberLocality(t.ctx, "MORII", 1, 1, none);
        else
            VolumeStore(t.ctx).AddVolumeWithFirstPosition(Vol("MORII", 1, 3), none);
        // Reaching this line means no SqlError was thrown.
        QFAIL("the operation should have failed");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains("disc plin"), qPrintable(e.message()));
    }
    // No transaction may be left open after the failure; the snapshot comparison then shows every
    // table and the history back as before.
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(Snapshot(db), before);
}

void TestVolumeStore::renumberLocalityAcrossVolumes()
{
    TestContext t;
    Database &db = t.ctx.db;
    // Volume 1 lies before the starting volume 2, so renumbering must leave its positions alone.
    const qint64 v1 = MakeVolume(t.ctx, Vol("MORII", 1, 1, 100), {1, 2});
    // Volume 2 has 70 households, volume 3 has 30 with gaps, volume 4 has 20: 120 to place.
    QList<int> p2, p3, p4;
    for (int i = 1; i <= 70; ++i)
        p2 << i;
    for (int i = 1; i <= 30; ++i)
        p3 << 2 * i;
    for (int i = 1; i <= 20; ++i)
        p4 << i + 5;
    QList<qint64> order;
    const qint64 v2 = MakeVolume(t.ctx, Vol("MORII", 1, 2, 100), p2, &order);
    const qint64 v3 = MakeVolume(t.ctx, Vol("MORII", 1, 3, 100), p3, &order);
    const qint64 v4 = MakeVolume(t.ctx, Vol("MORII", 1, 4, 100), p4, &order);
    const qint64 otherType = MakeVolume(t.ctx, Vol("MORII", 2, 5, 100), {7});
    const qint64 otherLocality = MakeVolume(t.ctx, Vol("DEAL", 1, 5, 100), {7});

    CountingBusy busy;
    // From volume 2: 70 + 30 + 20 = 120 households. Volume 2 takes the first 100 (its own 70 and
    // volume 3's 30), volume 3 takes volume 4's 20, and volume 4, left empty, is deleted.
    const RenumberResult r = RenumberLocality(t.ctx, "MORII", 1, 2, busy);
    QCOMPARE(r.households, 120);
    QCOMPARE(r.placed, 120);
    QCOMPARE(r.lastVolume, 3);
    QCOMPARE(r.deletedVolumes, 1);
    QVERIFY(r.overfull.isEmpty());
    // Progress counts households: the maximum is set to 120 and one step is taken for each.
    QCOMPARE(busy.maximum, 120);
    QCOMPARE(busy.steps, 120);

    QList<int> full;
    for (int i = 1; i <= 100; ++i)
        full << i;
    QCOMPARE(Positions(db, v2), full);
    // Volume 3 keeps only positions 1 to 20, the households that came from volume 4.
    QCOMPARE(Positions(db, v3), full.mid(0, 20));
    QVERIFY(!VolumeStore(t.ctx).byId(v4));
    QCOMPARE(Positions(db, v4), QList<int>());
    // The households keep their order: the last of volume 4 is now position 20 of volume 3.
    QCOMPARE(
        db.scalar("SELECT IDVOL || '/' || POZ FROM Identificare WHERE IDID = ?", {order.last()}).toString(),
        QStringLiteral("%1/20").arg(v3));
    QCOMPARE(Positions(db, v1), QList<int>({1, 2}));
    // A different type and a different locality fall outside the renumbering and keep position 7.
    QCOMPARE(Positions(db, otherType), QList<int>({7}));
    QCOMPARE(Positions(db, otherLocality), QList<int>({7}));
    QCOMPARE(LogTexts(db).last(),
             QStringLiteral("Renumerotare localitate MORII TIP 1, incepand cu volumul 2."));
}

void TestVolumeStore::renumberContinuesPastCapacity()
{
    TestContext t;
    QList<qint64> ids;
    // Capacity 2 with positions 3, 4 and 8: renumbering gives 1, 2, 3. Only two fit the capacity,
    // and with no later volume the third stays at position 3 and the volume is reported overfull.
    const qint64 v1 = MakeVolume(t.ctx, Vol("MORII", 1, 1, 2), {3, 4, 8}, &ids);
    NoBusySteps none;
    const RenumberResult r = RenumberLocality(t.ctx, "MORII", 1, 1, none);
    QCOMPARE(r.placed, 2);
    QCOMPARE(r.deletedVolumes, 0);
    QCOMPARE(Positions(t.ctx.db, v1), QList<int>({1, 2, 3}));
    QCOMPARE(r.overfull.size(), 1);
    QCOMPARE(r.overfull[0].volume, 1);
    QCOMPARE(r.overfull[0].capacity, 2);
    QCOMPARE(r.overfull[0].households, 3);
    QCOMPARE(OverfullText(r.overfull),
             QStringLiteral("Volumul 1 are 3 gospodarii, peste cele 2 pozitii ale sale!"));

    // Volume 2 holds old positions 3, 4, 5; after volume 1's overflow moves in, its last
    // household must not keep 5 beside the newly given 5.
    TestContext u;
    const qint64 w1 = MakeVolume(u.ctx, Vol("VALE", 1, 1, 2), {1, 2, 3});
    // Capacity 3 with first position 3. Volume 1's third household overflows into it at position
    // 3, pushing its own three households to 4, 5 and 6, so it now holds four, one over its
    // capacity.
    const qint64 w2 = MakeVolume(u.ctx, Vol("VALE", 1, 2, 3, 3), {3, 4, 5});
    const RenumberResult r2 = RenumberLocality(u.ctx, "VALE", 1, 1, none);
    QCOMPARE(Positions(u.ctx.db, w1), QList<int>({1, 2}));
    QCOMPARE(Positions(u.ctx.db, w2), QList<int>({3, 4, 5, 6}));
    QCOMPARE(r2.overfull.size(), 1);
    QCOMPARE(r2.overfull[0].volume, 2);
    QCOMPARE(r2.overfull[0].households, 4);
}

// QTEST_GUILESS_MAIN builds main() with a QCoreApplication and runs every test slot of the class.
QTEST_GUILESS_MAIN(TestVolumeStore)
#include "tst_volumestore.moc"
