/*
 * Renders the data-exchange screens to PNG files. They cover the backup window outside and inside
 * an archive, the main window titled for archive mode, each question a folder merge asks, the
 * year-transfer window and the take-over windows. Each screen builds a TestContext, adds volumes
 * where the window reads data, sets up the widget and saves it through saveWithCaption, which
 * captures it and then hides it. The merge screen routes messages through QuestionShots, which has
 * to exist before MergeBackupFolder runs so that every question reaches it.
 */
#include "../households/householdfixture.h"
#include "app/startup.h"
#include "app/ui/mainwindow.h"
#include "captioned.h"
#include "exchange/archivemode.h"
#include "exchange/merge.h"
#include "exchange/ui/backupwindow.h"
#include "exchange/ui/mutaanf.h"
#include "exchange/ui/takeoverwindows.h"
#include "feedback/ui/messagedialog.h"
#include "feedback/ui/progresswindow.h"
#include "screenregistry.h"
#include "support/testfolders.h"
#include "widgets/ui/numericedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace {

// Hiding after the capture keeps one window from staying open under the next one a screen saves.
void saveWithCaption(QWidget *w, const QString &outDir, const QString &name)
{
    SaveWithCaption(w, outDir + "/" + name + ".png");
    w->hide();
}

// Used only as text, as the archive path and in the title; no file is created at this path.
const QString Archive = "/home/primarie/Salvari_BZ2010/16122026_0.bz1";

} // namespace

BRAZDA_SCREEN(backupWindowScreen, "backup window")
{
    TestContext t;
    TForm21 w(t.ctx);
    w.prepare();
    saveWithCaption(&w, outDir, "exchange_backupwindow");
    // prepare runs again after ArchivePath is set, so the second picture shows the window as it
    // lays itself out inside an archive.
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

namespace {

// Shows each question of the merge in the message dialog as the clerk sees it, answering Yes.
class QuestionShots : public MessageSink
{
public:
    // Takes over the message sink and remembers the previous one, so that while the object lives
    // every message goes to show instead of a real dialog. The destructor puts the previous sink
    // back, which nests correctly as long as instances end in reverse order.
    explicit QuestionShots(const QString &outDir) : m_outDir(outDir), m_previous(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~QuestionShots() override { SetMessageSink(m_previous); }
    int show(const QString &title, const QString &text, int buttons, int kind) override
    {
        TErori dialog;
        dialog.prepare(title, text, buttons, kind);
        // m_count is incremented before use, so files are numbered from 1 in the order the
        // questions arrive: question1, question2, and so on.
        saveWithCaption(&dialog, m_outDir, QStringLiteral("exchange_merge_question%1").arg(++m_count));
        // Answers Yes whenever the buttons offer it and Ok otherwise, so the merge always takes
        // the accepting branch.
        return (buttons & BtnYes) ? ResYes : ResOk;
    }

private:
    QString m_outDir;
    MessageSink *m_previous;
    int m_count = 0;
};

} // namespace

BRAZDA_SCREEN(mergeQuestionScreen, "merge question")
{
    TestContext t;
    const QString backup = QDir(t.folders.root()).filePath(QStringLiteral("backup"));
    QDir().mkpath(backup);
    // The backup folder gets its own schema and positions 1 to 5. The data folder then holds
    // positions 2 and 3 of the same volume, so the two share 2 and 3 while 1, 4 and 5 exist only
    // in the backup.
    t.ctx.openDataFolder(backup);
    CreateSchema(t.ctx.db);
    MakeVolume(t.ctx, Vol(QStringLiteral("SAT A"), 1, 1), {1, 2, 3, 4, 5});
    // Reopening the data folder first makes the second MakeVolume write into the working database,
    // not the backup.
    t.ctx.openDataFolder(t.folders.dataFolder());
    MakeVolume(t.ctx, Vol(QStringLiteral("SAT A"), 1, 1), {2, 3});
    QuestionShots shots(outDir);
    MergeBackupFolder(t.ctx, backup);
}

BRAZDA_SCREEN(yearTransferScreen, "year transfer window")
{
    TestContext t;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3});
    MakeVolume(t.ctx, Vol("DEALU", 2, 4), {1});
    TMutaAnF w;
    w.prepare({"2010", "2011", "2012", "2013", "2014"}, LoadTransferLists(t.ctx.db));
    // Of the five years offered, index 1 selects 2011. Index 3, the fourth check box, is cleared
    // to show an unticked entry.
    w.InAnul->setCurrentIndex(1);
    w.CheckBoxes[3]->setChecked(false);
    saveWithCaption(&w, outDir, "exchange_mutaanf");
}

BRAZDA_SCREEN(takeOverScreens, "take-over of the previous edition")
{
    TPreluareMod order;
    order.Criteriu->setCurrentIndex(1);
    saveWithCaption(&order, outDir, "exchange_preluaremod");
    TVolSet volume;
    volume.showVolume("MORII", "1", 2);
    volume.NrPozF->setText("250");
    saveWithCaption(&volume, outDir, "exchange_volset");
    TContor progress;
    progress.Descr->setText("Preluare MORII vol.2. 312 / 1480");
    progress.Bar->setMaximum(250);
    // A maximum of 250 and a value of 62 fill the bar to 62/250, about a quarter.
    progress.Bar->setValue(62);
    progress.show();
    QApplication::processEvents();
    // SaveWidget does not hide the window as saveWithCaption does, so the progress window stays up
    // for the combined view below.
    SaveWidget(&progress, outDir, "exchange_takeover_progress");
    // All three on the screen at once, for a look at the real display.
    order.move(40, 40);
    volume.move(560, 40);
    progress.move(40, 360);
    // order and volume were hidden by saveWithCaption, so they are shown again here.
    order.show();
    volume.show();
    HoldOnScreen();
    progress.hide();
}
