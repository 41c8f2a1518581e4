#pragma once
// Value helpers shared by every subsystem: the file test, text and number conversions with
// the Italian separators (decimal comma, thousands point) and the amount display mask.

#include "core/base/date_record.h"
#include "core/base/numbers.h"

#include <QChar>
#include <QString>

// The date of the file last tested by ESISTE_FILE.
extern RECORD_DATA_GMA DATA_FILE;

// True when the file (or folder) exists; data receives its modification date, zeros when it
// does not exist. Stored paths may use "\"; a file is also found without ".exe" or ignoring case.
bool ESISTE_FILE(const QString &nomeFile, RECORD_DATA_GMA &data);

// The number after the first "_" of a name; a rest that is not an integer raises
// ErroreConversione.
int ESTRAI_CODICE_DA_NOME(const QString &nome);

// Upper case of the letters a to z only.
void CONVERTI_MAIUSCOLO(const QString &testo, QString &risultato);

// The value of a tag "<%NAME value%>" in a notes text made of such tags; empty when missing.
void LEGGI_VALORE_TAG(const QString &nome, const QString &testo, QString &risultato);

// The text cut to n characters or padded with blanks on the right to n.
void TAGLIA_E_RIEMPI_A_DESTRA(const QString &testo, int n, QString &risultato);

// Empty text gives 0; otherwise an integer or ErroreConversione.
int CONVERTI_IN_INTERO(const QString &testo);
// "-" and "" give 0; otherwise the number leggiDecimale reads (a "." typed as the decimal point
// is one, thousands points are dropped), or ErroreConversione.
double CONVERTI_IN_DECIMALE(const QString &testo);
// The value without its decimals, cut towards zero.
double TRONCA_DECIMALI(double valore);

// 0 gives the empty text; otherwise the mask "#,##0" with n decimals ("1.234,50" for n = 2).
void FORMATTA_IMPORTO(int n, double valore, QString &risultato);

// The key to keep in a numeric edit: digits and every character up to "." pass, "." becomes
// ","; "/" and everything above "9" give QChar(0). The key filter of the edits still lets those
// reach the text, so that the field's reading refuses it whole (core/ui/numeric_key_filter.h).
QChar FILTRA_TASTO_NUMERICO(QChar tasto);
