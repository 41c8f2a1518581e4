// zup_archive_template sqlite|server <folder>: upgrades the archive the test programs copy (the
// SQLite file, or the schema on the test server) into <folder>. The test command runs it once,
// before the tests that use it; without a test server, "server" does nothing.

#include "support/testdb.h"
#include "support/upgraded_archive.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("sqlite") && args[1] != QLatin1String("server"))) {
        std::fprintf(stderr, "uso: zup_archive_template sqlite|server <cartella>\n");
        return 2;
    }
    const bool server = args[1] == QLatin1String("server");
    if (server && !testdb::serverAvailable()) {
        std::printf("nessun server di prova: nessuno schema da preparare\n");
        return 0;
    }
    try {
        testdb::UpgradedArchive::makeTemplate(server ? db::Backend::MariaDB : db::Backend::SQLite, args[2]);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
