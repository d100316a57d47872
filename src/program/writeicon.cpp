// Writes the program's icon as a PNG for the desktop entry (run at build time).
#include "app/resourcefiles.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    return AppIcon(64).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
