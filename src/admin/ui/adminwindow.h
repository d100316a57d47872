#pragma once

#include <QDialog>
#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The administration window "Administrare program": the town hall's identity, the
// administrator password, the network data folder and the automatic-backup folder.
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

    // The folder under which the automatic-backup default "Salvari_BZ2010" is made.
    QString backupHome;
    // Sounds the refusal of two different passwords; QApplication::beep by default.
    std::function<void()> beep;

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
    void closeAndEndProgram();
    AppContext &m_ctx;
};
