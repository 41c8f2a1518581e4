// The .xlsx writer: values the format cannot hold (NaN, infinity, texts over the cell limit)
// still give a readable workbook.

#include "platform/spreadsheet/xlsx_writer.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <limits>
#include <quazip/quazipfile.h>

namespace
{

// Checks that XlsxWriter still produces a readable package when given NaN, infinities and
// over-long text. parte pulls one entry out of the written package as UTF-8 text, or an empty
// string when the entry is absent. The test routes the writer's log into a local list, writes one
// row of numbers and one row of texts, closes, and then inspects the sheet XML and the shared
// strings.
QString parte(const QString &file, const QString &nome)
{
    QuaZipFile f(file, nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(FoglioXlsx, NumbersTheFormatCannotHoldLeaveTheCellEmptyAndLongTextsAreCut)
{
    QStringList log;
    // The sink captures log by reference, so it is cleared before log goes out of scope.
    spreadsheet::setLogSink([&](const QString &riga) { log << riga; });
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("griglia.xlsx"));
    spreadsheet::XlsxWriter w;
    ASSERT_TRUE(w.open(file));
    w.write(0, 0, std::numeric_limits<double>::quiet_NaN());
    w.write(0, 1, std::numeric_limits<double>::infinity());
    w.writeNumber(0, 2, -std::numeric_limits<double>::infinity());
    w.write(0, 3, 2.5);
    // 32,766 letters and a 4-byte character: at the limit, kept whole.
    w.writeText(1, 0,
                QString(spreadsheet::kMaxCellText - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600"));
    w.writeText(1, 1, QString(spreadsheet::kMaxCellText + 10, QLatin1Char('b')));
    // close() must succeed even though the cells held NaN and infinities.
    ASSERT_TRUE(w.close()) << w.error().toStdString();
    spreadsheet::setLogSink(nullptr);

    const QString foglio = parte(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(foglio.isEmpty());
    // No cell may hold a textual NaN or infinity, whether passed through write or through
    // writeNumber.
    EXPECT_FALSE(foglio.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << foglio.toStdString();
    EXPECT_FALSE(foglio.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << foglio.toStdString();
    // D1 still carries 2.5, so only the cells the format cannot hold are left empty.
    EXPECT_TRUE(foglio.contains(QRegularExpression(QStringLiteral("<c r=\"D1\"[^>]*><v>2.5</v></c>"))));
    EXPECT_TRUE(foglio.contains(QStringLiteral("r=\"A2\"")));
    EXPECT_TRUE(foglio.contains(QStringLiteral("r=\"B2\""))) << "the long text is written, cut";

    const QString testi = parte(file, QStringLiteral("xl/sharedStrings.xml"));
    // The emoji takes two UTF-16 units, so this QString is kMaxCellText + 1 units long, yet it is
    // stored whole.
    EXPECT_TRUE(testi.contains(QString(spreadsheet::kMaxCellText - 1, QLatin1Char('a')) +
                               QStringLiteral("\U0001F600")));
    // The '>' and '<' around the text make the match prove the b text is exactly kMaxCellText
    // long, not longer.
    EXPECT_TRUE(testi.contains(QLatin1Char('>') + QString(spreadsheet::kMaxCellText, QLatin1Char('b')) +
                               QLatin1Char('<')));
    // Only one log line is expected, and it names B2, the cut text.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("B2"))) << log[0].toStdString();
}
