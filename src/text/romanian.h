#pragma once

#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringList>

// The town hall's language where Qt speaks it: the names of months and days in calendars and
// file dialogs. Numbers keep the program's own format (QLocale::c(), "." as decimal point).
const QLocale &RomanianLocale();

// The one order of names and localities in the program: Romanian collation (Ş after S, Ă after
// A, case and the two spellings of the comma letters alike), so that "SAT" < "ŞTEFĂNEŞTI" <
// "TOPOLOG". Texts that collate alike compare 0; the sorts keep their order then.
int CompareRomanian(const QString &a, const QString &b);
bool LessRomanian(const QString &a, const QString &b);
void SortRomanian(QStringList &texts);

// A text's place in that order as a key worked out once: two keys compare as CompareRomanian
// compares their texts, without collating again (a long list is sorted by keys in a fraction of
// the time).
QCollatorSortKey RomanianSortKey(const QString &text);
