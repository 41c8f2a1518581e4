#pragma once
// The reservation routines that the archive maintenance calls: the customers' ANNULLATO
// recomputed and the supplier orders reconciled, for every customer and article.

// Installs them into SERVIZI() (ricalcolaAnnullatoClienti, riallineaOrdiniFornitore).
void INSTALLA_SERVIZI_PRENOTAZIONI_MANUTENZIONE();
