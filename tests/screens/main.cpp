#include "app/ui/appstyle.h"
#include "app/ui/qttexts.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

namespace {
QList<ScreenShot> &registry()
{
    static QList<ScreenShot> list;
    return list;
}
} // namespace

void RegisterScreen(const QString &name, std::function<void(const QString &)> render)
{
    registry() << ScreenShot{name, std::move(render)};
}

void SaveWidget(QWidget *widget, const QString &outDir, const QString &name)
{
    widget->show();
    QApplication::processEvents();
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    HoldOnScreen();
}

void HoldOnScreen()
{
    // Under a real X server the windows stay shown a while, so that the whole screen can be
    // captured (import -window root) with what the window manager and the server draw.
    const int hold = qEnvironmentVariableIntValue("BRAZDA_SCREENS_HOLD_MS");
    if (hold <= 0)
        return;
    std::fflush(stdout);
    QDeadlineTimer deadline(hold);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyAppStyle(app);
    InstallRomanianQtTexts(app);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    // An optional second argument renders only the screens whose name contains it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(outDir);
    for (const ScreenShot &s : registry())
        if (only.isEmpty() || s.name.contains(only))
            s.render(outDir);
    return 0;
}
