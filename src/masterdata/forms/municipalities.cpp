/*
 * Keeps the towns (Q_LOCALITA, DBGrid1, the town fields) and, on a panel swapped in from the
 * Utilità menu, the provinces (Q_PROVINCE, DBGrid2). Both run the same cycle: a row is shown into
 * the fields with a snapshot of them, and before it is left, searched over, replaced or the dialog
 * closed, a changed snapshot leads to LASCIA_MODIFICHE. Save and delete write through the data
 * set; a row found gone is emptied and flagged by m_localitaVuota or m_provinciaVuota. One
 * m_spostamento guard covers both grids' row handlers. SB_ACCETTAClick copies the chosen town into
 * LOCALITA_SCELTA, SB_CHIUDIClick resets it.
 */
#include "masterdata/forms/municipalities.h"
#include "ui_municipalities.h"

#include "core/base/notifier.h"
#include "core/records/codes.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/forms/lookup_combos.h"
#include "masterdata/forms/search_keys.h"
#include "masterdata/municipalities.h"
#include "platform/db/dataset_model.h"

#include <QHeaderView>
#include <QMenuBar>

namespace
{
const QString kLocalita = QStringLiteral("Localita");
}

TFRM_CAP::TFRM_CAP(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CAP>()),
      m_localita(new db::DataSetModel(&Q_LOCALITA, this)), m_province(new db::DataSetModel(&Q_PROVINCE, this))
{
    ui->setupUi(this);
    Q_LOCALITA.setParent(this);
    Q_PROVINCE.setParent(this);
    Q_LOCALITA.SetName(QStringLiteral("Q_LOCALITA"));
    Q_PROVINCE.SetName(QStringLiteral("QPROVINCE"));
    Q_LOCALITA.RequestLive = true;
    // Each inserted town gets its CODICE from GENERA_CODICE as soon as Insert runs, before any
    // field is written.
    Q_LOCALITA.AfterInsert = [](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(kLocalita));
    };
    Q_LOCALITA.OnPostError = nuovoCodiceSeDuplicato(kLocalita);

    // The menu is built in code and set as the layout's menu bar; its one action swaps the town
    // and province panels.
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *utilita = menu->addMenu(QStringLiteral("Utilità"));
    QAction *province = utilita->addAction(QStringLiteral("Gestione Provincie"));
    province->setObjectName(QStringLiteral("GESTIONE_PROVINCIE"));
    connect(province, &QAction::triggered, this, &TFRM_CAP::GESTIONE_PROVINCIEClick);
    layout()->setMenuBar(menu);
    ui->P_PROVINCE->hide();

    m_localita->setVisibleFields(
        {QStringLiteral("COD_PROV"), QStringLiteral("DESCR_LOCALITA"), QStringLiteral("CAP")});
    m_localita->setHeader(QStringLiteral("COD_PROV"), QStringLiteral("Prov."));
    m_localita->setHeader(QStringLiteral("DESCR_LOCALITA"), QStringLiteral("Località"));
    m_localita->setHeader(QStringLiteral("CAP"), QStringLiteral("CAP"));
    ui->DBGrid1->setModel(m_localita);
    griglia::solaLettura(ui->DBGrid1, {.ultimaEstesa = true});
    m_province->setVisibleFields({QStringLiteral("CODPRO"), QStringLiteral("DESPRO")});
    m_province->setHeader(QStringLiteral("CODPRO"), QStringLiteral("Sigla"));
    m_province->setHeader(QStringLiteral("DESPRO"), QStringLiteral("Provincia"));
    ui->DBGrid2->setModel(m_province);
    griglia::solaLettura(ui->DBGrid2);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Skipped while the code moves a grid, or when the row shown is clicked again
                // unless it was emptied; a refused leave puts the grid back, and only a data set
                // in Browse is moved.
                if (m_spostamento || !i.isValid() || (i.row() == Q_LOCALITA.RecNo() && !m_localitaVuota))
                    return;
                m_spostamento = true;
                const bool lasciata = lasciaLocalita();
                if (!lasciata && Q_LOCALITA.RecNo() >= 0) // back to the town still typed
                    ui->DBGrid1->setCurrentIndex(m_localita->index(Q_LOCALITA.RecNo(), 0));
                m_spostamento = false;
                if (lasciata && Q_LOCALITA.State() == db::DataSetState::Browse) {
                    Q_LOCALITA.SetRecNo(i.row());
                    mostraLocalita();
                }
            });
    connect(ui->DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // One m_spostamento serves both grids, so a move made from code silences both
                // handlers.
                if (m_spostamento || !i.isValid() || (i.row() == Q_PROVINCE.RecNo() && !m_provinciaVuota))
                    return;
                m_spostamento = true;
                const bool lasciata = lasciaProvincia();
                if (!lasciata && Q_PROVINCE.RecNo() >= 0) // back to the province still typed
                    ui->DBGrid2->setCurrentIndex(m_province->index(Q_PROVINCE.RecNo(), 0));
                m_spostamento = false;
                if (lasciata && Q_PROVINCE.State() == db::DataSetState::Browse) {
                    Q_PROVINCE.SetRecNo(i.row());
                    mostraProvincia();
                }
            });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TFRM_CAP::SB_ACCETTAClick);

    connect(ui->SB_TROVA, &QPushButton::clicked, this, &TFRM_CAP::SB_TROVAClick);
    connect(ui->SB_NUOVA, &QPushButton::clicked, this, &TFRM_CAP::SB_NUOVAClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_CAP::SB_SALVAClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_CAP::SB_ELIMINAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_CAP::SB_ANNULLAClick);
    connect(ui->SB_ACCETTA, &QPushButton::clicked, this, &TFRM_CAP::SB_ACCETTAClick);
    connect(ui->SB_CHIUDI, &QPushButton::clicked, this, &TFRM_CAP::SB_CHIUDIClick);
    connect(ui->SB_PROV_NUOVA, &QPushButton::clicked, this, &TFRM_CAP::SB_PROV_NUOVAClick);
    connect(ui->SB_PROV_SALVA, &QPushButton::clicked, this, &TFRM_CAP::SB_PROV_SALVAClick);
    connect(ui->SB_PROV_ELIMINA, &QPushButton::clicked, this, &TFRM_CAP::SB_PROV_ELIMINAClick);
    connect(ui->SB_PROV_ANNULLA, &QPushButton::clicked, this, &TFRM_CAP::SB_PROV_ANNULLAClick);
    INVIO_AVVIA_RICERCA(this, {ui->RIC_LOCALITA, ui->RIC_CAP, ui->CB_PROVINCIA}, [this] { SB_TROVAClick(); });
    // Buttons are not auto-default, so Enter does not press one.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // RIEMPI_PROVINCE_E_COMUNI runs before the combos and the province grid are loaded.
    ESEGUI_PROTETTO([] { RIEMPI_PROVINCE_E_COMUNI(); });
    caricaProvince();
    mostraLocalita();
}

TFRM_CAP::~TFRM_CAP() = default;

void TFRM_CAP::caricaProvince()
{
    const VOCI_COMBO province = VOCI_PROVINCE();
    // riempiComboCodici clears DBLC_PROVINCIA and leaves it on the blank item, so a town showing
    // "MI" would read "" afterwards; when nothing had been typed the snapshot is retaken and
    // lasciaLocalita sees no change.
    const bool intatta = campiLocalita() == m_localitaLetta;
    riempiComboCodici(ui->CB_PROVINCIA, province, true);
    riempiComboCodici(ui->DBLC_PROVINCIA, province, true);
    if (intatta) // the list filled again is not a choice typed
        m_localitaLetta = campiLocalita();
    // APRI_PROVINCE opens the province grid's query and mostraProvincia shows its current row.
    ESEGUI_PROTETTO([this] { APRI_PROVINCE(Q_PROVINCE); });
    mostraProvincia();
}

void TFRM_CAP::SB_TROVAClick()
{
    if (!lasciaLocalita())
        return;
    // The filter is the province code from the item's data, empty for the blank item.
    const QString provincia = ui->CB_PROVINCIA->currentData().toString().trimmed();
    ESEGUI_PROTETTO(
        [&] { CERCA_LOCALITA(Q_LOCALITA, ui->RIC_LOCALITA->text(), ui->RIC_CAP->text(), provincia); });
    // The count is shown as a bare number, 0 when the query is not open.
    ui->L_TROVATE->setText(QString::number(Q_LOCALITA.Active() ? Q_LOCALITA.RecordCount() : 0));
    if (Q_LOCALITA.Active() && !Q_LOCALITA.IsEmpty())
        ui->DBGrid1->setCurrentIndex(m_localita->index(0, 0));
    mostraLocalita();
}

void TFRM_CAP::mostraLocalita()
{
    m_localitaVuota = false;
    const bool riga =
        Q_LOCALITA.Active() && (!Q_LOCALITA.IsEmpty() || Q_LOCALITA.State() == db::DataSetState::Insert);
    const auto t = [&](const char *c) {
        return riga ? Q_LOCALITA.FieldByName(QLatin1String(c)).AsString() : QString();
    };
    ui->E_DESCR_LOCALITA->setText(t("DESCR_LOCALITA"));
    ui->E_CAP->setText(t("CAP"));
    const QString prov = t("COD_PROV").trimmed();
    ui->L_COD_PROV->setText(prov);
    // A province missing from the combo (findData gives -1) falls to item 0, the blank item.
    int i = ui->DBLC_PROVINCIA->findData(prov);
    ui->DBLC_PROVINCIA->setCurrentIndex(std::max(0, i));
    m_localitaLetta = campiLocalita();
}

QStringList TFRM_CAP::campiLocalita() const
{
    // The combo's text is in the snapshot, so a changed province counts as typing.
    return {ui->E_DESCR_LOCALITA->text(), ui->E_CAP->text(), ui->DBLC_PROVINCIA->currentText()};
}

QStringList TFRM_CAP::campiProvincia() const
{
    return {ui->E_CODPRO->text(), ui->E_DESPRO->text()};
}

bool TFRM_CAP::lasciaLocalita()
{
    // A save counts as done only when the data set is back in Browse and the fields equal the
    // snapshot, which mostraLocalita or svuotaLocalita retake after SB_SALVAClick.
    return m_localitaVuota || campiLocalita() == m_localitaLetta ||
           LASCIA_MODIFICHE(
               [this] {
                   SB_SALVAClick();
                   return Q_LOCALITA.State() == db::DataSetState::Browse &&
                          campiLocalita() == m_localitaLetta;
               },
               [this] { SB_ANNULLAClick(); });
}

bool TFRM_CAP::lasciaProvincia()
{
    return m_provinciaVuota || campiProvincia() == m_provinciaLetta ||
           LASCIA_MODIFICHE(
               [this] {
                   SB_PROV_SALVAClick();
                   return Q_PROVINCE.State() == db::DataSetState::Browse &&
                          campiProvincia() == m_provinciaLetta;
               },
               [this] { SB_PROV_ANNULLAClick(); });
}

void TFRM_CAP::done(int risultato)
{
    // The town is asked first; if it is kept, the province is not asked and the dialog stays open.
    if (!lasciaLocalita() || !lasciaProvincia())
        return;
    QDialog::done(risultato);
}

void TFRM_CAP::mostraProvincia()
{
    m_provinciaVuota = false;
    const bool riga =
        Q_PROVINCE.Active() && (!Q_PROVINCE.IsEmpty() || Q_PROVINCE.State() == db::DataSetState::Insert);
    ui->E_CODPRO->setText(riga ? Q_PROVINCE.FieldByName(QStringLiteral("CODPRO")).AsString() : QString());
    ui->E_DESPRO->setText(riga ? Q_PROVINCE.FieldByName(QStringLiteral("DESPRO")).AsString() : QString());
    m_provinciaLetta = campiProvincia();
}

void TFRM_CAP::SB_NUOVAClick()
{
    if (!lasciaLocalita())
        return;
    ESEGUI_PROTETTO([this] {
        // Before any search the query is not open, so an empty one is opened for Insert to work
        // on.
        if (!Q_LOCALITA.Active()) {
            APRI_LOCALITA_VUOTA(Q_LOCALITA);
        }
        Q_LOCALITA.Insert();
    });
    mostraLocalita();
    ui->E_DESCR_LOCALITA->setFocus();
}

void TFRM_CAP::SB_SALVAClick()
{
    if (!Q_LOCALITA.Active() || m_localitaVuota)
        return;
    bool sparita = false;
    ESEGUI_PROTETTO([this, &sparita] {
        // Browse on an empty result has nothing to save; a stored town in Browse is put in Edit, a
        // row inserting or editing is posted as it stands.
        if (Q_LOCALITA.IsEmpty() && Q_LOCALITA.State() == db::DataSetState::Browse)
            return;
        if (Q_LOCALITA.State() == db::DataSetState::Browse)
            Q_LOCALITA.Edit();
        Q_LOCALITA.FieldByName(QStringLiteral("DESCR_LOCALITA"))
            .SetValue(ui->E_DESCR_LOCALITA->text().trimmed());
        Q_LOCALITA.FieldByName(QStringLiteral("CAP")).SetValue(ui->E_CAP->text().trimmed());
        // COD_PROV takes the code in the combo item's data, empty for the blank item.
        Q_LOCALITA.FieldByName(QStringLiteral("COD_PROV"))
            .SetValue(ui->DBLC_PROVINCIA->currentData().toString().trimmed());
        try {
            Q_LOCALITA.Post();
        } catch (const db::DbError &e) {
            // A conflict that leaves the data set in Browse means the town is no longer stored;
            // the error goes on to ESEGUI_PROTETTO and the flag carries the case past it.
            sparita = e.isConflict() && Q_LOCALITA.State() == db::DataSetState::Browse;
            throw;
        }
    });
    if (sparita) {
        svuotaLocalita();
        return;
    }
    // the grid on the town shown: a save refused reads the towns again
    m_spostamento = true;
    // Moved with the guard set, so the row handler does not ask again.
    if (Q_LOCALITA.RecNo() >= 0)
        ui->DBGrid1->setCurrentIndex(m_localita->index(Q_LOCALITA.RecNo(), 0));
    m_spostamento = false;
    mostraLocalita();
}

void TFRM_CAP::SB_ELIMINAClick()
{
    // Only a stored town shown in Browse can be deleted; an emptied or unsaved row is ignored.
    if (m_localitaVuota || !Q_LOCALITA.Active() || Q_LOCALITA.IsEmpty() ||
        Q_LOCALITA.State() != db::DataSetState::Browse)
        return;
    if (NOTIFICA().confirm(QStringLiteral(" Vuoi eliminare questa località ?"))) {
        // the grid's own move off the town deleted neither asks nor shows: the town left is shown
        m_spostamento = true;
        bool sparita = false;
        ESEGUI_PROTETTO([this, &sparita] {
            try {
                Q_LOCALITA.Delete();
            } catch (const db::DbError &e) {
                // isRowGone: the town was already missing, so it is emptied rather than showing
                // the next one.
                sparita = e.isRowGone();
                throw;
            }
        });
        if (!sparita && Q_LOCALITA.RecNo() >= 0)
            ui->DBGrid1->setCurrentIndex(m_localita->index(Q_LOCALITA.RecNo(), 0));
        m_spostamento = false;
        if (sparita) {
            svuotaLocalita();
            return;
        }
    }
    // Also reached when the question is declined, and the town is shown again.
    mostraLocalita();
}

void TFRM_CAP::svuotaLocalita()
{
    // Until mostraLocalita runs again, m_localitaVuota lets lasciaLocalita pass and makes save,
    // delete and accept do nothing; the snapshot of the cleared fields counts them as untouched.
    m_localitaVuota = true;
    SVUOTA_RIGA(ui->DBGrid1, {ui->E_DESCR_LOCALITA, ui->E_CAP, ui->DBLC_PROVINCIA});
    ui->L_COD_PROV->clear();
    m_localitaLetta = campiLocalita();
}

void TFRM_CAP::SB_ANNULLAClick()
{
    // Only Edit and Insert are cancelled; mostraLocalita then puts the stored values back over the
    // typing.
    if (Q_LOCALITA.State() == db::DataSetState::Edit || Q_LOCALITA.State() == db::DataSetState::Insert)
        Q_LOCALITA.Cancel();
    mostraLocalita();
}

void TFRM_CAP::SB_ACCETTAClick()
{
    if (!m_localitaVuota && Q_LOCALITA.Active() && !Q_LOCALITA.IsEmpty() &&
        Q_LOCALITA.State() == db::DataSetState::Browse) {
        // Filled only for a stored town in Browse; values are cut to size, e.g. a CAP of 7
        // characters keeps its first 5, a name its first 40, a province its first 2, and COMUNE is
        // cleared.
        LOCALITA_SCELTA.CODICE = Q_LOCALITA.FieldByName(QStringLiteral("CODICE")).AsInteger();
        LOCALITA_SCELTA.CAP = Q_LOCALITA.FieldByName(QStringLiteral("CAP")).AsString().left(5);
        LOCALITA_SCELTA.DESCR_LOCALITA =
            Q_LOCALITA.FieldByName(QStringLiteral("DESCR_LOCALITA")).AsString().left(40);
        LOCALITA_SCELTA.COD_PROV = Q_LOCALITA.FieldByName(QStringLiteral("COD_PROV")).AsString().left(2);
        LOCALITA_SCELTA.COMUNE.clear();
    }
    accept();
}

void TFRM_CAP::SB_CHIUDIClick()
{
    // LOCALITA_SCELTA goes back to a default RECORD_LOCALITA, dropping any earlier choice.
    LOCALITA_SCELTA = RECORD_LOCALITA();
    reject();
}

void TFRM_CAP::GESTIONE_PROVINCIEClick()
{
    // Each call swaps the two panels; back on the towns, the combos and province grid are loaded
    // again so province changes show up.
    const bool province = !ui->P_PROVINCE->isVisible();
    ui->P_PROVINCE->setVisible(province);
    ui->P_LOCALITA->setVisible(!province);
    if (!province)
        caricaProvince();
}

void TFRM_CAP::SB_PROV_NUOVAClick()
{
    if (!lasciaProvincia())
        return;
    // Q_PROVINCE was opened by caricaProvince when the dialog was built.
    ESEGUI_PROTETTO([this] { Q_PROVINCE.Insert(); });
    mostraProvincia();
    ui->E_CODPRO->setFocus();
}

void TFRM_CAP::SB_PROV_SALVAClick()
{
    if (m_provinciaVuota)
        return;
    bool sparita = false;
    ESEGUI_PROTETTO([this, &sparita] {
        if (Q_PROVINCE.State() == db::DataSetState::Browse) {
            if (Q_PROVINCE.IsEmpty())
                return;
            Q_PROVINCE.Edit();
        }
        // The code is stored upper-case, e.g. " mi " becomes "MI".
        Q_PROVINCE.FieldByName(QStringLiteral("CODPRO")).SetValue(ui->E_CODPRO->text().trimmed().toUpper());
        Q_PROVINCE.FieldByName(QStringLiteral("DESPRO")).SetValue(ui->E_DESPRO->text().trimmed());
        try {
            Q_PROVINCE.Post();
        } catch (const db::DbError &e) {
            // As for towns, a conflict that leaves Browse empties the province.
            sparita = e.isConflict() && Q_PROVINCE.State() == db::DataSetState::Browse;
            throw;
        }
    });
    if (sparita) {
        svuotaProvincia();
        return;
    }
    // Grid moved with the guard set, so lasciaProvincia is not asked for this move.
    m_spostamento = true;
    if (Q_PROVINCE.RecNo() >= 0)
        ui->DBGrid2->setCurrentIndex(m_province->index(Q_PROVINCE.RecNo(), 0));
    m_spostamento = false;
    mostraProvincia();
}

void TFRM_CAP::SB_PROV_ELIMINAClick()
{
    if (m_provinciaVuota || !Q_PROVINCE.Active() || Q_PROVINCE.IsEmpty() ||
        Q_PROVINCE.State() != db::DataSetState::Browse)
        return;
    if (NOTIFICA().confirm(QStringLiteral(" Vuoi eliminare questa provincia ?"))) {
        m_spostamento = true;
        bool sparita = false;
        ESEGUI_PROTETTO([this, &sparita] {
            try {
                Q_PROVINCE.Delete();
            } catch (const db::DbError &e) {
                // isRowGone empties the province instead of showing its neighbour.
                sparita = e.isRowGone();
                throw;
            }
        });
        if (!sparita && Q_PROVINCE.RecNo() >= 0)
            ui->DBGrid2->setCurrentIndex(m_province->index(Q_PROVINCE.RecNo(), 0));
        m_spostamento = false;
        if (sparita) {
            svuotaProvincia();
            return;
        }
    }
    mostraProvincia();
}

void TFRM_CAP::svuotaProvincia()
{
    // m_provinciaVuota lets lasciaProvincia pass and stops save and delete until mostraProvincia
    // shows a row.
    m_provinciaVuota = true;
    SVUOTA_RIGA(ui->DBGrid2, {ui->E_CODPRO, ui->E_DESPRO});
    m_provinciaLetta = campiProvincia();
}

void TFRM_CAP::SB_PROV_ANNULLAClick()
{
    // Cancel drops an insert or edit; mostraProvincia shows the stored values again.
    if (Q_PROVINCE.State() != db::DataSetState::Browse)
        Q_PROVINCE.Cancel();
    mostraProvincia();
}
