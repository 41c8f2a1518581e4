#include "masterdata/forms/article_search.h"
#include "ui_article_search.h"

#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "masterdata/article_search.h"
#include "masterdata/forms/article_card.h"

#include <QHeaderView>
#include <QKeyEvent>

TFRM_RICARTVELOCE *FRM_RICARTVELOCE = nullptr;

namespace
{
const QString kVespra = QStringLiteral("ZUP_VESPRA.exe");
}

TFRM_RICARTVELOCE::TFRM_RICARTVELOCE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RICARTVELOCE>())
{
    ui->setupUi(this);
    ui->LB_ISBN->hide();
    ui->E_L_ISBN->hide();
    ui->L_MESSAGGIO->hide();
    ui->BT_RICERCA_ESTERNA->setVisible(!PROGRAMMA_FRATELLO(kVespra).isEmpty());
    ui->GRID_ARTICOLI->setColumnCount(3);
    ui->GRID_ARTICOLI->setHorizontalHeaderLabels(
        {QStringLiteral("Titolo"), QStringLiteral("Editrice"), QStringLiteral("Cod. barre")});
    ui->GRID_ARTICOLI->horizontalHeader()->setStretchLastSection(true);
    ui->GRID_ARTICOLI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->GRID_ARTICOLI->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->BT_TROVA, &QPushButton::clicked, this, &TFRM_RICARTVELOCE::BT_TROVAClick);
    connect(ui->BT_RICERCA_ESTERNA, &QPushButton::clicked, this, &TFRM_RICARTVELOCE::BT_RICERCA_ESTERNAClick);
    connect(ui->GRID_ARTICOLI, &QTableWidget::cellDoubleClicked, this,
            &TFRM_RICARTVELOCE::GRID_ARTICOLIDblClick);
    for (QWidget *w :
         {static_cast<QWidget *>(ui->E_CODBAR_UNITARIO), static_cast<QWidget *>(ui->E_DESCRIZIONE),
          static_cast<QWidget *>(ui->E_L_ISBN), static_cast<QWidget *>(ui->GRID_ARTICOLI)})
        w->installEventFilter(this);
}

TFRM_RICARTVELOCE::~TFRM_RICARTVELOCE()
{
    if (FRM_RICARTVELOCE == this)
        FRM_RICARTVELOCE = nullptr;
}

void TFRM_RICARTVELOCE::BT_TROVAClick()
{
    RICERCA_VELOCE r;
    r.codiceBarre = ui->E_CODBAR_UNITARIO->text();
    r.titolo = ui->E_DESCRIZIONE->text();
    r.isbn = ui->E_L_ISBN->text();
    ESEGUI_RICERCA_VELOCE(r);
    ui->E_L_ISBN->setText(r.isbn);
    ui->E_DESCRIZIONE->setText(r.titolo);
    m_codici.clear();
    ui->GRID_ARTICOLI->setRowCount(int(r.righe.size()));
    for (int i = 0; i < r.righe.size(); ++i) {
        ui->GRID_ARTICOLI->setItem(i, 0, new QTableWidgetItem(r.righe[i].TITOLO));
        ui->GRID_ARTICOLI->setItem(i, 1, new QTableWidgetItem(r.righe[i].StEditrice));
        ui->GRID_ARTICOLI->setItem(i, 2, new QTableWidgetItem(r.righe[i].CODBAR_UNITARIO));
        m_codici << r.righe[i].CODICE;
    }
}

void TFRM_RICARTVELOCE::BT_RICERCA_ESTERNAClick()
{
    const QString programma = PROGRAMMA_FRATELLO(kVespra);
    if (!programma.isEmpty())
        ExecANDWait(programma, {});
}

void TFRM_RICARTVELOCE::GRID_ARTICOLIDblClick()
{
    const int riga = ui->GRID_ARTICOLI->currentRow();
    if (riga < 0 || riga >= m_codici.size())
        return;
    CODICE_SCELTO = m_codici[riga];
    accept();
}

bool TFRM_RICARTVELOCE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(oggetto, evento);
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    if (oggetto == ui->GRID_ARTICOLI && tasto == Qt::Key_F3) {
        const int riga = ui->GRID_ARTICOLI->currentRow();
        if (riga >= 0 && riga < m_codici.size()) {
            TFRM_01_SCHEDA scheda(this);
            scheda.APRI_ARTICOLO(m_codici[riga], 1);
            scheda.exec();
        }
        return true;
    }
    if (tasto != Qt::Key_Return && tasto != Qt::Key_Enter)
        return QDialog::eventFilter(oggetto, evento);
    if (oggetto == ui->E_CODBAR_UNITARIO && !ui->E_CODBAR_UNITARIO->text().isEmpty()) {
        QString messaggio;
        if (!VERIFICA_ISBN(ui->E_CODBAR_UNITARIO->text(), messaggio)) {
            ui->L_MESSAGGIO->setText(messaggio);
            ui->L_MESSAGGIO->show();
            return true;
        }
        ui->L_MESSAGGIO->hide();
    }
    if (oggetto == ui->E_CODBAR_UNITARIO || oggetto == ui->E_DESCRIZIONE || oggetto == ui->E_L_ISBN) {
        BT_TROVAClick();
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
