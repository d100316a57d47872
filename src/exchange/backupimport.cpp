#include "exchange/backupimport.h"

#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/storedrecords.h"
#include "exchange/dbcopy.h"
#include "households/householdrows.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The schema name under which the backup's database is read.
const QString Source = QStringLiteral("salvare");
const QString ImportFolder = QStringLiteral("preluare-salvare");

struct Refused
{
    QString reason;
};

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString sourceTable(const QString &table)
{
    return Source + QLatin1Char('.') + quoted(table);
}

QString databaseFile(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(Database::FileName));
}

// The upgrade steps that bring the backup's tables and columns to the current shape. Its indexes
// are never read (every table is copied whole into the program's own, indexed anew), so the step
// that adds indexes to a database of an older program is left out: on a large backup it built a
// dozen indexes only to throw them away.
QList<const UpgradeStep *> pendingShapeSteps(Database &db)
{
    QList<const UpgradeStep *> pending;
    for (const UpgradeStep &s : UpgradeSteps())
        if (s.name != IndexesStepName && s.needed(db))
            pending << &s;
    return pending;
}

// Applies those steps in one transaction; no version is stored, as nothing reads it here.
void upgradeShape(Database &db)
{
    const QList<const UpgradeStep *> pending = pendingShapeSteps(db);
    if (pending.isEmpty())
        return; // a backup of the current shape is only read
    Transaction tx(db);
    for (const UpgradeStep *s : pending)
        if (s->needed(db)) // an earlier step may have brought this too
            s->apply(db);
    tx.commit();
}

bool hasTriggersOrViews(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"))
               .toInt() > 0;
}

enum class SourceWrites { Allowed, NotYet };

// In the backup's private copy: its triggers and views go before anything is written there, then
// it is brought to the current shape as the program's own data would be. With NotYet nothing is
// written: false when the copy would need a change (it is then prepared again, allowed).
bool prepareSource(const QString &folder, SourceWrites writes)
{
    Database db;
    try {
        db.open(folder, Database::OpenCheck::None); // its pages are checked by the caller
    } catch (const SqlError &e) {
        throw Refused{QStringLiteral("Baza de date din salvare nu poate fi citita.\r") + e.message()};
    }
    try {
        if (writes == SourceWrites::NotYet && hasTriggersOrViews(db))
            return false;
        db.dropTriggersAndViews();
        const QStringList problems = ShapeProblems(db);
        if (!problems.isEmpty())
            throw Refused{QStringLiteral("Baza de date din salvare nu are forma registrului agricol: ") +
                          problems.first() + QLatin1Char('.')};
        if (writes == SourceWrites::NotYet)
            return pendingShapeSteps(db).isEmpty();
        upgradeShape(db);
    } catch (const SqlError &e) {
        throw Refused{QStringLiteral("Baza de date din salvare nu poate fi adusa la forma actuala.\r") +
                      e.message()};
    }
    return true;
}

// The backup's columns of a table, upper case; empty when it lacks the table.
QSet<QString> sourceColumns(Database &db, const QString &table)
{
    QSet<QString> names;
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, Source});
    while (q.next())
        names << q.value(0).toString().toUpper();
    return names;
}

bool isHouseholdTable(const QString &table)
{
    return HouseholdTables().contains(table);
}

// Keys of a table: every row has them, whole numbers, never negative; the main key of a volume
// or a household is at least 1, as the key counters give them.
QStringList keyColumns(const TableDef &t)
{
    QStringList keys;
    for (const char *name : {"IDVOL", "IDID", "IDLOG", "IDADEV", "ANUL", "RAND"})
        if (t.column(QLatin1String(name)))
            keys << QLatin1String(name);
    return keys;
}

int smallestKey(const TableDef &t, const QString &key)
{
    const bool own = (t.name == QLatin1String("Volume") && key == QLatin1String("IDVOL")) ||
                     (t.name == QLatin1String("Identificare") && key == QLatin1String("IDID"));
    return own ? 1 : 0;
}

// The first row's value in the first column, as text; empty when no row.
QString firstFound(Database &db, const QString &sql)
{
    QSqlQuery q = db.query(sql + QStringLiteral(" LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

bool found(Database &db, const QString &sql, QString *value = nullptr)
{
    QSqlQuery q = db.query(sql + QStringLiteral(" LIMIT 1"));
    if (!q.next())
        return false;
    if (value)
        *value = q.value(0).toString();
    return true;
}

// A table of the backup must have its keys (an older shape lacks a year or row number, which
// the upgrade gave their default).
void requireKeys(const TableDef &t, const QSet<QString> &present)
{
    for (const QString &key : keyColumns(t))
        if (!present.contains(key) && key != QLatin1String("ANUL") && key != QLatin1String("RAND"))
            throw Refused{QStringLiteral("Tabela %1 din salvare nu are coloana %2.").arg(t.name, key)};
}

// One pass over the table: its keys whole numbers of at least their smallest value, every
// number column a whole number or empty. The first offending row names its first problem.
void checkKeysAndNumbers(Database &db, const TableDef &t, const QSet<QString> &present)
{
    const QStringList keys = keyColumns(t);
    QStringList bad;
    QStringList cases;
    for (const QString &key : keys) {
        if (!present.contains(key)) {
            if (key == QLatin1String("ANUL") || key == QLatin1String("RAND"))
                continue; // an older shape the upgrade gave its default
            throw Refused{QStringLiteral("Tabela %1 din salvare nu are coloana %2.").arg(t.name, key)};
        }
        const QString cond =
            QStringLiteral("(typeof(%1) <> 'integer' OR %1 < %2)").arg(quoted(key)).arg(smallestKey(t, key));
        bad << cond;
        cases << QStringLiteral("WHEN %1 THEN 'K' || char(9) || '%2'").arg(cond, key);
    }
    for (const ColumnDef &c : t.columns) {
        if (c.type != ColumnType::Decimal || keys.contains(c.name) || !present.contains(c.name.toUpper()))
            continue;
        // Neither side keeps an affinity, so nothing is converted before the comparison: a
        // whole number (stored as integer or as real) equals its cast, text or a fraction never.
        const QString cond = QStringLiteral("+%1 <> +CAST(%1 AS INTEGER)").arg(quoted(c.name));
        bad << cond;
        cases << QStringLiteral("WHEN %1 THEN 'V' || char(9) || '%2' || char(9) || CAST(%3 AS TEXT)")
                     .arg(cond, c.name, quoted(c.name));
    }
    if (bad.isEmpty())
        return;
    const QString hit = firstFound(
        db, QStringLiteral("SELECT CASE %1 END FROM %2 WHERE %3")
                .arg(cases.join(QLatin1Char(' ')), sourceTable(t.name), bad.join(QStringLiteral(" OR "))));
    if (hit.isEmpty())
        return;
    const QStringList parts = hit.split(QLatin1Char('\t'));
    if (parts.value(0) == QLatin1String("K"))
        throw Refused{QStringLiteral("Tabela %1 din salvare are chei lipsa, negative sau care nu sunt "
                                     "numere in coloana %2.")
                          .arg(t.name, parts.value(1))};
    throw Refused{QStringLiteral("Tabela %1 din salvare are in coloana %2 valoarea \"%3\", care nu este "
                                 "un numar.")
                      .arg(t.name, parts.value(1), parts.value(2))};
}

// Whether a unique index of the copy's table holds exactly these columns.
bool enforcedByIndex(Database &db, const QString &table, const QStringList &key)
{
    const QSet<QString> wanted(key.begin(), key.end());
    QSqlQuery indexes =
        db.query(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\""), {table});
    while (indexes.next()) {
        QSet<QString> columns;
        QSqlQuery q = db.query(QStringLiteral("SELECT name FROM pragma_index_info(?)"), {indexes.value(0)});
        while (q.next())
            columns << q.value(0).toString().toUpper();
        if (columns == wanted)
            return true;
    }
    return false;
}

// Columns whose values the program never repeats within a table.
QList<QStringList> uniqueKeys(const TableDef &t)
{
    if (t.name == QLatin1String("Volume"))
        return {{"IDVOL"}, {"LOCALIT", "TIPRA", "VOLUM"}};
    if (t.name == QLatin1String("Identificare"))
        return {{"IDID"}};
    if (t.name == QLatin1String("Log"))
        return {{"IDLOG"}};
    if (t.name == QLatin1String("Adeverinte"))
        return {{"IDADEV"}};
    if (t.kind == TableKind::YearSingle)
        return {{"IDID", "ANUL"}};
    if (t.name == QLatin1String("Cap1") || t.name == QLatin1String("Cap2b"))
        return {{"IDID", "ANUL", "RAND"}};
    if (t.name == QLatin1String("Cap2c"))
        return {{"IDID", "RAND"}};
    return {};
}

// Reads the table named from (the backup's, or the copy's own); with skipEnforced, a key that a
// unique index of the copy already guarantees is not read again.
void checkUnique(Database &db, const TableDef &t, const QSet<QString> &present, const QString &from,
                 bool skipEnforced = false)
{
    for (const QStringList &key : uniqueKeys(t)) {
        if (skipEnforced && enforcedByIndex(db, t.name, key))
            continue;
        QStringList cols;
        for (const QString &c : key)
            if (present.contains(c))
                cols << quoted(c);
        if (cols.size() != key.size())
            continue;
        const QString list = cols.join(QStringLiteral(", "));
        QString value;
        if (found(db,
                  QStringLiteral("SELECT %1 FROM %2 GROUP BY %3 HAVING COUNT(*) > 1")
                      .arg(cols.join(QStringLiteral(" || ' / ' || ")), from, list),
                  &value))
            throw Refused{QStringLiteral("Tabela %1 din salvare are chei repetate: %2 = %3.")
                              .arg(t.name, key.join(QStringLiteral(", ")), value)};
    }
}

// Run on the copy, whose indexes the program built itself: an index of the backup that does
// not match its table could hide a row from the lookups.
void checkHouseholds(Database &db, const QHash<QString, QSet<QString>> &present,
                     const QSet<QString> &ownersFound)
{
    QString value;
    if (found(db,
              QStringLiteral("SELECT i.POZ FROM %1 i GROUP BY i.IDVOL, i.POZ HAVING COUNT(*) > 1")
                  .arg(quoted(QStringLiteral("Identificare"))),
              &value))
        throw Refused{QStringLiteral("Salvarea are doua gospodarii la aceeasi pozitie (pozitia %1 a unui "
                                     "volum).")
                          .arg(value)};
    for (const QString &table : ChapterTables()) {
        if (!present.value(table).contains(QStringLiteral("IDID")) || ownersFound.contains(table))
            continue; // no owners, or each found among the households as the rows were read
        if (found(db,
                  QStringLiteral(
                      "SELECT c.IDID FROM %1 c WHERE NOT EXISTS (SELECT 1 FROM %2 i WHERE i.IDID = c.IDID)")
                      .arg(quoted(table), quoted(QStringLiteral("Identificare"))),
                  &value))
            throw Refused{QStringLiteral("Tabela %1 din salvare are randuri ale unei gospodarii care nu "
                                         "exista (cheia %2).")
                              .arg(table, value)};
    }
}

// A value of the backup as the program's column stores it. A key that is not a whole number of
// at least its smallest value, or a number column holding text or a fraction, becomes NULL,
// which the copy's NOT NULL column refuses: the copy stops there and the table is read again
// to name the problem (checkKeysAndNumbers).
QString storedValue(const TableDef &t, const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::Decimal:
        if (keyColumns(t).contains(c.name))
            return QStringLiteral("CASE WHEN typeof(%1) = 'integer' AND %1 >= %2 THEN %1 END")
                .arg(quoted(c.name))
                .arg(smallestKey(t, c.name));
        // As in checkKeysAndNumbers: neither side of the comparison keeps an affinity.
        return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 WHEN +%1 = +CAST(%1 AS INTEGER) THEN CAST(%1 AS "
                              "INTEGER) END")
            .arg(quoted(c.name))
            .arg(c.initial);
    case ColumnType::Char:
        return QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(quoted(c.name));
    case ColumnType::Date:
        break;
    }
    return quoted(c.name);
}

void copyTable(Database &db, const TableDef &t, const QSet<QString> &present)
{
    QStringList targets;
    QStringList values;
    for (const ColumnDef &c : t.columns) {
        if (!present.contains(c.name.toUpper()))
            continue; // the program's default
        targets << quoted(c.name);
        values << storedValue(t, c);
    }
    if (targets.isEmpty())
        return;
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(quoted(t.name), targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                     sourceTable(t.name)));
}

// The certificate ledger of the backup (a backup made before it had none): its numbers whole,
// never negative and never repeated; its columns copied by name, the document only as bytes.
void checkLedger(Database &db, const QSet<QString> &present)
{
    const QString table = CertificateLedgerTable;
    if (!present.contains(QStringLiteral("NRADEV")))
        throw Refused{QStringLiteral("Tabela %1 din salvare nu are coloana NRADEV.").arg(table)};
    QString value;
    if (found(db,
              QStringLiteral(
                  "SELECT CAST(NRADEV AS TEXT) FROM %1 WHERE typeof(NRADEV) <> 'integer' OR NRADEV < 0")
                  .arg(sourceTable(table)),
              &value))
        throw Refused{
            QStringLiteral("Tabela %1 din salvare are numere de adeverinta lipsa, negative sau care "
                           "nu sunt numere (%2).")
                .arg(table, value)};
    if (found(db,
              QStringLiteral("SELECT NRADEV FROM %1 GROUP BY NRADEV HAVING COUNT(*) > 1")
                  .arg(sourceTable(table)),
              &value))
        throw Refused{
            QStringLiteral("Tabela %1 din salvare are numere de adeverinta repetate: %2.").arg(table, value)};
}

void copyLedger(Database &db, const QSet<QString> &present)
{
    const QSet<QString> numbers = {"NRADEV", "ANUL", "IDID", "VOLUM", "POZ", "TIPRA"};
    const QSet<QString> dates = {"DATAADEV", "DATAANUL"};
    QStringList targets;
    QStringList values;
    for (const QString &c : CertificateLedgerColumns()) {
        if (!present.contains(c))
            continue; // the program's default
        targets << quoted(c);
        if (c == QLatin1String("DOCUMENT"))
            values << QStringLiteral("CASE WHEN typeof(DOCUMENT) = 'blob' THEN DOCUMENT END");
        else if (numbers.contains(c))
            values << QStringLiteral("COALESCE(CAST(%1 AS INTEGER), 0)").arg(quoted(c));
        else if (dates.contains(c))
            values << QStringLiteral("CAST(%1 AS TEXT)").arg(quoted(c));
        else
            values << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(quoted(c));
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(quoted(CertificateLedgerTable), targets.join(QStringLiteral(", ")),
                     values.join(QStringLiteral(", ")), sourceTable(CertificateLedgerTable)));
}

// The declarations of a table's columns in their order: name, type, NOT NULL, default, key.
QStringList declaredColumns(Database &db, const QString &table, const QString &schema)
{
    QStringList columns;
    QSqlQuery q = db.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                          "pragma_table_info(?, ?) ORDER BY cid"),
                           {table, schema});
    while (q.next())
        columns << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).isNull() ? QStringLiteral("<none>") : q.value(3).toString(),
                               q.value(4).toString()}
                       .join(QLatin1Char('\t'));
    return columns;
}

// How one table of the backup is read from its pages: the kind every value must be, where its
// b-tree starts, and the column naming the household.
struct StoredPlan
{
    QString table;
    bool comparable = false; // declares exactly the program's columns, in the same order
    qint64 root = 0;
    QList<StoredColumn> kinds;
    bool collectsHouseholds = false; // Identificare: the households' keys are read on the way
    int owner = -1;                  // a chapter's household column, checked against those keys
};

// Whether the backup's table can be read as stored at all: it declares exactly the program's
// columns, in the same order. Then every value must already be what the copy through
// storedValue() would make of it: a number column's whole numbers stored as such (at least
// their smallest for a key), a text column's texts. An empty number or text is neither: such a
// table goes through storedValue() too.
StoredPlan storedPlan(Database &db, const TableDef &t)
{
    StoredPlan plan;
    plan.table = t.name;
    const QStringList own = declaredColumns(db, t.name, QStringLiteral("main"));
    if (own.size() != t.columns.size() || declaredColumns(db, t.name, Source) != own)
        return plan;
    const QStringList keys = keyColumns(t);
    for (int i = 0; i < t.columns.size(); ++i) {
        const ColumnDef &c = t.columns.at(i);
        if (own.at(i).section(QLatin1Char('\t'), 0, 0) != c.name)
            return plan;
        StoredColumn kind;
        if (c.type == ColumnType::Decimal) {
            kind.kind = StoredColumn::Integer;
            if (keys.contains(c.name))
                kind.least = smallestKey(t, c.name);
        } else if (c.type == ColumnType::Char) {
            kind.kind = StoredColumn::Text;
        }
        plan.kinds << kind;
    }
    plan.root =
        db.scalar(QStringLiteral("SELECT rootpage FROM %1.sqlite_master WHERE type = 'table' AND name = ?")
                      .arg(Source),
                  {t.name})
            .toLongLong();
    const int owner = int(t.columnNames().indexOf(QStringLiteral("IDID")));
    plan.collectsHouseholds = t.name == QLatin1String("Identificare") && owner >= 0;
    if (plan.collectsHouseholds || ChapterTables().contains(t.name))
        plan.owner = owner;
    plan.comparable = true;
    return plan;
}

// The pass over the backup's records, in a thread of its own beside the copy: for each table,
// in the order of the copy, whether its rows can go across as stored. Reading the records
// from the file's pages costs a fraction of the engine decoding every value, and nobody writes
// the private file meanwhile. The households' keys are read with Identificare, and every
// chapter row is checked to belong to one of them; a row of none makes that table go value by
// value, and the check on the copy names it.
class RecordsPass
{
public:
    RecordsPass(QString file, std::vector<StoredPlan> plans)
        : m_file(std::move(file)), m_plans(std::move(plans)), m_thread([this] { run(); })
    {
    }
    ~RecordsPass()
    {
        m_stop = true;
        m_thread.join();
    }
    RecordsPass(const RecordsPass &) = delete;
    RecordsPass &operator=(const RecordsPass &) = delete;

    // Waits for the table's verdict.
    bool storedAsIs(const QString &table)
    {
        const auto it = std::find_if(m_plans.begin(), m_plans.end(),
                                     [&](const StoredPlan &p) { return p.table == table; });
        if (it == m_plans.end())
            return false;
        const size_t index = size_t(it - m_plans.begin());
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_done > index; });
        return m_verdicts[index];
    }
    // The chapter tables whose every row was found to belong to a household; waits for the pass.
    QSet<QString> ownersFound()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_done == m_plans.size(); });
        return m_owners;
    }

private:
    void run()
    {
        QList<qint64> households;
        bool householdsRead = false;
        for (const StoredPlan &plan : m_plans) {
            bool asIs = false;
            bool owned = false;
            if (!m_stop && plan.comparable) {
                try {
                    if (plan.collectsHouseholds) {
                        householdsRead =
                            RecordsStoredAs(m_file, plan.root, plan.kinds, plan.owner, &households);
                        std::sort(households.begin(), households.end());
                        asIs = householdsRead;
                    } else {
                        QList<StoredColumn> kinds = plan.kinds;
                        owned = householdsRead && plan.owner >= 0;
                        if (owned)
                            kinds[plan.owner].among = &households;
                        asIs = RecordsStoredAs(m_file, plan.root, kinds);
                    }
                } catch (...) {
                    asIs = false; // the table is read through the engine, which names any fault
                }
            }
            std::lock_guard lock(m_mutex);
            m_verdicts.push_back(asIs);
            if (asIs && owned)
                m_owners << plan.table;
            ++m_done;
            m_ready.notify_all();
        }
    }

    const QString m_file;
    const std::vector<StoredPlan> m_plans;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<bool> m_verdicts;
    size_t m_done = 0;
    QSet<QString> m_owners;
    std::thread m_thread; // last: starts once everything above is in place
};

void copyTableChecked(Database &db, const TableDef &t, const QSet<QString> &present, RecordsPass &pass)
{
    // The rows as stored go across whole: the engine copies each record without reading it
    // into values again (the indexes of the copy are set aside meanwhile).
    if (pass.storedAsIs(t.name))
        db.exec(
            QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2").arg(quoted(t.name), sourceTable(t.name)));
    else
        copyTable(db, t, present);
}

// Copies a table with its indexes set aside and built again once its rows are in. A value
// refused or a key repeated stops it; the backup's table is then read again to name the first
// problem.
void copyChecked(Database &db, const TableDef &t, const QSet<QString> &present, RecordsPass &pass)
{
    QStringList names, statements;
    QSqlQuery q = db.query(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND "
                                          "tbl_name = ? AND sql IS NOT NULL"),
                           {t.name});
    while (q.next()) {
        names << q.value(0).toString();
        statements << q.value(1).toString();
    }
    q.finish();
    for (const QString &name : names)
        db.exec(QStringLiteral("DROP INDEX main.%1").arg(quoted(name)));
    try {
        copyTableChecked(db, t, present, pass);
        for (const QString &sql : statements)
            db.exec(sql);
    } catch (const SqlError &) {
        checkKeysAndNumbers(db, t, present);
        checkUnique(db, t, present, sourceTable(t.name));
        throw;
    }
}

// Builds the program's own database in work from the backup's file, checked.
void buildChecked(const QString &sourceFile, const QString &work)
{
    Database clean;
    clean.open(work);
    // A private file built in one transaction and thrown away on any problem: its journal stays
    // in memory, and the one commit writes the finished file to the disk.
    clean.query(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    clean.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    CreateSchema(clean);
    UpgradeSchema(clean); // an empty database of the current shape: only its version is stored
    clean.attachReadOnly(sourceFile, Source);
    try {
        QHash<QString, QSet<QString>> present;
        for (const TableDef &t : SchemaTables()) {
            const QSet<QString> columns = sourceColumns(clean, t.name);
            if (columns.isEmpty())
                continue;
            present.insert(t.name, columns);
            requireKeys(t, columns);
        }
        if (!present.contains(QStringLiteral("Identificare")) || !present.contains(QStringLiteral("Volume")))
            throw Refused{
                QStringLiteral("Baza de date din salvare nu are pozitiile si volumele registrului.")};
        const QSet<QString> ledger = sourceColumns(clean, CertificateLedgerTable);
        if (!ledger.isEmpty())
            checkLedger(clean, ledger);
        Transaction tx(clean);
        std::vector<StoredPlan> plans;
        for (const TableDef &t : SchemaTables())
            if (present.contains(t.name))
                plans.push_back(storedPlan(clean, t));
        RecordsPass pass(sourceFile, std::move(plans));
        for (const TableDef &t : SchemaTables())
            if (present.contains(t.name))
                copyChecked(clean, t, present.value(t.name), pass);
        if (!ledger.isEmpty())
            copyLedger(clean, ledger);
        for (const TableDef &t : SchemaTables())
            if (present.contains(t.name))
                checkUnique(clean, t, present.value(t.name), quoted(t.name), true);
        checkHouseholds(clean, present, pass.ownersFound());
        tx.commit();
    } catch (...) {
        clean.detach(Source);
        throw;
    }
    clean.detach(Source);
}

} // namespace

QString ImportBackupDatabase(const QString &folder, const QString &targetFolder)
{
    return ImportBackupDatabase(folder, targetFolder, SourceFileCheck());
}

QString ImportBackupDatabase(const QString &folder, const QString &targetFolder, const SourceFileCheck &check)
{
    QDir(targetFolder).removeRecursively();
    if (!QDir().mkpath(targetFolder))
        return QStringLiteral("Nu pot scrie in dosarul de lucru ") + targetFolder + QLatin1Char('.');
    QString problem;
    QString damage;
    bool checked = !check;
    // Waits for the check on every way out (the future of std::async joins when destroyed).
    std::future<QString> checking;
    try {
        if (checked) {
            prepareSource(folder, SourceWrites::Allowed);
        } else if (prepareSource(folder, SourceWrites::NotYet)) {
            // From here on the file is only read, by the copy and by the check side by side.
            checking = std::async(std::launch::async, check);
            checked = true;
        } else {
            damage = check();
            checked = true;
            if (!damage.isEmpty())
                throw Refused{damage};
            prepareSource(folder, SourceWrites::Allowed);
        }
        buildChecked(databaseFile(folder), targetFolder);
    } catch (const Refused &r) {
        problem = r.reason;
    } catch (const SqlError &e) {
        problem = QStringLiteral("Baza de date din salvare nu poate fi preluata.\r") + e.message();
    }
    // A damaged file is refused as such, whatever its copy found.
    if (checking.valid())
        damage = checking.get();
    else if (!checked)
        damage = check(); // the file was refused before its check, which it had not yet passed
    if (!damage.isEmpty())
        problem = damage;
    if (!problem.isEmpty())
        QDir(targetFolder).removeRecursively();
    return problem;
}

QString ImportBackupDatabaseInPlace(const QString &folder, const SourceFileCheck &check)
{
    const QString work = QDir(folder).filePath(ImportFolder);
    QString problem = ImportBackupDatabase(folder, work, check);
    if (problem.isEmpty()) {
        // The backup's own file steps aside first, so that a failing move leaves it in place.
        const QString outside = databaseFile(folder) + QStringLiteral("-din-salvare");
        QFile::remove(outside);
        if (!QFile::rename(databaseFile(folder), outside)) {
            problem = QStringLiteral("Nu pot pune baza de date preluata in ") + folder + QLatin1Char('.');
        } else if (!QFile::rename(databaseFile(work), databaseFile(folder))) {
            QFile::rename(outside, databaseFile(folder));
            problem = QStringLiteral("Nu pot pune baza de date preluata in ") + folder + QLatin1Char('.');
        } else {
            QFile::remove(outside);
            for (const char *suffix : {"-journal", "-wal", "-shm"})
                QFile::remove(databaseFile(folder) + QLatin1String(suffix));
        }
    }
    QDir(work).removeRecursively();
    return problem;
}
