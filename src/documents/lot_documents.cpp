/*
 * Reads a document's product lines and rebuilds its lot records. RICOSTRUISCI_LOTTI picks the
 * source lines (the document itself, or for a deferred invoice the notes it bills through
 * noteDellaFattura), then aggiungiLotti walks them with righeProdottiDocumento. For each lot text
 * it finds or creates the type-26 lot document through CERCA_DOCUMENTO_LOTTO and adds a TB_LOTTI
 * row, all after deleting the old rows in one transaction.
 */
#include "documents/lot_documents.h"

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "documents/document_store.h"
#include "documents/model.h"

namespace documenti
{

QList<RigaProdotto> righeProdottiDocumento(db::Database &db, int documento)
{
    QList<RigaProdotto> elenco;
    // The left join keeps lines whose article has no row, with an empty internal code; lines with
    // zero quantity are left out.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.COD_ARTICOLO, TB_ARTICOLO.COD_INTERNO, "
                       "TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.QTA, TB_MOVIMENTO.PEZZO, "
                       "TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.LOTTO, TB_MOVIMENTO.DATA_CONSEGNA "
                       "FROM TB_MOVIMENTO LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                       "TB_MOVIMENTO.COD_ARTICOLO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? AND "
                       "TB_MOVIMENTO.QTA <> 0 ORDER BY TB_MOVIMENTO.ORDINE_2"),
        {documento});
    while (r.next()) {
        RigaProdotto g;
        g.documento = documento;
        g.ordine2 = r.integer(0);
        g.articolo = r.integer(1);
        // The free article shows the fixed code "99999" instead of the joined one.
        g.codInterno = g.articolo == ARTICOLO_LIBERO ? QStringLiteral("99999") : r.text(2);
        g.descrizione = r.text(3);
        g.qta = r.number(4);
        g.pezzo = r.text(5);
        g.prezzo = r.number(6);
        g.lotto = r.text(7);
        g.consegna = r.date(8);
        elenco << g;
    }
    return elenco;
}

QList<NotaFatturata> noteDellaFattura(db::Database &db, int fattura)
{
    QList<NotaFatturata> elenco;
    QList<int> codici;
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT TB_DOCUMENTI.CODICE FROM TB_DOCUMENTI INNER JOIN TB_DIFFERITI ON "
                           "TB_DOCUMENTI.CODICE = TB_DIFFERITI.COD_DOCDDT WHERE "
                           "TB_DIFFERITI.COD_DOCFATTURA = ? ORDER BY TB_DIFFERITI.ORDINE, "
                           "TB_DOCUMENTI.CODICE"),
            {fattura});
        while (r.next())
            codici << r.integer(0);
    }
    for (int codice : codici) {
        elenco << NotaFatturata{codice, titoloDocumento(db, codice)};
    }
    return elenco;
}

bool associaArticoloRiga(db::Database &db, const RigaProdotto &riga, int articolo)
{
    // Only while the line still holds the article it was read with.
    RigaDocumento letta;
    letta.COD_DOCUMENTO = riga.documento;
    letta.ORDINE_2 = riga.ordine2;
    letta.COD_ARTICOLO = riga.articolo;
    RigaDocumento nuova = letta;
    nuova.COD_ARTICOLO = articolo;
    // Only COD_ARTICOLO is written, and only where the stored line still matches `letta`; the
    // store's result is returned as is.
    return aggiornaRiga(db, letta, nuova, {QStringLiteral("COD_ARTICOLO")});
}

int CERCA_DOCUMENTO_LOTTO(db::Database &db, const QString &lotto, int anagrafica)
{
    // MIN picks the lowest code when several lot documents share the text; no match gives NULL,
    // read as 0.
    QString sql =
        QStringLiteral("SELECT MIN(CODICE) FROM TB_DOCUMENTI WHERE MOVIM_NUM = ? AND COD_TIPO = 26");
    QVariantList valori{lotto};
    // With account 0 the search matches a lot document of any account.
    if (anagrafica != 0) {
        sql += QStringLiteral(" AND COD_ANAG = ?");
        valori << anagrafica;
    }
    return bound::scalar(db, sql, valori).toInt();
}

int anagraficaLottiInterni()
{
    QVariant v = 60;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("ANAGRAFICA_LOTTI_INTERNI"), REG_INTERO, v);
    // 60 is both the value passed when the setting is missing and the fallback for a stored 0 or
    // negative value.
    return v.toInt() > 0 ? v.toInt() : 60;
}

namespace
{

// The lines of one document add their lot records under `documento`.
void aggiungiLotti(db::Database &db, int documento, int righeDi, int anagrafica, const QString &causale)
{
    for (const RigaProdotto &g : righeProdottiDocumento(db, righeDi)) {
        const QString lotto = g.lotto.trimmed();
        // Blank lot texts and free-article lines are skipped, so they never create lot documents.
        if (lotto.isEmpty() || g.articolo == ARTICOLO_LIBERO)
            continue;
        int codice = CERCA_DOCUMENTO_LOTTO(db, lotto, anagrafica);
        if (codice == 0) {
            TestataDocumento t;
            t.COD_TIPO = 26;
            t.COD_ANAG = anagrafica;
            t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
            t.MOVIM_NUM = lotto;
            t.MOVIM_DATA = QDate::currentDate();
            t.COD_AGENTE = 0;
            t.CAUS_TRASP = causale;
            t.ESPORTA = 1;
            t.FLAG_LOTTO_ELABORATO = 0;
            codice = inserisciTestata(db, t);
        }
        // Every qualifying line adds a row, so two lines with the same lot and article give two
        // TB_LOTTI rows, each with its own quantity.
        bound::exec(
            db,
            QStringLiteral("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE) "
                           "VALUES (?, ?, ?, ?, 0)"),
            {g.articolo, codice, g.qta, documento});
        // The lot document gets at most one line per article; later occurrences only add TB_LOTTI
        // rows.
        const int presenti = bound::scalar(db,
                                           QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE "
                                                          "COD_DOCUMENTO = ? AND COD_ARTICOLO = ?"),
                                           {codice, g.articolo})
                                 .toInt();
        if (presenti > 0)
            continue;
        RigaDocumento n;
        n.COD_DOCUMENTO = codice;
        n.COD_ARTICOLO = g.articolo;
        n.TIPO = riga::CARICO;
        n.COD_MONETA = 1;
        n.DESCRIZIONE = g.descrizione;
        n.PEZZO.clear();
        n.DATA_CONSEGNA = g.consegna;
        inserisciRiga(db, n);
    }
}

} // namespace

void RICOSTRUISCI_LOTTI(db::Database &db, int documento)
{
    int tipo = 0;
    QString tipoAnagrafica;
    int anagrafica = 0;
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT TB_DOCUMENTI.COD_TIPO, TB_ANAGRAFICA.COD_TIPO, TB_DOCUMENTI.COD_ANAG "
                           "FROM TB_DOCUMENTI LEFT JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                           "TB_DOCUMENTI.COD_ANAG WHERE TB_DOCUMENTI.CODICE = ?"),
            {documento});
        // An unknown document is left alone, with nothing deleted.
        if (!r.next())
            return;
        tipo = r.integer(0);
        tipoAnagrafica = r.text(1).trimmed();
        anagrafica = r.integer(2);
    }
    QList<int> origini;
    // Other types return here, before any delete, so their TB_LOTTI rows are kept.
    if (tipo == 1 || tipo == 3 || tipo == 4)
        origini << documento;
    else if (tipo == 5)
        for (const NotaFatturata &n : noteDellaFattura(db, documento))
            origini << n.codice;
    else
        return;
    int conto = 0;
    QString causale;
    // A party that is neither customer nor supplier leaves account 0 and an empty reason, so lots
    // are looked up across all accounts.
    if (tipoAnagrafica == anagrafica::CLIENTE) {
        conto = anagraficaLottiInterni();
        causale = QStringLiteral("LOTTO INTERNO");
    } else if (tipoAnagrafica == anagrafica::FORNITORE) {
        conto = anagrafica;
        causale = QStringLiteral("LOTTO DA CARICO FORNITORE");
    }
    // The old rows are deleted and the new ones written in the same transaction, committed only
    // after every source document.
    db::Transaction transazione(db);
    bound::exec(db, QStringLiteral("DELETE FROM TB_LOTTI WHERE COD_DOCUMENTO = ?"), {documento});
    for (int origine : origini)
        aggiungiLotti(db, documento, origine, conto, causale);
    transazione.commit();
}

} // namespace documenti
