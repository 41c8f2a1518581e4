/*
 * Keeps the links between a principal account and the accounts that are its goods destinations,
 * stored as (COD_PRINCIPALE, COD_SECONDARIA) rows of TB_DESTINAZIONI. APRI_DESTINAZIONI and
 * APRI_CANDIDATI reopen a query the caller owns with new SQL. The first time a query has no
 * handler, they attach calcoli, which fills ST_NOMINATIVO and ST_LOCALITA for each row.
 * ELABORA_NUOVE_DESTINAZIONI, COLLEGA_DESTINAZIONE and ELIMINA_DESTINAZIONE write to
 * ARCHIVIO_DATI. The two that insert ask esisteCollegamento first and skip a pair that is already
 * stored.
 */
#include "masterdata/destinations.h"

#include "core/data/archive.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"

namespace
{

// taglia trims the company name, so RAGSOC " Rossi " with RAGSOC2 "Srl" gives "Rossi Srl", while
// untrimmed it gives " Rossi  Srl". COGNOME NOME is used only when the name is empty. Without
// trimming, a RAGSOC of blanks counts as a name and stops that fallback.
void calcoli(db::Query &query, bool taglia)
{
    query.AddCalcField(QStringLiteral("ST_NOMINATIVO"));
    query.AddCalcField(QStringLiteral("ST_LOCALITA"));
    query.OnCalcFields = [taglia](db::DataSet &ds) {
        const auto t = [&](const char *c) { return ds.FieldByName(QLatin1String(c)).AsString(); };
        QString nome = taglia ? t("RAGSOC").trimmed() : t("RAGSOC");
        if (!t("RAGSOC2").isEmpty())
            nome += QLatin1Char(' ') + t("RAGSOC2");
        if (taglia)
            nome = nome.trimmed();
        if (nome.isEmpty())
            nome = t("COGNOME") + QLatin1Char(' ') + t("NOME");
        ds.FieldByName(QStringLiteral("ST_NOMINATIVO")).SetValue(nome);
        QString localita = t("FISC_LOCALITA");
        // The province follows in brackets only when present: "Milano" with "MI" gives "Milano
        // (MI)", and "Milano" alone stays "Milano".
        if (!t("FISC_PROV").isEmpty())
            localita += QStringLiteral(" (") + t("FISC_PROV") + QLatin1Char(')');
        ds.FieldByName(QStringLiteral("ST_LOCALITA")).SetValue(localita);
    };
}

// The pair is directional: (5, 9) existing does not make (9, 5) count as existing.
bool esisteCollegamento(db::Database &db, int principale, int secondaria)
{
    return db.scalar(
                 QStringLiteral(
                     "SELECT Count(*) FROM TB_DESTINAZIONI WHERE COD_PRINCIPALE=:P AND COD_SECONDARIA=:S"),
                 {{QStringLiteral("P"), principale}, {QStringLiteral("S"), secondaria}})
               .toInt() > 0;
}

void inserisci(db::Database &db, int principale, int secondaria)
{
    db.exec(QStringLiteral("INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE,COD_SECONDARIA) VALUES (:P, :S)"),
            {{QStringLiteral("P"), principale}, {QStringLiteral("S"), secondaria}});
}

} // namespace

void APRI_DESTINAZIONI(db::Query &query, int principale)
{
    // Closing the query and clearing its parameters lets it be reused with different SQL. A
    // handler already attached is kept together with its taglia choice, so a query first opened by
    // APRI_CANDIDATI keeps names untrimmed here.
    query.Close();
    query.ClearParams();
    if (!query.OnCalcFields)
        calcoli(query, true);
    query.SQL = {
        QStringLiteral(
            "SELECT TB_DESTINAZIONI.COD_PRINCIPALE, TB_DESTINAZIONI.COD_SECONDARIA, TB_ANAGRAFICA.RAGSOC, "
            "TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.FISC_VIA, TB_ANAGRAFICA.FISC_NCIV, "
            "TB_ANAGRAFICA.FISC_LOCALITA, TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.TEL, "
            "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME "),
        QStringLiteral("FROM TB_ANAGRAFICA INNER JOIN TB_DESTINAZIONI ON TB_ANAGRAFICA.CODICE = "
                       "TB_DESTINAZIONI.COD_SECONDARIA ")};
    // Zero or a negative code leaves out the WHERE clause and lists every stored link.
    if (principale > 0) {
        query.SQL << QStringLiteral("WHERE TB_DESTINAZIONI.COD_PRINCIPALE = :PRINCIPALE");
        query.SetParam(QStringLiteral("PRINCIPALE"), principale);
    }
    query.SQL << QStringLiteral("ORDER BY TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2 ");
    OPEN_SQL(query);
}

int ELABORA_NUOVE_DESTINAZIONI()
{
    // GROUP BY gives each distinct (account, goods destination) pair found in documents once. Both
    // inner joins drop documents whose account or destination code has no TB_ANAGRAFICA row.
    QueryTempo coppie;
    coppie->SQL = {
        QStringLiteral("SELECT TB_DOCUMENTI.COD_ANAG, TB_DOCUMENTI.COD_DESTMERCE "),
        QStringLiteral(
            "FROM TB_ANAGRAFICA AS TB_ANAGRAFICA_1 INNER JOIN (TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI "
            "ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG) ON TB_ANAGRAFICA_1.CODICE = "
            "TB_DOCUMENTI.COD_DESTMERCE"),
        QStringLiteral("GROUP BY TB_DOCUMENTI.COD_ANAG, TB_DOCUMENTI.COD_DESTMERCE")};
    OPEN_SQL(*coppie);
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    // All inserts of the loop go into one transaction and are committed together after the last
    // pair.
    db::Transaction t(db);
    int aggiunte = 0;
    for (coppie->First(); !coppie->Eof(); coppie->Next()) {
        const int principale = coppie->Fields(0).AsInteger();
        const int destinazione = coppie->Fields(1).AsInteger();
        if (esisteCollegamento(db, principale, destinazione))
            continue;
        inserisci(db, principale, destinazione);
        ++aggiunte;
    }
    t.commit();
    return aggiunte;
}

// The LEFT JOIN with COD_PRINCIPALE Is Null keeps only accounts that appear in no link as a
// secondary.
void APRI_CANDIDATI(db::Query &query, const QString &provincia)
{
    query.Close();
    query.ClearParams();
    if (!query.OnCalcFields)
        calcoli(query, false);
    query.SQL = {
        QStringLiteral(
            "SELECT TB_DESTINAZIONI.COD_PRINCIPALE, TB_DESTINAZIONI.COD_SECONDARIA, TB_ANAGRAFICA.CODICE, "
            "TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COGNOME, "
            "TB_ANAGRAFICA.FISC_VIA, TB_ANAGRAFICA.FISC_NCIV, TB_ANAGRAFICA.FISC_LOCALITA, "
            "TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.TEL "),
        QStringLiteral("FROM TB_ANAGRAFICA LEFT JOIN TB_DESTINAZIONI ON TB_ANAGRAFICA.CODICE = "
                       "TB_DESTINAZIONI.COD_SECONDARIA "),
        // an empty province also finds the accounts without one
        QStringLiteral(
            "WHERE (((TB_DESTINAZIONI.COD_PRINCIPALE) Is Null) AND "
            "((TB_ANAGRAFICA.FISC_PROV)=:PROV OR (:VUOTA=1 AND TB_ANAGRAFICA.FISC_PROV Is Null))) "),
        QStringLiteral("ORDER BY TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2 ")};
    query.SetParam(QStringLiteral("PROV"), provincia);
    // VUOTA is 1 only for an empty province: rows with FISC_PROV equal to the empty text and rows
    // with a Null province both match. A province such as "MI" matches only "MI".
    query.SetParam(QStringLiteral("VUOTA"), provincia.isEmpty() ? 1 : 0);
    OPEN_SQL(query);
}

bool COLLEGA_DESTINAZIONE(int principale, int secondaria)
{
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    // A link to itself, a principal of zero or less, and an existing pair are refused before
    // anything is written. The secondary code gets no range check.
    if (principale == secondaria || principale <= 0 || esisteCollegamento(db, principale, secondaria))
        return false;
    inserisci(db, principale, secondaria);
    return true;
}

void ELIMINA_DESTINAZIONE(int principale, int secondaria)
{
    // Deletes only the exact pair. When no such row exists, nothing changes.
    db::Database::byName(ARCHIVIO_DATI)
        .exec(QStringLiteral("DELETE FROM TB_DESTINAZIONI WHERE COD_PRINCIPALE = :P AND COD_SECONDARIA = :S"),
              {{QStringLiteral("P"), principale}, {QStringLiteral("S"), secondaria}});
}
