#pragma once

#include <QByteArray>
#include <QtTest>
#include <sodium.h>

// A signing key of the test's own; the programs under test are given its public half.
struct TestKey
{
    TestKey()
    {
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(pk, sk);
    }
    QByteArray publicKey() const { return QByteArray(reinterpret_cast<const char *>(pk), sizeof pk); }
    QByteArray sign(const QByteArray &content) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(content.constData()),
                             content.size(), sk);
        return QByteArray(reinterpret_cast<const char *>(sig), sizeof sig);
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};
