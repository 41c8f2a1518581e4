#pragma once
// Loading the installation's settings at start, with the values that are not valid logged.

// LEGGI_IMPOSTAZIONI, each value that is not valid written to the log; false when there is one.
bool CARICA_IMPOSTAZIONI();
