/*
 * Starts the register program: Qt is set up with its name and style, then BrazdaProgram runs with
 * the program's path and its arguments minus the first.
 */
#include "app/ui/application.h"
#include "app/ui/appstyle.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BZ-2010"));
    ApplyAppStyle(app);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    BrazdaProgram program;
    return program.run(app, QApplication::applicationFilePath(), arguments);
}
