/*
 * Builds and runs the modal accounting-card dialog: the card's own row, the linked document's
 * header costs, transport, VAT detail and e-invoice data, plus a grid of commands. The form holds
 * no data of its own. m_scheda keeps the card, its document, party, agent and PA data; commands
 * copy the fields into it (leggiCampi), call it, then repaint everything through mostraScheda.
 * m_caricamento is raised while fields are filled, so those changes do not put the card into edit;
 * user edits go through entraInModifica. Installation variants and settings decide which panels
 * and commands are shown.
 */
#include "accounts/forms/accounting_card_form.h"

#include "accounts/accounting_detail.h"
#include "core/ui/read_only_grid.h"

#include "accounts/forms/due_dates_form.h"
#include "accounts/forms/margins_form.h"
#include "accounts/forms/payments_form.h"
#include "accounts/posting.h"
#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/programs.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_documents.h"
#include "core/services/random_number.h"
#include "core/services/siblings.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/date_fields.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "documents/computations.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/products_list_form.h"
#include "documents/forms/vat_detail_panel.h"
#include "documents/model.h"
#include "documents/printing.h"
#include "masterdata/forms/account_note.h"
#include "masterdata/forms/account_search.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

// Optional replacement for the built-in party search. When set, BottoneCercaClick passes it the
// typed name and the card's party kind, then takes the chosen code and kind from the
// out-parameters. A false return, or a code below 1, leaves the card unchanged.
std::function<bool(QWidget *, const QString &, const QString &, int &, QString &)>
    TFRM_SCHEDA_003::ricercaAnagrafica;

namespace
{

// Parenting each widget to padre hands its ownership to Qt, so none of the form's widgets is
// deleted by hand.
template <class W> W *crea(QWidget *padre, const QString &nome)
{
    auto *w = new W(padre);
    w->setObjectName(nome);
    return w;
}

// Used for every date field of the form, including the reference date and the event panel's dates.
CampoData *creaData(QWidget *padre, const QString &nome)
{
    auto *d = CAMPO_DATA(padre, nome);
    d->setFacoltativa(true); // blank until a date is shown
    return d;
}

// Card features that depend on the installation. variantiScheda maps each one to installation
// codes, and variante() tests it.
enum class VarianteScheda {
    Vuoti,
    CentroDiCostoRicavo,
    SpeseBancarie,
    ScadenzaInAvanzate,
    ScadenzeDellAnagrafica,
    RitenutaDaPercentuale,
    RegistraPagamenti,
    Sollecito,
    RiepilogoDifferita,
    AcquistiNonRistampati,
    Segnacolli,
};

// The installation variants of the accounting card, one row each.
const installazione::Varianti<VarianteScheda> &variantiScheda()
{
    // Built once on first use. Some codes serve more than one feature, and RegistraPagamenti and
    // Sollecito list two codes each.
    static const installazione::Varianti<VarianteScheda> tabella{
        {VarianteScheda::Vuoti, {1118}},                  // containers' deposit and return
        {VarianteScheda::CentroDiCostoRicavo, {1012}},    // the cost centre's caption
        {VarianteScheda::SpeseBancarie, {1009}},          // collection costs called bank costs
        {VarianteScheda::ScadenzaInAvanzate, {1110}},     // the receipt date called due date
        {VarianteScheda::ScadenzeDellAnagrafica, {1110}}, // due dates kept by account
        {VarianteScheda::RitenutaDaPercentuale, {1101}},  // the withholding from its rate
        {VarianteScheda::RegistraPagamenti, {1006, 1110}},
        {VarianteScheda::Sollecito, {1012, 1116}}, // reminders to suppliers
        {VarianteScheda::RiepilogoDifferita, {1014}},
        {VarianteScheda::AcquistiNonRistampati, {1014}}, // supplier invoices and notes not reprinted
        {VarianteScheda::Segnacolli, {1061}},            // the courier's parcels
    };
    return tabella;
}

// Answers from the table above through Varianti::attiva. Layout captions are chosen with it once
// at build time, while commands ask again on each refresh.
bool variante(VarianteScheda v)
{
    return variantiScheda().attiva(v);
}

// The label given here goes to preparaCampoDecimale for the field itself. The caption shown beside
// it is added separately by each layout.
QLineEdit *campoDecimale(QWidget *padre, const QString &nome, const QString &etichetta)
{
    auto *e = crea<QLineEdit>(padre, nome);
    preparaCampoDecimale(e, etichetta);
    return e;
}

} // namespace

// Builds the whole dialog up front. No card is shown until APRI_SCHEDA_CONTABILE or
// PREPARA_NUOVA_SCHEDA fills m_scheda and repaints.
TFRM_SCHEDA_003::TFRM_SCHEDA_003(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_SCHEDA_003"));
    costruisci();
}

// Order matters. The pages must exist before collegaModifiche searches m_campi for their fields.
// The command buttons must exist before adattaAllInstallazione shows or hides them. nominaCampi
// needs every field widget already built.
void TFRM_SCHEDA_003::costruisci()
{
    auto *v = new QVBoxLayout(this);
    costruisciTestata(v);
    costruisciPaginaScheda();
    // The Avanzate and PA pages are returned so that the tab-change handler can recognise them and
    // load the agent and the references lazily.
    QWidget *avanzate = costruisciPaginaAvanzate();
    costruisciPaginaTrasporto();
    costruisciPaginaIva();
    QWidget *pa = costruisciPaginaPA();
    collegaModifiche(avanzate, pa);
    // the events panel is made after the hooks above: it leaves the card as it is
    costruisciPannelloEventi(avanzate);
    collegaCalcoli();
    v->addLayout(costruisciComandi());
    adattaAllInstallazione();
    // The combos are filled after the layout is built. caricaElenchi also connects the payment
    // combo's label update.
    caricaElenchi();
    nominaCampi();
}

// Fills m_scheda.etichette from pairs of a widget and the column it edits. m_banca is paired with
// both bank columns because leggiScheda sets both from that one combo.
void TFRM_SCHEDA_003::nominaCampi()
{
    const auto c = [](QWidget *w, const char *colonna) { return std::pair{w, QString::fromLatin1(colonna)}; };
    m_scheda.etichette = ETICHETTE_COLONNE({
        c(m_descrizione, "DESCRIZIONE"),
        c(m_tipo, "COD_TIPO"),
        c(m_numero, "NUM_MOVIMENTO"),
        c(m_imponibile, "TOTALE_IMPONIBILE"),
        c(m_iva, "TOTALE_IVA"),
        c(m_arrotondamento, "IMPORTO_ARROTONDAMENTO"),
        c(m_cauzione, "V_CAUZIONE"),
        c(m_reso, "V_RESO"),
        c(m_nota, "NOTA"),
        c(m_ritenuta, "RA_IMPORTO"),
        c(m_pagamento, "COD_PAGAMENTO"),
        c(m_banca, "COD_BANCA_PRESENTAZIONE"),
        c(m_banca, "CC_BANCA_PRESENTAZIONE"),
        c(m_centroCosto, "COD_CENTROCOSTO"),
        c(m_blocco, "BLOCCO_IMPORTI"),
        c(m_pagato, "PAGATO"),
        c(m_agente, "AGENTE"),
        c(m_ricevimento, "RICEVIMENTO_DATA"),
        c(m_speseIncasso, "SP_INCASSO"),
        c(m_speseBolli, "SP_BOLLI"),
        c(m_speseVarie, "SP_VARIE"),
        c(m_sconto, "SCONTO_INCONDIZIONATO"),
        c(m_trasporto, "SP_TRASPORTO"),
        c(m_trasportoIva, "SP_TRASPORTO_IVA"),
        c(m_causale, "CAUS_TRASP"),
        c(m_colli, "N_COLLI"),
        c(m_cup, "CUP"),
        c(m_cig, "CIG"),
        c(m_progressivo, "PROGRESSIVO_INVIO"),
        c(m_esigibilita, "ESIGIBILITAIVA"),
        c(m_formato, "FORMATOTRASMISSIONE"),
    });
    // captions shared by two fields of a row, or shown as buttons
    for (const auto &[colonna, etichetta] : std::initializer_list<std::pair<const char *, const char *>>{
             {"DATA_MOVIMENTO", "Data"},
             {"RA_PERC", "Ritenuta d'acconto (%)"},
             {"SP_VARIE_DESCR", "Spese varie (descrizione)"},
             {"PROTOCOLLO", "Protocollo"},
             {"PROTOCOLLO_DATA", "Data di registrazione"},
             {"DAREAVERE", "Dare/Avere"},
         })
        m_scheda.etichette.insert(QLatin1String(colonna), QString::fromUtf8(etichetta));
    // Captions for the agent are kept apart because those fields are stored in m_scheda.agente,
    // not in the card's row.
    m_scheda.etichetteAgente = ETICHETTE_COLONNE(
        {c(m_agente, "COD_AGENTE"), c(m_percAgente, "PERCENTUALE"), c(m_agentePagato, "PAGATO")});
}

// The name of the card's account, its search, the deletion memo and the pages.
void TFRM_SCHEDA_003::costruisciTestata(QVBoxLayout *v)
{
    m_intestazione = crea<QLabel>(this, QStringLiteral("L_INTESTAZIONE"));
    v->addWidget(m_intestazione);
    auto *riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Selezione anagrafica :"), this));
    m_tipoAnagrafica = crea<QLabel>(this, QStringLiteral("L_TIPO_ANAGRAFICA"));
    riga->addWidget(m_tipoAnagrafica);
    m_nominativo = crea<QLineEdit>(this, QStringLiteral("E_NOMINATIVO"));
    // Lets eventFilter catch F2 in the name field and open the search.
    m_nominativo->installEventFilter(this);
    riga->addWidget(m_nominativo, 1);
    auto *cerca = crea<QPushButton>(this, QStringLiteral("BottoneCerca"));
    cerca->setText(QStringLiteral("..."));
    // The form's buttons all turn autoDefault off. In a QDialog an auto-default button would
    // otherwise fire when Enter is typed in a field.
    cerca->setAutoDefault(false);
    // Handlers run through ESEGUI_PROTETTO. Its bool result is what lascia and chiudendoInDubbio
    // use to tell whether a save went through.
    connect(cerca, &QPushButton::clicked, this, [this] { ESEGUI_PROTETTO([this] { BottoneCercaClick(); }); });
    riga->addWidget(cerca);
    v->addLayout(riga);

    // Hidden while a card is shown. SpeedButton1Click shows it in place of m_campi to hold the
    // deletion's report.
    m_memo = crea<QPlainTextEdit>(this, QStringLiteral("MEMO_ELIMINAZIONE"));
    m_memo->setReadOnly(true);
    m_memo->hide();
    v->addWidget(m_memo, 1);

    // Every page sits under m_campi. collegaModifiche finds the fields by searching it, and
    // deletion hides it as a whole.
    m_campi = new QWidget(this);
    auto *vc = new QVBoxLayout(m_campi);
    vc->setContentsMargins(0, 0, 0, 0);
    m_schede = crea<QTabWidget>(m_campi, QStringLiteral("PageControl1"));
    vc->addWidget(m_schede, 1);
    v->addWidget(m_campi, 1);
}

// "Scheda": the card's own fields, row by row.
void TFRM_SCHEDA_003::costruisciPaginaScheda()
{
    auto *scheda = new QWidget(m_schede);
    auto *g = new QGridLayout(scheda);
    // The row counter is passed by reference, so each section appends its rows after the previous
    // one. The final stretch keeps them at the top.
    int r = 0;
    costruisciImporti(scheda, g, r);
    costruisciVuoti(scheda, g, r);
    costruisciPagamento(scheda, g, r);
    costruisciStatoSdi(scheda, g, r);
    g->setRowStretch(r, 1);
    m_schede->addTab(scheda, QStringLiteral("Scheda"));
}

// Description, type, number and date, totals and rounding.
void TFRM_SCHEDA_003::costruisciImporti(QWidget *scheda, QGridLayout *g, int &r)
{
    m_descrizione = crea<QLineEdit>(scheda, QStringLiteral("E_DESCRIZIONE"));
    g->addWidget(new QLabel(QStringLiteral("Descrizione :")), r, 0);
    g->addWidget(m_descrizione, r++, 1, 1, 3);
    m_tipo = crea<QComboBox>(scheda, QStringLiteral("CB_TIPO"));
    g->addWidget(new QLabel(QStringLiteral("Tipo Movimento :")), r, 0);
    g->addWidget(m_tipo, r++, 1, 1, 3);
    m_numero = crea<QLineEdit>(scheda, QStringLiteral("E_NUM_MOVIMENTO"));
    m_data = creaData(scheda, QStringLiteral("E_DATA_MOVIMENTO"));
    m_data->setEtichetta(QStringLiteral("Data"));
    g->addWidget(new QLabel(QStringLiteral("n° :")), r, 0);
    g->addWidget(m_numero, r, 1);
    g->addWidget(new QLabel(QStringLiteral("del :")), r, 2);
    g->addWidget(m_data, r++, 3);
    m_imponibile =
        campoDecimale(scheda, QStringLiteral("E_TOTALE_IMPONIBILE"), QStringLiteral("Tot. IMPONIBILE :"));
    m_iva = campoDecimale(scheda, QStringLiteral("E_TOTALE_IVA"), QStringLiteral("Tot. IVA :"));
    g->addWidget(new QLabel(QStringLiteral("Tot. IMPONIBILE :")), r, 0);
    g->addWidget(m_imponibile, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Tot. IVA :")), r, 2);
    g->addWidget(m_iva, r++, 3);
    // adattaAllInstallazione shows this panel only when FLAG_ARROTONDAMENTO is "S". leggiScheda
    // reads the rounding amount only while the panel is visible.
    m_pannelloArrotondamento = crea<QFrame>(scheda, QStringLiteral("PANNELLO_ARROTONDAMENTO"));
    auto *pa = new QFormLayout(m_pannelloArrotondamento);
    m_arrotondamento = campoDecimale(m_pannelloArrotondamento, QStringLiteral("E_IMPORTO_ARROTONDAMENTO"),
                                     QStringLiteral("Arrotondamento su questa fattura :"));
    pa->addRow(QStringLiteral("Arrotondamento su questa fattura :"), m_arrotondamento);
    // Filled in DS_MOVIMENTODataChange, and only when the party's FLAG_ARROTONDAMENTO is 1.
    m_arrotondamentoPrecedente =
        crea<QLabel>(m_pannelloArrotondamento, QStringLiteral("L_ARROTONDAMENTO_PRECEDENTE"));
    pa->addRow(QStringLiteral("Arrotondamento sulla fattura precedente :"), m_arrotondamentoPrecedente);
    g->addWidget(m_pannelloArrotondamento, r++, 0, 1, 4);
}

// The containers' deposit and return.
void TFRM_SCHEDA_003::costruisciVuoti(QWidget *scheda, QGridLayout *g, int &r)
{
    // Shown only under the Vuoti variant. leggiScheda reads the deposit and return only when this
    // panel is visible to the dialog.
    m_pannelloVuoti = crea<QFrame>(scheda, QStringLiteral("PANNELLO_VUOTI"));
    auto *pv = new QHBoxLayout(m_pannelloVuoti);
    pv->setContentsMargins(0, 0, 0, 0);
    m_cauzione =
        campoDecimale(m_pannelloVuoti, QStringLiteral("E_V_CAUZIONE"), QStringLiteral("Importo Cauzione :"));
    m_reso = campoDecimale(m_pannelloVuoti, QStringLiteral("E_V_RESO"), QStringLiteral("Importo Reso :"));
    m_differenzaVuoti = crea<QLabel>(m_pannelloVuoti, QStringLiteral("L_DIFFERENZA_VUOTI"));
    // Clicking it calls CAMBIA_VUOTI and then mostraVuoti. mostraVuoti sets the checked state
    // again from m_scheda.VUOTI(), so the button shows the stored flag rather than its own toggle.
    m_flagVuoti = crea<QPushButton>(m_pannelloVuoti, QStringLiteral("SB_FLAG_STATO_02"));
    m_flagVuoti->setText(QStringLiteral("Vuoti"));
    m_flagVuoti->setCheckable(true);
    m_flagVuoti->setAutoDefault(false);
    m_vuoti = crea<QPushButton>(m_pannelloVuoti, QStringLiteral("SB_VUOTI"));
    m_vuoti->setText(QStringLiteral("&VUOTI"));
    m_vuoti->setAutoDefault(false);
    pv->addWidget(new QLabel(QStringLiteral("Importo Cauzione :")));
    pv->addWidget(m_cauzione);
    pv->addWidget(new QLabel(QStringLiteral("Importo Reso :")));
    pv->addWidget(m_reso);
    pv->addWidget(m_differenzaVuoti);
    pv->addWidget(m_flagVuoti);
    pv->addWidget(m_vuoti);
    connect(m_flagVuoti, &QPushButton::clicked, this, [this] {
        ESEGUI_PROTETTO([this] { SB_FLAG_STATO_02Click(); });
        mostraVuoti();
    });
    // The difference is refreshed as either amount is typed, and an empty field counts as 0. For
    // example, a deposit of 10.00 and a return of 4.00 show 6.00. mostraScheda sets the same label
    // from the stored values.
    for (QLineEdit *e : {m_cauzione, m_reso})
        connect(e, &QLineEdit::textEdited, this, [this] {
            ESEGUI_PROTETTO([this] {
                m_differenzaVuoti->setText(
                    formattaConMaschera(FORMATO_IMPORTI, leggiCampo(m_cauzione, 0) - leggiCampo(m_reso, 0)));
            });
        });
    m_pannelloVuoti->setVisible(variante(VarianteScheda::Vuoti));
    g->addWidget(m_pannelloVuoti, r++, 0, 1, 4);
}

// Note, withholding, payment, bank, cost centre, flags, side and totals.
void TFRM_SCHEDA_003::costruisciPagamento(QWidget *scheda, QGridLayout *g, int &r)
{
    m_nota = crea<QPlainTextEdit>(scheda, QStringLiteral("E_NOTA"));
    m_nota->setMaximumHeight(60);
    g->addWidget(new QLabel(QStringLiteral("Nota :")), r, 0);
    g->addWidget(m_nota, r++, 1, 1, 3);
    m_ritenuta =
        campoDecimale(scheda, QStringLiteral("E_RA_IMPORTO"), QStringLiteral("Ritenuta d'acconto :"));
    // Under the RitenutaDaPercentuale variant, leaving this field recomputes the withholding
    // amount from the taxable amount (see collegaCalcoli).
    m_ritenutaPerc =
        campoDecimale(scheda, QStringLiteral("E_RA_PERC"), QStringLiteral("Ritenuta d'acconto % :"));
    g->addWidget(new QLabel(QStringLiteral("Ritenuta d'acconto :")), r, 0);
    g->addWidget(m_ritenuta, r, 1);
    g->addWidget(new QLabel(QStringLiteral("%")), r, 2);
    g->addWidget(m_ritenutaPerc, r++, 3);
    m_pagamento = crea<QComboBox>(scheda, QStringLiteral("CB_PAGAMENTO"));
    // Shows the SDI mode of the selected payment, taken from the combo's third column by the
    // handler connected in caricaElenchi.
    m_modalitaSdi = crea<QLabel>(scheda, QStringLiteral("L_SDI_MODALITAPAGAMENTO"));
    g->addWidget(new QLabel(QStringLiteral("Tipo pagamento :")), r, 0);
    g->addWidget(m_pagamento, r, 1, 1, 2);
    g->addWidget(m_modalitaSdi, r++, 3);
    m_banca = crea<QComboBox>(scheda, QStringLiteral("CB_BANCA"));
    g->addWidget(new QLabel(QStringLiteral("IBAN - Banca di presentazione :")), r, 0);
    g->addWidget(m_banca, r++, 1, 1, 3);
    m_centroCosto = crea<QComboBox>(scheda, QStringLiteral("CB_CENTROCOSTO"));
    // The caption depends on the CentroDiCostoRicavo variant. adattaAllInstallazione shows or
    // hides it together with the combo, depending on CENTRICOSTO.
    m_etichettaCentroCosto = new QLabel(variante(VarianteScheda::CentroDiCostoRicavo)
                                            ? QStringLiteral("Centro di costo/ricavo")
                                            : QStringLiteral("Rif. voce del piano dei conti :"));
    g->addWidget(m_etichettaCentroCosto, r, 0);
    g->addWidget(m_centroCosto, r++, 1, 1, 3);
    m_blocco = crea<QCheckBox>(scheda, QStringLiteral("CK_BLOCCO_IMPORTI"));
    m_blocco->setText(QStringLiteral("Blocco ricalcolo importi :"));
    m_pagato = crea<QCheckBox>(scheda, QStringLiteral("CK_PAGATO"));
    m_pagato->setText(QStringLiteral("Pagato (Sì/No) :"));
    g->addWidget(m_blocco, r, 0, 1, 2);
    g->addWidget(m_pagato, r++, 2, 1, 2);
    m_avere = crea<QRadioButton>(scheda, QStringLiteral("RB_AVERE"));
    m_avere->setText(QStringLiteral("Avere"));
    m_dare = crea<QRadioButton>(scheda, QStringLiteral("RB_DARE"));
    m_dare->setText(QStringLiteral("Dare"));
    // The ids 1 and 3 are the DAREAVERE values that mostraScheda reads and leggiScheda writes;
    // neither button checked stores 0.
    auto *lati = new QButtonGroup(this);
    lati->addButton(m_avere, 1);
    lati->addButton(m_dare, 3);
    g->addWidget(m_avere, r, 0);
    g->addWidget(m_dare, r++, 1);
    // Both totals are labels computed in DS_MOVIMENTODataChange, not fields the user edits.
    m_totaleComplessivo = crea<QLabel>(scheda, QStringLiteral("L_TOTALE_COMPLESSIVO"));
    m_totaleDocumento = crea<QLabel>(scheda, QStringLiteral("L_TOTALE_DOCUMENTO"));
    g->addWidget(new QLabel(QStringLiteral("TOTALE COMPLESSIVO :")), r, 0);
    g->addWidget(m_totaleComplessivo, r, 1);
    g->addWidget(new QLabel(QStringLiteral("TOTALE DOCUMENTO :")), r, 2);
    g->addWidget(m_totaleDocumento, r++, 3);
}

// Protocol, the e-invoice's state and its receipt.
void TFRM_SCHEDA_003::costruisciStatoSdi(QWidget *scheda, QGridLayout *g, int &r)
{
    // Shown only when accounting is active (ATTIVAZIONE_CONTABILITA 1). leggiScheda reads the
    // protocol and its date only while the panel is visible.
    m_pannelloProtocollo = crea<QFrame>(scheda, QStringLiteral("PANNELLO_CONTABILITA"));
    auto *pp = new QHBoxLayout(m_pannelloProtocollo);
    pp->addWidget(new QLabel(QStringLiteral("Protocollo e data di registrazione :")));
    m_protocollo = crea<QLineEdit>(m_pannelloProtocollo, QStringLiteral("E_PROTOCOLLO"));
    m_protocolloData = creaData(m_pannelloProtocollo, QStringLiteral("E_PROTOCOLLO_DATA"));
    m_protocolloData->setEtichetta(QStringLiteral("Data di registrazione"));
    pp->addWidget(m_protocollo);
    pp->addWidget(m_protocolloData);
    g->addWidget(m_pannelloProtocollo, r++, 0, 1, 4);
    // aggiornaComandi shows this panel only for "C" cards. The buttons display the SDI state, and
    // only m_inviato has a click handler.
    m_pannelloSdi = crea<QFrame>(scheda, QStringLiteral("PANNELLO_STATO_SDI"));
    auto *ps = new QHBoxLayout(m_pannelloSdi);
    ps->addWidget(new QLabel(QStringLiteral("STATO")));
    // Gets no text here. mostraStatoSdi sets it to INVIATO, or to RINVIARE in state 3.
    m_inviato = crea<QPushButton>(m_pannelloSdi, QStringLiteral("SB_STATO_INVIATA"));
    m_consegnato = crea<QPushButton>(m_pannelloSdi, QStringLiteral("SB_STATO_CONSEGNATA"));
    m_scartato = crea<QPushButton>(m_pannelloSdi, QStringLiteral("SB_STATO_SCARTATA"));
    m_archiviato = crea<QPushButton>(m_pannelloSdi, QStringLiteral("SB_STATO_ARCHIVIATA"));
    m_consegnato->setText(QStringLiteral("CONSEGNATO"));
    m_scartato->setText(QStringLiteral("SCARTATO"));
    m_archiviato->setText(QStringLiteral("ARCHIVIATO"));
    for (QPushButton *b : {m_inviato, m_consegnato, m_scartato, m_archiviato}) {
        b->setAutoDefault(false);
        ps->addWidget(b);
    }
    connect(m_inviato, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { SB_STATO_INVIATAClick(); }); });
    g->addWidget(m_pannelloSdi, r++, 0, 1, 4);
    // mostraStatoSdi shows it only when the card has an SDI identifier or a valid delivery date.
    m_pannelloRicevuta = crea<QFrame>(scheda, QStringLiteral("PANNELLO_RICEVUTA"));
    auto *pr = new QHBoxLayout(m_pannelloRicevuta);
    pr->addWidget(new QLabel(QStringLiteral("SDI")));
    m_sdi = crea<QLabel>(m_pannelloRicevuta, QStringLiteral("L_IDENTIFICATIVO_SDI"));
    pr->addWidget(m_sdi);
    pr->addWidget(new QLabel(QStringLiteral("Consegnato il")));
    m_consegnatoIl = crea<QLabel>(m_pannelloRicevuta, QStringLiteral("L_DATA_CONSEGNA"));
    pr->addWidget(m_consegnatoIl);
    g->addWidget(m_pannelloRicevuta, r++, 0, 1, 4);
}

// The cost fields on this page are the document header's. mostraScheda fills them only with a
// linked document and disables them otherwise.
QWidget *TFRM_SCHEDA_003::costruisciPaginaAvanzate()
{
    // "Avanzate"
    auto *avanzate = new QWidget(m_schede);
    avanzate->setObjectName(QStringLiteral("TabAvanzate"));
    auto *fa = new QFormLayout(avanzate);
    m_speseIncasso =
        campoDecimale(avanzate, QStringLiteral("E_SP_INCASSO"), QStringLiteral("Spese d' incasso :"));
    // Only the caption changes with the SpeseBancarie variant. The field and its column stay the
    // same.
    fa->addRow(variante(VarianteScheda::SpeseBancarie) ? QStringLiteral("Spese Bancarie :")
                                                       : QStringLiteral("Spese d' incasso :"),
               m_speseIncasso);
    m_speseBolli = campoDecimale(avanzate, QStringLiteral("E_SP_BOLLI"), QStringLiteral("Spese bolli :"));
    fa->addRow(QStringLiteral("Spese bolli :"), m_speseBolli);
    fa->addRow(QString(), new QLabel(QStringLiteral(
                              "( bollo assolto ai sensi del decreto MEF 14 giugno 2014 - Art. 6 )")));
    m_speseVarie = campoDecimale(avanzate, QStringLiteral("E_SP_VARIE"), QStringLiteral("Spese varie :"));
    m_speseVarieDescr = crea<QLineEdit>(avanzate, QStringLiteral("E_SP_VARIE_DESCR"));
    auto *varie = new QHBoxLayout;
    varie->addWidget(m_speseVarie);
    varie->addWidget(m_speseVarieDescr, 1);
    fa->addRow(QStringLiteral("Spese varie :"), varie);
    m_sconto = campoDecimale(avanzate, QStringLiteral("E_SCONTO_INCONDIZIONATO"),
                             QStringLiteral("Sconto incondizionato :"));
    fa->addRow(QStringLiteral("Sconto incondizionato : (%)"), m_sconto);
    m_agente = crea<QComboBox>(avanzate, QStringLiteral("CB_AGENTE"));
    fa->addRow(QStringLiteral("Agente :"), m_agente);
    // The caption depends on ScadenzaInAvanzate. The same date is passed as DATA_SCADENZE when the
    // due-dates window opens.
    m_ricevimento = creaData(avanzate, QStringLiteral("E_RICEVIMENTO_DATA"));
    fa->addRow(variante(VarianteScheda::ScadenzaInAvanzate) ? QStringLiteral("Scadenza : ")
                                                            : QStringLiteral("Data ricevimento fattura :"),
               m_ricevimento);
    // mostraScheda does not fill the agent's percentage and paid flag. TabAvanzateShow loads them
    // the first time this page is shown.
    m_percAgente =
        campoDecimale(avanzate, QStringLiteral("E_PERCENTUALE_AGENTE"), QStringLiteral("Provvigione agente"));
    fa->addRow(QStringLiteral("Provvigione agente (%) :"), m_percAgente);
    m_agentePagato = crea<QCheckBox>(avanzate, QStringLiteral("CK_AGENTE_PAGATO"));
    m_agentePagato->setText(QStringLiteral("Pagata commissione agente se spuntato"));
    fa->addRow(QString(), m_agentePagato);
    m_schede->addTab(avanzate, QStringLiteral("Avanzate"));
    return avanzate;
}

void TFRM_SCHEDA_003::costruisciPaginaTrasporto()
{
    // "Trasporto"
    auto *trasporto = new QWidget(m_schede);
    auto *ft = new QFormLayout(trasporto);
    m_trasporto =
        campoDecimale(trasporto, QStringLiteral("E_SP_TRASPORTO"), QStringLiteral("Spese di trasporto :"));
    ft->addRow(QStringLiteral("Spese di trasporto :"), m_trasporto);
    m_trasportoIva = crea<QCheckBox>(trasporto, QStringLiteral("CK_SP_TRASPORTO_IVA"));
    // mostraScheda replaces this text with the document's own VAT description for transport. The
    // fixed wording only shows before a document is loaded.
    m_trasportoIva->setText(QStringLiteral("Iva 22% inclusa nelle spese di trasporto ."));
    ft->addRow(QString(), m_trasportoIva);
    m_causale = crea<QLineEdit>(trasporto, QStringLiteral("E_CAUS_TRASP"));
    ft->addRow(QStringLiteral("Causale trasporto :"), m_causale);
    m_colli = crea<QLineEdit>(trasporto, QStringLiteral("E_N_COLLI"));
    ft->addRow(QStringLiteral("Numero Colli :"), m_colli);
    // The parcels memo and its delete button stay hidden until mostraSegnacolli finds lines under
    // the Segnacolli variant.
    m_segnacolli = crea<QPlainTextEdit>(trasporto, QStringLiteral("MEMO_SEGNACOLLI"));
    m_segnacolli->setReadOnly(true);
    m_segnacolli->setMaximumHeight(100);
    m_segnacolli->hide();
    ft->addRow(m_segnacolli);
    m_cancellaSegnacolli = crea<QPushButton>(trasporto, QStringLiteral("abcPicSpeedBtn5"));
    m_cancellaSegnacolli->setText(QStringLiteral("Cancella Segnacolli"));
    m_cancellaSegnacolli->setAutoDefault(false);
    m_cancellaSegnacolli->hide();
    connect(m_cancellaSegnacolli, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { abcPicSpeedBtn5Click(); }); });
    ft->addRow(m_cancellaSegnacolli);
    m_schede->addTab(trasporto, QStringLiteral("Trasporto"));
}

void TFRM_SCHEDA_003::costruisciPaginaIva()
{
    // "Dettaglio IVA"
    auto *paginaIva = new QWidget(m_schede);
    auto *vi = new QVBoxLayout(paginaIva);
    // MOSTRA_DETTAGLIO_IVA_DOCUMENTO draws into this panel from mostraScheda when the card has a
    // document.
    m_pannelloIva = crea<QWidget>(paginaIva, QStringLiteral("PANNELLO_IVA"));
    m_pannelloIva->setMinimumWidth(400);
    vi->addWidget(m_pannelloIva);
    vi->addStretch();
    m_schede->addTab(paginaIva, QStringLiteral("Dettaglio IVA"));
}

QWidget *TFRM_SCHEDA_003::costruisciPaginaPA()
{
    // "Dati Fatturazione Elettronica e P.A."
    auto *pa2 = new QWidget(m_schede);
    auto *fp = new QFormLayout(pa2);
    m_cup = crea<QLineEdit>(pa2, QStringLiteral("E_CUP"));
    m_cig = crea<QLineEdit>(pa2, QStringLiteral("E_CIG"));
    m_progressivo = crea<QLineEdit>(pa2, QStringLiteral("E_PROGRESSIVO_INVIO"));
    m_esigibilita = crea<QComboBox>(pa2, QStringLiteral("CB_ESIGIBILITAIVA"));
    // The item order I, D, S must match the index mapping in mostraPA and the code list in
    // leggiCampi. Reordering these items would store the wrong chargeability.
    m_esigibilita->addItems({QStringLiteral("[I] : IVA ad Esigibilità immediata"),
                             QStringLiteral("[D] : IVA ad Esigibilità differita"),
                             QStringLiteral("[S] : Scissione pagamento IVA (03/02/2015)")});
    // Index 0 stands for FPA12 and index 1 for FPR12. mostraPA shows any stored value other than
    // FPR12 as index 0.
    m_formato = crea<QComboBox>(pa2, QStringLiteral("CB_FORMATOTRASMISSIONE"));
    m_formato->addItems(
        {QStringLiteral("[FPA12] = fattura verso PA"), QStringLiteral("[FPR12] = fattura verso privati")});
    fp->addRow(QStringLiteral("CUP :"), m_cup);
    fp->addRow(QStringLiteral("CIG :"), m_cig);
    fp->addRow(QStringLiteral("Progressivo invio :"), m_progressivo);
    fp->addRow(QStringLiteral("Esigibilità IVA :"), m_esigibilita);
    fp->addRow(QStringLiteral("Formato trasmissione :"), m_formato);
    // the reference documents the electronic invoice quotes
    m_modelloRiferimenti = new griglia::ModelloGriglia<contabilita::RiferimentoPA>(this);
    m_modelloRiferimenti->impostaColonne(
        {{QStringLiteral("Data"), griglia::Tipo::Data,
          [](const contabilita::RiferimentoPA &r) { return QVariant(r.testata.MOVIM_DATA); }},
         {QStringLiteral("Numero"), griglia::Tipo::Testo,
          [](const contabilita::RiferimentoPA &r) { return QVariant(r.testata.MOVIM_NUM); }},
         {QStringLiteral("Tipo documento"), griglia::Tipo::Testo,
          [](const contabilita::RiferimentoPA &r) { return QVariant(r.ST_TIPO); }}});
    m_modelloRiferimenti->collega(m_scheda.riferimenti);
    m_riferimenti = crea<QTableView>(pa2, QStringLiteral("GRIGLIA_DOCUMENTI_PA"));
    griglia::solaLettura(m_riferimenti, {.ultimaEstesa = true});
    m_riferimenti->setModel(m_modelloRiferimenti);
    fp->addRow(m_riferimenti);
    m_tipoRiferimento = crea<QComboBox>(pa2, QStringLiteral("CB_TIPO_PA"));
    m_numeroRiferimento = crea<QLineEdit>(pa2, QStringLiteral("E_NUMERO_PA"));
    // Excluded from edit tracking in collegaModifiche. Its value reaches m_scheda only through the
    // reference Save command.
    m_dataRiferimento = creaData(pa2, QStringLiteral("E_DATA_PA"));
    auto *rigaPa = new QHBoxLayout;
    rigaPa->addWidget(m_tipoRiferimento, 1);
    rigaPa->addWidget(m_numeroRiferimento);
    rigaPa->addWidget(m_dataRiferimento);
    fp->addRow(QStringLiteral("Documento :"), rigaPa);
    collegaComandiPA(pa2, fp);
    // Unlike m_tipo in caricaElenchi, this combo lists every document type, with no code filter.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_TIPIDOC"), QString(), QString(),
                            QStringLiteral("CODICE, DESCRIZONE"), QString(), QStringLiteral("DESCRIZONE"),
                            m_tipoRiferimento, true, false);
    m_schede->addTab(pa2, QStringLiteral("Dati Fatturazione Elettronica e P.A."));
    return pa2;
}

// The commands of the reference documents quoted by the e-invoice.
void TFRM_SCHEDA_003::collegaComandiPA(QWidget *pa2, QFormLayout *fp)
{
    auto *comandiPa = new QHBoxLayout;
    // Each command runs its action and then mostraRiferimento, so the grid and the three inputs
    // follow the changed list. The action is copied into the connection, while comandoPa itself is
    // used only within this function.
    const auto comandoPa = [&](const QString &nome, const QString &testo,
                               const std::function<void()> &azione) {
        auto *b = crea<QPushButton>(pa2, nome);
        b->setText(testo);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, azione] {
            ESEGUI_PROTETTO([this, azione] {
                azione();
                mostraRiferimento();
            });
        });
        comandiPa->addWidget(b);
    };
    comandoPa(QStringLiteral("SB_NUOVA_PA"), QStringLiteral("&Nuova"),
              [this] { m_scheda.NUOVO_RIFERIMENTO(); });
    comandoPa(QStringLiteral("SB_SALVA_PA"), QStringLiteral("&Salva"), [this] {
        // An empty type selection gives code 0. The three values are passed directly, so saving a
        // reference does not read the card's own fields.
        m_scheda.SALVA_RIFERIMENTO(m_tipoRiferimento->currentText().isEmpty()
                                       ? 0
                                       : m_tipoRiferimento->currentData(RUOLO_CODICE).toInt(),
                                   m_numeroRiferimento->text(), m_dataRiferimento->date());
    });
    comandoPa(QStringLiteral("SB_ELIMINA_PA"), QStringLiteral("&Elimina"),
              [this] { m_scheda.ELIMINA_RIFERIMENTO(); });
    comandoPa(QStringLiteral("SB_ANNULLA_PA"), QStringLiteral("&Annulla"),
              [this] { m_scheda.ANNULLA_RIFERIMENTO(); });
    fp->addRow(comandiPa);
}

// Any change of a field puts the card into edit.
void TFRM_SCHEDA_003::collegaModifiche(QWidget *avanzate, QWidget *pa2)
{
    // The PA fields also set datiPAModificati, so m_scheda can tell the PA data changed.
    // m_caricamento keeps mostraPA's refills from counting as edits.
    const auto modificaPA = [this] {
        if (m_caricamento)
            return;
        m_scheda.datiPAModificati = true;
        entraInModifica();
    };
    for (QLineEdit *e : {m_cup, m_cig, m_progressivo})
        connect(e, &QLineEdit::textEdited, this, modificaPA);
    // Connected to activated, which fires on user choice only, so setCurrentIndex in mostraPA does
    // not trigger it.
    connect(m_esigibilita, &QComboBox::activated, this, modificaPA);
    connect(m_formato, &QComboBox::activated, this, modificaPA);
    // Switching to the Avanzate or PA page loads the agent or the references on demand.
    connect(m_schede, &QTabWidget::currentChanged, this, [this, avanzate, pa2](int i) {
        if (m_schede->widget(i) == avanzate)
            ESEGUI_PROTETTO([this] { TabAvanzateShow(); });
        else if (m_schede->widget(i) == pa2)
            ESEGUI_PROTETTO([this] { TabPAShow(); });
    });
    // any change of a field puts the card into edit
    for (QLineEdit *e : m_campi->findChildren<QLineEdit *>())
        if (e != m_cup && e != m_cig && e != m_progressivo && e != m_numeroRiferimento)
            connect(e, &QLineEdit::textEdited, this, [this] { entraInModifica(); });
    // textChanged also fires on setPlainText from mostraScheda. entraInModifica ignores it then,
    // because m_caricamento is raised.
    connect(m_nota, &QPlainTextEdit::textChanged, this, [this] { entraInModifica(); });
    // This includes m_agentePagato, which collegaCalcoli also connects to mark the agent as
    // modified.
    for (QCheckBox *c : m_campi->findChildren<QCheckBox *>())
        connect(c, &QCheckBox::clicked, this, [this] { entraInModifica(); });
    for (QComboBox *c : {m_tipo, m_pagamento, m_banca, m_centroCosto, m_agente})
        connect(c, &QComboBox::activated, this, [this] { entraInModifica(); });
    // The reference date is left out for the same reason as the reference number above.
    for (CampoData *d : m_campi->findChildren<CampoData *>())
        if (d != m_dataRiferimento)
            connect(d, &CampoData::userDateChanged, this, [this] { entraInModifica(); });
    connect(m_avere, &QRadioButton::clicked, this, [this] { entraInModifica(); });
    connect(m_dare, &QRadioButton::clicked, this, [this] { entraInModifica(); });
    // m_percAgente is also a line edit under m_campi, so typing here both enters edit through the
    // loop above and marks the agent as changed.
    connect(m_percAgente, &QLineEdit::textEdited, this, [this] { m_scheda.agenteModificato = true; });
}

// Built under the Avanzate page and appended to its form layout, which costruisciPaginaAvanzate
// created as a QFormLayout. Its checkboxes and dates are not members, and leggiCampi does not read
// them.
void TFRM_SCHEDA_003::costruisciPannelloEventi(QWidget *avanzate)
{
    m_pannelloEventi = crea<QFrame>(avanzate, QStringLiteral("PANNELLO_EVENTI"));
    m_pannelloEventi->setFrameShape(QFrame::StyledPanel);
    auto *pe = new QGridLayout(m_pannelloEventi);
    auto *pec = crea<QCheckBox>(m_pannelloEventi, QStringLiteral("CK_MAIL_PEC"));
    pec->setText(QStringLiteral("Spedita mail PEC"));
    auto *evento = crea<QCheckBox>(m_pannelloEventi, QStringLiteral("CK_EVENTO"));
    evento->setText(QStringLiteral("Evento (Agenda)"));
    pe->addWidget(pec, 0, 0);
    pe->addWidget(creaData(m_pannelloEventi, QStringLiteral("DT_MAIL_PEC")), 0, 1);
    pe->addWidget(evento, 1, 0);
    pe->addWidget(creaData(m_pannelloEventi, QStringLiteral("DT_EVENTO")), 1, 1);
    static_cast<QFormLayout *>(avanzate->layout())->addRow(m_pannelloEventi);
}

// Fields computed from others as they are typed.
void TFRM_SCHEDA_003::collegaCalcoli()
{
    // an empty description takes the type and number on leaving the number or protocol
    for (QLineEdit *e : {m_numero, m_protocollo, m_percAgente})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            // Acts only during user editing, and only into an empty description. For example, type
            // "Fattura" with number 12 gives "Fattura n° 12".
            if (m_caricamento || !m_scheda.IN_MODIFICA() || !m_descrizione->text().isEmpty())
                return;
            m_descrizione->setText(m_tipo->currentText() + QStringLiteral(" n° ") + m_numero->text());
        });
    // installation 1101: the withholding from its rate
    connect(m_ritenutaPerc, &QLineEdit::editingFinished, this, [this] {
        if (m_caricamento || !variante(VarianteScheda::RitenutaDaPercentuale))
            return;
        ESEGUI_PROTETTO([this] {
            // Example: a taxable amount of 1000 at a rate of 20 gives 1000 / 100 × 20 = 200.00 as
            // the withholding.
            mostraCampo(m_ritenuta, leggiCampo(m_imponibile, 0) / 100 * leggiCampo(m_ritenutaPerc, 0), 2, 2);
        });
    });
    connect(m_agentePagato, &QCheckBox::clicked, this, [this] { m_scheda.agenteModificato = true; });
}

QGridLayout *TFRM_SCHEDA_003::costruisciComandi()
{
    auto *comandi = new QGridLayout;
    int n = 0;
    // Buttons fill a seven-column grid in creation order, at row n / 7 and column n % 7. For
    // example, the eighth button (n = 7) lands at row 1, column 0.
    const auto comando = [&](QPushButton *&b, const QString &nome, const QString &testo,
                             void (TFRM_SCHEDA_003::*slot)()) {
        b = crea<QPushButton>(this, nome);
        b->setText(testo);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); });
        comandi->addWidget(b, n / 7, n % 7);
        ++n;
    };
    comando(m_nuovo, QStringLiteral("SB_NUOVO"), QStringLiteral("&Nuovo"), &TFRM_SCHEDA_003::NuovoClick);
    comando(m_annulla, QStringLiteral("SB_ANNULLA"), QStringLiteral("&Annulla"),
            &TFRM_SCHEDA_003::AnnullaClick);
    comando(m_salva, QStringLiteral("SB_SALVA"), QStringLiteral("&Salva"), &TFRM_SCHEDA_003::SalvaClick);
    comando(m_ristampa, QStringLiteral("PSB_STAMPA"), QStringLiteral("&Ristampa FATT."),
            &TFRM_SCHEDA_003::PSB_STAMPAClick);
    comando(m_riedita, QStringLiteral("Riedita"), QStringLiteral("Riedita FATT."),
            &TFRM_SCHEDA_003::RieditaClick);
    comando(m_scadenziario, QStringLiteral("abcPicSpeedBtn2"), QStringLiteral("&Scadenziario"),
            &TFRM_SCHEDA_003::abcPicSpeedBtn2Click);
    comando(m_rigeneraScadenze, QStringLiteral("RIGEN_SCADENZE"), QStringLiteral("Rigenera scadenze"),
            &TFRM_SCHEDA_003::RIGEN_SCADENZEClick);
    comando(m_rigeneraTotali, QStringLiteral("abcPicSpeedBtn6"),
            QStringLiteral("Rigenerazione totali fattura"), &TFRM_SCHEDA_003::abcPicSpeedBtn6Click);
    comando(m_riepilogo, QStringLiteral("PSB_RIEPDIFF"), QStringLiteral("&Riepilogo differita"),
            &TFRM_SCHEDA_003::PSB_RIEPDIFFClick);
    comando(m_suddivisione, QStringLiteral("SB_SUDDIVISIONE"), QStringLiteral("Suddivisione"),
            &TFRM_SCHEDA_003::SB_SUDDIVISIONEClick);
    // aggiornaComandi enables it only for an existing card that is not in edit.
    comando(m_elimina, QStringLiteral("SpeedButton1"), QStringLiteral("&Elimina"),
            &TFRM_SCHEDA_003::SpeedButton1Click);
    m_elimina->setToolTip(QStringLiteral("Eliminazione scheda contabile"));
    comando(m_pdf, QStringLiteral("SB_PDF"), QStringLiteral("&Genera PDF"), &TFRM_SCHEDA_003::SB_PDFClick);
    comando(m_sollecito, QStringLiteral("SB_SOLLECITO"), QStringLiteral("&Sollecito"),
            &TFRM_SCHEDA_003::SB_SOLLECITOClick);
    comando(m_registra, QStringLiteral("SB_REGISTRA"), QStringLiteral("Registra Pagamento"),
            &TFRM_SCHEDA_003::SB_REGISTRAClick);
    comando(m_esportaPa, QStringLiteral("SB_ESPORTA_PA"), QStringLiteral("Esporta F.E."),
            &TFRM_SCHEDA_003::SB_ESPORTA_PAClick);
    comando(m_allegati, QStringLiteral("S_ELENCO_DOC"), QStringLiteral("&Allegati"),
            &TFRM_SCHEDA_003::S_ELENCO_DOCClick);
    comando(m_notaDocumento, QStringLiteral("SB_NOTADOCUMENTO"), QStringLiteral("&NOTA"),
            &TFRM_SCHEDA_003::SB_NOTADOCUMENTOClick);
    comando(m_analisi, QStringLiteral("abcPicSpeedBtn1"), QStringLiteral("&Annalisi"),
            &TFRM_SCHEDA_003::abcPicSpeedBtn1Click);
    comando(m_applica, QStringLiteral("abcPicSpeedBtn4"), QStringLiteral("A&pplica"),
            &TFRM_SCHEDA_003::abcPicSpeedBtn4Click);
    comando(m_ddtCollega, QStringLiteral("DdtCollega"), QStringLiteral("&Ddt collegati"),
            &TFRM_SCHEDA_003::DdtCollegaClick);
    comando(m_fattureCollegate, QStringLiteral("SB_FATTURE_COLLEGATE"), QStringLiteral("Rif. Fatture"),
            &TFRM_SCHEDA_003::SB_FATTURE_COLLEGATEClick);
    comando(m_magazzino, QStringLiteral("SB_QUADRAMAGAZZINO"), QStringLiteral("&MAGAZZINO"),
            &TFRM_SCHEDA_003::SB_QUADRAMAGAZZINOClick);
    return comandi;
}

// What shows by installation and settings.
void TFRM_SCHEDA_003::adattaAllInstallazione()
{
    m_registra->setVisible(variante(VarianteScheda::RegistraPagamenti));
    // Hidden here. aggiornaComandi may show it again for the RiepilogoDifferita variant.
    m_riepilogo->hide();
    // Shown only when the sibling program is found beside this one.
    m_suddivisione->setVisible(!PROGRAMMA_FRATELLO(QStringLiteral("ZUP_MODULO_003.exe")).isEmpty());
    m_allegati->setVisible(!IMPOSTAZIONI.DIR_DOCUMENTI.isEmpty() &&
                           static_cast<bool>(SERVIZI().mostraAllegati));
    // Shown when the printer setting is non-empty and not negative. A value that is not a number
    // reads as 0 through toInt and so also shows it.
    m_pdf->setVisible(IMPOSTAZIONI.STAMPANTE_PDF.toInt() >= 0 && !IMPOSTAZIONI.STAMPANTE_PDF.isEmpty());
    m_pannelloProtocollo->setVisible(OPZIONI_GENERALI.ATTIVAZIONE_CONTABILITA == 1);
    const bool centri = IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S");
    m_centroCosto->setVisible(centri);
    m_etichettaCentroCosto->setVisible(centri);
    // The window is taller when the rounding panel is shown.
    resize(680, IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S") ? 830 : 620);
    m_pannelloArrotondamento->setVisible(IMPOSTAZIONI.FLAG_ARROTONDAMENTO == QLatin1String("S"));
}

void TFRM_SCHEDA_003::caricaElenchi()
{
    // The movement types are limited to the listed codes. The PA reference combo lists them all.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_TIPIDOC"), QString(), QString(),
                            QStringLiteral("CODICE, DESCRIZONE"),
                            QStringLiteral("WHERE CODICE IN (0, 3, 1, 2, 5, 6, 4, 15, 31, 40, 21, 42, 43)"),
                            QStringLiteral("DESCRIZONE"), m_tipo, true, false);
    // The third column, SDI_MODALITAPAGAMENTO, is read back as TESTO_2 by the handler connected at
    // the end of this method.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_PAGAMENTI"), QString(), QString(),
                            QStringLiteral("CODICE, PAGA_DESCR, SDI_MODALITAPAGAMENTO"), QString(),
                            QStringLiteral("PAGA_DESCR"), m_pagamento, true, false);
    // Only the current company's banks are listed, shown by IBAN. leggiScheda derives the account
    // from that text.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_DITTA_BANCA"), QString(), QString(),
                            QStringLiteral("COD_BANCA, IBAN"),
                            QStringLiteral("WHERE TB_DITTA_BANCA.COD_DITTA=%1").arg(IMPOSTAZIONI.CODICEDITTA),
                            QStringLiteral("IBAN"), m_banca, true, false);
    // Agents are the parties of kind 'A'.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_ANAGRAFICA"), QString(), QString(),
                            QStringLiteral("CODICE, RAGSOC"), QStringLiteral("WHERE COD_TIPO = 'A'"),
                            QStringLiteral("RAGSOC"), m_agente, true, false);
    if (IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S"))
        MOSTRA_CENTRO_COSTO(QString());
    // Connected to currentIndexChanged, so selections made by mostraScheda also refresh the SDI
    // mode label.
    connect(m_pagamento, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_modalitaSdi->setText(datiVoceCombo(m_pagamento, i).TESTO_2); });
}

// The combo is cleared and reloaded on every call, listing only centres with VOCE=-1. An empty or
// unknown code selects index 0. Callers call it only when CENTRICOSTO is "S", since it shows the
// combo and caption unconditionally.
void TFRM_SCHEDA_003::MOSTRA_CENTRO_COSTO(const QString &codice)
{
    m_centroCosto->clear();
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CENTRICOSTO"), QString(), QString(),
                            QStringLiteral("CODICE, CENTRO_COSTO"),
                            QStringLiteral("WHERE TB_CENTRICOSTO.VOCE=-1 "), QStringLiteral("CENTRO_COSTO"),
                            m_centroCosto, true, false);
    const int i = codice.isEmpty() ? -1 : m_centroCosto->findData(codice, RUOLO_CODICE);
    m_centroCosto->setCurrentIndex(i < 0 ? 0 : i);
    m_centroCosto->show();
    m_etichettaCentroCosto->show();
}

// Returns m_scheda's answer on whether the card exists, and repaints in either case.
bool TFRM_SCHEDA_003::APRI_SCHEDA_CONTABILE(int codice, bool nuova)
{
    const bool esiste = m_scheda.APRI_SCHEDA_CONTABILE(codice, nuova);
    mostraScheda();
    return esiste;
}

// The public new-card values are copied into m_scheda before it prepares the card. After the
// repaint, the name field is overwritten with the party's name if one was found (CODICE > 0),
// otherwise with the name passed in.
void TFRM_SCHEDA_003::PREPARA_NUOVA_SCHEDA()
{
    m_scheda.ANAGRAFICA_NUOVA_SCHEDA = ANAGRAFICA_NUOVA_SCHEDA;
    m_scheda.NOMINATIVO_NUOVA_SCHEDA = NOMINATIVO_NUOVA_SCHEDA;
    m_scheda.TIPO_NUOVA_SCHEDA = TIPO_NUOVA_SCHEDA;
    m_scheda.IMPORTO_NUOVA_SCHEDA = IMPORTO_NUOVA_SCHEDA;
    m_scheda.DATA_NUOVA_SCHEDA = DATA_NUOVA_SCHEDA;
    m_scheda.PREPARA_NUOVA_SCHEDA();
    mostraScheda();
    m_nominativo->setText(m_scheda.anagrafica.CODICE > 0 ? m_scheda.anagrafica.NOMINATIVO
                                                         : NOMINATIVO_NUOVA_SCHEDA);
}

// Only delegates to m_scheda; the form is not repainted here.
void TFRM_SCHEDA_003::AGGIORNA_DOCUMENTO()
{
    m_scheda.AGGIORNA_DOCUMENTO();
}

void TFRM_SCHEDA_003::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    m_mostrato = true;
}

// F2 in the name field opens the search, and the key press is consumed.
bool TFRM_SCHEDA_003::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_nominativo && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F2) {
        ESEGUI_PROTETTO([this] { BottoneCercaClick(); });
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_SCHEDA_003::mostraScheda()
{
    // Raised for the whole refill, so the signals that fields emit while being set do not put the
    // card into edit.
    m_caricamento = true;
    const bool riga = m_scheda.CON_SCHEDA();
    const contabilita::Scheda &v = m_scheda.scheda;
    const SCH_ANAGRAFICA &a = m_scheda.anagrafica;
    setWindowTitle(QStringLiteral("Scheda contabile : ") + (riga ? v.DESCRIZIONE : QString()));
    m_nominativo->setText(a.NOMINATIVO);
    QString localita = a.FISC_LOCALITA;
    if (!a.FISC_PROV.isEmpty())
        localita += QStringLiteral(" (") + a.FISC_PROV + QLatin1Char(')');
    m_intestazione->setText(a.NOMINATIVO + QLatin1Char(' ') + localita);
    // The card's fields are filled only when m_scheda has a card row.
    if (riga) {
        m_descrizione->setText(v.DESCRIZIONE);
        // Combos are matched by the code, as a string, stored under RUOLO_CODICE. A code not in
        // the list selects the first entry.
        const int it = m_tipo->findData(QString::number(v.COD_TIPO), RUOLO_CODICE);
        m_tipo->setCurrentIndex(it < 0 ? 0 : it);
        m_numero->setText(v.NUM_MOVIMENTO);
        m_data->setDate(v.DATA_MOVIMENTO);
        mostraCampo(m_imponibile, v.TOTALE_IMPONIBILE, 2, 2);
        mostraCampo(m_iva, v.TOTALE_IVA, 2, 2);
        mostraCampo(m_arrotondamento, v.IMPORTO_ARROTONDAMENTO, 2, 2);
        m_nota->setPlainText(v.NOTA);
        mostraCampo(m_ritenuta, v.RA_IMPORTO, 2, 2);
        mostraCampo(m_ritenutaPerc, v.RA_PERC, 0, 2);
        const int ip = m_pagamento->findData(QString::number(v.COD_PAGAMENTO), RUOLO_CODICE);
        m_pagamento->setCurrentIndex(ip < 0 ? 0 : ip);
        const int ib = m_banca->findData(QString::number(v.COD_BANCA_PRESENTAZIONE), RUOLO_CODICE);
        m_banca->setCurrentIndex(ib < 0 ? 0 : ib);
        if (IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S"))
            MOSTRA_CENTRO_COSTO(v.COD_CENTROCOSTO);
        m_blocco->setChecked(v.BLOCCO_IMPORTI);
        m_pagato->setChecked(v.PAGATO);
        m_avere->setChecked(v.DAREAVERE == 1);
        m_dare->setChecked(v.DAREAVERE == 3);
        // A protocol of 0 shows as an empty field, and leggiScheda turns an empty field back into
        // 0.
        m_protocollo->setText(v.PROTOCOLLO == 0 ? QString() : QString::number(v.PROTOCOLLO));
        m_protocolloData->setDate(v.PROTOCOLLO_DATA);
        const int ia = m_agente->findData(QString::number(v.AGENTE), RUOLO_CODICE);
        m_agente->setCurrentIndex(ia < 0 ? 0 : ia);
        m_ricevimento->setDate(v.RICEVIMENTO_DATA);
        mostraCampo(m_cauzione, v.V_CAUZIONE, 2, 2);
        mostraCampo(m_reso, v.V_RESO, 2, 2);
        m_differenzaVuoti->setText(formattaConMaschera(FORMATO_IMPORTI, v.V_CAUZIONE - v.V_RESO));
    }
    const bool documento = m_scheda.CON_DOCUMENTO();
    if (documento) {
        const documenti::TestataDocumento &t = m_scheda.documento;
        mostraCampo(m_speseIncasso, t.SP_INCASSO, 2, 2);
        mostraCampo(m_speseBolli, t.SP_BOLLI, 2, 2);
        mostraCampo(m_speseVarie, t.SP_VARIE, 2, 2);
        m_speseVarieDescr->setText(t.SP_VARIE_DESCR);
        mostraCampo(m_sconto, t.SCONTO_INCONDIZIONATO, 0, 2);
        mostraCampo(m_trasporto, t.SP_TRASPORTO, 2, 2);
        m_trasportoIva->setChecked(t.SP_TRASPORTO_IVA);
        m_trasportoIva->setText(QStringLiteral("Iva ") +
                                contabilita::DESCRIZIONE_IVA(t.COD_IVA_SP_TRASPORTO) +
                                QStringLiteral(" inclusa nelle spese di trasporto ."));
        m_causale->setText(t.CAUS_TRASP);
        m_colli->setText(t.N_COLLI == 0 ? QString() : QString::number(t.N_COLLI));
        // calcolo and insieme are filled by the call and then dropped. Only the panel's drawing is
        // used here.
        RECORD_CALCOLO_RIGA calcolo;
        INSIEME_IVA insieme;
        documenti::MOSTRA_DETTAGLIO_IVA_DOCUMENTO(t.CODICE, m_pannelloIva, calcolo, insieme);
    }
    // Without a document these header fields are disabled, matching leggiDocumento, which reads
    // them only with a document.
    for (QWidget *w : {static_cast<QWidget *>(m_speseIncasso), static_cast<QWidget *>(m_speseBolli),
                       static_cast<QWidget *>(m_speseVarie), static_cast<QWidget *>(m_speseVarieDescr),
                       static_cast<QWidget *>(m_sconto), static_cast<QWidget *>(m_trasporto),
                       static_cast<QWidget *>(m_trasportoIva), static_cast<QWidget *>(m_causale),
                       static_cast<QWidget *>(m_colli)})
        w->setEnabled(documento);
    mostraPA();
    mostraStatoSdi();
    mostraSegnacolli();
    mostraVuoti();
    // Cleared before DS_MOVIMENTODataChange, which only sets labels and command state.
    m_caricamento = false;
    DS_MOVIMENTODataChange();
}

void TFRM_SCHEDA_003::mostraPA()
{
    const contabilita::DatiPA &p = m_scheda.datiPA;
    m_cup->setText(p.CUP);
    m_cig->setText(p.CIG);
    m_progressivo->setText(p.PROGRESSIVO_INVIO);
    // D maps to index 1 and S to index 2. Any other value, empty included, shows as immediate
    // chargeability (index 0).
    m_esigibilita->setCurrentIndex(p.ESIGIBILITAIVA == QLatin1String("D")   ? 1
                                   : p.ESIGIBILITAIVA == QLatin1String("S") ? 2
                                                                            : 0);
    m_formato->setCurrentIndex(p.FORMATOTRASMISSIONE == QLatin1String("FPR12") ? 1 : 0);
    // The PA fields are editable only when the card has a document.
    const bool documento = m_scheda.codiceDocumento() > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_cup, m_cig, m_progressivo, m_esigibilita, m_formato})
        w->setEnabled(documento);
}

void TFRM_SCHEDA_003::mostraStatoSdi()
{
    // All four buttons are reset to disabled and unstyled first. colore then enables and colours
    // only those the state calls for, and a state outside 0 to 3 leaves them all plain.
    for (QPushButton *b : {m_inviato, m_consegnato, m_scartato, m_archiviato}) {
        b->setEnabled(false);
        b->setStyleSheet(QString());
    }
    m_inviato->setText(QStringLiteral("INVIATO"));
    m_consegnato->show();
    m_scartato->show();
    m_archiviato->hide();
    const auto colore = [](QPushButton *b, const char *c) {
        b->setEnabled(true);
        b->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(c)));
    };
    switch (m_scheda.statoSdi()) {
    case 0:
        colore(m_inviato, "#c8a000");
        break;
    case 1:
        colore(m_inviato, "green");
        break;
    case 2:
        colore(m_inviato, "green");
        colore(m_consegnato, "green");
        break;
    case 3:
        colore(m_inviato, "green");
        m_inviato->setText(QStringLiteral("RINVIARE"));
        m_consegnato->hide();
        colore(m_scartato, "red");
        break;
    default:
        break;
    }
    // The archived marker shows only for a stored card (not one being created) whose ARCHIVIA_FE
    // is 1.
    if (m_scheda.CON_SCHEDA() && !m_scheda.NUOVA_IN_CORSO() && m_scheda.scheda.ARCHIVIA_FE == 1) {
        m_archiviato->show();
        colore(m_archiviato, "navy");
    }
    // the receipt of the exchange system, when the document has one linked
    m_sdi->setText(m_scheda.IDENTIFICATIVO_SDI);
    m_consegnatoIl->setText(m_scheda.DATA_CONSEGNA_SDI.isValid()
                                ? m_scheda.DATA_CONSEGNA_SDI.toString(QStringLiteral("dd/MM/yyyy"))
                                : QString());
    m_pannelloRicevuta->setVisible(!m_scheda.IDENTIFICATIVO_SDI.isEmpty() ||
                                   m_scheda.DATA_CONSEGNA_SDI.isValid());
}

void TFRM_SCHEDA_003::DS_MOVIMENTODataChange()
{
    const bool riga = m_scheda.CON_SCHEDA();
    // The party kind comes from the card's CLI_FOR when a row exists, otherwise from m_scheda's
    // kind. C shows CLIENTE, F shows FORNITORE, and anything else shows nothing.
    const QString cliFor = riga ? m_scheda.scheda.CLI_FOR : m_scheda.tipoAnagrafica;
    m_tipoAnagrafica->setText(cliFor == QLatin1String("C")   ? QStringLiteral("CLIENTE")
                              : cliFor == QLatin1String("F") ? QStringLiteral("FORNITORE")
                                                             : QString());
    if (riga) {
        const SCH_SCHEDARIO s = m_scheda.RECORD_SCHEDA();
        const int documento = s.COD_DOCUMENTO;
        const double riportato = documenti::CALCOLA_ARROTONDAMENTO_RIPORTATO(
            documento, m_scheda.anagrafica.FLAG_ARROTONDAMENTO, s.IMPORTO_ARROTONDAMENTO);
        // Example: a taxable amount of 100.00, VAT of 22.00 and a carried rounding of 0.40 give
        // 122.40, right-justified to 12 characters.
        m_totaleComplessivo->setText(
            formattaConMaschera(FORMATO_IMPORTI, s.TOTALE_IMPONIBILE + s.TOTALE_IVA + riportato)
                .rightJustified(12));
        m_arrotondamentoPrecedente->setText(
            m_scheda.anagrafica.FLAG_ARROTONDAMENTO == 1
                ? formattaConMaschera(FORMATO_IMPORTI, documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(documento))
                : QString());
        m_totaleDocumento->setText(formattaConMaschera(
            FORMATO_IMPORTI,
            documenti::CALCOLA_TOTALE_SCHEDARIO(s, m_scheda.anagrafica.FLAG_ARROTONDAMENTO)));
    }
    aggiornaComandi();
}

void TFRM_SCHEDA_003::aggiornaComandi()
{
    const bool riga = m_scheda.CON_SCHEDA();
    const int documento = m_scheda.codiceDocumento();
    const int tipo = riga ? m_scheda.scheda.COD_TIPO : 0;
    const bool blocco = riga && m_scheda.scheda.BLOCCO_IMPORTI;
    // The kind is taken from the party when it has one, falling back to the card's kind, unlike
    // DS_MOVIMENTODataChange, which prefers CLI_FOR.
    const QString cliFor =
        m_scheda.anagrafica.COD_TIPO.isEmpty() ? m_scheda.tipoAnagrafica : m_scheda.anagrafica.COD_TIPO;
    const bool conDocumento = documento > 0;
    m_ristampa->setVisible(conDocumento);
    // Re-editing and analysis are offered for any document type except 5 and 15.
    m_riedita->setVisible(conDocumento && tipo != 5 && tipo != 15);
    m_analisi->setVisible(conDocumento && tipo != 5 && tipo != 15);
    m_rigeneraTotali->setVisible(conDocumento && !blocco);
    // Hidden only for a supplier card whose amounts are locked.
    m_rigeneraScadenze->setVisible(!(cliFor == QLatin1String("F") && blocco));
    m_pannelloSdi->setVisible(cliFor == QLatin1String("C"));
    m_esportaPa->setVisible(cliFor == QLatin1String("C") && conDocumento &&
                            static_cast<bool>(SERVIZI().esportaFatturaElettronica));
    // This method only hides the PDF command, for suppliers. Showing it is left to
    // adattaAllInstallazione.
    if (cliFor == QLatin1String("F"))
        m_pdf->hide();
    m_sollecito->setVisible(variante(VarianteScheda::Sollecito) && cliFor == QLatin1String("F"));
    m_riepilogo->setVisible(variante(VarianteScheda::RiepilogoDifferita) && tipo == 5 &&
                            !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_002.exe")).isEmpty());
    m_notaDocumento->setVisible(conDocumento);
    // linking: earlier invoices of an invoice or credit note, delivery notes of a deferred one
    m_ddtCollega->setVisible(conDocumento && (tipo == 4 || tipo == 5 || tipo == 15));
    m_ddtCollega->setText(tipo == 4 ? QStringLiteral("Rif. Fatture") : QStringLiteral("Ddt Collegati"));
    m_fattureCollegate->setVisible(conDocumento && tipo == 1);
    m_magazzino->setVisible(conDocumento);
    m_applica->setEnabled(conDocumento);
    // Deletion is blocked while the card is in edit.
    m_elimina->setEnabled(riga && !m_scheda.IN_MODIFICA());
    // The due-dates window needs a stored card code.
    m_scadenziario->setEnabled(m_scheda.codiceScheda() > 0);
}

bool TFRM_SCHEDA_003::lascia()
{
    // Nothing pending counts as leaving. Otherwise the user is asked; the save choice succeeds
    // only if SalvaClick ran without error and left edit mode, and the discard choice runs
    // AnnullaClick.
    return !m_scheda.IN_MODIFICA() ||
           LASCIA_MODIFICHE(
               [this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }) && !m_scheda.IN_MODIFICA(); },
               [this] { AnnullaClick(); });
}

// Every close (accept, reject, Esc) passes through here, and a false result from the checks keeps
// the dialog open.
void TFRM_SCHEDA_003::done(int risultato)
{
    // A save left in doubt is settled first, whatever is asked after.
    const Chiusura c = m_scheda.salvataggioInDubbio() ? chiudendoInDubbio() : Chiusura::Chiedi;
    // With no save in doubt, the flag is reset, so a later doubt starts again from the checking
    // branch.
    if (!m_scheda.salvataggioInDubbio())
        m_esitoNonNoto = false;
    if (c == Chiusura::Resta || (c == Chiusura::Chiedi && !lascia()))
        return;
    QDialog::done(risultato);
}

// On the first close, the typed fields are read and ACCERTA_IN_DUBBIO tries to settle the outcome.
// Reading happens inside the protected block, so a refused number also counts as not settled.
TFRM_SCHEDA_003::Chiusura TFRM_SCHEDA_003::chiudendoInDubbio()
{
    if (m_esitoNonNoto) {
        // Closed again while the outcome is still not known: closed, saying how to check it.
        NOTIFICA().information(
            messaggioChiusoSenzaEsito(QStringLiteral("della scheda"), m_scheda.pagamentoInDubbio(),
                                      QStringLiteral("riaprire la scheda per controllarla.")));
        // The doubt is forgotten and the edits dropped before closing, so the card is reopened
        // from the store next time.
        m_scheda.dimenticaInDubbio();
        m_scheda.ANNULLA();
        return Chiusura::Chiudi;
    }
    std::optional<Accertato> esito;
    const bool accertato = ESEGUI_PROTETTO([&] {
        leggiCampi();
        esito = m_scheda.ACCERTA_IN_DUBBIO();
    });
    // The posting code is copied back whether or not the outcome was settled.
    CODICE_PRIMANOTA = m_scheda.CODICE_PRIMANOTA;
    mostraScheda();
    if (!accertato) {
        // Not known yet (said): the window stays.
        m_esitoNonNoto = m_scheda.salvataggioInDubbio();
        return Chiusura::Resta;
    }
    // A settled outcome other than NonSalvato falls back to the normal question in lascia.
    if (*esito != Accertato::NonSalvato)
        return Chiusura::Chiedi;
    // Everything typed is still to be saved: "No" drops it, and says so.
    return LASCIA_NON_REGISTRATO(
               [this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }) && !m_scheda.IN_MODIFICA(); },
               [this] { AnnullaClick(); })
               ? Chiusura::Chiudi
               : Chiusura::Resta;
}

void TFRM_SCHEDA_003::entraInModifica()
{
    // Ignored during refills. Otherwise m_scheda enters edit, and the commands are refreshed so
    // that, for example, delete is disabled.
    if (m_caricamento)
        return;
    ESEGUI_PROTETTO([this] {
        m_scheda.MODIFICA();
        aggiornaComandi();
    });
}

void TFRM_SCHEDA_003::leggiScheda()
{
    // Reading can throw on a refused number. leggiCampi then restores the card as it was.
    contabilita::Scheda &m = m_scheda.scheda;
    m.DESCRIZIONE = m_descrizione->text();
    // An empty selection stores 0. The same rule applies to the payment and the agent below.
    m.COD_TIPO = m_tipo->currentText().isEmpty() ? 0 : m_tipo->currentData(RUOLO_CODICE).toInt();
    m.NUM_MOVIMENTO = m_numero->text();
    m.DATA_MOVIMENTO = m_data->date();
    m.TOTALE_IMPONIBILE = leggiCampo(m_imponibile, 0);
    m.TOTALE_IVA = leggiCampo(m_iva, 0);
    if (m_pannelloArrotondamento->isVisible())
        m.IMPORTO_ARROTONDAMENTO = leggiCampo(m_arrotondamento, 0);
    m.NOTA = m_nota->toPlainText();
    m.RA_IMPORTO = leggiCampo(m_ritenuta, 0);
    m.RA_PERC = leggiCampo(m_ritenutaPerc, 0);
    m.COD_PAGAMENTO =
        m_pagamento->currentText().isEmpty() ? 0 : m_pagamento->currentData(RUOLO_CODICE).toInt();
    // The bank is read only when one is chosen. The account is taken from the IBAN text and
    // replaces the stored one only when it is non-empty.
    if (!m_banca->currentText().isEmpty()) {
        m.COD_BANCA_PRESENTAZIONE = m_banca->currentData(RUOLO_CODICE).toInt();
        const QString conto = contabilita::CONTO_DA_IBAN(m_banca->currentText());
        if (!conto.isEmpty())
            m.CC_BANCA_PRESENTAZIONE = conto;
    }
    if (IMPOSTAZIONI.CENTRICOSTO == QLatin1String("S") && !m_centroCosto->currentText().isEmpty())
        m.COD_CENTROCOSTO = m_centroCosto->currentData(RUOLO_CODICE).toString();
    m.BLOCCO_IMPORTI = m_blocco->isChecked();
    m.PAGATO = m_pagato->isChecked();
    // Avere stores 1, Dare stores 3, and neither stores 0.
    m.DAREAVERE = m_avere->isChecked() ? 1 : m_dare->isChecked() ? 3 : 0;
    if (m_pannelloProtocollo->isVisible()) {
        // An empty protocol field gives 0 through value_or. leggiCampoIntero gets the caption so
        // that a refusal can name the field.
        m.PROTOCOLLO = leggiCampoIntero(m_protocollo->text(), QStringLiteral("Protocollo")).value_or(0);
        m.PROTOCOLLO_DATA = m_protocolloData->date();
    }
    m.AGENTE = m_agente->currentText().isEmpty() ? 0 : m_agente->currentData(RUOLO_CODICE).toInt();
    m.RICEVIMENTO_DATA = m_ricevimento->date();
    // isVisibleTo(this) tests the panel's own visibility, set by the Vuoti variant, whichever tab
    // is current.
    if (m_pannelloVuoti->isVisibleTo(this)) {
        m.V_CAUZIONE = leggiCampo(m_cauzione, 0);
        m.V_RESO = leggiCampo(m_reso, 0);
    }
}

void TFRM_SCHEDA_003::leggiDocumento()
{
    // Without a document these fields are disabled and are not copied.
    if (!m_scheda.CON_DOCUMENTO())
        return;
    documenti::TestataDocumento &m = m_scheda.documento;
    m.SP_INCASSO = leggiCampo(m_speseIncasso, 0);
    m.SP_BOLLI = leggiCampo(m_speseBolli, 0);
    m.SP_VARIE = leggiCampo(m_speseVarie, 0);
    m.SP_VARIE_DESCR = m_speseVarieDescr->text();
    m.SCONTO_INCONDIZIONATO = leggiCampo(m_sconto, 0);
    m.SP_TRASPORTO = leggiCampo(m_trasporto, 0);
    m.SP_TRASPORTO_IVA = m_trasportoIva->isChecked();
    m.CAUS_TRASP = m_causale->text();
    m.N_COLLI = leggiCampoIntero(m_colli->text(), QStringLiteral("Numero Colli")).value_or(0);
}

void TFRM_SCHEDA_003::NuovoClick()
{
    if (!lascia())
        return;
    m_scheda.NUOVA();
    mostraScheda();
}

void TFRM_SCHEDA_003::AnnullaClick()
{
    m_scheda.ANNULLA();
    if (m_scheda.codiceScheda() > 0)
        m_scheda.APRI_SCHEDA_CONTABILE(m_scheda.codiceScheda(), false);
    mostraScheda();
}

void TFRM_SCHEDA_003::leggiCampi()
{
    // typed numbers are read first: a refusal names the field and changes nothing
    const contabilita::Scheda prima = m_scheda.scheda;
    const documenti::TestataDocumento documentoPrima = m_scheda.documento;
    try {
        leggiScheda();
        leggiDocumento();
    } catch (...) {
        m_scheda.scheda = prima;
        m_scheda.documento = documentoPrima;
        throw;
    }
    contabilita::DatiPA &p = m_scheda.datiPA;
    p.CUP = m_cup->text();
    p.CIG = m_cig->text();
    p.PROGRESSIVO_INVIO = m_progressivo->text();
    // An index outside the three codes stores I.
    p.ESIGIBILITAIVA = QStringList{QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("S")}.value(
        m_esigibilita->currentIndex(), QStringLiteral("I"));
    p.FORMATOTRASMISSIONE =
        m_formato->currentIndex() == 0 ? QStringLiteral("FPA12") : QStringLiteral("FPR12");
    m_scheda.agente.PERCENTUALE = leggiCampo(m_percAgente, 0);
    m_scheda.agente.PAGATO = m_agentePagato->isChecked();
}

void TFRM_SCHEDA_003::SalvaClick()
{
    // A refused field throws here, before anything is saved. The caller's protection reports it.
    leggiCampi();
    try {
        m_scheda.SALVA();
    } catch (const db::DbError &e) {
        // On a conflict the form is repainted from m_scheda. If the agent was loaded, its fields
        // are refilled too, since mostraScheda does not fill them. The error is then rethrown for
        // the caller to report.
        if (e.isConflict()) {
            mostraScheda();
            if (m_agentePreparato) {
                m_caricamento = true;
                mostraCampo(m_percAgente, m_scheda.agente.PERCENTUALE, 0, 2);
                m_agentePagato->setChecked(m_scheda.agente.PAGATO);
                m_caricamento = false;
            }
        }
        throw;
    }
    // The public posting code is kept in step with m_scheda after each successful save.
    CODICE_PRIMANOTA = m_scheda.CODICE_PRIMANOTA;
    mostraScheda();
}

void TFRM_SCHEDA_003::PSB_STAMPAClick()
{
    const int documento = m_scheda.codiceDocumento();
    if (documento < 1)
        return;
    const int tipo = m_scheda.scheda.COD_TIPO;
    // Under the AcquistiNonRistampati variant, supplier cards of types 1, 3 and 4 are not
    // reprinted.
    if (variante(VarianteScheda::AcquistiNonRistampati) && m_scheda.tipoAnagrafica == QLatin1String("F") &&
        (tipo == 1 || tipo == 3 || tipo == 4))
        return;
    ESEGUI_STAMPA_DOCUMENTO(documento, 1, -1, QStringLiteral("N"));
}

void TFRM_SCHEDA_003::RieditaClick()
{
    const int tipo = m_scheda.scheda.COD_TIPO;
    const int documento = m_scheda.codiceDocumento();
    // Only documents of types 1, 3, 4, 6, 21 and 31 can be re-edited.
    if (documento < 1 || !QList<int>{1, 3, 4, 6, 21, 31}.contains(tipo))
        return;
    auto *editor = new TFRM_001_DOCUMENTO(m_scheda.anagrafica.CODICE);
    // The editor has no parent and deletes itself on close. That is why closing it is enough when
    // APRI_DOCUMENTO fails.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->FLAG_MODIFICA = 1;
    editor->TIPO_DOCUMENTO = tipo;
    if (!editor->APRI_DOCUMENTO(documento)) {
        editor->close();
        return;
    }
    editor->CARICA_RIGHE_DOCUMENTO(documento); // none: the header's costs alone
    // the document saved there: this card as stored now, with what was typed here kept
    connect(editor, &TFRM_001_DOCUMENTO::salvato, this, [this] {
        ESEGUI_PROTETTO([this] {
            // Fields typed here are copied first, so they survive RILEGGI. The repaint runs even
            // if that copy was refused.
            if (m_scheda.IN_MODIFICA())
                leggiCampi();
            m_scheda.RILEGGI();
        });
        mostraScheda();
    });
    // The card is modal: an editor beside it would stay blocked until the card closed.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
}

void TFRM_SCHEDA_003::abcPicSpeedBtn2Click()
{
    TFRM_SCHEDA_004 s(this);
    s.DAREAVERE_SCADENZE = m_scheda.scheda.DAREAVERE;
    // The TB_ANAGRAFICA table is used under the ScadenzeDellAnagrafica variant, TB_SCHEDARIO
    // otherwise.
    s.TABELLA_SCADENZE = variante(VarianteScheda::ScadenzeDellAnagrafica) ? QStringLiteral("TB_ANAGRAFICA")
                                                                          : QStringLiteral("TB_SCHEDARIO");
    s.CODICE_SCHEDA_SCADENZE = m_scheda.codiceScheda();
    s.DITTA_SCADENZE = IMPOSTAZIONI.CODICEDITTA;
    s.ANAGRAFICA_SCADENZE = m_scheda.anagrafica.CODICE;
    s.DATA_SCADENZE = m_scheda.scheda.RICEVIMENTO_DATA;
    s.CARICA_SCADENZE();
    s.exec();
    // The card is reopened after the window closes only when it is not in edit, so typed changes
    // are not overwritten.
    if (!m_scheda.IN_MODIFICA()) {
        m_scheda.APRI_SCHEDA_CONTABILE(m_scheda.codiceScheda(), false);
        mostraScheda();
    }
}

void TFRM_SCHEDA_003::RIGEN_SCADENZEClick()
{
    // No repaint follows. The regeneration's messages come from m_scheda.
    m_scheda.RIGENERA_SCADENZE();
}

void TFRM_SCHEDA_003::abcPicSpeedBtn6Click()
{
    // The busy cursor covers both the regeneration and the reopening of the card.
    CursoreAttesa attesa;
    m_scheda.RIGENERA_TOTALI();
    m_scheda.APRI_SCHEDA_CONTABILE(m_scheda.codiceScheda(), false);
    mostraScheda();
}

void TFRM_SCHEDA_003::PSB_RIEPDIFFClick()
{
    ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_002.exe"),
                              {QString::number(m_scheda.codiceDocumento())});
}

void TFRM_SCHEDA_003::SB_SUDDIVISIONEClick()
{
    if (OPZIONI_GENERALI.ATTIVAZIONE_CONTABILITA == 1) {
        // With accounting active, the accounting detail is generated from the card's record before
        // the sibling program opens it.
        contabilita::GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(m_scheda.RECORD_SCHEDA());
    }
    ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_MODULO_003.exe"),
                              {QString::number(m_scheda.codiceScheda())});
}

void TFRM_SCHEDA_003::BottoneCercaClick()
{
    int codice = 0;
    QString tipo;
    const QString tipoScheda = m_scheda.tipoAnagrafica;
    if (ricercaAnagrafica) {
        if (!ricercaAnagrafica(this, m_nominativo->text(), tipoScheda, codice, tipo))
            return;
    } else {
        TFRM_RICVELOCEANAGR r(this);
        // The built-in search is pre-filled with the typed text only while the card has no party
        // yet.
        r.TESTO_RICERCA = m_scheda.anagrafica.CODICE > 0 ? QString() : m_nominativo->text();
        r.TIPO_ANAGRAFICA = tipoScheda;
        r.exec();
        if (r.CODICE_SCELTO < 1)
            return;
        codice = r.CODICE_SCELTO;
        tipo = r.ANAGRAFICA_SCELTA.COD_TIPO;
    }
    if (codice < 1)
        return;
    // Typed card fields are copied before the party changes, so the repaint keeps them. A refused
    // number throws here and the party stays unchanged.
    if (m_scheda.IN_MODIFICA())
        leggiScheda();
    m_scheda.CAMBIA_ANAGRAFICA(codice, tipo);
    mostraScheda();
}

void TFRM_SCHEDA_003::SpeedButton1Click()
{
    if (!NOTIFICA().confirm(contabilita::DOMANDA_ELIMINA_SCHEDA))
        return;
    // The fields are swapped for the memo while deletion runs. If deletion fails they come back
    // and the error is rethrown; on success the report is shown and the dialog is accepted.
    m_campi->hide();
    m_memo->clear();
    m_memo->show();
    QStringList memo;
    {
        CursoreAttesa attesa;
        try {
            memo = m_scheda.ELIMINA_SCHEDA();
        } catch (...) {
            m_memo->hide();
            m_campi->show();
            throw;
        }
    }
    m_memo->setPlainText(memo.join(QLatin1Char('\n')));
    accept();
}

void TFRM_SCHEDA_003::SB_PDFClick()
{
    const int documento = m_scheda.codiceDocumento();
    if (documento < 1)
        return;
    const int tipo = m_scheda.scheda.COD_TIPO;
    const QString indirizzo = m_scheda.anagrafica.E_MAIL.trimmed();
    // Sending by mail is offered only when the party has an address.
    const bool mail = !indirizzo.isEmpty() && NOTIFICA().confirm(contabilita::DOMANDA_INVIO_MAIL);
    const bool stampato = QList<int>{1, 3, 4, 5, 21, 31}.contains(tipo);
    // Only types 1, 3, 4, 5, 21 and 31 are printed. Choosing mail for another type warns, and
    // without mail such a type simply returns.
    if (mail && !stampato) {
        NOTIFICA().warning(contabilita::MSG_MAIL_TIPO_NON_STAMPATO);
        return;
    }
    if (!stampato)
        return;
    const QString pdf = mail ? m_scheda.NOME_PDF_MAIL() : QString();
    if (mail)
        IMPOSTA_FILE_PDF(pdf);
    const bool ok =
        ESEGUI_STAMPA_DOCUMENTO(documento, 1, IMPOSTAZIONI.STAMPANTE_PDF.toInt(), QStringLiteral("S"));
    if (!mail)
        return;
    // The PDF name is cleared right after printing, so later prints do not write to it.
    IMPOSTA_FILE_PDF(QString());
    // the request names a PDF that exists, or none is written
    if (!ok || !QFile::exists(pdf)) {
        NOTIFICA().warning(contabilita::MSG_MAIL_NON_STAMPATO);
        return;
    }
    INVIA_PDF_PER_MAIL(indirizzo, pdf, QStringLiteral("Trasmissione Fattura"), m_scheda.TESTO_MAIL());
}

void TFRM_SCHEDA_003::SB_STATO_INVIATAClick()
{
    const int stato = m_scheda.statoSdi();
    // Resending is offered only for states 1 to 3. State 0 leaves the button enabled, but a click
    // does nothing.
    if (stato < 1 || stato > 3)
        return;
    if (!NOTIFICA().confirm(contabilita::DOMANDA_REINVIO_SDI))
        return;
    m_scheda.REINVIA_SDI();
    m_scartato->hide();
    mostraPA();
}

void TFRM_SCHEDA_003::SB_SOLLECITOClick()
{
    if (!NOTIFICA().confirm(contabilita::DOMANDA_SOLLECITO))
        return;
    QString indirizzo = m_scheda.anagrafica.E_MAIL;
    // The address is pre-filled from the party and may be edited. Cancelling stops the reminder.
    if (!NOTIFICA().input(QStringLiteral("Email "), QStringLiteral("Email di spedizione"), indirizzo))
        return;
    const QStringList lettera = m_scheda.TESTO_SOLLECITO(GENERA_NUMERO_CASUALE(19899));
    QString cartella = IMPOSTAZIONI.DIR_TRASFERIMENTO;
    // A separator is added when the folder lacks one. The request file is named after today's date
    // as yyyyMMdd, so two reminders on the same day write the same file.
    if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/')) && !cartella.endsWith(QLatin1Char('\\')))
        cartella += QLatin1Char('/');
    const QString richiesta = cartella + QStringLiteral("DOCUMENTO_") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".TXT");
    SCRIVI_RICHIESTA_MAIL(indirizzo.trimmed(), richiesta, {}, QStringLiteral("SOLLECITO PAGAMENTI"), lettera);
    ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_BATCH_MAIL.exe"));
    // The request file is removed after a 250 ms pause that follows the launch of the mail
    // program.
    QThread::msleep(250);
    QFile::remove(richiesta);
}

void TFRM_SCHEDA_003::SB_REGISTRAClick()
{
    TFRM_REGISTRA_PAGAMENTI p(this);
    p.DOCUMENTO_PAGAMENTI = m_scheda.codiceDocumento();
    p.SCHEDA_PAGAMENTI = m_scheda.codiceScheda();
    p.ANAGRAFICA_PAGAMENTI = m_scheda.anagrafica;
    p.TABELLA_PAGAMENTI = QStringLiteral("TB_SCHEDARIO");
    p.exec();
}

void TFRM_SCHEDA_003::SB_ESPORTA_PAClick()
{
    // Does nothing when the installation provides no export service. The attachments command below
    // behaves the same way.
    if (SERVIZI().esportaFatturaElettronica)
        SERVIZI().esportaFatturaElettronica(this, m_scheda.codiceDocumento());
}

void TFRM_SCHEDA_003::S_ELENCO_DOCClick()
{
    if (SERVIZI().mostraAllegati)
        SERVIZI().mostraAllegati(this, m_scheda.codiceDocumento(), m_scheda.codiceScheda(),
                                 m_scheda.anagrafica);
}

void TFRM_SCHEDA_003::SB_NOTADOCUMENTOClick()
{
    // The note window has no parent and deletes itself on close.
    auto *nota = new TFRM_NOTADOCUMENTOANAGR(nullptr);
    nota->setAttribute(Qt::WA_DeleteOnClose);
    nota->COD_ANAGRAFICA = m_scheda.anagrafica.CODICE;
    nota->COD_DOCUMENTO = m_scheda.codiceDocumento();
    nota->APRI_NOTA();
    nota->show();
}

void TFRM_SCHEDA_003::abcPicSpeedBtn1Click()
{
    TFRM_AnalisiFattura a(this);
    a.DOCUMENTO_ANALISI = m_scheda.codiceDocumento();
    a.CONDIZIONE_ANALISI.clear();
    a.exec();
}

void TFRM_SCHEDA_003::abcPicSpeedBtn4Click()
{
    // Applica is a save, and only for a card with a document. aggiornaComandi enables it on the
    // same condition.
    if (m_scheda.codiceDocumento() < 1)
        return;
    SalvaClick();
}

void TFRM_SCHEDA_003::DdtCollegaClick()
{
    const int documento = m_scheda.codiceDocumento();
    if (documento < 1)
        return;
    const int tipo = m_scheda.scheda.COD_TIPO;
    {
        // The dialog is scoped, so it is gone before AnnullaClick reloads the card. Unsaved edits
        // are dropped, and the linking's stored result is shown.
        TFRM_COLLEGADDT c(this);
        c.COD_DOCUMENTO = documento;
        c.TIPO_DOCUMENTO = tipo;
        // a deferred invoice relinked is posted again into this card
        c.contabilizza = [](int fattura) {
            contabilita::Quadrature q;
            q.DOCUMENTO_ESISTENTE = true;
            q.CODICE_DOCUMENTO = fattura;
            q.QUADRA_DOCUMENTO(documenti::tipo::FATTURA_DIFFERITA);
        };
        // The dialog opens only when CARICA_DOCUMENTI_DA_COLLEGARE reports something to link.
        if (c.CARICA_DOCUMENTI_DA_COLLEGARE(m_scheda.anagrafica.CODICE, 1))
            c.exec();
    }
    AnnullaClick();
}

void TFRM_SCHEDA_003::SB_FATTURE_COLLEGATEClick()
{
    // The same linking dialog. The card's type decides what it links.
    DdtCollegaClick();
}

void TFRM_SCHEDA_003::SB_QUADRAMAGAZZINOClick()
{
    const int documento = m_scheda.codiceDocumento();
    if (documento > 0)
        APRI_ELENCO_PRODOTTI_DOCUMENTO(documento, this);
}

void TFRM_SCHEDA_003::mostraSegnacolli()
{
    // Read only under the Segnacolli variant. The memo and its delete button show only when there
    // are lines.
    const QStringList righe =
        variante(VarianteScheda::Segnacolli) ? m_scheda.ELENCO_SEGNACOLLI() : QStringList();
    m_segnacolli->setPlainText(righe.join(QLatin1Char('\n')));
    m_segnacolli->setVisible(!righe.isEmpty());
    m_cancellaSegnacolli->setVisible(!righe.isEmpty());
}

void TFRM_SCHEDA_003::abcPicSpeedBtn5Click()
{
    // The memo and the button are hidden right after the parcels are deleted, with no re-read.
    m_scheda.CANCELLA_SEGNACOLLI();
    m_segnacolli->clear();
    m_segnacolli->hide();
    m_cancellaSegnacolli->hide();
}

void TFRM_SCHEDA_003::mostraVuoti()
{
    // The containers flag can be toggled only with a document. Its checked state always comes from
    // the stored flag.
    const bool documento = m_scheda.codiceDocumento() > 0;
    m_flagVuoti->setEnabled(documento);
    m_flagVuoti->setChecked(m_scheda.VUOTI());
}

void TFRM_SCHEDA_003::SB_FLAG_STATO_02Click()
{
    m_scheda.CAMBIA_VUOTI();
}

void TFRM_SCHEDA_003::TabAvanzateShow()
{
    // The agent is loaded once per dialog. It needs both a document and a stored card.
    if (m_agentePreparato || m_scheda.codiceDocumento() < 1 || m_scheda.codiceScheda() < 1)
        return;
    m_agentePreparato = true;
    // The agent comes from the combo's current selection, with code 0 when it is empty.
    const int agente = m_agente->currentText().isEmpty() ? 0 : m_agente->currentData(RUOLO_CODICE).toInt();
    m_scheda.PREPARA_AGENTE(agente);
    m_caricamento = true;
    mostraCampo(m_percAgente, m_scheda.agente.PERCENTUALE, 0, 2);
    m_agentePagato->setChecked(m_scheda.agente.PAGATO);
    m_caricamento = false;
}

void TFRM_SCHEDA_003::TabPAShow()
{
    // The references are reloaded each time the page is shown. UniqueConnection keeps repeated
    // showings from adding the row handler again.
    m_scheda.APRI_RIFERIMENTI();
    m_modelloRiferimenti->collega(m_scheda.riferimenti);
    connect(
        m_riferimenti->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &i) {
            if (!i.isValid() || i.row() == m_scheda.riferimento)
                return;
            // Moving to another row drops any unsaved change to the current reference before
            // selecting the new one.
            m_scheda.ANNULLA_RIFERIMENTO();
            m_scheda.riferimento = i.row();
            mostraRiferimento();
        },
        Qt::UniqueConnection);
    mostraRiferimento();
}

void TFRM_SCHEDA_003::mostraRiferimento()
{
    m_modelloRiferimenti->segui();
    const contabilita::RiferimentoPA *r = m_scheda.riferimentoCorrente();
    const bool documento = m_scheda.codiceDocumento() > 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_tipoRiferimento, m_numeroRiferimento, m_dataRiferimento})
        w->setEnabled(r && documento);
    if (!r)
        return;
    // The grid's selection follows the current reference only when no reference is being edited
    // and the index is within the grid's rows.
    if (!m_scheda.RIFERIMENTO_IN_MODIFICA() && m_scheda.riferimento < m_modelloRiferimenti->rowCount())
        m_riferimenti->setCurrentIndex(m_modelloRiferimenti->index(m_scheda.riferimento, 0));
    const int t = m_tipoRiferimento->findData(QString::number(r->testata.COD_TIPO), RUOLO_CODICE);
    m_tipoRiferimento->setCurrentIndex(t < 0 ? 0 : t);
    m_numeroRiferimento->setText(r->testata.MOVIM_NUM);
    m_dataRiferimento->setDate(r->testata.MOVIM_DATA);
}

bool APRI_SCHEDA_CONTABILE_DOCUMENTO(int documento, QWidget *padre)
{
    // Returns false when the document has no card or the card cannot be opened. Otherwise it
    // returns true once the modal dialog has closed.
    const int scheda = contabilita::SCHEDA_DEL_DOCUMENTO(documento);
    if (scheda < 1)
        return false;
    TFRM_SCHEDA_003 f(padre);
    if (!f.APRI_SCHEDA_CONTABILE(scheda, false))
        return false;
    f.exec();
    return true;
}
