/*
 * Builds and opens the account searches on a query the caller owns, and turns a result row into
 * its display name. Each search first closes the query and clears its parameters, so a reused
 * query carries nothing over from an earlier call. Every search is limited to one COD_TIPO and to
 * rows not ANNULLATO. Text conditions are added by COMPONI_CONDIZIONE_LIKE on the same query, over
 * single columns or over the surname-plus-name expression built here.
 */
#include "masterdata/account_search.h"

#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_lookups.h"

namespace
{

// The condition over "surname name": TRADUCI_CONCAT_SQL rewrites the concatenation for the
// database in use, and the result is then matched like any other column.
QString nomeCompleto(db::Query &query, const QString &testo, const QString &connettore)
{
    QString concatenazione;
    TRADUCI_CONCAT_SQL(QStringLiteral("(COGNOME + ' ' + NOME)"), concatenazione);
    QString c;
    COMPONI_CONDIZIONE_LIKE(query, concatenazione, testo, connettore, true, c);
    return c;
}

} // namespace

bool RICERCA_INIZIALE_ANAGRAFICHE(db::Query &query, const QString &tipo, int codice, const QString &testo)
{
    query.Close();
    query.ClearParams();
    QString t = testo.trimmed();
    // "(Nessuno)" counts as no text, the same as a blank entry.
    if (t == QLatin1String("(Nessuno)"))
        t.clear();
    // Nothing to look for: the query stays closed and false is returned. For example, code 0 with
    // the text "  " returns false.
    if (codice <= 0 && t.isEmpty())
        return false;
    query.SQL = {QStringLiteral(
                     "SELECT RAGSOC2, FISC_LOCALITA, FISC_PROV, FISC_VIA, FISC_NCIV, COD_TIPO, CODICE, TEL, "
                     "RAGSOC, COGNOME, NOME, MRAGSOC2, (COGNOME+' '+NOME) as NOMINATIVO  "),
                 QStringLiteral("FROM TB_ANAGRAFICA "),
                 QStringLiteral("WHERE ANNULLATO = FALSE AND COD_TIPO=:TIPO ")};
    query.SetParam(QStringLiteral("TIPO"), tipo);
    // Any code other than 0 searches that code alone, and the text is ignored.
    if (codice != 0) {
        query.SQL << QStringLiteral("AND CODICE=:CODICE");
        query.SetParam(QStringLiteral("CODICE"), codice);
    } else {
        QStringList parti;
        // A row matches when any one of these columns, or the full name, meets its text condition.
        // The parts are joined with OR.
        for (const char *campo : {"RAGSOC", "MRAGSOC2", "RAGSOC2", "COD_INTERNO"}) {
            QString c;
            COMPONI_CONDIZIONE_LIKE(query, QLatin1String(campo), t, QStringLiteral("AND"), true, c);
            parti << c;
        }
        parti << nomeCompleto(query, t, QStringLiteral("AND"));
        // The parentheses keep the ORs from loosening the ANNULLATO and COD_TIPO filters in front
        // of them.
        query.SQL << QStringLiteral(" AND (") + parti.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    }
    query.SQL << QStringLiteral("ORDER BY RAGSOC, COGNOME, NOME ");
    OPEN_SQL(query);
    return true;
}

// Only RAGSOC and the full name are matched here. CODICE<>0 keeps the row with code 0 out of every
// result.
void CERCA_ANAGRAFICHE(db::Query &query, const QString &tipo, const QString &testo, const QString &localita,
                       int subcategoria)
{
    query.Close();
    query.ClearParams();
    query.SQL = {QStringLiteral(
                     "SELECT RAGSOC2, FISC_LOCALITA, FISC_PROV, FISC_VIA, FISC_NCIV, COD_TIPO, CODICE, TEL, "
                     "MRAGSOC2, RAGSOC, COGNOME, NOME "),
                 QStringLiteral("FROM TB_ANAGRAFICA "), QStringLiteral("WHERE CODICE<>0 AND COD_TIPO=:TIPO "),
                 QStringLiteral(" AND ANNULLATO = FALSE ")};
    query.SetParam(QStringLiteral("TIPO"), tipo);
    const QString t = testo.trimmed();
    if (!t.isEmpty()) {
        QString c;
        COMPONI_CONDIZIONE_LIKE(query, QStringLiteral("RAGSOC"), t, QStringLiteral("AND"), true, c);
        query.SQL << QStringLiteral(" AND (") + c + QStringLiteral(" OR ") +
                         nomeCompleto(query, t, QStringLiteral("AND")) + QStringLiteral(") ");
    }
    // A locality is an exact match on FISC_LOCALITA. Empty or "(Nessuno)" means any locality.
    if (!localita.isEmpty() && localita != QLatin1String("(Nessuno)")) {
        query.SQL << QStringLiteral("AND (FISC_LOCALITA=:LOCALITA) ");
        query.SetParam(QStringLiteral("LOCALITA"), localita);
    }
    if (subcategoria > 0) {
        query.SQL << QStringLiteral("AND COD_SUBCATCLI=:SUBCAT ");
        query.SetParam(QStringLiteral("SUBCAT"), subcategoria);
    }
    query.SQL << QStringLiteral("ORDER BY RAGSOC, COGNOME, NOME");
    OPEN_SQL(query);
}

// Missing columns read as empty strings, so any result row can be passed in. CODICE is read
// without that check, so the row must have it.
QString NOMINATIVO_RIGA(db::DataSet &riga)
{
    SCH_ANAGRAFICA r;
    const auto t = [&](const char *c) {
        return riga.HasField(QLatin1String(c)) ? riga.FieldByName(QLatin1String(c)).AsString() : QString();
    };
    r.CODICE = riga.FieldByName(QStringLiteral("CODICE")).AsInteger();
    r.COD_TIPO = t("COD_TIPO");
    r.COGNOME = t("COGNOME");
    r.NOME = t("NOME");
    r.RAGSOC = t("RAGSOC");
    r.RAGSOC2 = t("RAGSOC2");
    r.MRAGSOC2 = t("MRAGSOC2");
    QString nome;
    COMPONI_NOMINATIVO(r, nome);
    return nome;
}
