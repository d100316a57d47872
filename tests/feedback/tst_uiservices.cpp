/*
 * Checks small interface services: hints and their on-screen balloon, folder and file choosers,
 * Enter-to-next-field handling, combo helpers fed from the database, the splash window, the
 * application style and Romanian Qt texts. Hints and choosers are routed through replaceable
 * sinks. The recorder and script classes here install themselves for their lifetime, so each test
 * captures calls instead of opening real pop-ups or native dialogs. Without a sink, the balloon
 * cases exercise the real widget.
 */
#include "app/ui/appstyle.h"
#include "app/ui/qttexts.h"
#include "app/ui/splashwindow.h"
#include "db/database.h"
#include "db/distinctvalues.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/hints.h"
#include "support/testfolders.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/enternext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct RecordedHint
{
    QWidget *control;
    QString title;
    QString text;
    HintStyle style;
};

class HintRecorder : public HintSink
{
public:
    // Installing in the constructor and clearing in the destructor ties the redirection to this
    // object's scope.
    HintRecorder() { SetHintSink(this); }
    ~HintRecorder() override { SetHintSink(nullptr); }
    void show(QWidget *control, const QString &title, const QString &text, HintStyle style) override
    {
        shown << RecordedHint{control, title, text, style};
    }
    QList<RecordedHint> shown;
};

class ChooserScript : public ChooserSink
{
public:
    ChooserScript() { SetChooserSink(this); }
    ~ChooserScript() override { SetChooserSink(nullptr); }
    // Records every request. A null answer reports a cancel and leaves *chosen untouched.
    bool chooseFolder(const QString &title, const QString &start, QString *chosen) override
    {
        titles << title;
        starts << start;
        if (answer.isNull())
            return false;
        *chosen = answer;
        return true;
    }
    // The file choosers reuse the folder logic and ignore the filter, so tests only see titles and
    // start folders.
    bool chooseOpenFile(const QString &title, const QString &start, const QString &, QString *chosen) override
    {
        return chooseFolder(title, start, chosen);
    }
    bool chooseSaveFile(const QString &title, const QString &start, const QString &, QString *chosen) override
    {
        return chooseFolder(title, start, chosen);
    }
    QStringList titles, starts;
    QString answer; // null: the clerk cancels
};

} // namespace

class TestUiServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hintsGoThroughTheSink()
    {
        HintRecorder recorder;
        QLineEdit edit;
        WarnAt(&edit, QStringLiteral("Completati numele!"));
        CautionAt(&edit, QStringLiteral("Verificati data."));
        QCOMPARE(recorder.shown.size(), 2);
        QCOMPARE(recorder.shown[0].control, &edit);
        QCOMPARE(recorder.shown[0].title, QStringLiteral("Problema !"));
        QCOMPARE(recorder.shown[0].text, QStringLiteral("Completati numele!"));
        QCOMPARE(recorder.shown[0].style, HintStyle::Problem);
        QCOMPARE(recorder.shown[1].title, QStringLiteral("Atentie!"));
        QCOMPARE(recorder.shown[1].style, HintStyle::Caution);
        // While a sink is installed, no balloon widget is created.
        QVERIFY(!CurrentBalloon()); // nothing shown while a sink listens
    }

    // Without a sink the balloon points at the control, replaces the previous one, and goes
    // away after five seconds.
    void balloonPointsAtTheControlForFiveSeconds()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        auto *l = new QVBoxLayout(&window);
        l->addWidget(edit);
        l->addStretch(1); // room below the box, inside the window
        window.setGeometry(200, 200, 300, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        CautionAt(edit, QStringLiteral("primul"));
        // Guards against the replaced balloon being deleted later: the pointer turns null once it
        // is gone.
        QPointer<QWidget> first = CurrentBalloon();
        QVERIFY(first);
        WarnAt(edit, QStringLiteral("Numarul de rol este obligatoriu!"));
        QWidget *balloon = CurrentBalloon();
        QVERIFY(balloon && balloon != first);
        // Deletion of the old balloon may be deferred, so the test waits for it.
        QTRY_VERIFY(!first); // replaced, and gone
        QVERIFY(balloon->isVisible());
        QStringList texts;
        for (QLabel *label : balloon->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Problema !")));
        QVERIFY(texts.contains(QStringLiteral("Numarul de rol este obligatoriu!")));

        const QRect control(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        const QRect b = balloon->geometry();
        // The pointer may start anywhere from the control's top to just below its bottom edge.
        QVERIFY2(b.top() >= control.top() && b.top() <= control.bottom() + 1,
                 "the balloon's pointer starts at the control's lower edge");
        QVERIFY(b.left() <= control.left() + control.width() / 2);

        // One second before the timeout the balloon must still be the current one. After that, 2.5
        // seconds are allowed for it to close.
        QTest::qWait(BalloonMilliseconds - 1000);
        QVERIFY(CurrentBalloon() == balloon);
        QTRY_VERIFY_WITH_TIMEOUT(!CurrentBalloon(), 2500);
    }

    // A list that fills its window: the balloon stays inside the window, cut to its rounded
    // shape (no corners left for a missing compositor to paint black).
    void balloonStaysInsideItsWindowAndKeepsItsShape_data()
    {
        QTest::addColumn<bool>("fillsTheWindow");
        QTest::newRow("list filling the window") << true;
        QTest::newRow("box at the window's bottom") << false;
    }

    void balloonStaysInsideItsWindowAndKeepsItsShape()
    {
        QFETCH(bool, fillsTheWindow);
        QWidget window;
        auto *l = new QVBoxLayout(&window);
        QWidget *control = nullptr;
        if (fillsTheWindow) {
            control = new QTableView(&window);
        } else {
            l->addStretch(1);
            control = new QLineEdit(&window);
        }
        l->addWidget(control);
        window.setGeometry(150, 150, 420, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        WarnAt(control, QStringLiteral("Nu aveti ce modifica!"));
        QWidget *balloon = CurrentBalloon();
        QVERIFY(balloon);
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY2(inside.contains(balloon->geometry()), qPrintable(QStringLiteral("balloon %1,%2 %3x%4")
                                                                      .arg(balloon->x())
                                                                      .arg(balloon->y())
                                                                      .arg(balloon->width())
                                                                      .arg(balloon->height())));
        // A translucent background is not used. The mask alone cuts off the corners, which the
        // corner checks below confirm.
        QVERIFY(!balloon->testAttribute(Qt::WA_TranslucentBackground));
        const QRegion mask = balloon->mask();
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(balloon->width() - 1, balloon->height() - 1)));
        QVERIFY(mask.contains(QPoint(balloon->width() / 2, balloon->height() / 2)));
        balloon->close();
    }

    void chooseFolderStartsAtAnExistingFolder()
    {
        ChooserScript script;
        QTemporaryDir dir;
        const QString existing = dir.path();
        QString folder = existing;
        // The trailing separator in the answer has to be stripped from the result.
        script.answer = existing + QStringLiteral("/Salvari/");
        QVERIFY(ChooseFolder(QStringLiteral("Alegeti directorul"), folder));
        QCOMPARE(script.titles.last(), QStringLiteral("Alegeti directorul"));
        QCOMPARE(script.starts.last(), existing);
        QCOMPARE(folder, existing + QStringLiteral("/Salvari"));

        // A folder that is gone: its nearest existing parent.
        folder = existing + QStringLiteral("/nu-exista/nici-asta");
        script.answer = QStringLiteral("/");
        QVERIFY(ChooseFolder(QStringLiteral("t"), folder));
        QCOMPARE(script.starts.last(), existing);
        // Only the root path keeps its trailing separator.
        QCOMPARE(folder, QStringLiteral("/")); // the root keeps its only separator

        // No folder set yet: the home folder, never the program's working folder.
        for (const QString &none : {QString(), QStringLiteral("-"), QStringLiteral("  ")}) {
            folder = none;
            QVERIFY(ChooseFolder(QStringLiteral("t"), folder));
            QCOMPARE(script.starts.last(), QDir::homePath());
        }

        folder = existing;
        script.answer = QString();
        // On cancel the function returns false and leaves the caller's path unchanged.
        QVERIFY(!ChooseFolder(QStringLiteral("t"), folder));
        QCOMPARE(folder, existing); // cancelled: unchanged
    }

    void chooseFilesThroughTheScript()
    {
        ChooserScript script;
        QString file = QStringLiteral("old");
        script.answer = QStringLiteral("/tmp/model.xlsx");
        QVERIFY(ChooseOpenFile(QStringLiteral("Deschide"), QStringLiteral("/tmp"), QStringLiteral("*.xlsx"),
                               file));
        QCOMPARE(file, QStringLiteral("/tmp/model.xlsx"));
        QCOMPARE(script.starts.last(), QStringLiteral("/tmp"));
        // An empty start folder falls back to the home folder, just as for folders.
        QVERIFY(ChooseOpenFile(QStringLiteral("Deschide"), QString(), QStringLiteral("*.xlsx"), file));
        QCOMPARE(script.starts.last(), QDir::homePath());
        script.answer = QString();
        QVERIFY(!ChooseSaveFile(QStringLiteral("Salveaza"), QStringLiteral("/tmp"), QStringLiteral("*.bz1"),
                                file));
        // The cancelled save leaves the path from the earlier open unchanged.
        QCOMPARE(file, QStringLiteral("/tmp/model.xlsx"));
    }

    void enterMovesToTheNextField()
    {
        QDialog dialog;
        auto *a = new QLineEdit(&dialog);
        auto *b = new QComboBox(&dialog);
        b->setEditable(true);
        auto *skipped = new QLineEdit(&dialog);
        auto *c = new QLineEdit(&dialog);
        auto *save = new QPushButton(QStringLiteral("&Memoreaza"), &dialog);
        save->setDefault(true);
        auto *l = new QVBoxLayout(&dialog);
        for (QWidget *w : QList<QWidget *>{a, b, skipped, c, save})
            l->addWidget(w);
        QSignalSpy saved(save, &QPushButton::clicked);
        EnterMovesNext({a, b, skipped, c});
        skipped->setEnabled(false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        // On an editable combo the focus can land on its inner line edit, so either one counts.
        QVERIFY(b->hasFocus() || b->lineEdit()->hasFocus());
        // The keypad Enter counts the same as Return.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(c->hasFocus()); // the disabled field is passed over
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(a->hasFocus());     // wraps to the first
        // Enter in the last field wraps to the first field, and the dialog's default button is not
        // clicked.
        QCOMPARE(saved.count(), 0); // never the default button
        QVERIFY(dialog.isVisible());

        // From here on, Enter in c presses the save button instead of moving on.
        EnterPresses(c, save);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);

        // Shift+Enter is not Enter: the field keeps the key.
        a->setFocus();
        // With Shift held, Enter is left to the field and the focus stays in a.
        QTest::keyClick(a, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(!b->hasFocus() && !b->lineEdit()->hasFocus());
    }

    void fillComboDistinct()
    {
        TestContext t;
        // The empty and blank values must be skipped, and TITLU must appear once. The first four
        // rows belong to IDID 1 and the last two to IDID 2.
        const QStringList acts{"TITLU", "", "  ", "CERTIFICAT", "TITLU", "ADEVERINTA"};
        for (int i = 0; i < acts.size(); ++i)
            t.ctx.db.exec(QStringLiteral("INSERT INTO Cap2b (IDID, ANUL, RAND, ACT) VALUES (?,?,?,?)"),
                          {i < 4 ? 1 : 2, 2010, i + 1, acts[i]});
        QComboBox combo;
        FillComboDistinct(&combo, t.ctx.db, QStringLiteral("Cap2b"), QStringLiteral("ACT"));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        // Distinct non-blank values come out sorted, and the first one is selected.
        QCOMPARE(items, (QStringList{"ADEVERINTA", "CERTIFICAT", "TITLU"}));
        QCOMPARE(combo.currentIndex(), 0);

        combo.clear();
        // Lower-case table and column names are accepted. The filter keeps rows 1 to 4, whose
        // non-blank values are TITLU and CERTIFICAT, sorted as CERTIFICAT, TITLU.
        FillComboDistinct(&combo, t.ctx.db, QStringLiteral("cap2b"), QStringLiteral("act"),
                          QStringLiteral("IDID = ? AND ANUL = ?"), {1, 2010});
        QCOMPARE(combo.count(), 2); // CERTIFICAT, TITLU
        QCOMPARE(combo.currentText(), QStringLiteral("CERTIFICAT"));

        combo.clear();
        // No matching rows leave the combo empty with no current item.
        FillComboDistinct(&combo, t.ctx.db, QStringLiteral("Cap2b"), QStringLiteral("ACT"),
                          QStringLiteral("IDID = ?"), {99});
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.currentIndex(), -1);
    }

    void fillComboDistinctRefusesUnknownNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("unknown column") << "Cap2b"
                                        << "NUMEAF";
        QTest::newRow("unknown table") << "Cap99"
                                       << "ACT";
        QTest::newRow("statement in column") << "Cap2b"
                                             << "ACT FROM Cap2b; DROP TABLE Cap2b; --";
        QTest::newRow("quoted table") << "\"Cap2b\""
                                      << "ACT";
    }

    void fillComboDistinctRefusesUnknownNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestContext t;
        QComboBox combo;
        // Names that are not an existing table and column are refused with SqlError before the
        // combo is filled.
        QVERIFY_THROWS_EXCEPTION(SqlError, FillComboDistinct(&combo, t.ctx.db, table, column));
        QCOMPARE(combo.count(), 0);
        // The statement smuggled into the column name must not have run.
        QVERIFY(t.ctx.db.tableExists(QStringLiteral("Cap2b")));
    }

    void selectComboText()
    {
        QComboBox combo;
        combo.addItems({"INTRAVILAN", "EXTRAVILAN"});
        SelectComboText(&combo, QStringLiteral("EXTRAVILAN"));
        QCOMPARE(combo.currentIndex(), 1);
        SelectComboText(&combo, QStringLiteral("ARABIL"));
        QCOMPARE(combo.currentIndex(), -1);
        SelectComboText(&combo, QStringLiteral("INTRAVILAN"));
        QCOMPARE(combo.currentIndex(), 0);
        // Matching is exact: a trailing space finds nothing and clears the selection.
        SelectComboText(&combo, QStringLiteral("EXTRAVILAN "));
        QCOMPARE(combo.currentIndex(), -1);
    }

    void splashWindow()
    {
        TForm1 splash;
        QCOMPARE(splash.versionText(), QStringLiteral("ver. 1.0138"));
        QCOMPARE(splash.status(), QStringLiteral("Incarcare date"));
        QCOMPARE(splash.progressMaximum(), 100);
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);

        splash.setStatus(QStringLiteral("Verific baza de date ..."));
        QCOMPARE(splash.Status->text(), QStringLiteral("Verific baza de date ..."));
        splash.setProgressMaximum(3);
        splash.setProgress(0);
        // Five steps against a maximum of 3 stop at 3.
        for (int i = 0; i < 5; ++i)
            splash.step();
        QCOMPARE(splash.progress(), 3);
        QCOMPARE(splash.Bar1->value(), 3);
        // A value above the maximum leaves the progress at 3.
        splash.setProgress(7);
        QCOMPARE(splash.progress(), 3);
    }

    void appStyle()
    {
        // Changes the application-wide style and palette, which remain in effect for the later
        // cases.
        ApplyAppStyle(*qApp);
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::palette().color(QPalette::ToolTipBase), QColor(Qt::white));
    }

    // Qt's own dialogs speak Romanian once the program's Qt texts are installed (last: the
    // texts stay for the rest of this test run).
    void qtDialogsSpeakRomanian()
    {
        InstallRomanianQtTexts(*qApp);
        // A second install in the same process must leave the texts working.
        InstallRomanianQtTexts(*qApp); // a second run of the program in one process
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Da"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nu"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Renunță"));

        QFileDialog chooser(nullptr, QStringLiteral("Indicati calea salvarilor automate"), QDir::homePath());
        // The Qt dialog is forced so that its labels and buttons can be found as child widgets.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        QStringList texts;
        for (QLabel *label : chooser.findChildren<QLabel *>())
            texts << label->text();
        for (QPushButton *button : chooser.findChildren<QPushButton *>())
            texts << button->text();
        QVERIFY2(texts.contains(QString::fromUtf8("Caută în:")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("&Alege")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QString::fromUtf8("Renunță")), qPrintable(texts.join('|')));
    }
};

QTEST_MAIN(TestUiServices)
#include "tst_uiservices.moc"
