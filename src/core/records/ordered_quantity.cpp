/*
 * Works out how much of an article is on open customer orders by rebuilding and running a grouped
 * SQL sum on the query the caller passes in. Movement lines of type O on documents of type 10 are
 * counted, for accounts of type C, with document state from 0 to 2, line state 0 and QUADRATURA
 * not 11. Installation 1061 adds a document date limit, and installations that filter by company
 * add the current company. The result is the summed quantity, or 0 when nothing matches.
 */
#include "core/records/ordered_quantity.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"

namespace
{

// The installation variants of the ordered quantity, one row each.
enum class VarianteOrdinato {
    OrdiniDal2013, // orders after 31/10/2013 only
};

const installazione::Varianti<VarianteOrdinato> &variantiOrdinato()
{
    static const installazione::Varianti<VarianteOrdinato> tabella{
        {VarianteOrdinato::OrdiniDal2013, {1061}},
    };
    return tabella;
}

} // namespace

double CALCOLA_QTA_ORDINATA_CLIENTI(db::Query &query, int articolo)
{
    // The query is closed and both its SQL and parameters are cleared, so nothing from an earlier
    // statement on the same query, such as a DITTA parameter, carries over.
    if (query.Active())
        query.Close();
    query.SQL.clear();
    query.ClearParams();
    query.SQL
        << QStringLiteral(
               "SELECT Sum(TB_MOVIMENTO.QTA) AS TOT_QTA, TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO ")
        << QStringLiteral(
               "FROM (TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG) "
               "INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO ")
        << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO = :ARTICOLO AND TB_MOVIMENTO.TIPO = 'O' "
                          "AND TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.FLAG_STATO >= 0 "
                          "AND TB_DOCUMENTI.FLAG_STATO <= 2 AND TB_ANAGRAFICA.COD_TIPO = 'C' "
                          "AND TB_MOVIMENTO.STATO = 0 AND TB_DOCUMENTI.QUADRATURA <> 11 ");
    query.SetParam(QStringLiteral("ARTICOLO"), articolo);
    if (variantiOrdinato().attiva(VarianteOrdinato::OrdiniDal2013)) {
        QString data;
        // The date literal is formatted for the backend and appended straight into the SQL text
        // rather than bound as a parameter.
        FORMATTA_DATA_SQL(QStringLiteral("10/31/2013"), data);
        query.SQL << QStringLiteral("AND TB_DOCUMENTI.MOVIM_DATA > ") + data;
    }
    if (installazione::filtraPerDitta()) {
        // The company code comes from the current settings at each call.
        query.SQL << QStringLiteral("AND TB_DOCUMENTI.COD_DITTA = :DITTA ");
        query.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    // The WHERE clause fixes both grouped columns, so the query returns at most one group.
    query.SQL << QStringLiteral("GROUP BY TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO");
    OPEN_SQL(query);
    // No matching lines give no group and an empty result, so the value is 0; otherwise it is the
    // TOT_QTA of the single group.
    return query.IsEmpty() ? 0 : query.FieldByName(QStringLiteral("TOT_QTA")).AsFloat();
}
