/*
 * Runs the manual backup once a file is chosen. It refuses the data folders and confirms and
 * checks an overwrite, then writes the archive and reports the outcome to the clerk.
 */
#include "exchange/backup.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "feedback/messages.h"
#include "feedback/progress.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    // Paths are cleaned and upper-cased, so a difference in case or a trailing separator still
    // matches. An empty second path matches nothing, so an unset folder refuses nothing.
    return !b.isEmpty() && QDir::cleanPath(a).toUpper() == QDir::cleanPath(b).toUpper();
}

} // namespace

QString WithArchiveExtension(const QString &file)
{
    // For example, 'copie' becomes 'copie.bz1', while 'copie.zip' and an empty name are returned
    // unchanged.
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + QStringLiteral(".bz1");
}

bool SaveDate(AppContext &ctx, const QString &chosen)
{
    // Made absolute so that a relative choice is compared by its real folder.
    const QString file = QFileInfo(chosen).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    if (sameFolder(folder, ctx.folders.DataFolder) || sameFolder(folder, ctx.folders.LocalDataFolder)) {
        Mesaj(QStringLiteral("Salvare date"), QStringLiteral("Nu puteti salva aici!"), BtnOk, MsgError);
        return false;
    }
    if (QFileInfo::exists(file)) {
        if (Mesaj(QStringLiteral("Atentionare"),
                  QStringLiteral("Vreti sa inlocuiti salvarea ") + file + QStringLiteral("?"),
                  BtnYesNoDefaultNo, MsgWarning) != ResYes)
            return false;
        // The old archive is replaced only by a complete new one, so it must be replaceable now.
        if (!QFileInfo(file).isWritable() || !QFileInfo(folder).isWritable()) {
            Mesaj(QStringLiteral("Salvare"),
                  QStringLiteral("Fisierul ") + file + QStringLiteral(" nu poate fi sters?"), BtnOk,
                  MsgError);
            return false;
        }
    }
    QString error;
    const bool ok = WriteArchive(ctx, file, &error); // shows its own progress

    if (!ok) {
        // Whether the file exists after the failure tells the clerk if the earlier archive
        // remained or nothing was written.
        Mesaj(QStringLiteral("Salvare"),
              QStringLiteral("Salvarea nu a fost scrisa: ") + error + QStringLiteral("\r") +
                  (QFileInfo::exists(file)
                       ? QStringLiteral("Fisierul ") + file + QStringLiteral(" a ramas cel dinainte.")
                       : QStringLiteral("Datele curente nu au fost atinse.")),
              BtnOk, MsgError);
        return false;
    }
    Mesaj(QStringLiteral("Informatie"), QStringLiteral("Salvare incheiata cu succes !"), BtnOk,
          MsgInformation);
    return true;
}
