/*
 * Reads a supplier's open orders and the open lines of one of them into grid rows, keeps each
 * row's carried and remaining quantities in step as the user types, scans or takes everything, and
 * turns the finished grid into the articles to add and the order-line marks for the save.
 * CARICA_ORDINI_APERTI feeds the order choice and CARICA_RIGHE_ORDINE the grid. ricalcolaRimasta,
 * caricaTutto and caricaDaCodiceBarre change rows in place. inserisciSelezione only reads the rows
 * and returns its result without touching the database.
 */
#include "documents/editor/order_recall.h"

#include "core/data/bound_sql.h"

namespace documenti
{

QString OrdineAperto::voce() const
{
    // The order's number text is shown as stored, followed by the date as day/month/four-digit
    // year.
    return QStringLiteral("N° ") + numero + QStringLiteral(", del ") +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

QList<OrdineAperto> CARICA_ORDINI_APERTI(db::Database &db, int anagrafica)
{
    QList<OrdineAperto> ordini;
    // Only documents of type 10 with STATO_STAMPA 0 for this account are read, oldest date first,
    // with the number breaking ties.
    bound::Rows r(db,
                  QStringLiteral("SELECT CODICE, MOVIM_NUM, MOVIM_DATA FROM TB_DOCUMENTI "
                                 "WHERE COD_TIPO = 10 AND STATO_STAMPA = 0 AND COD_ANAG = ? "
                                 "ORDER BY MOVIM_DATA, MOVIM_NUM"),
                  {anagrafica});
    while (r.next())
        ordini << OrdineAperto{r.integer(0), r.text(1), r.date(2)};
    return ordini;
}

QList<RigaRichiamo> CARICA_RIGHE_ORDINE(db::Database &db, int ordine, bool perMarca)
{
    QList<RigaRichiamo> righe;
    // Both joins are LEFT, so a line whose article or brand row is missing still comes back, with
    // null article and brand columns.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, "
            "TB_ARTICOLO.PREZZO, TB_ARTICOLO.MARCA, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.COD_INTERNO, "
            "TB_ARTICOLO.L_CODVESP, TB_ARTICOLO.L_ISBN, TB_MOVIMENTO.QTA, TB_MOVIMENTO.QTA_RIMASTA, "
            "TB_MOVIMENTO.DATA_CONSEGNA, TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.STATO "
            "FROM (TB_MOVIMENTO LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
            "WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? AND (TB_MOVIMENTO.STATO = 0 OR TB_MOVIMENTO.STATO IS NULL) "
            "ORDER BY ") +
            (perMarca ? QStringLiteral("TB_MARCA.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO, TB_MOVIMENTO.ORDINE_2")
                      : QStringLiteral("TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.ORDINE_2")),
        {ordine});
    while (r.next()) {
        RigaRichiamo g;
        g.codArticolo = r.integer(0);
        const QString isbn = r.text(8), vesp = r.text(7), interno = r.text(6);
        // The display code is the ISBN, else the other article code, with the internal code
        // appended: no ISBN, code X and internal code 7 give "X : 7".
        g.codice = !isbn.isEmpty() ? isbn : vesp;
        if (!interno.isEmpty())
            g.codice += QStringLiteral(" : ") + interno;
        g.articolo = r.text(1);
        // The brand name is appended in parentheses only when the article's brand code is above 0.
        if (r.integer(4) > 0)
            g.articolo += QStringLiteral(" (") + r.text(2) + QStringLiteral(") ");
        g.quantita = r.number(9);
        g.rimastaLetta = r.number(10);
        // rimastaLetta keeps the loaded remainder as the base that every later recalculation
        // starts from, while rimasta is what the grid shows and changes.
        g.rimasta = g.rimastaLetta;
        // A null delivery date becomes an invalid QDate rather than whatever a date read from null
        // would give.
        g.consegna = r.isNull(11) ? QDate() : r.date(11);
        g.ordine = ordine;
        g.codBarre = r.text(5);
        g.prezzo = r.number(3);
        g.ordine2 = r.integer(12);
        g.stato = r.integer(13);
        righe << g;
    }
    return righe;
}

void ricalcolaRimasta(RigaRichiamo &r)
{
    // With quantity 10, a loaded remainder of 0 and 3 to carry, the result is 7. A remainder of 4
    // with 6 to carry gives -2, which is clamped to 0. A negative carry leaves rimasta as it was,
    // still clamped.
    const double r0 = r.rimastaLetta, k = r.caricare;
    if (k > 0)
        r.rimasta = r0 == 0 ? r.quantita - k : r0 - k;
    else if (k == 0)
        r.rimasta = r0;
    r.rimasta = std::max(0.0, r.rimasta);
}

void caricaTutto(RigaRichiamo &r)
{
    // A loaded remainder of 0 is read as nothing carried yet, so the whole quantity is taken.
    r.caricare = r.rimastaLetta != 0 ? r.rimastaLetta : r.quantita;
    r.rimasta = 0;
}

int caricaDaCodiceBarre(QList<RigaRichiamo> &righe, const QString &codice)
{
    // Codes are compared exactly, and only the first matching row is changed, even when several
    // rows share the barcode.
    for (int i = 0; i < righe.size(); ++i) {
        if (righe[i].codBarre != codice)
            continue;
        righe[i].caricare += 1;
        ricalcolaRimasta(righe[i]);
        return i;
    }
    return -1;
}

EsitoRichiamo inserisciSelezione(const QList<RigaRichiamo> &righe, bool annullaOrdine,
                                 const QDate &dataOrdine, bool rilascioClienti)
{
    EsitoRichiamo e;
    for (const RigaRichiamo &r : righe) {
        SegnoOrdine s;
        s.documento = r.ordine;
        s.ordine2 = r.ordine2;
        // A row with nothing to carry adds no article. It gets a state-11 mark only under
        // annullaOrdine, and that mark does not set aggiornaRimasta.
        if (r.caricare <= 0) {
            if (!annullaOrdine)
                continue;
            s.stato = 11;
            e.segni << s;
            continue;
        }
        e.elenco << ArticoloRichiamato{r.caricare, r.prezzo, r.codArticolo, r.ordine};
        // Otherwise the mark's stato is left as SegnoOrdine initializes it, while the new
        // remainder is still recorded.
        if (annullaOrdine || r.rimasta == 0)
            s.stato = 11;
        s.rimasta = r.rimasta;
        s.aggiornaRimasta = true;
        // Release data is filled only when the order is also being cancelled.
        if (annullaOrdine && rilascioClienti) {
            s.rilasciaClienti = true;
            s.articolo = r.codArticolo;
            s.caricata = r.caricare;
            s.dataOrdine = dataOrdine;
        }
        e.segni << s;
    }
    return e;
}

} // namespace documenti
