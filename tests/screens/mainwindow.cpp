/*
 * Renders the main window before and after sign-in and, for two of its buttons, the window with
 * the button's menu dropped open. saveWithMenu grabs the window, the popped-up menu and the first
 * enabled submenu as separate pixmaps, because each menu is its own top-level window, and composes
 * them onto one canvas. The signed-in window gets empty handlers for five entries before
 * AfterSignIn.
 */
#include "app/ui/mainwindow.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// The main window with a menu dropped under its button, drawn as one picture.
void saveWithMenu(TForm3 &w, const QString &button, QMenu *menu, const QString &outDir, const QString &name)
{
    w.resize(1100, w.sizeHint().height());
    w.show();
    QApplication::processEvents();
    QToolButton *b = w.button(button);
    // The menu pops up at the button's bottom-left corner in global coordinates.
    menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    QApplication::processEvents();
    const QPixmap top = w.grab();
    const QPixmap drop = menu->grab();
    QMenu *sub = nullptr;
    QPoint subAt;
    // Only the first enabled action with a submenu is drawn. Its x of drop.width() - 4 overlaps
    // the menu's edge by 4 pixels, and its y is that action's top.
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->isEnabled()) {
            sub = a->menu();
            subAt = QPoint(drop.width() - 4, menu->actionGeometry(a).top());
            break;
        }
    }
    QPixmap subPix = sub ? sub->grab() : QPixmap();
    const QPoint menuAt = b->mapTo(&w, QPoint(0, b->height()));
    // For example, a 1100-wide window, a menu at x 200 that is 180 wide and a 150-wide submenu
    // give max(1100, 530) = 1100.
    QPixmap canvas(qMax(top.width(), menuAt.x() + drop.width() + subPix.width()),
                   qMax(top.height(), menuAt.y() + qMax(drop.height(), subAt.y() + subPix.height())));
    // Fills the parts of the canvas that none of the grabs cover.
    canvas.fill(QColor(0xd0, 0xd4, 0xd8));
    QPainter p(&canvas);
    p.drawPixmap(0, 0, top);
    p.drawPixmap(menuAt, drop);
    if (sub)
        p.drawPixmap(menuAt + subAt, subPix);
    p.end();
    // The menu is closed so it does not stay open for the next call.
    menu->hide();
    canvas.save(outDir + "/" + name + ".png");
}

} // namespace

BRAZDA_SCREEN(mainWindowScreens, "main window")
{
    TestContext t;
    {
        // This window lives only in the block and is gone before the signed-in one is built.
        TForm3 w{CurrentTestContext()};
        w.setWindowTitle("B.Z.2010 Complet  ver.1.0138");
        w.setDataStatus("Lucru local.");
        w.resize(1100, w.sizeHint().height());
        SaveWidget(&w, outDir, "mainwindow_before_signin");
    }
    TForm3 w{CurrentTestContext()};
    w.setWindowTitle("B.Z.2010 Complet  ver.1.0138");
    w.setDataStatus("Lucru local.");
    for (const char *e :
         {"Manual de utilizare", "HG 175/2007", "Ordinul 344/2007", "Evidenta", "Administrare"})
        w.setHandler(e, [] {});
    w.AfterSignIn();
    w.resize(1100, w.sizeHint().height());
    SaveWidget(&w, outDir, "mainwindow_signed_in");
    saveWithMenu(w, "MBut2", w.reportsMenu(), outDir, "mainwindow_menu_rapoarte");
    saveWithMenu(w, "MBut3", w.utilitiesMenu(), outDir, "mainwindow_menu_utilitare");
}
