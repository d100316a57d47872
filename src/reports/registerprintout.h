#pragma once

#include "documents/exportxlsmodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The register printout of one household position ("Listeaza Registrul Agricol"): the register
// form (template RA, or RA2Pag for the first two pages) filled with the identification, the
// members and chapters 2a to 13, the five years side by side, as an RTF document; parcels that
// do not fit on the form go to the continuation workbook "Alonja", members and forest rows that
// do not fit go to a continuation page at the end of the document.

// The position chosen in "Listare Registru Agricol".
struct RegisterPosition
{
    QString locality;
    int type = 1;
    int volume = 0;
    int position = 0;
};

// The household at the position (not cancelled or cancelled alike), or none.
std::optional<qint64> FindRegisterHousehold(Database &db, const RegisterPosition &position);

// How the form is filled.
struct RegisterLayout
{
    int continuationFrom = 15; // the first parcel row that goes to the continuation sheet
    bool twoPages = false;     // "Listeaza doar primele doua pagini": chapters 4b to 13 are not read
};

// The rows the form has for members, parcels and forests.
constexpr int FormRows = 14;

// A parcel on the continuation sheet, in the sheet's columns.
struct ContinuationParcel
{
    QString tarla, rand;
    qint64 bhi = 0;
    double bai = 0;
    qint64 bhe = 0;
    double bae = 0;
    QString nrtarla, nrcad, categ, blocf, mentiuni;
};

// What fills the form: placeholder name (upper case) -> value as it prints, the parcels for the
// continuation sheet, and the member and forest lines beyond the form's rows.
struct RegisterContent
{
    QHash<QString, QString> pairs;
    QList<ContinuationParcel> continuation;
    QList<QStringList> moreMembers; // name, CNP, sex, relation, code, birth date, mentions
    QList<QStringList> moreForests; // owner, row, u.p., u.a., total, group II per year
    void add(const QString &name, const QString &value); // a name added twice keeps its first value
};

// Reads the household's data for the selected year (and every year for the yearly chapters,
// placed in the column of their year). Raises SqlError.
RegisterContent CollectRegisterContent(Database &db, qint64 idid, int year, const RegisterLayout &layout,
                                       const QString &county);

// The template with every placeholder of the content replaced in the document body (after the
// first "\pard"), each value escaped for RTF; placeholders of the content found inside values
// are not replaced again. The continuation page, when needed, is added before the closing brace.
QByteArray FillRegisterTemplate(const QByteArray &rtf, const RegisterContent &content);

// The printout files: the RTF document and the continuation workbook (when parcels did not fit).
struct RegisterPrintoutFiles
{
    QString document;
    std::optional<ReportFile> continuation;
};

// Writes the printout to `documentPath` from the carried template, then the continuation sheet
// from Alonja.xlsx of the data folder through the engine (saved in its program folder, opened
// when asked). Raises SqlError or WorkbookError; false-y document path when the template is
// missing or the document cannot be written.
RegisterPrintoutFiles WriteRegisterPrintout(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                            qint64 idid, int year, const RegisterLayout &layout,
                                            const QString &county, const QString &documentPath,
                                            bool openSheet);
