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

// True when sign-in must ask for a password. A value in another form (a data folder of the older
// program keeps its own scramble there) cannot be checked: it counts as no password, so that the
// town hall can set a new one.
bool PasswordRequired(const QString &stored);

enum class SignInOutcome {
    NoPassword,    // nothing to check: full rights, after the warning that no password is set
    FullRights,    // the right password
    ReadOnly,      // an empty answer: read-only rights for the rest of the run
    WrongPassword, // the clerk may try again
    Cancelled      // the question was closed: nothing happens
};

// The sign-in decision for the stored value. ask() is called only when a password is set; it
// returns the answer, or nothing when the clerk closed the question.
SignInOutcome DecideSignIn(const QString &stored, const std::function<std::optional<QString>()> &ask);

// What "&Schimba parola" does with the two password boxes.
enum class PasswordChange {
    Mismatch, // the boxes differ: refused with a beep
    Set,      // both equal and not empty: the new password is stored
    AskRemove // both empty: the clerk is asked whether to remove the password
};
PasswordChange ClassifyPasswordChange(const QString &first, const QString &second);
