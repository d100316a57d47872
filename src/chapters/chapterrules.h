#pragma once

#include "chapters/chapterdata.h"

#include <QStringList>

// The cell whose value was accepted last (grid column and row, counted from 0).
struct EditedCell
{
    int column = -1;
    int row = -1;
};

// What the rules read outside the chapter itself.
struct RuleInputs
{
    // Chapter 2a row 09 LOC of the household and year, in square metres (chapter 4c's check).
    qint64 familyGardens = 0;
};

// Applies the chapter's rules before a save, in their order: rows raised to the rows they
// contain, every computed row and family, limits. Returns the warnings for the error strip, in
// the order they arise (the last one is what the clerk reads); none of them stops the save.
QStringList ApplyChapterRules(ChapterData &data, const EditedCell &edited, const RuleInputs &inputs = {});

// Each computed row of the chapter by its formula, in the catalogue's order, in every family
// that is not itself a sum of families.
void ComputeRows(ChapterData &data);
