// Loaders of account cards and their captions.

#include "core/records/loaders_documents.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_fields.h"
#include "core/records/loaders_lookups.h"

namespace
{

// "<type>, " when the type has a description, then "n° <number> del <dd/mm/yyyy>".
QString titolo(const QString &tipo, const QString &numero, const QDateTime &data)
{
    // Example: an empty type and number "12" give "n° 12 del " followed by the date; with a type,
    // the type and ", " come first.
    QString t;
    if (!tipo.isEmpty())
        t = tipo + QStringLiteral(", ");
    return t + QStringLiteral("n° ") + numero + QStringLiteral(" del ") +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void CARICA_SCHEDARIO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_SCHEDARIO &record)
{
    const RigaLetta riga(dataSet);
    // Filled in a local and assigned to record at the end, so fields not read keep the
    // SCH_SCHEDARIO defaults.
    SCH_SCHEDARIO r;
    r.CODICE = riga.intero(QStringLiteral("CODICE"));
    r.TIPO_DOC.CODICE = riga.intero(QStringLiteral("COD_TIPO"));
    r.PAGAMENTI.CODICE = riga.intero(QStringLiteral("COD_PAGAMENTO"));
    // The type and payment records are loaded only with correlati and a non-zero code; otherwise
    // only their CODICE is set.
    if (correlati && r.TIPO_DOC.CODICE != 0)
        CARICA_RECORD_TIPIDOC_DA_DATABASE(r.TIPO_DOC.CODICE, r.TIPO_DOC);
    if (correlati && r.PAGAMENTI.CODICE != 0)
        CARICA_RECORD_PAGAMENTI_DA_DATABASE(r.PAGAMENTI.CODICE, r.PAGAMENTI);
    r.COD_DOCUMENTO = riga.intero(QStringLiteral("COD_DOCUMENTO"));
    r.ANAGRAFICA = riga.intero(QStringLiteral("ANAGRAFICA"));
    r.NUM_MOVIMENTO = riga.testo(QStringLiteral("NUM_MOVIMENTO"));
    r.DATA_MOVIMENTO = riga.data(QStringLiteral("DATA_MOVIMENTO"));
    r.RA_PERC = riga.decimale(QStringLiteral("RA_PERC"));
    r.RA_IMPORTO = riga.decimale(QStringLiteral("RA_IMPORTO"));
    r.IMPORTO_ARROTONDAMENTO = riga.decimale(QStringLiteral("IMPORTO_ARROTONDAMENTO"));
    r.TOTALE_IVA = riga.decimale(QStringLiteral("TOTALE_IVA"));
    r.TOTALE_IMPONIBILE = riga.decimale(QStringLiteral("TOTALE_IMPONIBILE"));
    r.V_CAUZIONE = riga.decimale(QStringLiteral("V_CAUZIONE"));
    r.V_RESO = riga.decimale(QStringLiteral("V_RESO"));
    r.COD_CENTROCOSTO = riga.testo(QStringLiteral("COD_CENTROCOSTO"));
    r.CLI_FOR = riga.testo(QStringLiteral("CLI_FOR"));
    r.DAREAVERE = riga.intero(QStringLiteral("DAREAVERE"));

    QueryTempo q;
    // Looks up the order row of the same document and account on its own temporary query, so the
    // current row of dataSet is left alone. ESIGIBILITAIVA is the first trimmed character of the
    // first matching row, and keeps its default when there is none.
    if (Q_SELEZIONE_CON_VALORI(
            *q, QStringLiteral("TB_DOCUMENTI_ORDINI"),
            QStringLiteral("COD_DOCUMENTO=:DOCUMENTO AND COD_ANAGRAFICA= :ANAGRAFICA"),
            {{QStringLiteral("DOCUMENTO"), r.COD_DOCUMENTO}, {QStringLiteral("ANAGRAFICA"), r.ANAGRAFICA}}))
        r.ESIGIBILITAIVA = RigaLetta(*q).testoPulito(QStringLiteral("ESIGIBILITAIVA")).left(1);
    // TITOLO carries the type description only when correlati loaded the type record above.
    r.TITOLO = titolo(r.TIPO_DOC.DESCRIZONE, r.NUM_MOVIMENTO, r.DATA_MOVIMENTO);
    r.ESPORTA_SDI = riga.intero(QStringLiteral("ESPORTA_SDI"));
    record = r;
}

void CARICA_SCHEDARIO_DA_DATABASE(int codice, bool correlati, SCH_SCHEDARIO &record)
{
    SCH_SCHEDARIO r;
    QueryTempo q;
    // A missing card or a failed query returns the default record.
    if (selezionaPerCodice(*q, QStringLiteral("TB_SCHEDARIO"), codice))
        CARICA_SCHEDARIO_DA_DATASET(*q, correlati, r);
    record = r;
}
