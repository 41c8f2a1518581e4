/*
 * Builds the accounting detail rows (TB_CONTABILITA_DETTAGLIO) of one card from its TB_SCHEDARIO
 * row. A supplier's card gets a single row with the card's totals and cost centre; on later calls
 * only that row's cost centre is rewritten. A customer's card gets one row per VAT summary entry
 * of its document, and only when the card has no detail rows yet. All writes share one
 * transaction, committed at the end.
 */
#include "accounts/accounting_detail.h"

#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "documents/computations.h"
#include "documents/model.h"

namespace contabilita
{

namespace
{

// A detail row; the company and balance columns only where the archive has them.
void inserisciDettaglio(db::Database &db, const QList<QPair<QString, QVariant>> &colonne)
{
    // Builds the column list, the placeholders and the bound values in the same order, so each
    // value binds to its column; for example, with both optional columns absent, twelve pairs give
    // ten columns and ten "?".
    QStringList nomi, segni;
    QVariantList valori;
    for (const auto &c : colonne) {
        // COD_DITTA and BILANCIO are dropped when the archive's table lacks them, so the same call
        // works on archives with or without those columns.
        if ((c.first == QLatin1String("COD_DITTA") || c.first == QLatin1String("BILANCIO")) &&
            !db.hasColumn(QStringLiteral("TB_CONTABILITA_DETTAGLIO"), c.first))
            continue;
        nomi << c.first;
        segni << QStringLiteral("?");
        valori << c.second;
    }
    bound::exec(db,
                QStringLiteral("INSERT INTO TB_CONTABILITA_DETTAGLIO (") + nomi.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                valori);
}

} // namespace

int GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(const SCH_SCHEDARIO &scheda)
{
    db::Database &db = archivio();
    bound::Rows s(
        db,
        QStringLiteral("SELECT CLI_FOR, COD_CENTROCOSTO, TOTALE_IMPONIBILE, TOTALE_IVA, DESCRIZIONE, "
                       "DAREAVERE, COD_DITTA, COD_DOCUMENTO, COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"),
        {scheda.CODICE});
    // A card that cannot be read writes nothing, yet the result is still 1.
    if (!s.next())
        return 1;
    const QString cliFor = s.text(0).trimmed();
    const QString centro = s.text(1).trimmed();
    // An empty cost centre is stored as a null of string type rather than as empty text.
    const QVariant pianoConti =
        centro.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(centro);
    db::Transaction transazione(db);
    // Column 0 (CLI_FOR) chooses the branch; any other value, or a customer card with no document
    // (COD_DOCUMENTO 0 or less), writes nothing.
    if (cliFor == documenti::anagrafica::FORNITORE) {
        bound::Rows d(db,
                      QStringLiteral("SELECT CODICE, COD_PIANOCONTI FROM TB_CONTABILITA_DETTAGLIO WHERE "
                                     "COD_SCHEDARIO = ? ORDER BY ORDINE, CODICE"),
                      {scheda.CODICE});
        // Only the first row by ORDINE, then CODICE, is checked, so a supplier's card keeps one
        // row however often this runs.
        if (d.next()) {
            // An empty cost centre on the card leaves the stored one as it is.
            if (!centro.isEmpty() && centro != d.text(1))
                bound::exec(
                    db,
                    QStringLiteral("UPDATE TB_CONTABILITA_DETTAGLIO SET COD_PIANOCONTI = ? WHERE CODICE = ?"),
                    {centro, d.integer(0)});
        } else {
            inserisciDettaglio(
                db, {{QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("TB_CONTABILITA_DETTAGLIO"))},
                     {QStringLiteral("COD_SCHEDARIO"), scheda.CODICE},
                     {QStringLiteral("COD_IVA"), IMPOSTAZIONI.COD_IVA_DEFAULT},
                     {QStringLiteral("COD_PIANOCONTI"), pianoConti},
                     {QStringLiteral("ORDINE"), 0},
                     {QStringLiteral("IMPORTO_IMPONIBILE"), s.number(2)},
                     {QStringLiteral("IMPORTO_IVA"), s.number(3)},
                     {QStringLiteral("DESCRIZIONE"), s.text(4)},
                     {QStringLiteral("BILANCIO"), 1},
                     {QStringLiteral("COSTORICAVO"), s.integer(5)},
                     {QStringLiteral("COD_DITTA"), s.integer(6)}});
        }
    } else if (cliFor == documenti::anagrafica::CLIENTE && s.integer(7) > 0) {
        // Any existing row, even one, means the customer's detail was already written, so nothing
        // is added again.
        if (bound::scalar(
                db, QStringLiteral("SELECT COUNT(*) FROM TB_CONTABILITA_DETTAGLIO WHERE COD_SCHEDARIO = ?"),
                {scheda.CODICE})
                .toInt() == 0) {
            const int documento = s.integer(7);
            const QVariant sconto = bound::scalar(
                db, QStringLiteral("SELECT SCONTO_INCONDIZIONATO FROM TB_DOCUMENTI WHERE CODICE = ?"),
                {documento});
            const QVariant tipo = bound::scalar(
                db, QStringLiteral("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"), {documento});
            INSIEME_IVA insieme;
            RECORD_CALCOLO_RIGA riga;
            // The VAT summary is computed from the document's own type and unconditional discount,
            // filling insieme with one entry per VAT code.
            documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO(documento, tipo.toInt(), insieme, sconto.toDouble(),
                                                       riga);
            // An empty summary writes no rows. ORDINE starts at 1 here (i + 1), while a supplier's
            // single row uses 0.
            for (int i = 0; i < insieme.size(); ++i) {
                const RIEPILOGO_IVA &r = insieme.at(i);
                inserisciDettaglio(db, {{QStringLiteral("CODICE"),
                                         GENERA_CODICE(QStringLiteral("TB_CONTABILITA_DETTAGLIO"))},
                                        {QStringLiteral("COD_SCHEDARIO"), scheda.CODICE},
                                        {QStringLiteral("COD_IVA"), r.IVA.CODICE},
                                        {QStringLiteral("COD_PIANOCONTI"), pianoConti},
                                        {QStringLiteral("IMPORTO_IMPONIBILE"), r.IMPONIBILE},
                                        {QStringLiteral("IMPORTO_IVA"), r.IMPOSTA},
                                        {QStringLiteral("DESCRIZIONE"), s.text(4)},
                                        {QStringLiteral("COD_DITTA"), s.integer(6)},
                                        {QStringLiteral("COSTORICAVO"), s.integer(5)},
                                        {QStringLiteral("BILANCIO"), 1},
                                        {QStringLiteral("ORDINE"), i + 1}});
            }
        }
    }
    transazione.commit();
    return 1;
}

} // namespace contabilita
