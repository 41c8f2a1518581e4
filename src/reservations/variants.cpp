/*
 * Maps an installation code to its set of reservation-engine switches, using the all-default
 * behaviour for codes not in the table.
 */
#include "reservations/variants.h"

#include "core/base/settings.h"

#include <algorithm>
#include <iterator>

namespace
{

// Each code should appear once, because the lookup returns the first match.
constexpr VariantePrenotazioni VARIANTI[] = {
    {.zupcod = 1017, .correzioneOrdinatePerCodiceInterno = true},
    {.zupcod = 1018, .codiceInternoTreCifre = true},
    {.zupcod = 1096, .assegnaPerData = true, .ordiniApertiDopoCarico = true},
    {.zupcod = 1100, .arrivoPerCodiceInterno = true, .codiceInternoTreCifre = true},
};

} // namespace

const VariantePrenotazioni &variantePrenotazioni(int zupcod)
{
    // Static, so the returned reference stays valid after the call; its zupcod is 0.
    static constexpr VariantePrenotazioni standard{};
    const auto it = std::find_if(std::begin(VARIANTI), std::end(VARIANTI),
                                 [zupcod](const VariantePrenotazioni &v) { return v.zupcod == zupcod; });
    return it == std::end(VARIANTI) ? standard : *it;
}

const VariantePrenotazioni &variantePrenotazioni()
{
    return variantePrenotazioni(IMPOSTAZIONI.ZUPCOD);
}
