#pragma once

#include <QString>
#include <functional>
#include <optional>

// The administrator password of a data folder. "INIT"/"WIN" of the data settings holds a salted
// Argon2id hash (libsodium's crypto_pwhash_str format), never the password itself; an empty value
// means that no password is set.

// The stored form of a password; empty when the hash could not be made (out of memory).
QString HashPassword(const QString &password);

// True when the text is a hash this program can check a password against.
bool IsPasswordHash(const QString &stored);

// True when the password matches the stored hash; false for any value that is not a hash.
bool VerifyPassword(const QString &stored, const QString &password);

// True when sign-in must ask for a password.
bool PasswordRequired(const QString &stored);

// True for a value in another form: the data of the older program keep its own scramble there,
// which cannot be checked. A new password must be set before full rights are granted.
bool IsOldPassword(const QString &stored);

enum class SignInOutcome {
    NoPassword,    // nothing to check: full rights, after the warning that no password is set
    OldPassword,   // the older program's password cannot be checked: a new one must be set first
    FullRights,    // the right password
    ReadOnly,      // an empty answer: read-only rights for the rest of the run
    WrongPassword, // the clerk may try again
    Cancelled      // the question was closed: nothing happens
};

// The sign-in decision for the stored value. ask() is called only when a password is set; it
// returns the answer, or nothing when the clerk closed the question.
SignInOutcome DecideSignIn(const QString &stored, const std::function<std::optional<QString>()> &ask);

class Settings;

// Stores the password's hash in "INIT"/"WIN" of the data settings. False, with the reason in
// error (the stored value then stays as it was), when the hash cannot be made or written.
bool StorePassword(Settings &settings, const QString &password, QString *error = nullptr);

// What "&Schimba parola" does with the two password boxes.
enum class PasswordChange {
    Mismatch, // the boxes differ: refused with a beep
    Set,      // both equal and not empty: the new password is stored
    AskRemove // both empty: the clerk is asked whether to remove the password
};
PasswordChange ClassifyPasswordChange(const QString &first, const QString &second);
