// The band report rendered to PDF and read back with poppler's tools: rows, groups and
// totals, page headers and "Pagina n di m", page breaks that cut nothing, band events,
// stretching text, pictures, copies, landscape, printers and the data-set feed.

#include "platform/db/dataset.h"
#include "platform/report/dataset_feed.h"
#include "platform/report/format.h"
#include "platform/report/report.h"
#include "report_pdf.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace report;

using namespace reportpdf;

class ReportTest : public ::testing::Test
{
  protected:
    // Each test writes its PDFs inside the fixture's temporary directory; tests that print more
    // than once reuse the same file name.
    QString pdf(const QString &name = QStringLiteral("stampa.pdf")) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// 200 rows in two nested groups over several pages.
TEST_F(ReportTest, TwoGroupReportPrintsEveryRowTotalsHeadersAndPageNumbers)
{
    // i/100 puts rows 0-99 in Categoria A and 100-199 in B. i/20%5 gives Editore 0 to 4 in runs of
    // 20, five per category. For row 45 that is Categoria A, Editore 2, "Riga 045", with amount
    // (45%7+1)*(1.5+45*0.25) = 4*12.75 = 51.0.
    struct Row {
        QString category, publisher, title;
        double amount;
    };
    QVector<Row> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({QStringLiteral("Categoria %1").arg(QChar(u'A' + i / 100)),
                     QStringLiteral("Editore %1").arg(i / 20 % 5),
                     QStringLiteral("Riga %1").arg(i, 3, 10, QChar(u'0')), (i % 7 + 1) * (1.5 + i * 0.25)});
    // current points at the row NeedData last supplied and becomes null once the feed ends. Every
    // Source, group key, expression and BeforePrint reads it.
    const Row *current = nullptr;

    Report r;
    r.Title = QStringLiteral("Elenco di prova");
    // Any index past the 200 rows returns false, which ends the feed.
    r.NeedData = [&](int row) {
        current = row < rows.size() ? &rows[row] : nullptr;
        return current != nullptr;
    };
    r.PageHeader().Height = 30;
    r.PageHeader().AddLabel(0, 5, 300, 18, QStringLiteral("Intestazione di pagina"));
    r.TitleBand().AddLabel(0, 0, 300, 18, QStringLiteral("ELENCO DI PROVA"));
    Band &columns = r.ColumnHeader();
    columns.AddLabel(0, 0, 100, 18, QStringLiteral("Titolo"));
    columns.AddLabel(400, 0, 150, 18, QStringLiteral("Importo")).Alignment = Qt::AlignRight;
    columns.Frame.Bottom = true;

    // The category group is added first and the publisher group second. The checks below expect
    // category headers around publisher headers.
    Group &byCategory = r.AddGroup([&] { return current->category; });
    Label &categoryName = byCategory.Header().AddLabel(0, 2, 300, 18);
    // Headers get their caption in BeforePrint because the label has no Source; the caption is
    // read from the row that opens the group.
    byCategory.Header().BeforePrint = [&](Band &, bool &) { categoryName.Caption = current->category; };
    Group &byPublisher = r.AddGroup([&] { return current->publisher; });
    Label &publisherName = byPublisher.Header().AddLabel(20, 2, 300, 18);
    byPublisher.Header().BeforePrint = [&](Band &, bool &) { publisherName.Caption = current->publisher; };

    Band &detail = r.Detail();
    detail.Height = 18;
    Label &title = detail.AddLabel(40, 0, 200, 18);
    title.Source = [&] { return current->title; };
    Label &amount = detail.AddLabel(400, 0, 150, 18);
    amount.Source = [&] { return current->amount; };
    amount.Mask = QStringLiteral("#,##0.00");
    amount.Alignment = Qt::AlignRight;

    // Footers print with the last row of their own group current.
    auto amountValue = [&] { return current->amount; };
    Label &publisherCaption = byPublisher.Footer().AddLabel(20, 0, 300, 18);
    // The expression sums amountValue over the printed rows. ResetAfterPrint restarts it from zero
    // after each footer, so a publisher total holds only that publisher's 20 rows.
    Expression &publisherTotal =
        byPublisher.Footer().AddExpression(400, 0, 150, 18, amountValue, QStringLiteral("#,##0.00"));
    publisherTotal.ResetAfterPrint = true;
    publisherTotal.Alignment = Qt::AlignRight;
    byPublisher.Footer().BeforePrint = [&](Band &, bool &) {
        publisherCaption.Caption =
            QStringLiteral("Totale %1 / %2").arg(current->publisher, current->category);
    };
    Label &categoryCaption = byCategory.Footer().AddLabel(0, 0, 300, 18);
    Expression &categoryTotal =
        byCategory.Footer().AddExpression(400, 0, 150, 18, amountValue, QStringLiteral("#,##0.00"));
    // The category total resets the same way, so it holds 100 rows per category.
    categoryTotal.ResetAfterPrint = true;
    categoryTotal.Alignment = Qt::AlignRight;
    byCategory.Footer().BeforePrint = [&](Band &, bool &) {
        categoryCaption.Caption = QStringLiteral("Totale %1").arg(current->category);
    };
    // The summary expression is never reset, so it sums all 200 rows.
    r.Summary().AddLabel(0, 0, 300, 18, QStringLiteral("Totale generale"));
    r.Summary().AddExpression(400, 0, 150, 18, amountValue, QStringLiteral("#,##0.00")).Alignment =
        Qt::AlignRight;

    Band &footer = r.PageFooter();
    footer.Height = 20;
    // PageOfPages prints "Pagina n di m", so the total page count must be known before any footer
    // is drawn.
    footer.AddSysData(SysDataKind::PageOfPages, 500, 2, 200, 18).Alignment = Qt::AlignRight;
    footer.AddLabel(0, 2, 100, 18, QStringLiteral("Progressivo"));
    // Never reset, this expression is a running total up to the last row printed on each page; the
    // loop below checks that value.
    footer.AddExpression(100, 2, 150, 18, amountValue, QStringLiteral("#,##0.00")).Alignment = Qt::AlignRight;

    ASSERT_TRUE(r.ExportPdf(pdf()));
    // The PDF's text is split at form feeds into pages. At least four pages are needed for the
    // per-page checks to mean much.
    const QStringList pages = pdfPages(pdf());
    const int count = int(pages.size());
    ASSERT_GE(count, 4);

    // Page header and the right page number on every page; the title on the first only;
    // the footer's running sum holds exactly the rows of the pages so far.
    double running = 0;
    // running adds every row whose title appears on page i. After page i it equals the sum of the
    // rows printed on pages 1 to i, and the footer's "Progressivo" must show that sum under the
    // same mask.
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Intestazione di pagina")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(count)));
        EXPECT_EQ(pages[i].contains(QStringLiteral("ELENCO DI PROVA")), i == 0);
        // Zero padding makes each title distinct and none a prefix of another, so contains finds a
        // row only on the page that prints it.
        for (const Row &row : rows)
            if (pages[i].contains(row.title))
                running += row.amount;
        const QString sum = formatNumber(running, QStringLiteral("#,##0.00"));
        EXPECT_TRUE(pages[i].contains(
            QRegularExpression(QStringLiteral("Progressivo\\s+%1\\s").arg(QRegularExpression::escape(sum)))))
            << sum.toStdString();
    }

    // Every row once, with its amount on its line, in order.
    const QString text = pages.join(QLatin1Char('\n'));
    // previous holds the start of the last matched row, so each row must be found after the one
    // before it, checking print order.
    qsizetype previous = -1;
    for (const Row &row : rows) {
        // The title, then only whitespace and the masked amount, then a newline: the amount must
        // sit at the end of the row's own line. The amount is escaped because the mask adds '.'
        // and ','.
        const QRegularExpression line(QStringLiteral("%1\\s+%2\\n")
                                          .arg(row.title, QRegularExpression::escape(formatNumber(
                                                              row.amount, QStringLiteral("#,##0.00")))));
        const auto match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << row.title.toStdString();
        // A count of one rules out a row printed twice, for instance repeated across a page break.
        EXPECT_EQ(text.count(row.title), 1);
        EXPECT_GT(match.capturedStart(), previous);
        previous = match.capturedStart();
    }

    // Each publisher's and category's total follows its last row and precedes the next group.
    auto expectTotal = [&](const QString &caption, int firstRow, int lastRow) {
        // The expected total is the plain sum of rows firstRow to lastRow, formatted with the same
        // "#,##0.00" mask the footer uses.
        double sum = 0;
        for (int i = firstRow; i <= lastRow; ++i)
            sum += rows[i].amount;
        const QRegularExpression line(
            QStringLiteral("%1\\s+%2\\n")
                .arg(QRegularExpression::escape(caption),
                     QRegularExpression::escape(formatNumber(sum, QStringLiteral("#,##0.00")))));
        const auto match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << caption.toStdString();
        // The total must come after its group's last row and, unless that is the final row, before
        // the first row of the next group.
        EXPECT_GT(match.capturedStart(), text.indexOf(rows[lastRow].title));
        if (lastRow + 1 < rows.size()) {
            EXPECT_LT(match.capturedStart(), text.indexOf(rows[lastRow + 1].title));
        }
    };
    // Ten publisher blocks of 20 rows each. The caption is built from the block's first row, since
    // all its rows share publisher and category.
    for (int first = 0; first < 200; first += 20)
        expectTotal(QStringLiteral("Totale %1 / %2").arg(rows[first].publisher, rows[first].category), first,
                    first + 19);
    expectTotal(QStringLiteral("Totale Categoria A"), 0, 99);
    expectTotal(QStringLiteral("Totale Categoria B"), 100, 199);
    expectTotal(QStringLiteral("Totale generale"), 0, 199);
    // Each category has one Editore 3 header, hence two. The trailing newline keeps the footers'
    // "Totale Editore 3 / ..." lines from matching.
    EXPECT_EQ(text.count(QStringLiteral("Editore 3\n")), 2); // one header per category

    // Nothing reaches into the page footer or past the bottom margin.
    const double pageHeight = a4Size(QPageLayout::Portrait).height();
    // Top of the page footer: page height less the mm(10) bottom margin and the footer height.
    // Report units are converted by POINTS_PER_UNIT (72/96) because pdftotext reports points.
    const double footerTop = (pageHeight - mm(10) - footer.Height) * POINTS_PER_UNIT;
    int checked = 0;
    for (const Word &word : pdfWords(pdf())) {
        // The page number must lie inside the footer band. Half a point of slack covers glyph
        // boxes.
        if (word.text == QLatin1String("Pagina")) {
            EXPECT_GE(word.yMin, footerTop - 0.5);
            EXPECT_LE(word.yMax, (pageHeight - mm(10)) * POINTS_PER_UNIT);
        } else if (word.text.startsWith(QLatin1String("Riga")) || word.text == QLatin1String("Totale")) {
            // Row and total words must end above the footer's top, which is how a page break that
            // cuts nothing shows.
            EXPECT_LE(word.yMax, footerTop + 0.5) << word.text.toStdString() << " page " << word.page;
            ++checked;
        }
    }
    // 200 "Riga" words, plus the "Totale" of 10 publisher totals, 2 category totals and the grand
    // total. Any other count means a word was lost or split.
    EXPECT_EQ(checked, 200 + 10 + 2 + 1);
}

TEST_F(ReportTest, BandEventsFillHideAndSkip)
{
    int current = -1;
    Report r;
    // The index is stored in current before answering, so rows 0 to 4 are printed.
    r.NeedData = [&](int row) {
        current = row;
        return row < 5;
    };
    Band &detail = r.Detail();
    Label &number = detail.AddLabel(0, 0, 200, 18);
    Label &odd = detail.AddLabel(300, 0, 200, 18);
    // The child band prints after the detail band and is enabled only for row 2.
    Band &note = detail.Child();
    note.AddLabel(20, 0, 300, 18, QStringLiteral("Nota della riga 2"));
    // BeforePrint runs before each detail row. It enables the odd label only on odd rows and the
    // note only on row 2, and setting print to false drops row 3.
    detail.BeforePrint = [&](Band &, bool &print) {
        number.Caption = QStringLiteral("Numero %1").arg(current);
        odd.Caption = QStringLiteral("Dispari %1").arg(current);
        odd.Enabled = current % 2 == 1;
        note.Enabled = current == 2;
        print = current != 3;
    };
    ASSERT_TRUE(r.ExportPdf(pdf()));
    const QString text = pdfPages(pdf()).join(QString());
    for (int i : {0, 1, 2, 4})
        EXPECT_TRUE(text.contains(QStringLiteral("Numero %1").arg(i))) << i;
    EXPECT_FALSE(text.contains(QStringLiteral("Numero 3"))); // band left out
    // Row 3 is odd, so its "Dispari" label would be enabled. Its absence shows the whole band was
    // left out, not just one label.
    EXPECT_FALSE(text.contains(QStringLiteral("Dispari 3")));
    for (int i : {0, 2, 4})
        EXPECT_FALSE(text.contains(QStringLiteral("Dispari %1").arg(i))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("Dispari 1")));
    EXPECT_EQ(text.count(QStringLiteral("Nota della riga 2")), 1);
    // The note must print once, after row 2 and before row 4; row 3 is not printed in between.
    EXPECT_LT(text.indexOf(QStringLiteral("Numero 2")), text.indexOf(QStringLiteral("Nota della riga 2")));
    EXPECT_LT(text.indexOf(QStringLiteral("Nota della riga 2")), text.indexOf(QStringLiteral("Numero 4")));
}

TEST_F(ReportTest, GroupOnNewPageAndPageNumberInEvents)
{
    int current = -1;
    Report r;
    r.NeedData = [&](int row) {
        current = row;
        return row < 6;
    };
    // current/2 pairs the rows 0-1, 2-3 and 4-5 into three groups.
    Group &group = r.AddGroup([&] { return current / 2; });
    // Each group starts a new page, so three groups give three pages.
    group.ForceNewPage = true;
    Label &header = group.Header().AddLabel(0, 0, 300, 18);
    group.Header().BeforePrint = [&](Band &, bool &) {
        // PageNumber() read inside the header's event must give the page the header lands on, so
        // group i reports page i+1.
        header.Caption = QStringLiteral("Gruppo %1 a pagina %2").arg(current / 2).arg(r.PageNumber());
    };
    Label &line = r.Detail().AddLabel(0, 0, 300, 18);
    r.Detail().BeforePrint = [&](Band &, bool &) { line.Caption = QStringLiteral("Riga %1").arg(current); };
    r.Summary().AddLabel(0, 0, 300, 18, QStringLiteral("Fine elenco"));
    ASSERT_TRUE(r.ExportPdf(pdf()));
    const QStringList pages = pdfPages(pdf());
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Gruppo %1 a pagina %2").arg(i).arg(i + 1)));
        // The second row of each pair, 2i+1, shows both rows of a group stay on the group's page.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Riga %1").arg(2 * i + 1)));
        // The summary follows the last group on the third page only.
        EXPECT_EQ(pages[i].contains(QStringLiteral("Fine elenco")), i == 2);
    }
}

TEST_F(ReportTest, EmptyFeedPrintsAnEmptyReport)
{
    Report r;
    // No row is ever supplied.
    r.NeedData = [](int) { return false; };
    r.PageHeader().AddLabel(0, 0, 300, 18, QStringLiteral("Intestazione"));
    // With no rows, this constant-key group never starts, so its header must not print.
    r.AddGroup([] { return 1; }).Header().AddLabel(0, 0, 300, 18, QStringLiteral("Testata gruppo"));
    r.Detail().AddLabel(0, 0, 300, 18, QStringLiteral("Dettaglio"));
    r.Summary().AddLabel(0, 0, 300, 18, QStringLiteral("Riepilogo"));
    // The summary still prints. Its expression has seen no row, so it shows 0,00 rather than the
    // 1.0 it would add per row.
    r.Summary().AddExpression(
        300, 0, 100, 18, [] { return 1.0; }, QStringLiteral("#,##0.00"));
    // A single page must still read "Pagina 1 di 1".
    r.PageFooter().AddSysData(SysDataKind::PageOfPages, 0, 0, 300, 18);
    ASSERT_TRUE(r.ExportPdf(pdf()));
    const QStringList pages = pdfPages(pdf());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Intestazione")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Testata gruppo")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Dettaglio")));
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Riepilogo\\s+0,00"))));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Pagina 1 di 1")));
}

TEST_F(ReportTest, StretchingTextPushesTheNextRowsDown)
{
    // 80 words are far wider than the 200-unit box, so they wrap into many lines.
    const QString longText = QStringLiteral("parola ").repeated(80);
    // The same checks run for rich text and for a word-wrapped label.
    for (const bool rich : {true, false}) {
        SCOPED_TRACE(rich ? "rich text" : "label");
        int current = -1;
        Report r;
        r.NeedData = [&](int row) {
            current = row;
            return row < 2;
        };
        Band &detail = r.Detail();
        detail.Height = 18;
        Label &name = detail.AddLabel(0, 0, 100, 18);
        QString note;
        if (rich) {
            RichText &text = detail.AddRichText(120, 0, 200, 18);
            text.AutoStretch = true;
            detail.BeforePrint = [&](Band &, bool &) {
                name.Caption = QStringLiteral("Riga%1").arg(current);
                // Only row 0 gets the long text. Row 1's empty text keeps it at the band's height,
                // and its top marks where the stretch ended.
                text.Text = current == 0 ? longText : QString();
            };
        } else {
            Label &text = detail.AddLabel(120, 0, 200, 18);
            text.WordWrap = text.AutoStretch = true;
            detail.BeforePrint = [&](Band &, bool &) {
                name.Caption = QStringLiteral("Riga%1").arg(current);
                text.Caption = current == 0 ? longText : QString();
            };
        }
        ASSERT_TRUE(r.ExportPdf(pdf()));
        double lowestNote = 0, secondRowTop = 0;
        for (const Word &word : pdfWords(pdf())) {
            if (word.text == QLatin1String("parola"))
                lowestNote = std::max(lowestNote, word.yMax);
            if (word.text == QLatin1String("Riga1"))
                secondRowTop = word.yMin;
        }
        // A lowest "parola" more than 100 points down shows the text really wrapped into many
        // lines.
        EXPECT_GT(lowestNote, 100);              // many lines
        // Row 1 must start at or below the bottom of the note, showing the stretched band pushed
        // it down.
        EXPECT_GE(secondRowTop, lowestNote - 1); // glyph boxes may pass the line height a little
    }
}

// A long line note (the rich text of the notes: paragraphs without margins, words in other sizes,
// line breaks) continued over pages: every line printed once, none left in the text of the page
// before the one that prints it, and each page's text holding the lines it prints.
TEST_F(ReportTest, ANoteCutOverPagesPrintsEachLineOnce)
{
    // 1000 paragraphs at three base font sizes give more than ten pages and many cuts.
    constexpr int n = 1000;
    for (const double size : {8.0, 9.5, 10.0}) {
        SCOPED_TRACE(size);
        QString note;
        // Every third paragraph has a span at 6 to 14 pt (6+i%9), mixing line heights. The others
        // are bold and end with a <br>.
        for (int i = 0; i < n; ++i)
            note += i % 3 == 0
                        ? QStringLiteral("<p style=\"margin:0\" align=\"left\">Nota%1 <span "
                                         "style=\"font-size:%2pt\">in corpo %2</span> e ancora</p>")
                              .arg(i)
                              .arg(6 + i % 9)
                        : QStringLiteral("<p style=\"margin:0\" align=\"left\"><b>Nota%1</b> riga<br></p>")
                              .arg(i);
        Report r;
        r.NeedData = [](int row) { return row < 1; };
        Band &detail = r.Detail();
        detail.Height = 14;
        detail.AddLabel(0, 0, 100, 14, QStringLiteral("Riga"));
        // The rich text starts 1 unit high at y 12 inside a 14-unit band; AutoStretch grows it to
        // the whole note.
        RichText &text = detail.AddRichText(120, 12, 260, 1);
        text.Font.setPointSizeF(size);
        text.AutoStretch = true;
        text.Text = note;
        // The observer fills this map with each NotaN word and the pages on which it was drawn.
        QMap<QString, QSet<int>> noted; // the pages whose text holds each word
        // The observer receives each piece of drawn text with its page. It is cleared before the
        // written result is asserted, so a failing ASSERT cannot leave it installed for later
        // tests.
        setTextObserver([&noted](int page, const QRectF &, const QString &t) {
            // The \b anchors keep Nota1 from matching inside Nota10.
            static const QRegularExpression word(QStringLiteral("\\bNota\\d+\\b"));
            for (auto it = word.globalMatch(t); it.hasNext();)
                noted[it.next().captured()].insert(page);
        });
        const bool written = r.ExportPdf(pdf());
        setTextObserver({});
        ASSERT_TRUE(written);
        QMap<QString, int> seen;
        int elsewhere = 0;
        for (const Word &word : pdfWords(pdf()))
            if (word.text.startsWith(QLatin1String("Nota"))) {
                ++seen[word.text];
                // A word counts as elsewhere when the pages it was drawn on are not exactly the
                // one page pdftotext finds it on. That means text was also sent to another page,
                // such as the page before a cut.
                elsewhere += noted.value(word.text) != QSet<int>{word.page};
            }
        EXPECT_EQ(elsewhere, 0);
        EXPECT_GT(pdfPages(pdf()).size(), 10);
        int twice = 0, missing = 0;
        for (int i = 0; i < n; ++i) {
            // A count above one is a line repeated at a cut; zero is a line lost.
            const int k = seen.value(QStringLiteral("Nota%1").arg(i));
            twice += k > 1;
            missing += k == 0;
        }
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(missing, 0);
    }
}

TEST_F(ReportTest, PicturesPrintAndMissingOnesPrintNothing)
{
    const QString logo = QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg");
    // A file that cannot be loaded as a picture, used for the "broken" case.
    QFile broken(dir.filePath(QStringLiteral("rotto.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\xFF\xD8\xFF\xE0 non una foto", 18));
    broken.close();

    // Each case gives a file and whether LoadFromFile should succeed on it.
    const struct {
        const char *name;
        QString file;
        bool loads;
    } cases[] = {
        {"jpeg", logo, true},
        {"missing", dir.filePath(QStringLiteral("manca.jpg")), false},
        {"broken", broken.fileName(), false},
        {"empty name", QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        Picture &picture = r.PageHeader().AddPicture(0, 0, 160, 80);
        r.PageHeader().Height = 90;
        // LoadFromFile reports success; a file that is missing, broken or unnamed must return
        // false without stopping the report.
        EXPECT_EQ(picture.LoadFromFile(c.file), c.loads);
        r.Detail().AddLabel(0, 0, 300, 18, QStringLiteral("Testo della stampa"));
        ASSERT_TRUE(r.ExportPdf(pdf()));
        EXPECT_TRUE(pdfPages(pdf()).join(QString()).contains(QStringLiteral("Testo della stampa")));
        // pdfImageCount counts the lines of `pdfimages -list` after its two heading lines. Only a
        // loaded picture may add an image, and the text must print either way.
        EXPECT_EQ(pdfImageCount(pdf()), c.loads ? 1 : 0);
    }
}

TEST_F(ReportTest, PrinterSettingsCopiesLandscapeAndMissingPrinters)
{
    Report r;
    r.Orientation = QPageLayout::Landscape;
    r.Detail().AddLabel(0, 0, 300, 18, QStringLiteral("Documento"));
    int afterPrint = 0;
    // AfterPrint is counted across all four print attempts below.
    r.AfterPrint = [&] { ++afterPrint; };

    r.Printer.OutputFileName = pdf(QStringLiteral("copie.pdf"));
    // Three copies of a one-page report must give three pages in the file.
    r.Printer.Copies = 3;
    ASSERT_TRUE(r.Print());
    EXPECT_EQ(pdfInfo(r.Printer.OutputFileName, QStringLiteral("Pages")), QStringLiteral("3"));
    const QStringList size =
        pdfInfo(r.Printer.OutputFileName, QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    // Landscape A4 is about 841.9 by 595.3 points, across by down.
    EXPECT_NEAR(size[0].toDouble(), 841.9, 1); // A4 across, in points
    EXPECT_NEAR(size[2].toDouble(), 595.3, 1);
    EXPECT_EQ(pdfPages(r.Printer.OutputFileName).join(QString()).count(QStringLiteral("Documento")), 3);

    // The settings are reset so the output file name of the previous print does not carry over.
    r.Printer = PrinterSettings();
    r.Printer.PrinterName = QStringLiteral("Stampante che non esiste");
    // An unknown printer name must make Print return false.
    EXPECT_FALSE(r.Print());
    r.Printer = PrinterSettings();
    // An index equal to the number of printers is one past the last valid one.
    r.Printer.PrinterIndex = int(printerNames().size());
    EXPECT_FALSE(r.Print());
    // Export into a folder that does not exist must fail.
    EXPECT_FALSE(r.ExportPdf(dir.filePath(QStringLiteral("manca/cartella.pdf"))));
    // Four: the successful print and the three failing calls, so AfterPrint is expected after
    // failures and after ExportPdf too.
    EXPECT_EQ(afterPrint, 4);
}

TEST_F(ReportTest, FedByADataSet)
{
    testdb::TestDatabase t;
    t.db().exec(QStringLiteral("CREATE TABLE TB_LIBRI (CODICE INTEGER PRIMARY KEY, MARCA VARCHAR(20), "
                               "TITOLO VARCHAR(40), PREZZO DOUBLE)"));
    const struct {
        int code;
        const char *brand, *title;
        double price;
    } books[] = {{1, "Zanichelli", "Algebra", 1234.5},
                 {2, "Zanichelli", "Geometria", 20},
                 {3, "Mondadori", "Storia", 7.25}};
    // Values are bound to the named parameters :C, :M, :T and :P.
    for (const auto &b : books)
        t.db().exec(QStringLiteral("INSERT INTO TB_LIBRI VALUES (:C, :M, :T, :P)"),
                    {{QStringLiteral("C"), b.code},
                     {QStringLiteral("M"), QString::fromUtf8(b.brand)},
                     {QStringLiteral("T"), QString::fromUtf8(b.title)},
                     {QStringLiteral("P"), b.price}});
    db::Query query;
    query.SQL << QStringLiteral("SELECT * FROM TB_LIBRI ORDER BY CODICE");

    Report r;
    // dataSetFeed turns the query into the NeedData callback.
    r.NeedData = dataSetFeed(query);
    // The group key is the MARCA field. Rows come ordered by CODICE, so Zanichelli's two books
    // form the first group and Mondadori the second.
    Group &brand = r.AddGroup(fieldValue(query, QStringLiteral("MARCA")));
    brand.Header().AddLabel(0, 0, 200, 18).Source = fieldValue(query, QStringLiteral("MARCA"));
    // A footer's field is its own group's: the closing publisher, not the next one.
    brand.Footer().AddLabel(0, 0, 60, 18, QStringLiteral("Fine"));
    // The footer reads MARCA too; the expected text wants the closing brand here.
    brand.Footer().AddLabel(60, 0, 200, 18).Source = fieldValue(query, QStringLiteral("MARCA"));
    r.Detail().AddLabel(20, 0, 200, 18).Source = fieldValue(query, QStringLiteral("TITOLO"));
    Label &price = r.Detail().AddLabel(300, 0, 100, 18);
    price.Source = fieldValue(query, QStringLiteral("PREZZO"));
    price.Mask = QStringLiteral("#,##0.00");
    // Both passes must print the same text, so the feed has to read the rows from the start again.
    for (int pass = 0; pass < 2; ++pass) { // a second print reads the rows again
        ASSERT_TRUE(r.ExportPdf(pdf()));
        const QString text = pdfPages(pdf()).join(QString());
        // 1234.5 under the "#,##0.00" mask prints in Italian form as "1.234,50".
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
            "Zanichelli\\s+Algebra\\s+1\\.234,50\\s+Geometria\\s+20,00\\s+Fine\\s+Zanichelli\\s+"
            "Mondadori\\s+Storia\\s+7,25\\s+Fine\\s+Mondadori"))))
            << text.toStdString();
    }
}

// A group header that would fit at the foot of a page where its first row does not moves
// to the next page with that row.
TEST_F(ReportTest, GroupHeaderMovesWithItsFirstRow)
{
    int current = -1;
    Report r;
    r.NeedData = [&](int row) {
        current = row;
        return row < 40;
    };
    // Body of an A4 page: 1046.9 units; header 10 + 34 rows of 30 leave 16.9, enough for
    // the next header (10) but not for its first row.
    Group &group = r.AddGroup([&] { return current < 34 ? 0 : 1; });
    group.Header().Height = 10;
    Label &caption = group.Header().AddLabel(0, 0, 300, 10);
    caption.Font.setPointSize(6);
    group.Header().BeforePrint = [&](Band &, bool &) {
        caption.Caption = current < 34 ? QStringLiteral("GruppoA") : QStringLiteral("GruppoB");
    };
    r.Detail().Height = 30;
    Label &line = r.Detail().AddLabel(0, 0, 300, 18);
    r.Detail().BeforePrint = [&](Band &, bool &) { line.Caption = QStringLiteral("Riga%1").arg(current); };
    ASSERT_TRUE(r.ExportPdf(pdf()));
    const QStringList pages = pdfPages(pdf());
    // Row 33 ends the first page. The second page opens with the GruppoB header and Riga34 right
    // after it; ^ with no multiline option matches only the start of the page.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Riga33")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("GruppoB")));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("^\\s*GruppoB\\s+Riga34\\s"))));
}

// A group none of whose rows print keeps its own heading, read from its own rows, and the
// next group its own; so does the last group.
TEST_F(ReportTest, HeadingOfAGroupWithEveryRowLeftOut)
{
    int current = -1;
    Report r;
    r.NeedData = [&](int row) {
        current = row;
        return row < 9;
    };
    // Three rows per group: 0-2, 3-5 and 6-8.
    const auto gruppo = [&] { return current / 3; };
    Group &group = r.AddGroup([&] { return gruppo(); });
    Label &caption = group.Header().AddLabel(0, 0, 300, 18);
    // The caption is read through Source when the header prints, so it must see a row of its own
    // group.
    caption.Source = [&] { return QVariant(QStringLiteral("Gruppo%1").arg(gruppo())); };
    Label &line = r.Detail().AddLabel(0, 0, 300, 18);
    line.Source = [&] { return QVariant(QStringLiteral("Riga%1").arg(current)); };
    // The rows of groups 0 and 2 are all left out.
    r.Detail().BeforePrint = [&](Band &, bool &print) { print = gruppo() == 1; };
    ASSERT_TRUE(r.ExportPdf(pdf()));
    const QStringList pages = pdfPages(pdf());
    ASSERT_EQ(pages.size(), 1);
    // The pattern covers the whole page: headings for groups 0 and 2 with no rows under them, and
    // only rows 3 to 5 printed.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(
        QStringLiteral("^\\s*Gruppo0\\s+Gruppo1\\s+Riga3\\s+Riga4\\s+Riga5\\s+Gruppo2\\s*$"))))
        << pages[0].toStdString();
}

// Text taller than a page continues on the next pages, each line once, under the page
// header and column header, and never over the page footer.
TEST_F(ReportTest, LongBandsContinueOnTheNextPages)
{
    for (const bool rich : {false, true}) {
        SCOPED_TRACE(rich ? "rich text" : "label");
        QStringList paragraphs;
        // 150 numbered paragraphs, enough to run over at least three pages.
        for (int i = 1; i <= 150; ++i)
            paragraphs << QStringLiteral("Paragrafo%1 del testo lungo").arg(i);
        Report r;
        r.PageHeader().AddLabel(0, 0, 300, 18, QStringLiteral("Intestazione"));
        r.ColumnHeader().AddLabel(0, 0, 300, 18, QStringLiteral("Colonne"));
        r.PageFooter().Height = 30;
        r.PageFooter().AddSysData(SysDataKind::PageOfPages, 0, 5, 300, 18);
        // A one-line label at the top of the band, with the long text starting below it at y 20.
        r.Detail().AddLabel(0, 0, 300, 18, QStringLiteral("Prima del testo"));
        Band &detail = r.Detail();
        if (rich) {
            detail
                .AddRichText(0, 20, 400, 18,
                             QStringLiteral("<p>") + paragraphs.join(QStringLiteral("</p><p>")) +
                                 QStringLiteral("</p>"))
                .AutoStretch = true;
        } else {
            Label &text = detail.AddLabel(0, 20, 400, 18, paragraphs.join(QLatin1Char('\n')));
            text.WordWrap = text.AutoStretch = true;
        }
        r.Summary().AddLabel(0, 0, 300, 18, QStringLiteral("Dopo il testo"));
        ASSERT_TRUE(r.ExportPdf(pdf()));
        const QStringList pages = pdfPages(pdf());
        ASSERT_GE(pages.size(), 3);
        const QString text = pages.join(QLatin1Char('\n'));
        for (int i = 1; i <= 150; ++i)
            EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Paragrafo%1\\s").arg(i))), 1) << i;
        for (int i = 0; i < pages.size(); ++i) {
            // Every continuation page must repeat the column header and carry its own page number.
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Colonne")));
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pages.size())));
        }
        // The summary must come after the last paragraph.
        EXPECT_LT(text.indexOf(QStringLiteral("Paragrafo150")),
                  text.indexOf(QStringLiteral("Dopo il testo")));
        // The footer top uses this test's 30-unit footer height, converted to points.
        const double footerTop = (a4Size(QPageLayout::Portrait).height() - mm(10) - 30) * POINTS_PER_UNIT;
        for (const Word &word : pdfWords(pdf())) {
            if (word.text.startsWith(QLatin1String("Paragrafo"))) {
                EXPECT_LE(word.yMax, footerTop + 0.5) << word.text.toStdString();
            }
        }
    }
}
