/*
 * A dialog that lists the current company's presenting banks in a one-column, read-only grid and
 * returns the chosen bank's code in CODICE_BANCA when it is accepted. Each row shows TESTO and
 * keeps COD_BANCA in the item's default data role.
 */
#include "masterdata/forms/presenting_bank.h"
#include "ui_presenting_bank.h"

#include "core/base/settings.h"
#include "core/ui/protected_command.h"
#include "masterdata/banks.h"

#include <QStandardItemModel>

TFRM_BANCA_PRESENTAZIONE::TFRM_BANCA_PRESENTAZIONE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_BANCA_PRESENTAZIONE>()),
      m_righe(new QStandardItemModel(0, 1, this))
{
    ui->setupUi(this);
    m_righe->setHorizontalHeaderLabels({QStringLiteral("Banca di Appoggio")});
    ESEGUI_PROTETTO([this] {
        for (const BancaPresentazione &b : BANCHE_PRESENTAZIONE(IMPOSTAZIONI.CODICEDITTA)) {
            auto *voce = new QStandardItem(b.TESTO);
            // setData with no role stores the value in QStandardItem's default user role, which
            // data() reads back in SB_SELEZIONAClick.
            voce->setData(b.COD_BANCA);
            voce->setEditable(false);
            m_righe->appendRow(voce);
        }
    });
    ui->DBGrid1->setModel(m_righe);
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Makes the first row current, so pressing Seleziona without a click takes it; an empty list
    // has no current row.
    if (m_righe->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_righe->index(0, 0));
    connect(ui->SB_SELEZIONA, &QPushButton::clicked, this, &TFRM_BANCA_PRESENTAZIONE::SB_SELEZIONAClick);
}

TFRM_BANCA_PRESENTAZIONE::~TFRM_BANCA_PRESENTAZIONE() = default;

void TFRM_BANCA_PRESENTAZIONE::SB_SELEZIONAClick()
{
    const QModelIndex i = ui->DBGrid1->currentIndex();
    // When no row is current, CODICE_BANCA is 0 and the dialog still accepts, so 0 means no bank.
    CODICE_BANCA = i.isValid() ? m_righe->item(i.row())->data().toInt() : 0;
    accept();
}
