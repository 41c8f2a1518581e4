/*
 * Routes a stored document to its print-out, either a report form built here or a sibling print
 * program. SCEGLI_STAMPA_DOCUMENTO decides the action, stampaModulo builds the chosen form, and
 * esegui sets copies and printer, then prints, previews, or hands the report to the override set
 * by IMPOSTA_USCITA_STAMPE.
 */
#include "output/forms/print_dispatch.h"

#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/settings.h"
#include "core/services/siblings.h"
#include "output/forms/delivery_print.h"
#include "output/forms/invoice_print.h"
#include "output/forms/small_prints.h"
#include "output/forms/specimen_print.h"
#include "output/print_dispatcher.h"
#include "platform/report/report.h"

namespace
{

UscitaStampe &uscita()
{
    // A single override shared by every print call; an empty function means the real printer or
    // preview is used.
    static UscitaStampe u;
    return u;
}

bool esegui(const QString &modulo, report::Report &r, int copie, int stampante, const QString &modo)
{
    // Zero or negative copy counts become 1.
    r.Printer.Copies = std::max(1, copie);
    if (stampante >= 0) {
        bool numero = false;
        // For example, with STAMPANTE_PDF "3" and a PDF file set, index 3 writes the file and
        // index 2 prints to printer 2. If STAMPANTE_PDF is not a number, every index of 0 or more
        // writes the file.
        const int pdf = IMPOSTAZIONI.STAMPANTE_PDF.trimmed().toInt(&numero);
        // The PDF printer: its index, or any index while no PDF printer is set and a file is.
        if (!FILE_PDF_IMPOSTATO().isEmpty() && (!numero || stampante == pdf))
            r.Printer.OutputFileName = FILE_PDF_IMPOSTATO();
        else
            r.Printer.PrinterIndex = stampante;
    }
    if (uscita())
        return uscita()(modulo, r, modo == QLatin1String("S"));
    if (modo == QLatin1String("S"))
        return r.Print();
    r.PreviewModal();
    return true;
}

bool stampaModulo(const SceltaStampa &s, int codice, int stampante, const QString &modo)
{
    const QString &m = s.modulo;
    if (m == QLatin1String("STAMPA002") && s.domandaLotti &&
        NOTIFICA().confirm(QStringLiteral("Vuoi stampare con LOTTI raggruppati ?")))
        return false;
    // The STAMPA006 form builds its report through its QR_STAMPA002 method.
    if (m == QLatin1String("STAMPA006")) {
        TFRM_STAMPA006 f;
        f.COD_DOCUMENTO_STAMPA = codice;
        return esegui(m, f.QR_STAMPA002(), s.copie, stampante, modo);
    }
    if (m == QLatin1String("STAMPA001") || m == QLatin1String("STAMPA009")) {
        // A single form class serves both print-outs; STAMPA009 only switches it to the fee-note
        // layout.
        TFRM_STAMPA001 f(m == QLatin1String("STAMPA009"));
        f.COD_DOCUMENTO_STAMPA = codice;
        return esegui(m, f.QR_STAMPA001(), s.copie, stampante, modo);
    }
    if (m == QLatin1String("STAMPA_DOCELENCO")) {
        TFRM_STAMPA_DOCELENCO f;
        f.COD_DOCUMENTO_STAMPA = codice;
        return esegui(m, f.QR_DOCELENCO(), s.copie, stampante, modo);
    }
    if (m == QLatin1String("STAMPA002") || m == QLatin1String("STAMPA_PACKING_LIST")) {
        TFRM_STAMPA002 f(m == QLatin1String("STAMPA_PACKING_LIST"));
        f.COD_DOCUMENTO_STAMPA = codice;
        return esegui(m, f.QR_STAMPA002(), s.copie, stampante, modo);
    }
    // A print-out name not handled above prints nothing.
    return false;
}

} // namespace

bool ESEGUI_REPORT(report::Report &report, int copie, int stampante, const QString &modo)
{
    return esegui(QString(), report, copie, stampante, modo);
}

void IMPOSTA_USCITA_STAMPE(UscitaStampe u)
{
    uscita() = std::move(u);
}

// The copy count used is the one from the print choice, s.copie, not the `copie` argument.
bool STAMPA_DOCUMENTO_ARCHIVIO(int codice, int /*copie*/, int stampante, const QString &modo)
{
    const SceltaStampa s = SCEGLI_STAMPA_DOCUMENTO(codice, modo);
    if (!s.trovato)
        return false;
    // The global document code is set before any action, so a sibling program or a form reading it
    // sees this document.
    COD_DOCUMENTO_STAMPA = codice;
    switch (s.azione) {
    case AzioneStampa::Nessuna:
        return false;
    case AzioneStampa::Messaggio:
        NOTIFICA().information(s.messaggio);
        return false;
    case AzioneStampa::Modulo:
        return stampaModulo(s, codice, stampante, modo);
    case AzioneStampa::Programma: {
        const QString programma = PROGRAMMA_FRATELLO(s.programma);
        if (programma.isEmpty()) {
            NOTIFICA().warning(QStringLiteral("Programma di stampa non trovato: ") + s.programma);
            return false;
        }
        // On failure, the warning shows the program's name and the value of
        // ULTIMO_ERRORE_PROGRAMMA.
        if (!ExecANDWait(programma, s.argomenti)) {
            NOTIFICA().warning(QStringLiteral("Il programma di stampa ") + s.programma +
                               QStringLiteral(" non ha concluso la stampa (errore ") +
                               QString::number(ULTIMO_ERRORE_PROGRAMMA) + QStringLiteral(")."));
            return false;
        }
        return true;
    }
    }
    return false;
}
