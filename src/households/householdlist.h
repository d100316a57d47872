#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Database;

// Reads one column of a household row as text.
using FieldReader = std::function<QString(const QString &column)>;

// NUMEAF: the household's name by register type (NUME1 for types 1 and 2, NUME3, NUME4).
QString HouseholdName(int type, const FieldReader &field);
// ADRESAAF: the non-blank fields of the type's address block, each as prefix, value and a blank,
// trimmed at the end ("str.Morii nr.12").
QString HouseholdAddress(int type, const FieldReader &field);

// The member box: one line per member of the household in the year, in row order, such as
// "1. POPESCU I. Ion" or "2. POPESCU Maria". A read error ends the list early.
QStringList MemberLines(Database &db, qint64 idid, const QString &year);

// The items of the register window's filter lists, taken from the volumes.
QStringList VolumeLocalities(Database &db);
QStringList VolumeTypes(Database &db, const QString &locality);
QStringList VolumeNumbers(Database &db, const QString &locality, const QString &type);
// Every distinct volume number, ordered as text (the position dialog's list).
QStringList AllVolumeNumbers(Database &db);

// A number typed or chosen in a list: 0 when the text is not a whole number.
int NumberOrZero(const QString &text);

// The household list of the register window: the positions of one volume (locality, type and
// number), ordered by position, with every column of Identificare, the volume's LOCALIT, TIPRA,
// SIRUTA, VOLUM, NRFILE, POZSTART and the computed NUMEAF and ADRESAAF. The grid shows six of
// them; the pages read any column through value().
class HouseholdList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Pozitia, Denumire, Rol, Domiciliul, Anulat, Pagina, ColumnCount };

    explicit HouseholdList(QObject *parent = nullptr);

    // Re-runs the list for the texts of the three filter lists (a blank or non-numeric type or
    // volume reads as 0 and gives an empty list).
    void requery(Database &db, const QString &locality, const QString &type, const QString &volume);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int count() const { return m_rows.size(); }
    QVariant value(int row, const QString &column) const;
    QString text(int row, const QString &column) const { return value(row, column).toString(); }
    qint64 idid(int row) const { return value(row, QStringLiteral("IDID")).toLongLong(); }
    // The row of a household, -1 when it is not in the list.
    int rowOf(qint64 idid) const;

private:
    QStringList m_columns;
    QHash<QString, int> m_index; // upper-case column name -> place in a row
    QList<QVariantList> m_rows;
};
