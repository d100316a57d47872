/*
 * Draws and drives the chapter grid. ChapterHeader replaces the table's horizontal header. It
 * splits each column's title into one cell per line and merges neighbouring columns' cells when
 * every level down to that cell matches. It also widens columns until each merged title fits, and
 * paints the cells itself. ChapterCellDelegate tags each editor with its cell, refuses characters
 * through FilterKey, and turns Enter, Up and Down into commit, close and moveRows. ChapterGridView
 * wires these to the model, sizes columns from their role and value kind, stretches the label
 * column, grows the label rows with that column's width, and sends refusals to the message signal.
 */
#include "chapters/ui/chaptergridview.h"

#include "chapters/catalogue.h"
#include "chapters/cellinput.h"
#include "chapters/ui/chaptergridmodel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

// ---- header ---------------------------------------------------------------------------------

ChapterHeader::ChapterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void ChapterHeader::setChapter(const Chapter &chapter)
{
    m_levels = chapter.headerLineCount();
    m_cells.clear();
    for (const GridColumn &column : chapter.columns) {
        const QStringList lines = column.titleLines();
        QList<Cell> cells;
        for (int level = 0; level < lines.size(); ++level) {
            // A blank line under text stretches the cell above it by one level. For example, with
            // three levels, the lines "A", "", "B" give A over levels 0–1 and B at level 2.
            if (lines.at(level).trimmed().isEmpty() && !cells.isEmpty()) {
                cells.last().last = level;
                continue;
            }
            cells << Cell{level, level, lines.at(level).trimmed()};
        }
        // The bottom cell always reaches the last level, so a column with fewer title lines still
        // fills the header's height.
        cells.last().last = m_levels - 1;
        m_cells << cells;
    }
    updateGeometry();
}

int ChapterHeader::lineHeight() const
{
    return fontMetrics().height() + 4;
}

QSize ChapterHeader::sizeHint() const
{
    // The height holds every level plus 4 pixels. paintEvent gives the spare pixels to the bottom
    // cells.
    return QSize(QHeaderView::sizeHint().width(), m_levels * lineHeight() + 4);
}

bool ChapterHeader::sharesCell(int a, int b, int k) const
{
    if (a < 0 || b < 0 || a >= m_cells.size() || b >= m_cells.size())
        return false;
    const QList<Cell> &x = m_cells.at(a);
    const QList<Cell> &y = m_cells.at(b);
    // Two columns share a cell at level k only when both have that level, it has text, and their
    // cells at levels 0 to k are all equal. A lower title is therefore never merged across a
    // boundary of the title above it.
    if (x.size() <= k || y.size() <= k || x.at(k).text.isEmpty())
        return false;
    for (int i = 0; i <= k; ++i)
        if (!(x.at(i) == y.at(i)))
            return false;
    return true;
}

QList<int> ChapterHeader::neededWidths(const QList<int> &widths) const
{
    QList<int> result = widths;
    const QFontMetrics fm(font());
    for (int c = 0; c < m_cells.size() && c < result.size(); ++c) {
        for (int k = 0; k < m_cells.at(c).size(); ++k) {
            // Only the column that starts a span measures it. The span then runs right for as long
            // as neighbours share the cell.
            if (sharesCell(c - 1, c, k))
                continue;
            int last = c;
            while (sharesCell(c, last + 1, k))
                ++last;
            // The text is measured on one line, with 10 pixels of margin.
            const int need = fm.horizontalAdvance(m_cells.at(c).at(k).text) + 10;
            int have = 0;
            for (int i = c; i <= last; ++i)
                have += result.at(i);
            if (need > have) {
                // The shortfall is split evenly, and the first columns take the remainder. For
                // example, need 100 over three columns of 30 gives extra 10, so the columns become
                // 34, 33 and 33. Later levels see the widened values.
                const int extra = need - have;
                const int span = last - c + 1;
                for (int i = c; i <= last; ++i)
                    result[i] += extra / span + (i - c < extra % span ? 1 : 0);
            }
        }
    }
    return result;
}

void ChapterHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int h = lineHeight();
    const int bottom = viewport()->height();
    for (int c = 0; c < m_cells.size() && c < count(); ++c) {
        if (isSectionHidden(c))
            continue;
        for (int k = 0; k < m_cells.at(c).size(); ++k) {
            if (sharesCell(c - 1, c, k))
                continue;
            int last = c;
            while (sharesCell(c, last + 1, k))
                ++last;
            const Cell &cell = m_cells.at(c).at(k);
            const int x = sectionViewportPosition(c);
            const int right = sectionViewportPosition(last) + sectionSize(last);
            const int top = cell.first * h;
            // A cell that ends at the last level runs to the viewport's bottom, so no gap is left
            // under the header.
            const int height = cell.last == m_levels - 1 ? bottom - top : (cell.last - cell.first + 1) * h;
            const QRect rect(x, top, right - x, height);
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = c;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, cell.text);
        }
    }
}

// ---- editor ---------------------------------------------------------------------------------

ChapterCellDelegate::ChapterCellDelegate(ChapterGridModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget *ChapterCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The editor records its cell, because eventFilter receives only the widget and must check
    // keys against the right column and row.
    editor->setProperty("chapterColumn", index.column());
    editor->setProperty("chapterRow", index.row());
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // The editor aligns its text as the cell shows it.
        line->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        line->setFrame(false);
    }
    return editor;
}

bool ChapterCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto *key = static_cast<QKeyEvent *>(event);
    int move = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        move = 1;
        break;
    case Qt::Key_Up:
        move = -1;
        break;
    default:
        break;
    }
    // Only unmodified keys move. The text is committed before the editor closes and before the
    // current row changes, so the value lands in the cell it was typed in. Returning true keeps
    // the key from the line edit.
    if (move != 0 && key->modifiers() == Qt::NoModifier) {
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        Q_EMIT moveRows(move);
        return true;
    }
    const QString text = key->text();
    // Each printable character goes through FilterKey. A refused one is dropped, and its message
    // is emitted through the model, which the view forwards as its own message.
    if (!text.isEmpty() && text.at(0).isPrint()) {
        const KeyVerdict v = FilterKey(m_model.chapter(), editor->property("chapterColumn").toInt(),
                                       editor->property("chapterRow").toInt(), text.at(0));
        if (!v.accepted) {
            if (!v.message.isEmpty())
                Q_EMIT m_model.message(v.message);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- view -----------------------------------------------------------------------------------

ChapterGridView::ChapterGridView(ChapterGridModel &model, QWidget *parent)
    : QTableView(parent), m_model(model), m_header(new ChapterHeader(this))
{
    // The custom header has to be set before setModel, so that it receives the model's columns.
    // setChapter then reads the titles.
    setHorizontalHeader(m_header);
    setModel(&model);
    m_header->setChapter(model.chapter());
    auto *delegate = new ChapterCellDelegate(model, this);
    setItemDelegate(delegate);
    connect(delegate, &ChapterCellDelegate::moveRows, this, &ChapterGridView::moveRows);
    connect(&model, &ChapterGridModel::message, this, &ChapterGridView::message);
    verticalHeader()->hide();
    // Rows have a fixed height. fitRowHeights alone makes wrapped labels taller.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Long labels wrap: their rows follow the width the label column gets.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0)
            fitRowHeights(size);
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing open the editor. keyPressEvent checks the cell and the key first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(true);
    setTabKeyNavigation(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitToChapter();
}

void ChapterGridView::fitToChapter()
{
    const Chapter &c = m_model.chapter();
    const QFontMetrics fm(font());
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    QList<int> widths;
    for (const GridColumn &column : c.columns) {
        int w = 0;
        switch (column.role) {
        case ColumnRole::Label:
            w = 0;
            break;
        case ColumnRole::Code:
        case ColumnRole::Unit:
            w = digit * 3 + 12;
            break;
        case ColumnRole::Value: {
            const ValueFamily *f = c.family(column.family);
            // Value columns get a width from their kind. Chapter "11" gives free text a wider
            // column.
            if (column.index == 0) // chapter 2c's owner, in the label's place
                w = 0;
            else if (f->kind == ValueKind::FreeText)
                w = c.id == QLatin1String("11") ? digit * 22 : digit * 14;
            else if (f->kind == ValueKind::AreaHaAri)
                w = digit * 5 + 10; // 12345 ha, 99.99 ari
            else
                w = digit * 8 + 8;
            break;
        }
        }
        widths << w;
    }
    // neededWidths only ever raises a width, so a title wider than its values widens the column. A
    // width of 0 becomes just the title's width.
    widths = m_header->neededWidths(widths);
    // Every column but the first is fixed. Column 0 stretches to take whatever width is left,
    // which is why the horizontal scroll bar is turned off.
    for (int i = 1; i < widths.size(); ++i) {
        m_header->setSectionResizeMode(i, QHeaderView::Fixed);
        m_header->resizeSection(i, widths.at(i));
    }
    m_header->setSectionResizeMode(0, QHeaderView::Stretch);
    m_header->setMinimumSectionSize(digit * 3);
    // Forgets the last label width, so fitRowHeights runs even if column 0 kept its width.
    m_labelWidth = -1;
    fitRowHeights(columnWidth(0));
}

void ChapterGridView::fitRowHeights(int width)
{
    // Returns early when the label width has not changed, so repeated calls from resizes and
    // header signals do nothing.
    if (width <= 0 || width == m_labelWidth)
        return;
    m_labelWidth = width;
    const Chapter &c = m_model.chapter();
    const QFontMetrics fm(font());
    const int single = verticalHeader()->defaultSectionSize();
    for (int r = 0; r < c.rowCount(); ++r) {
        const QString &label = c.rows.at(r).label;
        int h = single;
        // A label that fits in the width less 8 pixels keeps the default height. A longer one gets
        // its word-wrapped height plus 6, but never less than the default.
        if (fm.horizontalAdvance(label) > width - 8)
            h = qMax(single,
                     fm.boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, label).height() + 6);
        if (rowHeight(r) != h)
            setRowHeight(r, h);
    }
}

bool ChapterGridView::commitOpenEditor()
{
    // Returns true only when an editor was open and its text was committed. A caller can then
    // store what is being typed before it acts.
    if (state() != EditingState)
        return false;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QModelIndex ChapterGridView::firstEditable() const
{
    // Scans row by row, left to right. It returns an invalid index when no cell is editable, for
    // example when the grid is read-only.
    for (int r = 0; r < m_model.rowCount(); ++r)
        for (int c = 0; c < m_model.columnCount(); ++c)
            if (m_model.flags(m_model.index(r, c)) & Qt::ItemIsEditable)
                return m_model.index(r, c);
    return {};
}

void ChapterGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles)
{
    // A save shows its computed values while the clerk may already be typing in the next cell:
    // an open editor keeps his keys, and what it holds is stored when he leaves it.
    if (topLeft != bottomRight) {
        viewport()->update();
        return;
    }
    // A single cell, as setData announces it, takes the base path, which also reloads an editor
    // open on that cell.
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

void ChapterGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Stretching column 0 changes its width along with the view, so the wrapped label heights are
    // redone.
    fitRowHeights(columnWidth(0));
}

void ChapterGridView::moveRows(int by)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The move is held inside the grid, so Down on the last row stays there.
    const int row = qBound(0, current.row() + by, m_model.rowCount() - 1);
    setCurrentIndex(m_model.index(row, current.column()));
}

void ChapterGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (state() != EditingState && current.isValid()) {
        // Outside an editor, an unmodified Enter moves down rather than opening the cell.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            moveRows(1);
            return;
        }
        const QString text = event->text();
        // A printable key would open the editor through AnyKeyPressed, so the cell and the key are
        // both checked first. The cell's message wins over the key's. A refused key is swallowed
        // and no editor opens.
        if (!text.isEmpty() && text.at(0).isPrint() && !m_model.readOnly()) {
            const Chapter &c = m_model.chapter();
            const KeyVerdict may = MayEditCell(c, current.column(), current.row(), m_model.autoLease());
            const KeyVerdict key = FilterKey(c, current.column(), current.row(), text.at(0));
            const QString message = !may.message.isEmpty() ? may.message : key.message;
            if (!may.accepted || !key.accepted) {
                if (!message.isEmpty())
                    Q_EMIT m_model.message(message);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

bool ChapterGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A double-click on a locked cell only shows why it is locked. The base edit still runs, and
    // flags() keeps it from opening an editor.
    if (trigger == DoubleClicked && index.isValid() && !m_model.readOnly()) {
        const KeyVerdict may =
            MayEditCell(m_model.chapter(), index.column(), index.row(), m_model.autoLease());
        if (!may.message.isEmpty())
            Q_EMIT m_model.message(may.message);
    }
    return QTableView::edit(index, trigger, event);
}
