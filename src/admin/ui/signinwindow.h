#pragma once

#include <QDialog>
#include <optional>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm4;

// The sign-in window "Autentificare": one masked box for the administrator password.
class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(AppContext &ctx, QWidget *parent = nullptr);

    // Clears the box and asks modally. The text typed when "&Verifica" (or Enter) accepts; nothing
    // when the window is closed ("&Inchide", Escape).
    std::optional<QString> InputQuery2();

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *CheckBut = nullptr;
    QPushButton *CloseBut = nullptr;
    AppContext &m_ctx;
};
