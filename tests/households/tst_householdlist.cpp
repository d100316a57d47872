/*
 * Tests the household list of one register volume. It covers how a row's name and address are
 * composed from identification fields by household type, and how requery fills and empties the
 * model. It also covers the member lines shown for a year, the locality, type and volume filter
 * lists, and CountedEntry, which serves calls arriving during a run with one more run afterwards.
 * Each database case builds a fresh TestContext and creates volumes through MakeVolume, so rows
 * depend only on what the test writes.
 */
#include "householdfixture.h"
#include "households/householdlist.h"
#include "households/reentry.h"
#include "support/testfolders.h"

#include <QtTest>

class TestHouseholdList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameAndAddress_data();
    void nameAndAddress();
    void listShowsOneVolumeByPosition();
    void blankTypeOrVolumeGivesEmptyList_data();
    void blankTypeOrVolumeGivesEmptyList();
    void memberLines();
    void filterLists();
    void reentrantCallsAreServedOnceMore();
};

using Fields = QHash<QString, QString>;

void TestHouseholdList::nameAndAddress_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Field names carry the block's digit. The address joins the non-blank parts with labels such
    // as str., nr., bl. and ap., skips blank values, and keeps a value's own leading blank: ' A2'
    // gives 'bl. A2'. With no name field, the name is empty.
    QTest::newRow("type 1, street and number")
        << 1 << Fields{{"NUME1", "POPESCU ION"}, {"STRADA1", "Morii"}, {"NR1", "12"}} << "POPESCU ION"
        << "str.Morii nr.12";
    QTest::newRow("type 1, blank field skipped, value kept as written")
        << 1 << Fields{{"STRADA1", "Morii"}, {"NR1", "   "}, {"BLOC1", " A2"}, {"APART1", "3"}} << ""
        << "str.Morii bl. A2 ap.3";
    QTest::newRow("type 2, domicile elsewhere")
        << 2 << Fields{{"NUME1", "ION"}, {"JUD2", "Cluj"}, {"LOC2", "Dej"}, {"ETAJ2", "1"}} << "ION"
        << "jud.Cluj loc.Dej et.1";
    // Type 3 takes its name from NUME3 and its address only from block-3 fields, so NUME1 and
    // STRADA1 are ignored here.
    QTest::newRow("type 3 uses its own block")
        << 3 << Fields{{"NUME1", "X"}, {"NUME3", "SC AGRO SRL"}, {"STRADA1", "Morii"}, {"SCARA3", "B"}}
        << "SC AGRO SRL"
        << "sc.B";
    // Type 4 reads name and seat from block 4; a row with no address field gives an empty address.
    QTest::newRow("type 4 name and seat")
        << 4 << Fields{{"NUME4", "SA FERMA"}, {"JUD4", "Alba"}, {"NR4", "7"}} << "SA FERMA"
        << "jud.Alba nr.7";
    QTest::newRow("no address") << 1 << Fields{{"NUME1", "A"}} << "A"
                                << "";
}

void TestHouseholdList::nameAndAddress()
{
    QFETCH(int, type);
    QFETCH(Fields, fields);
    QFETCH(QString, name);
    QFETCH(QString, address);
    // FieldReader is a callback, so the two pure functions are tested against a hash instead of a
    // database row. A column missing from the hash reads as an empty string.
    const FieldReader read = [&](const QString &c) { return fields.value(c); };
    QCOMPARE(HouseholdName(type, read), name);
    QCOMPARE(HouseholdAddress(type, read), address);
}

void TestHouseholdList::listShowsOneVolumeByPosition()
{
    TestContext t;
    QList<qint64> ids;
    // Positions are created out of order (3, 1, 2), and two other volumes are added. The checks
    // below therefore show that requery keeps only MORII type 1 volume 1 and sorts by position.
    // ids[1] is the household at position 1.
    MakeVolume(t.ctx, Vol("MORII", 1, 1, 100, 1, "9"), {3, 1, 2}, &ids);
    MakeVolume(t.ctx, Vol("MORII", 1, 2, 100, 1, "9"), {1});
    MakeVolume(t.ctx, Vol("MORII", 4, 1, 100, 1, "9"), {1});
    // Only position 1 gets a name, address, ROL and PAG, so row 0 can be checked column by column
    // against the composed texts.
    t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'POPESCU ION', STRADA1 = 'Morii', NR1 = '12', "
                  "ROL = 'R1', PAG = 4 WHERE IDID = ?",
                  {ids[1]});
    HouseholdList list;
    list.requery(t.ctx.db, "MORII", "1", "1");
    QCOMPARE(list.rowCount(), 3);
    // Six visible columns. text() still reaches fields that have no column, such as NRFILE, SIRUTA
    // and localit, which come from the values given to Vol.
    QCOMPARE(list.columnCount(), 6);
    QCOMPARE(list.text(0, "POZ"), QStringLiteral("1"));
    QCOMPARE(list.text(2, "POZ"), QStringLiteral("3"));
    QCOMPARE(list.idid(0), ids[1]);
    // rowOf maps an IDID back to its row: position 3 is row 2, and an unknown IDID gives -1.
    QCOMPARE(list.rowOf(ids[0]), 2);
    QCOMPARE(list.rowOf(-5), -1);
    const QStringList shown = {"1", "POPESCU ION", "R1", "str.Morii nr.12", "NU", "4"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(list.data(list.index(0, c)).toString(), shown[c]);
    QCOMPARE(list.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Domiciliul"));
    QVERIFY(list.data(list.index(0, 0), Qt::FontRole).value<QFont>().bold());
    QCOMPARE(list.text(0, "NRFILE"), QStringLiteral("100"));
    QCOMPARE(list.text(0, "SIRUTA"), QStringLiteral("9"));
    QCOMPARE(list.text(0, "localit"), QStringLiteral("MORII"));

    // Requerying the same model for type 4 replaces the three rows with that volume's single
    // household.
    list.requery(t.ctx.db, "MORII", "4", "1");
    QCOMPARE(list.rowCount(), 1);
}

void TestHouseholdList::blankTypeOrVolumeGivesEmptyList_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("volume");
    QTest::newRow("blank type") << "MORII"
                                << ""
                                << "1";
    QTest::newRow("blank volume") << "MORII"
                                  << "1"
                                  << "";
    QTest::newRow("blank locality") << ""
                                    << "1"
                                    << "1";
    QTest::newRow("not a number") << "MORII"
                                  << "1"
                                  << "x";
}

void TestHouseholdList::blankTypeOrVolumeGivesEmptyList()
{
    QFETCH(QString, locality);
    QFETCH(QString, type);
    QFETCH(QString, volume);
    TestContext t;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1});
    HouseholdList list;
    list.requery(t.ctx.db, "MORII", "1", "1");
    QCOMPARE(list.rowCount(), 1);
    // The list is filled first, so an empty result proves the previous rows were cleared, not
    // merely never loaded.
    list.requery(t.ctx.db, locality, type, volume);
    QCOMPARE(list.rowCount(), 0);
}

void TestHouseholdList::memberLines()
{
    TestContext t;
    QList<qint64> ids;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1}, &ids);
    Database &db = t.ctx.db;
    // Row 1 of 2011 gets an initial. Rows 3 and 2 are inserted out of order, one with a blank
    // initial and one with an empty initial, plus a 2012 row that must not appear.
    db.exec("UPDATE Cap1 SET NUME = 'POPESCU', INIT = 'I', PRENUME = 'Ion' WHERE IDID = ? AND ANUL = 2011",
            {ids[0]});
    db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, INIT, PRENUME) VALUES "
            "(?, 2011, 3, 'POPESCU', ' ', 'Dan'), (?, 2011, 2, 'POPESCU', '', 'Maria'), "
            "(?, 2012, 2, 'ALTUL', '', 'Anul')",
            {ids[0], ids[0], ids[0]});
    // Lines come sorted by RAND as 'n. surname first-name'. The initial gets a dot only when it is
    // not blank. The unnamed 2010 head still gives a line, '1.  '. An unknown IDID gives no lines.
    QCOMPARE(MemberLines(db, ids[0], "2011"),
             QStringList({"1. POPESCU I. Ion", "2. POPESCU Maria", "3. POPESCU Dan"}));
    QCOMPARE(MemberLines(db, ids[0], "2010"), QStringList({"1.  "}));
    QCOMPARE(MemberLines(db, 999, "2011"), QStringList());
}

void TestHouseholdList::filterLists()
{
    TestContext t;
    MakeVolume(t.ctx, Vol("MORII", 3, 10), {1});
    MakeVolume(t.ctx, Vol("MORII", 1, 10), {1});
    MakeVolume(t.ctx, Vol("MORII", 1, 2), {1});
    MakeVolume(t.ctx, Vol("DEAL", 1, 7), {1});
    Database &db = t.ctx.db;
    // Localities and types come sorted, each once. VolumeNumbers orders numerically within one
    // locality and type (2 before 10) and gives nothing for an empty type. AllVolumeNumbers lists
    // each number once across localities in text order, so 10 comes before 2.
    QCOMPARE(VolumeLocalities(db), QStringList({"DEAL", "MORII"}));
    QCOMPARE(VolumeTypes(db, "MORII"), QStringList({"1", "3"}));
    QCOMPARE(VolumeNumbers(db, "MORII", "1"), QStringList({"2", "10"}));
    QCOMPARE(VolumeNumbers(db, "MORII", ""), QStringList());
    QCOMPARE(AllVolumeNumbers(db), QStringList({"10", "2", "7"}));
}

void TestHouseholdList::reentrantCallsAreServedOnceMore()
{
    // CountedEntry is expected to run a function at once when idle. A call made while it runs is
    // only noted, and after the running function returns, one more run serves every noted call
    // together.
    CountedEntry entry;
    int runs = 0;
    std::function<void()> handler = [&] {
        entry.run([&] {
            ++runs;
            // The two nested calls made during the first run produce exactly one further run, so
            // runs ends at 2. running() is true inside a run and false after.
            if (runs == 1) { // two more calls arrive while the first runs
                handler();
                handler();
                QVERIFY(entry.running());
            }
        });
    };
    handler();
    QCOMPARE(runs, 2);
    QVERIFY(!entry.running());

    // A failing run does not block the next ones.
    try {
        // The exception leaves run, and the next handler call still runs, so the busy state is
        // cleared even when the function throws.
        entry.run([] { throw SqlError("x"); });
    } catch (const SqlError &) {
    }
    handler();
    QCOMPARE(runs, 3);
}

QTEST_GUILESS_MAIN(TestHouseholdList)
#include "tst_householdlist.moc"
