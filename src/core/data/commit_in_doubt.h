#pragma once
// A save whose commit the server never confirmed, settled before it runs again: what became of the
// row it inserted (under a new code) or updated.

#include "platform/db/database.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

enum class EsitoInDubbio {
    NonNoto,    // the server does not answer yet, or is still ending the connection given up on
    Salvato,    // the row under the code holds what the save wrote: it is the save's
    NonSalvato, // nothing under the code: the save may run again under it
    Diverso,    // another row holds the code: not the save's
};
// Settles it: the connection given up on is ended on the server first and awaited (within the
// answer wait), so that no late commit lands after the read; then the row under `codice` (column
// `chiave` of `tabella`) is compared with `scritto` (column -> the value the save wrote: days,
// numbers, texts without trailing blanks). On SQLite the outcome of a commit is always known.
EsitoInDubbio accertaInserimento(db::Database &db, const QString &tabella, const QString &chiave, int codice,
                                 const QVariantMap &scritto);
// The same for a row found by `condizione` (with `valori` bound) that the save inserted or updated:
// Salvato when it holds what the save wrote in the columns it wrote (`scritto`), Diverso when it
// holds something else (another workstation changed it), NonSalvato when there is none.
EsitoInDubbio accertaRiga(db::Database &db, const QString &tabella, const QString &condizione,
                          const QVariantList &valori, const QVariantMap &scritto);
// What a window's settling found: stored with nothing typed since (shown as stored, the steps
// after the save run once), stored with what was typed since re-applied on the stored row (not yet
// saved), or not stored (the save runs again with everything typed).
enum class Accertato { Salvato, SalvatoConModifiche, NonSalvato };
// The window's message when its save's commit was not confirmed (`diCosa`: "della scadenza").
QString messaggioInDubbio(const QString &diCosa);
// Said when the earlier save is found stored and what was typed since is re-applied.
inline const QString MSG_SALVATO_MODIFICHE_DOPO =
    QStringLiteral("Il salvataggio precedente è andato a buon fine; le modifiche fatte dopo non sono ancora "
                   "salvate: controllare e salvare di nuovo.");
// Said when a window is closed again while the outcome is still not known: how to check it later
// (`pagamento`: the save paid something, which the next start names if stored; else `controllo`).
QString messaggioChiusoSenzaEsito(const QString &diCosa, bool pagamento, const QString &controllo);
// Said when a window closed with "No" finds that the earlier save was not stored.
inline const QString MSG_PRECEDENTE_NON_REGISTRATO = QStringLiteral(
    "Il salvataggio precedente non era stato registrato: le modifiche non sono state salvate.");
// The message while the outcome is not known yet (`diCosa`: "del documento n. 3", "della scadenza").
QString messaggioEsitoNonNoto(const QString &diCosa);
