/*
 * Registers with the program the factory of the school data module and the commands that open the
 * school windows. The data module callback replaces any earlier global instance, then builds and
 * opens a new one. Each command either runs a modal dialog on the stack and returns once it
 * closes, or creates a window that deletes itself on close and returns at once.
 */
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
#include "schools/forms/school_windows.h"
#include "schools/forms/schools_form.h"
#include "schools/forms/title_adoptions.h"
#include "schools/school_data_module.h"

#include <QApplication>
#include <QPointer>

void REGISTRA_FINESTRE_SCUOLE()
{
    // Deleting the previous instance first leaves a single global module if the callback runs more
    // than once. The new one is parented to the application object, and DataModuleCreate opens its
    // tables and gives schools their customer accounts.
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
        // The window owns itself and is freed when closed, since the lambda returns while it is
        // still open.
        scuole->setAttribute(Qt::WA_DeleteOnClose);
        scuole->show();
        // the list takes the keyboard at once (Esc, typing), as a modal window would
        scuole->raise();
        scuole->activateWindow();
    });

    // The school windows other windows open: "Situazione Prenot./Classi" of a title (the class
    // card, the account browser's book lists, the counter's windows), the school list for a
    // pupil (the desk) and the class members (the desk, the reservation card).
    REGISTRA_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, [](QWidget *parent, int libro, double qta) {
        // A null parent falls back to the active window. The fields are set before exec, which
        // blocks until the dialog closes.
        TFRM_SITUAZIONESCUOLA situazione(parent ? parent : QApplication::activeWindow());
        situazione.CODICE_ARTICOLO = libro;
        situazione.QTA_ARTICOLO = qta;
        situazione.exec();
    });
    REGISTRA_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI, [] {
        // Opens the title panel with no parent, on the current book, with quantity 0.
        ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, nullptr, CODICE_LIBRO_CORRENTE, 0.0);
    });
    REGISTRA_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE,
                     [](QWidget *parent, int alunno, int modo, int scuola, int classe) {
                         TFRM_SCUOLE scuole(parent);
                         scuole.MODO = modo;
                         scuole.CODICE_ALUNNO = alunno;
                         scuole.CON_ALUNNO = true;
                         scuole.CODICE_SCUOLA = scuola;
                         scuole.CODICE_CLASSE = classe;
                         scuole.exec();
                         // Read after exec returns, while the dialog still lives on the stack.
                         return scuole.PRENOTAZIONE_SALVATA;
                     });
    REGISTRA_COMANDO(ComandiScuole::COMPAGNI_CLASSE, [](QWidget *parent, int classe, int modo) {
        auto *compagni = new TFRM_COMPOS_CLASSE(parent);
        compagni->setAttribute(Qt::WA_DeleteOnClose);
        compagni->CODICE_CLASSE = classe;
        compagni->MODO = modo;
        compagni->show();
        // The QPointer turns null once the window is closed and deleted, so the returned function
        // gives 0 instead of reading a freed window.
        const QPointer<TFRM_COMPOS_CLASSE> finestra(compagni);
        return FINESTRA_COMPAGNI{QPointer<QWidget>(compagni),
                                 [finestra] { return finestra ? finestra->CODICE_ALUNNO_SCELTO : 0; }};
    });
}
