/*
 * Builds and runs the modal administration dialog: the town hall's identity, the administrator
 * password, the network and automatic-backup folders, and where the data live (the folder's own
 * file or a PostgreSQL server). ShowAdministration reloads every widget through LoadAdminSettings
 * and then runs the dialog. Memoreaza writes the identity and then the database choice. The
 * password and folder buttons write their settings as soon as they are used. Every action that
 * changes where data are read from ends with closeAndEndProgram, which closes the dialog and emits
 * programMustEnd so the change takes effect only at the next start. All state is shared through
 * the AppContext m_ctx: settings, folders, the open database, the read-only flag and the server
 * password typed at start-up.
 */
#include "admin/ui/adminwindow.h"
#include "widgets/ui/uppercase.h"

#include "admin/adminsettings.h"
#include "admin/password.h"
#include "context/appcontext.h"
#include "db/serverpassword.h"
#include "exchange/restore.h"
#include "exchange/servermove.h"
#include "exchange/tablecopy.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/hints.h"
#include "settings/serverchoice.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/uppercase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the echo character through the stylesheet property, which takes a character code, instead
// of the style's default mask.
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
    // At most 32 characters can be typed into each password box.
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

bool SameServer(const ServerAddress &a, const ServerAddress &b)
{
    // The password is left out, so an address typed without a password still matches the stored or
    // connected one. reachServer and saveDatabaseChoice rely on this.
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user;
}

} // namespace

std::optional<QString> AskServerPassword(QWidget *parent, const QString &server)
{
    // ok is false when the dialog is closed, which gives nullopt and keeps it apart from an empty
    // answer.
    bool ok = false;
    const QString password = QInputDialog::getText(
        parent, QStringLiteral("Conectare server"),
        QStringLiteral("Parola pentru ") + server + QStringLiteral(":"), QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

// beep and askPassword are stored callables that MemoPass and reachServer check before calling, so
// clearing one skips the sound or the password question.
TForm4::TForm4(AppContext &ctx, QWidget *parent)
    : QDialog(parent), backupHome(DefaultBackupHome()), beep([] { QApplication::beep(); }),
      askPassword([this](const QString &server) { return AskServerPassword(this, server); }), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Administrare program"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto *top = new QHBoxLayout;
    // The identity part gets three shares of the width and the password box two.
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
    layout->addWidget(buildDatabase());
    layout->addWidget(buildOptions());
    layout->addLayout(buttons);

    connect(SaveBut, &QPushButton::clicked, this, &TForm4::SaveButClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(MemoPassB, &QPushButton::clicked, this, &TForm4::MemoPass);
    connect(ModiCaleB, &QToolButton::clicked, this, &TForm4::ModiCaleBClick);
    connect(DelCaleB, &QToolButton::clicked, this, &TForm4::DelCaleBClick);
    connect(ModiSaveB, &QToolButton::clicked, this, &TForm4::ModiSaveBClick);
    connect(DelSaveB, &QToolButton::clicked, this, &TForm4::DelSaveBClick);
    connect(MutaServerB, &QPushButton::clicked, this, &TForm4::MutaServerBClick);
    connect(MutaFolderB, &QPushButton::clicked, this, &TForm4::MutaFolderBClick);
    // Changing the engine choice re-evaluates which server fields and move buttons are enabled.
    connect(MotorC, &QComboBox::currentIndexChanged, this, &TForm4::showServerFields);

    EnterMovesNext({TipLocC, ComunaE, JudetC, CFE, PrimarE, SecretarE});
    EnterMovesNext({Edit1, Edit2});
    EnterMovesNext({MotorC, GazdaE, PortE, BazaE, UtilizatorE});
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
    // Shows 16 of the 48 counties at a time.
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

QWidget *TForm4::buildDatabase()
{
    auto *group = new QGroupBox(QStringLiteral("Baza de date"), this);
    group->setObjectName(QStringLiteral("BazaDateG"));
    MotorC = new QComboBox(group);
    MotorC->setObjectName(QStringLiteral("MotorC"));
    MotorC->addItems({QStringLiteral("Fisierul din folderul de date"), QStringLiteral("Server PostgreSQL")});
    GazdaE = MakeEdit(group, QStringLiteral("GazdaE"));
    PortE = MakeEdit(group, QStringLiteral("PortE"));
    // Only 1..65535 can be typed; an empty box is still allowed and typedServer reads it as 5432.
    PortE->setValidator(new QIntValidator(1, 65535, PortE));
    PortE->setMaximumWidth(80);
    BazaE = MakeEdit(group, QStringLiteral("BazaE"));
    UtilizatorE = MakeEdit(group, QStringLiteral("UtilizatorE"));
    MutaServerB = MakeButton(group, QStringLiteral("MutaServerB"), QStringLiteral("Muta datele pe server"));
    MutaFolderB = MakeButton(group, QStringLiteral("MutaFolderB"),
                             QStringLiteral("Muta datele de pe server in folder"));

    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Datele sunt in :"), group), 0, 0);
    grid->addWidget(MotorC, 0, 1, 1, 3);
    const QList<QPair<QString, QLineEdit *>> fields = {{QStringLiteral("Server :"), GazdaE},
                                                       {QStringLiteral("Port :"), PortE},
                                                       {QStringLiteral("Baza de date :"), BazaE},
                                                       {QStringLiteral("Utilizator :"), UtilizatorE}};
    for (int i = 0; i < fields.size(); ++i) {
        auto *label = new QLabel(fields[i].first, group);
        label->setBuddy(fields[i].second);
        // Two fields per row: i=0 and 1 put host and port on row 1 (columns 0-1 and 2-3), and i=2
        // and 3 put database and user on row 2.
        grid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        grid->addWidget(fields[i].second, 1 + i / 2, (i % 2) * 2 + 1);
    }
    auto *moves = new QHBoxLayout;
    moves->addStretch(1);
    moves->addWidget(MutaServerB);
    moves->addWidget(MutaFolderB);
    grid->addLayout(moves, 3, 0, 1, 4);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    return group;
}

void TForm4::showServerFields()
{
    // Index 1 is the "Server PostgreSQL" entry.
    const bool server = MotorC->currentIndex() == 1;
    for (QLineEdit *field : {GazdaE, PortE, BazaE, UtilizatorE})
        field->setEnabled(server);
    // The moves change where every workstation of the folder works: not from inside an archive.
    const bool movable = m_ctx.folders.ArchivePath.isEmpty() && !m_ctx.ReadOnly && m_ctx.db.isOpen();
    // Moving to the server needs the server entry chosen and the local file in use. Moving back
    // depends only on the engine in use, whatever the combo shows. Inside an archive the engine
    // cannot be changed.
    MutaServerB->setEnabled(movable && server && m_ctx.db.engine() == Database::Engine::SQLite);
    MutaFolderB->setEnabled(movable && m_ctx.db.engine() == Database::Engine::PostgreSQL);
    MotorC->setEnabled(m_ctx.folders.ArchivePath.isEmpty());
}

ServerAddress TForm4::typedServer() const
{
    ServerAddress address;
    address.host = GazdaE->text().trimmed();
    // An empty port box gives 5432, the PostgreSQL default.
    address.port = PortE->text().trimmed().isEmpty() ? 5432 : PortE->text().trimmed().toInt();
    address.database = BazaE->text().trimmed();
    address.user = UtilizatorE->text().trimmed();
    return address;
}

// Returns true once a probe connection opens. address is changed in place, so the caller gets any
// password found here. The question is asked at most once: after a password is filled in, the next
// failure goes to the error message.
bool TForm4::reachServer(ServerAddress &address, bool *holdsData)
{
    if (address.host.isEmpty() || address.database.isEmpty()) {
        WarnAt(address.host.isEmpty() ? GazdaE : BazaE,
               QStringLiteral("Completati serverul si baza de date."));
        return false;
    }
    // The password typed at the start of this run serves the same server here.
    if (address.password.isEmpty() && SameServer(address, m_ctx.db.server()))
        address.password = m_ctx.serverPassword;
    for (;;) {
        try {
            Database probe;
            probe.openServer(address, m_ctx.folders.DataFolder);
            // HoldsRegisterData is queried only when the caller asks for it.
            if (holdsData)
                *holdsData = HoldsRegisterData(probe);
            return true;
        } catch (const SqlError &e) {
            // A failure with no password where the server asks for one shows the question. An
            // answer retries the loop; a closed question or an empty answer gives up without a
            // message.
            if (address.password.isEmpty() && ServerWantsPassword(e) && askPassword) {
                const std::optional<QString> password = askPassword(address.label());
                if (password && !password->isEmpty()) {
                    address.password = *password;
                    continue;
                }
                return false;
            }
            Mesaj(QStringLiteral("Conectare server"),
                  e.message() + QStringLiteral("\rAlegerea bazei de date NU a fost schimbata."), BtnOk,
                  MsgError);
            return false;
        }
    }
}

// Only the folder's own SQLite file counts. A query error reads as "no data", so it never blocks
// the choice.
bool TForm4::localDataPresent()
{
    if (!m_ctx.db.isOpen() || m_ctx.db.engine() != Database::Engine::SQLite)
        return false;
    try {
        return HoldsRegisterData(m_ctx.db);
    } catch (const SqlError &) {
        return false;
    }
}

// Returns true only when the choice is unchanged. Any change that is saved ends the program and
// returns false, so SaveButClick does not call accept after done().
bool TForm4::saveDatabaseChoice()
{
    const ServerChoice stored = ReadServerChoice(m_ctx.settings.dataFile());
    ServerChoice typed{MotorC->currentIndex() == 1, typedServer()};
    // Two local choices are equal whatever the fields hold. Two server choices are equal when
    // host, port, database and user match.
    if (typed.onServer == stored.onServer && (!typed.onServer || SameServer(typed.address, stored.address)))
        return true;
    if (typed.onServer) {
        bool serverHoldsData = false;
        if (!reachServer(typed.address, &serverHoldsData))
            return false;
        typed.address.password.clear(); // never written
        // An empty server would show an empty register while this folder's data wait in its file.
        if (!serverHoldsData && localDataPresent() &&
            Mesaj(QStringLiteral("Baza de date"),
                  QStringLiteral("Baza de date ") + typed.address.label() +
                      QStringLiteral(" de pe server este goala, iar datele acestui folder sunt in fisierul "
                                     "sau.\rLe duce pe server \"Muta datele pe server\".\rFolositi totusi "
                                     "baza goala?"),
                  BtnYesNoDefaultNo, MsgWarning) != ResYes)
            return false;
    } else if (Mesaj(
                   QStringLiteral("Baza de date"),
                   QStringLiteral("Acest folder va lucra din nou cu fisierul sau de date, fara datele de pe "
                                  "server.\rDatele de pe server le aduce \"Muta datele de pe server in "
                                  "folder\".\rContinuam?"),
                   BtnYesNoDefaultNo, MsgConfirmation) != ResYes) {
        return false;
    }
    // Written only after the server answered, or the clerk agreed to go back to the file.
    if (!WriteServerChoice(m_ctx.settings, typed)) {
        Mesaj(QStringLiteral("Memorare"),
              QStringLiteral("Alegerea bazei de date NU a fost memorata!\r") + m_ctx.settings.lastDataError(),
              BtnOk, MsgError);
        return false;
    }
    Mesaj(QStringLiteral("Baza de date"),
          (typed.onServer ? QStringLiteral("Datele vor fi luate de pe serverul ") + typed.address.label()
                          : QStringLiteral("Datele vor fi luate din fisierul folderului de date")) +
              QStringLiteral(".\rPorniti programul din nou !"),
          BtnOk, MsgInformation);
    closeAndEndProgram();
    // false even on success, because the dialog was already closed by closeAndEndProgram.
    return false;
}

// Asks for confirmation first, then reaches the typed server, asking for a password if needed, and
// hands MoveDataToServer the address with that password. An empty reason means the move succeeded.
void TForm4::MutaServerBClick()
{
    ServerAddress address = typedServer();
    const QString title = QStringLiteral("Muta datele pe server");
    if (Mesaj(title,
              QStringLiteral("Toate datele din ") + m_ctx.folders.DataFolder +
                  QStringLiteral(" vor fi copiate in baza de date ") + address.label() +
                  QStringLiteral(
                      ", care trebuie sa fie goala.\rDupa mutare, toate calculatoarele care lucreaza "
                      "cu acest folder vor lucra pe server.\rContinuam?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    if (!reachServer(address))
        return;
    const QString reason = MoveDataToServer(m_ctx, address);
    if (!reason.isEmpty()) {
        Mesaj(title,
              QStringLiteral("Datele NU au fost mutate pe server!\r") + reason +
                  QStringLiteral("\rDatele au ramas in folder, neschimbate."),
              BtnOk, MsgError);
        return;
    }
    Mesaj(title,
          QStringLiteral("Datele au fost mutate pe serverul ") + address.label() +
              QStringLiteral(".\rPorniti programul din nou !"),
          BtnOk, MsgInformation);
    closeAndEndProgram();
}

void TForm4::MutaFolderBClick()
{
    const QString title = QStringLiteral("Muta datele de pe server in folder");
    if (Mesaj(title,
              QStringLiteral("Datele de pe server vor fi copiate in ") + m_ctx.folders.DataFolder +
                  QStringLiteral(", iar datele de acum ale folderului vor fi pastrate in ") +
                  PreviousDataFolder(m_ctx) +
                  QStringLiteral(
                      ".\rDupa mutare, calculatoarele care lucreaza cu acest folder nu vor mai lucra pe "
                      "server.\rContinuam?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    // An empty reason means success; otherwise work continues on the server.
    const QString reason = MoveDataToFolder(m_ctx);
    if (!reason.isEmpty()) {
        Mesaj(title,
              QStringLiteral("Datele NU au fost mutate in folder!\r") + reason +
                  QStringLiteral("\rSe lucreaza in continuare pe server."),
              BtnOk, MsgError);
        return;
    }
    Mesaj(title, QStringLiteral("Datele au fost mutate in folder.\rPorniti programul din nou !"), BtnOk,
          MsgInformation);
    closeAndEndProgram();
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

// ResolveBackupFolder may create the default backup folder and store it, so opening the dialog can
// write the machine settings.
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
    const ServerChoice choice = ReadServerChoice(settings.dataFile());
    MotorC->setCurrentIndex(choice.onServer ? 1 : 0);
    GazdaE->setText(choice.address.host);
    // The port is shown even for local work, so switching the combo to the server starts from the
    // stored value.
    PortE->setText(QString::number(choice.address.port));
    BazaE->setText(choice.address.database);
    UtilizatorE->setText(choice.address.user);
    // Called explicitly because setCurrentIndex emits no change signal when the index is already
    // the loaded one.
    showServerFields();
}

void TForm4::ShowAdministration()
{
    // Edits cancelled at an earlier opening are never shown again, nor saved later.
    LoadAdminSettings();
    // Passwords typed at an earlier opening are not shown again.
    Edit1->clear();
    Edit2->clear();
    TipLocC->setFocus();
    exec();
}

// Read-only runs pass without the name, since they cannot store it. After the dialog closes the
// name is checked again, so Renunt or saving a blank name gives false.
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
    // The identity is written before the database choice, so if that choice is refused or fails
    // afterwards, the identity stays saved and the window stays open.
    if (!WriteAdminIdentity(m_ctx.settings, id)) {
        // Nothing was written: the window stays open with what the clerk typed.
        Mesaj(QStringLiteral("Memorare"),
              QStringLiteral("Datele primariei NU au fost memorate!\r") + m_ctx.settings.lastDataError(),
              BtnOk, MsgError);
        return;
    }
    if (!saveDatabaseChoice())
        return;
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
        // Edit2 holds the same text as Edit1 here, since ClassifyPasswordChange returned Set.
        const QString hash = HashPassword(Edit2->text());
        if (hash.isEmpty()) {
            // The old password stays; an empty value here would remove it.
            Mesaj(title, QStringLiteral("Parola nu a putut fi schimbata!"), BtnOk, MsgError);
            return;
        }
        // Written to the same "INIT"/"WIN" key that sign-in reads.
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
        // The empty value is written only after Yes, and the error appears only when that write
        // fails.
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
    // done() ends exec() before the signal is emitted, so listeners act on a closed dialog.
    done(QDialog::Accepted);
    Q_EMIT programMustEnd();
}

void TForm4::ModiCaleBClick()
{
    AppContext &ctx = m_ctx;
    // The stored network folder is the chooser's starting point, and ChooseFolder returns the
    // choice in the same variable.
    QString folder = ctx.settings.ReadMachineSetting(Setting("SERVER"));
    if (!ChooseFolder(QStringLiteral("Indicati baza de date din retea"), folder))
        return;
    // A chosen "C:\Date\" becomes "C:/Date", the form that IsOwnDataFolder compares and that is
    // stored.
    folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // The folder in use or the local one cannot become the network folder.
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
    // A label of "-" or "  -" trims to one character, which means no network folder is set.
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
    // Only the machine that holds the data itself may choose the backup folder.
    if (ctx.folders.onNetwork()) {
        Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Numai Serverul poate salva automat!"),
              BtnOk, MsgError);
        return;
    }
    QString folder = ctx.settings.ReadMachineSetting(Setting("CALESALVARI"));
    // "-" marks backups switched off, so the chooser does not start from it.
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
    // "-" is stored instead of an empty value because ResolveBackupFolder returns a non-empty
    // stored value as is, while an empty one would bring back the default folder at the next load.
    if (!WriteMachine(m_ctx.settings, "CALESALVARI", QStringLiteral("-")))
        return;
    CaleSalvari->setText(QStringLiteral("-"));
    Mesaj(QStringLiteral("Salvare Automata"), QStringLiteral("Salvarea automata a fost dezactivata!"), BtnOk,
          MsgInformation);
}
