#pragma once
// The lines of an earlier document of the editor's account, with what is still available to carry
// of each, and the marks the user sets on them ("INSERITO" whole, "PARZIALE" in part).

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

// One row of the window's grid (the comments give its columns).
struct RigaPrecedente {
    int documento = 0;      // 0
    int articolo = 0;       // 1
    QString codice;         // 2 "Codice"
    QString descrizione;    // 3 "Articolo"
    double totale = 0;      // 4 "Q.tà Tot."
    double disponibile = 0; // 5 "Q.tà Disp."
    double caricare = 0;    // 6 "Q.tà Car."
    double prezzo = 0;      // 7
    bool nota = false;      // 8 "Presente"
    QString spunta;         // 9 "INSERITO" / "PARZIALE"
    int ordine2 = 0;        // 10

    bool operator==(const RigaPrecedente &) const = default;
};

// One document of the window's list (Q_SELDOC): the document's lines grouped.
struct DocumentoPrecedente {
    int codice = 0;
    int tipo = 0;
    QString ragsoc;
    QString localita;
    QString provincia;
    QString numero;
    QDate data;
    QString sdocumento; // the type's description
    double totQta = 0;
    // "n°" + number + " del " + date + ", " + the account's name when it is not the editor's.
    QString Nominativo;
};

// The account's documents of the type that are not closed (QUADRATURA 11); type 1001: invoices
// and delivery notes of every supplier. nomeEditore: the editor's account name, left out of
// Nominativo.
QList<DocumentoPrecedente> APRI_DOCUMENTI_PRECEDENTI(db::Database &db, int tipo, int anagrafica,
                                                     const QString &nomeEditore);

class ElencoPrecedenti
{
  public:
    // tipoRiga: the line kind of the edited document ("O", "P", ...).
    ElencoPrecedenti(db::Database &db, const QString &tipoRiga) : m_db(db), m_tipoRiga(tipoRiga) {}

    QList<RigaPrecedente> righe;

    // The document's lines, in ORDINE_1, ORDINE_2 order; false when it has none.
    bool seleziona(int documento);
    // CALCOLA_QTA_DISPONIBILE: the total less what other documents already carried of the line
    // (net of what the window's other rows of the article already account for) less the quantity
    // carried now. escludi: the row being computed, left out of that sum.
    double CALCOLA_QTA_DISPONIBILE(int documento, int articolo, const QString &descrizione,
                                   const QString &tipoRiga, double caricata, double totale,
                                   int escludi = -1) const;
    // Double click / F11: a row not "INSERITO" takes all that is available; an "INSERITO" row is
    // cleared.
    void scegli(int r);
    // "Q.tà Car." typed.
    void caricataDigitata(int r, double caricata);
    // "Trasferisci Tutto": every row "INSERITO" with all that is available.
    void trasferisciTutto();
    // The rows "Inserisci selezione" takes: a carried quantity, or "INSERITO" with a note.
    bool daInserire(int r) const;
    const QString &tipoRiga() const { return m_tipoRiga; }

  private:
    db::Database &m_db;
    QString m_tipoRiga;
};

class EditorDocumento;

// "Inserisci selezione": each row to take becomes a line of the editor (the source line's VAT,
// its price, the window's description and carried quantity; the source's note copied to the new
// row) and is kept for the save, which writes the source states. selezionata: the window's
// selected row. Returns the number of rows taken.
int inserisciSelezione(EditorDocumento &editor, const ElencoPrecedenti &elenco, int selezionata);

} // namespace documenti
