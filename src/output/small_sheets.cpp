#include "output/small_sheets.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/records_documents.h"
#include "output/sheet_rows.h"

namespace
{

// The installation variants of the small sheets, one row each.
enum class VarianteFogliBrevi {
    ConsegneSoloTipo6, // deliveries of type 6 only
};

const installazione::Varianti<VarianteFogliBrevi> &variantiFogliBrevi()
{
    static const installazione::Varianti<VarianteFogliBrevi> tabella{
        {VarianteFogliBrevi::ConsegneSoloTipo6, {1002}},
    };
    return tabella;
}

} // namespace

namespace stampa
{

TestataElenco TESTATA_ELENCO(int documento)
{
    TestataElenco t;
    Riga r({QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_ANAGRAFICA.RAGSOC"),
            QStringLiteral("TB_DOCUMENTI.MOVIM_DATA")},
           QStringLiteral(
               "FROM (TB_DOCUMENTI INNER JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO) "
               "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG "
               "WHERE TB_DOCUMENTI.CODICE = ?"),
           {documento});
    if (!r.next())
        return t;
    t.trovata = true;
    t.tipo = r.t("DESCRIZONE");
    t.ragsoc = r.t("RAGSOC");
    t.data = r.v("MOVIM_DATA").toDate();
    return t;
}

QVector<RigaElenco> RIGHE_ELENCO(int documento)
{
    QVector<RigaElenco> righe;
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    Riga r(
        {QStringLiteral("TB_ARTICOLO.COD_INTERNO"), QStringLiteral("TB_ARTICOLO.DESCRIZIONE AS ST_ARTICOLO"),
         QStringLiteral("TB_MARCA.DESCRIZIONE AS ST_MARCA"),
         QStringLiteral("TB_CATEGORIA.DESCRIZIONE AS ST_CATEGORIA"), QStringLiteral("TB_MOVIMENTO.QTA"),
         QStringLiteral("TB_MOVIMENTO.PEZZO"), QStringLiteral("TB_MOVIMENTO.PREZZO"),
         QStringLiteral("TB_DOCUMENTI.COD_DITTA")},
        QStringLiteral(
            "FROM (((TB_MOVIMENTO INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO) "
            "INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO) "
            "LEFT JOIN TB_CATEGORIA ON TB_CATEGORIA.CODICE = TB_ARTICOLO.CATEGORIA) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
            "WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? AND TB_MOVIMENTO.COD_ARTICOLO <> 99999 "
            "ORDER BY TB_CATEGORIA.DESCRIZIONE, TB_MOVIMENTO.ORDINE_2"),
        {documento});
    while (r.next()) {
        RigaElenco x;
        x.COD_INTERNO = r.t("COD_INTERNO");
        const QString articolo = r.t("ST_ARTICOLO"), marca = r.t("ST_MARCA");
        x.DESCRATICOLO = articolo.contains(marca) ? articolo : marca + QLatin1Char(' ') + articolo;
        x.ST_CATEGORIA = r.t("ST_CATEGORIA");
        x.PEZZO = r.t("PEZZO");
        x.QTA = r.n("QTA");
        x.ST_IMPORTO = formattaConMaschera(maschera, r.n("PREZZO"));
        x.ditta = r.i("COD_DITTA");
        righe.append(x);
    }
    return righe;
}

QVector<RigaConsegna> RIGHE_CONSEGNE(int anagrafica)
{
    QVector<RigaConsegna> righe;
    Riga r(
        {QStringLiteral("TB_MOVIMENTO.DESCRIZIONE"), QStringLiteral("TB_MOVIMENTO.PREZZO"),
         QStringLiteral("TB_MOVIMENTO.QTA"), QStringLiteral("TB_MOVIMENTO.DATA_CONSEGNA")},
        QStringLiteral(
            "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE "
            "WHERE TB_DOCUMENTI.COD_ANAG = ?") +
            (variantiFogliBrevi().attiva(VarianteFogliBrevi::ConsegneSoloTipo6)
                 ? QStringLiteral(" AND (TB_DOCUMENTI.COD_TIPO = 6)")
                 : QString()) +
            QStringLiteral(
                " ORDER BY TB_MOVIMENTO.COD_DOCUMENTO, TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.ORDINE_2"),
        {anagrafica});
    while (r.next())
        righe.append({r.t("DESCRIZIONE"), r.n("PREZZO"), r.n("QTA"), r.v("DATA_CONSEGNA").toDate()});
    return righe;
}

} // namespace stampa
