#include "masterdata/register.h"

#include "masterdata/forms/register_articles.h"

void REGISTRA_ANAGRAFICHE_MAGAZZINO()
{
    registerArticleCommands();
}
