/*
 * Moves a data folder's register between its own SQLite file and an empty PostgreSQL database, in
 * either direction, and keeps the data settings (the server choice and the key counters) in step
 * with where the data end up. Each move runs as a lambda inside moveOutcome, which turns a false
 * "ran alone" answer, a MoveFailed or an SqlError into the text returned, empty on success.
 * Towards the server, the tables are copied inside runAlone while a transaction holds the folder's
 * file, and that transaction commits only after the settings name the server. Towards the folder,
 * the server is exported into a work folder together with the folder's other files and plain
 * settings, and ReplaceDataFolder then puts that work folder in place.
 */
#include "exchange/servermove.h"

#include "context/appcontext.h"
#include "db/schemaupgrade.h"
#include "exchange/restore.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "settings/serverchoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

// Returned by moveOutcome when the move's lambda answers false, that is when runAlone did not get
// the data to itself.
const QString OthersAtWork =
    QStringLiteral("Alte calculatoare lucreaza acum cu aceste date. Inchideti programul pe celelalte "
                   "calculatoare, apoi incercati din nou.");

// Thrown inside a move's lambda to end it with reason; moveOutcome catches it and returns reason
// as the move's outcome.
class MoveFailed
{
public:
    explicit MoveFailed(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// The progress window for the length of a move: one step per table, each named.
class MoveProgress
{
public:
    explicit MoveProgress(const QString &text)
    {
        SetProgressText(text);
        // The maximum is the number of copied tables, so each call of table() below advances the
        // window by one table.
        SetProgressMaximum(int(CopiedTables().size()));
        ShowProgress();
    }
    // Hiding in the destructor closes the window on every way out of the copy, a thrown MoveFailed
    // or SqlError included.
    ~MoveProgress() { HideProgress(); }
    // Static because the copy's step lambda captures nothing; it drives the one progress window
    // that the constructor showed.
    static void table(const QString &verb, const QString &table)
    {
        SetProgressText(verb + QStringLiteral(" tabela ") + table + QStringLiteral("..."));
        StepProgress();
    }
};

// The counters are carried with the data, all in the transaction that writes the copy.
void carryCounters(KeyCounters &from, KeyCounters &to)
{
    // Each name from CounterNames gets in to the value that from holds, so to ends up with the
    // same set of counters as from.
    for (const QString &name : CounterNames())
        to.SetId(name, from.PeekId(name));
}

// The non-database files of the data folder (settings, templates) beside the exported database.
void copyOtherFiles(const QString &from, const QString &to)
{
    // Any file whose name begins with the database file name, in any case, is skipped: the
    // exported database is already in the target and must not be overwritten. Empty files and
    // symbolic links are skipped as well.
    const QString db = QString::fromLatin1(Database::FileName);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (fi.size() == 0 || fi.isSymLink() || fi.fileName().startsWith(db, Qt::CaseInsensitive))
            continue;
        // A failed copy ends the whole move, naming the file and the target folder.
        if (!QFile::copy(fi.absoluteFilePath(), QDir(to).filePath(fi.fileName())))
            throw MoveFailed(QStringLiteral("Nu pot copia fisierul ") + fi.fileName() +
                             QStringLiteral(" in ") + to + QLatin1Char('.'));
    }
}

// How a move ended: empty when done, else why not (another workstation at work, a step that
// failed, the engine's refusal). move answers whether it ran alone.
QString moveOutcome(const std::function<bool()> &move)
{
    // Only MoveFailed and SqlError become a reason; any other exception passes on to the caller.
    try {
        if (!move())
            return OthersAtWork;
    } catch (const MoveFailed &f) {
        return f.reason;
    } catch (const SqlError &e) {
        return e.message();
    }
    return {};
}

} // namespace

QStringList CounterNames()
{
    // The table counters come first, in the order TableCounters gives, followed by the two extra
    // counters; WriteCountersInto and SetCountersFrom use this same list.
    QStringList names;
    for (const auto &counter : KeyCounters::TableCounters())
        names << counter.first;
    names << QStringLiteral("NRADEV") << QStringLiteral("IDFIL");
    return names;
}

bool WriteCountersInto(IniFile &file, const KeyCounters &counters)
{
    // Stops at the first failed write and answers false; counters written before it stay in the
    // file.
    for (const QString &name : CounterNames())
        if (!file.write(QStringLiteral("INDEX"), name, QString::number(counters.PeekId(name))))
            return false;
    return true;
}

bool PlainFolderSettings(AppContext &ctx, const QString &path)
{
    IniFile file(path);
    // The choice comes from the live data settings, not from path, so the copy keeps the current
    // server address; only onServer is cleared.
    ServerChoice choice = ReadServerChoice(ctx.settings.dataFile());
    choice.onServer = false;
    // The counters are written first; when they fail, the server choice is not written at all.
    return WriteCountersInto(file, ctx.counters) && WriteServerChoice(file, choice);
}

bool KeepPlaceOfData(AppContext &ctx, const QString &path)
{
    IniFile file(path);
    const ServerChoice current = ReadServerChoice(ctx.settings.dataFile());
    // When the current data are on a server, the file takes the current choice whole, address
    // included.
    if (current.onServer)
        return WriteServerChoice(file, current);
    // Otherwise the file keeps its own address, and only its onServer flag is cleared when it is
    // set; a file already off the server is not written.
    ServerChoice copy = ReadServerChoice(file);
    if (!copy.onServer)
        return true;
    copy.onServer = false;
    return WriteServerChoice(file, copy);
}

void SetCountersFrom(const QString &path, KeyCounters &counters)
{
    // Each counter takes the value that IdIn reads from the file at path.
    for (const QString &name : CounterNames())
        counters.SetId(name, KeyCounters::IdIn(path, name));
}

QString MoveDataToServer(AppContext &ctx, const ServerAddress &address, const MoveHooks &hooks)
{
    // Only a folder that works on its SQLite file can move to a server.
    if (ctx.db.engine() != Database::Engine::SQLite)
        return QStringLiteral("Datele acestui folder sunt deja pe un server.");
    const QString server = address.label();
    return moveOutcome([&] {
        Database target;
        try {
            // The connection is opened and its storage prepared before runAlone, so a server that
            // cannot be reached is reported without the folder being held.
            target.openServer(address, ctx.folders.DataFolder);
            PrepareStorage(target);
        } catch (const SqlError &e) {
            throw MoveFailed(e.message());
        }
        // Only an empty target is accepted; the reason names the first table that already holds
        // rows.
        const QStringList filled = TablesWithRows(target);
        if (!filled.isEmpty())
            throw MoveFailed(QStringLiteral("Baza de date ") + server +
                             QStringLiteral(" nu este goala (tabela ") + filled.first() +
                             QStringLiteral(" are date).\rDatele se muta numai intr-o baza de date goala."));
        // runAlone answers false when another workstation has the data open, and moveOutcome then
        // returns OthersAtWork.
        return ctx.db.runAlone([&] {
            MoveProgress progress(QStringLiteral("Copiez datele pe server..."));
            // The folder's file is held still (its write lock) while it is copied and switched.
            Transaction still(ctx.db);
            // The copy of every table and the counters are committed together at tx.commit(); a
            // failed statement or a differing summary throws before that point, leaving tx
            // uncommitted.
            Transaction tx(target);
            CopyAllTables(
                ctx.db, target,
                [](const QString &table) { MoveProgress::table(QStringLiteral("Copiez"), table); },
                hooks.copied);
            // The counters are built on the target, so carryCounters writes them into the server's
            // transaction.
            KeyCounters serverCounters(target, ctx.settings.dataFile());
            carryCounters(ctx.counters, serverCounters);
            tx.commit();
            ServerChoice choice{true, address};
            // The password is cleared, so the data settings name the server without it.
            choice.address.password.clear();
            // The server copy is already committed at this point, so a failed switch has to empty
            // it explicitly; otherwise the emptiness check above would refuse the next attempt.
            if (!WriteServerChoice(ctx.settings, choice)) {
                const QString why = ctx.settings.lastDataError();
                // Not switched: the copy goes again, so that the move can be tried once more.
                Transaction undo(target);
                EmptyAllTables(target);
                undo.commit();
                throw MoveFailed(why);
            }
            // The folder's file is released only after the settings name the server.
            still.commit();
        });
    });
}

QString MoveDataToFolder(AppContext &ctx, const MoveHooks &hooks)
{
    // Only a folder whose data are on a server can move back into its file.
    if (ctx.db.engine() != Database::Engine::PostgreSQL)
        return QStringLiteral("Datele acestui folder nu sunt pe un server.");
    // An empty name means no work folder could be made.
    const QString work = NewWorkFolder(ctx.folders);
    if (work.isEmpty())
        return QStringLiteral("Nu pot scrie pe harddisk!");
    // The destructor deletes the work folder on every return from this function, after
    // ReplaceDataFolder has used it or after a failed step.
    struct Remove
    {
        QString folder;
        ~Remove() { DelDir(folder); }
    } remove{work};
    // Set only when the lambda reaches ReplaceDataFolder; an outcome from moveOutcome takes
    // precedence over it at the end.
    QString reason;
    const QString outcome = moveOutcome([&] {
        return ctx.db.runAlone([&] {
            {
                // The inner scope closes the progress window before the other files are copied and
                // the settings are written.
                MoveProgress progress(QStringLiteral("Copiez datele de pe server..."));
                ExportDatabaseInto(
                    ctx.db, work,
                    [](const QString &table) { MoveProgress::table(QStringLiteral("Copiez"), table); },
                    hooks.copied);
            }
            // The other files go in after the export; because copyOtherFiles skips names that
            // begin with the database file name, the exported file is left intact.
            copyOtherFiles(ctx.folders.DataFolder, work);
            const QString settings = QDir(work).filePath(QString::fromLatin1(Settings::DataFileName));
            // The work folder's settings get the counters of ctx, which are the server's, with the
            // server still named but no longer used.
            if (!PlainFolderSettings(ctx, settings))
                throw MoveFailed(QStringLiteral("Nu pot scrie in ") + settings + QLatin1Char('.'));
            // The restore's one path puts the copy in place of the folder's own file, through a
            // context of its own on that file: this run stays on the server until it ends.
            AppContext onFile;
            onFile.folders = ctx.folders;
            onFile.UserLabel = ctx.UserLabel;
            // Only folders and the user label are carried into onFile; its database is opened
            // directly on the folder's file, with no open check.
            onFile.settings.setMachineFolder(ctx.folders.WindowsFolder);
            onFile.settings.setDataFolder(ctx.folders.DataFolder);
            onFile.db.open(ctx.folders.DataFolder, Database::OpenCheck::None);
            bool replaced = false;
            reason = ReplaceDataFolder(onFile, work, {}, &replaced);
        });
    });
    // A failure reported by moveOutcome wins; otherwise the result is ReplaceDataFolder's reason,
    // empty when the replacement succeeded.
    return outcome.isEmpty() ? reason : outcome;
}
