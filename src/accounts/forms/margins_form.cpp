/*
 * Shows the margin analysis of DOCUMENTO_ANALISI. The constructor sets up a five-column grid, and
 * the first showEvent runs FormShow once under ESEGUI_PROTETTO. FormShow calls ANALIZZA_FATTURA
 * and fills the heading, the grid and the totals labels from the returned analysis.
 */
#include "accounts/forms/margins_form.h"

#include "core/base/busy_cursor.h"
#include "core/ui/protected_command.h"
#include "ui_margins_form.h"

#include <QHeaderView>

using contabilita::RigaAnalisi;

TFRM_AnalisiFattura::TFRM_AnalisiFattura(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_AnalisiFattura>())
{
    ui->setupUi(this);
    m_righe.impostaColonne({
        {QStringLiteral("DESCRIZIONE"), griglia::Tipo::Testo,
         [](const RigaAnalisi &r) { return QVariant(r.DESCRIZIONE); }},
        {QStringLiteral("QTA"), griglia::Tipo::Quantita,
         [](const RigaAnalisi &r) { return QVariant(r.QTA); }},
        {QStringLiteral("Pz.Vendita(*)"), griglia::Tipo::Importo,
         [](const RigaAnalisi &r) { return QVariant(r.vendita); },
         [](const RigaAnalisi &r) { return r.Prezzo_C; }},
        {QStringLiteral("Pz. Acquisto(*)"), griglia::Tipo::Importo,
         [](const RigaAnalisi &r) { return QVariant(r.acquisto); },
         [](const RigaAnalisi &r) { return r.Prezzo_A; }},
        {QStringLiteral("%"), griglia::Tipo::Testo,
         [](const RigaAnalisi &r) { return QVariant(r.percento); }},
    });
    ui->DBGrid1->setModel(&m_righe);
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(ui->CHIUDI, &QPushButton::clicked, this, &QDialog::accept);
}

TFRM_AnalisiFattura::~TFRM_AnalisiFattura() = default;

void TFRM_AnalisiFattura::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // m_mostrato limits the load to the first show; a later show after a hide keeps what was
    // loaded.
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

void TFRM_AnalisiFattura::FormShow()
{
    // no document (an empty browser list): an empty window
    if (DOCUMENTO_ANALISI == 0)
        return;
    CursoreAttesa attesa;
    // The analysis is kept in m_analisi, which analisi() exposes to the caller after the window
    // closes.
    m_analisi = contabilita::ANALIZZA_FATTURA(DOCUMENTO_ANALISI);
    ui->L_INTESTAZIONE->setText(m_analisi.intestazione);
    // When no document is found, only the heading text is set and the grid stays unloaded.
    if (!m_analisi.trovata)
        return;
    m_righe.caricaRighe(m_analisi.righe);
    // without lines the totals panel fills the window
    ui->DBGrid1->setVisible(!m_analisi.righe.isEmpty());
    // With no lines, the grid is hidden and the four totals labels are not set.
    if (m_analisi.righe.isEmpty())
        return;
    ui->L_VENDITA->setText(m_analisi.vendita);
    ui->L_ACQUISTO->setText(m_analisi.acquisto);
    ui->L_RICAVO->setText(m_analisi.ricavo);
    ui->L_RICARICO->setText(m_analisi.ricarico);
}
