#include "app/ui/application.h"

#include "admin/ui/adminwindow.h"
#include "admin/ui/signinwindow.h"
#include "history/ui/logview.h"
#include "households/ui/parcellistwindow.h"
#include "households/ui/registerwindow.h"

#include "app/appcontext.h"
#include "app/resourcefiles.h"
#include "app/startup.h"
#include "app/ui/endsignals.h"
#include "app/ui/mainwindow.h"
#include "app/ui/qttexts.h"
#include "app/ui/singleinstance.h"
#include "app/ui/splashwindow.h"
#include "chapters/ui/statisticalform.h"
#include "chapters/ui/totalcap.h"
#include "documents/ui/selral.h"
#include "exchange/archivemode.h"
#include "exchange/autobackup.h"
#include "exchange/ui/backupwindow.h"
#include "exchange/ui/mergebackup.h"
#include "feedback/messages.h"
#include "feedback/ui/messagedialog.h"
#include "feedback/ui/progresswindow.h"
#include "files/documents.h"
#include "history/changelog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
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
        QApplication::processEvents();
    }
    void setProgressMaximum(int maximum) override { m_splash.setProgressMaximum(maximum); }
    void setProgress(int value) override { m_splash.setProgress(value); }
    void stepProgress() override
    {
        m_splash.step();
        QApplication::processEvents();
    }
    void setDataStatus(const QString &text) override { m_main.setDataStatus(text); }

private:
    TForm1 &m_splash;
    TForm3 &m_main;
};

void logSafely(AppContext &ctx, const QString &text)
{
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
        main.setHandler(acts[i], [&ctx, i] {
            const QString path = QDir(ctx.folders.ProgramFolder).filePath(LegislationFile(i + 1));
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

int yearIndex(AppContext &ctx)
{
    const int index =
        static_cast<int>(ctx.settings.ReadDataNumber(QStringLiteral("CONST"), QStringLiteral("ANUL")));
    return (index >= 0 && index <= 4) ? index : 0;
}

} // namespace

int BrazdaProgram::run(QApplication &app, const QString &programFile, const QStringList &arguments)
{
    InstallRomanianQtTexts(app);
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    // The end of the session closes the program as "Iesire" does, without questions.
    EndSignals endSignals;

    AppContext ctx;
    AppContext::setCurrent(&ctx);
    DialogMessageSink messages;
    WindowProgressSink progress;
    SetMessageSink(&messages);
    SetProgressSink(&progress);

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
    const bool ready = startup.run(options);
    startupCloser.reset();
    QApplication::restoreOverrideCursor();
    splash.hide();
    if (!ready) {
        startup.finish();
        return 1;
    }

    main.setWindowTitle(ArchiveCaption(Startup::mainCaption(), ctx.folders.ArchivePath));
    main.archiveMode = !ctx.folders.ArchivePath.isEmpty();
    main.onNetwork = ctx.folders.onNetwork();
    admin.LoadAdminSettings(); // also settles the default automatic-backup folder
    ConnectAdministration(main, signIn, admin);
    ConnectChangeHistory(main, logView);
    main.setHandler(QStringLiteral("Evidenta"), [&main, &admin, &registerWindow] {
        if (RequireTownHallName(main, admin))
            registerWindow.openRegister();
    });
    connectDocuments(main, ctx);
    main.setHandler(QStringLiteral("Totaluri pe capitole"), [&main, &ctx] { ShowTotalsDialog(ctx, &main); });
    main.setHandler(QStringLiteral("Formular statistic R.AGR."), [&ctx] { ShowStatisticalForm(ctx); });
    TSelRAL registerPrintout(ctx, &main);
    main.setHandler(QStringLiteral("Listeaza Registrul Agricol"),
                    [&ctx, &registerPrintout] { ShowRegisterPrintout(ctx, registerPrintout); });
    // "Parcele": the parcel and title lists; read-only clerks are refused by the main window.
    TParcele parcelLists(ctx, &main);
    main.setHandler(QStringLiteral("Parcele"), [&parcelLists] { parcelLists.ShowParcelLists(); });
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
    main.yearBox()->setCurrentIndex(yearIndex(ctx));
    ctx.selectedYear = main.selectedYear();
    QObject::connect(main.yearBox(), &QComboBox::currentTextChanged, &main,
                     [&ctx](const QString &year) { ctx.selectedYear = year; });

    logSafely(ctx, QStringLiteral("Pornire Brazda 2010"));
    if (!endSignals.received())
        main.exec();
    ctx.settings.WriteDataNumber(QStringLiteral("CONST"), QStringLiteral("ANUL"),
                                 main.yearBox()->currentIndex());
    logSafely(ctx, QStringLiteral("Inchidere program Brazda 2010"));
    const bool backedUp = main.autoBackupOnClose() && MakeAutoBackup(ctx);

    startup.finish();
    LeaveArchive(ctx, main.autoBackupOnClose(), backedUp);
    SetProgressSink(nullptr);
    SetMessageSink(nullptr);
    AppContext::setCurrent(nullptr);
    return 0;
}
