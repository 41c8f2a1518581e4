/*
 * Builds the delivery note, or with `packing` the packing list, for document COD_DOCUMENTO_STAMPA.
 * prepara reads the heading and lines and picks the price mode from the installation tables,
 * asking the user in the Domanda case. It then sets the heading blocks and columns through
 * report::compose, and afterwards adds the per-line note, the totals, the barcode and the page
 * footer as bands. QR_STAMPA002 and ExportPdf both call prepara first, so each call rebuilds the
 * report from current data. m_testata, m_colonne and m_nomi keep the heading, the composed column
 * boxes and the enabled headings of the last build.
 */
#include "output/forms/delivery_print.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "output/forms/letterhead_layouts.h"
#include "output/invoice_sheet.h"
#include "platform/report/format.h"

using report::mm;

namespace
{

// Mostrati and PrezzoTotale print the amounts, Domanda asks whether to, Nascosti never prints
// them; PrezzoTotale also renames the price columns and drops discounts and partial.
enum class Prezzi { Mostrati, Domanda, Nascosti, PrezzoTotale };

// How the prices show, on the delivery note and on the packing list.
const installazione::Tabella<Prezzi> kPrezziDdt{
    {{{1012, 1016, 1017, 1031, 1053, 1075, 1999}, Prezzi::Domanda},
     {{1027}, Prezzi::PrezzoTotale},
     {{1006, 1008, 1014, 1020, 1043, 1046, 1063, 1087, 1128}, Prezzi::Nascosti}},
    Prezzi::Mostrati};
const installazione::Tabella<Prezzi> kPrezziPacking{
    {{{1012, 1016, 1017, 1031, 1053, 1999}, Prezzi::Domanda},
     {{1027, 1029}, Prezzi::PrezzoTotale},
     {{1006, 1008, 1014, 1020, 1043, 1046}, Prezzi::Nascosti}},
    Prezzi::Mostrati};

// Each variant is queried with kVariantiDdt.attiva; quantity has a note and a packing variant
// because 1029 drops the quantity total only on the note.
enum class VarianteDdt {
    DocumentoADestra,
    SenzaCodice,
    Parziale,
    SenzaQuantitaDdt,
    SenzaQuantitaPacking,
    SenzaPagamentoDdt,
    SenzaCrediti,
};

// The installation variants of the delivery note, one row each.
const installazione::Varianti<VarianteDdt> kVariantiDdt{
    {VarianteDdt::DocumentoADestra, {1031, 1053}}, // title, number and date over the recipient
    {VarianteDdt::SenzaCodice, {1031, 1053}},      // no code column
    {VarianteDdt::Parziale, {1012}},               // the line's partial beside the discounts
    {VarianteDdt::SenzaQuantitaDdt, {1009, 1016, 1029, 1031, 1053, 1120, 1128}}, // no quantity total
    {VarianteDdt::SenzaQuantitaPacking, {1009, 1016, 1031, 1053, 1120, 1128}},
    {VarianteDdt::SenzaPagamentoDdt, {1016}}, // no payment in the note's footer
    {VarianteDdt::SenzaCrediti, {1009}},
};

// The mode returned here drives m_valorizzato and the price column headings in prepara.
Prezzi prezzi(bool packing)
{
    return (packing ? kPrezziPacking : kPrezziDdt).valore();
}

// Starts from the report's default font so only size and weight differ between elements.
QFont carattere(double punti, bool grassetto = false)
{
    QFont f = report::defaultFont();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// The note printed in place of an empty description.
void notaInDescrizione(report::Report &r, const report::RowList<stampa::RigaDdt> &righe,
                       const report::ColumnBox &descr)
{
    report::Band &dettaglio = r.Detail();
    // Placed at the description column's left edge and width with height 1, growing with its text
    // through AutoStretch.
    report::RichText &nota = dettaglio.AddRichText(descr.Left, 0, descr.Width, 1);
    nota.Font = carattere(8);
    nota.AutoStretch = true;
    report::RichText *n = &nota;
    // Chains the band's earlier BeforePrint handler so any per-row logic set before still runs,
    // then reads the current row's nota; an empty nota disables the element so nothing prints for
    // that row.
    dettaglio.BeforePrint = [previous = dettaglio.BeforePrint, righe, n](report::Band &band, bool &print) {
        if (previous)
            previous(band, print);
        n->Text = righe->nota;
        n->Enabled = !n->Text.isEmpty();
    };
}

// After the last line: the document's totals, and the standard text with them.
void totaliDopoLeRighe(report::Report &r, const stampa::TestataDdt &t)
{
    // Captions sit in the strip from W−80 mm to W−40 mm and values right-aligned in the last 40
    // mm; each entry moves y down 4 mm, so the four entries end at y = 17 mm.
    const double W = r.PageWidth();
    const stampa::TotaliDdt tot = stampa::TOTALI_DDT(t);
    // An empty FORMATO_IMPORTI falls back to "#,##0.00".
    const QString m = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    report::Band &fine = r.Summary();
    double y = mm(1);
    const auto voce = [&](const QString &didascalia, const QString &valore, bool grassetto) {
        report::Label &a = fine.AddLabel(W - mm(80), y, mm(40), mm(4), didascalia);
        a.Font = carattere(8, grassetto);
        report::Label &b = fine.AddLabel(W - mm(40), y, mm(40), mm(4), valore);
        b.Font = carattere(8, true);
        b.Alignment = Qt::AlignRight;
        y += mm(4);
    };
    voce(QStringLiteral("IMPORTI TOTALI"), QString(), true);
    voce(QStringLiteral("Imponibile :"), report::formatNumber(tot.imponibile, m), false);
    voce(QStringLiteral("Iva :"), report::formatNumber(tot.iva, m), false);
    voce(QStringLiteral("Totale :"), report::formatNumber(tot.totale, m), false);
    if (!t.testoStandard.trimmed().isEmpty()) {
        report::RichText &testo = fine.AddRichText(0, y + mm(1), W, 1);
        // The text is converted with NOTA_IN_HTML; when that yields nothing the plain text is
        // escaped and used as is.
        const QString html = stampa::NOTA_IN_HTML(t.testoStandard);
        testo.Text = html.isEmpty() ? t.testoStandard.toHtmlEscaped() : html;
        testo.Font = carattere(8);
        testo.AutoStretch = true;
        // The rich text sits at y + 1 mm with height 1 and AutoStretch, and y advances only 2 mm
        // for it.
        y += mm(2);
    }
    // Band height is the last y plus 1 mm: 18 mm without the standard text, 20 mm with it.
    fine.Height = y + mm(1);
}

// The document's barcode on the packing list (EAN-8 of the code on 7 digits), in the room left
// for it under the heading.
void codiceABarrePacking(report::Report &r, const stampa::TestataDdt &t, const QString &segnoBarre)
{
    // Looks in the page header for the label whose caption is the marker placed by prepara, and
    // stops at the first match.
    for (const auto &e : r.PageHeader().Elements()) {
        auto *posto = dynamic_cast<report::Label *>(e.get());
        if (!posto || posto->Caption != segnoBarre)
            continue;
        // Clearing the caption keeps the marker itself from printing; the barcode goes 1 mm below
        // the label's top at x 0, 30 by 9 mm.
        posto->Caption.clear();
        report::Barcode &b =
            r.PageHeader().AddBarcode(barcode::Symbology::Ean8, 0, posto->Top + mm(1), mm(30), mm(9));
        // The code is zero-padded to seven digits, e.g. 4521 gives "0004521"; prepara calls this
        // only for codes below 10,000,000, which always fit.
        b.Text = QStringLiteral("%1").arg(t.CODICE_DOC, 7, 10, QLatin1Char('0'));
        b.ShowDigits = false;
        break;
    }
}

// The page footer: quantity, payment, parcels, carriage, who transports and signatures; on the
// packing list the courier's notes and the amounts.
void piedeDdt(report::Report &r, const stampa::TestataDdt &t, const report::RowList<stampa::RigaDdt> &righe,
              bool packing, bool valorizzato, double meta)
{
    using report::Fit;
    // Rows step by h = 3.6 mm with 3.4 mm labels that are shortened to fit; c3 splits the page
    // into three equal columns.
    const double W = r.PageWidth();
    report::Band &piede = r.PageFooter();
    piede.Frame.Top = true;
    piede.Frame.Width = 0.5;
    const double h = mm(3.6);
    const auto testo = [&piede](double x, double y, double w, const QString &c, double punti = 7,
                                bool grassetto = false, Qt::Alignment a = Qt::AlignLeft) -> report::Label & {
        report::Label &e = piede.AddLabel(x, y, w, mm(3.4), c);
        e.Font = carattere(punti, grassetto);
        e.Alignment = a;
        e.SetFit(Fit::Shorten);
        return e;
    };
    double y = mm(1);
    const double c3 = W / 3;
    // On the note the 1029 installation hides the quantity; on the packing list it does not.
    const bool quantita =
        !kVariantiDdt.attiva(packing ? VarianteDdt::SenzaQuantitaPacking : VarianteDdt::SenzaQuantitaDdt);
    if (quantita) {
        testo(0, y, mm(25), QStringLiteral("QUANTITA'"), 7, true);
        report::Expression &q = piede.AddExpression(
            mm(25), y, mm(28), mm(3.4), righe.Number([](const stampa::RigaDdt &x) { return x.QTA; }),
            QStringLiteral("#,##0.00"));
        q.Font = carattere(8, true);
        q.Alignment = Qt::AlignRight;
        q.SetFit(Fit::Free);
    }
    // Payment always shows on the packing list and, on the note, unless SenzaPagamentoDdt is
    // active; it starts at meta, the same split as the heading.
    if (!kVariantiDdt.attiva(VarianteDdt::SenzaPagamentoDdt) || packing)
        testo(meta, y, W - meta,
              (packing ? QStringLiteral("TIPO DI PAGAMENTO : ") : QStringLiteral("Pagamento : ")) +
                  t.pagamento,
              7, true);
    y += h;
    testo(0, y, c3, QStringLiteral("n° Colli : ") + t.N_COLLI);
    testo(c3, y, c3, QStringLiteral("Peso : ") + t.PESO);
    testo(2 * c3, y, c3, QStringLiteral("Porto : ") + t.PORTO);
    y += h;
    testo(0, y, 2 * c3, QStringLiteral("Aspetto esteriore dei beni : ") + t.ASPETTO);
    // Pallets appear only on the note.
    if (!packing)
        testo(2 * c3, y, c3, QStringLiteral("N° Pallets : ") + t.N_PALLETS);
    y += h;
    if (packing) {
        const stampa::TotaliDdt tot = stampa::TOTALI_DDT(t);
        const QString m = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
        // Without a found heading or with prices off, the captions still print but their values
        // are blank.
        const bool valori = t.trovata && valorizzato;
        const auto voce = [&](const QString &didascalia, double valore, bool grassetto = false) {
            testo(meta, y, mm(50), didascalia, 7, grassetto);
            testo(W - mm(35), y, mm(35), valori ? report::formatNumber(valore, m) : QString(), 8, true,
                  Qt::AlignRight)
                .SetFit(Fit::Free);
            y += h;
        };
        // The courier notes share rows with the amounts because voce advances y after each entry:
        // note 1 beside the goods amount, note 2 beside shipping, the total alone.
        testo(0, y, meta - mm(2), QStringLiteral("NOTA PER IL CORRIERE : ") + t.NOTE_C01);
        voce(QStringLiteral("IMPORTO MERCE"), tot.totale);
        testo(0, y, meta - mm(2), t.NOTE_C02);
        voce(QStringLiteral("SPESE DI SPEDIZIONE"), tot.trasportoIvato);
        // The document total is the goods total plus the VAT-inclusive transport.
        voce(QStringLiteral("TOTALE DOCUMENTO"), tot.totale + tot.trasportoIvato, true);
        testo(0, y, W, QStringLiteral("VETTORE : ") + t.vettore.value(0));
        y += h;
    } else {
        // Who transports: a box for each, "T" in the one chosen.
        testo(0, y, mm(35), QStringLiteral("Trasporto a cura del :"), 7, true);
        // Boxes start at 36 mm and step 28 mm, landing at 36, 64 and 92 mm, each with its name 4
        // mm to the right.
        double x = mm(36);
        for (const auto &[nome, scelto] : {std::pair{QStringLiteral("cedente"), t.mezzoCedente},
                                           std::pair{QStringLiteral("vettore"), t.mezzoVettore},
                                           std::pair{QStringLiteral("cessionario"), t.mezzoCessionario}}) {
            report::Shape &box = piede.AddShape(report::ShapeKind::Rectangle, x, y, mm(3.2), mm(3.2));
            box.PenWidth = 0.7;
            testo(x, y, mm(3.2), scelto ? QStringLiteral("T") : QString(), 7, true, Qt::AlignHCenter);
            testo(x + mm(4), y, mm(22), nome);
            x += mm(28);
        }
        y += h;
        testo(0, y, W, QStringLiteral("VETTORE : ") + t.vettore.value(0));
        y += h;
        testo(0, y, W, t.vettore.value(1));
        y += h + mm(2);
        testo(0, y, c3, QStringLiteral("Firma conducente ____________________"));
        testo(c3, y, c3, QStringLiteral("Firma vettore ____________________"));
        testo(2 * c3, y, c3, QStringLiteral("Firma destinatario ____________________"));
        y += h;
    }
    // Only the "admin" user sees the print's name, at the left in 5.5 pt.
    if (IMPOSTAZIONI.UTENTE_CORRENTE == QLatin1String("admin"))
        testo(0, y, W / 2,
              QStringLiteral("Nome stampa : ") +
                  (packing ? QStringLiteral("U_STAMPA_PACKING_LIST") : QStringLiteral("U_STAMPA_002")),
              5.5);
    if (!kVariantiDdt.attiva(VarianteDdt::SenzaCrediti))
        testo(W / 2, y, W / 2,
              stampa::RIGA_CREDITI(packing ? QStringLiteral("STAMPA_PACKING_LIST")
                                           : QStringLiteral("STAMPA002")),
              5.5, false, Qt::AlignRight);
    // Height is the last row's y plus one label height, so a longer layout grows the footer.
    piede.Height = y + mm(3.4);
}
} // namespace

// `packing` fixes the kind for every build of this object.
TFRM_STAMPA002::TFRM_STAMPA002(bool packing) : m_packing(packing) {}
TFRM_STAMPA002::~TFRM_STAMPA002() = default;

report::Report &TFRM_STAMPA002::QR_STAMPA002()
{
    prepara();
    return *m_report;
}

bool TFRM_STAMPA002::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

// Each call replaces m_report, so a reference returned by an earlier QR_STAMPA002 no longer refers
// to the current report; in Domanda mode each call asks the question again.
void TFRM_STAMPA002::prepara()
{
    using report::Fit;
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    const bool packing = m_packing;
    m_testata = stampa::TESTATA_DDT(COD_DOCUMENTO_STAMPA, packing);
    const stampa::TestataDdt &t = m_testata;
    report::RowList<stampa::RigaDdt> righe(stampa::RIGHE_DDT(COD_DOCUMENTO_STAMPA, t, packing));
    const Prezzi modo = prezzi(packing);
    m_valorizzato =
        modo == Prezzi::Mostrati || modo == Prezzi::PrezzoTotale ||
        (modo == Prezzi::Domanda && NOTIFICA().confirm(QStringLiteral("Vuoi stampare il ddt valorizzato ?")));
    // The left margin comes from the company's letterhead layout; meta, 52% of the width, splits
    // the left block from the recipient block and is reused in the footer.
    const stampa::Impaginazione impaginazione =
        stampa::IMPAGINAZIONE_INTESTAZIONE(t.zupcodDitta, stampa::Modulo::Ddt);
    r.Margins.setLeft(impaginazione.margineSinistro);
    const double W = r.PageWidth();
    const double meta = W * 0.52;

    report::Listing l;
    l.Title =
        packing ? QStringLiteral("Documento di spedizione") : QStringLiteral("STAMPA DOCUMENTO DI TRASPORTO");
    l.FontSize = 8;
    if (t.trovata)
        l.Company = stampa::INTESTAZIONE_DOCUMENTO(t.COD_DITTA, t.zupcodDitta, stampa::Modulo::Ddt);
    const auto riga = [](const QString &testo, double punti = 8, bool grassetto = false) {
        return report::TextLine{.Text = testo, .Size = punti, .Bold = grassetto, .Fitting = Fit::Wrap};
    };
    // The page line is a Value callback rather than fixed text, so each page prints its own
    // number.
    std::vector<report::TextLine> documento{
        riga(t.titolo, 13, true),
        riga(t.trovata ? t.codSint + QStringLiteral("  N. ") + t.numero + QStringLiteral("  del ") +
                             report::formatDate(t.data)
                       : QString(),
             10, true),
        {.Value = [&r] { return QStringLiteral("Pag. ") + QString::number(r.PageNumber()); }, .Size = 8}};
    // Title, number, date and page over the recipient, without the destination block; or at the left.
    const bool documentoADestra = !packing && kVariantiDdt.attiva(VarianteDdt::DocumentoADestra);
    // With DocumentoADestra, which never applies to the packing list, the title block moves into
    // the right column and the destination block is left out.
    std::vector<report::TextLine> sinistra = documentoADestra ? std::vector<report::TextLine>{} : documento;
    if (t.rigaLegale && t.trovata && !packing)
        sinistra.push_back(riga(QStringLiteral("D.P.R. 472 del 14.08.1996 - D.P.R. 696 del 21.12.1996"), 6));
    for (const QString &x : {t.contatti, t.rigaCodici, t.codiceFornitore, t.ordineWeb})
        if (!x.isEmpty())
            sinistra.push_back(riga(x));
    if (!t.CAUS_TRASP.isEmpty())
        sinistra.push_back(riga(QStringLiteral("Causale del trasporto : ") + t.CAUS_TRASP, 8, true));
    for (const QString &x : t.corriere)
        sinistra.push_back(riga(x));
    // Room for the packing list's barcode, under the document's lines.
    const bool codiceABarre = packing && t.trovata && t.CODICE_DOC < 10000000;
    const QString segnoBarre = QStringLiteral("\u200B");
    if (codiceABarre)
        sinistra.push_back(riga(segnoBarre, 30));
    std::vector<report::TextLine> destra = documentoADestra ? documento : std::vector<report::TextLine>{};
    destra.push_back(riga(QStringLiteral("Spett.le"), 7, true));
    destra.push_back(riga(t.RAGSOC, 10, true));
    for (const QString &x : {t.NOMINATIVO, t.FISC_INDIRIZZO, t.FISC_LUOGO})
        if (!x.isEmpty())
            destra.push_back(riga(x, 9));
    // Empty entries are removed only to decide whether the block appears; the lines printed are
    // t.destinazione as it stands.
    QStringList destinazione = t.destinazione;
    destinazione.removeAll(QString());
    if (!destinazione.isEmpty() && !documentoADestra) {
        destra.push_back(riga(
            QStringLiteral("LUOGO DI DESTINAZIONE (se diverso dall'indirizzodel cessionario) E VARIAZIONI"),
            6, true));
        for (const QString &x : std::as_const(t.destinazione))
            destra.push_back(riga(x, 9));
    }
    l.Heading = report::sideBySide(sinistra, destra, meta);

    // Turns a QString member of the line into a column value for the current row.
    const auto campo = [&righe](QString stampa::RigaDdt::*f) {
        return righe.Field([f](const stampa::RigaDdt &x) { return x.*f; });
    };
    const auto numero = [](const QString &titolo, std::function<QVariant()> valore, bool acceso = true) {
        return report::Column{.Heading = titolo,
                              .Value = std::move(valore),
                              .Longest = report::LONGEST_AMOUNT,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false,
                              .Enabled = acceso};
    };
    // The code column needs both the variant off and the letterhead layout's codice flag.
    const bool codice = !kVariantiDdt.attiva(VarianteDdt::SenzaCodice) && impaginazione.codice;
    const bool prezzoTotale = modo == Prezzi::PrezzoTotale;
    // Order matters: index 3 must stay Descrizione, because notaInDescrizione reads m_colonne[3].
    l.Columns = {
        numero(QStringLiteral("Q.tà"), campo(&stampa::RigaDdt::StQTA)),
        {.Heading = QString(),
         .Value = campo(&stampa::RigaDdt::StPezzo),
         .Width = mm(8),
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("Codice"),
         .Value = campo(&stampa::RigaDdt::CIB),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false,
         .Enabled = codice},
        {.Heading = QStringLiteral("Descrizione"),
         .Value = righe.Field([](const stampa::RigaDdt &x) {
             // The lot follows the description after two spaces.
             return x.lotto.isEmpty() ? x.DDR : x.DDR + QStringLiteral("  ") + x.lotto;
         }),
         .Width = mm(60),
         .Fitting = Fit::Wrap},
        numero(prezzoTotale ? QStringLiteral("Prezzo") : QStringLiteral("Imp. unit."),
               campo(&stampa::RigaDdt::DPREZZO), m_valorizzato),
        {.Heading = QStringLiteral("Sconti"),
         .Value = campo(&stampa::RigaDdt::sconti),
         .Width = mm(12),
         .Longest = QStringLiteral("99 - 99"),
         .Fitting = Fit::Wrap,
         .Grows = false,
         .Enabled = m_valorizzato && !prezzoTotale},
        {.Heading = QString(),
         .Value = campo(&stampa::RigaDdt::StPARZIALE),
         .Longest = QStringLiteral("= 9.999,99"),
         .Alignment = Qt::AlignRight,
         .Fitting = Fit::Free,
         .Grows = false,
         .Enabled = m_valorizzato && !prezzoTotale && kVariantiDdt.attiva(VarianteDdt::Parziale)},
        numero(prezzoTotale ? QStringLiteral("Totale") : QStringLiteral("Impon."),
               campo(&stampa::RigaDdt::DTOT_IMP), m_valorizzato),
    };
    l.RowGap = mm(0.5);
    l.FooterDate = false;
    l.FooterPage = false;
    l.Rows = righe.Feed();
    // m_nomi keeps one entry per column, empty for disabled ones, so its indices match l.Columns
    // and m_colonne.
    m_colonne = report::compose(r, l);
    m_nomi.clear();
    for (const report::Column &c : l.Columns)
        m_nomi << (c.Enabled ? c.Heading : QString());

    notaInDescrizione(r, righe, m_colonne[3]);
    // Totals print only on the note, for a found heading, when DDT_STAMPA_TOT is "S" after
    // trimming or the document's OPZ_VALORIZZATO is 2.
    if (t.trovata && !packing &&
        (IMPOSTAZIONI.DDT_STAMPA_TOT.trimmed() == QLatin1String("S") || t.OPZ_VALORIZZATO == 2))
        totaliDopoLeRighe(r, t);
    // Runs after compose because it searches the page header elements that compose built from the
    // heading.
    if (codiceABarre)
        codiceABarrePacking(r, t, segnoBarre);
    piedeDdt(r, t, righe, packing, m_valorizzato, meta);
}
