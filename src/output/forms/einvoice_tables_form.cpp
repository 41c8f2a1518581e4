/*
 * Dialog over four code tables, each a db::Query shown in its own grid through a DataSetModel.
 * Switching tab reopens that page's table with APRI_TABELLA_PA, sets the caption, and decides
 * whether the save button is enabled. The constructor opens the first page itself, because
 * selecting a tab that is already current emits no currentChanged. Save posts a pending edit only
 * on the natures and payment-method pages. A double click on the tax-regime grid deletes a row
 * after confirmation.
 */
#include "output/forms/einvoice_tables_form.h"
#include "ui_einvoice_tables_form.h"

#include "core/base/notifier.h"
#include "core/ui/protected_command.h"
#include "output/einvoice_tables.h"
#include "platform/db/dataset_model.h"

// The models are children of the dialog, which deletes them, and each one works on one of the
// dialog's own Query members.
TFRM_TABELLE_PA::TFRM_TABELLE_PA(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_TABELLE_PA>()),
      m_cassa(new db::DataSetModel(&Q_TIPOCASSA, this)), m_natura(new db::DataSetModel(&Q_NATURA, this)),
      m_regime(new db::DataSetModel(&Q_REGIMEF, this)),
      m_modalita(new db::DataSetModel(&Q_MODALITAPAGAMENTO, this))
{
    ui->setupUi(this);
    Q_TIPOCASSA.SetName(QStringLiteral("Q_TIPOCASSA"));
    Q_NATURA.SetName(QStringLiteral("Q_NATURA"));
    Q_REGIMEF.SetName(QStringLiteral("Q_REGIMEF"));
    Q_MODALITAPAGAMENTO.SetName(QStringLiteral("Q_MODALITAPAGAMENTO"));
    const std::pair<QTableView *, db::DataSetModel *> griglie[] = {
        {ui->DBGrid1, m_cassa}, {ui->DBGrid2, m_natura}, {ui->DBGrid3, m_regime}, {ui->DBGrid4, m_modalita}};
    for (const auto &[griglia, modello] : griglie) {
        // All four models accept edits, yet the save button posts only on the natures and
        // payment-method pages.
        modello->setEditable(true);
        griglia->setModel(modello);
    }
    // Double click is left out of the regime grid's edit triggers, so editing starts only from F2
    // or typing, and a double click goes to the delete handler connected below.
    ui->DBGrid3->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(ui->DBGrid3, &QAbstractItemView::doubleClicked, this,
            [this] { ESEGUI_PROTETTO([this] { DBGrid3DblClick(); }); });
    connect(ui->SB_SALVA, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { SB_SALVAClick(); }); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int pagina) {
        ESEGUI_PROTETTO([this, pagina] {
            // Tab index 0 is pension-fund types, 1 natures, 2 regimes, and any other index payment
            // methods.
            switch (pagina) {
            case 0:
                TS_TIPOCASSAShow();
                break;
            case 1:
                TS_NATURAShow();
                break;
            case 2:
                TS_REGIMEShow();
                break;
            default:
                TS_MODALITAPAGAMENTOShow();
            }
        });
    });
    ui->PageControl1->setCurrentIndex(0);
    ESEGUI_PROTETTO([this] { TS_TIPOCASSAShow(); });
}

TFRM_TABELLE_PA::~TFRM_TABELLE_PA() = default;

void TFRM_TABELLE_PA::mostraPagina(db::Query &query, const QString &tabella, bool salva)
{
    // Called on each visit to a page: opens the query on the named table, shows the table's name,
    // and enables saving only where salva is true.
    APRI_TABELLA_PA(query, tabella);
    ui->ETICHETTA_TABELLA->setText(QStringLiteral("Tabella : ") + tabella);
    ui->SB_SALVA->setEnabled(salva);
}

void TFRM_TABELLE_PA::TS_TIPOCASSAShow()
{
    mostraPagina(Q_TIPOCASSA, QStringLiteral("TB_PA_TIPOCASSA"), false);
}

void TFRM_TABELLE_PA::TS_NATURAShow()
{
    mostraPagina(Q_NATURA, QStringLiteral("TB_PA_NATURA"), true);
}

void TFRM_TABELLE_PA::TS_REGIMEShow()
{
    mostraPagina(Q_REGIMEF, QStringLiteral("TB_PA_REGIMEFISCALE"), false);
}

void TFRM_TABELLE_PA::TS_MODALITAPAGAMENTOShow()
{
    mostraPagina(Q_MODALITAPAGAMENTO, QStringLiteral("TB_PA_MODALITAPAGAMENTO"), true);
}

void TFRM_TABELLE_PA::SB_SALVAClick()
{
    db::Query *query = nullptr;
    // Pages are told apart by widget, not index; on the other two pages query stays null, so
    // nothing is posted.
    if (ui->PageControl1->currentWidget() == ui->TS_NATURA)
        query = &Q_NATURA;
    else if (ui->PageControl1->currentWidget() == ui->TS_MODALITAPAGAMENTO)
        query = &Q_MODALITAPAGAMENTO;
    // Only an open query in Edit or Insert state is posted; in any other state the click does
    // nothing.
    if (query && query->Active() &&
        (query->State() == db::DataSetState::Edit || query->State() == db::DataSetState::Insert))
        query->Post();
}

void TFRM_TABELLE_PA::DBGrid3DblClick()
{
    const QModelIndex corrente = ui->DBGrid3->currentIndex();
    // Nothing happens when the table is closed or empty, or when no cell is current.
    if (!Q_REGIMEF.Active() || Q_REGIMEF.IsEmpty() || !corrente.isValid())
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi ELIMINARE il REGIME FISCALE selezionato ?")))
        return;
    Q_REGIMEF.SetRecNo(corrente.row());
    Q_REGIMEF.Delete();
}
