/*
 * Carries a saved document into the rest of the archive. Three helpers work inside the save's
 * transaction on the pupils' reservations, the document's lots and the suppliers' headers.
 * CASCATA_DOPO_SALVATAGGIO runs after the commit: it hands the stored document to the accounts
 * side and stops there when the document has been deleted. Otherwise it may move lines without
 * stock into a customer order, print the document and assign missing barcodes, each step wrapped
 * by ESEGUI_PASSO so that a failure becomes a warning in the result. The installation variants in
 * variantiSalvataggio switch the optional steps on.
 */
#include "documents/editor/save_cascade.h"
#include "documents/accounts_after_save.h"
#include "documents/pending_postings.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_articles.h"
#include "core/records/records.h"
#include "core/records/stock_totals.h"
#include "core/services/barcodes.h"
#include "documents/model.h"
#include "documents/printing.h"
#include "platform/dates/dates.h"

namespace
{

// The installation variants of saving a document, one row each.
enum class VarianteSalvataggio {
    RigheSenzaGiacenza,    // type 7 lines without stock moved
    StampaFatturaSmistata, // invoices printed through the dispatcher, one copy
    StampaDdtSmistata,     // delivery notes printed through the dispatcher, one copy
    CodiciABarre,          // missing barcodes assigned after a supplier document
};

// The table is built on first use and kept for the program's life; the numbers listed for a
// variant are the installations it belongs to.
const installazione::Varianti<VarianteSalvataggio> &variantiSalvataggio()
{
    static const installazione::Varianti<VarianteSalvataggio> tabella{
        {VarianteSalvataggio::RigheSenzaGiacenza, {1014}},
        {VarianteSalvataggio::StampaFatturaSmistata, {1008, 1029, 1050}},
        {VarianteSalvataggio::StampaDdtSmistata, {1008}},
        {VarianteSalvataggio::CodiciABarre, {1033}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// Work that is logged and skipped when it fails: run in a savepoint, so its failure leaves the
// rest of the transaction as it was.
void eseguiOSalta(db::Database &db, const QString &descrizione, const std::function<void()> &lavoro)
{
    try {
        db::Transaction punto(db);
        lavoro();
        punto.commit();
    } catch (const db::DbError &e) {
        // Deadlock and busy errors are rethrown instead of logged, so that an outer
        // db::retryOnDeadlock, as in SPOSTA_RIGHE_SENZA_GIACENZA, can rerun its whole body.
        if (e.isDeadlock() || e.isBusy())
            throw;
        // Any other db::DbError is logged with the description and skipped; exceptions of other
        // types still propagate.
        SCRIVI_LOG_RIGHE({descrizione, e.message()});
    }
}

} // namespace

int ADEGUA_PRENOTAZIONE_CONSEGNATA(db::Database &db, int alunno, int articolo, double quantita)
{
    bound::Rows r(db,
                  QStringLiteral("SELECT QTA, QTA_ARRIVATA, STATO FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND "
                                 "LIBRO = ?"),
                  {alunno, articolo});
    // With no reservation for this pupil and book there is nothing to adjust, and the result is
    // still 1.
    if (!r.next())
        return 1;
    const double qta = r.number(0);
    const double arrivata = r.number(1);
    const int stato = r.integer(2);
    // An arrived quantity takes precedence over the state. For example, QTA 5 with 3 arrived and 2
    // delivered becomes QTA 3 with QTA_ARRIVATA 0, and 7 delivered gives QTA 0. The SQL works on
    // the row's current QTA, not the value read above.
    if (arrivata > 0) {
        // Never below 0; changed relative to what the row holds now.
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_PRENOTAZIONI SET QTA = CASE WHEN QTA > ? THEN QTA - ? ELSE 0 END, "
                           "QTA_ARRIVATA = 0 WHERE CLIENTE = ? AND LIBRO = ? AND QTA_ARRIVATA > 0"),
            {quantita, quantita, alunno, articolo});
    } else if (qta == quantita && (stato == 2 || stato == 3)) {
        // Only an exact match deletes the row: QTA 4 in state 2 with 4 delivered is deleted, while
        // 3 delivered leaves it untouched. The values just read go into the WHERE, so a row
        // changed since the read stays.
        bound::exec(
            db,
            QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ? AND QTA = ? AND "
                           "STATO = ?"),
            {alunno, articolo, qta, stato});
    }
    return 1;
}

int SCRIVI_LOTTI_DOCUMENTO(db::Database &db, int documento, QList<VoceLotto> &lotti)
{
    for (VoceLotto &l : lotti) {
        // The entry is stamped with this document's code; the list is taken by reference, so the
        // caller sees the change.
        l.documento = documento;
        const QVariantList chiave{l.articolo, l.lotto, documento};
        bound::Rows r(db,
                      QStringLiteral("SELECT QTA FROM TB_LOTTI WHERE COD_ARTICOLO = ? AND COD_LOTTO = ? AND "
                                     "COD_DOCUMENTO = ?"),
                      chiave);
        // A lot not stored yet is inserted with its quantity and order, whatever that quantity is.
        if (!r.next()) {
            bound::exec(
                db,
                QStringLiteral("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {l.articolo, l.lotto, l.quantita, documento, l.ordine});
            continue;
        }
        // An equal quantity needs no write; the comparison is exact on doubles.
        if (r.number(0) == l.quantita)
            continue;
        // A changed quantity is written: stored 5 and entry 3 updates the row to 3, while an entry
        // of 0 or -1 deletes it.
        if (l.quantita > 0)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_LOTTI SET QTA = ? WHERE COD_ARTICOLO = ? AND COD_LOTTO = ? AND "
                               "COD_DOCUMENTO = ?"),
                QVariantList{l.quantita} + chiave);
        else
            bound::exec(db,
                        QStringLiteral("DELETE FROM TB_LOTTI WHERE COD_ARTICOLO = ? AND COD_LOTTO = ? AND "
                                       "COD_DOCUMENTO = ?"),
                        chiave);
    }
    return 1;
}

void CREA_TESTATE_FORNITORI(db::Database &db, int documento, int tipo, const QDate &data)
{
    QList<int> fornitori;
    {
        // GROUP BY gives each supplier once: those associated, for this company, with the brand of
        // any article in the document's movements.
        bound::Rows r(
            db,
            QStringLiteral("SELECT SCUO_ASSOCIA.COD_FORNITORE FROM (SCUO_ASSOCIA INNER JOIN TB_ARTICOLO "
                           "ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA) INNER JOIN TB_MOVIMENTO ON "
                           "TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO WHERE "
                           "TB_MOVIMENTO.COD_DOCUMENTO = ? AND SCUO_ASSOCIA.COD_DITTA = ? "
                           "GROUP BY SCUO_ASSOCIA.COD_FORNITORE"),
            {documento, IMPOSTAZIONI.CODICEDITTA});
        while (r.next())
            fornitori << r.integer(0);
    }
    // COD_DESTMERCE holds the source document's code, so a header already made for this supplier,
    // document and type is found and skipped; saving again adds none.
    for (int fornitore : std::as_const(fornitori)) {
        if (bound::scalar(db,
                          QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DESTMERCE = ? AND "
                                         "COD_ANAG = ? AND COD_TIPO = ?"),
                          {documento, fornitore, tipo})
                .toInt() > 0)
            continue;
        TestataDocumento t;
        t.MOVIM_DATA = data;
        t.MOVIM_NUM = QStringLiteral("0");
        t.COD_TIPO = tipo;
        t.COD_ANAG = fornitore;
        t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
        t.COD_DESTMERCE = documento;
        // Each insert runs in its own savepoint, so a failing supplier is logged and the next one
        // still gets its header.
        eseguiOSalta(db,
                     QStringLiteral("Testata fornitore %1 del documento %2").arg(fornitore).arg(documento),
                     [&] { inserisciTestata(db, t); });
    }
}

void SPOSTA_RIGHE_SENZA_GIACENZA(db::Database &db, int documento, int anagrafica)
{
    // The whole body runs again from the start when a deadlock escapes it.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tr(db, db::TransactionMode::Numbering);
        QList<int> articoli;
        QDate data;
        {
            bound::Rows r(
                db,
                QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_DOCUMENTI.MOVIM_DATA FROM "
                               "TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = "
                               "TB_DOCUMENTI.CODICE WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
                               "ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
                {documento});
            // Collects the distinct articles in line order. The date is the document's own, the
            // same on every row, so the last value read serves.
            while (r.next()) {
                if (!articoli.contains(r.integer(0)))
                    articoli << r.integer(0);
                data = r.date(1);
            }
        }
        // ordine is 0 until the first article with negative stock creates the order; when no
        // article has negative stock, no order is made.
        int ordine = 0;
        for (int articolo : std::as_const(articoli)) {
            SCH_ARTICOLO a;
            CARICA_ARTICOLO_DA_DATABASE(articolo, false, a);
            // An article that cannot be loaded keeps its lines on the document.
            if (a.CODICE <= 0)
                continue;
            bool trovato = false;
            // Only a negative stock moves the lines; a stock of 0 stays.
            if (CALCOLA_GIACENZA(a, QString(), QString(), trovato) >= 0)
                continue;
            if (ordine == 0) {
                TestataDocumento t;
                // The code is generated before the insert. ordine holds it, then takes what
                // inserisciTestata returns if the insert succeeds.
                t.CODICE = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
                t.MOVIM_DATA = data;
                t.MOVIM_NUM = QString::number(
                    CALCOLA_NUMERO_PROTOCOLLO(10, QStringLiteral("C"), QString(), false, false));
                t.COD_TIPO = documenti::tipo::ORDINE;
                t.COD_ANAG = anagrafica;
                t.COD_AGENTE = 0;
                t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
                ordine = t.CODICE;
                eseguiOSalta(db, QStringLiteral("Ordine cliente del documento %1").arg(documento),
                             [&] { ordine = inserisciTestata(db, t); });
            }
            // The article's lines move to the order, each with its note.
            eseguiOSalta(
                db, QStringLiteral("Righe dell'articolo %1 del documento %2").arg(articolo).arg(documento),
                [&] {
                    // The lines are reread for each article. r is a copy: it is deleted from the
                    // document by its ORDINE_2, pointed at the order, given the order's line type
                    // and inserted again.
                    for (RigaDocumento r : leggiRighe(db, documento)) {
                        if (r.COD_ARTICOLO != articolo)
                            continue;
                        eliminaRiga(db, documento, r.ORDINE_2);
                        r.COD_DOCUMENTO = ordine;
                        r.TIPO = documenti::riga::ORDINE;
                        inserisciRiga(db, r);
                    }
                });
        }
        // Committed once, after every article; a failure outside eseguiOSalta abandons the whole
        // move.
        tr.commit();
    });
}

EsitoCascata CASCATA_DOPO_SALVATAGGIO(const EditorDocumento &editor, bool nuovo)
{
    EsitoCascata esito;
    db::Database &db = editor.db();
    const int codice = editor.codice();
    const int tipo = editor.tipo();
    const AnagraficaEditor &anagrafica = editor.anagrafica();
    const QString genere = anagrafica.COD_TIPO;
    const bool resa = editor.testata().RESA;

    // passo runs one step through ESEGUI_PASSO with the document number, the step's name and the
    // advice shown; its warnings collect in esito.avvisi.
    const auto passo = [&](const QString &nome, const QString &consiglio,
                           const std::function<void()> &lavoro) {
        return ESEGUI_PASSO(esito.avvisi, editor.testata().MOVIM_NUM, nome, consiglio, lavoro);
    };

    // The accounts: the document posted once as the save stored it, its payment, a supplier's card.
    RichiestaContabile richiesta;
    richiesta.nuovo = nuovo;
    richiesta.contabilizza = postatoDopoIlSalvataggio(tipo);
    richiesta.tipoAnagrafica = genere;
    richiesta.primaNota = true;
    richiesta.schedaFornitore = tipo == tipo::FATTURA || tipo == tipo::NOTA_CREDITO;
    richiesta.segnata = true; // the save marks what it posts
    // The accounts run first, on the stored document. A deleted document ends the cascade with
    // cancellato and the card, and its accounting warnings are not added.
    const EsitoContabile contabile = DOPO_SALVATAGGIO_CONTABILE(editor.salvato(), richiesta);
    esito.scheda = contabile.scheda;
    if (contabile.cancellato) {
        esito.cancellato = true;
        return esito;
    }
    esito.avvisi << contabile.avvisi;

    // Needs the installation variant, document type 7 and a customer account ("C").
    if (variantiSalvataggio().attiva(VarianteSalvataggio::RigheSenzaGiacenza) && tipo == 7 &&
        genere == QLatin1String("C"))
        passo(QStringLiteral("lo spostamento delle righe senza giacenza"),
              QStringLiteral("spostare nell'ordine del cliente le righe del documento senza giacenza."),
              [&] { SPOSTA_RIGHE_SENZA_GIACENZA(db, codice, anagrafica.CODICE); });

    // The print-out, by account kind and type.
    QString modo;
    // An empty modo means no print-out; a kind or type not matched below leaves it empty.
    int copie = 1;
    // A supplier ("F") prints type 3 only when it is a return (RESA), and type 10; both use mode
    // N.
    if (genere == QLatin1String("F")) {
        if ((tipo == 3 && resa) || tipo == 10)
            modo = QStringLiteral("N");
    } else if (genere == QLatin1String("C")) {
        // With the dispatcher variant the mode is N and one copy is printed. Otherwise the mode
        // follows FATT_STAMPA_IM and the copies NCOPIE_1, at least 1: "3" gives 3, while "0" or a
        // non-number gives 1.
        if (tra(tipo, {1, 4, 21, 31, 33})) {
            const bool dispatcher = variantiSalvataggio().attiva(VarianteSalvataggio::StampaFatturaSmistata);
            modo = !dispatcher && IMPOSTAZIONI.FATT_STAMPA_IM == QLatin1String("S") ? QStringLiteral("S")
                                                                                    : QStringLiteral("N");
            copie = dispatcher ? 1 : std::max(1, IMPOSTAZIONI.NCOPIE_1.toInt());
        } else if (tipo == 3 || tipo == 22) {
            const bool dispatcher = variantiSalvataggio().attiva(VarianteSalvataggio::StampaDdtSmistata);
            modo = !dispatcher && IMPOSTAZIONI.DDT_STAMPA_IM == QLatin1String("S") ? QStringLiteral("S")
                                                                                   : QStringLiteral("N");
            copie = dispatcher ? 1 : std::max(1, IMPOSTAZIONI.NCOPIE_3.toInt());
        } else if (tipo == 10 || tipo == 30) {
            modo = QStringLiteral("N");
        }
    }
    // esito.stampato keeps false when the step throws before ESEGUI_STAMPA_DOCUMENTO returns.
    if (!modo.isEmpty())
        passo(QStringLiteral("la stampa"), QStringLiteral("stampare il documento dall'elenco dei documenti."),
              [&] { esito.stampato = ESEGUI_STAMPA_DOCUMENTO(codice, copie, -1, modo); });
    // Runs after any supplier document under the variant, whatever its type.
    if (genere == QLatin1String("F") && variantiSalvataggio().attiva(VarianteSalvataggio::CodiciABarre))
        passo(QStringLiteral("l'assegnazione dei codici a barre"),
              QStringLiteral("i codici a barre mancanti saranno assegnati al prossimo salvataggio di un "
                             "documento di un fornitore."),
              [] { ASSEGNA_CODBAR_MANCANTI(); });
    return esito;
}

} // namespace documenti
