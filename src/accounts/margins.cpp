/*
 * Builds the margin analysis of one document. ANALIZZA_FATTURA reads the document's header, picks
 * the line query by its COD_TIPO, and for each line computes two prices with CALCOLA_IMPORTO_RIGA:
 * the net sale price from the line and its own document's unconditional discount, and the net
 * purchase price from the article's latest load. It then formats the texts with importo and adds
 * the quantity-weighted totals, from which RICARICO gives the overall mark-up. The only state kept
 * between lines is the per-call cache of discounts, keyed by document.
 */
#include "accounts/margins.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/services/amounts.h"

#include <QDate>
#include <QHash>

namespace contabilita
{

namespace
{

// Every amount and percentage text here goes through this helper, so all of them take the
// settings' CIFRE_DECIMALI digits.
QString importo(double valore)
{
    QString testo;
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, valore, testo);
    return testo;
}

// The readers take these columns by position (0 document, 1 article, 2 PREZZO_ACQ, 3 description,
// 4 brand, 5 VAT code, and so on up to 15 OMAGGIO), so their order must not change. The trailing
// space lets a FROM clause be appended directly.
const QString kColonneRiga = QStringLiteral(
    "SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.COD_ARTICOLO, TB_ARTICOLO.PREZZO_ACQ, "
    "TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, TB_MOVIMENTO.CODICE_IVA, TB_MOVIMENTO.IVAINCLUSA, "
    "TB_MOVIMENTO.SC1, TB_MOVIMENTO.SC1_LORDO, TB_MOVIMENTO.SC2, TB_MOVIMENTO.SC3, TB_MOVIMENTO.QTA, "
    "TB_MOVIMENTO.IVA, TB_MOVIMENTO.COD_MONETA, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.OMAGGIO ");

} // namespace

// Percentage over the purchase price. For example, sale 120 and purchase 100 give 120*100/100-100
// = 20, so importo(20) followed by " %". If either price is not positive the result is "100 %",
// which is what totals of 0 and 0 show.
QString RICARICO(double vendita, double acquisto)
{
    if (vendita > 0 && acquisto > 0)
        return importo(vendita * 100 / acquisto - 100) + QStringLiteral(" %");
    return QStringLiteral("100 %");
}

AnalisiFattura ANALIZZA_FATTURA(int documento)
{
    AnalisiFattura a;
    db::Database &d = archivio();
    bound::Rows t(d,
                  QStringLiteral("SELECT TB_TIPIDOC.COD_SINT, TB_TIPIDOC.DESCRIZONE, TB_DOCUMENTI.MOVIM_NUM, "
                                 "TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.COD_TIPO "
                                 "FROM TB_ANAGRAFICA INNER JOIN (TB_TIPIDOC INNER JOIN TB_DOCUMENTI ON "
                                 "TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO) ON TB_ANAGRAFICA.CODICE = "
                                 "TB_DOCUMENTI.COD_ANAG WHERE TB_DOCUMENTI.CODICE = ?"),
                  {documento});
    // Code 0, or no row (including a document whose party or type row is missing, through the
    // inner joins), returns the default analysis with trovata false and no totals.
    if (documento == 0 || !t.next())
        return a;
    a.trovata = true;
    const QDate data = t.date(3);
    a.intestazione = QStringLiteral("   [") + t.text(0) + QStringLiteral("] ") + t.text(1) +
                     QStringLiteral(" n° ") + t.text(2) + QStringLiteral(" del ") +
                     data.toString(QStringLiteral("dd/MM/yyyy"));
    // COD_TIPO chooses the line query. Types 1, 3, 4, 6 and 10 read the document's own lines. Type
    // 5 reads the lines of the delivery notes that TB_DIFFERITI lists under it. Any other type
    // runs no line query, so its totals stay 0 and the mark-up reads "100 %".
    const int tipo = t.integer(4);

    QString sql;
    if (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 6 || tipo == 10)
        sql = kColonneRiga +
              QStringLiteral(
                  "FROM TB_MARCA INNER JOIN (TB_ARTICOLO INNER JOIN TB_MOVIMENTO ON TB_ARTICOLO.CODICE "
                  "= TB_MOVIMENTO.COD_ARTICOLO) ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
                  "WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? ");
    else if (tipo == 5)
        sql = kColonneRiga +
              QStringLiteral(
                  "FROM TB_DIFFERITI INNER JOIN (TB_MARCA INNER JOIN (TB_ARTICOLO INNER JOIN "
                  "TB_MOVIMENTO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO) ON TB_MARCA.CODICE = "
                  "TB_ARTICOLO.MARCA) ON TB_DIFFERITI.COD_DOCDDT = TB_MOVIMENTO.COD_DOCUMENTO "
                  "WHERE TB_DIFFERITI.COD_DOCFATTURA = ? ");
    if (!sql.isEmpty()) {
        // the unconditional discount of each line's own document
        QHash<int, double> sconti;
        bound::Rows r(d, sql + QStringLiteral("ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
                      {documento});
        while (r.next()) {
            RigaAnalisi riga;
            riga.COD_DOCUMENTO = r.integer(0);
            riga.COD_ARTICOLO = r.integer(1);
            riga.DESCRIZIONE = r.text(3);
            riga.MARCA = r.text(4);
            riga.QTA = r.number(11);
            if (!sconti.contains(riga.COD_DOCUMENTO))
                sconti.insert(riga.COD_DOCUMENTO,
                              bound::scalar(d,
                                            QStringLiteral("SELECT SCONTO_INCONDIZIONATO FROM TB_DOCUMENTI "
                                                           "WHERE CODICE = ?"),
                                            {riga.COD_DOCUMENTO})
                                  .toDouble());
            // Sale side: the line's price, SC1 to SC3 and VAT settings, with SC4 set to its
            // document's unconditional discount. CALCOLA_IMPORTO_RIGA writes the net unit price
            // into riga.vendita.
            RECORD_CALCOLO_RIGA c;
            c.PREZZO = r.number(14);
            c.SC4 = sconti.value(riga.COD_DOCUMENTO);
            c.SC1 = r.number(7);
            c.SC2 = r.number(9);
            c.SC3 = r.number(10);
            c.QTA = riga.QTA;
            c.IVA = r.number(12);
            c.CODICE_IVA = r.integer(5);
            c.IVA_INCLUSA = r.integer(6) != 0;
            c.OMAGGIO = r.integer(15) != 0;
            c.SC1_LORDO = r.integer(8) != 0;
            c.COD_MONETA = r.integer(13);
            CALCOLA_IMPORTO_RIGA(c, riga.vendita);

            // the latest load of the article on or before the document's date
            bound::Rows carico(
                d,
                QStringLiteral(
                    "SELECT TB_DOCUMENTI.SCONTO_INCONDIZIONATO, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.SC1, "
                    "TB_MOVIMENTO.SC2, TB_MOVIMENTO.SC3, TB_MOVIMENTO.QTA, TB_MOVIMENTO.IVA, "
                    "TB_MOVIMENTO.CODICE_IVA, TB_MOVIMENTO.IVAINCLUSA, TB_MOVIMENTO.OMAGGIO, "
                    "TB_MOVIMENTO.COD_MONETA FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON "
                    "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE TB_DOCUMENTI.MOVIM_DATA <= ? "
                    "AND TB_MOVIMENTO.TIPO = 'C' AND TB_MOVIMENTO.COD_ARTICOLO = ? "
                    "ORDER BY TB_DOCUMENTI.MOVIM_DATA DESC, TB_DOCUMENTI.CODICE DESC"),
                {bound::day(data), riga.COD_ARTICOLO});
            // Reset so that a missing load leaves 0 and triggers the fallback below. A load found
            // replaces every input of c, including SC4 (the load document's own discount) and QTA,
            // but SC1_LORDO stays as the sale line set it.
            riga.acquisto = 0;
            if (carico.next()) {
                c.SC4 = carico.number(0);
                c.PREZZO = carico.number(1);
                c.SC1 = carico.number(2);
                c.SC2 = carico.number(3);
                c.SC3 = carico.number(4);
                c.QTA = carico.number(5);
                c.IVA = carico.number(6);
                c.CODICE_IVA = carico.integer(7);
                c.IVA_INCLUSA = carico.integer(8) != 0;
                c.OMAGGIO = carico.integer(9) != 0;
                c.COD_MONETA = carico.integer(10);
                CALCOLA_IMPORTO_RIGA(c, riga.acquisto);
            }
            // Used both when no load exists on or before the date and when the load's computed
            // price is 0; the fallback is the article's PREZZO_ACQ (column 2).
            if (riga.acquisto == 0)
                riga.acquisto = r.number(2);
            riga.Prezzo_C = importo(riga.vendita);
            riga.Prezzo_A = importo(riga.acquisto);
            // Unlike RICARICO, the line's percentage needs only a positive purchase price. For
            // example, sale 0 against purchase 50 gives 0*100/50-100 = -100.
            riga.percento = riga.acquisto > 0
                                ? importo(riga.vendita * 100 / riga.acquisto - 100) + QStringLiteral(" %")
                                : QStringLiteral("100 %");
            // Both totals are weighted by the sale line's quantity. For example, 3 pieces sold at
            // 12 and bought at 10 add 36 to sales and 30 to purchases, so the margin is 6.
            a.totaleAcquisto += riga.QTA * riga.acquisto;
            a.totaleVendita += riga.QTA * riga.vendita;
            a.righe << riga;
        }
    }
    // The texts are filled even when there are no lines, from totals of 0.
    a.vendita = importo(a.totaleVendita);
    a.acquisto = importo(a.totaleAcquisto);
    a.ricavo = importo(a.totaleVendita - a.totaleAcquisto);
    a.ricarico = RICARICO(a.totaleVendita, a.totaleAcquisto);
    return a;
}

} // namespace contabilita
