#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class AppContext;
class BusySteps;
class Database;

// Copying the chapters of chosen households from one register year into another: the target
// year's rows of those households in those chapters are replaced by the source year's. Chapter 7
// and chapter 8 are rolled forward on the way; chapter 2c keeps one column per year.

// The item that means "any" at the head of the household lists.
extern const QString TransferAny; // "* toate *"

// One check box of the chapter choice: its number (1 to 19), the code of the progress texts,
// its caption and the tables it copies (none for chapter 2c, which is copied column by column).
struct TransferChapter
{
    int box = 0;
    QString code;
    QString caption;
    QStringList tables;
};
// The 19 boxes in order.
const QList<TransferChapter> &TransferChapters();

// Which households: an empty optional means any.
struct TransferSelection
{
    std::optional<int> type;
    std::optional<QString> locality;
    std::optional<int> volume;
    std::optional<int> position;
};

// What the clerk asked for. chapters[i] is box i + 1.
struct TransferRequest
{
    int source = 0;
    int target = 0;
    TransferSelection selection;
    QList<bool> chapters = QList<bool>(19, true);
};

// A household to copy, with the place that names it in messages.
struct TransferHousehold
{
    qint64 idid = 0;
    QString locality;
    int type = 0;
    int volume = 0;
    int position = 0;
    // "loc.MORII TIP 1 Vol.2 Poz.7"
    QString place() const;
};

// The items of the window's household lists, each headed by TransferAny.
struct TransferLists
{
    QStringList types;      // fixed: 1 to 4
    QStringList localities; // distinct volume localities
    QStringList volumes;    // distinct volume numbers, ascending
    QStringList positions;  // distinct positions of households not cancelled, ascending
};
TransferLists LoadTransferLists(Database &db);

// The households of the selection (cancelled ones included), by locality, type, volume, position.
QList<TransferHousehold> SelectTransferHouseholds(Database &db, const TransferSelection &selection);

// A transfer that stopped at a household: which one, how many were copied before it, and the
// engine's message. Those before it are copied; it and those after it are as they were.
struct TransferFailure : std::runtime_error
{
    TransferFailure(TransferHousehold household, int done, QString engine);
    TransferHousehold household;
    int done = 0;
    QString engine;
    // The clerk's message, in Romanian.
    QString text() const;
};

// Copies the request's chapters of the households from the source year into the target year,
// stepping `busy` once per household. Households go in groups, each group one set of statements
// inside one transaction; a group that fails is copied again one household at a time, so that the
// failing household is found, left as it was, and named: raises TransferFailure.
void TransferYears(Database &db, const QList<TransferHousehold> &households, const TransferRequest &request,
                   BusySteps &busy);

// Chapter 2a of every household of the year: row 05 (vines bearing fruit) := row 04 (vines) -
// row 06, in every column, where row 06 does not exceed row 04. Returns the records changed.
int CopyVineToBearing(Database &db, int year);

// The transfer with the clerk, after the window and the confirmation: the households chosen, the
// copy with the progress window showing, the history entry and the closing message. Every
// failure is told; true when every household was copied.
bool RunYearTransfer(AppContext &ctx, const TransferRequest &request);

// The vine copy with the clerk, after the confirmation: the copy, its history entry, the message.
bool RunVineCopy(AppContext &ctx, int year);
