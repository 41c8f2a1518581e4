/*
 * Opens the accounting card modally over the active window: an existing card only when
 * APRI_SCHEDA_CONTABILE accepts its code, and a new card after the account's code, name and type
 * are copied in.
 */
#include "accounts/forms/card_windows.h"

#include "accounts/forms/accounting_card_form.h"
#include "core/records/records.h"

#include <QApplication>

void MOSTRA_SCHEDA_CONTABILE(int scheda)
{
    TFRM_SCHEDA_003 f(QApplication::activeWindow());
    if (f.APRI_SCHEDA_CONTABILE(scheda, false))
        f.exec();
}

void NUOVA_SCHEDA_CONTABILE(const SCH_ANAGRAFICA &anagrafica)
{
    TFRM_SCHEDA_003 f(QApplication::activeWindow());
    f.ANAGRAFICA_NUOVA_SCHEDA = anagrafica.CODICE;
    f.NOMINATIVO_NUOVA_SCHEDA = anagrafica.RAGSOC;
    f.TIPO_NUOVA_SCHEDA = anagrafica.COD_TIPO;
    f.PREPARA_NUOVA_SCHEDA();
    f.exec();
}
