// Loaders of document headers and account cards, and their captions.

#include "core/records/loaders_documents.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_fields.h"
#include "core/records/loaders_lookups.h"

namespace
{

// "<type>, " when the type has a description, then "n° <number> del <dd/mm/yyyy>".
QString titolo(const QString &tipo, const QString &numero, const QDateTime &data)
{
    QString t;
    if (!tipo.isEmpty())
        t = tipo + QStringLiteral(", ");
    return t + QStringLiteral("n° ") + numero + QStringLiteral(" del ") +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

// The last of the three transport-means flags that is set.
QString mezzoTrasporto(const RigaLetta &riga)
{
    QString mezzo;
    for (const char *nome : {"VETTORE", "CEDENTE", "CESSIONARIO"})
        if (riga.booleano(QStringLiteral("MEZZO_") + QLatin1String(nome)))
            mezzo = QLatin1String(nome);
    return mezzo;
}

} // namespace

QString COMPONI_TITOLO_DOCUMENTO(const SCH_DOCUMENTO &documento)
{
    return titolo(documento.TIPO_DOC.DESCRIZONE, documento.MOVIM_NUM, documento.MOVIM_DATA);
}

void CARICA_DOCUMENTO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_DOCUMENTO &record)
{
    const RigaLetta riga(dataSet);
    SCH_DOCUMENTO r;
    INIZIALIZZA_SCH_DOCUMENTO(r);
    r.CODICE = riga.intero(QStringLiteral("CODICE"));
    r.COD_DITTA = riga.intero(QStringLiteral("COD_DITTA"));
    r.TIPO_DOC.CODICE = riga.intero(QStringLiteral("COD_TIPO"));
    r.VALUTA.CODICE = riga.intero(QStringLiteral("COD_VALUTA"));
    if (correlati) {
        CARICA_RECORD_VALUTA_DA_DATABASE(r.VALUTA.CODICE, r.VALUTA);
        CARICA_RECORD_TIPIDOC_DA_DATABASE(r.TIPO_DOC.CODICE, r.TIPO_DOC);
    }
    r.COD_PAGAMENTO = riga.intero(QStringLiteral("COD_PAGAMENTO"));
    r.PAGAMENTI.CODICE = r.COD_PAGAMENTO;
    if (correlati)
        CARICA_RECORD_PAGAMENTI_DA_DATABASE(r.COD_PAGAMENTO, r.PAGAMENTI);
    r.COD_ANAG = riga.intero(QStringLiteral("COD_ANAG"));
    r.MOVIM_NUM = riga.testo(QStringLiteral("MOVIM_NUM"));
    r.MOVIM_DATA = riga.data(QStringLiteral("MOVIM_DATA"));
    r.DATA_CONSEGNA = riga.data(QStringLiteral("DATA_CONSEGNA"));
    r.COD_VETTORE = riga.intero(QStringLiteral("COD_VETTORE"));
    r.COD_AGENTE = riga.intero(QStringLiteral("COD_AGENTE"));
    r.PAGAMENTO = riga.testo(QStringLiteral("PAGAMENTO"));
    r.SCONTO_INCONDIZIONATO = riga.decimale(QStringLiteral("SCONTO_INCONDIZIONATO"));
    r.IMPORTO_ARROTONDAMENTO = riga.decimale(QStringLiteral("IMPORTO_ARROTONDAMENTO"));
    r.CAUS_TRASP = riga.testo(QStringLiteral("CAUS_TRASP"));
    r.FLAG_01 = riga.intero(QStringLiteral("FLAG_01"));
    r.FLAG_01_VALORE = riga.decimale(QStringLiteral("FLAG_01_VALORE"));
    r.FLAG_02 = riga.intero(QStringLiteral("FLAG_02"));
    r.FLAG_02_VALORE = riga.decimale(QStringLiteral("FLAG_02_VALORE"));
    r.SP_TRASPORTO = riga.decimale(QStringLiteral("SP_TRASPORTO"));
    r.SP_BOLLI = riga.decimale(QStringLiteral("SP_BOLLI"));
    r.SP_TRASPORTO_IVA = riga.booleano(QStringLiteral("SP_TRASPORTO_IVA"));
    r.COD_IVA_SP_TRASPORTO = riga.intero(QStringLiteral("COD_IVA_SP_TRASPORTO"));
    r.SP_INCASSO = riga.decimale(QStringLiteral("SP_INCASSO"));
    r.COD_IVA_SP_INCASSO = riga.intero(QStringLiteral("COD_IVA_SP_INCASSO"));
    r.SP_VARIE = riga.decimale(QStringLiteral("SP_VARIE"));
    r.SP_VARIE_DESCR = riga.testo(QStringLiteral("SP_VARIE_DESCR"));
    r.QUADRATURA = riga.intero(QStringLiteral("QUADRATURA"));
    r.COD_DOCUMENTO_PROV = riga.intero(QStringLiteral("COD_DOCUMENTO_PROV"));
    r.COD_DESTMERCE = riga.intero(QStringLiteral("COD_DESTMERCE"));
    r.ASPETTO = riga.testo(QStringLiteral("ASPETTO"));
    r.ORA = qint16(riga.intero(QStringLiteral("ORA")));
    r.MINUTI = qint16(riga.intero(QStringLiteral("MINUTI")));
    r.N_COLLI = riga.intero(QStringLiteral("N_COLLI"));
    r.FLAG_PA = riga.intero(QStringLiteral("FLAG_PA"));
    r.COD_MAGAZZINO = riga.intero(QStringLiteral("COD_MAGAZZINO"));
    r.CODICE_LISTINO = riga.intero(QStringLiteral("CODICE_LISTINO"));
    r.CODICE_IVA = riga.intero(QStringLiteral("CODICE_IVA"));
    r.FLAG_VUOTI = riga.intero(QStringLiteral("FLAG_VUOTI"));
    r.MEZZO_TRASPORTO = mezzoTrasporto(riga);
    r.TITOLO = COMPONI_TITOLO_DOCUMENTO(r);
    CARICA_RECORD_PA_DA_DATABASE(r.CODICE, false, r.PA);
    record = r;
}

void CARICA_DOCUMENTO_DA_DATABASE(int codice, bool correlati, SCH_DOCUMENTO &record)
{
    SCH_DOCUMENTO r;
    INIZIALIZZA_SCH_DOCUMENTO(r);
    QueryTempo q;
    if (selezionaPerCodice(*q, QStringLiteral("TB_DOCUMENTI"), codice))
        CARICA_DOCUMENTO_DA_DATASET(*q, correlati, r);
    record = r;
}

void CARICA_SCHEDARIO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_SCHEDARIO &record)
{
    const RigaLetta riga(dataSet);
    SCH_SCHEDARIO r;
    r.CODICE = riga.intero(QStringLiteral("CODICE"));
    r.TIPO_DOC.CODICE = riga.intero(QStringLiteral("COD_TIPO"));
    r.PAGAMENTI.CODICE = riga.intero(QStringLiteral("COD_PAGAMENTO"));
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
    if (Q_SELEZIONE_CON_VALORI(
            *q, QStringLiteral("TB_DOCUMENTI_ORDINI"),
            QStringLiteral("COD_DOCUMENTO=:DOCUMENTO AND COD_ANAGRAFICA= :ANAGRAFICA"),
            {{QStringLiteral("DOCUMENTO"), r.COD_DOCUMENTO}, {QStringLiteral("ANAGRAFICA"), r.ANAGRAFICA}}))
        r.ESIGIBILITAIVA = RigaLetta(*q).testoPulito(QStringLiteral("ESIGIBILITAIVA")).left(1);
    r.TITOLO = titolo(r.TIPO_DOC.DESCRIZONE, r.NUM_MOVIMENTO, r.DATA_MOVIMENTO);
    r.ESPORTA_SDI = riga.intero(QStringLiteral("ESPORTA_SDI"));
    record = r;
}

void CARICA_SCHEDARIO_DA_DATABASE(int codice, bool correlati, SCH_SCHEDARIO &record)
{
    SCH_SCHEDARIO r;
    QueryTempo q;
    if (selezionaPerCodice(*q, QStringLiteral("TB_SCHEDARIO"), codice))
        CARICA_SCHEDARIO_DA_DATASET(*q, correlati, r);
    record = r;
}
