#pragma once

#include <QString>

class QWidget;

// Folder and file choosers. The program shows the platform's dialogs; tests install a script.
class ChooserSink
{
public:
    virtual ~ChooserSink() = default;
    virtual bool chooseFolder(const QString &title, const QString &start, QString *chosen) = 0;
    virtual bool chooseOpenFile(const QString &title, const QString &start, const QString &filter,
                                QString *chosen) = 0;
    virtual bool chooseSaveFile(const QString &title, const QString &start, const QString &filter,
                                QString *chosen) = 0;
};

void SetChooserSink(ChooserSink *sink); // nullptr: the platform dialogs
ChooserSink *CurrentChooserSink();

// The folder-browse dialog starting at folder, or at its nearest existing parent, or at the home
// folder; true and the chosen folder (without a trailing separator) in folder, or false when
// cancelled. The file choosers start at start, or at the home folder when it is empty.
bool ChooseFolder(const QString &title, QString &folder);
bool ChooseOpenFile(const QString &title, const QString &start, const QString &filter, QString &file);
bool ChooseSaveFile(const QString &title, const QString &start, const QString &filter, QString &file);
