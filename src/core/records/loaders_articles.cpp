// Loaders of articles and books, with the fields some installations keep.

#include "core/records/loaders_articles.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/loaders_fields.h"
#include "core/records/loaders_lookups.h"

#include <functional>

namespace
{

// Trims each of the three commercial descriptions; both leggiImballiPallet and the 1118 row of the
// installation table use it.
void leggiDescrizioniCommerciali(const RigaLetta &riga, SCH_ARTICOLO &r)
{
    r.DESCR_COMMERCIALE_01 = riga.testoPulito(QStringLiteral("DESCR_COMMERCIALE_01"));
    r.DESCR_COMMERCIALE_02 = riga.testoPulito(QStringLiteral("DESCR_COMMERCIALE_02"));
    r.DESCR_COMMERCIALE_03 = riga.testoPulito(QStringLiteral("DESCR_COMMERCIALE_03"));
}

// Reads the carton quantity and the pallet layout as integers, so a missing column leaves 0.
void leggiCartoni(const RigaLetta &riga, SCH_ARTICOLO &r)
{
    r.QTA_CARTONE = riga.intero(QStringLiteral("QTA_CARTONE"));
    r.PALLET_CARTONI_STRATO = riga.intero(QStringLiteral("PALLET_CARTONI_STRATO"));
    r.PALLET_CARTONI_STRATI = riga.intero(QStringLiteral("PALLET_CARTONI_STRATI"));
}

// Reads the whole packaging and pallet block for installations 1012 and 1058. The correlati flag
// decides whether the pallet article is loaded to work out PESO_PALLET.
void leggiImballiPallet(const RigaLetta &riga, SCH_ARTICOLO &r, bool correlati)
{
    leggiDescrizioniCommerciali(riga, r);
    leggiCartoni(riga, r);
    // Cartons per pallet is cartons per layer times layers: 5 per layer and 4 layers give 20. If
    // either value is missing the result is 0.
    r.CARTONI_PALLET = r.PALLET_CARTONI_STRATO * r.PALLET_CARTONI_STRATI;
    r.PALLET_CODICE = riga.intero(QStringLiteral("PALLET_CODICE"));
    r.PESO_COMPLESSIVO_IMBALLO = riga.decimale(QStringLiteral("PESO_COMPLESSIVO_IMBALLO"));
    // PESO_PALLET is computed only with correlati and a positive PALLET_CODICE; otherwise it keeps
    // the SCH_ARTICOLO default.
    if (correlati && r.PALLET_CODICE > 0) {
        SCH_ARTICOLO pallet;
        // The pallet article is loaded with correlati false, so this nested load reads no lookups
        // and no pallet of its own and cannot recurse further.
        CARICA_ARTICOLO_DA_DATABASE(r.PALLET_CODICE, false, pallet);
        // Cartons times the packaging weight, plus the pallet article's PESO divided by 1000. For
        // example, 20 cartons of 2.5 and a pallet PESO of 25000 give 50 + 25 = 75.
        r.PESO_PALLET = r.CARTONI_PALLET * r.PESO_COMPLESSIVO_IMBALLO + pallet.PESO / 1000;
    }
    r.VITA_PRODOTTO = riga.testo(QStringLiteral("VITA_PRODOTTO"));
    r.CODICE_CARTONE = riga.intero(QStringLiteral("CODICE_CARTONE"));
    r.ACQUISTO_QTA_IMBALLO = riga.decimale(QStringLiteral("ACQUISTO_QTA_IMBALLO"));
}

// The fields that only some installations keep, one row per group of installations.
struct CampiInstallazione {
    // The installation codes for which leggi runs. A code may sit in several rows, as 1061 does;
    // then every matching row runs, in table order.
    QList<int> installazioni;
    // Fills the installation fields from the row. The bool is the correlati flag, which only
    // leggiImballiPallet uses.
    std::function<void(const RigaLetta &, SCH_ARTICOLO &, bool)> leggi;
};

const QList<CampiInstallazione> &campiPerInstallazione()
{
    // Built once, on the first call, and shared by every later article load.
    static const QList<CampiInstallazione> tabella{
        {{1061},
         [](const RigaLetta &riga, SCH_ARTICOLO &r, bool) {
             r.FL_SOCIAL = riga.intero(QStringLiteral("FL_SOCIAL"));
             r.PREZZO_UK = riga.decimale(QStringLiteral("PREZZO_UK"));
         }},
        {{1012, 1058}, leggiImballiPallet},
        {{1061, 1062, 1066, 1068, 1076, 1084},
         [](const RigaLetta &riga, SCH_ARTICOLO &r, bool) {
             r.COD_TAGLIA = riga.intero(QStringLiteral("COD_TAGLIA"));
             r.COD_COLORE = riga.intero(QStringLiteral("COD_COLORE"));
         }},
        {{1111},
         [](const RigaLetta &riga, SCH_ARTICOLO &r, bool) {
             r.VITA_PRODOTTO = riga.testo(QStringLiteral("VITA_PRODOTTO"));
         }},
        {{1118},
         [](const RigaLetta &riga, SCH_ARTICOLO &r, bool) {
             leggiDescrizioniCommerciali(riga, r);
             leggiCartoni(riga, r);
             r.VITA_PRODOTTO = riga.testo(QStringLiteral("VITA_PRODOTTO"));
             r.CODICE_CARTONE = riga.intero(QStringLiteral("CODICE_CARTONE"));
             r.CODICE_CARTONE_ACQ = riga.intero(QStringLiteral("CODICE_CARTONE_ACQ"));
         }},
        {{1129, 1131},
         [](const RigaLetta &riga, SCH_ARTICOLO &r, bool) {
             r.QTA_CARTONE = riga.intero(QStringLiteral("QTA_CARTONE"));
         }},
    };
    return tabella;
}

// One text column of the row of a lookup table, or empty.
QString testoDaTabella(const QString &tabella, int codice, const QString &campo)
{
    // Stays empty when leggiRigaPerCodice finds no row or the query fails, because the callback
    // then never runs.
    QString testo;
    leggiRigaPerCodice(tabella, codice, [&](const RigaLetta &riga) { testo = riga.testo(campo); });
    return testo;
}

// Turns the codes already read on the record into descriptions and lookup records. A zero code
// skips its lookup, and those fields keep their defaults.
void caricaCorrelati(SCH_ARTICOLO &r)
{
    if (r.L_CODCOLLANA != 0)
        r.COLLANA = testoDaTabella(QStringLiteral("TB_COLLANA"), r.L_CODCOLLANA, QStringLiteral("COLLANA"));
    if (r.L_VOLUME != 0)
        r.VOLUME = testoDaTabella(QStringLiteral("TB_VOLUMI"), r.L_VOLUME, QStringLiteral("VOLUME"));
    if (r.VALUTA.CODICE != 0)
        CARICA_RECORD_VALUTA_DA_DATABASE(r.VALUTA.CODICE, r.VALUTA);
    if (r.MARCA.CODICE != 0)
        CARICA_RECORD_MARCA_DA_DATABASE(r.MARCA.CODICE, r.MARCA);
    if (r.CATEGORIA.CODICE != 0)
        CARICA_RECORD_CATEGORIA_DA_DATABASE(r.CATEGORIA.CODICE, r.CATEGORIA);
    if (r.SUBCATEGORIA.CODICE != 0)
        CARICA_RECORD_SUBCATEGORIA_DA_DATABASE(r.SUBCATEGORIA.CODICE, r.SUBCATEGORIA);
    if (r.COD_IVA != 0) {
        RECORD_IVA iva;
        // Passes rate 0, so the lookup is by code alone.
        CARICA_RECORD_IVA_DA_DATABASE(r.COD_IVA, 0, iva);
        // The VAT value and description are copied only when the loaded row has a positive CODICE,
        // so a missing VAT row leaves the article's defaults in place.
        if (iva.CODICE > 0) {
            r.IVA_VALORE = iva.VALORE;
            r.IVA_DESCRIZIONE = iva.DESCRIZIONE;
        }
    }
    // One unit record is reused for all three units. Each load assigns a freshly built record, so
    // a missing row cannot carry values over from the previous unit.
    RECORD_UNITAMISURA unita;
    if (r.COD_UNITAMISURA != 0) {
        CARICA_RECORD_UNITAMISURA_DA_DATABASE(r.COD_UNITAMISURA, unita);
        r.UM_SIGLA = unita.UNITA_MISURA;
        r.UM_UNITARIO = unita.UNITARIO;
        r.UM_DECIMALI = unita.NUM_DECIMALI;
    }
    if (r.COD_VENDUNITAMISURA != 0) {
        CARICA_RECORD_UNITAMISURA_DA_DATABASE(r.COD_VENDUNITAMISURA, unita);
        r.UM_VENDITA_SIGLA = unita.UNITA_MISURA;
        r.UM_VENDITA_DESCRIZIONE = unita.DESCRIZIONE;
        r.UM_VENDITA_UNITARIO = unita.UNITARIO;
        r.UM_VENDITA_DECIMALI = unita.NUM_DECIMALI;
    }
    // Only the abbreviation of the purchase unit is kept.
    if (r.COD_ACQIUNITAMISURA != 0) {
        CARICA_RECORD_UNITAMISURA_DA_DATABASE(r.COD_ACQIUNITAMISURA, unita);
        r.UM_ACQUISTO_SIGLA = unita.UNITA_MISURA;
    }
}

// True for 1 and False for 0; any other stored value leaves False.
bool flagIntero(const RigaLetta &riga, const QString &campo)
{
    return riga.intero(campo) == 1;
}

} // namespace

void CARICA_ARTICOLO_DA_DATASET(db::DataSet &dataSet, bool correlati, SCH_ARTICOLO &record)
{
    const RigaLetta riga(dataSet);
    // Everything is built in a local and assigned to record only at the end; fields not read here
    // keep the SCH_ARTICOLO defaults.
    SCH_ARTICOLO r;
    r.CODICE = riga.intero(QStringLiteral("CODICE"));
    r.COD_INTERNO = riga.testo(QStringLiteral("COD_INTERNO"));
    r.DESCRIZIONE = riga.testoPulito(QStringLiteral("DESCRIZIONE"));
    r.MARCA.CODICE = riga.intero(QStringLiteral("MARCA"));
    r.CATEGORIA.CODICE = riga.intero(QStringLiteral("Categoria"));
    r.SUBCATEGORIA.CODICE = riga.intero(QStringLiteral("SUBCATEGORIA"));
    r.VALUTA.CODICE = riga.intero(QStringLiteral("COD_VALUTA"));
    r.LINEA = riga.testoPulito(QStringLiteral("LINEA"));
    r.LINEA_2 = riga.testoPulito(QStringLiteral("LINEA_2"));
    r.PROVENIENZA = riga.testoPulito(QStringLiteral("PROVENIENZA"));
    r.COD_IVA = riga.intero(QStringLiteral("Cod_IVA"));
    r.FORMATO = riga.testo(QStringLiteral("FORMATO"));
    r.COD_UNITAMISURA = riga.intero(QStringLiteral("COD_UNITAMISURA"));
    r.COD_VENDUNITAMISURA = riga.intero(QStringLiteral("COD_VENDUNITAMISURA"));
    r.COD_ACQIUNITAMISURA = riga.intero(QStringLiteral("COD_ACQIUNITAMISURA"));
    r.QTA_SOTTOSCORATA = riga.decimale(QStringLiteral("QTA_SOTTOSCORATA"));
    r.QTA_MIN = riga.decimale(QStringLiteral("QTA_MIN"));
    r.PREZZO = riga.decimale(QStringLiteral("PREZZO"));
    r.PESO = riga.decimale(QStringLiteral("PESO"));
    r.PREZZO_ACQ = riga.decimale(QStringLiteral("PREZZO_ACQ"));
    r.QTA_MQ = riga.decimale(QStringLiteral("QTA_MQ"));
    r.CODBAR_UNITARIO = riga.testo(QStringLiteral("CODBAR_UNITARIO"));
    r.CODBAR_CONFEZIO = riga.testo(QStringLiteral("CODBAR_CONFEZIO"));
    r.LINK_FOTO = riga.testo(QStringLiteral("LINK_FOTO"));
    r.QTA = riga.decimale(QStringLiteral("QTA"));
    r.QTA_CONFEZIONE = riga.decimale(QStringLiteral("QTA_CONFEZIONE"));
    r.PESO_CONFEZIONE = riga.decimale(QStringLiteral("PESO_CONFEZIONE"));
    // These two go through the field's boolean conversion, while the PRESENZA flags below accept
    // only a stored 1.
    r.IVAINCLUSA = riga.booleano(QStringLiteral("IVAINCLUSA"));
    r.IVAINCLUSAA = riga.booleano(QStringLiteral("IVAINCLUSAA"));
    r.COD_LISTINO = riga.intero(QStringLiteral("COD_LISTINO"));
    r.COD_PRINCIPALE = riga.intero(QStringLiteral("COD_PRINCIPALE"));
    r.PRESENZA_ANTEPRIMA_WEB = flagIntero(riga, QStringLiteral("PRESENZA_ANTEPRIMA_WEB"));
    r.PRESENZA_INTERNET = flagIntero(riga, QStringLiteral("PRESENZA_INTERNET"));
    r.UBICAZIONE = riga.testo(QStringLiteral("UBICAZIONE"));
    // Trimmed first, then cut to six characters, so surrounding blanks do not use up the limit.
    r.UBICAZIONE_SCAFFALE = riga.testoPulito(QStringLiteral("UBICAZIONE_SCAFFALE")).left(6);
    r.UBICAZIONE_RIPIANO = riga.testoPulito(QStringLiteral("UBICAZIONE_RIPIANO")).left(6);

    // Book fields.
    r.L_ISBN = riga.testo(QStringLiteral("L_ISBN"));
    r.L_VOLUME = riga.intero(QStringLiteral("L_VOLUME"));
    r.L_CODVESP = riga.testo(QStringLiteral("L_CODVESP"));
    r.L_PAGINE = riga.intero(QStringLiteral("L_PAGINE"));
    r.L_EDIZIONE = riga.testo(QStringLiteral("L_EDIZIONE"));
    r.L_CODCOLLANA = riga.intero(QStringLiteral("L_CODCOLLANA"));

    // Lookups are resolved only with correlati. The installation readers run afterwards, and the
    // pallet load inside them is gated by the same flag.
    if (correlati)
        caricaCorrelati(r);
    // Every table row whose list holds the current installation code runs. For 1061 that is the
    // FL_SOCIAL and PREZZO_UK row, then the size and colour row.
    for (const CampiInstallazione &campi : campiPerInstallazione())
        if (campi.installazioni.contains(installazione::codice()))
            campi.leggi(riga, r, correlati);

    // Read after the installation readers, so none of them can overwrite these two fields.
    r.CODICE_ESTERNO = riga.intero(QStringLiteral("CODICE_ESTERNO"));
    r.ACQUISTO_UNITA_MISURA = riga.intero(QStringLiteral("ACQUISTO_UNITA_MISURA"));
    record = r;
}

void CARICA_ARTICOLO_DA_DATABASE(int codice, bool correlati, SCH_ARTICOLO &record)
{
    SCH_ARTICOLO r;
    QueryTempo q;
    // When no row is selected, the default article is returned and still traced, with its default
    // DESCRIZIONE.
    if (selezionaPerCodice(*q, QStringLiteral("TB_ARTICOLO"), codice))
        CARICA_ARTICOLO_DA_DATASET(*q, correlati, r);
    tracciaCaricamento(QStringLiteral("CARICA_ARTICOLO_DA_DATABASE"), codice, r.DESCRIZIONE);
    record = r;
}
