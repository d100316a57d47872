#pragma once

#include "feedback/busysteps.h"
#include "households/reentry.h"
#include "households/ui/registerhost.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppContext;
class HouseholdList;
class HouseholdListPage;
class QButtonGroup;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class RegisterPage;
class SqlError;
class TExportXLSModel;
struct ReportFile;

// The register window ("Evidenta gospodarii"): the households of one volume at a time, the
// selected household's summary and the 23 pages of its register. Created once for the run and
// filled anew at every opening. It holds its pages behind one interface; pages whose content is
// not part of this version stay disabled.
class TEvidente : public QDialog, public RegisterHost, private BusySteps
{
    Q_OBJECT
public:
    static constexpr int PageCount = 23;

    explicit TEvidente(AppContext &ctx, QWidget *parent = nullptr);
    ~TEvidente() override;

    // Fills the window anew and shows it modally (ShowRegister).
    void openRegister();
    // The filling alone, without the modal loop: what openRegister does before showing.
    void prepareRegister();
    // What openRegister does after the window closed.
    void afterClose();
    // Opens the register on one household: its volume listed, the household selected and the
    // page shown (the list when the household is no longer there).
    void showHousehold(const QString &locality, int type, int volume, qint64 idid, int page);

    QWidget *pageParent() override { return this; }
    void BeginBusy(int maximum, BusyInput input = BlockInput) override;
    void StepBusy() override;
    void EndBusy() override;
    // The window's bar as the household operations report their steps.
    BusySteps &busySteps() override { return *this; }
    // Leaves the shown page: it stores what is pending and drops the household.
    void ClosePage();
    void LoadChapterPage(int page);
    // Tells the clerk that an operation failed and nothing was changed; when the household was
    // deleted or re-keyed by another workstation, the list is read again.
    void failed(const QString &title, const SqlError &error) override;
    // Reads the household list again once the current event is done.
    void ReloadHouseholds() override;
    // Shows a chapter page's message in the error strip for 5 seconds, with three beeps; a new
    // message replaces the one shown.
    void ShowChapterError(const QString &text) override;

    // The spreadsheet report engine of the run, saving into the program folder.
    TExportXLSModel &reports();
    // Runs a spreadsheet report with the window busy; a failure, or a result that no program
    // opened, is told to the clerk under the title.
    void runReport(const QString &title,
                   const std::function<std::optional<ReportFile>(TExportXLSModel &)> &report) override;

    // The list and its selection, shared by every page.
    HouseholdList *households() const override { return m_list; }
    HouseholdListPage *listPage() const override { return m_listPage; }
    int currentRow() const override;
    void selectRow(int row);
    bool selectHousehold(qint64 idid) override;
    int page() const override { return m_page; }
    bool busy() const { return m_busy; }
    const QString &year() const override { return m_year; }

    // After the list was run: the page buttons follow whether it has rows.
    void afterListOpen() override;
    // After the current household changed: summary, members and the shown page follow.
    void OxAfterScroll() override;

    // Controls, by the names the register gives them.
    QPlainTextEdit *ListaMembriM = nullptr;
    QLabel *PozAfis = nullptr;
    QLabel *NumeAfL = nullptr;
    QLabel *LocalitL = nullptr;
    QLabel *TipL = nullptr;
    QLabel *VolumL = nullptr;
    QLabel *PozL = nullptr;
    QLabel *EroPanel = nullptr;
    QTimer *StopErori = nullptr;
    QFrame *Panel9 = nullptr;
    QProgressBar *Bar = nullptr;
    QStackedWidget *Pages = nullptr;
    QList<QPushButton *> But;       // But[0] is "But1"
    QList<QToolButton *> Navigator; // first, previous, next, last
    QPushButton *InchideB = nullptr;

private:
    void setMaximum(int maximum) override;
    void step() override;
    // Shows the bar under the pages and paints it now.
    void showBar();

    QWidget *buildSummary();
    QWidget *buildPageButtons();
    void createPages();
    RegisterPage *pageAt(int number) const;
    qint64 currentIdid() const;
    void showSummary(int row);
    void But1Click();
    void navigate(int which);

    AppContext &m_ctx;
    HouseholdList *m_list = nullptr;
    HouseholdListPage *m_listPage = nullptr;
    std::map<int, std::unique_ptr<RegisterPage>> m_pages;
    QButtonGroup *m_pageButtons = nullptr;
    QString m_year;
    int m_page = 0;
    bool m_readOnly = false;
    bool m_busy = false;
    // Work that keeps the clerk's input shows its bar only once it has lasted this long.
    static constexpr qint64 QuietBusyMs = 300;
    QElapsedTimer m_busySince;
    CountedEntry m_pageSwitch;
    CountedEntry m_scroll;
    std::unique_ptr<TExportXLSModel> m_reports;
};
