/*
 * Shows the administrative tables as tabs of one dialog, one TablePage per definition from
 * tablePagesAdministrative, found again by table name through PAGINA. The first show opens the
 * page chosen by PAGINA_INIZIALE, and every tab change goes through mostraPagina, which switches
 * back to a page that LASCIA refuses to leave. The VAT page gets an extra panel that applies a new
 * VAT code to the products file, and closing asks the current page to be left too.
 */
#include "masterdata/forms/admin_tables.h"
#include "ui_admin_tables.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/dataset_closing.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/lookup_combos.h"
#include "masterdata/forms/table_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFRM_TABELLE_A::TFRM_TABELLE_A(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_TABELLE_A>())
{
    ui->setupUi(this);
    for (const DefinizionePagina &d : tablePagesAdministrative()) {
        auto *pagina = new TablePage(d, ui->PageControl1);
        ui->PageControl1->addTab(pagina, d.titolo);
        m_pagine << pagina;
    }
    if (TablePage *iva = PAGINA(QStringLiteral("TB_IVA")))
        aggiungiAvanzate(iva);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TFRM_TABELLE_A::mostraPagina);
}

TFRM_TABELLE_A::~TFRM_TABELLE_A() = default;

TablePage *TFRM_TABELLE_A::PAGINA(const QString &tabella) const
{
    // Linear search; the first page with the table wins, nullptr when none has it.
    for (TablePage *p : m_pagine)
        if (p->PAGINA().DEFINIZIONE().tabella == tabella)
            return p;
    return nullptr;
}

void TFRM_TABELLE_A::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    TablePage *iniziale = nullptr;
    // PAGINA_INIZIALE 0 opens the payments page and 3 the nations page; any other value, or a page
    // not present, falls back to TB_IVA, and without that to index 0.
    if (PAGINA_INIZIALE == 0)
        iniziale = PAGINA(QStringLiteral("TB_PAGAMENTI"));
    else if (PAGINA_INIZIALE == 3)
        iniziale = PAGINA(QStringLiteral("TB_NAZIONI"));
    if (!iniziale)
        iniziale = PAGINA(QStringLiteral("TB_IVA"));
    const int indice = iniziale ? ui->PageControl1->indexOf(iniziale) : 0;
    // Selecting the tab already current emits no currentChanged, so mostraPagina is called
    // directly.
    if (ui->PageControl1->currentIndex() == indice)
        mostraPagina(indice);
    else
        ui->PageControl1->setCurrentIndex(indice);
}

void TFRM_TABELLE_A::mostraPagina(int indice)
{
    // m_ritorno stops the currentChanged raised by the switch back below from running this again.
    if (m_ritorno)
        return;
    auto *lasciata = qobject_cast<TablePage *>(ui->PageControl1->widget(m_paginaCorrente));
    // At the first call m_paginaCorrente is -1, widget(-1) is null and there is nothing to leave.
    if (lasciata && m_paginaCorrente != indice && !lasciata->LASCIA()) {
        // back to the page whose row is still in edit
        m_ritorno = true;
        ui->PageControl1->setCurrentIndex(m_paginaCorrente);
        m_ritorno = false;
        return;
    }
    m_paginaCorrente = indice;
    auto *pagina = qobject_cast<TablePage *>(ui->PageControl1->widget(indice));
    if (!pagina)
        return;
    ui->L_TABELLA->setText(pagina->PAGINA().DEFINIZIONE().etichetta);
    pagina->MOSTRA_PAGINA();
    // The VAT codes are reloaded each time the VAT page is shown, so codes added meanwhile are
    // listed.
    if (m_nuovaIva && pagina == PAGINA(QStringLiteral("TB_IVA"))) {
        riempiComboCodici(m_nuovaIva, VOCI_ALIQUOTE_IVA(), false);
        m_nuovaIva->setCurrentIndex(m_nuovaIva->count() > 0 ? 0 : -1);
    }
}

void TFRM_TABELLE_A::aggiungiAvanzate(TablePage *iva)
{
    // The button and the hidden panel are children of the VAT page and go into its AREA; the
    // button only toggles the panel.
    auto *avanzate = new QPushButton(QStringLiteral("Avanzate"), iva);
    avanzate->setObjectName(QStringLiteral("SB_AVANZATE"));
    avanzate->setAutoDefault(false);
    auto *pannello = new QWidget(iva);
    pannello->setObjectName(QStringLiteral("P_AVANZATE"));
    auto *campi = new QFormLayout(pannello);
    m_nuovaIva = new QComboBox(pannello);
    m_nuovaIva->setObjectName(QStringLiteral("CB_NUOVAIVA"));
    campi->addRow(QStringLiteral("Nuovo codice  iva :"), m_nuovaIva);
    auto *aggiorna = new QPushButton(QStringLiteral("Aggiorna schedario prodotti"), pannello);
    aggiorna->setObjectName(QStringLiteral("SB_AGGIORNA_IVA"));
    aggiorna->setAutoDefault(false);
    campi->addRow(aggiorna);
    pannello->hide();
    iva->AREA()->addWidget(avanzate);
    iva->AREA()->addWidget(pannello);
    connect(avanzate, &QPushButton::clicked, pannello,
            [pannello] { pannello->setVisible(!pannello->isVisible()); });
    connect(aggiorna, &QPushButton::clicked, this, [this, iva] {
        int nuovo = 0;
        // The update needs a selected row not in edit and a code read from the combo.
        if (!iva->PAGINA().HA_RIGA() || iva->PAGINA().IN_MODIFICA() || !codiceCombo(m_nuovaIva, nuovo))
            return;
        if (!NOTIFICA().confirm(
                QStringLiteral("Stà per essere avviata la procedura di aggiornamento dell'IVA sullo "
                               "schedario prodotti, posso procedere ?")))
            return;
        // The current row's code is the old VAT code; both codes are captured by value.
        const int corrente = iva->PAGINA().Q_TABELLA.FieldByName(QStringLiteral("CODICE")).AsInteger();
        ESEGUI_PROTETTO([corrente, nuovo] { AGGIORNA_IVA_ARTICOLI(corrente, nuovo); });
    });
}

void TFRM_TABELLE_A::done(int risultato)
{
    auto *corrente = qobject_cast<TablePage *>(ui->PageControl1->currentWidget());
    // A page that refuses to be left keeps the dialog open.
    if (corrente && !corrente->LASCIA())
        return;
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
