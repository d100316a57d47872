#pragma once

#include <QString>
#include <QVariantList>

class Database;
class QComboBox;

// Adds to the combo's items (which the caller has emptied) every non-blank distinct value of
// the column, in ascending order, and selects the first item. The table and column must be
// known to the schema, else SqlError; see DistinctValues for the condition and its values.
void FillComboDistinct(QComboBox *combo, Database &db, const QString &table, const QString &column,
                       const QString &condition = QString(), const QVariantList &values = QVariantList());

// Selects the item equal to the text, or none (index -1).
void SelectComboText(QComboBox *combo, const QString &text);

// Widens the combo's drop-down list so that its longest item shows whole (the box itself may be
// narrower). Call again after the items change.
void FitPopupToItems(QComboBox *combo);
