// The report preview on the sample stock list.

#include "screenshots.h"

#include "platform/report/preview.h"
#include "support/sample_report.h"

#include <QTest>

namespace screenshots
{

// Each call builds its own sample report and preview window; both are destroyed when the image is
// returned.
void registerReport(Shots &shots)
{
    shots.push_back({QStringLiteral("report-preview.png"), [] {
                         SampleReport sample(40);
                         report::PreviewWindow window(sample.report.Prepare(), report::PrinterSettings());
                         window.resize(1000, 760);
                         window.show();
                         // An empty image is returned when the window is never exposed.
                         if (!QTest::qWaitForWindowExposed(&window))
                             return QImage();
                         return window.grab().toImage();
                     }});
}

} // namespace screenshots

namespace
{
// Order 20, so these pictures come before those of files registered with higher orders.
const screenshots::Registration registration(20, screenshots::registerReport);
} // namespace
