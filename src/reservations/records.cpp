/*
 * Loads one reservation from the dataset's current row; the record is reset first, so ALUNNO's
 * fields other than CODICE keep their defaults.
 */
#include "reservations/records.h"

#include "platform/db/dataset.h"

void CARICA_PRENOTAZIONE_DA_DATASET(db::DataSet &ds, SCH_PRENOTAZIONE &r)
{
    r = SCH_PRENOTAZIONE();
    auto campo = [&ds](const char *nome) { return ds.FieldByName(QLatin1String(nome)); };
    r.ALUNNO.CODICE = campo("CLIENTE").AsInteger();
    r.LIBRO = campo("LIBRO").AsInteger();
    r.FLAG_COLIBRI = campo("FLAG_COLIBRI").AsInteger();
    r.COD_DITTA = campo("COD_DITTA").AsInteger();
    r.QTA = campo("QTA").AsFloat();
    r.STATO = campo("STATO").AsInteger();
}
