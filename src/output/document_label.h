#pragma once
// What the tag label of a document prints: the EAN-8 of its code, its title, its delivery date
// and its account.

#include "core/records/records.h"

#include <QString>

struct DATI_ETICHETTA_DOCUMENTO {
    QString CodiceBarre; // the document code on 7 digits; the check digit is the bar code's
    QString Titolo;      // "<type>, n° <number> del <date>"
    QString Consegna;    // "CONSEGNA : " + DATA_CONSEGNA
    QString Nominativo;  // the account's display name
};

// The largest code whose EAN-8 holds it.
inline constexpr int CODICE_MASSIMO_ETICHETTA = 9999999;

// Reads the document and fills the label; false, with the message in errore, when the code does
// not fit the 7 digits of an EAN-8 (or is negative).
bool COMPONI_ETICHETTA_DOCUMENTO(int codiceDocumento, const SCH_ANAGRAFICA &anagrafica,
                                 DATI_ETICHETTA_DOCUMENTO &dati, QString &errore);
