/*
 * Reads the built-in credentials and the direct server's settings from the current user's
 * registry. Each one goes through impostazione, which gives a string value, or an integer value as
 * its decimal text, and otherwise writes the default and syncs before returning it. passwordAdmin
 * reads the same way but never writes anything. scriviServerDiretto writes the server's fields
 * back under the installation key and syncs once at the end.
 */
#include "core/base/login_credentials.h"

#include "core/base/settings.h"
#include "platform/registry/registry.h"

namespace credenziali
{

namespace
{

// The string value of a key; created with the default when missing.
QString impostazione(const QString &chiave, const QString &nome, const QString &predefinito)
{
    Registry &reg = Registry::currentUser();
    // When no string value is read, an integer value is tried next and given back as text, so a
    // setting stored either way reads the same.
    if (const auto valore = reg.readString(chiave, nome))
        return *valore;
    if (const auto numero = reg.readInteger(chiave, nome))
        return QString::number(*numero);
    // Missing both ways: the default is written and synced at once, so from then on the setting
    // sits in the settings file for the installation to change.
    reg.writeString(chiave, nome, predefinito);
    reg.sync();
    return predefinito;
}

} // namespace

QString passwordAdmin()
{
    // Read only: the default stays out of the settings file unless the user writes it there.
    Registry &reg = Registry::currentUser();
    if (const auto valore = reg.readString(RegKeys::Generale, QStringLiteral("PASSWORD_ADMIN")))
        return *valore;
    if (const auto numero = reg.readInteger(RegKeys::Generale, QStringLiteral("PASSWORD_ADMIN")))
        return QString::number(*numero);
    return QStringLiteral("admin");
}

ServerDiretto serverDiretto()
{
    const QString k = CHIAVE_INSTALLAZIONE();
    ServerDiretto s;
    s.host = impostazione(k, QStringLiteral("MYSQL_SERVER"), QStringLiteral("localhost"));
    bool ok = false;
    // An unreadable, zero or negative port falls back to 3306: "abc" or "0" give 3306, and " 3307
    // " gives 3307 after trimming.
    const int porta =
        impostazione(k, QStringLiteral("MYSQL_PORTA"), QStringLiteral("3306")).trimmed().toInt(&ok);
    s.port = ok && porta > 0 ? porta : 3306;
    s.database = impostazione(k, QStringLiteral("MYSQL_DATABASE"), QStringLiteral("contabilita"));
    s.utente = impostazione(k, QStringLiteral("MYSQL_UTENTE"), QStringLiteral("zup"));
    s.password = impostazione(k, QStringLiteral("MYSQL_PASSWORD"), QStringLiteral("zup1995"));
    return s;
}

void scriviServerDiretto(const ServerDiretto &s, bool conPassword)
{
    const QString k = CHIAVE_INSTALLAZIONE();
    Registry &reg = Registry::currentUser();
    reg.writeString(k, QStringLiteral("MYSQL_SERVER"), s.host);
    reg.writeString(k, QStringLiteral("MYSQL_PORTA"), QString::number(s.port));
    reg.writeString(k, QStringLiteral("MYSQL_DATABASE"), s.database);
    reg.writeString(k, QStringLiteral("MYSQL_UTENTE"), s.utente);
    // Without conPassword the stored password is left untouched, so saving the other fields never
    // overwrites it.
    if (conPassword)
        reg.writeString(k, QStringLiteral("MYSQL_PASSWORD"), s.password);
    reg.sync();
}

QString utenteAutomatico()
{
    return impostazione(CHIAVE_INSTALLAZIONE(), QStringLiteral("UTENTE_AUTOMATICO"),
                        QStringLiteral("utente"));
}

QString passwordAutomatica()
{
    return impostazione(CHIAVE_INSTALLAZIONE(), QStringLiteral("PASSWORD_AUTOMATICA"), QStringLiteral("1"));
}

} // namespace credenziali
