/*
 * Deletes a stored document together with every row that other tables key by its code, unless an
 * account card or a deferred invoice still points at it. ELIMINA_DOCUMENTO_COMPLETO locks the
 * header row inside a transaction that is retried on deadlock, then calls
 * eliminaDocumentoInTransazione. That function checks the refusals again, sends the bookings back
 * to waiting, makes the billed delivery notes billable again, and clears the listed tables. The
 * header, lines and notes go last, through the store. The refusal texts and the type-change check
 * share the account-card lookup.
 */
#include "documents/document_deletion.h"

#include "core/base/log.h"
#include "core/data/bound_sql.h"
#include "core/records/records_documents.h"
#include "documents/document_store.h"

namespace documenti
{

namespace
{

// Rows of other tables keyed by the document's code, deleted with it.
struct RigheDelDocumento {
    const char *tabella;
    const char *colonna;
};
// Each entry becomes "DELETE FROM table WHERE column = ?"; an entry whose table is not in the
// archive is skipped.
const RigheDelDocumento kRighe[] = {
    {"TB_LOTTI", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_ORDINI", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_IVA", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_NOTA", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_NOTADATA", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_AGENTE", "COD_DOCUMENTO"},
    {"TB_PROVVIGIONI", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_CORRIERE", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_SPEDIZIONI", "COD_DOCUMENTO"},
    {"TB_MOVIMENTO_VUOTI", "COD_DOCUMENTO"},
    {"TB_AGENDA", "COD_DOCUMENTO"},
    {"TB_DOCUMENTI_COLLEGATI", "COD_DOCUMENTO"},
};

// "<type description> n° <number> del <date>" of a stored document.
QString titolo(db::Database &db, int codice)
{
    // LEFT JOIN, so a document whose type code has no row in TB_TIPIDOC still yields a row and a
    // title.
    bound::Rows r(db,
                  QStringLiteral("SELECT T.DESCRIZONE, D.MOVIM_NUM, D.MOVIM_DATA FROM TB_DOCUMENTI D "
                                 "LEFT JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO WHERE D.CODICE = ?"),
                  {codice});
    // A document that is no longer stored gives "(codice 42)" for code 42, so the refusal text can
    // still be built.
    if (!r.next())
        return QStringLiteral("(codice %1)").arg(codice);
    return r.text(0).trimmed() + QStringLiteral(" n° ") + r.text(1).trimmed() + QStringLiteral(" del ") +
           r.date(2).toString(QStringLiteral("dd/MM/yyyy"));
}

int schedaDelDocumento(db::Database &db, int codice)
{
    // MIN picks the lowest card when several point at the document; with none, the NULL result
    // reads as 0, which is the "no card" value the callers test.
    return bound::scalar(db, QStringLiteral("SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                         {codice})
        .toInt();
}

} // namespace

QString MOTIVO_DIVIETO_CAMBIO_TIPO(db::Database &db, int codice)
{
    const int scheda = schedaDelDocumento(db, codice);
    if (scheda <= 0)
        return {};
    return QStringLiteral("Il documento ha la scheda contabile n° %1: il tipo non si può cambiare. "
                          "Eliminare prima la scheda dalla scheda contabile (\"Eliminazione scheda "
                          "contabile\").")
        .arg(scheda);
}

QString MOTIVO_DIVIETO_ELIMINAZIONE(db::Database &db, int codice)
{
    const int scheda = schedaDelDocumento(db, codice);
    // The card is checked before the invoice, so a document with both reports only its card.
    if (scheda > 0)
        return QStringLiteral("Il documento %1 ha la scheda contabile n° %2: eliminarlo dalla scheda "
                              "contabile (\"Eliminazione scheda contabile\").")
            .arg(titolo(db, codice))
            .arg(scheda);
    // The lowest invoice that bills this document as a delivery note; 0 when none does.
    const int fattura =
        bound::scalar(db, QStringLiteral("SELECT MIN(COD_DOCFATTURA) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"),
                      {codice})
            .toInt();
    if (fattura > 0)
        return QStringLiteral("Il documento %1 è fatturato con %2: eliminare prima la fattura.")
            .arg(titolo(db, codice), titolo(db, fattura));
    return {};
}

QString eliminaDocumentoInTransazione(db::Database &db, int codice)
{
    // Checked again inside the caller's transaction, so a card or invoice added after the list was
    // read still stops the deletion before anything is written.
    const QString motivo = MOTIVO_DIVIETO_ELIMINAZIONE(db, codice);
    if (!motivo.isEmpty())
        return motivo;
    // Bookings ordered on the document wait again.
    bound::exec(db,
                QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0, QTA_INORDINE = 0, COD_ORDINE = 0, "
                               "DATA_ORIDINATO = NULL WHERE COD_ORDINE = ? AND (STATO = 1 OR STATO = 2)"),
                {codice});
    // Delivery notes it billed become billable again.
    bound::exec(db,
                QStringLiteral("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 0 WHERE CODICE IN "
                               "(SELECT COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?)"),
                {codice});
    // These links are removed only after the reset above, because the reset finds the delivery
    // notes through these same rows.
    bound::exec(db, QStringLiteral("DELETE FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {codice});
    for (const RigheDelDocumento &r : kRighe)
        if (db.hasTable(QLatin1String(r.tabella))) // some come only with their installations
            bound::exec(db,
                        QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(QLatin1String(r.tabella), QLatin1String(r.colonna)),
                        {codice});
    // The header, its lines and the line notes go last, through the store.
    eliminaDocumento(db, codice);
    return {};
}

QString ELIMINA_DOCUMENTO_COMPLETO(db::Database &db, int codice, bool logga)
{
    QString numero;
    int tipo = 0;
    // On a deadlock the lambda can run again, so numero and tipo are reassigned on each run and
    // the log sees the values of the last run.
    const QString motivo = db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        // The header is read with the lock clause appended, so no other workstation can change or
        // delete it between the check and the deletion.
        bound::Rows r(db,
                      QStringLiteral("SELECT MOVIM_NUM, COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?") +
                          bound::forUpdate(db),
                      {codice});
        // deleted by another workstation meanwhile: nothing to delete, nothing said as done
        if (!r.next())
            return db::conflictMessage();
        numero = r.text(0);
        tipo = r.integer(1);
        const QString m = eliminaDocumentoInTransazione(db, codice);
        // On a refusal nothing has been written yet, and t is left uncommitted.
        if (m.isEmpty())
            t.commit();
        return m;
    });
    // Logged only after a committed deletion; a refusal or the conflict message writes nothing.
    if (motivo.isEmpty() && logga)
        SCRIVI_LOG(QStringLiteral(" N° PROTOCOLLO ELIMINATO : ") + numero + QStringLiteral(" COD_TIPO : ") +
                       QString::number(tipo),
                   QStringLiteral(".ctr"));
    return motivo;
}

} // namespace documenti
