/*
 * Shows the hourglass as the application's override cursor and takes it away again. mostra returns
 * true only when it pushed a cursor.
 */
#include "core/ui/override_cursor.h"

#include <QApplication>

bool CursoreApplicazione::mostra()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QCursor *attuale = QApplication::overrideCursor();
    // A wait cursor already on top is not stacked a second time.
    if (attuale && attuale->shape() == Qt::WaitCursor)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return true;
}

void CursoreApplicazione::nascondi()
{
    QApplication::restoreOverrideCursor();
}
