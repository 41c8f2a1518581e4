#pragma once
// The SQL dialect layer: the Jet dialect rewritten for the database in use, and the literals
// and conditions written for it.

#include "core/base/date_record.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// --- Dialect rewriting -------------------------------------------------------------------

// Rewrites the lines in place for the current dialect; returns the same list.
QStringList &TRADUCI_SQL(QStringList &righe);

// The text with the first occurrence of vecchio (ignoring case) replaced by nuovo.
QString SOSTITUISCI_PRIMA_OCCORRENZA(const QString &testo, const QString &vecchio, const QString &nuovo);
// Every occurrence of vecchio (case-sensitive) replaced by nuovo, consuming one character a match.
void SOSTITUISCI_CARATTERE(const QString &testo, const QString &vecchio, const QString &nuovo,
                           QString &risultato);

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
void FORMATTA_CONDIZIONE_DATA_SQL(const QString &campo, const RECORD_DATA_GMA &data, bool parentesi,
                                  QString &risultato);
// " ( campo between <dal> and <al> ) ".
void FORMATTA_INTERVALLO_DATE_SQL(const QString &campo, const RECORD_DATA_GMA &dal, const RECORD_DATA_GMA &al,
                                  QString &risultato);
// The Boolean literal of "TRUE" / "FALSE".
void FORMATTA_BOOLEANO_SQL(const QString &testo, QString &risultato);

// The text with the LIKE wildcards escaped by "!", for "LIKE ? ESCAPE '!'": it matches literally.
QString escapeLike(const QString &testo);
// "%text%": the text, escaped, anywhere in the field.
QString likeAnywhere(const QString &testo);

// " (campo LIKE :LIKE_1 ESCAPE '!'  AND campo LIKE :LIKE_2 ESCAPE '!' ) ": one condition per
// blank-separated word of testo, joined by connettore. Each word is bound as a parameter of the
// query (or added to parametri) and matched literally anywhere in the field.
// percentuale is kept for the callers' sake: the bound pattern is the same either way.
void COMPONI_CONDIZIONE_LIKE(db::Query &query, const QString &campo, const QString &testo,
                             const QString &connettore, bool percentuale, QString &risultato);
void COMPONI_CONDIZIONE_LIKE(QVariantMap &parametri, const QString &campo, const QString &testo,
                             const QString &connettore, bool percentuale, QString &risultato);
