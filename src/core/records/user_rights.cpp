/*
 * Reads the current user's rights from the data archive: whether the user's TB_UTENTI row has
 * permission type 1, and a per-user parameter from TB_UTENTI_PERMESSI. Parameter 1 names a table,
 * a column and a value to look up, and picks a print choice when a row matches.
 */
#include "core/records/user_rights.h"

#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "platform/db/database.h"

#include <QStringList>

bool VERIFICA_PERMESSO_UTENTE()
{
    // No data archive, or no row for the current user, means no permission.
    if (!db::Database::exists(ARCHIVIO_DATI))
        return false;
    QueryTempo q(ARCHIVIO_DATI);
    q->SetParam(QStringLiteral("UTENTE"), IMPOSTAZIONI.UTENTE_CORRENTE);
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_UTENTI"), QStringLiteral("UTENTE=:UTENTE")))
        return false;
    return q->FieldByName(QStringLiteral("TIPO_PERMESSO")).AsInteger() == 1;
}
QString LEGGI_PARAMETRO_UTENTE(int n, QString &risultato)
{
    // Cleared first, so every early return, including an n other than 1 or 2, yields an empty text
    // both as the return value and in risultato.
    risultato.clear();
    if (n != 1 && n != 2)
        return risultato;
    QueryTempo q(ARCHIVIO_DATI);
    q->SetParam(QStringLiteral("UTENTE"), IMPOSTAZIONI.UTENTE_CORRENTE);
    q->SetParam(QStringLiteral("PARAMETRO"), QString::number(n));
    if (!Q_SELEZIONE(*q, QStringLiteral("TB_UTENTI_PERMESSI"),
                     QStringLiteral("UTENTE=:UTENTE AND CODICE_PARAMETRO=:PARAMETRO ")))
        return risultato;
    const QString parametro1 = q->FieldByName(QStringLiteral("PARAMETRO_1")).AsString().trimmed();
    if (n == 2) {
        // Parameter 2 is PARAMETRO_1 as stored, without trimming.
        risultato = q->FieldByName(QStringLiteral("PARAMETRO_1")).AsString();
        return risultato;
    }
    // The table and the column come from data: only names of the schema are accepted.
    const QString colonna = q->FieldByName(QStringLiteral("PARAMETRO_2")).AsString().trimmed();
    const QString valore = q->FieldByName(QStringLiteral("PARAMETRO_3")).AsString();
    // PARAMETRO_4 is the index into stampe below.
    const int scelta = q->FieldByName(QStringLiteral("PARAMETRO_4")).AsInteger();
    const db::Database &database = db::Database::byName(ARCHIVIO_DATI);
    if (!database.hasTable(parametro1) || !database.hasColumn(parametro1, colonna))
        return risultato;
    QueryTempo t(ARCHIVIO_DATI);
    t->SetParam(QStringLiteral("VALORE"), valore);
    if (!Q_SELEZIONE(*t, parametro1, colonna + QStringLiteral("=:VALORE")))
        return risultato;
    static const QStringList stampe{QStringLiteral("DOMANDA"), QStringLiteral("STAMPA002"),
                                    QStringLiteral("STAMPA002R")};
    // Reached only when a row of that table holds the value; QList::value gives an empty text for
    // an index outside 0..2, such as PARAMETRO_4 = 5.
    risultato = stampe.value(scelta);
    return risultato;
}
