/*
 * Wraps the band report's public calls: bands are created lazily on first request, groups are
 * appended in nesting order, and every output path runs Prepare afresh. Prepare resets the page
 * counter, runs BeforePrint, then lets Engine fill a new Document. Print, ExportPdf and the
 * previews then hand that document to the printer, a PDF writer or a PreviewWindow.
 */
#include "platform/report/report.h"

#include "platform/report/engine.h"
#include "platform/report/preview.h"

namespace report
{

Report::Report() = default;
Report::~Report() = default;

// Creates the band only on its first request and returns that same band afterwards, so bands never
// asked for stay null.
Band &Report::band(std::unique_ptr<Band> &slot, BandType type)
{
    if (!slot)
        slot = std::make_unique<Band>(type);
    return *slot;
}

Band &Report::TitleBand()
{
    return band(m_title, BandType::Title);
}

Band &Report::PageHeader()
{
    return band(m_pageHeader, BandType::PageHeader);
}

Band &Report::ColumnHeader()
{
    return band(m_columnHeader, BandType::ColumnHeader);
}

Band &Report::Detail()
{
    return band(m_detail, BandType::Detail);
}

Band &Report::Summary()
{
    return band(m_summary, BandType::Summary);
}

Band &Report::PageFooter()
{
    return band(m_pageFooter, BandType::PageFooter);
}

Group &Report::AddGroup(std::function<QVariant()> expression)
{
    m_groups.push_back(std::make_unique<Group>(std::move(expression)));
    return *m_groups.back();
}

double Report::PageWidth() const
{
    // Margins are millimetres, so mm() turns them into design units before they are subtracted
    // from the paper's width.
    return paperSize(Paper, Orientation).width() - mm(Margins.left()) - mm(Margins.right());
}

std::shared_ptr<Document> Report::Prepare()
{
    auto document = std::make_shared<Document>(Paper, Orientation, Title);
    // Reset on each preparation, so a second Print or Preview counts pages from the start again.
    m_pageNumber = 0;
    if (BeforePrint)
        BeforePrint();
    Engine(*this, *document).run();
    return document;
}

bool Report::Print()
{
    const bool done = printDocument(*Prepare(), Printer);
    // AfterPrint runs whether or not printing succeeded.
    if (AfterPrint)
        AfterPrint();
    return done;
}

bool Report::ExportPdf(const QString &fileName)
{
    const bool done = writePdf(*Prepare(), fileName);
    if (AfterPrint)
        AfterPrint();
    return done;
}

void Report::Preview()
{
    // The window deletes itself on close; AfterPreview is copied into the lambda so it runs when
    // the dialog finishes.
    auto *window = new PreviewWindow(Prepare(), Printer);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (AfterPreview)
        QObject::connect(window, &QDialog::finished, window, [after = AfterPreview] { after(); });
    window->showMaximized();
}

void Report::PreviewModal()
{
    // The modal window lives on the stack; AfterPreview runs only after exec returns.
    PreviewWindow window(Prepare(), Printer);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
    if (AfterPreview)
        AfterPreview();
}

} // namespace report
