#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class AppContext;
class Database;
struct HouseholdPlace;

// Chapter 2b: the parcels a household owns in a year (rows of Cap2b) and their titular owners
// (Cap2bTitulari). Areas are stored in square metres and shown in hectares.

// The lessee key of a parcel that is not leased.
constexpr qint64 NotLeased = -1;

// Square metres as hectares with four decimals: 12345 gives "1.2345".
QString HectareText(qint64 squareMetres);
// The area the three boxes of the dialog give: ha (up to four decimals), ari (up to two
// decimals) and mp, in square metres.
qint64 AreaFromBoxes(double hectares, double ares, qint64 squareMetres);
// An area split for the three boxes: whole hectares, whole ares and the square metres left.
struct AreaParts
{
    qint64 hectares = 0;
    qint64 ares = 0;
    qint64 squareMetres = 0;
};
AreaParts SplitArea(qint64 squareMetres);
// The deed date as the list shows it: dd.MM.yyyy from 01.01.1900 on, "-" before or without one.
QString DeedDateText(const QDate &date);
// The text of a land category (1 to 11); empty outside the list.
QString CategoryText(int category);
// The first day a deed date may have; an earlier date is refused.
const QDate &FirstDeedDate();

// A parcel as stored.
struct Parcel
{
    int rand = 0;
    QString tarla;
    QString nrtarla;
    QString nrparc;
    QString nrcad;
    QString blocf;
    int categ = 1;
    qint64 supin = 0;
    qint64 supex = 0;
    QString act;
    QString nract;
    QDate dataelib; // null when none
    QString vecn;
    QString vecs;
    QString vece;
    QString vecv;
    QString mentiuni;
    qint64 idcinel = NotLeased;
    QString fisier;

    bool leased() const { return idcinel >= 0; }
    qint64 area() const { return supin + supex; }
};

// What the parcel dialog gathers.
struct ParcelInput
{
    int rand = 0;
    QString act;
    QString nract;
    QDate dataelib; // null when none
    QStringList titulari;
    QString mentiuni;
    QString tarla;
    QString nrtarla;
    QString nrparc;
    QString nrcad;
    QString blocf;
    bool intravilan = true;
    int categ = 1;   // 1 to 11
    qint64 area = 0; // square metres
    QString vecn;
    QString vecs;
    QString vece;
    QString vecv;
    qint64 lessee = NotLeased;

    // The texts cleaned as they are stored: CleanText on every text, titular lines without the
    // empty ones.
    ParcelInput cleaned() const;
};

// The checks of the dialog, in their order.
enum class ParcelProblem {
    None,
    BadDate,  // "Data aiurita!" at "Din data"
    NoCode,   // "Codul Rand lipseste!" at "Cod rand"
    NoArea,   // "Nu ati scris suprafata!" at "- ari -"
    CodeInUse // "Acest Cod Rand exista deja !" at "Cod rand"
};
QString ParcelProblemText(ParcelProblem problem);
// codesInUse: the other parcels' codes of the household and year.
ParcelProblem CheckParcel(const ParcelInput &in, const QList<int> &codesInUse);

// The code proposed for a new parcel: the number of parcels + 1, or, when that code is taken
// (after a deletion), the largest code + 1.
int ProposedCode(const QList<int> &codes);

// Why a parcel cannot go to a household.
enum class MoveProblem {
    None,
    SameHousehold, // "Alegeti o alta gospodarie, nu tot asta!"
    ToLessee       // "Nu puteti muta parcela la Arendas!"
};
QString MoveProblemText(MoveProblem problem);

// "loc TIP t Vol.v Poz.p": where a household lies, as the parcel history entries name it.
QString ParcelPlaceText(const HouseholdPlace &place);

// The name the lessee is shown by: "NUME1 NUME3 NUME4" of the household, blanks trimmed, or
// "* neidentificat! *" when the household does not exist.
QString LesseeName(Database &db, qint64 idid);

// The clerk's message when the parcel he chose was changed or deleted meanwhile.
extern const QString ParcelListChanged;

// The parcels of a household in a year, and their changes. Each change runs in one transaction
// together with its history entry and, when the lease areas are computed from the parcels, with
// chapter 3 of every household it concerns: it is all done or nothing. A failure raises SqlError
// naming the household, which is left as it was; HouseholdGone, unchanged, when the household no
// longer exists.
class ParcelStore
{
public:
    ParcelStore(AppContext &ctx, qint64 idid, const QString &year);

    QList<Parcel> parcels();
    QList<int> codes();
    // The titular lines of a parcel: non-blank, trimmed.
    QStringList titulars(int rand);
    // The household's members of the year, as titulars proposed for its first parcel.
    QStringList memberNames();

    // Adds the parcel under in.rand; returns the code.
    int AddParcel(const ParcelInput &in);
    // Changes the parcel seen (its code may change too); the picture stays. Returns the new code.
    // Raises SqlError (ParcelListChanged) and changes nothing when the parcel under that code is
    // no longer the one seen.
    int ChangeParcel(const Parcel &seen, const ParcelInput &in);
    // Deletes the parcel seen and its titulars; the picture file is left on disk, the other codes
    // stay. Raises SqlError (ParcelListChanged) and deletes nothing when the parcel under that code
    // is no longer the one seen.
    void DeleteParcel(const Parcel &seen);
    // Refusals of a move, checked again by MoveParcel.
    MoveProblem CheckMove(int rand, qint64 target);
    // Moves the parcel with its titulars to the target household of the same year, under the
    // target's largest code + 1 (1 when it has none). Returns the new code.
    int MoveParcel(int rand, qint64 target);

    // The picture of a parcel: the path is stored, the file itself is never copied nor deleted.
    void SetPicture(int rand, const QString &path);
    void ClearPicture(int rand);

    // Whether chapter 3's lease rows follow the parcels (administration option).
    bool autoLease() const;

private:
    template <typename Work> auto inTransaction(const QString &who, Work work);
    void insertTitulars(int rand, const QStringList &lines);
    void writeLog(const QString &action, const QString &detail);
    Parcel parcel(int rand);
    // The parcel under the code as stored now, when it is still the one the clerk saw.
    Parcel requireSeen(const Parcel &seen);

    AppContext &m_ctx;
    qint64 m_idid;
    QString m_year;
    int m_yearNumber;
};

// The parcel grid of page 5.
class HouseholdParcelsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        Tarla,
        Rand,
        SupIn,
        SupEx,
        NrTarla,
        NrParc,
        NrCad,
        Categ,
        BlocF,
        Act,
        NrAct,
        DataElib,
        VecN,
        VecS,
        VecE,
        VecV,
        ColumnCount
    };
    using QAbstractTableModel::QAbstractTableModel;

    void setParcels(const QList<Parcel> &parcels);
    const QList<Parcel> &parcels() const { return m_parcels; }
    int rowOfRand(int rand) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Parcel> m_parcels;
};
