/*
 * Builds, for one pupil's booking, either the reservation sheet or the delivery sheet as a report.
 * Every public entry point calls prepara, which throws away any earlier report and rebuilds it
 * from the database using COD_ALUNNO, CLASSE_PRENOTAZIONE, INTESTAZIONE and ACCONTO, so these
 * fields must be set before the call. prepara describes the page as a listing (letterhead, heading
 * lines, columns, groups by booking state) and composes it into the report. On the reservation
 * sheet only, piedePrenotazione then adds a page footer whose figures are worked out just before
 * each footer prints. A hook shared by every instance can adjust the printer settings before each
 * Print.
 */
#include "reservations/forms/reservation_slips_print.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"
#include "core/ui/print_letterhead.h"
#include "platform/db/database.h"
#include "platform/report/listing.h"
#include "reservations/reservation_card.h"
#include "reservations/reservation_slips.h"

using report::mm;

namespace
{

// Function-local static, so one hook is shared by every sheet and survives between sheets; while
// it is empty, Print leaves the printer settings as the new report made them.
std::function<void(report::PrinterSettings &)> &stampante()
{
    static std::function<void(report::PrinterSettings &)> s;
    return s;
}

// The sheet's code label: the serving number in large type where the installation asks for it.
const installazione::Tabella<bool> kCodiceInterno{{{{1017, 1096, 1100}, true}}, false};
// Whether the booking is printed with its values is asked once a page.
const installazione::Tabella<bool> kValorizzataChiesta{{{{1073}, true}}, false};

QString importo(double v)
{
    // Falls back to the "#,##0.00" mask when the FORMATO_IMPORTI setting is empty.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

QFont carattere(double punti, bool grassetto = false)
{
    // Arial at a fractional point size, bold only on request.
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

} // namespace

void IMPOSTA_STAMPANTE_STPRENOTAZIONE(std::function<void(report::PrinterSettings &)> s)
{
    // The hook applies to every later Print of any sheet; passing an empty function restores the
    // default printer.
    stampante() = std::move(s);
}

// m_consegna is fixed here and chooses the delivery layout (true) or the reservation layout
// (false) for every later rebuild.
TFRM_STPRENOTAZIONE::TFRM_STPRENOTAZIONE(bool consegna) : m_consegna(consegna) {}

TFRM_STPRENOTAZIONE::~TFRM_STPRENOTAZIONE() = default;

// Rebuilds on each call, so the returned reference stays valid only until the next call on this
// object that rebuilds the report.
report::Report &TFRM_STPRENOTAZIONE::QR_STPRENOTAZIONE()
{
    prepara();
    return *m_report;
}

void TFRM_STPRENOTAZIONE::Preview()
{
    prepara();
    SERVIZI().stampaReport(*m_report, false);
}

bool TFRM_STPRENOTAZIONE::Print()
{
    // The hook runs after the rebuild so that it adjusts the fresh report's printer, not one that
    // is about to be replaced.
    prepara();
    if (stampante())
        stampante()(m_report->Printer);
    return m_report->Print();
}

bool TFRM_STPRENOTAZIONE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STPRENOTAZIONE::prepara()
{
    // Replacing m_report destroys any report built by an earlier call, together with its bands and
    // labels.
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    // The rows for this pupil; on the delivery sheet only the titles still to collect are loaded.
    report::RowList<RIGA_STPRENOTAZIONE> righe(RIGHE_STPRENOTAZIONE(db, COD_ALUNNO, m_consegna));
    const SCUOLA_STPRENOTAZIONE scuola = LEGGI_SCUOLA_STPRENOTAZIONE(db, CLASSE_PRENOTAZIONE);
    const double w = r.PageWidth();
    const bool consegna = m_consegna;
    // Barcodes appear only on the reservation sheet and only when the SCUO_BARCODE setting is
    // exactly "S".
    const bool barre = !consegna && IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    using report::Fit;

    report::Listing l;
    l.Title = consegna ? QStringLiteral("Stampa consegna") : QStringLiteral("Stampa prenotazione");
    l.FontSize = 7;
    // Letterhead: the delivery sheet has only the name.
    l.Company = consegna ? INTESTAZIONE_STAMPA("RAGSOC", {})
                         : INTESTAZIONE_STAMPA("RAGSOC", {"FINDIRIZZO", "FISC_02", "S_TFX"}, true);
    l.Company.NameSize = 14;
    l.Company.LineSize = 10;
    // The pupil, the serving number or code, the school and the class.
    if (!consegna && kCodiceInterno.valore(IMPOSTAZIONI.ZUPCOD)) {
        // The large serving number replaces the plain "Codice :" line below: the two conditions
        // are opposite, so the reservation sheet gets exactly one of them and the delivery sheet
        // neither; it starts at 60% of the page width.
        SCH_ANAGRAFICA alunno;
        CARICA_ANAGRAFICA_DA_DATABASE(COD_ALUNNO, false, alunno);
        l.Heading.push_back({.Text = alunno.COD_INTERNO,
                             .Size = 55,
                             .Bold = true,
                             .Indent = w * 0.6,
                             .Fitting = Fit::Shorten});
    }
    l.Heading.push_back(
        {.Text = QStringLiteral("Nominativo prenotante : ") + INTESTAZIONE, .Size = 10, .Bold = true});
    if (!consegna && !kCodiceInterno.valore(IMPOSTAZIONI.ZUPCOD))
        l.Heading.push_back({.Text = QStringLiteral("Codice :") + QString::number(COD_ALUNNO), .Size = 10});
    l.Heading.push_back({.Text = QStringLiteral("Scuola : ") + scuola.TIPO + QLatin1Char(' ') +
                                 scuola.NOMINATIVO + QLatin1Char(' ') + scuola.Luogo,
                         .Size = 10});
    l.Heading.push_back({.Text = QStringLiteral("classe : ") + scuola.StClasse, .Size = 10});

    // The code, or the barcode when the sheet prints one; the title with author and subject.
    const auto conBarre = [barre](const RIGA_STPRENOTAZIONE &x) {
        // A row shows its barcode only when the sheet prints barcodes and the row has a unit
        // barcode; otherwise it falls back to the text code.
        return barre && !x.CODBAR_UNITARIO.isEmpty();
    };
    // Number columns are right-aligned, do not grow, and are sized from the longest sample text
    // given.
    const auto numero = [](const QString &titolo, std::function<QVariant()> valore, const QString &longest) {
        return report::Column{.Heading = titolo,
                              .Value = std::move(valore),
                              .Longest = longest,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    // The first two columns are complementary: for each row exactly one of the text code and the
    // barcode is non-empty, and the barcode column is disabled unless barcodes are on.
    l.Columns = {
        {.Heading = QStringLiteral("Codice"),
         .Value = righe.Field([conBarre](const auto &x) { return conBarre(x) ? QString() : x.StCodice; }),
         .Width = barre ? mm(28) : 0,
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Shorten,
         .Grows = false},
        {.Value =
             righe.Field([conBarre](const auto &x) { return conBarre(x) ? x.CODBAR_UNITARIO : QString(); }),
         .Under = true,
         .Barcode = true,
         .BarcodeHeight = 26,
         .Enabled = barre},
        {.Heading = QStringLiteral("Titolo / volume / autore / materia"),
         .Value = righe.Field([](const auto &x) { return x.TITOLO; }),
         .Width = mm(70)},
        {.Value = righe.Field([](const auto &x) {
             // The subject is joined with " - " only when present: LINEA "Vol. 1" with DMATERIA
             // "Storia" gives "Vol. 1 - Storia".
             return x.DMATERIA.isEmpty() ? x.LINEA : x.LINEA + QStringLiteral(" - ") + x.DMATERIA;
         }),
         .Under = true},
        {.Heading = QStringLiteral("Editore"),
         .Value = righe.Field([](const auto &x) { return x.EDITORE; }),
         .Width = mm(28)},
    };
    if (consegna) {
        // "IN ORDINE", "CONSEGNARE" or "P : " and the copies in stock: the widest is a word.
        l.Columns.push_back(numero(QStringLiteral("Q.tà da ritirare"),
                                   righe.Field([](const auto &x) { return x.QD; }),
                                   QStringLiteral("CONSEGNARE")));
    } else {
        // 'g' with 12 significant digits drops trailing zeros, so a quantity of 3.0 prints as "3"
        // and 2.5 as "2.5".
        l.Columns.push_back(numero(QStringLiteral("QP(*)"),
                                   righe.Field([](const auto &x) { return QString::number(x.QTA, 'g', 12); }),
                                   QStringLiteral("9.999")));
        l.Columns.push_back(numero(QStringLiteral("QR(*)"), righe.Field([](const auto &x) { return x.QR; }),
                                   QStringLiteral("9.999")));
        l.Columns.push_back(numero(QStringLiteral("QD(*)"), righe.Field([](const auto &x) { return x.QD; }),
                                   QStringLiteral("9.999")));
        // Marked "X" when FLAG_COLIBRI is 1 or 2; any other value leaves the cell blank.
        l.Columns.push_back(numero(QStringLiteral("C(*)"), righe.Field([](const auto &x) {
            return x.FLAG_COLIBRI == 1 || x.FLAG_COLIBRI == 2 ? QStringLiteral("X") : QString();
        }),
                                   QStringLiteral("X")));
    }
    l.Columns.push_back(numero(QStringLiteral("Prezzo"),
                               righe.Field([](const auto &x) { return x.StPrezzo; }),
                               report::LONGEST_AMOUNT));
    // Rows are grouped by STATO_PRENOTAZIONE, and each group opens with its StStatoPrenot text in
    // bold.
    l.Groups = {
        {.Key = righe.Field([](const auto &x) { return x.STATO_PRENOTAZIONE; }),
         .Header = {
             {.Value = righe.Text([](const auto &x) { return x.StStatoPrenot; }), .Size = 9, .Bold = true}}}};
    l.RowLine = true;
    l.RowGap = 2;
    l.FooterDate = l.FooterPage = false;
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
    // Only the reservation sheet gets the totals footer.
    if (!consegna) // the delivery sheet's page footer is empty
        piedePrenotazione(r);
}

// The reservation sheet's page footer: totals, deposits and deliveries worked out as it prints;
// the legend, the pupil's barcode and the privacy note.
void TFRM_STPRENOTAZIONE::piedePrenotazione(report::Report &r)
{
    const double w = r.PageWidth();
    report::Band &piede = r.PageFooter();
    // Copied now because the footer callback captures by value and runs at print time, so later
    // changes to COD_ALUNNO or ACCONTO do not reach the printed figures.
    const int alunno = COD_ALUNNO;
    const double accontoDato = ACCONTO;
    // Shared so that the answer and the page last asked survive between calls of the copied footer
    // callback; 0 matches no page number above zero, so the first footer always asks.
    auto valorizzata = std::make_shared<bool>(true);
    auto chiesta = std::make_shared<int>(0); // the page the question was asked for
    report::Report *rapporto = &r;
    // Labels on the left (up to "---------------->   Acconto a SALDO :"), values beside them; the
    // deposits and deliveries on the right half; a text longer than its box prints whole in a
    // smaller font.
    const double xv = w * 0.36, xd = w * 0.52, wv = xd - xv - mm(2), wd = w - xd;
    // Each footer text is a 9-point label that shrinks to fit its box; positions are xv = 36% and
    // xd = 52% of the page width, so on a 190 mm page values start at 68.4 mm with 28.4 mm of room
    // and the right half is 91.2 mm wide.
    const auto riga = [&piede](double x, double y, double larghezza, double altezza,
                               const QString &testo = {}) {
        report::Label &l = piede.AddLabel(x, y, larghezza, altezza, testo);
        l.Font = carattere(9);
        l.SetFit(report::Fit::Shrink);
        return &l;
    };
    auto &lPrenotato = *riga(0, 0, xv - mm(1), mm(5), QStringLiteral("TOTALE PRENOTATO :"));
    auto &vPrenotato = *riga(xv, 0, wv, mm(5));
    auto &lRitirato = *riga(0, mm(5), xv - mm(1), mm(5), QStringLiteral("IMPORTO RITIRATO :"));
    auto &vRitirato = *riga(xv, mm(5), wv, mm(5));
    auto &socio = *riga(0, mm(10), w * 0.5 - mm(2), mm(5));
    auto &sconto = *riga(xv, mm(15), wv, mm(5));
    auto &lPagato = *riga(0, mm(20), xv - mm(1), mm(5), QStringLiteral("PAGATO :"));
    auto &vPagato = *riga(xv, mm(20), wv, mm(5));
    auto &lAcconto = *riga(0, mm(25), xv - mm(1), mm(5), QStringLiteral("ACCONTO :"));
    auto &vAcconto = *riga(xv, mm(25), wv, mm(5));
    auto &tAcconti = *riga(xd, 0, wd, mm(5), QStringLiteral("Elenco acconti a scalare"));
    QList<report::Label *> acconti, consegnati;
    // Five deposit lines, 5 mm apart from 5 mm down; a sixth deposit or more is not shown.
    for (int i = 0; i < 5; ++i)
        acconti << riga(xd, mm(5) * (i + 1), wd, mm(4));
    auto &tConsegnati = *riga(xd, mm(31), wd, mm(5), QStringLiteral("Totali libri consegnati"));
    // Five delivery lines, 4 mm apart from 36 mm down to 52 mm.
    for (int i = 0; i < 5; ++i)
        consegnati << riga(xd, mm(36) + mm(4) * i, wd, mm(4));
    for (report::Label *l : acconti + consegnati)
        l->Font = carattere(8);
    double yl = mm(32);
    // Five legend lines in 7-point type, 4 mm apart from 32 mm down to 48 mm, beside the delivery
    // list.
    for (const char *t : {"(*) Legenda :", "[QP]: Quantità prenotata", "[QR]: Quantità ritirata",
                          "[QD]: Quantità da ritirare", "[ C ]: Libri da copertinare"}) {
        piede.AddLabel(0, yl, w * 0.5 - mm(2), mm(4), QString::fromUtf8(t)).Font = carattere(7);
        yl += mm(4);
    }
    piede.AddLabel(0, mm(56), mm(18), mm(5), QStringLiteral("FIRMA"));
    auto &barreAlunno = piede.AddBarcode(barcode::Symbology::Ean13, mm(20), mm(54), mm(40), mm(14));
    // Off unless the setting is "S" and the pupil's code comes back non-empty.
    barreAlunno.Enabled = false;
    if (IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S")) {
        // A code longer than its padded field is not printed.
        const QString cifre = CODICE_BARRE_ALUNNO(IMPOSTAZIONI.CODICEDITTA, IMPOSTAZIONI.ZUPCOD, alunno);
        barreAlunno.Enabled = !cifre.isEmpty();
        barreAlunno.Text = cifre;
    }
    auto &p1 = piede.AddLabel(
        0, mm(70), w, mm(4),
        QStringLiteral("LEGGE 196/2003 ART.13 TUTELA DELLA PRIVACY. Vi informiamo che ai sensi della "
                       "suddetta Legge i Vs. dati anagrafici sono"));
    auto &p2 = piede.AddLabel(
        0, mm(74), w, mm(4),
        QStringLiteral("nella ns. banca dati e vengono utilizzati soltanto ai fini amministrativi e "
                       "per gli adempimenti derivanti da obbligo di Legge ."));
    p1.Font = carattere(6);
    p2.Font = carattere(6);
    // Tall enough to hold the second privacy line, which ends at 78 mm.
    piede.Height = mm(79);
    piede.BeforePrint = [=, &lPrenotato, &vPrenotato, &lRitirato, &vRitirato, &socio, &sconto, &lPagato,
                         &vPagato, &lAcconto, &vAcconto, &tAcconti, &tConsegnati](report::Band &, bool &) {
        // Recording the page number before asking makes a second footer print on the same page
        // reuse the answer rather than ask again.
        if (kValorizzataChiesta.valore() && rapporto->PageNumber() != *chiesta) {
            *chiesta = rapporto->PageNumber();
            *valorizzata = NOTIFICA().confirm(QStringLiteral("Vuoi stampare la prenotazione valorizzata ?"));
        }
        // Totals are read again from the database for each footer, so they reflect the data at
        // print time, not at build time.
        const TOTALI_STPRENOTAZIONE t =
            CALCOLA_TOTALI_PRENOTAZIONE(db::Database::byName(ARCHIVIO_DATI), alunno);
        // Copies first, then the amount; the collected line below has the opposite order.
        vPrenotato.Caption = QString::number(t.copie, 'g', 12) + QStringLiteral("   ") + importo(t.valore);
        lPrenotato.Enabled = vPrenotato.Enabled = *valorizzata;
        vRitirato.Caption =
            importo(t.valoreRitirato) + QStringLiteral("   ") + QString::number(t.copieRitirate, 'g', 12);
        // The collected line shows only on a valued sheet with at least one copy collected.
        lRitirato.Enabled = vRitirato.Enabled = *valorizzata && t.copieRitirate > 0;
        // With a deposit to settle, the database deposit is used; otherwise the deposit given to
        // the sheet wins if above 0, e.g. ACCONTO 50 prints 50 and ACCONTO 0 prints t.ACCONTO.
        const double acconto = t.accontoASaldo ? t.ACCONTO : (accontoDato > 0 ? accontoDato : t.ACCONTO);
        lAcconto.Caption = t.accontoASaldo ? QStringLiteral("---------------->   Acconto a SALDO :")
                                           : (*valorizzata ? QStringLiteral("ACCONTO :")
                                                           : QStringLiteral("ACCONTO/CAUZIONE"));
        // A deposit of zero or less prints a blank underline to fill in by hand.
        vAcconto.Caption = acconto > 0 ? importo(acconto) : QStringLiteral("_______________");
        tAcconti.Enabled = !t.acconti.isEmpty();
        for (int i = 0; i < 5; ++i) {
            // value(i) gives an empty string past the end of the list, so unused lines print
            // blank.
            acconti[i]->Caption = t.acconti.value(i);
            consegnati[i]->Caption = t.consegnati.value(i);
        }
        tConsegnati.Enabled = !t.consegnati.isEmpty();
        socio.Enabled = t.socio;
        socio.Caption = t.rigaSocio;
        // The discount and the paid amount show only for a member with a positive discount; the
        // "PAGATO :" label shows for any member.
        const bool conSconto = t.socio && t.sconto > 0;
        sconto.Enabled = vPagato.Enabled = conSconto;
        lPagato.Enabled = t.socio;
        sconto.Caption = importo(t.sconto);
        vPagato.Caption = importo(t.pagato);
    };
}
