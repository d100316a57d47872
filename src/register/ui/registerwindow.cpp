/*
 * TEvidente is the household register window. It holds a summary band with the current household
 * and its members, a column of page buttons, a stack with one entry per page number, and a red
 * error panel. Pages are built once by CreateRegisterPage and kept in m_pages by number, at stack
 * index number minus one. Page 1 is the household list, which supplies the current row. Each
 * showing runs prepareRegister, then exec, then afterClose. A page or household change saves the
 * shown page's pending edits before loading another. BeginBusy, StepBusy and EndBusy drive the
 * wait cursor, the progress bar and the disabling of the window.
 */
#include "register/ui/registerwindow.h"

#include "admin/adminsettings.h"
#include "chapters/catalogue.h"
#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "documents/exportxlsmodel.h"
#include "documents/workbookerror.h"
#include "exchange/takeover.h"
#include "exchange/ui/takeoverwindows.h"
#include "feedback/messages.h"
#include "feedback/ui/gradientband.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/registerpage.h"
#include "register/ui/registerpages.h"
#include "widgets/ui/elidedlabel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Joins the fixed sentence and the error text in the messages.
const QString LineBreak = QStringLiteral("\r\n");

// Lets pending painting happen now while the clerk's clicks and keys stay queued.
void repaintNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// eliding: a long value ends in "..." instead of widening the window.
QLabel *valueLabel(QWidget *parent, bool eliding = false)
{
    QLabel *label = eliding ? new ElidedLabel(parent) : new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: #FFFF80;"));
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

} // namespace

// The page buttons are built before the pages. The error panel keeps its space when hidden, so the
// page above does not jump when an error shows. StopErori hides the panel five seconds after it
// was last started.
TEvidente::TEvidente(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Evidenta gospodarii"));
    resize(1100, 680); // with its title bar within a 1280 x 720 screen
    m_list = new HouseholdList(this);

    auto *middle = new QHBoxLayout;
    middle->addWidget(buildPageButtons());
    auto *right = new QVBoxLayout;
    Pages = new QStackedWidget(this);
    createPages();
    right->addWidget(Pages, 1);
    EroPanel = new QLabel(this);
    EroPanel->setObjectName(QStringLiteral("EroPanel"));
    EroPanel->setMinimumHeight(22);
    EroPanel->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding-left: 6px; background: "
                                           "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E04040, "
                                           "stop:1 #8B0000);"));
    QSizePolicy keepPlace = EroPanel->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    EroPanel->setSizePolicy(keepPlace);
    EroPanel->hide();
    right->addWidget(EroPanel);
    StopErori = new QTimer(this);
    StopErori->setSingleShot(true);
    StopErori->setInterval(5000);
    connect(StopErori, &QTimer::timeout, EroPanel, &QWidget::hide);
    middle->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildSummary());
    layout->addLayout(middle, 1);
}

TEvidente::~TEvidente() = default;

// Built on first use and then kept. The program folder and the town hall from the admin settings
// are set again on every call, so a later change to either reaches the next report.
TExportXLSModel &TEvidente::reports()
{
    if (!m_reports) {
        m_reports = std::make_unique<TExportXLSModel>(m_ctx.folders.ProgramFolder);
        // Long lists keep the window painted; the clerk's clicks wait for the end.
        m_reports->setProgressHook([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    m_reports->setProgramFolder(m_ctx.folders.ProgramFolder);
    m_reports->setTownHall(ReadAdminIdentity(m_ctx.settings).comuna);
    return *m_reports;
}

// The wait cursor covers only the report itself and is restored before any message. A
// WorkbookError ends with an error message. A file saved but not opened gets a warning with its
// path. No file, or one that was opened, shows nothing.
void TEvidente::runReport(const QString &title,
                          const std::function<std::optional<ReportFile>(TExportXLSModel &)> &report)
{
    std::optional<ReportFile> done;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = report(reports());
    } catch (const WorkbookError &e) {
        QApplication::restoreOverrideCursor();
        Mesaj(title, e.message(), BtnOk, MsgError);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (done && !done->path.isEmpty() && !done->opened)
        Mesaj(title,
              QStringLiteral("Lista a fost salvata in ") + QDir::toNativeSeparators(done->path) +
                  QStringLiteral(", dar nu s-a gasit un program care sa o deschida."),
              BtnOk, MsgWarning);
}

// Every number from 1 to PageCount gets a stack entry, with a named empty widget where no page
// exists, so stack index k - 1 is always page k. Page 1 must be the household list, since the
// window reads rows through it.
void TEvidente::createPages()
{
    for (int k = 1; k <= PageCount; ++k) {
        std::unique_ptr<RegisterPage> page = CreateRegisterPage(k, *this, m_ctx);
        if (!page) {
            auto *empty = new QWidget(Pages);
            empty->setObjectName(QStringLiteral("P%1").arg(k));
            Pages->addWidget(empty);
            continue;
        }
        Pages->addWidget(page->widget());
        m_pages[k] = std::move(page);
    }
    m_listPage = dynamic_cast<HouseholdListPage *>(pageAt(1));
    Q_ASSERT(m_listPage);
}

// Null for page 0 and for numbers that have only an empty widget.
RegisterPage *TEvidente::pageAt(int number) const
{
    const auto found = m_pages.find(number);
    return found == m_pages.end() ? nullptr : found->second.get();
}

QWidget *TEvidente::buildSummary()
{
    auto *band = new GradientBand(this);
    band->setColours(QColor(0xB9, 0xCC, 0xE8), QColor(0x1F, 0x3A, 0x6E));
    band->setMinimumHeight(108);

    NumeAfL = new ElidedLabel(band);
    QFont big = NumeAfL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    NumeAfL->setFont(big);
    NumeAfL->setStyleSheet(QStringLiteral("color: white;"));
    LocalitL = valueLabel(band, true);
    TipL = valueLabel(band);
    VolumL = valueLabel(band);
    PozL = valueLabel(band);
    PozAfis = valueLabel(band);

    auto *facts = new QHBoxLayout;
    facts->addWidget(captionLabel(QStringLiteral("Localitatea"), band));
    facts->addWidget(LocalitL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("TIP"), band));
    facts->addWidget(TipL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("Volumul"), band));
    facts->addWidget(VolumL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("Pozitia"), band));
    facts->addWidget(PozL);
    facts->addStretch();

    // The order of moves gives navigate its index: 0 first, 1 previous, 2 next, 3 last.
    const struct
    {
        QStyle::StandardPixmap icon;
        const char *hint;
    } moves[] = {{QStyle::SP_MediaSkipBackward, "Prima pozitie"},
                 {QStyle::SP_MediaSeekBackward, "Pozitia anterioara"},
                 {QStyle::SP_MediaSeekForward, "Pozitia urmatoare"},
                 {QStyle::SP_MediaSkipForward, "Ultima pozitie"}};
    auto *navigator = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(band);
        b->setIcon(style()->standardIcon(moves[i].icon));
        b->setToolTip(QString::fromLatin1(moves[i].hint));
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, [this, i] { navigate(i); });
        Navigator << b;
        navigator->addWidget(b);
    }
    navigator->addSpacing(16);
    navigator->addWidget(captionLabel(QStringLiteral("Pozitii afisate:"), band));
    navigator->addWidget(PozAfis);
    navigator->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(NumeAfL);
    left->addLayout(facts);
    left->addLayout(navigator);

    ListaMembriM = new QPlainTextEdit(band);
    ListaMembriM->setObjectName(QStringLiteral("ListaMembriM"));
    ListaMembriM->setReadOnly(true);
    ListaMembriM->setFixedSize(330, 92);
    ListaMembriM->setLineWrapMode(QPlainTextEdit::NoWrap);

    InchideB = new QPushButton(QStringLiteral("&Inchide"), band);
    InchideB->setToolTip(QStringLiteral("Inchide fereastra."));
    InchideB->setAutoDefault(false);
    InchideB->setMinimumHeight(40);
    connect(InchideB, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout(band);
    row->addLayout(left, 1);
    row->addWidget(ListaMembriM);
    row->addWidget(InchideB);
    return band;
}

// Each button's group id is its page number, and the button sits at But[k - 1]. Only the first is
// enabled until afterListOpen finds rows. idClicked is handled through checkedId, so the handler
// reads the group rather than the id it is given.
QWidget *TEvidente::buildPageButtons()
{
    auto *column = new QFrame(this);
    column->setFrameShape(QFrame::StyledPanel);
    column->setFixedWidth(300);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(1);
    auto *title = new QLabel(QStringLiteral("Alegeti capitolul de afisat"), column);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    for (int k = 1; k <= PageCount; ++k) {
        auto *b = new QPushButton(column);
        b->setObjectName(QStringLiteral("But%1").arg(k));
        b->setText(ChapterCatalogue::instance().pageCaption(k));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // The checked button is not bold: its caption keeps its width and shows whole.
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 6px; }"
                                        "QPushButton:checked { background: #365F9C; color: white; }"));
        b->setEnabled(k == 1);

        m_pageButtons->addButton(b, k);
        But << b;
        layout->addWidget(b);
    }
    connect(m_pageButtons, &QButtonGroup::idClicked, this, [this](int) { But1Click(); });
    layout->addStretch();

    // Panel9 holds the progress bar under the buttons and stays hidden until showBar.
    Panel9 = new QFrame(column);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto *barLayout = new QVBoxLayout(Panel9);
    barLayout->setContentsMargins(0, 0, 0, 0);
    Bar = new QProgressBar(Panel9);
    barLayout->addWidget(Bar);
    Panel9->hide();
    layout->addWidget(Panel9);
    return column;
}

// ---- opening and closing -------------------------------------------------------------------

void TEvidente::openRegister()
{
    // The previous edition's register is taken over before the register is first shown; while
    // it runs, or when it was resumed, the window stays closed.
    TakeOverWindows takeOver(this);
    if (OfferTakeOverAtOpening(m_ctx, takeOver))
        return;
    prepareRegister();
    exec();
    afterClose();
}

void TEvidente::prepareRegister()
{
    m_readOnly = m_ctx.ReadOnly;
    for (const auto &entry : m_pages)
        entry.second->applyRights(m_readOnly);
    m_year = m_ctx.selectedYear;
    EroPanel->clear();
    EroPanel->hide();
    // m_page is 0 while the list prepares, so a household refresh this sets off loads no chapter
    // page. The list page becomes the shown page only afterwards.
    m_page = 0;
    m_pageSwitch.reset();
    m_scroll.reset();
    m_listPage->prepare();
    But[0]->setChecked(true);
    Pages->setCurrentIndex(0);
    m_page = 1;
}

void TEvidente::showHousehold(const QString &locality, int type, int volume, qint64 idid, int page)
{
    prepareRegister();
    m_listPage->SelectVolume(locality, QString::number(type), QString::number(volume));
    // The chapter page opens only when the household is in the list, the page is above 1 and its
    // button is enabled; page 5, for example, needs But[4] enabled. ClosePage first stores what
    // the list page holds.
    if (selectHousehold(idid) && page > 1 && But[page - 1]->isEnabled()) {
        ClosePage();
        LoadChapterPage(page);
    }
    exec();
    afterClose();
}

void TEvidente::afterClose()
{
    ClosePage();
    m_list->clear();
    ListaMembriM->clear();
}

void TEvidente::afterListOpen()
{
    const bool rows = m_list->count() > 0;
    // Buttons 2 to PageCount follow the list and are enabled only when it has rows and a real page
    // exists. Button 1 is never changed here.
    for (int k = 2; k <= PageCount; ++k)
        But[k - 1]->setEnabled(rows && pageAt(k));
    PozAfis->setText(QString::number(m_list->count()));
}

int TEvidente::currentRow() const
{
    return m_listPage->currentRow();
}

void TEvidente::selectRow(int row)
{
    m_listPage->selectRow(row);
}

bool TEvidente::selectHousehold(qint64 idid)
{
    const int row = m_list->rowOf(idid);
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

qint64 TEvidente::currentIdid() const
{
    const int row = currentRow();
    return row >= 0 ? m_list->idid(row) : -1;
}

// Does nothing on an empty list and clamps to its ends. With 10 rows: previous on row 0 stays on
// 0, next on row 9 stays on 9, and next with no row selected (-1) goes to row 0.
void TEvidente::navigate(int which)
{
    const int last = m_list->count() - 1;
    if (last < 0)
        return;
    const int row = currentRow();
    switch (which) {
    case 0:
        selectRow(0);
        break;
    case 1:
        selectRow(qMax(0, row - 1));
        break;
    case 2:
        selectRow(qMin(last, row + 1));
        break;
    default:
        selectRow(last);
        break;
    }
}

// The member list is rewritten from MemberLines for the current year and scrolled to its top, then
// the summary follows the row. A shown chapter page above 1 first stores its pending edits for the
// household it showed, then loads the new one, or -1 when no row is current.
void TEvidente::OxAfterScroll()
{
    m_scroll.run([this] {
        ListaMembriM->clear();
        const int row = currentRow();
        if (row >= 0)
            ListaMembriM->setPlainText(
                MemberLines(m_ctx.db, m_list->idid(row), m_year).join(QLatin1Char('\n')));
        ListaMembriM->moveCursor(QTextCursor::Start);
        ListaMembriM->verticalScrollBar()->setValue(0);
        showSummary(row);
        // A chapter page follows the household: what it holds is stored, then the new one shown.
        if (RegisterPage *shown = m_page > 1 ? pageAt(m_page) : nullptr) {
            shown->savePending();
            shown->loadHousehold(row >= 0 ? m_list->idid(row) : -1, m_year);
        }
    });
}

void TEvidente::showSummary(int row)
{
    if (row < 0) {
        for (QLabel *l : {NumeAfL, LocalitL, TipL, VolumL, PozL})
            l->clear();
        return;
    }
    NumeAfL->setText(m_list->text(row, QStringLiteral("NUMEAF")));
    LocalitL->setText(m_list->text(row, QStringLiteral("LOCALIT")));
    TipL->setText(m_list->text(row, QStringLiteral("TIPRA")));
    VolumL->setText(m_list->text(row, QStringLiteral("VOLUM")));
    // Example: POZ 12 and NRFILE 100 read 12 (100 pozitii ).
    PozL->setText(m_list->text(row, QStringLiteral("POZ")) + QStringLiteral(" (") +
                  m_list->text(row, QStringLiteral("NRFILE")) + QStringLiteral(" pozitii )"));
}

// ---- pages ----------------------------------------------------------------------------------

void TEvidente::But1Click()
{
    // checkedId is -1 when no button is down, which becomes 0. The page is closed and reloaded
    // only when the choice differs from the shown page, so clicking the shown page's button does
    // nothing.
    m_pageSwitch.run([this] {
        const int down = m_pageButtons->checkedId();
        const int k = down < 1 ? 0 : down;
        if (k != m_page) {
            ClosePage();
            LoadChapterPage(k);
        }
    });
}

// Falls back to page 1 when the number has no page, so pageAt below is never null. The button is
// checked here as well, for callers that do not come from a click.
void TEvidente::LoadChapterPage(int page)
{
    if (!pageAt(page))
        page = 1;
    But[page - 1]->setChecked(true);
    Pages->setCurrentIndex(page - 1);
    m_page = page;
    pageAt(page)->loadHousehold(currentIdid(), m_year);
}

// Stores pending edits before closing. Nothing happens for page 0 or an empty entry.
void TEvidente::ClosePage()
{
    if (RegisterPage *shown = pageAt(m_page)) {
        shown->savePending();
        shown->closePage();
    }
}

// ---- busy state -----------------------------------------------------------------------------

void TEvidente::BeginBusy(int maximum, BusyInput input)
{
    // The cursor is pushed only when not already busy, so repeated BeginBusy calls before EndBusy
    // need only one restore. The elapsed time counts from the first call.
    if (!m_busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busySince.start();
    }
    m_busy = true;
    Bar->setRange(0, qMax(1, maximum));
    Bar->setValue(0);
    // Short work that keeps the clerk's input (a cell's save) shows the wait cursor alone: the
    // bar comes only if it goes on stepping past a moment, so that what the clerk waits for is
    // the work, never a repainting of the whole window.
    if (input == BlockInput) {
        setEnabled(false);
        showBar();
    }
}

void TEvidente::StepBusy()
{
    // The bar stops at its maximum if steps run over. Once shown, it is repainted at each step;
    // otherwise it first appears when QuietBusyMs have passed since BeginBusy.
    if (Bar->value() < Bar->maximum())
        Bar->setValue(Bar->value() + 1);
    if (!Panel9->isHidden() || (m_busy && m_busySince.elapsed() >= QuietBusyMs))
        showBar();
}

void TEvidente::showBar()
{
    Panel9->show();
    repaintNow();
}

// Restores the cursor once, however many BeginBusy calls came before, and re-enables a window that
// BlockInput disabled.
void TEvidente::EndBusy()
{
    if (m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = false;
    if (Panel9->isHidden() && !testAttribute(Qt::WA_Disabled))
        return; // nothing was shown but the cursor
    Panel9->hide();
    setEnabled(true);
    repaintNow();
}

void TEvidente::setMaximum(int maximum)
{
    // At least 1, since a range of 0 to 0 makes a QProgressBar show a busy indicator instead of
    // progress.
    Bar->setRange(0, qMax(1, maximum));
}

void TEvidente::step()
{
    StepBusy();
}

void TEvidente::failed(const QString &title, const SqlError &error)
{
    // Busy state ends before the modal message, so the message is not shown under the wait cursor
    // with the window disabled. Only HouseholdGone and DatabaseReplaced lead to reloading the
    // households.
    if (m_busy)
        EndBusy();
    Mesaj(title,
          QStringLiteral("Operatia nu s-a facut, datele au ramas cum erau.") + LineBreak + error.message(),
          BtnOk, MsgError);
    if (dynamic_cast<const HouseholdGone *>(&error) || dynamic_cast<const DatabaseReplaced *>(&error))
        ReloadHouseholds();
}

void TEvidente::ReloadHouseholds()
{
    // After the page that failed has finished with the household it showed.
    QTimer::singleShot(0, this, [this] {
        if (m_ctx.db.replacedUnder()) {
            // Nothing the window shows belongs to the data now there: it closes, and the data
            // are opened again for the next time the clerk opens the register.
            try {
                m_ctx.db.reopen();
            } catch (const SqlError &e) {
                Mesaj(QStringLiteral("Date inlocuite"),
                      QStringLiteral("Datele noi nu au putut fi deschise; inchideti programul si porniti-l "
                                     "din nou.") +
                          LineBreak + e.message(),
                      BtnOk, MsgError);
            }
            reject();
            return;
        }
        if (m_listPage)
            m_listPage->RequeryHouseholds();
    });
}

// The text is painted at once between the beeps, and restarting StopErori makes the panel
// disappear five seconds after the latest error.
void TEvidente::ShowChapterError(const QString &text)
{
    EroPanel->setText(text);
    EroPanel->show();
    QApplication::beep();
    EroPanel->repaint();
    QApplication::beep();
    QApplication::beep();
    StopErori->start();
}
