#include "reservations/services.h"

#include "core/records/reservation_services.h"
#include "reservations/distributor_books.h"
#include "reservations/engine.h"

namespace
{

class ServiziMotore : public ServiziPrenotazioni
{
  public:
    double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo, const QString &dataInventario,
                                      double qtaMemorizzata) override
    {
        return ::AGGIORNA_GIACENZA_ARTICOLO(db, articolo, dataInventario, qtaMemorizzata);
    }
    double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro) override
    {
        return ::CALCOLA_QTA_DA_RITIRARE(db, libro);
    }
    double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro) override
    {
        ELENCO_ALUNNI elenco;
        return ::CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, libro, elenco);
    }
    double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore) override
    {
        return ::QTA_DA_ORDINARE_DISTRIBUTORE(db, fornitore);
    }
};

} // namespace

void INSTALLA_SERVIZI_PRENOTAZIONI()
{
    REGISTRA_SERVIZI_PRENOTAZIONI(std::make_shared<ServiziMotore>());
}
