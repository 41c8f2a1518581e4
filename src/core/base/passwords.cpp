#include "core/base/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace passwords
{

namespace
{

int verificationCount = 0;

// The hash of a random text no one knows, with the parameters hash() uses.
constexpr char kDummyHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$dL2ThypYdGVdwEkMwJfB0A$+viKWPAgxIx7xMlsFL7VS7tUdOggWTI64ULqTlUPTgM";

void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium non inizializzabile");
}

} // namespace

QString hash(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("crypto_pwhash_str: memoria insufficiente");
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return false;
    initSodium();
    ++verificationCount;
    const QByteArray h = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool matches(const QString &stored, const QString &password)
{
    return isHash(stored) ? verify(stored, password) : stored == password;
}

bool verifyDummy(const QString &password)
{
    verify(QString::fromLatin1(kDummyHash), password);
    return false;
}

int verifications()
{
    return verificationCount;
}

} // namespace passwords
