/*
 * Registers screenshots of the sign-in, new-password, administration and log-view windows. Each
 * BRAZDA_SCREEN body builds its widget, types sample input and saves it into outDir through
 * SaveWidget. Where a screen needs stored data, a local TestContext is seeded first: settings for
 * the two administration screens, log entries for the log view.
 */
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "admin/ui/signinwindow.h"
#include "history/changelog.h"
#include "history/ui/logview.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

BRAZDA_SCREEN(signInScreen, "shell-signin")
{
    TForm5 w{CurrentTestContext()};
    // The password field is filled so the screenshot shows a typed value.
    w.Edit1->setText(QStringLiteral("parola"));
    SaveWidget(&w, outDir, QStringLiteral("shell-signin"));
}

BRAZDA_SCREEN(newPasswordScreen, "shell-newpassword")
{
    NewPasswordDialog w;
    w.Edit1->setText(QStringLiteral("noua"));
    SaveWidget(&w, outDir, QStringLiteral("shell-newpassword"));
}

BRAZDA_SCREEN(adminScreen, "shell-admin")
{
    TestContext test;
    Settings &s = test.ctx.settings;
    // The CONST and machine settings are written before the window is built, because
    // LoadAdminSettings reads them into its fields.
    s.WriteDataText("CONST", "COMUNA", "PECICA");
    s.WriteDataNumber("CONST", "TIPLOC", 0);
    s.WriteDataNumber("CONST", "JUDET", 1);
    s.WriteDataText("CONST", "CFE", "3519380");
    s.WriteDataText("CONST", "PRIMAR", "Ion Popescu");
    s.WriteDataText("CONST", "SECRETAR", "Maria Ionescu");
    s.WriteDataText("CONST", "AUTOARENDA", "DA");
    s.WriteMachineSetting("SERVER", "/srv/primarie/registru");
    s.WriteMachineSetting("CALESALVARI", QDir(test.folders.root()).filePath("Salvari_BZ2010"));
    TForm4 w{CurrentTestContext()};
    // backupHome is set before LoadAdminSettings, so the backup location resolves under the test's
    // root folder.
    w.backupHome = test.folders.root();
    w.LoadAdminSettings();
    w.Edit1->setText(QStringLiteral("noua"));
    w.Edit2->setText(QStringLiteral("noua"));
    SaveWidget(&w, outDir, QStringLiteral("shell-admin"));
}

BRAZDA_SCREEN(logViewScreen, "shell-logview")
{
    TestContext test;
    test.ctx.UserLabel = QStringLiteral("PRIMARIE - ana");
    // Each text goes through WriteLog, so the view's load from test.ctx.db finds five entries
    // labelled with the UserLabel set just above.
    for (const char *text :
         {"Pornire Brazda 2010", "Adaugare volum 1 Loc. PECICA Tip 1",
          "Modificare Cap.2a Loc. PECICA Tip 1 Vol. 1 Poz. 4 Gosp. POPESCU ION Rand 01",
          "Adaugare membru Loc. PECICA Tip 1 Vol. 1 Poz. 4: POPESCU MARIA", "Inchidere program Brazda 2010"})
        WriteLog(test.ctx, QString::fromLatin1(text));
    TLogView w{CurrentTestContext()};
    w.load(test.ctx.db);
    SaveWidget(&w, outDir, QStringLiteral("shell-logview"));
}

BRAZDA_SCREEN(adminServerScreen, "shell-admin-server")
{
    TestContext test;
    Settings &s = test.ctx.settings;
    s.WriteDataText("CONST", "COMUNA", "PECICA");
    // Stores a complete server group in one call, so the screenshot shows the window with a
    // database server configured.
    s.WriteDataTexts("SERVER", {{"MOTOR", "POSTGRESQL"},
                                {"GAZDA", "server.primarie.local"},
                                {"PORT", "5432"},
                                {"BAZA", "registru"},
                                {"UTILIZATOR", "registratura"}});
    TForm4 w{CurrentTestContext()};
    w.backupHome = test.folders.root();
    w.LoadAdminSettings();
    SaveWidget(&w, outDir, QStringLiteral("shell-admin-server"));
}
