/*
 * Child window that searches documents by party kind, document type, date range, number and an
 * optional party. It shows the result in one of three views: a document list with the current
 * document's lines below, the deferred invoices with their linked delivery notes and the current
 * note's lines, or nothing. Each search stores its filter in m_cercato and clears the state-text
 * cache m_stati; the column lambdas, the double-click prints and the F7 export read m_cercato, not
 * the filter widgets, so they follow the last search. Row changes in the grids drive the panels
 * below them. The list's actions work on the current row or on every row the last search found.
 */
#include "documents/forms/document_browser_form.h"
#include "documents/forms/exchange_form.h"
#include "documents/forms/header_card_form.h"

#include "accounts/posting.h"
#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records.h"
#include "core/shell/main_window.h"
#include "core/ui/protected_command.h"
#include "documents/coverage.h"
#include "documents/document_deletion.h"
#include "documents/printing.h"
#include "masterdata/forms/account_search.h"
#include "ui_document_browser_form.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

using namespace documenti::elenco;

namespace
{

// The installation variants of this window, one row each.
enum class VarianteElencoDocumenti {
    TutteLeColonne,
    SenzaRicercheRapide,
    ContabilizzaConsegne,
    ContabilizzaOrdiniFornitore,
    ArriviConF4,
    EvasioneConF4,
};

const installazione::Varianti<VarianteElencoDocumenti> &variantiElencoDocumenti()
{
    // Built once, on the first call, and shared by every window afterwards.
    static const installazione::Varianti<VarianteElencoDocumenti> tabella{
        {VarianteElencoDocumenti::TutteLeColonne,
         {1002, 1016}}, // the line grid keeps the code and the second and third discounts
        {VarianteElencoDocumenti::SenzaRicercheRapide, {1061, 1066}}, // no quick-search buttons
        {VarianteElencoDocumenti::ContabilizzaConsegne, {1116}}, // delivery notes posted from the list too
        {VarianteElencoDocumenti::ContabilizzaOrdiniFornitore, {1009}}, // supplier loads posted from the list
        {VarianteElencoDocumenti::ArriviConF4, {1010, 1041}}, // F4 assigns the arrivals of a document
        {VarianteElencoDocumenti::EvasioneConF4, {1028}},     // F4 checks how an order was fulfilled
    };
    return tabella;
}

// The two print buttons show only when PROGRAMMA_FRATELLO finds these programs, and their handlers
// look the programs up again before running them.
const QString kTipiStampa = QStringLiteral("ZUP_STAMPA_ELENCODOCUMENTI.exe");
const QString kTipiStampaVettori = QStringLiteral("ZUP_STAMPA_ELENCODOCUMENTI_VETTORI.exe");

// Rows get the font height plus 6 pixels: with a 14-pixel font each row is 20 pixels high. The
// last column stretches unless a grid overrides it.
void impostaVista(QTableView *vista, QAbstractItemModel *modello)
{
    vista->setModel(modello);
    vista->verticalHeader()->hide();
    vista->verticalHeader()->setDefaultSectionSize(vista->fontMetrics().height() + 6);
    vista->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TFRM_DOCUMENTI::TFRM_DOCUMENTI(QWidget *parent)
    : TFRM_QuivexChild(parent), ui(std::make_unique<Ui::TFRM_DOCUMENTI>())
{
    ui->setupUi(this);
    // The window deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The column sets are defined before impostaGriglie puts the models on the views.
    impostaColonneDocumenti();
    impostaColonneRighe();
    impostaColonneFatture();
    impostaGriglie();

    // FormCreate.
    COD_ANAG_FILTRO = 0;
    const QDate oggi = QDate::currentDate();
    // The date range opens on the current year, from the first of January to today.
    ui->DATA_DAL->setDate(QDate(oggi.year(), 1, 1));
    ui->DATA_AL->setDate(oggi);
    // The brand filter shows only after a search of type 7.
    ui->LBL_MARCA->hide();
    ui->DBI_MARCHE->hide();
    // Both combos are filled before collegaComandi, so the index changes caused by addItem reach
    // no handler yet.
    for (const auto &[codice, descrizione] : MARCHE(archivio()))
        ui->DBI_MARCHE->addItem(descrizione, codice);
    for (const auto &[codice, descrizione] : TIPI_ANAGRAFICA(archivio()))
        ui->DBIncSearchCombo2->addItem(descrizione, codice);
    ui->PSB_STAMPA_02->setVisible(!PROGRAMMA_FRATELLO(kTipiStampa).isEmpty());
    ui->SB_VETTORE->setVisible(!PROGRAMMA_FRATELLO(kTipiStampaVettori).isEmpty());
    // No panel until the first search.
    ui->P_ELENCO->hide();
    ui->P_FATTURE->hide();
    ui->P_RIGHE->hide();
    ui->PBAnnullamento->hide();

    // Must follow impostaGriglie: the selection models connected here exist only once setModel has
    // run.
    collegaComandi();

    // The kind starts on the customers.
    const int clienti = ui->DBIncSearchCombo2->findData(QStringLiteral("C"));
    // When the customers entry exists and is not already current, changing the index runs
    // tipoAnagraficaCambiato through its signal. Otherwise it is called directly, so the document
    // types are loaded in both cases; without a "C" entry, those of whatever kind is current are
    // loaded.
    if (clienti >= 0 && ui->DBIncSearchCombo2->currentIndex() != clienti)
        ui->DBIncSearchCombo2->setCurrentIndex(clienti);
    else
        ESEGUI_PROTETTO([this] { tipoAnagraficaCambiato(); });
    ui->DBIncSearchCombo1->setEnabled(true);
}

// The columns of the documents found.
void TFRM_DOCUMENTI::impostaColonneDocumenti()
{
    using griglia::Colonna;
    using griglia::Tipo;
    // Column 3 (party name) is stretched and column 6 (state) widened by index in impostaGriglie,
    // so this order must stay.
    m_documenti.impostaColonne({
        Colonna<RigaDocumento>{QStringLiteral("Doc."), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.ST_SINTETICO(); }},
        Colonna<RigaDocumento>{QStringLiteral("Doc. num."), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.MOVIM_NUM; }},
        Colonna<RigaDocumento>{QStringLiteral("del"), Tipo::Data,
                               [](const RigaDocumento &r) { return r.MOVIM_DATA; }},
        Colonna<RigaDocumento>{QStringLiteral("Ragione sociale"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.Anagrafica(); }},
        Colonna<RigaDocumento>{QStringLiteral("C/F"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.TIPO_ANAGR; }},
        Colonna<RigaDocumento>{QStringLiteral("Resa"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.RRESA; }},
        Colonna<RigaDocumento>{QStringLiteral("Stato"), Tipo::Testo,
                               [this](const RigaDocumento &r) -> QVariant {
                                   // Worked out as the row is shown, once.
                                   auto it = m_stati.constFind(r.CODICE);
                                   // The cache is keyed on the document code and emptied by each
                                   // search, because the text depends on the searched type and
                                   // party kind held in m_cercato.
                                   if (it == m_stati.constEnd())
                                       it =
                                           m_stati.insert(r.CODICE, TESTO_STATO(archivio(), r, m_cercato.tipo,
                                                                                m_cercato.tipoAnagrafica));
                                   return *it;
                               }},
    });
}

// The columns of a document's lines.
void TFRM_DOCUMENTI::impostaColonneRighe()
{
    using griglia::Colonna;
    using griglia::Tipo;
    // Prices and totals use the configured decimals, or 2 when the setting is 0 or negative.
    const int decimali = IMPOSTAZIONI.CIFRE_DECIMALI > 0 ? IMPOSTAZIONI.CIFRE_DECIMALI : 2;
    // Columns 0, 6 and 7 (code, second and third discount) are hidden by index in impostaGriglie,
    // so the order here must stay.
    m_righe.impostaColonne({
        Colonna<RigaMovimento>{QStringLiteral("Cod. art."), Tipo::Codice,
                               [](const RigaMovimento &r) { return r.COD_ARTICOLO; }},
        Colonna<RigaMovimento>{QStringLiteral("Pz."), Tipo::Testo,
                               [](const RigaMovimento &r) { return r.PEZZO; }},
        Colonna<RigaMovimento>{QStringLiteral("Quantità"), Tipo::Quantita,
                               [](const RigaMovimento &r) { return r.QTA; }},
        Colonna<RigaMovimento>{QStringLiteral("Descrizione dei beni (natura e qualità)"), Tipo::Testo,
                               [](const RigaMovimento &r) { return r.DESCRIZIONE; }},
        Colonna<RigaMovimento>{QStringLiteral("Prezzo unitario"),
                               Tipo::Importo,
                               [](const RigaMovimento &r) { return r.PREZZO; },
                               {},
                               {},
                               decimali},
        Colonna<RigaMovimento>{QStringLiteral("Sc.1"), Tipo::Percentuale,
                               [](const RigaMovimento &r) { return r.SC1; }},
        Colonna<RigaMovimento>{QStringLiteral("Sc.2"), Tipo::Percentuale,
                               [](const RigaMovimento &r) { return r.SC2; }},
        Colonna<RigaMovimento>{QStringLiteral("Sc.3"), Tipo::Percentuale,
                               [](const RigaMovimento &r) { return r.SC3; }},
        Colonna<RigaMovimento>{QStringLiteral("IVA"), Tipo::Percentuale,
                               [](const RigaMovimento &r) { return r.IVA; }},
        Colonna<RigaMovimento>{QStringLiteral("Importo TOTALE"),
                               Tipo::Importo,
                               [](const RigaMovimento &r) { return r.IMP_TOTALE(); },
                               {},
                               {},
                               decimali},
        Colonna<RigaMovimento>{
            QStringLiteral("Stato"), Tipo::Testo,
            [this](const RigaMovimento &r) { return statoRiga(r.STATO, m_cercato.tipoAnagrafica); }},
    });
}

// The columns of the deferred invoices and of their delivery notes.
void TFRM_DOCUMENTI::impostaColonneFatture()
{
    using griglia::Colonna;
    using griglia::Tipo;
    // Besides the shown columns, each invoice row carries its code, type and party, which the
    // posting, F3 and print handlers read.
    m_fatture.impostaColonne({
        Colonna<RigaFattura>{QStringLiteral("del"), Tipo::Data,
                             [](const RigaFattura &r) { return r.MOVIM_DATA; }},
        Colonna<RigaFattura>{QStringLiteral("num."), Tipo::Testo,
                             [](const RigaFattura &r) { return r.MOVIM_NUM; }},
        Colonna<RigaFattura>{QStringLiteral("Anagrafica"), Tipo::Testo,
                             [](const RigaFattura &r) { return r.RAGSOC; }},
        Colonna<RigaFattura>{QStringLiteral("Stato"), Tipo::Testo,
                             [](const RigaFattura &r) { return r.SITUAZIONE; }},
    });
    // Each linked row holds the delivery note's code in COD_DOCDDT, which the line panel, F3 and
    // the print use.
    m_collegati.impostaColonne({
        Colonna<Collegato>{QStringLiteral("Doc. num."), Tipo::Testo,
                           [](const Collegato &r) { return r.N_DOC; }},
        Colonna<Collegato>{QStringLiteral("del"), Tipo::Data, [](const Collegato &r) { return r.DEL; }},
    });
}

// The four grids on their models; what the room and the installation show of them.
void TFRM_DOCUMENTI::impostaGriglie()
{
    impostaVista(ui->DBGrid1, &m_documenti);
    impostaVista(ui->DBG_INSERISCO, &m_righe);
    impostaVista(ui->DBG_FATTURE, &m_fatture);
    impostaVista(ui->DBG_COLLEGATI, &m_collegati);
    // The party's name and the line description take the room left.
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(false);
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Column 6 is the state text, given a fixed width.
    ui->DBGrid1->setColumnWidth(6, 220);
    ui->DBG_INSERISCO->horizontalHeader()->setStretchLastSection(false);
    ui->DBG_INSERISCO->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // The line grid folds the code and the second and third discounts away, but where the
    // installation keeps them all.
    if (!variantiElencoDocumenti().attiva(VarianteElencoDocumenti::TutteLeColonne))
        for (int c : {0, 6, 7})
            ui->DBG_INSERISCO->setColumnHidden(c, true);
    if (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::SenzaRicercheRapide)) {
        // The hidden buttons are the single and the bulk deletion.
        ui->abcPicSpeedBtn3->hide();
        ui->abcPicSpeedBtn6->hide();
    }
}

// Buttons, grids and filters to their handlers.
void TFRM_DOCUMENTI::collegaComandi()
{
    // Wraps a member slot in a lambda that takes no arguments, so each signal's own arguments are
    // dropped and the slot runs inside ESEGUI_PROTETTO.
    auto protetto = [this](void (TFRM_DOCUMENTI::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->PSB_TROVA, &QPushButton::clicked, this, protetto(&TFRM_DOCUMENTI::PSB_TROVAClick));
    connect(ui->abcPicSpeedBtn9, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::abcPicSpeedBtn9Click));
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::abcPicSpeedBtn3Click));
    connect(ui->PBAnnullamento, &QPushButton::clicked, this, protetto(&TFRM_DOCUMENTI::PBAnnullamentoClick));
    connect(ui->abcPicSpeedBtn5, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::abcPicSpeedBtn5Click));
    connect(ui->abcPicSpeedBtn6, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::abcPicSpeedBtn6Click));
    connect(ui->abcPicSpeedBtn8, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::abcPicSpeedBtn8Click));
    connect(ui->BTN_CONTABILIZZA, &QPushButton::clicked, this,
            protetto(&TFRM_DOCUMENTI::BTN_CONTABILIZZAClick));
    connect(ui->PSB_STAMPA_02, &QPushButton::clicked, this, protetto(&TFRM_DOCUMENTI::PSB_STAMPA_02Click));
    connect(ui->SB_VETTORE, &QPushButton::clicked, this, protetto(&TFRM_DOCUMENTI::SB_VETTOREClick));
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, protetto(&TFRM_DOCUMENTI::DBGrid1DblClick));
    // Moving in the list shows the current document's lines and sets the cancel and post buttons.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            protetto(&TFRM_DOCUMENTI::DS3DataChange));
    connect(ui->DBG_FATTURE->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            protetto(&TFRM_DOCUMENTI::DS_FATUREDataChange));
    // The current linked note shows its lines; an invalid index clears them.
    connect(ui->DBG_COLLEGATI->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                ESEGUI_PROTETTO(
                    [this, i] { mostraRighe(i.isValid() ? m_collegati.riga(i.row()).COD_DOCDDT : 0); });
            });
    // Changing the party kind reloads the document types.
    connect(ui->DBIncSearchCombo2, &QComboBox::currentIndexChanged, this,
            protetto(&TFRM_DOCUMENTI::tipoAnagraficaCambiato));
    // Enter in the filter fields searches.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->DBIncSearchCombo1), static_cast<QWidget *>(ui->DBIncSearchCombo2),
          static_cast<QWidget *>(ui->DBI_MARCHE), static_cast<QWidget *>(ui->DATA_DAL),
          static_cast<QWidget *>(ui->DATA_AL), static_cast<QWidget *>(ui->RIC_NUMDOC)})
        w->installEventFilter(this);
    // The list grid is filtered only for F3 to F7; Enter there is left to the grid.
    ui->DBGrid1->installEventFilter(this);
    // The deferred invoices and their delivery notes answer F3 and a double click as the list does.
    for (QTableView *griglia : {ui->DBG_FATTURE, ui->DBG_COLLEGATI}) {
        // F3 in either grid opens the card of its current row.
        griglia->installEventFilter(this);
        connect(griglia, &QTableView::doubleClicked, this,
                [this, griglia] { ESEGUI_PROTETTO([this, griglia] { stampaDifferita(griglia); }); });
    }
    // A double click on either caption checks how every listed order was fulfilled.
    ui->Label4->installEventFilter(this);
    ui->Label11->installEventFilter(this);
}

TFRM_DOCUMENTI::~TFRM_DOCUMENTI() = default;

QString TFRM_DOCUMENTI::tipoAnagrafica() const
{
    // The kind is the code stored as item data, such as the "C" the constructor looks for.
    return ui->DBIncSearchCombo2->currentData().toString();
}

int TFRM_DOCUMENTI::tipoSelezionato() const
{
    const int i = ui->DBIncSearchCombo1->currentIndex();
    // Gives 0 when no type is selected, or when the index falls outside m_tipi.
    return i >= 0 && i < m_tipi.size() ? m_tipi.at(i).CODICE : 0;
}

int TFRM_DOCUMENTI::documentoCorrente() const
{
    const QModelIndex i = ui->DBGrid1->currentIndex();
    return i.isValid() ? m_documenti.riga(i.row()).CODICE : 0;
}

Filtro TFRM_DOCUMENTI::filtro() const
{
    Filtro f;
    const int i = ui->DBIncSearchCombo1->currentIndex();
    // With no type selected, tipo and COD_SINT keep Filtro's defaults.
    if (i >= 0 && i < m_tipi.size()) {
        f.tipo = m_tipi.at(i).CODICE;
        f.COD_SINT = m_tipi.at(i).COD_SINT;
    }
    f.tipoAnagrafica = tipoAnagrafica();
    f.dal = ui->DATA_DAL->date();
    f.al = ui->DATA_AL->date();
    f.numero = ui->RIC_NUMDOC->text();
    // The party filter comes from the search dialog's choice, not from the text in E_ANAGRAFICA.
    f.anagrafica = COD_ANAG_FILTRO;
    return f;
}

void TFRM_DOCUMENTI::tipoAnagraficaCambiato()
{
    // A failed load disables the type list, leaving its previous entries in place.
    ui->DBIncSearchCombo1->setEnabled(CARICA_TIPI_DOCUMENTO(tipoAnagrafica()));
}

bool TFRM_DOCUMENTI::CARICA_TIPI_DOCUMENTO(const QString &tipo)
{
    CursoreAttesa attesa;
    QList<VoceTipo> tipi;
    // On failure, m_tipi and the combo keep the previous kind's types.
    if (!documenti::elenco::CARICA_TIPI_DOCUMENTO(archivio(), tipo, tipi))
        return false;
    m_tipi = tipi;
    QSignalBlocker blocco(ui->DBIncSearchCombo1);
    ui->DBIncSearchCombo1->clear();
    // The selection falls on a type with code 3, or on index 0 when there is none: codes 1, 3, 4
    // select index 1.
    int ddt = 0;
    for (int i = 0; i < m_tipi.size(); ++i) {
        ui->DBIncSearchCombo1->addItem(m_tipi.at(i).DESCRIZONE, m_tipi.at(i).CODICE);
        if (m_tipi.at(i).CODICE == 3 && ddt == 0)
            ddt = i;
    }
    ui->DBIncSearchCombo1->setCurrentIndex(ddt);
    ui->DBIncSearchCombo1->setToolTip(
        QStringLiteral("[Su-Giù]:Movimenti; [Invio] : Selezione del documento"));
    return true;
}

void TFRM_DOCUMENTI::SELEZIONA_TIPO_DOCUMENTO(int tipo, const QString &tipoAnagrafica)
{
    // Switching the kind reloads m_tipi at once through the combo's signal, so the loop below
    // searches the new kind's types. An unknown type leaves the default selection, and the search
    // runs either way.
    const int k = ui->DBIncSearchCombo2->findData(tipoAnagrafica);
    if (k >= 0 && k != ui->DBIncSearchCombo2->currentIndex())
        ui->DBIncSearchCombo2->setCurrentIndex(k);
    for (int i = 0; i < m_tipi.size(); ++i)
        if (m_tipi.at(i).CODICE == tipo) {
            ui->DBIncSearchCombo1->setCurrentIndex(i);
            break;
        }
    PSB_TROVAClick();
}

void TFRM_DOCUMENTI::PSB_TROVAClick()
{
    CursoreAttesa attesa;
    // The filter is frozen in m_cercato, so the grids and handlers keep using the searched type
    // and kind while the widgets are edited.
    const Filtro f = filtro();
    m_cercato = f;
    m_stati.clear();
    RECORD_TIPO_DOCUMENTO tipo;
    CARICA_RECORD_TIPIDOC_DA_DATABASE(f.tipo, tipo);
    // The caption shows the type between dashes; types 7 and 6 replace it below.
    ui->Label4->setText(QStringLiteral(" - ") + tipo.DESCRIZONE + QStringLiteral(" -"));
    ui->LBL_MARCA->hide();
    ui->DBI_MARCHE->hide();
    switch (vistaDelTipo(f.tipo)) {
    case Vista::Documenti: {
        if (f.tipo == 7) {
            ui->Label4->setText(QStringLiteral("Elenco SAGGI"));
            ui->LBL_MARCA->show();
            ui->DBI_MARCHE->show();
        }
        if (f.tipo == 6)
            ui->Label4->setText(QStringLiteral("Elenco"));
        ui->P_FATTURE->hide();
        ui->P_ELENCO->show();
        // For every type but 6, or for 6 too where the variant allows it, the post button moves
        // once into the list's buttons, just before the last one. m_contabilizzaSuElenco keeps it
        // from moving again.
        if ((f.tipo != 6 ||
             variantiElencoDocumenti().attiva(VarianteElencoDocumenti::ContabilizzaConsegne)) &&
            !m_contabilizzaSuElenco) {
            // "&Contabilizza" moves onto the list's buttons and stays there.
            ui->LAY_PANEL2->insertWidget(ui->LAY_PANEL2->count() - 1, ui->BTN_CONTABILIZZA);
            m_contabilizzaSuElenco = true;
        }
        m_documenti.caricaRighe(ELENCA_DOCUMENTI(archivio(), f));
        m_righe.svuota();
        ui->P_RIGHE->show();
        if (!m_documenti.righe().isEmpty()) {
            // Type 6 opens on its first row, the others on their last.
            const int riga = f.tipo == 6 ? 0 : int(m_documenti.righe().size()) - 1;
            // The state texts of the screenful the list opens on, read at once.
            const qsizetype primo = f.tipo == 6 ? 0 : std::max<qsizetype>(0, m_documenti.righe().size() - 40);
            m_stati = TESTI_STATO(archivio(), m_documenti.righe().mid(primo, 40), f.tipo, f.tipoAnagrafica);
            // Setting the current index fires DS3DataChange, which loads the lines.
            ui->DBGrid1->setCurrentIndex(m_documenti.index(riga, 0));
            ui->DBGrid1->scrollTo(m_documenti.index(riga, 0));
        } else {
            // With no rows no current index changes, so the handler is called directly to clear
            // the lines and buttons.
            DS3DataChange();
        }
        break;
    }
    case Vista::Differite:
        ui->P_ELENCO->hide();
        m_fatture.caricaRighe(ELENCA_FATTURE_DIFFERITE(archivio(), f));
        m_collegati.svuota();
        m_righe.svuota();
        ui->P_FATTURE->show();
        ui->P_RIGHE->show();
        if (!m_fatture.righe().isEmpty())
            ui->DBG_FATTURE->setCurrentIndex(m_fatture.index(int(m_fatture.righe().size()) - 1, 0));
        else
            DS_FATUREDataChange();
        break;
    case Vista::Nessuna:
        // With no view the models are emptied, but the panels keep the visibility they last had.
        m_documenti.svuota();
        m_righe.svuota();
        break;
    }
    // the toolbar's print prints the document selected in the list shown
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtStampa"), vistaDelTipo(f.tipo) != Vista::Nessuna);
}

void TFRM_DOCUMENTI::closeEvent(QCloseEvent *evento)
{
    // The toolbar's print acts on this window's selection, so it is disabled as the window closes.
    ABILITA_COMPONENTE_MAIN(QStringLiteral("tbtStampa"), false);
    TFRM_QuivexChild::closeEvent(evento);
}

void TFRM_DOCUMENTI::mostraRighe(int documento)
{
    // A code of 0 or below empties the line grid.
    if (documento <= 0)
        m_righe.svuota();
    else
        m_righe.caricaRighe(RIGHE_DOCUMENTO(archivio(), documento));
}

void TFRM_DOCUMENTI::DS3DataChange()
{
    const QModelIndex i = ui->DBGrid1->currentIndex();
    // No current row means no lines, no cancel button and no posting.
    if (!i.isValid()) {
        mostraRighe(0);
        ui->PBAnnullamento->hide();
        ui->BTN_CONTABILIZZA->setEnabled(false);
        return;
    }
    const RigaDocumento &r = m_documenti.riga(i.row());
    mostraRighe(r.CODICE);
    switch (r.TIPO_DOC) {
    // Types 1, 4, 5 and 31 can be posted; type 6 gets the cancel button; any other type hides it
    // and can be posted only when it is 3 and the variant allows it.
    case 1:
    case 4:
    case 5:
    case 31:
        ui->BTN_CONTABILIZZA->setEnabled(true);
        break;
    case 6:
        ui->PBAnnullamento->show();
        break;
    default:
        ui->PBAnnullamento->hide();
        ui->BTN_CONTABILIZZA->setEnabled(
            r.TIPO_DOC == 3 &&
            variantiElencoDocumenti().attiva(VarianteElencoDocumenti::ContabilizzaOrdiniFornitore));
        break;
    }
}

void TFRM_DOCUMENTI::DS_FATUREDataChange()
{
    const QModelIndex i = ui->DBG_FATTURE->currentIndex();
    if (!i.isValid()) {
        m_collegati.svuota();
        ui->Label8->clear();
        ui->DBG_COLLEGATI->hide();
        mostraRighe(0);
        return;
    }
    const RigaFattura &f = m_fatture.riga(i.row());
    m_collegati.caricaRighe(DOCUMENTI_COLLEGATI(archivio(), f.CODICE));
    // An invoice without linked notes hides the notes grid and clears the lines.
    if (m_collegati.righe().isEmpty()) {
        ui->Label8->clear();
        ui->DBG_COLLEGATI->hide();
        mostraRighe(0);
        return;
    }
    // The caption reads "Fatt. n°", the number, " del " and the date in dd/MM/yyyy.
    ui->Label8->setText(QStringLiteral("Fatt. n°") + f.MOVIM_NUM + QStringLiteral(" del ") +
                        f.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")));
    ui->DBG_COLLEGATI->show();
    // Making the first note current fires the linked grid's handler, which shows that note's
    // lines.
    ui->DBG_COLLEGATI->setCurrentIndex(m_collegati.index(0, 0));
}

bool TFRM_DOCUMENTI::eventFilter(QObject *oggetto, QEvent *evento)
{
    // F3 in the invoice grids is taken on release and consumed, opening the card of their current
    // row when there is one.
    const bool grigliaDifferite = oggetto == ui->DBG_FATTURE || oggetto == ui->DBG_COLLEGATI;
    if (evento->type() == QEvent::KeyRelease && grigliaDifferite &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F3) {
        ESEGUI_PROTETTO([this, oggetto] {
            if (const int codice = documentoDifferite(oggetto); codice > 0)
                APRI_SCHEDA_DOCUMENTO(this, codice);
        });
        return true;
    }
    // Enter in any other filtered widget runs the search and is consumed; the list grid and the
    // invoice grids keep their own Enter.
    if (evento->type() == QEvent::KeyPress && oggetto != ui->DBGrid1 && !grigliaDifferite) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            ESEGUI_PROTETTO([this] { PSB_TROVAClick(); });
            return true;
        }
    }
    if (evento->type() == QEvent::KeyRelease && oggetto == ui->DBGrid1) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // F3 to F7 released in the list go to DBGrid1KeyUp, and the event still reaches the grid.
        // The F keys are consecutive in Qt::Key, so F6 falls in the range and does nothing.
        if (tasto >= Qt::Key_F3 && tasto <= Qt::Key_F7)
            ESEGUI_PROTETTO([this, tasto] { DBGrid1KeyUp(tasto); });
    }
    // A double click on either caption runs the order check over the whole list.
    if (evento->type() == QEvent::MouseButtonDblClick && (oggetto == ui->Label4 || oggetto == ui->Label11)) {
        ESEGUI_PROTETTO([this] { VERIFICA_ELENCO(); });
        return true;
    }
    return TFRM_QuivexChild::eventFilter(oggetto, evento);
}

void TFRM_DOCUMENTI::DBGrid1KeyUp(int tasto)
{
    const int codice = documentoCorrente();
    // Without a current document no key acts.
    if (codice <= 0)
        return;
    switch (tasto) {
    case Qt::Key_F3:
        APRI_SCHEDA_DOCUMENTO(this, codice);
        break;
    case Qt::Key_F4:
        // ArriviConF4 takes precedence when both F4 variants are active; Label4 is shown again
        // after either.
        if (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::ArriviConF4)) {
            documenti::ASSEGNA_ARRIVI_DOCUMENTO(codice);
            ui->Label4->show();
        } else if (variantiElencoDocumenti().attiva(VarianteElencoDocumenti::EvasioneConF4)) {
            documenti::VERIFICA_EVASIONE_ORDINE(codice,
                                                [this](const QString &t) { ui->Label10->setText(t); });
            ui->Label4->show();
        }
        break;
    case Qt::Key_F5:
        // F5 acts only when a margin-analysis service is registered.
        if (SERVIZI().mostraAnalisiMargini)
            SERVIZI().mostraAnalisiMargini(this, codice);
        break;
    case Qt::Key_F7: {
        TFRM_ESPORTA_001 esporta(this);
        esporta.DOCUMENTO_DA_ESPORTARE = codice;
        // The export uses the searched type in m_cercato, not the combo's current one.
        esporta.TIPO_DOCUMENTO_ESPORTAZIONE = m_cercato.tipo;
        esporta.ESPORTA_DOCUMENTO(codice);
        break;
    }
    default:
        break;
    }
}

void TFRM_DOCUMENTI::DBGrid1DblClick()
{
    const QModelIndex i = ui->DBGrid1->currentIndex();
    if (!i.isValid())
        return;
    const RigaDocumento &r = m_documenti.riga(i.row());
    // Only customer rows with an empty RRESA and supplier rows, matched in either letter case, can
    // be printed from here.
    const bool cliente = r.TIPO_ANAGR.toUpper() == QLatin1String("C") && r.RRESA.isEmpty();
    if (!cliente && r.TIPO_ANAGR.toUpper() != QLatin1String("F"))
        return;
    QString domanda;
    // The question follows the searched type; types other than 3, 31, 6 and 10 print nothing.
    switch (m_cercato.tipo) {
    case 3:
    case 31:
        domanda = QStringLiteral("Vuoi stampare il D.d.t. ?");
        break;
    case 6:
        domanda = QStringLiteral("Vuoi stampare il Documento ?");
        break;
    case 10:
        domanda = QStringLiteral("Vuoi stampare l' ORDINE ?");
        break;
    default:
        return;
    }
    if (NOTIFICA().confirm(domanda))
        ESEGUI_STAMPA_DOCUMENTO(r.CODICE, 1, -1, QStringLiteral("N"));
}

int TFRM_DOCUMENTI::documentoDifferite(const QObject *griglia) const
{
    if (griglia == ui->DBG_FATTURE) {
        const QModelIndex i = ui->DBG_FATTURE->currentIndex();
        return i.isValid() ? m_fatture.riga(i.row()).CODICE : 0;
    }
    // A hidden notes grid (an invoice without notes) yields 0, so its stale current index is never
    // used.
    if (griglia == ui->DBG_COLLEGATI && !ui->DBG_COLLEGATI->isHidden()) {
        const QModelIndex i = ui->DBG_COLLEGATI->currentIndex();
        return i.isValid() ? m_collegati.riga(i.row()).COD_DOCDDT : 0;
    }
    return 0;
}

void TFRM_DOCUMENTI::stampaDifferita(const QObject *griglia)
{
    const int codice = documentoDifferite(griglia);
    if (codice <= 0)
        return;
    // The invoice grid prints an invoice and the linked grid a delivery note, so the question
    // follows the grid.
    const QString domanda = griglia == ui->DBG_FATTURE ? QStringLiteral("Vuoi stampare la Fattura ?")
                                                       : QStringLiteral("Vuoi stampare il D.d.t. ?");
    if (NOTIFICA().confirm(domanda))
        ESEGUI_STAMPA_DOCUMENTO(codice, 1, -1, QStringLiteral("N"));
}

void TFRM_DOCUMENTI::Stampa()
{
    ESEGUI_PROTETTO([this] {
        // The toolbar's print follows the view: with the invoice panel hidden it prints the list's
        // current document, otherwise the current invoice, never a linked note.
        if (ui->P_FATTURE->isHidden()) {
            abcPicSpeedBtn5Click();
            return;
        }
        if (const int codice = documentoDifferite(ui->DBG_FATTURE); codice > 0)
            ESEGUI_STAMPA_DOCUMENTO(codice, 1, -1, QStringLiteral("N"));
    });
}

void TFRM_DOCUMENTI::abcPicSpeedBtn3Click()
{
    const int codice = documentoCorrente();
    if (codice <= 0 || !NOTIFICA().confirm(QStringLiteral("Vuoi ELIMINARE il Documento selezionato ?")))
        return;
    const QString motivo = documenti::ELIMINA_DOCUMENTO_COMPLETO(archivio(), codice);
    // A non-empty text returned by the deletion is shown as a warning.
    if (!motivo.isEmpty())
        NOTIFICA().warning(motivo);
    // The deleted row stays on screen until the next search.
}

void TFRM_DOCUMENTI::PBAnnullamentoClick()
{
    const int codice = documentoCorrente();
    if (codice <= 0 || !NOTIFICA().confirm(QStringLiteral("Vuoi ANNULLARE il Documento ?")))
        return;
    ANNULLA_DOCUMENTO(archivio(), codice);
    // The lines are reloaded after the cancellation.
    mostraRighe(codice);
}

void TFRM_DOCUMENTI::abcPicSpeedBtn5Click()
{
    const int codice = documentoCorrente();
    if (codice > 0)
        ESEGUI_STAMPA_DOCUMENTO(codice, 1, -1, QStringLiteral("N"));
}

void TFRM_DOCUMENTI::abcPicSpeedBtn6Click()
{
    // Bulk deletion takes every row the last search found, not only the current one, after a
    // confirmation, the deletion password and a second confirmation.
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi ELIMINARE in blocco tutta la selezione ?")))
        return;
    QString password;
    if (!NOTIFICA().input(QStringLiteral("Inserisci la password di eliminazione"),
                          QStringLiteral("Password :"), password))
        return;
    if (password != passwordEliminazione()) {
        NOTIFICA().warning(QStringLiteral("La password non è corretta"));
        return;
    }
    if (!NOTIFICA().confirm(
            QStringLiteral("La password è corretta !") + QLatin1Char('\r') +
            QStringLiteral("Sei sempre sicuro di voler procedere con la seguente operazione?")))
        return;
    QList<int> codici;
    for (const RigaDocumento &r : m_documenti.righe())
        codici << r.CODICE;
    CursoreAttesa attesa;
    const EsitoEliminazione esito = ELIMINA_DOCUMENTI(archivio(), codici);
    // Counts and refusals are reported only when some document was refused; the rows stay on
    // screen until the next search.
    if (!esito.rifiutati.isEmpty())
        NOTIFICA().warning(QStringLiteral("Documenti eliminati: %1. Non eliminati:\n").arg(esito.eliminati) +
                           esito.rifiutati.join(QLatin1Char('\n')));
}

void TFRM_DOCUMENTI::abcPicSpeedBtn8Click()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi assegnare a un'altra ditta questi documenti ?")))
        return;
    // The box opens on 0, so accepting it unchanged reassigns nothing.
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Nuova assegnazione azienda "),
                          QStringLiteral("Digitare il CODICE della nuova azienda"), testo))
        return;
    bool ok = false;
    // Text that isn't a whole number is refused with a warning; a code of 0 or below ends
    // silently.
    const int ditta = testo.trimmed().toInt(&ok);
    if (!ok) {
        NOTIFICA().warning(QStringLiteral("Il valore del campo CODICE della nuova azienda non è valido: "
                                          "deve essere un numero intero."));
        return;
    }
    if (ditta <= 0)
        return;
    QList<int> codici;
    // Every row found by the last search moves to the new company.
    for (const RigaDocumento &r : m_documenti.righe())
        codici << r.CODICE;
    CAMBIA_DITTA(archivio(), codici, ditta);
}

void TFRM_DOCUMENTI::BTN_CONTABILIZZAClick()
{
    int tipo = 0, codice = 0, anagrafica = 0;
    // Once the post button has moved onto the list, it posts the list's current document; before
    // that, the current deferred invoice.
    if (m_contabilizzaSuElenco) {
        const QModelIndex i = ui->DBGrid1->currentIndex();
        if (!i.isValid())
            return;
        const RigaDocumento &r = m_documenti.riga(i.row());
        tipo = r.TIPO_DOC;
        codice = r.CODICE;
        anagrafica = r.COD_ANAG;
    } else {
        const QModelIndex i = ui->DBG_FATTURE->currentIndex();
        if (!i.isValid())
            return;
        const RigaFattura &r = m_fatture.riga(i.row());
        tipo = r.COD_TIPO;
        codice = r.CODICE;
        anagrafica = r.COD_ANAG;
    }
    // The document is prepared before the check runs with its type; only type 3 is marked as not
    // yet existing.
    PREPARA_CONTABILIZZAZIONE(archivio(), codice);
    contabilita::Quadrature quadrature;
    quadrature.DOCUMENTO_ESISTENTE = tipo == 3 ? false : true;
    CARICA_ANAGRAFICA_DA_DATABASE(anagrafica, false, quadrature.ANAGRAFICA_DOCUMENTO);
    quadrature.CODICE_DOCUMENTO = codice;
    quadrature.QUADRA_DOCUMENTO(tipo);
}

void TFRM_DOCUMENTI::abcPicSpeedBtn9Click()
{
    TFRM_RICVELOCEANAGR ricerca(this);
    ricerca.TESTO_RICERCA = ui->E_ANAGRAFICA->text();
    ricerca.TIPO_ANAGRAFICA = tipoAnagrafica();
    ricerca.SCELTA_AUTOMATICA = false;
    ricerca.exec();
    ui->E_ANAGRAFICA->setText(ricerca.TESTO_RICERCA);
    // No choice clears the party filter, whatever text is left in the box.
    COD_ANAG_FILTRO = ricerca.CODICE_SCELTO > 0 ? ricerca.CODICE_SCELTO : 0;
}

void TFRM_DOCUMENTI::VERIFICA_ELENCO()
{
    CursoreAttesa attesa;
    // Each listed document is checked in turn, with progress text in Label10; "FINE" marks the
    // end.
    for (const RigaDocumento &r : m_documenti.righe())
        documenti::VERIFICA_EVASIONE_ORDINE(r.CODICE, [this](const QString &t) { ui->Label10->setText(t); });
    NOTIFICA().information(QStringLiteral("FINE"));
}

void TFRM_DOCUMENTI::PSB_STAMPA_02Click()
{
    const QString programma = PROGRAMMA_FRATELLO(kTipiStampa);
    // The arguments come from the current widgets, not from the last search; the true flag goes
    // with the VETTORI program below.
    if (!programma.isEmpty())
        ExecANDWait(programma, argomentiStampaRiepilogativa(filtro(), false));
}

void TFRM_DOCUMENTI::SB_VETTOREClick()
{
    const QString programma = PROGRAMMA_FRATELLO(kTipiStampaVettori);
    if (!programma.isEmpty())
        ExecANDWait(programma, argomentiStampaRiepilogativa(filtro(), true));
}
