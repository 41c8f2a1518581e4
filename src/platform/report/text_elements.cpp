#include "platform/report/text_elements.h"

#include "platform/report/format.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <memory>

namespace report {

QFont defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    return font;
}

// ---- Label ---------------------------------------------------------------------------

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

double Label::PrintHeight() const
{
    if (!(WordWrap && AutoStretch))
        return Height;
    const QFontMetricsF metrics(Font, measureDevice());
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, Width, 1e6), flags(), Text());
    return std::max(Height, needed.height());
}

void Label::placeText(const QRectF &box, QVector<PaintOp> &ops,
                      std::function<QString(const PaintContext &)> text) const
{
    ops.append([box, font = Font, color = Color, flags = flags(),
                text = std::move(text)](QPainter &p, const PaintContext &context) {
        p.setFont(context.deviceFont(font));
        p.setPen(color);
        p.drawText(box, flags, text(context));
    });
}

void Label::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    QString text = Text();
    if (!text.isEmpty())
        placeText(box, ops, [text](const PaintContext &) { return text; });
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

namespace {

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

namespace {

std::unique_ptr<QTextDocument> layoutText(const QString &text, const QFont &font, double width)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(measureDevice());
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    if (Qt::mightBeRichText(text))
        document->setHtml(text);
    else
        document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

} // namespace

RichText::RichText() : Font(defaultFont()) {}

double RichText::PrintHeight() const
{
    if (!AutoStretch)
        return Height;
    return std::max(Height, layoutText(Text, Font, Width)->size().height());
}

void RichText::placeContent(const QRectF &box, QVector<PaintOp> &ops)
{
    if (Text.isEmpty())
        return;
    ops.append([box, text = Text, font = Font](QPainter &p, const PaintContext &) {
        const auto document = layoutText(text, font, box.width());
        p.translate(box.topLeft());
        const QRectF clip(0, 0, box.width(), box.height());
        p.setClipRect(clip, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        document->documentLayout()->draw(&p, context);
    });
}

} // namespace report
