/*
 * Maps a type number to the table where a new code and description row is added, produces a new
 * code for it, and inserts the row in a transaction. The insert retries with fresh codes from
 * CODICE_NUOVA_RIGA and hands the code finally used back through its reference argument.
 */
#include "masterdata/lookup_add.h"

#include "core/data/archive.h"
#include "core/records/codes.h"
#include "platform/db/database.h"

// Starts at 0, a value TABELLA_DEL_TIPO maps to no table.
int TIPO_TABELLA_AGGIUNTA = 0;

std::optional<TABELLA_AGGIUNTA> TABELLA_DEL_TIPO(int tipo)
{
    switch (tipo) {
    case 1:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_MARCA"), QStringLiteral("CODICE"), false,
                                QStringLiteral("DESCRIZIONE"), QStringLiteral("MARCA")};
    case 2:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_CATEGORIA"), QStringLiteral("CODICE"), false,
                                QStringLiteral("DESCRIZIONE"), QStringLiteral("CATEGORIA")};
    case 4:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_ALLERGENI"), QStringLiteral("CODICE"), false,
                                QStringLiteral("ALLERGENE"), QStringLiteral("ALLERGENI")};
    case 5:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_GUSTO"), QStringLiteral("CODICE"), false,
                                QStringLiteral("GUSTO"), QStringLiteral("GUSTI")};
    // The only case whose sixth field is true, which adds EVENTOCORSO = 2 to the insert.
    case 6:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_SITE_EVENTS_PACCHETTI_TIPO"),
                                QStringLiteral("CODICE_ID"),
                                true,
                                QStringLiteral("NOME_TIPOLOGIA"),
                                QStringLiteral("Tipologia Evento "),
                                true};
    case 7:
        return TABELLA_AGGIUNTA{QStringLiteral("TB_COLLANA"), QStringLiteral("CODICE"), true,
                                QStringLiteral("COLLANA"), QStringLiteral("Collana ")};
    // 0, 3 and any other value have no table.
    default:
        return std::nullopt;
    }
}

int CODICE_NUOVA_RIGA(const TABELLA_AGGIUNTA &t)
{
    // codiceDaCampo picks GENERA_CODICE_CAMPO on the code column in ARCHIVIO_DATI, else
    // GENERA_CODICE on the table.
    return t.codiceDaCampo ? GENERA_CODICE_CAMPO(t.colonnaCodice, t.tabella, ARCHIVIO_DATI)
                           : GENERA_CODICE(t.tabella);
}

bool INSERISCI_RIGA_TABELLA(const TABELLA_AGGIUNTA &t, int &codice, const QString &descrizione,
                            QString &errore)
{
    db::Database &d = db::Database::byName(ARCHIVIO_DATI);
    // For type 6 this gives "INSERT INTO TB_SITE_EVENTS_PACCHETTI_TIPO (CODICE_ID, NOME_TIPOLOGIA,
    // EVENTOCORSO) VALUES (:C, :D, 2)"; otherwise %4 and %5 are empty.
    QString istruzione = QStringLiteral("INSERT INTO %1 (%2, %3%4) VALUES (:C, :D%5)")
                             .arg(t.tabella, t.colonnaCodice, t.colonnaDescrizione,
                                  t.eventoCorso ? QStringLiteral(", EVENTOCORSO") : QString(),
                                  t.eventoCorso ? QStringLiteral(", 2") : QString());
    try {
        db::Transaction tr(d);
        for (int tentativo = 0;; ++tentativo) {
            try {
                d.exec(istruzione, {{QStringLiteral("C"), codice}, {QStringLiteral("D"), descrizione}});
                break;
            } catch (const db::DbError &e) {
                // When CONTROLLA_CHIAVE_DUPLICATA holds, or after the sixth failure, the error
                // leaves the loop; any other error takes a new code and tries again.
                if (tentativo >= 5 || CONTROLLA_CHIAVE_DUPLICATA(e))
                    throw;
                // codice is updated in place, so the caller sees the code actually used.
                codice = CODICE_NUOVA_RIGA(t);
            }
        }
        // Commit is reached only after an insert succeeds.
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        // Any database error, from the insert or the transaction, ends up here as text with false
        // returned.
        errore = e.message();
        return false;
    }
}
