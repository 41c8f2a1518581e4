// The preview window: opens on the first page having painted only that page, moves
// between pages, zooms, saves the PDF, reports its closing. scripts/screenshots pictures it.

#include "platform/report/format.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "support/sample_report.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace report;

// Paints are counted through RenderCount. Each grab() makes the window paint, and the expected
// count rises by one only when the shown page or the zoom has changed.
TEST(ReportPreview, OpensOnTheFirstPagePaintingOnlyWhatIsShown)
{
    // 200 sample rows give more than eight pages, so painting every page on opening would show up
    // as a count above one.
    SampleReport sample(200);
    const auto document = sample.report.Prepare();
    ASSERT_GT(document->PageCount(), 8);
    EXPECT_EQ(document->RenderCount(), 0); // laying out paints nothing

    PreviewWindow window(document, PrinterSettings());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // grab() forces the pending paint, so RenderCount reflects what the window has actually drawn.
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

    // There is no grab after jumping to the last page, so only the page index, the button state
    // and the label are checked here, not painting.
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("PB_ULTIMA")), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), document->PageCount() - 1);
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("PB_SUCCESSIVA"))->isEnabled());
    EXPECT_EQ(page->text(), QStringLiteral("Pagina %1 di %1").arg(document->PageCount()));

    auto *zoom = window.findChild<QComboBox *>(QStringLiteral("CB_ZOOM"));
    // The zoom is chosen by its text in the combo. The following grab repaints the last page at
    // 1.5, which is the third render.
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("150%")));
    EXPECT_DOUBLE_EQ(window.zoom(), 1.5);
    window.grab();
    EXPECT_EQ(document->RenderCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("anteprima.pdf"));
    // The saved file must hold every page, including those never painted on screen; pdfinfo's
    // "Pages:" line is matched against PageCount.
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
    // The handler is set up before PreviewModal opens the modal window. It clicks the close
    // button, so PreviewModal returns and AfterPreview is expected to have run exactly once.
    sulDialogo<PreviewWindow>([](PreviewWindow &finestra) {
        auto *window = &finestra;
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PB_CHIUDI")), Qt::LeftButton);
    });
    sample.report.PreviewModal();
    EXPECT_EQ(closed, 1);
}

TEST(ReportPreview, SavePdfOpensInTheUsersDocumentsFolderEvenBeforeItExists)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // HOME is kept so it can be put back. Pointing it at an empty temporary folder makes the
    // Documents location a folder that does not exist yet.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", casa.path().toLocal8Bit());
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documenti.startsWith(casa.path())) << documenti.toStdString();
    ASSERT_FALSE(QDir(documenti).exists());

    SampleReport sample(2);
    PreviewWindow window(sample.report.Prepare(), PrinterSettings());
    window.show();
    QString cartella;
    // The click opens the file dialog, which suModale catches so the folder it starts in can be
    // read.
    EXPECT_TRUE(suModale<QFileDialog>(
        [&] { window.findChild<QPushButton *>(QStringLiteral("PB_SALVA_PDF"))->click(); },
        [&](QFileDialog *d) { cartella = d->directory().absolutePath(); }));
    // HOME is put back before comparing, so the final EXPECT does not run with the temporary home.
    qputenv("HOME", home);
    EXPECT_EQ(cartella, QDir(documenti).absolutePath());
}
