/*
 * Links the article CODICE_ARTICOLO to school types and unlinks them. A read-only grid lists the
 * associated types, and a list of names shows the free ones, with COD_NON holding each free type's
 * code at the same row. The two buttons associate the chosen free type or dissociate the chosen
 * associated one, then reload both lists. The data is read when the dialog is shown, so
 * CODICE_ARTICOLO has to be set before then. Each handler runs inside ESEGUI_PROTETTO.
 */
#include "schools/forms/school_types_form.h"
#include "ui_school_types_form.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

TFRM_ASSOCIASCATEGORIE::TFRM_ASSOCIASCATEGORIE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ASSOCIASCATEGORIE>())
{
    ui->setupUi(this);
    using V = QPair<int, QString>;
    m_associati = new griglia::ModelloGriglia<V>(this);
    m_associati->impostaColonne(
        {{QStringLiteral("Categoria"), griglia::Tipo::Testo, [](const V &v) { return QVariant(v.second); }}});
    QTableView *g = ui->DBGrid1;
    g->setModel(m_associati);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
    connect(ui->SpeedButton1, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { SpeedButton1Click(); }); });
    connect(ui->SpeedButton2, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { SpeedButton2Click(); }); });
}

TFRM_ASSOCIASCATEGORIE::~TFRM_ASSOCIASCATEGORIE() = default;

void TFRM_ASSOCIASCATEGORIE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events, such as restoring from minimised, are skipped, so the lists reload
    // only when the program shows the dialog.
    if (evento->spontaneous())
        return;
    ESEGUI_PROTETTO([this] {
        ui->L_ARTICOLO->setText(DESCRIZIONE_ARTICOLO(archivio(), CODICE_ARTICOLO));
        CARICA_LISTE();
    });
}

void TFRM_ASSOCIASCATEGORIE::CARICA_LISTE()
{
    m_associati->caricaRighe(TIPI_SCUOLA_ASSOCIATI(archivio(), CODICE_ARTICOLO));
    // The first associated type is selected so the dissociate button has a target without a click.
    if (m_associati->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_associati->index(0, 0));
    ui->LB_NONASSOCIATE->clear();
    ui->COD_NON->clear();
    // The names and the codes are added in the same order, so a row in LB_NONASSOCIATE matches the
    // same row in COD_NON.
    for (const auto &[codice, nome] : TIPI_SCUOLA_NON_ASSOCIATI(archivio(), CODICE_ARTICOLO)) {
        ui->LB_NONASSOCIATE->addItem(nome);
        ui->COD_NON->addItem(QString::number(codice));
    }
}

void TFRM_ASSOCIASCATEGORIE::SpeedButton1Click()
{
    const int riga = ui->LB_NONASSOCIATE->currentRow();
    // With no selection the row is -1. The row is also checked against COD_NON, so the code is
    // read only at a row that exists there.
    if (riga < 0 || riga >= ui->COD_NON->count()) {
        NOTIFICA().information(QStringLiteral("Scegliere un tipo di scuola dall'elenco."));
        return;
    }
    ASSOCIA_TIPO_SCUOLA(archivio(), ui->COD_NON->item(riga)->text().toInt(), CODICE_ARTICOLO);
    CARICA_LISTE();
}

void TFRM_ASSOCIASCATEGORIE::SpeedButton2Click()
{
    const int riga = ui->DBGrid1->currentIndex().row();
    // With no selection the row is -1, and the click is ignored without a message.
    if (riga < 0 || riga >= m_associati->rowCount())
        return;
    DISSOCIA_TIPO_SCUOLA(archivio(), m_associati->riga(riga).first, CODICE_ARTICOLO);
    CARICA_LISTE();
}
