#pragma once
// The current user's rights and options (TB_UTENTI, TB_UTENTI_PERMESSI).

#include <QString>

// True when the current user has full rights (TIPO_PERMESSO 1); False without a row or without
// a connection to the main database.
bool VERIFICA_PERMESSO_UTENTE();

// The current user's option n of TB_UTENTI_PERMESSI: option 1 the delivery-note print choice
// ("DOMANDA", "STAMPA002", "STAMPA002R"), option 2 its PARAMETRO_1; empty otherwise.
QString LEGGI_PARAMETRO_UTENTE(int n, QString &risultato);
