/*
 * Turns a folder of the older program's dBase tables into a database of the register, leaving the
 * tables untouched. ConvertLegacyFolder finds the register's tables, then, inside one transaction
 * of a database in a marked work folder, copies each into a table of its own old shape, drops rows
 * repeating a one-row key, checks the shapes, notes the steps that only widths reveal, runs the
 * schema upgrade and rebuilds each register table. The file is then checked and renamed into the
 * folder; a ConversionFailed from any step, or an SqlError turned into one, discards everything
 * and yields a Failed result, from which the summary and failure texts are built.
 */
#include "exchange/legacyconversion.h"

#include "admin/password.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "exchange/dbcopy.h"
#include "exchange/dbfreader.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "settings/inifile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// Known by name rather than through FindTable: tableNameOf tests it first, findTables places it
// after every other table, and the conversion leaves it out of the tables it reports.
const QString PicturesTable = QStringLiteral("Cap2BPoze");
// Looked for under this exact name first, then under any case; the file found is copied to this
// name.
const QString DataSettingsName = QStringLiteral("BZ2010.set");
// Values that are no numbers are named one by one up to this many per table, then counted.
constexpr qint64 UnreadableListed = 20;

// The one failure every step raises; ConvertLegacyFolder catches it, empties the result and keeps
// only reason, which LegacyConversionFailure sets inside its sentence.
class ConversionFailed
{
public:
    explicit ConversionFailed(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

struct LegacyTable
{
    QString name; // as the register spells it
    QString path;
};

// The register's name for a dBase file, or empty when the file is none of its tables.
QString tableNameOf(const QFileInfo &file)
{
    // Only the part before the last dot is looked up, so cap2b.old.dbf is looked up as cap2b.old.
    if (file.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0)
        return {};
    const QString base = file.completeBaseName();
    if (base.compare(PicturesTable, Qt::CaseInsensitive) == 0)
        return PicturesTable;
    const TableDef *t = FindTable(base);
    return t ? t->name : QString();
}

QFileInfoList dbaseFiles(const QString &folder)
{
    QFileInfoList list;
    // Symbolic links are passed over; sorting by name makes the order, and so which of two files
    // is named first in a duplicate's message, independent of the file system.
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (!fi.isSymLink() && fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            list << fi;
    return list;
}

bool hasDatabase(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(Database::FileName))).exists();
}

// The register's tables among the folder's dBase files, in the order of the table list (the
// pictures last); files of other names are listed in ignored.
QList<LegacyTable> findTables(const QString &folder, QStringList *ignored)
{
    QHash<QString, QString> byName;
    for (const QFileInfo &fi : dbaseFiles(folder)) {
        const QString name = tableNameOf(fi);
        if (name.isEmpty()) {
            *ignored << QStringLiteral("fisierul %1 nu este o tabela a registrului").arg(fi.fileName());
            continue;
        }
        // Keys are the register's spelling, so CAP2B.DBF and cap2b.dbf side by side are one table
        // twice, which fails the conversion rather than picking one.
        if (byName.contains(name))
            throw ConversionFailed(QStringLiteral("tabela %1 apare de doua ori (%2 si %3)")
                                       .arg(name, QFileInfo(byName.value(name)).fileName(), fi.fileName()));
        byName.insert(name, fi.absoluteFilePath());
    }
    QList<LegacyTable> tables;
    // The import order follows SchemaTables whatever the files' order, and it is the order
    // dropRepeatedKeys and the reported table list see.
    for (const TableDef &t : SchemaTables())
        if (byName.contains(t.name))
            tables << LegacyTable{t.name, byName.value(t.name)};
    if (byName.contains(PicturesTable))
        tables << LegacyTable{PicturesTable, byName.value(PicturesTable)};
    return tables;
}

QString numberText(const QVariant &v)
{
    // A double that is a whole number is written without a fraction (12.0 gives 12), others with
    // up to 15 significant digits (12.5 gives 12.5).
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

QVariant dateFromText(const QString &text)
{
    const QString t = text.trimmed();
    // An empty text becomes a null of text type, the same value storedValue gives a missing date.
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    // The formats are tried in this order and the first valid date is stored in ISO form, so
    // dotted day-month-year text and compact dBase text end up alike.
    for (const QString &format :
         {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d.toString(Qt::ISODate);
    }
    return t; // kept as written: a value is never dropped
}

// One value of a dBase record as the database stores it in that column of the register.
QVariant storedValue(const QString &table, const DbfField &field, const ColumnDef *column, const QVariant &v)
{
    // Dates and bools become ISO text and 1 or 0 first, so a column unknown to the register still
    // gets a value the database can keep.
    QVariant value = v;
    if (value.typeId() == QMetaType::QDate)
        value = value.toDate().toString(Qt::ISODate);
    else if (value.typeId() == QMetaType::Bool)
        value = value.toBool() ? 1 : 0;
    if (!column)
        return value;
    switch (column->type) {
    case ColumnType::Decimal: {
        // Decimal columns never stay null: null or blank gives 0; text is tried as a whole number,
        // then as a double, so " 12 " gives 12 and "1.5" gives 1.5, while "1,5" fails both and
        // stops the conversion.
        if (value.isNull())
            return 0;
        if (value.typeId() != QMetaType::QString)
            return value;
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        throw ConversionFailed(
            QStringLiteral("tabela %1, campul %2 are valoarea \"%3\", care nu este un numar")
                .arg(table, field.name, t));
    }
    case ColumnType::Char:
        // A Char column gets an empty text rather than null, and numbers are written through
        // numberText, so 7.0 is stored as 7.
        if (value.isNull())
            return QString();
        return value.typeId() == QMetaType::QString ? value : QVariant(numberText(value));
    case ColumnType::Date:
        if (value.isNull())
            return QVariant(QMetaType(QMetaType::QString));
        return value.typeId() == QMetaType::QString ? dateFromText(value.toString())
                                                    : QVariant(numberText(value));
    }
    return value;
}

QString declaredType(const DbfField &field, const ColumnDef *column)
{
    // Register columns are declared by their register type; others by the dBase type, C and D as
    // TEXT and every other type as NUMERIC.
    if (column)
        return column->type == ColumnType::Decimal ? QStringLiteral("NUMERIC") : QStringLiteral("TEXT");
    return field.type == 'C' || field.type == 'D' ? QStringLiteral("TEXT") : QStringLiteral("NUMERIC");
}

struct ImportedTable
{
    QString name;
    // Kept beside the rows because widthSteps and dropRepeatedKeys read the header's names and
    // declared widths, which the new table does not keep.
    QList<DbfField> fields; // as the dBase header declares them
    qint64 records = 0;
};

// Reads one dBase table into a table of the same name and of its own (old) shape.
ImportedTable importTable(Database &db, const LegacyTable &legacy, QStringList *ignored)
{
    DbfReader reader;
    if (!reader.open(legacy.path))
        throw ConversionFailed(reader.error());
    const TableDef *shape = FindTable(legacy.name);
    ImportedTable imported{legacy.name, reader.fields(), 0};
    // For each column of the new table, taken holds its field's position in the dBase record and
    // columns the matching register column or null, so both stay in step with definitions and
    // names.
    QList<int> taken;
    QList<const ColumnDef *> columns;
    QStringList definitions;
    QStringList names;
    QSet<QString> seen;
    for (int i = 0; i < reader.fields().size(); ++i) {
        const DbfField &f = reader.fields()[i];
        const ColumnDef *column = shape ? shape->column(f.name) : nullptr;
        // A name given twice would make two columns of one name, so it fails the table.
        if (seen.contains(f.name))
            throw ConversionFailed(
                QStringLiteral("tabela %1 are de doua ori campul %2").arg(legacy.name, f.name));
        seen.insert(f.name);
        if (f.type == 'M') {
            // Memo texts live in a file of their own that the register never used.
            if (column)
                throw ConversionFailed(
                    QStringLiteral("tabela %1, campul %2 este de tip memo si nu poate fi citit")
                        .arg(legacy.name, f.name));
            *ignored << QStringLiteral("tabela %1: campul memo %2").arg(legacy.name, f.name);
            continue;
        }
        taken << i;
        columns << column;
        definitions << QStringLiteral("\"%1\" %2").arg(f.name, declaredType(f, column));
        names << QStringLiteral("\"%1\"").arg(f.name);
    }
    if (taken.isEmpty())
        throw ConversionFailed(
            QStringLiteral("tabela %1 nu are niciun camp care poate fi citit").arg(legacy.name));
    db.exec(
        QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(legacy.name, definitions.join(QStringLiteral(", "))));
    QStringList marks;
    for (int i = 0; i < taken.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
            .arg(legacy.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QVariantList values;
    qint64 unreadable = 0;
    // Each record is converted field by field through storedValue and inserted at once; a value
    // storedValue cannot make a number of throws and ends the whole conversion.
    while (reader.next(&values)) {
        QVariantList row;
        for (int k = 0; k < taken.size(); ++k) {
            const DbfField &f = reader.fields()[taken[k]];
            row << storedValue(legacy.name, f, columns[k], values[taken[k]]);
        }
        // The count runs over the whole table, so only its first 20 unreadable values are named,
        // whichever records hold them; the rest are counted after the loop.
        for (const DbfUnreadable &u : reader.unreadable())
            if (++unreadable <= UnreadableListed)
                *ignored << QStringLiteral("tabela %1, inregistrarea %2, campul %3: valoarea \"%4\" nu este "
                                           "un numar (campul a ramas gol)")
                                .arg(legacy.name)
                                .arg(reader.recordNumber())
                                .arg(u.field, u.raw);
        db.exec(insert, row);
        ++imported.records;
    }
    // next() returns false both at the end and on a truncated file; only the error, cleared by a
    // successful open(), tells the two apart.
    if (!reader.error().isEmpty())
        throw ConversionFailed(reader.error());
    if (unreadable > UnreadableListed)
        *ignored << QStringLiteral("tabela %1: inca %2 valori care nu sunt numere")
                        .arg(legacy.name)
                        .arg(unreadable - UnreadableListed);
    // Records written past the count of the header are not the table's for dBase: they stay in
    // the file, and the clerk learns of them.
    if (reader.recordsInFile() > reader.recordCount())
        *ignored << QStringLiteral("tabela %1: antetul numara %2 inregistrari, dar fisierul are %3; "
                                   "au fost preluate doar primele %2")
                        .arg(legacy.name)
                        .arg(reader.recordCount())
                        .arg(reader.recordsInFile());
    return imported;
}

const DbfField *fieldOf(const QList<ImportedTable> &tables, const QString &table, const QString &field)
{
    // The field of that table by name, without regard to case, or null when the table or the field
    // is absent.
    for (const ImportedTable &t : tables)
        if (t.name == table)
            for (const DbfField &f : t.fields)
                if (f.name.compare(field, Qt::CaseInsensitive) == 0)
                    return &f;
    return nullptr;
}

// The signs that only widths show: the database keeps texts of any length, so the step is to
// take the narrower column's texts whole into the column of the current width.
QStringList widthSteps(const QList<ImportedTable> &tables)
{
    QStringList steps;
    // A step text is added when a declared width is off the given one: NUME1 of any width but 68,
    // NRPARC narrower than 32, NRCAD narrower than 30; NRPARC of width 20 adds MustUp4.
    if (const DbfField *f = fieldOf(tables, QStringLiteral("Identificare"), QStringLiteral("NUME1"));
        f && f->length != 68)
        steps << QStringLiteral("Upgrade MustUp2.");
    if (const DbfField *f = fieldOf(tables, QStringLiteral("Cap2b"), QStringLiteral("NRPARC"));
        f && f->length < 32)
        steps << QStringLiteral("Upgrade MustUp4.");
    if (const DbfField *f = fieldOf(tables, QStringLiteral("Cap2b"), QStringLiteral("NRCAD"));
        f && f->length < 30)
        steps << QStringLiteral("Upgrade MustUp8.");
    return steps;
}

// Rows that repeat the key of a table holding one row per key (a household and year, a
// household, a certificate): the first in the file is kept, the others stay in the dBase file
// and are counted.
void dropRepeatedKeys(Database &db, const ImportedTable &t, QStringList *ignored)
{
    const TableDef *shape = FindTable(t.name);
    if (!shape)
        return;
    QStringList key;
    // Tables of kind YearSingle are keyed by IDID and ANUL, Identificare and Adeverinte by their
    // shape's first column; every other table keeps all its rows.
    if (shape->kind == TableKind::YearSingle)
        key = {QStringLiteral("IDID"), QStringLiteral("ANUL")};
    else if (t.name == QLatin1String("Identificare") || t.name == QLatin1String("Adeverinte"))
        key = {shape->columns.first().name};
    if (key.isEmpty())
        return;
    for (const QString &k : key)
        if (!fieldOf({t}, t.name, k))
            return; // a step brings the column
    // Grouping by the key keeps the lowest rowid, the row inserted first and so first in the file:
    // three rows of one IDID and ANUL lose two, and dropped is 2.
    const int dropped = db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid NOT IN "
                                               "(SELECT MIN(rowid) FROM \"%1\" GROUP BY \"%2\")")
                                    .arg(t.name, key.join(QStringLiteral("\", \""))));
    if (dropped > 0)
        *ignored << QStringLiteral("tabela %1: %2 inregistrari care repeta %3 (se pastreaza prima)")
                        .arg(t.name)
                        .arg(dropped)
                        .arg(key.join(QStringLiteral(", ")));
}

// Pictures whose parcel is missing: counted before they are moved.
void countLonePictures(Database &db, QStringList *ignored)
{
    // Runs before CreateSchema and UpgradeSchema, while both tables keep their old shape; a
    // missing RAND counts as 0, and pictures without a file name are not counted.
    if (!db.tableExists(PicturesTable) || !db.tableExists(QStringLiteral("Cap2b")))
        return;
    const qint64 lone =
        db.scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM Cap2BPoze p WHERE COALESCE(p.FISIER, '') <> '' AND NOT EXISTS "
                      "(SELECT 1 FROM Cap2b b WHERE b.IDID = p.IDID AND b.RAND = COALESCE(p.RAND, 0))"))
            .toLongLong();
    if (lone > 0)
        *ignored << QStringLiteral("tabela Cap2BPoze: %1 poze fara parcela").arg(lone);
}

// Columns the register no longer has, once every step has run.
void listDroppedColumns(Database &db, const QList<ImportedTable> &tables, QStringList *ignored)
{
    // Called after UpgradeSchema and before RebuildInShape, so it sees every column still in a
    // table that the register's shape lacks; tables unknown to the register are passed over.
    for (const ImportedTable &t : tables) {
        const TableDef *shape = FindTable(t.name);
        if (!shape || !db.tableExists(t.name))
            continue;
        for (const QString &c : db.columns(t.name))
            if (!shape->column(c))
                *ignored << QStringLiteral("tabela %1: campul %2 nu mai este folosit").arg(t.name, c);
    }
}

QString findDataSettings(const QString &folder)
{
    const QDir dir(folder);
    // The exact spelling wins; otherwise the first file whose name matches without regard to case,
    // symbolic links skipped; empty when there is none.
    if (QFileInfo::exists(dir.filePath(DataSettingsName)))
        return dir.filePath(DataSettingsName);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (!fi.isSymLink() && fi.fileName().compare(DataSettingsName, Qt::CaseInsensitive) == 0)
            return fi.absoluteFilePath();
    return {};
}

// The conversion's private folder beside the tables, removed with all it holds at the end.
class WorkFolder
{
public:
    explicit WorkFolder(QString path) : m_path(std::move(path)) {}
    // Runs on every way out, success or exception; after a successful rename the database file is
    // no longer in the folder.
    ~WorkFolder()
    {
        if (!m_path.isEmpty())
            DelDir(m_path);
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    QString path() const { return m_path; }

private:
    QString m_path;
};

class ProgressShown
{
public:
    // One step per table plus one taken after the database is closed, before the file check.
    explicit ProgressShown(int maximum)
    {
        SetProgressText(QStringLiteral("Preiau datele programului vechi..."));
        SetProgressMaximum(maximum);
        ShowProgress();
    }
    ~ProgressShown() { HideProgress(); }
    ProgressShown(const ProgressShown &) = delete;
    ProgressShown &operator=(const ProgressShown &) = delete;
};

} // namespace

void RemoveLeftoverConversionFolders(const QString &folder)
{
    RemoveUnmarkedFolders(folder, QString::fromLatin1(ConversionFolderPrefix));
}

bool IsLegacyFolder(const QString &folder)
{
    // A folder that already has the database is never legacy, so a converted folder is not
    // converted again; otherwise one dBase file the register names, the pictures included, is
    // enough.
    if (folder.isEmpty() || hasDatabase(folder))
        return false;
    for (const QFileInfo &fi : dbaseFiles(folder))
        if (!tableNameOf(fi).isEmpty())
            return true;
    return false;
}

LegacyConversionResult ConvertLegacyFolder(const QString &folder, const LegacyConversionOptions &options)
{
    LegacyConversionResult result;
    const auto trace = [&options](const QString &line) {
        if (options.trace)
            options.trace(line);
    };
    // A folder that is not legacy gets the default result, with no folder or file made.
    if (!IsLegacyFolder(folder))
        return result;
    trace(QStringLiteral("Preluare date dBase."));
    const QString target = QDir(folder).filePath(QString::fromLatin1(Database::FileName));
    try {
        // May already fail on a table found twice, before any folder is made.
        const QList<LegacyTable> tables = findTables(folder, &result.ignored);
        // Built beside the tables and put in place whole: a failure, or a crash, leaves no
        // database behind, so that the next start converts again.
        // Marked as this run's while it lives: a run killed meanwhile leaves it to the next
        // start's clean-up (RemoveLeftoverConversionFolders), never to a running conversion's.
        RemoveLeftoverConversionFolders(folder);
        const WorkFolder work(NewMarkedFolder(folder, QString::fromLatin1(ConversionFolderPrefix)));
        if (work.path().isEmpty())
            throw ConversionFailed(QStringLiteral("nu pot scrie in dosarul ") +
                                   QDir::toNativeSeparators(folder));
        ProgressShown progress(int(tables.size()) + 1);
        {
            // Scoped so that the database is closed before its file is checked and renamed.
            Database db;
            try {
                db.open(work.path());
                // Every table, deletion, schema step, rebuild and the log entry go through this
                // one transaction, committed together at the end.
                Transaction tx(db);
                QList<ImportedTable> imported;
                for (const LegacyTable &t : tables) {
                    imported << importTable(db, t, &result.ignored);
                    dropRepeatedKeys(db, imported.last(), &result.ignored);
                    result.records += imported.last().records;
                    if (t.name != PicturesTable)
                        result.tables << t.name;
                    trace(QStringLiteral("Preluare %1 (%2 inregistrari).")
                              .arg(QFileInfo(t.path).fileName())
                              .arg(imported.last().records));
                    StepProgress();
                }
                // Checked once every table is in, so a problem in any table fails the conversion
                // before the schema is touched; all problems found make one reason.
                const QStringList problems = ShapeProblems(db);
                if (!problems.isEmpty())
                    throw ConversionFailed(problems.join(QStringLiteral("; ")));
                // The width steps come before those UpgradeSchema reports, and all are traced only
                // after the database is in place.
                result.steps = widthSteps(imported);
                countLonePictures(db, &result.ignored);
                CreateSchema(db);
                result.steps += UpgradeSchema(db);
                listDroppedColumns(db, imported, &result.ignored);
                // Tables FindTable does not know stay as imported.
                for (const ImportedTable &t : imported)
                    if (FindTable(t.name))
                        RebuildInShape(db, t.name);
                // The entry carries the caller's user label, or one made here when none was given.
                WriteLogTo(db,
                           QStringLiteral("Preluare date program vechi: %1 tabele, %2 inregistrari.")
                               .arg(result.tables.size())
                               .arg(result.records),
                           options.userLabel.isEmpty() ? MakeUserLabel() : options.userLabel);
                tx.commit();
            } catch (const SqlError &e) {
                throw ConversionFailed(e.message());
            }
            db.close();
        }
        StepProgress();
        QString error;
        // The closed file gets the whole integrity check and must hold every register table before
        // it is put in place.
        if (!VerifyDatabaseFile(QDir(work.path()).filePath(QString::fromLatin1(Database::FileName)), &error))
            throw ConversionFailed(error);
        // QFile::rename does not overwrite, so a database that appeared in the folder meanwhile
        // makes this fail rather than be replaced.
        if (!QFile::rename(QDir(work.path()).filePath(QString::fromLatin1(Database::FileName)), target))
            throw ConversionFailed(QStringLiteral("nu pot pune baza de date in ") +
                                   QDir::toNativeSeparators(target));
    } catch (const ConversionFailed &f) {
        // Emptied so that no tables, records or ignored items of the abandoned run go with the
        // failure.
        result = LegacyConversionResult{};
        result.outcome = LegacyConversionResult::Outcome::Failed;
        result.error = f.reason;
        trace(QStringLiteral("Preluare esuata: ") + f.reason);
        return result;
    }
    for (const QString &step : result.steps)
        trace(step);
    // Handled only once the database is in place; the copy's outcome does not change the result.
    const QString settings = findDataSettings(folder);
    if (!settings.isEmpty()) {
        // The data settings keep the name this program reads them by.
        const QString own = QDir(folder).filePath(DataSettingsName);
        if (settings != own)
            QFile::copy(settings, own);
        // Read from the file as found; oldPassword is set when it holds a value IsPasswordHash
        // refuses, and LegacyConversionSummary then asks for a new password.
        const QString stored =
            IniFile(settings).read(QStringLiteral("INIT"), QStringLiteral("WIN")).trimmed();
        result.oldPassword = !stored.isEmpty() && !IsPasswordHash(stored);
    }
    result.outcome = LegacyConversionResult::Outcome::Converted;
    trace(QStringLiteral("Preluare incheiata."));
    return result;
}

QString LegacyConversionSummary(const QString &folder, const LegacyConversionResult &result)
{
    // Lines are separated by carriage returns; the ignored items follow as one sentence joined by
    // semicolons.
    QString text = QStringLiteral("Datele programului vechi din %1 au fost preluate in baza de date:\r"
                                  "%2 tabele, %3 inregistrari.\r"
                                  "Tabelele dBase au ramas neatinse langa baza de date.")
                       .arg(QDir::toNativeSeparators(folder))
                       .arg(result.tables.size())
                       .arg(result.records);
    if (!result.ignored.isEmpty())
        text += QStringLiteral("\rNu au fost preluate: ") + result.ignored.join(QStringLiteral("; ")) +
                QLatin1Char('.');
    if (result.oldPassword)
        text += QStringLiteral("\rParola programului vechi nu poate fi folosita: la \"Administrare\" "
                               "vi se va cere o parola noua.");
    return text;
}

QString LegacyConversionFailure(const QString &folder, const LegacyConversionResult &result)
{
    // Only the folder and the reason are used, the result holding nothing else after a failure.
    return QStringLiteral("Datele programului vechi din %1 nu au putut fi preluate:\r%2.\r"
                          "Nu s-a scris nimic; tabelele dBase au ramas neatinse.")
        .arg(QDir::toNativeSeparators(folder), result.error);
}
