/*
 * Registers two shell commands, each opening a modal dialog on the active window. When the main
 * window exists, it also installs the importer used for article cards.
 */
#include "masterdata/forms/register_articles.h"

#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/article_card_logic.h"
#include "masterdata/book_catalogue.h"
#include "masterdata/forms/article_search.h"
#include "masterdata/forms/association.h"

#include "platform/db/database.h"

#include <QApplication>

namespace
{

void apriAssociazione()
{
    TFRM_ASSOCIA form(QApplication::activeWindow());
    // FRM_ASSOCIA points at this stack form only while exec runs.
    FRM_ASSOCIA = &form;
    form.CODICE_FORNITORE = 0;
    form.exec();
}

void apriRicercaArticoli()
{
    TFRM_RICARTVELOCE form(QApplication::activeWindow());
    FRM_RICARTVELOCE = &form;
    form.exec();
}

} // namespace

void registerArticleCommands()
{
    REGISTRA_COMANDO(Comandi::ASSOCIA_EDITORI, apriAssociazione);
    REGISTRA_COMANDO(Comandi::RICERCA_ARTICOLI, apriRicercaArticoli);
    if (FRM_MAIN)
        FRM_MAIN->IMPOSTA_IMPORTATORE([](SCH_ARTICOLO &articolo) {
            // With && the web import is never tried for a barcode that SCHEDA_SENZA_TITOLO
            // accepts; the importer then returns false.
            return !SCHEDA_SENZA_TITOLO(articolo.CODBAR_UNITARIO) && IMPORTA_LIBRO_DA_WEB(articolo);
        });
}
