#pragma once

#include <QAbstractTableModel>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// What the members of one household share and the list only shows or asks: held once for the
// household.
struct FoundHousehold : QSharedData
{
    QString localit;
    QString rol;
    QString strada; // upper case
    QString nr;
};

// One member of one household of the year, as the person search lists it. A commune's search
// holds hundreds of thousands of them, so a person is kept small: what is only asked (head,
// deceased) as a flag, the household's texts that are only shown or asked once for the household.
struct FoundPerson
{
    qint64 key = 0; // the household's IDID * 100 + the member's RAND
    int tipra = 0;
    int volum = 0;
    int poz = 0;
    bool head = false;     // the head of the household (code 1)
    bool deceased = false; // marked deceased ("DA")
    QString cnp;
    QString numep;  // surname, a blank, the first name in upper case
    QString numeg;  // the household's name
    QString locdom; // the locality of domicile
    QString adresa;
    QExplicitlySharedDataPointer<FoundHousehold> household;

    qint64 idid() const { return key / 100; }
    const QString &localit() const;
    const QString &rol() const;
    const QString &strada() const;
    const QString &nr() const;
};

// Every member of every household of the year, ordered by NUMEP, read in one statement. A year
// (or a register type) without members gives an empty list.
QList<FoundPerson> ReadPersons(Database &db, const QString &year);

// What the clerk asks of the list. Texts are matched literally, without regard to case: a
// begins-with match for name, household name, street and CNP, an equal match for the number and
// the locality of domicile (an empty text asks nothing).
struct PersonFilter
{
    QString name;
    QString household;
    QString street;
    QString number;
    QString cnp;
    QString domicile; // empty for any
    bool withDeceased = false;
    bool headsOnly = false;

    bool matches(const FoundPerson &p) const;
};

// The search grid: the persons read once per opening, filtered and sorted in memory.
class PersonSearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Numep, Numeg, Localit, Tipra, Volum, Poz, Rol, Cnp, Locdom, Adresa, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setPersons(QList<FoundPerson> persons);
    void setFilter(const PersonFilter &filter);
    // Orders the shown rows by a column (ties keep the name order).
    void sortBy(int column);
    int sortColumn() const { return m_sortColumn; }

    int shownCount() const { return m_shown.size(); }
    const FoundPerson &person(int row) const { return m_persons.at(m_shown.at(row)); }
    // The row of a person key among the shown rows, -1 when it is not shown.
    int rowOfKey(qint64 key) const;
    // The distinct localities of domicile, sorted.
    QStringList domiciles() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    QList<FoundPerson> m_persons; // in name order
    QVector<int> m_shown;         // indexes into m_persons
    PersonFilter m_filter;
    int m_sortColumn = Numep;
};
