#pragma once
// Lays a report's bands out on pages: runs the band events in order, breaks pages so that
// no band is cut at the page foot, and keeps the page footer at the bottom.

#include "platform/report/document.h"

#include <QVariant>
#include <vector>

namespace report {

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
    void startPage();
    void finishPage();
    // A band of the page's top (header, title, column header): printed where it falls.
    void printFixed(Band *band);
    // A body band: moves to a new page when it does not fit above the page footer. For the
    // detail band, the row is added to the sums once its page is known, so that a page
    // footer's running sum holds exactly the rows above it.
    void printBody(Band *band, bool addsRow = false);
    void addRow();
    bool wantsPrint(Band &band) const;
    void place(Band &band, double height);
    void collectExpressions(Band *band);

    Report &m_report;
    Document &m_document;
    QVector<PaintOp> *m_page = nullptr;
    QSizeF m_pageSize;
    double m_y = 0;
    double m_bottom = 0;
    bool m_bodyOnPage = false;
    std::vector<QVariant> m_groupValues;
    std::vector<Expression *> m_expressions;
};

} // namespace report
