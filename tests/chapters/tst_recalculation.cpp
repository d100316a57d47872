/*
 * Tests recalculating chapter 2a and chapter 3 land areas from parcels on a small commune of five
 * households that initTestCase builds once. Each case runs inside a transaction opened in init and
 * rolled back in cleanup, so one case's recalculation or added volumes never reach the next. The
 * file-local helpers insert parcels, set stored chapter columns, and read a chapter 2a row back as
 * five numbers for comparison. Other cases cover selecting households, rollback when one household
 * fails, the settings text, labels and log text, the selection dialog, and a whole run started
 * from the register window.
 */
#include "chapters/recalculation.h"
#include "chapters/ui/recalcselect.h"
#include "households/householdfixture.h"
#include "households/householdlist.h"
#include "households/windowscript.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Every parcel and stored value is written under this year unless a call passes another, and every
// recalculation here runs for it.
constexpr int Year = 2011;

// Adds a Cap2b parcel and its Cap2bTitulari holder row ("TITULAR <rand>"), both keyed by IDID,
// ANUL and RAND; the fixture passes -1 as lessee for a parcel leased to no one, or a household id,
// as with A's row 2 leased to B.
void parcel(Database &db, qint64 idid, int rand, int category, qint64 inside, qint64 outside, qint64 lessee,
            int year = Year)
{
    // C's 2012 parcel reuses RAND 1 of its 2011 arable parcel, so only ANUL tells the two apart.
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, CATEG, SUPIN, SUPEX, IDCINEL) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {idid, year, rand, category, inside, outside, lessee});
    db.exec("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, ?, ?, ?)",
            {idid, year, rand, QStringLiteral("TITULAR %1").arg(rand)});
}

// Stored chapter values, the way a clerk left them: "TOT5=3000" and the like.
void stored(Database &db, const QString &table, qint64 idid, const QStringList &assignments)
{
    // "TOT5=3000" sets column TOT5 to 3000 on the household's Year record; this only updates, so a
    // household with no record for Year is left without one.
    for (const QString &a : assignments) {
        const QStringList parts = a.split('=');
        // Table and column names go into the text; only the value and the keys are bound.
        db.exec(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE IDID = ? AND ANUL = ?").arg(table, parts[0]),
                {parts[1].toLongLong(), idid, Year});
    }
}

// A null result, such as a missing record, reads as 0 through toLongLong, which the 2012 check
// relies on.
qint64 value(Database &db, const QString &table, const QString &column, qint64 idid, int year = Year)
{
    return db
        .scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE IDID = ? AND ANUL = ?").arg(column, table),
                {idid, year})
        .toLongLong();
}

// Appends the row number to each prefix without zero padding (row 1 reads TOT1, row 12 TOT12),
// matching the column names that stored() writes.
QString row2a(Database &db, qint64 idid, int row)
{
    QStringList v;
    for (const char *f : {"TOT", "LOC", "ALTE", "INTRA", "EXTRA"})
        v << QString::number(value(db, "Cap2a", QString::fromLatin1(f) + QString::number(row), idid));
    return v.join(' ');
}

} // namespace

// A small commune worked out by hand:
//   A (MORII 1/1 poz 1): ALTE01 1000; stored vines on fruit 05 = 3000, hops 06 = 1000, orchards on
//     fruit 08 = 500, forests 12 = 800. Parcels: arable 2000 in + 3000 out (the second leased
//     to B), vines 5000 out, orchard 700 in, forest 600 out. Chapter 3 stored S4 200, S11 100.
//   B (poz 2): no parcels; stored pasture 02 = 9999, ALTE03 400, vines on fruit 05 = 300.
//   C (poz 3): arable 100 in (before its vines), vines 2000 in, garden 1200 in leased to itself,
//     water 300 out, stored hops 06 = 1500 in; a 2012 parcel that must not count.
//   D (poz 4): no chapter 2a record; arable 1000 out.
//   E (DEALU 2/1 poz 1): arable 500 in; outside a MORII selection.
class TestRecalculation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void cap2aFromParcels_data();
    void cap2aFromParcels();
    void cap3FromParcels_data();
    void cap3FromParcels();
    void onlyChapter3LeavesChapter2a();
    void failureNamesTheHouseholdAndKeepsIt();
    void selection_data();
    void selection();
    void singleHouseholdWithBlankLocalityIsNone();
    void settings_data();
    void settings();
    void labelsAndHistory();
    void dialogNeedsAChapter();
    void wholeRunFromTheRegisterWindow();

private:
    // Recalculates every MORII household for Year; the default {} recalculates both chapters,
    // since cap3FromParcels gets chapter 3 values from it.
    void recalcMorii(const RecalcChapters &chapters = {});
    // Holds the context and its database from initTestCase until cleanupTestCase resets it.
    std::unique_ptr<TestContext> m_t;
    // Maps the letters A to E of the commune to household ids.
    QHash<QString, qint64> m_id;
    Database &db() { return m_t->ctx.db; }
};

// Every case works inside a transaction that its end rolls back: the commune is built once.
void TestRecalculation::init()
{
    // Anything a case changes in the database, including volumes added in selection, is undone by
    // the rollback in cleanup.
    db().begin();
}

void TestRecalculation::cleanup()
{
    db().rollback();
}

void TestRecalculation::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    // The selected year is kept as text and must match Year.
    m_t->ctx.selectedYear = QString::number(Year);
    QList<qint64> ids;
    // Positions 1 to 4 come back in order and become A to D.
    MakeVolume(m_t->ctx, Vol("MORII", 1, 1), {1, 2, 3, 4}, &ids);
    QList<qint64> other;
    MakeVolume(m_t->ctx, Vol("DEALU", 2, 1), {1}, &other);
    m_id = {{"A", ids[0]}, {"B", ids[1]}, {"C", ids[2]}, {"D", ids[3]}, {"E", other[0]}};
    const qint64 A = m_id["A"], B = m_id["B"], C = m_id["C"], D = m_id["D"], E = m_id["E"];

    // Rows 05, 06, 08 and 12 hold fruit-based values that recalculation keeps or cuts; ALTE1 1000
    // is area in other localities, added into TOT1.
    stored(db(), "Cap2a", A,
           {"ALTE1=1000", "TOT1=1000", "TOT5=3000", "LOC5=3000", "EXTRA5=3000", "TOT6=1000", "LOC6=1000",
            "EXTRA6=1000", "TOT8=500", "LOC8=500", "EXTRA8=500", "TOT12=800", "LOC12=800", "EXTRA12=800"});
    stored(db(), "Cap3", A, {"S4=200", "S11=100"});
    parcel(db(), A, 1, 1, 2000, 0, -1);
    // Leased to B: it counts in A's chapter 2a and A's chapter 3 gives it, while B's chapter 3
    // receives 3000.
    parcel(db(), A, 2, 1, 0, 3000, B);
    parcel(db(), A, 3, 4, 0, 5000, -1);
    parcel(db(), A, 4, 5, 700, 0, -1);
    parcel(db(), A, 5, 7, 0, 600, -1);

    stored(db(), "Cap2a", B,
           {"TOT2=9999", "LOC2=9999", "INTRA2=9999", "ALTE3=400", "TOT3=400", "TOT5=300", "LOC5=300",
            "INTRA5=300"});

    stored(db(), "Cap2a", C, {"TOT6=1500", "LOC6=1500", "INTRA6=1500"});
    parcel(db(), C, 1, 1, 100, 0, -1);
    parcel(db(), C, 2, 4, 2000, 0, -1);
    parcel(db(), C, 3, 6, 1200, 0, C);
    parcel(db(), C, 4, 11, 0, 300, -1);
    // Must not count: C's 2011 arable stays 100, not 10099.
    parcel(db(), C, 1, 1, 9999, 0, -1, 2012);

    // With no chapter 2a record, D checks that recalculation fills chapter 3 without creating one.
    db().exec("DELETE FROM Cap2a WHERE IDID = ?", {D});
    parcel(db(), D, 1, 1, 0, 1000, -1);

    // In DEALU, so a MORII selection leaves all of E's values at 0.
    parcel(db(), E, 1, 1, 500, 0, -1);
}

void TestRecalculation::cleanupTestCase()
{
    m_t.reset();
}

void TestRecalculation::recalcMorii(const RecalcChapters &chapters)
{
    RecalcSelection s;
    s.locality = QStringLiteral("MORII");
    // Progress steps are discarded here.
    NoBusySteps none;
    RecalculateHouseholds(db(), SelectRecalcHouseholds(db(), s), Year, chapters, none);
}

void TestRecalculation::cap2aFromParcels_data()
{
    QTest::addColumn<QString>("household");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected"); // TOT LOC ALTE INTRA EXTRA
    // Parcels 2000 in plus 3000 out give LOC 5000; with ALTE1 1000 that is TOT 6000.
    QTest::newRow("A arable: parcels plus other localities") << "A" << 1 << "6000 5000 1000 2000 3000";
    QTest::newRow("A vines") << "A" << 4 << "5000 5000 0 0 5000";
    QTest::newRow("A vines on fruit survive") << "A" << 5 << "3000 3000 0 0 3000";
    QTest::newRow("A hops survive") << "A" << 6 << "1000 1000 0 0 1000";
    QTest::newRow("A orchard") << "A" << 7 << "700 700 0 700 0";
    QTest::newRow("A orchard on fruit survives") << "A" << 8 << "500 500 0 0 500";
    // LOC 10700 = arable 5000 + vines 5000 + orchard 700, and TOT adds the other-localities 1000;
    // fruit rows 05, 06 and 08 are not added.
    QTest::newRow("A agricultural total") << "A" << 10 << "11700 10700 0 2700 8000";
    QTest::newRow("A forest") << "A" << 11 << "600 600 0 0 600";
    // The stored 800 is cut to 600, the forest area of row 11.
    QTest::newRow("A forests cut to row 11") << "A" << 12 << "600 600 0 0 600";
    QTest::newRow("A non-agricultural") << "A" << 17 << "600 600 0 0 600";
    // 11700 agricultural plus 600 forest gives 12300.
    QTest::newRow("A whole area") << "A" << 18 << "12300 11300 0 2700 8600";
    QTest::newRow("B pasture without parcels is cleared") << "B" << 2 << "0 0 0 0 0";
    QTest::newRow("B hayfield keeps other localities") << "B" << 3 << "400 0 400 0 0";
    // The stored 300 falls to 0 because B has no vines in row 04.
    QTest::newRow("B vines on fruit held to an empty row 04") << "B" << 5 << "0 0 0 0 0";
    // Only the 400 in other localities remains; the 9999 pasture was cleared.
    QTest::newRow("B agricultural total") << "B" << 10 << "400 0 0 0 0";
    QTest::newRow("C arable before the vines") << "C" << 1 << "100 100 0 100 0";
    QTest::newRow("C vines") << "C" << 4 << "2000 2000 0 2000 0";
    QTest::newRow("C hops survive arable first") << "C" << 6 << "1500 1500 0 1500 0";
    QTest::newRow("C gardens") << "C" << 9 << "1200 1200 0 1200 0";
    // 100 arable + 2000 vines + 1200 gardens; the 1500 hops are not added.
    QTest::newRow("C agricultural total") << "C" << 10 << "3300 3300 0 3300 0";
    QTest::newRow("C water") << "C" << 16 << "300 300 0 0 300";
    QTest::newRow("C whole area") << "C" << 18 << "3600 3600 0 3300 300";
    QTest::newRow("E outside the selection") << "E" << 1 << "0 0 0 0 0";
}

void TestRecalculation::cap2aFromParcels()
{
    QFETCH(QString, household);
    QFETCH(int, row);
    QFETCH(QString, expected);
    // Each data row recalculates afresh, since cleanup rolls the previous one back.
    recalcMorii();
    QCOMPARE(row2a(db(), m_id[household], row), expected);
    // The next year is not touched.
    QCOMPARE(value(db(), "Cap2a", "TOT1", m_id["C"], 2012), qint64(0));
}

void TestRecalculation::cap3FromParcels_data()
{
    QTest::addColumn<QString>("household");
    QTest::addColumn<QString>("expected"); // S1 S2 S3 S9 S10 S17
    QTest::newRow("A gives a parcel on lease") << "A"
                                               << "10700 200 0 3100 3000 7800";
    QTest::newRow("B receives it") << "B"
                                   << "0 3000 3000 0 0 3000";
    QTest::newRow("C leases to itself: given, not received") << "C"
                                                             << "3300 0 0 1200 1200 2100";
    // D's S1 comes from its 1000 outside arable parcel alone.
    QTest::newRow("D without chapter 2a") << "D"
                                          << "1000 0 0 0 0 1000";
    QTest::newRow("E outside the selection") << "E"
                                             << "0 0 0 0 0 0";
}

void TestRecalculation::cap3FromParcels()
{
    QFETCH(QString, household);
    QFETCH(QString, expected);
    recalcMorii();
    QStringList v;
    for (const char *s : {"S1", "S2", "S3", "S9", "S10", "S17"})
        v << QString::number(value(db(), "Cap3", QString::fromLatin1(s), m_id[household]));
    QCOMPARE(v.join(' '), expected);
    QCOMPARE(Count(db(), "Cap2a", "IDID = ?", {m_id["D"]}), 0); // no record is made
}

void TestRecalculation::onlyChapter3LeavesChapter2a()
{
    // The whole database is compared afterwards to prove the run wrote something.
    const QString before = Snapshot(db());
    const QString arable = row2a(db(), m_id["A"], 1);
    // Only chapter 3: A's row 1 and B's 9999 pasture stay as stored, yet S1 still reaches 10700,
    // which is not in A's stored chapter 2a.
    recalcMorii({false, true});
    QCOMPARE(row2a(db(), m_id["A"], 1), arable);
    QCOMPARE(row2a(db(), m_id["B"], 2), QStringLiteral("9999 9999 0 9999 0"));
    QCOMPARE(value(db(), "Cap3", "S1", m_id["A"]), qint64(10700));
    QVERIFY(Snapshot(db()) != before);
}

void TestRecalculation::failureNamesTheHouseholdAndKeepsIt()
{
    // Every Cap3 update for B fails, so the run stops at the second household.
    InjectWriteFailure(db(), "stopB", "UPDATE ON Cap3", false,
                       QStringLiteral("NEW.IDID = %1").arg(m_id["B"]));
    // Taken while init's transaction is open; the run must leave the nesting as it found it, even
    // when it throws.
    const int depth = db().transactionDepth();
    const QString bBefore = row2a(db(), m_id["B"], 2);
    const QString cBefore = row2a(db(), m_id["C"], 1);
    RecalcSelection s;
    s.locality = QStringLiteral("MORII");
    CountingBusy busy;
    try {
        RecalculateHouseholds(db(), SelectRecalcHouseholds(db(), s), Year, {}, busy);
        QFAIL("the failure was not reported");
    } catch (const RecalcFailure &f) {
        QCOMPARE(f.household.idid, m_id["B"]);
        // One household, A, was finished before the failure.
        QCOMPARE(f.done, 1);
        QVERIFY(f.text().contains(QStringLiteral("loc.MORII TIP 1 Vol.1 Poz.2")));
        QVERIFY(f.text().contains(QStringLiteral("disc plin")));
    }
    // The maximum is the four MORII households, and only A's step was counted.
    QCOMPARE(busy.maximum, 4);
    QCOMPARE(busy.steps, 1);
    QCOMPARE(row2a(db(), m_id["A"], 1), QStringLiteral("6000 5000 1000 2000 3000")); // done before
    QCOMPARE(row2a(db(), m_id["B"], 2), bBefore); // its chapter 2a went back with its chapter 3
    QCOMPARE(row2a(db(), m_id["C"], 1), cBefore); // not reached
    QCOMPARE(db().transactionDepth(), depth);
}

void TestRecalculation::selection_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");
    // RecalcAny as locality matches every locality, including X and Y, which this case adds.
    QTest::newRow("everything") << RecalcAny << 0 << 0 << 0 << QStringList{"E", "A", "B", "C", "D", "X", "Y"};
    QTest::newRow("a locality") << "MORII" << 0 << 0 << 0 << QStringList{"A", "B", "C", "D", "X"};
    // X in MORII and Y in ALBA; with two results the order Y, X is compared as returned.
    QTest::newRow("type 2, volume 3, any locality") << RecalcAny << 2 << 3 << 0 << QStringList{"Y", "X"};
    QTest::newRow("one position") << "MORII" << 1 << 1 << 3 << QStringList{"C"};
    QTest::newRow("nothing") << "MORII" << 4 << 0 << 0 << QStringList{};
    // The quotes are matched as part of the locality value, so nothing is selected.
    QTest::newRow("a quote is a value") << "MORII' OR '1'='1" << 0 << 0 << 0 << QStringList{};
}

void TestRecalculation::selection()
{
    QFETCH(QString, locality);
    QFETCH(int, type);
    QFETCH(int, volume);
    QFETCH(int, position);
    QFETCH(QStringList, expected);
    QList<qint64> x, y;
    MakeVolume(m_t->ctx, Vol("MORII", 2, 3), {1}, &x);
    MakeVolume(m_t->ctx, Vol("ALBA", 2, 3), {1}, &y);
    QHash<QString, qint64> ids = m_id;
    ids.insert("X", x[0]);
    ids.insert("Y", y[0]);
    RecalcSelection s;
    s.locality = locality;
    // A zero in the data leaves the field unset, which selects any value.
    if (type)
        s.type = type;
    if (volume)
        s.volume = volume;
    if (position)
        s.position = position;
    QStringList got;
    for (const RecalcHousehold &h : SelectRecalcHouseholds(db(), s))
        got << ids.key(h.idid);
    if (expected.size() > 2) { // beyond the order shown by the two-household case
        got.sort();
        expected.sort();
    }
    QCOMPARE(got, expected);
}

void TestRecalculation::singleHouseholdWithBlankLocalityIsNone()
{
    QList<qint64> ids;
    MakeVolume(m_t->ctx, Vol("LUNCA", 3, 9), {1}, &ids);
    // Blanks the locality of the only type 3 volume, so its household must not be selected.
    db().exec("UPDATE Volume SET LOCALIT = '' WHERE TIPRA = 3");
    RecalcSelection s;
    s.type = 3;
    QVERIFY(SelectRecalcHouseholds(db(), s).isEmpty());
}

void TestRecalculation::settings_data()
{
    QTest::addColumn<QString>("cap2a");
    QTest::addColumn<QString>("cap3");
    QTest::addColumn<bool>("ticked2a");
    QTest::addColumn<bool>("ticked3");
    // Only "NU" unticks; an empty or unknown value ticks.
    QTest::newRow("never set: both ticked") << ""
                                            << "" << true << true;
    QTest::newRow("NU and DA") << "NU"
                               << "DA" << false << true;
    QTest::newRow("anything but NU ticks") << "xyz"
                                           << "NU" << true << false;
}

void TestRecalculation::settings()
{
    QFETCH(QString, cap2a);
    QFETCH(QString, cap3);
    QFETCH(bool, ticked2a);
    QFETCH(bool, ticked3);
    Settings &s = m_t->ctx.settings;
    s.WriteDataText("CONST", "Cap2aRecalc", cap2a);
    s.WriteDataText("CONST", "Cap3Recalc", cap3);
    const RecalcChapters read = ReadRecalcChapters(s);
    QCOMPARE(read.cap2a, ticked2a);
    QCOMPARE(read.cap3, ticked3);
    // Writes the opposite of what was read: an unticked chapter is saved as "NU", a ticked one as
    // "DA".
    QVERIFY(WriteRecalcChapters(s, {!ticked2a, !ticked3}));
    QCOMPARE(s.ReadDataText("CONST", "Cap2aRecalc"), ticked2a ? QStringLiteral("NU") : QStringLiteral("DA"));
    QCOMPARE(s.ReadDataText("CONST", "Cap3Recalc"), ticked3 ? QStringLiteral("NU") : QStringLiteral("DA"));
}

void TestRecalculation::labelsAndHistory()
{
    QCOMPARE(RecalcChapterLabel({true, true}), QStringLiteral("Cap.2a) si Cap.3"));
    QCOMPARE(RecalcChapterLabel({true, false}), QStringLiteral("Cap.2a)"));
    QCOMPARE(RecalcChapterLabel({false, true}), QStringLiteral("Cap.3"));
    QCOMPARE(RecalcLogText({false, true}, RecalcAny, "2", "3", RecalcAny),
             QStringLiteral("Recalculare Cap.3 loc.* indiferent * TIP 2 Vol.3 Pozitia * indiferent *."));
}

void TestRecalculation::dialogNeedsAChapter()
{
    RecordedHints hints;
    TRecalcSelect dialog;
    bool leftOpen = false;
    std::optional<RecalcRequest> got;
    {
        // Unticks both chapters and clicks Recalc when the dialog opens; leftOpen reports that the
        // click did not close it.
        auto guard = ActOnDialog(
            [](QDialog *d) {
                auto *s = qobject_cast<TRecalcSelect *>(d);
                s->Cap2aR->setChecked(false);
                s->Cap3R->setChecked(false);
                s->findChild<QPushButton *>("RecalcBut")->click();
            },
            &leftOpen);
        // Position "9" is not in the position list, so Poz stays at index -1.
        got = dialog.RunRecalcSelect(LoadRecalcLists(db()), {"MORII", "1", "1", "9"}, {true, true});
    }
    QVERIFY(leftOpen);
    QVERIFY(!got);
    QCOMPARE(hints.shown.size(), 1);
    QCOMPARE(hints.shown[0].control.data(), static_cast<QWidget *>(dialog.Cap2aR));
    QCOMPARE(hints.shown[0].text, QStringLiteral("Trebuie sa alegeti macar un capitol de recalculat!"));
    // The lists start on the current place; a position missing from its list leaves it unselected.
    QCOMPARE(dialog.Localit->currentText(), QStringLiteral("MORII"));
    QCOMPARE(dialog.Localit->itemText(0), RecalcAny);
    QCOMPARE(dialog.Tip->currentText(), QStringLiteral("1"));
    QCOMPARE(dialog.Poz->currentIndex(), -1);
}

void TestRecalculation::wholeRunFromTheRegisterWindow()
{
    ScriptedMessages messages;
    TEvidente window(m_t->ctx);
    window.prepareRegister();
    // Opens the register on MORII type 1 volume 1 so the dialog starts on A's place.
    window.households()->requery(db(), "MORII", "1", "1");
    window.afterListOpen();
    QVERIFY(window.selectHousehold(m_id["A"]));
    // Clears the log so only this run's entry is compared.
    db().exec("DELETE FROM Log");
    // On the current household's volume with any position: four households, confirmed.
    auto guard = ActOnDialog([](QDialog *d) {
        auto *s = qobject_cast<TRecalcSelect *>(d);
        QCOMPARE(s->Poz->currentText(), QStringLiteral("1"));
        // Index 0 selects any position, so A to D are counted, as the confirmation text shows.
        s->Poz->setCurrentIndex(0);
        s->Cap2aR->setChecked(true);
        s->Cap3R->setChecked(false);
        s->findChild<QPushButton *>("RecalcBut")->click();
    });
    RunRecalculation(m_t->ctx, window);
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Recalculare Cap.2a)"));
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("Exista 4 gospodarii cu aceste conditii.\r\nLe recalculam ?"));
    QCOMPARE(messages.shown[1].text, QStringLiteral("Recalcularea s-a incheiat cu succes!"));
    QCOMPARE(LogTexts(db()),
             QStringList{"Recalculare Cap.2a) loc.MORII TIP 1 Vol.1 Pozitia * indiferent *."});
    QCOMPARE(row2a(db(), m_id["A"], 1), QStringLiteral("6000 5000 1000 2000 3000"));
    QCOMPARE(value(db(), "Cap3", "S1", m_id["A"]), qint64(0)); // chapter 3 was not chosen
    // Chapter 3 was unticked, so its setting is saved as "NU".
    QCOMPARE(m_t->ctx.settings.ReadDataText("CONST", "Cap3Recalc"), QStringLiteral("NU"));
    // The window must be enabled again after the run.
    QVERIFY(window.isEnabled());
}

QTEST_MAIN(TestRecalculation)
#include "tst_recalculation.moc"
