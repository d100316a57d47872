/*
 * Registers screenshots of the certificate windows: issuing, type definition, income rates and the
 * ledger. It also renders the issued certificate itself. Each screen starts from a fresh
 * TestContext with the town hall set and, where needed, a household with every chapter filled and
 * one or two certificate types stored.
 */
#include "reports/certificates.h"
#include "../reports/certificatefixture.h"
#include "files/documents.h"
#include "reports/certificateledger.h"
#include "reports/ui/adeverintaf.h"
#include "reports/ui/certificateledger.h"
#include "reports/ui/defadev.h"
#include "reports/ui/venituri.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// A certificate type that selects every chapter box, from index 0 to ChapterBoxes().size() - 1,
// with a fee of 2.
NewCertificateType apia()
{
    NewCertificateType def;
    def.name = QStringLiteral("APIA");
    def.serveste = QStringLiteral("Agentia de Plati si Interventie pentru Agricultura");
    def.taxa = 2;
    for (int i = 0; i < ChapterBoxes().size(); ++i)
        def.boxes << i;
    return def;
}

} // namespace

BRAZDA_SCREEN(certificatesWindow, "certificates-window")
{
    TestContext t;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore store(t.ctx);
    store.AddType(apia());
    // A second type built as a copy of APIA with a new name and recipient, so the window has two
    // types to choose from.
    NewCertificateType social = apia();
    social.name = QStringLiteral("SOCIAL");
    social.serveste = QStringLiteral("Directia de asistenta sociala");
    store.AddType(social);
    // Sets the NRADEV counter before the window is prepared, so the certificate number shown comes
    // from it.
    t.ctx.counters.SetId(QStringLiteral("NRADEV"), 128);
    TAdeverintaF window(t.ctx);
    window.prepare(h.idid, h.year);
    window.Titular2->setCurrentIndex(1);
    window.Calitate->setEditText(QStringLiteral("sotie"));
    window.Intocmit->setText(QStringLiteral("Elena Vasile"));
    window.AlteMentiuni->setPlainText(QStringLiteral("Nu figureaza cu datorii la bugetul local."));
    SaveWidget(&window, outDir, QStringLiteral("certificates-window"));
}

BRAZDA_SCREEN(certificateDefinition, "certificates-definition")
{
    TestContext t;
    TDefAdev dialog(t.ctx);
    // Prepared with an empty argument, so the dialog opens blank. The fields and four of its
    // checkboxes are then filled by hand.
    dialog.prepare({});
    dialog.TipAdev->setText(QStringLiteral("APIA"));
    dialog.Serveste->setText(QStringLiteral("Agentia de Plati"));
    for (int i : {0, 1, 2, 21})
        dialog.CheckBoxes[i]->setChecked(true);
    SaveWidget(&dialog, outDir, QStringLiteral("certificates-definition"));
}

BRAZDA_SCREEN(incomeRates, "certificates-income-rates")
{
    TestContext t;
    SetTownHall(t.ctx);
    TVenituriF dialog;
    dialog.prepare(ReadIncomeRates(t.ctx.settings));
    SaveWidget(&dialog, outDir, QStringLiteral("certificates-income-rates"));
}

// The certificate itself as the person receiving it sees it: issued for a household with every
// chapter filled, printed to PDF by LibreOffice and rendered to PNG (when both are installed).
BRAZDA_SCREEN(certificateDocument, "certificates-document")
{
    TestContext t;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore(t.ctx).AddType(apia());
    QString issued;
    // Replaces the document opener so issuing records the file's path instead of opening it. It is
    // reset right after issuing, so later screens get the default opener back.
    SetDocumentOpener([&issued](const QString &path) {
        issued = path;
        return true;
    });
    TAdeverintaF window(t.ctx);
    window.prepare(h.idid, h.year);
    window.Titular2->setCurrentIndex(1);
    window.Calitate->setEditText(QStringLiteral("sotie"));
    window.Intocmit->setText(QStringLiteral("Elena Vasile"));
    window.ListButonClick();
    SetDocumentOpener({});
    const QString rtf = QDir(outDir).filePath(QStringLiteral("certificates-document.rtf"));
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(rtf);
    // Stops after the window step when no document was issued or the copy failed.
    if (issued.isEmpty() || !QFile::copy(issued, rtf))
        return;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The PDF and PNG are produced only when both LibreOffice and pdftoppm are installed.
    if (soffice.isEmpty() || pdftoppm.isEmpty())
        return;
    QTemporaryDir profile;
    // A throwaway LibreOffice profile is used, and the PDF is written next to the RTF under the
    // same base name.
    QProcess::execute(
        soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                  QStringLiteral("--outdir"), outDir, rtf});
    // Renders the PDF to PNG at 60 dpi. The output files take their names from the
    // certificates-document prefix.
    QProcess::execute(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                 QDir(outDir).filePath(QStringLiteral("certificates-document.pdf")),
                                 QDir(outDir).filePath(QStringLiteral("certificates-document"))});
}

BRAZDA_SCREEN(certificateLedger, "certificates-ledger")
{
    TestContext t;
    t.ctx.UserLabel = QStringLiteral("PRIMARIE1 - elena");
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore store(t.ctx);
    store.AddType(apia());
    // The three Issue calls below draw their numbers from this counter, and Cancel(127) refers to
    // one of those numbers.
    t.ctx.counters.SetId(QStringLiteral("NRADEV"), 126);
    for (int i = 0; i < 3; ++i) {
        CertificateRequest req;
        req.idid = h.idid;
        req.year = h.year;
        req.typeName = QStringLiteral("APIA");
        req.date = QDate(2012, 3, 5 + i);
        // Only the middle request names another titular, with diacritics and titularIndex 1. The
        // other two name the same person.
        req.titular = i == 1 ? QString::fromUtf8("ȘTEFĂNESCU Maria") : QStringLiteral("POPESCU I. Ion");
        req.titularIndex = i == 1 ? 1 : 0;
        req.serveste = QStringLiteral("Agentia de Plati si Interventie pentru Agricultura");
        req.intocmit = QStringLiteral("Elena Vasile");
        store.Issue(req);
    }
    CertificateLedger(t.ctx).Cancel(127, QStringLiteral("Titular gresit, inlocuita cu nr. 128"));
    TRegistruAdeverinte window(t.ctx);
    window.Refresh();
    // Selects the second ledger row.
    window.Lista->selectRow(1);
    SaveWidget(&window, outDir, QStringLiteral("certificates-ledger"));
}
