/*
 * Makes argon2id password hashes with libsodium at the cost in SERVIZI().costoHashPassword and
 * checks typed passwords against them; a check reads its cost from the stored text. Each libsodium
 * call is preceded by initSodium. verifyDummy runs a real check against a hash of no user, and
 * every check that passes the prefix test adds one to the counter verifications() returns.
 */
#include "core/base/passwords.h"

#include "core/base/service_registry.h"

#include <sodium.h>

#include <stdexcept>

namespace passwords
{

namespace
{

// Incremented by verify for each value that passes isHash, so the checks verifyDummy makes count
// as well.
int verificationCount = 0;

// The hash of a random text no one knows, with the program's cost.
constexpr char kDummyHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$dL2ThypYdGVdwEkMwJfB0A$+viKWPAgxIx7xMlsFL7VS7tUdOggWTI64ULqTlUPTgM";
static_assert(crypto_pwhash_OPSLIMIT_INTERACTIVE == 2 && crypto_pwhash_MEMLIMIT_INTERACTIVE == 64u << 20,
              "the program's cost (Servizi::costoHashPassword) is libsodium's interactive one");

void initSodium()
{
    // The static runs sodium_init once; a failure is remembered, so every later call throws too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium non inizializzabile");
}

QString hashWithCost(const QByteArray &utf8, const CostoHashPassword &costo)
{
    initSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), costo.passaggi,
                          costo.memoria) != 0)
        throw std::runtime_error("crypto_pwhash_str: memoria insufficiente");
    return QString::fromLatin1(out);
}

// The stand-in hash with the cost hash() uses now: the constant at the program's cost, else one
// made once (of random bytes) for the other cost.
QString dummyHash()
{
    const CostoHashPassword costo = SERVIZI().costoHashPassword;
    // The cost of a default-built Servizi, the one kDummyHash was made with; a lower cost set by
    // tests falls through to a hash made here.
    const CostoHashPassword pieno = Servizi{}.costoHashPassword;
    if (costo.passaggi == pieno.passaggi && costo.memoria == pieno.memoria)
        return QString::fromLatin1(kDummyHash);
    static CostoHashPassword fattoPer{0, 0};
    static QString fatto;
    // Made on first use and again whenever the cost changes. For example, a switch to {1, 8 MiB}
    // costs one hashing of random bytes, and later calls at that cost reuse it.
    if (fatto.isEmpty() || fattoPer.passaggi != costo.passaggi || fattoPer.memoria != costo.memoria) {
        initSodium();
        QByteArray casuale(32, Qt::Uninitialized);
        randombytes_buf(casuale.data(), size_t(casuale.size()));
        fatto = hashWithCost(casuale, costo);
        fattoPer = costo;
    }
    return fatto;
}

} // namespace

QString hash(const QString &password)
{
    return hashWithCost(password.toUtf8(), SERVIZI().costoHashPassword);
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
    // A value without the prefix is compared as clear text and leaves the counter unchanged.
    return isHash(stored) ? verify(stored, password) : stored == password;
}

bool verifyDummy(const QString &password)
{
    // The result is ignored; only the time taken and the counter matter.
    verify(dummyHash(), password);
    return false;
}

int verifications()
{
    return verificationCount;
}

} // namespace passwords
