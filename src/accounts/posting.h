#pragma once
// Posting a document into its account card (TB_SCHEDARIO): the card created once per document
// with its protocol number and due dates, or its totals recomputed from the document's lines and
// costs. Each posting is one transaction (the card, its due dates, the document's columns); a
// failure stores none of it. No window and no message of its own; a message of the due dates is
// shown once the transaction has ended.
//
//   contabilita::Quadrature q;
//   q.DOCUMENTO_ESISTENTE = false;   // a new document: its card is created
//   q.CODICE_DOCUMENTO = codice;
//   const int scheda = q.QUADRA_DOCUMENTO(tipo);

#include "core/records/records.h"

#include <QList>
#include <QString>

namespace contabilita
{

// What an installation posts and how: the one table of installation variants of posting.
struct PoliticaQuadrature {
    QList<int> tipiCreazione;          // types a card is created for
    bool creaSeContabilizzato;         // ... or any type whose FLAG_CONTABILIZZATO is 1
    QList<int> tipiPostati;            // types besides the invoice (by its type's flag) that post
    bool bancaPredefinita;             // new cards take the company's default bank
    bool centroCosto;                  // cost centre from the party, "LAB" on a customer's invoice
    bool incassoSenzaIva;              // no VAT on collection costs
    bool pagatoDaRiba;                 // a customer's deferred-invoice card paid by the term's RIBA
    bool quantitaMenoTara;             // line quantity less tare × deposit
    int decimaliRighe;                 // line totals rounded at these decimals; -1: CIFRE_DECIMALI
    bool righeNonArrotondate;          // line totals unrounded
    bool differitaSenzaArrotondamento; // deferred-invoice lines summed as they come
    bool trasportoDaDdt;               // a deferred invoice takes its notes' transport
    bool containers;                   // returnable containers and whole-unit rounding to the nearest
};
PoliticaQuadrature politicaQuadrature(int installazione);

// DAREAVERE of a new card for the party kind and document type; 0 when the column stays empty.
int dareAvere(const QString &cliFor, int tipo);

class Quadrature
{
  public:
    bool DOCUMENTO_ESISTENTE = false;
    int CODICE_DOCUMENTO = 0;
    SCH_ANAGRAFICA ANAGRAFICA_DOCUMENTO; // code 0: the account of the document's COD_ANAG
    int CODICE_SCHEDA = 0;               // out: the card found on re-posting

    // Posts CODICE_DOCUMENTO (of its own type tipo); returns the card created or updated, 0 when
    // nothing was posted.
    int QUADRA_DOCUMENTO(int tipo);

    // The lines' VAT and taxable; returns their sum.
    double CALCOLA_TOTALI_RIGHE(int documento, double sconto, double &iva, double &imponibile);
    // A deferred invoice's VAT and taxable from its delivery notes and own costs; returns the
    // document total less VAT.
    double CALCOLA_TOTALI_DIFFERITA(int fattura, double &iva, double &imponibile);
    // Create the card (once per document); return its code, 0 when nothing was created.
    int CREA_SCHEDA_DOCUMENTO(int documento);
    int CREA_SCHEDA_DIFFERITA(int documento);

  private:
    struct Testata;
    struct Totali;
    int quadra(int tipo);
    int creaSchedaDocumento(int documento);
    int creaSchedaDocumento(const Testata &t);
    int creaSchedaDifferita(int documento);
    int creaSchedaDifferita(const Testata &t);
    // conRighe: the lines the totals read and the payment term come in the same read.
    bool leggiTestata(int documento, Testata &t, bool conRighe = false);
    Totali totaliDocumento(const Testata &t);
    Totali totaliDifferita(const Testata &t);
    int creaScheda(const Testata &t, const Totali &totali, bool differita);
    int schedaEsistente(int documento);
    int m_risultato = 0;
};

} // namespace contabilita
