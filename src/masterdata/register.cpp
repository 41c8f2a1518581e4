/*
 * Runs the account, article and account-browser command registrations, in that order.
 */
#include "masterdata/register.h"

#include "masterdata/forms/account_browser_form.h"
#include "masterdata/forms/register_articles.h"

void registerMasterdataCommands()
{
    registerAccountCommands();
    registerArticleCommands();
    registerAccountBrowserCommands();
}
