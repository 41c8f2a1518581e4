// Loaders of the small lookup records and of the system options.

#include "core/records/loaders_lookups.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/records/loaders_fields.h"

#include <QCoreApplication>

namespace
{

// The installation variants of the lookup loaders, one row each.
enum class VarianteCaricaTabelle {
    DescrizioniTradotte, // translated descriptions read
};

// Built once; only installation 1061 reads the translated category descriptions.
const installazione::Varianti<VarianteCaricaTabelle> &variantiCaricaTabelle()
{
    static const installazione::Varianti<VarianteCaricaTabelle> tabella{
        {VarianteCaricaTabelle::DescrizioniTradotte, {1061}},
    };
    return tabella;
}

} // namespace

void tracciaCaricamento(const QString &routine, int codice, const QString &descrizione)
{
    // The user name is compared upper-cased, so "admin" and "Admin" are traced too.
    if (IMPOSTAZIONI.UTENTE_CORRENTE.toUpper() != QLatin1String("ADMIN"))
        return;
    SCRIVI_LOG(QStringLiteral(" [U_COMUNE_02].") + routine + QLatin1Char(' ') + QString::number(codice) +
                   QStringLiteral(" :") + descrizione,
               QStringLiteral(".adm"));
}

void CARICA_RECORD_TIPIDOC_DA_DATABASE(int codice, RECORD_TIPO_DOCUMENTO &record)
{
    RECORD_TIPO_DOCUMENTO r;
    // trovato is false when there is no row or the query fails, and the callback then never runs.
    const bool trovato = leggiRigaPerCodice(QStringLiteral("TB_TIPIDOC"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRIZONE = riga.testo(QStringLiteral("DESCRIZONE"));
        // Each text is cut to its width: 4 for COD_SINT, 50 for the cause, 5 for CODICE_PA.
        r.COD_SINT = riga.testo(QStringLiteral("COD_SINT")).left(4);
        r.NOME_STAMPA = riga.testo(QStringLiteral("NOME_STAMPA"));
        r.AUTO_NUMERAZIONE = riga.intero(QStringLiteral("AUTO_NUMERAZIONE"));
        r.INFORMAZIONE = riga.intero(QStringLiteral("INFORMAZIONE"));
        r.NUM_STAMPE = riga.intero(QStringLiteral("NUM_STAMPE"));
        r.DETRAZIONE = riga.decimale(QStringLiteral("DETRAZIONE"));
        r.DETRAZIONE_CAUSALE = riga.testo(QStringLiteral("DETRAZIONE_CAUSALE")).left(50);
        r.CODICE_PA = riga.testo(QStringLiteral("CODICE_PA")).left(5);
        r.FLAG_CONTABILIZZATO = riga.intero(QStringLiteral("FLAG_CONTABILIZZATO"));
    });
    if (!trovato)
        r.FLAG_CONTABILIZZATO = -1;
    // When the type is missing, the default CODICE and DESCRIZONE are traced.
    tracciaCaricamento(QStringLiteral("CARICA_RECORD_TIPIDOC_DA_DATABASE"), r.CODICE, r.DESCRIZONE);
    record = r;
}

void CARICA_RECORD_PAGAMENTI_DA_DATABASE(int codice, RECORD_PAGAMENTI &record)
{
    RECORD_PAGAMENTI r;
    // The found/not-found result is ignored here; a missing term just leaves the RECORD_PAGAMENTI
    // defaults.
    leggiRigaPerCodice(QStringLiteral("TB_PAGAMENTI"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.PAGA_DESCR = riga.testo(QStringLiteral("PAGA_DESCR")).left(50);
        r.TIPOSCADENZA = riga.testo(QStringLiteral("TIPOSCADENZA")).left(10);
        r.SP_INCASSO = riga.decimale(QStringLiteral("SP_INCASSO"));
        r.PAGATO = riga.booleano(QStringLiteral("PAGATO"));
        r.RIBA = riga.booleano(QStringLiteral("RIBA"));
        r.FLAG_FCI = riga.booleano(QStringLiteral("FLAG_FCI"));
        r.FLAG_SP = riga.booleano(QStringLiteral("FLAG_SP"));
        r.COD_TIPOSCADENZA = riga.intero(QStringLiteral("COD_TIPOSCADENZA"));
        r.GG_SUCC = riga.intero(QStringLiteral("GG_SUCC"));
        r.SDI_MODALITAPAGAMENTO = riga.testo(QStringLiteral("SDI_MODALITAPAGAMENTO")).left(10);
    });
    QueryTempo q;
    // The days are selected by the CODICE read from the term row, not by the asked codice.
    if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_PAGAGIORNI"), QStringLiteral("COD_PAGAMENTO=:CODICE"),
                               {{QStringLiteral("CODICE"), r.CODICE}})) {
        // RigaLetta keeps a reference to the data set, so after each Next it reads the new current
        // row.
        const RigaLetta riga(*q);
        // Each row appends one pair of payment code and days, in the order the query returns them.
        for (; !q->Eof(); q->Next())
            r.GIORNI.append(
                {riga.intero(QStringLiteral("COD_PAGAMENTO")), riga.intero(QStringLiteral("GIORNI"))});
    }
    // Lets pending non-input events be processed; this is skipped when no QCoreApplication exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    record = r;
}

void CARICA_RECORD_IVA_DA_DATABASE(int codice, double aliquota, RECORD_IVA &record)
{
    RECORD_IVA r;
    QString condizione;
    QVariantMap valori;
    // Without a code the first row (of the rate) in code order.
    if (codice > 0) {
        condizione = QStringLiteral("CODICE=:CODICE");
        valori.insert(QStringLiteral("CODICE"), codice);
    } else if (aliquota > 0) {
        // A computed rate (22.000000000000004) finds the row of 22: rates compare to four decimals.
        condizione = QStringLiteral("VALORE>=:DA AND VALORE<:A ORDER BY CODICE");
        valori.insert(QStringLiteral("DA"), aliquota - kTolleranzaAliquota);
        valori.insert(QStringLiteral("A"), aliquota + kTolleranzaAliquota);
    } else {
        // Selects every row ordered by code, and only the current row, the first, is read.
        condizione = QStringLiteral("1=1 ORDER BY CODICE");
    }
    QueryTempo q;
    // Only the first row is read even when the rate range matches several rows; without a row the
    // record stays default.
    if (Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_IVA"), condizione, valori)) {
        const RigaLetta riga(*q);
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRIZIONE = riga.testoPulito(QStringLiteral("DESCRIZIONE"));
        r.VALORE = riga.decimale(QStringLiteral("VALORE"));
        r.MOLTIMPO = riga.decimale(QStringLiteral("MOLTIMPO"));
        r.SDI_NATURA = riga.testo(QStringLiteral("SDI_NATURA"));
    }
    tracciaCaricamento(QStringLiteral("CARICA_RECORD_IVA_DA_DATABASE"), r.CODICE, r.DESCRIZIONE);
    record = r;
}

void CARICA_RECORD_VALUTA_DA_DATABASE(int codice, RECORD_VALUTA &record)
{
    RECORD_VALUTA r;
    leggiRigaPerCodice(QStringLiteral("TB_MONETE"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRIZIONE = riga.testo(QStringLiteral("DESCRIZIONE"));
        r.COD_MONETA = riga.testo(QStringLiteral("COD_MONETA"));
        r.SIMBOLO = riga.testo(QStringLiteral("SIMBOLO"));
    });
    record = r;
}

void CARICA_RECORD_MARCA_DA_DATABASE(int codice, RECORD_MARCA &record)
{
    RECORD_MARCA r;
    // TROVATA is the return value of leggiRigaPerCodice, so it is also false when the query fails.
    r.TROVATA = leggiRigaPerCodice(QStringLiteral("TB_MARCA"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRIZIONE = riga.testo(QStringLiteral("DESCRIZIONE"));
        r.DATA_UINVENTARIO = riga.testo(QStringLiteral("DATA_UINVENTARIO")).left(10);
        r.LINK_LOGO = riga.testo(QStringLiteral("LINK_LOGO"));
        r.RIF_VESPRA = riga.testo(QStringLiteral("RIF_VESPRA"));
    });
    record = r;
}

void CARICA_RECORD_CATEGORIA_DA_DATABASE(int codice, RECORD_CATEGORIA &record)
{
    RECORD_CATEGORIA r;
    // Set before the read, so a missing row still leaves the asked code; a found row overwrites it
    // with the stored value.
    r.CODICE = codice;
    leggiRigaPerCodice(QStringLiteral("TB_CATEGORIA"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRIZIONE = riga.testo(QStringLiteral("DESCRIZIONE"));
        // Installation 1061 only; elsewhere the translated descriptions keep their defaults.
        if (variantiCaricaTabelle().attiva(VarianteCaricaTabelle::DescrizioniTradotte)) {
            r.DESCRIZIONE_FR = riga.testo(QStringLiteral("DESCRIZIONE_FR"));
            r.DESCRIZIONE_ES = riga.testo(QStringLiteral("DESCRIZIONE_ES"));
            r.DESCRIZIONE_UK = riga.testo(QStringLiteral("DESCRIZIONE_UK"));
        }
        r.TIT_LINEA = riga.testo(QStringLiteral("TIT_LINEA"));
        r.TIT_LINEA_2 = riga.testo(QStringLiteral("TIT_LINEA_2"));
        r.LINK_IMMAGINE = riga.testo(QStringLiteral("LINK_IMMAGINE"));
    });
    record = r;
}

void CARICA_RECORD_SUBCATEGORIA_DA_DATABASE(int codice, RECORD_SUBCATEGORIA &record)
{
    RECORD_SUBCATEGORIA r;
    // Same pattern as the category: the asked code survives a missing row.
    r.CODICE = codice;
    leggiRigaPerCodice(QStringLiteral("TB_SUBCATEG"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCRSUBCAT = riga.testo(QStringLiteral("DESCRSUBCAT"));
        r.COD_GUSTO = riga.intero(QStringLiteral("COD_GUSTO"));
        r.RIF_VESPRA = riga.testo(QStringLiteral("RIF_VESPRA"));
    });
    record = r;
}

void CARICA_RECORD_SUBCATEGCLI_DA_DATABASE(int codice, RECORD_SUBCATEGCLI &record)
{
    RECORD_SUBCATEGCLI r;
    leggiRigaPerCodice(QStringLiteral("TB_SUBCATEGCLI"), codice, [&](const RigaLetta &riga) {
        r.CODICE = riga.intero(QStringLiteral("CODICE"));
        r.DESCR_SUBCATCLI = riga.testo(QStringLiteral("DESCR_SUBCATCLI"));
        r.COLORE = riga.intero(QStringLiteral("COLORE"));
        r.NOTA = riga.testo(QStringLiteral("NOTA"));
    });
    record = r;
}

void CARICA_RECORD_UNITAMISURA_DA_DATABASE(int codice, RECORD_UNITAMISURA &record)
{
    RECORD_UNITAMISURA r;
    leggiRigaPerCodice(QStringLiteral("TB_UNITAMISURA"), codice, [&](const RigaLetta &riga) {
        // Set inside the callback, so a missing unit leaves the default CODICE rather than the
        // asked one.
        r.CODICE = codice;
        r.UNITA_MISURA = riga.testo(QStringLiteral("UNITA_MISURA")).left(20);
        r.UNITARIO = riga.booleano(QStringLiteral("UNITARIO"));
        r.NUM_DECIMALI = riga.intero(QStringLiteral("NUM_DECIMALI"));
        r.DESCRIZIONE = riga.testo(QStringLiteral("DESCRIZIONE")).left(30);
        r.FLAG_COLLI = riga.intero(QStringLiteral("FLAG_COLLI"));
    });
    record = r;
}

void CARICA_OPZIONI_GENERALI(int codice, Parametri_Generali &record)
{
    Parametri_Generali r;
    // Only these five options are read from the row; every other option keeps the
    // Parametri_Generali default.
    leggiRigaPerCodice(QStringLiteral("TB_OPZIONI_SISTEMA"), codice, [&](const RigaLetta &riga) {
        r.WEB_ARCHIVIO = riga.testo(QStringLiteral("WEB_ARCHIVIO"));
        r.ATTIVAZIONE_CONTABILITA = riga.intero(QStringLiteral("ATTIVAZIONE_CONTABILITA"));
        r.FIND_CODICE = riga.intero(QStringLiteral("FIND_CODICE"));
        r.COD_LISTINO_DETTAGLIO = riga.intero(QStringLiteral("COD_LISTINO_DETTAGLIO"));
        r.COD_VETTORE_DEFAULT = riga.intero(QStringLiteral("COD_VETTORE_DEFAULT"));
    });
    record = r;
}
