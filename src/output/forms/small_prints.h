#pragma once
// Two small print-outs: TFRM_STAMPA_DOCELENCO, a document as a list of its articles by category
// with quantities and prices ("Validità dal"), and TFRM_STAMPA_CONSEGNE, the goods delivered to
// an account with their prices and delivery dates, opened from the account browser.

#include "platform/report/report.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_STAMPA_CONSEGNE;
}

class TFRM_STAMPA_DOCELENCO
{
  public:
    TFRM_STAMPA_DOCELENCO();
    ~TFRM_STAMPA_DOCELENCO();
    int COD_DOCUMENTO_STAMPA = 0;
    report::Report &QR_DOCELENCO();
    bool ExportPdf(const QString &file);

  private:
    std::unique_ptr<report::Report> m_report;
};

// The deliveries window: its print button builds the list and shows it in a modal preview.
class TFRM_STAMPA_CONSEGNE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_STAMPA_CONSEGNE(QWidget *parent = nullptr);
    ~TFRM_STAMPA_CONSEGNE() override;
    int CODICE_ANAGRAFICA = 0;

    report::Report &QR_CONSEGNE();
    bool ExportPdf(const QString &file);
    void abcPicSpeedBtn1Click();

  private:
    std::unique_ptr<Ui::TFRM_STAMPA_CONSEGNE> ui;
    std::unique_ptr<report::Report> m_report;
};
