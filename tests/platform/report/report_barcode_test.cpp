// Bar codes printed by the report layer decode to the right digits (the page rendered with
// pdftoppm, read with zbarimg), carry their human-readable digits, and bad codes print nothing.

#include "platform/barcode/barcode.h"
#include "platform/report/log.h"
#include "platform/report/report.h"
#include "support/test_main_forms.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace report;

namespace
{

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(ReportBarcode, PrintedCodesDecodeToTheirDigits)
{
    QTemporaryDir dir;
    Report r;
    Band &detail = r.Detail();
    detail.Height = 300;
    // 12 digits: the check digit is added; 13 and 8 digits carry a right one.
    Barcode &isbn = detail.AddBarcode(barcode::Symbology::Ean13, 20, 10, mm(38), mm(22));
    isbn.Text = QStringLiteral("978880466828");
    Barcode &full = detail.AddBarcode(barcode::Symbology::Ean13, 20, 120, mm(38), mm(22));
    full.Text = QStringLiteral("4006381333931");
    Barcode &small = detail.AddBarcode(barcode::Symbology::Ean8, 400, 10, mm(27), mm(20));
    small.Text = QStringLiteral("9638507");
    Barcode &bare = detail.AddBarcode(barcode::Symbology::Ean13, 400, 120, mm(38), mm(18));
    bare.Text = QStringLiteral("010101200345"); // a pupil's code, without digits under it
    bare.ShowDigits = false;
    const QString pdf = dir.filePath(QStringLiteral("codici.pdf"));
    ASSERT_TRUE(r.ExportPdf(pdf));

    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         pdf, dir.filePath(QStringLiteral("pagina"))});
    QStringList decoded =
        run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(QStringLiteral("pagina.png"))})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    decoded.sort();
    EXPECT_EQ(decoded.join(QLatin1Char(' ')).toStdString(),
              "EAN-13:0101012003451 EAN-13:4006381333931 EAN-13:9788804668282 EAN-8:96385074");

    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *digits : {"788804", "668282", "006381", "333931", "9638", "5074"})
        EXPECT_TRUE(text.contains(QLatin1String(digits))) << digits;
    EXPECT_FALSE(text.contains(QLatin1String("010101")));
}

TEST(ReportBarcode, InvalidCodesGiveNoSymbol)
{
    using barcode::Symbology;
    const struct {
        Symbology symbology;
        const char *digits;
        bool valid;
    } cases[] = {
        {Symbology::Ean13, "978880466828", true},   {Symbology::Ean13, "9788804668282", true},
        {Symbology::Ean13, "9788804668281", false}, // wrong check digit
        {Symbology::Ean13, "97888046682", false},   // too short (zint would pad it)
        {Symbology::Ean13, "97888046682a", false},  {Symbology::Ean13, "", false},
        {Symbology::Ean8, "9638507", true},         {Symbology::Ean8, "96385074", true},
        {Symbology::Ean8, "96385075", false}, // zint would take 8 digits as an EAN-13
        {Symbology::Ean8, "12345", false},    // zint would make an add-on of it
    };
    for (const auto &c : cases) {
        const auto shape = barcode::encode(c.symbology, QString::fromLatin1(c.digits));
        EXPECT_EQ(shape.has_value(), c.valid) << c.digits;
    }
    EXPECT_EQ(barcode::encode(Symbology::Ean13, QStringLiteral("978880466828"))->encoded,
              QStringLiteral("9788804668282"));

    // On a report an invalid code prints its frame only, stops nothing and is logged by
    // name; a valid one logs nothing.
    QStringList log;
    setLogSink([&log](const QString &line) { log << line; });
    QTemporaryDir dir;
    Report r;
    Barcode &wrong = r.Detail().AddBarcode(Symbology::Ean13, 0, 0, 200, 80);
    wrong.Text = QStringLiteral("9788804668281");
    wrong.Frame.SetAll(true);
    r.Detail().AddBarcode(Symbology::Ean8, 300, 0, 150, 80).Text = QStringLiteral("9638507");
    r.Detail().AddLabel(0, 90, 200, 18, QStringLiteral("Dopo il codice"));
    r.Detail().Height = 120;
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    ASSERT_TRUE(r.ExportPdf(pdf));
    setLogSink({});
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("Dopo il codice")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("9788804668281"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("EAN-13")));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("x"))});
    const QImage page(dir.filePath(QStringLiteral("x.png")));
    ASSERT_FALSE(page.isNull());
    // The frame's inside is white; its edge is drawn (10 mm margins: 59 px at 150 dpi).
    const double scale = 150.0 / 96;
    const QPoint corner(qRound(mm(10) * scale), qRound(mm(10) * scale));
    EXPECT_EQ(page.pixelColor(corner + QPoint(qRound(100 * scale), qRound(40 * scale))), QColor(Qt::white));
    EXPECT_LT(page.pixelColor(corner + QPoint(qRound(100 * scale), 0)).lightness(), 128);
}
