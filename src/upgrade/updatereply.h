#pragma once

#include "upgrade/updaterarguments.h"
#include "upgrade/updateserver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Result of a check, which also picks the notice's text.
enum UpdateResult {
    UpdateNewer = 0,      // "Actualizare program..."
    UpdateNone = 1,       // "Aveti deja ultima versiune a programului."
    UpdateConnection = 2, // "Eroare de conectare."
    UpdateWrite = 3,      // "Eroare scriere fisier."
    UpdateStopped = 4,    // "Oprire fortata."
};

QString UpdateNoticeText(int result);

// What the product's section of the update server's reply offers.
struct UpdateOffer
{
    int result = UpdateNone;
    QString newVersion;   // the first "VER=" of the section, as written
    QStringList notes;    // the "//" lines
    QString fileUrl;      // the last "FILE=" read
    QString fileVersion;  // the "VER=" above that "FILE="
    int sizeKb = 10000;   // "SIZE=": the progress bar's maximum
    QByteArray signature; // "SIG=" (base64 in the reply): the new version's Ed25519 signature
};

// The query of the update server: path "/demo/UpList.php", keys pr, nj and lc, every value
// percent-encoded.
QUrl UpdateQueryUrl(const QString &server, const UpdaterArguments &arguments);

// Reads the reply. A reply whose first line begins with "<!" (a web server's error page) is
// UpdateConnection; no section for the product, no newer version or no "FILE=" is UpdateNone.
UpdateOffer ParseUpdateReply(const QByteArray &reply, const UpdaterArguments &arguments);
