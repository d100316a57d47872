/*
 * Keeps the town hall's identity in section "CONST" of the data settings, finds the machine's
 * automatic-backup folder, and gives the administration window its folder checks. Identity is read
 * key by key, with stored numbers turned into list positions, and is written back in a single
 * WriteDataTexts call. The folder helpers do not depend on one another: IsDataFolder opens its own
 * probe database, IsOwnDataFolder compares path text and then real paths, and CanWriteIn creates a
 * temporary file.
 */
#include "admin/adminsettings.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "settings/settings.h"
#include "text/textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

// The stored "JUDET" number is a position in this list, so reordering or inserting entries changes
// which county existing settings name; only appending keeps old values meaning the same.
const QStringList CountyNames = {
    "ALBA",     "ARAD",      "ARGES",     "BACAU",     "BIHOR",         "BISTRITA-NASAUD",
    "BOTOSANI", "BRASOV",    "BRAILA",    "BUZAU",     "CARAS-SEVERIN", "CALARASI",
    "CLUJ",     "CONSTANTA", "COVASNA",   "DAMBOVITA", "DOLJ",          "GALATI",
    "GIURGIU",  "GORJ",      "HARGHITA",  "HUNEDOARA", "IALOMITA",      "IASI",
    "ILFOV",    "MARAMURES", "MEHEDINTI", "MURES",     "NEAMT",         "OLT",
    "PRAHOVA",  "SATU-MARE", "SALAJ",     "SIBIU",     "SUCEAVA",       "TELEORMAN",
    "TIMIS",    "TULCEA",    "VASLUI",    "VALCEA",    "VRANCEA",       "BUCURESTI",
    "SECTOR 1", "SECTOR 2",  "SECTOR 3",  "SECTOR 4",  "SECTOR 5",      "SECTOR 6"};

// Stored "TIPLOC" numbers are positions here, so the order must stay as it is.
const QStringList LocalityTypes = {"COMUNA", "ORASUL", "MUNICIPIUL"};

namespace {

const QString Const = QStringLiteral("CONST");

int IndexIn(double stored, const QStringList &list)
{
    const int index = static_cast<int>(stored);
    return index >= 0 && index < list.size() ? index : 0;
}

QString Key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

AdminIdentity ReadAdminIdentity(const Settings &settings)
{
    AdminIdentity id;
    id.comuna = settings.ReadDataText(Const, Key("COMUNA"));
    // Numbers go through IndexIn so that a hand-edited or damaged value still selects an existing
    // combo entry.
    id.tipLoc = IndexIn(settings.ReadDataNumber(Const, Key("TIPLOC")), LocalityTypes);
    id.judet = IndexIn(settings.ReadDataNumber(Const, Key("JUDET")), CountyNames);
    id.cfe = settings.ReadDataText(Const, Key("CFE"));
    id.primar = settings.ReadDataText(Const, Key("PRIMAR"));
    id.secretar = settings.ReadDataText(Const, Key("SECRETAR"));
    // Only the exact text "NU" turns the option off; an empty value or any other text, "nu"
    // included, reads as on, the same as the struct's default.
    id.autoArenda = settings.ReadDataText(Const, Key("AUTOARENDA")) != QLatin1String("NU");
    return id;
}

bool WriteAdminIdentity(Settings &settings, const AdminIdentity &id)
{
    // The indexes are written as numbers so that ReadDataNumber gets them back, and the texts pass
    // through CleanText before being stored.
    return settings.WriteDataTexts(Const, {{Key("TIPLOC"), IniFile::formatNumber(id.tipLoc)},
                                           {Key("JUDET"), IniFile::formatNumber(id.judet)},
                                           {Key("COMUNA"), CleanText(id.comuna)},
                                           {Key("CFE"), CleanText(id.cfe)},
                                           {Key("PRIMAR"), CleanText(id.primar)},
                                           {Key("SECRETAR"), CleanText(id.secretar)},
                                           {Key("AUTOARENDA"), id.autoArenda ? Key("DA") : Key("NU")}});
}

bool TownHallNameSet(const Settings &settings)
{
    return !settings.ReadDataText(Const, Key("COMUNA")).trimmed().isEmpty();
}

QString DefaultBackupHome()
{
    const QString env = qEnvironmentVariable("BRAZDA_BACKUP_HOME");
    // cleanPath tidies the variable's value, so "/srv/backups/" becomes "/srv/backups"; an unset
    // or empty variable falls back to the home folder.
    return env.isEmpty() ? QDir::homePath() : QDir::cleanPath(env);
}

QString ResolveBackupFolder(Settings &settings, const QString &home)
{
    const QString stored = settings.ReadMachineSetting(Key("CALESALVARI"));
    // A stored value is returned unchanged, including the "-" that DelSaveBClick writes, so
    // switched-off backups stay off and no default folder is created for them.
    if (!stored.isEmpty())
        return stored;
    if (home.isEmpty())
        return Key("-");
    const QString folder = QDir(home).filePath(Key("Salvari_BZ2010"));
    // An existing folder is used as is; otherwise mkpath also creates any missing parent folders,
    // and if that fails nothing is stored.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return Key("-");
    settings.WriteMachineSetting(Key("CALESALVARI"), folder);
    return folder;
}

QString ServerLabelText(const QString &server)
{
    return server.isEmpty() ? Key("-") : server;
}

bool IsDataFolder(const QString &folder)
{
    // The database file must exist before any probe is opened, so a folder without it is rejected
    // without touching the database layer.
    if (folder.isEmpty() || !QFileInfo(QDir(folder).filePath(Key(Database::FileName))).isFile())
        return false;
    try {
        Database probe;
        probe.open(folder);
        // An SqlError from opening or from the table check both mean "not a data folder".
        return HasAllTables(probe);
    } catch (const SqlError &) {
        return false;
    }
}

bool IsOwnDataFolder(const QString &folder, const Folders &folders)
{
    // canonicalFilePath is empty for a path that does not exist, and then only the text comparison
    // below can match.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString &own : {folders.DataFolder, folders.LocalDataFolder}) {
        if (own.isEmpty())
            continue;
        // Upper-case comparison after cleanPath makes "C:/Date/" and "c:/date" the same folder.
        if (QDir::cleanPath(own).toUpper() == QDir::cleanPath(folder).toUpper())
            return true;
        // This catches links and other spellings that lead to the same real folder.
        if (!canonical.isEmpty() && QFileInfo(own).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

bool CanWriteIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // A fresh name, so that a file of the clerk's called like the probe is never touched.
    QTemporaryFile probe(QDir(folder).filePath(Key("test_XXXXXX.txt")));
    if (!probe.open())
        return false;
    // Success needs all four bytes written and the flush to go through.
    const bool written = probe.write("test") == 4 && probe.flush();
    probe.close();
    return written; // the probe removes its file when it goes
}
