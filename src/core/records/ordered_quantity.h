#pragma once
// The quantity of an article on open customer orders.

#include "platform/db/dataset.h"

// The quantity of an article on open customer orders; the query is left open on the sums.
double CALCOLA_QTA_ORDINATA_CLIENTI(db::Query &query, int articolo);
