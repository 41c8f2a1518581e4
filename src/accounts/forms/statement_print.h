#pragma once
// TFRM_ESTRATTOCONTO, "Stampa estratto conto": the rows of the complete movements list in its
// order, with the company letterhead and, on every page, the totals and the "saldo :"
// ("Nome stampa : U_ESTRATTOCONTO").

#include "accounts/statement.h"
#include "platform/report/report.h"

#include <memory>

class TFRM_ESTRATTOCONTO
{
  public:
    // Set by the caller before the preview, as the window computed them.
    double TOTALE_ENTRATA = 0;
    double TOTALE_USCITA = 0;
    double TOTALE_AVERE = 0;
    QList<RIGA_MOVIMENTO_COMPLESSIVO> RIGHE;

    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};
