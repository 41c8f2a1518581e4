#include "platform/report/engine.h"

#include "platform/report/report.h"

namespace report {

namespace {
constexpr double FIT_TOLERANCE = 0.01; // design units lost to rounding
}

Engine::Engine(Report &report, Document &document)
    : m_report(report), m_document(document), m_pageSize(document.PageSize())
{
}

void Engine::collectExpressions(Band *band)
{
    if (!band)
        return;
    for (const auto &element : band->Elements())
        if (auto *expression = dynamic_cast<Expression *>(element.get()))
            m_expressions.push_back(expression);
    collectExpressions(band->ChildBand());
}

void Engine::run()
{
    Report &r = m_report;
    for (Band *band : {r.m_title.get(), r.m_pageHeader.get(), r.m_columnHeader.get(), r.m_detail.get(),
                       r.m_summary.get(), r.m_pageFooter.get()})
        collectExpressions(band);
    for (const auto &group : r.m_groups) {
        collectExpressions(&group->Header());
        collectExpressions(group->FooterBand());
    }
    for (Expression *expression : m_expressions)
        expression->Reset();
    m_groupValues.assign(r.m_groups.size(), QVariant());

    startPage();
    if (r.NeedData) {
        int row = 0;
        for (; r.NeedData(row); ++row)
            processRow(row);
        if (row > 0)
            closeGroups(0);
    } else {
        processRow(0);
        closeGroups(0);
    }
    printBody(r.m_summary.get());
    finishPage();
}

void Engine::processRow(int row)
{
    const auto &groups = m_report.m_groups;
    std::vector<QVariant> values;
    values.reserve(groups.size());
    for (const auto &group : groups)
        values.push_back(group->Expression ? group->Expression() : QVariant());

    // The outermost group whose value changed; every group inside it restarts too.
    std::size_t changed = groups.size();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (row == 0 || values[i] != m_groupValues[i]) {
            changed = i;
            break;
        }
    }
    if (row > 0)
        closeGroups(changed);
    for (std::size_t i = changed; i < groups.size(); ++i) {
        m_groupValues[i] = values[i];
        if (groups[i]->ForceNewPage && m_bodyOnPage) {
            finishPage();
            startPage();
        }
        printBody(&groups[i]->Header());
    }

    printBody(m_report.m_detail.get(), true);
}

void Engine::addRow()
{
    for (Expression *expression : m_expressions)
        expression->Accumulate();
}

void Engine::closeGroups(std::size_t from)
{
    const auto &groups = m_report.m_groups;
    for (std::size_t i = groups.size(); i > from; --i)
        printBody(groups[i - 1]->FooterBand());
}

void Engine::startPage()
{
    m_page = &m_document.AddPage();
    m_report.m_pageNumber = m_document.PageCount();
    m_y = mm(m_report.Margins.top());
    m_bodyOnPage = false;
    const Band *footer = m_report.m_pageFooter.get();
    m_bottom = m_pageSize.height() - mm(m_report.Margins.bottom()) -
               (footer && footer->Enabled ? footer->Height : 0);

    printFixed(m_report.m_pageHeader.get());
    if (m_report.m_pageNumber == 1)
        printFixed(m_report.m_title.get());
    printFixed(m_report.m_columnHeader.get());
}

void Engine::finishPage()
{
    Band *footer = m_report.m_pageFooter.get();
    if (footer && wantsPrint(*footer)) {
        const double height = footer->PrintHeight();
        m_y = m_pageSize.height() - mm(m_report.Margins.bottom()) - height;
        place(*footer, height);
    }
}

bool Engine::wantsPrint(Band &band) const
{
    if (!band.Enabled)
        return false;
    bool print = true;
    if (band.BeforePrint)
        band.BeforePrint(band, print);
    return print && band.Enabled;
}

void Engine::printFixed(Band *band)
{
    if (!band || !wantsPrint(*band))
        return;
    const double height = band->PrintHeight();
    place(*band, height);
    printFixed(band->ChildBand());
}

void Engine::printBody(Band *band, bool addsRow)
{
    if (!band || !wantsPrint(*band)) {
        if (addsRow)
            addRow();
        return;
    }
    const double height = band->PrintHeight();
    // A band taller than an empty page prints where it is rather than loop for ever.
    if (m_y + height > m_bottom + FIT_TOLERANCE && m_bodyOnPage) {
        finishPage();
        startPage();
    }
    if (addsRow)
        addRow();
    place(*band, height);
    m_bodyOnPage = true;
    printBody(band->ChildBand());
}

void Engine::place(Band &band, double height)
{
    const double width = m_pageSize.width() - mm(m_report.Margins.left()) - mm(m_report.Margins.right());
    band.Place(QPointF(mm(m_report.Margins.left()), m_y), width, height, *m_page);
    m_y += height;
}

} // namespace report
