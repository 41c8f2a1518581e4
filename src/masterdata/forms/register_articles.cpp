#include "masterdata/forms/register_articles.h"

#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/book_catalogue.h"

void registerArticleCommands()
{
    if (FRM_MAIN)
        FRM_MAIN->IMPOSTA_IMPORTATORE([](SCH_ARTICOLO &articolo) { return IMPORTA_LIBRO_DA_WEB(articolo); });
}
