#pragma once
// The lots a document draws its goods from: the editor's list of what it takes from each lot
// (InsiemeLotti, written by the save), and the lots of one article with what each has left.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace documenti
{

// One entry of InsiemeLotti.
struct VoceLotto {
    int articolo = 0;
    int lotto = 0; // CODICE of the lot document
    double quantita = 0;
    int documento = 0; // 0 for an entry made in this editor
    int ordine = 0;

    bool operator==(const VoceLotto &) const = default;
};

// The stored TB_LOTTI rows of a document, in ORDINE order.
QList<VoceLotto> leggiLottiDocumento(db::Database &db, int documento);

// One row of the lots grid SG_LOTTO (the comments give its columns).
struct RigaLotto {
    int articolo = 0;       // 0
    int lotto = 0;          // 1
    QString numero;         // 2 "N°Lotto"
    QDate confezionato;     // 3 "Confezionato"
    QDate scadenza;         // 4 "Scadenza"
    double totale = 0;      // 5 "Q.tà tot."
    double disponibile = 0; // 6 "Q.tà disp."
    double richiesta = 0;   // 7 "Q.tà rich."

    bool operator==(const RigaLotto &) const = default;
};

class ElencoLotti
{
  public:
    explicit ElencoLotti(db::Database &db) : m_db(db) {}

    QList<RigaLotto> righe;
    double totaleProdotto = 0;
    double totaleDisponibile = 0;

    // MOSTRA_LOTTI_ARTICOLO: the lot lines of the article, each with what is left once the other
    // stored documents and this editor's entries took theirs (the stored rows of the edited
    // document are left out: its entries show them as requested). False when it has none.
    bool MOSTRA_LOTTI_ARTICOLO(int articolo, const QList<VoceLotto> &insieme, int documento);
    // TOTALE_LOTTI_RICHIESTI: the sum of the requested quantities.
    double TOTALE_LOTTI_RICHIESTI() const;
    // "Inserisci selezione": each row's requested quantity (negative ones skipped) into the
    // entry of its article and lot, or a new entry (document 0, order = entries after it).
    // Returns the requested total.
    double inserisciSelezione(QList<VoceLotto> &insieme) const;

  private:
    db::Database &m_db;
};

} // namespace documenti
