#include "core/records/records_documents.h"

#include "core/base/settings.h"

int COD_DOCUMENTO_STAMPA = 0;

void INIZIALIZZA_RECORD_PA(RECORD_PA &r)
{
    r = RECORD_PA();
}

void INIZIALIZZA_SCH_DOCUMENTO(SCH_DOCUMENTO &r)
{
    r = SCH_DOCUMENTO(); // nested type, payment, currency and PA records included
    r.SP_TRASPORTO_IVA = IMPOSTAZIONI.IVA_SPEDIZIONE == QLatin1String("S");
}

void INIZIALIZZA_SCH_SCHEDARIO(SCH_SCHEDARIO &r)
{
    r = SCH_SCHEDARIO();
}

void INIZIALIZZA_SCH_MOVIMENTO(SCH_MOVIMENTO &r)
{
    r = SCH_MOVIMENTO(); // texts list emptied, nested article cleared
}
