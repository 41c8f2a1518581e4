/*
 * Keeps a single opener in a function-local static: installing replaces it, and calling with an
 * empty one gives false.
 */
#include "documents/accounting_card_opener.h"

namespace
{
ApriSchedaContabile &installato()
{
    static ApriSchedaContabile apri;
    return apri;
}
} // namespace

void INSTALLA_APRI_SCHEDA_CONTABILE(ApriSchedaContabile apri)
{
    installato() = std::move(apri);
}

bool APRI_SCHEDA_CONTABILE_DEL_DOCUMENTO(int documento)
{
    const ApriSchedaContabile &apri = installato();
    return apri ? apri(documento) : false;
}
