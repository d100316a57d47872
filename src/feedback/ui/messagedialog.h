#pragma once

#include "feedback/messagelayout.h"
#include "feedback/messages.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class GradientBand;

// The message dialog through which every question, warning and error reaches the clerk:
// a fixed-size dialog, always on top, centred on the screen, with the title and picture on a
// gradient band, the message as centred text and up to four buttons on a second band.
class TErori : public QDialog
{
    Q_OBJECT
public:
    explicit TErori(QWidget *parent = nullptr);

    // Shows the message modally and returns the result of the pressed button; Escape or the
    // close box give ResCancel. With none of the four button bits nothing is shown: ResCancel.
    int Mesaj(const QString &title, const QString &text, int buttons, int kind);

    // Fills the dialog for one message without showing it (Mesaj starts with this).
    void prepare(const QString &title, const QString &text, int buttons, int kind);

    // What prepare() set, for the screens and the tests.
    QString titleText() const;
    QString messageHtml() const;
    QPushButton *button(int bit) const;          // nullptr for an unknown bit
    QList<QPushButton *> visibleButtons() const; // left to right
    MessageStyle currentStyle() const { return m_style; }

    // The sound of error messages; the tests count it instead of beeping.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

public Q_SLOTS:
    void reject() override; // Escape and the close box: ResCancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildBands();
    void placeButtons(int buttons);
    void centreOnScreen();

    GradientBand *m_top = nullptr;
    GradientBand *m_bottom = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QScrollArea *m_textArea = nullptr;
    QList<QPushButton *> m_buttons; // Da, Nu, Renunt, OK
    MessageStyle m_style;
    std::function<void()> m_beep;
};

// The program's message sink: every Mesaj goes to one TErori kept for the whole run.
class DialogMessageSink : public MessageSink
{
public:
    DialogMessageSink();
    ~DialogMessageSink() override;
    int show(const QString &title, const QString &text, int buttons, int kind) override;
    TErori *dialog();

private:
    TErori *m_dialog = nullptr;
};
