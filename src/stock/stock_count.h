#pragma once
// The stock count: the books of a publisher, a supplier or the whole catalogue, each with its
// stock recomputed by the reservation engine and held in TB_ARTICOLO.QTA_TMP; the stock-taking
// saved at a date in TB_INVENTARI; the starting stock-taking of zero; the text export.
//
// A count touches only the articles it selects, so workstations counting other publishers or
// suppliers at the same time keep their counts.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace db
{
class Database;
}

// What the search counts.
struct RICERCA_INVENTARIO {
    int MARCA = 0;       // publisher; below 1 = none
    int FORNITORE = 0;   // supplier; below 1 = none
    bool TUTTO = false;  // the supplier entry "(Tutto)"
    int ORDINAMENTO = 2; // 1 internal code, 2 ISBN, 3 title, other: no order
};

// One article of the count.
struct RIGA_CONTEGGIO {
    int CODICE = 0;
    int COD_MARCA = 0;
    int COD_FORNITORE = 0;
    QString COD_INTERNO;
    QString CODBAR_UNITARIO;
    QString L_ISBN;
    QString DESCRIZIONE;
    QString LINEA;
    QString L_VOLUME;
    double QTA_TMP = 0;
    double PREZZO = 0;
    double PREZZO_ACQ = 0;
};

// The grid's "Codice": the barcode, or the internal code when the barcode is empty.
QString CODICE_CONTEGGIO(const RIGA_CONTEGGIO &r);
// The grid's title: the description and, for a volume, " vol. " + volume ("Unico" for 99).
QString TITOLO_CONTEGGIO(const RIGA_CONTEGGIO &r);

// The article query of a search, in the Jet dialect with its values bound (:MARCA,
// :FORNITORE, :DITTA); soloConGiacenza adds the condition QTA_TMP > 0.
QStringList SQL_RICERCA_INVENTARIO(const RICERCA_INVENTARIO &ricerca, bool soloConGiacenza,
                                   QVariantMap &valori);

// "[1] : Ordine Cod. Interno " ... for the print-out; empty for another order.
QString TESTO_ORDINAMENTO(int ordinamento);

// Progress of the search: rows done, rows in all and the progress text.
using AVANZAMENTO_CONTEGGIO = std::function<void(int fatti, int totale, const QString &testo)>;

// The count search. False (with "Selezionare una marca o un fornitore" notified) when neither a
// publisher, a supplier nor "(Tutto)" is chosen; nothing is changed then. Otherwise the
// articles selected get QTA_TMP 0, then each its stock (negative counts as 0) through
// AGGIORNA_GIACENZA_ARTICOLO, which also stores the stock and serves waiting reservations; the
// articles with stock go to righe, in the chosen order.
bool CONTA_INVENTARIO(db::Database &db, const RICERCA_INVENTARIO &ricerca, QList<RIGA_CONTEGGIO> &righe,
                      const AVANZAMENTO_CONTEGGIO &avanzamento = {});

// The listed articles of the last search read again (their QTA_TMP as stored now).
QList<RIGA_CONTEGGIO> RIGHE_CONTEGGIO(const RICERCA_INVENTARIO &ricerca);

// Saves the count at a date (stored form "yyyymmdd"), one transaction: one TB_INVENTARI row
// per article with its prices and VALORE_IVA 4; each publisher met is stamped with today's
// date in DATA_UINVENTARIO. Nothing checks an existing row of the same article and date.
void SALVA_INVENTARIO(db::Database &db, const QList<RIGA_CONTEGGIO> &righe, const QString &data,
                      const QDate &oggi = QDate::currentDate());

// QTA_TMP back to 0 for the articles of a count (closing the form).
void AZZERA_CONTEGGIO(db::Database &db, const QList<int> &articoli);

// The starting stock-taking: a zero row at the date for every article (CODICE > 0) that has
// none there, with its prices; one transaction. Returns the rows inserted.
int INVENTARIO_DI_PARTENZA(db::Database &db, const QDate &data);

// The export "tempo.txt" in DIR_TRASFERIMENTO (the home folder when empty): one line per
// article, code right-aligned in 8, title in 60 (longer kept whole), quantity as an integer in
// 8; Windows-1252, CR LF. Returns the file written, empty when it cannot be written.
QString ESPORTA_CONTEGGIO(const QList<RIGA_CONTEGGIO> &righe);

// A list entry: a code and its text.
struct VOCE_INVENTARIO {
    int CODICE = 0;
    QString TESTO;
};
// The publishers by description.
QList<VOCE_INVENTARIO> MARCHE_INVENTARIO();
// The suppliers ("RAGSOC RAGSOC2") with "(Nessuno)" and "(Tutto)" (code 0), by text.
QList<VOCE_INVENTARIO> FORNITORI_INVENTARIO();
// The categories by description.
QList<VOCE_INVENTARIO> CATEGORIE_INVENTARIO();
