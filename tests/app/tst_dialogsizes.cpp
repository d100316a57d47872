/*
 * Builds each listed window of the program, shows it once and collects those whose framed size or
 * smallest layout size goes past 1280 x 720, then fails once with the whole list. Windows that
 * need data draw it from a volume made by MakeVolume on one test context, and the identity dialog
 * for types 3 and 4 is prepared with the first unit's identification before it is measured.
 */
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "admin/ui/signinwindow.h"
#include "app/ui/mainwindow.h"
#include "chapters/ui/obsedit.h"
#include "chapters/ui/recalcselect.h"
#include "exchange/ui/backupwindow.h"
#include "feedback/ui/messagedialog.h"
#include "history/ui/logview.h"
#include "households/householdfixture.h"
#include "households/identification.h"
#include "households/ui/identdialogs.h"
#include "households/ui/memberdialog.h"
#include "households/ui/opisorder.h"
#include "households/ui/parceldialog.h"
#include "households/ui/personfind.h"
#include "households/ui/picturepanel.h"
#include "households/ui/positiondialog.h"
#include "households/ui/volumedialog.h"
#include "register/ui/registerwindow.h"
#include "reports/ui/adeverintaf.h"
#include "reports/ui/certificateledger.h"
#include "reports/ui/defadev.h"
#include "reports/ui/parcellistwindow.h"
#include "reports/ui/registercheckwindow.h"
#include "reports/ui/selral.h"
#include "reports/ui/totalcap.h"
#include "reports/ui/venituri.h"
#include "support/testfolders.h"

#include <QtTest>
#include <functional>
#include <memory>

// Every window of the program, as it opens, fits a screen of 1280 x 720: its size and the
// smallest size its layout allows.
class TestDialogSizes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyWindowFitsTheScreen();
};

void TestDialogSizes::everyWindowFitsTheScreen()
{
    TestContext t;
    QList<qint64> units;
    // Makes a volume and collects its units; legal reads units[0], so at least one must come back.
    MakeVolume(t.ctx, Vol("MORII", 3, 1), {1, 2}, &units);
    // Factory for TModiIdentif2, prepared with the first unit's identification, the given type and
    // the same year string in both places, so the dialog is measured in the layout that type uses.
    const auto legal = [&t, &units](int type) {
        auto d = std::make_unique<TModiIdentif2>(t.ctx);
        d->prepare(ReadIdentification(t.ctx.db, units[0], QStringLiteral("2011")), units[0], type,
                   QStringLiteral("2011"));
        return d;
    };
    // Each pair is a label for the failure report and a factory; factories for windows that take
    // no context capture nothing.
    const QList<QPair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"TForm3 main window", [&] { return std::make_unique<TForm3>(t.ctx); }},
        {"TForm5 sign-in", [&] { return std::make_unique<TForm5>(t.ctx); }},
        {"TForm4 administration", [&] { return std::make_unique<TForm4>(t.ctx); }},
        {"NewPasswordDialog", [] { return std::make_unique<NewPasswordDialog>(); }},
        {"TLogView history", [&] { return std::make_unique<TLogView>(t.ctx); }},
        {"TForm21 backup", [&] { return std::make_unique<TForm21>(t.ctx); }},
        {"TErori message", [] { return std::make_unique<TErori>(); }},
        {"TEvidente register", [&] { return std::make_unique<TEvidente>(t.ctx); }},
        {"TVolAdd volume", [&] { return std::make_unique<TVolAdd>(t.ctx); }},
        {"TModiROL position", [&] { return std::make_unique<TModiROL>(t.ctx); }},
        {"TModiIdentif types 1 and 2", [&] { return std::make_unique<TModiIdentif>(t.ctx); }},
        {"TModiIdentif2 type 3", [&] { return legal(3); }},
        {"TModiIdentif2 type 4", [&] { return legal(4); }},
        {"TOmAdd member", [] { return std::make_unique<TOmAdd>(); }},
        {"TOmFind person search",
         [&] {
             auto d = std::make_unique<TOmFind>(t.ctx);
             // Prepared before it is returned, so it is shown and measured after prepare().
             d->prepare();
             return d;
         }},
        {"TParcelaAdd parcel", [&] { return std::make_unique<TParcelaAdd>(t.ctx); }},
        {"TParcele parcel list", [&] { return std::make_unique<TParcele>(t.ctx); }},
        {"PictureViewer", [] { return std::make_unique<PictureViewer>(); }},
        {"TOpisOrd", [] { return std::make_unique<TOpisOrd>(); }},
        {"TTotalCap totals", [] { return std::make_unique<TTotalCap>(); }},
        {"TVerificare register check", [&] { return std::make_unique<TVerificare>(t.ctx); }},
        {"TRecalcSelect recalculation", [] { return std::make_unique<TRecalcSelect>(); }},
        {"TObsEdit mentions", [] { return std::make_unique<TObsEdit>(); }},
        {"TAdeverintaF certificates", [&] { return std::make_unique<TAdeverintaF>(t.ctx); }},
        {"TRegistruAdeverinte certificate ledger",
         [&] { return std::make_unique<TRegistruAdeverinte>(t.ctx); }},
        {"TDefAdev certificate type", [&] { return std::make_unique<TDefAdev>(t.ctx); }},
        {"TVenituriF income rates", [] { return std::make_unique<TVenituriF>(); }},
        {"TSelRAL register printout", [&] { return std::make_unique<TSelRAL>(t.ctx); }},
    };
    const QSize screen(1280, 720);
    QStringList tooLarge;
    for (const auto &[name, make] : windows) {
        // Each window lives only for its iteration; the unique_ptr destroys it before the next one
        // is built.
        std::unique_ptr<QWidget> w = make();
        w->show();
        // Lets pending layout and show events run, so frameGeometry reflects the size actually
        // shown.
        QCoreApplication::processEvents();
        // frameGeometry includes the window frame, so a client area that fits can still fail
        // because of its border.
        const QSize shown = w->frameGeometry().size();
        // Takes the larger of the two minimums in each dimension: a hint of 900x600 with a set
        // minimum of 0x760 gives 900x760, which fails on height.
        const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
        // Either dimension of either size going over the screen lists the window; a shown size of
        // 1300x700 fails on width alone.
        if (shown.width() > screen.width() || shown.height() > screen.height() ||
            least.width() > screen.width() || least.height() > screen.height())
            tooLarge << QStringLiteral("%1: %2x%3 (at least %4x%5)")
                            .arg(name)
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(least.width())
                            .arg(least.height());
        w->hide();
    }
    // One check at the end reports every window that is too large, joined by semicolons, instead
    // of stopping at the first.
    QVERIFY2(tooLarge.isEmpty(), qPrintable(tooLarge.join(QStringLiteral("; "))));
}

// QTEST_MAIN creates the application object the widgets need before running the test.
QTEST_MAIN(TestDialogSizes)
#include "tst_dialogsizes.moc"
