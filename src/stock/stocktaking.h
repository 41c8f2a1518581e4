#pragma once
// The recorded stock-takings (TB_INVENTARI) per publisher and date: the tree, the article rows
// with the quantities moved in the year up to the date, corrections, completion with zero
// rows, deletions, the revaluation at the last purchase price and the spreadsheet export.

#include <QList>
#include <QString>
#include <QStringList>

namespace db
{
class Database;
}

// A publisher of the tree with its stock-taking dates (stored form, ascending).
struct NODO_MARCA {
    int CODICE = 0;
    QString DESCRIZIONE;
    QStringList DATE;
};
QList<NODO_MARCA> ALBERO_INVENTARI(db::Database &db);
// Every distinct stock-taking date (stored form, ascending).
QStringList DATE_INVENTARI(db::Database &db);

// One article row of a stock-taking.
struct RIGA_INVENTARIO_MARCA {
    QString DATA_INVENTARIO;
    int COD_ARTICOLO = 0;
    int MARCA = 0;
    QString COD_INTERNO;
    QString DESCRIZIONE;
    int L_VOLUME = 0;
    double QTA_PRESENTE = 0;
    double PREZZO_VENDITA = 0;
    double PREZZO_ACQUISTO = 0;
    double QTA_CARICATA = 0; // supplier loads since 1 January of the year
    double QTA_RESA = 0;     // supplier returns
    double QTA_VENDUTA = 0;  // customer sales
    bool operator==(const RIGA_INVENTARIO_MARCA &) const = default;
};
// "Articolo": the description, then " Unico" for volume 99 or " Vol. n" for a volume.
QString ARTICOLO_INVENTARIO(const RIGA_INVENTARIO_MARCA &r);

// The rows of a publisher at a date (marca 0: every publisher), articles not cancelled,
// ordered by internal code and description; with dettaglio the moved quantities too.
QList<RIGA_INVENTARIO_MARCA> RIGHE_INVENTARIO(db::Database &db, int marca, const QString &data,
                                              bool dettaglio);

// One document line of an article, newest first, with its kind ("Resa al Fornitore",
// "Carico", "Scarico (Vendita)" or empty).
struct MOVIMENTO_INVENTARIO {
    QString DATA; // display form
    double QTA = 0;
    QString TIPO;
    bool operator==(const MOVIMENTO_INVENTARIO &) const = default;
};
QList<MOVIMENTO_INVENTARIO> MOVIMENTI_ARTICOLO_INVENTARIO(db::Database &db, int articolo);

// "Stalva": the quantity of one row.
void CORREGGI_QTA_INVENTARIO(db::Database &db, const QString &data, int articolo, double qta);
// "Elimina": one row.
void ELIMINA_VOCE_INVENTARIO(db::Database &db, const QString &data, int articolo);
// "Aggiunta titoli a Qta=0": a zero row at the date for each article of the publisher without
// one; returns the rows added.
int AGGIUNGI_TITOLI_ZERO(db::Database &db, int marca, const QString &data);
// The publisher's rows at the date, then its last stock-taking date recomputed.
void ELIMINA_INVENTARIO_MARCA(db::Database &db, int marca, const QString &data);
// Every row of the date, then every publisher's last stock-taking date recomputed.
void ELIMINA_INVENTARIO_DATA(db::Database &db, const QString &data);
// Every publisher's last stock-taking date recomputed (publishers with CODICE >= 0).
void AGGIORNA_DATE_INVENTARIO_MARCHE(db::Database &db);
// The rows of the reference date at the last purchase price (truncated to 3 decimals, except
// installation 1118; installation 1016: the article's purchase price); returns the rows changed.
int RIVALUTA_INVENTARIO(db::Database &db, const QString &riferimento);

// Sum of QTA_PRESENTE x PREZZO_ACQUISTO over the rows.
double VALORE_INVENTARIO(const QList<RIGA_INVENTARIO_MARCA> &righe);

// The spreadsheet of the rows: "INVENTARIO_" + publisher (4 digits) + date + ".xlsx" in the
// folder of DB_Principale, one sheet named publisher + date. Returns the file name; false with
// the reason in errore when it cannot be written.
QString NOME_FILE_INVENTARIO_XLSX(int marca, const QString &data);
bool ESPORTA_INVENTARIO_XLSX(const QList<RIGA_INVENTARIO_MARCA> &righe, int marca, const QString &data,
                             const QString &file, QString &errore);

// The publisher's last stock-taking date recomputed (the data module's routine).
void AGGIORNA_DATA_INVENTARIO(int marca);

// Installation 1033, "Stampa Etichette". The names of the publishers for the tick list.
QStringList MARCHE_ETICHETTE();
// The work table TB_TMPBARRE made anew (dropped first when there); throws DbError on failure.
void PREPARA_TABELLA_ETICHETTE(db::Database &db);
// The labels of every stock-taking row of the publisher's articles, at any date: QTA_PRESENTE
// labels (the fraction dropped) when it is 1 or more, else one; each a row of TB_TMPBARRE with
// the article, its description and barcode and QTA 1. One transaction; returns the labels.
int AGGIUNGI_ETICHETTE_MARCA(db::Database &db, const QString &marca);
