/*
 * Tests for storing chapters without the window: StoreChapter and LoadChapter as a round trip,
 * SaveChapter as the clerk's save (rules, the chapter record, chapter 3 fed from 2a, and a history
 * entry), the chapter 3 lease recomputation from Cap2b parcels, and the chapter 12 and 13
 * mentions. init gives each test a fresh context holding a two-household volume with no history
 * entries, and cleanup drops it. A SaveChapter call takes the edited data, the data as last shown,
 * the edited cell and a SaveTarget that names the household in the history text. Failures reach
 * the tests as thrown SqlError or HouseholdGone.
 */
#include "chapters/chapterrules.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "chapters/mentions.h"
#include "households/householdfixture.h"
#include "support/testfolders.h"

#include <QtTest>

namespace {

const Chapter &chapter(const QString &id)
{
    return *ChapterCatalogue::instance().chapter(id);
}

// The locality, type, volume, position and name fill the history text, as in "loc.MORII TIP 1
// Vol.3 Poz.12 : POPESCU ION".
SaveTarget target(qint64 idid, int year = 2011)
{
    return {idid, year, "MORII", "1", "3", "12", "POPESCU ION"};
}

// Distinct values in every number and text cell, as a clerk could have entered them.
ChapterData filled(const Chapter &c)
{
    ChapterData d(c);
    for (int f = 0; f < c.families.size(); ++f) {
        for (int row = 1; row <= c.rowCount(); ++row) {
            const QString &name = c.families.at(f).name;
            if (c.kindAt(name, row) == ValueKind::FreeText)
                d.setText(name, row, QStringLiteral("t\"%1 %2").arg(name).arg(row));
            else
                d.setValueAt(f, row, row * 100 + f + 1);
        }
    }
    return d;
}

// Compares both the number and the text of every family and row; a single difference returns
// false.
bool sameValues(const ChapterData &a, const ChapterData &b)
{
    const Chapter &c = a.chapter();
    for (int f = 0; f < c.families.size(); ++f)
        for (int row = 1; row <= c.rowCount(); ++row)
            if (a.valueAt(f, row) != b.valueAt(f, row) ||
                a.text(c.families.at(f).name, row) != b.text(c.families.at(f).name, row))
                return false;
    return true;
}

} // namespace

class TestChapterSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyChapterStoresWhatItHolds_data();
    void everyChapterStoresWhatItHolds();
    void forestsKeepOtherYears();
    void yearWithoutRecordIsInserted_data();
    void yearWithoutRecordIsInserted();
    void chapter2aFeedsChapter3();
    void historyEntry_data();
    void historyEntry();
    void warningsDoNotStopTheSave();
    void chapter4cReadsTheGardensOfChapter2a();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void chapter3FromParcels();
    void mentions_data();
    void mentions();
    void deletedHouseholdGetsNothing_data();
    void deletedHouseholdGetsNothing();
    void twoWorkstationsKeepBothCells();

private:
    // Recreated by init for every test slot, so each slot starts from the same empty volume.
    std::unique_ptr<TestContext> m_t;
    QList<qint64> m_ids;
    Database &db() { return m_t->ctx.db; }
};

void TestChapterSave::init()
{
    m_t = std::make_unique<TestContext>();
    m_ids.clear();
    MakeVolume(m_t->ctx, Vol("MORII", 1, 3), {12, 13}, &m_ids);
    // Clears the volume's own entry, so history counts below start at 0.
    db().exec("DELETE FROM Log"); // the volume's own entry
}

void TestChapterSave::cleanup()
{
    m_t.reset();
}

void TestChapterSave::everyChapterStoresWhatItHolds_data()
{
    QTest::addColumn<QString>("id");
    for (const Chapter &c : ChapterCatalogue::instance().chapters())
        QTest::newRow(qPrintable(c.id)) << c.id;
}

void TestChapterSave::everyChapterStoresWhatItHolds()
{
    QFETCH(QString, id);
    const ChapterData d = filled(chapter(id));
    StoreChapter(db(), d, m_ids[0], 2011);
    const ChapterData back = LoadChapter(db(), chapter(id), m_ids[0], 2011);
    QVERIFY(sameValues(d, back));
    // The other household and the other years keep their zeros.
    QVERIFY(sameValues(ChapterData(chapter(id)), LoadChapter(db(), chapter(id), m_ids[1], 2011)));
    // Year-bound chapters also leave 2012 empty; chapter 2c's rows are shared by all years and are
    // not checked there.
    if (chapter(id).yearBound)
        QVERIFY(sameValues(ChapterData(chapter(id)), LoadChapter(db(), chapter(id), m_ids[0], 2012)));
}

// Chapter 2c's rows serve every year; each year has its own group II column.
void TestChapterSave::forestsKeepOtherYears()
{
    ChapterData d(chapter("2c"));
    d.setText("PROPRIET", 1, "ION");
    d.setValue("TOTAL", 1, 5000);
    d.setValue("S", 1, 3000);
    // Each save writes only its own year's S column: 2012 lands in S3 and 2014 in S5, and the text
    // stays shared.
    StoreChapter(db(), d, m_ids[0], 2012);
    d.setValue("S", 1, 4000);
    StoreChapter(db(), d, m_ids[0], 2014);
    QCOMPARE(db().scalar("SELECT S3 FROM Cap2c WHERE IDID = ? AND RAND = 1", {m_ids[0]}).toInt(), 3000);
    QCOMPARE(db().scalar("SELECT S5 FROM Cap2c WHERE IDID = ? AND RAND = 1", {m_ids[0]}).toInt(), 4000);
    const ChapterData y2012 = LoadChapter(db(), chapter("2c"), m_ids[0], 2012);
    QCOMPARE(y2012.value("S", 1), qint64(3000));
    QCOMPARE(y2012.text("PROPRIET", 1), QStringLiteral("ION"));
    // Both saves reuse the same 20 rows of 2c; no rows are added for the second year.
    QCOMPARE(Count(db(), "Cap2c", "IDID = ?", {m_ids[0]}), 20);
}

void TestChapterSave::yearWithoutRecordIsInserted_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("4b") << "4b";
    QTest::newRow("2a with chapter 3") << "2a";
    QTest::newRow("2c") << "2c";
}

// A year the household has no record for keeps what the clerk typed: the record is created.
void TestChapterSave::yearWithoutRecordIsInserted()
{
    QFETCH(QString, id);
    const Chapter &c = chapter(id);
    // Year-bound chapters lose their 2011 record, and 2a's chapter 3 record goes too. Chapter 2c
    // instead loses its rows after row 3.
    if (c.yearBound) {
        db().exec(QStringLiteral("DELETE FROM \"%1\" WHERE IDID = ? AND ANUL = 2011").arg(c.table),
                  {m_ids[0]});
        db().exec("DELETE FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]});
    } else {
        db().exec("DELETE FROM Cap2c WHERE IDID = ? AND RAND > 3", {m_ids[0]});
    }
    const ChapterData shown = LoadChapter(db(), c, m_ids[0], 2011);
    ChapterData d = shown;
    // Picks a number family that has grid columns: index 3 for 2c, 1 for 2a, and the first
    // otherwise.
    const ValueFamily &f = c.families.at(id == "2c" ? 3 : id == "2a" ? 1 : 0);
    // Grid row 4 is stored row 5, which the check below reads back.
    SetCell(d, f.gridColumns.first(), 4, "7");
    SaveChapter(m_t->ctx, d, shown, {f.gridColumns.first(), 4}, target(m_ids[0]));
    const ChapterData back = LoadChapter(db(), c, m_ids[0], 2011);
    QVERIFY(back.value(f.name, 5) != 0);
    QVERIFY(sameValues(d, back));
    if (id == "2a")
        QCOMPARE(db().scalar("SELECT S1 FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]}).toLongLong(),
                 d.value("LOC", 10));
    // After the save, a year-bound chapter has exactly one 2011 record again and 2c its full 20
    // rows.
    QCOMPARE(Count(db(), c.table, c.yearBound ? "IDID = ? AND ANUL = 2011" : "IDID = ?", {m_ids[0]}),
             c.yearBound ? 1 : 20);
}

void TestChapterSave::chapter2aFeedsChapter3()
{
    // Presets chapter 3's rows 4 and 11, then recomputes the totals, so S17 has more to add than
    // the 2a value alone.
    db().exec("UPDATE Cap3 SET S4 = 3000, S11 = 1000 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]});
    RecomputeCap3Totals(db(), m_ids[0], 2011);
    const ChapterData shown = LoadChapter(db(), chapter("2a"), m_ids[0], 2011);
    ChapterData d = shown;
    SetCell(d, 4, 0, "5"); // 5 ha of arable land in the locality
    const QStringList warnings = SaveChapter(m_t->ctx, d, shown, {4, 0}, target(m_ids[0]));
    QVERIFY(warnings.isEmpty());
    QCOMPARE(d.value("LOC", 10), qint64(50000));
    const ChapterData cap3 = LoadChapter(db(), chapter("3"), m_ids[0], 2011);
    QCOMPARE(cap3.value("S", 1), qint64(50000));
    // S17 = S1 + S2 - S9, with S2 from row 4 and S9 from row 11: 50000 + 3000 - 1000.
    QCOMPARE(cap3.value("S", 17), qint64(50000 + 3000 - 1000));
    const ChapterData stored = LoadChapter(db(), chapter("2a"), m_ids[0], 2011);
    QCOMPARE(stored.value("TOT", 18), qint64(50000));
    QCOMPARE(stored.value("EXTRA", 1), qint64(50000));
    // Other years of the household are not touched.
    QCOMPARE(LoadChapter(db(), chapter("3"), m_ids[0], 2012).value("S", 1), qint64(0));
}

void TestChapterSave::historyEntry_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    const QString prefix = "Modificare la loc.MORII TIP 1 Vol.3 Poz.12 : POPESCU ION";
    // The row passed in is written as it is, the zero-based grid row. Chapters 12 and 13 give no
    // row and end with a dot.
    QTest::newRow("2a") << "2a" << 3 << prefix + " CAP.2A, randul 3";
    QTest::newRow("2c") << "2c" << 0 << prefix + " CAP.2c), randul 0";
    QTest::newRow("3") << "3" << 9 << prefix + " CAP.3, randul 9";
    QTest::newRow("4a") << "4a" << 120 << prefix + " CAP.4a, randul 120";
    QTest::newRow("5d") << "5d" << 2 << prefix + " CAP.5d, randul 2";
    QTest::newRow("10a") << "10a" << 1 << prefix + " CAP.10 a), randul 1";
    QTest::newRow("10b") << "10b" << 5 << prefix + " CAP.10 b), randul 5";
    QTest::newRow("11") << "11" << 18 << prefix + " CAP.11, randul 18";
    QTest::newRow("12") << "12" << 0 << prefix + " CAP.12.";
    QTest::newRow("13") << "13" << 0 << prefix + " CAP.13.";
}

void TestChapterSave::historyEntry()
{
    QFETCH(QString, id);
    QFETCH(int, row);
    QFETCH(QString, text);
    QCOMPARE(ChapterHistoryText(target(m_ids[0]), id, row), text);
    // Chapters 12 and 13 are stored through SaveMentions; every other chapter saves an empty edit
    // at the given row. Either way exactly one entry must be written.
    if (id == "12" || id == "13") {
        SaveMentions(m_t->ctx, id, {"x"}, target(m_ids[0]));
    } else {
        ChapterData d(chapter(id));
        SaveChapter(m_t->ctx, d, ChapterData(chapter(id)), {2, row}, target(m_ids[0]));
    }
    QCOMPARE(LogTexts(db()), QStringList{text});
}

// Consistency warnings are shown, and the chapter is stored all the same.
void TestChapterSave::warningsDoNotStopTheSave()
{
    ChapterData d(chapter("3"));
    d.setValue("S", 10, 20000);
    // S10 = 20000 makes S9 = 20000 and S17 = 0 + 0 - 20000. The negative row produces a warning
    // but is stored all the same.
    const QStringList warnings =
        SaveChapter(m_t->ctx, d, ChapterData(chapter("3")), {2, 9}, target(m_ids[0]));
    QCOMPARE(warnings, QStringList{"Randul 17 este incorect!!"});
    QCOMPARE(db().scalar("SELECT S17 FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]}).toLongLong(),
             qint64(-20000));

    ChapterData c8(chapter("8"));
    c8.setValue("SEMI", 5, 4);
    // Chapter 8's row 9 comes out as 0 - 4 = -4 and is stored with its warning.
    QCOMPARE(SaveChapter(m_t->ctx, c8, ChapterData(chapter("8")), {2, 4}, target(m_ids[0])),
             QStringList{"Valoare anormala la Randul 9 !!"});
    QCOMPARE(db().scalar("SELECT SEMI9 FROM Cap8 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]}).toLongLong(),
             qint64(-4));
    QCOMPARE(LogTexts(db()).size(), 2);
}

void TestChapterSave::chapter4cReadsTheGardensOfChapter2a()
{
    // 1200 m² of gardens in 2a. In chapter 4c's units this matches 120000, so the first save warns
    // of nothing.
    db().exec("UPDATE Cap2a SET LOC9 = 1200 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]});
    ChapterData d(chapter("4c"));
    d.setValue("S", 2, 120000);
    QCOMPARE(SaveChapter(m_t->ctx, d, ChapterData(chapter("4c")), {2, 1}, target(m_ids[0])), QStringList());
    const ChapterData shown = d;
    d.setValue("S", 3, 100);
    // Adding 100 makes the total 120100, which no longer matches 2a; the warning is returned and
    // the new total is stored.
    QCOMPARE(SaveChapter(m_t->ctx, d, shown, {2, 2}, target(m_ids[0])),
             QStringList{"Suprafata totala difera de cea de la Cap.2a), cod 9 = 1200 mp!"});
    QCOMPARE(db().scalar("SELECT S1 FROM Cap4c WHERE IDID = ? AND ANUL = 2011", {m_ids[0]}).toLongLong(),
             qint64(120100));
}

void TestChapterSave::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("failingStep");
    // Each step is made to fail in turn: the chapter's own record, chapter 3 after it, and the
    // history entry written last.
    QTest::newRow("the chapter's own record") << "UPDATE ON Cap2a";
    QTest::newRow("chapter 3 after chapter 2a") << "UPDATE ON Cap3";
    QTest::newRow("the history entry, last") << "INSERT ON Log";
}

// A failure in the middle of a save leaves the tables and the history as they were.
void TestChapterSave::failedSaveLeavesNothing()
{
    QFETCH(QString, failingStep);
    ChapterData first(chapter("2a"));
    SetCell(first, 4, 1, "2");
    // The first save succeeds before the failure is injected, so the snapshot holds real values
    // and one history entry.
    SaveChapter(m_t->ctx, first, ChapterData(chapter("2a")), {4, 1}, target(m_ids[0]));
    InjectWriteFailure(db(), "injected", failingStep, false);
    const QString before = Snapshot(db());

    const ChapterData shown = LoadChapter(db(), chapter("2a"), m_ids[0], 2011);
    ChapterData d = shown;
    SetCell(d, 4, 0, "9");
    bool failed = false;
    try {
        SaveChapter(m_t->ctx, d, shown, {4, 0}, target(m_ids[0]));
    } catch (const SqlError &e) {
        failed = e.message().contains("disc plin");
    }
    QVERIFY(failed);
    // A depth of 0 shows the transaction was closed even though the save threw.
    QCOMPARE(db().transactionDepth(), 0);
    QCOMPARE(Snapshot(db()), before);
    QCOMPARE(LogTexts(db()).size(), 1);
    // The caller's data keeps its computed total, 9 ha = 90000, even though nothing was stored.
    QCOMPARE(d.value("TOT", 1), qint64(90000)); // the grid keeps what it computed
}

void TestChapterSave::chapter3FromParcels()
{
    // Parcels of 2011: two of household 0 leased to household 1, one kept, one of 2012.
    const auto parcel = [&](qint64 owner, int year, int rand, int in, int ex, qint64 lessee) {
        db().exec("INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN, SUPEX, IDCINEL) VALUES (?, ?, ?, ?, ?, ?)",
                  {owner, year, rand, in, ex, lessee});
    };
    parcel(m_ids[0], 2011, 1, 1000, 0, m_ids[1]);
    parcel(m_ids[0], 2011, 2, 0, 2500, m_ids[1]);
    // IDCINEL -1 means the parcel is leased to no one, so it counts for neither household.
    parcel(m_ids[0], 2011, 3, 4000, 0, -1);
    parcel(m_ids[0], 2012, 1, 9999, 0, m_ids[1]);
    // The lessee's chapter 3 starts from 10000 taken from its 2a, so received leases add on top of
    // that.
    SetCap3FromCap2a(db(), m_ids[1], 2011, 10000);
    RecomputeReceived(db(), m_ids[1], 2011);
    RecomputeGiven(db(), m_ids[0], 2011);
    const ChapterData given = LoadChapter(db(), chapter("3"), m_ids[0], 2011);
    const ChapterData received = LoadChapter(db(), chapter("3"), m_ids[1], 2011);
    // Received is the sum of inside and outside areas over the 2011 parcels leased to this
    // household: 1000 + 2500 = 3500. The 2012 parcel is left out.
    QCOMPARE(received.value("S", 3), qint64(3500));
    QCOMPARE(received.value("S", 2), qint64(3500));
    QCOMPARE(received.value("S", 17), qint64(13500));
    QCOMPARE(given.value("S", 10), qint64(3500));
    QCOMPARE(given.value("S", 9), qint64(3500));
    // On the owner's side the area goes out through rows 10 and 9, so S17 = 0 - 3500.
    QCOMPARE(given.value("S", 17), qint64(-3500));
    // A lease ended: the received area goes back to 0.
    db().exec("UPDATE Cap2b SET IDCINEL = -1 WHERE IDID = ?", {m_ids[0]});
    RecomputeReceived(db(), m_ids[1], 2011);
    QCOMPARE(LoadChapter(db(), chapter("3"), m_ids[1], 2011).value("S", 17), qint64(10000));
}

void TestChapterSave::mentions_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    // 250 characters in all, with blanks in the middle, so a split into 120-character rows gives
    // 120, 120 and 10.
    const QString long250 = QString(100, 'a') + QString(20, ' ') + QString(130, 'b');
    QTest::newRow("250 characters in pieces of 120")
        << QStringList{long250} << QStringList{long250.left(120), long250.mid(120, 120), long250.mid(240)};
    QTest::newRow("two lines") << QStringList{"Vanzare 2011", "act \"12\" 'x'"}
                               << QStringList{"Vanzare 2011~act \"12\" 'x'"};
    QTest::newRow("empty lines at the end are dropped") << QStringList{"a", "", ""} << QStringList{"a"};
    QTest::newRow("no text") << QStringList{} << QStringList{};
}

void TestChapterSave::mentions()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    // A first save with different text shows that the second one replaces the old rows and does
    // not add to them.
    SaveMentions(m_t->ctx, "12", {"old text that goes"}, target(m_ids[0]));
    SaveMentions(m_t->ctx, "12", lines, target(m_ids[0]));
    QStringList stored;
    QSqlQuery q = db().query("SELECT RAND, OBS FROM Cap12 WHERE IDID = ? ORDER BY RAND", {m_ids[0]});
    int expectRand = 1;
    while (q.next()) {
        // RAND numbers the stored rows from 1 without gaps.
        QCOMPARE(q.value(0).toInt(), expectRand++);
        stored << q.value(1).toString();
    }
    QCOMPARE(stored, rows);
    QStringList back = lines;
    while (!back.isEmpty() && back.last().isEmpty())
        back.removeLast();
    // Loading gives back the lines without the trailing empty ones, which are never stored.
    QCOMPARE(LoadMentions(db(), "Cap12", m_ids[0]), back);
    QCOMPARE(Count(db(), "Cap13"), 0);
    QCOMPARE(SplitMentionText("a~b~"), QStringList({"a", "b"}));
}

void TestChapterSave::deletedHouseholdGetsNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("2a with chapter 3") << "2a";
    QTest::newRow("2c") << "2c";
    QTest::newRow("7") << "7";
    QTest::newRow("12") << "12";
}

// The window still shows a household another workstation has deleted: a save writes nothing,
// and no row of that key comes back to be counted in totals or to block the next new household.
void TestChapterSave::deletedHouseholdGetsNothing()
{
    QFETCH(QString, id);
    const bool mentions = id == "12";
    const Chapter *c = mentions ? nullptr : &chapter(id);
    // The data is loaded while the household still exists, as the window would still show it.
    const ChapterData shown = c ? LoadChapter(db(), *c, m_ids[0], 2011) : ChapterData();
    {
        // The deleting workstation closes at the end of the block, before this context tries to
        // save.
        OtherWorkstation other(m_t->folders);
        NoBusySteps none;
        PositionStore(other.ctx).DeletePosition(m_ids[0], false, none);
    }
    const int logBefore = LogTexts(db()).size();
    bool gone = false;
    try {
        if (mentions) {
            SaveMentions(m_t->ctx, id, {"vanzare"}, target(m_ids[0]));
        } else {
            ChapterData d = shown;
            const ValueFamily &f = c->families.at(id == "2c" ? 3 : id == "2a" ? 1 : 0);
            SetCell(d, f.gridColumns.first(), 0, "3");
            SaveChapter(m_t->ctx, d, shown, {f.gridColumns.first(), 0}, target(m_ids[0]));
        }
    } catch (const HouseholdGone &e) {
        gone = e.message().contains("stearsa sau schimbata de alt calculator");
    }
    QVERIFY(gone);
    // No household table keeps a row under the deleted id, so a save that fails leaves nothing
    // behind to be counted.
    for (const QString &table : HouseholdTables())
        QCOMPARE(Count(db(), table, "IDID = ?", {m_ids[0]}), 0);
    QCOMPARE(LogTexts(db()).size(), logBefore);
    // The lease recomputation of a lessee deleted meanwhile creates no record either.
    RecomputeReceived(db(), m_ids[0], 2012);
    QCOMPARE(Count(db(), "Cap3", "IDID = ?", {m_ids[0]}), 0);
}

// Two clerks edit different cells of one household's chapter at the same time: both keep their
// work, and the computed rows add up both.
void TestChapterSave::twoWorkstationsKeepBothCells()
{
    OtherWorkstation other(m_t->folders);
    // Both workstations load before either one saves, so each works from the same stale state.
    const ChapterData shownHere = LoadChapter(db(), chapter("2a"), m_ids[0], 2011);
    const ChapterData shownThere = LoadChapter(other.ctx.db, chapter("2a"), m_ids[0], 2011);
    ChapterData here = shownHere;
    ChapterData there = shownThere;
    SetCell(here, 4, 0, "5");  // arable land, 5 ha
    SetCell(there, 4, 1, "2"); // pastures, 2 ha
    SaveChapter(m_t->ctx, here, shownHere, {4, 0}, target(m_ids[0]));
    SaveChapter(other.ctx, there, shownThere, {4, 1}, target(m_ids[0]));
    const ChapterData stored = LoadChapter(db(), chapter("2a"), m_ids[0], 2011);
    QCOMPARE(stored.value("LOC", 1), qint64(50000));
    QCOMPARE(stored.value("LOC", 2), qint64(20000));
    // The computed rows include both clerks' cells, 50000 + 20000, not only those of the last
    // save.
    QCOMPARE(stored.value("LOC", 10), qint64(70000));
    QCOMPARE(stored.value("TOT", 18), qint64(70000));
    QCOMPARE(db().scalar("SELECT S1 FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {m_ids[0]}).toLongLong(),
             qint64(70000));
    // The second window shows what is stored, the other clerk's cell included.
    QVERIFY(sameValues(there, stored));
}

QTEST_MAIN(TestChapterSave)
#include "tst_chaptersave.moc"
