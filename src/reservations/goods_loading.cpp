/*
 * Backs the goods-loading panel: MOSTRA_TITOLO_CARICO resolves a scanned code to one title,
 * refreshes its stock and sums its reservations per state, SALVA_PREZZO_TITOLO writes a typed
 * price, and SALVA_CARICO_MERCE stores a grid of rows. The save checks every typed quantity before
 * touching the database. Then, inside one row-locked transaction that is rerun on deadlock, it
 * finds each title's supplier through its publisher, the oldest open order for that supplier and a
 * receipt for them (reused or created), and appends a load line. With chiudiOrdini the orders
 * collected on the way are closed in that same transaction.
 */
#include "reservations/goods_loading.h"

#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "documents/model.h"
#include "reservations/engine.h"
#include "reservations/goods_receipt.h"
#include "reservations/title_work.h"

using bound::Rows;

bool MOSTRA_TITOLO_CARICO(db::Database &db, const QString &codice, SCH_ARTICOLO &articolo,
                          SITUAZIONE_TITOLO_CARICO &situazione)
{
    // Both outputs are reset first, so on a false return the caller sees an empty record with code
    // 0 and zeroed counters, not the previous title.
    articolo = SCH_ARTICOLO();
    situazione = SITUAZIONE_TITOLO_CARICO();
    const QString testo = codice.trimmed();
    if (testo.isEmpty())
        return false;
    // MIN picks the lowest code when several titles share the barcode or ISBN; with no match MIN
    // yields NULL, which the check below treats as not found.
    const int libro =
        bound::scalar(db,
                      QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ? "
                                     "OR L_ISBN = ?"),
                      {testo, testo})
            .toInt();
    if (libro == 0)
        return false;
    CARICA_ARTICOLO_DA_DATABASE(libro, true, articolo);
    // The code is set after loading, so the stock update and the reservation query below work on
    // the looked-up code.
    articolo.CODICE = libro;
    situazione.EDITORE = articolo.MARCA.DESCRIZIONE;
    situazione.GIACENZA = AGGIORNA_GIACENZA_ARTICOLO(db, articolo, QString(), articolo.QTA);

    // One row per reservation state, holding the copies reserved in that state and the number of
    // reservation rows; the inner join leaves out reservations whose customer is not in
    // TB_ANAGRAFICA.
    Rows r(
        db,
        QStringLiteral("SELECT TB_PRENOTAZIONI.STATO, SUM(TB_PRENOTAZIONI.QTA), COUNT(*) FROM TB_ANAGRAFICA "
                       "INNER JOIN TB_PRENOTAZIONI ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE "
                       "TB_PRENOTAZIONI.LIBRO = ? GROUP BY TB_PRENOTAZIONI.STATO"),
        {libro});
    int righe = 0;
    while (r.next()) {
        // Rows of every state are counted, including states the switch ignores, so NON_PRENOTATO
        // turns false as soon as any reservation exists.
        righe += r.integer(2);
        switch (r.integer(0)) {
        case 0:
            situazione.PRENOTATA = r.number(1);
            break;
        case 1:
            situazione.IN_ORDINE = r.number(1);
            break;
        case 2:
            situazione.DA_RITIRARE = r.number(1);
            break;
        case 3:
            situazione.RITIRATA = r.number(1);
            break;
        default:
            break;
        }
    }
    situazione.NON_PRENOTATO = righe == 0;
    // Example: two reservations, both in state 0, give righe 2 and IN_ORDINE 0, so NON_ORDINATO is
    // true; with no reservations NON_PRENOTATO is true and NON_ORDINATO false.
    situazione.NON_ORDINATO = righe > 0 && situazione.IN_ORDINE == 0;
    return true;
}

void SALVA_PREZZO_TITOLO(db::Database &db, int libro, double prezzo)
{
    // retryOnDeadlock reruns the whole lambda, so each attempt opens its own transaction around
    // the single update.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO = ? WHERE CODICE = ?"),
                    {prezzo, libro});
        tx.commit();
    });
}

ESITO_CARICO_MERCE SALVA_CARICO_MERCE(db::Database &db, const QVector<RIGA_CARICO_MERCE> &righe,
                                      bool chiudiOrdini)
{
    ESITO_CARICO_MERCE esito;
    // Every quantity is read before anything is written.
    QVector<double> quantita;
    // One unreadable quantity stops the save before any write, with ERRORE naming the row's
    // description and raw text; quantita stays aligned by index with righe for the write loop.
    for (const RIGA_CARICO_MERCE &r : righe) {
        const std::optional<double> letta = leggiDecimale(r.QTA);
        const double q = letta.value_or(0);
        if (!letta) {
            esito.ERRORE = QStringLiteral("Quantità non valida per \"%1\": \"%2\"").arg(r.DESCRIZIONE, r.QTA);
            return esito;
        }
        quantita << q;
    }

    const QDate oggi = OGGI_PRENOTAZIONI();
    const int ditta = IMPOSTAZIONI.CODICEDITTA;
    db::retryOnDeadlock(db, [&] {
        // Reset at the start of every attempt, so a rerun after a deadlock does not add the same
        // skipped titles, orders or line count twice.
        esito = ESITO_CARICO_MERCE();
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        for (int i = 0; i < righe.size(); ++i) {
            SCH_ARTICOLO a;
            CARICA_ARTICOLO_DA_DATABASE(righe[i].LIBRO, false, a);
            a.CODICE = righe[i].LIBRO;
            // A title with no currency is written with currency code 1.
            if (a.VALUTA.CODICE == 0)
                a.VALUTA.CODICE = 1;
            // The lowest supplier linked to the title's publisher for the current company; with
            // none the row goes to SALTATI and nothing is written for it.
            const int fornitore =
                bound::scalar(
                    db,
                    QStringLiteral("SELECT MIN(COD_FORNITORE) FROM SCUO_ASSOCIA WHERE COD_MARCA = ? AND "
                                   "COD_DITTA = ?"),
                    {a.MARCA.CODICE, ditta})
                    .toInt();
            if (fornitore == 0) {
                esito.SALTATI << righe[i].DESCRIZIONE;
                continue;
            }
            // Open orders are sorted oldest first by date, then by code; 0 means the title has no
            // open order with this supplier.
            const int ordine =
                bound::scalar(
                    db,
                    QStringLiteral(
                        "SELECT TB_MOVIMENTO.COD_DOCUMENTO FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
                        "ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE "
                        "TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_MOVIMENTO.STATO = 0 AND "
                        "TB_DOCUMENTI.QUADRATURA = 0 AND TB_DOCUMENTI.COD_TIPO = 10 AND "
                        "TB_DOCUMENTI.COD_DITTA = ? AND TB_DOCUMENTI.COD_ANAG = ? "
                        "ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.CODICE"),
                    {a.CODICE, ditta, fornitore})
                    .toInt();
            // Each order is listed once even when several rows load against it, so the closing
            // loop updates it once.
            if (ordine != 0 && !esito.ORDINI.contains(ordine))
                esito.ORDINI << ordine;

            // The receipt of the order, whatever its date; with no order only today's receipt.
            QVariantList v{fornitore, ordine};
            QString oggiSolo;
            // Example: with order 57 any type-3 document of the supplier with COD_DOCUMENTO_PROV
            // 57 is reused, whatever its date; with no order it must also be dated today and have
            // RESA 0 or NULL.
            if (ordine == 0) {
                oggiSolo = QStringLiteral(" AND MOVIM_DATA = ? AND (RESA = 0 OR RESA IS NULL)");
                v << bound::day(oggi);
            }
            int ricevuta =
                bound::scalar(db,
                              QStringLiteral("SELECT MIN(CODICE) FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND "
                                             "COD_ANAG = ? AND COD_DOCUMENTO_PROV = ?") +
                                  oggiSolo,
                              v)
                    .toInt();
            // The receipt created here belongs to this transaction, so the next row for the same
            // supplier and order finds it with the query above.
            if (ricevuta == 0)
                ricevuta = INSERISCI_RICEVUTA_FORNITORE(db, fornitore, oggi, ordine);

            documenti::RigaDocumento riga;
            riga.PEZZO = QStringLiteral("Pz.");
            riga.COD_DOCUMENTO = ricevuta;
            riga.COD_ARTICOLO = a.CODICE;
            riga.DESCRIZIONE = a.DESCRIZIONE;
            // The line is priced at the purchase price, and its VAT rate is read from TB_IVA by
            // the title's VAT code.
            riga.PREZZO = a.PREZZO_ACQ;
            riga.COD_MONETA = a.VALUTA.CODICE;
            riga.CODICE_IVA = a.COD_IVA;
            riga.IVA =
                bound::scalar(db, QStringLiteral("SELECT VALORE FROM TB_IVA WHERE CODICE = ?"), {a.COD_IVA})
                    .toDouble();
            riga.QTA = quantita[i];
            riga.TIPO = documenti::riga::CARICO;
            riga.IVAINCLUSA = a.IVAINCLUSA;
            riga.IVAINCLUSAA = a.IVAINCLUSAA;
            // Links the load line to its order, or 0 when the title was loaded without one.
            riga.COD_DOCUMENTO_PROV = ordine;
            documenti::inserisciRiga(db, riga);
            ++esito.RIGHE;
        }
        // Closing runs after all rows, in the same transaction, and only for the orders collected
        // in ORDINI.
        if (chiudiOrdini)
            for (int ordine : std::as_const(esito.ORDINI)) {
                bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"),
                            {ordine});
                bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"),
                            {ordine});
            }
        tx.commit();
    });
    return esito;
}
