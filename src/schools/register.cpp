#include "schools/register.h"

#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "reservations/distributor_books.h"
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
    REGISTRA_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI,
                     [situazioneLibro] { situazioneLibro(CODICE_LIBRO_CORRENTE); });
}
