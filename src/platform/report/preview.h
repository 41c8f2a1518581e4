#pragma once
// The print preview: one page at a time at a chosen zoom, with page buttons, print and
// save as PDF. Only the page on screen is painted, when it is shown.

#include "platform/report/output.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace report
{

class Document;

// One page of a document at a zoom (1 = 96 dpi); paints its image when it is first seen.
class PageView : public QWidget
{
    Q_OBJECT
  public:
    PageView(std::shared_ptr<const Document> document, QWidget *parent = nullptr);

    void setPage(int index);
    void setZoom(double zoom);
    int page() const { return m_page; }
    double zoom() const { return m_zoom; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    std::shared_ptr<const Document> m_document;
    int m_page = 0;
    double m_zoom = 1;
    QImage m_image; // the page shown, painted for m_imagePage at m_imageZoom
    int m_imagePage = -1;
    double m_imageZoom = 0;
};

class PreviewWindow : public QDialog
{
    Q_OBJECT
  public:
    PreviewWindow(std::shared_ptr<const Document> document, const PrinterSettings &printer,
                  QWidget *parent = nullptr);

    int currentPage() const; // 0-based
    double zoom() const;

  public slots:
    void showPage(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Prints to the report's printer; false when it could not.
    bool printPages();
    // Writes the document, one copy, to a PDF file; false when it could not.
    bool savePdf(const QString &fileName);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void applyZoom();
    void updateControls();
    void printClicked();
    void savePdfClicked();
    QPushButton *addButton(const QString &name, const QString &text, const QString &tip);

    std::shared_ptr<const Document> m_document;
    PrinterSettings m_printer;
    PageView *m_view;
    QScrollArea *m_scroll;
    QComboBox *m_zoom;
    QLabel *m_pageLabel;
    QPushButton *m_first, *m_previous, *m_next, *m_last;
};

} // namespace report
