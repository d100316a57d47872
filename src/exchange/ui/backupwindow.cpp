/*
 * Builds a two-button backup dialog and runs it modally. ShowBackupWindow resets the replaced flag
 * through prepare and then calls exec. Each button's slot hides the window and does its work
 * through the free ::SaveDate or RestoreArchive. It then closes the dialog, which ends exec. Only
 * a successful restore sets m_dataReplaced, and that flag is what ShowBackupWindow returns.
 */
#include "exchange/ui/backupwindow.h"

#include "context/appcontext.h"
#include "exchange/backup.h"
#include "exchange/restore.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

TForm21::TForm21(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Copie - inlocuieste baza de date"));
    auto *layout = new QVBoxLayout(this);
    SaveBut = new QPushButton(QStringLiteral("Salveaza o copie a datelor"), this);
    LoadBut = new QPushButton(QStringLiteral("Incarca o salvare anterioara"), this);
    for (QPushButton *b : {SaveBut, LoadBut}) {
        // With autoDefault off, a focused button does not become the default, so Enter does not
        // start a save or a restore.
        b->setAutoDefault(false);
        b->setMinimumSize(320, 48);
        layout->addWidget(b);
    }
    connect(SaveBut, &QPushButton::clicked, this, &TForm21::SaveDate);
    connect(LoadBut, &QPushButton::clicked, this, &TForm21::LoadDate);
}

void TForm21::prepare()
{
    // Reset on every showing, because the window lives for the whole run and an earlier restore
    // would otherwise still report true.
    m_dataReplaced = false;
    // Replacing the data is not possible while working inside an archive.
    LoadBut->setEnabled(m_ctx.folders.ArchivePath.isEmpty());
}

bool TForm21::ShowBackupWindow()
{
    prepare();
    exec();
    return m_dataReplaced;
}

void TForm21::SaveDate()
{
    QString file;
    if (!ChooseSaveFile(QStringLiteral("Unde salvam datele ?"), QString(),
                        QStringLiteral("Arhiva Ogorul 2010 (*.bz1)"), file))
        return;
    hide();
    ::SaveDate(m_ctx, WithArchiveExtension(file));
    // Ends exec with m_dataReplaced still false, so a save never reports replaced data.
    reject();
}

void TForm21::LoadDate()
{
    if (!ConfirmRestore())
        return;
    QString file;
    if (!ChooseOpenFile(QStringLiteral("Indicati salvarea precedenta Ogorul 2010."), QString(),
                        QStringLiteral("Salvare BZ 2010 (*.bz1)"), file))
        return;
    // A path that is not an existing regular file is refused before the window is hidden or
    // anything is restored.
    if (!QFileInfo(file).isFile()) {
        Mesaj(QStringLiteral("Eroare"), QStringLiteral("Salvarea ") + file + QStringLiteral(" nu exista !"),
              BtnOk, MsgError);
        return;
    }
    hide();
    // The restore's result becomes the return value of ShowBackupWindow; accept or reject only
    // chooses how the modal loop ends.
    m_dataReplaced = RestoreArchive(m_ctx, file);
    if (m_dataReplaced)
        accept();
    else
        reject();
}
