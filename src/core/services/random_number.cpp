/*
 * Draws a uniform integer from Qt's shared global generator.
 */
#include "core/services/random_number.h"

#include <QRandomGenerator>

int GENERA_NUMERO_CASUALE(int n)
{
    // The bound is exclusive, hence n + 1, taken in 64 bits.
    return n < 1 ? 0 : int(QRandomGenerator::global()->bounded(qint64(n) + 1));
}
