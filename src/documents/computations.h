#pragma once
// Figures of a stored document: the VAT summary per VAT code, the totals and the quantities per
// unit of measure, the VAT breakdown of print-outs, the rounding of invoice totals to whole units
// carried into the party's next invoice, the total of an account card, returnable containers,
// the accounting detail rows of a card, the delivery notes of a deferred invoice, the text of a
// cash-book payment and the number of a document as printed.
// The routines read and write the main archive ("ARCHIVIO_DATI") with bound values, keep no state
// and show no message; database errors reach the caller. Amounts are computed in double
// precision with the rounding primitives of core/services/amounts.h.

#include "core/records/records_documents.h"
#include "core/services/amounts.h"
#include "documents/figures.h"

#include <QDate>
#include <QString>

namespace documenti
{

// Appends the VAT summary of the document's figures (figures.h) to insieme (merged by VAT code,
// never cleared): its lines (types 1, 4, 21, 31, 90, 91; types 5, 15 and 16 the lines of their
// delivery notes), transport, collection and sundry costs, general expenses and contribution, the
// gifts' row, each row rounded once. riga: the last line computed.
void CALCOLA_RIEPILOGO_IVA_DOCUMENTO(int documento, int tipo, INSIEME_IVA &insieme,
                                     double scontoIncondizionato, RECORD_CALCOLO_RIGA &riga);

// The same for a stored document, its type and unconditional discount read from its header;
// nothing is added when the document does not exist.
void CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(int documento, INSIEME_IVA &insieme, RECORD_CALCOLO_RIGA &riga);

// The totals of the document's goods, from its figures (figures.h) without the header's costs:
// the taxable and VAT of its VAT rows, each rounded once, and their sum; returns the total
// quantity of its own lines, unita their quantities per unit. trasportoIvato: the transport with
// VAT at the rate of its own VAT code.
double CALCOLA_TOTALI_DOCUMENTO(const Documento &d, double &totaleIva, double &totaleImponibile,
                                double &totaleDocumento, double &trasportoIvato, ELENCO_UNITAMISURA &unita);
// The same for a stored document, read once through the store (a document that does not exist
// gives zeros).
double CALCOLA_TOTALI_DOCUMENTO(int documento, double &totaleIva, double &totaleImponibile,
                                double &totaleDocumento, double &trasportoIvato, ELENCO_UNITAMISURA &unita);

// Adds the amounts to the element of the VAT code, or appends one (counting it in conteggio).
void AGGIUNGI_DETTAGLIO_IVA(ElencoDettIva &elenco, int &conteggio, int codiceIva, double iva,
                            double imponibile);

// valore + valore / 100 * percentuale when flag, else 0.
double AGGIUNGI_PERCENTUALE(bool flag, double percentuale, double valore);

// Rounds totale to whole units (installation 1118: to the nearest unit) and records the cut
// part r in the document's IMPORTO_ARROTONDAMENTO; totale becomes totale adjusted by r as the
// card applies it (− r, 1118 + r), so the two always agree. Returns r.
double ARROTONDA_TOTALE_DOCUMENTO(int documento, double &totale);
// The rounding carried into the document from the party's card of the highest lower place in
// the party's chain, fixed the first time.
double LEGGI_ARROTONDAMENTO_PRECEDENTE(int documento);
// The card's adjustment for carried rounding: carried − own, the carried value with its sign
// (1118: own − carried); 0 unless the party's flag is set.
double CALCOLA_ARROTONDAMENTO_RIPORTATO(int documento, int flagArrotondamento, double arrotondamento);
// The amount of the card: taxable less withholding with the rounding adjustment, plus VAT unless
// the VAT is paid by the public body.
double CALCOLA_TOTALE_SCHEDARIO(const SCH_SCHEDARIO &scheda, int flagArrotondamento);
// True when the party's FLAG_ARROTONDAMENTO asks for carried rounding.
bool arrotondamentoRiportato(int flagArrotondamento);

// Installation 1118: amount + containers delivered − returned (added to the two values);
// elsewhere the amount unchanged. A deferred invoice's containers are those of the delivery notes
// it bills (its bollette as the caller read them).
double CALCOLA_VUOTI_DOCUMENTO(const Documento &documento, double &consegnati, double &resi, double importo);

// "PAGATO <amount> il <date>[ ; Assegno #n#][; conto <account>]" for a cash-book entry.
void DESCRIVI_PAGAMENTO_REGISTRAZIONE(int registrazione, QString &testo);

// The number as printed: alone before 2013, else number + suffix + "/" + year.
void FORMATTA_NUMERO_DOCUMENTO(const QString &numero, const QString &suffisso, QString &testo,
                               const QDate &data);

// --- Shared by the summary and the account card, so the two agree ---

// A commission invoice (COD_VETTORE and N_COLLI 1000) holds no costs.
bool fatturaProvvigioni(int codVettore, int nColli);

// Sundry costs: code 10 (1118: 11) at that code's rate; "RIVALSA" outside VAT under code 0.
struct SpeseVarie {
    int codiceIva = 0;
    double imponibile = 0;
    double iva = 0;
};
SpeseVarie CALCOLA_SPESE_VARIE(double spVarie, const QString &descrizione);

// Transport under its own VAT code: entered with VAT, split at that code's rate (the taxable
// rounded to 2 decimals, the VAT the rest); otherwise the amount and its VAT at that rate.
SpeseVarie CALCOLA_SPESE_TRASPORTO(double trasporto, bool ivato, int codiceIva);

// General expenses and contribution of the document (its figures'); fees: the taxable of the
// lines the summary chooses for the document and type.
SpeseGenerali CALCOLA_SPESE_GENERALI(int documento, int tipo);

} // namespace documenti
