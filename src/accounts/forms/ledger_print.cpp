/*
 * Builds the ledger report of TFRM_STAMPA008. prepara loads the rows and totals for
 * FILTRO_SCHEDARIO and lays out a listing: a company heading, column titles, one group per card
 * code whose header prints the card's lines, one due-date row per data row, and a summary band of
 * totals. Preview and ExportPdf both call prepara first, so each output rebuilds the report from
 * the data as it stands at that call. The helpers in the anonymous namespace format amounts and
 * place the summary cells against the column starts of the card band.
 */
#include "accounts/forms/ledger_print.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "core/ui/print_letterhead.h"
#include "platform/report/listing.h"

using report::mm;

namespace
{

// Amounts use the FORMATO_IMPORTI mask, or "#,##0.00" when that mask is empty.
QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

// Where the card band's columns start, and an amount's width.
constexpr double cDescrizione = mm(24), cAsterisco = mm(126), cAvere = mm(131), cDare = mm(161),
                 lImporto = mm(28);

// The summary: the invoices' totals, their detail, what is still to collect and the bank's notes.
std::vector<report::TextLine> riepilogo(const STAMPA_SCHEDARIO &dati)
{
    using report::TextLine;
    const TOTALI_STAMPA_SCHEDARIO &t = dati.totali;
    // Builds one summary line of four cells sharing a line: the caption runs from cDescrizione to
    // 30 mm before the Avere column, then three amounts follow at cAvere−30 mm, cAvere and cDare.
    // With cDescrizione 24 and cAvere 131, the caption is 131−24−30 = 77 mm wide and the amounts
    // start at 101, 131 and 161 mm, so this band sits one column left of the card band's
    // AVERE/DARE titles.
    const auto riga = [&](const QString &didascalia, const QString &avere, const QString &dare,
                          const QString &differenza, bool grassetto) {
        return std::vector<TextLine>{
            {.Text = didascalia,
             .Bold = grassetto,
             .Indent = cDescrizione,
             .Width = cAvere - cDescrizione - mm(30)},
            {.Text = avere,
             .Bold = grassetto,
             .Indent = cAvere - mm(30),
             .Width = lImporto,
             .SameLine = true},
            {.Text = dare, .Bold = grassetto, .Indent = cAvere, .Width = lImporto, .SameLine = true},
            {.Text = differenza, .Bold = grassetto, .Indent = cDare, .Width = lImporto, .SameLine = true},
        };
    };
    // The leading empty line separates the summary from the last card.
    std::vector<TextLine> riepilogo = {{.Text = QString()}};
    const auto aggiungi = [&](std::vector<TextLine> righeTesto) {
        riepilogo.insert(riepilogo.end(), righeTesto.begin(), righeTesto.end());
    };
    // The totals line sets avere, dare and their difference side by side; for example, avere
    // 1000.00 and dare 250.00 print a difference of 750.00.
    aggiungi(riga(QStringLiteral("TOTALE fatture :"), importo(t.avere), importo(t.dare),
                  importo(t.avere - t.dare), true));
    // In the detail lines, the middle cell holds the word "IVA" as a label between the taxable
    // amount and its VAT. The TOTALE line nets avere minus dare for the taxable amount and for the
    // VAT, leaving its middle cell empty.
    if (dati.dettaglio) {
        aggiungi({{.Text = QStringLiteral("Dettaglio :"), .Indent = cDescrizione}});
        aggiungi(riga(QStringLiteral("AVERE Imponibile "), importo(t.avereImponibile), QStringLiteral("IVA"),
                      importo(t.avereIva), false));
        aggiungi(riga(QStringLiteral("DARE Imponibile "), importo(t.dareImponibile), QStringLiteral("IVA"),
                      importo(t.dareIva), false));
        aggiungi(riga(QStringLiteral("TOTALE"), importo(t.avereImponibile - t.dareImponibile), QString(),
                      importo(t.avereIva - t.dareIva), false));
    }
    // Only the third cell, in the cDare column, carries the amount still to collect.
    if (dati.daRiscuotere)
        aggiungi(riga(QStringLiteral("TOTALE da riscuotere :"), QString(), QString(), importo(t.daRiscuotere),
                      true));
    // Notes print only when banca01 has text. banca02 then follows on its own line at the same
    // indent, even when it is empty.
    if (!dati.banca01.isEmpty()) {
        aggiungi({{.Text = QStringLiteral("Note :"), .Indent = cDescrizione, .Width = mm(14)},
                  {.Text = dati.banca01, .Indent = cDescrizione + mm(15), .SameLine = true},
                  {.Text = dati.banca02, .Indent = cDescrizione + mm(15)}});
    }
    return riepilogo;
}

} // namespace

// Replaces m_dati and m_report on every call, so a report from an earlier call is discarded.
void TFRM_STAMPA008::prepara()
{
    m_dati = RIGHE_STAMPA_SCHEDARIO(FILTRO_SCHEDARIO);
    m_report = std::make_unique<report::Report>();
    m_report->Title = QStringLiteral("Stampa schedario");
    m_report->Margins = QMarginsF(14, 10, 6, 10);
    // The lambdas given to Text and Field below each receive one RIGA_STAMPA_SCHEDARIO from
    // m_dati.righe.
    report::RowList<RIGA_STAMPA_SCHEDARIO> righe(m_dati.righe);
    using report::Fit;
    using report::TextLine;
    const auto testo = [&](auto f) { return righe.Text(f); };

    report::Listing l;
    l.Title = m_report->Title;
    // The third argument is true only when IMPOSTAZIONI.TIPO_DATABASE equals 1.
    l.Company =
        INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "P.IVA : P_PIVA", "EMAIL"},
                            IMPOSTAZIONI.TIPO_DATABASE == 1);
    // Column titles of the card band.
    l.Heading = {
        {.Text = QStringLiteral("Data"), .Bold = true, .Width = mm(22)},
        {.Text = QStringLiteral("Descrizione del movimento / Ragione sociale"),
         .Bold = true,
         .Indent = cDescrizione,
         .Width = cAsterisco - cDescrizione,
         .SameLine = true},
        {.Text = QStringLiteral("AVERE"),
         .Bold = true,
         .Indent = cAvere,
         .Width = lImporto,
         .SameLine = true},
        {.Text = QStringLiteral("DARE"), .Bold = true, .Indent = cDare, .Width = lImporto, .SameLine = true},
    };
    // Copied into a local so the category lambda can capture it by value.
    const bool classifica = m_dati.classifica;
    // The group header printed for each card: a bold first line with the date, description,
    // asterisk flag, AVERE and DARE, then lines in size 8 for the name with its type code, client
    // data, payment, detail total, category, VAT memo and arrival.
    std::vector<TextLine> scheda = {
        {.Value =
             testo([](const auto &x) { return x.DATA_MOVIMENTO.toString(QStringLiteral("dd/MM/yyyy")); }),
         .Bold = true,
         .Width = mm(22)},
        {.Value = testo([](const auto &x) { return x.DESCRIZIONE; }),
         .Bold = true,
         .Indent = cDescrizione,
         .Width = cAsterisco - cDescrizione,
         .SameLine = true},
        {.Value = testo([](const auto &x) { return x.asterisco ? QStringLiteral("*") : QString(); }),
         .Bold = true,
         .Indent = cAsterisco,
         .Width = mm(4),
         .SameLine = true},
        {.Value = testo([](const auto &x) { return x.STAVERE; }),
         .Bold = true,
         .Indent = cAvere,
         .Width = lImporto,
         .Fitting = Fit::Free,
         .SameLine = true},
        {.Value = testo([](const auto &x) { return x.STDARE; }),
         .Bold = true,
         .Indent = cDare,
         .Width = lImporto,
         .Fitting = Fit::Free,
         .SameLine = true},
        {.Value = testo([](const auto &x) {
             return x.St_RAGSOC + QStringLiteral(" (") + x.COD_TIPO_ANAGRAFICA + QLatin1Char(')');
         }),
         .Indent = cDescrizione},
        {.Value = testo([](const auto &x) { return x.SCHDATICLIENTE; }), .Size = 8, .Indent = cDescrizione},
        {.Value = testo([](const auto &x) {
             // the payment text of the card's entry takes the place of "Pagato"
             const QString pagato = x.pagamentoScheda.isEmpty() ? x.DPAgato : x.pagamentoScheda;
             // With TipoPagamento "Bonifico" and no paid text, this prints "Pagamento : Bonifico".
             // When there is a paid text, three spaces separate it from the type.
             return QStringLiteral("Pagamento : ") + x.TipoPagamento +
                    (pagato.isEmpty() ? QString() : QStringLiteral("   ") + pagato);
         }),
         .Size = 8,
         .Indent = cDescrizione},
        {.Value = testo([](const auto &x) { return x.TOTALE_DETTAGLIO; }), .Size = 8, .Indent = cDescrizione},
        {.Value = testo([classifica](const auto &x) {
             // Prints nothing unless the data's classifica flag is set and the row has a category.
             return classifica && !x.StClassifica.isEmpty() ? QStringLiteral("Categoria : ") + x.StClassifica
                                                            : QString();
         }),
         .Size = 8,
         .Indent = cDescrizione},
        {.Value = testo([](const auto &x) { return x.memoIva; }), .Size = 8, .Indent = cDescrizione},
        {.Value = testo([](const auto &x) { return x.arrivo; }),
         .Size = 8,
         .Bold = true,
         .Indent = cDescrizione},
    };
    // Rows are grouped by CODICE, and the scheda lines form each group's header.
    l.Groups = {{.Key = righe.Field([](const auto &x) { return x.CODICE; }), .Header = std::move(scheda)}};
    l.HeadingsEveryPage = false;
    // Captures righe by value and reads scadenzaInGrassetto through its arrow operator, so the due
    // date and its amount turn bold row by row.
    const auto bold = [righe] { return righe->scadenzaInGrassetto; };
    // The first column is an empty spacer, cDescrizione − 2 mm = 22 mm wide, so the due-date cells
    // line up under the description.
    l.Columns = {
        {.Width = cDescrizione - mm(2), .Grows = false},
        {.Value = righe.Field([](const auto &x) { return x.StScadenza; }),
         .Width = mm(60),
         .Grows = false,
         .BoldWhen = bold},
        {.Value = righe.Field([](const auto &x) { return x.StScadImporto; }),
         .Longest = report::LONGEST_AMOUNT,
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false,
         .BoldWhen = bold},
        {.Value = righe.Field([](const auto &x) { return x.StPagatoScad; }), .Width = mm(20), .Grows = false},
        {.Value = righe.Field([](const auto &x) { return x.pagamentoScadenza; }), .Size = 8},
    };
    // A card without due dates prints an empty due-date row.
    l.RowGap = mm(0.5);

    // The summary reads the totals and flags of the m_dati just loaded.
    l.Summary = riepilogo(m_dati);
    l.Name = QStringLiteral("U_STAMPA_008");
    l.Rows = righe.Feed();
    report::compose(*m_report, l);
}

// Each preview rebuilds the report from current data.
void TFRM_STAMPA008::Preview()
{
    prepara();
    m_report->PreviewModal();
}

// Returns the report's own success flag for the PDF write.
bool TFRM_STAMPA008::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}
