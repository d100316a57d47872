/*
 * Lists stored certificates through a CertificateLedger, filtered by the boxes along the top. Each
 * change to a filter box calls Refresh, which asks the ledger for the matching entries, keeps them
 * in m_entries and rebuilds the table from them, so row r of the table is always entry r of
 * m_entries. Reprint and cancel act on the certificate number of the selected row, export runs the
 * ledger's export with the current filter, and a successful or rejected cancel refreshes the list.
 * Database failures arrive as SqlError and are shown in a message box, leaving the window open.
 */
#include "reports/ui/certificateledger.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "files/documents.h"
#include "reports/ui/reportrun.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/numericedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Registrul adeverintelor");

// With autoDefault off, Enter typed in a filter or reason box never presses one of these buttons.
QPushButton *button(QWidget *parent, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    return item;
}

// An invalid date, such as an entry that was never cancelled, shows as an empty cell.
QString dayText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A cancelled entry joins the cancellation day, who cancelled it and the reason into the one
// "Starea" cell.
QString stateText(const LedgerEntry &e)
{
    if (!e.cancelled)
        return QStringLiteral("valabila");
    return QStringLiteral("anulata la %1 (%2): %3").arg(dayText(e.cancelledOn), e.cancelledBy, e.reason);
}

} // namespace

TRegistruAdeverinte::TRegistruAdeverinte(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_ledger(ctx)
{
    setWindowTitle(Title);
    // Whole numbers of up to 10 digits; the box starts empty, which filter() turns into number 0.
    NrFiltru = new TNumericF(this);
    NrFiltru->setMaskInt(10);
    NrFiltru->setMaskZec(0);
    NrFiltru->setMaximumWidth(100);
    NrFiltru->clear(); // no number asked: every certificate
    DeLa = new DateBox(this);
    PanaLa = new DateBox(this);
    Nume = new QLineEdit(this);
    Nume->setMaxLength(80);
    Localitate = new QLineEdit(this);
    Localitate->setMaxLength(40);
    // The nine headers must stay in the same order as the column indices Refresh writes with
    // setItem.
    Lista = new QTableWidget(0, 9, this);
    Lista->setHorizontalHeaderLabels(
        {QStringLiteral("Numar"), QStringLiteral("Data"), QStringLiteral("Titularul"),
         QStringLiteral("Localitatea"), QStringLiteral("Vol."), QStringLiteral("Poz."),
         QStringLiteral("Tipul adeverintei"), QStringLiteral("Statia"), QStringLiteral("Starea")});
    // Read-only cells and single whole-row selection, so currentRow always names one ledger entry.
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->verticalHeader()->hide();
    Lista->horizontalHeader()->setStretchLastSection(true);
    Motiv = new QLineEdit(this);
    Motiv->setMaxLength(120);
    Motiv->setPlaceholderText(QStringLiteral("motivul anularii"));
    RetiparireBut = button(this, QStringLiteral("&Retipareste"));
    AnulareBut = button(this, QStringLiteral("A&nuleaza"));
    ExportBut = button(this, QStringLiteral("&Export in Excel"));
    CloseBut = button(this, QStringLiteral("&Inchide"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Numarul"), this));
    filters->addWidget(NrFiltru);
    filters->addWidget(new QLabel(QStringLiteral("din data"), this));
    filters->addWidget(DeLa);
    filters->addWidget(new QLabel(QStringLiteral("pana la"), this));
    filters->addWidget(PanaLa);
    filters->addWidget(new QLabel(QStringLiteral("Nume"), this));
    filters->addWidget(Nume, 2);
    filters->addWidget(new QLabel(QStringLiteral("Localitatea"), this));
    filters->addWidget(Localitate, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RetiparireBut);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("Motivul"), this));
    bottom->addWidget(Motiv, 1);
    bottom->addWidget(AnulareBut);
    bottom->addSpacing(16);
    bottom->addWidget(ExportBut);
    bottom->addWidget(CloseBut);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Lista, 1);
    layout->addLayout(bottom);
    resize(1100, 560);

    // Every filter edit reruns the query at once; there is no separate search button.
    connect(NrFiltru, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(DeLa, &DateBox::dateChanged, this, [this] { Refresh(); });
    connect(PanaLa, &DateBox::dateChanged, this, [this] { Refresh(); });
    connect(Nume, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(Localitate, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(RetiparireBut, &QPushButton::clicked, this, &TRegistruAdeverinte::ReprintClick);
    connect(AnulareBut, &QPushButton::clicked, this, &TRegistruAdeverinte::CancelClick);
    connect(ExportBut, &QPushButton::clicked, this, &TRegistruAdeverinte::ExportClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    // The first click of the double-click has already made that row current, so the reprint takes
    // the clicked certificate.
    connect(Lista, &QTableWidget::cellDoubleClicked, this, [this] { ReprintClick(); });
}

void TRegistruAdeverinte::ShowLedger()
{
    // Cancelling needs full rights; a read-only clerk may look, reprint and export.
    AnulareBut->setEnabled(!m_ctx.ReadOnly);
    Motiv->setEnabled(!m_ctx.ReadOnly);
    // The list is filled before exec so it is on screen when the window opens; with all filters
    // empty it holds the whole ledger.
    Refresh();
    NrFiltru->setFocus();
    exec();
}

LedgerFilter TRegistruAdeverinte::filter() const
{
    LedgerFilter f;
    // Empty or non-numeric text converts to 0, which asks for every number; " 17 " gives 17.
    f.number = NrFiltru->text().trimmed().toLongLong();
    // An empty date box leaves its end of the range open.
    f.from = DeLa->isEmpty() ? QDate() : DeLa->date();
    f.to = PanaLa->isEmpty() ? QDate() : PanaLa->date();
    f.name = Nume->text();
    f.locality = Localitate->text();
    return f;
}

void TRegistruAdeverinte::Refresh()
{
    // Read before the table is rebuilt, so the same certificate is selected again after a refresh
    // if it is still listed.
    const qint64 selected = selectedNumber();
    try {
        m_entries = m_ledger.List(filter());
    } catch (const SqlError &e) {
        // On a read error the table empties instead of keeping rows from the previous query.
        m_entries.clear();
        Mesaj(Title, QStringLiteral("Registrul adeverintelor nu poate fi citit.\r") + e.message(), BtnOk,
              MsgError);
    }
    Lista->setRowCount(int(m_entries.size()));
    const Qt::Alignment centre = Qt::AlignCenter;
    for (int r = 0; r < m_entries.size(); ++r) {
        const LedgerEntry &e = m_entries[r];
        Lista->setItem(r, 0, cell(QString::number(e.number), Qt::AlignRight | Qt::AlignVCenter));
        Lista->setItem(r, 1, cell(dayText(e.date), centre));
        Lista->setItem(r, 2, cell(e.titular));
        Lista->setItem(r, 3, cell(e.localit));
        Lista->setItem(r, 4, cell(QString::number(e.volum), centre));
        Lista->setItem(r, 5, cell(QString::number(e.poz), centre));
        Lista->setItem(r, 6, cell(e.type));
        Lista->setItem(r, 7, cell(e.station));
        Lista->setItem(r, 8, cell(stateText(e)));
        // Cancelled rows are drawn dark red across all nine columns.
        if (e.cancelled)
            for (int c = 0; c < Lista->columnCount(); ++c)
                Lista->item(r, c)->setForeground(Qt::darkRed);
        if (e.number == selected)
            Lista->selectRow(r);
    }
    Lista->resizeColumnsToContents();
    // When no row is current, the first is selected so reprint and cancel have a target; an empty
    // list leaves none, and selectedNumber then gives 0.
    if (Lista->currentRow() < 0 && !m_entries.isEmpty())
        Lista->selectRow(0);
}

qint64 TRegistruAdeverinte::selectedNumber() const
{
    const int row = Lista->currentRow();
    // The row must be a valid index into m_entries; callers treat a result of 0 or less as no
    // choice.
    return row >= 0 && row < m_entries.size() ? m_entries[row].number : 0;
}

void TRegistruAdeverinte::ReprintClick()
{
    const qint64 number = selectedNumber();
    if (number <= 0) {
        WarnAt(Lista, QStringLiteral("Alegeti adeverinta din lista!"));
        return;
    }
    QString error;
    QString path;
    // A failed reprint comes back either as an empty path with error text or as an SqlError; both
    // end in the same message below.
    try {
        path = m_ledger.Reprint(number, &error);
    } catch (const SqlError &e) {
        error = e.message();
    }
    if (path.isEmpty()) {
        Mesaj(Title, QStringLiteral("Adeverinta nr. %1 nu a putut fi retiparita.\r").arg(number) + error,
              BtnOk, MsgError);
        return;
    }
    ShowDocument(path);
}

void TRegistruAdeverinte::CancelClick()
{
    // Repeats the rights check because only ShowLedger disables the button, and this method can be
    // called directly.
    if (m_ctx.ReadOnly)
        return;
    const qint64 number = selectedNumber();
    if (number <= 0) {
        WarnAt(Lista, QStringLiteral("Alegeti adeverinta din lista!"));
        return;
    }
    // Simplified text makes a reason of only spaces count as empty.
    if (Motiv->text().simplified().isEmpty()) {
        WarnAt(Motiv, QStringLiteral("Scrieti motivul anularii!"));
        return;
    }
    if (Mesaj(Title,
              QStringLiteral("Doriti sa anulati adeverinta nr. %1?\rEa ramane in registru ca anulata, iar "
                             "numarul ei nu va mai fi dat altei adeverinte.")
                  .arg(number),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    CertificateLedger::CancelResult result;
    try {
        result = m_ledger.Cancel(number, Motiv->text());
    } catch (const SqlError &e) {
        Mesaj(Title, QStringLiteral("Adeverinta nr. %1 nu a fost anulata.\r").arg(number) + e.message(),
              BtnOk, MsgError);
        return;
    }
    switch (result) {
    case CertificateLedger::CancelResult::Cancelled:
        // The reason is cleared only after a real cancellation; on any other outcome the typed
        // text stays for another try.
        Motiv->clear();
        break;
    case CertificateLedger::CancelResult::AlreadyCancelled:
        Mesaj(Title, QStringLiteral("Adeverinta nr. %1 era deja anulata.").arg(number), BtnOk,
              MsgInformation);
        break;
    case CertificateLedger::CancelResult::NotFound:
        Mesaj(Title, QStringLiteral("Adeverinta nr. %1 nu mai este in registru.").arg(number), BtnOk,
              MsgError);
        break;
    case CertificateLedger::CancelResult::NoReason:
        WarnAt(Motiv, QStringLiteral("Scrieti motivul anularii!"));
        // Nothing changed, so the list is not read again.
        return;
    }
    // Shows the new state, or drops an entry that has left the ledger.
    Refresh();
}

void TRegistruAdeverinte::ExportClick()
{
    // The workbook gets the certificates selected by the filter boxes as they are now, read once
    // for the whole export.
    const LedgerFilter f = filter();
    RunListReport(m_ctx, Title,
                  [this, &f](TExportXLSModel &engine) { return m_ledger.Export(engine, f, true); });
}
