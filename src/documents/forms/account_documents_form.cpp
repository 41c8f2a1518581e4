/*
 * Lists one party's documents between two dates, optionally filtered by number and type, and shows
 * the selected document's lines, totals and side details. The party comes from CODICE_ANAGRAFICA
 * and TIPO_ANAGRAFICA, which must be set before the window is first shown. showEvent loads the
 * party once and calls ELENCA_DOCUMENTI, which fills the document grid and selects its last row.
 * That selection change drives DS_DOCUMENTIDataChange, which fills the lines grid. Double-click
 * prints a document, or adds it to the merge list while the merge tool window is open. Buttons,
 * actions, F5–F9 on the grid and double-clicks on two labels all run through ESEGUI_PROTETTO;
 * several installation variants switch features on or off.
 */
#include "documents/forms/account_documents_form.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_accounts.h"
#include "core/shell/commands.h"
#include "core/ui/protected_command.h"
#include "documents/computations.h"
#include "documents/coverage.h"
#include "documents/document_duplication.h"
#include "documents/document_store.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/header_card_form.h"
#include "documents/forms/order_spreadsheet_form.h"
#include "documents/header_card.h"
#include "documents/order_spreadsheets.h"
#include "documents/printing.h"
#include "masterdata/account_browser.h"
#include "masterdata/forms/account_note.h"
#include "platform/dates/dates.h"
#include "ui_account_documents_form.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

using namespace documenti::altri;

namespace
{

// The installation variants of this window, one row each.
enum class VarianteSchedaAltriDocumenti {
    NotaAllAvvio,
    Accorpamento,
    VistaEstesa,
    Ordinamento,
    Etichette,
    EsportazioneInterna,
    ArriviDaOrdine,
    LetteraDocumento,
    AnteprimaDocumento,
    ElencoDopoEtichette,
    IndirizzoScuola,
    EvasioneConF5,
};

// Each variant lists the installation codes it is active for; attiva is queried on every use, and
// the table is built once, on the first call, as a function-local static.
const installazione::Varianti<VarianteSchedaAltriDocumenti> &variantiSchedaAltriDocumenti()
{
    static const installazione::Varianti<VarianteSchedaAltriDocumenti> tabella{
        {VarianteSchedaAltriDocumenti::NotaAllAvvio, {1014, 1129, 1131}}, // the account note shown on opening
        {VarianteSchedaAltriDocumenti::Accorpamento,
         {1002, 1005, 1010, 1012, 1014, 1016, 1017, 1019, 1024, 1027, 1028, 1034, 1037,
          1045, 1046, 1047, 1050, 1051, 1052, 1059, 1061, 1065, 1067, 1074, 1078, 1083,
          1086, 1090, 1093, 1096, 1098, 1099, 1100, 1102, 1118, 1129, 1131}}, // documents merged into one
        {VarianteSchedaAltriDocumenti::VistaEstesa,
         {1002, 1005, 1012, 1016, 1017, 1024, 1034, 1045, 1046, 1047, 1050, 1051, 1067, 1078,
          1086}},                                                      // the extended view checked at start
        {VarianteSchedaAltriDocumenti::Ordinamento, {1014}},           // the sort caption shown
        {VarianteSchedaAltriDocumenti::Etichette, {1015, 1067, 1075}}, // labels of a document
        {VarianteSchedaAltriDocumenti::EsportazioneInterna,
         {1131}}, // the order spreadsheet written by the program itself
        {VarianteSchedaAltriDocumenti::ArriviDaOrdine,
         {1010, 1041}}, // arrivals assigned when a supplier order is shown
        {VarianteSchedaAltriDocumenti::LetteraDocumento,
         {1006, 1008, 1012, 1014, 1017, 1020, 1027, 1029, 1033, 1057, 1129, 1131,
          1999}},                                                   // the letter of an order or quotation
        {VarianteSchedaAltriDocumenti::AnteprimaDocumento, {1028}}, // a document previewed instead of printed
        {VarianteSchedaAltriDocumenti::ElencoDopoEtichette, {1075}}, // the list read again after the labels
        {VarianteSchedaAltriDocumenti::IndirizzoScuola,
         {1006, 1014, 1020}},                                  // the school address printed with the note
        {VarianteSchedaAltriDocumenti::EvasioneConF5, {1028}}, // F5 checks how an order was fulfilled
    };
    return tabella;
}

// The sibling export program: outside EsportazioneInterna installations, the export button appears
// only where PROGRAMMA_FRATELLO finds it, and EsportazioneOrdineClick runs it.
const QString kEsporta = QStringLiteral("ZUP_ESPORTA.exe");

// Italian locale with group separators and always two decimals, e.g. 1234.5 gives "1.234,50".
QString importo(double v)
{
    // "#,##.00"
    return QLocale(QLocale::Italian).toString(v, 'f', 2);
}

// The setting is turned into yyyyMMdd text by DateCharToAnsi; when that does not parse as a date,
// the range starts on January 1 of the current year.
QDate dataImpostazione(const QString &testo)
{
    QString ansi;
    DateCharToAnsi(ansi, testo);
    const QDate d = QDate::fromString(ansi, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : QDate(QDate::currentDate().year(), 1, 1);
}

} // namespace

// Sets up both grids and the window's own state. Signal connections go through the protetto
// wrapper, so every slot runs inside ESEGUI_PROTETTO.
TFRM_ALTRIDOC::TFRM_ALTRIDOC(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_ALTRIDOC>())
{
    ui->setupUi(this);
    using griglia::Colonna;
    using griglia::Tipo;
    m_documenti.impostaColonne({
        Colonna<RigaDocumento>{QStringLiteral("Del"), Tipo::Data,
                               [](const RigaDocumento &r) { return r.MOVIM_DATA; }},
        Colonna<RigaDocumento>{QStringLiteral("N°"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.MOVIM_NUM; }},
        Colonna<RigaDocumento>{QStringLiteral("Tipo documento"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.D_DESCRIZIONE; }},
        Colonna<RigaDocumento>{QStringLiteral("Doc. collegato"), Tipo::Testo,
                               [](const RigaDocumento &r) { return r.D_FATTURATO; }},
    });
    // The price column joins the formatted amount and the currency symbol, right-aligned; the
    // unnamed last column shows OMAGGIO only for gift lines.
    m_righe.impostaColonne({
        Colonna<RigaArticolo>{QStringLiteral("Cod. interno"), Tipo::Testo,
                              [](const RigaArticolo &r) { return r.DCOD_INTERNO; }},
        Colonna<RigaArticolo>{QStringLiteral("Descrizione articolo"), Tipo::Testo,
                              [](const RigaArticolo &r) { return r.DDARTICOLO; }},
        Colonna<RigaArticolo>{
            QStringLiteral("Importo"),
            Tipo::Testo,
            [](const RigaArticolo &r) { return importo(r.PREZZO) + QLatin1Char(' ') + r.SIMBOLO; },
            {},
            {},
            2,
            Qt::AlignRight},
        Colonna<RigaArticolo>{QStringLiteral("N°Colli"), Tipo::Quantita,
                              [](const RigaArticolo &r) { return r.N_COLLI; }},
        Colonna<RigaArticolo>{QStringLiteral("Q.tà"), Tipo::Quantita,
                              [](const RigaArticolo &r) { return r.QTA; }},
        Colonna<RigaArticolo>{QStringLiteral("U.M."), Tipo::Testo,
                              [](const RigaArticolo &r) { return r.PEZZO; }},
        Colonna<RigaArticolo>{QStringLiteral("Stato"), Tipo::Testo,
                              [](const RigaArticolo &r) { return r.SStato; }},
        Colonna<RigaArticolo>{QStringLiteral("T"), Tipo::Testo, [](const RigaArticolo &r) { return r.TIPO; }},
        Colonna<RigaArticolo>{
            QString(), Tipo::Testo,
            [](const RigaArticolo &r) { return r.OMAGGIO ? QStringLiteral("OMAGGIO") : QString(); }},
    });
    // Both grids drop the row header and stretch their last column to the grid's width.
    for (QTableView *v : {ui->DBG_DOCUMENTI, ui->DBG_ARTICOLI}) {
        v->verticalHeader()->hide();
        v->horizontalHeader()->setStretchLastSection(true);
    }
    ui->DBG_DOCUMENTI->setModel(&m_documenti);
    ui->DBG_ARTICOLI->setModel(&m_righe);
    // Mouse tracking is what makes the entered signal fire on hover; the tooltip connected below
    // relies on it.
    ui->DBG_ARTICOLI->setMouseTracking(true);
    // Column 3 is "Doc. collegato", which takes up the spare width of the document grid.
    ui->DBG_DOCUMENTI->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    ui->DBG_DOCUMENTI->setColumnWidth(2, 200);
    ui->DBG_ARTICOLI->setColumnWidth(1, 320);

    // FormCreate.
    m_notaAllAvvio = variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::NotaAllAvvio);
    ui->PSB_LETTERA->setVisible(m_notaAllAvvio);
    // A checkable action on the window's context menu; its tick is set in showEvent from the
    // shortcut count, and MettiSuDesktopClick toggles the shortcut.
    m_desktop = new QAction(QStringLiteral("Metti su Desktop"), this);
    m_desktop->setObjectName(QStringLiteral("MI_DESKTOP"));
    m_desktop->setCheckable(true);
    addAction(m_desktop);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_etichettaCartone = new QAction(QStringLiteral("Stampa ETICHETTA CARTONE"), this);
    m_etichettaCartone->setObjectName(QStringLiteral("MI_ETICHETTA_CARTONE"));
    // Each label action appears only where PROGRAMMA_FRATELLO finds the program for that kind of
    // label.
    m_etichettaCartone->setVisible(
        !PROGRAMMA_FRATELLO(PROGRAMMA_ETICHETTA_RIGA(EtichettaRiga::Cartone)).isEmpty());
    m_etichettaProdotto = new QAction(QStringLiteral("Stampa ETICHETTA PRODOTTO ( EAN 128 )"), this);
    m_etichettaProdotto->setObjectName(QStringLiteral("MI_ETICHETTA_PRODOTTO"));
    m_etichettaProdotto->setVisible(
        !PROGRAMMA_FRATELLO(PROGRAMMA_ETICHETTA_RIGA(EtichettaRiga::Prodotto)).isEmpty());
    ui->DBG_ARTICOLI->addAction(m_etichettaCartone);
    ui->DBG_ARTICOLI->addAction(m_etichettaProdotto);
    ui->DBG_ARTICOLI->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Hidden until ELENCA_DOCUMENTI shows it in installations with the Etichette variant.
    ui->BT_ETICHETTE->hide();
    // The default range runs from the MAGAZZINO_DAL setting to today.
    ui->DT_DAL->setDate(dataImpostazione(IMPOSTAZIONI.MAGAZZINO_DAL));
    ui->DT_AL->setDate(QDate::currentDate());
    ui->BT_ACCORPAMENTO->setVisible(
        variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::Accorpamento));
    ui->CB_VISTA->setChecked(
        variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::VistaEstesa));
    ui->LBL_ORDINAMENTO->setVisible(
        variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::Ordinamento));
    // Item data 0 stands for every type; ELENCA_DOCUMENTI copies the current item's data into the
    // filter.
    ui->CB_TIPODOCUMENTO->addItem(QStringLiteral("(Tutti)"), 0);
    for (const documenti::VoceScheda &t : documenti::SchedaDocumento::tipiDocumento())
        ui->CB_TIPODOCUMENTO->addItem(t.testo, t.codice);
    ui->Panel7->setText(
        QStringLiteral("[F5] : Aggiorna lo stato dell'ordine selezionato; [F6]: ANNULLAMENTO Packing "
                       "List ;  [F7]: Divisione ordine per differenza arrivati; [F9]: Duplicazione "
                       "documento selezionato"));

    // Turns a member-function pointer into a slot that calls it on this window inside
    // ESEGUI_PROTETTO.
    auto protetto = [this](void (TFRM_ALTRIDOC::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->BT_RICALCOLA, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::ELENCA_DOCUMENTI));
    connect(ui->CB_VISTA, &QCheckBox::clicked, this, protetto(&TFRM_ALTRIDOC::ELENCA_DOCUMENTI));
    // Reprint shares the double-click handler, so while the merge window is visible it adds the
    // document to the merge list instead of printing it.
    connect(ui->BT_RISTAMPA, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::DBG_DOCUMENTIDblClick));
    connect(ui->BT_RIESECUZIONE, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::RiesecuzioneClick));
    connect(ui->BT_ACCORPAMENTO, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::AccorpamentoClick));
    connect(ui->BT_ESPORTAZIONE, &QPushButton::clicked, this,
            protetto(&TFRM_ALTRIDOC::EsportazioneOrdineClick));
    connect(ui->BT_DETTAGLIO, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::DettaglioClick));
    connect(ui->BT_SELEZIONA, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::SelezionaClick));
    connect(ui->BT_ETICHETTE, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::StampaEtichetteClick));
    connect(ui->PSB_LETTERA, &QPushButton::clicked, this, protetto(&TFRM_ALTRIDOC::NoteClick));
    connect(m_desktop, &QAction::triggered, this, protetto(&TFRM_ALTRIDOC::MettiSuDesktopClick));
    connect(m_etichettaCartone, &QAction::triggered, this, protetto(&TFRM_ALTRIDOC::EtichettaCartoneClick));
    connect(m_etichettaProdotto, &QAction::triggered, this, protetto(&TFRM_ALTRIDOC::EtichettaProdottoClick));
    connect(ui->DBG_DOCUMENTI, &QTableView::doubleClicked, this,
            protetto(&TFRM_ALTRIDOC::DBG_DOCUMENTIDblClick));
    // Must come after setModel, because setModel replaces the view's selection model. Selecting a
    // row here, including through selezionaDocumento, refreshes the whole detail area.
    connect(ui->DBG_DOCUMENTI->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            protetto(&TFRM_ALTRIDOC::DS_DOCUMENTIDataChange));
    // The hover tooltip shows the line's description and brand separated by " - "; it is kept when
    // the pointer leaves the rows.
    connect(ui->DBG_ARTICOLI, &QTableView::entered, this, [this](const QModelIndex &i) {
        if (i.isValid())
            ui->DBG_ARTICOLI->setToolTip(m_righe.riga(i.row()).DDARTICOLO + QStringLiteral(" - ") +
                                         m_righe.riga(i.row()).DMARCA);
    });
    // With no current line, the three detail labels are cleared.
    connect(ui->DBG_ARTICOLI->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                const bool r = i.isValid();
                ui->LBL_COD_INTERNO->setText(r ? m_righe.riga(i.row()).DCOD_INTERNO : QString());
                ui->LBL_MARCA->setText(r ? m_righe.riga(i.row()).DMARCA : QString());
                ui->LBL_CODBAR->setText(r ? m_righe.riga(i.row()).CODBAR_UNITARIO : QString());
            });
    // The filter fields relist on Enter; the document grid passes F5–F9 on; the two labels react
    // to double-clicks; see eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(ui->DT_DAL), static_cast<QWidget *>(ui->DT_AL),
                       static_cast<QWidget *>(ui->E_NUM)})
        w->installEventFilter(this);
    ui->DBG_DOCUMENTI->installEventFilter(this);
    ui->LBL_TOTALE->installEventFilter(this);
    ui->LBL_ORDINAMENTO->installEventFilter(this);
}

TFRM_ALTRIDOC::~TFRM_ALTRIDOC() = default;

// showEvent fires on every show, so m_mostrato limits this setup to the first one. The shared
// ANAGRAFICA_DOCUMENTI_VARI is reset before the party is loaded into it, and the title and label
// use its NOMINATIVO.
void TFRM_ALTRIDOC::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    ESEGUI_PROTETTO([this] {
        m_desktop->setChecked(
            CONTA_BOTTONE_DESKTOP(SCORCIATOIA_DESKTOP(CODICE_ANAGRAFICA, TIPO_ANAGRAFICA, false)) >= 1);
        ANAGRAFICA_DOCUMENTI_VARI = SCH_ANAGRAFICA();
        CARICA_ANAGRAFICA_DA_DATABASE(CODICE_ANAGRAFICA, true, ANAGRAFICA_DOCUMENTI_VARI);
        ui->LBL_ANAGRAFICA->setText(ANAGRAFICA_DOCUMENTI_VARI.NOMINATIVO);
        setWindowTitle(QStringLiteral("Documenti vari : ") + ANAGRAFICA_DOCUMENTI_VARI.NOMINATIVO.trimmed());
        ELENCA_DOCUMENTI();
    });
}

// Clears the shared party record and closes the merge tool window, if one was made, along with
// this window.
void TFRM_ALTRIDOC::closeEvent(QCloseEvent *evento)
{
    ANAGRAFICA_DOCUMENTI_VARI = SCH_ANAGRAFICA();
    if (m_accorpa)
        m_accorpa->close();
    QDialog::closeEvent(evento);
}

// Returns 0 when no row is current; callers test for a value <= 0 before acting.
int TFRM_ALTRIDOC::documentoCorrente() const
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    return i.isValid() ? m_documenti.riga(i.row()).CODICE : 0;
}

void TFRM_ALTRIDOC::selezionaDocumento(int riga)
{
    ui->DBG_DOCUMENTI->setCurrentIndex(m_documenti.index(riga, 0));
}

// Rebuilds the document list from the filter controls. Afterwards the last row is selected, which
// refreshes the detail area.
void TFRM_ALTRIDOC::ELENCA_DOCUMENTI()
{
    ui->BT_ETICHETTE->setVisible(
        variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::Etichette));
    Filtro f;
    f.anagrafica = CODICE_ANAGRAFICA;
    f.tipoAnagrafica = TIPO_ANAGRAFICA;
    f.dal = ui->DT_DAL->date();
    f.al = ui->DT_AL->date();
    f.numero = ui->E_NUM->text();
    f.tipo = ui->CB_TIPODOCUMENTO->currentData().toInt();
    f.vistaCompleta = ui->CB_VISTA->isChecked();
    QList<RigaDocumento> righe;
    // Only database errors are caught here and give an empty list; any other exception goes on to
    // the caller's ESEGUI_PROTETTO.
    try {
        righe = documenti::altri::ELENCA_DOCUMENTI(archivio(), f);
    } catch (const db::DbError &) {
        // The list stays empty.
    }
    m_documenti.caricaRighe(righe);
    // An empty result hides both the grid and the bottom panel, so no stale details stay visible.
    const bool vuoto = righe.isEmpty();
    ui->DBG_DOCUMENTI->setVisible(!vuoto);
    ui->P_BASSO->setVisible(!vuoto);
    if (!vuoto)
        selezionaDocumento(int(righe.size()) - 1);
}

// Fills the detail area for the current document. The total shown is iva + imponibile, padded to
// 12 characters; the totale and trasporto outputs of CALCOLA_TOTALI_DOCUMENTO are not shown.
void TFRM_ALTRIDOC::DS_DOCUMENTIDataChange()
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid())
        return;
    const RigaDocumento &d = m_documenti.riga(i.row());
    ui->Label1->setText(titoloRighe(d));
    double iva = 0, imponibile = 0, totale = 0, trasporto = 0;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(d.CODICE, iva, imponibile, totale, trasporto, unita);
    ui->LBL_IVA->setText(importo(iva));
    ui->LBL_IMPONIBILE->setText(importo(imponibile));
    ui->LBL_TOTALE->setText(importo(iva + imponibile).rightJustified(12, QLatin1Char(' ')));
    // Both labels are cleared first, so the panel decision at the end sees only this document's
    // texts.
    ui->Label20->clear();
    ui->Label2->clear();
    // Only when the document has a goods destination: its company name, followed by the province
    // in brackets when one is stored, e.g. "name [MI]".
    if (d.COD_DESTMERCE != 0) {
        SCH_ANAGRAFICA dest;
        CARICA_ANAGRAFICA_DA_DATABASE(d.COD_DESTMERCE, false, dest);
        ui->Label2->setText(dest.RAGSOC + (dest.FISC_PROV.isEmpty()
                                               ? QString()
                                               : QStringLiteral(" [") + dest.FISC_PROV + QLatin1Char(']')));
    }
    // 1131 writes its spreadsheet itself: the export program is not needed there.
    ui->BT_ESPORTAZIONE->setVisible(
        (d.COD_TIPO == 31 || d.COD_TIPO == 10 || d.COD_TIPO == 30 || d.COD_TIPO == 3) &&
        (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::EsportazioneInterna) ||
         !PROGRAMMA_FRATELLO(kEsporta).isEmpty()));
    // The lines are read for the document's code and type and for the window's party kind; the
    // lines grid is hidden when there are none.
    m_righe.caricaRighe(RIGHE_DOCUMENTO(archivio(), d.CODICE, d.COD_TIPO, TIPO_ANAGRAFICA));
    const bool righe = !m_righe.righe().isEmpty();
    ui->DBG_ARTICOLI->setVisible(righe);
    // Runs on every selection change, for types 3 and 10 on a party of kind F in ArriviDaOrdine
    // installations.
    if ((d.COD_TIPO == 3 || d.COD_TIPO == 10) &&
        variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::ArriviDaOrdine) &&
        TIPO_ANAGRAFICA.toUpper() == QLatin1String("F"))
        documenti::ASSEGNA_ARRIVI_DOCUMENTO(d.CODICE);
    // Label20's text depends on the type: type 26 shows the header's CAUS_TRASP; types 3 and 7
    // show the title of the source document; type 6 shows the lines caption.
    if (d.COD_TIPO == 26) {
        const std::optional<documenti::TestataDocumento> doc = documenti::leggiTestata(archivio(), d.CODICE);
        ui->Label20->setText(doc ? doc->CAUS_TRASP : QString());
    } else if ((d.COD_TIPO == 3 || d.COD_TIPO == 7) && d.COD_DOCUMENTO_PROV > 0) {
        ui->Label20->setText(documenti::titoloDocumento(archivio(), d.COD_DOCUMENTO_PROV));
    } else if (d.COD_TIPO == 6) {
        // Type 6 is marked as cancelled when any line has STATO 11, with a red background instead
        // of a yellow one.
        bool annullati = false;
        for (const RigaArticolo &r : m_righe.righe())
            annullati = annullati || r.STATO == 11;
        ui->Label20->setText(annullati ? QStringLiteral("Elenco articoli in documento - ANNULLATI -")
                                       : QStringLiteral("Elenco articoli in documento"));
        ui->Label20->setStyleSheet(annullati ? QStringLiteral("background: #ffc0c0;")
                                             : QStringLiteral("background: #ffffc0;"));
    }
    // The letter button is shown everywhere m_notaAllAvvio holds, and otherwise only for types 3
    // and 7 in LetteraDocumento installations.
    ui->PSB_LETTERA->setVisible(m_notaAllAvvio || ((d.COD_TIPO == 3 || d.COD_TIPO == 7) &&
                                                   variantiSchedaAltriDocumenti().attiva(
                                                       VarianteSchedaAltriDocumenti::LetteraDocumento)));
    // The side panel appears when either the type-specific text or the destination has something
    // to show.
    ui->P_ALTRADESTINAZIONE->setVisible(!ui->Label20->text().isEmpty() || !ui->Label2->text().isEmpty());
}

// Prints by type. Types 26 and 30 go straight to ESEGUI_STAMPA_DOCUMENTO with "N"; the others ask
// first. For 22, 31, 33 and 41, outside AnteprimaDocumento installations, a second question picks
// "S" or "N" as the last argument.
void TFRM_ALTRIDOC::stampa(const RigaDocumento &d)
{
    auto anteprima = [&] { ESEGUI_STAMPA_DOCUMENTO(d.CODICE, 1, -1, QStringLiteral("N")); };
    switch (d.COD_TIPO) {
    case 3:
    case 10:
        if (NOTIFICA().confirm(QStringLiteral("Vuoi stampare il DOCUMENTO ?")))
            anteprima();
        break;
    case 6:
        if (NOTIFICA().confirm(QStringLiteral("Vuoi stampare il BUONO ?")))
            anteprima();
        break;
    case 22:
    case 31:
    case 33:
    case 41:
        if (!NOTIFICA().confirm(QStringLiteral("Vuoi stampare il DOCUMENTO ?")))
            break;
        if (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::AnteprimaDocumento))
            anteprima();
        else
            ESEGUI_STAMPA_DOCUMENTO(d.CODICE, 1, -1,
                                    NOTIFICA().confirm(QStringLiteral("Vuoi stamparlo subito ?"))
                                        ? QStringLiteral("S")
                                        : QStringLiteral("N"));
        break;
    case 26:
    case 30:
        anteprima();
        break;
    default:
        if (NOTIFICA().confirm(QStringLiteral("Vuoi stampare il documento selezionato ?")))
            anteprima();
        break;
    }
}

// Two uses of one handler: while the merge tool window is visible the document joins the merge,
// otherwise it is printed.
void TFRM_ALTRIDOC::DBG_DOCUMENTIDblClick()
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid())
        return;
    if (m_accorpa && m_accorpa->isVisible())
        aggiungiAccorpamento(m_documenti.riga(i.row()));
    else
        stampa(m_documenti.riga(i.row()));
}

// Opens the document editor in edit mode for the document's party and type, after setting
// ANAGRAFICA_CORRENTE.CODICE. The editor deletes itself on close, so a failed APRI_DOCUMENTO is
// cleaned up by closing it. This window closes in both cases.
void TFRM_ALTRIDOC::RiesecuzioneClick()
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid())
        return;
    const RigaDocumento &d = m_documenti.riga(i.row());
    ANAGRAFICA_CORRENTE.CODICE = d.COD_ANAG;
    auto *editor = new TFRM_001_DOCUMENTO(d.COD_ANAG);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->FLAG_MODIFICA = 1;
    editor->TIPO_DOCUMENTO = d.COD_TIPO;
    if (editor->APRI_DOCUMENTO(d.CODICE)) {
        editor->CARICA_RIGHE_DOCUMENTO(d.CODICE);
        MOSTRA_FIGLIA(editor);
    } else {
        editor->close();
    }
    close();
}

// Returns at once while the tool window is visible, so its choices are kept. The window is built
// only once, as a child of this dialog. Each new opening resets the running total, both lists and
// m_scelti.
void TFRM_ALTRIDOC::AccorpamentoClick()
{
    if (m_accorpa && m_accorpa->isVisible())
        return;
    if (!m_accorpa) {
        m_accorpa = new QWidget(this, Qt::Tool);
        m_accorpa->setObjectName(QStringLiteral("FRM_ACCORPA"));
        m_accorpa->setWindowTitle(QStringLiteral("Accorpa documenti"));
        auto *l = new QVBoxLayout(m_accorpa);
        auto *liste = new QHBoxLayout;
        m_ordini = new QListWidget(m_accorpa);
        m_ordini->setObjectName(QStringLiteral("LB_ORDINI"));
        m_totali = new QListWidget(m_accorpa);
        m_totali->setObjectName(QStringLiteral("LB_TOTALI"));
        // The document list takes three parts of the width, the amounts list one.
        liste->addWidget(m_ordini, 3);
        liste->addWidget(m_totali, 1);
        l->addLayout(liste);
        m_totaleAccorpamento = new QLabel(m_accorpa);
        m_totaleAccorpamento->setObjectName(QStringLiteral("Label3"));
        l->addWidget(m_totaleAccorpamento);
        auto *esegui = new QPushButton(QStringLiteral("Esegui"), m_accorpa);
        esegui->setObjectName(QStringLiteral("BT_ESEGUI"));
        l->addWidget(esegui);
        connect(esegui, &QPushButton::clicked, this, [this] { ESEGUI_PROTETTO([this] { EseguiClick(); }); });
        m_accorpa->resize(420, 300);
    }
    TOTALE_ACCORPAMENTO = 0;
    m_accorpa->move(mapToGlobal(QPoint(250, 200)));
    m_accorpa->show();
    m_ordini->clear();
    m_totali->clear();
    m_scelti.clear();
    m_totaleAccorpamento->setText(importo(0));
}

// A document already chosen is ignored. The two lists grow together, so row n of each refers to
// the same document. The running total adds iva + imponibile, e.g. 100,00 and then 22,50 give
// 122,50.
void TFRM_ALTRIDOC::aggiungiAccorpamento(const RigaDocumento &d)
{
    if (m_scelti.contains(d.CODICE))
        return;
    double iva = 0, imponibile = 0, totale = 0, trasporto = 0;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(d.CODICE, iva, imponibile, totale, trasporto, unita);
    m_ordini->addItem(QStringLiteral("[") + d.COD_SINT + QStringLiteral("]") + QStringLiteral(" n°") +
                      d.MOVIM_NUM + QStringLiteral(" del ") +
                      d.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")));
    m_totali->addItem(importo(iva + imponibile).rightJustified(12, QLatin1Char(' ')));
    TOTALE_ACCORPAMENTO += iva + imponibile;
    m_totaleAccorpamento->setText(importo(TOTALE_ACCORPAMENTO).rightJustified(12, QLatin1Char(' ')));
    m_scelti << d.CODICE;
}

// ACCORPA_DOCUMENTI returns a reason, empty on success. On failure the tool window stays open with
// its choices; on success it closes and the list is read again.
void TFRM_ALTRIDOC::EseguiClick()
{
    if (!NOTIFICA().confirm(QStringLiteral("Sei sicura/o di voler ACCORPARE I DOCUMENTI ?")))
        return;
    const QString motivo = ACCORPA_DOCUMENTI(archivio(), m_scelti);
    if (!motivo.isEmpty()) {
        NOTIFICA().warning(motivo);
        return;
    }
    m_accorpa->close();
    NOTIFICA().information(QStringLiteral("FINE"));
    ELENCA_DOCUMENTI();
}

// In EsportazioneInterna installations the row's COD_MAGAZZINO is loaded as a party, and the
// spreadsheet is written here only when that party's name contains the tested text; otherwise
// nothing happens. Elsewhere the sibling program runs with the main database and the document
// code, and this call waits for it.
void TFRM_ALTRIDOC::EsportazioneOrdineClick()
{
    const int codice = documentoCorrente();
    if (codice <= 0)
        return;
    if (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::EsportazioneInterna)) {
        const int magazzino = m_documenti.riga(ui->DBG_DOCUMENTI->currentIndex().row()).COD_MAGAZZINO;
        SCH_ANAGRAFICA fornitore;
        CARICA_ANAGRAFICA_DA_DATABASE(magazzino, false, fornitore);
        if (fornitore.RAGSOC.toUpper().contains(QLatin1String("ORMESTINA"))) {
            TFRM_ESPORTA_FILE_XLS esporta;
            esporta.DOCUMENTO_ORDINE = codice;
            esporta.CODICE_FORNITORE_ORDINE = magazzino;
            esporta.ESPORTA_ORDINE_ORMESTINA(codice);
        }
        return;
    }
    const QString programma = PROGRAMMA_FRATELLO(kEsporta);
    if (!programma.isEmpty())
        ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, QString::number(codice)});
}

// Points into m_righe, so the pointer is valid only until the lines are loaded again.
const RigaArticolo *TFRM_ALTRIDOC::rigaCorrente() const
{
    const QModelIndex i = ui->DBG_ARTICOLI->currentIndex();
    return i.isValid() ? &m_righe.riga(i.row()) : nullptr;
}

// Asks for confirmation, showing the type, number and date. The current line is passed on, or
// nullptr when no line is current. Installations with ElencoDopoEtichette then read the list
// again.
void TFRM_ALTRIDOC::StampaEtichetteClick()
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid())
        return;
    const RigaDocumento d = m_documenti.riga(i.row());
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi stampare subito le etichette?") + QLatin1Char('\n') +
                            d.D_DESCRIZIONE + QStringLiteral(" n° ") + d.MOVIM_NUM + QStringLiteral(" del ") +
                            d.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy"))))
        return;
    STAMPA_ETICHETTE(d.CODICE, rigaCorrente());
    if (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::ElencoDopoEtichette))
        ELENCA_DOCUMENTI();
}

// Needs both a current document and a current line; the label also receives the document's number.
void TFRM_ALTRIDOC::etichettaRiga(EtichettaRiga tipo)
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    const RigaArticolo *riga = rigaCorrente();
    if (i.isValid() && riga)
        STAMPA_ETICHETTA_RIGA(tipo, *riga, m_documenti.riga(i.row()).MOVIM_NUM);
}

void TFRM_ALTRIDOC::EtichettaCartoneClick()
{
    etichettaRiga(EtichettaRiga::Cartone);
}

void TFRM_ALTRIDOC::EtichettaProdottoClick()
{
    etichettaRiga(EtichettaRiga::Prodotto);
}

// The note window is top-level and deletes itself on close. In IndirizzoScuola installations the
// user's answer to the question is passed as LETTERA_ANAGRAFICA's second argument.
void TFRM_ALTRIDOC::NoteClick()
{
    const int codice = documentoCorrente();
    if (codice <= 0)
        return;
    auto *nota = new TFRM_NOTADOCUMENTOANAGR(nullptr);
    nota->setAttribute(Qt::WA_DeleteOnClose);
    nota->COD_DOCUMENTO = codice;
    nota->COD_ANAGRAFICA = CODICE_ANAGRAFICA;
    nota->APRI_NOTA();
    nota->show();
    if (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::IndirizzoScuola))
        LETTERA_ANAGRAFICA(CODICE_ANAGRAFICA,
                           NOTIFICA().confirm(QStringLiteral("Vuoi stampare l'indirizzo della scuola ?")),
                           true);
}

void TFRM_ALTRIDOC::MettiSuDesktopClick()
{
    // The action has already flipped its tick.
    ALTERNA_BOTTONE_DESKTOP(SCORCIATOIA_DESKTOP(CODICE_ANAGRAFICA, TIPO_ANAGRAFICA, true));
}

void TFRM_ALTRIDOC::DettaglioClick()
{
    const int codice = documentoCorrente();
    if (codice > 0)
        APRI_SCHEDA_DOCUMENTO(this, codice);
}

// Publishes the current code, 0 with no current row, and accepts the dialog; F8 does the same.
void TFRM_ALTRIDOC::SelezionaClick()
{
    DOCUMENTO_SELEZIONATO = documentoCorrente();
    accept();
}

// Double-clicking the total works only on type 10 documents and calls AGGIORNA_PREZZI_ORDINE; the
// labels shown are not recomputed here.
void TFRM_ALTRIDOC::LBL_TOTALEDblClick()
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid() || m_documenti.riga(i.row()).COD_TIPO != 10)
        return;
    AGGIORNA_PREZZI_ORDINE(archivio(), m_documenti.riga(i.row()).CODICE);
    NOTIFICA().information(QStringLiteral(" Termine Elaborazione !"));
}

// Passes the lines' ORDINE_2 values in grid order to RINUMERA_RIGHE; the lines grid is not
// reloaded afterwards.
void TFRM_ALTRIDOC::OrdinamentoDblClick()
{
    const int codice = documentoCorrente();
    if (codice <= 0)
        return;
    QList<int> posizioni;
    for (const RigaArticolo &r : m_righe.righe())
        posizioni << r.ORDINE_2;
    RINUMERA_RIGHE(archivio(), codice, posizioni);
    NOTIFICA().information(QStringLiteral("Termine Ordinamento"));
}

// F5 works only in EvasioneConF5 installations and writes its progress into Label1. F6 asks first
// and works only on type 31. F7 and F9 act without asking. Each of these relists; F8 selects the
// document.
void TFRM_ALTRIDOC::DBG_DOCUMENTIKeyUp(int tasto)
{
    const QModelIndex i = ui->DBG_DOCUMENTI->currentIndex();
    if (!i.isValid())
        return;
    const RigaDocumento d = m_documenti.riga(i.row());
    switch (tasto) {
    case Qt::Key_F5:
        if (variantiSchedaAltriDocumenti().attiva(VarianteSchedaAltriDocumenti::EvasioneConF5)) {
            documenti::VERIFICA_EVASIONE_ORDINE(d.CODICE,
                                                [this](const QString &t) { ui->Label1->setText(t); });
            ELENCA_DOCUMENTI();
        }
        break;
    case Qt::Key_F6:
        if (d.COD_TIPO == 31 &&
            NOTIFICA().confirm(QStringLiteral("Vuoi annullare la Packing List selezionato ?"))) {
            ANNULLA_PACKING_LIST(archivio(), d.CODICE);
            ELENCA_DOCUMENTI();
        }
        break;
    case Qt::Key_F7:
        DIVIDI_ORDINE(archivio(), d.CODICE);
        ELENCA_DOCUMENTI();
        break;
    case Qt::Key_F8:
        SelezionaClick();
        break;
    case Qt::Key_F9:
        documenti::DUPLICA_DOCUMENTO(d.CODICE, false);
        ELENCA_DOCUMENTI();
        break;
    default:
        break;
    }
}

// Enter in any filtered widget except the document grid relists and is consumed. On the grid,
// F5–F9 key releases, consecutive in Qt's key enum, are handled but still passed on. The two
// labels have no double-click signal of their own, so their double-clicks are caught here and
// consumed.
bool TFRM_ALTRIDOC::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && oggetto != ui->DBG_DOCUMENTI) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            ESEGUI_PROTETTO([this] { ELENCA_DOCUMENTI(); });
            return true;
        }
    }
    if (evento->type() == QEvent::KeyRelease && oggetto == ui->DBG_DOCUMENTI) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto >= Qt::Key_F5 && tasto <= Qt::Key_F9)
            ESEGUI_PROTETTO([this, tasto] { DBG_DOCUMENTIKeyUp(tasto); });
    }
    if (evento->type() == QEvent::MouseButtonDblClick) {
        if (oggetto == ui->LBL_TOTALE) {
            ESEGUI_PROTETTO([this] { LBL_TOTALEDblClick(); });
            return true;
        }
        if (oggetto == ui->LBL_ORDINAMENTO) {
            ESEGUI_PROTETTO([this] { OrdinamentoDblClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
