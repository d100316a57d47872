#pragma once

#include "documents/exportxlsmodel.h"

#include <optional>

class Database;

// "PAID - Lista Constructiilor cu destinatia locuinta": one row per dwelling of chapter 11
// (buildings a) to d) with a built area) for the disaster-insurance pool, written cell by cell.

// The town hall as the list names it.
struct PaidTownHall
{
    QString county;
    QString locality;
    bool commune = true; // "COMUNA": rural
};

// The owner's surname and first name from the head of household's name: the initial and its
// full stop are taken out ("POPESCU I. ION" -> "POPESCU", "ION"); without a blank the whole name
// is the surname. Both upper-cased where the list wants them.
QPair<QString, QString> PaidNameParts(const QString &nume1);

// Writes "Paid.xlsx" fresh into the program folder (WorkbookError "Nu pot accesa fisierul ..."
// when an old copy cannot be replaced), fills it for the year and saves it as a "Rap" workbook,
// opened when asked; the template file is removed. Raises SqlError or WorkbookError.
std::optional<ReportFile> WritePaid(Database &db, TExportXLSModel &engine, const QString &programFolder,
                                    const PaidTownHall &townHall, int year, bool open);
