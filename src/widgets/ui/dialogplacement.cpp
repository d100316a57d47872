/*
 * Makes dialogs open centred on their parent's window. An application-wide event filter catches
 * each dialog's Show event and calls CentreOnWindow before the dialog appears. CentreOnWindow
 * picks the window to centre on and clamps the result into that window's available screen area.
 * CentreDialogsOnTheirParents installs the filter once, as a child of the application object.
 */
#include "widgets/ui/dialogplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>

namespace {

// Watches every widget of the application for the moment a dialog is about to appear.
class DialogPlacer : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only top-level dialogs are moved; a QDialog embedded in another widget is left where its
        // layout puts it.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                CentreOnWindow(dialog, dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr);
        }
        // Returning false lets the Show event go on to the dialog unchanged.
        return false;
    }
};

} // namespace

void CentreOnWindow(QWidget *window, const QWidget *over)
{
    // Without a usable window to centre on, the active window is used, but never the window being
    // placed.
    if (!over || !over->isVisible()) {
        over = QApplication::activeWindow();
        if (over == window)
            over = nullptr;
    }
    QScreen *screen = over ? over->screen() : window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : area.center();
    // The frame is not known before the first showing: the window's own size stands for it then.
    const QSize outer = window->frameGeometry().size().expandedTo(window->size());
    QPoint topLeft = centre - QPoint(outer.width() / 2, outer.height() / 2);
    if (area.isValid()) {
        // Example: available area 0..1919 wide, window 800 wide, centre x 100: topLeft x is 100 -
        // 400 = -300, clamped to 0. The upper bound is 1920 - 800 = 1120; qMax keeps it at the
        // left edge when the window is wider than the area.
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() + 1 - outer.width())));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - outer.height())));
    }
    window->move(topLeft);
}

void CentreDialogsOnTheirParents()
{
    // The static pointer turns every later call into a no-op; nothing is installed before the
    // application object exists.
    static DialogPlacer *placer = nullptr;
    if (placer || !qApp)
        return;
    placer = new DialogPlacer(qApp);
    qApp->installEventFilter(placer);
}
