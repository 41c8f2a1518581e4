/*
 * Runs the reservation desk: pupils are searched by surname, name, barcode, service code or pause
 * flag, listed, and the current one is shown with its details, deposits, subjects and earlier
 * years, from where its reservation card opens. CERCA loads the list through caricaElenco,
 * scegliRiga picks a row and mostraCorrente fills the fields and takes a snapshot of them in
 * m_campiLetti. lasciaPrenotante compares that snapshot with the fields before any move, search or
 * close, and asks to save or drop typed changes. m_riempimento is raised around every selection
 * set from code, so mostraCorrente runs only when the user moves or when it is called explicitly.
 * One desk is reached through FRM_PRENOTAZIONI, and AVVIO runs once, on the first show.
 */
#include "reservations/forms/reservation_desk_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/date_text.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "core/services/siblings.h"
#include "core/shell/commands.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_navigation.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/database.h"
#include "reservations/engine.h"
#include "reservations/forms/paused_list_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_slips_print.h"
#include "schools/class_description.h"
#include "ui_reservation_desk_form.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The installation variants of this window, one row each.
enum class VarianteBancoPrenotazioni {
    StampaComplessiva,
    CodiceServizio,
    SenzaCodiceInterno,
};

const installazione::Varianti<VarianteBancoPrenotazioni> &variantiBancoPrenotazioni()
{
    // Built on the first call as a function-local static and returned by reference; each variant
    // is paired with its list of numbers, and callers only ask attiva for one variant.
    static const installazione::Varianti<VarianteBancoPrenotazioni> tabella{
        {VarianteBancoPrenotazioni::StampaComplessiva, {1100}}, // the overall print of the reservation cards
        {VarianteBancoPrenotazioni::CodiceServizio, {1096, 1100}},     // the service code field
        {VarianteBancoPrenotazioni::SenzaCodiceInterno, {1018, 1100}}, // no internal code field
    };
    return tabella;
}

// Starts null; APRI_SCHEDA_PRENOTAZIONI hands it to APRI_FIGLIA_UNICA together with a factory of a
// new desk.
TFRM_PRENOTAZIONI *FRM_PRENOTAZIONI = nullptr;

// Key under RegKeys::Trevandola holding the chosen sort; the constructor reads it and ORDINA
// writes it on every header click.
const QString kChiaveOrdine = QStringLiteral("U_PRENOTAZIONI.DBG_CLIENTI.ORDINAMENTO");

// Mark for a flag column: "X" when set, no text otherwise.
QString spunta(bool v)
{
    return v ? QStringLiteral("X") : QString();
}

// Date as dd/MM/yyyy, or no text for an invalid date; used both to hand typed deposit dates to
// LEGGI_ACCONTO_DIGITATO and in the delete question.
QString giorno(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// The pupils' list; the title of the column it is sorted by is bold.
class ModelloPrenotanti : public griglia::ModelloGriglia<RIGA_PRENOTANTE>
{
  public:
    using griglia::ModelloGriglia<RIGA_PRENOTANTE>::ModelloGriglia;

    void ordinaPer(const QString &ordinamento)
    {
        // A repeated call with the same sort emits nothing, so the header is repainted only on a
        // real change.
        if (ordinamento == m_ordinamento)
            return;
        m_ordinamento = ordinamento;
        // Only sections 0 and 1 have a font that depends on the sort.
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

    QVariant headerData(int sezione, Qt::Orientation verso, int ruolo) const override
    {
        if (verso == Qt::Horizontal && ruolo == Qt::FontRole && (sezione == 0 || sezione == 1)) {
            QFont f;
            // Section 0 is bold only for "COD_INTERNO"; section 1 is bold for any other value,
            // "COGNOME, NOME" included, so exactly one of the two is bold.
            f.setBold((sezione == 0) == (m_ordinamento == QLatin1String("COD_INTERNO")));
            return f;
        }
        return griglia::ModelloGriglia<RIGA_PRENOTANTE>::headerData(sezione, verso, ruolo);
    }

  private:
    QString m_ordinamento;
};

TFRM_PRENOTAZIONI *APRI_SCHEDA_PRENOTAZIONI()
{
    // The global pointer and a factory of a new desk go to APRI_FIGLIA_UNICA, which returns the
    // desk.
    return APRI_FIGLIA_UNICA(FRM_PRENOTAZIONI, [] { return new TFRM_PRENOTAZIONI; });
}

TFRM_PRENOTAZIONI::TFRM_PRENOTAZIONI(QWidget *parent)
    : TFRM_QuivexChild(parent), ui(std::make_unique<Ui::TFRM_PRENOTAZIONI>())
{
    ui->setupUi(this);
    // The desk is deleted when closed, so nothing of its state outlives the window.
    setAttribute(Qt::WA_DeleteOnClose);
    QTableView *g = ui->DBG_CLIENTI;
    {
        using griglia::Tipo;
        using R = RIGA_PRENOTANTE;
        // The list model's columns: code, name, phone and three flag columns shown as "X" marks.
        m_elenco = new ModelloPrenotanti(this);
        m_elenco->impostaColonne({
            {QStringLiteral("Codice"), Tipo::Codice, [](const R &p) { return QVariant(p.COD_INTERNO); }},
            {QStringLiteral("Nominativo"), Tipo::Testo, [](const R &p) { return QVariant(p.Nominativo()); }},
            {QStringLiteral("Tel."), Tipo::Testo, [](const R &p) { return QVariant(p.TEL); }},
            {QStringLiteral("*S"), Tipo::Testo, [](const R &p) { return QVariant(spunta(p.Situazione)); }},
            {QStringLiteral("*N"), Tipo::Testo, [](const R &p) { return QVariant(spunta(p.News)); }},
            {QStringLiteral("*C"), Tipo::Testo,
             [](const R &p) { return QVariant(spunta(p.FLAG_COLIBRI == 1)); }},
        });
        g->setModel(m_elenco);
    }
    // The list is read-only with one row selected at a time; clicks and Enter act on the current
    // row.
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true});
    // Fixed widths hold because the last column does not stretch: 220 px for the name, 28 px for
    // each of columns 3 to 5.
    g->horizontalHeader()->setStretchLastSection(false);
    g->setColumnWidth(1, 220);
    for (int c = 3; c < 6; ++c)
        g->setColumnWidth(c, 28);
    // The hand cursor on the header shows that a click sorts (ORDINA).
    g->horizontalHeader()->viewport()->setCursor(Qt::PointingHandCursor);
    // The filter on the list turns Enter into APRI_PRENOTANTE.
    g->installEventFilter(this);
    {
        // Each row keeps its code and whether it was changed since it was read.
        using griglia::Tipo;
        using R = RIGA_ACCONTO;
        m_acconti = new griglia::ModelloGriglia<R>(this);
        m_acconti->impostaColonne({
            {QStringLiteral("Data"),
             Tipo::Data,
             [](const R &a) { return QVariant(a.data); },
             {},
             [](R &a, const QVariant &v) {
                 a.data = v.toDate();
                 // Marking the row lets SALVA_ACCONTOClick send only rows typed since the last
                 // read.
                 a.modificata = true;
                 return true;
             }},
            {QStringLiteral("Importo"),
             Tipo::Importo,
             [](const R &a) { return a.importo ? QVariant(*a.importo) : QVariant(); },
             {},
             [](R &a, const QVariant &v) {
                 // A cleared cell stores no amount (nullopt) rather than zero, so
                 // LEGGI_ACCONTO_DIGITATO receives an empty text for it.
                 a.importo = v.isNull() ? std::nullopt : std::optional<double>(v.value<double>());
                 a.modificata = true;
                 return true;
             }},
        });
        // The delegates installed give the date and amount columns their editors.
        ui->DBG_ACCONTI->setModel(m_acconti);
        griglia::installaDelegati(ui->DBG_ACCONTI);
    }
    ui->DBG_ACCONTI->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->DBG_ACCONTI->verticalHeader()->hide();
    ui->DBG_ACCONTI->setMaximumHeight(110); // a few rows: the desk fits the main window's area
    preparaCampoDecimale(ui->DB_SCU_ACCONTO_L, QStringLiteral("Acconto versato"));
    connect(ui->BT_NUOVO_ACCONTO, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::NUOVO_ACCONTOClick);
    connect(ui->BT_SALVA_ACCONTO, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::SALVA_ACCONTOClick);
    connect(ui->BT_ELIMINA_ACCONTO, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::ELIMINA_ACCONTOClick);
    connect(ui->BT_ANNULLA_ACCONTO, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::ANNULLA_ACCONTOClick);
    m_materie = new griglia::ModelloGriglia<MATERIA_PRENOTANTE>(this);
    m_materie->impostaColonne({{QStringLiteral("Materia"), griglia::Tipo::Testo,
                                [](const MATERIA_PRENOTANTE &m) { return QVariant(m.DESCRSUBCAT); }}});
    ui->DBG_MATERIA->setModel(m_materie);
    griglia::solaLettura(ui->DBG_MATERIA, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
    connect(ui->BT_AGGIUNGI_MATERIA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::AGGIUNGI_MATERIAClick);
    connect(ui->BT_ELIMINA_MATERIA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::ELIMINA_MATERIAClick);
    // The "no result" label stays hidden until a search finds nothing.
    ui->LBL_NESSUNA->hide();
    // Enter and Esc in the pupil's fields.
    for (QWidget *pagina : {static_cast<QWidget *>(ui->TS_PAGINA1), static_cast<QWidget *>(ui->P_TIPOLOGIE)})
        for (QWidget *w : pagina->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith(QLatin1String("DB_")))
                w->installEventFilter(this);
    // Polls the classmates' window once a second; BT_COMPAGNIClick starts it and Timer1Timer stops
    // it when that window is gone.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFRM_PRENOTAZIONI::Timer1Timer);

    connect(ui->BT_TROVA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::CERCA);
    connect(ui->BT_BARCODE, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::CERCA);
    for (QLineEdit *e : {ui->ED_COGNOME, ui->ED_NOME, ui->ED_BARCODE, ui->ED_CODSERVIZIO})
        connect(e, &QLineEdit::returnPressed, this, &TFRM_PRENOTAZIONI::CERCA);
    connect(ui->CB_SOLOPAUSA, &QCheckBox::clicked, this, &TFRM_PRENOTAZIONI::CERCA);
    connect(ui->BT_PRENOT, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::APRI_PRENOTANTE);
    connect(g, &QTableView::doubleClicked, this, &TFRM_PRENOTAZIONI::APRI_PRENOTANTE);
    // A change of current row shows that pupil; while m_riempimento is raised mostraCorrente
    // returns at once.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraCorrente(); });
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFRM_PRENOTAZIONI::ORDINA);
    // Saving from the button runs inside ESEGUI_PROTETTO.
    connect(ui->BT_SALVA, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { SALVA_PRENOTANTE(); }); });
    connect(ui->DB_FLAG_PAUSA_ORDINI, &QCheckBox::clicked, this, &TFRM_PRENOTAZIONI::CB_PAUSAClick);
    connect(ui->BT_CAMBIOSCUOLA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::BT_CAMBIOSCUOLAClick);
    connect(ui->BT_COMPAGNI, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::BT_COMPAGNIClick);
    connect(ui->BT_SALVADITTA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::BT_SALVADITTAClick);
    connect(ui->BT_CONSEGNA, &QPushButton::clicked, this, [this] {
        QDialog dettaglio(this);
        dettaglio.setWindowTitle(QStringLiteral("Consegna immediata  titoli"));
        auto *l = new QVBoxLayout(&dettaglio);
        l->addWidget(new QLabel(QStringLiteral("Codice a barre :"), &dettaglio));
        l->addWidget(new QLineEdit(&dettaglio));
        dettaglio.exec();
    });
    connect(ui->BT_STAMPA, &QPushButton::clicked, this, &TFRM_PRENOTAZIONI::BT_STAMPAClick);
    const QPushButton *anni[] = {ui->BT_ANNO_1, ui->BT_ANNO_2, ui->BT_ANNO_3, ui->BT_ANNO_4, ui->BT_ANNO_5};
    for (const QPushButton *b : anni)
        connect(b, &QPushButton::clicked, this, [this, b] { MOSTRA_ANNO(b->text().toInt()); });
    new QShortcut(QKeySequence(Qt::Key_F10), this, [this] { SALVA_PRENOTANTE(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { ui->BT_CONSEGNA->click(); });

    // Menus: the paused list, and the print programs present beside the secondary archive.
    QAction *pausa = ui->MainMenu1->addAction(QStringLiteral("Elenco prenotazioni in pausa"));
    pausa->setObjectName(QStringLiteral("MN_ELENCO_PAUSA"));
    connect(pausa, &QAction::triggered, this, &TFRM_PRENOTAZIONI::ELENCO_PAUSAClick);
    QMenu *stampe = ui->MainMenu1->addMenu(QStringLiteral("Stampe"));
    const auto voce = [this, stampe](const QString &testo, const QString &programma,
                                     const QStringList &argomenti) {
        // A print entry is added only when PROGRAMMA_FRATELLO finds the program; the program and
        // its arguments are captured by value for the later click.
        if (PROGRAMMA_FRATELLO(programma).isEmpty())
            return;
        stampe->addAction(testo, this, [this, programma, argomenti] { stampaSorella(programma, argomenti); });
    };
    voce(QStringLiteral("Stampa elenco prenotazioni attive"), QStringLiteral("ZUP_STAMPA_TREVANDOLA_005.exe"),
         {});
    voce(QStringLiteral("Stampa elenco prenotazioni in pausa"),
         QStringLiteral("ZUP_STAMPA_TREVANDOLA_002.exe"), {QStringLiteral("0")});
    // The covers list goes through elencoCopertinare, which marks the books before the print and
    // offers to unmark them after.
    if (!PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_TREVANDOLA_003.exe")).isEmpty())
        stampe->addAction(QStringLiteral("Stampa elenco libri da copertinare"), this,
                          &TFRM_PRENOTAZIONI::elencoCopertinare);
    if (variantiBancoPrenotazioni().attiva(VarianteBancoPrenotazioni::StampaComplessiva))
        stampe->addAction(QStringLiteral("Stampa complessiva delle schede prenotazioni"), this,
                          &TFRM_PRENOTAZIONI::STAMPA_COMPLESSIVAClick);
    // With no entry added, the "Stampe" menu is hidden.
    stampe->menuAction()->setVisible(!stampe->actions().isEmpty());

    // The stored sort text goes through ORDINAMENTO_PRENOTANTI before use.
    m_ordinamento = ORDINAMENTO_PRENOTANTI(LEGGI_STRINGA_REGISTRO(RegKeys::Trevandola, kChiaveOrdine));
}

TFRM_PRENOTAZIONI::~TFRM_PRENOTAZIONI() = default;

const QList<RIGA_PRENOTANTE> &TFRM_PRENOTAZIONI::prenotanti() const
{
    // The rows as loaded now; the reference holds only until the next caricaElenco.
    return m_elenco->righe();
}

int TFRM_PRENOTAZIONI::rigaCorrente() const
{
    const int r = ui->DBG_CLIENTI->currentIndex().row();
    // -1 when there is no current index or it is beyond the loaded rows.
    return r >= 0 && r < m_elenco->rowCount() ? r : -1;
}

int TFRM_PRENOTAZIONI::alunnoCorrente() const
{
    const int r = rigaCorrente();
    // 0 stands for no pupil; every action below returns early on it.
    return r < 0 ? 0 : m_elenco->riga(r).CODICE;
}

void TFRM_PRENOTAZIONI::cambiaRiga(int riga, const std::function<void(RIGA_PRENOTANTE &)> &cambio)
{
    if (riga < 0 || riga >= m_elenco->rowCount())
        return;
    // The row is copied, changed and written back through cambia, so the model learns of the
    // change; an index out of range changes nothing.
    RIGA_PRENOTANTE p = m_elenco->riga(riga);
    cambio(p);
    m_elenco->cambia(riga, p);
}

void TFRM_PRENOTAZIONI::caricaElenco(const QList<RIGA_PRENOTANTE> &righe)
{
    // Raised so the selection changes made while rows are replaced do not run mostraCorrente or
    // its leave question.
    m_riempimento = true;
    m_elenco->caricaRighe(righe);
    m_riempimento = false;
}

void TFRM_PRENOTAZIONI::showEvent(QShowEvent *evento)
{
    TFRM_QuivexChild::showEvent(evento);
    // AVVIO runs only on the first show; later shows only pass on the event.
    if (!m_avviato)
        AVVIO();
}

void TFRM_PRENOTAZIONI::AVVIO()
{
    // The guard makes AVVIO one-shot even when called again.
    if (m_avviato)
        return;
    m_avviato = true;
    {
        // The busy cursor lasts only for the cleanup done once at opening.
        CursoreAttesa attesa;
        PULISCI_PRENOTAZIONI_SCHEDA(archivio());
    }
    ui->LBL_PRENOTAZIONE->setText(QStringLiteral("Seleziona una prenotazione."));
    ui->P_TIPOLOGIE->setVisible(IMPOSTAZIONI.SCUO_CLIENTI == QLatin1String("S"));
    // isVisibleTo reads the visibility just set, independent of whether the desk itself is on
    // screen yet.
    if (ui->P_TIPOLOGIE->isVisibleTo(this)) {
        for (const VOCE_PRENOTANTE &t : TIPI_ALUNNO(archivio()))
            ui->DB_SCUO_TIPOALUNNO->addItem(t.DESCRIZIONE, t.CODICE);
    }
    // Company box and its save button appear only in multi-company mode, and only then is the box
    // filled.
    const bool multi = IMPOSTAZIONI.MULTIDITTA == QLatin1String("S");
    ui->CB_DITTA->setVisible(multi);
    ui->BT_SALVADITTA->setVisible(multi);
    if (multi) {
        for (const VOCE_PRENOTANTE &d : DITTE_PRENOTANTI(archivio()))
            ui->CB_DITTA->addItem(d.DESCRIZIONE, d.CODICE);
    }
    for (const MATERIA_PRENOTANTE &m : MATERIE_DISPONIBILI(archivio()))
        ui->CB_MATERIA->addItem(m.DESCRSUBCAT, m.CODICE);
    const bool servizio = variantiBancoPrenotazioni().attiva(VarianteBancoPrenotazioni::CodiceServizio);
    ui->LBL_CODSERVIZIO->setVisible(servizio);
    ui->ED_CODSERVIZIO->setVisible(servizio);
    const bool barcode = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    ui->LBL_BARCODE->setVisible(barcode);
    ui->ED_BARCODE->setVisible(barcode);
    ui->BT_BARCODE->setVisible(barcode);
    // The internal code field is shown unless the SenzaCodiceInterno variant is active.
    const bool codiceInterno =
        !variantiBancoPrenotazioni().attiva(VarianteBancoPrenotazioni::SenzaCodiceInterno);
    ui->lbl_COD_INTERNO->setVisible(codiceInterno);
    ui->DB_COD_INTERNO->setVisible(codiceInterno);
    if (barcode)
        ui->ED_BARCODE->setFocus();
    // The first search runs with the search fields empty.
    CERCA();
}

void TFRM_PRENOTAZIONI::CERCA()
{
    // When the user keeps unsaved changes, the search does not run and the list stays as it is.
    if (!lasciaPrenotante())
        return;
    CRITERI_PRENOTANTI c;
    c.COGNOME = ui->ED_COGNOME->text();
    c.NOME = ui->ED_NOME->text();
    // A hidden field contributes nothing, whatever text it holds.
    c.BARCODE = ui->ED_BARCODE->isVisibleTo(this) ? ui->ED_BARCODE->text() : QString();
    c.CODICE_SERVIZIO = ui->ED_CODSERVIZIO->isVisibleTo(this) ? ui->ED_CODSERVIZIO->text() : QString();
    c.SOLO_PAUSA = ui->CB_SOLOPAUSA->isChecked();
    c.ORDINAMENTO = m_ordinamento;
    // The scanned code is cleared once copied into the criteria, so the next scan starts from an
    // empty field.
    if (!c.BARCODE.trimmed().isEmpty())
        ui->ED_BARCODE->clear();
    QList<RIGA_PRENOTANTE> righe;
    {
        CursoreAttesa attesa;
        righe = CERCA_PRENOTANTI(archivio(), c);
    }
    caricaElenco(righe);
    // No match: the list gives way to the "none" label and a new pupil can be made from the
    // surname and name typed.
    if (righe.isEmpty()) {
        ui->DBG_CLIENTI->hide();
        ui->LBL_NESSUNA->show();
        if (NOTIFICA().confirm(QStringLiteral("Vuoi inserire una nuova prenotazione ?")))
            nuovoPrenotante();
        return;
    }
    ui->LBL_NESSUNA->hide();
    ui->DBG_CLIENTI->show();
    // The first row is shown; a single match opens its card at once.
    scegliRiga(0);
    if (righe.size() == 1)
        APRI_PRENOTANTE();
}

void TFRM_PRENOTAZIONI::scegliRiga(int scegli)
{
    // The header follows the current sort before any row is picked, even on an empty list.
    m_elenco->ordinaPer(m_ordinamento);
    if (m_elenco->rowCount() == 0)
        return;
    m_riempimento = true;
    // The index is clamped and set on column 1: scegli 7 with 3 rows selects row 2; mostraCorrente
    // is then called once on its own, so the fields are read again even when the row did not
    // change.
    ui->DBG_CLIENTI->setCurrentIndex(m_elenco->index(qBound(0, scegli, m_elenco->rowCount() - 1), 1));
    m_riempimento = false;
    mostraCorrente();
}

bool TFRM_PRENOTAZIONI::lasciaPrenotante()
{
    // Nothing to ask when no pupil is shown or the fields match the snapshot taken when they were
    // read.
    if (m_alunnoMostrato == 0 || CAMPI_MOSTRATI(ui->TS_PAGINA1) == m_campiLetti)
        return true;
    // the list stands on the pupil typed while the user answers and while it is saved
    const int scelto = alunnoCorrente();
    // Puts the selection on a pupil's row without showing it; false when the pupil is not in the
    // list.
    const auto suAlunno = [this](int alunno) {
        for (int r = 0; r < m_elenco->rowCount(); ++r)
            if (m_elenco->riga(r).CODICE == alunno) {
                m_riempimento = true;
                ui->DBG_CLIENTI->setCurrentIndex(m_elenco->index(r, 1));
                m_riempimento = false;
                return true;
            }
        return false;
    };
    // A shown pupil no longer listed loses its typed changes without a question.
    if (!suAlunno(m_alunnoMostrato))
        return true; // no longer listed
    const bool lasciato = LASCIA_MODIFICHE(
        [this] {
            ESEGUI_PROTETTO([this] { SALVA_PRENOTANTE(); });
            return CAMPI_MOSTRATI(ui->TS_PAGINA1) == m_campiLetti;
        },
        // dropped: asked once, whatever shows next
        [this] { m_campiLetti = CAMPI_MOSTRATI(ui->TS_PAGINA1); });
    // After a save or a drop the selection returns to the row the user had picked; when the
    // changes are kept it stays on the shown pupil.
    if (lasciato && scelto != m_alunnoMostrato)
        suAlunno(scelto);
    return lasciato;
}

void TFRM_PRENOTAZIONI::closeEvent(QCloseEvent *evento)
{
    // Closing is refused while the user keeps unsaved changes.
    if (!lasciaPrenotante()) {
        evento->ignore();
        return;
    }
    TFRM_QuivexChild::closeEvent(evento);
}

void TFRM_PRENOTAZIONI::mostraCorrente()
{
    if (m_riempimento)
        return;
    // Moving to another pupil asks first; on refusal lasciaPrenotante has already put the
    // selection back.
    if (alunnoCorrente() != m_alunnoMostrato && !lasciaPrenotante())
        return;
    const int r = rigaCorrente();
    if (r < 0)
        return;
    const RIGA_PRENOTANTE p = m_elenco->riga(r);
    db::Database &db = archivio();
    // Reset before reading, so the deposit balance below starts from 0 when the pupil's data are
    // not read.
    m_accontoVersato = 0;
    DATI_PRENOTANTE a;
    if (LEGGI_DATI_PRENOTANTE(db, p.CODICE, a)) {
        const QStringList &campi = CAMPI_TESTO_PRENOTANTE();
        // Each name in CAMPI_TESTO_PRENOTANTE maps to the line edit DB_<name>, filled from TESTI
        // by position; SALVA_PRENOTANTE reads them back in the same order.
        for (int i = 0; i < campi.size(); ++i)
            findChild<QLineEdit *>(QStringLiteral("DB_") + campi[i])->setText(a.TESTI.value(i));
        ui->DB_DATA_PRENOTAZIONE->setText(a.DATA_PRENOTAZIONE.isValid()
                                              ? a.DATA_PRENOTAZIONE.toString(QStringLiteral("dd/MM/yyyy"))
                                              : QString());
        m_accontoVersato = a.SCU_ACCONTO_L;
        ui->DB_SCU_ACCONTO_L->setText(mostraDecimale(m_accontoVersato, 2));
        ui->DB_FLAG_COLIBRI->setChecked(a.FLAG_COLIBRI);
        ui->DB_FLAG_PAUSA_ORDINI->setChecked(a.FLAG_PAUSA_ORDINI);
        ui->DB_SCUO_SCONTO->setText(a.SCUO_SCONTO);
        ui->DB_SCUO_SOCIORIFERIM->setText(a.SCUO_SOCIORIFERIM);
        ui->DB_SCUO_SOCIOTESSERA->setText(a.SCUO_SOCIOTESSERA);
        // findData gives -1 for an unknown type, leaving the box with no choice.
        ui->DB_SCUO_TIPOALUNNO->setCurrentIndex(ui->DB_SCUO_TIPOALUNNO->findData(a.SCUO_TIPOALUNNO));
    }
    m_alunnoMostrato = p.CODICE;
    // The snapshot is taken after every page field is set, so lasciaPrenotante compares with
    // exactly what was shown.
    m_campiLetti = CAMPI_MOSTRATI(ui->TS_PAGINA1);
    // The company box moves only when it is shown and the row has a company.
    if (ui->CB_DITTA->isVisibleTo(this) && p.COD_DITTA != 0)
        ui->CB_DITTA->setCurrentIndex(ui->CB_DITTA->findData(p.COD_DITTA));

    // mostraAcconti uses m_accontoVersato, so it must come after the pupil's deposit was read
    // above.
    mostraAcconti(p.CODICE);
    mostraMaterie(p.CODICE);

    const RIEPILOGO_PRENOTANTE s = RIEPILOGO_PRENOTAZIONI(db, p.CODICE);
    QueryTempo q;
    QString classe;
    // Three cases: no reservation but a list class shows the class; a reservation shows total,
    // quantity, date and class; neither leaves the label empty.
    if (!s.presente && p.RIF_LISTA > 0) {
        DESCRIVI_CLASSE(*q, p.RIF_LISTA, classe);
        ui->LBL_PRENOTAZIONE->setText(classe);
    } else if (s.presente) {
        DESCRIVI_CLASSE_ALUNNO(*q, p.CODICE, classe);
        ui->LBL_PRENOTAZIONE->setText(
            QStringLiteral("Importo complessivo della prenotazione : %1   Q.tà : %2   %3\n%4")
                .arg(mostraDecimale(s.S_PREZZO, 2))
                .arg(s.TOT_QTA)
                .arg(s.DPRENOT.toString(QStringLiteral("dd/MM/yyyy")), classe));
    } else {
        ui->LBL_PRENOTAZIONE->setText(QString());
    }
    ui->LBL_STATO->setText(TESTO_SITUAZIONE(p));
    ui->LBL_ANNULLATO->setVisible(p.ANNULLATO);
    if (p.ANNULLATO) {
        // A cancelled pupil shows "present" in green when the row keeps a list class, otherwise
        // "not present" in red on yellow.
        const bool presente = p.RIF_LISTA != 0;
        ui->LBL_ANNULLATO->setText(presente ? QStringLiteral("Prenotazione presente")
                                            : QStringLiteral("Prenotazione non presente"));
        ui->LBL_ANNULLATO->setStyleSheet(presente ? QStringLiteral("color: green;")
                                                  : QStringLiteral("color: red; background: yellow;"));
    }

    // Earlier years: at most five buttons, the most recent last.
    m_anni = ANNI_PRENOTANTE(db, p.CODICE,
                             IMPOSTAZIONI.ANNO_CORRENTE > 0 ? IMPOSTAZIONI.ANNO_CORRENTE
                                                            : OGGI_PRENOTAZIONI().year());
    QPushButton *bottoni[] = {ui->BT_ANNO_1, ui->BT_ANNO_2, ui->BT_ANNO_3, ui->BT_ANNO_4, ui->BT_ANNO_5};
    for (int i = 0; i < 5; ++i) {
        // Buttons beyond the years found are hidden and blank; with more than five years only the
        // first five get a button.
        bottoni[i]->setVisible(i < m_anni.size());
        bottoni[i]->setText(i < m_anni.size() ? QString::number(m_anni[i].ANNO) : QString());
    }
    // Previous school and class are cleared and then taken from the last year listed;
    // APRI_PRENOTANTE and BT_CAMBIOSCUOLAClick use them.
    SCUOLA_PRECEDENTE = CLASSE_PRECEDENTE = 0;
    if (!m_anni.isEmpty()) {
        CLASSE_PRECEDENTE = m_anni.last().RIF_LISTA;
        SCUOLA_PRECEDENTE = SCUOLA_DELLA_CLASSE(db, CLASSE_PRECEDENTE);
    }
}

void TFRM_PRENOTAZIONI::APRI_PRENOTANTE()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0)
        return;
    const RIGA_PRENOTANTE p = m_elenco->riga(rigaCorrente());
    const RIEPILOGO_PRENOTANTE s = RIEPILOGO_PRENOTAZIONI(archivio(), alunno);
    // With a reservation the card opens on its class; with none and no list class the schools
    // command runs in mode 1 on the previous school and class; otherwise the card opens on the
    // list class.
    if (s.presente) {
        APRI_PRENOTAZIONE(this, alunno, s.RIF_LISTA);
    } else if (p.RIF_LISTA < 1) {
        if (ESEGUI_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE, this, alunno, 1, SCUOLA_PRECEDENTE,
                           CLASSE_PRECEDENTE)) {
            ui->ED_COGNOME->setText(p.COGNOME);
            ui->ED_NOME->setText(p.NOME);
            // After that command the list is searched again by the pupil's surname and name.
            CERCA();
        }
        return;
    } else {
        APRI_PRENOTAZIONE(this, alunno, p.RIF_LISTA);
    }
    // The list shows the situation the card left.
    const int riga = rigaCorrente();
    CRITERI_PRENOTANTI c;
    // The pupil's own code serves as the barcode, to fetch just this row again.
    c.BARCODE = QString::number(alunno);
    const QString barcode = IMPOSTAZIONI.SCUO_BARCODE;
    // SCUO_BARCODE is forced to "S" only around the search and put back right after, so the rest
    // of the desk keeps the installation's value.
    IMPOSTAZIONI.SCUO_BARCODE = QStringLiteral("S");
    const QVector<RIGA_PRENOTANTE> nuova = CERCA_PRENOTANTI(archivio(), c);
    IMPOSTAZIONI.SCUO_BARCODE = barcode;
    // Only a single row found replaces the current one; scegliRiga then shows it again.
    if (nuova.size() == 1 && riga >= 0) {
        m_elenco->cambia(riga, nuova.first());
        scegliRiga(riga);
    }
}

void TFRM_PRENOTAZIONI::nuovoPrenotante()
{
    // The new pupil takes the trimmed surname and name typed in the search fields.
    const int codice =
        NUOVO_PRENOTANTE(archivio(), ui->ED_COGNOME->text().trimmed(), ui->ED_NOME->text().trimmed());
    CRITERI_PRENOTANTI c;
    c.BARCODE = QString::number(codice);
    const QString barcode = IMPOSTAZIONI.SCUO_BARCODE;
    IMPOSTAZIONI.SCUO_BARCODE = QStringLiteral("S");
    const QList<RIGA_PRENOTANTE> righe = CERCA_PRENOTANTI(archivio(), c);
    IMPOSTAZIONI.SCUO_BARCODE = barcode;
    caricaElenco(righe);
    ui->LBL_NESSUNA->hide();
    ui->DBG_CLIENTI->show();
    scegliRiga(0);
    // Focus goes to the surname so the new pupil's data can be typed at once.
    ui->DB_COGNOME->setFocus();
}

void TFRM_PRENOTAZIONI::SALVA_PRENOTANTE()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0)
        return;
    // Checks run in order (surname, date, deposit) and the first failing one warns and stops
    // before anything is written.
    if (ui->DB_COGNOME->text().trimmed().isEmpty()) {
        NOTIFICA().warning(QStringLiteral("Indicare il cognome dell'alunno."));
        return;
    }
    QDate data;
    // An empty date is allowed and saved as a null date; only a date typed but not readable stops
    // the save.
    if (!ui->DB_DATA_PRENOTAZIONE->text().trimmed().isEmpty()) {
        data = leggiData(ui->DB_DATA_PRENOTAZIONE->text()).value_or(QDate());
        if (!data.isValid()) {
            NOTIFICA().warning(QStringLiteral("Data prenotazione non valida."));
            return;
        }
    }
    if (!testoNumerico(ui->DB_SCU_ACCONTO_L->text())) {
        NOTIFICA().warning(QStringLiteral("Acconto versato non valido."));
        return;
    }
    const double acconto = leggiDecimale(ui->DB_SCU_ACCONTO_L->text()).value_or(0);
    DATI_PRENOTANTE dati;
    for (const QString &campo : CAMPI_TESTO_PRENOTANTE())
        dati.TESTI << findChild<QLineEdit *>(QStringLiteral("DB_") + campo)->text();
    dati.DATA_PRENOTAZIONE = data;
    dati.SCU_ACCONTO_L = acconto;
    dati.FLAG_COLIBRI = ui->DB_FLAG_COLIBRI->isChecked();
    dati.FLAG_PAUSA_ORDINI = ui->DB_FLAG_PAUSA_ORDINI->isChecked();
    // Type, partner reference and card number are sent only when their page is shown, and the flag
    // tells SALVA_DATI_PRENOTANTE whether to write them.
    const bool tipologie = ui->P_TIPOLOGIE->isVisibleTo(this);
    if (tipologie) {
        dati.SCUO_TIPOALUNNO = ui->DB_SCUO_TIPOALUNNO->currentData().toInt();
        dati.SCUO_SOCIORIFERIM = ui->DB_SCUO_SOCIORIFERIM->text();
        dati.SCUO_SOCIOTESSERA = ui->DB_SCUO_SOCIOTESSERA->text();
    }
    SALVA_DATI_PRENOTANTE(archivio(), alunno, dati, tipologie);
    const int riga = rigaCorrente();
    cambiaRiga(riga, [this](RIGA_PRENOTANTE &p) {
        p.COGNOME = ui->DB_COGNOME->text();
        p.NOME = ui->DB_NOME->text();
        p.TEL = ui->DB_TEL->text();
        p.COD_INTERNO = ui->DB_COD_INTERNO->text();
        p.FLAG_COLIBRI = ui->DB_FLAG_COLIBRI->isChecked() ? 1 : 0;
        // Saving clears the row's cancelled mark.
        p.ANNULLATO = false;
    });
    // Reading the pupil again retakes the snapshot, so the saved fields no longer count as
    // changed.
    scegliRiga(riga);
}

void TFRM_PRENOTAZIONI::CB_PAUSAClick()
{
    const int alunno = alunnoCorrente();
    // m_occupato keeps a click arriving while the pause is being written from starting a second
    // write.
    if (alunno == 0 || m_occupato)
        return;
    m_occupato = true;
    const bool pausa = ui->DB_FLAG_PAUSA_ORDINI->isChecked();
    {
        CursoreAttesa attesa;
        // The pause is written at once, unlike the other fields, which wait for the save.
        IMPOSTA_PAUSA_PRENOTANTE(archivio(), alunno, pausa);
    }
    cambiaRiga(rigaCorrente(), [pausa](RIGA_PRENOTANTE &p) { p.FLAG_PAUSA_ORDINI = pausa ? 1 : 0; });
    // stored as ticked: not typed input left to save
    const QString casella = ui->DB_FLAG_PAUSA_ORDINI->objectName() + QLatin1Char('=');
    for (QString &campo : m_campiLetti)
        if (campo.startsWith(casella))
            campo = casella + (pausa ? QLatin1Char('1') : QLatin1Char('0'));
    m_occupato = false;
}

void TFRM_PRENOTAZIONI::BT_CAMBIOSCUOLAClick()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0 || !COMANDO_DISPONIBILE(ComandiScuole::SCUOLE_PRENOTANTE))
        return;
    // The class comes from the reservation, or from the previous year when there is none; the
    // schools command then runs in mode 3.
    int classe = RIEPILOGO_PRENOTAZIONI(archivio(), alunno).RIF_LISTA;
    int scuola = classe > 0 ? SCUOLA_DELLA_CLASSE(archivio(), classe) : 0;
    if (classe <= 0) {
        classe = CLASSE_PRECEDENTE;
        scuola = SCUOLA_PRECEDENTE;
    }
    ESEGUI_COMANDO(ComandiScuole::SCUOLE_PRENOTANTE, this, alunno, 3, scuola, classe);
    // The list is searched again and goes back to the pupil, or stays on row 0 when the pupil is
    // no longer found.
    CERCA();
    for (int r = 0; r < prenotanti().size(); ++r)
        if (prenotanti()[r].CODICE == alunno) {
            scegliRiga(r);
            return;
        }
}

void TFRM_PRENOTAZIONI::BT_COMPAGNIClick()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0 || !COMANDO_DISPONIBILE(ComandiScuole::COMPAGNI_CLASSE))
        return;
    int classe = RIEPILOGO_PRENOTAZIONI(archivio(), alunno).RIF_LISTA;
    // Without a reservation the class comes from the list row.
    if (classe <= 0)
        classe = m_elenco->riga(rigaCorrente()).RIF_LISTA;
    // A classmates' window still open is closed before a new one opens.
    if (m_compagni.finestra)
        m_compagni.finestra->close();
    m_compagni = ESEGUI_COMANDO(ComandiScuole::COMPAGNI_CLASSE, this, classe, 1);
    // Clearing the last choice lets the first pick in the new window be followed.
    m_ultimoScelto = 0;
    Timer1->start();
}

void TFRM_PRENOTAZIONI::Timer1Timer()
{
    // The window closed or hidden stops the polling and drops the command's result.
    if (!m_compagni.finestra || !m_compagni.finestra->isVisible()) {
        Timer1->stop();
        m_compagni = {};
        return;
    }
    const int scelto = m_compagni.alunnoScelto ? m_compagni.alunnoScelto() : 0;
    // A choice is followed once: the desk may then move on to other pupils.
    if (scelto == 0 || scelto == m_ultimoScelto || scelto == alunnoCorrente())
        return;
    m_ultimoScelto = scelto;
    QString cognome;
    QString nome;
    if (!NOME_PRENOTANTE(archivio(), scelto, cognome, nome))
        return;
    // The search fields are set to the chosen pupil's names and the code fields cleared, so CERCA
    // finds the pupil by name; a single match opens its card there.
    ui->ED_COGNOME->setText(cognome);
    ui->ED_NOME->setText(nome);
    ui->ED_BARCODE->clear();
    ui->ED_CODSERVIZIO->clear();
    CERCA();
    // Namesakes: the list goes to the pupil chosen.
    for (int r = 0; r < prenotanti().size(); ++r)
        if (prenotanti()[r].CODICE == scelto && r != rigaCorrente()) {
            scegliRiga(r);
            break;
        }
}

void TFRM_PRENOTAZIONI::BT_SALVADITTAClick()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0 || ui->CB_DITTA->currentIndex() < 0)
        return;
    const int ditta = ui->CB_DITTA->currentData().toInt();
    // The list row changes only when the move succeeds; the internal code is read back from the
    // archive after the move.
    if (SPOSTA_DITTA_PRENOTANTE(archivio(), alunno, ditta)) {
        // The list row follows the move (the company box shows the row's company).
        const int riga = rigaCorrente();
        const QString codiceInterno = CODICE_INTERNO_PRENOTANTE(archivio(), alunno);
        cambiaRiga(riga, [&](RIGA_PRENOTANTE &p) {
            p.COD_DITTA = ditta;
            p.COD_INTERNO = codiceInterno;
        });
        scegliRiga(riga);
        NOTIFICA().information(QStringLiteral("Aggiornato"));
    }
}

void TFRM_PRENOTAZIONI::ELENCO_PAUSAClick()
{
    // Modal: the pause box is read again only after the list is closed.
    TFRM_ELENCO_PAUSA elenco(this);
    elenco.exec();
    // The list may have taken the current pupil out of pause: the box follows, so that saving
    // the pupil does not put the pause back.
    if (const int alunno = alunnoCorrente())
        ui->DB_FLAG_PAUSA_ORDINI->setChecked(PRENOTANTE_IN_PAUSA(archivio(), alunno));
}

void TFRM_PRENOTAZIONI::MOSTRA_ANNO(int anno)
{
    const int alunno = alunnoCorrente();
    if (alunno == 0)
        return;
    // The books of that year are shown read-only, one title per line, under the school and class.
    const LIBRI_ANNO l = ELENCO_LIBRI_ANNO(archivio(), alunno, anno);
    QDialog elenco(this);
    elenco.setObjectName(QStringLiteral("FRM_ELENCO_LIBRI"));
    elenco.setWindowTitle(QStringLiteral("Elenco libri acquistati nel %1").arg(anno));
    auto *lay = new QVBoxLayout(&elenco);
    lay->addWidget(new QLabel(QStringLiteral("Scuola : ") + l.SCUOLA, &elenco));
    lay->addWidget(new QLabel(QStringLiteral("Classe : ") + l.CLASSE, &elenco));
    auto *memo = new QPlainTextEdit(l.TITOLI.join(QLatin1Char('\n')), &elenco);
    memo->setObjectName(QStringLiteral("MEMO_LIBRI"));
    memo->setReadOnly(true);
    lay->addWidget(memo);
    elenco.resize(420, 320);
    elenco.exec();
}

void TFRM_PRENOTAZIONI::ORDINA(int colonna)
{
    // Only the code and name columns sort; clicks on other headers are ignored.
    if (colonna != 0 && colonna != 1)
        return;
    m_ordinamento = colonna == 0 ? QStringLiteral("COD_INTERNO") : QStringLiteral("COGNOME, NOME");
    // The sort is stored before searching, so it holds at the next opening.
    SCRIVI_REGISTRO(RegKeys::Trevandola, kChiaveOrdine, REG_TESTO, m_ordinamento);
    const int alunno = alunnoCorrente();
    // The search repeats the current criteria except the barcode.
    CRITERI_PRENOTANTI c;
    c.COGNOME = ui->ED_COGNOME->text();
    c.NOME = ui->ED_NOME->text();
    c.CODICE_SERVIZIO = ui->ED_CODSERVIZIO->isVisibleTo(this) ? ui->ED_CODSERVIZIO->text() : QString();
    c.SOLO_PAUSA = ui->CB_SOLOPAUSA->isChecked();
    c.ORDINAMENTO = m_ordinamento;
    caricaElenco(CERCA_PRENOTANTI(archivio(), c));
    // The current pupil stays selected when still listed, otherwise row 0.
    int riga = 0;
    for (int r = 0; r < prenotanti().size(); ++r)
        if (prenotanti()[r].CODICE == alunno)
            riga = r;
    scegliRiga(riga);
}

bool TFRM_PRENOTAZIONI::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::ShortcutOverride)
        return TFRM_QuivexChild::eventFilter(oggetto, evento);
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    const bool invio = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    // Accepting the override for Enter or Esc in a pupil field keeps window shortcuts from taking
    // the key, so the KeyPress reaches this filter; the list's keys pass on.
    if (evento->type() == QEvent::ShortcutOverride) {
        // Enter and Esc of a pupil field are the field's, not the main window's shortcuts.
        if (oggetto != ui->DBG_CLIENTI && (invio || tasto == Qt::Key_Escape)) {
            evento->accept();
            return true;
        }
        return TFRM_QuivexChild::eventFilter(oggetto, evento);
    }
    // Enter on the list opens the current pupil.
    if (oggetto == ui->DBG_CLIENTI && invio) {
        APRI_PRENOTANTE();
        return true;
    }
    auto *campo = qobject_cast<QWidget *>(oggetto);
    if (campo && campo != ui->DBG_CLIENTI && (invio || tasto == Qt::Key_Escape)) {
        if (invio) {
            // Enter moves to the next field in tab order within the field's parent.
            PASSA_CAMPO_SUCCESSIVO(campo->parentWidget(), ORDINE_TABULAZIONE(campo));
        } else {
            // closing asks first when the pupil's card holds a change not saved
            chiudiBanco();
        }
        return true;
    }
    return TFRM_QuivexChild::eventFilter(oggetto, evento);
}

void TFRM_PRENOTAZIONI::chiudiBanco()
{
    // The close goes through closeEvent, where lasciaPrenotante may refuse it.
    CHIUDI_FIGLIA(this);
}

void TFRM_PRENOTAZIONI::stampaSorella(const QString &programma, const QStringList &argomenti)
{
    // A program that does not run gives a warning naming it.
    if (!ESEGUI_PROGRAMMA_FRATELLO(programma, argomenti))
        NOTIFICA().warning(QStringLiteral("Stampa non eseguita: ") + programma);
}

void TFRM_PRENOTAZIONI::elencoCopertinare()
{
    // Books are marked before the print program runs, and unmarked only when the user confirms
    // afterwards.
    SEGNA_LIBRI_DA_COPERTINARE(archivio());
    stampaSorella(QStringLiteral("ZUP_STAMPA_TREVANDOLA_003.exe"), {});
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi smarcare i libri già copertinati ?")))
        return;
    SMARCA_LIBRI_COPERTINATI(archivio());
}

// --- Printing -----------------------------------------------------------------------------

bool TFRM_PRENOTAZIONI::stampaScheda(int alunno, bool diretta)
{
    // A preview always returns true; a direct print returns whether Print succeeded.
    const STAMPA_PRENOTANTE dati = DATI_STAMPA_PRENOTANTE(archivio(), alunno);
    TFRM_STPRENOTAZIONE stampa;
    stampa.COD_ALUNNO = alunno;
    stampa.CLASSE_PRENOTAZIONE = dati.CLASSE;
    stampa.INTESTAZIONE = dati.INTESTAZIONE;
    stampa.ACCONTO = dati.ACCONTO;
    if (!diretta) {
        stampa.Preview();
        return true;
    }
    return stampa.Print();
}

void TFRM_PRENOTAZIONI::BT_STAMPAClick()
{
    const int alunno = alunnoCorrente();
    if (alunno != 0)
        stampaScheda(alunno, false);
}

void TFRM_PRENOTAZIONI::STAMPA_COMPLESSIVAClick()
{
    // Nothing happens on an empty list or without confirmation.
    if (prenotanti().isEmpty() ||
        !NOTIFICA().confirm(QStringLiteral("Vuoi stampare le schede prenotazioni della selezione ?")))
        return;
    CursoreAttesa attesa;
    // A copy of the rows is printed, so the list can change without breaking the loop.
    const QList<RIGA_PRENOTANTE> righe = prenotanti();
    for (const RIGA_PRENOTANTE &p : righe)
        if (!stampaScheda(p.CODICE, true)) {
            NOTIFICA().warning(QStringLiteral("Stampa non riuscita: scheda di ") + p.Nominativo() +
                               QStringLiteral(" e seguenti non stampate."));
            return;
        }
}

// --- Deposits -----------------------------------------------------------------------------

void TFRM_PRENOTAZIONI::mostraAcconti(int alunno)
{
    // The rows as read are kept for ELIMINA_ACCONTOClick, which hands the stored version of a row
    // to the delete.
    const QVector<ACCONTO_PRENOTANTE> acconti = ACCONTI_PRENOTANTE(archivio(), alunno);
    m_accontiLetti = acconti;
    QList<RIGA_ACCONTO> righe;
    for (const ACCONTO_PRENOTANTE &a : acconti)
        righe.append({a.CODICE, a.DATA_VERSAMENTO, a.IMPORTO, false});
    m_acconti->sincronizza(righe);
    // Grid and balance are shown only when the pupil has deposits.
    ui->DBG_ACCONTI->setVisible(!acconti.isEmpty());
    ui->LBL_SALDO_ACCONTO->setVisible(!acconti.isEmpty());
    ui->LBL_SALDO_ACCONTO->setText(
        QStringLiteral("Acconto a SALDO : %1")
            .arg(mostraDecimale(SALDO_ACCONTO_PRENOTANTE(m_accontoVersato, acconti), 2)));
}

void TFRM_PRENOTAZIONI::NUOVO_ACCONTOClick()
{
    if (alunnoCorrente() == 0)
        return;
    QTableView *g = ui->DBG_ACCONTI;
    // A new row has code 0 (never stored), today's date and no amount, and is marked changed so it
    // is saved; it goes first and its amount cell opens for typing.
    m_acconti->inserisci(0, {0, OGGI_PRENOTAZIONI(), std::nullopt, true});
    g->show();
    g->setCurrentIndex(m_acconti->index(0, 1));
    g->edit(m_acconti->index(0, 1));
}

void TFRM_PRENOTAZIONI::SALVA_ACCONTOClick()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0)
        return;
    QTableView *g = ui->DBG_ACCONTI;
    // The cell being typed in counts as typed: leaving it commits the editor.
    const QModelIndex corrente = g->currentIndex();
    // Clearing and restoring the current index ends any open editor, so the text being typed
    // reaches the model before the rows are read.
    g->setCurrentIndex(QModelIndex());
    g->setCurrentIndex(corrente);
    QVector<ACCONTO_PRENOTANTE> righe;
    for (int r = 0; r < m_acconti->rowCount(); ++r) {
        const RIGA_ACCONTO &riga = m_acconti->riga(r);
        if (!riga.modificata)
            continue;
        ACCONTO_PRENOTANTE a;
        a.CODICE = riga.codice;
        // Each changed row is checked again from text: the date as dd/MM/yyyy and the amount with
        // 2 decimals.
        const QString errore = LEGGI_ACCONTO_DIGITATO(
            giorno(riga.data), riga.importo ? mostraDecimale(*riga.importo, 2) : QString(), a);
        // The first row in error is selected and warned about, and nothing is saved, rows already
        // checked included.
        if (!errore.isEmpty()) {
            g->setCurrentIndex(m_acconti->index(r, 0));
            NOTIFICA().warning(errore);
            return;
        }
        righe << a;
    }
    // No changed row, no write.
    if (righe.isEmpty())
        return;
    try {
        SALVA_ACCONTI_PRENOTANTE(archivio(), alunno, righe);
    } catch (const db::DbError &e) {
        // Only a conflict is handled here; any other database error goes to the caller.
        if (!e.isConflict())
            throw;
        NOTIFICA().warning(db::conflictMessage()); // nothing written: the rows as stored
    }
    // The rows are read again after a save or a conflict, which also discards what was typed.
    mostraAcconti(alunno);
}

void TFRM_PRENOTAZIONI::ELIMINA_ACCONTOClick()
{
    const int alunno = alunnoCorrente();
    QTableView *g = ui->DBG_ACCONTI;
    const int r = g->currentIndex().row();
    if (alunno == 0 || r < 0 || r >= m_acconti->rowCount())
        return;
    const RIGA_ACCONTO riga = m_acconti->riga(r);
    // A row never stored is only taken off the grid; the grid hides when it is left empty.
    if (riga.codice == 0) { // never stored
        m_acconti->rimuovi(r);
        g->setVisible(m_acconti->rowCount() > 0);
        return;
    }
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi eliminare l'acconto del ") + giorno(riga.data) +
                            QStringLiteral(" ?")))
        return;
    // The delete gets the row as it was read; a row not found in m_accontiLetti carries only its
    // code.
    ACCONTO_PRENOTANTE letto;
    letto.CODICE = riga.codice;
    for (const ACCONTO_PRENOTANTE &a : std::as_const(m_accontiLetti))
        if (a.CODICE == riga.codice)
            letto = a;
    // Deleted or changed elsewhere since it was read: nothing deleted here, the rows as stored.
    if (!ELIMINA_ACCONTO_PRENOTANTE(archivio(), alunno, letto))
        NOTIFICA().warning(db::conflictMessage());
    mostraAcconti(alunno);
}

void TFRM_PRENOTAZIONI::ANNULLA_ACCONTOClick()
{
    // Reading the deposits again discards every row typed and not saved.
    if (const int alunno = alunnoCorrente())
        mostraAcconti(alunno);
}

// --- Subjects -----------------------------------------------------------------------------

void TFRM_PRENOTAZIONI::mostraMaterie(int alunno)
{
    // The grid is synced with the pupil's subjects as stored.
    m_materie->sincronizza(MATERIE_PRENOTANTE(archivio(), alunno));
}

void TFRM_PRENOTAZIONI::AGGIUNGI_MATERIAClick()
{
    const int alunno = alunnoCorrente();
    if (alunno == 0 || ui->CB_MATERIA->currentIndex() < 0)
        return;
    // AGGIUNGI_MATERIA_PRENOTANTE returns false for a subject the pupil already has; the grid is
    // left as it is then.
    bool aggiunta = false;
    try {
        aggiunta = AGGIUNGI_MATERIA_PRENOTANTE(archivio(), alunno, ui->CB_MATERIA->currentData().toInt());
    } catch (const db::DbError &e) {
        // Only a conflict is handled here; any other database error goes to the caller.
        if (!e.isConflict())
            throw;
        NOTIFICA().warning(db::conflictMessage()); // the pupil is gone: nothing written
        mostraMaterie(alunno);
        return;
    }
    if (!aggiunta) {
        NOTIFICA().warning(QStringLiteral("Materia già presente per l'alunno."));
        return;
    }
    mostraMaterie(alunno);
}

void TFRM_PRENOTAZIONI::ELIMINA_MATERIAClick()
{
    const int alunno = alunnoCorrente();
    const int r = ui->DBG_MATERIA->currentIndex().row();
    if (alunno == 0 || r < 0 || r >= m_materie->rowCount())
        return;
    const MATERIA_PRENOTANTE materia = m_materie->riga(r);
    if (!NOTIFICA().confirm(QStringLiteral("Eliminazione ") + materia.DESCRSUBCAT + QStringLiteral(" ?")))
        return;
    // The subject is deleted by its code after confirmation and the list is read again.
    ELIMINA_MATERIA_PRENOTANTE(archivio(), alunno, materia.CODICE);
    mostraMaterie(alunno);
}
