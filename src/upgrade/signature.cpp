/*
 * Checks the detached Ed25519 signature of a new version with libsodium, against a 32-byte public
 * key. By default that key is the built-in one returned by MakerPublicKey.
 */
#include "upgrade/signature.h"

#include <QFile>
#include <sodium.h>

namespace {

// The public half of the maker's signing key. Versions are signed with the secret half, which
// never leaves the maker's signing machine.
const unsigned char MakerKey[UpdatePublicKeySize] = {
    0x04, 0x43, 0xcc, 0x44, 0x5c, 0x32, 0xc6, 0x54, 0xc8, 0x66, 0xf4, 0xa2, 0x08, 0xf3, 0x91, 0xe5,
    0x6d, 0x79, 0xeb, 0x0e, 0x2d, 0x09, 0x57, 0x15, 0x7c, 0x77, 0x32, 0x5b, 0xee, 0x56, 0x22, 0x92,
};

} // namespace

QByteArray MakerPublicKey()
{
    return QByteArray(reinterpret_cast<const char *>(MakerKey), UpdatePublicKeySize);
}

bool VerifyUpdateSignature(const QString &file, const QByteArray &signature, const QByteArray &publicKey)
{
    // The sizes are checked first, so libsodium never reads past a shorter buffer.
    if (signature.size() != UpdateSignatureSize || publicKey.size() != UpdatePublicKeySize)
        return false;
    // sodium_init must succeed before any libsodium call. It returns -1 only on failure.
    if (sodium_init() < 0)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxUpdateBytes)
        return false;
    const QByteArray content = f.readAll();
    // The whole file is read into memory, bounded by MaxUpdateBytes. A short read fails rather
    // than verifying only a prefix.
    if (content.size() != f.size())
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(content.constData()),
                                       static_cast<unsigned long long>(content.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}
