/*
 * Gives the program one Romanian ordering. Every comparison and sort key first folds the cedilla
 * letters into the comma letters, then uses one shared case-insensitive collator built on the
 * Romanian locale. CompareRomanian clamps the collator's result to -1, 0 or 1.
 */
#include "text/romanian.h"

#include <QCollator>
#include <algorithm>

const QLocale &RomanianLocale()
{
    static const QLocale locale(QLocale::Romanian, QLocale::Romania);
    return locale;
}

namespace {

// The cedilla forms (Ş, Ţ) that older data holds sort as the comma forms (Ș, Ț) a clerk types.
QString commaForms(QString text)
{
    text.replace(QChar(0x015E), QChar(0x0218)).replace(QChar(0x015F), QChar(0x0219));
    text.replace(QChar(0x0162), QChar(0x021A)).replace(QChar(0x0163), QChar(0x021B));
    return text;
}

const QCollator &collator()
{
    // Built once, on first use. The lambda sets case insensitivity before the collator is stored.
    static const QCollator c = [] {
        QCollator made(RomanianLocale());
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return c;
}

} // namespace

int CompareRomanian(const QString &a, const QString &b)
{
    const int collated = collator().compare(commaForms(a), commaForms(b));
    return collated < 0 ? -1 : (collated > 0 ? 1 : 0);
}

bool LessRomanian(const QString &a, const QString &b)
{
    return CompareRomanian(a, b) < 0;
}

void SortRomanian(QStringList &texts)
{
    // A stable sort, so texts that compare 0 keep their input order.
    std::stable_sort(texts.begin(), texts.end(), LessRomanian);
}

QCollatorSortKey RomanianSortKey(const QString &text)
{
    return collator().sortKey(commaForms(text));
}
