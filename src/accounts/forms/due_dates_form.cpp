/*
 * Edits the due dates of one accounting card: a grid over m_scadenze's Q_SCADENZE on top, with the
 * current row's fields in PANNELLO_RIGA below. Unsaved input is found by comparing CAMPI_MOSTRATI
 * of the panel with m_campiLetti, the snapshot taken each time a row is shown. lascia() checks
 * that before a row change, a new row or a close. m_spostamento stops the selection handler from
 * reacting to selections the form makes itself, and m_rigaVuota marks a row shown empty after it
 * vanished from storage. CARICA_SCADENZE must run before use, since it loads the query and hooks
 * the grid's selection.
 */
#include "accounts/forms/due_dates_form.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/shell/info_panels.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/dataset_model.h"
#include "ui_due_dates_form.h"

#include <QColor>
#include <QIdentityProxyModel>

namespace
{

// Rows whose FLAG_STATO is 1 are painted light yellow with a red font.
class ColoriScadenze : public QIdentityProxyModel
{
  public:
    // The source pointer is kept so data() can reach the DataSet behind the rows; every other call
    // passes straight through.
    ColoriScadenze(db::DataSetModel *sorgente, QObject *padre)
        : QIdentityProxyModel(padre), m_sorgente(sorgente)
    {
        setSourceModel(sorgente);
    }
    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        // Only the background and foreground roles are coloured, and only once the model has a
        // DataSet.
        if ((ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole) && m_sorgente->dataSet()) {
            db::DataSet *ds = m_sorgente->dataSet();
            // An identity proxy keeps row numbers, so the proxy row is the DataSet row; FLAG_STATO
            // is looked up by name on each call.
            if (ds->value(indice.row(), ds->FieldIndex(QStringLiteral("FLAG_STATO"))).toInt() == 1)
                return ruolo == Qt::BackgroundRole ? QColor(0xFF, 0xFF, 0xBF) : QColor(Qt::red);
        }
        return QIdentityProxyModel::data(indice, ruolo);
    }

  private:
    db::DataSetModel *m_sorgente;
};

} // namespace

TFRM_SCHEDA_004::TFRM_SCHEDA_004(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCHEDA_004>()),
      m_modello(new db::DataSetModel(nullptr, this))
{
    ui->setupUi(this);
    ui->L_NESSUNA_SCADENZA->setText(contabilita::MSG_NESSUNA_SCADENZA);
    // The grid shows the ST_ and D_ display fields, while the panel reads the raw STATO,
    // FLAG_PRESENTATO and IMPORTO fields.
    m_modello->setVisibleFields({QStringLiteral("ORDINE"), QStringLiteral("DM_SCADENZA"),
                                 QStringLiteral("D_IMPORTO"), QStringLiteral("ST_STATO"),
                                 QStringLiteral("ST_PRESENTATO"), QStringLiteral("NOTA")});
    m_modello->setHeader(QStringLiteral("ORDINE"), QStringLiteral("Rata"));
    m_modello->setHeader(QStringLiteral("DM_SCADENZA"), QStringLiteral("Scadenza"));
    m_modello->setHeader(QStringLiteral("D_IMPORTO"), QStringLiteral("Importo"));
    m_modello->setHeader(QStringLiteral("ST_STATO"), QStringLiteral("Pagata"));
    m_modello->setHeader(QStringLiteral("ST_PRESENTATO"), QStringLiteral("Presentata"));
    m_modello->setHeader(QStringLiteral("NOTA"), QStringLiteral("Nota"));
    // The grid's model is the proxy, and its rows match m_modello one to one, so selezionaCorrente
    // can index it with RecNo.
    ui->DBGrid1->setModel(new ColoriScadenze(m_modello, this));
    preparaCampoDecimale(ui->E_IMPORTO, ui->LBL_IMPORTO->text());
    COLLEGA_COMANDO(ui->SB_SALVA, [this] { SalvaClick(); });
    COLLEGA_COMANDO(ui->SB_NUOVO, [this] { NuovoClick(); });
    COLLEGA_COMANDO(ui->SB_ELIMINA, [this] { EliminaClick(); });
    COLLEGA_COMANDO(ui->SB_ANNULLA, [this] { AnnullaClick(); });
    // CHIUDI goes to accept, so every close passes through done() and its checks.
    connect(ui->CHIUDI, &QPushButton::clicked, this, &QDialog::accept);

    // mostraRiga later finds the combo entry by the code stored under RUOLO_CODICE.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_SCADENZIARIO_TIPO"), QString(), QString(),
                            QStringLiteral("CODICE, TIPO_SCADENZA"), QString(),
                            QStringLiteral("TIPO_SCADENZA"), ui->CB_TIPOSCADENZA, true, false);
}

TFRM_SCHEDA_004::~TFRM_SCHEDA_004() = default;

void TFRM_SCHEDA_004::CARICA_SCADENZE()
{
    // The public fields are copied before loading, so the caller must set them before this call.
    m_scadenze.CODICE_SCHEDA_SCADENZE = CODICE_SCHEDA_SCADENZE;
    m_scadenze.ANAGRAFICA_SCADENZE = ANAGRAFICA_SCADENZE;
    m_scadenze.DAREAVERE_SCADENZE = DAREAVERE_SCADENZE;
    m_scadenze.DITTA_SCADENZE = DITTA_SCADENZE;
    m_scadenze.TABELLA_SCADENZE = TABELLA_SCADENZE;
    m_scadenze.DATA_SCADENZE = DATA_SCADENZE;
    m_scadenze.CARICA_SCADENZE();
    m_modello->setDataSet(&m_scadenze.Q_SCADENZE);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Ignored cases are a move the form makes itself, an invalid index, and the
                // current record chosen again. That last case counts only when the panel is not
                // emptied; from an empty panel, the same row must still be reloaded.
                if (m_spostamento || !i.isValid() ||
                    (i.row() == m_scadenze.Q_SCADENZE.RecNo() && !m_rigaVuota))
                    return;
                // Raised because lascia may save or undo, and both reselect rows, which would
                // re-enter this handler.
                m_spostamento = true;
                const bool lasciata = lascia();
                if (!lasciata)
                    selezionaCorrente(); // back to the due date still typed
                m_spostamento = false;
                if (!lasciata)
                    return;
                // Any pending new or edited state is dropped before the record pointer moves to
                // the clicked row.
                m_scadenze.ANNULLA();
                m_scadenze.Q_SCADENZE.SetRecNo(i.row());
                mostraRiga();
                // the grid on it again: a save or an undo in between selected the row it left
                m_spostamento = true;
                selezionaCorrente();
                m_spostamento = false;
            });
    SCH_ANAGRAFICA anagrafica;
    INIZIALIZZA_SCH_ANAGRAFICA(anagrafica);
    CREA_PANNELLO_ANAGRAFICA(m_scadenze.ANAGRAFICA_SCHEDA, ui->PANNELLO_ANAGRAFICA, anagrafica);
    ui->L_DESCRIZIONE->setText(m_scadenze.DESCRIZIONE);
    // Visibility comes first, then the selection, then the fields, so mostraRiga reads the record
    // the grid is on.
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::mostraGriglia()
{
    // A new row being edited counts as a row even when the query is empty.
    const bool righe = m_scadenze.IN_MODIFICA() || !m_scadenze.Q_SCADENZE.IsEmpty();
    ui->DBGrid1->setVisible(righe);
    ui->L_DESCRIZIONE->setVisible(righe);
    ui->PANNELLO_RIGA->setVisible(righe);
    ui->L_NESSUNA_SCADENZA->setVisible(!righe);
}

void TFRM_SCHEDA_004::selezionaCorrente()
{
    const int r = m_scadenze.Q_SCADENZE.RecNo();
    // RecNo may be outside the model's rows (for example -1 on an empty query), so nothing is
    // selected then.
    if (r >= 0 && r < m_modello->rowCount())
        ui->DBGrid1->setCurrentIndex(ui->DBGrid1->model()->index(r, 0));
}

void TFRM_SCHEDA_004::mostraRiga()
{
    m_rigaVuota = false;
    db::Query &q = m_scadenze.Q_SCADENZE;
    // With nothing to show, the fields keep their contents, and those become the snapshot;
    // m_ordineLetto 0 means no row.
    if (!m_scadenze.IN_MODIFICA() && q.IsEmpty()) {
        m_campiLetti = CAMPI_MOSTRATI(ui->PANNELLO_RIGA);
        m_ordineLetto = 0;
        return;
    }
    m_ordineLetto = q.FieldByName(QStringLiteral("ORDINE")).AsInteger();
    const QDate data = q.FieldByName(QStringLiteral("DM_SCADENZA")).AsDate();
    // An empty stored date shows today. Because the snapshot is taken after this, that alone does
    // not count as a change.
    ui->E_DM_SCADENZA->setDate(data.isValid() ? data : QDate::currentDate());
    mostraCampo(ui->E_IMPORTO, q.FieldByName(QStringLiteral("IMPORTO")).Value(), 2, 2);
    ui->CK_STATO->setChecked(q.FieldByName(QStringLiteral("STATO")).AsBoolean());
    ui->CK_FLAG_PRESENTATO->setChecked(q.FieldByName(QStringLiteral("FLAG_PRESENTATO")).AsBoolean());
    const int t = ui->CB_TIPOSCADENZA->findData(
        QString::number(q.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).AsInteger()), RUOLO_CODICE);
    // An unknown type code falls back to the first entry: code 7 with no matching entry gives
    // index 0.
    ui->CB_TIPOSCADENZA->setCurrentIndex(t < 0 ? 0 : t);
    ui->E_NOTA->setText(q.FieldByName(QStringLiteral("NOTA")).AsString());
    // The snapshot is taken last, so it holds every value set above.
    m_campiLetti = CAMPI_MOSTRATI(ui->PANNELLO_RIGA);
}

bool TFRM_SCHEDA_004::lascia()
{
    const bool riga = !m_rigaVuota && (m_scadenze.IN_MODIFICA() || !m_scadenze.Q_SCADENZE.IsEmpty());
    // The save runs protected, so a failed save makes LASCIA_MODIFICHE return false and the row is
    // kept.
    return !riga || CAMPI_MOSTRATI(ui->PANNELLO_RIGA) == m_campiLetti ||
           LASCIA_MODIFICHE([this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }); },
                            [this] { AnnullaClick(); });
}

void TFRM_SCHEDA_004::NuovoClick()
{
    if (!lascia())
        return;
    m_scadenze.NUOVA();
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
    ui->E_DM_SCADENZA->setFocus();
}

void TFRM_SCHEDA_004::SalvaClick()
{
    // Nothing to save when the panel is emptied or there is no row at all.
    if (m_rigaVuota || (!m_scadenze.IN_MODIFICA() && m_scadenze.Q_SCADENZE.IsEmpty()))
        return;
    const contabilita::ValoriScadenza valori = valoriMostrati();
    try {
        m_scadenze.SALVA(valori);
    } catch (const db::DbError &e) {
        // refused by another workstation's change: the due date as stored with what was typed here
        // on it, still to be saved
        if (e.isConflict() && m_scadenze.IN_MODIFICA()) {
            // The stored row is shown again, but the earlier snapshot is put back, so the fields
            // still count as unsaved and leaving asks again.
            const auto letti = m_campiLetti;
            selezionaCorrente();
            mostraRiga();
            m_campiLetti = letti;
        } else if (e.isConflict() && !rigaMostrata()) {
            svuotaRiga();
        }
        // Rethrown so the protected caller sees the failure, and lascia's save reports false.
        throw;
    }
    // Edit mode still on after the save means values not yet stored, so the snapshot is cleared.
    mostraRiga(m_scadenze.IN_MODIFICA());
}

contabilita::ValoriScadenza TFRM_SCHEDA_004::valoriMostrati() const
{
    contabilita::ValoriScadenza valori;
    valori.DM_SCADENZA = ui->E_DM_SCADENZA->date();
    valori.IMPORTO = leggiCampo(ui->E_IMPORTO, 0);
    valori.STATO = ui->CK_STATO->isChecked();
    valori.FLAG_PRESENTATO = ui->CK_FLAG_PRESENTATO->isChecked();
    // An empty combo text gives type 0 instead of the current item's code.
    valori.COD_TIPOSCADENZA = ui->CB_TIPOSCADENZA->currentText().isEmpty()
                                  ? 0
                                  : ui->CB_TIPOSCADENZA->currentData(RUOLO_CODICE).toInt();
    valori.NOTA = ui->E_NOTA->text();
    // The ORDINE is the one the fields were read from, not the current record's.
    valori.ORDINE = m_ordineLetto;
    return valori;
}

void TFRM_SCHEDA_004::mostraRiga(bool daSalvare)
{
    // Shown again; values re-applied and not yet saved count as typed, so that leaving the row
    // asks.
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
    if (daSalvare)
        m_campiLetti.clear();
}

TFRM_SCHEDA_004::Chiusura TFRM_SCHEDA_004::chiudendoInDubbio()
{
    // A second close while the outcome is still unknown reads the doubt, forgets it and closes,
    // telling the user whether a paid tick was involved.
    if (m_esitoNonNoto) {
        // Closed again while the outcome is still not known: closed, saying how to check it.
        bool pagata = false;
        const bool spunta = m_scadenze.spuntaInDubbio(&pagata);
        m_scadenze.dimenticaInDubbio();
        NOTIFICA().information(
            messaggioChiusoSenzaEsito(QStringLiteral("della scadenza"), spunta && pagata,
                                      QStringLiteral("riaprire le scadenze della scheda per controllarla.")));
        return Chiusura::Chiudi;
    }
    std::optional<Accertato> esito;
    if (!ESEGUI_PROTETTO([&] {
            int registrazione = 0;
            esito = m_scadenze.ACCERTA_IN_DUBBIO(valoriMostrati(), registrazione);
        })) {
        // Not known yet (said): the window stays; a row changed elsewhere is shown with what was typed.
        m_esitoNonNoto = m_scadenze.salvataggioInDubbio();
        if (!m_esitoNonNoto)
            mostraRiga(m_scadenze.IN_MODIFICA());
        return Chiusura::Resta;
    }
    if (*esito == Accertato::NonSalvato) {
        // Everything typed is still to be saved: "No" drops it, and says so.
        if (CAMPI_MOSTRATI(ui->PANNELLO_RIGA) == m_campiLetti)
            return Chiusura::Chiudi;
        return LASCIA_NON_REGISTRATO([this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }); },
                                     [this] { AnnullaClick(); })
                   ? Chiusura::Chiudi
                   : Chiusura::Resta;
    }
    // Saved; with changes re-applied, the snapshot is cleared so the usual close path (Chiedi)
    // asks about them.
    mostraRiga(*esito == Accertato::SalvatoConModifiche);
    return Chiusura::Chiedi;
}

void TFRM_SCHEDA_004::EliminaClick()
{
    if (m_rigaVuota)
        return;
    // The grid's own move off the row deleted neither asks nor shows: the row left is shown after.
    const auto mostra = [this](bool campi) {
        m_spostamento = false;
        mostraGriglia();
        selezionaCorrente();
        if (campi)
            mostraRiga();
    };
    // Refused: a due date no longer stored is shown empty; otherwise what was typed stays on the
    // due date still shown as it was read.
    const auto rifiutata = [&](bool sparita) {
        m_spostamento = false;
        if (sparita)
            svuotaRiga();
        else
            mostra(!rigaMostrata() || m_scadenze.valori().STATO != ui->CK_STATO->isChecked());
    };
    // Raised before ELIMINA so the grid's own move off the deleted row is ignored by the selection
    // handler; mostra and rifiutata lower it.
    m_spostamento = true;
    try {
        m_scadenze.ELIMINA();
    } catch (const db::DbError &e) {
        rifiutata(e.isRowGone());
        throw;
    } catch (...) {
        // Any other failure is treated as a refusal with the row still stored.
        rifiutata(false);
        throw;
    }
    mostra(true);
}

void TFRM_SCHEDA_004::svuotaRiga()
{
    mostraGriglia();
    m_rigaVuota = true;
    SVUOTA_RIGA(ui->DBGrid1, {ui->PANNELLO_RIGA});
    // The emptied fields become the snapshot, so the empty panel never counts as changed.
    m_campiLetti = CAMPI_MOSTRATI(ui->PANNELLO_RIGA);
}

bool TFRM_SCHEDA_004::rigaMostrata()
{
    db::Query &q = m_scadenze.Q_SCADENZE;
    // With no row, the fields belong to "no row" exactly when m_ordineLetto is 0.
    if (!m_scadenze.IN_MODIFICA() && q.IsEmpty())
        return m_ordineLetto == 0;
    return q.FieldByName(QStringLiteral("ORDINE")).AsInteger() == m_ordineLetto;
}

void TFRM_SCHEDA_004::AnnullaClick()
{
    m_scadenze.ANNULLA();
    // What was typed is dropped: a tick found stored stands, and its payment follows.
    ESEGUI_PROTETTO([this] { m_scadenze.REGISTRA_PAGAMENTO_SOSPESO(); });
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::done(int risultato)
{
    // A save left in doubt is settled first, whatever is asked after.
    const Chiusura c = m_scadenze.salvataggioInDubbio() ? chiudendoInDubbio() : Chiusura::Chiedi;
    // Once no doubt remains, the flag resets, so a later doubt is settled from the start again.
    if (!m_scadenze.salvataggioInDubbio())
        m_esitoNonNoto = false;
    if (c == Chiusura::Resta || (c == Chiusura::Chiedi && !lascia()))
        return;
    // Every close that gets past the checks drops what is pending and records any suspended
    // payment, for both accept and reject.
    m_scadenze.ANNULLA();
    ESEGUI_PROTETTO([this] { m_scadenze.REGISTRA_PAGAMENTO_SOSPESO(); });
    QDialog::done(risultato);
}
