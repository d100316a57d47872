// Fills a data-entry model with a commune of --households N households (5,000 when not given) (volumes of
// 500; each household with its identification, a head and a spouse, chapter 2a and chapter 11) and prints how
// long the import takes to read it and build the new database, and to put it in place of the data, beside the
// floors of the same run: the workbook unpacked by unzip and the built database's rows copied by the sqlite3
// shell, then the files put in place by cp. The model is written once per size and kept. Built only on
// request:
//   cmake --build <dir> --target bench_modelimport && <dir>/tests/bench_modelimport --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "exchange/modelimport.h"
#include "support/modelworkbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int PerVolume = CommuneVolume;

ModelLines commune(int households)
{
    ModelLines m;
    for (int v = 1; v <= households / PerVolume; ++v)
        m.sheets[1] << QVariantList{v, "MORII", "MORII", 1, "12345", v, PerVolume};
    for (int h = 0; h < households; ++h) {
        const int volume = h / PerVolume + 1;
        const int position = h % PerVolume + 1;
        QVariantList ident{"MORII", 1, volume, position, h, "Strada Mare", QString::number(position)};
        m.sheets[2] << ident;
        m.sheets[3] << QVariantList{"MORII", 1, volume, position,     1,  "POPESCU", "I", "ion", "",
                                    1,       1, "cap",  "01.02.1960", "", ""};
        m.sheets[3] << QVariantList{"MORII", 1, volume,  position,     2,  "POPESCU", "", "maria", "",
                                    2,       2, "sotie", "03.04.1962", "", ""};
        QVariantList land{"MORII", 1, volume, position, 2010, 1.25, 1.25, 0, 0.3, 0.3, 0};
        m.sheets[4] << land;
        m.sheets[21] << QVariantList{"MORII", 1, volume, position, 2010, 120, 1, 1975, 0, 0, 0};
    }
    return m;
}

// The floor of the build: the rows of every table of the built database copied by the sqlite3
// shell into a new file.
double copyRowsMs(const QString &built, const QString &copy)
{
    QStringList statements{QStringLiteral("ATTACH '%1' AS w").arg(built)};
    Database db;
    db.open(QFileInfo(built).absolutePath(), Database::OpenCheck::None);
    QSqlQuery q =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite%'"));
    while (q.next())
        statements
            << QStringLiteral("CREATE TABLE \"%1\" AS SELECT * FROM w.\"%1\"").arg(q.value(0).toString());
    db.close();
    QFile::remove(copy);
    return ShellMs(QStringLiteral("sqlite3 '%1' \"BEGIN; %2; COMMIT;\"")
                       .arg(copy, statements.join(QStringLiteral("; "))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    const QString model = KeptFile(QStringLiteral("model-%1.xlsx").arg(households), [&](const QString &path) {
        if (!WriteModel(path, commune(households)))
            BenchFail(QStringLiteral("the model could not be written"));
    });

    ModelImport import(t.ctx);
    const double buildMs = TimeMs([&] {
        if (!import.build(model))
            BenchFail(QStringLiteral("build failed: ") + import.error());
    });
    const QString built = QDir(import.workFolder()).filePath(QString::fromLatin1(Database::FileName));
    const double unzipMs = ShellMs(QStringLiteral("unzip -p '%1' > /dev/null").arg(model));
    const double rowsMs = copyRowsMs(built, t.folders.root() + QStringLiteral("/rows.db"));
    const double previewMs = TimeMs([&] { import.preview(); });
    const QString current = t.ctx.db.filePath();
    const double copyMs = ShellMs(
        QStringLiteral("cp '%1' '%3/old.db' && cp '%2' '%3/new.db'").arg(current, built, t.folders.root()));
    const double replaceMs = TimeMs([&] {
        if (!import.replace())
            BenchFail(QStringLiteral("replace failed: ") + import.error());
    });
    const int made = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    const int members =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE ANUL = 2010")).toInt();
    BenchTable table(households);
    table.add(QStringLiteral("model read and built beside the data"), buildMs, unzipMs + rowsMs);
    table.add(QStringLiteral("model import preview"), previewMs, rowsMs);
    table.add(QStringLiteral("model import put in place (DataBAK kept)"), replaceMs, copyMs);
    table.add(QStringLiteral("model import, whole"), buildMs + previewMs + replaceMs,
              unzipMs + rowsMs + copyMs);
    return table.print(made == households && members == 2 * households ? 0 : 1);
}
