/*
 * Saves two PNG pictures into dir: the account card opened on the first customer, and the postcode
 * table after a search for "treviso". Returns true only when both saves succeed.
 */
#include "masterdata/forms/account_screenshots.h"

#include "core/data/temporary_query.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/municipalities.h"
#include "masterdata/lookup_lists.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

bool saveAccountScreenshots(const QString &dir)
{
    const int codice = PRIMO_CLIENTE();
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(codice, 0, QStringLiteral("C"), false);
    scheda.resize(820, 600);
    scheda.show();
    // Lets the shown window lay out and paint before grab takes the picture.
    QApplication::processEvents();
    bool ok = scheda.grab().toImage().save(QDir(dir).filePath(QStringLiteral("scheda-anagrafica.png")));

    TFRM_CAP comuni;
    comuni.findChild<QLineEdit *>(QStringLiteral("RIC_LOCALITA"))->setText(QStringLiteral("treviso"));
    comuni.findChild<QPushButton *>(QStringLiteral("SB_TROVA"))->click();
    comuni.resize(640, 560);
    comuni.show();
    QApplication::processEvents();
    // The second save runs before "&& ok", so a failed first picture does not skip it.
    ok = comuni.grab().toImage().save(QDir(dir).filePath(QStringLiteral("comuni-cap.png"))) && ok;
    return ok;
}
