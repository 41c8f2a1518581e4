#pragma once
// TFRM_STORDINE: a supplier order (type 10) printed as "Elenco dei titoli in ordine", the titles
// grouped by publisher with barcode, code, author, copies and ISBN.

#include "output/supplier_order_sheet.h"
#include "platform/report/report.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class TFRM_STORDINE
{
  public:
    TFRM_STORDINE();
    ~TFRM_STORDINE();

    int COD_DOCUMENTO_STAMPA = 0;

    // Builds the report from the database (QR_ORDINEBeforePrint).
    report::Report &QR_ORDINE();
    // The preview (SERVIZI().stampaReport).
    void Preview();
    // Straight to the printer (or to the replacement).
    void Print();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};

// Prints the supplier order (preview: on screen).
void STAMPA_ORDINE_FORNITORE(int codice, bool anteprima);
