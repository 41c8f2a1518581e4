/*
 * Lists the destinations linked to the account COD_PRINCIPALE in Q_ELENCO_PRINCIPALE, and in a
 * tool window the candidates of Q_COLLEGA, drawn for the province of the destination selected. A
 * destination is linked from the candidates or from an account search, and unlinked from the main
 * grid; each path ends by reopening the list it changed. The caller sets COD_PRINCIPALE and calls
 * APRI_DESTINAZIONI, as the constructor opens neither query.
 */
#include "masterdata/forms/destinations.h"
#include "ui_destination_candidates.h"
#include "ui_destinations.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/dataset_closing.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/destinations.h"
#include "masterdata/forms/account_search.h"
#include "platform/db/dataset_model.h"

#include <QHeaderView>

namespace
{

void prepara(QTableView *griglia, db::DataSetModel *modello)
{
    modello->setVisibleFields({QStringLiteral("ST_NOMINATIVO"), QStringLiteral("ST_LOCALITA")});
    modello->setHeader(QStringLiteral("ST_NOMINATIVO"), QStringLiteral("Nominativo"));
    modello->setHeader(QStringLiteral("ST_LOCALITA"), QStringLiteral("Località"));
    griglia->setModel(modello);
    // Two columns, the last stretched to the grid's width.
    griglia::solaLettura(griglia, {.ultimaEstesa = true});
}

// Puts the data set on the grid's current row; false without one.
bool rigaCorrente(QTableView *griglia, db::Query &q)
{
    const QModelIndex i = griglia->currentIndex();
    if (!q.Active() || q.IsEmpty() || !i.isValid())
        return false;
    // Needed because the grid's current row and the data set's record are kept apart, and
    // FieldByName reads the record.
    q.SetRecNo(i.row());
    return true;
}

} // namespace

TFRM_DestClienti::TFRM_DestClienti(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_DestClienti>()),
      m_uiAltre(std::make_unique<Ui::TW_ALTREDESTINAZIONI>()), m_altre(new QWidget(this, Qt::Tool)),
      m_elenco(new db::DataSetModel(&Q_ELENCO_PRINCIPALE, this)),
      m_candidati(new db::DataSetModel(&Q_COLLEGA, this))
{
    ui->setupUi(this);
    m_uiAltre->setupUi(m_altre);
    Q_ELENCO_PRINCIPALE.setParent(this);
    Q_COLLEGA.setParent(this);
    Q_ELENCO_PRINCIPALE.SetName(QStringLiteral("Q_ELENCO_PRINCIPALE"));
    Q_COLLEGA.SetName(QStringLiteral("Q_COLLEGA"));
    prepara(ui->DBGrid1, m_elenco);
    prepara(m_uiAltre->DBGrid2, m_candidati);
    connect(ui->SB_ELABORA, &QPushButton::clicked, this, &TFRM_DestClienti::SB_ELABORAClick);
    connect(ui->SB_ALTRE, &QPushButton::clicked, this, &TFRM_DestClienti::SB_ALTREClick);
    connect(ui->SB_LUOGO, &QPushButton::clicked, this, &TFRM_DestClienti::SB_LUOGOClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_DestClienti::SB_ELIMINAClick);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TFRM_DestClienti::SB_ELIMINAClick);
    connect(m_uiAltre->SB_COLLEGA, &QPushButton::clicked, this, &TFRM_DestClienti::SB_COLLEGAClick);
    connect(m_uiAltre->DBGrid2, &QAbstractItemView::doubleClicked, this, &TFRM_DestClienti::SB_COLLEGAClick);
}

TFRM_DestClienti::~TFRM_DestClienti() = default;

bool TFRM_DestClienti::APRI_DESTINAZIONI()
{
    ESEGUI_PROTETTO([this] { ::APRI_DESTINAZIONI(Q_ELENCO_PRINCIPALE, COD_PRINCIPALE); });
    // The reopened query is handed to the model again before the first row is selected.
    m_elenco->setDataSet(&Q_ELENCO_PRINCIPALE);
    if (Q_ELENCO_PRINCIPALE.Active() && !Q_ELENCO_PRINCIPALE.IsEmpty())
        ui->DBGrid1->setCurrentIndex(m_elenco->index(0, 0));
    // Reports true whatever the open did.
    return true;
}

void TFRM_DestClienti::SB_ELABORAClick()
{
    CursoreAttesa attesa;
    ESEGUI_PROTETTO([] { ELABORA_NUOVE_DESTINAZIONI(); });
}

void TFRM_DestClienti::apriCandidati()
{
    QString provincia;
    // With no destination selected the province stays empty.
    if (rigaCorrente(ui->DBGrid1, Q_ELENCO_PRINCIPALE))
        provincia = Q_ELENCO_PRINCIPALE.FieldByName(QStringLiteral("FISC_PROV")).AsString();
    ESEGUI_PROTETTO([&] { APRI_CANDIDATI(Q_COLLEGA, provincia); });
    m_candidati->setDataSet(&Q_COLLEGA);
    if (Q_COLLEGA.Active() && !Q_COLLEGA.IsEmpty())
        m_uiAltre->DBGrid2->setCurrentIndex(m_candidati->index(0, 0));
}

void TFRM_DestClienti::SB_ALTREClick()
{
    if (m_altre->isVisible()) {
        m_altre->hide();
        // Hiding the window reopens the main list, so links made from the candidates show up
        // there.
        APRI_DESTINAZIONI();
        return;
    }
    apriCandidati();
    m_altre->show();
}

void TFRM_DestClienti::SB_COLLEGAClick()
{
    if (!rigaCorrente(m_uiAltre->DBGrid2, Q_COLLEGA))
        return;
    const int candidato = Q_COLLEGA.FieldByName(QStringLiteral("CODICE")).AsInteger();
    ESEGUI_PROTETTO([&] { COLLEGA_DESTINAZIONE(COD_PRINCIPALE, candidato); });
    // Only the candidates are reopened here; the main list follows when the window is hidden.
    apriCandidati();
}

void TFRM_DestClienti::SB_LUOGOClick()
{
    TFRM_RICVELOCEANAGR ricerca(this);
    ricerca.TESTO_RICERCA.clear();
    // Accounts of type C only, with automatic choice off.
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.SCELTA_AUTOMATICA = false;
    ricerca.exec();
    // A code of 0 means the search closed without a choice.
    if (ricerca.CODICE_SCELTO == 0)
        return;
    ESEGUI_PROTETTO([&] { COLLEGA_DESTINAZIONE(COD_PRINCIPALE, ricerca.CODICE_SCELTO); });
    APRI_DESTINAZIONI();
    // The candidates are refreshed only while their window is open.
    if (m_altre->isVisible())
        apriCandidati();
}

void TFRM_DestClienti::SB_ELIMINAClick()
{
    // Also run by a double click on a row of the main grid.
    if (!rigaCorrente(ui->DBGrid1, Q_ELENCO_PRINCIPALE))
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi ELIMINARE il collegato ?")))
        return;
    // Both codes come from the selected row, not from COD_PRINCIPALE.
    const int principale = Q_ELENCO_PRINCIPALE.FieldByName(QStringLiteral("COD_PRINCIPALE")).AsInteger();
    const int destinazione = Q_ELENCO_PRINCIPALE.FieldByName(QStringLiteral("COD_SECONDARIA")).AsInteger();
    ESEGUI_PROTETTO([&] { ELIMINA_DESTINAZIONE(principale, destinazione); });
    APRI_DESTINAZIONI();
}
