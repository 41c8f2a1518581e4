/*
 * Builds a Report's bands from a Listing: letterhead and heading lines in the page header or title
 * band, column headings, a header chain and a totals footer per group level, the detail row, a
 * summary and a page footer. layColumns first sizes the columns across the page width, and compose
 * places every element in those boxes. Per-row behaviour (barcode text, conditional bold, row
 * height, row filtering) goes on the detail band's BeforePrint. Each new handler wraps the
 * previous one and calls it first, so handlers run in the order they are added. keepWholeText,
 * called before compose, turns shortened texts into wrapping ones and makes compose shrink
 * one-line texts instead.
 */
#include "platform/report/listing.h"

#include "platform/report/format.h"

#include <QFileInfo>
#include <algorithm>

namespace report
{

namespace
{

QFont sized(double points, bool bold = false, bool italic = false)
{
    QFont font = defaultFont();
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

double lineHeight(double points)
{
    return points * UNITS_PER_INCH / 72.0 * 1.25;
}

QFont columnFont(const Listing &listing, const Column &column)
{
    // A column's own size is used when positive, else the listing's.
    return sized(column.Size > 0 ? column.Size : listing.FontSize, column.Bold);
}

QFont headingFont(const Listing &listing)
{
    return sized(listing.FontSize, true);
}

// The widest single word of a heading: headings wrap between words, never inside one.
double widestWord(const QString &text, const QFont &font)
{
    double widest = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, textWidth(word, font));
    return widest;
}

std::function<double()> amountOf(const Column &column)
{
    // An explicit amount is used when set. Otherwise the cell value is summed, with null counting
    // as 0.
    if (column.Amount)
        return column.Amount;
    return [value = column.Value] {
        const QVariant v = value();
        return v.isNull() ? 0.0 : v.toDouble();
    };
}

} // namespace

Label &addText(Band &band, const TextLine &line, double top, double width, double fontSize)
{
    // A line without its own width runs from its indent to the right edge. A line without its own
    // size uses fontSize for both the label height and the font. The returned label lets callers
    // stack lines by its PrintHeight.
    const double lineWidth = line.Width > 0 ? line.Width : width - line.Indent;
    Label &label =
        band.AddLabel(line.Indent, top, lineWidth, lineHeight(line.Size > 0 ? line.Size : fontSize));
    label.Font = sized(line.Size > 0 ? line.Size : fontSize, line.Bold, line.Italic);
    if (!line.Family.isEmpty())
        label.Font.setFamily(line.Family);
    label.Alignment = line.Alignment;
    label.SetFit(line.Fitting);
    // A line with a Value is evaluated at each print; otherwise its fixed Text is the caption.
    if (line.Value)
        label.Source = [value = line.Value] { return QVariant(value()); };
    else
        label.Caption = line.Text;
    return label;
}

std::vector<TextLine> sideBySide(std::vector<TextLine> left, std::vector<TextLine> right, double middle)
{
    std::vector<TextLine> lines;
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A missing left line becomes a blank one, so the right line still starts a new row. Left
        // lines stop 2mm short of middle, and each right line starts at middle on the same row as
        // its left line.
        TextLine l = i < left.size() ? left[i] : TextLine{};
        l.Width = middle - l.Indent - mm(2);
        l.SameLine = false;
        lines.push_back(l);
        if (i < right.size()) {
            TextLine r = right[i];
            r.Indent = middle;
            r.SameLine = true;
            lines.push_back(r);
        }
    }
    return lines;
}

double placeLines(Band &band, const std::vector<TextLine> &lines, double top, double width, double fontSize)
{
    // A SameLine line shares the previous line's top; any other line starts below the lowest
    // bottom so far. So a left line grown to 20 beside a right one of 10 puts the next row at 20.
    // Returns a position, not a height.
    double lineTop = top, bottom = top;
    for (const TextLine &line : lines) {
        if (!line.SameLine)
            lineTop = bottom;
        bottom = std::max(bottom, lineTop + addText(band, line, lineTop, width, fontSize).PrintHeight());
    }
    return bottom;
}

double placeLetterhead(Band &band, const Letterhead &letterhead, double width, double top)
{
    // The logo counts only when its file exists. It sits beside the text unless placed above it.
    const bool logo = !letterhead.Logo.isEmpty() && QFileInfo::exists(letterhead.Logo);
    const bool beside = logo && letterhead.Place != LogoPlace::Above;
    // The text beside the logo, or under it; without a logo from the left margin.
    double textLeft = 0;
    double textWidth = letterhead.Width > 0 ? letterhead.Width : width;
    // Beside the logo, and without a width of its own, the text loses the logo's width plus 3mm.
    // It also shifts right by that much when the logo is on the left.
    if (beside && letterhead.Width <= 0)
        textWidth = width - letterhead.LogoWidth - mm(3);
    if (beside && letterhead.Place == LogoPlace::Left)
        textLeft = letterhead.LogoWidth + mm(3);
    // The logo sits at the right edge unless placed left. Above the text, it follows the text's
    // horizontal alignment.
    double logoLeft = width - letterhead.LogoWidth;
    if (letterhead.Place == LogoPlace::Left)
        logoLeft = 0;
    else if (letterhead.Place == LogoPlace::Above)
        logoLeft = letterhead.TextAlignment & Qt::AlignHCenter ? (width - letterhead.LogoWidth) / 2
                   : letterhead.TextAlignment & Qt::AlignRight ? width - letterhead.LogoWidth
                                                               : 0;
    double y = top;
    bool loaded = false;
    if (logo) {
        Picture &picture = band.AddPicture(logoLeft, top, letterhead.LogoWidth, letterhead.LogoHeight);
        picture.Stretch = true;
        picture.Proportional = true;
        loaded = picture.LoadFromFile(letterhead.Logo);
        // Only a logo that actually loaded pushes the text down, by its height plus 1mm.
        if (loaded && !beside)
            y = top + letterhead.LogoHeight + mm(1);
    }
    if (!letterhead.Name.isEmpty()) {
        TextLine name{letterhead.Name};
        name.Size = letterhead.NameSize;
        name.Bold = letterhead.NameBold;
        name.Indent = textLeft;
        name.Width = textWidth;
        name.Alignment = letterhead.TextAlignment;
        y += addText(band, name, y, width, letterhead.NameSize).PrintHeight();
    }
    for (qsizetype i = 0; i < letterhead.Lines.size(); ++i) {
        const QString &text = letterhead.Lines.at(i);
        if (text.trimmed().isEmpty())
            continue;
        TextLine line{text};
        line.Size = letterhead.LineSize;
        line.Indent = textLeft;
        line.Width = textWidth;
        // A line's family is taken by index. A missing entry gives an empty string, which keeps
        // the default family.
        line.Family = letterhead.LineFamilies.value(i);
        line.Alignment = letterhead.TextAlignment;
        y += addText(band, line, y, width, letterhead.LineSize).PrintHeight();
    }
    // Beside a loaded logo, the block is at least the logo's height. The result is the height used
    // below top.
    if (loaded && beside)
        y = std::max(y, top + letterhead.LogoHeight);
    return y - top;
}

std::vector<ColumnBox> layColumns(const Listing &listing, double width)
{
    const auto &columns = listing.Columns;
    std::vector<ColumnBox> boxes(columns.size());
    std::vector<double> need(columns.size(), 0);
    double used = 0, growing = 0;
    // Fixed columns take their whole heading on one line when the page allows it, else its
    // widest word (the heading wraps).
    for (const bool wholeHeading : {true, false}) {
        // Each pass starts over, and the first pass that fits ends the loop. If neither fits, the
        // second pass's sizes stand.
        used = growing = 0;
        int placed = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            if (!c.Enabled || c.Under)
                continue;
            const QFont font = columnFont(listing, c);
            const double heading = wholeHeading && !c.Grows ? textWidth(c.Heading, headingFont(listing))
                                                            : widestWord(c.Heading, headingFont(listing));
            // A column needs the widest of: its set width, its longest sample in its font, the
            // same sample in bold (a cell can turn bold per row), and its heading.
            need[i] = std::max({c.Width, textWidth(c.Longest, font),
                                textWidth(c.Longest, sized(font.pointSizeF(), true)), heading});
            used += need[i];
            if (c.Grows)
                growing += need[i];
            ++placed;
        }
        // Columns under another add neither width nor gap.
        used += listing.Gap * std::max(0, placed - 1);
        // Growing columns may shrink to 60% of their need. For example, 120 fixed plus 80 growing
        // on a width of 180 gives 120 + 48 = 168, which fits.
        if (used - growing + growing * 0.6 <= width)
            break;
    }
    const double rest = width - used;
    double x = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        if (!c.Enabled)
            continue;
        if (c.Under) {
            // A column under another takes the box of the column before it.
            boxes[i] = i > 0 ? boxes[i - 1] : ColumnBox{};
            continue;
        }
        // Example: a rest of -20 shared by growing needs of 50 and 30 gives widths of 37.5 and
        // 22.5. No growing column goes below 8mm.
        double w = need[i];
        // The room left over (or missing) is shared by the growing columns by their width.
        if (c.Grows && growing > 0)
            w = std::max(mm(8), w + rest * need[i] / growing);
        boxes[i] = {x, w};
        x += w + listing.Gap;
    }
    return boxes;
}

void keepWholeText(Listing &listing)
{
    // Shorten becomes Wrap in columns, heading, footer notes, summary and group header lines.
    // WholeText then makes compose use Shrink wherever a text must stay on one line.
    const auto intera = [](Fit &f) {
        if (f == Fit::Shorten)
            f = Fit::Wrap;
    };
    for (Column &c : listing.Columns)
        intera(c.Fitting);
    for (std::vector<TextLine> *righe : {&listing.Heading, &listing.FooterNotes, &listing.Summary})
        for (TextLine &t : *righe)
            intera(t.Fitting);
    for (GroupLevel &g : listing.Groups)
        for (TextLine &t : g.Header)
            intera(t.Fitting);
    listing.WholeText = true;
}

std::vector<ColumnBox> compose(Report &report, const Listing &listing)
{
    const double width = report.PageWidth();
    const std::vector<ColumnBox> boxes = layColumns(listing, width);
    const auto &columns = listing.Columns;
    // A text that must stay on one line.
    const Fit oneLineFit = listing.WholeText ? Fit::Shrink : Fit::Shorten;
    // A line of the summed columns' totals at y, the caption before the first; a group's totals
    // start again after each group, their caption set right.
    const auto totalsLine = [&](Band &band, double y, const QString &caption, bool perGroup) {
        // The caption ends one gap before the leftmost summed column and is at least 10mm wide.
        // With no summed column, it spans the page width.
        const double h = lineHeight(listing.FontSize);
        double captionEnd = width;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            if (!c.Enabled || !c.Sum)
                continue;
            captionEnd = std::min(captionEnd, boxes[i].Left - listing.Gap);
            // Each total sums amountOf the column, shown through SumMask or, when that is empty,
            // the column's mask. ResetAfterPrint makes group totals restart after each group
            // footer.
            Expression &total = band.AddExpression(boxes[i].Left, y, boxes[i].Width, h, amountOf(c),
                                                   c.SumMask.isEmpty() ? c.Mask : c.SumMask);
            total.Font = sized(listing.FontSize, true);
            total.Alignment = c.Alignment;
            total.ResetAfterPrint = perGroup;
        }
        if (!caption.isEmpty()) {
            Label &label = band.AddLabel(0, y, std::max(mm(10), captionEnd), h, caption);
            label.Font = sized(listing.FontSize, true);
            if (perGroup)
                label.Alignment = Qt::AlignRight;
            label.SetFit(oneLineFit);
        }
    };
    // The engine calls NeedData with each row number until it returns false. It calls RowPlaced
    // after a detail row is added to the totals.
    report.Title = listing.Title;
    report.NeedData = listing.Rows;
    report.RowPlaced = listing.RowPlaced;

    // Page header: letterhead and heading lines. With the letterhead on the first page only,
    // the first page's title band holds both, and the page header the lines of later pages.
    Band &top = listing.LetterheadOnFirstPageOnly ? report.TitleBand() : report.PageHeader();
    double y = 0;
    if (!listing.Company.empty())
        y = placeLetterhead(top, listing.Company, width) + mm(2);
    // The letterhead is followed by 2mm, and the band gets 1mm more when heading lines follow it.
    y = placeLines(top, listing.Heading, y, width, listing.FontSize);
    top.Height = y + (listing.Heading.empty() ? 0 : mm(1));
    if (listing.LetterheadOnFirstPageOnly && !listing.Heading.empty()) {
        Band &later = report.PageHeader();
        later.Height = placeLines(later, listing.Heading, 0, width, listing.FontSize) + mm(1);
        // Captures the report by reference, so the report must outlive printing. This header is
        // skipped on page 1 because the title band already holds the heading lines there.
        later.BeforePrint = [&report](Band &, bool &print) { print = report.PageNumber() > 1; };
    }

    // Column headings: wrapped over their columns, the band as tall as the tallest.
    const auto addHeadings = [&](Band &band) {
        // Headings wrap, and the band grows to the tallest one plus 1mm, over a 0.5 bottom rule.
        // Columns under another get no heading.
        double height = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            if (!c.Enabled || c.Under || c.Heading.isEmpty())
                continue;
            Label &label =
                band.AddLabel(boxes[i].Left, 0, boxes[i].Width, lineHeight(listing.FontSize), c.Heading);
            label.Font = headingFont(listing);
            label.Alignment = c.Alignment;
            label.SetFit(Fit::Wrap);
            height = std::max(height, label.PrintHeight());
        }
        band.Height = height + mm(1);
        band.Frame.Bottom = true;
        band.Frame.Width = 0.5;
    };
    if (listing.HeadingsEveryPage)
        addHeadings(report.ColumnHeader());

    // Groups: a band for each heading line (a line that wraps pushes the next one down).
    for (const GroupLevel &level : listing.Groups) {
        Group &group = report.AddGroup(level.Key);
        group.ForceNewPage = level.NewPage;
        Band *band = &group.Header();
        bool first = true;
        // Each line after the first goes in a child of the band before it, so the engine prints it
        // below the printed height of the line above. Each band's design height is its label's set
        // height plus 1mm.
        for (const TextLine &line : level.Header) {
            if (!first)
                band = &band->Child();
            first = false;
            Label &label = addText(*band, line, mm(0.5), width, listing.FontSize);
            band->Height = label.Height + mm(1);
        }
        // With no header lines, the headings go in the group header itself; otherwise they go in a
        // child after the last line.
        if (level.HeadingsInHeader)
            addHeadings(first ? *band : band->Child());
        if (level.Totals) {
            // The group footer's totals are reset after each print, so they sum one group only.
            Band &footer = group.Footer();
            const double h = lineHeight(listing.FontSize);
            footer.Height = h + mm(2);
            totalsLine(footer, mm(1), level.TotalsCaption, true);
        }
    }

    // The row: one cell a column, a second line under a column, barcodes.
    Band &detail = report.Detail();
    const double h = lineHeight(listing.FontSize);
    double rowHeight = h;     // without barcodes
    double barcodeHeight = 0; // the row's height with its barcodes
    std::vector<Barcode *> barcodes;
    // Tells whether the next enabled column sits under this one.
    const auto underNext = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < columns.size(); ++j)
            if (columns[j].Enabled)
                return columns[j].Under;
        return false;
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        if (!c.Enabled)
            continue;
        // A column under another prints on a second line, one line height down.
        const double cellTop = c.Under ? h : 0;
        if (c.Barcode) {
            // EAN-13 barcodes, at most 38mm wide.
            Barcode &code = detail.AddBarcode(barcode::Symbology::Ean13, boxes[i].Left, cellTop,
                                              std::min(boxes[i].Width, mm(38)), c.BarcodeHeight);
            const auto value = c.Value;
            Barcode *element = &code;
            barcodes.push_back(element);
            // Sets the barcode's text for each row and disables it when the value is empty.
            detail.BeforePrint = [previous = detail.BeforePrint, value, element](Band &band, bool &print) {
                if (previous)
                    previous(band, print);
                element->Text = value().toString();
                element->Enabled = !element->Text.isEmpty();
            };
            barcodeHeight = std::max(barcodeHeight, cellTop + c.BarcodeHeight);
            continue;
        }
        Label &cell = detail.AddLabel(boxes[i].Left, cellTop, boxes[i].Width, h);
        cell.Font = columnFont(listing, c);
        cell.Alignment = c.Alignment;
        // A text with a line under it stays on one line.
        const bool oneLine = c.Under || underNext(i);
        // Only a Wrap fit is replaced; any other fit stands.
        cell.SetFit(oneLine && c.Fitting == Fit::Wrap ? oneLineFit : c.Fitting);
        cell.Source = c.Value;
        cell.Mask = c.Mask;
        if (c.BoldWhen) {
            Label *element = &cell;
            detail.BeforePrint = [previous = detail.BeforePrint, when = c.BoldWhen, element](Band &band,
                                                                                             bool &print) {
                if (previous)
                    previous(band, print);
                // Bold is set on every row, so it also turns off again when the condition fails.
                element->Font.setBold(when());
            };
        }
        // rowHeight ends as h, or 2h when any column sits under another.
        rowHeight = std::max(rowHeight, cellTop + h);
    }
    detail.Height = std::max(rowHeight, barcodeHeight) + listing.RowGap;
    if (!barcodes.empty()) // a row without a barcode is no taller than its text
        detail.BeforePrint = [previous = detail.BeforePrint, barcodes, rowHeight, barcodeHeight,
                              gap = listing.RowGap](Band &band, bool &print) {
            if (previous)
                previous(band, print);
            // Added after the barcode handlers, so their Enabled flags are already set for this
            // row when this runs.
            const bool any =
                std::any_of(barcodes.begin(), barcodes.end(), [](Barcode *b) { return b->Enabled; });
            band.Height = (any ? std::max(rowHeight, barcodeHeight) : rowHeight) + gap;
        };
    if (listing.RowLine) {
        detail.Frame.Bottom = true;
        detail.Frame.Width = 0.5;
    }
    if (listing.PrintRow)
        detail.BeforePrint = [previous = detail.BeforePrint, when = listing.PrintRow](Band &band,
                                                                                      bool &print) {
            if (previous)
                previous(band, print);
            // A row hidden here still counts in the totals, because the engine adds the row even
            // when its band does not print.
            print = print && when();
        };

    // Summary: the whole totals, then its lines.
    if (listing.SummaryTotals || !listing.Summary.empty()) {
        Band &summary = report.Summary();
        double sy = mm(1);
        if (listing.SummaryTotals) {
            totalsLine(summary, sy, listing.TotalsCaption, false);
            sy += h + mm(1);
        }
        // placeLines returns a bottom position, which already includes the offset taken by the
        // totals line.
        summary.Height = placeLines(summary, listing.Summary, sy, width, listing.FontSize);
    }

    // Page footer: running totals, notes, the print-out's name, date and page.
    const bool footer = listing.RunningTotals || !listing.FooterNotes.empty() || !listing.Name.isEmpty() ||
                        listing.FooterDate || listing.FooterPage;
    // With nothing to show, no page footer band is created.
    if (!footer)
        return boxes;
    Band &foot = report.PageFooter();
    double fy = mm(1);
    // Running totals also draw a rule across the top of the footer.
    if (listing.RunningTotals) {
        totalsLine(foot, fy, listing.TotalsCaption, false);
        fy += h + mm(1);
        foot.Frame.Top = true;
        foot.Frame.Width = 0.5;
    }
    // Footer notes print at 7 points.
    fy = placeLines(foot, listing.FooterNotes, fy, width, 7);
    const QFont small = sized(7);
    const double sh = lineHeight(7);
    // On one 7-point line, the name takes the left 45%, the date starts at 47% and spans 33%, and
    // the page number takes the right 18%.
    if (!listing.Name.isEmpty()) {
        Label &name = foot.AddLabel(0, fy, width * 0.45, sh, QStringLiteral("Nome stampa : ") + listing.Name);
        name.Font = small;
        name.SetFit(oneLineFit);
    }
    if (listing.FooterDate)
        foot.AddSysData(SysDataKind::Date, width * 0.47, fy, width * 0.33, sh,
                        QStringLiteral("Data di stampa : "))
            .Font = small;
    if (listing.FooterPage) {
        SysData &page = foot.AddSysData(SysDataKind::PageNumber, width * 0.82, fy, width * 0.18, sh,
                                        QStringLiteral("Pag. "));
        page.Font = small;
        page.Alignment = Qt::AlignRight;
    }
    // The band always includes the 7-point line below the notes, whether or not name, date or page
    // print on it.
    foot.Height = fy + sh;
    return boxes;
}

} // namespace report
