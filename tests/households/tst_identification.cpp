/*
 * Tests a household's identification data. It covers name composition, the code and required-field
 * checks by household type, the duplicate-code question, the two identification dialogs and
 * saving, and an end-to-end head change through the register window. Dialog tests install
 * ActOnDialog callbacks that drive a modal dialog once it opens, while ScriptedMessages and
 * RecordedHints capture message boxes and hints instead of showing them. Snapshot comparisons
 * prove that a failed save leaves the whole database as it was.
 */
#include "admin/adminsettings.h"
#include "households/householdlist.h"
#include "households/identification.h"
#include "households/ui/cnpedit.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/identdialogs.h"
#include "households/ui/identificationpage.h"
#include "households/ui/memberdialog.h"
#include "households/ui/memberspage.h"
#include "memberfixture.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/numericedit.h"
#include "windowscript.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

class TestIdentification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullNameWithAndWithoutInitial();
    void codeChecks_data();
    void codeChecks();
    void duplicateCodeAsksButNotForOwnHead();
    void domicileLocalityRequiredForTypeTwoOnly();
    void localityFillsItsKnownCode();
    void typeThreeOpensWithTheTownHallsCounty();
    void typeFourCopiesTheUnitIntoTheSubunitFirst();
    void savingUpdatesIdentificationAndHeadTogether();
    void headChangeEndToEnd();
};

void TestIdentification::fullNameWithAndWithoutInitial()
{
    // fullName puts a dot after a non-blank initial and drops an initial that is only a blank.
    PersonParts p;
    p.nume = "POPESCU";
    p.init = "I";
    p.prenume = "Ion";
    QCOMPARE(p.fullName(), QStringLiteral("POPESCU I. Ion"));
    p.init = " ";
    QCOMPARE(p.fullName(), QStringLiteral("POPESCU Ion"));
}

void TestIdentification::codeChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("problem");
    // The same code goes into CNP1 of a person and into CUIR of a unit, and both checks must give
    // the same answer. An empty code is accepted, a valid CNP and an RO fiscal code pass, and 13
    // digits with a wrong control digit are BadCode in both.
    QTest::newRow("valid CNP") << "1800101221144" << int(IdentProblem::None);
    QTest::newRow("fiscal code with RO") << "RO18547290" << int(IdentProblem::None);
    QTest::newRow("13 digits, wrong control") << "1800101221145" << int(IdentProblem::BadCode);
    QTest::newRow("empty") << "" << int(IdentProblem::None);
}

void TestIdentification::codeChecks()
{
    QFETCH(QString, code);
    QFETCH(int, problem);
    IdentificationRecord r;
    r.fields["CNP1"] = code;
    r.person.nume = "POPESCU";
    r.person.prenume = "Ion";
    QCOMPARE(int(CheckPersonIdentification(r, 1)), problem);
    IdentificationRecord unit;
    unit.fields["CUIR"] = code;
    unit.fields["NUME3"] = "SC AGRO SRL";
    QCOMPARE(int(CheckUnitIdentification(unit, 3)), problem);
}

void TestIdentification::duplicateCodeAsksButNotForOwnHead()
{
    TestContext t;
    const QList<qint64> ids = MakeHouseholds(t.ctx, "MORII", 1, 1, {4, 5});
    // The code becomes that of the head of ids[0], at position 4.
    NameHead(t.ctx, ids[0], "POPESCU", "Ion", "1800101221144");
    // No question is asked when the only match is the household being edited. Another IDID gets
    // the full question, naming the owner, locality, type, volume and position. In 2012 there is
    // no match, since the search stays within the year.
    QVERIFY(DuplicateCodeQuestion(t.ctx.db, "1800101221144", "2010", ids[0]).isEmpty());
    QCOMPARE(DuplicateCodeQuestion(t.ctx.db, "1800101221144", "2010", ids[1]),
             QStringLiteral("CNP/CUI mai exista la POPESCU Ion loc. MORII, TIP 1\r\nvolumul 1 pozitia 4!\r\n"
                            "Memoram datele asa?"));
    QVERIFY(DuplicateCodeQuestion(t.ctx.db, "1800101221144", "2012", ids[1]).isEmpty());
}

void TestIdentification::domicileLocalityRequiredForTypeTwoOnly()
{
    IdentificationRecord r;
    r.person.nume = "POPESCU";
    r.person.prenume = "Ion";
    QCOMPARE(int(CheckPersonIdentification(r, 1)), int(IdentProblem::None));
    // LOC2 is required only for type 2. With both names missing the answer is NoSurname, so the
    // surname is checked before the first name.
    QCOMPARE(int(CheckPersonIdentification(r, 2)), int(IdentProblem::NoDomicile));
    r.fields["LOC2"] = "BRASOV";
    QCOMPARE(int(CheckPersonIdentification(r, 2)), int(IdentProblem::None));
    r.person.prenume.clear();
    QCOMPARE(int(CheckPersonIdentification(r, 2)), int(IdentProblem::NoFirstName));
    r.person.nume.clear();
    QCOMPARE(int(CheckPersonIdentification(r, 2)), int(IdentProblem::NoSurname));
}

void TestIdentification::localityFillsItsKnownCode()
{
    TestContext t;
    const QList<qint64> ids = MakeHouseholds(t.ctx, "MORII", 2, 1, {1, 2});
    // Another type-2 household already pairs SACELE with code 40321. The dialog for ids[1] is
    // expected to find that pair.
    t.ctx.db.exec("UPDATE Identificare SET LOC2 = 'SACELE', SIRUTA2 = '40321' WHERE IDID = ?", {ids[0]});
    TModiIdentif dialog(t.ctx);
    QVERIFY(dialog.prepare(ReadIdentification(t.ctx.db, ids[1], "2010"), ids[1], 2, "2010"));
    auto *locality = qobject_cast<QComboBox *>(dialog.box("LOC2"));
    auto *code = qobject_cast<QLineEdit *>(dialog.box("SIRUTA2"));
    // Typing a locality already known fills its code; typing an unknown one clears the code.
    locality->setEditText("SACELE");
    QCOMPARE(code->text(), QStringLiteral("40321"));
    locality->setEditText("ZARNESTI");
    QCOMPARE(code->text(), QString());
    // prepare returns false when this dialog is given type 3.
    QVERIFY(!dialog.prepare(ReadIdentification(t.ctx.db, ids[1], "2010"), ids[1], 3, "2010"));
}

void TestIdentification::typeThreeOpensWithTheTownHallsCounty()
{
    TestContext t;
    // The town hall's county is stored as an index into CountyNames, so BRASOV is written by its
    // position in that list.
    AdminIdentity town = ReadAdminIdentity(t.ctx.settings);
    town.judet = CountyNames.indexOf("BRASOV");
    WriteAdminIdentity(t.ctx.settings, town);
    MakeVolume(t.ctx, Vol("MORII", 3, 1, 100, 1, "40330"), {1});
    const qint64 idid = t.ctx.db.scalar("SELECT MAX(IDID) FROM Identificare").toLongLong();
    // The household's own JUD3 says CLUJ, yet the dialog must open on the town hall's county.
    // Locality and code match the values the volume was made with, MORII and 40330.
    t.ctx.db.exec("UPDATE Identificare SET JUD3 = 'CLUJ' WHERE IDID = ?", {idid});
    TModiIdentif2 dialog(t.ctx);
    QVERIFY(dialog.prepare(ReadIdentification(t.ctx.db, idid, "2010"), idid, 3, "2010"));
    QCOMPARE(qobject_cast<QComboBox *>(dialog.box("JUD3"))->currentText(), QStringLiteral("BRASOV"));
    QCOMPARE(qobject_cast<QComboBox *>(dialog.box("LOC3"))->currentText(), QStringLiteral("MORII"));
    QCOMPARE(qobject_cast<QLineEdit *>(dialog.box("SIRUTA3"))->text(), QStringLiteral("40330"));
    // For type 3 the subunit group stays hidden.
    QVERIFY(dialog.SubunitateG->isHidden());
}

void TestIdentification::typeFourCopiesTheUnitIntoTheSubunitFirst()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedHints hints;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 4, 1, {1}).first();
    TModiIdentif2 dialog(t.ctx);
    bool leftOpen = false;
    // The callback drives the dialog once RunIdentDialog shows it. The test later requires
    // leftOpen to be false, meaning the dialog did close.
    auto guard = ActOnDialog(
        [&](QDialog *) {
            qobject_cast<QLineEdit *>(dialog.box("NUME3"))->setText("AGROSERV SRL");
            SelectComboText(qobject_cast<QComboBox *>(dialog.box("JUD3")), "SIBIU");
            qobject_cast<QComboBox *>(dialog.box("LOC3"))->setEditText("CISNADIE");
            // The subunit's locality is emptied, and the unit's block is filled with other data.
            qobject_cast<QLineEdit *>(dialog.box("LOC4"))->clear();
            dialog.NumeE->setText("IONESCU");
            dialog.PrenumeE->setText("dan");
            // The first save keeps the dialog open and copies the unit's name, county and locality
            // into the subunit fields. The second save then closes it.
            dialog.MemoreazaB->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(qobject_cast<QLineEdit *>(dialog.box("NUME4"))->text(), QStringLiteral("AGROSERV SRL"));
            QCOMPARE(qobject_cast<QComboBox *>(dialog.box("JUD4"))->currentText(), QStringLiteral("SIBIU"));
            QCOMPARE(qobject_cast<QLineEdit *>(dialog.box("LOC4"))->text(), QStringLiteral("CISNADIE"));
            dialog.MemoreazaB->click();
        },
        &leftOpen);
    const std::optional<IdentificationRecord> r =
        dialog.RunIdentDialog(ReadIdentification(t.ctx.db, idid, "2010"), idid, 4, "2010");
    QVERIFY(!leftOpen);
    QVERIFY(r);
    QCOMPARE(r->field("NUME4"), QStringLiteral("AGROSERV SRL"));
    // The first name typed as 'dan' comes back capitalised, and no hint was shown during the whole
    // run.
    QCOMPARE(r->person.prenume, QStringLiteral("Dan"));
    QVERIFY(hints.shown.isEmpty());
}

void TestIdentification::savingUpdatesIdentificationAndHeadTogether()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    IdentificationRecord r = ReadIdentification(t.ctx.db, idid, "2010");
    r.fields["STRADA1"] = "Morii";
    r.fields["NR1"] = "12";
    r.fields["CNP1"] = "1800101221144";
    r.person = {"POPESCU", "I", "Ion", "1800101221144", "M", QDate(1980, 1, 1), "NU"};
    // Renaming Log makes the history entry fail inside SaveIdentification. The snapshot comparison
    // then shows that none of the save's changes, to Identificare or to the head row, remain.
    const QString before = Snapshot(t.ctx.db);
    t.ctx.db.exec("ALTER TABLE Log RENAME TO LogAway");
    QVERIFY_THROWS_EXCEPTION(SqlError, SaveIdentification(t.ctx, idid, "2010", 1, r));
    t.ctx.db.exec("ALTER TABLE LogAway RENAME TO Log");
    QCOMPARE(Snapshot(t.ctx.db), before);

    // With Log back, the same record saves. NUME1 gets the composed full name, and the head row
    // receives the surname, initial, first name, CNP and birth date from r.person.
    SaveIdentification(t.ctx, idid, "2010", 1, r);
    QCOMPARE(t.ctx.db.scalar("SELECT NUME1 FROM Identificare WHERE IDID = ?", {idid}).toString(),
             QStringLiteral("POPESCU I. Ion"));
    const Member head = *HeadOfHousehold(t.ctx.db, idid, "2010");
    QCOMPARE(head.nume + head.init + head.prenume + head.cnp, QStringLiteral("POPESCUIIon1800101221144"));
    QCOMPARE(head.datan, QDate(1980, 1, 1));
    QVERIFY(
        LogTexts(t.ctx.db).last().startsWith("Modificare date de identificare POPESCU I. Ion, loc.MORII"));
}

// The head dies, member 2 becomes head on page 3; page 2 and the household list show member 2,
// and saving the identification keeps member 2 as head with the data typed.
void TestIdentification::headChangeEndToEnd()
{
    // The household starts with a named head at row 1 and Maria as spouse at row 2, both with
    // CNPs.
    TestContext t;
    ScriptedMessages messages;
    RecordedHints hints;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion", "1800101221144");
    MemberStore(t.ctx, idid, "2010").AddMember(Person("POPESCU", "Maria", "sot/sotie", 2, "2800203221153"));
    TEvidente window(t.ctx);
    window.prepareRegister();
    // But[2] shows the members page and But[1] the identification page of the current household.
    window.But[2]->click();
    auto *members = qobject_cast<MembersPage *>(window.Pages->currentWidget());
    QVERIFY(members);

    // The head dies.
    members->selectRand(1);
    // The row field is disabled while the head is edited, so he keeps row 1. Setting DA in the
    // deceased combo lets another member become head.
    auto died = ActOnDialog([](QDialog *d) {
        auto *dialog = qobject_cast<TOmAdd *>(d);
        QVERIFY(!dialog->RandE->isEnabled());
        SelectComboText(dialog->DecedatC, "DA");
        dialog->MemoreazaB->click();
    });
    // ModifyClick opens the member dialog that the callback above drives, and returns after it
    // closes.
    members->ModifyClick();
    // Member 2 becomes head.
    members->selectRand(2);
    auto promoted = ActOnDialog([](QDialog *d) {
        auto *dialog = qobject_cast<TOmAdd *>(d);
        SelectComboText(dialog->RudenieC, HeadRelation);
        dialog->MemoreazaB->click();
    });
    members->ModifyClick();
    // The deceased former head keeps row 1 with code 5, and Maria stays at row 2 with code 1. The
    // household list row and the window's name label follow the new head at once.
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 5", "2 POPESCU Maria 1"}));
    QCOMPARE(window.households()->text(window.currentRow(), "NUMEAF"), QStringLiteral("POPESCU Maria"));
    QCOMPARE(window.NumeAfL->text(), QStringLiteral("POPESCU Maria"));

    window.But[1]->click();
    auto *ident = qobject_cast<IdentificationPage *>(window.Pages->currentWidget());
    QVERIFY(ident);
    // The identification page shows the new head's name and CNP from her member row. The unit
    // group is hidden for type 1.
    QCOMPARE(ident->shown("NUME1"), QStringLiteral("POPESCU Maria"));
    QCOMPARE(ident->shown("CNP1"), QStringLiteral("2800203221153"));
    QVERIFY(!ident->UnitateG->isVisibleTo(ident));

    auto saved = ActOnDialog([](QDialog *d) {
        auto *dialog = qobject_cast<TModiIdentif *>(d);
        QVERIFY(dialog);
        QCOMPARE(dialog->PrenumeE->text(), QStringLiteral("Maria"));
        // A street and an initial are typed. The save must write the initial back to Maria's
        // member row and leave the deceased member unchanged.
        qobject_cast<QComboBox *>(dialog->box("STRADA1"))->setEditText("Morii");
        dialog->InitE->setText("V");
        dialog->MemoreazaB->click();
    });
    ident->ModifyClick();
    // No message box appeared, so the save raised no check failure and no question.
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 5", "2 POPESCU Maria 1"}));
    const QList<Member> after = ReadMembers(t.ctx.db, idid, "2010");
    QCOMPARE(after[0].cnp, QStringLiteral("1800101221144"));
    QCOMPARE(after[0].decedat, QStringLiteral("DA"));
    QCOMPARE(after[1].init, QStringLiteral("V"));
    QCOMPARE(after[1].cnp, QStringLiteral("2800203221153"));
    QCOMPARE(ident->shown("NUME1"), QStringLiteral("POPESCU V. Maria"));
    // The list's address column is composed again from the saved STRADA1.
    QCOMPARE(window.households()->text(window.currentRow(), "ADRESAAF"), QStringLiteral("str.Morii"));
}

QTEST_MAIN(TestIdentification)
#include "tst_identification.moc"
