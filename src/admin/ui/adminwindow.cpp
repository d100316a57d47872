#include "admin/ui/adminwindow.h"
#include "widgets/ui/uppercase.h"

#include "admin/adminsettings.h"
#include "admin/password.h"
#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/hints.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/uppercase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString PasswordStyle = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");

QLineEdit *MakeEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLineEdit *MakePasswordEdit(QWidget *parent, const QString &name)
{
    QLineEdit *edit = MakeEdit(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(PasswordStyle);
    edit->setMaxLength(32);
    return edit;
}

QToolButton *MakeSmallButton(QWidget *parent, const QString &name, const QString &hint,
                             QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(false);
    return b;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter in the fields never presses a button by itself.
    b->setAutoDefault(false);
    return b;
}

QString Setting(const char *key)
{
    return QString::fromLatin1(key);
}

// Writes one machine setting; a failure is told to the clerk and the caller goes no further.
bool WriteMachine(Settings &settings, const char *key, const QString &value)
{
    if (settings.WriteMachineSetting(Setting(key), value))
        return true;
    Mesaj(QStringLiteral("Memorare"),
          QStringLiteral("Nu pot scrie in ") + settings.machineFile().path() +
              QStringLiteral(" !\rSetarea NU a fost memorata."),
          BtnOk, MsgError);
    return false;
}

} // namespace

TForm4::TForm4(AppContext &ctx, QWidget *parent)
    : QDialog(parent), backupHome(DefaultBackupHome()), beep([] { QApplication::beep(); }), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Administrare program"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto *top = new QHBoxLayout;
    top->addWidget(buildIdentity(), 3);
    top->addWidget(buildPassword(), 2);

    SaveBut = MakeButton(this, QStringLiteral("SaveBut"), QStringLiteral("&Memoreaza"));
    CloseBut = MakeButton(this, QStringLiteral("CloseBut"), QStringLiteral("&Renunt"));
    SaveBut->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    CloseBut->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveBut);
    buttons->addWidget(CloseBut);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildFolders());
    layout->addWidget(buildOptions());
    layout->addLayout(buttons);

    connect(SaveBut, &QPushButton::clicked, this, &TForm4::SaveButClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(MemoPassB, &QPushButton::clicked, this, &TForm4::MemoPass);
    connect(ModiCaleB, &QToolButton::clicked, this, &TForm4::ModiCaleBClick);
    connect(DelCaleB, &QToolButton::clicked, this, &TForm4::DelCaleBClick);
    connect(ModiSaveB, &QToolButton::clicked, this, &TForm4::ModiSaveBClick);
    connect(DelSaveB, &QToolButton::clicked, this, &TForm4::DelSaveBClick);

    EnterMovesNext({TipLocC, ComunaE, JudetC, CFE, PrimarE, SecretarE});
    EnterMovesNext({Edit1, Edit2});
    EnterPresses(Edit2, MemoPassB);
}

QWidget *TForm4::buildIdentity()
{
    auto *box = new QWidget(this);
    TipLocC = new QComboBox(box);
    TipLocC->setObjectName(QStringLiteral("TipLocC"));
    TipLocC->addItems(LocalityTypes);
    ComunaE = MakeEdit(box, QStringLiteral("ComunaE"));
    MakeUpperCase(ComunaE, ComunaE->maxLength()); // the town hall's name is written in upper case
    JudetC = new QComboBox(box);
    JudetC->setObjectName(QStringLiteral("JudetC"));
    JudetC->addItems(CountyNames);
    JudetC->setMaxVisibleItems(16);
    CFE = MakeEdit(box, QStringLiteral("CFE"));
    PrimarE = MakeEdit(box, QStringLiteral("PrimarE"));
    SecretarE = MakeEdit(box, QStringLiteral("SecretarE"));

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<QPair<QString, QWidget *>> rows = {
        {QStringLiteral("Tip localitate"), TipLocC}, {QStringLiteral("Denumire primarie"), ComunaE},
        {QStringLiteral("Judetul"), JudetC},         {QStringLiteral("Cod fiscal"), CFE},
        {QStringLiteral("Primar"), PrimarE},         {QStringLiteral("Secretar"), SecretarE}};
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(rows[i].first, box);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *TForm4::buildPassword()
{
    auto *group = new QGroupBox(QStringLiteral(" Schimbare parola  "), this);
    Edit1 = MakePasswordEdit(group, QStringLiteral("Edit1"));
    Edit2 = MakePasswordEdit(group, QStringLiteral("Edit2"));
    MemoPassB = MakeButton(group, QStringLiteral("MemoPassB"), QStringLiteral("&Schimba parola"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Parola noua"), group), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Inca odata"), group), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(MemoPassB, 2, 1, Qt::AlignRight);
    grid->setRowStretch(3, 1);
    return group;
}

QWidget *TForm4::buildFolders()
{
    auto *group = new QGroupBox(QStringLiteral("Salvare automata / Lucru in retea"), this);
    CaleServer = new QLabel(QStringLiteral("-"), group);
    CaleServer->setObjectName(QStringLiteral("CaleServer"));
    CaleSalvari = new QLabel(QStringLiteral("-"), group);
    CaleSalvari->setObjectName(QStringLiteral("CaleSalvari"));
    for (QLabel *value : {CaleServer, CaleSalvari}) {
        value->setFrameShape(QFrame::StyledPanel);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(320);
    }
    ModiCaleB = MakeSmallButton(group, QStringLiteral("ModiCaleB"), QStringLiteral("Modificare cale server."),
                                QStyle::SP_DirOpenIcon);
    DelCaleB =
        MakeSmallButton(group, QStringLiteral("DelCaleB"),
                        QStringLiteral("Stergere cale server. Lucru local."), QStyle::SP_DialogDiscardButton);
    ModiSaveB = MakeSmallButton(group, QStringLiteral("ModiSaveB"),
                                QStringLiteral("Modificare cale salvari automate."), QStyle::SP_DirOpenIcon);
    DelSaveB =
        MakeSmallButton(group, QStringLiteral("DelSaveB"), QStringLiteral("Stergere cale salvari automate."),
                        QStyle::SP_DialogDiscardButton);

    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Cale Server :"), group), 0, 0);
    grid->addWidget(CaleServer, 0, 1);
    grid->addWidget(ModiCaleB, 0, 2);
    grid->addWidget(DelCaleB, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cale Salvari :"), group), 1, 0);
    grid->addWidget(CaleSalvari, 1, 1);
    grid->addWidget(ModiSaveB, 1, 2);
    grid->addWidget(DelSaveB, 1, 3);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget *TForm4::buildOptions()
{
    auto *group = new QGroupBox(QStringLiteral("Alte optiuni"), this);
    AutoArenda = new QCheckBox(
        QStringLiteral("Suprafetele Date / Primite in arenda (Cap.3) sa fie calculate automat din Cap.2 b)"),
        group);
    AutoArenda->setObjectName(QStringLiteral("AutoArenda"));
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(AutoArenda);
    return group;
}

void TForm4::LoadAdminSettings()
{
    Settings &settings = m_ctx.settings;
    CaleSalvari->setText(ResolveBackupFolder(settings, backupHome));
    CaleServer->setText(ServerLabelText(settings.ReadMachineSetting(Setting("SERVER"))));
    const AdminIdentity id = ReadAdminIdentity(settings);
    TipLocC->setCurrentIndex(id.tipLoc);
    JudetC->setCurrentIndex(id.judet);
    ComunaE->setText(id.comuna);
    CFE->setText(id.cfe);
    PrimarE->setText(id.primar);
    SecretarE->setText(id.secretar);
    AutoArenda->setChecked(id.autoArenda);
}

void TForm4::ShowAdministration()
{
    // Edits cancelled at an earlier opening are never shown again, nor saved later.
    LoadAdminSettings();
    Edit1->clear();
    Edit2->clear();
    TipLocC->setFocus();
    exec();
}

bool TForm4::RequireTownHallName(const QString &adminCaption)
{
    AppContext &ctx = m_ctx;
    if (ctx.ReadOnly || TownHallNameSet(ctx.settings))
        return true;
    Mesaj(QStringLiteral("Problema"),
          QStringLiteral("Nu ati completat denumirea primariei la ") + adminCaption + QStringLiteral("!\r") +
              QStringLiteral("Completati-o si mai discutam!"),
          BtnOk, MsgError);
    ShowAdministration();
    return TownHallNameSet(ctx.settings);
}

void TForm4::SaveButClick()
{
    AdminIdentity id;
    id.tipLoc = TipLocC->currentIndex();
    id.judet = JudetC->currentIndex();
    id.comuna = ComunaE->text();
    id.cfe = CFE->text();
    id.primar = PrimarE->text();
    id.secretar = SecretarE->text();
    id.autoArenda = AutoArenda->isChecked();
    if (!WriteAdminIdentity(m_ctx.settings, id)) {
        // Nothing was written: the window stays open with what the clerk typed.
        Mesaj(QStringLiteral("Memorare"),
              QStringLiteral("Datele primariei NU au fost memorate!\r") + m_ctx.settings.lastDataError(),
              BtnOk, MsgError);
        return;
    }
    accept();
}

void TForm4::MemoPass()
{
    Settings &settings = m_ctx.settings;
    const QString title = QStringLiteral("Eroare la completare");
    switch (ClassifyPasswordChange(Edit1->text(), Edit2->text())) {
    case PasswordChange::Mismatch:
        Mesaj(title, QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !"), BtnOk,
              MsgError);
        if (beep)
            beep();
        return;
    case PasswordChange::Set: {
        const QString hash = HashPassword(Edit2->text());
        if (hash.isEmpty()) {
            // The old password stays; an empty value here would remove it.
            Mesaj(title, QStringLiteral("Parola nu a putut fi schimbata!"), BtnOk, MsgError);
            return;
        }
        if (!settings.WriteDataText(QStringLiteral("INIT"), QStringLiteral("WIN"), hash)) {
            Mesaj(title,
                  QStringLiteral("Parola NU a fost schimbata!\r") + settings.lastDataError() +
                      QStringLiteral("\rParola veche a ramas valabila."),
                  BtnOk, MsgError);
            return;
        }
        Mesaj(QStringLiteral("Confirmare"), QStringLiteral("Parola a fost schimbata cu succes!"), BtnOk,
              MsgInformation);
        Edit1->clear();
        Edit2->clear();
        return;
    }
    case PasswordChange::AskRemove:
        if (Mesaj(title, QStringLiteral("ATENTIE !\r\nDoriti sa dezactivati parola de administrator?"),
                  BtnYesNo, MsgWarning) == ResYes &&
            !settings.WriteDataText(QStringLiteral("INIT"), QStringLiteral("WIN"), QString()))
            Mesaj(title,
                  QStringLiteral("Parola NU a fost dezactivata!\r") + settings.lastDataError() +
                      QStringLiteral("\rParola veche a ramas valabila."),
                  BtnOk, MsgError);
        return;
    }
}

void TForm4::closeAndEndProgram()
{
    done(QDialog::Accepted);
    Q_EMIT programMustEnd();
}

void TForm4::ModiCaleBClick()
{
    AppContext &ctx = m_ctx;
    QString folder = ctx.settings.ReadMachineSetting(Setting("SERVER"));
    if (!ChooseFolder(QStringLiteral("Indicati baza de date din retea"), folder))
        return;
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (IsOwnDataFolder(folder, ctx.folders)) {
        Mesaj(QStringLiteral("Selectare Cale salvari"), QStringLiteral("Nu puteti salva aici!"), BtnOk,
              MsgError);
        return;
    }
    if (!IsDataFolder(folder)) {
        Mesaj(QStringLiteral("Conectare server"),
              QStringLiteral("Baza de date ") + folder +
                  QStringLiteral("\rNU este corecta!\rVerificati ce-ati ales!"),
              BtnOk, MsgError);
        return;
    }
    if (!WriteMachine(ctx.settings, "SERVER", folder))
        return;
    CaleServer->setText(folder);
    Mesaj(QStringLiteral("Conectat la server"),
          QStringLiteral("Conectarea la server a reusit!\rPorniti programul din nou !"), BtnOk,
          MsgInformation);
    closeAndEndProgram();
}

void TForm4::DelCaleBClick()
{
    if (CaleServer->text().trimmed().size() < 2) {
        WarnAt(CaleServer, QStringLiteral("Nu aveti ce sterge."));
        return;
    }
    if (Mesaj(QStringLiteral("Stergere cale server"),
              QStringLiteral("Doriti sa va deconectati de la server?"), BtnYesNo, MsgConfirmation) != ResYes)
        return;
    if (!WriteMachine(m_ctx.settings, "SERVER", QString()))
        return;
    CaleServer->setText(QStringLiteral("  -"));
    Mesaj(QStringLiteral("Deconectat de la server"),
          QStringLiteral("Sunteti deconectat de la server!\rPorniti programul din nou !"), BtnOk,
          MsgInformation);
    closeAndEndProgram();
}

void TForm4::ModiSaveBClick()
{
    AppContext &ctx = m_ctx;
    if (ctx.folders.onNetwork()) {
        Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Numai Serverul poate salva automat!"),
              BtnOk, MsgError);
        return;
    }
    QString folder = ctx.settings.ReadMachineSetting(Setting("CALESALVARI"));
    if (folder == QLatin1String("-"))
        folder.clear();
    if (!ChooseFolder(QStringLiteral("Indicati calea salvarilor automate"), folder))
        return;
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!CanWriteIn(folder)) {
        Mesaj(QStringLiteral("Stabilire cale salvari"),
              QStringLiteral("Nu pot scrie in ") + folder +
                  QStringLiteral(" !\rAlegeti alta cale, unde sa pot scrie!"),
              BtnOk, MsgError);
        return;
    }
    if (!WriteMachine(ctx.settings, "CALESALVARI", folder))
        return;
    CaleSalvari->setText(folder);
    Mesaj(QStringLiteral("Salvari automate"),
          QStringLiteral("Calea pentru Salvari Automate este acum \r") + folder + QStringLiteral("."), BtnOk,
          MsgInformation);
}

void TForm4::DelSaveBClick()
{
    if (CaleSalvari->text().trimmed().size() < 2) {
        WarnAt(CaleSalvari, QStringLiteral("Salvarea automata este deja dezactivata."));
        return;
    }
    if (Mesaj(QStringLiteral("Stergere cale salvari"),
              QStringLiteral("Doriti sa dezactivati salvarea automata?"), BtnYesNo,
              MsgConfirmation) != ResYes)
        return;
    if (!WriteMachine(m_ctx.settings, "CALESALVARI", QStringLiteral("-")))
        return;
    CaleSalvari->setText(QStringLiteral("-"));
    Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Salvarea automata a fost dezactivata!"), BtnOk,
          MsgInformation);
}
