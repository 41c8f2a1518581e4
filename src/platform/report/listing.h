#pragma once
// A print-out described as data: its letterhead, heading lines, the columns of its rows (field
// or expression, width, alignment, format, how the text fits), its groups with their totals and
// its page footer; compose() lays the bands of a Report out from it. Columns are placed side by
// side and never overlap: numbers, codes and dates get the width of the longest value they can
// hold, text columns share what is left and wrap or are shortened with "…".

#include "platform/barcode/barcode.h"
#include "platform/report/report.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace report
{

// The longest values of the usual kinds of columns, for Column::Longest.
inline const QString LONGEST_AMOUNT = QStringLiteral("9.999.999,99");
inline const QString LONGEST_QUANTITY = QStringLiteral("9.999.999,99");
inline const QString LONGEST_COUNT = QStringLiteral("9.999.999");
inline const QString LONGEST_DATE = QStringLiteral("00/00/0000");
inline const QString LONGEST_EAN = QStringLiteral("9788800000000");

// Where a letterhead's logo goes: at the right or the left of the text, or above it.
enum class LogoPlace { Right, Left, Above };

// A company letterhead: the name, the lines under it and a logo (at the right unless placed).
struct Letterhead {
    QString Name;
    QStringList Lines;        // empty lines are left out
    QStringList LineFamilies; // a font family for the line of the same index ("": the print-out's)
    QString Logo;             // a picture file; none, or one that does not load, prints nothing
    double NameSize = 13;
    bool NameBold = true;
    double LineSize = 9;
    double LogoWidth = mm(55);
    double LogoHeight = mm(22);
    LogoPlace Place = LogoPlace::Right;
    Qt::Alignment TextAlignment = Qt::AlignLeft; // of the name and lines within their width
    double Width = 0;                            // of the text; 0: the page's width less the logo's
    bool empty() const { return Name.isEmpty() && Lines.isEmpty() && Logo.isEmpty(); }
};

// Places the letterhead at the top of a band `width` wide, the name and lines wrapping within
// their width; returns the height it takes.
double placeLetterhead(Band &band, const Letterhead &letterhead, double width, double top = 0);

// A line of text in a heading or a footer: fixed, or read when its band prints.
struct TextLine {
    QString Text;
    std::function<QString()> Value; // wins over Text
    double Size = 0;                // points; 0: the listing's size
    bool Bold = false;
    bool Italic = false;
    double Indent = 0; // design units from the left
    double Width = 0;  // 0: to the right margin
    QString Family;    // the font's family; empty: the listing's
    Qt::Alignment Alignment = Qt::AlignLeft;
    report::Fit Fitting = report::Fit::Wrap;
    // Beside the previous line, at the same height (its Indent and Width must leave room).
    bool SameLine = false;
};

// Two blocks of lines side by side: `left` from the left margin, `right` from `middle`.
std::vector<TextLine> sideBySide(std::vector<TextLine> left, std::vector<TextLine> right, double middle);

// Places heading lines from `top` one under the other (or beside, SameLine); returns the
// bottom of the last.
double placeLines(Band &band, const std::vector<TextLine> &lines, double top, double width, double fontSize);

struct Column {
    QString Heading;
    std::function<QVariant()> Value; // the field or expression of the current row
    QString Mask;                    // numbers (formatNumber) and dates through formatValue
    double Width = 0;                // design units: at least this wide; text columns share the rest
    QString Longest;                 // the longest value it holds: the column is at least as wide
    Qt::Alignment Alignment = Qt::AlignLeft;
    report::Fit Fitting = report::Fit::Shorten; // Free for numbers, codes and dates sized by Longest
    bool Grows = true; // shares the width left over (false for numbers, codes, dates)
    double Size = 0;   // points; 0: the listing's size
    bool Bold = false;
    std::function<bool()> BoldWhen; // bold for the current row
    // A second line under the previous column, in its box (an author under the title).
    bool Under = false;
    // A barcode of Value's digits in place of text.
    bool Barcode = false;
    double BarcodeHeight = mm(9);
    // Adds Value up: the running total is printed under the column in the page footer, and
    // the group's total in the footers of groups that show totals.
    bool Sum = false;
    std::function<double()> Amount; // what is summed, when Value is not a number (text)
    QString SumMask;                // the totals' mask (Mask when empty)
    bool Enabled = true;
};

struct GroupLevel {
    std::function<QVariant()> Key;
    std::vector<TextLine> Header; // the group's heading lines
    bool NewPage = false;
    bool HeadingsInHeader = false; // the column headings print under the group's heading
    // A footer with the group's totals of the Sum columns, after this caption.
    bool Totals = false;
    QString TotalsCaption;
};

struct Listing {
    QString Title;
    double FontSize = 9;
    double Gap = mm(1.5); // between columns
    Letterhead Company;
    bool LetterheadOnFirstPageOnly = false;
    std::vector<TextLine> Heading; // under the letterhead, every page
    std::vector<Column> Columns;
    bool HeadingsEveryPage = true; // column headings under the heading (else only in groups)
    std::vector<GroupLevel> Groups;
    double RowGap = 0;               // design units under each row
    bool RowLine = false;            // a line under each row
    std::function<bool()> PrintRow;  // false: the row is left out (its totals still count)
    std::function<void()> RowPlaced; // Report::RowPlaced: running figures of the footer
    // Page footer: the running totals (TotalsCaption and the Sum columns), then the notes,
    // then "Nome stampa : " Name, "Data di stampa : " and "Pag." n.
    bool RunningTotals = false;
    QString TotalsCaption;
    std::vector<TextLine> FooterNotes;
    QString Name;
    bool FooterDate = true;
    bool FooterPage = true;
    // After the last row: the whole totals of the Sum columns (after TotalsCaption) and lines.
    bool SummaryTotals = false;
    std::vector<TextLine> Summary;
    std::function<bool(int row)> Rows; // Report::NeedData
    // No text is cut (keepWholeText): a text that must stay on one line shrinks instead.
    bool WholeText = false;
};

// Where each column landed, after compose().
struct ColumnBox {
    double Left = 0;
    double Width = 0;
};

// The columns' boxes across `width`: fixed columns as wide as their heading word, width and
// longest value need; growing ones share the rest after their own width.
std::vector<ColumnBox> layColumns(const Listing &listing, double width);

// Makes every column and line of the listing that would shorten its text with "…" wrap it
// instead, its row growing, and a text that must stay on one line (a column with a second line
// under it, a caption) print whole in a smaller font: for print-outs where no name or title may
// be lost on paper.
void keepWholeText(Listing &listing);

// Lays the report out from the listing. Returns the column boxes, for elements of a band the
// listing does not describe.
std::vector<ColumnBox> compose(Report &report, const Listing &listing);

// Rows of a print-out held in a list and fed one by one: Feed() for Listing::Rows, Field() for
// a column's value read from the current row. Copies share the rows and the current one.
template <class Row> class RowList
{
  public:
    explicit RowList(QList<Row> rows = {})
        : m_rows(std::make_shared<QList<Row>>(std::move(rows))), m_current(std::make_shared<int>(0))
    {
    }
    QList<Row> &Rows() const { return *m_rows; }
    bool IsEmpty() const { return m_rows->isEmpty(); }
    // The current row (a default one before the first or in an empty list).
    Row Current() const { return m_rows->value(*m_current); }
    const Row &operator*() const { return (*m_rows)[*m_current]; }
    const Row *operator->() const { return &(*m_rows)[*m_current]; }
    std::function<bool(int)> Feed() const
    {
        return [rows = *this](int row) {
            if (row >= rows.m_rows->size())
                return false;
            *rows.m_current = row;
            return true;
        };
    }
    template <class F> std::function<QVariant()> Field(F f) const
    {
        return [rows = *this, f] { return QVariant(f(*rows)); };
    }
    template <class F> std::function<QString()> Text(F f) const
    {
        return [rows = *this, f] { return QString(f(rows.Current())); };
    }
    template <class F> std::function<double()> Number(F f) const
    {
        return [rows = *this, f] { return double(f(*rows)); };
    }

  private:
    std::shared_ptr<QList<Row>> m_rows;
    std::shared_ptr<int> m_current;
};

// A label fitted its way, in the listing's font.
Label &addText(Band &band, const TextLine &line, double top, double width, double fontSize);

} // namespace report
