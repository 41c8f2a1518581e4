/*
 * Associates brands with suppliers. On each program-requested show, the supplier combo is
 * refilled. The grid lists the brands associated with the current supplier. LB_NONASSOCIATE lists
 * the brands not yet associated, and the hidden list COD_NON holds their codes row by row.
 * Associating or dissociating calls the backend and then reloads both lists. A tool window lists
 * the school types of the last clicked brand. The service menu runs a reindexing with a progress
 * label.
 */
#include "masterdata/forms/association.h"
#include "ui_association.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/services/barcodes.h"
#include "core/ui/grid_model.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/association.h"
#include "masterdata/forms/distribution_print.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFRM_ASSOCIA *FRM_ASSOCIA = nullptr;

TFRM_ASSOCIA::TFRM_ASSOCIA(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_ASSOCIA>())
{
    ui->setupUi(this);
    // COD_NON is never shown. Its item at row i holds, as text, the code of LB_NONASSOCIATE row i,
    // so the two lists must be filled together.
    ui->COD_NON->hide();
    ui->L_PROGRESSO->hide();
    using V = VOCE_CODICE_TESTO;
    m_associate = new griglia::ModelloGriglia<V>(this);
    m_associate->impostaColonne({
        {QStringLiteral("Casa editrice"), griglia::Tipo::Testo, [](const V &v) { return QVariant(v.testo); }},
    });
    ui->GRID_ASSOCIATE->setModel(m_associate);
    griglia::solaLettura(ui->GRID_ASSOCIATE, {.ultimaEstesa = true});

    // The menu is parented to the button it is attached to.
    auto *menu = new QMenu(ui->MN_SERVIZIO);
    menu->addAction(QStringLiteral("Indicizza associazioni"), this,
                    &TFRM_ASSOCIA::INDICIZZA_ASSOCIAZIONIClick)
        ->setObjectName(QStringLiteral("MN_INDICIZZA"));
    ui->MN_SERVIZIO->setMenu(menu);

    // The school-types list is a separate tool window, a child of the dialog, kept hidden until
    // BT_TIPISCUOLE is pressed.
    m_tipiScuole = new QWidget(this, Qt::Tool);
    m_tipiScuole->setObjectName(QStringLiteral("TW_TIPOSCUOLE"));
    auto *layout = new QVBoxLayout(m_tipiScuole);
    m_titoloTipi = new QLabel(QStringLiteral("Tipi di scuole in adozione"), m_tipiScuole);
    m_listaTipi = new QListWidget(m_tipiScuole);
    m_listaTipi->setObjectName(QStringLiteral("LB_TIPISCUOLE"));
    layout->addWidget(m_titoloTipi);
    layout->addWidget(m_listaTipi);
    m_tipiScuole->hide();

    // The school-types button is hidden on installations where INSTALLAZIONE_MARCHE holds.
    if (INSTALLAZIONE_MARCHE(IMPOSTAZIONI.ZUPCOD))
        ui->BT_TIPISCUOLE->hide();

    // Changing the supplier, or pressing BT_CERCA, reloads the associated-brands grid and the
    // province label.
    connect(ui->CB_FORNITORE, &QComboBox::currentIndexChanged, this, &TFRM_ASSOCIA::CB_FORNITOREChange);
    connect(ui->BT_CERCA, &QToolButton::clicked, this, &TFRM_ASSOCIA::CB_FORNITOREChange);
    connect(ui->BT_ASSOCIA, &QToolButton::clicked, this, &TFRM_ASSOCIA::BT_ASSOCIAClick);
    connect(ui->LB_NONASSOCIATE, &QListWidget::itemDoubleClicked, this, &TFRM_ASSOCIA::BT_ASSOCIAClick);
    connect(ui->BT_DISSOCIA, &QToolButton::clicked, this, &TFRM_ASSOCIA::BT_DISSOCIAClick);
    connect(ui->BT_TIPISCUOLE, &QToolButton::clicked, this, &TFRM_ASSOCIA::BT_TIPISCUOLEClick);
    connect(ui->BT_STAMPA, &QPushButton::clicked, this, &TFRM_ASSOCIA::BT_STAMPAClick);
    connect(ui->BT_CHIUDI, &QPushButton::clicked, this, &QDialog::accept);
    // Clicking a brand in either list remembers it for the school-types window. Here the code is
    // taken from the COD_NON row with the same index.
    connect(ui->LB_NONASSOCIATE, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int riga = ui->LB_NONASSOCIATE->row(item);
        ricordaMarca(ui->COD_NON->item(riga)->text().toInt(), item->text());
    });
    connect(ui->GRID_ASSOCIATE, &QTableView::clicked, this, [this](const QModelIndex &i) {
        const VOCE_CODICE_TESTO &marca = m_associate->riga(i.row());
        ricordaMarca(marca.codice, marca.testo);
    });
}

TFRM_ASSOCIA::~TFRM_ASSOCIA()
{
    if (FRM_ASSOCIA == this)
        FRM_ASSOCIA = nullptr;
}

void TFRM_ASSOCIA::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only program-requested shows reload. Spontaneous shows from the window system do not.
    if (!evento->spontaneous())
        FormShow();
}

void TFRM_ASSOCIA::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString titolo = INSTALLAZIONE_MARCHE(IMPOSTAZIONI.ZUPCOD)
                               ? QStringLiteral("] Associazione Marche/Fornitori")
                               : QStringLiteral("] Associazione Case editrici/Fornitori");
    // The title is '[', then the result of RIEMPI_NUMERO_A_SINISTRA on the firm code, then titolo,
    // whose leading ']' closes the bracket.
    setWindowTitle(QLatin1Char('[') +
                   RIEMPI_NUMERO_A_SINISTRA(IMPOSTAZIONI.CODICEDITTA, 2, QStringLiteral("0")) + titolo);
    {
        // Signals are blocked while the combo is refilled, so that each intermediate index does
        // not trigger a reload. CB_FORNITOREChange is then called once, explicitly.
        const QSignalBlocker blocco(ui->CB_FORNITORE);
        ui->CB_FORNITORE->clear();
        for (const VOCE_CODICE_TESTO &f : FORNITORI_ASSOCIABILI()) {
            ui->CB_FORNITORE->addItem(f.testo, f.codice);
            // The supplier's extra text is stored at UserRole+1 and shown in L_PROVINCIA.
            ui->CB_FORNITORE->setItemData(ui->CB_FORNITORE->count() - 1, f.altro, Qt::UserRole + 1);
        }
        // CODICE_FORNITORE is preselected when it is positive and found. Otherwise the first
        // supplier is chosen, or no supplier (-1) when the list is empty.
        const int i = CODICE_FORNITORE > 0 ? ui->CB_FORNITORE->findData(CODICE_FORNITORE) : -1;
        ui->CB_FORNITORE->setCurrentIndex(i >= 0 ? i : (ui->CB_FORNITORE->count() > 0 ? 0 : -1));
    }
    CB_FORNITOREChange();
    SCRIVI_LOG(QStringLiteral(" Entrato in associazione marche "), QStringLiteral(".log"));
    CARICA_MARCHE_NON_ASSOCIATE();
    QApplication::restoreOverrideCursor();
}

int TFRM_ASSOCIA::fornitore() const
{
    // Returns 0 when no supplier is selected. BT_ASSOCIAClick treats 0 as "no supplier".
    return ui->CB_FORNITORE->currentIndex() < 0 ? 0 : ui->CB_FORNITORE->currentData().toInt();
}

void TFRM_ASSOCIA::CARICA_MARCHE_NON_ASSOCIATE()
{
    // The list is hidden while it is refilled. Both parallel lists are cleared and filled in the
    // same loop to keep rows aligned.
    ui->LB_NONASSOCIATE->hide();
    ui->LB_NONASSOCIATE->clear();
    ui->COD_NON->clear();
    for (const VOCE_CODICE_TESTO &m : MARCHE_NON_ASSOCIATE()) {
        ui->LB_NONASSOCIATE->addItem(m.testo);
        ui->COD_NON->addItem(QString::number(m.codice));
    }
    ui->LB_NONASSOCIATE->show();
}

void TFRM_ASSOCIA::CB_FORNITOREChange()
{
    ui->L_PROVINCIA->setText(ui->CB_FORNITORE->currentData(Qt::UserRole + 1).toString());
    QList<VOCE_CODICE_TESTO> marche;
    // If loading fails, the error is shown and the grid is emptied, because marche stays empty.
    try {
        marche = MARCHE_ASSOCIATE(fornitore());
    } catch (const std::exception &e) {
        NOTIFICA().error(QString::fromUtf8(e.what()));
    }
    m_associate->sincronizza(marche);
}

void TFRM_ASSOCIA::BT_ASSOCIAClick()
{
    const int riga = ui->LB_NONASSOCIATE->currentRow();
    // Needs a current row, a supplier and a current item that is actually selected. A list can
    // have a current item with no selection.
    if (riga < 0 || fornitore() == 0 || !ui->LB_NONASSOCIATE->currentItem()->isSelected())
        return;
    QString errore;
    if (!ASSOCIA_MARCA(ui->COD_NON->item(riga)->text().toInt(), fornitore(), errore))
        NOTIFICA().error(errore);
    // Both lists are reloaded whether the backend call succeeded or not.
    CARICA_MARCHE_NON_ASSOCIATE();
    CB_FORNITOREChange();
}

void TFRM_ASSOCIA::BT_DISSOCIAClick()
{
    const int riga = ui->GRID_ASSOCIATE->currentIndex().row();
    // Nothing happens without a valid current row in the associated grid.
    if (riga < 0 || riga >= m_associate->rowCount())
        return;
    QString errore;
    if (!DISSOCIA_MARCA(m_associate->riga(riga).codice, fornitore(), errore))
        NOTIFICA().error(errore);
    CARICA_MARCHE_NON_ASSOCIATE();
    CB_FORNITOREChange();
}

void TFRM_ASSOCIA::ricordaMarca(int codice, const QString &nome)
{
    m_marca = codice;
    m_nomeMarca = nome;
    // The school-types window is refreshed only when it is already visible. It is hidden and shown
    // again with the new brand.
    if (m_tipiScuole->isVisible()) {
        m_tipiScuole->hide();
        mostraTipiScuole();
    }
}

void TFRM_ASSOCIA::mostraTipiScuole()
{
    m_listaTipi->clear();
    m_tipiScuole->setWindowTitle(m_nomeMarca);
    m_listaTipi->addItems(TIPI_SCUOLA_DELLA_MARCA(m_marca));
    m_tipiScuole->show();
}

void TFRM_ASSOCIA::BT_TIPISCUOLEClick()
{
    mostraTipiScuole();
}

void TFRM_ASSOCIA::BT_STAMPAClick()
{
    TFRM_STAMPA_DISTRIBUZIONE stampa;
    stampa.Preview();
}

void TFRM_ASSOCIA::INDICIZZA_ASSOCIAZIONIClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList esiti;
    try {
        // The callback shows each brand code as it is processed. repaint paints at once, since the
        // loop gives the event queue no chance to paint.
        esiti = INDICIZZA_ASSOCIAZIONI([this](int marca) {
            ui->L_PROGRESSO->show();
            ui->L_PROGRESSO->setText(QString::number(marca));
            ui->L_PROGRESSO->repaint();
        });
    } catch (const std::exception &e) {
        // On error the cursor and progress label are restored before the message, so the message
        // does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        ui->L_PROGRESSO->hide();
        NOTIFICA().error(QString::fromUtf8(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    ui->L_PROGRESSO->hide();
    // Each result line from the reindexing is shown as its own message.
    for (const QString &e : esiti)
        NOTIFICA().information(e);
}
