#pragma once
// Stock of an article, its movement totals over a period, its last purchase price.

#include "core/records/records.h"

namespace db
{
class Database;
}

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// Stock of the article: the stock count (of dataInventario, or the newest one), less the retail
// sales since, plus loads less unloads of documents after it. Dates are in the stored form
// "yyyymmdd"; dataInventario "%" means none; an empty dataFine means no end.
double CALCOLA_GIACENZA(SCH_ARTICOLO &articolo, const QString &dataInventario, const QString &dataFine,
                        bool &trovato);

// The code, publisher (MARCA.CODICE) and stored stock (QTA) of each article, read by one
// statement; codes missing from the catalogue are left out.
QHash<int, SCH_ARTICOLO> LEGGI_GIACENZE_MEMORIZZATE(db::Database &db, const QList<int> &codici);

// One article of CALCOLA_GIACENZE: its stock-taking date as CALCOLA_GIACENZA takes it once
// resolved ("%" or empty: the newest count), and the stock computed.
struct GIACENZA_ARTICOLO {
    int ARTICOLO = 0;
    QString DATA_INVENTARIO;
    double GIACENZA = 0;
};

// The stock of many articles, each as CALCOLA_GIACENZA computes it without an end date, read by
// a few statements for all of them (articles repeated get the same stock).
void CALCOLA_GIACENZE(QList<GIACENZA_ARTICOLO> &articoli);

// The movement totals of one article between two dates (both included).
struct TOTALI_ARTICOLO {
    double QTA_VENDUTA = 0;
    double QTA_CARICATA = 0;
    double QTA_ORDINATA = 0;
    double RESE_FORNITORE = 0;
    double RESE_CLIENTE = 0;
    double QTA_DETTAGLIO = 0;
    double IMPORTO_DETTAGLIO = 0;
    double IMPORTO_VENDUTO = 0;
    double IMPORTO_CARICATO = 0;
    double IMPORTO_ORDINATO = 0;
};

// True when anything was found. condizione is an extra condition written by the program.
bool CALCOLA_TOTALI_ARTICOLO(int articolo, const QString &condizione, bool conReseFornitore, const QDate &dal,
                             const QDate &al, TOTALI_ARTICOLO &totali);

// Net unit price of the article's last purchase (also returned), its VAT per unit and its date
// in the stored form; without purchases both prices are 0 and the date is left as it was.
double CALCOLA_ULTIMO_PREZZO_ACQUISTO(int articolo, double &prezzoNetto, double &ivaUnitaria, QString &data);
