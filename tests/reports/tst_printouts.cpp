// The household reports filled into the workbook templates: the volume index ("&Opis") and the
// chapter 1 printout ("Tipareste"), run from the register window on a small commune and read
// back from the saved workbook.

#include "../households/memberfixture.h"
#include "../households/windowscript.h"
#include "admin/adminsettings.h"
#include "documents/templates.h"
#include "documents/workbook.h"
#include "files/documents.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/memberspage.h"
#include "households/ui/opisorder.h"
#include "register/ui/registerwindow.h"
#include "reports/printouts.h"
#include "support/testfolders.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The register window on a commune whose data folder holds the start-up templates; every
// document the program opens is recorded instead.
struct Commune
{
    // Holds the temporary commune's context; its folders give the data folder for templates and
    // the program folder where each report is written as Rap0.xlsx.
    TestContext t;
    ScriptedMessages messages;
    RecordedHints hints;
    // Paths handed to the document opener, in call order. Tests compare it with exactly the one
    // result workbook, or with an empty list when nothing may be opened.
    QStringList opened;
    std::unique_ptr<TEvidente> window;

    Commune()
    {
        // The opener is replaced before any window exists. It returns true, so the program carries
        // on as if the document had opened, and no real viewer starts.
        SetDocumentOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        QVERIFY(ExtractTemplates(t.ctx.folders.DataFolder));
    }
    // Clears the opener so the lambda, which captures this, is never called once the Commune is
    // gone.
    ~Commune() { SetDocumentOpener({}); }

    // Tests add households and write settings first, then call this, so the register window is
    // prepared on the finished data.
    void open()
    {
        window = std::make_unique<TEvidente>(t.ctx);
        window->prepareRegister();
    }
};

// The sheet's cells as text (numbers as their shortest form), row by row, for looking up.
struct SheetText
{
    Workbook book;
    explicit SheetText(const QString &path) { book.open(path); }

    // Doubles are formatted with up to 15 significant digits, so whole numbers lose their
    // fraction: a position stored as 7.0 reads "7", and the volume 3.0 reads "3".
    QString at(int row, int col) const
    {
        const QVariant v = book.cell(row, col);
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
    // The first cell holding exactly the text, row-major; (0, 0) when none.
    QPoint find(const QString &text) const
    {
        // Rows and columns start at 1, so a hit is never (0, 0). The returned point holds the
        // column in x and the row in y; callers test isNull for "not found".
        for (int r = 1; r <= book.lastRow(); ++r)
            for (int c = 1; c <= book.lastColumn(); ++c)
                if (at(r, c) == text)
                    return {c, r};
        return {};
    }
    // Cells left holding a marker.
    QStringList markers() const
    {
        // Uses the cell's own text rather than at(), trimmed, so a template placeholder starting
        // with '#' or '%' that was not replaced is caught. Each entry names "row,col text" so a
        // failure shows where it was left.
        QStringList left;
        for (int r = 1; r <= book.lastRow(); ++r)
            for (int c = 1; c <= book.lastColumn(); ++c) {
                const QString s = book.cellText(r, c).trimmed();
                if (s.startsWith(QLatin1Char('#')) || s.startsWith(QLatin1Char('%')))
                    left << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(s);
            }
        return left;
    }
    // n texts of a column from a row down.
    QStringList down(QPoint from, int n) const
    {
        // Walks down the column from.x(), starting at row from.y().
        QStringList texts;
        for (int i = 0; i < n; ++i)
            texts << at(from.y() + i, from.x());
        return texts;
    }
};

// Runs "&Opis" choosing the order in the order dialog.
void runOpis(Commune &c, OpisOrder order)
{
    // The handler is armed before the click and stays armed while the guard lives, so the order
    // dialog opened by OpisB is answered here. Ord1, the by-position choice, must be checked by
    // default; Ord2 is picked only for ByName.
    auto guard = ActOnDialog([order](QDialog *d) {
        auto *dialog = qobject_cast<TOpisOrd *>(d);
        QVERIFY(dialog);
        QVERIFY(dialog->Ord1->isChecked());
        (order == OpisOrder::ByName ? dialog->Ord2 : dialog->Ord1)->setChecked(true);
        d->accept();
    });
    // Must come after the guard is set; the click runs the whole export, dialog included.
    c.window->listPage()->OpisB->click();
}

} // namespace

class TestPrintouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void volumeIndexInBothOrders_data();
    void volumeIndexInBothOrders();
    void volumeIndexWithoutUsableTemplate_data();
    void volumeIndexWithoutUsableTemplate();
    void emptyListHasNothingToExport();
    void cancelledOrderWritesNothing();
    void membersPrintout();
};

void TestPrintouts::volumeIndexInBothOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("positions");
    // Ș sorts after S and before T for a Romanian reader, not after every plain letter.
    QTest::newRow("by position") << int(OpisOrder::ByPosition)
                                 << QStringList{"TUDOR Ion", "ȘERBAN Ana", "ANDREI Vasile", "SANDU Maria",
                                                "POPA Dan"}
                                 << QStringList{"1", "2", "3", "5", "7"};
    // Positions follow the names: ANDREI is at 3, POPA at 7, SANDU at 5, ȘERBAN at 2 and TUDOR at
    // 1.
    QTest::newRow("by name") << int(OpisOrder::ByName)
                             << QStringList{"ANDREI Vasile", "POPA Dan", "SANDU Maria", "ȘERBAN Ana",
                                            "TUDOR Ion"}
                             << QStringList{"3", "7", "5", "2", "1"};
}

void TestPrintouts::volumeIndexInBothOrders()
{
    QFETCH(int, order);
    QFETCH(QStringList, names);
    QFETCH(QStringList, positions);
    Commune c;
    // The ids come in the order of the positions list, so heads[i] names the household at the i-th
    // position: TUDOR at 1, ȘERBAN at 2, ANDREI at 3, SANDU at 5 and POPA at 7.
    const QList<qint64> ids = MakeHouseholds(c.t.ctx, "MORII", 1, 3, {1, 2, 3, 5, 7});
    const QStringList heads[] = {
        {"TUDOR", "Ion"}, {"ȘERBAN", "Ana"}, {"ANDREI", "Vasile"}, {"SANDU", "Maria"}, {"POPA", "Dan"}};
    for (int i = 0; i < ids.size(); ++i)
        NameHead(c.t.ctx, ids[i], heads[i][0], heads[i][1]);
    // The identity is read, changed and written back, so its other fields stay as they were; only
    // the commune name shows up in cell (1, 1).
    AdminIdentity town = ReadAdminIdentity(c.t.ctx.settings);
    town.comuna = QStringLiteral("BRAZDA");
    WriteAdminIdentity(c.t.ctx.settings, town);
    c.open();
    // Picks a row before the export; the check after the run shows the export does not move the
    // list.
    c.window->selectRow(2);
    runOpis(c, OpisOrder(order));

    QCOMPARE(c.messages.shown.size(), 0);
    const QString result = QDir(c.t.ctx.folders.ProgramFolder).filePath("Rap0.xlsx");
    QCOMPARE(c.opened, QStringList{result});
    // The list keeps its household.
    QCOMPARE(c.window->currentRow(), 2);

    SheetText sheet(result);
    QCOMPARE(sheet.markers(), QStringList());
    QCOMPARE(sheet.at(1, 1), QStringLiteral("PRIMARIA BRAZDA"));
    QVERIFY(!sheet.find("MORII").isNull());
    QVERIFY(!sheet.find("3").isNull()); // the volume
    const QPoint first = sheet.find(names.first());
    QVERIFY(!first.isNull());
    // One more row than there are names, expected empty, so the list holds exactly these
    // households with nothing after them.
    QCOMPARE(sheet.down(first, names.size() + 1), names + QStringList{QString()});
    // Each household's position stands in its row, as a number.
    int positionColumn = 0;
    for (int col = 1; col <= sheet.book.lastColumn() && !positionColumn; ++col)
        if (sheet.book.cell(first.y(), col) == QVariant(positions.first().toDouble()))
            positionColumn = col;
    QVERIFY(positionColumn);
    QCOMPARE(sheet.down({positionColumn, first.y()}, positions.size()), positions);
}

void TestPrintouts::volumeIndexWithoutUsableTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("told");
    // An empty content means the template is removed and not written again. Otherwise it is
    // replaced by bytes that are not a workbook.
    QTest::newRow("missing: nothing happens") << QByteArray() << false;
    QTest::newRow("damaged: the clerk is told") << QByteArray("not a workbook") << true;
}

void TestPrintouts::volumeIndexWithoutUsableTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, told);
    Commune c;
    MakeHouseholds(c.t.ctx, "MORII", 1, 1, {1, 2});
    const QString model = QDir(c.t.ctx.folders.DataFolder).filePath(TemplateFileName(Template::Opis));
    // The removal must succeed, which requires the start-up extraction to have placed ModelOpis
    // there.
    QVERIFY(QFile::remove(model));
    if (!content.isEmpty()) {
        QFile f(model);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    c.open();
    runOpis(c, OpisOrder::ByPosition);
    QCOMPARE(c.opened, QStringList());
    // A missing template ends the export without a message. A damaged one gives exactly one error
    // titled "Opis" that names the file.
    QCOMPARE(c.messages.shown.size(), told ? 1 : 0);
    if (told) {
        QCOMPARE(c.messages.shown.first().title, QStringLiteral("Opis"));
        QCOMPARE(c.messages.shown.first().kind, int(MsgError));
        QVERIFY2(c.messages.shown.first().text.contains("ModelOpis.xlsx"),
                 qPrintable(c.messages.shown.first().text));
    }
    QVERIFY(!QFile::exists(QDir(c.t.ctx.folders.ProgramFolder).filePath("Rap0.xlsx")));
}

void TestPrintouts::emptyListHasNothingToExport()
{
    Commune c;
    c.open();
    // Called directly on an empty register: a single hint is shown and no document is opened.
    c.window->listPage()->OpisClick();
    QCOMPARE(c.hints.shown.size(), 1);
    QCOMPARE(c.hints.shown.first().text, QStringLiteral("Nu aveti ce exporta!"));
    QCOMPARE(c.opened, QStringList());
}

void TestPrintouts::cancelledOrderWritesNothing()
{
    Commune c;
    MakeHouseholds(c.t.ctx, "MORII", 1, 1, {1});
    c.open();
    // Rejecting the order dialog must stop the export before any workbook is written.
    auto guard = ActOnDialog([](QDialog *d) { d->reject(); });
    c.window->listPage()->OpisClick();
    QCOMPARE(c.opened, QStringList());
    QVERIFY(!QFile::exists(QDir(c.t.ctx.folders.ProgramFolder).filePath("Rap0.xlsx")));
}

void TestPrintouts::membersPrintout()
{
    Commune c;
    const QList<qint64> ids = MakeHouseholds(c.t.ctx, "LUNCA", 1, 4, {11, 12});
    // The last id is the household at position 12, the number the sheet is expected to show.
    const qint64 idid = ids.last();
    NameHead(c.t.ctx, idid, "POPESCU", "Ion", "1800203123453");
    MemberStore store(c.t.ctx, idid, "2010");
    MemberInput wife = Person("POPESCU", "Maria", "sot/sotie", 2);
    wife.sex = "F";
    wife.datan = QDate(1982, 5, 17);
    store.AddMember(wife);
    store.AddMember(Person("POPESCU", "Andrei", "fiu/fiica", 3));
    c.open();
    c.window->selectRow(1);
    // The third button switches the stacked pages to the members page of the selected household.
    c.window->But[2]->click();
    auto *page = qobject_cast<MembersPage *>(c.window->Pages->currentWidget());
    QVERIFY(page);
    QVERIFY(page->RapC1->isEnabled());
    page->RapC1->click();

    QCOMPARE(c.messages.shown.size(), 0);
    const QString result = QDir(c.t.ctx.folders.ProgramFolder).filePath("Rap0.xlsx");
    QCOMPARE(c.opened, QStringList{result});
    SheetText sheet(result);
    QCOMPARE(sheet.markers(), QStringList());
    QVERIFY(!sheet.find("LUNCA").isNull());
    QVERIFY(!sheet.find("12").isNull()); // the position
    const QPoint head = sheet.find("POPESCU Ion");
    QVERIFY(!head.isNull());
    // Head, wife and son, in the order of their ranks 1, 2 and 3, followed by an empty cell.
    QCOMPARE(sheet.down(head, 4), (QStringList{"POPESCU Ion", "POPESCU Maria", "POPESCU Andrei", QString()}));
    // Row numbers beside the names, the code kept as the text it is, the birth date as a date.
    QCOMPARE(sheet.at(head.y(), head.x() - 1), QStringLiteral("1"));
    QCOMPARE(sheet.at(head.y() + 2, head.x() - 1), QStringLiteral("3"));
    const QPoint cnp = sheet.find("1800203123453");
    QCOMPARE(cnp.y(), head.y());
    // The personal code must be stored as a text cell, not as a number.
    QCOMPARE(sheet.book.cell(cnp.y(), cnp.x()).typeId(), int(QMetaType::QString));
    bool dateFound = false;
    // The birth date is stored as a spreadsheet serial, counted in days from 1899-12-30: 17 May
    // 1982 gives 30088. The wife's row, just under the head, is searched in every column.
    for (int col = 1; col <= sheet.book.lastColumn(); ++col)
        dateFound = dateFound || sheet.book.cell(head.y() + 1, col) ==
                                     QVariant(double(QDate(1899, 12, 30).daysTo(QDate(1982, 5, 17))));
    QVERIFY(dateFound);
}

QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
