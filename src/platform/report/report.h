#pragma once
// A band report: title, page header, column header, groups, detail, summary and page
// footer, filled by code in the bands' BeforePrint events, fed row by row, and sent to
// the preview, a printer or a PDF file. Positions are design units (1/96 inch; mm()
// converts millimetres); margins are millimetres; the paper is A4 unless Paper says
// otherwise (a label: paperMillimetres(43, 25)).

#include "platform/report/band.h"
#include "platform/report/barcode_element.h"
#include "platform/report/document.h"
#include "platform/report/output.h"
#include "platform/report/picture.h"
#include "platform/report/text_elements.h"

#include <QMarginsF>
#include <QPageLayout>
#include <functional>
#include <memory>
#include <vector>

namespace report
{

class Report
{
  public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString Title; // the preview's caption and the PDF's title
    QPageSize Paper{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait; // Landscape turns Paper
    QMarginsF Margins{10, 10, 10, 10};                            // millimetres
    PrinterSettings Printer;

    // The bands, created on first use; a band never asked for does not exist.
    Band &TitleBand();    // once, at the top of the first page
    Band &PageHeader();   // every page
    Band &ColumnHeader(); // every page, under the page header (and the title)
    Band &Detail();       // every row
    Band &Summary();      // once, after the last row
    // At the foot of every page, as tall as its text needs; the body stops above it. Its
    // BeforePrint runs when a page starts (to measure the room it needs) and again before
    // it prints at the page's end.
    Band &PageFooter();
    // Groups nest in the order they are added, the first outermost.
    Group &AddGroup(std::function<QVariant()> expression = {});

    // Feeds the detail band: asked for row 0, 1, 2 ... before each row is printed, it makes
    // that row current and answers true, or answers false when there are no more rows.
    // It may be asked again for the row before the last one asked, and then for that one
    // again: group footers and the summary print with the last row of their group current.
    // Without it the detail band prints once.
    std::function<bool(int row)> NeedData;

    // Runs once for each detail row when its page is known: as the row is placed on a page
    // (or skipped by its band's event). Running totals that a page footer shows add the row
    // here, so that a page's totals hold exactly the rows printed above them.
    std::function<void()> RowPlaced;

    std::function<void()> BeforePrint;  // before the first band, each time the report is prepared
    std::function<void()> AfterPrint;   // after Print() or ExportPdf()
    std::function<void()> AfterPreview; // when the preview window closes

    // While the report is prepared: the page being filled (1-based).
    int PageNumber() const { return m_pageNumber; }
    // The width between the margins, in design units.
    double PageWidth() const;

    // Runs the events and lays out every page.
    std::shared_ptr<Document> Prepare();
    // Prepares and prints as Printer says (a PDF file when Printer.OutputFileName is set).
    bool Print();
    // Prepares and writes one copy to a PDF file.
    bool ExportPdf(const QString &fileName);
    // Prepares and shows the preview: a window of its own, or modal until it is closed.
    void Preview();
    void PreviewModal();

  private:
    friend class Engine;
    Band &band(std::unique_ptr<Band> &slot, BandType type);

    std::unique_ptr<Band> m_title, m_pageHeader, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    int m_pageNumber = 0;
};

} // namespace report
