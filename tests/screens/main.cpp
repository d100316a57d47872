#include "app/ui/appstyle.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QApplication>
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
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplyAppStyle(app);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    QDir().mkpath(outDir);
    for (const ScreenShot &s : registry())
        s.render(outDir);
    return 0;
}
