/*
 * GUI tests for the chapter pages of the register window, driven the way a clerk would drive them:
 * chapter buttons open a page, keys go into the grid, and the results are read back from the
 * database and the grid. Each test builds a Register fixture: a two-household volume, year 2011,
 * with the first household selected and the window shown. The helpers press, type and go steer the
 * grid directly. clerkTypes instead sends each key to whatever holds the focus at that moment, so
 * pending saves (timed by SaveTime) can run between keys and move the focus. Stored values are in
 * square metres or head counts: 2 ha reads back as 20000, 50.55 ari as 5055.
 */
#include "admin/adminsettings.h"
#include "chapters/ui/chaptergridmodel.h"
#include "chapters/ui/chaptergridview.h"
#include "chapters/ui/chapterregisterpage.h"
#include "chapters/ui/obsedit.h"
#include "households/householdfixture.h"
#include "households/householdlist.h"
#include "households/ui/householdlistpage.h"
#include "households/windowscript.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// A register window on a volume of two households, the first one named.
struct Register
{
    TestContext t;
    // Records every message box the window raises; several tests check that it stays empty or
    // holds exactly one error.
    ScriptedMessages messages;
    RecordedHints hints;
    // Database ids of the two households, in order: index 0 is position 12 and index 1 is position
    // 13.
    QList<qint64> ids;
    std::unique_ptr<TEvidente> window;

    // With readOnly set, no cell is editable. autoLease writes the admin setting that decides
    // whether chapter 3's lease rows are computed or typed.
    explicit Register(bool readOnly = false, bool autoLease = true)
    {
        MakeVolume(t.ctx, Vol("MORII", 1, 3), {12, 13}, &ids);
        // Names only the first household, so history texts end in "POPESCU ION" and saves for the
        // second household are easy to tell apart.
        t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'POPESCU ION' WHERE IDID = ?", {ids[0]});
        // Clears the volume's own history entries, so each test counts only the entries its saves
        // make.
        t.ctx.db.exec("DELETE FROM Log");
        AdminIdentity admin = ReadAdminIdentity(t.ctx.settings);
        admin.autoArenda = autoLease;
        WriteAdminIdentity(t.ctx.settings, admin);
        t.ctx.ReadOnly = readOnly;
        // Must match the ANUL = 2011 filter in stored(); otherwise every stored value would read
        // back from another year.
        t.ctx.selectedYear = "2011";
        window = std::make_unique<TEvidente>(t.ctx);
        // The register is prepared before the first row is selected; the window is shown last, so
        // focus-dependent tests can wait for it to become active.
        window->prepareRegister();
        window->selectRow(0);
        window->show();
    }

    // Chapter buttons are numbered from 1 but indexed from 0. The result is null when the page
    // that opens is not a ChapterRegisterPage.
    ChapterRegisterPage *page(int number)
    {
        window->But[number - 1]->click();
        auto *p = dynamic_cast<ChapterRegisterPage *>(window->Pages->currentWidget());
        return p;
    }
    // The table name is quoted because chapter tables such as Cap2a are addressed by name.
    // `household` indexes ids, so 1 reads the second household's record for the same year.
    qint64 stored(const QString &table, const QString &column, int household = 0)
    {
        return t.ctx.db
            .scalar(QStringLiteral("SELECT %1 FROM \"%2\" WHERE IDID = ? AND ANUL = 2011").arg(column, table),
                    {ids[household]})
            .toLongLong();
    }
};

// Keys go where the clerk's keys go: to the open cell editor, else to the grid.
void press(ChapterGridView *grid, Qt::Key key)
{
    // If a cell editor is open the key edits its text; otherwise the grid gets it and may open an
    // editor.
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    QTest::keyClick(editor ? editor : grid, key);
}

void type(ChapterGridView *grid, const QString &text)
{
    // The editor is looked up again for every character, because the first key of a value is what
    // opens it.
    for (const QChar ch : text) {
        QWidget *editor = grid->indexWidget(grid->currentIndex());
        QTest::keyClick(editor ? editor : grid, ch.toLatin1());
    }
}

// Moves the cursor without opening an editor, as arrow keys would.
void go(ChapterGridView *grid, int row, int column)
{
    grid->setCurrentIndex(grid->model()->index(row, column));
}

// The clerk's keys at his pace: each key goes to whatever has the focus when it is typed, the
// way the window system delivers it; "\t" is Tab, "\n" is Enter.
void clerkTypes(const QString &keys, int delay)
{
    // A null target lets QTest resolve the focus widget anew for each key. Each delay is a qWait,
    // so timers such as the pending save fire between keys.
    for (const QChar ch : keys) {
        QWidget *focus = nullptr; // the focus window's focus widget, at the time of the key
        if (ch == QLatin1Char('\t'))
            QTest::keyClick(focus, Qt::Key_Tab, Qt::NoModifier, delay);
        else if (ch == QLatin1Char('\n'))
            QTest::keyClick(focus, Qt::Key_Return, Qt::NoModifier, delay);
        else
            QTest::keyClick(focus, ch.toLatin1(), Qt::NoModifier, delay);
    }
}

// Reads the model's display text, i.e. what the grid shows and not the stored number: 155755 m²
// shows as "15" in a hectare column.
QString shown(ChapterGridView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

// Each slot builds its own Register, so no state carries over from one test to the next.
class TestChapterGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyChapterPageIsThere();
    void clerkTypesChapter2aByKeyboard();
    void keysLandWhereTheCursorStands_data();
    void keysLandWhereTheCursorStands();
    void valueTypedWithoutEnterIsKept_data();
    void valueTypedWithoutEnterIsKept();
    void pageOpensOnItsFirstEditableCell_data();
    void pageOpensOnItsFirstEditableCell();
    void refusedKeysTellWhy();
    void leaseRowsFollowTheSetting_data();
    void leaseRowsFollowTheSetting();
    void readOnlyClerkCannotType();
    void failedSaveTellsAndShowsWhatIsStored();
    void pendingSaveBelongsToItsHousehold();
    void mentionsThroughTheTextDialog();
};

// Buttons 4 to 23 must be enabled. Button 5 is only checked for that and never opened.
void TestChapterGrid::everyChapterPageIsThere()
{
    Register r;
    for (int number = 4; number <= 23; ++number) {
        QVERIFY(r.window->But[number - 1]->isEnabled());
        if (number == 5)
            continue;
        ChapterRegisterPage *p = r.page(number);
        QVERIFY2(p, qPrintable(QString::number(number)));
        QCOMPARE(r.window->page(), number);
        // Pages 4 to 21 carry a grid and pages 22 and 23 a text memo, never both.
        QCOMPARE(p->Grid != nullptr, number < 22);
        QCOMPARE(p->Memo != nullptr, number >= 22);
        if (p->Grid)
            QCOMPARE(p->Grid->objectName(), p->chapterPage().controlName);
    }
}

void TestChapterGrid::clerkTypesChapter2aByKeyboard()
{
    Register r;
    ChapterRegisterPage *p = r.page(4);
    ChapterGridView *grid = p->Grid;
    // Column 4 is the locality hectares and column 5 its ares. "2" then Enter stores 2 ha = 20000
    // m².
    go(grid, 0, 4); // row 01, LOC ha
    type(grid, "2");
    press(grid, Qt::Key_Return);
    QTRY_COMPARE(r.stored("Cap2a", "LOC1"), qint64(20000));
    QCOMPARE(grid->currentIndex().row(), 1); // Enter moves on to the next row
    press(grid, Qt::Key_Up);
    press(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex().column(), 5);
    // "50.555" less one Backspace leaves 50.55 ari; added to the 2 ha already stored this gives
    // 20000 + 5055 = 25055.
    type(grid, "50.555");
    press(grid, Qt::Key_Backspace);
    press(grid, Qt::Key_Return);
    QTRY_COMPARE(r.stored("Cap2a", "LOC1"), qint64(25055));
    // Row 02 from the keyboard: hectares, Tab to the ares, a value.
    go(grid, 1, 4);
    type(grid, "13");
    press(grid, Qt::Key_Tab);
    // Tab moves to the ares cell of the same row and opens its editor, so the "7" lands there: 13
    // ha 7 ari = 130700.
    QTRY_VERIFY(grid->indexWidget(grid->model()->index(1, 5)));
    type(grid, "7");
    press(grid, Qt::Key_Enter);
    QTRY_COMPARE(r.stored("Cap2a", "LOC2"), qint64(130700));

    // Waits until no save is pending before comparing computed rows and chapter 3.
    QTRY_VERIFY(!p->SaveTime->isActive());
    // With INTRA left at 0, EXTRA follows the row total, so it shows the same 50.55 ari.
    QCOMPARE(shown(grid, 0, 2), QStringLiteral("2"));      // TOT ha
    QCOMPARE(shown(grid, 0, 3), QStringLiteral("50.55"));  // TOT ari
    QCOMPARE(shown(grid, 0, 11), QStringLiteral("50.55")); // EXTRA ari
    // Row 10 sums rows 1 to 9: 25055 + 130700 = 155755 m², shown as 15 in the hectare column.
    QCOMPARE(shown(grid, 9, 2), QStringLiteral("15"));     // row 10 TOT
    QCOMPARE(r.stored("Cap2a", "TOT18"), qint64(155755));
    // Chapter 3's first row and its row 17 follow chapter 2a's row 10 after each 2a save.
    QCOMPARE(r.stored("Cap3", "S1"), qint64(155755));
    QCOMPARE(r.stored("Cap3", "S17"), qint64(155755));
    const QStringList log = LogTexts(r.t.ctx.db);
    // Four saves: the two edits of row 0, then row 1's hectares on Tab and its ares on Enter. The
    // history texts use the zero-based grid row.
    QCOMPARE(log.size(), 4);
    QCOMPARE(log.first(),
             QStringLiteral("Modificare la loc.MORII TIP 1 Vol.3 Poz.12 : POPESCU ION CAP.2A, randul 0"));
    QCOMPARE(log.last(),
             QStringLiteral("Modificare la loc.MORII TIP 1 Vol.3 Poz.12 : POPESCU ION CAP.2A, randul 1"));
    QCOMPARE(r.stored("Cap2a", "LOC1", 1), qint64(0));
    QVERIFY(r.window->isEnabled());
}

// Delays run from 0 (keys before any save) up to several saves between keys, so a save can either
// overtake the typing or run inside it.
void TestChapterGrid::keysLandWhereTheCursorStands_data()
{
    QTest::addColumn<int>("delay");
    QTest::newRow("all at once") << 0;
    QTest::newRow("faster than the save") << 15;
    QTest::newRow("a save between every two keys") << 60;
    QTest::newRow("a clerk's pace") << 180;
}

// Chapter 2a by the keys alone, saves running between the keys or not at all: every value lands
// in the cell the cursor stood on, and every one is stored.
void TestChapterGrid::keysLandWhereTheCursorStands()
{
    QFETCH(int, delay);
    Register r;
    QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
    ChapterRegisterPage *p = r.page(4);
    ChapterGridView *grid = p->Grid;
    // "1", Tab, "2" leaves 1 ha stored by the Tab and "2" still in the ares editor; "5" and Enter
    // finish 25 ari, so LOC7 = 10000 + 2500.
    go(grid, 6, 4); // row 07, "Localitate" ha
    clerkTypes("1\t2", delay);
    // Gives the hectare save time to run and refresh the grid; the assertions below check that
    // this did not close the editor or take the focus away.
    QTest::qWait(100); // the save of the hectares runs while the clerk is in the ares
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(6, 5)));
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(editor->text(), QStringLiteral("2"));
    clerkTypes("5\n", delay);
    go(grid, 0, 4); // row 01
    clerkTypes("2\t50.5\n", delay);
    // Enter from the ares column moves down in that same column, so the next "7" is typed as ares:
    // LOC2 = 700.
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 5)); // Enter went down from the ares
    // From there the Tabs go to the other-localities hectares (3) and ares (12): ALTE2 = 30000 +
    // 1200.
    clerkTypes("7\t3\t12\n", delay); // row 02: 7 ari, then "Alte localitati" 3 ha 12 ari
    QTRY_VERIFY(!p->SaveTime->isActive());
    QCOMPARE(r.stored("Cap2a", "LOC7"), qint64(12500));
    QCOMPARE(r.stored("Cap2a", "TOT7"), qint64(12500));
    QCOMPARE(r.stored("Cap2a", "LOC1"), qint64(25050));
    QCOMPARE(r.stored("Cap2a", "LOC2"), qint64(700));
    QCOMPARE(r.stored("Cap2a", "ALTE2"), qint64(31200));
    QCOMPARE(r.stored("Cap2a", "TOT18"), qint64(12500 + 25050 + 700 + 31200));
    QCOMPARE(shown(grid, 6, 5), QStringLiteral("25.00"));
    // Chapter 3's first row takes only the locality part of row 10, 12500 + 25050 + 700 = 38250,
    // without the 31200 of ALTE.
    QCOMPARE(r.stored("Cap3", "S1"), qint64(12500 + 25050 + 700)); // row 10 "Localitate"
}

// Three ways of leaving a cell while its editor still holds an uncommitted value.
void TestChapterGrid::valueTypedWithoutEnterIsKept_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("another chapter's button") << "page";
    QTest::newRow("the next household") << "household";
    QTest::newRow("the window closed") << "close";
}

// Chapter 9 "Motocultoare": 2 typed and left without Enter.
void TestChapterGrid::valueTypedWithoutEnterIsKept()
{
    QFETCH(QString, leaving);
    Register r;
    QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
    // Page 18 shows chapter 9; row index 7 is stored in column N8.
    ChapterRegisterPage *p = r.page(18);
    go(p->Grid, 7, 2);
    clerkTypes("2", 0);
    QVERIFY(p->Grid->indexWidget(p->Grid->currentIndex())); // still in the cell editor
    if (leaving == QLatin1String("page")) {
        QTest::mouseClick(r.window->But[15], Qt::LeftButton);
        QCOMPARE(r.window->page(), 16);
    } else if (leaving == QLatin1String("household")) {
        // The check below shows that this navigator button moves to the second household.
        QTest::mouseClick(r.window->Navigator[2], Qt::LeftButton);
        QCOMPARE(r.window->currentRow(), 1);
    } else {
        // afterClose runs after reject, as the window's own close does, to cover the closing path.
        r.window->reject();
        r.window->afterClose();
    }
    // The typed 2 is stored for the first household, the one it was typed for; the second
    // household stays at 0.
    QCOMPARE(r.stored("Cap9", "N8"), qint64(2));
    QCOMPARE(r.stored("Cap9", "N8", 1), qint64(0));
}

void TestChapterGrid::pageOpensOnItsFirstEditableCell_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // For the area chapters 3 ha is stored as 30000 m²; chapter 7 counts heads, so 3 stays 3.
    QTest::addColumn<qint64>("stored"); // 3 typed: hectares in square metres, or a head count
    QTest::newRow("chapter 3, row 04") << 7 << "Cap3"
                                       << "S4" << qint64(30000);
    QTest::newRow("chapter 4a, row 02") << 8 << "Cap4a"
                                        << "S2" << qint64(30000);
    QTest::newRow("chapter 7, row 03") << 16 << "Cap7"
                                       << "SEMI3" << qint64(3);
}

// After a chapter button the keys go to the first cell the clerk can type into, also when the
// page was left from another cell.
void TestChapterGrid::pageOpensOnItsFirstEditableCell()
{
    QFETCH(int, page);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(qint64, stored);
    Register r;
    QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
    ChapterRegisterPage *p = r.page(page);
    // Column 0 holds the row label and is not editable. Leaving the page from there checks that
    // coming back does not restore that cell.
    go(p->Grid, 5, 0);
    QTest::mouseClick(r.window->But[3], Qt::LeftButton);
    QTest::mouseClick(r.window->But[page - 1], Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), p->Grid);
    // The focus goes to the grid, on a cell that takes input, so the first key typed is accepted.
    QVERIFY(p->Model->flags(p->Grid->currentIndex()) & Qt::ItemIsEditable);
    clerkTypes("3\n", 0);
    QTRY_COMPARE(r.stored(table, column), stored);
}

void TestChapterGrid::refusedKeysTellWhy()
{
    Register r;
    ChapterRegisterPage *p = r.page(4);
    ChapterGridView *grid = p->Grid;
    // Row 10 is computed from rows 1 to 9. A letter is refused without a word, but a digit shows
    // the "computed automatically" strip and opens no editor.
    go(grid, 9, 4); // row 10, a total
    type(grid, "a");
    QVERIFY(r.window->EroPanel->isHidden());
    type(grid, "5");
    QVERIFY(r.window->EroPanel->isVisible());
    QCOMPARE(r.window->EroPanel->text(), QStringLiteral("Aceasta linie/coloana se calculeaza automat !!"));
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    go(grid, 8, 4); // gardens, hectares
    // Any hectare value in the gardens row exceeds the 15-ari limit, so it is refused before an
    // editor opens.
    type(grid, "2");
    QCOMPARE(r.window->EroPanel->text(),
             QStringLiteral("Gradinile familiale nu pot fi mai mari de 15 ari !"));
    press(grid, Qt::Key_Right);
    type(grid, "16");
    // 16 ari is over the limit: a message is shown and 15 ari = 1500 m² is stored in its place.
    press(grid, Qt::Key_Return);
    QCOMPARE(r.window->EroPanel->text(), QStringLiteral("Gradinile familiale au maxim 15 ari !"));
    QTRY_COMPARE(r.stored("Cap2a", "LOC9"), qint64(1500));
    // The waiting time is longer than the strip's own hiding delay, so the wait proves it hides by
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(r.window->EroPanel->isHidden(), 8000); // the strip goes after 5 seconds
    // The refusals use the strip only, never a message box.
    QVERIFY(r.messages.shown.isEmpty());
}

void TestChapterGrid::leaseRowsFollowTheSetting_data()
{
    QTest::addColumn<bool>("autoLease");
    QTest::newRow("computed from the parcels") << true;
    QTest::newRow("typed by the clerk") << false;
}

void TestChapterGrid::leaseRowsFollowTheSetting()
{
    QFETCH(bool, autoLease);
    Register r(false, autoLease);
    // Page 7 shows chapter 3; row index 2 is row 3, which holds the area received on lease.
    ChapterRegisterPage *p = r.page(7);
    ChapterGridView *grid = p->Grid;
    go(grid, 2, 2); // row 03, received on lease
    type(grid, "4");
    press(grid, Qt::Key_Return);
    if (autoLease) {
        QCOMPARE(r.window->EroPanel->text(),
                 QStringLiteral("Suprafata calculata automat din Cap.2b)! Setare din Administrare!"));
        // With the setting on, the value is refused; the wait gives a save the chance to run
        // before the check that nothing reached S3.
        QTest::qWait(100);
        QCOMPARE(r.stored("Cap3", "S3"), qint64(0));
    } else {
        QTRY_COMPARE(r.stored("Cap3", "S3"), qint64(40000));
        // Otherwise 4 ha is stored as 40000 m², and the computed row 2 follows it.
        QCOMPARE(r.stored("Cap3", "S2"), qint64(40000));
    }
}

void TestChapterGrid::readOnlyClerkCannotType()
{
    Register r(true);
    ChapterRegisterPage *p = r.page(9);
    go(p->Grid, 1, 2);
    type(p->Grid, "5");
    press(p->Grid, Qt::Key_Return);
    // No save is expected, so there is nothing to wait for; the pause only lets a wrongly started
    // save surface.
    QTest::qWait(100);
    QCOMPARE(r.stored("Cap4b", "S2"), qint64(0));
    QVERIFY(!(p->Model->flags(p->Model->index(1, 2)) & Qt::ItemIsEditable));
    // The mentions page disables its edit button for a read-only clerk as well.
    QVERIFY(!r.page(22)->ModificaB->isEnabled());
    QVERIFY(LogTexts(r.t.ctx.db).isEmpty());
}

void TestChapterGrid::failedSaveTellsAndShowsWhatIsStored()
{
    Register r;
    // The trigger aborts every history insert. A save writes its history entry as part of the same
    // save, so the whole save fails.
    r.t.ctx.db.exec(
        "CREATE TRIGGER injected BEFORE INSERT ON Log BEGIN SELECT RAISE(ABORT, 'disc plin'); END");
    ChapterRegisterPage *p = r.page(9);
    go(p->Grid, 1, 2);
    type(p->Grid, "12.5");
    press(p->Grid, Qt::Key_Return);
    QTRY_COMPARE(r.messages.shown.size(), 1);
    QCOMPARE(r.messages.shown[0].title, QStringLiteral("Memorare modificari"));
    QVERIFY(
        r.messages.shown[0].text.startsWith("Eroare la memorarea datelor!\r\nNu s-a memorat modificarea."));
    QCOMPARE(r.messages.shown[0].kind, int(MsgError));
    QCOMPARE(r.stored("Cap4b", "S2"), qint64(0));
    // The grid drops the typed 12.5 and shows the stored state again: an empty cell for 0.
    QCOMPARE(shown(p->Grid, 1, 2), QString());
    // The window is re-enabled after the failed save, so the clerk can go on working.
    QVERIFY(r.window->isEnabled());
}

// Moving to the next household within the 50 ms stores the value for the household it was typed for.
void TestChapterGrid::pendingSaveBelongsToItsHousehold()
{
    Register r;
    ChapterRegisterPage *p = r.page(16);
    go(p->Grid, 3, 2); // chapter 7 row 04
    type(p->Grid, "5");
    press(p->Grid, Qt::Key_Return);
    // Enter only starts the delayed save; it is still pending when the household changes.
    QVERIFY(p->SaveTime->isActive());
    r.window->selectRow(1);
    QTRY_COMPARE(r.stored("Cap7", "SEMI4"), qint64(5));
    // Chapter 7's computed rows 3 and 1 follow the raised row 4 in the first household.
    QCOMPARE(r.stored("Cap7", "SEMI3"), qint64(5));
    QCOMPARE(r.stored("Cap7", "SEMI1"), qint64(5));
    QCOMPARE(r.stored("Cap7", "SEMI4", 1), qint64(0));
    QCOMPARE(shown(p->Grid, 3, 2), QString()); // the second household is shown
    // The history names position 12, the household the value was typed for, not the one now shown.
    QVERIFY(LogTexts(r.t.ctx.db).last().contains("Poz.12 : POPESCU ION CAP.7, randul 3"));
}

void TestChapterGrid::mentionsThroughTheTextDialog()
{
    Register r;
    ChapterRegisterPage *p = r.page(22);
    QVERIFY(p->Memo->toPlainText().isEmpty());
    {
        // The guard answers the dialog the button opens: it sets the text and presses the store
        // button. The inner block ends the guard before the next dialog.
        const auto guard = ActOnDialog([](QDialog *d) {
            auto *dialog = qobject_cast<TObsEdit *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifcare Mentiuni"));
            QCOMPARE(
                dialog->TitluL->text(),
                QStringLiteral("Cap. 12 - Modificari efectuate cu privire la situatia juridica a terenului"));
            dialog->ObsMemo->setPlainText("Vanzare catre \"IONESCU\"\nact 12/2011");
            dialog->MemoreazaB->click();
        });
        p->ModificaB->click();
    }
    QCOMPARE(p->Memo->toPlainText(), QStringLiteral("Vanzare catre \"IONESCU\"\nact 12/2011"));
    QCOMPARE(r.t.ctx.db.scalar("SELECT OBS FROM Cap12 WHERE IDID = ? AND RAND = 1", {r.ids[0]}).toString(),
             QStringLiteral("Vanzare catre \"IONESCU\"~act 12/2011"));
    QCOMPARE(LogTexts(r.t.ctx.db),
             QStringList{"Modificare la loc.MORII TIP 1 Vol.3 Poz.12 : POPESCU ION CAP.12."});
    {
        // The cancel button leaves the stored text and the history as they were, whatever was
        // typed in the dialog.
        const auto guard = ActOnDialog([](QDialog *d) {
            auto *dialog = qobject_cast<TObsEdit *>(d);
            dialog->ObsMemo->setPlainText("altceva");
            dialog->RenuntB->click();
        });
        p->ModificaB->click();
    }
    QCOMPARE(LogTexts(r.t.ctx.db).size(), 1);
    // Switching away and back reloads page 22 from the database, proving the memo shows what was
    // stored.
    r.window->But[0]->click();
    QCOMPARE(r.page(22)->Memo->toPlainText(), QStringLiteral("Vanzare catre \"IONESCU\"\nact 12/2011"));
    // A chapter 12 mention never writes to Cap13.
    QCOMPARE(Count(r.t.ctx.db, "Cap13"), 0);
}

QTEST_MAIN(TestChapterGrid)
#include "tst_chaptergrid.moc"
