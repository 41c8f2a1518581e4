#pragma once
// The installation variants of the electronic invoice, shared by its reader and its serializer.

#include "core/base/installation.h"

namespace fatturapa
{

enum class Variante {
    QuantitaCinqueDecimali,  // Quantita with 5 decimals when a unit is given
    PrezzoCinqueDecimali,    // PrezzoUnitario with 5 decimals
    TotaleCinqueDecimali,    // PrezzoTotale with 5 decimals
    PrezzoSeiDecimali,       // PrezzoUnitario with 6 decimals
    QuantitaMenoRimasta,     // quantity = QTA - QTA_RIMASTA
    QuantitaVendita,         // quantity = QTA_VENDITA
    SenzaScadenzaLotto,      // no "SCADENZA" block
    SenzaDdtRighe,           // no "DDT" block on deferred-invoice lines
    PesoImpianto,            // "PESO", "DDT"/"IMPIANTO" blocks; Numero + "/2019/1"
    NumeroStampato,          // Numero as printed
    SenzaIntermediari,       // intermediary codes never read
    EsigibilitaLibera,       // a private customer's chargeability is not forced to "I"
    ArrotondamentoRiepilogo, // Arrotondamento in every VAT summary
    Arrotondamento1009,      // rounding line with the setting
    Installazione1118,       // gifts without VAT, deposits, rounding "N1"
};

inline const installazione::Varianti<Variante> &variantiPA()
{
    static const installazione::Varianti<Variante> v{
        {Variante::QuantitaCinqueDecimali, {1004, 1005, 1009, 1016, 1046, 1048, 1058, 1102, 1120}},
        {Variante::PrezzoCinqueDecimali,
         {1004, 1005, 1006, 1009, 1016, 1020, 1046, 1048, 1058, 1102, 1120, 1132, 1135}},
        {Variante::TotaleCinqueDecimali,
         {1004, 1005, 1006, 1009, 1016, 1020, 1048, 1058, 1102, 1120, 1132, 1135}},
        {Variante::PrezzoSeiDecimali, {1133}},
        {Variante::QuantitaMenoRimasta, {1005, 1102}},
        {Variante::QuantitaVendita, {1048}},
        {Variante::SenzaScadenzaLotto, {1005, 1048}},
        {Variante::SenzaDdtRighe, {1005, 1009, 1102, 1118, 1125, 1134}},
        {Variante::PesoImpianto, {1133}},
        {Variante::NumeroStampato, {1012, 1020, 1134, 1999}},
        {Variante::SenzaIntermediari, {1002, 1046, 1101, 1118}},
        {Variante::EsigibilitaLibera, {1046, 1101}},
        {Variante::ArrotondamentoRiepilogo, {1004, 1005, 1009, 1058, 1102}},
        {Variante::Arrotondamento1009, {1009}},
        {Variante::Installazione1118, {1118}},
    };
    return v;
}

inline bool variante(Variante v)
{
    return variantiPA().attiva(v);
}

} // namespace fatturapa
