// The report layer on a 500-line list (a group per publisher, amounts, a bar code per
// line, page numbers): laying the pages out, writing the PDF, painting one preview page.

#include "platform/report/format.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

struct Line {
    QString publisher, code, title;
    double amount;
};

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
    group.Header().BeforePrint = [&current, &publisher](Band &, bool &) {
        publisher.Caption = current->publisher;
    };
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
    detail.BeforePrint = [&current, &code, &title, &amount](Band &, bool &) {
        code.Text = current->code.left(12);
        title.Caption = current->title;
        amount.Caption = formatNumber(current->amount, QStringLiteral("#,##0.00"));
    };
    r.PageFooter().AddSysData(SysDataKind::PageOfPages, 515, 2, 200, 16).Alignment = Qt::AlignRight;
}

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
    const auto document = r.Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->PageImage(0, 1.25));
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
