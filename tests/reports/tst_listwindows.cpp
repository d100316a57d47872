// The windows of the person lists driven by the clerk's keys: what they ask decides the list.
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "reports/listfixture.h"
#include "reports/ui/datansel.h"
#include "reports/ui/evipop.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "widgets/ui/datebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Installs itself as the hint sink for as long as it lives and keeps the text of each hint shown,
// so a test can compare what the clerk was told; the destructor sets the sink back to null.
class HintRecorder : public HintSink
{
public:
    HintRecorder() { SetHintSink(this); }
    ~HintRecorder() override { SetHintSink(nullptr); }
    // Only the text is kept: the widget, the second string and the style are dropped.
    void show(QWidget *, const QString &, const QString &text, HintStyle) override { texts << text; }
    QStringList texts;
};

// The names in column 2 of the filled list, from the marked row on.
QStringList namesOf(const QString &path, int first)
{
    Workbook book;
    book.open(path);
    QStringList names;
    // The loop stops at the first row with an empty column 2, so an empty name in the middle of
    // the list would end it early.
    for (int r = first; !book.cellText(r, 2).isEmpty(); ++r)
        names << book.cellText(r, 2);
    return names;
}

} // namespace

class TestListWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void populationWindowListsTheChosenLocalityAndSex();
    void birthDateDialogRefusesAnEndBeforeTheStart();
    void populationWindowTakesTheTypedDates();
};

namespace {

// What a clerk does in a date box holding a date: selects it all and types another.
void typeDate(QWidget *box, const QString &date)
{
    // Focus comes first so that the Ctrl+A selection and the typed characters reach this box and
    // not whichever widget held focus before.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, date);
}

} // namespace

// Three persons in 2011: ION (male) and ANA (female) in h1, PAUL (male) in h4. Moving one step
// past "* indiferent *" in the locality list and two steps in the sex list must leave ANA alone.
void TestListWindows::populationWindowListsTheChosenLocalityAndSex()
{
    TestContext t;
    ScriptedMessages messages;
    const ListCommune c = MakeListCommune(t.ctx);
    AddPerson(t.ctx, c.h1, 2011, 1, "POPESCU", "I", "ION", "1", "1970-01-01");
    AddPerson(t.ctx, c.h1, 2011, 2, "POPESCU", "I", "ANA", "2", "2005-06-15");
    AddPerson(t.ctx, c.h4, 2011, 1, "CONSTANTIN", "P", "PAUL", "1", "1965-04-04");
    t.ctx.selectedYear = "2011";
    QString opened;
    // The opener records the path of the finished list and reports success instead of opening it,
    // so the test can read the workbook afterwards.
    SetDocumentOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    TEviPop window;
    // WhenModal runs the lambda once the window is shown modally, so the keys arrive while
    // ShowEviPop is still blocked inside it.
    auto guard = WhenModal([&](QWidget *) {
        QCOMPARE(window.Localit->count(), 3); // "* indiferent *", Deal, Vale: type 1 only
        QTest::keyClick(window.Localit, Qt::Key_Down);
        QTest::keyClick(window.Sex, Qt::Key_Down);
        QTest::keyClick(window.Sex, Qt::Key_Down); // feminin
        window.ArataBut->click();
    });
    // ShowEviPop returns only after the window closes, so the checks below see the finished list.
    ShowEviPop(t.ctx, window);
    SetDocumentOpener({});
    // Any message counts as a failed listing, and its first text becomes the failure note.
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).text));
    QVERIFY(!opened.isEmpty());
    QTemporaryDir dir;
    QCOMPARE(namesOf(opened, MarkedRow(Template::EviPop, dir.path())), QStringList{"POPESCU I. ANA"});
}

void TestListWindows::birthDateDialogRefusesAnEndBeforeTheStart()
{
    TestContext t;
    HintRecorder hints;
    TDataNSel dialog;
    std::optional<TDataNSel::Period> period;
    auto guard = WhenModal([&](QWidget *) {
        // Return moves the focus forward, from Data0 to Data1 and then to ListeazaBut, which the
        // checks on focusWidget confirm.
        QCOMPARE(QApplication::focusWidget(), dialog.Data0);
        typeDate(dialog.Data0, "01.01.1990");
        QTest::keyClick(dialog.Data0, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.Data1);
        typeDate(dialog.Data1, "01.01.1980");
        dialog.ListeazaBut->click();
        QCOMPARE(hints.texts.value(0), QString("Data de sfarsit este inaintea datei de inceput!"));
        // The refused click leaves the dialog open, so the end date can be typed again.
        QVERIFY(dialog.isVisible());
        typeDate(dialog.Data1, "31121995"); // the dots are in place already
        QTest::keyClick(dialog.Data1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dialog.ListeazaBut);
        dialog.ListeazaBut->click();
    });
    period = dialog.choose();
    QVERIFY(period);
    QCOMPARE(period->from, QDate(1990, 1, 1));
    QCOMPARE(period->to, QDate(1995, 12, 31));
}

// Dates typed into the window's boxes (one filled, one emptied first) choose the persons listed.
void TestListWindows::populationWindowTakesTheTypedDates()
{
    TestContext t;
    ScriptedMessages messages;
    const ListCommune c = MakeListCommune(t.ctx);
    AddPerson(t.ctx, c.h1, 2011, 1, "POPESCU", "I", "ION", "1", "1970-01-01");
    AddPerson(t.ctx, c.h1, 2011, 2, "POPESCU", "I", "ANA", "2", "2005-06-15");
    AddPerson(t.ctx, c.h4, 2011, 1, "CONSTANTIN", "P", "PAUL", "1", "1965-04-04");
    t.ctx.selectedYear = "2011";
    QString opened;
    SetDocumentOpener([&](const QString &path) {
        opened = path;
        return true;
    });
    TEviPop window;
    // Only PAUL, born on 1965-04-04, falls between 1960-01-01 and 1969-12-31. ION, born on
    // 1970-01-01, is one day past the end, and ANA was born in 2005.
    auto guard = WhenModal([&](QWidget *) {
        typeDate(window.Data0, "01.01.1960");
        QTest::keyClick(window.Data0, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.Data1);
        // Unlike typeDate, Data1 is emptied with Delete before typing, so the full date, dots
        // included, is typed into an empty box.
        QTest::keyClick(window.Data1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.Data1, Qt::Key_Delete);
        QTest::keyClicks(window.Data1, "31.12.1969");
        QTest::keyClick(window.Data1, Qt::Key_Return);
        // Both dates are checked before the click, so a wrong list can be told apart from wrongly
        // parsed typing.
        QCOMPARE(window.Data0->date(), QDate(1960, 1, 1));
        QCOMPARE(window.Data1->date(), QDate(1969, 12, 31));
        window.ArataBut->click();
    });
    ShowEviPop(t.ctx, window);
    SetDocumentOpener({});
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).text));
    QVERIFY(!opened.isEmpty());
    QTemporaryDir dir;
    QCOMPARE(namesOf(opened, MarkedRow(Template::EviPop, dir.path())), QStringList{"CONSTANTIN P. PAUL"});
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
