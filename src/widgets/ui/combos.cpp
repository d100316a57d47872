#include "widgets/ui/combos.h"

#include "db/distinctvalues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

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
    // Of a long list (tens of thousands of names) only the longest texts are measured: the widest
    // is among them, and measuring every one would hold the window for a noticeable time.
    constexpr int Measured = 200;
    QList<QPair<qsizetype, int>> lengths;
    lengths.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        lengths.append({combo->itemText(i).size(), i});
    if (lengths.size() > Measured) {
        std::nth_element(lengths.begin(), lengths.begin() + Measured, lengths.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        lengths.resize(Measured);
    }
    int widest = 0;
    for (const auto &[length, i] : std::as_const(lengths))
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The item's margins, the frame and room for the scroll bar of a long list.
    const int extra = 4 * combo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, combo) + 24 +
                      combo->view()->verticalScrollBar()->sizeHint().width();
    combo->view()->setMinimumWidth(widest + extra);
}
