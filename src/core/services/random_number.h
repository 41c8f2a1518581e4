#pragma once
// A random integer.

#include <QtGlobal>

// A random integer from 0 to n (0 for n below 1).
int GENERA_NUMERO_CASUALE(int n);
