#include "exchange/tablecopy.h"

#include "db/bulkload.h"
#include "db/database.h"
#include "db/rowreader.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/sqlerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

QStringList columnsOf(const QString &table)
{
    if (table.compare(CertificateLedgerTable, Qt::CaseInsensitive) == 0)
        return CertificateLedgerColumns();
    return FindTable(table)->columnNames();
}

// The summary of one table, row by row: each row digested alone, the digests sorted at the end,
// so that the order an engine gives the rows in never matters.
class TableDigest
{
public:
    explicit TableDigest(int columns) : m_columns(columns) {}

    // The current row of row, its first columns the table's.
    void addRow(RowReader &row)
    {
        m_row.clear();
        for (int i = 0; i < m_columns; ++i)
            addValue(row, i);
        m_hash.reset();
        m_hash.addData(QByteArrayView(m_row.data(), qsizetype(m_row.size())));
        const QByteArrayView result = m_hash.resultView();
        Digest d;
        std::memcpy(d.data(), result.data(), d.size());
        m_digests.push_back(d);
    }

    TableSummary summary(const QString &table)
    {
        std::sort(m_digests.begin(), m_digests.end());
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (const Digest &d : m_digests)
            all.addData(QByteArrayView(d.data(), qsizetype(d.size())));
        return TableSummary{table, qint64(m_digests.size()), all.result()};
    }

private:
    using Digest = std::array<char, 20>; // SHA-1

    void addField(char tag, const char *bytes, size_t size)
    {
        char length[4];
        qToLittleEndian<quint32>(quint32(size), length);
        m_row += tag;
        m_row.append(length, 4);
        if (size > 0)
            m_row.append(bytes, size);
    }
    void addWhole(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        addField('I', digits, size_t(end - digits));
    }
    // One value as both engines hold it: a whole number whatever its stored kind, other numbers
    // in full precision, texts, bytes, NULL; each with its kind and length, so that no two rows
    // of different values read the same.
    void addValue(RowReader &row, int i)
    {
        switch (row.kind(i)) {
        case RowReader::Kind::Null:
            addField('N', nullptr, 0);
            return;
        case RowReader::Kind::Integer:
            addWhole(row.integer(i));
            return;
        case RowReader::Kind::Real: {
            const double d = row.real(i);
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
                addWhole(qint64(d));
            } else {
                const QByteArray digits = QByteArray::number(d, 'g', 17);
                addField('R', digits.constData(), size_t(digits.size()));
            }
            return;
        }
        case RowReader::Kind::Bytes: {
            const QByteArrayView b = row.bytes(i);
            addField('B', b.data(), size_t(b.size()));
            return;
        }
        case RowReader::Kind::Text: {
            const QByteArrayView t = row.utf8(i);
            addField('T', t.data(), size_t(t.size()));
            return;
        }
        }
    }

    int m_columns;
    std::string m_row;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    std::vector<Digest> m_digests;
};

void compareSummaries(const TableSummary &from, const TableSummary &to)
{
    if (from.rows != to.rows)
        throw SqlError(QStringLiteral("Tabela %1 are %2 randuri in sursa si %3 in copie.")
                           .arg(from.table)
                           .arg(from.rows)
                           .arg(to.rows));
    if (from.checksum != to.checksum)
        throw SqlError(
            QStringLiteral("Tabela %1 nu are aceleasi valori in copie ca in sursa.").arg(from.table));
}

} // namespace

QStringList CopiedTables()
{
    QStringList tables;
    for (const TableDef &t : SchemaTables())
        tables << t.name;
    tables << CertificateLedgerTable;
    return tables;
}

TableSummary SummariseTable(Database &db, const QString &table)
{
    const QStringList columns = columnsOf(table);
    TableDigest digest(int(columns.size()));
    ReadTableRows(db, table, columns, [&](RowReader &r) {
        while (r.next())
            digest.addRow(r);
    });
    return digest.summary(table);
}

void CopyAllTables(Database &source, Database &target, const std::function<void(const QString &)> &step,
                   const TableCopied &copied)
{
    // The source is read once: each row is written and digested in the same pass. The copy is
    // read back once all tables are in, so that what a later table's copy did to an earlier one
    // is seen too.
    QList<TableSummary> sources;
    for (const QString &table : CopiedTables()) {
        if (step)
            step(table);
        const QStringList columns = columnsOf(table);
        TableDigest digest(int(columns.size()));
        BulkLoad load(target, table, columns);
        ReadTableRows(source, table, columns, [&](RowReader &r) {
            while (r.next()) {
                load.addFrom(r);
                digest.addRow(r);
            }
        });
        load.finish();
        sources << digest.summary(table);
        if (copied)
            copied(target, table);
    }
    for (const TableSummary &from : sources)
        compareSummaries(from, SummariseTable(target, from.table));
}

QStringList TablesWithRows(Database &db)
{
    QStringList tables;
    for (const QString &table : CopiedTables())
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong() > 0)
            tables << table;
    return tables;
}

bool HoldsRegisterData(Database &db)
{
    for (const QString &table : CopiedTables())
        if (!db.tableExists(table))
            return false;
    return !TablesWithRows(db).isEmpty();
}

void EmptyAllTables(Database &db)
{
    for (const QString &table : CopiedTables())
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
}

void ExportDatabaseInto(Database &source, const QString &folder,
                        const std::function<void(const QString &)> &step, const TableCopied &copied)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(Database::FileName));
    QFile::remove(path);
    try {
        Database file;
        file.open(folder, Database::OpenCheck::None);
        PrepareStorage(file);
        // Every table read, and read again to compare, as one moment of the data: a backup must
        // be that, while the other workstations go on writing.
        ReadSnapshot still(source);
        Transaction tx(file);
        CopyAllTables(source, file, step, copied);
        tx.commit();
    } catch (const SqlError &) {
        QFile::remove(path);
        throw;
    }
}

void ReplaceTablesFrom(Database &live, const QString &folder, const std::function<bool(int, int)> &step)
{
    Database from;
    from.open(folder, Database::OpenCheck::None);
    EmptyAllTables(live);
    const int total = int(CopiedTables().size());
    int done = 0;
    CopyAllTables(from, live, {}, [&](Database &, const QString &) {
        if (step && !step(++done, total))
            throw SqlError(QStringLiteral("Inlocuirea datelor a fost intrerupta."));
    });
}
