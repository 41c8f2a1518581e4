#pragma once
// The rows of the three stock print-outs: the count in progress with the copies held, free
// and on order; one recorded stock-taking with purchase values; a recorded stock-taking by
// category and publisher with purchase and sale values.

#include "stock/stock_count.h"

#include <QList>
#include <QString>

namespace db
{
class Database;
}

// A number as the print-outs show it by default (decimal comma, no grouping).
QString NUMERO_STAMPA(double valore);

struct RIGA_STAMPA_CONTEGGIO {
    int COD_MARCA = 0;
    QString MARCA; // the publisher's DESCRIZIONE, empty when missing
    int COD_FORNITORE = 0;
    QString CODICE; // by installation
    QString TITOLO;
    QString LINEA;
    double GIACENZA = 0; // QTA_TMP
    QString PRENOTATI;   // held for arrived reservations, empty when none
    QString DISPONIBILI; // stock less the held copies, empty when not above 0
    QString ORDINATI;    // open order lines, with " (+)" / " (-)" against the reservations ordered
};
// The listed articles of a count (its search, QTA_TMP as stored now).
QList<RIGA_STAMPA_CONTEGGIO> RIGHE_STAMPA_CONTEGGIO(db::Database &db, const RICERCA_INVENTARIO &ricerca);
// The supplier named beside the title: the RAGSOC of the first row's supplier when a supplier
// was chosen, else empty.
QString FORNITORE_STAMPA_CONTEGGIO(db::Database &db, const QList<RIGA_STAMPA_CONTEGGIO> &righe,
                                   int fornitore);

struct RIGA_STAMPA_INVENTARIO {
    int CODICE = 0;
    QString COD_INTERNO;
    QString CODICE_STAMPA; // the code column as printed
    QString ARTICOLO;      // the article column as printed
    QString LINEA;
    QString UNITA_MISURA;
    QString SMARCA;
    int MARCA = 0;
    int CATEGORIA = 0;
    QString SCATEGORIA;
    double QTA_PRESENTE = 0;
    double PREZZO_ACQUISTO = 0;
    double PREZZO_VENDITA = 0;
};

// One stock-taking of a publisher (0: all) at a date; soloPositive keeps QTA_PRESENTE > 0.
QList<RIGA_STAMPA_INVENTARIO> RIGHE_STAMPA_INVENTARIO(db::Database &db, int marca, const QString &data,
                                                      bool soloPositive);

// One stock-taking by category and publisher: a publisher (> 0), else the publishers a supplier
// distributes in the current company (a supplier with none: every article), at a date;
// categoria > 0 keeps one category of articles not cancelled. Articles without a category row
// are left out.
QList<RIGA_STAMPA_INVENTARIO> RIGHE_STAMPA_CATEGORIE(db::Database &db, int marca, int fornitore,
                                                     int categoria, const QString &data, bool soloPositive);

// Articles without a category get 0, before the print-out by publisher and category.
void CATEGORIE_NULLE_A_ZERO(db::Database &db);
