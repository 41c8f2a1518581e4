#include "core/base/installation.h"

#include "core/base/settings.h"

#include <algorithm>

namespace installazione
{

int codice()
{
    return IMPOSTAZIONI.ZUPCOD;
}

bool in(int codice, std::initializer_list<int> codici)
{
    return std::find(codici.begin(), codici.end(), codice) != codici.end();
}

bool in(std::initializer_list<int> codici)
{
    return in(codice(), codici);
}

bool filtraPerDitta(int codice)
{
    return in(codice, {1076, 1100});
}

bool filtraPerDitta()
{
    return filtraPerDitta(codice());
}

bool prenotazioniMultiple(int codice)
{
    return in(codice, {1018, 1034, 1037, 1045, 1051, 1052, 1079, 1080, 1096});
}

bool scadenzaUnicaConPrimaNota(int codice)
{
    return in(codice, {1006, 1009, 1012, 1016, 1028, 1061, 1068, 1076, 1084, 1101, 1116, 1119, 1999});
}

} // namespace installazione
