#pragma once
// Re-planning and maintenance of reservations: arrived copies taken back when the stock does
// not cover them, ordered reservations put back when the open orders do not cover them, an
// arrived copy moved from one pupil to another, open order quantities spread over waiting
// reservations, supplier orders reconciled with the documents that followed them, and a few
// answers about a pupil or a title. The school data module forwards its methods here.

#include "reservations/engine.h"

// Takes back the newest arrived reservations that the stock does not cover; result the
// balance, or its absolute value when it was negative.
double CORREGGI_PRENOTAZIONI_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo);
// The newest arrived reservations of a title put back to waiting, one a missing copy; for a
// caller that holds the title and has computed its balance.
void RIMETTI_IN_ATTESA_ARRIVATE(db::Database &db, int libro, double mancanti);
// The same for many titles (each with its missing copies), one read and a few writes for all.
void RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(db::Database &db, const QHash<int, double> &mancanti);

// Puts ordered reservations back to state 0 when the open supplier-order lines do not cover
// them; result the excess, 0 when none.
double RIALLINEA_PRENOTAZIONI_ORDINATE(db::Database &db, int libro);

// Moves an arrived copy of the title from the giving pupil to the receiving one. Result 1.
int RIASSEGNA_COPIA_ARRIVATA(db::Database &db, int ricevente, int cedente, int libro);

// The open order lines of a title, as the order distribution reads them.
struct RIGHE_ORDINE_LIBRO {
    double residuo = 0; // the sum of their QTA
    int righe = 0;
    int COD_DOCUMENTO = 0; // the last line's order
    QDate MOVIM_DATA;      // and its date
};
RIGHE_ORDINE_LIBRO LEGGI_RIGHE_ORDINE_LIBRO(db::Database &db, int libro);
// The same of many titles in one read; titles without order lines are missing.
QHash<int, RIGHE_ORDINE_LIBRO> LEGGI_RIGHE_ORDINE_LIBRI(db::Database &db, const QList<int> &libri);

// Spreads the remaining order quantity of one title over its waiting reservations (one
// transaction); returns the quantity left.
double ASSEGNA_ORDINE_LIBRO(db::Database &db, int libro, const RIGHE_ORDINE_LIBRO &ordini);

// "Smistamento ordini": every title with waiting reservations, one transaction a title.
// Returns the titles re-planned.
int SMISTA_ORDINI_PRENOTAZIONI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});

// Fills QTA_ARRIVATA of the pupil's multi-copy reservations from free stock. Result 1.
int AGGIORNA_QTA_ARRIVATA_CLIENTE(db::Database &db, int cliente);

// Recomputes ANNULLATO of customers (0: all): true for an account with reservations. Result the
// accounts changed; the progress text is "<code> : <count>", each to 5 digits.
int AGGIORNA_ANNULLATO_CLIENTI(db::Database &db, int cliente,
                               const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});

// Shows, one message each, the other pupils waiting for the titles of a document (booking
// date and the line's description). 0 when the document has no line, else 1.
int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db::Database &db, int documento, int cliente);

// The sections of a school that adopt a title in a course and class year ("2.ABD"); result the
// rows, 0 with an empty text when none.
int ELENCA_SEZIONI_ADOZIONE(db::Database &db, int libro, int scuola, QString &testo, int corso, int anno);

// "Verifica degli ordini al Fornitore": closes supplier-order lines covered by later delivery
// notes and invoices (one article, or all with 0), then the orders whose lines are all closed.
void QUADRA_ORDINI_FORNITORE(db::Database &db, int articolo,
                             const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});
