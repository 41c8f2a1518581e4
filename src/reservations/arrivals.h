#pragma once
// The arrivals print's data: pupil by pupil, the copies arrived and waiting to be collected
// (state 2), either only those not yet on an arrivals print or all of them; the stock of the
// loaded titles recomputed first, and the printed reservations marked afterwards.

#include "reservations/engine.h"

#include <QString>
#include <QVector>

namespace db
{
class Database;
}

// The order of the print (the radio group " Ordinamento ").
enum class ORDINE_STCONSEGNE { CognomeNome = 0, CodicePrenotazione = 1, ScuolaCognomeNome = 2 };

struct RIGA_STCONSEGNE {
    int CLIENTE = 0;
    QString COGNOME, NOME, COD_PRENOTAZIONE, TEL;
    QString SCUOLA; // the school's name, empty off the list
    int LIBRO = 0;
    QString StCodice;
    QString Titolo;
    QString DEDITORE;
    QString LINEA;
    double QTA = 0;
    double QTA_PRESENTE = 0;
    int FLAG_COLIBRI = 0;
};

// Before a new-arrivals print: every title with load lines and reservations up to state 2 gets
// its stock recomputed, which gives the free copies to the waiting reservations. Returns the
// titles walked.
int RICALCOLA_GIACENZE_ARRIVI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});

// The rows of the print: state 2, pupil not paused, the current company with MULTIDITTA "S";
// soloNuovi: only those not yet printed.
QVector<RIGA_STCONSEGNE> RIGHE_STCONSEGNE(db::Database &db, bool soloNuovi, ORDINE_STCONSEGNE ordine);

// "Vuoi annullare questa stampa ?" answered Yes: the rows a new-arrivals print selects are marked
// printed. Returns the rows marked.
int SEGNA_STCONSEGNE_STAMPATE(db::Database &db);
