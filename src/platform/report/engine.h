#pragma once
// Lays a report's bands out on pages: runs the band events in order, breaks pages so that
// no band is cut except between lines of its stretching text, keeps group headers with
// the first row of their group, and keeps the page footer, as tall as its text needs, at
// the bottom with the body above it.

#include "platform/report/document.h"

#include <QVariant>
#include <vector>

namespace report
{

class Band;
class Expression;
class Report;

class Engine
{
  public:
    Engine(Report &report, Document &document);
    void run();

  private:
    void processRow(int row);
    void closeGroups(std::size_t from);
    bool footersBetween(std::size_t from) const;
    void startPage();
    void finishPage();
    void newPage();
    // A band of the page's top (header, title, column header): printed where it falls.
    void printFixed(Band *band);
    // A body band: moves to a new page when it does not fit above the page footer, or
    // continues there when it is taller than a page. A group header (keepWithNext) waits
    // for the next body band and goes to the page where that band starts. For the detail
    // band, the row is added to the sums once its page is known, so that a page footer's
    // running sum holds exactly the rows above it.
    void printBody(Band *band, bool addsRow = false, bool keepWithNext = false);
    void placePending();
    // The waiting headers of a group none of whose rows printed, on a new page when they do
    // not fit here.
    void placePendingFitting();
    void placeBody(Band &band, double height);
    void addRow();
    bool wantsPrint(Band &band) const;
    void place(Band &band, double height);
    void collectExpressions(Band *band);

    struct Pending {
        Band *band;
        double height;
    };

    Report &m_report;
    Document &m_document;
    QVector<PaintOp> *m_page = nullptr;
    QSizeF m_pageSize;
    double m_y = 0;
    double m_bodyTop = 0; // below the page header and column header
    double m_bottom = 0;  // above the page footer
    bool m_bodyOnPage = false;
    std::vector<Pending> m_pending;
    std::vector<QVariant> m_groupValues;
    std::vector<Expression *> m_expressions;
};

} // namespace report
