// Chapter 2b: the parcels of a household (areas, checks, code proposals, adding, changing,
// moving, deleting, the lease rows of chapter 3) and the pictures of parcels and of chapter 11.

#include "admin/adminsettings.h"
#include "chapters/chapterstore.h"
#include "chapters/ui/chapterregisterpage.h"
#include "chapters/ui/recalcselect.h"
#include "documents/templates.h"
#include "documents/workbook.h"
#include "feedback/ui/choosers.h"
#include "files/documents.h"
#include "households/parcels.h"
#include "households/pictures.h"
#include "households/ui/parceldialog.h"
#include "households/ui/parcelspage.h"
#include "households/ui/picturepanel.h"
#include "memberfixture.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/numericedit.h"
#include "windowscript.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Year text for every ParcelStore built here; cap3 and BuildingPicture use the number 2010
// directly, so the two must stay equal.
const QString Year = QStringLiteral("2010");

// Builds the parcel input most tests use, with a fixed deed, tarla and category 1, which the page
// shows as "Teren arabil". Without a lessee the parcel is not leased. The intravilan flag decides
// whether the area lands in SUPIN (true) or SUPEX (false), as addStoresAreaOnItsSideAndTitulars
// checks.
ParcelInput Land(int rand, qint64 area, qint64 lessee = NotLeased, bool intravilan = true)
{
    ParcelInput in;
    in.rand = rand;
    in.area = area;
    in.lessee = lessee;
    in.intravilan = intravilan;
    in.act = QStringLiteral("TITLU");
    in.tarla = QStringLiteral("LUNCA");
    in.categ = 1;
    return in;
}

// The file chosen in the next file dialogs, in order; an empty name cancels.
class ScriptedChooser : public ChooserSink
{
public:
    // Installs itself as the process-wide chooser sink and restores the earlier one when
    // destroyed, so instances must end in the reverse order of their creation.
    ScriptedChooser() : m_previous(CurrentChooserSink()) { SetChooserSink(this); }
    ~ScriptedChooser() override { SetChooserSink(m_previous); }
    bool chooseFolder(const QString &, const QString &, QString *) override { return false; }
    // Logs "title | start folder" into asked, then hands out the front of files. An empty queue
    // cancels. So does an empty front entry, which is not removed, so every later call also
    // cancels.
    bool chooseOpenFile(const QString &title, const QString &start, const QString &, QString *chosen) override
    {
        asked << title + QStringLiteral(" | ") + start;
        if (files.isEmpty() || files.first().isEmpty())
            return false;
        *chosen = files.takeFirst();
        return true;
    }
    // Save and folder dialogs always cancel; no test here scripts them.
    bool chooseSaveFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    // Queue of answers for open-file dialogs, consumed front first.
    QStringList files;
    // Each open-file request in order, which tests compare to check the dialog's title and start
    // folder.
    QStringList asked;

private:
    // The sink that was active before construction, put back by the destructor.
    ChooserSink *m_previous;
};

// Three households of MORII, volume 1 (positions 1 to 3), with their heads named, and the
// register window on the first one's parcels.
struct Commune
{
    // Context with the database, settings and folders that every store, page and check below works
    // on.
    TestContext t;
    // Records each message box as title, text and kind. Answers queued with answer() are used in
    // order.
    ScriptedMessages messages;
    // Hints shown next to a dialog box, with the control they point at.
    RecordedHints hints;
    // Household ids in position order. Index 0 is the household the window opens on.
    QList<qint64> ids;
    // Owned here so the page returned by openPage stays alive; each openPage replaces the previous
    // window.
    std::unique_ptr<TEvidente> window;

    Commune()
    {
        // Volume 1, positions 1 to 3 of MORII. Each head is named so lessee labels and proposed
        // titulars show a name.
        ids = MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2, 3});
        NameHead(t.ctx, ids[0], "POPESCU", "Ion");
        NameHead(t.ctx, ids[1], "IONESCU", "Vasile");
        NameHead(t.ctx, ids[2], "STAN", "Florica");
    }
    // A new store over the household and Year on each call, so every query reads the database
    // afresh.
    ParcelStore store(int i) { return ParcelStore(t.ctx, ids[i], Year); }
    // The parcel under the code as the household's list shows it.
    Parcel seen(int i, int code)
    {
        for (const Parcel &p : store(i).parcels())
            if (p.rand == code)
                return p;
        Parcel none;
        none.rand = code;
        return none;
    }
    // Reads the admin identity, flips only autoArenda and writes it back. A failed write fails the
    // test, but QVERIFY returns only from this helper.
    void setAutoLease(bool on)
    {
        AdminIdentity id = ReadAdminIdentity(t.ctx.settings);
        id.autoArenda = on;
        QVERIFY(WriteAdminIdentity(t.ctx.settings, id));
    }
    // Reads column S<row> of Cap3 for the household in 2010; row 10 queries S10. The tests read 10
    // and 9 on the owner's side and 3 and 2 on the lessee's side.
    qint64 cap3(int i, int row)
    {
        return t.ctx.db
            .scalar(QStringLiteral("SELECT S%1 FROM Cap3 WHERE IDID = ? AND ANUL = 2010").arg(row), {ids[i]})
            .toLongLong();
    }
    // Builds a fresh register window each time, selects the household row and presses the fifth
    // button. Returns null if the page that comes up is not a ParcelsPage.
    ParcelsPage *openPage(int household = 0)
    {
        window = std::make_unique<TEvidente>(t.ctx);
        window->prepareRegister();
        window->selectRow(household);
        window->But[4]->click();
        return qobject_cast<ParcelsPage *>(window->Pages->currentWidget());
    }
    // Messages as "title | text", the form every comparison below uses.
    QStringList texts() const
    {
        QStringList list;
        for (const RecordedMessage &m : messages.shown)
            list << m.title + QStringLiteral(" | ") + m.text;
        return list;
    }
};

// A person choice carrying only a household id; the page's lessee and move choosers only need
// that.
PersonChoice Chosen(qint64 idid)
{
    PersonChoice c;
    c.idid = idid;
    return c;
}

// Creates the missing parent folders first. A failed open fails the test and leaves the file
// unwritten.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes a real 8 by 6 PNG whatever the extension, so content checks succeed even for a ".dat"
// name.
void WritePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestParcels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each *_data slot feeds rows to the slot of the same name without the suffix.
    void areas_data();
    void areas();
    void dialogRefusals_data();
    void dialogRefusals();
    void codeProposals_data();
    void codeProposals();
    void newParcelIsNotLeased();
    void addStoresAreaOnItsSideAndTitulars();
    void secondParcelCarriesValuesOver();
    void changeKeepsPictureAndRefusesTakenCode();
    void lesseeCannotBeTheOwner();
    void parcelReplacedElsewhereIsLeftAlone();
    void deletedHouseholdGetsNoParcel();
    void moveGivesTheNextCode_data();
    void moveGivesTheNextCode();
    void moveRefusals_data();
    void moveRefusals();
    void failedMoveNamesHouseholdsAndKeepsThem();
    void leaseTotalsFollowTheParcels();
    void leaseTotalsWaitWhenTheOptionIsOff();
    void deleteAsksAndKeepsOtherCodesAndPicture();
    void printoutNeedsParcels();
    void printoutListsTheParcels();
    void recalculationButtonWaitsForItsWork();
    void relinkRule_data();
    void relinkRule();
    void relinkChangesOnlyTheOldFolder();
    void choosingAndDeletingAPicture();
    void showsOnlyPictureFiles();
    void movedFolderIsShownAndRelinked();
    void otherPictureIsRefused();
    void buildingPicture();
};

void TestParcels::areas_data()
{
    // Boxes in hectares, ares and square metres, the whole area stored in square metres, and the
    // text shown in hectares.
    QTest::addColumn<double>("ha");
    QTest::addColumn<double>("ari");
    QTest::addColumn<qint64>("mp");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    // 1 ha + 23 ari + 45 mp = 10000 + 2300 + 45 = 12345 square metres. Shown as 12345 / 10000 with
    // four decimals, that is "1.2345".
    QTest::newRow("1 ha 23 ari 45 mp") << 1.0 << 23.0 << qint64(45) << qint64(12345) << "1.2345";
    QTest::newRow("hectares with four decimals") << 1.2345 << 0.0 << qint64(0) << qint64(12345) << "1.2345";
    QTest::newRow("ares with two decimals") << 0.0 << 23.45 << qint64(0) << qint64(2345) << "0.2345";
    QTest::newRow("square metres alone") << 0.0 << 0.0 << qint64(7) << qint64(7) << "0.0007";
    // 250.5 hectares times 10000 gives 2505000 square metres. The text keeps four decimals:
    // "250.5000".
    QTest::newRow("large farm") << 250.5 << 0.0 << qint64(0) << qint64(2505000) << "250.5000";
    QTest::newRow("nothing") << 0.0 << 0.0 << qint64(0) << qint64(0) << "0.0000";
}

void TestParcels::areas()
{
    QFETCH(double, ha);
    QFETCH(double, ari);
    QFETCH(qint64, mp);
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    // Fractional boxes must round into whole square metres, as in 23.45 ares giving 2345.
    QCOMPARE(AreaFromBoxes(ha, ari, mp), stored);
    QCOMPARE(HectareText(stored), shown);
    // Back into the boxes of the dialog, whole hectares, ares and square metres.
    const AreaParts parts = SplitArea(stored);
    // Splitting must give back exactly the stored value; 12345 splits into 1 ha, 23 ari and 45 mp.
    QCOMPARE(parts.hectares * 10000 + parts.ares * 100 + parts.squareMetres, stored);
    // Ares and square metres stay below 100, so each box holds only its own part.
    QVERIFY(parts.ares < 100 && parts.squareMetres < 100);
}

void TestParcels::dialogRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("ha");
    QTest::addColumn<QString>("ari");
    QTest::addColumn<QString>("mp");
    // Expected hint text; an empty one means the dialog must accept.
    QTest::addColumn<QString>("hint"); // empty: accepted
    // Key into the boxes table of dialogRefusals naming the control the hint must point at.
    QTest::addColumn<QString>("at");   // the box the hint points at
    const QDate deed(2004, 5, 12);
    // 12 ares alone make a non-zero area, so an area given only in ares is enough.
    QTest::newRow("accepted") << "4" << deed << "0"
                              << "12"
                              << "0"
                              << ""
                              << "";
    // An invalid date here makes dialogRefusals set the box to its minimum date.
    QTest::newRow("no deed date is accepted") << "4" << QDate() << "1"
                                              << "0"
                                              << "0"
                                              << ""
                                              << "";
    // A deed date earlier than the box accepts is refused, with the hint on the date box.
    QTest::newRow("date before 30.12.1899") << "4" << QDate(1850, 3, 1) << "1"
                                            << "0"
                                            << "0"
                                            << "Data aiurita!"
                                            << "DataE";
    QTest::newRow("code missing") << "" << deed << "1"
                                  << "0"
                                  << "0"
                                  << "Codul Rand lipseste!"
                                  << "RandE";
    // Code 0 gets the same refusal as an empty code.
    QTest::newRow("code 0") << "0" << deed << "1"
                            << "0"
                            << "0"
                            << "Codul Rand lipseste!"
                            << "RandE";
    // All three area boxes at 0 is refused; the hint points at the ares box.
    QTest::newRow("no area") << "4" << deed << "0"
                             << "0"
                             << "0"
                             << "Nu ati scris suprafata!"
                             << "AriE";
    // Code 2 is among the other codes passed to prepare, so it counts as taken.
    QTest::newRow("code of another parcel") << "2" << deed << "1"
                                            << "0"
                                            << "0"
                                            << "Acest Cod Rand exista deja !"
                                            << "RandE";
    // Code 3 is the parcel's own code and is not in the list of other codes, so keeping it is
    // allowed.
    QTest::newRow("its own code when changing") << "3" << deed << "1"
                                                << "0"
                                                << "0"
                                                << ""
                                                << "";
}

void TestParcels::dialogRefusals()
{
    QFETCH(QString, code);
    QFETCH(QDate, date);
    QFETCH(QString, ha);
    QFETCH(QString, ari);
    QFETCH(QString, mp);
    QFETCH(QString, hint);
    QFETCH(QString, at);
    Commune c;
    // FillParcelLists runs before prepare so the dialog's lists are filled before the boxes are
    // set.
    TParcelaAdd dialog(c.t.ctx);
    dialog.FillParcelLists();
    // Changing parcel 3 of a household with parcels 1 to 3: the other codes are 1 and 2.
    dialog.prepare(false, c.ids[0], 3, QString(), {1, 2}, NotLeased);
    dialog.RandE->setText(code);
    // Rows with an invalid date set the box to its minimum date.
    dialog.DataE->setDate(date.isValid() ? date : dialog.DataE->minimumDate());
    dialog.HaE->setText(ha);
    dialog.AriE->setText(ari);
    dialog.MpE->setText(mp);
    // Shown before the click so that isVisible can prove a refusal leaves the dialog open.
    dialog.show();
    dialog.MemoreazaB->click();
    // Accepted rows must show no hint at all; the first hint's text is printed if one appeared.
    if (hint.isEmpty()) {
        QVERIFY2(c.hints.shown.isEmpty(), qPrintable(c.hints.shown.value(0).text));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    // Exactly one hint, with the expected text, pointing at the expected control.
    QCOMPARE(c.hints.shown.size(), 1);
    QCOMPARE(c.hints.shown.first().text, hint);
    const QHash<QString, QWidget *> boxes{
        {"DataE", dialog.DataE}, {"RandE", dialog.RandE}, {"AriE", dialog.AriE}};
    QCOMPARE(c.hints.shown.first().control.data(), boxes.value(at));
    QVERIFY(dialog.isVisible());
}

void TestParcels::codeProposals_data()
{
    // Codes already used in the household, and the code the dialog should propose next.
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("proposed");
    QTest::newRow("first parcel") << QList<int>{} << 1;
    QTest::newRow("after 1 to 3") << QList<int>{1, 2, 3} << 4;
    // Two codes plus one gives 3, which is free, so 3 is proposed rather than 6.
    QTest::newRow("after a gap") << QList<int>{2, 5} << 3;
    // Three codes plus one gives 4, which is taken, and 5 is expected.
    QTest::newRow("count + 1 taken after a deletion") << QList<int>{1, 2, 4} << 5;
}

void TestParcels::codeProposals()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, proposed);
    QCOMPARE(ProposedCode(codes), proposed);
    // The proposal never repeats a code already in the list, for each row.
    QVERIFY(!codes.contains(ProposedCode(codes)));
}

void TestParcels::newParcelIsNotLeased()
{
    Commune c;
    c.setAutoLease(true);
    // Added through the store with Land's default lessee, NotLeased.
    c.store(0).AddParcel(Land(1, 5000));
    // A row written without a lessee, as other parts of the program and older data do.
    c.t.ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN) VALUES (?, 2010, 2, 700)", {c.ids[0]});
    // Both rows hold -1 in IDCINEL: the stored one and the raw one read alike.
    QCOMPARE(Count(c.t.ctx.db, "Cap2b", "IDCINEL = -1"), 2);
    for (const Parcel &p : c.store(0).parcels())
        QVERIFY(!p.leased());
    // Neither counts as given in lease.
    RecomputeGiven(c.t.ctx.db, c.ids[0], 2010);
    QCOMPARE(c.cap3(0, 10), qint64(0));
}

void TestParcels::addStoresAreaOnItsSideAndTitulars()
{
    Commune c;
    ParcelInput inside = Land(1, 12345);
    inside.titulari = {"  POPESCU  Ion ", "", "POPESCU \"Maria\""};
    inside.dataelib = QDate(2004, 5, 12);
    c.store(0).AddParcel(inside);
    // Not intravilan, so the 700 square metres go to SUPEX and SUPIN stays 0.
    c.store(0).AddParcel(Land(2, 700, NotLeased, false));
    const QList<Parcel> parcels = c.store(0).parcels();
    QCOMPARE(parcels.size(), 2);
    QCOMPARE(parcels[0].supin, qint64(12345));
    QCOMPARE(parcels[0].supex, qint64(0));
    QCOMPARE(parcels[1].supin, qint64(0));
    QCOMPARE(parcels[1].supex, qint64(700));
    QCOMPARE(c.store(0).titulars(1), (QStringList{"POPESCU Ion", "POPESCU 'Maria'"}));
    // The last two history entries, one per added parcel, naming the locality, type, volume,
    // position and code.
    QCOMPARE(LogTexts(c.t.ctx.db).mid(LogTexts(c.t.ctx.db).size() - 2),
             (QStringList{"Adaugare Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 1",
                          "Adaugare Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 2"}));

    ParcelsPage *page = c.openPage();
    QVERIFY(page);
    // The page's model shows areas in hectares, a missing deed date as "-" and category 1 by its
    // name.
    HouseholdParcelsModel *model = page->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, HouseholdParcelsModel::SupIn).data().toString(), QStringLiteral("1.2345"));
    QCOMPARE(model->index(0, HouseholdParcelsModel::SupEx).data().toString(), QStringLiteral("0.0000"));
    QCOMPARE(model->index(1, HouseholdParcelsModel::SupEx).data().toString(), QStringLiteral("0.0700"));
    QCOMPARE(model->index(0, HouseholdParcelsModel::DataElib).data().toString(),
             QStringLiteral("12.05.2004"));
    QCOMPARE(model->index(1, HouseholdParcelsModel::DataElib).data().toString(), QStringLiteral("-"));
    QCOMPARE(model->index(0, HouseholdParcelsModel::Categ).data().toString(), QStringLiteral("Teren arabil"));
    // The titulars box shows the selected (first) parcel's titulars, one per line.
    QCOMPARE(page->TitulariM->toPlainText(), QStringLiteral("POPESCU Ion\nPOPESCU 'Maria'"));
}

void TestParcels::secondParcelCarriesValuesOver()
{
    Commune c;
    c.store(0).AddParcel(Land(1, 100));
    // Gives the second household a second member, so the titulars proposed for it are two names.
    MemberStore(c.t.ctx, c.ids[1], Year).AddMember(Person("IONESCU", "Elena", "sot/sotie", 2));
    ParcelsPage *page = c.openPage();
    // The page keeps a single parcel dialog, so d is the same object for every AddB click below.
    TParcelaAdd *d = page->parcelDialog();
    {
        // The lambda acts on the dialog that the click inside this scope opens.
        auto guard = ActOnDialog([&](QDialog *) {
            // Household 1 already has parcel 1, so 2 is proposed and the head is offered as
            // titular.
            QCOMPARE(d->RandE->text(), QStringLiteral("2"));
            QCOMPARE(d->TitulariM->toPlainText(), QStringLiteral("POPESCU Ion"));
            d->ActC->setEditText("TITLU DE PROPRIETATE");
            d->NrActE->setText("1234");
            d->DataE->setDate(QDate(2003, 2, 1));
            d->MentiuniM->setPlainText("la drum");
            d->TarlaC->setEditText("VALEA MARE");
            d->NrTarlaE->setText("12");
            d->NrParcE->setText("7");
            d->NrCadE->setText("CAD9");
            d->BlocFE->setText("B3");
            d->MpE->setText("5000");
            d->NordE->setText("DRUM");
            d->VestE->setText("PADURE");
            d->MemoreazaB->click();
        });
        page->AddB->click();
    }
    // After saving, the list selects the new parcel.
    QCOMPARE(page->selectedRand(), 2);
    {
        // The second add starts from what was typed for parcel 2: deed, date, tarla, notes and
        // neighbours carry over.
        auto guard = ActOnDialog([&](QDialog *dialog) {
            QCOMPARE(d->RandE->text(), QStringLiteral("3"));
            QCOMPARE(d->ActC->currentText(), QStringLiteral("TITLU DE PROPRIETATE"));
            QCOMPARE(d->NrActE->text(), QStringLiteral("1234"));
            QCOMPARE(d->DataE->date(), QDate(2003, 2, 1));
            QCOMPARE(d->TitulariM->toPlainText(), QStringLiteral("POPESCU Ion"));
            QCOMPARE(d->MentiuniM->toPlainText(), QStringLiteral("la drum"));
            QCOMPARE(d->TarlaC->currentText(), QStringLiteral("VALEA MARE"));
            QCOMPARE(d->NrTarlaE->text(), QStringLiteral("12"));
            QCOMPARE(d->NordE->text(), QStringLiteral("DRUM"));
            QCOMPARE(d->VestE->text(), QStringLiteral("PADURE"));
            // The numbers of the parcel itself start again.
            QCOMPARE(d->NrParcE->text(), QString());
            QCOMPARE(d->NrCadE->text(), QString());
            QCOMPARE(d->BlocFE->text(), QString());
            QCOMPARE(d->MpE->Value(), 0.0);
            QCOMPARE(d->ArendasL->text(), QStringLiteral("* nearendat *"));
            // Rejected, so the third parcel is not stored.
            dialog->reject();
        });
        page->AddB->click();
    }
    // Another household: its own members are proposed and nothing of the first is kept.
    c.window->selectRow(1);
    {
        auto guard = ActOnDialog([&](QDialog *dialog) {
            QCOMPARE(d->RandE->text(), QStringLiteral("1"));
            QCOMPARE(d->TitulariM->toPlainText(), QStringLiteral("IONESCU Vasile\nIONESCU Elena"));
            QCOMPARE(d->NrActE->text(), QString());
            QCOMPARE(d->NordE->text(), QString());
            // The deeds typed before are offered.
            QVERIFY(d->ActC->findText("TITLU DE PROPRIETATE") >= 0);
            dialog->reject();
        });
        page->AddB->click();
    }
    // Both dialogs for the second household were rejected, so it has no parcels.
    QCOMPARE(Count(c.t.ctx.db, "Cap2b", "IDID = ?", {c.ids[1]}), 0);
}

void TestParcels::changeKeepsPictureAndRefusesTakenCode()
{
    Commune c;
    ParcelInput first = Land(1, 100);
    first.titulari = {"POPESCU Ion"};
    c.store(0).AddParcel(first);
    c.store(0).AddParcel(Land(2, 200));
    // Parcel 1 gets a picture path, which must follow it when its code changes.
    c.store(0).SetPicture(1, "/poze/p1.jpg");
    const QString before = Snapshot(c.t.ctx.db);
    // Changing code 1 to 2, which is already used, throws and leaves the whole database as it was.
    QVERIFY_THROWS_EXCEPTION(SqlError, c.store(0).ChangeParcel(c.seen(0, 1), Land(2, 100)));
    QCOMPARE(Snapshot(c.t.ctx.db), before);

    ParcelInput moved = Land(5, 3000, NotLeased, false);
    moved.titulari = {"POPESCU Ion", "POPESCU Ana"};
    // ChangeParcel returns the code the parcel ends under.
    QCOMPARE(c.store(0).ChangeParcel(c.seen(0, 1), moved), 5);
    QCOMPARE(c.store(0).codes(), (QList<int>{2, 5}));
    const Parcel p = c.store(0).parcels().last();
    // The picture path moves to code 5 with the parcel.
    QCOMPARE(p.fisier, QStringLiteral("/poze/p1.jpg"));
    QCOMPARE(p.supex, qint64(3000));
    QCOMPARE(p.supin, qint64(0));
    QCOMPARE(c.store(0).titulars(5), (QStringList{"POPESCU Ion", "POPESCU Ana"}));
    // Titular rows under the old code 1 are gone, replaced by the two under 5.
    QCOMPARE(Count(c.t.ctx.db, "Cap2bTitulari", "RAND = 1"), 0);
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Modificare Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 5"));

    // Through the dialog: the stored parcel shows in the boxes, its own code is accepted.
    ParcelsPage *page = c.openPage();
    // Opening ModB edits the selected parcel, so code 5 is chosen first.
    page->selectRand(5);
    TParcelaAdd *d = page->parcelDialog();
    auto guard = ActOnDialog([&](QDialog *) {
        QCOMPARE(d->TitluL->text(), QStringLiteral("Modificare parcela"));
        QCOMPARE(d->IncadrareC->currentText(), QStringLiteral("EXTRAVILAN"));
        // 3000 square metres split into 0 ha, 30 ari and 0 mp.
        QCOMPARE(d->HaE->text() + "/" + d->AriE->text() + "/" + d->MpE->text(), QStringLiteral("0/30/0"));
        // Adding 5 square metres: 3000 + 5 = 3005, still in SUPEX because the parcel stays
        // extravilan.
        d->MpE->setText("5");
        d->MemoreazaB->click();
    });
    page->ModB->click();
    QCOMPARE(c.store(0).parcels().last().supex, qint64(3005));
}

void TestParcels::lesseeCannotBeTheOwner()
{
    Commune c;
    ParcelsPage *page = c.openPage();
    TParcelaAdd *d = page->parcelDialog();
    // First pick: the owner household itself; second pick: the third household.
    QList<qint64> answers{c.ids[0], c.ids[2]};
    // Each call of the chooser takes the next id from answers.
    page->setPersonChooser([&] { return std::optional<PersonChoice>(Chosen(answers.takeFirst())); });
    d->prepare(true, c.ids[0], 1, QString(), {}, NotLeased);
    // Choosing the owner as lessee is refused with a message; the lessee and its label stay
    // unchanged.
    d->AlegeB->click();
    QCOMPARE(c.texts(),
             QStringList{"Alegere Arendas | Nu puteti alege Arendasul tot persoana care arendeaza!"});
    QCOMPARE(d->lessee(), NotLeased);
    QCOMPARE(d->ArendasL->text(), QStringLiteral("* nearendat *"));
    // The second pick is accepted, and the label shows that household head's name.
    d->AlegeB->click();
    QCOMPARE(d->lessee(), c.ids[2]);
    QCOMPARE(d->ArendasL->text(), QStringLiteral("STAN Florica"));
    // StergeB clears the lessee back to not leased.
    d->StergeB->click();
    QCOMPARE(d->lessee(), NotLeased);
    QCOMPARE(d->ArendasL->text(), QStringLiteral("* nearendat *"));
}

void TestParcels::moveGivesTheNextCode_data()
{
    QTest::addColumn<int>("targetParcels");
    QTest::addColumn<int>("code");
    // Four parcels in the target give code 5; an empty target gives code 1.
    QTest::newRow("household with parcels 1 to 4") << 4 << 5;
    QTest::newRow("household without parcels") << 0 << 1;
}

void TestParcels::moveGivesTheNextCode()
{
    QFETCH(int, targetParcels);
    QFETCH(int, code);
    Commune c;
    // Fills the target, household 2, with codes 1 to the given count.
    for (int r = 1; r <= targetParcels; ++r)
        c.store(1).AddParcel(Land(r, 100));
    ParcelInput p = Land(1, 700);
    p.titulari = {"POPESCU Ion"};
    c.store(0).AddParcel(p);
    c.store(0).AddParcel(Land(2, 800));
    ParcelsPage *page = c.openPage();
    // Every choice answers with household 2.
    page->setPersonChooser([&] { return std::optional<PersonChoice>(Chosen(c.ids[1])); });
    page->selectRand(1);
    page->MutaB->click();
    // The page asks for the target with this single message before moving.
    QCOMPARE(c.texts(), QStringList{"Mutare parcela | Alegeti pozitia la care ducem parcela!"});
    QCOMPARE(c.store(0).codes(), QList<int>{2});
    // After the move, the list selects the remaining neighbour.
    QCOMPARE(page->selectedRand(), 2); // the neighbour
    // The moved parcel takes the target's next code, and its titulars go with it.
    QCOMPARE(c.store(1).codes().last(), code);
    QCOMPARE(c.store(1).titulars(code), QStringList{"POPESCU Ion"});
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral(
                 "Mutare Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 1 la MORII TIP 1 Vol.1 Poz.2 Rand %1")
                 .arg(code));
}

void TestParcels::moveRefusals_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("text");
    // Target 0 is the parcel's own household.
    QTest::newRow("its own household") << 0 << "Alegeti o alta gospodarie, nu tot asta!";
    QTest::newRow("its lessee") << 2 << "Nu puteti muta parcela la Arendas!";
}

void TestParcels::moveRefusals()
{
    QFETCH(int, target);
    QFETCH(QString, text);
    Commune c;
    c.store(0).AddParcel(Land(1, 700, c.ids[2]));
    ParcelsPage *page = c.openPage();
    // Taken after the page opens, so only the move attempt can change what is compared.
    const QString before = Snapshot(c.t.ctx.db);
    page->setPersonChooser([&] { return std::optional<PersonChoice>(Chosen(c.ids[target])); });
    page->MutaB->click();
    QCOMPARE(c.texts().last(), QStringLiteral("Mutare parcela | ") + text);
    // The refusal is shown as an error, and nothing is written.
    QCOMPARE(c.messages.shown.last().kind, int(MsgError));
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    // The store refuses the same move on its own, with no page involved.
    QVERIFY_THROWS_EXCEPTION(SqlError, c.store(0).MoveParcel(1, c.ids[target]));
    QCOMPARE(Snapshot(c.t.ctx.db), before);
}

void TestParcels::failedMoveNamesHouseholdsAndKeepsThem()
{
    Commune c;
    // Automatic lease on, so chapter 3 rows exist and must also be kept when the move fails.
    c.setAutoLease(true);
    ParcelInput p = Land(1, 700, c.ids[2]);
    p.titulari = {"POPESCU Ion"};
    c.store(0).AddParcel(p);
    ParcelsPage *page = c.openPage();
    const QString before = Snapshot(c.t.ctx.db);
    // The titulars cannot be written: the parcel, chapter 3 and the history stay as they were.
    InjectWriteFailure(c.t.ctx.db, "stop_titulars", "UPDATE ON Cap2bTitulari", true);
    // The target is household 2, neither the owner nor the lessee, so only the injected failure
    // stops the move.
    page->setPersonChooser([&] { return std::optional<PersonChoice>(Chosen(c.ids[1])); });
    page->MutaB->click();
    // The failure is removed right after the click, so only the move runs into it.
    RemoveWriteFailure(c.t.ctx.db, "stop_titulars", "Cap2bTitulari");
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    const QString told = c.messages.shown.last().text;
    // The error message names the failed operation, both households and a disk-full cause.
    QVERIFY2(told.contains("Operatia nu s-a facut"), qPrintable(told));
    QVERIFY2(told.contains("MORII TIP 1 Vol.1 Poz.1") && told.contains("MORII TIP 1 Vol.1 Poz.2"),
             qPrintable(told));
    QVERIFY2(told.contains("disc plin"), qPrintable(told));
    // The window is enabled again and the selection stays on the parcel that did not move.
    QVERIFY(c.window->isEnabled());
    QCOMPARE(page->selectedRand(), 1);
}

void TestParcels::leaseTotalsFollowTheParcels()
{
    Commune c;
    c.setAutoLease(true);
    // 5000 square metres leased to household 2 appear on the owner's row 10 and on the lessee's
    // row 3.
    c.store(0).AddParcel(Land(1, 5000, c.ids[1]));
    // This parcel has no lessee, so row 10 stays 5000 and not 5300.
    c.store(0).AddParcel(Land(2, 300)); // not leased: counts for nobody
    QCOMPARE(c.cap3(0, 10), qint64(5000));
    QCOMPARE(c.cap3(1, 3), qint64(5000));
    QCOMPARE(c.cap3(0, 9), qint64(5000)); // the total of the rows given
    QCOMPARE(c.cap3(1, 2), qint64(5000)); // the total of the rows received

    // Another lessee: the first one's row empties.
    c.store(0).ChangeParcel(c.seen(0, 1), Land(1, 6000, c.ids[2]));
    QCOMPARE(c.cap3(0, 10), qint64(6000));
    QCOMPARE(c.cap3(1, 3), qint64(0));
    QCOMPARE(c.cap3(2, 3), qint64(6000));

    // Moved to household 2 (not its lessee): given in lease by the new owner now.
    c.store(0).MoveParcel(1, c.ids[1]);
    QCOMPARE(c.cap3(0, 10), qint64(0));
    QCOMPARE(c.cap3(1, 10), qint64(6000));
    QCOMPARE(c.cap3(2, 3), qint64(6000));

    // Household 2 had no parcels before the move, so its first code is the moved parcel. Deleting
    // it clears every total.
    c.store(1).DeleteParcel(c.seen(1, c.store(1).codes().first()));
    QCOMPARE(c.cap3(1, 10), qint64(0));
    QCOMPARE(c.cap3(2, 3), qint64(0));
    QCOMPARE(c.cap3(2, 2), qint64(0));
}

// Another workstation deleted parcel 1 and entered a new parcel under the same code: the
// parcel this clerk chose is gone, and the new one is not touched in its place.
void TestParcels::parcelReplacedElsewhereIsLeftAlone()
{
    Commune c;
    c.store(0).AddParcel(Land(1, 100));
    // Kept from before the other workstation acts, so it describes a parcel that no longer exists.
    const Parcel seen = c.seen(0, 1);
    {
        // The other workstation's context ends at the closing brace, before this one tries
        // anything.
        OtherWorkstation other(c.t.folders);
        ParcelStore there(other.ctx, c.ids[0], Year);
        there.DeleteParcel(seen);
        there.AddParcel(Land(1, 900));
    }
    const QString before = Snapshot(c.t.ctx.db);
    QString deleting;
    QString changing;
    // Each call is caught on its own, so the change is tried even when the delete throws.
    try {
        c.store(0).DeleteParcel(seen);
    } catch (const SqlError &e) {
        deleting = e.message();
    }
    try {
        c.store(0).ChangeParcel(seen, Land(1, 150));
    } catch (const SqlError &e) {
        changing = e.message();
    }
    QVERIFY(deleting.contains(ParcelListChanged));
    QVERIFY(changing.contains(ParcelListChanged));
    // Neither attempt wrote anything: the new parcel's 900 square metres are still there.
    QCOMPARE(Snapshot(c.t.ctx.db), before);
    QCOMPARE(c.seen(0, 1).supin, qint64(900));
}

void TestParcels::deletedHouseholdGetsNoParcel()
{
    Commune c;
    c.setAutoLease(true);
    c.store(0).AddParcel(Land(1, 100));
    const Parcel seen = c.seen(0, 1);
    {
        OtherWorkstation other(c.t.folders);
        // A step reporter that shows nothing, as the deletion needs one.
        NoBusySteps none;
        PositionStore(other.ctx).DeletePosition(c.ids[0], false, none);
    }
    // Adding or changing for a deleted household throws, even with automatic lease on and a lessee
    // given.
    QVERIFY_THROWS_EXCEPTION(HouseholdGone, c.store(0).AddParcel(Land(2, 500, c.ids[1])));
    QVERIFY_THROWS_EXCEPTION(HouseholdGone, c.store(0).ChangeParcel(seen, Land(1, 150)));
    // No table keyed by household id holds a row for the deleted household.
    for (const QString &table : HouseholdTables())
        QCOMPARE(Count(c.t.ctx.db, table, "IDID = ?", {c.ids[0]}), 0);
    // The lessee's received row was not written either.
    QCOMPARE(c.cap3(1, 3), qint64(0));
}

void TestParcels::leaseTotalsWaitWhenTheOptionIsOff()
{
    Commune c;
    c.setAutoLease(false);
    c.store(0).AddParcel(Land(1, 5000, c.ids[1]));
    // With the option off, chapter 3 keeps 0 on both sides while the parcel still stores its
    // lessee.
    QCOMPARE(c.cap3(0, 10), qint64(0));
    QCOMPARE(c.cap3(1, 3), qint64(0));
    QCOMPARE(c.store(0).parcels().first().idcinel, c.ids[1]);
}

void TestParcels::deleteAsksAndKeepsOtherCodesAndPicture()
{
    Commune c;
    const QString picture = QDir(c.t.folders.root()).filePath("poze/p2.png");
    WritePicture(picture);
    for (int r = 1; r <= 3; ++r)
        c.store(0).AddParcel(Land(r, 100 * r));
    c.store(0).SetPicture(2, picture);
    ParcelsPage *page = c.openPage();
    page->selectRand(2);
    // The first click is answered No: nothing is deleted.
    c.messages.answer(ResNo);
    page->DelB->click();
    QCOMPARE(c.store(0).codes(), (QList<int>{1, 2, 3}));
    // Cleared so the next comparison sees only the second click's two messages.
    c.messages.clear();
    page->DelB->click();
    QCOMPARE(c.texts(), (QStringList{"Stergere Parcela | Doriti sa stergeti parcela de la randul 2?",
                                     "Stergere Parcela | Parcela a fost stearsa!"}));
    QCOMPARE(c.store(0).codes(), (QList<int>{1, 3}));
    // Deleting the middle code selects the next one.
    QCOMPARE(page->selectedRand(), 3);
    QVERIFY(QFile::exists(picture));
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Stergere Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 2"));
    // The last parcel goes: the one before it is selected; the buttons follow the list.
    page->DelB->click();
    QCOMPARE(page->selectedRand(), 1);
    page->DelB->click();
    QCOMPARE(page->model()->rowCount(), 0);
    // With an empty list, only AddB stays usable and no picture can be chosen.
    QVERIFY(!page->ModB->isEnabled() && !page->DelB->isEnabled() && !page->MutaB->isEnabled());
    QVERIFY(page->AddB->isEnabled());
    QVERIFY(!page->Poza->AlegePozaB->isEnabled());
}

void TestParcels::printoutNeedsParcels()
{
    Commune c;
    ParcelsPage *page = c.openPage();
    page->TiparesteB->click();
    QCOMPARE(c.hints.shown.size(), 1);
    // Printing an empty list shows a hint instead of a document.
    QCOMPARE(c.hints.shown.first().text, QStringLiteral("Nu aveti ce Tipari!"));
}

void TestParcels::printoutListsTheParcels()
{
    Commune c;
    // Templates are extracted into the data folder, where the printout reads them.
    QVERIFY(ExtractTemplates(c.t.ctx.folders.DataFolder));
    QStringList opened;
    // Opening the document only records its path.
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    ParcelInput first = Land(1, 12345);
    first.nrparc = "37/2";
    first.dataelib = QDate(2003, 4, 17);
    c.store(0).AddParcel(first);
    c.store(0).AddParcel(Land(4, 700, NotLeased, false));
    ParcelsPage *page = c.openPage();
    page->selectRand(4);
    page->TiparesteB->click();
    SetDocumentOpener({});
    QCOMPARE(c.messages.shown.size(), 0);
    // The printout is written in the program folder and opened once.
    const QString result = QDir(c.t.ctx.folders.ProgramFolder).filePath("Rap0.xlsx");
    QCOMPARE(opened, QStringList{result});
    QCOMPARE(page->selectedRand(), 1); // the list goes back to its first parcel
    Workbook book;
    book.open(result);
    // Every cell as text, row by row, and the markers left behind.
    QStringList rows;
    QStringList markers;
    for (int r = 1; r <= book.lastRow(); ++r) {
        QStringList cells;
        for (int col = 1; col <= book.lastColumn(); ++col) {
            const QVariant v = book.cell(r, col);
            // Doubles are written with 15 significant digits, so 12345.0 reads "12345" and no ".0"
            // spoils the match.
            const QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                                 : v.toString().trimmed();
            cells << text;
            // A cell starting with '#' is a template marker that was left unfilled.
            if (text.startsWith('#'))
                markers << text;
        }
        rows << cells.join('|');
    }
    QCOMPARE(markers, QStringList());
    const QString all = rows.join('\n');
    QVERIFY2(all.contains("MORII"), qPrintable(all));
    // The row whose first two cells are code 1 and LUNCA. It must come after row 0, which holds
    // the titles.
    const int one = rows.indexOf(QRegularExpression("^1\\|LUNCA\\|.*"));
    QVERIFY2(one > 0, qPrintable(all));
    QVERIFY(rows.at(one).contains("|37/2|"));
    QVERIFY(rows.at(one).contains("|17.04.2003|"));
    QVERIFY(rows.at(one).contains("|Teren arabil|"));
    QVERIFY(rows.at(one).contains("|12345|")); // square metres, shown in hectares by the template
    // Parcel 4 follows on the next row, with its 700 square metres.
    QVERIFY(rows.at(one + 1).startsWith("4|LUNCA|"));
    QVERIFY(rows.at(one + 1).contains("|700"));
}

void TestParcels::recalculationButtonWaitsForItsWork()
{
    Commune c;
    ParcelsPage *page = c.openPage();
    QCOMPARE(page->RecalcB->text(), QStringLiteral("&Recalculeaza Cap.2 a) si Cap.3"));
    // The register window's page comes with the recalculation: the button opens its dialog.
    QVERIFY(page->RecalcB->isEnabled());
    bool selectionShown = false;
    {
        auto guard = ActOnDialog([&selectionShown](QDialog *d) {
            selectionShown = qobject_cast<TRecalcSelect *>(d) != nullptr;
            d->reject();
        });
        page->RecalcB->click();
    }
    QVERIFY(selectionShown);
    int runs = 0;
    // A callback set this way runs on each click instead of the dialog; one click gives one run.
    page->setRecalculation([&runs] { ++runs; });
    QVERIFY(page->RecalcB->isEnabled());
    page->RecalcB->click();
    QCOMPARE(runs, 1);
    // A clerk who may only read sees no editing buttons.
    page->applyRights(true);
    QVERIFY(page->ButtonPanel->isHidden());
    QVERIFY(page->Poza->AlegePozaB->isHidden());
}

void TestParcels::relinkRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QString>("relinked");
    // The old folder prefix is replaced and the rest of the path kept.
    QTest::newRow("file of the folder") << "/mnt/poze/p1.jpg"
                                        << "/mnt/poze"
                                        << "/home/ana/poze"
                                        << "/home/ana/poze/p1.jpg";
    QTest::newRow("sub-folders kept") << "/mnt/poze/2012/tarla 3/p1.jpg"
                                      << "/mnt/poze"
                                      << "/home/ana/poze"
                                      << "/home/ana/poze/2012/tarla 3/p1.jpg";
    // "/mnt/poze2" only starts with the same letters and is not inside "/mnt/poze", so an empty
    // result means no change.
    QTest::newRow("sibling whose name starts the same") << "/mnt/poze2/p1.jpg"
                                                        << "/mnt/poze"
                                                        << "/home/ana/poze"
                                                        << "";
    QTest::newRow("another folder") << "/srv/p1.jpg"
                                    << "/mnt/poze"
                                    << "/home/ana/poze"
                                    << "";
    // Letter case is ignored when matching the old folder.
    QTest::newRow("case differs") << "/MNT/Poze/p1.jpg"
                                  << "/mnt/poze"
                                  << "/home/ana/poze"
                                  << "/home/ana/poze/p1.jpg";
    // A separator at the end of either folder yields no doubled separator in the result.
    QTest::newRow("old folder with separator at its end") << "/mnt/poze/p1.jpg"
                                                          << "/mnt/poze/"
                                                          << "/home/ana/poze/"
                                                          << "/home/ana/poze/p1.jpg";
    // Backslashes in the stored path come out as '/', the rest of the path kept.
    QTest::newRow("written on Windows") << "C:\\Poze\\2012\\p1.jpg"
                                        << "C:\\Poze"
                                        << "/home/ana/poze"
                                        << "/home/ana/poze/2012/p1.jpg";
    // The folder on its own is not a file inside it, so it is left unchanged.
    QTest::newRow("the folder itself") << "/mnt/poze"
                                       << "/mnt/poze"
                                       << "/home/ana/poze"
                                       << "";
}

void TestParcels::relinkRule()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldFolder);
    QFETCH(QString, newFolder);
    QFETCH(QString, relinked);
    QCOMPARE(RelinkedPath(stored, oldFolder, newFolder), relinked);
}

void TestParcels::relinkChangesOnlyTheOldFolder()
{
    Commune c;
    c.store(0).AddParcel(Land(1, 100));
    c.store(0).AddParcel(Land(2, 100));
    c.store(1).AddParcel(Land(1, 100));
    ParcelStore later(c.t.ctx, c.ids[2], "2012");
    later.AddParcel(Land(1, 100));
    c.store(0).SetPicture(1, "/mnt/poze/p1.jpg");
    c.store(0).SetPicture(2, "/mnt/poze2/p2.jpg");
    c.store(1).SetPicture(1, "/mnt/poze/vara/p3.jpg");
    later.SetPicture(1, "/mnt/poze/p4.jpg");
    // Three paths lie inside "/mnt/poze": p1, p3 and p4. The p2 path, under the sibling
    // "/mnt/poze2", is kept, and no path grows too long.
    const RelinkResult r = RelinkPictures(c.t.ctx, "/mnt/poze", "/home/ana/poze");
    QCOMPARE(r.changed, 3);
    QCOMPARE(r.tooLong, 0);
    // Sorted by path, so the comparison does not depend on row order.
    QSqlQuery q = c.t.ctx.db.query("SELECT FISIER FROM Cap2b ORDER BY FISIER");
    QStringList paths;
    while (q.next())
        paths << q.value(0).toString();
    QCOMPARE(paths, (QStringList{"/home/ana/poze/p1.jpg", "/home/ana/poze/p4.jpg",
                                 "/home/ana/poze/vara/p3.jpg", "/mnt/poze2/p2.jpg"}));
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Modificare Director Poze /mnt/poze -> /home/ana/poze"));
}

void TestParcels::choosingAndDeletingAPicture()
{
    Commune c;
    // Scripted for this test only; the destructor puts the previous chooser back.
    ScriptedChooser files;
    const QString picture = QDir(c.t.folders.root()).filePath("poze/tarla 3.png");
    WritePicture(picture);
    c.store(0).AddParcel(Land(1, 100));
    ParcelsPage *page = c.openPage();
    QVERIFY(page->Poza->AlegePozaB->isEnabled());
    // Without a picture, only choosing one is allowed.
    QVERIFY(!page->Poza->StergePozaB->isEnabled() && !page->Poza->ArataPozaB->isEnabled());
    files.files << picture;
    page->Poza->AlegePozaB->click();
    QCOMPARE(c.store(0).parcels().first().fisier, picture);
    QCOMPARE(page->Poza->PozaL->text(), picture);
    QVERIFY(page->Poza->StergePozaB->isEnabled() && page->Poza->ArataPozaB->isEnabled());
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Alegere Poza Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 1"));
    // The first delete is answered No and the path stays.
    c.messages.answer(ResNo);
    page->Poza->StergePozaB->click();
    QCOMPARE(c.store(0).parcels().first().fisier, picture);
    // The second delete asks again, clears the path and keeps the file on disk.
    page->Poza->StergePozaB->click();
    QCOMPARE(c.texts().last(), QStringLiteral("Stergere poza | Doriti sa stergeti poza atasata?"));
    QCOMPARE(c.store(0).parcels().first().fisier, QString());
    QVERIFY(QFile::exists(picture));
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Stergere Poza Parcela Cap.2 b) MORII TIP 1 Vol.1 Poz.1 Rand 1"));
    // A path the column cannot hold is refused, not cut.
    files.files << "/" + QString(PicturePathWidth() + 5, QLatin1Char('x')) + ".png";
    page->Poza->AlegePozaB->click();
    QVERIFY(c.texts().last().contains("peste 240 de caractere"));
    QCOMPARE(c.store(0).parcels().first().fisier, QString());
}

void TestParcels::showsOnlyPictureFiles()
{
    Commune c;
    QStringList opened;
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    // A shell script named like a JPEG. Next to it, a real PNG named ".dat".
    const QString script = QDir(c.t.folders.root()).filePath("poze/p1.jpg");
    WriteFile(script, "#!/bin/sh\necho pornit\n");
    const QString picture = QDir(c.t.folders.root()).filePath("poze/p2.dat");
    WritePicture(picture);
    c.store(0).AddParcel(Land(1, 100));
    c.store(0).AddParcel(Land(2, 100));
    c.store(0).SetPicture(1, script);
    c.store(0).SetPicture(2, picture);
    ParcelsPage *page = c.openPage();
    page->selectRand(1);
    QVERIFY(page->Poza->ArataPozaB->isEnabled());
    page->Poza->ArataPozaB->click();
    // The script is refused by its content, and no viewer opens.
    QCOMPARE(c.texts(), QStringList{"Afisare Poza | Fisierul p1.jpg nu este o poza si nu va fi deschis."});
    QVERIFY(!page->viewer()->isVisible());
    // A picture is shown by its content, whatever its name says, inside the program.
    page->selectRand(2);
    page->Poza->ArataPozaB->click();
    QVERIFY(page->viewer()->isVisible());
    QCOMPARE(page->viewer()->shownPath(), picture);
    // The picture opens in the program's own viewer, never in the recorded opener.
    QCOMPARE(opened, QStringList());
    SetDocumentOpener({});
    page->viewer()->close();
}

void TestParcels::movedFolderIsShownAndRelinked()
{
    Commune c;
    ScriptedChooser files;
    const QString root = c.t.folders.root();
    c.store(0).AddParcel(Land(1, 100));
    c.store(0).AddParcel(Land(2, 100));
    c.store(1).AddParcel(Land(1, 100));
    // Three paths: one in "vechi", one in a sub-folder of it, and one in the sibling "vechi2".
    // Only "nou/p1.png" exists on disk.
    c.store(0).SetPicture(1, root + "/vechi/p1.png");
    c.store(0).SetPicture(2, root + "/vechi/2012/p2.png");
    c.store(1).SetPicture(1, root + "/vechi2/p3.png");
    WritePicture(root + "/nou/p1.png");
    ParcelsPage *page = c.openPage();
    page->selectRand(1);
    // When asked, the clerk points at the file in its new place.
    files.files << root + "/nou/p1.png";
    page->Poza->ArataPozaB->click();
    // Three messages: the folder is missing, the offer to change it everywhere, and the
    // confirmation. No answers were queued.
    QCOMPARE(
        c.texts(),
        (QStringList{"Arata Poza | Nu exista directorul " + root + "/vechi!\r\nMi-l aratati dumneavoastra?",
                     "Modificare Director Poza | Doriti sa schimbam Directorul " + root + "/vechi peste tot?",
                     "Modificare Director | Pozele cu pricina au fost redirectionate."}));
    // The file dialog is titled for a picture and starts from the file's name.
    QCOMPARE(files.asked, QStringList{"Alegeti o poza | p1.png"});
    QCOMPARE(c.store(0).parcels().at(0).fisier, root + "/nou/p1.png");
    // The sub-folder path is relinked even though that file is absent. "vechi2" is left unchanged
    // as a sibling, not a sub-folder.
    QCOMPARE(c.store(0).parcels().at(1).fisier, root + "/nou/2012/p2.png");
    QCOMPARE(c.store(1).parcels().at(0).fisier, root + "/vechi2/p3.png");
    QCOMPARE(page->Poza->PozaL->text(), root + "/nou/p1.png");

    // The folder exists now, the file does not: it is named.
    QVERIFY(QDir().mkpath(root + "/nou/2012"));
    c.messages.clear();
    page->selectRand(2);
    page->Poza->ArataPozaB->click();
    QCOMPARE(c.texts(), QStringList{"Afisare Poza | Fisierul p2.png nu exista!"});

    // "No": only this parcel's path changes.
    c.messages.clear();
    // Household 2's path now points to a folder that does not exist.
    c.store(1).SetPicture(1, root + "/altundeva/p3.png");
    WritePicture(root + "/gasit/p3.png");
    c.window->selectRow(1);
    files.files << root + "/gasit/p3.png";
    // Yes to pointing at the file, then No to changing the folder everywhere.
    c.messages.answer(ResYes);
    c.messages.answer(ResNo);
    page->Poza->ArataPozaB->click();
    QCOMPARE(c.store(1).parcels().at(0).fisier, root + "/gasit/p3.png");
    // Only household 2's path changed; household 1 keeps "nou".
    QCOMPARE(c.store(0).parcels().at(0).fisier, root + "/nou/p1.png");
}

void TestParcels::otherPictureIsRefused()
{
    Commune c;
    ScriptedChooser files;
    c.store(0).AddParcel(Land(1, 100));
    c.store(0).SetPicture(1, "/nicaieri/vechi/p1.png");
    ParcelsPage *page = c.openPage();
    const QString before = Snapshot(c.t.ctx.db);
    // The chosen file is named p9 where p1 was stored, so it is taken as another picture and
    // refused.
    files.files << QDir(c.t.folders.root()).filePath("p9.png");
    page->Poza->ArataPozaB->click();
    QCOMPARE(c.texts().last(),
             QStringLiteral("Identificare Poza | Mi-ati aratat alta poza!\r\nMa cam aburiti..."));
    // The refusal writes nothing.
    QCOMPARE(Snapshot(c.t.ctx.db), before);
}

void TestParcels::buildingPicture()
{
    Commune c;
    ScriptedChooser files;
    const QString picture = QDir(c.t.folders.root()).filePath("casa.png");
    WritePicture(picture);
    c.window = std::make_unique<TEvidente>(c.t.ctx);
    c.window->prepareRegister();
    c.window->selectRow(0);
    // The twenty-first button opens the chapter register page, whose picture panel the log files
    // under chapter 11.
    c.window->But[20]->click();
    auto *page = qobject_cast<ChapterRegisterPage *>(c.window->Pages->currentWidget());
    QVERIFY(page && page->PicturePanel);
    BuildingPicturePanel *panel = page->PicturePanel;
    QVERIFY(panel->AlegePozaB->isEnabled());
    // Without a picture, only choosing one is allowed.
    QVERIFY(!panel->ArataPozaB->isEnabled() && !panel->StergePozaB->isEnabled());
    files.files << picture;
    panel->AlegePozaB->click();
    // The picture is stored for the household and 2010 and shown on the panel.
    QCOMPARE(BuildingPicture(c.t.ctx, c.ids[0], 2010), picture);
    QCOMPARE(panel->PozaL->text(), picture);
    QCOMPARE(LogTexts(c.t.ctx.db).last(),
             QStringLiteral("Alegere Poza Parcela Cap.11 MORII TIP 1 Vol.1 Poz.1"));
    panel->ArataPozaB->click();
    QVERIFY(panel->viewer()->isVisible());
    panel->viewer()->close();
    // Another household shows its own (none).
    c.window->selectRow(1);
    QCOMPARE(panel->PozaL->text(), QString());
    c.window->selectRow(0);
    QCOMPARE(panel->PozaL->text(), picture);
    // No answer is queued, and the delete asks, clears the path and keeps the file.
    panel->StergePozaB->click();
    QCOMPARE(c.texts().last(), QStringLiteral("Stergere poza | Doriti sa stergeti poza atasata?"));
    QCOMPARE(BuildingPicture(c.t.ctx, c.ids[0], 2010), QString());
    QVERIFY(QFile::exists(picture));
    QCOMPARE(LogTexts(c.t.ctx.db).last(), QStringLiteral("Stergere Poza Cap.11 MORII TIP 1 Vol.1 Poz.1"));
    // A path that leads nowhere.
    c.t.ctx.db.exec("UPDATE Cap11 SET FISIER = '/nicaieri/casa.png' WHERE IDID = ?", {c.ids[0]});
    // Selecting away and back makes the panel read the new path.
    c.window->selectRow(1);
    c.window->selectRow(0);
    panel->ArataPozaB->click();
    QCOMPARE(c.texts().last(), QStringLiteral("Arata Poza | Nu exista fisierul cu poza!"));
}

// Builds the test program's main around TestParcels.
QTEST_MAIN(TestParcels)
#include "tst_parcels.moc"
