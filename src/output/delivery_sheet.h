#pragma once
// What the delivery-note and packing-list print-outs read: the document with its type, account,
// destination, carrier and transport data, and its lines with the columns as printed; the totals
// come from the document's figures. The document is read once through the store (TESTATA_DDT); the
// lines and the totals are taken from that value.

#include "documents/document.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace stampa
{

struct TestataDdt {
    bool trovata = false;
    int CODICE_DOC = 0;
    int COD_TIPO = 0;
    int COD_DITTA = 0;
    int zupcodDitta = 0;
    int OPZ_VALORIZZATO = 0;
    QString titolo, codSint; // "RESA" and "R" for a return of type 3
    bool rigaLegale = true;  // the transport-document legal reference line
    QString numero;
    QDate data;
    QString tipoAnagrafica;
    QString RAGSOC, NOMINATIVO, FISC_INDIRIZZO, FISC_LUOGO;
    QStringList destinazione;
    QString contatti, rigaCodici, codiceFornitore;
    QString CAUS_TRASP, N_COLLI, PESO, PORTO, ASPETTO, N_PALLETS;
    bool mezzoCedente = false, mezzoVettore = false, mezzoCessionario = false;
    QStringList vettore; // name and phone; address and town (the packing list: name and town)
    QString pagamento;
    QString testoStandard;
    // The packing list.
    double SP_TRASPORTO = 0;
    QString NOTE_C01, NOTE_C02;
    QString ordineWeb;
    QStringList corriere; // courier labels
    // The document as read: what the lines and the totals print.
    std::shared_ptr<const documenti::Documento> documento;
};

struct RigaDdt {
    QString CIB, DDR, StQTA, StPezzo, DPREZZO, sconti, StPARZIALE, DTOT_IMP, lotto, nota;
    double QTA = 0;
};

// The header; packing: the packing list's variants.
TestataDdt TESTATA_DDT(int documento, bool packing);
QVector<RigaDdt> RIGHE_DDT(int documento, const TestataDdt &t, bool packing);

// Taxable, VAT and total of the header's document, and its transport with VAT (the document's
// figures, CALCOLA_TOTALI_DOCUMENTO).
struct TotaliDdt {
    double imponibile = 0, iva = 0, totale = 0, trasportoIvato = 0;
};
TotaliDdt TOTALI_DDT(const TestataDdt &t);

} // namespace stampa
