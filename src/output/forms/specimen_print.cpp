/*
 * Builds the specimen-copy print as a report::Listing and composes it into a new Report. prepara
 * reads the document header and lines, then sets the letterhead, a two-half heading (document
 * left, recipient right), five columns and footer notes with running totals. QR_STAMPA002,
 * Preview, Print and ExportPdf each call prepara first, so every call rebuilds the report from the
 * database and replaces the earlier one. The quantity and amount totals are shared counters:
 * RowPlaced adds each placed line, the row feed zeroes them at row 0, and the footer note reads
 * them when drawn. STAMPA_DOCUMENTO_STAMPA006 fills a form and picks print or preview from its
 * mode.
 */
#include "output/forms/specimen_print.h"

#include "core/base/installation.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records_documents.h"
#include "core/ui/print_letterhead.h"
#include "platform/db/database.h"
#include "platform/report/format.h"
#include "platform/report/listing.h"

using report::mm;

namespace
{

// The listed installations get true and hide the code column; every other installation gets the
// default false and keeps it.
const installazione::Tabella<bool> kSenzaColonnaCodice{{{{1031, 1053}, true}}, false};
// The listed installations drop the recipient's category line and the quantity part of the footer
// total.
const installazione::Tabella<bool> kSenzaCategoriaETotaleQuantita{{{{1085}, true}}, false};

// Uses the amount mask from the settings, or "#,##0.00" when none is set.
QString formatoImporti()
{
    return FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
}

} // namespace

TFRM_STAMPA006::TFRM_STAMPA006() = default;
TFRM_STAMPA006::~TFRM_STAMPA006() = default;

report::Report &TFRM_STAMPA006::QR_STAMPA002()
{
    prepara();
    return *m_report;
}

void TFRM_STAMPA006::Preview()
{
    prepara();
    SERVIZI().stampaReport(*m_report, false);
}

bool TFRM_STAMPA006::Print()
{
    prepara();
    return SERVIZI().stampaReport(*m_report, true);
}

bool TFRM_STAMPA006::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STAMPA006::prepara()
{
    // Each call makes a fresh Report, so copies, printer and rows from an earlier build do not
    // carry over. A reference returned by QR_STAMPA002 does not survive the next call.
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    // At least one copy: a Copie of 0 or less prints one.
    r.Printer.Copies = std::max(1, Copie);
    // Any negative Stampante leaves the report's default printer.
    if (Stampante >= 0)
        r.Printer.PrinterIndex = Stampante;
    db::Database &db = archivio();
    const TESTATA_STAMPA006 t = TESTATA_STAMPA006_DA_DATABASE(db, COD_DOCUMENTO_STAMPA);
    report::RowList<RIGA_STAMPA006> righe;
    // Lines are read only for a found header, so an unknown document prints its heading with no
    // rows.
    if (t.trovata)
        righe.Rows() = RIGHE_STAMPA006(db, COD_DOCUMENTO_STAMPA, t.TIPO);
    const bool variante1085 = kSenzaCategoriaETotaleQuantita.valore();
    // Half the page width is both the split of the heading and the indent of the signature note.
    const double meta = r.PageWidth() / 2;
    using report::Fit;

    report::Listing l;
    l.Title = QStringLiteral("Saggio");
    l.Company = INTESTAZIONE_STAMPA(
        "RAGSOC", {"RAGSOC2", "FINDIRIZZO", "FISC_02", "S_TFX", "Cod. Fisc. : CF", "P_PIVA", "EMAIL"}, true);
    // The document on the left, the recipient on the right half.
    const std::vector<report::TextLine> documento{
        {.Text = t.DESCRIZONE, .Size = 13, .Bold = true},
        {.Text = t.COD_SINT + QStringLiteral("  N. ") + t.MOVIM_NUM + QStringLiteral("  del ") +
                 t.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")),
         .Size = 10}};
    QStringList destinatario{t.RAGSOC, t.NOMINATIVO, t.FISC_INDIRIZZO, t.FISC_LUOGO};
    if (!variante1085 && !t.CATEG_02.isEmpty())
        destinatario << t.CATEG_02;
    if (!t.PIVA.isEmpty())
        destinatario << QStringLiteral("P.IVA : ") + t.PIVA;
    if (!t.CF.isEmpty())
        destinatario << QStringLiteral("Cod. Fisc. : ") + t.CF;
    std::vector<report::TextLine> aDestra;
    for (const QString &riga : std::as_const(destinatario))
        aDestra.push_back({.Text = riga, .Size = 10});
    if (!t.MERCE_INDIRIZZO.isEmpty()) {
        aDestra.push_back({.Text = QStringLiteral("Destinazione merce :"), .Size = 8, .Bold = true});
        aDestra.push_back({.Text = t.MERCE_INDIRIZZO, .Size = 10});
        aDestra.push_back({.Text = t.MERCE_LUOGO, .Size = 10});
    }
    l.Heading = report::sideBySide(documento, aDestra, meta);
    // Builds a right-aligned numeric column sized for the longest amount that does not grow past
    // it. It is used for quantity, price and total.
    const auto numero = [](const QString &titolo, std::function<QVariant()> valore) {
        return report::Column{.Heading = titolo,
                              .Value = std::move(valore),
                              .Longest = report::LONGEST_AMOUNT,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    // The code column is disabled rather than removed on the kSenzaColonnaCodice installations, so
    // the other columns keep their definitions.
    l.Columns = {
        {.Heading = QStringLiteral("Codice"),
         .Value = righe.Field([](const auto &x) { return x.CIB; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false,
         .Enabled = !kSenzaColonnaCodice.valore()},
        {.Heading = QStringLiteral("Descrizione"),
         .Value = righe.Field([](const auto &x) { return x.DDR; }),
         .Width = mm(70),
         .Fitting = Fit::Wrap},
        numero(QStringLiteral("Q.tà"), righe.Field([](const auto &x) { return x.DQTA; })),
        numero(QStringLiteral("Prezzo"), righe.Field([](const auto &x) { return x.DPREZZO; })),
        numero(QStringLiteral("Totale"), righe.Field([](const auto &x) { return x.DTOTALE; })),
    };

    // The quantities and amounts of the lines placed so far.
    auto qta = std::make_shared<double>(0);
    auto importo = std::make_shared<double>(0);
    // Runs once per placed line and adds that row's QTA and TOT_IMP. The footer reads these sums
    // only after every row is placed.
    l.RowPlaced = [righe, qta, importo] {
        *qta += righe->QTA;
        *importo += righe->TOT_IMP;
    };
    const QString maschera = formatoImporti();
    // Evaluated when the footer is drawn. The quantity always uses two decimals; the amount uses
    // the settings' mask. On the kSenzaCategoriaETotaleQuantita installations only the amount part
    // prints.
    l.FooterNotes = {{.Value =
                          [qta, importo, maschera, variante1085] {
                              QString riga;
                              if (!variante1085)
                                  riga = QStringLiteral("QUANTITA'   ") +
                                         report::formatNumber(*qta, QStringLiteral("#,##0.00")) +
                                         QStringLiteral("      ");
                              return riga + QStringLiteral("IMPORTO COMPLESSIVO   ") +
                                     report::formatNumber(*importo, maschera);
                          },
                      .Size = 9,
                      .Bold = true}};
    // "PAGATO" follows the totals only for a paid document.
    if (t.PAGATO)
        l.FooterNotes.push_back({.Text = QStringLiteral("PAGATO"), .Size = 12, .Bold = true});
    l.FooterNotes.push_back({.Text = QStringLiteral("FIRME"), .Size = 9, .Bold = true, .Indent = meta});
    // An empty note after "FIRME" leaves room for the signatures.
    l.FooterNotes.push_back({.Text = QString()});
    l.FooterDate = false;
    l.Name = QStringLiteral("U_STAMPA006");
    // Row 0 zeroes both counters, so a new pass over the rows (for example a second layout of the
    // same report) does not add the totals twice.
    l.Rows = [feed = righe.Feed(), qta, importo](int riga) {
        if (riga == 0)
            *qta = *importo = 0;
        return feed(riga);
    };
    report::compose(r, l);
}

void STAMPA_DOCUMENTO_STAMPA006(int documento, int copie, int stampante, const QString &modo)
{
    // Sets the global COD_DOCUMENTO_STAMPA as well as the form's own field. Only mode "S" prints
    // at once; any other string, empty included, opens the preview.
    COD_DOCUMENTO_STAMPA = documento;
    TFRM_STAMPA006 f;
    f.COD_DOCUMENTO_STAMPA = documento;
    f.Copie = copie;
    f.Stampante = stampante;
    if (modo == QLatin1String("S"))
        f.Print();
    else
        f.Preview();
}
