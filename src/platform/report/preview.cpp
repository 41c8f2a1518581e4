/*
 * Shows a Document page by page in a dialog. PageView paints one page as an image at a zoom factor
 * and keeps that image until the page or zoom changes. PreviewWindow wraps PageView in a scroll
 * area and adds navigation buttons, a zoom chooser, printing and saving as PDF; both share the
 * same Document. Every page change goes through showPage, which clamps the index and refreshes the
 * label and buttons. Every zoom change goes through applyZoom, which turns the fitting choices
 * into a factor from the viewport's room and runs again whenever the viewport is resized.
 */
#include "platform/report/preview.h"

#include "platform/dialogs/file_dialogs.h"
#include "platform/report/document.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace report
{

namespace
{
// Zoom choices: a factor, or one of the fitting modes.
constexpr double FIT_PAGE = -1;
// The fitting modes are negative, so applyZoom tells them from real factors by sign alone.
constexpr double FIT_WIDTH = -2;
constexpr int PAGE_GAP = 12; // grey around the page, in screen pixels
} // namespace

// ---- PageView ------------------------------------------------------------------------

PageView::PageView(std::shared_ptr<const Document> document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document))
{
    // Gives the widget a size from the start, before any zoom is chosen.
    setZoom(1);
}

void PageView::setPage(int index)
{
    m_page = index;
    update();
}

void PageView::setZoom(double zoom)
{
    m_zoom = zoom;
    // The fixed size is the scaled page plus a gap on each side, so the scroll area scrolls
    // instead of squeezing the page. For example, a 600 x 800 page at 0.5 gives 300 x 400, fixed
    // at 324 x 424.
    setFixedSize((m_document->PageSize() * zoom).toSize() + QSize(2 * PAGE_GAP, 2 * PAGE_GAP));
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    // Rendering the page is the costly step, so it happens only when the page or the zoom differs
    // from the cached image.
    if (m_imagePage != m_page || m_imageZoom != m_zoom) {
        m_image = m_document->PageImage(m_page, m_zoom);
        m_imagePage = m_page;
        m_imageZoom = m_zoom;
    }
    QPainter painter(this);
    const QRect page(QPoint(PAGE_GAP, PAGE_GAP), m_image.size());
    // A translucent shadow, offset by 3 pixels, is painted before the page so that only its lower
    // and right edges show.
    painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    painter.drawImage(page.topLeft(), m_image);
    painter.setPen(Qt::darkGray);
    // The rectangle is shrunk by one pixel so the outline falls on the image's last row and column
    // rather than beyond them.
    painter.drawRect(page.adjusted(0, 0, -1, -1));
}

// ---- PreviewWindow -------------------------------------------------------------------

PreviewWindow::PreviewWindow(std::shared_ptr<const Document> document, const PrinterSettings &printer,
                             QWidget *parent)
    : QDialog(parent), m_document(std::move(document)), m_printer(printer)
{
    setObjectName(QStringLiteral("FRM_ANTEPRIMA"));
    setWindowTitle(m_document->Title().isEmpty()
                       ? QStringLiteral("Anteprima di stampa")
                       : QStringLiteral("Anteprima di stampa - ") + m_document->Title());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1000, 800);

    auto *bar = new QHBoxLayout;
    m_first = addButton(QStringLiteral("PB_PRIMA"), QStringLiteral("|<"), QStringLiteral("Prima pagina"));
    m_previous =
        addButton(QStringLiteral("PB_PRECEDENTE"), QStringLiteral("<"), QStringLiteral("Pagina precedente"));
    m_next =
        addButton(QStringLiteral("PB_SUCCESSIVA"), QStringLiteral(">"), QStringLiteral("Pagina successiva"));
    m_last = addButton(QStringLiteral("PB_ULTIMA"), QStringLiteral(">|"), QStringLiteral("Ultima pagina"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LB_PAGINA"));
    m_pageLabel->setMinimumWidth(120);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("CB_ZOOM"));
    m_zoom->addItem(QStringLiteral("Pagina intera"), FIT_PAGE);
    m_zoom->addItem(QStringLiteral("Larghezza pagina"), FIT_WIDTH);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // The preview opens fitted to the page width.
    m_zoom->setCurrentIndex(1);
    auto *print = addButton(QStringLiteral("PB_STAMPA"), QStringLiteral("Stampa"),
                            QStringLiteral("Stampa il documento"));
    auto *pdf = addButton(QStringLiteral("PB_SALVA_PDF"), QStringLiteral("Salva PDF"),
                          QStringLiteral("Salva il documento in un file PDF"));
    auto *close = addButton(QStringLiteral("PB_CHIUDI"), QStringLiteral("Chiudi"),
                            QStringLiteral("Chiude l'anteprima"));

    for (QPushButton *b : {m_first, m_previous, m_next, m_last})
        bar->addWidget(b);
    bar->addWidget(m_pageLabel);
    auto *zoomLabel = new QLabel(QStringLiteral("Zoom :"), this);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);

    m_view = new PageView(m_document, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SA_PAGINA"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    // The filter lets the fitting zooms follow every resize of the visible area.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QPushButton::clicked, this, &PreviewWindow::firstPage);
    connect(m_previous, &QPushButton::clicked, this, &PreviewWindow::previousPage);
    connect(m_next, &QPushButton::clicked, this, &PreviewWindow::nextPage);
    connect(m_last, &QPushButton::clicked, this, &PreviewWindow::lastPage);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &PreviewWindow::applyZoom);
    connect(print, &QPushButton::clicked, this, &PreviewWindow::printClicked);
    connect(pdf, &QPushButton::clicked, this, &PreviewWindow::savePdfClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // This first fit uses the viewport's size at construction; the resize events that follow fit
    // the page again.
    applyZoom();
    updateControls();
}

QPushButton *PreviewWindow::addButton(const QString &name, const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setToolTip(tip);
    // Without this, a button could become the dialog's default and fire on Enter.
    button->setAutoDefault(false);
    return button;
}

int PreviewWindow::currentPage() const
{
    return m_view->page();
}

double PreviewWindow::zoom() const
{
    return m_view->zoom();
}

void PreviewWindow::showPage(int index)
{
    // The clamp makes previous on the first page and next on the last page stay put. Each change
    // of page scrolls back to the top.
    m_view->setPage(std::clamp(index, 0, m_document->PageCount() - 1));
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

void PreviewWindow::firstPage()
{
    showPage(0);
}

void PreviewWindow::previousPage()
{
    showPage(currentPage() - 1);
}

void PreviewWindow::nextPage()
{
    showPage(currentPage() + 1);
}

void PreviewWindow::lastPage()
{
    showPage(m_document->PageCount() - 1);
}

void PreviewWindow::applyZoom()
{
    const double choice = m_zoom->currentData().toDouble();
    if (choice > 0) {
        m_view->setZoom(choice);
        return;
    }
    const QSizeF page = m_document->PageSize();
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PAGE_GAP, 2 * PAGE_GAP);
    // Fitting to the width leaves room for a vertical scroll bar, since the page then usually runs
    // taller than the view. For example, 800 pixels of room and a 16-pixel bar on a 600-wide page
    // give (800 - 16) / 600 ≈ 1.31.
    const double byWidth = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / page.width();
    const double byHeight = room.height() / page.height();
    // A whole page shows with no scroll bar, so the full width counts. For example, 800 x 600 of
    // room on a 600 x 800 page gives min(1.33, 0.75) = 0.75.
    const double zoom = choice == FIT_PAGE ? std::min(room.width() / page.width(), byHeight) : byWidth;
    // The floor keeps a tiny or collapsed viewport from giving a zero or negative zoom.
    m_view->setZoom(std::max(0.1, zoom));
}

void PreviewWindow::updateControls()
{
    const int page = currentPage();
    const int count = m_document->PageCount();
    // Pages are counted from zero inside the code but shown from one.
    m_pageLabel->setText(QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(count));
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    // On the last page both forward buttons are disabled; on a one-page document all four are.
    m_next->setEnabled(page < count - 1);
    m_last->setEnabled(page < count - 1);
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The fitting zooms follow the room the page has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    // PageDown, PageUp, Home and End turn pages; every other key keeps the dialog's own handling.
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_PageUp:
        previousPage();
        break;
    case Qt::Key_Home:
        firstPage();
        break;
    case Qt::Key_End:
        lastPage();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool PreviewWindow::printPages()
{
    return printDocument(*m_document, m_printer);
}

bool PreviewWindow::savePdf(const QString &fileName)
{
    // The PDF is written once, whatever copy count the printer settings hold.
    return writePdf(*m_document, fileName);
}

void PreviewWindow::printClicked()
{
    // Every false from printDocument, whatever its cause, shows this same message.
    if (!printPages())
        QMessageBox::warning(this, QStringLiteral("Stampa"),
                             QStringLiteral("Impossibile stampare: la stampante non è disponibile."));
}

void PreviewWindow::savePdfClicked()
{
    QString name = m_document->Title().isEmpty() ? QStringLiteral("stampa") : m_document->Title();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    // the user's documents folder, made when missing: a dialog on a folder that does not exist
    // opens in the working folder
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    QString fileName = dialogs::saveFileName(this, QStringLiteral("Salva PDF"),
                                             QDir(folder).filePath(name + QStringLiteral(".pdf")),
                                             QStringLiteral("Documenti PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The extension is added only when missing, compared without case, so "conti.PDF" is kept as
    // it is.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (!savePdf(fileName))
        QMessageBox::warning(this, QStringLiteral("Salva PDF"),
                             QStringLiteral("Impossibile salvare il file PDF :\n") + fileName);
}

} // namespace report
