#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class KeyCounters;

// The conditions of "Liste Diverse": each names one chapter value of the year (chapter, row,
// value column) and a range, and the list of them becomes the selection of households.

// A value column a condition may test: its caption, the catalogue family it reads and the
// divisor that turns the stored integer into the unit the clerk types (1: compared as stored).
struct ConditionColumn
{
    QString caption;
    QString family;
    int divisor = 1;
};

// A chapter the condition dialog offers, with its entry text, its code ("2A") and the
// catalogue chapter it reads.
struct ConditionChapter
{
    QString entry;   // "2A  - Terenuri aflate in proprietate"
    QString code;    // "2A"
    QString chapter; // catalogue id, "2a"
    QList<ConditionColumn> columns;
    QString unit; // "HA", "BUC", ...
};

// The 16 chapters of the dialog, in its order.
const QList<ConditionChapter> &ConditionChapters();
const ConditionChapter *ConditionChapterOf(const QString &code);

// The chapter code of an entry text: before the first "-", trimmed, upper-cased.
QString ChapterCodeOfEntry(const QString &entry);

// The row labels of a chapter's grid, in row order, computed rows included.
QStringList ConditionRowLabels(const ConditionChapter &chapter);

// The divisor of a column in a row: chapter 11's values are square metres in the built-area
// rows and plain codes and years in the others.
int ConditionDivisor(const ConditionChapter &chapter, int column, int row);

// The checks of "&Am ales": the text of the balloon and which bound it points at, or nothing.
struct BoundsRefusal
{
    QString text; // empty when the bounds are accepted
    bool atMaxim = false;
};
BoundsRefusal CheckBounds(const QString &unit, double minim, double maxim);

// One condition record.
struct ListCondition
{
    qint64 idfil = 0;
    QString cap;     // chapter code, "2A"
    int rand = 0;    // row, from 1
    int coloana = 0; // value column, from 1
    QString descriere;
    double minim = 0; // 0: no lower bound
    double maxim = 0; // 0: no upper bound
};

// The condition table of one list window: a TEMP table "Filtru" of the connection, created
// empty with the object and dropped with it. Keys come from the counter "IDFIL".
class ConditionTable
{
public:
    static constexpr int MaxConditions = 1000;

    ConditionTable(Database &db, KeyCounters &counters);
    ~ConditionTable();
    ConditionTable(const ConditionTable &) = delete;
    ConditionTable &operator=(const ConditionTable &) = delete;

    // Stores a condition under the next key and returns the key. The chapter, row and column
    // must exist in the catalogue (SqlError otherwise); the description is cut to 80 characters.
    qint64 add(const ListCondition &condition);
    void remove(qint64 idfil);
    int count();
    // The conditions in IDFIL order.
    QList<ListCondition> conditions();

private:
    Database &m_db;
    KeyCounters &m_counters;
};

// A statement with its values bound in order.
struct BoundQuery
{
    QString sql;
    QVariantList values;
};

// The selection of households over the household work table (alias A): the work table's
// columns and VAL1, VAL2, ... (each condition's value in its unit), of the households that have
// a record of the year in every chapter named, with the ranges all met (or at least one met),
// ordered by locality and name. Columns and tables come from the catalogue alone and the year
// and the bounds are bound values. Raises SqlError for a condition the catalogue does not know.
BoundQuery BuildConditionQuery(const QList<ListCondition> &conditions, const QString &workTable, int year,
                               bool allMustHold);
