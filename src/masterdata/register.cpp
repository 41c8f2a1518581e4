#include "masterdata/register.h"

#include "masterdata/forms/account_browser_form.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/article_photo.h"
#include "masterdata/forms/register_articles.h"

#include <QApplication>

void registerMasterdataCommands()
{
    registerAccountCommands();
    registerArticleCommands();
    registerAccountBrowserCommands();
    // The account card's "Foto" opens the articles' photo dialog.
    IMPOSTA_APRI_FOTO([](QString &link) {
        TFRM_FOTO foto(QApplication::activeWindow());
        foto.PERCORSO_FOTO = link;
        if (foto.exec() != QDialog::Accepted)
            return false;
        link = foto.PERCORSO_FOTO;
        return true;
    });
}
