#pragma once

#include "feedback/ui/choosers.h"

#include <QStringList>

// The clerk's answer to the folder browser, scripted: the folder in `answer`, or a cancel when it
// is null. The titles the browser was shown under are kept; file choosers are cancelled.
class FolderScript : public ChooserSink
{
public:
    FolderScript() { SetChooserSink(this); }
    ~FolderScript() override { SetChooserSink(nullptr); }
    bool chooseFolder(const QString &title, const QString &, QString *chosen) override
    {
        titles << title;
        if (answer.isNull())
            return false;
        *chosen = answer;
        return true;
    }
    bool chooseOpenFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    bool chooseSaveFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    QStringList titles;
    QString answer; // null: the clerk cancels
};
