/*
 * Report-menu entries for lists that ask the clerk nothing. Each picks a title and gives
 * RunListReport a lambda. The lambda calls the matching Write function with the database, the
 * export engine, a folder (the temporary one for most of them) and, where the list takes it, the
 * selected year as an int. ShowStreetRegister and ShowPaid read the administration identity before
 * the run. ShowPaid also passes false to both the writer and the runner; afterwards it tells the
 * clerk about the file itself and opens it.
 */
#include "reports/ui/listentries.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "feedback/messages.h"
#include "files/documents.h"
#include "reports/paidlist.h"
#include "reports/personlists.h"
#include "reports/registerlists.h"
#include "reports/ui/reportrun.h"

void ShowNrMem(AppContext &ctx)
{
    RunListReport(ctx, QStringLiteral("Evidenta populatiei"), [&](TExportXLSModel &engine) {
        return WriteNrMem(ctx.db, engine, ctx.folders.tempFolder(), ctx.selectedYear.toInt(), true);
    });
}

void ShowAccountingExtract(AppContext &ctx, AccountingExtract which)
{
    // Cumulat and Terenuri get their own titles; any other value of AccountingExtract gets the
    // construction title.
    const QString title = which == AccountingExtract::Cumulat    ? QStringLiteral("Raport Contabilitate")
                          : which == AccountingExtract::Terenuri ? QStringLiteral("Raport Terenuri")
                                                                 : QStringLiteral("Raport Constructii");
    RunListReport(ctx, title, [&](TExportXLSModel &engine) {
        return WriteAccountingExtract(ctx.db, engine, ctx.folders.tempFolder(), which,
                                      ctx.selectedYear.toInt(), true);
    });
}

void ShowRepertoar(AppContext &ctx)
{
    RunListReport(ctx, QStringLiteral("Repertoar pozitii"), [&](TExportXLSModel &engine) {
        return WriteRepertoar(ctx.db, engine, ctx.folders.tempFolder(), true);
    });
}

void ShowStreetRegister(AppContext &ctx, bool byStreets)
{
    // Read once, before the run, and captured by the lambda.
    const QString townHall = ReadAdminIdentity(ctx.settings).comuna;
    RunListReport(ctx, QStringLiteral("Nomenclator stradal"), [&](TExportXLSModel &engine) {
        return WriteStreetRegister(ctx.db, engine, ctx.folders.tempFolder(), townHall, byStreets, true);
    });
}

void ShowBordTit(AppContext &ctx)
{
    RunListReport(ctx, QStringLiteral("Borderou Acte de proprietate"), [&](TExportXLSModel &engine) {
        return WriteBordTit(ctx.db, engine, ctx.folders.ProgramFolder, ctx.selectedYear.toInt(), true);
    });
}

void ShowPaid(AppContext &ctx)
{
    const QString title = QStringLiteral("Raport PAID");
    const AdminIdentity identity = ReadAdminIdentity(ctx.settings);
    // County and locality-type names are looked up by their codes. The hall counts as a commune
    // only when the type text is exactly "COMUNA", so a missing type code gives false.
    const PaidTownHall hall{CountyNames.value(identity.judet), identity.comuna,
                            LocalityTypes.value(identity.tipLoc) == QLatin1String("COMUNA")};
    const std::optional<ReportFile> done = RunListReport(
        ctx, title,
        [&](TExportXLSModel &engine) {
            return WritePaid(ctx.db, engine, ctx.folders.ProgramFolder, hall, ctx.selectedYear.toInt(),
                             false);
        },
        false);
    // Nothing is said or opened when the run gave no result or no file path.
    if (!done || done->path.isEmpty())
        return;
    Mesaj(title,
          QStringLiteral("Fisierul de Raportat este in Excel.\rSalvati-l unde vreti de la File > Save As.\r"
                         "Modificarile pe care le faceti in el, NU se memoreaza in program!"),
          BtnOk, MsgInformation);
    // The warning that changes are not kept comes first, then the document opens.
    ShowDocument(done->path);
}
