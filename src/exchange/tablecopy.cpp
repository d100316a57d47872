#include "exchange/tablecopy.h"

#include "db/batchinsert.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/sqlerror.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

QStringList columnsOf(const QString &table)
{
    if (table.compare(CertificateLedgerTable, Qt::CaseInsensitive) == 0)
        return CertificateLedgerColumns();
    return FindTable(table)->columnNames();
}

void addField(QCryptographicHash &hash, char tag, const QByteArray &bytes)
{
    char length[4];
    qToLittleEndian<quint32>(quint32(bytes.size()), length);
    hash.addData(QByteArrayView(&tag, 1));
    hash.addData(QByteArrayView(length, 4));
    hash.addData(bytes);
}

// One value as both engines' drivers give it: a whole number whatever its stored type, other
// numbers in full precision, dates as ISO text, texts, bytes, NULL.
void addValue(QCryptographicHash &hash, const QVariant &value)
{
    if (value.isNull()) {
        addField(hash, 'N', {});
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        addField(hash, 'B', value.toByteArray());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        addField(hash, 'I', QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            addField(hash, 'I', QByteArray::number(qint64(d)));
        else
            addField(hash, 'R', QByteArray::number(d, 'g', 17));
        return;
    }
    case QMetaType::QDate:
        addField(hash, 'T', value.toDate().toString(Qt::ISODate).toUtf8());
        return;
    case QMetaType::QDateTime:
        addField(hash, 'T', value.toDateTime().toString(Qt::ISODate).toUtf8());
        return;
    default:
        addField(hash, 'T', value.toString().toUtf8());
        return;
    }
}

QString selectAll(const QString &table, const QStringList &columns)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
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
    QList<QByteArray> digests;
    db.rows(selectAll(table, columns), {}, [&](QSqlQuery &q) {
        while (q.next()) {
            QCryptographicHash row(QCryptographicHash::Sha1);
            for (int i = 0; i < columns.size(); ++i)
                addValue(row, q.value(i));
            digests << row.result();
        }
    });
    std::sort(digests.begin(), digests.end());
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const QByteArray &d : digests)
        all.addData(d);
    return TableSummary{table, digests.size(), all.result()};
}

void CopyAllTables(Database &source, Database &target, const std::function<void(const QString &)> &step,
                   const TableCopied &copied)
{
    for (const QString &table : CopiedTables()) {
        if (step)
            step(table);
        const QStringList columns = columnsOf(table);
        BatchInsert insert(target, table, columns);
        source.rows(selectAll(table, columns), {}, [&](QSqlQuery &q) {
            while (q.next())
                insert.addFrom(q);
        });
        insert.finish();
        if (copied)
            copied(target, table);
    }
    for (const QString &table : CopiedTables()) {
        const TableSummary from = SummariseTable(source, table);
        const TableSummary to = SummariseTable(target, table);
        if (from.rows != to.rows)
            throw SqlError(QStringLiteral("Tabela %1 are %2 randuri in sursa si %3 in copie.")
                               .arg(table)
                               .arg(from.rows)
                               .arg(to.rows));
        if (from.checksum != to.checksum)
            throw SqlError(
                QStringLiteral("Tabela %1 nu are aceleasi valori in copie ca in sursa.").arg(table));
    }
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
