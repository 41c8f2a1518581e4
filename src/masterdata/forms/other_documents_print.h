#pragma once
// TFRM_STAMPA_ALTRIDOC: the movements of an article behind one page of the article situation,
// grouped by article and account ("Nome stampa : U_STAMPA_ALTRIDOC").

#include "platform/report/report.h"

#include <QString>
#include <memory>

class TFRM_STAMPA_ALTRIDOC
{
  public:
    int CODICE_ARTICOLO = 0;
    QString TITOLO;
    QString CONDIZIONE;

    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};
