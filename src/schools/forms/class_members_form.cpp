#include "schools/forms/class_members_form.h"
#include "ui_class_members_form.h"

#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "schools/forms/school_print_forms.h"

#include "core/ui/protected_command.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>

TFRM_COMPOS_CLASSE *FRM_COMPOS_CLASSE = nullptr;

TFRM_COMPOS_CLASSE::TFRM_COMPOS_CLASSE(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TFRM_COMPOS_CLASSE>())
{
    ui->setupUi(this);
    FRM_COMPOS_CLASSE = this;
    abcToolbarButton1 = ui->abcToolbar1->addAction(QStringLiteral("Stampa elenco allievi"));
    connect(abcToolbarButton1, &QAction::triggered, this, [this] {
        ESEGUI_PROTETTO([this] {
            TFRM_STAMPALUNNI stampa;
            stampa.CODICE_CLASSE = CODICE_CLASSE;
            stampa.Preview();
        });
    });
    QTableWidget *g = ui->DBGrid1;
    g->setColumnCount(2);
    g->setHorizontalHeaderLabels({QStringLiteral("Cliente"), QStringLiteral("TOT_QTA")});
    g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    g->setColumnWidth(1, 60);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(g, &QTableWidget::cellDoubleClicked, this, &TFRM_COMPOS_CLASSE::DBGrid1DblClick);
}

TFRM_COMPOS_CLASSE::~TFRM_COMPOS_CLASSE()
{
    if (FRM_COMPOS_CLASSE == this)
        FRM_COMPOS_CLASSE = nullptr;
}

void TFRM_COMPOS_CLASSE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        ESEGUI_PROTETTO([this] { FormShow(); });
}

void TFRM_COMPOS_CLASSE::FormShow()
{
    resize(300, 380);
    m_compagni = COMPAGNI_CLASSE(db::Database::byName(ARCHIVIO_DATI), CODICE_CLASSE);
    QTableWidget *g = ui->DBGrid1;
    g->setRowCount(int(m_compagni.size()));
    for (int r = 0; r < m_compagni.size(); ++r) {
        g->setItem(r, 0, new QTableWidgetItem(m_compagni[r].Nominativo));
        auto *qta = new QTableWidgetItem(mostraDecimale(m_compagni[r].TOT_QTA, 0, 3));
        qta->setBackground(QColor(255, 255, 204)); // pale yellow
        qta->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(r, 1, qta);
    }
}

void TFRM_COMPOS_CLASSE::DBGrid1DblClick()
{
    const int r = ui->DBGrid1->currentRow();
    if (MODO == 1 && r >= 0 && r < m_compagni.size())
        CODICE_ALUNNO_SCELTO = m_compagni[r].CLIENTE;
}
