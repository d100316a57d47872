/*
 * Turns an engine's error text into one Romanian sentence for the clerk by looking for known
 * fragments in it. The tests run in a fixed order and the first match wins, so a text holding
 * fragments of two groups gets the earlier group's sentence. Any text that matches nothing gets
 * the general sentence at the end.
 */
#include "db/sqlerror.h"

#include <QStringList>

QString SqlError::ExplainEngineText(const QString &engineText)
{
    // Lower-casing once lets every fragment below be written in lower case and still match
    // whatever case the engine used.
    const QString t = engineText.toLower();
    const auto has = [&t](const char *part) { return t.contains(QLatin1String(part)); };
    if (has("readonly") || has("read-only") || has("unable to open database file"))
        return QStringLiteral("Dosarul de date nu poate fi scris (este doar pentru citire sau nu este "
                              "accesibil); modificarea nu s-a facut.");
    if (has("disk is full") || has("disk i/o error") || has("no space"))
        return QStringLiteral("Discul dosarului de date este plin sau nu poate fi scris; modificarea nu "
                              "s-a facut.");
    if (has("could not connect") || has("server closed the connection") || has("connection to server") ||
        has("no connection to the server"))
        return QStringLiteral("Legatura cu serverul bazei de date s-a pierdut; modificarea nu s-a facut.");
    if (has("locked") || has("busy") || has("lock timeout") || has("could not obtain lock"))
        return QStringLiteral("Datele sunt folosite acum de alt post de lucru; modificarea nu s-a facut. "
                              "Incercati din nou peste cateva clipe.");
    if (has("not a database") || has("malformed") || has("corrupt"))
        return QStringLiteral("Fisierul bazei de date este deteriorat sau nu este o baza de date.");
    // Unique and not-null failures are tested before the bare "constraint" below, which would
    // otherwise catch them too.
    if (has("unique constraint") || has("duplicate key"))
        return QStringLiteral("Inregistrarea ar dubla una existenta; modificarea nu s-a facut.");
    if (has("not null constraint") || has("not-null constraint"))
        return QStringLiteral("Lipseste o valoare pe care baza de date o cere; modificarea nu s-a facut.");
    if (has("constraint"))
        return QStringLiteral("Valorile nu respecta o regula a bazei de date; modificarea nu s-a facut.");
    // "does not exist" alone is too broad, so it counts only together with "relation" or "column",
    // as in "column x does not exist".
    if (has("no such table") || has("no such column") ||
        ((has("relation") || has("column")) && has("does not exist")))
        return QStringLiteral("Baza de date nu are forma asteptata de program.");
    return QStringLiteral("Operatia cu baza de date nu a reusit.");
}
