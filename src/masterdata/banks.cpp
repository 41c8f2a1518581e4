/*
 * Builds the queries behind the banks dialog over TB_BANCHE, and lists a company's accounts from
 * TB_DITTA_BANCA. CERCA_BANCHE rebuilds the caller's query with only the filters given. It then
 * has PREPARA_BANCHE make it a live data set whose new rows receive a free code, and only after
 * that opens it. BANCHE_PRESENTAZIONE reads each account and looks up its branch to build the text
 * shown.
 */
#include "masterdata/banks.h"

#include "core/data/sql_dialects.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"

namespace
{
const QString kBanche = QStringLiteral("TB_BANCHE");
}

void CERCA_BANCHE(db::Query &query, const QString &banca, const QString &comune, const QString &abi,
                  const QString &cab, const QString &provincia)
{
    // Closing and clearing first lets the same query be reused without parameters left over from
    // an earlier search.
    query.Close();
    query.ClearParams();
    QStringList condizioni;
    // Each filter adds its condition and its bound value together, so the SQL text and the
    // parameters stay in step.
    const auto aggiungi = [&](const QString &condizione, const QString &nome, const QVariant &valore) {
        condizioni << condizione;
        query.SetParam(nome, valore);
    };
    if (!banca.isEmpty()) {
        // the whole text anywhere in the name, matched literally
        aggiungi(QStringLiteral("BANCA LIKE :BANCA ESCAPE '!'"), QStringLiteral("BANCA"),
                 likeAnywhere(banca));
    }
    if (!comune.isEmpty() && comune != QLatin1String("(Nessuno)"))
        aggiungi(QStringLiteral("COMUNE = :COMUNE"), QStringLiteral("COMUNE"), comune);
    // A non-numeric ABI is still applied as a filter: it is bound as -1 rather than dropped.
    // Example: " 3069 " binds 3069, while "AB" binds -1.
    if (!abi.isEmpty()) {
        bool ok = false;
        const qint64 numero = abi.trimmed().toLongLong(&ok);
        aggiungi(QStringLiteral("ABI = :ABI"), QStringLiteral("ABI"), ok ? QVariant(numero) : QVariant(-1));
    }
    if (!cab.isEmpty())
        aggiungi(QStringLiteral("CAB = :CAB"), QStringLiteral("CAB"), cab);
    if (!provincia.isEmpty())
        aggiungi(QStringLiteral("PR = :PR"), QStringLiteral("PR"), provincia);
    // The conditions are joined with AND; with none given, every branch is listed.
    query.SQL = {QStringLiteral("SELECT * FROM TB_BANCHE")};
    if (!condizioni.isEmpty())
        query.SQL << QStringLiteral("WHERE ") + condizioni.join(QStringLiteral(" AND "));
    query.SQL << QStringLiteral("ORDER BY BANCA, LOCALITA");
    PREPARA_BANCHE(query);
    OPEN_SQL(query);
}

void APRI_COMUNI_BANCHE(db::Query &query)
{
    query.Close();
    query.ClearParams();
    query.SQL = {QStringLiteral(
                     " SELECT TB_BANCHE.COMUNE, Count(*) AS TOT FROM TB_BANCHE GROUP BY TB_BANCHE.COMUNE  "),
                 QStringLiteral("ORDER BY COMUNE")};
    OPEN_SQL(query);
}

// AfterInsert fills CODICE of each new row with TROVA_CODICE_DISPONIBILE_QUERY. On a post error, a
// true CONTROLLA_CHIAVE_DUPLICATA makes the post fail; otherwise a fresh code is taken and the
// post is retried.
void PREPARA_BANCHE(db::Query &query)
{
    query.RequestLive = true;
    query.AfterInsert = [](db::DataSet &ds) {
        QueryTempo q;
        ds.FieldByName(QStringLiteral("CODICE")).SetValue(TROVA_CODICE_DISPONIBILE_QUERY(kBanche, *q));
    };
    query.OnPostError = [](db::DataSet &ds, const db::DbError &e) {
        if (CONTROLLA_CHIAVE_DUPLICATA(e))
            return db::PostErrorAction::Fail;
        QueryTempo q;
        ds.FieldByName(QStringLiteral("CODICE")).SetValue(TROVA_CODICE_DISPONIBILE_QUERY(kBanche, *q));
        return db::PostErrorAction::Retry;
    };
}

QList<BancaPresentazione> BANCHE_PRESENTAZIONE(int ditta)
{
    QList<BancaPresentazione> elenco;
    QueryTempo q;
    // A selection that fails gives an empty list.
    if (!Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_DITTA_BANCA"), QStringLiteral("COD_DITTA=:DITTA"),
                                {{QStringLiteral("DITTA"), ditta}}))
        return elenco;
    QueryTempo b;
    for (q->First(); !q->Eof(); q->Next()) {
        BancaPresentazione r;
        r.COD_BANCA = q->FieldByName(QStringLiteral("COD_BANCA")).AsInteger();
        r.TESTO = q->FieldByName(QStringLiteral("IBAN")).AsString() + QStringLiteral(" - ");
        // The branch name, and its SPORTELLO when not empty, follow the IBAN. An account whose
        // bank code is not found keeps only "IBAN - ".
        if (Q_SELEZIONE_CON_VALORI(*b, kBanche, QStringLiteral("CODICE=:C"),
                                   {{QStringLiteral("C"), r.COD_BANCA}})) {
            r.TESTO += b->FieldByName(QStringLiteral("BANCA")).AsString();
            const QString sportello = b->FieldByName(QStringLiteral("SPORTELLO")).AsString();
            if (!sportello.isEmpty())
                r.TESTO += QStringLiteral(", ") + sportello;
        }
        elenco << r;
    }
    return elenco;
}
