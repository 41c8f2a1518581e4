/*
 * Ties the administration commands of the main window to functions that open their dialogs. Each
 * dialog is created on the stack, parented to the active window and run modally, so it is
 * destroyed when exec returns. The company command uses MULTIDITTA to choose between the company
 * list and the card of the current company.
 */
#include "core/admin/register.h"

#include "core/admin/company_logic.h"
#include "core/admin/forms/about_box.h"
#include "core/admin/forms/archive_maintenance_window.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/company_list.h"
#include "core/admin/forms/settings_dialogs_general.h"
#include "core/admin/forms/users_window.h"
#include "core/base/settings.h"
#include "core/shell/commands.h"

#include <QApplication>

namespace
{

// Modal dialogs open over the active window.
template <class Dialogo> void mostraModale()
{
    // activeWindow can be null, and then the dialog has no parent.
    Dialogo dialogo(QApplication::activeWindow());
    dialogo.exec();
}

} // namespace

void APRI_DIALOGO_DITTA()
{
    // Any value other than exactly N, an empty one included, opens the chooser.
    if (IMPOSTAZIONI.MULTIDITTA != QLatin1String("N")) {
        mostraModale<TFRM_ELENCODITTE>();
        return;
    }
    TFRM_DITTA scheda(QApplication::activeWindow());
    // The card is loaded with the current company before it is shown.
    scheda.APRI_DITTA(SchedaDitta::DITTA_DA_APRIRE(IMPOSTAZIONI.CODICEDITTA));
    scheda.exec();
}

void REGISTRA_FINESTRE_AMMINISTRAZIONE()
{
    REGISTRA_COMANDO(Comandi::DATI_DITTA, APRI_DIALOGO_DITTA);
    REGISTRA_COMANDO(Comandi::OPZIONI, mostraModale<TFRM_CONFGENERALE>);
    REGISTRA_COMANDO(Comandi::GESTIONE_UTENTI, mostraModale<TFRM_UTENTI>);
    REGISTRA_COMANDO(Comandi::INFORMAZIONI, mostraModale<TFRM_INFORMAZIONI>);
    // The window refuses any user but "admin" itself; the main window shows the command to
    // "admin" only.
    REGISTRA_COMANDO(Comandi::SISTEMAZIONE_ARCHIVI, mostraModale<TFRM_SISTARCHIVI>);
}
