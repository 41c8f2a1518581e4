#include "masterdata/forms/admin_tables.h"
#include "ui_admin_tables.h"

#include "core/ui/combo_loaders.h"
#include "core/base/busy_cursor.h"
#include "core/data/dataset_closing.h"
#include "masterdata/forms/table_page.h"

TFRM_TABELLE_A::TFRM_TABELLE_A(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_TABELLE_A>())
{
    ui->setupUi(this);
    for (const DefinizionePagina &d : tablePagesAdministrative()) {
        auto *pagina = new TablePage(d, ui->PageControl1);
        ui->PageControl1->addTab(pagina, d.titolo);
        m_pagine << pagina;
    }
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TFRM_TABELLE_A::mostraPagina);
}

TFRM_TABELLE_A::~TFRM_TABELLE_A() = default;

TablePage *TFRM_TABELLE_A::PAGINA(const QString &tabella) const
{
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
    if (PAGINA_INIZIALE == 0)
        iniziale = PAGINA(QStringLiteral("TB_PAGAMENTI"));
    else if (PAGINA_INIZIALE == 3)
        iniziale = PAGINA(QStringLiteral("TB_NAZIONI"));
    if (!iniziale)
        iniziale = PAGINA(QStringLiteral("TB_IVA"));
    const int indice = iniziale ? ui->PageControl1->indexOf(iniziale) : 0;
    if (ui->PageControl1->currentIndex() == indice)
        mostraPagina(indice);
    else
        ui->PageControl1->setCurrentIndex(indice);
}

void TFRM_TABELLE_A::mostraPagina(int indice)
{
    auto *pagina = qobject_cast<TablePage *>(ui->PageControl1->widget(indice));
    if (!pagina)
        return;
    ui->L_TABELLA->setText(pagina->PAGINA().DEFINIZIONE().etichetta);
    pagina->MOSTRA_PAGINA();
}

void TFRM_TABELLE_A::done(int risultato)
{
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
