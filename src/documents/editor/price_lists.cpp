/*
 * Builds the price-list panel of one article: two labels from its purchase price and VAT data,
 * then one entry per price list linked to the article's list code, each priced with and without
 * VAT. The article is read once. The list query runs only when the article exists and its list
 * code is above 0.
 */
#include "documents/editor/price_lists.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/services/amounts.h"

namespace documenti
{

ListiniArticolo listiniArticolo(db::Database &db, int articolo)
{
    ListiniArticolo l;
    bound::Rows a(
        db,
        QStringLiteral("SELECT TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.PREZZO_ACQ, TB_ARTICOLO.IVAINCLUSAA, "
                       "TB_ARTICOLO.COD_IVA, TB_ARTICOLO.COD_LISTINO, TB_IVA.DESCRIZIONE, TB_IVA.VALORE "
                       "FROM TB_ARTICOLO LEFT JOIN TB_IVA ON TB_IVA.CODICE = TB_ARTICOLO.COD_IVA "
                       "WHERE TB_ARTICOLO.CODICE = ?"),
        {articolo});
    // When there is no article, the result is empty, labels included.
    if (!a.next())
        return l;
    const double acquisto = a.number(1);
    const bool ivaInclusa = a.integer(2) != 0;
    const double aliquota = a.number(6);
    l.Label1 = a.text(0);
    l.Label2 = QStringLiteral("Prezzo acquisto : ") + formattaConMaschera(FORMATO_IMPORTI, acquisto) +
               QStringLiteral(" €") +
               (ivaInclusa ? QStringLiteral(" , iva inclusa .") : QStringLiteral(" , iva esclusa .")) +
               (a.integer(3) != 0 ? QStringLiteral(" (") + a.text(5) + QLatin1Char(')')
                                  : QStringLiteral(" (Codice iva non assegnato)"));
    // Without a list code, only the two labels are returned.
    if (a.integer(4) <= 0)
        return l;
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_LISTINI.DESCRIZIONE, TB_TIPOLISTINO.TIPO_LISTINO, TB_LISTINI.PERCENTUALE, "
                       "TB_LISTINI.PERCENTUALE_RC FROM (TB_ARTICOLO INNER JOIN TB_LISTINI ON "
                       "TB_LISTINI.COD_LISTINO = TB_ARTICOLO.COD_LISTINO) LEFT JOIN TB_TIPOLISTINO ON "
                       "TB_TIPOLISTINO.CODICE = TB_LISTINI.TIPO_LISTINO WHERE TB_ARTICOLO.CODICE = ? "
                       "ORDER BY TB_LISTINI.CODICE"),
        {articolo});
    const int decimali = IMPOSTAZIONI.CIFRE_DECIMALI;
    while (r.next()) {
        VoceListino v;
        v.descrizione = r.text(0);
        v.tipo = r.text(1);
        const double p = r.number(2);
        double prezzo = 0;
        // PERCENTUALE_RC 0 marks the purchase price up and 1 marks it down; any other value leaves
        // the price 0 and the percentage text empty. A purchase price of 10 at 30 gives 13 or 7.
        if (r.integer(3) == 0) {
            v.St_Percentuale = QStringLiteral("+ ") + QString::number(p) + QLatin1Char('%');
            prezzo = acquisto + p * acquisto / 100;
        } else if (r.integer(3) == 1) {
            v.St_Percentuale = QStringLiteral("- ") + QString::number(p) + QLatin1Char('%');
            prezzo = acquisto - p * acquisto / 100;
        }
        // When the purchase price includes VAT, the computed price is the gross one and the net is
        // backed out. Otherwise it is the net and VAT is added: 13 net at 22 gives 15.86 gross.
        if (ivaInclusa) {
            v.St_PREZZOI = prezzo;
            v.ST_PREZZOE = prezzo / (aliquota / 100 + 1);
        } else {
            v.St_PREZZOI = prezzo + prezzo / 100 * aliquota;
            v.ST_PREZZOE = prezzo;
        }
        // Both figures are rounded to the configured decimal digits only after both are computed,
        // so each is derived from the unrounded price.
        v.St_PREZZOI = ARROTONDA_DECIMALI(decimali, v.St_PREZZOI);
        v.ST_PREZZOE = ARROTONDA_DECIMALI(decimali, v.ST_PREZZOE);
        l.voci << v;
    }
    return l;
}

} // namespace documenti
