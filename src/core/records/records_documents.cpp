/*
 * Holds the printed document's code and the card-source comparison; the resets assign
 * value-initialised records.
 */
#include "core/records/records_documents.h"

int COD_DOCUMENTO_STAMPA = 0;

bool PROVENIENZA_SCHEDA_INTERA(const QString &provenienza)
{
    return provenienza.trimmed().compare(QLatin1String("TB_SCHEDARIO"), Qt::CaseInsensitive) == 0;
}

void INIZIALIZZA_RECORD_PA(RECORD_PA &r)
{
    r = RECORD_PA();
}

void INIZIALIZZA_SCH_SCHEDARIO(SCH_SCHEDARIO &r)
{
    r = SCH_SCHEDARIO();
}
