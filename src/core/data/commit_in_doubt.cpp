/*
 * Settles whether an unconfirmed save reached the archive. It ends the abandoned connection first,
 * then reads the target row back and compares it, column by column, with what the save wrote.
 * accertaInserimento narrows accertaRiga to a single key column. The message builders word the
 * outcomes for a window.
 */
#include "core/data/commit_in_doubt.h"

#include "core/data/bound_sql.h"

EsitoInDubbio accertaInserimento(db::Database &db, const QString &tabella, const QString &chiave, int codice,
                                 const QVariantMap &scritto)
{
    // The key becomes a single bound mark: chiave "CODICE" gives the condition "CODICE = ?" with
    // codice as its value.
    return accertaRiga(db, tabella, chiave + QStringLiteral(" = ?"), {codice}, scritto);
}

EsitoInDubbio accertaRiga(db::Database &db, const QString &tabella, const QString &condizione,
                          const QVariantList &valori, const QVariantMap &scritto)
{
    const db::Database::Abandoned fine = db.endAbandonedConnection();
    // Only these two outcomes of ending the connection leave the result unknown; any other lets
    // the row be read.
    if (fine == db::Database::Abandoned::NotAnswering || fine == db::Database::Abandoned::StillUndoing)
        return EsitoInDubbio::NonNoto;
    const QStringList colonne = scritto.keys();
    // With no columns written, "SELECT 1" still tells whether any row matches the condition.
    bound::Rows r(db,
                  QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(colonne.isEmpty() ? QStringLiteral("1") : colonne.join(QStringLiteral(", ")),
                           tabella, condizione),
                  valori);
    if (!r.next())
        return EsitoInDubbio::NonSalvato;
    // Index i of the row is colonne.at(i), since the SELECT lists the map's keys in that order;
    // the first mismatch decides Diverso.
    for (int i = 0; i < colonne.size(); ++i) {
        const QVariant atteso = scritto.value(colonne.at(i));
        bool uguale = false;
        // The comparison follows the type of the written value: dates by day only, texts trimmed
        // on both sides, doubles within 1e-9, booleans as nonzero integers, and anything else as
        // integers.
        if (atteso.isNull())
            uguale = r.isNull(i);
        else if (atteso.typeId() == QMetaType::QDate || atteso.typeId() == QMetaType::QDateTime)
            uguale = r.date(i) == atteso.toDate();
        else if (atteso.typeId() == QMetaType::QString)
            uguale = r.text(i).trimmed() == atteso.toString().trimmed();
        else if (atteso.typeId() == QMetaType::Double)
            uguale = qAbs(r.number(i) - atteso.toDouble()) < 1e-9;
        else if (atteso.typeId() == QMetaType::Bool)
            uguale = (r.integer(i) != 0) == atteso.toBool();
        else
            uguale = r.integer(i) == atteso.toLongLong();
        if (!uguale)
            return EsitoInDubbio::Diverso;
    }
    return EsitoInDubbio::Salvato;
}

QString messaggioEsitoNonNoto(const QString &diCosa)
{
    return QStringLiteral(
               "Il server dell'archivio non ha ancora concluso il salvataggio precedente %1: non si sa "
               "ancora se è andato a buon fine, e non viene ripetuto. Riprovare tra qualche istante; "
               "se il server continua a non rispondere, controllare che sia acceso e funzionante.")
        .arg(diCosa);
}

QString messaggioInDubbio(const QString &diCosa)
{
    return QStringLiteral(
               "Il server dell'archivio non risponde: il salvataggio %1 è stato inviato ma il server non "
               "lo ha confermato, e i dati potrebbero essere stati salvati comunque. Premendo di nuovo "
               "\"Salva\", o chiudendo la finestra, il programma controlla prima se il salvataggio "
               "precedente è andato a buon fine e non salva due volte.")
        .arg(diCosa);
}

QString messaggioChiusoSenzaEsito(const QString &diCosa, bool pagamento, const QString &controllo)
{
    return QStringLiteral("La finestra viene chiusa senza sapere se il salvataggio precedente %1 è andato "
                          "a buon fine: %2")
        .arg(diCosa, pagamento ? QStringLiteral("se il pagamento risulta salvato, il prossimo avvio del "
                                                "programma lo segnala per registrarlo in prima nota.")
                               : controllo);
}
