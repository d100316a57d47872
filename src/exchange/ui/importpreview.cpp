/*
 * Builds a reusable confirmation dialog for imports. The constructor lays out a bold heading,
 * plain-text figures, a read-only detail table and two buttons. prepare fills these for one
 * import, and Confirm runs the modal loop. Importa accepts and Renunt rejects. Cancel is the
 * default button and also gets focus, so Enter declines.
 */
#include "exchange/ui/importpreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TImportPreview::TImportPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportPreview"));
    Heading = new QLabel(this);
    Heading->setWordWrap(true);
    QFont bold = Heading->font();
    bold.setBold(true);
    Heading->setFont(bold);
    Figures = new QLabel(this);
    // Plain text, so the figure lines are shown literally even if they contain markup-like
    // characters.
    Figures->setTextFormat(Qt::PlainText);
    Details = new QTableWidget(this);
    Details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Details->setSelectionBehavior(QAbstractItemView::SelectRows);
    Details->verticalHeader()->hide();
    ImportBut = new QPushButton(QStringLiteral("&Importa"), this);
    CancelBut = new QPushButton(QStringLiteral("&Renunt"), this);
    ImportBut->setAutoDefault(false);
    CancelBut->setDefault(true);
    connect(ImportBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportBut);
    buttons->addWidget(CancelBut);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Heading);
    layout->addWidget(Figures);
    layout->addWidget(Details, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

void TImportPreview::prepare(const QString &title, const QString &heading, const QStringList &figures,
                             const QStringList &headers, const QList<QStringList> &rows)
{
    setWindowTitle(title);
    Heading->setText(heading);
    Figures->setText(figures.join(QLatin1Char('\n')));
    // clear removes both the items and the header labels, so a window prepared twice keeps nothing
    // from the previous import.
    Details->clear();
    Details->setColumnCount(int(headers.size()));
    Details->setHorizontalHeaderLabels(headers);
    Details->setRowCount(int(rows.size()));
    // Cells beyond the header count are dropped, and short rows leave empty cells; e.g. with three
    // headers, a row of four strings fills only three columns.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
            Details->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    Details->resizeColumnsToContents();
    // The table is hidden when there are no rows, and adjustSize then shrinks the window to what
    // remains.
    Details->setVisible(!rows.isEmpty());
    adjustSize();
    CancelBut->setFocus();
}

bool TImportPreview::Confirm()
{
    return exec() == QDialog::Accepted;
}
