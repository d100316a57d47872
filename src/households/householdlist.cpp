/*
 * Builds the register window's household list and the texts shown around it. requery runs one join
 * of Identificare and Volume for the chosen locality, type and volume. It copies every column of
 * each row into m_rows, appends the computed name and address, and indexes all column names in
 * upper case. The grid shows six columns through data(), while value() and text() reach any column
 * by name. The free functions give the name and address rules, the member summary and the filter
 * list items, the last ones read through DistinctValues.
 */
#include "households/householdlist.h"

#include "db/database.h"
#include "db/distinctvalues.h"

#include <QFont>
#include <QSqlRecord>
#include <algorithm>

namespace {

// The household name is cut to 68 characters and the address to 90.
constexpr int NameWidth = 68;
constexpr int AddressWidth = 90;

struct AddressField
{
    const char *prefix;
    const char *column;
};

// Types 2 and 4 start their block with county and locality. A type outside 1 to 4 has no block, so
// its address is empty.
QList<AddressField> addressBlock(int type)
{
    switch (type) {
    case 1:
        return {{"str.", "STRADA1"}, {"nr.", "NR1"},   {"bl.", "BLOC1"},
                {"sc.", "SCARA1"},   {"et.", "ETAJ1"}, {"ap.", "APART1"}};
    case 2:
        return {{"jud.", "JUD2"}, {"loc.", "LOC2"},  {"str.", "STRADA2"}, {"nr.", "NR2"},
                {"bl.", "BLOC2"}, {"sc.", "SCARA2"}, {"et.", "ETAJ2"},    {"ap.", "APART2"}};
    case 3:
        return {{"str.", "STRADA3"}, {"nr.", "NR3"},   {"bl.", "BLOC3"},
                {"sc.", "SCARA3"},   {"et.", "ETAJ3"}, {"ap.", "APART3"}};
    case 4:
        return {{"jud.", "JUD4"}, {"loc.", "LOC4"},  {"str.", "STRADA4"}, {"nr.", "NR4"},
                {"bl.", "BLOC4"}, {"sc.", "SCARA4"}, {"et.", "ETAJ4"},    {"ap.", "APART4"}};
    default:
        return {};
    }
}

// Only trailing whitespace is removed; a leading blank of the first value stays.
QString trimmedEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The list's statement: the positions of one volume with the volume's own columns.
const QString ListSql = QStringLiteral("SELECT I.*,\n"
                                       "V.LOCALIT, V.TIPRA, V.SIRUTA,\n"
                                       "V.VOLUM, V.NRFILE, V.POZSTART\n"
                                       "FROM Identificare I,\n"
                                       "Volume V\n"
                                       "WHERE V.IDVOL=I.IDVOL\n"
                                       "AND V.LOCALIT=?\n"
                                       "AND V.TIPRA=? AND V.VOLUM=?\n"
                                       "ORDER BY I.POZ");

} // namespace

QString HouseholdName(int type, const FieldReader &field)
{
    switch (type) {
    case 1:
    case 2:
        return field(QStringLiteral("NUME1")).left(NameWidth);
    case 3:
        return field(QStringLiteral("NUME3")).left(NameWidth);
    case 4:
        return field(QStringLiteral("NUME4")).left(NameWidth);
    default:
        return {};
    }
}

QString HouseholdAddress(int type, const FieldReader &field)
{
    QString address;
    for (const AddressField &f : addressBlock(type)) {
        const QString value = field(QString::fromLatin1(f.column));
        // A blank value drops its prefix too. A kept value is not trimmed, so "str.Morii nr.12 "
        // becomes "str.Morii nr.12" only through trimmedEnd, and the 90-character cut applies
        // last.
        if (!value.trimmed().isEmpty())
            address += QString::fromLatin1(f.prefix) + value + QLatin1Char(' ');
    }
    return trimmedEnd(address).left(AddressWidth);
}

QStringList MemberLines(Database &db, qint64 idid, const QString &year)
{
    QStringList lines;
    // Lines already built stay when a later fetch throws SqlError. A year that is not a whole
    // number is passed as 0.
    try {
        QSqlQuery q = db.query(QStringLiteral("SELECT RAND, NUME, INIT, PRENUME FROM Cap1 "
                                              "WHERE IDID = ? AND ANUL = ? ORDER BY RAND"),
                               {idid, NumberOrZero(year)});
        while (q.next()) {
            QString line = q.value(0).toString() + QStringLiteral(". ") + q.value(1).toString();
            const QString initial = q.value(2).toString().trimmed();
            if (!initial.isEmpty())
                line += QLatin1Char(' ') + initial + QLatin1Char('.');
            line += QLatin1Char(' ') + q.value(3).toString();
            lines << line;
        }
    } catch (const SqlError &) {
        // The member box is a summary: what could be read is shown, nothing more.
    }
    return lines;
}

int NumberOrZero(const QString &text)
{
    bool ok = false;
    // Blanks around the number are allowed: " 12 " gives 12, while "12a" or a number out of int
    // range gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QStringList VolumeLocalities(Database &db)
{
    return DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"));
}

QStringList VolumeTypes(Database &db, const QString &locality)
{
    return DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("TIPRA"),
                          QStringLiteral("LOCALIT = ?"), {locality});
}

QStringList VolumeNumbers(Database &db, const QString &locality, const QString &type)
{
    // TIPRA is compared as a number and LOCALIT as text, so only the type text goes through
    // NumberOrZero.
    return DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("VOLUM"),
                          QStringLiteral("LOCALIT = ? AND TIPRA = ?"), {locality, NumberOrZero(type)});
}

QStringList AllVolumeNumbers(Database &db)
{
    QStringList numbers = DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("VOLUM"));
    // The sort is by text, so "10" comes before "9".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

HouseholdList::HouseholdList(QObject *parent) : QAbstractTableModel(parent)
{
}

void HouseholdList::requery(Database &db, const QString &locality, const QString &type, const QString &volume)
{
    // The bound values follow the placeholders of ListSql: the locality, then the type and volume
    // as numbers.
    QSqlQuery q = db.query(ListSql, {locality, NumberOrZero(type), NumberOrZero(volume)});
    QStringList columns;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i).toUpper();
    // The place of the first column named TIPRA picks the name and address rules for each row.
    const int typeAt = columns.indexOf(QStringLiteral("TIPRA"));

    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size() + 2);
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        // The reader captures row by reference. It is used only while row holds exactly the
        // query's columns, before the name and address are appended.
        const FieldReader field = [&](const QString &c) {
            const int at = columns.indexOf(c);
            return at < 0 ? QString() : row.at(at).toString();
        };
        const int rowType = row.at(typeAt).toInt();
        const QString name = HouseholdName(rowType, field);
        const QString address = HouseholdAddress(rowType, field);
        row << name << address;
        rows << row;
    }
    // NUMEAF and ADRESAAF are appended to the names in the same order as to each row, so every
    // name's index matches its place in the row.
    columns << QStringLiteral("NUMEAF") << QStringLiteral("ADRESAAF");

    // The reset brackets the replacement, so attached views drop old indexes and read the new rows
    // only after all of them are in place.
    beginResetModel();
    m_columns = columns;
    m_index.clear();
    // A column name that occurs twice maps to its last place.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i), i);
    m_rows = rows;
    endResetModel();
}

void HouseholdList::clear()
{
    // Only the rows are removed; m_columns and m_index stay from the last requery, so value()
    // still resolves names but finds no row.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int HouseholdList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int HouseholdList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HouseholdList::value(int row, const QString &column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const auto at = m_index.constFind(column.toUpper());
    // Every row holds one value per column, so a found index is always within the row.
    return at == m_index.cend() ? QVariant() : m_rows.at(row).at(*at);
}

int HouseholdList::rowOf(qint64 idid) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (this->idid(r) == idid)
            return r;
    return -1;
}

QVariant HouseholdList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The stored columns behind the grid's six columns, in the order of the Column enum; NUMEAF
    // and ADRESAAF are the computed ones.
    static const char *fields[ColumnCount] = {"POZ", "NUMEAF", "ROL", "ADRESAAF", "ANULAT", "PAG"};
    if (role == Qt::DisplayRole)
        return value(index.row(), QString::fromLatin1(fields[index.column()]));
    if (role == Qt::FontRole && index.column() == Pozitia) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Pozitia || index.column() == Pagina))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant HouseholdList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *titles[ColumnCount] = {
        "Pozitia", "Denumire gospodarie", "ROL unic", "Domiciliul", "Anulat", "Pagina"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
