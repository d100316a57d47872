#pragma once

#include <QDialog>

class AppContext;
class QPushButton;

// The backup window (caption "Copie - inlocuieste baza de date"): a copy of the data into an
// archive, or the data replaced by an earlier archive. Lives for the whole run.
class TForm21 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm21(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the window modally; true when the current data were replaced (the program must
    // then end without an automatic backup).
    bool ShowBackupWindow();
    // The window made ready without the modal loop (used by ShowBackupWindow and tests).
    void prepare();

    QPushButton *SaveBut = nullptr;
    QPushButton *LoadBut = nullptr;

private:
    void SaveDate();
    void LoadDate();

    AppContext &m_ctx;
    bool m_dataReplaced = false;
};
