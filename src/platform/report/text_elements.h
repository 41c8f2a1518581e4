#pragma once
// Text on a band: labels (filled by code or from a field of the current row), running
// sums, system data (page numbers, date) and rich text.

#include "platform/report/element.h"

#include <QFont>
#include <QVariant>
#include <functional>
#include <memory>

class QTextDocument;
class QTextLayout;

namespace report
{

// The font print-outs start from (Arial 10, or the system's closest match).
QFont defaultFont();

// The width of a text in a font, in design units, as the page prints it.
double textWidth(const QString &text, const QFont &font);
// The text shortened to `width`: cut after the last whole word that fits, with "…" after it
// (a single word too long is cut where it must). The text itself when it fits.
QString shortenText(const QString &text, const QFont &font, double width);

// How a text meets the width of its box.
enum class Fit {
    Free,    // printed whole, may run out of the box
    Clip,    // cut at the box's edges
    Wrap,    // broken into lines at the box's width; the box and its band grow with them
    Shorten, // one line, shortened at a word with "…" when longer than the box
    Shrink,  // one line, in a smaller font when longer than the box: never cut
    // Broken into lines at the box's width, in a smaller font when the lines are taller than the
    // box or a word wider: never cut, the box stays (a label of fixed size).
    WrapShrink,
};

class Label : public Element
{
  public:
    Label();

    QString Caption;
    QFont Font;
    QColor Color = Qt::black;
    Qt::Alignment Alignment = Qt::AlignLeft; // horizontal; text sits at the top of the box
    bool AutoSize = true;                    // the text may run out of the box; false clips it to the box
    bool WordWrap = false;                   // breaks lines at the box's width
    bool AutoStretch = false;                // with WordWrap: the box, and its band, grow with the text
    bool Shorten = false;                    // one line shortened with "…" to the box (shortenText)
    bool Shrink = false; // one line whose font shrinks until it fits the box; with WordWrap, all its lines
    // Sets the flags above for a way of fitting.
    void SetFit(Fit fit);
    // When set, prints this value of the current row through Mask instead of Caption.
    std::function<QVariant()> Source;
    QString Mask; // display mask of numbers (see formatNumber)

    // What the label prints now.
    virtual QString Text() const;
    double PrintHeight() const override;
    QVector<double> Breaks() const override;

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;
    void placeContentPart(const QRectF &box, double from, double to, QVector<PaintOp> &ops) override;
    // Adds text drawing whose words are known only when the page is painted.
    void placeText(const QRectF &box, QVector<PaintOp> &ops,
                   std::function<QString(const PaintContext &)> text) const;
    int flags() const;

  private:
    // Wrapped text laid out at the box's width (kept while text, font and width stay).
    const QTextLayout &wrapped() const;
    mutable std::shared_ptr<QTextLayout> m_layout;
    mutable QString m_layoutText;
    mutable QFont m_layoutFont;
    mutable double m_layoutWidth = -1;
    mutable Qt::Alignment m_layoutAlignment;
    mutable QVector<double> m_breaks;
    mutable const QTextLayout *m_breaksOf = nullptr; // the layout they were read from (none: to read)
};

// A sum of Value over the detail rows so far, through Mask; with ResetAfterPrint the sum
// starts again each time the expression prints (group and page totals).
class Expression : public Label
{
  public:
    std::function<double()> Value; // read once per detail row
    bool ResetAfterPrint = false;

    double Total() const { return m_total; }
    void Reset() { m_total = 0; }
    // Adds the current row's value (the report does this for every detail row, on the
    // page where the row prints).
    void Accumulate();
    QString Text() const override;

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;

  private:
    double m_total = 0;
};

enum class SysDataKind {
    PageNumber,  // n
    PageCount,   // m
    PageOfPages, // "Pagina n di m"
    Date,        // print date, dd/mm/yyyy
    Time,        // hh:mm:ss
    DateTime,
};

// System data after the label's Caption ("Pag. " + page number).
class SysData : public Label
{
  public:
    SysDataKind Kind = SysDataKind::PageNumber;

    QString Text() const override; // page values read 1 (they are known when painted)

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;
};

// Rich text (Qt's HTML subset) or plain text, wrapped at the box's width.
class RichText : public Element
{
  public:
    RichText();

    QString Text;
    QFont Font;
    bool AutoStretch = false; // the box, and its band, grow with the text

    double PrintHeight() const override;
    QVector<double> Breaks() const override;

  protected:
    void placeContent(const QRectF &box, QVector<PaintOp> &ops) override;
    void placeContentPart(const QRectF &box, double from, double to, QVector<PaintOp> &ops) override;

  private:
    // The text laid out at the box's width (kept while text, font and width stay).
    const std::shared_ptr<QTextDocument> &laidOut() const;
    mutable std::shared_ptr<QTextDocument> m_document;
    mutable QString m_documentText;
    mutable QFont m_documentFont;
    mutable double m_documentWidth = -1;
    mutable QVector<double> m_breaks;
    mutable const QTextDocument *m_breaksOf = nullptr; // the layout they were read from (none: to read)
};

} // namespace report
