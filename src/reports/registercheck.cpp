/*
 * Checks the agricultural register of one year for inconsistencies and writes the findings into a
 * workbook. Each CheckRule pairs an SQL query with the household id as its first column, a list of
 * year binds, one per "?", and a formatter that turns an offending row into figures or drops it.
 * CheckRegister runs every rule, keeps rows whose household belongs to the chosen localities, and
 * sorts the findings with errors first, then by place. WriteRegisterCheck loads the findings into
 * a temporary table and fills the Verificare template from it. The rules are built once and shared
 * through RegisterCheckRules.
 */
#include "reports/registercheck.h"

#include "db/database.h"
#include "households/cnp.h"
#include "reports/reportfiles.h"
#include "text/romanian.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// A NULL ANULAT counts as not cancelled. Only the exact text "DA", after trimming, marks a
// cancelled household.
const QString NotCancelled = QStringLiteral("COALESCE(TRIM(I.ANULAT), '') <> 'DA'");
const QString Cancelled = QStringLiteral("COALESCE(TRIM(I.ANULAT), '') = 'DA'");

// A NULL field converts to 0, so missing chapter values read as zero in the figures.
qint64 number(const QSqlQuery &row, int field)
{
    return row.value(field).toLongLong();
}

QString text(const QSqlQuery &row, int field)
{
    return row.value(field).toString().trimmed();
}

// Square metres as hectares with the four decimals of the register's areas.
QString hectares(qint64 squareMetres)
{
    // The register keeps areas in square metres, so 12345 becomes "1.2345 ha".
    return QStringLiteral("%1 ha").arg(QString::number(double(squareMetres) / 10000.0, 'f', 4));
}

// Square metres stored with two decimals (chapters 4b and 4c).
QString squareMetres(qint64 hundredths)
{
    // For example, 12345 hundredths becomes "123.45 mp".
    return QStringLiteral("%1 mp").arg(QString::number(double(hundredths) / 100.0, 'f', 2));
}

QString rowCode(int row)
{
    // Pads to two digits: 7 becomes "07", while 153 stays "153".
    return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
}

QString personName(const QSqlQuery &row, int surname, int firstName)
{
    // The trim drops the joining space when one of the two names is empty.
    return (text(row, surname) + QLatin1Char(' ') + text(row, firstName)).trimmed();
}

// Parcel categories and the chapter 2a rows that hold them.
const std::pair<int, int> CategoryRows[] = {{1, 1},  {2, 2},  {3, 3},  {4, 4},   {5, 7},  {6, 9},
                                            {7, 11}, {8, 13}, {9, 14}, {10, 15}, {11, 16}};

// Builds a CASE on the chapter 2a row, with one branch per mapped row. '#' in the expression
// stands for the row number. With "A.INTRA#", category 5 maps to row 7 and gives "WHEN 7 THEN
// A.INTRA7".
QString categoryCase(const QString &expression)
{
    QString cases;
    for (const auto &[category, row] : CategoryRows)
        cases += QStringLiteral(" WHEN %1 THEN %2")
                     .arg(row)
                     .arg(QString(expression).replace('#', QString::number(row)));
    return QStringLiteral("CASE K.RAND%1 END").arg(cases);
}

CheckRule landAgainstParcels()
{
    QStringList categories;
    // K is an inline table of one (category, row) pair per entry, so each household is crossed
    // with every mapped category.
    for (const auto &[category, row] : CategoryRows)
        categories << QStringLiteral("SELECT %1 AS CATEG, %2 AS RAND").arg(category).arg(row);
    // H takes only households with parcels in the year, so a household with chapter 2a land but no
    // parcels is not checked by this rule. Categories without parcels get 0 from the LEFT JOIN.
    // The three "?" are, in order, H's year, chapter 2a's year and the parcels' year.
    const QString inner =
        QStringLiteral(
            "SELECT H.IDID AS IDID, K.RAND AS RAND, COALESCE(%1, 0) AS TOT2A, COALESCE(%2, 0) AS INTRA2A, "
            "COALESCE(%3, 0) AS EXTRA2A, COALESCE(P.SIN, 0) AS SIN, COALESCE(P.SEX, 0) AS SEX "
            "FROM (SELECT DISTINCT IDID FROM \"Cap2b\" WHERE ANUL = ?) H "
            "INNER JOIN \"Identificare\" I ON I.IDID = H.IDID "
            "CROSS JOIN (%4) K "
            "LEFT JOIN \"Cap2a\" A ON A.IDID = H.IDID AND A.ANUL = ? "
            "LEFT JOIN (SELECT IDID, CATEG, SUM(SUPIN) AS SIN, SUM(SUPEX) AS SEX FROM \"Cap2b\" WHERE ANUL = "
            "? "
            "GROUP BY IDID, CATEG) P ON P.IDID = H.IDID AND P.CATEG = K.CATEG "
            "WHERE %5")
            .arg(categoryCase(QStringLiteral("A.LOC# + A.ALTE#")), categoryCase(QStringLiteral("A.INTRA#")),
                 categoryCase(QStringLiteral("A.EXTRA#")), categories.join(QStringLiteral(" UNION ALL ")),
                 NotCancelled);
    CheckRule r;
    r.code = QStringLiteral("C2A-PARC");
    r.text = QStringLiteral("Cap.2a nu corespunde parcelelor din Cap.2b (total, intravilan, extravilan pe "
                            "categorie de teren)");
    // A row is reported when any of the three chapter 2a figures differs from the parcel sums. For
    // example, total 5000, inside 3000, outside 2000 against parcels 3000 and 1500 is flagged,
    // because 5000 differs from 4500.
    r.sql = QStringLiteral("SELECT IDID, RAND, TOT2A, INTRA2A, EXTRA2A, SIN, SEX FROM (%1) Z "
                           "WHERE TOT2A <> SIN + SEX OR INTRA2A <> SIN OR EXTRA2A <> SEX")
                .arg(inner);
    r.page = 4;
    // One Year bind for each "?" in `inner`.
    r.binds = {CheckBind::Year, CheckBind::Year, CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("rd.%1: Cap.2a total %2, intravilan %3, extravilan %4; parcele total %5, "
                              "intravilan %6, extravilan %7")
            .arg(rowCode(int(number(q, 1))), hectares(number(q, 2)), hectares(number(q, 3)),
                 hectares(number(q, 4)), hectares(number(q, 5) + number(q, 6)), hectares(number(q, 5)),
                 hectares(number(q, 6)));
    };
    return r;
}

// Chapter 3 with chapter 2a of the same household and year.
const QString Cap3With2a =
    QStringLiteral("FROM \"Cap3\" C INNER JOIN \"Identificare\" I ON I.IDID = C.IDID "
                   "LEFT JOIN \"Cap2a\" A ON A.IDID = C.IDID AND A.ANUL = C.ANUL WHERE C.ANUL = ? AND ");

CheckRule givenAboveOwned()
{
    CheckRule r;
    r.code = QStringLiteral("C3-DATA");
    r.text =
        QStringLiteral("Cap.3: suprafata agricola data (rd.09) depaseste suprafata agricola in proprietate "
                       "din localitate (Cap.2a rd.10)");
    // A household without chapter 2a counts as owning 0, so any positive rd.09 is flagged.
    r.sql = QStringLiteral("SELECT C.IDID, C.S9, COALESCE(A.LOC10, 0) %1%2 AND C.S9 > COALESCE(A.LOC10, 0)")
                .arg(Cap3With2a, NotCancelled);
    r.page = 7;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.3 rd.09 %1; Cap.2a rd.10 localitate %2")
            .arg(hectares(number(q, 1)), hectares(number(q, 2)));
    };
    return r;
}

CheckRule usedBelowZero()
{
    CheckRule r;
    r.code = QStringLiteral("C3-RD17NEG");
    r.text = QStringLiteral("Cap.3: suprafata agricola utilizata (rd.17) este negativa");
    r.sql = QStringLiteral("SELECT C.IDID, C.S1, C.S2, C.S9, C.S17 %1%2 AND C.S17 < 0")
                .arg(Cap3With2a, NotCancelled);
    r.page = 7;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("rd.17 %1 (rd.01 %2 + rd.02 %3 - rd.09 %4)")
            .arg(hectares(number(q, 4)), hectares(number(q, 1)), hectares(number(q, 2)),
                 hectares(number(q, 3)));
    };
    return r;
}

CheckRule usedAgainstOwned()
{
    CheckRule r;
    r.code = QStringLiteral("C3-RD17");
    r.text = QStringLiteral("Cap.3: suprafata utilizata (rd.17) difera de Cap.2a rd.10 din localitate + "
                            "primita (rd.02) - data (rd.09)");
    // For example, LOC10 500, rd.02 200 and rd.09 100 expect rd.17 600. A stored 650 is flagged,
    // and the figures print the expected 600.
    r.sql = QStringLiteral("SELECT C.IDID, C.S17, COALESCE(A.LOC10, 0), C.S2, C.S9 %1%2 "
                           "AND C.S17 <> COALESCE(A.LOC10, 0) + C.S2 - C.S9")
                .arg(Cap3With2a, NotCancelled);
    r.page = 7;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.3 rd.17 %1; Cap.2a rd.10 %2 + rd.02 %3 - rd.09 %4 = %5")
            .arg(hectares(number(q, 1)), hectares(number(q, 2)), hectares(number(q, 3)),
                 hectares(number(q, 4)), hectares(number(q, 2) + number(q, 3) - number(q, 4)));
    };
    return r;
}

CheckRule cropsAboveArable()
{
    CheckRule r;
    r.code = QStringLiteral("C4A-ARABIL");
    r.severity = CheckSeverity::Warning;
    r.text = QStringLiteral("Cap.4a: terenul arabil (rd.153) depaseste arabilul utilizat = Cap.2a rd.01 din "
                            "localitate + Cap.3 rd.02 primita - Cap.3 rd.09 data");
    // Missing chapter 2a or chapter 3 rows count as 0. Arable 1000, received 200 and given 100
    // allow rd.153 up to 1100.
    r.sql = QStringLiteral(
                "SELECT F.IDID, F.S150, F.S153, COALESCE(A.LOC1, 0), COALESCE(C.S2, 0), COALESCE(C.S9, 0) "
                "FROM \"Cap4a\" F INNER JOIN \"Identificare\" I ON I.IDID = F.IDID "
                "LEFT JOIN \"Cap2a\" A ON A.IDID = F.IDID AND A.ANUL = F.ANUL "
                "LEFT JOIN \"Cap3\" C ON C.IDID = F.IDID AND C.ANUL = F.ANUL "
                "WHERE F.ANUL = ? AND %1 AND F.S153 > COALESCE(A.LOC1, 0) + COALESCE(C.S2, 0) - "
                "COALESCE(C.S9, 0)")
                .arg(NotCancelled);
    r.page = 8;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.4a rd.150 %1, rd.153 %2; arabil utilizat %3 (Cap.2a rd.01 %4 + rd.02 %5 - "
                              "rd.09 %6)")
            .arg(hectares(number(q, 1)), hectares(number(q, 2)),
                 hectares(number(q, 3) + number(q, 4) - number(q, 5)), hectares(number(q, 3)),
                 hectares(number(q, 4)), hectares(number(q, 5)));
    };
    return r;
}

CheckRule greenhousesAboveBuilt()
{
    CheckRule r;
    r.code = QStringLiteral("C4B-SERE");
    r.severity = CheckSeverity::Warning;
    r.text =
        QStringLiteral("Cap.4b: culturile din sere si solarii (rd.01+14+15) depasesc suprafata construita "
                       "a serelor si solariilor din Cap.4a (rd.148+149)");
    // Chapter 4b keeps hundredths of a square metre, chapter 4a whole square metres.
    r.sql = QStringLiteral(
                "SELECT B.IDID, B.S1 + B.S14 + B.S15, COALESCE(F.S148 + F.S149, 0) "
                "FROM \"Cap4b\" B INNER JOIN \"Identificare\" I ON I.IDID = B.IDID "
                "LEFT JOIN \"Cap4a\" F ON F.IDID = B.IDID AND F.ANUL = B.ANUL "
                "WHERE B.ANUL = ? AND %1 AND B.S1 + B.S14 + B.S15 > 100 * COALESCE(F.S148 + F.S149, 0)")
                .arg(NotCancelled);
    r.page = 9;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.4b %1; Cap.4a rd.148+149 %2")
            .arg(squareMetres(number(q, 1)), squareMetres(100 * number(q, 2)));
    };
    return r;
}

CheckRule gardensAboveOwned()
{
    CheckRule r;
    r.code = QStringLiteral("C4C-GRADINI");
    r.text =
        QStringLiteral("Cap.4c: legumele din gradinile familiale (rd.01) depasesc gradinile familiale din "
                       "Cap.2a rd.09 din localitate");
    r.sql = QStringLiteral("SELECT G.IDID, G.S1, COALESCE(A.LOC9, 0) "
                           "FROM \"Cap4c\" G INNER JOIN \"Identificare\" I ON I.IDID = G.IDID "
                           "LEFT JOIN \"Cap2a\" A ON A.IDID = G.IDID AND A.ANUL = G.ANUL "
                           "WHERE G.ANUL = ? AND %1 AND G.S1 > 100 * COALESCE(A.LOC9, 0)")
                .arg(NotCancelled);
    r.page = 10;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.4c rd.01 %1; Cap.2a rd.09 %2")
            .arg(squareMetres(number(q, 1)), squareMetres(100 * number(q, 2)));
    };
    return r;
}

// The species whose totals chapters 7 and 8 both hold: the chapter 7 row, and the chapter 8
// rows of the stock at the start and at the end of the half-year.
struct Species
{
    const char *name;
    int cap7;
    int start8;
    int end8;
};
// Each entry's numbers are used as the suffixes of the SEMI/SEMII column names in chapters 7 and
// 8.
const Species HerdSpecies[] = {{"Bovine", 1, 1, 9},          {"Ovine", 26, 18, 26},
                               {"Caprine", 32, 27, 35},      {"Porcine", 37, 36, 44},
                               {"Cabaline", 50, 45, 53},     {"Pasari", 62, 54, 62},
                               {"Alte animale", 71, 63, 71}, {"Familii de albine", 72, 72, 79}};

CheckRule herdBetweenHalfYears()
{
    QStringList selects;
    // One SELECT per species, joined by UNION ALL. Each has one "?", so the binds below are added
    // once per SELECT. For Bovine the condition reads SEMII1 <> SEMI1 + SEMI9 - SEMI1 of chapter
    // 8.
    for (const Species &s : HerdSpecies)
        selects << QStringLiteral(
                       "SELECT S.IDID AS IDID, '%1' AS SPECIA, S.SEMI%2 AS SEM1, S.SEMII%2 AS SEM2, "
                       "COALESCE(M.SEMI%3, 0) AS START8, COALESCE(M.SEMI%4, 0) AS END8 "
                       "FROM \"Cap7\" S INNER JOIN \"Identificare\" I ON I.IDID = S.IDID "
                       "LEFT JOIN \"Cap8\" M ON M.IDID = S.IDID AND M.ANUL = S.ANUL WHERE S.ANUL = ? AND %5 "
                       "AND S.SEMII%2 <> S.SEMI%2 + COALESCE(M.SEMI%4, 0) - COALESCE(M.SEMI%3, 0)")
                       .arg(QLatin1String(s.name))
                       .arg(s.cap7)
                       .arg(s.start8)
                       .arg(s.end8)
                       .arg(NotCancelled);
    CheckRule r;
    r.code = QStringLiteral("C7-C8");
    r.text = QStringLiteral("Cap.7 sem.II difera de Cap.7 sem.I plus miscarile din Cap.8 sem.I (sfarsit - "
                            "inceput), pe totalul speciei");
    r.sql = selects.join(QStringLiteral(" UNION ALL "));
    r.page = 16;
    // The bind count must follow the number of SELECTs, so it is derived from the list and not
    // written by hand.
    for (int i = 0; i < selects.size(); ++i)
        r.binds << CheckBind::Year;
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        // The expected value is sem.I plus chapter 8's end minus its start (fields 2, 5 and 4),
        // the same sum the SQL condition tests.
        const qint64 expected = number(q, 2) + number(q, 5) - number(q, 4);
        return QStringLiteral("%1: Cap.7 sem.I %2, sem.II %3; Cap.8 sem.I inceput %4, sfarsit %5; sem.II "
                              "asteptat %6")
            .arg(text(q, 1))
            .arg(number(q, 2))
            .arg(number(q, 3))
            .arg(number(q, 4))
            .arg(number(q, 5))
            .arg(expected);
    };
    return r;
}

// The chapter 8 rows whose half-year values this check tests for being below zero.
const int EndRows8[] = {9, 17, 26, 35, 44, 53, 62, 71, 79};

CheckRule herdEndBelowZero()
{
    QStringList fields;
    QStringList conditions;
    // The fields go in as SEMI then SEMII for each row: E.SEMI9, E.SEMII9, E.SEMI17, and so on.
    // The formatter below must read them in the same order.
    for (int row : EndRows8)
        for (const char *half : {"SEMI", "SEMII"}) {
            fields << QStringLiteral("E.%1%2").arg(QLatin1String(half)).arg(row);
            conditions << fields.last() + QStringLiteral(" < 0");
        }
    CheckRule r;
    r.code = QStringLiteral("C8-NEG");
    r.text = QStringLiteral("Cap.8: efectiv la sfarsitul semestrului sub zero");
    r.sql =
        QStringLiteral("SELECT E.IDID, %1 FROM \"Cap8\" E INNER JOIN \"Identificare\" I ON I.IDID = E.IDID "
                       "WHERE E.ANUL = ? AND %2 AND (%3)")
            .arg(fields.join(QStringLiteral(", ")), NotCancelled, conditions.join(QStringLiteral(" OR ")));
    r.page = 17;
    r.binds = {CheckBind::Year};
    // Only the values below zero are listed. A row matched by the query always has at least one.
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        QStringList negative;
        int field = 1;
        for (int row : EndRows8)
            for (const char *half : {"I", "II"}) {
                const qint64 v = number(q, field++);
                if (v < 0)
                    negative
                        << QStringLiteral("rd.%1 sem.%2 %3").arg(rowCode(row), QLatin1String(half)).arg(v);
            }
        return negative.join(QStringLiteral("; "));
    };
    return r;
}

// Heads of households: the persons' register types only.
const QString PersonsFrom =
    QStringLiteral("FROM \"Identificare\" I INNER JOIN \"Volume\" V ON V.IDVOL = I.IDVOL ");
// The head of a household is the chapter 1 member whose trimmed code is "1".
const QString IsHead = QStringLiteral("TRIM(M.COD) = '1'");

CheckRule noHead()
{
    CheckRule r;
    r.code = QStringLiteral("CAP-LIPSA");
    r.text = QStringLiteral("Gospodaria nu are cap de gospodarie (Cap.1 cod 1)");
    // The only "?" is the year inside NOT EXISTS. A household with no chapter 1 rows in that year
    // is also reported.
    r.sql = QStringLiteral("SELECT I.IDID %1WHERE V.TIPRA IN (1, 2) AND %2 AND NOT EXISTS "
                           "(SELECT 1 FROM \"Cap1\" M WHERE M.IDID = I.IDID AND M.ANUL = ? AND %3)")
                .arg(PersonsFrom, NotCancelled, IsHead);
    r.page = 3;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &, int) -> std::optional<QString> {
        return QStringLiteral("niciun membru cu cod 1");
    };
    return r;
}

CheckRule twoHeads()
{
    CheckRule r;
    r.code = QStringLiteral("CAP-DOI");
    r.text = QStringLiteral("Gospodaria are mai multi capi de gospodarie (Cap.1 cod 1)");
    // Counts heads per household and keeps only those with more than one.
    r.sql = QStringLiteral(
                "SELECT M.IDID, COUNT(*) FROM \"Cap1\" M INNER JOIN \"Identificare\" I ON I.IDID = M.IDID "
                "WHERE M.ANUL = ? AND %1 AND %2 GROUP BY M.IDID HAVING COUNT(*) > 1")
                .arg(IsHead, NotCancelled);
    r.page = 3;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("%1 membri cu cod 1").arg(number(q, 1));
    };
    return r;
}

CheckRule deceasedHead()
{
    CheckRule r;
    r.code = QStringLiteral("CAP-DECEDAT");
    r.text = QStringLiteral("Capul gospodariei este decedat");
    r.sql = QStringLiteral("SELECT M.IDID, M.RAND, M.NUME, M.PRENUME FROM \"Cap1\" M "
                           "INNER JOIN \"Identificare\" I ON I.IDID = M.IDID WHERE M.ANUL = ? AND %1 AND %2 "
                           "AND TRIM(M.DECEDAT) = 'DA'")
                .arg(IsHead, NotCancelled);
    r.page = 3;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("Cap.1 rd.%1 %2, decedat").arg(number(q, 1)).arg(personName(q, 2, 3));
    };
    return r;
}

CheckRule invalidCnp()
{
    CheckRule r;
    r.code = QStringLiteral("CNP-INVALID");
    r.text = QStringLiteral("CNP invalid in Cap.1");
    // The query returns every non-empty CNP. Validity is decided in the formatter, whose nullopt
    // makes CheckRegister drop valid codes.
    r.sql = QStringLiteral("SELECT M.IDID, M.RAND, M.NUME, M.PRENUME, M.CNP FROM \"Cap1\" M "
                           "INNER JOIN \"Identificare\" I ON I.IDID = M.IDID WHERE M.ANUL = ? AND %1 "
                           "AND COALESCE(TRIM(M.CNP), '') <> ''")
                .arg(NotCancelled);
    r.page = 3;
    r.binds = {CheckBind::Year};
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        if (CnpIsValid(text(q, 4)))
            return std::nullopt;
        return QStringLiteral("Cap.1 rd.%1 %2: CNP %3")
            .arg(number(q, 1))
            .arg(personName(q, 2, 3), text(q, 4));
    };
    return r;
}

CheckRule cnpInTwoHouseholds()
{
    CheckRule r;
    r.code = QStringLiteral("CNP-DUBLU");
    r.text = QStringLiteral("Acelasi CNP apare in doua gospodarii in acelasi an");
    // The codes held by two households are found first, so that the pairs are made of them alone.
    r.sql =
        QStringLiteral(
            "SELECT M.IDID, M.CNP, M.NUME, M.PRENUME, W.LOCALIT, W.VOLUM, J.POZ "
            "FROM (SELECT X.CNP AS CNP FROM \"Cap1\" X INNER JOIN \"Identificare\" K ON K.IDID = X.IDID "
            "WHERE X.ANUL = ? AND COALESCE(TRIM(X.CNP), '') <> '' AND COALESCE(TRIM(K.ANULAT), '') <> 'DA' "
            "GROUP BY X.CNP HAVING COUNT(DISTINCT X.IDID) > 1) D "
            "CROSS JOIN \"Cap1\" M CROSS JOIN \"Cap1\" N "
            "INNER JOIN \"Identificare\" I ON I.IDID = M.IDID "
            "INNER JOIN \"Identificare\" J ON J.IDID = N.IDID INNER JOIN \"Volume\" W ON W.IDVOL = J.IDVOL "
            "WHERE M.CNP = D.CNP AND M.ANUL = ? AND N.CNP = D.CNP AND N.ANUL = M.ANUL AND N.IDID <> M.IDID "
            "AND %1 AND COALESCE(TRIM(J.ANULAT), '') <> 'DA' ORDER BY M.IDID, J.IDID")
            .arg(NotCancelled);
    r.binds = {CheckBind::Year, CheckBind::Year};
    r.page = 3;
    r.figures = [](const QSqlQuery &q, int) -> std::optional<QString> {
        return QStringLiteral("CNP %1 (%2) apare si in %3 vol. %4 poz. %5")
            .arg(text(q, 1), personName(q, 2, 3), text(q, 4))
            .arg(number(q, 5))
            .arg(number(q, 6));
    };
    return r;
}

// What counts as data of a household in a year: members with a name, parcels, land in chapter
// 2a, arable land in chapter 4a, animals in chapter 7 (species totals of either half-year).
struct DataKind
{
    const char *name;
    // Each text has exactly one "?", the year it is checked for, so rules bind once per kind.
    const char *exists; // an EXISTS over alias X of the household I and the bound year
};
// The animals kind tests the chapter 7 species totals of both half-years.
const DataKind DataKinds[] = {
    {"membri",
     "SELECT 1 FROM \"Cap1\" X WHERE X.IDID = I.IDID AND X.ANUL = ? AND COALESCE(TRIM(X.NUME), '') <> ''"},
    {"parcele", "SELECT 1 FROM \"Cap2b\" X WHERE X.IDID = I.IDID AND X.ANUL = ?"},
    {"terenuri Cap.2a",
     "SELECT 1 FROM \"Cap2a\" X WHERE X.IDID = I.IDID AND X.ANUL = ? AND (X.LOC18 <> 0 OR X.ALTE18 <> 0)"},
    {"culturi Cap.4a", "SELECT 1 FROM \"Cap4a\" X WHERE X.IDID = I.IDID AND X.ANUL = ? AND X.S153 <> 0"},
    {"animale Cap.7",
     "SELECT 1 FROM \"Cap7\" X WHERE X.IDID = I.IDID AND X.ANUL = ? AND (X.SEMI1 <> 0 OR X.SEMII1 <> 0 OR "
     "X.SEMI26 <> 0 OR X.SEMII26 <> 0 OR X.SEMI32 <> 0 OR X.SEMII32 <> 0 OR X.SEMI37 <> 0 OR X.SEMII37 <> 0 "
     "OR "
     "X.SEMI50 <> 0 OR X.SEMII50 <> 0 OR X.SEMI62 <> 0 OR X.SEMII62 <> 0 OR X.SEMI71 <> 0 OR X.SEMII71 <> 0 "
     "OR X.SEMI72 <> 0 OR X.SEMII72 <> 0)"},
};
constexpr int DataKindCount = int(std::size(DataKinds));

// For each kind, adds a 0/1 column named by the prefix and the index. For example, "P" gives P0 to
// P4 for the five kinds.
QStringList dataFlags(const QString &prefix)
{
    QStringList flags;
    for (int i = 0; i < DataKindCount; ++i)
        flags << QStringLiteral("CASE WHEN EXISTS (%1) THEN 1 ELSE 0 END AS %2%3")
                     .arg(QLatin1String(DataKinds[i].exists), prefix)
                     .arg(i);
    return flags;
}

// Sums the flag columns, for example "C0 + C1 + C2 + C3 + C4", which is above 0 when any kind has
// data.
QString flagSum(const QString &prefix)
{
    QStringList terms;
    for (int i = 0; i < DataKindCount; ++i)
        terms << prefix + QString::number(i);
    return terms.join(QStringLiteral(" + "));
}

// Reads the flags starting at `firstField`, in kind order, and names those set.
QString dataNames(const QSqlQuery &q, int firstField)
{
    QStringList names;
    for (int i = 0; i < DataKindCount; ++i)
        if (number(q, firstField + i) != 0)
            names << QString::fromLatin1(DataKinds[i].name);
    return names.join(QStringLiteral(", "));
}

CheckRule dataMissing()
{
    CheckRule r;
    r.code = QStringLiteral("FARA-DATE");
    r.severity = CheckSeverity::Warning;
    r.text = QStringLiteral("Pozitia nu are date in anul ales, desi avea in anul anterior");
    // SELECT * puts IDID at field 0 and the P flags at fields 1 to 5, which is why dataNames reads
    // from field 1. Previous-year data with nothing in the chosen year is reported.
    r.sql = QStringLiteral("SELECT * FROM (SELECT I.IDID AS IDID, %1, %2 FROM \"Identificare\" I WHERE %3) Z "
                           "WHERE %4 > 0 AND %5 = 0")
                .arg(dataFlags(QStringLiteral("P")).join(QStringLiteral(", ")),
                     dataFlags(QStringLiteral("C")).join(QStringLiteral(", ")), NotCancelled,
                     flagSum(QStringLiteral("P")), flagSum(QStringLiteral("C")));
    r.page = 2;
    // The P flags come before the C flags in the SELECT, so all previous-year binds must come
    // before the year binds. With year 2024 the binds are five times 2023, then five times 2024.
    for (int i = 0; i < DataKindCount; ++i)
        r.binds << CheckBind::PreviousYear;
    for (int i = 0; i < DataKindCount; ++i)
        r.binds << CheckBind::Year;
    r.figures = [](const QSqlQuery &q, int year) -> std::optional<QString> {
        return QStringLiteral("anul %1: %2; anul %3: fara date").arg(year - 1).arg(dataNames(q, 1)).arg(year);
    };
    return r;
}

CheckRule cancelledWithData()
{
    CheckRule r;
    r.code = QStringLiteral("ANULAT-DATE");
    r.text = QStringLiteral("Pozitie anulata care are date in anul ales");
    // Uses Cancelled instead of NotCancelled, so only cancelled households are tested.
    // HouseholdsToCheck does not filter them out, so their findings are kept.
    r.sql = QStringLiteral(
                "SELECT * FROM (SELECT I.IDID AS IDID, %1 FROM \"Identificare\" I WHERE %2) Z WHERE %3 > 0")
                .arg(dataFlags(QStringLiteral("C")).join(QStringLiteral(", ")), Cancelled,
                     flagSum(QStringLiteral("C")));
    r.page = 2;
    for (int i = 0; i < DataKindCount; ++i)
        r.binds << CheckBind::Year;
    r.figures = [](const QSqlQuery &q, int year) -> std::optional<QString> {
        return QStringLiteral("anulata; anul %1: %2").arg(year).arg(dataNames(q, 1));
    };
    return r;
}

QList<CheckRule> buildRules()
{
    // The rules run in this order, which is also the order of the progress steps. The findings are
    // sorted afterwards, so it does not decide the order of the report.
    return {landAgainstParcels(), givenAboveOwned(),
            usedBelowZero(),      usedAgainstOwned(),
            cropsAboveArable(),   greenhousesAboveBuilt(),
            gardensAboveOwned(),  herdBetweenHalfYears(),
            herdEndBelowZero(),   noHead(),
            twoHeads(),           deceasedHead(),
            invalidCnp(),         cnpInTwoHouseholds(),
            dataMissing(),        cancelledWithData()};
}

bool findingBefore(const CheckFinding &a, const CheckFinding &b)
{
    // Errors come before warnings. When severities differ, `a` goes first only if it is the error.
    if (a.severity != b.severity)
        return a.severity == CheckSeverity::Error;
    if (a.household.locality != b.household.locality)
        return LessRomanian(a.household.locality, b.household.locality);
    if (a.household.type != b.household.type)
        return a.household.type < b.household.type;
    if (a.household.volume != b.household.volume)
        return a.household.volume < b.household.volume;
    if (a.household.position != b.household.position)
        return a.household.position < b.household.position;
    return a.code < b.code;
}

} // namespace

const QList<CheckRule> &RegisterCheckRules()
{
    // Built on the first call and then shared, so the SQL texts are assembled only once.
    static const QList<CheckRule> rules = buildRules();
    return rules;
}

QVariantList RuleBinds(const CheckRule &rule, int year)
{
    QVariantList values;
    for (CheckBind b : rule.binds)
        values << (b == CheckBind::Year ? year : year - 1);
    return values;
}

QString SeverityText(CheckSeverity severity)
{
    return severity == CheckSeverity::Error ? QStringLiteral("Eroare") : QStringLiteral("Avertisment");
}

CheckedHouseholds HouseholdsToCheck(Database &db, const QStringList &localities)
{
    QString where;
    QVariantList values;
    // An empty list means every locality. Otherwise each locality is bound as its own placeholder.
    if (!localities.isEmpty()) {
        QStringList marks;
        for (const QString &l : localities) {
            marks << QStringLiteral("?");
            values << l;
        }
        where = QStringLiteral(" WHERE V.LOCALIT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    // No cancelled filter here, so cancelled households can still carry findings. The name shown
    // depends on the register type: NUME1 for types 1 and 2, NUME3 for type 3, NUME4 otherwise.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, CASE WHEN V.TIPRA IN (1, 2) THEN "
                       "I.NUME1 WHEN V.TIPRA = 3 THEN I.NUME3 ELSE I.NUME4 END FROM \"Identificare\" I "
                       "INNER JOIN \"Volume\" V ON V.IDVOL = I.IDVOL%1")
            .arg(where),
        values);
    CheckedHouseholds households;
    while (q.next()) {
        CheckedHousehold h;
        h.idid = q.value(0).toLongLong();
        h.locality = q.value(1).toString().trimmed();
        h.type = q.value(2).toInt();
        h.volume = q.value(3).toInt();
        h.position = q.value(4).toInt();
        h.head = q.value(5).toString().trimmed();
        // Keyed by household id, the first column of every rule.
        households.insert(h.idid, h);
    }
    return households;
}

QList<CheckFinding> CheckRegister(Database &db, int year, const QStringList &localities,
                                  const QList<CheckRule> &rules, const std::function<void()> &step)
{
    const CheckedHouseholds households = HouseholdsToCheck(db, localities);
    QList<CheckFinding> findings;
    for (const CheckRule &rule : rules) {
        QSqlQuery q = db.query(rule.sql, RuleBinds(rule, year));
        while (q.next()) {
            const auto h = households.constFind(q.value(0).toLongLong());
            // Rows of households outside the chosen localities are skipped here, so the rules
            // themselves need no locality filter.
            if (h == households.constEnd())
                continue;
            std::optional<QString> figures = rule.figures(q, year);
            // A formatter returns nullopt for a row that is not a finding after all, for example a
            // valid CNP.
            if (!figures)
                continue;
            findings << CheckFinding{*h, rule.code, rule.text, rule.severity, *figures, rule.page};
        }
        // Called once per rule, so a caller can track progress against the number of rules.
        if (step)
            step();
    }
    // stable_sort keeps the rule and row order among findings that compare equal.
    std::stable_sort(findings.begin(), findings.end(), findingBefore);
    return findings;
}

std::optional<ReportFile> WriteRegisterCheck(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                             const QList<CheckFinding> &findings, int year,
                                             const QStringList &localities, bool open)
{
    // OpenModel receives the path of a TemplateCopy of the Verificare template in the temporary
    // folder. When it fails, no table has been created yet.
    TemplateCopy model(Template::Verificare, tempFolder);
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    // The findings as rows of a temporary table, so that the engine fills them as any list.
    const QString table = QStringLiteral("\"VerificareRegistru\"");
    // Drops any table left over under this name before creating it again.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 (NRORD INTEGER, LOCALIT VARCHAR(40), TIPRA INTEGER, "
                           "VOLUM INTEGER, POZ INTEGER, NUME VARCHAR(68), GRAVITATE VARCHAR(12), "
                           "COD VARCHAR(16), REGULA VARCHAR(200), VALORI VARCHAR(1000))")
                .arg(table));
    // The destructor drops the table on every way out of this function, exceptions included. It
    // swallows errors because a destructor that throws during unwinding ends the program.
    struct Drop
    {
        Database &db;
        QString table;
        ~Drop()
        {
            try {
                db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            } catch (...) {
            }
        }
    } drop{db, table};
    {
        // The inserts run in a single transaction, committed once after the last row.
        Transaction tx(db);
        const QString insert =
            QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(table);
        // NRORD numbers the findings in their sorted order, and the query below reads them back by
        // it.
        int n = 0;
        for (const CheckFinding &f : findings)
            db.exec(insert,
                    {++n, f.household.locality, f.household.type, f.household.volume, f.household.position,
                     f.household.head, SeverityText(f.severity), f.code, f.text, f.figures});
        tx.commit();
    }
    engine.SetCellsText(QStringLiteral("#ANULX"), QStringLiteral("anul %1").arg(year));
    engine.SetCellsText(QStringLiteral("#LOCALITATI"), localities.isEmpty()
                                                           ? QStringLiteral("toate")
                                                           : localities.join(QStringLiteral(", ")));
    // `rows` is declared after `drop`, so it is destroyed first and has finished with the table
    // when the table is dropped.
    QSqlQuery rows =
        db.query(QStringLiteral("SELECT LOCALIT, TIPRA, VOLUM, POZ, NUME, GRAVITATE, COD, REGULA, "
                                "VALORI FROM %1 ORDER BY NRORD")
                     .arg(table));
    engine.FillRows(rows);
    return engine.SaveAndOpen(open);
}
