/*
 * Copies the chosen chapters of chosen households from one register year into another; it also
 * fills the window's household lists and does the vine copy of chapter 2a. RunYearTransfer reads
 * the households with SelectTransferHouseholds. TransferYears then checks the years, creates the
 * TEMP table TransferKeys and walks the list in groups: setKeys fills the table, and copyGroup
 * runs, for each ticked chapter, a DELETE of the target rows and an INSERT ... SELECT of the
 * source rows, both limited to the keyed households. Each group commits in its own transaction. A
 * failed group is retried household by household through copyOne, and the first failure becomes a
 * TransferFailure that RunYearTransfer reports.
 */
#include "exchange/yeartransfer.h"

#include "chapters/chapterstore.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/distinctvalues.h"
#include "db/schema.h"
#include "feedback/busysteps.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "history/changelog.h"

#include <QSqlQuery>
#include <algorithm>

const QString TransferAny = QStringLiteral("* toate *");

namespace {

// Every copy statement is limited by this clause, so setKeys must have filled TransferKeys before
// copyGroup runs.
const QString InKeys = QStringLiteral("IDID IN (SELECT IDID FROM TransferKeys)");

// Households copied by one set of statements. A group is small enough that a failure, which
// copies it again one household at a time, costs little.
constexpr int GroupSize = 200;

TransferChapter box(int number, const char *code, const char *caption, QStringList tables)
{
    return {number, QString::fromLatin1(code), QString::fromLatin1(caption), std::move(tables)};
}

// Chapter 8's groups: the opening row of a group (a) takes the closing row (b) of the year before.
const QList<QPair<int, int>> &cap8Groups()
{
    // Each pair is (opening row, closing row). The rows between them in a group are the year's
    // movements, which copiedValue sets to 0.
    static const QList<QPair<int, int>> groups = {{1, 9},   {10, 17}, {18, 26}, {27, 35}, {36, 44},
                                                  {45, 53}, {54, 62}, {63, 71}, {72, 79}};
    return groups;
}

// The value a copied column takes in the target year: the source's, except the year itself and
// the columns that chapters 7 and 8 roll forward.
QString copiedValue(const QString &table, const QString &column)
{
    if (column == QLatin1String("ANUL"))
        return QStringLiteral("CAST(? AS INTEGER)");
    // SEMII also starts with SEMI, so semI is true only for first-semester columns. row is the
    // number after the prefix: SEMI12 and SEMII12 both give 12. For other columns the number means
    // nothing, but it is only used under the Cap7 and Cap8 tests.
    const bool semI = column.startsWith(QLatin1String("SEMI")) && !column.startsWith(QLatin1String("SEMII"));
    const int row = column.mid(semI ? 4 : 5).toInt();
    // In chapter 7, SEMI3 takes SEMII3, while SEMII3 falls through and is copied unchanged.
    if (table == QLatin1String("Cap7") && semI)
        return QStringLiteral("SEMII%1").arg(row); // both semesters start from the second one's figures
    if (table == QLatin1String("Cap8") && column.startsWith(QLatin1String("SEMI"))) {
        // Traced for the first group {1, 9}: SEMI1, SEMII1 and SEMI9 all take SEMII9, and SEMII9
        // keeps its own value. SEMI5 and SEMII5 match no pair and get 0. The groups are tried in
        // order, and the first match decides.
        for (const auto &[opening, closing] : cap8Groups()) {
            if (row == opening || (row == closing && semI))
                return QStringLiteral("SEMII%1").arg(closing); // the closing stock opens the year
            if (row == closing)
                return column;
        }
        return QStringLiteral("0"); // the year's movements start empty
    }
    // Any other column keeps the source row's value, quoted as an identifier.
    return QStringLiteral("\"%1\"").arg(column);
}

// The two statements that replace a table's target rows of the grouped households.
struct TableCopy
{
    QString remove;
    QString insert;
};

TableCopy tableCopy(const QString &table)
{
    // The names and the values are built in the same schema order, so each value lands in its own
    // column.
    const TableDef *shape = FindTable(table);
    QStringList names;
    QStringList values;
    for (const ColumnDef &c : shape->columns) {
        names << QStringLiteral("\"%1\"").arg(c.name);
        values << copiedValue(table, c.name);
    }
    // The INSERT has two placeholders: the first is the ANUL value in the select list (the target
    // year), the second is the WHERE filter (the source year). copyGroup binds them in that order.
    return {QStringLiteral("DELETE FROM \"%1\" WHERE ANUL = ? AND ").arg(table) + InKeys,
            QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM \"%1\" WHERE ANUL = ? AND ")
                    .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))) +
                InKeys};
}

// Copies the chosen chapters of the households now in the keys table.
void copyGroup(Database &db, const TransferRequest &request)
{
    // Chapter 2c holds one column per year, named by the year's position: if the positions were 1
    // and 3, the statement would read SET S3 = S1.
    const int sourceColumn = YearPosition(request.source);
    const int targetColumn = YearPosition(request.target);
    for (const TransferChapter &chapter : TransferChapters()) {
        // QList::value gives false for an index past the end, so a chapters list shorter than 19
        // leaves the missing boxes unticked.
        if (!request.chapters.value(chapter.box - 1))
            continue;
        if (chapter.tables.isEmpty()) { // chapter 2c: the target year's column of its 20 rows
            db.exec(
                QStringLiteral("UPDATE \"Cap2c\" SET S%1 = S%2 WHERE ").arg(targetColumn).arg(sourceColumn) +
                InKeys);
            continue;
        }
        for (const QString &table : chapter.tables) {
            const TableCopy copy = tableCopy(table);
            // The target rows are removed first so that the insert does not add a second row per
            // household. Both statements run inside the caller's transaction, so a failing insert
            // takes the delete back with it.
            db.exec(copy.remove, {request.target});
            db.exec(copy.insert, {request.target, request.source});
        }
    }
}

void setKeys(Database &db, const QList<TransferHousehold> &households, qsizetype first, qsizetype count)
{
    // The previous group's keys are cleared first, so the table holds only households first to
    // first + count - 1.
    db.exec(QStringLiteral("DELETE FROM TransferKeys"));
    // A household another workstation removed meanwhile is left out: it has nothing to copy into.
    for (qsizetype i = first; i < first + count; ++i)
        db.exec(
            QStringLiteral("INSERT INTO TransferKeys (IDID) SELECT IDID FROM Identificare WHERE IDID = ?"),
            {households.at(i).idid});
}

// One household alone, kept or taken back whole; false with the engine's message when it failed.
bool copyOne(Database &db, const QList<TransferHousehold> &households, qsizetype index,
             const TransferRequest &request, QString *engine)
{
    try {
        // If any statement throws, the Transaction is left without a commit, so the household
        // keeps its target rows as they were.
        Transaction one(db);
        setKeys(db, households, index, 1);
        copyGroup(db, request);
        one.commit();
        return true;
    } catch (const SqlError &e) {
        *engine = e.message();
        return false;
    }
}

// The working table of the keys being copied, a TEMP table of the connection for one transfer.
class KeysTable
{
public:
    explicit KeysTable(Database &db) : m_db(db)
    {
        // A table left from an earlier transfer on the same connection is dropped before the new
        // one is made. IDID is the primary key, so a household can be keyed only once per group.
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS TransferKeys"));
        m_db.exec(QStringLiteral("CREATE TEMP TABLE TransferKeys (IDID INTEGER PRIMARY KEY)"));
    }
    ~KeysTable()
    {
        // A destructor must not throw. This one runs while TransferFailure or SqlError is
        // propagating, and a second exception there would end the program.
        try {
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS TransferKeys"));
        } catch (const SqlError &) {
            // A working table left over goes with the connection; the copy itself is done.
        }
    }
    KeysTable(const KeysTable &) = delete;
    KeysTable &operator=(const KeysTable &) = delete;

private:
    Database &m_db;
};

void validYears(const TransferRequest &request)
{
    // A year that YearPosition places at 0 is refused. Using the same year twice would delete the
    // source rows before they are read. Because this is thrown as SqlError, it reaches the clerk
    // as "nothing copied" in RunYearTransfer.
    if (YearPosition(request.source) == 0 || YearPosition(request.target) == 0 ||
        request.source == request.target)
        throw SqlError(QStringLiteral("Combinatia asta de ani este incorecta!"));
}

} // namespace

const QList<TransferChapter> &TransferChapters()
{
    // The order of this list is the window's check-box order: entry i is box i + 1, which
    // copyGroup looks up in request.chapters. Chapter 2b copies two tables, and chapter 2c copies
    // none.
    static const QList<TransferChapter> list = {
        box(1, "1", "Cap.1 - Compnenta gospodariei", {"Cap1"}),
        box(2, "2A", "Cap.2a) - Terenuri in proprietate", {"Cap2a"}),
        box(3, "2B", "Cap.2b) - Identificarea pe parcele", {"Cap2b", "Cap2bTitulari"}),
        box(4, "2C", "Cap.2c) - Identificarea padurilor", {}),
        box(5, "3", "Cap.3 - Modul de utilizare a supraf.", {"Cap3"}),
        box(6, "4A", "Cap.4a) - Suprafata arabila", {"Cap4a"}),
        box(7, "4B", "Cap.4b) - Suprafata cultivata in sere", {"Cap4b"}),
        box(8, "4C", "Cap.4c) - Supraf.cu legume in gradini familiale", {"Cap4c"}),
        box(9, "5A", "Cap.5a) - Numarul pomilor razleti din localitate", {"Cap5a"}),
        box(10, "5B", "Cap.5b) - Suprafata plantatiilor pomicole", {"Cap5b"}),
        box(11, "5C", "Cap.5c) - Alte plantatii pomicole", {"Cap5c"}),
        box(12, "5D", "Cap.5d) - Vii, pepiniere viticole si hameisti", {"Cap5d"}),
        box(13, "6", "Cap.6 - Suprafete irigate in camp", {"Cap6"}),
        box(14, "7", "Cap.7 - Animale domestice la inceputul sem.", {"Cap7"}),
        box(15, "8", "Cap.8 - Evolutia ef.de animale la incep.sem.", {"Cap8"}),
        box(16, "9", "Cap.9 - Utilaje, instalatii pentru agricultura", {"Cap9"}),
        box(17, "10A", "Cap.10a) - Aplicarea ingrasamintelor", {"Cap10a"}),
        box(18, "10B", "Cap.10b) - Utilizarea ingrasamintelor chimice", {"Cap10b"}),
        box(19, "11", "Cap.11 - Constructii existente la inceput de an", {"Cap11"}),
    };
    return list;
}

QString TransferHousehold::place() const
{
    return QStringLiteral("loc.%1 TIP %2 Vol.%3 Poz.%4").arg(locality).arg(type).arg(volume).arg(position);
}

TransferLists LoadTransferLists(Database &db)
{
    // The values are sorted by number, so "10" comes after "9", and a text that is not a number
    // counts as 0. TransferAny is put first after sorting, so the sort never moves it.
    auto numbers = [](QStringList values) {
        std::sort(values.begin(), values.end(),
                  [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
        values.prepend(TransferAny);
        return values;
    };
    TransferLists lists;
    lists.types = {TransferAny, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                   QStringLiteral("4")};
    // Localities keep the order that DistinctValues gives; only the numeric lists are sorted here.
    lists.localities = DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"));
    lists.localities.prepend(TransferAny);
    lists.volumes = numbers(DistinctValues(db, QStringLiteral("Volume"), QStringLiteral("VOLUM")));
    lists.positions = numbers(DistinctValues(db, QStringLiteral("Identificare"), QStringLiteral("POZ"),
                                             QStringLiteral("ANULAT <> ?"), {QStringLiteral("DA")}));
    return lists;
}

QList<TransferHousehold> SelectTransferHouseholds(Database &db, const TransferSelection &selection)
{
    // Only the filters present in the selection are added, and each value is appended in the same
    // order as its placeholder.
    QString sql =
        QStringLiteral("SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ FROM Identificare I, Volume V "
                       "WHERE I.IDVOL = V.IDVOL");
    QVariantList values;
    if (selection.type) {
        sql += QStringLiteral(" AND V.TIPRA = ?");
        values << *selection.type;
    }
    if (selection.locality) {
        sql += QStringLiteral(" AND V.LOCALIT = ?");
        values << *selection.locality;
    }
    if (selection.volume) {
        sql += QStringLiteral(" AND V.VOLUM = ?");
        values << *selection.volume;
    }
    if (selection.position) {
        sql += QStringLiteral(" AND I.POZ = ?");
        values << *selection.position;
    }
    // IDID breaks ties between equal positions, so the same data always give the same order. "The
    // households before it" in a failure message therefore means a fixed set.
    sql += QStringLiteral(" ORDER BY V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.IDID");
    QList<TransferHousehold> list;
    QSqlQuery q = db.query(sql, values);
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toInt()});
    return list;
}

TransferFailure::TransferFailure(TransferHousehold household, int done, QString engine)
    : std::runtime_error("year transfer failed"), household(std::move(household)), done(done),
      engine(std::move(engine))
{
}

// Lines are separated by \r, which MessageParagraphs splits into the paragraphs of the message.
QString TransferFailure::text() const
{
    return QStringLiteral("Copierea s-a oprit la gospodaria ") + household.place() +
           QStringLiteral(", care a ramas cum era, la fel ca toate cele de dupa ea.\r") +
           QStringLiteral("Gospodariile dinaintea ei (%1) au fost copiate.\r").arg(done) + engine;
}

void TransferYears(Database &db, const QList<TransferHousehold> &households, const TransferRequest &request,
                   BusySteps &busy)
{
    validYears(request);
    // There is one step per household. The steps are reported after their group is committed or
    // retried, so the bar moves in jumps of up to 200.
    busy.setMaximum(int(households.size()));
    KeysTable keys(db);
    // For 450 households the groups are 0 to 199, 200 to 399 and 400 to 449, the last with count
    // 50.
    for (qsizetype first = 0; first < households.size(); first += GroupSize) {
        const qsizetype count = std::min<qsizetype>(GroupSize, households.size() - first);
        try {
            Transaction group(db);
            setKeys(db, households, first, count);
            copyGroup(db, request);
            group.commit();
        } catch (const SqlError &) {
            // Nothing of the group was kept: copy it again one household at a time, up to the
            // one that fails.
            for (qsizetype i = first; i < first + count; ++i) {
                // The index of the failing household equals the number copied before it: a failure
                // at index 205 leaves households 0 to 204 copied, 200 in the first group and five
                // retried singly. If every retry succeeds, the transfer goes on with the next
                // group.
                QString engine;
                if (!copyOne(db, households, i, request, &engine))
                    throw TransferFailure(households.at(i), int(i), engine);
            }
        }
        for (qsizetype i = 0; i < count; ++i)
            busy.step();
    }
}

int CopyVineToBearing(Database &db, int year)
{
    QStringList sets;
    // Each family yields one assignment of the form TOT5 = TOT4 - TOT6, so all five are set in a
    // single UPDATE.
    for (const char *name : {"TOT", "LOC", "ALTE", "INTRA", "EXTRA"}) {
        const QString family = QLatin1String(name);
        sets << family + QStringLiteral("5 = ") + family + QStringLiteral("4 - ") + family +
                    QStringLiteral("6");
    }
    Transaction t(db);
    // The row filter compares only the TOT columns. When it holds, all five families are
    // rewritten; rows where TOT6 exceeds TOT4 are left as they were.
    const int changed = db.exec(QStringLiteral("UPDATE \"Cap2a\" SET %1 WHERE ANUL = ? AND TOT4 >= TOT6")
                                    .arg(sets.join(QStringLiteral(", "))),
                                {year});
    t.commit();
    return changed;
}

namespace {

// The progress window seen as the steps of a long household operation.
class ProgressSteps final : public BusySteps
{
public:
    // The progress window is shown here rather than earlier, so it stays hidden until
    // TransferYears has checked the years.
    void setMaximum(int maximum) override
    {
        SetProgressMaximum(maximum);
        ShowProgress();
    }
    void step() override { StepProgress(); }
};

} // namespace

bool RunYearTransfer(AppContext &ctx, const TransferRequest &request)
{
    const QString title = QStringLiteral("Copiere An");
    const QString source = QString::number(request.source);
    const QString target = QString::number(request.target);
    QList<TransferHousehold> households;
    try {
        // If the households cannot be read, the function ends with nothing copied and no progress
        // window shown.
        households = SelectTransferHouseholds(ctx.db, request.selection);
    } catch (const SqlError &e) {
        Mesaj(title, QStringLiteral("Nu am putut citi gospodariile de copiat.\r") + e.message(), BtnOk,
              MsgError);
        return false;
    }
    if (households.isEmpty()) {
        Mesaj(title, QStringLiteral("Nu exista nicio gospodarie cu aceste conditii!"), BtnOk, MsgError);
        return false;
    }
    // The text is set before TransferYears calls setMaximum, which shows the window with this
    // text.
    SetProgressText(QStringLiteral("Copii datele in ") + target);
    ProgressSteps steps;
    try {
        TransferYears(ctx.db, households, request, steps);
    } catch (const TransferFailure &f) {
        HideProgress();
        try { // the households before it are copied: the history says so
            // An error while writing this entry is dropped, so the failure message below is still
            // shown.
            WriteLog(ctx, QStringLiteral("Copiere date din anul %1 in anul %2, oprita la %3")
                              .arg(source, target, f.household.place()));
        } catch (const SqlError &) {
        }
        Mesaj(title, f.text(), BtnOk, MsgError);
        return false;
    } catch (const SqlError &e) {
        // validYears and the keys table raise SqlError before any group is copied; errors inside a
        // group are caught by TransferYears itself.
        HideProgress();
        Mesaj(title, QStringLiteral("Nu am copiat nimic.\r") + e.message(), BtnOk, MsgError);
        return false;
    }
    HideProgress();
    // The tables are packed at the next start.
    ctx.settings.WriteDataNumber(QStringLiteral("CONST"), QStringLiteral("LASTPACK"), 0);
    try {
        WriteLog(ctx,
                 QStringLiteral("Copiere date din anul ") + source + QStringLiteral(" in anul ") + target);
    } catch (const SqlError &e) {
        // The copy stays done. A history entry that could not be written gives only a warning, and
        // the function still shows success and returns true.
        Mesaj(title,
              QStringLiteral("Datele au fost copiate, dar istoricul nu a putut fi scris.\r") + e.message(),
              BtnOk, MsgWarning);
    }
    Mesaj(QStringLiteral("Copiere Date pe ") + target, QStringLiteral("Datele au fost copiate cu succes!"),
          BtnOk, MsgInformation);
    return true;
}

bool RunVineCopy(AppContext &ctx, int year)
{
    try {
        Transaction t(ctx.db); // the change and its history entry together
        // The count of changed rows is not used, so the success message appears even when no row
        // met the filter.
        CopyVineToBearing(ctx.db, year);
        WriteLog(ctx, QStringLiteral("Cap.2a) via pusa pe rod pe anul %1").arg(year));
        t.commit();
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Copiere vie pe rod"),
              QStringLiteral("Via nu a fost pusa pe rod.\r") + e.message(), BtnOk, MsgError);
        return false;
    }
    Mesaj(QStringLiteral("Copiere vie pe rod"), QStringLiteral("Via a fost pusa toata pe rod!"), BtnOk,
          MsgInformation);
    return true;
}
