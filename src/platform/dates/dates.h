#pragma once
// The date conversions of the maker's date library.

#include <QString>

// A date as typed or shown ("dd/mm/yyyy", also with 2-digit year or "-"/"." separators)
// to the stored form "yyyymmdd". A text that is not a valid date gives the empty text.
void DateCharToAnsi(QString &risultato, const QString &data);

// The stored form "yyyymmdd" to "dd/mm/yyyy" (flag 0) or "mm/dd/yyyy" (flag 1).
// A stored text that is not a valid date gives "  /  /    ".
void DateAnsiToChar(QString &risultato, const QString &dataAnsi, int flag);
