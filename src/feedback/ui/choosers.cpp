#include "feedback/ui/choosers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

namespace {

ChooserSink *g_sink = nullptr;

QWidget *DialogParent()
{
    return QApplication::activeWindow();
}

// One file dialog: the desktop's own (GTK, portal) where its Qt platform theme offers it, Qt's
// otherwise, translated by the program and with Romanian month and day names in its dates.
bool RunFileDialog(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, const QString &title,
                   const QString &start, const QString &filter, QString *chosen)
{
    QFileDialog dialog(DialogParent(), title, start, filter);
    dialog.setLocale(QLocale(QLocale::Romanian, QLocale::Romania));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty())
        return false;
    *chosen = file;
    return true;
}

// The platform's dialogs, used when no script is installed.
class PlatformChoosers : public ChooserSink
{
public:
    bool chooseFolder(const QString &title, const QString &start, QString *chosen) override
    {
        return RunFileDialog(QFileDialog::Directory, QFileDialog::AcceptOpen, title, start, QString(),
                             chosen);
    }
    bool chooseOpenFile(const QString &title, const QString &start, const QString &filter,
                        QString *chosen) override
    {
        return RunFileDialog(QFileDialog::ExistingFile, QFileDialog::AcceptOpen, title, start, filter,
                             chosen);
    }
    bool chooseSaveFile(const QString &title, const QString &start, const QString &filter,
                        QString *chosen) override
    {
        return RunFileDialog(QFileDialog::AnyFile, QFileDialog::AcceptSave, title, start, filter, chosen);
    }
};

// Where a chooser opens: the folder itself, else its nearest existing parent, else the home
// folder (never the program's working folder).
QString StartFolder(const QString &folder)
{
    QString candidate =
        folder.trimmed().isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(folder));
    while (!candidate.isEmpty()) {
        const QFileInfo info(candidate);
        if (info.isDir())
            return info.absoluteFilePath();
        const QString parent = info.dir().path();
        if (parent == candidate || parent == QLatin1String("."))
            break;
        candidate = parent;
    }
    return QDir::homePath();
}

// A file chooser's start: the given file or folder, or the home folder.
QString StartPath(const QString &start)
{
    if (start.trimmed().isEmpty())
        return QDir::homePath();
    const QFileInfo info(start);
    if (info.isDir() || info.dir().exists())
        return start;
    return QDir(StartFolder(info.path())).filePath(info.fileName());
}

ChooserSink &Current()
{
    static PlatformChoosers platform;
    return g_sink ? *g_sink : platform;
}

// A folder without its trailing separator; the root folder stays as it is.
QString WithoutTrailingSeparator(const QString &folder)
{
    QString clean = QDir::fromNativeSeparators(folder);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

} // namespace

void SetChooserSink(ChooserSink *sink)
{
    g_sink = sink;
}

ChooserSink *CurrentChooserSink()
{
    return g_sink;
}

bool ChooseFolder(const QString &title, QString &folder)
{
    QString chosen;
    if (!Current().chooseFolder(title, StartFolder(folder), &chosen) || chosen.isEmpty())
        return false;
    folder = WithoutTrailingSeparator(chosen);
    return true;
}

bool ChooseOpenFile(const QString &title, const QString &start, const QString &filter, QString &file)
{
    QString chosen;
    if (!Current().chooseOpenFile(title, StartPath(start), filter, &chosen) || chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool ChooseSaveFile(const QString &title, const QString &start, const QString &filter, QString &file)
{
    QString chosen;
    if (!Current().chooseSaveFile(title, StartPath(start), filter, &chosen) || chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}
