#include "reservations/records.h"

#include "platform/db/dataset.h"

QString ETICHETTA_STATO_PRENOTAZIONE(int stato, bool pausa)
{
    switch (stato) {
    case statoPrenotazione::PRENOTATO:
        return pausa ? QStringLiteral("[P]: ** PAUSA **") : QStringLiteral("[P]:PRENOTATO");
    case statoPrenotazione::ORDINATO:
        return QStringLiteral("[O]:ORDINATO");
    case statoPrenotazione::ARRIVATO:
        return QStringLiteral("[PR]:ARRIVATO da ritirare ");
    case statoPrenotazione::RITIRATO:
        return QStringLiteral("[TR]:RITIRATO");
    default:
        return QString();
    }
}

QString LETTERA_STATO_PRENOTAZIONE(int stato)
{
    switch (stato) {
    case statoPrenotazione::PRENOTATO:
        return QStringLiteral("P");
    case statoPrenotazione::ORDINATO:
        return QStringLiteral("O");
    case statoPrenotazione::ARRIVATO:
        return QStringLiteral("PR");
    case statoPrenotazione::RITIRATO:
        return QStringLiteral("TR");
    default:
        return QString();
    }
}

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
