#pragma once
// TFRM_STAMPA_ETICHETTA_DOCUMENTO: the tag label of a document, 43 x 25 mm, with the EAN-8 of its
// code, its title, its delivery date and its account, on the label printer STAMPANTE_ETICHETTE.

#include "core/records/records.h"
#include "platform/report/report.h"

#include <functional>
#include <memory>

class TFRM_STAMPA_ETICHETTA_DOCUMENTO
{
  public:
    // The report's printer is the index held in STAMPANTE_ETICHETTE.
    TFRM_STAMPA_ETICHETTA_DOCUMENTO();
    ~TFRM_STAMPA_ETICHETTA_DOCUMENTO();

    int COD_DOCUMENTO = 0; // the document whose label is printed
    SCH_ANAGRAFICA ANAGRAFICA;

    // Builds the label from the document's row; null, after telling the user, when its code does
    // not fit an EAN-8.
    report::Report *QR_STAMPA();
    // The preview (SERVIZI().stampaReport); false when there was nothing to show.
    bool Preview();

    int Stampante = -1; // the printer index; -1: the default printer

  private:
    std::unique_ptr<report::Report> m_report;
};

// The caller's protocol: the label of a document for an account, previewed.
bool STAMPA_ETICHETTA_DOCUMENTO(int codiceDocumento, const SCH_ANAGRAFICA &anagrafica);
