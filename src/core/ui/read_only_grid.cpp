/*
 * Sets up a QTableView as a non-editable list with whole rows selected. It then applies only the
 * options the AspettoElenco asks for.
 */
#include "core/ui/read_only_grid.h"

#include <QHeaderView>
#include <QTableView>

namespace griglia
{

void solaLettura(QTableView *g, AspettoElenco aspetto)
{
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // When unaRiga is false, the view's current selection mode is kept.
    if (aspetto.unaRiga)
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    if (aspetto.senzaNumeri)
        g->verticalHeader()->hide();
    if (aspetto.ultimaEstesa)
        g->horizontalHeader()->setStretchLastSection(true);
}

} // namespace griglia
