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

#include <QElapsedTimer>
#include <optional>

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
// raised to it in one statement inside the caller's transaction (SQLite).
int alzaOltre(db::Database &db, const QString &chiave, int massimo)
{
    bound::exec(
        db,
        QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, ?) ON CONFLICT(CHIAVE) DO "
                       "UPDATE SET ULTIMO = CASE WHEN MAX(ULTIMO, ?) + 1 = 99999 THEN 100000 ELSE "
                       "MAX(ULTIMO, ?) + 1 END"),
        {chiave, codiceEmettibile(massimo + 1), massimo, massimo});
    return bound::scalar(db, QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = ?"), {chiave})
        .toInt();
}

// On the server: codes of chiave reserved by this program, the mark raised past them and committed
// on the codes' connection before one is handed out. One code at a time; codes taken in quick
// succession (an import) reserve growing blocks, up to 64, so that a row is not a commit of its
// own. Codes left over when the burst ends are dropped (harmless gaps), so that codes keep
// following the order they are taken in.
struct Riserva {
    int prossimo = 0;
    int ultimo = -1;
    int blocco = 1;
    QElapsedTimer quando; // the last code handed out
};

// Raises chiave's mark past a block of blocco codes above it and massimo, committed at once, and
// returns the block's last code. The new mark comes back with the id of the connection that
// raised it (LAST_INSERT_ID belongs to that connection alone): an answer from a connection opened
// again meanwhile, where it is 0, is never taken for it. A connection lost between the two
// statements, or closed by the server before the first (a restart, an idle night), makes the
// whole reservation run again once on the connection opened again; a mark the lost attempt may
// have raised is a harmless gap.
int riservaBlocco(db::Database &db, const QString &chiave, int massimo, int blocco)
{
    for (int prova = 0; prova < 2; ++prova) {
        try {
            bound::exec(
                db,
                QStringLiteral("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES (?, LAST_INSERT_ID(?)) "
                               "ON DUPLICATE KEY UPDATE ULTIMO = LAST_INSERT_ID(GREATEST(ULTIMO, ?) + ?)"),
                {chiave, massimo + blocco, massimo, blocco});
            const qint64 connessione = db.serverThread();
            bound::Rows segno(db, QStringLiteral("SELECT LAST_INSERT_ID(), CONNECTION_ID()"));
            if (segno.next() && segno.value(1).toLongLong() == connessione) {
                const qint64 ultimo = segno.value(0).toLongLong();
                if (ultimo >= qint64(massimo) + blocco)
                    return int(ultimo);
            }
        } catch (const db::DbError &e) {
            if (!e.isConnectionLost() || db.inTransaction() || prova > 0)
                throw;
        }
    }
    throw db::DbError(
        QStringLiteral("Il collegamento con il server dell'archivio si è interrotto mentre veniva "
                       "preso un nuovo codice: i dati non sono stati salvati. Ripetere "
                       "l'operazione."),
        chiave, QStringLiteral("riservaBlocco"));
}

// The next code of chiave above the mark and massimo (the largest value stored). During a burst
// the rest of the block reserved is handed out whatever codes other workstations stored since (the
// mark was raised past the block, so no generator gives its codes); a code of the block that
// occupato finds held (a row written around the generator) is skipped.
int riservaOltre(db::Database &db, const QString &chiave, int massimo,
                 const std::function<bool(int)> &occupato)
{
    static QHash<QString, Riserva> riserve;
    Riserva &r = riserve[db.sql().connectionName() + QLatin1Char('/') + chiave];
    const bool raffica = r.quando.isValid() && r.quando.elapsed() < 1000;
    if (raffica)
        for (; r.prossimo <= r.ultimo; ++r.prossimo)
            if (r.prossimo != 99999 && (r.prossimo > massimo || !occupato(r.prossimo))) {
                r.quando.restart();
                return r.prossimo++;
            }
    for (;;) {
        r.blocco = raffica ? std::min(r.blocco * 2, 64) : 1;
        r.ultimo = riservaBlocco(db, chiave, massimo, r.blocco);
        r.prossimo = r.ultimo - r.blocco + 1;
        if (r.prossimo == 99999)
            ++r.prossimo;
        if (r.prossimo <= r.ultimo) {
            r.quando.restart();
            return r.prossimo++;
        }
    }
}

// A code about to be handed out: never one that means "none".
int emesso(int codice, const QString &chiave)
{
    if (codice <= 0)
        throw db::DbError(
            QStringLiteral("Non è stato possibile ottenere un nuovo codice (%1): i dati non sono "
                           "stati salvati. Ripetere l'operazione.")
                .arg(chiave),
            chiave, QStringLiteral("prendiCodice"));
    return codice;
}

// The largest value of campo in tabella on db: Max(campo), or what massimoInUso reads there (a
// text field holding numbers among other values); never below 0.
int massimoMemorizzato(db::Database &db, const QString &tabella, const QString &campo,
                       const MassimoInUso &massimoInUso)
{
    const int massimo =
        massimoInUso
            ? massimoInUso(db)
            : bound::scalar(db, QStringLiteral("SELECT Max(") + campo + QStringLiteral(") FROM ") + tabella)
                  .toInt();
    return std::max(massimo, 0);
}

// A new value of campo in tabella on database: above the mark of the field and the largest value
// stored (0 -> 1, 99999 -> 100000), or from the counter contatore of TB_PROTOCOLLI when not empty
// (moved above both when the counter's next value is not). The mark is raised to it at once (see
// connessioneCodici): on the server committed before the code is handed out. A counter is read and
// advanced in a transaction of its own, under the counter's lock, on the codes' connection (the
// largest value stored read there too); a failing attempt is rolled back and tried again (three
// times); an archive busy past the wait throws its message at once, and no code is handed out that
// is not recorded. Inside the caller's transaction (SQLite) the failure reaches the caller, whose
// unit it dooms or rolls back. massimoInUso: how the largest value stored is read, when not by Max
// (the codes up to it then count as held).
int prendiCodice(const QString &database, const QString &tabella, const QString &campo,
                 const QString &contatore, const MassimoInUso &massimoInUso = {})
{
    const QString chiave = chiaveUltimo(tabella, campo);
    if (contatore.isEmpty()) {
        // Above the mark and the largest stored: one statement raises the mark and gives the code.
        // The largest stored as the caller sees it (its own rows not committed yet too; a server
        // reading past another connection's rows not committed would walk back over all of them).
        db::Database &principale = db::Database::byName(database);
        const int massimo = massimoMemorizzato(principale, tabella, campo, massimoInUso);
        db::Database &db = connessioneCodici(database);
        if (!haUltimiCodici(db))
            return emesso(codiceEmettibile(massimo + 1), chiave);
        if (db.backend() != db::Backend::SQLite)
            return emesso(riservaOltre(db, chiave, massimo,
                                       [&](int codice) {
                                           return massimoInUso ||
                                                  bound::scalar(principale,
                                                                QStringLiteral("SELECT COUNT(*) FROM ") +
                                                                    tabella + QStringLiteral(" WHERE ") +
                                                                    campo + QStringLiteral(" = ?"),
                                                                {codice})
                                                          .toInt() > 0;
                                       }),
                          chiave);
        if (db.inTransaction())
            return emesso(alzaOltre(db, chiave, massimo), chiave);
        db::Transaction transazione(db);
        const int codice = emesso(alzaOltre(db, chiave, massimo), chiave);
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
            std::optional<int> massimo;
            const auto memorizzato = [&] {
                if (!massimo)
                    massimo = massimoMemorizzato(db, tabella, campo, massimoInUso);
                return *massimo;
            };
            const auto oltre = [&] { return codiceEmettibile(std::max(ultimo, memorizzato()) + 1); };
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
                const auto tenuto = [&] {
                    if (massimoInUso)
                        return codice <= memorizzato();
                    return bound::scalar(db,
                                         QStringLiteral("SELECT COUNT(*) FROM ") + tabella +
                                             QStringLiteral(" WHERE ") + campo + QStringLiteral(" = ?"),
                                         {codice})
                               .toInt() > 0;
                };
                if (codice <= ultimo || tenuto())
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
            emesso(codice, chiave);
            if (marcato)
                alzaUltimo(db, chiave, codice);
            transazione.commit();
            return codice;
        } catch (const db::DbError &e) {
            // Rolled back. A code is handed out only once it is recorded and committed: an
            // archive still busy after the wait gives its message and no code; a row made
            // meanwhile, or a connection the server closed, resolves on the next try.
            if (interna || e.isBusy() || tentativo == 2)
                throw;
        }
    }
}

// The counter of a field of a table: one per table and field for installation 1068.
QString contatoreCampo(const QString &campo, const QString &tabella)
{
    return variantiCodici().attiva(VarianteCodici::ContatorePerCampo) ? tabella + QLatin1Char('.') + campo
                                                                      : tabella;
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
    return prendiCodice(database, nome, campo.trimmed(), contatoreCampo(campo, nome));
}

int GENERA_CODICE_CAMPO_OLTRE(const QString &campo, const QString &tabella, const MassimoInUso &massimo)
{
    const QString nome = tabella.trimmed();
    return prendiCodice(ARCHIVIO_DATI, nome, campo.trimmed(),
                        OPZIONI_GENERALI.FIND_CODICE == 1 ? contatoreCampo(campo, nome) : QString(), massimo);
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
