/*
 * Loads and saves the documents an invoice links through TB_DIFFERITI.
 * CARICA_DOCUMENTI_DA_COLLEGARE fills sinistra with the party's linkable documents and, in mode 1,
 * fills destra with the invoice's current links, keeping their codes in m_collegatiLetti.
 * COLLEGA_DOCUMENTO, SCOLLEGA_DOCUMENTO and cambiaVisibilita then edit the two lists in memory;
 * cambiaVisibilita also writes the flag at once for a stored invoice. registraCollegamenti writes
 * the lists back. The document types offered depend on the invoice type and on the active
 * installation variant, so loading must come before any edit or save.
 */
#include "documents/delivery_links.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"

#include <QDate>

namespace
{

// The installation variants of the delivery links, one row each.
enum class VarianteCollegamenti {
    TipiConsegna31_3_22,   // delivery types 31, 3, 22
    TipiConsegna22_31_3_6, // delivery types 22, 31, 3, 6
    SoloDdt,               // delivery notes only
    ConsegneDestinazioni,  // deliveries to the account's secondary destinations
    SempreCollegabile,     // links offered even with nothing to link
};

// The table is built once, on first use. Each variant is paired with its code list, which
// installazione::Varianti::attiva checks.
const installazione::Varianti<VarianteCollegamenti> &variantiCollegamenti()
{
    static const installazione::Varianti<VarianteCollegamenti> tabella{
        {VarianteCollegamenti::TipiConsegna31_3_22, {1002}},
        {VarianteCollegamenti::TipiConsegna22_31_3_6, {1008}},
        {VarianteCollegamenti::SoloDdt, {1029}},
        {VarianteCollegamenti::ConsegneDestinazioni, {1028}},
        {VarianteCollegamenti::SempreCollegabile, {1046}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// Invoice types 5, 15 and 16 are the deferred ones. They link delivery documents from tipiConsegna
// instead of invoices of types 1 and 5.
bool differita(int tipo)
{
    return tipo == 5 || tipo == 15 || tipo == 16;
}

// The delivery types a deferred invoice is offered.
QList<int> tipiConsegna()
{
    // The variants are tried in this order and the first active one wins. With none active the
    // list is 31, 3, 6.
    if (variantiCollegamenti().attiva(VarianteCollegamenti::TipiConsegna31_3_22))
        return {31, 3, 22};
    if (variantiCollegamenti().attiva(VarianteCollegamenti::TipiConsegna22_31_3_6))
        return {22, 31, 3, 6};
    if (variantiCollegamenti().attiva(VarianteCollegamenti::SoloDdt))
        return {3};
    return {31, 3, 6};
}

// Joins the codes for an SQL IN list, so {31, 3, 22} gives "31, 3, 22". The integers are written
// into the statement text.
QString elencoInteri(const QList<int> &v)
{
    QStringList t;
    for (int i : v)
        t << QString::number(i);
    return t.join(QStringLiteral(", "));
}

} // namespace

QString CollegamentoDocumenti::testoDocumento(const QString &descrizione, bool resa, const QString &numero,
                                              const QVariant &data, bool ivaInclusa) const
{
    // A return shows "Resa" in place of the type's description. The date is formatted dd/MM/yyyy,
    // and " (i)" marks a document with VAT included.
    QString t = (resa ? QStringLiteral("Resa") : descrizione) + QStringLiteral(" n° ") + numero +
                QStringLiteral(" del ") + data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (ivaInclusa)
        t += QStringLiteral(" (i)");
    return t;
}

QString CollegamentoDocumenti::testoVisibile(const DocumentoCollegabile &d)
{
    QString t = d.testo;
    // Any earlier marker is dropped first so that toggling never stacks it. " [Visibile]" is 11
    // characters, hence chop(11). The marker is then added back only for state 1.
    if (t.endsWith(QStringLiteral(" [Visibile]")))
        t.chop(11);
    return d.stato == 1 ? t + QStringLiteral(" [Visibile]") : t;
}

bool CollegamentoDocumenti::CARICA_DOCUMENTI_DA_COLLEGARE(int anagrafica, int modo)
{
    sinistra.clear();
    destra.clear();
    m_collegatiLetti.clear();
    messaggio.clear();
    // The type comes from the stored invoice when its code is found; otherwise it stays the
    // tipoFattura the caller set.
    m_tipo = tipoFattura;
    if (fattura != 0) {
        bound::Rows t(m_db, QStringLiteral("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"), {fattura});
        if (t.next())
            m_tipo = t.integer(0);
    }
    // Documents an invoice links are billed.
    bound::exec(
        m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE STATO_STAMPA < 2 AND CODICE IN "
                             "(SELECT COD_DOCDDT FROM TB_DIFFERITI)"));

    const QString colonne = QStringLiteral(
        "SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.RESA, "
        "TB_DOCUMENTI.IVA_ICLESC, TB_TIPIDOC.DESCRIZONE FROM TB_DOCUMENTI INNER JOIN TB_TIPIDOC ON "
        "TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO ");
    QString sql = colonne + QStringLiteral("WHERE TB_DOCUMENTI.COD_ANAG = ?");
    QVariantList valori{anagrafica};
    if (!tutteLeDitte) {
        sql += QStringLiteral(" AND TB_DOCUMENTI.COD_DITTA = ?");
        valori << IMPOSTAZIONI.CODICEDITTA;
    }
    // Types 1 and 4 list documents of types 1 and 5, and an invoice of type 1 leaves itself out. A
    // type that is neither these nor deferred gets no type filter at all.
    if (m_tipo == 1 || m_tipo == 4) {
        sql += QStringLiteral(" AND (TB_DOCUMENTI.COD_TIPO = 1 OR TB_DOCUMENTI.COD_TIPO = 5)");
        if (m_tipo == 1) {
            sql += QStringLiteral(" AND TB_DOCUMENTI.CODICE <> ?");
            valori << fattura;
        }
    } else if (differita(m_tipo)) {
        sql += QStringLiteral(" AND TB_DOCUMENTI.COD_TIPO IN (") + elencoInteri(tipiConsegna()) +
               QLatin1Char(')');
    }
    if (tuttiDdt) {
        sql += QStringLiteral(" AND TB_DOCUMENTI.MOVIM_DATA >= ?");
        // With tuttiDdt, billed documents are listed too, back to 1 December of the previous year.
        // Run in any month of year Y, the bound is 1 December of Y−1.
        valori << bound::day(QDate(QDate::currentDate().year() - 1, 12, 1));
    } else {
        // Without tuttiDdt only unbilled documents are listed. The update above has just marked
        // every document held in TB_DIFFERITI as billed, so none linked by any invoice appears
        // here.
        sql += QStringLiteral(" AND TB_DOCUMENTI.STATO_STAMPA < 2");
    }
    sql += QStringLiteral(" ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM");
    {
        bound::Rows r(m_db, sql, valori);
        while (r.next())
            sinistra << DocumentoCollegabile{
                r.integer(0),
                testoDocumento(r.text(5), r.integer(3) != 0, r.text(2), r.value(1), r.integer(4) != 0), 0};
    }
    // With this variant, unbilled documents of types 31, 3 and 6 belonging to the party's
    // secondary destinations are added. A code already listed is skipped, and a VAT-included one
    // gets " (i)." followed by the destination account's name.
    if (variantiCollegamenti().attiva(VarianteCollegamenti::ConsegneDestinazioni)) {
        bound::Rows r(
            m_db,
            QStringLiteral("SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, "
                           "TB_DOCUMENTI.RESA, TB_DOCUMENTI.IVA_ICLESC, TB_TIPIDOC.DESCRIZONE, "
                           "TB_ANAGRAFICA.RAGSOC FROM ((TB_DOCUMENTI INNER JOIN TB_TIPIDOC ON "
                           "TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO) INNER JOIN TB_DESTINAZIONI ON "
                           "TB_DESTINAZIONI.COD_SECONDARIA = TB_DOCUMENTI.COD_ANAG) LEFT JOIN "
                           "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG WHERE "
                           "TB_DESTINAZIONI.COD_PRINCIPALE = ? AND TB_DOCUMENTI.STATO_STAMPA < 2 AND "
                           "TB_DOCUMENTI.COD_TIPO IN (31, 3, 6) ORDER BY TB_DOCUMENTI.MOVIM_DATA, "
                           "TB_DOCUMENTI.MOVIM_NUM"),
            {anagrafica});
        while (r.next()) {
            const int codice = r.integer(0);
            if (std::any_of(sinistra.cbegin(), sinistra.cend(),
                            [codice](const DocumentoCollegabile &d) { return d.codice == codice; }))
                continue;
            QString t = testoDocumento(r.text(5), r.integer(3) != 0, r.text(2), r.value(1), false);
            if (r.integer(4) != 0)
                t += QStringLiteral(" (i).") + r.text(6);
            sinistra << DocumentoCollegabile{codice, t, 0};
        }
    }
    if (sinistra.isEmpty())
        messaggio = QStringLiteral("Non sono presenti documenti da collegare a questa Fattura Differita");

    // The invoice's links; a type that links nothing shows none.
    if (modo == 1 && fattura != 0 && (m_tipo == 1 || m_tipo == 4 || differita(m_tipo))) {
        const QList<int> tipi = differita(m_tipo) ? tipiConsegna() : QList<int>{1, 5};
        bound::Rows r(
            m_db,
            QStringLiteral("SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.MOVIM_NUM, "
                           "TB_DOCUMENTI.RESA, TB_DOCUMENTI.IVA_ICLESC, TB_TIPIDOC.DESCRIZONE, "
                           "TB_DIFFERITI.STATO FROM (TB_DOCUMENTI INNER JOIN TB_DIFFERITI ON "
                           "TB_DOCUMENTI.CODICE = TB_DIFFERITI.COD_DOCDDT) INNER JOIN TB_TIPIDOC ON "
                           "TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO WHERE TB_DIFFERITI.COD_DOCFATTURA = "
                           "? AND TB_DOCUMENTI.COD_TIPO IN (") +
                elencoInteri(tipi) +
                QStringLiteral(") ORDER BY TB_DIFFERITI.ORDINE, TB_DOCUMENTI.MOVIM_DATA, "
                               "TB_DOCUMENTI.MOVIM_NUM"),
            {fattura});
        while (r.next()) {
            DocumentoCollegabile d{r.integer(0),
                                   testoDocumento(r.text(5), r.integer(3) != 0, r.text(2), r.value(1), false),
                                   r.integer(6)};
            // stato comes from TB_DIFFERITI.STATO, so the marker appears on the links stored as
            // visible.
            d.testo = testoVisibile(d);
            destra << d;
            // m_collegatiLetti records what was linked at read time. registraCollegamenti unbills
            // only these codes.
            m_collegatiLetti << d.codice;
        }
        // Listing every note ("Elenca tutti i DDT") also finds the linked ones: each is shown once.
        sinistra.removeIf(
            [this](const DocumentoCollegabile &d) { return m_collegatiLetti.contains(d.codice); });
    }
    // True when either list holds a document, or always when SempreCollegabile is active.
    return !sinistra.isEmpty() || !destra.isEmpty() ||
           variantiCollegamenti().attiva(VarianteCollegamenti::SempreCollegabile);
}

// Moves the document to the end of destra, keeping its visibility flag. An index out of range is
// ignored.
void CollegamentoDocumenti::COLLEGA_DOCUMENTO(int i)
{
    if (i >= 0 && i < sinistra.size())
        destra << sinistra.takeAt(i);
}

// Moves the document back to the end of sinistra. An index out of range is ignored.
void CollegamentoDocumenti::SCOLLEGA_DOCUMENTO(int i)
{
    if (i >= 0 && i < destra.size())
        sinistra << destra.takeAt(i);
}

// Any state other than 1 becomes 1, and 1 becomes 0. Without a stored invoice only the list
// changes, and registraCollegamenti writes the flag later together with the links.
void CollegamentoDocumenti::cambiaVisibilita(int i)
{
    if (i < 0 || i >= destra.size())
        return;
    DocumentoCollegabile &d = destra[i];
    d.stato = d.stato == 1 ? 0 : 1;
    d.testo = testoVisibile(d);
    if (fattura != 0)
        bound::exec(
            m_db,
            QStringLiteral("UPDATE TB_DIFFERITI SET STATO = ? WHERE COD_DOCFATTURA = ? AND COD_DOCDDT = ?"),
            {d.stato, fattura, d.codice});
}

void CollegamentoDocumenti::registraCollegamenti(const std::function<void(int fattura)> &contabilizza)
{
    try {
        // Every write below runs inside this transaction. A throw from any step, contabilizza
        // included, reaches the catch before commit.
        db::Transaction transazione(m_db);
        SCRIVI_LOG(QStringLiteral("*** Inizio : Modifica Fattura differita (Scollego)"),
                   QStringLiteral(".log"));
        // Only what this invoice billed is unbilled: a document listed on the left may be billed
        // by another invoice.
        for (const DocumentoCollegabile &d : std::as_const(sinistra))
            if (m_collegatiLetti.contains(d.codice))
                bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 0 WHERE CODICE = ?"),
                            {d.codice});
        SCRIVI_LOG(QStringLiteral("*** Inizio : Modifica Fattura differita (Collego)"),
                   QStringLiteral(".log"));
        // Each linked document is marked billed. The invoice's links are then deleted and written
        // again, so removed links disappear and ORDINE numbers destra from 1 upwards, the order
        // the loading sorts by.
        for (const DocumentoCollegabile &d : std::as_const(destra))
            bound::exec(m_db, QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE = ?"),
                        {d.codice});
        bound::exec(m_db, QStringLiteral("DELETE FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {fattura});
        int ordine = 0;
        for (const DocumentoCollegabile &d : std::as_const(destra))
            bound::exec(m_db,
                        QStringLiteral("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) "
                                       "VALUES (?, ?, ?, ?)"),
                        {fattura, d.codice, d.stato, ++ordine});
        // Only a deferred invoice is posted again, and only when a callback is given.
        if (differita(m_tipo) && contabilizza)
            contabilizza(fattura);
        transazione.commit();
    } catch (...) {
        // The error is logged and rethrown, and m_collegatiLetti keeps the codes read at load
        // time.
        SCRIVI_LOG(QStringLiteral("*** Fine : Modifica dello STATO_STAMPA : ERRORE"), QStringLiteral(".log"));
        throw;
    }
    // After commit the saved links become the read ones, so a further save unbills only the
    // documents linked now.
    m_collegatiLetti.clear();
    for (const DocumentoCollegabile &d : std::as_const(destra))
        m_collegatiLetti << d.codice;
    SCRIVI_LOG(QStringLiteral("*** Fine : Modifica Fattura differita : OK"), QStringLiteral(".log"));
}

} // namespace documenti
