#pragma once
// The read-only grid of a list or a search: whole rows selected, nothing edited in place; what
// else such a grid shows (one row at a time, no row numbers, the last column widened) is asked
// for by name.

class QTableView;

namespace griglia
{

// What a read-only grid shows beyond the plain one; false leaves the grid as it is.
struct AspettoElenco {
    bool unaRiga = false;      // one row selected at a time
    bool senzaNumeri = false;  // no row numbers: the vertical header hidden
    bool ultimaEstesa = false; // the last column takes the room left
};

// Makes the grid read-only with whole rows selected, then gives it the aspect asked for.
void solaLettura(QTableView *g, AspettoElenco aspetto = {});

} // namespace griglia
