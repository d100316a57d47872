#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;

// The yearly statistical form "R.AGR.": the number of positions, the machinery of chapter 9 and
// the farm buildings of chapter 11 rows 13 to 17, each in three columns by the register type of
// the household's volume (1; 2; 3 and 4). Cancelled positions count nowhere.

// The town hall the form names.
struct StatFormHeading
{
    QString commune;   // [UAT]
    QString fiscal;    // [CF]
    QString county;    // [JUDET]
    int countyIndex{}; // place in the county list counted from 0; [CS] is it plus 1, two digits
};

// The form's placeholders and values in the order they are added: heading, "[001]" to
// "[003]", "[C<t>L<n>]" for the 61 machinery rows, "[C<t>R<k>]" for the 5 building rows.
// Positions count whatever the year; the sums are those of the year. Raises SqlError.
QList<QPair<QString, QString>> StatisticalFormPairs(Database &db, const StatFormHeading &heading, int year);

// The whole run: writes the carried model into `workFile`, fills it through the RTF engine into
// the first free "RapStat<n>.rtf" under `outputBase`'s folder, deletes `workFile` and returns
// the document's path; empty when the model or the document cannot be written. Raises SqlError
// and RtfError.
QString BuildStatisticalForm(Database &db, const StatFormHeading &heading, int year, const QString &workFile,
                             const QString &outputBase);
