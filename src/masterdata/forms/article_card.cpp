/*
 * Edits one article as a map of column values, m_riga, bound to the card's controls through three
 * tables that pair a control name with a column: line edits by kind, combos by code, check boxes.
 * APRI_ARTICOLO loads the row or starts an insert, mostraRiga copies the row into the controls
 * with m_caricamento set so the copy is not taken as typing, and entraInModifica moves the card
 * from Consultazione to Modifica on the first real edit. Saving reads the controls back with
 * raccogliRiga, checks the barcode, and hands the row with the copy read at opening, m_letta, to
 * SALVA_RIGA_ARTICOLO; a row changed elsewhere is merged three ways and shown again. eventFilter
 * adds the focus colours, the code and price handling on entering and leaving, and the Enter,
 * Escape, F8 and F9 keys, and done asks about unsaved changes before any close that is not an
 * accept.
 */
#include "masterdata/forms/article_card.h"
#include "ui_article_card.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/records/loaders_articles.h"
#include "core/records/stock_totals.h"
#include "core/records/three_way_merge.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "core/services/sound_cues.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/field_navigation.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/grid_model.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/article_card_logic.h"
#include "masterdata/book_catalogue.h"
#include "masterdata/forms/article_notes.h"
#include "masterdata/forms/article_photo.h"
#include "masterdata/forms/article_situation.h"
#include "masterdata/forms/lookup_add.h"
#include "masterdata/forms/series_list.h"
#include "masterdata/lookup_add.h"
#include "platform/dates/dates.h"
#include "platform/jpeg/jpeg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QPixmap>
#include <QTableView>
#include <QThread>
#include <QTimer>

// A stock count as its grid row holds it.
struct RIGA_GRIGLIA_INVENTARIO {
    QDate DATA;
    double QTA = 0;
    bool operator==(const RIGA_GRIGLIA_INVENTARIO &) const = default;
};

// A global pointer to a card; the destructor clears it only while it points to that card.
TFRM_01_SCHEDA *FRM_01_SCHEDA = nullptr;

namespace
{

// The window colour while an edit has the focus, the button face after it loses it.
void coloreFuoco(QLineEdit *edit, bool fuoco)
{
    QPalette p = edit->palette();
    // The Base role is set from the application palette: its Base colour with focus, its Button
    // colour without.
    p.setColor(QPalette::Base, QApplication::palette().color(fuoco ? QPalette::Base : QPalette::Button));
    edit->setPalette(p);
}

// Column names of the two prices, shared by mostraRiga, raccogliRiga and the price handlers.
const QString kPrezzo = QStringLiteral("PREZZO");
const QString kPrezzoAcq = QStringLiteral("PREZZO_ACQ");

// Kinds of the bound edits.
enum class Tipo { Testo, Intero, Decimale };
// The kind decides how the column is shown (testoCampo) and how the text is read back
// (raccogliRiga).
struct CampoTesto {
    const char *edit;
    const char *colonna;
    Tipo tipo;
};
// Object names must match the form: the loops look each one up with findChild and use the result
// directly.
const CampoTesto campiTesto[] = {
    {"E_CODBAR_UNITARIO", "CODBAR_UNITARIO", Tipo::Testo},
    {"E_L_ISBN", "L_ISBN", Tipo::Testo},
    {"E_COD_INTERNO", "COD_INTERNO", Tipo::Testo},
    {"E_DESCRIZIONE", "DESCRIZIONE", Tipo::Testo},
    {"E_LINEA", "LINEA", Tipo::Testo},
    {"E_L_PAGINE", "L_PAGINE", Tipo::Intero},
    {"E_L_EDIZIONE", "L_EDIZIONE", Tipo::Testo},
    {"E_L_NUMCOLLANA", "L_NUMCOLLANA", Tipo::Testo},
    {"E_QTA_SOTTOSCORATA", "QTA_SOTTOSCORATA", Tipo::Decimale},
    {"E_QTA_MIN", "QTA_MIN", Tipo::Decimale},
    {"E_QTA", "QTA", Tipo::Decimale},
    {"E_SC_VENDITA", "SC_VENDITA", Tipo::Decimale},
    {"E_FORMATO", "FORMATO", Tipo::Testo},
    {"E_UBICAZIONE", "UBICAZIONE", Tipo::Testo},
    {"E_PEZZO", "PEZZO", Tipo::Testo},
    {"E_PESO", "PESO", Tipo::Decimale},
    {"E_L_CODVESP", "L_CODVESP", Tipo::Testo},
    {"E_LINEA_2", "LINEA_2", Tipo::Testo},
    {"E_TIPOLOGIA_2", "TIPOLOGIA_2", Tipo::Testo},
};
struct CampoCombo {
    const char *combo;
    const char *colonna;
};
// Each combo holds codes as item data and is matched with findData.
const CampoCombo campiCombo[] = {{"CB_CATEGORIA", "CATEGORIA"}, {"CB_SUBCATEGORIA", "SUBCATEGORIA"},
                                 {"CB_MARCA", "MARCA"},         {"CB_L_CODCOLLANA", "L_CODCOLLANA"},
                                 {"CB_L_VOLUME", "L_VOLUME"},   {"CB_COD_VALUTA", "COD_VALUTA"},
                                 {"CB_COD_IVA", "COD_IVA"}};
struct CampoSpunta {
    const char *box;
    const char *colonna;
};
const CampoSpunta campiSpunta[] = {{"CK_IVAINCLUSA", "IVAINCLUSA"},
                                   {"CK_IVAINCLUSAA", "IVAINCLUSAA"},
                                   {"CK_L_OUTASSORTIMENTO", "L_OUTASSORTIMENTO"},
                                   {"CK_L_ESAURITO", "L_ESAURITO"},
                                   {"CK_PRESENZA_INTERNET", "PRESENZA_INTERNET"}};

// Edits where F9 saves and closes.
const QStringList editF9 = {
    QStringLiteral("E_CODBAR_UNITARIO"), QStringLiteral("E_COD_INTERNO"),   QStringLiteral("E_L_ISBN"),
    QStringLiteral("CB_CATEGORIA"),      QStringLiteral("CB_SUBCATEGORIA"), QStringLiteral("CB_MARCA"),
    QStringLiteral("E_DESCRIZIONE"),     QStringLiteral("E_LINEA"),         QStringLiteral("CB_L_CODCOLLANA"),
    QStringLiteral("E_LINEA_2"),         QStringLiteral("E_TIPOLOGIA_2")};

bool vero(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // A string counts as true when it is "true" in any case or toInt gives non-zero: "1" is
        // true, "0", "" and "abc" are false; other values need a non-zero int or toBool.
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
    }
    return v.toInt() != 0 || v.toBool();
}

QString prezzoMostrato(double valore)
{
    // The "#,##0.00" form, padded on the left with spaces to 12 characters; used while the card is
    // only shown.
    return RIEMPI_STRINGA_A_SINISTRA(formattaConMaschera(QStringLiteral("#,##0.00"), valore), 12,
                                     QStringLiteral(" "));
}

QString numeroSemplice(double v)
{
    // The plain form used while a value is being edited and for the numeric bound edits.
    return mostraDecimale(v, 0, 6);
}

// What a bound edit of the kind shows for a value of the row.
QString testoCampo(Tipo tipo, const QVariant &v)
{
    // Text columns and null values go through toString; numbers go through numeroSemplice.
    return tipo == Tipo::Testo || v.isNull() ? v.toString() : numeroSemplice(v.toDouble());
}

// A price edit still showing the row's value, in either of its forms.
bool mostraPrezzo(const QLineEdit *edit, const QVariant &v)
{
    const QString t = edit->text().trimmed();
    // Both forms are checked because mostraRiga shows the padded one in Consultazione and the
    // plain one otherwise, and entering the edit switches to plain.
    return t == prezzoMostrato(v.toDouble()).trimmed() || t == numeroSemplice(v.toDouble());
}

void riempiCombo(QComboBox *combo, const QList<VOCE_ELENCO> &voci)
{
    // Blocking signals keeps the refill from running CB_CATEGORIAChange or CB_MARCAChange.
    const QSignalBlocker blocco(combo);
    combo->clear();
    for (const VOCE_ELENCO &v : voci)
        combo->addItem(v.testo, v.codice);
}

void selezionaCodice(QComboBox *combo, int codice)
{
    const QSignalBlocker blocco(combo);
    // A code not in the list gives index -1 and the combo shows nothing.
    combo->setCurrentIndex(combo->findData(codice));
}

int codiceCombo(const QComboBox *combo)
{
    // No selection reads as code 0.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

} // namespace

TFRM_01_SCHEDA::TFRM_01_SCHEDA(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_01_SCHEDA>())
{
    ui->setupUi(this);
    // The card is not deleted on close, so the caller can read ARTICOLO after exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setToolTip(QStringLiteral("[INVIO]:Succ [ESC]:Esce [F9]:Salva"));

    // The lists are filled before any row is shown, since mostraRiga selects by code.
    caricaElenchi();
    // every decimal edit: the numeric key filter and the label a refusal names
    const std::pair<QLineEdit *, const char *> decimali[] = {{ui->E_PREZZO, "Prezzo Vend."},
                                                             {ui->E_PREZZO_ACQ, "Prezzo Acq."},
                                                             {ui->E_QTA_SOTTOSCORATA, "Qtà min. sottoscorta"},
                                                             {ui->E_QTA_MIN, "Qtà min. riordino"},
                                                             {ui->E_QTA, "Q.tà, giacenza"},
                                                             {ui->E_SC_VENDITA, "Sconto Vend."},
                                                             {ui->E_PESO, "Peso (gr.)"}};
    for (const auto &[edit, etichetta] : decimali)
        preparaCampoDecimale(edit, QString::fromUtf8(etichetta));

    // With QTA_MODIFICABILE the stock is an edit; otherwise it is a label and SB_AGGIORNA_WEB is
    // hidden, though AGGIORNA_WEB below shows it again because it runs later.
    const VARIANTI_SCHEDA_ARTICOLO v = VARIANTI_SCHEDA(IMPOSTAZIONI.ZUPCOD);
    if (v.QTA_MODIFICABILE) {
        ui->L_GIACENZA->hide();
    } else {
        ui->L_QTA->setText(QStringLiteral("Q.tà presente : "));
        ui->E_QTA->hide();
        ui->SB_AGGIORNA_WEB->hide();
    }
    if (v.AGGIORNA_WEB)
        ui->SB_AGGIORNA_WEB->show();
    else
        ui->PAGINE->removeTab(ui->PAGINE->indexOf(ui->TS_WEB));
    ui->PANNELLO_MAGAZZINO->hide();
    ui->PANNELLO_VENDITA->hide();

    // Both label buttons show only when PROGRAMMA_FRATELLO finds the label program.
    m_programmaEtichette = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_006_57x32.exe"));
    ui->SB_ETICHETTE->setVisible(!m_programmaEtichette.isEmpty());
    ui->BT_CONFIG_STAMPA->setVisible(!m_programmaEtichette.isEmpty());

    // Every bound control: typing starts editing, Enter moves on, the keys of the card.
    for (const CampoTesto &c : campiTesto) {
        auto *e = findChild<QLineEdit *>(QLatin1String(c.edit));
        // textEdited, activated and clicked fire only on user action, so the setText and
        // selections in mostraRiga do not enter edit.
        connect(e, &QLineEdit::textEdited, this, [this] { entraInModifica(); });
        e->installEventFilter(this);
    }
    for (const CampoCombo &c : campiCombo) {
        auto *cb = findChild<QComboBox *>(QLatin1String(c.combo));
        connect(cb, &QComboBox::activated, this, [this] { entraInModifica(); });
        cb->installEventFilter(this);
    }
    for (const CampoSpunta &c : campiSpunta) {
        auto *ck = findChild<QCheckBox *>(QLatin1String(c.box));
        connect(ck, &QCheckBox::clicked, this, [this] {
            entraInModifica();
            aggiornaCaptionIva();
        });
    }
    ui->E_PREZZO->installEventFilter(this);
    ui->E_PREZZO_ACQ->installEventFilter(this);
    // Every edit named E_ gets the filter and the no-focus colour, including ones outside
    // campiTesto.
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        if (!e->objectName().startsWith(QLatin1String("E_")))
            continue;
        e->installEventFilter(this);
        coloreFuoco(e, false);
    }
    // The prices are outside campiTesto, so their typing is wired here.
    connect(ui->E_PREZZO, &QLineEdit::textEdited, this, [this] { entraInModifica(); });
    connect(ui->E_PREZZO_ACQ, &QLineEdit::textEdited, this, [this] { entraInModifica(); });
    // currentIndexChanged also fires on programmatic changes; CB_CATEGORIAChange returns while
    // m_caricamento is set.
    connect(ui->CB_CATEGORIA, &QComboBox::currentIndexChanged, this, &TFRM_01_SCHEDA::CB_CATEGORIAChange);
    connect(ui->CB_MARCA, &QComboBox::currentIndexChanged, this, &TFRM_01_SCHEDA::CB_MARCAChange);

    connect(ui->SB_SALVA, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_SALVAClick);
    connect(ui->SB_NUOVO, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_NUOVOClick);
    connect(ui->SB_ANNULLA, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_ANNULLAClick);
    connect(ui->SB_ELIMINA, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_ELIMINAClick);
    connect(ui->SB_DUPLICA, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_DUPLICAClick);
    connect(ui->SB_DETTAGLIO, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_DETTAGLIOClick);
    connect(ui->SB_FOTO, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_FOTOClick);
    connect(ui->SB_MOVIMENTI, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_MOVIMENTIClick);
    connect(ui->SB_NOTA, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_NOTAClick);
    connect(ui->SB_ETICHETTE, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_ETICHETTEClick);
    connect(ui->SB_WEB, &QToolButton::clicked, this, &TFRM_01_SCHEDA::SB_WEBClick);
    connect(ui->BT_ADD_MARCA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_ADD_MARCAClick);
    connect(ui->BT_ADD_CATEGORIA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_ADD_CATEGORIAClick);
    connect(ui->BT_ADD_COLLANA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_ADD_COLLANAClick);
    connect(ui->BT_ELENCO_COLLANE, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_ELENCO_COLLANEClick);
    connect(ui->BT_GENERA_CODBAR, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_GENERA_CODBARClick);
    connect(ui->BT_CONFIG_STAMPA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_CONFIG_STAMPAClick);
    connect(ui->BT_MAGAZZINO, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_MAGAZZINOClick);
    connect(ui->BT_ANNULLA_VENDITA, &QPushButton::clicked, ui->PANNELLO_VENDITA, &QWidget::hide);
    connect(ui->BT_INV_SALVA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_INV_SALVAClick);
    connect(ui->BT_INV_ELIMINA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::BT_INV_ELIMINAClick);
    connect(ui->BT_INV_NUOVO, &QPushButton::clicked, this, [this] {
        // An empty row is appended and made current; it reaches the database only through
        // BT_INV_SALVA.
        m_grigliaInventari->aggiungi({});
        ui->GRID_INVENTARI->setCurrentIndex(m_grigliaInventari->index(m_grigliaInventari->rowCount() - 1, 0));
    });
    // Cancelling reloads the page from the database, dropping unsaved grid rows.
    connect(ui->BT_INV_ANNULLA, &QPushButton::clicked, this, &TFRM_01_SCHEDA::TS_ALTREShow);
    // The inventory page is reloaded every time it becomes current.
    connect(ui->PAGINE, &QTabWidget::currentChanged, this, [this](int i) {
        if (ui->PAGINE->widget(i) == ui->TS_ALTRE)
            TS_ALTREShow();
    });
    using R = RIGA_GRIGLIA_INVENTARIO;
    using griglia::Tipo;
    m_grigliaInventari = new griglia::ModelloGriglia<R>(this);
    // Two columns, date and quantity; both setters accept any value the delegates hand them.
    m_grigliaInventari->impostaColonne({
        {QStringLiteral("Data"),
         Tipo::Data,
         [](const R &r) { return QVariant(r.DATA); },
         {},
         [](R &r, const QVariant &v) {
             r.DATA = v.toDate();
             return true;
         }},
        {QStringLiteral("Q.tà"),
         Tipo::Quantita,
         [](const R &r) { return QVariant(r.QTA); },
         {},
         [](R &r, const QVariant &v) {
             r.QTA = v.value<double>(); // an empty cell is 0
             return true;
         },
         6},
    });
    ui->GRID_INVENTARI->setModel(m_grigliaInventari);
    griglia::installaDelegati(ui->GRID_INVENTARI);
}

TFRM_01_SCHEDA::~TFRM_01_SCHEDA()
{
    if (FRM_01_SCHEDA == this)
        FRM_01_SCHEDA = nullptr;
}

void TFRM_01_SCHEDA::caricaElenchi()
{
    riempiCombo(ui->CB_CATEGORIA, VOCI_ELENCO(ElencoArticolo::Categoria));
    riempiCombo(ui->CB_MARCA, VOCI_ELENCO(ElencoArticolo::Marca));
    riempiCombo(ui->CB_L_CODCOLLANA, VOCI_ELENCO(ElencoArticolo::Collana));
    riempiCombo(ui->CB_L_VOLUME, VOCI_ELENCO(ElencoArticolo::Volume));
    riempiCombo(ui->CB_COD_VALUTA, VOCI_ELENCO(ElencoArticolo::Valuta));
    riempiCombo(ui->CB_COD_IVA, VOCI_ELENCO(ElencoArticolo::Iva));
}

void TFRM_01_SCHEDA::caricaSottocategorie(int categoria)
{
    // Subcategories depend on the category; the three labels come from the category row.
    riempiCombo(ui->CB_SUBCATEGORIA, VOCI_ELENCO(ElencoArticolo::Sottocategoria, categoria));
    const QVariantMap c = RIGA_CATEGORIA(categoria);
    ui->L_TIT_SOTTOCATEG->setText(c.value(QStringLiteral("TIT_SOTTOCATEG")).toString());
    ui->L_TIT_LINEA->setText(c.value(QStringLiteral("TIT_LINEA")).toString());
    ui->L_CODICE_EAN->setText(c.value(QStringLiteral("CODICE_EAN")).toString());
}

bool TFRM_01_SCHEDA::APRI_ARTICOLO(int codice, int modo)
{
    // ARTICOLO is reset first; mode 1 opens a stored article, any other mode starts an insert.
    INIZIALIZZA_SCH_ARTICOLO(ARTICOLO);
    m_riga = modo == 1 ? CARICA_RIGA_ARTICOLO(codice) : QVariantMap();
    if (!m_riga.isEmpty()) {
        CARICA_ARTICOLO_DA_DATABASE(codice, false, ARTICOLO);
        // The stock is recomputed and stored, then the row read again.
        AGGIORNA_GIACENZA_APERTURA(ARTICOLO);
        m_riga = CARICA_RIGA_ARTICOLO(codice);
    }
    // m_letta keeps the row as read: the base the save checks for changes made elsewhere and
    // against which a changed barcode is detected.
    m_letta = m_riga;
    m_stato = Stato::Consultazione;
    if (modo == 1) {
        if (!m_riga.isEmpty() && !VARIANTI_SCHEDA(IMPOSTAZIONI.ZUPCOD).QTA_MODIFICABILE)
            // the stock just stored: the same figure as every list of the title
            ui->L_GIACENZA->setText(numeroSemplice(m_riga.value(QStringLiteral("QTA")).toDouble()));
        mostraRiga();
    } else {
        iniziaInserimento({});
    }
    // The toolbar follows NASCONDI_TOOLBAR of the installation's variants.
    ui->TOOLBAR->setVisible(!VARIANTI_SCHEDA(IMPOSTAZIONI.ZUPCOD).NASCONDI_TOOLBAR);
    aggiornaCaptionIva();
    return true;
}

void TFRM_01_SCHEDA::iniziaInserimento(const QVariantMap &base)
{
    // The state is set before mostraRiga so the prices show in plain form, and m_digitata is reset
    // after it.
    m_riga = NUOVA_RIGA_ARTICOLO(base);
    m_stato = Stato::Inserimento;
    mostraRiga();
    m_digitata = false;
}

void TFRM_01_SCHEDA::mostraRiga()
{
    // While m_caricamento is set, entraInModifica and CB_CATEGORIAChange ignore the signals the
    // copy raises.
    m_caricamento = true;
    for (const CampoTesto &c : campiTesto) {
        auto *e = findChild<QLineEdit *>(QLatin1String(c.edit));
        e->setText(testoCampo(c.tipo, m_riga.value(QLatin1String(c.colonna))));
        // Clears the red background CONTROLLA_CODICE_ESISTENTE may have left.
        e->setStyleSheet(QString());
    }
    const int categoria = m_riga.value(QStringLiteral("CATEGORIA")).toInt();
    // The category is selected and its subcategories loaded before the combo loop selects the
    // subcategory among them.
    selezionaCodice(ui->CB_CATEGORIA, categoria);
    caricaSottocategorie(categoria);
    for (const CampoCombo &c : campiCombo)
        selezionaCodice(findChild<QComboBox *>(QLatin1String(c.combo)),
                        m_riga.value(QLatin1String(c.colonna)).toInt());
    for (const CampoSpunta &c : campiSpunta) {
        auto *ck = findChild<QCheckBox *>(QLatin1String(c.box));
        const QSignalBlocker b(ck);
        ck->setChecked(vero(m_riga.value(QLatin1String(c.colonna))));
    }
    const double prezzo = m_riga.value(kPrezzo).toDouble();
    const double prezzoAcq = m_riga.value(kPrezzoAcq).toDouble();
    // In Consultazione the prices use the padded form, in Modifica and Inserimento the plain one.
    if (m_stato == Stato::Consultazione) {
        ui->E_PREZZO->setText(prezzoMostrato(prezzo));
        ui->E_PREZZO_ACQ->setText(prezzoMostrato(prezzoAcq));
    } else {
        ui->E_PREZZO->setText(numeroSemplice(prezzo));
        ui->E_PREZZO_ACQ->setText(numeroSemplice(prezzoAcq));
    }
    const int codice = m_riga.value(QStringLiteral("CODICE")).toInt();
    ui->L_CODICE->setText(QString::number(codice));
    // The main panel hides while the row has no code; SB_NUOVOClick shows it again for a new
    // article.
    ui->PANNELLO_PRINCIPALE->setVisible(codice != 0);
    ui->IMG_FOTO->setVisible(!m_riga.value(QStringLiteral("LINK_FOTO")).toString().isEmpty());
    ui->IMG_FOTO->setToolTip(QStringLiteral("E' presente l'immagine collegata"));
    const double qta = m_riga.value(QStringLiteral("QTA")).toDouble();
    QString t;
    // Values are quantity times price: 3 pieces at 12.50 give 37.50.
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, qta * prezzo, t);
    ui->L_VALORE_VENDITA->setText(t);
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, qta * prezzoAcq, t);
    ui->L_VALORE_ACQUISTO->setText(t);
    ui->PANNELLO_MAGAZZINO->hide();
    ui->L_SIMBOLO->setText(SIMBOLO_VALUTA(m_riga.value(QStringLiteral("COD_VALUTA")).toInt()));
    mostraDistributore();
    // Called directly because selezionaCodice blocked the combo's signals; outside Consultazione
    // it also refreshes the supplier label.
    CB_MARCAChange();
    m_caricamento = false;
}

void TFRM_01_SCHEDA::mostraDistributore()
{
    const QStringList righe = RIGHE_DISTRIBUTORE(m_riga.value(QStringLiteral("MARCA")).toInt());
    // Both distributor labels hide when there are no lines; with one line the second label is
    // empty.
    ui->L_DISTRIBUTORE1->setVisible(!righe.isEmpty());
    ui->L_DISTRIBUTORE2->setVisible(!righe.isEmpty());
    ui->L_DISTRIBUTORE1->setText(righe.value(0));
    ui->L_DISTRIBUTORE2->setText(righe.value(1));
}

void TFRM_01_SCHEDA::aggiornaCaptionIva()
{
    ui->CK_IVAINCLUSA->setText(ui->CK_IVAINCLUSA->isChecked() ? QStringLiteral("Vendita IVA Inclusa .")
                                                              : QStringLiteral("Vendita IVA Esclusa ."));
    ui->CK_IVAINCLUSAA->setText(ui->CK_IVAINCLUSAA->isChecked() ? QStringLiteral("Acquisto IVA Inclusa .")
                                                                : QStringLiteral("Acquisto IVA Esclusa ."));
}

void TFRM_01_SCHEDA::entraInModifica()
{
    if (m_caricamento)
        return;
    m_digitata = true;
    // A card with no row stays in Consultazione; during an insert only m_digitata records the
    // typing.
    if (m_stato == Stato::Consultazione && !m_riga.isEmpty())
        m_stato = Stato::Modifica;
}

bool TFRM_01_SCHEDA::modificata() const
{
    // An untouched new card counts as unchanged, so it closes without asking.
    return m_stato == Stato::Modifica || (m_stato == Stato::Inserimento && m_digitata);
}

bool TFRM_01_SCHEDA::lascia()
{
    // CHIUDI_DOPO_SALVA is cleared so the final branch of salva does not accept; salva still
    // accepts on a successful store.
    return !modificata() || LASCIA_MODIFICHE(
                                [this] {
                                    CHIUDI_DOPO_SALVA = false;
                                    return salva();
                                },
                                [this] { SB_ANNULLAClick(); });
}

bool TFRM_01_SCHEDA::leggiPrezzo(QLineEdit *edit, double &valore)
{
    // Non-numeric text returns false and leaves valore untouched; a text leggiDecimale cannot read
    // gives 0.
    if (!testoNumerico(edit->text()))
        return false;
    valore = leggiDecimale(edit->text()).value_or(0.0);
    return true;
}

// Reads the controls into the row; throws ErroreConversione for a number that is not one. On a
// stored article a control still showing the row's value leaves it as it is (Null included).
void TFRM_01_SCHEDA::raccogliRiga()
{
    // stored covers Modifica and Consultazione.
    const bool stored = m_stato != Stato::Inserimento;
    for (const CampoTesto &c : campiTesto) {
        const auto *e = findChild<QLineEdit *>(QLatin1String(c.edit));
        // A hidden numeric edit whose column the row lacks is skipped, as E_QTA when the stock is
        // not editable; text edits are always read.
        if (!e->isVisibleTo(this) && c.tipo != Tipo::Testo && !m_riga.contains(QLatin1String(c.colonna)))
            continue;
        // On a stored article unchanged text leaves the column as read, instead of the value
        // parsed back from the shown text.
        if (stored && e->text() == testoCampo(c.tipo, m_riga.value(QLatin1String(c.colonna))))
            continue;
        const QString t = e->text().trimmed();
        switch (c.tipo) {
        case Tipo::Testo:
            m_riga.insert(QLatin1String(c.colonna), e->text());
            break;
        case Tipo::Intero:
            m_riga.insert(QLatin1String(c.colonna), CONVERTI_IN_INTERO(t));
            break;
        case Tipo::Decimale:
            // leggiCampo throws ErroreConversione for a bad number; columns read before it stay
            // written into m_riga.
            m_riga.insert(QLatin1String(c.colonna), leggiCampo(e, 0.0));
            break;
        }
    }
    // A combo without the row's code (a lookup row missing) keeps the stored value.
    for (const CampoCombo &c : campiCombo) {
        const auto *cb = findChild<QComboBox *>(QLatin1String(c.combo));
        const QVariant v = m_riga.value(QLatin1String(c.colonna));
        // An insert writes any selected code; a stored article writes only a selection that
        // differs from the row's code, and no selection keeps the stored value.
        if (cb->currentIndex() >= 0 && !(stored && cb->currentIndex() == cb->findData(v.toInt())))
            m_riga.insert(QLatin1String(c.colonna), codiceCombo(cb));
    }
    for (const CampoSpunta &c : campiSpunta) {
        const bool spuntata = findChild<QCheckBox *>(QLatin1String(c.box))->isChecked();
        // Compared through vero, so a stored "1" and a checked box count as equal.
        if (!stored || spuntata != vero(m_riga.value(QLatin1String(c.colonna))))
            m_riga.insert(QLatin1String(c.colonna), spuntata);
    }
    for (const auto &[edit, colonna] :
         {std::pair{ui->E_PREZZO, kPrezzo}, std::pair{ui->E_PREZZO_ACQ, kPrezzoAcq}})
        if (!stored || !mostraPrezzo(edit, m_riga.value(colonna)))
            m_riga.insert(colonna, leggiCampo(edit, 0.0));
}

// A barcode typed or changed that is not a valid EAN-13 or ISBN is said before it is stored; the
// user may keep it as an internal code, or go back to correct it.
bool TFRM_01_SCHEDA::codiceBarreAccettato()
{
    const QString codice = m_riga.value(QStringLiteral("CODBAR_UNITARIO")).toString();
    // An unchanged barcode passes without a check, even one already stored that
    // AVVISO_CODICE_BARRE would warn about.
    if (codice == m_letta.value(QStringLiteral("CODBAR_UNITARIO")).toString())
        return true;
    const QString avviso = AVVISO_CODICE_BARRE(codice);
    // An empty warning means the code is accepted as it is.
    if (avviso.isEmpty() ||
        NOTIFICA().confirm(avviso +
                           QStringLiteral("\nNon sarà trovato come ISBN (la scheda classe lo rifiuta). "
                                          "Salvarlo comunque come codice interno?")))
        return true;
    ui->E_CODBAR_UNITARIO->setFocus();
    ui->E_CODBAR_UNITARIO->selectAll();
    return false;
}

void TFRM_01_SCHEDA::SB_SALVAClick()
{
    salva();
}

bool TFRM_01_SCHEDA::salva()
{
    EMETTI_SUONO(2);
    // In Consultazione there is nothing to store; only the CHIUDI_DOPO_SALVA branch may close.
    if (m_stato != Stato::Consultazione) {
        try {
            raccogliRiga();
        } catch (const ErroreConversione &e) {
            // Columns read before the failing one stay in m_riga; the next save finds their edits
            // unchanged and keeps them.
            NOTIFICA().warning(e.messaggio());
            return false;
        }
        const bool inserimento = m_stato == Stato::Inserimento;
        if (!codiceBarreAccettato())
            return false;
        QString errore;
        // m_letta goes along as the row the edits started from.
        switch (SALVA_RIGA_ARTICOLO(m_riga, inserimento, errore, m_letta)) {
        case EsitoSalvataggio::Ricaricare: {
            // Changed by another workstation: the article as stored now, with what was typed here
            // put back on it, to be checked and saved again.
            const int codice = m_riga.value(QStringLiteral("CODICE")).toInt();
            const QVariantMap ora =
                codice > 0 && !m_letta.isEmpty() ? CARICA_RIGA_ARTICOLO(codice) : QVariantMap();
            if (ora.isEmpty()) {
                NOTIFICA().warning(errore);
                SB_ANNULLAClick();
                return false;
            }
            fusione::Versione scelta = fusione::Versione::Propria;
            fusione::Etichette etichette;
            // Labels of the E_, CB_ and CK_ controls name the fields in the merge message.
            for (const char *prefisso : {"E_", "CB_", "CK_"})
                etichette.insert(ETICHETTE_FORM(this, QLatin1String(prefisso)));
            // The edits made here, relative to m_letta, are reapplied over the row as stored now;
            // m_letta becomes that row, so the next save checks against it while the state stays
            // as it was.
            m_riga = fusione::riapplica(m_letta, m_riga, ora, {}, &scelta, etichette);
            m_letta = ora;
            mostraRiga();
            NOTIFICA().warning(fusione::messaggioRiapplicate(scelta));
            return false;
        }
        case EsitoSalvataggio::Rifiutato:
            NOTIFICA().error(QStringLiteral("Scheda non salvata: ") + errore);
            return false;
        // A discarded save reloads the card, then reaches the CHIUDI_DOPO_SALVA check below.
        case EsitoSalvataggio::Scartato:
            SB_ANNULLAClick();
            break;
        case EsitoSalvataggio::Salvato:
            // ARTICOLO gets the code and keys so the caller can read them after accept.
            ARTICOLO.CODICE = m_riga.value(QStringLiteral("CODICE")).toInt();
            ARTICOLO.COD_INTERNO = m_riga.value(QStringLiteral("COD_INTERNO")).toString();
            ARTICOLO.CODBAR_UNITARIO = m_riga.value(QStringLiteral("CODBAR_UNITARIO")).toString();
            ARTICOLO.MARCA.CODICE = m_riga.value(QStringLiteral("MARCA")).toInt();
            m_stato = Stato::Consultazione;
            CHIUDI_DOPO_SALVA = false;
            accept();
            return true;
        }
    }
    if (CHIUDI_DOPO_SALVA) {
        CHIUDI_DOPO_SALVA = false;
        accept();
    }
    return true;
}

void TFRM_01_SCHEDA::SB_NUOVOClick()
{
    // lascia false keeps the article; a save inside it may already have accepted, and then no
    // insert starts.
    if (!lascia() || result() == QDialog::Accepted)
        return; // stays on the article, or its save closed the card
    iniziaInserimento({});
    ui->PANNELLO_PRINCIPALE->show();
    // Both prices start as "0" in plain form.
    ui->E_PREZZO->setText(QStringLiteral("0"));
    ui->E_PREZZO_ACQ->setText(QStringLiteral("0"));
}

void TFRM_01_SCHEDA::SB_ANNULLAClick()
{
    const int codice = ARTICOLO.CODICE;
    // The row is reloaded from ARTICOLO.CODICE; code 0, as after a delete, leaves the card empty.
    m_riga = codice > 0 ? CARICA_RIGA_ARTICOLO(codice) : QVariantMap();
    m_letta = m_riga;
    m_stato = Stato::Consultazione;
    mostraRiga();
}

void TFRM_01_SCHEDA::SB_ELIMINAClick()
{
    if (m_riga.isEmpty())
        return;
    // An insert not yet stored is discarded, not deleted.
    if (m_stato == Stato::Inserimento) {
        SB_ANNULLAClick();
        return;
    }
    QString errore;
    const int codice = m_riga.value(QStringLiteral("CODICE")).toInt();
    // A failed delete keeps the card while the row still exists; a row already gone is cleared as
    // if deleted.
    if (!ELIMINA_RIGA_ARTICOLO(codice, errore)) {
        NOTIFICA().error(QStringLiteral("Articolo non eliminato: ") + errore);
        // deleted by another workstation: the card shows no row
        if (!CARICA_RIGA_ARTICOLO(codice).isEmpty())
            return;
    }
    INIZIALIZZA_SCH_ARTICOLO(ARTICOLO);
    m_riga.clear();
    m_stato = Stato::Consultazione;
    mostraRiga();
}

void TFRM_01_SCHEDA::SB_DUPLICAClick()
{
    try {
        // The controls are read so the copy carries what was typed; a conversion error is ignored
        // and the row as far as read is used.
        if (!m_riga.isEmpty())
            raccogliRiga();
    } catch (const ErroreConversione &) {
    }
    QVariantMap base = m_riga;
    // Without CODICE the copy is stored as a new article.
    base.remove(QStringLiteral("CODICE"));
    iniziaInserimento(base);
}

void TFRM_01_SCHEDA::SB_DETTAGLIOClick()
{
    // The sale panel starts with quantity 1 and today's date as dd/MM/yyyy.
    ui->E_VENDITA_QTA->setText(QStringLiteral("1"));
    ui->E_VENDITA_DATA->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ui->PANNELLO_VENDITA->show();
}

void TFRM_01_SCHEDA::SB_FOTOClick()
{
    TFRM_FOTO foto(this);
    const QString prima = m_riga.value(QStringLiteral("LINK_FOTO")).toString();
    foto.PERCORSO_FOTO = prima;
    foto.exec();
    // Only a changed path enters edit and updates the row and the photo mark.
    if (foto.PERCORSO_FOTO != prima) {
        entraInModifica();
        m_riga.insert(QStringLiteral("LINK_FOTO"), foto.PERCORSO_FOTO);
        ui->IMG_FOTO->setVisible(!foto.PERCORSO_FOTO.isEmpty());
    }
}

void TFRM_01_SCHEDA::SB_MOVIMENTIClick()
{
    // Movements exist only for a stored article.
    if (m_stato == Stato::Inserimento || m_riga.isEmpty())
        return;
    TFRM_SITUAZIONEARTICOLO situazione(this);
    situazione.CODICE_ARTICOLO = m_riga.value(QStringLiteral("CODICE")).toInt();
    situazione.exec();
}

void TFRM_01_SCHEDA::SB_NOTAClick()
{
    TFRM_NOTA nota(this);
    nota.CODICE_ARTICOLO = m_riga.value(QStringLiteral("CODICE")).toInt();
    nota.exec();
}

void TFRM_01_SCHEDA::eseguiEtichette(const QString &modo)
{
    if (m_programmaEtichette.isEmpty())
        return;
    // Arguments: database, article code, "0" and the mode, "N" from SB_ETICHETTE and "S" from
    // BT_CONFIG_STAMPA.
    ExecANDWait(m_programmaEtichette,
                {IMPOSTAZIONI.DB_Principale, m_riga.value(QStringLiteral("CODICE")).toString(),
                 QStringLiteral("0"), modo});
}

void TFRM_01_SCHEDA::SB_ETICHETTEClick()
{
    eseguiEtichette(QStringLiteral("N"));
}

void TFRM_01_SCHEDA::BT_CONFIG_STAMPAClick()
{
    eseguiEtichette(QStringLiteral("S"));
}

void TFRM_01_SCHEDA::SB_WEBClick()
{
    if (ARTICOLO.CATEGORIA.CODICE == 2 && ARTICOLO.DESCRIZIONE.isEmpty())
        IMPORTA_LIBRO_DA_WEB(ARTICOLO);
}

void TFRM_01_SCHEDA::ricaricaElenco(QComboBox *combo, int tipo)
{
    // The previous code is kept so it can be selected again after the list is reloaded.
    const int prima = codiceCombo(combo);
    TIPO_TABELLA_AGGIUNTA = tipo;
    TFRM_ADDTABELLA aggiunta(this);
    const bool aggiunto = aggiunta.exec() == QDialog::Accepted;
    // tipo 1 is the brand list, 2 the category list, any other value the collane list.
    const ElencoArticolo elenco =
        tipo == 1 ? ElencoArticolo::Marca : (tipo == 2 ? ElencoArticolo::Categoria : ElencoArticolo::Collana);
    // The list is reloaded whether or not a row was added, since the dialog may have changed the
    // table.
    riempiCombo(combo, VOCI_ELENCO(elenco));
    if (!aggiunto) {
        selezionaCodice(combo, prima);
        return;
    }
    // The row just added is the one the clerk wants on the card.
    selezionaCodice(combo, aggiunta.CODICE());
    // The new selection counts as an edit, and the change handlers run by hand because
    // selezionaCodice blocks signals.
    entraInModifica();
    if (combo == ui->CB_CATEGORIA)
        CB_CATEGORIAChange();
    else if (combo == ui->CB_MARCA)
        CB_MARCAChange();
}

void TFRM_01_SCHEDA::BT_ADD_MARCAClick()
{
    ricaricaElenco(ui->CB_MARCA, 1);
}

void TFRM_01_SCHEDA::BT_ADD_CATEGORIAClick()
{
    ricaricaElenco(ui->CB_CATEGORIA, 2);
}

void TFRM_01_SCHEDA::BT_ADD_COLLANAClick()
{
    ricaricaElenco(ui->CB_L_CODCOLLANA, 7);
}

void TFRM_01_SCHEDA::BT_ELENCO_COLLANEClick()
{
    TFRM_ELENCHI elenchi(this);
    elenchi.CODICE_MARCA = codiceCombo(ui->CB_MARCA);
    elenchi.NOME_TABELLA = QStringLiteral("TB_COLLANA");
    elenchi.exec();
    // Only a positive chosen code changes the card; it is written to the row as well as the combo.
    if (elenchi.CODICE_SCELTO > 0) {
        entraInModifica();
        selezionaCodice(ui->CB_L_CODCOLLANA, elenchi.CODICE_SCELTO);
        m_riga.insert(QStringLiteral("L_CODCOLLANA"), elenchi.CODICE_SCELTO);
    }
}

void TFRM_01_SCHEDA::BT_GENERA_CODBARClick()
{
    if (m_riga.isEmpty())
        return;
    // Generating enters Modifica even from Consultazione, and m_digitata marks an insert as typed.
    if (m_stato != Stato::Inserimento)
        m_stato = Stato::Modifica;
    m_digitata = true;
    // The code is built from the brand in the combo and the row's code.
    ui->E_CODBAR_UNITARIO->setText(GENERA_CODICE_BARRE_ARTICOLO(
        codiceCombo(ui->CB_MARCA), m_riga.value(QStringLiteral("CODICE")).toInt()));
}

void TFRM_01_SCHEDA::BT_MAGAZZINOClick()
{
    if (ui->PANNELLO_MAGAZZINO->isVisible()) {
        ui->PANNELLO_MAGAZZINO->hide();
        return;
    }
    QString dal, al;
    // The stock period from the settings is converted to yyyyMMdd and parsed into dates.
    DateCharToAnsi(dal, IMPOSTAZIONI.MAGAZZINO_DAL);
    DateCharToAnsi(al, IMPOSTAZIONI.MAGAZZINO_AL);
    TOTALI_ARTICOLO totali;
    CALCOLA_TOTALI_ARTICOLO(m_riga.value(QStringLiteral("CODICE")).toInt(), QString(), false,
                            QDate::fromString(dal, QStringLiteral("yyyyMMdd")),
                            QDate::fromString(al, QStringLiteral("yyyyMMdd")), totali);
    const QString maschera = QStringLiteral("#,##0.00");
    ui->L_TOT_SCARICO->setText(numeroSemplice(totali.QTA_VENDUTA) + QStringLiteral(" : ") +
                               formattaConMaschera(maschera, totali.IMPORTO_VENDUTO));
    ui->L_TOT_CARICO->setText(numeroSemplice(totali.QTA_CARICATA) + QStringLiteral(" : ") +
                              formattaConMaschera(maschera, totali.IMPORTO_CARICATO));
    ui->PANNELLO_MAGAZZINO->show();
}

bool TFRM_01_SCHEDA::CONTROLLA_CODICE_ESISTENTE(int tipo)
{
    // tipo 1 checks the internal code, any other value the barcode.
    QLineEdit *edit = tipo == 1 ? ui->E_COD_INTERNO : ui->E_CODBAR_UNITARIO;
    // Only an insert with text is checked; an existing code turns the edit red and returns true.
    if (m_stato != Stato::Inserimento || edit->text().isEmpty())
        return false;
    if (::CONTROLLA_CODICE_ESISTENTE(tipo, edit->text())) {
        edit->setStyleSheet(QStringLiteral("background-color: red;"));
        EMETTI_SUONO(5);
        return true;
    }
    edit->setStyleSheet(QString());
    return false;
}

void TFRM_01_SCHEDA::E_CODBAR_UNITARIOExit()
{
    if (m_riga.isEmpty())
        return;
    const QString prima = ui->E_CODBAR_UNITARIO->text();
    // The dash-free copy of the text as typed tests the 978 prefix, before NORMALISZA changes the
    // text.
    QString senzaTrattini = prima;
    senzaTrattini.remove(QLatin1Char('-'));
    const QString codice = NORMALIZZA_CODICE_BARRE(prima);
    // The edit is rewritten and the card enters edit only when normalising changed the text.
    if (codice != prima) {
        ui->E_CODBAR_UNITARIO->setText(codice);
        entraInModifica();
    }
    CONTROLLA_CODICE_ESISTENTE(2);
    QString isbn;
    int marca = 0;
    // The short ISBN is cut from the completed barcode (its check digit is the ISBN's last).
    if (ui->E_L_ISBN->text().isEmpty() && senzaTrattini.startsWith(QLatin1String("978")) &&
        LIBRO_DA_CODICE_BARRE(codice, isbn, marca)) {
        entraInModifica();
        ui->E_L_ISBN->setText(isbn);
        // A brand code missing from the combo reloads the brand list before it is selected; this
        // setCurrentIndex is not blocked, so CB_MARCAChange runs.
        if (ui->CB_MARCA->findData(marca) < 0)
            riempiCombo(ui->CB_MARCA, VOCI_ELENCO(ElencoArticolo::Marca));
        ui->CB_MARCA->setCurrentIndex(ui->CB_MARCA->findData(marca));
        m_riga.insert(QStringLiteral("MARCA"), marca);
    }
}

void TFRM_01_SCHEDA::E_L_ISBNExit()
{
    QString isbn = ui->E_L_ISBN->text();
    QString codice = ui->E_CODBAR_UNITARIO->text();
    // The edits are rewritten only when CODICE_BARRE_DA_ISBN returns true.
    if (CODICE_BARRE_DA_ISBN(isbn, codice)) {
        entraInModifica();
        ui->E_L_ISBN->setText(isbn);
        ui->E_CODBAR_UNITARIO->setText(codice);
    }
}

void TFRM_01_SCHEDA::E_DESCRIZIONEExit()
{
    // The author line is suggested only while inserting and only when it is still empty.
    if (m_stato == Stato::Inserimento && ui->E_LINEA->text().isEmpty() &&
        !ui->E_DESCRIZIONE->text().isEmpty())
        ui->E_LINEA->setText(AUTORE_PIU_FREQUENTE(ui->E_DESCRIZIONE->text()));
}

void TFRM_01_SCHEDA::CB_L_CODCOLLANAExit()
{
    // Only an insert with no subcategory chosen takes them from the collana.
    if (m_stato != Stato::Inserimento || codiceCombo(ui->CB_SUBCATEGORIA) != 0)
        return;
    int sottocategoria = 0, categoria = 0;
    SOTTOCATEGORIA_DA_COLLANA(codiceCombo(ui->CB_L_CODCOLLANA), sottocategoria, categoria);
    if (codiceCombo(ui->CB_CATEGORIA) == 0 && categoria != 0) {
        // This change is not blocked, so CB_CATEGORIAChange reloads the subcategories before the
        // next line selects one.
        ui->CB_CATEGORIA->setCurrentIndex(ui->CB_CATEGORIA->findData(categoria));
    }
    selezionaCodice(ui->CB_SUBCATEGORIA, sottocategoria);
}

void TFRM_01_SCHEDA::E_PREZZOEnter()
{
    ui->E_PREZZO->setText(numeroSemplice(m_riga.value(kPrezzo).toDouble()));
    // selectAll is deferred to the event loop so it runs after the focus change has finished.
    QTimer::singleShot(0, ui->E_PREZZO, &QLineEdit::selectAll);
}

void TFRM_01_SCHEDA::E_PREZZO_ACQEnter()
{
    ui->E_PREZZO_ACQ->setText(numeroSemplice(m_riga.value(kPrezzoAcq).toDouble()));
    QTimer::singleShot(0, ui->E_PREZZO_ACQ, &QLineEdit::selectAll);
}

void TFRM_01_SCHEDA::prezzoUscita(QLineEdit *edit, const QString &colonna, bool vendita)
{
    // An empty price becomes "0".
    if (edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("0"));
    double valore = 0;
    if (!leggiPrezzo(edit, valore))
        return; // kept as typed; the save says why it is refused
    // Only a changed value enters edit and is written to the row; the edit then shows the padded
    // form.
    if (valore != m_riga.value(colonna).toDouble()) {
        entraInModifica();
        m_riga.insert(colonna, valore);
    }
    edit->setText(prezzoMostrato(valore));
    // With COPIA_PREZZO_ACQ a sale price typed outside Consultazione fills a purchase price of 0:
    // sale 12.50 with purchase 0 sets purchase to 12.50.
    if (vendita && VARIANTI_SCHEDA(IMPOSTAZIONI.ZUPCOD).COPIA_PREZZO_ACQ && m_stato != Stato::Consultazione &&
        m_riga.value(kPrezzoAcq).toDouble() == 0) {
        m_riga.insert(kPrezzoAcq, valore);
        ui->E_PREZZO_ACQ->setText(edit->text());
    }
}

void TFRM_01_SCHEDA::E_PREZZOExit()
{
    prezzoUscita(ui->E_PREZZO, kPrezzo, true);
}

void TFRM_01_SCHEDA::E_PREZZO_ACQExit()
{
    prezzoUscita(ui->E_PREZZO_ACQ, kPrezzoAcq, false);
}

void TFRM_01_SCHEDA::CB_CATEGORIAChange()
{
    // Skipped while mostraRiga copies the row, which loads the subcategories itself.
    if (m_caricamento)
        return;
    caricaSottocategorie(codiceCombo(ui->CB_CATEGORIA));
}

void TFRM_01_SCHEDA::CB_MARCAChange()
{
    const int marca = codiceCombo(ui->CB_MARCA);
    // Read as any picture from outside: never a pipe, never through a link in a shared folder.
    const QImage logo = jpeg::readPicture(FILE_LOGO_MARCA(marca), nullptr, ui->IMG_LOGO->size());
    if (!logo.isNull())
        ui->IMG_LOGO->setPixmap(QPixmap::fromImage(logo));
    else
        ui->IMG_LOGO->clear();
    // The supplier label changes only while editing and only for a brand code other than 0.
    if (m_stato != Stato::Consultazione && marca != 0)
        ui->L_FORNITORE_MARCA->setText(FORNITORE_DELLA_MARCA(marca));
}

void TFRM_01_SCHEDA::TS_ALTREShow()
{
    const int codice = m_riga.value(QStringLiteral("CODICE")).toInt();
    // m_inventari lines up with the first grid rows; grid rows beyond it are typed and unsaved.
    m_inventari = INVENTARI_ARTICOLO(codice);
    QList<RIGA_GRIGLIA_INVENTARIO> righe;
    for (const RIGA_INVENTARIO &r : m_inventari)
        righe.append({QDate::fromString(r.DATA_INVENTARIO, QStringLiteral("yyyyMMdd")), r.QTA_PRESENTE});
    m_grigliaInventari->sincronizza(righe);
    const ULTIMO_ACQUISTO u = ULTIMO_PREZZO_ACQUISTO(codice);
    // An empty date means the article has no purchase.
    if (!u.data.isEmpty()) {
        QString data;
        DateAnsiToChar(data, u.data, 0);
        ui->LB_ULTIMO->setText(QStringLiteral("Ultimo prezzo di acquisto al netto di sconti, del "));
        ui->L_ULTIMO_DATA->setText(data);
        ui->L_ULTIMO_PREZZO->setText(formattaConMaschera(QStringLiteral("#,##0.00"), u.prezzo));
        ui->L_ULTIMO_IVA->setText(ui->CK_IVAINCLUSA->isChecked() ? QStringLiteral(" iva inclusa ")
                                                                 : QString());
        ui->L_ULTIMO_DATA->show();
        ui->L_ULTIMO_PREZZO->show();
    } else {
        ui->LB_ULTIMO->setText(
            QStringLiteral("ATTENZIONE : l'articolo non è mai stato caricato in magazzino !"));
        ui->L_ULTIMO_DATA->hide();
        ui->L_ULTIMO_PREZZO->hide();
        ui->L_ULTIMO_IVA->clear();
    }
    ui->E_FORMATO->setFocus();
}

void TFRM_01_SCHEDA::BT_INV_SALVAClick()
{
    const int riga = ui->GRID_INVENTARI->currentIndex().row();
    if (riga < 0 || riga >= m_grigliaInventari->rowCount())
        return;
    // The cells hold what their delegates accepted: a date or none, a number.
    const RIGA_GRIGLIA_INVENTARIO &r = m_grigliaInventari->riga(riga);
    const QString data = r.DATA.isValid() ? r.DATA.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    QString errore;
    const int codice = m_riga.value(QStringLiteral("CODICE")).toInt();
    // A row inside m_inventari modifies that inventory; a later row adds one with the row's two
    // prices.
    const bool salvato = riga < m_inventari.size()
                             ? MODIFICA_INVENTARIO(codice, m_inventari[riga], data, r.QTA, errore)
                             : AGGIUNGI_INVENTARIO(codice, data, r.QTA, m_riga.value(kPrezzo).value<double>(),
                                                   m_riga.value(kPrezzoAcq).toDouble(), errore);
    if (!salvato) {
        NOTIFICA().warning(errore);
        return;
    }
    // Reloaded after saving, so the grid matches the database.
    TS_ALTREShow();
}

void TFRM_01_SCHEDA::BT_INV_ELIMINAClick()
{
    const int riga = ui->GRID_INVENTARI->currentIndex().row();
    if (riga < 0 || riga >= m_grigliaInventari->rowCount())
        return;
    if (riga >= m_inventari.size()) { // typed and never saved
        m_grigliaInventari->rimuovi(riga);
        return;
    }
    QString errore;
    if (!ELIMINA_INVENTARIO(m_riga.value(QStringLiteral("CODICE")).toInt(), m_inventari[riga], errore))
        NOTIFICA().warning(errore);
    // Reloaded even after a failed delete.
    TS_ALTREShow();
}

void TFRM_01_SCHEDA::salvaEChiudi()
{
    // In Consultazione F9 does nothing.
    if (m_stato == Stato::Consultazione)
        return;
    SB_SALVAClick();
    // A save that was refused leaves the card visible, not accepted and still editing.
    if (isVisible() && result() != QDialog::Accepted && m_stato != Stato::Consultazione)
        return; // refused: the card stays open
    // Waits half a second on the GUI thread before closing.
    QThread::msleep(500);
    if (isVisible())
        accept();
}

void TFRM_01_SCHEDA::ANNULLA_E_CHIUDI()
{
    // The state is set first so done does not ask about changes.
    m_stato = Stato::Consultazione;
    reject();
}

bool TFRM_01_SCHEDA::eventFilter(QObject *oggetto, QEvent *evento)
{
    auto *w = qobject_cast<QWidget *>(oggetto);
    if (!w)
        return QDialog::eventFilter(oggetto, evento);
    const QString nome = w->objectName();
    if (auto *edit = qobject_cast<QLineEdit *>(w);
        edit && (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut))
        coloreFuoco(edit, evento->type() == QEvent::FocusIn);
    if (evento->type() == QEvent::FocusIn) {
        if (w == ui->E_PREZZO)
            E_PREZZOEnter();
        else if (w == ui->E_PREZZO_ACQ)
            E_PREZZO_ACQEnter();
    } else if (evento->type() == QEvent::FocusOut) {
        if (w == ui->E_CODBAR_UNITARIO)
            E_CODBAR_UNITARIOExit();
        else if (w == ui->E_L_ISBN)
            E_L_ISBNExit();
        else if (w == ui->E_DESCRIZIONE)
            E_DESCRIZIONEExit();
        else if (w == ui->CB_L_CODCOLLANA)
            CB_L_CODCOLLANAExit();
        else if (w == ui->E_PREZZO)
            E_PREZZOExit();
        else if (w == ui->E_PREZZO_ACQ)
            E_PREZZO_ACQExit();
        else if (w == ui->E_COD_INTERNO)
            CONTROLLA_CODICE_ESISTENTE(1);
    } else if (evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Escape) {
            reject(); // asks first when something was typed
            return true;
        }
        // F9 works only in the edits listed in editF9; the barcode is normalised first.
        if (tasto == Qt::Key_F9 && editF9.contains(nome)) {
            if (w == ui->E_CODBAR_UNITARIO)
                E_CODBAR_UNITARIOExit();
            salvaEChiudi();
            return true;
        }
        if (tasto == Qt::Key_F8 && w == ui->E_CODBAR_UNITARIO) {
            BT_GENERA_CODBARClick();
            return true;
        }
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            if (w == ui->E_CODBAR_UNITARIO) {
                E_CODBAR_UNITARIOExit();
                // A duplicate code consumes Enter and the focus stays on the edit.
                if (CONTROLLA_CODICE_ESISTENTE(2))
                    return true;
            } else if (w == ui->E_COD_INTERNO && CONTROLLA_CODICE_ESISTENTE(1)) {
                return true;
            }
            // Otherwise Enter moves to the next field in tab order.
            PASSA_CAMPO_SUCCESSIVO(w->parentWidget(), ORDINE_TABULAZIONE(w));
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_01_SCHEDA::done(int risultato)
{
    // Any close that is not an accept asks first when the card has changes; a refused or failed
    // save keeps it open.
    if (risultato != QDialog::Accepted && modificata()) {
        if (!LASCIA_MODIFICHE([this] {
                CHIUDI_DOPO_SALVA = false;
                return salva();
            }))
            return;
        // A save that succeeded already accepted and hid the card, so done is not run a second
        // time.
        if (result() == QDialog::Accepted && !isVisible())
            return; // the save closed the card
    }
    // The state is reset so a later close of the same card does not ask again.
    m_stato = Stato::Consultazione;
    QDialog::done(risultato);
}
