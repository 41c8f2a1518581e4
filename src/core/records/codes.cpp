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

// The next value of the counter chiave, read and advanced in one transaction under the
// counter's lock, so a second connection waits for this one and then gets the next value.
// A missing counter starts from primoCodice(); a counter whose next code the table already holds
// (rows written around the counter, a table refilled) moves on to primoCodice(). A failing attempt is rolled
// back and tried again (three times); an archive busy past the wait throws its message at once, and no code
// is handed out that the counter does not hold. Inside the caller's transaction the failure reaches the
// caller, whose unit it dooms or rolls back.
int prossimoDalContatore(const QString &database, const QString &chiave,
                         const std::function<int()> &primoCodice, const std::function<bool(int)> &usato)
{
    int codice = 0;
    const bool interna = db::Database::byName(database).inTransaction();
    for (int tentativo = 0; tentativo < 3; ++tentativo) {
        try {
            db::Database &db = db::Database::byName(database);
            db::Transaction transazione(db);
            // Serialises the making of a missing counter row too (no key stops two of them).
            db.lockSeries(QStringLiteral("TB_PROTOCOLLI/") + chiave);
            QueryTempo q(database, true);
            q->SetParam(QStringLiteral("TABELLA"), chiave);
            q->SQL = QStringList{QStringLiteral(
                "UPDATE TB_PROTOCOLLI SET NPROTOCOLLO = NPROTOCOLLO + 1 WHERE TABELLA = :TABELLA")};
            if (q->ExecSQL() > 0) {
                q->SQL = QStringList{
                    QStringLiteral("SELECT NPROTOCOLLO FROM TB_PROTOCOLLI WHERE TABELLA = :TABELLA")};
                q->Open();
                const int letto = q->FieldByName(QStringLiteral("NPROTOCOLLO")).AsInteger();
                q->Close();
                codice = codiceEmettibile(letto);
                // Never a code the table already holds, whatever was written around the counter.
                if (usato && usato(codice))
                    codice = codiceEmettibile(std::max(codice, primoCodice()));
                if (codice != letto) {
                    q->SetParam(QStringLiteral("NPROTOCOLLO"), codice);
                    q->SQL = QStringList{QStringLiteral(
                        "UPDATE TB_PROTOCOLLI SET NPROTOCOLLO = :NPROTOCOLLO WHERE TABELLA = :TABELLA")};
                    q->ExecSQL();
                }
            } else {
                codice = codiceEmettibile(primoCodice());
                q->SetParam(QStringLiteral("NPROTOCOLLO"), codice);
                q->SQL = QStringList{QStringLiteral(
                    "INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES (:TABELLA, :NPROTOCOLLO)")};
                q->ExecSQL();
            }
            transazione.commit();
            return codice;
        } catch (const db::DbError &e) {
            // Rolled back. A code is handed out only once its counter is advanced and committed:
            // an archive still busy after the wait gives its message and no code; a counter row
            // made meanwhile resolves on the next try.
            if (interna || e.isBusy() || tentativo == 2)
                throw;
        }
    }
    return codice;
}

} // namespace

int TROVA_CODICE_DISPONIBILE_TABELLA(const QString &tabella)
{
    // The prepared read is kept: postings and saves ask it each time.
    return codiceDisponibile(
        bound::scalar(archivio(), QStringLiteral("SELECT Max(CODICE)+1 FROM ") + tabella));
}

QString letturaCodiceDisponibile(const QString &tabella)
{
    if (OPZIONI_GENERALI.FIND_CODICE == 1)
        return QString();
    return QStringLiteral("SELECT Max(CODICE)+1 FROM ") + tabella.trimmed();
}

int codiceDisponibile(const QVariant &massimoPiuUno)
{
    return codiceEmettibile(massimoPiuUno.isNull() ? 0 : int(qRound64(massimoPiuUno.toDouble())));
}

int TROVA_CODICE_DISPONIBILE_QUERY(const QString &tabella, db::Query &query)
{
    return codiceEmettibile(massimoPiuUno(query, QStringLiteral("CODICE"), tabella));
}

int TROVA_CAMPO_DISPONIBILE(const QString &campo, const QString &tabella, const QString &database)
{
    QueryTempo q(database);
    return codiceEmettibile(massimoPiuUno(*q, campo, tabella));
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
    if (OPZIONI_GENERALI.FIND_CODICE != 1)
        return TROVA_CODICE_DISPONIBILE_TABELLA(nome);
    return prossimoDalContatore(
        ARCHIVIO_DATI, nome, [&] { return TROVA_CODICE_DISPONIBILE_TABELLA(nome); },
        [&](int codice) {
            return bound::scalar(archivio(),
                                 QStringLiteral("SELECT COUNT(*) FROM ") + nome +
                                     QStringLiteral(" WHERE CODICE = ?"),
                                 {codice})
                       .toInt() > 0;
        });
}

int GENERA_CODICE_CAMPO(const QString &campo, const QString &tabella, const QString &database)
{
    const QString nome = tabella.trimmed();
    const auto massimo = [&] { return TROVA_CAMPO_DISPONIBILE(campo, nome, database); };
    if (OPZIONI_GENERALI.FIND_CODICE != 1)
        return massimo();
    const QString chiave =
        variantiCodici().attiva(VarianteCodici::ContatorePerCampo) ? nome + QLatin1Char('.') + campo : nome;
    return prossimoDalContatore(database, chiave, massimo, [&](int codice) {
        return bound::scalar(db::Database::byName(database),
                             QStringLiteral("SELECT COUNT(*) FROM ") + nome + QStringLiteral(" WHERE ") +
                                 campo + QStringLiteral(" = ?"),
                             {codice})
                   .toInt() > 0;
    });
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
            codice = std::max(codice + 1, GENERA_CODICE(tabella));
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
