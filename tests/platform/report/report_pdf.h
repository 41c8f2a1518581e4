#pragma once
// Reading a report's PDF back with poppler's tools (pdftotext, pdfinfo, pdfimages, pdffonts).

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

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

} // namespace reportpdf
