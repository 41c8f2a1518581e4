/*
 * Edits one account card in a dialog. The widgets write into a SchedaAnagrafica (m_scheda) through
 * scrivi, which does nothing while m_caricamento is set, and mostra copies the row back into every
 * widget under that flag. Edits are matched to columns by object name and kept in m_campi. The
 * installation variant read at construction decides which price-list, province and tab widgets
 * exist. Closing goes through done: a save whose outcome is in doubt is settled first, then
 * unsaved input is offered through lascia. Any FTP transfer of linked files is awaited before the
 * dialog closes or is destroyed.
 */
#include "masterdata/forms/account_card.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_account_birth_data.h"
#include "ui_account_card.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/dataset_closing.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records.h"
#include "core/records/user_rights.h"
#include "core/services/siblings.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/forms/account_note.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/article_photo.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/lookup_combos.h"
#include "masterdata/forms/municipalities.h"
#include "masterdata/forms/presenting_bank.h"
#include "masterdata/ftp_upload.h"
#include "masterdata/municipalities.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

namespace
{

// Columns edited as decimal numbers. Their edits get preparaCampoDecimale and are written only
// when the text parses. mostra shows them through testoDecimale, SB_SALVAClick reads them again,
// and modificata counts a non-number text in them as unsaved input.
const QStringList kDecimali = {QStringLiteral("PERC_AGENTI"), QStringLiteral("SCONTO_INCONDIZIONATO"),
                               QStringLiteral("SP_TRASPORTO"), QStringLiteral("REA_CAPITALE")};
// Check boxes stored as 1/0. ANNULLATO is listed here, but the click handler and mostra both
// invert it, so a ticked box means an active account.
const QStringList kBooleani = {QStringLiteral("ANNULLATO"), QStringLiteral("FATTURA_004R")};
// More check boxes stored as 1/0. In the click handler and in mostra they are treated exactly like
// kBooleani.
const QStringList kFlag = {QStringLiteral("FLAG_ARROTONDAMENTO"), QStringLiteral("FLAG_VUOTI"),
                           QStringLiteral("SDI_PA"), QStringLiteral("FLAG_MAGAZZINO"),
                           QStringLiteral("FLAG_NEWSLETTER")};
// Letter i is the SESSO value of the i-th radio button in the order SESSO_M, SESSO_D, SESSO_G,
// SESSO_S. collegaCampi and mostra both index it by position, so the two radio lists must keep
// that order.
const char *const kSesso = "MDGS";

// The column a widget of the card edits: its name, without the tool window's "TW_".
QString colonna(const QObject *w)
{
    // For example "TW_CF" in the birth-data window and "CF" on the card both give "CF", so the two
    // edits write the same column and collegaCampi keeps their texts in step.
    const QString n = w->objectName();
    return n.startsWith(QLatin1String("TW_")) ? n.mid(3) : n;
}

// The labels that name the decimal fields in a refusal.
QString etichettaDecimale(const QString &colonna)
{
    // Any column not matched here falls through to "Capitale Sociale". That is right only for
    // REA_CAPITALE, the last entry of kDecimali, so a decimal column added to kDecimali needs its
    // own branch here.
    if (colonna == QLatin1String("PERC_AGENTI"))
        return QStringLiteral("Provvig. sul fatturato (%)");
    if (colonna == QLatin1String("SCONTO_INCONDIZIONATO"))
        return QStringLiteral("Sconto incondizionato (default)");
    if (colonna == QLatin1String("SP_TRASPORTO"))
        return QStringLiteral("Spese Generiche");
    return QStringLiteral("Capitale Sociale");
}

// A null or empty value shows as an empty box, not as a zero; anything else is formatted by
// mostraDecimale.
QString testoDecimale(const QVariant &v)
{
    if (v.isNull() || v.toString().isEmpty())
        return {};
    return mostraDecimale(v.toDouble(), 0, 6);
}

QString chiaveCliente()
{
    return RegKeys::Cliente;
}

// A missing value and a stored 0 both give predefinito. For example, a window saved at TOP 0 is
// read back at 550.
int leggiIntero(const QString &nome, int predefinito)
{
    QVariant v;
    LEGGI_REGISTRO(chiaveCliente(), nome, REG_INTERO, v);
    return v.toInt() != 0 ? v.toInt() : predefinito;
}

// Gives the combo a two-column model shown as a headerless table that selects whole rows. Column 0
// is the text the combo shows and puts in its edit. Column 1 holds the CAP, which the exit
// handlers read by row number. The model is owned by parent and the view by the combo.
QStandardItemModel *modelloDueColonne(QComboBox *combo, QObject *parent)
{
    auto *m = new QStandardItemModel(0, 2, parent);
    auto *vista = new QTableView(combo);
    combo->setModel(m);
    combo->setView(vista);
    vista->horizontalHeader()->hide();
    vista->verticalHeader()->hide();
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo->setModelColumn(0);
    return m;
}

} // namespace

// The variant is read once, from the installation code, and never changes afterwards, so every
// per-installation branch below and in APRI_ANAGRAFICA sees the same settings.
TFRM_SCHEDA_002::TFRM_SCHEDA_002(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCHEDA_002>()),
      m_uiNato(std::make_unique<Ui::TW_NATOANAGRAFICA>()), m_scheda(new SchedaAnagrafica(this)),
      m_variante(VARIANTE_SCHEDA(IMPOSTAZIONI.ZUPCOD))
{
    ui->setupUi(this);
    // The dialog is not deleted when it closes; its owner decides its lifetime.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The birth-data tool window, placed from the registry.
    m_nato = new QWidget(this, Qt::Tool);
    // The tool window is a child of the dialog, so findChildren in collegaCampi and mostra also
    // reaches its TW_ widgets.
    m_uiNato->setupUi(m_nato);
    // Position from the registry, defaulting to 450/550. eventFilter writes it back on every move
    // made while the dialog is visible.
    m_nato->move(leggiIntero(QStringLiteral("TW_NATOANAGRAFICA_LEFT"), 450),
                 leggiIntero(QStringLiteral("TW_NATOANAGRAFICA_TOP"), 550));
    // Lets eventFilter see the tool window's Move events.
    m_nato->installEventFilter(this);

    // The kind selector, over the kind label and hidden.
    m_tipo = new QComboBox(ui->TS_1);
    m_tipo->setObjectName(QStringLiteral("CB_TIPO_ANAGRAFICA"));
    m_tipo->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    m_tipo->hide();
    // The kind codes are kept as item data; codici reads the chosen one through RUOLO_CODICE.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_TIPOANAGRAFICA"), QString(), QString(),
                            QStringLiteral("CODICE, DESCR"), QString(), QStringLiteral("CODICE,DESCR"),
                            m_tipo, true, false);
    m_tipo->setCurrentIndex(0);
    // An empty column makes scrivi only call MODIFICA, which puts the card in edit mode. The
    // chosen kind itself is read later by codici, when the card asks for it through LEGGI_CODICI.
    connect(m_tipo, &QComboBox::activated, this, [this] { scrivi(QString(), {}); });

    // Localities and streets get two-column models, filled later by riempiLocalita and
    // ricostruisciVie.
    m_localita = modelloDueColonne(ui->DBLC_LOCALITA, this);
    m_vie = modelloDueColonne(ui->DBLC_VIE, this);

    // The card pulls the combo codes through this callback instead of being told on each change.
    // codici therefore has to reflect the combos whenever the card calls it, for example during a
    // save.
    m_scheda->LEGGI_CODICI = [this] { return codici(); };
    // Labels are taken from both windows, so fields in the birth-data window get their captions
    // too; the explicit list below then overrides the ones the layout cannot give.
    ETICHETTE_CAMPI(m_scheda->Q_ANAGRAFICA, this);
    ETICHETTE_CAMPI(m_scheda->Q_ANAGRAFICA, m_nato);
    // The fields whose caption is not a label just before them (a second edit in a row, a box or
    // list that shows a code, a field named on another tab too), as the window shows them.
    for (const auto &[campo, etichetta] : std::initializer_list<std::pair<const char *, const char *>>{
             {"COD_TIPO", "Tipologia"},
             {"COD_SUBCATCLI", "Categoria"},
             {"RAGSOC2", "Rag. sociale (seconda riga)"},
             {"PIVA_NAZIONE", "P.IVA (nazione)"},
             {"PIVA", "P.IVA"},
             {"ANNULLATO", "Anagrafica attiva"},
             {"COD_AGENTE", "Agente di riferimento"},
             {"PERC_AGENTI", "Provvig. sul fatturato (%)"},
             {"FLAG_ARROTONDAMENTO", "Arrotondamento su fatture"},
             {"FLAG_VUOTI", "Valorizzazione vuoti in fattura"},
             {"SDI_PA", "Pubblica Amministrazione"},
             {"FLAG_MAGAZZINO", "Opz. Caricamento MAGAZZIN da SDI"},
             {"SESSO", "Tipologia anagrafica"},
             {"FISC_LOCALITA", "Località"},
             {"COD_NAZIONE", "Nazione"},
             {"CELLULARE_2", "Cellulare (secondo)"},
             {"E_MAIL_CC", "E-mail (copia)"},
             {"FLAG_NEWSLETTER", "Newsletter"},
             {"MRAGSOC", "Rag. sociale (indirizzo merce)"},
             {"MRAGSOC2", "Rag. sociale (indirizzo merce, seconda riga)"},
             {"MERCE_VIA", "Indirizzo (merce)"},
             {"MERCE_NCIV", "N° (indirizzo merce)"},
             {"MERCE_LOCALITA", "Località (merce)"},
             {"MERCE_PROV", "Provincia (merce)"},
             {"MERCE_CAP", "CAP (merce)"},
             {"COD_BANCA", "Banca d'appoggio"},
             {"COD_BANCA_PRESENTAZIONE", "Banca di presentazione"},
             {"LISTINO_DEFAULT", "Listino"},
             {"FLAG_CODTIPODOC", "Doc. Default"},
             {"FATTURA_004R", "Codice di stampa per tipo di fattura differita"},
             {"NOTE", "Note"},
             {"REA_UFFICIO", "Iscrizione R.E.A. (ufficio)"},
             {"REA_NUMERO", "Iscrizione R.E.A. (numero)"},
             {"REA_CAPITALE", "Capitale Sociale"},
             {"REA_LIQUIDAZIONE", "Stato Liquidazione"},
             {"COD_ZONA", "Zona di appartenenza"},
             {"NATO_PROVI", "Provincia di nascita"},
             {"LINK_FOTO", "Foto"},
         })
        m_scheda->Q_ANAGRAFICA.SetFieldLabel(QLatin1String(campo), QString::fromUtf8(etichetta));

    // Payment terms and provinces (a new archive gets its provinces and towns first).
    eseguiProtetto([] { RIEMPI_PROVINCE_E_COMUNI(); });
    riempiComboCodici(ui->CONDIZ_PAGA, VOCI_PAGAMENTI(), true);
    // The provinces combo is filled after the protected fill, so a new archive already lists its
    // provinces here.
    riempiComboCodici(ui->FISC_PROV, VOCI_SIGLE_PROVINCE(), true);

    // The badge and web buttons appear only when the sibling program is found; their click
    // handlers look the program up again and do nothing if it is gone.
    ui->SB_BADGE->setVisible(
        !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_002_ETICHETTE_ANAGR.exe")).isEmpty());
    ui->SB_WEB->setVisible(!PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO_WEB.exe")).isEmpty());
    ui->StatusBar1->hide();

    // Runs before collegaCampi, so the widgets it renames already carry their final names when
    // columns are matched.
    preparaVarianti();
    collegaCampi();

    connect(ui->SB_NUOVA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_NUOVAClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_SALVAClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_ELIMINAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_ANNULLAClick);
    connect(ui->SB_BADGE, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_BADGEClick);
    connect(ui->SB_FOTO, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_FOTOClick);
    connect(ui->SB_WEB, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_WEBClick);
    connect(ui->SB_NOTA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_NOTAClick);
    connect(ui->SB_ALTRI_DATI, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_ALTRI_DATIClick);
    connect(ui->SB_CAMBIO_TIPOLOGIA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_CAMBIO_TIPOLOGIAClick);
    connect(ui->SB_LOCALITA_CAP, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_LOCALITA_CAPClick);
    connect(ui->SB_CAMBIO_NAZIONE, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_CAMBIO_NAZIONEClick);
    connect(ui->SB_BANCA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_BANCAClick);
    connect(ui->SB_CANCELLA_BANCA, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_CANCELLA_BANCAClick);
    connect(ui->SB_BANCA_PRESENTAZIONE, &QPushButton::clicked, this,
            &TFRM_SCHEDA_002::SB_BANCA_PRESENTAZIONEClick);
    connect(ui->SB_ASSEGNA_LISTINO, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_ASSEGNA_LISTINOClick);
    // Both price-list buttons run the same handler, which takes the list from the selected
    // category.
    connect(ui->SB_ASSEGNA_BASE, &QPushButton::clicked, this, &TFRM_SCHEDA_002::SB_ASSEGNA_LISTINOClick);
    // Clears the price list to 0 and redraws, so the three price-list combos show the new value.
    connect(ui->SB_ASSEGNA_LISTINO_DOCUMENTI, &QPushButton::clicked, this, [this] {
        scrivi(QStringLiteral("LISTINO_DEFAULT"), 0);
        mostra();
    });
    connect(ui->SB_PROGRAMMA_ESPORTA, &QPushButton::clicked, this,
            &TFRM_SCHEDA_002::SB_PROGRAMMA_ESPORTAClick);
    connect(ui->FISC_PROV, &QComboBox::activated, this, &TFRM_SCHEDA_002::FISC_PROVChange);
    connect(ui->CB_NAZIONI, &QComboBox::activated, this, &TFRM_SCHEDA_002::CB_NAZIONIChange);
    // Picking a locality and typing one both write FISC_LOCALITA.
    connect(ui->DBLC_LOCALITA, &QComboBox::activated, this,
            [this] { scrivi(QStringLiteral("FISC_LOCALITA"), ui->DBLC_LOCALITA->currentText()); });
    // The check skips the text changes that mostra and riempiLocalita make by setEditText; scrivi
    // would refuse them too.
    connect(ui->DBLC_LOCALITA, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_caricamento)
            scrivi(QStringLiteral("FISC_LOCALITA"), t);
    });
    connect(ui->DBLC_VIE, &QComboBox::activated, this,
            [this] { scrivi(QStringLiteral("FISC_VIA"), ui->DBLC_VIE->currentText()); });
    connect(ui->DBLC_VIE, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!m_caricamento)
            scrivi(QStringLiteral("FISC_VIA"), t);
    });
    // These combos only switch the card into edit mode; their codes are read through codici.
    for (QComboBox *c : {ui->CB_SUBCATEGCLI, ui->CB_AGENTI, ui->CB_ZONE, ui->CB_TIPODOCUMENTO})
        connect(c, &QComboBox::activated, this, [this] { scrivi(QString(), {}); });
    // CB_SUBCATEGCLI has two handlers, which run in connection order: first edit mode, then, on a
    // new card only, the price list taken from the chosen category.
    connect(ui->CB_SUBCATEGCLI, &QComboBox::activated, this, [this] {
        if (m_scheda->IN_INSERIMENTO())
            SB_ASSEGNA_LISTINOClick();
    });
    // Writes the payment code, or null when the selected item carries no code.
    connect(ui->CONDIZ_PAGA, &QComboBox::activated, this, [this] {
        int c = 0;
        scrivi(QStringLiteral("CONDIZ_PAGA"), codiceCombo(ui->CONDIZ_PAGA, c) ? QVariant(c) : QVariant());
    });
    // The three price-list combos all write LISTINO_DEFAULT, and mostra selects the same code in
    // each. An item without a code writes nothing.
    for (QComboBox *c : {ui->DBLC_LISTINO, ui->DBLC_BASELISTINO, ui->DBLC_LISTINO_DOCUMENTI})
        connect(c, &QComboBox::activated, this, [this, c] {
            int codice = 0;
            if (codiceCombo(c, codice))
                scrivi(QStringLiteral("LISTINO_DEFAULT"), codice);
        });
    // The item index itself is the stored value, and mostra sets the index from it, so the item
    // order is the stored code.
    connect(ui->OPZ_VALORIZZATO, &QComboBox::activated, this,
            [this](int i) { scrivi(QStringLiteral("OPZ_VALORIZZATO"), i); });
    // The causal is not a column: it goes into m_scheda->CAUSALE only when MODIFICA succeeds.
    connect(ui->E_CAUSALE, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_scheda->MODIFICA())
            m_scheda->CAUSALE = t;
        aggiornaBottoni();
    });
    // Only the second and fourth pages need work when shown; pages removed by preparaVarianti
    // never match.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *pagina = ui->PageControl1->currentWidget();
        if (pagina == ui->TS_2)
            TS_2Show();
        else if (pagina == ui->TS_4)
            TS_4Show();
    });
    // Focus-out, double-click and key events of these widgets are routed through eventFilter.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->PIVA), static_cast<QWidget *>(ui->PIVA_NAZIONE),
          static_cast<QWidget *>(ui->FISC_NCIV), static_cast<QWidget *>(ui->CAP),
          static_cast<QWidget *>(ui->FISC_VIA), static_cast<QWidget *>(ui->DBLC_LOCALITA),
          static_cast<QWidget *>(ui->DBLC_VIE), static_cast<QWidget *>(m_uiNato->TW_CF),
          static_cast<QWidget *>(ui->SCONTO_INCONDIZIONATO), static_cast<QWidget *>(ui->SP_TRASPORTO)})
        w->installEventFilter(this);
    // Each column edit also gets the Return/Enter handling of eventFilter.
    for (QLineEdit *e : std::as_const(m_campi))
        e->installEventFilter(this);
}

TFRM_SCHEDA_002::~TFRM_SCHEDA_002()
{
    // An FTP transfer still running is awaited, because the dialog is its parent.
    if (m_invio)
        m_invio->attendi();
}

// Only the combo of the variant's price-list kind is filled and shown; with none of the four
// kinds, all price-list widgets stay hidden. SB_ASSEGNA_LISTINO is hidden here and shown again by
// APRI_ANAGRAFICA only for Listini with no list set.
void TFRM_SCHEDA_002::preparaVarianti()
{
    using L = VarianteScheda::Listino;
    const VarianteScheda &v = m_variante;
    const bool documenti = v.listino == L::ListinoDocumenti;
    const bool listini = v.listino == L::Listini;
    const bool cliente = v.listino == L::ListinoDocumentiCliente;
    const bool base = v.listino == L::BasePrezzi;
    if (documenti)
        riempiComboCodici(ui->DBLC_LISTINO, VOCI_LISTINI_DOCUMENTI(), true);
    if (listini)
        riempiComboCodici(ui->DBLC_LISTINO, VOCI_LISTINI(), false);
    if (cliente)
        riempiComboCodici(ui->DBLC_LISTINO_DOCUMENTI, VOCI_LISTINI_DOCUMENTI(), true);
    if (base)
        riempiComboCodici(ui->DBLC_BASELISTINO, VOCI_TIPI_LISTINO(), true);
    for (QWidget *w : {static_cast<QWidget *>(ui->DBLC_LISTINO), static_cast<QWidget *>(ui->L_LISTINO)})
        w->setVisible(documenti || listini);
    ui->SB_ASSEGNA_LISTINO->setVisible(false);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->DBLC_LISTINO_DOCUMENTI), static_cast<QWidget *>(ui->L_LISTINO_DOCUMENTI),
          static_cast<QWidget *>(ui->SB_ASSEGNA_LISTINO_DOCUMENTI)})
        w->setVisible(cliente);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->DBLC_BASELISTINO), static_cast<QWidget *>(ui->L_BASELISTINO),
          static_cast<QWidget *>(ui->SB_ASSEGNA_BASE)})
        w->setVisible(base);
    // Shown here only for ListinoDocumenti; impostaLocalitaLibera shows it later for a free
    // locality.
    ui->FISC_COMUNE->setVisible(documenti);

    // The manual-province variant swaps the combos for plain edits, and impostaLocalitaLibera
    // returns early under it, so the swap stays.
    if (v.provinciaManuale) {
        ui->FISC_PROV->hide();
        ui->MANUALE_PROV->show();
        ui->DBLC_LOCALITA->hide();
        ui->FISC_LOCALITA->show();
    }
    // removeTab only takes the page out of the tab bar; its widgets still exist and are still
    // filled by mostra.
    if (v.nascondiTab4)
        ui->PageControl1->removeTab(ui->PageControl1->indexOf(ui->TS_4));
    if (v.nascondiAgente)
        for (QWidget *w : {static_cast<QWidget *>(ui->CB_AGENTI), static_cast<QWidget *>(ui->L_AGENTE),
                           static_cast<QWidget *>(ui->PERC_AGENTI), static_cast<QWidget *>(ui->L_PERC_AGENTI),
                           static_cast<QWidget *>(ui->NOME_PROGRAMMA_ESPORTA),
                           static_cast<QWidget *>(ui->L_PROGRAMMA_ESPORTA),
                           static_cast<QWidget *>(ui->SB_PROGRAMMA_ESPORTA)})
            w->hide();
    // FATTURA_004R_1 takes the name FATTURA_004R, so the click handler and mostra, which go by
    // name, now serve the visible box. The original box gets a name that is in no list, so it no
    // longer writes the column.
    if (v.agenteComeListino) {
        for (QWidget *w :
             {static_cast<QWidget *>(ui->NOME_PROGRAMMA_ESPORTA),
              static_cast<QWidget *>(ui->L_PROGRAMMA_ESPORTA),
              static_cast<QWidget *>(ui->SB_PROGRAMMA_ESPORTA), static_cast<QWidget *>(ui->CB_AGENTI),
              static_cast<QWidget *>(ui->SESSO), static_cast<QWidget *>(ui->SB_ALTRI_DATI)})
            w->hide();
        ui->L_AGENTE->setText(
            QStringLiteral("<- Caricamento Listini aggregato / stagione ( Per stagione flag selezionato )"));
        ui->L_AGENTE->setFixedHeight(17);
        ui->FATTURA_004R_1->show();
        ui->FATTURA_004R_1->setText(ui->FATTURA_004R->text());
        ui->FATTURA_004R_1->setObjectName(QStringLiteral("FATTURA_004R"));
        ui->FATTURA_004R->setObjectName(QStringLiteral("FATTURA_004R_TAB4"));
    }
    if (!v.marketing)
        ui->PageControl1->removeTab(ui->PageControl1->indexOf(ui->TS_6));
}

void TFRM_SCHEDA_002::collegaCampi()
{
    // Connects one column edit. The column name is read at each edit, so a later rename would take
    // effect.
    const auto edit = [this](QLineEdit *e) {
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString &t) {
            const QString c = colonna(e);
            // The code and the kind are never written from an edit; the kind comes through codici.
            if (c == QLatin1String("CODICE") || c == QLatin1String("COD_TIPO"))
                return;
            // A text that is not yet a number writes nothing, and a blank text writes null.
            if (kDecimali.contains(c)) {
                // a text that is not (yet) a number is refused at the save
                if (const std::optional<double> v = leggiDecimale(t))
                    scrivi(c, *v);
                else if (t.trimmed().isEmpty())
                    scrivi(c, QVariant());
                return;
            }
            // The recipient code is stored in upper case, while the box keeps the typed case until
            // the next mostra.
            scrivi(c, c == QLatin1String("SDI_CODICEDESTINATARIO") ? t.toUpper() : t);
            // The same column shown in both windows.
            for (QLineEdit *altro : std::as_const(m_campi))
                if (altro != e && colonna(altro) == c)
                    altro->setText(t);
        });
    };
    // Also walks the birth-data window's edits, because that window is a child of the dialog.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // the edits of the editable combos are not columns, nor the causal (its own row)
        if (e->objectName().isEmpty() || qobject_cast<QComboBox *>(e->parent()) || e == ui->E_CAUSALE ||
            e->objectName() == QLatin1String("MANUALE_PROV") ||
            e->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // m_campi is the single list that mostra, SB_SALVAClick and modificata use for the column
        // edits.
        m_campi << e;
        if (kDecimali.contains(colonna(e)))
            preparaCampoDecimale(e, etichettaDecimale(colonna(e)));
        edit(e);
    }
    // The VAT number's two boxes: the country (IT) and the number. Digits typed in the country
    // box go on in the number box, so a number typed one box too early is not cut there.
    ui->PIVA_NAZIONE->setPlaceholderText(QStringLiteral("IT"));
    ui->PIVA_NAZIONE->setToolTip(QStringLiteral("Paese della partita Iva (IT per l'Italia)"));
    ui->PIVA->setPlaceholderText(QStringLiteral("numero"));
    connect(ui->PIVA_NAZIONE, &QLineEdit::textEdited, this, [this](const QString &t) {
        // For example, typing "IT0123" in the country box leaves "IT" there and adds "0123" to the
        // end of the number box. textEdited is emitted by hand because setText does not emit it,
        // so both columns still get written.
        const qsizetype cifra = t.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
        if (cifra < 0)
            return;
        ui->PIVA_NAZIONE->setText(t.left(cifra));
        emit ui->PIVA_NAZIONE->textEdited(ui->PIVA_NAZIONE->text());
        ui->PIVA->setText(ui->PIVA->text() + t.mid(cifra));
        emit ui->PIVA->textEdited(ui->PIVA->text());
        ui->PIVA->setFocus();
        // The cursor goes after the moved digits, so typing continues there.
        ui->PIVA->end(false);
    });
    // Written in place of the province combo in the manual-province variant, upper-cased.
    connect(ui->MANUALE_PROV, &QLineEdit::textEdited, this,
            [this](const QString &t) { scrivi(QStringLiteral("FISC_PROV"), t.toUpper()); });
    // Every check box is connected. Names found in no list write nothing but still refresh the
    // state label.
    for (QCheckBox *k : findChildren<QCheckBox *>())
        connect(k, &QCheckBox::clicked, this, [this, k](bool on) {
            const QString c = k->objectName();
            // The box is ticked for an active account, so ticking stores 0 and clearing stores 1.
            if (c == QLatin1String("ANNULLATO"))
                scrivi(c, on ? 0 : 1); // ticked: "ANAGRAFICA ATTIVA"
            else if (kBooleani.contains(c))
                scrivi(c, on ? 1 : 0);
            else if (kFlag.contains(c))
                scrivi(c, on ? 1 : 0);
            aggiornaArchiviata();
        });
    // textChanged also fires on setPlainText, so the m_caricamento check keeps mostra from writing
    // the notes back.
    for (QPlainTextEdit *m : {ui->NOTE, ui->NOTA_DOCUMENTO})
        connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
            if (!m_caricamento)
                scrivi(m->objectName(), m->toPlainText());
        });
    const QList<QRadioButton *> sesso = {ui->SESSO_M, ui->SESSO_D, ui->SESSO_G, ui->SESSO_S};
    for (int i = 0; i < sesso.size(); ++i)
        connect(sesso[i], &QRadioButton::clicked, this, [this, i] {
            scrivi(QStringLiteral("SESSO"), QString(QLatin1Char(kSesso[i])));
            mostra();
        });
    // The birth-data window offers only the first two sex values; mostra keeps both windows'
    // radios in step.
    connect(m_uiNato->TW_SESSO_M, &QRadioButton::clicked, this, [this] {
        scrivi(QStringLiteral("SESSO"), QStringLiteral("M"));
        mostra();
    });
    connect(m_uiNato->TW_SESSO_D, &QRadioButton::clicked, this, [this] {
        scrivi(QStringLiteral("SESSO"), QStringLiteral("D"));
        mostra();
    });
}

bool TFRM_SCHEDA_002::APRI_ANAGRAFICA(int codice, int subcategoria, const QString &tipo, bool nuova)
{
    // Provinces and towns are filled again on each open, before the card is loaded.
    eseguiProtetto([&] { RIEMPI_PROVINCE_E_COMUNI(); });
    // The open runs protected: a failure is handled by ESEGUI_PROTETTO, and the dialog then shows
    // whatever the card holds. The method returns true in every case.
    eseguiProtetto([&] { m_scheda->APRI_ANAGRAFICA(codice, subcategoria, tipo, nuova); });
    ui->LTIPO_ANAG->setText(m_scheda->DESCR_TIPO);
    riempiCombo();

    // Free locality entry by installation, or for a foreign nation.
    int nazione = 0;
    // Foreign means a nation code of 2 or more on an item past the first; code 1, or no selection,
    // keeps the locality list.
    const bool estera =
        codiceCombo(ui->CB_NAZIONI, nazione) && ui->CB_NAZIONI->currentIndex() > 0 && nazione >= 2;
    if (m_variante.localitaLiberaApertura || estera)
        impostaLocalitaLibera(true);
    // The customer check compares the kind exactly, so "c" is not treated as a customer here.
    if (m_variante.listino == VarianteScheda::Listino::ListinoDocumenti && tipo != QLatin1String("C")) {
        ui->DBLC_LISTINO->hide();
        ui->L_LISTINO->hide();
    }
    if (m_variante.listino == VarianteScheda::Listino::Listini)
        ui->SB_ASSEGNA_LISTINO->setVisible(m_scheda->VALORE(QStringLiteral("LISTINO_DEFAULT")).toInt() == 0);
    // Without the permission, the agent can be seen but not changed, and the commission is hidden.
    const bool permesso = VERIFICA_PERMESSO_UTENTE();
    ui->CB_AGENTI->setEnabled(permesso);
    if (!permesso) {
        ui->PERC_AGENTI->hide();
        ui->L_PERC_AGENTI->hide();
    }
    QVariant visibile;
    LEGGI_REGISTRO(chiaveCliente(), QStringLiteral("TW_NATOANAGRAFICA_VISIBLE"), REG_BOOLEANO, visibile);
    m_nato->setVisible(visibile.toBool());
    ui->PageControl1->setCurrentIndex(0);
    // Localities are loaded for the stored province before mostra puts the stored locality in the
    // edit.
    riempiLocalita();
    mostra();
    if (m_scheda->IN_INSERIMENTO())
        ui->CB_SUBCATEGCLI->setFocus();
    return true;
}

void TFRM_SCHEDA_002::riempiCombo()
{
    const QString tipo = m_scheda->TIPO_ANAGRAFICA;
    ui->CB_SUBCATEGCLI->clear();
    // Categories are filled for the card's kind each time, so a kind change shows its own list.
    riempiComboCodici(ui->CB_SUBCATEGCLI, VOCI_SOTTOCATEGORIE(tipo), false);
    // No category for the kind yet: the empty list says where to add one.
    const bool senzaCategorie = ui->CB_SUBCATEGCLI->count() == 0;
    ui->CB_SUBCATEGCLI->setPlaceholderText(senzaCategorie ? QStringLiteral("(nessuna categoria)")
                                                          : QString());
    ui->CB_SUBCATEGCLI->setToolTip(
        senzaCategorie ? MESSAGGIO_MANCANO_CATEGORIE_ANAGRAFICA(m_scheda->DESCR_TIPO) : QString());
    // Without a category of its own a new card takes the proposal; a stored one shows no item
    // and names the proposal, written only when picked.
    const int proposta = propostaSottocategoria();
    if (proposta >= 0)
        ui->CB_SUBCATEGCLI->setPlaceholderText(QStringLiteral("Proposta: ") +
                                               ui->CB_SUBCATEGCLI->itemText(proposta));
    int scelta = -1;
    // The stored category is found by description, so two categories with the same description
    // pick the first one.
    if (ANAGRAFICA_CORRENTE.SUBCATEGCLI.CODICE > 0) {
        RECORD_SUBCATEGCLI s;
        CARICA_RECORD_SUBCATEGCLI_DA_DATABASE(ANAGRAFICA_CORRENTE.SUBCATEGCLI.CODICE, s);
        scelta = ui->CB_SUBCATEGCLI->findText(s.DESCR_SUBCATCLI);
    }
    // A found category is selected. A stored card whose category is not found shows no item (-1)
    // with the proposal as placeholder. A new card without a category gets the proposal; for
    // example, with proposta 2, index 2.
    ui->CB_SUBCATEGCLI->setCurrentIndex(scelta >= 0 || !m_scheda->IN_INSERIMENTO() ? scelta : proposta);
    riempiComboCodici(ui->CB_ZONE, VOCI_ZONE(), true);
    riempiComboCodici(ui->CB_AGENTI, VOCI_AGENTI(), true);
    riempiComboCodici(ui->CB_NAZIONI, VOCI_NAZIONI(), true);
    riempiComboCodici(ui->CB_TIPODOCUMENTO, VOCI_TIPI_DOCUMENTO(), true);
    // A value of 0 or less leaves the combo empty.
    const std::pair<QComboBox *, int> scelte[] = {
        {ui->CB_ZONE, ANAGRAFICA_CORRENTE.COD_ZONA},
        {ui->CB_AGENTI, ANAGRAFICA_CORRENTE.COD_AGENTE},
        {ui->CB_NAZIONI, ANAGRAFICA_CORRENTE.COD_NAZIONE},
        {ui->CB_TIPODOCUMENTO, ANAGRAFICA_CORRENTE.FLAG_CODTIPODOC}};
    // A code of 0 or less becomes -1, which leaves the combo with no selection.
    for (const auto &[combo, codice] : scelte)
        selezionaCodiceCombo(combo, codice > 0 ? codice : -1);
}

int TFRM_SCHEDA_002::propostaSottocategoria() const
{
    // The kind's first category; for a customer, not the pupils' (1): pupils are made at the
    // reservation desk.
    const QComboBox *c = ui->CB_SUBCATEGCLI;
    // The kind is compared trimmed and ignoring case. If every item has code 1, the loop finds
    // nothing and the first item is proposed anyway.
    if (m_scheda->TIPO_ANAGRAFICA.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
        for (int i = 0; i < c->count(); ++i)
            if (c->itemData(i).toInt() != 1)
                return i;
    // -1 when the kind has no categories.
    return c->count() > 0 ? 0 : -1;
}

void TFRM_SCHEDA_002::mostra()
{
    // While set, every widget signal raised by the refresh below is refused by scrivi, so showing
    // the row never writes it back.
    m_caricamento = true;
    const bool riga = m_scheda->HA_RIGA();
    for (QLineEdit *e : std::as_const(m_campi)) {
        const QString c = colonna(e);
        const QVariant v = m_scheda->VALORE(c);
        const QString t = kDecimali.contains(c) ? testoDecimale(v) : (v.isNull() ? QString() : v.toString());
        // Only changed texts are set, so an unchanged edit keeps its cursor.
        if (e->text() != t)
            e->setText(t);
    }
    ui->MANUALE_PROV->setText(m_scheda->TESTO(QStringLiteral("FISC_PROV")));
    for (QCheckBox *k : findChildren<QCheckBox *>())
        if (kBooleani.contains(k->objectName()) || kFlag.contains(k->objectName())) {
            const QVariant v = m_scheda->VALORE(k->objectName());
            // A value counts as true when it is non-zero or the text "true", in any case.
            const bool vero =
                v.toInt() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            // the account's state box is ticked while the account is active
            k->setChecked(k == ui->ANNULLATO ? !vero : vero);
        }
    for (QPlainTextEdit *m : {ui->NOTE, ui->NOTA_DOCUMENTO})
        if (m->toPlainText() != m_scheda->TESTO(m->objectName()))
            m->setPlainText(m_scheda->TESTO(m->objectName()));
    const QString sesso = m_scheda->TESTO(QStringLiteral("SESSO"));
    const QList<QRadioButton *> radio = {ui->SESSO_M, ui->SESSO_D, ui->SESSO_G, ui->SESSO_S};
    // Exclusivity is turned off so that every radio can be unchecked. An empty or unknown SESSO
    // leaves all four unchecked; exclusivity is turned back on afterwards.
    for (QRadioButton *r : radio)
        r->setAutoExclusive(false);
    for (int i = 0; i < radio.size(); ++i)
        radio[i]->setChecked(sesso == QLatin1Char(kSesso[i]));
    for (QRadioButton *r : radio)
        r->setAutoExclusive(true);
    m_uiNato->TW_SESSO_M->setAutoExclusive(false);
    m_uiNato->TW_SESSO_D->setAutoExclusive(false);
    m_uiNato->TW_SESSO_M->setChecked(sesso == QLatin1String("M"));
    m_uiNato->TW_SESSO_D->setChecked(sesso == QLatin1String("D"));
    m_uiNato->TW_SESSO_M->setAutoExclusive(true);
    m_uiNato->TW_SESSO_D->setAutoExclusive(true);
    const QString prov = m_scheda->TESTO(QStringLiteral("FISC_PROV"));
    // A province that is not in the list selects the first item, while DESPRO still describes the
    // stored text.
    ui->FISC_PROV->setCurrentIndex(std::max(0, ui->FISC_PROV->findText(prov)));
    ui->DESPRO->setText(DESCRIZIONE_PROVINCIA(prov));
    ui->DBLC_LOCALITA->setEditText(m_scheda->TESTO(QStringLiteral("FISC_LOCALITA")));
    ui->DBLC_VIE->setEditText(m_scheda->TESTO(QStringLiteral("FISC_VIA")));
    selezionaCodiceCombo(ui->CONDIZ_PAGA, m_scheda->VALORE(QStringLiteral("CONDIZ_PAGA")).toInt());
    const int listino = m_scheda->VALORE(QStringLiteral("LISTINO_DEFAULT")).toInt();
    for (QComboBox *c : {ui->DBLC_LISTINO, ui->DBLC_BASELISTINO, ui->DBLC_LISTINO_DOCUMENTI})
        selezionaCodiceCombo(c, listino);
    // With no row, no valuation option is shown.
    ui->OPZ_VALORIZZATO->setCurrentIndex(riga ? m_scheda->VALORE(QStringLiteral("OPZ_VALORIZZATO")).toInt()
                                              : -1);
    ui->E_CAUSALE->setText(m_scheda->CAUSALE);
    m_caricamento = false;
    // The typed-input flag lasts only while the card is in edit mode.
    if (!m_scheda->IN_MODIFICA())
        m_digitata = false;
    aggiornaArchiviata();
    aggiornaBottoni();
}

void TFRM_SCHEDA_002::aggiornaArchiviata()
{
    // The box is ticked while the account is active, so an unticked box shows as archived, in red.
    const bool archiviata = !ui->ANNULLATO->isChecked();
    ui->ANNULLATO->setText(archiviata ? QStringLiteral("ARCHIVIATA") : QStringLiteral("ANAGRAFICA ATTIVA"));
    ui->ANNULLATO->setStyleSheet(archiviata ? QStringLiteral("color: red;")
                                            : QStringLiteral("color: green;"));
}

void TFRM_SCHEDA_002::aggiornaBottoni()
{
    // Inserting disables New and Delete. Editing a stored card disables only Delete. Idle enables
    // only New and Delete.
    const bool inserimento = m_scheda->IN_INSERIMENTO();
    const bool modifica = m_scheda->IN_MODIFICA() && !inserimento;
    ui->SB_NUOVA->setEnabled(!inserimento);
    ui->SB_SALVA->setEnabled(inserimento || modifica);
    ui->SB_ANNULLA->setEnabled(inserimento || modifica);
    ui->SB_ELIMINA->setEnabled(!inserimento && !modifica);
}

bool TFRM_SCHEDA_002::scrivi(const QString &col, const QVariant &valore)
{
    // During a refresh nothing is written and false is returned.
    if (m_caricamento)
        return false;
    bool scritto = false;
    // An empty column only asks the card to enter edit mode. A failure caught by the protected
    // call leaves scritto false.
    eseguiProtetto([&] { scritto = col.isEmpty() ? m_scheda->MODIFICA() : m_scheda->SCRIVI(col, valore); });
    // Once a write succeeds the flag stays set, until mostra runs outside edit mode or New resets
    // it; modificata reads it for new cards.
    m_digitata = m_digitata || scritto;
    aggiornaBottoni();
    return scritto;
}

CodiciScheda TFRM_SCHEDA_002::codici() const
{
    CodiciScheda c;
    int n = 0;
    if (codiceCombo(ui->CB_SUBCATEGCLI, n))
        c.COD_SUBCATCLI = n;
    if (codiceCombo(ui->CB_AGENTI, n))
        c.COD_AGENTE = n;
    if (codiceCombo(ui->CB_ZONE, n))
        c.COD_ZONA = n;
    if (codiceCombo(ui->CB_NAZIONI, n))
        c.COD_NAZIONE = n;
    if (codiceCombo(ui->CB_TIPODOCUMENTO, n))
        c.FLAG_CODTIPODOC = n;
    // The kind is passed only while its selector is visible; hiding the selector again means the
    // kind is not sent.
    if (m_tipo->isVisible() && !m_tipo->currentText().isEmpty())
        c.COD_TIPO = m_tipo->currentData(RUOLO_CODICE).toString().trimmed();
    return c;
}

void TFRM_SCHEDA_002::eseguiProtetto(const std::function<void()> &azione)
{
    ESEGUI_PROTETTO(azione);
}

bool TFRM_SCHEDA_002::lascia()
{
    // Nothing modified means the window can be left. Otherwise LASCIA_MODIFICHE gets a save
    // callback, which succeeds only if the save leaves nothing modified, and a discard callback.
    return !modificata() || LASCIA_MODIFICHE(
                                [this] {
                                    SB_SALVAClick();
                                    return !modificata();
                                },
                                [this] { m_scheda->ANNULLA(); });
}

void TFRM_SCHEDA_002::SB_NUOVAClick()
{
    if (!lascia())
        return;
    eseguiProtetto([this] { m_scheda->NUOVA(); });
    // A new card left without a category gets the proposal.
    if (m_scheda->IN_INSERIMENTO() && ui->CB_SUBCATEGCLI->currentIndex() < 0)
        ui->CB_SUBCATEGCLI->setCurrentIndex(propostaSottocategoria());
    m_digitata = false;
    ui->PageControl1->setCurrentIndex(0);
    mostra();
}

void TFRM_SCHEDA_002::SB_SALVAClick()
{
    // Decimal edits are read again, and only those whose value differs from the row are written,
    // so a refused text changes nothing. The first tab is shown only when the protected block
    // succeeds; mostra runs in every case.
    if (ESEGUI_PROTETTO([this] {
            // every decimal field read again: a refused text stores nothing
            for (QLineEdit *e : std::as_const(m_campi))
                if (kDecimali.contains(colonna(e))) {
                    const QVariant v = leggiCampoVariant(e);
                    const QVariant prima = m_scheda->VALORE(colonna(e));
                    if (v.isNull() != prima.isNull() || (!v.isNull() && v.toDouble() != prima.toDouble()))
                        scrivi(colonna(e), v);
                }
            m_scheda->SALVA();
        }))
        ui->PageControl1->setCurrentIndex(0);
    mostra();
}

void TFRM_SCHEDA_002::SB_ELIMINAClick()
{
    // Delete asks for confirmation and needs a loaded row.
    if (!m_scheda->HA_RIGA())
        return;
    if (!NOTIFICA().confirm(
            QStringLiteral("Vuoi ELIMINARE l' anagrafica selezionata ? ( operazione sconsigliata perchè "
                           "andranno persi tutti i documenti collegati )")))
        return;
    eseguiProtetto([this] { m_scheda->ELIMINA(); });
    mostra();
}

void TFRM_SCHEDA_002::SB_ANNULLAClick()
{
    // A save left in doubt is settled by the close first.
    if (!m_scheda->salvataggioInDubbio()) {
        m_scheda->ANNULLA();
        mostra();
    }
    reject();
}

void TFRM_SCHEDA_002::SB_BADGEClick()
{
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_002_ETICHETTE_ANAGR.exe"));
    // The label program is passed the main database and the account code, and is waited for.
    if (!programma.isEmpty())
        ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, m_scheda->TESTO(QStringLiteral("CODICE"))});
}

void TFRM_SCHEDA_002::SB_FOTOClick()
{
    if (!m_scheda->HA_RIGA())
        return;
    // The articles' photo dialog, on the account's link.
    const QString prima = m_scheda->TESTO(QStringLiteral("LINK_FOTO"));
    TFRM_FOTO foto(this);
    foto.PERCORSO_FOTO = prima;
    if (foto.exec() == QDialog::Accepted && foto.PERCORSO_FOTO != prima)
        scrivi(QStringLiteral("LINK_FOTO"), foto.PERCORSO_FOTO);
}

void TFRM_SCHEDA_002::SB_WEBClick()
{
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO_WEB.exe"));
    if (programma.isEmpty())
        return;
    // The web check runs to its end before linked files are uploaded.
    ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, m_scheda->TESTO(QStringLiteral("CODICE")),
                            QStringLiteral("0"), QStringLiteral("0")});
    ui->ProgressBar1->setMinimum(0);
    COLLEGA_FTP_DOCUMENTI();
}

void TFRM_SCHEDA_002::COLLEGA_FTP_DOCUMENTI()
{
    // A second call during a transfer does nothing.
    if (m_invio && m_invio->inCorso())
        return;
    const ImpostazioniFtpDocumenti impostazioni = LEGGI_IMPOSTAZIONI_FTP_DOCUMENTI();
    if (impostazioni.HOST.isEmpty()) {
        NOTIFICA().warning(QStringLiteral("Parametri FTP non impostati"));
        return;
    }
    QStringList file;
    if (!ESEGUI_PROTETTO(
            [&] { file = FILE_COLLEGATI_ANAGRAFICA(m_scheda->VALORE(QStringLiteral("CODICE")).toInt()); }))
        return;
    // The previous transfer object, now finished, is dropped before a new one starts.
    delete m_invio;
    m_invio = new InvioDocumentiCollegati(impostazioni, file, this);
    m_invio->PAUSA_MS = PAUSA_FTP_MS;
    // The wait is twice the pause, capped at 2000 ms. For example, a 500 ms pause waits 1000 ms,
    // and 1500 ms waits 2000 ms.
    m_invio->ATTESA_MS = std::min(2000, PAUSA_FTP_MS * 2);
    ui->StatusBar1->show();
    ui->PANEL_0->clear();
    ui->PANEL_1->clear();
    ui->PANEL_2->clear();
    const QList<QLabel *> pannelli = {ui->PANEL_0, ui->PANEL_1, ui->PANEL_2};
    connect(m_invio, &InvioDocumentiCollegati::pannello, this,
            [pannelli](int i, const QString &t) { pannelli.value(i)->setText(t); });
    connect(m_invio, &InvioDocumentiCollegati::progresso, this, [this](qint64 posizione, qint64 massimo) {
        // The maximum is reset when a new total arrives or the bar is still at the start; both
        // values are clamped to int.
        if (massimo > 0 && (ui->ProgressBar1->value() <= 0 || massimo != ui->ProgressBar1->maximum()))
            ui->ProgressBar1->setMaximum(int(std::min<qint64>(massimo, INT_MAX)));
        ui->ProgressBar1->setValue(int(std::min<qint64>(posizione, INT_MAX)));
    });
    connect(m_invio, &InvioDocumentiCollegati::rigaLog, this,
            [](const QString &t) { SCRIVI_LOG(t, QStringLiteral(".ftp")); });
    // The error is shown only when the third panel has said nothing; a transfer that connected
    // ends with a notice.
    connect(m_invio, &InvioDocumentiCollegati::finito, this, [this](bool connesso, const QString &errore) {
        m_invio->attendi();
        if (connesso) {
            ui->PANEL_0->setText(QStringLiteral("Sistema DISCONNESSO"));
            NOTIFICA().information(QStringLiteral("Fine trasferimento Dati"));
        } else if (ui->PANEL_2->text().isEmpty()) {
            NOTIFICA().error(errore);
        }
    });
    m_invio->avvia();
}

void TFRM_SCHEDA_002::SB_NOTAClick()
{
    // Notes need a stored card, not one being inserted. The note window is parented to the dialog
    // and shown without blocking.
    if (!m_scheda->HA_RIGA() || m_scheda->IN_INSERIMENTO())
        return;
    auto *nota = new TFRM_NOTADOCUMENTOANAGR(this);
    nota->COD_ANAGRAFICA = m_scheda->VALORE(QStringLiteral("CODICE")).toInt();
    nota->COD_DOCUMENTO = 0;
    nota->APRI_NOTA();
    nota->show();
}

void TFRM_SCHEDA_002::SB_ALTRI_DATIClick()
{
    m_nato->setVisible(!m_nato->isVisible());
    // The visibility is saved, so APRI_ANAGRAFICA restores it on the next open.
    SCRIVI_REGISTRO(chiaveCliente(), QStringLiteral("TW_NATOANAGRAFICA_VISIBLE"), REG_BOOLEANO,
                    m_nato->isVisible());
}

void TFRM_SCHEDA_002::SB_CAMBIO_TIPOLOGIAClick()
{
    // The kind selector is laid over the kind label, 4 pixels higher, and the button toggles it.
    m_tipo->setGeometry(ui->LTIPO_ANAG->geometry().translated(0, -4));
    m_tipo->setVisible(!m_tipo->isVisible());
    m_tipo->raise();
}

void TFRM_SCHEDA_002::SB_LOCALITA_CAPClick()
{
    TFRM_CAP dialogo(this);
    dialogo.exec();
    const auto &scelta = dialogo.LOCALITA_SCELTA;
    // A result code of 0 means nothing was chosen, and nothing is written.
    if (scelta.CODICE == 0)
        return;
    scrivi(QStringLiteral("FISC_PROV"), scelta.COD_PROV);
    scrivi(QStringLiteral("FISC_COMUNE"), scelta.COMUNE);
    scrivi(QStringLiteral("FISC_LOCALITA"), scelta.DESCR_LOCALITA);
    scrivi(QStringLiteral("CAP"), scelta.CAP);
    riempiLocalita();
    mostra();
}

void TFRM_SCHEDA_002::SB_CAMBIO_NAZIONEClick()
{
    {
        TFRM_TABELLE_A tabelle(this);
        // Opens the administrative tables on page 3; the nation code selected before is restored
        // after the reload.
        tabelle.PAGINA_INIZIALE = 3;
        tabelle.exec();
    }
    int nazione = 0;
    const bool scelta = codiceCombo(ui->CB_NAZIONI, nazione);
    riempiComboCodici(ui->CB_NAZIONI, VOCI_NAZIONI(), true);
    if (scelta)
        selezionaCodiceCombo(ui->CB_NAZIONI, nazione);
}

void TFRM_SCHEDA_002::CB_NAZIONIChange()
{
    int nazione = 0;
    codiceCombo(ui->CB_NAZIONI, nazione);
    // Any nation other than code 1, or the variant, switches to free locality entry; nothing here
    // switches back to the list.
    if (m_variante.localitaLiberaNazione || nazione != 1)
        impostaLocalitaLibera(true);
    scrivi(QString(), {});
}

void TFRM_SCHEDA_002::impostaLocalitaLibera(bool libera)
{
    // The manual-province variant has already fixed these widgets.
    if (m_variante.provinciaManuale)
        return;
    ui->DBLC_LOCALITA->setVisible(!libera);
    ui->FISC_LOCALITA->setVisible(libera);
    if (libera)
        ui->FISC_COMUNE->show();
}

void TFRM_SCHEDA_002::riempiLocalita()
{
    const QString prov = m_scheda->TESTO(QStringLiteral("FISC_PROV"));
    // The previous loading state is restored afterwards, so a caller that is already loading stays
    // loading.
    const bool prima = m_caricamento;
    m_caricamento = true;
    m_localita->removeRows(0, m_localita->rowCount());
    ESEGUI_PROTETTO([&] {
        db::Query q;
        APRI_LOCALITA_PROVINCIA(q, prov);
        for (q.First(); !q.Eof(); q.Next())
            m_localita->appendRow(
                {new QStandardItem(q.FieldByName(QStringLiteral("DESCR_LOCALITA")).AsString()),
                 new QStandardItem(q.FieldByName(QStringLiteral("CAP")).AsString())});
    });
    ui->DBLC_LOCALITA->setCurrentIndex(-1);
    ui->DBLC_LOCALITA->setEditText(m_scheda->TESTO(QStringLiteral("FISC_LOCALITA")));
    m_caricamento = prima;
}

void TFRM_SCHEDA_002::FISC_PROVChange()
{
    const QString prov = ui->FISC_PROV->currentText();
    scrivi(QStringLiteral("FISC_PROV"), prov);
    ui->DESPRO->setText(DESCRIZIONE_PROVINCIA(prov));
    riempiLocalita();
}

QString TFRM_SCHEDA_002::via() const
{
    return m_scheda->TESTO(QStringLiteral("FISC_VIA"));
}

// Reloads the province's streets and reports whether there are any; the edit keeps the stored
// street.
bool TFRM_SCHEDA_002::ricostruisciVie()
{
    const bool prima = m_caricamento;
    m_caricamento = true;
    m_vie->removeRows(0, m_vie->rowCount());
    ESEGUI_PROTETTO([&] {
        db::Query q;
        APRI_VIE(q, m_scheda->TESTO(QStringLiteral("FISC_PROV")));
        for (q.First(); !q.Eof(); q.Next())
            m_vie->appendRow({new QStandardItem(q.FieldByName(QStringLiteral("VINDIRIZZO")).AsString()),
                              new QStandardItem(q.FieldByName(QStringLiteral("CAP")).AsString())});
    });
    ui->DBLC_VIE->setCurrentIndex(-1);
    ui->DBLC_VIE->setEditText(via());
    m_caricamento = prima;
    return m_vie->rowCount() > 0;
}

void TFRM_SCHEDA_002::mostraVie(bool mostra)
{
    ui->DBLC_VIE->setVisible(mostra);
    ui->FISC_VIA->setVisible(!mostra);
}

void TFRM_SCHEDA_002::DBLC_LOCALITAExit()
{
    const QString localita = ui->DBLC_LOCALITA->currentText().trimmed();
    // An empty CAP is taken from the first locality that matches, ignoring case.
    if (m_scheda->TESTO(QStringLiteral("CAP")).isEmpty())
        for (int r = 0; r < m_localita->rowCount(); ++r)
            if (m_localita->item(r, 0)->text().compare(localita, Qt::CaseInsensitive) == 0) {
                scrivi(QStringLiteral("CAP"), m_localita->item(r, 1)->text());
                break;
            }
    const QString capoluogo = ui->DESPRO->text();
    // Streets are offered only when the locality equals the province's description. The list shows
    // on a new card, or when the stored street is in it; otherwise the plain edit stays.
    if (!localita.isEmpty() && localita.compare(capoluogo, Qt::CaseInsensitive) == 0) {
        if (!ricostruisciVie())
            mostraVie(false);
        else if (m_scheda->IN_INSERIMENTO() || ui->DBLC_VIE->findText(via(), Qt::MatchFixedString) >= 0) {
            mostraVie(true);
            ui->DBLC_VIE->setFocus();
        }
    } else {
        mostraVie(false);
        m_vie->removeRows(0, m_vie->rowCount());
    }
    mostra();
}

void TFRM_SCHEDA_002::DBLC_VIEExit()
{
    const QString scelta = ui->DBLC_VIE->currentText();
    // The CAP is taken from the first street with that exact text and a non-empty CAP.
    for (int r = 0; r < m_vie->rowCount(); ++r)
        if (m_vie->item(r, 0)->text() == scelta && !m_vie->item(r, 1)->text().isEmpty()) {
            scrivi(QStringLiteral("CAP"), m_vie->item(r, 1)->text());
            mostra();
            break;
        }
}

void TFRM_SCHEDA_002::FISC_VIAKeyF8()
{
    // F8 loads the streets only when none are loaded yet.
    if (m_vie->rowCount() == 0)
        ricostruisciVie();
    mostraVie(true);
    ui->DBLC_VIE->setFocus();
}

void TFRM_SCHEDA_002::PIVAExit()
{
    // The VAT check also receives the tax code; segnaCampo marks the field and gives the hint.
    const ControlloCampo c = CONTROLLA_CAMPO_PIVA(ui->PIVA->text(), ui->CF->text());
    segnaCampo(ui->PIVA, c.errato, c.suggerimento);
}

void TFRM_SCHEDA_002::FISC_NCIVExit()
{
    const ControlloCampo c = CONTROLLA_CAMPO_NCIV(ui->FISC_NCIV->text());
    segnaCampo(ui->FISC_NCIV, c.errato, c.suggerimento);
}

void TFRM_SCHEDA_002::CAPExit()
{
    segnaCampo(ui->CAP, CAMPO_OBBLIGATORIO_VUOTO(ui->CAP->text()), QStringLiteral("CAP OBBLIGATORIO"));
}

void TFRM_SCHEDA_002::FISC_VIAExit()
{
    segnaCampo(ui->FISC_VIA, CAMPO_OBBLIGATORIO_VUOTO(ui->FISC_VIA->text()),
               QStringLiteral("[F8] : Elenco delle vie se la città è multicap . Indirizzo OBBLIGATORIO"));
}

void TFRM_SCHEDA_002::TW_CFDblClick()
{
    // A computed tax code is written only when it is non-empty and differs from the stored one.
    const QString cf = m_scheda->CALCOLA_CF_ANAGRAFICA();
    if (!cf.isEmpty() && cf != m_scheda->TESTO(QStringLiteral("CF"))) {
        scrivi(QStringLiteral("CF"), cf);
        mostra();
    }
}

void TFRM_SCHEDA_002::TS_2Show()
{
    (m_variante.provinciaManuale ? static_cast<QWidget *>(ui->MANUALE_PROV) : ui->FISC_PROV)->setFocus();
    // With no CAP yet, the selected street's CAP fills it.
    if (m_scheda->TESTO(QStringLiteral("CAP")).isEmpty() && ui->DBLC_VIE->isVisible() &&
        ui->DBLC_VIE->currentIndex() >= 0) {
        scrivi(QStringLiteral("CAP"), m_vie->item(ui->DBLC_VIE->currentIndex(), 1)->text());
        mostra();
    }
}

void TFRM_SCHEDA_002::TS_4Show()
{
    const int banca = m_scheda->VALORE(QStringLiteral("COD_BANCA")).toInt();
    InfoBanca info;
    ESEGUI_PROTETTO([&] { info = INFO_BANCA(banca); });
    ui->L_BANCA_1->setText(info.riga1);
    ui->L_BANCA_2->setText(info.riga2);
    ui->L_BANCA_3->setText(info.riga3);
    ui->L_BANCA_4->setText(info.riga4);
    for (QWidget *w : {static_cast<QWidget *>(ui->L_BANCA_2), static_cast<QWidget *>(ui->L_BANCA_3),
                       static_cast<QWidget *>(ui->L_BANCA_4), static_cast<QWidget *>(ui->CC_BANCA),
                       static_cast<QWidget *>(ui->L_CC_BANCA), static_cast<QWidget *>(ui->SB_CANCELLA_BANCA)})
        w->setVisible(info.trovata);
    // The presenting bank is looked up only for a positive code; otherwise its label is cleared.
    const int presentazione = m_scheda->VALORE(QStringLiteral("COD_BANCA_PRESENTAZIONE")).toInt();
    InfoBanca p;
    if (presentazione > 0)
        ESEGUI_PROTETTO([&] { p = INFO_BANCA(presentazione); });
    ui->L_BANCA_PRESENTAZIONE->setText(p.trovata ? p.riga1 + QStringLiteral(", ") + p.riga2 : QString());
}

void TFRM_SCHEDA_002::SB_BANCAClick()
{
    TFRM_SCHBANCHE banche(this);
    // A new card starts the bank dialog from 0. The bank is written only when the dialog returns a
    // different code.
    const int attuale =
        m_scheda->IN_INSERIMENTO() ? 0 : m_scheda->VALORE(QStringLiteral("COD_BANCA")).toInt();
    banche.CODICE_BANCA = attuale;
    banche.exec();
    if (banche.CODICE_BANCA != attuale) {
        scrivi(QStringLiteral("COD_BANCA"), banche.CODICE_BANCA);
        TS_4Show();
    }
}

void TFRM_SCHEDA_002::SB_CANCELLA_BANCAClick()
{
    // Clearing a bank also clears its account number.
    if (m_scheda->VALORE(QStringLiteral("COD_BANCA")).toInt() <= 0)
        return;
    scrivi(QStringLiteral("COD_BANCA"), 0);
    scrivi(QStringLiteral("CC_BANCA"), QString());
    mostra();
    TS_4Show();
}

void TFRM_SCHEDA_002::SB_BANCA_PRESENTAZIONEClick()
{
    TFRM_BANCA_PRESENTAZIONE dialogo(this);
    const int attuale = m_scheda->VALORE(QStringLiteral("COD_BANCA_PRESENTAZIONE")).toInt();
    dialogo.CODICE_BANCA = attuale;
    dialogo.exec();
    if (dialogo.CODICE_BANCA != attuale) {
        scrivi(QStringLiteral("COD_BANCA_PRESENTAZIONE"), dialogo.CODICE_BANCA);
        TS_4Show();
    }
}

void TFRM_SCHEDA_002::SB_ASSEGNA_LISTINOClick()
{
    int subcategoria = 0;
    // Nothing is assigned when the category combo has no code.
    if (codiceCombo(ui->CB_SUBCATEGCLI, subcategoria))
        eseguiProtetto([&] { m_scheda->ASSEGNA_LISTINO_DA_SUBCATEGORIA(subcategoria); });
    mostra();
}

void TFRM_SCHEDA_002::SB_PROGRAMMA_ESPORTAClick()
{
    const QString file = dialogs::openFileName(this, QString(), ui->NOME_PROGRAMMA_ESPORTA->text(),
                                               QStringLiteral("Programmi (*.exe)"));
    if (!file.isEmpty()) {
        scrivi(QStringLiteral("NOME_PROGRAMMA_ESPORTA"), file);
        mostra();
    }
}

bool TFRM_SCHEDA_002::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Positions are saved only while the dialog is visible, so the move at construction is not
    // written back.
    if (oggetto == m_nato && evento->type() == QEvent::Move && isVisible()) {
        SCRIVI_REGISTRO(chiaveCliente(), QStringLiteral("TW_NATOANAGRAFICA_TOP"), REG_INTERO, m_nato->y());
        SCRIVI_REGISTRO(chiaveCliente(), QStringLiteral("TW_NATOANAGRAFICA_LEFT"), REG_INTERO, m_nato->x());
    }
    if (evento->type() == QEvent::FocusOut) {
        if (oggetto == ui->PIVA || oggetto == ui->PIVA_NAZIONE)
            PIVAExit();
        else if (oggetto == ui->FISC_NCIV)
            FISC_NCIVExit();
        else if (oggetto == ui->CAP)
            CAPExit();
        else if (oggetto == ui->FISC_VIA)
            FISC_VIAExit();
        else if (oggetto == ui->DBLC_LOCALITA)
            DBLC_LOCALITAExit();
        else if (oggetto == ui->DBLC_VIE)
            DBLC_VIEExit();
    } else if (evento->type() == QEvent::MouseButtonDblClick) {
        if (oggetto == m_uiNato->TW_CF)
            TW_CFDblClick();
        else if (oggetto == ui->SCONTO_INCONDIZIONATO || oggetto == ui->SP_TRASPORTO) {
            // A double click on the discount or expense fields writes PERC_RIVALSA from the
            // settings, or 0 when that setting does not parse.
            scrivi(QStringLiteral("PERC_RIVALSA"), leggiDecimale(IMPOSTAZIONI.PERC_RIVALSA).value_or(0.0));
        }
    } else if (evento->type() == QEvent::KeyPress) {
        auto *tasto = static_cast<QKeyEvent *>(evento);
        if (oggetto == ui->FISC_VIA && tasto->key() == Qt::Key_F8) {
            FISC_VIAKeyF8();
            return true;
        }
        // Return/Enter is consumed and moves focus to the next widget; on the VAT boxes it also
        // checks the number and opens the second tab.
        if (tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) {
            if (auto *w = qobject_cast<QWidget *>(oggetto))
                w->nextInFocusChain()->setFocus();
            if (oggetto == ui->PIVA || oggetto == ui->PIVA_NAZIONE) {
                PIVAExit();
                ui->PageControl1->setCurrentWidget(ui->TS_2);
            }
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

bool TFRM_SCHEDA_002::modificata() const
{
    // A stored card counts as modified whenever it is in edit mode, but a new card only after
    // something was written.
    if (m_scheda->IN_MODIFICA() && (!m_scheda->IN_INSERIMENTO() || m_digitata))
        return true;
    // a decimal field holding a text that is not (yet) a number was never written to the row
    for (QLineEdit *e : std::as_const(m_campi))
        if (kDecimali.contains(colonna(e)) && !e->text().trimmed().isEmpty() && !leggiDecimale(e->text()))
            return true;
    return false;
}

TFRM_SCHEDA_002::Chiusura TFRM_SCHEDA_002::chiudendoInDubbio()
{
    // A second close while the outcome is still unknown lets the window close, after telling the
    // user how to check; the doubt is then forgotten.
    if (m_esitoNonNoto) {
        // Closed again while the outcome is still not known: closed, saying how to check it.
        NOTIFICA().information(messaggioChiusoSenzaEsito(
            QStringLiteral("dell'anagrafica"), false,
            QStringLiteral("cercarla nell'elenco delle anagrafiche per controllare se è stata salvata.")));
        m_scheda->dimenticaInDubbio();
        return Chiusura::Chiudi;
    }
    std::optional<Accertato> esito;
    // Checking can fail again; the window then stays, and m_esitoNonNoto makes the next close
    // leave.
    const bool accertato = ESEGUI_PROTETTO([&] { esito = m_scheda->ACCERTA_IN_DUBBIO(); });
    mostra();
    if (!accertato) {
        // Not known yet (said): the window stays.
        m_esitoNonNoto = m_scheda->salvataggioInDubbio();
        return Chiusura::Resta;
    }
    // A save that did happen, or a card with nothing modified, goes on to the normal unsaved-input
    // question.
    if (*esito != Accertato::NonSalvato || !modificata())
        return Chiusura::Chiedi;
    // Everything typed is still to be saved: "No" drops it, and says so.
    return LASCIA_NON_REGISTRATO(
               [this] {
                   SB_SALVAClick();
                   return !modificata();
               },
               [this] { m_scheda->ANNULLA(); })
               ? Chiusura::Chiudi
               : Chiusura::Resta;
}

void TFRM_SCHEDA_002::done(int risultato)
{
    // A save left in doubt is settled first, whatever is asked after.
    const Chiusura c = m_scheda->salvataggioInDubbio() ? chiudendoInDubbio() : Chiusura::Chiedi;
    if (!m_scheda->salvataggioInDubbio())
        m_esitoNonNoto = false;
    // The window stays when the doubt check says so, or when the user keeps unsaved changes.
    if (c == Chiusura::Resta || (c == Chiusura::Chiedi && !lascia()))
        return;
    if (m_invio)
        m_invio->attendi();
    // After any transfer has ended, the card is reset before the tables are closed.
    m_scheda->ANNULLA();
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
