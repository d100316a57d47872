#pragma once

#include "exchange/oldchapters.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class AppContext;
class Settings;

// The take-over of the previous edition's register (the years up to 2009, "BZ 2009"): every
// household of its latest year becomes a position of a new volume, in the order the clerk
// chooses, with the volumes' size the clerk sets; identification, members, parcels with their
// titulars and pictures and the chapters are copied, the chapter rows converted to the 2010-2014
// numbering. The earlier tables are only read. A take-over stops only where a volume is about to
// begin and resumes later at the household where it stopped; its state lives in the data
// settings' section "IMPORT".

// The fifteen files a take-over needs: "Identificare.dbf", "Tarlale.dbf", "OmTarla.dbf",
// "PozeTarla.dbf" and "Cap1.dbf" to "Cap11.dbf".
const QStringList &OldTableFiles();
// The files of OldTableFiles missing from a folder.
QStringList MissingOldFiles(const QString &folder);
// Where the tables of an earlier installation folder lie: its "Data" folder, or the folder itself
// when it holds them; empty when neither holds all fifteen.
QString OldTablesFolder(const QString &installFolder);

// The earlier edition's installation folder, kept in the machine settings (section "PRELUARE",
// key "CALE"): it is a place on this computer.
QString OldInstallFolder(const Settings &settings);
bool SetOldInstallFolder(Settings &settings, const QString &folder);

// The state of a stopped take-over (section "IMPORT").
struct TakeOverState
{
    QString locality;  // "LOCALIT": locality of the volume to begin next
    QString type;      // "TIPRA": its register type
    int volume = 0;    // "VOL": the last volume of that locality and type begun
    int taken = 0;     // "POZPRELUATE": households taken so far
    int criterion = 0; // "CRITERIU"
};
TakeOverState ReadTakeOverState(const Settings &settings);
bool WriteTakeOverState(Settings &settings, const TakeOverState &state);
bool EraseTakeOverState(Settings &settings);

// What the register window's opening offers: first the recorded stopped take-over, then, with
// no volume at all, a new one. Only a clerk with full rights is offered either.
struct TakeOverOffer
{
    bool resume = false;
    bool fresh = false;
};
TakeOverOffer OpeningTakeOverOffer(int recordedTaken, bool hasVolume, bool readOnly);

// The two orders of the earlier households.
enum TakeOverCriterion { ByVolumeAndPosition = 0, ByStreetAndNumber = 1 };
// The drop-down items of the ordering dialog, by criterion.
const QStringList &TakeOverCriterionTexts();

// An earlier household as its identification row gives it, texts cleaned.
struct OldHousehold
{
    QString codid;
    QString locality;
    int type = 1;
    QString street;
    QString number;
    int volume = 0;
    int position = 0;
    QString siruta;
    QString rol;
    QString judet;
    QString loc;
    QString street2;
    QString number2;
    QString name; // DENUMIRE
    QString sirues;
    QString fiscalCode;
    QString subunit;
    // "cod 17 (loc.MORII TIP 1 vol.2 poz.7 din 2009)"
    QString place() const;
};

// Sorts the households by the criterion: locality, type, earlier volume and position; or
// locality, type, street, house number (numerically, by its leading digits; a number without
// any comes after the numbered houses of its street), volume and position. Names and streets by
// the Romanian collation.
void SortOldHouseholds(QList<OldHousehold> &households, int criterion);

struct OldMember
{
    int code = 0; // COD, 1 to 5
    QString name; // NUMEP
    QString cnp;
    QString sex; // "1" or "2"
    QDate born;
    QString mentions;
};

struct OldParcel
{
    QString codt;
    QString note;
    QString act;
    QString actNumber;
    QDate deedDate; // null when the earlier text is no date
    QString tarla;
    QString tarlaNumber;
    QString parcelNumber;
    int category = 1;
    QString cadastral;
    QString north, south, east, west;
    qint64 area = 0; // square metres
    bool inside = false;
    QStringList titulars; // full names as SplitOldName gives them
    QString picture;
};

// Everything the take-over copies of one earlier household, read into the register's shapes.
struct OldHouseholdData
{
    QList<OldMember> members; // by COD
    QList<OldLandRow> land;
    QList<OldParcel> parcels; // by CODT
    QList<OldRow> cap3, cap4, cap5, cap7, cap9;
    QList<OldDetailRow> cap10;
    QString mentions;
};

// An earlier table's rows of one year, by column name.
class OldTable
{
public:
    // Reads the table's rows whose ANUL is the year (every row when the table has no ANUL). False,
    // with the reader's error, when it cannot be read.
    bool read(const QString &path, int year, QString *error);
    int column(const QString &name) const { return m_columns.value(name.toUpper(), -1); }
    // The dBase type of a column ('C', 'N', 'D', 'M' ...), 0 when the table has none of that name.
    char type(const QString &name) const { return m_types.value(name.toUpper(), 0); }
    QVariant value(int row, const QString &name) const;
    int rowCount() const { return int(m_rows.size()); }
    // The rows whose column (a key) holds the text, in the order of the table.
    QList<int> rowsOf(const QString &key) const { return m_byKey.value(key); }
    void index(const QString &keyColumn);

private:
    QHash<QString, int> m_columns;
    QHash<QString, char> m_types;
    QList<QVariantList> m_rows;
    QHash<QString, QList<int>> m_byKey;
};

// The previous edition's tables, opened for its latest year.
class OldRegister
{
public:
    // Reads "Identificare.dbf" and finds its latest year. False with error() on a table that cannot
    // be read.
    bool readHouseholds(const QString &folder);
    int latestYear() const { return m_year; }
    // The households of the latest year, in no given order.
    const QList<OldHousehold> &households() const { return m_households; }
    // Reads the tables of members, land, parcels with their titulars and pictures and chapters 3, 4,
    // 5, 7, 9, 10 and 11 for the latest year; steps once per table.
    bool openTables(const std::function<void()> &step = {});

    OldHouseholdData household(const QString &codid);
    QString error() const { return m_error; }
    // Values that were not usable, each with its household and what was kept instead.
    QStringList problems;

private:
    void note(const QString &codid, const QString &what);
    qint64 number(int table, int row, const QString &column, const QString &codid);
    double real(int table, int row, const QString &column, const QString &codid);

    QString m_folder;
    QString m_error;
    int m_year = 0;
    QList<OldHousehold> m_households;
    QList<OldTable> m_tables; // Cap1, Cap2, Tarlale, OmTarla, PozeTarla, Cap3, 4, 5, 7, 9, 10, 11
};

// A number of an earlier value: whole numbers and texts that read as numbers; ok false
// otherwise (a blank is 0 and ok).
double OldNumber(const QVariant &value, bool *ok);
// An earlier date: a date field, or a text as dd.MM.yyyy, d.M.yyyy, dd/MM/yyyy or yyyy-MM-dd;
// null otherwise.
QDate OldDate(const QVariant &value);

// Copies one earlier household into the new household idid (created by CreatePositionRows):
// identification, members for the year, parcels with titulars and pictures for every register
// year, the chapters for 2010 and the mentions. The caller holds the transaction.
void CopyOldHousehold(AppContext &ctx, const OldHousehold &old, const OldHouseholdData &data, qint64 idid,
                      const QString &memberYear, QStringList *problems);

// What the take-over asks the clerk. The windows answer in the program, a script in tests.
class TakeOverClerk
{
public:
    virtual ~TakeOverClerk() = default;
    // The folder chooser, starting at the given folder; empty when cancelled.
    virtual QString chooseFolder(const QString &start) = 0;
    // The ordering dialog: true on "&Preia", with the criterion chosen.
    virtual bool askOrder(int *criterion) = 0;
    // Selects the criterion in the ordering dialog (a resumed take-over).
    virtual void setOrder(int criterion) = 0;
    // Shows the volume about to begin in the volume window.
    virtual void showVolume(const QString &locality, const QString &type, int volume) = 0;
    // Puts a number in the volume window's box.
    virtual void setPositions(int positions) = 0;
    virtual void setDontAsk(bool dontAsk) = 0;
    // The volume window: true on "&Continua" (the box then holds at least 25).
    virtual bool askVolumeSize() = 0;
    virtual int positions() const = 0;
    virtual bool dontAsk() const = 0;
};

// The take-over (resume: continue the recorded one). True when the earlier tables were opened and
// the household loop began, whatever happened after; false when nothing was taken.
bool TakeOver(AppContext &ctx, TakeOverClerk &clerk, bool resume);
// At the register window's opening: offers to continue a recorded take-over. True when it was
// resumed (the window is then not shown).
bool CheckInterruptedTakeOver(AppContext &ctx, TakeOverClerk &clerk);
// The whole offer of the register window's opening: true when a take-over ran and the window is
// not to be shown.
bool OfferTakeOverAtOpening(AppContext &ctx, TakeOverClerk &clerk);
