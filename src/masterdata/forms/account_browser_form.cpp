/*
 * Provides the list window for one kind of account: a search form, a grid of results, and commands
 * on the selected account; some installations add tabs for a distributor's books and for loading
 * their arrivals. The constructor builds the grid models, buttons, menus and print window, adapts
 * what shows to the kind and installation, and fills the combos; the first show runs a search.
 * SB_TROVAClick fills Q_ANAGRAFICHE, then mostraRisultato and rigaCambiata copy the selected row
 * into the shared ANAGRAFICA_CORRENTE record, which the handlers fill further before running
 * registered commands. codiceCorrente moves Q_ANAGRAFICHE to the grid's current row, so handlers
 * call it before reading fields. The book tabs fill Q_LIBRI; CARICA_ARRIVO records an arrival and
 * lists the resulting reservations in ELENCO_ARRIVI, browsed through INDICE_ARRIVO.
 */
#include "masterdata/forms/account_browser_form.h"
#include "ui_account_browser_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/account_merge.h"
#include "core/services/siblings.h"
#include "core/shell/commands.h"
#include "core/shell/info_panels.h"
#include "core/shell/main_window.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/article_situation.h"
#include "masterdata/forms/association.h"
#include "masterdata/forms/destinations.h"
#include "masterdata/forms/lookup_combos.h"
#include "platform/db/database.h"
#include "platform/db/dataset_model.h"
#include "reservations/distributor_books.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// The installation variants of this window, one row each.
enum class VarianteElencoAnagrafiche {
    Schedario,
    LibriDistributore,
    ColonnaSenzaSchedario,
    SenzaDocumenti,
};

// The table is built once, on the first call. An installation can appear under several variants,
// and each of them then applies: 1037 gets both the card-file button and the distributor's book
// list.
const installazione::Varianti<VarianteElencoAnagrafiche> &variantiElencoAnagrafiche()
{
    static const installazione::Varianti<VarianteElencoAnagrafiche> tabella{
        {VarianteElencoAnagrafiche::Schedario,
         {1002, 1006, 1008, 1012, 1016, 1017, 1030, 1031, 1037, 1053, 1057, 1058,
          1096}}, // the card-file button
        {VarianteElencoAnagrafiche::LibriDistributore,
         {1010, 1037, 1045, 1046, 1047, 1099, 1100, 1104, 1126}},   // the distributor's book list
        {VarianteElencoAnagrafiche::ColonnaSenzaSchedario, {1028}}, // the third column shown, no card file
        {VarianteElencoAnagrafiche::SenzaDocumenti, {1035}},        // no new document from the list
    };
    return tabella;
}

} // namespace

// Points to the open list window. apriElenco hands it to APRI_FIGLIA_UNICA, and the destructor
// clears it only while it still points to the window being destroyed.
TFRM_ANAGRAFICA *FRM_ANAGRAFICA = nullptr;

namespace
{

// Row colours: to order ($0080FFFF) and on order ($00FFFF80).
const QColor kDaOrdinare(0xFF, 0xFF, 0x80);
// Used by ModelloLibri for a book whose ordered quantity equals its reserved quantity.
const QColor kInOrdine(0x80, 0xFF, 0xFF);

// Set as TESTO_AIUTO by eventFilter when the grid or a search field gains focus.
const QString kAiutoGriglia = QStringLiteral("[Su-Giù]:Movimenti; [F9] : Selezione documenti");
const QString kAiutoRicerca = QStringLiteral("[INVIO] : Ricerca anagrafica");

bool conSchedario()
{
    return variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::Schedario);
}

QString numero(double v)
{
    return mostraDecimale(v, 0, 6);
}

} // namespace

// The account list with its calculated columns, computed for the rows the grid shows.
class ModelloAnagrafiche : public db::DataSetModel
{
  public:
    // The column order fixes the grid indices used elsewhere: 0 is S_RAGSOC (widened), 3 is
    // I_FISCVIA (hidden by adattaAlTipo) and 5 is ANNULLATO (narrow). titoli runs in parallel with
    // m_colonne, so both lists must keep the same length and order.
    ModelloAnagrafiche(db::DataSet *elenco, CAMPI_CALCOLATI_ANAGRAFICHE *campi, QObject *parent)
        : db::DataSetModel(elenco, parent), m_campi(campi)
    {
        m_colonne = {
            QStringLiteral("S_RAGSOC"),  QStringLiteral("TEL"),         QStringLiteral("I_FISCMERCE"),
            QStringLiteral("I_FISCVIA"), QStringLiteral("I_DESTMERCE"), QStringLiteral("ANNULLATO"),
            QStringLiteral("PIVA"),      QStringLiteral("CF"),          QStringLiteral("ST_PRINCIPALE")};
        setVisibleFields(m_colonne);
        const char *titoli[] = {"Rag. sociale", "Tel.",       "Indirizzo", "Via, n° civ.", "Dest. MERCE", "A",
                                "P.IVA",        "Cod. Fisc.", "Principale"};
        for (int i = 0; i < m_colonne.size(); ++i)
            setHeader(m_colonne[i], QString::fromUtf8(titoli[i]));
    }

    // Every cell of a row with a positive QTA_ORDINATA gets the to-order background and red text,
    // whatever its column. The other roles are decided per column.
    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        if (!indice.isValid() || indice.row() >= rowCount())
            return {};
        db::DataSet &elenco = *dataSet();
        const QString &colonna = m_colonne.at(indice.column());
        if (ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole) {
            if (campi(indice.row()).QTA_ORDINATA <= 0)
                return {};
            return ruolo == Qt::BackgroundRole ? QVariant(kDaOrdinare) : QVariant(QColor(Qt::red));
        }
        if (colonna == QLatin1String("ANNULLATO")) {
            if (ruolo != Qt::CheckStateRole)
                return {};
            // Any non-zero stored value, for example 1 or -1, shows as checked; the column gives
            // no display text.
            const QVariant v = elenco.value(indice.row(), elenco.FieldIndex(colonna));
            return v.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        }
        if (ruolo != Qt::DisplayRole)
            return db::DataSetModel::data(indice, ruolo);
        const CAMPI_ANAGRAFICA *c = nullptr;
        // Only the columns with these prefixes come from the calculated record. TEL, PIVA and CF
        // are read from the data set by the base model.
        if (colonna.startsWith(QLatin1String("S_")) || colonna.startsWith(QLatin1String("I_")) ||
            colonna.startsWith(QLatin1String("ST_")))
            c = &campi(indice.row());
        if (!c)
            return db::DataSetModel::data(indice, ruolo);
        if (colonna == QLatin1String("S_RAGSOC"))
            return c->S_RAGSOC;
        if (colonna == QLatin1String("I_FISCMERCE"))
            return c->I_FISCMERCE;
        if (colonna == QLatin1String("I_FISCVIA"))
            return c->I_FISCVIA;
        if (colonna == QLatin1String("I_DESTMERCE"))
            return c->I_DESTMERCE;
        // ST_PRINCIPALE is the only remaining prefixed column, so it is the one that reaches this
        // return.
        return c->ST_PRINCIPALE;
    }

    // The calculated values of a row come from CAMPI_CALCOLATI_ANAGRAFICHE over archivio() and the
    // list, for the row asked. SB_TROVAClick clears that store before each search.
    const CAMPI_ANAGRAFICA &campi(int riga) const { return m_campi->riga(archivio(), *dataSet(), riga); }

  private:
    CAMPI_CALCOLATI_ANAGRAFICHE *m_campi;
    QStringList m_colonne;
};

// The book list with the quantities of its ELENCO_LIBRI entry.
class ModelloLibri : public db::DataSetModel
{
  public:
    // The quantity columns are not read from the data set: data takes them from STATO_LIBRO, using
    // the row's CODICE.
    explicit ModelloLibri(db::DataSet *libri, QObject *parent) : db::DataSetModel(libri, parent)
    {
        m_colonne = {QStringLiteral("CODBAR_UNITARIO"),
                     QStringLiteral("DESCRIZIONE"),
                     QStringLiteral("LINEA"),
                     QStringLiteral("CASA_EDITRICE"),
                     QStringLiteral("TOTALI_PRENOTATI"),
                     QStringLiteral("QTA_REALEPRESENTE"),
                     QStringLiteral("QTA_ORDINATA"),
                     QStringLiteral("QTA_DA_ORDINARE")};
        setVisibleFields(m_colonne);
        const char *titoli[] = {"EAN",       "Titolo",   "Autore",   "Case Editrice",
                                "Prenotata", "Presente", "Ordinata", "Da Ordinare"};
        for (int i = 0; i < m_colonne.size(); ++i)
            setHeader(m_colonne[i], QString::fromUtf8(titoli[i]));
    }

    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        if (!indice.isValid() || indice.row() >= rowCount())
            return {};
        db::DataSet &libri = *dataSet();
        const LIBRO_STATO *stato =
            STATO_LIBRO(libri.value(indice.row(), libri.FieldIndex(QStringLiteral("CODICE"))).toInt());
        // The to-order test comes first. Otherwise ordered equal to reserved gives the on-order
        // colour: 3 ordered for 3 reserved does, and so does a book with 0 ordered and 0 reserved.
        if (ruolo == Qt::BackgroundRole) {
            if (!stato)
                return {};
            if (stato->DA_ORDINARE > 0)
                return kDaOrdinare;
            if (stato->ORDINATI == stato->PRENOTATI)
                return kInOrdine;
            return {};
        }
        const QString &colonna = m_colonne.at(indice.column());
        // TOTALI_PRENOTATI does not start with "QTA_" and comes from the data set. A book without
        // state shows empty quantity cells.
        if (ruolo == Qt::DisplayRole && colonna.startsWith(QLatin1String("QTA_"))) {
            if (!stato)
                return QString();
            if (colonna == QLatin1String("QTA_REALEPRESENTE"))
                return numero(stato->GIACENZA);
            if (colonna == QLatin1String("QTA_ORDINATA"))
                return numero(stato->ORDINATI);
            // QTA_DA_ORDINARE is the only "QTA_" column left at this point.
            return numero(stato->DA_ORDINARE);
        }
        return db::DataSetModel::data(indice, ruolo);
    }

  private:
    QStringList m_colonne;
};

bool TFRM_ANAGRAFICA::CON_LIBRI_DISTRIBUTORE()
{
    return variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::LibriDistributore);
}

// Both data sets belong to the window. Their calculated fields are declared before either of them
// is opened.
TFRM_ANAGRAFICA::TFRM_ANAGRAFICA(const QString &tipo, int subcategoria, QWidget *parent)
    : TFRM_QuivexChild(parent), TIPO_ANAGRAFICA(tipo), COD_SUBCATEGORIA(subcategoria),
      ui(std::make_unique<Ui::TFRM_ANAGRAFICA>())
{
    ui->setupUi(this);
    preparaCampoDecimale(ui->E_QTA, QStringLiteral("Q.tà"));
    Q_ANAGRAFICHE.setParent(this);
    Q_ANAGRAFICHE.SetName(QStringLiteral("Q_ANAGRAFICHE"));
    for (const char *c :
         {"S_RAGSOC", "I_FISCMERCE", "I_FISCVIA", "I_DESTMERCE", "ST_PRINCIPALE", "QTA_ORDINATA"})
        Q_ANAGRAFICHE.AddCalcField(QLatin1String(c));
    Q_LIBRI.setParent(this);
    Q_LIBRI.SetName(QStringLiteral("Q_LIBRI"));
    for (const char *c : {"QTA_REALEPRESENTE", "QTA_ORDINATA", "QTA_DA_ORDINARE"})
        Q_LIBRI.AddCalcField(QLatin1String(c));

    // These must run before adattaAlTipo and aggiornaComandi, which use the models, menu actions
    // and print window created here.
    collegaGriglie();
    collegaComandi();
    costruisciMenu();
    costruisciFinestraStampe();

    // Keys and status help.
    for (QWidget *w : {static_cast<QWidget *>(ui->RIC_RAGSOC), static_cast<QWidget *>(ui->RIC_NOME),
                       static_cast<QWidget *>(ui->RIC_COGNOME), static_cast<QWidget *>(ui->RIC_VIA),
                       static_cast<QWidget *>(ui->DBProvincie), static_cast<QWidget *>(ui->CB_LOCALITA),
                       static_cast<QWidget *>(ui->CB_CATEGORIA), static_cast<QWidget *>(ui->DBG_ANAGRAFICHE),
                       static_cast<QWidget *>(ui->DBG_LIBRI), static_cast<QWidget *>(ui->E_EAN),
                       static_cast<QWidget *>(ui->E_QTA)})
        w->installEventFilter(this);
    // Editable combos deliver their keys to their own line edit, so the filter is installed there
    // too; Enter then searches from those combos as well.
    for (QComboBox *c : {ui->DBProvincie, ui->CB_LOCALITA, ui->CB_CATEGORIA})
        if (c->lineEdit())
            c->lineEdit()->installEventFilter(this);

    // 1.-4. What shows.
    adattaAlTipo();

    // 5.-6. Combos; 7. captions.
    caricaCombo();
    ui->SB_ASSOCIA->setText(QStringLiteral("Associazione Case editrici [F2]"));

    // 8. Search layout.
    QVariant layout;
    // A saved 1 gives the advanced layout; any other value, or none, gives the simple one.
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TIPO_RICERCA_ANAGRAFICA"), REG_INTERO, layout);
    impostaLayoutRicerca(layout.toInt() == 1);

    connect(ui->PC_ANAGRAFICA, &QTabWidget::currentChanged, this, &TFRM_ANAGRAFICA::paginaCambiata);
    // Each change in the command registry re-enables buttons and actions from command
    // availability.
    connect(&RegistroComandi::istanza(), &RegistroComandi::cambiato, this, [this] { aggiornaComandi(); });
    aggiornaComandi();

    // The grid and its buttons stay hidden until a search finds rows.
    ui->DBG_ANAGRAFICHE->hide();
    ui->P_BOTTONI->hide();
    ui->L_TROVATE->hide();
}

// The two grids: their models, widths and current rows.
void TFRM_ANAGRAFICA::collegaGriglie()
{
    // The account model reads Q_ANAGRAFICHE rows and fills its calculated columns from m_campi.
    m_modello = new ModelloAnagrafiche(&Q_ANAGRAFICHE, &m_campi, this);
    ui->DBG_ANAGRAFICHE->setModel(m_modello);
    // Column 0 is the company name and column 5 is the ANNULLATO checkbox, in ModelloAnagrafiche's
    // column order.
    ui->DBG_ANAGRAFICHE->setColumnWidth(0, 260);
    ui->DBG_ANAGRAFICHE->setColumnWidth(5, 24);
    m_libri = new ModelloLibri(&Q_LIBRI, this);
    ui->DBG_LIBRI->setModel(m_libri);
    // Column 1 of the book grid is DESCRIZIONE, the title.
    ui->DBG_LIBRI->setColumnWidth(1, 300);
    // A new current row refreshes ANAGRAFICA_CORRENTE and the caption through rigaCambiata.
    connect(ui->DBG_ANAGRAFICHE->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { rigaCambiata(); });
    connect(ui->DBG_ANAGRAFICHE, &QAbstractItemView::doubleClicked, this,
            &TFRM_ANAGRAFICA::SB_DETTAGLIOClick);
    // Keeps Q_LIBRI's current record on the grid's row, so reads of its fields follow the
    // selection.
    connect(ui->DBG_LIBRI->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid() && Q_LIBRI.Active())
                    Q_LIBRI.SetRecNo(i.row());
            });
}

// The buttons to their handlers.
void TFRM_ANAGRAFICA::collegaComandi()
{
    // BT_CARICA loads the scanned arrival, the same step that Enter in the quantity field runs.
    const std::pair<QPushButton *, void (TFRM_ANAGRAFICA::*)()> bottoni[] = {
        {ui->SB_TROVA, &TFRM_ANAGRAFICA::SB_TROVAClick},
        {ui->SB_AVANZATA, &TFRM_ANAGRAFICA::SB_AVANZATAClick},
        {ui->SB_NUOVA, &TFRM_ANAGRAFICA::SB_NUOVAClick},
        {ui->SB_DETTAGLIO, &TFRM_ANAGRAFICA::SB_DETTAGLIOClick},
        {ui->SB_FATTURE, &TFRM_ANAGRAFICA::SB_FATTUREClick},
        {ui->SB_DOCUMENTI_VARI, &TFRM_ANAGRAFICA::SB_DOCUMENTI_VARIClick},
        {ui->SB_NUOVO_DOCUMENTO, &TFRM_ANAGRAFICA::SB_NUOVO_DOCUMENTOClick},
        {ui->SB_SCHEDARIO, &TFRM_ANAGRAFICA::SB_SCHEDARIOClick},
        {ui->SB_ASSOCIA, &TFRM_ANAGRAFICA::SB_ASSOCIAClick},
        {ui->SB_GENERA_ORDINE, &TFRM_ANAGRAFICA::SB_GENERA_ORDINEClick},
        {ui->SB_SITUAZIONE_INCASSI, &TFRM_ANAGRAFICA::SB_SITUAZIONE_INCASSIClick},
        {ui->SB_STAMPE, &TFRM_ANAGRAFICA::SB_STAMPEClick},
        {ui->BT_CARICO_ARRIVI, &TFRM_ANAGRAFICA::BT_CARICO_ARRIVIClick},
        {ui->BT_CARICA, &TFRM_ANAGRAFICA::CARICA_ARRIVO},
        {ui->BT_PRECEDENTE, &TFRM_ANAGRAFICA::BT_PRECEDENTEClick},
        {ui->BT_SUCCESSIVO, &TFRM_ANAGRAFICA::BT_SUCCESSIVOClick},
    };
    for (const auto &[bottone, slot] : bottoni) {
        // Turning auto-default off keeps any button from becoming the default one, so Enter is
        // left to eventFilter.
        bottone->setAutoDefault(false);
        connect(bottone, &QPushButton::clicked, this, slot);
    }
    connect(ui->CB_SOLO_ATTIVE, &QCheckBox::clicked, this, &TFRM_ANAGRAFICA::CB_SOLO_ATTIVEClick);
}

// The "Altro" menu and the grids' pop-ups.
void TFRM_ANAGRAFICA::costruisciMenu()
{
    auto *altro = new QMenu(this);
    m_statoMagazzino = altro->addAction(QStringLiteral("Stato economico Magazzino"), this,
                                        &TFRM_ANAGRAFICA::STATO_MAGAZZINOClick);
    // aggiornaComandi looks up MI_GENERAZIONE_RESE, MI_SITUAZIONE_PRENOTAZIONI and
    // MI_SITUAZIONE_CLASSI by object name with findChild. Renaming one breaks that lookup.
    m_statoMagazzino->setObjectName(QStringLiteral("MI_STATO_MAGAZZINO"));
    QAction *rese = altro->addAction(QStringLiteral("Generazione automatica RESE"), this,
                                     &TFRM_ANAGRAFICA::GENERAZIONE_RESEClick);
    rese->setObjectName(QStringLiteral("MI_GENERAZIONE_RESE"));
    altro
        ->addAction(QStringLiteral("Esportazione dati in formato (xls)"), this, &TFRM_ANAGRAFICA::Esporta_xls)
        ->setObjectName(QStringLiteral("MI_ESPORTA_XLS"));
    ui->SB_ALTRO->setMenu(altro);
    // A click on the button opens the menu at once; the button itself runs nothing.
    ui->SB_ALTRO->setPopupMode(QToolButton::InstantPopup);

    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("Dett. Anagrafica\tF3"), this, &TFRM_ANAGRAFICA::SB_DETTAGLIOClick);
    // The shortcut texts are only labels. The keys themselves are handled in eventFilter.
    m_nuovoDocumento = m_popup->addAction(QStringLiteral("Nuovo Documento\tF9"), this,
                                          &TFRM_ANAGRAFICA::SB_NUOVO_DOCUMENTOClick);
    m_documentiAllegati = m_popup->addAction(QStringLiteral("Documenti Allegati"), this,
                                             &TFRM_ANAGRAFICA::DOCUMENTI_ALLEGATIClick);
    m_popup->addAction(QStringLiteral("Dettaglio Movimenti\tF5"), this,
                       &TFRM_ANAGRAFICA::DETTAGLIO_MOVIMENTIClick);
    m_popup->addAction(QStringLiteral("Relazioni Anagrafiche\tF6"), this,
                       &TFRM_ANAGRAFICA::RELAZIONI_ANAGRAFICHEClick);
    m_popup
        ->addAction(QStringLiteral("Situazione Prenotazioni"), this,
                    &TFRM_ANAGRAFICA::SITUAZIONE_PRENOTAZIONIClick)
        ->setObjectName(QStringLiteral("MI_SITUAZIONE_PRENOTAZIONI"));
    connect(ui->DBG_ANAGRAFICHE, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(ui->DBG_ANAGRAFICHE->viewport()->mapToGlobal(p)); });

    m_popupLibri = new QMenu(this);
    m_popupLibri->addAction(QStringLiteral("Scheda Libro\tF3"), this, &TFRM_ANAGRAFICA::SCHEDA_LIBROClick);
    m_popupLibri->addAction(QStringLiteral("Movimenti di Magazzino\tF5"), this,
                            &TFRM_ANAGRAFICA::MOVIMENTI_LIBROClick);
    m_popupLibri
        ->addAction(QStringLiteral("Situazione Prenot./Classi\tF6"), this,
                    &TFRM_ANAGRAFICA::SITUAZIONE_CLASSIClick)
        ->setObjectName(QStringLiteral("MI_SITUAZIONE_CLASSI"));
    connect(ui->DBG_LIBRI, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popupLibri->popup(ui->DBG_LIBRI->viewport()->mapToGlobal(p)); });
}

// The print window: the kind of print and its button.
void TFRM_ANAGRAFICA::costruisciFinestraStampe()
{
    // A separate tool window that SB_STAMPEClick shows and hides. The filter installed on it below
    // refills its combo each time it is shown.
    m_stampe = new QWidget(this, Qt::Tool);
    m_stampe->setObjectName(QStringLiteral("TW_STAMPE"));
    m_stampe->setWindowTitle(QStringLiteral("Sistema di stampa"));
    auto *vl = new QVBoxLayout(m_stampe);
    vl->addWidget(new QLabel(QStringLiteral("Selezionare il tipo di stampa"), m_stampe));
    m_tipoStampa = new QComboBox(m_stampe);
    m_tipoStampa->setObjectName(QStringLiteral("CB_TIPO_STAMPA"));
    m_tipoStampa->setMinimumWidth(320);
    vl->addWidget(m_tipoStampa);
    auto *stampa = new QPushButton(QStringLiteral("Stampe"), m_stampe);
    stampa->setObjectName(QStringLiteral("BT_STAMPA"));
    vl->addWidget(stampa);
    connect(stampa, &QPushButton::clicked, this, &TFRM_ANAGRAFICA::BT_STAMPAClick);
    m_stampe->installEventFilter(this);
}

// What the kind of account and the installation show.
void TFRM_ANAGRAFICA::adattaAlTipo()
{
    // 1. Pop-up "Documenti Allegati" only with a documents folder; street column hidden.
    m_documentiAllegati->setVisible(!IMPOSTAZIONI.DIR_DOCUMENTI.isEmpty());
    // Column 3 is I_FISCVIA. Only the ColonnaSenzaSchedario variant shows it again.
    ui->DBG_ANAGRAFICHE->setColumnHidden(3, true);

    // 2. Kind and caption.
    m_descrizioneTipo = DESCRIZIONE_TIPO_ANAGRAFICA(TIPO_ANAGRAFICA);
    // The payments button shows only when the sibling program is found.
    const bool incassi = !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_SITFORNITORI.exe")).isEmpty();
    ui->SB_SITUAZIONE_INCASSI->setVisible(incassi);
    setWindowTitle(QStringLiteral("Anagrafica ") + m_descrizioneTipo + QLatin1Char(' '));

    // 3. Installation switches.
    ui->SB_SCHEDARIO->setVisible(conSchedario());
    // This runs after the card-file button's visibility is set, so installation 1028 shows the
    // street column but never the card-file button.
    if (variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::ColonnaSenzaSchedario)) {
        ui->DBG_ANAGRAFICHE->setColumnHidden(3, false);
        ui->SB_SCHEDARIO->hide();
    }
    if (variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::SenzaDocumenti)) {
        ui->SB_SCHEDARIO->hide();
        ui->SB_NUOVO_DOCUMENTO->hide();
        m_nuovoDocumento->setVisible(false);
    }
    // Tabs 1 and 2 are the current distributor's books and all books; paginaCambiata moves the
    // shared book panel between them.
    const bool libri = CON_LIBRI_DISTRIBUTORE();
    ui->PC_ANAGRAFICA->setTabVisible(1, libri);
    ui->PC_ANAGRAFICA->setTabVisible(2, libri);
    // The arrivals panel, progress bar, book count and the two arrow buttons stay hidden until
    // their actions show them.
    ui->P_ARRIVI->hide();
    ui->PB_LIBRI->hide();
    ui->L_N_LIBRI->hide();
    ui->BT_PRECEDENTE->hide();
    ui->BT_SUCCESSIVO->hide();

    // 4. Kind switches.
    m_statoMagazzino->setVisible(TIPO_ANAGRAFICA == QLatin1String("F") &&
                                 !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_SITFORNITORI.exe")).isEmpty());
    // Kind "V" gets no documents, card file or invoices. Kinds "C" and "A" lose only the payments
    // button.
    if (TIPO_ANAGRAFICA == QLatin1String("V")) {
        ui->SB_NUOVO_DOCUMENTO->hide();
        m_nuovoDocumento->setVisible(false);
        ui->SB_SCHEDARIO->hide();
        ui->SB_FATTURE->hide();
        ui->SB_DOCUMENTI_VARI->hide();
    } else if (TIPO_ANAGRAFICA == QLatin1String("C") || TIPO_ANAGRAFICA == QLatin1String("A")) {
        ui->SB_SITUAZIONE_INCASSI->hide();
    }
}

TFRM_ANAGRAFICA::~TFRM_ANAGRAFICA()
{
    if (FRM_ANAGRAFICA == this)
        FRM_ANAGRAFICA = nullptr;
}

void TFRM_ANAGRAFICA::caricaCombo()
{
    riempiComboCodici(ui->CB_CATEGORIA, VOCI_CATEGORIA_ELENCO(TIPO_ANAGRAFICA, COD_SUBCATEGORIA), false);
    // The first category is selected when any exists, and none is selected when the list is empty.
    ui->CB_CATEGORIA->setCurrentIndex(ui->CB_CATEGORIA->count() > 0 ? 0 : -1);

    // Locality and province: "(Nessuno)" first, so the opening search is not narrowed.
    const auto gruppi = [this](QComboBox *combo, const QString &campo) {
        combo->clear();
        // "(Nessuno)" comes first and is selected after the values are loaded, so the opening
        // search has no locality or province.
        combo->addItem(QStringLiteral("(Nessuno)"));
        ESEGUI_PROTETTO([&] { combo->addItems(VALORI_ANAGRAFICHE(TIPO_ANAGRAFICA, campo)); });
        combo->setCurrentIndex(0);
    };
    gruppi(ui->CB_LOCALITA, QStringLiteral("FISC_LOCALITA"));
    gruppi(ui->DBProvincie, QStringLiteral("FISC_PROV"));
}

void TFRM_ANAGRAFICA::impostaLayoutRicerca(bool avanzata)
{
    // SB_TROVAClick reads the name and surname fields only in the advanced layout, so text left in
    // them while they are hidden is ignored.
    m_avanzata = avanzata;
    ui->L_RAGSOC->setText(avanzata ? QStringLiteral("Rag. Sociale :") : QStringLiteral("Nominativo :"));
    for (QWidget *w : {static_cast<QWidget *>(ui->L_NOME), static_cast<QWidget *>(ui->RIC_NOME),
                       static_cast<QWidget *>(ui->L_COGNOME), static_cast<QWidget *>(ui->RIC_COGNOME)})
        w->setVisible(avanzata);
    ui->SB_AVANZATA->setText(avanzata ? QStringLiteral("Ricerca semplice")
                                      : QStringLiteral("Ricerca avanzata"));
}

void TFRM_ANAGRAFICA::aggiornaComandi()
{
    const std::pair<QWidget *, const QString *> bottoni[] = {
        {ui->SB_FATTURE, &ComandiAnagrafica::FATTURE_MOVIMENTI},
        {ui->SB_DOCUMENTI_VARI, &ComandiAnagrafica::DOCUMENTI_VARI},
        {ui->SB_NUOVO_DOCUMENTO, &ComandiAnagrafica::NUOVO_DOCUMENTO},
        {ui->SB_SCHEDARIO, &ComandiAnagrafica::SCHEDARIO_CLIENTE},
        {ui->SB_GENERA_ORDINE, &ComandiAnagrafica::GENERA_ORDINE},
    };
    // Only enabling depends on command availability. Visibility stays with adattaAlTipo,
    // mostraRisultato and rigaCambiata.
    for (const auto &[w, id] : bottoni)
        w->setEnabled(COMANDO_DISPONIBILE(*id));
    m_nuovoDocumento->setEnabled(COMANDO_DISPONIBILE(ComandiAnagrafica::NUOVO_DOCUMENTO));
    m_documentiAllegati->setEnabled(COMANDO_DISPONIBILE(ComandiAnagrafica::DOCUMENTI_ALLEGATI));
    findChild<QAction *>(QStringLiteral("MI_GENERAZIONE_RESE"))
        ->setEnabled(COMANDO_DISPONIBILE(ComandiAnagrafica::GENERAZIONE_RESE));
    findChild<QAction *>(QStringLiteral("MI_SITUAZIONE_PRENOTAZIONI"))
        ->setEnabled(COMANDO_DISPONIBILE(ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI));
    findChild<QAction *>(QStringLiteral("MI_SITUAZIONE_CLASSI"))
        ->setEnabled(COMANDO_DISPONIBILE(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI));
}

void TFRM_ANAGRAFICA::showEvent(QShowEvent *evento)
{
    TFRM_QuivexChild::showEvent(evento);
    // m_mostrato keeps the focus, the reset of ANAGRAFICA_CORRENTE and the opening search to the
    // first show only; later shows keep the current result.
    if (m_mostrato)
        return;
    m_mostrato = true;
    ui->RIC_RAGSOC->setFocus();
    INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA_CORRENTE);
    // The order button becomes visible here, and aggiornaComandi decides whether it is enabled.
    ui->SB_GENERA_ORDINE->show();
    SB_TROVAClick();
}

void TFRM_ANAGRAFICA::SB_TROVAClick()
{
    CursoreAttesa attesa;
    RICERCA_ANAGRAFICA r;
    r.TIPO = TIPO_ANAGRAFICA;
    r.SOLO_ATTIVE = ui->CB_SOLO_ATTIVE->isChecked();
    r.AVANZATA = m_avanzata;
    r.RAGSOC = ui->RIC_RAGSOC->text();
    if (m_avanzata) {
        r.NOME = ui->RIC_NOME->text();
        r.COGNOME = ui->RIC_COGNOME->text();
    }
    r.VIA = ui->RIC_VIA->text();
    // The combo text is passed as shown, so "(Nessuno)" reaches the search as that text.
    r.PROVINCIA = ui->DBProvincie->currentText().trimmed();
    r.LOCALITA = ui->CB_LOCALITA->currentText().trimmed();
    int categoria = 0;
    // Only an item of the list gives a code (a typed text that is none adds no condition).
    const QString testo = ui->CB_CATEGORIA->currentText();
    // Only a listed item gives a code: a typed "Scuole" that is not in the list finds -1, and
    // categoria stays 0.
    const int voce = ui->CB_CATEGORIA->findText(testo);
    if (!testo.isEmpty() && testo != QLatin1String("(Nessuno)") && voce >= 0)
        categoria = ui->CB_CATEGORIA->itemData(voce).toInt();
    r.CATEGORIA = categoria;
    // The old calculated rows are cleared, and m_righe is set false before the query is reopened.
    // This stops codiceCorrente and rigaCambiata from reading rows during the search.
    m_campi.clear();
    m_righe = false;
    const bool letto = ESEGUI_PROTETTO([&] { CERCA_ANAGRAFICHE_ELENCO(Q_ANAGRAFICHE, r); });
    // A failed search closes the query, so mostraRisultato counts 0 rows and offers no new
    // account.
    if (!letto)
        Q_ANAGRAFICHE.Close();
    mostraRisultato(letto);
}

void TFRM_ANAGRAFICA::mostraRisultato(bool letto)
{
    // An inactive query counts as 0 rows. m_righe then gates every later read of the current row.
    const int n = Q_ANAGRAFICHE.Active() ? Q_ANAGRAFICHE.RecordCount() : 0;
    m_righe = n > 0;
    const bool documento = !variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::SenzaDocumenti) &&
                           TIPO_ANAGRAFICA != QLatin1String("V");
    ui->P_BOTTONI->setVisible(n > 0);
    ui->L_TROVATE->setVisible(n > 0);
    ui->DBG_ANAGRAFICHE->setVisible(n > 0);
    ui->DBG_ANAGRAFICHE->setEnabled(n > 0);
    // The new-document command needs rows, an installation other than 1035, and a kind other than
    // "V".
    ui->SB_NUOVO_DOCUMENTO->setVisible(n > 0 && documento);
    m_nuovoDocumento->setVisible(n > 0 && documento);
    ui->L_TROVATE->setText(QStringLiteral("N° anagrafiche : %1").arg(n));
    if (n == 0) {
        ui->L_ANAGRAFICA->clear();
        // A search that failed (its error already shown) found nothing to offer a new one for.
        if (!letto)
            return;
        // The kind's name is a plural ("Clienti"): it stands as a name, not after an article.
        if (NOTIFICA().confirm(QStringLiteral("Nessuna anagrafica \"") + m_descrizioneTipo +
                               QStringLiteral("\" trovata: vuoi inserirne una nuova ?")))
            SB_NUOVAClick();
        return;
    }
    ui->DBG_ANAGRAFICHE->setFocus();
    // Row 0 becomes current, and rigaCambiata is called directly so ANAGRAFICA_CORRENTE follows it
    // even when no row-change signal comes.
    ui->DBG_ANAGRAFICHE->setCurrentIndex(m_modello->index(0, 0));
    rigaCambiata();
}

// Returns 0 when there is no result, no active query or no current cell. Otherwise it moves
// Q_ANAGRAFICHE to the grid's row, and the callers' later FieldByName reads depend on that move.
int TFRM_ANAGRAFICA::codiceCorrente()
{
    const QModelIndex i = ui->DBG_ANAGRAFICHE->currentIndex();
    if (!m_righe || !Q_ANAGRAFICHE.Active() || Q_ANAGRAFICHE.IsEmpty() || !i.isValid())
        return 0;
    Q_ANAGRAFICHE.SetRecNo(i.row());
    return Q_ANAGRAFICHE.FieldByName(QStringLiteral("CODICE")).AsInteger();
}

void TFRM_ANAGRAFICA::rigaCambiata()
{
    const QModelIndex i = ui->DBG_ANAGRAFICHE->currentIndex();
    if (!m_righe || !i.isValid())
        return;
    CursoreAttesa attesa;
    Q_ANAGRAFICHE.SetRecNo(i.row());
    const auto t = [this](const char *c) { return Q_ANAGRAFICHE.FieldByName(QLatin1String(c)).AsString(); };
    // The shared record is reset before the five fields are copied, so values left by an earlier
    // account or handler do not remain.
    INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA_CORRENTE);
    ANAGRAFICA_CORRENTE.CODICE = codiceCorrente();
    ANAGRAFICA_CORRENTE.COD_TIPO = t("COD_TIPO");
    // RAGSOC takes the calculated S_RAGSOC, while the caption below joins the raw fields, for
    // example "[15] : Rossi Srl".
    ANAGRAFICA_CORRENTE.RAGSOC = m_modello->campi(i.row()).S_RAGSOC;
    ANAGRAFICA_CORRENTE.FISC_LOCALITA = t("FISC_LOCALITA");
    ANAGRAFICA_CORRENTE.FISC_PROV = t("FISC_PROV");
    QString titolo =
        QLatin1Char('[') + QString::number(ANAGRAFICA_CORRENTE.CODICE) + QStringLiteral("] : ") + t("RAGSOC");
    if (!t("RAGSOC2").isEmpty())
        titolo += QLatin1Char(' ') + t("RAGSOC2");
    ui->L_ANAGRAFICA->setText(titolo);
    // The same rule as in mostraRisultato. Here a row is already known to exist.
    const bool documento = !variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::SenzaDocumenti) &&
                           TIPO_ANAGRAFICA != QLatin1String("V");
    ui->SB_NUOVO_DOCUMENTO->setVisible(documento);
    m_nuovoDocumento->setVisible(documento);
}

void TFRM_ANAGRAFICA::CB_SOLO_ATTIVEClick()
{
    // The caption shows the state just chosen, and the list is searched again with it.
    ui->CB_SOLO_ATTIVE->setText(ui->CB_SOLO_ATTIVE->isChecked() ? QStringLiteral("Solo ATTIVE")
                                                                : QStringLiteral("TUTTE"));
    SB_TROVAClick();
}

void TFRM_ANAGRAFICA::SB_AVANZATAClick()
{
    impostaLayoutRicerca(!m_avanzata);
    // The saved 1 or 0 is what the constructor reads back to choose the layout at the next
    // opening.
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TIPO_RICERCA_ANAGRAFICA"), REG_INTERO,
                    m_avanzata ? 1 : 0);
}

void TFRM_ANAGRAFICA::SB_NUOVAClick()
{
    // An account kind made only of blanks counts as missing: a warning is shown and no card opens.
    if (TIPO_ANAGRAFICA.trimmed().isEmpty()) {
        NOTIFICA().warning(MESSAGGIO_MANCANO_TIPI_ANAGRAFICA());
        return;
    }
    TFRM_SCHEDA_002 scheda(this);
    // Code 0 opens the card without an existing account, under this window's kind and subcategory.
    scheda.APRI_ANAGRAFICA(0, COD_SUBCATEGORIA, TIPO_ANAGRAFICA, true);
    scheda.exec();
}

void TFRM_ANAGRAFICA::SB_DETTAGLIOClick()
{
    // codiceCorrente has moved the query to the selected row, so COD_TIPO below is read from that
    // row.
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    ANAGRAFICA_CORRENTE.CODICE = codice;
    ANAGRAFICA_CORRENTE.COD_TIPO = Q_ANAGRAFICHE.FieldByName(QStringLiteral("COD_TIPO")).AsString();
    TFRM_SCHEDA_002 scheda(this);
    scheda.APRI_ANAGRAFICA(codice, COD_SUBCATEGORIA, ANAGRAFICA_CORRENTE.COD_TIPO, false);
    scheda.exec();
}

void TFRM_ANAGRAFICA::eseguiComandoAnagrafica(const QString &id)
{
    // Without a selected account or an available command, nothing happens and no message is shown.
    if (codiceCorrente() == 0 || !COMANDO_DISPONIBILE(id))
        return;
    ESEGUI_COMANDO(id);
}

void TFRM_ANAGRAFICA::SB_FATTUREClick()
{
    if (codiceCorrente() == 0)
        return;
    // The fields are read after codiceCorrente has positioned the query on the grid's row.
    const auto t = [this](const char *c) { return Q_ANAGRAFICHE.FieldByName(QLatin1String(c)).AsString(); };
    ANAGRAFICA_CORRENTE.CODICE = codiceCorrente();
    ANAGRAFICA_CORRENTE.RAGSOC = t("RAGSOC");
    ANAGRAFICA_CORRENTE.COD_TIPO = t("COD_TIPO");
    ANAGRAFICA_CORRENTE.COD_INTERNO = t("COD_INTERNO");
    eseguiComandoAnagrafica(ComandiAnagrafica::FATTURE_MOVIMENTI);
}

void TFRM_ANAGRAFICA::SB_DOCUMENTI_VARIClick()
{
    eseguiComandoAnagrafica(ComandiAnagrafica::DOCUMENTI_VARI);
}

void TFRM_ANAGRAFICA::SB_NUOVO_DOCUMENTOClick()
{
    // F9 reaches this handler even while the grid is hidden; the command runs only when the search
    // has shown rows.
    if (ui->DBG_ANAGRAFICHE->isVisible())
        eseguiComandoAnagrafica(ComandiAnagrafica::NUOVO_DOCUMENTO);
}

void TFRM_ANAGRAFICA::SB_SCHEDARIOClick()
{
    eseguiComandoAnagrafica(ComandiAnagrafica::SCHEDARIO_CLIENTE);
}

void TFRM_ANAGRAFICA::SB_GENERA_ORDINEClick()
{
    eseguiComandoAnagrafica(ComandiAnagrafica::GENERA_ORDINE);
}

void TFRM_ANAGRAFICA::GENERAZIONE_RESEClick()
{
    eseguiComandoAnagrafica(ComandiAnagrafica::GENERAZIONE_RESE);
}

void TFRM_ANAGRAFICA::DOCUMENTI_ALLEGATIClick()
{
    if (!IMPOSTAZIONI.DIR_DOCUMENTI.isEmpty())
        eseguiComandoAnagrafica(ComandiAnagrafica::DOCUMENTI_ALLEGATI);
}

void TFRM_ANAGRAFICA::SITUAZIONE_PRENOTAZIONIClick()
{
    eseguiComandoAnagrafica(ComandiAnagrafica::SITUAZIONE_PRENOTAZIONI);
}

void TFRM_ANAGRAFICA::SB_ASSOCIAClick()
{
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    TFRM_ASSOCIA form(this);
    // FRM_ASSOCIA points to the dialog on the stack only while it is open, and it is reset once
    // exec returns.
    FRM_ASSOCIA = &form;
    form.CODICE_FORNITORE = codice;
    form.exec();
    FRM_ASSOCIA = nullptr;
}

void TFRM_ANAGRAFICA::SB_SITUAZIONE_INCASSIClick()
{
    // The payments view gets the main database and the account code; the warehouse view below gets
    // the code alone.
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_SITFORNITORI.exe"));
    if (!programma.isEmpty() && codiceCorrente() != 0)
        ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, QString::number(codiceCorrente())});
}

void TFRM_ANAGRAFICA::STATO_MAGAZZINOClick()
{
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_SITFORNITORI.exe"));
    if (!programma.isEmpty() && codiceCorrente() != 0)
        ExecANDWait(programma, {QString::number(codiceCorrente())});
}

void TFRM_ANAGRAFICA::DETTAGLIO_MOVIMENTIClick()
{
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    TFRM_SITUAZIONEARTICOLO situazione(this);
    // Article code 0 with an account code gives that account's movements.
    situazione.CODICE_ARTICOLO = 0;
    situazione.CODICE_ANAGRAFICA = codice;
    situazione.exec();
}

void TFRM_ANAGRAFICA::RELAZIONI_ANAGRAFICHEClick()
{
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    // codiceCorrente has just set RecNo to the grid's row. Only an account whose ST_PRINCIPALE is
    // empty or "Principale" opens its destinations; any other value returns without a message.
    const QString principale = m_modello->campi(Q_ANAGRAFICHE.RecNo()).ST_PRINCIPALE;
    if (!principale.isEmpty() && principale != QLatin1String("Principale"))
        return;
    TFRM_DestClienti destinazioni(this);
    destinazioni.COD_PRINCIPALE = codice;
    destinazioni.APRI_DESTINAZIONI();
    destinazioni.exec();
}

void TFRM_ANAGRAFICA::DEDUPLICA()
{
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    // After the merge the list is searched again, and the merged code is selected if it is still
    // among the results.
    ESEGUI_PROTETTO([&] { DEDUPLICA_ANAGRAFICA(codice); });
    SB_TROVAClick();
    if (!m_righe)
        return;
    for (int i = 0; i < Q_ANAGRAFICHE.RecordCount(); ++i)
        if (Q_ANAGRAFICHE.value(i, Q_ANAGRAFICHE.FieldIndex(QStringLiteral("CODICE"))).toInt() == codice) {
            // The model may not yet have fetched row i, so it fetches until the index exists
            // before that row is made current.
            while (m_modello->canFetchMore({}) && i >= m_modello->rowCount())
                m_modello->fetchMore({});
            ui->DBG_ANAGRAFICHE->setCurrentIndex(m_modello->index(i, 0));
            break;
        }
}

void TFRM_ANAGRAFICA::LETTERA_WORD()
{
    const int codice = codiceCorrente();
    if (codice == 0)
        return;
    // The answer decides whether the letter prints the school's address.
    const bool scuola = NOTIFICA().confirm(QStringLiteral("Vuoi stampare l'indirizzo della scuola ?"));
    ESEGUI_PROTETTO([&] { LETTERA_ANAGRAFICA(codice, scuola); });
}

void TFRM_ANAGRAFICA::Esporta_xls()
{
    CursoreAttesa attesa;
    const QString file = FILE_ELENCO_ANAGRAFICHE(TIPO_ANAGRAFICA);
    QString errore;
    bool scritto = false;
    ESEGUI_PROTETTO(
        [&] { scritto = ESPORTA_ELENCO_ANAGRAFICHE(Q_ANAGRAFICHE, TIPO_ANAGRAFICA, file, errore); });
    // Success names the file written. A failure with an error text gives a warning, and a failure
    // without one shows nothing.
    if (scritto)
        NOTIFICA().information(QStringLiteral("Termine esportazione  [") + file + QLatin1Char(']'));
    else if (!errore.isEmpty())
        NOTIFICA().warning(QStringLiteral("Impossibile scrivere il file ") + file + QStringLiteral(" : ") +
                           errore);
}

void TFRM_ANAGRAFICA::SB_STAMPEClick()
{
    m_stampe->setVisible(!m_stampe->isVisible());
}

// Filled each time the print window is shown, from the entries of this account kind.
void TFRM_ANAGRAFICA::aggiornaStampe()
{
    m_tipoStampa->clear();
    for (const VOCE_STAMPA &v : VOCI_STAMPA_ANAGRAFICHE(TIPO_ANAGRAFICA))
        m_tipoStampa->addItem(v.TESTO);
    m_tipoStampa->setCurrentIndex(m_tipoStampa->count() > 0 ? 0 : -1);
}

void TFRM_ANAGRAFICA::BT_STAMPAClick()
{
    // The entries are read again, and an index outside them returns. The combo's position must
    // match this list, which aggiornaStampe built from the same call.
    const QVector<VOCE_STAMPA> voci = VOCI_STAMPA_ANAGRAFICHE(TIPO_ANAGRAFICA);
    const int i = m_tipoStampa->currentIndex();
    if (i < 0 || i >= voci.size())
        return;
    const VOCE_STAMPA &voce = voci[i];
    // An entry without a program runs the registered delivered-goods print instead of an external
    // program.
    if (voce.PROGRAMMA.isEmpty()) {
        eseguiComandoAnagrafica(ComandiAnagrafica::STAMPA_CONSEGNATO);
        return;
    }
    // An empty province is replaced by "(Nessuno)" before it is passed on as an argument.
    if (ui->DBProvincie->currentText().isEmpty())
        ui->DBProvincie->setCurrentIndex(ui->DBProvincie->findText(QStringLiteral("(Nessuno)")));
    // The category is passed as the item's code, or as "(Nessuno)" when the text matches no item.
    QString categoria = QStringLiteral("(Nessuno)");
    const int c = ui->CB_CATEGORIA->findText(ui->CB_CATEGORIA->currentText());
    if (!ui->CB_CATEGORIA->currentText().isEmpty() && c >= 0)
        categoria = ui->CB_CATEGORIA->itemData(c).toString();
    const QString programma = PROGRAMMA_STAMPA(voce);
    if (programma.isEmpty())
        return;
    ExecANDWait(programma,
                ARGOMENTI_VOCE_STAMPA(voce, TIPO_ANAGRAFICA, categoria, ui->DBProvincie->currentText(),
                                      ui->CB_LOCALITA->currentText(), codiceCorrente()));
}

// --- Distributor books --------------------------------------------------------------------

void TFRM_ANAGRAFICA::paginaCambiata(int indice)
{
    // Only the two book tabs load books. The single book panel is moved into the page being shown.
    if (indice != 1 && indice != 2)
        return;
    QWidget *pagina = indice == 1 ? ui->TS_LIBRI_DISTRIBUTORE : ui->TS_LIBRI_TUTTI;
    if (ui->P_LIBRI->parentWidget() != pagina)
        pagina->layout()->addWidget(ui->P_LIBRI);
    // Tab 1 uses the selected distributor's code, which is 0 when none is selected; tab 2 passes 0
    // for all books.
    CALCOLA_LIBRI_DISTRIBUTORE(indice == 1 ? codiceCorrente() : 0);
}

void TFRM_ANAGRAFICA::CALCOLA_LIBRI_DISTRIBUTORE(int fornitore)
{
    CursoreAttesa attesa;
    TOTALI_LIBRI totali;
    ui->PB_LIBRI->setValue(0);
    ui->PB_LIBRI->show();
    ESEGUI_PROTETTO([&] {
        // The callback is given the rows done and the total, and moves the bar; its third argument
        // is not used.
        totali = ::CALCOLA_LIBRI_DISTRIBUTORE(archivio(), Q_LIBRI, fornitore,
                                              [this](int fatti, int totale, const QString &) {
                                                  ui->PB_LIBRI->setMaximum(totale);
                                                  ui->PB_LIBRI->setValue(fatti);
                                              });
    });
    ui->PB_LIBRI->hide();
    ui->L_TOT_PRENOTATE->setText(numero(totali.PRENOTATI));
    ui->L_TOT_DA_ORDINARE->setText(numero(totali.DA_ORDINARE));
    // Without a configured amount format, the amount is shown with "#,##0.00".
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    ui->L_IMPORTO->setText(formattaConMaschera(maschera, totali.IMPORTO) + QStringLiteral(" €"));
    ui->L_N_LIBRI->setText(QString::number(totali.LIBRI));
}

void TFRM_ANAGRAFICA::BT_CARICO_ARRIVIClick()
{
    // Each click toggles the arrivals panel. The scan field gets focus when the panel opens.
    ui->P_ARRIVI->setVisible(!ui->P_ARRIVI->isVisible());
    if (ui->P_ARRIVI->isVisible())
        ui->E_EAN->setFocus();
}

void TFRM_ANAGRAFICA::CARICA_ARRIVO()
{
    const QString codice = ui->E_EAN->text().trimmed();
    ui->L_MESSAGGIO_ARRIVO->clear();
    const auto prossimo = [this] {
        ui->E_EAN->clear();
        ui->E_EAN->setFocus();
    };
    // POSIZIONA_LIBRO finds the code in Q_LIBRI. An unknown code clears the scan field, leaves the
    // quantities unchanged and waits for the next scan.
    if (!POSIZIONA_LIBRO(Q_LIBRI, codice)) {
        ui->L_MESSAGGIO_ARRIVO->setText(QStringLiteral("Codice EAN non presente nell'elenco dei libri : ") +
                                        codice);
        prossimo();
        return;
    }
    ui->DBG_LIBRI->setCurrentIndex(m_libri->index(Q_LIBRI.RecNo(), 0));
    SCH_ARTICOLO articolo;
    // Labels left by the previous book are removed before the panel is built again for this one.
    ELIMINA_ETICHETTE_PANNELLO(QStringLiteral("_ARTICOLO_"), ui->P_ARTICOLO);
    ESEGUI_PROTETTO([&] {
        CREA_PANNELLO_ARTICOLO(Q_LIBRI.FieldByName(QStringLiteral("CODICE")).AsInteger(), ui->P_ARTICOLO,
                               articolo);
    });
    ui->P_ARTICOLO->show();
    const double quantita = leggiDecimale(ui->E_QTA->text()).value_or(0.0);
    // An unreadable quantity becomes 0 and is refused, like 0 or a negative one. The scanned code
    // stays in its field so the quantity can be corrected.
    if (!(quantita > 0)) {
        ui->L_MESSAGGIO_ARRIVO->setText(QStringLiteral("Quantità non valida : ") + ui->E_QTA->text());
        ui->E_QTA->setFocus();
        return;
    }
    // The list of reservations served by this arrival is rebuilt from scratch, and browsing
    // restarts from its first entry.
    ELENCO_ARRIVI.clear();
    ESEGUI_PROTETTO(
        [&] { CARICA_ARRIVO_DISTRIBUTORE(archivio(), Q_LIBRI, articolo, quantita, ELENCO_ARRIVI); });
    INDICE_ARRIVO = 0;
    const bool alunni = !ELENCO_ARRIVI.isEmpty();
    for (QLabel *l : {ui->L_NOMINATIVO, ui->L_CODICE, ui->L_COPERTINARE, ui->L_QTA_ALUNNO, ui->L_DITTA})
        l->clear();
    if (alunni)
        mostraAlunno(true);
    // The arrows are shown only when there are at least two entries to move between.
    ui->BT_PRECEDENTE->setVisible(ELENCO_ARRIVI.size() >= 2);
    ui->BT_SUCCESSIVO->setVisible(ELENCO_ARRIVI.size() >= 2);
    // Repaints every book cell, because the arrival changes the quantities and colours that
    // STATO_LIBRO gives.
    m_libri->dataChanged(m_libri->index(0, 0),
                         m_libri->index(std::max(0, m_libri->rowCount() - 1), m_libri->columnCount() - 1));
    // Clears and focuses the scan field for the next book.
    prossimo();
}

void TFRM_ANAGRAFICA::mostraAlunno(bool colore)
{
    // An index outside ELENCO_ARRIVI shows nothing. This also covers an empty list.
    if (INDICE_ARRIVO < 0 || INDICE_ARRIVO >= ELENCO_ARRIVI.size())
        return;
    const SCH_PRENOTAZIONE &p = ELENCO_ARRIVI.at(INDICE_ARRIVO);
    ui->L_NOMINATIVO->setText(p.ALUNNO.COGNOME.trimmed() + QLatin1Char(' ') + p.ALUNNO.NOME.trimmed());
    ui->L_CODICE->setText(p.ALUNNO.COD_INTERNO.trimmed());
    ui->L_COPERTINARE->setText(p.FLAG_COLIBRI == 1 ? QStringLiteral("Sì") : QStringLiteral("No"));
    ui->L_QTA_ALUNNO->setText(numero(p.QTA));
    ESEGUI_PROTETTO([&] {
        QString ragioneSociale;
        QVariant coloreDitta;
        const bool trovata = DITTA_E_COLORE(p.COD_DITTA, ragioneSociale, coloreDitta);
        ui->L_DITTA->setText(ragioneSociale);
        // Only the first entry shown after a load recolours the panel; the arrows keep the colour
        // already set.
        if (colore && trovata && !coloreDitta.isNull()) {
            // A stored colour is $00BBGGRR.
            const int c = coloreDitta.toInt();
            QPalette tavolozza = ui->P_ALUNNO->palette();
            // The bytes are taken low first: a stored 0x0000FF gives red, 255 0 0.
            tavolozza.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            ui->P_ALUNNO->setPalette(tavolozza);
        }
    });
}

void TFRM_ANAGRAFICA::BT_PRECEDENTEClick()
{
    if (INDICE_ARRIVO > 0) {
        --INDICE_ARRIVO;
        mostraAlunno(false);
    }
}

void TFRM_ANAGRAFICA::BT_SUCCESSIVOClick()
{
    // With one entry the index stays 0; an empty list never moves it.
    if (INDICE_ARRIVO < ELENCO_ARRIVI.size() - 1) {
        ++INDICE_ARRIVO;
        mostraAlunno(false);
    }
}

int TFRM_ANAGRAFICA::libroCorrente()
{
    // Like codiceCorrente, this moves Q_LIBRI to the grid's row and returns 0 when there is none.
    const QModelIndex i = ui->DBG_LIBRI->currentIndex();
    if (!Q_LIBRI.Active() || Q_LIBRI.IsEmpty() || !i.isValid())
        return 0;
    Q_LIBRI.SetRecNo(i.row());
    return Q_LIBRI.FieldByName(QStringLiteral("CODICE")).AsInteger();
}

void TFRM_ANAGRAFICA::SCHEDA_LIBROClick()
{
    const int libro = libroCorrente();
    if (libro <= 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    scheda.APRI_ARTICOLO(libro, 1);
    scheda.exec();
}

void TFRM_ANAGRAFICA::MOVIMENTI_LIBROClick()
{
    const int libro = libroCorrente();
    if (libro <= 0)
        return;
    TFRM_SITUAZIONEARTICOLO situazione(this);
    situazione.CODICE_ARTICOLO = libro;
    situazione.CODICE_ANAGRAFICA = 0;
    situazione.exec();
}

void TFRM_ANAGRAFICA::SITUAZIONE_CLASSIClick()
{
    const int libro = libroCorrente();
    if (libro <= 0 || !COMANDO_DISPONIBILE(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI))
        return;
    // The book's code is left in CODICE_LIBRO_CORRENTE before the registered command runs.
    CODICE_LIBRO_CORRENTE = libro;
    ESEGUI_COMANDO(ComandiAnagrafica::SITUAZIONE_PRENOT_CLASSI);
}

// --- Events -------------------------------------------------------------------------------

bool TFRM_ANAGRAFICA::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The print window is filtered only to refill its list each time it is shown.
    if (oggetto == m_stampe) {
        if (evento->type() == QEvent::Show)
            aggiornaStampe();
        return TFRM_QuivexChild::eventFilter(oggetto, evento);
    }
    const bool griglia = oggetto == ui->DBG_ANAGRAFICHE;
    const bool libri = oggetto == ui->DBG_LIBRI;
    // The grid shows its own help and the search fields show the search help. The books grid and
    // the two arrival fields leave the help text unchanged.
    if (evento->type() == QEvent::FocusIn) {
        if (griglia)
            TESTO_AIUTO = kAiutoGriglia;
        else if (!libri && oggetto != ui->E_EAN && oggetto != ui->E_QTA)
            TESTO_AIUTO = kAiutoRicerca;
    } else if (evento->type() == QEvent::FocusOut) {
        if (!libri && oggetto != ui->E_EAN && oggetto != ui->E_QTA)
            TESTO_AIUTO.clear();
    }
    if (evento->type() != QEvent::KeyPress)
        return TFRM_QuivexChild::eventFilter(oggetto, evento);
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    const bool invio = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    // Each function key of either grid is consumed even when its handler does nothing. Other keys,
    // Enter among them, go to the base class.
    if (griglia) {
        switch (tasto) {
        case Qt::Key_F2:
            SB_ASSOCIAClick();
            return true;
        case Qt::Key_F3:
            SB_DETTAGLIOClick();
            return true;
        case Qt::Key_F4:
            DEDUPLICA();
            return true;
        case Qt::Key_F5:
            DETTAGLIO_MOVIMENTIClick();
            return true;
        case Qt::Key_F6:
            RELAZIONI_ANAGRAFICHEClick();
            return true;
        case Qt::Key_F9:
            SB_NUOVO_DOCUMENTOClick();
            return true;
        case Qt::Key_F11:
            LETTERA_WORD();
            return true;
        default:
            break;
        }
    } else if (libri) {
        switch (tasto) {
        case Qt::Key_F3:
            SCHEDA_LIBROClick();
            return true;
        case Qt::Key_F5:
            MOVIMENTI_LIBROClick();
            return true;
        case Qt::Key_F6:
            SITUAZIONE_CLASSIClick();
            return true;
        default:
            break;
        }
    } else if (oggetto == ui->E_EAN && invio) {
        ui->E_QTA->setText(QStringLiteral("1"));
        ui->E_QTA->setFocus();
        ui->E_QTA->selectAll();
        return true;
    } else if (oggetto == ui->E_QTA && invio) {
        CARICA_ARRIVO();
        return true;
    } else if (invio) {
        SB_TROVAClick();
        return true;
    }
    return TFRM_QuivexChild::eventFilter(oggetto, evento);
}

void TFRM_ANAGRAFICA::closeEvent(QCloseEvent *evento)
{
    // The book list is realigned before the data sets are closed.
    ESEGUI_PROTETTO([] { RIALLINEA_ELENCO_LIBRI(archivio()); });
    m_stampe->hide();
    Q_ANAGRAFICHE.Close();
    Q_LIBRI.Close();
    TFRM_QuivexChild::closeEvent(evento);
}

// --- Registration -------------------------------------------------------------------------

namespace
{

void apriElenco(const QString &tipo)
{
    // The kind's code as stored (the letter is looked up ignoring case).
    QString codice = tipo;
    // codice starts as the letter asked for, and TIPO_ANAGRAFICA_ESISTENTE may replace it with the
    // code as stored.
    ESEGUI_PROTETTO([&] { TIPO_ANAGRAFICA_ESISTENTE(tipo, codice); });
    APRI_FIGLIA_UNICA(FRM_ANAGRAFICA, [&] { return new TFRM_ANAGRAFICA(codice, 0); });
}

} // namespace

void registerAccountBrowserCommands()
{
    // Distributors open the list of kind "F", and multiple reservations open kind "C".
    REGISTRA_COMANDO(Comandi::DISTRIBUTORI, [] { apriElenco(QStringLiteral("F")); });
    REGISTRA_COMANDO(Comandi::PRENOTAZIONI_MULTIPLE, [] { apriElenco(QStringLiteral("C")); });
}
