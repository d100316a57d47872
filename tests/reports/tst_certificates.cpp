// Certificates: the chapter texts of a household, the models made from the base template, the
// issuing with its numbers, and every issued certificate read back by LibreOffice Writer.
#include "../households/windowscript.h"
#include "certificatefixture.h"
#include "db/writing.h"
#include "documents/rtfreplace.h"
#include "documents/rtftext.h"
#include "files/documents.h"
#include "history/changelog.h"
#include "reports/certificateledger.h"
#include "reports/certificates.h"
#include "reports/certificatetexts.h"
#include "reports/ui/adeverintaf.h"
#include "reports/ui/defadev.h"
#include "support/testfolders.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/numericedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every box but the income, then the income: the whole household on one certificate.
NewCertificateType everyChapter(const QString &name)
{
    // Each call builds a fresh definition, so the same helper can make several types that differ
    // only by name, as the LibreOffice case does with three of them.
    NewCertificateType def;
    def.name = name;
    def.serveste = QString::fromUtf8("Agenția de plăți");
    // A duty of 2 lei is kept above the 0.5 lei limit below which the model drops its stamp duty
    // line, so every certificate of this type prints the collected duty.
    def.taxa = 2;
    // One index per entry of ChapterBoxes(), in order, so the chosen boxes follow the list order
    // and the income comes last.
    for (int i = 0; i < ChapterBoxes().size(); ++i)
        def.boxes << i;
    return def;
}

// Returns an empty string when the file cannot be opened, so a missing output shows up as a failed
// contains() rather than an exception.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The document files are read as UTF-8; the model and certificate checks compare against plain
    // ASCII or UTF-8 literals.
    return QString::fromUtf8(f.readAll());
}

// The document as a reader sees it: blanks of any kind as one blank.
QString normalised(QString text)
{
    text.replace(QChar(0xA0), QLatin1Char(' '));
    return text.simplified();
}

// The APIA certificate a clerk asks for the household's titular.
CertificateRequest apiaRequest(qint64 idid, const QString &year)
{
    // The request names the household's titular exactly as the window's Titular combo lists it, so
    // requests built here and requests made through the window produce the same texts.
    CertificateRequest req;
    req.idid = idid;
    req.year = year;
    req.typeName = "APIA";
    req.titular = "POPESCU I. Ion";
    req.serveste = "x";
    req.intocmit = "y";
    return req;
}

} // namespace

// The chapter text cases share one household built on first use; every other case builds its own
// TestContext, so no state leaks between them.
class TestCertificates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chapterTexts_data();
    void chapterTexts();
    void householdWithoutData();
    // Drops the shared context after the last row, whatever order the other cases ran in.
    void cleanupTestCase() { m_shared.reset(); }
    void incomeFollowsTheSemester();
    void manyParcelsGetNoBlankRows();
    void modelHoldsTownHallAndChapterLines();
    void addTypeKeepsNoRowWithoutModel();
    void numbersAreTakenOnlyWhenIssued();
    void typedNumberContinuesThePaperNumbering();
    void animalsOfTheFirstSemesterAloneAreToldFromJuly();
    void failedIssueTakesNoNumber();
    void issueCancelledByTheServerRunsAgain_data();
    void issueCancelledByTheServerRunsAgain();
    void windowChecksBeforeIssuing();
    void twoProcessesNeverShareANumber();
    void certificatesReadByLibreOffice();

private:
    // The household of the text cases, made once.
    std::unique_ptr<TestContext> m_shared;
    // Valid only once the first chapterTexts row has created m_shared; no other case reads it.
    CertificateHousehold m_household;
    // Runs LibreOffice headless to convert files; on failure it writes the process output to
    // failure, which must not be null.
    bool soffice(const QString &profile, const QStringList &files, const QString &format,
                 const QString &outDir, QString *failure);
};

void TestCertificates::chapterTexts_data()
{
    // Each row pairs a placeholder with the plain text expected for it; chapterTexts RTF-escapes
    // that text before comparing.
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("text");
    QTest::newRow("land of chapter 2a")
        << "[CAP2A]"
        << "Teren arabil: 1 ha 23.45 ari, din care: intravilan 23.45 ari si extravilan 1 ha 0.00 ari; "
           "Total agricol: 1 ha 23.45 ari, din care: intravilan 23.45 ari si extravilan 1 ha 0.00 ari; "
           "Constructii: 8.00 ari, din care: intravilan 8.00 ari si extravilan nu detine; "
           "Teren neagricol: 8.00 ari, din care: intravilan 8.00 ari si extravilan nu detine; "
           "Suprafata totala: 1 ha 31.45 ari, din care: intravilan 31.45 ari si extravilan 1 ha 0.00 ari; ";
    // The same 1 ha 23.45 ari of arable land as the row above, given in hectares rounded to two
    // places.
    QTest::newRow("chapter 2a in hectares") << "[CAP2AR1]"
                                            << "1.23 ha";
    // Built from the same land: 31.45 ari inside the village become 0.31 ha, 8.00 ari of buildings
    // 0.08 ha.
    QTest::newRow("chapter 2a summary")
        << "[CAP2AREZUMAT]"
        << "0.31 ha intravilan, din care 0.08 ha curti-constructii, teren extravilan 1.00 ha.";
    QTest::newRow("owned parcel with an act") << ".ACT2."
                                              << "Titlu de proprietate nr.55/04.05.2001";
    QTest::newRow("owned parcel hectares") << ".H2."
                                           << "1";
    QTest::newRow("owned parcel ares") << ".A1."
                                       << "23.45";
    // A placeholder of a parcel row the household lacks still exists and holds a single blank.
    QTest::newRow("no third parcel") << ".P3."
                                     << " ";
    QTest::newRow("parcels total") << ".TOTAL."
                                   << "1.23";
    QTest::newRow("forest") << "[CAP2C]"
                            << "Proprietar: POPESCU Ion, unitatea de productie: nespecificata, unitatea "
                               "amenajistica: nespecificata, Suprafata totala: 50.00 ari din care in grupa "
                               "peste 20 de ani: 20.00 ari;";
    // This placeholder keeps a decimal comma where the others use a point.
    QTest::newRow("chapter 3 ares with comma") << "[CAP3CR4ARI]"
                                               << "25,48";
    QTest::newRow("chapter 3 whole hectares") << "[CAP3CR1HA]"
                                              << "1";
    QTest::newRow("greenhouses in square metres")
        << "[CAP4B]"
        << "Legume in sere si solarii - total exclusiv samanta: 25.50 mp; Tomate: 25.50 mp; ";
    QTest::newRow("scattered trees")
        << "[CAP5A]"
        << "Pomi fructiferi - total: pomi pe rod: 4 buc., pomi tineri: 2 buc.; Meri: pomi pe rod: 4 buc., "
           "pomi "
           "tineri: 2 buc.; - Jonathan: pomi pe rod: 4 buc., pomi tineri: 2 buc.; ";
    QTest::newRow("animals of the first semester, bees in families")
        << "[CAP7]"
        << "Bovine total: 2 capete; Bovine sub 1 an - total: 2 capete; - bovine femele sub 1 an: 2 capete; "
           "Pasari - total din care: 20 capete; Familii de albine: 1 familie; ";
    QTest::newRow("bee rows of chapter 8 in families")
        << "[CAP8]"
        << "Bovine total existente la inceputul semestrului: 2 capete; Bovine total existente la sfarsitul "
           "semestrului: 2 capete; Familii de albine existente la inceputul semestrului: 1 "
           "familie; Familii de albine obtinute: 2 familii; Familii de albine existente la sf semestrului "
           "(72+...+75-76...-78): 3 familii; ";
    // The bare number of bee families under chapter 7, with no unit or text around it.
    QTest::newRow("bees for templates") << "[CAP7C72]"
                                        << "1";
    QTest::newRow("buildings, material 5 named, 0 unknown")
        << "[CAP11]"
        << "Numar case de locuit: 2, astfel: Imobilul 1: suprafata construita: 85.50 mp, material alte "
           "materiale data in folosinta din anul 1978; Imobilul 2: suprafata construita: 40.00 mp, material "
           "necunoscut data in folosinta din anul 1990; Grajduri: 25.00 mp; ";
    QTest::newRow("first house")
        << "[CASA1]"
        << "locuinta cu suprafata construita de 85.50 mp, din alte materiale, data in "
           "folosinta din anul 1978";
    QTest::newRow("changes of legal status") << "[CAP12]" << QString::fromUtf8("Vânzare teren 2009");
    // The fertiliser text repeats one suffix after three row names: the regex captures each whole
    // name and wraps it with a leading blank and the shared quantities, then the three pieces are
    // joined with nothing between.
    QTest::newRow("fertilisers")
        << "[CAP10B]"
        << QStringList{"Ingrasaminte chimice aplicate - total", "A. culturi arabile - total",
                       "Grau si secara"}
               .replaceInStrings(QRegularExpression("^(.*)$"),
                                 " \\1: total suprafata 80.00 ari, total cantitate 2 Kg  din care: Azotoase: "
                                 "suprafata 50.00 ari, cantitate 2 Kg ; Potasice: suprafata 30.00 ari;")
               .join(QString());
    // A 15 March date selects the first semester; 2385 is traced in incomeFollowsTheSemester.
    QTest::newRow("income of the first semester") << "[VENIT]"
                                                  << "2385 lei;";
    // The annual 2385 lei divided by 12 gives 198.75, printed rounded as 199.
    QTest::newRow("monthly income") << "[VENITLUNAR]"
                                    << "199 lei;";
}

void TestCertificates::chapterTexts()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, text);
    // The first row builds the shared household; later rows reuse it, and cleanupTestCase frees
    // it.
    if (!m_shared) {
        m_shared = std::make_unique<TestContext>();
        SetTownHall(m_shared->ctx);
        m_household = MakeCertificateHousehold(m_shared->ctx);
    }
    // A fresh text set per row, dated in March, so every placeholder comes from the first-semester
    // columns.
    CertificateTexts texts(m_shared->ctx.db, m_household.idid, m_household.year, QDate(2010, 3, 15));
    texts.BuildChapters();
    // Income is built after the chapters with the rates read from the context's settings.
    texts.BuildIncome(ReadIncomeRates(m_shared->ctx.settings));
    // Fails with the placeholder's name when the text set has no entry for it at all, before
    // comparing values.
    QVERIFY2(texts.has(placeholder), qPrintable(placeholder));
    // The expected text goes through the same escaping as the generated value so accents and RTF
    // control characters compare equal.
    QByteArray expected = RtfEscape(text);
    if (placeholder == "[CAP2B]")
        expected.replace("\n", " \\par ");
    // Both sides are read as Latin-1 so the escaped bytes compare one for one.
    QCOMPARE(QString::fromLatin1(texts.value(placeholder)), QString::fromLatin1(expected));
}

void TestCertificates::householdWithoutData()
{
    TestContext t;
    // A single household in one village, with no chapter data of its own.
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    // A parcel left by a deleted household, once leased to this one, is no lease of it.
    t.ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, CATEG, SUPIN, SUPEX, IDCINEL) "
                  "VALUES (?, 2010, 1, 1, 5000, 0, ?)",
                  {idid + 1000, idid});
    // An August date, so any semester reading comes from the second column.
    CertificateTexts texts(t.ctx.db, idid, "2010", QDate(2010, 8, 1));
    texts.BuildChapters();
    // The orphan row, owned by no household that exists, must add nothing to the leased-in total,
    // so that total matches the owned one.
    QCOMPARE(texts.value(".TOT2."), texts.value(".TOTAL."));
    texts.BuildIncome(ReadIncomeRates(t.ctx.settings));
    // The land, forest and similar chapters read " - nu detine." when empty, with a leading blank
    // and a full stop.
    for (const char *p : {"[CAP2A]", "[CAP2B]", "[CAP2C]", "[CAP3]", "[CAP4A]", "[CAP6]"})
        QCOMPARE(texts.value(p), QByteArray(" - nu detine."));
    // Trees, animals, machines and similar chapters end the empty text with a semicolon instead.
    for (const char *p : {"[CAP5A]", "[CAP7]", "[CAP8]", "[CAP9]", "[CAP10A]"})
        QCOMPARE(texts.value(p), QByteArray("- nu detine;"));
    QCOMPARE(texts.value("[CAP10B]"), QByteArray("- nu utilizeaza;"));
    QCOMPARE(texts.value("[CAP11]"), QByteArray("Case de locuit: nu detine; "));
    QCOMPARE(texts.value("[CAP13]"), QByteArray("nu prezinta."));
    QCOMPARE(texts.value("[VENIT]"), QByteArray("0 lei;"));
    // With no house recorded the first-house placeholder is absent, not blank.
    QVERIFY(!texts.has("[CASA1]"));
    // Parcel row placeholders exist up to row 50 even when empty, each holding one blank.
    QCOMPARE(texts.value(".H50."), QByteArray(" "));
    QCOMPARE(texts.value(".ACTA50."), QByteArray(" "));
}

void TestCertificates::incomeFollowsTheSemester()
{
    TestContext t;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateTexts march(t.ctx.db, h.idid, h.year, QDate(2010, 3, 1));
    // Income only; the chapter texts are not built for this check.
    march.BuildIncome(ReadIncomeRates(t.ctx.settings));
    // 0.2345 ha x 1000 + 1 ha x 500 + 2 cattle x 800 + 1 bee family x 50.5
    QCOMPARE(march.income(), 2385.0);
    CertificateTexts august(t.ctx.db, h.idid, h.year, QDate(2010, 8, 1));
    august.BuildIncome(ReadIncomeRates(t.ctx.settings));
    // From July the second-semester column is read: 3 cattle and 5 bee families, with 734.5 lei
    // from land, give 734.5 + 2400 + 252.5 = 3387.
    QCOMPARE(august.income(), 734.5 + 3 * 800 + 5 * 50.5);
    QCOMPARE(august.value("[VENIT]"), QByteArray("3387 lei;"));
    // 3387 / 12 is 282.25, printed rounded as 282.
    QCOMPARE(august.value("[VENITLUNAR]"), QByteArray("282 lei;"));
}

void TestCertificates::manyParcelsGetNoBlankRows()
{
    TestContext t;
    const qint64 idid = MakeHouseholds(t.ctx, "MORII", 1, 1, {1}).first();
    // Fifty-one owned parcels, one more than the 50 leased-in rows, each with 10000 in SUPEX,
    // category 3 and its own tarla and number.
    for (int r = 1; r <= 51; ++r)
        t.ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRPARC, CATEG, SUPEX) VALUES (?, 2010, ?, "
                      "?, ?, 3, ?)",
                      {idid, r, QStringLiteral("T%1").arg(r), QString::number(r), 10000});
    // No date is given here; only the owned-parcel table is built.
    CertificateTexts texts(t.ctx.db, idid, "2010");
    texts.BuildCap2b();
    // The 51st parcel still gets its own placeholders, so rows past 50 are written and not cut
    // off.
    QCOMPARE(texts.value(".P51."), QByteArray("51"));
    QCOMPARE(texts.value(".C51."), QByteArray("Fanete naturale"));
    // Each parcel's 10000 adds 1.00 to the total: 51 rows give 51.00.
    QCOMPARE(texts.value(".TOTAL."), QByteArray("51.00"));
    int blanks = 0;
    for (const RtfPair &p : texts.pairs())
        blanks += p.rtf == " " ? 1 : 0;
    QCOMPARE(blanks, 8 * 50); // only the leased-in rows, all 50 of them empty
}

void TestCertificates::modelHoldsTownHallAndChapterLines()
{
    TestContext t;
    SetTownHall(t.ctx);
    // The base template is extracted into the data folder before any type can be added from it.
    QVERIFY(ExtractCertificateTemplate(t.folders.dataFolder()));
    CertificateStore store(t.ctx);
    NewCertificateType def;
    def.name = "social";
    def.serveste = "Asistenta sociala";
    // A duty of 0.4 lei, below the 0.5 lei limit, so the model must leave out the stamp duty line.
    def.taxa = 0.4;
    // Box 0 is the household members and box 21 the income, giving two chapter paragraphs.
    def.boxes = {0, 21};
    const CertificateType type = store.AddType(def);
    // Type names are stored in upper case; deleting later uses that stored form.
    QCOMPARE(type.name, QStringLiteral("SOCIAL"));
    QCOMPARE(store.Types().size(), 1);
    const QString model = readText(CertificateModelPath(t.folders.dataFolder(), type.id));
    // The town hall set by SetTownHall is written into the model when the type is made, not at
    // issuing.
    QVERIFY(model.contains("DOLJ"));
    QVERIFY(model.contains("COMUNA Brazda lui Novac"));
    QVERIFY(
        model.contains("Componenta gospodariei/exploatatiei agricole fara pesonalitate juridica: [Cap1]"));
    // One paragraph per chosen chapter.
    QVERIFY(model.contains("juridica: [Cap1]\\par Venit anual: [Venit]"));
    // No generic content placeholder remains: the chosen chapters replace it.
    QVERIFY(!model.contains("[Continut]", Qt::CaseInsensitive));
    QVERIFY(!model.contains("[TaxaT]", Qt::CaseInsensitive)); // below 0.5 lei: no stamp duty line
    QVERIFY(!model.contains("chitanta nr."));
    // Deleting a type removes both its row and its model file.
    store.DeleteType("SOCIAL");
    QVERIFY(store.Types().isEmpty());
    QVERIFY(!QFile::exists(CertificateModelPath(t.folders.dataFolder(), type.id)));
}

void TestCertificates::addTypeKeepsNoRowWithoutModel()
{
    TestContext t;
    // No base template can be written where a folder of its name stands.
    QVERIFY(QDir(t.folders.dataFolder()).mkdir("Adv.rtf"));
    CertificateStore store(t.ctx);
    // The failure surfaces as an RtfError thrown by AddType.
    QVERIFY_THROWS_EXCEPTION(RtfError, store.AddType(everyChapter("APIA")));
    QVERIFY(store.Types().isEmpty());
}

void TestCertificates::numbersAreTakenOnlyWhenIssued()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    QStringList opened; // the texts of the documents as they were opened
    // The opener receives each issued document's path and reads it at once; returning true reports
    // that the opening worked.
    SetDocumentOpener([&opened](const QString &path) {
        opened << readText(path);
        return true;
    });
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore(t.ctx).AddType(everyChapter("APIA"));
    // Numbering starts at 41 so the test can tell a taken number from the counter's default.
    t.ctx.counters.SetId("NRADEV", 41);

    TAdeverintaF window(t.ctx);
    // Opening the window only shows the next number from the counter.
    window.prepare(h.idid, h.year);
    QCOMPARE(window.NrAdev->text(), QStringLiteral("41"));
    // Closing without issuing must leave the counter untouched, which the second opening checks.
    window.finish();
    window.prepare(h.idid, h.year);
    QCOMPARE(window.NrAdev->text(), QStringLiteral("41")); // viewing takes no number
    window.Intocmit->setText("Elena Vasile");
    // Two issues in a row: each takes the number shown and advances the field by one, 41 then 42,
    // leaving 43.
    window.ListButonClick();
    window.ListButonClick();
    QCOMPARE(window.issued(), 2);
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened[0].contains("Nr. 41 din"));
    QVERIFY(opened[1].contains("Nr. 42 din"));
    QCOMPARE(window.NrAdev->text(), QStringLiteral("43"));
    window.finish();
    // After the window closes the counter holds 43, one past the last number given.
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 43);
    // The name typed in Intocmit is kept as a per-machine setting for the next opening.
    QCOMPARE(t.ctx.settings.ReadMachineSetting("RAIntocmit"), QStringLiteral("Elena Vasile"));
    const QStringList log = LogTexts(t.ctx.db);
    QCOMPARE(log.count("Eliberare Adeverinta nr. 41 POPESCU I. Ion."), 1);
    QCOMPARE(log.count("Eliberare Adeverinta nr. 42 POPESCU I. Ion."), 1);
    // The issuing reports a progress range of 20 and must move through at least 17 of those steps.
    QCOMPARE(progress.maximum, 20);
    QVERIFY(progress.steps >= 17);
    QVERIFY(messages.shown.isEmpty());
    // The opener captures a local list by reference, so it is cleared before the list goes out of
    // scope.
    SetDocumentOpener({});
}

// A town hall continuing its paper register types the next number; a number given out is refused.
void TestCertificates::typedNumberContinuesThePaperNumbering()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    QStringList opened;
    SetDocumentOpener([&opened](const QString &path) {
        opened << readText(path);
        return true;
    });
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore(t.ctx).AddType(everyChapter("APIA"));
    t.ctx.counters.SetId("NRADEV", 41);
    TAdeverintaF window(t.ctx);
    window.prepare(h.idid, h.year);
    window.Intocmit->setText("Elena Vasile");
    // Replaces the number field's whole text by simulated key presses, so the window sees a typed
    // number, then issues.
    const auto issueAs = [&window](const QString &number) {
        window.NrAdev->selectAll();
        QTest::keyClick(window.NrAdev, Qt::Key_Delete);
        QTest::keyClicks(window.NrAdev, number);
        window.ListButonClick();
    };
    issueAs("1500");
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.last().contains("Nr. 1500 din"));
    // Issuing 1500 moves the counter to 1501, the number after the largest given.
    QCOMPARE(window.NrAdev->text(), QStringLiteral("1501"));
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1501);
    // A number below the counter that was never used is accepted and leaves the counter at 1501.
    issueAs("41"); // never given: the counter stays past the largest
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.last().contains("Nr. 41 din"));
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1501);
    QVERIFY(messages.shown.isEmpty());
    // 1500 is already in the ledger, so this third issue is refused, opens no document and shows
    // one message.
    issueAs("1500");
    QCOMPARE(opened.size(), 2);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("Numarul 1500 a fost dat deja altei adeverinte; adeverinta "
                            "nu a fost eliberata.\rUrmatorul numar nefolosit este 1501."));
    // After the refusal the field offers the next unused number.
    QCOMPARE(window.NrAdev->text(), QStringLiteral("1501"));
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1501);
    // Only the two successful issues are logged.
    QCOMPARE(LogTexts(t.ctx.db).filter("Eliberare Adeverinta").size(), 2);
    SetDocumentOpener({});
}

// From July the certificate reads the second-semester column: the window tells the clerk when
// the animals stand only in the first one.
void TestCertificates::animalsOfTheFirstSemesterAloneAreToldFromJuly()
{
    TestContext t;
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    // Empties a semester's column of chapter 7, its totals too.
    const auto empty = [&](const QString &column) {
        QStringList sets;
        // Chapter 7's row count comes from the catalogue, so the update covers every row, totals
        // included.
        for (int r = 1; r <= ChapterCatalogue::instance().chapter("7")->rowCount(); ++r)
            sets << QStringLiteral("%1%2 = 0").arg(column).arg(r);
        // Sets the column prefix followed by each row number, for example SEMII1 = 0 up to the
        // last row, for this household and year.
        t.ctx.db.exec("UPDATE Cap7 SET " + sets.join(", ") + " WHERE IDID = ? AND ANUL = ?",
                      {h.idid, h.year});
    };
    const auto told = [&](const QDate &today) {
        // A new text set per call, so each date is judged on its own.
        return CertificateTexts(t.ctx.db, h.idid, h.year, today).AnimalsOnlyInTheOtherSemester(today);
    };
    QVERIFY(!told(QDate(2010, 7, 1))); // both semesters filled
    // Only the first-semester column now holds animals.
    empty("SEMII");                    // the household's animals in the first semester alone
    QVERIFY(told(QDate(2010, 7, 1)));
    // Any date from 1 July to 31 December reads the empty second column, so the window warns.
    QVERIFY(told(QDate(2010, 12, 31)));
    // On 30 June the first column is read, where the animals are, so there is nothing to warn
    // about.
    QVERIFY(!told(QDate(2010, 6, 30))); // the first half reads the first column
    empty("SEMI");
    // With both columns empty the warning stays off.
    QVERIFY(!told(QDate(2010, 7, 1))); // no animals at all: nothing to tell
}

void TestCertificates::failedIssueTakesNoNumber()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore store(t.ctx);
    const CertificateType type = store.AddType(everyChapter("APIA"));
    const CertificateRequest req = apiaRequest(h.idid, h.year);
    // Every output name is taken by something that cannot be replaced.
    QDir().mkpath(t.ctx.folders.tempFolder());
    for (int n = 0; n < 100; ++n)
        QVERIFY(QDir(t.ctx.folders.tempFolder()).mkdir(QStringLiteral("Adev%1.rtf").arg(n)));
    // The issue fails before any number is taken: the counter stays at its starting value of 1 and
    // the log gets the error line.
    const IssueResult failed = store.Issue(req);
    QCOMPARE(failed.status, IssueResult::Failed);
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1);
    QCOMPARE(LogTexts(t.ctx.db).last(), QStringLiteral("Eroare la eliberare Adeverinta POPESCU I. Ion."));

    // With the type's model file removed the issue stops with ModelMissing, again without taking a
    // number.
    QFile::remove(CertificateModelPath(t.folders.dataFolder(), type.id));
    QCOMPARE(store.Issue(req).status, IssueResult::ModelMissing);
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1);
}

void TestCertificates::issueCancelledByTheServerRunsAgain_data()
{
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<bool>("issued");
    // The SQL states are the standard codes for a serialisation failure and a deadlock; both make
    // the server cancel the transaction.
    QTest::newRow("serialisation failure once") << 1 << "40001" << true;
    QTest::newRow("deadlock twice") << 2 << "40P01" << true;
    // Cancelling on every one of WriteAttempts tries exhausts the retries, so nothing is issued.
    QTest::newRow("cancelled every time") << WriteAttempts << "40001" << false;
}

// The server cancels an issuing that collided with another workstation's: it runs again whole
// and takes one number, or, cancelled every time, takes none, leaves no document and says so.
void TestCertificates::issueCancelledByTheServerRunsAgain()
{
    QFETCH(int, cancelled);
    QFETCH(QString, sqlState);
    QFETCH(bool, issued);
    // Without a server run the case is skipped, not failed.
    if (!TestOnServer())
        QSKIP("Only a server cancels a transaction for a collision; the run on the server holds this case.");
    TestContext t;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore store(t.ctx);
    store.AddType(everyChapter("APIA"));
    t.ctx.counters.SetId("NRADEV", 7);
    // Makes the server cancel the ledger insert the given number of times with the given SQL state
    // before letting it through.
    InjectServerCancellations(t.ctx.db, "ledger_collides", "INSERT ON RegistruAdeverinte", cancelled,
                              sqlState);
    const CertificateRequest req = apiaRequest(h.idid, h.year);
    const IssueResult result = store.Issue(req);
    QCOMPARE(result.status, issued ? IssueResult::Issued : IssueResult::Failed);
    QCOMPARE(t.ctx.db.scalar("SELECT COUNT(*) FROM RegistruAdeverinte").toInt(), issued ? 1 : 0);
    // A completed issue takes exactly one number, 7, moving the counter to 8; a failed one leaves
    // it at 7.
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), issued ? 8 : 7);
    const QStringList documents = QDir(t.ctx.folders.tempFolder()).entryList({"Adev*"}, QDir::Files);
    // Documents written by the cancelled attempts are removed, so at most the final one remains.
    QCOMPARE(documents.size(), issued ? 1 : 0); // the cancelled runs' documents are gone
    if (issued) {
        QCOMPARE(result.number, 7);
        QVERIFY(readText(result.path).contains("Nr. 7 din"));
        QCOMPARE(LogTexts(t.ctx.db).count("Eliberare Adeverinta nr. 7 POPESCU I. Ion."), 1);
    } else {
        // The error shown to the clerk starts with the text used when a change could not be
        // written.
        QVERIFY2(result.error.startsWith("Modificarea nu s-a putut face"), qPrintable(result.error));
        QCOMPARE(LogTexts(t.ctx.db).last(), QStringLiteral("Eroare la eliberare Adeverinta POPESCU I. Ion."));
    }
}

void TestCertificates::windowChecksBeforeIssuing()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedHints hints;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    TAdeverintaF window(t.ctx);
    window.prepare(h.idid, h.year);
    // With no certificate type yet the click only shows a hint and issues nothing.
    window.ListButonClick();
    QCOMPARE(hints.shown.last().text, QStringLiteral("Alegeti mai intai un Tip de Adeverinta!"));
    CertificateStore(t.ctx).AddType(everyChapter("APIA"));
    // Preparing again after adding a type fills the fields from the new type and the household.
    window.prepare(h.idid, h.year);
    QCOMPARE(window.Serveste->text(), QString::fromUtf8("Agenția de plăți"));
    QCOMPARE(window.Titular->currentText(), QStringLiteral("POPESCU I. Ion"));
    // The Titular combo lists three entries for this household.
    QCOMPARE(window.Titular->count(), 3);
    // Choosing the titular as the second person is refused with its own hint.
    window.Titular2->setEditText("POPESCU I. Ion");
    window.ListButonClick();
    QCOMPARE(hints.shown.last().text, QStringLiteral("Individul asta apare si la Titular!"));
    window.Titular2->setEditText(QString());
    // A name of blanks only counts as no name.
    window.Intocmit->setText("  ");
    window.ListButonClick();
    QCOMPARE(hints.shown.last().text, QStringLiteral("Cum va cheama?"));
    // None of the refused clicks took a number.
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 1);
}

bool TestCertificates::soffice(const QString &profile, const QStringList &files, const QString &format,
                               const QString &outDir, QString *failure)
{
    QProcess p;
    // Standard output and error are merged so a failure message holds everything LibreOffice
    // printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A separate user profile keeps the conversion apart from any profile on the machine; the path
    // is passed as a file URL.
    p.start(QStandardPaths::findExecutable("soffice"),
            QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless",
                        "--norestore", "--convert-to", format, "--outdir", outDir} +
                files);
    // Waits up to three minutes; a timeout, a failed start or a non-zero exit all count as
    // failure.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        *failure = QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

void TestCertificates::certificatesReadByLibreOffice()
{
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        // In a CI run a missing LibreOffice fails the test instead of skipping it, so the check
        // cannot go silent there.
        if (qEnvironmentVariable("CI") == "true")
            QFAIL("LibreOffice (soffice) is missing; scripts/install-deps.sh installs "
                  "libreoffice-writer-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    QTemporaryDir dir;
    // BRAZDA_KEEP_TEST_FILES keeps the certificates and their texts to look at.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BRAZDA_KEEP_TEST_FILES"));
    QStringList opened; // a copy of each certificate as it was opened
    SetDocumentOpener([&opened, &dir](const QString &path) {
        // Each opened certificate is copied under a numbered name, Adeverinta1.rtf for the first,
        // because the issued file itself may not stay.
        const QString copy = dir.filePath(QStringLiteral("Adeverinta%1.rtf").arg(opened.size() + 1));
        opened << copy;
        return QFile::copy(path, copy);
    });
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore store(t.ctx);
    store.AddType(everyChapter("APIA"));
    // A second type whose model is then round-tripped through Writer.
    const CertificateType resaved = store.AddType(everyChapter("RESALVAT"));
    QVERIFY(QDir(dir.path()).mkdir("resaved"));
    QVERIFY(QDir(dir.path()).mkdir("text"));
    QString failure;
    // The clerk opens the model in Writer and saves it again as RTF.
    const QString model = CertificateModelPath(t.folders.dataFolder(), resaved.id);
    // So does the base template, from which a third type is then made.
    const QString base = CertificateTemplatePath(t.folders.dataFolder());
    // Both the RESALVAT model and the base template are converted to RTF in one run, into the
    // resaved folder.
    QVERIFY2(soffice(dir.filePath("profile"), {model, base}, "rtf:Rich Text Format", dir.filePath("resaved"),
                     &failure),
             qPrintable(failure));
    for (const QString &file : {model, base}) {
        const QString resavedFile = dir.filePath("resaved/" + QFileInfo(file).fileName());
        // The resaved file must differ from the one written by the program; otherwise the round
        // trip would test nothing.
        QVERIFY(readText(resavedFile) != readText(file));
        QVERIFY(QFile::remove(file));
        // The Writer-saved version replaces the original, so later issuing and type creation work
        // on Writer's RTF.
        QVERIFY(QFile::copy(resavedFile, file));
    }
    NewCertificateType fromResaved = everyChapter("DIN MATRITA");
    // Only members, land and income, built from the resaved base template.
    fromResaved.boxes = {0, 1, 21};
    store.AddType(fromResaved);

    TAdeverintaF window(t.ctx);
    window.prepare(h.idid, h.year);
    window.Intocmit->setText("Elena Vasile");
    // The extra mentions mix RTF control text with Romanian letters to show they reach the
    // document as plain text, unescaped once read.
    window.AlteMentiuni->setPlainText(QString::fromUtf8("Mențiune \\par}{\\b x} ăâîșțşţ ĂÂÎȘȚ"));
    window.ListButonClick();
    window.TipAdev->setCurrentIndex(window.TipAdev->findText("RESALVAT"));
    window.Intocmit->setText("Elena Vasile");
    // The second certificate also names a second person with a typed quality.
    window.Titular2->setCurrentIndex(1);
    window.Calitate->setEditText("sotie");
    window.ListButonClick();
    window.TipAdev->setCurrentIndex(window.TipAdev->findText("DIN MATRITA"));
    window.Intocmit->setText("Elena Vasile");
    window.ListButonClick();
    // Three issues, one per type: the unchanged model, the resaved model and the type made from
    // the resaved base.
    QCOMPARE(opened.size(), 3);
    // The copies are converted to UTF-8 text, one .txt per certificate in the text folder.
    QVERIFY2(
        soffice(dir.filePath("profile"), opened, "txt:Text (encoded):UTF8", dir.filePath("text"), &failure),
        qPrintable(failure));

    // Issuing uses today's date, so the expected annual income follows today's semester: 2385 in
    // the first, 3387 in the second.
    const QString monthly =
        CertificateTexts::SemesterColumns(QDate::currentDate()) == "SEMI" ? "2385" : "3387";
    for (int i = 0; i < 3; ++i) {
        const QString text =
            normalised(readText(dir.filePath("text/" + QFileInfo(opened[i]).completeBaseName() + ".txt")));
        QVERIFY2(!text.isEmpty(), qPrintable(opened[i]));
        // Numbers start at 1 because the counter was never set in this case.
        QStringList expected = {
            QStringLiteral("Nr. %1 din").arg(i + 1),
            "POPESCU I. Ion CNP 1800101221144",
            QString::fromUtf8("ȘTEFĂNESCU Maria CNP 2820202221157 in calitate de sot/sotie"),
            "POPESCU Andrei CNP 5050610221134 in calitate de fiu/fiica; Terenuri aflate in proprietate:",
            QString::fromUtf8("volumul 3, poziţia 7, tipul 1"),
            "satul MORII",
            "Teren arabil: 1 ha 23.45 ari",
            "Tarlaua T9 nr.9 Parcela nr.3/1 Nr.cadastral: 1234 Bloc fizic: B17",
            "Familii de albine: ",
            "material alte materiale",
            QString::fromUtf8("Beneficiar de ajutor pentru încălzire"),
            "Venit anual: " + monthly + " lei;",
            QString::fromUtf8("Agenția de plăți"),
            QString::fromUtf8("Ionuț Mărculescu"),
            "Incasat taxa de timbru 2 lei",
            "DOLJ",
            "Elena Vasile",
        };
        if (i == 2) // only members, land and income were chosen for this type
            expected = QStringList{"Nr. 3 din",
                                   "Componenta gospodariei/exploatatiei agricole fara pesonalitate "
                                   "juridica: POPESCU I. Ion CNP 1800101221144",
                                   "Terenuri aflate in proprietate: Teren arabil: 1 ha 23.45 ari",
                                   "Venit anual: " + monthly + " lei;", "Elena Vasile"};
        for (const QString &piece : expected)
            QVERIFY2(text.contains(piece),
                     qPrintable(QStringLiteral("%1 lacks \"%2\"").arg(opened[i], piece)));
        // No square bracket may remain, so every placeholder was replaced, and no long row of dots
        // from the template survives.
        QVERIFY2(!text.contains("[") && !text.contains(".........."), qPrintable(text));
        if (i == 0)
            QVERIFY2(text.contains(QString::fromUtf8("Mențiune \\par}{\\b x} ăâîșțşţ ĂÂÎȘȚ")),
                     qPrintable(text));
        else if (i == 1)
            QVERIFY2(text.contains(
                         QString::fromUtf8(" si ȘTEFĂNESCU Maria CNP 2820202221157 in calitate de sotie")),
                     qPrintable(text));
    }
    SetDocumentOpener({});
}

// A second workstation: issues certificates on the shared data folder and prints their numbers.
int issueWorker(const QStringList &args)
{
    AppContext ctx;
    // Arguments in order: machine folder, program folder, data folder, household id, number of
    // issues.
    ctx.folders.WindowsFolder = args[0];
    ctx.folders.ProgramFolder = args[1];
    ctx.folders.LocalDataFolder = args[2];
    ctx.settings.setMachineFolder(args[0]);
    ctx.openDataFolder(args[2]);
    SetCurrentTestContext(&ctx);
    // Waits up to 60 seconds on a locked database instead of failing at once when the other worker
    // writes.
    ctx.db.setBusyTimeout(60000);
    // The machine folder's last name, ws0 or ws1, marks this worker's ledger entries.
    ctx.UserLabel = QFileInfo(args[0]).fileName();
    CertificateRequest req = apiaRequest(args[3].toLongLong(), QStringLiteral("2010"));
    req.titularIndex = 0;
    QTextStream out(stdout);
    for (int i = 0; i < args[4].toInt(); ++i) {
        // A new store per issue, so nothing from the previous issue is reused.
        const IssueResult r = CertificateStore(ctx).Issue(req);
        // One line per issue: the number taken, or E: followed by the error.
        out << (r.status == IssueResult::Issued ? QString::number(r.number) : QStringLiteral("E:") + r.error)
            << "\n";
    }
    // Clears the current context before the local one is destroyed.
    SetCurrentTestContext(nullptr);
    return 0;
}

void TestCertificates::twoProcessesNeverShareANumber()
{
    TestContext t;
    SetTownHall(t.ctx);
    const CertificateHousehold h = MakeCertificateHousehold(t.ctx);
    CertificateStore(t.ctx).AddType(everyChapter("APIA"));
    // Each of the two workers issues 12 certificates.
    const int each = 12;
    QList<QProcess *> workers;
    for (int w = 0; w < 2; ++w) {
        auto *p = new QProcess(this);
        const QString machine = t.folders.root() + QStringLiteral("/ws%1").arg(w);
        QDir().mkpath(machine);
        // The test binary restarts itself as a worker; main sends the --issue-worker call to
        // issueWorker.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--issue-worker", machine, t.folders.programFolder(), t.folders.dataFolder(),
                  QString::number(h.idid), QString::number(each)});
        workers << p;
    }
    QSet<qint64> numbers;
    for (QProcess *p : workers) {
        QVERIFY(p->waitForFinished(120000));
        const QStringList lines =
            QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), each);
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith("E:"), qPrintable(line));
            numbers.insert(line.toLongLong());
        }
    }
    // Twenty-four distinct numbers from twenty-four issues: no number was handed to both workers.
    QCOMPARE(numbers.size(), 2 * each);
    // The counter starts at 1 here, so after 24 issues it stands at 25.
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 2 * each + 1);
    const QStringList issued =
        LogTexts(t.ctx.db).filter(QRegularExpression("^Eliberare Adeverinta nr. \\d+ POPESCU I. Ion.$"));
    QCOMPARE(issued.size(), 2 * each);
    // Every number once in the ledger, each with its own document and the workstation that wrote it.
    CertificateLedger ledger(t.ctx);
    const QList<LedgerEntry> recorded = ledger.List({});
    QCOMPARE(recorded.size(), 2 * each);
    QSet<QString> stations;
    for (const LedgerEntry &e : recorded) {
        QVERIFY(numbers.contains(e.number));
        // The stored document of each number must print that same number.
        QVERIFY(ledger.Document(e.number).contains(QStringLiteral("Nr. %1 din").arg(e.number).toLatin1()));
        stations << e.station;
    }
    // Both workers wrote entries, so the issues really ran side by side.
    QCOMPARE(stations, QSet<QString>({"ws0", "ws1"}));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Seven arguments mean the program path, the flag and the five worker arguments; mid(2) passes
    // those five on.
    if (args.size() == 7 && args[1] == "--issue-worker")
        return issueWorker(args.mid(2));
    TestCertificates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_certificates.moc"
