/*
 * Tests the person search end to end. ReadPersons turns one year's members into FoundPerson
 * records. PersonSearchModel filters and sorts those records, TOmFind drives the model from its
 * edit boxes and check boxes, and the register window opens the household chosen in that dialog.
 * Most tests build a fresh Commune, read year 2010 and compare the names the model shows, in
 * order, through the names helper. Person keys are expected to be the household IDID times 100
 * plus the member's RAND.
 */
#include "households/householdlist.h"
#include "households/personsearch.h"
#include "households/ui/cnpedit.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/personfind.h"
#include "memberfixture.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "windowscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Registering PersonFilter as a metatype lets QTest::addColumn and QFETCH carry a whole filter as
// one data-driven column.
Q_DECLARE_METATYPE(PersonFilter)

namespace {

// Two localities: MORII type 1 (POPESCU with wife and a deceased father; IONESCU), and a type-2
// household of DEALU domiciled in BRASOV whose name holds an apostrophe.
struct Commune
{
    TestContext t;
    // Ids of the two MORII households in creation order: index 0 is POPESCU, index 1 is IONESCU.
    QList<qint64> morii;
    // The DEALU household; it stays -1 only until the constructor has created it.
    qint64 outside = -1;

    Commune()
    {
        morii = MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2});
        NameHead(t.ctx, morii[0], "POPESCU", "Ion", "1800101221144");
        MemberStore first(t.ctx, morii[0], "2010");
        // Maria's CNP begins with 28, so she is the only person the "cnp begins with" row finds.
        first.AddMember(Person("POPESCU", "Maria", "sot/sotie", 2, "2800203221153"));
        // Marked "DA" and expected to be hidden unless a filter asks for the deceased, which is
        // why a plain search shows four of the five people.
        first.AddMember(Person("POPA", "Gheorghe", "mama/tata", 3, QString(), "DA"));
        NameHead(t.ctx, morii[1], "IONESCU", "Vasile");
        // STRADA1 Morii backs the street prefix filter; IONESCU's NR1 '1' differs from POPESCU's
        // '12', so the number filter must compare whole values, not prefixes.
        t.ctx.db.exec("UPDATE Identificare SET STRADA1 = 'Morii', NR1 = '12' WHERE IDID = ?", {morii[0]});
        t.ctx.db.exec("UPDATE Identificare SET STRADA1 = 'Garii', NR1 = '1' WHERE IDID = ?", {morii[1]});
        // Type 2, volume 4 and position 7; readsEveryMemberOfTheYear checks that these come back
        // as tipra, volum and poz.
        outside = MakeHouseholds(t.ctx, "DEALU", 2, 4, {7}).first();
        // The apostrophe, star and percent let the filters prove they treat such characters
        // literally and never as wildcards or quote breakers.
        NameHead(t.ctx, outside, "O'BRIEN*", "Ana%");
        t.ctx.db.exec("UPDATE Identificare SET LOC2 = 'BRASOV' WHERE IDID = ?", {outside});
    }
};

// Collects numep of every shown row in display order, so the comparisons also check sorting.
QStringList names(const PersonSearchModel &model)
{
    QStringList list;
    for (int r = 0; r < model.shownCount(); ++r)
        list << model.person(r).numep;
    return list;
}

} // namespace

class TestPersonSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEveryMemberOfTheYear();
    void emptyYearIsAnEmptyList();
    void equalNamesKeepTheOrderRead();
    void streetsAndAddressesKeepTheirLetters();
    void quickFilters_data();
    void quickFilters();
    void sortingKeepsTheSelectedPerson();
    void windowFiltersAsTheClerkTypes();
    void choosingShowsTheHouseholdInTheRegister();
    void choosingNothingWarns();
};

void TestPersonSearch::readsEveryMemberOfTheYear()
{
    Commune c;
    // A member left by a household deleted on another workstation is nobody to find.
    c.t.ctx.db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD) "
                    "VALUES (999999, 2010, 1, 'AAORFAN', 'Ion', '1')");
    // Five people: POPESCU Ion, Maria, POPA Gheorghe, IONESCU Vasile and O'BRIEN. The orphan
    // AAORFAN would sort first if it were read.
    const QList<FoundPerson> persons = ReadPersons(c.t.ctx.db, "2010");
    QCOMPARE(persons.size(), 5);
    const FoundPerson &first = persons.first();
    QCOMPARE(first.numep, QStringLiteral("IONESCU VASILE"));
    QCOMPARE(first.key, c.morii[1] * 100 + 1);
    QCOMPARE(first.idid(), c.morii[1]);
    // Empty block, stair, floor and flat fields still contribute their labels to the address.
    QCOMPARE(first.adresa, QStringLiteral("str.Garii nr.1 bl. sc. et. ap."));
    QCOMPARE(first.numeg, QStringLiteral("IONESCU Vasile"));
    QCOMPARE(first.locdom, QStringLiteral("MORII"));
    auto found =
        std::find_if(persons.begin(), persons.end(), [](const FoundPerson &p) { return p.tipra == 2; });
    QCOMPARE(found->locdom, QStringLiteral("BRASOV"));
    QCOMPARE(found->volum, 4);
    QCOMPARE(found->poz, 7);
}

void TestPersonSearch::emptyYearIsAnEmptyList()
{
    Commune c;
    QVERIFY(ReadPersons(c.t.ctx.db, "2030").isEmpty());
    // Year 2011 holds rows as well; once the DEALU household's 2011 members are deleted, two
    // remain.
    c.t.ctx.db.exec("DELETE FROM Cap1 WHERE ANUL = 2011 AND IDID = ?", {c.outside});
    QCOMPARE(ReadPersons(c.t.ctx.db, "2011").size(), 2);
}

// Names are ordered as texts, and members of one name keep the order of their households, however
// the name was spelled: "Ion" and "ION" make one name, and a surname may hold a blank.
void TestPersonSearch::equalNamesKeepTheOrderRead()
{
    TestContext t;
    QList<qint64> ids = MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2, 3});
    // The households are sorted by id so the expected keys below follow household order.
    std::sort(ids.begin(), ids.end());
    const auto member = [&](qint64 idid, int rand, const QString &nume, const QString &prenume) {
        t.ctx.db.exec(
            "INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD) VALUES (?, 2010, ?, ?, ?, '2')",
            {idid, rand, nume, prenume});
    };
    member(ids[2], 5, "POP", "Ion");
    member(ids[0], 6, "POP", "ION");
    member(ids[0], 5, "POPA", "Ana");
    member(ids[1], 5, "POP A", "Ion");
    member(ids[1], 6, "POP", "ion");
    QStringList names;
    QList<qint64> keys;
    for (const FoundPerson &p : ReadPersons(t.ctx.db, "2010"))
        if (p.numep.startsWith(QLatin1String("POP"))) {
            names << p.numep;
            keys << p.key;
        }
    // numep is uppercased. The blank in "POP A" sorts before any letter, so it comes first, and
    // every "POP ..." name precedes "POPA".
    QCOMPARE(names, (QStringList{"POP A ION", "POP ION", "POP ION", "POP ION", "POPA ANA"}));
    // The three POP ION rows read Ion, ION and ion. They tie, so they stay ordered by household id
    // (ids[0], ids[1], ids[2]) whatever their RAND.
    QCOMPARE(keys, (QList<qint64>{ids[1] * 100 + 5, ids[0] * 100 + 6, ids[1] * 100 + 6, ids[2] * 100 + 5,
                                  ids[0] * 100 + 5}));
}

// Households of one street share what is read of it; a street with diacritics is found however
// it is typed, and a long address is cut at its 160th letter, not inside one.
void TestPersonSearch::streetsAndAddressesKeepTheirLetters()
{
    TestContext t;
    const QList<qint64> ids = MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2, 3});
    // The prefix is 25 characters and the street is 175 in all, each a single QChar, so "str."
    // plus street gives 179 and the address must be cut to 160.
    const QString street = QString::fromUtf8("Ştefan cel Mare şi Sfânt ") + QString(150, QChar(0x0219));
    NameHead(t.ctx, ids[0], "POPESCU", "Ion");
    NameHead(t.ctx, ids[1], "IONESCU", "Ana");
    NameHead(t.ctx, ids[2], "RADU", "Petru");
    t.ctx.db.exec("UPDATE Identificare SET STRADA1 = ?, NR1 = '3' WHERE IDID IN (?, ?)",
                  {street, ids[0], ids[1]});
    t.ctx.db.exec("UPDATE Identificare SET STRADA1 = 'Garii', NR1 = '3' WHERE IDID = ?", {ids[2]});
    const QList<FoundPerson> persons = ReadPersons(t.ctx.db, "2010");
    QCOMPARE(persons.size(), 3);
    const QString address = QStringLiteral("str.") + street;
    // Row 0 is IONESCU, row 1 POPESCU and row 2 RADU, because rows are ordered by name.
    QCOMPARE(persons.at(1).numep, QStringLiteral("POPESCU ION"));
    QCOMPARE(persons.at(1).adresa, address.left(160));
    QCOMPARE(persons.at(1).strada(), street.toUpper());
    QCOMPARE(persons.at(0).strada(), street.toUpper());
    PersonSearchModel model;
    model.setPersons(persons);
    PersonFilter filter;
    // The street filter is lowercase with a cedilla-less comma letter; both households on the long
    // street still match.
    filter.street = QString::fromUtf8("ştefan");
    model.setFilter(filter);
    QCOMPARE(names(model), (QStringList{"IONESCU ANA", "POPESCU ION"}));
    // The street and number filters must hold together: only Garii number 3 is left.
    filter.street = QString::fromUtf8("GARII");
    filter.number = "3";
    model.setFilter(filter);
    QCOMPARE(names(model), QStringList{"RADU PETRU"});
}

void TestPersonSearch::quickFilters_data()
{
    QTest::addColumn<PersonFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    // Starts from a default filter and applies just the change a row describes, so every other
    // field keeps its default.
    auto f = [](auto change) {
        PersonFilter filter;
        change(filter);
        return filter;
    };
    QTest::newRow("nothing asked, deceased hidden")
        << PersonFilter() << QStringList{"IONESCU VASILE", "O'BRIEN* ANA%", "POPESCU ION", "POPESCU MARIA"};
    QTest::newRow("name begins with POP")
        << f([](PersonFilter &p) { p.name = "POP"; }) << QStringList{"POPESCU ION", "POPESCU MARIA"};
    QTest::newRow("with the deceased") << f([](PersonFilter &p) {
        p.name = "pop";
        p.withDeceased = true;
    }) << QStringList{"POPA GHEORGHE", "POPESCU ION", "POPESCU MARIA"};
    // Both POP members belong to the POPESCU household and IONESCU is not a POP name, so combined
    // conditions leave nobody.
    QTest::newRow("name and household") << f([](PersonFilter &p) {
        p.name = "POP";
        p.household = "ION";
    }) << QStringList{};
    // The household filter matches the start of the head's name, so "ION" finds IONESCU but not
    // POPESCU Ion.
    QTest::newRow("household only") << f([](PersonFilter &p) { p.household = "ION"; })
                                    << QStringList{"IONESCU VASILE"};
    QTest::newRow("heads only") << f([](PersonFilter &p) { p.headsOnly = true; })
                                << QStringList{"IONESCU VASILE", "O'BRIEN* ANA%", "POPESCU ION"};
    QTest::newRow("street begins with")
        << f([](PersonFilter &p) { p.street = "MOR"; }) << QStringList{"POPESCU ION", "POPESCU MARIA"};
    QTest::newRow("number is equal") << f([](PersonFilter &p) { p.number = "1"; })
                                     << QStringList{"IONESCU VASILE"};
    QTest::newRow("cnp begins with") << f([](PersonFilter &p) { p.cnp = "28"; })
                                     << QStringList{"POPESCU MARIA"};
    QTest::newRow("domicile") << f([](PersonFilter &p) { p.domicile = "BRASOV"; })
                              << QStringList{"O'BRIEN* ANA%"};
    QTest::newRow("apostrophe is a character")
        << f([](PersonFilter &p) { p.name = "O'B"; }) << QStringList{"O'BRIEN* ANA%"};
    QTest::newRow("star is a character")
        << f([](PersonFilter &p) { p.name = "O'BRIEN* A"; }) << QStringList{"O'BRIEN* ANA%"};
    // Each of these rows would match everyone if the character worked as a wildcard; the expected
    // empty list shows it does not.
    QTest::newRow("star matches no other text") << f([](PersonFilter &p) { p.name = "*"; }) << QStringList{};
    QTest::newRow("percent matches no other text")
        << f([](PersonFilter &p) { p.name = "%"; }) << QStringList{};
    QTest::newRow("question mark matches no other text")
        << f([](PersonFilter &p) { p.name = "?OPESCU"; }) << QStringList{};
    QTest::newRow("quote in the household name")
        << f([](PersonFilter &p) { p.household = "O'BRIEN"; }) << QStringList{"O'BRIEN* ANA%"};
}

void TestPersonSearch::quickFilters()
{
    QFETCH(PersonFilter, filter);
    QFETCH(QStringList, expected);
    // Each data row builds a fresh Commune, so earlier rows leave nothing behind.
    Commune c;
    PersonSearchModel model;
    model.setPersons(ReadPersons(c.t.ctx.db, "2010"));
    model.setFilter(filter);
    QCOMPARE(names(model), expected);
}

void TestPersonSearch::sortingKeepsTheSelectedPerson()
{
    Commune c;
    TOmFind find(c.t.ctx);
    QVERIFY(find.prepare());
    const qint64 maria = c.morii[0] * 100 + 2;
    find.selectKey(maria);
    // The clicked column sorts ascending, so the DEALU person in volume 4 ends up last while Maria
    // stays selected.
    find.Grid->horizontalHeader()->sectionClicked(PersonSearchModel::Volum);
    QCOMPARE(find.model()->person(find.model()->shownCount() - 1).volum, 4);
    QCOMPARE(find.selectedKey(), maria);
    QCOMPARE(find.model()->sortColumn(), int(PersonSearchModel::Volum));
}

void TestPersonSearch::windowFiltersAsTheClerkTypes()
{
    Commune c;
    TOmFind find(c.t.ctx);
    QVERIFY(find.prepare());
    // Four people are shown because the deceased father is hidden.
    QCOMPARE(find.TotalL->text(), QStringLiteral("4"));
    QCOMPARE(find.LocDomC->itemText(0), QStringLiteral(" * indiferent *"));
    QVERIFY(find.LocDomC->findText("BRASOV") > 0);
    QTest::keyClicks(find.NumeE, "pop");
    // Typed text is uppercased as it arrives, and the count updates on each key.
    QCOMPARE(find.NumeE->text(), QStringLiteral("POP"));
    QCOMPARE(find.TotalL->text(), QStringLiteral("2"));
    find.DecedatiCB->setChecked(true);
    QCOMPARE(find.TotalL->text(), QStringLiteral("3"));
    // Heads only leaves POPESCU Ion out of POPESCU Ion, POPESCU Maria and POPA Gheorghe.
    find.CapiCB->setChecked(true);
    QCOMPARE(find.TotalL->text(), QStringLiteral("1"));
    // The boxes and check boxes keep their state for the next search.
    QVERIFY(find.prepare());
    QCOMPARE(find.NumeE->text(), QStringLiteral("POP"));
    QCOMPARE(find.TotalL->text(), QStringLiteral("1"));
}

void TestPersonSearch::choosingShowsTheHouseholdInTheRegister()
{
    Commune c;
    ScriptedMessages messages;
    RecordedHints hints;
    TEvidente window(c.t.ctx);
    window.prepareRegister();
    // Before the search the register shows DEALU, so a switch to MORII proves the choice moved it.
    QCOMPARE(window.listPage()->LocalitC->currentText(), QStringLiteral("DEALU"));
    HouseholdListPage *list = window.listPage();
    QVERIFY(list->CautareB->isEnabled());
    // The callback runs once the search dialog opens from the button. It narrows the list to
    // IONESCU, and Return chooses that row.
    auto guard = ActOnDialog([](QDialog *d) {
        auto *find = qobject_cast<TOmFind *>(d);
        QVERIFY(find);
        find->GospE->setText("IONESCU");
        QCOMPARE(find->model()->shownCount(), 1);
        QTest::keyClick(find->Grid, Qt::Key_Return);
    });
    list->CautareB->click();
    QCOMPARE(list->LocalitC->currentText(), QStringLiteral("MORII"));
    // The current register row must be the chosen household, not merely one in the right locality.
    QCOMPARE(window.households()->idid(window.currentRow()), c.morii[1]);
    // The search button has to be usable again after the dialog closes, and no message box may
    // have appeared.
    QVERIFY(list->CautareB->isEnabled());
    QVERIFY(messages.shown.isEmpty());
}

void TestPersonSearch::choosingNothingWarns()
{
    Commune c;
    RecordedHints hints;
    TOmFind find(c.t.ctx);
    QVERIFY(find.prepare());
    // ZZZ matches nobody, so the grid has no row to choose.
    find.NumeE->setText("ZZZ");
    find.AmAlesB->click();
    QCOMPARE(hints.shown.size(), 1);
    QCOMPARE(hints.shown.first().text, QStringLiteral("Nu ati ales nimic!"));
    // Warning with a hint leaves choice() false instead of returning a person.
    QVERIFY(!find.choice());
}

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestPersonSearch)
#include "tst_personsearch.moc"
