#pragma once
// The pictures of the data module's image lists, from the style's standard icons (installed
// with IMPOSTA_FIGURE_MODULO_DATI).

#include <QIcon>
#include <QList>

QList<QIcon> figureStandard();
