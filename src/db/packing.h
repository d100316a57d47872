#pragma once

#include <functional>

class Database;

// The steps of the weekly packing: the rewrite of the file, then each table of the list.
int PackSteps();

// Whether the weekly packing rewrites the file: when a tenth or more of it is free pages.
bool PackRewritesFile(Database &db);

// The weekly packing: the file rewritten without its free pages when enough of it is free, then
// the statistics of each table of the list gathered (the first time) or refreshed, from a sample
// of each index so that they take milliseconds; `step` runs after each of these (PackSteps() in
// all), so that the start-up's bar follows the work.
void PackTables(Database &db, const std::function<void()> &step);
