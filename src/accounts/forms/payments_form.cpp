/*
 * Edits the payments of one accounting card through a RegistroPagamenti. The grid shows its
 * Q_PAGAMENTI dataset, and mostraRiga copies the current record into the edit fields, then
 * snapshots them in m_campiLetti. lascia compares the live fields with that snapshot to decide
 * whether a move to another row, a new payment or closing must ask to save or drop. m_spostamento
 * makes the grid's row-change handler ignore selections the code makes itself. m_rigaVuota marks a
 * payment no longer stored, which blocks saving and deleting.
 */
#include "accounts/forms/payments_form.h"

#include "core/data/archive.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/dataset_model.h"
#include "ui_payments_form.h"

TFRM_REGISTRA_PAGAMENTI::TFRM_REGISTRA_PAGAMENTI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_REGISTRA_PAGAMENTI>()),
      m_modello(new db::DataSetModel(nullptr, this))
{
    ui->setupUi(this);
    // The caller assigns ANAGRAFICA_PAGAMENTI after the constructor returns; FormShow reads it on
    // first show.
    INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA_PAGAMENTI);
    m_modello->setVisibleFields({QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("IMPORTO")});
    m_modello->setHeader(QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("Data"));
    m_modello->setHeader(QStringLiteral("IMPORTO"), QStringLiteral("Importo"));
    ui->GRIGLIA_PAGAMENTI->setModel(m_modello);
    preparaCampoDecimale(ui->E_IMPORTO, ui->LBL_IMPORTO->text());
    // A new payment first asks about pending input; when the user refuses, the current payment
    // stays.
    COLLEGA_COMANDO(ui->SB_NUOVA, [this] {
        if (lascia())
            NuovaClick();
    });
    COLLEGA_COMANDO(ui->SB_SALVA, [this] { SalvaClick(); });
    COLLEGA_COMANDO(ui->SB_ELIMINA, [this] { EliminaClick(); });
    COLLEGA_COMANDO(ui->SB_ANNULLA, [this] { AnnullaClick(); });
    connect(ui->CHIUDI, &QPushButton::clicked, this, &QDialog::accept);

    // The payment-type combo is listed by PAGA_DESCR; mostraRiga and SalvaClick look up its codes
    // through RUOLO_CODICE.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_PAGAMENTI"), QString(), QString(),
                            QStringLiteral("CODICE, PAGA_DESCR"), QString(), QStringLiteral("PAGA_DESCR"),
                            ui->CB_PAGAMENTO, true, false);
}

TFRM_REGISTRA_PAGAMENTI::~TFRM_REGISTRA_PAGAMENTI() = default;

void TFRM_REGISTRA_PAGAMENTI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

void TFRM_REGISTRA_PAGAMENTI::FormShow()
{
    // Copied at first show, so the public fields must be set before the window is shown.
    m_registro.SCHEDA_PAGAMENTI = SCHEDA_PAGAMENTI;
    m_registro.TABELLA_PAGAMENTI = TABELLA_PAGAMENTI;
    m_registro.APRI();
    m_modello->setDataSet(&m_registro.Q_PAGAMENTI);
    connect(ui->GRIGLIA_PAGAMENTI->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Skips selections the code makes itself, invalid indexes and a click on the
                // current record. A click on the same row still reloads it when the shown payment
                // was emptied.
                if (m_spostamento || !i.isValid() ||
                    (i.row() == m_registro.Q_PAGAMENTI.RecNo() && !m_rigaVuota))
                    return;
                m_spostamento = true;
                // The guard stays up while lascia runs, because its save or undo reselects grid
                // rows.
                const bool lasciata = lascia();
                if (!lasciata)
                    selezionaCorrente(); // back to the payment still typed
                m_spostamento = false;
                if (!lasciata)
                    return;
                // Leaves any edit state before moving the register to the clicked record.
                m_registro.ANNULLA();
                m_registro.Q_PAGAMENTI.SetRecNo(i.row());
                mostraRiga();
                // the grid on it again: a save or an undo in between selected the row it left
                m_spostamento = true;
                selezionaCorrente();
                m_spostamento = false;
            });
    ui->L_ANAGRAFICA->setText(QStringLiteral("[") + ANAGRAFICA_PAGAMENTI.COD_TIPO + QStringLiteral("] ") +
                              ANAGRAFICA_PAGAMENTI.NOMINATIVO);
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::selezionaCorrente()
{
    const int r = m_registro.Q_PAGAMENTI.RecNo();
    // RecNo can fall outside the grid, for example on an empty dataset; the selection is then left
    // alone.
    if (r >= 0 && r < m_modello->rowCount())
        ui->GRIGLIA_PAGAMENTI->setCurrentIndex(m_modello->index(r, 0));
}

void TFRM_REGISTRA_PAGAMENTI::mostraRiga()
{
    m_rigaVuota = false;
    db::Query &q = m_registro.Q_PAGAMENTI;
    // The fields are enabled while a payment is being entered or the dataset has a record. An
    // empty register with nothing being entered disables all five.
    const bool riga = m_registro.IN_MODIFICA() || !q.IsEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->E_IMPORTO, ui->E_DATA_PAGAMENTO, ui->E_IBAN,
                                                       ui->CB_PAGAMENTO, ui->E_N_ASSEGNO})
        w->setEnabled(riga);
    if (!riga) {
        // Snapshots even the disabled fields, so the next lascia compares like with like.
        m_campiLetti = campi();
        return;
    }
    mostraCampo(ui->E_IMPORTO, q.FieldByName(QStringLiteral("IMPORTO")).Value(), 2, 2);
    ui->E_DATA_PAGAMENTO->setDateTime(q.FieldByName(QStringLiteral("DATA_PAGAMENTO")).AsDateTime());
    ui->E_IBAN->setText(q.FieldByName(QStringLiteral("IBAN")).AsString());
    // The stored code is matched as text; an unknown code falls back to the first entry.
    const int i = ui->CB_PAGAMENTO->findData(
        QString::number(q.FieldByName(QStringLiteral("COD_PAGAMENTO")).AsInteger()), RUOLO_CODICE);
    ui->CB_PAGAMENTO->setCurrentIndex(i < 0 ? 0 : i);
    ui->E_N_ASSEGNO->setText(q.FieldByName(QStringLiteral("N_ASSEGNO")).AsString());
    m_campiLetti = campi();
}

QStringList TFRM_REGISTRA_PAGAMENTI::campi() const
{
    // The date is compared as ISO text and the combo by its shown text.
    return {ui->E_IMPORTO->text(), ui->E_DATA_PAGAMENTO->dateTime().toString(Qt::ISODate), ui->E_IBAN->text(),
            ui->CB_PAGAMENTO->currentText(), ui->E_N_ASSEGNO->text()};
}

bool TFRM_REGISTRA_PAGAMENTI::lascia()
{
    // Nothing is at stake when the row was emptied, or when there is no record and nothing is
    // being entered. Unchanged fields pass without a question. Changed fields go to
    // LASCIA_MODIFICHE, whose save callback runs SalvaClick under ESEGUI_PROTETTO and returns that
    // call's result.
    const bool riga = !m_rigaVuota && (m_registro.IN_MODIFICA() || !m_registro.Q_PAGAMENTI.IsEmpty());
    return !riga || campi() == m_campiLetti ||
           LASCIA_MODIFICHE([this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }); },
                            [this] { AnnullaClick(); });
}

void TFRM_REGISTRA_PAGAMENTI::done(int risultato)
{
    // Before the first show nothing can be typed, so no question is asked. After it, the prompt
    // can keep the dialog open.
    if (m_mostrato && !lascia())
        return;
    QDialog::done(risultato);
}

void TFRM_REGISTRA_PAGAMENTI::NuovaClick()
{
    m_registro.NUOVA();
    // The selected row equals RecNo, so the row-change handler returns early unless m_rigaVuota is
    // set.
    selezionaCorrente();
    mostraRiga();
    ui->E_IMPORTO->setFocus();
}

void TFRM_REGISTRA_PAGAMENTI::SalvaClick()
{
    // A payment no longer stored cannot be saved.
    if (m_rigaVuota)
        return;
    contabilita::ValoriPagamento v;
    v.IMPORTO = leggiCampo(ui->E_IMPORTO, 0);
    v.DATA_PAGAMENTO = ui->E_DATA_PAGAMENTO->dateTime();
    v.IBAN = ui->E_IBAN->text();
    // An empty combo text saves code 0.
    v.COD_PAGAMENTO =
        ui->CB_PAGAMENTO->currentText().isEmpty() ? 0 : ui->CB_PAGAMENTO->currentData(RUOLO_CODICE).toInt();
    v.N_ASSEGNO = ui->E_N_ASSEGNO->text();
    try {
        m_registro.SALVA(v);
    } catch (const db::DbError &e) {
        // the payment typed into is no longer stored
        if (e.isConflict() && !m_registro.IN_MODIFICA())
            svuotaRiga();
        throw;
    }
    selezionaCorrente();
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::EliminaClick()
{
    if (m_rigaVuota)
        return;
    // The grid's own move off the payment deleted neither asks nor shows: the one left is shown.
    // Refused: a payment no longer stored is shown empty, otherwise the one current as stored.
    const auto rifiutata = [this](bool sparita) {
        // The grid is reselected only when the payment still exists.
        if (!sparita)
            selezionaCorrente();
        m_spostamento = false;
        if (sparita)
            svuotaRiga();
        else
            mostraRiga();
    };
    // The guard covers the grid moves the deletion itself causes.
    m_spostamento = true;
    try {
        m_registro.ELIMINA();
    } catch (const db::DbError &e) {
        // When the row is gone, the fields are emptied; any other error shows the current stored
        // payment again. Both cases then rethrow.
        rifiutata(e.isRowGone());
        throw;
    } catch (...) {
        rifiutata(false);
        throw;
    }
    // After a successful delete, the grid follows the record the register left current.
    selezionaCorrente();
    m_spostamento = false;
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::svuotaRiga()
{
    m_rigaVuota = true;
    SVUOTA_RIGA(ui->GRIGLIA_PAGAMENTI,
                {ui->E_IMPORTO, ui->E_DATA_PAGAMENTO, ui->E_IBAN, ui->CB_PAGAMENTO, ui->E_N_ASSEGNO});
    m_campiLetti = campi();
}

void TFRM_REGISTRA_PAGAMENTI::AnnullaClick()
{
    // The edit is dropped, then the grid and fields return to the register's current record.
    m_registro.ANNULLA();
    selezionaCorrente();
    mostraRiga();
}
