/*
 * Tracks how customer order lines of an article are covered by stock and by open supplier orders,
 * and when an order counts as fulfilled, by rewriting STATO and QTA_RIMASTA on its TB_MOVIMENTO
 * lines. Arriving goods flow from ASSEGNA_ARRIVI_DOCUMENTO into ASSEGNA_ARRIVI_ORDINI_CLIENTI,
 * which first subtracts the stock already assigned and then calls VERIFICA_COPERTURA_ORDINI after
 * each line. VERIFICA_EVASIONE_ORDINE marks carried lines and ends in CHIUDI_ORDINE_EVASO. Each
 * routine that writes opens its own transaction on the main archive and commits it before every
 * return.
 */
#include "documents/coverage.h"

#include "core/base/busy_cursor.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/document_store.h"
#include "documents/model.h"

namespace documenti
{

namespace
{

// Zero-pads to five digits, for example 42 becomes "00042"; longer numbers are kept whole.
QString cinque(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

// Order lines of an article by the kind of their document's party.
const QString kRigheOrdine = QStringLiteral(
    "FROM (TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) "
    "INNER JOIN TB_ANAGRAFICA ON TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE "
    "WHERE TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_MOVIMENTO.TIPO = 'O' AND TB_ANAGRAFICA.COD_TIPO = ? ");

} // namespace

// The result is reset, then summed over the article's customer order lines in states 13 and 14.
void CALCOLA_QTA_GIA_ASSEGNATA(int articolo, double &quantita)
{
    quantita = 0;
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT TB_MOVIMENTO.STATO, TB_MOVIMENTO.QTA, TB_MOVIMENTO.QTA_RIMASTA ") +
                      kRigheOrdine + QStringLiteral("AND TB_MOVIMENTO.STATO IN (13, 14)"),
                  {articolo, anagrafica::CLIENTE});
    while (r.next())
        quantita += r.integer(0) == statoRiga::COPERTA ? r.number(1) : r.number(2);
}

// Returns the customer demand when open supplier lines can cover all of it, and otherwise the
// supplier total, without changing anything.
double VERIFICA_COPERTURA_ORDINI(int articolo)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    double fornitori = 0;
    {
        bound::Rows r(db,
                      QStringLiteral("SELECT TB_MOVIMENTO.QTA, TB_MOVIMENTO.QTA_RIMASTA ") + kRigheOrdine +
                          QStringLiteral("AND TB_MOVIMENTO.STATO = 0"),
                      {articolo, anagrafica::FORNITORE});
        // What each supplier line still has to deliver.
        while (r.next())
            fornitori += r.number(1) > 0 ? r.number(1) : r.number(0);
    }
    bound::Rows c(
        db,
        QStringLiteral("SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.QTA, "
                       "TB_MOVIMENTO.QTA_RIMASTA ") +
            kRigheOrdine + QStringLiteral("AND TB_MOVIMENTO.STATO = 0 ORDER BY TB_DOCUMENTI.MOVIM_DATA"),
        {articolo, anagrafica::CLIENTE});
    double clienti = 0;
    while (c.next())
        clienti += c.number(2) - c.number(3);
    // With 7 demanded and 10 coming from suppliers, every open customer line of the article moves
    // to state 11 and 7 is returned. No demand at all, or more demand than supply, leaves the
    // lines open.
    if (clienti > 0 && clienti <= fornitori) {
        // The earlier cursor c has already been read to its end; it is replaced by a fresh query
        // that drives the updates.
        c = bound::Rows(db,
                        QStringLiteral("SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2 ") +
                            kRigheOrdine + QStringLiteral("AND TB_MOVIMENTO.STATO = 0"),
                        {articolo, anagrafica::CLIENTE});
        while (c.next())
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ? "
                               "AND COD_ARTICOLO = ? AND STATO = 0"),
                {c.integer(0), c.integer(1), articolo});
        transazione.commit();
        return clienti;
    }
    transazione.commit();
    return fornitori;
}

void ASSEGNA_ARRIVI_ORDINI_CLIENTI(int articolo, double giacenza)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    double assegnata = 0;
    CALCOLA_QTA_GIA_ASSEGNATA(articolo, assegnata);
    // Only the stock that is not yet assigned is given out. For example, stock 8 with 2 assigned
    // leaves 6.
    double d = giacenza - assegnata;
    // A line in state 11 that another document carried (a line of the article whose source is
    // the order) was delivered, not covered: it keeps its state and holds no stock.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.QTA ") +
            kRigheOrdine +
            QStringLiteral("AND (TB_MOVIMENTO.STATO = 0 OR (TB_MOVIMENTO.STATO = 11 AND NOT EXISTS (SELECT 1 "
                           "FROM TB_MOVIMENTO PORTATA WHERE PORTATA.COD_DOCUMENTO_PROV = "
                           "TB_MOVIMENTO.COD_DOCUMENTO AND PORTATA.COD_ARTICOLO = TB_MOVIMENTO.COD_ARTICOLO "
                           "AND PORTATA.COD_DOCUMENTO <> TB_MOVIMENTO.COD_DOCUMENTO))) "
                           "ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, "
                           "TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2"),
        {articolo, anagrafica::CLIENTE});
    // Lines are served oldest first. With 6 free and lines of 4, 5 and 3, the first is COPERTA (2
    // left), the second COPERTA_PARTE with QTA_RIMASTA 2, and the third APERTA with 0. Every
    // selected line is rewritten, so lines left uncovered go back to APERTA.
    while (r.next()) {
        const double qta = r.number(2);
        int stato = statoRiga::APERTA;
        double rimasta = 0;
        if (d > 0 && qta <= d) {
            stato = statoRiga::COPERTA;
            d -= qta;
        } else if (d > 0) {
            stato = statoRiga::COPERTA_PARTE;
            rimasta = d;
            d = 0;
        }
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = ?, QTA_RIMASTA = ? WHERE COD_DOCUMENTO = ? AND "
                           "COD_ARTICOLO = ? AND ORDINE_2 = ?"),
            {stato, rimasta, r.integer(0), articolo, r.integer(1)});
        // The supplier check runs again after each line update, and its result is not used here.
        VERIFICA_COPERTURA_ORDINI(articolo);
    }
    transazione.commit();
}

int ASSEGNA_ARRIVI_DOCUMENTO(int documento)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    // Free-article lines are skipped, and an article with several lines is processed once for each
    // of them.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_ARTICOLO.QTA FROM TB_MOVIMENTO INNER JOIN "
                       "TB_ARTICOLO ON TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE WHERE "
                       "TB_MOVIMENTO.COD_DOCUMENTO = ? AND TB_MOVIMENTO.COD_ARTICOLO <> ? ORDER BY "
                       "TB_MOVIMENTO.ORDINE_2"),
        {documento, ARTICOLO_LIBERO});
    while (r.next()) {
        // The stock as it stands now: an earlier line of the same article may have changed it.
        const double giacenza =
            bound::scalar(db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {r.integer(0)})
                .toDouble();
        ASSEGNA_ARRIVI_ORDINI_CLIENTI(r.integer(0), giacenza);
    }
    transazione.commit();
    // Every path that reaches the end returns 1.
    return 1;
}

double AGGIORNA_GIACENZA_DA_CARICO(int articolo, bool carico, double quantita, double prezzo)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    bound::Rows a(db, QStringLiteral("SELECT CODBAR_UNITARIO FROM TB_ARTICOLO WHERE CODICE = ?"), {articolo});
    // An unknown article writes nothing and returns 0.
    if (!a.next()) {
        transazione.commit();
        return 0;
    }
    const double d = carico ? quantita : -quantita;
    // Loading adds, unloading subtracts, a null stock counts as 0, and the result never goes below
    // 0: stock 3 less 5 gives 0.
    bound::exec(db,
                QStringLiteral("UPDATE TB_ARTICOLO SET QTA = CASE WHEN COALESCE(QTA, 0) + ? < 0 THEN 0 "
                               "ELSE COALESCE(QTA, 0) + ? END WHERE CODICE = ?"),
                {d, d, articolo});
    // Prices change only on a load, and only when the APREZZO_ACQ setting is "S".
    if (carico && IMPOSTAZIONI.APREZZO_ACQ == QLatin1String("S")) {
        // An article whose unit barcode starts with "978" also takes the price as its selling
        // price, but only for a non-zero price. Any other article gets only its purchase price,
        // even a zero one.
        if (a.text(0).left(3) == QLatin1String("978") && prezzo != 0)
            bound::exec(db,
                        QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO_ACQ = ?, PREZZO = ? WHERE CODICE = ?"),
                        {prezzo, prezzo, articolo});
        else
            bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO_ACQ = ? WHERE CODICE = ?"),
                        {prezzo, articolo});
    }
    // The stock is read back so the caller gets the stored, clamped value.
    const double nuova =
        bound::scalar(db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {articolo})
            .toDouble();
    transazione.commit();
    return nuova;
}

bool VERIFICA_EVASIONE_ORDINE(int ordine, const std::function<void(const QString &)> &progresso)
{
    CursoreAttesa cursore;
    db::Database &db = archivio();
    db::Transaction transazione(db);
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_ARTICOLO.CODICE, TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.ORDINE_2, "
                       "TB_MOVIMENTO.QTA, TB_MOVIMENTO.STATO FROM TB_MOVIMENTO INNER JOIN TB_ARTICOLO ON "
                       "TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
                       "ORDER BY TB_MOVIMENTO.ORDINE_2"),
        {ordine});
    // The progress callback is optional; an empty function is simply skipped.
    const auto mostra = [&](const QString &testo) {
        if (progresso)
            progresso(testo);
    };
    // An order without lines reports an empty text, writes nothing and returns false without
    // trying to close the order.
    if (r.size() == 0) {
        mostra(QString());
        transazione.commit();
        return false;
    }
    int indice = 0;
    while (r.next()) {
        ++indice;
        // The step text is line number, line count and article code, each padded to five digits.
        // The first line also sends a "01." step before its "02." step.
        const QString passo =
            cinque(indice) + QLatin1Char('.') + cinque(r.size()) + QLatin1Char('.') + cinque(r.integer(0));
        if (indice == 1)
            mostra(QStringLiteral("01.") + passo);
        mostra(QStringLiteral("02.") + passo);
        const double qta = r.number(3);
        if (qta == 0)
            continue;
        // Carried quantity is matched by the line's description and source order, not by article,
        // and lines already in state 11 are left out of the sum.
        const double portata =
            bound::scalar(db,
                          QStringLiteral("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO_PROV = ? AND "
                                         "DESCRIZIONE = ? AND STATO <> 11"),
                          {ordine, r.text(1)})
                .toDouble();
        // A line is marked 11 once the carried quantity reaches its own, over-delivery included.
        if (portata >= qta)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                {ordine, r.integer(2)});
    }
    const bool chiuso = CHIUDI_ORDINE_EVASO(ordine);
    transazione.commit();
    return chiuso;
}

bool CHIUDI_ORDINE_EVASO(int ordine)
{
    CursoreAttesa cursore;
    db::Database &db = archivio();
    db::Transaction transazione(db);
    bound::Rows r(
        db,
        QStringLiteral("SELECT COD_ARTICOLO, QTA, ORDINE_2 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                       "STATO = 11"),
        {ordine});
    // Without lines in state 11 the order counts as closed, yet QUADRATURA is not set.
    if (r.size() == 0) {
        transazione.commit();
        return true;
    }
    while (r.next()) {
        if (r.integer(0) == ARTICOLO_LIBERO)
            continue;
        bound::Rows c(db,
                      QStringLiteral("SELECT COUNT(*), SUM(QTA) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ? AND "
                                     "COD_DOCUMENTO_PROV = ?"),
                      {r.integer(0), ordine});
        c.next();
        // A line marked 11 but only partly carried moves to state 14 with the rest still owed. For
        // example, ordered 10 and carried 6 give QTA_RIMASTA 4.
        if (c.integer(0) > 0 && r.number(1) > c.number(1))
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 14, QTA_RIMASTA = ? WHERE COD_DOCUMENTO = ? "
                               "AND ORDINE_2 = ?"),
                {r.number(1) - c.number(1), ordine, r.integer(2)});
    }
    bound::Rows t(
        db,
        QStringLiteral("SELECT SUM(QTA), SUM(CASE WHEN STATO = 11 THEN QTA ELSE 0 END) FROM TB_MOVIMENTO "
                       "WHERE COD_DOCUMENTO = ?"),
        {ordine});
    t.next();
    // Closed only when the quantity in state 11 equals the order's total quantity, so any line
    // moved to 14 above keeps the order open.
    const bool chiuso = t.number(0) == t.number(1);
    if (chiuso)
        bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"), {ordine});
    transazione.commit();
    return chiuso;
}

double CALCOLA_QTA_FORNITORE(int articolo, int anagrafica, const QString &tipoAnagrafica)
{
    // Any party type other than supplier gives 0 without a query.
    if (tipoAnagrafica != anagrafica::FORNITORE)
        return 0;
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT TB_MOVIMENTO.TIPO, TB_MOVIMENTO.QTA, TB_DOCUMENTI.RESA FROM (TB_MOVIMENTO "
                       "INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) INNER "
                       "JOIN TB_ANAGRAFICA ON TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE WHERE "
                       "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_ANAGRAFICA.COD_TIPO = ? AND "
                       "TB_DOCUMENTI.COD_ANAG = ?"),
        {articolo, tipoAnagrafica, anagrafica});
    double quantita = 0;
    while (r.next()) {
        const QString tipo = r.text(0).trimmed().toUpper();
        // Loads add, except on a document flagged RESA where they subtract; unloads subtract; rows
        // of any other type are ignored.
        if (tipo == riga::CARICO)
            quantita += r.value(2).toBool() ? -r.number(1) : r.number(1);
        else if (tipo == riga::SCARICO)
            quantita -= r.number(1);
    }
    return quantita;
}

void CODIFICA_RIGHE_NON_CODIFICATE(int documento, QString &testo)
{
    db::Database &db = archivio();
    db::Transaction transazione(db);
    // Only free-article lines with a positive quantity and a non-empty internal code are picked;
    // the subquery finds the lowest article code with that internal code.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_MOVIMENTO.COD_INTERNO, (SELECT MIN(TB_ARTICOLO.CODICE) FROM TB_ARTICOLO "
                       "WHERE TB_ARTICOLO.COD_INTERNO = TB_MOVIMENTO.COD_INTERNO) FROM TB_MOVIMENTO WHERE "
                       "TB_MOVIMENTO.COD_DOCUMENTO = ? AND TB_MOVIMENTO.QTA > 0 AND "
                       "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_MOVIMENTO.COD_INTERNO IS NOT NULL AND "
                       "TB_MOVIMENTO.COD_INTERNO <> ''"),
        {documento, ARTICOLO_LIBERO});
    const int n = r.size();
    int m = 0;
    while (r.next()) {
        // A line whose internal code matches no article is counted in n but left uncoded.
        if (r.isNull(1))
            continue;
        codificaRigheLibere(db, documento, r.text(0), r.integer(1));
        ++m;
    }
    transazione.commit();
    // n counts every picked line and m the ones coded; the message says how many were coded only
    // when at least one was.
    if (n > 0 && m > 0)
        testo = QStringLiteral("Schede Prodotti presenti nel documento non  codificati : ") +
                QString::number(n) + QStringLiteral(" di cui ") + QString::number(m) +
                QStringLiteral(" quadrati. ");
    else if (n > 0)
        testo = QStringLiteral("Schede Prodotti presenti nel documento non codificati : ") +
                QString::number(n) + QStringLiteral(". ");
    else
        testo = QStringLiteral("Schede Prodotti presenti nel documento codificati. ");
}

} // namespace documenti
