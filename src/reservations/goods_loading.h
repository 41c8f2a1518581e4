#pragma once
// Goods loading against orders: a delivery loaded title by title. A scanned barcode or ISBN
// shows the title with its reservations by state and its stock; the save writes each title as a
// load line into its supplier's receipt (type 3) of the open order, then closes the orders
// touched. Reservations are given the copies afterwards by the general check.

#include "core/records/records.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace db
{
class Database;
}

// What the title panel shows.
struct SITUAZIONE_TITOLO_CARICO {
    QString EDITORE;
    double PRENOTATA = 0;   // state 0
    double IN_ORDINE = 0;   // state 1
    double DA_RITIRARE = 0; // state 2
    double RITIRATA = 0;    // state 3
    double GIACENZA = 0;
    bool NON_PRENOTATO = false;
    bool NON_ORDINATO = false;
};

// Finds the title by barcode or ISBN; recomputes and stores its stock (free copies assigned) and
// sums its reservations by state, all companies. False (record cleared, code 0) when no title
// has the code.
bool MOSTRA_TITOLO_CARICO(db::Database &db, const QString &codice, SCH_ARTICOLO &articolo,
                          SITUAZIONE_TITOLO_CARICO &situazione);

// The cover price typed in the title panel, stored at once.
void SALVA_PREZZO_TITOLO(db::Database &db, int libro, double prezzo);

// One grid row: the title and the copies as typed ("," taken as the decimal point).
struct RIGA_CARICO_MERCE {
    int LIBRO = 0;
    QString DESCRIZIONE;
    QString QTA;
};

struct ESITO_CARICO_MERCE {
    int RIGHE = 0;       // load lines written
    QVector<int> ORDINI; // open orders the titles were loaded against
    QStringList SALTATI; // titles whose publisher has no supplier for the company
    QString ERRORE;      // a quantity that is not a number: nothing was written
};

// "&Salva CARICO", one transaction: each row into the receipt of its supplier and order (made
// when there is none), then, with chiudiOrdini, the orders touched closed.
ESITO_CARICO_MERCE SALVA_CARICO_MERCE(db::Database &db, const QVector<RIGA_CARICO_MERCE> &righe,
                                      bool chiudiOrdini);
