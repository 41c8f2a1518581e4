#include "reservations/forms/auto_return_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "ui_auto_return_form.h"

#include <QHeaderView>

TFRM_AUTORESE::TFRM_AUTORESE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_AUTORESE>())
{
    ui->setupUi(this);
    QTableWidget *g = ui->DBGrid1;
    g->setColumnCount(2);
    g->setHorizontalHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Q.tà Resa")});
    g->setColumnWidth(0, 380);
    g->verticalHeader()->hide();
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { abcPicSpeedBtn1Click(); }); });
    connect(ui->abcPicSpeedBtn4, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { abcPicSpeedBtn4Click(); }); });
}

TFRM_AUTORESE::~TFRM_AUTORESE() = default;

void TFRM_AUTORESE::abcPicSpeedBtn1Click()
{
    {
        CursoreAttesa attesa;
        m_righe = CALCOLA_RESA(db::Database::byName(ARCHIVIO_DATI), FORNITORE);
    }
    QTableWidget *g = ui->DBGrid1;
    g->setRowCount(int(m_righe.size()));
    for (int i = 0; i < m_righe.size(); ++i) {
        g->setItem(i, 0, new QTableWidgetItem(m_righe[i].DESCRIZIONE));
        g->setItem(i, 1, new QTableWidgetItem(mostraDecimale(m_righe[i].QTA, 0, 3)));
    }
    ui->abcPicSpeedBtn4->setEnabled(!m_righe.isEmpty());
}

void TFRM_AUTORESE::abcPicSpeedBtn4Click()
{
    // One return per computation: the button waits for the next "Genera RESA".
    ui->abcPicSpeedBtn4->setEnabled(false);
    const QVector<RIGA_RESA> righe = std::exchange(m_righe, {});
    SALVA_RESA(db::Database::byName(ARCHIVIO_DATI), FORNITORE, righe);
}
