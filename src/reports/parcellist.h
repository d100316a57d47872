#pragma once

#include "documents/exportxlsmodel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

class Database;

// The parcel and title lists: every parcel of a year of the positions not cancelled, read at
// opening into the program's own compact rows (each text kept once per column), then filtered,
// counted, summed and sorted there. The register itself is only read.

extern const QString ParcelAny; // "* INDIFERENT *", every filter list's first item

// The fourteen filters, in the order their conditions are joined.
enum class ParcelFilter {
    Localit,
    TipRA,
    Nume1,
    ActData,
    ActNr,
    Categ,
    Incadrare,
    Tarla,
    NrTarla,
    Parc,
    NrCad,
    BlocF,
    Arendas,
    CineL
};
constexpr int ParcelFilterCount = 14;

// A filter list standing on anything but its first item, with the text it shows (typed or
// chosen; an emptied box of a list that allows typing is an empty text).
struct FilterState
{
    ParcelFilter filter;
    QString text;
};

// The filters' conditions, all of which a row must meet; no test lets every row through.
struct ParcelCondition
{
    struct Test
    {
        ParcelFilter filter;
        QString text;      // a text compared exactly, cleaned the way stored texts are
        qint64 number = 0; // a register type, or a category's code
    };
    QList<Test> tests;
    bool isEmpty() const { return tests.isEmpty(); }
};

// The conditions of the filters. Texts are cleaned the way stored texts are and compared exactly;
// a category is its text, a register type its number.
ParcelCondition ParcelConditions(const QList<FilterState> &filters);

// Whether a filter's list accepts typing (its typed text is turned to upper case).
bool FilterAllowsTyping(ParcelFilter filter);
// Whether a filter's list is filled when the clerk turns to it rather than at the opening: the
// lists typed into and the holders' names, which hold a value per parcel or per household.
bool FilterFilledOnDemand(ParcelFilter filter);

// A column of the list: its field, its title and the band above it (empty when none).
struct ParcelColumn
{
    QString field;
    QString title;
    QString band;
};
const QList<ParcelColumn> &ParcelListColumns();

// The field the list is ordered by when a column title is clicked (hectares by square metres).
QString SortField(const QString &field);

// "Pregatesc datele...": the parcels of one opening, kept in memory while the window is open.
class ParcelTable
{
public:
    explicit ParcelTable(Database &db);
    ~ParcelTable();
    ParcelTable(const ParcelTable &) = delete;
    ParcelTable &operator=(const ParcelTable &) = delete;

    // Reads the year's parcels, stepping the progress window; raises SqlError (the progress
    // window is hidden again either way).
    void build(int year);
    bool built() const { return m_built; }

    // The items a filter list offers after its first one: distinct non-empty values of the rows
    // in Romanian order, the category texts in code order, or the fixed items.
    QStringList filterItems(ParcelFilter filter);

    // Rows and total area (square metres) that the condition lets through.
    struct Totals
    {
        int rows = 0;
        qint64 area = 0;
    };
    Totals totals(const ParcelCondition &condition);
    // The row numbers (NRCRT) the condition lets through, in the order of `orderBy` (fields
    // separated by commas, each a column of the list); raises SqlError for any other field.
    QList<int> keys(const ParcelCondition &condition, const QString &orderBy);
    // The rows of those keys, every field of the list with the hectare columns SUPINC, SUPEXC.
    QHash<int, QVariantList> rows(const QList<int> &keys);
    // The displayed list as records for the spreadsheet: same fields, condition and order.
    QList<QSqlRecord> listing(const ParcelCondition &condition, const QString &orderBy);

    // The fields `rows` returns, in order; those of them that hold texts.
    static const QStringList &Fields();
    static const QStringList &TextFields();

    struct Row;
    struct Holder;
    struct Column;
    struct Check;

private:
    void readRows(int year, std::vector<int> &lines);
    void number(const std::vector<int> &lines);
    int textOf(const Row &row, int column) const;
    qint64 numberOf(const Row &row, int field) const;
    int textId(int column, QByteArrayView utf8);
    int textId(int column, const QString &text);
    const Column &sortedColumn(int column);
    const std::vector<int> &order(const QStringList &fields);
    bool passes(const Row &row, const std::vector<Check> &tests) const;
    std::vector<Check> resolve(const ParcelCondition &condition) const;
    QVariantList values(int index) const;

    Database &m_db;
    bool m_built = false;
    std::vector<Row> m_rows;                   // by row number - 1
    std::vector<Holder> m_holders;             // the households holding listed positions
    std::vector<int> m_categories;             // the text ids of the category codes from 1
    int m_noCategory = -1;                     // and of any other code
    std::vector<Column> m_columns;             // the distinct texts of each text field
    QHash<QString, std::vector<int>> m_orders; // by order: the row indexes in it
};

// The displayed list: the keys that the filters let through, in the chosen order, with the rows
// read from the table as the view asks for them.
class ParcelListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QString DefaultOrder; // "LOCALIT, TIPRA, VOLUM, POZ, TARLA, NRTARLA"

    explicit ParcelListModel(QObject *parent = nullptr);

    // Points the model at a table (nullptr: an empty list).
    void setTable(ParcelTable *table);
    // Re-runs the list with the condition in the current order.
    void requery(const ParcelCondition &condition);
    // Orders by a list field; the condition stays. Nothing happens on an empty list.
    void sortBy(const QString &field);
    QString order() const { return m_order; }
    const ParcelCondition &condition() const { return m_condition; }
    ParcelTable::Totals totals() const { return m_totals; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A field of a displayed row, as the table holds it.
    QVariant value(int row, const QString &field) const;
    int nrcrt(int row) const { return row >= 0 && row < m_keys.size() ? m_keys.at(row) : -1; }
    int rowOfNrcrt(int nrcrt) const { return int(m_keys.indexOf(nrcrt)); }

private:
    const QVariantList &rowAt(int row) const;

    ParcelTable *m_table = nullptr;
    ParcelCondition m_condition;
    QString m_order;
    QList<int> m_keys;
    ParcelTable::Totals m_totals;
    mutable QHash<int, QVariantList> m_cache;
};

// The total area as the window shows it: hectares with four decimals ("1.2845").
QString TotalAreaText(qint64 squareMetres);

// "ModelParc" written to the temporary folder (a copy that cannot be replaced is used as it
// is), filled with the rows the condition lets through in the given order, saved as a "Rap"
// workbook and opened when asked; the copy is deleted afterwards. None when the template could
// not be opened. Raises WorkbookError or SqlError.
std::optional<ReportFile> WriteParcelList(TExportXLSModel &engine, const QString &tempFolder,
                                          ParcelTable &table, const ParcelCondition &condition,
                                          const QString &orderBy, bool open);
