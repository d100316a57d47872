#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class ChapterGridModel;
struct Chapter;

// The grid's header: the catalogue's titles on several lines, adjacent columns whose upper
// lines are equal under one merged cell, an empty line continuing the cell above it.
class ChapterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ChapterHeader(QWidget *parent = nullptr);
    void setChapter(const Chapter &chapter);
    QSize sizeHint() const override;
    // The widths the columns need so that every header cell shows its whole text.
    QList<int> neededWidths(const QList<int> &widths) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Cell
    {
        int first;
        int last;
        QString text;
        bool operator==(const Cell &o) const { return first == o.first && last == o.last && text == o.text; }
    };
    bool sharesCell(int a, int b, int k) const;
    int lineHeight() const;

    QList<QList<Cell>> m_cells; // per column, top to bottom
    int m_levels = 1;
};

// The editor of a chapter cell: a line that takes only what the keystroke filter allows;
// Enter and the up and down arrows accept the value and move to the next or previous row.
class ChapterCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ChapterCellDelegate(ChapterGridModel &model, QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

Q_SIGNALS:
    void moveRows(int by);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    ChapterGridModel &m_model;
};

// The one view of every chapter grid.
class ChapterGridView : public QTableView
{
    Q_OBJECT
public:
    explicit ChapterGridView(ChapterGridModel &model, QWidget *parent = nullptr);
    ChapterGridModel &chapterModel() { return m_model; }
    // Column widths and row heights for the chapter's labels and titles.
    void fitToChapter();
    // Accepts the text of the cell editor still open, as if the clerk had pressed Enter where he
    // stands; false when no editor was open.
    bool commitOpenEditor();
    // The first cell the clerk can type into, top to bottom, left to right (invalid when none).
    QModelIndex firstEditable() const;

Q_SIGNALS:
    void message(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveRows(int by);
    // Row heights for the label column's width.
    void fitRowHeights(int width);

    ChapterGridModel &m_model;
    ChapterHeader *m_header;
    int m_labelWidth = -1;
};
