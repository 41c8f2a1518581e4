#pragma once
// What the reservation engine offers the logic below it (the article card, the account
// browser, the stock count and its print-out). The reservations library installs its engine
// at start-up; until then none is installed.

#include "core/records/records.h"

#include <QString>
#include <memory>

namespace db
{
class Database;
}

class ServiziPrenotazioni
{
  public:
    virtual ~ServiziPrenotazioni() = default;
    // The stock of an article recomputed and stored: the count date (empty: none) and the
    // stored QTA; returns the stock stored.
    virtual double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo,
                                              const QString &dataInventario, double qtaMemorizzata) = 0;
    // The copies of a title held in stock for pupils that have not collected them.
    virtual double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro) = 0;
    // The copies of a title on order for pupils' reservations.
    virtual double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro) = 0;
    // The copies a distributor has to order for the reservations waiting.
    virtual double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore) = 0;
};

// Installs the services (nullptr: none).
void REGISTRA_SERVIZI_PRENOTAZIONI(std::shared_ptr<ServiziPrenotazioni> servizi);
// The installed services, or nullptr.
ServiziPrenotazioni *SERVIZI_PRENOTAZIONI();
// The installed services; throws std::logic_error when none is installed.
ServiziPrenotazioni &SERVIZI_PRENOTAZIONI_INSTALLATI();
