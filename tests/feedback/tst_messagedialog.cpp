/*
 * Checks the message dialog in two layers. The first cases test the layout helpers alone: they
 * turn a button bit set, a kind number and a text into button slots, colours and paragraphs. The
 * later cases run the TErori dialog itself modally, with QTimer callbacks that play the clerk from
 * inside its event loop. Each of those modal runs goes through runWith, which queues the action
 * before the modal call starts and arms a guard, so a dialog that never answers ends with -100.
 * The closing cases cover the program-wide sink, a dialog reused for several messages, and a
 * second message raised while the first one still waits.
 */
#include "feedback/messagelayout.h"
#include "feedback/messages.h"
#include "feedback/ui/gradientband.h"
#include "feedback/ui/messagedialog.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

// The layout rules of the message dialog, then the dialog itself driven offscreen.
class TestMessageDialog : public QObject
{
    Q_OBJECT

private:
    // Runs the dialog's modal loop while `act` plays the clerk; a guard ends the loop should
    // the dialog never appear, so a fault fails the test instead of hanging it.
    int runWith(TErori &dialog, int buttons, int kind, std::function<void(TErori &)> act,
                const QString &text = QStringLiteral("Doriti sa salvati modificarile ?"))
    {
        // Stays false when Mesaj returns without entering its event loop, for example when it has
        // no buttons to show, so the queued action has not run yet.
        bool acted = false;
        // A zero-delay timer queued now only fires once Mesaj is spinning its modal loop, so `act`
        // sees the dialog already shown. Using the dialog as the context drops the call if the
        // dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&] {
            acted = true;
            act(dialog);
        });
        QTimer guard;
        guard.setSingleShot(true);
        // -100 matches none of the button results tested here, so a run ended by the guard fails
        // the comparison instead of passing by chance.
        connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(-100); });
        guard.start(5000);
        // Blocks until a button, a key or done() ends the modal loop, and returns that result.
        const int result = dialog.Mesaj(QStringLiteral("Salvare modificari"), text, buttons, kind);
        guard.stop();
        // Covers the case where Mesaj never opened the dialog, so the zero timer is still pending.
        if (!acted)
            QTest::qWait(10); // let the pending act run so it does not leak into the next case
        return result;
    }

private Q_SLOTS:
    void buttonLayout_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QList<int>>("lefts");
        const QStringList names{"&Da", "&Nu", "&Renunt", "&OK"};
        // Bit values and results sit at the same index as their caption. The arrays run in display
        // order, which puts Renunt (bit 8) before OK (bit 4).
        const int bits[] = {1, 2, 8, 4};
        const int results[] = {6, 7, 2, 1};
        // Where the buttons start for 1 to 4 of them in the 342-unit row.
        const QList<QList<int>> lefts{{}, {134}, {65, 203}, {30, 133, 236}, {10, 93, 176, 259}};
        // Every combination of the four button bits. For example set 12 (8+4) yields captions
        // Renunt then OK, results {2, 1}, and the two-button lefts {65, 203}.
        for (int set = 0; set < 16; ++set) {
            QStringList captions;
            QList<int> res;
            for (int i = 0; i < 4; ++i)
                if (set & bits[i]) {
                    captions << names[i];
                    res << results[i];
                }
            // The expected positions depend only on how many buttons are present, not on which
            // ones.
            QTest::addRow("buttons %d", set) << set << captions << res << lefts[captions.size()];
        }
        // Bits above the four buttons are not buttons.
        QTest::newRow("buttons 16") << 16 << QStringList() << QList<int>() << QList<int>();
        // 20 is 16+4: only the OK bit counts, so the row matches the single-button case with OK at
        // 134.
        QTest::newRow("buttons 16+4") << 20 << QStringList{"&OK"} << QList<int>{1} << QList<int>{134};
    }

    void buttonLayout()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, results);
        QFETCH(QList<int>, lefts);
        // The layout helper is tested here without any widget.
        const QList<MessageButtonSlot> slots = MessageButtonLayout(buttons);
        QStringList gotCaptions;
        QList<int> gotResults, gotLefts;
        for (const MessageButtonSlot &s : slots) {
            gotCaptions << s.caption;
            gotResults << s.result;
            gotLefts << s.left;
        }
        QCOMPARE(gotCaptions, captions);
        QCOMPARE(gotResults, results);
        QCOMPARE(gotLefts, lefts);
        // No button may run past the right end of the row, whatever the combination.
        for (const MessageButtonSlot &s : slots)
            QVERIFY(s.left + MessageButtonWidth <= MessageRowWidth);
    }

    void styleByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("beep");
        const int warn = int(MessageIcon::Warning), err = int(MessageIcon::Error);
        const int info = int(MessageIcon::Information), ask = int(MessageIcon::Question);
        QTest::newRow("0 warning") << 0 << "Atentie !" << warn << "#b7b18a"
                                   << "#383623" << false;
        QTest::newRow("1 error") << 1 << "Eroare" << err << "#ffd5d5"
                                 << "#ff0000" << true;
        QTest::newRow("2 information") << 2 << "Informatie" << info << "#e1defa"
                                       << "#0000bb" << false;
        QTest::newRow("3 confirmation") << 3 << "Confirmare" << ask << "#81a2d3"
                                        << "#365f9c" << false;
        // Kinds outside 0 to 3, negative ones included, fall back to the error style, beep
        // included.
        QTest::newRow("7 other") << 7 << "Eroare" << err << "#ffd5d5"
                                 << "#ff0000" << true;
        QTest::newRow("-1 other") << -1 << "Eroare" << err << "#ffd5d5"
                                  << "#ff0000" << true;
    }

    void styleByKind()
    {
        QFETCH(int, kind);
        const MessageStyle s = MessageStyleFor(kind);
        QTEST(s.caption, "caption");
        QTEST(int(s.icon), "icon");
        QTEST(s.first.name(), "first");
        QTEST(s.second.name(), "second");
        QTEST(s.beep, "beep");
    }

    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "Doriti sa salvati modificarile ?"
                                  << QStringList{"Doriti sa salvati modificarile ?"};
        QTest::newRow("leading CR") << "\rNu puteti umbla aici fara parola!"
                                    << QStringList{"", "Nu puteti umbla aici fara parola!"};
        QTest::newRow("CRLF is one break") << "ATENTIE !\r\nIl stergem de tot de tot !!"
                                           << QStringList{"ATENTIE !", "Il stergem de tot de tot !!"};
        QTest::newRow("mixed") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
        // LF followed by CR is not read as one break, so it leaves an empty line between a and b.
        // Only CR followed by LF is merged.
        QTest::newRow("LF CR is two") << "a\n\rb" << QStringList{"a", "", "b"};
        // Empty text still gives one empty paragraph, never an empty list.
        QTest::newRow("empty") << "" << QStringList{""};
    }

    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(MessageParagraphs(text), lines);

        // The rich text shows every line as its own centred paragraph, exactly as written.
        QTextDocument doc;
        doc.setHtml(MessageHtml(text));
        QCOMPARE(doc.blockCount(), lines.size());
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QVERIFY(b.blockFormat().alignment() & Qt::AlignHCenter);
            const QString expected = lines[b.blockNumber()];
            // An empty paragraph is rendered as a single non-breaking space, so the blank line
            // keeps its height in the rich text.
            QCOMPARE(b.text(), expected.isEmpty() ? QString(QChar::Nbsp) : expected);
        }
    }

    void markupShowsLiterally()
    {
        // Tags, an ampersand, quotes and a doubled space must all come back as typed, so
        // MessageHtml has to escape them and keep runs of spaces.
        const QString text = QStringLiteral("<b>Nu</b> & \"x\"  <br> y");
        QTextDocument doc;
        doc.setHtml(MessageHtml(text));
        QCOMPARE(doc.toPlainText(), text);
    }

    void gradientSteps()
    {
        const MessageStyle s = MessageStyleFor(MsgInformation);
        const QList<QColor> steps = GradientColours(s.first, s.second);
        QCOMPARE(steps.size(), 64);
        QCOMPARE(steps.first(), s.first);
        QCOMPARE(steps.last(), s.second);
        // Only red and blue are checked. A step that skips an end colour or runs backwards would
        // break the monotone fall from the first colour to the second.
        for (int k = 1; k < steps.size(); ++k) // E1DEFA -> 0000BB: every channel falls
            QVERIFY(steps[k].red() <= steps[k - 1].red() && steps[k].blue() <= steps[k - 1].blue());
    }

    void noButtonsAnswersCancelUnseen()
    {
        // Through the program's sink and through the dialog itself.
        DialogMessageSink sink;
        // Messages raised through the free Mesaj function are routed to this sink until it is
        // reset to null.
        SetMessageSink(&sink);
        int beeps = 0;
        sink.dialog()->setBeep([&] { ++beeps; });
        QCOMPARE(Mesaj(QStringLiteral("t"), QStringLiteral("x"), 0, MsgError), int(ResCancel));
        // 16 carries no button bit, so it is treated like 0: Cancel is returned without a dialog
        // or a beep, even for the error kind.
        QCOMPARE(Mesaj(QStringLiteral("t"), QStringLiteral("x"), 16, MsgError), int(ResCancel));
        SetMessageSink(nullptr);

        TErori dialog;
        bool shown = false;
        // Fires only after Mesaj has returned, and records whether the dialog was ever left on
        // screen.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.isVisible();
            dialog.done(-100);
        });
        QCOMPARE(dialog.Mesaj(QStringLiteral("t"), QStringLiteral("x"), 0, MsgError), int(ResCancel));
        // Lets the queued check run before it is asserted.
        QTest::qWait(20);
        QVERIFY(!shown);
        QCOMPARE(beeps, 0);
    }

    void pressedButtonIsTheResult_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("yes of yes/no") << 3 << int(BtnYes) << 6;
        QTest::newRow("no of yes/no") << 3 << int(BtnNo) << 7;
        // 11 is 1+2+8: Da, Nu and Renunt. Pressing Renunt returns 2.
        QTest::newRow("cancel of 11") << 11 << int(BtnCancel) << 2;
        QTest::newRow("ok alone") << 4 << int(BtnOk) << 1;
        QTest::newRow("ok of all") << 15 << int(BtnOk) << 1;
    }

    void pressedButtonIsTheResult()
    {
        QFETCH(int, buttons);
        QFETCH(int, press);
        TErori dialog;
        dialog.setBeep([] {});
        bool wasVisible = false;
        // The button is fetched before Mesaj lays the dialog out, so the same widget object is
        // used for every message.
        QPushButton *pressed = dialog.button(press);
        const int result = runWith(dialog, buttons, MsgConfirmation, [&](TErori &d) {
            // Checked inside the loop: the dialog has to be shown modal and the button visible
            // when the clerk clicks it.
            wasVisible = d.isVisible() && d.isModal() && pressed->isVisible();
            pressed->click();
        });
        QVERIFY(wasVisible);
        QTEST(result, "result");
    }

    void enterAnswersTheDefault_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("result");
        QTest::newRow("a question: Da") << int(BtnYesNo) << int(ResYes);
        QTest::newRow("a question that deletes: Nu") << int(BtnYesNoDefaultNo) << int(ResNo);
        // The default-to-Nu bit has no effect when no Nu button exists, so the default falls back
        // to OK.
        QTest::newRow("no Nu to default to") << int(BtnOk | BtnDefaultNo) << int(ResOk);
    }

    // Enter at once answers with the default button, the one that has the focus.
    void enterAnswersTheDefault()
    {
        QFETCH(int, buttons);
        TErori dialog;
        dialog.setBeep([] {});
        const int result = runWith(dialog, buttons, MsgWarning, [](TErori &d) {
            // Sends the key to the focused widget when there is one, so the focus must sit on the
            // default button.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        });
        QTEST(result, "result");
    }

    void escapeAndCloseBoxAnswerCancel()
    {
        TErori dialog;
        dialog.setBeep([] {});
        QCOMPARE(runWith(dialog, BtnYesNo, MsgConfirmation,
                         [](TErori &d) { QTest::keyClick(&d, Qt::Key_Escape); }),
                 int(ResCancel));
        // The same dialog object is reused for a second message. Closing the window, like Escape,
        // answers Cancel.
        QCOMPARE(runWith(dialog, BtnOk, MsgInformation, [](TErori &d) { d.close(); }), int(ResCancel));
    }

    void errorsBeep_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("beeps");
        QTest::newRow("warning") << 0 << 0;
        QTest::newRow("error") << 1 << 1;
        QTest::newRow("information") << 2 << 0;
        QTest::newRow("confirmation") << 3 << 0;
        // Unknown kinds use the error style, so they beep once, like kind 1.
        QTest::newRow("kind 7") << 7 << 1;
    }

    void errorsBeep()
    {
        QFETCH(int, kind);
        TErori dialog;
        int beeps = 0;
        dialog.setBeep([&] { ++beeps; });
        QString caption;
        runWith(dialog, BtnOk, kind, [&](TErori &d) {
            caption = d.windowTitle();
            d.button(BtnOk)->click();
        });
        QTEST(beeps, "beeps");
        // The window caption comes from the kind and not from the title passed to Mesaj.
        QCOMPARE(caption, MessageStyleFor(kind).caption);
    }

    // What the clerk sees: caption, title, text, buttons in order, bands in the kind's colours.
    void preparedDialogShowsTheMessage()
    {
        TErori dialog;
        // prepare fills the dialog without its modal loop, so it can be inspected while shown.
        dialog.prepare(QStringLiteral("Stergere volum"),
                       QStringLiteral("ATENTIE !\rIl stergem de tot de tot !!\r\nSigur continuam ?"),
                       BtnYes | BtnNo | BtnCancel, MsgWarning);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Atentie !"));
        QCOMPARE(dialog.titleText(), QStringLiteral("Stergere volum"));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

        QTextDocument doc;
        doc.setHtml(dialog.messageHtml());
        // The bare CR and the CRLF each make one break, giving three paragraphs.
        QCOMPARE(doc.blockCount(), 3);

        const QList<QPushButton *> buttons = dialog.visibleButtons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->text(), QStringLiteral("&Da"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("&Nu"));
        QCOMPARE(buttons[2]->text(), QStringLiteral("&Renunt"));
        QVERIFY(buttons[0]->x() < buttons[1]->x() && buttons[1]->x() < buttons[2]->x());
        // Evenly spread: equal gaps on both sides of every button.
        const int w = buttons[0]->parentWidget()->width();
        const int gap0 = buttons[0]->x();
        const int gap1 = buttons[1]->x() - (buttons[0]->x() + buttons[0]->width());
        const int gapEnd = w - (buttons[2]->x() + buttons[2]->width());
        QVERIFY(qAbs(gap0 - gap1) <= 1);
        // The gap after the last button is allowed a wider tolerance than the gaps between
        // buttons.
        QVERIFY(qAbs(gapEnd - gap0) <= 4);

        const QList<GradientBand *> bands = dialog.findChildren<GradientBand *>();
        QCOMPARE(bands.size(), 2);
        const MessageStyle style = MessageStyleFor(MsgWarning);
        for (GradientBand *band : bands) {
            const QImage img = band->grab().toImage();
            const int y = img.height() - 2; // below the title and the buttons' faces
            // The gradient runs from the kind's first colour at the right edge to its second
            // colour at the left edge.
            QCOMPARE(QColor(img.pixel(img.width() - 1, y)), style.first);
            QCOMPARE(QColor(img.pixel(0, y)), style.second);
        }
        // The title label is looked up by object name, so renaming it breaks this check.
        auto *title = dialog.findChild<QLabel *>(QStringLiteral("Titlu"));
        QVERIFY(title && title->font().bold());
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    void dialogIsCentredOnTheScreen()
    {
        TErori dialog;
        dialog.setBeep([] {});
        QPoint centre;
        runWith(dialog, BtnOk, MsgInformation, [&](TErori &d) {
            centre = d.frameGeometry().center();
            d.button(BtnOk)->click();
        });
        const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Compares with the centre of the available area of the primary screen, so the frame, not
        // only the client area, must be centred.
        QVERIFY2((centre - screen).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 / %3,%4")
                                                                          .arg(centre.x())
                                                                          .arg(centre.y())
                                                                          .arg(screen.x())
                                                                          .arg(screen.y())));
    }

    // A message raised while another one waits for its answer gets a dialog of its own.
    void nestedMessageGetsItsOwnDialog()
    {
        DialogMessageSink sink;
        sink.dialog()->setBeep([] {});
        int inner = 0;
        // Runs inside the outer dialog's modal loop, which sink.dialog() is showing.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                // The nested dialog is the active modal one now: answer it with Escape.
                QWidget *modal = QApplication::activeModalWidget();
                // Skipping sink.dialog() keeps the Escape from reaching the outer message, which
                // must answer No.
                if (modal && modal != sink.dialog())
                    QTest::keyClick(modal, Qt::Key_Escape);
            });
            // The sink's own dialog is busy with the outer message, so this call must open a
            // separate modal dialog. It returns once the inner timer presses Escape.
            inner = sink.show(QStringLiteral("b"), QStringLiteral("inner"), BtnYesNo, MsgWarning);
            // Back in the outer loop: answering No ends the outer show.
            sink.dialog()->button(BtnNo)->click();
        });
        QTimer guard;
        // Not single-shot: each firing ends whichever modal dialog is active, so a stuck nested
        // dialog and then the outer one both get closed.
        connect(&guard, &QTimer::timeout, [&] {
            if (QWidget *m = QApplication::activeModalWidget())
                static_cast<QDialog *>(m)->done(-100);
        });
        guard.start(5000);
        const int outer = sink.show(QStringLiteral("a"), QStringLiteral("outer"), BtnYesNo, MsgWarning);
        QCOMPARE(outer, int(ResNo));
        QCOMPARE(inner, int(ResCancel));
    }
};

QTEST_MAIN(TestMessageDialog)
#include "tst_messagedialog.moc"
