// The report layer on a 500-line list (a group per publisher, amounts, a bar code per
// line, page numbers): laying the pages out, writing the PDF, painting one preview page;
// and a 5,000-line invoice-like document (wrapped descriptions, two group levels, a footer
// grown by its text, totals on the last page) written to PDF; a line note of 1,000 to 16,000
// paragraphs running over many pages, in a wrapped label and in rich text, written to PDF.

#include "platform/report/format.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <utility>

using namespace report;

namespace
{

// One data row. publisher is the group key, code feeds the barcode, title and amount fill the
// detail and the footer expressions.
struct Line {
    QString publisher, code, title;
    double amount;
};

// The publisher changes every 25 rows (i / 25), so 500 lines make 20 groups. The code is "97888"
// then 1000000 + i * 7919; i = 1 gives "978881007919". amount cycles over 97 values from 5.5 in
// steps of 0.35.
QVector<Line> makeLines(int count)
{
    QVector<Line> lines;
    for (int i = 0; i < count; ++i)
        lines.append(
            {QStringLiteral("Editore %1").arg(i / 25), QStringLiteral("97888%1").arg(1000000 + i * 7919),
             QStringLiteral("Titolo del libro numero %1, volume unico").arg(i), 5.5 + (i % 97) * 0.35});
    return lines;
}

// Builds the report over the lines; `current` follows the row being printed.
void buildReport(Report &r, const QVector<Line> &lines, const Line *&current)
{
    // Called with each row index. It returns false past the end, which ends the data. The lambdas
    // capture lines and current by reference, so both must outlive the report; in each benchmark
    // they are locals declared before it. Every key and BeforePrint below dereferences current, so
    // it must be set whenever they run.
    r.NeedData = [&lines, &current](int row) {
        current = row < lines.size() ? &lines[row] : nullptr;
        return current != nullptr;
    };
    r.PageHeader().Height = 40;
    r.PageHeader()
        .AddLabel(0, 0, 400, 20, QStringLiteral("Libreria di prova - elenco libri"))
        .Font.setBold(true);
    Band &columns = r.ColumnHeader();
    columns.Frame.SetAll(true);
    columns.AddLabel(4, 2, 140, 16, QStringLiteral("Codice"));
    columns.AddLabel(150, 2, 400, 16, QStringLiteral("Titolo"));
    columns.AddLabel(600, 2, 110, 16, QStringLiteral("Importo")).Alignment = Qt::AlignRight;

    Group &group = r.AddGroup([&current] { return current->publisher; });
    Label &publisher = group.Header().AddLabel(4, 2, 400, 16);
    // The header label is created once. Its caption is copied from the current row just before
    // each print, or every header would show the same text.
    group.Header().BeforePrint = [&current, &publisher](Band &, bool &) {
        publisher.Caption = current->publisher;
    };
    // The footer's expression reads each row's amount. ResetAfterPrint is set so each publisher's
    // footer starts afresh.
    group.Footer()
        .AddExpression(
            600, 2, 110, 16, [&current] { return current->amount; }, QStringLiteral("#,##0.00"))
        .ResetAfterPrint = true;

    Band &detail = r.Detail();
    detail.Height = 24;
    Barcode &code = detail.AddBarcode(barcode::Symbology::Ean13, 4, 1, 100, 22);
    Label &title = detail.AddLabel(150, 4, 400, 16);
    Label &amount = detail.AddLabel(600, 4, 110, 16);
    amount.Alignment = Qt::AlignRight;
    // The same three detail controls serve every row and are refilled here. left(12) caps the
    // barcode text at 12 characters whatever the number's length; the amount is formatted with the
    // #,##0.00 mask.
    detail.BeforePrint = [&current, &code, &title, &amount](Band &, bool &) {
        code.Text = current->code.left(12);
        title.Caption = current->title;
        amount.Caption = formatNumber(current->amount, QStringLiteral("#,##0.00"));
    };
    r.PageFooter().AddSysData(SysDataKind::PageOfPages, 515, 2, 200, 16).Alignment = Qt::AlignRight;
}

// lines and the report are built outside the loop, so only Prepare is timed on each iteration.
void BM_PrepareReport500Lines(benchmark::State &state)
{
    const QVector<Line> lines = makeLines(500);
    const Line *current = nullptr;
    Report r;
    buildReport(r, lines, current);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Prepare());
}
BENCHMARK(BM_PrepareReport500Lines)->Unit(benchmark::kMillisecond);

// Every iteration overwrites the same file in a temporary directory that is removed when dir goes
// out of scope. A failed export marks the benchmark with an error.
void BM_PdfOfReport500Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QVector<Line> lines = makeLines(500);
    const Line *current = nullptr;
    Report r;
    buildReport(r, lines, current);
    const QString file = dir.filePath(QStringLiteral("elenco.pdf"));
    for (auto _ : state)
        if (!r.ExportPdf(file))
            state.SkipWithError("PDF non scritto");
}
BENCHMARK(BM_PdfOfReport500Lines)->Unit(benchmark::kMillisecond);

void BM_PreviewFirstPage(benchmark::State &state)
{
    const QVector<Line> lines = makeLines(500);
    const Line *current = nullptr;
    Report r;
    buildReport(r, lines, current);
    // Prepared once before the loop, so only painting page 0 at scale 1.25 is timed.
    const auto document = r.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->PageImage(0, 1.25));
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

// An invoice-like document: letterhead, lines in delivery notes and VAT rates with
// descriptions that wrap, a footer grown by the payment terms, totals on the last page.
void buildDocument(Report &r, const QVector<Line> &lines, const Line *&current)
{
    r.NeedData = [&lines, &current](int row) {
        current = row < lines.size() ? &lines[row] : nullptr;
        return current != nullptr;
    };
    // Amount columns sit at width - 110 with width 110, so they end at the page's right edge
    // whatever its size.
    const double width = r.PageWidth();
    const QString mask = QStringLiteral("#,##0.00");
    r.PageHeader().Height = 70;
    r.PageHeader().AddLabel(0, 0, 400, 20, QStringLiteral("Libreria di prova s.r.l.")).Font.setPointSize(14);
    r.PageHeader().AddLabel(0, 30, 400, 16, QStringLiteral("FATTURA n. 1 del 15/09/2026"));
    Band &columns = r.ColumnHeader();
    columns.Frame.Bottom = true;
    columns.AddLabel(0, 0, 100, 16, QStringLiteral("Codice"));
    columns.AddLabel(110, 0, 360, 16, QStringLiteral("Descrizione"));
    columns.AddLabel(width - 110, 0, 110, 16, QStringLiteral("Importo")).Alignment = Qt::AlignRight;

    auto amount = [&current] { return current->amount; };
    Group &note = r.AddGroup([&current] { return current->publisher; });
    note.Header().AddLabel(0, 2, 400, 16).Source = [&current] { return current->publisher; };
    // The second key is int(amount) % 3. Row 1 (5.85) gives 2, row 2 (6.2) gives 0, row 5 (7.25)
    // gives 1, so this group breaks every few rows. Height 0 gives its header no space.
    Group &rate = r.AddGroup([&current] { return int(current->amount) % 3; });
    rate.Header().Height = 0;
    // Both groups get the same footer: a "Totale" label from the current publisher and a
    // right-aligned amount expression reset after each print.
    for (Group *group : {&rate, &note}) {
        group->Footer().AddLabel(0, 0, 300, 16).Source = [&current] {
            return QStringLiteral("Totale ") + current->publisher;
        };
        Expression &sum = group->Footer().AddExpression(width - 110, 0, 110, 16, amount, mask);
        sum.ResetAfterPrint = true;
        sum.Alignment = Qt::AlignRight;
    }

    Band &detail = r.Detail();
    detail.Height = 16;
    detail.AddLabel(0, 0, 100, 16).Source = [&current] { return current->code; };
    Label &description = detail.AddLabel(110, 0, 360, 16);
    // The appended text makes each description too long for 360 points, so with AutoStretch the
    // band grows past its 16-point height.
    description.WordWrap = description.AutoStretch = true;
    description.Source = [&current] {
        return current->title + QStringLiteral(", con una descrizione lunga che va a capo su due righe");
    };
    Label &value = detail.AddLabel(width - 110, 0, 110, 16);
    value.Source = amount;
    value.Mask = mask;
    value.Alignment = Qt::AlignRight;

    r.Summary().AddLabel(0, 0, 300, 16, QStringLiteral("Riepilogo IVA"));
    Band &footer = r.PageFooter();
    footer.Frame.Top = true;
    Label &terms = footer.AddLabel(0, 4, 450, 16);
    terms.WordWrap = terms.AutoStretch = true;
    // Repeated five times, the terms wrap in 450 points and stretch the page footer, which leaves
    // less room for the detail on every page.
    terms.Caption = QStringLiteral("Pagamento: bonifico bancario a 30 giorni data fattura. ").repeated(5);
    Expression &total = footer.AddExpression(470, 4, width - 470, 16, amount, mask);
    total.Alignment = Qt::AlignRight;
    // The total is set to print only on the last page.
    total.LastPageOnly = true;
    footer.AddSysData(SysDataKind::PageOfPages, 470, 24, width - 470, 16).Alignment = Qt::AlignRight;
}

void BM_PdfOfDocument5000Lines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QVector<Line> lines = makeLines(5000);
    const Line *current = nullptr;
    Report r;
    buildDocument(r, lines, current);
    const QString file = dir.filePath(QStringLiteral("fattura.pdf"));
    for (auto _ : state)
        if (!r.ExportPdf(file))
            state.SkipWithError("PDF non scritto");
    // PageNumber is read after the last export, giving the page count of that run.
    state.counters["pages"] = r.PageNumber();
}
BENCHMARK(BM_PdfOfDocument5000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A line note of state.range(0) paragraphs in one wrapped label (or rich text) that runs over
// many pages, written to PDF: printing it should grow linearly with the note (the time a paragraph,
// "time/paragraph", within 1.5 times from 1,000 to 16,000 paragraphs).
template <bool Rich> void BM_PdfOfLongNote(benchmark::State &state)
{
    QTemporaryDir dir;
    // The paragraph count comes from Arg: 1000, 4000 or 16000.
    const int paragraphs = int(state.range(0));
    // The label's lines of plain text; the rich text's paragraphs as the editor stores a line note.
    const QString paragraph =
        Rich ? QStringLiteral(
                   "<p style=\"margin:0\"><b>Paragrafo %1</b> della nota di riga: consegna, condizioni "
                   "e avvertenze sul libro ordinato.</p>")
             : QStringLiteral("Paragrafo %1 della nota di riga: consegna, condizioni e avvertenze sul libro "
                              "ordinato.\n");
    QString note;
    for (int i = 0; i < paragraphs; ++i)
        note += paragraph.arg(i + 1);
    bool printed = false;
    Report r;
    // std::exchange returns the old value and sets true. The first call after a reset returns true
    // and later calls return false, so the data is exactly one row.
    r.NeedData = [&printed](int) { return !std::exchange(printed, true); };
    Band &detail = r.Detail();
    detail.Height = 16;
    if (Rich) {
        RichText &text = detail.AddRichText(0, 0, 450, 16);
        text.AutoStretch = true;
        text.Text = note;
    } else {
        Label &text = detail.AddLabel(0, 0, 450, 16);
        text.WordWrap = text.AutoStretch = true;
        text.Caption = note;
    }
    r.PageFooter().AddSysData(SysDataKind::PageOfPages, 300, 2, 200, 16);
    const QString file = dir.filePath(QStringLiteral("nota.pdf"));
    for (auto _ : state) {
        // Without this reset the flag stays true after an export and the next one prints no rows.
        printed = false;
        if (!r.ExportPdf(file))
            state.SkipWithError("PDF non scritto");
    }
    state.counters["pages"] = r.PageNumber();
    // Processor time a paragraph.
    state.counters["time/paragraph"] =
        benchmark::Counter(double(paragraphs) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Name replaces the template's own name. Sizes growing by 4x let time/paragraph show whether the
// cost stays linear.
BENCHMARK(BM_PdfOfLongNote<false>)
    ->Name("BM_PdfOfLongNote/label")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PdfOfLongNote<true>)
    ->Name("BM_PdfOfLongNote/richtext")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is set only when the caller has chosen no platform, so an explicit QT_QPA_PLATFORM
    // still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs every benchmark registered by the BENCHMARK lines above, honouring the library's
    // command-line filters read by Initialize.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
