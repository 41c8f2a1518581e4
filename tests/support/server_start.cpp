/*
 * Sets up the server side of a test start: one function makes the upgraded server archive and
 * registry flags, the other writes the registry keys that send an installation's start to that
 * server.
 */
#include "support/server_start.h"

#include "core/base/settings.h"
#include "core/session/data_module.h"
#include "platform/registry/registry.h"
#include "support/upgraded_archive.h"

namespace testdb
{

std::unique_ptr<TestDatabase> preparedServer(db::Backend backend)
{
    // Settings are reset and given installation code 1000 before the copy, because the copy and
    // its flags are made for that installation; they are reset again only once both are done.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    auto server = UpgradedArchive::copyFor(backend, TAccesso_dati::NOME_ARCHIVIO);
    db::Database::close(TAccesso_dati::NOME_ARCHIVIO);
    UpgradedArchive::copyFlagsFor(backend);
    IMPOSTAZIONI = ZUP_Setting();
    return server;
}

void pointSettingsAtServer(db::Backend backend, const db::ConnectionParams &p,
                           const QString &installationCode)
{
    Registry &reg = Registry::currentUser();
    const QString cliente = RegKeys::Cliente + installationCode;
    // Direct access keeps its values under the installation's own client key. ODBC writes only the
    // access kind there and puts database, user and password under the shared ODBC key, with no
    // host or port.
    if (backend == db::Backend::MariaDB) {
        reg.writeString(cliente, QStringLiteral("TIPO_DATABASE"), QStringLiteral("2"));
        reg.writeString(cliente, QStringLiteral("MYSQL_SERVER"), p.host);
        reg.writeString(cliente, QStringLiteral("MYSQL_PORTA"), QString::number(p.port));
        reg.writeString(cliente, QStringLiteral("MYSQL_DATABASE"), p.database);
        reg.writeString(cliente, QStringLiteral("MYSQL_UTENTE"), p.user);
        reg.writeString(cliente, QStringLiteral("MYSQL_PASSWORD"), p.password);
    } else {
        reg.writeString(cliente, QStringLiteral("TIPO_DATABASE"), QStringLiteral("1"));
        reg.writeString(RegKeys::Odbc, QStringLiteral("DATABASE"), p.database);
        reg.writeString(RegKeys::Odbc, QStringLiteral("UID"), p.user);
        reg.writeString(RegKeys::Odbc, QStringLiteral("PWD"), p.password);
    }
    // Flushes the keys to storage before the caller's start reads them.
    reg.sync();
}

} // namespace testdb
