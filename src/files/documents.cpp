#include "files/documents.h"

#include "app/appcontext.h"

#include <QDesktopServices>
#include <QDir>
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

} // namespace

void SetDocumentOpener(DocumentOpener opener)
{
    Opener() = opener ? std::move(opener) : DocumentOpener(OpenWithDesktop);
}

bool OpenDocument(const QString &path)
{
    QString absolute = path;
    if (QDir::isRelativePath(path)) {
        const QString base =
            AppContext::hasCurrent() ? AppContext::current().folders.ProgramFolder : QDir::currentPath();
        absolute = QDir(base).absoluteFilePath(path);
    }
    return Opener()(QDir::cleanPath(absolute));
}
