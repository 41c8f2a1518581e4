#pragma once
// What the reservation engine offers the logic below it (the article card, the account
// browser, the stock count and its print-out, the school register). The reservations library
// installs its engine at start-up (SERVIZI().prenotazioni); until then none is installed.

#include "core/records/records.h"
#include "core/records/reservation_rows.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace db
{
class Database;
}

// Progress of a long run: items done, items in all, and a text to show.
using AVANZAMENTO_PRENOTAZIONI = std::function<void(int fatti, int totale, const QString &testo)>;

// One title of AGGIORNA_GIACENZE_ARTICOLI: the arguments of AGGIORNA_GIACENZA_ARTICOLO, and
// its result (ARTICOLO.QTA and GIACENZA become the stock).
struct GIACENZA_DA_AGGIORNARE {
    SCH_ARTICOLO ARTICOLO;
    QString DATA_INVENTARIO;
    double QTA_MEMORIZZATA = 0;
    double GIACENZA = 0;
};

class ServiziPrenotazioni
{
  public:
    virtual ~ServiziPrenotazioni() = default;

    // --- Stock and orders of a title ---
    // The stock of an article recomputed and stored: the count date (empty: none) and the
    // stored QTA; returns the stock stored.
    virtual double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo,
                                              const QString &dataInventario, double qtaMemorizzata) = 0;
    // The same for many titles in one unit of work (the engine's AGGIORNA_GIACENZE_ARTICOLI); by
    // default title after title.
    virtual void AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli);
    // The copies of a title held in stock for pupils that have not collected them.
    virtual double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro) = 0;
    // The copies of a title on order for pupils' reservations.
    virtual double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro) = 0;
    // The copies a distributor has to order for the reservations waiting.
    virtual double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore) = 0;
    // Open supplier-order quantity of the title (into qta); result the age in days of the
    // newest such order, 0 when there is none.
    virtual int CALCOLA_QTA_ORDINATA_FORNITORE(db::Database &db, int libro, double &qta) = 0;
    // The adoption-list rows of the title.
    virtual int CONTA_ADOZIONI_LIBRO(db::Database &db, int libro) = 0;

    // --- Reservations written ---
    // Inserts one reservation in state 0.
    virtual void INSERISCI_PRENOTAZIONE(db::Database &db, const NUOVA_PRENOTAZIONE &prenotazione) = 0;
    // Runs unit in the engine's unit of work on the title (its transaction, joining the
    // caller's, holding the title's lock) and commits it; an exception rolls it back.
    virtual void SU_TITOLO(db::Database &db, int libro, const std::function<void()> &unit) = 0;
    // Takes back the newest arrived reservations the stock does not cover.
    virtual double CORREGGI_PRENOTAZIONI_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo) = 0;
    // Puts ordered reservations back to state 0 when the open orders do not cover them; the excess.
    virtual double RIALLINEA_PRENOTAZIONI_ORDINATE(db::Database &db, int libro) = 0;
    // Moves an arrived copy of the title from the giving pupil to the receiving one. Result 1.
    virtual int RIASSEGNA_COPIA_ARRIVATA(db::Database &db, int ricevente, int cedente, int libro) = 0;
    // Spreads open order quantities over the waiting reservations; the titles re-planned.
    virtual int SMISTA_ORDINI_PRENOTAZIONI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento) = 0;
    // Fills QTA_ARRIVATA of the pupil's multi-copy reservations from free stock. Result 1.
    virtual int AGGIORNA_QTA_ARRIVATA_CLIENTE(db::Database &db, int cliente) = 0;
    // Recomputes ANNULLATO of customers (0: all); the accounts changed.
    virtual int AGGIORNA_ANNULLATO_CLIENTI(db::Database &db, int cliente,
                                           const AVANZAMENTO_PRENOTAZIONI &avanzamento) = 0;

    // --- Answers ---
    // Shows the other pupils waiting for the titles of a document; 0 when it has no line, else 1.
    virtual int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db::Database &db, int documento, int cliente) = 0;
    // The sections of a school that adopt a title in a course and class year ("2.ABD").
    virtual int ELENCA_SEZIONI_ADOZIONE(db::Database &db, int libro, int scuola, QString &testo, int corso,
                                        int anno) = 0;
};

// Installs the services (nullptr: none).
void REGISTRA_SERVIZI_PRENOTAZIONI(std::shared_ptr<ServiziPrenotazioni> servizi);
// The installed services, or nullptr.
ServiziPrenotazioni *SERVIZI_PRENOTAZIONI();
// The installed services; throws std::logic_error when none is installed.
ServiziPrenotazioni &SERVIZI_PRENOTAZIONI_INSTALLATI();
