#pragma once
// Enter moves to the next field: PASSA_CAMPO_SUCCESSIVO, shared by the data-entry forms.
//
// A control's tab order is its position among the tab stops of its container: the direct child
// widgets, labels excluded, in the order of the focus chain (setTabOrder).

class QWidget;

// The tab order of a control in its parent container (-1 when it has none).
int ORDINE_TABULAZIONE(const QWidget *controllo);

// Gives the focus to the container's child with the next tab order when it is a visible,
// enabled edit or button-like control; invisible or disabled children are skipped; a child of
// another kind, or none, ends the search without moving.
void PASSA_CAMPO_SUCCESSIVO(QWidget *contenitore, int ordineTabulazione);
