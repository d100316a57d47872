/*
 * Renders the shell's standalone windows: the splash screen, the message dialog in four kinds and
 * several button sets, the progress window and the balloon hints. Each message goes through
 * SaveMessage, which prepares one TErori and saves it. The balloons are separate windows, so they
 * are painted onto a grab of their form, and that screen writes its own picture.
 */
#include "screenregistry.h"

#include "app/ui/splashwindow.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "feedback/ui/messagedialog.h"
#include "feedback/ui/progresswindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

// buttons is a set of Btn flags ORed together and kind one of the Msg kinds; the dialog lives only
// for this capture.
void SaveMessage(const QString &outDir, const QString &name, const QString &title, const QString &text,
                 int buttons, int kind)
{
    TErori dialog;
    dialog.prepare(title, text, buttons, kind);
    SaveWidget(&dialog, outDir, name);
}

} // namespace

BRAZDA_SCREEN(splashScreen, "shell-splash")
{
    TForm1 splash;
    splash.setStatus(QStringLiteral("Verific baza de date ..."));
    splash.setProgress(40);
    SaveWidget(&splash, outDir, QStringLiteral("shell-splash"));
}

BRAZDA_SCREEN(messageConfirmation, "shell-message-confirmation")
{
    SaveMessage(outDir, QStringLiteral("shell-message-confirmation"), QStringLiteral("Salvare modificari"),
                QStringLiteral("Doriti sa salvati modificarile ?"), BtnYesNo, MsgConfirmation);
}

BRAZDA_SCREEN(messageError, "shell-message-error")
{
    // The texts here use \r between lines, and in this one a \r also opens the text.
    SaveMessage(outDir, QStringLiteral("shell-message-error"), QStringLiteral("Liste Bunuri"),
                QStringLiteral("\rNu puteti umbla aici fara parola!"), BtnOk, MsgError);
}

BRAZDA_SCREEN(messageWarning, "shell-message-warning")
{
    SaveMessage(outDir, QStringLiteral("shell-message-warning"), QStringLiteral("Stergere volum"),
                QStringLiteral("ATENTIE !\rIl stergem de tot de tot !!\rSigur continuam ?"),
                BtnYesNo | BtnCancel, MsgWarning);
}

BRAZDA_SCREEN(messageInformation, "shell-message-information")
{
    SaveMessage(outDir, QStringLiteral("shell-message-information"), QStringLiteral("Transmitere Sugestie"),
                QStringLiteral("Mesajul a fost transmis!\rRaspunsul il veti primi in curand in "
                               "emailul dvs. sau la telefon.\rVa multumim!"),
                BtnOk, MsgInformation);
}

BRAZDA_SCREEN(messageAllButtons, "shell-message-four-buttons")
{
    // All four button flags are set at once, giving the dialog's widest button row.
    SaveMessage(outDir, QStringLiteral("shell-message-four-buttons"), QStringLiteral("Verificare CNP/CUI"),
                QStringLiteral("CNP/CUI mai exista la POPESCU I. Ion loc. Brazda, TIP 1\r"
                               "volumul 3 pozitia 27!\rMemoram datele asa?"),
                BtnYes | BtnNo | BtnCancel | BtnOk, MsgWarning);
}

// 150 StepProgress calls against a maximum of 240 come before the grab, and HideProgress runs only
// after it.
BRAZDA_SCREEN(progressWindow, "shell-progress")
{
    TContor contor;
    contor.Descr->setText(QStringLiteral("Recalculare capitole ..."));
    contor.Bar->setMaximum(240);
    contor.ShowProgress();
    for (int i = 0; i < 150; ++i)
        contor.StepProgress();
    SaveWidget(&contor, outDir, QStringLiteral("shell-progress"));
    contor.HideProgress();
}

BRAZDA_SCREEN(balloons, "shell-hints")
{
    // A small form with both balloon styles, grabbed together with the balloons drawn on it.
    QWidget form;
    // A fixed size keeps the picture the same from run to run.
    form.setFixedSize(420, 260);
    auto *layout = new QVBoxLayout(&form);
    auto *label = new QLabel(QStringLiteral("Numar rol"), &form);
    auto *edit = new QLineEdit(&form);
    auto *label2 = new QLabel(QStringLiteral("Data nasterii"), &form);
    auto *edit2 = new QLineEdit(QStringLiteral("31.02.1950"), &form);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addSpacing(70);
    layout->addWidget(label2);
    layout->addWidget(edit2);
    layout->addStretch();
    form.show();
    // Events are processed so the form is laid out and painted before it is grabbed.
    QApplication::processEvents();

    QPixmap shot = form.grab();
    QPainter painter(&shot);
    // Each balloon is shown, grabbed and closed in turn; its pos() is taken in screen coordinates,
    // so the form's global origin is subtracted to find its place on the shot.
    auto paintBalloon = [&](QWidget *control, const QString &title, const QString &text, HintStyle style) {
        QWidget *balloon = ShowBalloon(control, title, text, style);
        QApplication::processEvents();
        const QPoint at = balloon->pos() - form.mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(at, balloon->grab());
        balloon->close();
    };
    paintBalloon(edit, QStringLiteral("Problema !"), QStringLiteral("Completati numarul de rol!"),
                 HintStyle::Problem);
    paintBalloon(edit2, QStringLiteral("Atentie!"), QStringLiteral("Data nu este corecta."),
                 HintStyle::Caution);
    // Painting is ended before the pixmap is saved.
    painter.end();
    const QString path = QDir(outDir).filePath(QStringLiteral("shell-hints.png"));
    shot.save(path);
    // The path is printed here because this screen saves its picture itself instead of calling
    // SaveWidget.
    std::printf("%s\n", qPrintable(path));
}
