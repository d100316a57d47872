/*
 * Asks which register position to print and prints it. choose refills the locality and volume
 * lists, reselects the previous texts, loads the stored continuation start and runs the window
 * modally. The "&Listeaza" slot list validates the fields, looks up the household and stores
 * m_choice before accepting; choose then stores the continuation start and returns it.
 * ShowRegisterPrintout writes the chosen household's register to a temp RTF, plus a continuation
 * workbook, and opens it.
 */
#include "reports/ui/selral.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "documents/workbookerror.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "files/tempfiles.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The data-settings section and key under which the continuation start row code is kept between
// openings.
const QString Section = QStringLiteral("VAR");
const QString Key = QStringLiteral("ALONJA1");

// Whole-number boxes: up to six digits and no decimals.
TNumericF *numberBox(QWidget *parent, const QString &name)
{
    auto *box = new TNumericF(parent);
    box->setObjectName(name);
    box->setMaskInt(6);
    box->setMaskZec(0);
    box->setMaxLength(6);
    return box;
}

} // namespace

TSelRAL::TSelRAL(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TSelRAL"));
    setWindowTitle(QStringLiteral("Listare Registru Agricol"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    LocalitC = new QComboBox(this);
    LocalitC->setObjectName(QStringLiteral("LocalitC"));
    LocalitC->setMinimumWidth(220);
    TipRAC = new QComboBox(this);
    TipRAC->setObjectName(QStringLiteral("TipRAC"));
    TipRAC->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    VolumC = new QComboBox(this);
    VolumC->setObjectName(QStringLiteral("VolumC"));
    Pozitia0 = numberBox(this, QStringLiteral("Pozitia0"));
    Alonja1 = numberBox(this, QStringLiteral("Alonja1"));
    List2Pag = new QCheckBox(QStringLiteral("Listeaza doar primele doua pagini"), this);
    List2Pag->setObjectName(QStringLiteral("List2Pag"));
    form->addRow(QStringLiteral("Localitatea"), LocalitC);
    form->addRow(QStringLiteral("TIP"), TipRAC);
    form->addRow(QStringLiteral("Volumul"), VolumC);
    form->addRow(QStringLiteral("Pozitia"), Pozitia0);
    form->addRow(QStringLiteral("La Cap.2b) incepand cu Cod Rand"), Alonja1);
    form->addRow(QString(), List2Pag);
    layout->addLayout(form);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Listeaza"), QStringLiteral("&Renunt"));
    MemoBut = closing.save;
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
    CloseBut = closing.close;
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    layout->addLayout(closing.row);
    connect(MemoBut, &QPushButton::clicked, this, &TSelRAL::list);
    EnterMovesNext({LocalitC, TipRAC, VolumC, Pozitia0, Alonja1, List2Pag, MemoBut});
    EnterPresses(Pozitia0, MemoBut);
}

std::optional<RegisterChoice> TSelRAL::choose()
{
    // The current texts are read before the lists are cleared, so the previous locality and volume
    // are reselected if they still exist.
    const QString locality = LocalitC->currentText();
    const QString volume = VolumC->currentText();
    LocalitC->clear();
    VolumC->clear();
    FillComboDistinct(LocalitC, m_ctx.db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"));
    QStringList volumes;
    for (const QString &v : DistinctValues(m_ctx.db, QStringLiteral("Volume"), QStringLiteral("VOLUM")))
        volumes << v;
    // Volumes sort by number, not text: "10", "2", "9" become 2, 9, 10; a value that is not a
    // number converts to 0 and sorts first.
    std::sort(volumes.begin(), volumes.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    VolumC->addItems(volumes);
    if (!locality.isEmpty())
        SelectComboText(LocalitC, locality);
    if (!volume.isEmpty())
        SelectComboText(VolumC, volume);
    const int stored = int(m_ctx.settings.ReadDataNumber(Section, Key));
    // A stored value of 0 or less falls back to 15.
    Alonja1->setText(QString::number(stored > 0 ? stored : 15));
    // The busy flag and the last choice are reset, so an earlier opening's choice is never
    // returned by this one.
    m_busy = false;
    m_choice.reset();
    LocalitC->setFocus();
    if (exec() != QDialog::Accepted || !m_choice)
        return std::nullopt;
    // The continuation start is stored only after a position was actually found and accepted.
    m_ctx.settings.WriteDataNumber(Section, Key, m_choice->layout.continuationFrom);
    return m_choice;
}

void TSelRAL::list()
{
    // Guards against re-entry, e.g. a second Enter while the lookup is running; the Release guard
    // clears the flag on every return path.
    if (m_busy)
        return;
    m_busy = true;
    struct Release
    {
        bool &busy;
        ~Release() { busy = false; }
    } release{m_busy};
    const int position = Pozitia0->text().toInt();
    if (position < 1) {
        WarnAt(Pozitia0, QStringLiteral("Pozitia aleasa este aiurea!"));
        return;
    }
    int from = Alonja1->text().toInt();
    // A start of 0 or less becomes 1, and the box shows it, so the clerk sees the value that is
    // used.
    if (from <= 0) {
        from = 1;
        Alonja1->setText(QStringLiteral("1"));
    }
    RegisterChoice choice;
    choice.position = {LocalitC->currentText(), TipRAC->currentText().toInt(), VolumC->currentText().toInt(),
                       position};
    choice.layout = {from, List2Pag->isChecked()};
    std::optional<qint64> idid;
    try {
        // On a database error or a position that does not exist, the window stays open so the
        // clerk can correct the fields.
        idid = FindRegisterHousehold(m_ctx.db, choice.position);
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Listare pozitie"), e.message(), BtnOk, MsgError);
        return;
    }
    if (!idid) {
        WarnAt(Pozitia0, QStringLiteral("Nu exista Pozitia aleasa!"));
        return;
    }
    choice.idid = *idid;
    m_choice = choice;
    accept();
}

void ShowRegisterPrintout(AppContext &ctx, TSelRAL &window)
{
    std::optional<RegisterChoice> choice;
    try {
        // choose can throw while filling its lists from the database; that is told here and
        // nothing is printed.
        choice = window.choose();
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Listare pozitie"), e.message(), BtnOk, MsgError);
        return;
    }
    if (!choice)
        return;
    const QString output = TempFileName(ctx.folders, QStringLiteral("POZ"), QStringLiteral(".rtf"));
    if (output.isEmpty()) {
        Mesaj(QStringLiteral("Listare Pozitie"), QStringLiteral("Nu pot scrie pe harddisk!"), BtnOk,
              MsgError);
        return;
    }
    const AdminIdentity identity = ReadAdminIdentity(ctx.settings);
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    engine.setTownHall(identity.comuna);
    RegisterPrintoutFiles files;
    SetProgressText(QStringLiteral("Pregatesc datele..."));
    // A single-step progress window only shows that work is under way.
    SetProgressMaximum(1);
    ShowProgress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        files = WriteRegisterPrintout(ctx.db, engine, ctx.folders.DataFolder, choice->idid,
                                      ctx.selectedYear.toInt(), choice->layout,
                                      CountyNames.value(identity.judet), output, true);
    } catch (const SqlError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(QStringLiteral("Listare pozitie"),
              QStringLiteral("Datele pozitiei nu au putut fi citite; nu s-a scris nimic.\r") + e.message(),
              BtnOk, MsgError);
        return;
    } catch (const WorkbookError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(QStringLiteral("Listare pozitie"),
              QStringLiteral("Registrul a fost scris in ") + QDir::toNativeSeparators(output) +
                  QStringLiteral(", dar foaia de continuare (Alonja) nu: ") + e.message(),
              BtnOk, MsgError);
        ShowDocument(output);
        return;
    }
    QApplication::restoreOverrideCursor();
    HideProgress();
    // An empty document path means nothing could be written.
    if (files.document.isEmpty()) {
        Mesaj(QStringLiteral("Listare Pozitie"), QStringLiteral("Nu pot scrie pe harddisk!"), BtnOk,
              MsgError);
        return;
    }
    ShowDocument(files.document);
}
