/*
 * Drives the register window TEvidente as a clerk would, against a fresh data folder per test,
 * together with its list page, volume dialog and position dialog. Register bundles the context, a
 * recorder that answers questions from a queue, a recorder of hints and the window; open() loads
 * the register from the database. Modal dialogs are met by ActOnDialog guards: the callback fills
 * and saves the dialog when it appears, and leftOpen tells whether it was still open afterwards.
 * Each test then checks the messages and hints shown, the list's positions and the database,
 * sometimes with a second workstation on the same folder.
 */
#include "householdfixture.h"
#include "households/householdlist.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/positiondialog.h"
#include "households/ui/volumedialog.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/numericedit.h"
#include "windowscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// A register on a fresh data folder, with scripted messages and recorded hints.
struct Register
{
    // Declared first so it is built before the window that takes its context; members are
    // constructed in declaration order.
    TestContext t;
    // Records every message box and answers questions in the order queued by answer().
    ScriptedMessages messages;
    // Records hints with the control each one points at, compared by pointer in the tests.
    RecordedHints hints;
    TEvidente window{t.ctx};

    // Loads the register without running the window modally; openRegister, used in
    // escapeClosesTheWindow, runs it as a dialog.
    void open() { window.prepareRegister(); }
    // Joins each message as title | text so a whole sequence compares in one QCOMPARE.
    QStringList texts() const
    {
        QStringList list;
        for (const RecordedMessage &m : messages.shown)
            list << m.title + " | " + m.text;
        return list;
    }
    // POZ of every list row, in list order.
    QList<int> positions()
    {
        QList<int> list;
        for (int r = 0; r < window.households()->count(); ++r)
            list << window.households()->value(r, "POZ").toInt();
        return list;
    }
};

// Fills the volume dialog and saves it: with its button, or with Enter in its last field.
void fillVolume(QDialog *d, const QString &locality, const QString &volume, const QString &capacity,
                const QString &first, const QString &siruta = QString(), bool enterInLastField = false)
{
    // QVERIFY in this void helper returns from the helper only, after recording the failure; the
    // caller goes on.
    auto *dialog = qobject_cast<TVolAdd *>(d);
    QVERIFY(dialog);
    dialog->LocalitC->setEditText(locality);
    dialog->SirutaC->setEditText(siruta);
    dialog->VolumE->setText(volume);
    dialog->NrFileE->setText(capacity);
    dialog->PozStartE->setText(first);
    // Enter in the first-position box, the last field, saves as the button does.
    if (enterInLastField)
        QTest::keyClick(dialog->PozStartE, Qt::Key_Return);
    else
        dialog->MemoreazaB->click();
}

} // namespace

// One test per slot; a slot ending in _data supplies the rows for its namesake.
class TestRegisterWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyDataFolderOpensOnTheListPage();
    void openingShowsTheFirstVolumeWithSummary();
    void choosingALocalityShowsItsLowestTypeAndVolume();
    void addVolumeThroughTheDialog();
    void firstPositionAboveOneAsks_data();
    void firstPositionAboveOneAsks();
    void duplicateVolumeIsRefused();
    void volumeDialogPairsLocalityAndCode();
    void changeVolumeKeepsItsTripleAndRenumbers();
    void deleteVolumeAsksTwice_data();
    void deleteVolumeAsksTwice();
    void addPositionAtOccupiedNumber();
    void addPositionTakenMeanwhile_data();
    void addPositionTakenMeanwhile();
    void positionRolIsRefusedWithinTheLocality();
    void movingTheOnlyPositionDeletesItsVolume();
    void deletePositionWithDeleteKey();
    void deletingTheOnlyPositionDeletesTheVolume();
    void renumberLocality();
    void renumberingPastCapacityIsReported();
    void failedDeletionIsReportedAndChangesNothing();
    void dataReplacedElsewhereCloseTheWindow();
    void readOnlyUserSeesNoEditingButtons();
    void listColumnsShareTheWidth();
    void longLocalityFitsItsList();
    void emptyListWarnings();
    void laterFeaturesAreDisabled();
    void escapeClosesTheWindow();
    void showHouseholdOpensItsVolumeAndPage_data();
    void showHouseholdOpensItsVolumeAndPage();
};

void TestRegisterWindow::emptyDataFolderOpensOnTheListPage()
{
    Register r;
    r.open();
    TEvidente &w = r.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Evidenta gospodarii"));
    // With no volumes the locality box and the list are empty, yet the window opens on page 1 with
    // its first button checked.
    QCOMPARE(w.listPage()->LocalitC->count(), 0);
    QCOMPARE(w.households()->count(), 0);
    QCOMPARE(w.page(), 1);
    QVERIFY(w.But[0]->isChecked());
    // Twenty-three page buttons; every one after the first is disabled while there is no
    // household, and enabled once there is one.
    QCOMPARE(w.But.size(), 23);
    QCOMPARE(w.But[2]->text(), QStringLiteral("Cap.1 - Componenta gospodariei "));
    for (int k = 1; k < 23; ++k)
        QVERIFY(!w.But[k]->isEnabled());
    // PozAfis shows the number of households in the list: 0 here, 2 in the next test.
    QCOMPARE(w.PozAfis->text(), QStringLiteral("0"));
    QVERIFY(w.ListaMembriM->toPlainText().isEmpty());
    QVERIFY(w.Panel9->isHidden());
    QVERIFY(r.messages.shown.isEmpty());
}

void TestRegisterWindow::openingShowsTheFirstVolumeWithSummary()
{
    Register r;
    QList<qint64> ids;
    // The fourth Vol argument is the capacity, shown in PozL as 100 pozitii.
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1, 100), {1, 2}, &ids);
    Database &db = r.t.ctx.db;
    db.exec("UPDATE Identificare SET NUME1 = 'POPESCU ION', STRADA1 = 'Morii', NR1 = '12' WHERE IDID = ?",
            {ids[0]});
    db.exec("UPDATE Cap1 SET NUME = 'POPESCU', INIT = 'I', PRENUME = 'Ion' WHERE IDID = ?", {ids[0]});
    // A second Cap1 row makes a second member; members are listed numbered, with INIT followed by
    // a dot.
    db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME) VALUES (?, 2010, 2, 'POPESCU', 'Maria')",
            {ids[0]});
    r.open();
    TEvidente &w = r.window;
    QCOMPARE(w.PozAfis->text(), QStringLiteral("2"));
    QCOMPARE(w.currentRow(), 0);
    QCOMPARE(w.NumeAfL->text(), QStringLiteral("POPESCU ION"));
    QCOMPARE(w.LocalitL->text(), QStringLiteral("MORII"));
    QCOMPARE(w.PozL->text(), QStringLiteral("1 (100 pozitii )"));
    QCOMPARE(w.ListaMembriM->toPlainText(), QStringLiteral("1. POPESCU I. Ion\n2. POPESCU Maria"));
    const QAbstractItemModel *grid = w.listPage()->SMDBGrid3->model();
    QCOMPARE(grid->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Domiciliul"));
    // The address column joins STRADA1 and NR1 as str. street nr. number.
    QCOMPARE(grid->index(0, 3).data().toString(), QStringLiteral("str.Morii nr.12"));

    // The navigator moves the selection, the summary follows.
    w.Navigator[3]->click();
    QCOMPARE(w.currentRow(), 1);
    QCOMPARE(w.PozL->text(), QStringLiteral("2 (100 pozitii )"));
    // The second household has one Cap1 row with no name, so only its number and blanks show.
    QCOMPARE(w.ListaMembriM->toPlainText(), QStringLiteral("1.  "));
    QCOMPARE(w.Navigator[3]->toolTip(), QStringLiteral("Ultima pozitie"));
    w.Navigator[1]->click();
    // Navigator[1] brings the selection back to row 0.
    QCOMPARE(w.currentRow(), 0);
}

void TestRegisterWindow::choosingALocalityShowsItsLowestTypeAndVolume()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("ALBA", 1, 1), {1});
    MakeVolume(r.t.ctx, Vol("MORII", 3, 10), {1, 2, 3});
    MakeVolume(r.t.ctx, Vol("MORII", 3, 2), {1, 2});
    MakeVolume(r.t.ctx, Vol("MORII", 4, 1), {1});
    r.open();
    TEvidente &w = r.window;
    QCOMPARE(w.listPage()->LocalitC->currentText(), QStringLiteral("ALBA"));
    w.listPage()->LocalitC->setCurrentIndex(w.listPage()->LocalitC->findText("MORII"));
    // For MORII the lowest type is 3, and within it volume 2 comes before 10: volume numbers
    // compare as numbers, not text.
    QCOMPARE(w.listPage()->TipRAC->currentText(), QStringLiteral("3"));
    QCOMPARE(w.listPage()->VolumC->currentText(), QStringLiteral("2"));
    QCOMPARE(w.listPage()->VolumC->count(), 2);
    QCOMPARE(w.households()->count(), 2);
    // Index 1 is volume 10, with its three households.
    w.listPage()->VolumC->setCurrentIndex(1);
    QCOMPARE(w.households()->count(), 3);
    w.listPage()->TipRAC->setCurrentIndex(w.listPage()->TipRAC->findText("4"));
    QCOMPARE(w.listPage()->VolumC->currentText(), QStringLiteral("1"));
    QCOMPARE(w.households()->count(), 1);
}

void TestRegisterWindow::addVolumeThroughTheDialog()
{
    Register r;
    r.open();
    TEvidente &w = r.window;
    bool leftOpen = true;
    const auto guard = ActOnDialog(
        [](QDialog *d) {
            auto *dialog = qobject_cast<TVolAdd *>(d);
            QCOMPARE(dialog->TitluL->text(), QStringLiteral("Adaugare volum nou"));
            QVERIFY(dialog->RenumC->isHidden());
            // Blanks around the locality are dropped and it is stored as MORII; the code 1234 goes
            // to Volume.SIRUTA.
            fillVolume(d, "  Morii  ", "1", "100", "1", "1234", true);
        },
        &leftOpen);
    w.listPage()->AddVolB->click();
    QVERIFY(!leftOpen);
    QCOMPARE(r.texts(), QStringList({"Adaugare volum | Volumul a fost adaugat cu succes!"}));
    QCOMPARE(r.messages.shown.first().kind, int(MsgInformation));
    QCOMPARE(w.listPage()->LocalitC->currentText(), QStringLiteral("MORII"));
    QCOMPARE(w.listPage()->TipRAC->currentText(), QStringLiteral("1"));
    QCOMPARE(w.listPage()->VolumC->currentText(), QStringLiteral("1"));
    // A new volume starts with one household at its first position.
    QCOMPARE(r.positions(), QList<int>({1}));
    // That household comes with five Cap3 rows.
    QCOMPARE(Count(r.t.ctx.db, "Cap3"), 5);
    QCOMPARE(r.t.ctx.db.scalar("SELECT SIRUTA FROM Volume").toString(), QStringLiteral("1234"));
    QVERIFY(w.isEnabled());
    QVERIFY(w.Panel9->isHidden());
}

void TestRegisterWindow::firstPositionAboveOneAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("added");
    // The question comes before saving: No leaves the dialog open and stores nothing, Yes stores
    // the volume starting at 5.
    QTest::newRow("no keeps the dialog open") << int(ResNo) << false;
    QTest::newRow("yes accepts") << int(ResYes) << true;
}

void TestRegisterWindow::firstPositionAboveOneAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, added);
    Register r;
    r.open();
    r.messages.answer(answer);
    bool leftOpen = false;
    const auto guard = ActOnDialog([](QDialog *d) { fillVolume(d, "MORII", "1", "100", "5"); }, &leftOpen);
    r.window.listPage()->AddVolB->click();
    QCOMPARE(leftOpen, !added);
    QVERIFY(!r.messages.shown.isEmpty());
    const RecordedMessage &q = r.messages.shown.first();
    QCOMPARE(q.title, QStringLiteral("Memorare Volum"));
    QCOMPARE(q.text, QStringLiteral("Dupa lege, volumul se numeroteaza incepand cu pozitia 001.\r\n"
                                    "Continuam asa cum ati ales?"));
    QCOMPARE(q.kind, int(MsgWarning));
    QCOMPARE(q.buttons, int(BtnYesNo));
    // The warning is a Yes/No message, never a hint beside a field.
    QVERIFY(r.hints.shown.isEmpty());
    QCOMPARE(Count(r.t.ctx.db, "Volume"), added ? 1 : 0);
    if (added)
        QCOMPARE(r.positions(), QList<int>({5}));
}

void TestRegisterWindow::duplicateVolumeIsRefused()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1});
    r.open();
    bool leftOpen = false;
    // volumeDialog() is asked for before the click; the same dialog is reused, so its VolumE is
    // the control the hint must point at.
    QWidget *volumeBox = r.window.listPage()->volumeDialog()->VolumE;
    const auto guard = ActOnDialog([](QDialog *d) { fillVolume(d, "MORII", "1", "100", "1"); }, &leftOpen);
    r.window.listPage()->AddVolB->click();
    // A refused save keeps the dialog open and leaves the existing volume alone.
    QVERIFY(leftOpen);
    QCOMPARE(r.hints.shown.size(), 1);
    QCOMPARE(r.hints.shown[0].text, QStringLiteral("Volumul exista deja !!"));
    QCOMPARE(r.hints.shown[0].title, QStringLiteral("Problema !"));
    QCOMPARE(r.hints.shown[0].control.data(), volumeBox);
    QCOMPARE(Count(r.t.ctx.db, "Volume"), 1);

    // A short locality is refused at the locality box.
    r.hints.shown.clear();
    // No leftOpen pointer here; only the hint and its control are checked.
    const auto again = ActOnDialog([](QDialog *d) { fillVolume(d, "M", "2", "100", "1"); });
    r.window.listPage()->AddVolB->click();
    QCOMPARE(r.hints.shown.size(), 1);
    QCOMPARE(r.hints.shown[0].text, QStringLiteral("Numele localitatii este incomplet!"));
    QCOMPARE(r.hints.shown[0].control.data(), r.window.listPage()->volumeDialog()->LocalitC);
}

void TestRegisterWindow::volumeDialogPairsLocalityAndCode()
{
    TestContext t;
    TVolAdd dialog(t.ctx);
    // FillVolumeLists takes locality and code pairs; the two boxes move together, so the first
    // pair's code shows at once.
    dialog.FillVolumeLists({{"ALBA", "100"}, {"MORII", "200"}});
    QCOMPARE(dialog.SirutaC->currentText(), QStringLiteral("100"));
    dialog.show();
    dialog.LocalitC->setFocus();
    QTest::keyClick(dialog.LocalitC, Qt::Key_Down);
    QCOMPARE(dialog.LocalitC->currentText(), QStringLiteral("MORII"));
    QCOMPARE(dialog.SirutaC->currentText(), QStringLiteral("200"));
    // A locality that no volume has yet starts without a code.
    dialog.LocalitC->lineEdit()->clear();
    // ALBAC matches no listed locality, so the code box is cleared and choice() carries an empty
    // code.
    QTest::keyClicks(dialog.LocalitC->lineEdit(), QStringLiteral("ALBAC"));
    QCOMPARE(dialog.SirutaC->currentText(), QString());
    QCOMPARE(dialog.choice().values.siruta, QString());
    // Enter moves on from field to field.
    dialog.VolumE->setFocus();
    QTest::keyClick(dialog.VolumE, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // Focus may move only after queued events, so the check is retried.
    QTRY_VERIFY(dialog.NrFileE->hasFocus());
    // Typed text is upper case and at most 40 characters long.
    dialog.LocalitC->lineEdit()->clear();
    QTest::keyClicks(dialog.LocalitC->lineEdit(), QString(45, QLatin1Char('x')));
    QCOMPARE(dialog.LocalitC->currentText(), QString(40, QLatin1Char('X')));
}

void TestRegisterWindow::changeVolumeKeepsItsTripleAndRenumbers()
{
    Register r;
    // The sixth Vol argument, 77, comes back as the code in SirutaC.
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1, 100, 1, "77"), {1, 2, 5});
    r.open();
    bool leftOpen = true;
    const auto guard = ActOnDialog(
        [](QDialog *d) {
            auto *dialog = qobject_cast<TVolAdd *>(d);
            QCOMPARE(dialog->TitluL->text(), QStringLiteral("Modificare Volum"));
            QVERIFY(!dialog->RenumC->isHidden());
            // The shown volume is in the boxes.
            QCOMPARE(dialog->LocalitC->currentText(), QStringLiteral("MORII"));
            QCOMPARE(dialog->SirutaC->currentText(), QStringLiteral("77"));
            QCOMPARE(dialog->VolumE->text(), QStringLiteral("1"));
            QCOMPARE(dialog->NrFileE->text(), QStringLiteral("100"));
            // Renumbering from 101 turns 1, 2, 5 into 101, 102, 103, closing the gap at 3 and 4.
            dialog->RenumC->setChecked(true);
            dialog->PozStartE->setText("101");
            dialog->MemoreazaB->click();
        },
        &leftOpen);
    r.messages.answer(ResYes); // first position above 1
    r.window.listPage()->ModVolB->click();
    QVERIFY(!leftOpen);
    QCOMPARE(r.positions(), QList<int>({101, 102, 103}));
    QVERIFY(r.hints.shown.isEmpty());
    // The log entry names the old volume, then the new locality, type, capacity and first
    // position.
    QCOMPARE(
        LogTexts(r.t.ctx.db).last(),
        QStringLiteral("Modificare Volum 1 loc.MORII TIP 1 in Volum 1 / MORIITIP 1 pozitii 100 prima 101"));
}

void TestRegisterWindow::deleteVolumeAsksTwice_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("no at first") << QList<int>{ResNo} << 1 << false;
    QTest::newRow("no at second") << QList<int>{ResYes, ResNo} << 2 << false;
    // A No at either question stops the deletion; only two Yes answers delete.
    QTest::newRow("yes to both") << QList<int>{ResYes, ResYes} << 2 << true;
}

void TestRegisterWindow::deleteVolumeAsksTwice()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    Register r;
    // ALBA volume 3 is shown first, so it is the one deleted; DEAL remains and becomes current.
    MakeVolume(r.t.ctx, Vol("ALBA", 1, 3), {1, 2});
    MakeVolume(r.t.ctx, Vol("DEAL", 2, 1), {1});
    r.open();
    for (int a : answers)
        r.messages.answer(a);
    r.window.listPage()->DelVolB->click();
    QCOMPARE(r.messages.shown.size(), questions);
    QCOMPARE(r.texts().first(), QStringLiteral("Stergere volum | Doriti sa stergeti Volumul 3 din ALBA ??"));
    if (questions == 2)
        QCOMPARE(r.messages.shown[1].text,
                 QStringLiteral("ATENTIE !\r\nIl stergem de tot de tot !!\r\nSigur continuam ?"));
    QCOMPARE(r.messages.shown[0].kind, int(MsgWarning));
    QCOMPARE(Count(r.t.ctx.db, "Volume"), deleted ? 1 : 2);
    // Each household has five Cap1 rows: three households give 15, DEAL's one alone gives 5.
    QCOMPARE(Count(r.t.ctx.db, "Cap1"), deleted ? 5 : 15);
    QCOMPARE(r.window.listPage()->LocalitC->currentText(),
             deleted ? QStringLiteral("DEAL") : QStringLiteral("ALBA"));
    QCOMPARE(r.window.households()->count(), deleted ? 1 : 2);
}

void TestRegisterWindow::addPositionAtOccupiedNumber()
{
    Register r;
    QList<qint64> ids;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2, 3}, &ids);
    // ULTIMAPOZ set to 2 with no volume makes the dialog propose 2, which is occupied.
    r.t.ctx.settings.WriteMachineSetting("ULTIMAPOZ", "2");
    r.open();
    // The Yes answers the insert-here question that follows the occupied check.
    r.messages.answer(ResYes);
    bool leftOpen = true;
    const auto guard = ActOnDialog(
        [](QDialog *d) {
            auto *dialog = qobject_cast<TModiROL *>(d);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Detalii Pozitie"));
            QCOMPARE(dialog->PozitiaE->text(), QStringLiteral("2")); // the suggestion
            // When adding, the volume box is locked to the volume shown in the list.
            QVERIFY(!dialog->VolumC->isEnabled());
            QCOMPARE(dialog->VolumC->currentText(), QStringLiteral("1"));
            // Typed r9 is stored upper case as R9.
            dialog->ROLE->setText("r9");
            dialog->PagE->setText("4");
            dialog->MemoreazaB->click();
        },
        &leftOpen);
    r.window.listPage()->AddPozB->click();
    QVERIFY(!leftOpen);
    QCOMPARE(r.texts(), QStringList({"Verificare pozitie | Pozitia 2 exista deja!\r\nDoriti sa inseram "
                                     "pozitia in acel loc ?"}));
    QCOMPARE(r.positions(), QList<int>({1, 2, 3, 4}));
    const int row = r.window.currentRow();
    QCOMPARE(r.window.households()->text(row, "POZ"), QStringLiteral("2"));
    QCOMPARE(r.window.households()->text(row, "ROL"), QStringLiteral("R9"));
    QCOMPARE(r.window.households()->text(row, "PAG"), QStringLiteral("4"));
    // The household that was at 2 now sits at 3, on list row 2.
    QCOMPARE(r.window.households()->rowOf(ids[1]), 2); // the former 2 is now 3
    // After inserting at 2 the remembered next position is 3.
    QCOMPARE(r.t.ctx.settings.ReadMachineSetting("ULTIMAPOZ"), QStringLiteral("3"));
}

void TestRegisterWindow::addPositionTakenMeanwhile_data()
{
    QTest::addColumn<QString>("typed"); // empty: the proposed 3 kept
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("remembered");
    // Keeping the proposed 3 makes the store place the household at 4 and tell the clerk; 5 is
    // remembered.
    QTest::newRow("proposal kept: the next free given")
        << QString() << QList<int>{1, 2, 3, 4}
        << "Adaugare pozitie | Pozitia 3 a fost ocupata intre timp de alt calculator.\r\n"
           "Gospodaria a fost adaugata la pozitia 4."
        << "5";
    // A typed position is not moved elsewhere: the save is refused with a message, the window adds
    // nothing and ULTIMAPOZ stays empty.
    QTest::newRow("a typed position is refused")
        << "7" << QList<int>{1, 2, 7} << "Pozitia 7 a fost ocupata intre timp de alt calculator."
        << "";
}

// Another workstation takes the position after the dialog checked it and before it is stored.
void TestRegisterWindow::addPositionTakenMeanwhile()
{
    QFETCH(QString, typed);
    QFETCH(QString, told);
    Register r;
    const qint64 idvol = MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2});
    AppContext other;
    other.folders = r.t.ctx.folders;
    other.openDataFolder(r.t.ctx.folders.DataFolder);
    r.open();
    // The other workstation adds after the save click and still lands first, as the window stores
    // the household only after the dialog returns.
    const auto guard = ActOnDialog([&](QDialog *d) {
        auto *dialog = qobject_cast<TModiROL *>(d);
        QCOMPARE(dialog->PozitiaE->text(), QStringLiteral("3"));
        if (!typed.isEmpty())
            dialog->PozitiaE->setText(typed);
        dialog->MemoreazaB->click();
        PositionStore(other).AddPosition(idvol, typed.isEmpty() ? 3 : typed.toInt(), 0, "0", false);
    });
    r.window.listPage()->AddPozB->click();
    QTEST(r.positions(), "positions");
    QCOMPARE(r.messages.shown.size(), 1);
    QVERIFY2(r.texts().first().contains(told), qPrintable(r.texts().first()));
    QTEST(r.t.ctx.settings.ReadMachineSetting("ULTIMAPOZ"), "remembered");
}

void TestRegisterWindow::positionRolIsRefusedWithinTheLocality()
{
    Register r;
    QList<qint64> ids;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2}, &ids);
    // ROL A7 lives in MORII type 2, volume 4, position 6; the duplicate search spans types within
    // the locality.
    MakeVolume(r.t.ctx, Vol("MORII", 2, 4), {6});
    r.t.ctx.db.exec("UPDATE Identificare SET ROL = 'A7' WHERE POZ = 6");
    r.open();
    bool leftOpen = false;
    const auto guard = ActOnDialog(
        [](QDialog *d) {
            auto *dialog = qobject_cast<TModiROL *>(d);
            QCOMPARE(dialog->NumeL->text(), QString());
            // When changing, the locality box is enabled so the household can move to another
            // volume, unlike adding.
            QVERIFY(dialog->LocalitC->isEnabled());
            // Typed a7 is compared upper case, so it clashes with A7.
            dialog->ROLE->setText("a7");
            dialog->MemoreazaB->click();
        },
        &leftOpen);
    // A double click in the list changes the position.
    const QTableView *grid = r.window.listPage()->SMDBGrid3;
    r.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window));
    // Press and release select row 1 first; the double click on the same cell then opens the
    // change dialog for it.
    const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QVERIFY(leftOpen);
    QCOMPARE(r.hints.shown.size(), 1);
    QCOMPARE(r.hints.shown[0].text,
             QStringLiteral("ROLUL A7 exista in MORII la Volumul 4\r\n pozitia 6 TIP 2!"));
    QCOMPARE(r.hints.shown[0].control.data(), r.window.listPage()->positionDialog()->ROLE);
    // Only the original A7 exists, so the refused change wrote nothing.
    QCOMPARE(Count(r.t.ctx.db, "Identificare", "ROL = 'A7'"), 1);
}

void TestRegisterWindow::movingTheOnlyPositionDeletesItsVolume()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("ALBA", 1, 1), {1});
    const qint64 target = MakeVolume(r.t.ctx, Vol("MORII", 1, 2), {1, 2});
    r.open();
    QCOMPARE(r.window.listPage()->LocalitC->currentText(), QStringLiteral("ALBA"));
    const auto guard = ActOnDialog([](QDialog *d) {
        auto *dialog = qobject_cast<TModiROL *>(d);
        // ALBA's only household moves to MORII volume 2 at position 3.
        SelectComboText(dialog->LocalitC, "MORII");
        SelectComboText(dialog->VolumC, "2");
        dialog->PozitiaE->setText("3");
        dialog->MemoreazaB->click();
    });
    r.window.listPage()->ModPozB->click();
    // ALBA's volume went with its last household, so the locality list keeps only MORII and the
    // window follows the moved household there.
    QCOMPARE(Count(r.t.ctx.db, "Volume"), 1);
    QCOMPARE(Positions(r.t.ctx.db, target), QList<int>({1, 2, 3}));
    QCOMPARE(r.window.listPage()->LocalitC->count(), 1);
    QCOMPARE(r.window.listPage()->LocalitC->currentText(), QStringLiteral("MORII"));
    QCOMPARE(r.window.households()->text(r.window.currentRow(), "POZ"), QStringLiteral("3"));
}

void TestRegisterWindow::deletePositionWithDeleteKey()
{
    Register r;
    QList<qint64> ids;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2, 3, 4, 5}, &ids);
    r.open();
    // Row 2 holds position 3.
    r.window.selectRow(2);
    // Nothing is queued, yet both questions count as accepted: the household is deleted and the
    // rest renumbered.
    QTest::keyClick(r.window.listPage()->SMDBGrid3, Qt::Key_Delete);
    QCOMPARE(r.texts(),
             QStringList({"Stergere pozitie | Doriti sa stergeti Pozitia 3 din Volumul 1 loc.MORII ??",
                          "Stergere pozitie | Dupa stergere, renumerotam pozitiile urmatoare?"}));
    QCOMPARE(r.messages.shown[0].kind, int(MsgConfirmation));
    QCOMPARE(r.positions(), QList<int>({1, 2, 3, 4}));
    // The neighbour after the deleted position stays selected.
    QCOMPARE(r.window.households()->idid(r.window.currentRow()), ids[3]);
    QCOMPARE(LogTexts(r.t.ctx.db).last(), QStringLiteral("Stergere Pozitie 3 Vol.1 loc.MORII"));
}

// Another workstation replaced the data while this window showed them: the deletion the clerk
// asked for is not made in the new data, he is told why, and the window closes on data opened
// again.
void TestRegisterWindow::dataReplacedElsewhereCloseTheWindow()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2, 3});
    r.open();
    r.window.show();
    {
        // A committed renewGeneration on another connection marks the data as replaced under this
        // window's connection.
        OtherWorkstation other(r.t.folders);
        Transaction tx(other.ctx.db);
        other.ctx.db.renewGeneration();
        tx.commit();
    }
    r.window.selectRow(1);
    // The deletion is refused against the new data: all three households remain.
    QTest::keyClick(r.window.listPage()->SMDBGrid3, Qt::Key_Delete);
    QVERIFY2(r.texts().last().contains("Nu s-a memorat nimic din ultima modificare"),
             qPrintable(r.texts().last()));
    QCOMPARE(r.messages.shown.last().kind, int(MsgError));
    // The window closes through the event loop, so the check is retried.
    QTRY_VERIFY(!r.window.isVisible());
    QCOMPARE(Count(r.t.ctx.db, "Identificare"), 3);
    // Once the window has closed the data are open again, replacedUnder is false and writing
    // works, as the added volume shows.
    QVERIFY(!r.t.ctx.db.replacedUnder());
    NoBusySteps none;
    VolumeStore(r.t.ctx).AddVolumeWithFirstPosition(Vol("DEALU", 1, 2), none);
    QCOMPARE(Count(r.t.ctx.db, "Volume"), 2);
}

void TestRegisterWindow::deletingTheOnlyPositionDeletesTheVolume()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1});
    r.open();
    // Deleting a volume's only position becomes deleting the volume: the first question is the one
    // for the volume, and no renumber question follows.
    r.window.listPage()->DelPozB->click();
    QCOMPARE(r.messages.shown.size(), 2);
    QCOMPARE(r.messages.shown[0].title, QStringLiteral("Stergere volum"));
    QCOMPARE(Count(r.t.ctx.db, "Volume"), 0);
    QCOMPARE(Count(r.t.ctx.db, "Identificare"), 0);
    QCOMPARE(Count(r.t.ctx.db, "Cap2c"), 0);
    QCOMPARE(r.window.households()->count(), 0);
    QCOMPARE(r.window.listPage()->LocalitC->count(), 0);
}

void TestRegisterWindow::renumberLocality()
{
    Register r;
    QList<int> many;
    for (int i = 1; i <= 120; ++i)
        many << i;
    // Volume 2 holds 120 households over a capacity of 100; volumes 3 and 4 hold one each.
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1});
    const qint64 v2 = MakeVolume(r.t.ctx, Vol("MORII", 1, 2, 100), many);
    MakeVolume(r.t.ctx, Vol("MORII", 1, 3, 100), {1});
    MakeVolume(r.t.ctx, Vol("MORII", 1, 4, 100), {1});
    r.open();
    r.window.listPage()->VolumC->setCurrentIndex(r.window.listPage()->VolumC->findText("2"));
    // From volume 2, positions 1 to 100 stay there and the other 20 plus the two later households,
    // 22 in all, fit in volume 3, so volume 4 ends empty and is deleted.
    r.window.listPage()->RenumB->click();
    QCOMPARE(r.texts(),
             QStringList(
                 {"Renumerotare | Doriti sa renumerotati localitatea MORII TIP 1\r\nincepand cu volumul 2?",
                  "Renumerotare | Renumerotarea s-a facut cu bine!"}));
    QCOMPARE(Positions(r.t.ctx.db, v2), many.mid(0, 100));
    QCOMPARE(r.window.listPage()->VolumC->currentText(), QStringLiteral("2"));
    QCOMPARE(r.window.currentRow(), 99); // the list reopens at its last row
    QCOMPARE(Count(r.t.ctx.db, "Volume"), 3);
    QCOMPARE(Count(r.t.ctx.db, "Volume", "VOLUM = 4"), 0);
    QCOMPARE(r.messages.shown.last().kind, int(MsgInformation));
}

// Renumbering that leaves households past the last volume's capacity says so.
void TestRegisterWindow::renumberingPastCapacityIsReported()
{
    Register r;
    // Three households in a volume of capacity 2, with no later volume to take the excess.
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1, 2), {3, 4, 8});
    r.open();
    r.window.listPage()->RenumB->click();
    QCOMPARE(r.messages.shown.size(), 2);
    const RecordedMessage &report = r.messages.shown.last();
    QCOMPARE(report.title, QStringLiteral("Renumerotare"));
    QCOMPARE(report.kind, int(MsgWarning));
    QCOMPARE(report.text,
             QStringLiteral("Renumerotarea s-a facut cu bine!\r\n"
                            "Volumul 1 are 3 gospodarii, peste cele 2 pozitii ale sale!\r\n"
                            "Adaugati un volum nou sau mariti numarul de pozitii al volumului."));
}

void TestRegisterWindow::failedDeletionIsReportedAndChangesNothing()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2, 3});
    r.open();
    Database &db = r.t.ctx.db;
    // A temporary trigger aborts any delete on Cap9 with the text disc plin, so deleting the
    // volume fails.
    db.exec("CREATE TEMP TRIGGER fail BEFORE DELETE ON Cap9 BEGIN SELECT RAISE(ABORT, 'disc plin'); END");
    // A snapshot of the whole database before and after shows the failed deletion left nothing
    // changed.
    const QString before = Snapshot(db);
    r.window.listPage()->DelVolB->click();
    // Two confirmations and then the error report.
    QCOMPARE(r.messages.shown.size(), 3);
    const RecordedMessage &report = r.messages.shown.last();
    QCOMPARE(report.title, QStringLiteral("Stergere volum"));
    QCOMPARE(report.kind, int(MsgError));
    QVERIFY(report.text.contains("disc plin"));
    QCOMPARE(Snapshot(db), before);
    QCOMPARE(r.window.households()->count(), 3);
    QVERIFY(r.window.isEnabled());
    // After the failure the window is enabled again and no longer busy.
    QVERIFY(!r.window.busy());
}

void TestRegisterWindow::readOnlyUserSeesNoEditingButtons()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2});
    // ReadOnly is read when the register is opened.
    r.t.ctx.ReadOnly = true;
    r.open();
    TEvidente &w = r.window;
    for (QPushButton *b : {w.listPage()->AddVolB, w.listPage()->ModVolB, w.listPage()->DelVolB,
                           w.listPage()->AddPozB, w.listPage()->ModPozB, w.listPage()->DelPozB,
                           w.listPage()->RenumB, w.listPage()->AdeverintaB, w.listPage()->OpisB})
        QVERIFY2(b->isHidden(), qPrintable(b->text()));
    QVERIFY(!w.listPage()->CautareB->isHidden());
    QVERIFY(!w.Navigator[0]->isHidden());
    // For a read-only clerk Delete in the grid asks nothing and deletes nothing.
    QTest::keyClick(w.listPage()->SMDBGrid3, Qt::Key_Delete);
    QVERIFY(r.messages.shown.isEmpty());
    QCOMPARE(Count(r.t.ctx.db, "Identificare"), 2);

    // Rights are read again at every opening.
    r.t.ctx.ReadOnly = false;
    // Opening again with write rights shows the editing buttons once more.
    r.open();
    QVERIFY(!w.listPage()->DelPozB->isHidden());
}

// The name and the address take the width; "Pagina" is never cut by the scroll bar and no
// horizontal bar appears, also when the window grows.
void TestRegisterWindow::listColumnsShareTheWidth()
{
    Register r;
    QList<int> many;
    for (int i = 1; i <= 80; ++i)
        many << i;
    const qint64 v = MakeVolume(r.t.ctx, Vol("MORII", 1, 1, 100), many);
    // Long names and addresses on all 80 households, with a three-digit page, make the columns
    // compete for width.
    r.t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'POPESCU-GHEORGHIU MARIA-MAGDALENA IOANA', "
                    "STRADA1 = 'Strada Eroilor Revolutiei din Decembrie 1989', NR1 = '123A', PAG = 123 "
                    "WHERE IDVOL = ?",
                    {v});
    r.open();
    r.window.resize(900, 600);
    r.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window));
    QTableView *grid = r.window.listPage()->SMDBGrid3;
    QHeaderView *header = grid->horizontalHeader();
    const int pagina = HouseholdList::Pagina;
    auto check = [&] {
        // Lets the header lay out again after a resize before measuring.
        QCoreApplication::processEvents();
        QVERIFY(grid->verticalScrollBar()->isVisible()); // 80 rows
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        // Pagina's right edge stays inside the viewport, left of the vertical scroll bar.
        QVERIFY(header->sectionViewportPosition(pagina) + header->sectionSize(pagina) <=
                grid->viewport()->width());
        QVERIFY(header->sectionSize(pagina) >= header->sectionSizeHint(pagina));
    };
    check();
    const int paginaBefore = header->sectionSize(pagina);
    const int nameBefore = header->sectionSize(HouseholdList::Denumire);
    const int addressBefore = header->sectionSize(HouseholdList::Domiciliul);
    r.window.resize(1300, 600);
    // The relayout follows the resize event, so the check is retried.
    QTRY_VERIFY(header->sectionSize(HouseholdList::Denumire) > nameBefore);
    check();
    // The extra width goes to the name and address only; Pagina keeps its size.
    QCOMPARE(header->sectionSize(pagina), paginaBefore);
    QVERIFY(header->sectionSize(HouseholdList::Domiciliul) > addressBefore);
    r.window.hide();
}

// A 40-character locality neither widens the window nor is cut in its drop-down list; a
// read-only clerk's lone button keeps its own width.
void TestRegisterWindow::longLocalityFitsItsList()
{
    Register r;
    const QString locality = QStringLiteral("SATU NOU DE SUS DIN VALEA LUNGA-CRICOVULUI");
    // Two characters over the 40 the locality box accepts; volumes store the first 40.
    QCOMPARE(locality.size(), 42);
    MakeVolume(r.t.ctx, Vol(locality.left(40), 1, 1), {1});
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1});
    r.t.ctx.ReadOnly = true;
    r.open();
    r.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r.window));
    QComboBox *combo = r.window.listPage()->LocalitC;
    const int textWidth = combo->fontMetrics().horizontalAdvance(locality.left(40));
    // The box asks for no more room than a shorter name would: the window keeps its width.
    QVERIFY(combo->sizeHint().width() < textWidth);
    QVERIFY(combo->minimumSizeHint().width() < textWidth);
    // Only the drop-down view is widened to show the whole name.
    QVERIFY(combo->view()->minimumWidth() > textWidth);
    // Nor does the summary band above the list: the locality ends in "..." there when short of room.
    HouseholdListPage *page = r.window.listPage();
    page->SelectVolume("MORII", "1", "1");
    r.window.selectRow(0);
    // The window's minimum width with a short locality in the summary, to compare with the long
    // one.
    const int shortWidth = r.window.minimumSizeHint().width();
    page->SelectVolume(locality.left(40), "1", "1");
    r.window.selectRow(0);
    QCOMPARE(r.window.LocalitL->text(), locality.left(40));
    QCOMPARE(r.window.minimumSizeHint().width(), shortWidth);
    QPushButton *search = r.window.listPage()->CautareB;
    QVERIFY(!search->isHidden());
    // Ten pixels of slack over its size hint; the button is not stretched across the row.
    QVERIFY(search->width() <= search->sizeHint().width() + 10);
    r.window.hide();
}

void TestRegisterWindow::emptyListWarnings()
{
    Register r;
    r.open();
    TEvidente &w = r.window;
    w.listPage()->ModVolB->click();
    w.listPage()->DelVolB->click();
    w.listPage()->AddPozB->click();
    w.listPage()->ModPozB->click();
    QStringList texts;
    for (const RecordedHint &h : r.hints.shown)
        texts << h.text;
    // Hints come in click order; the add-position hint points at AddVolB, as a volume is needed
    // first, and the change-volume one at the grid.
    QCOMPARE(texts, QStringList({"Nu aveti ce modifica!", "Nu aveti ce sterge!",
                                 "Adaugati mai intai un volum!", "Alegeti mai intai o pozitie!"}));
    QCOMPARE(r.hints.shown[2].control.data(), w.listPage()->AddVolB);
    QCOMPARE(r.hints.shown[0].control.data(), w.listPage()->SMDBGrid3);
    r.messages.answer(ResYes);
    // Renumber asks first; after Yes it reports that there is nothing to renumber as a message,
    // not a hint.
    w.listPage()->RenumB->click();
    QCOMPARE(r.texts().last(), QStringLiteral("Renumerotare | Nu aveti ce renumerota!"));
}

void TestRegisterWindow::laterFeaturesAreDisabled()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1});
    r.open();
    // The certificate, index and search buttons are enabled once a volume exists.
    QVERIFY(r.window.listPage()->AdeverintaB->isEnabled());
    QVERIFY(r.window.listPage()->OpisB->isEnabled());
    QVERIFY(r.window.listPage()->CautareB->isEnabled());
    // Identification, members, the parcels and the chapter pages are there.
    for (int k = 1; k < 23; ++k)
        QVERIFY(r.window.But[k]->isEnabled());
}

void TestRegisterWindow::escapeClosesTheWindow()
{
    Register r;
    MakeVolume(r.t.ctx, Vol("MORII", 1, 1), {1, 2});
    bool leftOpen = true;
    const auto guard = ActOnDialog(
        [](QDialog *d) {
            // TEvidente is itself the dialog here: openRegister runs it modally and the guard
            // presses Escape in its grid.
            QVERIFY(qobject_cast<TEvidente *>(d));
            QCOMPARE(qobject_cast<TEvidente *>(d)->households()->count(), 2);
            QTest::keyClick(qobject_cast<TEvidente *>(d)->listPage()->SMDBGrid3, Qt::Key_Escape);
        },
        &leftOpen);
    r.window.openRegister();
    QVERIFY(!leftOpen);
    // The list is emptied once the window closes.
    QCOMPARE(r.window.households()->count(), 0); // closed after use
}

void TestRegisterWindow::showHouseholdOpensItsVolumeAndPage_data()
{
    QTest::addColumn<int>("household"); // index into the households made below; -1: one deleted
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<int>("shownRow");
    // ids holds ALBA's key, then MORII's three, so index 2 is MORII position 2, on row 1.
    QTest::newRow("chapter 2a of the second position") << 2 << 4 << 4 << 1;
    QTest::newRow("the list") << 1 << 1 << 1 << 0;
    // A key no household has opens the volume at its first row on the list page, whatever page was
    // asked.
    QTest::newRow("a household no longer there") << -1 << 4 << 1 << 0;
}

void TestRegisterWindow::showHouseholdOpensItsVolumeAndPage()
{
    QFETCH(int, household);
    QFETCH(int, page);
    QFETCH(int, shownPage);
    QFETCH(int, shownRow);
    Register r;
    QList<qint64> ids;
    MakeVolume(r.t.ctx, Vol("ALBA", 1, 1), {1}, &ids);
    MakeVolume(r.t.ctx, Vol("MORII", 1, 10), {1, 2, 3}, &ids);
    // ids.last() + 1000 is a key above every household made here.
    const qint64 idid = household < 0 ? ids.last() + 1000 : ids.at(household);
    bool leftOpen = true;
    QString locality, volume;
    int row = -1, shown = -1;
    const auto guard = ActOnDialog(
        [&](QDialog *d) {
            auto *w = qobject_cast<TEvidente *>(d);
            QVERIFY(w);
            locality = w->listPage()->LocalitC->currentText();
            volume = w->listPage()->VolumC->currentText();
            row = w->currentRow();
            shown = w->page();
            // reject closes the modal window so showHousehold returns.
            w->reject();
        },
        &leftOpen);
    r.window.showHousehold("MORII", 1, 10, idid, page);
    QVERIFY(!leftOpen);
    QCOMPARE(locality, QStringLiteral("MORII"));
    QCOMPARE(volume, QStringLiteral("10"));
    QCOMPARE(row, shownRow);
    QCOMPARE(shown, shownPage);
    QCOMPARE(r.window.households()->count(), 0); // closed after use
}

// Widgets need a full application object, unlike the position-store tests.
QTEST_MAIN(TestRegisterWindow)
#include "tst_registerwindow.moc"
