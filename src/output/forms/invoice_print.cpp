/*
 * Lays out the invoice, the deferred invoice and the fee note (parcella) as one report. prepara
 * reads the head, lines and footer through the stampa loaders, then fills a report::Listing with
 * the heading from intestazioneFattura and the columns from colonneFattura, and composes it into
 * the report. It then adds a line note under the description in the detail band, a summary band
 * for the standard text, and the page footer built by pagamentoECosti, ivaETotali and
 * trasportoENote. These three share one ScritturaPiede and stack their texts by y. Installation
 * tables and per-company variants decide which columns, captions and lines appear.
 */
#include "output/forms/invoice_print.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "output/forms/letterhead_layouts.h"
#include "platform/report/format.h"
#include "platform/report/listing.h"

using report::mm;

namespace
{

// Installations listed here print the invoice without the code column; the trailing false is the
// value for every other installation.
const installazione::Tabella<bool> kSenzaCodice{{{{1031, 1035, 1037, 1053, 1096, 1113}, true}}, false};
// The first VAT row's description prints on every page.
const installazione::Tabella<bool> kPrimaIvaOgniPagina{
    {{{1009, 1016, 1031, 1035, 1037, 1053, 1058, 1096}, true}}, false};
// The deferred invoice without the code column, on a wider left margin.
const installazione::Tabella<bool> kDifferitaSenzaCodice{{{{1031, 1053}, true}}, false};

// Every text starts from the report's default font, so only size and weight differ.
QFont carattere(double punti, bool grassetto = false)
{
    QFont f = report::defaultFont();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

enum class VarianteDitta {
    SenzaQuantita,     // no quantity total in the footer
    SenzaCodice,       // the code column's caption and column hidden
    SenzaConai,        // the footer leaves out the CONAI line
    NotaPiccola,       // the document's note in small type
    PrezzoTreDecimali, // the price column sized for three decimals
};

// The variants by the installation code of the document's company (its ZUPCOD column).
const installazione::Varianti<VarianteDitta> kVariantiDitta{
    {VarianteDitta::SenzaQuantita, {1009, 1016, 1029, 1031, 1035, 1037, 1050, 1053, 1058, 1096, 1101, 1999}},
    {VarianteDitta::SenzaCodice, {1035, 1037, 1096}},
    {VarianteDitta::SenzaConai, {1011, 1999}},
    {VarianteDitta::NotaPiccola, {1999}},
    {VarianteDitta::PrezzoTreDecimali, {1999}},
};

// Checked with attiva and no company argument, so these variants depend on the installation alone,
// unlike kVariantiDitta, which takes the company's ZUPCOD.
enum class VarianteFattura {
    DocumentoADestra,
    ParzialeDifferita,
    ScontoGrassettoDifferita,
    SenzaSconto,
    SenzaCrediti,
};

// The installation variants of the invoice, one row each.
const installazione::Varianti<VarianteFattura> kVariantiFattura{
    {VarianteFattura::DocumentoADestra, {1031, 1053}}, // title, number and date over the recipient
    {VarianteFattura::ParzialeDifferita, {1012}},      // the deferred invoice's net unit price
    {VarianteFattura::ScontoGrassettoDifferita, {1002}},
    {VarianteFattura::SenzaSconto, {1113}}, // no discount column but on the deferred invoice
    {VarianteFattura::SenzaCrediti, {1009}},
};

// The page footer of an invoice: its band, widths and the two ways it writes a text.
struct ScritturaPiede {
    // The footer band that every text below is added to.
    report::Band &piede;
    double W;
    // The x where the right half starts; prepara sets it to 52% of W.
    double meta;
    // Row pitch: each label is 3.4 mm tall, so 0.2 mm separates consecutive rows.
    double h = mm(3.6);
    double largImporto = mm(28);

    // Every footer text goes through here: a 3.4 mm box shortened to fit its width. ultima makes
    // it print on the last page only.
    report::Label &testo(double x, double y, double w, const QString &c, double punti = 7,
                         bool grassetto = false, Qt::Alignment a = Qt::AlignLeft, bool ultima = false) const
    {
        report::Label &e = piede.AddLabel(x, y, w, mm(3.4), c);
        e.Font = carattere(punti, grassetto);
        e.Alignment = a;
        e.SetFit(report::Fit::Shorten);
        e.LastPageOnly = ultima;
        return e;
    }
    void cifra(double x, double y, const QString &c, bool grassetto = false, bool ultima = false) const
    {
        // x is the right edge, and the box spans largImporto to its left: with x = 64 mm and the
        // default 28 mm, it covers 36 to 64 mm. Free fitting replaces the Shorten that testo sets.
        testo(x - largImporto, y, largImporto, c, 8, grassetto, Qt::AlignRight, ultima)
            .SetFit(report::Fit::Free);
    }
};

// Payment, bank and due dates on the left; costs and the total quantity on the right.
void pagamentoECosti(const ScritturaPiede &s, const stampa::TestataFattura &t, const stampa::PiedeFattura &p,
                     const report::RowList<stampa::RigaFattura> &righe, bool differita, bool parcella)
{
    using report::Fit;
    report::Band &piede = s.piede;
    const double W = s.W, meta = s.meta, h = s.h, largImporto = s.largImporto;
    const auto testo = [&s](auto &&...a) -> report::Label & {
        return s.testo(std::forward<decltype(a)>(a)...);
    };
    double y = mm(1);
    testo(0, y, meta, QStringLiteral("  MODALITA' DI PAGAMENTO"), 7, true);
    // The payment code's text comes first only when a payment code is set: with COD_PAGAMENTO 0
    // the line is just PAGAMENTO followed by PAGAMENTO2. The trim below drops spaces left by empty
    // parts.
    QString pagamento =
        (t.COD_PAGAMENTO != 0 ? t.PAGAMENTO1 + QLatin1Char(' ') : QString()) + t.PAGAMENTO + t.PAGAMENTO2;
    testo(0, y + h, meta - mm(2), pagamento.trimmed(), 8, true);
    QStringList banca = p.banca;
    // The company's own bank replaces the loaded bank lines only when the footer asks for it, the
    // head's company was found, and BANCA01 is not empty.
    if (p.bancheDitta && t.trovata) {
        const QHash<QString, QString> d = LEGGI_DATI_DITTA(t.COD_DITTA);
        if (!d.value(QStringLiteral("BANCA01")).isEmpty())
            banca = {d.value(QStringLiteral("BANCA01")), d.value(QStringLiteral("BANCA02"))};
    }
    // At most three bank lines, on rows 2 to 4 below the caption, so they end before the due dates
    // on rows 5 and 6.
    for (int i = 0; i < banca.size() && i < 3; ++i)
        testo(0, y + (2 + i) * h, meta - mm(2), banca.at(i), 7);
    testo(0, y + 5 * h, meta - mm(2), p.scadenza1, 7);
    testo(0, y + 6 * h, meta - mm(2), p.scadenza2, 7);

    // The right column restarts at the top of the footer, and each costo call moves it down one
    // row.
    double yd = y;
    const auto costo = [&](const QString &didascalia, const QString &valore) {
        testo(meta, yd, W - meta - largImporto, didascalia, 7);
        // The amount box is 40 mm wider than largImporto and right-aligned, ending at W like the
        // totals.
        testo(W - largImporto - mm(40), yd, mm(40) + largImporto, valore, 8, false, Qt::AlignRight)
            .SetFit(Fit::Free);
        yd += h;
    };
    // Row order: goods total only on the deferred invoice; then transport, collection, sundry
    // costs and the bollo caption, none of them on the fee note; then the withholding caption on
    // any form.
    if (differita)
        costo(QStringLiteral("  Totale imponibile merce"), p.totaleMerce);
    if (!parcella) {
        costo(QStringLiteral("  Spese di trasporto"), p.trasporto);
        costo(differita ? p.incassoDidascalia : QStringLiteral("  Spese d'incasso"), p.incasso);
        costo(p.varieDidascalia.isEmpty() ? QStringLiteral("  Spese Varie") : p.varieDidascalia, p.varie);
        if (!p.bollo.isEmpty())
            costo(p.bollo, QString());
    }
    if (!p.ritenuta.isEmpty())
        costo(p.ritenuta, QString());
    // The total quantity shows on the invoice and the deferred invoice unless the company variant
    // SenzaQuantita is active.
    if (!parcella && !kVariantiDitta.attiva(VarianteDitta::SenzaQuantita, t.zupcodDitta)) {
        testo(meta, yd, mm(40), QStringLiteral("Q.tà complessiva"), 7);
        report::Expression &qta =
            piede.AddExpression(W - largImporto, yd, largImporto, mm(3.4),
                                righe.Number([](const stampa::RigaFattura &x) { return x.quantita; }));
        qta.Font = carattere(8, true);
        qta.Alignment = Qt::AlignRight;
        qta.SetFit(Fit::Free);
    }
}

// The VAT detail on the left, the totals on the right: last page only. Gives the height below.
double ivaETotali(const ScritturaPiede &s, const stampa::TestataFattura &t, const stampa::PiedeFattura &p,
                  bool differita, bool parcella)
{
    using report::Fit;
    report::Band &piede = s.piede;
    const double W = s.W, meta = s.meta, h = s.h, largImporto = s.largImporto;
    const auto testo = [&s](auto &&...a) -> report::Label & {
        return s.testo(std::forward<decltype(a)>(a)...);
    };
    const auto cifra = [&s](auto &&...a) { s.cifra(std::forward<decltype(a)>(a)...); };
    double y = mm(1);
    // The VAT block starts below the left column's seven rows: 1 + 7 × 3.6 + 1 = 27.2 mm.
    y += 7 * h + mm(1);
    piede.AddShape(report::ShapeKind::HorizontalLine, 0, y - mm(0.5), W, 1).PenWidth = 0.5;
    // Right edges of the taxable and VAT amounts; the taxable box, for example, spans 36 to 64 mm.
    const double xImp = mm(64), xIva = mm(86);
    testo(0, y, mm(55), QStringLiteral("Dettaglio IVA"), 7, true);
    testo(xImp - largImporto, y, largImporto, QStringLiteral("Imponibile"), 7, true, Qt::AlignRight);
    testo(xIva - largImporto, y, largImporto, QStringLiteral("IVA"), 7, true, Qt::AlignRight);
    for (int i = 0; i < p.righeIva.size(); ++i) {
        const stampa::RigaIva &v = p.righeIva.at(i);
        const double yy = y + (1 + i) * h;
        // Each description prints on the last page only, except the first row's when
        // kPrimaIvaOgniPagina holds for this installation. Amounts and nature always print on the
        // last page only.
        testo(0, yy, xImp - largImporto - mm(1), v.descrizione, 7, false, Qt::AlignLeft,
              !(i == 0 && kPrimaIvaOgniPagina.valore()));
        cifra(xImp, yy, v.imponibile, false, true);
        cifra(xIva, yy, v.iva, false, true);
        testo(xIva + mm(1), yy, meta - xIva - mm(2), v.natura, 7, false, Qt::AlignLeft, true);
    }
    // The totals start level with the VAT caption, in the right half.
    double yt = y;
    const auto totale = [&](const QString &didascalia, const QString &valore, bool grande = false) {
        // The document's total in larger type, in a taller box.
        const double alto = grande ? mm(4.6) : mm(3.4);
        // The large row uses 9 pt and 10 pt type in a 4.6 mm box and advances 1.3 × 3.6 = 4.68 mm
        // instead of 3.6.
        testo(meta, yt, W - meta - largImporto, didascalia, grande ? 9 : 7, grande).Height = alto;
        report::Label &somma =
            testo(W - largImporto, yt, largImporto, valore, grande ? 10 : 8, true, Qt::AlignRight, true);
        somma.SetFit(Fit::Free);
        somma.Height = alto;
        yt += grande ? h * 1.3 : h;
    };
    if (parcella) {
        totale(QStringLiteral("Onorario professionale :"), p.onorari);
        totale(p.speseGeneraliDidascalia.isEmpty() ? QStringLiteral("Spese generali")
                                                   : p.speseGeneraliDidascalia,
               p.speseGenerali);
        totale(p.contributoDidascalia.isEmpty() ? QStringLiteral("Contributo cassa di appartenenza :")
                                                : p.contributoDidascalia,
               p.contributo);
        totale(QStringLiteral("TOTALE IMOPONIBILE :"), p.imponibile);
        totale(QStringLiteral("TOTALE IVA 22% :"), p.iva);
        totale(QStringLiteral("TOTALE COMPLESSIVO :"), p.totaleComplessivo);
        totale(QStringLiteral("TOTALE DOCUMENTO s.e.o."), p.totale, true);
    } else if (differita) {
        // With no transport, collection or sundry costs charged, the taxable amount is captioned
        // as the total; otherwise as the overall figure.
        totale(t.SPT == 0 && t.SP_INCASSO == 0 && t.SP_VARIE == 0
                   ? QStringLiteral("TOTALE IMPONIBILE :")
                   : QStringLiteral("Complessivo IMPONIBILE :"),
               p.imponibile);
        totale(QStringLiteral("Complessivo IVA :"), p.iva);
        totale(QStringLiteral("TOTALE DOCUMENTO :"), p.totale, true);
    } else {
        totale(QStringLiteral("Complessivo IMPONIBILE"), p.imponibile);
        totale(QStringLiteral("Complessivo IVA"), p.iva);
        totale(p.totaleDidascalia, p.totale, true);
    }
    // The next block starts after whichever is lower: the VAT table, given the caption plus four
    // rows, or the totals. An invoice's three totals end at y + 3.3 h, so y + 5 h wins; the fee
    // note's seven end at y + 7.3 h and push it down.
    y = std::max(y + 5 * h, yt) + mm(1);
    // Only the deferred invoice prints the footer note here, on the last page.
    if (differita && !p.nota.isEmpty()) {
        testo(0, y, W, p.nota, 7, false, Qt::AlignLeft, true);
        y += h;
    }
    return y;
}

// Transport data, carrier and signatures (not on the fee note), then the fixed notes.
void trasportoENote(const ScritturaPiede &s, const stampa::TestataFattura &t, double y, bool differita,
                    bool parcella)
{
    using report::Fit;
    report::Band &piede = s.piede;
    const double W = s.W, h = s.h;
    const auto testo = [&s](auto &&...a) -> report::Label & {
        return s.testo(std::forward<decltype(a)>(a)...);
    };
    // Four rows, not on the fee note: parcels, weight and appearance in thirds of W, then the
    // carrier, then the signatures, then one blank row.
    if (!parcella) {
        piede.AddShape(report::ShapeKind::HorizontalLine, 0, y - mm(0.5), W, 1).PenWidth = 0.5;
        const double c = W / 3;
        testo(0, y, c, QStringLiteral("  n° Colli ") + t.N_COLLI, 7);
        testo(c, y, c, QStringLiteral("  Peso ") + t.PESO, 7);
        testo(2 * c, y, c, QStringLiteral("  aspetto esteriore dei beni ") + t.ASPETTO, 7);
        testo(0, y + h, W, QStringLiteral("   VETTORE : ") + t.vettore, 7);
        testo(0, y + 2 * h, c, QStringLiteral("   FIRMA DESTINATARIO"), 7);
        testo(c, y + 2 * h, c, QStringLiteral("   FIRMA CONDUCENTE"), 7);
        y += 4 * h;
    }
    // These fixed notes pass no ultima flag, so they print in the footer of every page.
    testo(0, y, mm(20), QStringLiteral("(S.E.&O.)"), 6);
    if (!kVariantiDitta.attiva(VarianteDitta::SenzaConai, t.zupcodDitta))
        testo(mm(22), y, W / 2, QStringLiteral("Contributo CONAI assolto ove dovuto"), 6);
    y += h;
    testo(0, y, W,
          QStringLiteral(
              "Informativa sul trattamento dei dati personali: i dati del destinatario sono trattati "
              "per la sola esecuzione del contratto e degli obblighi di legge,"),
          5.5);
    testo(0, y + mm(2.6), W,
          QStringLiteral("nel rispetto del Regolamento UE 2016/679; l'interessato può esercitare i diritti "
                         "previsti dagli articoli 15-22 rivolgendosi al titolare del trattamento."),
          5.5);
    y += mm(5.4);
    // The credits line is left out only on a form that is not deferred, when the installation has
    // SenzaCrediti. The form picks its text: STAMPA009 for the fee note, STAMPA004 for the
    // deferred invoice, STAMPA001 otherwise.
    if (differita || !kVariantiFattura.attiva(VarianteFattura::SenzaCrediti))
        testo(0, y, W,
              stampa::RIGA_CREDITI(parcella    ? QStringLiteral("STAMPA009")
                                   : differita ? QStringLiteral("STAMPA004")
                                               : QStringLiteral("STAMPA001")),
              5.5);
    // The footer's height follows its content, 3.4 mm past the last row.
    piede.Height = y + mm(3.4);
}

} // namespace

TFRM_STAMPA001::TFRM_STAMPA001(bool parcella) : m_parcella(parcella) {}
TFRM_STAMPA001::~TFRM_STAMPA001() = default;

// Each call rebuilds the report, so references taken from an earlier call die with the report they
// pointed into.
report::Report &TFRM_STAMPA001::QR_STAMPA001()
{
    prepara();
    return *m_report;
}

bool TFRM_STAMPA001::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

namespace
{

// The heading: the document on the left, the recipient and the destination on the right (the
// document over the recipient where the installation wants it), then the document's note.
std::vector<report::TextLine> intestazioneFattura(const stampa::TestataFattura &t, bool differita,
                                                  report::Report &r, double meta)
{
    using report::Fit;
    // A heading line, 8 pt regular unless stated.
    const auto riga = [](const QString &testo, double punti = 8, bool grassetto = false) {
        return report::TextLine{.Text = testo, .Size = punti, .Bold = grassetto};
    };
    // The page line is a Value, evaluated from r.PageNumber() as each page prints, so every page
    // shows its own number.
    std::vector<report::TextLine> documento{
        riga(t.TITOLO, 13, true),
        riga(t.NUMERO.isEmpty()
                 ? QString()
                 : QStringLiteral("N. ") + t.NUMERO + QStringLiteral("  del ") + report::formatDate(t.MDATA),
             10, true),
        {.Value = [&r] { return QStringLiteral("Pag. ") + QString::number(r.PageNumber()); }, .Size = 8}};
    // Title, number, date and page over the recipient, or at the left.
    const bool documentoADestra = !differita && kVariantiFattura.attiva(VarianteFattura::DocumentoADestra);
    // When the document block goes to the right, the left stack starts empty; either way the block
    // appears once.
    std::vector<report::TextLine> sinistra = documentoADestra ? std::vector<report::TextLine>{} : documento;
    // An SDI field that is not filled prints as a blank rule.
    const auto segnaposto = [](const QString &v) {
        return v.isEmpty() ? QStringLiteral("________________") : v;
    };
    // Empty entries are dropped so absent codes leave no gaps. The SDI lines always print because
    // they carry captions. Contacts and the codes line are left out on the deferred invoice.
    for (const QString &testo :
         {differita ? QString() : t.contatti,
          differita || t.rigaCodici.trimmed().isEmpty() ? QString() : t.rigaCodici,
          t.CF.isEmpty() ? QString() : QStringLiteral("C.F. : ") + t.CF,
          t.PIVA.isEmpty() ? QString() : QStringLiteral("P.IVA : ") + t.PIVA, t.rigaPA,
          QStringLiteral("Ricevuta di consegna S.D.I. n° : ") + segnaposto(t.sdiIdentificativo),
          QStringLiteral("del : ") + segnaposto(t.sdiData),
          QStringLiteral("Nome file XML : ") + segnaposto(t.sdiFile),
          t.codiceEdi.isEmpty() ? QString() : QStringLiteral("Cod E.D.I.  : ") + t.codiceEdi})
        if (!testo.isEmpty())
            sinistra.push_back(riga(testo, 8));
    std::vector<report::TextLine> destra = documentoADestra ? documento : std::vector<report::TextLine>{};
    destra.push_back(riga(QStringLiteral("Spett.le"), 7, true));
    if (differita) {
        // The recipient, and the reference block where the installation prints it.
        for (qsizetype i = 0; i < t.destinatario.size(); ++i)
            destra.push_back(i == 0 ? riga(t.destinatario.at(i), 10, true) : riga(t.destinatario.at(i), 9));
        if (!t.riferimento.isEmpty()) {
            destra.push_back(riga(QStringLiteral("  RIFERIMENTO"), 7, true));
            for (const QString &testo : t.riferimento)
                destra.push_back(riga(testo, 9));
        }
    } else {
        destra.push_back(riga(t.RAGSOC, 10, true));
        for (const QString &testo : {t.NOMINATIVO, t.FINDIRIZZO, t.FCITTA})
            if (!testo.isEmpty())
                destra.push_back(riga(testo, 9));
    }
    // The delivery destination is listed only on a form that is not deferred, when
    // spostaDestinatario is false and a destination exists.
    if (!differita && !t.spostaDestinatario && !t.destinazione.isEmpty()) {
        destra.push_back(riga(QStringLiteral("Destinazione merce :"), 7, true));
        for (const QString &testo : t.destinazione)
            destra.push_back(riga(testo, 9));
    }
    for (auto &x : sinistra)
        x.Fitting = Fit::Wrap;
    for (auto &x : destra)
        x.Fitting = Fit::Wrap;
    std::vector<report::TextLine> intestazione = report::sideBySide(sinistra, destra, meta);
    // The note runs after both columns; 5 pt under the company variant NotaPiccola, 8 pt
    // otherwise.
    if (!t.NOTA_DOCUMENTO.isEmpty())
        intestazione.push_back(
            riga(t.NOTA_DOCUMENTO, kVariantiDitta.attiva(VarianteDitta::NotaPiccola, t.zupcodDitta) ? 5 : 8));
    return intestazione;
}

// The columns of the lines: description, VAT and amount on a fee note; code, description,
// quantity, unit, price, net price, discount, VAT and amount on an invoice, as the installation
// and the company show them.
std::vector<report::Column> colonneFattura(report::RowList<stampa::RigaFattura> &righe,
                                           const stampa::TestataFattura &t,
                                           const stampa::Impaginazione &impaginazione, bool differita,
                                           bool parcella)
{
    using report::Fit;
    // Numeric columns: right-aligned, Free fitting and no growth, with their width taken from the
    // longest sample piu.
    const auto numero = [](const QString &titolo, std::function<QVariant()> valore, const QString &piu) {
        return report::Column{.Heading = titolo,
                              .Value = std::move(valore),
                              .Longest = piu,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    // Every text column reads through campo, so a line with colonne false gives empty cells in all
    // of them.
    const auto campo = [&righe](QString stampa::RigaFattura::*f) {
        return righe.Field([f](const stampa::RigaFattura &x) { return x.colonne ? x.*f : QString(); });
    };
    report::Column descrizione{.Heading = QStringLiteral("Descrizione"),
                               .Value = campo(&stampa::RigaFattura::DDESCRIZIONE),
                               .Width = mm(60),
                               .Fitting = Fit::Wrap};
    report::Column iva{.Heading = QStringLiteral("IVA (%)"),
                       .Value = campo(&stampa::RigaFattura::DDESCR_IVA),
                       .Width = mm(24),
                       .Fitting = Fit::Wrap,
                       .Grows = false};
    report::Column importo =
        numero(QStringLiteral("Importo"), campo(&stampa::RigaFattura::DTOTIMPORIGA), report::LONGEST_AMOUNT);
    // The fee note has three columns with the description first; prepara relies on this ordering
    // for colDescrizione.
    if (parcella)
        return {descrizione, iva, importo};
    // The code column needs impaginazione.codice on every form: deferred, unless
    // kDifferitaSenzaCodice; otherwise also unless kSenzaCodice or the company's SenzaCodice. The
    // price is sized for three decimals only on a non-deferred invoice under PrezzoTreDecimali.
    // The discount column shows on every deferred invoice, and elsewhere unless SenzaSconto is
    // active.
    return {{.Heading = QStringLiteral("Codice"),
             .Value = campo(&stampa::RigaFattura::StCodice),
             .Longest = report::LONGEST_EAN,
             .Fitting = Fit::Wrap,
             .Grows = false,
             .Enabled = differita ? !kDifferitaSenzaCodice.valore() && impaginazione.codice
                                  : !kSenzaCodice.valore() && impaginazione.codice &&
                                        !kVariantiDitta.attiva(VarianteDitta::SenzaCodice, t.zupcodDitta)},
            descrizione,
            numero(QStringLiteral("Q.tà"), campo(&stampa::RigaFattura::DQTA), report::LONGEST_QUANTITY),
            {.Heading = QString(),
             .Value = campo(&stampa::RigaFattura::s_unita),
             .Width = mm(8),
             .Fitting = Fit::Wrap,
             .Grows = false},
            numero(QStringLiteral("Prezzo"), campo(&stampa::RigaFattura::DPREZZOUNITARIO),
                   !differita && kVariantiDitta.attiva(VarianteDitta::PrezzoTreDecimali, t.zupcodDitta)
                       ? QStringLiteral("99.999.999,999")
                       : report::LONGEST_AMOUNT),
            // The net unit price of a discounted line (deferred invoice of installation 1012).
            {.Value = campo(&stampa::RigaFattura::StParziale),
             .Longest = QStringLiteral("= ") + report::LONGEST_AMOUNT,
             .Alignment = Qt::AlignRight,
             .Fitting = Fit::Free,
             .Grows = false,
             .Enabled = differita && kVariantiFattura.attiva(VarianteFattura::ParzialeDifferita)},
            {.Heading = QStringLiteral("Sc%"),
             .Value = campo(&stampa::RigaFattura::StSconto),
             .Width = mm(10),
             .Longest = QStringLiteral("99,99"),
             .Fitting = Fit::Wrap,
             .Grows = false,
             .Bold = differita && kVariantiFattura.attiva(VarianteFattura::ScontoGrassettoDifferita),
             .Enabled = differita || !kVariantiFattura.attiva(VarianteFattura::SenzaSconto)},
            iva,
            importo};
}

} // namespace

void TFRM_STAMPA001::prepara()
{
    // A new report on each call: head, lines and footer are reloaded, so a changed document prints
    // as it now stands.
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    const bool parcella = m_parcella;
    // The head is read first because the line and footer loaders take it as input. m_testata and
    // m_piede stay on the object, so t and p remain valid after prepara returns.
    m_testata = m_differita ? stampa::TESTATA_FATTURA_DIFFERITA(COD_DOCUMENTO_STAMPA)
                            : stampa::TESTATA_FATTURA(COD_DOCUMENTO_STAMPA, parcella);
    const stampa::TestataFattura &t = m_testata;
    report::RowList<stampa::RigaFattura> righe(
        m_differita ? stampa::RIGHE_FATTURA_DIFFERITA(COD_DOCUMENTO_STAMPA, t)
                    : stampa::RIGHE_FATTURA(COD_DOCUMENTO_STAMPA, t, parcella));
    m_piede = m_differita ? stampa::PIEDE_FATTURA_DIFFERITA(t) : stampa::PIEDE_FATTURA(t, parcella);
    const stampa::PiedeFattura &p = m_piede;
    const stampa::Modulo modulo = parcella      ? stampa::Modulo::Parcella
                                  : m_differita ? stampa::Modulo::Differita
                                                : stampa::Modulo::Fattura;
    // The layout comes from the company's installation code and the form; its left margin applies
    // to every form except the case below.
    const stampa::Impaginazione impaginazione = stampa::IMPAGINAZIONE_INTESTAZIONE(t.zupcodDitta, modulo);
    r.Margins.setLeft(impaginazione.margineSinistro);
    // The deferred invoice of kDifferitaSenzaCodice installations overrides that margin with 15.
    if (m_differita && kDifferitaSenzaCodice.valore())
        r.Margins.setLeft(15);
    const double W = r.PageWidth();
    // The split between halves: a 190 mm page puts meta at 98.8 mm.
    const double meta = W * 0.52;

    report::Listing l;
    l.Title = parcella      ? QStringLiteral("Stampa documento PARCELLA")
              : m_differita ? QStringLiteral("Stampa documento FATTURA DIFFERITA")
                            : QStringLiteral("Stampa documento FATTURA");
    l.FontSize = 8;
    // The letterhead is filled only when the head's company was found.
    if (t.trovata)
        l.Company = stampa::INTESTAZIONE_DOCUMENTO(t.COD_DITTA, t.zupcodDitta, modulo);

    l.Heading = intestazioneFattura(t, m_differita, r, meta);
    l.Columns = colonneFattura(righe, t, impaginazione, m_differita, parcella);
    if (m_differita) {
        // One heading per delivery note: its short code, number and date, then its remark.
        report::GroupLevel g;
        // The group key and the bold header both read gruppo, with riferimento in 7 pt italic
        // beneath.
        g.Key = righe.Field([](const stampa::RigaFattura &x) { return x.gruppo; });
        g.Header = {
            {.Value = righe.Text([](const stampa::RigaFattura &x) { return x.gruppo; }), .Bold = true},
            {.Value = righe.Text([](const stampa::RigaFattura &x) { return x.riferimento; }),
             .Size = 7,
             .Italic = true}};
        l.Groups = {g};
    }
    l.RowGap = mm(0.5);
    l.FooterDate = false;
    l.FooterPage = false;
    l.Rows = righe.Feed();
    // compose returns each column's box. m_colonne and m_nomi keep them for Colonne() and
    // ColonneNomi(), with an empty name for a hidden column so positions match l.Columns.
    const std::vector<report::ColumnBox> caselle = report::compose(r, l);
    m_colonne = caselle;
    m_nomi.clear();
    for (const report::Column &c : l.Columns)
        m_nomi << (c.Enabled ? c.Heading : QString());

    // The line note under the description.
    const std::size_t colDescrizione = parcella ? 0 : 1;
    {
        report::Band &dettaglio = r.Detail();
        // The note starts at the row's height less the gap, just below a single-line row, and its
        // 1-unit height grows through AutoStretch.
        const double sopra = dettaglio.Height - l.RowGap;
        report::RichText &nota =
            dettaglio.AddRichText(caselle[colDescrizione].Left, sopra, caselle[colDescrizione].Width, 1);
        nota.Font = carattere(8);
        nota.AutoStretch = true;
        report::RichText *n = &nota;
        // The note goes under the description as wrapped.
        report::Element *testoDescrizione = nullptr;
        // Looks for the description's text at the description column's left edge on the row's top;
        // if several match the last one wins, and with none the note stays at sopra.
        for (const auto &e : dettaglio.Elements())
            if (e.get() != n && e->Left == caselle[colDescrizione].Left && e->Top == 0)
                testoDescrizione = e.get();
        // Any earlier BeforePrint is kept and run first. righe is captured by value, and righe->
        // gives the line fed to this band.
        dettaglio.BeforePrint = [previous = dettaglio.BeforePrint, righe, n, testoDescrizione,
                                 sopra](report::Band &band, bool &print) {
            if (previous)
                previous(band, print);
            n->Text = righe->nota;
            n->Enabled = !n->Text.isEmpty();
            // notaInAlto puts the note at the top. Otherwise it goes below the description's
            // printed height, never above sopra: a description printing 9 mm tall with sopra at 4
            // mm puts the note at 9 mm.
            n->Top = righe->notaInAlto  ? 0
                     : testoDescrizione ? std::max(sopra, testoDescrizione->PrintHeight())
                                        : sopra;
            // A line with stampata false is skipped, note included; print is only ever set to
            // false here, never back to true.
            if (!righe->stampata)
                print = false;
        };
    }
    // The standard text after the last line.
    if (!t.testoStandard.trimmed().isEmpty()) {
        report::Band &fine = r.Summary();
        report::RichText &testo = fine.AddRichText(0, mm(1), W, 1);
        const QString html = stampa::NOTA_IN_HTML(t.testoStandard);
        // When NOTA_IN_HTML yields nothing, the raw text is escaped, so a character such as <
        // prints as typed instead of as markup.
        testo.Text = html.isEmpty() ? t.testoStandard.toHtmlEscaped() : html;
        testo.Font = carattere(8);
        testo.AutoStretch = true;
        // A 2 mm band that the text's AutoStretch enlarges.
        fine.Height = mm(2);
    }

    // The page footer.
    report::Band &piede = r.PageFooter();
    piede.Frame.Top = true;
    piede.Frame.Width = 0.5;
    const ScritturaPiede scrittura{.piede = piede, .W = W, .meta = meta};
    pagamentoECosti(scrittura, t, p, righe, m_differita, parcella);
    // ivaETotali runs first because trasportoENote starts at the y it returns.
    trasportoENote(scrittura, t, ivaETotali(scrittura, t, p, m_differita, parcella), m_differita, parcella);
}
