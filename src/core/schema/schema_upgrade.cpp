// The upgrade's primitives: make a table once, add a column once, add the initial row of a code, link the
// "(Nessuno)" subcategory, and the gate.

#include "core/schema/schema_upgrade.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_ddl.h"
#include "core/schema/schema_tables.h"
#include "core/schema/schema_upgrade_util.h"
#include "platform/registry/registry.h"

#include <QCryptographicHash>
#include <QSet>
#include <optional>

namespace
{

// The installation variants of the archive upgrade, one row each.
enum class VarianteAggiornamento {
    AdminNonAggiorna, // the administrator does not upgrade
    AdminSoloAccess,  // the administrator upgrades only the local archive
    SoloAdmin,        // only the administrator upgrades
};

// Built once, on the first call, and shared by every later call. One code may sit in more than one
// variant: 1061 is both AdminNonAggiorna and SoloAdmin, so there nobody upgrades.
const installazione::Varianti<VarianteAggiornamento> &variantiAggiornamento()
{
    static const installazione::Varianti<VarianteAggiornamento> tabella{
        {VarianteAggiornamento::AdminNonAggiorna, {1061, 1065, 1077, 1078, 1086, 1090, 1093, 1999}},
        {VarianteAggiornamento::AdminSoloAccess, {1068}},
        {VarianteAggiornamento::SoloAdmin,
         {1004, 1006, 1012, 1061, 1068, 1077, 1078, 1086, 1090, 1093, 1098}},
    };
    return tabella;
}

} // namespace

namespace
{

// A function-local static, so the hook exists whenever it is first reached. Left empty, it makes
// confine do nothing.
std::function<void(int)> &gancioConfine()
{
    static std::function<void(int)> gancio;
    return gancio;
}
// The running number handed to the hook. dimenticaInCorso sets it back to 0, so the first boundary
// of each run is 1.
int contaConfini = 0;

} // namespace

// An empty function switches the hook off again.
void IMPOSTA_CONFINE_AGGIORNAMENTO(std::function<void(int)> confine)
{
    gancioConfine() = std::move(confine);
}

namespace schema
{

// Called after each piece of the upgrade has been written. The counter grows only when the hook is
// called, so boundaries inside a transaction take no number.
void confine()
{
    // Inside a transaction a kill undoes the whole of it: the boundary is where it began.
    if (gancioConfine() && !archivio().inTransaction())
        gancioConfine()(++contaConfini);
}

namespace
{

// Cache of the "#" markers in TB_PROTOCOLLI. segniLetti fills it on first use, iniziaInCorso and
// fineInCorso keep it in step with the table, and dimenticaInCorso empties it.
std::optional<QSet<QString>> segniInCorso;

// "#" and 19 hex digits of the name: the key column of TB_PROTOCOLLI holds 20 characters.
QString segnoInCorso(const QString &nome)
{
    return QLatin1Char('#') +
           QString::fromLatin1(
               QCryptographicHash::hash(nome.toUtf8(), QCryptographicHash::Sha1).toHex().left(19));
}

const QSet<QString> &segniLetti()
{
    // The set is engaged before the read, so an archive without TB_PROTOCOLLI caches an empty set
    // instead of asking again on every call.
    if (!segniInCorso) {
        segniInCorso.emplace();
        if (archivio().hasTable(QStringLiteral("TB_PROTOCOLLI"))) {
            db::Query q(ARCHIVIO_DATI);
            q.SQL << QStringLiteral("SELECT TABELLA FROM TB_PROTOCOLLI WHERE TABELLA LIKE :SEGNO");
            // Only the rows starting with "#": schema markers start with "$", and table markers
            // are plain table names.
            q.SetParam(QStringLiteral("SEGNO"), QStringLiteral("#%"));
            q.Open();
            for (; !q.Eof(); q.Next())
                segniInCorso->insert(q.Fields(0).AsString());
        }
    }
    return *segniInCorso;
}

} // namespace

namespace
{

// Set when this run made a table or a column, which makes indiciDaFare try the indexes.
bool cambiato = false;
// Set when a creation or addition failed; it keeps segnaSchemaCompleto from writing the marker.
bool incompleto = false;
QSet<QString> indiciMancanti; // tried in this run and not made (yet)
// Read once per run, so the marker's own write at the end cannot change the answer halfway
// through.
std::optional<bool> segnatoAllInizio;

// "$" and 19 hex digits of what the schema holds, as this program makes it for the installation:
// base tables, tables and columns of the upgrade, indexes.
QString segnoSchema()
{
    // Each text is followed by a newline, so "AB"+"C" and "A"+"BC" hash differently. A null
    // pointer hashes as an empty text.
    QCryptographicHash h(QCryptographicHash::Sha1);
    const auto aggiungi = [&h](const char *testo) {
        h.addData(QByteArrayView(testo ? testo : ""));
        h.addData(QByteArrayView("\n"));
    };
    for (const TabellaBase &t : tabelleBase()) {
        aggiungi(t.nome);
        aggiungi(t.colonne);
    }
    for (const TabellaUpgrade &t : tabelleUpgrade()) {
        aggiungi(t.nome);
        aggiungi(t.colonne);
    }
    for (const ColonnaUpgrade &c : colonneUpgrade()) {
        aggiungi(c.tabella);
        aggiungi(c.definizione);
    }
    for (const IndiceUpgrade &i : indiciUpgrade()) {
        aggiungi(i.nome);
        aggiungi(i.tabella);
        aggiungi(i.colonne);
        // The SQLite-only flag is part of the hash, so changing it alone changes the marker.
        aggiungi(i.soloSQLite ? "S" : "");
        aggiungi(i.condizioneSQLite);
    }
    // The installation code goes in last, so the same program gives different markers on different
    // installations.
    aggiungi(QByteArray::number(IMPOSTAZIONI.ZUPCOD).constData());
    return QLatin1Char('$') + QString::fromLatin1(h.result().toHex().left(19));
}

// False when there is no TB_PROTOCOLLI; otherwise true only when the marker of the current schema
// is there.
bool schemaSegnato(db::Database &db)
{
    if (!db.hasTable(QStringLiteral("TB_PROTOCOLLI")))
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = :SEGNO"),
                     {{QStringLiteral("SEGNO"), segnoSchema()}})
               .toLongLong() > 0;
}

} // namespace

// Clears all per-run state. Each run calls it first, so a second run in the same process reads the
// markers again.
void dimenticaInCorso()
{
    segniInCorso.reset();
    contaConfini = 0;
    cambiato = false;
    incompleto = false;
    indiciMancanti.clear();
    segnatoAllInizio.reset();
}

void schemaCambiato()
{
    cambiato = true;
}

void schemaIncompleto()
{
    incompleto = true;
}

void indice(const QString &tabella, const QString &nome, bool fatto)
{
    // The key carries the table, so the same index name on three tables is tracked three times. A
    // later success removes an earlier failure.
    const QString chiave = tabella + QLatin1Char('.') + nome;
    if (fatto)
        indiciMancanti.remove(chiave);
    else
        indiciMancanti.insert(chiave);
}

bool indiciDaFare()
{
    if (!segnatoAllInizio)
        segnatoAllInizio = schemaSegnato(archivio());
    // Example: an archive marked for this schema, where this run made nothing, skips every CREATE
    // INDEX.
    return cambiato || !*segnatoAllInizio;
}

void segnaSchemaCompleto()
{
    db::Database &db = archivio();
    // The marker is written only when nothing failed, no index is still missing, TB_PROTOCOLLI
    // exists and the current marker is not already there.
    if (incompleto || !indiciMancanti.isEmpty() || !db.hasTable(QStringLiteral("TB_PROTOCOLLI")) ||
        schemaSegnato(db)) {
        if (!indiciMancanti.isEmpty())
            SCRIVI_LOG(
                QStringLiteral("[SCHEMA] Indici non creati: ") +
                    QStringList(indiciMancanti.begin(), indiciMancanti.end()).join(QStringLiteral(", ")),
                QStringLiteral(".log"));
        return;
    }
    // Delete and insert share one transaction, so the old marker never goes without the new one
    // arriving.
    db::Transaction transazione(db);
    // The marker of an earlier program (or installation) goes: only the current one counts.
    esegui({QStringLiteral("DELETE FROM TB_PROTOCOLLI WHERE TABELLA LIKE :SEGNI")},
           {{QStringLiteral("SEGNI"), QStringLiteral("$%")}});
    esegui({QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES (:SEGNO, 0)")},
           {{QStringLiteral("SEGNO"), segnoSchema()}});
    transazione.commit();
}

void iniziaInCorso(const QString &nome)
{
    const QString segno = segnoInCorso(nome);
    // segniLetti loads the cache first, so segniInCorso holds a value when the insert below adds
    // to it. Without TB_PROTOCOLLI no marker is written.
    if (segniLetti().contains(segno) || !archivio().hasTable(QStringLiteral("TB_PROTOCOLLI")))
        return;
    esegui({QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES (:SEGNO, 0)")},
           {{QStringLiteral("SEGNO"), segno}});
    segniInCorso->insert(segno);
}

bool inCorso(const QString &nome)
{
    return segniLetti().contains(segnoInCorso(nome));
}

void fineInCorso(const QString &nome)
{
    const QString segno = segnoInCorso(nome);
    // A marker that was never read or written needs no DELETE.
    if (!segniLetti().contains(segno))
        return;
    esegui({QStringLiteral("DELETE FROM TB_PROTOCOLLI WHERE TABELLA = :SEGNO")},
           {{QStringLiteral("SEGNO"), segno}});
    segniInCorso->remove(segno);
}

void esegui(const QStringList &righe, const QVariantMap &valori, bool traduci)
{
    db::Query query(ARCHIVIO_DATI);
    query.SQL = righe;
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        query.SetParam(it.key(), it.value());
    // traduci sends the statement through EXEC_SQL instead of running it directly.
    if (traduci)
        EXEC_SQL(query);
    else
        query.ExecSQL();
    // Every statement ends at a boundary, so the hook can stop the run after any one of them.
    confine();
}

// Only db::DbError is swallowed. Any other exception, including one thrown by the boundary hook,
// still reaches the caller.
bool eseguiSenzaErrore(const QStringList &righe, const QVariantMap &valori)
{
    try {
        esegui(righe, valori);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// A failing query is logged and counts as "no row", so callers go on to insert.
bool esisteRiga(const QString &sql, const QVariantMap &valori)
{
    try {
        return archivio().scalar(sql, valori).toLongLong() > 0;
    } catch (const db::DbError &e) {
        SCRIVI_LOG_RIGHE({sql, e.message()});
        return false;
    }
}

// Only SQLite gets a transaction. On the server DDL commits by itself, and commit then does
// nothing.
TransazioneLocale::TransazioneLocale(db::Database &db)
{
    if (db.backend() == db::Backend::SQLite)
        m_transazione.emplace(db);
}

void TransazioneLocale::commit()
{
    if (m_transazione)
        m_transazione->commit();
}

namespace
{

// The flags of the column additions: the installation's ERRORI key.
QString chiaveFlag()
{
    // Example: ZUPCOD 1068 gives RegKeys::Errori followed by "1068", so each installation code has
    // its own flags.
    return RegKeys::Errori + QString::number(IMPOSTAZIONI.ZUPCOD);
}

} // namespace

EsitoColonna provaColonna(const QString &database, const QString &tabella, const QString &definizione,
                          const QString &colonna, const std::function<void()> &prima)
{
    // Example: table TB_ARTICOLO with column NOTA gives the flag "TB_ARTICOLO_NOTA".
    const QString flag = tabella + QLatin1Char('_') + colonna;
    if (Registry::currentUser().readBool(chiaveFlag(), flag).value_or(false))
        return {};

    db::Database &db = db::Database::byName(database);
    EsitoColonna esito;
    // A column that is already there (one of a creation list, or added by hand) only gets its flag.
    if (db.hasColumn(tabella, colonna)) {
        esito.flagDaScrivere = flag;
        return esito;
    }
    SCRIVI_LOG_RIGHE(
        {QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" ADD COLUMN ") + definizione});
    // prima runs only when the column is really about to be added, before the ALTER.
    if (prima)
        prima();
    try {
        db.exec(aggiungiColonnaSql(tabella, leggiColonna(definizione), dialettoDi(db.backend())));
        confine();
        schemaCambiato();
        esito.aggiunta = true;
        esito.flagDaScrivere = flag;
    } catch (const db::DbError &e) {
        // The cached structure is dropped so the check reads the real table: if the column is
        // there after all, it still gets its flag.
        db.invalidateTable(tabella);
        if (db.hasColumn(tabella, colonna)) {
            esito.flagDaScrivere = flag;
        } else {
            // Not flagged: the next start tries again.
            schemaIncompleto();
            SCRIVI_LOG(QStringLiteral("[SCHEMA] Colonna non aggiunta ") + flag + QStringLiteral(" : ") +
                           e.message(),
                       QStringLiteral(".log"));
        }
    }
    return esito;
}

namespace
{

// Counts the FlagAllaFine objects that are alive; while any is, the registry sync waits.
int flagInAttesa = 0;       // runs of FlagAllaFine open
bool flagDaSalvare = false; // set in one of them, not yet written to the file

} // namespace

void scriviFlagColonne(const QStringList &flag)
{
    if (flag.isEmpty())
        return;
    Registry &registro = Registry::currentUser();
    // Every flag is written as true. The file is synced now, or, while a FlagAllaFine is alive,
    // once the last of them ends.
    for (const QString &f : flag)
        registro.writeBool(chiaveFlag(), f, true);
    if (flagInAttesa > 0)
        flagDaSalvare = true;
    else
        registro.sync();
}

FlagAllaFine::FlagAllaFine()
{
    ++flagInAttesa;
}

FlagAllaFine::~FlagAllaFine()
{
    // Only the last one to end syncs, and only when some flag was written while they were alive.
    if (--flagInAttesa > 0 || !flagDaSalvare)
        return;
    flagDaSalvare = false;
    Registry::currentUser().sync();
}

} // namespace schema

using namespace schema;

namespace
{

bool tabellaSegnata(const QString &tabella)
{
    // Goes through esisteRiga, so a missing TB_PROTOCOLLI reads as "not marked" and the creation
    // is tried.
    return esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = :TABELLA"),
                      {{QStringLiteral("TABELLA"), tabella}});
}

} // namespace

void CREA_TABELLA(const QString &database, const QString &tabella, const QString &colonne, R_ERRORE &errore)
{
    // Cleared first, so a table that is already marked returns with ESEGUITO false.
    errore = R_ERRORE();
    if (tabellaSegnata(tabella))
        return;
    db::Database &db = db::Database::byName(database);
    const Dialetto dialetto = dialettoDi(db.backend());
    const QList<ColonnaJet> elenco = leggiElencoColonne(colonne);
    QString chiave;
    QString nomeDatabase;
    for (const ColonnaJet &c : elenco) {
        // Jet keys the columns declared so; the server form keys a column named exactly CODICE.
        if (dialetto == Dialetto::SQLite ? c.chiave
                                         : c.nome.compare(QLatin1String("CODICE"), Qt::CaseInsensitive) == 0)
            chiave = c.nome;
    }
    if (dialetto == Dialetto::MariaDB)
        nomeDatabase = db.scalar(QStringLiteral("SELECT DATABASE()")).toString();
    TransazioneLocale transazione(db);
    try {
        db.exec(creaTabellaSql(tabella, elenco, chiave, dialetto, nomeDatabase));
        confine();
        schemaCambiato();
        errore.ESEGUITO = true;
    } catch (const db::DbError &e) {
        errore.CLASSE_ERRORE = e.className();
        errore.MESSAGGIO_ERRORE = e.message();
    }
    // Checked whether or not the creation failed. A table that existed without its marker fails
    // the CREATE, is found here and is marked, with ESEGUITO left false.
    db.invalidateTable(tabella);
    if (!db.hasTable(tabella)) {
        // Not marked: the next start tries again.
        schemaIncompleto();
        SCRIVI_LOG(QStringLiteral("[SCHEMA] Tabella non creata ") + tabella + QStringLiteral(" : ") +
                       errore.MESSAGGIO_ERRORE,
                   QStringLiteral(".log"));
        transazione.commit();
        return;
    }
    if (!db.hasTable(QStringLiteral("TB_PROTOCOLLI"))) {
        // An installation kept out of the upgrade makes one table before the markers exist.
        SCRIVI_LOG(QStringLiteral("[SCHEMA] Tabella ") + tabella +
                       QStringLiteral(" creata senza TB_PROTOCOLLI"),
                   QStringLiteral(".log"));
        transazione.commit();
        return;
    }
    // On SQLite the marker shares the creation's transaction, so a kill leaves both or neither.
    esegui({QStringLiteral("INSERT INTO TB_PROTOCOLLI"), QStringLiteral("( TABELLA, NPROTOCOLLO ) "),
            QStringLiteral("VALUES"), QStringLiteral("(:TABELLA, 0 ) ")},
           {{QStringLiteral("TABELLA"), tabella}});
    transazione.commit();
    confine();
}

bool AGGIUNGI_COLONNA(const QString &database, const QString &tabella, const QString &definizione,
                      const QString &colonna)
{
    const EsitoColonna esito = provaColonna(database, tabella, definizione, colonna);
    // Dropped in every case, so later column checks on the table read it again.
    db::Database::byName(database).invalidateTable(tabella);
    if (!esito.flagDaScrivere.isEmpty())
        scriviFlagColonne({esito.flagDaScrivere});
    return esito.aggiunta;
}

void INSERISCI_CODICE_TABELLA(const QString &tabella, const QString &codice,
                              const QString &colonnaDescrizione, const QString &descrizione)
{
    if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM ") + tabella +
                       QStringLiteral(" WHERE CODICE = :CODICE"),
                   {{QStringLiteral("CODICE"), codice}}))
        return;
    // The table and description column go into the text of the statement; only the code and the
    // description are bound.
    esegui({QStringLiteral("INSERT INTO ") + tabella,
            QStringLiteral("( CODICE, ") + colonnaDescrizione + QStringLiteral(" )"),
            QStringLiteral("VALUES"), QStringLiteral("(:CODICE, :DESCRIZIONE )")},
           {{QStringLiteral("CODICE"), codice}, {QStringLiteral("DESCRIZIONE"), descrizione}}, true);
}

bool ASSOCIA_SOTTOCATEGORIA_NESSUNO(int categoria)
{
    const QVariantMap codice{{QStringLiteral("CATEGORIA"), categoria}};
    if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = :CATEGORIA AND "
                                  "COD_SOTTOCATEGORIA = 0"),
                   codice))
        return false;
    // The subcategory 0 is made first so that the link has a row to point at. A failure of that
    // insert is ignored, and the result is that of the link's insert.
    if (!esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_SUBCATEG WHERE CODICE = 0")))
        eseguiSenzaErrore({QStringLiteral("INSERT INTO TB_SUBCATEG ( CODICE, DESCRSUBCAT ) "),
                           QStringLiteral("VALUES (0, '(Nessuno)')")});
    return eseguiSenzaErrore({QStringLiteral("INSERT INTO TBU_CATEG"),
                              QStringLiteral("(COD_CATEGORIA, COD_SOTTOCATEGORIA)"), QStringLiteral("VALUES"),
                              QStringLiteral("(:CATEGORIA, 0)")},
                             codice);
}

bool AGGIORNAMENTO_CONSENTITO(const QString &utente, int zupcod, int tipoDatabase)
{
    // TIPO_DATABASE 2 never upgrades.
    if (tipoDatabase == 2)
        return false;
    // Example: admin with 1068 upgrades when TIPO_DATABASE is 0 and not when it is 1. Any other
    // user is refused on 1068, because that code is in SoloAdmin.
    if (utente.toLower() == QLatin1String("admin"))
        return !variantiAggiornamento().attiva(VarianteAggiornamento::AdminNonAggiorna, zupcod) &&
               !(variantiAggiornamento().attiva(VarianteAggiornamento::AdminSoloAccess, zupcod) &&
                 tipoDatabase != 0);
    return !variantiAggiornamento().attiva(VarianteAggiornamento::SoloAdmin, zupcod);
}

bool ARCHIVIO_AGGIORNATO(db::Database &db)
{
    // The same check that decides whether indexes are tried: the current schema's marker in
    // TB_PROTOCOLLI.
    return schemaSegnato(db);
}
