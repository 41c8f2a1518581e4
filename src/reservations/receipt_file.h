#pragma once
// The till receipt file "SCONTRINO.txt" for the shop's cash register program: one fixed-column
// line per item delivered now, code page 1252, CR LF.

#include <QByteArray>
#include <QString>
#include <QVector>

// One item of the receipt.
struct VoceScontrino {
    int COD_ARTICOLO = 0;
    QString DESCRIZIONE;
    double PREZZO = 0; // unit price
    double QTA = 0;
};

// The bytes of the file for the items (description 30, unit price 10, quantity 8 columns).
QByteArray RIGHE_SCONTRINO(const QVector<VoceScontrino> &elenco);

// The file's path: DIR_TRASFERIMENTO followed by "SCONTRINO.txt".
QString FILE_SCONTRINO();

// Writes the file anew (an existing one is replaced); nothing when the list is empty. Throws
// std::runtime_error with an Italian message when the file cannot be written.
void SCRIVI_SCONTRINO(const QVector<VoceScontrino> &Elenco_Carico);
