/*
 * Fills the dwelling list workbook from the chapter 11 records of one year. WritePaid copies a
 * fresh template, counts the qualifying records to size the progress bar, then reads chapter 11
 * joined with its household and volume, ordered by type and locality through RowsInRomanianOrder.
 * Each of a record's four buildings that has a positive area becomes one sheet row, written by
 * writeDwelling. PaidNameParts splits the head of household's name for owners who are persons.
 */
#include "reports/paidlist.h"

#include "db/database.h"
#include "reports/reportfiles.h"
#include "reports/sortedrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool blank(const QVariant &v)
{
    return v.toString().trimmed().isEmpty();
}

// One dwelling's row: the building d (1 to 4) of the record.
void writeDwelling(Workbook &book, int r, int n, int d, const QSqlRecord &q, const PaidTownHall &hall)
{
    const int type = q.value(QStringLiteral("TIPRA")).toInt();
    // k picks the address columns: types 3 and 4 read the "...3" columns, types 1 and 2 the "...1"
    // ones, while t reads the owner columns of the type itself; for type 4, the street comes from
    // STRADA3 and the name from NUME4.
    const QString k = type >= 3 ? QStringLiteral("3") : QStringLiteral("1");
    const QString t = QString::number(type);
    auto text = [&q](const QString &column) { return q.value(column).toString().trimmed(); };
    auto put = [&book, r](int column, const QString &value) {
        if (value.isEmpty())
            book.setEmpty(r, column);
        else
            book.setText(r, column, value);
    };
    // Building d uses three consecutive columns: for d = 2 they are S4, S5 and S6; the area is
    // stored in hundredths, so 12345 is written as 123.45.
    const qint64 area = q.value(QStringLiteral("S%1").arg(3 * d - 2)).toLongLong();
    const qint64 material = q.value(QStringLiteral("S%1").arg(3 * d - 1)).toLongLong();
    const qint64 built = q.value(QStringLiteral("S%1").arg(3 * d)).toLongLong();
    book.setNumber(r, 1, n);
    // A material code above 2 gives class B, any other gives A.
    put(2, material > 2 ? QStringLiteral("B") : QStringLiteral("A"));
    put(3, QStringLiteral("FARA RISC SEISMIC"));
    put(4,
        QString(hall.commune ? QStringLiteral("RURAL ") : QStringLiteral("URBAN ")) +
            (blank(q.value(QStringLiteral("BLOC") + k)) ? QStringLiteral("CASA") : QStringLiteral("BLOC")));
    put(5, hall.county);
    put(6, hall.locality);
    put(7, text(QStringLiteral("LOCALIT")));
    put(8, QStringLiteral("STRADA"));
    const char *parts[] = {"STRADA", "NR", "BLOC", "SCARA", "ETAJ", "APART"};
    for (int i = 0; i < 6; ++i)
        put(9 + i, text(QLatin1String(parts[i]) + k));
    book.setNumber(r, 15, double(area) / 100.0);
    // A built value of zero or less leaves column 16 unwritten.
    if (built > 0)
        book.setNumber(r, 16, double(built));
    if (type >= 3) {
        put(17, QStringLiteral("PERSOANA JURIDICA"));
        put(18, text(QStringLiteral("NUME") + t));
        put(20, text(QStringLiteral("NUIR")));
    } else {
        put(17, QStringLiteral("PERSOANA FIZICA"));
        const auto [surname, first] = PaidNameParts(text(QStringLiteral("NUME1")));
        put(18, surname);
        put(19, first);
        put(20, text(QStringLiteral("CNP1")));
    }
    // A type 1 owner lives at the town hall's county and locality; the other types read JUD and
    // LOC of their own type.
    if (type == 1) {
        put(22, hall.county);
        put(23, hall.locality);
    } else {
        put(22, text(QStringLiteral("JUD") + t));
        put(23, text(QStringLiteral("LOC") + t));
    }
    if (type == 1 || type == 3)
        put(24, text(QStringLiteral("LOCALIT")));
    if (!blank(q.value(QStringLiteral("STRADA") + t)))
        put(25, QStringLiteral("STRADA"));
    for (int i = 0; i < 6; ++i)
        put(26 + i, text(QLatin1String(parts[i]) + t));
}

} // namespace

QPair<QString, QString> PaidNameParts(const QString &nume1)
{
    QString name = nume1.trimmed();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // The dot, the character before it and the one after it go: in "POPESCU I. ION" the dot is at
    // 9, so "I. " is removed, leaving "POPESCU ION".
    if (dot > 0)
        name.remove(dot - 1, 3);
    else if (dot == 0)
        name.remove(0, 2);
    name = name.trimmed();
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    // With a blank, only the first name is upper-cased here; the surname keeps its case as typed.
    if (space < 0)
        return {name.toUpper(), QString()};
    return {name.left(space), name.mid(space + 1).trimmed().toUpper()};
}

std::optional<ReportFile> WritePaid(Database &db, TExportXLSModel &engine, const QString &programFolder,
                                    const PaidTownHall &hall, int year, bool open)
{
    TemplateCopy model(Template::Paid, programFolder);
    model.requireFresh();
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    // Uses the same filter as the main query, so the progress maximum equals the number of records
    // stepped.
    const int records = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Cap11\" A WHERE A.ANUL = ? AND "
                                                 "(A.S1 > 0 OR A.S4 > 0 OR A.S7 > 0 OR A.S10 > 0)"),
                                  {year})
                            .toInt();
    ReportProgress progress(QStringLiteral("Generez raport PAID ..."), records);
    QSqlQuery q =
        db.query(QStringLiteral("SELECT A.S1, A.S2, A.S3, A.S4, A.S5, A.S6, A.S7, A.S8, A.S9, A.S10, A.S11, "
                                "A.S12, I.*, V.LOCALIT, V.TIPRA, V.SIRUTA FROM \"Cap11\" A "
                                "INNER JOIN \"Identificare\" I ON A.IDID = I.IDID "
                                "INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL WHERE A.ANUL = ? AND "
                                "(A.S1 > 0 OR A.S4 > 0 OR A.S7 > 0 OR A.S10 > 0) "
                                "ORDER BY V.TIPRA, V.LOCALIT, V.VOLUM, I.POZ"),
                 {year});
    int n = 0;
    for (const QSqlRecord &row :
         RowsInRomanianOrder(q, {QStringLiteral("TIPRA"), QStringLiteral("LOCALIT")})) {
        for (int d = 1; d <= 4; ++d) {
            // The WHERE clause guarantees at least one of the four areas is positive, but any of
            // the others may still be zero.
            if (row.value(QStringLiteral("S%1").arg(3 * d - 2)).toLongLong() <= 0)
                continue;
            ++n;
            // Dwelling n goes to sheet row n + 1, so the first one lands on row 2, after a copy of
            // the template row is inserted there.
            engine.InsertRowCopy(n + 1);
            writeDwelling(engine.XCell(), n + 1, n, d, row, hall);
        }
        progress.step();
    }
    return engine.SaveAndOpen(open);
}
