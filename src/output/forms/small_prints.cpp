/*
 * Builds two list print-outs on report::Listing. The document listing lays out a stored document's
 * lines grouped by category, under the document's type, company name and validity heading. The
 * deliveries dialog lists an account's delivered goods with a running total of prices. Each
 * builder fills a Listing from a RowList of loaded rows, composes it into a report held by the
 * form, and returns that report. The form's ExportPdf builds the report again and writes it to a
 * file, and the dialog's button previews it.
 */
#include "output/forms/small_prints.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "output/forms/print_dispatch.h"
#include "output/invoice_sheet.h"
#include "output/small_sheets.h"
#include "platform/report/format.h"
#include "platform/report/listing.h"
#include "ui_deliveries_window.h"

using report::mm;

TFRM_STAMPA_DOCELENCO::TFRM_STAMPA_DOCELENCO() = default;
TFRM_STAMPA_DOCELENCO::~TFRM_STAMPA_DOCELENCO() = default;

// Each call replaces m_report, so a reference returned by an earlier call is no longer valid once
// the report is built again.
report::Report &TFRM_STAMPA_DOCELENCO::QR_DOCELENCO()
{
    using report::Fit;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    const stampa::TestataElenco t = stampa::TESTATA_ELENCO(COD_DOCUMENTO_STAMPA);
    // When the document is not found, the list is given no rows, so the report has a title and
    // heading but no lines.
    report::RowList<stampa::RigaElenco> righe(t.trovata ? stampa::RIGHE_ELENCO(t)
                                                        : QVector<stampa::RigaElenco>{});
    report::Listing l;
    l.Title = t.tipo;
    // The logo of the document's company, given by the first listed line.
    if (!righe.IsEmpty()) {
        // With no rows there is no company to read, so the listing keeps no logo.
        l.Company.Logo = LEGGI_DATI_DITTA(righe.Rows().first().ditta).value(QStringLiteral("LOGO")).trimmed();
        l.Company.LogoWidth = 260;
        l.Company.LogoHeight = 140;
    }
    // For a document that was not found, the third heading line is empty.
    l.Heading = {{.Text = t.tipo, .Size = 14, .Bold = true},
                 {.Text = t.ragsoc, .Size = 11, .Bold = true},
                 {.Text = t.trovata ? QStringLiteral("Validità dal ") + report::formatDate(t.data) +
                                          QStringLiteral("al _____________________________")
                                    : QString(),
                  .Size = 9}};
    // Rows are grouped by ST_CATEGORIA, with a bold category header above each group.
    l.Groups = {{.Key = righe.Field([](const stampa::RigaElenco &x) { return x.ST_CATEGORIA; }),
                 .Header = {{.Value = righe.Text([](const stampa::RigaElenco &x) { return x.ST_CATEGORIA; }),
                             .Size = 10,
                             .Bold = true}}}};
    l.Columns = {
        {.Heading = QStringLiteral("Codice interno"),
         .Value = righe.Field([](const stampa::RigaElenco &x) { return x.COD_INTERNO; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("  Descrizione"),
         .Value = righe.Field([](const stampa::RigaElenco &x) { return x.DESCRATICOLO; }),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("Quantità"),
         .Value = righe.Field([](const stampa::RigaElenco &x) { return x.QTA; }),
         .Mask = QStringLiteral("#,##0.##"),
         .Longest = report::LONGEST_COUNT,
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false},
        {.Heading = QString(),
         .Value = righe.Field([](const stampa::RigaElenco &x) { return x.PEZZO; }),
         .Width = mm(8),
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("Importo"),
         .Value =
             righe.Field([](const stampa::RigaElenco &x) { return x.ST_IMPORTO + QStringLiteral(" €"); }),
         .Longest = report::LONGEST_AMOUNT + QStringLiteral(" €"),
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false},
    };
    l.Name = QStringLiteral("U_STAMPA_DOCELENCO");
    l.FooterDate = false;
    l.FooterNotes = {{.Text = stampa::RIGA_CREDITI(QStringLiteral("STAMPA_DOCELENCO")), .Size = 6}};
    l.Rows = righe.Feed();
    report::compose(r, l);
    return r;
}

// Builds the report again before export, replacing any report built earlier.
bool TFRM_STAMPA_DOCELENCO::ExportPdf(const QString &file)
{
    return QR_DOCELENCO().ExportPdf(file);
}

TFRM_STAMPA_CONSEGNE::TFRM_STAMPA_CONSEGNE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_STAMPA_CONSEGNE>())
{
    ui->setupUi(this);
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, &TFRM_STAMPA_CONSEGNE::abcPicSpeedBtn1Click);
}

TFRM_STAMPA_CONSEGNE::~TFRM_STAMPA_CONSEGNE() = default;

report::Report &TFRM_STAMPA_CONSEGNE::QR_CONSEGNE()
{
    using report::Fit;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    report::RowList<stampa::RigaConsegna> righe(stampa::RIGHE_CONSEGNE(CODICE_ANAGRAFICA));
    const QHash<QString, QString> d = LEGGI_DATI_DITTA(IMPOSTAZIONI.CODICEDITTA);
    // When no amount format is set, prices print with two decimals and thousands separators.
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    report::Listing l;
    l.Title = QStringLiteral("Stampa Consegnato");
    l.Company.Name = d.value(QStringLiteral("RAGSOC_COMPLETA")).trimmed();
    l.Company.Lines = {d.value(QStringLiteral("FINDIRIZZO_RIGA")).trimmed(),
                       d.value(QStringLiteral("S_TFX")).trimmed(), d.value(QStringLiteral("EMAIL")).trimmed(),
                       d.value(QStringLiteral("P_PIVA")).trimmed()};
    // Company lines that are blank after trimming are dropped, so no empty rows are left in the
    // letterhead.
    l.Company.Lines.removeAll(QString());
    l.Columns = {
        {.Heading = QStringLiteral("Descrizione"),
         .Value = righe.Field([](const stampa::RigaConsegna &x) { return x.DESCRIZIONE; }),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("Prezzo"),
         .Value = righe.Field([](const stampa::RigaConsegna &x) { return x.PREZZO; }),
         .Mask = maschera,
         .Longest = report::LONGEST_AMOUNT,
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false,
         .Sum = true},
        {.Heading = QStringLiteral("Quantità"),
         .Value = righe.Field([](const stampa::RigaConsegna &x) {
             // A zero quantity prints blank. Other quantities use up to 15 significant digits with
             // a decimal comma: 2.5 prints as "2,5" and 3 prints as "3".
             return x.QTA == 0 ? QString()
                               : QString::number(x.QTA, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
         }),
         .Longest = report::LONGEST_COUNT,
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false},
        {.Heading = QStringLiteral("Data consegna"),
         .Value = righe.Field([](const stampa::RigaConsegna &x) { return x.DATA_CONSEGNA; }),
         .Longest = report::LONGEST_DATE,
         .Fitting = Fit::Free,
         .Grows = false},
    };
    // Only the price column has Sum set, so it alone carries the running total under the "Totale"
    // caption.
    l.RunningTotals = true;
    l.TotalsCaption = QStringLiteral("Totale");
    l.Name = QStringLiteral("U_STAMPA_CONSEGNE");
    l.FooterDate = false;
    l.FooterNotes = {{.Text = stampa::RIGA_CREDITI(QStringLiteral("STAMPA_CONSEGNE")), .Size = 6}};
    l.Rows = righe.Feed();
    report::compose(r, l);
    return r;
}

bool TFRM_STAMPA_CONSEGNE::ExportPdf(const QString &file)
{
    return QR_CONSEGNE().ExportPdf(file);
}

void TFRM_STAMPA_CONSEGNE::abcPicSpeedBtn1Click()
{
    // A mode other than "S" previews, so the button opens the preview with one copy on the default
    // printer, or goes to the print override when one is set.
    ESEGUI_REPORT(QR_CONSEGNE(), 1, -1, QStringLiteral("N"));
}
