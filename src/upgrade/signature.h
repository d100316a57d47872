#pragma once

#include <QByteArray>
#include <QString>

// Signatures of the program's new versions: Ed25519 (libsodium) over the bytes of the file, by
// the maker's key. Only the public half lies in the program.
constexpr int UpdateSignatureSize = 64;
constexpr int UpdatePublicKeySize = 32;

// The maker's public key built into the register program and the updater.
QByteArray MakerPublicKey();

// True when signature (64 bytes) was made over the whole content of file by the secret half of
// publicKey. A missing or unreadable file, a file larger than maxBytes or a signature of another
// size is never valid.
bool VerifyUpdateSignature(const QString &file, const QByteArray &signature,
                           const QByteArray &publicKey = MakerPublicKey());

// The largest new version accepted: a reply cannot make the program fill the disk.
constexpr qint64 MaxUpdateBytes = 512LL * 1024 * 1024;
