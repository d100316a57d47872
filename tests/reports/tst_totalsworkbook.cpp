// The totals workbook read back by a real spreadsheet program: LibreOffice converts every sheet
// to CSV, and each chapter total shown there must equal a plain SQL SUM of its column over the
// same households, for every chapter, row and column.
#include "chapters/chapterstore.h"
#include "documents/templates.h"
#include "households/householdfixture.h"
#include "reports/totals.h"
#include "support/csv.h"
#include "support/testfolders.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>

namespace {

// Where the carried model holds each placeholder: sheet -> marker -> (row, column), 1-based.
using Places = QHash<int, QHash<QString, QPair<int, int>>>;

// Opens the template workbook and walks every sheet's used range cell by cell. A cell whose text,
// after TExportXLSModel::NormalMarker, starts with '#' is recorded under its sheet number with its
// 1-based row and column. If one sheet holds the same marker twice, insert keeps the later cell.
Places placesOf(const QString &model)
{
    Workbook book;
    book.open(model);
    Places places;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        book.setActiveSheet(s);
        for (int r = 1; r <= book.lastRow(); ++r)
            for (int c = 1; c <= book.lastColumn(); ++c) {
                const QString text = TExportXLSModel::NormalMarker(book.cellText(r, c));
                if (text.startsWith('#'))
                    places[s].insert(text, {r, c});
            }
    }
    return places;
}

} // namespace

// The workbook is built and converted to CSV once, in initTestCase. The data-driven test then
// checks each totals sheet and the buildings test checks the material breakdown, all against the
// same database, marker places and CSVs.
class TestTotalsWorkbook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyChapterTotalEqualsThePlainSum_data();
    void everyChapterTotalEqualsThePlainSum();
    void buildingsByMaterialEqualTheirPlainCounts();

private:
    // Returns the text LibreOffice rendered in the cell that held the marker on the given sheet.
    QString shown(int sheet, const QString &marker) const;
    std::unique_ptr<TestContext> m_t;
    std::unique_ptr<RecordedProgress> m_progress;
    QTemporaryDir m_dir;
    Places m_places;
    // Parsed CSV of each sheet, keyed by the workbook's 1-based sheet index.
    QHash<int, Csv> m_sheets;
    // A WHERE fragment shared by every SQL check, so each plain sum covers the same year and
    // locality that BuildTotals was asked for.
    QString m_restriction;
};

// Five households in two localities, every chapter of 2011 filled with distinct values (and
// 2012 with others); the totals are taken over locality "Deal".
void TestTotalsWorkbook::initTestCase()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    // On CI a missing LibreOffice fails the run, so the check cannot be silently skipped. Locally
    // the whole test case is skipped.
    if (soffice.isEmpty()) {
        if (qEnvironmentVariable("CI") == "true")
            QFAIL(
                "LibreOffice (soffice) is missing; scripts/install-deps.sh installs libreoffice-calc-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    m_t = std::make_unique<TestContext>();
    m_progress = std::make_unique<RecordedProgress>();
    AppContext &ctx = m_t->ctx;
    QList<qint64> ids;
    // Each call appends the new household ids to ids. The three lists give 3 + 1 + 1 = 5
    // households, four of them in Deal.
    MakeVolume(ctx, Vol("Deal", 1, 1), {1, 2, 3}, &ids);
    MakeVolume(ctx, Vol("Deal", 3, 2), {1}, &ids);
    MakeVolume(ctx, Vol("Vale", 1, 1), {1}, &ids);
    int seed = 1;
    for (qint64 idid : ids) {
        for (int year : {2011, 2012}) {
            for (const Chapter &c : ChapterCatalogue::instance().chapters()) {
                // Only year-bound chapters are stored per year, so the others are skipped.
                if (!c.yearBound)
                    continue;
                ChapterData d(c);
                for (int f = 0; f < c.families.size(); ++f)
                    for (int row = 1; row <= c.rowCount(); ++row)
                        if (c.kindAt(c.families.at(f).name, row) != ValueKind::FreeText)
                            d.setValueAt(f, row, (seed++ * 7919) % 100000 + (row % 3 == 0 ? 0 : 1));
                // Chapter 11's material codes: one of 0 to 6, 6 counting as 4.
                if (c.id == "11")
                    for (int b : {2, 5, 8, 11})
                        d.setValue("S", b, (seed++) % 7);
                StoreChapter(ctx.db, d, idid, year);
            }
        }
    }
    // Matches the totals built below: year 2011 and households whose volume lies in locality
    // 'Deal'.
    m_restriction = "ANUL = 2011 AND IDID IN (SELECT i.IDID FROM Identificare i JOIN Volume v ON v.IDVOL = "
                    "i.IDVOL WHERE v.LOCALIT = 'Deal')";

    TExportXLSModel engine(ctx.folders.ProgramFolder);
    const auto done = BuildTotals(ctx.db, engine, ctx.folders.DataFolder, {"VALEA MARE", "Prahova"},
                                  {"Deal", 0}, 2011, false);
    // done must hold a result, because its path is used for the copy and the conversion.
    QVERIFY(done);
    // BRAZDA_DOCUMENTS_OUT keeps the filled workbook for a look at it.
    if (const QString keep = qEnvironmentVariable("BRAZDA_DOCUMENTS_OUT"); !keep.isEmpty())
        QFile::copy(done->path, QDir(keep).filePath("totaluri.xlsx"));
    // Marker places are read from the template file. They are then matched to the filled
    // workbook's CSV cells by row and column alone.
    m_places = placesOf(QDir(ctx.folders.DataFolder).filePath(TemplateFileName(Template::Total)));

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // UserInstallation points LibreOffice at a throwaway profile inside m_dir, so the user's own
    // profile is neither used nor changed. The output lands in csv/ with one file per sheet, named
    // <base>-<sheet name>.csv, as the loop below expects.
    p.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(m_dir.filePath("profile")).toString(),
                      "--headless", "--norestore", "--convert-to",
                      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                      "--outdir", m_dir.filePath("csv"), done->path});
    // Allows up to three minutes. The channels are merged, so a failing exit shows LibreOffice's
    // own output in the message.
    QVERIFY(p.waitForFinished(180000));
    QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    const QString base = QFileInfo(done->path).completeBaseName();
    Workbook book;
    // The filled workbook is opened only for its sheet count and sheet names, which locate each
    // CSV.
    book.open(done->path);
    for (int s = 1; s <= book.sheetCount(); ++s) {
        QFile f(m_dir.filePath("csv/" + base + "-" + book.sheetName(s) + ".csv"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        m_sheets.insert(s, parseCsv(QString::fromUtf8(f.readAll())));
    }
}

void TestTotalsWorkbook::cleanupTestCase()
{
    m_progress.reset();
    m_t.reset();
}

QString TestTotalsWorkbook::shown(int sheet, const QString &marker) const
{
    // A marker absent from the template falls back to row 0. This returns a non-empty, non-numeric
    // text, so either branch of the check fails and names the marker.
    const auto place = m_places.value(sheet).value(marker, {0, 0});
    if (place.first == 0)
        return QStringLiteral("(no cell for %1)").arg(marker);
    // CSV rows and columns are 0-based while places are 1-based, hence the minus one.
    return m_sheets.value(sheet).value(place.first - 1).value(place.second - 1);
}

void TestTotalsWorkbook::everyChapterTotalEqualsThePlainSum_data()
{
    QTest::addColumn<int>("sheet");
    // One data row per totals sheet, named after its table and carrying the sheet number.
    for (const TotalsSheet &s : TotalsSheets())
        QTest::newRow(qPrintable(s.table)) << s.sheet;
}

void TestTotalsWorkbook::everyChapterTotalEqualsThePlainSum()
{
    QFETCH(int, sheet);
    const TotalsSheet *s = nullptr;
    // Looks up the sheet's descriptor by number. If two entries share a number, the last one wins.
    for (const TotalsSheet &t : TotalsSheets())
        if (t.sheet == sheet)
            s = &t;
    QVERIFY(s);
    int checked = 0, nonZero = 0;
    for (const TotalsFamily &f : s->families) {
        for (int n = 1; n <= s->rows; ++n) {
            // The column name is the family's column prefix followed by the row number. For prefix
            // S and row 4 the query sums S4 over the sheet's table and the shared restriction.
            // COALESCE turns an empty match into 0.
            const qint64 sum = m_t->ctx.db
                                   .scalar(QStringLiteral("SELECT COALESCE(SUM(%1%2), 0) FROM %3 WHERE %4")
                                               .arg(f.column)
                                               .arg(n)
                                               .arg(s->table, m_restriction))
                                   .toLongLong();
            const QString cell = shown(sheet, f.marker + QString::number(n));
            const QString what =
                QStringLiteral("%1%2: sheet shows '%3', SUM is %4").arg(f.marker).arg(n).arg(cell).arg(sum);
            if (sum == 0) {
                // A zero total must appear as a blank cell, not as "0".
                QVERIFY2(cell.trimmed().isEmpty(), qPrintable(what));
            } else {
                bool ok = false;
                const double v = cell.toDouble(&ok);
                QVERIFY2(ok, qPrintable(what));
                // The shown value is scaled back by the family's divisor and rounded before the
                // integer comparison. With divisor 100, "123.45" gives 12345.
                QVERIFY2(std::llround(v * f.divisor) == sum, qPrintable(what));
                ++nonZero;
            }
            ++checked;
        }
    }
    // Confirms that every family and row pair was visited.
    QCOMPARE(checked, s->rows * int(s->families.size()));
    // More than half the cells must carry non-zero totals, so the test cannot pass on mostly empty
    // data.
    QVERIFY(nonZero > checked / 2);
}

void TestTotalsWorkbook::buildingsByMaterialEqualTheirPlainCounts()
{
    // Indexed by the workbook's row 1 to 12. Index 0 is unused.
    qint64 count[13] = {}, area[13] = {};
    // Buildings a) to d): area S1, S4, S7, S10, material in the next column.
    for (int b : {1, 4, 7, 10}) {
        for (int m = 0; m <= 6; ++m) {
            // Material codes 1 to 5 count in their own row. Codes 0 and 6 both count in row 4, so
            // m = 6 adds to index 4.
            const int pair = (m >= 1 && m <= 5) ? m : 4;
            // Counts the buildings with a positive area in S{b} whose material column S{b+1}
            // equals m, and sums those areas. For b = 7 that is area S7 with material S8.
            QSqlQuery q = m_t->ctx.db.query(
                QStringLiteral(
                    "SELECT COUNT(*), COALESCE(SUM(S%1), 0) FROM Cap11 WHERE %2 AND S%1 > 0 AND S%3 = %4")
                    .arg(b)
                    .arg(m_restriction)
                    .arg(b + 1)
                    .arg(m));
            QVERIFY(q.next());
            count[pair] += q.value(0).toLongLong();
            area[pair] += q.value(1).toLongLong();
        }
    }
    // Rows 13 to 19 of Cap11 map directly onto indices 6 to 12, so row 13 fills index 6. Each gets
    // the count of positive entries and their sum.
    for (int row = 13; row <= 19; ++row) {
        QSqlQuery q = m_t->ctx.db.query(
            QStringLiteral("SELECT COUNT(*), COALESCE(SUM(S%1), 0) FROM Cap11 WHERE %2 AND S%1 > 0")
                .arg(row)
                .arg(m_restriction));
        QVERIFY(q.next());
        count[row - 7] = q.value(0).toLongLong();
        area[row - 7] = q.value(1).toLongLong();
    }
    for (int m = 1; m <= 12; ++m) {
        const QString t = shown(BuildingsSheet, QStringLiteral("#T%1").arg(m));
        const QString s = shown(BuildingsSheet, QStringLiteral("#S%1").arg(m));
        // A blank cell counts as 0. Areas are compared in hundredths, so "12.5" must equal 1250.
        QCOMPARE(t.trimmed().isEmpty() ? 0 : t.toLongLong(), count[m]);
        QCOMPARE(s.trimmed().isEmpty() ? 0 : std::llround(s.toDouble() * 100), area[m]);
    }
}

QTEST_GUILESS_MAIN(TestTotalsWorkbook)
#include "tst_totalsworkbook.moc"
