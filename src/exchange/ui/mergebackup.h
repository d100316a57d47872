#pragma once

#include <QString>

class AppContext;

// "Adaugare date dintr-o salvare": the clerk chooses a backup archive, which is unpacked into a
// private folder and added to the current data. Lives for the whole run.
class TSaveAdd
{
public:
    explicit TSaveAdd(AppContext &ctx) : m_ctx(ctx) {}
    ~TSaveAdd();

    // The open dialog, then the archive unpacked; true when a backup is ready to be added.
    bool ChooseBackupForMerge();
    // Adds the chosen backup (questions, progress, messages); true when the data were added.
    // The unpacked folder goes in any case.
    bool MergeBackup();
    // Both in turn and, when the data were added, the closing message. True when added.
    bool Run();

private:
    void dropFolder();

    AppContext &m_ctx;
    QString m_folder;
};
