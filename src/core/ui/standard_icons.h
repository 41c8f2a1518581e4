#pragma once
// The pictures of the data module's image lists, from the style's standard icons
// (SERVIZI().figureModuloDati).

#include <QIcon>
#include <QList>

QList<QIcon> figureStandard();
