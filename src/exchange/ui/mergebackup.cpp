/*
 * Keeps the folder of one unpacked backup between choosing and merging. ChooseBackupForMerge drops
 * any earlier folder and unpacks the new archive. MergeBackup adds the data and drops the folder,
 * and the destructor removes whatever is left. Run checks the rights first and calls both in turn.
 */
#include "exchange/ui/mergebackup.h"

#include "context/appcontext.h"
#include "exchange/merge.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"
#include "files/tempfiles.h"

TSaveAdd::~TSaveAdd()
{
    dropFolder();
}

void TSaveAdd::dropFolder()
{
    // An empty m_folder means nothing is unpacked, so DelDir is never called with an empty path.
    if (!m_folder.isEmpty())
        DelDir(m_folder);
    m_folder.clear();
}

bool TSaveAdd::ChooseBackupForMerge()
{
    dropFolder();
    QString file;
    if (!ChooseOpenFile(QStringLiteral("Indicati salvarea de preluat"), QString(),
                        QStringLiteral("Salvare BZ 2010 (*.bz1)"), file))
        return false;
    m_folder = UnpackBackupForMerge(m_ctx.folders, file);
    return !m_folder.isEmpty();
}

bool TSaveAdd::MergeBackup()
{
    if (m_folder.isEmpty())
        return false;
    const bool added = MergeBackupFolder(m_ctx, m_folder);
    dropFolder();
    return added;
}

bool TSaveAdd::Run()
{
    // Adding data needs full rights (the menu already hides the entry otherwise).
    if (!m_ctx.SignedIn || m_ctx.ReadOnly) {
        Mesaj(QStringLiteral("Adaugare Date"), QStringLiteral("\rNu puteti umbla aici fara parola!"), BtnOk,
              MsgError);
        return false;
    }
    if (!ChooseBackupForMerge() || !MergeBackup())
        return false;
    Mesaj(QStringLiteral(" Adaugare date din salvare"), QStringLiteral("Adaugarea s-a facut cu bine!"), BtnOk,
          MsgInformation);
    return true;
}
