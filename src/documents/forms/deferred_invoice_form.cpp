/*
 * Builds a deferred invoice for one account from chosen delivery notes, in a child window of the
 * main shell. FatturaDifferita holds the document: mostraTestata copies its header into the
 * widgets and leggiTestata copies the widgets back. Every action that changes the document
 * (loading notes, toggling rivalsa or PA, saving) first calls leggiTestata so typed values survive
 * the redraw, then asks the model and redraws. APRI_FATTURA_DIFFERITA must succeed before the
 * window is shown; it takes the snapshot that closeEvent compares against.
 */
#include "documents/forms/deferred_invoice_form.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "core/shell/info_panels.h"
#include "core/shell/main_window.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/unsaved_input.h"
#include "documents/editor/header_lists.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/header_card.h"
#include "masterdata/forms/account_card.h"
#include "ui_deferred_invoice_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <cmath>

using documenti::DdtScelto;

namespace
{

// Amounts in the totals label are shown with two decimals.
QString importo(double v)
{
    return mostraDecimale(v, 2, true);
}

// A code missing from the list falls back to the first entry, the blank one of code 0 added in the
// constructor.
void seleziona(QComboBox *c, int codice)
{
    const int i = c->findData(codice);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

TFRM_002_DOCUMENTO::TFRM_002_DOCUMENTO(int anagrafica, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFRM_002_DOCUMENTO>()),
      m_fattura(std::make_unique<documenti::FatturaDifferita>(archivio(), anagrafica))
{
    ui->setupUi(this);
    // The Utilità menu carries RichiamoDdt1, which opens the same note chooser as abcPicSpeedBtn2.
    auto *menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("Utilità"))->addAction(ui->RichiamoDdt1);
    layout()->setMenuBar(menu);
    connect(ui->RichiamoDdt1, &QAction::triggered, this, &TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click);
    QFont grande = ui->Label36->font();
    grande.setPointSize(grande.pointSize() + 2);
    ui->Label36->setFont(grande);
    connect(ui->SB_ANAGRAFICA, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::SB_ANAGRAFICAClick);

    // The header.
    const std::pair<QComboBox *, QList<documenti::Voce>> elenchi[] = {
        {ui->COD_PAGAMENTO, documenti::elencoPagamenti(archivio())},
        {ui->COD_AGENTE, documenti::elencoAnagraficheDiTipo(archivio(), QStringLiteral("A"))}};
    // Each list starts with a blank item of code 0, so an unset code shows as empty.
    for (const auto &[c, voci] : elenchi) {
        c->addItem(QString(), 0);
        for (const documenti::Voce &v : voci)
            c->addItem(v.testo, v.codice);
    }
    ui->COD_TESTOSTANDARD->addItem(QString(), 0);
    for (const documenti::VoceScheda &t : documenti::SchedaDocumento::testiStandard())
        ui->COD_TESTOSTANDARD->addItem(t.testo, t.codice);
    const std::pair<QLineEdit *, QString> spese[] = {{ui->SP_TRASPORTO, QStringLiteral("Spese di trasporto")},
                                                     {ui->SP_INCASSO, QStringLiteral("Spese di incasso")},
                                                     {ui->SP_VARIE, QStringLiteral("Spese varie")},
                                                     {ui->SP_BOLLI, QStringLiteral("Spese bolli")}};
    for (const auto &[e, nome] : spese)
        preparaCampoDecimale(e, nome);
    // Another term: the collection charges the term before put on the invoice follow it; a value
    // typed by hand stays.
    connect(ui->COD_PAGAMENTO, &QComboBox::activated, this, [this] {
        const int termine = ui->COD_PAGAMENTO->currentData().toInt();
        double mostrate = 0;
        try {
            mostrate = leggiCampo(ui->SP_INCASSO, 0);
        } catch (const ErroreConversione &) {
            return; // not a number: the save tells the user
        }
        // The 0.005 tolerance compares to half a cent: with the old term's charge at 2.00 and the
        // field showing 2.00, picking a term whose charge is 3.50 rewrites the field to 3.50,
        // while a typed 2.50 stays.
        if (termine != m_termineMostrato &&
            std::fabs(mostrate - m_fattura->speseIncassoTermine(m_termineMostrato)) < 0.005)
            mostraCampo(ui->SP_INCASSO, m_fattura->speseIncassoTermine(termine), 2, 2, true);
        // Updated even when the field is kept, so the next change compares with the term just
        // chosen.
        m_termineMostrato = termine;
    });
    // The rivalsa checkbox stays hidden unless the account has a rivalsa percentage above 0.
    ui->CheckBox1->hide();
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TFRM_002_DOCUMENTO::CheckBox1Click);
    connect(ui->CB_FATTURAZIONEPA, &QCheckBox::clicked, this, &TFRM_002_DOCUMENTO::CB_FATTURAZIONEPAClick);
    ui->PANNELLO_PA_DEFAULT->hide();

    // The chosen notes.
    using Col = griglia::Colonna<DdtScelto>;
    // Hidden integer columns with a getter only.
    const auto nascosta = [](const QString &t, std::function<QVariant(const DdtScelto &)> f) {
        return Col{t, griglia::Tipo::Intero, std::move(f)};
    };
    m_modello.impostaColonne({
        Col{QStringLiteral("Documento"), griglia::Tipo::Testo,
            [](const DdtScelto &d) { return QVariant(d.documento); }},
        Col{QStringLiteral("Q.tà"), griglia::Tipo::Quantita,
            [](const DdtScelto &d) { return QVariant(d.quantita); }},
        Col{QStringLiteral("Tot. Impon."), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.imponibile); }},
        Col{QStringLiteral("Tot. IVA"), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.iva); }},
        Col{QStringLiteral("Tot"), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.totale); }},
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.codice); }),
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.riga); }),
        Col{QStringLiteral("Stato stampa"), griglia::Tipo::Testo,
            [](const DdtScelto &d) { return QVariant(d.statoStampa()); }},
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.dettaglio); }),
        Col{QStringLiteral("Spediz."), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.trasportoIvato); }},
    });
    ui->SG_Inserisco->setModel(&m_modello);
    // Columns 5, 6 and 8 (code, row, detail) are hidden; their 0 widths below are skipped, one
    // entry per column for all 10.
    for (int c : {5, 6, 8})
        ui->SG_Inserisco->setColumnHidden(c, true);
    const int larghezze[] = {260, 36, 70, 70, 70, 0, 0, 80, 0, 80};
    for (int c = 0; c < 10; ++c)
        if (larghezze[c] > 0)
            ui->SG_Inserisco->setColumnWidth(c, larghezze[c]);
    connect(ui->SG_Inserisco, &QTableView::doubleClicked, this, &TFRM_002_DOCUMENTO::SG_InseriscoDblClick);
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click);
    connect(ui->abcNavPanel1, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::salvaClick);
    connect(ui->BottoneChiudi, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::chiudi);

    // The help text lasts for the life of the window; the destructor clears it.
    TESTO_AIUTO = QStringLiteral("[F8] : Selezione documenti da collegare ( ddt )");
    SCH_ANAGRAFICA letta;
    CREA_PANNELLO_ANAGRAFICA(anagrafica, ui->PA, letta);
    const SCH_ANAGRAFICA &a = m_fattura->anagrafica();
    if (a.PERC_RIVALSA > 0) {
        ui->Label10->setText(QStringLiteral("RIVALSA ") + mostraDecimale(a.PERC_RIVALSA, 0, 2) +
                             QStringLiteral("% :"));
        ui->CheckBox1->show();
        // APRI_FATTURA_DIFFERITA later overwrites this check with the model's rivalsa flag.
        ui->CheckBox1->setChecked(true);
    }
    // Names the VAT code configured as COD_IVA_INCASSO; if none matches, the label keeps its text
    // from the form.
    for (const documenti::VoceIva &i : documenti::elencoIva(archivio()))
        if (i.codice == IMPOSTAZIONI.COD_IVA_INCASSO)
            ui->lbl_iva_Incasso->setText(QStringLiteral("Iva sull'incasso : ") + i.descrizione);
}

TFRM_002_DOCUMENTO::~TFRM_002_DOCUMENTO()
{
    TESTO_AIUTO.clear();
}

bool TFRM_002_DOCUMENTO::APRI_FATTURA_DIFFERITA()
{
    // The document type must be set before opening, as the model reads it there.
    m_fattura->tipo = TIPO_DOCUMENTO;
    if (!m_fattura->APRI_FATTURA_DIFFERITA())
        return false;
    ui->Label36->setText(m_fattura->etichettaTipo());
    ui->CB_AUTO->setChecked(m_fattura->autoNumero);
    ui->CheckBox1->setChecked(m_fattura->rivalsa);
    // The grid starts empty; the snapshot is taken last, after the header is shown.
    m_modello.caricaRighe({});
    mostraTestata();
    m_campiLetti = campiMostrati();
    return true;
}

QStringList TFRM_002_DOCUMENTO::campiMostrati() const
{
    return CAMPI_MOSTRATI(this) + CELLE_MOSTRATE(m_modello);
}

void TFRM_002_DOCUMENTO::closeEvent(QCloseEvent *evento)
{
    // salvaClick closes the window itself through chiudi, which re-enters closeEvent; m_chiusura
    // makes that nested close skip the question. A false answer from LASCIA_MODIFICHE keeps the
    // window open.
    if (!m_chiusura && campiMostrati() != m_campiLetti) {
        m_chiusura = true; // the save closes the window itself
        const bool lascia = LASCIA_MODIFICHE([this] { return salvaClick(); });
        m_chiusura = false;
        if (!lascia) {
            evento->ignore();
            return;
        }
    }
    QWidget::closeEvent(evento);
}

void TFRM_002_DOCUMENTO::mostraTestata()
{
    const documenti::FatturaDifferita &f = *m_fattura;
    ui->MOVIM_NUM->setText(f.testata().MOVIM_NUM);
    ui->DE_MOVIMENTO->setDate(f.data);
    ui->DTP_RICEVIMENTO_FATTURA->setDate(f.ricevimento);
    seleziona(ui->COD_PAGAMENTO, f.testata().COD_PAGAMENTO);
    // Resets the term the payment handler compares against to the loaded one.
    m_termineMostrato = f.testata().COD_PAGAMENTO;
    ui->PAGAMENTO->setText(f.testata().PAGAMENTO);
    ui->PAGATO->setChecked(f.testata().PAGATO);
    seleziona(ui->COD_AGENTE, f.testata().COD_AGENTE);
    seleziona(ui->COD_TESTOSTANDARD, f.testata().COD_TESTOSTANDARD);
    ui->PORTO->setText(f.testata().PORTO);
    mostraCampo(ui->SP_TRASPORTO, f.testata().SP_TRASPORTO, 2, 2, true);
    ui->SP_TRASPORTO_IVA->setChecked(f.testata().SP_TRASPORTO_IVA);
    mostraCampo(ui->SP_INCASSO, f.testata().SP_INCASSO, 2, 2, true);
    mostraCampo(ui->SP_VARIE, f.testata().SP_VARIE, 2, 2, true);
    mostraCampo(ui->SP_BOLLI, f.testata().SP_BOLLI, 2, 2, true);
    ui->CB_FATTURAZIONEPA->setChecked(f.testata().FLAG_PA == 1);
    // Blank while no note is chosen.
    ui->LBL_TOTALE->setText(
        f.ddt.isEmpty() ? QString() : QStringLiteral("Totale documenti : ") + importo(f.totaleScelti));
}

bool TFRM_002_DOCUMENTO::leggiTestata()
{
    documenti::FatturaDifferita &f = *m_fattura;
    try {
        // The four charges are stored only after all four parse, so a conversion error leaves them
        // and the dates unchanged and reads none of the other fields.
        const double trasporto = leggiCampo(ui->SP_TRASPORTO, 0);
        const double incasso = leggiCampo(ui->SP_INCASSO, 0);
        const double varie = leggiCampo(ui->SP_VARIE, 0);
        const double bolli = leggiCampo(ui->SP_BOLLI, 0);
        f.testata().SP_TRASPORTO = trasporto;
        f.testata().SP_INCASSO = incasso;
        f.testata().SP_VARIE = varie;
        f.testata().SP_BOLLI = bolli;
        f.data = ui->DE_MOVIMENTO->date();
        f.ricevimento = ui->DTP_RICEVIMENTO_FATTURA->date();
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return false;
    }
    f.testata().MOVIM_NUM = ui->MOVIM_NUM->text().trimmed();
    f.autoNumero = ui->CB_AUTO->isChecked();
    f.testata().COD_PAGAMENTO = ui->COD_PAGAMENTO->currentData().toInt();
    f.testata().PAGAMENTO = ui->PAGAMENTO->text();
    f.testata().PAGATO = ui->PAGATO->isChecked() ? 1 : 0;
    f.testata().COD_AGENTE = ui->COD_AGENTE->currentData().toInt();
    f.testata().COD_TESTOSTANDARD = ui->COD_TESTOSTANDARD->currentData().toInt();
    f.testata().PORTO = ui->PORTO->text();
    f.testata().SP_TRASPORTO_IVA = ui->SP_TRASPORTO_IVA->isChecked() ? 1 : 0;
    f.rivalsa = ui->CheckBox1->isChecked();
    return true;
}

void TFRM_002_DOCUMENTO::CARICA_DDT_SELEZIONATI(const QList<int> &documenti)
{
    // The typed header is read first because mostraTestata rewrites every field from the model; if
    // it fails, no note is loaded.
    if (!leggiTestata())
        return;
    m_fattura->CARICA_DDT_SELEZIONATI(documenti);
    m_modello.caricaRighe(m_fattura->ddt);
    mostraTestata();
}

void TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click()
{
    TFRM_COLLEGADDT collega(this);
    collega.COD_DOCUMENTO = 0;
    collega.TIPO_DOCUMENTO = m_fattura->tipo;
    collega.MODO = 0;
    collega.ElencoDocumenti.clear();
    // When the candidate notes cannot be loaded no chooser opens; an empty ElencoDocumenti after
    // exec means nothing was chosen.
    if (!collega.CARICA_DOCUMENTI_DA_COLLEGARE(m_fattura->anagrafica().CODICE, 0))
        return;
    collega.exec();
    if (!collega.ElencoDocumenti.isEmpty())
        CARICA_DDT_SELEZIONATI(collega.ElencoDocumenti);
}

void TFRM_002_DOCUMENTO::SG_InseriscoDblClick()
{
    const int r = ui->SG_Inserisco->currentIndex().row();
    // A row of -1 (no current cell) or past the loaded notes is ignored; only the changed row is
    // redrawn.
    if (r < 0 || r >= m_fattura->ddt.size())
        return;
    m_fattura->cambiaDettaglio(r);
    m_modello.cambia(r, m_fattura->ddt.at(r));
}

void TFRM_002_DOCUMENTO::SB_ANAGRAFICAClick()
{
    TFRM_SCHEDA_002 scheda(this);
    // The account card opens modally only when APRI_ANAGRAFICA succeeds.
    if (scheda.APRI_ANAGRAFICA(m_fattura->anagrafica().CODICE, 0, m_fattura->anagrafica().COD_TIPO, false))
        scheda.exec();
}

void TFRM_002_DOCUMENTO::CB_FATTURAZIONEPAClick()
{
    if (!leggiTestata())
        return;
    const bool attiva = ui->CB_FATTURAZIONEPA->isChecked();
    // impostaPA may change the automatic numbering, so the checkbox is refreshed from the model.
    m_fattura->impostaPA(attiva);
    ui->CB_AUTO->setChecked(m_fattura->autoNumero);
    ui->PANNELLO_PA_DEFAULT->setVisible(attiva);
    ui->LBL_CIG->setText(attiva ? QStringLiteral("CIG : ") + m_fattura->pa.CIG : QString());
    mostraTestata();
}

void TFRM_002_DOCUMENTO::CheckBox1Click()
{
    if (!leggiTestata())
        return;
    // With notes already loaded, the same codes are reloaded so their totals follow the rivalsa
    // flag just read by leggiTestata.
    if (ui->CheckBox1->isChecked() && !m_fattura->ddt.isEmpty()) {
        QList<int> codici;
        for (const DdtScelto &d : m_fattura->ddt)
            codici << d.codice;
        m_fattura->CARICA_DDT_SELEZIONATI(codici);
        m_modello.caricaRighe(m_fattura->ddt);
    }
    mostraTestata();
}

void TFRM_002_DOCUMENTO::chiudi()
{
    CHIUDI_FIGLIA(this);
}

bool TFRM_002_DOCUMENTO::salvaClick()
{
    if (!leggiTestata())
        return false;
    const documenti::EsitoFatturaDifferita e = m_fattura->salva();
    // The status label is updated even when the save fails.
    ui->LBL_STATO->setText(e.stato);
    if (!e.salvato) {
        NOTIFICA().warning(e.messaggio);
        return false;
    }
    if (!e.stato.isEmpty())
        NOTIFICA().information(e.stato);
    for (const QString &avviso : e.cascata.avvisi)
        NOTIFICA().warning(avviso);
    // The snapshot is refreshed before chiudi, so closeEvent finds nothing changed; the bool
    // result lets LASCIA_MODIFICHE learn whether the save went through.
    m_campiLetti = campiMostrati(); // stored: nothing left to ask about
    chiudi();
    return true;
}

void APRI_FATTURA_DIFFERITA_FINESTRA(int tipo)
{
    // The window deletes itself on close; if opening fails it is deleted here before ever being
    // shown.
    auto *f = new TFRM_002_DOCUMENTO(ANAGRAFICA_CORRENTE.CODICE);
    f->setAttribute(Qt::WA_DeleteOnClose, true);
    f->TIPO_DOCUMENTO = tipo;
    if (!f->APRI_FATTURA_DIFFERITA()) {
        delete f;
        return;
    }
    MOSTRA_FIGLIA(f);
}
