#pragma once
// The commands of the main window's menus, side bar and tool window. Each command has an id
// (its caption without the accelerator "&"); the module that owns a command's form registers
// an opener for it. The main window shows a command without opener disabled.
//
// The main window does its own part of a command before calling the opener (pausing the
// book-card job, renewing the caption after the company dialog); the opener does the rest of
// the command as the form's module knows it: create the form, set its public fields, show it.

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

using ApriComando = std::function<void()>;

// Registers (or replaces) the opener of a command; an empty function removes it.
void REGISTRA_COMANDO(const QString &id, ApriComando apri);
// True when the command has an opener.
bool COMANDO_DISPONIBILE(const QString &id);
// Registers the commands and openers of every subsystem (the functions named by REGISTER in the
// subsystems' CMakeLists.txt, called in build order); the build makes it for the program.
void REGISTRA_SOTTOSISTEMI();
// Runs the command's opener inside ESEGUI_PROTETTO; false when it has none (nothing happens) or
// when the opener failed (its error was shown).
bool ESEGUI_COMANDO(const QString &id);

// Tells the main window when an opener is registered or removed after it was built.
class RegistroComandi : public QObject
{
    Q_OBJECT
  public:
    static RegistroComandi &istanza();

  signals:
    void cambiato(const QString &id);
};

// The command ids.
namespace Comandi
{
// Side bar, page "Anagraf."
inline const QString DISTRIBUTORI = QStringLiteral("Distributori");
inline const QString ASSOCIA_EDITORI = QStringLiteral("Associa Editori/Distrib.");
// Side bar, page "Scuole" ("Ordini" belongs to the main window itself)
inline const QString SCUOLE = QStringLiteral("Scuole");
inline const QString PRENOTAZIONI = QStringLiteral("Prenotazioni");
inline const QString SITUAZIONE = QStringLiteral("Situazione"); // TFRM_SITUAZIONEGENERALE mode 0
// Side bar, page "Magazzino" (the hidden menu item "TEST" runs MAGAZZINO too)
inline const QString MAGAZZINO = QStringLiteral("Magazzino");
inline const QString INVENTARIO = QStringLiteral("Inventario");
// Side bar "Principali" and menu "Tabelle &Principali"
inline const QString TABELLE_PRINCIPALI = QStringLiteral("Tabelle Principali");
// Menus
// Company dialog: the chooser TFRM_ELENCODITTE when MULTIDITTA is not "N", else the card
// TFRM_DITTA on CODICEDITTA; the main window renews its caption afterwards.
inline const QString DATI_DITTA = QStringLiteral("Dati anagrafici DITTA");
inline const QString OPZIONI = QStringLiteral("Opzioni");
inline const QString GESTIONE_UTENTI = QStringLiteral("Gestione Utenti");
// Account browser on customers ("C"), single instance.
inline const QString PRENOTAZIONI_MULTIPLE = QStringLiteral("Gestione prenotazioni multiple");
// Archive maintenance; the main window shows it to the user "admin" only.
inline const QString SISTEMAZIONE_ARCHIVI = QStringLiteral("Sistemazione archivi");
inline const QString TABELLE_AMMINISTRATIVE = QStringLiteral("Tabelle Amministrative");
inline const QString TABELLE_CAP = QStringLiteral("Tabelle località/CAP");
inline const QString TABELLE_TREVANDOLA = QStringLiteral("Tabelle trevandola");
inline const QString PRENOTAZIONI_DA_RITIRARE = QStringLiteral("Elenco prenotazioni da ritirare");
inline const QString ANAGRAFICHE = QStringLiteral("Anagrafiche");
inline const QString RICERCA_ARTICOLI = QStringLiteral("Ricerca articoli sintetica");
// TFRM_DOCUMENTI, then SELEZIONA_TIPO_DOCUMENTO(10, "F")
inline const QString ORDINI_DISTRIBUTORI = QStringLiteral("Elenco Ordini DISTRIBUTORI");
// TFRM_ESPORTA_001: documents exchanged with other installations
inline const QString ESPORTAZIONE_DOCUMENTI = QStringLiteral("Esportazione documenti");
inline const QString INFORMAZIONI = QStringLiteral("Informazioni");
// Hidden menu items
inline const QString CARICO_ARCHIVI_ESTERNI = QStringLiteral("Carico archivi esterni");
inline const QString VENDITE_DETTAGLIO = QStringLiteral("Dettaglio");
inline const QString VENDITE_ELENCO_DETTAGLIO = QStringLiteral("Elenco dettaglio");
// Tool window "Sistema gestione ordini e arrivi"
inline const QString GENERAZIONE_ORDINI =
    QStringLiteral("Generazione ordini complessivo (tutte le case editrici)");
// TFRM_CB_EVASIORINI: the button without caption and its two-line text
inline const QString CARICAMENTO_CON_ASSEGNAMENTO =
    QStringLiteral("1. Caricamento automatico dei libri con codice a barre, e assegnamento "
                   "diretto alla prenotazione .");
// TFRM_CARICAMENTO_MERCE, then TFRM_SITUAZIONEGENERALE mode 1
inline const QString CARICAMENTO_MERCE =
    QStringLiteral("2. Caricamento automatico dei libri con codice a barre .");
inline const QString STAMPA_CONSEGNE_ARRIVI = QStringLiteral("Stampa consegne NUOVI ARRIVI");
} // namespace Comandi

// Shows a form as a child window of the main window (the form is freed when it closes).
void MOSTRA_FIGLIA(QWidget *form);
// Closes a form shown by MOSTRA_FIGLIA together with its frame (a form shown alone: the form);
// the form's own close handling runs first and may keep it open.
void CHIUDI_FIGLIA(QWidget *form);

// Single-instance child window (FRM_PRENOTAZIONI, FRM_ANAGRAFICA): creates it with `crea` only
// while the global is empty and shows it as a child; the global empties when the window is
// freed, so the next command creates it again. Returns the (new or existing) window.
template <class Form, class Crea> Form *APRI_FIGLIA_UNICA(Form *&globale, Crea crea)
{
    if (globale)
        return globale;
    Form *form = crea();
    globale = form;
    Form **slot = &globale;
    QObject::connect(form, &QObject::destroyed, [slot, form] {
        if (*slot == form)
            *slot = nullptr;
    });
    MOSTRA_FIGLIA(form);
    return form;
}
