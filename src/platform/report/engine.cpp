#include "platform/report/engine.h"

#include "platform/report/report.h"

namespace report
{

namespace
{
constexpr double FIT_TOLERANCE = 0.01; // design units lost to rounding
constexpr double MIN_ROOM = 1;         // a page with less room than this for the body takes no part
} // namespace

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
    m_pending.clear();

    startPage();
    if (r.NeedData) {
        int row = 0;
        for (; r.NeedData(row); ++row)
            processRow(row);
        if (row > 0) {
            // The closing footers and the summary see the last row.
            if (footersBetween(0) || r.m_summary || !m_pending.empty())
                r.NeedData(row - 1);
            closeGroups(0);
        }
    } else {
        processRow(0);
        closeGroups(0);
    }
    printBody(r.m_summary.get());
    placePending();
    finishPage();
}

bool Engine::footersBetween(std::size_t from) const
{
    const auto &groups = m_report.m_groups;
    for (std::size_t i = from; i < groups.size(); ++i)
        if (groups[i]->FooterBand())
            return true;
    return false;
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
    if (row > 0 && changed < groups.size() && (footersBetween(changed) || !m_pending.empty())) {
        // The footers, and the headings of a group none of whose rows printed, print with the
        // last row of their group current.
        m_report.NeedData(row - 1);
        placePendingFitting();
        closeGroups(changed);
        m_report.NeedData(row);
    }
    for (std::size_t i = changed; i < groups.size(); ++i) {
        m_groupValues[i] = values[i];
        if (groups[i]->ForceNewPage && m_bodyOnPage)
            newPage();
        printBody(&groups[i]->Header(), false, true);
    }

    printBody(m_report.m_detail.get(), true);
}

void Engine::addRow()
{
    for (Expression *expression : m_expressions)
        expression->Accumulate();
    if (m_report.RowPlaced)
        m_report.RowPlaced();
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
    // The footer's room is measured with its event run, so that a footer grown by its
    // text keeps the body above it.
    double footerRoom = 0;
    if (Band *footer = m_report.m_pageFooter.get(); footer && footer->Enabled) {
        footerRoom = footer->Height;
        if (wantsPrint(*footer))
            footerRoom = std::max(footerRoom, footer->PrintHeight());
    }
    m_bottom = m_pageSize.height() - mm(m_report.Margins.bottom()) - footerRoom;

    printFixed(m_report.m_pageHeader.get());
    if (m_report.m_pageNumber == 1)
        printFixed(m_report.m_title.get());
    printFixed(m_report.m_columnHeader.get());
    m_bodyTop = m_y;
}

void Engine::finishPage()
{
    Band *footer = m_report.m_pageFooter.get();
    if (footer && wantsPrint(*footer)) {
        const double height = footer->PrintHeight();
        // Never over the body, should the footer have grown since the page started.
        m_y = std::max(m_y, m_pageSize.height() - mm(m_report.Margins.bottom()) - height);
        place(*footer, height);
    }
}

void Engine::newPage()
{
    finishPage();
    startPage();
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

void Engine::printBody(Band *band, bool addsRow, bool keepWithNext)
{
    if (!band || !wantsPrint(*band)) {
        if (addsRow)
            addRow();
        return;
    }
    const double height = band->PrintHeight();
    if (keepWithNext) {
        m_pending.push_back({band, height});
        if (Band *child = band->ChildBand())
            printBody(child, false, true);
        return;
    }

    double pending = 0;
    for (const Pending &p : m_pending)
        pending += p.height;
    const double room = m_bottom - m_y;
    if (pending + height > room + FIT_TOLERANCE && m_bodyOnPage) {
        // Whole on the next page when it fits there; else it starts here when a part fits.
        const bool fitsNextPage = pending + height <= m_bottom - m_bodyTop + FIT_TOLERANCE;
        const bool partFitsHere = room - pending >= MIN_ROOM && band->CutBefore(0, room - pending) > 0;
        if (fitsNextPage || !partFitsHere)
            newPage();
    }
    placePending();
    if (addsRow)
        addRow();
    placeBody(*band, height);
    m_bodyOnPage = true;
    printBody(band->ChildBand());
}

void Engine::placePendingFitting()
{
    double pending = 0;
    for (const Pending &p : m_pending)
        pending += p.height;
    if (pending > 0 && pending > m_bottom - m_y + FIT_TOLERANCE && m_bodyOnPage)
        newPage();
    placePending();
}

void Engine::placePending()
{
    for (const Pending &p : m_pending) {
        place(*p.band, p.height);
        m_bodyOnPage = true;
    }
    m_pending.clear();
}

void Engine::placeBody(Band &band, double height)
{
    if (m_y + height <= m_bottom + FIT_TOLERANCE) {
        place(band, height);
        return;
    }
    // Taller than the room left: continued on the next pages, cut between lines.
    const double left = mm(m_report.Margins.left());
    const double width = m_pageSize.width() - left - mm(m_report.Margins.right());
    double from = 0;
    while (from < height - FIT_TOLERANCE) {
        const double room = m_bottom - m_y;
        double to = height;
        if (height - from > room + FIT_TOLERANCE) {
            to = band.CutBefore(from, room);
            if (to <= from + FIT_TOLERANCE) {
                if (m_y > m_bodyTop + FIT_TOLERANCE) { // try on an empty page
                    newPage();
                    continue;
                }
                // Nothing cuts cleanly on a whole page: cut at its foot (or print the rest
                // where it is when the page has no room at all).
                to = room >= MIN_ROOM ? from + room : height;
            }
        }
        band.PlacePart(QPointF(left, m_y), width, height, from, to, *m_page);
        m_y += to - from;
        from = to;
        if (from < height - FIT_TOLERANCE)
            newPage();
    }
}

void Engine::place(Band &band, double height)
{
    const double width = m_pageSize.width() - mm(m_report.Margins.left()) - mm(m_report.Margins.right());
    band.Place(QPointF(mm(m_report.Margins.left()), m_y), width, height, *m_page);
    m_y += height;
}

} // namespace report
