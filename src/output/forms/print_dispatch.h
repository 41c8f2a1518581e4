#pragma once
// The print dispatcher: prints or previews a stored document on the print-out its type and
// account choose, or runs the sibling print program the choice names. Installed at start as the
// program's ESEGUI_STAMPA_DOCUMENTO.

#include <QString>
#include <functional>

namespace report
{
class Report;
}

// document code, copies (not used: the document type's count is taken), printer index (-1 the
// report's default; 0 or more that printer, the PDF printer index writing FILE_PDF_IMPOSTATO()),
// mode ("S" prints, anything else previews). True when a print-out was printed or previewed, or
// the sibling program ran and ended well.
bool STAMPA_DOCUMENTO_ARCHIVIO(int codice, int copie, int stampante, const QString &modo);

// Sets the report's copies and printer, then prints it (mode "S") or previews it modally.
bool ESEGUI_REPORT(report::Report &report, int copie, int stampante, const QString &modo);

// In place of the printer and the preview (tests, pictures): receives each report with the name of
// its print-out ("STAMPA001", ...) and whether it was to be printed (else previewed), and answers
// as a print would; none restores them.
using UscitaStampe = std::function<bool(const QString &modulo, report::Report &report, bool stampa)>;
void IMPOSTA_USCITA_STAMPE(UscitaStampe uscita);
