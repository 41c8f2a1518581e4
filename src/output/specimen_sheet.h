#pragma once
// What the specimen print-out reads: the document with its type and account, and its lines with
// the code column and the formats of the installation.

#include <QDate>
#include <QString>
#include <QVector>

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
