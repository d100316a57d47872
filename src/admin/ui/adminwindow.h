#pragma once

#include "db/serveraddress.h"

#include <QDialog>
#include <functional>
#include <optional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The masked question for a database server's password ("host:port/database" names it);
// nothing when the clerk gives up. The answer is kept in memory only.
std::optional<QString> AskServerPassword(QWidget *parent, const QString &server);

// The administration window "Administrare program": the town hall's identity, the
// administrator password, the network data folder, the automatic-backup folder, and where the
// data folder's database lives (its SQLite file or a PostgreSQL server), with the moves between
// the two.
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the window from the settings; sets the default automatic-backup folder when none is
    // stored. Called once by the start-up sequence.
    void LoadAdminSettings();
    // Fills the window again from the stored settings, clears both password boxes, puts the
    // focus on the locality type and shows the window modally.
    void ShowAdministration();
    // True when register work may go on: read-only clerks, or a stored town hall name. Without
    // the name the clerk is told so and the window opens; the answer is then whether a name was
    // stored there. adminCaption is the caption of the main window's administration button.
    bool RequireTownHallName(const QString &adminCaption);

    // The buttons' work.
    void SaveButClick();
    void MemoPass();
    void ModiCaleBClick();
    void DelCaleBClick();
    void ModiSaveBClick();
    void DelSaveBClick();
    void MutaServerBClick();
    void MutaFolderBClick();

    // The server the database fields name (no password).
    ServerAddress typedServer() const;

    // The folder under which the automatic-backup default "Salvari_BZ2010" is made.
    QString backupHome;
    // Sounds the refusal of two different passwords; QApplication::beep by default.
    std::function<void()> beep;
    // Asks the server's password when the server wants one (a masked box by default); nothing
    // when the clerk gives up. Kept in memory only.
    std::function<std::optional<QString>(const QString &server)> askPassword;

    QComboBox *TipLocC = nullptr;
    QLineEdit *ComunaE = nullptr;
    QComboBox *JudetC = nullptr;
    QLineEdit *CFE = nullptr;
    QLineEdit *PrimarE = nullptr;
    QLineEdit *SecretarE = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *MemoPassB = nullptr;
    QLabel *CaleServer = nullptr;
    QLabel *CaleSalvari = nullptr;
    QToolButton *ModiCaleB = nullptr;
    QToolButton *DelCaleB = nullptr;
    QToolButton *ModiSaveB = nullptr;
    QToolButton *DelSaveB = nullptr;
    QComboBox *MotorC = nullptr;
    QLineEdit *GazdaE = nullptr;
    QLineEdit *PortE = nullptr;
    QLineEdit *BazaE = nullptr;
    QLineEdit *UtilizatorE = nullptr;
    QPushButton *MutaServerB = nullptr;
    QPushButton *MutaFolderB = nullptr;
    QCheckBox *AutoArenda = nullptr;
    QPushButton *SaveBut = nullptr;
    QPushButton *CloseBut = nullptr;

Q_SIGNALS:
    // The data folder of the next start changed: the program must end now, without the
    // automatic-backup question.
    void programMustEnd();

private:
    QWidget *buildIdentity();
    QWidget *buildPassword();
    QWidget *buildFolders();
    QWidget *buildOptions();
    QWidget *buildDatabase();
    void showServerFields();
    // Saves a changed choice of database; false when the window must stay open.
    bool saveDatabaseChoice();
    // Whether the folder's own file, open now, holds register data.
    bool localDataPresent();
    // Opens the server named by the fields (asking its password when it wants one); the
    // password then stays in the address. False, the clerk told why, when it cannot be reached.
    bool reachServer(ServerAddress &address, bool *holdsData = nullptr);
    void closeAndEndProgram();
    AppContext &m_ctx;
};
