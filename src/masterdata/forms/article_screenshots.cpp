/*
 * Saves PNG pictures of the article card, the article situation and the association window into a
 * folder, creating the folder if needed. Each window is built in its own scope, shown, grabbed,
 * hidden and destroyed before the next one is built.
 */
#include "masterdata/forms/article_screenshots.h"

#include "masterdata/forms/article_card.h"
#include "masterdata/forms/article_situation.h"
#include "masterdata/forms/association.h"
#include "masterdata/lookup_lists.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

namespace
{

void salva(QWidget &finestra, const QString &file)
{
    finestra.show();
    // Lets the newly shown window lay out and paint before it is grabbed. Without this, the saved
    // picture could be blank or incomplete.
    QApplication::processEvents();
    finestra.grab().save(file);
    finestra.hide();
}

} // namespace

void saveArticleScreenshots(const QString &dir, int articolo)
{
    QDir().mkpath(dir);
    // An article of 0 means PRIMO_ARTICOLO() is used.
    if (articolo == 0)
        articolo = PRIMO_ARTICOLO();
    {
        TFRM_01_SCHEDA scheda;
        scheda.APRI_ARTICOLO(articolo, 1);
        salva(scheda, QDir(dir).filePath(QStringLiteral("article-card.png")));
    }
    {
        TFRM_SITUAZIONEARTICOLO situazione;
        situazione.CODICE_ARTICOLO = articolo;
        salva(situazione, QDir(dir).filePath(QStringLiteral("article-situation.png")));
    }
    {
        TFRM_ASSOCIA associa;
        salva(associa, QDir(dir).filePath(QStringLiteral("association.png")));
    }
}
