#pragma once
// Row amounts: the net amount, VAT and net unit price of a line, and the two roundings of amounts.

#include <QString>

// The amounts of one line, filled by the caller from a document line.
struct RECORD_CALCOLO_RIGA {
    double PREZZO = 0; // unit price as entered; rewritten by the computation in some cases
    double SC1 = 0;    // cascaded discount percentages
    double SC2 = 0;
    double SC3 = 0;
    double SC4 = 0;
    bool SC1_LORDO = false; // the first discount applies to the VAT-inclusive price
    double QTA = 0;
    double QTA_VENDITA = 0; // installation 1048 only
    double QTA_RIMASTA = 0; // installations 1005, 1083, 1102
    double IVA = 0;         // VAT rate, percent
    int CODICE_IVA = 0;     // TB_IVA code; code 4 has its own rules
    bool IVA_INCLUSA = false;
    bool SECONDO_PASSAGGIO = false; // installation 1028 only
    int COD_MONETA = 0;
    double IVA_UNITARIA = 0; // output: VAT per unit
    double IVA_RIGA = 0;     // output: line VAT
    double IMPORTO_RIGA = 0; // output: net amount of the line
    bool OMAGGIO = false;    // free gift
};

// The value rounded to n decimals (1 to 6; any other n gives a whole number), halves away from zero,
// on the value's decimal expansion to 18 significant digits.
double ARROTONDA_DECIMALI(int n, double valore);

// Rounds at n decimals, upwards only from a fraction of 0.55; segno "+" or "-" selects the form,
// any other text returns the value unchanged.
double ARROTONDA_SOGLIA(const QString &segno, int n, double valore);

// Computes the line for the current installation (IMPOSTAZIONI.ZUPCOD, CIFRE_DECIMALI): returns the
// line amount, also left in the record, and writes the net unit price after discounts.
double CALCOLA_IMPORTO_RIGA(RECORD_CALCOLO_RIGA &riga, double &prezzoNetto);
