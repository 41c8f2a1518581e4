/*
 * Lets the user choose the current company from a list of companies. The grid shows the list query
 * of ElencoDitte through a DataSetModel with three visible columns, wrapped in a proxy that paints
 * each row in its company's colour. Moving the grid's current row moves the query's record, so
 * CODICE_RIGA and SELEZIONA act on the row the user sees. The card button opens TFRM_DITTA on that
 * row's code, then reopens the list positioned on the same company. Every way of closing goes
 * through done, which closes the form's tables before the dialog ends.
 */
#include "core/admin/forms/company_list.h"
#include "ui_company_list.h"

#include "core/admin/company_logic.h"
#include "core/admin/forms/company_card.h"
#include "core/base/settings.h"
#include "core/data/dataset_closing.h"
#include "core/ui/protected_command.h"
#include "platform/db/dataset_model.h"

#include <QIdentityProxyModel>
#include <QItemSelectionModel>

namespace
{

// Rows of a company with a colour are drawn on that colour, in black.
class ModelloColori : public QIdentityProxyModel
{
  public:
    // The proxy maps rows one to one onto the DataSetModel, so a grid row number is also a row of
    // the list query and can be passed straight to COLORE_RIGA.
    ModelloColori(ElencoDitte *elenco, QObject *parent) : QIdentityProxyModel(parent), m_elenco(elenco) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            // Both the background and the text ask for the row's colour, so a coloured row gets
            // black text on that colour rather than the style's default text colour.
            const QColor colore = m_elenco->COLORE_RIGA(index.row());
            if (colore.isValid())
                return role == Qt::BackgroundRole ? colore : QColor(Qt::black);
        }
        // Companies without a colour, and every other role, keep what the DataSetModel gives.
        return QIdentityProxyModel::data(index, role);
    }

  private:
    ElencoDitte *m_elenco;
};

} // namespace

TFRM_ELENCODITTE::TFRM_ELENCODITTE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCODITTE>()), m_elenco(new ElencoDitte(this)),
      m_modello(new db::DataSetModel(&m_elenco->Q_ELENCO, this))
{
    ui->setupUi(this);
    m_modello->setVisibleFields(
        {QStringLiteral("RAGSOC"), QStringLiteral("FINDIRIZZO"), QStringLiteral("FISC_02")});
    m_modello->setHeader(QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"));
    m_modello->setHeader(QStringLiteral("FINDIRIZZO"), QStringLiteral("Indirizzo"));
    m_modello->setHeader(QStringLiteral("FISC_02"), QStringLiteral("Luogo"));
    auto *colori = new ModelloColori(m_elenco, this);
    colori->setSourceModel(m_modello);
    ui->DBGrid1->setModel(colori);
    // Grid rows and query records share their numbering, so the current row becomes the query's
    // record; an invalid index, as when the grid is cleared, leaves the record where it was.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &corrente) {
                if (corrente.isValid())
                    m_elenco->Q_ELENCO.SetRecNo(corrente.row());
            });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TFRM_ELENCODITTE::SB_SCHEDAClick);
    connect(ui->SB_SCHEDA, &QPushButton::clicked, this, &TFRM_ELENCODITTE::SB_SCHEDAClick);
    connect(ui->SB_SELEZIONA, &QPushButton::clicked, this, &TFRM_ELENCODITTE::SB_SELEZIONAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_ELENCODITTE::SB_ANNULLAClick);

    // Opening changes nothing: the label names the current company, the list stands on it.
    ui->L_CODICE_SELEZIONATO->setText(QString::number(IMPOSTAZIONI.CODICEDITTA));
    // The list opens positioned on the current company, the same code the label shows.
    apriElenco(IMPOSTAZIONI.CODICEDITTA);
}

TFRM_ELENCODITTE::~TFRM_ELENCODITTE() = default;

void TFRM_ELENCODITTE::apriElenco(int codice)
{
    // A failed open is reported by ESEGUI_PROTETTO and leaves the query inactive, so the test
    // below returns without touching the grid.
    ESEGUI_PROTETTO([this] { m_elenco->APRI(); });
    db::Query &q = m_elenco->Q_ELENCO;
    if (!q.Active() || q.IsEmpty())
        return;
    // When the code is missing, for example after its company was deleted from the card, the first
    // row is used instead.
    if (!q.Locate({QStringLiteral("CODICE")}, {codice}))
        q.First();
    // Setting the grid's current index fires currentRowChanged, which sets RecNo again, so grid
    // and query stay aligned.
    ui->DBGrid1->setCurrentIndex(ui->DBGrid1->model()->index(q.RecNo(), 0));
}

void TFRM_ELENCODITTE::SB_SCHEDAClick()
{
    if (!m_elenco->Q_ELENCO.Active())
        return;
    // An empty list (a new archive) opens an empty card: what is typed there is the first company.
    const int codice = m_elenco->CODICE_RIGA();
    TFRM_DITTA scheda(this);
    scheda.APRI_DITTA(codice);
    scheda.exec();
    // The card can change the current company, so the label is read again from IMPOSTAZIONI.
    ui->L_CODICE_SELEZIONATO->setText(QString::number(IMPOSTAZIONI.CODICEDITTA));
    // IsEmpty is checked before apriElenco reopens the query. When the list was empty, codice came
    // from no row, so the list is positioned on the current company instead.
    apriElenco(m_elenco->Q_ELENCO.IsEmpty() ? IMPOSTAZIONI.CODICEDITTA : codice);
}

void TFRM_ELENCODITTE::SB_SELEZIONAClick()
{
    // When SELEZIONA fails, the dialog stays open and the label keeps the old code.
    if (!ESEGUI_PROTETTO([this] { m_elenco->SELEZIONA(); }))
        return;
    ui->L_CODICE_SELEZIONATO->setText(QString::number(IMPOSTAZIONI.CODICEDITTA));
    // the company chosen, the chooser has done its job
    accept();
}

void TFRM_ELENCODITTE::SB_ANNULLAClick()
{
    reject();
}

void TFRM_ELENCODITTE::done(int risultato)
{
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
