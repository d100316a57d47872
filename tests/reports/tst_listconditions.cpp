// The conditions of "Liste Diverse": the dialog that makes them, the table that keeps them, the
// selection they become and the workbook of the households selected.
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "reports/conditionlist.h"
#include "reports/listconditions.h"
#include "reports/listfixture.h"
#include "reports/ui/filtruadd.h"
#include "reports/ui/listewindow.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "widgets/ui/numericedit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Hint sink for one test: the constructor makes it the receiver of every hint and the destructor
// clears it again, so it must not outlive the test. Controls and texts are appended in the order
// the hints appear, so index n is the n-th hint. Tests read them with value(n), which gives an
// empty entry when fewer hints came, so a missing hint fails the comparison instead of crashing.
class HintRecorder : public HintSink
{
public:
    HintRecorder() { SetHintSink(this); }
    ~HintRecorder() override { SetHintSink(nullptr); }
    void show(QWidget *control, const QString &, const QString &text, HintStyle) override
    {
        controls << control;
        texts << text;
    }
    QList<QWidget *> controls;
    QStringList texts;
};

// Condition 1: 2A row 01 "Situat in localitate" from 1 to 5 ha; condition 2: chapter 7 row 03,
// first half-year, at least 10 heads; condition 3: chapter 9 row 02, at most 2 pieces.
QList<ListCondition> threeConditions()
{
    // Fields in order: key (0 until stored), chapter, row, column, description, lower bound, upper
    // bound. A zero bound leaves that side unchecked, so the second condition is only a minimum
    // and the third only a maximum, as the statement test below shows.
    return {{0, "2A", 1, 2, "cond1", 1, 5}, {0, "7", 3, 1, "cond2", 10, 0}, {0, "9", 2, 1, "cond3", 0, 2}};
}

// Values of 2011 per household: LOC1 (square metres), SEMI3, N2. 2012 holds values that would
// select everybody, to show the year is kept.
void fillChapters(AppContext &ctx, const ListCommune &c)
{
    // Worked example for h1: 25000 m² reads as 2.5 ha, inside 1–5; 12 heads meet the minimum of
    // 10; 1 piece is within the maximum of 2, so h1 meets all three. h2 fails only on land (6 ha)
    // and h4 only on land (0.5 ha), so they appear only when one condition is enough.
    const struct
    {
        qint64 idid;
        qint64 loc1, semi3, n2;
    } values[] = {{c.h1, 25000, 12, 1}, {c.h2, 60000, 20, 0}, {c.h3, 10000, 5, 3},
                  {c.h4, 5000, 10, 2},  {c.h5, 30000, 0, 5},  {c.h6, 20000, 15, 1}};
    for (const auto &v : values) {
        SetChapter(ctx, v.idid, 2011, "2a", {{"LOC", 1, v.loc1}});
        SetChapter(ctx, v.idid, 2011, "7", {{"SEMI", 3, v.semi3}});
        SetChapter(ctx, v.idid, 2011, "9", {{"N", 2, v.n2}});
        SetChapter(ctx, v.idid, 2012, "2a", {{"LOC", 1, 20000}});
        SetChapter(ctx, v.idid, 2012, "7", {{"SEMI", 3, 50}});
        SetChapter(ctx, v.idid, 2012, "9", {{"N", 2, 1}});
    }
}

// The household table is built first because the statement joins it under the name "Gospo" as
// alias A. An empty locality with type 0 filters on neither, as the data rows show. Names come
// back in statement order, and the comparison is order-sensitive.
QStringList selectedNames(Database &db, const QList<ListCondition> &conditions, const QString &locality,
                          int type, bool all)
{
    BuildHouseholdTable(db, locality, type);
    const BoundQuery q = BuildConditionQuery(conditions, "Gospo", 2011, all);
    QSqlQuery rows = db.query(q.sql, q.values);
    QStringList names;
    while (rows.next())
        names << rows.value("NUME").toString();
    return names;
}

// Moves by keyboard so the box reacts as it would to a user. Home goes to the first entry whatever
// was chosen before, then `index` presses of Down reach the 0-based position.
void choose(QComboBox *box, int index)
{
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// Select-all then Backspace empties the field first, so the typed text replaces the current value,
// such as the default "0", instead of being appended to it.
void typeBound(TNumericF *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

} // namespace

class TestListConditions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyChoiceReadsACatalogueColumn();
    void boundsAreChecked_data();
    void boundsAreChecked();
    void threeConditionsSelectExactlyTheExpectedHouseholds_data();
    void threeConditionsSelectExactlyTheExpectedHouseholds();
    void statementHoldsNoTypedTextAndSharesAliases();
    void conditionTableKeepsCounterKeysInOrder();
    void dialogKeepsItsChapterAndRefusesBadBounds();
    void listWindowWritesOneValueColumnPerCondition();
};

void TestListConditions::everyChoiceReadsACatalogueColumn()
{
    // Each of the 16 choices must name a catalogue chapter and offer one row label per catalogue
    // row. It must also have a non-empty column name for every pair of its columns and rows; col
    // counts from 1 to match the failure message.
    QCOMPARE(ConditionChapters().size(), 16);
    for (const ConditionChapter &c : ConditionChapters()) {
        const Chapter *chapter = ChapterCatalogue::instance().chapter(c.chapter);
        QVERIFY2(chapter, qPrintable(c.code));
        QCOMPARE(ConditionRowLabels(c).size(), chapter->rowCount());
        for (int col = 1; col <= c.columns.size(); ++col)
            for (int row = 1; row <= chapter->rowCount(); ++row)
                QVERIFY2(!chapter->columnName(c.columns.at(col - 1).family, row).isEmpty(),
                         qPrintable(QString("%1 column %2 row %3").arg(c.code).arg(col).arg(row)));
    }
    // Positions matter because the dialog tests pick chapters by index: here 1 is chapter 3's
    // entry and 13 is 10A; the dialog tests rely on 5 being 5A and 10 being chapter 7.
    QCOMPARE(ChapterCodeOfEntry(ConditionChapters().at(1).entry), QString("3"));
    QCOMPARE(ConditionChapters().at(13).code, QString("10A"));
    const ConditionChapter *c11 = ConditionChapterOf("11");
    // Areas in chapter 11 are divided by 100, so a stored 12050 reads as 120.50; codes and years
    // are kept whole.
    QCOMPARE(ConditionDivisor(*c11, 1, 1), 100); // square metres
    QCOMPARE(ConditionDivisor(*c11, 1, 2), 1);   // material code
    QCOMPARE(ConditionDivisor(*c11, 1, 12), 1);  // year
    QCOMPARE(ConditionDivisor(*c11, 1, 13), 100);
}

void TestListConditions::boundsAreChecked_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("minim");
    QTest::addColumn<double>("maxim");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("atMaxim");
    // Among these units only "BUC" demands whole numbers; "HA / BUC" and "capete" accept
    // fractions. A maximum below the minimum is not refused here. atMaxim says which field the
    // refusal points at, as the dialog test shows with the hint placed on Minim.
    QTest::newRow("both zero") << "HA" << 0.0 << 0.0 << "Nu ati specificat nicio valoare!" << false;
    QTest::newRow("5A minimum 2.5") << "BUC" << 2.5 << 0.0 << "Aici trebuie o valoare intreaga!" << false;
    QTest::newRow("9 maximum 2.5") << "BUC" << 1.0 << 2.5 << "Aici trebuie o valoare intreaga!" << true;
    QTest::newRow("5B trees 2.5") << "HA / BUC" << 2.5 << 0.0 << "" << false;
    QTest::newRow("heads 1.5") << "capete" << 0.0 << 1.5 << "" << false;
    QTest::newRow("maximum below minimum") << "HA" << 5.0 << 1.0 << "" << false;
}

void TestListConditions::boundsAreChecked()
{
    QFETCH(QString, unit);
    QFETCH(double, minim);
    QFETCH(double, maxim);
    QFETCH(QString, refusal);
    QFETCH(bool, atMaxim);
    const BoundsRefusal r = CheckBounds(unit, minim, maxim);
    // atMaxim carries meaning only with a refusal, so it is compared only when the bounds are
    // refused.
    QCOMPARE(r.text, refusal);
    if (!refusal.isEmpty())
        QCOMPARE(r.atMaxim, atMaxim);
}

void TestListConditions::threeConditionsSelectExactlyTheExpectedHouseholds_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("locality");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("names");
    // Only POPESCU meets all three; ZAHARIA does too but is cancelled.
    QTest::newRow("all must hold") << true << "" << 0 << QStringList{"POPESCU I. ION"};
    QTest::newRow("one is enough") << false << "" << 0
                                   << QStringList{"ANTON M. MARIA", "BRAD V. VASILE", "POPESCU I. ION",
                                                  "SC AGRO SRL", "CONSTANTIN P. PAUL"};
    QTest::newRow("one is enough, Deal, type 1")
        << false << "Deal" << 1 << QStringList{"ANTON M. MARIA", "BRAD V. VASILE", "POPESCU I. ION"};
    QTest::newRow("one is enough, type 3") << false << "" << 3 << QStringList{"SC AGRO SRL"};
}

void TestListConditions::threeConditionsSelectExactlyTheExpectedHouseholds()
{
    QFETCH(bool, all);
    QFETCH(QString, locality);
    QFETCH(int, type);
    QFETCH(QStringList, names);
    // A fresh context per data row, so the households and chapters of one row never reach the
    // next.
    TestContext t;
    fillChapters(t.ctx, MakeListCommune(t.ctx));
    QCOMPARE(selectedNames(t.ctx.db, threeConditions(), locality, type, all), names);
}

void TestListConditions::statementHoldsNoTypedTextAndSharesAliases()
{
    QList<ListCondition> c = threeConditions();
    // The added condition writes "2a" where the first wrote "2A", yet both land in the same join
    // B. Aliases therefore go by chapter regardless of case, one per chapter, in order of first
    // use. Its lone minimum 0.5 yields only a >= test, and all=false joins the tests with OR.
    c.insert(1, {0, "2a", 10, 4, "cond", 0.5, 0});
    const BoundQuery q = BuildConditionQuery(c, "Gospo", 2011, false);
    QVERIFY2(
        q.sql.contains("B.LOC1/10000.0 AS VAL1, B.INTRA10/10000.0 AS VAL2, C.SEMI3 AS VAL3, D.N2 AS VAL4"),
        qPrintable(q.sql));
    QVERIFY2(q.sql.contains("FROM \"Gospo\" A, \"Cap2a\" B, \"Cap7\" C, \"Cap9\" D"), qPrintable(q.sql));
    QVERIFY2(q.sql.contains("((B.LOC1/10000.0>=? AND B.LOC1/10000.0<=?) OR (B.INTRA10/10000.0>=?) OR "
                            "(C.SEMI3>=?) OR (D.N2<=?))"),
             qPrintable(q.sql));
    // The year is bound once per chapter table (three times), then come the bounds in condition
    // order, non-zero sides only: 1 and 5, 0.5, 10, 2. Descriptions such as "cond" never appear.
    // Chapter 2a values are divided by 10000.0 to turn square metres into hectares.
    QCOMPARE(q.values, (QVariantList{2011, 2011, 2011, 1.0, 5.0, 0.5, 10.0, 2.0}));

    // What the catalogue does not know never reaches the statement.
    QVERIFY_THROWS_EXCEPTION(SqlError,
                             BuildConditionQuery({{0, "2A", 99, 1, "", 1, 0}}, "Gospo", 2011, true));
    // Like row 99 of 2A above, a chapter code carrying SQL and, below, column 2 of chapter 9 are
    // absent from the catalogue, so building throws SqlError.
    QVERIFY_THROWS_EXCEPTION(
        SqlError, BuildConditionQuery({{0, "2A; DROP TABLE Volume", 1, 1, "", 1, 0}}, "Gospo", 2011, true));
    QVERIFY_THROWS_EXCEPTION(SqlError, BuildConditionQuery({{0, "9", 1, 2, "", 1, 0}}, "Gospo", 2011, true));
}

void TestListConditions::conditionTableKeepsCounterKeysInOrder()
{
    TestContext t;
    // The counter starts at 41, so the three accepted conditions take keys 41, 42 and 43.
    t.ctx.counters.SetId("IDFIL", 41);
    ConditionTable table(t.ctx.db, t.ctx.counters);
    QCOMPARE(table.add({0, "9", 2, 1, QString(90, 'x'), 0, 2}), qint64(41));
    QCOMPARE(table.add({0, "2a", 1, 2, "Teren arabil", 0.5, 0}), qint64(42));
    QCOMPARE(table.add({0, "7", 3, 1, "Vaci", 10, 0}), qint64(43));
    // A rejected chapter takes no key: the counter still offers 44 afterwards, as the last check
    // shows.
    QVERIFY_THROWS_EXCEPTION(SqlError, table.add({0, "12", 1, 1, "", 1, 0}));
    // Removing 42 leaves 41 and 43 in key order; the counter is not moved back.
    table.remove(42);
    const QList<ListCondition> list = table.conditions();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).idfil, qint64(41));
    // The 90-character description is stored cut to 80.
    QCOMPARE(list.at(0).descriere.size(), 80);
    QCOMPARE(list.at(1).idfil, qint64(43));
    QCOMPARE(list.at(1).cap, QString("7"));
    QCOMPARE(t.ctx.counters.PeekId("IDFIL"), qint64(44)); // the counter outlasts the list
}

void TestListConditions::dialogKeepsItsChapterAndRefusesBadBounds()
{
    TestContext t;
    HintRecorder hints;
    TFiltruAdd dialog;
    std::optional<ListCondition> got;
    {
        // The callback runs once the dialog is modal and drives it as a user would. Index 5 is 5A
        // in pieces, so 2.5 is refused with the hint on Minim. With both bounds 0 the "no value"
        // hint follows. A maximum of 7 is accepted and closes the dialog.
        auto guard = WhenModal([&](QWidget *) {
            choose(dialog.Capitol, 5); // 5A, pieces
            QCOMPARE(dialog.UM1->text(), QString("BUC"));
            // Indexes are 0-based and the result is 1-based: row index 2 gives rand 3, and column
            // index 1 gives coloana 2.
            choose(dialog.Rand, 2);
            choose(dialog.Coloana, 1);
            typeBound(dialog.Minim, "2.5");
            dialog.MemoBut->click();
            QCOMPARE(hints.texts.value(0), QString("Aici trebuie o valoare intreaga!"));
            QCOMPARE(hints.controls.value(0), dialog.Minim);
            typeBound(dialog.Minim, "0");
            dialog.MemoBut->click();
            QCOMPARE(hints.texts.value(1), QString("Nu ati specificat nicio valoare!"));
            typeBound(dialog.Maxim, "7");
            dialog.MemoBut->click();
        });
        // AskCondition blocks until the dialog closes; the enclosing braces end the first guard
        // before the dialog is shown again.
        got = dialog.AskCondition();
    }
    QVERIFY(got);
    QCOMPARE(got->cap, QString("5A"));
    QCOMPARE(got->rand, 3);
    QCOMPARE(got->coloana, 2);
    QCOMPARE(got->maxim, 7.0);
    // The description is the catalogue's label for the row, looked up through "5a", not typed
    // text.
    QCOMPARE(got->descriere, ChapterCatalogue::instance().chapter("5a")->row(3)->label);

    // The next showing keeps chapter 5A, with the first row and column and both bounds "0".
    auto guard = WhenModal([&](QWidget *) {
        QCOMPARE(dialog.Capitol->currentIndex(), 5);
        QCOMPARE(dialog.Rand->currentIndex(), 0);
        QCOMPARE(dialog.Coloana->currentIndex(), 0);
        QCOMPARE(dialog.Minim->text(), QString("0"));
        QCOMPARE(dialog.Maxim->text(), QString("0"));
        // Escape closes the dialog without accepting, so AskCondition returns no condition.
        QTest::keyClick(dialog.Capitol, Qt::Key_Escape);
    });
    QVERIFY(!dialog.AskCondition());
}

void TestListConditions::listWindowWritesOneValueColumnPerCondition()
{
    TestContext t;
    fillChapters(t.ctx, MakeListCommune(t.ctx));
    t.ctx.selectedYear = "2011";
    HintRecorder hints;
    ScriptedMessages messages;
    QString opened;
    SetDocumentOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    TListe window(t.ctx);
    QVERIFY(window.prepare());
    // With no condition, listing and deleting each raise a hint.
    window.ArataLista();
    QCOMPARE(hints.texts.value(0), QString("Nu ati pus nicio conditie!"));
    window.DeleteCondition();
    QCOMPARE(hints.texts.value(1), QString("Nu aveti ce sterge!"));

    // The three conditions through the dialog, then one more deleted again.
    struct Typed
    {
        int chapter, row, column;
        QString minim, maxim;
    };
    // Chapter indexes 0, 10 and 12 give 2A, 7 and 9 with the bounds of threeConditions; the
    // fourth, at index 3, exists only to be deleted. Row and column indexes are 0-based, so {10,
    // 2, 0} is chapter 7, row 3, column 1.
    const Typed typed[] = {
        {0, 0, 1, "1", "5"}, {10, 2, 0, "10", "0"}, {12, 1, 0, "0", "2"}, {3, 0, 0, "1", "0"}};
    for (const Typed &c : typed) {
        auto guard = WhenModal([&](QWidget *) {
            TFiltruAdd *d = window.dialog();
            choose(d->Capitol, c.chapter);
            choose(d->Rand, c.row);
            choose(d->Coloana, c.column);
            typeBound(d->Minim, c.minim);
            typeBound(d->Maxim, c.maxim);
            d->MemoBut->click();
        });
        // AddCondition shows the window's own dialog, which the guard reaches through
        // window.dialog().
        window.AddCondition();
    }
    QCOMPARE(window.Grid->rowCount(), 4);
    QCOMPARE(window.Grid->item(1, 0)->text(), QString("7"));
    QCOMPARE(window.Grid->item(1, 1)->text(), QString("3"));
    QCOMPARE(window.Grid->item(0, 4)->text(), QString("1"));
    window.DeleteCondition(); // the last one, current after the addition
    QCOMPARE(window.Grid->rowCount(), 3);

    // With Macar checked and type index 1, ANTON (6 ha, 20 heads) qualifies on heads alone. SC
    // AGRO, of type 3, drops out.
    window.Macar->setChecked(true);
    choose(window.TipRA, 1);
    window.ArataLista();
    // Reset straight away, because the opener captures the local `opened` by reference and must
    // not outlive it.
    SetDocumentOpener({});
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).text));
    QVERIFY(!opened.isEmpty());
    // The working household table is gone once the list is written.
    QVERIFY(!t.ctx.db.tableExists("Gospo"));

    QTemporaryDir dir;
    QString why;
    // Without LibreOffice the workbook cannot be read back, so the rest is skipped with the
    // reason.
    const auto sheets = SheetsThroughLibreOffice(opened, {"Liste"}, dir.path(), &why);
    if (sheets.isEmpty())
        QSKIP(qPrintable(why));
    const Csv sheet = sheets.value("Liste");
    const Chapter *c2a = ChapterCatalogue::instance().chapter("2a");
    const Chapter *c7 = ChapterCatalogue::instance().chapter("7");
    const Chapter *c9 = ChapterCatalogue::instance().chapter("9");
    // Sheet row 5, columns 14 to 16, carry the three conditions' catalogue row labels, one above
    // each value column.
    QCOMPARE(sheet.value(5).mid(14, 3),
             (QStringList{c2a->row(1)->label, c7->row(3)->label, c9->row(2)->label}));
    // The template marks row 7 as the first data row.
    const int first = MarkedRow(Template::ModList, dir.path());
    QCOMPARE(first, 7);
    // Type 1 only, one condition enough: Nr., locality, type, volume, position, ROL, name, then
    // the three values in their units.
    const QList<QStringList> expected = {
        {"1", "Deal", "1", "1", "2", "9", "ANTON M. MARIA", "6", "20", ""},
        {"2", "Deal", "1", "1", "3", "A7", "BRAD V. VASILE", "1", "5", "3"},
        {"3", "Deal", "1", "1", "1", "12", "POPESCU I. ION", "2.5", "12", "1"},
        {"4", "Vale", "1", "1", "1", "3", "CONSTANTIN P. PAUL", "0.5", "10", "2"},
    };
    QList<QStringList> shown;
    for (const QStringList &row : RowsFrom(sheet, first, 17))
        shown << row.mid(0, 7) + row.mid(14, 3);
    // On a mismatch the whole sheet is logged so the misplaced cells can be seen.
    if (shown != expected)
        for (const QStringList &line : sheet)
            qWarning() << line;
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestListConditions)
#include "tst_listconditions.moc"
