// Fills a data-entry model with a commune of 5,000 households (volumes of 500; each household
// with its identification, a head and a spouse, chapter 2a and chapter 11) and prints how long
// the import takes to read it and build the new database, and to put it in place of the data.
// Built only on request:
//   cmake --build <dir> --target bench_modelimport && <dir>/tests/bench_modelimport
#include "exchange/modelimport.h"
#include "support/modelworkbook.h"
#include "support/testfolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;

ModelLines commune()
{
    ModelLines m;
    for (int v = 1; v <= Households / PerVolume; ++v)
        m.sheets[1] << QVariantList{v, "MORII", "MORII", 1, "12345", v, PerVolume};
    for (int h = 0; h < Households; ++h) {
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

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestContext t;
    QTemporaryDir dir;
    const QString model = dir.filePath(QStringLiteral("model.xlsx"));
    QElapsedTimer clock;
    clock.start();
    if (!WriteModel(model, commune())) {
        std::printf("the model could not be written\n");
        return 1;
    }
    const double writeS = seconds(clock);

    ModelImport import(t.ctx);
    clock.restart();
    if (!import.build(model)) {
        std::printf("build failed: %s\n", qPrintable(import.error()));
        return 1;
    }
    const double buildS = seconds(clock);
    clock.restart();
    import.preview();
    const double previewS = seconds(clock);
    clock.restart();
    if (!import.replace()) {
        std::printf("replace failed: %s\n", qPrintable(import.error()));
        return 1;
    }
    const double replaceS = seconds(clock);
    const int made = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    const int members =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE ANUL = 2010")).toInt();
    std::printf("model of %d households written in %.2f s\n", Households, writeS);
    std::printf("read and built beside the data: %.2f s\n", buildS);
    std::printf("preview: %.2f s\n", previewS);
    std::printf("replaced (DataBAK kept): %.2f s\n", replaceS);
    std::printf("import total: %.2f s (%d households, %d members)\n", buildS + previewS + replaceS, made,
                members);
    return made == Households && members == 2 * Households ? 0 : 1;
}
