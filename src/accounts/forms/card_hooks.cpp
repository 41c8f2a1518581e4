/*
 * Keeps one installed opener for existing cards and one for new cards; APRI and NUOVA forward to
 * it, or return false and do nothing until IMPOSTA_APRI or IMPOSTA_NUOVA installs one.
 */
#include "accounts/forms/card_hooks.h"

namespace schedaContabile
{

namespace
{
Apri apriScheda;
Nuova nuovaScheda;
} // namespace

void IMPOSTA_APRI(Apri apri)
{
    apriScheda = std::move(apri);
}

void IMPOSTA_NUOVA(Nuova nuova)
{
    nuovaScheda = std::move(nuova);
}

bool APRI(QWidget *proprietario, int codice)
{
    if (!apriScheda)
        return false;
    apriScheda(proprietario, codice);
    return true;
}

bool NUOVA(QWidget *proprietario, const SCH_ANAGRAFICA &anagrafica)
{
    if (!nuovaScheda)
        return false;
    nuovaScheda(proprietario, anagrafica);
    return true;
}

} // namespace schedaContabile
