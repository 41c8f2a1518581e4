#include "app/startup.h"

#include "core/admin/register.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/shell/commands.h"
#include "core/ui/widget_seams.h"
#include "platform/db/database.h"
#include "platform/files/safe_files.h"
#include "platform/report/log.h"
#include "platform/spreadsheet/xlsx_writer.h"

void PREPARA_PROGRAMMA()
{
    installaInterfacciaGrafica();
    // The work folders of instances that ended without removing them (killed, a crash).
    files::removeLeftoverFolders();
    // What the database, report and spreadsheet layers note (journal fallback, bar codes not
    // printed, texts cut) goes to the program's event log.
    const auto registra = [](const QString &riga) { SCRIVI_LOG(riga, QStringLiteral(".log")); };
    db::setLogSink(registra);
    report::setLogSink(registra);
    spreadsheet::setLogSink(registra);
    REGISTRA_FINESTRE_AMMINISTRAZIONE();
    REGISTRA_SOTTOSISTEMI();
}

bool SERVIZI_PRONTI()
{
    const QStringList mancanti = SERVIZI_MANCANTI();
    if (mancanti.isEmpty())
        return true;
    const QString testo = QStringLiteral("Il programma non può partire: servizi non installati: %1.")
                              .arg(mancanti.join(QStringLiteral(", ")));
    SCRIVI_LOG(testo, QStringLiteral(".log"));
    NOTIFICA().error(testo);
    return false;
}
