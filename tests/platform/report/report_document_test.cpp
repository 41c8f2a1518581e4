// Print-outs of documents read back from their PDF: an invoice-like document over many pages
// (letterhead, two group levels, long descriptions, a note longer than a page, VAT summary,
// totals on the last page only, a footer grown by its text), totals that move with the
// summary, a 43 x 25 mm label with its bar code, the layouts' fonts and text as typed.

#include "platform/report/document.h"
#include "platform/report/format.h"
#include "platform/report/report.h"
#include "report_pdf.h"
#include "support/test_main_forms.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <map>

using namespace report;
using namespace reportpdf;

namespace
{

// One invoice row: the delivery note and VAT rate are the two group keys, and noteText stays empty
// on every row but one.
struct Line {
    int number;
    int note; // delivery note
    int rate; // VAT rate
    QString code, description, noteText;
    double amount;
};

// Builds 300 rows in six delivery notes of 50 rows each, with a 90-line note on row 120 only.
QVector<Line> invoiceLines()
{
    QVector<Line> lines;
    const int rates[] = {4, 10, 22};
    for (int i = 1; i <= 300; ++i) {
        Line line;
        line.number = i;
        // Row 1 → note 1, row 50 → note 1, row 51 → note 2, row 300 → note 6.
        line.note = (i - 1) / 50 + 1;
        // Within a note, positions 0–16 get 4, 17–33 get 10 and 34–49 get 22, so each note ends
        // with its rate-22 rows. For example, row 35 sits at position 34, which gives index 2.
        line.rate = rates[((i - 1) % 50) / 17];
        // The code is zero-padded to three digits ("R001" … "R300"), so each code is four
        // characters long and unique.
        line.code = QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0'));
        // The description ends with "ultima" plus the row's three-digit number. Finding that word
        // shows the wrapped description printed to its end.
        line.description = QStringLiteral("Libro di testo n.%1 con una descrizione lunga che va a capo: "
                                          "edizione aggiornata, volume unico, con espansione online e "
                                          "fascicolo di esercizi ultima%2")
                               .arg(i)
                               .arg(i, 3, 10, QChar(u'0'));
        // The note text is longer than a page, so the child band that prints it must break across
        // pages.
        if (i == 120) {
            QStringList note;
            for (int n = 1; n <= 90; ++n)
                note << QStringLiteral("Nota%1 consegna parziale, il resto segue").arg(n, 2, 10, QChar(u'0'));
            line.noteText = note.join(QLatin1Char('\n'));
        }
        // Amounts repeat every 13 rows. Row 13 gives 3.5 and row 12 gives 3.5 + 12 × 1.75 = 24.5.
        line.amount = 3.5 + (i % 13) * 1.75;
        lines.append(line);
    }
    return lines;
}

} // namespace

class ReportDocumentTest : public ::testing::Test
{
  protected:
    // Each output file goes into the fixture's temporary folder, so it is deleted with the
    // fixture.
    QString pdf(const QString &name) const { return dir.filePath(name); }
    // Keeps a copy of a PDF when ZUP_REPORT_OUT names a folder (to look at the pages).
    static void keep(const QString &file)
    {
        const QString out = qEnvironmentVariable("ZUP_REPORT_OUT");
        if (!out.isEmpty()) {
            // Keeps only the file name, so the copy lands directly in the chosen folder.
            const QString target = out + QLatin1Char('/') + file.section(QLatin1Char('/'), -1);
            // QFile::copy does not overwrite an existing file, so an older copy is removed first.
            QFile::remove(target);
            QFile::copy(file, target);
        }
    }
    QTemporaryDir dir;
};

TEST_F(ReportDocumentTest, InvoicePrintsEveryLineOnceTotalsOnTheLastPageAndNothingUnderTheFooter)
{
    const QVector<Line> lines = invoiceLines();
    // Every Source, group key and BeforePrint lambda reads the row through this pointer. NeedData
    // moves it, and it becomes null once rows run out.
    const Line *current = nullptr;
    const QString mask = QStringLiteral("#,##0.00");

    Report r;
    r.Title = QStringLiteral("Fattura 12/2026");
    r.NeedData = [&](int row) {
        // Returning false past row 299 ends the detail rows, after which the group footers and the
        // summary print.
        current = row < lines.size() ? &lines[row] : nullptr;
        return current != nullptr;
    };
    // The printable width places the amount column flush with the right edge: it starts 110 units
    // before the edge.
    const double width = r.PageWidth();

    Band &header = r.PageHeader();
    header.Height = 110;
    Picture &logo = header.AddPicture(0, 0, 120, 60);
    logo.Stretch = true;
    ASSERT_TRUE(logo.LoadFromFile(QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg")));
    Label &company = header.AddLabel(140, 0, 400, 20, QStringLiteral("Libreria Scolastica Esempio s.r.l."));
    company.Font = QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    header.AddLabel(140, 24, 400, 16, QStringLiteral("Via dei Libri 1, 00100 Roma - P.IVA 01234567890"));
    header.AddLabel(140, 44, 400, 16, QStringLiteral("Spett. Istituto Comprensivo Statale"));
    header.AddLabel(0, 80, 400, 20, QStringLiteral("FATTURA n. 12 del 15/09/2026")).Font.setBold(true);

    Band &columns = r.ColumnHeader();
    columns.Height = 18;
    columns.Frame.Bottom = true;
    columns.AddLabel(0, 0, 50, 16, QStringLiteral("Codice"));
    columns.AddLabel(55, 0, 300, 16, QStringLiteral("Descrizione"));
    columns.AddLabel(width - 110, 0, 110, 16, QStringLiteral("Importo")).Alignment = Qt::AlignRight;

    // The delivery note group is added before the rate group. Each rate group therefore opens and
    // closes inside one delivery note.
    Group &byNote = r.AddGroup([&] { return current->note; });
    Label &noteTitle = byNote.Header().AddLabel(0, 4, 400, 16);
    noteTitle.Font.setBold(true);
    byNote.Header().Height = 22;
    // The caption is set just before the header prints, from the row that opens the group.
    byNote.Header().BeforePrint = [&](Band &, bool &) {
        noteTitle.Caption = QStringLiteral("Documento DDT%1 del 01/09/2026").arg(current->note);
    };
    Group &byRate = r.AddGroup([&] { return current->rate; });
    Label &rateTitle = byRate.Header().AddLabel(20, 0, 300, 16);
    byRate.Header().BeforePrint = [&](Band &, bool &) {
        rateTitle.Caption = QStringLiteral("Aliquota IVA%1").arg(current->rate);
    };

    Band &detail = r.Detail();
    detail.Height = 16;
    Label &code = detail.AddLabel(0, 0, 50, 16);
    code.Source = [&] { return current->code; };
    Label &description = detail.AddLabel(55, 0, 300, 16);
    description.WordWrap = description.AutoStretch = true;
    description.Source = [&] { return current->description; };
    Label &amount = detail.AddLabel(width - 110, 0, 110, 16);
    amount.Source = [&] { return current->amount; };
    amount.Mask = mask;
    amount.Alignment = Qt::AlignRight;
    // The child band prints under each detail row. With height 0 it takes no space unless its
    // auto-stretching label grows it.
    Band &lineNote = detail.Child();
    lineNote.Height = 0;
    Label &noteText = lineNote.AddLabel(55, 0, 400, 0);
    noteText.WordWrap = noteText.AutoStretch = true;
    noteText.Source = [&] { return current->noteText; };
    // Clearing print skips the child band on every row without a note, so only row 120 gets the
    // extra text.
    lineNote.BeforePrint = [&](Band &, bool &print) { print = !current->noteText.isEmpty(); };

    // Both footer expressions accumulate the same per-row amount. What makes them differ is which
    // rows each one sees before it prints.
    auto lineAmount = [&] { return current->amount; };
    Label &rateCaption = byRate.Footer().AddLabel(20, 0, 300, 16);
    rateCaption.Source = [&] {
        return QStringLiteral("Imponibile IVA%1 DDT%2").arg(current->rate).arg(current->note);
    };
    Expression &rateTotal = byRate.Footer().AddExpression(width - 110, 0, 110, 16, lineAmount, mask);
    // Resetting after print restarts the sum for the next rate group, so a footer never carries
    // the previous group's rows.
    rateTotal.ResetAfterPrint = true;
    rateTotal.Alignment = Qt::AlignRight;
    Label &noteCaption = byNote.Footer().AddLabel(0, 0, 300, 16);
    noteCaption.Source = [&] { return QStringLiteral("Totale DDT%1").arg(current->note); };
    Expression &noteTotal = byNote.Footer().AddExpression(width - 110, 0, 110, 16, lineAmount, mask);
    noteTotal.ResetAfterPrint = true;
    noteTotal.Alignment = Qt::AlignRight;

    // VAT summary after the last line.
    std::map<int, double> taxable;
    double total = 0;
    // The expected totals are computed here from the same rows, independently of the report's own
    // expressions.
    for (const Line &line : lines) {
        taxable[line.rate] += line.amount;
        total += line.amount;
    }
    double grand = total;
    Band &summary = r.Summary();
    // One 18-unit line per rate under a 20-unit title. With three rates that is 20 + 54 = 74.
    summary.Height = 20 + 18 * double(taxable.size());
    summary.AddLabel(0, 2, 200, 16, QStringLiteral("Riepilogo IVA")).Font.setBold(true);
    double y = 20;
    for (const auto &[rate, base] : taxable) {
        // The VAT per rate is added to the grand total, so the grand total is the taxable amount
        // plus all three taxes.
        const double vat = base * rate / 100;
        grand += vat;
        summary.AddLabel(20, y, 500, 16,
                         QStringLiteral("Riepilogo aliquota %1%: imponibile %2 imposta %3")
                             .arg(rate)
                             .arg(formatNumber(base, mask), formatNumber(vat, mask)));
        y += 18;
    }

    // The footer grows with the payment terms; the totals print on the last page only.
    Band &footer = r.PageFooter();
    footer.Height = 40;
    footer.Frame.Top = true;
    Label &terms = footer.AddLabel(0, 4, 450, 16);
    terms.WordWrap = terms.AutoStretch = true;
    terms.Caption =
        QStringLiteral("Pagamento: bonifico bancario a 30 giorni data fattura, IBAN IT60 X054 2811 "
                       "1010 0000 0123 456. ")
            .repeated(4) +
        QStringLiteral("Termini di pagamento fine");
    // The grand total is fixed text computed before export, so the check is only that it appears
    // on the last page and nowhere else.
    Label &totals = footer.AddLabel(470, 4, width - 470, 16,
                                    QStringLiteral("TOTALE DOCUMENTO %1").arg(formatNumber(grand, mask)));
    totals.Alignment = Qt::AlignRight;
    // With this flag, the label prints on the final page only. The loop at 203 checks that for
    // every page.
    totals.LastPageOnly = true;
    footer.AddSysData(SysDataKind::PageOfPages, 470, 24, width - 470, 16).Alignment = Qt::AlignRight;

    const QString file = pdf(QStringLiteral("fattura.pdf"));
    ASSERT_TRUE(r.ExportPdf(file));
    keep(file);
    // pdfPages returns one string of extracted text per page. They are joined at 201 to search the
    // whole document in order.
    const QStringList pages = pdfPages(file);
    const int count = int(pages.size());
    // Roughly 300 wrapped rows plus a 90-line note need well over one page. Eight is the floor the
    // test asserts.
    ASSERT_GE(count, 8);
    const QString text = pages.join(QLatin1Char('\n'));

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i + 1);
        // The page count in each footer must equal the real number of pages, so the total is known
        // when the first page prints.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(count)));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Descrizione"))); // column header on every page
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Termini di pagamento fine")));
        EXPECT_EQ(pages[i].contains(QStringLiteral("TOTALE DOCUMENTO")), i == count - 1);
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("TOTALE DOCUMENTO %1").arg(formatNumber(grand, mask))));

    // Every line once, whole, in order; the 90-line note once, over more than one page.
    qsizetype previous = -1;
    for (const Line &line : lines) {
        const QString last = QStringLiteral("ultima%1").arg(line.number, 3, 10, QChar(u'0'));
        EXPECT_EQ(text.count(line.code), 1) << line.code.toStdString();
        EXPECT_EQ(text.count(last), 1) << last.toStdString();
        // Each code occurs exactly once (checked just above), so indexOf finds its only
        // occurrence, and rising positions mean the rows print in data order.
        EXPECT_GT(text.indexOf(line.code), previous) << line.code.toStdString();
        previous = text.indexOf(line.code);
    }
    QSet<int> notePages;
    for (int n = 1; n <= 90; ++n) {
        const QString word = QStringLiteral("Nota%1").arg(n, 2, 10, QChar(u'0'));
        EXPECT_EQ(text.count(word), 1) << word.toStdString();
        for (int i = 0; i < count; ++i)
            if (pages[i].contains(word))
                notePages.insert(i);
    }
    // At least two pages must hold words of the note, which proves the child band split instead of
    // being pushed whole to the next page.
    EXPECT_GE(notePages.size(), 2);

    // Each footer sees its own group: the closing delivery note's and rate's values and sums.
    for (int note = 1; note <= 6; ++note) {
        double sum = 0;
        for (const Line &line : lines)
            if (line.note == note)
                sum += line.amount;
        // The caption, spaces and the escaped sum must sit on one line. Escaping keeps the mask's
        // '.' from matching any character.
        const QRegularExpression caption(QStringLiteral("Totale DDT%1\\s+%2\\n")
                                             .arg(note)
                                             .arg(QRegularExpression::escape(formatNumber(sum, mask))));
        const auto match = caption.match(text);
        ASSERT_TRUE(match.hasMatch()) << note;
        EXPECT_GT(match.capturedStart(),
                  text.indexOf(QStringLiteral("ultima%1").arg(note * 50, 3, 10, QChar(u'0'))));
        if (note < 6) {
            // lines[note * 50] is the first row of the next note; for note 1 that is R051. The
            // footer must come before it.
            EXPECT_LT(match.capturedStart(), text.indexOf(lines[note * 50].code));
        }
        // Rate 22 closes every note, so its footer appears once per note. The trailing space ends
        // the note number.
        EXPECT_EQ(text.count(QStringLiteral("Imponibile IVA22 DDT%1 ").arg(note)), 1);
    }
    EXPECT_EQ(text.count(QStringLiteral("Riepilogo aliquota")), 3);

    // Nothing under the footer's line; no group header alone at the foot of a page.
    const double pageHeight = a4Size(QPageLayout::Portrait).height();
    // The footer's top edge is measured from the page top, like the words' y values: the page
    // height minus the bottom margin minus the footer's grown height, converted to points.
    const double footerTop = (pageHeight - mm(r.Margins.bottom()) - footer.PrintHeight()) * POINTS_PER_UNIT;
    EXPECT_GT(footer.PrintHeight(), 40); // grown by the payment terms
    const QVector<Word> words = pdfWords(file);
    const QRegularExpression body(
        QStringLiteral("^(R\\d{3}|Nota\\d\\d|ultima\\d{3}|Documento|Aliquota|Totale|"
                       "Imponibile|Riepilogo)"));
    int bodyWords = 0;
    for (const Word &word : words) {
        // These two words belong only to the footer, so they must lie at or below its top edge.
        // Body words must lie above it. Both checks allow half a point of tolerance.
        if (word.text == QLatin1String("Pagina") || word.text == QLatin1String("Pagamento:")) {
            EXPECT_GE(word.yMin, footerTop - 0.5);
        } else if (body.match(word.text).hasMatch()) {
            ++bodyWords;
            EXPECT_LE(word.yMax, footerTop + 0.5) << word.text.toStdString() << " page " << word.page;
        }
        // A group header must have a row code (four characters starting with 'R') below it on the
        // same page. That rules out a header stranded at the foot of a page with its rows on the
        // next.
        if (word.text == QLatin1String("Documento") || word.text == QLatin1String("Aliquota")) {
            const bool rowFollows = std::any_of(words.begin(), words.end(), [&](const Word &w) {
                return w.page == word.page && w.yMin > word.yMax - 0.5 &&
                       w.text.startsWith(QLatin1Char('R')) && w.text.size() == 4;
            });
            EXPECT_TRUE(rowFollows) << word.text.toStdString() << " page " << word.page;
        }
    }
    // The 300 codes, 300 "ultima" words and 90 note words already make 690, and group captions
    // push the count past 700.
    EXPECT_GT(bodyWords, 700);
}

// The summary that does not fit on the page of the last row moves to a page of its own:
// the totals and a last-page band follow it there, and the page count holds.
TEST_F(ReportDocumentTest, LastPageOnlyFollowsTheSummaryToItsOwnPage)
{
    int current = -1;
    Report r;
    r.NeedData = [&](int row) {
        current = row;
        // Forty rows of 20 units fill the first page. The 400-unit summary then cannot fit under
        // them.
        return row < 40;
    };
    Label &line = r.Detail().AddLabel(0, 0, 300, 18);
    r.Detail().Height = 20;
    r.Detail().BeforePrint = [&](Band &, bool &) { line.Caption = QStringLiteral("Riga %1").arg(current); };
    r.Summary().Height = 400;
    r.Summary().AddLabel(0, 0, 300, 18, QStringLiteral("Condizioni di vendita"));
    Band &footer = r.PageFooter();
    footer.Height = 40;
    footer.AddSysData(SysDataKind::PageOfPages, 0, 0, 200, 18);
    footer.AddLabel(300, 0, 300, 18, QStringLiteral("TOTALE 123,45")).LastPageOnly = true;
    Band &header = r.PageHeader();
    header.AddLabel(0, 0, 300, 18, QStringLiteral("Solo ultima pagina"));
    // A page header limited to the last page should also move to the page where the summary lands.
    header.LastPageOnly = true;

    const QString file = pdf(QStringLiteral("riepilogo.pdf"));
    ASSERT_TRUE(r.ExportPdf(file));
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Riga 39")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Condizioni di vendita")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Pagina %1 di 2").arg(i + 1)));
        EXPECT_EQ(pages[i].contains(QStringLiteral("TOTALE 123,45")), i == 1);
        EXPECT_EQ(pages[i].contains(QStringLiteral("Solo ultima pagina")), i == 1);
    }
}

// The tag label: 43 x 25 mm, 1 mm margins, an EAN-8 of the document code, in both
// orientations, for the PDF, the preview and the printer's page layout.
TEST_F(ReportDocumentTest, LabelOnItsOwnPaperWithADecodableBarcode)
{
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
        Report r;
        r.Paper = paperMillimetres(43, 25);
        r.Orientation = orientation;
        // A 1 mm margin on each side leaves 23 mm of height in portrait, which is exactly the
        // detail band's height, so the label fills one page.
        r.Margins = QMarginsF(1, 1, 1, 1);
        Band &detail = r.Detail();
        detail.Height = mm(23);
        Barcode &code = detail.AddBarcode(barcode::Symbology::Ean8, mm(1), 0, mm(22), mm(14));
        // Seven digits are given; EAN-8 adds the check digit. 9 × 1 + 3 × 3 = 18, so the check
        // digit is 2 and the expected reading is 00000932.
        code.Text = QStringLiteral("0000093");
        Label &delivery =
            detail.AddLabel(mm(24), mm(1), mm(17), mm(4), QStringLiteral("CONSEGNA : 15/09/2026"));
        delivery.Font.setPointSizeF(8);
        delivery.WordWrap = true;
        // The taller box gives the wrapped delivery text room for two lines of 8-point type.
        delivery.Height = mm(10);
        Label &title =
            detail.AddLabel(mm(1), mm(15), mm(40), mm(3), QStringLiteral("DDT n° 93 del 01/09/2026"));
        title.Font.setPointSizeF(6);
        Label &account =
            detail.AddLabel(mm(1), mm(19), mm(40), mm(3), QStringLiteral("Istituto Comprensivo"));
        account.Font.setPointSizeF(6);

        const QString file = pdf(QStringLiteral("etichetta.pdf"));
        ASSERT_TRUE(r.ExportPdf(file));
        if (orientation == QPageLayout::Portrait)
            keep(file);
        // 43 mm is about 121.9 points and 25 mm about 70.9 points. Landscape swaps the two.
        const double w = 43 * 72 / 25.4, h = 25 * 72 / 25.4; // points
        const QSizeF size = pdfPageSize(file);
        EXPECT_NEAR(size.width(), orientation == QPageLayout::Portrait ? w : h, 0.5);
        EXPECT_NEAR(size.height(), orientation == QPageLayout::Portrait ? h : w, 0.5);
        EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));

        // Prepare builds the document used by preview and printing. Its page layout and page image
        // are checked against the same paper.
        const auto document = r.Prepare();
        const QSizeF page = document->PageLayout().fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(page.width(), orientation == QPageLayout::Portrait ? 43 : 25, 0.1);
        EXPECT_NEAR(page.height(), orientation == QPageLayout::Portrait ? 25 : 43, 0.1);
        EXPECT_EQ(document->PageImage(0, 1).size(), (document->PageSize()).toSize());

        if (orientation == QPageLayout::Portrait) {
            // 600 dpi gives zbarimg enough pixels per bar. With -singlefile the output is the
            // named file plus ".png".
            run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), file, pdf(QStringLiteral("etichetta"))});
            EXPECT_EQ(
                run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pdf(QStringLiteral("etichetta.png"))})
                    .trimmed(),
                QStringLiteral("EAN-8:00000932"));
            const QString text = pdfPages(file).join(QString());
            for (const char *words :
                 {"CONSEGNA", "15/09/2026", "DDT n° 93 del 01/09/2026", "Istituto Comprensivo"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
        }
    }
}

// The layouts' fonts resolve to fonts of the same widths, and the PDF embeds them.
TEST_F(ReportDocumentTest, LayoutFontsResolveToMetricCompatibleFontsEmbeddedInThePdf)
{
    const struct {
        const char *family, *resolved;
        double digitEm; // advance of a digit in the original font, in ems
    } fonts[] = {
        {"Arial", "Liberation Sans", 0.556},
        {"Arial Narrow", "Liberation Sans Narrow", 0.456},
        {"Courier New", "Liberation Mono", 0.600},
        {"Times New Roman", "Liberation Serif", 0.500},
    };
    Report r;
    double y = 0;
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.family);
        const QFont font(QString::fromLatin1(f.family), 10);
        // printFont must substitute the listed family, which has the same advance widths.
        EXPECT_EQ(QFontInfo(printFont(font)).family(), QString::fromLatin1(f.resolved));
        // A 13-digit code takes the width the layouts were drawn for.
        const double width = QFontMetricsF(layoutFont(font), measureDevice())
                                 .horizontalAdvance(QStringLiteral("9788804668282")) /
                             TEXT_SCALE;
        // Arial, for example: 13 × 0.556 × 10 pt = 72.28 pt. The ratio UNITS_PER_INCH / 72
        // converts points to report units.
        EXPECT_NEAR(width, 13 * f.digitEm * 10 * UNITS_PER_INCH / 72, 0.5);
        r.Detail()
            .AddLabel(0, y, 400, 18, QStringLiteral("Testo in %1").arg(QString::fromLatin1(f.family)))
            .Font = font;
        y += 20;
    }
    r.Detail().Height = y;
    const QString file = pdf(QStringLiteral("caratteri.pdf"));
    ASSERT_TRUE(r.ExportPdf(file));
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const auto &f : fonts) {
        // Names in pdffonts have no spaces, so "Liberation Sans" is looked up as "LiberationSans".
        const QString name = QString::fromLatin1(f.resolved).remove(QLatin1Char(' '));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
            // The subset prefix up to '+' is dropped. The name may stand alone or carry a style
            // after '-'.
            return l.section(QLatin1Char(' '), 0, 0)
                       .section(QLatin1Char('+'), -1)
                       .startsWith(name + QLatin1Char('-')) ||
                   l.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('+'), -1) == name;
        });
        ASSERT_NE(line, lines.end()) << f.resolved;
        EXPECT_TRUE(line->contains(QLatin1String(" yes "))) << line->toStdString(); // embedded
    }
}

// Text extracts as typed: no "fi" or "ff" ligature in place of the letters, in labels,
// wrapped labels and rich text.
TEST_F(ReportDocumentTest, PdfTextExtractsAsTyped)
{
    const QString words = QStringLiteral("fine file office affidabile fluff");
    Report r;
    Band &detail = r.Detail();
    detail.Height = 200;
    detail.AddLabel(0, 0, 500, 18, words + QStringLiteral(" etichetta"));
    // Times New Roman resolves to another font (see the previous test), so ligatures are checked
    // there too.
    detail.AddLabel(0, 20, 500, 18, words + QStringLiteral(" serif")).Font =
        QFont(QStringLiteral("Times New Roman"), 10);
    // A font whose "liga" feature joins f and i.
    detail.AddLabel(0, 90, 500, 18, words + QStringLiteral(" dejavu")).Font =
        QFont(QStringLiteral("DejaVu Serif"), 10);
    // Added after the y-90 label but placed at y 40. The 150-unit width forces the words to wrap.
    Label &wrapped = detail.AddLabel(0, 40, 150, 18, words + QStringLiteral(" a capo"));
    wrapped.WordWrap = wrapped.AutoStretch = true;
    detail.AddRichText(0, 120, 500, 40, QStringLiteral("<b>%1</b> ricco").arg(words));
    const QString file = pdf(QStringLiteral("testo.pdf"));
    ASSERT_TRUE(r.ExportPdf(file));
    // simplified() turns line breaks from wrapping into single spaces, so phrases that wrapped
    // still match.
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).simplified();
    for (const char *suffix : {"etichetta", "serif", "dejavu", "ricco"})
        EXPECT_TRUE(text.contains(words + QLatin1Char(' ') + QLatin1String(suffix))) << text.toStdString();
    for (const char *word : {"fine", "file", "office", "affidabile", "fluff"})
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word)))), 5)
            << word;
    // U+FB00 through U+FB04 are the ff, fi, fl, ffi and ffl ligature code points. None may reach
    // the extracted text.
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text.contains(ligature));
}
