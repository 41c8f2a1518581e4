#pragma once
// Automatic orders: title by title, the copies to order for the waiting reservations, with the
// supplier that distributes each title's publisher; then one supplier order (type 10) per
// supplier, each written with its lines and its reservations moved to the ordered state in one
// transaction.

#include "reservations/engine.h"
#include "reservations/general_check.h"

#include <QString>
#include <QVector>
#include <functional>

namespace db
{
class Database;
}

// The supplier found for a publisher (code 0 and an empty name: none).
struct SCH_FORNITORE {
    int CODICE = 0;
    QString RAGSOC;
};

// The supplier associated with the publisher (for the current company when ORDINI_DITTA is "S").
SCH_FORNITORE CERCA_FORNITORE_MARCA(db::Database &db, int marca);

// The supplier text of a title whose publisher has no supplier.
inline const QString MARCA_NON_ASSOCIATA = QStringLiteral("!ATTENZIONE! Marca non associata");

// One row of the grid: a title to order.
struct RIGA_ORDINE_AUTOMATICO {
    int LIBRO = 0;
    QString TITOLO;  // description, author, volume, subject
    QString EDITORE; // publisher's name
    double QTA = 0;
    int FORNITORE = 0; // 0: the publisher has no supplier
    QString NOME_FORNITORE;
    bool SCRITTA = false; // written into an order
    double PREZZO = 0;
    QString EAN;
    bool operator==(const RIGA_ORDINE_AUTOMATICO &) const = default;
};

// The grid's title text: description, ", " author, " vol. " volume, " - " subject.
QString TITOLO_ORDINE_AUTOMATICO(const SCH_ARTICOLO &articolo);

// The reservations whose pupil is gone (or never was) deleted: before every generation, also a
// refused second one.
void ELIMINA_PRENOTAZIONI_ORFANE(db::Database &db);

// True when the general distribution check runs before every generation (MULTIDITTA not "S").
bool VERIFICA_PRIMA_DEGLI_ORDINI();

// What runs before a generation, without windows: the orphan reservations deleted and, when
// VERIFICA_PRIMA_DEGLI_ORDINI, the general distribution check for the supplier (0: all), which
// tells its progress to the observer.
void PREPARA_GENERAZIONE_ORDINI(db::Database &db, int fornitore,
                                const OSSERVATORE_VERIFICA &osservatore = {});

// The steps of a generation, each told as it starts, and the text that names it.
enum class FaseOrdini { Pause, Doppie, Fabbisogno, Titoli };
QString TESTO_FASE_ORDINI(FaseOrdini fase);

// The generation: pause flags copied, duplicates removed, then for every title with waiting
// reservations (the supplier's titles only when fornitore > 0; without the paused ones when
// soloAttive) the stock recomputed with its free copies given, and the title listed when its
// need exceeds the free copies. Rows in title order. fase is told as each step starts,
// avanzamento after each block of titles.
QVector<RIGA_ORDINE_AUTOMATICO> GENERA_ORDINI_AUTOMATICI(db::Database &db, int fornitore, bool soloAttive,
                                                         const AVANZAMENTO_PRENOTAZIONI &avanzamento = {},
                                                         const std::function<void(FaseOrdini)> &fase = {});

// An order written by the save.
struct ORDINE_AUTOMATICO {
    int CODICE = 0;
    int NUMERO = 0;
    int FORNITORE = 0;
    QString NOME_FORNITORE;
    int RIGHE = 0;
};

// "&Salva ORDINE": supplier by supplier, in the order in which they first appear among the rows
// not yet written, one order with the supplier's rows as lines; every waiting reservation of
// each title goes to state 1 on the order. Rows without a supplier are left out. prima is called
// before each order (the supplier's name shown), dopo after its commit (the print-out); neither
// inside a transaction. The rows written are marked.
QVector<ORDINE_AUTOMATICO>
SALVA_ORDINI_AUTOMATICI(db::Database &db, QVector<RIGA_ORDINE_AUTOMATICO> &righe,
                        const std::function<void(const QString &)> &prima = {},
                        const std::function<void(const ORDINE_AUTOMATICO &)> &dopo = {});

// The distributor of the publisher: the supplier remembered for it (0: none) and its name.
SCH_FORNITORE DISTRIBUTORE_MARCA(db::Database &db, int marca);

// Changes the publisher's distributor from the remembered supplier to the chosen one (a new
// association for the current company when there was none).
void CAMBIA_DISTRIBUTORE_MARCA(db::Database &db, int marca, int fornitorePrecedente, int fornitoreNuovo);
