#pragma once
// The schema upgrade of the main database "ARCHIVIO_DATI", run at every start after the login
// check: it creates the base tables a new database lacks, then makes the tables and adds the
// columns the program needs (each once, remembered by a marker row in TB_PROTOCOLLI or a flag
// in the registry), writes the initial rows of code tables and repairs data. The caller closes the main data
// module's data sets first.

#include "core/data/sql_query.h"

#include <QString>
#include <functional>

// Makes a table once: nothing when TB_PROTOCOLLI marks it; otherwise runs the creation and
// marks the table when it exists afterwards. errore.ESEGUITO is true only when this call
// created it.
void CREA_TABELLA(const QString &database, const QString &tabella, const QString &colonne, R_ERRORE &errore);

// Adds a column once ("NOTA MEMO"), remembered by the registry flag tabella_colonna under the
// installation's ERRORI key. True only when this call added it; the flag is set once the
// column exists.
bool AGGIUNGI_COLONNA(const QString &database, const QString &tabella, const QString &definizione,
                      const QString &colonna);

// Inserts (CODICE, description) into a text-coded table when the code is missing.
void INSERISCI_CODICE_TABELLA(const QString &tabella, const QString &codice,
                              const QString &colonnaDescrizione, const QString &descrizione);

// Makes sure the category has the subcategory 0 "(Nessuno)"; true when this call linked it.
bool ASSOCIA_SOTTOCATEGORIA_NESSUNO(int categoria);

// Whether the upgrade runs for a user (compared ignoring case with "admin"), an installation
// code and a TIPO_DATABASE.
bool AGGIORNAMENTO_CONSENTITO(const QString &utente, int zupcod, int tipoDatabase);

// The whole upgrade, for IMPOSTAZIONI's user, installation code and TIPO_DATABASE (2 never
// upgrades). Errors of the data statements pass to the caller; the next start resumes.
void AGGIORNA_STRUTTURA_DATABASE();
// True when the archive holds every table, column and index of this program's schema for the
// installation (IMPOSTAZIONI.ZUPCOD): a complete run of the upgrade left its marker there.
bool ARCHIVIO_AGGIORNATO(db::Database &db);
// Shown when the accounts of an archive that has some gain the e-invoice recipient code.
QString MESSAGGIO_CODICE_DESTINATARIO_AGGIUNTO();

// Test hook: called at every boundary between two pieces of the upgrade with its running number
// (from 1 at each run); an exception thrown there stands for a kill. Empty: nothing.
void IMPOSTA_CONFINE_AGGIORNAMENTO(std::function<void(int)> confine);
