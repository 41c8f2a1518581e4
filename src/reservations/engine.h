#pragma once
// The reservation engine: the routines that read and write reservations one title at a time,
// compute a title's stock, held and ordered copies, and give free or newly arrived copies to
// the waiting reservations in the order of precedence.
//
// Every routine works on the connection it is given (the main archive "ARCHIVIO_DATI"; the
// stock count and the code generator of the core read that one). A routine that writes joins
// the transaction its caller has open, or opens its own, and holds the lock of the title
// while it reads and changes the title's reservations. Database errors pass to the caller;
// a routine that opened its own transaction leaves the archive as it was.

#include "core/records/records.h"
#include "core/records/reservation_services.h"
#include "reservations/records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace db
{
class Database;
}

// The day the engine takes as today: the program's clock (SERVIZI().adesso).
QDate OGGI_PRENOTAZIONI();

// --- Rows one at a time -------------------------------------------------------------------

// Sets STATO of the rows of that pupil, title and list reference; writes the ".log" line
// "CAMBIO STATO : ..." even when no row matched. Result false.
bool CAMBIA_STATO_PRENOTAZIONE(db::Database &db, int libro, int cliente, int rifLista, int stato);

// Copies already ordered for the title's reservations (state 1, or state 0 with QTA_INORDINE
// above 0); the rows go to elenco, which stays untouched when there is none.
double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro, ELENCO_ALUNNI &elenco);

// Copies each customer's pause flag onto its reservations, writing only the rows whose flag
// differs; result the customers walked.
int AGGIORNA_PAUSA_PRENOTAZIONI(db::Database &db);
// The same for the reservations of the titles given alone (a supplier's order reads no other).
int AGGIORNA_PAUSA_PRENOTAZIONI(db::Database &db, const QList<int> &libri);

// Keeps one row of each pupil and title (the highest state, among equals the last in table
// order), blocks of pairs one transaction each; result the pairs that had duplicates.
int ELIMINA_PRENOTAZIONI_DOPPIE(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});
// The same among the reservations of the titles given alone.
int ELIMINA_PRENOTAZIONI_DOPPIE(db::Database &db, const QList<int> &libri,
                                const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});

// The titles whose publisher is associated with the supplier (in any company), by code.
QList<int> TITOLI_FORNITORE(db::Database &db, int fornitore);
// The titles with reservations, by code.
QList<int> TITOLI_PRENOTATI(db::Database &db);

// The largest serving number made only of digits among customers with a reservation of the
// company, plus 1; 1 when there is none.
int CALCOLA_PROSSIMO_COD_INTERNO(db::Database &db, int ditta);
// The number as a new pupil gets it: left-padded with "0" to 3 digits where the installation
// asks for it.
QString FORMATTA_COD_INTERNO_NUOVO(int numero);

// --- Stock and assignment -----------------------------------------------------------------

// Copies held for pupils of the title (state 2).
double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro);

// Copies handed over (state 3) after a count date (stored form "yyyymmdd"; empty or "%": every
// one). dataPrenotazione receives the reservation date of the last row read, stored form
// (unchanged when there is none); a count date "%" is cleared in the caller's variable.
double CALCOLA_QTA_CONSEGNATA(db::Database &db, int libro, QString &dataPrenotazione,
                              QString &dataInventario);

// Recomputes the stock, stores it when it changed (never below 0), gives free copies to
// waiting reservations; returns the stock.
double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo, const QString &dataInventario,
                                  double qtaMemorizzata);

// --- Many titles at once (a block of a long run) --------------------------------------------

// Takes the lock of each title as the unit of work on one title does (nothing on SQLite).
void BLOCCA_TITOLI(db::Database &db, const QList<int> &libri);
// CALCOLA_QTA_CONSEGNATA of each title, with its count date (stored form; empty: every copy);
// titles without handed-over rows are missing.
QHash<int, double> CALCOLA_QTA_CONSEGNATE_TITOLI(db::Database &db, const QList<int> &libri,
                                                 const QHash<int, QString> &date);
// CALCOLA_QTA_DA_RITIRARE of each title (locking the rows read, as it does).
QHash<int, double> CALCOLA_QTA_DA_RITIRARE_TITOLI(db::Database &db, const QList<int> &libri);
// The total of CALCOLA_QTA_ORDINATA_PRENOTAZIONI of each title.
QHash<int, double> CALCOLA_QTA_ORDINATE_PRENOTAZIONI_TITOLI(db::Database &db, const QList<int> &libri);

// AGGIORNA_GIACENZA_ARTICOLO of many titles, in one unit of work that holds the locks of all of
// them, each read and write made by one statement for the whole list; a title listed twice gets
// the result of its first entry. Meant for short lists (a block of a long run).
void AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli);
// Its two halves, for a caller that holds the titles' locks and needs the stock in between:
// the stock computed (each entry's count date resolved into DATA_INVENTARIO, "%" for none, and
// the stock into GIACENZA), then stored where it changed with the free copies given.
void CALCOLA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli);
void MEMORIZZA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli);

// Gives the free stock (articolo.QTA less the held copies) to the waiting, unpaused
// reservations in the order of precedence. Result 0.
int ASSEGNA_COPIE_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo);

// The quantity of the title to order. A stock or an on-order quantity of 0 is computed first.
double CALCOLA_QTA_DA_ORDINARE(db::Database &db, SCH_ARTICOLO &articolo, double prenotati, double inPausa,
                               double giacenza, double ordinato);

// The same from stock and on-order quantities already computed (0 taken as it is).
double QTA_DA_ORDINARE(double prenotati, double inPausa, double giacenza, double ordinato);

// Open supplier-order quantity of the title (into qta); result the age in days of the newest
// such order, both ends counted (today 1), 0 when there is none or it is dated later.
int CALCOLA_QTA_ORDINATA_FORNITORE(db::Database &db, int libro, double &qta);

// The adoption-list rows of the title.
int CONTA_ADOZIONI_LIBRO(db::Database &db, int libro);

// Copies of one title arrived from one supplier: serves the waiting reservations (listed in
// elenco), closes the supplier's open order of the title and adds the copies to the
// supplier's delivery note of today. Returns false, with the message "Non sono presenti altre
// prenotazioni da assegnare!" when the routine owns its transaction, when no reservation
// waits; then nothing is written.
bool CARICA_ARRIVO_LIBRO(db::Database &db, SCH_ARTICOLO &articolo, int fornitore, ELENCO_ALUNNI &elenco,
                         double quantita);

// --- One reservation inserted -------------------------------------------------------------

// Inserts one reservation in state 0 with bound values (the class card's placeholder pupils
// and the reservation card).
void INSERISCI_PRENOTAZIONE(db::Database &db, const NUOVA_PRENOTAZIONE &prenotazione);
