// Print-outs described as listings, read back from their PDF: columns side by side that never
// print over each other, long text shortened at a word, wrapped, or shrunk to keep it whole,
// numbers whole, running totals that count a row on the page where it prints, logos scaled into
// their box.

#include "platform/report/listing.h"
#include "report_pdf.h"
#include "support/test_main_forms.h"

#include <QImage>
#include <QTemporaryDir>

using namespace report;
using namespace reportpdf;

namespace
{

QString words(int count, const QString &word)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word + QString::number(i);
    return list.join(QLatin1Char(' '));
}

} // namespace

TEST(ReportListing, ShortenCutsAtAWordAndKeepsWhatFits)
{
    const QFont font = defaultFont();
    const QString title = words(12, QStringLiteral("Matematica"));
    const double width = textWidth(title, font) / 2;
    const QString shortened = shortenText(title, font, width);
    EXPECT_TRUE(shortened.endsWith(QChar(0x2026))) << shortened.toStdString();
    EXPECT_LE(textWidth(shortened, font), width);
    // Cut after a whole word: what is left before "…" is a start of the title ending a word.
    const QString kept = shortened.chopped(1);
    EXPECT_TRUE(title.startsWith(kept + QLatin1Char(' '))) << kept.toStdString();

    EXPECT_EQ(shortenText(QStringLiteral("Breve"), font, width), QStringLiteral("Breve"));
    // One word longer than the box is cut inside it.
    const QString word = QString(40, QLatin1Char('W'));
    const QString cut = shortenText(word, font, mm(20));
    EXPECT_LE(textWidth(cut, font), mm(20));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("WW")));
}

TEST(ReportListing, ColumnsNeverOverlapAndNumbersGetTheirLongestValue)
{
    Listing listing;
    listing.Columns = {
        {.Heading = QStringLiteral("Codice"), .Longest = LONGEST_EAN, .Grows = false},
        {.Heading = QStringLiteral("Titolo"), .Width = mm(60)},
        {.Heading = QStringLiteral("Casa editrice"), .Width = mm(40)},
        {.Heading = QStringLiteral("Q.tà Giacenza"), .Longest = LONGEST_QUANTITY, .Grows = false},
        {.Heading = QStringLiteral("Q.tà Prenot."), .Longest = LONGEST_QUANTITY, .Grows = false},
        {.Heading = QStringLiteral("Totale"), .Longest = LONGEST_AMOUNT, .Grows = false}};
    const double width = mm(190);
    const auto boxes = layColumns(listing, width);
    ASSERT_EQ(boxes.size(), listing.Columns.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(boxes[i].Left, boxes[i - 1].Left + boxes[i - 1].Width) << i;
        }
        EXPECT_LE(boxes[i].Left + boxes[i].Width, width + 0.01) << i;
        const QFont font = [&] {
            QFont f = defaultFont();
            f.setPointSizeF(listing.FontSize);
            return f;
        }();
        EXPECT_GE(boxes[i].Width + 0.01, textWidth(listing.Columns[i].Longest, font)) << i;
    }
}

// Three pages of rows of different heights: the footer's running total of each page is the
// sum of the rows printed up to that page, never a row of the next one, and the last page's
// is the whole; long titles wrap or are shortened, nothing prints over anything.
TEST(ReportListing, ThreePagesOfLongRowsWithRunningTotals)
{
    struct Row {
        QString code, title, publisher;
        double quantity, amount;
    };
    QVector<Row> rows;
    for (int i = 0; i < 110; ++i)
        rows.append({QStringLiteral("97888%1").arg(i, 8, 10, QLatin1Char('0')),
                     i % 3 == 0 ? words(9, QStringLiteral("Titolo")) : QStringLiteral("Breve %1").arg(i),
                     QStringLiteral("Casa editrice con un nome lunghissimo Spa %1").arg(i), double(i % 5 + 1),
                     1000.5 + i * 3.25});
    const Row *current = nullptr;
    double placed = 0;

    Report r;
    Listing listing;
    listing.Title = QStringLiteral("Elenco");
    listing.Company = {.Name = QStringLiteral("Libreria con un nome molto lungo S.n.c. di Rossi Mario & C."),
                       .Lines = {QStringLiteral("Via dei Mille, 1 - 20100 Milano (MI)")}};
    listing.Heading = {{.Text = QStringLiteral("Elenco di prova"), .Bold = true}};
    listing.Columns = {{.Heading = QStringLiteral("Codice"),
                        .Value = [&] { return QVariant(current->code); },
                        .Longest = LONGEST_EAN,
                        .Fitting = Fit::Free,
                        .Grows = false},
                       {.Heading = QStringLiteral("Titolo"),
                        .Value = [&] { return QVariant(current->title); },
                        .Width = mm(50),
                        .Fitting = Fit::Wrap},
                       {.Heading = QStringLiteral("Casa editrice"),
                        .Value = [&] { return QVariant(current->publisher); },
                        .Width = mm(40)},
                       {.Heading = QStringLiteral("Q.tà"),
                        .Value = [&] { return QVariant(current->quantity); },
                        .Mask = QStringLiteral("#,##0"),
                        .Longest = LONGEST_COUNT,
                        .Alignment = Qt::AlignRight,
                        .Fitting = Fit::Free,
                        .Grows = false,
                        .Sum = true},
                       {.Heading = QStringLiteral("Importo"),
                        .Value = [&] { return QVariant(current->amount); },
                        .Mask = QStringLiteral("#,##0.00"),
                        .Longest = LONGEST_AMOUNT,
                        .Alignment = Qt::AlignRight,
                        .Fitting = Fit::Free,
                        .Grows = false,
                        .Sum = true}};
    listing.RunningTotals = true;
    listing.TotalsCaption = QStringLiteral("Totali progressivi");
    listing.Name = QStringLiteral("U_PROVA");
    listing.Summary = {{.Text = QStringLiteral("Fine elenco"), .Bold = true}};
    listing.Rows = [&](int row) {
        current = row < rows.size() ? &rows[row] : nullptr;
        return current != nullptr;
    };
    compose(r, listing);
    // The placement hook sees each row once, on its page.
    r.RowPlaced = [&] { placed += current->amount; };

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("elenco.pdf"));
    ASSERT_TRUE(r.ExportPdf(pdf));
    const QVector<Word> all = pdfWords(pdf);
    const int pages = all.isEmpty() ? 0 : all.last().page;
    ASSERT_GE(pages, 3);
    EXPECT_EQ(overlappingWords(all), QStringList());
    EXPECT_EQ(wordsOutside(all, 10), QStringList());
    EXPECT_TRUE(pdfText(pdf).contains(QChar(0x2026))); // the publishers were shortened
    const QStringList pageTexts = pdfPages(pdf);
    EXPECT_TRUE(pageTexts.last().contains(QStringLiteral("Fine elenco"))); // the summary, once at the end
    EXPECT_EQ(pdfText(pdf).count(QStringLiteral("Fine elenco")), 1);

    // Sum the amounts per page (words starting "1." with a comma are the amounts of rows;
    // the totals line is the last one of the page carrying "progressivi").
    double expected = 0;
    double whole = 0;
    for (const Row &row : rows)
        whole += row.amount;
    for (int page = 1; page <= pages; ++page) {
        const QVector<Word> onPage = pageWords(all, page);
        double totalsY = -1;
        for (const Word &w : onPage)
            if (w.text == QStringLiteral("progressivi"))
                totalsY = w.yMin;
        ASSERT_GE(totalsY, 0) << page;
        const Word *amountColumn = nullptr;
        for (const Word &w : onPage)
            if (w.text == QStringLiteral("Importo"))
                amountColumn = &w;
        ASSERT_NE(amountColumn, nullptr);
        double footerTotal = 0;
        for (const Word &w : onPage) {
            if (w.xMax < amountColumn->xMin - 40 || !w.text.contains(QLatin1Char(',')))
                continue;
            if (std::abs(w.yMin - totalsY) < 1)
                footerTotal = italianNumber(w.text);
            else if (w.yMin > amountColumn->yMax && w.yMin < totalsY)
                expected += italianNumber(w.text);
        }
        EXPECT_NEAR(footerTotal, expected, 0.001) << "pagina " << page;
    }
    EXPECT_NEAR(expected, whole, 0.001);
    EXPECT_NEAR(placed, whole, 0.001);
}

// A huge square logo and a tiny wide one are drawn whole inside their box, as large as the
// box allows, keeping their proportions.
// A listing that keeps its text whole: a long publisher wraps in its column, a title with its
// author under it keeps one line in a smaller font; every word printed, none over another.
TEST(ReportListing, WholeTextWrapsOrShrinksNeverShortens)
{
    const QString editore = words(12, QStringLiteral("Editrice"));
    const QString titolo = words(14, QStringLiteral("Titolo"));
    bool letta = false;
    Report r;
    Listing listing;
    listing.Columns = {
        {.Heading = QStringLiteral("Titolo"),
         .Value = [&] { return QVariant(titolo); },
         .Width = mm(40),
         .Fitting = Fit::Wrap},
        {.Value = [] { return QVariant(QStringLiteral("Autore")); }, .Under = true},
        {.Heading = QStringLiteral("Editore"), .Value = [&] { return QVariant(editore); }, .Width = mm(30)}};
    listing.Rows = [&](int row) {
        letta = row == 0;
        return letta;
    };
    keepWholeText(listing);
    EXPECT_EQ(listing.Columns[2].Fitting, Fit::Wrap);
    compose(r, listing);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("intero.pdf"));
    ASSERT_TRUE(r.ExportPdf(pdf));
    const QString testo = pdfText(pdf).simplified();
    EXPECT_FALSE(testo.contains(QChar(0x2026)));
    for (const QString &parola : (editore + QLatin1Char(' ') + titolo).split(QLatin1Char(' ')))
        EXPECT_TRUE(testo.contains(parola)) << parola.toStdString();
    const QVector<Word> all = pdfWords(pdf);
    EXPECT_EQ(overlappingWords(all), QStringList());
    EXPECT_EQ(wordsOutside(all, 10), QStringList());
}

TEST(ReportListing, LogosScaleIntoTheirBox)
{
    QTemporaryDir dir;
    for (const QSize pixels : {QSize(3000, 3000), QSize(40, 10)}) {
        SCOPED_TRACE(pixels.width());
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QString file = dir.filePath(QStringLiteral("logo%1.png").arg(pixels.width()));
        ASSERT_TRUE(image.save(file));

        Report r;
        Letterhead head{.Name = QStringLiteral("Libreria"), .Logo = file};
        r.PageHeader().Height = placeLetterhead(r.PageHeader(), head, r.PageWidth());
        const auto document = r.Prepare();
        const QImage page = document->PageImage(0, 1);
        // The black pixels' extent on the page.
        QRect drawn;
        for (int y = 0; y < page.height() / 3; ++y)
            for (int x = page.width() / 2; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 60)
                    drawn |= QRect(x, y, 1, 1);
        const QRectF box(mm(10) + r.PageWidth() - head.LogoWidth, mm(10), head.LogoWidth, head.LogoHeight);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(drawn))) << drawn.x() << ' ' << drawn.y();
        // As large as the box allows one way, in the picture's proportions.
        const QSizeF fitted = QSizeF(pixels).scaled(box.size(), Qt::KeepAspectRatio);
        EXPECT_NEAR(drawn.width(), fitted.width(), 2);
        EXPECT_NEAR(drawn.height(), fitted.height(), 2);
    }
}
