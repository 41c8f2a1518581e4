/*
 * Builds a listing of one article's movements and hands it to a report for preview or PDF export.
 * prepara does all the work: it makes a new report, reads the rows for CODICE_ARTICOLO and
 * CONDIZIONE, and sets the heading, two nested groups and six columns, all read from those rows
 * through lambdas. Preview and ExportPdf each call prepara first, so CODICE_ARTICOLO, TITOLO and
 * CONDIZIONE must be set before either is called.
 */
#include "masterdata/forms/other_documents_print.h"

#include "core/ui/print_letterhead.h"
#include "masterdata/article_situation.h"
#include "platform/report/listing.h"

using report::mm;

void TFRM_STAMPA_ALTRIDOC::prepara()
{
    // A new report on each call, so a second preview or export starts empty and does not add to
    // the last one.
    m_report = std::make_unique<report::Report>();
    report::RowList<RIGA_STAMPA_ALTRIDOC> righe(RIGHE_STAMPA_ALTRIDOC(CODICE_ARTICOLO, CONDIZIONE));
    using report::Fit;

    report::Listing l;
    l.Title = TITOLO;
    // The title and the company on one line.
    const report::Letterhead ditta = INTESTAZIONE_STAMPA("RAGSOC", {"S_TFX", "FISC_02", "P_PIVA"});
    // The second heading line is the company name followed by its letterhead lines, two spaces
    // apart: a name N with lines A and B gives "N  A  B".
    l.Heading = {{.Text = TITOLO, .Size = 11, .Bold = true},
                 {.Text = (QStringList{ditta.Name} + ditta.Lines).join(QStringLiteral("  "))}};
    // There are two group levels: an outer one for each COD_ARTICOLO, headed by the article and
    // its code, and inside it one for each CODICE, with two header lines indented 4 mm.
    l.Groups = {
        {.Key = righe.Field([](const auto &x) { return x.COD_ARTICOLO; }),
         .Header = {{.Value = righe.Text(
                         [](const auto &x) { return x.articolo + QStringLiteral("   ") + x.codiceArticolo; }),
                     .Size = 10,
                     .Bold = true}}},
        {.Key = righe.Field([](const auto &x) { return x.CODICE; }),
         .Header = {{.Value = righe.Text([](const auto &x) {
                         return x.COD_INTERNO + QStringLiteral(" ") + x.nome + QStringLiteral("   ") + x.TEL;
                     }),
                     .Indent = mm(4)},
                    {.Value = righe.Text([](const auto &x) { return x.contatti; }), .Indent = mm(4)}}}};
    l.HeadingsEveryPage = false;
    // Shared by the three numeric columns, which are right-aligned and do not grow; only the value
    // and its mask differ.
    const auto numero = [](std::function<QVariant()> valore, const QString &maschera) {
        return report::Column{.Value = std::move(valore),
                              .Mask = maschera,
                              .Longest = report::LONGEST_QUANTITY,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    // The first column is a 6 mm blank with no value, which indents the rows under the group
    // headers.
    l.Columns = {
        {.Width = mm(6), .Grows = false},
        numero(righe.Field([](const auto &x) { return x.N_COLLI; }), QStringLiteral("#,##0")),
        {.Value = righe.Field([](const auto &x) { return x.documento; }),
         .Width = mm(70),
         .Fitting = Fit::Wrap},
        numero(righe.Field([](const auto &x) { return x.QTA; }), QStringLiteral("#,##0.##")),
        {.Value = righe.Field([](const auto &x) { return x.stato; }), .Width = mm(35)},
        numero(righe.Field([](const auto &x) { return x.PREZZO; }), QStringLiteral("#,##0.00")),
    };
    l.Name = QStringLiteral("U_STAMPA_ALTRIDOC");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_ALTRIDOC::Preview()
{
    // Rebuilt on each call, so field changes made between calls show up.
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_ALTRIDOC::ExportPdf(const QString &file)
{
    prepara();
    // Returns the report's own result for the export.
    return m_report->ExportPdf(file);
}
