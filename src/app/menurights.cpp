/*
 * Decides from fixed caption tables which main-window entries a clerk may use. RefusalFor checks
 * its rules in order: the read-only refusals, then the import guard, then the sign-in and
 * full-rights lists. It returns the first refusal that matches, or an empty Refusal.
 * DisabledWhenReadOnly and ReadOnlyRefusedEntries answer from their own tables. Captions are
 * compared exactly, so a caption spelled differently matches no rule.
 */
#include "app/menurights.h"

#include <QHash>

namespace {

// The leading \r is the line break the program's message texts use.
const QString NoPasswordText = QStringLiteral("\rNu puteti umbla aici fara parola!");

// Pairs a menu caption with the title of its refusal. Both are narrow literals, read through
// QLatin1String and fromLatin1.
struct Guard
{
    const char *entry;
    const char *title;
};

// Entry captions and the titles of their refusal.
const Guard ReadOnlyGuards[] = {
    {"Parcele", "Parcele"},
    {"Evidenta populatiei", "Evidenta populatiei"},
    {"Lista persoane dupa varsta", "Evidenta populatiei"},
    {"Centralizator Familii - Numar membri", "Evidenta populatiei"},
    {"Totaluri pe capitole", "Totaluri pe capitole"},
    {"Borderou Acte de proprietate - Total", "Titluri de proprietate"},
    {"Cumulat", "Raport Contabilitate"},
    {"Terenuri", "Raport Terenuri"},
    {"Constructii", "Raport Constructii"},
    {"Liste dupa bunuri in proprietate", "Liste Bunuri"},
    {"Repertoar Pozitii", "Repertoar pozitii"},
    {"Dupa gospodarii", "Nomenclator stradal"},
    {"Dupa strazi", "Nomenclator stradal"},
    {"PAID - Lista Constructiilor cu destinatia locuinta", "P.A.I.D."},
    {"Adaugare date dintr-o salvare", "Adaugare Date"},
    {"Cap.2 a) - Copie Total vie (04) la Vie pe rod (05).", "Copiere Vie"},
};

// Entries refused to a clerk who is not signed in. A read-only clerk is refused them as well when
// they also appear in FullRightsOnly.
const char *const SignedInOnly[] = {"Copie datele de pe un An pe altul", "Importa Baza din Model Excel"};

// Entries that rewrite whole years of data: the administrator's rights only, a read-only clerk
// is refused as one not signed in.
const char *const FullRightsOnly[] = {"Copie datele de pe un An pe altul", "Importa Baza din Model Excel"};

// Entries that add data from another program: the administrator's rights only.
const Guard ImportGuards[] = {{"Import Rotarexim", "Import Rotarexim"}};

// Used only for the disabled look. "Adaugare date dintr-o salvare" is also refused through
// ReadOnlyGuards.
const char *const ReadOnlyDisabled[] = {"Salvare / Incarcare baza de date", "Adaugare date dintr-o salvare",
                                        "Modificare modele de listare", "Model Opis",
                                        "Listeaza Registrul Agricol"};

} // namespace

Refusal RefusalFor(const QString &entry, bool signedIn, bool readOnly)
{
    // The read-only rules are checked first, so their titles take precedence over the later rules.
    // The save/load entry is refused with an empty title and text.
    if (readOnly) {
        for (const Guard &g : ReadOnlyGuards)
            if (entry == QLatin1String(g.entry))
                return {true, QString::fromLatin1(g.title), NoPasswordText};
        if (entry == QLatin1String("Salvare / Incarcare baza de date"))
            return {true, QString(), QString()}; // does nothing, says nothing
    }
    // The import entry passes only for a clerk who is signed in and not read-only.
    if (!signedIn || readOnly) {
        for (const Guard &g : ImportGuards)
            if (entry == QLatin1String(g.entry))
                return {true, QString::fromLatin1(g.title),
                        QStringLiteral("Nu aveti dreptul sa va jucati aici!")};
    }
    bool fullRightsOnly = false;
    for (const char *e : FullRightsOnly)
        fullRightsOnly = fullRightsOnly || entry == QLatin1String(e);
    // Example: signedIn true and readOnly true with "Copie datele de pe un An pe altul". That
    // caption is in neither guard table, fullRightsOnly becomes true, and the entry is refused
    // under the title "Copiere An". With readOnly false the same entry passes.
    if (!signedIn || (readOnly && fullRightsOnly)) {
        for (const char *e : SignedInOnly)
            if (entry == QLatin1String(e))
                return {true, QStringLiteral("Copiere An"),
                        QStringLiteral("Nu aveti dreptul sa va jucati aici!")};
    }
    // A default Refusal has refused set to false, so the entry may run.
    return {};
}

bool DisabledWhenReadOnly(const QString &entry)
{
    for (const char *e : ReadOnlyDisabled)
        if (entry == QLatin1String(e))
            return true;
    return false;
}

QStringList ReadOnlyRefusedEntries()
{
    QStringList list;
    // The list follows the table order.
    for (const Guard &g : ReadOnlyGuards)
        list << QString::fromLatin1(g.entry);
    return list;
}
