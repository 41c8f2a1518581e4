#pragma once
// Italian VAT number check and fiscal code computation.

#include <QDate>
#include <QString>

// The personal data a fiscal code is computed from.
struct DD {
    QString NOME;
    QString COGNOME;
    QDate NATO_DATA;
    QString NATO_LUOGO;
    QString NATO_PROVI;
    bool MASCHIO = true;
    QString CARTELLA; // folder of "COMUNI.txt" ("\" or "/" separators)
};

// True for an 11-digit VAT number with a valid check digit.
bool CONTROLLA_PARTITA_IVA(const QString &partitaIva);
// True for a VAT number the tax office can have given: a valid check digit, a serial other than
// zero and the code of an existing office (001-100, 120, 121, 888, 999) in digits 8 to 10.
bool PARTITA_IVA_ATTRIBUIBILE(const QString &partitaIva);

// Cadastral code of a municipality from "COMUNI.txt" in the folder (name found ignoring case);
// empty when not found. Throws std::runtime_error when the file cannot be read.
QString CERCA_CODICE_CATASTALE(const QString &comune, const QString &provincia, const QString &cartella);

// The three surname letters of a fiscal code.
QString CALCOLA_CODICE_COGNOME(const QString &cognome);

// The 16-character fiscal code, or the empty text when it cannot be built.
// Throws std::runtime_error when "COMUNI.txt" cannot be read.
void CALCOLA_CODICE_FISCALE(const DD &dati, QString &codice);
