/*
 * Adapts the reservation engine's free functions to the ServiziPrenotazioni interface, so logic
 * below the engine can reach them through the registered services object. ServiziMotore forwards
 * each override to the engine function of the same name and adds only what the interface leaves
 * out: the pupil list one engine call needs and the unit of work around a caller's code.
 * INSTALLA_SERVIZI_PRENOTAZIONI hands a shared instance of it to REGISTRA_SERVIZI_PRENOTAZIONI.
 */
#include "reservations/services.h"

#include "core/records/reservation_services.h"
#include "reservations/distributor_books.h"
#include "reservations/engine.h"
#include "reservations/replanning.h"
#include "reservations/title_work.h"

namespace
{

// Holds no state. Every override calls its target with a leading "::" so that lookup reaches the
// global engine function; without it, the unqualified name would find this same virtual member and
// recurse.
class ServiziMotore : public ServiziPrenotazioni
{
  public:
    double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo, const QString &dataInventario,
                                      double qtaMemorizzata) override
    {
        return ::AGGIORNA_GIACENZA_ARTICOLO(db, articolo, dataInventario, qtaMemorizzata);
    }
    void AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli) override
    {
        ::AGGIORNA_GIACENZE_ARTICOLI(db, titoli);
    }
    double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro) override
    {
        return ::CALCOLA_QTA_DA_RITIRARE(db, libro);
    }
    double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro) override
    {
        // The interface returns only the quantity. The pupil list the engine function also takes
        // is therefore a local that is dropped on return.
        ELENCO_ALUNNI elenco;
        return ::CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, libro, elenco);
    }
    double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore) override
    {
        return ::QTA_DA_ORDINARE_DISTRIBUTORE(db, fornitore);
    }
    int CALCOLA_QTA_ORDINATA_FORNITORE(db::Database &db, int libro, double &qta) override
    {
        return ::CALCOLA_QTA_ORDINATA_FORNITORE(db, libro, qta);
    }
    int CONTA_ADOZIONI_LIBRO(db::Database &db, int libro) override
    {
        return ::CONTA_ADOZIONI_LIBRO(db, libro);
    }
    void INSERISCI_PRENOTAZIONE(db::Database &db, const NUOVA_PRENOTAZIONE &prenotazione) override
    {
        ::INSERISCI_PRENOTAZIONE(db, prenotazione);
    }
    void SU_TITOLO(db::Database &db, int libro, const std::function<void()> &unit) override
    {
        // Opens the unit of work, or joins an open transaction, and takes the title's lock before
        // unit runs, so everything unit reads is done under that lock.
        LavoroTitolo lavoro(db, libro);
        unit();
        // Reached only when unit returns normally. If unit throws, the commit is skipped and the
        // transaction is left to lavoro's destructor. Unlike suTitolo, nothing is retried here
        // after a deadlock.
        lavoro.commit();
    }
    double CORREGGI_PRENOTAZIONI_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo) override
    {
        return ::CORREGGI_PRENOTAZIONI_ARRIVATE(db, articolo);
    }
    double RIALLINEA_PRENOTAZIONI_ORDINATE(db::Database &db, int libro) override
    {
        return ::RIALLINEA_PRENOTAZIONI_ORDINATE(db, libro);
    }
    int RIASSEGNA_COPIA_ARRIVATA(db::Database &db, int ricevente, int cedente, int libro) override
    {
        return ::RIASSEGNA_COPIA_ARRIVATA(db, ricevente, cedente, libro);
    }
    int SMISTA_ORDINI_PRENOTAZIONI(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento) override
    {
        return ::SMISTA_ORDINI_PRENOTAZIONI(db, avanzamento);
    }
    int AGGIORNA_QTA_ARRIVATA_CLIENTE(db::Database &db, int cliente) override
    {
        return ::AGGIORNA_QTA_ARRIVATA_CLIENTE(db, cliente);
    }
    int AGGIORNA_ANNULLATO_CLIENTI(db::Database &db, int cliente,
                                   const AVANZAMENTO_PRENOTAZIONI &avanzamento) override
    {
        return ::AGGIORNA_ANNULLATO_CLIENTI(db, cliente, avanzamento);
    }
    int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db::Database &db, int documento, int cliente) override
    {
        return ::MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db, documento, cliente);
    }
    int ELENCA_SEZIONI_ADOZIONE(db::Database &db, int libro, int scuola, QString &testo, int corso,
                                int anno) override
    {
        return ::ELENCA_SEZIONI_ADOZIONE(db, libro, scuola, testo, corso, anno);
    }
};

} // namespace

void INSTALLA_SERVIZI_PRENOTAZIONI()
{
    // Each call creates a new engine instance and registers it.
    REGISTRA_SERVIZI_PRENOTAZIONI(std::make_shared<ServiziMotore>());
}
