#pragma once
// The posting that the archive maintenance calls to post again documents without a card.

// Installs it into SERVIZI() (contabilizzaComeNuovo).
void INSTALLA_QUADRATURA_MANUTENZIONE();
