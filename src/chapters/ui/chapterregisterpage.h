#pragma once

#include "chapters/chaptersave.h"
#include "households/ui/registerpage.h"

#include <QWidget>

class AppContext;
class BuildingPicturePanel;
class ChapterGridModel;
class ChapterGridView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class RegisterHost;
class TObsEdit;
struct ChapterPage;

// A chapter page of the register window (pages 4 and 6 to 23), built from the catalogue: the
// chapter's grid, saved 50 ms after every accepted cell, or for chapters 12 and 13 the text of
// mentions, changed through the text dialog.
class ChapterRegisterPage : public QWidget, public RegisterPage
{
    Q_OBJECT
public:
    ChapterRegisterPage(int page, RegisterHost &window, AppContext &ctx);
    ~ChapterRegisterPage() override;

    QWidget *widget() override { return this; }
    void loadHousehold(qint64 idid, const QString &year) override;
    bool savePending() override;
    void closePage() override;
    void applyRights(bool readOnly) override;

    // The save of the chapter shown; false when it failed (the clerk was told).
    bool SalvareGrila();
    // "M&odifica Mentiunile": the text dialog, then the save when it was confirmed.
    void Cap12ButClick();

    const ChapterPage &chapterPage() const { return *m_page; }
    TObsEdit *textDialog() const { return m_obsEdit; }

    // Controls: the grid (grid pages), or the memo and its button (pages 22 and 23).
    ChapterGridModel *Model = nullptr;
    ChapterGridView *Grid = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *ModificaB = nullptr;
    BuildingPicturePanel *PicturePanel = nullptr; // chapter 11's picture
    QTimer *SaveTime = nullptr;

private:
    QWidget *buildTitle();
    void cellAccepted(int column, int row);
    void showMessage(const QString &text);
    void loadShown();
    template <typename Work> bool busy(Work work);

    const ChapterPage *m_page;
    RegisterHost &m_window;
    AppContext &m_ctx;
    TObsEdit *m_obsEdit = nullptr;
    SaveTarget m_target;
    EditedCell m_edited;
    ChapterData m_shown; // the chapter as last read or stored: what the clerk changed differs from it
};
