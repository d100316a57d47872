#include "files/documents.h"

#include "feedback/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// How long a launcher gets to say that it found no program for the file.
constexpr int LauncherAnswerMs = 1500;

bool OpenWithDesktop(const QString &absolutePath)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt starts xdg-open and counts that as success even when xdg-open then finds no program
    // for the type (it says so only on stderr): its exit code is read here instead.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!launcher.isEmpty()) {
        auto *process = new QProcess;
        process->setProgram(launcher);
        process->setArguments({absolutePath});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        if (process->waitForFinished(LauncherAnswerMs)) {
            const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
            delete process;
            return opened;
        }
        // Still running: it is showing the document (some desktops wait for the viewer).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
}

QString &DocumentFolder()
{
    static QString folder;
    return folder;
}

DocumentOpener &Opener()
{
    static DocumentOpener opener = OpenWithDesktop;
    return opener;
}

QString AbsoluteDocumentPath(const QString &path)
{
    QString absolute = path;
    if (QDir::isRelativePath(path)) {
        const QString base = DocumentFolder().isEmpty() ? QDir::currentPath() : DocumentFolder();
        absolute = QDir(base).absoluteFilePath(path);
    }
    return QDir::cleanPath(absolute);
}

} // namespace

void SetDocumentFolder(const QString &folder)
{
    DocumentFolder() = folder;
}

void SetDocumentOpener(DocumentOpener opener)
{
    Opener() = opener ? std::move(opener) : DocumentOpener(OpenWithDesktop);
}

bool OpenDocument(const QString &path)
{
    return Opener()(AbsoluteDocumentPath(path));
}

bool ShowDocument(const QString &path)
{
    const QString absolute = AbsoluteDocumentPath(path);
    const QString title = QStringLiteral("Deschidere document");
    if (!QFileInfo(absolute).isFile()) {
        Mesaj(title, QStringLiteral("Documentul ") + absolute + QStringLiteral(" nu a putut fi scris!"),
              BtnOk, MsgError);
        return false;
    }
    if (OpenDocument(absolute))
        return true;
    Mesaj(title,
          QStringLiteral("Nu am putut deschide documentul\r") + absolute +
              QStringLiteral("\rPe acest calculator nu este niciun program care sa deschida astfel de "
                             "fisiere. Instalati unul (pentru PDF, un cititor de PDF) sau deschideti "
                             "documentul din folderul de mai sus."),
          BtnOk, MsgError);
    return false;
}
