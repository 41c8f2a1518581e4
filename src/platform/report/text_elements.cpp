#include "platform/report/text_elements.h"

#include "platform/report/format.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <memory>

namespace report
{

namespace
{

constexpr double LINE_SLACK = 0.5; // design units: a line touching a part's edge belongs to the next part

// Text wrapped at `width` on the measuring device, TEXT_SCALE times larger; drawn as it
// is on any painter scaled down by as much.
std::shared_ptr<QTextLayout> wrapText(const QString &text, const QFont &font, double width,
                                      Qt::Alignment alignment)
{
    QString lines = text;
    lines.remove(QLatin1Char('\r'));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(lines, layoutFont(font), measureDevice());
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width * TEXT_SCALE);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double layoutHeight(const QTextLayout &layout)
{
    return layout.lineCount() > 0 ? layout.boundingRect().bottom() / TEXT_SCALE : 0;
}

// The bottoms of the lines of a wrapped label (scale TEXT_SCALE) or of a rich text block
// (scale 1), in design units from `offset`.
QVector<double> lineBottoms(const QTextLayout &layout, double offset = 0, double scale = TEXT_SCALE)
{
    QVector<double> bottoms;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        bottoms.append(offset + (line.y() + line.height()) / scale);
    }
    return bottoms;
}

// Draws the lines that start between from and to, the part's top at box's top.
void drawLines(QPainter &p, const QTextLayout &layout, const QRectF &box, double from, double to)
{
    p.setClipRect(box, Qt::IntersectClip);
    p.translate(box.left(), box.top() - from);
    p.scale(1 / TEXT_SCALE, 1 / TEXT_SCALE);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double top = line.y() / TEXT_SCALE;
        if (top < from - LINE_SLACK || top >= to - LINE_SLACK)
            continue;
        line.draw(&p, QPointF(0, 0));
    }
}

} // namespace

QFont defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    return font;
}

double textWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(layoutFont(font), measureDevice()).horizontalAdvance(text) / TEXT_SCALE;
}

QString shortenText(const QString &text, const QFont &font, double width)
{
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    if (textWidth(line, font) <= width)
        return line;
    const QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(layoutFont(font), measureDevice());
    const double room = (width - textWidth(ellipsis, font)) * TEXT_SCALE;
    // The longest start that fits, then back to the end of its last whole word.
    qsizetype fits = 0;
    while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= room)
        ++fits;
    qsizetype cut = fits;
    if (fits < line.size() && !line.at(fits).isSpace()) {
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '), fits - 1);
        if (space > 0)
            cut = space;
    }
    return line.left(cut).trimmed() + ellipsis;
}

// ---- Label ---------------------------------------------------------------------------

void Label::SetFit(Fit fit)
{
    AutoSize = fit == Fit::Free;
    WordWrap = fit == Fit::Wrap || fit == Fit::WrapShrink;
    AutoStretch = fit == Fit::Wrap;
    Shorten = fit == Fit::Shorten;
    Shrink = fit == Fit::Shrink || fit == Fit::WrapShrink;
}

Label::Label() : Font(defaultFont()) {}

QString Label::Text() const
{
    return Source ? formatValue(Source(), Mask) : Caption;
}

int Label::flags() const
{
    int f = int(Alignment & Qt::AlignHorizontal_Mask);
    f |= (Alignment & Qt::AlignVertical_Mask) ? int(Alignment & Qt::AlignVertical_Mask) : int(Qt::AlignTop);
    if (WordWrap)
        f |= Qt::TextWordWrap;
    if (AutoSize && !WordWrap)
        f |= Qt::TextDontClip;
    return f;
}

const QTextLayout &Label::wrapped() const
{
    const QString text = Text();
    if (!m_layout || m_layoutText != text || m_layoutWidth != Width || m_layoutFont != Font ||
        m_layoutAlignment != (Alignment & Qt::AlignHorizontal_Mask)) {
        m_layout = wrapText(text, Font, Width, Alignment);
        m_breaksOf = nullptr;
        m_layoutText = text;
        m_layoutWidth = Width;
        m_layoutFont = Font;
        m_layoutAlignment = Alignment & Qt::AlignHorizontal_Mask;
    }
    return *m_layout;
}

double Label::PrintHeight() const
{
    if (!(WordWrap && AutoStretch))
        return Height;
    return std::max(Height, layoutHeight(wrapped()));
}

QVector<double> Label::Breaks() const
{
    if (!(WordWrap && AutoStretch))
        return {};
    const QTextLayout &layout = wrapped();
    if (m_breaksOf != &layout) { // read once a layout: a page asks for them several times
        m_breaks = lineBottoms(layout);
        m_breaksOf = &layout;
    }
    return m_breaks;
}

void Label::placeText(const QRectF &box, QVector<PaintOp> &ops,
                      std::function<QString(const PaintContext &)> text) const
{
    ops.append([box, font = Font, color = Color, flags = flags(),
                text = std::move(text)](QPainter &p, const PaintContext &context) {
        p.setFont(context.deviceFont(font));
        p.setPen(color);
        p.scale(1 / TEXT_SCALE, 1 / TEXT_SCALE);
        const QString printed = text(context);
        noteText(context, box, printed);
        p.drawText(QRectF(box.topLeft() * TEXT_SCALE, box.size() * TEXT_SCALE), flags, printed);
    });
}

void Label::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    if (WordWrap && Shrink && box.width() > 0 && Font.pointSizeF() > 0) {
        // The largest font, in steps of a twentieth, whose lines fit the box's height and whose
        // longest word its width.
        const QString text = Text();
        const QStringList parole = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QFont normale = Font;
        for (int passo = 0; passo < 60; ++passo) {
            bool entra = layoutHeight(*wrapText(text, Font, box.width(), Alignment)) <= box.height();
            for (qsizetype i = 0; entra && i < parole.size(); ++i)
                entra = textWidth(parole.at(i), Font) <= box.width();
            if (entra)
                break;
            Font.setPointSizeF(Font.pointSizeF() * 0.95);
        }
        placeContentPart(box, 0, box.height(), ops);
        Font = normale;
        return;
    }
    if (WordWrap) {
        placeContentPart(box, 0, box.height(), ops);
        return;
    }
    QString text = Text();
    if (Shorten)
        text = shortenText(text, Font, box.width());
    if (Shrink) {
        text = text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        const double larghezza = textWidth(text, Font);
        if (larghezza > box.width() && box.width() > 0 && Font.pointSizeF() > 0) {
            // The whole text in a font as much smaller as it must be (a little margin for rounding).
            const QFont normale = Font;
            Font.setPointSizeF(Font.pointSizeF() * box.width() / larghezza * 0.97);
            placeText(box, ops, [text](const PaintContext &) { return text; });
            Font = normale;
            return;
        }
    }
    if (!text.isEmpty())
        placeText(box, ops, [text](const PaintContext &) { return text; });
}

void Label::placeContentPart(const QRectF &box, double from, double to, QVector<PaintOp> &ops)
{
    if (!WordWrap) {
        Element::placeContentPart(box, from, to, ops);
        return;
    }
    const QString text = Text();
    if (text.isEmpty())
        return;
    // Laid out again when painted: pages keep the words, not the layouts. A text cut over
    // pages keeps its one layout for all its parts instead (laying a long note out again for
    // every page made printing it grow with the square of its length).
    std::shared_ptr<QTextLayout> layout;
    if (from > 0 || to < PrintHeight()) {
        wrapped();
        layout = m_layout;
    }
    ops.append([box, from, to, text, font = Font, width = Width, alignment = Alignment, color = Color,
                layout](QPainter &p, const PaintContext &context) {
        noteText(context, box, text);
        p.setPen(color);
        drawLines(p, layout ? *layout : *wrapText(text, font, width, alignment), box, from, to);
    });
}

// ---- Expression ----------------------------------------------------------------------

void Expression::Accumulate()
{
    if (Value)
        m_total += Value();
}

QString Expression::Text() const
{
    return formatNumber(m_total, Mask);
}

void Expression::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    Label::placeContent(box, ops);
    if (ResetAfterPrint)
        Reset();
}

// ---- SysData -------------------------------------------------------------------------

namespace
{

QString sysValue(SysDataKind kind, int pageNumber, int pageCount)
{
    const QDateTime now = QDateTime::currentDateTime();
    switch (kind) {
    case SysDataKind::PageNumber:
        return QString::number(pageNumber);
    case SysDataKind::PageCount:
        return QString::number(pageCount);
    case SysDataKind::PageOfPages:
        return QStringLiteral("Pagina %1 di %2").arg(pageNumber).arg(pageCount);
    case SysDataKind::Date:
        return formatDate(now.date());
    case SysDataKind::Time:
        return now.time().toString(QStringLiteral("hh:mm:ss"));
    case SysDataKind::DateTime:
        return formatDate(now.date()) + QLatin1Char(' ') + now.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return QString();
}

} // namespace

QString SysData::Text() const
{
    return Caption + sysValue(Kind, 1, 1);
}

void SysData::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    const bool pageValue =
        Kind == SysDataKind::PageNumber || Kind == SysDataKind::PageCount || Kind == SysDataKind::PageOfPages;
    if (!pageValue) { // the date and time of printing, fixed when the report is prepared
        Label::placeContent(box, ops);
        return;
    }
    placeText(box, ops, [caption = Caption, kind = Kind](const PaintContext &context) {
        return caption + sysValue(kind, context.pageNumber, context.pageCount);
    });
}

// ---- RichText ------------------------------------------------------------------------

namespace
{

std::shared_ptr<QTextDocument> layoutText(const QString &text, const QFont &font, double width)
{
    auto document = std::make_shared<QTextDocument>();
    document->documentLayout()->setPaintDevice(measureDevice());
    document->setDocumentMargin(0);
    document->setDefaultFont(printFont(font));
    if (Qt::mightBeRichText(text))
        document->setHtml(text);
    else
        document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

} // namespace

RichText::RichText() : Font(defaultFont()) {}

const std::shared_ptr<QTextDocument> &RichText::laidOut() const
{
    if (!m_document || m_documentText != Text || m_documentWidth != Width || m_documentFont != Font) {
        m_document = layoutText(Text, Font, Width);
        m_breaksOf = nullptr;
        m_documentText = Text;
        m_documentWidth = Width;
        m_documentFont = Font;
    }
    return m_document;
}

double RichText::PrintHeight() const
{
    if (!AutoStretch)
        return Height;
    return std::max(Height, laidOut()->size().height());
}

QVector<double> RichText::Breaks() const
{
    if (!AutoStretch)
        return {};
    const auto &document = laidOut();
    if (m_breaksOf != document.get()) { // read once a layout: a page asks for them several times
        m_breaks.clear();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (const QTextLayout *layout = block.layout())
                m_breaks +=
                    lineBottoms(*layout, document->documentLayout()->blockBoundingRect(block).top(), 1);
        m_breaksOf = document.get();
    }
    return m_breaks;
}

void RichText::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    placeContentPart(box, 0, box.height(), ops);
}

void RichText::placeContentPart(const QRectF &box, double from, double to, QVector<PaintOp> &ops)
{
    if (Text.isEmpty())
        return;
    // As a label: a text cut over pages keeps one layout for all its parts.
    std::shared_ptr<QTextDocument> shared;
    if (from > 0 || to < PrintHeight())
        shared = laidOut();
    ops.append([box, from, to, text = Text, font = Font, width = Width, shared](QPainter &p,
                                                                                const PaintContext &paint) {
        const std::shared_ptr<QTextDocument> document = shared ? shared : layoutText(text, font, width);
        p.translate(box.left(), box.top() - from);
        p.setClipRect(QRectF(0, from, box.width(), to - from), Qt::IntersectClip);
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        if (!document->rootFrame()->childFrames().isEmpty()) { // tables: the layout draws them
            noteText(paint, box, document->toPlainText());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip =
                QRectF(0, from + LINE_SLACK, box.width(), std::max(0.0, to - from - 2 * LINE_SLACK));
            layout->draw(&p, context);
            return;
        }
        // Each line is drawn on the part where it starts, as a label's: the layout's own drawing
        // also draws the line before a part that begins inside a paragraph, hidden by the clip but
        // left in the page's text. Only the part's own blocks are walked, from the first that ends
        // below its top (blocks lie one below the other), and only their lines are its text.
        int first = 0;
        for (int last = document->blockCount(); first < last;) {
            const int middle = (first + last) / 2;
            if (layout->blockBoundingRect(document->findBlockByNumber(middle)).bottom() <= from - LINE_SLACK)
                first = middle + 1;
            else
                last = middle;
        }
        QStringList drawn; // of each block, its lines drawn here (one after the other)
        for (QTextBlock block = document->findBlockByNumber(first); block.isValid(); block = block.next()) {
            const QRectF bounds = layout->blockBoundingRect(block);
            if (bounds.top() >= to - LINE_SLACK)
                break;
            const QTextLayout *lines = block.layout();
            if (!lines || !block.isVisible())
                continue;
            const QPointF at = bounds.topLeft() - lines->boundingRect().topLeft();
            int start = -1;
            int end = -1;
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const double top = at.y() + line.y();
                if (top < from - LINE_SLACK || top >= to - LINE_SLACK)
                    continue;
                line.draw(&p, at);
                if (start < 0)
                    start = line.textStart();
                end = line.textStart() + line.textLength();
            }
            if (start >= 0)
                drawn << block.text().mid(start, end - start);
        }
        // As the document's plain text: breaks as new lines, non-breaking spaces as spaces.
        QString noted = drawn.join(QLatin1Char('\n'));
        noted.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::Nbsp, QLatin1Char(' '));
        noteText(paint, box, noted);
    });
}

} // namespace report
