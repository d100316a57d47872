/*
 * Implements the suggestion window. ShowSuggestions calls prepare to fill the fields from the
 * machine settings and any unsent text, runs the dialog, then acts on the outcome that send left
 * in m_sent, m_delivered and m_error. send checks the fields in order, builds the request with
 * SuggestionUrl, and sends it while a two-step progress shows, then closes the dialog. Only a
 * delivered suggestion saves the sender's details and forgets the kept text; an undelivered one is
 * stored through KeepUnsentSuggestion.
 */
#include "updates/ui/sugestii.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "feedback/ui/hints.h"
#include "households/checks.h"
#include "text/textutil.h"
#include "updates/suggestion.h"
#include "updates/updatelaunch.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/uppercase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Transmitere Sugestie");

// Enter in the last single-line field goes on to the suggestion itself.
class EnterToText : public QObject
{
public:
    EnterToText(QPlainTextEdit *text, QObject *parent) : QObject(parent), m_text(text) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only Return and Enter key presses are consumed, and they move the focus to the text box.
        // Every other event passes on to the field and its other filters.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_text->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QPlainTextEdit *m_text;
};

// Each field's object name is the request key its text feeds, and maxLength caps what can be
// typed.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TSugestii::TSugestii(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TSugestii"));
    setWindowTitle(QStringLiteral("Trimitere sugestie"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 440);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    nume = lineEdit(this, "nume", 60);
    telefon_fax = lineEdit(this, "telefon_fax", 10);
    MakeUpperCase(telefon_fax, 10);

    mail = lineEdit(this, "mail", 60);
    comuna = lineEdit(this, "comuna", 60);
    MakeUpperCase(comuna, 60);
    form->addRow(QStringLiteral("Numele dvs."), nume);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(telefon_fax);
    phoneRow->addWidget(new QLabel(QStringLiteral("exemplu. 0722222777"), this));
    form->addRow(QStringLiteral("Telefon"), phoneRow);
    form->addRow(QStringLiteral("Email"), mail);
    form->addRow(QStringLiteral("Localitate / Judet"), comuna);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Sugestia dvs."), this));
    produs = new QPlainTextEdit(this);
    produs->setObjectName(QStringLiteral("produs"));
    layout->addWidget(produs, 1);
    auto *row = new QHBoxLayout;
    MemoBut = new QPushButton(QStringLiteral("&Trimite sugestia"), this);
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
    // Neither button is auto-default, so Enter in a field presses no button; the field chain and
    // EnterToText handle it.
    MemoBut->setAutoDefault(false);
    CloseBut = new QPushButton(QStringLiteral("&Renunt"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    CloseBut->setAutoDefault(false);
    row->addStretch(1);
    row->addWidget(MemoBut);
    row->addWidget(CloseBut);
    layout->addLayout(row);
    EnterMovesNext({nume, telefon_fax, mail, comuna});
    // Installed last, so it sees Enter in comuna before the chain does.
    comuna->installEventFilter(new EnterToText(produs, comuna));
    connect(MemoBut, &QPushButton::clicked, this, &TSugestii::send);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
}

void TSugestii::prepare()
{
    // Clears the outcome of any earlier run, so ShowSuggestions does not act on it again.
    m_sent = false;
    m_delivered = false;
    m_error.clear();
    const Settings &s = m_ctx.settings;
    telefon_fax->setText(s.ReadMachineSetting(QStringLiteral("Telefon_fax")));
    mail->setText(s.ReadMachineSetting(QStringLiteral("Mail")));
    nume->setText(s.ReadMachineSetting(QStringLiteral("SugestieNume")));
    comuna->setText(s.ReadMachineSetting(QStringLiteral("SugestieComuna")));
    // When no locality was saved, it is built from the administration identity as the commune, " /
    // " and the county name.
    if (comuna->text().trimmed().isEmpty()) {
        const AdminIdentity identity = ReadAdminIdentity(s);
        comuna->setText(identity.comuna + QStringLiteral(" / ") + CountyNames.value(identity.judet));
    }
    // Text still in the box from an undelivered send in this run is kept. Only an empty box takes
    // the text kept on disk.
    if (produs->toPlainText().trimmed().isEmpty())
        produs->setPlainText(UnsentSuggestion(m_ctx.folders.WindowsFolder));
    nume->setFocus();
}

void TSugestii::send()
{
    // Checks run in the order name, phone, mail, length. The first failure shows a hint at its
    // field and leaves the dialog open. Name and phone are cleaned before their check and stay
    // cleaned in their boxes.
    nume->setText(CleanText(nume->text()));
    if (nume->text().size() < 3) {
        WarnAt(nume, QStringLiteral("Nume incorect!"));
        return;
    }
    telefon_fax->setText(CleanText(telefon_fax->text()));
    if (!IsPhoneNumber(telefon_fax->text())) {
        WarnAt(telefon_fax, QStringLiteral("Telefon incorect!"));
        return;
    }
    // The mail is checked as typed; SuggestionUrl cleans it afterwards.
    if (!IsEmailAddress(mail->text())) {
        WarnAt(mail, QStringLiteral("Email incorect!"));
        return;
    }
    // Each line of the box becomes one entry. An empty box gives one empty line, which
    // SuggestionTooShort rejects because 0 < 10.
    const QStringList lines = produs->toPlainText().split(QLatin1Char('\n'));
    if (SuggestionTooShort(lines)) {
        WarnAt(produs, QStringLiteral("Sugestia dvs e prea scurta!"));
        return;
    }
    const QUrl url = SuggestionUrl(UpdateServerAddress(m_ctx.settings),
                                   {nume->text(), telefon_fax->text(), mail->text(), comuna->text(), lines});
    SetProgressText(QStringLiteral("Transmit mesajul..."));
    // Two steps: one before the request and one after SendSuggestion returns.
    SetProgressMaximum(2);
    ShowProgress();
    StepProgress();
    // Marks that a send was tried, so ShowSuggestions reports the outcome. Closing through Renunt
    // leaves it false.
    m_sent = true;
    m_delivered = SendSuggestion(url, timeout, &m_error);
    StepProgress();
    HideProgress();
    // The dialog closes whether or not the message arrived; ShowSuggestions reports the result
    // after exec returns.
    accept();
}

bool TSugestii::ShowSuggestions()
{
    prepare();
    exec();
    // Cancelled or closed without sending: nothing is saved and false is returned.
    if (!m_sent)
        return false;
    Settings &s = m_ctx.settings;
    const QString machineFolder = m_ctx.folders.WindowsFolder;
    if (m_delivered) {
        // The sender's details are saved only after a delivery. The results of these writes are
        // not checked.
        s.WriteMachineSetting(QStringLiteral("SugestieNume"), nume->text());
        s.WriteMachineSetting(QStringLiteral("Telefon_fax"), telefon_fax->text());
        s.WriteMachineSetting(QStringLiteral("Mail"), mail->text());
        s.WriteMachineSetting(QStringLiteral("SugestieComuna"), comuna->text());
        // The box is cleared and the kept file removed, so the next opening starts empty.
        produs->clear();
        ForgetUnsentSuggestion(machineFolder);
        Mesaj(Title,
              QStringLiteral(
                  "Mesajul a fost transmis!\rRaspunsul il veti primi in curand in emailul dvs. sau la "
                  "telefon.\rVa multumim!"),
              BtnOk, MsgInformation);
        return true;
    }
    // The text stays in the window for this run and in the machine folder for the next ones.
    const bool kept = KeepUnsentSuggestion(machineFolder, produs->toPlainText());
    QString text =
        QStringLiteral("Mesajul nu poate fi transmis!\rVerificati daca aveti internet sau daca nu ati "
                       "restrictionat accesul la internet al programului!");
    // The message tells whether the text reached the disk or stays only in the box.
    text +=
        kept ? QStringLiteral("\rSugestia a fost pastrata si va fi oferita din nou la urmatoarea trimitere.")
             : QStringLiteral("\rSugestia ramane in fereastra pana la inchiderea programului.");
    // When the server replied without "SUCCES", m_error is empty and only the general message is
    // shown.
    if (!m_error.isEmpty())
        text += QLatin1Char('\r') + m_error;
    Mesaj(Title, text, BtnOk, MsgError);
    return false;
}
