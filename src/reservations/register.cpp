#include "reservations/register.h"

#include "core/records/records.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "reservations/forms/arrivals_print.h"
#include "reservations/forms/auto_order_form.h"
#include "reservations/forms/auto_return_form.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/forms/goods_loading_form.h"
#include "reservations/forms/goods_receipt_form.h"
#include "reservations/forms/ready_list_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "reservations/forms/reservation_slips_print.h"
#include "reservations/maintenance_services.h"
#include "reservations/services.h"
#include "schools/forms/class_members_form.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/schools_form.h"
#include "schools/forms/title_adoptions.h"

#include <QApplication>
#include <QPointer>

namespace
{

// The booking situation, modal.
void apriSituazione(int modo, int fornitore)
{
    TFRM_SITUAZIONEGENERALE situazione(QApplication::activeWindow());
    situazione.MODO = modo;
    situazione.FORNITORE = fornitore;
    situazione.exec();
}

// The automatic orders, modal, for one supplier or (0) all.
void apriOrdiniAutomatici(int fornitore)
{
    TFRM_AUTOORDINE ordini(QApplication::activeWindow());
    ordini.FORNITORE = fornitore;
    ordini.exec();
}

} // namespace

void REGISTRA_FINESTRE_PRENOTAZIONI()
{
    INSTALLA_SERVIZI_PRENOTAZIONI();
    // The routines the archive maintenance calls.
    INSTALLA_SERVIZI_PRENOTAZIONI_MANUTENZIONE();

    // The counter: reservation card, desk, slips.
    // The card opens from the classes form and the desk (APRI_PRENOTAZIONE); its sheets print
    // through the report layer's preview unless a caller replaced it.
    IMPOSTA_ANTEPRIMA_STPRENOTAZIONE({});
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI, [] { APRI_SCHEDA_PRENOTAZIONI(); });
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI_DA_RITIRARE, [] {
        auto *elenco = new TFRM_ELENCOPRENOTAZIONI;
        MOSTRA_FIGLIA(elenco);
        elenco->showMaximized();
    });

    // Supply: goods receipt, loading against orders, automatic orders and returns.
    REGISTRA_COMANDO(Comandi::CARICAMENTO_CON_ASSEGNAMENTO, [] {
        TFRM_CB_EVASIORINI evasione(QApplication::activeWindow());
        evasione.exec();
    });
    REGISTRA_COMANDO(Comandi::CARICAMENTO_MERCE, [] {
        {
            TFRM_CARICAMENTO_MERCE carico(QApplication::activeWindow());
            carico.exec();
        }
        // The general check gives the loaded copies to the waiting pupils.
        apriSituazione(1, 0);
    });
    REGISTRA_COMANDO(Comandi::SITUAZIONE, [] { apriSituazione(0, 0); });
    REGISTRA_COMANDO(Comandi::STAMPA_CONSEGNE_ARRIVI, [] {
        TFRM_STCONSEGNE arrivi(QApplication::activeWindow());
        arrivi.exec();
    });
    REGISTRA_COMANDO(Comandi::GENERAZIONE_ORDINI, [] { apriOrdiniAutomatici(0); });
    REGISTRA_COMANDO(ComandiAnagrafica::GENERA_ORDINE,
                     [] { apriOrdiniAutomatici(ANAGRAFICA_CORRENTE.CODICE); });
    REGISTRA_COMANDO(ComandiAnagrafica::GENERAZIONE_RESE, [] {
        TFRM_AUTORESE rese(QApplication::activeWindow());
        rese.FORNITORE = ANAGRAFICA_CORRENTE.CODICE;
        rese.exec();
    });
    REGISTRA_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI,
                     [] { apriSituazione(2, ANAGRAFICA_CORRENTE.CODICE); });

    // The school windows the counter's windows open, and the reservation card opened from the
    // classes form (a pupil books on a class).
    IMPOSTA_APRI_SITUAZIONE_TITOLO([](int articolo) {
        TFRM_SITUAZIONESCUOLA situazione(QApplication::activeWindow());
        situazione.CODICE_ARTICOLO = articolo;
        situazione.QTA_ARTICOLO = 0;
        situazione.exec();
    });
    IMPOSTA_APRI_PRENOTAZIONE_CLASSE([](QWidget *parent, int alunno, int rifLista, int, bool) {
        return APRI_PRENOTAZIONE(parent, alunno, rifLista);
    });
    // The desk: the school list for a pupil without a class (mode 1) or changing class (mode 3).
    IMPOSTA_APRI_SCUOLE_PRENOTANTE([](QWidget *parent, int alunno, int modo, int scuola, int classe) {
        TFRM_SCUOLE scuole(parent);
        scuole.MODO = modo;
        scuole.CODICE_ALUNNO = alunno;
        scuole.CON_ALUNNO = true;
        scuole.CODICE_SCUOLA = scuola;
        scuole.CODICE_CLASSE = classe;
        scuole.exec();
        return scuole.PRENOTAZIONE_SALVATA;
    });
    // The desk's "&Compagni presenti": mode 1, not modal; the desk follows the pupil chosen.
    IMPOSTA_APRI_COMPAGNI_PRENOTANTE([](QWidget *parent, int classe) -> FINESTRA_COMPAGNI {
        auto *compagni = new TFRM_COMPOS_CLASSE(parent);
        compagni->setAttribute(Qt::WA_DeleteOnClose);
        compagni->CODICE_CLASSE = classe;
        compagni->MODO = 1;
        compagni->show();
        const QPointer<TFRM_COMPOS_CLASSE> finestra(compagni);
        return FINESTRA_COMPAGNI{QPointer<QWidget>(compagni),
                                 [finestra] { return finestra ? finestra->CODICE_ALUNNO_SCELTO : 0; }};
    });
    IMPOSTA_APRI_SITUAZIONE_PRENOTAZIONE([](QWidget *parent, int libro, double qta) {
        TFRM_SITUAZIONESCUOLA situazione(parent);
        situazione.CODICE_ARTICOLO = libro;
        situazione.QTA_ARTICOLO = qta;
        situazione.exec();
    });
    IMPOSTA_APRI_COMPAGNI_PRENOTAZIONE([](QWidget *parent, int classe) {
        auto *compagni = new TFRM_COMPOS_CLASSE(parent);
        compagni->setAttribute(Qt::WA_DeleteOnClose);
        compagni->CODICE_CLASSE = classe;
        compagni->show();
    });
}
