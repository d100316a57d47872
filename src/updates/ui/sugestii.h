#pragma once

#include <QDialog>

class AppContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Trimitere sugestie": a suggestion or question of the clerk sent to the maker's web server,
// with the sender's details, which are remembered once a suggestion has arrived.
class TSugestii : public QDialog
{
    Q_OBJECT
public:
    explicit TSugestii(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *nume = nullptr;
    QLineEdit *telefon_fax = nullptr;
    QLineEdit *mail = nullptr;
    QLineEdit *comuna = nullptr;
    QPlainTextEdit *produs = nullptr;
    QPushButton *MemoBut = nullptr;  // "&Trimite sugestia"
    QPushButton *CloseBut = nullptr; // "&Renunt"

    // Fills the fields from the machine settings (and a suggestion kept unsent), shows the window
    // modally and tells the clerk how the sending went. True when a suggestion arrived.
    bool ShowSuggestions();
    // The fields as ShowSuggestions fills them, without showing the window.
    void prepare();

    // Milliseconds a silent server is waited for.
    int timeout = 30000;

private:
    void send();

    AppContext &m_ctx;
    bool m_sent = false;
    bool m_delivered = false;
    QString m_error;
};
