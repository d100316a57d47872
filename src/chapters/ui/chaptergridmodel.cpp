/*
 * Presents one household's chapter as a Qt table. The rows and columns come from the Chapter it
 * points to, and the values come from its own ChapterData. data() reads cell text through CellText
 * and picks colour and alignment from the row, the column's role and its value family. flags()
 * asks MayEditCell whether a cell may be edited, unless the grid is read-only. setData checks the
 * flags again, normalises the text, stores it with SetCell, and then emits dataChanged, any
 * message and cellAccepted, in that order.
 */
#include "chapters/ui/chaptergridmodel.h"

#include "chapters/cellinput.h"

#include <QColor>
#include <QDate>

const QColor ChapterGridModel::ComputedColour(228, 231, 150);
const QColor ChapterGridModel::CellColour(226, 234, 243);

// Only the chapter's address is kept, so the Chapter must outlive the model. The values start as a
// ChapterData built from that chapter.
ChapterGridModel::ChapterGridModel(const Chapter &chapter, QObject *parent)
    : QAbstractTableModel(parent), m_chapter(&chapter), m_data(chapter)
{
}

void ChapterGridModel::show(const ChapterData &data)
{
    // A reset rather than dataChanged, so attached views drop their selection and any open editor
    // along with the old values.
    beginResetModel();
    m_data = data;
    endResetModel();
}

void ChapterGridModel::refresh()
{
    // One signal covers the whole grid. ChapterGridView only repaints on a multi-cell range and
    // leaves an open editor alone.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ChapterGridModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Read-only changes only flags(), so the views are told to ask again.
    refresh();
}

int ChapterGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_chapter->rowCount();
}

int ChapterGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chapter->columns.size());
}

QVariant ChapterGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    // The catalogue numbers its rows from 1, and the model's rows from 0.
    const int number = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(m_data, column, index.row());
    case Qt::BackgroundRole: {
        const ValueFamily *f = m_chapter->familyOfColumn(column);
        // Computed rows, and columns whose family sums other values, take the computed colour.
        // Other rows alternate, and rows 0, 2, 4 and so on get CellColour.
        if (m_chapter->row(number)->isComputed() || (f && !f->sumOf.isEmpty()))
            return ComputedColour;
        return index.row() % 2 == 0 ? CellColour : QColor(Qt::white);
    }
    case Qt::TextAlignmentRole: {
        const GridColumn *c = m_chapter->column(column);
        if (c->role == ColumnRole::Code || c->role == ColumnRole::Unit)
            return int(Qt::AlignCenter);
        if (c->role == ColumnRole::Label || m_chapter->kindAt(c->family, number) == ValueKind::FreeText)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole:
        // The first column's text, usually the label, is also given as a tooltip, so a cut-off
        // label can still be read.
        return column == 0 ? QVariant(CellText(m_data, 0, index.row())) : QVariant();
    default:
        return {};
    }
}

QVariant ChapterGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return m_chapter->row(section + 1) ? m_chapter->row(section + 1)->code : QString();
    const GridColumn *c = m_chapter->column(section);
    return c ? c->titleLines().join(QLatin1Char('\n')) : QString();
}

Qt::ItemFlags ChapterGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // autoLease is passed on, so MayEditCell can refuse chapter 3's lease rows when they are
    // computed from the parcels.
    if (!m_readOnly && MayEditCell(*m_chapter, index.column(), index.row(), m_autoLease).accepted)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ChapterGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags are checked again, so a setData call made outside the editor cannot write a locked
    // cell.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const CellEntry entry =
        NormaliseCell(*m_chapter, index.column(), index.row(), value.toString(), QDate::currentDate().year());
    SetCell(m_data, index.column(), index.row(), entry.text);
    Q_EMIT dataChanged(index, index);
    if (!entry.message.isEmpty())
        Q_EMIT message(entry.message);
    // cellAccepted comes last, so a listener that saves the chapter finds the new text already in
    // the values.
    Q_EMIT cellAccepted(index.column(), index.row());
    return true;
}
