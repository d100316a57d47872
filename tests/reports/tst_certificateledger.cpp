// The ledger of issued certificates: every certificate recorded with its document, reprinted as it
// was, cancelled without its number coming back; carried by backups, restores and merges; the
// window's filters and its workbook.
#include "../households/householdfixture.h"
#include "../households/windowscript.h"
#include "certificatefixture.h"
#include "db/schemaupgrade.h"
#include "documents/workbook.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/dbcopy.h"
#include "exchange/merge.h"
#include "exchange/restore.h"
#include "files/documents.h"
#include "reports/certificateledger.h"
#include "reports/certificates.h"
#include "reports/ui/adeverintaf.h"
#include "reports/ui/certificateledger.h"
#include "support/testfolders.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/numericedit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// rather than failing here.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name must match the typeName that requestFor sends, or Issue would not find the type.
NewCertificateType apia()
{
    NewCertificateType def;
    def.name = QStringLiteral("APIA");
    def.serveste = QStringLiteral("Agentia de plati");
    def.boxes = {0, 1, 13, 21}; // members, land, animals, income
    return def;
}

// A number of 0 lets the store give the next free number; any other value asks for that exact
// number. The tests below show both, with 0 giving 41 after the counter is set, and 3 being
// refused with NumberUsed.
CertificateRequest requestFor(const CertificateHousehold &h, qint64 number = 0)
{
    CertificateRequest req;
    req.idid = h.idid;
    req.year = h.year;
    req.typeName = QStringLiteral("APIA");
    req.date = QDate(2012, 3, 5);
    req.number = number;
    req.titular = QStringLiteral("POPESCU I. Ion");
    req.titularIndex = 0;
    req.serveste = QStringLiteral("Agentia de plati");
    req.intocmit = QStringLiteral("Elena Vasile");
    req.today = QDate(2012, 3, 5);
    return req;
}

// A household with a certificate type, ready to issue.
struct Issuing
{
    // The UserLabel is what the ledger records as both station and cancelledBy, so the tests
    // compare against the whole label. The town hall is set before the household is made, and the
    // type is added last, before any issue.
    Issuing()
    {
        t.ctx.UserLabel = QStringLiteral("STATIA1 - elena");
        SetTownHall(t.ctx);
        h = MakeCertificateHousehold(t.ctx);
        CertificateStore(t.ctx).AddType(apia());
    }
    // Any status other than Issued aborts the whole test run through qFatal, so a failed issue
    // never lets a test go on with a missing certificate.
    IssueResult issue(qint64 number = 0)
    {
        const IssueResult r = CertificateStore(t.ctx).Issue(requestFor(h, number));
        if (r.status != IssueResult::Issued)
            qFatal("issue: %d %s", int(r.status), qPrintable(r.error));
        return r;
    }
    TestContext t;
    CertificateHousehold h;
};

// poz is set to the certificate number, so the merge warning below names certificate 5 at position
// 5. An idid of 0 means the entry is tied to no household.
LedgerEntry entry(qint64 number, const QDate &date, const QString &titular, const QString &localit,
                  qint64 idid = 0)
{
    LedgerEntry e;
    e.number = number;
    e.date = date;
    e.year = 2012;
    e.idid = idid;
    e.volum = 1;
    e.poz = int(number);
    e.tipra = 1;
    e.localit = localit;
    e.titular = titular;
    e.type = QStringLiteral("APIA");
    e.station = QStringLiteral("STATIA1");
    return e;
}

// Five certificates of two localities over two years, with names for every filter.
void fillLedger(Database &db)
{
    // The entries are recorded out of number order, so the filter tests also show that List
    // returns them sorted by number. The name with "100%" is there to check that LIKE wildcards
    // are escaped.
    Transaction tx(db);
    CertificateLedger::Record(db, entry(3, QDate(2011, 12, 30), "POPESCU I. Ion", "MORII"), "{\\rtf1 3}");
    CertificateLedger::Record(db, entry(1, QDate(2011, 1, 10), "IONESCU V. Vasile", "DEALU MARE"),
                              "{\\rtf1 1}");
    CertificateLedger::Record(db, entry(7, QDate(2012, 3, 1), "popescu A. Ana", "DEALU MARE"), "{\\rtf1 7}");
    CertificateLedger::Record(db, entry(12, QDate(2012, 3, 5), "STAN 100% Maria", "MORII"), "{\\rtf1 12}");
    CertificateLedger::Record(db, entry(20, QDate(2012, 6, 1), "STANCU M. Mihai", "MORII"), "{\\rtf1 20}");
    tx.commit();
}

QList<qint64> numbers(const QList<LedgerEntry> &list)
{
    QList<qint64> n;
    for (const LedgerEntry &e : list)
        n << e.number;
    return n;
}

// Returns the IDID now at that locality and position; it is 0 when no row matches. The merge test
// needs this because merging can replace a household with another one.
qint64 householdAt(Database &db, const QString &locality, int position)
{
    return db
        .scalar(
            "SELECT I.IDID FROM Identificare I JOIN Volume V ON V.IDVOL = I.IDVOL WHERE V.LOCALIT = ? AND "
            "I.POZ = ?",
            {locality, position})
        .toLongLong();
}

} // namespace

// Each slot builds its own TestContext, so no ledger, counter or setting carries over from one
// slot to another.
class TestCertificateLedger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void issuedCertificateIsRecordedAndReprintedAsItWas();
    void cancelledNumberIsNeverGivenAgain();
    void listFilters_data();
    void listFilters();
    void windowFiltersCancelsAndReprints();
    void exportedWorkbookListsTheCertificates();
    void ledgerThroughBackupAndRestore();
    void olderBackupRestoresWithAnEmptyLedger();
    void unsoundLedgersOfABackupAreRefused_data();
    void unsoundLedgersOfABackupAreRefused();
    void mergeKeepsNumbersAndReportsClashes();
    void upgradeFromVersion2AddsTheEmptyLedger();
};

void TestCertificateLedger::issuedCertificateIsRecordedAndReprintedAsItWas()
{
    Issuing s;
    // The counter is set to 41 so the first issue takes 41 and not 1, which shows the number comes
    // from the counter.
    s.t.ctx.counters.SetId("NRADEV", 41);
    const IssueResult first = s.issue();
    QCOMPARE(first.number, 41);
    const QByteArray issued = readBytes(first.path);
    QVERIFY(issued.contains("Nr. 41 din 05.03.2012"));

    CertificateLedger ledger(s.t.ctx);
    const std::optional<LedgerEntry> e = ledger.Find(41);
    QVERIFY(e.has_value());
    QCOMPARE(e->date, QDate(2012, 3, 5));
    QCOMPARE(e->idid, s.h.idid);
    // Volume 3 and position 7 come from the fixture's MakeHouseholds call.
    QCOMPARE(e->volum, 3);
    QCOMPARE(e->poz, 7);
    QCOMPARE(e->localit, QStringLiteral("MORII"));
    QCOMPARE(e->titular, QStringLiteral("POPESCU I. Ion"));
    QCOMPARE(e->type, QStringLiteral("APIA"));
    QCOMPARE(e->station, QStringLiteral("STATIA1 - elena"));
    QVERIFY(!e->cancelled);
    QCOMPARE(ledger.Document(41), issued);

    // The household changes and the file of the first issuing is gone.
    s.t.ctx.db.exec("UPDATE Cap1 SET PRENUME = 'Ionel', CNP = '1900101221144' WHERE IDID = ? AND RAND = 1",
                    {s.h.idid});
    s.t.ctx.db.exec("UPDATE Identificare SET STRADA1 = 'Garii' WHERE IDID = ?", {s.h.idid});
    // The issued file is deleted, so Reprint below can only produce the stored document, not the
    // file on disk.
    QFile::remove(first.path);
    const QByteArray now = readBytes(s.issue().path);
    // The new issue (number 42) shows the changed first name, while the ledger copy of 41 must
    // not.
    QVERIFY(now.contains("Ionel") && !issued.contains("Ionel"));

    QString error;
    const QString reprint = ledger.Reprint(41, &error);
    QVERIFY2(!reprint.isEmpty(), qPrintable(error));
    QCOMPARE(readBytes(reprint), issued);
    // An unknown number gives an empty path, and the error names the number.
    QVERIFY(ledger.Reprint(999, &error).isEmpty());
    QVERIFY(error.contains("999"));
}

void TestCertificateLedger::cancelledNumberIsNeverGivenAgain()
{
    Issuing s;
    ScriptedMessages messages;
    s.issue();
    s.issue();
    s.issue();
    CertificateLedger ledger(s.t.ctx);
    // A reason made only of blanks counts as no reason.
    QCOMPARE(ledger.Cancel(3, "  "), CertificateLedger::CancelResult::NoReason);
    QCOMPARE(ledger.Cancel(3, "Date gresite  la titular", QDate(2012, 3, 6)),
             CertificateLedger::CancelResult::Cancelled);
    QCOMPARE(ledger.Cancel(3, "din nou"), CertificateLedger::CancelResult::AlreadyCancelled);
    QCOMPARE(ledger.Cancel(9, "nu exista"), CertificateLedger::CancelResult::NotFound);
    // The stored reason has its double space collapsed to one; the cancel date and the user label
    // are stored as given.
    const LedgerEntry e = *ledger.Find(3);
    QVERIFY(e.cancelled);
    QCOMPARE(e.reason, QStringLiteral("Date gresite la titular"));
    QCOMPARE(e.cancelledOn, QDate(2012, 3, 6));
    QCOMPARE(e.cancelledBy, QStringLiteral("STATIA1 - elena"));
    QCOMPARE(LogTexts(s.t.ctx.db).last(),
             QStringLiteral("Anulare Adeverinta nr. 3: Date gresite la titular"));

    // The counter taken back (older data settings) and the history trimmed: the ledger alone
    // still knows every number.
    s.t.ctx.counters.SetId("NRADEV", 2);
    // Setting the counter to 2 would propose 3, and the log has been emptied too. PeekNumber still
    // gives 4, one above the ledger's highest number, so the ledger alone keeps cancelled number 3
    // from coming back.
    s.t.ctx.db.exec("DELETE FROM Log");
    CertificateStore store(s.t.ctx);
    QCOMPARE(store.PeekNumber(), 4);
    QCOMPARE(s.issue().number, 4);
    QCOMPARE(store.Issue(requestFor(s.h, 3)).status, IssueResult::NumberUsed);

    // The number box of the certificate window refuses it too.
    SetDocumentOpener([](const QString &) { return true; });
    TAdeverintaF window(s.t.ctx);
    window.prepare(s.h.idid, s.h.year);
    // With numbers 1 to 4 given, the window proposes 5.
    QCOMPARE(window.NrAdev->text(), QStringLiteral("5"));
    window.Intocmit->setText("Elena Vasile");
    window.NrAdev->selectAll();
    // The box is emptied and typed into as a user would, so the window's own input handling gets
    // the number 3.
    QTest::keyClick(window.NrAdev, Qt::Key_Delete);
    QTest::keyClicks(window.NrAdev, "3");
    window.ListButonClick();
    // Nothing is issued and exactly one message explains why. The ledger still holds only 1 to 4.
    QCOMPARE(window.issued(), 0);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.startsWith("Numarul 3 a fost dat deja altei adeverinte"));
    QCOMPARE(numbers(ledger.List({})), QList<qint64>({1, 2, 3, 4}));
    SetDocumentOpener({});
}

// A number of 0 means no number filter, and a null date leaves that end open. Date bounds include
// the day itself. Name and locality match any part of the text, in any case. The characters % and
// _ are taken literally: "STAN_" finds nothing, although as a wildcard it would match STANCU.
void TestCertificateLedger::listFilters_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QList<qint64>>("expected");
    const QDate none;
    QTest::newRow("all, by number") << qint64(0) << none << none << ""
                                    << "" << QList<qint64>{1, 3, 7, 12, 20};
    QTest::newRow("one number") << qint64(7) << none << none << ""
                                << "" << QList<qint64>{7};
    QTest::newRow("from a day, the day included") << qint64(0) << QDate(2012, 3, 1) << none << ""
                                                  << "" << QList<qint64>{7, 12, 20};
    QTest::newRow("up to a day, the day included") << qint64(0) << none << QDate(2011, 12, 30) << ""
                                                   << "" << QList<qint64>{1, 3};
    QTest::newRow("a range") << qint64(0) << QDate(2011, 12, 30) << QDate(2012, 3, 5) << ""
                             << "" << QList<qint64>{3, 7, 12};
    QTest::newRow("part of a name, any case") << qint64(0) << none << none << "Popescu"
                                              << "" << QList<qint64>{3, 7};
    QTest::newRow("a name's percent sign is no wildcard") << qint64(0) << none << none << "N 100%"
                                                          << "" << QList<qint64>{12};
    QTest::newRow("an underscore is no wildcard") << qint64(0) << none << none << "STAN_"
                                                  << "" << QList<qint64>{};
    QTest::newRow("locality") << qint64(0) << none << none << ""
                              << "dealu" << QList<qint64>{1, 7};
    // Only the two 2012 entries of MORII whose names contain "stan" pass every filter.
    QTest::newRow("every filter at once") << qint64(0) << QDate(2012, 1, 1) << QDate(2012, 12, 31) << "stan"
                                          << "MORII" << QList<qint64>{12, 20};
}

void TestCertificateLedger::listFilters()
{
    QFETCH(qint64, number);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    QFETCH(QString, locality);
    QFETCH(QList<qint64>, expected);
    // A fresh context for each data row starts with an empty ledger before fillLedger.
    TestContext t;
    fillLedger(t.ctx.db);
    LedgerFilter f;
    f.number = number;
    f.from = from;
    f.to = to;
    f.name = name;
    f.locality = locality;
    QCOMPARE(numbers(CertificateLedger(t.ctx).List(f)), expected);
}

void TestCertificateLedger::windowFiltersCancelsAndReprints()
{
    TestContext t;
    // A different label from the fillLedger station shows that cancelledBy records whoever
    // cancels, not whoever issued.
    t.ctx.UserLabel = QStringLiteral("STATIA2");
    fillLedger(t.ctx.db);
    ScriptedMessages messages;
    RecordedHints hints;
    QByteArrayList opened;
    SetDocumentOpener([&opened](const QString &path) {
        opened << readBytes(path);
        return true;
    });
    TRegistruAdeverinte window(t.ctx);
    window.AnulareBut->setEnabled(true);
    window.Refresh();
    window.show();
    QCOMPARE(numbers(window.shown()), QList<qint64>({1, 3, 7, 12, 20}));
    // Typing in the name box refilters at once, with no refresh call.
    QTest::keyClicks(window.Nume, "popescu");
    QCOMPARE(numbers(window.shown()), QList<qint64>({3, 7}));
    window.activateWindow();
    window.DeLa->setFocus();
    QTest::keyClicks(window.DeLa, "01.01.2012");
    QTest::keyClick(window.DeLa, Qt::Key_Return);
    // Of the two popescu entries, only number 7 falls on or after the from date.
    QCOMPARE(numbers(window.shown()), QList<qint64>({7}));
    QCOMPARE(window.Lista->rowCount(), 1);
    QCOMPARE(window.Lista->item(0, 2)->text(), QStringLiteral("popescu A. Ana"));

    // Reprint opens the stored document of the only shown row, and the opener captures its bytes.
    window.ReprintClick();
    QCOMPARE(opened, QByteArrayList({"{\\rtf1 7}"}));

    // Cancelling asks for a reason, then a question whose answer is Nu by default.
    window.CancelClick();
    // Cancelling with an empty reason only shows a hint on the reason box and asks nothing.
    QCOMPARE(hints.shown.last().text, QStringLiteral("Scrieti motivul anularii!"));
    QTest::keyClicks(window.Motiv, "eliberata din greseala");
    messages.answer(ResNo);
    // The answer No leaves the entry uncancelled, which shows that the question's default button
    // is No.
    window.CancelClick();
    QCOMPARE(messages.shown.last().buttons, int(BtnYesNoDefaultNo));
    QVERIFY(!CertificateLedger(t.ctx).Find(7)->cancelled);
    messages.answer(ResYes);
    window.CancelClick();
    const LedgerEntry e = *CertificateLedger(t.ctx).Find(7);
    QVERIFY(e.cancelled);
    QCOMPARE(e.reason, QStringLiteral("eliberata din greseala"));
    QCOMPARE(e.cancelledBy, QStringLiteral("STATIA2"));
    // Column 8 of the row reports the cancellation, and the reason box is emptied for the next
    // one.
    QVERIFY(window.Lista->item(0, 8)->text().startsWith("anulata"));
    QVERIFY(window.Motiv->text().isEmpty());

    // Read-only rights may look and reprint, never cancel.
    t.ctx.ReadOnly = true;
    // ShowLedger runs its own loop, so this zero timer fires once that loop is running. It checks
    // the buttons and then rejects the window, without which the test would hang.
    QTimer::singleShot(0, &window, [&window] {
        QVERIFY(!window.AnulareBut->isEnabled());
        QVERIFY(window.RetiparireBut->isEnabled());
        window.reject();
    });
    window.ShowLedger();
    SetDocumentOpener({});
}

void TestCertificateLedger::exportedWorkbookListsTheCertificates()
{
    TestContext t;
    SetTownHall(t.ctx);
    fillLedger(t.ctx.db);
    QCOMPARE(CertificateLedger(t.ctx).Cancel(12, "dublura"), CertificateLedger::CancelResult::Cancelled);
    // The export engine reads its templates from the program folder of the test context.
    TExportXLSModel engine(t.ctx.folders.ProgramFolder);
    LedgerFilter f;
    f.locality = "MORII";
    const std::optional<ReportFile> done = CertificateLedger(t.ctx).Export(engine, f, false);
    QVERIFY(done && !done->path.isEmpty());
    Workbook book;
    book.open(done->path);
    // The rows in number order, wherever the template puts them: find the first number.
    int first = 0;
    // The position of the first data row depends on the template, so the first 20 rows are
    // searched. Numbers are read back as doubles.
    for (int r = 1; r <= 20 && first == 0; ++r)
        if (book.cell(r, 1) == QVariant(3.0))
            first = r;
    QVERIFY(first > 0);
    QCOMPARE(book.cellText(first, 3), QStringLiteral("POPESCU I. Ion"));
    QCOMPARE(book.cellText(first, 4), QStringLiteral("MORII"));
    QCOMPARE(book.cell(first + 1, 1), QVariant(12.0));
    // A cancelled certificate shows "ANULATA:" and its reason in column 9; the others leave that
    // column empty.
    QCOMPARE(book.cellText(first + 1, 9), QStringLiteral("ANULATA: dublura"));
    QCOMPARE(book.cell(first + 2, 1), QVariant(20.0));
    QCOMPARE(book.cellText(first + 2, 9), QString());
    // No cell after number 20 holds a value: number 12's cancellation does not drop it, and the
    // locality filter keeps out the other two entries.
    QVERIFY(!book.cell(first + 3, 1).isValid());
}

void TestCertificateLedger::ledgerThroughBackupAndRestore()
{
    Issuing s;
    ScriptedMessages messages;
    RecordedProgress progress;
    // Numbers 1 and 2 are issued and 2 is cancelled before the archive, so both the document and
    // the cancellation must survive the restore.
    const QByteArray first = readBytes(s.issue().path);
    s.issue();
    QCOMPARE(CertificateLedger(s.t.ctx).Cancel(2, "gresita"), CertificateLedger::CancelResult::Cancelled);
    const QString archive = s.t.folders.root() + "/copie.bz1";
    QString error;
    QVERIFY2(WriteArchive(s.t.ctx, archive, &error), qPrintable(error));
    s.issue(); // number 3, given after the backup was made
    // The restore brings back a ledger of 1 and 2 only, without number 3.
    QVERIFY(RestoreArchive(s.t.ctx, archive));

    CertificateLedger ledger(s.t.ctx);
    QCOMPARE(numbers(ledger.List({})), QList<qint64>({1, 2}));
    QCOMPARE(ledger.Document(1), first);
    QVERIFY(ledger.Find(2)->cancelled);
    QCOMPARE(ledger.Find(2)->reason, QStringLiteral("gresita"));
    // Number 3 went out on paper after the backup: it is never given again.
    QCOMPARE(CertificateStore(s.t.ctx).PeekNumber(), 4);
}

// A version 2 data folder is made from a copy of the current database by dropping the ledger table
// and setting user_version to 2. Only the .db file goes into the archive.
void TestCertificateLedger::olderBackupRestoresWithAnEmptyLedger()
{
    TestContext t;
    MakeHouseholds(t.ctx, "MORII", 1, 1, {1, 2});
    const QString folder = t.folders.root() + "/vechi";
    QDir().mkpath(folder);
    CopyDatabaseInto(t.ctx.db, folder);
    {
        Database old;
        old.open(folder);
        old.exec(QStringLiteral("DROP TABLE \"%1\"").arg(CertificateLedgerTable));
        old.exec("PRAGMA user_version = 2");
    }
    QFile::remove(folder + "/BZ2010.db-use");
    const QString archive = t.folders.root() + "/vechi.bz1";
    QVERIFY(CompressFiles({folder + "/BZ2010.db"}, archive));
    // The current ledger is filled before the restore, so an empty ledger afterwards proves that
    // the restored data replaced it.
    fillLedger(t.ctx.db);
    ScriptedMessages messages;
    RecordedProgress progress;
    QVERIFY(RestoreArchive(t.ctx, archive));
    QVERIFY(t.ctx.db.tableExists(CertificateLedgerTable));
    QVERIFY(CertificateLedger(t.ctx).List({}).isEmpty());
    // Restoring also upgrades the schema, since the restored database reports the current
    // SchemaVersion.
    QCOMPARE(StoredSchemaVersion(t.ctx.db), SchemaVersion);
    QCOMPARE(Count(t.ctx.db, "Identificare"), 2);
}

// In each row, one or more statements (separated by newlines) break the backup's ledger, together
// with the part of the refusal text they must produce.
void TestCertificateLedger::unsoundLedgersOfABackupAreRefused_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a negative number") << "UPDATE RegistruAdeverinte SET NRADEV = -4 WHERE NRADEV = 3"
                                       << "numere de adeverinta lipsa, negative sau care nu sunt numere (-4)";
    QTest::newRow("a number that is text")
        << "UPDATE RegistruAdeverinte SET NRADEV = 'x7' WHERE NRADEV = 7"
        << "numere de adeverinta lipsa, negative sau care nu sunt numere (x7)";
    // The unique index is dropped first, because it would otherwise reject the duplicate number.
    QTest::newRow("a number twice once its unique index is dropped")
        << "DROP INDEX ux_RegistruAdeverinte_key\nUPDATE RegistruAdeverinte SET NRADEV = 3 WHERE NRADEV = 7"
        << "numere de adeverinta repetate: 3";
}

// A backup's ledger that breaks what the program guarantees is refused, its problem named.
void TestCertificateLedger::unsoundLedgersOfABackupAreRefused()
{
    QFETCH(QString, statements);
    QFETCH(QString, problem);
    TestContext t;
    MakeHouseholds(t.ctx, "MORII", 1, 1, {1});
    fillLedger(t.ctx.db);
    const QString folder = t.folders.root() + "/salvare";
    QDir().mkpath(folder);
    CopyDatabaseInto(t.ctx.db, folder);
    {
        Database db;
        db.open(folder);
        for (const QString &statement : statements.split('\n'))
            db.exec(statement);
    }
    // The refusal text must name both the problem and the ledger table.
    const QString reason = ImportBackupDatabase(folder, t.folders.root() + "/preluare");
    QVERIFY2(reason.contains(problem), qPrintable(reason));
    QVERIFY(reason.contains(CertificateLedgerTable));
}

// Two offices of one town hall: the backup's certificates keep their numbers and follow their
// households (a replaced household's certificates follow its successor); one certificate both hold
// is no clash; a number the offices gave to different certificates is reported and the current
// one kept.
void TestCertificateLedger::mergeKeepsNumbersAndReportsClashes()
{
    // The backup office's database is built by pointing the context at its own folder. The context
    // then switches back to the data folder, and only the database file is copied into the folder
    // that gets merged.
    TestContext t;
    const QString backup = QDir(t.folders.root()).filePath("birou2");
    QDir().mkpath(backup);
    t.ctx.openDataFolder(backup);
    PrepareStorage(t.ctx.db);
    const QList<qint64> theirs = MakeHouseholds(t.ctx, "DEALU", 1, 1, {1, 2});
    // This is MORII position 1, the same place as the current household made later, so the merge
    // replaces that household.
    MakeHouseholds(t.ctx, "MORII", 1, 1, {1}); // the same place as a current household, replacing it
    {
        Transaction tx(t.ctx.db);
        CertificateLedger::Record(t.ctx.db, entry(10, QDate(2012, 2, 1), "DEAL A. Ana", "DEALU", theirs[0]),
                                  "{\\rtf1 10}");
        CertificateLedger::Record(
            t.ctx.db, entry(11, QDate(2012, 2, 2), "DEAL B. Bogdan", "DEALU", theirs[1]), "{\\rtf1 11}");
        // Number 5 here has a different titular and document from the current office's number 5,
        // which makes it a clash.
        CertificateLedger::Record(t.ctx.db, entry(5, QDate(2012, 2, 3), "DEAL C. Costel", "DEALU", theirs[1]),
                                  "{\\rtf1 5 birou2}");
        // Number 7 is recorded identically in both offices, so it must not be reported.
        CertificateLedger::Record(t.ctx.db, entry(7, QDate(2012, 1, 9), "COMUN D. Dan", "MORII"),
                                  "{\\rtf1 7}");
        tx.commit();
    }
    t.ctx.openDataFolder(t.folders.dataFolder());
    const QString copy = QDir(t.folders.root()).filePath("adaugare");
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QFile::copy(QDir(backup).filePath("BZ2010.db"), QDir(copy).filePath("BZ2010.db")));

    const QList<qint64> ours = MakeHouseholds(t.ctx, "MORII", 1, 1, {1});
    {
        Transaction tx(t.ctx.db);
        CertificateLedger::Record(t.ctx.db, entry(5, QDate(2012, 2, 3), "MOARA E. Elena", "MORII", ours[0]),
                                  "{\\rtf1 5 birou1}");
        CertificateLedger::Record(t.ctx.db, entry(7, QDate(2012, 1, 9), "COMUN D. Dan", "MORII"),
                                  "{\\rtf1 7}");
        tx.commit();
    }
    ScriptedMessages messages;
    RecordedProgress progress;
    QVERIFY(MergeBackupFolder(t.ctx, copy));

    CertificateLedger ledger(t.ctx);
    // The union of both ledgers, with each number listed once.
    QCOMPARE(numbers(ledger.List({})), QList<qint64>({5, 7, 10, 11}));
    // For the clashing number 5, the current office's document and titular are kept.
    QCOMPARE(ledger.Document(5), QByteArray("{\\rtf1 5 birou1}"));
    QCOMPARE(ledger.Find(5)->titular, QStringLiteral("MOARA E. Elena"));
    // The household it was issued for was replaced by the backup's: the certificate follows.
    QVERIFY(householdAt(t.ctx.db, "MORII", 1) != ours[0]);
    // The certificate's idid moved to the household that replaced the one it was issued for.
    QCOMPARE(ledger.Find(5)->idid, householdAt(t.ctx.db, "MORII", 1));
    QCOMPARE(ledger.Document(10), QByteArray("{\\rtf1 10}"));
    // The backup's certificates are matched to households by locality and position, not by their
    // old IDIDs.
    QCOMPARE(ledger.Find(10)->idid, householdAt(t.ctx.db, "DEALU", 1));
    QCOMPARE(ledger.Find(11)->idid, householdAt(t.ctx.db, "DEALU", 2));
    // PeekNumber gives 12, one above the highest merged number, 11.
    QCOMPARE(CertificateStore(t.ctx).PeekNumber(), 12);

    const RecordedMessage &told = messages.shown.last();
    QCOMPARE(told.kind, int(MsgWarning));
    QVERIFY2(told.text.contains("1 adeverinte din salvare au numere date deja"), qPrintable(told.text));
    // The warning describes the backup's certificate 5, with volume 1 and position 5 taken from
    // entry().
    QVERIFY(told.text.contains("nr. 5 din 03.02.2012, DEAL C. Costel (DEALU, volumul 1, pozitia 5)"));
    QVERIFY(!told.text.contains("nr. 7 "));
    QVERIFY(LogTexts(t.ctx.db).contains(
        "Adaugare date din salvare: 1 adeverinte cu numere deja date, nepreluate in registru."));
}

void TestCertificateLedger::upgradeFromVersion2AddsTheEmptyLedger()
{
    TestFolders f;
    {
        Database db;
        db.open(f.dataFolder());
        CreateSchema(db);
        db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(CertificateLedgerTable));
        db.exec("PRAGMA user_version = 2");
        QVERIFY(UpgradeNeeded(db));
        // The upgrade reports one step, moves the stored version to 3 and creates the ledger table
        // empty.
        QCOMPARE(UpgradeSchema(db), QStringList({"Upgrade RegistruAdeverinte."}));
        QCOMPARE(StoredSchemaVersion(db), 3);
        QVERIFY(db.tableExists(CertificateLedgerTable));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(CertificateLedgerTable)).toInt(),
                 0);
        QVERIFY(!UpgradeNeeded(db));
        // The number is unique in the table itself.
        Transaction tx(db);
        // Recording the same number twice throws SqlError from the table itself, even without any
        // check in the calling code.
        CertificateLedger::Record(db, entry(8, QDate(2012, 1, 1), "A", "B"), "x");
        QVERIFY_THROWS_EXCEPTION(SqlError,
                                 CertificateLedger::Record(db, entry(8, QDate(2012, 1, 2), "C", "D"), "y"));
    }
}

QTEST_MAIN(TestCertificateLedger)
#include "tst_certificateledger.moc"
