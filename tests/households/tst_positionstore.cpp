/*
 * Exercises PositionStore and the free functions beside it: adding a household at a position, with
 * or without shifting later positions up, changing and deleting positions, checking input before
 * it is stored, normalising ROL and suggesting the next position. Each test builds volumes with
 * MakeVolume in a fresh TestContext, calls the store, then reads Identificare and other tables
 * back through Positions, Count and scalar queries. Several tests open a second AppContext on the
 * same data folder to act as another workstation. This shows from the first connection how the
 * store refuses or re-chooses a position that became occupied.
 */
#include "householdfixture.h"
#include "support/testfolders.h"

#include <QtTest>

// Each private slot is one QtTest case; a slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestPositionStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addAtOccupiedPositionMakesRoom();
    void addWithoutMakingRoomLeavesOthers();
    void positionTakenByAnotherWorkstationIsRefused();
    void proposedPositionTakenMeanwhileGivesTheNextFree_data();
    void proposedPositionTakenMeanwhileGivesTheNextFree();
    void addKeepsTheCancelMark();
    void checks_data();
    void checks();
    void changeMovesToAnotherVolume();
    void movingTheOnlyPositionDeletesTheEmptiedVolume();
    void deletePosition_data();
    void deletePosition();
    void rolIsNormalised_data();
    void rolIsNormalised();
    void lastPositionSuggestion_data();
    void lastPositionSuggestion();
    void keyLeftByADeletedHouseholdIsUsedCleanly();
};

void TestPositionStore::addAtOccupiedPositionMakesRoom()
{
    TestContext t;
    QList<qint64> ids;
    // MakeVolume returns the volume key and fills ids with the household keys in the order of the
    // positions given, so ids[0] starts at position 1.
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3}, &ids);
    // The final true makes room: every position from 2 upward moves up by one before the new
    // household takes 2, so 1,2,3 becomes 1,3,4 plus the new 2.
    const qint64 added = PositionStore(t.ctx).AddPosition(idvol, 2, 7, "R12", true);
    QCOMPARE(Positions(t.ctx.db, idvol), QList<int>({1, 2, 3, 4}));
    QCOMPARE(t.ctx.db.scalar("SELECT POZ FROM Identificare WHERE IDID = ?", {ids[0]}).toInt(), 1);
    QCOMPARE(t.ctx.db.scalar("SELECT POZ FROM Identificare WHERE IDID = ?", {ids[1]}).toInt(), 3);
    QCOMPARE(t.ctx.db.scalar("SELECT POZ FROM Identificare WHERE IDID = ?", {ids[2]}).toInt(), 4);
    QSqlQuery q = t.ctx.db.query("SELECT POZ, PAG, ROL, ANULAT FROM Identificare WHERE IDID = ?", {added});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    QCOMPARE(q.value(1).toInt(), 7);
    QCOMPARE(q.value(2).toString(), QStringLiteral("R12"));
    // With no cancel-mark argument ANULAT is stored as NU; addKeepsTheCancelMark passes a sixth
    // argument instead.
    QCOMPARE(q.value(3).toString(), QStringLiteral("NU"));
    // The new household gets five Cap4a rows of its own straight away.
    QCOMPARE(Count(t.ctx.db, "Cap4a", "IDID = ?", {added}), 5);
    // Adding a position writes no history.
    QCOMPARE(LogTexts(t.ctx.db).size(), 1);
}

void TestPositionStore::addWithoutMakingRoomLeavesOthers()
{
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2});
    // With make-room false the new household simply takes 9, leaving a gap after 2; nothing is
    // renumbered.
    PositionStore(t.ctx).AddPosition(idvol, 9, 0, "0", false);
    QCOMPARE(Positions(t.ctx.db, idvol), QList<int>({1, 2, 9}));
}

void TestPositionStore::positionTakenByAnotherWorkstationIsRefused()
{
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2});
    // A second workstation on the same data folder, with its own connection.
    AppContext other;
    other.folders = t.ctx.folders;
    other.openDataFolder(t.ctx.folders.DataFolder);
    PositionInput in;
    in.idvol = idvol;
    in.locality = "MORII";
    in.type = "1";
    in.volume = "1";
    in.position = 3;
    // The check on this connection passes because 3 is still free; the other workstation then
    // takes 3 before this one writes.
    QCOMPARE(CheckPosition(t.ctx, in).problem, PositionProblem::None);
    PositionStore(other).AddPosition(idvol, 3, 0, "0", false);
    // The earlier check does not let a second household onto 3: this connection's AddPosition
    // fails with SqlError and the volume keeps a single household at 3.
    QVERIFY_THROWS_EXCEPTION(SqlError, PositionStore(t.ctx).AddPosition(idvol, 3, 0, "0", false));
    QCOMPARE(Positions(t.ctx.db, idvol), QList<int>({1, 2, 3}));
    // Changing a household onto the taken place is refused the same way.
    in.idid = t.ctx.db.scalar("SELECT IDID FROM Identificare WHERE POZ = 1").toLongLong();
    // With make-room false the household at 1 cannot land on the taken 3 either, and stays where
    // it was.
    QVERIFY_THROWS_EXCEPTION(SqlError, PositionStore(t.ctx).ChangePosition(in, idvol, false));
    QCOMPARE(Positions(t.ctx.db, idvol), QList<int>({1, 2, 3}));
}

void TestPositionStore::proposedPositionTakenMeanwhileGivesTheNextFree_data()
{
    QTest::addColumn<QList<int>>("positions"); // the volume's positions when the dialog proposed
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("takenMeanwhile"); // by another workstation, 0 for none
    QTest::addColumn<int>("given");
    QTest::newRow("still free") << QList<int>{1, 2} << 3 << 0 << 3;
    QTest::newRow("another position taken meanwhile") << QList<int>{1, 2} << 3 << 4 << 3;
    // With 1 and 2 stored and 3 taken meanwhile, the largest is 3, so 4 is given.
    QTest::newRow("taken: the next after the largest") << QList<int>{1, 2} << 3 << 3 << 4;
    QTest::newRow("a free gap proposed stays") << QList<int>{1, 2, 5} << 3 << 0 << 3;
    // With 1,2,5 and 3 taken, 4 is free but 6 is given: the fallback is one past the largest,
    // never the lowest gap.
    QTest::newRow("a gap taken: the next after the largest") << QList<int>{1, 2, 5} << 3 << 3 << 6;
}

// A position the clerk kept as the dialog proposed it never collides with another workstation's:
// the store gives the next free one, chosen in its own writing transaction, and says which.
void TestPositionStore::proposedPositionTakenMeanwhileGivesTheNextFree()
{
    QFETCH(QList<int>, positions);
    QFETCH(int, proposed);
    QFETCH(int, takenMeanwhile);
    QFETCH(int, given);
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), positions);
    AppContext other;
    other.folders = t.ctx.folders;
    other.openDataFolder(t.ctx.folders.DataFolder);
    if (takenMeanwhile > 0)
        PositionStore(other).AddPosition(idvol, takenMeanwhile, 0, "0", false);
    // AddProposedPosition has no make-room flag and returns both the key and the position actually
    // used; its last argument becomes ANULAT.
    const AddedPosition added = PositionStore(t.ctx).AddProposedPosition(idvol, proposed, 5, "R1", "DA");
    QCOMPARE(added.position, given);
    QSqlQuery q =
        t.ctx.db.query("SELECT POZ, PAG, ROL, ANULAT FROM Identificare WHERE IDID = ?", {added.idid});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), given);
    QCOMPARE(q.value(1).toInt(), 5);
    QCOMPARE(q.value(2).toString(), QStringLiteral("R1"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("DA"));
    // The expected list is the starting positions plus the other workstation's and the one given,
    // sorted, so it holds whether the given position lands in a gap or after the largest.
    QList<int> expected = positions;
    if (takenMeanwhile > 0)
        expected << takenMeanwhile;
    expected << given;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(Positions(t.ctx.db, idvol), expected);
}

void TestPositionStore::addKeepsTheCancelMark()
{
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1});
    // The sixth argument is stored as ANULAT unchanged.
    const qint64 idid = PositionStore(t.ctx).AddPosition(idvol, 2, 0, "0", false, "DA");
    QCOMPARE(t.ctx.db.scalar("SELECT ANULAT FROM Identificare WHERE IDID = ?", {idid}).toString(),
             QStringLiteral("DA"));
}

void TestPositionStore::checks_data()
{
    QTest::addColumn<bool>("changing"); // the household at MORII 1/1 position 1 is being changed
    QTest::addColumn<QString>("rol");
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");
    // Problems are carried as int in the rows so they compare with int(c.problem) in checks.
    const int none = int(PositionProblem::None);
    // ROL 0 is left out of the duplicate search even though every household set up in checks that
    // has no other ROL would match it.
    QTest::newRow("ROL 0 is never a duplicate") << false << "0"
                                                << "MORII"
                                                << "1" << 5 << none << "";
    QTest::newRow("no locality") << false << "0"
                                 << ""
                                 << "1" << 5 << int(PositionProblem::NoLocality)
                                 << "Nu ati ales Localitatea!!";
    QTest::newRow("no volume") << false << "0"
                               << "MORII"
                               << "" << 5 << int(PositionProblem::NoVolume) << "Nu ati ales Volumul!!";
    QTest::newRow("no position") << false << "0"
                                 << "MORII"
                                 << "1" << 0 << int(PositionProblem::NoPosition)
                                 << "Nu ati scris nicio pozitie!";
    // checks gives ROL 77 to the third household of MORII volume 2, so the text names volume 2,
    // position 3, type 1.
    QTest::newRow("ROL used in another volume of the locality")
        << false << "77"
        << "MORII"
        << "1" << 5 << int(PositionProblem::RolExists)
        << "ROLUL 77 exista in MORII la Volumul 2\r\n pozitia 3 TIP 1!";
    // ROL 88 exists only in DEAL, so the duplicate search keeps to the locality being checked.
    QTest::newRow("ROL used in another locality") << false << "88"
                                                  << "MORII"
                                                  << "1" << 5 << none << "";
    // ROL 55 belongs to the household being changed, so it does not count against itself.
    QTest::newRow("own ROL when changing") << true << "55"
                                           << "MORII"
                                           << "1" << 1 << none << "";
    // When changing, the volume is looked up by locality, type and number; there is no volume 9.
    QTest::newRow("missing volume when changing")
        << true << "0"
        << "MORII"
        << "9" << 1 << int(PositionProblem::VolumeMissing) << "Volumul 9 loc.MORII TIP 1 nu exista!";
    QTest::newRow("occupied position") << false << "0"
                                       << "MORII"
                                       << "1" << 2 << int(PositionProblem::Occupied)
                                       << "Pozitia 2 exista deja!\r\nDoriti sa inseram pozitia in acel loc ?";
    QTest::newRow("own position when changing") << true << "0"
                                                << "MORII"
                                                << "1" << 1 << none << "";
    // Changing into volume 2 at 3 meets that volume's third household; the check then reports
    // volume 2's key in idvol.
    QTest::newRow("occupied in the chosen volume when changing")
        << true << "0"
        << "MORII"
        << "2" << 3 << int(PositionProblem::Occupied)
        << "Pozitia 3 exista deja!\r\nDoriti sa inseram pozitia in acel loc ?";
}

void TestPositionStore::checks()
{
    QFETCH(bool, changing);
    QFETCH(QString, rol);
    QFETCH(QString, locality);
    QFETCH(QString, volume);
    QFETCH(int, position);
    QFETCH(int, problem);
    QFETCH(QString, text);
    TestContext t;
    QList<qint64> first;
    const qint64 v1 = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2}, &first);
    QList<qint64> second;
    const qint64 v2 = MakeVolume(t.ctx, Vol("MORII", 1, 2), {1, 2, 3}, &second);
    MakeVolume(t.ctx, Vol("DEAL", 1, 1), {1});
    Database &db = t.ctx.db;
    // The household at position 1 of MORII volume 1, the one changed in the changing rows, owns
    // ROL 55.
    db.exec("UPDATE Identificare SET ROL = '55' WHERE IDID = ?", {first[0]});
    db.exec("UPDATE Identificare SET ROL = '77' WHERE IDID = ?", {second[2]});
    db.exec(
        "UPDATE Identificare SET ROL = '88' WHERE IDVOL = (SELECT IDVOL FROM Volume WHERE LOCALIT = 'DEAL')");

    PositionInput in;
    // -1 marks a new household; a real key marks a change of that household, which lets its own
    // ROL and position pass.
    in.idid = changing ? first[0] : -1;
    in.idvol = v1;
    in.rol = rol;
    in.locality = locality;
    in.type = "1";
    in.volume = volume;
    in.position = position;
    const PositionCheck c = CheckPosition(t.ctx, in);
    QCOMPARE(int(c.problem), problem);
    QCOMPARE(c.text, text);
    // For None and Occupied the check also resolves the target volume from locality, type and
    // volume, so c.idvol is v2 only for volume "2".
    if (c.problem == PositionProblem::None || c.problem == PositionProblem::Occupied)
        QCOMPARE(c.idvol, volume == "2" ? v2 : v1);
}

void TestPositionStore::changeMovesToAnotherVolume()
{
    TestContext t;
    QList<qint64> ids;
    const qint64 v1 = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2}, &ids);
    const qint64 v2 = MakeVolume(t.ctx, Vol("MORII", 1, 2), {1, 2});
    PositionInput in;
    in.idid = ids[1];
    in.rol = "R5";
    in.position = 1;
    in.page = 4;
    in.cancelled = "DA";
    // Make-room true pushes volume 2's 1 and 2 up to 2 and 3 before the household takes 1; the
    // false result says volume 1 still has a household.
    QVERIFY(!PositionStore(t.ctx).ChangePosition(in, v2, true));
    QCOMPARE(Positions(t.ctx.db, v1), QList<int>({1}));
    QCOMPARE(Positions(t.ctx.db, v2), QList<int>({1, 2, 3}));
    QSqlQuery q =
        t.ctx.db.query("SELECT IDVOL, POZ, PAG, ROL, ANULAT FROM Identificare WHERE IDID = ?", {ids[1]});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), v2);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toInt(), 4);
    QCOMPARE(q.value(3).toString(), QStringLiteral("R5"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("DA"));
}

void TestPositionStore::movingTheOnlyPositionDeletesTheEmptiedVolume()
{
    TestContext t;
    QList<qint64> ids;
    const qint64 v1 = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1}, &ids);
    const qint64 v2 = MakeVolume(t.ctx, Vol("MORII", 1, 2), {1});
    PositionInput in;
    in.idid = ids[0];
    in.rol = "0";
    in.position = 2;
    // A true result reports that the move emptied the source volume, which is then gone, as byId
    // shows.
    QVERIFY(PositionStore(t.ctx).ChangePosition(in, v2, false));
    QVERIFY(!VolumeStore(t.ctx).byId(v1));
    QCOMPARE(Positions(t.ctx.db, v2), QList<int>({1, 2}));
    // The household keeps all its records.
    QCOMPARE(Count(t.ctx.db, "Cap1", "IDID = ?", {ids[0]}), 5);
}

void TestPositionStore::deletePosition_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("renumbered") << true << QList<int>({1, 2, 3, 4});
    QTest::newRow("kept") << false << QList<int>({1, 2, 4, 5});
}

void TestPositionStore::deletePosition()
{
    QFETCH(bool, renumber);
    QFETCH(QList<int>, expected);
    TestContext t;
    QList<qint64> ids;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3, 4, 5}, &ids);
    const qint64 other = MakeVolume(t.ctx, Vol("MORII", 1, 2), {4, 5});
    Database &db = t.ctx.db;
    // One row in a table keyed by IDID must go with the household; the Adeverinte row carries no
    // household key and must survive.
    db.exec("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, 2011, 1, 'X')", {ids[2]});
    db.exec("INSERT INTO Adeverinte (IDADEV, TIPADEV) VALUES (1, 'A')");
    CountingBusy busy;
    PositionStore(t.ctx).DeletePosition(ids[2], renumber, busy);
    // CountingBusy counts progress steps: deleting takes 23, renumbering adds one more.
    QCOMPARE(busy.steps, renumber ? 24 : 23);
    // Renumbering closes the gap, so 1,2,4,5 become 1,2,3,4; without it the gap at 3 stays.
    QCOMPARE(Positions(db, idvol), expected);
    // Volume 2 of the same locality also holds 4 and 5 and is untouched, so renumbering stays
    // within the household's volume.
    QCOMPARE(Positions(db, other), QList<int>({4, 5}));
    // Every schema table whose first column is IDID must hold no row of the deleted household.
    for (const TableDef &def : SchemaTables())
        if (def.columns.first().name == "IDID")
            QCOMPARE(Count(db, def.name, "IDID = ?", {ids[2]}), 0);
    // Six households remain, from both volumes, with five Cap1 rows each.
    QCOMPARE(Count(db, "Cap1"), 6 * 5);
    QCOMPARE(Count(db, "Adeverinte"), 1);
    QCOMPARE(LogTexts(db).last(), QStringLiteral("Stergere Pozitie 3 Vol.1 loc.MORII"));
}

void TestPositionStore::rolIsNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("blanks") << "   "
                            << "0";
    // Blanks around are trimmed, inner runs of blanks shrink to one and double quotes turn into
    // single quotes; empty or blank input is stored as 0.
    QTest::newRow("trimmed and quotes") << "  A\"1  2 "
                                        << "A'1 2";
}

void TestPositionStore::rolIsNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(NormalizeRol(typed), stored);
}

// Volume 1 holds position 1, volume 2 positions 1 to 4.
void TestPositionStore::lastPositionSuggestion_data()
{
    QTest::addColumn<int>("accepted"); // the last position added, 0 for none
    QTest::addColumn<int>("inVolume"); // 1 or 2, 0 when the setting names no volume
    QTest::addColumn<int>("volume1");  // what a new position of each volume is offered
    QTest::addColumn<int>("volume2");
    // With nothing remembered each volume is offered one past its largest: 2 for volume 1, 5 for
    // volume 2.
    QTest::newRow("nothing remembered: the next free") << 0 << 0 << 2 << 5;
    QTest::newRow("4 added in volume 2") << 4 << 2 << 2 << 5;
    QTest::newRow("1 added in volume 1") << 1 << 1 << 2 << 5;
    // Remembering 2 in volume 2 offers 3 there while volume 1 still gets its own next free, 2.
    QTest::newRow("an insertion at 2 of volume 2 proposes 3") << 2 << 2 << 2 << 3;
    // A value with no volume attached applies to both volumes: 6 accepted offers 7 in each.
    QTest::newRow("an older setting without its volume") << 6 << 0 << 7 << 7;
}

void TestPositionStore::lastPositionSuggestion()
{
    QFETCH(int, accepted);
    QFETCH(int, inVolume);
    TestContext t;
    const QList<qint64> volumes{MakeVolume(t.ctx, Vol("MORII", 1, 1), {1}),
                                MakeVolume(t.ctx, Vol("MORII", 1, 2), {1, 2, 3, 4})};
    // RememberPosition stores accepted + 1 together with the volume; the else branch writes
    // ULTIMAPOZ alone, as a setting without its volume.
    if (accepted > 0 && inVolume > 0)
        RememberPosition(t.ctx.settings, accepted, volumes.at(inVolume - 1));
    else if (accepted > 0)
        t.ctx.settings.WriteMachineSetting("ULTIMAPOZ", QString::number(accepted + 1));
    QTEST(SuggestedPosition(t.ctx, volumes.at(0)), "volume1");
    QTEST(SuggestedPosition(t.ctx, volumes.at(1)), "volume2");
    // The value kept under ULTIMAPOZ is the next position, accepted + 1, not the accepted one.
    if (inVolume > 0)
        QCOMPARE(t.ctx.settings.ReadMachineSetting("ULTIMAPOZ"), QString::number(accepted + 1));
}

// Rows an older version left under the key of a deleted household, after the key counter was
// repaired back to that key: the new household gets the key with its own rows only.
void TestPositionStore::keyLeftByADeletedHouseholdIsUsedCleanly()
{
    TestContext t;
    const qint64 idvol = MakeVolume(t.ctx, Vol("MORII", 1, 1), {1});
    // PeekId reads the key the IDID counter hands out next; AddPosition then receives that same
    // key.
    const qint64 next = t.ctx.counters.PeekId("IDID");
    // Rows are planted under that key before any household uses it.
    t.ctx.db.exec("INSERT INTO Cap2a (IDID, ANUL, LOC1) VALUES (?, 2010, 5000)", {next});
    t.ctx.db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME) VALUES (?, 2010, 1, 'STRAIN')", {next});
    t.ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN) VALUES (?, 2010, 1, 700)", {next});
    const qint64 added = PositionStore(t.ctx).AddPosition(idvol, 2, 0, "0", false);
    QCOMPARE(added, next);
    // The new household has exactly one Cap2a row per register year, all with LOC1 zero, and the
    // planted Cap1 and Cap2b rows are gone.
    QCOMPARE(Count(t.ctx.db, "Cap2a", "IDID = ?", {added}), int(RegisterYears().size()));
    QCOMPARE(Count(t.ctx.db, "Cap2a", "IDID = ? AND LOC1 <> 0", {added}), 0);
    QCOMPARE(Count(t.ctx.db, "Cap1", "IDID = ? AND NUME = 'STRAIN'", {added}), 0);
    QCOMPARE(Count(t.ctx.db, "Cap2b", "IDID = ?", {added}), 0);
}

// A core application is enough here since these tests create no widgets.
QTEST_GUILESS_MAIN(TestPositionStore)
#include "tst_positionstore.moc"
