#pragma once
// The settings and archive the pictures of the commercial windows start from: installation 1000,
// company 1, user admin, amounts in euro to the cent, a copy of the upgraded SQLite archive with
// its own settings file and log folder.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "platform/registry/registry.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <memory>

namespace screenshots
{

inline std::unique_ptr<testdb::TestDatabase> archivioNegozio()
{
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    auto archivio = testdb::UpgradedArchive::copyFor(db::Backend::SQLite);
    Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    FORMATO_IMPORTI = s("#,##0.00");
    return archivio;
}

} // namespace screenshots
