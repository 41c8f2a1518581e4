/*
 * Opens one of four code tables as a live query ordered by CODICE; any other name leaves the query
 * closed.
 */
#include "output/einvoice_tables.h"

#include "core/data/sql_query.h"

#include <QStringList>

void APRI_TABELLA_PA(db::Query &query, const QString &tabella)
{
    // The name is pasted into the SQL text, so only these four are accepted.
    static const QStringList kTabelle{QStringLiteral("TB_PA_TIPOCASSA"), QStringLiteral("TB_PA_NATURA"),
                                      QStringLiteral("TB_PA_REGIMEFISCALE"),
                                      QStringLiteral("TB_PA_MODALITAPAGAMENTO")};
    // Closed before the check, so an unknown name leaves no earlier result open.
    query.Close();
    if (!kTabelle.contains(tabella))
        return;
    query.ClearParams();
    query.RequestLive = true;
    query.SQL = {QStringLiteral("SELECT * FROM ") + tabella, QStringLiteral("ORDER BY CODICE")};
    OPEN_SQL(query);
}
