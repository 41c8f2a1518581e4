// Running statements: rewrite for the dialect, optional test-query window, admin trace,
// hourglass cursor, timing and error capture.

#include "core/data/sql_query.h"
#include "core/base/busy_cursor.h"
#include "core/base/log.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace
{

void mostraSeRichiesto(const db::Query &query)
{
    if (IMPOSTAZIONI.STATO_VISUALIZZA_QUERY == 1)
        MOSTRA_TEST_QUERY(query.Name(), query.SQL);
}

} // namespace

void MOSTRA_TEST_QUERY(const QString &nomeComponente, const QStringList &righe, QWidget *owner)
{
    if (const auto mostra = SERVIZI().mostraQuery)
        mostra(nomeComponente, righe, owner);
}

void OPEN_SQL(db::Query &query)
{
    TRADUCI_SQL(query.SQL);
    mostraSeRichiesto(query);
    if (IMPOSTAZIONI.UTENTE_CORRENTE.toUpper() == QLatin1String("ADMIN"))
        SCRIVI_LOG(QStringLiteral(" [U_COMUNE_DB].OPEN_SQL ") + query.Name(), QStringLiteral(".adm"));
    CursoreAttesa cursore;
    query.Open();
}

double EXEC_SQL(db::Query &query)
{
    TRADUCI_SQL(query.SQL);
    mostraSeRichiesto(query);
    QElapsedTimer tempo;
    tempo.start();
    query.ExecSQL();
    return double(tempo.nsecsElapsed()) / 1e6;
}

void EXEC_SQL_CON_ERRORE(db::Query &query, bool solleva, R_ERRORE &errore)
{
    errore = R_ERRORE();
    TRADUCI_SQL(query.SQL);
    mostraSeRichiesto(query);
    if (solleva) {
        query.ExecSQL();
        errore.ESEGUITO = true;
        return;
    }
    try {
        query.ExecSQL();
        errore.ESEGUITO = true;
    } catch (const db::DbError &e) {
        errore.CLASSE_ERRORE = e.className();
        errore.MESSAGGIO_ERRORE = e.message();
    } catch (const std::exception &e) {
        errore.CLASSE_ERRORE = QStringLiteral("Exception");
        errore.MESSAGGIO_ERRORE = QString::fromLocal8Bit(e.what());
    }
}

namespace
{
int profonditaEventi = 0;
} // namespace

bool Q_SELEZIONE(db::Query &query, const QString &tabella, const QString &condizione)
{
    query.Close();
    query.SQL.clear();
    query.SQL << QStringLiteral("SELECT * ")
              << (condizione.isEmpty()
                      ? QStringLiteral("FROM ") + tabella
                      : QStringLiteral("FROM ") + tabella + QStringLiteral(" WHERE ") + condizione);
    bool trovato = false;
    try {
        TRADUCI_SQL(query.SQL);
        mostraSeRichiesto(query);
        query.Open();
        trovato = !query.IsEmpty();
    } catch (const db::DbError &e) {
        // A server out of reach is not "nothing found": the command stops with its message, logged
        // once where it is shown.
        if (e.isConnectionLost())
            throw;
        SCRIVI_LOG_RIGHE(query.SQL);
    } catch (...) {
        SCRIVI_LOG_RIGHE(query.SQL);
    }
    // Pending paints and timers run; typed keys and clicks wait, so no command starts here.
    if (QCoreApplication::instance()) {
        ++profonditaEventi;
        struct Fine {
            ~Fine() { --profonditaEventi; }
        } fine;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return trovato;
}

bool EVENTI_IN_CORSO_IN_SELEZIONE()
{
    return profonditaEventi > 0;
}

db::Query *CREA_QUERY_TEMPO(const QString &database, bool live)
{
    auto *query = new db::Query(database);
    query->SetName(QStringLiteral("Q_QUERYTEMPO_%1")
                       .arg(QRandomGenerator::global()->bounded(1000), 4, 10, QLatin1Char('0')));
    query->RequestLive = live;
    return query;
}

bool LIBERA_QUERY_TEMPO(db::DataSet *dataSet)
{
    if (dataSet && dataSet->Active())
        dataSet->Close();
    delete dataSet;
    return true;
}
