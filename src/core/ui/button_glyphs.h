#pragma once
// Button pictures taken from the image lists of the main data module.

#include <QIcon>
#include <QList>

class QAbstractButton;

// The button's picture becomes image indice of the list (none when out of range).
void IMPOSTA_GLIFO_BOTTONE(const QList<QIcon> &lista, QAbstractButton *bottone, int indice);
