// The statistical form "R.AGR." on a commune counted by hand: three households of type 1 (one
// cancelled), one of type 2, one each of types 3 and 4; the cells of the form and the document
// read back through LibreOffice.
#include "chapters/chapterstore.h"
#include "households/householdfixture.h"
#include "reports/statform.h"
#include "support/testfolders.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The slots read one fixed commune built by initTestCase: six households across types 1 to 4, one
// of them cancelled. Values for 2012 and for unreported rows are stored too, so the counts in
// cells_data also show what the form leaves out.
class TestStatForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cells_data();
    void cells();
    void everyCellOnce();
    void documentReadBack();

private:
    // Loads what the household already has for that chapter and year, sets one row of the
    // chapter's first family, and stores it back. Several rows can therefore build up for the same
    // household and year.
    void store(qint64 idid, int year, const QString &chapter, int row, qint64 value);
    std::unique_ptr<TestContext> m_t;
    std::unique_ptr<RecordedProgress> m_progress;
    StatFormHeading m_heading{"VALEA MARE", "1234567", "ARGES", 3};
};

void TestStatForm::store(qint64 idid, int year, const QString &chapter, int row, qint64 value)
{
    const Chapter &c = *ChapterCatalogue::instance().chapter(chapter);
    ChapterData d = LoadChapter(m_t->ctx.db, c, idid, year);
    d.setValue(c.families.first().name, row, value);
    StoreChapter(m_t->ctx.db, d, idid, year);
}

void TestStatForm::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    m_progress = std::make_unique<RecordedProgress>();
    AppContext &ctx = m_t->ctx;
    QList<qint64> h;
    // h[0] to h[2] are type 1, h[3] type 2, h[4] type 3 and h[5] type 4.
    MakeVolume(ctx, Vol("Deal", 1, 1), {1, 2, 3}, &h);
    MakeVolume(ctx, Vol("Deal", 2, 1), {1}, &h);
    MakeVolume(ctx, Vol("Deal", 3, 1), {1}, &h);
    MakeVolume(ctx, Vol("Deal", 4, 1), {1}, &h);
    QCOMPARE(h.size(), 6);
    // Cancels h[2]; its values must count in no cell, and its position is not counted either.
    ctx.db.exec("UPDATE Identificare SET ANULAT = 'DA' WHERE IDID = ?", {h[2]});
    // Chapter 9 row 01 (N1) in 2011: 2 + 3 in column 1, the cancelled household's 100 nowhere.
    const qint64 n1[] = {2, 3, 100, 5, 7, 11};
    // Traced in cells_data: column 1 is 2 + 3 = 5 (type 1 without the cancelled 100), column 2 is
    // 5 (type 2), and column 3 is 7 + 11 = 18 (types 3 and 4).
    for (int i = 0; i < 6; ++i)
        store(h[i], 2011, "9", 1, n1[i]);
    store(h[0], 2012, "9", 1, 50); // another year
    // Row 61 of the type 4 household alone: C3L61 is 1 and C1L61 is 0.
    store(h[5], 2011, "9", 61, 1);
    // Chapter 11 rows 13 (stables) and 17 (sheds), hundredths of square metres.
    store(h[0], 2011, "11", 13, 1250);
    store(h[1], 2011, "11", 13, 100);
    store(h[2], 2011, "11", 13, 9900); // cancelled
    store(h[4], 2011, "11", 17, 20000);
    store(h[5], 2011, "11", 18, 500); // garages are not reported
}

void TestStatForm::cleanupTestCase()
{
    m_progress.reset();
    m_t.reset();
}

void TestStatForm::cells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    QTest::newRow("year") << "[AN]"
                          << "2011";
    QTest::newRow("town hall") << "[UAT]"
                               << "VALEA MARE";
    QTest::newRow("fiscal code") << "[CF]"
                                 << "1234567";
    QTest::newRow("county") << "[JUDET]"
                            << "ARGES";
    QTest::newRow("fourth county") << "[CS]"
                                   << "04";
    // Positions counted by type: three of type 1 minus the cancelled one gives 2, and types 3 and
    // 4 share one cell, giving 2.
    QTest::newRow("positions type 1, one cancelled") << "[001]"
                                                     << "2";
    QTest::newRow("positions type 2") << "[002]"
                                      << "1";
    QTest::newRow("positions types 3 and 4") << "[003]"
                                             << "2";
    QTest::newRow("machinery row 1 column 1") << "[C1L1]"
                                              << "5";
    QTest::newRow("machinery row 1 column 2") << "[C2L1]"
                                              << "5";
    QTest::newRow("machinery row 1 column 3") << "[C3L1]"
                                              << "18";
    QTest::newRow("machinery row 61 column 3") << "[C3L61]"
                                               << "1";
    QTest::newRow("machinery none") << "[C1L61]"
                                    << "0";
    QTest::newRow("stables column 1") << "[C1R1]"
                                      << "13.50";
    QTest::newRow("stables column 2") << "[C2R1]"
                                      << "0.00";
    QTest::newRow("sheds column 3") << "[C3R5]"
                                    << "200.00";
}

void TestStatForm::cells()
{
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    const auto pairs = StatisticalFormPairs(m_t->ctx.db, m_heading, 2011);
    for (const auto &p : pairs)
        if (p.first == cell) {
            QCOMPARE(p.second, expected);
            return;
        }
    QFAIL(qPrintable(cell + " is missing"));
}

void TestStatForm::everyCellOnce()
{
    const auto pairs = StatisticalFormPairs(m_t->ctx.db, m_heading, 2011);
    QSet<QString> names;
    for (const auto &p : pairs)
        names << p.first;
    QCOMPARE(names.size(), pairs.size());
    // Every name is distinct, and 206 cells come out in total; the first 5 are the heading cells
    // and the next 3 the position counts listed in cells_data.
    QCOMPARE(pairs.size(), 5 + 3 + 183 + 15);
    // The carried form holds every one of them.
    QFile model(":/rtf/RAgr.rtf");
    QVERIFY(model.open(QIODevice::ReadOnly));
    const QByteArray rtf = model.readAll();
    for (const QString &n : names)
        QVERIFY2(rtf.contains(n.toLatin1()), qPrintable(n));
}

void TestStatForm::documentReadBack()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        if (qEnvironmentVariable("CI") == "true")
            QFAIL("LibreOffice (soffice) is missing; scripts/install-deps.sh installs "
                  "libreoffice-writer-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    QTemporaryDir dir;
    // The result is named from the RapStat prefix, and the intermediate Statistic0.rtf must be
    // gone once it is built.
    const QString document = BuildStatisticalForm(m_t->ctx.db, m_heading, 2011,
                                                  dir.filePath("Statistic0.rtf"), dir.filePath("RapStat"));
    QCOMPARE(document, dir.filePath("RapStat0.rtf"));
    QVERIFY(!QFileInfo::exists(dir.filePath("Statistic0.rtf")));
    QVERIFY(!m_progress->visible);
    if (const QString keep = qEnvironmentVariable("BRAZDA_DOCUMENTS_OUT"); !keep.isEmpty())
        QFile::copy(document, QDir(keep).filePath("statistic.rtf"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice,
            {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(), "--headless",
             "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.path(), document});
    QVERIFY(p.waitForFinished(180000));
    QFile f(dir.filePath("RapStat0.txt"));
    QVERIFY2(f.open(QIODevice::ReadOnly), p.readAll().constData());
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Returns the line skip places below the first line whose trimmed text equals label. When no
    // such line exists it returns a "(no line …)" text, so the comparison fails with a readable
    // value.
    auto after = [&](const QString &label, int skip) -> QString {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed() == label)
                return lines.value(i + skip).trimmed();
        return QStringLiteral("(no line %1)").arg(label);
    };
    // Cells follow their row's label and code: column 1, 2, 3.
    QCOMPARE(after("Grajduri", 2), QStringLiteral("13.50"));
    QCOMPARE(after("Grajduri", 3), QStringLiteral("0.00"));
    QCOMPARE(after("Remize, soproane", 4), QStringLiteral("200.00"));
    QVERIFY(lines.join('\n').contains(QStringLiteral("Anul 2011")));
    // No cell placeholder starting with "[C" may be left in the text.
    QVERIFY(!lines.join('\n').contains(QStringLiteral("[C")));
}

QTEST_GUILESS_MAIN(TestStatForm)
#include "tst_statform.moc"
