#pragma once

#include <QStringList>

class QApplication;

// The program from start to end: the start-up sequence behind the splash, the main window, the
// closing entries and backup, the clean-up.
class BrazdaProgram
{
public:
    // Returns the process exit code.
    int run(QApplication &app, const QString &programFile, const QStringList &arguments);
};
