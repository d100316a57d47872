/*
 * Maps chapter data to its SQL tables. Year-bound chapters keep one record per household and year,
 * with one column per family and row as listed by slotsOf. Chapter 2c keeps one record per
 * numbered row, plus a column per register year. A record is created only for a household present
 * in Identificare, by an insert-if-missing statement run before each update. Chapter 3's derived
 * rows are recomputed in SQL, and the mention chapters are stored as ordered text pieces.
 */
#include "chapters/chapterstore.h"

#include "chapters/mentions.h"
#include "db/database.h"
#include "db/schema.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// The table columns of a one-record chapter in the order of its families and rows, with the
// family and row each holds; built once per chapter.
struct ColumnSlot
{
    QString column;
    int family;
    int row;
    // True for FreeText cells, which are read with setText and written through StoredText; the
    // other cells carry integers addressed by family index.
    bool text;
};

// Slots run family by family, with rows 1 to rowCount inside each: with 2 families of 3 rows the
// order is (0,1), (0,2), (0,3), (1,1), (1,2), (1,3). The cache is keyed by chapter id alone, so
// the first layout built for an id is the one used from then on.
QList<ColumnSlot> slotsOf(const Chapter &c)
{
    static QHash<QString, QList<ColumnSlot>> cache;
    const auto found = cache.constFind(c.id);
    if (found != cache.constEnd())
        return *found;
    QList<ColumnSlot> list;
    for (int f = 0; f < c.families.size(); ++f)
        for (int row = 1; row <= c.rowCount(); ++row)
            list << ColumnSlot{c.columnName(c.families.at(f).name, row), f, row,
                               c.kindAt(c.families.at(f).name, row) == ValueKind::FreeText};
    cache.insert(c.id, list);
    return list;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A year's record is created only for a household that exists: a household deleted by another
// workstation never gets rows back.
void ensureRecord(Database &db, const QString &table, qint64 idid, int year)
{
    // The NOT EXISTS test makes a repeated call insert nothing; the five bound values fill the
    // placeholders in their textual order.
    db.exec(QStringLiteral("INSERT INTO %1 (IDID, ANUL) SELECT ?, ? WHERE EXISTS "
                           "(SELECT 1 FROM Identificare WHERE IDID = ?) AND NOT EXISTS "
                           "(SELECT 1 FROM %1 WHERE IDID = ? AND ANUL = ?)")
                .arg(quoted(table)),
            {idid, year, idid, idid, year});
}

ChapterData loadForests(Database &db, const Chapter &c, qint64 idid, int year)
{
    ChapterData d(c);
    // The year's group II column; when columnName yields an empty name, S is neither selected nor
    // read and keeps the value ChapterData starts with.
    const QString yearColumn = c.columnName(QStringLiteral("S"), 1, YearPosition(year));
    QSqlQuery q = db.query(QStringLiteral("SELECT RAND, PROPRIET, UP, UA, TOTAL%1 FROM \"Cap2c\" "
                                          "WHERE IDID = ? ORDER BY RAND")
                               .arg(yearColumn.isEmpty() ? QString() : QStringLiteral(", ") + yearColumn),
                           {idid});
    while (q.next()) {
        const int row = q.value(0).toInt();
        if (row < 1 || row > c.rowCount())
            continue;
        d.setText(QStringLiteral("PROPRIET"), row, q.value(1).toString());
        d.setText(QStringLiteral("UP"), row, q.value(2).toString());
        d.setText(QStringLiteral("UA"), row, q.value(3).toString());
        d.setValue(QStringLiteral("TOTAL"), row, q.value(4).toLongLong());
        if (!yearColumn.isEmpty())
            d.setValue(QStringLiteral("S"), row, q.value(5).toLongLong());
    }
    return d;
}

void storeForests(Database &db, const ChapterData &d, qint64 idid, int year)
{
    const Chapter &c = d.chapter();
    const QString yearColumn = c.columnName(QStringLiteral("S"), 1, YearPosition(year));
    const QString fit = QStringLiteral("Cap2c");
    for (int row = 1; row <= c.rowCount(); ++row) {
        QVariantList values{StoredText(fit, "PROPRIET", d.text("PROPRIET", row)),
                            StoredText(fit, "UP", d.text("UP", row)),
                            StoredText(fit, "UA", d.text("UA", row)), d.value("TOTAL", row)};
        QString set = QStringLiteral("PROPRIET = ?, UP = ?, UA = ?, TOTAL = ?");
        if (!yearColumn.isEmpty()) {
            set += QStringLiteral(", %1 = ?").arg(yearColumn);
            values << d.value("S", row);
        }
        // Each row is created when missing, and only while the household exists; otherwise the
        // UPDATE below matches nothing.
        db.exec(QStringLiteral("INSERT INTO \"Cap2c\" (IDID, RAND) SELECT ?, ? WHERE EXISTS "
                               "(SELECT 1 FROM Identificare WHERE IDID = ?) AND NOT EXISTS "
                               "(SELECT 1 FROM \"Cap2c\" WHERE IDID = ? AND RAND = ?)"),
                {idid, row, idid, idid, row});
        db.exec(QStringLiteral("UPDATE \"Cap2c\" SET %1 WHERE IDID = ? AND RAND = ?").arg(set),
                values + QVariantList{idid, row});
    }
}

} // namespace

int YearPosition(int year)
{
    // indexOf gives -1 for a year missing from the list, which the +1 turns into 0; the list's
    // first year gives 1.
    return int(RegisterYears().indexOf(year)) + 1;
}

ChapterData LoadChapter(Database &db, const Chapter &c, qint64 idid, int year)
{
    if (!c.yearBound)
        return loadForests(db, c, idid, year);
    const QList<ColumnSlot> columns = slotsOf(c);
    QStringList names;
    for (const ColumnSlot &s : columns)
        names << s.column;
    // The extra columns follow the slot columns, so FISIER is read below at index columns.size()
    // plus its place in otherColumns.
    names += c.otherColumns;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE IDID = ? AND ANUL = ?")
                               .arg(names.join(QStringLiteral(", ")), quoted(c.table)),
                           {idid, year});
    ChapterData d(c);
    if (!q.next())
        return d;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnSlot &s = columns.at(i);
        if (s.text)
            d.setText(c.families.at(s.family).name, s.row, q.value(i).toString());
        else
            d.setValueAt(s.family, s.row, q.value(i).toLongLong());
    }
    if (c.otherColumns.contains(QStringLiteral("FISIER")))
        d.picture = q.value(int(columns.size() + c.otherColumns.indexOf(QStringLiteral("FISIER"))))
                        .toString()
                        .trimmed();
    return d;
}

void StoreChapter(Database &db, const ChapterData &d, qint64 idid, int year)
{
    const Chapter &c = d.chapter();
    if (!c.yearBound) {
        storeForests(db, d, idid, year);
        return;
    }
    // Every slot is written, not only the changed ones, so the caller passes the complete chapter;
    // FISIER is not among the slots and stays as stored.
    const QList<ColumnSlot> columns = slotsOf(c);
    QStringList set;
    QVariantList values;
    for (const ColumnSlot &s : columns) {
        set << s.column + QStringLiteral(" = ?");
        if (s.text)
            values << StoredText(c.table, s.column, d.text(c.families.at(s.family).name, s.row));
        else
            values << d.valueAt(s.family, s.row);
    }
    // The record must exist before the UPDATE, which would otherwise match no row and store
    // nothing.
    ensureRecord(db, c.table, idid, year);
    db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE IDID = ? AND ANUL = ?")
                .arg(quoted(c.table), set.join(QStringLiteral(", "))),
            values + QVariantList{idid, year});
}

qint64 FamilyGardens(Database &db, qint64 idid, int year)
{
    return db.scalar(QStringLiteral("SELECT LOC9 FROM \"Cap2a\" WHERE IDID = ? AND ANUL = ?"), {idid, year})
        .toLongLong();
}

void SetCap3FromCap2a(Database &db, qint64 idid, int year, qint64 squareMetres)
{
    ensureRecord(db, QStringLiteral("Cap3"), idid, year);
    // The right-hand S2 and S9 are the stored values, so S17 is the new row 01 plus S2 minus S9:
    // 5000 with S2 at 300 and S9 at 200 gives 5100.
    db.exec(QStringLiteral("UPDATE \"Cap3\" SET S1 = ?, S17 = ? + S2 - S9 WHERE IDID = ? AND ANUL = ?"),
            {squareMetres, squareMetres, idid, year});
}

void RecomputeReceived(Database &db, qint64 idid, int year)
{
    Transaction t(db);
    ensureRecord(db, QStringLiteral("Cap3"), idid, year);
    // Sums the inner and outer area of every parcel of the year whose IDCINEL is this household;
    // COALESCE gives 0 when there is none.
    db.exec(QStringLiteral("UPDATE \"Cap3\" SET S3 = (SELECT COALESCE(SUM(SUPIN + SUPEX), 0) FROM \"Cap2b\" "
                           "WHERE IDCINEL = ? AND ANUL = ?) WHERE IDID = ? AND ANUL = ?"),
            {idid, year, idid, year});
    RecomputeCap3Totals(db, idid, year);
    t.commit();
}

void RecomputeGiven(Database &db, qint64 idid, int year)
{
    Transaction t(db);
    ensureRecord(db, QStringLiteral("Cap3"), idid, year);
    // Only the household's own parcels with an IDCINEL of 0 or more count; parcels with a negative
    // IDCINEL stay out of row 10.
    db.exec(QStringLiteral("UPDATE \"Cap3\" SET S10 = (SELECT COALESCE(SUM(SUPIN + SUPEX), 0) FROM \"Cap2b\" "
                           "WHERE IDID = ? AND ANUL = ? AND IDCINEL >= 0) WHERE IDID = ? AND ANUL = ?"),
            {idid, year, idid, year});
    RecomputeCap3Totals(db, idid, year);
    t.commit();
}

void RecomputeCap3Totals(Database &db, qint64 idid, int year)
{
    // S17 repeats the two sums instead of reading S2 and S9, because the right-hand sides of one
    // UPDATE see the row as it was before it.
    db.exec(QStringLiteral("UPDATE \"Cap3\" SET S2 = S3 + S4 + S5 + S6 + S7 + S8, "
                           "S9 = S10 + S11 + S12 + S13 + S14 + S15, "
                           "S17 = S1 + (S3 + S4 + S5 + S6 + S7 + S8) - (S10 + S11 + S12 + S13 + S14 + S15) "
                           "WHERE IDID = ? AND ANUL = ?"),
            {idid, year});
}

QStringList LoadMentions(Database &db, const QString &table, qint64 idid)
{
    QSqlQuery q = db.query(
        QStringLiteral("SELECT RAND, OBS FROM %1 WHERE IDID = ? ORDER BY RAND").arg(quoted(table)), {idid});
    QString text;
    // Pieces are joined in RAND order with no separator, then split into the window's lines.
    while (q.next())
        text += q.value(1).toString();
    return SplitMentionText(text);
}

void StoreMentions(Database &db, const QString &table, qint64 idid, const QStringList &lines)
{
    // Replaces every row of the household; the pieces are numbered with RAND from 1 up, so
    // LoadMentions joins them back in the same order.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE IDID = ?").arg(quoted(table)), {idid});
    const QStringList pieces = MentionPieces(JoinMentionLines(lines));
    // Each piece as typed, trailing blanks included: they belong to the text that follows.
    for (int i = 0; i < pieces.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO %1 (IDID, RAND, OBS) VALUES (?, ?, ?)").arg(quoted(table)),
                {idid, i + 1, pieces.at(i)});
}
