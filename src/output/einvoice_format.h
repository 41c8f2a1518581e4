#pragma once
// Texts and numbers of the electronic invoice: the number format of the file, cut texts, the
// exchange system's error texts and the mapping of texts to the characters the FatturaPA schema
// accepts.

#include <QString>

namespace fatturapa
{

// The value with n decimals (1 to 6; outside that range 2), a point as the decimal mark, at least
// one digit before it, halves away from zero (0.125 -> "0.13"); never "-0.00".
QString FORMATTA_NUMERO_PA(int decimali, double valore);

// The value with at least minimi and at most massimi decimals (up to 8), trailing zeros beyond
// minimi dropped: unit prices that carry more than two decimals.
QString numeroPA(double valore, int minimi, int massimi);

// The text cut to its first n characters when it is longer.
QString TRONCA_TESTO(const QString &testo, int n);

// The text of an exchange-system error (422, 423); empty for any other code.
QString TESTO_ERRORE_SDI(int codice);

// The text as the schema's string types accept it (Basic Latin and Latin-1): "€" -> "EUR",
// typographic quotes and dashes -> their plain forms, "…" -> "...", control characters -> blank, a
// letter outside Latin-1 -> its base letter where it has one (ł -> l, ő -> o), any other character
// -> "?".
QString testoPA(const QString &testo);

// testoPA cut to its first n characters (n < 0: whole); sostituito tells whether what is kept holds
// a character that became "?".
QString testoPA(const QString &testo, qsizetype n, bool &sostituito);

// A phone or fax number the schema holds (5 to 12 characters of Basic Latin, as testoPA writes it).
bool telefonoPA(const QString &testo);

// An e-mail address of the contacts the schema holds (7 to 256 characters, "x@y.z").
bool emailPA(const QString &testo);

// A number as the original's FloatToStr writes it: up to 15 significant digits, decimal comma.
QString floatToStr(double valore);

} // namespace fatturapa
