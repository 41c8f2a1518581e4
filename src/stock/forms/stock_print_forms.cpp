/*
 * Builds three stock print-outs: the count in progress, one stock-taking with purchase values, and
 * stock by category and publisher. Each class's prepara() reads its rows from the archive,
 * describes a report::Listing (letterhead, heading lines, columns, groups) and composes it into a
 * fresh m_report. Preview and ExportPdf both call prepara first, so each preview or export reads
 * the archive again and rebuilds the report. The public fields that select the rows, such as
 * SQL_INVENTARIO or MARCA_STAMPA and DATA_STAMPA, must be set before either call. The numero and
 * codice helpers give every print-out the same column sizing.
 */
#include "stock/forms/stock_print_forms.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/ui/print_letterhead.h"
#include "platform/dates/dates.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/listing.h"
#include "stock/stock_prints.h"

#include <QDate>

using report::mm;

namespace
{

QString mostrata(const QString &memorizzata)
{
    // DATA_STAMPA is held as stored text, and DateAnsiToChar turns it into the form shown in the
    // headings.
    QString d;
    DateAnsiToChar(d, memorizzata, 0);
    return d;
}

using report::Column;
using report::Fit;
using report::TextLine;

// The installation variants of this window, one row each.
enum class VarianteStampeMagazzino {
    SenzaAutore,
    SenzaAutoreFuoriCategoria,
    ColonnaAutore,
};

const installazione::Varianti<VarianteStampeMagazzino> &variantiStampeMagazzino()
{
    // Built once, on first use. Each variant is switched on by the installation codes in its row,
    // and the category print-out asks each one through attiva.
    static const installazione::Varianti<VarianteStampeMagazzino> tabella{
        {VarianteStampeMagazzino::SenzaAutore, {1118}},               // no author column
        {VarianteStampeMagazzino::SenzaAutoreFuoriCategoria, {1016}}, // no author column outside a category
        {VarianteStampeMagazzino::ColonnaAutore, {1014, 1017, 1027}}, // the author column captioned as such
    };
    return tabella;
}

// A number column sized for the largest value, closing on the right.
Column numero(const QString &titolo, std::function<QVariant()> valore, const QString &maschera = QString())
{
    // Grows false keeps the number columns at their computed width and leaves any spare page width
    // to the text columns.
    return Column{.Heading = titolo,
                  .Value = std::move(valore),
                  .Mask = maschera,
                  .Longest = report::LONGEST_AMOUNT,
                  .Alignment = Qt::AlignRight,
                  .Fitting = Fit::Free,
                  .Grows = false};
}

// A code column: as wide as a 13-digit code, a longer code wraps.
Column codice(const QString &titolo, std::function<QVariant()> valore)
{
    return Column{.Heading = titolo,
                  .Value = std::move(valore),
                  .Longest = report::LONGEST_EAN,
                  .Fitting = Fit::Wrap,
                  .Grows = false};
}

} // namespace

// --- the count in progress -------------------------------------------------------------------

TFRM_STAMPA_INVENTARIO_01::TFRM_STAMPA_INVENTARIO_01() = default;
TFRM_STAMPA_INVENTARIO_01::~TFRM_STAMPA_INVENTARIO_01() = default;

void TFRM_STAMPA_INVENTARIO_01::prepara()
{
    CursoreAttesa attesa;
    // Each call replaces the previous report, so a report is never shown twice without being
    // composed again.
    m_report = std::make_unique<report::Report>();
    report::RowList<RIGA_STAMPA_CONTEGGIO> righe(RIGHE_STAMPA_CONTEGGIO(archivio(), SQL_INVENTARIO));
    // The supplier text for the heading comes from the fetched rows together with
    // FORNITORE_INVENTARIO.
    const QString fornitore = FORNITORE_STAMPA_CONTEGGIO(archivio(), righe.Rows(), FORNITORE_INVENTARIO);

    report::Listing l;
    l.Title = QStringLiteral("Stampa inventario");
    l.Company = INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "P_PIVA"});
    const double w = m_report->PageWidth();
    // Two heading lines, each in two parts on the same line. With a 190 mm page, the title gets 57
    // mm and the supplier starts at 57 mm, while the sort order gets 114 mm and the date starts at
    // 114 mm. The date is the day of printing, not the count date.
    l.Heading = {{.Text = QStringLiteral("Stampa inventario"), .Size = 10, .Bold = true, .Width = w * 0.3},
                 {.Text = fornitore, .Size = 10, .Bold = true, .Indent = w * 0.3, .SameLine = true},
                 {.Text = ORDINAMENTO_INVENTARIO, .Width = w * 0.6},
                 {.Text = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                  .Indent = w * 0.6,
                  .SameLine = true}};
    l.Columns = {
        codice(QStringLiteral("Codice"), righe.Field([](const auto &x) { return x.CODICE; })),
        {.Heading = QStringLiteral("Titolo e volume"),
         .Value = righe.Field([](const auto &x) {
             // " - " and the line are added only when LINEA is not empty.
             return x.LINEA.isEmpty() ? x.TITOLO : x.TITOLO + QStringLiteral(" - ") + x.LINEA;
         }),
         .Width = mm(60),
         .Fitting = Fit::Wrap},
        numero(QStringLiteral("Q.tà Giacenza"),
               righe.Field([](const auto &x) { return NUMERO_STAMPA(x.GIACENZA); })),
        numero(QStringLiteral("Q.tà Prenot."), righe.Field([](const auto &x) { return x.PRENOTATI; })),
        numero(QStringLiteral("Q.tà disp."), righe.Field([](const auto &x) { return x.DISPONIBILI; })),
        numero(QStringLiteral("Ordinati"), righe.Field([](const auto &x) { return x.ORDINATI; })),
    };
    // back() is the Ordinati column only because the list ends with it. It is widened to fit a
    // count followed by " (+)" and aligned left, overriding numero's defaults.
    l.Columns.back().Longest = report::LONGEST_COUNT + QStringLiteral(" (+)");
    l.Columns.back().Alignment = Qt::AlignLeft;
    // Groups key on the publisher code, while their header prints the publisher name.
    l.Groups = {{.Key = righe.Field([](const auto &x) { return x.COD_MARCA; }),
                 .Header = {{.Value = righe.Text(
                                 [](const auto &x) { return QStringLiteral("Casa Editrice   ") + x.MARCA; }),
                             .Bold = true}}}};
    l.Name = QStringLiteral("U_STAMPA_INVENTARIO_01");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_INVENTARIO_01::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_01::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

// --- one stock-taking with purchase values ---------------------------------------------------

TFRM_STAMPA_INVENTARIO_02::TFRM_STAMPA_INVENTARIO_02() = default;
TFRM_STAMPA_INVENTARIO_02::~TFRM_STAMPA_INVENTARIO_02() = default;

void TFRM_STAMPA_INVENTARIO_02::prepara()
{
    CursoreAttesa attesa;
    m_report = std::make_unique<report::Report>();
    report::RowList<RIGA_STAMPA_INVENTARIO> righe(
        RIGHE_STAMPA_INVENTARIO(archivio(), MARCA_STAMPA, DATA_STAMPA, SOLO_QTA_POSITIVE == 1));
    const QString importo = QStringLiteral("#,##0.00");

    report::Listing l;
    l.Title = QStringLiteral("STAMPA INVENTARIO");
    l.Company = INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "P_PIVA"});
    // The publisher of the row the page starts with.
    const double w = m_report->PageWidth();
    // The publisher is shortened to 58% of the width so it never reaches the date, which starts at
    // 60%.
    l.Heading = {{.Value = righe.Text([](const auto &x) { return x.SMARCA; }),
                  .Size = 10,
                  .Bold = true,
                  .Width = w * 0.58,
                  .Fitting = Fit::Shorten},
                 {.Text = QStringLiteral("INVENTARIO DEL : ") + mostrata(DATA_STAMPA),
                  .Size = 10,
                  .Indent = w * 0.6,
                  .SameLine = true}};
    l.Columns = {
        codice(QStringLiteral("Codice"), righe.Field([](const auto &x) { return x.CODICE_STAMPA; })),
        {.Heading = QStringLiteral("Articolo"),
         .Value = righe.Field([](const auto &x) { return x.ARTICOLO; }),
         .Width = mm(60),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("U.M."),
         .Value = righe.Field([](const auto &x) { return x.UNITA_MISURA; }),
         .Width = mm(10),
         .Grows = false},
        numero(QStringLiteral("Q.tà"),
               righe.Field([](const auto &x) { return NUMERO_STAMPA(x.QTA_PRESENTE); })),
        numero(QStringLiteral("Prezzo acq."), righe.Field([](const auto &x) { return x.PREZZO_ACQUISTO; }),
               importo),
        numero(QStringLiteral("Totale"),
               righe.Field([](const auto &x) { return x.QTA_PRESENTE * x.PREZZO_ACQUISTO; }), importo),
    };
    l.Name = QStringLiteral("U_STAMPA_INVENTARIO_02");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_INVENTARIO_02::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_02::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

// --- by category and publisher ---------------------------------------------------------------

TFRM_STAMPA_INVENTARIO_03::TFRM_STAMPA_INVENTARIO_03() = default;
TFRM_STAMPA_INVENTARIO_03::~TFRM_STAMPA_INVENTARIO_03() = default;

void TFRM_STAMPA_INVENTARIO_03::prepara()
{
    // The question comes before the wait cursor, so it is asked on every Preview and every
    // ExportPdf.
    const bool importi = NOTIFICA().confirm(QStringLiteral("Vuoi la stampa completa con importi ?"));
    CursoreAttesa attesa;
    m_report = std::make_unique<report::Report>();
    report::RowList<RIGA_STAMPA_INVENTARIO> righe(RIGHE_STAMPA_CATEGORIE(
        archivio(), MARCA_STAMPA, FORNITORE_STAMPA, CATEGORIA_STAMPA, DATA_STAMPA, SOLO_QTA_POSITIVE == 1));
    // A category code above 0 prints a single category, and 0 or less prints them all. Sale
    // columns appear only when amounts were chosen and all categories are printed.
    const bool perCategoria = CATEGORIA_STAMPA > 0;
    const bool conVendita = importi && !perCategoria;
    // Example: with variant 1016 and all categories, the author column is dropped and the title
    // caption becomes "Articolo". With the same variant and a single category, the column is kept
    // and captioned "Autore/i". The caption test below repeats this condition.
    const bool senzaAutore = variantiStampeMagazzino().attiva(VarianteStampeMagazzino::SenzaAutore) ||
                             (!perCategoria && variantiStampeMagazzino().attiva(
                                                   VarianteStampeMagazzino::SenzaAutoreFuoriCategoria));
    // An empty FORMATO_IMPORTI falls back to "#,##0.00", while the group totals always use
    // "#,##.00".
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    const QString maschera_totali = QStringLiteral("#,##.00");

    QString autore = QStringLiteral("Autore/i");
    if (!perCategoria && !variantiStampeMagazzino().attiva(VarianteStampeMagazzino::ColonnaAutore))
        autore = QStringLiteral("Linea");
    QString articolo = QStringLiteral("Titolo, volume");
    if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::SenzaAutore) ||
        (!perCategoria &&
         variantiStampeMagazzino().attiva(VarianteStampeMagazzino::SenzaAutoreFuoriCategoria)))
        articolo = QStringLiteral("Articolo");

    report::Listing l;
    l.Title = QStringLiteral("Stampa inventario per categoria");
    l.FontSize = 8;
    l.Company = INTESTAZIONE_STAMPA("RAGSOC", {"S_TFX", "FISC_02", "P_PIVA"});
    l.Heading = {
        {.Text = QStringLiteral("Data inventario : ") + mostrata(DATA_STAMPA), .Size = 10, .Bold = true}};
    const auto quantita = [](const auto &x) { return x.QTA_PRESENTE; };
    const auto acquisto = [](const auto &x) { return x.QTA_PRESENTE * x.PREZZO_ACQUISTO; };
    const auto vendita = [](const auto &x) { return x.QTA_PRESENTE * x.PREZZO_VENDITA; };
    l.Columns = {
        codice(QStringLiteral("Codice"), righe.Field([](const auto &x) { return x.COD_INTERNO; })),
        {.Heading = autore,
         .Value = righe.Field([](const auto &x) { return x.LINEA; }),
         .Width = mm(25),
         .Enabled = !senzaAutore},
        {.Heading = articolo,
         .Value = righe.Field([](const auto &x) { return x.ARTICOLO; }),
         .Width = mm(45),
         .Fitting = Fit::Wrap},
        numero(QStringLiteral("Giacenza"),
               righe.Field([](const auto &x) { return NUMERO_STAMPA(x.QTA_PRESENTE); })),
        numero(QStringLiteral("Prezzo acq."), righe.Field([](const auto &x) { return x.PREZZO_ACQUISTO; }),
               maschera),
        numero(QStringLiteral("Tot. Acq."), righe.Field(acquisto), maschera),
        numero(QStringLiteral("Prezzo vend."), righe.Field([](const auto &x) { return x.PREZZO_VENDITA; }),
               maschera),
        numero(QStringLiteral("Tot. Vend."), righe.Field(vendita), maschera),
    };
    // The indices count positions in the list above: 3 Giacenza, 4 Prezzo acq., 5 Tot. Acq., 6
    // Prezzo vend., 7 Tot. Vend., so reordering the columns means changing them. Column 3 shows
    // NUMERO_STAMPA text, so its sum is taken from the raw QTA_PRESENTE through Amount.
    l.Columns[3].Sum = true;
    l.Columns[3].Amount = righe.Number(quantita);
    l.Columns[3].SumMask = QStringLiteral("0.##");
    for (int i : {5, 7}) {
        l.Columns[i].Sum = true;
        l.Columns[i].SumMask = maschera_totali;
    }
    // The purchase price and its total are printed only with amounts, and the two sale columns
    // only with conVendita.
    l.Columns[4].Enabled = l.Columns[5].Enabled = importi;
    l.Columns[6].Enabled = l.Columns[7].Enabled = conVendita;
    l.HeadingsEveryPage = false;
    // The outer group is the category, and its header carries the column headings because they are
    // not repeated on every page. The inner publisher group is added only when all categories are
    // printed.
    l.Groups.push_back({.Key = righe.Field([](const auto &x) { return x.SCATEGORIA; }),
                        .Header = {{.Value = righe.Text([](const auto &x) {
                                        return QString::number(x.CATEGORIA) + QStringLiteral("  ") +
                                               x.SCATEGORIA;
                                    }),
                                    .Size = 10,
                                    .Bold = true}},
                        .HeadingsInHeader = true});
    if (!perCategoria)
        l.Groups.push_back({.Key = righe.Field([](const auto &x) { return x.SMARCA; }),
                            .Header = {{.Value = righe.Text([](const auto &x) {
                                return x.SCATEGORIA + QStringLiteral(" - ") + QString::number(x.MARCA) +
                                       QStringLiteral("  ") + x.SMARCA;
                            })}}});
    l.RunningTotals = true;
    l.Name = QStringLiteral("U_STAMPA_INVENTARIO_03");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_INVENTARIO_03::Preview()
{
    prepara();
    m_report->PreviewModal();
}

bool TFRM_STAMPA_INVENTARIO_03::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}
