#pragma once
// TFRM_STAMPA006 ("Saggio"): a specimen-copy document as sent to a teacher or a school with the
// free copies: its goods with code, description, quantity, unit price and total, the running
// quantity and amount totals, and "PAGATO" when the document is paid.

#include "output/specimen_sheet.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class TFRM_STAMPA006
{
  public:
    TFRM_STAMPA006();
    ~TFRM_STAMPA006();

    int COD_DOCUMENTO_STAMPA = 0;

    // Builds the report from the database.
    report::Report &QR_STAMPA002();
    // The preview (SERVIZI().stampaReport).
    void Preview();
    // Straight to the printer (or to the replacement).
    bool Print();
    bool ExportPdf(const QString &file);

    int Copie = 1;
    int Stampante = -1; // -1: the report's default printer

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};

// The document printed on the specimen form, as the print dispatcher drives its forms: copies,
// printer index (-1 keeps the default), mode "S" prints at once, any other mode previews.
void STAMPA_DOCUMENTO_STAMPA006(int documento, int copie, int stampante, const QString &modo);
