/*
 * Sends a Document's pages either to a PDF file or to a printer, and both paths paint through
 * paintPages. When an output file is named, printDocument writes the PDF. Otherwise chosenPrinter
 * resolves a printer from the settings, and the printer driver repeats the copies when it can.
 */
#include "platform/report/output.h"

#include "platform/files/safe_files.h"
#include "platform/report/document.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report
{
namespace
{

// Every page after the very first starts a new device page, so no blank page leads. Copies below
// one count as one. For example, 3 pages and 2 copies paint 6 pages with 5 newPage calls.
bool paintPages(const Document &document, QPagedPaintDevice &device, int copies)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int page = 0; page < document.PageCount(); ++page) {
            if (!first && !device.newPage())
                return false;
            first = false;
            document.RenderPage(page, painter);
        }
    }
    return painter.end();
}

// A name that the system does not list gives an empty result, with no fallback. A negative index
// picks the default printer, and an index past the list gives an empty result.
QString chosenPrinter(const PrinterSettings &settings)
{
    if (!settings.PrinterName.isEmpty())
        return QPrinterInfo::printerInfo(settings.PrinterName).isNull() ? QString() : settings.PrinterName;
    if (settings.PrinterIndex < 0)
        return QPrinterInfo::defaultPrinterName();
    const QStringList names = printerNames();
    return settings.PrinterIndex < names.size() ? names[settings.PrinterIndex] : QString();
}

} // namespace

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool writePdf(const Document &document, const QString &fileName, int copies)
{
    // Every page goes through the new file's own descriptor; the file appears whole at the end.
    files::NewFile file(fileName);
    if (!file.open())
        return false;
    {
        QPdfWriter writer(file.device());
        writer.setPageLayout(document.PageLayout());
        writer.setTitle(document.Title());
        writer.setCreator(QCoreApplication::applicationName());
        if (!paintPages(document, writer, copies))
            return false;
    }
    // The writer is destroyed before commit, so nothing writes to the device after the file is
    // made to appear.
    return file.commit();
}

bool printDocument(const Document &document, const PrinterSettings &settings)
{
    if (!settings.OutputFileName.isEmpty())
        return writePdf(document, settings.OutputFileName, settings.Copies);

    const QString name = chosenPrinter(settings);
    if (name.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid())
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(document.PageLayout());
    printer.setDocName(document.Title());
    // If the driver can repeat copies, they are set there and painted once. Otherwise paintPages
    // paints them the given number of times.
    int copies = std::max(1, settings.Copies);
    printer.setCollateCopies(true);
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        copies = 1;
    }
    return paintPages(document, printer, copies);
}

} // namespace report
