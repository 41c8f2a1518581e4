#pragma once
// Reservation rows (TB_PRENOTAZIONI): states with their labels and letters, the in-memory
// record SCH_PRENOTAZIONE and its list ELENCO_ALUNNI.

#include "core/records/records.h"

#include <QString>
#include <QVector>

namespace db
{
class DataSet;
}

// Reservation states (TB_PRENOTAZIONI.STATO).
namespace statoPrenotazione
{
constexpr int PRENOTATO = 0;
constexpr int ORDINATO = 1;
constexpr int ARRIVATO = 2;
constexpr int RITIRATO = 3;
} // namespace statoPrenotazione

// "[P]:PRENOTATO", "[O]:ORDINATO", "[PR]:ARRIVATO da ritirare ", "[TR]:RITIRATO"; empty for any
// other value. With pausa, state 0 reads "[P]: ** PAUSA **".
QString ETICHETTA_STATO_PRENOTAZIONE(int stato, bool pausa = false);
// "P", "O", "PR", "TR"; empty for any other value.
QString LETTERA_STATO_PRENOTAZIONE(int stato);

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
