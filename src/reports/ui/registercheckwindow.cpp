/*
 * Builds and runs the register-check dialog: a locality checklist, a run button with a progress
 * bar and summary, a read-only table of findings, and list and close buttons. prepare resets the
 * window and refills the checklist from the distinct LOCALIT values of Volume. Verifica runs
 * CheckRegister over the checked localities and keeps the findings and those localities. fillTable
 * redraws the table from the kept findings in their order, so table row r is finding r.
 * ListButClick writes the kept findings into a workbook, and CheckBeforeTotals chains prepare,
 * Verifica and exec into a yes/no answer for the totals.
 */
#include "reports/ui/registercheckwindow.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "documents/exportxlsmodel.h"
#include "documents/workbookerror.h"
#include "feedback/messages.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Verificare registru");

const QStringList Headers = {
    QStringLiteral("Gravitate"), QStringLiteral("Localitatea"), QStringLiteral("Tip"),
    QStringLiteral("Volum"),     QStringLiteral("Pozitia"),     QStringLiteral("Capul gospodariei"),
    QStringLiteral("Regula"),    QStringLiteral("Descriere"),   QStringLiteral("Valorile in dezacord")};

// Makes a table item that is selectable and enabled but lacks ItemIsEditable, so no cell can be
// edited; fillTable centres only the type, volume and position columns.
QTableWidgetItem *cell(const QString &text, bool centred = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

TVerificare::TVerificare(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TVerificare"));
    setWindowTitle(Title);
    resize(1180, 660); // with its title bar within a 1280 x 720 screen
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *choice = new QVBoxLayout;
    AnL = new QLabel(this);
    AnL->setObjectName(QStringLiteral("AnL"));
    QFont bold = AnL->font();
    bold.setBold(true);
    AnL->setFont(bold);
    choice->addWidget(AnL);
    choice->addWidget(new QLabel(QStringLiteral("Localitatile verificate (niciuna bifata: toate)"), this));
    Localitati = new QListWidget(this);
    Localitati->setObjectName(QStringLiteral("Localitati"));
    Localitati->setMaximumHeight(110);
    choice->addWidget(Localitati);
    top->addLayout(choice, 1);
    auto *run = new QVBoxLayout;
    VerificaBut = new QPushButton(QStringLiteral("&Verifica"), this);
    VerificaBut->setObjectName(QStringLiteral("VerificaBut"));
    VerificaBut->setAutoDefault(false);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    // The bar counts rules: each call of the progress hook in Verifica adds one step toward this
    // maximum, and every run starts again from zero.
    Bar->setMaximum(RegisterCheckRules().size());
    Bar->setValue(0);
    Rezumat = new QLabel(this);
    Rezumat->setObjectName(QStringLiteral("Rezumat"));
    Rezumat->setFont(bold);
    run->addWidget(VerificaBut);
    run->addWidget(Bar);
    run->addWidget(Rezumat);
    run->addStretch();
    top->addLayout(run, 1);
    layout->addLayout(top);

    Rezultate = new QTableWidget(0, Headers.size(), this);
    Rezultate->setObjectName(QStringLiteral("Rezultate"));
    Rezultate->setHorizontalHeaderLabels(Headers);
    Rezultate->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rezultate->setSelectionMode(QAbstractItemView::SingleSelection);
    Rezultate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rezultate->verticalHeader()->hide();
    Rezultate->verticalHeader()->setDefaultSectionSize(Rezultate->fontMetrics().height() + 6);
    // One width per header, nine in all; the last column is then stretched to fill whatever width
    // is left.
    const QList<int> widths = {90, 110, 40, 55, 60, 170, 100, 260, 420};
    for (int c = 0; c < widths.size(); ++c)
        Rezultate->setColumnWidth(c, widths.at(c));
    Rezultate->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Rezultate, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("Dublu-clic pe un rand arata gospodaria in registru."), this));
    buttons->addStretch();
    ListBut = new QPushButton(QStringLiteral("&Listeaza"), this);
    ListBut->setObjectName(QStringLiteral("ListBut"));
    InchideBut = new QPushButton(QStringLiteral("&Inchide"), this);
    InchideBut->setObjectName(QStringLiteral("InchideBut"));
    ListBut->setAutoDefault(false);
    InchideBut->setAutoDefault(false);
    buttons->addWidget(ListBut);
    buttons->addWidget(InchideBut);
    layout->addLayout(buttons);

    // The lambda drops the button's checked argument and the bool that Verifica returns.
    connect(VerificaBut, &QPushButton::clicked, this, [this] { Verifica(); });
    connect(ListBut, &QPushButton::clicked, this, &TVerificare::ListButClick);
    connect(InchideBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(Rezultate, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openRow(row); });
}

TVerificare::~TVerificare() = default;

// Findings, the last run's localities, the table, the summary and the bar are all cleared first,
// so rows from an earlier run never sit beside a new locality list. If the locality query throws,
// the clerk is told and the checklist stays empty.
void TVerificare::prepare(const QStringList &checked)
{
    AnL->setText(QStringLiteral("Anul: ") + m_ctx.selectedYear);
    Localitati->clear();
    m_findings.clear();
    m_localities.clear();
    fillTable();
    Rezumat->clear();
    Bar->setValue(0);
    QStringList localities;
    try {
        localities = DistinctValues(m_ctx.db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"));
    } catch (const SqlError &e) {
        Mesaj(Title, QStringLiteral("Localitatile nu au putut fi citite din baza de date.\r") + e.message(),
              BtnOk, MsgError);
    }
    for (const QString &l : localities) {
        // Blank or whitespace-only names are left out, since they could not be told apart in the
        // list.
        if (l.trimmed().isEmpty())
            continue;
        auto *item = new QListWidgetItem(l, Localitati);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Matching is by exact text: prepare({"X"}) checks only an item whose text is exactly "X",
        // with no trimming.
        item->setCheckState(checked.contains(l) ? Qt::Checked : Qt::Unchecked);
    }
    if (Localitati->count() > 0)
        Localitati->setCurrentRow(0);
    VerificaBut->setFocus();
}

void TVerificare::ShowRegisterCheck()
{
    // No locality comes in checked here, so a run without changes covers every locality.
    prepare();
    exec();
}

// An empty locality gives an empty checked list, which Verifica treats as every locality.
bool TVerificare::CheckBeforeTotals(const QString &locality)
{
    prepare(locality.isEmpty() ? QStringList{} : QStringList{locality});
    // Shown modal at once, so that the check runs in sight and exec() keeps the modality.
    setWindowModality(Qt::ApplicationModal);
    show();
    // When the check itself failed, the window is hidden without running exec and the clerk
    // decides whether to go on unchecked; No is the default.
    if (!Verifica()) {
        hide();
        return Mesaj(Title, QStringLiteral("Continuati totalizarea fara verificare?"), BtnYesNoDefaultNo,
                     MsgConfirmation) == ResYes;
    }
    exec();
    // Errors are counted after the window closes, so a re-run the clerk made inside it with other
    // localities decides the answer. For example, 3 errors ask "...gasit 3 erori..." and only Yes
    // returns true.
    const int errors = errorCount();
    if (errors == 0)
        return true;
    return Mesaj(Title,
                 QStringLiteral("Verificarea a gasit %1 erori in registru. Continuati totalizarea?")
                     .arg(errors),
                 BtnYesNoDefaultNo, MsgConfirmation) == ResYes;
}

QStringList TVerificare::checkedLocalities() const
{
    QStringList list;
    for (int i = 0; i < Localitati->count(); ++i)
        if (Localitati->item(i)->checkState() == Qt::Checked)
            list << Localitati->item(i)->text();
    return list;
}

// Only findings of severity Error are counted; for 5 findings with 2 errors the result is 2, and
// the other 3 are warnings.
int TVerificare::errorCount() const
{
    int n = 0;
    for (const CheckFinding &f : m_findings)
        n += f.severity == CheckSeverity::Error ? 1 : 0;
    return n;
}

// Both buttons stay disabled during the run so it cannot be restarted or listed half-way. Events
// are processed with user input excluded, so the summary and bar repaint while clicks wait.
bool TVerificare::Verifica()
{
    const QStringList localities = checkedLocalities();
    Bar->setValue(0);
    Rezumat->setText(QStringLiteral("Verific registrul..."));
    VerificaBut->setEnabled(false);
    ListBut->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString failure;
    try {
        m_findings =
            CheckRegister(m_ctx.db, m_ctx.selectedYear.toInt(), localities, RegisterCheckRules(), [this] {
                Bar->setValue(Bar->value() + 1);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        // The localities are kept only after a successful run, so a listing always names the
        // localities that produced the findings it writes.
        m_localities = localities;
    } catch (const SqlError &e) {
        // On failure the findings are emptied, so the table shows no rows from the run before.
        m_findings.clear();
        failure = e.message();
    }
    // The cursor is restored and the buttons re-enabled before any message, so the error dialog
    // never shows a wait cursor.
    QApplication::restoreOverrideCursor();
    VerificaBut->setEnabled(true);
    ListBut->setEnabled(true);
    fillTable();
    if (!failure.isEmpty()) {
        Rezumat->clear();
        Mesaj(Title,
              QStringLiteral("Verificarea nu s-a putut face; registrul nu a fost schimbat.\r") + failure,
              BtnOk, MsgError);
        return false;
    }
    const int errors = errorCount();
    // For example, 5 findings with 2 errors read "2 erori, 3 avertismente".
    Rezumat->setText(
        m_findings.isEmpty()
            ? QStringLiteral("Nicio problema gasita.")
            : QStringLiteral("%1 erori, %2 avertismente").arg(errors).arg(m_findings.size() - errors));
    // The first row is selected and focused, so Enter or a double-click can reach a household at
    // once.
    if (!m_findings.isEmpty()) {
        Rezultate->setCurrentCell(0, 0);
        Rezultate->setFocus();
    }
    return true;
}

void TVerificare::fillTable()
{
    // Repainting is paused while every row is rebuilt, then turned back on at the end.
    Rezultate->setUpdatesEnabled(false);
    Rezultate->clearContents();
    Rezultate->setRowCount(int(m_findings.size()));
    const QColor errorColour(255, 225, 225);
    // Each finding fills one row whose nine cells follow the header order; error rows get a light
    // red background.
    for (int r = 0; r < m_findings.size(); ++r) {
        const CheckFinding &f = m_findings.at(r);
        const QStringList texts = {SeverityText(f.severity),
                                   f.household.locality,
                                   QString::number(f.household.type),
                                   QString::number(f.household.volume),
                                   QString::number(f.household.position),
                                   f.household.head,
                                   f.code,
                                   f.text,
                                   f.figures};
        for (int c = 0; c < texts.size(); ++c) {
            QTableWidgetItem *item = cell(texts.at(c), c >= 2 && c <= 4);
            if (f.severity == CheckSeverity::Error)
                item->setBackground(errorColour);
            // Only columns 7 and 8, the description and the values in disagreement, get a tooltip,
            // since their text can outrun the column; other cells get an empty one.
            item->setToolTip(c >= 7 ? texts.at(c) : QString());
            Rezultate->setItem(r, c, item);
        }
    }
    Rezultate->setUpdatesEnabled(true);
}

void TVerificare::openRow(int row)
{
    // The row index is checked against the findings, because a table row is the finding at the
    // same index.
    if (row < 0 || row >= m_findings.size())
        return;
    Q_EMIT showHousehold(m_findings.at(row));
}

void TVerificare::ListButClick()
{
    if (m_findings.isEmpty()) {
        Mesaj(QStringLiteral("Listare Tabel"), QStringLiteral("Nu aveti ce lista!"), BtnOk, MsgError);
        return;
    }
    // The engine is created on the first listing and reused, with its progress hook keeping the
    // window painted.
    if (!m_reports) {
        m_reports = std::make_unique<TExportXLSModel>();
        m_reports->setProgressHook([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    // The program folder and town hall are set again on every listing, so each workbook uses the
    // current settings.
    m_reports->setProgramFolder(m_ctx.folders.ProgramFolder);
    m_reports->setTownHall(ReadAdminIdentity(m_ctx.settings).comuna);
    // The whole dialog is disabled while writing, so nothing can change the findings during the
    // listing.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<ReportFile> done;
    QString failure;
    try {
        // The workbook takes the localities of the last successful run, not the current
        // checkboxes.
        done = WriteRegisterCheck(m_ctx.db, *m_reports, m_ctx.folders.tempFolder(), m_findings,
                                  m_ctx.selectedYear.toInt(), m_localities, true);
    } catch (const WorkbookError &e) {
        failure = e.message();
    } catch (const SqlError &e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // An exception's text comes first. No result means the template could not be written to the
    // temp folder. A saved file that no program opened gives a warning. A result with an empty
    // path is not reported.
    if (!failure.isEmpty())
        Mesaj(QStringLiteral("Listare Tabel"), QStringLiteral("Lista nu a putut fi scrisa.\r") + failure,
              BtnOk, MsgError);
    else if (!done)
        Mesaj(QStringLiteral("Listare Tabel"),
              QStringLiteral("Modelul Verificare.xlsx nu a putut fi scris in ") +
                  QDir::toNativeSeparators(m_ctx.folders.tempFolder()) +
                  QStringLiteral("; lista nu a fost scrisa."),
              BtnOk, MsgError);
    else if (!done->path.isEmpty() && !done->opened)
        Mesaj(QStringLiteral("Listare Tabel"),
              QStringLiteral("Lista a fost salvata in ") + QDir::toNativeSeparators(done->path) +
                  QStringLiteral(", dar nu s-a gasit un program care sa o deschida."),
              BtnOk, MsgWarning);
}
