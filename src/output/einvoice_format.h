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
// minimi dropped: unit prices that carry more than two decimals. Rounded in decimal, halves away
// from zero, from the shortest decimal that reads back as the value (9999999999.99 stays so).
QString numeroPA(double valore, int minimi, int massimi);

// The text cut to its first n characters when it is longer.
QString TRONCA_TESTO(const QString &testo, int n);

// The text of an exchange-system error (422, 423); empty for any other code.
QString TESTO_ERRORE_SDI(int codice);

// The text as the schema's string types accept it (Basic Latin and Latin-1), composed first (a letter
// typed as a base letter and a combining accent is the accented letter): "€" -> "EUR", typographic
// quotes and dashes -> their plain forms, "…" -> "...", control characters -> blank, a letter outside
// Latin-1 -> its base letter where it has one (ł -> l, ő -> o), any other character -> "?".
QString testoPA(const QString &testo);

// testoPA cut to its first n characters (n < 0: whole); sostituito tells whether what is kept holds
// a character that became "?".
QString testoPA(const QString &testo, qsizetype n, bool &sostituito);

// An identifier (number, CIG, CUP ...) as the file writes it: composed, without surrounding blanks,
// never converted.
QString identificativoPA(const QString &testo);

// The characters of an identifier that its field (Basic Latin) cannot hold, each with its code
// ("\"–\" (U+2013)"), joined; empty when the file holds it exactly as it stands.
QString caratteriNonAmmessiPA(const QString &identificativo);

// The characters testoPA(testo, n) turns into "?", named as caratteriNonAmmessiPA names them;
// empty when there is none.
QString caratteriSostituitiPA(const QString &testo, qsizetype n);

// A text of a field that takes any character (CodiceValore), written as it stands: composed, cut
// to its first n characters (tagliato tells whether it was); a control character, which XML cannot
// hold, becomes a blank.
QString testoLiberoPA(const QString &testo, qsizetype n, bool &tagliato);

// A phone or fax number the schema holds (5 to 12 characters of Basic Latin, as testoPA writes it).
bool telefonoPA(const QString &testo);

// The company's e-mail as the file writes it (composed, without surrounding blanks), and whether
// the schema holds it with no conversion: 7 to 256 characters, "x@y.z", none that XML cannot hold.
QString emailContattiPA(const QString &testo);
bool emailPA(const QString &testo);

// A recipient's PEC the schema holds (ASCII only: "nome@dominio.it", at most 256 characters), as
// it stands without surrounding blanks.
bool pecPA(const QString &testo);

// A number as the original's FloatToStr writes it: up to 15 significant digits, decimal comma.
QString floatToStr(double valore);

} // namespace fatturapa
