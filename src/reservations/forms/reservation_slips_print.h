#pragma once
// TFRM_STPRENOTAZIONE (the reservation sheet) and TFRM_STPRENOTAZIONE_02 (the delivery sheet):
// the pupil's booking on A4 paper, with the shop's letterhead, grouped by delivery mark.

#include "platform/report/report.h"

#include <functional>
#include <memory>

class TFRM_STPRENOTAZIONE
{
  public:
    // consegna: the delivery sheet (titles still to collect).
    explicit TFRM_STPRENOTAZIONE(bool consegna = false);
    ~TFRM_STPRENOTAZIONE();

    int COD_ALUNNO = 0;
    int CLASSE_PRENOTAZIONE = 0;
    QString INTESTAZIONE;
    double ACCONTO = 0;

    // Builds the report from the database (QR_STPRENOTAZIONEBeforePrint).
    report::Report &QR_STPRENOTAZIONE();
    // The preview (SERVIZI().stampaReport).
    void Preview();
    // Straight to the printer, no preview; false when it could not print.
    bool Print();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    void piedePrenotazione(report::Report &r);
    bool m_consegna;
    std::unique_ptr<report::Report> m_report;
};

// The delivery sheet.
class TFRM_STPRENOTAZIONE_02 : public TFRM_STPRENOTAZIONE
{
  public:
    TFRM_STPRENOTAZIONE_02() : TFRM_STPRENOTAZIONE(true) {}
};

// Adjusts the printer of each Print() (tests: a PDF file in its place); none: the default printer.
void IMPOSTA_STAMPANTE_STPRENOTAZIONE(std::function<void(report::PrinterSettings &)> stampante);
