#pragma once
// Bands of a report and the groups that break the detail rows.

#include "platform/barcode/barcode.h"
#include "platform/report/element.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report
{

class Label;
class Expression;
class SysData;
class RichText;
class Picture;
class Barcode;
enum class SysDataKind;

enum class BandType {
    Title,
    PageHeader,
    ColumnHeader,
    Detail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

class Band
{
  public:
    explicit Band(BandType type, double height = 20);
    ~Band();
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType Type() const { return m_type; }

    double Height; // design units; stretching elements may make the printed band taller
    bool Enabled = true;
    // Prints only on the document's last page (document totals, payment terms); a page
    // footer keeps its room on every page. Known when the pages are painted, so it holds
    // also when the summary moves to a page of its own.
    bool LastPageOnly = false;
    Borders Frame;
    // Runs each time the band is about to print: code fills its elements here, may hide
    // some, and may set printBand to false to leave the band out this time.
    std::function<void(Band &band, bool &printBand)> BeforePrint;

    Label &AddLabel(double left, double top, double width, double height, const QString &caption = QString());
    Expression &AddExpression(double left, double top, double width, double height,
                              std::function<double()> value, const QString &mask = QString());
    SysData &AddSysData(SysDataKind kind, double left, double top, double width, double height,
                        const QString &caption = QString());
    RichText &AddRichText(double left, double top, double width, double height,
                          const QString &text = QString());
    Shape &AddShape(ShapeKind kind, double left, double top, double width, double height);
    Picture &AddPicture(double left, double top, double width, double height);
    Barcode &AddBarcode(barcode::Symbology symbology, double left, double top, double width, double height);

    const std::vector<std::unique_ptr<Element>> &Elements() const { return m_elements; }

    // A band printed right after this one each time this one prints (created on first use).
    Band &Child();
    Band *ChildBand() const { return m_child.get(); }

    // The height the band takes now: its own, or more for stretched elements.
    double PrintHeight() const;
    // Where a band printed from `from` is best cut so that its part fits in `room`: the
    // lowest place up to from + room that cuts no element except between lines of
    // stretching text; `from` when there is none.
    double CutBefore(double from, double room) const;
    // Adds the band's drawing at origin, `width` wide and `height` high.
    void Place(const QPointF &origin, double width, double height, QVector<PaintOp> &ops);
    // Adds the part of the band from `from` to `to` (a band continued on the next page),
    // its top at origin; `height` is the whole band's.
    void PlacePart(const QPointF &origin, double width, double height, double from, double to,
                   QVector<PaintOp> &ops);

  private:
    template <class T> T &add(double left, double top, double width, double height);

    BandType m_type;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::unique_ptr<Band> m_child;
};

// A break of the detail rows: when Expression's value changes from one row to the next,
// the footer of the ended group prints, then the header of the new one. While the footer's
// events run and its elements are filled, the last row of its own group is current again
// (the report asks NeedData for that row once more), so a label fed from a field prints
// the closing group's value. A header never stays alone at the foot of a page: it moves
// to the next page with the first row of its group.
class Group
{
  public:
    explicit Group(std::function<QVariant()> expression = {});

    std::function<QVariant()> Expression; // empty: the group never breaks
    bool ForceNewPage = false;            // each group starts on a new page

    Band &Header() { return m_header; }
    Band &Footer(); // created on first use
    Band *FooterBand() const { return m_footer.get(); }

  private:
    Band m_header;
    std::unique_ptr<Band> m_footer;
};

} // namespace report
