/*
 * Reads the lots an article can draw from and merges the editor's requests into its list of lot
 * entries. MOSTRA_LOTTI_ARTICOLO fills righe and both totals, the grid edits richiesta, and
 * inserisciSelezione writes the requests back into the list that the save stores.
 */
#include "documents/editor/lots.h"

#include "core/data/bound_sql.h"

namespace documenti
{

QList<VoceLotto> leggiLottiDocumento(db::Database &db, int documento)
{
    QList<VoceLotto> elenco;
    bound::Rows r(db,
                  QStringLiteral("SELECT COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE FROM TB_LOTTI "
                                 "WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
                  {documento});
    while (r.next())
        elenco << VoceLotto{r.integer(0), r.integer(1), r.number(2), r.integer(3), r.integer(4)};
    return elenco;
}

bool ElencoLotti::MOSTRA_LOTTI_ARTICOLO(int articolo, const QList<VoceLotto> &insieme, int documento)
{
    righe.clear();
    totaleProdotto = 0;
    totaleDisponibile = 0;
    bound::Rows r(
        m_db,
        QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA, TB_DOCUMENTI.MOVIM_DATA, "
                       "TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.DATA_CONSEGNA, TB_DOCUMENTI.MOVIM_NUM "
                       "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = "
                       "TB_MOVIMENTO.COD_DOCUMENTO WHERE TB_DOCUMENTI.COD_TIPO = 26 AND "
                       "TB_MOVIMENTO.COD_ARTICOLO = ? ORDER BY TB_MOVIMENTO.COD_DOCUMENTO, "
                       "TB_MOVIMENTO.ORDINE_2"),
        {articolo});
    while (r.next()) {
        RigaLotto g;
        g.articolo = r.integer(0);
        // A lot is identified by its document's CODICE, while the number, both dates and the total
        // come from that document and its line.
        g.lotto = r.integer(3);
        g.numero = r.text(5);
        g.confezionato = r.date(2);
        g.scadenza = r.date(4);
        g.totale = r.number(1);
        totaleProdotto += g.totale;
        // What stored documents other than the edited one already took of this lot.
        const double distribuita =
            bound::scalar(
                m_db,
                QStringLiteral("SELECT SUM(QTA) FROM TB_LOTTI WHERE COD_ARTICOLO = ? AND COD_LOTTO = ? "
                               "AND COD_DOCUMENTO <> ?"),
                {g.articolo, g.lotto, documento})
                .toDouble();
        for (const VoceLotto &v : insieme)
            if (v.articolo == g.articolo && v.lotto == g.lotto)
                g.richiesta += v.quantita;
        // For example, a total of 100, with 30 taken elsewhere and 20 in the editor's entries,
        // leaves 50.
        g.disponibile = g.totale - distribuita - g.richiesta;
        totaleDisponibile += g.disponibile;
        righe << g;
    }
    // False when the article has no lines in documents of type 26.
    return !righe.isEmpty();
}

double ElencoLotti::TOTALE_LOTTI_RICHIESTI() const
{
    double t = 0;
    for (const RigaLotto &g : righe)
        t += g.richiesta;
    return t;
}

double ElencoLotti::inserisciSelezione(QList<VoceLotto> &insieme) const
{
    for (const RigaLotto &g : righe) {
        // A zero request still updates or adds an entry.
        if (g.richiesta < 0)
            continue;
        auto voce = std::find_if(insieme.begin(), insieme.end(), [&g](const VoceLotto &v) {
            return v.articolo == g.articolo && v.lotto == g.lotto;
        });
        if (voce != insieme.end()) {
            voce->quantita = g.richiesta;
        } else {
            VoceLotto v{g.articolo, g.lotto, g.richiesta, 0, 0};
            insieme << v;
            // A new entry's order is its position counting from 1: appended as the fourth entry,
            // it gets 4.
            insieme.last().ordine = int(insieme.size());
        }
    }
    // The total sums every row's richiesta, including those skipped above.
    return TOTALE_LOTTI_RICHIESTI();
}

} // namespace documenti
