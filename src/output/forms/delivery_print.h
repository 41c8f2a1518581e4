#pragma once
// TFRM_STAMPA002 ("STAMPA DOCUMENTO DI TRASPORTO"): a delivery note on A4 paper: letterhead,
// recipient and place of delivery, transport reason, the lines with quantity, unit, code and
// description and, when the note is valued, price, discounts and amount; after the last line the
// document's totals when asked for; in the footer the running quantity, payment, parcels, weight,
// carriage, appearance, who transports, carrier and signatures.
// With `packing` it is TFRM_STAMPA_PACKING_LIST ("Documento di spedizione"): the same body with the
// document's barcode, the web order, courier labels, the goods amount, shipping costs and total.

#include "output/delivery_sheet.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"

#include <QStringList>
#include <memory>
#include <vector>

class TFRM_STAMPA002
{
  public:
    explicit TFRM_STAMPA002(bool packing = false);
    ~TFRM_STAMPA002();

    int COD_DOCUMENTO_STAMPA = 0;

    // Builds the report (installations that ask whether the note is valued ask here).
    report::Report &QR_STAMPA002();
    bool ExportPdf(const QString &file);

    const stampa::TestataDdt &Testata() const { return m_testata; }
    bool Valorizzato() const { return m_valorizzato; }
    const QStringList &ColonneNomi() const { return m_nomi; }
    const std::vector<report::ColumnBox> &Colonne() const { return m_colonne; }

  private:
    void prepara();
    bool m_packing;
    bool m_valorizzato = true;
    stampa::TestataDdt m_testata;
    std::unique_ptr<report::Report> m_report;
    std::vector<report::ColumnBox> m_colonne;
    QStringList m_nomi;
};

class TFRM_STAMPA_PACKING_LIST : public TFRM_STAMPA002
{
  public:
    TFRM_STAMPA_PACKING_LIST() : TFRM_STAMPA002(true) {}
};
