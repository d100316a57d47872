#include "exchange/merge.h"

#include "context/appcontext.h"
#include "db/schema.h"
#include "db/sessioncopy.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/legacyconversion.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "households/householdrows.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace {

const QString Title = QStringLiteral("Adaugare date din salvare");
// The schema name under which the backup's database is read.
const QString Source = QStringLiteral("salvare");
// Volume, Identificare and the household tables: the first 24 tables of the list.
constexpr int MergedTables = 24;

// The backup's tables are read attached to the SQLite connection (salvare."Volume"); a server
// reads its copies in TEMP tables of the connection instead ("salvare_Volume").
bool onServer(const Database &db)
{
    return db.engine() != Database::Engine::SQLite;
}

QString src(const Database &db, const QString &table)
{
    if (onServer(db))
        return SessionCopyName(Source, table);
    return Source + QStringLiteral(".\"") + table + QLatin1Char('"');
}

// The backup's tables the merge reads: Volume, Identificare, the household tables, the ledger.
QStringList readTables()
{
    QStringList tables;
    for (int i = 0; i < MergedTables; ++i)
        tables << SchemaTables()[i].name;
    return tables << CertificateLedgerTable;
}

bool holdsDbaseTables(const QString &folder)
{
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The older program's tables: every household table must be there; they become the database of
// the folder (a private copy), with every old shape brought forward.
void convertLegacy(const QString &folder, const QString &userLabel)
{
    QSet<QString> files;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files))
        files << fi.fileName().toUpper();
    for (int i = 0; i < MergedTables; ++i)
        if (!files.contains(TableNames[i] + QStringLiteral(".DBF")))
            throw MergeRefused(QStringLiteral("Lipseste fisierul ") + TableNames[i] +
                               QStringLiteral(".dbf din salvarea indicata!"));
    LegacyConversionOptions options;
    options.userLabel = userLabel;
    const LegacyConversionResult result = ConvertLegacyFolder(folder, options);
    SetProgressText(QStringLiteral("Verific datele de importat..."));
    if (result.failed())
        throw MergeRefused(QStringLiteral("Datele programului vechi din salvare nu au putut fi preluate: ") +
                           result.error + QLatin1Char('.'));
    if (!result.converted())
        throw MergeRefused(QStringLiteral("Salvarea indicata nu contine baza de date!"));
}

// Where the backup's data are read from: the program's own schema, built beside them.
QString importedFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("preluare-adaugare"));
}

// Checks the folder's database and brings it to the current shape (the folder is a private copy).
void prepareSource(const QString &folder, const QString &userLabel)
{
    const QString file = QDir(folder).filePath(QString::fromLatin1(Database::FileName));
    if (!QFileInfo(file).isFile()) {
        if (!holdsDbaseTables(folder))
            throw MergeRefused(QStringLiteral("Salvarea indicata nu contine baza de date!"));
        convertLegacy(folder, userLabel);
    }
    Database source;
    try {
        source.open(folder);
    } catch (const SqlError &e) {
        throw MergeRefused(QStringLiteral("Salvarea indicata este defecta!") + QStringLiteral("\r") +
                           e.message());
    }
    const QList<TableDef> &tables = SchemaTables();
    for (int i = 0; i < MergedTables; ++i)
        if (!source.tableExists(tables[i].name))
            throw MergeRefused(QStringLiteral("Lipseste tabela ") + TableNames[i] +
                               QStringLiteral(" din salvarea indicata!"));
    source.close();
    // The merge reads the program's own schema holding the backup's checked data, never the
    // backup's database as it came.
    const QString problem = ImportBackupDatabase(folder, importedFolder(folder));
    if (!problem.isEmpty())
        throw MergeRefused(QStringLiteral("Salvarea indicata nu poate fi adaugata: ") + problem);
}

// The backup's positions that lie in one of its volumes, with their place.
const QString IncomingPositions = QStringLiteral("%1 i JOIN %2 v ON v.IDVOL = i.IDVOL");
// A current position at the same place (locality, type, volume number, position number).
const QString SamePlace =
    QStringLiteral("SELECT 1 FROM Identificare ci JOIN Volume cv ON cv.IDVOL = ci.IDVOL "
                   "WHERE cv.LOCALIT = v.LOCALIT AND cv.TIPRA = v.TIPRA "
                   "AND cv.VOLUM = v.VOLUM AND ci.POZ = i.POZ");

// The working tables of a merge, TEMP tables of the connection: they vanish with a rollback.
const QStringList WorkTables = {QStringLiteral("MergeImp"), QStringLiteral("MergeCommon"),
                                QStringLiteral("MergeVol"), QStringLiteral("MergeHh"),
                                QStringLiteral("MergeEmptied")};

void dropWorkTables(Database &db)
{
    for (const QString &t : WorkTables)
        db.dropSessionTable(t);
}

// The next free key of a counter: never below the counter, never on a key present in the table.
qint64 freeKey(AppContext &ctx, const QString &counter, const QString &table)
{
    const qint64 largest =
        ctx.db.scalar(QStringLiteral("SELECT COALESCE(MAX(\"%1\"), 0) FROM \"%2\"").arg(counter, table))
            .toLongLong();
    return qMax(ctx.counters.PeekId(counter), largest + 1);
}

// Gives the listed old keys fresh keys from first on, in their order, into a mapping table.
int mapKeys(Database &db, const QString &listSql, const QString &insertSql, qint64 first)
{
    QList<qint64> old;
    QSqlQuery q = db.query(listSql);
    while (q.next())
        old << q.value(0).toLongLong();
    q.finish();
    for (int i = 0; i < old.size(); ++i)
        db.exec(insertSql, {old[i], first + i});
    return static_cast<int>(old.size());
}

// The columns of a table attached to the SQLite connection.
QSet<QString> attachedColumns(Database &db, const QString &table)
{
    QSet<QString> names;
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, Source});
    while (q.next())
        names << q.value(0).toString().toUpper();
    return names;
}

// A value of the backup as the column stores it: NOT NULL columns get their empty value.
QString plainValue(const ColumnDef &c)
{
    const QString col = QStringLiteral("s.\"%1\"").arg(c.name);
    switch (c.type) {
    case ColumnType::Decimal:
        return QStringLiteral("COALESCE(%1, 0)").arg(col);
    case ColumnType::Char:
        return QStringLiteral("COALESCE(%1, '')").arg(col);
    case ColumnType::Date:
        break;
    }
    return col;
}

// Copies one table's rows of the incoming households (or volumes) with their new keys. The
// columns are the program's own; a column the backup lacks takes its empty value.
int copyTable(Database &db, const TableDef &t, const QSet<QString> &present)
{
    const bool isVolume = t.name == QLatin1String("Volume");
    const bool isPosition = t.name == QLatin1String("Identificare");
    QStringList targets;
    QStringList values;
    for (const ColumnDef &c : t.columns) {
        const bool key = c.name == QLatin1String("IDID") || c.name == QLatin1String("IDVOL");
        if (!present.contains(c.name.toUpper())) {
            if (key)
                throw MergeRefused(
                    QStringLiteral("Tabela %1 din salvarea indicata nu are coloana %2.").arg(t.name, c.name));
            continue;
        }
        targets << QStringLiteral("\"%1\"").arg(c.name);
        if (c.name == QLatin1String("IDID"))
            values << QStringLiteral("h.NEW");
        else if (c.name == QLatin1String("IDVOL"))
            values << QStringLiteral("m.NEW");
        else if (c.name == QLatin1String("IDCINEL"))
            // The lessee: the household's new key when it comes in too, the current household at
            // its place when the backup's copy is left out, otherwise no lessee.
            values << QStringLiteral(
                "COALESCE((SELECT l.NEW FROM MergeHh l WHERE l.OLD = s.IDCINEL), "
                "(SELECT MIN(c.IDIDO) FROM MergeCommon c WHERE c.IDIDI = s.IDCINEL), -1)");
        else
            values << plainValue(c);
    }
    QString from = src(db, t.name) + QStringLiteral(" s ");
    if (isVolume)
        from += QStringLiteral("JOIN MergeVol m ON m.OLD = s.IDVOL AND m.FRESH = 1");
    else if (isPosition)
        from += QStringLiteral("JOIN MergeHh h ON h.OLD = s.IDID JOIN MergeVol m ON m.OLD = s.IDVOL");
    else
        from += QStringLiteral("JOIN MergeHh h ON h.OLD = s.IDID");
    return db.exec(
        QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM %4")
            .arg(t.name, targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), from));
}

// Every incoming household gets the year records every household of the program has (zeros,
// as a new household gets them): the older program's tables may lack them.
void addMissingYearRecords(Database &db)
{
    QStringList years;
    QVariantList yearValues;
    for (int year : RegisterYears()) {
        // Typed: a server takes a bare value here for a text.
        years << (years.isEmpty() ? QStringLiteral("SELECT CAST(? AS INTEGER) AS ANUL")
                                  : QStringLiteral("SELECT CAST(? AS INTEGER)"));
        yearValues << year;
    }
    for (const TableDef &t : SchemaTables()) {
        if (t.kind != TableKind::YearSingle)
            continue;
        db.exec(QStringLiteral(
                    "INSERT INTO \"%1\" (IDID, ANUL) SELECT h.NEW, Y.ANUL FROM MergeHh h, (%2) Y "
                    "WHERE NOT EXISTS (SELECT 1 FROM \"%1\" c WHERE c.IDID = h.NEW AND c.ANUL = Y.ANUL)")
                    .arg(t.name, years.join(QStringLiteral(" UNION ALL "))),
                yearValues);
    }
}

// The same certificate on both sides (a backup of these very data): same document, same date.
const QString SameCertificate =
    QStringLiteral("c.DOCUMENT = s.DOCUMENT AND COALESCE(c.DATAADEV, '') = COALESCE(s.DATAADEV, '')");

// The backup's certificates join the ledger under their own numbers, their household following
// it to its key here. A number the ledger already gives to another certificate is not taken:
// the two offices' certificates clash and the clerk is told which.
void mergeLedger(Database &db, MergeOutcome &out)
{
    const QString ledger = QStringLiteral("\"") + CertificateLedgerTable + QLatin1Char('"');
    QSqlQuery clash =
        db.query(QStringLiteral("SELECT s.NRADEV, s.DATAADEV, s.TITULAR, s.LOCALIT, s.VOLUM, s.POZ FROM %1 s "
                                "JOIN %2 c ON c.NRADEV = s.NRADEV WHERE NOT (%3) ORDER BY s.NRADEV")
                     .arg(src(db, CertificateLedgerTable), ledger, SameCertificate));
    while (clash.next())
        out.certificateClashes << QStringLiteral("nr. %1 din %2, %3 (%4, volumul %5, pozitia %6)")
                                      .arg(clash.value(0).toLongLong())
                                      .arg(QDate::fromString(clash.value(1).toString(), Qt::ISODate)
                                               .toString(QStringLiteral("dd.MM.yyyy")),
                                           clash.value(2).toString().trimmed(),
                                           clash.value(3).toString().trimmed())
                                      .arg(clash.value(4).toInt())
                                      .arg(clash.value(5).toInt());
    clash.finish();
    QStringList columns = CertificateLedgerColumns();
    QStringList values;
    for (const QString &c : columns)
        values << (c == QLatin1String("IDID")
                       ? QStringLiteral("COALESCE((SELECT h.NEW FROM MergeHh h WHERE h.OLD = s.IDID), "
                                        "(SELECT MIN(m.IDIDO) FROM MergeCommon m WHERE m.IDIDI = s.IDID), 0)")
                       : QStringLiteral("s.\"%1\"").arg(c));
    out.certificates = db.exec(QStringLiteral("INSERT INTO %1 (\"%2\") SELECT %3 FROM %4 s WHERE NOT EXISTS "
                                              "(SELECT 1 FROM %1 c WHERE c.NRADEV = s.NRADEV)")
                                   .arg(ledger, columns.join(QStringLiteral("\", \"")),
                                        values.join(QStringLiteral(", ")), src(db, CertificateLedgerTable)));
}

// The clashes as the message lists them: the first ones, then how many more (all are in the
// outcome; the message stays readable).
QString clashLines(const QStringList &clashes)
{
    constexpr int Shown = 20;
    QString text = clashes.mid(0, Shown).join(QStringLiteral("\r"));
    if (clashes.size() > Shown)
        text += QStringLiteral("\r... si inca %1.").arg(clashes.size() - Shown);
    return text;
}

// Hides the progress window however the work ends.
struct ProgressShown
{
    ProgressShown(const QString &text, int maximum)
    {
        SetProgressText(text);
        SetProgressMaximum(maximum);
        ShowProgress();
    }
    ~ProgressShown() { HideProgress(); }
};

} // namespace

BackupMerge::BackupMerge(AppContext &ctx, const QString &folder) : m_ctx(ctx), m_folder(folder)
{
    prepareSource(folder, ctx.UserLabel);
    if (onServer(m_ctx.db)) {
        try {
            Database imported;
            imported.open(importedFolder(folder), Database::OpenCheck::None);
            m_sourceColumns = CopyIntoSession(imported, m_ctx.db, Source, readTables());
        } catch (const SqlError &) {
            QDir(importedFolder(m_folder)).removeRecursively();
            throw;
        }
    } else
        m_ctx.db.attachReadOnly(
            QDir(importedFolder(folder)).filePath(QString::fromLatin1(Database::FileName)), Source);
    m_attached = true;
}

BackupMerge::~BackupMerge()
{
    if (!m_attached)
        return;
    try {
        if (onServer(m_ctx.db))
            DropSessionCopies(m_ctx.db, Source, readTables());
        else
            m_ctx.db.detach(Source);
    } catch (const SqlError &) {
        // The connection is in trouble already; what went wrong has been reported.
    }
    QDir(importedFolder(m_folder)).removeRecursively();
}

QSet<QString> BackupMerge::sourceColumns(const QString &table)
{
    if (!onServer(m_ctx.db))
        return attachedColumns(m_ctx.db, table);
    const QStringList columns = m_sourceColumns.value(table);
    return QSet<QString>(columns.begin(), columns.end());
}

MergeSurvey BackupMerge::survey()
{
    Database &db = m_ctx.db;
    MergeSurvey s;
    const QString positions =
        IncomingPositions.arg(src(db, QStringLiteral("Identificare")), src(db, QStringLiteral("Volume")));
    s.positions = m_ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + positions).toInt();
    s.common = m_ctx.db
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + positions +
                           QStringLiteral(" WHERE EXISTS (") + SamePlace + QLatin1Char(')'))
                   .toInt();
    return s;
}

MergeOutcome BackupMerge::merge(bool replace, const MergeHooks &hooks)
{
    Database &db = m_ctx.db;
    MergeOutcome out;
    ProgressShown progress(QStringLiteral("Adaugare pozitii..."), 3 + MergedTables);
    Transaction tx(db); // the write lock: no other workstation draws keys or writes meanwhile

    // Keys are taken before anything is removed, so that no key is ever handed out twice.
    const qint64 firstVolume = freeKey(m_ctx, QStringLiteral("IDVOL"), QStringLiteral("Volume"));
    const qint64 firstHousehold = freeKey(m_ctx, QStringLiteral("IDID"), QStringLiteral("Identificare"));

    dropWorkTables(db);
    db.exec(QStringLiteral(
        "CREATE TEMP TABLE MergeImp (IDID INTEGER, IDVOL INTEGER, LOCALIT TEXT, TIPRA INTEGER, "
        "VOLUM INTEGER, POZ INTEGER)"));
    db.exec(
        QStringLiteral(
            "INSERT INTO MergeImp SELECT i.IDID, i.IDVOL, v.LOCALIT, v.TIPRA, v.VOLUM, i.POZ FROM ") +
        IncomingPositions.arg(src(db, QStringLiteral("Identificare")), src(db, QStringLiteral("Volume"))));
    out.positions = db.scalar(QStringLiteral("SELECT COUNT(*) FROM MergeImp")).toInt();
    if (out.positions == 0)
        throw MergeRefused(QStringLiteral("Salvarea indicata este goala!"));
    // Pairs (current household, backup household) of positions at the same place.
    db.exec(QStringLiteral("CREATE TEMP TABLE MergeCommon (IDIDO INTEGER, IDIDI INTEGER)"));
    db.exec(QStringLiteral(
        "INSERT INTO MergeCommon SELECT ci.IDID, m.IDID FROM MergeImp m "
        "JOIN Volume cv ON cv.LOCALIT = m.LOCALIT AND cv.TIPRA = m.TIPRA AND cv.VOLUM = m.VOLUM "
        "JOIN Identificare ci ON ci.IDVOL = cv.IDVOL AND ci.POZ = m.POZ"));
    StepProgress();

    if (replace) {
        out.replaced = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT IDIDO) FROM MergeCommon")).toInt();
        // Households change keys: a workstation still showing them must read the data again.
        if (out.replaced > 0)
            db.renewGeneration();
        db.exec(QStringLiteral("CREATE TEMP TABLE MergeEmptied AS SELECT DISTINCT IDVOL FROM Identificare "
                               "WHERE IDID IN (SELECT IDIDO FROM MergeCommon)"));
        for (const QString &table : HouseholdTables())
            db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE IDID IN (SELECT IDIDO FROM MergeCommon)")
                        .arg(table));
        // Only the volumes this replacement emptied go; a volume the clerk keeps empty stays.
        db.exec(QStringLiteral("DELETE FROM Volume WHERE IDVOL IN (SELECT IDVOL FROM MergeEmptied) "
                               "AND NOT EXISTS (SELECT 1 FROM Identificare i WHERE i.IDVOL = Volume.IDVOL)"));
    } else {
        out.keptCurrent =
            db.exec(QStringLiteral("DELETE FROM MergeImp WHERE IDID IN (SELECT IDIDI FROM MergeCommon)"));
    }
    StepProgress();

    // Volumes: one with the same locality, type and number is joined, the others get fresh keys.
    db.exec(
        QStringLiteral("CREATE TEMP TABLE MergeVol (OLD INTEGER PRIMARY KEY, NEW INTEGER, FRESH INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO MergeVol (OLD, NEW, FRESH) SELECT v.IDVOL, cv.IDVOL, 0 FROM ") +
            src(db, QStringLiteral("Volume")) +
            QStringLiteral(
                " v JOIN Volume cv ON cv.LOCALIT = v.LOCALIT AND cv.TIPRA = v.TIPRA AND cv.VOLUM = v.VOLUM"));
    out.newVolumes =
        mapKeys(db,
                QStringLiteral("SELECT IDVOL FROM ") + src(db, QStringLiteral("Volume")) +
                    QStringLiteral(" WHERE IDVOL NOT IN (SELECT OLD FROM MergeVol) ORDER BY IDVOL"),
                QStringLiteral("INSERT INTO MergeVol (OLD, NEW, FRESH) VALUES (?, ?, 1)"), firstVolume);
    // Households: every incoming one gets a fresh key.
    db.exec(QStringLiteral("CREATE TEMP TABLE MergeHh (OLD INTEGER PRIMARY KEY, NEW INTEGER)"));
    out.households = mapKeys(db, QStringLiteral("SELECT IDID FROM MergeImp ORDER BY IDID"),
                             QStringLiteral("INSERT INTO MergeHh (OLD, NEW) VALUES (?, ?)"), firstHousehold);
    if (replace) {
        // Parcels of the current data leased to a replaced household follow it to its new key.
        db.exec(
            QStringLiteral("UPDATE Cap2b SET IDCINEL = (SELECT MIN(h.NEW) FROM MergeCommon c JOIN MergeHh h "
                           "ON h.OLD = c.IDIDI WHERE c.IDIDO = Cap2b.IDCINEL) "
                           "WHERE IDCINEL IN (SELECT IDIDO FROM MergeCommon)"));
        // So do the certificates issued for a replaced household.
        db.exec(
            QStringLiteral("UPDATE \"%1\" SET IDID = (SELECT MIN(h.NEW) FROM MergeCommon c JOIN MergeHh h "
                           "ON h.OLD = c.IDIDI WHERE c.IDIDO = \"%1\".IDID) "
                           "WHERE IDID IN (SELECT IDIDO FROM MergeCommon)")
                .arg(CertificateLedgerTable));
    }
    StepProgress();

    RemoveLeftoverRows(db, QStringLiteral("IN (SELECT NEW FROM MergeHh)"));
    SetProgressText(QStringLiteral("Injectare date..."));
    const QList<TableDef> &tables = SchemaTables();
    for (int i = 0; i < MergedTables; ++i) {
        out.rowsAdded.insert(tables[i].name, copyTable(db, tables[i], sourceColumns(tables[i].name)));
        StepProgress();
        if (hooks.afterTable && !hooks.afterTable(tables[i].name))
            throw MergeRefused(QStringLiteral("Operatiunea a fost intrerupta."));
    }

    addMissingYearRecords(db);
    mergeLedger(db, out);
    dropWorkTables(db);
    // The counters go past every key given here; they are written last, under the same lock.
    if (out.newVolumes > 0)
        m_ctx.counters.SetId(QStringLiteral("IDVOL"), firstVolume + out.newVolumes);
    if (out.households > 0)
        m_ctx.counters.SetId(QStringLiteral("IDID"), firstHousehold + out.households);
    // Certificates the backup's workstation gave out keep their numbers: none is given again.
    const QString backupSettings = QDir(m_folder).filePath(QString::fromLatin1(Settings::DataFileName));
    if (QFileInfo::exists(backupSettings))
        m_ctx.counters.RaiseId(QStringLiteral("NRADEV"),
                               KeyCounters::IdIn(backupSettings, QStringLiteral("NRADEV")));
    m_ctx.counters.RaiseId(
        QStringLiteral("NRADEV"),
        db.scalar(
              QStringLiteral("SELECT COALESCE(MAX(NRADEV), 0) + 1 FROM \"%1\"").arg(CertificateLedgerTable))
            .toLongLong());
    if (!out.certificateClashes.isEmpty())
        WriteLog(m_ctx, QStringLiteral("Adaugare date din salvare: %1 adeverinte cu numere deja date, "
                                       "nepreluate in registru.")
                            .arg(out.certificateClashes.size()));
    WriteLog(m_ctx, QStringLiteral("Adaugare date din salvare: %1 pozitii.").arg(out.positions));
    tx.commit();
    return out;
}

QString UnpackBackupForMerge(const Folders &folders, const QString &archive)
{
    const QString extension = QStringLiteral("bz1");
    if (!archive.endsWith(QLatin1Char('.') + extension)) {
        Mesaj(Title,
              QStringLiteral("Fisierul ") + archive + QStringLiteral(" nu are extensia .") + extension +
                  QStringLiteral("!") + QStringLiteral("\r") +
                  QStringLiteral("Deci nu este salvare BZ 2010!"),
              BtnOk, MsgError);
        return {};
    }
    const QString folder = NewWorkFolder(folders);
    if (folder.isEmpty()) {
        Mesaj(Title, QStringLiteral("Nu am permisiunea sa scriu in Windows\\Temp!"), BtnOk, MsgError);
        return {};
    }
    QString error;
    if (!DecompressFiles(archive, folder, &error)) {
        DelDir(folder);
        Mesaj(Title, QStringLiteral("Salvarea indicata este defecta!") + QStringLiteral("\r") + error, BtnOk,
              MsgError);
        return {};
    }
    return folder;
}

void KeepFailedStatement(AppContext &ctx, const QString &statement)
{
    if (statement.isEmpty())
        return;
    QSaveFile file(QDir(ctx.folders.ProgramFolder).filePath(QStringLiteral("RaError.txt")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(statement.toUtf8());
        file.commit();
    }
}

bool MergeBackupFolder(AppContext &ctx, const QString &folder, const MergeHooks &hooks)
{
    bool started = false;
    try {
        MergeSurvey survey;
        std::unique_ptr<BackupMerge> merge;
        {
            ProgressShown progress(QStringLiteral("Verific datele de importat..."), 5);
            merge = std::make_unique<BackupMerge>(ctx, folder);
            StepProgress();
            survey = merge->survey();
        }
        if (survey.positions == 0) {
            Mesaj(Title, QStringLiteral("Salvarea indicata este goala!"), BtnOk, MsgError);
            return false;
        }
        if (Mesaj(Title,
                  QStringLiteral("Salvarea indicata contine %1 pozitii.").arg(survey.positions) +
                      QStringLiteral("\r") + QStringLiteral("Doriti sa le adaugam la cele existente?"),
                  BtnYesNo, MsgConfirmation) != ResYes)
            return false;
        bool replace = false;
        if (survey.common > 0)
            replace =
                Mesaj(Title,
                      QStringLiteral("Salvarea indicata contine %1 pozitii care exista deja!")
                              .arg(survey.common) +
                          QStringLiteral("\r") + QStringLiteral("Doriti sa le inlocuim pe cele existente?"),
                      BtnYesNoDefaultNo, MsgConfirmation) == ResYes;
        started = true;
        MergeOutcome outcome;
        // Another workstation working meanwhile could write for a household the merge replaces.
        if (!ctx.db.runAlone([&] { outcome = merge->merge(replace, hooks); }))
            throw MergeRefused(
                QStringLiteral("Alte calculatoare lucreaza acum cu aceste date. Inchideti "
                               "programul pe celelalte calculatoare, apoi incercati din nou."));
        if (!outcome.certificateClashes.isEmpty())
            Mesaj(
                Title,
                QStringLiteral("Datele au fost adaugate. %1 adeverinte din salvare au numere date deja altor "
                               "adeverinte in registrul adeverintelor; ele nu au fost trecute in registru si "
                               "nu au fost renumerotate:\r")
                        .arg(outcome.certificateClashes.size()) +
                    clashLines(outcome.certificateClashes),
                BtnOk, MsgWarning);
        return true;
    } catch (const MergeRefused &r) {
        Mesaj(Title,
              started ? QStringLiteral("Adaugarea datelor nu s-a facut: ") + r.reason + QStringLiteral("\r") +
                            QStringLiteral("Datele curente au ramas neschimbate.")
                      : r.reason,
              BtnOk, MsgError);
    } catch (const SqlError &e) {
        KeepFailedStatement(ctx, e.statement());
        Mesaj(Title,
              QStringLiteral("Adaugarea datelor nu s-a facut.") + QStringLiteral("\r") + e.message() +
                  QStringLiteral("\r") + QStringLiteral("Datele curente au ramas neschimbate."),
              BtnOk, MsgError);
    }
    return false;
}
