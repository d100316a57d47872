#pragma once

#include "reports/templategen/bookwriter.h"

#include <string>
#include <vector>

// A template workbook and the resource it is carried as (":/<type>/<name>").
struct TemplateBook
{
    std::string type;  // "model", "modelt"
    std::string name;  // "opis"
    std::string title; // the document title
    std::vector<SheetPlan> sheets;
};

std::vector<TemplateBook> ListBooks(); // the list templates of the reports
TemplateBook TotalsBook();             // "ModelTotal": the totals per chapter
TemplateBook EmptyModelBook();         // "Model2010": the empty model for data entry
