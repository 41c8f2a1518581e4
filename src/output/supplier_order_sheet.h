#pragma once
// What the supplier order print-out reads: the order's heading with its supplier, and its titles
// by publisher with barcode, code, author, copies and ISBN.

#include <QDate>
#include <QString>
#include <QVector>

namespace db
{
class Database;
}

// One printed title of the order.
struct RIGA_STORDINE {
    QString CasaEditrice;
    QString TITOLO;
    QString LINEA;
    QString COD_INTERNO;
    QString CODBAR_UNITARIO;
    QString StCodice; // "[978<ISBN>]"
    double QTA = 0;
};

// The order's document and supplier as the heading prints them.
struct TESTATA_STORDINE {
    QString TIPO, COD_SINT, MOVIM_NUM, RAGSOC, INDIRIZZO, LUOGO, CATEG, E_MAIL, PIVA, CONTATTI;
    QDate MOVIM_DATA;
};

// Description, " vol. " + volume (or "Unico") + " ", ", Ediz. " + edition.
QString TITOLO_STORDINE(const QString &descrizione, const QString &volume, const QString &edizione);
// The order's titles (none for a document that is not an order), by publisher, code and ISBN.
QVector<RIGA_STORDINE> RIGHE_STORDINE(db::Database &db, int documento);
// The heading of a document (empty when there is none).
TESTATA_STORDINE LEGGI_TESTATA_STORDINE(db::Database &db, int documento);
