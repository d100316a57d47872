#pragma once

#include "chapters/chapterdata.h"

#include <QAbstractTableModel>
#include <QColor>

// A chapter of one household in a grid: the catalogue's columns and rows, the values shown by
// their kind, computed cells in their colour. An accepted cell is normalised, stored in the data
// and announced, so that the page can save the chapter.
class ChapterGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QColor ComputedColour; // (228, 231, 150)
    static const QColor CellColour;     // (226, 234, 243), every other row white

    explicit ChapterGridModel(const Chapter &chapter, QObject *parent = nullptr);

    const Chapter &chapter() const { return *m_chapter; }
    ChapterData &values() { return m_data; }
    const ChapterData &values() const { return m_data; }
    // Shows other values (a household loaded, a save's computed rows).
    void show(const ChapterData &data);
    // Everything shown again from the values held.
    void refresh();

    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // Chapter 3's lease rows are computed from the parcels (the administration setting).
    void setAutoLease(bool on) { m_autoLease = on; }
    bool autoLease() const { return m_autoLease; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The text the editor finished with: normalised, kept, announced by cellAccepted.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void cellAccepted(int column, int row);
    // A message for the error strip.
    void message(const QString &text);

private:
    const Chapter *m_chapter;
    ChapterData m_data;
    bool m_readOnly = false;
    bool m_autoLease = false;
};
