/*
 * Lays out the account statement as a report listing, then shows it in a modal preview or writes
 * it to PDF. Preview and ExportPdf each rebuild the report through prepara, which reads RIGHE and
 * the three totals as they stand at that moment, so the caller sets them first.
 */
#include "accounts/forms/statement_print.h"

#include "core/base/conversions.h"
#include "core/records/records.h"
#include "core/ui/print_letterhead.h"
#include "platform/report/listing.h"

using report::mm;

namespace
{

// Amounts use the installation's FORMATO_IMPORTI, or "#,##0.00" when none is set.
QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

} // namespace

void TFRM_ESTRATTOCONTO::prepara()
{
    // Each call replaces the previous report, so the page-number lambda below points at the report
    // being built.
    m_report = std::make_unique<report::Report>();
    m_report->Title = QStringLiteral("Stampa estratto conto");
    m_report->Margins = QMarginsF(10, 10, 10, 10);
    report::RowList<RIGA_MOVIMENTO_COMPLESSIVO> righe(RIGHE);
    using report::Fit;
    using report::TextLine;

    report::Listing l;
    l.Title = m_report->Title;
    l.Company = INTESTAZIONE_STAMPA(
        "RAGSOC", {"FINDIRIZZO", "FISC_02", "S_TFX", "C.F. : P_CF", "P.IVA : P_PIVA"}, true);
    l.Heading = {
        {.Value = righe.Text([](const auto &x) { return x.DAnagrafica; }), .Size = 11, .Bold = true}};
    // Every column turns bold where daPrimaNota() holds for the row reached through righe.
    const auto bold = [righe] { return righe->daPrimaNota(); };
    const auto importoColonna = [&](const QString &titolo, auto campo) {
        // Amount columns are sized for the longest amount plus " L." and don't grow.
        return report::Column{.Heading = titolo,
                              .Value = righe.Field(campo),
                              .Longest = report::LONGEST_AMOUNT + QStringLiteral(" L."),
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false,
                              .BoldWhen = bold};
    };
    l.Columns = {
        {.Heading = QStringLiteral("Del"),
         .Value = righe.Field(
             [](const auto &x) { return x.DATA_MOVIMENTO.toString(QStringLiteral("dd/MM/yyyy")); }),
         .Longest = report::LONGEST_DATE,
         .Fitting = Fit::Free,
         .Grows = false,
         .BoldWhen = bold},
        {.Heading = QStringLiteral("Descrizione del movimento"),
         .Value = righe.Field([](const auto &x) { return x.DESCRIZIONE; }),
         .Fitting = Fit::Wrap,
         .BoldWhen = bold},
        importoColonna(QStringLiteral("avere"), [](const auto &x) { return x.TOTALE_AVERE; }),
        importoColonna(QStringLiteral("entrata"), [](const auto &x) { return x.TOTALE_E; }),
        importoColonna(QStringLiteral("uscita"), [](const auto &x) { return x.TOTALE_U; }),
        {.Value = righe.Field([](const auto &x) { return x.PAGATO; }),
         .Longest = QStringLiteral("Pagato"),
         .Fitting = Fit::Free,
         .Grows = false,
         .BoldWhen = bold},
    };
    // The totals of the whole list on every page.
    const QString totali =
        QStringLiteral("Avere : ") + importo(TOTALE_AVERE) + QStringLiteral("   Entrata : ") +
        importo(TOTALE_ENTRATA) + QStringLiteral("   Uscita : ") + importo(TOTALE_USCITA) +
        QStringLiteral("   saldo : ") + importo(TOTALE_AVERE - (TOTALE_ENTRATA + TOTALE_USCITA));
    // The saldo is avere less entrata and uscita: avere 1000, entrata 300 and uscita 200 give a
    // saldo of 500.
    report::Report *r = m_report.get();
    l.FooterNotes = {{.Text = totali, .Bold = true},
                     {.Value = [r] { return QStringLiteral("Pagina ") + QString::number(r->PageNumber()); }}};
    // The listing's own date and page footers are off; the page number comes from the footer note
    // above, read from the report when each page is laid out.
    l.FooterDate = false;
    l.FooterPage = false;
    l.Name = QStringLiteral("U_ESTRATTOCONTO");
    l.Rows = righe.Feed();
    report::compose(*m_report, l);
}

void TFRM_ESTRATTOCONTO::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_ESTRATTOCONTO::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}
