/*
 * Searches bank branches into Q_BANCHE, lists them read-only in DBGrid1 and edits the current one
 * in the detail line edits. Those edits are filled from the data set and written back only by
 * SB_SALVAClick. m_campiLetti holds the fields as last shown, so lascia can ask before a row
 * change, search, new bank or close throws typing away. m_spostamento silences the grid's row
 * handler while the code itself moves the grid, and m_rigaVuota marks a bank found gone on save or
 * delete. SB_ACCETTAClick returns the choice in CODICE_BANCA.
 */
#include "masterdata/forms/banks.h"
#include "ui_banks.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/dataset_closing.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/banks.h"
#include "masterdata/forms/search_keys.h"
#include "platform/db/dataset_model.h"

namespace
{
// Pairs of line-edit object name and column; mostraRiga and SB_SALVAClick look each edit up with
// findChild and use it unchecked, so every name here must exist in the form.
const char *const kCampi[][2] = {{"E_BANCA", "BANCA"},
                                 {"E_SPORTELLO", "SPORTELLO"},
                                 {"E_INDIRIZZO", "INDIRIZZO"},
                                 {"E_LOCALITA", "LOCALITA"},
                                 {"E_COMUNE", "COMUNE"},
                                 {"E_CAP", "CAP"},
                                 {"E_PR", "PR"},
                                 {"E_ABI", "ABI"},
                                 {"E_CAB", "CAB"}};
}

TFRM_SCHBANCHE::TFRM_SCHBANCHE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCHBANCHE>()),
      m_banche(new db::DataSetModel(&Q_BANCHE, this))
{
    ui->setupUi(this);
    Q_BANCHE.setParent(this);
    Q_BANCHE.SetName(QStringLiteral("Q_BANCHE"));
    m_banche->setVisibleFields({QStringLiteral("BANCA"), QStringLiteral("SPORTELLO"), QStringLiteral("PR")});
    m_banche->setHeader(QStringLiteral("BANCA"), QStringLiteral("Banca"));
    m_banche->setHeader(QStringLiteral("SPORTELLO"), QStringLiteral("Sportello"));
    m_banche->setHeader(QStringLiteral("PR"), QStringLiteral("Prov."));
    ui->DBGrid1->setModel(m_banche);
    griglia::solaLettura(ui->DBGrid1);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Skips moves made by the code itself, and a click on the row already shown unless
                // that row was emptied, so reselecting an emptied row shows the data set's row
                // again.
                if (m_spostamento || !i.isValid() || (i.row() == Q_BANCHE.RecNo() && !m_rigaVuota))
                    return;
                m_spostamento = true;
                // lascia may ask to save or drop the typing; m_spostamento stays set so moving the
                // grid back below does not re-enter this handler.
                const bool lasciata = lascia();
                if (!lasciata && Q_BANCHE.RecNo() >= 0) // back to the bank still typed
                    ui->DBGrid1->setCurrentIndex(ui->DBGrid1->model()->index(Q_BANCHE.RecNo(), 0));
                m_spostamento = false;
                if (lasciata && Q_BANCHE.State() == db::DataSetState::Browse) {
                    Q_BANCHE.SetRecNo(i.row());
                    mostraRiga();
                }
            });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TFRM_SCHBANCHE::SB_ACCETTAClick);
    connect(ui->SB_TROVA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_TROVAClick);
    connect(ui->SB_NUOVA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_NUOVAClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_SALVAClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_ELIMINAClick);
    connect(ui->SB_ANNULLA_RIGA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_ANNULLA_RIGAClick);
    connect(ui->SB_ACCETTA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_ACCETTAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_SCHBANCHE::SB_ANNULLAClick);
    INVIO_AVVIA_RICERCA(this, {ui->RIC_BANCA, ui->CB_COMUNE, ui->RIC_ABI, ui->RIC_CAB, ui->RIC_PR},
                        [this] { SB_TROVAClick(); });
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The towns, after "(Nessuno)" which stands for any; the list stands on it.
    ui->CB_COMUNE->addItem(QStringLiteral("(Nessuno)"));
    ESEGUI_PROTETTO([this] {
        db::Query comuni;
        APRI_COMUNI_BANCHE(comuni);
        for (comuni.First(); !comuni.Eof(); comuni.Next())
            if (!comuni.Fields(0).AsString().isEmpty())
                ui->CB_COMUNE->addItem(comuni.Fields(0).AsString());
    });
    ui->CB_COMUNE->setCurrentIndex(0);
    // Empty until a search.
    ESEGUI_PROTETTO([this] {
        PREPARA_BANCHE(Q_BANCHE);
        Q_SELEZIONE(Q_BANCHE, QStringLiteral("TB_BANCHE"), QStringLiteral("CODICE=0"));
    });
    ui->P_DETTAGLIO->hide();
    mostraRiga();
}

TFRM_SCHBANCHE::~TFRM_SCHBANCHE() = default;

void TFRM_SCHBANCHE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only the first show runs a search, and only with a preset code; the search uses the search
    // fields, not CODICE_BANCA.
    if (!m_mostrato && CODICE_BANCA > 0)
        SB_TROVAClick();
    m_mostrato = true;
}

void TFRM_SCHBANCHE::SB_TROVAClick()
{
    if (!lascia())
        return;
    CursoreAttesa attesa;
    ESEGUI_PROTETTO([this] {
        CERCA_BANCHE(Q_BANCHE, ui->RIC_BANCA->text(), ui->CB_COMUNE->currentText(),
                     ui->RIC_ABI->text().trimmed(), ui->RIC_CAB->text().trimmed(),
                     ui->RIC_PR->text().trimmed());
    });
    mostraRisultato();
}

void TFRM_SCHBANCHE::mostraRisultato()
{
    // An inactive data set counts as no result, which hides grid and detail; with, say, 3 banks
    // the label reads "Banche Trovate n° 3" and the grid goes to the first row.
    const int n = Q_BANCHE.Active() ? Q_BANCHE.RecordCount() : 0;
    ui->DBGrid1->setVisible(n > 0);
    ui->P_DETTAGLIO->setVisible(n > 0);
    ui->L_TROVATE->setText(n == 0 ? QStringLiteral("Nessuna banca trovata ")
                                  : QStringLiteral("Banche Trovate n° %1").arg(n));
    if (n > 0)
        ui->DBGrid1->setCurrentIndex(m_banche->index(0, 0));
    mostraRiga();
}

void TFRM_SCHBANCHE::mostraRiga()
{
    m_rigaVuota = false;
    // A new bank in an empty result still counts as a row, since the data set is inserting; with
    // no row the fields are cleared.
    const bool riga =
        Q_BANCHE.Active() && (!Q_BANCHE.IsEmpty() || Q_BANCHE.State() == db::DataSetState::Insert);
    for (const auto &c : kCampi)
        findChild<QLineEdit *>(QLatin1String(c[0]))
            ->setText(riga ? Q_BANCHE.FieldByName(QLatin1String(c[1])).AsString() : QString());
    ui->L_CODICE->setText(riga ? Q_BANCHE.FieldByName(QStringLiteral("CODICE")).AsString() : QString());
    m_campiLetti = CAMPI_MOSTRATI(ui->P_DETTAGLIO);
}

bool TFRM_SCHBANCHE::lascia()
{
    // Passes without asking when the bank is emptied or the fields match the snapshot; otherwise
    // LASCIA_MODIFICHE gets a save step that succeeds only if the data set ends in Browse, and a
    // drop step that cancels the row.
    return m_rigaVuota || CAMPI_MOSTRATI(ui->P_DETTAGLIO) == m_campiLetti ||
           LASCIA_MODIFICHE(
               [this] {
                   SB_SALVAClick();
                   return Q_BANCHE.State() == db::DataSetState::Browse;
               },
               [this] { SB_ANNULLA_RIGAClick(); });
}

void TFRM_SCHBANCHE::done(int risultato)
{
    if (!lascia())
        return;
    QDialog::done(risultato);
}

void TFRM_SCHBANCHE::SB_NUOVAClick()
{
    if (!lascia())
        return;
    ESEGUI_PROTETTO([this] { Q_BANCHE.Insert(); });
    ui->P_DETTAGLIO->show();
    mostraRiga();
    ui->E_BANCA->setFocus();
}

void TFRM_SCHBANCHE::SB_SALVAClick()
{
    if (m_rigaVuota)
        return;
    bool sparita = false;
    ESEGUI_PROTETTO([this, &sparita] {
        // From Browse an empty result has nothing to save and a stored bank is put in Edit; a row
        // already inserting or editing is posted as it stands.
        if (Q_BANCHE.State() == db::DataSetState::Browse) {
            if (Q_BANCHE.IsEmpty())
                return;
            Q_BANCHE.Edit();
        }
        for (const auto &c : kCampi) {
            const QString testo = findChild<QLineEdit *>(QLatin1String(c[0]))->text().trimmed();
            const QString colonna = QLatin1String(c[1]);
            // ABI is stored as a number, null when blank, e.g. "03069" becomes 3069; every other
            // column takes the trimmed text.
            if (colonna == QLatin1String("ABI"))
                Q_BANCHE.FieldByName(colonna).SetValue(testo.isEmpty() ? QVariant()
                                                                       : QVariant(testo.toLongLong()));
            else
                Q_BANCHE.FieldByName(colonna).SetValue(testo);
        }
        try {
            Q_BANCHE.Post();
        } catch (const db::DbError &e) {
            // A conflict that leaves the data set in Browse means the bank is no longer stored;
            // the error is rethrown to ESEGUI_PROTETTO and the flag carries the case past it.
            sparita = e.isConflict() && Q_BANCHE.State() == db::DataSetState::Browse;
            throw;
        }
    });
    if (sparita) {
        svuotaRiga();
        return;
    }
    // the grid on the bank shown: a save refused reads the banks again
    m_spostamento = true;
    if (Q_BANCHE.RecNo() >= 0)
        ui->DBGrid1->setCurrentIndex(m_banche->index(Q_BANCHE.RecNo(), 0));
    m_spostamento = false;
    mostraRiga();
}

void TFRM_SCHBANCHE::SB_ELIMINAClick()
{
    if (m_rigaVuota)
        return;
    if (Q_BANCHE.Active() && !Q_BANCHE.IsEmpty() && Q_BANCHE.State() == db::DataSetState::Browse) {
        // the grid's own move off the bank deleted neither asks nor shows: the bank left is shown
        m_spostamento = true;
        bool sparita = false;
        ESEGUI_PROTETTO([this, &sparita] {
            try {
                Q_BANCHE.Delete();
            } catch (const db::DbError &e) {
                sparita = e.isRowGone();
                throw;
            }
        });
        if (!sparita && Q_BANCHE.RecNo() >= 0)
            ui->DBGrid1->setCurrentIndex(m_banche->index(Q_BANCHE.RecNo(), 0));
        m_spostamento = false;
        if (sparita) {
            svuotaRiga();
            return;
        }
    }
    mostraRiga();
}

void TFRM_SCHBANCHE::svuotaRiga()
{
    // Until mostraRiga runs again, m_rigaVuota lets lascia pass and makes save, delete and accept
    // do nothing; the snapshot of the cleared fields counts them as untouched.
    m_rigaVuota = true;
    SVUOTA_RIGA(ui->DBGrid1, {ui->P_DETTAGLIO});
    ui->L_CODICE->clear();
    m_campiLetti = CAMPI_MOSTRATI(ui->P_DETTAGLIO);
}

void TFRM_SCHBANCHE::SB_ANNULLA_RIGAClick()
{
    if (Q_BANCHE.State() != db::DataSetState::Browse)
        Q_BANCHE.Cancel();
    mostraRiga();
}

void TFRM_SCHBANCHE::SB_ACCETTAClick()
{
    // CODICE_BANCA changes only for a stored bank in Browse; otherwise the dialog is accepted with
    // the code it already held.
    if (!m_rigaVuota && Q_BANCHE.Active() && !Q_BANCHE.IsEmpty() &&
        Q_BANCHE.State() == db::DataSetState::Browse)
        CODICE_BANCA = Q_BANCHE.FieldByName(QStringLiteral("CODICE")).AsInteger();
    accept();
}

void TFRM_SCHBANCHE::SB_ANNULLAClick()
{
    reject();
}
