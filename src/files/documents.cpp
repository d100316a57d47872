#include "files/documents.h"

#include "app/appcontext.h"
#include "feedback/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool OpenWithDesktop(const QString &absolutePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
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
        const QString base =
            AppContext::hasCurrent() ? AppContext::current().folders.ProgramFolder : QDir::currentPath();
        absolute = QDir(base).absoluteFilePath(path);
    }
    return QDir::cleanPath(absolute);
}

} // namespace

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
