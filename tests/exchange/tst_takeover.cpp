/*
 * Tests the take-over of an earlier edition's dBase tables into the register. OldFolder holds the
 * rows of a small commune and writes them as .dbf files. writeFolder puts them under an install
 * folder and records that folder in the settings. ScriptedClerk answers the take-over's questions
 * from fields set by each test, so TakeOver, OfferTakeOverAtOpening and CheckInterruptedTakeOver
 * run without windows; a few tests drive the real windows through ActOnDialog instead. Results are
 * read back from the database through places(), rows() and ididOf(), and the resume point is read
 * from the IMPORT section of the data settings through state().
 */
#include "db/schema.h"
#include "exchange/takeover.h"
#include "exchange/ui/takeoverwindows.h"
#include "households/windowscript.h"
#include "register/ui/registerwindow.h"
#include "settings/settings.h"
#include "support/dbfwriter.h"
#include "support/testfolders.h"
#include "text/cp1250.h"
#include "widgets/ui/numericedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

using DbfWriter::Field;
using Row = QMap<QByteArray, QString>; // column to text; numbers as digits, dates as yyyyMMdd

// Leading fields shared by most old tables: a four-digit numeric year and an eight-digit household
// code.
const Field Anul{"ANUL", 'N', 4, 0};
const Field Codid{"CODID", 'N', 8, 0};
// A character field of the given width; character fields never carry decimals.
Field chr(const char *name, int length)
{
    return {name, 'C', length, 0};
}
// A numeric field; num("ARI", 6, 2) is six characters wide, two of them after the point.
Field num(const char *name, int length, int decimals = 0)
{
    return {name, 'N', length, decimals};
}

// Turns one text value into the fixed-width bytes of its field. A column absent from the Row
// arrives as an empty QString, so the field is all padding. Numeric text is taken as Latin-1 and
// padded with pad's third argument set, which character fields do not set.
QByteArray encode(const Field &f, const QString &value)
{
    if (f.type == 'N')
        return DbfWriter::pad(value.toLatin1(), f.length, true);
    if (f.type == 'M') // the block number of a memo file the tests do not write
        return DbfWriter::pad(QByteArray(), f.length);
    // Character fields, and 'D' fields given as yyyyMMdd text, are encoded as CP1250 before
    // padding; date digits are unchanged by that encoding.
    return DbfWriter::pad(Cp1250::encode(value), f.length);
}

// Writes one .dbf file whose records follow the field list's order, whatever order the Row map
// keeps.
void writeTable(const QString &folder, const QString &file, const QList<Field> &fields,
                const QList<Row> &rows)
{
    QList<QByteArray> records;
    for (const Row &row : rows) {
        // Each record begins with the dBase deletion flag; a space marks a live record.
        QByteArray r(1, ' ');
        for (const Field &f : fields)
            r += encode(f, row.value(f.name));
        records << r;
    }
    // A failed write ends the whole test program through qFatal, because writeTable has no way to
    // fail a single test.
    if (!DbfWriter::writeFile(QDir(folder).filePath(file), DbfWriter::table(4, fields, records)))
        qFatal("cannot write %s", qPrintable(file));
}

// The previous edition's tables of a small commune, in the layout its files have:
//  MORII type 1: household 1 (vol.1 poz.1, PRINCIPALA 10, with members, parcels and chapters),
//  household 2 (vol.1 poz.2, PRINCIPALA 9), household 3 (vol.2 poz.1, ALBA, no head);
//  VALEA type 3: household 4, a company with its representative.
//  A 2008 row is not taken: only the latest year is.
struct OldFolder
{
    // One list of rows for each old table. Cap6 and Cap8 have no list and are written empty.
    QList<Row> ident, cap1, cap2, tarlale, omTarla, poze, cap3, cap4, cap5, cap7, cap9, cap10, cap11;
    // When set, write() declares Cap11's MENTIUNI as an 'M' field whose block numbers are blank,
    // so the mention text never reaches the file.
    bool memoMentions = false; // the mentions in a memo file, as some earlier tables keep them

    // Every row is from 2009 except one identification row and one member row from 2008, which
    // must not be taken. Household 1's members are listed with code 2 first. Its third member has
    // a code of 9, a CNP of "12AB" and a sex of "X", so that defaults are applied and listed.
    OldFolder()
    {
        ident << Row{{"ANUL", "2009"},         {"CODID", "1"}, {"LOCALIT", "MORII"}, {"TIPRA", "1"},
                     {"STRADA", "PRINCIPALA"}, {"NR", "10"},   {"VOLUM", "1"},       {"POZ", "1"},
                     {"SIRUTA", "12345"},      {"ROL", "R1"}}
              << Row{{"ANUL", "2009"},         {"CODID", "2"}, {"LOCALIT", "MORII"}, {"TIPRA", "1"},
                     {"STRADA", "PRINCIPALA"}, {"NR", "9"},    {"VOLUM", "1"},       {"POZ", "2"},
                     {"SIRUTA", "12345"},      {"ROL", "R2"}}
              << Row{{"ANUL", "2009"}, {"CODID", "3"},      {"LOCALIT", "MORII"},
                     {"TIPRA", "1"},   {"STRADA", "ALBA"},  {"VOLUM", "2"},
                     {"POZ", "1"},     {"SIRUTA", "12345"}, {"ROL", "R3"}}
              << Row{{"ANUL", "2009"},
                     {"CODID", "4"},
                     {"LOCALIT", "VALEA"},
                     {"TIPRA", "3"},
                     {"VOLUM", "1"},
                     {"POZ", "1"},
                     {"SIRUTA", "777"},
                     {"ROL", "R4"},
                     {"JUDET", "ARGES"},
                     {"LOC", "PITESTI"},
                     {"STR2", "GARII"},
                     {"NR2", "3"},
                     {"DENUMIRE", "SC AGRO SRL"},
                     {"SIRUES", "888"},
                     {"CODFISCAL", "RO123"}}
              << Row{{"ANUL", "2008"}, {"CODID", "9"}, {"LOCALIT", "MORII"}, {"TIPRA", "1"}, {"ROL", "R9"}};
        cap1
            << Row{{"ANUL", "2009"},
                   {"CODID", "1"},
                   {"COD", "2"},
                   {"NUMEP", "POPESCU MARIA"},
                   {"CNP", "2720202123456"},
                   {"CODSEX", "2"},
                   {"DATAN", "19720202"},
                   {"MENTIUNI", "decedata 2008"}}
            << Row{{"ANUL", "2009"},
                   {"CODID", "1"},
                   {"COD", "1"},
                   {"NUMEP", "popescu i. ion"},
                   {"CNP", "1700101123456"},
                   {"CODSEX", "1"},
                   {"DATAN", "19700101"}}
            << Row{{"ANUL", "2009"},         {"CODID", "1"},  {"COD", "9"},
                   {"NUMEP", "POPESCU ANA"}, {"CNP", "12AB"}, {"CODSEX", "X"}}
            << Row{{"ANUL", "2008"}, {"CODID", "1"}, {"COD", "3"}, {"NUMEP", "VECHI DIN 2008"}}
            << Row{{"ANUL", "2009"},
                   {"CODID", "2"},
                   {"COD", "1"},
                   {"NUMEP", "IONESCU VASILE"},
                   {"CODSEX", "1"}}
            << Row{{"ANUL", "2009"}, {"CODID", "3"}, {"COD", "3"}, {"NUMEP", "GHEORGHE ANA"}, {"CODSEX", "2"}}
            << Row{{"ANUL", "2009"}, {"CODID", "4"}, {"COD", "1"}, {"NUMEP", "MARIN DAN"}, {"CODSEX", "1"}};
        // One land row for household 1. everyValueTakenOver reads AHA 1 with AARI 50 as TOT1
        // 15000, so a hectare counts 10000 and an ar 100.
        cap2 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "1"}, {"AHA", "1"},
                    {"AARI", "50"},   {"BHA", "1"},   {"BARI", "0"}, {"CHA", "0"},
                    {"CARI", "50"},   {"IHA", "0"},   {"IARI", "10"}};
        // Parcel 101 comes first in the file, yet the test expects parcel 100 in row 1. Parcel 101
        // has a category of "ceva" and a release date of "nu stiu", which is not a date. Its
        // lowercase "intravilan" ends in SUPEX 2500, while parcel 100's uppercase one ends in
        // SUPIN 5000.
        tarlale << Row{{"ANUL", "2009"},        {"CODID", "1"},       {"CODT", "101"},
                       {"CATEG", "ceva"},       {"SUPRAF", "0.2500"}, {"INTRA", "intravilan"},
                       {"DATAELIB", "nu stiu"}, {"TARLA", "T2"}}
                << Row{{"ANUL", "2009"},
                       {"CODID", "1"},
                       {"CODT", "100"},
                       {"OBS", "teren bun"},
                       {"ACT", "TP"},
                       {"NRACT", "55"},
                       {"DATAELIB", "12.03.2005"},
                       {"TARLA", "T1"},
                       {"NRTARLA", "7"},
                       {"NRPARC", "3/1"},
                       {"CATEG", "PASUNI NATURALE"},
                       {"NRCAD", "C9"},
                       {"VECN", "drum"},
                       {"VECS", "rau"},
                       {"VECE", "X"},
                       {"VECV", "Y"},
                       {"SUPRAF", "0.5000"},
                       {"INTRA", "INTRAVILAN"}};
        // Two titulars of parcel 100, one in mixed case and one in lowercase, to check how their
        // case is written.
        omTarla << Row{{"ANUL", "2009"}, {"CODT", "100"}, {"TITULAR", "POPESCU I. ION"}}
                << Row{{"ANUL", "2009"}, {"CODT", "100"}, {"TITULAR", "ionescu"}};
        // The picture path is expected back unchanged, backslashes included.
        poze << Row{{"ANUL", "2009"}, {"CODT", "100"}, {"FISIER", "C:\\Poze\\p100.jpg"}};
        // crops: cereals 500 (-> 2), sugar beet 1000 (-> 23), potatoes 3000 (-> 26)
        cap4 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "1"}, {"HA", "0"}, {"ARI", "5"}}
             << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "16"}, {"HA", "0"}, {"ARI", "10"}}
             << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "20"}, {"HA", "0"}, {"ARI", "30"}};
        // Rows 5 (20 ari) and 6 (10 ari) both end in Cap3.S7, which everyValueTakenOver expects to
        // be 3000.
        cap3 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "5"}, {"HA", "0"}, {"ARI", "20"}}
             << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "6"}, {"HA", "0"}, {"ARI", "10"}};
        // RAND 6 is expected in Cap5a.R14; Cap7's RAND 14.1 in SEMI31; Cap9's RAND 4 in N3.
        cap5 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "6"}, {"NR", "2"}};
        cap7 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "14.1"}, {"NR", "1"}};
        cap9 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "4"}, {"NR", "1"}};
        // DETALII 2.50 is expected as Cap11.S1 250, and OBS as DET1.
        cap10 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"RAND", "1"}, {"DETALII", "2.50"}, {"OBS", "casa"}};
        // The CRLF inside the mention is expected to come out as "~", with one "~" more at the
        // end.
        cap11 << Row{{"ANUL", "2009"}, {"CODID", "1"}, {"MENTIUNI", "Prima linie\r\nA doua"}};
    }

    // count more households of DEALU type 1, in their earlier order.
    void addVillage(int count)
    {
        // Codes from 1001 upward keep clear of codes 1 to 9. Positions run from 1 to count in
        // volume 1, and no street is given.
        for (int i = 1; i <= count; ++i)
            ident << Row{{"ANUL", "2009"},
                         {"CODID", QString::number(1000 + i)},
                         {"LOCALIT", "DEALU"},
                         {"TIPRA", "1"},
                         {"VOLUM", "1"},
                         {"POZ", QString::number(i)},
                         {"ROL", "D" + QString::number(i)}};
    }

    // Writes every file the take-over looks for. Cap6 and Cap8 are written even without rows,
    // since folderCheck shows that one missing file makes a folder unusable.
    void write(const QString &folder) const
    {
        QDir().mkpath(folder);
        // Chapters 3 to 11 share this RAND with one decimal so that a row such as 14.1 fits; Cap2
        // uses a whole-number RAND.
        const Field rand = num("RAND", 5, 1);
        writeTable(folder, "Identificare.dbf",
                   {Anul, Codid, chr("LOCALIT", 40), num("TIPRA", 1), chr("STRADA", 30), chr("NR", 10),
                    num("VOLUM", 4), num("POZ", 4), chr("SIRUTA", 8), chr("ROL", 9), chr("JUDET", 20),
                    chr("LOC", 30), chr("STR2", 30), chr("NR2", 10), chr("DENUMIRE", 60), chr("SIRUES", 8),
                    chr("CODFISCAL", 13), chr("SUBUNIT", 60)},
                   ident);
        writeTable(folder, "Cap1.dbf",
                   {Anul, Codid, num("COD", 1), chr("NUMEP", 60), chr("CNP", 13), chr("CODSEX", 1),
                    Field{"DATAN", 'D', 8, 0}, chr("MENTIUNI", 100)},
                   cap1);
        writeTable(folder, "Cap2.dbf",
                   {Anul, Codid, num("RAND", 3), num("AHA", 8), num("AARI", 6, 2), num("BHA", 8),
                    num("BARI", 6, 2), num("CHA", 8), num("CARI", 6, 2), num("IHA", 8), num("IARI", 6, 2)},
                   cap2);
        writeTable(folder, "Tarlale.dbf",
                   {Anul, Codid, num("CODT", 8), chr("OBS", 60), chr("ACT", 30), chr("NRACT", 15),
                    chr("DATAELIB", 10), chr("TARLA", 20), chr("NRTARLA", 10), chr("NRPARC", 20),
                    chr("CATEG", 40), chr("NRCAD", 20), chr("VECN", 30), chr("VECS", 30), chr("VECE", 30),
                    chr("VECV", 30), num("SUPRAF", 10, 4), chr("INTRA", 12)},
                   tarlale);
        writeTable(folder, "OmTarla.dbf", {Anul, num("CODT", 8), chr("TITULAR", 60)}, omTarla);
        writeTable(folder, "PozeTarla.dbf", {Anul, num("CODT", 8), chr("FISIER", 100)}, poze);
        const QList<Field> area{Anul, Codid, rand, num("HA", 8), num("ARI", 6, 2)};
        const QList<Field> count{Anul, Codid, rand, num("NR", 8)};
        writeTable(folder, "Cap3.dbf", area, cap3);
        writeTable(folder, "Cap4.dbf", area, cap4);
        writeTable(folder, "Cap5.dbf", count, cap5);
        writeTable(folder, "Cap6.dbf", count, {});
        writeTable(folder, "Cap7.dbf", count, cap7);
        writeTable(folder, "Cap8.dbf", count, {});
        writeTable(folder, "Cap9.dbf", count, cap9);
        writeTable(folder, "Cap10.dbf", {Anul, Codid, rand, num("DETALII", 10, 2), chr("OBS", 60)}, cap10);
        // MENTIUNI is either the blank memo field or a 200-character text field, depending on
        // memoMentions.
        writeTable(folder, "Cap11.dbf",
                   {Anul, Codid, memoMentions ? Field{"MENTIUNI", 'M', 10, 0} : chr("MENTIUNI", 200)}, cap11);
    }
};

// The clerk's answers to the volume window, in order; every showing is recorded.
struct VolumeAnswer
{
    // The default answer, also used once the scripted list runs out: 25 positions, go on, and no
    // tick on the don't-ask box. {25} sets only the positions, while {25, false} stops the run.
    int positions = 25;
    bool goOn = true;
    bool dontAsk = false;
};

// Answers the take-over's questions from public fields and counts how often it was asked. It
// mirrors the window's state in box and tick, which positions() and dontAsk() report back.
class ScriptedClerk : public TakeOverClerk
{
public:
    // Counts the ask. With folderToChoose left empty, the clerk chooses no folder.
    QString chooseFolder(const QString &) override
    {
        ++folderAsks;
        return folderToChoose;
    }
    // Writes the scripted criterion; setting acceptOrder to false plays a cancelled order dialog.
    bool askOrder(int *c) override
    {
        ++orderAsks;
        *c = criterion;
        return acceptOrder;
    }
    // Stores the order the take-over sets, so a test can check the criterion that a resumed run
    // restores.
    void setOrder(int c) override { criterion = c; }
    // Builds the text that askVolumeSize records, for example "MORII/1/1".
    void showVolume(const QString &l, const QString &t, int v) override
    {
        shown = QStringLiteral("%1/%2/%3").arg(l, t).arg(v);
    }
    void setPositions(int p) override { box = p; }
    void setDontAsk(bool d) override { tick = d; }
    // Records the volume on show, then takes the next scripted answer and sets box and tick as the
    // clerk's typing would.
    bool askVolumeSize() override
    {
        asked << shown;
        const VolumeAnswer a = answers.isEmpty() ? VolumeAnswer{} : answers.takeFirst();
        box = a.positions;
        tick = a.dontAsk;
        return a.goOn;
    }
    int positions() const override { return box; }
    bool dontAsk() const override { return tick; }

    // Empty by default, meaning no folder is chosen.
    QString folderToChoose;
    int folderAsks = 0;
    int criterion = 0;
    bool acceptOrder = true;
    int orderAsks = 0;
    QList<VolumeAnswer> answers;
    QStringList asked; // "locality/type/volume" of each showing of the volume window
    // The last volume passed to showVolume.
    QString shown;
    // The positions box: the last answer or the value set by setPositions.
    int box = 0;
    bool tick = false;
};

} // namespace

// A fresh context, message recorder and progress recorder for each test, so settings, database
// rows and scripted answers never carry from one test to the next.
class TestTakeOver : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestContext> m_t;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<RecordedProgress> m_progress;
    // The install folder written by writeFolder; its tables sit in its Data subfolder.
    QString m_install;
    Database &db() { return m_t->ctx.db; }
    AppContext &ctx() { return m_t->ctx; }

    // SetOldInstallFolder has to accept the folder; otherwise the test fails here, before any
    // take-over runs.
    void writeFolder(const OldFolder &old)
    {
        m_install = m_t->folders.root() + "/BZ2009";
        old.write(m_install + "/Data");
        QVERIFY(SetOldInstallFolder(ctx().settings, m_install));
    }
    // Every household as "locality type vol.position ROL", in the register's order.
    QStringList places()
    {
        QStringList list;
        QSqlQuery q =
            db().query("SELECT V.LOCALIT, V.TIPRA, V.VOLUM, V.NRFILE, I.POZ, I.ROL FROM Identificare I "
                       "JOIN Volume V ON V.IDVOL = I.IDVOL ORDER BY V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ");
        while (q.next())
            list << QStringLiteral("%1 %2 %3/%4.%5 %6")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return list;
    }
    // A ROL that no household has gives 0, which the test relies on for the 2008 household.
    qint64 ididOf(const QString &rol)
    {
        return db().scalar("SELECT IDID FROM Identificare WHERE ROL = ?", {rol}).toLongLong();
    }
    // The values of each row as text joined by "|"; a NULL becomes an empty field.
    QStringList rows(const QString &sql, const QVariantList &values)
    {
        QStringList list;
        QSqlQuery q = db().query(sql, values);
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < q.record().count(); ++i)
                v << q.value(i).toString();
            list << v.join('|');
        }
        return list;
    }
    // Reads one key of the saved resume point, such as LOCALIT, VOL or POZPRELUATE.
    QString state(const char *key) { return ctx().settings.ReadDataText("IMPORT", key); }

private Q_SLOTS:
    void init()
    {
        m_t = std::make_unique<TestContext>();
        m_messages = std::make_unique<ScriptedMessages>();
        m_progress = std::make_unique<RecordedProgress>();
    }
    // Releases in the reverse order of init, so the recorders go before the context they were made
    // beside.
    void cleanup()
    {
        m_progress.reset();
        m_messages.reset();
        m_t.reset();
    }

    void folderCheck();
    void chosenFolderIsKept();
    void openingOffer_data();
    void openingOffer();
    void bothOrders_data();
    void bothOrders();
    void everyValueTakenOver();
    void stopAtVolumeAndResume();
    void stopAtLocalityResumedAtOpening();
    void stoppedTakeOverDeclined_data();
    void stoppedTakeOverDeclined();
    void failingHouseholdLeftOutAndResumable();
    void declinedOrEmptyWritesNothing_data();
    void declinedOrEmptyWritesNothing();
    void volumeWindow_data();
    void volumeWindow();
    void orderDialog_data();
    void orderDialog();
    void windowsDriveTheTakeOver();
    void mentionsInMemoFileAreReported();
    void localitySpellingsJoin();
    void streetOrder();
    void outsideValues_data();
    void outsideValues();
    void registerWindowOpening_data();
    void registerWindowOpening();
};

void TestTakeOver::folderCheck()
{
    // The tables are written into the install folder's Data subfolder, where OldTablesFolder looks
    // first.
    const QString install = m_t->folders.root() + "/old";
    OldFolder().write(install + "/Data");
    QCOMPARE(OldTablesFolder(install), install + "/Data");
    QVERIFY(MissingOldFiles(install + "/Data").isEmpty());
    // The tables in the folder itself are accepted too.
    OldFolder().write(m_t->folders.root() + "/flat");
    QCOMPARE(OldTablesFolder(m_t->folders.root() + "/flat"), m_t->folders.root() + "/flat");
    // One missing file: the folder is not one.
    QVERIFY(QFile::remove(install + "/Data/Cap7.dbf"));
    // The expected list of missing files follows the order in which MissingOldFiles checks, not
    // the order of removal.
    QVERIFY(QFile::remove(install + "/Data/PozeTarla.dbf"));
    QCOMPARE(MissingOldFiles(install + "/Data"), QStringList({"PozeTarla.dbf", "Cap7.dbf"}));
    QCOMPARE(OldTablesFolder(install), QString());
    // An empty path gives an empty result rather than a folder.
    QCOMPARE(OldTablesFolder(QString()), QString());
}

// Without a folder set, the clerk chooses one; a folder without the tables is refused with the
// missing files named, and the one that holds them is kept for the next time.
void TestTakeOver::chosenFolderIsKept()
{
    const QString good = m_t->folders.root() + "/BZ";
    OldFolder().write(good + "/Data");
    QDir().mkpath(m_t->folders.root() + "/empty");
    // Offers the folders in turn and then gives no folder; calling the base method keeps
    // folderAsks counting.
    struct Clerk : ScriptedClerk
    {
        QStringList folders;
        QString chooseFolder(const QString &s) override
        {
            ScriptedClerk::chooseFolder(s);
            return folders.isEmpty() ? QString() : folders.takeFirst();
        }
    } clerk;
    clerk.folders = {m_t->folders.root() + "/empty", good};
    // The third argument is true only for runs that resume a stopped take-over, as
    // stopAtVolumeAndResume shows.
    QVERIFY(TakeOver(ctx(), clerk, false));
    // Two asks: the empty folder is refused, and the folder with the tables is accepted.
    QCOMPARE(clerk.folderAsks, 2);
    QVERIFY(m_messages->shown.at(1).text.contains("Lipsesc: Identificare.dbf"));
    QCOMPARE(OldInstallFolder(ctx().settings), good);
    // Four households, because the 2008 identification row is left out.
    QCOMPARE(places().size(), 4);
}

// The rows expect: a read-only clerk is offered nothing; resume is offered exactly when positions
// were taken; a fresh take-over is offered exactly when the register has no volume. A stopped
// take-over whose register was emptied gets both offers.
void TestTakeOver::openingOffer_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("hasVolume");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("empty register") << 0 << false << false << false << true;
    QTest::newRow("register in use") << 0 << true << false << false << false;
    QTest::newRow("stopped take-over") << 12 << true << false << true << false;
    QTest::newRow("stopped, then emptied") << 12 << false << false << true << true;
    QTest::newRow("read-only clerk, empty") << 0 << false << true << false << false;
    QTest::newRow("read-only clerk, stopped") << 12 << true << true << false << false;
}

void TestTakeOver::openingOffer()
{
    QFETCH(int, taken);
    QFETCH(bool, hasVolume);
    QFETCH(bool, readOnly);
    const TakeOverOffer offer = OpeningTakeOverOffer(taken, hasVolume, readOnly);
    QTEST(offer.resume, "resume");
    QTEST(offer.fresh, "fresh");
}

// Criterion 0 keeps the earlier volume and position. Criterion 1 puts ALBA before PRINCIPALA, and
// house 9 before house 10, within MORII. Each locality and type gets its own volume 1, with the
// size its answer gave.
void TestTakeOver::bothOrders_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("volume and position")
        << 0
        << QStringList{"MORII 1 1/25.1 R1", "MORII 1 1/25.2 R2", "MORII 1 1/25.3 R3", "VALEA 3 1/30.1 R4"};
    // By street, house 9 before house 10.
    QTest::newRow("street and number")
        << 1
        << QStringList{"MORII 1 1/25.1 R3", "MORII 1 1/25.2 R2", "MORII 1 1/25.3 R1", "VALEA 3 1/30.1 R4"};
}

void TestTakeOver::bothOrders()
{
    QFETCH(int, criterion);
    writeFolder(OldFolder());
    ScriptedClerk clerk;
    clerk.criterion = criterion;
    // The first answer sizes MORII's volume at 25 positions, the second VALEA's at 30.
    clerk.answers = {{25}, {30}};
    QVERIFY(TakeOver(ctx(), clerk, false));
    QTEST(places(), "expected");
    QCOMPARE(clerk.asked, QStringList({"MORII/1/1", "VALEA/3/1"}));
    // Complete: no state left, the history says how many.
    QVERIFY(!ctx().settings.dataFile().read("IMPORT", "POZPRELUATE").size());
    QCOMPARE(db().scalar("SELECT ACTIUNE FROM Log ORDER BY IDLOG DESC").toString(),
             QStringLiteral("S-au importat date din 2009. Pozitii importate: 4/4."));
    // The new register's keys begin at 10000; the locality's code is the earlier one.
    QCOMPARE(db().scalar("SELECT MIN(IDVOL) FROM Volume").toLongLong(), 10000);
    QCOMPARE(db().scalar("SELECT MIN(IDID) FROM Identificare").toLongLong(), 10000);
    QCOMPARE(db().scalar("SELECT SIRUTA FROM Volume WHERE LOCALIT = 'VALEA'").toString(),
             QStringLiteral("777"));
}

// Default answers are used throughout: volume and position order, 25 positions for every volume.
void TestTakeOver::everyValueTakenOver()
{
    writeFolder(OldFolder());
    ScriptedClerk clerk;
    QVERIFY(TakeOver(ctx(), clerk, false));
    const qint64 a = ididOf("R1");

    // Identification.
    QCOMPARE(rows("SELECT ROL, STRADA1, NR1, NUME1, CNP1 FROM Identificare WHERE IDID = ?", {a}),
             QStringList{"R1|PRINCIPALA|10|POPESCU I. Ion|1700101123456"});
    // Members of the year: the head in row 1, the others from row 2 on, by their earlier code; a code
    // outside 1-5, a CNP that is not 13 digits and an unknown sex are defaulted and listed.
    QCOMPARE(
        rows("SELECT RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM, DATAN, MENTIUNI FROM Cap1 "
             "WHERE IDID = ? AND ANUL = 2010 ORDER BY RAND",
             {a}),
        QStringList({"1|NU|POPESCU|I|Ion|1700101123456|1|1|cap de gospodarie|1970-01-01|",
                     "2|DA|POPESCU||Maria|2720202123456|2|2|sot/sotie|1972-02-02|decedata 2008",
                     "3|NU|POPESCU||Ana||1|5|neinrudit||"}));
    // Other years may hold member rows, but none of them has a name.
    QCOMPARE(
        db().scalar("SELECT COUNT(*) FROM Cap1 WHERE IDID = ? AND ANUL <> 2010 AND NUME <> ''", {a}).toInt(),
        0);
    // Parcels for every year, by earlier key, with titulars and the picture path as it was.
    for (int year : RegisterYears()) {
        QCOMPARE(
            rows("SELECT RAND, MENTIUNI, ACT, NRACT, DATAELIB, TARLA, NRTARLA, NRPARC, CATEG, NRCAD, BLOCF, "
                 "VECN, VECS, VECE, VECV, SUPIN, SUPEX, FISIER, IDCINEL FROM Cap2b WHERE IDID = ? AND ANUL = "
                 "? "
                 "ORDER BY RAND",
                 {a, year}),
            QStringList(
                {"1|teren bun|TP|55|2005-03-12|T1|7|3/1|2|C9|0|drum|rau|X|Y|5000|0|C:\\Poze\\p100.jpg|-1",
                 "2|||||T2|||1||0|||||0|2500||-1"}));
        // The titulars are matched to parcel row 1 through CODT 100; the lowercase titular comes
        // out in capitals.
        QCOMPARE(
            rows("SELECT RAND, TITULAR FROM Cap2bTitulari WHERE IDID = ? AND ANUL = ? ORDER BY RAND, TITULAR",
                 {a, year}),
            QStringList({"1|IONESCU", "1|POPESCU I. Ion"}));
    }
    // Chapters of 2010: land, usage, crops with the potatoes in 22, 150 and 153, animals, machinery,
    // buildings, details and the mentions.
    const auto v = [&](const char *table, const char *column) {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE IDID = ? AND ANUL = 2010").arg(column, table),
                    {a})
            .toLongLong();
    };
    // Worked values: BHA 1 gives LOC1 10000, CARI 50 gives ALTE1 5000, and AHA 1 with AARI 50
    // gives TOT1 15000. IARI 10 gives INTRA1 1000.
    QCOMPARE(v("Cap2a", "LOC1"), 10000);
    QCOMPARE(v("Cap2a", "ALTE1"), 5000);
    QCOMPARE(v("Cap2a", "TOT1"), 15000);
    QCOMPARE(v("Cap2a", "INTRA1"), 1000);
    QCOMPARE(v("Cap2a", "EXTRA1"), 9000);
    QCOMPARE(v("Cap3", "S7"), 3000);
    // Crops: 5 ari become S2 500, 10 ari become S23 1000 and 30 ari become S26 3000. S22 holds
    // 4000 (1000 + 3000), while S150 and S153 hold 4500, the sum of all three.
    QCOMPARE(v("Cap4a", "S2"), 500);
    QCOMPARE(v("Cap4a", "S23"), 1000);
    QCOMPARE(v("Cap4a", "S26"), 3000);
    QCOMPARE(v("Cap4a", "S22"), 4000);
    QCOMPARE(v("Cap4a", "S150"), 4500);
    QCOMPARE(v("Cap4a", "S153"), 4500);
    QCOMPARE(v("Cap5a", "R14"), 2);
    QCOMPARE(v("Cap7", "SEMI31"), 1);
    QCOMPARE(v("Cap9", "N3"), 1);
    // DETALII 2.50 is stored times 100.
    QCOMPARE(v("Cap11", "S1"), 250);
    QCOMPARE(db().scalar("SELECT DET1 FROM Cap11 WHERE IDID = ? AND ANUL = 2010", {a}).toString(),
             QStringLiteral("casa"));
    // The crops go into 2010 only; other years hold no potatoes.
    QCOMPARE(db().scalar("SELECT SUM(S26) FROM Cap4a WHERE IDID = ? AND ANUL <> 2010", {a}).toLongLong(), 0);
    QCOMPARE(rows("SELECT RAND, OBS FROM Cap13 WHERE IDID = ? ORDER BY RAND", {a}),
             QStringList{"1|Prima linie~A doua~"});

    // A member list whose first row is not the head leaves row 1 empty.
    QCOMPARE(
        rows("SELECT RAND, NUME, PRENUME, COD, DENUM FROM Cap1 WHERE IDID = ? AND ANUL = 2010 ORDER BY RAND",
             {ididOf("R3")}),
        QStringList({"1|||1|cap de gospodarie", "2|GHEORGHE|Ana|3|fiu/fiica"}));
    // A company: its name, seat and fiscal code, its representative from the head's row.
    QCOMPARE(rows("SELECT NUME3, JUD3, LOC3, STRADA3, NR3, SIRUTA3, CUIR, NUMER, NUME1 FROM Identificare "
                  "WHERE IDID = ?",
                  {ididOf("R4")}),
             QStringList{"SC AGRO SRL|ARGES|PITESTI|GARII|3|888|RO123|MARIN Dan|"});
    // The 2008 household is not taken.
    QCOMPARE(ididOf("R9"), 0);
    // What was defaulted is listed in a file the clerk is told of.
    QFile list(QDir(ctx().folders.ProgramFolder).filePath("PreluareBZ2009.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(list.readAll());
    for (const char *expected : {"cod de rudenie 9", "CNP \"12AB\"", "data actului \"nu stiu\""})
        QVERIFY2(listed.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(m_messages->shown.last().text.contains("PreluareBZ2009.txt"));
}

// A locality with one more household than the volume holds: the first volume is full, the clerk
// stops when the second is about to begin, and the resumed take-over begins it with that household.
void TestTakeOver::stopAtVolumeAndResume()
{
    // DEALU sorts before MORII and VALEA, so its 26 households come first, and the 26th no longer
    // fits a 25-position volume.
    OldFolder old;
    old.addVillage(26);
    writeFolder(old);
    ScriptedClerk clerk;
    // DEALU's first volume gets 25 positions; the answer for the second volume stops the run. The
    // log reports 25 of the 30 households: 26 in DEALU and 4 in the base commune.
    clerk.answers = {{25}, {25, false}};
    QVERIFY(TakeOver(ctx(), clerk, false));
    QCOMPARE(clerk.asked, QStringList({"DEALU/1/1", "DEALU/1/2"}));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Identificare").toInt(), 25);
    QCOMPARE(places().last(), QStringLiteral("DEALU 1 1/25.25 D25"));
    QCOMPARE(state("LOCALIT"), QStringLiteral("DEALU"));
    QCOMPARE(state("TIPRA"), QStringLiteral("1"));
    // VOL holds the last volume that was completed. CRITERIU 0 is saved so the resumed run keeps
    // the same order.
    QCOMPARE(state("VOL"), QStringLiteral("1"));
    QCOMPARE(state("POZPRELUATE"), QStringLiteral("25"));
    QCOMPARE(state("CRITERIU"), QStringLiteral("0"));
    QCOMPARE(db().scalar("SELECT ACTIUNE FROM Log ORDER BY IDLOG DESC").toString(),
             QStringLiteral("S-au importat date din 2009. Pozitii importate: 25/30."));

    ScriptedClerk again; // "Nu ma mai intreba !" at the first volume: the later ones are not asked
    // 40 positions, go on, and the don't-ask box ticked, so MORII and VALEA also get 40-position
    // volumes without asking.
    again.answers = {{40, true, true}};
    QVERIFY(TakeOver(ctx(), again, true));
    QCOMPARE(again.asked, QStringList({"DEALU/1/2"}));
    // The resumed run takes the order from the saved state and does not ask for it.
    QCOMPARE(again.orderAsks, 0);
    const QStringList all = places();
    QCOMPARE(all.size(), 30);
    // Index 25 is the first household after the 25 already taken; it opens DEALU's volume 2.
    QCOMPARE(all.at(25), QStringLiteral("DEALU 1 2/40.1 D26"));
    QCOMPARE(all.mid(26), QStringList({"MORII 1 1/40.1 R1", "MORII 1 1/40.2 R2", "MORII 1 1/40.3 R3",
                                       "VALEA 3 1/40.1 R4"}));
    QVERIFY(ctx().settings.ReadDataText("IMPORT", "POZPRELUATE").isEmpty());
    // The resumed run keeps the keys going on.
    QCOMPARE(db().scalar("SELECT COUNT(DISTINCT IDID) FROM Identificare").toInt(), 30);
}

// Stopped where the second locality begins, then resumed from the register window's opening.
void TestTakeOver::stopAtLocalityResumedAtOpening()
{
    writeFolder(OldFolder());
    ScriptedClerk clerk;
    // In street order the stop falls after MORII's three households, before VALEA's first volume.
    clerk.criterion = 1;
    clerk.answers = {{25}, {25, false}};
    QVERIFY(TakeOver(ctx(), clerk, false));
    QCOMPARE(places().size(), 3);
    QCOMPARE(state("LOCALIT"), QStringLiteral("VALEA"));
    QCOMPARE(state("TIPRA"), QStringLiteral("3"));
    // VOL 0, because VALEA has no volume yet.
    QCOMPARE(state("VOL"), QStringLiteral("0"));
    QCOMPARE(state("POZPRELUATE"), QStringLiteral("3"));
    QCOMPARE(state("CRITERIU"), QStringLiteral("1"));

    // Cleared so that the first recorded message is the offer.
    m_messages->clear();
    ScriptedClerk opening;
    opening.answers = {{26}};
    QVERIFY(OfferTakeOverAtOpening(ctx(), opening)); // answered Yes
    QCOMPARE(m_messages->shown.first().text,
             QStringLiteral("Aveti inceput un import de date din BZ 2009 oprit la pozitia 3.\r"
                            "Continuati acum preluarea datelor?"));
    // The saved criterion reaches the clerk through setOrder.
    QCOMPARE(opening.criterion, 1);
    QCOMPARE(opening.asked, QStringList{"VALEA/3/1"});
    QCOMPARE(places(), QStringList({"MORII 1 1/25.1 R3", "MORII 1 1/25.2 R2", "MORII 1 1/25.3 R1",
                                    "VALEA 3 1/26.1 R4"}));
    QVERIFY(state("POZPRELUATE").isEmpty());
    // Complete and no longer empty: nothing is offered any more.
    m_messages->clear();
    // Once the run is complete and the register is no longer empty, nothing is offered any more.
    QVERIFY(!OfferTakeOverAtOpening(ctx(), opening));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestTakeOver::stoppedTakeOverDeclined_data()
{
    QTest::addColumn<int>("later");
    QTest::addColumn<bool>("kept");
    QTest::newRow("will continue later") << int(ResYes) << true;
    QTest::newRow("never") << int(ResNo) << false;
}

void TestTakeOver::stoppedTakeOverDeclined()
{
    QFETCH(int, later);
    QFETCH(bool, kept);
    writeFolder(OldFolder());
    // The stop point that stopAtLocalityResumedAtOpening leaves: VALEA, type 3, no volume, 3
    // taken, criterion 1.
    QVERIFY(WriteTakeOverState(ctx().settings, {"VALEA", "3", 0, 3, 1}));
    // The first answer declines continuing now; the second answers whether the take-over will be
    // continued later.
    m_messages->answer(ResNo);
    m_messages->answer(later);
    ScriptedClerk clerk;
    QVERIFY(!CheckInterruptedTakeOver(ctx(), clerk));
    QCOMPARE(m_messages->shown.at(1).text,
             QStringLiteral("Dar o sa doriti sa mai continuati acea preluare?"));
    // Only "yes, later" keeps the three taken positions; "never" clears them.
    QCOMPARE(ReadTakeOverState(ctx().settings).taken, kept ? 3 : 0);
    QVERIFY(clerk.asked.isEmpty());
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Identificare").toInt(), 0);
}

// A household that cannot be written stops the run: it is named, left out whole, those before it
// stay, and the resumed run takes it and the rest.
void TestTakeOver::failingHouseholdLeftOutAndResumable()
{
    writeFolder(OldFolder());
    // Household 3's member cannot be written (as a full disc would refuse it).
    db().exec("CREATE TRIGGER fail_once BEFORE INSERT ON Cap1 WHEN NEW.NUME = 'GHEORGHE' BEGIN "
              "SELECT RAISE(ABORT, 'disc plin'); END");
    ScriptedClerk clerk;
    // One answer is enough: the run stops at household 3, before VALEA's volume is asked.
    clerk.answers = {{25}};
    QVERIFY(TakeOver(ctx(), clerk, false));
    QCOMPARE(places(), QStringList({"MORII 1 1/25.1 R1", "MORII 1 1/25.2 R2"}));
    // No chapter table keeps rows of a household missing from Identificare, so the failed
    // household left nothing behind.
    for (const char *table : {"Cap1", "Cap2a", "Cap2c", "Cap4a", "Cap11"})
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDID NOT IN (SELECT IDID FROM "
                                            "Identificare)")
                                 .arg(table))
                     .toInt(),
                 0);
    RecordedMessage failure;
    // Keeps the last message that reports the stop.
    for (const RecordedMessage &m : m_messages->shown)
        if (m.text.startsWith("Preluarea s-a oprit"))
            failure = m;
    // The message names the household by its earlier code and its place in the old volumes; the
    // database's own error text follows.
    QVERIFY2(failure.text.contains("cod 3 (loc.MORII TIP 1 vol.2 poz.1 din 2009)"), qPrintable(failure.text));
    QVERIFY(failure.text.contains("disc plin"));
    QCOMPARE(state("VOL"), QStringLiteral("1")); // volume 1 exists: the resumed run begins volume 2
    QCOMPARE(state("POZPRELUATE"), QStringLiteral("2"));
    QCOMPARE(db().scalar("SELECT ACTIUNE FROM Log ORDER BY IDLOG DESC").toString(),
             QStringLiteral("S-au importat date din 2009. Pozitii importate: 2/4."));

    db().exec("DROP TRIGGER fail_once");
    ScriptedClerk again;
    // One answer for MORII's new volume 2 and one for VALEA.
    again.answers = {{25}, {25}};
    QVERIFY(TakeOver(ctx(), again, true));
    QCOMPARE(places(), QStringList({"MORII 1 1/25.1 R1", "MORII 1 1/25.2 R2", "MORII 1 2/25.1 R3",
                                    "VALEA 3 1/25.1 R4"}));
    // Without its head, household 3 again leaves row 1 empty.
    QCOMPARE(rows("SELECT RAND, NUME FROM Cap1 WHERE IDID = ? AND ANUL = 2010 ORDER BY RAND", {ididOf("R3")}),
             QStringList({"1|", "2|GHEORGHE"}));
}

void TestTakeOver::declinedOrEmptyWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("question declined") << "no";
    QTest::newRow("order cancelled") << "order";
    QTest::newRow("first volume stopped") << "volume";
    QTest::newRow("nothing after 2006") << "old";
    QTest::newRow("read-only clerk") << "readonly";
}

void TestTakeOver::declinedOrEmptyWritesNothing()
{
    QFETCH(QString, how);
    OldFolder old;
    // Every identification row is moved to 2006, so nothing remains to be taken.
    if (how == "old")
        for (Row &r : old.ident)
            r["ANUL"] = "2006";
    writeFolder(old);
    ScriptedClerk clerk;
    // Declines the opening question.
    if (how == "no")
        m_messages->answer(ResNo);
    clerk.acceptOrder = how != "order";
    if (how == "volume")
        clerk.answers = {{25, false}};
    ctx().ReadOnly = how == "readonly";
    // Only a run stopped at its first volume counts as begun; every case writes no volume, no
    // household and no resume point.
    const bool began = TakeOver(ctx(), clerk, false);
    QCOMPARE(began, how == "volume");
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Volume").toInt(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Identificare").toInt(), 0);
    QCOMPARE(ReadTakeOverState(ctx().settings).taken, 0);
    if (how == "old")
        QCOMPARE(m_messages->shown.last().text, QStringLiteral("Baza de date nu contine nimic concret!"));
}

void TestTakeOver::volumeWindow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button"); // "enter", "continua", "opreste"
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("warned");
    // "4005" is cut to three digits and "3a0" loses its letter. 24 is refused at the box and the
    // window stays open; Stop returns false without a hint.
    QTest::newRow("25 continues") << "25"
                                  << "continua" << true << "25" << false;
    QTest::newRow("Enter continues") << "120"
                                     << "enter" << true << "120" << false;
    QTest::newRow("24 is too few") << "24"
                                   << "continua" << false << "24" << true;
    QTest::newRow("three digits at most") << "4005"
                                          << "continua" << true << "400" << false;
    QTest::newRow("letters are refused") << "3a0"
                                         << "continua" << true << "30" << false;
    QTest::newRow("stop") << "40"
                          << "opreste" << false << "40" << false;
}

// The volume window as the clerk types in it: the focus is in the number box, whose text is the
// number that follows; fewer than 25 positions are refused at the box and the window stays.
void TestTakeOver::volumeWindow()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    RecordedHints hints;
    TVolSet w;
    w.showVolume("MORII", "1", 3);
    // The box shows 0 until the clerk types.
    QCOMPARE(w.NrPozF->text(), QStringLiteral("0"));
    bool leftOpen = false;
    // ActOnDialog runs the lambda once the window shows. The test expects leftOpen to be true
    // exactly in the rows where the window refused.
    const auto guard = ActOnDialog(
        [&](QDialog *d) {
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(QApplication::focusWidget(), w.NrPozF);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            if (button == "enter")
                QTest::keyClick(w.NrPozF, Qt::Key_Return);
            else
                (button == "continua" ? w.ContinuaBut : w.OpresteBut)->click();
        },
        &leftOpen);
    QTEST(w.AskVolumeSize(), "accepted");
    QTEST(w.NrPozF->text(), "box");
    QFETCH(bool, warned);
    QCOMPARE(leftOpen, warned);
    // The refusal is a single hint pinned to the number box.
    QCOMPARE(hints.shown.size() == 1 && hints.shown.first().control == w.NrPozF &&
                 hints.shown.first().text == QStringLiteral("Sunt prea putine pozitii intr-un registru!"),
             warned);
    // The volume number given to showVolume appears in VolL.
    QCOMPARE(w.VolL->text(), QStringLiteral("3"));
}

void TestTakeOver::orderDialog_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("button"); // "preia", "inchide", "escape"
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("criterion");
    // Escape cancels but keeps the item chosen before it, so the criterion is 1 while accepted is
    // false.
    QTest::newRow("first item, Preia") << 0 << "preia" << true << 0;
    QTest::newRow("street order, Preia") << 1 << "preia" << true << 1;
    QTest::newRow("Escape") << 1 << "escape" << false << 1;
    QTest::newRow("Inchide") << 0 << "inchide" << false << 0;
}

void TestTakeOver::orderDialog()
{
    QFETCH(int, downs);
    QFETCH(QString, button);
    TPreluareMod w;
    QCOMPARE(w.Criteriu->count(), 2);
    QCOMPARE(w.Criteriu->itemText(1), QStringLiteral("Localitate, TIP, strada, numar 2009"));
    const auto guard = ActOnDialog([&](QDialog *) {
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(w.Criteriu, Qt::Key_Down);
        if (button == "escape")
            QTest::keyClick(w.Criteriu, Qt::Key_Escape);
        else
            (button == "preia" ? w.PreiaBut : w.CloseBut)->click();
    });
    QTEST(w.AskTakeOverOrder(), "accepted");
    QTEST(w.Criteriu->currentIndex(), "criterion");
}

// The whole take-over through the real windows: the clerk chooses the street order and types
// the number of positions of each volume.
void TestTakeOver::windowsDriveTheTakeOver()
{
    writeFolder(OldFolder());
    TakeOverWindows windows;
    QStringList seen;
    std::vector<std::unique_ptr<QTimer>> guards; // one for each window in turn
    std::function<void(QDialog *)> act;
    // Each run re-arms itself for the next window. The order dialog gets Down and Preia, which
    // choose the street order. Each volume window records its labels and gets 27 for the first
    // volume and 31 after, confirmed with Enter.
    act = [&](QDialog *d) {
        if (d == &windows.order) {
            QTest::keyClick(windows.order.Criteriu, Qt::Key_Down);
            windows.order.PreiaBut->click();
        } else {
            seen << windows.volume.LocalitL->text() + "/" + windows.volume.TipL->text() + "/" +
                        windows.volume.VolL->text();
            QTest::keyClicks(windows.volume.NrPozF, seen.size() == 1 ? "27" : "31");
            QTest::keyClick(windows.volume.NrPozF, Qt::Key_Return);
        }
        guards.push_back(ActOnDialog(act));
    };
    // Arms the first window before TakeOver opens it.
    guards.push_back(ActOnDialog(act));
    QVERIFY(TakeOver(ctx(), windows, false));
    QCOMPARE(seen, QStringList({"MORII/1/1", "VALEA/3/1"}));
    QCOMPARE(places(), QStringList({"MORII 1 1/27.1 R3", "MORII 1 1/27.2 R2", "MORII 1 1/27.3 R1",
                                    "VALEA 3 1/31.1 R4"}));
}

void TestTakeOver::registerWindowOpening_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<int>("households");
    // Declining the take-over shows the register window on an empty register. A resumed take-over
    // runs instead and the window is never shown, leaving all 4 households.
    QTest::newRow("empty register, take-over declined") << false << int(ResNo) << true << 0;
    QTest::newRow("stopped take-over resumed") << true << int(ResYes) << false << 4;
}

// The register window's opening offers the take-over first; the window is shown only when none
// ran.
void TestTakeOver::registerWindowOpening()
{
    QFETCH(bool, stopped);
    QFETCH(int, answer);
    writeFolder(OldFolder());
    // The stopped run takes MORII's three households and stops at VALEA's volume, which the
    // opening message reports as position 3.
    if (stopped) {
        ScriptedClerk clerk;
        clerk.answers = {{25}, {25, false}};
        QVERIFY(TakeOver(ctx(), clerk, false));
    }
    m_messages->clear();
    m_messages->answer(answer);
    TEvidente window(ctx());
    bool shown = false;
    std::vector<std::unique_ptr<QTimer>> guards;
    // If the register window itself shows, it is marked and rejected; a volume window is given 25
    // and Continua. Each run re-arms for the next window.
    std::function<void(QDialog *)> act = [&](QDialog *d) {
        if (d == &window) {
            shown = true;
            d->reject();
        } else if (auto *volume = qobject_cast<TVolSet *>(d)) {
            QTest::keyClicks(volume->NrPozF, "25");
            volume->ContinuaBut->click();
        }
        guards.push_back(ActOnDialog(act));
    };
    guards.push_back(ActOnDialog(act));
    window.openRegister();
    QTEST(shown, "windowShown");
    QCOMPARE(m_messages->shown.first().text,
             stopped ? QStringLiteral("Aveti inceput un import de date din BZ 2009 "
                                      "oprit la pozitia 3.\rContinuati acum "
                                      "preluarea datelor?")
                     : QStringLiteral("Doriti sa preluati datele din BZ 2009 ?"));
    QTEST(int(places().size()), "households");
}

void TestTakeOver::mentionsInMemoFileAreReported()
{
    OldFolder old;
    old.memoMentions = true;
    writeFolder(old);
    ScriptedClerk clerk;
    QVERIFY(TakeOver(ctx(), clerk, false));
    // Mentions kept in a memo file are not taken; they are only reported in the list file.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM Cap13").toInt(), 0);
    QFile list(QDir(ctx().folders.ProgramFolder).filePath("PreluareBZ2009.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(list.readAll()).contains("Mentiunile din Cap11.dbf sunt intr-un fisier memo"));
}

// A locality typed in small letters in the earlier data is the same locality: its households
// continue its volume.
void TestTakeOver::localitySpellingsJoin()
{
    OldFolder old;
    // A household of the same locality spelled in mixed case, in volume 3 of the old data.
    old.ident << Row{{"ANUL", "2009"}, {"CODID", "5"}, {"LOCALIT", "Morii"}, {"TIPRA", "1"},
                     {"VOLUM", "3"},   {"POZ", "1"},   {"ROL", "R5"}};
    writeFolder(old);
    ScriptedClerk clerk;
    QVERIFY(TakeOver(ctx(), clerk, false));
    // It joins MORII's only volume as position 4, so only one volume of MORII is asked.
    QCOMPARE(places(), QStringList({"MORII 1 1/25.1 R1", "MORII 1 1/25.2 R2", "MORII 1 1/25.3 R3",
                                    "MORII 1 1/25.4 R5", "VALEA 3 1/25.1 R4"}));
    QCOMPARE(clerk.asked, QStringList({"MORII/1/1", "VALEA/3/1"}));
}

// Streets by the Romanian collation, houses by their leading digits (9 and 9A before 10), a
// house without a number after the numbered ones, then the earlier volume and position.
void TestTakeOver::streetOrder()
{
    // The codid carries "street number position", so the sorted order can be read directly.
    const auto h = [](const QString &street, const QString &number, int position) {
        OldHousehold o;
        o.codid = street + " " + number + " " + QString::number(position);
        o.locality = "MORII";
        o.street = street;
        o.number = number;
        o.volume = 1;
        o.position = position;
        return o;
    };
    QList<OldHousehold> list{h("\u015ECOLII", "1", 1), h("SATULUI", "", 2),  h("SATULUI", "10", 3),
                             h("SATULUI", "9A", 4),    h("SATULUI", "9", 5), h("TEIULUI", "2", 6),
                             h("SATULUI", "9", 0)};
    SortOldHouseholds(list, ByStreetAndNumber);
    QStringList order;
    for (const OldHousehold &o : list)
        order << o.codid;
    // Houses 9 and 9A share their leading digits, so the position breaks the tie: 0, then 4, then
    // 5. The empty number follows 10, and Ş sorts between SATULUI and TEIULUI.
    QCOMPARE(order, QStringList({"SATULUI 9 0", "SATULUI 9A 4", "SATULUI 9 5", "SATULUI 10 3", "SATULUI  2",
                                 "\u015ECOLII 1 1", "TEIULUI 2 6"}));
    // All are in volume 1, so the position alone decides: 0 first, 6 last.
    SortOldHouseholds(list, ByVolumeAndPosition);
    QCOMPARE(list.first().codid, QStringLiteral("SATULUI 9 0"));
    QCOMPARE(list.last().codid, QStringLiteral("TEIULUI 2 6"));
}

void TestTakeOver::outsideValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QDate>("date");
    // A blank counts as the number 0. A comma works as the decimal point. A date field or date
    // text is not a number, and "31.02.2005" gives a null date.
    QTest::newRow("blank") << QVariant() << 0.0 << true << QDate();
    QTest::newRow("whole number") << QVariant(qlonglong(42)) << 42.0 << true << QDate();
    QTest::newRow("text with comma") << QVariant("12,5") << 12.5 << true << QDate();
    QTest::newRow("text, no number") << QVariant("doi") << 0.0 << false << QDate();
    QTest::newRow("date field") << QVariant(QDate(2005, 3, 12)) << 0.0 << false << QDate(2005, 3, 12);
    QTest::newRow("dd.MM.yyyy") << QVariant("12.03.2005") << 0.0 << false << QDate(2005, 3, 12);
    QTest::newRow("d.M.yyyy") << QVariant("2.3.2005") << 0.0 << false << QDate(2005, 3, 2);
    QTest::newRow("ISO") << QVariant("2005-03-12") << 0.0 << false << QDate(2005, 3, 12);
    QTest::newRow("no such day") << QVariant("31.02.2005") << 0.0 << false << QDate();
}

void TestTakeOver::outsideValues()
{
    QFETCH(QVariant, value);
    bool ok = false;
    // OldNumber reports through ok whether the value counted as a number.
    QTEST(OldNumber(value, &ok), "number");
    QTEST(ok, "isNumber");
    QTEST(OldDate(value), "date");
}

// QTEST_MAIN creates the application object and runs every slot of TestTakeOver.
QTEST_MAIN(TestTakeOver)
#include "tst_takeover.moc"
