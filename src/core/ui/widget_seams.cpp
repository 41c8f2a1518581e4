/*
 * Wires the widget implementations into the hooks used by the logic: the notifier, the data-set
 * error reporter, the wait indicator, the SERVIZI() entries and window placement.
 */
#include "core/ui/widget_seams.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/ui/label_printer.h"
#include "core/ui/message_boxes.h"
#include "core/ui/override_cursor.h"
#include "core/ui/standard_icons.h"
#include "core/ui/test_query_window.h"
#include "core/ui/window_placement.h"
#include "platform/db/dataset_model.h"
#include "platform/report/report.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPrinterInfo>
#include <QUrl>

void installaInterfacciaGrafica()
{
    // A factory is installed rather than an instance, so each notifier is made when it is first
    // needed.
    IMPOSTA_NOTIFICA_PREDEFINITA([] { return std::make_unique<NotificaMessageBox>(); });
    db::DataSetModel::setErrorReporter([](const QString &messaggio) { NOTIFICA().error(messaggio); });
    IMPOSTA_INDICATORE_ATTESA(std::make_unique<CursoreApplicazione>());
    Servizi &servizi = SERVIZI();
    servizi.mostraQuery = mostraFinestraTestQuery;
    servizi.stampanteEtichette = apriStampanteEtichette;
    servizi.stampantiDisponibili = [] { return QPrinterInfo::availablePrinterNames(); };
    servizi.figureModuloDati = figureStandard;
    servizi.apriLettera = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    servizi.terminaProgramma = [] { QCoreApplication::quit(); };
    // installaPosizioneFinestre guards itself, so calling this function again adds no second
    // filter.
    installaPosizioneFinestre();
    // A print-out's preview window, or its printer.
    servizi.stampaReport = [](report::Report &r, bool stampa) {
        // When printing, the report's own result is returned. A preview is modal and always counts
        // as done.
        if (stampa)
            return r.Print();
        r.PreviewModal();
        return true;
    };
}
