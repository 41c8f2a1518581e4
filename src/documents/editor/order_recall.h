#pragma once
// Order recall: a supplier's open orders, the open lines of one order, the quantity to carry of
// each line with what then remains, and the marks handed to the editor for its save (nothing is
// written here).

#include "documents/editor/document_editor.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

struct OrdineAperto {
    int codice = 0;
    QString numero;
    QDate data;
    // "N° <number>, del <date>".
    QString voce() const;
};

// The supplier's open orders (type 10, STATO_STAMPA 0) by date and number.
QList<OrdineAperto> CARICA_ORDINI_APERTI(db::Database &db, int anagrafica);

// One line of the recall grid (the comments give its columns).
struct RigaRichiamo {
    QString codice;          // 0 "Codice"
    QString articolo;        // 1 "Articolo"
    double quantita = 0;     // 2 "Q.tà"
    double rimasta = 0;      // 3 "Rim."
    QDate consegna;          // 4 "DT Consegna"
    double caricare = 0;     // 5 "Car."
    int codArticolo = 0;     // 6
    int ordine = 0;          // 7
    double rimastaLetta = 0; // 8: QTA_RIMASTA as loaded
    QString codBarre;        // 10
    double prezzo = 0;       // 11 "Prezzo"
    int ordine2 = 0;         // the line's key within the order
    int stato = 0;

    bool operator==(const RigaRichiamo &) const = default;
};

// The open lines (STATO 0 or null) of the order, by description or, perMarca, by brand and internal
// code.
QList<RigaRichiamo> CARICA_RIGHE_ORDINE(db::Database &db, int ordine, bool perMarca);

// "Rim." after a change of "Car.": from the quantity when nothing was carried before, else from
// what remained; never below 0.
void ricalcolaRimasta(RigaRichiamo &r);
// F9: "Car." takes what remained (or the whole quantity), "Rim." becomes 0.
void caricaTutto(RigaRichiamo &r);
// A scanned barcode: the first row with it gets one more to carry; its index, or -1.
int caricaDaCodiceBarre(QList<RigaRichiamo> &righe, const QString &codice);

// An article chosen to be carried.
struct ArticoloRichiamato {
    double quantita = 0;
    double prezzo = 0;
    int articolo = 0;
    int provenienza = 0; // the order
};

struct EsitoRichiamo {
    QList<ArticoloRichiamato> elenco;
    QList<SegnoOrdine> segni;
};

// "Inserisci la selezione dei singoli articoli": the rows to carry and the order-line marks
// (state 11 when annullaOrdine is ticked or nothing remains; the remaining quantity). A row left
// at 0 is closed only with annullaOrdine.
// dataOrdine: the recalled order's date, which installation 1014's release of customers' order
// lines needs (rilascioClienti).
EsitoRichiamo inserisciSelezione(const QList<RigaRichiamo> &righe, bool annullaOrdine,
                                 const QDate &dataOrdine = QDate(), bool rilascioClienti = false);

} // namespace documenti
