#pragma once
// The margin analysis of a document: each line's net unit sale price against the net unit price
// of the article's latest load on or before the document's date (else its PREZZO_ACQ), with
// the totals of sales, purchases, margin and mark-up. A deferred invoice is analysed through the
// lines of its delivery notes. Lines whose article or brand is missing take no part.

#include <QList>
#include <QString>

namespace contabilita
{

struct RigaAnalisi {
    int COD_DOCUMENTO = 0; // the line's own document (a deferred invoice's delivery note)
    int COD_ARTICOLO = 0;
    QString DESCRIZIONE;
    QString MARCA;
    double QTA = 0;
    double vendita = 0;  // net unit sale price
    double acquisto = 0; // net unit purchase price
    QString Prezzo_C;
    QString Prezzo_A;
    QString percento;
};

struct AnalisiFattura {
    bool trovata = false;
    QString intestazione; // "   [COD_SINT] DESCRIZONE n° MOVIM_NUM del dd/mm/yyyy"
    QList<RigaAnalisi> righe;
    double totaleVendita = 0;
    double totaleAcquisto = 0;
    QString vendita;  // "Tot. Vendita :"
    QString acquisto; // "Tot. Acquisto :"
    QString ricavo;   // "Tot ricavo :"
    QString ricarico; // the mark-up, "... %"
};

// The mark-up text of a sale against a purchase: "100 %" without a purchase price.
QString RICARICO(double vendita, double acquisto);

// The analysis of one document; a code that names no document gives an empty analysis.
AnalisiFattura ANALIZZA_FATTURA(int documento);

} // namespace contabilita
