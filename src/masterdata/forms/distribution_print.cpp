/*
 * Lays out the distribution listing: the rows of RIGHE_DISTRIBUZIONE go into a report::Listing
 * grouped by supplier name, with the publisher's description, its code, the supplier code and a
 * marker column, and are composed into a fresh Report. Preview and ExportPdf each rebuild it
 * through prepara, so every call reads the rows again.
 */
#include "masterdata/forms/distribution_print.h"

#include "core/ui/print_letterhead.h"
#include "masterdata/association.h"
#include "platform/report/listing.h"

using report::mm;

TFRM_STAMPA_DISTRIBUZIONE::TFRM_STAMPA_DISTRIBUZIONE() : m_report(std::make_unique<report::Report>()) {}

TFRM_STAMPA_DISTRIBUZIONE::~TFRM_STAMPA_DISTRIBUZIONE() = default;

void TFRM_STAMPA_DISTRIBUZIONE::prepara()
{
    // A new Report each time, so a layout composed before is not reused.
    m_report = std::make_unique<report::Report>();
    report::RowList<RIGA_DISTRIBUZIONE> righe(RIGHE_DISTRIBUZIONE());
    using report::Fit;

    report::Listing l;
    l.Title = QStringLiteral("Distribuzione case editrici");
    l.Company = INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "E_MAIL", "P_PIVA"});
    l.Heading = {
        {.Text = QStringLiteral("Distribuzione case editrici per fornitore"), .Size = 11, .Bold = true}};
    // The supplier, its province and code.
    l.Groups = {{.Key = righe.Field([](const auto &x) { return x.RAGSOC; }),
                 .Header = {{.Value = righe.Text([](const auto &x) {
                                 // E.g. a supplier with province MI and code 12 heads its group
                                 // with its name, then "MI", then "12", three spaces apart.
                                 return x.RAGSOC + QStringLiteral("   ") + x.FISC_PROV +
                                        QStringLiteral("   ") + QString::number(x.COD_FORNITORE);
                             }),
                             .Size = 10,
                             .Bold = true}}}};
    l.HeadingsEveryPage = false;
    // Code columns: right-aligned, sized to LONGEST_COUNT and not growing.
    const auto codice = [](std::function<QVariant()> valore) {
        return report::Column{.Value = std::move(valore),
                              .Longest = report::LONGEST_COUNT,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    // The first column has no value and only leaves an 8 mm gap.
    l.Columns = {
        {.Width = mm(8), .Grows = false},
        {.Value = righe.Field([](const auto &x) { return x.DESCRIZIONE; }),
         .Width = mm(90),
         .Fitting = Fit::Wrap},
        codice(righe.Field([](const auto &x) { return x.CODICE; })),
        codice(righe.Field([](const auto &x) { return x.COD_FORNITORE; })),
        {.Value = righe.Field([](const auto &x) {
             // "(R)" marks a row whose RIF_VESPRA holds any non-blank text.
             return x.RIF_VESPRA.trimmed().isEmpty() ? QString() : QStringLiteral("(R)");
         }),
         .Longest = QStringLiteral("(R)"),
         .Fitting = Fit::Free,
         .Grows = false},
    };
    l.Name = QStringLiteral("U_STAMPA_DISTRIBUZIONE");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_DISTRIBUZIONE::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_DISTRIBUZIONE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}
