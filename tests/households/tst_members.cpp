/*
 * Tests household members. It covers the CNP rules and the keystroke editing of the CNP box,
 * relation codes, the pure member check, and MemberStore operations on the Cap1 rows of one
 * household and year, up to the members page of the register window. Store tests create households
 * with MakeHouseholds, name the head with NameHead, and compare MemberRows lines of the form 'row
 * surname first-name code'. Failure cases compare Snapshot before and after to show that each
 * store operation is all or nothing, and OtherWorkstation opens a second context on the same
 * folders to change rows behind a store's back.
 */
#include "households/cnp.h"
#include "households/ui/cnpedit.h"
#include "households/ui/householdlistpage.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

// Registers MemberInput with the meta-type system, so it can serve as a QTest data column.
Q_DECLARE_METATYPE(MemberInput)

class TestMembers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cnpRules_data();
    void cnpRules();
    void cnpTyping_data();
    void cnpTyping();
    void cnpBoxIgnoresOrdinaryTyping();
    void relationCodes();
    void memberChecks_data();
    void memberChecks();
    void newHouseholdHasAnEmptyHead();
    void addingAtARowMovesTheRowsBelow();
    void addingBeyondTheEndAddsAtTheEnd();
    void changingMovesTheMemberWithinTheList();
    void deletingRenumbersAndRefusesTheHead();
    void newHeadReplacesTheDeceasedOne_data();
    void newHeadReplacesTheDeceasedOne();
    void storeKeepsOneLivingHead();
    void failedHistoryEntryLeavesMembersUnchanged();
    void listChangedByAnotherWorkstationChangesNothing();
    void deletedHouseholdGetsNoMember();
    void livingSpouseIsFoundOnlyAmongOthers();
    void duplicateCnpQuestionNamesTheOtherHousehold();
    void pageAddsThroughTheDialog();
    void birthDateTypedIntoAnEmptyBox_data();
    void birthDateTypedIntoAnEmptyBox();
    void pageAsksBeforeDeleting();
    void memberWithoutBirthDateShowsDash();
    void readOnlyClerkSeesNoEditingButtons();
};

void TestMembers::cnpRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QString>("sex");
    // Each row gives the verdict, the birth date and the sex text expected. Date and sex are read
    // from the digits even when the code is invalid: rows with a wrong control digit, a first
    // digit 3 or 4, twelve digits or a letter still expect them. An impossible date gives a null
    // QDate.
    QTest::newRow("man 1980") << "1800101221144" << true << QDate(1980, 1, 1) << "masculin";
    QTest::newRow("woman 1980") << "2800203221153" << true << QDate(1980, 2, 3) << "feminin";
    QTest::newRow("wrong control digit") << "1800101221145" << false << QDate(1980, 1, 1) << "masculin";
    // The expected years stand as the rows give them: with first digit 5, year 50 reads as 1950;
    // with 6, as 2050; with 7, year 70 reads as 1970.
    QTest::newRow("5 is a boy of the 2000s") << "1500304123457" << true << QDate(1950, 3, 4) << "masculin";
    QTest::newRow("6 is a girl of the 2000s") << "6500715123467" << true << QDate(2050, 7, 15) << "feminin";
    QTest::newRow("29 February 2000") << "5000229123410" << true << QDate(2000, 2, 29) << "masculin";
    // 1900 is not a leap year, so 29 February 1900 is refused while 29 February 2000 passes. A 30
    // February or a month 13 gives no date at all.
    QTest::newRow("29 February 1900 does not exist") << "1900229123410" << false << QDate() << "masculin";
    QTest::newRow("30 February") << "1800230123458" << false << QDate() << "masculin";
    QTest::newRow("month 13") << "1901331123451" << false << QDate() << "masculin";
    QTest::newRow("first digit 3") << "3000101123453" << false << QDate(1900, 1, 1) << "feminin";
    QTest::newRow("first digit 4") << "4000101123455" << false << QDate(1900, 1, 1) << "feminin";
    QTest::newRow("resident 7") << "7701011234566" << true << QDate(1970, 10, 11) << "masculin";
    QTest::newRow("twelve digits") << "180010122114" << false << QDate(1980, 1, 1) << "masculin";
    QTest::newRow("letters") << "18001012211A4" << false << QDate(1980, 1, 1) << "masculin";
    // Six digits do not reach the end of the day field, so no date is read. An empty code gives an
    // empty sex text.
    QTest::newRow("six digits give no date") << "180010" << false << QDate() << "masculin";
    QTest::newRow("empty") << "" << false << QDate() << "";
}

void TestMembers::cnpRules()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QFETCH(QDate, born);
    QFETCH(QString, sex);
    QCOMPARE(CnpIsValid(code), valid);
    QCOMPARE(CnpBirthDate(code), born);
    QCOMPARE(CnpSex(code), sex);
    // The second argument makes an empty code count as valid, whatever the row.
    QVERIFY(CnpIsValid(QString(), true));
}

void TestMembers::cnpTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    // Each row is a box state (text, cursor, selection start or -1 for none, selection length),
    // one key and its digit, and the text and cursor TypeCnpKey must return.
    const int digit = int(CnpKey::Digit);
    QTest::newRow("digit at the end") << "18" << 2 << -1 << 0 << digit << "0"
                                      << "180" << 3;
    // A digit is inserted at the cursor, and the cursor moves past it: '18' with the cursor at 1
    // becomes '158' with the cursor at 2.
    QTest::newRow("digit in the middle") << "18" << 1 << -1 << 0 << digit << "5"
                                         << "158" << 2;
    // A lone 0 is treated as empty and is replaced instead of extended.
    QTest::newRow("a lone 0 is replaced") << "0" << 1 << -1 << 0 << digit << "5"
                                          << "5" << 1;
    // Once the text has 13 digits, another digit changes nothing.
    QTest::newRow("14th digit does nothing") << "1800101221144" << 13 << -1 << 0 << digit << "1"
                                             << "1800101221144" << 13;
    // The selection starts at 1 and is 3 long, so '234' of '123456' is replaced by 9: '1' + '9' +
    // '56' gives '1956', with the cursor after the 9 at 2.
    QTest::newRow("digit replaces the selection") << "123456" << 4 << 1 << 3 << digit << "9"
                                                  << "1956" << 2;
    // A digit key leaves a text that holds a non-digit as it is.
    QTest::newRow("no digit before a dash") << "12-3" << 2 << -1 << 0 << digit << "7"
                                            << "12-3" << 2;
    QTest::newRow("backspace") << "123" << 2 << -1 << 0 << int(CnpKey::Backspace) << ""
                               << "13" << 1;
    QTest::newRow("backspace at the start") << "123" << 0 << -1 << 0 << int(CnpKey::Backspace) << ""
                                            << "123" << 0;
    // With a selection, Backspace removes only the selection: '23' of '12345' goes, leaving '145'
    // with the cursor at the selection start, 1.
    QTest::newRow("backspace removes the selection") << "12345" << 5 << 1 << 2 << int(CnpKey::Backspace) << ""
                                                     << "145" << 1;
    QTest::newRow("delete") << "123" << 1 << -1 << 0 << int(CnpKey::Delete) << ""
                            << "13" << 1;
    // Backspace at the start and Delete at the end have nothing to remove; any other key changes
    // nothing.
    QTest::newRow("delete at the end") << "123" << 3 << -1 << 0 << int(CnpKey::Delete) << ""
                                       << "123" << 3;
    QTest::newRow("other key") << "123" << 1 << -1 << 0 << int(CnpKey::Other) << ""
                               << "123" << 1;
}

void TestMembers::cnpTyping()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, key);
    QFETCH(QString, digit);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    const CnpEditState after =
        TypeCnpKey({text, cursor, selStart, selLength}, CnpKey(key), digit.isEmpty() ? QChar() : digit.at(0));
    QCOMPARE(after.text, expected);
    QCOMPARE(after.cursor, expectedCursor);
}

void TestMembers::cnpBoxIgnoresOrdinaryTyping()
{
    TCNPEdit box;
    QSignalSpy changes(&box, &QLineEdit::textChanged);
    // Letters, dashes and dots are dropped, so '1a8-0.' leaves '180'. A keypad digit is accepted
    // as well.
    QTest::keyClicks(&box, "1a8-0.");
    QCOMPARE(box.text(), QStringLiteral("180"));
    QTest::keyClick(&box, Qt::Key_1, Qt::KeypadModifier);
    QCOMPARE(box.text(), QStringLiteral("1801"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QStringLiteral("180"));
    // Five changes: 1, 8, 0, the keypad 1 and the backspace. The filtered keys emitted nothing.
    QCOMPARE(changes.count(), 5);
    box.setText("1800101221144");
    QVERIFY(box.Corect());
    QCOMPARE(box.Sex(), QStringLiteral("masculin"));
    // With 13 digits already present, a further digit is ignored.
    QTest::keyClick(&box, Qt::Key_5);
    QCOMPARE(box.text(), QStringLiteral("1800101221144"));
    box.clear();
    QVERIFY(!box.Corect());
    // An empty box is not correct until setAcceptGol(true) allows it.
    box.setAcceptGol(true);
    QVERIFY(box.Corect());
}

void TestMembers::relationCodes()
{
    // The 14 relation texts map in order to the code string shown. A text outside the list maps to
    // '0'.
    QCOMPARE(RelationTexts().size(), 14);
    QStringList codes;
    for (const QString &text : RelationTexts())
        codes << RelationCode(text);
    QCOMPARE(codes.join(QString()), QStringLiteral("12344444444455"));
    QCOMPARE(RelationCode("var primar"), QStringLiteral("0"));
}

void TestMembers::memberChecks_data()
{
    QTest::addColumn<MemberInput>("input");
    QTest::addColumn<bool>("editingHead");
    QTest::addColumn<bool>("headAlive");
    QTest::addColumn<bool>("rowEditable");
    QTest::addColumn<int>("problem");
    // Every row changes one field of a valid spouse at row 2 and sets the context flags
    // editingHead, headAlive and rowEditable. today is fixed in both slots, so the birth-date rows
    // do not depend on the clock.
    const QDate today(2024, 6, 15);
    const MemberInput ok = Person("POPESCU", "Maria", "sot/sotie", 2);
    auto with = [&](auto change) {
        MemberInput in = ok;
        change(in);
        return in;
    };
    QTest::newRow("fine") << ok << false << true << true << int(MemberProblem::None);
    QTest::newRow("row 0") << with([](MemberInput &i) { i.rand = 0; }) << false << true << true
                           << int(MemberProblem::BadRow);
    // Row 1 is refused for a person whose row can be edited, but passes when the row is not
    // editable, as for the first member.
    QTest::newRow("row 1 for a new person")
        << with([](MemberInput &i) { i.rand = 1; }) << false << true << true << int(MemberProblem::RowOne);
    QTest::newRow("row 1 kept by the first member")
        << with([](MemberInput &i) { i.rand = 1; }) << false << true << false << int(MemberProblem::None);
    // Two-letter names are refused, while the three-plus-letter names of the base person pass.
    QTest::newRow("short surname") << with([](MemberInput &i) { i.nume = "PO"; }) << false << true << true
                                   << int(MemberProblem::BadSurname);
    QTest::newRow("short first name") << with([](MemberInput &i) { i.prenume = "Io"; }) << false << true
                                      << true << int(MemberProblem::BadFirstName);
    QTest::newRow("wrong CNP") << with([](MemberInput &i) { i.cnp = "1800101221145"; }) << false << true
                               << true << int(MemberProblem::BadCnp);
    // Born today or yesterday passes; only a date after today is FutureBirthDate.
    QTest::newRow("born today") << with([&](MemberInput &i) { i.datan = today; }) << false << true << true
                                << int(MemberProblem::None);
    QTest::newRow("born yesterday") << with([&](MemberInput &i) { i.datan = today.addDays(-1); }) << false
                                    << true << true << int(MemberProblem::None);
    QTest::newRow("born tomorrow") << with([&](MemberInput &i) { i.datan = today.addDays(1); }) << false
                                   << true << true << int(MemberProblem::FutureBirthDate);
    // A second head is refused while the head lives and allowed once he has died. When the head
    // himself is edited, he may stay head but not take another relation.
    QTest::newRow("second head while the head lives")
        << with([](MemberInput &i) { i.relation = HeadRelation; }) << false << true << true
        << int(MemberProblem::LivingHead);
    QTest::newRow("new head after the head died") << with([](MemberInput &i) { i.relation = HeadRelation; })
                                                  << false << false << true << int(MemberProblem::None);
    QTest::newRow("head made a son") << with([](MemberInput &i) { i.relation = "fiu/fiica"; }) << true << true
                                     << true << int(MemberProblem::HeadLeaves);
    QTest::newRow("head stays head") << with([](MemberInput &i) { i.relation = HeadRelation; }) << true
                                     << true << true << int(MemberProblem::None);
}

void TestMembers::memberChecks()
{
    QFETCH(MemberInput, input);
    QFETCH(bool, editingHead);
    QFETCH(bool, headAlive);
    QFETCH(bool, rowEditable);
    QFETCH(int, problem);
    MemberCheckContext context;
    context.editingHead = editingHead;
    context.headAlive = headAlive;
    context.rowEditable = rowEditable;
    context.today = QDate(2024, 6, 15);
    QCOMPARE(int(CheckMember(input, context)), problem);
}

void TestMembers::newHouseholdHasAnEmptyHead()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    const QList<Member> members = ReadMembers(t.ctx.db, idid, "2010");
    // A new household already has one member: a row-1 head with relation HeadRelation and no name.
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.first().rand, 1);
    QVERIFY(members.first().isHead());
    QCOMPARE(members.first().denum, HeadRelation);
    QVERIFY(members.first().nume.isEmpty());
    QCOMPARE(HeadOfHousehold(t.ctx.db, idid, "2010")->rand, 1);
    // HeadOfHousehold finds nothing for a year that has no rows.
    QVERIFY(!HeadOfHousehold(t.ctx.db, idid, "2030"));
}

void TestMembers::addingAtARowMovesTheRowsBelow()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    store.AddMember(Person("POPESCU", "Andrei", "fiu/fiica", 3));
    // Adding Elena at row 2 pushes Maria and Andrei down one row; the returned value is the row
    // Elena got.
    QCOMPARE(store.AddMember(Person("POPESCU", "Elena", "fiu/fiica", 2)), 2);
    // The codes follow the relations given: head 1, sot/sotie 2, fiu/fiica 3.
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 1", "2 POPESCU Elena 3",
                                                      "3 POPESCU Maria 2", "4 POPESCU Andrei 3"}));
    // The history entry names the person and the household's locality, type, volume and position.
    QVERIFY(
        LogTexts(t.ctx.db).last().startsWith("Adaugare persoana POPESCU Elena, loc.MORII TIP 1 vol.1 poz.1"));
    // Another year of the same household is not touched.
    QCOMPARE(MemberRows(t.ctx.db, idid, "2011").size(), 1);
}

void TestMembers::addingBeyondTheEndAddsAtTheEnd()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    MemberStore store(t.ctx, idid, "2010");
    // Row 40 is beyond the end, so Maria goes to row 2, right after the head, and that row is
    // returned.
    QCOMPARE(store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 40)), 2);
    QCOMPARE(MemberRows(t.ctx.db, idid).size(), 2);
}

void TestMembers::changingMovesTheMemberWithinTheList()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    store.AddMember(Person("POPESCU", "Andrei", "fiu/fiica", 3));
    store.AddMember(Person("POPESCU", "Elena", "fiu/fiica", 4));
    // Moving Elena from row 4 to 2 shifts Maria and Andrei down. Moving her on to row 9 places her
    // last, at row 4, and closes the gap she left at row 2.
    QCOMPARE(store.ChangeMember(Row(store, 4), Person("POPESCU", "Elena", "fiu/fiica", 2)), 2);
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 1", "2 POPESCU Elena 3",
                                                      "3 POPESCU Maria 2", "4 POPESCU Andrei 3"}));
    QCOMPARE(store.ChangeMember(Row(store, 2), Person("IONESCU", "Elena", "fiu/fiica", 9)), 4);
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 1", "2 POPESCU Maria 2",
                                                      "3 POPESCU Andrei 3", "4 IONESCU Elena 3"}));
    QVERIFY(LogTexts(t.ctx.db).last().startsWith("Modifica persoana IONESCU Elena"));
}

void TestMembers::deletingRenumbersAndRefusesTheHead()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    // All three are added at row 9, each landing at the end, so they take rows 2, 3 and 4.
    for (const char *name : {"Maria", "Andrei", "Elena"})
        store.AddMember(Person("POPESCU", name, "fiu/fiica", 9));
    // Deleting row 2 moves the rows below it up by one and logs the deletion.
    store.DeleteMember(Row(store, 2));
    QCOMPARE(MemberRows(t.ctx.db, idid),
             QStringList({"1 POPESCU Ion 1", "2 POPESCU Andrei 3", "3 POPESCU Elena 3"}));
    QVERIFY(LogTexts(t.ctx.db).last().startsWith("Stergere persoana POPESCU Maria, loc.MORII"));
    // Deleting the head throws SqlError and removes nothing.
    QVERIFY_THROWS_EXCEPTION(SqlError, store.DeleteMember(Row(store, 1)));
    QCOMPARE(MemberRows(t.ctx.db, idid).size(), 3);
}

void TestMembers::newHeadReplacesTheDeceasedOne_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("codeColumn");
    QTest::addColumn<QString>("expectedCode");
    // For a household, the new head's CNP replaces CNP1. For a legal person, NUMER takes the new
    // head's name, but CUIR stays empty.
    QTest::newRow("household") << 1 << "NUME1"
                               << "CNP1"
                               << "2800203221153";
    // The unit's own fiscal code is not the representative's CNP: it stays.
    QTest::newRow("legal person") << 3 << "NUMER"
                                  << "CUIR"
                                  << "";
}

void TestMembers::newHeadReplacesTheDeceasedOne()
{
    QFETCH(int, type);
    QFETCH(QString, nameColumn);
    QFETCH(QString, codeColumn);
    QFETCH(QString, expectedCode);
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", type, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion", "1800101221144");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2, "2800203221153"));
    MemberInput dead = Person("POPESCU", "Ion", HeadRelation, 1, "1800101221144", "DA");
    // The head is marked dead first, and then Maria becomes head. The old head is given relation
    // 'neinrudit' with code 5, and the name column of Identificare follows Maria.
    store.ChangeMember(Row(store, 1), dead);
    store.ChangeMember(Row(store, 2), Person("POPESCU", "Maria", HeadRelation, 2, "2800203221153"));
    QCOMPARE(MemberRows(t.ctx.db, idid), QStringList({"1 POPESCU Ion 5", "2 POPESCU Maria 1"}));
    QCOMPARE(ReadMembers(t.ctx.db, idid, "2010").first().denum, QStringLiteral("neinrudit"));
    QCOMPARE(HeadOfHousehold(t.ctx.db, idid, "2010")->prenume, QStringLiteral("Maria"));
    QCOMPARE(t.ctx.db.scalar("SELECT " + nameColumn + " FROM Identificare WHERE IDID = ?", {idid}).toString(),
             QStringLiteral("POPESCU Maria"));
    QCOMPARE(t.ctx.db.scalar("SELECT " + codeColumn + " FROM Identificare WHERE IDID = ?", {idid}).toString(),
             expectedCode);
}

void TestMembers::storeKeepsOneLivingHead()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    const QString before = Snapshot(t.ctx.db);
    // Adding a second living head, making the spouse head while the head lives, or making the head
    // a son each throws SqlError. The snapshot proves none of them wrote anything.
    QVERIFY_THROWS_EXCEPTION(SqlError, store.AddMember(Person("POPESCU", "Elena", HeadRelation, 3)));
    QVERIFY_THROWS_EXCEPTION(SqlError,
                             store.ChangeMember(Row(store, 2), Person("POPESCU", "Maria", HeadRelation, 2)));
    QVERIFY_THROWS_EXCEPTION(SqlError,
                             store.ChangeMember(Row(store, 1), Person("POPESCU", "Ion", "fiu/fiica", 1)));
    QCOMPARE(Snapshot(t.ctx.db), before);
}

void TestMembers::failedHistoryEntryLeavesMembersUnchanged()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion", "1800101221144", "2010");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    store.AddMember(Person("POPESCU", "Andrei", "fiu/fiica", 3));
    // The head is marked dead straight in the table, so that a new head is allowed. The three
    // operations below can then fail only because Log is missing.
    t.ctx.db.exec("UPDATE Cap1 SET DECEDAT = 'DA' WHERE IDID = ? AND RAND = 1", {idid});
    const QString before = Snapshot(t.ctx.db);
    t.ctx.db.exec("ALTER TABLE Log RENAME TO LogAway");
    QVERIFY_THROWS_EXCEPTION(SqlError, store.AddMember(Person("POPESCU", "Elena", HeadRelation, 2)));
    QVERIFY_THROWS_EXCEPTION(SqlError,
                             store.ChangeMember(Row(store, 3), Person("POPESCU", "Andrei", HeadRelation, 2)));
    QVERIFY_THROWS_EXCEPTION(SqlError, store.DeleteMember(Row(store, 2)));
    t.ctx.db.exec("ALTER TABLE LogAway RENAME TO Log");
    // None of the add, change or delete left a trace, including the renumbering they would have
    // made in other rows.
    QCOMPARE(Snapshot(t.ctx.db), before);
}

// A clerk acts on the list he sees while another workstation has added a member above: the
// rows moved, and the member he chose is no longer where he saw it.
void TestMembers::listChangedByAnotherWorkstationChangesNothing()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    store.AddMember(Person("BARBU", "Maria", "sot/sotie", 2));
    store.AddMember(Person("CRISTEA", "Andrei", "fiu/fiica", 3));
    // seen is the list as this store read it, before the other workstation adds Elena at row 2 and
    // shifts BARBU and CRISTEA down.
    const QList<Member> seen = store.members();
    {
        OtherWorkstation other(t.folders);
        MemberStore(other.ctx, idid, "2010").AddMember(Person("DUMITRU", "Elena", "fiu/fiica", 2));
    }
    const QString before = Snapshot(t.ctx.db);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString message;
        try {
            // Both the delete and the change name members by rows that have since moved. Each must
            // fail with MemberListChanged and write nothing.
            if (attempt == 0)
                store.DeleteMember(seen.at(2)); // CRISTEA, now at row 4
            else
                store.ChangeMember(seen.at(1), Person("BARBU", "Maria", "sot/sotie", 2, QString(), "DA"));
        } catch (const SqlError &e) {
            // If nothing was thrown, message stays empty and the comparison below fails.
            message = e.message();
        }
        QCOMPARE(message, MemberListChanged);
        QCOMPARE(Snapshot(t.ctx.db), before);
    }
    // Read again, the list names the right rows.
    store.DeleteMember(Row(store, 4));
    // Row reads the store's current list, so row 4 is now CRISTEA, and the delete succeeds.
    QCOMPARE(MemberRows(t.ctx.db, idid),
             QStringList({"1 POPESCU Ion 1", "2 DUMITRU Elena 3", "3 BARBU Maria 2"}));
}

void TestMembers::deletedHouseholdGetsNoMember()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2}).first();
    NameHead(t.ctx, idid, "POPESCU", "Ion");
    MemberStore store(t.ctx, idid, "2010");
    // head is taken before the household's position is deleted from the other workstation.
    const Member head = Row(store, 1);
    {
        OtherWorkstation other(t.folders);
        NoBusySteps none;
        PositionStore(other.ctx).DeletePosition(idid, false, none);
    }
    // Add and change both throw HouseholdGone instead of creating rows again. No household table
    // keeps any row for the IDID.
    QVERIFY_THROWS_EXCEPTION(HouseholdGone, store.AddMember(Person("BARBU", "Maria", "sot/sotie", 2)));
    QVERIFY_THROWS_EXCEPTION(HouseholdGone,
                             store.ChangeMember(head, Person("POPESCU", "Ion", HeadRelation, 1)));
    for (const QString &table : HouseholdTables())
        QCOMPARE(Count(t.ctx.db, table, "IDID = ?", {idid}), 0);
}

void TestMembers::livingSpouseIsFoundOnlyAmongOthers()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    MemberStore store(t.ctx, idid, "2010");
    // The argument is the row being edited, 0 for a new member. The member at that row is left out
    // of the search.
    QVERIFY(!store.LivingSpouseExists(0));
    store.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    // Adding a person at row 2, where the spouse is, still finds her.
    QVERIFY(store.LivingSpouseExists(0));
    // Editing row 2 itself leaves Maria out. Once she is marked dead, no living spouse remains.
    QVERIFY(!store.LivingSpouseExists(2));
    store.ChangeMember(Row(store, 2), Person("POPESCU", "Maria", "sot/sotie", 2, QString(), "DA"));
    QVERIFY(!store.LivingSpouseExists(0));
}

void TestMembers::duplicateCnpQuestionNamesTheOtherHousehold()
{
    TestContext t;
    // Three households sit at positions 7, 8 and 9 of volume 3. Maria's CNP is on a member of
    // ids[1], and the other CNP is on the head of ids[2].
    const QList<qint64> ids = MakeHouseholds(t.ctx, "MORII", 1, 3, {7, 8, 9});
    MemberStore(t.ctx, ids[1], "2010").AddMember(Person("POPESCU", "Maria", "sot/sotie", 2, "2800203221153"));
    NameHead(t.ctx, ids[2], "IONESCU", "Vasile", "1800101221144");
    MemberStore mine(t.ctx, ids[0], "2010");
    // The question names the locality, type, volume and position of the other household and the
    // person there.
    QCOMPARE(
        mine.DuplicateCnpQuestion("2800203221153"),
        QStringLiteral("CNP-ul deja exista loc.MORII TIP 1 Vol. 3 Poz. 8, POPESCU Maria\r\nContinuam asa ?"));
    // Heads of other households are not searched, nor another year, nor a cancelled position.
    QVERIFY(mine.DuplicateCnpQuestion("1800101221144").isEmpty());
    QVERIFY(MemberStore(t.ctx, ids[0], "2011").DuplicateCnpQuestion("2800203221153").isEmpty());
    // Setting ANULAT to DA removes the position from the search.
    t.ctx.db.exec("UPDATE Identificare SET ANULAT = 'DA' WHERE IDID = ?", {ids[1]});
    QVERIFY(mine.DuplicateCnpQuestion("2800203221153").isEmpty());
}

namespace {

// Opens the register window on the members page of one household with a named head. t, messages
// and hints are declared before window, so they are built first and destroyed after it.
struct Page3
{
    TestContext t;
    ScriptedMessages messages;
    RecordedHints hints;
    TEvidente window{t.ctx};
    qint64 idid = -1;
    MembersPage *page = nullptr;

    Page3()
    {
        idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
        NameHead(t.ctx, idid, "POPESCU", "Ion");
        window.prepareRegister();
        window.But[2]->click();
        // page is null if the current page is not a MembersPage; each test checks it before use.
        page = qobject_cast<MembersPage *>(window.Pages->currentWidget());
    }
};

} // namespace

void TestMembers::pageAddsThroughTheDialog()
{
    Page3 p;
    QVERIFY(p.page);
    QCOMPARE(p.page->model()->rowCount(), 1);
    QVERIFY(p.page->RapC1->isEnabled());
    bool leftOpen = true;
    auto guard = ActOnDialog(
        [](QDialog *d) {
            auto *dialog = qobject_cast<TOmAdd *>(d);
            QVERIFY(dialog);
            // The dialog opens with the next free row, 2, and the head's surname filled in. Typing
            // Maria's CNP fills sex F and the birth date, and the first name is saved capitalised
            // word by word.
            QCOMPARE(dialog->RandE->text(), QStringLiteral("2"));
            QCOMPARE(dialog->NumeE->text(), QStringLiteral("POPESCU"));
            dialog->PrenumeE->setText("maria ioana");
            dialog->CNPE->setText("2800203221153");
            QCOMPARE(dialog->SexC->currentText(), QStringLiteral("F"));
            QCOMPARE(dialog->DataNE->date(), QDate(1980, 2, 3));
            dialog->MemoreazaB->click();
        },
        &leftOpen);
    p.page->AddClick();
    QVERIFY(!leftOpen);
    QCOMPARE(MemberRows(p.t.ctx.db, p.idid), QStringList({"1 POPESCU Ion 1", "2 POPESCU Maria Ioana 2"}));
    // After saving, the new member is selected, and the window's member text shows her line.
    QCOMPARE(p.page->selectedRand(), 2);
    QVERIFY(p.window.ListaMembriM->toPlainText().contains("2. POPESCU Maria Ioana"));
}

void TestMembers::birthDateTypedIntoAnEmptyBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    // Dots are optional, and single-digit day and month are accepted. An empty entry or an
    // impossible date stores a null date and shows an empty box.
    QTest::newRow("with its dots") << "15.06.1990" << QDate(1990, 6, 15);
    QTest::newRow("digits alone") << "15061990" << QDate(1990, 6, 15);
    QTest::newRow("short day and month") << "1.6.1990" << QDate(1990, 6, 1);
    QTest::newRow("nothing") << "" << QDate();
    QTest::newRow("not a date") << "31.02.1990" << QDate();
}

// "Data nasterii" of a new member, empty as it opens, typed by the keys and stored.
void TestMembers::birthDateTypedIntoAnEmptyBox()
{
    QFETCH(QString, typed);
    Page3 p;
    p.window.show();
    // Key clicks reach only an active window, so the window and then the dialog are made active
    // before typing.
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    QString shownAfterEnter;
    const auto guard = ActOnDialog([&typed, &shownAfterEnter](QDialog *d) {
        auto *dialog = qobject_cast<TOmAdd *>(d);
        dialog->PrenumeE->setText("Maria");
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(dialog->DataNE->isEmpty());
        dialog->DataNE->setFocus();
        QTest::keyClicks(dialog->DataNE, typed);
        QTest::keyClick(dialog->DataNE, Qt::Key_Return);
        // The shown text is read after Enter and before saving, to check that the box formats what
        // was typed as dd.MM.yyyy.
        shownAfterEnter = dialog->DataNE->isEmpty() ? QString() : dialog->DataNE->text();
        dialog->MemoreazaB->click();
    });
    p.page->AddClick();
    QFETCH(QDate, stored);
    QCOMPARE(shownAfterEnter, stored.isValid() ? stored.toString("dd.MM.yyyy") : QString());
    QCOMPARE(MemberRows(p.t.ctx.db, p.idid).size(), 2);
    QCOMPARE(p.t.ctx.db.scalar("SELECT DATAN FROM Cap1 WHERE IDID = ? AND RAND = 2", {p.idid}).toDate(),
             stored);
}

void TestMembers::pageAsksBeforeDeleting()
{
    Page3 p;
    MemberStore(p.t.ctx, p.idid, "2010").AddMember(Person("POPESCU", "Maria", "sot/sotie", 2));
    p.window.OxAfterScroll();
    p.page->selectRand(1);
    // Deleting the head shows a refusal message, not a question.
    p.page->DeleteClick();
    QCOMPARE(p.messages.shown.last().text, QStringLiteral("Nu puteti sterge Capul de gospodarie!"));
    p.page->selectRand(2);
    // ResNo answers only the next question: the first delete keeps Maria, and the second removes
    // her and her row in the page's model.
    p.messages.answer(ResNo);
    p.page->DeleteClick();
    QCOMPARE(p.messages.shown.last().text, QStringLiteral("Doriti sa stergeti pe POPESCU Maria?"));
    QCOMPARE(MemberRows(p.t.ctx.db, p.idid).size(), 2);
    p.page->DeleteClick();
    QCOMPARE(MemberRows(p.t.ctx.db, p.idid).size(), 1);
    QCOMPARE(p.page->model()->rowCount(), 1);
}

void TestMembers::memberWithoutBirthDateShowsDash()
{
    MemberListModel model;
    Member m;
    m.rand = 2;
    m.nume = "POPESCU";
    m.prenume = "Maria";
    Member born = m;
    born.datan = QDate(1980, 2, 3);
    model.setMembers({m, born});
    // A member without a birth date shows '-' in the date column. The Nume column joins surname
    // and first name.
    QCOMPARE(model.index(0, MemberListModel::DataNasterii).data().toString(), QStringLiteral("-"));
    QCOMPARE(model.index(1, MemberListModel::DataNasterii).data().toString(), QStringLiteral("03.02.1980"));
    QCOMPARE(model.index(0, MemberListModel::Nume).data().toString(), QStringLiteral("POPESCU Maria"));
}

void TestMembers::readOnlyClerkSeesNoEditingButtons()
{
    TestContext t;
    MakeHouseholds(t.ctx, "MORII", 1, 1, {1});
    // ReadOnly is set before the window is built. Both pages' button panels are then hidden, while
    // the list page's search button stays visible.
    t.ctx.ReadOnly = true;
    TEvidente window(t.ctx);
    window.prepareRegister();
    window.But[2]->click();
    auto *members = qobject_cast<MembersPage *>(window.Pages->currentWidget());
    QVERIFY(members->ButtonPanel->isHidden());
    QCOMPARE(members->model()->rowCount(), 1);
    window.But[1]->click();
    auto *identification = qobject_cast<IdentificationPage *>(window.Pages->currentWidget());
    QVERIFY(identification->ButtonPanel->isHidden());
    QVERIFY(window.listPage()->CautareB->isVisibleTo(window.listPage()));
}

QTEST_MAIN(TestMembers)
#include "tst_members.moc"
