/*
 * Renders the member and identification screens on a commune built by FillCommune: three type-1
 * households, a type-2 volume and a type-4 volume, all for 2010, with the admin identity set to
 * MORII in BRASOV. saveHousehold writes one identification record with the first person as its
 * head, then adds the rest through MemberStore, each birth date taken from the CNP. Screens open
 * TEvidente pages through showPage or prepare dialogs directly from the ids FillCommune returns:
 * indexes 0 to 2 are type 1, 3 is type 2 and 4 is type 4.
 */
#include "screenregistry.h"

#include "admin/adminsettings.h"
#include "feedback/busysteps.h"
#include "households/cnp.h"
#include "households/householdrows.h"
#include "households/identification.h"
#include "households/members.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/identdialogs.h"
#include "households/ui/memberdialog.h"
#include "households/ui/personfind.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "widgets/ui/datebox.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Text values for one person, converted from Latin-1 by input.
struct Person
{
    const char *nume;
    const char *init;
    const char *prenume;
    const char *cnp;
    const char *relation;
    const char *sex;
    const char *decedat;
};

// rand is the member's row, and datan is always computed from the CNP with CnpBirthDate.
MemberInput input(const Person &p, int rand)
{
    MemberInput in;
    in.rand = rand;
    in.nume = QString::fromLatin1(p.nume);
    in.init = QString::fromLatin1(p.init);
    in.prenume = QString::fromLatin1(p.prenume);
    in.cnp = QString::fromLatin1(p.cnp);
    in.relation = QString::fromLatin1(p.relation);
    in.sex = QString::fromLatin1(p.sex);
    in.decedat = QString::fromLatin1(p.decedat);
    in.datan = CnpBirthDate(in.cnp);
    return in;
}

void saveHousehold(AppContext &ctx, qint64 idid, int type, const QHash<QString, QString> &fields,
                   const QList<Person> &people)
{
    // The store is opened for the same id and year before the identification is saved.
    MemberStore store(ctx, idid, QStringLiteral("2010"));
    IdentificationRecord r = ReadIdentification(ctx.db, idid, QStringLiteral("2010"));
    // Given fields override the values read back from the stored record.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        r.fields[it.key()] = it.value();
    // people must not be empty. The first entry becomes the head with row 1, and the others are
    // added below with rows 2, 3 and so on.
    const MemberInput head = input(people.first(), 1);
    r.person = {head.nume, head.init, head.prenume, head.cnp, head.sex, head.datan, head.decedat};
    // CNP1 is set only for types 1 and 2, so the type-4 household keeps its stored CNP1.
    if (type <= 2)
        r.fields[QStringLiteral("CNP1")] = head.cnp;
    SaveIdentification(ctx, idid, QStringLiteral("2010"), type, r);
    for (int i = 1; i < people.size(); ++i)
        store.AddMember(input(people.at(i), i + 1));
}

// MORII: a type-1 volume with three families, a type-2 volume of people living in BRASOV and a
// type-4 volume of a company seated elsewhere.
QList<qint64> FillCommune(AppContext &ctx)
{
    AdminIdentity town = ReadAdminIdentity(ctx.settings);
    town.comuna = QStringLiteral("MORII");
    // judet is the county's index in CountyNames.
    town.judet = CountyNames.indexOf(QStringLiteral("BRASOV"));
    WriteAdminIdentity(ctx.settings, town);
    NoBusySteps none;
    VolumeStore volumes(ctx);
    qint64 first = -1;
    // The first MORII volume and its first household; positions 2 and 3 follow, so ids[0..2] are
    // its households.
    const qint64 idvol = volumes.AddVolumeWithFirstPosition(
        {QStringLiteral("MORII"), 1, QStringLiteral("40330"), 1, 100, 1}, none, &first);
    QList<qint64> ids{first};
    ids << CreateHouseholds(ctx, idvol, {2, 3}, 1, QStringLiteral("0"));
    saveHousehold(ctx, ids[0], 1,
                  {{"STRADA1", "Morii"}, {"NR1", "12"}, {"CODEXPL1", "A123"}, {"NUI1", "10420"}},
                  {{"POPESCU", "I", "Ion", "1580312080018", "cap de gospodarie", "M", "NU"},
                   {"POPESCU", "", "Maria", "2620715080028", "sot/sotie", "F", "NU"},
                   {"POPESCU", "I", "Andrei", "5040102080034", "fiu/fiica", "M", "NU"},
                   {"POPESCU", "G", "Gheorghe", "1310110080015", "mama/tata", "M", "DA"}});
    saveHousehold(ctx, ids[1], 1, {{"STRADA1", "Morii"}, {"NR1", "14"}},
                  {{"IONESCU", "V", "Vasile", "1700201080013", "cap de gospodarie", "M", "NU"},
                   {"IONESCU", "", "Elena", "2750918080032", "sot/sotie", "F", "NU"}});
    saveHousehold(ctx, ids[2], 1, {{"STRADA1", "Principala"}, {"NR1", "3"}, {"BLOC1", "B2"}, {"APART1", "4"}},
                  {{"STAN", "", "Florica", "2480505080013", "cap de gospodarie", "F", "NU"}});

    qint64 outside = -1;
    // A second MORII volume, created with 2 where the first had 1, holding the household saved as
    // type 2.
    volumes.AddVolumeWithFirstPosition({QStringLiteral("MORII"), 2, QStringLiteral("40330"), 1, 100, 1}, none,
                                       &outside);
    saveHousehold(ctx, outside, 2,
                  {{"STRADA1", "Viilor"},
                   {"NR1", "22"},
                   {"JUD2", "BRASOV"},
                   {"LOC2", "SACELE"},
                   {"STRADA2", "Avram Iancu"},
                   {"NR2", "5"},
                   {"BLOC2", "C1"},
                   {"SCARA2", "A"},
                   {"ETAJ2", "2"},
                   {"APART2", "9"},
                   {"SIRUTA2", "40321"}},
                  {{"GEORGESCU", "M", "Dan", "1660422080041", "cap de gospodarie", "M", "NU"}});
    // Appended so it is ids[3].
    ids << outside;

    qint64 company = -1;
    volumes.AddVolumeWithFirstPosition({QStringLiteral("MORII"), 4, QStringLiteral("40330"), 1, 100, 1}, none,
                                       &company);
    saveHousehold(ctx, company, 4,
                  {{"NUME3", "AGROSERV SRL"},
                   {"JUD3", "SIBIU"},
                   {"LOC3", "CISNADIE"},
                   {"SIRUTA3", "143450"},
                   {"STRADA3", "Fabricii"},
                   {"NR3", "7"},
                   {"CUIR", "18547290"},
                   {"NUIR", "J32/112/2004"},
                   {"LOCR", "SIBIU"},
                   {"SIRUTAR", "143450"},
                   {"STRADAR", "Rahovei"},
                   {"NRR", "31"},
                   {"NUME4", "AGROSERV SRL - FERMA MORII"},
                   {"JUD4", "BRASOV"},
                   {"LOC4", "MORII"},
                   {"STRADA4", "Campului"},
                   {"NR4", "1"},
                   {"CODEXPL4", "B771"}},
                  {{"MUNTEANU", "P", "Radu", "1720330320017", "cap de gospodarie", "M", "NU"}});
    // Appended so it is ids[4].
    ids << company;
    return ids;
}

// page counts from 1 and maps to But[page - 1]. type picks the MORII volume, and row 0 is selected
// before the page button is clicked.
void showPage(TEvidente &window, int page, const QString &type = QStringLiteral("1"))
{
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("MORII"), type, QStringLiteral("1"));
    window.selectRow(0);
    window.But[page - 1]->click();
}

} // namespace

BRAZDA_SCREEN(identificationPage, "members-identification-page")
{
    TestContext t;
    FillCommune(t.ctx);
    TEvidente window{t.ctx};
    showPage(window, 2);
    SaveWidget(&window, outDir, QStringLiteral("members-identification-page"));
}

BRAZDA_SCREEN(legalIdentificationPage, "members-identification-page-legal")
{
    TestContext t;
    FillCommune(t.ctx);
    TEvidente window{t.ctx};
    // Type 4 selects the company volume.
    showPage(window, 2, QStringLiteral("4"));
    SaveWidget(&window, outDir, QStringLiteral("members-identification-page-legal"));
}

BRAZDA_SCREEN(membersPage, "members-page")
{
    TestContext t;
    FillCommune(t.ctx);
    TEvidente window{t.ctx};
    showPage(window, 3);
    SaveWidget(&window, outDir, QStringLiteral("members-page"));
}

BRAZDA_SCREEN(personDialog, "members-identification-dialog")
{
    TestContext t;
    const QList<qint64> ids = FillCommune(t.ctx);
    TModiIdentif dialog(t.ctx);
    // The type-2 household, ids[3], prepared with type 2.
    dialog.prepare(ReadIdentification(t.ctx.db, ids[3], QStringLiteral("2010")), ids[3], 2,
                   QStringLiteral("2010"));
    SaveWidget(&dialog, outDir, QStringLiteral("members-identification-dialog"));
}

BRAZDA_SCREEN(unitDialog, "members-legal-person-dialog")
{
    TestContext t;
    const QList<qint64> ids = FillCommune(t.ctx);
    TModiIdentif2 dialog(t.ctx);
    dialog.prepare(ReadIdentification(t.ctx.db, ids[4], QStringLiteral("2010")), ids[4], 4,
                   QStringLiteral("2010"));
    SaveWidget(&dialog, outDir, QStringLiteral("members-legal-person-dialog"));
}

BRAZDA_SCREEN(unitDialog3, "members-legal-person-dialog-type3")
{
    TestContext t;
    const QList<qint64> ids = FillCommune(t.ctx);
    TModiIdentif2 dialog(t.ctx);
    // The same record as unitDialog, prepared with type 3 instead of 4.
    dialog.prepare(ReadIdentification(t.ctx.db, ids[4], QStringLiteral("2010")), ids[4], 3,
                   QStringLiteral("2010"));
    SaveWidget(&dialog, outDir, QStringLiteral("members-legal-person-dialog-type3"));
}

BRAZDA_SCREEN(memberDialogCalendar, "members-member-dialog-calendar")
{
    TestContext t;
    const QList<qint64> ids = FillCommune(t.ctx);
    MemberStore store(t.ctx, ids[0], QStringLiteral("2010"));
    TOmAdd dialog;
    dialog.ResetMemberDialog();
    MemberCheckContext context;
    dialog.prepare(QStringLiteral("Adaugare membru"), &store, context, -1, QStringLiteral("5"));
    // The dialog is shown before its calendar is opened.
    dialog.show();
    dialog.DataNE->showCalendar(); // an empty box: the calendar opens at today
    SaveWidget(&dialog, outDir, QStringLiteral("members-member-dialog-calendar"));
}

BRAZDA_SCREEN(memberDialog, "members-member-dialog")
{
    TestContext t;
    const QList<qint64> ids = FillCommune(t.ctx);
    MemberStore store(t.ctx, ids[0], QStringLiteral("2010"));
    TOmAdd dialog;
    dialog.ResetMemberDialog();
    // at(1) needs at least two entries in members(); the first household was saved with four
    // people.
    dialog.showMember(store.members().at(1));
    MemberCheckContext context;
    dialog.prepare(QStringLiteral("Modificare date"), &store, context, 2, QStringLiteral("2"));
    SaveWidget(&dialog, outDir, QStringLiteral("members-member-dialog"));
}

BRAZDA_SCREEN(personSearch, "members-person-search")
{
    TestContext t;
    FillCommune(t.ctx);
    TOmFind find(t.ctx);
    find.prepare();
    // Selects the third person in the search model by its key.
    find.selectKey(find.model()->person(2).key);
    SaveWidget(&find, outDir, QStringLiteral("members-person-search"));
}
