/*
 * Tests the Rotarexim parcel import: it reads a folder of DBF tables and adds each source parcel
 * as a year-2010 Cap2b row to the household whose IDID equals the parcel's entry number. Helpers
 * in the anonymous namespace build the source tables from string rows, add households to
 * Identificare, and read Cap2b back as strings in a fixed order, so a test can compare a whole
 * table at once. The tests cover the land-use to category mapping, choosing the folder, preview
 * and import counts, repeat runs that take nothing twice, broken sources that write nothing, and
 * the preview dialog, which must be confirmed before anything is written.
 */
#include "exchange/rotareximimport.h"
#include "exchange/ui/importpreview.h"
#include "exchange/ui/importxls.h"
#include "feedback/ui/choosers.h"
#include "support/dbfwriter.h"
#include "support/folderscript.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "text/cp1250.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using DbfWriter::Field;

// Column layout of the source parcel table. SourceRow value i fills column i, so removing a column
// here means removing the same index from every row, as brokenSourceWritesNothing does for index
// 6, NR_TOPO.
const QList<Field> ParcelFields = {
    {"ID_INTRARE", 'N', 8, 0},  {"MENTIUNI", 'C', 40, 0},   {"DENUMIREPA", 'C', 20, 0},
    {"CAT_FOLOSI", 'C', 30, 0}, {"NR_CADASTR", 'C', 15, 0}, {"NR_BLOC_FI", 'C', 10, 0},
    {"NR_TOPO", 'C', 10, 0},    {"SUPIN", 'N', 10, 0},      {"SUPEX", 'N', 10, 0}};

// One source parcel as its columns read, in the order of ParcelFields.
using SourceRow = QStringList;

// Builds one fixed-width DBF record. It starts with a blank byte, then each column padded to its
// length. 'N' columns are padded from Latin-1 text with the numeric flag, and text columns are
// encoded in CP1250 first. A row shorter than the field list yields empty values for the missing
// columns, because QStringList::value returns an empty string past the end.
QByteArray record(const QList<Field> &fields, const SourceRow &row)
{
    QByteArray r(1, ' ');
    for (int i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        const QString v = row.value(i);
        r += f.type == 'N' ? DbfWriter::pad(v.toLatin1(), f.length, true)
                           : DbfWriter::pad(Cp1250::encode(v), f.length);
    }
    return r;
}

// Writes CAP2B.DBF from the rows. Unless withHouseholds is false, it also writes idg2.dbf holding
// a single household with entry 1. A failing QVERIFY here returns only from this helper, though
// the test is still marked failed.
void writeSource(const QString &folder, const QList<SourceRow> &rows, bool withHouseholds = true,
                 QList<Field> fields = ParcelFields)
{
    QList<QByteArray> records;
    for (const SourceRow &row : rows)
        records << record(fields, row);
    // Rewriting an existing folder overwrites both files, which is how secondRunTakesNothingAgain
    // adds a parcel to the source.
    QVERIFY(DbfWriter::writeFile(QDir(folder).filePath("CAP2B.DBF"), DbfWriter::table(4, fields, records)));
    if (withHouseholds)
        QVERIFY(DbfWriter::writeFile(
            QDir(folder).filePath("idg2.dbf"),
            DbfWriter::table(4, {{"ID_INTRARE", 'N', 8, 0}}, {record({{"ID_INTRARE", 'N', 8, 0}}, {"1"})})));
}

// A small Rotarexim database: entry 2 read before entry 1; entry 9 is no household here.
const QList<SourceRow> Source = {
    {"2", "", "LUNCA", "Pasuni naturale", "", "B7", "12", "0", "2500"},
    {"1", "  mostenire", "  DEALUL MARE ", "Teren arabil", "CAD 100", "B1", " 3 ", "1200", "0"},
    {"9", "", "X", "Teren arabil", "", "", "", "0", "100"},
    {"1", "", "VALE", "Vii", "", "", "4", "0", "3000"},
    {"1", "", "VALE", "Terenuri degradate", "", "", "4", "0", "450"},
    {"9", "", "Y", "Fanete", "", "", "", "0", "200"}};

// Matching uses these Identificare rows, not idg2.dbf. idg2.dbf lists only entry 1, yet the
// entry-2 parcel is still taken once household 2 is added here.
void addHousehold(Database &db, qint64 id)
{
    db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ, ANULAT) VALUES (?, 1, ?, 'NU')", {id, id});
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to
// itself.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns every Cap2b row as 15 strings ordered by household, year and row number. NULL shows as
// "<null>", except ACT, NRPARC and FISIER, which COALESCE turns into empty strings. The loop count
// must match the number of selected columns.
QList<QStringList> parcels(Database &db)
{
    QList<QStringList> out;
    QSqlQuery q =
        db.query("SELECT IDID, ANUL, RAND, MENTIUNI, TARLA, NRTARLA, CATEG, NRCAD, BLOCF, SUPIN, SUPEX, "
                 "IDCINEL, COALESCE(ACT, ''), COALESCE(NRPARC, ''), COALESCE(FISIER, '') "
                 "FROM Cap2b ORDER BY IDID, ANUL, RAND");
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 15; ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row;
    }
    return out;
}

} // namespace

class TestRotarexim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void categories_data();
    void categories();
    void folderIsRecognisedByItsHouseholdTable_data();
    void folderIsRecognisedByItsHouseholdTable();
    void parcelsGoToMatchingHouseholdsFor2010();
    void secondRunTakesNothingAgain();
    void brokenSourceWritesNothing_data();
    void brokenSourceWritesNothing();
    void previewThenGiveUpOrImport();
};

// Exact case counts: "teren arabil" gives 0. "Vii", "Ape" and empty text also give 0. "Constructii
// in Livezi" gives the orchard value 5, not 0, so whole-text equality is not the only match.
void TestRotarexim::categories_data()
{
    QTest::addColumn<QString>("landUse");
    QTest::addColumn<int>("category");
    QTest::newRow("arable") << "Teren arabil" << 1;
    QTest::newRow("pasture") << "Pasuni naturale" << 2;
    QTest::newRow("degraded") << "Terenuri degradate" << 10;
    QTest::newRow("other land") << "Alte terenuri" << 7;
    QTest::newRow("buildings") << "Curti Constructii" << 9;
    QTest::newRow("roads") << "Drumuri" << 8;
    QTest::newRow("hay") << "Fanete" << 3;
    QTest::newRow("gardens") << "Gradini" << 6;
    QTest::newRow("orchards") << "Livezi" << 5;
    QTest::newRow("last one wins") << "Constructii in Livezi" << 5;
    QTest::newRow("case counts") << "teren arabil" << 0;
    QTest::newRow("vineyard never") << "Vii" << 0;
    QTest::newRow("waters never") << "Ape" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestRotarexim::categories()
{
    QFETCH(QString, landUse);
    QFETCH(int, category);
    QCOMPARE(RotareximCategory(landUse), category);
}

void TestRotarexim::folderIsRecognisedByItsHouseholdTable_data()
{
    QTest::addColumn<bool>("households");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("parcels only") << false << false << false;
    QTest::newRow("both tables") << true << false << true;
    QTest::newRow("trailing separator") << true << true << true;
}

// ScriptedMessages records each message box, and FolderScript answers the folder browser with
// chooser.answer and records its titles. A folder without idg2.dbf is refused with exactly one
// error. A trailing "/" is dropped from the returned folder.
void TestRotarexim::folderIsRecognisedByItsHouseholdTable()
{
    QFETCH(bool, households);
    QFETCH(bool, trailingSeparator);
    QFETCH(bool, accepted);
    TestContext t;
    ScriptedMessages messages;
    FolderScript chooser;
    QTemporaryDir source;
    writeSource(source.path(), Source, households);
    chooser.answer = source.path() + (trailingSeparator ? "/" : "");
    TImportXLS imports(t.ctx);
    QString folder;
    QCOMPARE(imports.ChooseRotareximFolder(&folder), accepted);
    // The browser is opened exactly once, with this title.
    QCOMPARE(chooser.titles, QStringList{"Indicati CSV Rotarexim"});
    if (accepted) {
        QCOMPARE(folder, source.path());
        QVERIFY(messages.shown.isEmpty());
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, QStringLiteral("Import Rotarexim"));
        QCOMPARE(messages.shown[0].text, QStringLiteral("Date Rotarexim incorecte!\rLipseste Intrari.dbf!"));
        QCOMPARE(messages.shown[0].kind, int(MsgError));
    }
    // A cancelled browser says nothing.
    messages.clear();
    // An empty answer stands for a cancelled browser: the call returns false and shows no error.
    chooser.answer = QString();
    QVERIFY(!imports.ChooseRotareximFolder(&folder));
    QVERIFY(messages.shown.isEmpty());
}

void TestRotarexim::parcelsGoToMatchingHouseholdsFor2010()
{
    TestContext t;
    Database &db = t.ctx.db;
    // Source column mapping, traced through the first expected row: DENUMIREPA "  DEALUL MARE " is
    // trimmed into TARLA, NR_TOPO " 3 " into NRTARLA as "3", and CAT_FOLOSI "Teren arabil" becomes
    // CATEG 1. MENTIUNI keeps its leading spaces.
    t.ctx.selectedYear = "2013"; // the parcels are for 2010 whatever the year shown
    addHousehold(db, 1);
    addHousehold(db, 2);
    // Household 3 has no source parcels and receives none.
    addHousehold(db, 3);
    // Household 2 already has a 2010 parcel and a 2011 one: the new one comes after the first.
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, SUPIN, SUPEX, IDCINEL) VALUES (2, 2010, 1, 'VECHE', "
            "5, 0, -1)");
    // This 2011 row, with RAND 7, does not affect numbering: household 2's new 2010 parcel gets
    // RAND 2, following only its 2010 row.
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, SUPIN, SUPEX, IDCINEL) VALUES (2, 2011, 7, 'VECHE', "
            "5, 0, -1)");
    QTemporaryDir source;
    writeSource(source.path(), Source);
    const QString file = QDir(source.path()).filePath("CAP2B.DBF");
    const QByteArray before = digest(file);

    QList<RotareximParcel> read;
    QString error;
    QVERIFY2(ReadRotareximParcels(source.path(), &read, &error), qPrintable(error));
    const RotareximOutcome preview = PreviewRotareximImport(db, read);
    // Only the two rows inserted above exist.
    QCOMPARE(parcels(db).size(), 2); // the preview writes nothing
    const RotareximOutcome done = ImportRotareximParcels(db, read);
    // Preview and import must report the same figures. Of 6 source parcels, entry 2's one and
    // entry 1's three are taken (4, for 2 households). Entry 9's two have no household (2 parcels,
    // 1 entry). Household 2 is the only receiving household that already had rows.
    for (const RotareximOutcome &o : {preview, done}) {
        QCOMPARE(o.sourceParcels, 6);
        QCOMPARE(o.taken, 4);
        QCOMPARE(o.households, 2);
        QCOMPARE(o.unmatched, 2);
        QCOMPARE(o.unmatchedEntries, 1);
        QCOMPARE(o.alreadyPresent, 0);
        QCOMPARE(o.householdsWithParcels, 1);
    }
    const QList<QStringList> expected = {
        {"1", "2010", "1", "  mostenire", "DEALUL MARE", "3", "1", "CAD 100", "B1", "1200", "0", "-1", "", "",
         ""},
        {"1", "2010", "2", "", "VALE", "4", "0", "", "", "0", "3000", "-1", "", "", ""},
        {"1", "2010", "3", "", "VALE", "4", "10", "", "", "0", "450", "-1", "", "", ""},
        {"2", "2010", "1", "", "VECHE", "", "0", "", "", "5", "0", "-1", "", "", ""},
        {"2", "2010", "2", "", "LUNCA", "12", "2", "", "B7", "0", "2500", "-1", "", "", ""},
        {"2", "2011", "7", "", "VECHE", "", "0", "", "", "5", "0", "-1", "", "", ""}};
    QCOMPARE(parcels(db), expected);
    QCOMPARE(digest(file), before); // the source is only read
}

void TestRotarexim::secondRunTakesNothingAgain()
{
    TestContext t;
    Database &db = t.ctx.db;
    addHousehold(db, 1);
    addHousehold(db, 2);
    QTemporaryDir source;
    // Two identical parcels of one household are two parcels: both are taken, once.
    QList<SourceRow> rows = Source;
    // With this copy, household 2 gets two parcels and household 1 three, so 5 are taken.
    rows << SourceRow{"2", "", "LUNCA", "Pasuni naturale", "", "B7", "12", "0", "2500"};
    writeSource(source.path(), rows);
    QList<RotareximParcel> read;
    QString error;
    QVERIFY(ReadRotareximParcels(source.path(), &read, &error));
    QCOMPARE(ImportRotareximParcels(db, read).taken, 5);
    const QList<QStringList> first = parcels(db);

    // A rerun finds all 5 already present, both identical copies included. Entry 9's 2 parcels are
    // still unmatched, and no row changes.
    const RotareximOutcome preview = PreviewRotareximImport(db, read);
    QCOMPARE(preview.taken, 0);
    QCOMPARE(preview.alreadyPresent, 5);
    const RotareximOutcome again = ImportRotareximParcels(db, read);
    QCOMPARE(again.taken, 0);
    QCOMPARE(again.alreadyPresent, 5);
    QCOMPARE(again.unmatched, 2);
    QCOMPARE(parcels(db), first);

    // A parcel added to the source later is the only one taken, numbered after the others.
    rows << SourceRow{"1", "", "NOUA", "Gradini", "", "", "9", "300", "0"};
    writeSource(source.path(), rows);
    QVERIFY(ReadRotareximParcels(source.path(), &read, &error));
    const RotareximOutcome third = ImportRotareximParcels(db, read);
    QCOMPARE(third.taken, 1);
    QCOMPARE(third.alreadyPresent, 5);
    // Household 1 already has RAND 1 to 3, so the new parcel is numbered 4. "Gradini" gives
    // category 6.
    QCOMPARE(db.scalar("SELECT RAND FROM Cap2b WHERE IDID = 1 AND TARLA = 'NOUA'").toInt(), 4);
    QCOMPARE(db.scalar("SELECT CATEG FROM Cap2b WHERE IDID = 1 AND TARLA = 'NOUA'").toInt(), 6);
}

// Each case breaks CAP2B.DBF a different way. The message column is a substring the single error
// must contain.
void TestRotarexim::brokenSourceWritesNothing_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("message");
    QTest::newRow("no parcel table") << "missing"
                                     << "Lipseste tabelul de parcele Cap2b.dbf";
    QTest::newRow("column missing") << "column"
                                    << "nu are coloana NR_TOPO";
    QTest::newRow("not a table") << "garbage"
                                 << "Tabelul Cap2b.dbf nu poate fi citit";
    QTest::newRow("text for an area")
        << "area"
        << "inregistrarea 3: valoarea \"12a\" din coloana SUPEX nu este un numar";
}

void TestRotarexim::brokenSourceWritesNothing()
{
    QFETCH(QString, broken);
    QFETCH(QString, message);
    TestContext t;
    ScriptedMessages messages;
    // Household 1 makes entry 1's parcels matchable. In the "area" case record 2 is such a parcel,
    // yet zero rows must still result, so the whole table is read before anything is written.
    addHousehold(t.ctx.db, 1);
    QTemporaryDir source;
    if (broken == "column") {
        QList<Field> fields = ParcelFields;
        fields.removeAt(6);
        QList<SourceRow> rows;
        // The loop variable is a copy, so Source keeps all its columns.
        for (SourceRow r : Source) {
            r.removeAt(6);
            rows << r;
        }
        writeSource(source.path(), rows, true, fields);
    } else if (broken == "area") {
        QList<SourceRow> rows = Source;
        rows[2][8] = "12a";
        writeSource(source.path(), rows);
    } else {
        writeSource(source.path(), Source);
        if (broken == "missing")
            QVERIFY(QFile::remove(QDir(source.path()).filePath("CAP2B.DBF")));
        else
            QVERIFY(DbfWriter::writeFile(QDir(source.path()).filePath("CAP2B.DBF"), "not a table"));
    }
    TImportXLS imports(t.ctx);
    QVERIFY(!imports.RunRotareximImport(source.path()));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.contains(message), qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains("Nu s-a preluat nicio parcela."));
    QCOMPARE(parcels(t.ctx.db).size(), 0);
}

// Each WhenModal callback receives the modal dialog opened by RunRotareximImport. The test casts
// it to TImportPreview to read the figures and press its buttons.
void TestRotarexim::previewThenGiveUpOrImport()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    addHousehold(t.ctx.db, 1);
    addHousehold(t.ctx.db, 2);
    QTemporaryDir source;
    writeSource(source.path(), Source);
    TImportXLS imports(t.ctx);

    // Giving up (Escape) changes nothing.
    QString shownFigures;
    bool importOffered = false;
    auto giveUp = WhenModal([&](QWidget *w) {
        auto *preview = qobject_cast<TImportPreview *>(w);
        QVERIFY(preview);
        shownFigures = preview->Figures->text();
        importOffered = preview->ImportBut->isEnabled();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!imports.RunRotareximImport(source.path()));
    // Import is offered because 4 parcels can be taken. The figures match the counts checked in
    // parcelsGoToMatchingHouseholdsFor2010: 4 parcels for 2 households, 2 unmatched from 1 entry.
    QVERIFY(importOffered);
    QVERIFY2(shownFigures.contains("Parcele preluate (anul 2010): 4, la 2 gospodarii"),
             qPrintable(shownFigures));
    QVERIFY(shownFigures.contains("fara gospodarie cu acelasi IDID: 2 (1 numere de intrare)"));
    QCOMPARE(parcels(t.ctx.db).size(), 0);
    // Giving up shows no message box.
    QVERIFY(messages.shown.isEmpty());

    // Enter gives up too: the default button is "Renunt".
    auto enter = WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    QVERIFY(!imports.RunRotareximImport(source.path()));
    QCOMPARE(parcels(t.ctx.db).size(), 0);

    auto confirm = WhenModal(
        [](QWidget *w) { QTest::mouseClick(qobject_cast<TImportPreview *>(w)->ImportBut, Qt::LeftButton); });
    QVERIFY(imports.RunRotareximImport(source.path()));
    QCOMPARE(parcels(t.ctx.db).size(), 4);
    QCOMPARE(progress.description, QStringLiteral("Pun Parcelele..."));
    // The progress range equals the 4 parcels taken, it ends full, and it is hidden afterwards.
    QCOMPARE(progress.maximum, 4);
    QCOMPARE(progress.position, 4);
    QVERIFY(!progress.visible);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Import Rotarexim"));
    QVERIFY(messages.shown[0].text.startsWith("Gata!\r"));
    QVERIFY(messages.shown[0].text.contains("Parcele preluate (anul 2010): 4"));
    // A confirmed import writes exactly one LOG entry for the run.
    QCOMPARE(t.ctx.db.scalar("SELECT COUNT(*) FROM LOG WHERE ACTIUNE LIKE 'Import Rotarexim%'").toInt(), 1);

    // A second run offers nothing to import and says why.
    messages.clear();
    auto nothing = WhenModal([&](QWidget *w) {
        auto *preview = qobject_cast<TImportPreview *>(w);
        importOffered = preview->ImportBut->isEnabled();
        shownFigures = preview->Figures->text();
        preview->reject();
    });
    QVERIFY(!imports.RunRotareximImport(source.path()));
    // With all 4 parcels already present, the import button is disabled and the figures give the
    // skipped count.
    QVERIFY(!importOffered);
    QVERIFY(shownFigures.contains("Sarite, existau deja la gospodarie: 4"));
    QCOMPARE(parcels(t.ctx.db).size(), 4);
}

// Creates the test application and runs every private slot, each _data slot feeding its test.
QTEST_MAIN(TestRotarexim)
#include "tst_rotarexim.moc"
