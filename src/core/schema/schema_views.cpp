/*
 * Creates the MOVIMENTI_COMPLESSIVI view when it is missing, checking for views by querying each
 * backend's own catalog. CREA_VISTA_MOVIMENTI_COMPLESSIVI relies on ESISTE_VISTA to stay a no-op
 * on repeated runs.
 */
#include "core/schema/schema_views.h"

#include "core/data/bound_sql.h"

namespace
{

// The second SELECT takes its column names from the first. Its CASE has no ELSE, so a customer row
// whose FLAG_EU is neither 1 nor 2 gets a null DAREAVERE.
const QString kMovimentiComplessivi =
    QStringLiteral("CREATE VIEW MOVIMENTI_COMPLESSIVI AS "
                   "SELECT CODICE, ANAGRAFICA, TOTALE_IMPONIBILE, TOTALE_IVA, DAREAVERE, CLI_FOR, COD_TIPO, "
                   "NUM_MOVIMENTO, DATA_MOVIMENTO, DESCRIZIONE, COALESCE(COD_VALUTA, 0) AS COD_VALUTA, "
                   "'S' AS PROVENIENZA "
                   "FROM TB_SCHEDARIO "
                   "UNION ALL "
                   "SELECT CODICE, COD_ANAGRAFICA, IMPORTO_IMPONIBILE, IMPORTO_IVA, "
                   "CASE WHEN TIPO_CLIENTE = 'F' THEN 1 WHEN FLAG_EU = 2 THEN 2 WHEN FLAG_EU = 1 THEN 0 END, "
                   "TIPO_CLIENTE, 0, N_FATTURA, MOV_DATA, DESCRIZIONE, COALESCE(COD_VALUTA, 0), 'P' "
                   "FROM TB_MOVIMENTI");

} // namespace

bool ESISTE_VISTA(db::Database &db, const QString &nome)
{
    // On SQLite the view is looked up in sqlite_master, with the name compared without regard to
    // case.
    if (db.backend() == db::Backend::SQLite)
        return bound::scalar(db,
                             QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND "
                                            "name = ? COLLATE NOCASE"),
                             {nome})
                   .toInt() > 0;
    // Elsewhere the look-up is limited to the connection's current schema through DATABASE().
    return bound::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                                        "DATABASE() AND TABLE_NAME = ?"),
                         {nome})
               .toInt() > 0;
}

void CREA_VISTA_MOVIMENTI_COMPLESSIVI(db::Database &db)
{
    // If either source table is missing or the view already exists, nothing is made, so the call
    // can repeat on every start.
    if (!db.hasTable(QStringLiteral("TB_SCHEDARIO")) || !db.hasTable(QStringLiteral("TB_MOVIMENTI")) ||
        ESISTE_VISTA(db, QStringLiteral("MOVIMENTI_COMPLESSIVI")))
        return;
    bound::exec(db, kMovimentiComplessivi);
}
