// Totals per chapter on a small commune whose sums are counted by hand: which households each
// choice of locality and type adds up, the units of each sheet, chapter 11's buildings by
// material, and the filled workbook (blank for 0, the heading, the volume list).
#include "chapters/chapterstore.h"
#include "documents/templates.h"
#include "households/householdfixture.h"
#include "reports/totals.h"
#include "support/testfolders.h"

#include <QtTest>

namespace {

struct Value
{
    QString chapter;
    QString family;
    int row;
    qint64 value;
};

} // namespace

class TestTotals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sumsOfTheChosenHouseholds_data();
    void sumsOfTheChosenHouseholds();
    void workbookShowsTheSumsAndTheVolumes();
    void everySheetHasItsPlaceholders();

private:
    void store(qint64 idid, int year, const QList<Value> &values);

    std::unique_ptr<TestContext> m_t;
    std::unique_ptr<RecordedProgress> m_progress;
};

void TestTotals::store(qint64 idid, int year, const QList<Value> &values)
{
    QHash<QString, ChapterData> data;
    for (const Value &v : values) {
        if (!data.contains(v.chapter))
            data.insert(v.chapter, ChapterData(*ChapterCatalogue::instance().chapter(v.chapter)));
        data[v.chapter].setValue(v.family, v.row, v.value);
    }
    for (const ChapterData &d : data)
        StoreChapter(m_t->ctx.db, d, idid, year);
}

// The commune: "Deal" type 1 volume 1 (households 1 and 2), "Deal" type 2 (household 3),
// "Vale" type 1 (household 4). Every value is for 2011 unless said otherwise.
void TestTotals::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    m_progress = std::make_unique<RecordedProgress>();
    AppContext &ctx = m_t->ctx;
    QList<qint64> ids;
    MakeVolume(ctx, Vol("Deal", 1, 1), {1, 2}, &ids);
    MakeVolume(ctx, Vol("Deal", 2, 1), {1}, &ids);
    MakeVolume(ctx, Vol("Vale", 1, 1), {1}, &ids);
    QCOMPARE(ids.size(), 4);
    // Chapter 11: S1/S2 building a) area and material, S4/S5 building b); S13 stables.
    store(ids[0], 2011,
          {{"2a", "LOC", 1, 12345},
           {"2a", "INTRA", 1, 2345},
           {"4b", "S", 1, 150},
           {"9", "N", 5, 2},
           {"10a", "C", 2, 1500},
           {"11", "S", 1, 10000},
           {"11", "S", 2, 2},
           {"11", "S", 4, 5000},
           {"11", "S", 5, 0},
           {"11", "S", 13, 1500}});
    store(ids[0], 2012, {{"2a", "LOC", 1, 99999}, {"9", "N", 5, 50}, {"11", "S", 13, 700}});
    store(ids[1], 2011, {{"2a", "LOC", 1, 10000}, {"9", "N", 5, 3}, {"11", "S", 1, 2000}, {"11", "S", 2, 7}});
    store(ids[2], 2011,
          {{"2a", "LOC", 1, 5}, {"4b", "S", 1, 250}, {"10a", "C", 2, 250}, {"11", "S", 13, 2500}});
    store(ids[3], 2011, {{"2a", "LOC", 1, 20000}, {"9", "N", 5, 4}, {"11", "S", 1, 3000}, {"11", "S", 2, 1}});
}

void TestTotals::cleanupTestCase()
{
    m_progress.reset();
    m_t.reset();
}

void TestTotals::sumsOfTheChosenHouseholds_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<double>("expected");

    // Chapter 2a row 1 in locality, hectares: 12345 + 10000 + 5 + 20000 square metres.
    QTest::newRow("2a all") << "" << 0 << 2 << "#LOCT1" << 4.235;
    QTest::newRow("2a Deal") << "Deal" << 0 << 2 << "#LOCT1" << 2.235;
    QTest::newRow("2a type 1") << "" << 1 << 2 << "#LOCT1" << 4.2345;
    QTest::newRow("2a Deal type 2") << "Deal" << 2 << 2 << "#LOCT1" << 0.0005;
    QTest::newRow("2a intravilan") << "" << 0 << 2 << "#INTRAT1" << 0.2345;
    QTest::newRow("2a empty row") << "" << 0 << 2 << "#LOCT2" << 0.0;
    // Chapter 4b in square metres (hundredths stored).
    QTest::newRow("4b all") << "" << 0 << 5 << "#ST1" << 4.0;
    QTest::newRow("4b type 1") << "" << 1 << 5 << "#ST1" << 1.5;
    // Chapter 9 pieces; 2012 does not count.
    QTest::newRow("9 all") << "" << 0 << 14 << "#NT5" << 9.0;
    QTest::newRow("9 Vale") << "Vale" << 0 << 14 << "#NT5" << 4.0;
    // Chapter 10a quantities in kilograms (thousandths stored).
    QTest::newRow("10a quantity") << "" << 0 << 15 << "#CT2" << 1.75;
    // Chapter 11: materials 1 to 5, any other code (0, 7) under 4; areas in square metres.
    QTest::newRow("11 material 1 count") << "" << 0 << 17 << "#T1" << 1.0;
    QTest::newRow("11 material 1 area") << "" << 0 << 17 << "#S1" << 30.0;
    QTest::newRow("11 material 2 area") << "" << 0 << 17 << "#S2" << 100.0;
    QTest::newRow("11 material 4 count") << "" << 0 << 17 << "#T4" << 2.0;
    QTest::newRow("11 material 4 area") << "" << 0 << 17 << "#S4" << 70.0;
    QTest::newRow("11 material 4 of Deal type 1") << "Deal" << 1 << 17 << "#T4" << 2.0;
    QTest::newRow("11 material 1 of Deal") << "Deal" << 0 << 17 << "#T1" << 0.0;
    QTest::newRow("11 material 3 none") << "" << 0 << 17 << "#T3" << 0.0;
    QTest::newRow("11 stables count") << "" << 0 << 17 << "#T6" << 2.0;
    QTest::newRow("11 stables area") << "" << 0 << 17 << "#S6" << 40.0;
    QTest::newRow("11 stables type 1") << "" << 1 << 17 << "#S6" << 15.0;
}

void TestTotals::sumsOfTheChosenHouseholds()
{
    QFETCH(QString, locality);
    QFETCH(int, type);
    QFETCH(int, sheet);
    QFETCH(QString, marker);
    QFETCH(double, expected);
    const auto totals = ChapterTotals(m_t->ctx.db, {locality, type}, 2011);
    QVERIFY(totals.contains(sheet));
    QVERIFY2(totals.value(sheet).contains(marker), qPrintable(marker));
    QCOMPARE(totals.value(sheet).value(marker).toDouble(), expected);
}

void TestTotals::workbookShowsTheSumsAndTheVolumes()
{
    AppContext &ctx = m_t->ctx;
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    const auto done = BuildTotals(ctx.db, engine, ctx.folders.DataFolder, {"VALEA MARE", "Prahova"},
                                  {"Deal", 0}, 2011, false);
    QVERIFY(done);
    QVERIFY(QFileInfo::exists(done->path));
    QVERIFY(!m_progress->visible);

    Workbook book;
    book.open(done->path);
    QCOMPARE(book.sheetCount(), 17);
    // Finds the cell of the template that held the marker and reads the result there.
    Workbook model;
    const QString modelPath = QDir(ctx.folders.DataFolder).filePath(TemplateFileName(Template::Total));
    model.open(modelPath);
    auto at = [&](int sheet, const QString &marker) -> QVariant {
        model.setActiveSheet(sheet);
        book.setActiveSheet(sheet);
        for (int r = 1; r <= model.lastRow(); ++r)
            for (int c = 1; c <= model.lastColumn(); ++c)
                if (model.cellText(r, c).trimmed().compare(marker, Qt::CaseInsensitive) == 0)
                    return book.cell(r, c);
        return QStringLiteral("(no such marker)");
    };
    QCOMPARE(at(1, "[Primaria]").toString(), QStringLiteral("VALEA MARE"));
    QCOMPARE(at(1, "[Judetul]").toString(), QStringLiteral("JUDETUL Prahova"));
    QCOMPARE(at(1, "[Localitatea]").toString(), QStringLiteral("Localitatea Deal"));
    QCOMPARE(at(1, "[TipRA]").toString(), QStringLiteral(" "));
    QCOMPARE(at(1, "[ANUL]").toString(), QStringLiteral("2011"));
    QCOMPARE(at(2, "#LOCT1").toDouble(), 2.235);
    QCOMPARE(at(2, "#LOCT2").toString(), QStringLiteral(" ")); // a sum of 0 shows nothing
    QCOMPARE(at(14, "[ANUL]").toString(), QStringLiteral("2011"));
    QCOMPARE(at(14, "#NT5").toDouble(), 5.0);
    QCOMPARE(at(17, "#T4").toDouble(), 2.0);

    // The volume list: the two volumes of "Deal" with their positions, no marker left.
    book.setActiveSheet(1);
    QStringList lines;
    for (int r = 1; r <= book.lastRow(); ++r) {
        const QString locality = book.cell(r, 2).toString();
        if (locality == "Deal")
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(book.cell(r, 1).toInt())
                         .arg(book.cell(r, 3).toInt())
                         .arg(book.cell(r, 4).toInt())
                         .arg(book.cell(r, 5).toInt());
        for (int c = 1; c <= book.lastColumn(); ++c)
            QVERIFY2(!book.cellText(r, c).startsWith('#') && !book.cellText(r, c).startsWith('['),
                     qPrintable(book.cellText(r, c)));
    }
    QCOMPARE(lines, QStringList({"1 1 1 2", "2 2 1 1"}));
}

void TestTotals::everySheetHasItsPlaceholders()
{
    // Every value the sums produce has its cell in the carried workbook, on its sheet.
    QTemporaryDir dir;
    const QString path = dir.filePath("ModelTotal.xlsx");
    QVERIFY(WriteTemplate(Template::Total, path));
    Workbook model;
    model.open(path);
    const auto totals = ChapterTotals(m_t->ctx.db, {}, 2011);
    QCOMPARE(totals.size(), 16);
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        model.setActiveSheet(it.key());
        QSet<QString> markers;
        for (int r = 1; r <= model.lastRow(); ++r)
            for (int c = 1; c <= model.lastColumn(); ++c)
                markers << TExportXLSModel::NormalMarker(model.cellText(r, c));
        for (const QString &m : it.value().keys())
            QVERIFY2(markers.contains(m), qPrintable(QStringLiteral("%1 on sheet %2").arg(m).arg(it.key())));
        // and the sheet holds no placeholder the sums leave out
        for (const QString &m : markers)
            if (m.startsWith('#'))
                QVERIFY2(it.value().contains(m),
                         qPrintable(QStringLiteral("%1 on sheet %2").arg(m).arg(it.key())));
    }
}

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
