#pragma once
// Automatic returns: the copies of a supplier's titles that nobody waits for, computed in memory
// (stock less the copies held for pupils, after the free copies were given to waiting pupils),
// then written as one return to the supplier (a type-3 document marked RESA) in one transaction.

#include <QString>
#include <QVector>

namespace db
{
class Database;
}

struct RIGA_RESA {
    int LIBRO = 0;
    QString DESCRIZIONE;
    QString LINEA;
    double PREZZO = 0;
    double QTA = 0; // copies to return
};

// "Genera RESA": every title of the publishers the supplier distributes (any company, each title
// once), by publisher and description; the titles with copies to return.
QVector<RIGA_RESA> CALCOLA_RESA(db::Database &db, int fornitore);

// "Salva resa": the return with one out line per row; returns its code (0: no row, nothing
// written).
int SALVA_RESA(db::Database &db, int fornitore, const QVector<RIGA_RESA> &righe);
