/*
 * Lets the clerk move a copy of one title from one pupil to another. showEvent fills the grid with
 * PRENOTAZIONI_RIASSEGNABILI for LIBRO, CEDENTE and RICEVENTE, and in automatic mode reassigns at
 * once. Otherwise the button, a double click or Enter in the grid all run BT_RIASSEGNAClick. It
 * completes whichever side is 0 from the chosen row, writes the move and closes with FATTO set.
 */
#include "reservations/forms/reassignment_form.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "platform/db/database.h"
#include "reservations/replanning.h"
#include "ui_reassignment_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

TFRM_RIASSEGNAMENTO::TFRM_RIASSEGNAMENTO(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RIASSEGNAMENTO>())
{
    ui->setupUi(this);
    using R = RIGA_RIASSEGNAMENTO;
    using griglia::Tipo;
    m_griglia = new griglia::ModelloGriglia<R>(this);
    m_griglia->impostaColonne({
        {QStringLiteral("Data"), Tipo::Data, [](const R &r) { return QVariant(r.DATA_PRENOT); }},
        {QStringLiteral("Cod."), Tipo::Testo, [](const R &r) { return QVariant(r.COD_INTERNO); }},
        {QStringLiteral("Nominativo"), Tipo::Testo, [](const R &r) { return QVariant(r.ST_NOMINATIVO); }},
        {QStringLiteral("Stato"), Tipo::Testo, [](const R &r) { return QVariant(r.St_Stato); }},
        {QStringLiteral("Classe"), Tipo::Testo, [](const R &r) { return QVariant(r.St_Classe); }},
        {QStringLiteral("Cliente"), Tipo::Intero, [](const R &r) { return QVariant(r.CLIENTE); }},
    });
    QTableView *g = ui->DBG_PRENOTAZIONI;
    g->setModel(m_griglia);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
    g->installEventFilter(this);
    QMenu *menu = ui->MainMenu1->addMenu(QStringLiteral("&Menu"));
    menu->addAction(QStringLiteral("Annulla"), this, &QDialog::reject);
    connect(ui->BT_RIASSEGNA, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { BT_RIASSEGNAClick(); }); });
    connect(ui->BT_ANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QTableView::doubleClicked, this,
            [this] { ESEGUI_PROTETTO([this] { BT_RIASSEGNAClick(); }); });
}

TFRM_RIASSEGNAMENTO::~TFRM_RIASSEGNAMENTO() = default;

void TFRM_RIASSEGNAMENTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Title and rows are read on every show, so a dialog shown again reflects the archive as it is
    // then; with no rows the grid is hidden.
    ESEGUI_PROTETTO([this] {
        ui->L_TITOLO->setText(DESCRIVI_TITOLO_RIASSEGNAMENTO(archivio(), LIBRO));
        m_righe = PRENOTAZIONI_RIASSEGNABILI(archivio(), LIBRO, CEDENTE, RICEVENTE, AUTOMATICO);
        QTableView *g = ui->DBG_PRENOTAZIONI;
        m_griglia->caricaRighe(QList<RIGA_RIASSEGNAMENTO>(m_righe.begin(), m_righe.end()));
        g->setVisible(!m_righe.isEmpty());
        if (!m_righe.isEmpty())
            g->selectRow(0);
        // Automatic mode reassigns from all the rows at once, with no confirmation and no chosen
        // row, and FATTO takes its result.
        if (AUTOMATICO && !m_righe.isEmpty())
            FATTO = RIASSEGNA_AUTOMATICO(archivio(), LIBRO, CEDENTE, RICEVENTE, m_righe);
    });
}

bool TFRM_RIASSEGNAMENTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->DBG_PRENOTAZIONI && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // Return and Enter are consumed here, so the grid never acts on them.
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            ESEGUI_PROTETTO([this] { BT_RIASSEGNAClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_RIASSEGNAMENTO::BT_RIASSEGNAClick()
{
    const int riga = ui->DBG_PRENOTAZIONI->currentIndex().row();
    if (riga < 0 || riga >= m_righe.size())
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Sei sicuro di voler riassegnare il libro ?")))
        return;
    int cedente = CEDENTE, ricevente = RICEVENTE;
    // Only one side may be open: a receiver with no giver takes the giver from the row, and a
    // giver with no receiver takes the receiver from it. With CEDENTE 0, RICEVENTE 57 and a row of
    // client 12, the copy moves from 12 to 57. When both or neither are set they pass as given.
    if (ricevente != 0 && cedente == 0)
        cedente = m_righe[riga].CLIENTE;
    else if (ricevente == 0 && cedente != 0)
        ricevente = m_righe[riga].CLIENTE;
    RIASSEGNA_COPIA_ARRIVATA(archivio(), ricevente, cedente, LIBRO);
    // The sides used are written back so the caller can read who gave and who received.
    CEDENTE = cedente;
    RICEVENTE = ricevente;
    FATTO = true;
    accept();
}
