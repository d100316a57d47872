/*
 * Builds one volume where the first household owns five parcels, one of them leased to a second
 * household, and renders the register window's parcels page and the parcel dialog on that data.
 * fillParcels runs first on a fresh TestContext and returns both household keys, owner first. The
 * dialog screen reads the parcels back through a ParcelStore for the same year.
 */
#include "screenregistry.h"

#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/members.h"
#include "households/parcels.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/parceldialog.h"
#include "households/ui/parcelspage.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"

#include <QPushButton>
#include <QStackedWidget>

namespace {

// Turns a household's first member into its head at rank 1; the store must list at least one
// member, since first() on an empty QList is undefined.
void nameHead(AppContext &ctx, qint64 idid, const QString &nume, const QString &init, const QString &prenume)
{
    MemberInput head;
    head.rand = 1;
    head.nume = nume;
    head.init = init;
    head.prenume = prenume;
    head.relation = HeadRelation;
    MemberStore store(ctx, idid, QStringLiteral("2010"));
    store.ChangeMember(store.members().first(), head);
}

// Every parcel gets the same deed, holders and east and west neighbours; only rank 2 gets a
// cadastral number, and blocf follows the rank, so rank 3 gives B13.
ParcelInput parcel(int rand, const char *tarla, const char *nrtarla, const char *nrparc, int categ,
                   qint64 area, bool intravilan, const char *north, const char *south)
{
    ParcelInput in;
    in.rand = rand;
    in.act = QStringLiteral("TITLU DE PROPRIETATE");
    in.nract = QStringLiteral("1452/37");
    in.dataelib = QDate(2003, 4, 17);
    in.titulari = {QStringLiteral("POPESCU I. Ion"), QStringLiteral("POPESCU Maria")};
    in.mentiuni = QStringLiteral("mostenire de la parinti");
    in.tarla = QString::fromLatin1(tarla);
    in.nrtarla = QString::fromLatin1(nrtarla);
    in.nrparc = QString::fromLatin1(nrparc);
    in.nrcad = rand == 2 ? QStringLiteral("50213") : QString();
    in.blocf = QStringLiteral("B%1").arg(rand + 10);
    in.categ = categ;
    in.area = area;
    in.intravilan = intravilan;
    in.vecn = QString::fromLatin1(north);
    in.vecs = QString::fromLatin1(south);
    in.vece = QStringLiteral("DE 114");
    in.vecv = QStringLiteral("IONESCU V.");
    return in;
}

// MORII, volume 1: POPESCU Ion with five parcels, one leased to IONESCU Vasile.
QList<qint64> fillParcels(AppContext &ctx)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    qint64 first = -1;
    // first receives the key of the volume's first position, the owner; CreateHouseholds then adds
    // position 2, the lessee.
    const qint64 idvol = volumes.AddVolumeWithFirstPosition(
        {QStringLiteral("MORII"), 1, QStringLiteral("40330"), 1, 100, 1}, none, &first);
    QList<qint64> ids{first};
    ids << CreateHouseholds(ctx, idvol, {2}, 1, QStringLiteral("0"));
    nameHead(ctx, ids[0], QStringLiteral("POPESCU"), QStringLiteral("I"), QStringLiteral("Ion"));
    nameHead(ctx, ids[1], QStringLiteral("IONESCU"), QStringLiteral("V"), QStringLiteral("Vasile"));
    ParcelStore store(ctx, ids[0], QStringLiteral("2010"));
    store.AddParcel(parcel(1, "CURTE", "", "", 9, 850, true, "STR. MORII", "POPESCU ANA"));
    store.AddParcel(parcel(2, "LA PLOPI", "12", "37/2", 1, 12345, false, "DE 112", "STAN F."));
    ParcelInput leased = parcel(3, "VALEA MARE", "14", "5", 3, 5000, false, "PARAU", "DRUM COMUNAL");
    // The lessee is stored as the second household's key, which the dialog screen later turns into
    // a name with LesseeName.
    leased.lessee = ids[1];
    store.AddParcel(leased);
    store.AddParcel(parcel(4, "GRADINA", "", "", 6, 420, true, "CURTE", "IONESCU V."));
    store.AddParcel(parcel(5, "DEALUL VIILOR", "21", "108", 4, 2750, false, "PADURE", "DE 120"));
    // A picture path is attached to rank 3, the leased parcel; no such file is created.
    store.SetPicture(3, QStringLiteral("/home/primaria/poze/valea mare 14-5.jpg"));
    return ids;
}

} // namespace

BRAZDA_SCREEN(parcelsPage, "parcels-page")
{
    TestContext t;
    fillParcels(t.ctx);
    TEvidente window{t.ctx};
    // The register opens on the filled volume, the owner's row is selected, and the button at
    // index 4 switches Pages.
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"));
    window.selectRow(0);
    window.But[4]->click();
    // The cast gives null if another page is current, and then no parcel is selected before the
    // capture.
    if (auto *page = qobject_cast<ParcelsPage *>(window.Pages->currentWidget()))
        page->selectRand(3);
    SaveWidget(&window, outDir, QStringLiteral("parcels-page"));
}

BRAZDA_SCREEN(parcelDialog, "parcels-dialog")
{
    TestContext t;
    const QList<qint64> ids = fillParcels(t.ctx);
    ParcelStore store(t.ctx, ids[0], QStringLiteral("2010"));
    // The third parcel in the store's list is shown with its holders and its lessee's name.
    const Parcel p = store.parcels().at(2);
    TParcelaAdd dialog(t.ctx);
    // The parcel lists are filled before showParcel puts values into them.
    dialog.FillParcelLists();
    const QString lessee = LesseeName(t.ctx.db, p.idcinel);
    dialog.showParcel(p, store.titulars(p.rand), lessee);
    // The rank list passed here leaves out rank 3.
    dialog.prepare(false, ids[0], p.rand, lessee, {1, 2, 4, 5}, p.idcinel);
    SaveWidget(&dialog, outDir, QStringLiteral("parcels-dialog"));
}
