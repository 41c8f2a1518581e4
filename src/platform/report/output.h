#pragma once
// Where a prepared report goes: a printer (by name, by index or the default, with copies)
// or a PDF file (the PDF printer).

#include <QString>
#include <QStringList>

#include <functional>

namespace report
{

class Document;

struct PrinterSettings {
    int Copies = 1;
    int PrinterIndex = -1;  // -1: the default printer; else an index in printerNames()
    QString PrinterName;    // a printer by name; wins over the index
    QString OutputFileName; // set: the print goes to this PDF file instead of a printer
};

// The printers of the system, in the order PrinterIndex counts them.
QStringList printerNames();

// Creates a PDF file empty, with the modes the program gives its data files, before its pages are
// written into it; false when it cannot. Without one the file gets the process's default mode.
using PdfFileCreator = std::function<bool(const QString &fileName)>;
void setPdfFileCreator(PdfFileCreator creator);

// Writes the pages to a PDF file, `copies` times over; false when it cannot be written.
bool writePdf(const Document &document, const QString &fileName, int copies = 1);

// Prints the pages as the settings say; false when the printer does not exist or fails.
bool printDocument(const Document &document, const PrinterSettings &settings);

} // namespace report
