#include "documents/exportxlsmodel.h"
#include "documents/workbook.h"
#include "households/householdfixture.h"
#include "reports/parcellist.h"
#include "reports/ui/parcellistwindow.h"
#include "support/testfolders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QtTest>

namespace {

constexpr int Year = 2011;

struct Parcel
{
    qint64 idid;
    int rand;
    QString tarla, nrtarla, nrparc, nrcad, blocf;
    int categ;
    qint64 supin, supex;
    QString act, nract, date;
    qint64 lessee;
    int year = Year;
};

void insert(Database &db, const Parcel &p)
{
    db.exec("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, NRCAD, BLOCF, CATEG, SUPIN, SUPEX, "
            "ACT, NRACT, DATAELIB, IDCINEL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {p.idid, p.year, p.rand, p.tarla, p.nrtarla, p.nrparc, p.nrcad, p.blocf, p.categ, p.supin,
             p.supex, p.act, p.nract, p.date.isEmpty() ? QVariant() : QVariant(p.date), p.lessee});
    db.exec("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, ?, ?, ?)",
            {p.idid, p.year, p.rand, QStringLiteral("TITULAR")});
}

// "Filter=text;Filter=text" into filter states; the names are the window's list names.
QList<FilterState> states(const QString &filters)
{
    static const QHash<QString, ParcelFilter> names = {
        {"Localit", ParcelFilter::Localit},     {"TipRA", ParcelFilter::TipRA},
        {"Nume1", ParcelFilter::Nume1},         {"ActData", ParcelFilter::ActData},
        {"ActNr", ParcelFilter::ActNr},         {"Categ", ParcelFilter::Categ},
        {"Incadrare", ParcelFilter::Incadrare}, {"Tarla", ParcelFilter::Tarla},
        {"NrTarla", ParcelFilter::NrTarla},     {"Parc", ParcelFilter::Parc},
        {"NrCad", ParcelFilter::NrCad},         {"BlocF", ParcelFilter::BlocF},
        {"Arendas", ParcelFilter::Arendas},     {"CineL", ParcelFilter::CineL}};
    QList<FilterState> list;
    for (const QString &part : filters.split(';', Qt::SkipEmptyParts)) {
        const int eq = int(part.indexOf('='));
        list << FilterState{names.value(part.left(eq)), part.mid(eq + 1)};
    }
    return list;
}

// The parcel numbers of the displayed rows, in order.
QStringList numbers(const ParcelListModel &m)
{
    QStringList list;
    for (int r = 0; r < m.rowCount(); ++r)
        list << m.value(r, "NRPARC").toString();
    return list;
}

} // namespace

// A commune with households of every register type: A and B (MORII type 1), C (cancelled), L
// (a legal person of type 3) and P (DEALU, type 4). Parcels of 2011, listed by number:
//   "5" A: LUNCA 12, arable, 12345 m2 in + 500 out, deed TITLU nr 77 of 14.03.2005, cadastre 100,
//       block B1, leased to L
//   "6" A: LUNCA, no block number, pasture 3000 out, deed TITLU without number or date
//   "1" B: DEAL 7, vines 2000 in, deed CONTRACT nr 9 dated 1901 (too early to show), leased to P
//   "7'A" L: VALE 3, arable 10000 out, leased to a household that does not exist
//   "8" P: block 12, gardens 400 in
// C's parcel and P's 2012 parcel are not listed.
class TestParcelList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rowsOfTheTable();
    void filters_data();
    void filters();
    void sorting();
    void numberOrders_data();
    void numberOrders();
    void areaOrders_data();
    void areaOrders();
    void romanianOrder();
    void lesseesWithoutParcels();
    void listing();
    void window();

private:
    std::unique_ptr<TestContext> m_t;
    std::unique_ptr<ParcelTable> m_table;
    Database &db() { return m_t->ctx.db; }
};

// The commune and its table are built once: the cases only read them.
void TestParcelList::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    m_t->ctx.selectedYear = QString::number(Year);
    QList<qint64> t1, t3, t4;
    MakeVolume(m_t->ctx, Vol("MORII", 1, 1), {1, 2, 3}, &t1);
    MakeVolume(m_t->ctx, Vol("MORII", 3, 1), {1}, &t3);
    MakeVolume(m_t->ctx, Vol("DEALU", 4, 2), {1}, &t4);
    const qint64 A = t1[0], B = t1[1], C = t1[2], L = t3[0], P = t4[0];
    const auto name = [&](qint64 idid, const char *column, const QString &text) {
        db().exec(QStringLiteral("UPDATE Identificare SET %1 = ? WHERE IDID = ?").arg(column), {text, idid});
    };
    name(A, "NUME1", "POPESCU ION");
    name(B, "NUME1", "ZAMFIR ANA");
    name(C, "NUME1", "ANULAT ION");
    name(C, "ANULAT", "DA");
    name(L, "NUME1", "NUME1 NEFOLOSIT");
    name(L, "NUME3", "SC AGRO SRL");
    name(P, "NUME4", "PRIMARIA");

    insert(db(), {A, 1, "LUNCA", "12", "5", "100", "B1", 1, 12345, 500, "TITLU", "77", "2005-03-14", L});
    insert(db(), {A, 2, "LUNCA", "", "6", "", "", 2, 0, 3000, "TITLU", "", "", -1});
    insert(db(), {B, 1, "DEAL", "7", "1", "", "", 4, 2000, 0, "CONTRACT", "9", "1901-01-01", P});
    insert(db(), {C, 1, "DEAL", "7", "2", "", "", 1, 999, 0, "", "", "", -1});
    insert(db(), {L, 1, "VALE", "3", "7'A", "", "", 1, 0, 10000, "", "", "", 99999});
    insert(db(), {P, 1, "", "", "9", "", "", 11, 100, 0, "", "", "", -1, 2012});
    insert(db(), {P, 2, "", "12", "8", "", "", 6, 400, 0, "", "", "", -1});
    // A parcel left by a household deleted on another workstation belongs to no list.
    insert(db(), {999999, 1, "LUNCA", "1", "99", "", "", 1, 700, 0, "TITLU", "", "", -1});

    m_table = std::make_unique<ParcelTable>(db());
    RecordedProgress progress;
    m_table->build(Year);
    QVERIFY(!progress.visible);
    QCOMPARE(progress.texts, QStringList({"Pregatesc datele...", "Recalculez..."}));
}

void TestParcelList::cleanupTestCase()
{
    m_table.reset();
    m_t.reset();
}

void TestParcelList::rowsOfTheTable()
{
    ParcelListModel m;
    m.setTable(m_table.get());
    m.requery({});
    QCOMPARE(numbers(m), (QStringList{"8", "6", "5", "1", "7'A"}));
    const auto field = [&](int row, const char *f) { return m.value(row, f).toString(); };
    QCOMPARE(field(2, "ACTDATA"), QStringLiteral("TITLU / 14.03.2005"));
    QCOMPARE(field(1, "ACTDATA"), QStringLiteral("TITLU"));
    QCOMPARE(field(3, "ACTDATA"), QStringLiteral("CONTRACT"));    // day number not above 1000
    QCOMPARE(field(2, "ARENDAT"), QStringLiteral("SC AGRO SRL")); // a type 3 lessee by NUME3
    QCOMPARE(field(3, "ARENDAT"), QStringLiteral("PRIMARIA"));    // a type 4 lessee by NUME4
    QCOMPARE(field(4, "ARENDAT"), QString());                     // a lessee that does not exist
    QCOMPARE(field(4, "NUME1"), QStringLiteral("SC AGRO SRL"));   // holders by type too
    QCOMPARE(field(0, "NUME1"), QStringLiteral("PRIMARIA"));
    QCOMPARE(field(2, "CATEGS"), LandCategories.at(0));
    QCOMPARE(field(0, "CATEGS"), LandCategories.at(5));
    // Row numbers follow the filling: types 1 and 2, then 3, then 4.
    QCOMPARE(field(2, "NRCRT"), QStringLiteral("1"));
    QCOMPARE(field(4, "NRCRT"), QStringLiteral("4"));
    QCOMPARE(field(0, "NRCRT"), QStringLiteral("5"));
    QCOMPARE(m.data(m.index(2, 10)).toString(), QStringLiteral("1.2345")); // "Intravilan", hectares
    QCOMPARE(TotalAreaText(12345 + 500), QStringLiteral("1.2845"));
    QCOMPARE(m.totals().rows, 5);
    QCOMPARE(m.totals().area, qint64(28245));
    QCOMPARE(m_table->filterItems(ParcelFilter::Nume1),
             (QStringList{"POPESCU ION", "PRIMARIA", "SC AGRO SRL", "ZAMFIR ANA"}));
    QCOMPARE(m_table->filterItems(ParcelFilter::Arendas), (QStringList{"PRIMARIA", "SC AGRO SRL"}));
}

void TestParcelList::filters_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("expected"); // parcel numbers in the default order
    QTest::addColumn<qint64>("area");
    QTest::newRow("none") << "" << QStringList{"8", "6", "5", "1", "7'A"} << qint64(28245);
    QTest::newRow("locality") << "Localit=DEALU" << QStringList{"8"} << qint64(400);
    QTest::newRow("type 1") << "TipRA=1" << QStringList{"6", "5", "1"} << qint64(17845);
    QTest::newRow("type 3") << "TipRA=3" << QStringList{"7'A"} << qint64(10000);
    QTest::newRow("holder") << "Nume1=POPESCU ION" << QStringList{"6", "5"} << qint64(15845);
    QTest::newRow("deed with date") << "ActData=TITLU / 14.03.2005" << QStringList{"5"} << qint64(12845);
    QTest::newRow("deed without date") << "ActData=TITLU" << QStringList{"6"} << qint64(3000);
    QTest::newRow("deed number") << "ActNr=77" << QStringList{"5"} << qint64(12845);
    QTest::newRow("deed number emptied") << "ActNr=" << QStringList{"8", "6", "7'A"} << qint64(13400);
    QTest::newRow("category") << "Categ=Teren arabil" << QStringList{"5", "7'A"} << qint64(22845);
    QTest::newRow("inside, also with outside")
        << "Incadrare=INTRAVILAN" << QStringList{"8", "5", "1"} << qint64(15245);
    QTest::newRow("outside") << "Incadrare=EXTRAVILAN" << QStringList{"6", "5", "7'A"} << qint64(25845);
    QTest::newRow("block name") << "Tarla=LUNCA" << QStringList{"6", "5"} << qint64(15845);
    QTest::newRow("block number") << "NrTarla=12" << QStringList{"8", "5"} << qint64(13245);
    QTest::newRow("block number emptied") << "NrTarla=" << QStringList{"6"} << qint64(3000);
    QTest::newRow("parcel typed with a quote") << "Parc=7\"A" << QStringList{"7'A"} << qint64(10000);
    QTest::newRow("parcel emptied") << "Parc=" << QStringList{} << qint64(0);
    QTest::newRow("cadastre emptied adds nothing")
        << "NrCad=" << QStringList{"8", "6", "5", "1", "7'A"} << qint64(28245);
    QTest::newRow("cadastre") << "NrCad=100" << QStringList{"5"} << qint64(12845);
    QTest::newRow("physical block") << "BlocF=B1" << QStringList{"5"} << qint64(12845);
    QTest::newRow("lessee") << "Arendas=PRIMARIA" << QStringList{"1"} << qint64(2000);
    QTest::newRow("leased") << "CineL=DA" << QStringList{"5", "1", "7'A"} << qint64(24845);
    QTest::newRow("not leased") << "CineL=NU" << QStringList{"8", "6"} << qint64(3400);
    QTest::newRow("two filters") << "Localit=MORII;CineL=NU" << QStringList{"6"} << qint64(3000);
    QTest::newRow("a quote is a value") << "Localit=MORII' OR '1'='1" << QStringList{} << qint64(0);
}

void TestParcelList::filters()
{
    QFETCH(QString, filters);
    QFETCH(QStringList, expected);
    QFETCH(qint64, area);
    ParcelListModel m;
    m.setTable(m_table.get());
    m.requery(ParcelConditions(states(filters)));
    QCOMPARE(numbers(m), expected);
    QCOMPARE(m.totals().rows, int(expected.size()));
    QCOMPARE(m.totals().area, area);
}

void TestParcelList::sorting()
{
    ParcelListModel m;
    m.setTable(m_table.get());
    m.requery({});
    m.sortBy("SUPINC"); // the hectares by their square metres; ties by row number
    QCOMPARE(numbers(m), (QStringList{"6", "7'A", "8", "1", "5"}));
    m.sortBy("NUME1");
    QCOMPARE(numbers(m), (QStringList{"5", "6", "8", "7'A", "1"}));
    // A filter keeps the order.
    m.requery(ParcelConditions(states("CineL=NU")));
    QCOMPARE(numbers(m), (QStringList{"6", "8"}));
    QCOMPARE(m.order(), QStringLiteral("NUME1"));
    // Only the list's own fields order it.
    QVERIFY_THROWS_EXCEPTION(SqlError, m.sortBy("NUME1; DROP TABLE Cap2b"));
    QCOMPARE(Count(db(), "Cap2b"), 8); // the orphan parcel included
}

void TestParcelList::numberOrders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("row number") << "NRCRT" << QStringList{"5", "6", "1", "7'A", "8"};
    QTest::newRow("lessee, the not leased first") << "IDCINEL" << QStringList{"6", "8", "5", "1", "7'A"};
    QTest::newRow("category code") << "CATEG" << QStringList{"5", "7'A", "6", "1", "8"};
}

// Number fields order by value, ties by row number.
void TestParcelList::numberOrders()
{
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    ParcelListModel m;
    m.setTable(m_table.get());
    m.requery({});
    m.sortBy(field);
    QCOMPARE(numbers(m), expected);
}

void TestParcelList::areaOrders_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<qint64>>("inside");  // of the parcels p1..p4
    QTest::addColumn<QList<qint64>>("outside"); // of the same parcels
    QTest::addColumn<QStringList>("expected");
    const qint64 most = 999999999999;    // the widest area the register holds
    const qint64 wide = qint64(1) << 39; // as wide, with nothing in its lower bits
    QTest::newRow("below zero") << "SUPEX" << QList<qint64>{0, 0, 0, 0} << QList<qint64>{3, -5, 3, 0}
                                << QStringList{"p2", "p4", "p1", "p3"};
    QTest::newRow("two small fields") << "SUPIN, SUPEX" << QList<qint64>{1, 0, 1, 0}
                                      << QList<qint64>{1, 9, 0, 9} << QStringList{"p2", "p4", "p3", "p1"};
    QTest::newRow("two of the widest fields")
        << "SUPIN, SUPEX" << QList<qint64>{wide, 0, wide, 0} << QList<qint64>{1, most, 0, most}
        << QStringList{"p2", "p4", "p3", "p1"};
}

// Areas order by value, field after field, ties by row number, whatever their range.
void TestParcelList::areaOrders()
{
    QFETCH(QString, order);
    QFETCH(QList<qint64>, inside);
    QFETCH(QList<qint64>, outside);
    QFETCH(QStringList, expected);
    TestContext t;
    QList<qint64> h;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1}, &h);
    for (int i = 0; i < 4; ++i)
        insert(t.ctx.db, {h[0], i + 1, "", "", QStringLiteral("p%1").arg(i + 1), "", "", 1, inside[i],
                          outside[i], "", "", "", -1});
    ParcelTable table(t.ctx.db);
    table.build(Year);
    ParcelListModel m;
    m.setTable(&table);
    m.requery({});
    m.sortBy(order);
    QCOMPARE(numbers(m), expected);
}

// Localities and names in Romanian collation, as the clerk reads them: SQL alone would put
// "ŞTEFĂNEŞTI" after "VALEA MARE" and "ŢUCĂ" after "ZAMFIR".
void TestParcelList::romanianOrder()
{
    TestContext t;
    QList<qint64> v, s;
    MakeVolume(t.ctx, Vol("VALEA MARE", 1, 1), {1, 2}, &v);
    MakeVolume(t.ctx, Vol(QString::fromUtf8("ŞTEFĂNEŞTI"), 1, 1), {1}, &s);
    const auto name = [&](qint64 idid, const QString &text) {
        t.ctx.db.exec("UPDATE Identificare SET NUME1 = ? WHERE IDID = ?", {text, idid});
    };
    name(v[0], "ZAMFIR ANA");
    name(v[1], QString::fromUtf8("ŢUCĂ ION"));
    name(s[0], "TUDOR DAN");
    insert(t.ctx.db, {v[0], 1, "", "", "v1", "", "", 1, 100, 0, "", "", "", -1});
    insert(t.ctx.db, {v[1], 1, "", "", "v2", "", "", 1, 100, 0, "", "", "", -1});
    insert(t.ctx.db, {s[0], 1, "", "", "s1", "", "", 1, 100, 0, "", "", "", -1});
    ParcelTable table(t.ctx.db);
    table.build(Year);
    ParcelListModel m;
    m.setTable(&table);
    m.requery({});
    QCOMPARE(numbers(m), (QStringList{"s1", "v1", "v2"})); // numbered by locality
    QCOMPARE(m.value(0, "NRCRT").toString(), QStringLiteral("1"));
    m.sortBy("NUME1");
    QCOMPARE(numbers(m), (QStringList{"s1", "v2", "v1"}));
    m.sortBy("LOCALIT");
    QCOMPARE(numbers(m), (QStringList{"s1", "v1", "v2"}));
}

// Lessees are named whatever parcels they hold: a household without parcels of the year, a
// cancelled one and a legal person without parcels, each by its type's own name column; they do
// not enter the holders' list.
void TestParcelList::lesseesWithoutParcels()
{
    TestContext t;
    QList<qint64> h, legal;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3}, &h);
    MakeVolume(t.ctx, Vol("MORII", 3, 1), {1}, &legal);
    t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'TITULAR' WHERE IDID = ?", {h[0]});
    t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'FARA PARCELE' WHERE IDID = ?", {h[1]});
    t.ctx.db.exec("UPDATE Identificare SET NUME1 = 'ANULAT ION', ANULAT = 'DA' WHERE IDID = ?", {h[2]});
    t.ctx.db.exec("UPDATE Identificare SET NUME3 = 'SC FARA SRL' WHERE IDID = ?", {legal[0]});
    insert(t.ctx.db, {h[0], 1, "", "", "p1", "", "", 1, 100, 0, "", "", "", h[1]});
    insert(t.ctx.db, {h[0], 2, "", "", "p2", "", "", 1, 100, 0, "", "", "", h[2]});
    insert(t.ctx.db, {h[0], 3, "", "", "p3", "", "", 1, 100, 0, "", "", "", legal[0]});
    ParcelTable table(t.ctx.db);
    table.build(Year);
    ParcelListModel m;
    m.setTable(&table);
    m.requery({});
    QCOMPARE(numbers(m), (QStringList{"p1", "p2", "p3"}));
    QCOMPARE(m.value(0, "ARENDAT").toString(), QStringLiteral("FARA PARCELE"));
    QCOMPARE(m.value(1, "ARENDAT").toString(), QStringLiteral("ANULAT ION"));
    QCOMPARE(m.value(2, "ARENDAT").toString(), QStringLiteral("SC FARA SRL"));
    // The holders' list offers only the names of listed parcels.
    QCOMPARE(table.filterItems(ParcelFilter::Nume1), QStringList{"TITULAR"});
}

void TestParcelList::listing()
{
    TExportXLSModel engine(m_t->folders.programFolder());
    const QString temp = m_t->ctx.folders.tempFolder();
    const auto done = WriteParcelList(engine, temp, *m_table, ParcelConditions(states("TipRA=1")),
                                      ParcelListModel::DefaultOrder, false);
    QVERIFY(done && !done->path.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(temp).filePath("ModelParc.xlsx"))); // the copy is gone
    Workbook book;
    book.open(done->path);
    // The repeated row of the template and the names in it, in the displayed order.
    QStringList names;
    QString total;
    for (int r = 1; r <= book.lastRow(); ++r)
        for (int c = 1; c <= book.lastColumn(); ++c) {
            const QString text = book.cellText(r, c);
            if (text == "POPESCU ION" || text == "ZAMFIR ANA")
                names << text;
            if (text == "TOTAL")
                total = text;
        }
    QCOMPARE(names, (QStringList{"POPESCU ION", "POPESCU ION", "ZAMFIR ANA"}));
    QCOMPARE(total, QStringLiteral("TOTAL"));
}

void TestParcelList::window()
{
    m_table.reset(); // the window builds its own
    ScriptedMessages messages;
    RecordedProgress progress;
    TParcele w(m_t->ctx);
    QVERIFY(w.prepare());
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("5"));
    QCOMPARE(w.TotalSup->text(), QStringLiteral("2.8245"));
    QComboBox *block = w.filter(ParcelFilter::NrTarla);
    QCOMPARE(block->itemText(0), QStringLiteral("* INDIFERENT *"));
    // A list typed into is read when the clerk turns to it, before the first key.
    QCOMPARE(block->count(), 1);
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(block->lineEdit(), &focus);
    QCOMPARE(block->count(), 4);
    QCOMPARE(block->itemText(1), QStringLiteral("12"));
    QCOMPARE(block->currentText(), QStringLiteral("* INDIFERENT *"));
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("5"));
    // So is the list of the holders' names; a key then chooses among them.
    QComboBox *holder = w.filter(ParcelFilter::Nume1);
    QCOMPARE(holder->count(), 1);
    QApplication::sendEvent(holder, &focus);
    QCOMPARE(holder->count(), 5);
    QCOMPARE(holder->itemText(1), QStringLiteral("POPESCU ION"));
    QTest::keyClick(holder, Qt::Key_Down);
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("2"));
    QTest::keyClick(holder, Qt::Key_Up);
    QCOMPARE(holder->currentIndex(), 0);
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("5"));
    // Typing a block number, then erasing it, then going back to "* INDIFERENT *".
    block->setEditText("12");
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("2"));
    block->setEditText("");
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("1"));
    QCOMPARE(w.TotalSup->text(), QStringLiteral("0.3000"));
    block->setCurrentIndex(0);
    block->setEditText(block->itemText(0));
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("5"));
    w.filter(ParcelFilter::CineL)->setCurrentText("NU");
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("2"));
    w.filter(ParcelFilter::Localit)->setCurrentText("DEALU");
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("1"));
    w.filter(ParcelFilter::Tarla)->setCurrentText("LUNCA");
    QCOMPARE(w.LiniiAfis->text(), QStringLiteral("0"));
    QCOMPARE(w.TotalSup->text(), QStringLiteral("0.0000"));
    w.ListButClick();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Nu aveti ce lista!"));
    w.afterClose();
    if (TestOnServer())
        QCOMPARE(
            db().scalar(
                    "SELECT COUNT(*) FROM pg_class WHERE relpersistence = 't' AND relname ILIKE 'parcele'")
                .toInt(),
            0);
    else
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'Parcele'").toInt(), 0);
}

QTEST_MAIN(TestParcelList)
#include "tst_parcellist.moc"
