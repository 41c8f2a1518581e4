#pragma once
// The general distribution check of the booking situation: every pupil kept on one class list,
// the single-copy arrived reservations put back, every loaded title's stock recomputed with its
// copies given again and its ordered reservations brought within the open orders, then the open
// supplier orders spread again over the waiting reservations. Each item (a pupil, a title, a
// step) commits on its own, so other workstations wait at most for one item.

#include <QString>
#include <functional>

namespace db
{
class Database;
}

// What the booking situation shows while the check runs. Every callback is optional and is
// called outside any transaction.
struct OSSERVATORE_VERIFICA {
    std::function<void(const QString &testo)> stato;                    // the status line
    std::function<void(int etichetta, const QString &testo)> etichetta; // Label1, 3, 4, 5
    std::function<void(bool visibile)> asterisco;                       // Label5 shown or hidden
    std::function<void(int valore, int massimo)> barra;                 // PB
    std::function<void()> grafico;                                      // chart refresh
};

// "Verifica generale distribuzione libri": phases 01 to 03; ".log" lines at the start.
// fornitore above 0 restricts phases 01 and 02 to that supplier's titles.
void BACCHETTA_MAGICA(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &osservatore = {});

// Phase 01a: each pupil keeps the class list that holds most of its reservations; the others
// go off-list (RIF_LISTA 0). Returns the lists moved.
int UNA_LISTA_PER_ALUNNO(db::Database &db, int fornitore, const OSSERVATORE_VERIFICA &osservatore = {});

// Phase 02, "Corregge le giacenze": stock of every loaded title recomputed, arrived copies
// taken back or given, ordered reservations beyond the open order lines put back to 0.
// Returns the titles walked.
int CORREGGI_GIACENZE_PRENOTAZIONI(db::Database &db, int fornitore,
                                   const OSSERVATORE_VERIFICA &osservatore = {});

// Phase 03, "Smistamento ordini": ordered reservations back to waiting, then the open
// supplier orders given again title by title. Not restricted to a supplier.
void SMISTA_ORDINI_SITUAZIONE(db::Database &db, const OSSERVATORE_VERIFICA &osservatore = {});
