#pragma once
// The one reading of decimal text (typed, pasted or stored) and the one Italian display of
// amounts, quantities, percentages and rates.

#include <QString>
#include <optional>
#include <stdexcept>

// A text that is not a number (the readings below and those of core/base/conversions.h raise it).
class ErroreConversione : public std::runtime_error
{
  public:
    explicit ErroreConversione(const QString &testo);
    // A refusal with its own message (the field it names).
    ErroreConversione(const QString &testo, const QString &messaggio);
    QString testo() const { return m_testo; }
    QString messaggio() const { return m_messaggio; }

  private:
    QString m_testo;
    QString m_messaggio;
};

// Reads a decimal text. With a "," the last "," is the decimal mark and every "." or "," before
// it must split groups of three digits ("1.000,50", "1,234,50"); without one, a lone "." not
// followed by exactly three digits is a decimal point ("1.50", "0.125") and "." between groups of
// three digits separate thousands ("1.000", "1.234.567"); a first group "0" is never one.
// A leading "-" or "+" is allowed. Blanks around the text are ignored.
// Gives nullopt for an empty text and for a text that is not a number: see testoNumerico.
std::optional<double> leggiDecimale(const QString &testo);

// True when the text (blanks aside) is empty or a number leggiDecimale reads.
bool testoNumerico(const QString &testo);

// The name of a field in a message: its label without the trailing ":" and the "&" of its
// shortcut ("&Sconto :" names "Sconto").
QString nomeDelCampo(const QString &etichetta);

// The message for a field whose text is not a number: names the field by the label it shows.
QString messaggioNumeroNonValido(const QString &campo);

// The value of a decimal field: nullopt when empty (the caller gives it its meaning: zero or no
// value); otherwise the number, or ErroreConversione carrying messaggioNumeroNonValido(campo).
std::optional<double> leggiCampoDecimale(const QString &testo, const QString &campo);
// The same, with an empty field giving `vuoto`.
double leggiCampoDecimale(const QString &testo, const QString &campo, double vuoto);

// The value of a whole-number field (a count, a code, a protocol number): an optional sign and
// digits only. nullopt when empty; otherwise the number, or ErroreConversione naming the field
// ("12a", "1,5" and numbers beyond an int are refused, never cut to the digits before).
std::optional<int> leggiCampoIntero(const QString &testo, const QString &campo);

// The value when it lies between `minimo` and `massimo`; otherwise ErroreConversione naming the
// field ("deve essere tra 0 e 100"): a value out of its range is refused, never clamped.
double entroLimiti(double valore, double minimo, double massimo, const QString &campo);

// The value rounded to 15 significant digits, which is what a stored amount means
// (12.999999999999998 is 13).
double arrotonda15(double valore);

// A number through a display mask ("#,##0.00", "#,##0", "#.##", "0.000"...): "0" forces a digit,
// "#" shows one when needed, "," groups thousands, "." places the decimals. Italian separators.
QString formattaConMaschera(const QString &maschera, double valore);

// A number in Italian form: decimal comma, with `minimi` to `massimi` decimals (trailing zeros
// beyond `minimi` dropped), the thousands point when `migliaia`. "-0" shows as "0".
QString mostraDecimale(double valore, int minimi, int massimi, bool migliaia = false);
// The same with exactly `decimali` decimals.
QString mostraDecimale(double valore, int decimali, bool migliaia = false);
