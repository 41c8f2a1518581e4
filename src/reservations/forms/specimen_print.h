#pragma once
// TFRM_STAMPA006 ("Saggio"): a specimen-copy document as sent to a teacher or a school with the
// free copies: its goods with code, description, quantity, unit price and total, the running
// quantity and amount totals, and "PAGATO" when the document is paid.

#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace db
{
class Database;
}

// The document with its type and account (the header query).
struct TESTATA_STAMPA006 {
    bool trovata = false;
    QString DESCRIZONE; // the document type's
    QString COD_SINT;
    int CODICE = 0; // the account's
    QString RAGSOC;
    QString NOMINATIVO;      // second name, else surname and name
    QString FISC_INDIRIZZO;  // "Indirizzo : " street ", n. " number
    QString FISC_LUOGO;      // postcode, town and "(province) "
    QString MERCE_INDIRIZZO; // goods destination
    QString MERCE_LUOGO;
    QString CF;
    QString TIPO; // the account's kind
    QString TEL;
    QString FAX;
    QString E_MAIL;
    QString PIVA;
    QString CATEG_02; // the account's customer subcategory
    bool PAGATO = false;
    int CODICE_DOC = 0;
    QDate MOVIM_DATA;
    QString MOVIM_NUM;
    int COD_TIPO = 0;
    QString MEZZO; // "VETTORE", "CEDENTE", "CESSIONARIO" or "______"
};

// One printed line.
struct RIGA_STAMPA006 {
    QString CIB;     // code column
    QString DDR;     // description
    QString DQTA;    // quantity, empty when 0
    QString DPREZZO; // unit price, empty when 0
    QString DTOTALE; // QTA x PREZZO, empty when 0
    double QTA = 0;
    double TOT_IMP = 0;
    int COD_MONETA = 0;
};

TESTATA_STAMPA006 TESTATA_STAMPA006_DA_DATABASE(db::Database &db, int documento);
// The document's lines in their order (free lines included), with the money mask of the first
// line's currency; tipoAnagrafica is the account's kind ("C" a customer).
QVector<RIGA_STAMPA006> RIGHE_STAMPA006(db::Database &db, int documento, const QString &tipoAnagrafica);

class TFRM_STAMPA006
{
  public:
    TFRM_STAMPA006();
    ~TFRM_STAMPA006();

    int COD_DOCUMENTO_STAMPA = 0;

    // Builds the report from the database.
    report::Report &QR_STAMPA002();
    // Modal preview (or what IMPOSTA_ANTEPRIMA_STAMPA006 put in its place).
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

// In place of the preview and the printer (tests: a PDF file); none restores them.
void IMPOSTA_ANTEPRIMA_STAMPA006(std::function<void(report::Report &)> anteprima);
