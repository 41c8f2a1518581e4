#pragma once
// The cash book's store: a cash-book entry (TB_MOVIMENTI) as one typed value, and the only code
// that inserts, updates or deletes its rows or sets and clears the pointers to an entry
// (TB_SCHEDARIO.COD_PRIMANOTA, TB_SCADENZIARIO.COD_PRIMANOTA). The entries and pointers of a
// card's payments are written through the payment store (accounts/payment_store.h), which calls
// these routines under the card's lock. Every routine works on the connection it is given, within
// the caller's transaction (a routine of several statements in one of its own, joined to the
// caller's); a failed statement throws db::DbError.
//
// Keys of these tables, whose names mislead:
//   TB_MOVIMENTI.CODICE         the cash-book entry
//   TB_MOVIMENTI.COD_MOVIMENTO  the document (TB_DOCUMENTI.CODICE), not a line of TB_MOVIMENTO
//   TB_MOVIMENTI.COD_SCHEDARIO  the accounting card (TB_SCHEDARIO.CODICE)
//   TB_SCADENZIARIO.COD_DOCUMENTO  the accounting card, not the document

#include "documents/document.h"
#include "platform/db/database.h"

#include <optional>

namespace contabilita
{

inline const QString MSG_PAGAMENTO_GIA_REGISTRATO =
    QStringLiteral("Il pagamento è già registrato in prima nota (registrazione n. %1): non viene registrato "
                   "una seconda volta.");

// X(kind, column), the kinds of documents/document.h.
#define ZUP_COLONNE_PRIMANOTA(X)                                                                             \
    X(I, CODICE)                                                                                             \
    X(I, COD_ANAGRAFICA)                                                                                     \
    X(I, COD_VALUTA)                                                                                         \
    X(I, COD_MOVIMENTO)                                                                                      \
    X(T, TIPO_CLIENTE)                                                                                       \
    X(D, IMPORTO_IMPONIBILE)                                                                                 \
    X(D, IMPORTO_IVA)                                                                                        \
    X(T, DESCRIZIONE)                                                                                        \
    X(I, ORDINE)                                                                                             \
    X(I, TRASFERITO)                                                                                         \
    X(I, FLAG_EU)                                                                                            \
    X(G, REG_DATA)                                                                                           \
    X(I, COD_DITTA)                                                                                          \
    X(G, MOV_DATA)                                                                                           \
    X(B, PAGATO)                                                                                             \
    X(T, COD_COSTO)                                                                                          \
    X(I, COD_CONTO)                                                                                          \
    X(T, N_FATTURA)                                                                                          \
    X(T, N_ASSEGNO)                                                                                          \
    X(I, COD_SCHEDARIO)                                                                                      \
    X(T, TB_PROVENIENZA)                                                                                     \
    X(T, COD_CAUSALE)

// One cash-book entry: FLAG_EU the direction (2 money received, 1 paid out, 0 none), COD_CONTO the
// account of the chart (0 none), an empty text stored as Null.
struct VocePrimaNota {
    ZUP_COLONNE_PRIMANOTA(ZUP_MEMBRO_COLONNA)
    bool operator==(const VocePrimaNota &) const = default;
};

const QVector<documenti::ColonnaDocumento<VocePrimaNota>> &colonnePrimaNota();

// The entry of that code; nullopt when there is none.
std::optional<VocePrimaNota> leggiVoce(db::Database &db, int codice);
// True when the entry exists and, with scheda above 0, is that card's (a stale pointer, as older
// archives may hold, names another card's entry).
bool voceDellaScheda(db::Database &db, int voce, int scheda);

// A cash-book entry as a window or list showed it: what makes it the same entry.
struct VoceMostrata {
    int CODICE = 0;
    int COD_SCHEDARIO = 0;
    double IMPORTO_IMPONIBILE = 0;
    double IMPORTO_IVA = 0;
    QDate MOV_DATA;
};
VoceMostrata voceMostrata(const VocePrimaNota &v);
// True when the entry of that code is stored with the card, amounts (to the cent) and day shown;
// read with a lock inside the caller's transaction.
bool voceComeMostrata(db::Database &db, const VoceMostrata &voce);

// Inserts the entry under a new code (v.CODICE, when set, is tried first; a code another
// workstation took meanwhile gives the next one); with scheda above 0 that card's COD_PRIMANOTA
// names it. Returns the entry's code.
int inserisciVoce(db::Database &db, const VocePrimaNota &v, int scheda = 0);
// Writes the fields in which nuova differs from letta (the entry as read), where the row is still
// the entry read (voceComeMostrata) and holds letta's values of those fields; otherwise throws the
// conflict and writes nothing. No pointer changes.
void aggiornaVoce(db::Database &db, const VocePrimaNota &letta, const VocePrimaNota &nuova);
// Deletes the entry and sets COD_PRIMANOTA to 0 wherever it named it (cards and due dates), in one
// transaction. With scheda above 0 only an entry of that card is deleted (a pointer of that card).
// True when an entry was deleted.
bool eliminaVoce(db::Database &db, int voce, int scheda = 0);

// The card's pointer to its entry (0: none).
void collegaScheda(db::Database &db, int scheda, int voce);
// The pointer of the card's due date of that instalment to its entry (0: none).
void collegaScadenza(db::Database &db, int scheda, int ordine, int voce);
// The entries of a card and of a document that are deleted stay, naming neither any longer
// (documento 0: no document).
void staccaVoci(db::Database &db, int scheda, int documento);

} // namespace contabilita
