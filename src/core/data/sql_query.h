#pragma once
// Running statements: every statement is written in the Jet dialect and goes to the database
// through these routines, which rewrite it for TIPO_DATABASE (0 = SQLite file, 1 = server
// through ODBC, 2 = server directly) before it runs.

#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The outcome of one statement run by EXEC_SQL_CON_ERRORE.
struct R_ERRORE {
    QString CLASSE_ERRORE;    // class name of the error, empty when none
    QString MESSAGGIO_ERRORE; // its message, empty when none
    bool ESEGUITO = false;    // true when the statement ran
};

// --- Execution ---------------------------------------------------------------------------

// Rewrites, shows (test-query window), traces for admin and opens the query; errors pass on.
void OPEN_SQL(db::Query &query);
// Rewrites, shows and runs a statement without rows; returns the elapsed milliseconds.
double EXEC_SQL(db::Query &query);
// As EXEC_SQL; with solleva false a failure is stored in errore instead of raised.
void EXEC_SQL_CON_ERRORE(db::Query &query, bool solleva, R_ERRORE &errore);
// "SELECT * FROM tabella [WHERE condizione]" on the query; true when it holds a row.
// A failure logs the statement and gives false, except a server that cannot be reached
// (db::DbError::isConnectionLost()), which is raised: a failed query never reads as no rows.
bool Q_SELEZIONE(db::Query &query, const QString &tabella, const QString &condizione);
// True while a Q_SELEZIONE lets pending events run: a timer job started then would interrupt the
// routine that called it.
bool EVENTI_IN_CORSO_IN_SELEZIONE();

// A short-lived query named "Q_QUERYTEMPO_0nnn" on a database; free it with LIBERA_QUERY_TEMPO.
db::Query *CREA_QUERY_TEMPO(const QString &database, bool live);
// Closes and frees a data set made by CREA_QUERY_TEMPO; always true.
bool LIBERA_QUERY_TEMPO(db::DataSet *dataSet);

// The modal window that shows a statement before it runs (SERVIZI().mostraQuery); without one
// nothing is shown.
void MOSTRA_TEST_QUERY(const QString &nomeComponente, const QStringList &righe, QWidget *owner = nullptr);
