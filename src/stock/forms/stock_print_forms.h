#pragma once
// The stock print-outs as band reports: the count in progress ("Stampa inventario"), one
// stock-taking with purchase values ("STAMPA INVENTARIO"), a stock-taking by category and
// publisher with purchase and sale values and running totals. Each is given its fields, then
// Preview or ExportPdf.

#include "platform/report/report.h"
#include "stock/stock_count.h"

#include <memory>

class TFRM_STAMPA_INVENTARIO_01
{
  public:
    TFRM_STAMPA_INVENTARIO_01();
    ~TFRM_STAMPA_INVENTARIO_01();
    RICERCA_INVENTARIO SQL_INVENTARIO; // the count's search (its query, values bound)
    int FORNITORE_INVENTARIO = 0;
    QString ORDINAMENTO_INVENTARIO;
    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};

class TFRM_STAMPA_INVENTARIO_02
{
  public:
    TFRM_STAMPA_INVENTARIO_02();
    ~TFRM_STAMPA_INVENTARIO_02();
    int MARCA_STAMPA = 0;
    QString DATA_STAMPA;
    int SOLO_QTA_POSITIVE = 0;
    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};

class TFRM_STAMPA_INVENTARIO_03
{
  public:
    TFRM_STAMPA_INVENTARIO_03();
    ~TFRM_STAMPA_INVENTARIO_03();
    int MARCA_STAMPA = 0;
    QString DATA_STAMPA;
    int SOLO_QTA_POSITIVE = 0;
    int FORNITORE_STAMPA = 0;
    int CATEGORIA_STAMPA = 0;
    // Asks "Vuoi la stampa completa con importi ?" before printing.
    void Preview();
    bool ExportPdf(const QString &file);

  private:
    void prepara();
    std::unique_ptr<report::Report> m_report;
};
