#include "widgets/ui/combos.h"

#include "db/distinctvalues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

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

void FitPopupToItems(QComboBox *combo)
{
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The item's margins, the frame and room for the scroll bar of a long list.
    const int extra = 4 * combo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, combo) + 24 +
                      combo->view()->verticalScrollBar()->sizeHint().width();
    combo->view()->setMinimumWidth(widest + extra);
}
