#pragma once
// Reservation rows (TB_PRENOTAZIONI) in memory: the record SCH_PRENOTAZIONE and its list
// ELENCO_ALUNNI (states and labels: core/records/reservation_rows.h).

#include "core/records/records.h"
#include "core/records/reservation_rows.h"

#include <QString>
#include <QVector>

namespace db
{
class DataSet;
}

struct SCH_PRENOTAZIONE {
    SCH_ANAGRAFICA ALUNNO;
    int LIBRO = 0;
    int FLAG_COLIBRI = 0;
    int COD_DITTA = 0;
    double QTA = 0;
    int STATO = 0;
};

// In serving order; the routine that fills it hands it back to its caller.
using ELENCO_ALUNNI = QVector<SCH_PRENOTAZIONE>;

// Clears the record, then copies the current row: the pupil code from CLIENTE, LIBRO,
// FLAG_COLIBRI, COD_DITTA, QTA and STATO.
void CARICA_PRENOTAZIONE_DA_DATASET(db::DataSet &dataSet, SCH_PRENOTAZIONE &record);
