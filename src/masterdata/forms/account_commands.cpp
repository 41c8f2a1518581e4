/*
 * Registers shell commands for the postcode table, the account picker and the administrative
 * tables, each opening its modal dialog over the active window, and gives the service registry a
 * bank chooser.
 */
#include "masterdata/register.h"

#include "core/base/service_registry.h"
#include "core/shell/commands.h"
#include "masterdata/forms/account_search.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/municipalities.h"

#include <QApplication>

void registerAccountCommands()
{
    REGISTRA_COMANDO(Comandi::TABELLE_CAP, [] {
        TFRM_CAP dialogo(QApplication::activeWindow());
        dialogo.exec();
    });
    // The account picker on customers, nothing to start from, no automatic choice.
    REGISTRA_COMANDO(Comandi::ANAGRAFICHE, [] {
        TFRM_RICVELOCEANAGR ricerca(QApplication::activeWindow());
        ricerca.TESTO_RICERCA.clear();
        ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
        ricerca.SCELTA_AUTOMATICA = false;
        ricerca.exec();
    });
    REGISTRA_COMANDO(Comandi::TABELLE_AMMINISTRATIVE, [] {
        TFRM_TABELLE_A tabelle(QApplication::activeWindow());
        // The tables dialog opens on its first page, index 0.
        tabelle.PAGINA_INIZIALE = 0;
        tabelle.exec();
    });
    // The chooser returns whatever CODICE_BANCA holds once the dialog closes; the result of exec
    // is not checked, so a cancel returns it too.
    SERVIZI().scegliBanca = [] {
        TFRM_SCHBANCHE banche(QApplication::activeWindow());
        banche.exec();
        return banche.CODICE_BANCA;
    };
}
