#pragma once
// Posting a document into its account card (TB_SCHEDARIO): the card created once per document
// with its protocol number and due dates, or its totals recomputed from the document's lines and
// costs. Each posting is one transaction (the card, its due dates, the document's columns); a
// failure stores none of it. No window of its own; a message of the due dates, and the list of
// the party's earlier documents whose interrupted posting it completed first, are shown once the
// transaction has ended.
//
//   contabilita::Quadrature q;
//   q.DOCUMENTO_ESISTENTE = false;   // a new document: its card is created
//   q.CODICE_DOCUMENTO = codice;
//   const int scheda = q.QUADRA_DOCUMENTO(tipo);

#include "accounts/due_dates.h"
#include "core/records/records.h"
#include "documents/document.h"
#include "documents/pending_postings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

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
    // Post only a document still awaiting its posting (its save's posting did not run).
    bool SOLO_IN_ATTESA = false;
    bool IN_ATTESA = false; // out: the document was awaiting its posting
    // The date the invoice was received, written on a card this posting creates (invalid: none).
    QDate RICEVIMENTO_DATA;
    // The cash-book window follows the commit for a card this posting creates paid: its payment is
    // marked in the posting's transaction (a program ended before the window's confirmation is
    // named at the next start). A card the start's completion creates paid gets no window: its
    // payment is named in the completion's message.
    bool PRIMANOTA_SEGUE = false;
    // out: what the due dates are made from changed, but they were kept (one is paid, or only
    // presented ones held them)
    ScadenzeBloccate SCADENZE_FISSATE = ScadenzeBloccate::Libere;
    // out: the documents awaiting their posting that this posting completed (with SOLO_IN_ATTESA,
    // this one; and a party's earlier documents, posted first for its carried rounding)
    QList<documenti::DocumentoDaContabilizzare> COMPLETATI;
    // out: the document is no longer stored (deleted by another workstation): nothing was posted
    bool CANCELLATO = false;

    // Posts CODICE_DOCUMENTO (of its own type tipo); returns the card created or updated, 0 when
    // nothing was posted.
    int QUADRA_DOCUMENTO(int tipo);
    // Posts the document as its save has just stored it (the value holds what the archive holds),
    // without reading it again; CODICE_DOCUMENTO becomes its code.
    int QUADRA_DOCUMENTO(const documenti::Documento &documento);

    // The figures' VAT and taxable (the document's summary); returns their sum.
    double CALCOLA_TOTALI_RIGHE(int documento, double sconto, double &iva, double &imponibile);
    // A deferred invoice's VAT and taxable from its figures, after taking its notes' transport;
    // returns the taxable plus stamp duty.
    double CALCOLA_TOTALI_DIFFERITA(int fattura, double &iva, double &imponibile);
    // Create the card (once per document); return its code, 0 when nothing was created.
    int CREA_SCHEDA_DOCUMENTO(int documento);
    int CREA_SCHEDA_DIFFERITA(int documento);

  private:
    struct Testata;
    struct Totali;
    int quadra(int tipo);
    int creaInUnaTransazione(int (Quadrature::*crea)(int), int documento);
    int creaSchedaDocumento(int documento);
    int creaSchedaDocumento(const Testata &t);
    int creaSchedaDifferita(int documento);
    int creaSchedaDifferita(const Testata &t);
    // conTermine: the payment term comes in the same read.
    bool leggiTestata(int documento, Testata &t, bool conTermine = false);
    // The card's totals from the document's figures, with the carried rounding and containers.
    Totali totali(const Testata &t, bool differita);
    int creaScheda(const Testata &t, const Totali &totali, bool differita);
    // An existing card takes the document's figures, number, date, term and agent.
    int riposta(const Testata &t, int scheda, bool differita);
    void preparaPA(const Testata &t);
    int schedaEsistente(int documento);
    // At the document's first posting (no place yet): a card under its code of another party or
    // kind, 0 when none.
    int schedaAltrui(const Testata &t);
    // Gives the document its place in its party's chain when it holds none, or a new one in the
    // chain of the party it moved to.
    void prendiPosto(Testata &t, bool differita);
    int m_risultato = 0;
    // Posting one of the party's other awaiting documents first: not the others again.
    bool m_soloQuesto = false;
    // The document as stored, given by the caller; nullptr: read by its code.
    const documenti::Documento *m_documento = nullptr;
};

// Completes the postings that did not run after their documents were saved (the program ended
// in between): every document awaiting its posting, or only documento (and, for a carried
// rounding, its party's earlier ones). Each is posted once, in a transaction of its own, in code
// order, whichever workstation gets there first; the user is told which documents were completed
// (and which could not be), also those a start ended before its message completed, each document
// by one workstation only. Returns the documents told here.
QList<documenti::DocumentoDaContabilizzare> COMPLETA_CONTABILIZZAZIONI(int documento = 0);
// Tells the user which documents' interrupted postings were completed and not yet told (nothing
// when none), then clears their marks; returns them.
QList<documenti::DocumentoDaContabilizzare> avvisaCompletati();
// Runs f after each posting COMPLETA_CONTABILIZZAZIONI completes, with the number of documents
// completed so far (tests end the program there); empty: none.
void impostaDopoCompletamento(std::function<void(int)> f);

} // namespace contabilita
