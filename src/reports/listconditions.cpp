/*
 * Defines which chapter values a list condition may test and turns the conditions into one
 * parameterised selection. The static chapter list gives each chapter its code, the column
 * families that can be picked and the divisor that brings a stored value to the shown unit; the
 * chapter catalogue supplies the table, the column names and the row labels. ConditionTable keeps
 * the conditions being edited in the temporary table "Filtru". BuildConditionQuery joins the
 * household work table with one alias per chapter used, binding the year and the bounds as values
 * instead of writing them into the text.
 */
#include "reports/listconditions.h"

#include "chapters/catalogue.h"
#include "db/database.h"
#include "settings/counters.h"

#include <QSqlQuery>
#include <cmath>

namespace {

constexpr int Ha = 10000; // square metres in a hectare
constexpr int Hundredths = 100;
constexpr int Thousandths = 1000;
// The longest description kept in "Filtru"; add cuts longer ones.
constexpr int DescriptionWidth = 80;

QList<ConditionChapter> buildChapters()
{
    // Shared by the chapters whose single column "S" is shown in hectares.
    const QList<ConditionColumn> areaHa{{"Suprafata", "S", Ha}};
    // Chapters 7 and 8 count heads per half year, so their values are taken as stored.
    const QList<ConditionColumn> halfYears{{"Semestrul I", "SEMI", 1}, {"Semestrul II", "SEMII", 1}};
    // The code comes from the entry text, so ConditionChapterOf matches "4B" from "4B  - ...",
    // while the lower-case id ("4b") is the key used for the catalogue.
    auto chapter = [](const char *entry, const char *id, QList<ConditionColumn> columns, const char *unit) {
        ConditionChapter c;
        c.entry = QString::fromLatin1(entry);
        c.code = ChapterCodeOfEntry(c.entry);
        c.chapter = QString::fromLatin1(id);
        c.columns = std::move(columns);
        c.unit = QString::fromLatin1(unit);
        return c;
    };
    // Sixteen chapters; their codes must stay distinct, since ConditionChapterOf returns the first
    // match.
    return {
        chapter("2A  - Terenuri aflate in proprietate", "2a",
                {{"Total", "TOT", Ha},
                 {"Situat in localitate", "LOC", Ha},
                 {"Situat in Alte localitati", "ALTE", Ha},
                 {"Intravilan", "INTRA", Ha},
                 {"Extravilan", "EXTRA", Ha}},
                "HA"),
        chapter("3    - Modul de utilizare a suprafetelor agricole situate pe raza localitatii", "3", areaHa,
                "HA"),
        chapter("4A  - Suprafata arabila situata pe raza localitatii", "4a", areaHa, "HA"),
        chapter("4B  - Suprafata cultivata in sere si solarii pe raza localitatii", "4b",
                {{"Suprafata", "S", Hundredths}}, "MP"),
        chapter("4C  - Suprafata cultivata cu legume in gradinile familiale pe raza localitatii", "4c",
                {{"Suprafata", "S", Hundredths}}, "MP"),
        chapter("5A  - Numarul pomilor razleti pe raza localitatii", "5a",
                {{"Pomi pe rod", "R", 1}, {"Pomi tineri", "T", 1}}, "BUC"),
        chapter("5B  - Suprafata plantatiilor pomicole si numarul pomilor pe raza localitatii", "5b",
                {{"Suprafata", "S", Ha}, {"Nr.pomi", "N", 1}}, "HA / BUC"),
        chapter("5C  - Alte plantatii pomicole aflate in teren agricol pe raza localitatii", "5c", areaHa,
                "HA"),
        chapter("5D  - Vii, pepiniere viticole si hameisti situate pe raza localitatii", "5d", areaHa, "HA"),
        chapter("6     - Suprafete efectiv irigate in camp situate pe raza localitatii", "6", areaHa, "HA"),
        chapter("7     - Animale domestice si/sau salbatice crescute in captivitate in conditiile legii", "7",
                halfYears, "capete"),
        chapter("8     - Evolutia efectivelor de animale, in cursul anului, aflate in prop.gospodariilor/"
                "exploatatiilor agricole fara pers.juridica, cu domiciliul stabil in localitate si/sau in "
                "prop.unitatilor cu pers.juridica",
                "8", halfYears, "capete"),
        chapter("9     - Utilaje, instalatii pentru agricultura si silvicultura, mijloace de transport cu "
                "tract.animala si mecanica",
                "9", {{"Bucati", "N", 1}}, "BUC"),
        chapter(
            "10A - Aplicarea ingrasamintelor, amendamentelor si pesticidelor pe suprafete situate pe raza "
            "loc.",
            "10a", {{"Suprafata", "S", Hundredths}, {"Cantitatea", "C", Thousandths}}, "HA / KG"),
        chapter("10B - Utilizarea ingrasamintelor chimice (in echivalent substanta activa) la principalele "
                "culturi",
                "10b",
                {{"Total - Suprafata", "TS", Hundredths},
                 {"Total - Cantitate", "TC", Thousandths},
                 {"Azotoase  - Suprafata", "AZS", Hundredths},
                 {"Azotoase  - Cantitate", "AZC", Thousandths},
                 {"Fosfatice - Suprafata", "FOS", Hundredths},
                 {"Fosfatice - Cantitate", "FOC", Thousandths},
                 {"Potasice  - Suprafata", "POS", Hundredths},
                 {"Potasice  - Cantitate", "POC", Thousandths}},
                "HA / KG"),
        // The divisor of chapter 11 depends on the row (ConditionDivisor).
        chapter("11   - Constructii existente la inceputul anului pe raza localitatii", "11",
                {{"Valoare", "S", Hundredths}}, "MP / -"),
    };
}

const Chapter &catalogueChapter(const ConditionChapter &c)
{
    // Null when the catalogue has no chapter under this id; the error then names the code, not the
    // id.
    const Chapter *chapter = ChapterCatalogue::instance().chapter(c.chapter);
    if (!chapter)
        throw SqlError(QStringLiteral("Capitolul %1 lipseste din catalog.").arg(c.code));
    return *chapter;
}

// The value a condition tests, in the unit of its column: "B.LOC10/10000.0", "B.N3". The
// column is the catalogue's; nothing typed becomes part of the statement.
QString valueExpression(const ListCondition &c, const QString &alias)
{
    const ConditionChapter *choice = ConditionChapterOf(c.cap);
    // coloana counts from 1, so for chapter 5B only 1 (area) and 2 (trees) pass; an unknown code
    // and column 0 are refused the same way.
    if (!choice || c.coloana < 1 || c.coloana > choice->columns.size())
        throw SqlError(
            QStringLiteral("Conditie necunoscuta: capitolul %1, coloana %2.").arg(c.cap).arg(c.coloana));
    const QString column =
        catalogueChapter(*choice).columnName(choice->columns.at(c.coloana - 1).family, c.rand);
    // When the catalogue gives no column name for this family and row, the condition is refused.
    if (column.isEmpty())
        throw SqlError(
            QStringLiteral("Conditie necunoscuta: capitolul %1, randul %2.").arg(c.cap).arg(c.rand));
    const int divisor = ConditionDivisor(*choice, c.coloana, c.rand);
    QString expr = alias + QLatin1Char('.') + column;
    // The ".0" makes the divisor a real literal, so an integer column is not cut by integer
    // division: a stored 25000 with divisor 10000 tests as 2.5, not 2.
    if (divisor != 1)
        expr += QStringLiteral("/%1.0").arg(divisor);
    return expr;
}

} // namespace

const QList<ConditionChapter> &ConditionChapters()
{
    // Built on first use and kept for the whole process, so the pointers ConditionChapterOf
    // returns stay valid.
    static const QList<ConditionChapter> chapters = buildChapters();
    return chapters;
}

const ConditionChapter *ConditionChapterOf(const QString &code)
{
    for (const ConditionChapter &c : ConditionChapters())
        if (c.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString ChapterCodeOfEntry(const QString &entry)
{
    // Text before the first hyphen: "10A - Aplicarea..." gives "10A" and "8     - Evolutia..."
    // gives "8"; an entry without a hyphen gives its whole trimmed text.
    return entry.section(QLatin1Char('-'), 0, 0).trimmed().toUpper();
}

QStringList ConditionRowLabels(const ConditionChapter &chapter)
{
    QStringList labels;
    for (const ChapterRow &row : catalogueChapter(chapter).rows)
        labels << row.label;
    return labels;
}

int ConditionDivisor(const ConditionChapter &chapter, int column, int row)
{
    // A column out of range gives 1, leaving the value undivided instead of failing.
    if (column < 1 || column > chapter.columns.size())
        return 1;
    if (chapter.code == QLatin1String("11"))
        return (row <= 12 && row % 3 != 1) ? 1 : Hundredths; // material codes and years as stored
    return chapter.columns.at(column - 1).divisor;
}

BoundsRefusal CheckBounds(const QString &unit, double minim, double maxim)
{
    // Bounds that add up to zero, as when neither was entered, are refused.
    if (minim + maxim == 0)
        return {QStringLiteral("Nu ati specificat nicio valoare!"), false};
    // Only the pure count unit "BUC" needs whole numbers; "HA / BUC" of chapter 5B does not match
    // it. The refusal's flag is false for the minimum and true for the maximum, and an empty
    // result accepts the bounds.
    const bool whole = unit == QLatin1String("BUC");
    if (whole && minim != std::trunc(minim))
        return {QStringLiteral("Aici trebuie o valoare intreaga!"), false};
    if (whole && maxim != std::trunc(maxim))
        return {QStringLiteral("Aici trebuie o valoare intreaga!"), true};
    return {};
}

// ---- the condition table --------------------------------------------------------------------

ConditionTable::ConditionTable(Database &db, KeyCounters &counters) : m_db(db), m_counters(counters)
{
    // Dropped and created again, so a new ConditionTable starts with no conditions even when the
    // connection kept an earlier table.
    m_db.dropSessionTable(QStringLiteral("Filtru"));
    m_db.exec(
        QStringLiteral("CREATE TEMP TABLE \"Filtru\" (IDFIL INTEGER NOT NULL PRIMARY KEY, "
                       "CAP TEXT NOT NULL DEFAULT '', RAND INTEGER NOT NULL DEFAULT 0, "
                       "COLOANA INTEGER NOT NULL DEFAULT 0, DESCRIERE TEXT NOT NULL DEFAULT '', "
                       "MINIM NUMERIC(12,4) NOT NULL DEFAULT 0, MAXIM NUMERIC(12,4) NOT NULL DEFAULT 0)"));
}

ConditionTable::~ConditionTable()
{
    try {
        // A destructor must not throw, so a failed drop is swallowed; on a closed connection no
        // drop is attempted.
        if (m_db.isOpen())
            m_db.dropSessionTable(QStringLiteral("Filtru"));
    } catch (const SqlError &) {
        // a temporary table goes with the connection anyway
    }
}

qint64 ConditionTable::add(const ListCondition &c)
{
    // Called only for its checks: an unknown chapter, column or row throws before a key is drawn
    // or a row is written.
    valueExpression(c, QStringLiteral("B")); // refuses what the catalogue does not know
    const qint64 key = m_counters.NextId(QStringLiteral("IDFIL"));
    m_db.exec(QStringLiteral("INSERT INTO \"Filtru\" (IDFIL, CAP, RAND, COLOANA, DESCRIERE, MINIM, MAXIM) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {key, c.cap.trimmed().toUpper(), c.rand, c.coloana, c.descriere.left(DescriptionWidth), c.minim,
               c.maxim});
    return key;
}

void ConditionTable::remove(qint64 idfil)
{
    // An unknown key deletes nothing.
    m_db.exec(QStringLiteral("DELETE FROM \"Filtru\" WHERE IDFIL = ?"), {idfil});
}

int ConditionTable::count()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Filtru\"")).toInt();
}

QList<ListCondition> ConditionTable::conditions()
{
    QList<ListCondition> list;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT IDFIL, CAP, RAND, COLOANA, DESCRIERE, MINIM, MAXIM FROM \"Filtru\" ORDER BY IDFIL"));
    while (q.next())
        list << ListCondition{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                              q.value(3).toInt(),      q.value(4).toString(), q.value(5).toDouble(),
                              q.value(6).toDouble()};
    return list;
}

// ---- the selection --------------------------------------------------------------------------

BoundQuery BuildConditionQuery(const QList<ListCondition> &conditions, const QString &workTable, int year,
                               bool allMustHold)
{
    // Example: conditions on 7, 2a and 7 again give the codes "7" and "2A", so both conditions on
    // 7 read alias B and the one on 2A reads C. With at most 16 chapters the aliases run from B to
    // Q and never meet the work table's A.
    QStringList codes; // in order of first use; chapter i has the alias 'B' + i
    for (const ListCondition &c : conditions) {
        const QString code = c.cap.trimmed().toUpper();
        if (!codes.contains(code))
            codes << code;
    }
    auto aliasOf = [&codes](const QString &cap) {
        return QString(QChar(char16_t(u'B' + codes.indexOf(cap.trimmed().toUpper()))));
    };

    BoundQuery q;
    q.sql = QStringLiteral("SELECT A.LOCALIT, A.TIPRA, A.VOLUM, A.IDID, A.POZ, A.ROL, A.NUME, A.STRADA, "
                           "A.NR, A.BLOC, A.SCARA, A.ETAJ, A.APART, A.CNP");
    QStringList expressions;
    for (int i = 0; i < conditions.size(); ++i) {
        // Every condition is checked here, before the FROM list is built, so the
        // ConditionChapterOf call below cannot return null.
        expressions << valueExpression(conditions.at(i), aliasOf(conditions.at(i).cap));
        q.sql += QStringLiteral(", %1 AS VAL%2").arg(expressions.last()).arg(i + 1);
    }
    q.sql += QStringLiteral(" FROM \"%1\" A").arg(workTable);
    for (const QString &code : codes)
        q.sql += QStringLiteral(", \"%1\" %2")
                     .arg(catalogueChapter(*ConditionChapterOf(code)).table, aliasOf(code));
    QStringList where;
    for (const QString &code : codes)
        where << QStringLiteral("A.IDID=%1.IDID").arg(aliasOf(code));
    // One year placeholder per chapter. These values come before the bounds because the year terms
    // come first in the WHERE, and binding follows placeholder order.
    for (const QString &code : codes) {
        where << QStringLiteral("%1.ANUL=?").arg(aliasOf(code));
        q.values << year;
    }
    QStringList ranges;
    for (int i = 0; i < conditions.size(); ++i) {
        const ListCondition &c = conditions.at(i);
        QStringList terms;
        // A bound of 0 means no bound: a minimum of 2 with a maximum of 0 gives only "(B.N3>=?)".
        // A condition with both bounds at zero adds no term, but its value is still selected.
        if (c.minim != 0) {
            terms << expressions.at(i) + QStringLiteral(">=?");
            q.values << c.minim;
        }
        if (c.maxim != 0) {
            terms << expressions.at(i) + QStringLiteral("<=?");
            q.values << c.maxim;
        }
        if (!terms.isEmpty())
            ranges << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    // The outer parentheses keep an OR between conditions from loosening the IDID and year terms,
    // which are joined by AND.
    if (!ranges.isEmpty())
        where << QLatin1Char('(') +
                     ranges.join(allMustHold ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                     QLatin1Char(')');
    // With no conditions the where list stays empty, and every row of the work table is selected.
    if (!where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(" ORDER BY A.LOCALIT, A.NUME");
    return q;
}
