#pragma once
// The school books pupils wait for, grouped by the supplier that distributes each publisher:
// a distributor's book list (or every distributor's) with the copies booked, in stock, ordered,
// to order and paused; the to-order flag of a distributor; the goods-in of a scanned book; the
// re-alignment of the ordered reservations of the last list built. Stock, assignment, orders
// and arrivals all go through the reservation engine.

#include "core/records/records.h"
#include "platform/db/dataset.h"
#include "reservations/engine.h"

#include <QString>
#include <QVector>

namespace db
{
class Database;
}

// One book of a distributor's list: the book (code, barcode, price, publisher with its last
// count date) and its quantities.
struct LIBRO_STATO {
    SCH_ARTICOLO ARTICOLO;
    double PRENOTATI = 0;
    double GIACENZA = 0;
    double ORDINATI = 0;
    double DA_ORDINARE = 0;
    double IN_PAUSA = 0;
};

// The last list built, shared by every browser until the next build; read back when a browser
// closes.
extern QVector<LIBRO_STATO> ELENCO_LIBRI;

// The book highlighted in a distributor's list, for the openers of the book commands.
extern int CODICE_LIBRO_CORRENTE;

// Totals of a list build.
struct TOTALI_LIBRI {
    int LIBRI = 0;
    double PRENOTATI = 0;
    double DA_ORDINARE = 0;
    double IMPORTO = 0;
};

// Copies booked by customers whose orders are paused (any state and company); 0 when none.
double QTA_IN_PAUSA_LIBRO(db::Database &db, int libro);

// The to-order flag of a supplier: the to-order quantity of the first of its books with
// waiting reservations that has something to order, else of its last book; 0 without books.
double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore);

// Opens the book list of a supplier (0: every supplier) on the query: books with reservations
// in state 0 or 1, summed per book and distributing supplier.
void APRI_ELENCO_LIBRI(db::Query &libri, int fornitore);

// Opens the list and, when it has rows, rebuilds ELENCO_LIBRI from it (stock recomputed and
// arrived copies assigned by the engine, ordered, paused and to-order quantities) and gives the
// totals; with no rows ELENCO_LIBRI stays as it was. The query is reopened at the end.
TOTALI_LIBRI CALCOLA_LIBRI_DISTRIBUTORE(db::Database &db, db::Query &libri, int fornitore,
                                        const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});

// The entry of ELENCO_LIBRI of that book (nullptr when none).
const LIBRO_STATO *STATO_LIBRO(int libro);

// Goods-in of a scanned book: positions the list on the row with that barcode and books the
// copies as arrived from the row's supplier; the pupils served go to arrivi. False, with
// nothing booked, when the code is not in the list (the list keeps its row) or no reservation
// waits. articolo must be the book of that row (as its panel loaded it).
bool POSIZIONA_LIBRO(db::Query &libri, const QString &codiceBarre);
bool CARICA_ARRIVO_DISTRIBUTORE(db::Database &db, db::Query &libri, SCH_ARTICOLO &articolo, double quantita,
                                ELENCO_ALUNNI &arrivi);

// Puts back the ordered reservations that the open orders no longer cover, for every book of
// ELENCO_LIBRI in order (one transaction a book).
void RIALLINEA_ELENCO_LIBRI(db::Database &db);
