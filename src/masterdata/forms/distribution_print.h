#pragma once
// TFRM_STAMPA_DISTRIBUZIONE: the publishers each supplier distributes, every company, as a band
// report ("Nome stampa : U_STAMPA_DISTRIBUZIONE").

#include "platform/report/report.h"

#include <memory>

class TFRM_STAMPA_DISTRIBUZIONE
{
  public:
    TFRM_STAMPA_DISTRIBUZIONE();
    ~TFRM_STAMPA_DISTRIBUZIONE();
    // Rebuilds the query and lays the report out; then Preview or ExportPdf.
    report::Report &QR_DISTRIBUZIONE() { return *m_report; }
    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};
