#pragma once
// The current company's letterhead as the print-outs show it: name, second name, address, town,
// phone and fax, tax code, VAT number, e-mail and the logo.

#include "platform/report/report.h"

#include <QString>

struct INTESTAZIONE_DITTA {
    QString RAGSOC;
    QString RAGSOC2;
    QString FINDIRIZZO; // street and number
    QString FISC_02;    // postcode, town and province
    QString S_TFX;      // phone and fax line
    QString CF;
    QString P_PIVA; // "P.IVA : " and the number
    QString EMAIL;  // " @e-mail : " and the address
    QString LOGO;   // path of the logo, with "/" separators
};

// The letterhead of the current company (IMPOSTAZIONI.CODICEDITTA); empty when it cannot be read.
INTESTAZIONE_DITTA LEGGI_INTESTAZIONE_DITTA();

// Prints the letterhead at the top left of the band, the logo (when it loads) at the right of
// `larghezza`; returns the height used.
double STAMPA_INTESTAZIONE_DITTA(report::Band &band, const INTESTAZIONE_DITTA &ditta, double larghezza,
                                 bool conLogo = true);
