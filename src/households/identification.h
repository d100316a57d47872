#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class AppContext;
class Database;

// The person named by the identification: the head of household (types 1 and 2) or the legal
// representative (types 3 and 4), kept in the member whose COD is "1".
struct PersonParts
{
    QString nume;
    QString init;
    QString prenume;
    QString cnp;
    QString sex = QStringLiteral("M"); // "M" or "F"
    QDate datan;
    QString decedat = QStringLiteral("NU");

    QString fullName() const;
};

// A household's identification as the dialogs edit it: the Identificare columns by name (upper
// case) and the person's parts.
struct IdentificationRecord
{
    QHash<QString, QString> fields;
    PersonParts person;

    QString field(const QString &column) const { return fields.value(column); }
};

// The Identificare columns each register type's dialog writes (the full name included).
QStringList IdentificationColumns(int type);

// The household's Identificare row (with its volume's LOCALIT, TIPRA and SIRUTA) and its head of
// household for the year.
IdentificationRecord ReadIdentification(Database &db, qint64 idid, const QString &year);

// The known (locality, code) pairs of a block: for example LOC2 with SIRUTA2, by locality.
QList<QPair<QString, QString>> LocalityCodePairs(Database &db, const QString &localityColumn,
                                                 const QString &codeColumn);
// The code of a locality among the pairs (after CleanText), empty when unknown or empty.
QString LocalityCodeOf(const QList<QPair<QString, QString>> &pairs, const QString &locality);

// The checks of the identification dialogs, in their order.
enum class IdentProblem {
    None,
    BadCode,         // "Asta nu e nici CNP, nici CUI!"
    NoSurname,       // "Lipseste Numele!"
    NoFirstName,     // "Lipseste Prenumele!"
    NoDomicile,      // "Lipseste Localitatea domiciliului stabil!" (type 2)
    NoUnitName,      // "Lipseste Denumirea unitatii!"
    SubunitFilledIn, // type 4: the subunit took the unit's name, county and locality; no message
};
QString IdentProblemText(IdentProblem problem);

// True for a valid CNP or a valid fiscal code.
bool IsPersonOrFiscalCode(const QString &code);

// Types 1 and 2 (the texts already cleaned).
IdentProblem CheckPersonIdentification(const IdentificationRecord &record, int type);
// Types 3 and 4; for type 4 with an empty subunit name it fills the subunit in and answers
// SubunitFilledIn, so that the clerk looks at it before saving.
IdentProblem CheckUnitIdentification(IdentificationRecord &record, int type);

// The "Verificare CNP/CUI" question when the code is a member's in another household of the year
// or a member other than this household's head; empty when none.
QString DuplicateCodeQuestion(Database &db, const QString &code, const QString &year, qint64 idid);

// Stores the identification and the head of household (the member with COD "1"; a household
// without one gets its head as a new last row) in one transaction with a history entry.
void SaveIdentification(AppContext &ctx, qint64 idid, const QString &year, int type,
                        const IdentificationRecord &record);
