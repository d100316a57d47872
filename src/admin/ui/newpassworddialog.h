#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The question for a new administrator password, asked when the data keep a password of the
// older program that cannot be checked: two masked boxes that must agree and not be empty.
class NewPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewPasswordDialog(QWidget *parent = nullptr);

    // Asks modally. The new password once "&Memoreaza" accepted two equal, non-empty boxes;
    // nothing when the clerk gave up ("&Renunt", Escape).
    std::optional<QString> AskNewPassword();

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *SaveBut = nullptr;
    QPushButton *CloseBut = nullptr;
    // Sounds the refusal of two different passwords; QApplication::beep by default.
    std::function<void()> beep;

private:
    void check();
};
