/*
 * Checks the Romanian name order. SortRomanian must put a letter with a diacritic after its base
 * letter and before the next letter, treat S with cedilla like S with comma, and ignore case.
 * VolumeLocalities must list, in that same order, the localities of volumes made in a fresh test
 * context.
 */
#include "households/householdfixture.h"
#include "households/householdlist.h"
#include "support/testfolders.h"
#include "text/romanian.h"

#include <QtTest>

// The one order of names and localities: Romanian collation, not the bytes of the texts.
class TestRomanian : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesInRegisterOrder_data();
    void namesInRegisterOrder();
    void localitiesOfTheVolumesInRegisterOrder();
};

// In the "case alike" row, "POPA Maria" precedes "Popescu Ana" because at the fourth letter A
// comes before E. "Popescu Ana" precedes "popescu Ion" because, with case ignored, the names first
// differ at A versus I.
void TestRomanian::namesInRegisterOrder_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("S with comma before V, after S")
        << QStringList{u"VALEA MARE"_qs, u"ȘTEFĂNEȘTI"_qs, u"SLATINA"_qs}
        << QStringList{u"SLATINA"_qs, u"ȘTEFĂNEȘTI"_qs, u"VALEA MARE"_qs};
    QTest::newRow("S with cedilla as with comma")
        << QStringList{u"TOPOLOG"_qs, u"ŞTEFĂNEŞTI"_qs, u"SUTEŞTI"_qs, u"SAT"_qs}
        << QStringList{u"SAT"_qs, u"SUTEŞTI"_qs, u"ŞTEFĂNEŞTI"_qs, u"TOPOLOG"_qs};
    QTest::newRow("A, Ă, Â, then B") << QStringList{u"BALS"_qs, u"ÂNGHEL"_qs, u"ĂRBORE"_qs, u"AZUGA"_qs}
                                     << QStringList{u"AZUGA"_qs, u"ĂRBORE"_qs, u"ÂNGHEL"_qs, u"BALS"_qs};
    QTest::newRow("I, Î, then J") << QStringList{u"JIBOU"_qs, u"ÎNTORSURA"_qs, u"IZVOARE"_qs}
                                  << QStringList{u"IZVOARE"_qs, u"ÎNTORSURA"_qs, u"JIBOU"_qs};
    QTest::newRow("T, Ț, then U") << QStringList{u"URZICA"_qs, u"ȚIGĂNEȘTI"_qs, u"TUNARI"_qs}
                                  << QStringList{u"TUNARI"_qs, u"ȚIGĂNEȘTI"_qs, u"URZICA"_qs};
    QTest::newRow("case alike") << QStringList{u"popescu Ion"_qs, u"POPA Maria"_qs, u"Popescu Ana"_qs}
                                << QStringList{u"POPA Maria"_qs, u"Popescu Ana"_qs, u"popescu Ion"_qs};
}

void TestRomanian::namesInRegisterOrder()
{
    QFETCH(QStringList, given);
    // The sort works in place, and QTEST compares the sorted list with the "sorted" column of the
    // same row.
    SortRomanian(given);
    QTEST(given, "sorted");
}

// The register's locality filter, the printout dialog and the totals take the volumes'
// localities from one look-up.
void TestRomanian::localitiesOfTheVolumesInRegisterOrder()
{
    // A fresh data folder is used, on the test server when BRAZDA_TEST_ENGINE asks for one. Each
    // locality gets a single volume. The expected list is in a different order from the one the
    // volumes were made in, so the look-up itself must sort them.
    TestContext t;
    for (const QString &locality : {u"VALEA MARE"_qs, u"ŞTEFĂNEŞTI"_qs, u"SLATINA"_qs, u"ALBA"_qs})
        MakeVolume(t.ctx, Vol(locality, 1, 1), {1});
    QCOMPARE(VolumeLocalities(t.ctx.db),
             QStringList({u"ALBA"_qs, u"SLATINA"_qs, u"ŞTEFĂNEŞTI"_qs, u"VALEA MARE"_qs}));
}

QTEST_MAIN(TestRomanian)
#include "tst_romanian.moc"
