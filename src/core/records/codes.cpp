// New codes: maximum plus one, or the per-table counters of TB_PROTOCOLLI; the duplicate-key
// check of failed posts.

#include "core/records/codes.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/temporary_query.h"
#include "core/records/records.h"

namespace
{

// The installation variants of the codes, one row each.
enum class VarianteCodici {
    ContatorePerCampo, // a counter per table and field
};

const installazione::Varianti<VarianteCodici> &variantiCodici()
{
    static const installazione::Varianti<VarianteCodici> tabella{
        {VarianteCodici::ContatorePerCampo, {1068}},
    };
    return tabella;
}

} // namespace

namespace
{

// 0 (an empty table) becomes 1; 99999 belongs to the article outside the catalogue.
int codiceEmettibile(int codice)
{
    if (codice == 0)
        return 1;
    if (codice == 99999)
        return 100000;
    return codice;
}

// "SELECT Max(<campo>)+1 AS COD_DISPONIBILE FROM <tabella>" on a query, as written.
int massimoPiuUno(db::Query &query, const QString &campo, const QString &tabella)
{
    query.Close();
    query.SQL = QStringList{QStringLiteral("SELECT Max(") + campo +
                            QStringLiteral(")+1 AS COD_DISPONIBILE FROM ") + tabella};
    query.Open();
    const int valore = query.FieldByName(QStringLiteral("COD_DISPONIBILE")).AsInteger();
    query.Close();
    return valore;
}

const QString kUltimiCodici = QStringLiteral("TB_ULTIMI_CODICI");

// The key of a generator's mark: the table, or "TABLE.FIELD" for a field other than CODICE.
QString chiaveUltimo(const QString &tabella, const QString &campo)
{
    const QString t = tabella.trimmed().toUpper();
    const QString c = campo.trimmed().toUpper();
    return c.isEmpty() || c == QLatin1String("CODICE") ? t : t + QLatin1Char('.') + c;
}

bool haUltimiCodici(db::Database &db)
{
    return db.hasTable(kUltimiCodici);
}

// Raises the mark of chiave to at least valore (the row made when missing), locking it.
void alzaUltimo(db::Database &db, const QString &chiave, int valore)
{
    bound::exec(
        db,
        db.backend() == db::Backend::SQLite
            ? QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, ?) "
                             "ON CONFLICT(CHIAVE) DO UPDATE SET ULTIMO = MAX(ULTIMO, excluded.ULTIMO)")
            : QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, ?) "
                             "ON DUPLICATE KEY UPDATE ULTIMO = GREATEST(ULTIMO, VALUES(ULTIMO))"),
        {chiave, valore});
}

// The mark of chiave, its row made when missing and locked until the transaction ends.
int leggiUltimo(db::Database &db, const QString &chiave)
{
    alzaUltimo(db, chiave, 0);
    return bound::scalar(db,
                         QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = ?") +
                             bound::forUpdate(db),
                         {chiave})
        .toInt();
}

// Where codes are taken: on the server a connection of the main archive's own, so that a code is
// committed at once and no workstation waits for another's save; on SQLite the main connection,
// inside the caller's transaction (SQLite writers wait for each other's whole transaction).
db::Database &connessioneCodici(const QString &database)
{
    db::Database &principale = db::Database::byName(database);
    if (principale.backend() == db::Backend::SQLite)
        return principale;
    const QString nome = database + QStringLiteral("#CODICI");
    // The connection follows the main one: opened again whenever that was (another archive).
    static QHash<QString, QString> aperteSu;
    const QString connessione = principale.sql().connectionName();
    if (!db::Database::exists(nome) || aperteSu.value(nome) != connessione) {
        db::Database::open(nome, principale.params());
        aperteSu.insert(nome, connessione);
    }
    return db::Database::byName(nome);
}

// The next code of chiave above the mark and massimo (the largest value stored), with the mark
// raised to it in one statement: on the server in autocommit (committed at once; LAST_INSERT_ID
// hands the value back to this connection alone), on SQLite inside the caller's transaction.
int alzaOltre(db::Database &db, const QString &chiave, int massimo)
{
    const QString prossimo = QStringLiteral("CASE WHEN %1 + 1 = 99999 THEN 100000 ELSE %1 + 1 END");
    if (db.backend() == db::Backend::SQLite) {
        bound::exec(
            db,
            QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, ?) ON CONFLICT(CHIAVE) "
                           "DO UPDATE SET ULTIMO = ") +
                prossimo.arg(QStringLiteral("MAX(ULTIMO, ?)")),
            {chiave, codiceEmettibile(massimo + 1), massimo, massimo});
        return bound::scalar(db, QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = ?"),
                             {chiave})
            .toInt();
    }
    bound::exec(
        db,
        QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, LAST_INSERT_ID(?)) ON "
                       "DUPLICATE KEY UPDATE ULTIMO = LAST_INSERT_ID(") +
            prossimo.arg(QStringLiteral("GREATEST(ULTIMO, ?)")) + u')',
        {chiave, codiceEmettibile(massimo + 1), massimo, massimo});
    return bound::scalar(db, QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
}

// A new value of campo in tabella on database: above the mark of the field and the largest value
// stored (0 -> 1, 99999 -> 100000), or from the counter contatore of TB_PROTOCOLLI when not empty
// (moved above both when the counter's next value is not). The mark is raised to it at once (see
// connessioneCodici): on the server committed before the code is handed out. A counter is read and
// advanced in a transaction of its own; a failing attempt is rolled back and tried again (three
// times); an archive busy past the wait throws its message at once, and no code is handed out that
// is not recorded. Inside the caller's transaction (SQLite) the failure reaches the caller, whose
// unit it dooms or rolls back.
int prendiCodice(const QString &database, const QString &tabella, const QString &campo,
                 const QString &contatore)
{
    const QString chiave = chiaveUltimo(tabella, campo);
    if (contatore.isEmpty()) {
        // Above the mark and the largest stored: one statement raises the mark and gives the code.
        db::Database &db = connessioneCodici(database);
        const int massimo =
            bound::scalar(db, QStringLiteral("SELECT Max(") + campo + QStringLiteral(") FROM ") + tabella)
                .toInt();
        if (!haUltimiCodici(db))
            return codiceEmettibile(massimo + 1);
        if (db.backend() != db::Backend::SQLite || db.inTransaction())
            return alzaOltre(db, chiave, massimo);
        db::Transaction transazione(db);
        const int codice = alzaOltre(db, chiave, massimo);
        transazione.commit();
        return codice;
    }
    for (int tentativo = 0;; ++tentativo) {
        db::Database &db = connessioneCodici(database);
        const bool interna = db.inTransaction();
        try {
            db::Transaction transazione(db, db::TransactionMode::Numbering);
            const bool marcato = haUltimiCodici(db);
            const int ultimo = marcato ? leggiUltimo(db, chiave) : 0;
            const auto oltre = [&] {
                const int massimo = bound::scalar(db, QStringLiteral("SELECT Max(") + campo +
                                                          QStringLiteral(") FROM ") + tabella)
                                        .toInt();
                return codiceEmettibile(std::max(ultimo, massimo) + 1);
            };
            int codice = 0;
            // Serialises the making of a missing counter row too (no key stops two of them).
            db.lockSeries(QStringLiteral("TB_PROTOCOLLI/") + contatore);
            if (bound::exec(db,
                            QStringLiteral("UPDATE TB_PROTOCOLLI SET NPROTOCOLLO = NPROTOCOLLO + 1 "
                                           "WHERE TABELLA = ?"),
                            {contatore}) > 0) {
                const int letto =
                    bound::scalar(db,
                                  QStringLiteral("SELECT NPROTOCOLLO FROM TB_PROTOCOLLI WHERE TABELLA = ?"),
                                  {contatore})
                        .toInt();
                codice = codiceEmettibile(letto);
                // Never a code given before or that the table holds, whatever was written
                // around the counter.
                if (codice <= ultimo ||
                    bound::scalar(db,
                                  QStringLiteral("SELECT COUNT(*) FROM ") + tabella +
                                      QStringLiteral(" WHERE ") + campo + QStringLiteral(" = ?"),
                                  {codice})
                            .toInt() > 0)
                    codice = std::max(codice, oltre());
                if (codice != letto)
                    bound::exec(db,
                                QStringLiteral("UPDATE TB_PROTOCOLLI SET NPROTOCOLLO = ? WHERE TABELLA = ?"),
                                {codice, contatore});
            } else {
                codice = oltre();
                bound::exec(db,
                            QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES (?, ?)"),
                            {contatore, codice});
            }
            if (marcato)
                alzaUltimo(db, chiave, codice);
            transazione.commit();
            return codice;
        } catch (const db::DbError &e) {
            // Rolled back. A code is handed out only once it is recorded and committed: an
            // archive still busy after the wait gives its message and no code; a row made
            // meanwhile resolves on the next try.
            if (interna || e.isBusy() || tentativo == 2)
                throw;
        }
    }
}

} // namespace

int ultimoCodiceDato(const QString &chiave)
{
    db::Database &db = archivio();
    if (!haUltimiCodici(db))
        return 0;
    return leggiUltimo(db, chiave.trimmed().toUpper());
}

void alzaUltimoCodiceDato(const QString &chiave, int valore)
{
    db::Database &db = archivio();
    if (haUltimiCodici(db))
        alzaUltimo(db, chiave.trimmed().toUpper(), valore);
}

int TROVA_CODICE_DISPONIBILE_TABELLA(const QString &tabella)
{
    return prendiCodice(ARCHIVIO_DATI, tabella.trimmed(), QStringLiteral("CODICE"), QString());
}

int TROVA_CODICE_DISPONIBILE_QUERY(const QString &tabella, db::Query &query)
{
    query.Close();
    return TROVA_CODICE_DISPONIBILE_TABELLA(tabella);
}

int TROVA_CAMPO_DISPONIBILE(const QString &campo, const QString &tabella, const QString &database)
{
    if (database.compare(ARCHIVIO_DATI, Qt::CaseInsensitive) != 0) {
        QueryTempo q(database);
        return codiceEmettibile(massimoPiuUno(*q, campo, tabella));
    }
    return prendiCodice(ARCHIVIO_DATI, tabella.trimmed(), campo.trimmed(), QString());
}

int TROVA_CODICE_DISPONIBILE(int indiceTabella)
{
    static const QStringList tabelle{QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("TB_DOCUMENTI"),
                                     QStringLiteral("TB_ARTICOLO"),   QStringLiteral("TB_MARCA"),
                                     QStringLiteral("TB_SCHEDARIO"),  QStringLiteral("TB_CATEGORIA")};
    if (indiceTabella < 0 || indiceTabella >= tabelle.size())
        return 0;
    QueryTempo q(ARCHIVIO_DATI);
    return massimoPiuUno(*q, QStringLiteral("CODICE"), tabelle.at(indiceTabella));
}

int GENERA_CODICE(const QString &tabella)
{
    const QString nome = tabella.trimmed();
    return prendiCodice(ARCHIVIO_DATI, nome, QStringLiteral("CODICE"),
                        OPZIONI_GENERALI.FIND_CODICE == 1 ? nome : QString());
}

int GENERA_CODICE_CAMPO(const QString &campo, const QString &tabella, const QString &database)
{
    const QString nome = tabella.trimmed();
    if (OPZIONI_GENERALI.FIND_CODICE != 1)
        return TROVA_CAMPO_DISPONIBILE(campo, nome, database);
    const QString chiave =
        variantiCodici().attiva(VarianteCodici::ContatorePerCampo) ? nome + QLatin1Char('.') + campo : nome;
    return prendiCodice(database, nome, campo.trimmed(), chiave);
}

bool CONTROLLA_CHIAVE_DUPLICATA(const db::DbError &errore)
{
    // The engine's key-violation error: category 38, code 9729, subcode 1.
    const bool duplicata = errore.isDuplicateKey();
    const int categoria = duplicata ? 38 : 0;
    const int codice = duplicata ? 9729 : 0;
    const int sottocodice = duplicata ? 1 : 0;
    const QString cr = QStringLiteral("\r");
    SCRIVI_LOG(QStringLiteral("Duplicazione chiave primaria : [0 ] ") + cr + errore.message() +
                   QLatin1Char(' ') + cr + QStringLiteral(" Category : ") + QString::number(categoria) +
                   QLatin1Char(' ') + cr + QStringLiteral(" Error Code :") + QString::number(codice) +
                   QLatin1Char(' ') + cr + QStringLiteral(" SubCode : ") + QString::number(sottocodice) +
                   QLatin1Char(' ') + cr + QStringLiteral(" - ") + errore.nativeCode(),
               QStringLiteral(".log"));
    return !duplicata;
}

int INSERISCI_CON_NUOVO_CODICE(const QString &tabella, const std::function<void(int)> &inserisci)
{
    int codice = GENERA_CODICE(tabella);
    for (int tentativo = 0;; ++tentativo) {
        try {
            inserisci(codice);
            return codice;
        } catch (const db::DbError &e) {
            if (!e.isDuplicateKey() || tentativo >= 20)
                throw;
            // each code is above every one given before
            codice = GENERA_CODICE(tabella);
        }
    }
}

std::function<db::PostErrorAction(db::DataSet &, const db::DbError &)>
nuovoCodiceSeDuplicato(const QString &tabella)
{
    return [tabella](db::DataSet &ds, const db::DbError &errore) {
        if (CONTROLLA_CHIAVE_DUPLICATA(errore))
            return db::PostErrorAction::Fail;
        ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(tabella));
        return db::PostErrorAction::Retry;
    };
}
