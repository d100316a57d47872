// The queries that read the whole commune go through the indexes: each operation runs on a small
// commune while every statement the connection runs is recorded; each is then planned again by
// the engine, and a plan that reads a register table whole fails, unless the operation truly reads
// all of that table (listed beside it with the reason).
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "exchange/yeartransfer.h"
#include "feedback/busysteps.h"
#include "households/householdlist.h"
#include "households/personsearch.h"
#include "reports/certificateledger.h"
#include "reports/listfixture.h"
#include "reports/parcellist.h"
#include "reports/registercheck.h"
#include "reports/totals.h"
#include "support/testfolders.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QtTest>
#include <sqlite3.h>

namespace {

constexpr int Year = 2012;

sqlite3 *handleOf(Database &db)
{
    const QVariant v = db.connection().driver()->handle();
    return v.isValid() ? *static_cast<sqlite3 *const *>(v.data()) : nullptr;
}

// Records the text of every statement the connection starts while it lives.
class StatementLog
{
public:
    explicit StatementLog(Database &db) : m_handle(handleOf(db))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementLog::heard, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    QStringList statements() const { return m_statements; }

private:
    static int heard(unsigned, void *self, void *statement, void *)
    {
        auto *log = static_cast<StatementLog *>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).trimmed();
        if (!log->m_statements.contains(sql))
            log->m_statements << sql;
        return 0;
    }
    sqlite3 *m_handle;
    QStringList m_statements;
};

// The engine's plan of a statement, one line per step; an error text when it cannot be planned.
QStringList planOf(sqlite3 *h, const QString &sql, QString *error)
{
    QStringList lines;
    sqlite3_stmt *st = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return lines;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

// The tables a statement names after FROM or JOIN, by the name or alias its plan uses.
QHash<QString, QString> tablesByAlias(const QString &sql)
{
    static const QRegularExpression named(
        QStringLiteral(R"re((?:FROM|JOIN|INTO|UPDATE)\s+"?(\w+)"?(?:\s+(?:AS\s+)?(\w+))?)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords{"WHERE", "ON",    "INNER", "LEFT", "JOIN",   "GROUP",  "ORDER", "SET",
                                      "UNION", "LIMIT", "CROSS", "AND",  "VALUES", "SELECT", "USING"};
    QHash<QString, QString> tables;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        tables.insert(m.captured(1), m.captured(1));
        const QString alias = m.captured(2);
        if (!alias.isEmpty() && !keywords.contains(alias.toUpper()))
            tables.insert(alias, m.captured(1));
    }
    return tables;
}

bool registerTable(const QString &name)
{
    return TableNames.contains(name, Qt::CaseInsensitive) ||
           name.compare(CertificateLedgerTable, Qt::CaseInsensitive) == 0;
}

// The register tables a statement's plan reads whole ("SCAN x", with or without an index).
QStringList wholeReads(const QString &sql, const QStringList &plan)
{
    static const QRegularExpression scan(QStringLiteral(R"(^SCAN (\w+))"));
    const QHash<QString, QString> tables = tablesByAlias(sql);
    QStringList read;
    for (const QString &line : plan) {
        const auto m = scan.match(line);
        if (!m.hasMatch())
            continue;
        const QString table = tables.value(m.captured(1), m.captured(1));
        if (registerTable(table))
            read << table;
    }
    return read;
}

} // namespace

class TestQueryPlans : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wholeCommuneQueriesUseIndexes_data();
    void wholeCommuneQueriesUseIndexes();
    void olderDatabaseGetsItsIndexes();

private:
    // Runs an operation, then plans every statement it ran (while what it built still exists).
    void check(const std::function<void()> &operation, const QStringList &allowed);

    std::unique_ptr<TestContext> m_t;
    ListCommune m_c;
};

void TestQueryPlans::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    m_t->ctx.selectedYear = QString::number(Year);
    m_c = MakeListCommune(m_t->ctx);
    AddPerson(m_t->ctx, m_c.h1, Year, 1, "POPESCU", "I", "Ion", "1", "1970-01-01");
    Database &db = m_t->ctx.db;
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRPARC, CATEG, SUPIN, SUPEX, IDCINEL) "
            "VALUES (?, ?, 1, 'LUNCA', '5', 1, 100, 0, ?)",
            {m_c.h1, Year, m_c.h5});
}

void TestQueryPlans::check(const std::function<void()> &operation, const QStringList &allowed)
{
    Database &db = m_t->ctx.db;
    QStringList statements;
    {
        StatementLog log(db);
        operation();
        statements = log.statements();
    }
    QVERIFY(!statements.isEmpty());
    // Working tables the operation dropped again are made once more for the planning.
    sqlite3 *h = handleOf(db);
    static const QRegularExpression temporary(
        QStringLiteral(R"re(^CREATE TEMP TABLE (?:IF NOT EXISTS )?"?(\w+))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList remade;
    for (const QString &sql : std::as_const(statements)) {
        const auto m = temporary.match(sql);
        if (m.hasMatch() && sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            remade << m.captured(1);
    }
    QStringList faults;
    for (const QString &sql : std::as_const(statements)) {
        const QString head = sql.section(QLatin1Char(' '), 0, 0).toUpper();
        if (!QStringList{"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"}.contains(head))
            continue; // schema, pragmas, transactions
        QString error;
        const QStringList plan = planOf(h, sql, &error);
        if (!error.isEmpty()) {
            faults << QStringLiteral("%1\n  cannot be planned: %2").arg(sql, error);
            continue;
        }
        for (const QString &table : wholeReads(sql, plan))
            if (!allowed.contains(table, Qt::CaseInsensitive))
                faults << QStringLiteral("%1\n  reads %2 whole:\n    %3")
                              .arg(sql, table, plan.join(QStringLiteral("\n    ")));
    }
    for (const QString &table : std::as_const(remade))
        sqlite3_exec(h, QStringLiteral("DROP TABLE temp.\"%1\"").arg(table).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

void TestQueryPlans::wholeCommuneQueriesUseIndexes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("allowed");
    // The volumes (a few hundred rows) are read whole for the lists of localities and as the
    // driving side of joins; the households are read whole where every household takes part.
    QTest::newRow("parcel list") << "parcels" << QStringList{"Volume"};
    QTest::newRow("person search") << "persons" << QStringList{"Volume", "Identificare"};
    QTest::newRow("totals by year") << "totals" << QStringList{"Volume", "Identificare"};
    QTest::newRow("totals of a locality") << "totals of a locality" << QStringList{"Volume", "Identificare"};
    QTest::newRow("household list of a volume") << "household list" << QStringList{};
    QTest::newRow("register check") << "register check" << QStringList{"Volume", "Identificare"};
    QTest::newRow("year transfer") << "year transfer" << QStringList{"Volume", "Identificare"};
    // The ledger is listed whole, filtered by parts of names no index can serve.
    QTest::newRow("certificates ledger") << "ledger" << QStringList{CertificateLedgerTable};
}

void TestQueryPlans::wholeCommuneQueriesUseIndexes()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, allowed);
    Database &db = m_t->ctx.db;
    if (operation == "parcels") {
        ParcelTable table(db);
        check(
            [&] {
                table.build(Year);
                ParcelListModel model;
                model.setTable(&table);
                model.requery(ParcelConditions({{ParcelFilter::Localit, "Deal"}}));
                model.sortBy("NUME1");
                model.rowCount();
                model.data(model.index(0, 0));
            },
            allowed);
    } else if (operation == "persons") {
        check([&] { QVERIFY(!ReadPersons(db, QString::number(Year)).isEmpty()); }, allowed);
    } else if (operation == "totals") {
        check([&] { ChapterTotals(db, {}, Year); }, allowed);
    } else if (operation == "totals of a locality") {
        check([&] { ChapterTotals(db, {QStringLiteral("Deal"), 1}, Year); }, allowed);
    } else if (operation == "household list") {
        check(
            [&] {
                HouseholdList list;
                list.requery(db, "Deal", "1", "1");
                QCOMPARE(list.count(), 4);
            },
            allowed);
    } else if (operation == "register check") {
        check([&] { CheckRegister(db, Year, {}); }, allowed);
    } else if (operation == "year transfer") {
        check(
            [&] {
                TransferRequest request;
                request.source = Year;
                request.target = Year + 1;
                NoBusySteps none;
                TransferYears(db, SelectTransferHouseholds(db, {}), request, none);
            },
            allowed);
    } else if (operation == "ledger") {
        check([&] { CertificateLedger(m_t->ctx).List({}); }, allowed);
    } else {
        QFAIL("unknown operation");
    }
}

// A database of an older version gets the indexes by year at its next opening, named while the
// step runs; its rows stay as they were.
void TestQueryPlans::olderDatabaseGetsItsIndexes()
{
    TestFolders f;
    Database db;
    db.open(f.dataFolder());
    CreateSchema(db);
    db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME) VALUES (7, 2012, 1, 'POPESCU')");
    for (const QString &table : {QStringLiteral("Cap1"), QStringLiteral("Cap2b"), QStringLiteral("Cap3")})
        db.exec(QStringLiteral("DROP INDEX \"ix_%1_year\"").arg(table));
    QVERIFY(UpgradeNeeded(db));
    QStringList named;
    PrepareStorage(db, {}, [&](const QString &step) { named << step; });
    QCOMPARE(named, QStringList{IndexesStepName});
    QCOMPARE(IndexesStepName, QStringLiteral("Actualizare indecsi..."));
    QVERIFY(!UpgradeNeeded(db));
    QString error;
    const QStringList plan = planOf(handleOf(db), "SELECT NUME FROM Cap1 WHERE ANUL = 2012", &error);
    QVERIFY2(plan.join(' ').contains("ix_Cap1_year"), qPrintable(plan.join('\n') + error));
    QCOMPARE(db.scalar("SELECT NUME FROM Cap1 WHERE IDID = 7").toString(), QStringLiteral("POPESCU"));
}

QTEST_MAIN(TestQueryPlans)
#include "tst_queryplans.moc"
