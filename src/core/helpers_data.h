#pragma once
// Data helpers shared by the forms: currency conversion, copying a field by its type, the
// current user's rights and options, the quantity on open customer orders, and the merge of a
// duplicate account.

#include "platform/db/dataset.h"

#include <QString>

// The amount in the currency verso by the exchange table TB_CAMBIO; unchanged (symbol untouched)
// for the same currency or da = 0; 0 with an empty symbol when the pair has no rate. simbolo
// receives the target currency's symbol.
double CONVERTI_VALUTA(int da, int verso, QString &simbolo, double importo);

// Writes the source field's value into the target's field of the same name, by type; a null
// source does nothing; a type it cannot copy shows "Valore non Decodificato : [<name>]".
void COPIA_CAMPO_PER_TIPO(db::DataSet &destinazione, const db::Field &sorgente, int indice = 0);

// True when the current user has full rights (TIPO_PERMESSO 1); False without a row or without
// a connection to the main database.
bool VERIFICA_PERMESSO_UTENTE();

// The current user's option n of TB_UTENTI_PERMESSI: option 1 the delivery-note print choice
// ("DOMANDA", "STAMPA002", "STAMPA002R"), option 2 its PARAMETRO_1; empty otherwise.
QString LEGGI_PARAMETRO_UTENTE(int n, QString &risultato);

// The quantity of an article on open customer orders; the query is left open on the sums.
double CALCOLA_QTA_ORDINATA_CLIENTI(db::Query &query, int articolo);

// Asks for the account that keeps the data of the account vecchio, moves its cards and
// documents there and deletes vecchio, all in one transaction. Always True; a typed code that
// is not a number raises ErroreConversione before anything changes.
bool DEDUPLICA_ANAGRAFICA(int vecchio);
