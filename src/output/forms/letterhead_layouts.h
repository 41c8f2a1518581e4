#pragma once
// The company letterhead of the document print-outs, placed by the ZUPCOD column of the
// document's company: logo size and place, which company lines show and how the text lines up,
// the left page margin and whether the lines' code column prints. One table serves the invoice,
// the fee note and the delivery note; a company without a row of its own gets the usual layout.

#include "platform/report/listing.h"

#include <QList>

namespace stampa
{

// The print-out the letterhead is for (the packing list takes the delivery note's; the deferred
// invoice has no company layouts of its own yet and takes the usual one).
enum class Modulo { Fattura, Parcella, Differita, Ddt };

// The company lines a letterhead can show.
enum class VoceDitta { RagSoc2, Indirizzo, Citta, TelFax, CodiceFiscale, PartitaIva, Cciaa, Email, Pec, Web };

struct Impaginazione {
    report::LogoPlace logo = report::LogoPlace::Right;
    double logoLarghezza = 55, logoAltezza = 22; // millimetres
    Qt::Alignment allineamento = Qt::AlignLeft;
    double corpoNome = 13, corpoRighe = 8; // points
    QList<VoceDitta> voci;                 // in print order
    double margineSinistro = 10;           // millimetres
    bool codice = true;                    // the lines' code column and its "Codice" caption
};

// The placing for a company's ZUPCOD on a print-out.
Impaginazione IMPAGINAZIONE_INTESTAZIONE(int zupcodDitta, Modulo modulo);

// The letterhead of company `ditta` as its ZUPCOD places it; empty for a company whose ZUPCOD is
// 1011. At installation 1999 the invoice's e-mail and web lines take the "Eurostile LT Std Ext
// Two" face.
report::Letterhead INTESTAZIONE_DOCUMENTO(int ditta, int zupcodDitta, Modulo modulo);

} // namespace stampa
