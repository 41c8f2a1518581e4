#pragma once
// The account cards' store: a card (TB_SCHEDARIO) as one typed value, read whole and written by
// the routines below, which run on the connection given and within the caller's transaction; a
// failed statement throws db::DbError. The card's pointer to its cash-book entry (COD_PRIMANOTA)
// is read with the card but written only by the cash book's store (accounts/cash_book_store.h).

#include "documents/document.h"
#include "platform/db/database.h"

#include <QStringList>
#include <optional>

namespace contabilita
{

// X(kind, column), the kinds of documents/document.h.
#define ZUP_COLONNE_SCHEDA(X)                                                                                \
    X(I, CODICE)                                                                                             \
    X(I, COD_DOCUMENTO)                                                                                      \
    X(I, COD_TIPO)                                                                                           \
    X(I, ANAGRAFICA)                                                                                         \
    X(T, CLI_FOR)                                                                                            \
    X(I, DAREAVERE)                                                                                          \
    X(I, AGENTE)                                                                                             \
    X(T, DESCRIZIONE)                                                                                        \
    X(G, DATA_MOVIMENTO)                                                                                     \
    X(T, NUM_MOVIMENTO)                                                                                      \
    X(D, TOTALE_IMPONIBILE)                                                                                  \
    X(D, TOTALE_IVA)                                                                                         \
    X(D, IMPORTO_ARROTONDAMENTO)                                                                             \
    X(I, COD_PAGAMENTO)                                                                                      \
    X(B, PAGATO)                                                                                             \
    X(U, COD_DITTA)                                                                                          \
    X(I, PROTOCOLLO)                                                                                         \
    X(G, PROTOCOLLO_DATA)                                                                                    \
    X(G, RICEVIMENTO_DATA)                                                                                   \
    X(D, RA_PERC)                                                                                            \
    X(D, RA_IMPORTO)                                                                                         \
    X(D, V_CAUZIONE)                                                                                         \
    X(D, V_RESO)                                                                                             \
    X(T, COD_CENTROCOSTO)                                                                                    \
    X(T, NOTA)                                                                                               \
    X(I, COD_BANCA_PRESENTAZIONE)                                                                            \
    X(T, CC_BANCA_PRESENTAZIONE)                                                                             \
    X(B, BLOCCO_IMPORTI)                                                                                     \
    X(U, COD_VALUTA)                                                                                         \
    X(I, COD_TIPOSCADENZA)                                                                                   \
    X(I, ESPORTA_SDI)                                                                                        \
    X(I, ARCHIVIA_FE)                                                                                        \
    X(I, FLAG_ACCONTO)

// One account card. COD_PRIMANOTA is read with it, never written from it.
struct Scheda {
    ZUP_COLONNE_SCHEDA(ZUP_MEMBRO_COLONNA)
    int COD_PRIMANOTA = 0;
    bool operator==(const Scheda &) const = default;
};

const QVector<documenti::ColonnaDocumento<Scheda>> &colonneScheda();

// The card of that code; nullopt when there is none.
std::optional<Scheda> leggiScheda(db::Database &db, int codice);
// Inserts the card under its code, taking the next one when another workstation took it
// meanwhile; returns the code written.
int inserisciScheda(db::Database &db, const Scheda &s, bool codiceProprio = false);
// Writes the fields (of colonne; empty: every column) in which nuova differs from letta (the card
// as read), only where the row still holds letta's values; otherwise throws the conflict and
// writes nothing. With nothing changed, checks that the card still exists.
void aggiornaScheda(db::Database &db, const Scheda &letta, const Scheda &nuova,
                    const QStringList &colonne = {});

} // namespace contabilita
