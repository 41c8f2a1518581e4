/*
 * Lists the paused pupils in a checkable list, with a hidden list LB_SUPPORTO holding each pupil's
 * code at the same index. "Salva" reactivates the checked codes through RIATTIVA_ALUNNI and
 * reloads both lists from the archive.
 */
#include "reservations/forms/paused_list_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "platform/db/database.h"
#include "reservations/reservation_desk.h"
#include "ui_paused_list_form.h"

TFRM_ELENCO_PAUSA::TFRM_ELENCO_PAUSA(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCO_PAUSA>())
{
    ui->setupUi(this);
    // The code list stays hidden; it only pairs each visible name with its code by index.
    ui->LB_SUPPORTO->hide();
    connect(ui->CB_TUTTI, &QCheckBox::clicked, this, &TFRM_ELENCO_PAUSA::CB_TUTTIClick);
    connect(ui->BT_SALVA, &QPushButton::clicked, this, &TFRM_ELENCO_PAUSA::BT_SALVAClick);
    // The list is filled in the constructor, so it is ready before the first show.
    RIEMPI_ELENCO();
}

TFRM_ELENCO_PAUSA::~TFRM_ELENCO_PAUSA() = default;

void TFRM_ELENCO_PAUSA::RIEMPI_ELENCO()
{
    CursoreAttesa attesa;
    // Hidden while being filled and shown again at the end.
    ui->CLB_ELENCO->hide();
    ui->CLB_ELENCO->clear();
    ui->LB_SUPPORTO->clear();
    const QVector<ALUNNO_IN_PAUSA> elenco = ELENCO_ALUNNI_IN_PAUSA(db::Database::byName(ARCHIVIO_DATI));
    for (const ALUNNO_IN_PAUSA &a : elenco) {
        auto *voce = new QListWidgetItem(a.NOMINATIVO, ui->CLB_ELENCO);
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(Qt::Unchecked);
        // Added in the same order as the names, keeping indexes aligned.
        ui->LB_SUPPORTO->addItem(QString::number(a.CODICE));
    }
    ui->LBL_CONTEGGIO->setText(QStringLiteral("N° prenotazioni in pausa : %1").arg(elenco.size()));
    ui->CLB_ELENCO->show();
}

void TFRM_ELENCO_PAUSA::CB_TUTTIClick()
{
    // Sets every entry to the box's state; checking entries one by one does not update the box.
    const Qt::CheckState stato = ui->CB_TUTTI->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < ui->CLB_ELENCO->count(); ++i)
        ui->CLB_ELENCO->item(i)->setCheckState(stato);
}

void TFRM_ELENCO_PAUSA::BT_SALVAClick()
{
    QVector<int> codici;
    for (int i = 0; i < ui->CLB_ELENCO->count(); ++i)
        if (ui->CLB_ELENCO->item(i)->checkState() == Qt::Checked)
            codici << ui->LB_SUPPORTO->item(i)->text().toInt();
    RIATTIVA_ALUNNI(db::Database::byName(ARCHIVIO_DATI), codici);
    NOTIFICA().information(QStringLiteral(" Termine riattivazione "));
    // Reloads from the archive, so the names and the count reflect the reactivation; CB_TUTTI
    // keeps its state.
    RIEMPI_ELENCO();
}
