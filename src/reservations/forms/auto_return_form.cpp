/*
 * Builds one supplier's return. "Genera RESA" fills m_righe from CALCOLA_RESA on ARCHIVIO_DATI and
 * shows the rows in the grid. "Salva resa" is enabled only when rows exist; it hands the rows to
 * SALVA_RESA and empties m_righe.
 */
#include "reservations/forms/auto_return_form.h"

#include "core/base/busy_cursor.h"
#include "core/data/archive.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "ui_auto_return_form.h"

#include <QHeaderView>
#include <QTableView>

TFRM_AUTORESE::TFRM_AUTORESE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_AUTORESE>())
{
    ui->setupUi(this);
    using R = RIGA_RESA;
    m_griglia = new griglia::ModelloGriglia<R>(this);
    m_griglia->impostaColonne({
        {QStringLiteral("Titolo"), griglia::Tipo::Testo, [](const R &r) { return QVariant(r.DESCRIZIONE); }},
        {QStringLiteral("Q.tà Resa"),
         griglia::Tipo::Quantita,
         [](const R &r) { return QVariant(r.QTA); },
         {},
         {},
         3},
    });
    QTableView *g = ui->DBGrid1;
    g->setModel(m_griglia);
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
        // The wait cursor lasts only while CALCOLA_RESA runs.
        m_righe = CALCOLA_RESA(db::Database::byName(ARCHIVIO_DATI), FORNITORE);
    }
    // The grid receives a QList copy of the rows.
    m_griglia->caricaRighe(QList<RIGA_RESA>(m_righe.begin(), m_righe.end()));
    ui->abcPicSpeedBtn4->setEnabled(!m_righe.isEmpty());
}

void TFRM_AUTORESE::abcPicSpeedBtn4Click()
{
    // One return per computation: the button waits for the next "Genera RESA".
    ui->abcPicSpeedBtn4->setEnabled(false);
    // std::exchange leaves m_righe empty. A repeated save therefore has nothing to send, and
    // righe() reports no rows, although the grid still shows them.
    const QVector<RIGA_RESA> righe = std::exchange(m_righe, {});
    SALVA_RESA(db::Database::byName(ARCHIVIO_DATI), FORNITORE, righe);
}
