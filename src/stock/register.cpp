/*
 * Registers the stock commands: the stock count opens as a child window, the catalogue tables as a
 * modal dialog over the active window.
 */
#include "stock/register.h"

#include "core/shell/commands.h"
#include "stock/forms/catalogue_tables_form.h"
#include "stock/forms/stock_count_form.h"

#include <QApplication>

void REGISTRA_FINESTRE_MAGAZZINO()
{
    REGISTRA_COMANDO(Comandi::INVENTARIO, [] { MOSTRA_FIGLIA(new TFRM_INVENTARI); });
    REGISTRA_COMANDO(Comandi::TABELLE_PRINCIPALI, [] {
        TFRM_TABELLE tabelle(QApplication::activeWindow());
        tabelle.exec();
    });
}
