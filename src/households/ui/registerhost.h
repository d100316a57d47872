#pragma once

#include <QString>
#include <functional>
#include <optional>

class BusySteps;
class HouseholdList;
class HouseholdListPage;
class QWidget;
class SqlError;
class TExportXLSModel;
struct ReportFile;

// What a page of the register window may ask of the window: the household list and its
// selection, the year shown, the busy state with its bar, and the ways of telling the clerk.
// Pages know only this, never the window's class.
class RegisterHost
{
public:
    virtual ~RegisterHost() = default;

    // The widget pages and their dialogs take as parent.
    virtual QWidget *pageParent() = 0;

    // Whether the busy window refuses the clerk's input (disabled) or keeps its focus where it is
    // (short work on the user-interface thread, during which his keys wait in the queue).
    enum BusyInput { BlockInput, KeepInput };
    virtual void BeginBusy(int maximum, BusyInput input = BlockInput) = 0;
    virtual void StepBusy() = 0;
    virtual void EndBusy() = 0;
    // The window's bar as the household operations report their steps.
    virtual BusySteps &busySteps() = 0;

    // Tells the clerk that an operation failed and nothing was changed; when the household was
    // deleted or re-keyed by another workstation, the list is read again.
    virtual void failed(const QString &title, const SqlError &error) = 0;
    // Reads the household list again once the current event is done.
    virtual void ReloadHouseholds() = 0;
    // Shows a chapter page's message in the error strip.
    virtual void ShowChapterError(const QString &text) = 0;
    // Runs a spreadsheet report with the window busy; a failure, or a result that no program
    // opened, is told to the clerk under the title.
    virtual void runReport(const QString &title,
                           const std::function<std::optional<ReportFile>(TExportXLSModel &)> &report) = 0;

    // The list and its selection, shared by every page.
    virtual HouseholdList *households() const = 0;
    virtual HouseholdListPage *listPage() const = 0;
    virtual int currentRow() const = 0;
    virtual bool selectHousehold(qint64 idid) = 0;
    virtual int page() const = 0;
    virtual const QString &year() const = 0;

    // After the list was run: the page buttons follow whether it has rows.
    virtual void afterListOpen() = 0;
    // After the current household changed: summary, members and the shown page follow.
    virtual void OxAfterScroll() = 0;
};
