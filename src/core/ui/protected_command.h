#pragma once
// The guard around a command started by the user and around every timer slot.

#include "core/base/log.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Runs a command started by the user; a database error or an edit the rules refuse is shown
// with its message and the command stops there. A database error is written to the log too
// (REGISTRA_ERRORE_ARCHIVIO, under the window where the command began when none is active at
// the failure). True when it ran to the end.
bool ESEGUI_PROTETTO(const std::function<void()> &comando);

// Connects a timer to a slot run inside ESEGUI_PROTETTO, so no exception reaches the event loop.
template <class Oggetto>
QMetaObject::Connection COLLEGA_TIMER_PROTETTO(QTimer *timer, Oggetto *oggetto, void (Oggetto::*slot)())
{
    return QObject::connect(timer, &QTimer::timeout, oggetto,
                            [oggetto, slot] { ESEGUI_PROTETTO([oggetto, slot] { (oggetto->*slot)(); }); });
}
