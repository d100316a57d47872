#pragma once

#include "chapters/catalogue.h"

#include <initializer_list>

// Helpers with which the chapter data files describe each chapter in the words of the printed
// register: its columns left to right, its row labels top to bottom, its formulas and raises.

// A formula written as the register writes it: Sum().add(2, 17), Sum().add(1).add(2).sub(9).
class Sum
{
public:
    Sum &add(int row);
    Sum &add(int from, int to); // every row from `from` to `to`, both included
    Sum &sub(int row);
    Sum &sub(int from, int to);
    const Formula &formula() const { return m_formula; }

private:
    Formula m_formula;
};

// A chapter with its label column (titled labelTitle) and its code column "cod".
Chapter NewChapter(const QString &id, int page, const QString &table, const QString &grid,
                   const QString &labelTitle);
// An AreaHaAri family shown in two grid columns.
void AddArea(Chapter &c, const QString &family, const QString &haTitle, const QString &ariTitle);
// A family shown in one grid column.
void AddValue(Chapter &c, const QString &family, const QString &title, ValueKind kind);
// A read-only text column that belongs to no family (chapter 11's "U.M.").
void AddUnitColumn(Chapter &c, const QString &title);
// Rows 1, 2, ... with their codes and these labels.
void SetRows(Chapter &c, const QStringList &labels);
// Row `row` becomes computed by the formula; computed rows are evaluated in the order given.
void Compute(Chapter &c, int row, const Sum &sum);
void Raise(Chapter &c, int row, std::initializer_list<int> to);
// A family computed in every row as the sum of other families (chapter 2a's TOT).
void ComputeFamily(Chapter &c, const QString &family, const QStringList &sumOf);

// The chapters, one builder each, in page order.
Chapter Cap2aChapter();
Chapter Cap2cChapter();
Chapter Cap3Chapter();
Chapter Cap4aChapter();
Chapter Cap4bChapter();
Chapter Cap4cChapter();
Chapter Cap5aChapter();
Chapter Cap5bChapter();
Chapter Cap5cChapter();
Chapter Cap5dChapter();
Chapter Cap6Chapter();
Chapter Cap7Chapter();
Chapter Cap8Chapter();
Chapter Cap9Chapter();
Chapter Cap10aChapter();
Chapter Cap10bChapter();
Chapter Cap11Chapter();

// The pages 4 to 23 of the register window.
QList<ChapterPage> ChapterPages();
