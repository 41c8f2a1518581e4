// The preview window: opens on the first page having painted only that page, moves
// between pages, zooms, saves the PDF, reports its closing; and the screenshot of the
// preview kept in docs/ (written again when ZUP_UPDATE_SCREENSHOT=1).

#include "platform/report/format.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace report;

namespace {

// A stock list as the print-outs make them: letterhead with logo, groups per publisher
// with totals, bar codes, and the usual page footer.
struct SampleReport {
    struct Row {
        QString publisher, code, title;
        int quantity;
        double price;
    };
    QVector<Row> rows;
    const Row *current = nullptr;
    QString lastPublisher;
    Report report;

    explicit SampleReport(int count)
    {
        const char *publishers[] = {"Mondadori Education", "Pearson Italia", "Zanichelli"};
        const char *titles[] = {"Matematica.verde", "Grammatica italiana", "Storia e geografia",
                                "Scienze naturali", "English plus",        "Antologia del Novecento"};
        for (int i = 0; i < count; ++i)
            rows.append({QString::fromLatin1(publishers[i * 3 / count]),
                         QStringLiteral("97888%1").arg(1000000 + i * 7919, 7, 10, QChar(u'0')),
                         QStringLiteral("%1 vol. %2").arg(QLatin1String(titles[i % 6])).arg(i % 3 + 1),
                         i % 4 + 1, 9.9 + (i * 37 % 200) / 10.0});
        Report &r = report;
        r.Title = QStringLiteral("Stampa inventario");
        r.NeedData = [this](int row) {
            current = row < rows.size() ? &rows[row] : nullptr;
            return current != nullptr;
        };

        Band &header = r.PageHeader();
        header.Height = 96;
        Picture &logo = header.AddPicture(0, 0, 120, 60);
        logo.Stretch = true;
        logo.LoadFromFile(QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg"));
        Label &company =
            header.AddLabel(135, 0, 400, 20, QStringLiteral("Libreria Scolastica Esempio S.r.l."));
        company.Font.setPointSize(13);
        company.Font.setBold(true);
        header.AddLabel(135, 22, 400, 16, QStringLiteral("Via Roma, 1 - 00100 Roma (RM)"));
        header.AddLabel(135, 38, 400, 16, QStringLiteral("Tel. 06 1234567 - P.IVA 01234567890"));
        Label &title = header.AddLabel(0, 70, r.PageWidth(), 22, QStringLiteral("STAMPA INVENTARIO"));
        title.Font.setPointSize(12);
        title.Font.setBold(true);
        title.Alignment = Qt::AlignHCenter;

        Band &columns = r.ColumnHeader();
        columns.Height = 20;
        columns.Frame.SetAll(true);
        const struct {
            double left, width;
            const char *caption;
            Qt::Alignment alignment;
        } headings[] = {{4, 140, "Codice", Qt::AlignLeft},
                        {150, 330, "Titolo e volume", Qt::AlignLeft},
                        {480, 60, "Q.tà", Qt::AlignRight},
                        {545, 80, "Prezzo", Qt::AlignRight},
                        {630, 85, "Totale", Qt::AlignRight}};
        for (const auto &h : headings) {
            Label &label = columns.AddLabel(h.left, 2, h.width, 16, QString::fromUtf8(h.caption));
            label.Font.setBold(true);
            label.Alignment = h.alignment;
        }

        Group &group = r.AddGroup([this] { return current->publisher; });
        Label &publisher = group.Header().AddLabel(4, 4, 400, 18);
        publisher.Font.setBold(true);
        group.Header().Height = 24;
        group.Header().BeforePrint = [this, &publisher](Band &, bool &) {
            publisher.Caption = QStringLiteral("Casa Editrice : ") + current->publisher;
        };

        Band &detail = r.Detail();
        detail.Height = 44;
        Barcode &barcode = detail.AddBarcode(barcode::Symbology::Ean13, 4, 3, 120, 38);
        Label &title2 = detail.AddLabel(150, 12, 330, 18);
        Label &quantity = detail.AddLabel(480, 12, 60, 18);
        quantity.Alignment = Qt::AlignRight;
        Label &price = detail.AddLabel(545, 12, 80, 18);
        price.Alignment = Qt::AlignRight;
        Label &total = detail.AddLabel(630, 12, 85, 18);
        total.Alignment = Qt::AlignRight;
        detail.AddShape(ShapeKind::HorizontalLine, 0, 42, r.PageWidth(), 2).PenColor = Qt::lightGray;
        detail.BeforePrint = [=, this, &barcode, &title2, &quantity, &price, &total](Band &, bool &) {
            barcode.Text = current->code;
            title2.Caption = current->title;
            quantity.Caption = QString::number(current->quantity);
            price.Caption = formatNumber(current->price, QStringLiteral("#,##0.00"));
            total.Caption = formatNumber(current->quantity * current->price, QStringLiteral("#,##0.00"));
            lastPublisher = current->publisher;
        };

        Band &footer = group.Footer();
        footer.Height = 26;
        Label &caption = footer.AddLabel(300, 4, 240, 18);
        caption.Alignment = Qt::AlignRight;
        Expression &sum = footer.AddExpression(
            630, 4, 85, 18, [this] { return current->quantity * current->price; },
            QStringLiteral("#,##0.00"));
        sum.Alignment = Qt::AlignRight;
        sum.ResetAfterPrint = true;
        sum.Font.setBold(true);
        footer.AddShape(ShapeKind::HorizontalLine, 540, 1, 175, 2);
        footer.BeforePrint = [this, &caption](Band &, bool &) {
            caption.Caption = QStringLiteral("Totale ") + lastPublisher + QStringLiteral(" :");
        };

        Band &page = r.PageFooter();
        page.Height = 22;
        page.Frame.Top = true;
        page.AddLabel(0, 4, 250, 16, QStringLiteral("Nome stampa : U_STAMPA_INVENTARIO"));
        page.AddLabel(260, 4, 200, 16, QStringLiteral("Data di stampa : 13/12/2024"));
        page.AddSysData(SysDataKind::PageOfPages, 515, 4, 200, 16).Alignment = Qt::AlignRight;
    }
};

} // namespace

TEST(ReportPreview, OpensOnTheFirstPagePaintingOnlyWhatIsShown)
{
    SampleReport sample(200);
    const auto document = sample.report.Prepare();
    ASSERT_GT(document->PageCount(), 8);
    EXPECT_EQ(document->RenderCount(), 0); // laying out paints nothing

    PreviewWindow window(document, PrinterSettings());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grab();
    auto *page = window.findChild<QLabel *>(QStringLiteral("LB_PAGINA"));
    EXPECT_EQ(window.currentPage(), 0);
    EXPECT_EQ(page->text(), QStringLiteral("Pagina 1 di %1").arg(document->PageCount()));
    EXPECT_EQ(document->RenderCount(), 1);
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("PB_PRECEDENTE"))->isEnabled());

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("PB_SUCCESSIVA")), Qt::LeftButton);
    window.grab();
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_EQ(document->RenderCount(), 2);
    window.grab(); // an unchanged page is not painted again
    EXPECT_EQ(document->RenderCount(), 2);

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("PB_ULTIMA")), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), document->PageCount() - 1);
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("PB_SUCCESSIVA"))->isEnabled());
    EXPECT_EQ(page->text(), QStringLiteral("Pagina %1 di %1").arg(document->PageCount()));

    auto *zoom = window.findChild<QComboBox *>(QStringLiteral("CB_ZOOM"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    EXPECT_DOUBLE_EQ(window.zoom(), 1.5);
    window.grab();
    EXPECT_EQ(document->RenderCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("anteprima.pdf"));
    ASSERT_TRUE(window.savePdf(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput())
            .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(document->PageCount()))));
}

TEST(ReportPreview, ModalPreviewReportsItsClosing)
{
    SampleReport sample(5);
    int closed = 0;
    sample.report.AfterPreview = [&] { ++closed; };
    QTimer::singleShot(0, [] {
        auto *window = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PB_CHIUDI")), Qt::LeftButton);
    });
    sample.report.PreviewModal();
    EXPECT_EQ(closed, 1);
}

TEST(ReportPreview, Screenshot)
{
    SampleReport sample(40);
    PreviewWindow window(sample.report.Prepare(), PrinterSettings());
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QTemporaryDir dir;
    const bool update = qEnvironmentVariableIntValue("ZUP_UPDATE_SCREENSHOT") == 1;
    const QString file = update ? QStringLiteral(ZUP_FIXTURES_DIR "/../../docs/report-preview.png")
                                : dir.filePath(QStringLiteral("anteprima.png"));
    EXPECT_TRUE(shot.save(file));
}
