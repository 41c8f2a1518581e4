#pragma once
// The guard around a command started by the user and around every timer slot.

#include <QObject>
#include <QTimer>

#include <functional>

namespace db
{
class DbError;
}

// Runs a command started by the user; a database error or an edit the rules refuse is shown
// with its message and the command stops there. A database error is written to the log too
// (REGISTRA_ERRORE_ARCHIVIO). True when it ran to the end.
bool ESEGUI_PROTETTO(const std::function<void()> &comando);

// Writes a database error shown to the user (messaggio: as shown) as one log line: the window, the
// message, the driver's code and text; never the statement nor values of the data. A value refused
// before it was written is the user's to correct: no line.
void REGISTRA_ERRORE_ARCHIVIO(const db::DbError &errore, const QString &messaggio);

// Connects a timer to a slot run inside ESEGUI_PROTETTO, so no exception reaches the event loop.
template <class Oggetto>
QMetaObject::Connection COLLEGA_TIMER_PROTETTO(QTimer *timer, Oggetto *oggetto, void (Oggetto::*slot)())
{
    return QObject::connect(timer, &QTimer::timeout, oggetto,
                            [oggetto, slot] { ESEGUI_PROTETTO([oggetto, slot] { (oggetto->*slot)(); }); });
}
