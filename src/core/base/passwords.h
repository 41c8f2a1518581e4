#pragma once
// User passwords as argon2id hashes (libsodium crypto_pwhash_str), the form TB_UTENTI stores.

#include <QString>

namespace passwords
{

// The argon2id hash of a password, as text ("$argon2id$v=19$..."), with the cost of
// SERVIZI().costoHashPassword; throws std::runtime_error when libsodium cannot work (out of memory).
QString hash(const QString &password);
// True when the stored value is a hash made by hash().
bool isHash(const QString &stored);
// True when the typed password matches a stored hash; a stored value that is not a hash never
// matches here.
bool verify(const QString &stored, const QString &password);
// As verify, but an old clear stored value (not a hash) matches the identical text; callers
// that accept it replace it with hash(password).
bool matches(const QString &stored, const QString &password);

// Checks the password against a hash of no user, made with the cost of hash(): a name
// that is not there takes as long to refuse as a wrong password. Always false.
bool verifyDummy(const QString &password);
// How many hashes have been checked so far (verify and verifyDummy).
int verifications();

} // namespace passwords
