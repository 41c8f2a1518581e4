#pragma once
// Article labels printed on a printer, one page a label (installed as the label printer of
// APRI_STAMPANTE_ETICHETTE).

#include "core/services/barcodes.h"

#include <memory>

class QPrinter;

// The queue at the index held in STAMPANTE_ETICHETTE, else the default one. Null after
// telling the user when there is no such printer.
std::unique_ptr<UscitaEtichette> apriStampanteEtichette();
// Labels printed on a printer the caller has set up (a queue or a PDF file).
std::unique_ptr<UscitaEtichette> APRI_STAMPANTE_ETICHETTE(std::unique_ptr<QPrinter> stampante);
