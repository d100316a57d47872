// The whole-register check on a commune with one household breaking each rule and households
// breaking none: the findings compared with the table below, and the workbook read back through
// LibreOffice.
#include "reports/listfixture.h"
#include "reports/registercheck.h"
#include "reports/ui/registercheckwindow.h"
#include "reports/ui/totalcap.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

constexpr int Year = 2011;

// A valid CNP from its first twelve digits: the control digit over the weights 279146358279.
QString Cnp(const QString &twelve)
{
    const QString weights = QStringLiteral("279146358279");
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * weights.at(i).digitValue();
    const int control = sum % 11 == 10 ? 1 : sum % 11;
    return twelve + QString::number(control);
}

// A member of chapter 1 in place of what the row held: code 1 heads the household.
void Person(AppContext &ctx, qint64 idid, int year, int rand, const QString &nume, const QString &prenume,
            const QString &cnp, const QString &cod = QStringLiteral("1"), bool deceased = false)
{
    ctx.db.exec("DELETE FROM Cap1 WHERE IDID = ? AND ANUL = ? AND RAND = ?", {idid, year, rand});
    ctx.db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM) "
                "VALUES (?, ?, ?, ?, ?, '', ?, ?, '1', ?, '')",
                {idid, year, rand, deceased ? "DA" : "NU", nume, prenume, cnp, cod});
}

// Stored values of a chapter table for the year, written as they are (no totals computed).
void Values(AppContext &ctx, qint64 idid, const QString &table,
            const QList<std::pair<QString, qint64>> &values)
{
    for (const auto &[column, value] : values)
        ctx.db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE IDID = ? AND ANUL = ?").arg(table, column),
                    {value, idid, Year});
}

void Parcel(AppContext &ctx, qint64 idid, int rand, int category, qint64 inside, qint64 outside)
{
    ctx.db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, CATEG, SUPIN, SUPEX) VALUES (?, ?, ?, ?, ?, ?)",
                {idid, Year, rand, category, inside, outside});
}

struct Expected
{
    QString locality;
    int position;
    QString code;
    QString figures;
};

const QString SharedCnp = Cnp(QStringLiteral("177030340001"));

// Every finding of the commune in the order of the list: errors, then warnings; by locality,
// volume, position and rule. Every household stands in volume 1 of type 1.
const QList<Expected> &AllFindings()
{
    static const QList<Expected> list = {
        {"Deal", 2, "C2A-PARC",
         "rd.02: Cap.2a total 1.5000 ha, intravilan 0.0000 ha, extravilan 1.5000 ha; parcele total 2.0000 "
         "ha, "
         "intravilan 0.0000 ha, extravilan 2.0000 ha"},
        {"Deal", 3, "C3-DATA", "Cap.3 rd.09 1.2000 ha; Cap.2a rd.10 localitate 1.0000 ha"},
        {"Deal", 4, "C3-RD17",
         "Cap.3 rd.17 -0.0500 ha; Cap.2a rd.10 0.0000 ha + rd.02 0.0000 ha - rd.09 0.0000 ha = 0.0000 ha"},
        {"Deal", 4, "C3-RD17NEG", "rd.17 -0.0500 ha (rd.01 0.0000 ha + rd.02 0.0000 ha - rd.09 0.0000 ha)"},
        {"Deal", 5, "C3-RD17",
         "Cap.3 rd.17 0.5000 ha; Cap.2a rd.10 0.0000 ha + rd.02 0.0000 ha - rd.09 0.0000 ha = 0.0000 ha"},
        {"Deal", 8, "C4C-GRADINI", "Cap.4c rd.01 1200.00 mp; Cap.2a rd.09 1000.00 mp"},
        {"Deal", 9, "C8-NEG", "rd.17 sem.I -1; rd.44 sem.II -3"},
        {"Deal", 10, "CAP-LIPSA", "niciun membru cu cod 1"},
        {"Deal", 11, "CAP-DOI", "2 membri cu cod 1"},
        {"Deal", 12, "CAP-DECEDAT", "Cap.1 rd.1 IONESCU MIHAI, decedat"},
        {"Deal", 13, "CNP-INVALID", "Cap.1 rd.2 POP ANA: CNP 1234567890123"},
        {"Deal", 14, "CNP-DUBLU", "CNP " + SharedCnp + " (DRAGOMIR DAN) apare si in Vale vol. 1 poz. 3"},
        {"Vale", 2, "C7-C8",
         "Ovine: Cap.7 sem.I 10, sem.II 4; Cap.8 sem.I inceput 0, sfarsit 0; sem.II asteptat 10"},
        {"Vale", 3, "CNP-DUBLU", "CNP " + SharedCnp + " (DRAGOMIR DAN) apare si in Deal vol. 1 poz. 14"},
        {"Vale", 4, "ANULAT-DATE", "anulata; anul 2011: membri"},
        {"Deal", 6, "C4A-ARABIL",
         "Cap.4a rd.150 2.0000 ha, rd.153 2.0000 ha; arabil utilizat 1.0000 ha (Cap.2a rd.01 1.0000 ha + "
         "rd.02 "
         "0.0000 ha - rd.09 0.0000 ha)"},
        {"Deal", 7, "C4B-SERE", "Cap.4b 500.00 mp; Cap.4a rd.148+149 300.00 mp"},
        {"Deal", 15, "FARA-DATE", "anul 2010: membri; anul 2011: fara date"},
    };
    return list;
}

bool IsWarning(const QString &code)
{
    return code == "C4A-ARABIL" || code == "C4B-SERE" || code == "FARA-DATE";
}

QStringList Line(const QString &locality, int position, const QString &code, const QString &figures)
{
    return {locality, QString::number(position), code, figures};
}

} // namespace

Q_DECLARE_METATYPE(QList<QStringList>)
Q_DECLARE_METATYPE(CheckFinding)

class TestRegisterCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void findingsOfTheCommune_data();
    void findingsOfTheCommune();
    void everyRuleHasItsHousehold();
    void workbookReadsBack();
    void windowListsAndShowsTheHousehold();
    void totalsOfferTheCheckFirst();

private:
    void makeCommune();
    std::unique_ptr<TestContext> m_t;
    QTemporaryDir m_dir;
    QList<qint64> m_vale;
};

void TestRegisterCheck::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    makeCommune();
}

void TestRegisterCheck::makeCommune()
{
    AppContext &ctx = m_t->ctx;
    QList<qint64> deal;
    QList<qint64> vale;
    QList<int> dealPositions;
    for (int p = 1; p <= 16; ++p)
        dealPositions << p;
    MakeVolume(ctx, Vol("Deal", 1, 1), dealPositions, &deal);
    MakeVolume(ctx, Vol("Vale", 1, 1), {1, 2, 3, 4}, &vale);
    m_vale = vale;
    // Every household of the year is headed by a named person with a valid code of his own.
    int serial = 0;
    for (qint64 idid : deal + vale) {
        ctx.db.exec("UPDATE Identificare SET NUME1 = ? WHERE IDID = ?",
                    {QStringLiteral("CAP H%1").arg(idid), idid});
        Person(ctx, idid, Year, 1, QStringLiteral("CAP"), QStringLiteral("H%1").arg(idid),
               Cnp(QStringLiteral("16001014%1").arg(++serial, 4, 10, QLatin1Char('0'))));
    }

    // Deal 1: breaks nothing, with every kind of data and the limits met exactly.
    const qint64 ok = deal[0];
    Parcel(ctx, ok, 1, 1, 5000, 10000);
    Parcel(ctx, ok, 2, 6, 500, 0);
    Values(ctx, ok, "Cap2a",
           {{"TOT1", 15000},
            {"LOC1", 15000},
            {"INTRA1", 5000},
            {"EXTRA1", 10000},
            {"TOT9", 500},
            {"LOC9", 500},
            {"INTRA9", 500},
            {"TOT10", 15500},
            {"LOC10", 15500},
            {"LOC18", 15500}});
    Values(ctx, ok, "Cap3", {{"S1", 15500}, {"S9", 5000}, {"S10", 5000}, {"S17", 10500}});
    Values(ctx, ok, "Cap4a", {{"S150", 10000}, {"S153", 10000}, {"S148", 100}});
    Values(ctx, ok, "Cap4b", {{"S1", 10000}});
    Values(ctx, ok, "Cap4c", {{"S1", 50000}});
    Values(ctx, ok, "Cap7", {{"SEMI1", 2}, {"SEMII1", 3}});
    Values(ctx, ok, "Cap8", {{"SEMI1", 2}, {"SEMI2", 1}, {"SEMI9", 3}, {"SEMII1", 3}, {"SEMII9", 3}});
    Person(ctx, ok, Year - 1, 1, "CAP", "VECHI", Cnp("160010140999"));
    Person(ctx, ok, Year, 2, "CAP", "FIU", Cnp("500010140001"), "3");

    // Deal 2: pastures of chapter 2a below their parcels.
    Parcel(ctx, deal[1], 1, 2, 0, 20000);
    Values(ctx, deal[1], "Cap2a", {{"LOC2", 15000}, {"EXTRA2", 15000}, {"LOC10", 15000}});
    Values(ctx, deal[1], "Cap3", {{"S1", 15000}, {"S17", 15000}});
    // Deal 3: more land given than owned, chapter 3 otherwise consistent.
    Values(ctx, deal[2], "Cap2a", {{"LOC1", 10000}, {"INTRA1", 10000}, {"LOC10", 10000}});
    Values(ctx, deal[2], "Cap3",
           {{"S1", 10000}, {"S2", 5000}, {"S3", 5000}, {"S9", 12000}, {"S10", 12000}, {"S17", 3000}});
    // Deal 4: row 17 below zero; Deal 5: row 17 not what rows 01, 02 and 09 give.
    Values(ctx, deal[3], "Cap3", {{"S17", -500}});
    Values(ctx, deal[4], "Cap3", {{"S17", 5000}});
    // Deal 6: arable land above the arable in use.
    Values(ctx, deal[5], "Cap2a", {{"LOC1", 10000}, {"INTRA1", 10000}, {"LOC10", 10000}});
    Values(ctx, deal[5], "Cap3", {{"S1", 10000}, {"S17", 10000}});
    Values(ctx, deal[5], "Cap4a", {{"S150", 20000}, {"S153", 20000}});
    // Deal 7: greenhouse crops above the greenhouses' built area.
    Values(ctx, deal[6], "Cap4b", {{"S1", 50000}});
    Values(ctx, deal[6], "Cap4a", {{"S148", 300}});
    // Deal 8: family-garden vegetables above the family gardens.
    Values(ctx, deal[7], "Cap4c", {{"S1", 120000}});
    Values(ctx, deal[7], "Cap2a", {{"LOC9", 1000}, {"INTRA9", 1000}, {"LOC10", 1000}});
    Values(ctx, deal[7], "Cap3", {{"S1", 1000}, {"S17", 1000}});
    // Deal 9: end stocks of chapter 8 below zero (cows in the first half, pigs in the second).
    Values(ctx, deal[8], "Cap8", {{"SEMI17", -1}, {"SEMII36", 2}, {"SEMII40", 5}, {"SEMII44", -3}});
    // Deal 10: no head; Deal 11: two heads; Deal 12: the head deceased.
    Person(ctx, deal[9], Year, 1, "FARA", "CAP", Cnp("160010140501"), "3");
    Person(ctx, deal[10], Year, 2, "AL", "DOILEA", Cnp("160010140502"), "1");
    Person(ctx, deal[11], Year, 1, "IONESCU", "MIHAI", Cnp("160010140503"), "1", true);
    // Deal 13: an invalid code; Deal 14 and Vale 3: one code in two households.
    Person(ctx, deal[12], Year, 2, "POP", "ANA", "1234567890123", "3");
    Person(ctx, deal[13], Year, 1, "DRAGOMIR", "DAN", SharedCnp);
    Person(ctx, vale[2], Year, 1, "DRAGOMIR", "DAN", SharedCnp);
    // Deal 15: a member the year before, nothing this year.
    Person(ctx, deal[14], Year - 1, 1, "STAN", "ION", Cnp("160010140504"));
    Person(ctx, deal[14], Year, 1, "", "", "");
    // Deal 16 and Vale 1: heads alone. Vale 2: sheep gone between the half-years with no movement.
    Values(ctx, vale[1], "Cap7", {{"SEMI26", 10}, {"SEMII26", 4}});
    // Vale 4: a cancelled position holding a member; its data break nothing else that is listed.
    ctx.db.exec("UPDATE Identificare SET ANULAT = 'DA' WHERE IDID = ?", {vale[3]});
    Values(ctx, vale[3], "Cap3", {{"S17", -100}});
}

void TestRegisterCheck::findingsOfTheCommune_data()
{
    QTest::addColumn<QStringList>("localities");
    QTest::addColumn<QList<QStringList>>("expected");
    auto lines = [](const QString &only) {
        QList<QStringList> errors, warnings;
        for (const Expected &e : AllFindings())
            if (only.isEmpty() || e.locality == only)
                (IsWarning(e.code) ? warnings : errors) << Line(e.locality, e.position, e.code, e.figures);
        return errors + warnings;
    };
    QTest::newRow("every locality") << QStringList{} << lines({});
    QTest::newRow("Deal") << QStringList{"Deal"} << lines("Deal");
    QTest::newRow("Vale") << QStringList{"Vale"} << lines("Vale");
    QTest::newRow("both named") << QStringList{"Vale", "Deal"} << lines({});
    QTest::newRow("no such locality") << QStringList{"Munte"} << QList<QStringList>{};
}

void TestRegisterCheck::findingsOfTheCommune()
{
    QFETCH(QStringList, localities);
    QFETCH(QList<QStringList>, expected);
    const QList<CheckFinding> findings = CheckRegister(m_t->ctx.db, Year, localities);
    QList<QStringList> got;
    for (const CheckFinding &f : findings) {
        got << Line(f.household.locality, f.household.position, f.code, f.figures);
        QCOMPARE(f.household.volume, 1);
        QCOMPARE(f.severity, IsWarning(f.code) ? CheckSeverity::Warning : CheckSeverity::Error);
    }
    for (int i = 0; i < qMax(got.size(), expected.size()); ++i)
        QCOMPARE(got.value(i), expected.value(i));
}

void TestRegisterCheck::everyRuleHasItsHousehold()
{
    // The commune is built to break every rule of the table; a rule added later needs its case.
    QSet<QString> broken;
    for (const Expected &e : AllFindings())
        broken << e.code;
    for (const CheckRule &rule : RegisterCheckRules()) {
        QVERIFY2(broken.contains(rule.code), qPrintable(rule.code));
        QCOMPARE(rule.severity, IsWarning(rule.code) ? CheckSeverity::Warning : CheckSeverity::Error);
        QCOMPARE(rule.binds.size(), rule.sql.count(QLatin1Char('?')));
    }
}

void TestRegisterCheck::workbookReadsBack()
{
    AppContext &ctx = m_t->ctx;
    const QList<CheckFinding> findings = CheckRegister(ctx.db, Year, {});
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    const std::optional<ReportFile> done =
        WriteRegisterCheck(ctx.db, engine, ctx.folders.tempFolder(), findings, Year, {}, false);
    QVERIFY(done);
    QVERIFY(QFileInfo::exists(done->path));
    QVERIFY(!ctx.db.tableExists("VerificareRegistru"));
    QString why;
    const auto sheets = SheetsThroughLibreOffice(done->path, {"Verificare"}, m_dir.path(), &why);
    if (sheets.isEmpty())
        QSKIP(qPrintable(why));
    const int first = MarkedRow(Template::Verificare, m_dir.path());
    QVERIFY(first > 0);
    const QList<QStringList> rows = RowsFrom(sheets.value("Verificare"), first, 10);
    QList<QStringList> expected;
    int n = 0;
    for (const Expected &e : AllFindings())
        if (!IsWarning(e.code))
            expected << QStringList{QString::number(++n),
                                    e.locality,
                                    "1",
                                    "1",
                                    QString::number(e.position),
                                    "CAP H",
                                    "Eroare",
                                    e.code,
                                    QString(),
                                    e.figures};
    for (const Expected &e : AllFindings())
        if (IsWarning(e.code))
            expected << QStringList{
                QString::number(++n), e.locality, "1",       "1",      QString::number(e.position), "CAP H",
                "Avertisment",        e.code,     QString(), e.figures};
    QCOMPARE(rows.size(), expected.size());
    QString heading;
    for (const QStringList &line : sheets.value("Verificare").mid(0, first))
        heading += line.join(' ');
    QVERIFY2(heading.contains("anul 2011"), qPrintable(heading));
    QVERIFY2(heading.contains("toate"), qPrintable(heading));
    for (int i = 0; i < rows.size(); ++i) {
        QStringList got = rows.at(i);
        QVERIFY2(!got.at(8).isEmpty(), "the rule's text");
        got[8].clear();
        got[5] = got.at(5).left(5);
        QCOMPARE(got, expected.at(i));
    }
}

void TestRegisterCheck::windowListsAndShowsTheHousehold()
{
    AppContext &ctx = m_t->ctx;
    ctx.selectedYear = QString::number(Year);
    TVerificare w(ctx);
    w.prepare();
    w.show();
    QCOMPARE(w.AnL->text(), "Anul: 2011");
    // The clerk checks "Vale" with the space bar and runs the check.
    const QList<QListWidgetItem *> vale = w.Localitati->findItems("Vale", Qt::MatchExactly);
    QCOMPARE(vale.size(), 1);
    w.Localitati->setFocus();
    w.Localitati->setCurrentItem(vale.first());
    QTest::keyClick(w.Localitati, Qt::Key_Space);
    QCOMPARE(w.checkedLocalities(), QStringList{"Vale"});
    QTest::mouseClick(w.VerificaBut, Qt::LeftButton);
    QCOMPARE(w.Bar->value(), RegisterCheckRules().size());
    QCOMPARE(w.Rezultate->rowCount(), 3);
    const QStringList codes = {"C7-C8", "CNP-DUBLU", "ANULAT-DATE"};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(w.Rezultate->item(r, 0)->text(), "Eroare");
        QCOMPARE(w.Rezultate->item(r, 1)->text(), "Vale");
        QCOMPARE(w.Rezultate->item(r, 6)->text(), codes.at(r));
    }
    QCOMPARE(w.Rezultate->item(1, 8)->text(), AllFindings().at(13).figures);

    // A double-click asks for the household of the row, on the members' page.
    QSignalSpy shown(&w, &TVerificare::showHousehold);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint cell = w.Rezultate->visualItemRect(w.Rezultate->item(1, 5)).center();
    QTest::mousePress(w.Rezultate->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(w.Rezultate->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(w.Rezultate->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(shown.size(), 1);
    const CheckFinding f = shown.at(0).at(0).value<CheckFinding>();
    QCOMPARE(f.household.idid, m_vale[2]);
    QCOMPARE(f.household.locality, "Vale");
    QCOMPARE(f.page, 3);
}

void TestRegisterCheck::totalsOfferTheCheckFirst()
{
    AppContext &ctx = m_t->ctx;
    ctx.selectedYear = QString::number(Year);
    const QStringList reports = QDir(ctx.folders.ProgramFolder).entryList({"Rap*.xlsx"}, QDir::Files);
    ScriptedMessages messages;
    messages.answer(ResYes); // "Doriti verificarea ..."
    messages.answer(ResNo);  // "... Continuati totalizarea?"
    TVerificare check(ctx);
    QString checkedLocality = "none";
    int rowsShown = -1;
    // The check window shows while it runs; it is closed once the clerk could read its list.
    std::vector<std::unique_ptr<QTimer>> waits;
    std::function<void(QWidget *)> closeCheck = [&](QWidget *shown) {
        if (shown == &check && check.Rezumat->text().startsWith("Verific")) {
            waits.push_back(WhenModal(closeCheck));
            return;
        }
        if (shown == &check)
            rowsShown = check.Rezultate->rowCount();
        check.InchideBut->click();
    };
    waits.push_back(WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TTotalCap *>(w);
        QVERIFY(dialog);
        dialog->Localit->setCurrentIndex(dialog->Localit->findText("Deal"));
        waits.push_back(WhenModal(closeCheck));
        dialog->Totalizeaza->click();
    }));
    ShowTotalsDialog(ctx, nullptr, [&](const QString &locality) {
        checkedLocality = locality;
        return check.CheckBeforeTotals(locality);
    });
    QCOMPARE(checkedLocality, "Deal");
    QCOMPARE(check.checkedLocalities(), QStringList{"Deal"});
    int dealFindings = 0;
    for (const Expected &e : AllFindings())
        dealFindings += e.locality == "Deal" ? 1 : 0;
    QCOMPARE(rowsShown, dealFindings);
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.at(0).text, "Doriti verificarea registrului inainte de totalizare?");
    QCOMPARE(messages.shown.at(0).buttons, BtnYesNoDefaultNo);
    QVERIFY2(messages.shown.at(1).text.startsWith("Verificarea a gasit 12 erori"),
             qPrintable(messages.shown.at(1).text));
    QCOMPARE(messages.shown.at(1).buttons, BtnYesNoDefaultNo);
    // Stopped after the check: no totals were written.
    QCOMPARE(QDir(ctx.folders.ProgramFolder).entryList({"Rap*.xlsx"}, QDir::Files), reports);
}

QTEST_MAIN(TestRegisterCheck)
#include "tst_registercheck.moc"
