/*
 * Quick article search for the document editor. It builds one query from the filter fields,
 * computes each article's display price and extends its description according to the installation
 * variants. vociTabellaArticoli fills the brand, category and subcategory pick lists, whose code 0
 * acts as "no filter" in TROVA_ARTICOLI.
 */
#include "documents/quick_search.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/records/records.h"
#include "core/services/barcodes.h"
#include "core/services/currency.h"
#include "documents/model.h"

namespace
{

// The installation variants of the quick article search, one row each.
enum class VarianteRicercaRapida {
    PrezzoListino,          // price from the price list
    PrezzoArticolo,         // the article's own price
    DescrizioneConVolume,   // description with the volume
    DescrizioneConDettagli, // description with the two detail fields
    DescrizioneConFormato,  // description with size and unit
};

// Built once on first use. Installation 1076 turns on both the article's own price and the
// detailed description.
const installazione::Varianti<VarianteRicercaRapida> &variantiRicercaRapida()
{
    static const installazione::Varianti<VarianteRicercaRapida> tabella{
        {VarianteRicercaRapida::PrezzoListino, {1004}},
        {VarianteRicercaRapida::PrezzoArticolo, {1076}},
        {VarianteRicercaRapida::DescrizioneConVolume, {1027}},
        {VarianteRicercaRapida::DescrizioneConDettagli, {1061, 1068, 1076}},
        {VarianteRicercaRapida::DescrizioneConFormato, {1075}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// The price list price of installation 1004: the purchase price marked up by the percentage of
// a list whose kind has FLAG 1, then its VAT; 0 without such a list.
double prezzoListino1004(db::Database &db, int articolo, double acquisto, double aliquota)
{
    // Only the first list found counts when an article sits in several lists of this kind.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_LISTINI.PERCENTUALE FROM (TB_PREZZI INNER JOIN TB_LISTINI ON "
                       "TB_LISTINI.CODICE = TB_PREZZI.COD_LISTINO) INNER JOIN TB_TIPOLISTINO ON "
                       "TB_TIPOLISTINO.CODICE = TB_LISTINI.TIPO_LISTINO WHERE TB_TIPOLISTINO.FLAG = 1 "
                       "AND TB_PREZZI.COD_ARTICOLO = ?"),
        {articolo});
    if (!r.next())
        return 0;
    // Purchase 10 with percentage 20 gives 12, and VAT 22 then gives 14.64.
    double p = acquisto + acquisto / 100 * r.number(0);
    return p + aliquota * p / 100;
}

} // namespace

// Fills a pick list ordered by description, always with one entry of code 0 at the top.
QList<std::pair<int, QString>> vociTabellaArticoli(db::Database &db, TabellaArticoli tabella)
{
    const QString sql =
        tabella == TabellaArticoli::Marca
            ? QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_MARCA ORDER BY DESCRIZIONE")
        : tabella == TabellaArticoli::Categoria
            ? QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_CATEGORIA ORDER BY DESCRIZIONE")
            : QStringLiteral("SELECT CODICE, DESCRSUBCAT FROM TB_SUBCATEG ORDER BY DESCRSUBCAT");
    QList<std::pair<int, QString>> voci;
    bool nessuno = false;
    bound::Rows r(db, sql);
    while (r.next()) {
        // A stored row of code 0 keeps its own text at the front; otherwise "(Nessuno)" is added
        // there.
        if (r.integer(0) == 0) {
            nessuno = true;
            voci.prepend({0, r.text(1)});
        } else {
            voci.append({r.integer(0), r.text(1)});
        }
    }
    if (!nessuno)
        voci.prepend({0, QStringLiteral("(Nessuno)")});
    return voci;
}

QList<ArticoloRicerca> TROVA_ARTICOLI(db::Database &db, const FiltroRicercaVeloce &filtro)
{
    // Column order matters below: 8 is VAT, 9 to 12 are brand, category, subcategory and unit, 13
    // volume, 14 size, 15 colour, 16 format and 17 weight.
    QString sql = QStringLiteral(
        "SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.DESCRIZIONE, "
        "TB_ARTICOLO.COD_VALUTA, "
        "TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.PREZZO, TB_ARTICOLO.PREZZO_ACQ, TB_ARTICOLO.IVAINCLUSA, "
        "(SELECT TB_IVA.VALORE FROM TB_IVA WHERE TB_IVA.CODICE = TB_ARTICOLO.COD_IVA), "
        "(SELECT TB_MARCA.DESCRIZIONE FROM TB_MARCA WHERE TB_MARCA.CODICE = TB_ARTICOLO.MARCA), "
        "(SELECT TB_CATEGORIA.DESCRIZIONE FROM TB_CATEGORIA WHERE TB_CATEGORIA.CODICE = "
        "TB_ARTICOLO.CATEGORIA), "
        "(SELECT TB_SUBCATEG.DESCRSUBCAT FROM TB_SUBCATEG WHERE TB_SUBCATEG.CODICE = "
        "TB_ARTICOLO.SUBCATEGORIA), "
        "(SELECT TB_UNITAMISURA.UNITA_MISURA FROM TB_UNITAMISURA WHERE TB_UNITAMISURA.CODICE = "
        "TB_ARTICOLO.COD_UNITAMISURA), "
        "(SELECT MIN(TB_VOLUMI.VOLUME) FROM TB_VOLUMI WHERE TB_VOLUMI.CODICE = TB_ARTICOLO.L_VOLUME), "
        "(SELECT TB_TAGLIE.TAGLIA FROM TB_TAGLIE WHERE TB_TAGLIE.CODICE = TB_ARTICOLO.COD_TAGLIA), "
        "(SELECT TB_COLORI.COLORE FROM TB_COLORI WHERE TB_COLORI.CODICE = TB_ARTICOLO.COD_COLORE), "
        "TB_ARTICOLO.FORMATO, TB_ARTICOLO.PESO "
        "FROM TB_ARTICOLO WHERE (TB_ARTICOLO.ANNULLATO = 0 OR TB_ARTICOLO.ANNULLATO IS NULL) "
        "AND TB_ARTICOLO.CODICE <> ?");
    // The free-line article code is never offered as a search result.
    QVariantList valori{ARTICOLO_LIBERO};
    // Every word must occur somewhere in the description, in any order, so "rosso vino" matches
    // "VINO ROSSO".
    const QStringList parole = filtro.descrizione.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parole) {
        sql += QStringLiteral(" AND TB_ARTICOLO.DESCRIZIONE LIKE ? ESCAPE '!'");
        valori << likeAnywhere(p);
    }
    if (!filtro.codice.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND TB_ARTICOLO.COD_INTERNO LIKE ? ESCAPE '!'");
        valori << likeAnywhere(filtro.codice.trimmed());
    }
    if (!filtro.codBarre.trimmed().isEmpty()) {
        // The barcode must match exactly, unlike the code and the description.
        sql += QStringLiteral(" AND TB_ARTICOLO.CODBAR_UNITARIO = ?");
        valori << filtro.codBarre.trimmed();
    }
    const std::pair<const char *, int> codici[] = {
        {" AND TB_ARTICOLO.MARCA = ?", filtro.marca},
        {" AND TB_ARTICOLO.CATEGORIA = ?", filtro.categoria},
        {" AND TB_ARTICOLO.SUBCATEGORIA = ?", filtro.subcategoria}};
    // A code of 0 means "(Nessuno)" in the pick list and adds no condition.
    for (const auto &[condizione, codice] : codici)
        if (codice != 0) {
            sql += QLatin1String(condizione);
            valori << codice;
        }
    sql += QStringLiteral(" ORDER BY TB_ARTICOLO.DESCRIZIONE");

    QList<ArticoloRicerca> elenco;
    bound::Rows r(db, sql, valori);
    const int valuta = IMPOSTAZIONI.VALUTA_ARTICOLO.toInt();
    while (r.next()) {
        ArticoloRicerca a;
        a.CODICE = r.integer(0);
        a.StCodice = r.text(1);
        const QString descrizione = r.text(2);
        a.CODBAR_UNITARIO = r.text(4);
        const double prezzo = r.number(5);
        const double aliquota = r.number(8);
        double p = 0;
        // The first active variant decides the price. Otherwise VAT is added unless IVAINCLUSA is
        // set, e.g. price 100 with VAT 22 gives 122.
        if (variantiRicercaRapida().attiva(VarianteRicercaRapida::PrezzoListino))
            p = prezzoListino1004(db, a.CODICE, r.number(6), aliquota);
        else if (variantiRicercaRapida().attiva(VarianteRicercaRapida::PrezzoArticolo))
            p = prezzo;
        else
            p = r.integer(7) != 0 ? prezzo : prezzo + aliquota * prezzo / 100;
        // Converts only when both the article and the settings name a currency and the two differ.
        if (const int moneta = r.integer(3); moneta != valuta && moneta != 0 && valuta != 0) {
            QString simbolo;
            p = CONVERTI_VALUTA(moneta, valuta, simbolo, p);
        }
        a.PREZZO_FINALE = p;
        // A zero price shows as an empty cell rather than a formatted zero.
        a.TPREZZO = p == 0 ? QString() : formattaConMaschera(FORMATO_IMPORTI, p);
        a.MARCA = r.text(9);
        a.CATEGORIA = r.text(10);
        a.St_SubCategoria = ESTRAI_TESTO_DOPO_PUNTO(r.text(11));
        a.St_UM = r.text(12);
        a.StDescrizione = descrizione;
        // Description variants exclude one another, and the first active one wins.
        if (variantiRicercaRapida().attiva(VarianteRicercaRapida::DescrizioneConVolume)) {
            if (!r.text(13).isEmpty())
                a.StDescrizione += QStringLiteral(" vol. ") + r.text(13);
        } else if (variantiRicercaRapida().attiva(VarianteRicercaRapida::DescrizioneConDettagli)) {
            QStringList parti;
            // Size and colour, each added only when not blank and joined by commas.
            for (int c : {14, 15})
                if (!r.text(c).trimmed().isEmpty())
                    parti << r.text(c).trimmed();
            if (!parti.isEmpty())
                a.StDescrizione += QStringLiteral(", ") + parti.join(QStringLiteral(", "));
        } else if (variantiRicercaRapida().attiva(VarianteRicercaRapida::DescrizioneConFormato)) {
            // Format, weight and unit are appended even when empty, so the result can carry extra
            // spaces.
            a.StDescrizione += QLatin1Char(' ') + r.text(16) + QLatin1Char(' ') +
                               QString::number(r.number(17)) + QLatin1Char(' ') + a.St_UM;
        }
        elenco << a;
    }
    return elenco;
}

} // namespace documenti
