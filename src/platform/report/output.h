#pragma once
// Where a prepared report goes: a printer (by name, by index or the default, with copies)
// or a PDF file (the PDF printer).

#include <QString>
#include <QStringList>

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

// Writes the pages to a PDF file, `copies` times over, with the mode of its folder (a link at its
// name is replaced, never followed); false when it cannot be written.
bool writePdf(const Document &document, const QString &fileName, int copies = 1);

// Prints the pages as the settings say; false when the printer does not exist or fails.
bool printDocument(const Document &document, const PrinterSettings &settings);

} // namespace report
