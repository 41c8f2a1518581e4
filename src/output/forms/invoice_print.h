#pragma once
// TFRM_STAMPA001 ("Stampa documento FATTURA"): an invoice-like document on A4 paper: the company's
// letterhead, recipient and goods destination, title, number, date and page, the exchange-system
// block, the lines with code, description, quantity, unit, price, discounts, VAT and amount and
// their notes, the standard text after the last line; in the footer payment, bank and due dates,
// costs, transport data and carrier on every page, the VAT detail and the totals on the last.
// With `parcella` it is its twin TFRM_STAMPA009 ("Stampa documento PARCELLA"), a professional fee
// note: description, VAT and amount only; fees, general expenses, contribution and withholding.

#include "output/invoice_sheet.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"

#include <QStringList>
#include <vector>

#include <memory>

class TFRM_STAMPA001
{
  public:
    explicit TFRM_STAMPA001(bool parcella = false);
    ~TFRM_STAMPA001();

    int COD_DOCUMENTO_STAMPA = 0;

    // Builds the report of the document.
    report::Report &QR_STAMPA001();
    bool ExportPdf(const QString &file);

    // What was printed, after QR_STAMPA001().
    const stampa::TestataFattura &Testata() const { return m_testata; }
    const stampa::PiedeFattura &Piede() const { return m_piede; }
    // The columns' boxes (design units from the left margin), in the order of ColonneNomi().
    const std::vector<report::ColumnBox> &Colonne() const { return m_colonne; }
    const QStringList &ColonneNomi() const { return m_nomi; }

  protected:
    // The deferred-invoice layout: the lines of the billed delivery notes under their headings.
    struct Differita {
    };
    explicit TFRM_STAMPA001(Differita) : m_parcella(false), m_differita(true) {}

  private:
    void prepara();
    bool m_parcella;
    bool m_differita = false;
    stampa::TestataFattura m_testata;
    stampa::PiedeFattura m_piede;
    std::unique_ptr<report::Report> m_report;
    std::vector<report::ColumnBox> m_colonne;
    QStringList m_nomi;
};

// TFRM_STAMPA004: the deferred invoice, the invoice form with the lines of the delivery notes it
// bills, grouped under one heading per note.
class TFRM_STAMPA004 : public TFRM_STAMPA001
{
  public:
    TFRM_STAMPA004() : TFRM_STAMPA001(Differita{}) {}
    report::Report &QR_STAMPA004() { return QR_STAMPA001(); }
};

// The fee note is the invoice form in its fee-note layout.
class TFRM_STAMPA009 : public TFRM_STAMPA001
{
  public:
    TFRM_STAMPA009() : TFRM_STAMPA001(true) {}
};
