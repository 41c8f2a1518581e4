#pragma once
// Reading a report's PDF back with poppler's tools (pdftotext, pdfinfo, pdfimages, pdffonts).

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace reportpdf
{

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The whole text, laid out as on paper, pages parted by form feeds.
inline QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The text of each page, laid out as on paper.
inline QStringList pdfPages(const QString &pdf)
{
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline QString pdfInfo(const QString &pdf, const QString &key)
{
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

// The page size in points, "w x h".
inline QSizeF pdfPageSize(const QString &pdf)
{
    const QStringList size = pdfInfo(pdf, QStringLiteral("Page size")).split(QLatin1Char(' '));
    return size.size() >= 3 ? QSizeF(size[0].toDouble(), size[2].toDouble()) : QSizeF();
}

// The images of the PDF: one line each of `pdfimages -list`, split into columns.
inline QVector<QStringList> pdfImages(const QString &pdf)
{
    QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVector<QStringList> images;
    for (qsizetype i = 2; i < lines.size(); ++i) // two heading lines
        images.append(lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return images;
}

inline int pdfImageCount(const QString &pdf)
{
    return int(pdfImages(pdf).size());
}

// Every word of the document with its page (1-based) and extent in points.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
};

inline QVector<Word> pdfWords(const QString &pdf)
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVector<Word> words;
    int page = 0;
    const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page")))
            ++page;
        else
            words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

constexpr double POINTS_PER_UNIT = 72.0 / 96.0;

// The words of one page (1-based).
inline QVector<Word> pageWords(const QVector<Word> &words, int page)
{
    QVector<Word> onPage;
    for (const Word &w : words)
        if (w.page == page)
            onPage.append(w);
    return onPage;
}

// Words printed over one another: every pair of words of a page whose boxes overlap by more
// than `slack` points both across and down, as "page: a / b".
inline QStringList overlappingWords(const QVector<Word> &words, double slack = 0.5)
{
    QStringList found;
    for (qsizetype i = 0; i < words.size(); ++i)
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const Word &a = words[i], &b = words[j];
            if (a.page != b.page)
                continue;
            const double across = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double down = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (across > slack && down > slack)
                found << QStringLiteral("%1: %2 / %3").arg(a.page).arg(a.text, b.text);
        }
    return found;
}

// Words that stick out of the page's area between margins (millimetres; A4 unless `page`
// says otherwise, in points).
inline QStringList wordsOutside(const QVector<Word> &words, double marginMm,
                                QSizeF page = QSizeF(595.28, 841.89), double slack = 0.5)
{
    const double m = marginMm * 72.0 / 25.4;
    QStringList found;
    for (const Word &w : words)
        if (w.xMin < m - slack || w.xMax > page.width() - m + slack || w.yMin < m - slack ||
            w.yMax > page.height() - m + slack)
            found << QStringLiteral("%1: %2").arg(w.page).arg(w.text);
    return found;
}

// The number printed as Italian text ("1.234,50") as a double.
inline double italianNumber(QString text)
{
    text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

} // namespace reportpdf
