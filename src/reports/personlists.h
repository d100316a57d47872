#pragma once

#include "documents/exportxlsmodel.h"

#include <QDate>
#include <optional>

class Database;

// The person lists of the population office: the population register, persons by birth date
// and families by number of members. Each reads the year's chapter 1 of register type 1 and
// writes one workbook.

// "Evidenta populatiei": the living persons of households not cancelled, by locality (empty:
// any) and sex (0 any, 1 masculin, 2 feminin), born from `from` (ignored up to 09.01.1900) to
// `to`. The texts are those the window shows, written into the heading.
struct EviPopRequest
{
    QString locality;
    int sex = 0;
    QDate from;
    QDate to;
    QString localityText;
    QString sexText;
};

// The first date the window offers, which means "from the beginning".
QDate EviPopFirstDate();

// The list in the data folder's "EviPop.xlsx" (written there when missing). None when the
// template cannot be written or opened. Raises SqlError or WorkbookError.
std::optional<ReportFile> WriteEviPop(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                      const EviPopRequest &request, int year, bool open);

// "Lista persoane dupa varsta": per household, the number of its living persons born between the
// two dates (inclusive), into "ListaPers.xlsx" of the temporary folder (written when missing).
std::optional<ReportFile> WriteListaPers(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                         const QDate &from, const QDate &to, int year, bool open);

// "Centralizator Familii - Numar membri": per locality and number of members (deceased
// included), the number of households, into a copy of "NrMem.xlsx".
std::optional<ReportFile> WriteNrMem(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                     int year, bool open);
