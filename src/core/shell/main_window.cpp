/*
 * Runs the program's main frame. The constructor sets up the status bar, icons, the orders tool
 * window and two timers, then collegaComandi routes most menu items and side-bar buttons to
 * ESEGUI_COMANDO by id, enabling each while COMANDO_DISPONIBILE reports its id. showEvent and
 * changeEvent drive FormShow and FormActivate, which fill the module log, start the book-card
 * timer and, on a first activation, set the caption from the company query and load the company
 * list. VERIFICA_ISBNTimer counts one-second ticks in m_tickContatore against m_tickObiettivo and,
 * on a match, completes up to LIBRI_PER_VERIFICA article cards through m_importa. closeEvent
 * closes the child windows newest first and ends the application only when none is left.
 */
#include "core/shell/main_window.h"

#include "core/base/installation.h"
#include "core/data/sql_query.h"
#include "core/ui/protected_command.h"
#include "ui_main_window.h"
#include "ui_main_window_orders.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/dataset_closing.h"
#include "core/data/temporary_query.h"
#include "core/records/loaders_letterhead.h"
#include "core/records/records.h"
#include "core/services/installed_modules.h"
#include "core/services/siblings.h"
#include "core/session/data_module.h"
#include "core/shell/child_window.h"
#include "core/shell/commands.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/combo_loaders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <exception>

// Set by the first TFRM_MAIN constructed and cleared by its destructor; ABILITA_COMPONENTE_MAIN
// does nothing while it is null.
TFRM_MAIN *FRM_MAIN = nullptr;
// Both texts are copied into the panels P1 and P2 on every Timer1 tick, so a new value shows
// within half a second.
QString TESTO_UTENTE;
QString TESTO_AIUTO;
// Rewritten by verificaGestioneUsato from the visibility of the menu item MI_GESTIONE_USATO.
bool GESTIONE_USATO = false;

namespace
{

// Looked up through PROGRAMMA_FRATELLO both to show the menu item and, again at each click, to
// start the program.
const QString kProgrammaUsato = QStringLiteral("RIDUZ_OZUZA.exe");

// A column of the company letterhead query; empty while it is not open.
QString campoDitta(const QString &campo)
{
    // Each guard returns an empty string, so a caption built before Q_DITTA is open or holds a row
    // gets empty parts.
    if (!Accesso_dati || !Accesso_dati->Q_DITTA.Active() || Accesso_dati->Q_DITTA.IsEmpty() ||
        !Accesso_dati->Q_DITTA.HasField(campo))
        return QString();
    return Accesso_dati->Q_DITTA.FieldByName(campo).AsString();
}

// The archive in use: the file as set, or "<server>/<database>" (the ODBC source's name for the
// server, and the database it reaches when the settings name none).
QString archivioInUso()
{
    // An archive that is not registered, a backend other than ODBC or MariaDB, or an empty server
    // name falls back to DB_Principale. Example: MariaDB host "srv" with no database set and
    // serverDatabase "mag" gives "srv/mag"; with both database names empty it gives "srv".
    if (db::Database::exists(TAccesso_dati::NOME_ARCHIVIO)) {
        const db::Database &archivio = db::Database::byName(TAccesso_dati::NOME_ARCHIVIO);
        const db::ConnectionParams &p = archivio.params();
        const QString server = p.backend == db::Backend::ODBC      ? p.dsn
                               : p.backend == db::Backend::MariaDB ? p.host
                                                                   : QString();
        const QString database = p.database.isEmpty() ? archivio.serverDatabase() : p.database;
        if (!server.isEmpty())
            return database.isEmpty() ? server : server + QLatin1Char('/') + database;
    }
    return IMPOSTAZIONI.DB_Principale;
}

// The caption at the first activation and after a company switch.
QString titoloDitta(const QString &ragioneSociale, int codice, const QString &zupcod)
{
    // The code is padded to two digits: 7 gives "[07]", while 123 stays "[123]" because
    // rightJustified does not truncate by default.
    return QStringLiteral("ZUP - TREVANDOLA ; ") + ragioneSociale + QStringLiteral(", Rif : [") +
           QString::number(codice).rightJustified(2, QLatin1Char('0')) + QStringLiteral("] :") + zupcod +
           QStringLiteral(" [") + archivioInUso() + QLatin1Char(']');
}

} // namespace

TFRM_MAIN::TFRM_MAIN(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFRM_MAIN>()),
      m_uiOrdini(std::make_unique<Ui::TW_SISTEMAORDINI>())
{
    ui->setupUi(this);
    // A later instance leaves the global pointing at the first one.
    if (!FRM_MAIN)
        FRM_MAIN = this;
    IMPOSTA_LOCALE_ITALIANO();

    ui->MENU_VENDITE->menuAction()->setVisible(false);
    ui->P_MULTIDITTA->setVisible(false);
    ui->Panel2->setVisible(false);
    // The installed-modules panel fills the client area behind the child windows.
    ui->PANNELLO_CONTROLLI->setParent(ui->AREA_MDI->viewport());
    ui->PANNELLO_CONTROLLI->setAutoFillBackground(true);
    ui->PANNELLO_CONTROLLI->lower();
    ui->AREA_MDI->viewport()->installEventFilter(this);

    // A tool window owned by this frame, hidden until BL_ORDINI toggles it.
    m_sistemaOrdini = new QWidget(this, Qt::Tool);
    m_uiOrdini->setupUi(m_sistemaOrdini);
    m_sistemaOrdini->hide();
    // The two labels act as extra triggers of BT_CB_EVASIORINI through eventFilter.
    for (QLabel *testo : {m_uiOrdini->LB_EVASIORINI_1, m_uiOrdini->LB_EVASIORINI_2}) {
        testo->setCursor(Qt::PointingHandCursor);
        testo->installEventFilter(this);
    }

    m_p1 = new QLabel(this);
    m_p1->setObjectName(QStringLiteral("P1"));
    m_p1->setMinimumWidth(300);
    m_p2 = new QLabel(this);
    m_p2->setObjectName(QStringLiteral("P2"));
    auto *immagine = new QLabel(this);
    immagine->setObjectName(QStringLiteral("IMMAGINE_STATO"));
    immagine->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16));
    ui->BARRA_STATO->addWidget(m_p1);
    // P1 keeps at least 300 pixels and P2 takes the rest of the width through its stretch of 1;
    // the picture is permanent, on the right.
    ui->BARRA_STATO->addWidget(m_p2, 1);
    ui->BARRA_STATO->addPermanentWidget(immagine);

    QStyle *s = style();
    ui->tbtEsporta->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui->tbtStampa->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->ToolButton1->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    ui->ToolButton4->setIcon(s->standardIcon(QStyle::SP_BrowserStop));
    ui->SB_SALVA_DITTA->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    m_uiOrdini->BT_CB_EVASIORINI->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    // Every tool button of BARRA_SERVIZI gets the same folder icon.
    const QList<QToolButton *> bottoni = ui->BARRA_SERVIZI->findChildren<QToolButton *>();
    for (QToolButton *b : bottoni)
        b->setIcon(s->standardIcon(QStyle::SP_DirIcon));

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 refreshes the status texts and the visibility of the modules panel every 500 ms.
    m_timer1->setInterval(500);
    COLLEGA_TIMER_PROTETTO(m_timer1, this, &TFRM_MAIN::Timer1Timer);
    m_verificaIsbn = new QTimer(this);
    m_verificaIsbn->setObjectName(QStringLiteral("VERIFICA_ISBN"));
    // One tick per second; the book-card job counts these ticks, and FormShow starts this timer.
    m_verificaIsbn->setInterval(1000);
    COLLEGA_TIMER_PROTETTO(m_verificaIsbn, this, &TFRM_MAIN::VERIFICA_ISBNTimer);

    // collegaComandi ends with aggiornaComandi; the registry signal then keeps the enabled states
    // current.
    collegaComandi();
    connect(&RegistroComandi::istanza(), &RegistroComandi::cambiato, this, &TFRM_MAIN::aggiornaComandi);
    connect(ui->SB_SALVA_DITTA, &QAbstractButton::clicked, this, &TFRM_MAIN::SB_SALVA_DITTAClick);

    // FormCreate
    m_timer1->start();
    // Cleared here, so the first-activation block of FormActivate runs only once other code sets
    // this flag to true.
    PRIMA_ATTIVAZIONE = false;
    setWindowState(Qt::WindowMaximized);
    // The frame stays hidden, already maximized for its first show.
    hide();
    // Settings may not be loaded yet; FormShow repeats the lookup.
    verificaGestioneUsato();
}

TFRM_MAIN::~TFRM_MAIN()
{
    if (FRM_MAIN == this)
        FRM_MAIN = nullptr;
}

QMdiArea *TFRM_MAIN::AREA_FIGLI() const
{
    return ui->AREA_MDI;
}

bool TFRM_MAIN::JOB_ATTIVO() const
{
    // False both while paused and during a run, because a run stops the timer.
    return m_verificaIsbn->isActive();
}

// --- Commands --------------------------------------------------------------------------------

void TFRM_MAIN::collegaAzione(QObject *elemento, const std::function<void()> &azione)
{
    // An element that is neither a QAction nor a button gets no connection. Passing this as the
    // context drops the connection when the window is destroyed.
    if (auto *a = qobject_cast<QAction *>(elemento))
        connect(a, &QAction::triggered, this, azione);
    else if (auto *b = qobject_cast<QAbstractButton *>(elemento))
        connect(b, &QAbstractButton::clicked, this, azione);
}

void TFRM_MAIN::collegaComando(QObject *elemento, const QString &id, bool sospendi)
{
    // Kept so that aggiornaComandi can enable or disable the element; id is copied, so the
    // caller's string need not outlive the call.
    m_comandi.append({elemento, id});
    collegaAzione(elemento, [this, id, sospendi] { eseguiComando(id, sospendi); });
}

void TFRM_MAIN::collegaComandi()
{
    // Any click on the page "Scuole" lets the book-card job go on; connected first, so that
    // "Scuole" itself pauses it again.
    const QList<QToolButton *> scuole = ui->abcButtonList4->findChildren<QToolButton *>();
    for (QToolButton *b : scuole)
        collegaAzione(b, [this] { RIPRENDI_JOB(); });

    // The table lives only for this call: collegaComando copies each id into the lambda and into
    // m_comandi.
    const struct {
        QObject *elemento;
        const QString &id;
        bool sospendi; // pauses the book-card job
    } comandi[] = {
        {ui->BL_DISTRIBUTORI, Comandi::DISTRIBUTORI, true},
        {ui->BL_ASSOCIA_EDITORI, Comandi::ASSOCIA_EDITORI, true},
        {ui->BL_SCUOLE, Comandi::SCUOLE, true},
        {ui->BL_PRENOTAZIONI, Comandi::PRENOTAZIONI, false},
        {ui->BL_SITUAZIONE, Comandi::SITUAZIONE, false},
        {ui->BL_MAGAZZINO, Comandi::MAGAZZINO, true},
        {ui->BL_INVENTARIO, Comandi::INVENTARIO, false},
        {ui->BL_PRINCIPALI, Comandi::TABELLE_PRINCIPALI, false},
        {ui->MI_TABELLE_PRINCIPALI, Comandi::TABELLE_PRINCIPALI, false},
        {ui->MI_OPZIONI, Comandi::OPZIONI, false},
        {ui->MI_UTENTI, Comandi::GESTIONE_UTENTI, false},
        {ui->MI_PRENOTAZIONI_MULTIPLE, Comandi::PRENOTAZIONI_MULTIPLE, false},
        {ui->MI_SISTEMAZIONE_ARCHIVI, Comandi::SISTEMAZIONE_ARCHIVI, false},
        {ui->MI_CARICO_ARCHIVI_ESTERNI, Comandi::CARICO_ARCHIVI_ESTERNI, false},
        {ui->MI_TABELLE_AMMINISTRATIVE, Comandi::TABELLE_AMMINISTRATIVE, false},
        {ui->MI_TABELLE_CAP, Comandi::TABELLE_CAP, false},
        {ui->MI_TABELLE_TREVANDOLA, Comandi::TABELLE_TREVANDOLA, false},
        {ui->MI_PRENOTAZIONI_DA_RITIRARE, Comandi::PRENOTAZIONI_DA_RITIRARE, false},
        {ui->MI_ANAGRAFICHE, Comandi::ANAGRAFICHE, false},
        {ui->MI_RICERCA_ARTICOLI, Comandi::RICERCA_ARTICOLI, false},
        {ui->MI_ORDINI_DISTRIBUTORI, Comandi::ORDINI_DISTRIBUTORI, false},
        {ui->MI_ESPORTAZIONE_DOCUMENTI, Comandi::ESPORTAZIONE_DOCUMENTI, false},
        {ui->MI_INFORMAZIONI, Comandi::INFORMAZIONI, false},
        {ui->MI_TEST, Comandi::MAGAZZINO, false},
        {ui->MI_DETTAGLIO, Comandi::VENDITE_DETTAGLIO, false},
        {ui->MI_ELENCO_DETTAGLIO, Comandi::VENDITE_ELENCO_DETTAGLIO, false},
        {m_uiOrdini->BT_GENERAZIONE_ORDINI, Comandi::GENERAZIONE_ORDINI, false},
        {m_uiOrdini->BT_CB_EVASIORINI, Comandi::CARICAMENTO_CON_ASSEGNAMENTO, false},
        {m_uiOrdini->BT_CARICAMENTO_MERCE, Comandi::CARICAMENTO_MERCE, false},
        {m_uiOrdini->BT_STAMPA_CONSEGNE, Comandi::STAMPA_CONSEGNE_ARRIVI, false},
    };
    // An id can appear more than once: BL_MAGAZZINO pauses the job while MI_TEST opens the same
    // form without pausing it, and both follow one availability.
    for (const auto &c : comandi)
        collegaComando(c.elemento, c.id, c.sospendi);

    // The company dialog renews the caption afterwards.
    m_comandi.append({ui->MI_DATI_DITTA, Comandi::DATI_DITTA});
    collegaAzione(ui->MI_DATI_DITTA, [this] { datiDitta(); });

    // The window's own commands.
    collegaAzione(ui->BL_ORDINI, [this] { m_sistemaOrdini->setVisible(!m_sistemaOrdini->isVisible()); });
    collegaAzione(m_uiOrdini->BT_CHIUDI, [this] { m_sistemaOrdini->hide(); });
    collegaAzione(ui->MI_ACQUISIZIONE_SCHEDE, [this] { ACQUISIZIONE_SCHEDE(); });
    collegaAzione(ui->MI_GESTIONE_USATO, [this] { gestioneUsato(); });
    collegaAzione(ui->MI_USCITA, [this] { USCITA(); });
    collegaAzione(ui->ToolButton4, [this] { USCITA(); });
    collegaAzione(ui->ToolButton1, [this] {
        QMdiSubWindow *attiva = ui->AREA_MDI->activeSubWindow();
        // Closes only a TFRM_QuivexChild; other sub-windows are left open.
        if (attiva && qobject_cast<TFRM_QuivexChild *>(attiva->widget()))
            attiva->close();
    });
    collegaAzione(ui->tbtStampa, [this] { chiamaFigliaAttiva(&TFRM_QuivexChild::Stampa); });
    collegaAzione(ui->tbtEsporta, [this] { chiamaFigliaAttiva(&TFRM_QuivexChild::Esporta_xls); });

    aggiornaComandi();
}

// A command shows enabled only while a module has registered its opener.
void TFRM_MAIN::aggiornaComandi()
{
    // The "enabled" property works both on QAction and on widgets, so one loop serves menu items
    // and buttons.
    for (const auto &[elemento, id] : std::as_const(m_comandi))
        elemento->setProperty("enabled", COMANDO_DISPONIBILE(id));
}

void TFRM_MAIN::eseguiComando(const QString &id, bool sospendi)
{
    // Stopping the timer keeps m_tickContatore, so RIPRENDI_JOB goes on counting from the same
    // tick.
    if (sospendi)
        SOSPENDI_JOB();
    ESEGUI_COMANDO(id);
}

template <class Metodo> void TFRM_MAIN::chiamaFigliaAttiva(Metodo metodo)
{
    QMdiSubWindow *attiva = ui->AREA_MDI->activeSubWindow();
    // Without an active sub-window, or with one that is not a TFRM_QuivexChild, nothing is called.
    if (auto *figlia = attiva ? qobject_cast<TFRM_QuivexChild *>(attiva->widget()) : nullptr)
        (figlia->*metodo)();
}

void TFRM_MAIN::datiDitta()
{
    // When the command does not run, the caption stays as it is. Otherwise it is rebuilt from
    // Q_DITTA, taking the company code as text without padding.
    if (!ESEGUI_COMANDO(Comandi::DATI_DITTA))
        return;
    setWindowTitle(QStringLiteral("ZUP - ORBELDA ; ") + campoDitta(QStringLiteral("RagSoc")) +
                   QStringLiteral(", Rif : ") + campoDitta(QStringLiteral("CODICE")) + QLatin1Char('/') +
                   campoDitta(QStringLiteral("ZUPCOD")) + QStringLiteral(" [") + archivioInUso() +
                   QLatin1Char(']'));
}

void TFRM_MAIN::verificaGestioneUsato()
{
    // Only ever shows the item, so visibility set by the form stays, and GESTIONE_USATO mirrors
    // whichever holds.
    if (!PROGRAMMA_FRATELLO(kProgrammaUsato).isEmpty())
        ui->MI_GESTIONE_USATO->setVisible(true);
    GESTIONE_USATO = ui->MI_GESTIONE_USATO->isVisible();
}

void TFRM_MAIN::gestioneUsato()
{
    const QString programma = PROGRAMMA_FRATELLO(kProgrammaUsato);
    if (!programma.isEmpty())
        ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale});
}

void TFRM_MAIN::USCITA()
{
    // Esc in a small window of its own over this one closes that window, not the program.
    QWidget *attiva = QApplication::activeWindow();
    if (attiva && attiva != this && attiva->isWindow()) {
        // Only a window owned, directly or through parents, by this frame is closed here; any
        // other active window leads to the exit question.
        for (QWidget *w = attiva->parentWidget(); w; w = w->parentWidget())
            if (w == this) {
                attiva->close();
                return;
            }
    }
    if (NOTIFICA().confirm(QStringLiteral("Sei sicuro/a di voler uscire dal programma?")))
        close();
}

// --- Life cycle --------------------------------------------------------------------------------

void TFRM_MAIN::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, are skipped, so FormShow runs
    // only when the program itself shows the window.
    if (!event->spontaneous())
        FormShow();
}

void TFRM_MAIN::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs on every gain of activation, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

bool TFRM_MAIN::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->AREA_MDI->viewport() && evento->type() == QEvent::Resize)
        ui->PANNELLO_CONTROLLI->setGeometry(ui->AREA_MDI->viewport()->rect());
    else if ((oggetto == m_uiOrdini->LB_EVASIORINI_1 || oggetto == m_uiOrdini->LB_EVASIORINI_2) &&
             evento->type() == QEvent::MouseButtonRelease && m_uiOrdini->BT_CB_EVASIORINI->isEnabled())
        m_uiOrdini->BT_CB_EVASIORINI->click();
    // The base filter still runs, so the label's release also reaches the label.
    return QMainWindow::eventFilter(oggetto, evento);
}

void TFRM_MAIN::FormShow()
{
    // The settings are loaded by the login that shows the window: look for the used-books
    // program again now.
    verificaGestioneUsato();
    // With the target at TICK_TRA_VERIFICHE (1800), the counter starting at 1 reaches it after
    // 1799 one-second ticks, about half an hour after the show.
    m_tickContatore = 1;
    m_verificaIsbn->start();
    ui->NOTE_LOG->clear();
    QStringList moduli;
    ELENCA_MODULI_ATTIVI(moduli);
    // One active module per line.
    ui->NOTE_LOG->setPlainText(moduli.join(QLatin1Char('\n')));
}

void TFRM_MAIN::FormActivate()
{
    // Caption, multiple-bookings item and company list are set once; the archive-repair item below
    // is refreshed at every activation, so it follows the current user.
    if (PRIMA_ATTIVAZIONE) {
        PRIMA_ATTIVAZIONE = false;
        setWindowTitle(titoloDitta(campoDitta(QStringLiteral("RagSoc")),
                                   campoDitta(QStringLiteral("CODICE")).toInt(),
                                   campoDitta(QStringLiteral("ZUPCOD"))));
        ui->MI_PRENOTAZIONI_MULTIPLE->setVisible(installazione::prenotazioniMultiple());
        if (IMPOSTAZIONI.MULTIDITTA == QLatin1String("S"))
            caricaDitte();
    }
    ui->MI_SISTEMAZIONE_ARCHIVI->setVisible(IMPOSTAZIONI.UTENTE_CORRENTE == QLatin1String("admin"));
}

void TFRM_MAIN::caricaDitte()
{
    CARICA_COMBO_DA_TABELLA(TAccesso_dati::NOME_ARCHIVIO, QStringLiteral("TB_DITTA"), QString(), QString(),
                            QStringLiteral("CODICE, RAGSOC"), QString(), QStringLiteral("CODICE"),
                            ui->CB_DITTA, false, false);
    ui->P_MULTIDITTA->setVisible(true);
    // A code of 0 or less keeps the combo as loaded and moves no focus.
    if (IMPOSTAZIONI.CODICEDITTA > 0) {
        // No matching company selects nothing, so that "Salva ditta" cannot switch by mistake.
        ui->CB_DITTA->setCurrentIndex(-1);
        QueryTempo ditta;
        if (Q_SELEZIONE(*ditta, QStringLiteral("TB_DITTA"),
                        QStringLiteral("CODICE=") + QString::number(IMPOSTAZIONI.CODICEDITTA)))
            ui->CB_DITTA->setCurrentIndex(ui->CB_DITTA->findText(
                ditta->FieldByName(QStringLiteral("RAGSOC")).AsString(), Qt::MatchExactly));
        ui->CB_DITTA->setFocus();
    }
    // Index 31 needs at least 32 icons; with fewer, the button keeps the standard icon from the
    // constructor.
    if (Accesso_dati && Accesso_dati->ICONE_24x24.size() > 31)
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_24x24, ui->SB_SALVA_DITTA, 31);
}

void TFRM_MAIN::SB_SALVA_DITTAClick()
{
    const int indice = ui->CB_DITTA->currentIndex();
    // Nothing selected, as after a failed match in caricaDitte, saves nothing.
    if (indice < 0)
        return;
    IMPOSTAZIONI.CODICEDITTA = ui->CB_DITTA->itemData(indice, RUOLO_CODICE).toInt();
    {
        QueryTempo ditta;
        QString ragioneSociale;
        QString zupcod;
        // Without a matching row, the caption carries the new code with an empty name and ZUPCOD.
        if (Q_SELEZIONE(*ditta, QStringLiteral("TB_DITTA"),
                        QStringLiteral("CODICE=") + QString::number(IMPOSTAZIONI.CODICEDITTA))) {
            ragioneSociale = ditta->FieldByName(QStringLiteral("RagSoc")).AsString();
            zupcod = ditta->FieldByName(QStringLiteral("ZUPCOD")).AsString();
        }
        setWindowTitle(titoloDitta(ragioneSociale, IMPOSTAZIONI.CODICEDITTA, zupcod));
    }
    if (Accesso_dati)
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    SALVA_IMPOSTAZIONI();
}

void TFRM_MAIN::Timer1Timer()
{
    m_p1->setText(TESTO_UTENTE);
    m_p2->setText(TESTO_AIUTO);
    // The modules panel shows only while no child window is open, checked every half second.
    ui->PANNELLO_CONTROLLI->setVisible(ui->AREA_MDI->subWindowList().isEmpty());
}

void TFRM_MAIN::closeEvent(QCloseEvent *event)
{
    const QList<QMdiSubWindow *> figlie = ui->AREA_MDI->subWindowList(QMdiArea::CreationOrder);
    // Newest child first; each may refuse, and the check below catches any that stayed open.
    for (auto it = figlie.crbegin(); it != figlie.crend(); ++it)
        (*it)->close();
    // A child that refuses to close (unsaved work) keeps the program open.
    if (!ui->AREA_MDI->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    CHIUDO_TABELLE_FORM(this);
    m_sistemaOrdini->hide();
    event->accept();
    // Ends the event loop even if other top-level windows are open.
    QCoreApplication::quit();
}

// --- Book-card job -----------------------------------------------------------------------------

void TFRM_MAIN::SOSPENDI_JOB()
{
    m_verificaIsbn->stop();
}

void TFRM_MAIN::RIPRENDI_JOB()
{
    // start() restarts the one-second interval but leaves the counter as it is.
    m_verificaIsbn->start();
}

void TFRM_MAIN::ACQUISIZIONE_SCHEDE()
{
    // Counter 0 against target 1: the next tick counts to 1 and runs the job at once. A tick that
    // arrives while a run is in progress returns early without counting, so the request waits for
    // the following tick.
    m_tickContatore = 0;
    m_tickObiettivo = 1;
    m_verificaIsbn->start();
}

void TFRM_MAIN::VERIFICA_ISBNTimer()
{
    // Not while a run, or a routine this tick interrupted inside Q_SELEZIONE, is still going.
    if (m_jobInCorso || EVENTI_IN_CORSO_IN_SELEZIONE())
        return;
    if (++m_tickContatore != m_tickObiettivo)
        return;
    // Stopped and flagged so that a tick delivered while the importer processes events returns
    // early.
    m_verificaIsbn->stop();
    m_jobInCorso = true;
    struct Fine {
        TFRM_MAIN *finestra;
        // Comparing uncaught_exceptions with the count at entry tells unwinding after an exception
        // from a normal end; the flag is cleared in both cases, and only unwinding restarts the
        // timer here.
        int eccezioni = std::uncaught_exceptions();
        ~Fine()
        {
            finestra->m_jobInCorso = false;
            if (std::uncaught_exceptions() > eccezioni) { // a failed run waits for the next one
                finestra->m_tickObiettivo = TICK_TRA_VERIFICHE;
                finestra->m_tickContatore = 1;
                finestra->ui->Panel2->hide();
                finestra->m_verificaIsbn->start();
            }
        }
    } fine{this};
    {
        QueryTempo libri(TAccesso_dati::NOME_ARCHIVIO, true);
        const bool trovati = Q_SELEZIONE(
            *libri, QStringLiteral("TB_ARTICOLO"),
            QStringLiteral("( TB_ARTICOLO.CODBAR_UNITARIO<>'') AND ( TB_ARTICOLO.CATEGORIA=1 ) AND "
                           "((TB_ARTICOLO.DESCRIZIONE='') Or (TB_ARTICOLO.DESCRIZIONE Is Null))"));
        if (trovati) {
            ui->Memo1->clear();
            ui->Panel2->show();
            libri->RecordCount(); // every row read before the importer writes the table
            int completati = 0;
            // At most LIBRI_PER_VERIFICA successful imports per run; failures do not count.
            // Example: 8 rows where rows 2 and 4 fail stops after row 7 with 5 completed.
            for (libri->First(); !libri->Eof() && completati < LIBRI_PER_VERIFICA; libri->Next()) {
                SCH_ARTICOLO articolo;
                INIZIALIZZA_SCH_ARTICOLO(articolo);
                articolo.CODBAR_UNITARIO = libri->FieldByName(QStringLiteral("CODBAR_UNITARIO")).AsString();
                // With no importer set, every row is read and none is completed.
                if (m_importa && m_importa(articolo)) {
                    ui->Memo1->appendPlainText(articolo.CODBAR_UNITARIO + QStringLiteral(", Titolo : ") +
                                               articolo.DESCRIZIONE);
                    ui->Memo1->repaint();
                    ++completati;
                }
            }
        }
    }
    // A target of 1 only comes from ACQUISIZIONE_SCHEDE, so only a requested run reports its end;
    // timed runs stay silent.
    if (m_tickObiettivo == 1)
        NOTIFICA().information(QStringLiteral("Termine verifica"));
    // Back to the timed cycle: the next run comes 1799 ticks later.
    m_tickObiettivo = TICK_TRA_VERIFICHE;
    ui->Panel2->hide();
    m_verificaIsbn->start();
    m_tickContatore = 1;
}

void ABILITA_COMPONENTE_MAIN(const QString &nome, bool abilitato)
{
    if (!FRM_MAIN)
        return;
    // findChild searches all descendants by object name, and the first match wins; the "enabled"
    // property serves both actions and widgets.
    if (QObject *componente = FRM_MAIN->findChild<QObject *>(nome))
        componente->setProperty("enabled", abilitato);
}
