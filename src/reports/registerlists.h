#pragma once

#include "documents/exportxlsmodel.h"

#include <optional>

class Database;

// Lists of the register's own places: the index of positions, the street registers and the
// property titles, each from one query over the register into one workbook.

// "Repertoar Pozitii": every position not cancelled with its name and code, by type, locality
// and name.
std::optional<ReportFile> WriteRepertoar(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                         bool open);

// "Nomenclator stradal": the households of types 1 and 3 not cancelled by street ("Dupa
// gospodarii"), or the number of them on each street ("Dupa strazi"); localities and streets in
// upper case. `townHall` fills "#LOCALITATEA".
std::optional<ReportFile> WriteStreetRegister(Database &db, TExportXLSModel &engine,
                                              const QString &tempFolder, const QString &townHall,
                                              bool byStreets, bool open);

// "Borderou Acte de proprietate - Total": the parcels of the year summed per property act and
// household, in hectares, by type, locality and name. The template is written fresh into the
// program folder; WorkbookError "Nu pot accesa fisierul ..." when an old copy cannot be replaced.
std::optional<ReportFile> WriteBordTit(Database &db, TExportXLSModel &engine, const QString &programFolder,
                                       int year, bool open);
