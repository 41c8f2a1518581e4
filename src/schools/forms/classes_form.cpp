/*
 * Lists one school's classes and acts on the chosen one according to MODO and CON_ALUNNO: it opens
 * or creates a class card, books the pupil CODICE_ALUNNO on a class (modes 1 and 3 with a pupil),
 * assigns CODICE_LIBRO to the selected classes (mode 2) or moves the pupil to another class (mode
 * 3). Every action takes its class from the grid's current row through classeCorrente, which
 * indexes m_classi, so after any change to the stored classes m_classi is read again and resynced
 * into the grid. A separate tool window totals booked pupils per class, and IMPOSTA_APRI_CLASSE
 * can put another opener in place of the class card.
 */
#include "schools/forms/classes_form.h"
#include "ui_classes_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_accounts.h"
#include "core/services/siblings.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "platform/process/process.h"
#include "schools/adoption_xml.h"
#include "schools/forms/class_form.h"
#include "schools/forms/school_print_forms.h"
#include "schools/forms/school_windows.h"
#include "schools/school_data_module.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShowEvent>
#include <QTableView>

namespace
{

// A function-local static, so the opener exists at first use; it stays empty until
// IMPOSTA_APRI_CLASSE sets one.
ApriSchedaClasse &apriClasse()
{
    static ApriSchedaClasse apri;
    return apri;
}

// The class card, through the opener set in its place when there is one.
void mostraSchedaClasse(QWidget *parent, int modo, const QString &nomeScuola, int codiceScuola,
                        int codiceClasse)
{
    // An empty std::function tests false, so with no replacement set the class card opens through
    // APRI_CLASSE, which the class card header describes as modal.
    if (apriClasse())
        apriClasse()(parent, modo, nomeScuola, codiceScuola, codiceClasse);
    else
        APRI_CLASSE(codiceClasse, modo, codiceScuola, nomeScuola, parent);
}

const QColor kGialloPallido(0xFF, 0xFF, 0xC0);
const QColor kVerdePallido(0xC0, 0xFF, 0xC0);

// A text column of a read-only grid, with a background of its own when given.
template <typename Riga>
griglia::Colonna<Riga> colonnaTesto(const QString &titolo, std::function<QString(const Riga &)> testo,
                                    const QColor &sfondo = QColor())
{
    griglia::Colonna<Riga> c;
    c.titolo = titolo;
    c.valore = [testo](const Riga &r) { return QVariant(testo(r)); };
    // The background is set only for a valid colour, so the default QColor() leaves the grid's own
    // background.
    if (sfondo.isValid())
        c.sfondo = [sfondo](const Riga &) { return sfondo; };
    return c;
}

void preparaGriglia(QTableView *g, QAbstractItemModel *modello)
{
    g->setModel(modello);
    griglia::solaLettura(g, {.senzaNumeri = true, .ultimaEstesa = true});
}

// Installation 1045 keeps its print programs in a fixed folder.
const installazione::Tabella<QString> kCartellaAllievi{{{{1045}, QStringLiteral("C:\\PROG_NUX\\PRG\\")}},
                                                       QString()};

} // namespace

void IMPOSTA_APRI_CLASSE(ApriSchedaClasse apri)
{
    apriClasse() = std::move(apri);
}

TFRM_CLASSI::TFRM_CLASSI(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_CLASSI>())
{
    ui->setupUi(this);
    {
        using C = RIGA_CLASSE;
        m_elenco = new griglia::ModelloGriglia<C>(this);
        m_elenco->impostaColonne({
            colonnaTesto<C>(QStringLiteral("Data Agg."),
                            [](const C &c) {
                                return c.AGG_DATA.isValid()
                                           ? c.AGG_DATA.date().toString(QStringLiteral("dd/MM/yyyy"))
                                           : QString();
                            }),
            colonnaTesto<C>(QStringLiteral("Classe"), [](const C &c) { return QString::number(c.CLASSE); }),
            colonnaTesto<C>(QStringLiteral("Sez."), [](const C &c) { return c.SEZIONE; }),
            colonnaTesto<C>(
                QStringLiteral("Indirizzo"), [](const C &c) { return c.INDIRIZZO; }, kGialloPallido),
            colonnaTesto<C>(QStringLiteral("N"), [](const C &c) { return c.StFlag(); }),
        });
        preparaGriglia(ui->DBG_CLASSI, m_elenco);
        ui->DBG_CLASSI->setSelectionMode(QAbstractItemView::ExtendedSelection);
        using T = TOTALE_CLASSE;
        m_totali = new griglia::ModelloGriglia<T>(this);
        m_totali->impostaColonne({
            colonnaTesto<T>(QStringLiteral("Classe"), [](const T &t) { return t.classe; }),
            colonnaTesto<T>(QStringLiteral("Previsti"), [](const T &t) { return t.previsti; }),
            colonnaTesto<T>(
                QStringLiteral("Reali"), [](const T &t) { return t.reali; }, kGialloPallido),
            colonnaTesto<T>(
                QStringLiteral("%"), [](const T &t) { return t.percentuale; }, kVerdePallido),
        });
        preparaGriglia(ui->DBG_TOTALI, m_totali);
    }
    // The filter gives the classes grid Return/Enter (open or book), Escape (close) and F2 (copy
    // the list).
    ui->DBG_CLASSI->installEventFilter(this);

    // The totals are a tool window of their own.
    ui->TW_TOTALI->setParent(this, Qt::Tool);
    ui->TW_TOTALI->hide();

    QMenu *utilita = ui->MainMenu1->addMenu(QStringLiteral("Utilità"));
    QAction *esportazione = utilita->addAction(QStringLiteral("Esportazione"));
    esportazione->setObjectName(QStringLiteral("Importazione1"));
    connect(esportazione, &QAction::triggered, this,
            [this] { ESEGUI_PROTETTO([this] { Importazione1Click(); }); });

    // When the table gives no folder, the print program is looked up with PROGRAMMA_FRATELLO;
    // otherwise in the table's folder. If neither finds it, the Allievi button is hidden and its
    // slot returns at once.
    const QString cartella = kCartellaAllievi.valore();
    m_programmaAllievi = cartella.isEmpty()
                             ? PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_004.exe"))
                             : process::findProgram(cartella, QStringLiteral("ZUP_STAMPA_004.exe"));
    ui->abcPicSpeedBtn5->setVisible(!m_programmaAllievi.isEmpty());

    // Wraps each slot so that it runs inside ESEGUI_PROTETTO, keeping every connect below on one
    // line.
    const auto protetto = [this](void (TFRM_CLASSI::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->PSB_CLASSE, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::PSB_CLASSEClick));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::DBG_CLASSIDblClick));
    connect(ui->DBG_CLASSI, &QTableView::doubleClicked, this, protetto(&TFRM_CLASSI::DBG_CLASSIDblClick));
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn1Click));
    connect(ui->abcPicSpeedBtn5, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn5Click));
    connect(ui->abcPicSpeedBtn6, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn6Click));
    connect(ui->abcPicSpeedBtn4, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn4Click));
    connect(ui->abcPicSpeedBtn8, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn8Click));
    // Chiudi only hides the export panel that Importazione1Click shows.
    connect(ui->Chiudi, &QPushButton::clicked, ui->P_ESPORTA, &QWidget::hide);
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn3Click));
    connect(ui->abcPicSpeedBtn7, &QPushButton::clicked, this, protetto(&TFRM_CLASSI::abcPicSpeedBtn7Click));
}

TFRM_CLASSI::~TFRM_CLASSI() = default;

// With no classes the previous list, school label and CODICE_SCUOLA are left as they were, and
// false tells the caller the school is empty.
bool TFRM_CLASSI::CARICA_CLASSI(int scuola)
{
    QList<RIGA_CLASSE> classi = CARICA_ELENCO_CLASSI(archivio(), scuola);
    if (classi.isEmpty())
        return false;
    m_classi = std::move(classi);
    ui->L_SCUOLA->setText(QStringLiteral("Elenco classi ") + NOME_SCUOLA);
    CODICE_SCUOLA = scuola;
    mostraClassi();
    return true;
}

void TFRM_CLASSI::mostraClassi()
{
    m_elenco->sincronizza(m_classi);
    // Keeps the row of CODICE_CLASSE current after a reload, or row 0 when that code is 0 or not
    // found. Example: codes 7, 12, 30 with CODICE_CLASSE 12 select row 1.
    int corrente = 0;
    for (int r = 0; r < m_classi.size(); ++r)
        if (CODICE_CLASSE > 0 && m_classi[r].CODICE == CODICE_CLASSE)
            corrente = r;
    if (!m_classi.isEmpty())
        ui->DBG_CLASSI->setCurrentIndex(m_elenco->index(corrente, 0));
}

int TFRM_CLASSI::classeCorrente() const
{
    const int r = ui->DBG_CLASSI->currentIndex().row();
    // 0 stands for no class, either no current row or a row past m_classi; every caller returns on
    // it.
    return r >= 0 && r < m_classi.size() ? m_classi[r].CODICE : 0;
}

void TFRM_CLASSI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The mode-dependent controls are set at each show by the program, so MODO, CODICE_ALUNNO and
    // CON_ALUNNO must be set before showing.
    if (evento->spontaneous())
        return;
    ui->abcPicSpeedBtn4->setVisible(MODO == 2);
    ui->abcPicSpeedBtn8->setVisible(MODO == 3);
    if (CODICE_ALUNNO > 0) {
        SCH_ANAGRAFICA alunno;
        CARICA_ANAGRAFICA_DA_DATABASE(CODICE_ALUNNO, false, alunno);
        setWindowTitle(QStringLiteral("Elenco CLASSI : ") + alunno.COGNOME + QLatin1Char(' ') + alunno.NOME +
                       QLatin1Char(' ') + QStringLiteral("Tel : ") + alunno.TEL);
    }
    // A pupil books through the reservation card; without it there is nothing to choose.
    const bool conPrenotazione = (MODO == 1 || MODO == 3) && CON_ALUNNO;
    // In browse mode the button stays enabled; the booking modes need the reservation command to
    // be available.
    ui->abcPicSpeedBtn2->setEnabled(!conPrenotazione ||
                                    COMANDO_DISPONIBILE(ComandiScuole::PRENOTAZIONE_CLASSE));
}

bool TFRM_CLASSI::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Returning true keeps the grid from also handling these keys; any other key or object goes on
    // to QDialog.
    if (oggetto == ui->DBG_CLASSI && evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ESEGUI_PROTETTO([this] { DBG_CLASSIDblClick(); });
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_F2:
            ESEGUI_PROTETTO([this] { COPIA_LISTA(); });
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_CLASSI::PSB_CLASSEClick()
{
    mostraSchedaClasse(this, 0, NOME_SCUOLA, CODICE_SCUOLA, 0);
    // The list is read again after the card returns, so a class saved there appears.
    CARICA_CLASSI(CODICE_SCUOLA);
}

void TFRM_CLASSI::DBG_CLASSIDblClick()
{
    const int classe = classeCorrente();
    if (classe == 0)
        return;
    // Booking: an unavailable command does nothing, and when the reservation comes back unsaved
    // the list closes. PRENOTAZIONE_SALVATA is left for the caller in both outcomes.
    if ((MODO == 1 || MODO == 3) && CON_ALUNNO) {
        if (!COMANDO_DISPONIBILE(ComandiScuole::PRENOTAZIONE_CLASSE))
            return;
        NOTIFICA().information(QStringLiteral("Nuova Prenotazione"));
        PRENOTAZIONE_SALVATA =
            ESEGUI_COMANDO(ComandiScuole::PRENOTAZIONE_CLASSE, this, CODICE_ALUNNO, classe, MODO, CON_ALUNNO);
        if (!PRENOTAZIONE_SALVATA)
            close();
        return;
    }
    // With a pupil but in mode 0 or 2 a double click does nothing. Otherwise the class is
    // remembered so mostraClassi selects it again after the reload.
    if (CON_ALUNNO)
        return;
    CODICE_CLASSE = classe;
    mostraSchedaClasse(this, 1, NOME_SCUOLA, CODICE_SCUOLA, classe);
    CARICA_CLASSI(CODICE_SCUOLA);
}

void TFRM_CLASSI::COPIA_LISTA()
{
    const int origine = classeCorrente();
    if (origine == 0)
        return;
    // The input starts at "0"; any answer that converts to 0 or less ends without copying.
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Duplica Classe "), QStringLiteral("Digitare della nuova classe"),
                          testo))
        return;
    const int destinazione = CONVERTI_IN_INTERO(testo.trimmed());
    if (destinazione <= 0)
        return;
    // A copy, or an origin with no list, passes without a message.
    switch (COPIA_LISTA_CLASSE(archivio(), origine, destinazione)) {
    case EsitoCopiaLista::DestinazioneAssente:
        NOTIFICA().warning(
            QStringLiteral("La classe %1 non esiste: la lista non è stata copiata.").arg(destinazione));
        break;
    case EsitoCopiaLista::StessaClasse:
        NOTIFICA().warning(
            QStringLiteral("La classe di destinazione è quella di partenza: la lista non è stata copiata."));
        break;
    case EsitoCopiaLista::Copiata:
    case EsitoCopiaLista::OrigineVuota:
        break;
    }
}

void TFRM_CLASSI::abcPicSpeedBtn1Click()
{
    const int classe = classeCorrente();
    if (classe == 0 || !NOTIFICA().confirm(QStringLiteral("Vuoi eliminare la classe ?")))
        return;
    const EsitoEliminaClasse esito = ELIMINA_CLASSE(archivio(), classe);
    if (esito == EsitoEliminaClasse::InUso) {
        NOTIFICA().warning(
            QStringLiteral("La classe non può essere eliminata: prenotazioni o alunni fanno ancora "
                           "riferimento alla sua lista."));
        return;
    }
    // A class already gone is only reported; in every case but InUso the list is read again, so
    // the deleted or missing class disappears.
    if (esito == EsitoEliminaClasse::Assente)
        NOTIFICA().warning(db::conflictMessage()); // nothing deleted here: the list as stored
    m_classi = CARICA_ELENCO_CLASSI(archivio(), CODICE_SCUOLA);
    mostraClassi();
}

void TFRM_CLASSI::abcPicSpeedBtn5Click()
{
    const int classe = classeCorrente();
    if (m_programmaAllievi.isEmpty() || classe == 0)
        return;
    // Passes the main database and the class code as arguments and waits for the program to end.
    ExecANDWait(m_programmaAllievi, {IMPOSTAZIONI.DB_Principale, QString::number(classe)});
}

void TFRM_CLASSI::abcPicSpeedBtn6Click()
{
    // The totals are computed each time the window is opened, not while it stays visible.
    ui->TW_TOTALI->setVisible(!ui->TW_TOTALI->isVisible());
    if (ui->TW_TOTALI->isVisible())
        TW_TOTALIVisibleChanged();
}

void TFRM_CLASSI::TW_TOTALIVisibleChanged()
{
    const QList<RIGA_CLASSE> classi = CARICA_ELENCO_CLASSI(archivio(), CODICE_SCUOLA);
    QList<TOTALE_CLASSE> righe;
    TACCESSO_DATIS locale;
    // Uses the shared data module when one exists, otherwise a local one for this count.
    TACCESSO_DATIS &modulo = ACCESSO_DATIS ? *ACCESSO_DATIS : locale;
    double totale = 0;
    for (int r = 0; r < classi.size(); ++r) {
        const RIGA_CLASSE &c = classi[r];
        double libri = 0;
        const double alunni = modulo.CONTA_ALUNNI_PRENOTATI(c.CODICE, libri);
        totale += alunni;
        // The label holds the running sum; after the loop it shows the total of booked pupils over
        // all classes.
        ui->L_TOTALE_ALLIEVI->setText(QString::number(totale));
        // Previsti is blank for a null NUM_ALUNNI, while the percentage takes NUM_ALUNNI.toInt(),
        // which is 0 for a null value.
        righe.append({c.Descrizione(),
                      c.NUM_ALUNNI.isNull() ? QString() : QString::number(c.NUM_ALUNNI.toInt()),
                      QString::number(alunni),
                      TESTO_PERCENTUALE(PERCENTUALE_PRENOTATI(alunni, c.NUM_ALUNNI.toInt()))});
    }
    m_totali->sincronizza(righe);
    if (!righe.isEmpty())
        ui->DBG_TOTALI->setCurrentIndex(m_totali->index(0, 0));
}

void TFRM_CLASSI::abcPicSpeedBtn4Click()
{
    QList<int> scelte;
    // The title goes to every selected class, not just the current one; rows past m_classi are
    // skipped.
    for (const QModelIndex &i : ui->DBG_CLASSI->selectionModel()->selectedRows())
        if (i.row() < m_classi.size())
            scelte.append(m_classi[i.row()].CODICE);
    int aggiunte = 0;
    {
        // The busy cursor lasts only for the assignment; its scope ends before any message is
        // shown.
        CursoreAttesa clessidra;
        aggiunte = ASSEGNA_LIBRO_CLASSI(archivio(), CODICE_LIBRO, scelte);
    }
    if (aggiunte == kClasseAssente) {
        // A class chosen is gone: nothing assigned, the classes as stored now.
        NOTIFICA().warning(db::conflictMessage());
        m_classi = CARICA_ELENCO_CLASSI(archivio(), CODICE_SCUOLA);
        mostraClassi();
        return;
    }
    // With the classes still there, whatever the count, the form closes with PRENOTAZIONE_SALVATA
    // false.
    PRENOTAZIONE_SALVATA = false;
    close();
}

void TFRM_CLASSI::abcPicSpeedBtn8Click()
{
    const int nuova = classeCorrente();
    if (nuova == 0 || !NOTIFICA().confirm(QStringLiteral("Sei sicuro di voler cambiare la sezione ?")))
        return;
    // CODICE_CLASSE_PRECEDENTE must be set by the caller. The form stays open and the message asks
    // for the reservation to be reopened.
    CAMBIA_CLASSE_ALUNNO(archivio(), CODICE_ALUNNO, nuova, CODICE_CLASSE_PRECEDENTE);
    NOTIFICA().information(
        QStringLiteral("Cambio Scuola/classe eseguito. CHIUDERE E RIAPRIRE LA PRENOTAZIONE "));
}

void TFRM_CLASSI::Importazione1Click()
{
    // One file per class in m_classi. An empty name means that class was not exported and it is
    // skipped; the panel shows the last file written.
    for (const RIGA_CLASSE &c : std::as_const(m_classi)) {
        const QString file = ESPORTA_CLASSE_XML(archivio(), c.CODICE, IMPOSTAZIONI.DIR_TRASFERIMENTO,
                                                IMPOSTAZIONI.ANNO_CORRENTE);
        if (file.isEmpty())
            continue;
        ui->L_ESPORTA->setText(file);
        ui->P_ESPORTA->show();
    }
}

void TFRM_CLASSI::abcPicSpeedBtn3Click()
{
    const int classe = classeCorrente();
    if (classe <= 0)
        return;
    TFRM_STLISTA stampa;
    stampa.CODICE_CLASSE = classe;
    stampa.Preview();
}

void TFRM_CLASSI::abcPicSpeedBtn7Click()
{
    TFRM_STAMPAALUNNI_02 stampa;
    // Prints for the whole school, not for the current class.
    stampa.CODICE_SCUOLA = CODICE_SCUOLA;
    stampa.Preview();
}
