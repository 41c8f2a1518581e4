/*
 * Builds a 43 x 25 mm label report for one document and previews it. The constructor picks the
 * printer from the settings. QR_STAMPA asks COMPONI_ETICHETTA_DOCUMENTO for the label's texts and
 * lays them out in one detail band. Preview hands the built report to the printing service, and
 * STAMPA_ETICHETTA_DOCUMENTO runs all three steps for a caller. The object owns the report, so the
 * pointer QR_STAMPA returns lives only as long as the object, and the next call replaces it.
 */
#include "output/forms/document_label_print.h"

#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "output/document_label.h"

using report::mm;

TFRM_STAMPA_ETICHETTA_DOCUMENTO::TFRM_STAMPA_ETICHETTA_DOCUMENTO()
{
    bool numero = false;
    // With the ok flag, a blank or non-numeric setting such as "abc" leaves numero false, and
    // Stampante stays -1.
    const int indice = IMPOSTAZIONI.STAMPANTE_ETICHETTE.trimmed().toInt(&numero);
    // A negative number such as "-2" is refused too, so only an index of 0 or more reaches the
    // report.
    if (numero && indice >= 0)
        Stampante = indice;
}

TFRM_STAMPA_ETICHETTA_DOCUMENTO::~TFRM_STAMPA_ETICHETTA_DOCUMENTO() = default;

report::Report *TFRM_STAMPA_ETICHETTA_DOCUMENTO::QR_STAMPA()
{
    DATI_ETICHETTA_DOCUMENTO dati;
    QString errore;
    // On failure the user is warned and nothing is built, and m_report keeps whatever an earlier
    // call left in it.
    if (!COMPONI_ETICHETTA_DOCUMENTO(COD_DOCUMENTO, ANAGRAFICA, dati, errore)) {
        NOTIFICA().warning(errore);
        return nullptr;
    }
    // Replacing m_report frees the report of any earlier call, along with the pointer that call
    // returned.
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Etichetta documento");
    r.Paper = report::paperMillimetres(43, 25);
    r.Margins = QMarginsF(1, 1, 1, 1);
    r.Printer.PrinterIndex = Stampante;

    // The bar code at the top left, the delivery date beside it, title and account below; each
    // text wraps in its box, in a smaller font where it must: nothing printed is cut.
    report::Band &dettaglio = r.Detail();
    dettaglio.Height = mm(23);
    // Positions are in mm from the top left inside the 1 mm margins: the 22 mm barcode ends at 22
    // and the delivery box starts at 23. The 41 mm width of the lower texts is the 43 mm paper
    // less both margins.
    report::Barcode &codice = dettaglio.AddBarcode(barcode::Symbology::Ean8, 0, 0, mm(22), mm(13.5));
    codice.Text = dati.CodiceBarre;
    report::Label &consegna = dettaglio.AddLabel(mm(23), mm(1), mm(18), mm(9), dati.Consegna);
    consegna.Font.setPointSizeF(8);
    consegna.SetFit(report::Fit::WrapShrink);
    report::Label &titolo = dettaglio.AddLabel(0, mm(14), mm(41), mm(5.2), dati.Titolo);
    titolo.Font.setPointSizeF(6);
    titolo.SetFit(report::Fit::WrapShrink);
    report::Label &nominativo = dettaglio.AddLabel(0, mm(19.6), mm(41), mm(3), dati.Nominativo);
    nominativo.Font.setPointSizeF(6);
    nominativo.SetFit(report::Fit::WrapShrink);
    return m_report.get();
}

bool TFRM_STAMPA_ETICHETTA_DOCUMENTO::Preview()
{
    report::Report *r = QR_STAMPA();
    // A null report means QR_STAMPA has already warned the user, so only false is returned here.
    if (!r)
        return false;
    SERVIZI().stampaReport(*r, false);
    return true;
}

bool STAMPA_ETICHETTA_DOCUMENTO(int codiceDocumento, const SCH_ANAGRAFICA &anagrafica)
{
    // A fresh object for each call, so no printer, code or report carries over from one label to
    // the next.
    TFRM_STAMPA_ETICHETTA_DOCUMENTO etichetta;
    etichetta.COD_DOCUMENTO = codiceDocumento;
    etichetta.ANAGRAFICA = anagrafica;
    return etichetta.Preview();
}
