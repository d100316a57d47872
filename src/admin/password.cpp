/*
 * Makes, recognizes and checks the administrator password as a libsodium Argon2id hash string, and
 * turns the stored value plus the clerk's answer into a sign-in outcome. Every libsodium call
 * first goes through SodiumReady. A stored value is one of three kinds: empty or blank (no
 * password), an Argon2id hash string, or anything else (the older form).
 */
#include "admin/password.h"

#include "settings/settings.h"

#include <QByteArray>
#include <sodium.h>

namespace {

bool SodiumReady()
{
    // The function-local static runs sodium_init once per process, and a failure is kept, so every
    // later call fails the same way.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString HashPassword(const QString &password)
{
    if (!SodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole hash string with its terminating zero, so fromLatin1
    // below stops at that zero.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    const QString t = stored.trimmed();
    // The size test keeps the text within what crypto_pwhash_str can produce. Only the argon2id
    // prefix counts, so a value with any other prefix is handled as an old password.
    return t.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) && t.size() < crypto_pwhash_STRBYTES;
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    if (!IsPasswordHash(stored) || !SodiumReady())
        return false;
    // The text is trimmed here as well, so blanks around a stored hash do not break the check.
    const QByteArray hash = stored.trimmed().toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordRequired(const QString &stored)
{
    return IsPasswordHash(stored);
}

bool IsOldPassword(const QString &stored)
{
    // A blank value is neither old nor a hash, so DecideSignIn treats it as no password.
    return !stored.trimmed().isEmpty() && !IsPasswordHash(stored);
}

// Old values are checked first, so ask() is never called for them. An empty answer means read-only
// and is decided before any hash check.
SignInOutcome DecideSignIn(const QString &stored, const std::function<std::optional<QString>()> &ask)
{
    if (IsOldPassword(stored))
        return SignInOutcome::OldPassword;
    if (!PasswordRequired(stored))
        return SignInOutcome::NoPassword;
    const std::optional<QString> answer = ask();
    if (!answer)
        return SignInOutcome::Cancelled;
    if (answer->isEmpty())
        return SignInOutcome::ReadOnly;
    return VerifyPassword(stored, *answer) ? SignInOutcome::FullRights : SignInOutcome::WrongPassword;
}

bool StorePassword(Settings &settings, const QString &password, QString *error)
{
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("Parola nu a putut fi codificata.");
        return false;
    }
    // Same section and key that MemoPass writes and that DecideSignIn's stored value comes from.
    if (!settings.WriteDataText(QStringLiteral("INIT"), QStringLiteral("WIN"), hash)) {
        if (error)
            *error = settings.lastDataError();
        return false;
    }
    return true;
}

PasswordChange ClassifyPasswordChange(const QString &first, const QString &second)
{
    if (first != second)
        return PasswordChange::Mismatch;
    // "abc"/"abc" gives Set, ""/"" gives AskRemove, and "abc"/"abd" gives Mismatch, even when one
    // box is empty.
    return first.isEmpty() ? PasswordChange::AskRemove : PasswordChange::Set;
}
