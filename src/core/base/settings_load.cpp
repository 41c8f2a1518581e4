/*
 * Loads the settings through LEGGI_IMPOSTAZIONI and writes a log line for each name reported as
 * not valid.
 */
#include "core/base/settings_load.h"

#include "core/base/log.h"
#include "core/base/settings.h"

bool CARICA_IMPOSTAZIONI()
{
    QStringList nonValidi;
    const bool ok = LEGGI_IMPOSTAZIONI(nonValidi);
    for (const QString &nome : nonValidi)
        SCRIVI_LOG(QStringLiteral("[U_IMPOSTAZIONI] Valore non valido per ") + nome, QStringLiteral(".log"));
    return ok;
}
