// The register printout of one household read back through LibreOffice as text: a household at
// position 1234 without a 2011 record of chapter 3, with 20 parcels, 16 members and 16 forest
// rows. Each year's values stand under their year, every parcel is printed once (on the form or
// on the continuation sheet), every member and forest row once, names keep their diacritics and
// no value changes the document's structure.
#include "chapters/chapterstore.h"
#include "households/memberfixture.h"
#include "reports/registerprintout.h"
#include "support/testfolders.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Every slot reads the one household that initTestCase builds, and cleanupTestCase drops it. Tests
// that write files put them in m_dir, and documentReadBack turns the RTF into text with convert.
class TestRegisterPrintout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void yearsStandUnderTheirYear_data();
    void yearsStandUnderTheirYear();
    void positionPrintsWhole();
    void everyParcelOnce_data();
    void everyParcelOnce();
    void documentReadBack();
    void twoPagesLeaveOutTheLaterChapters();
    void progressNamesEachChapterThenTheDocument_data();
    void progressNamesEachChapterThenTheDocument();

private:
    // Runs soffice headless to turn the RTF into UTF-8 text under m_dir/txt. It returns an empty
    // string if the run takes over three minutes, exits with a non-zero code or leaves no output
    // file, so callers can check for emptiness alone.
    QString convert(const QString &rtf);
    std::unique_ptr<TestContext> m_t;
    // Id of the single household made in initTestCase; every collect and write call uses it.
    qint64 m_idid = 0;
    // Holds the LibreOffice profile, the converted text and the written documents, and goes away
    // with the test object.
    QTemporaryDir m_dir;
    // Empty when no soffice is found on the search path; documentReadBack then skips, or fails
    // under CI.
    QString m_soffice;
};

void TestRegisterPrintout::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    AppContext &ctx = m_t->ctx;
    // One household at position 1234. documentReadBack expects its continuation sheet to be headed
    // "loc. Măgura TIP 1 Vol. 3 Poz. 1234".
    const QList<qint64> ids = MakeHouseholds(ctx, QStringLiteral("Măgura"), 1, 3, {1234});
    m_idid = ids.first();
    const QString year = QStringLiteral("2012");
    // The head's name carries Ș and Ă so the read-back can show that diacritics survive the RTF.
    NameHead(ctx, m_idid, QStringLiteral("ȘTEFĂNESCU"), QStringLiteral("Ion"), QString(), year);
    MemberStore members(ctx, m_idid, year);
    // Members 2 to 16 are MEMBRU02 to MEMBRU16. The zero padding keeps each name from being a
    // substring of another, so text.count finds each one exactly once. With the head that makes 16
    // members, two more than the form holds.
    for (int k = 2; k <= 16; ++k)
        members.AddMember(Person(QStringLiteral("MEMBRU%1").arg(k, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("Ana"), QStringLiteral("neinrudit"), k));
    // Twenty parcels, Tarla01 to Tarla20, with RAND equal to n. The padding stops "Tarla1" from
    // also matching Tarla10 to Tarla19 when the printout is counted.
    for (int n = 1; n <= 20; ++n)
        ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, CATEG, SUPIN, SUPEX) "
                    "VALUES (?, 2012, ?, ?, ?, ?, 1, ?, ?)",
                    {m_idid, n, QStringLiteral("Tarla%1").arg(n, 2, 10, QLatin1Char('0')), QString::number(n),
                     "7", n * 10000 + 2345, 0});
    // Renames forest rows 1 to 16 to Padure01 to Padure16; the CASE adds the leading zero below
    // 10. Being an UPDATE, it only touches Cap2c rows that already exist for the household.
    ctx.db.exec("UPDATE Cap2c SET PROPRIET = CASE WHEN RAND < 10 THEN 'Padure0' ELSE 'Padure' END || RAND, "
                "TOTAL = RAND * 10000 "
                "WHERE IDID = ? AND RAND <= 16",
                {m_idid});
    // Chapter 3 row 05 in 2010, 2012 and 2013; no record at all for 2011.
    const Chapter &cap3 = *ChapterCatalogue::instance().chapter("3");
    // Area pairs traced in yearsStandUnderTheirYear: 11234 prints as 1 hectare and 12.34 ares, and
    // 33300 as 3 hectares and 33 ares.
    const QList<QPair<int, qint64>> areas{{2010, 11234}, {2012, 33300}, {2013, 44400}};
    for (const auto &a : areas) {
        ChapterData d(cap3);
        d.setValue("S", 5, a.second);
        StoreChapter(ctx.db, d, m_idid, a.first);
    }
    // Removes the 2011 row entirely, so the 2011 column is tested for a missing record rather than
    // a stored zero.
    ctx.db.exec("DELETE FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {m_idid});
    // The note holds RTF braces and a \par control word. documentReadBack expects to find it
    // verbatim, which shows the text did not become document structure.
    StoreMentions(ctx.db, "Cap13", m_idid, {QStringLiteral("Nota {\\b INJECTAT} \\par sfarsit")});

    m_soffice = QStandardPaths::findExecutable("soffice");
}

void TestRegisterPrintout::cleanupTestCase()
{
    m_t.reset();
}

QString TestRegisterPrintout::convert(const QString &rtf)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A profile inside the temporary directory keeps the conversion apart from any user profile of
    // LibreOffice.
    p.start(m_soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(m_dir.filePath("profile")).toString(),
                        "--headless", "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                        m_dir.filePath("txt"), rtf});
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return QString();
    // LibreOffice names its output after the input's base name with a .txt suffix, placed in the
    // outdir given above.
    QFile f(m_dir.filePath("txt/" + QFileInfo(rtf).completeBaseName() + ".txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void TestRegisterPrintout::yearsStandUnderTheirYear_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Going by the row names, the digit after H (hectares) or A (ares) picks the year column, 1
    // for 2010 through 5 for 2014, and 05 is the row. A year with no record, or no value, prints
    // as a single space.
    QTest::newRow("2010 hectares") << ".C3H105."
                                   << "1";
    QTest::newRow("2010 ares") << ".C3A105."
                               << "12.34";
    QTest::newRow("2011 missing") << ".C3H205."
                                  << " ";
    QTest::newRow("2011 ares missing") << ".C3A205."
                                       << " ";
    QTest::newRow("2012 hectares") << ".C3H305."
                                   << "3";
    QTest::newRow("2012 ares") << ".C3A305."
                               << "33";
    QTest::newRow("2013 hectares") << ".C3H405."
                                   << "4";
    QTest::newRow("2014 empty") << ".C3H505."
                                << " ";
}

void TestRegisterPrintout::yearsStandUnderTheirYear()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Printout for 2012 with the default layout; the year columns around it must still show 2010,
    // 2011, 2013 and 2014.
    const RegisterContent c = CollectRegisterContent(m_t->ctx.db, m_idid, 2012, {}, "Prahova");
    QVERIFY(c.pairs.contains(name));
    QCOMPARE(c.pairs.value(name), expected);
}

void TestRegisterPrintout::positionPrintsWhole()
{
    const RegisterContent c = CollectRegisterContent(m_t->ctx.db, m_idid, 2012, {}, "Prahova");
    // The position is split over three placeholders that join back into 1234, with the last one
    // holding a single digit.
    QCOMPARE(c.pairs.value("#P1") + c.pairs.value("#P2") + c.pairs.value("#P3"), QStringLiteral("1234"));
    QCOMPARE(c.pairs.value("#P3"), QStringLiteral("4"));
    // Of 16 members and 16 forest rows, two of each do not fit on the form and are carried in
    // these lists.
    QCOMPARE(c.moreMembers.size(), 2);
    QCOMPARE(c.moreForests.size(), 2);
}

void TestRegisterPrintout::everyParcelOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onForm");
    // from sets layout.continuationFrom and onForm is how many parcels stay on the form. A start
    // beyond the form still leaves 14 there, and a start of 1 moves all 20 to the continuation.
    QTest::newRow("continuation from 15") << 15 << 14;
    QTest::newRow("continuation from 18, beyond the form") << 18 << 14;
    QTest::newRow("continuation from 5") << 5 << 4;
    QTest::newRow("continuation from 1") << 1 << 0;
}

void TestRegisterPrintout::everyParcelOnce()
{
    QFETCH(int, from);
    QFETCH(int, onForm);
    RegisterLayout layout;
    layout.continuationFrom = from;
    const RegisterContent c = CollectRegisterContent(m_t->ctx.db, m_idid, 2012, layout, "Prahova");
    QStringList seen;
    // Form rows up to onForm must hold parcels in order; every later row must be a single space.
    for (int n = 1; n <= FormRows; ++n) {
        const QString tarla = c.pairs.value(QStringLiteral(".C2BA%1.").arg(n));
        if (n <= onForm)
            seen << tarla;
        else
            QCOMPARE(tarla, QStringLiteral(" "));
    }
    for (const ContinuationParcel &p : c.continuation)
        seen << p.tarla;
    QStringList all;
    for (int n = 1; n <= 20; ++n)
        all << QStringLiteral("Tarla%1").arg(n, 2, 10, QLatin1Char('0'));
    // Form rows followed by continuation rows must give all 20 parcels in order, none missing and
    // none twice.
    QCOMPARE(seen, all);
    QCOMPARE(c.continuation.size(), 20 - onForm);
    if (!c.continuation.isEmpty())
        QCOMPARE(c.continuation.first().rand, QStringLiteral("%1").arg(onForm + 1, 2, 10, QLatin1Char('0')));
}

void TestRegisterPrintout::documentReadBack()
{
    // With CI=true a missing LibreOffice is a failure; anywhere else the test is skipped.
    if (m_soffice.isEmpty()) {
        if (qEnvironmentVariable("CI") == "true")
            QFAIL("LibreOffice (soffice) is missing; scripts/install-deps.sh installs "
                  "libreoffice-writer-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    AppContext &ctx = m_t->ctx;
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    engine.setTownHall(QStringLiteral("BRAZDA"));
    const QString path = m_dir.filePath("POZ0.rtf");
    const RegisterPrintoutFiles files = WriteRegisterPrintout(ctx.db, engine, ctx.folders.DataFolder, m_idid,
                                                              2012, {}, "Prahova", path, false);
    QCOMPARE(files.document, path);
    // Twenty parcels are more than the form holds, so a continuation workbook must be written next
    // to the document.
    QVERIFY(files.continuation && QFileInfo::exists(files.continuation->path));
    const QString text = convert(path);
    // BRAZDA_DOCUMENTS_OUT keeps the printout and its continuation sheet for a look at them.
    if (const QString keep = qEnvironmentVariable("BRAZDA_DOCUMENTS_OUT"); !keep.isEmpty()) {
        QFile::copy(path, QDir(keep).filePath("registru.rtf"));
        QFile::copy(files.continuation->path, QDir(keep).filePath("alonja.xlsx"));
    }
    QVERIFY2(!text.isEmpty(), "LibreOffice did not convert the printout");

    // Every member once: the head and 13 on the form, the last two on the continuation page (the
    // head's name also heads the identification).
    QCOMPARE(text.count(QStringLiteral("ȘTEFĂNESCU Ion")), 2);
    for (int k = 2; k <= 16; ++k)
        QVERIFY2(text.count(QStringLiteral("MEMBRU%1 Ana").arg(k, 2, 10, QLatin1Char('0'))) == 1,
                 qPrintable(QString::number(k)));
    for (int k = 1; k <= 16; ++k)
        QVERIFY2(text.count(QStringLiteral("Padure%1").arg(k, 2, 10, QLatin1Char('0'))) == 1,
                 qPrintable(QString::number(k)));
    // Parcels 1 to 14 on the form, 15 to 20 on the continuation sheet alone.
    Workbook sheet;
    sheet.open(files.continuation->path);
    QString sheetText;
    // Joins every cell of the sheet, each followed by '|', so the checks below can match whole
    // cells.
    for (int r = 1; r <= sheet.lastRow(); ++r)
        for (int col = 1; col <= sheet.lastColumn(); ++col)
            sheetText += sheet.cell(r, col).toString() + QLatin1Char('|');
    for (int n = 1; n <= 20; ++n) {
        const QString tarla = QStringLiteral("Tarla%1").arg(n, 2, 10, QLatin1Char('0'));
        // Exact counts rely on the zero-padded parcel names: each parcel appears in exactly one of
        // the two documents.
        QCOMPARE(text.count(tarla), n <= 14 ? 1 : 0);
        QCOMPARE(sheetText.count(tarla), n <= 14 ? 0 : 1);
    }
    // The '|' on both sides make this match only a cell whose whole text is 20.
    QVERIFY(sheetText.contains(QStringLiteral("|20|")));
    // The town hall and the household the sheet continues head it.
    QVERIFY(sheetText.startsWith(QStringLiteral("PRIMARIA BRAZDA|")));
    QVERIFY(sheetText.contains(QStringLiteral("loc. Măgura TIP 1 Vol. 3 Poz. 1234 - ȘTEFĂNESCU Ion|")));
    QVERIFY(text.contains(QStringLiteral("Măgura")));
    QVERIFY(text.contains(QStringLiteral("Nota {\\b INJECTAT} \\par sfarsit")));
    // No placeholder of the form is left, whatever the household lacks.
    static const QRegularExpression left(QStringLiteral("(#[A-Z][A-Z0-9]+)|(\\.[A-Z0-9]+[0-9][.\\]])"));
    const QRegularExpressionMatch m = left.match(text);
    QVERIFY2(!m.hasMatch(), qPrintable(m.captured(0)));
}

void TestRegisterPrintout::twoPagesLeaveOutTheLaterChapters()
{
    RegisterLayout layout;
    layout.twoPages = true;
    const RegisterContent c = CollectRegisterContent(m_t->ctx.db, m_idid, 2012, layout, "Prahova");
    // With two pages, chapter 4 stops after row 17, and chapter 9 and the observations are not
    // collected at all.
    QVERIFY(c.pairs.contains(".C4H117."));
    QVERIFY(!c.pairs.contains(".C4H118."));
    QVERIFY(!c.pairs.contains(".C9101."));
    QVERIFY(!c.pairs.contains(".OBS2."));
}

void TestRegisterPrintout::progressNamesEachChapterThenTheDocument_data()
{
    QTest::addColumn<bool>("twoPages");
    QTest::addColumn<QStringList>("texts");
    // A two-page printout reads only the chapters through 4a. Both layouts end with the step that
    // fills the document.
    const QStringList first{"Cap.1...", "Cap.2a)...", "Cap.2b)...", "Cap.2c)...", "Cap.3...", "Cap.4a)..."};
    const QStringList later{"Cap.4b)...",   "Cap.4C)...",   "Cap.5a)...", "Cap.5b)...", "Cap.5c)...",
                            "Cap.5d)...",   "Cap.6...",     "Cap.7...",   "Cap.8...",   "Cap.9...",
                            "Cap.10 a)...", "Cap.10 b)...", "Cap.11...",  "Cap.12...",  "Cap.13..."};
    QTest::newRow("whole register") << false << first + later + QStringList{"Completez documentul..."};
    QTest::newRow("first two pages") << true << first + QStringList{"Completez documentul..."};
}

// The clerk sees which chapter is being read and then the document being written, the bar
// filled by the document's lines.
void TestRegisterPrintout::progressNamesEachChapterThenTheDocument()
{
    QFETCH(bool, twoPages);
    QFETCH(QStringList, texts);
    // Records the texts, the maximum and the final position that the printout reports while it is
    // written.
    RecordedProgress progress;
    RegisterLayout layout;
    layout.twoPages = twoPages;
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const RegisterPrintoutFiles files =
        WriteRegisterPrintout(m_t->ctx.db, engine, m_t->ctx.folders.DataFolder, m_idid, 2012, layout,
                              "Prahova", m_dir.filePath("progress.rtf"), false);
    QVERIFY(!files.document.isEmpty());
    QCOMPARE(progress.texts, texts);
    // The bar is driven by the document's lines, so its maximum exceeds 100 and it must end full.
    QVERIFY(progress.maximum > 100);
    QCOMPARE(progress.position, progress.maximum);
}

QTEST_GUILESS_MAIN(TestRegisterPrintout)
#include "tst_registerprintout.moc"
