#include "masterdata/forms/series_list.h"
#include "ui_series_list.h"

#include "masterdata/article_notes.h"

#include <QHeaderView>

TFRM_ELENCHI::TFRM_ELENCHI(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCHI>())
{
    ui->setupUi(this);
    ui->GRID_COLLANE->setColumnCount(1);
    ui->GRID_COLLANE->setHorizontalHeaderLabels({QStringLiteral("Collana")});
    ui->GRID_COLLANE->horizontalHeader()->setStretchLastSection(true);
    ui->GRID_COLLANE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->GRID_COLLANE->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->BT_DETTAGLIO, &QPushButton::clicked, this, &TFRM_ELENCHI::BT_DETTAGLIOClick);
    connect(ui->GRID_COLLANE, &QTableWidget::cellDoubleClicked, this, &TFRM_ELENCHI::BT_DETTAGLIOClick);
}

TFRM_ELENCHI::~TFRM_ELENCHI() = default;

void TFRM_ELENCHI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
}

void TFRM_ELENCHI::FormShow()
{
    const QList<COLLANA_MARCA> collane = COLLANE_DELLA_MARCA(CODICE_MARCA, NOME_TABELLA);
    m_codici.clear();
    ui->GRID_COLLANE->setRowCount(int(collane.size()));
    for (int i = 0; i < collane.size(); ++i) {
        ui->GRID_COLLANE->setItem(i, 0, new QTableWidgetItem(collane[i].collana));
        m_codici << collane[i].codice;
    }
    ui->L_TROVATI->setText(QStringLiteral("N° Record trovati : ") + QString::number(collane.size()));
}

void TFRM_ELENCHI::BT_DETTAGLIOClick()
{
    const int riga = ui->GRID_COLLANE->currentRow();
    if (riga < 0 || riga >= m_codici.size())
        return;
    CODICE_SCELTO = m_codici[riga];
    accept();
}
