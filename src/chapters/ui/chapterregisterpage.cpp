/*
 * Builds and runs one chapter page of the register window. A page is either a read-only memo of
 * mentions with a button that opens the text dialog, or a grid where a ChapterGridView shows a
 * ChapterGridModel. loadHousehold records the household's place in m_target, and loadShown fills
 * the controls from the database. Each cell the model accepts starts the single-shot SaveTime,
 * whose timeout runs SalvareGrila; that save compares the model's values with m_shown, and m_shown
 * takes the new values once the save succeeds. Database work runs inside busy, which keeps the
 * window busy, reports any SqlError and gives the focus back.
 */
#include "chapters/ui/chapterregisterpage.h"

#include "admin/adminsettings.h"
#include "chapters/catalogue.h"
#include "chapters/chapterstore.h"
#include "chapters/ui/chaptergridmodel.h"
#include "chapters/ui/chaptergridview.h"
#include "chapters/ui/obsedit.h"
#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/ui/picturepanel.h"
#include "households/ui/registerhost.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString SaveTitle = QStringLiteral("Memorare modificari");

// Shows the fixed caption with two fixed lines followed by the error's own message, with an OK
// button and the error style; busy calls it only after the busy state has ended.
void tellSaveFailed(const SqlError &error)
{
    Mesaj(SaveTitle,
          QStringLiteral("Eroare la memorarea datelor!\r\nNu s-a memorat modificarea.\r\n") + error.message(),
          BtnOk, MsgError);
}

} // namespace

// m_page must exist and must not be the parcel list page; Q_ASSERT checks this only in debug
// builds. The memo branch returns early, so a memo page never gets Model, Grid, PicturePanel or
// SaveTime, and the members that can run on either kind of page test them for null.
ChapterRegisterPage::ChapterRegisterPage(int page, RegisterHost &window, AppContext &ctx)
    : m_page(ChapterCatalogue::instance().page(page)), m_window(window), m_ctx(ctx)
{
    Q_ASSERT(m_page && m_page->control != PageControl::ParcelList);
    // The object name is P followed by the page number, e.g. page 7 gives P7.
    setObjectName(QStringLiteral("P%1").arg(page));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(3);
    layout->addWidget(buildTitle());

    if (m_page->control == PageControl::Memo) {
        Memo = new QPlainTextEdit(this);
        Memo->setObjectName(m_page->controlName);
        Memo->setReadOnly(true);
        layout->addWidget(Memo, 1);
        ModificaB = new QPushButton(QStringLiteral("M&odifica Mentiunile"), this);
        ModificaB->setAutoDefault(false);
        connect(ModificaB, &QPushButton::clicked, this, &ChapterRegisterPage::Cap12ButClick);
        auto *row = new QHBoxLayout;
        row->addWidget(ModificaB);
        row->addStretch();
        layout->addLayout(row);
        // The dialog is created once per memo page and reused by every Cap12ButClick.
        m_obsEdit = new TObsEdit(this);
        return;
    }

    // Precondition: the catalogue maps this page to a chapter, because the pointer is dereferenced
    // without a check.
    const Chapter &chapter = *ChapterCatalogue::instance().chapterOfPage(page);
    Model = new ChapterGridModel(chapter, this);
    Grid = new ChapterGridView(*Model, this);
    Grid->setObjectName(chapter.grid);
    layout->addWidget(Grid, 1);
    for (const QString &line : m_page->legend) {
        auto *legend = new QLabel(line, this);
        layout->addWidget(legend);
    }
    // Only a chapter with a FISIER column gets the picture panel.
    if (chapter.otherColumns.contains(QStringLiteral("FISIER"))) {
        PicturePanel = new BuildingPicturePanel(window, ctx, this);
        layout->addWidget(PicturePanel);
    }
    // Single-shot with 50 ms, so the save runs later from the event loop and not inside the
    // model's signal; SalvareGrila stops the timer, so one start gives at most one save.
    SaveTime = new QTimer(this);
    SaveTime->setSingleShot(true);
    SaveTime->setInterval(50);
    connect(SaveTime, &QTimer::timeout, this, &ChapterRegisterPage::SalvareGrila);
    connect(Model, &ChapterGridModel::cellAccepted, this, &ChapterRegisterPage::cellAccepted);
    connect(Grid, &ChapterGridView::message, this, &ChapterRegisterPage::showMessage);
}

ChapterRegisterPage::~ChapterRegisterPage() = default;

// Title lines and the optional note become centred, wrapped labels. Only indices inside the title
// are bold, so the appended note is plain, e.g. two title lines and a note give bold, bold, plain.
QWidget *ChapterRegisterPage::buildTitle()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QStringList lines = m_page->title;
    if (!m_page->note.isEmpty())
        lines << m_page->note;
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines.at(i), box);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(i < m_page->title.size());
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: #1F3A6E;"));
        layout->addWidget(label);
    }
    return box;
}

// Runs work with the window busy and returns whether it finished. On SqlError the busy state ends
// before the message is shown, and EndBusy runs exactly once on either path. Exceptions other than
// SqlError are not caught here.
template <typename Work> bool ChapterRegisterPage::busy(Work work)
{
    // The window stays enabled: a disabled window would take the focus from the cell editor the
    // clerk is typing in and close it. His keys wait in the queue until the save is done.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    m_window.BeginBusy(2, RegisterHost::KeepInput);
    bool done = true;
    try {
        work();
    } catch (const SqlError &e) {
        m_window.EndBusy();
        tellSaveFailed(e);
        done = false;
        // Only these two error kinds reload the households list, and only after the message has
        // been shown.
        if (dynamic_cast<const HouseholdGone *>(&e) || dynamic_cast<const DatabaseReplaced *>(&e))
            m_window.ReloadHouseholds();
    }
    if (done)
        m_window.EndBusy();
    // focus is a QPointer, so it is null if the widget was deleted during the work; a widget that
    // is no longer visible is also skipped.
    if (focus && focus->isVisible())
        focus->setFocus();
    return done;
}

// Stops any pending save timer without running it. An idid missing from the window's list, or no
// list at all, leaves idid at -1, which loadShown shows as an empty chapter and SalvareGrila
// treats as nothing to save. The year passes through toInt, so a year that is not a number becomes
// 0.
void ChapterRegisterPage::loadHousehold(qint64 idid, const QString &year)
{
    if (SaveTime)
        SaveTime->stop();
    const HouseholdList *list = m_window.households();
    const int row = list ? list->rowOf(idid) : -1;
    // Resetting first means fields of the previous household never survive when the new one is not
    // found.
    m_target = SaveTarget{};
    m_target.idid = row >= 0 ? idid : -1;
    m_target.year = year.toInt();
    if (row >= 0) {
        m_target.locality = list->text(row, QStringLiteral("LOCALIT"));
        m_target.type = list->text(row, QStringLiteral("TIPRA"));
        m_target.volume = list->text(row, QStringLiteral("VOLUM"));
        m_target.position = list->text(row, QStringLiteral("POZ"));
        m_target.name = list->text(row, QStringLiteral("NUMEAF"));
    }
    // Unlike busy, this passes no KeepInput, and a SqlError from loading is not caught here.
    m_window.BeginBusy(2);
    loadShown();
    m_window.EndBusy();
    // The clerk types on where the page shows its cell.
    if (Grid && Grid->isVisible())
        Grid->setFocus(Qt::OtherFocusReason);
}

// A memo gets the mention lines joined by newlines, or nothing when there is no household. For a
// grid, chapter 3 first takes the auto-lease setting; the model is then shown with updates off,
// and m_shown takes its values as the base for the next save.
void ChapterRegisterPage::loadShown()
{
    if (Memo) {
        Memo->setPlainText(
            m_target.idid < 0 ? QString()
                              : LoadMentions(m_ctx.db, m_page->table, m_target.idid).join(QLatin1Char('\n')));
        return;
    }
    if (Model->chapter().id == QLatin1String("3")) // rows 03 and 10 may come from the parcels
        Model->setAutoLease(ReadAdminIdentity(m_ctx.settings).autoArenda);
    // The cell is read before the model is refilled, so the same row and column can be chosen
    // again.
    const QModelIndex was = Grid->currentIndex();
    Grid->setUpdatesEnabled(false);
    Model->show(m_target.idid < 0 ? ChapterData(Model->chapter())
                                  : LoadChapter(m_ctx.db, Model->chapter(), m_target.idid, m_target.year));
    m_shown = Model->values();
    Grid->setUpdatesEnabled(true);
    if (PicturePanel)
        PicturePanel->setHousehold(m_target.idid, m_target.year);
    // Another household on the same page: the clerk stays in his cell; a page just opened
    // starts at the first cell he can type into.
    const QModelIndex stay = was.isValid() ? Model->index(was.row(), was.column()) : QModelIndex();
    // The choice goes in this order: the old cell if it is editable, then the first editable cell,
    // then the old cell even if read-only. With none of these, no current index is set.
    if (stay.isValid() && (Model->flags(stay) & Qt::ItemIsEditable))
        Grid->setCurrentIndex(stay);
    else if (const QModelIndex first = Grid->firstEditable(); first.isValid())
        Grid->setCurrentIndex(first);
    else if (stay.isValid())
        Grid->setCurrentIndex(stay);
}

// Returns true when nothing was pending or the save succeeded. Committing the editor can emit
// cellAccepted, which starts SaveTime, so the timer must be tested after the commit.
bool ChapterRegisterPage::savePending()
{
    // A value typed without Enter is accepted before the page, the household or the window is
    // left: the page buttons and the navigator take no focus, so nothing else would close it.
    if (Grid)
        Grid->commitOpenEditor();
    if (!SaveTime || !SaveTime->isActive())
        return true;
    return SalvareGrila();
}

// The pending save is stopped without running, and the household, the edited cell and m_shown are
// forgotten. The grid keeps its content until the next load.
void ChapterRegisterPage::closePage()
{
    if (SaveTime)
        SaveTime->stop();
    if (Grid)
        Grid->setCurrentIndex(QModelIndex()); // opened again, the page starts at its first cell
    m_target = SaveTarget{};
    m_edited = EditedCell{};
    m_shown = ChapterData();
}

void ChapterRegisterPage::applyRights(bool readOnly)
{
    if (Model)
        Model->setReadOnly(readOnly);
    if (ModificaB)
        ModificaB->setEnabled(!readOnly);
    if (PicturePanel)
        PicturePanel->applyRights(readOnly);
}

void ChapterRegisterPage::cellAccepted(int column, int row)
{
    // Every accepted cell gets its own save: one still pending is run first, so that its
    // row's rules are applied too.
    if (SaveTime->isActive())
        SalvareGrila();
    // m_edited tells SaveChapter which cell was accepted. A second cell accepted within 50 ms has
    // already flushed the first save above, so each save sees one edited cell.
    m_edited = EditedCell{column, row};
    // start also restarts an interval that is already running.
    SaveTime->start();
}

void ChapterRegisterPage::showMessage(const QString &text)
{
    m_window.ShowChapterError(text);
}

// Returns true without saving when there is no grid or no household. SaveChapter receives the
// current values, m_shown as the base, the edited cell and the target, and its warnings are shown
// only after a successful save.
bool ChapterRegisterPage::SalvareGrila()
{
    if (SaveTime)
        SaveTime->stop();
    if (!Model || m_target.idid < 0)
        return true;
    QStringList warnings;
    const bool saved =
        busy([&] { warnings = SaveChapter(m_ctx, Model->values(), m_shown, m_edited, m_target); });
    if (!saved) {
        // Nothing was kept: the grid shows again what the table holds.
        try {
            // A read error here is swallowed because the save failure has already been reported.
            loadShown();
        } catch (const SqlError &) {
        }
        return false;
    }
    // The stored values become the new base, so the next save compares against them.
    m_shown = Model->values();
    Model->refresh();
    for (const QString &w : warnings)
        m_window.ShowChapterError(w);
    return true;
}

// Does nothing without a memo or a household. An empty memo gives no lines rather than one empty
// line, and the title lines joined by spaces become the caption. The memo shows the new lines only
// when the dialog was confirmed and SaveMentions finished inside busy.
void ChapterRegisterPage::Cap12ButClick()
{
    if (!Memo || m_target.idid < 0)
        return;
    const QStringList shown =
        Memo->toPlainText().isEmpty() ? QStringList() : Memo->toPlainText().split(QLatin1Char('\n'));
    const std::optional<QStringList> lines =
        m_obsEdit->editLines(m_page->title.join(QLatin1Char(' ')), shown);
    if (!lines)
        return;
    if (busy([&] { SaveMentions(m_ctx, m_page->chapter, *lines, m_target); }))
        Memo->setPlainText(lines->join(QLatin1Char('\n')));
}
