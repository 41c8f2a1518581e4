#include "schools/register.h"

#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "reservations/distributor_books.h"
#include "reservations/forms/goods_receipt_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_desk_form.h"
#include "schools/forms/adoption_tables_form.h"
#include "schools/forms/book_catalogue_form.h"
#include "schools/forms/class_form.h"
#include "schools/forms/class_members_form.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/schools_form.h"
#include "schools/forms/title_adoptions.h"
#include "schools/school_data_module.h"

#include <QApplication>

void REGISTRA_FINESTRE_SCUOLE()
{
    REGISTRA_MODULO_DATI([] {
        delete ACCESSO_DATIS;
        ACCESSO_DATIS = new TACCESSO_DATIS(qApp);
        ACCESSO_DATIS->DataModuleCreate();
    });
    REGISTRA_COMANDO(Comandi::TABELLE_TREVANDOLA, [] {
        TFRM_SCUTABELLE tabelle(QApplication::activeWindow());
        tabelle.exec();
    });
    REGISTRA_COMANDO(Comandi::MAGAZZINO, [] { MOSTRA_FIGLIA(new TFRM_MAGAZZINO_SCUOLA); });
    REGISTRA_COMANDO(Comandi::SCUOLE, [] {
        auto *scuole = new TFRM_SCUOLE(QApplication::activeWindow());
        scuole->setAttribute(Qt::WA_DeleteOnClose);
        scuole->show();
        // the list takes the keyboard at once (Esc, typing), as a modal window would
        scuole->raise();
        scuole->activateWindow();
    });
    // "Situazione Prenot./Classi" of the class card and of the account browser's book lists.
    const auto situazioneLibro = [](int articolo) {
        TFRM_SITUAZIONESCUOLA situazione(QApplication::activeWindow());
        situazione.CODICE_ARTICOLO = articolo;
        situazione.QTA_ARTICOLO = 0;
        situazione.exec();
    };
    IMPOSTA_APRI_SITUAZIONE_LIBRO(situazioneLibro);
    IMPOSTA_APRI_SITUAZIONE_TITOLO(situazioneLibro);
    REGISTRA_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI,
                     [situazioneLibro] { situazioneLibro(CODICE_LIBRO_CORRENTE); });

    // The reservation card: opened from the classes form (a pupil books on a class), and the
    // school windows it opens itself.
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
