// Loaders of accounts, of the company as an account and of public-administration data.

#include "core/records/loaders_accounts.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/loaders_fields.h"
#include "core/records/loaders_lookups.h"

namespace
{

// The installation variants of the account loader, one row each.
enum class VarianteCaricaAnagrafica {
    CodiceWeb,      // web code read
    SpeseTrasporto, // transport costs read
};

// The table is built once, on first call; each variant is tied to one listed number, and attiva
// decides from it whether the variant's column is read.
const installazione::Varianti<VarianteCaricaAnagrafica> &variantiCaricaAnagrafica()
{
    static const installazione::Varianti<VarianteCaricaAnagrafica> tabella{
        {VarianteCaricaAnagrafica::CodiceWeb, {1068}},
        {VarianteCaricaAnagrafica::SpeseTrasporto, {1118}},
    };
    return tabella;
}

} // namespace

namespace
{

// The birth date column as short date text; empty when it cannot be read.
QString dataNascita(const RigaLetta &riga)
{
    const QDateTime d = riga.data(QStringLiteral("NATO_DATA"));
    // E.g. 3 May 1980 becomes "03/05/1980".
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

void COMPONI_NOMINATIVO(const SCH_ANAGRAFICA &record, QString &risultato)
{
    // A blank RAGSOC selects the person's names. An empty second part still leaves the joining
    // space, e.g. "Rossi Srl" with an empty RAGSOC2 gives "Rossi Srl ".
    if (!record.RAGSOC.trimmed().isEmpty())
        risultato = record.RAGSOC.trimmed() + QLatin1Char(' ') + record.RAGSOC2.trimmed();
    else
        risultato = record.COGNOME.trimmed() + QLatin1Char(' ') + record.NOME.trimmed();
}

void CARICA_ANAGRAFICA_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ANAGRAFICA &record)
{
    const RigaLetta riga(dataSet);
    // The record is filled fresh and assigned only at the end, so the caller's record is replaced
    // whole and fields not read here take the defaults of a new record.
    SCH_ANAGRAFICA r;
    r.CODICE = riga.intero(QStringLiteral("CODICE"));
    r.COD_TIPO = riga.testo(QStringLiteral("COD_TIPO"));
    r.SUBCATEGCLI.CODICE = riga.intero(QStringLiteral("COD_SUBCATCLI"));
    r.PAGAMENTI.CODICE = riga.intero(QStringLiteral("CONDIZ_PAGA"));
    r.COD_INTERNO = riga.testo(QStringLiteral("COD_INTERNO"));
    r.RAGSOC = riga.testo(QStringLiteral("RAGSOC"));
    r.RAGSOC2 = riga.testo(QStringLiteral("RAGSOC2"));
    r.COGNOME = riga.testo(QStringLiteral("COGNOME"));
    r.NOME = riga.testo(QStringLiteral("NOME"));
    r.FISC_VIA = riga.testoPulito(QStringLiteral("FISC_VIA"));
    r.FISC_NCIV = riga.testoPulito(QStringLiteral("FISC_NCIV"));
    r.FISC_LOCALITA = riga.testo(QStringLiteral("FISC_LOCALITA"));
    r.CAP = riga.testo(QStringLiteral("CAP"));
    r.FISC_PROV = riga.testo(QStringLiteral("FISC_PROV"));
    r.MRAGSOC = riga.testo(QStringLiteral("MRAGSOC"));
    r.MRAGSOC2 = riga.testo(QStringLiteral("MRAGSOC2"));
    r.NOME_PROGRAMMA_ESPORTA = riga.testo(QStringLiteral("NOME_PROGRAMMA_ESPORTA"));
    r.MERCE_VIA = riga.testo(QStringLiteral("MERCE_VIA"));
    r.MERCE_LOCALITA = pulisciLocalitaMerce(riga.testo(QStringLiteral("MERCE_LOCALITA")));
    r.MERCE_CAP = riga.testo(QStringLiteral("MERCE_CAP"));
    r.MERCE_NCIV = riga.testo(QStringLiteral("MERCE_NCIV"));
    r.MERCE_PROV = riga.testo(QStringLiteral("MERCE_PROV"));
    r.COD_NAZIONE = riga.intero(QStringLiteral("COD_NAZIONE"));
    r.COD_ZONA = riga.intero(QStringLiteral("COD_ZONA"));
    r.PIVA = riga.testo(QStringLiteral("PIVA"));
    r.PIVA_NAZIONE = riga.testo(QStringLiteral("PIVA_NAZIONE"));
    r.CF = riga.testo(QStringLiteral("CF"));
    r.TEL = riga.testo(QStringLiteral("TEL"));
    r.TEL_UFFICIO = riga.testo(QStringLiteral("TEL_UFFICIO"));
    r.CELLULARE = riga.testo(QStringLiteral("CELLULARE"));
    r.E_MAIL = riga.testo(QStringLiteral("E_MAIL"));
    r.E_MAIL_CC = riga.testo(QStringLiteral("E_MAIL_CC"));
    r.E_MAIL_PEC = riga.testo(QStringLiteral("E_MAIL_PEC"));
    r.INDIRIZZO_WEB = riga.testo(QStringLiteral("INDIRIZZO_WEB"));
    r.LISTINO_DEFAULT = riga.intero(QStringLiteral("LISTINO_DEFAULT"));
    r.IBAN = riga.testo(QStringLiteral("IBAN"));
    r.COD_AGENTE = riga.intero(QStringLiteral("COD_AGENTE"));
    r.PERC_AGENTI = riga.decimale(QStringLiteral("PERC_AGENTI"));
    r.OPZ_VALORIZZATO = riga.intero(QStringLiteral("OPZ_VALORIZZATO"));
    const QString sesso = riga.testo(QStringLiteral("SESSO"));
    // The birth place and date are read only when SESSO is M, D or F; any other value leaves all
    // four fields empty.
    if (sesso == QLatin1String("M") || sesso == QLatin1String("D") || sesso == QLatin1String("F")) {
        r.SESSO = sesso;
        r.NATO_LUOGO = riga.testo(QStringLiteral("NATO_LUOGO"));
        r.NATO_PROVI = riga.testo(QStringLiteral("NATO_PROVI"));
        r.NATO_DATA = dataNascita(riga);
    }
    r.LINK_FOTO = riga.testo(QStringLiteral("LINK_FOTO"));
    // CODICE_WEB is read only where this variant is active; elsewhere it keeps the new record's
    // default, as does SP_TRASPORTO below.
    if (variantiCaricaAnagrafica().attiva(VarianteCaricaAnagrafica::CodiceWeb))
        r.CODICE_WEB = riga.intero(QStringLiteral("CODICE_WEB"));
    r.PERC_RIVALSA = riga.decimale(QStringLiteral("PERC_RIVALSA"));
    // Only whether NOTE has any text is kept, not the note itself.
    r.HA_NOTE = !riga.testo(QStringLiteral("NOTE")).isEmpty();
    r.FATTURA_004R = riga.booleano(QStringLiteral("FATTURA_004R"));
    r.REA_UFFICIO = riga.testo(QStringLiteral("REA_UFFICIO"));
    r.REA_NUMERO = riga.testo(QStringLiteral("REA_NUMERO"));
    r.REA_CAPITALE = riga.decimale(QStringLiteral("REA_CAPITALE"));
    r.REA_LIQUIDAZIONE = riga.testo(QStringLiteral("REA_LIQUIDAZIONE"));
    if (variantiCaricaAnagrafica().attiva(VarianteCaricaAnagrafica::SpeseTrasporto))
        r.SP_TRASPORTO = riga.decimale(QStringLiteral("SP_TRASPORTO"));
    r.FLAG_CODTIPODOC = riga.intero(QStringLiteral("FLAG_CODTIPODOC"));
    r.FLAG_ARROTONDAMENTO = riga.intero(QStringLiteral("FLAG_ARROTONDAMENTO"));
    r.FLAG_VUOTI = riga.intero(QStringLiteral("FLAG_VUOTI"));
    r.FLAG_MAGAZZINO = riga.intero(QStringLiteral("FLAG_MAGAZZINO"));
    // The cost-centre code is cut to its first 10 characters.
    r.COD_CENTROCOSTO = riga.testo(QStringLiteral("COD_CENTROCOSTO")).left(10);
    r.SCONTO_INCONDIZIONATO = riga.decimale(QStringLiteral("SCONTO_INCONDIZIONATO"));
    r.COD_PA_ACQUISTO = riga.intero(QStringLiteral("COD_PA_ACQUISTO"));
    r.SDI_CODICEDESTINATARIO = riga.testo(QStringLiteral("SDI_CODICEDESTINATARIO"));
    r.SDI_PA = riga.intero(QStringLiteral("SDI_PA"));
    r.RIF_LISTA = riga.intero(QStringLiteral("RIF_LISTA"));
    r.SCU_ACCONTO_L = riga.decimale(QStringLiteral("SCU_ACCONTO_L"));
    r.DATA_PRENOTAZIONE = riga.data(QStringLiteral("DATA_PRENOTAZIONE"));
    // The address lines and the display name are composed last, because they read fields set
    // above.
    componiRigheIndirizzo(r);
    COMPONI_NOMINATIVO(r, r.NOMINATIVO);

    // Each related lookup runs its own query; the type description is set only when its select
    // succeeds.
    if (correlati) {
        QueryTempo q;
        if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_TIPOANAGRAFICA"), QStringLiteral("CODICE=:TIPO"),
                                   {{QStringLiteral("TIPO"), r.COD_TIPO}}))
            r.DESCR_TIPO = RigaLetta(*q).testo(QStringLiteral("DESCR"));
        // The sub-category and payment records are loaded from the codes just read into them.
        CARICA_RECORD_SUBCATEGCLI_DA_DATABASE(r.SUBCATEGCLI.CODICE, r.SUBCATEGCLI);
        CARICA_RECORD_PAGAMENTI_DA_DATABASE(r.PAGAMENTI.CODICE, r.PAGAMENTI);
        leggiRigaPerCodice(QStringLiteral("TB_NAZIONI"), r.COD_NAZIONE, [&](const RigaLetta &nazione) {
            r.NAZIONE = nazione.testo(QStringLiteral("NAZIONE"));
            r.SIGLA = nazione.testo(QStringLiteral("SIGLA"));
        });
    }
    record = r;
}

void CARICA_ANAGRAFICA_DA_DATABASE(int codice, bool correlati, SCH_ANAGRAFICA &record)
{
    SCH_ANAGRAFICA r;
    QueryTempo q;
    // When the select fails, r stays a new, empty record and still overwrites the caller's record.
    if (selezionaPerCodice(*q, QStringLiteral("TB_ANAGRAFICA"), codice))
        CARICA_ANAGRAFICA_DA_DATASET(*q, correlati, r);
    record = r;
}

void CARICA_DITTA_DA_DATABASE(int codice, SCH_ANAGRAFICA &record)
{
    SCH_ANAGRAFICA r;
    QueryTempo q;
    // The columns are read whether or not the row exists: a missing company gives empty texts.
    selezionaPerCodice(*q, QStringLiteral("TB_DITTA"), codice);
    const RigaLetta riga(*q);
    // CODICE comes from the argument, not from the row.
    r.CODICE = codice;
    r.COD_INTERNO = riga.testo(QStringLiteral("ZUPCOD"));
    r.COGNOME = riga.testo(QStringLiteral("COGNOME"));
    r.NOME = riga.testo(QStringLiteral("NOME"));
    r.RAGSOC = riga.testo(QStringLiteral("RAGSOC"));
    r.RAGSOC2 = riga.testo(QStringLiteral("RAGSOC2"));
    COMPONI_NOMINATIVO(r, r.NOMINATIVO);
    r.FISC_NCIV = riga.testoPulito(QStringLiteral("FISC_NCIV"));
    r.FISC_VIA = riga.testoPulito(QStringLiteral("FISC_VIA"));
    r.FISC_LOCALITA = riga.testo(QStringLiteral("FISC_LOCALITA"));
    r.FISC_PROV = riga.testo(QStringLiteral("FISC_PROV"));
    // The company keeps its postal code in FISC_CAP, which goes into the account's CAP.
    r.CAP = riga.testo(QStringLiteral("FISC_CAP"));
    componiRigheIndirizzo(r);
    r.PIVA = riga.testo(QStringLiteral("PIVA"));
    // PIVA_NAZIONE is fixed here, not read from the table.
    r.PIVA_NAZIONE = QStringLiteral("IT");
    record = r;
}

void CARICA_RECORD_PA_DA_DATABASE(int codice, bool daAnagrafica, RECORD_PA &record)
{
    RECORD_PA r;
    QueryTempo q;
    // In account mode each row holds one parameter, and its name picks the record field. Unknown
    // names are ignored, and when a name repeats, the last row read wins.
    if (daAnagrafica) {
        if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_ANAGRAFICA_PARAMETRI"),
                                   QStringLiteral("COD_ANAGRAFICA=:CODICE"),
                                   {{QStringLiteral("CODICE"), codice}})) {
            const RigaLetta riga(*q);
            // COD_ANAGRAFICA is taken from the row that is current before the loop.
            r.COD_ANAGRAFICA = riga.intero(QStringLiteral("COD_ANAGRAFICA"));
            // The loop starts from the row the select left current, without calling First.
            for (; !q->Eof(); q->Next()) {
                const QString nome = riga.testo(QStringLiteral("NOME_PARAMETRO"));
                const QString valore = riga.testo(QStringLiteral("VALORE_PARAMETRO"));
                if (nome == QLatin1String("CIG"))
                    r.CIG = valore;
                else if (nome == QLatin1String("CUP"))
                    r.CUP = valore;
                else if (nome == QLatin1String("ESIGIBILITAIVA"))
                    r.ESIGIBILITAIVA = valore;
                else if (nome == QLatin1String("FORMATO_TRASMISSIONE"))
                    r.FORMATO_TRASMISSIONE = valore;
                else if (nome == QLatin1String("COD_PA_ACQUISTO"))
                    r.COD_DOCUMENTO = valore.trimmed().toInt();
            }
        }
    } else if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_DOCUMENTI_ORDINI"),
                                      QStringLiteral("COD_DOCUMENTO=:CODICE"),
                                      {{QStringLiteral("CODICE"), codice}})) {
        // Document mode reads only the current row. PROGRESSIVO_INVIO is filled only in this mode,
        // and account mode leaves it at its default.
        const RigaLetta riga(*q);
        r.CUP = riga.testo(QStringLiteral("CUP"));
        r.CIG = riga.testo(QStringLiteral("CIG"));
        r.PROGRESSIVO_INVIO = riga.intero(QStringLiteral("PROGRESSIVO_INVIO"));
        r.ESIGIBILITAIVA = riga.testo(QStringLiteral("ESIGIBILITAIVA"));
        // The table column is FORMATOTRASMISSIONE, without the underscore that the parameter name
        // has.
        r.FORMATO_TRASMISSIONE = riga.testo(QStringLiteral("FORMATOTRASMISSIONE"));
        r.COD_DOCUMENTO = riga.intero(QStringLiteral("COD_DOCUMENTO"));
        r.COD_ANAGRAFICA = riga.intero(QStringLiteral("COD_ANAGRAFICA"));
    }
    record = r;
}
