#pragma once
// Query execution and the SQL dialect layer: every statement is written in the Jet dialect
// and goes to the database through these routines, which rewrite it for TIPO_DATABASE
// (0 = SQLite file, 1 = server through ODBC, 2 = server directly).

#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QWidget;

// A calendar date: day, month, year.
struct RECORD_DATA_GMA {
    quint16 GIORNO = 0;
    quint16 MESE = 0;
    quint16 ANNO = 0;
};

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
// Never raises: a failure logs the statement and gives false.
bool Q_SELEZIONE(db::Query &query, const QString &tabella, const QString &condizione);

// A short-lived query named "Q_QUERYTEMPO_0nnn" on a database; free it with LIBERA_QUERY_TEMPO.
db::Query *CREA_QUERY_TEMPO(const QString &database, bool live);
// Closes and frees a data set made by CREA_QUERY_TEMPO; always true.
bool LIBERA_QUERY_TEMPO(db::DataSet *dataSet);

// The modal window that shows a statement before it runs: the one the program installs (the
// forms library); without one nothing is shown.
void MOSTRA_TEST_QUERY(const QString &nomeComponente, const QStringList &righe, QWidget *owner = nullptr);
using FinestraTestQuery = std::function<void(const QString &nomeComponente, const QStringList &righe, QWidget *owner)>;
void IMPOSTA_FINESTRA_TEST_QUERY(FinestraTestQuery finestra);

// --- Dialect rewriting -------------------------------------------------------------------

// Rewrites the lines in place for the current dialect; returns the same list.
QStringList &TRADUCI_SQL(QStringList &righe);

// The text with the first occurrence of vecchio (ignoring case) replaced by nuovo.
QString SOSTITUISCI_PRIMA_OCCORRENZA(const QString &testo, const QString &vecchio, const QString &nuovo);
// Every occurrence of vecchio (case-sensitive) replaced by nuovo, consuming one character a match.
void SOSTITUISCI_CARATTERE(const QString &testo, const QString &vecchio, const QString &nuovo, QString &risultato);

// The first Format(x,'dd/mm/yyyy') of the text as DATE_FORMAT(x,'%d/%m/%Y' ).
void TRADUCI_FORMAT_DATA_SQL(const QString &testo, QString &risultato);
// The first string sum in parentheses as Concat(...) on the server.
void TRADUCI_CONCAT_SQL(const QString &testo, QString &risultato);
// The first Val(x) of the text as CAST(x AS UNSIGNED).
void TRADUCI_VAL_SQL(const QString &testo, QString &risultato);

// --- Literal builders --------------------------------------------------------------------

// A date literal from "mm/dd/yyyy"; throws std::invalid_argument on a malformed number.
void FORMATTA_DATA_SQL(const QString &data, QString &risultato);
// " campo = <date> " (optionally in parentheses).
void FORMATTA_CONDIZIONE_DATA_SQL(const QString &campo, const RECORD_DATA_GMA &data, bool parentesi, QString &risultato);
// " ( campo between <dal> and <al> ) ".
void FORMATTA_INTERVALLO_DATE_SQL(const QString &campo, const RECORD_DATA_GMA &dal, const RECORD_DATA_GMA &al,
                                  QString &risultato);
// The Boolean literal of "TRUE" / "FALSE".
void FORMATTA_BOOLEANO_SQL(const QString &testo, QString &risultato);

// " (campo LIKE :LIKE_1 ESCAPE '!'  AND campo LIKE :LIKE_2 ESCAPE '!' ) ": one condition per
// blank-separated word of testo, joined by connettore. Each word is bound as a parameter of the
// query (or added to parametri) and matched literally anywhere in the field.
// percentuale is kept for the callers' sake: the bound pattern is the same either way.
void COMPONI_CONDIZIONE_LIKE(db::Query &query, const QString &campo, const QString &testo, const QString &connettore,
                             bool percentuale, QString &risultato);
void COMPONI_CONDIZIONE_LIKE(QVariantMap &parametri, const QString &campo, const QString &testo,
                             const QString &connettore, bool percentuale, QString &risultato);
