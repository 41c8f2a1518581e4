/*
 * Closes the active data sets among an object's children. A Close that throws is logged, and the
 * loop goes on with the rest. The module variant also skips four named data sets.
 */
#include "core/data/dataset_closing.h"

#include "core/base/log.h"
#include "platform/db/dataset.h"

#include <QObject>
#include <QStringList>

int CHIUDO_TABELLE_FORM(QObject *form)
{
    int attivi = 0;
    for (db::DataSet *ds : form->findChildren<db::DataSet *>()) {
        if (!ds->Active())
            continue;
        // Counted before Close, so a data set that fails to close still counts.
        ++attivi;
        try {
            ds->Close();
        } catch (const std::exception &) {
            SCRIVI_LOG(QStringLiteral("ERRORE : ") + ds->objectName(), QStringLiteral(".log"));
        }
    }
    SCRIVI_LOG(QStringLiteral("CHIUDO_TABELLE_FORM:") + form->objectName(), QStringLiteral(".log"));
    return attivi;
}

int CHIUDI_TABELLE_ACCESSO_DATI(QObject *moduloDati)
{
    static const QStringList restanoAperte{QStringLiteral("TB_TIPOANAGR"), QStringLiteral("Q_DITTA"),
                                           QStringLiteral("RIC_ARTICOLI"),
                                           QStringLiteral("TB_TIPOPAGAMENTO")};
    int chiuse = 0;
    for (db::DataSet *ds : moduloDati->findChildren<db::DataSet *>()) {
        // Names are matched ignoring case.
        if (!ds->Active() || restanoAperte.contains(ds->objectName(), Qt::CaseInsensitive))
            continue;
        try {
            ds->Close();
            // Counted only after Close returns, unlike CHIUDO_TABELLE_FORM.
            ++chiuse;
        } catch (const std::exception &) {
            SCRIVI_LOG(QStringLiteral("ERRORE : ") + ds->objectName(), QStringLiteral(".log"));
        }
    }
    return chiuse;
}
