#include "feedback/ui/choosers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

ChooserSink *g_sink = nullptr;

QWidget *DialogParent()
{
    return QApplication::activeWindow();
}

// The platform's dialogs, used when no script is installed.
class PlatformChoosers : public ChooserSink
{
public:
    bool chooseFolder(const QString &title, const QString &start, QString *chosen) override
    {
        const QString folder =
            QFileDialog::getExistingDirectory(DialogParent(), title, start, QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return false;
        *chosen = folder;
        return true;
    }
    bool chooseOpenFile(const QString &title, const QString &start, const QString &filter,
                        QString *chosen) override
    {
        const QString file = QFileDialog::getOpenFileName(DialogParent(), title, start, filter);
        if (file.isEmpty())
            return false;
        *chosen = file;
        return true;
    }
    bool chooseSaveFile(const QString &title, const QString &start, const QString &filter,
                        QString *chosen) override
    {
        const QString file = QFileDialog::getSaveFileName(DialogParent(), title, start, filter);
        if (file.isEmpty())
            return false;
        *chosen = file;
        return true;
    }
};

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
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    QString chosen;
    if (!Current().chooseFolder(title, start, &chosen) || chosen.isEmpty())
        return false;
    folder = WithoutTrailingSeparator(chosen);
    return true;
}

bool ChooseOpenFile(const QString &title, const QString &start, const QString &filter, QString &file)
{
    QString chosen;
    if (!Current().chooseOpenFile(title, start, filter, &chosen) || chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool ChooseSaveFile(const QString &title, const QString &start, const QString &filter, QString &file)
{
    QString chosen;
    if (!Current().chooseSaveFile(title, start, filter, &chosen) || chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}
