/*
 * Prints a supplier order as a listing of titles grouped by publisher. QR_ORDINE, Preview, Print
 * and ExportPdf each call prepara, which builds a new Report every time. prepara reads the order
 * lines and header and sets a letterhead whose logo depends on the installation. It then builds a
 * heading with the order on the left and the supplier on the right, six columns led by a barcode
 * column, and a footer with the running copy total. That total is a shared counter: RowPlaced adds
 * to it, the row feed resets it at row 0, and the footer note reads it.
 */
#include "output/forms/supplier_order_print.h"

#include "core/base/installation.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/print_letterhead.h"
#include "platform/db/database.h"
#include "platform/report/listing.h"

using report::mm;

namespace
{

// Keys for kVariantiOrdine; attiva on a key tells whether the running installation is among that
// key's codes.
enum class VarianteOrdine {
    SenzaLogo,
};

// The installation variants of the supplier order, one row each.
const installazione::Varianti<VarianteOrdine> kVariantiOrdine{
    {VarianteOrdine::SenzaLogo, {1041}}, // the letterhead without the logo
};

} // namespace

TFRM_STORDINE::TFRM_STORDINE() = default;
TFRM_STORDINE::~TFRM_STORDINE() = default;

report::Report &TFRM_STORDINE::QR_ORDINE()
{
    prepara();
    return *m_report;
}

void TFRM_STORDINE::Preview()
{
    prepara();
    SERVIZI().stampaReport(*m_report, false);
}

// Print does not return the result of stampaReport, unlike ExportPdf, which returns the export's
// result.
void TFRM_STORDINE::Print()
{
    prepara();
    SERVIZI().stampaReport(*m_report, true);
}

bool TFRM_STORDINE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STORDINE::prepara()
{
    // Replaces any earlier report, so a reference from QR_ORDINE is not valid after the next call.
    m_report = std::make_unique<report::Report>();
    db::Database &db = archivio();
    report::RowList<RIGA_STORDINE> righe(RIGHE_STORDINE(db, COD_DOCUMENTO_STAMPA));
    const TESTATA_STORDINE t = LEGGI_TESTATA_STORDINE(db, COD_DOCUMENTO_STAMPA);
    // Barcodes print only when SCUO_BARCODE is exactly "S". Otherwise the barcode column stays on
    // the page with empty cells.
    const bool barre = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    using report::Fit;

    report::Listing l;
    l.Title = QStringLiteral("Elenco dei titoli in ordine");
    l.FontSize = 8;
    // The logo shows unless the installation is listed under SenzaLogo.
    l.Company = INTESTAZIONE_STAMPA("RAGSOC", {}, !kVariantiOrdine.attiva(VarianteOrdine::SenzaLogo));
    // The order on the left, the supplier on the right half.
    std::vector<report::TextLine> fornitore;
    // One heading line per supplier field, pushed even when the field is empty, so the right half
    // always has six lines.
    for (const QString &riga : {t.RAGSOC, t.INDIRIZZO, t.LUOGO, t.E_MAIL, t.PIVA, t.CONTATTI})
        fornitore.push_back({.Text = riga, .Size = 10});
    l.Heading = report::sideBySide(
        {{.Text = QStringLiteral("Elenco dei titoli in ordine"), .Size = 12, .Bold = true},
         {.Text = t.TIPO + QStringLiteral("  ") + t.COD_SINT + QStringLiteral("  N. ") + t.MOVIM_NUM +
                  QStringLiteral("  del ") + t.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")),
          .Size = 10}},
        fornitore, m_report->PageWidth() / 2);
    // Barcode, title and author have fixed widths (36, 50 and 25 mm); the others fit their longest
    // text. Quantities print in plain form up to 12 significant digits: 3 as "3", 2.5 as "2.5".
    l.Columns = {
        {.Heading = QStringLiteral("Codice a barre [EAN13]"),
         .Value = righe.Field([barre](const auto &x) { return barre ? x.CODBAR_UNITARIO : QString(); }),
         .Width = mm(36),
         .Grows = false,
         .Barcode = true,
         .BarcodeHeight = 26},
        {.Heading = QStringLiteral("Codice"),
         .Value = righe.Field([](const auto &x) { return x.COD_INTERNO; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("Titolo"),
         .Value = righe.Field([](const auto &x) { return x.TITOLO; }),
         .Width = mm(50),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("Autore"),
         .Value = righe.Field([](const auto &x) { return x.LINEA; }),
         .Width = mm(25),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("Q.tà"),
         .Value = righe.Field([](const auto &x) { return QString::number(x.QTA, 'g', 12); }),
         .Longest = report::LONGEST_COUNT,
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false},
        {.Heading = QStringLiteral("[ISBN]"),
         .Value = righe.Field([](const auto &x) { return x.StCodice; }),
         .Longest = QLatin1Char('[') + report::LONGEST_EAN + QLatin1Char(']'),
         .Fitting = Fit::Free,
         .Grows = false},
    };
    // Each group is keyed by CasaEditrice, and its header prints the publisher in bold at size 10.
    l.Groups = {
        {.Key = righe.Field([](const auto &x) { return x.CasaEditrice; }),
         .Header = {
             {.Value = righe.Text([](const auto &x) { return x.CasaEditrice; }), .Size = 10, .Bold = true}}}};
    // The copies of the rows placed so far.
    auto totale = std::make_shared<double>(0);
    // Adds the QTA of each row as the listing places it.
    l.RowPlaced = [righe, totale] { *totale += righe->QTA; };
    l.FooterNotes = {{.Value =
                          [totale] {
                              // Built when the footer is drawn, after all rows are placed; e.g.
                              // rows of 3 and 2.5 copies give "Totale titoli da ordinare 5.5".
                              return QStringLiteral("Totale titoli da ordinare ") +
                                     QString::number(*totale, 'g', 12);
                          },
                      .Size = 9,
                      .Bold = true}};
    // The footer shows neither date nor page number.
    l.FooterDate = l.FooterPage = false;
    // Row 0 zeroes the total, so each pass over the rows counts from nothing.
    l.Rows = [feed = righe.Feed(), totale](int riga) {
        if (riga == 0)
            *totale = 0;
        return feed(riga);
    };
    report::compose(*m_report, l);
}

// anteprima true shows the preview; false sends the order to the printer.
void STAMPA_ORDINE_FORNITORE(int codice, bool anteprima)
{
    TFRM_STORDINE st;
    st.COD_DOCUMENTO_STAMPA = codice;
    if (anteprima)
        st.Preview();
    else
        st.Print();
}
