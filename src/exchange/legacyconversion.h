#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The older program's data: a data folder (or an unpacked archive) that holds its dBase tables
// (".dbf" in any case, levels 4 and 7, texts in code page 1250, with or without ".mdx" index
// files) and no database is converted once into the database "BZ2010.db" of that folder. Every
// old shape of the tables is brought forward on the way, as the start-up's upgrade does for a
// database; the dBase files stay untouched beside the database.

struct LegacyConversionOptions
{
    // Receives the trace lines of the conversion (the start-up's "Log.txt"); may be empty.
    std::function<void(const QString &)> trace;
    // The workstation label written with the change-history entry of the conversion.
    QString userLabel;
};

struct LegacyConversionResult
{
    enum class Outcome {
        NothingToDo, // a database is there already, or no table of the register
        Converted,   // the database now holds the older program's data
        Failed       // nothing was written; error says why
    };
    Outcome outcome = Outcome::NothingToDo;
    QString error;       // the clerk's words, when Failed
    QStringList tables;  // the tables read, in the order of the table list
    qint64 records = 0;  // records read (those marked deleted are skipped)
    QStringList steps;   // the old-shape steps applied, by their trace lines
    QStringList ignored; // files, columns and pictures not taken, in the clerk's words
    // The data settings keep a password of the older program (its own scramble in "INIT"/"WIN"),
    // which cannot be checked: a new one must be set before full rights are granted.
    bool oldPassword = false;

    bool converted() const { return outcome == Outcome::Converted; }
    bool failed() const { return outcome == Outcome::Failed; }
};

// The conversion builds the database in a private folder of this name and a unique suffix
// beside the tables.
constexpr const char *ConversionFolderPrefix = "BZ2010-preluare-";

// Removes the private folders of conversions killed before they ended (a partial copy of the
// data); one a running conversion (another workstation) still holds stays.
void RemoveLeftoverConversionFolders(const QString &folder);

// True when the folder holds at least one dBase table of the register and no database.
bool IsLegacyFolder(const QString &folder);

// Converts the folder's dBase tables into its database, in one transaction on a database built
// beside them and put in place only when complete: on failure nothing is written. Shows its
// progress through the progress window. A folder that has a database, or no table of the
// register, is left as it is (NothingToDo). Tells the clerk nothing: the caller does.
LegacyConversionResult ConvertLegacyFolder(const QString &folder,
                                           const LegacyConversionOptions &options = {});

// The clerk's words for a finished conversion: what was taken, where the dBase tables stay and,
// when one was found, that the older program's password cannot be used.
QString LegacyConversionSummary(const QString &folder, const LegacyConversionResult &result);

// The clerk's words for a failed conversion (result.error with what was kept).
QString LegacyConversionFailure(const QString &folder, const LegacyConversionResult &result);
