/*
 * A dialog that lists one publisher's series in a single-column, read-only grid. The list is read
 * again each time the dialog is shown. Dettaglio or a double click puts the current series' code
 * into CODICE_SCELTO and accepts.
 */
#include "masterdata/forms/series_list.h"
#include "ui_series_list.h"

#include "core/ui/grid_model.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/article_notes.h"

#include <QHeaderView>
#include <QTableView>

TFRM_ELENCHI::TFRM_ELENCHI(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCHI>())
{
    ui->setupUi(this);
    m_collane = new griglia::ModelloGriglia<COLLANA_MARCA>(this);
    m_collane->impostaColonne({{QStringLiteral("Collana"), griglia::Tipo::Testo,
                                [](const COLLANA_MARCA &c) { return QVariant(c.collana); }}});
    ui->GRID_COLLANE->setModel(m_collane);
    griglia::solaLettura(ui->GRID_COLLANE, {.ultimaEstesa = true});
    connect(ui->BT_DETTAGLIO, &QPushButton::clicked, this, &TFRM_ELENCHI::BT_DETTAGLIOClick);
    connect(ui->GRID_COLLANE, &QTableView::doubleClicked, this, &TFRM_ELENCHI::BT_DETTAGLIOClick);
}

TFRM_ELENCHI::~TFRM_ELENCHI() = default;

void TFRM_ELENCHI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Reads the list on every showing, using CODICE_MARCA and NOME_TABELLA as they are then, so
    // the caller sets both before exec.
    FormShow();
}

void TFRM_ELENCHI::FormShow()
{
    const QList<COLLANA_MARCA> collane = COLLANE_DELLA_MARCA(CODICE_MARCA, NOME_TABELLA);
    m_collane->caricaRighe(collane);
    // For example, three series give "N° Record trovati : 3".
    ui->L_TROVATI->setText(QStringLiteral("N° Record trovati : ") + QString::number(collane.size()));
}

void TFRM_ELENCHI::BT_DETTAGLIOClick()
{
    const int riga = ui->GRID_COLLANE->currentIndex().row();
    // With no current row (-1) or a row past the end, nothing is chosen and the dialog stays open.
    if (riga < 0 || riga >= m_collane->rowCount())
        return;
    CODICE_SCELTO = m_collane->riga(riga).codice;
    accept();
}
