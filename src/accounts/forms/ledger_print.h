#pragma once
// TFRM_STAMPA008: the ledger of the last account computed (FILTRO_SCHEDARIO), each card with its
// due dates and a summary of what was invoiced and what is still to collect
// ("Nome stampa : U_STAMPA_008").

#include "accounts/ledger.h"
#include "platform/report/report.h"

#include <memory>

class TFRM_STAMPA008
{
  public:
    void Preview();
    bool ExportPdf(const QString &file);
    // The rows and totals of the last preparation.
    const STAMPA_SCHEDARIO &dati() const { return m_dati; }

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
    STAMPA_SCHEDARIO m_dati;
};
