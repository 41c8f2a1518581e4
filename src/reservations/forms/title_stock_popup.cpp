/*
 * Shows one title's stock figures in a small frameless tool window that MOSTRA_STATO_TITOLO fills
 * from CALCOLA_STATO_TITOLO. The window deletes itself when closed, and its destructor clears the
 * global FRM_STATARTICOLO only if that pointer is this window.
 */
#include "reservations/forms/title_stock_popup.h"
#include "core/data/archive.h"

#include "platform/db/database.h"
#include "reservations/reassignment.h"
#include "ui_title_stock_popup.h"

TFRM_STATARTICOLO *FRM_STATARTICOLO = nullptr;

TFRM_STATARTICOLO::TFRM_STATARTICOLO(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TFRM_STATARTICOLO>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(800, 200, 200, 100);
    connect(ui->BT_CHIUDI, &QToolButton::clicked, this, &QWidget::close);
}

TFRM_STATARTICOLO::~TFRM_STATARTICOLO()
{
    // This check keeps the closing of an older pop-up from clearing the pointer to a newer one.
    if (FRM_STATARTICOLO == this)
        FRM_STATARTICOLO = nullptr;
}

void TFRM_STATARTICOLO::MOSTRA_STATO_TITOLO(int libro, const QString &didascalia)
{
    ui->L_CAPTION->setText(didascalia);
    const STATO_TITOLO s = CALCOLA_STATO_TITOLO(db::Database::byName(ARCHIVIO_DATI), libro);
    ui->L_GIACENZA->setText(QString::number(s.giacenza));
    ui->L_PRENOTATO->setText(QString::number(s.prenotato));
    ui->L_DISPONIBILE->setText(QString::number(s.disponibile));
    ui->L_INORDINE->setText(QString::number(s.inOrdine));
}
