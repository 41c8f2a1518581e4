#pragma once
// The six school print-outs: the pupils of a class, the pupils of a school with their titles, a
// class's adoption list with the shop's letterhead, a school's adopted titles by supplier or
// publisher (plain and valued) and per class. Each is described as one listing (letterhead,
// headings, columns, groups, footer) over its rows; it is given its public fields, then Preview
// or ExportPdf.

#include "platform/report/listing.h"

#include <memory>

// A PDF file in place of every preview of these print-outs (tests, screenshots); empty: preview.
void IMPOSTA_FILE_PDF_STAMPE_SCUOLA(const QString &file);

class TFRM_STAMPA_SCUOLA_BASE
{
  public:
    virtual ~TFRM_STAMPA_SCUOLA_BASE();
    void Preview();
    bool ExportPdf(const QString &file);
    QString Caption() const { return m_caption; }

  protected:
    explicit TFRM_STAMPA_SCUOLA_BASE(const QString &caption) : m_caption(caption) {}
    // The print-out as a listing over its rows, read from the archive.
    virtual report::Listing descrizione() = 0;

  private:
    void prepara();

    QString m_caption;
    std::unique_ptr<report::Report> m_report;
};

class TFRM_STAMPALUNNI : public TFRM_STAMPA_SCUOLA_BASE
{
  public:
    TFRM_STAMPALUNNI() : TFRM_STAMPA_SCUOLA_BASE(QStringLiteral("FRM_STAMPALUNNI")) {}
    int CODICE_CLASSE = 0;

  protected:
    report::Listing descrizione() override;
};

class TFRM_STAMPAALUNNI_02 : public TFRM_STAMPA_SCUOLA_BASE
{
  public:
    TFRM_STAMPAALUNNI_02() : TFRM_STAMPA_SCUOLA_BASE(QStringLiteral("Stampa Alunni 2")) {}
    int CODICE_SCUOLA = 0;

  protected:
    report::Listing descrizione() override;
};

class TFRM_STLISTA : public TFRM_STAMPA_SCUOLA_BASE
{
  public:
    TFRM_STLISTA() : TFRM_STAMPA_SCUOLA_BASE(QStringLiteral("Stampa lista &Classe")) {}
    int CODICE_CLASSE = 0;

  protected:
    report::Listing descrizione() override;
};

class TFRM_STAMPA_ADOZIONI : public TFRM_STAMPA_SCUOLA_BASE
{
  public:
    TFRM_STAMPA_ADOZIONI() : TFRM_STAMPA_SCUOLA_BASE(QStringLiteral("FRM_STAMPA_ADOZIONI")) {}
    int CODICE_SCUOLA = 0;
    int MODO = 0; // 0 by supplier, a page each; 1 by publisher, a page each; 2 by supplier

  protected:
    TFRM_STAMPA_ADOZIONI(const QString &caption, bool valori)
        : TFRM_STAMPA_SCUOLA_BASE(caption), m_valori(valori)
    {
    }
    report::Listing descrizione() override;

  private:
    bool m_valori = false;
};

class TFRM_STAMPA_ADOZIONI_VALORI : public TFRM_STAMPA_ADOZIONI
{
  public:
    TFRM_STAMPA_ADOZIONI_VALORI() : TFRM_STAMPA_ADOZIONI(QStringLiteral("FRM_STAMPA_ADOZIONI_VALORI"), true)
    {
    }
};

class TFRM_STAMPA_ADOZIONI_2 : public TFRM_STAMPA_SCUOLA_BASE
{
  public:
    TFRM_STAMPA_ADOZIONI_2() : TFRM_STAMPA_SCUOLA_BASE(QStringLiteral("FRM_STAMPA_ADOZIONI_2")) {}
    int CODICE_SCUOLA = 0;

  protected:
    report::Listing descrizione() override;
};
