#include "app/startup.h"

#include "accounts/posting.h"
#include "core/admin/register.h"
#include "core/base/log.h"
#include "core/shell/commands.h"
#include "core/ui/widget_seams.h"
#include "output/einvoice_writer.h"
#include "platform/db/database.h"
#include "platform/report/log.h"
#include "platform/spreadsheet/xlsx_writer.h"

void PREPARA_PROGRAMMA()
{
    installaInterfacciaGrafica();
    // What the database, report and spreadsheet layers note (journal fallback, bar codes not
    // printed, texts cut) goes to the program's event log.
    const auto registra = [](const QString &riga) { SCRIVI_LOG(riga, QStringLiteral(".log")); };
    db::setLogSink(registra);
    report::setLogSink(registra);
    spreadsheet::setLogSink(registra);
    REGISTRA_FINESTRE_AMMINISTRAZIONE();
    REGISTRA_SOTTOSISTEMI();
    // Posting gives a public body's document its e-invoice row before its due dates.
    contabilita::impostaPreparazionePA(fatturapa::PREPARA_DOCUMENTO_PA);
}
