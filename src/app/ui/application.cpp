/*
 * Runs the program from start to end: it claims a single instance, runs the start-up sequence
 * behind the splash, ties every main-window entry to its window or report, shows the main window,
 * and on closing saves the chosen year, checks the file and takes the automatic backup. The
 * windows are locals of BrazdaProgram::run, and the entry handlers capture them by reference, so
 * they exist only while run() is executing. The message sink, the progress sink and the document
 * folder are set for the same span and cleared at the end. An end-of-session signal closes the
 * start-up's windows before the main window shows, and closes the main window after it shows.
 */
#include "app/ui/application.h"

#include "admin/ui/adminwindow.h"
#include "admin/ui/signinwindow.h"
#include "history/ui/logview.h"
#include "register/ui/registerwindow.h"
#include "reports/ui/certificateledger.h"
#include "reports/ui/datansel.h"
#include "reports/ui/evipop.h"
#include "reports/ui/listentries.h"
#include "reports/ui/listewindow.h"
#include "reports/ui/parcellistwindow.h"

#include "app/resourcefiles.h"
#include "app/startup.h"
#include "app/ui/adminentries.h"
#include "app/ui/endsignals.h"
#include "app/ui/mainwindow.h"
#include "app/ui/qttexts.h"
#include "app/ui/singleinstance.h"
#include "app/ui/splashwindow.h"
#include "context/appcontext.h"
#include "exchange/archivemode.h"
#include "exchange/autobackup.h"
#include "exchange/ui/backupwindow.h"
#include "exchange/ui/importxls.h"
#include "exchange/ui/mergebackup.h"
#include "exchange/ui/mutaanf.h"
#include "feedback/messages.h"
#include "feedback/ui/messagedialog.h"
#include "feedback/ui/progresswindow.h"
#include "files/documents.h"
#include "history/changelog.h"
#include "reports/ui/registercheckwindow.h"
#include "reports/ui/selral.h"
#include "reports/ui/statisticalform.h"
#include "reports/ui/totalcap.h"
#include "updates/ui/newversionnotice.h"
#include "updates/ui/sugestii.h"

#include "widgets/ui/dialogplacement.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

namespace {

// The start-up shows its steps on the splash and the data's whereabouts on the main window.
class SplashView : public StartupView
{
public:
    SplashView(TForm1 &splash, TForm3 &main) : m_splash(splash), m_main(main) {}
    void setStatus(const QString &text) override
    {
        m_splash.setStatus(text);
        // Processing events here lets the splash repaint while the start-up runs on this thread
        // without going back to the event loop.
        QApplication::processEvents();
    }
    void setProgressMaximum(int maximum) override { m_splash.setProgressMaximum(maximum); }
    void setProgress(int value) override { m_splash.setProgress(value); }
    void stepProgress() override
    {
        m_splash.step();
        QApplication::processEvents();
    }
    // The data status goes to the main window's panel, not the splash, so it is still shown after
    // the splash is hidden.
    void setDataStatus(const QString &text) override { m_main.setDataStatus(text); }

private:
    TForm1 &m_splash;
    TForm3 &m_main;
};

void logSafely(AppContext &ctx, const QString &text)
{
    // A failed history write throws SqlError; catching it means a log entry that cannot be written
    // only shows a message and does not stop the start or the end of the program.
    try {
        WriteLog(ctx, text);
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Istoric"), e.message(), BtnOk, MsgError);
    }
}

void connectDocuments(TForm3 &main, AppContext &ctx)
{
    const QStringList &acts = LegislationActs();
    for (int i = 0; i < acts.size(); ++i) {
        // The index is captured by value, so each handler opens its own act; files are numbered
        // from 1, so act 0 opens LegislationFile(1).
        main.setHandler(acts[i], [&ctx, i] {
            const QString path = QDir(ctx.folders.ProgramFolder).filePath(LegislationFile(i + 1));
            // A document missing at the moment of the click, for example one deleted since the
            // start, is written again from the resources before it is shown.
            if (!QFileInfo::exists(path))
                ExtractLegislation(ctx.folders.ProgramFolder);
            ShowDocument(path);
        });
    }
    main.setHandler(QStringLiteral("Manual de utilizare"), [&ctx] {
        const QString path = QDir(ctx.folders.ProgramFolder).filePath(QStringLiteral("Manual.pdf"));
        if (!QFileInfo::exists(path))
            ExtractManual(ctx.folders.ProgramFolder);
        ShowDocument(path);
    });
    main.setHandler(QStringLiteral("Model Opis"), [&ctx] { EditModelOpis(ctx); });
}

// The report menu's lists that need no window of their own.
void connectLists(TForm3 &main, AppContext &ctx)
{
    main.setHandler(QStringLiteral("Centralizator Familii - Numar membri"), [&ctx] { ShowNrMem(ctx); });
    main.setHandler(QStringLiteral("Borderou Acte de proprietate - Total"), [&ctx] { ShowBordTit(ctx); });
    main.setHandler(QStringLiteral("Cumulat"),
                    [&ctx] { ShowAccountingExtract(ctx, AccountingExtract::Cumulat); });
    main.setHandler(QStringLiteral("Terenuri"),
                    [&ctx] { ShowAccountingExtract(ctx, AccountingExtract::Terenuri); });
    main.setHandler(QStringLiteral("Constructii"),
                    [&ctx] { ShowAccountingExtract(ctx, AccountingExtract::Constructii); });
    main.setHandler(QStringLiteral("Repertoar Pozitii"), [&ctx] { ShowRepertoar(ctx); });
    main.setHandler(QStringLiteral("Dupa gospodarii"), [&ctx] { ShowStreetRegister(ctx, false); });
    main.setHandler(QStringLiteral("Dupa strazi"), [&ctx] { ShowStreetRegister(ctx, true); });
    main.setHandler(QStringLiteral("PAID - Lista Constructiilor cu destinatia locuinta"),
                    [&ctx] { ShowPaid(ctx); });
    // Read-only rights may look, reprint and export; the window keeps cancelling to full rights.
    main.setHandler(QStringLiteral("Registrul adeverintelor"), [&main, &ctx] {
        TRegistruAdeverinte ledger(ctx, &main);
        ledger.ShowLedger();
    });
}

int yearIndex(AppContext &ctx)
{
    const int index =
        static_cast<int>(ctx.settings.ReadDataNumber(QStringLiteral("CONST"), QStringLiteral("ANUL")));
    // The index of the year box comes from CONST/ANUL; any value outside 0..4, such as 7 or -1
    // from a damaged setting, falls back to index 0.
    return (index >= 0 && index <= 4) ? index : 0;
}

} // namespace

int BrazdaProgram::run(QApplication &app, const QString &programFile, const QStringList &arguments)
{
    InstallRomanianQtTexts(app);
    SingleInstance instance;
    // When another instance already holds the claim, this one returns 0 at once, before any window
    // or context exists.
    if (!instance.claim())
        return 0;

    // The end of the session closes the program as "Iesire" does, without questions.
    EndSignals endSignals;

    AppContext ctx;
    DialogMessageSink messages;
    WindowProgressSink progress;
    SetMessageSink(&messages);
    SetProgressSink(&progress);
    CentreDialogsOnTheirParents();

    TForm1 splash;
    TForm3 main(ctx);
    TForm5 signIn(ctx);
    TForm4 admin(ctx);
    TLogView logView(ctx);
    TEvidente registerWindow(ctx);
    QObject::connect(&instance, &SingleInstance::activationRequested, &main, &TForm3::bringToFront);
    // Before the main window shows, the start-up's own windows are closed as they come and the
    // run skips the main window (below).
    std::unique_ptr<QTimer> startupCloser;
    // Before the main window is visible, at most one closer is created; it closes the start-up's
    // dialogs as they appear.
    QObject::connect(&endSignals, &EndSignals::endRequested, &main, [&main, &startupCloser] {
        if (main.isVisible())
            EndWithoutQuestions(main);
        else if (!startupCloser)
            startupCloser = CloseWindowsAsTheyCome();
    });
    splash.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    SplashView view(splash, main);
    Startup startup(ctx, view);
    Startup::Options options;
    options.executableFolder = QFileInfo(programFile).absolutePath();
    options.programFile = programFile;
    options.arguments = arguments;
    options.askServerPassword = [&splash](const QString &server) {
        return AskServerPassword(&splash, server);
    };
    // The updater is carried only when the resource exists; otherwise carriedUpdater stays empty
    // and no updater is started.
    if (QFile::exists(QStringLiteral(":/update/UpGrade")))
        options.carriedUpdater = QStringLiteral(":/update/UpGrade");
    const bool ready = startup.run(options);
    // The closer is dropped as soon as run() returns, so it cannot close the main window or its
    // dialogs later.
    startupCloser.reset();
    QApplication::restoreOverrideCursor();
    splash.hide();
    if (startup.endsForUpdate())
        return 0; // the new version installs itself; nothing of this run is to be closed
    // A failed start returns 1. It offers the administration window only when the data's server
    // could not be reached, and finish() still removes the run's mark and temporary files.
    if (!ready) {
        if (startup.administrationWanted())
            AdministrationAfterFailedStart(main, signIn, admin);
        startup.finish();
        return 1;
    }

    SetDocumentFolder(ctx.folders.ProgramFolder);
    main.setWindowTitle(ArchiveCaption(Startup::mainCaption(), ctx.folders.ArchivePath));
    main.archiveMode = !ctx.folders.ArchivePath.isEmpty();
    main.onNetwork = ctx.folders.onNetwork();
    admin.LoadAdminSettings(); // also settles the default automatic-backup folder
    ConnectAdministration(main, signIn, admin);
    ConnectChangeHistory(main, logView);
    TBrazdaNoua newVersion(UpdateServerAddress(ctx.settings), &main);
    main.setHandler(QStringLiteral("Evidenta"),
                    [&main, &admin, &registerWindow, &newVersion, &startup, &ctx] {
                        // The register opens only once a town hall name is set;
                        // RequireTownHallName takes care of asking for it.
                        if (!RequireTownHallName(main, admin))
                            return;
                        // Data replaced under another window's write: the register opens on the data now
                        // there.
                        if (ctx.db.replacedUnder()) {
                            try {
                                // If the new data cannot be opened, the clerk sees why and the
                                // register stays closed.
                                ctx.db.reopen();
                            } catch (const SqlError &e) {
                                Mesaj(QStringLiteral("Date inlocuite"), e.message(), BtnOk, MsgError);
                                return;
                            }
                        }
                        // The new-version notice is offered before each opening of the register.
                        newVersion.ShowNewVersionNotice(startup.successorInstalled());
                        registerWindow.openRegister();
                    });
    TSugestii suggestions(ctx, &main);
    main.setHandler(QStringLiteral("Condica de sugestii"), [&suggestions] { suggestions.ShowSuggestions(); });
    connectDocuments(main, ctx);
    // "Verificare registru": read-only clerks too, as it changes nothing; the totals offer it first.
    TVerificare registerCheck(ctx, &main);
    QObject::connect(&registerCheck, &TVerificare::showHousehold, &main,
                     [&registerWindow](const CheckFinding &f) {
                         // A finding of the register check opens the register window at its
                         // household and page.
                         registerWindow.showHousehold(f.household.locality, f.household.type,
                                                      f.household.volume, f.household.idid, f.page);
                     });
    main.setHandler(QStringLiteral("Verificare registru"),
                    [&registerCheck] { registerCheck.ShowRegisterCheck(); });
    main.setHandler(QStringLiteral("Totaluri pe capitole"), [&main, &ctx, &registerCheck] {
        // The totals dialog gets the register check as a callback, so it can offer the check
        // before it computes.
        ShowTotalsDialog(ctx, &main, [&registerCheck](const QString &locality) {
            return registerCheck.CheckBeforeTotals(locality);
        });
    });
    main.setHandler(QStringLiteral("Formular statistic R.AGR."), [&ctx] { ShowStatisticalForm(ctx); });
    TSelRAL registerPrintout(ctx, &main);
    main.setHandler(QStringLiteral("Listeaza Registrul Agricol"),
                    [&ctx, &registerPrintout] { ShowRegisterPrintout(ctx, registerPrintout); });
    // "Parcele": the parcel and title lists; read-only clerks are refused by the main window.
    TParcele parcelLists(ctx, &main);
    main.setHandler(QStringLiteral("Parcele"), [&parcelLists] { parcelLists.ShowParcelLists(); });
    connectLists(main, ctx);
    TEviPop populationWindow(&main);
    main.setHandler(QStringLiteral("Evidenta populatiei"),
                    [&ctx, &populationWindow] { ShowEviPop(ctx, populationWindow); });
    TDataNSel birthDates(&main);
    main.setHandler(QStringLiteral("Lista persoane dupa varsta"),
                    [&ctx, &birthDates] { ShowListaPers(ctx, birthDates); });
    TListe conditionLists(ctx, &main);
    main.setHandler(QStringLiteral("Liste dupa bunuri in proprietate"),
                    [&conditionLists] { conditionLists.ShowListe(); });
    TForm21 backupWindow(ctx, &main);
    main.setHandler(QStringLiteral("Salvare / Incarcare baza de date"), [&main, &backupWindow] {
        // Replaced data: the program ends at once, without an automatic backup of them.
        if (backupWindow.ShowBackupWindow()) {
            main.button(QStringLiteral("MBut1"))->hide();
            main.endProgram();
        }
    });
    TSaveAdd mergeWindow(ctx);
    main.setHandler(QStringLiteral("Adaugare date dintr-o salvare"), [&mergeWindow] { mergeWindow.Run(); });
    // Both change whole years of data; the main window refuses them to a read-only clerk.
    TMutaAnF yearTransfer(&main);
    main.setHandler(QStringLiteral("Copie datele de pe un An pe altul"), [&main, &ctx, &yearTransfer] {
        QStringList years;
        // The year transfer is offered exactly the years listed in the main window's year box, in
        // the same order.
        for (int i = 0; i < main.yearBox()->count(); ++i)
            years << main.yearBox()->itemText(i);
        ShowYearTransfer(ctx, yearTransfer, years);
    });
    // Both imports change data: the main window refuses them to a read-only clerk.
    TImportXLS imports(ctx, &main);
    main.setHandler(QStringLiteral("Importa Baza din Model Excel"),
                    [&imports] { imports.ImportFromModel(); });
    main.setHandler(QStringLiteral("Import Rotarexim"), [&imports] { imports.ImportRotarexim(); });
    main.setHandler(QStringLiteral("Arata Model Excel Gol"), [&imports] { imports.ShowEmptyModel(); });
    main.setHandler(QStringLiteral("Cap.2 a) - Copie Total vie (04) la Vie pe rod (05)."),
                    [&ctx] { ShowVineCopy(ctx); });
    // The saved year is selected before selectedYear is copied; the connection below then keeps
    // ctx.selectedYear in step with the box.
    main.yearBox()->setCurrentIndex(yearIndex(ctx));
    ctx.selectedYear = main.selectedYear();
    QObject::connect(main.yearBox(), &QComboBox::currentTextChanged, &main,
                     [&ctx](const QString &year) { ctx.selectedYear = year; });

    // Data replaced under this workstation (another one restored, merged or packed them): every
    // write is refused from then on; once the clerk is back at the main window, with the windows
    // that showed the old data closed, the data are opened again.
    QTimer reopenReplaced;
    // Every 200 ms the timer waits for the moment when no window other than the main one is modal.
    reopenReplaced.setInterval(200);
    QObject::connect(&reopenReplaced, &QTimer::timeout, &main, [&ctx, &main, &reopenReplaced] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != &main)
            return;
        // The timer stops on the first tick that finds the main window in front; it reopens only
        // if the data are still marked as replaced.
        reopenReplaced.stop();
        if (!ctx.db.replacedUnder())
            return;
        try {
            ctx.db.reopen();
        } catch (const SqlError &e) {
            Mesaj(QStringLiteral("Date inlocuite"),
                  QStringLiteral("Datele noi nu au putut fi deschise; inchideti programul si porniti-l din "
                                 "nou.\r") +
                      e.message(),
                  BtnOk, MsgError);
        }
    });
    // The database only starts the timer, so reopening waits until the clerk is back at the main
    // window instead of happening inside the call that noticed the replacement.
    ctx.db.setReplacedHandler([&reopenReplaced] { reopenReplaced.start(); });

    logSafely(ctx, LogProgramStart);
    // When the end of the session arrived during start-up, the main window is never shown, but the
    // closing steps below still run.
    if (!endSignals.received())
        main.exec();
    // The year index is saved even when the main window was never shown; it is read back by
    // yearIndex at the next start.
    ctx.settings.WriteDataNumber(QStringLiteral("CONST"), QStringLiteral("ANUL"),
                                 main.yearBox()->currentIndex());
    logSafely(ctx, LogProgramEnd);
    // A damaged file is never backed up over the good backups of earlier days.
    const bool sound = startup.checkWeekAtClosing();
    // Because && stops early, a file found damaged never reaches MakeAutoBackup; the backup also
    // needs the main window's backup-on-close option.
    const bool backedUp = sound && main.autoBackupOnClose() && MakeAutoBackup(ctx);

    // The handler is cleared first, so a replacement noticed during the closing steps cannot start
    // the timer, which is a local of run().
    ctx.db.setReplacedHandler({});
    startup.finish();
    // LeaveArchive is told whether a backup was wanted and whether one was taken.
    LeaveArchive(ctx, main.autoBackupOnClose(), backedUp);
    // The sinks are cleared last, after all closing steps that may report have run.
    SetProgressSink(nullptr);
    SetMessageSink(nullptr);
    SetDocumentFolder({});
    return 0;
}
