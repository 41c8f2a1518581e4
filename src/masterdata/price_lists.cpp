/*
 * Finds a document line's price: CERCA_PREZZO_LISTINO_CLIENTE reads a price and three discounts
 * from LISTINO_MOVIMENTO, choosing its query by whether a document list and an article are given
 * and by the installation table, and CERCA_PREZZO_PER_QUANTITA picks a price from the quantity
 * breaks of TB_PREZZI. Both return 0 when no row is found.
 */
#include "masterdata/price_lists.h"

#include "core/base/installation.h"
#include "core/data/temporary_query.h"
#include "platform/db/dataset.h"

#include <QVariant>
#include <cmath>

namespace
{

// A customer's price looked up by document list and account, not by the default list.
const installazione::Tabella<bool> kDocumentiListino{{{{1129, 1131}, true}}, false};

bool installazioneDocumentiListino()
{
    return kDocumentiListino.valore();
}

} // namespace

double CERCA_PREZZO_LISTINO_CLIENTE(int articolo, int anagrafica, int listino, double &sconto1,
                                    double &sconto2, double &sconto3)
{
    // Discounts are cleared first so every return, including the early 0 ones, leaves them
    // defined.
    sconto1 = sconto2 = sconto3 = 0;
    double prezzo = 0;
    QueryTempo q;
    if (listino != 0 && articolo > 0) {
        // That document only: no other list is tried.
        if (!Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("LISTINO_MOVIMENTO"),
                                    QStringLiteral("COD_LISTDOC=:DOC AND COD_ARTICOLO=:ART"),
                                    {{QStringLiteral("DOC"), listino}, {QStringLiteral("ART"), articolo}}))
            return 0;
    } else {
        // Without the installation flag the account's LISTINO_DEFAULT picks the list.
        if (!installazioneDocumentiListino()) {
            q->SQL
                << QStringLiteral("SELECT TB_ANAGRAFICA.CODICE, LISTINO_MOVIMENTO.* ")
                << QStringLiteral(
                       "FROM LISTINO_MOVIMENTO INNER JOIN TB_ANAGRAFICA ON LISTINO_MOVIMENTO.COD_LISTDOC = "
                       "TB_ANAGRAFICA.LISTINO_DEFAULT ")
                << QStringLiteral(
                       "WHERE (( TB_ANAGRAFICA.CODICE =:ANA) AND ( LISTINO_MOVIMENTO.COD_ARTICOLO =:ART)) ");
            q->SetParam(QStringLiteral("ANA"), anagrafica);
            q->SetParam(QStringLiteral("ART"), articolo);
        } else if (articolo == 0 && anagrafica != 0 && listino != 0) {
            q->SQL << QStringLiteral("SELECT LISTINO_MOVIMENTO.* ")
                   << QStringLiteral("FROM LISTINO_MOVIMENTO ")
                   << QStringLiteral("WHERE (( LISTINO_MOVIMENTO.COD_LISTDOC =:DOC) AND "
                                     "( LISTINO_MOVIMENTO.COD_ANAGRAFICA = :ANA)) ");
            q->SetParam(QStringLiteral("DOC"), listino);
            q->SetParam(QStringLiteral("ANA"), anagrafica);
        } else {
            // Otherwise any document list belonging to the account that holds the article.
            q->SQL << QStringLiteral(
                          "SELECT LISTINO_DOCUMENTI.COD_ANAGRAFICA, LISTINO_MOVIMENTO.COD_ARTICOLO, "
                          "LISTINO_MOVIMENTO.PREZZO, LISTINO_MOVIMENTO.SC_01, LISTINO_MOVIMENTO.SC_02, "
                          "LISTINO_MOVIMENTO.SC_03 ")
                   << QStringLiteral("FROM LISTINO_MOVIMENTO INNER JOIN LISTINO_DOCUMENTI ON "
                                     "LISTINO_MOVIMENTO.COD_LISTDOC = "
                                     "LISTINO_DOCUMENTI.CODICE ")
                   << QStringLiteral("WHERE ( LISTINO_DOCUMENTI.COD_ANAGRAFICA = :ANA ) AND "
                                     "( LISTINO_MOVIMENTO.COD_ARTICOLO = :ART )");
            q->SetParam(QStringLiteral("ANA"), anagrafica);
            q->SetParam(QStringLiteral("ART"), articolo);
        }
        OPEN_SQL(*q);
        if (q->IsEmpty())
            return 0;
        // With several matching rows only the first in query order is used.
        q->First();
    }
    prezzo = q->FieldByName(QStringLiteral("PREZZO")).AsFloat();
    sconto1 = q->FieldByName(QStringLiteral("SC_01")).AsFloat();
    sconto2 = q->FieldByName(QStringLiteral("SC_02")).AsFloat();
    sconto3 = q->FieldByName(QStringLiteral("SC_03")).AsFloat();
    return prezzo;
}

double CERCA_PREZZO_PER_QUANTITA(int articolo, int listino, double quantita)
{
    if (listino == 0) {
        QueryTempo l;
        // Listino 0 means the TB_LISTINI row with FLAG=1; when there is none, 0 stays and is bound
        // as it is.
        if (Q_SELEZIONE(*l, QStringLiteral("TB_LISTINI"), QStringLiteral("FLAG=1")))
            listino = l->FieldByName(QStringLiteral("CODICE")).AsInteger();
    }
    QueryTempo q;
    q->SQL << QStringLiteral("SELECT * FROM TB_PREZZI")
           << QStringLiteral("WHERE COD_ARTICOLO=:ART AND (TB_PREZZI.PREZZO Is Not Null) AND "
                             "(TB_PREZZI.QTA_MOLTIPLA Is Not Null) ")
           << QStringLiteral(" AND COD_LISTINO=:LIS") << QStringLiteral("ORDER BY TB_PREZZI.QTA_MOLTIPLA");
    q->SetParam(QStringLiteral("ART"), articolo);
    q->SetParam(QStringLiteral("LIS"), listino);
    OPEN_SQL(*q);
    QList<QPair<double, double>> soglie; // break, price
    for (q->First(); !q->Eof(); q->Next()) {
        // Breaks are rounded to whole quantities and a 0 counts as 1, e.g. 2.4 becomes 2 and 0.4
        // becomes 1.
        double soglia = std::round(q->FieldByName(QStringLiteral("QTA_MOLTIPLA")).AsFloat());
        if (soglia == 0)
            soglia = 1;
        soglie << qMakePair(soglia, q->FieldByName(QStringLiteral("PREZZO")).AsFloat());
    }
    if (soglie.isEmpty())
        return 0;
    if (soglie.size() == 1)
        return soglie.first().second;
    // Each break covers from itself up to the next one. With breaks 1→10, 10→9, 50→8, quantity 12
    // gets 9; the last break has no range of its own here, so 60 falls through to the last price,
    // 8, and so does a quantity below the first break, such as 0.5.
    for (int i = 0; i < soglie.size(); ++i) {
        const double successiva = i + 1 < soglie.size() ? soglie[i + 1].first : soglie[i].first;
        if (soglie[i].first <= quantita && quantita < successiva)
            return soglie[i].second;
    }
    return soglie.last().second;
}
