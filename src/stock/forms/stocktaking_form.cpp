/*
 * Drives the stock-taking window: a tree of publishers with their stored stock-taking dates, the
 * rows of the chosen publisher and date in a read-only grid, and buttons that correct, delete,
 * add, revalue and total those rows. A click on a date node calls caricaRighe, which stores the
 * publisher and date in m_marca and m_data, reloads m_righe and syncs the grid model. Each editing
 * button reads the current row's article code and date, runs its database call under
 * ESEGUI_PROTETTO, then reloads the rows or the tree. The print window and, in the labels variant,
 * the labels window are built by the constructor; the movements window is built on first use. The
 * main window's print and export commands are enabled by the constructor and disabled again in
 * closeEvent.
 */
#include "stock/forms/stocktaking_form.h"
#include "ui_stocktaking_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/services/siblings.h"
#include "core/shell/main_window.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/window_placement.h"
#include "masterdata/forms/article_card.h"
#include "platform/dates/dates.h"
#include "platform/db/database.h"
#include "stock/forms/stock_print_forms.h"
#include "stock/stock_count.h"
#include "stock/stock_prints.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// The installation variants of this window, one row each.
enum class VarianteInventario {
    Etichette,
};

// The table is built once, on first call; the constructor asks it whether the labels variant is
// active before calling creaEtichette.
const installazione::Varianti<VarianteInventario> &variantiInventario()
{
    static const installazione::Varianti<VarianteInventario> tabella{
        {VarianteInventario::Etichette, {1033}}, // labels of the count
    };
    return tabella;
}

// Turns a stored date into its displayed text through DateAnsiToChar. Combo boxes and tree nodes
// show this text and keep the stored form as item data, so every lookup and database call uses the
// stored string.
QString mostrata(const QString &memorizzata)
{
    QString d;
    DateAnsiToChar(d, memorizzata, 0);
    return d;
}

// Item data roles: top-level tree nodes carry the publisher code, their child nodes the stored
// date, and the click handler reads each role from its own node.
constexpr int kRuoloCodice = Qt::UserRole;
constexpr int kRuoloData = Qt::UserRole + 1;

} // namespace

TFRM_INVENTARIO_01::TFRM_INVENTARIO_01(QWidget *parent)
    : TFRM_QuivexChild(parent), ui(std::make_unique<Ui::TFRM_INVENTARIO_01>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    preparaCampoDecimale(ui->E_QTA, QStringLiteral("Q.tà"));
    {
        using griglia::Tipo;
        using Riga = RIGA_INVENTARIO_MARCA;
        // numero and valore turn a pointer to a double member of the row into a column getter:
        // valore returns the raw double, numero its NUMERO_STAMPA text, and each numeric column
        // gets both.
        const auto numero = [](double Riga::*campo) {
            return [campo](const Riga &r) { return NUMERO_STAMPA(r.*campo); };
        };
        const auto valore = [](double Riga::*campo) {
            return [campo](const Riga &r) { return QVariant(r.*campo); };
        };
        m_modello = new griglia::ModelloGriglia<Riga>(this);
        m_modello->impostaColonne({
            {QStringLiteral("Codice"), Tipo::Codice, [](const Riga &r) { return QVariant(r.COD_INTERNO); }},
            {QStringLiteral("Articolo"), Tipo::Testo,
             [](const Riga &r) { return QVariant(ARTICOLO_INVENTARIO(r)); }},
            {QStringLiteral("Q.tà"), Tipo::Quantita, valore(&Riga::QTA_PRESENTE),
             numero(&Riga::QTA_PRESENTE)},
            {QStringLiteral("Prz.Acq."), Tipo::Importo, valore(&Riga::PREZZO_ACQUISTO),
             numero(&Riga::PREZZO_ACQUISTO)},
            {QStringLiteral("Q.tà Car."), Tipo::Quantita, valore(&Riga::QTA_CARICATA),
             numero(&Riga::QTA_CARICATA)},
            {QStringLiteral("Q.tà Resa"), Tipo::Quantita, valore(&Riga::QTA_RESA), numero(&Riga::QTA_RESA)},
            {QStringLiteral("Q.tà Vend."), Tipo::Quantita, valore(&Riga::QTA_VENDUTA),
             numero(&Riga::QTA_VENDUTA)},
        });
        ui->DBGrid1->setModel(m_modello);
    }
    // Column 1 holds the article text and takes the spare width.
    griglia::solaLettura(ui->DBGrid1, {.unaRiga = true});
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    // The tree and the reference dates for the revaluation are loaded under ESEGUI_PROTETTO; if
    // the load fails the combo may stay empty, which the count check below allows for.
    ESEGUI_PROTETTO([this] {
        caricaAlbero();
        for (const QString &d : DATE_INVENTARI(archivio()))
            ui->CB_RIFERIMENTO->addItem(mostrata(d), d);
    });
    // m_riferimento is set by hand for the first date because the signal that keeps it in step is
    // connected only after this; with no dates it stays empty and SB_RIVALUTAClick does nothing.
    if (ui->CB_RIFERIMENTO->count() > 0) {
        ui->CB_RIFERIMENTO->setCurrentIndex(0);
        m_riferimento = ui->CB_RIFERIMENTO->currentData().toString();
    }
    connect(ui->CB_RIFERIMENTO, &QComboBox::currentIndexChanged, this,
            [this] { m_riferimento = ui->CB_RIFERIMENTO->currentData().toString(); });
    // A click on a publisher node hides the movements window and clears the caption without
    // touching the grid; a click on a date node loads the rows of its parent's publisher code at
    // its own stored date.
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *nodo) {
        if (m_movimenti)
            m_movimenti->hide();
        if (!nodo->parent()) {
            ui->L_CAPTION->clear();
            return;
        }
        ESEGUI_PROTETTO([this, nodo] {
            caricaRighe(nodo->parent()->data(0, kRuoloCodice).toInt(), nodo->data(0, kRuoloData).toString());
        });
    });
    // Moving the current row copies its present quantity into E_QTA, ready for a correction, or
    // empties it when the index is outside m_righe; an open movements window is refreshed for the
    // new article.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                const int riga = i.row();
                ui->E_QTA->setText(riga >= 0 && riga < m_righe.size()
                                       ? NUMERO_STAMPA(m_righe[riga].QTA_PRESENTE)
                                       : QString());
                if (m_movimenti && m_movimenti->isVisible())
                    mostraMovimenti();
            });
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, [this] { mostraMovimenti(); });
    // F3 on the grid opens the article card of the current row; with no current row the code is 0
    // and nothing opens.
    auto *scheda = new QShortcut(QKeySequence(Qt::Key_F3), ui->DBGrid1);
    connect(scheda, &QShortcut::activated, this, [this] {
        if (codiceCorrente() <= 0)
            return;
        TFRM_01_SCHEDA articolo(this);
        if (articolo.APRI_ARTICOLO(codiceCorrente(), 1))
            articolo.exec();
    });
    // The detail flag is passed to RIGHE_INVENTARIO, so toggling it reloads the same publisher and
    // date; before any stock-taking is chosen m_data is empty and nothing is loaded.
    connect(ui->CK_DETTAGLIO, &QCheckBox::toggled, this, [this] {
        if (!m_data.isEmpty())
            ESEGUI_PROTETTO([this] { caricaRighe(m_marca, m_data); });
    });
    connect(ui->SB_STALVA, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_STALVAClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_ELIMINAClick);
    connect(ui->SB_AGGIUNTA, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_AGGIUNTAClick);
    connect(ui->SB_ELIMINA_MARCA, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_ELIMINA_MARCAClick);
    connect(ui->SB_ELIMINA_ANNO, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_ELIMINA_ANNOClick);
    connect(ui->SB_RIVALUTA, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_RIVALUTAClick);
    connect(ui->SB_DATE_MARCHE, &QPushButton::clicked, this, [] {
        CursoreAttesa attesa;
        ESEGUI_PROTETTO([] { AGGIORNA_DATE_INVENTARIO_MARCHE(archivio()); });
    });
    // The total is the sum of quantity times purchase price over the loaded rows: 3 at 10 plus 2
    // at 4.5 gives 39, then formatted with the configured decimals; an empty formatted text shows
    // as "0".
    connect(ui->SB_TOTALE, &QPushButton::clicked, this, [this] {
        double somma = 0;
        for (const RIGA_INVENTARIO_MARCA &r : m_righe) {
            somma += r.QTA_PRESENTE * r.PREZZO_ACQUISTO;
            ui->SB_TOTALE->setText(NUMERO_STAMPA(somma));
        }
        QString testo;
        FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, somma, testo);
        ui->SB_TOTALE->setText(testo.isEmpty() ? QStringLiteral("0") : testo);
    });
    // The labels window exists only in the labels variant, so m_etichette and m_marcheEtichette
    // stay null otherwise and the label slots check for that.
    creaStampe();
    if (variantiInventario().attiva(VarianteInventario::Etichette))
        creaEtichette();
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtStampa"), true);
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtEsporta"), true);
}

TFRM_INVENTARIO_01::~TFRM_INVENTARIO_01() = default;

// Rebuilds the tree from ALBERO_INVENTARI: one top node per publisher carrying its code, one child
// per stored date carrying the date, all expanded. The grid and caption are left as they were.
void TFRM_INVENTARIO_01::caricaAlbero()
{
    ui->TreeView1->clear();
    for (const NODO_MARCA &m : ALBERO_INVENTARI(archivio())) {
        auto *nodo = new QTreeWidgetItem(ui->TreeView1, {m.DESCRIZIONE});
        nodo->setData(0, kRuoloCodice, m.CODICE);
        for (const QString &d : m.DATE) {
            auto *data = new QTreeWidgetItem(nodo, {mostrata(d)});
            data->setData(0, kRuoloData, d);
        }
    }
    ui->TreeView1->expandAll();
}

void TFRM_INVENTARIO_01::SCEGLI_INVENTARIO(int marca, const QString &data)
{
    ESEGUI_PROTETTO([this, marca, data] { caricaRighe(marca, data); });
}

// Stores publisher and date first, so the detail toggle and the editing buttons reload the same
// selection. The publisher's name is found by scanning the top nodes for its code. Publisher 0, as
// after a revaluation, gives an empty caption; publisher 12 gives "(12) <name> inventario del
// <shown date>".
void TFRM_INVENTARIO_01::caricaRighe(int marca, const QString &data)
{
    CursoreAttesa attesa;
    m_marca = marca;
    m_data = data;
    m_righe = RIGHE_INVENTARIO(archivio(), marca, data, ui->CK_DETTAGLIO->isChecked());
    QString nome;
    for (int i = 0; i < ui->TreeView1->topLevelItemCount(); ++i)
        if (ui->TreeView1->topLevelItem(i)->data(0, kRuoloCodice).toInt() == marca)
            nome = ui->TreeView1->topLevelItem(i)->text(0);
    ui->L_CAPTION->setText(marca != 0 ? QStringLiteral("(%1) ").arg(marca) + nome +
                                            QStringLiteral(" inventario del ") + mostrata(data)
                                      : QString());
    mostraRighe();
}

void TFRM_INVENTARIO_01::mostraRighe()
{
    // only the rows that changed are repainted (a correction repaints its row)
    const int riga = ui->DBGrid1->currentIndex().row();
    m_modello->sincronizza(m_righe);
    // The previous row index is clamped into the new size: row 7 current with 5 rows loaded gives
    // row 4, no current row (-1) gives row 0. An empty list leaves no current row.
    if (!m_righe.isEmpty())
        ui->DBGrid1->setCurrentIndex(m_modello->index(std::clamp(riga, 0, int(m_righe.size()) - 1), 0));
}

int TFRM_INVENTARIO_01::rigaCorrente() const
{
    return ui->DBGrid1->currentIndex().row();
}

// The article code of the current row, or 0 when no row is current or the index lies past m_righe;
// callers take 0 or less as nothing to act on.
int TFRM_INVENTARIO_01::codiceCorrente() const
{
    const int riga = rigaCorrente();
    return riga >= 0 && riga < m_righe.size() ? m_righe[riga].COD_ARTICOLO : 0;
}

// Writes the quantity typed in E_QTA for the current article into the stock-taking of that row's
// own date, taken from the row rather than m_data, then reloads the selection so the corrected row
// repaints.
void TFRM_INVENTARIO_01::SB_STALVAClick()
{
    const int codice = codiceCorrente();
    if (codice <= 0)
        return;
    const QString data = m_righe[rigaCorrente()].DATA_INVENTARIO;
    ESEGUI_PROTETTO([this, data, codice] {
        const double qta = leggiCampo(ui->E_QTA, 0.0);
        CORREGGI_QTA_INVENTARIO(archivio(), data, codice, qta);
        caricaRighe(m_marca, m_data);
    });
}

// Deletes the current article from the stock-taking of its row's date after confirmation, then
// reloads the selection.
void TFRM_INVENTARIO_01::SB_ELIMINAClick()
{
    const int codice = codiceCorrente();
    if (codice <= 0 || !NOTIFICA().confirm(QStringLiteral("Vuoi ELIMINARE questa voce dall'inventario ?")))
        return;
    const QString data = m_righe[rigaCorrente()].DATA_INVENTARIO;
    ESEGUI_PROTETTO([this, data, codice] {
        ELIMINA_VOCE_INVENTARIO(archivio(), data, codice);
        caricaRighe(m_marca, m_data);
    });
}

// Adds the missing titles of m_marca under the current row's date through AGGIUNGI_TITOLI_ZERO;
// the count it returns is shown only when the call succeeded. The grid is not reloaded here.
void TFRM_INVENTARIO_01::SB_AGGIUNTAClick()
{
    if (codiceCorrente() <= 0)
        return;
    const QString data = m_righe[rigaCorrente()].DATA_INVENTARIO;
    int aggiunti = 0;
    if (ESEGUI_PROTETTO(
            [this, data, &aggiunti] { aggiunti = AGGIUNGI_TITOLI_ZERO(archivio(), m_marca, data); }))
        NOTIFICA().information(QStringLiteral("Articoli non presenti ") + QString::number(aggiunti));
}

// Deletes the stock-taking of m_marca at the current row's date after confirmation and rebuilds
// the tree; the grid is left as it is.
void TFRM_INVENTARIO_01::SB_ELIMINA_MARCAClick()
{
    if (codiceCorrente() <= 0 ||
        !NOTIFICA().confirm(QStringLiteral("Vuoi eliminare questo inventario della marca selezionata ?")))
        return;
    const QString data = m_righe[rigaCorrente()].DATA_INVENTARIO;
    ESEGUI_PROTETTO([this, data] {
        ELIMINA_INVENTARIO_MARCA(archivio(), m_marca, data);
        caricaAlbero();
    });
}

// ELIMINA_INVENTARIO_DATA receives only the date, so every publisher's stock-taking at that date
// goes; the tree is rebuilt afterwards.
void TFRM_INVENTARIO_01::SB_ELIMINA_ANNOClick()
{
    if (codiceCorrente() <= 0)
        return;
    const QString data = m_righe[rigaCorrente()].DATA_INVENTARIO;
    if (NOTIFICA().confirm(QStringLiteral("Vuoi eliminare questo inventario dell'anno selezioanto ?")))
        ESEGUI_PROTETTO([this, data] {
            ELIMINA_INVENTARIO_DATA(archivio(), data);
            caricaAlbero();
        });
    NOTIFICA().information(QStringLiteral("Termine Azzeramento"));
}

// The reference date is copied so the protected call does not reach into the window. When
// RIVALUTA_INVENTARIO fails the method stops before reloading or reporting; the wait cursor lives
// only inside that call.
void TFRM_INVENTARIO_01::SB_RIVALUTAClick()
{
    if (m_riferimento.isEmpty())
        return;
    int cambiati = 0;
    const QString riferimento = m_riferimento;
    if (!ESEGUI_PROTETTO([riferimento, &cambiati] {
            CursoreAttesa attesa;
            cambiati = RIVALUTA_INVENTARIO(archivio(), riferimento);
        }))
        return;
    // the grid shows every publisher's rows of the reference date
    ESEGUI_PROTETTO([this, riferimento] { caricaRighe(0, riferimento); });
    NOTIFICA().information(QStringLiteral("Prezzi cambiati ") + QString::number(cambiati));
}

// The movements window and its grid model, parented to it, are built on the first call and reused;
// it remembers its placement under its object name. Each call refills it for the current article,
// and with no current article the list is emptied rather than left showing the previous one.
void TFRM_INVENTARIO_01::mostraMovimenti()
{
    if (!m_movimenti) {
        m_movimenti = new QDialog(this, Qt::Tool);
        m_movimenti->setObjectName(QStringLiteral("TW_MOVIMENTI"));
        m_movimenti->setWindowTitle(QStringLiteral("Dettaglio movimenti complessivi"));
        RICORDA_POSIZIONE_FINESTRA(m_movimenti, m_movimenti->objectName());
        auto *l = new QVBoxLayout(m_movimenti);
        using M = MOVIMENTO_INVENTARIO;
        m_righeMovimenti = new griglia::ModelloGriglia<M>(m_movimenti);
        m_righeMovimenti->impostaColonne({
            {QStringLiteral("Data"), griglia::Tipo::Testo, [](const M &m) { return QVariant(m.DATA); }},
            {QStringLiteral("Q.tà"),
             griglia::Tipo::Quantita,
             [](const M &m) { return QVariant(m.QTA); },
             {},
             {},
             3},
            {QString(), griglia::Tipo::Testo, [](const M &m) { return QVariant(m.TIPO); }},
        });
        m_grigliaMovimenti = new QTableView(m_movimenti);
        m_grigliaMovimenti->setObjectName(QStringLiteral("DBGrid_MOVIMENTI"));
        m_grigliaMovimenti->setModel(m_righeMovimenti);
        m_grigliaMovimenti->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->addWidget(m_grigliaMovimenti);
    }
    const int codice = codiceCorrente();
    QList<MOVIMENTO_INVENTARIO> movimenti;
    if (codice > 0)
        ESEGUI_PROTETTO(
            [&movimenti, codice] { movimenti = MOVIMENTI_ARTICOLO_INVENTARIO(archivio(), codice); });
    m_righeMovimenti->sincronizza(movimenti);
    m_movimenti->show();
}

// Builds the print window once, hidden: three combos and a tick box, filled under ESEGUI_PROTETTO,
// then one button per print. Each button makes a fresh print form on the stack, copies the current
// choices into it and previews it. m_marca comes from the tree, so the publisher prints use the
// last chosen node.
void TFRM_INVENTARIO_01::creaStampe()
{
    m_stampe = new QDialog(this, Qt::Tool);
    m_stampe->setObjectName(QStringLiteral("TW_STAMPE"));
    m_stampe->setWindowTitle(QStringLiteral("Elenco stampe disponibili"));
    RICORDA_POSIZIONE_FINESTRA(m_stampe, m_stampe->objectName());
    auto *campi = new QFormLayout(m_stampe);
    m_fornitore = new QComboBox(m_stampe);
    m_fornitore->setObjectName(QStringLiteral("CB_FORNITORE"));
    m_dataStampa = new QComboBox(m_stampe);
    m_dataStampa->setObjectName(QStringLiteral("CB_DATA"));
    m_categoria = new QComboBox(m_stampe);
    m_categoria->setObjectName(QStringLiteral("CB_CATEGORIA"));
    m_positivi = new QCheckBox(m_stampe);
    m_positivi->setObjectName(QStringLiteral("CK_POSITIVI"));
    campi->addRow(QStringLiteral("Fornitore :"), m_fornitore);
    campi->addRow(QStringLiteral("Data inventario :"), m_dataStampa);
    campi->addRow(QStringLiteral("Categoria :"), m_categoria);
    campi->addRow(QStringLiteral("Qt.à maggiore di 0 :"), m_positivi);
    // The supplier list drops its "(Tutto)" entry, keeping "(Nessuno)" with code 0; the category
    // list starts with an empty entry of code 0, which the category print refuses.
    ESEGUI_PROTETTO([this] {
        for (const VOCE_INVENTARIO &v : FORNITORI_INVENTARIO())
            if (v.TESTO != QLatin1String("(Tutto)"))
                m_fornitore->addItem(v.TESTO, v.CODICE);
        for (const QString &d : DATE_INVENTARI(archivio()))
            m_dataStampa->addItem(mostrata(d), d);
        m_categoria->addItem(QString(), 0);
        for (const VOCE_INVENTARIO &v : CATEGORIE_INVENTARIO())
            m_categoria->addItem(v.TESTO, v.CODICE);
    });
    auto bottone = [this, campi](const char *nome, const char *testo) {
        auto *b = new QPushButton(QString::fromUtf8(testo), m_stampe);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        campi->addRow(b);
        return b;
    };
    // data and positivi read the choices when a button is clicked, not when it is built; positivi
    // gives the 1 or 0 flag the print forms take.
    const auto data = [this] { return m_dataStampa->currentData().toString(); };
    const auto positivi = [this] { return m_positivi->isChecked() ? 1 : 0; };
    connect(bottone("SB_STAMPA_MARCA", "Stampa inventario della MARCA"), &QPushButton::clicked, this,
            [=, this] {
                TFRM_STAMPA_INVENTARIO_02 s;
                s.MARCA_STAMPA = m_marca;
                s.DATA_STAMPA = data();
                s.SOLO_QTA_POSITIVE = positivi();
                ESEGUI_PROTETTO([&s] { s.Preview(); });
            });
    // CATEGORIE_NULLE_A_ZERO runs in the same protected call as the preview, so a failure there
    // skips the print; the category stays at the form's default 0.
    connect(bottone("SB_STAMPA_MARCA_CATEGORIA", "Stampa inventario per Marca/Categoria"),
            &QPushButton::clicked, this, [=, this] {
                TFRM_STAMPA_INVENTARIO_03 s;
                s.FORNITORE_STAMPA = 0;
                s.MARCA_STAMPA = m_marca;
                s.DATA_STAMPA = data();
                s.SOLO_QTA_POSITIVE = positivi();
                ESEGUI_PROTETTO([&s] {
                    CATEGORIE_NULLE_A_ZERO(archivio());
                    s.Preview();
                });
            });
    // Publisher and category are cleared so only the chosen supplier filters; code 0 from
    // "(Nessuno)" is passed unchanged.
    connect(bottone("SB_STAMPA_FORNITORE", "Stampa inventario per Fornitore/Categoria"),
            &QPushButton::clicked, this, [=, this] {
                TFRM_STAMPA_INVENTARIO_03 s;
                s.FORNITORE_STAMPA = m_fornitore->currentData().toInt();
                s.CATEGORIA_STAMPA = 0;
                s.MARCA_STAMPA = 0;
                s.DATA_STAMPA = data();
                s.SOLO_QTA_POSITIVE = positivi();
                ESEGUI_PROTETTO([&s] { s.Preview(); });
            });
    connect(bottone("SB_STAMPA_CATEGORIA", "Stampa inventario per Categoria"), &QPushButton::clicked, this,
            [=, this] {
                // The category print needs a real category: the empty first entry (code 0) or a
                // blank text returns without printing. The chosen supplier is kept as a second
                // filter.
                const int categoria = m_categoria->currentData().toInt();
                if (categoria <= 0 || m_categoria->currentText().isEmpty())
                    return;
                TFRM_STAMPA_INVENTARIO_03 s;
                s.FORNITORE_STAMPA = m_fornitore->currentData().toInt();
                s.MARCA_STAMPA = 0;
                s.CATEGORIA_STAMPA = categoria;
                s.DATA_STAMPA = data();
                s.SOLO_QTA_POSITIVE = positivi();
                ESEGUI_PROTETTO([&s] { s.Preview(); });
            });
    // Closing only hides the window, so it and its choices survive for the next Stampa.
    connect(bottone("SB_CHIUDI", "Chiudi"), &QPushButton::clicked, m_stampe, &QDialog::hide);
}

// Adds a labels button to the command row and builds the labels tool window, shown at once with an
// empty list that SB_ETICHETTEClick fills.
void TFRM_INVENTARIO_01::creaEtichette()
{
    auto *etichette = new QPushButton(QStringLiteral("Stampa Etichette"), this);
    etichette->setObjectName(QStringLiteral("SB_ETICHETTE"));
    etichette->setAutoDefault(false);
    ui->hl_comandi->addWidget(etichette);
    connect(etichette, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_ETICHETTEClick);

    m_etichette = new QDialog(this, Qt::Tool);
    m_etichette->setObjectName(QStringLiteral("TW_ETICHETTE"));
    m_etichette->setWindowTitle(QStringLiteral("Stampa Etichette"));
    RICORDA_POSIZIONE_FINESTRA(m_etichette, m_etichette->objectName());
    auto *l = new QVBoxLayout(m_etichette);
    m_marcheEtichette = new QListWidget(m_etichette);
    m_marcheEtichette->setObjectName(QStringLiteral("LB_MARCHE_ETICHETTE"));
    l->addWidget(m_marcheEtichette);
    auto *stampa = new QPushButton(QStringLiteral("Stampa Etichette"), m_etichette);
    stampa->setObjectName(QStringLiteral("SB_STAMPA_ETICHETTE"));
    stampa->setAutoDefault(false);
    l->addWidget(stampa);
    connect(stampa, &QPushButton::clicked, this, &TFRM_INVENTARIO_01::SB_STAMPA_ETICHETTEClick);
    m_etichette->show();
}

// Refills the publisher list from MARCHE_ETICHETTE with every entry unticked; the null check
// covers installations without the labels variant.
void TFRM_INVENTARIO_01::SB_ETICHETTEClick()
{
    if (!m_marcheEtichette)
        return;
    m_marcheEtichette->clear();
    ESEGUI_PROTETTO([this] {
        for (const QString &marca : MARCHE_ETICHETTE()) {
            auto *voce = new QListWidgetItem(marca, m_marcheEtichette);
            voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
            voce->setCheckState(Qt::Unchecked);
        }
    });
}

// The labels table is prepared first, and a thrown error stops everything with "ERRORE 02". Ticked
// publishers are then handled in list order, each name shown before its labels are added; the
// first failure returns before the closing messages. The external print program runs only when the
// barcode setting is "S".
void TFRM_INVENTARIO_01::SB_STAMPA_ETICHETTEClick()
{
    if (!m_marcheEtichette)
        return;
    try {
        PREPARA_TABELLA_ETICHETTE(archivio());
    } catch (const std::exception &) {
        NOTIFICA().error(QStringLiteral("ERRORE 02"));
        return;
    }
    for (int i = 0; i < m_marcheEtichette->count(); ++i) {
        const QListWidgetItem *voce = m_marcheEtichette->item(i);
        if (voce->checkState() != Qt::Checked)
            continue;
        const QString marca = voce->text();
        NOTIFICA().information(marca);
        if (!ESEGUI_PROTETTO([&marca] { AGGIUNGI_ETICHETTE_MARCA(archivio(), marca); }))
            return;
    }
    NOTIFICA().information(QStringLiteral(" Inizio stampa Etichette, mettere la carta nella stampante!  "));
    if (IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S"))
        ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_006.exe"), {QStringLiteral("0")});
    NOTIFICA().information(QStringLiteral(" Termine generazione Etichette "));
}

// Shows and raises the print window built by the constructor.
void TFRM_INVENTARIO_01::Stampa()
{
    m_stampe->show();
    m_stampe->raise();
}

// The file name comes from the current publisher and date and is shown before the export; the
// export writes the loaded rows, and on failure the error text it returns is shown.
void TFRM_INVENTARIO_01::Esporta_xls()
{
    const QString file = NOME_FILE_INVENTARIO_XLSX(m_marca, m_data);
    NOTIFICA().information(file);
    QString errore;
    if (!ESPORTA_INVENTARIO_XLSX(m_righe, m_marca, m_data, file, errore)) {
        NOTIFICA().error(errore);
        return;
    }
    NOTIFICA().information(QStringLiteral("Termine esportazione  [") + file + QStringLiteral("]"));
}

// Turns off the main window's print and export commands that the constructor turned on, before the
// base close handling.
void TFRM_INVENTARIO_01::closeEvent(QCloseEvent *evento)
{
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtEsporta"), false);
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtStampa"), false);
    TFRM_QuivexChild::closeEvent(evento);
}
