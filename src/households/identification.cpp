/*
 * Reads, checks and saves the identification of a household. ReadIdentification loads its
 * Identificare row and the volume's columns into a map keyed by upper-case column name, and the
 * head of household from Cap1 into PersonParts. The Check functions return the first problem in a
 * fixed order, IdentProblemText words it, and DuplicateCodeQuestion asks about the same code found
 * elsewhere. SaveIdentification writes the columns IdentificationColumns gives for the register
 * type and the head's Cap1 row in one transaction, then logs the change.
 */
#include "households/identification.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "history/changelog.h"
#include "households/checks.h"
#include "households/cnp.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/members.h"
#include "text/romanian.h"
#include "text/textutil.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>

namespace {

// Separates the lines of the duplicate-code question.
const QString LineBreak = QStringLiteral("\r\n");

QStringList columns(const char *const *names, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromLatin1(names[i]);
    return list;
}

} // namespace

QString PersonParts::fullName() const
{
    return PersonFullName(nume, init, prenume);
}

QStringList IdentificationColumns(int type)
{
    static const char *const person[] = {
        "NUME1", "STRADA1", "NR1",     "BLOC1", "SCARA1", "ETAJ1",  "APART1", "CODEXPL1", "NUI1",   "CNP1",
        "JUD2",  "LOC2",    "STRADA2", "NR2",   "BLOC2",  "SCARA2", "ETAJ2",  "APART2",   "SIRUTA2"};
    static const char *const unit[] = {"NUMER", "NUME3",  "JUD3",   "LOC3",   "SIRUTA3", "STRADA3", "NR3",
                                       "BLOC3", "SCARA3", "ETAJ3",  "APART3", "LOCR",    "SIRUTAR", "STRADAR",
                                       "NRR",   "BLOCR",  "SCARAR", "ETAJR",  "APARTR",  "NUIR",    "CUIR"};
    static const char *const subunit[] = {"NUME4", "JUD4",   "LOC4",  "STRADA4", "NR4",
                                          "BLOC4", "SCARA4", "ETAJ4", "APART4",  "CODEXPL4"};
    // Types 1 and 2 get the 19 person columns. Every other type gets the 21 unit columns, and type
    // 4 adds the 10 subunit columns, 31 in all. These fixed names are the only ones spliced into
    // the UPDATE of SaveIdentification.
    if (type == 1 || type == 2)
        return columns(person, std::size(person));
    QStringList list = columns(unit, std::size(unit));
    if (type == 4)
        list << columns(subunit, std::size(subunit));
    return list;
}

IdentificationRecord ReadIdentification(Database &db, qint64 idid, const QString &year)
{
    IdentificationRecord record;
    // The left join keeps a household whose volume row is gone; its volume columns then read as
    // empty text. An unknown key leaves the field map empty.
    QSqlQuery q = db.query(QStringLiteral("SELECT I.*, V.LOCALIT, V.TIPRA, V.SIRUTA FROM Identificare I "
                                          "LEFT JOIN Volume V ON V.IDVOL = I.IDVOL WHERE I.IDID = ?"),
                           {idid});
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            record.fields.insert(r.fieldName(i).toUpper(), q.value(i).toString());
    }
    if (const std::optional<Member> head = HeadOfHousehold(db, idid, year)) {
        record.person.nume = head->nume;
        record.person.init = head->init;
        record.person.prenume = head->prenume;
        record.person.cnp = head->cnp;
        // Any CODSEX other than "1", a blank one included, reads as "F".
        record.person.sex = head->codsex == QLatin1String("1") ? QStringLiteral("M") : QStringLiteral("F");
        record.person.datan = head->datan;
        record.person.decedat = head->deceased() ? QStringLiteral("DA") : QStringLiteral("NU");
    }
    return record;
}

QList<QPair<QString, QString>> LocalityCodePairs(Database &db, const QString &localityColumn,
                                                 const QString &codeColumn)
{
    // The column names are spliced into the SQL text, so only these six are accepted; any other
    // name throws SqlError.
    static const QStringList known = {"LOC2", "SIRUTA2", "LOC3", "SIRUTA3", "LOCR", "SIRUTAR"};
    if (!known.contains(localityColumn) || !known.contains(codeColumn))
        throw SqlError(QStringLiteral("Coloana necunoscuta: %1, %2").arg(localityColumn, codeColumn));
    QList<QPair<QString, QString>> pairs;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1, %2 FROM Identificare GROUP BY %1, %2 ORDER BY %1")
                               .arg(localityColumn, codeColumn));
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty())
            pairs << qMakePair(q.value(0).toString(), q.value(1).toString());
    // Pairs with a blank locality were dropped above. The sort is stable, so a locality found with
    // several codes keeps the order the query returned.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return LessRomanian(a.first, b.first); });
    return pairs;
}

QString LocalityCodeOf(const QList<QPair<QString, QString>> &pairs, const QString &locality)
{
    // Only the wanted text is cleaned. It must equal a stored locality exactly, and the code of
    // the first matching pair is returned.
    const QString wanted = CleanText(locality);
    if (wanted.isEmpty())
        return {};
    for (const auto &pair : pairs)
        if (pair.first == wanted)
            return pair.second;
    return {};
}

QString IdentProblemText(IdentProblem problem)
{
    switch (problem) {
    case IdentProblem::BadCode:
        return QStringLiteral("Asta nu e nici CNP, nici CUI!");
    case IdentProblem::NoSurname:
        return QStringLiteral("Lipseste Numele!");
    case IdentProblem::NoFirstName:
        return QStringLiteral("Lipseste Prenumele!");
    case IdentProblem::NoDomicile:
        return QStringLiteral("Lipseste Localitatea domiciliului stabil!");
    case IdentProblem::NoUnitName:
        return QStringLiteral("Lipseste Denumirea unitatii!");
    // These two problems have no message, so the caller gets an empty text.
    case IdentProblem::SubunitFilledIn:
    case IdentProblem::None:
        break;
    }
    return {};
}

bool IsPersonOrFiscalCode(const QString &code)
{
    // An empty code passes neither check; the callers test for emptiness first.
    return CnpIsValid(code) || IsFiscalCode(code);
}

IdentProblem CheckPersonIdentification(const IdentificationRecord &record, int type)
{
    // The code comes from the Identificare field CNP1, while the names come from the head of
    // household in Cap1.
    const QString code = record.field(QStringLiteral("CNP1"));
    if (!code.isEmpty() && !IsPersonOrFiscalCode(code))
        return IdentProblem::BadCode;
    if (record.person.nume.isEmpty())
        return IdentProblem::NoSurname;
    if (record.person.prenume.isEmpty())
        return IdentProblem::NoFirstName;
    // Only type 2 requires a locality of domicile.
    if (type == 2 && record.field(QStringLiteral("LOC2")).isEmpty())
        return IdentProblem::NoDomicile;
    return IdentProblem::None;
}

IdentProblem CheckUnitIdentification(IdentificationRecord &record, int type)
{
    const QString code = record.field(QStringLiteral("CUIR"));
    if (!code.isEmpty() && !IsPersonOrFiscalCode(code))
        return IdentProblem::BadCode;
    if (record.field(QStringLiteral("NUME3")).isEmpty())
        return IdentProblem::NoUnitName;
    // A subunit without a name is filled from the unit: NUME4 and JUD4 are overwritten from NUME3
    // and JUD3, and LOC4 only when it is empty. The record changes in place, and SubunitFilledIn
    // has no message text.
    if (type == 4 && record.field(QStringLiteral("NUME4")).isEmpty()) {
        record.fields[QStringLiteral("NUME4")] = record.field(QStringLiteral("NUME3"));
        record.fields[QStringLiteral("JUD4")] = record.field(QStringLiteral("JUD3"));
        if (record.field(QStringLiteral("LOC4")).isEmpty())
            record.fields[QStringLiteral("LOC4")] = record.field(QStringLiteral("LOC3"));
        return IdentProblem::SubunitFilledIn;
    }
    return IdentProblem::None;
}

QString DuplicateCodeQuestion(Database &db, const QString &code, const QString &year, qint64 idid)
{
    if (code.isEmpty())
        return {};
    // The household's own head row is excluded, but another member of the same household with the
    // same code still counts.
    QSqlQuery q =
        db.query(QStringLiteral(
                     "SELECT C.NUME, C.INIT, C.PRENUME, I.POZ, V.LOCALIT, V.TIPRA, V.VOLUM "
                     "FROM Cap1 C JOIN Identificare I ON I.IDID = C.IDID JOIN Volume V ON V.IDVOL = I.IDVOL "
                     "WHERE C.CNP = ? AND C.ANUL = ? AND NOT (C.IDID = ? AND C.COD = '1') "
                     "ORDER BY V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ"),
                 {code, NumberOrZero(year), idid});
    while (q.next()) {
        const QString locality = q.value(4).toString();
        // Rows with a blank locality are skipped. The first remaining row, in locality, type,
        // volume and position order, builds the question.
        if (locality.trimmed().isEmpty())
            continue;
        const QString person =
            PersonFullName(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return QStringLiteral("CNP/CUI mai exista la ") + person + QStringLiteral(" loc. ") + locality +
               QStringLiteral(", TIP ") + q.value(5).toString() + LineBreak + QStringLiteral("volumul ") +
               q.value(6).toString() + QStringLiteral(" pozitia ") + q.value(3).toString() +
               QStringLiteral("!") + LineBreak + QStringLiteral("Memoram datele asa?");
    }
    return {};
}

void SaveIdentification(AppContext &ctx, qint64 idid, const QString &year, int type,
                        const IdentificationRecord &record)
{
    const QString fullName = record.person.fullName();
    QStringList sets;
    QVariantList values;
    for (const QString &column : IdentificationColumns(type)) {
        // NUME1 and NUMER are written from the assembled full name rather than from the field map.
        const bool name = column == QLatin1String("NUME1") || column == QLatin1String("NUMER");
        sets << column + QStringLiteral(" = ?");
        values << StoredText(QStringLiteral("Identificare"), column, name ? fullName : record.field(column));
    }
    // The key goes last, matching the WHERE placeholder after all the SET values.
    values << idid;
    const PersonParts &p = record.person;
    const int yearNumber = NumberOrZero(year);
    auto cap1 = [](const QString &column, const QString &text) {
        return StoredText(QStringLiteral("Cap1"), column, text);
    };
    // Values follow the SET order of the Cap1 UPDATE below. Sex "F" stores "2" and anything else
    // "1"; an invalid birth date binds a null value typed as text; a DECEDAT other than "DA"
    // stores "NU".
    const QVariantList person{cap1("NUME", p.nume),
                              cap1("PRENUME", p.prenume),
                              cap1("INIT", p.init),
                              cap1("CNP", p.cnp),
                              p.sex == QLatin1String("F") ? QStringLiteral("2") : QStringLiteral("1"),
                              p.datan.isValid() ? QVariant(p.datan.toString(Qt::ISODate))
                                                : QVariant(QMetaType(QMetaType::QString)),
                              p.decedat == QLatin1String("DA") ? QStringLiteral("DA") : QStringLiteral("NU")};

    Transaction tx(ctx.db);
    // The household is checked inside the transaction, before any write.
    RequireHousehold(ctx.db, idid);
    ctx.db.exec(QStringLiteral("UPDATE Identificare SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE IDID = ?"),
                values);
    int headRow = 0;
    if (const std::optional<Member> head = HeadOfHousehold(ctx.db, idid, year)) {
        headRow = head->rand;
    } else {
        // Without a head row, a new one is appended after the highest RAND of the year: with rows
        // 1 to 3 it takes 4, with none it takes 1. It is inserted bare and filled by the UPDATE
        // below.
        headRow = ctx.db
                      .scalar(QStringLiteral("SELECT COALESCE(MAX(RAND), 0) + 1 FROM Cap1 WHERE IDID = ? AND "
                                             "ANUL = ?"),
                              {idid, yearNumber})
                      .toInt();
        ctx.db.exec(
            QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, COD, DENUM) VALUES (?, ?, ?, '1', ?)"),
            {idid, yearNumber, headRow, HeadRelation});
    }
    QVariantList headValues = person;
    headValues << idid << yearNumber << headRow;
    ctx.db.exec(
        QStringLiteral("UPDATE Cap1 SET NUME = ?, PRENUME = ?, INIT = ?, CNP = ?, CODSEX = ?, DATAN = ?, "
                       "DECEDAT = ? WHERE IDID = ? AND ANUL = ? AND RAND = ?"),
        headValues);
    // The log entry is written before commit, so it belongs to the same transaction as the data
    // change.
    WriteLog(ctx, QStringLiteral("Modificare date de identificare ") + fullName +
                      PlaceOf(ctx.db, idid).logSuffix());
    tx.commit();
}
