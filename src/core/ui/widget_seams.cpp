#include "core/ui/widget_seams.h"

#include "core/admin/settings_dialogs_logic.h"
#include "core/base/busy_cursor.h"
#include "core/base/file_modes.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/data/sql_query.h"
#include "core/session/data_module.h"
#include "core/ui/label_printer.h"
#include "core/ui/message_boxes.h"
#include "core/ui/override_cursor.h"
#include "core/ui/standard_icons.h"
#include "core/ui/test_query_window.h"
#include "core/ui/window_placement.h"
#include "platform/db/dataset_model.h"
#include "platform/report/output.h"
#include "platform/report/report.h"

#include <QPrinterInfo>

void installaInterfacciaGrafica()
{
    IMPOSTA_NOTIFICA_PREDEFINITA([] { return std::make_unique<NotificaMessageBox>(); });
    db::DataSetModel::setErrorReporter([](const QString &messaggio) { NOTIFICA().error(messaggio); });
    IMPOSTA_INDICATORE_ATTESA(std::make_unique<CursoreApplicazione>());
    IMPOSTA_FINESTRA_TEST_QUERY(mostraFinestraTestQuery);
    IMPOSTA_STAMPANTE_ETICHETTE(apriStampanteEtichette);
    IMPOSTA_STAMPANTI_SISTEMA([] { return QPrinterInfo::availablePrinterNames(); });
    IMPOSTA_FIGURE_MODULO_DATI(figureStandard);
    installaPosizioneFinestre();
    // Print-outs saved as PDF hold names and addresses: the modes of the archive's files.
    report::setPdfFileCreator(CREA_FILE_DATI);
    // A print-out's preview window, or its printer.
    SERVIZI().stampaReport = [](report::Report &r, bool stampa) {
        if (stampa)
            return r.Print();
        r.PreviewModal();
        return true;
    };
}
