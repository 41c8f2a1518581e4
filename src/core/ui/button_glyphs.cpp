/*
 * Sets a button's icon from a list by index, clearing it first.
 */
#include "core/ui/button_glyphs.h"

#include <QAbstractButton>

void IMPOSTA_GLIFO_BOTTONE(const QList<QIcon> &lista, QAbstractButton *bottone, int indice)
{
    bottone->setIcon(QIcon());
    if (indice >= 0 && indice < lista.size())
        bottone->setIcon(lista.at(indice));
}
