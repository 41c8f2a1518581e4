/*
 * Runs one pupil's reservation card. APRI_PRENOTAZIONE loads a SchedaPrenotazione into m_scheda,
 * and the titles grid model m_libri mirrors m_scheda.righe. Every action changes m_scheda first
 * and then calls mostraGriglia and mostraTotali, while an edit typed in the grid flows back into
 * m_scheda through dataChanged. A separate deposits window reads and writes the pupil's stored
 * deposits and keeps the rows as read, so a change made elsewhere shows up as a conflict.
 * BT_SALVAClick writes the card once and closes it, reject asks before an unsaved close, and sizes
 * and tool-window positions are kept in the registry.
 */
#include "reservations/forms/reservation_card_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "core/records/records.h"
#include "core/services/siblings.h"
#include "core/shell/main_window.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/article_search.h"
#include "platform/db/database.h"
#include "reservations/forms/reassignment_form.h"
#include "reservations/forms/reservation_slips_print.h"
#include "reservations/forms/title_stock_popup.h"
#include "reservations/receipt_file.h"
#include "reservations/replanning.h"
#include "reservations/reservation_slips.h"
#include "reservations/sms_notice.h"
#include "schools/class_description.h"
#include "schools/forms/school_windows.h"
#include "ui_reservation_card_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace
{

QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

QString numero(double v)
{
    return mostraDecimale(v, 0, 3);
}

// Delphi colours ($00BBGGRR).
QColor coloreDelphi(int c)
{
    // Red is the low byte, green the next and blue the third: 0x112233 gives red 0x33, green 0x22
    // and blue 0x11.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int leggiIntero(const QString &nome, int predefinito)
{
    QVariant v;
    // The default is used when nothing can be read or the value is not valid: with nothing stored,
    // the card opens 763 wide.
    return LEGGI_REGISTRO(RegKeys::Trevandola, nome, REG_INTERO, v) && v.isValid() ? v.toInt() : predefinito;
}

void scriviIntero(const QString &nome, int valore)
{
    SCRIVI_REGISTRO(RegKeys::Trevandola, nome, REG_INTERO, valore);
}

// Headings by column number, 17 in all and in step with kLarghezze; an empty entry leaves its
// column unlabelled.
const QStringList kTitoli{QString(),
                          QStringLiteral("Titolo"),
                          QStringLiteral("Casa editrice"),
                          QStringLiteral("Q.tà [P]"),
                          QStringLiteral("Q.tà [R]"),
                          QStringLiteral("Q.tà [D]"),
                          QString(),
                          QString(),
                          QStringLiteral("Prezzo"),
                          QString(),
                          QStringLiteral("Note"),
                          QStringLiteral("Comune"),
                          QString(),
                          QStringLiteral("Materia"),
                          QStringLiteral("Q.tà"),
                          QStringLiteral("C"),
                          QStringLiteral("U")};
// Starting widths by column; a width of 0 keeps that column hidden (see costruisciGrigliaLibri).
const int kLarghezze[] = {0, 270, 135, 35, 35, 35, 20, 0, 35, 0, 65, 50, 0, 140, 35, 15, 15};

using RigaLibro = RIGA_SCHEDA_PRENOTAZIONE;

// The 17 columns of the titles grid, at the numbers the card uses; only the booked copies (3)
// are edited in place.
QList<griglia::Colonna<RigaLibro>> colonneLibri()
{
    using griglia::Tipo;
    // Each helper turns a pointer to a field into a getter, so one lambda serves every column of
    // that type.
    const auto testo = [](QString RigaLibro::*campo) {
        return [campo](const RigaLibro &r) { return QVariant(r.*campo); };
    };
    const auto intero = [](int RigaLibro::*campo) {
        return [campo](const RigaLibro &r) { return QVariant(r.*campo); };
    };
    const auto quantita = [](double RigaLibro::*campo) {
        return [campo](const RigaLibro &r) { return QVariant(r.*campo); };
    };
    // shown only above 0
    const auto seMaggiore = [](double RigaLibro::*campo) {
        // A GIACENZA of 2 shows as numero(2); 0 or less leaves the cell empty.
        return [campo](const RigaLibro &r) { return r.*campo > 0 ? numero(r.*campo) : QString(); };
    };
    QList<griglia::Colonna<RigaLibro>> c = {
        {kTitoli[0], Tipo::Codice, intero(&RigaLibro::LIBRO)},
        {kTitoli[1], Tipo::Testo, testo(&RigaLibro::TITOLO)},
        {kTitoli[2], Tipo::Testo, testo(&RigaLibro::EDITORE)},
        {kTitoli[3],
         Tipo::Quantita,
         quantita(&RigaLibro::QTA),
         {},
         [](RigaLibro &r, const QVariant &v) {
             // A cleared or negative booked quantity is refused with a warning and the row's QTA
             // is not touched; any other number is taken as typed, fractions included.
             if (v.isNull() || v.toDouble() < 0) {
                 NOTIFICA().warning(QStringLiteral("Quantità non valida"));
                 return false;
             }
             r.QTA = v.toDouble();
             return true;
         },
         3},
        {kTitoli[4], Tipo::Testo, testo(&RigaLibro::QTA_RIT)},
        {kTitoli[5], Tipo::Quantita, quantita(&RigaLibro::QTA_D), {}, {}, 3},
        {kTitoli[6], Tipo::Testo, testo(&RigaLibro::STATO)},
        {kTitoli[7], Tipo::Intero, intero(&RigaLibro::TIPO)},
        {kTitoli[8], Tipo::Importo, quantita(&RigaLibro::PREZZO),
         [](const RigaLibro &r) { return importo(r.PREZZO); }},
        {kTitoli[9], Tipo::Intero, intero(&RigaLibro::RIF_LISTA)},
        {kTitoli[10], Tipo::Testo, testo(&RigaLibro::NOTA)},
        {kTitoli[11], Tipo::Testo, testo(&RigaLibro::COMUNE)},
        {kTitoli[12], Tipo::Quantita, quantita(&RigaLibro::CONSEGNATI), {}, {}, 3},
        {kTitoli[13], Tipo::Testo, testo(&RigaLibro::MATERIA)},
        {kTitoli[14],
         Tipo::Quantita,
         quantita(&RigaLibro::GIACENZA),
         seMaggiore(&RigaLibro::GIACENZA),
         {},
         3},
        {kTitoli[15], Tipo::Testo, testo(&RigaLibro::COPERTINA)},
        {kTitoli[16], Tipo::Quantita, quantita(&RigaLibro::USATI), seMaggiore(&RigaLibro::USATI), {}, 3},
    };
    // the codes and kinds as the card showed them, left-aligned
    for (const int i : {0, 7, 9})
        c[i].allineamento = Qt::AlignLeft;
    return c;
}

QColor sfondoLibro(const RigaLibro &r)
{
    // The first match wins. An arrived row (PR) is cyan and a TR row grey even when booked, and a
    // booked row beats its kind. Kind 1 is yellow, kind 2 the other colour, and anything else is
    // white. coloraLegenda paints the legend with the same colours, so the two change together.
    if (r.STATO == QLatin1String("PR"))
        return Qt::cyan;
    if (r.STATO == QLatin1String("TR"))
        return QColor(192, 192, 192);
    if (r.prenotata())
        return coloreDelphi(8454016);
    if (r.TIPO == 1)
        return Qt::yellow;
    if (r.TIPO == 2)
        return coloreDelphi(8421631);
    return Qt::white;
}

} // namespace

// The card counts as new for a pupil with no reservations yet; the return says whether it was
// saved.
bool APRI_PRENOTAZIONE(QWidget *parent, int alunno, int classe)
{
    TFRM_PRENOTAZIONE scheda(parent);
    scheda.CODICE_ALUNNO = alunno;
    scheda.CLASSE = classe;
    scheda.FLAG = 1;
    scheda.NUOVA = !ALUNNO_HA_PRENOTAZIONI(archivio(), alunno);
    scheda.exec();
    return scheda.SALVATA;
}

TFRM_PRENOTAZIONE::TFRM_PRENOTAZIONE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_PRENOTAZIONE>())
{
    ui->setupUi(this);
    // The size key is spelled HEIGTH both here and in resizeEvent, so the stored height is found
    // again.
    resize(leggiIntero(QStringLiteral("FRM_PRENOTAZIONE_WIDTH"), 763),
           leggiIntero(QStringLiteral("FRM_PRENOTAZIONE_HEIGTH"), 458));

    ui->L_NOMINATIVO->setMinimumWidth(380);
    ui->L_SCUOLA->setMinimumWidth(420);
    ui->ED_ACCONTO->setMaximumWidth(90);
    ui->L_CODICE->setMinimumWidth(120);
    costruisciGrigliaLibri();
    coloraLegenda();
    costruisciMenu();
    collegaComandi();
    costruisciAcconti();

    // Tool windows.
    for (QWidget *w : {ui->TW_TOTALI, ui->TW_CB, ui->TW_ACCONTI, ui->TW_SEZIONI}) {
        // Qt::Tool makes each panel a floating tool window owned by the card; the filter records
        // where the clerk moves them.
        w->setParent(this, Qt::Tool);
        w->installEventFilter(this);
    }
    ui->TW_TOTALI->move(leggiIntero(QStringLiteral("TW_TOTALI_LEFT"), 450),
                        leggiIntero(QStringLiteral("TW_TOTALI_TOP"), 550));
    ui->TW_CB->move(leggiIntero(QStringLiteral("TW_CB_LEFT"), 10),
                    leggiIntero(QStringLiteral("TW_CB_TOP"), 10));
    // A double click on the deliverable quantity writes the receipt (see eventFilter).
    ui->L_CONSEGNABILE_Q->installEventFilter(this);
    // The SMS button shows only when PROGRAMMA_FRATELLO finds a path for the SMS program.
    ui->BT_SMS->setVisible(!PROGRAMMA_FRATELLO(QStringLiteral("ZUP_HTTP.exe")).isEmpty());
}

// The titles grid: its model, its columns, an edit or a click on a row.
void TFRM_PRENOTAZIONE::costruisciGrigliaLibri()
{
    QTableView *g = ui->SG_LIBRI;
    m_libri = new griglia::ModelloGriglia<RIGA_SCHEDA_PRENOTAZIONE>(this);
    m_libri->impostaColonne(colonneLibri());
    m_libri->sfondo = sfondoLibro;
    // A booked row is struck through when QTA_RIT is filled in and ritirati() equals QTA, for
    // instance 2 booked and 2 withdrawn.
    m_libri->barrata = [](const RigaLibro &r) {
        return r.prenotata() && !r.QTA_RIT.isEmpty() && r.ritirati() == r.QTA;
    };
    g->setModel(m_libri);
    griglia::installaDelegati(g);
    for (int c = 0; c < 17; ++c) {
        g->setColumnWidth(c, kLarghezze[c]);
        // Column 16, the used copies, is also hidden when used stock is not managed.
        g->setColumnHidden(c, kLarghezze[c] == 0 || (c == 16 && !GESTIONE_USATO));
    }
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->installEventFilter(this);
    // an edit of the booked copies goes back to the card
    connect(m_libri, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &da, const QModelIndex &a) {
                // sincronizza itself raises dataChanged; without this flag a reload would copy the
                // model's rows back over m_scheda while m_scheda is being shown.
                if (m_riempimento)
                    return;
                // Only rows that exist in m_scheda are copied back, one for one by row number.
                for (int r = da.row(); r <= a.row() && r < m_scheda.righe.size(); ++r)
                    m_scheda.righe[r] = m_libri->riga(r);
                mostraTotali();
            });
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        // A double click on any other column toggles that row's cover flag through
        // alternaCopertina, then redraws grid and totals.
        if (i.column() == 3 || i.row() >= m_scheda.righe.size())
            return; // the booked copies are edited in place
        m_scheda.alternaCopertina(i.row());
        mostraGriglia();
        mostraTotali();
    });
    connect(g, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const int riga = i.row();
        if (!ui->CB_SITUAZIONE->isChecked() || riga < 0 || riga >= m_scheda.righe.size())
            return;
        ESEGUI_PROTETTO([this, riga] {
            // The stock popup is created on the first click with CB_SITUAZIONE ticked and is
            // reused for every later title.
            if (!FRM_STATARTICOLO)
                FRM_STATARTICOLO = new TFRM_STATARTICOLO(this);
            FRM_STATARTICOLO->MOSTRA_STATO_TITOLO(m_scheda.righe[riga].LIBRO,
                                                  QStringLiteral("-> ") + m_scheda.righe[riga].TITOLO);
            FRM_STATARTICOLO->show();
        });
    });
}

// The legend's colours, those of the grid's rows.
void TFRM_PRENOTAZIONE::coloraLegenda()
{
    const auto colora = [](QLabel *l, const QColor &c) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        l->setPalette(p);
    };
    colora(ui->lbl_ADOTTATO, Qt::white);
    colora(ui->lbl_POSSEDUTO, Qt::yellow);
    colora(ui->lbl_FACOLTATIVO, coloreDelphi(8421631));
    colora(ui->lbl_PRENOTATO, coloreDelphi(8454016));
    colora(ui->lbl_RITIRATO, QColor(192, 192, 192));
    colora(ui->lbl_ARRIVATO, Qt::cyan);
}

// The card's menu and the grid's context menu.
void TFRM_PRENOTAZIONE::costruisciMenu()
{
    QTableView *g = ui->SG_LIBRI;
    QMenu *menu = ui->MainMenu1->addMenu(QStringLiteral("&Prenotazione"));
    QAction *comuni = menu->addAction(QStringLiteral("Prenota solo i libri adottati comuni in più sez."));
    comuni->setShortcut(Qt::Key_F2);
    connect(comuni, &QAction::triggered, this, &TFRM_PRENOTAZIONE::PRENOTA_COMUNI);
    QAction *adottati = menu->addAction(QStringLiteral("Prenota tutti libri adottati"));
    adottati->setShortcut(Qt::Key_F4);
    connect(adottati, &QAction::triggered, this, &TFRM_PRENOTAZIONE::PRENOTA_ADOTTATI);
    QMenu *popup = new QMenu(this);
    popup->addAction(QStringLiteral("Scheda Libro"), this, &TFRM_PRENOTAZIONE::BT_SCHEDALIBROClick);
    popup->addAction(QStringLiteral("Situazione Prenot./Classi"), this,
                     &TFRM_PRENOTAZIONE::BT_SITUAZIONEClick);
    popup->addAction(QStringLiteral("Stampa consegna"), this, &TFRM_PRENOTAZIONE::BT_STAMPACONSEGNAClick);
    popup->addAction(QStringLiteral("Salva Prenotazione"), this, &TFRM_PRENOTAZIONE::BT_SALVAClick);
    popup->addAction(QStringLiteral("Esci Prenotazione"), this, &TFRM_PRENOTAZIONE::BT_ANNULLAClick);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, so the viewport maps it to the screen.
    connect(g, &QWidget::customContextMenuRequested, this,
            [g, popup](const QPoint &p) { popup->popup(g->viewport()->mapToGlobal(p)); });
}

// Keys, buttons and fields to their handlers.
void TFRM_PRENOTAZIONE::collegaComandi()
{
    // Window-wide keys; each handler, like each button below, runs inside ESEGUI_PROTETTO.
    const auto tasto = [this](const QKeySequence &k, void (TFRM_PRENOTAZIONE::*slot)()) {
        auto *s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this,
                [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); });
    };
    tasto(QKeySequence(Qt::Key_F8), &TFRM_PRENOTAZIONE::BT_STAMPACONSEGNAClick);
    tasto(QKeySequence(Qt::Key_F10), &TFRM_PRENOTAZIONE::BT_SALVAClick);
    tasto(QKeySequence(Qt::CTRL | Qt::Key_T), &TFRM_PRENOTAZIONE::BT_TOTALIClick);
    tasto(QKeySequence(Qt::CTRL | Qt::Key_C), &TFRM_PRENOTAZIONE::BT_CONSEGNATUTTIClick);
    tasto(QKeySequence(Qt::CTRL | Qt::Key_S), &TFRM_PRENOTAZIONE::BT_SCALAACCONTOClick);

    const auto bottone = [this](QPushButton *b, void (TFRM_PRENOTAZIONE::*slot)()) {
        connect(b, &QPushButton::clicked, this,
                [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); });
    };
    bottone(ui->BT_SCHEDALIBRO, &TFRM_PRENOTAZIONE::BT_SCHEDALIBROClick);
    bottone(ui->BT_SITUAZIONE, &TFRM_PRENOTAZIONE::BT_SITUAZIONEClick);
    bottone(ui->BT_COMPAGNI, &TFRM_PRENOTAZIONE::BT_COMPAGNIClick);
    bottone(ui->BT_EXTRALISTA, &TFRM_PRENOTAZIONE::BT_EXTRALISTAClick);
    bottone(ui->BT_CAMBIOSEZIONE, &TFRM_PRENOTAZIONE::BT_CAMBIOSEZIONEClick);
    bottone(ui->BT_ESEGUI_CAMBIO, &TFRM_PRENOTAZIONE::BT_ESEGUI_CAMBIOClick);
    bottone(ui->BT_RIASSEGNA, &TFRM_PRENOTAZIONE::BT_RIASSEGNAClick);
    bottone(ui->BT_TOTALI, &TFRM_PRENOTAZIONE::BT_TOTALIClick);
    bottone(ui->BT_CONSEGNATUTTI, &TFRM_PRENOTAZIONE::BT_CONSEGNATUTTIClick);
    bottone(ui->BT_SCALAACCONTO, &TFRM_PRENOTAZIONE::BT_SCALAACCONTOClick);
    bottone(ui->BT_STAMPACONSEGNA, &TFRM_PRENOTAZIONE::BT_STAMPACONSEGNAClick);
    bottone(ui->BT_SMS, &TFRM_PRENOTAZIONE::BT_SMSClick);
    bottone(ui->BT_SALVA, &TFRM_PRENOTAZIONE::BT_SALVAClick);
    bottone(ui->BT_ANNULLA, &TFRM_PRENOTAZIONE::BT_ANNULLAClick);
    bottone(ui->BT_CODICEBARRE, &TFRM_PRENOTAZIONE::BT_CODICEBARREClick);
    bottone(ui->BT_SCALA, &TFRM_PRENOTAZIONE::BT_SCALAClick);
    // A scanner types the code and Enter, as the clerk would.
    connect(ui->ED_CODICEBARRE, &QLineEdit::returnPressed, this,
            [this] { ESEGUI_PROTETTO([this] { BT_CODICEBARREClick(); }); });
    connect(ui->CB_COPERTINARE, &QCheckBox::clicked, this, &TFRM_PRENOTAZIONE::CB_COPERTINAREClick);
    preparaCampoDecimale(ui->ED_ACCONTO, ui->L_ACCONTO->text());
    connect(ui->ED_ACCONTO, &QLineEdit::editingFinished, this, [this] {
        // Text that does not convert gives a warning and leaves the deposit as it was; the totals
        // are redrawn either way.
        try {
            m_scheda.SCU_ACCONTO_L = leggiCampo(ui->ED_ACCONTO, 0.0);
        } catch (const ErroreConversione &e) {
            NOTIFICA().warning(e.messaggio());
        }
        mostraTotali();
    });
    // The date goes straight into m_scheda; BT_SALVAClick reads the field again before saving.
    connect(ui->DT_DATA, &CampoData::dateChanged, this, [this](const QDate &d) { m_scheda.DATA = d; });
}

// The deposits window: its grid and its buttons.
void TFRM_PRENOTAZIONE::costruisciAcconti()
{
    {
        using griglia::Tipo;
        using R = RIGA_ACCONTO;
        m_acconti = new griglia::ModelloGriglia<R>(this);
        m_acconti->impostaColonne({
            {QStringLiteral("DATA_VERSAMENTO"),
             Tipo::Data,
             [](const R &a) { return QVariant(a.DATA_VERSAMENTO); },
             {},
             [](R &a, const QVariant &v) {
                 a.DATA_VERSAMENTO = v.toDate();
                 return true;
             }},
            {QStringLiteral("IMPORTO"),
             Tipo::Importo,
             [](const R &a) { return QVariant(a.IMPORTO); },
             {},
             [](R &a, const QVariant &v) {
                 // A cleared amount is stored as 0.
                 a.IMPORTO = v.isNull() ? 0 : v.value<double>();
                 return true;
             }},
            {QStringLiteral("FLAG"),
             Tipo::Intero,
             [](const R &a) { return QVariant(a.FLAG); },
             {},
             [](R &a, const QVariant &v) {
                 a.FLAG = v.toInt();
                 return true;
             }},
        });
        ui->DBG_ACCONTI->setModel(m_acconti);
        griglia::installaDelegati(ui->DBG_ACCONTI);
    }
    ui->DBG_ACCONTI->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->DBG_ACCONTI->verticalHeader()->hide();
    connect(ui->BT_ACC_NUOVO, &QPushButton::clicked, this, [this] {
        m_acconti->aggiungi(RIGA_ACCONTO());
        // The new row exists only in the grid until BT_ACC_SALVA writes it; a reload drops it.
        ui->DBG_ACCONTI->setCurrentIndex(m_acconti->index(m_acconti->rowCount() - 1, 0));
    });
    connect(ui->BT_ACC_SALVA, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { salvaAcconto(); }); });
    connect(ui->BT_ACC_ELIMINA, &QPushButton::clicked, this, [this] {
        ESEGUI_PROTETTO([this] {
            const int r = ui->DBG_ACCONTI->currentIndex().row();
            // A row with code 0 has never been stored, so only the grid is reloaded.
            if (r >= 0 && r < m_acconti->rowCount() && m_acconti->riga(r).CODICE != 0) {
                const RIGA_ACCONTO letta = accontoLetto(m_acconti->riga(r).CODICE);
                // Gone or changed elsewhere since it was read: nothing deleted, the rows as stored.
                if (!ELIMINA_ACCONTO(archivio(), CODICE_ALUNNO, letta))
                    NOTIFICA().warning(db::conflictMessage());
            }
            MOSTRA_ACCONTI();
        });
    });
    connect(ui->BT_ACC_ANNULLA, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { MOSTRA_ACCONTI(); }); });
}

TFRM_PRENOTAZIONE::~TFRM_PRENOTAZIONE() = default;

void TFRM_PRENOTAZIONE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The load runs from a timer after the dialog is shown; m_aperta, tested again when the timer
    // fires, keeps it to a single load.
    if (!m_aperta)
        QTimer::singleShot(500, this, [this] {
            if (!m_aperta)
                ESEGUI_PROTETTO([this] { APRI_PRENOTAZIONE(); });
        });
}

void TFRM_PRENOTAZIONE::APRI_PRENOTAZIONE()
{
    // Set first, so a pending timer finds the card already open and does nothing.
    m_aperta = true;
    CursoreAttesa clessidra;
    // A fresh card each time: reopening after a conflict drops every unsaved change.
    m_scheda = SchedaPrenotazione();
    m_scheda.ALUNNO = CODICE_ALUNNO;
    m_scheda.CLASSE = CLASSE;
    m_scheda.NUOVA = NUOVA;
    m_scheda.APRI(archivio(), GESTIONE_USATO);
    // APRI may settle the class, and the rest of the window uses the class it settled on.
    CLASSE = m_scheda.CLASSE;

    QString nominativo = m_scheda.COGNOME + QLatin1Char(' ') + m_scheda.NOME;
    // Surname, a space and the name, followed by the phone in brackets only when the phone is not
    // blank.
    if (!m_scheda.TEL.trimmed().isEmpty())
        nominativo += QStringLiteral(" [Tel. ") + m_scheda.TEL + QStringLiteral(" ]");
    ui->L_NOMINATIVO->setText(nominativo);
    {
        // The blocker keeps the load from raising dateChanged.
        const QSignalBlocker b(ui->DT_DATA);
        ui->DT_DATA->setDate(m_scheda.DATA);
    }
    {
        QueryTempo query;
        QString classe;
        DESCRIVI_CLASSE(*query, CLASSE, classe);
        ui->L_SCUOLA->setText(classe);
    }
    // Pupil, class and school as four digits each: pupil 57, class 3 and school 12 give
    // 0057.0003.0012.
    ui->L_CODICE->setText(QString::number(CODICE_ALUNNO).rightJustified(4, QLatin1Char('0')) +
                          QLatin1Char('.') + QString::number(CLASSE).rightJustified(4, QLatin1Char('0')) +
                          QLatin1Char('.') +
                          QString::number(m_scheda.SCUOLA).rightJustified(4, QLatin1Char('0')));
    ui->CB_COPERTINARE->setChecked(m_scheda.FLAG_COLIBRI == 1);
    mostraCampo(ui->ED_ACCONTO, m_scheda.SCU_ACCONTO_L, 2, 2);
    mostraGriglia();
    QVariant visibile;
    // The totals window and the deposit field are never shown together; the choice read here is
    // the one BT_TOTALIClick stores.
    const bool totali =
        LEGGI_REGISTRO(RegKeys::Trevandola, QStringLiteral("TW_TOTALI_VISIBLE"), REG_BOOLEANO, visibile) &&
        visibile.toBool();
    ui->TW_TOTALI->setVisible(totali);
    ui->L_ACCONTO->setVisible(!totali);
    ui->ED_ACCONTO->setVisible(!totali);
    mostraTotali();
    // The deposits window opens by itself only for a pupil who already has deposits.
    if (m_scheda.acconti > 0)
        MOSTRA_ACCONTI();
    // In barcode mode the scanner window comes forward with the focus in its field, ready for the
    // first scan.
    if (IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S")) {
        ui->TW_CB->show();
        ui->TW_CB->activateWindow();
        ui->ED_CODICEBARRE->setFocus();
    } else {
        ui->TW_CB->hide();
    }
}

void TFRM_PRENOTAZIONE::mostraGriglia()
{
    // only the rows that changed are repainted
    m_riempimento = true;
    m_libri->sincronizza(m_scheda.righe);
    m_riempimento = false;
    adattaColonne();
}

// The short columns (quantities, price, town, stock) widen to their heading and values; title,
// publisher and subject keep their width.
void TFRM_PRENOTAZIONE::adattaColonne()
{
    QTableView *g = ui->SG_LIBRI;
    for (int c = 0; c < m_libri->columnCount(); ++c) {
        // Each short column takes the widest of its starting width, its contents and its heading:
        // 35, 48 and 52 give 52.
        if (g->isColumnHidden(c) || c == 1 || c == 2 || c == 13)
            continue;
        g->setColumnWidth(c,
                          std::max({kLarghezze[c], static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c),
                                    g->horizontalHeader()->sectionSizeHint(c)}));
    }
}

void TFRM_PRENOTAZIONE::mostraTotali()
{
    const TOTALI_PRENOTAZIONE t = m_scheda.totali();
    ui->L_PRENOTATO_Q->setText(numero(t.prenotatoQta));
    ui->L_PRENOTATO->setText(importo(t.prenotatoImporto));
    ui->L_CONSEGNA_Q->setText(numero(t.consegnaQta));
    ui->L_CONSEGNA->setText(importo(t.consegnaImporto));
    ui->L_RITIRATO_Q->setText(numero(t.ritiratoQta));
    ui->L_RITIRATO->setText(importo(t.ritiratoImporto));
    ui->L_CONSEGNABILE_Q->setText(numero(t.consegnabileQta));
    ui->L_CONSEGNABILE->setText(importo(t.consegnabileImporto));
    ui->L_SALDOLISTA_Q->setText(numero(t.saldoListaQta));
    ui->L_SALDOLISTA->setText(importo(t.saldoListaImporto));
    // With stored deposits, the card's deposit is labelled as the initial one.
    ui->lbl_ACCONTO->setText(m_scheda.acconti > 0 ? QStringLiteral("Acconto iniziale :")
                                                  : QStringLiteral("Acconto :"));
    ui->L_ACCONTO->setText(ui->lbl_ACCONTO->text());
    ui->L_ACCONTO_INIZIALE->setText(importo(m_scheda.SCU_ACCONTO_L));
    ui->L_ACCONTO_SALDO->setText(importo(t.accontoResiduo));
    ui->L_SALDO->setText(importo(t.saldo));
}

int TFRM_PRENOTAZIONE::rigaCorrente() const
{
    const int r = ui->SG_LIBRI->currentIndex().row();
    // -1 stands for no usable row, so callers need only test for a negative value.
    return r >= 0 && r < m_scheda.righe.size() ? r : -1;
}

bool TFRM_PRENOTAZIONE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->SG_LIBRI && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // The F keys are consumed so the grid does not act on them too. Any other key passes on,
        // and the totals are redrawn from a zero-delay timer that runs after the grid has handled
        // the key.
        if (tasto == Qt::Key_F3 || tasto == Qt::Key_F5 || tasto == Qt::Key_F6 || tasto == Qt::Key_F7 ||
            tasto == Qt::Key_F11) {
            ESEGUI_PROTETTO([this, tasto] { SG_LIBRIKey(tasto); });
            return true;
        }
        // Every key in the grid recomputes the totals.
        QTimer::singleShot(0, this, [this] { mostraTotali(); });
    }
    if (oggetto == ui->L_CONSEGNABILE_Q && evento->type() == QEvent::MouseButtonDblClick) {
        ESEGUI_PROTETTO([this] { SCRIVI_SCONTRINO_ORA(); });
        return true;
    }
    // The constructor moves the tool windows before the card is visible; testing visibility keeps
    // those moves from being stored back.
    if (isVisible() && evento->type() == QEvent::Move) {
        // Tool windows keep their place, once the card is visible.
        if (oggetto == ui->TW_TOTALI) {
            scriviIntero(QStringLiteral("TW_TOTALI_TOP"), ui->TW_TOTALI->y());
            scriviIntero(QStringLiteral("TW_TOTALI_LEFT"), ui->TW_TOTALI->x());
        } else if (oggetto == ui->TW_CB) {
            scriviIntero(QStringLiteral("TW_CB_TOP"), ui->TW_CB->y());
            scriviIntero(QStringLiteral("TW_CB_LEFT"), ui->TW_CB->x());
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_PRENOTAZIONE::resizeEvent(QResizeEvent *evento)
{
    QDialog::resizeEvent(evento);
    // Same rule as for the tool windows: only sizes made while the card is shown are stored.
    if (isVisible()) {
        scriviIntero(QStringLiteral("FRM_PRENOTAZIONE_WIDTH"), width());
        scriviIntero(QStringLiteral("FRM_PRENOTAZIONE_HEIGTH"), height());
    }
}

void TFRM_PRENOTAZIONE::SG_LIBRIKey(int tasto)
{
    const int r = rigaCorrente();
    if (r < 0)
        return;
    switch (tasto) {
    case Qt::Key_F3:
        // F3 and F11 open their own windows and return before the redraw; BT_RIASSEGNAClick
        // redraws for itself.
        BT_SCHEDALIBROClick();
        return;
    case Qt::Key_F5:
        m_scheda.prenota(r);
        break;
    case Qt::Key_F6:
        // Removing a title asks first only on a card that was already stored.
        if (!NUOVA && !NOTIFICA().confirm(
                          QStringLiteral("Sei sicuro di voler togliere il titolo dalla prenotazione ?")))
            return;
        m_scheda.togli(r);
        break;
    case Qt::Key_F7:
        // When consegna answers DaConfermareAnnullo the clerk is asked, and only a yes runs
        // annullaConsegna; either way the row is redrawn.
        if (m_scheda.consegna(r) == ESITO_CONSEGNA::DaConfermareAnnullo &&
            NOTIFICA().confirm(QStringLiteral("Sei sicuro di non volerlo togliere il CONSEGNARE ?")))
            m_scheda.annullaConsegna(r);
        break;
    case Qt::Key_F11:
        BT_RIASSEGNAClick();
        return;
    default:
        return;
    }
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::PRENOTA_COMUNI()
{
    // Both booking commands change only m_scheda; nothing reaches the archive until BT_SALVAClick.
    m_scheda.prenotaComuni();
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::PRENOTA_ADOTTATI()
{
    m_scheda.prenotaAdottati();
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::CB_COPERTINAREClick()
{
    m_scheda.copertinaTutti(ui->CB_COPERTINARE->isChecked());
    mostraGriglia();
}

void TFRM_PRENOTAZIONE::BT_SCHEDALIBROClick()
{
    const int r = rigaCorrente();
    if (r < 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    scheda.APRI_ARTICOLO(m_scheda.righe[r].LIBRO, 1);
    scheda.exec();
}

void TFRM_PRENOTAZIONE::BT_SITUAZIONEClick()
{
    const int r = rigaCorrente();
    if (r >= 0)
        ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, this, m_scheda.righe[r].LIBRO,
                       m_scheda.righe[r].GIACENZA);
}

void TFRM_PRENOTAZIONE::BT_COMPAGNIClick()
{
    ESEGUI_COMANDO(ComandiScuole::COMPAGNI_CLASSE, this, CLASSE, 0);
}

void TFRM_PRENOTAZIONE::BT_EXTRALISTAClick()
{
    TFRM_RICARTVELOCE ricerca(this);
    ricerca.exec();
    // 0 means the search closed without a choice.
    if (ricerca.CODICE_SCELTO == 0)
        return;
    const int r = m_scheda.aggiungiExtraLista(archivio(), ricerca.CODICE_SCELTO);
    mostraGriglia();
    // A negative row from aggiungiExtraLista leaves the current cell where it was; otherwise the
    // title cell of the added row becomes current.
    if (r >= 0)
        ui->SG_LIBRI->setCurrentIndex(m_libri->index(r, 1));
    mostraTotali();
}

void TFRM_PRENOTAZIONE::BT_CAMBIOSEZIONEClick()
{
    // The button toggles the sections window. The list is refilled from the archive each time it
    // opens, and each item carries its class code.
    if (ui->TW_SEZIONI->isVisible()) {
        ui->TW_SEZIONI->hide();
        return;
    }
    ui->Sezioni->clear();
    for (const SEZIONE_ALTERNATIVA &s : SEZIONI_ALTERNATIVE(archivio(), CLASSE)) {
        auto *item = new QListWidgetItem(s.testo, ui->Sezioni);
        item->setData(Qt::UserRole, s.CODICE);
    }
    ui->TW_SEZIONI->show();
}

void TFRM_PRENOTAZIONE::BT_ESEGUI_CAMBIOClick()
{
    QListWidgetItem *item = ui->Sezioni->currentItem();
    if (!item || !NOTIFICA().confirm(QStringLiteral("Sei sicuro di voler cambiare la sezione ?")))
        return;
    const int nuova = item->data(Qt::UserRole).toInt();
    NOTIFICA().information(QStringLiteral("Classe corrente ") + QString::number(CLASSE) +
                           QStringLiteral("-> Classe nuova ") + QString::number(nuova));
    CAMBIA_SEZIONE_PRENOTAZIONI(archivio(), CODICE_ALUNNO, CLASSE, nuova);
}

void TFRM_PRENOTAZIONE::BT_RIASSEGNAClick()
{
    const int r = rigaCorrente();
    if (r < 0)
        return;
    const RIGA_SCHEDA_PRENOTAZIONE &riga = m_scheda.righe[r];
    // Only arrived (PR), P and O rows can be reassigned. For an arrived copy this pupil is the
    // giver and the receiver is chosen in the dialog; otherwise this pupil receives and the giver
    // is chosen.
    const bool arrivato = riga.STATO == QLatin1String("PR");
    if (!arrivato && riga.STATO != QLatin1String("P") && riga.STATO != QLatin1String("O"))
        return;
    TFRM_RIASSEGNAMENTO finestra(this);
    finestra.LIBRO = riga.LIBRO;
    finestra.CEDENTE = arrivato ? CODICE_ALUNNO : 0;
    finestra.RICEVENTE = arrivato ? 0 : CODICE_ALUNNO;
    finestra.AUTOMATICO = false;
    finestra.exec();
    if (!finestra.FATTO)
        return;
    // The row follows what was stored: the receiver now holds the copy, the giver waits again.
    const int stato = STATO_PRENOTAZIONE_ALUNNO(archivio(), CODICE_ALUNNO, riga.LIBRO);
    if (stato == 2)
        m_scheda.riassegnata(r);
    else if (stato == 0)
        m_scheda.righe[r].STATO = QStringLiteral("P");
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::BT_TOTALIClick()
{
    const bool visibile = !ui->TW_TOTALI->isVisible();
    ui->TW_TOTALI->setVisible(visibile);
    ui->L_ACCONTO->setVisible(!visibile);
    ui->ED_ACCONTO->setVisible(!visibile);
    // APRI_PRENOTAZIONE reads this back when the card next opens.
    SCRIVI_REGISTRO(RegKeys::Trevandola, QStringLiteral("TW_TOTALI_VISIBLE"), REG_BOOLEANO, visibile);
}

void TFRM_PRENOTAZIONE::BT_CONSEGNATUTTIClick()
{
    m_scheda.consegnaTutti();
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::BT_SCALAACCONTOClick()
{
    const TOTALI_PRENOTAZIONE t = m_scheda.totali();
    // The clerk starts from the amount PROPOSTA_ACCONTO suggests and may type another; a text that
    // is not a number gives a warning and changes nothing.
    QString valore = numero(PROPOSTA_ACCONTO(m_scheda.SCU_ACCONTO_L, t));
    if (!NOTIFICA().input(QStringLiteral("Importo acconto"), QStringLiteral("Acconto"), valore))
        return;
    const std::optional<double> letto = leggiDecimale(valore);
    if (!letto) {
        NOTIFICA().warning(messaggioNumeroNonValido(QStringLiteral("Acconto")));
        return;
    }
    const double acconto = *letto;
    // The deposits are reloaded first; then the typed amount replaces the initial figure and is
    // checked against the balance before the window hides.
    MOSTRA_ACCONTI();
    ui->L_ACC_INIZIALE->setText(importo(acconto));
    controllaAcconto(acconto);
    ui->TW_ACCONTI->hide();
}

bool TFRM_PRENOTAZIONE::controllaAcconto(double acconto)
{
    const TOTALI_PRENOTAZIONE t = m_scheda.totali();
    // A list balance above the deposit only informs. A balance of 120 against 100 shows the
    // message and leaves the totals as drawn, while 100 against 120 redraws them.
    if (t.saldoListaImporto > acconto) {
        NOTIFICA().information(QStringLiteral("Il saldo è maggiore dell'acconto versato"));
        return false;
    }
    mostraTotali();
    return true;
}

void TFRM_PRENOTAZIONE::MOSTRA_ACCONTI()
{
    // The stored rows are kept in m_accontiLetti. Saves and deletes hand them back through
    // accontoLetto, so a row changed or removed elsewhere since this read is caught.
    m_accontiLetti = LEGGI_ACCONTI(archivio(), CODICE_ALUNNO);
    m_acconti->sincronizza(m_accontiLetti);
    m_scheda.leggiAcconti(archivio());
    mostraAcconti();
    ui->TW_ACCONTI->show();
    // The check uses the remaining deposit once the card has reread its deposits.
    controllaAcconto(m_scheda.totali().accontoResiduo);
}

void TFRM_PRENOTAZIONE::mostraAcconti()
{
    double scalati = 0;
    // With an initial 100 and rows of 30 and 20, the window shows 50 deducted and a balance of 50.
    for (const RIGA_ACCONTO &r : m_acconti->righe())
        scalati += r.IMPORTO;
    ui->L_ACC_INIZIALE->setText(importo(m_scheda.SCU_ACCONTO_L));
    ui->L_ACC_SCALATI->setText(importo(scalati));
    ui->L_ACC_SALDO->setText(importo(m_scheda.SCU_ACCONTO_L - scalati));
}

void TFRM_PRENOTAZIONE::salvaAcconto()
{
    QTableView *g = ui->DBG_ACCONTI;
    // The cell being typed in counts as typed: leaving it commits the editor (the kit's date and
    // amount editors refuse a text that is no date or number).
    const QModelIndex corrente = g->currentIndex();
    g->setCurrentIndex(QModelIndex());
    g->setCurrentIndex(corrente);
    const int r = corrente.row();
    if (r < 0 || r >= m_acconti->rowCount())
        return;
    const RIGA_ACCONTO riga = m_acconti->riga(r);
    const RIGA_ACCONTO letta = accontoLetto(riga.CODICE);
    // A stored row is passed with its copy as read, so a change made elsewhere is detected; a new
    // row, with code 0, has nothing to compare against.
    if (!scriviAcconto(
            [&] { SALVA_ACCONTO(archivio(), CODICE_ALUNNO, riga, riga.CODICE ? &letta : nullptr); }))
        return;
    MOSTRA_ACCONTI();
}

void TFRM_PRENOTAZIONE::BT_SCALAClick()
{
    // The amount deducted is the card's current delivered total.
    if (!scriviAcconto(
            [this] { SCALA_ACCONTO(archivio(), CODICE_ALUNNO, m_scheda.totali().consegnaImporto); }))
        return;
    MOSTRA_ACCONTI();
}

RIGA_ACCONTO TFRM_PRENOTAZIONE::accontoLetto(int codice) const
{
    for (const RIGA_ACCONTO &a : m_accontiLetti)
        if (a.CODICE == codice)
            return a;
    // A code not among the rows read comes back as a row that holds only that code.
    RIGA_ACCONTO a;
    a.CODICE = codice;
    return a;
}

bool TFRM_PRENOTAZIONE::scriviAcconto(const std::function<void()> &scrivi)
{
    try {
        scrivi();
        return true;
    } catch (const db::DbError &e) {
        // Errors other than a conflict go up to the caller unchanged.
        if (!e.isConflict())
            throw;
    }
    // Nothing written: the message, and the pupil's deposits as stored; a pupil gone closes the card.
    NOTIFICA().warning(db::conflictMessage());
    if (!ALUNNO_PRESENTE(archivio(), CODICE_ALUNNO)) {
        // Setting this first lets reject close without asking.
        m_chiusuraConfermata = true;
        reject();
        return false;
    }
    MOSTRA_ACCONTI();
    return false;
}

QString TFRM_PRENOTAZIONE::intestazione() const
{
    return INTESTAZIONE_STPRENOTAZIONE(m_scheda.COGNOME, m_scheda.NOME, m_scheda.SCU_ACCONTO_L, m_scheda.TEL,
                                       m_scheda.DATA);
}

void TFRM_PRENOTAZIONE::BT_STAMPACONSEGNAClick()
{
    // Prints the delivery sheet with the card's header and deposit, without saving the card.
    TFRM_STPRENOTAZIONE_02 stampa;
    stampa.COD_ALUNNO = CODICE_ALUNNO;
    stampa.CLASSE_PRENOTAZIONE = CLASSE;
    stampa.INTESTAZIONE = intestazione();
    stampa.ACCONTO = m_scheda.SCU_ACCONTO_L;
    stampa.Preview();
}

void TFRM_PRENOTAZIONE::BT_SMSClick()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi Inviare SMS ?")))
        return;
    // Only rows in state PR, the copies that arrived, are counted for the message.
    int arrivati = 0;
    for (const RIGA_SCHEDA_PRENOTAZIONE &r : m_scheda.righe)
        if (r.STATO == QLatin1String("PR"))
            ++arrivati;
    const bool inviato = INVIA_SMS_PRENOTAZIONE(archivio(), CODICE_ALUNNO, arrivati);
    NOTIFICA().information(inviato ? QStringLiteral("SMS INVIATO") : QStringLiteral("SMS non inviato"));
}

void TFRM_PRENOTAZIONE::SCRIVI_SCONTRINO_ORA()
{
    SCRIVI_SCONTRINO(m_scheda.Elenco_Carico());
}

void TFRM_PRENOTAZIONE::BT_CODICEBARREClick()
{
    const QString codice = ui->ED_CODICEBARRE->text();
    // The field is cleared and refocused before anything else, so the next scan lands in an empty
    // field even after a blank code.
    ui->ED_CODICEBARRE->clear();
    ui->ED_CODICEBARRE->setFocus();
    if (codice.trimmed().isEmpty())
        return;
    // Each scan changes only m_scheda; the grid and totals are redrawn after every one.
    m_scheda.CONSEGNA_CODICE_A_BARRE(archivio(), codice, GESTIONE_USATO);
    mostraGriglia();
    mostraTotali();
}

void TFRM_PRENOTAZIONE::BT_SALVAClick()
{
    if (SALVATA)
        return; // a card saves once while it is open
    // The date and cover flag are taken from the widgets, not from m_scheda, just before writing.
    m_scheda.DATA = ui->DT_DATA->date();
    m_scheda.FLAG_COLIBRI = ui->CB_COPERTINARE->isChecked() ? 1 : 0;
    try {
        CursoreAttesa clessidra;
        m_scheda.SALVA(archivio());
    } catch (const db::DbError &e) {
        // Another workstation changed the pupil's rows: nothing was written; the card shows
        // them as they are now.
        if (!e.isConflict())
            throw;
        NOTIFICA().warning(e.message());
        if (!ALUNNO_PRESENTE(archivio(), CODICE_ALUNNO)) {
            // The pupil is gone: nothing was written, and the card closes.
            m_chiusuraConfermata = true;
            reject();
            return;
        }
        // Reloading replaces the clerk's changes with the rows as stored; m_aperta is already set,
        // so the reload runs at once.
        APRI_PRENOTAZIONE();
        return;
    }
    // SALVATA is set before printing, so neither a second save nor a close asks again.
    SALVATA = true;
    TFRM_STPRENOTAZIONE stampa;
    stampa.COD_ALUNNO = CODICE_ALUNNO;
    stampa.CLASSE_PRENOTAZIONE = CLASSE;
    stampa.INTESTAZIONE = intestazione();
    stampa.ACCONTO = m_scheda.SCU_ACCONTO_L;
    stampa.Preview();
    // Progress text from the update shows in lbl_Aiuto.
    AGGIORNA_ANNULLATO_CLIENTI(archivio(), CODICE_ALUNNO,
                               [this](int, int, const QString &testo) { ui->lbl_Aiuto->setText(testo); });
    m_chiusuraConfermata = true;
    accept();
}

void TFRM_PRENOTAZIONE::BT_ANNULLAClick()
{
    reject();
}

void TFRM_PRENOTAZIONE::reject()
{
    // Escape also arrives here. The question is skipped once the card is saved or a close was
    // already confirmed, and a no keeps the card open.
    if (!m_chiusuraConfermata && !SALVATA &&
        !NOTIFICA().confirm(QStringLiteral("Vuoi uscire dalla finestra senza salvare ?")))
        return;
    m_chiusuraConfermata = true;
    QDialog::reject();
}
