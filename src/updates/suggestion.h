#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// A suggestion or question of the clerk for the maker, with the sender's details.
struct Suggestion
{
    QString name;      // "nume"
    QString phone;     // "telefon_fax"
    QString mail;      // "mail"
    QString locality;  // "comuna"
    QStringList lines; // "produs", one entry per line
};

// The request to the maker's web server: path "/sugestii.php", keys nume ("BZ2010 Complet " and
// the name), comuna, telefon_fax, mail and produs (the lines joined by CR LF), every value
// percent-encoded.
QUrl SuggestionUrl(const QString &server, const Suggestion &suggestion);

// True when the server's reply (each line through CleanText, joined) contains "SUCCES".
bool SuggestionDelivered(const QByteArray &reply);

// Sends the request and reads the reply; false (errorText set when the server could not be
// reached) when the suggestion did not arrive.
bool SendSuggestion(const QUrl &url, int timeoutMs, QString *errorText);

// The text of the check "Sugestia dvs e prea scurta!": the lines through CleanText, joined by the
// three-character separator of the request; too short below 6 characters a line plus 4.
QString JoinedSuggestionText(const QStringList &lines);
bool SuggestionTooShort(const QStringList &lines);

// A suggestion that could not be sent is kept in the machine folder ("Sugestie.txt") and offered
// again the next time the window opens, until one is delivered.
bool KeepUnsentSuggestion(const QString &machineFolder, const QString &text);
QString UnsentSuggestion(const QString &machineFolder);
void ForgetUnsentSuggestion(const QString &machineFolder);
