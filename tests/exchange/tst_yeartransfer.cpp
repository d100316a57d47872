/*
 * Tests the copy of a year's household data into another year, and the vine copy that moves
 * plantations to bearing. init builds a small commune whose households have 2010 values in every
 * chapter and some 2011 values that a copy must replace. The helpers read rows with the year
 * column left out, so the rows of a source year and a target year can be compared directly. Each
 * test either drives the full entry point under recorded messages and progress, or calls
 * TransferYears itself with a selection and a set of chapters.
 */
#include "exchange/ui/mutaanf.h"
#include "exchange/yeartransfer.h"
#include "households/householdfixture.h"
#include "households/windowscript.h"
#include "support/testfolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

namespace {

// The source and target years used by every transfer below.
constexpr int From = 2010;
constexpr int To = 2011;

// Every row of a household in a table for a year (or in a table without years), as text, each
// value but the year: what a copy must reproduce.
QStringList rows(Database &db, const QString &table, qint64 idid, int year)
{
    // A table with an ANUL column gets its rows filtered to the one year; a table without one
    // returns the household's rows of all years.
    const bool yearBound = FindTable(table)->column("ANUL") != nullptr;
    // Ordering by RAND, where the table has it, keeps the list order stable, so two lists can be
    // compared element by element.
    QSqlQuery q =
        db.query(QStringLiteral("SELECT * FROM \"%1\" WHERE IDID = ?").arg(table) +
                     (yearBound ? QStringLiteral(" AND ANUL = ?") : QString()) +
                     (FindTable(table)->column("RAND") ? QStringLiteral(" ORDER BY RAND") : QString()),
                 yearBound ? QVariantList{idid, year} : QVariantList{idid});
    QStringList list;
    while (q.next()) {
        QStringList values;
        // ANUL is skipped so that a 2010 row and its 2011 copy give the same text.
        for (int i = 0; i < q.record().count(); ++i)
            if (q.record().fieldName(i).compare(QLatin1String("ANUL"), Qt::CaseInsensitive) != 0)
                values << q.value(i).toString();
        // Each row becomes one string of values joined by '|'.
        list << values.join('|');
    }
    return list;
}

// Reads one column of a household's row for a year as an integer.
qint64 value(Database &db, const QString &table, const QString &column, qint64 idid, int year)
{
    return db
        .scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE IDID = ? AND ANUL = ?").arg(column, table),
                {idid, year})
        .toLongLong();
}

// The assignments are placed into the SQL text as written, so callers pass ready SQL such as "S1 =
// 100".
void set(Database &db, const QString &table, qint64 idid, int year, const QString &assignments)
{
    db.exec(QStringLiteral("UPDATE \"%1\" SET %2 WHERE IDID = ? AND ANUL = ?").arg(table, assignments),
            {idid, year});
}

// The tables a transfer copies as they are, and the two it rolls forward.
const QStringList Plain = {"Cap1",  "Cap2a", "Cap2b",  "Cap2bTitulari", "Cap3",  "Cap4a",
                           "Cap4b", "Cap4c", "Cap5a",  "Cap5b",         "Cap5c", "Cap5d",
                           "Cap6",  "Cap9",  "Cap10a", "Cap10b",        "Cap11"};

} // namespace

// Test fixture that rebuilds the commune for each test and records household ids under the letters
// A to D. Its helpers snapshot a household-year across every year-bound chapter, so a test can
// assert that nothing changed.
class TestYearTransfer : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestContext> m_t;
    // Letter of a household (A, B, C, D) to its IDID.
    QHash<QString, qint64> m_id;
    Database &db() { return m_t->ctx.db; }
    // Every row of every year-bound table of a household for a year, by table.
    QStringList snapshot(qint64 idid, int year)
    {
        QStringList all;
        // Cap7 and Cap8 are added to the plain tables, so a snapshot also covers the two
        // rolled-forward chapters.
        for (const QString &table : Plain + QStringList{"Cap7", "Cap8"})
            all << table + ": " + rows(db(), table, idid, year).join(" / ");
        // Chapter 2c: the year's own column of the 20 rows.
        QStringList forests;
        // Cap2c holds one column per year rather than an ANUL row, with S(year - 2009): 2010 reads
        // S1 and 2011 reads S2.
        QSqlQuery q = db().query(
            QStringLiteral("SELECT S%1 FROM Cap2c WHERE IDID = ? ORDER BY RAND").arg(year - 2009), {idid});
        while (q.next())
            forests << q.value(0).toString();
        all << "Cap2c: " + forests.join(' ');
        return all;
    }

private Q_SLOTS:
    // Runs before each test function, so each test starts from the same fresh data.
    void init();
    // Drops the whole context after each test, so no rows or settings carry over.
    void cleanup() { m_t.reset(); }

    void copiesEveryChapterAndRollsAnimalsForward();
    void copiesOnlyTheChosenHouseholdsAndChapters_data();
    void copiesOnlyTheChosenHouseholdsAndChapters();
    void failureStopsAtTheHouseholdAndKeepsItAsItWas();
    void windowChecksTheYears();
    void vineCopy_data();
    void vineCopy();
};

// A small commune: MORII 1/1 positions 1 (A), 2 (B), 3 (C) and DEALU 1/1 position 1 (D). Every
// household has values of 2010 in every chapter, and 2011 values that a copy must replace.
void TestYearTransfer::init()
{
    // The context owns the database; db() and every helper go through it.
    m_t = std::make_unique<TestContext>();
    QList<qint64> morii;
    QList<qint64> dealu;
    MakeVolume(m_t->ctx, Vol("MORII", 1, 1), {1, 2, 3}, &morii);
    MakeVolume(m_t->ctx, Vol("DEALU", 1, 1), {1}, &dealu);
    // morii follows the positions 1, 2, 3 given to MakeVolume, so its first entry is A.
    m_id = {{"A", morii[0]}, {"B", morii[1]}, {"C", morii[2]}, {"D", dealu[0]}};
    int n = 0;
    for (const qint64 idid : {m_id["A"], m_id["B"], m_id["C"], m_id["D"]}) {
        ++n;
        set(db(), "Cap1", idid, From,
            QStringLiteral("NUME = 'POP%1', PRENUME = 'Ion', CNP = '1700101%1'").arg(n));
        // A second 2010 member row with a birth date, to check that dates and text survive the
        // copy.
        db().exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD, DENUM, DATAN) VALUES (?, ?, 2, ?, "
                  "'Ana', "
                  "'2', 'sotie', '1975-03-02')",
                  {idid, From, QStringLiteral("POP%1").arg(n)});
        // Row 3 exists only in 2011; a full copy must remove it.
        db().exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME) VALUES (?, ?, 3, 'VECHI')", {idid, To});
        set(db(), "Cap2a", idid, From,
            QStringLiteral("TOT1 = %1, LOC1 = %1, TOT4 = 5000, TOT6 = 1000").arg(n * 1000));
        db().exec("INSERT INTO Cap2b (IDID, ANUL, RAND, ACT, DATAELIB, CATEG, SUPIN, SUPEX, IDCINEL) VALUES "
                  "(?, ?, 1, "
                  "'TP 12', '2004-05-06', 1, 2500, 0, -1)",
                  {idid, From});
        db().exec("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, ?, 1, 'POP ION')",
                  {idid, From});
        // Likewise, a 2011-only row 7 in Cap2b that the copy must drop.
        db().exec("INSERT INTO Cap2b (IDID, ANUL, RAND, ACT, CATEG, SUPIN) VALUES (?, ?, 7, 'VECHI', 2, 1)",
                  {idid, To});
        // With S1 = RAND * 10, S1 sums to 10 * 210 over RAND 1..20, S2 (2011) is 7 and S3 is 5 in
        // each row.
        db().exec("UPDATE Cap2c SET S1 = RAND * 10, S2 = 7, S3 = 5 WHERE IDID = ?", {idid});
        set(db(), "Cap3", idid, From, QStringLiteral("S1 = %1").arg(n * 100));
        set(db(), "Cap3", idid, To, "S1 = 999");
        set(db(), "Cap4a", idid, From, "S2 = 400, S1 = 400, S166 = 3");
        set(db(), "Cap5a", idid, From, "R2 = 4, T22 = 6");
        set(db(), "Cap7", idid, From, "SEMI1 = 3, SEMII1 = 5, SEMI72 = 1, SEMII72 = 2");
        set(db(), "Cap7", idid, To, "SEMI1 = 77");
        set(db(), "Cap8", idid, From,
            "SEMI1 = 2, SEMII1 = 3, SEMI5 = 4, SEMII5 = 6, SEMI9 = 8, SEMII9 = 12, SEMII79 = 9");
        set(db(), "Cap10b", idid, From, "TS1 = 11, POC20 = 12");
        set(db(), "Cap11", idid, From, "S1 = 150, DET1 = 'casa', FISIER = 'casa.jpg'");
    }
}

void TestYearTransfer::copiesEveryChapterAndRollsAnimalsForward()
{
    ScriptedMessages messages;
    RecordedProgress progress;
    QHash<qint64, QStringList> before;
    // Keep the 2010 state to prove afterwards that the source year is left as it was.
    for (const qint64 idid : m_id)
        before[idid] = snapshot(idid, From);

    TransferRequest request;
    request.source = From;
    request.target = To;
    // No selection and no chapter list are set, so this is the transfer of every household and
    // chapter.
    QVERIFY(RunYearTransfer(m_t->ctx, request));

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Copiere Date pe 2011"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Datele au fost copiate cu succes!"));
    QCOMPARE(progress.description, QStringLiteral("Copii datele in 2011"));
    // Four steps are recorded here, with the four households made in init; the bar is hidden again
    // at the end.
    QCOMPARE(progress.steps, 4);
    QVERIFY(!progress.visible);
    QCOMPARE(LogTexts(db()).last(), QStringLiteral("Copiere date din anul 2010 in anul 2011"));
    // The LASTPACK setting reads 0 after the transfer.
    QCOMPARE(m_t->ctx.settings.ReadDataNumber("CONST", "LASTPACK"), 0.0);

    for (const qint64 idid : m_id) {
        // Every plain table's 2011 rows must then equal its 2010 rows.
        QCOMPARE(snapshot(idid, From), before[idid]); // the source year is not touched
        for (const QString &table : Plain)
            QCOMPARE(rows(db(), table, idid, To), rows(db(), table, idid, From));
    }
    // The expected target rows of A, written out.
    const qint64 a = m_id["A"];
    // Two rows (1 and 2), not three: row 3, which existed only in 2011, is gone.
    QCOMPARE(rows(db(), "Cap1", a, To).size(), 2); // the old member row 3 of 2011 went
    QCOMPARE(
        db().scalar("SELECT NUME || ' ' || PRENUME || ' ' || DATAN FROM Cap1 WHERE IDID = ? AND ANUL = ? AND "
                    "RAND = 2",
                    {a, To})
            .toString(),
        QStringLiteral("POP1 Ana 1975-03-02"));
    QCOMPARE(
        db().scalar(
                "SELECT ACT || ' ' || DATAELIB || ' ' || SUPIN || ' ' || IDCINEL FROM Cap2b WHERE IDID = ? "
                "AND ANUL = ?",
                {a, To})
            .toString(),
        QStringLiteral("TP 12 2004-05-06 2500 -1"));
    QCOMPARE(value(db(), "Cap3", "S1", a, To), qint64(100));
    QCOMPARE(value(db(), "Cap11", "S1", a, To), qint64(150));
    // Chapter 2c: the 2011 column takes the 2010 one, the 2012 column stays.
    QCOMPARE(db().scalar("SELECT SUM(S2) FROM Cap2c WHERE IDID = ?", {a}).toInt(), 10 * (20 * 21 / 2));
    QCOMPARE(db().scalar("SELECT SUM(S3) FROM Cap2c WHERE IDID = ?", {a}).toInt(), 20 * 5);
    // Chapter 7: both semesters start from the second one's figures.
    QCOMPARE(value(db(), "Cap7", "SEMI1", a, To), qint64(5));
    QCOMPARE(value(db(), "Cap7", "SEMII1", a, To), qint64(5));
    QCOMPARE(value(db(), "Cap7", "SEMI72", a, To), qint64(2));
    // Chapter 8: each group opens with the closing stock; the year's movements start empty.
    for (const char *column : {"SEMI1", "SEMII1", "SEMI9", "SEMII9"})
        QCOMPARE(value(db(), "Cap8", column, a, To), qint64(12));
    // From SEMII9 = 12, rows 1 and 9 open at 12 in both semesters; rows 5 are cleared, and rows 72
    // and 79 take SEMII79's 9.
    QCOMPARE(value(db(), "Cap8", "SEMI5", a, To), qint64(0));
    QCOMPARE(value(db(), "Cap8", "SEMII5", a, To), qint64(0));
    QCOMPARE(value(db(), "Cap8", "SEMI72", a, To), qint64(9));
    QCOMPARE(value(db(), "Cap8", "SEMII72", a, To), qint64(9));
    QCOMPARE(value(db(), "Cap8", "SEMII79", a, To), qint64(9));
}

void TestYearTransfer::copiesOnlyTheChosenHouseholdsAndChapters_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<int>("position");
    // A 1-based index into the 19 chapter boxes, or 0 to leave the chapter list unset.
    QTest::addColumn<int>("onlyBox"); // 0: every box
    QTest::addColumn<QStringList>("copied");

    QTest::newRow("one locality") << "DEALU" << 0 << 0 << QStringList{"D"};
    // Position 2 exists only in MORII, since DEALU has position 1 alone, so only B matches.
    QTest::newRow("one position") << "" << 2 << 0 << QStringList{"B"};
    // Box 5 is the one the row name calls chapter 3; only Cap3 is copied, and only for MORII's
    // three households.
    QTest::newRow("chapter 3 only") << "MORII" << 0 << 5 << QStringList{"A", "B", "C"};
}

void TestYearTransfer::copiesOnlyTheChosenHouseholdsAndChapters()
{
    QFETCH(QString, locality);
    QFETCH(int, position);
    QFETCH(int, onlyBox);
    QFETCH(QStringList, copied);
    QHash<qint64, QStringList> before;
    for (const qint64 idid : m_id)
        before[idid] = snapshot(idid, To);

    TransferRequest request;
    request.source = From;
    request.target = To;
    if (!locality.isEmpty())
        request.selection.locality = locality;
    if (position)
        request.selection.position = position;
    if (onlyBox) {
        // Exactly one box is ticked out of 19.
        request.chapters = QList<bool>(19, false);
        request.chapters[onlyBox - 1] = true;
    }
    NoBusySteps none;
    // Called directly with NoBusySteps, so no message or progress window is involved.
    TransferYears(db(), SelectTransferHouseholds(db(), request.selection), request, none);

    for (auto it = m_id.cbegin(); it != m_id.cend(); ++it) {
        const qint64 idid = it.value();
        // A household outside the selection must keep its whole 2011 state.
        if (!copied.contains(it.key())) {
            QCOMPARE(snapshot(idid, To), before[idid]);
            continue;
        }
        // For the chosen chapter the copy must match. In the first snapshot entry, mid(6) drops
        // the "Cap1: " prefix, so the 2011 Cap1 rows taken before the run are what an unticked
        // chapter must still show.
        QCOMPARE(rows(db(), "Cap3", idid, To), rows(db(), "Cap3", idid, From));
        if (onlyBox) // the chapters not chosen keep their 2011 rows
            QCOMPARE(rows(db(), "Cap1", idid, To), before[idid].first().mid(6).split(" / "));
        else
            QCOMPARE(rows(db(), "Cap1", idid, To), rows(db(), "Cap1", idid, From));
    }
}

// A failure at B, after some of its chapters were written: A stays copied, B and C as they were.
void TestYearTransfer::failureStopsAtTheHouseholdAndKeepsItAsItWas()
{
    ScriptedMessages messages;
    RecordedProgress progress;
    QHash<qint64, QStringList> before;
    for (const qint64 idid : m_id)
        before[idid] = snapshot(idid, To);
    // The write fails only for B's 2011 inserts into Cap3, after some of B's other chapters may
    // already be written.
    InjectWriteFailure(db(), "full_disk", "INSERT ON Cap3", false,
                       QStringLiteral("NEW.IDID = %1 AND NEW.ANUL = %2").arg(m_id["B"]).arg(To), "disk full");

    TransferRequest request;
    request.source = From;
    request.target = To;
    // Only MORII is selected, so A, B and C are in scope and D is not.
    request.selection.locality = QStringLiteral("MORII");
    QVERIFY(!RunYearTransfer(m_t->ctx, request));

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Copiere An"));
    // The message names B's position, says B and those after it are unchanged, and counts the one
    // household already copied.
    QVERIFY2(messages.shown[0].text.startsWith(
                 "Copierea s-a oprit la gospodaria loc.MORII TIP 1 Vol.1 Poz.2, care a "
                 "ramas cum era, la fel ca toate cele de dupa ea.\rGospodariile dinaintea "
                 "ei (1) au fost copiate.\r"),
             qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains("disk full"));
    QVERIFY(!progress.visible);
    QCOMPARE(rows(db(), "Cap1", m_id["A"], To), rows(db(), "Cap1", m_id["A"], From));
    // SEMI1 = 5 shows A's chapter 7 was also rolled forward before the stop.
    QCOMPARE(value(db(), "Cap7", "SEMI1", m_id["A"], To), qint64(5));
    // B and C are as they were, and D, outside the selection, is too.
    for (const char *name : {"B", "C", "D"})
        QCOMPARE(snapshot(m_id[name], To), before[m_id[name]]);
    QVERIFY(LogTexts(db()).last().startsWith("Copiere date din anul 2010 in anul 2011, oprita la loc.MORII"));
}

void TestYearTransfer::windowChecksTheYears()
{
    ScriptedMessages messages;
    RecordedHints hints;
    TMutaAnF window;
    const QStringList years = {"2010", "2011", "2012", "2013", "2014"};
    bool leftOpen = false;
    std::optional<TransferRequest> got;
    {
        // Both years on the first one: refused at the target year.
        auto guard =
            ActOnDialog([](QDialog *d) { d->findChild<QPushButton *>("MemoBut")->click(); }, &leftOpen);
        // The guard acts on the dialog once it is shown; leftOpen records whether it was still
        // open when the guard ran.
        got = window.ChooseYears(years, LoadTransferLists(db()));
    }
    // A refused combination leaves the window open and returns no request; the hint points at the
    // target year box.
    QVERIFY(leftOpen && !got);
    QCOMPARE(hints.shown.size(), 1);
    QCOMPARE(hints.shown[0].control.data(), static_cast<QWidget *>(window.InAnul));
    QCOMPARE(hints.shown[0].text, QStringLiteral("Combinatia asta de ani este incorecta!"));
    // The locality list starts with the "any" entry, followed by DEALU.
    QCOMPARE(window.Localit->itemText(0), TransferAny);
    QCOMPARE(window.Localit->itemText(1), QStringLiteral("DEALU"));
    // The position list offers "any" plus each position 1, 2 and 3 found in the commune.
    QCOMPARE(window.Poz->count(), 4); // any, 1, 2, 3

    // Typed: 2012 as source (Enter goes on), 2011 as target, then one chapter unticked. An earlier
    // target asks first; No keeps the window open, Yes accepts.
    messages.answer(ResNo);
    // Answers are consumed in order: the first confirmation gets No, the second Yes.
    messages.answer(ResYes);
    {
        // Focus starts on the source box, and Return moves it to the target box.
        auto guard = ActOnDialog([](QDialog *d) {
            auto *w = qobject_cast<TMutaAnF *>(d);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DinAnul));
            // Two Down presses move the source from 2010 to 2012; one Down on the target gives
            // 2011.
            QTest::keyClick(w->DinAnul, Qt::Key_Down);
            QTest::keyClick(w->DinAnul, Qt::Key_Down);
            QTest::keyClick(w->DinAnul, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->InAnul));
            QTest::keyClick(w->InAnul, Qt::Key_Down);
            // Unticks box 15, which shows up below as chapters[14] being false.
            w->CheckBoxes[14]->click();
            // The first click is answered No and the window stays visible; the second is answered
            // Yes and accepts.
            w->MemoBut->click();
            QVERIFY(w->isVisible());
            w->MemoBut->click();
        });
        got = window.ChooseYears(years, LoadTransferLists(db()));
    }
    QVERIFY(got);
    QCOMPARE(got->source, 2012);
    QCOMPARE(got->target, 2011);
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Sigur copiem datele din anul 2012 in anul 2011?"));
    // 18 of the 19 boxes remain ticked.
    QCOMPARE(got->chapters.count(true), 18);
    QVERIFY(!got->chapters[14]);
    QVERIFY(!got->selection.locality && !got->selection.type && !got->selection.volume &&
            !got->selection.position);
}

void TestYearTransfer::vineCopy_data()
{
    QTest::addColumn<qint64>("vines");
    QTest::addColumn<qint64>("hops");
    QTest::addColumn<qint64>("bearing");

    // TOT5 becomes TOT4 - TOT6, here 5000 - 1000 = 4000; when they are equal it becomes 0.
    QTest::newRow("row 06 within row 04") << qint64(5000) << qint64(1000) << qint64(4000);
    QTest::newRow("row 06 equal to row 04") << qint64(5000) << qint64(5000) << qint64(0);
    // When TOT6 exceeds TOT4, TOT5 keeps its preset 777.
    QTest::newRow("row 06 above row 04: left alone") << qint64(5000) << qint64(6000) << qint64(777);
}

void TestYearTransfer::vineCopy()
{
    QFETCH(qint64, vines);
    QFETCH(qint64, hops);
    QFETCH(qint64, bearing);
    ScriptedMessages messages;
    const qint64 a = m_id["A"];
    set(db(), "Cap2a", a, To,
        QStringLiteral("TOT4 = %1, LOC4 = %1, TOT6 = %2, LOC6 = %2, TOT5 = 777, LOC5 = 777")
            .arg(vines)
            .arg(hops));
    set(db(), "Cap2a", a, From, "TOT5 = 1");
    // The context's selected year is set to the one given to RunVineCopy.
    m_t->ctx.selectedYear = "2011";
    QVERIFY(RunVineCopy(m_t->ctx, To));
    // TOT5 and LOC5 of A's 2011 row get the same result.
    QCOMPARE(value(db(), "Cap2a", "TOT5", a, To), bearing);
    QCOMPARE(value(db(), "Cap2a", "LOC5", a, To), bearing);
    // The 2010 row, with TOT5 = 1, must not change.
    QCOMPARE(value(db(), "Cap2a", "TOT5", a, From), qint64(1)); // another year is not touched
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Copiere vie pe rod"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Via a fost pusa toata pe rod!"));
}

QTEST_MAIN(TestYearTransfer)
#include "tst_yeartransfer.moc"
