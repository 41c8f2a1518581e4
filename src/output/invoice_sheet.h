#pragma once
// What the invoice and fee-note print-outs read: the document with its account, company and
// carrier, its lines with the columns as printed, and the footer's payment, bank, due dates, VAT
// detail and totals. The document is read once through the store and its figures computed once
// (TESTATA_FATTURA); the lines, the VAT detail and the totals are taken from that value, so the
// printed figures are the card's and the e-invoice's.

#include "core/records/records_documents.h"
#include "documents/document.h"
#include "documents/figures.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace stampa
{

// The header row: recipient, destination, title and number, costs and transport data.
struct TestataFattura {
    bool trovata = false;
    int CODICE_DOC = 0;
    int DTIPO = 0;
    int COD_ANAG = 0;
    int COD_DITTA = 0;
    int COD_PAGAMENTO = 0;
    int CODICE_IVA = 0; // a document-level VAT code (1 or more: every line under it)
    int COD_TESTOSTANDARD = 0;
    int COD_IVA_SP_TRASPORTO = 0;
    int COD_IVA_SP_INCASSO = 0;
    int FLAG_PA = 0;
    bool RESA = false;
    bool SP_TRASPORTO_IVA = false;
    double SPT = 0; // transport
    double SP_INCASSO = 0;
    double SP_VARIE = 0;
    QString SP_VARIE_DESCR;
    double SCONTO_INCONDIZIONATO = 0;
    double SP_BOLLI = 0;
    int FLAG_01 = 0, FLAG_02 = 0;
    double FLAG_01_VALORE = 0, FLAG_02_VALORE = 0;
    QString TITOLO; // "Fattura Immediata/Accompagnatoria", "Resa" or the type's description
    QString NUMERO; // as printed
    QDate MDATA;    // empty without a number
    QString PAGAMENTO1, PAGAMENTO, PAGAMENTO2;
    QString tipoAnagrafica;
    // The recipient.
    QString RAGSOC, NOMINATIVO, FINDIRIZZO, FCITTA, PIVA, CF;
    QString contatti;   // "Tel. ..." and "Cell. ..."
    QString rigaCodici; // " Cod. interno : ..." and the exchange-system recipient code
    QString NOTA_DOCUMENTO;
    // The goods destination box: a destination account, else the account's goods address.
    QStringList destinazione;
    bool spostaDestinatario = false; // the recipient prints in the destination's place
    // The exchange-system block of the latest e-invoice file.
    QString sdiIdentificativo, sdiData, sdiFile;
    // Transport data and carrier.
    QString N_COLLI, PESO, ASPETTO, CAUS_TRASP, PORTO;
    QString vettore;
    QString testoStandard; // the standard text printed after the last line
    int zupcodDitta = 0;   // the ZUPCOD column of the document's company
    QString maschera;      // the money mask of the currency
    // The deferred invoice's own header lines.
    bool differita = false;
    QStringList destinatario; // name, second name, address and town lines
    QStringList riferimento;  // the reference block (goods name and address)
    QString rigaPA;           // transmission format, CUP, CIG and VAT liability
    QString codiceEdi;
    // The document as read (a deferred invoice with the delivery notes it bills) and its figures:
    // what the lines and the footer print.
    std::shared_ptr<const documenti::Documento> documento;
    std::shared_ptr<const documenti::FigureDocumento> figure;
};

// One printed line.
struct RigaFattura {
    QString StCodice, DDESCRIZIONE, DQTA, s_unita, DPREZZOUNITARIO, StSconto, DDESCR_IVA, DTOTIMPORIGA;
    QString nota;        // the line note as rich text (HTML), empty when none
    bool colonne = true; // false: only the note prints (a "©" line of 1071 and 1088)
    double quantita = 0; // for the running total
    // A deferred invoice's lines: the delivery note they belong to and its remark.
    QString gruppo, riferimento;
    QString StParziale;      // "= " and the net unit price when discounted
    bool notaInAlto = false; // no description: the note takes its place
    bool stampata = true;    // false: neither description nor note, the line prints nothing
};

// A VAT detail row as printed.
struct RigaIva {
    QString descrizione, imponibile, iva, natura;
};

// The footer.
struct PiedeFattura {
    QStringList banca;       // up to three lines
    bool bancheDitta = true; // the company's BANCA01 and BANCA02 lines print
    QString scadenza1, scadenza2;
    QString ritenuta;  // withholding line (1101; every fee note)
    QString bollo;     // stamp duty
    QString trasporto; // transport amount, with "+ Iva" and its description
    QString incasso;
    QString varieDidascalia, varie;
    QVector<RigaIva> righeIva; // at most four
    QString totaleDidascalia;
    QString imponibile, iva, totale;
    double totaleImponibile = 0, totaleIva = 0, totaleDocumento = 0;
    // Fee note only.
    QString onorari, speseGeneraliDidascalia, speseGenerali, contributoDidascalia, contributo;
    QString totaleComplessivo;
    // Deferred invoice only.
    QString incassoDidascalia;
    QString totaleMerce; // the lines' taxable total
    QString nota;        // the gift note, or the unconditional discount
};

// The header of a document (an empty record with trovata false when it does not exist), with the
// document and its figures.
TestataFattura TESTATA_FATTURA(int documento, bool parcella);
// The lines of the header's document in print order, with the running fields of the installation.
QVector<RigaFattura> RIGHE_FATTURA(int documento, const TestataFattura &t, bool parcella);
// A deferred invoice's lines: those of the delivery documents it bills (types 22, 31, 6, 3, 2),
// note by note in code order, each with its note's heading.
QVector<RigaFattura> RIGHE_FATTURA_DIFFERITA(int fattura, const TestataFattura &t);
// The footer: payment and bank, due dates, VAT detail and totals.
PiedeFattura PIEDE_FATTURA(const TestataFattura &t, bool parcella);

// The deferred invoice's header and footer: the invoice's, with the recipient and reference block,
// the public-body line, the lire mask of invoices dated before 2002, the goods total, the gift note,
// the presentation or due-date bank and one or two due dates without state.
TestataFattura TESTATA_FATTURA_DIFFERITA(int documento);
PiedeFattura PIEDE_FATTURA_DIFFERITA(const TestataFattura &t);

// The VAT detail as the invoice and the fee note print it: the rows of the header's figures' VAT
// summary that hold an amount.
ElencoDettIva DETTAGLIO_IVA_FATTURA(const TestataFattura &t, bool parcella);

// A line note (RTF or plain text) as rich text; empty when the note is empty or unreadable.
QString NOTA_IN_HTML(const QString &testo);

// "Mod. U_<nome>." with the program's version.
QString RIGA_CREDITI(const QString &nome);

} // namespace stampa
