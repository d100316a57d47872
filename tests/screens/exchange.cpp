#include "app/startup.h"
#include "app/ui/mainwindow.h"
#include "exchange/archivemode.h"
#include "exchange/ui/backupwindow.h"
#include "screenregistry.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// The offscreen platform draws no window frame: the caption is painted above the window as the
// desktop's title bar would show it.
void saveWithCaption(QWidget *w, const QString &outDir, const QString &name)
{
    w->show();
    QApplication::processEvents();
    const QPixmap body = w->grab();
    const int bar = 28;
    QPixmap canvas(body.width(), body.height() + bar);
    canvas.fill(QColor(0x2b, 0x4f, 0x81));
    QPainter p(&canvas);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(10, 0, body.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(0, bar, body);
    p.end();
    canvas.save(outDir + "/" + name + ".png");
    w->hide();
}

const QString Archive = "/home/primarie/Salvari_BZ2010/16122026_0.bz1";

} // namespace

BRAZDA_SCREEN(backupWindowScreen, "backup window")
{
    TestContext t;
    TForm21 w(t.ctx);
    w.prepare();
    saveWithCaption(&w, outDir, "exchange_backupwindow");
    t.ctx.folders.ArchivePath = Archive;
    w.prepare();
    saveWithCaption(&w, outDir, "exchange_backupwindow_in_archive");
}

BRAZDA_SCREEN(archiveTitleScreen, "title in archive mode")
{
    TestContext t;
    TForm3 w{t.ctx};
    w.setWindowTitle(ArchiveCaption(Startup::mainCaption(), Archive));
    w.setDataStatus("Lucru in salvarea: 16122026_0.BZ1.");
    w.resize(1100, w.sizeHint().height());
    saveWithCaption(&w, outDir, "exchange_archive_title");
}
