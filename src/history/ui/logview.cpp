/*
 * A modal dialog that lists the change history in a read-only four-column grid and marks the
 * current row with an arrow in the narrow row header. ShowChangeHistory loads the rows from the
 * context's database, runs the dialog and empties the model when it closes. The current-row signal
 * of the selection model moves the marker, and every show or resize refits the columns.
 */
#include "history/ui/logview.h"

#include "context/appcontext.h"
#include "history/changehistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString CurrentRowMark = QStringLiteral("\u25B6");

QStandardItem *Cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

TLogView::TLogView(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TLogView"));
    setWindowTitle(QStringLiteral("Istoric modificari date"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Header = new QLabel(QStringLiteral("Ultimele actiuni facute in program"), this);
    QFont bold = Header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    Header->setFont(bold);
    Header->setAlignment(Qt::AlignCenter);

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Ora"),
                                        QStringLiteral("Actiunea"), QStringLiteral("Operator")});
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(false);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The row header is the indicator column: it marks the current row.
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->verticalHeader()->setFixedWidth(18);
    // Each change of current row, by keyboard or by mouse, moves the marker through
    // markCurrentRow.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { markCurrentRow(current.row()); });

    CloseBut = new QPushButton(QStringLiteral("&Inchide"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBut);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Header);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(1000, 560);
}

void TLogView::load(Database &db)
{
    clear();
    const QList<LogEntry> entries = ReadChangeHistory(db);
    for (const LogEntry &e : entries)
        m_model->appendRow({Cell(e.date.toString(QStringLiteral("dd.MM.yyyy")), Qt::AlignHCenter),
                            Cell(e.time, Qt::AlignHCenter), Cell(e.action, Qt::AlignLeft),
                            Cell(e.user, Qt::AlignLeft)});
    // Empty labels replace the default row numbers, so the header shows only the marker.
    m_model->setVerticalHeaderLabels(QStringList(m_model->rowCount(), QString()));
    // Making the first row current emits currentRowChanged, which places the marker; an empty log
    // has no current row and no marker.
    if (m_model->rowCount() > 0)
        Grid->setCurrentIndex(m_model->index(0, 0));
}

void TLogView::clear()
{
    m_model->removeRows(0, m_model->rowCount());
    // Resetting the marked row keeps markCurrentRow from writing to a row that no longer exists.
    m_marked = -1;
}

void TLogView::ShowChangeHistory()
{
    load(m_ctx.db);
    Grid->setFocus();
    exec();
    // The rows are dropped after exec returns; the next showing reloads them.
    clear();
}

void TLogView::markCurrentRow(int row)
{
    // The old marker is blanked only while its row exists. A row of -1, from an invalid index,
    // clears the marker and sets no new one.
    if (m_marked >= 0 && m_marked < m_model->rowCount())
        m_model->setHeaderData(m_marked, Qt::Vertical, QString());
    m_marked = row;
    if (row >= 0)
        m_model->setHeaderData(row, Qt::Vertical, CurrentRowMark);
}

void TLogView::fitColumns()
{
    Grid->resizeColumnToContents(0);
    Grid->resizeColumnToContents(1);
    // The action takes about two thirds of the grid, or what its texts need to show whole (the
    // row number at their end included); the operator the narrow rest.
    Grid->resizeColumnToContents(2);
    // Example: a viewport 900 pixels wide gives the action column 600 pixels unless its contents
    // need more; the stretched last column takes the rest.
    Grid->setColumnWidth(2, qMax(Grid->viewport()->width() * 2 / 3, Grid->columnWidth(2)));
}

void TLogView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fitted after the base show, when the viewport has its real width.
    fitColumns();
}

void TLogView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}
