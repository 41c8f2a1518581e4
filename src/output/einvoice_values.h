#pragma once
// The values an electronic invoice is made of: what the reader gathers from the archive (the
// document, its lines, its VAT summary, the company, the customer, the due dates, the related
// documents) and the serializer turns into the file. Plain values: no query, no archive.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace fatturapa
{

// A VAT code as the file needs it: its rate, and the nature the resolver gives it.
struct CodiceIvaPA {
    int codice = 0;
    double aliquota = 0;
    QString natura;            // the resolver's nature (written only at rate 0)
    QString descrizioneNatura; // the TB_PA_NATURA description, for the summary panel
    QString descrizione;       // the code's own description (the document-level code's reference)
    bool esiste = false;       // the archive has the code
};

// The company (TB_DITTA).
struct DittaPA {
    QString nominativo, tel, fax, email, piva, cf, regime, via, nciv, cap, localita, prov;
};

// An intermediary or third party (TB_ANAGRAFICA).
struct SoggettoPA {
    QString ragsoc, nome, cognome, piva, cf, tel;
};

// The customer (TB_ANAGRAFICA) and its e-invoice fields.
struct ClientePA {
    int codice = 0;
    QString nominativo, piva, pivaNazione, cf, via, nciv, cap, localita, prov, pec, codiceDestinatario;
    QString cuu;     // the office code of a public body (the "CUU" tag of its notes)
    QString nazione; // the code (SIGLA) of the nation of the card's address
};

// A line of the document (a deferred invoice: of its delivery notes), with its article.
struct RigaPA {
    int documento = 0, ordine1 = 0, ordine2 = 0, articolo = 0, docProv = 0, moneta = 0, codiceIva = 0;
    QString descrizione, pezzo, codInterno, lotto;
    double qta = 0, qtaRimasta = 0, qtaVendita = 0, prezzo = 0, sc1 = 0, sc2 = 0, sc3 = 0, iva = 0,
           accisa = 0;
    double tara = 0; // the tare the line's deposits weigh, left out of the billed quantity
    bool sc1Lordo = false, ivaInclusa = false, omaggio = false, libera = false;
    QDateTime consegna;
    // the article
    QString ean, codInternoArticolo, categoria, titLinea2;
    int codiceCategoria = 0;
    double listino = 0;
    // the goods destination of the line's party: TipoDato, RiferimentoTesto, RiferimentoNumero
    QList<QStringList> destinazioni;
    QString titoloDdt;             // "n° .. del .." of the delivery note it comes from
    QString ddtImpianto, impianto; // installation 1133: the linked note and its party
};

// A related document: an order, contract, agreement, receipt (DatiOrdineAcquisto ...) or a
// related invoice. linea 0: no RiferimentoNumeroLinea; an invalid data: no Data.
struct RiferimentoPA {
    QString
        elemento; // DatiOrdineAcquisto, DatiContratto, DatiConvenzione, DatiRicezione, DatiFattureCollegate
    QString idDocumento;
    QDateTime data;
    int linea = 0;
    bool numItem = false;
    QString cup, cig;
};

// A delivery note of a deferred invoice.
struct DdtPA {
    int codice = 0;
    QString numero;
    QDateTime data;
};

// One row of the document's VAT summary as the summary computation gives it.
struct RiepilogoPA {
    int codiceIva = 0;
    double imponibile = 0;
    double imposta = 0;
    bool omaggi = false; // the row that takes the gifts' value off again
};

// A due date of the document's card.
struct PagamentoPA {
    QDateTime scadenza;
    double importo = 0;
    QString iban, abi, cab;
};

// The extra amounts of the header, as the summary computation takes them.
struct SpesePA {
    double trasporto = 0; // taxable of the transport
    int codiceTrasporto = 0;
    double incasso = 0;
    int codiceIncasso = 0;
    double varie = 0;    // sundry costs
    int codiceVarie = 0; // 0: "RIVALSA", outside VAT
    QString descrizioneVarie;
    double generali = 0;       // general expenses of a fee note
    double contributo = 0;     // pension fund contribution
    double baseContributo = 0; // fees plus general expenses
    double percentualeGenerali = 0;
    double percentualeContributo = 0;
    int codiceGenerali = 10; // general expenses and contribution
};

struct DatiFatturaPA {
    int documento = 0;
    int tipo = 0;
    bool differita = false;
    bool provvigioni = false; // a commission invoice: no cost lines
    QString tipoDocumento;    // TD01 ...
    QString descrizioneTipo;  // "Fattura", for messages
    QString numero;           // as written (installation variants applied)
    QString numeroDocumento;  // as stored
    bool lire = false;        // lines in lire (currency 2): read no further, no file
    QDateTime data;
    QString formato;     // FPA12 / FPR12
    QString esigibilita; // I / D / S
    QString causale;

    DittaPA ditta;
    bool conIntermediario = false;
    SoggettoPA intermediario;
    bool conTerzo = false;
    SoggettoPA terzo;
    ClientePA cliente;

    // VAT codes: those of the lines, the costs and the summary, and the document's own.
    QMap<int, CodiceIvaPA> codici;
    int codiceIvaDocumento = 0; // a document-level VAT code (0: none)

    std::vector<RigaPA> righe;
    double scontoIncondizionato = 0;
    SpesePA spese;
    double arrotondamento = 0; // the carried rounding line, with its sign
    double arrotondamentoCorrente = 0, arrotondamentoPrecedente = 0;
    double vuoti = 0; // installation 1118: containers
    double consegnati = 0, resi = 0;

    // Withholding, stamp duty
    bool ritenuta = false;
    double ritenutaImporto = 0, ritenutaPercentuale = 0;
    double bollo = 0;

    // Transport data
    QString mezzoTrasporto, causaleTrasporto, aspetto;
    int colli = 0;

    QString cup, cig;
    QList<RiferimentoPA> riferimenti;       // orders, contracts, agreements, receipts, related invoices
    QMap<int, RiferimentoPA> ordiniOrigine; // a deferred invoice: the source order of a line's docProv
    QList<DdtPA> ddt;

    QList<RiepilogoPA> riepilogo; // the summary computation's rows

    bool conScheda = false; // the document has an account card
    int scheda = 0;         // its code
    double imponibile = 0;  // the lines' taxable plus general expenses (the form's label)
    QString modalitaPagamento;
    QString descrizionePagamento; // the payment term's name, for messages
    QList<PagamentoPA> pagamenti;

    QStringList avvisi; // warnings the reader found (shown, not blocking)
};

} // namespace fatturapa
