#pragma once
// How the ledgers open the accounting card: installed where the card's window is registered.
// Until then the ledgers open nothing.

#include "core/records/records.h"

#include <functional>

class QWidget;

namespace schedaContabile
{

// Opens the existing card `codice` modally over `proprietario` (APRI_SCHEDA_CONTABILE, not new).
using Apri = std::function<void(QWidget *proprietario, int codice)>;
// Opens a new card for the account modally (PREPARA_NUOVA_SCHEDA, then a new row).
using Nuova = std::function<void(QWidget *proprietario, const SCH_ANAGRAFICA &anagrafica)>;

void IMPOSTA_APRI(Apri apri);
void IMPOSTA_NUOVA(Nuova nuova);
// False when nothing is installed.
bool APRI(QWidget *proprietario, int codice);
bool NUOVA(QWidget *proprietario, const SCH_ANAGRAFICA &anagrafica);

} // namespace schedaContabile
