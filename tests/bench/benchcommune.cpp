/*
 * Builds and keeps the generated communes that the benchmarks run on, and reads the shared
 * --households option. OpenCommune looks for a kept copy in the cache folder, named by shape, size
 * and kind. If it is there, the copy is brought to the current schema and its files are copied
 * into the test's data folder. Otherwise the commune is generated: the plain one with volumes,
 * persons and parcels, the varied one, or a base commune plus the caller's fill. It is then copied
 * under a temporary name and renamed into the cache. KeptFile keeps single files by the same
 * build-then-rename rule.
 */
#include "benchcommune.h"

#include "benchtable.h"
#include "db/schemaupgrade.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Fourteen surnames, picked by household index j % 14.
const char *const Surnames[] = {"POPESCU",  "IONESCU", "POPA",    "RADU",     "DUMITRU", "STAN",   "STOICA",
                                "GHEORGHE", "MATEI",   "CIOBANU", "MOLDOVAN", "BARBU",   "NISTOR", "FLOREA"};
const char *const GivenNames[] = {"Ion", "Maria", "Gheorghe", "Elena", "Vasile", "Ana", "Petru", "Ioana"};
// Code and label of each person by RAND, indexed by rand - 1, so it covers up to three persons a
// household.
const char *const Relations[][2] = {{"1", "cap gospodarie"}, {"2", "sot/sotie"}, {"3", "fiu/fiica"}};

// Rows of one multi-row INSERT: households are written ten at a time.
constexpr int Batch = 10;

// The commune's volumes, each of CommuneVolume households: volume v's locality and type from
// placeOf(v).
void addVolumes(AppContext &ctx, int households, const std::function<std::pair<QString, int>(int)> &placeOf)
{
    // Busy steps that show nothing, so no progress feedback runs while the commune is built.
    NoBusySteps quiet;
    VolumeStore volumes(ctx);
    // Positions 2 through CommuneVolume go to CreateHouseholds for every volume, since the volume
    // is added together with its first position.
    QList<int> rest;
    for (int p = 2; p <= CommuneVolume; ++p)
        rest << p;
    // households / CommuneVolume volumes; any remainder is dropped, which BenchHouseholds already
    // avoids by rounding to whole volumes.
    for (int v = 1; v <= households / CommuneVolume; ++v) {
        const auto [locality, type] = placeOf(v);
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(
            {locality, type, QStringLiteral("12345"), v, CommuneVolume, 1}, quiet);
        CreateHouseholds(ctx, idvol, rest, 0, QStringLiteral("0"));
    }
}

void createHouseholds(AppContext &ctx, int households)
{
    // Odd volumes are in MORII and even ones in DEALU, all of type 1, so the MORII type-1
    // selection covers about half the commune.
    addVolumes(ctx, households,
               [](int v) { return std::pair(v % 2 ? QStringLiteral("MORII") : QStringLiteral("DEALU"), 1); });
}

// The head named in the identification, then head, spouse and child in Cap1.
void addPersons(Database &db, const QList<qint64> &ids)
{
    Transaction tx(db);
    // Clears the year's Cap1 rows so only the persons generated here remain.
    db.exec(QStringLiteral("DELETE FROM Cap1 WHERE ANUL = ?"), {CommuneYear});
    const QDate first(1930, 1, 1);
    const QString row = QStringLiteral("(?, ?, ?, 'NU', ?, ?, ?, ?, ?, ?, ?, ?, '')");
    // Each INSERT carries Batch households with CommunePersons rows each, and every household's
    // identification is updated on the way.
    for (int i = 0; i < ids.size(); i += Batch) {
        QStringList rows;
        QVariantList values;
        for (int j = i; j < qMin(i + Batch, int(ids.size())); ++j) {
            const QString surname = QString::fromLatin1(Surnames[j % 14]);
            // The household is named by its surname and a given name, and its house number runs 1
            // to 300 by j % 300.
            db.exec(QStringLiteral(
                        "UPDATE Identificare SET NUME1 = ?, STRADA1 = 'Morii', NR1 = ? WHERE IDID = ?"),
                    {surname + QLatin1Char(' ') + QString::fromLatin1(GivenNames[j % 8]),
                     QString::number(1 + j % 300), ids[j]});
            for (int rand = 1; rand <= CommunePersons; ++rand) {
                // k numbers every person in the commune; birth dates are (k * 7919) % 30000 days
                // after 1930-01-01, and the sex digit alternates with k.
                const int k = j * CommunePersons + rand - 1;
                const QDate born = first.addDays((k * 7919) % 30000);
                const QString sex = QString::number(1 + k % 2);
                rows << row;
                // The order follows the INSERT's columns; DECEDAT 'NU' and the empty MENTIUNI are
                // literals in the row template, so each row binds 11 values. The given names are
                // offset by 3 per person: head j, spouse j + 3, child j + 6, modulo 8.
                values << ids[j] << CommuneYear << rand << surname << QString(QChar('A' + k % 26))
                       << QString::fromLatin1(GivenNames[(j + 3 * (rand - 1)) % 8])
                       << sex + born.toString(QStringLiteral("yyMMdd")) + QString::number(100000 + k % 900000)
                       << sex << QString::fromLatin1(Relations[rand - 1][0])
                       << QString::fromLatin1(Relations[rand - 1][1]) << born.toString(Qt::ISODate);
            }
        }
        db.exec(
            QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, "
                           "COD, DENUM, DATAN, MENTIUNI) VALUES ") +
                rows.join(QStringLiteral(", ")),
            values);
    }
    tx.commit();
}

// Six parcels a household, a third of them inside the village, one in 25 leased to another
// household.
void addParcels(Database &db, const QList<qint64> &ids)
{
    Transaction tx(db);
    // Eleven placeholders per parcel, in the INSERT's column order.
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < ids.size(); i += Batch) {
        QStringList rows;
        QVariantList values;
        for (int j = i; j < qMin(i + Batch, int(ids.size())); ++j)
            for (int p = 1; p <= CommuneParcels; ++p) {
                rows << row;
                // n numbers every parcel from 1; every third (n % 3 == 0) is inside the village
                // with SUPIN 500 to 1399 and SUPEX 0. The others have SUPIN 0 and SUPEX 2000 to
                // 6999.
                const int n = j * CommuneParcels + p;
                const bool inside = n % 3 == 0;
                // Every 25th parcel names the household seven places on, wrapping at the end of
                // the list, as IDCINEL; the others get -1.
                values << ids[j] << CommuneYear << p << QStringLiteral("TARLA %1").arg(n % 40)
                       << QString::number(n % 17) << QString::number(n) << 1 + n % 11
                       << (inside ? 500 + n % 900 : 0) << (inside ? 0 : 2000 + n % 5000)
                       << QStringLiteral("TITLU %1").arg(n % 300)
                       << (n % 25 == 0 ? ids[(j + 7) % ids.size()] : -1);
            }
        db.exec(QStringLiteral(
                    "INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, CATEG, SUPIN, SUPEX, "
                    "ACT, IDCINEL) VALUES ") +
                    rows.join(QStringLiteral(", ")),
                values);
    }
    tx.commit();
}

// The varied commune: its localities, names and the years filled.
const QStringList VariedPlaces{QStringLiteral("VALEA MARE"), QStringLiteral("DEALU"),
                               QString::fromUtf8("ŞTEFĂNEŞTI"), QStringLiteral("LUNCA")};
// The varied names include letters with Romanian diacritics.
const QStringList VariedSurnames{"POPESCU", "IONESCU", "STEFANESCU", "TURCANU", "BIRSAN", "MUNTEANU", "ŢUCĂ"};
const QStringList VariedGiven{"Ion", "Maria", "Vasile", "Ana", "Petru", "Elena", "Gheorghe"};
// Two years are filled, the commune year and the one before it.
const QList<int> VariedYears{CommuneYear - 1, CommuneYear};

// Inserts rows of `columns` for every household in every varied year, Batch households a
// statement; `row` gives the values of one row after IDID, ANUL and RAND.
void insertVariedRows(Database &db, const QString &table, const QStringList &columns,
                      const QList<qint64> &ids, int each,
                      const std::function<QVariantList(int, int, int)> &row)
{
    // One "(?,?,…)" tuple with a mark per column. Each row binds IDID, the year and r, then row's
    // values, so row must return columns.size() - 3 values.
    const QString marks =
        QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + ")";
    for (int year : VariedYears)
        for (int i = 0; i < ids.size(); i += Batch) {
            QStringList rows;
            QVariantList values;
            for (int j = i; j < qMin(i + Batch, int(ids.size())); ++j)
                for (int r = 1; r <= each; ++r) {
                    rows << marks;
                    // row receives the household index, the row number and a running index j *
                    // each + r.
                    values << ids[j] << year << r << row(j, r, j * each + r);
                }
            db.exec(
                QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", "))) +
                    rows.join(QStringLiteral(", ")),
                values);
        }
}

void buildVaried(AppContext &ctx, int count)
{
    // Localities cycle over the four varied places by v % 4, and every tenth volume (v % 10 == 9)
    // is of type 3.
    addVolumes(ctx, count,
               [](int v) { return std::pair(VariedPlaces[v % VariedPlaces.size()], v % 10 == 9 ? 3 : 1); });
    Transaction tx(ctx.db);
    // One UPDATE names every household from the first surname, the upper-cased first given name
    // and its IDID; IDID 5 gives "POPESCU ION 5".
    ctx.db.exec(
        QStringLiteral("UPDATE Identificare SET NUME1 = ?1 || ' ' || UPPER(?2) || ' ' || IDID, "
                       "NUME3 = 'SC AGRO ' || IDID || ' SRL', STRADA1 = 'PRINCIPALA', NR1 = IDID % 300"),
        {VariedSurnames.first(), VariedGiven.first()});
    const QList<qint64> ids = CommuneHouseholds(ctx.db);
    // The varied parcels follow the plain parcels' pattern, plus NRACT on every seventh parcel (n
    // % 7 == 0), an empty string otherwise.
    insertVariedRows(ctx.db, QStringLiteral("Cap2b"),
                     {"IDID", "ANUL", "RAND", "TARLA", "NRTARLA", "NRPARC", "CATEG", "SUPIN", "SUPEX", "ACT",
                      "NRACT", "NRCAD", "BLOCF", "IDCINEL"},
                     ids, CommuneParcels, [&ids](int j, int, int n) {
                         const bool inside = n % 3 == 0;
                         return QVariantList{QStringLiteral("TARLA %1").arg(n % 40),
                                             QString::number(n % 17),
                                             QString::number(n),
                                             1 + n % 11,
                                             inside ? 500 + n % 900 : 0,
                                             inside ? 0 : 2000 + n % 5000,
                                             QStringLiteral("TITLU %1").arg(n % 300),
                                             QString::number(n % 5000),
                                             n % 7 == 0 ? QString::number(100000 + n)
                                                        : QString::fromLatin1(""),
                                             QStringLiteral("B%1").arg(n % 60),
                                             n % 25 == 0 ? ids[(j + 7) % ids.size()] : qint64(-1)};
                     });
    // COD is 1 for the first person and 2 for the rest; every 40th person has DECEDAT 'DA', and
    // the CNP is the sex digit followed by 100000000000 + k.
    insertVariedRows(ctx.db, QStringLiteral("Cap1"),
                     {"IDID", "ANUL", "RAND", "NUME", "INIT", "PRENUME", "CNP", "COD", "DECEDAT"}, ids,
                     CommunePersons, [](int, int r, int k) {
                         return QVariantList{VariedSurnames[k % VariedSurnames.size()],
                                             QString(QChar('A' + k % 26)),
                                             VariedGiven[k % VariedGiven.size()],
                                             QString::number(1 + k % 2) + QString::number(100000000000LL + k),
                                             r == 1 ? QStringLiteral("1") : QStringLiteral("2"),
                                             k % 40 == 0 ? QStringLiteral("DA") : QString::fromLatin1("")};
                     });
    tx.commit();
}

// The target's files are removed first so no file from an earlier copy remains. Only top-level
// files are copied, and any failed copy ends the run through BenchFail.
void copyFiles(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir target(to);
    for (const QFileInfo &old : target.entryInfoList(QDir::Files))
        QFile::remove(old.absoluteFilePath());
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files))
        if (!QFile::copy(fi.absoluteFilePath(), target.filePath(fi.fileName())))
            BenchFail(QStringLiteral("cannot copy %1 to %2").arg(fi.absoluteFilePath(), to));
}

// A commune kept by an older build is brought to the program's current shape once, where it is
// kept: else every run would time the upgrade's steps (the year indexes) inside its first
// figure, and a backup made of it would be an older program's.
void bringToCurrentShape(const QString &kept)
{
    // Opened with no check, so the kept copy is examined as it is before any upgrade.
    Database db;
    db.open(kept, Database::OpenCheck::None);
    if (!UpgradeNeeded(db))
        return;
    const QStringList applied = UpgradeSchema(db);
    std::printf("kept commune %s brought to the current shape (%s)\n", qPrintable(kept),
                qPrintable(applied.join(QStringLiteral(", "))));
    std::fflush(stdout);
}

// The data folder, complete, under the cache's name: copied beside it, then renamed.
void keep(AppContext &ctx, const QString &kept)
{
    // The data folder is remembered and the database closed before copying, so the files are
    // copied with no connection open on them.
    const QString data = ctx.folders.DataFolder;
    ctx.db.close();
    // The process id makes the temporary folder distinct for each run building at the same time.
    const QString building = kept + QStringLiteral(".building-%1").arg(QCoreApplication::applicationPid());
    QDir(building).removeRecursively();
    copyFiles(data, building);
    // The rename fails when the kept folder already exists; the temporary copy is then dropped and
    // the existing one stays.
    if (!QDir().rename(building, kept))
        QDir(building).removeRecursively(); // another run kept the same commune meanwhile
    // The data folder is reopened so the caller can go on using the commune just built.
    ctx.openDataFolder(data, Database::OpenCheck::None);
}

} // namespace

int BenchHouseholds(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(QStringLiteral("--households")));
    // The value after --households, or 5000 when the option or its value is absent; a value that
    // is not a number reads as 0.
    const int asked = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 5000;
    // Rounded down to a whole number of volumes, and never below one volume.
    return qMax(CommuneVolume, asked / CommuneVolume * CommuneVolume);
}

QString BenchCacheFolder()
{
    // BRAZDA_BENCH_CACHE chooses the cache folder, with /work/benchcache when it is unset or
    // empty.
    const QString set = qEnvironmentVariable("BRAZDA_BENCH_CACHE");
    return set.isEmpty() ? QStringLiteral("/work/benchcache") : set;
}

QList<qint64> CommuneHouseholds(Database &db)
{
    QList<qint64> ids;
    // Ordered by IDID, so the generators' index j picks the same household on every build.
    QSqlQuery q = db.query(QStringLiteral("SELECT IDID FROM Identificare ORDER BY IDID"));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

bool OpenCommune(TestContext &t, int households, const QString &kind,
                 const std::function<void(AppContext &)> &fill, CommuneShape shape)
{
    // The cache name combines shape and size, plus "-kind" when a kind is given, so each fill is
    // kept apart from its base commune.
    QString name =
        (shape == CommuneShape::Varied ? QStringLiteral("parcellist-%1") : QStringLiteral("commune-%1"))
            .arg(households);
    if (!kind.isEmpty())
        name += QLatin1Char('-') + kind;
    QDir().mkpath(BenchCacheFolder());
    const QString kept = QDir(BenchCacheFolder()).filePath(name);
    const QString data = t.folders.dataFolder();
    // A kept commune is used as it is: the open database is closed before its files are
    // overwritten, then the data folder is reopened, and false reports that nothing was built.
    if (QFileInfo(kept).isDir()) {
        t.ctx.db.close();
        bringToCurrentShape(kept);
        copyFiles(kept, data);
        t.ctx.openDataFolder(data, Database::OpenCheck::None);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    if (kind.isEmpty() && shape == CommuneShape::Varied) {
        buildVaried(t.ctx, households);
    } else if (kind.isEmpty()) {
        createHouseholds(t.ctx, households);
        const QList<qint64> ids = CommuneHouseholds(t.ctx.db);
        addPersons(t.ctx.db, ids);
        addParcels(t.ctx.db, ids);
    } else {
        // A kind is built on top of the base commune, which is itself taken from the cache or
        // built and kept under its own name, then filled by the caller's function.
        OpenCommune(t, households, {}, {}, shape);
        fill(t.ctx);
    }
    keep(t.ctx, kept);
    std::printf("commune %s built in %.0f s and kept in %s\n", qPrintable(name), clock.elapsed() / 1000.0,
                qPrintable(kept));
    // True only when the commune was built in this run.
    return true;
}

QString KeptFile(const QString &name, const std::function<void(const QString &)> &make)
{
    QDir().mkpath(BenchCacheFolder());
    const QString kept = QDir(BenchCacheFolder()).filePath(name);
    // An existing file is returned as it is, with no check of its contents.
    if (QFileInfo::exists(kept))
        return kept;
    // The name keeps its extension: writers choose the format by it.
    const QString building =
        QDir(BenchCacheFolder())
            .filePath(QStringLiteral(".building-%1-").arg(QCoreApplication::applicationPid()) + name);
    // Removes a leftover from an earlier build that used the same name and process id.
    QFile::remove(building);
    make(building);
    // If the rename fails because another run kept the file first, this build is dropped and the
    // kept path is returned all the same.
    if (!QFile::rename(building, kept))
        QFile::remove(building);
    return kept;
}
