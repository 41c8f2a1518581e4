#pragma once
// The reservation engine installed as the services the logic below it uses
// (core/records/reservation_services.h).

// Installs the engine's services; the program does it at start-up, the tests before they run.
void INSTALLA_SERVIZI_PRENOTAZIONI();
