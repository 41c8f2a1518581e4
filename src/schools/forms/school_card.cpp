/*
 * Edits one school's record. APRI_SCUOLA reads it, or starts blank; mostra puts it in the fields
 * and keeps what they show in m_campiLetti, so any difference from that snapshot counts as
 * unsaved. salva reads the fields back through leggi and writes them, passing the rows as read, so
 * a change made meanwhile by another workstation raises a conflict; the typed values are then
 * re-applied on the stored record and shown as still unsaved. done offers to save on any close
 * other than Accepted and leaves the school's code in CODICE_SCUOLA.
 */
#include "schools/forms/school_card.h"
#include "ui_school_card.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/column_limits.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/field_labels.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"

#include <QShowEvent>

TFRM_SCUOLA::TFRM_SCUOLA(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCUOLA>())
{
    ui->setupUi(this);
    LIMITA_CAMPI_A_COLONNE(this, QStringLiteral("SCUO_SCUOLA"), QStringLiteral("E_"));
    // FormCreate: the school types.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("SCUO_CATEGORIA"), QString(), QString(),
                            QStringLiteral("CODICE, S_CATEGORIA"), QStringLiteral("WHERE CODICE > 0"),
                            QStringLiteral("S_CATEGORIA"), ui->LC_COD_TIPO, true, false);
    const auto protetto = [this](void (TFRM_SCUOLA::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->NAV_POST, &QPushButton::clicked, this, protetto(&TFRM_SCUOLA::NAV_POSTClick));
    connect(ui->NAV_CANCEL, &QPushButton::clicked, this, protetto(&TFRM_SCUOLA::NAV_CANCELClick));
    connect(ui->NAV_DELETE, &QPushButton::clicked, this, protetto(&TFRM_SCUOLA::NAV_DELETEClick));
    connect(ui->NAV_APPEND, &QPushButton::clicked, this, protetto(&TFRM_SCUOLA::NAV_APPENDClick));
}

TFRM_SCUOLA::~TFRM_SCUOLA() = default;

void TFRM_SCUOLA::APRI_SCUOLA(int codice, bool nuova)
{
    // Cleared first so a new school starts blank; m_letta keeps the record as read, for the
    // conflict check in salva.
    m_scuola = DATI_SCUOLA();
    m_letti.clear();
    if (!nuova)
        CARICA_SCUOLA(archivio(), codice, m_scuola, &m_letti);
    m_letta = m_scuola;
    mostra();
}

void TFRM_SCUOLA::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!evento->spontaneous())
        ui->E_COD_MINISTERIALE->setFocus();
}

void TFRM_SCUOLA::mostra()
{
    const DATI_SCUOLA &s = m_scuola;
    ui->E_CODICE->setText(s.CODICE > 0 ? QString::number(s.CODICE) : QString());
    ui->E_NOMINATIVO->setText(s.NOMINATIVO);
    ui->E_INDIRIZZO->setText(s.INDIRIZZO);
    ui->E_N_CIV->setText(s.N_CIV);
    ui->E_COMUNE->setText(s.COMUNE);
    ui->E_PROVINCIA->setText(s.PROVINCIA);
    ui->E_CAP->setText(s.CAP);
    ui->E_TEL->setText(s.TEL);
    ui->E_FAX->setText(s.FAX);
    ui->E_COD_MINISTERIALE->setText(s.COD_MINISTERIALE);
    ui->E_COD_RIF_ISTITUTO->setText(s.COD_RIF_ISTITUTO);
    ui->LC_COD_TIPO->setCurrentIndex(indiceTipo(s.COD_TIPO));
    m_campiLetti = CAMPI_MOSTRATI(this);
}

bool TFRM_SCUOLA::salva()
{
    return ESEGUI_PROTETTO([this] {
        leggi();
        const DATI_SCUOLA mia = m_scuola;
        // The rows as read go with the save only while the card still holds the record that was
        // read; a new school saves without them.
        const bool letta = !m_letti.isEmpty() && m_scuola.CODICE == m_letta.CODICE;
        try {
            SALVA_SCUOLA(archivio(), m_scuola, letta ? &m_letti : nullptr);
        } catch (const db::DbError &e) {
            // Changed by another workstation: the school as stored now, with what was typed here on
            // it, shown as still to be saved.
            bool tenutaAltrui = false;
            QHash<QString, QString> etichette = ETICHETTE_FORM(this, QStringLiteral("E_"));
            etichette.insert(QStringLiteral("COD_TIPO"), ETICHETTA_DI(ui->LC_COD_TIPO));
            // Other errors, a school not read or a re-apply that fails are rethrown unchanged.
            if (!e.isConflict() || !letta ||
                !RIAPPLICA_SCUOLA(archivio(), m_letta, mia, m_scuola, m_letti, &tenutaAltrui, etichette))
                throw;
            // The stored record is shown first so m_campiLetti snapshots it; the merged record is
            // then shown over it with that snapshot restored. The fields therefore differ from the
            // snapshot, and the rethrown conflict leaves the card unsaved.
            const DATI_SCUOLA fusa = m_scuola;
            m_scuola = m_letta;
            mostra();
            const auto letti = m_campiLetti;
            m_scuola = fusa;
            mostra();
            m_campiLetti = letti;
            throw db::DbError::conflict(e.statement(), e.where(),
                                        tenutaAltrui ? db::reappliedKeepingTheirsConflictMessage()
                                                     : db::reappliedConflictMessage());
        }
        // A new snapshot after a save makes the card count as unchanged.
        mostra();
    });
}

bool TFRM_SCUOLA::lascia()
{
    return CAMPI_MOSTRATI(this) == m_campiLetti || LASCIA_MODIFICHE([this] { return salva(); });
}

void TFRM_SCUOLA::leggi()
{
    DATI_SCUOLA &s = m_scuola;
    s.NOMINATIVO = ui->E_NOMINATIVO->text();
    s.INDIRIZZO = ui->E_INDIRIZZO->text();
    s.N_CIV = ui->E_N_CIV->text();
    s.COMUNE = ui->E_COMUNE->text();
    s.PROVINCIA = ui->E_PROVINCIA->text();
    s.CAP = ui->E_CAP->text();
    s.TEL = ui->E_TEL->text();
    s.FAX = ui->E_FAX->text();
    s.COD_MINISTERIALE = ui->E_COD_MINISTERIALE->text();
    s.COD_RIF_ISTITUTO = ui->E_COD_RIF_ISTITUTO->text();
    // the type as shown (one not in the list included) unless another was picked
    if (ui->LC_COD_TIPO->currentIndex() != indiceTipo(s.COD_TIPO))
        s.COD_TIPO = ui->LC_COD_TIPO->currentData(RUOLO_CODICE).toString().toInt();
}

int TFRM_SCUOLA::indiceTipo(int codice) const
{
    // the empty first item for none, or for a type no longer in the list
    return std::max(0, ui->LC_COD_TIPO->findData(QString::number(codice), RUOLO_CODICE));
}

void TFRM_SCUOLA::NAV_POSTClick()
{
    // A saved card closes.
    if (salva())
        accept();
}

void TFRM_SCUOLA::NAV_CANCELClick()
{
    // Shows m_scuola again, dropping what was typed since the last read or save.
    mostra();
}

void TFRM_SCUOLA::NAV_DELETEClick()
{
    // A school never saved is only cleared, with no confirmation.
    if (m_scuola.CODICE == 0) {
        m_scuola = DATI_SCUOLA();
        mostra();
        return;
    }
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi eliminare la scuola ?")))
        return;
    const EsitoEliminaScuola esito = ELIMINA_SCUOLA(archivio(), m_scuola.CODICE);
    if (esito == EsitoEliminaScuola::ConClassi) {
        NOTIFICA().warning(QStringLiteral("La scuola ha delle classi e non può essere eliminata."));
        return;
    }
    if (esito == EsitoEliminaScuola::Assente)
        NOTIFICA().warning(db::conflictMessage()); // deleted elsewhere: nothing deleted here
    m_scuola = DATI_SCUOLA();
    mostra();
    // m_scuola is cleared before closing, so the fields match the snapshot, done asks nothing and
    // CODICE_SCUOLA becomes 0.
    reject();
}

void TFRM_SCUOLA::NAV_APPENDClick()
{
    if (!lascia())
        return;
    m_scuola = DATI_SCUOLA();
    m_aggiunta = true;
    mostra();
    ui->E_NOMINATIVO->setFocus();
}

void TFRM_SCUOLA::done(int risultato)
{
    // If the user does not let the changes go, the card stays open. If the save succeeded the
    // fields match the snapshot again, so the close counts as Accepted.
    if (risultato != QDialog::Accepted && !m_chiusa && CAMPI_MOSTRATI(this) != m_campiLetti) {
        if (!LASCIA_MODIFICHE([this] { return salva(); }))
            return;
        if (CAMPI_MOSTRATI(this) == m_campiLetti)
            risultato = QDialog::Accepted; // saved
    }
    // m_chiusa makes the code handover and the notice happen once, even if done runs again.
    if (!m_chiusa) {
        m_chiusa = true;
        CODICE_SCUOLA = m_scuola.CODICE;
        if (m_aggiunta)
            NOTIFICA().information(QStringLiteral("Nuova classe"));
    }
    QDialog::done(risultato);
}
