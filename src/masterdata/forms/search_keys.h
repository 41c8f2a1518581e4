#pragma once
// Enter in a search field runs the search of its dialog (the municipalities and banks dialogs).

#include <QList>
#include <functional>

class QObject;
class QWidget;

// Installs on each field a key filter, owned by `proprietario`, that runs `ricerca` on Enter and
// swallows the key.
void INVIO_AVVIA_RICERCA(QObject *proprietario, const QList<QWidget *> &campi, std::function<void()> ricerca);
