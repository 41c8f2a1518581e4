#pragma once
// Installation variants of the reservation engine, one table.

struct VariantePrenotazioni {
    int zupcod = 0;
    // Free stock goes to the oldest booking first (DATA_PRENOT, COD_INTERNO, CLIENTE) instead of
    // the lowest serving number first (COD_INTERNO, DATA_PRENOT, CLIENTE).
    bool assegnaPerData = false;
    // Arrivals serve the highest serving number first, before state and dates.
    bool arrivoPerCodiceInterno = false;
    // A new pupil's serving number is written left-padded with "0" to 3 digits.
    bool codiceInternoTreCifre = false;
    // The stock correction keeps in state 1 the ordered reservations of the lowest serving
    // numbers (COD_INTERNO) instead of the oldest bookings.
    bool correzioneOrdinatePerCodiceInterno = false;
    // Goods receipt and loading start with the closing of the orders unticked.
    bool ordiniApertiDopoCarico = false;
};

// The variant of an installation (the standard behaviour for codes not listed).
const VariantePrenotazioni &variantePrenotazioni(int zupcod);
// The variant of IMPOSTAZIONI.ZUPCOD.
const VariantePrenotazioni &variantePrenotazioni();
