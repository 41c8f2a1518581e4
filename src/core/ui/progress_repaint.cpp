/*
 * Lets pending paints and timers run, at most once per interval.
 */
#include "core/ui/progress_repaint.h"

#include <QCoreApplication>

void RidisegnoAvanzamento::operator()(bool subito)
{
    // Before the first call the timer is invalid, so the first call always runs.
    if (!subito && m_ultimo.isValid() && !m_ultimo.hasExpired(m_intervallo))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_ultimo.start();
}
