#include "db/schemaupgrade.h"

#include "db/database.h"
#include "db/schema.h"

#include <QHash>
#include <QSqlQuery>

namespace {

struct ColumnInfo
{
    QString name;
    QString type; // the declared type, upper case
};

QList<ColumnInfo> columnInfo(Database &db, const QString &table)
{
    QList<ColumnInfo> list;
    for (const auto &[name, type] : db.columnTypes(table))
        list << ColumnInfo{name, type.toUpper()};
    return list;
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    for (const QString &c : db.columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool lacks(Database &db, const QString &table, const QString &column)
{
    return db.tableExists(table) && !hasColumn(db, table, column);
}

QString defaultValue(const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::Decimal:
        return QString::number(c.initial);
    case ColumnType::Char:
        return QStringLiteral("''");
    case ColumnType::Date:
        break;
    }
    return QStringLiteral("NULL");
}

// The select list that reads a table of an older shape in the current column order: columns it
// has are taken, the others get their default or the expression given for them.
QString selectList(Database &db, const TableDef &shape, const QHash<QString, QString> &given = {})
{
    const QStringList present = db.columns(shape.name);
    QStringList items;
    for (const ColumnDef &c : shape.columns) {
        QString expr;
        if (given.contains(c.name))
            expr = given.value(c.name);
        else if (present.contains(c.name, Qt::CaseInsensitive))
            expr = QStringLiteral("\"%1\"").arg(c.name);
        else
            expr = defaultValue(c);
        items << expr;
    }
    return items.join(QStringLiteral(", "));
}

// Rewrites a table in its current shape from the rows the SELECTs give (in column order), with
// its keys and indexes. Runs inside the upgrade's transaction.
void rebuild(Database &db, const QString &table, const QStringList &selects)
{
    const TableDef &shape = *FindTable(table);
    const QString work = shape.name + QStringLiteral("_upgrade");
    db.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(work));
    db.exec(TableSql(shape, work));
    const QString columns =
        QStringLiteral("\"") + shape.columnNames().join(QStringLiteral("\", \"")) + QStringLiteral("\"");
    for (const QString &select : selects)
        db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) %3").arg(work, columns, select));
    db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(shape.name));
    db.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(work, shape.name));
    CreateIndexes(db, shape, shape.name);
}

} // namespace

void RebuildInShape(Database &db, const QString &table)
{
    const TableDef &shape = *FindTable(table);
    rebuild(db, table, {QStringLiteral("SELECT %1 FROM \"%2\"").arg(selectList(db, shape), shape.name)});
}

namespace {

// A table of the time before years: its rows once for every year of the register.
void rebuildForEveryYear(Database &db, const QString &table)
{
    const TableDef &shape = *FindTable(table);
    QStringList selects;
    for (int year : RegisterYears())
        selects << QStringLiteral("SELECT %1 FROM \"%2\"")
                       .arg(selectList(db, shape, {{QStringLiteral("ANUL"), QString::number(year)}}),
                            shape.name);
    rebuild(db, table, selects);
}

QList<QPair<QString, QString>> pairs(const QString &table, const QStringList &columns)
{
    QList<QPair<QString, QString>> list;
    for (const QString &c : columns)
        list << qMakePair(table, c);
    return list;
}

QStringList cap5aAdded()
{
    QStringList list;
    for (int k = 15; k <= 23; ++k)
        list << QStringLiteral("R%1").arg(k) << QStringLiteral("T%1").arg(k);
    return list;
}

bool logKeyUnique(Database &db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM pragma_index_list('Log') WHERE \"unique\" = 1"));
    while (q.next()) {
        QSqlQuery cols = db.query(QStringLiteral("SELECT name FROM pragma_index_info(?)"), {q.value(0)});
        QStringList names;
        while (cols.next())
            names << cols.value(0).toString().toUpper();
        if (names == QStringList{QStringLiteral("IDLOG")})
            return true;
    }
    return false;
}

QString lesseeDefault(Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT dflt_value FROM pragma_table_info('Cap2b') WHERE name = 'IDCINEL'"))
        .toString()
        .trimmed();
}

bool leasedToNobody(Database &db)
{
    if (!db.tableExists(QStringLiteral("Identificare")))
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap2b WHERE IDCINEL = 0 AND NOT EXISTS "
                                    "(SELECT 1 FROM Identificare WHERE IDID = 0)"))
               .toInt() > 0;
}

bool indexExists(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                     {name})
               .toInt() > 0;
}

// A chapter table of the years made by an older version of this program (it has its key index)
// that lacks its index by year. Tables read from elsewhere without any index are rewritten in
// shape, indexes and all, by whoever read them.
bool lacksYearIndexes(Database &db)
{
    for (const TableDef &t : SchemaTables())
        if ((t.kind == TableKind::YearSingle || t.kind == TableKind::YearMany) && db.tableExists(t.name) &&
            !indexExists(db, QStringLiteral("ix_%1_year").arg(t.name)) &&
            (indexExists(db, QStringLiteral("ux_%1_key").arg(t.name)) ||
             indexExists(db, QStringLiteral("ix_%1_key").arg(t.name))))
            return true;
    return false;
}

QList<UpgradeStep> buildSteps()
{
    QList<UpgradeStep> steps;
    // The older program's parcels and title holders had no year: each row becomes one row per
    // year, and the chapter 10 amounts change unit with them (only together, never twice).
    steps << UpgradeStep{
        QStringLiteral("Upgrade MustUp1."),
        [](Database &db) { return lacks(db, QStringLiteral("Cap2b"), QStringLiteral("ANUL")); },
        pairs(QStringLiteral("Cap2b"), {QStringLiteral("ANUL"), QStringLiteral("FISIER")}) +
            pairs(QStringLiteral("Cap2bTitulari"), {QStringLiteral("ANUL")}),
        [](Database &db) {
            rebuildForEveryYear(db, QStringLiteral("Cap2b"));
            if (lacks(db, QStringLiteral("Cap2bTitulari"), QStringLiteral("ANUL")))
                rebuildForEveryYear(db, QStringLiteral("Cap2bTitulari"));
            if (db.tableExists(QStringLiteral("Cap10a"))) {
                QStringList set;
                for (int k = 1; k <= 8; ++k)
                    set << QStringLiteral("S%1 = S%1 / 10").arg(k);
                db.exec(QStringLiteral("UPDATE Cap10a SET ") + set.join(QStringLiteral(", ")));
            }
            if (db.tableExists(QStringLiteral("Cap10b"))) {
                QStringList set;
                for (int k = 1; k <= 20; ++k)
                    for (const char *f : {"TC", "AZC", "FOC", "POC"})
                        set << QStringLiteral("%1%2 = %1%2 * 10").arg(QLatin1String(f)).arg(k);
                db.exec(QStringLiteral("UPDATE Cap10b SET ") + set.join(QStringLiteral(", ")));
            }
        }};
    // Parcels without a picture column.
    steps << UpgradeStep{
        QStringLiteral("Upgrade MustUp3."),
        [](Database &db) { return lacks(db, QStringLiteral("Cap2b"), QStringLiteral("FISIER")); },
        pairs(QStringLiteral("Cap2b"), {QStringLiteral("FISIER")}),
        [](Database &db) { RebuildInShape(db, QStringLiteral("Cap2b")); }};
    // The pictures of the older program's separate table move into the parcels. A picture
    // belongs to the parcel in every year: a row of the table that names a year goes to that
    // year's copy first, and every other copy of the parcel takes the picture too. A parcel
    // that already has a picture keeps it.
    steps << UpgradeStep{
        PicturesStepName,
        [](Database &db) { return db.tableExists(QStringLiteral("Cap2BPoze")); },
        {},
        [](Database &db) {
            const bool byYear = hasColumn(db, QStringLiteral("Cap2BPoze"), QStringLiteral("ANUL"));
            const QString parcel = QStringLiteral("p.IDID = Cap2b.IDID AND COALESCE(p.RAND, 0) = Cap2b.RAND "
                                                  "AND COALESCE(p.FISIER, '') <> ''");
            const QString sameYear =
                byYear ? QStringLiteral("(SELECT p.FISIER FROM Cap2BPoze p WHERE %1 AND p.ANUL = Cap2b.ANUL "
                                        "ORDER BY p.rowid DESC LIMIT 1), ")
                             .arg(parcel)
                       : QString();
            const QString anyYear =
                QStringLiteral("(SELECT p.FISIER FROM Cap2BPoze p WHERE %1 ORDER BY %2p.rowid DESC LIMIT 1)")
                    .arg(parcel, byYear ? QStringLiteral("COALESCE(p.ANUL, 0) DESC, ") : QString());
            db.exec(QStringLiteral("UPDATE Cap2b SET FISIER = COALESCE(%1%2, FISIER) "
                                   "WHERE COALESCE(FISIER, '') = ''")
                        .arg(sameYear, anyYear));
            db.exec(QStringLiteral("DROP TABLE Cap2BPoze"));
        }};
    // Members without a year.
    steps << UpgradeStep{
        QStringLiteral("Upgrade MustUp5."),
        [](Database &db) { return lacks(db, QStringLiteral("Cap1"), QStringLiteral("ANUL")); },
        pairs(QStringLiteral("Cap1"), {QStringLiteral("ANUL")}),
        [](Database &db) { rebuildForEveryYear(db, QStringLiteral("Cap1")); }};
    steps << UpgradeStep{
        QStringLiteral("Upgrade Identificare PAG."),
        [](Database &db) { return lacks(db, QStringLiteral("Identificare"), QStringLiteral("PAG")); },
        pairs(QStringLiteral("Identificare"), {QStringLiteral("PAG")}),
        [](Database &db) { RebuildInShape(db, QStringLiteral("Identificare")); }};
    steps << UpgradeStep{
        QStringLiteral("Upgrade Cap11 FISIER."),
        [](Database &db) { return lacks(db, QStringLiteral("Cap11"), QStringLiteral("FISIER")); },
        pairs(QStringLiteral("Cap11"), {QStringLiteral("FISIER")}),
        [](Database &db) { RebuildInShape(db, QStringLiteral("Cap11")); }};
    steps << UpgradeStep{QStringLiteral("Upgrade Cap2c ANUL."),
                         [](Database &db) {
                             return db.tableExists(QStringLiteral("Cap2c")) &&
                                    hasColumn(db, QStringLiteral("Cap2c"), QStringLiteral("ANUL"));
                         },
                         {},
                         [](Database &db) { RebuildInShape(db, QStringLiteral("Cap2c")); }};
    steps << UpgradeStep{
        QStringLiteral("Upgrade Cap5a."),
        [](Database &db) { return lacks(db, QStringLiteral("Cap5a"), QStringLiteral("T15")); },
        pairs(QStringLiteral("Cap5a"), cap5aAdded()),
        [](Database &db) { RebuildInShape(db, QStringLiteral("Cap5a")); }};
    // The history's key became unique: entries that share a key (written by workstations that
    // drew keys without a lock) get fresh keys after the largest, in the order they were written.
    steps << UpgradeStep{
        QStringLiteral("Upgrade Log IDLOG."),
        [](Database &db) {
            return db.tableExists(QStringLiteral("Log")) &&
                   hasColumn(db, QStringLiteral("Log"), QStringLiteral("IDLOG")) && !logKeyUnique(db);
        },
        {},
        [](Database &db) {
            QSqlQuery dup =
                db.query(QStringLiteral("SELECT rowid FROM Log l WHERE EXISTS (SELECT 1 FROM Log o "
                                        "WHERE o.IDLOG = l.IDLOG AND o.rowid < l.rowid) ORDER BY rowid"));
            QList<qint64> rows;
            while (dup.next())
                rows << dup.value(0).toLongLong();
            dup.finish();
            qint64 next = db.scalar(QStringLiteral("SELECT COALESCE(MAX(IDLOG), 0) FROM Log")).toLongLong();
            for (qint64 row : rows)
                db.exec(QStringLiteral("UPDATE Log SET IDLOG = ? WHERE rowid = ?"), {++next, row});
            db.exec(QStringLiteral("DROP INDEX IF EXISTS \"ix_Log_key\""));
            db.exec(QStringLiteral("DROP INDEX IF EXISTS \"ux_Log_key\""));
            CreateIndexes(db, *FindTable(QStringLiteral("Log")), QStringLiteral("Log"));
        }};
    // A parcel's lessee is -1 when it is not leased; the column's default was 0, so that a row
    // written without it read as leased to household 0. The default becomes -1, and rows "leased"
    // to a household 0 that does not exist are not leased.
    steps << UpgradeStep{
        QStringLiteral("Upgrade Cap2b IDCINEL."),
        [](Database &db) {
            if (!db.tableExists(QStringLiteral("Cap2b")) ||
                !hasColumn(db, QStringLiteral("Cap2b"), QStringLiteral("IDCINEL")))
                return false;
            return lesseeDefault(db) != QLatin1String("-1") || leasedToNobody(db);
        },
        {},
        [](Database &db) {
            const TableDef &shape = *FindTable(QStringLiteral("Cap2b"));
            const QString lessee = QStringLiteral(
                "CASE WHEN IDCINEL = 0 AND NOT EXISTS (SELECT 1 FROM Identificare WHERE IDID = 0) "
                "THEN -1 ELSE IDCINEL END");
            rebuild(db, shape.name,
                    {QStringLiteral("SELECT %1 FROM \"%2\"")
                         .arg(selectList(db, shape, {{QStringLiteral("IDCINEL"), lessee}}), shape.name)});
        }};
    // Version 3: the ledger of issued certificates, empty in a database that had none.
    steps << UpgradeStep{QStringLiteral("Upgrade RegistruAdeverinte."),
                         [](Database &db) { return !db.tableExists(CertificateLedgerTable); },
                         {},
                         [](Database &db) { CreateCertificateLedger(db); }};
    // The indexes by year that the whole commune's lists, totals and checks read through. The
    // version stays: an index changes nothing an older program reads or writes.
    steps << UpgradeStep{IndexesStepName, lacksYearIndexes, {}, [](Database &db) {
                             for (const TableDef &t : SchemaTables())
                                 if (db.tableExists(t.name))
                                     CreateIndexes(db, t, t.name);
                         }};
    return steps;
}

bool numericType(const QString &type)
{
    return type.isEmpty() || type.contains(QLatin1String("INT")) || type.contains(QLatin1String("NUM")) ||
           type.contains(QLatin1String("DEC"));
}

bool textType(const QString &type)
{
    return type.isEmpty() || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT")) ||
           type.contains(QLatin1String("CLOB"));
}

bool fits(const ColumnDef &c, const QString &type)
{
    switch (c.type) {
    case ColumnType::Decimal:
        return numericType(type);
    case ColumnType::Char:
        return textType(type);
    case ColumnType::Date:
        return textType(type) || type.contains(QLatin1String("DATE"));
    }
    return false;
}

QList<const UpgradeStep *> pendingSteps(Database &db)
{
    QList<const UpgradeStep *> list;
    // A server's database is made by this program, in the current shape: the older program's
    // shapes the steps bring forward only ever come in SQLite files.
    if (db.engine() != Database::Engine::SQLite)
        return list;
    for (const UpgradeStep &s : UpgradeSteps())
        if (s.needed(db))
            list << &s;
    return list;
}

} // namespace

const QList<UpgradeStep> &UpgradeSteps()
{
    static const QList<UpgradeStep> steps = buildSteps();
    return steps;
}

int StoredSchemaVersion(Database &db)
{
    return db.schemaVersion();
}

QStringList ShapeProblems(Database &db)
{
    QStringList problems;
    const int stored = StoredSchemaVersion(db);
    if (stored > SchemaVersion)
        problems << QStringLiteral("baza de date a fost scrisa de o versiune mai noua a programului "
                                   "(forma %1, programul cunoaste forma %2)")
                        .arg(stored)
                        .arg(SchemaVersion);
    QList<QPair<QString, QString>> added;
    for (const UpgradeStep *s : pendingSteps(db))
        added += s->addedColumns;
    const auto addedByStep = [&added](const QString &table, const QString &column) {
        for (const auto &[t, c] : added)
            if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const TableDef &t : SchemaTables()) {
        if (!db.tableExists(t.name))
            continue; // created with its shape
        QHash<QString, QString> types;
        for (const ColumnInfo &c : columnInfo(db, t.name))
            types.insert(c.name.toUpper(), c.type);
        for (const ColumnDef &c : t.columns) {
            const auto it = types.constFind(c.name.toUpper());
            if (it == types.constEnd()) {
                if (!addedByStep(t.name, c.name))
                    problems << QStringLiteral("tabela %1 nu are coloana %2").arg(t.name, c.name);
            } else if (!fits(c, it.value())) {
                problems << QStringLiteral("tabela %1, coloana %2 are tipul %3 in loc de %4")
                                .arg(t.name, c.name, it.value(),
                                     c.type == ColumnType::Decimal ? QStringLiteral("numar")
                                                                   : QStringLiteral("text"));
            }
        }
    }
    return problems;
}

bool UpgradeNeeded(Database &db)
{
    return !pendingSteps(db).isEmpty();
}

const QString PicturesStepName = QStringLiteral("Actualizare Poze...");
const QString IndexesStepName = QStringLiteral("Actualizare indecsi...");

QStringList UpgradeSchema(Database &db, const std::function<void(const QString &)> &starting)
{
    // Look first: a current database is only read.
    if (pendingSteps(db).isEmpty() && StoredSchemaVersion(db) == SchemaVersion)
        return {};
    QStringList applied;
    Transaction tx(db);
    for (const UpgradeStep *s : pendingSteps(db)) { // again under the lock
        if (!s->needed(db))
            continue; // an earlier step brought this too
        if (starting)
            starting(s->name);
        s->apply(db);
        applied << s->name;
    }
    if (StoredSchemaVersion(db) < SchemaVersion)
        db.setSchemaVersion(SchemaVersion);
    tx.commit();
    return applied;
}

void PrepareStorage(Database &db, const std::function<void(const QString &)> &trace,
                    const std::function<void(const QString &)> &starting)
{
    const auto step = [&trace](const QString &text) {
        if (trace)
            trace(text);
    };
    const QStringList problems = ShapeProblems(db);
    if (!problems.isEmpty())
        throw SqlError(QStringLiteral("Baza de date %1\rnu are forma registrului agricol: %2.\r%3")
                           .arg(db.place(), problems.join(QStringLiteral("; ")),
                                db.engine() == Database::Engine::SQLite
                                    ? QStringLiteral("Fisierul a fost lasat neatins.")
                                    : QStringLiteral("Datele de pe server au fost lasate neatinse.")));
    step(QStringLiteral("Creaza baza."));
    CreateSchema(db);
    step(QStringLiteral("Fac Upgrade."));
    // The upgrade's own trace: its start, the reading of the five signs, each step applied, its end.
    step(QStringLiteral("Start Upgrade."));
    for (int sign = 1; sign <= 5; ++sign)
        step(QStringLiteral("Upgrade pas %1.").arg(sign));
    for (const QString &name : UpgradeSchema(db, starting))
        step(name);
    step(QStringLiteral("Iesire UpGrade."));
}
