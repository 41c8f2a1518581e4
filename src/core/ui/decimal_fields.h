#pragma once
// The setup of a single line edit that holds an amount, a quantity, a percentage or a rate:
// the numeric key filter ("." typed as ","), the label its messages name, reading through the
// one decimal parser and showing back in Italian form.

#include <QVariant>
#include <optional>

class QLineEdit;

// Prepares the edit: installs the key filter and keeps the label that names the field in a
// refusal ("Sconto incondizionato :" names "Sconto incondizionato").
void preparaCampoDecimale(QLineEdit *edit, const QString &etichetta);

// The label kept by preparaCampoDecimale, else the edit's object name.
QString etichettaCampo(const QLineEdit *edit);

// The edit's value: nullopt when empty; ErroreConversione (the message naming the field) when
// its text is not a number.
std::optional<double> leggiCampo(const QLineEdit *edit);
// The same, an empty edit giving `vuoto`.
double leggiCampo(const QLineEdit *edit, double vuoto);
// The same as a stored value: an empty edit gives a Null value.
QVariant leggiCampoVariant(const QLineEdit *edit);

// Shows the value in Italian form with `minimi` to `massimi` decimals; a Null value empties it.
void mostraCampo(QLineEdit *edit, const QVariant &valore, int minimi, int massimi, bool migliaia = false);
