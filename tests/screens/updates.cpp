/*
 * Renders the update windows: the offer of a newer version with its list of changes, the update
 * progress window, the new-version notice and the suggestion form filled from settings.
 */
#include "screenregistry.h"
#include "support/testfolders.h"
#include "updates/ui/newversionnotice.h"
#include "updates/ui/sugestii.h"
#include "upgrade/ui/download.h"
#include "upgrade/ui/viewup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

BRAZDA_SCREEN(updateOffer, "updates-offer")
{
    TDownload w;
    // The first argument is the running version, the second the offered one, then one line for
    // each change.
    w.prepare(QStringLiteral("1.0138"), QStringLiteral("1.0140"),
              {QStringLiteral("Listele de populatie au coloana pentru strada."),
               QStringLiteral("Adeverintele arata suprafetele capitolului 2b in ari."),
               QStringLiteral("Salvarea automata se face si pe un dosar din retea.")});
    SaveWidget(&w, outDir, QStringLiteral("updates-offer"));
}

BRAZDA_SCREEN(updateNotice, "updates-notice")
{
    TViewUp w;
    w.Descr->setText(QStringLiteral("Actualizare program..."));
    // With a value of 120 out of 301 the bar stops part way, and the window is resized to
    // TViewUp::FullHeight before the capture.
    w.Bar->setMaximum(301);
    w.Bar->setValue(120);
    w.resize(w.width(), TViewUp::FullHeight);
    SaveWidget(&w, outDir, QStringLiteral("updates-notice"));
}

BRAZDA_SCREEN(newVersionNotice, "updates-newversion")
{
    TBrazdaNoua w(QStringLiteral("https://www.brazda2010.ro"));
    SaveWidget(&w, outDir, QStringLiteral("updates-newversion"));
}

BRAZDA_SCREEN(suggestions, "updates-sugestii")
{
    TestContext test;
    // Commune, county and contact settings go into the test context before the form is built and
    // prepare() is called; the message box is filled afterwards, so the capture shows a message.
    test.ctx.settings.WriteDataText("CONST", "COMUNA", "PECICA");
    test.ctx.settings.WriteDataNumber("CONST", "JUDET", 1);
    test.ctx.settings.WriteMachineSetting("SugestieNume", "Maria Ionescu");
    test.ctx.settings.WriteMachineSetting("Telefon_fax", "0257468001");
    test.ctx.settings.WriteMachineSetting("Mail", "registru@primariapecica.ro");
    TSugestii w(test.ctx);
    w.prepare();
    w.produs->setPlainText(QStringLiteral("Va rugam sa adaugati in lista de populatie si codul postal.\n"
                                          "Multumim!"));
    SaveWidget(&w, outDir, QStringLiteral("updates-sugestii"));
}
