#include "widgets/ui/combos.h"

#include "db/distinctvalues.h"

#include <QComboBox>

void FillComboDistinct(QComboBox *combo, Database &db, const QString &table, const QString &column,
                       const QString &condition, const QVariantList &values)
{
    combo->addItems(DistinctValues(db, table, column, condition, values));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void SelectComboText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
