/*
 * Lists, adds, edits, deletes and sets passwords for users through a grid over ElencoUtenti's live
 * query, and picks the user the next login proposes. The constructor opens the list, shows three
 * fields with the password masked and wires the buttons. When the grid's row changes, the dataset
 * record follows it while browsing and the enabled buttons are refreshed. Each command runs its
 * ElencoUtenti call through ESEGUI_PROTETTO. m_rigaVuota marks a deleted row that is no longer
 * stored, so later commands ignore it.
 */
#include "core/admin/forms/users_window.h"
#include "core/ui/column_limits.h"
#include "ui_users_window.h"

#include "core/admin/forms/users_password.h"
#include "core/admin/users_logic.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/dataset_closing.h"
#include "core/session/data_module.h"
#include "core/shell/main_window.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/protected_command.h"
#include "core/ui/protected_grid_model.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/dataset_model.h"

#include <QItemSelectionModel>

namespace
{

// Position of ST_PASSWORD among the visible fields (UTENTE 0, ST_PASSWORD 1, TIPO_PERMESSO 2); it
// must follow the order given to setVisibleFields.
constexpr int kColonnaPassword = 1;

} // namespace

TFRM_UTENTI::TFRM_UTENTI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_UTENTI>()), m_utenti(new ElencoUtenti(this)),
      m_modello(new db::DataSetModel(&m_utenti->Q_UTENTI, this))
{
    ui->setupUi(this);
    // Glyphs are set only when the data module exists; otherwise the buttons are left as the form
    // defines them.
    if (Accesso_dati) {
        const QList<QIcon> &icone = Accesso_dati->ICONE_24x24;
        IMPOSTA_GLIFO_BOTTONE(icone, ui->SB_NUOVO, 4);
        IMPOSTA_GLIFO_BOTTONE(icone, ui->SB_SALVA, 2);
        IMPOSTA_GLIFO_BOTTONE(icone, ui->SB_ELIMINA, 6);
        IMPOSTA_GLIFO_BOTTONE(icone, ui->SB_ANNULLA, 0);
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->PICCOLE_16x16, ui->SB_CAMBIOUTENTE, 17);
    }

    // The list must be open before the model is set up, because APRI decides what
    // GESTIONE_CONSENTITA returns.
    m_utenti->APRI();
    m_modello->setVisibleFields(
        {QStringLiteral("UTENTE"), QStringLiteral("ST_PASSWORD"), QStringLiteral("TIPO_PERMESSO")});
    m_modello->setHeader(QStringLiteral("UTENTE"), QStringLiteral("Utente"));
    m_modello->setHeader(QStringLiteral("ST_PASSWORD"), QStringLiteral("Password"));
    m_modello->setHeader(QStringLiteral("TIPO_PERMESSO"), QStringLiteral("Permesso"));
    // Users without management rights get a grid that cannot be edited.
    m_modello->setEditable(m_utenti->GESTIONE_CONSENTITA());
    m_griglia = new ModelloGrigliaProtetto(m_modello, {kColonnaPassword}, this);
    ui->DBGrid1->setModel(m_griglia);
    LIMITA_GRIGLIA_A_COLONNE(
        ui->DBGrid1, QStringLiteral("TB_UTENTI"),
        {QStringLiteral("UTENTE"), QStringLiteral("ST_PASSWORD"), QStringLiteral("TIPO_PERMESSO")});
    ui->DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                 QAbstractItemView::SelectedClicked);
    ui->L_UTENTE_CORRENTE->setText(TESTO_UTENTE_CORRENTE());

    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &corrente) {
                if (corrente.isValid()) {
                    m_rigaVuota = false;
                    // The record follows the grid only while browsing, so moving in the grid
                    // during an insert or edit does not scroll away from the unsaved row.
                    if (m_utenti->Q_UTENTI.State() == db::DataSetState::Browse)
                        m_utenti->Q_UTENTI.SetRecNo(corrente.row());
                }
                aggiornaComandi();
            });
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TFRM_UTENTI::DBGrid1DblClick);
    connect(ui->SB_CAMBIOUTENTE, &QPushButton::clicked, this, &TFRM_UTENTI::SB_CAMBIOUTENTEClick);
    connect(ui->SB_NUOVO, &QPushButton::clicked, this, &TFRM_UTENTI::SB_NUOVOClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_UTENTI::SB_SALVAClick);
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, &TFRM_UTENTI::SB_ELIMINAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_UTENTI::SB_ANNULLAClick);
    connect(ui->SB_PASSWORD, &QPushButton::clicked, this, &TFRM_UTENTI::SB_PASSWORDClick);
    // Set after the connection, so the row-change handler runs and puts the record on the first
    // row; the aggiornaComandi call below covers an empty list.
    if (m_griglia->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_griglia->index(0, 0));
    aggiornaComandi();
}

TFRM_UTENTI::~TFRM_UTENTI() = default;

void TFRM_UTENTI::aggiornaComandi()
{
    const bool gestione = m_utenti->GESTIONE_CONSENTITA();
    for (QWidget *w : {static_cast<QWidget *>(ui->SB_NUOVO), static_cast<QWidget *>(ui->SB_SALVA),
                       static_cast<QWidget *>(ui->SB_ELIMINA), static_cast<QWidget *>(ui->SB_ANNULLA)})
        w->setEnabled(gestione);
    // For a user without management rights, the password button is enabled only on their own row.
    ui->SB_PASSWORD->setEnabled(gestione || m_utenti->RIGA_PROPRIA());
}

void TFRM_UTENTI::DBGrid1DblClick()
{
    if (m_rigaVuota)
        return;
    // Only the name for the next login is stored; the label is then refreshed from IMPOSTAZIONI.
    ESEGUI_PROTETTO([this] { m_utenti->SCEGLI_UTENTE_LOGIN(); });
    ui->L_UTENTE_CORRENTE->setText(TESTO_UTENTE_CORRENTE());
}

void TFRM_UTENTI::SB_CAMBIOUTENTEClick()
{
    DBGrid1DblClick();
    TESTO_UTENTE = QStringLiteral("Utente : ") + IMPOSTAZIONI.UTENTE_CORRENTE + QStringLiteral(" - Anno : ") +
                   QString::number(IMPOSTAZIONI.ANNO_CORRENTE);
}

void TFRM_UTENTI::SB_NUOVOClick()
{
    TFRM_PASSWORD dialogo(QString(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    ESEGUI_PROTETTO([&] { m_utenti->NUOVO_UTENTE(dialogo.UTENTE(), dialogo.PASSWORD()); });
    // Moves the grid to the record the query is on after the insert, so the new user becomes
    // current.
    ui->DBGrid1->setCurrentIndex(m_griglia->index(m_utenti->Q_UTENTI.RecNo(), 0));
}

void TFRM_UTENTI::SB_SALVAClick()
{
    ESEGUI_PROTETTO([this] { m_utenti->Q_UTENTI.Post(); });
}

void TFRM_UTENTI::SB_ELIMINAClick()
{
    // Confirmation is asked only when there is a stored row to delete.
    if (m_rigaVuota || m_utenti->Q_UTENTI.IsEmpty() ||
        !NOTIFICA().confirm(QStringLiteral("Eliminare l'utente selezionato ?")))
        return;
    ESEGUI_PROTETTO([this] {
        try {
            m_utenti->ELIMINA_UTENTE();
        } catch (const db::DbError &e) {
            // the user no longer stored: none other current in its place
            if (e.isRowGone()) {
                // The grid is emptied so that no row stands for the deleted user.
                m_rigaVuota = true;
                SVUOTA_RIGA(ui->DBGrid1, {});
            } else if (e.isConflict() && m_utenti->Q_UTENTI.RecNo() >= 0) {
                ui->DBGrid1->setCurrentIndex(m_griglia->index(m_utenti->Q_UTENTI.RecNo(), 0));
            }
            // Rethrown after the grid is adjusted, so the error still reaches ESEGUI_PROTETTO.
            throw;
        }
    });
    aggiornaComandi();
}

void TFRM_UTENTI::SB_ANNULLAClick()
{
    m_utenti->Q_UTENTI.Cancel();
}

void TFRM_UTENTI::SB_PASSWORDClick()
{
    ESEGUI_PROTETTO([this] {
        // Nothing to do on a deleted row or an empty list.
        if (m_rigaVuota || m_utenti->Q_UTENTI.IsEmpty())
            return;
        // Same check as IMPOSTA_PASSWORD, made first so that a refused user is not asked for a
        // password.
        if (!m_utenti->GESTIONE_CONSENTITA() && !m_utenti->RIGA_PROPRIA())
            throw ErroreUtenti(QStringLiteral("Si può cambiare soltanto la propria password."));
        // Passing the row's name opens the dialog for an existing user, so only the password is
        // asked.
        TFRM_PASSWORD dialogo(m_utenti->Q_UTENTI.FieldByName(QStringLiteral("UTENTE")).AsString(), this);
        if (dialogo.exec() == QDialog::Accepted)
            m_utenti->IMPOSTA_PASSWORD(dialogo.PASSWORD());
    });
}

void TFRM_UTENTI::done(int risultato)
{
    // Drops any unsaved insert or edit before the form's tables are closed, so text that was typed
    // but not saved is discarded.
    m_utenti->Q_UTENTI.Cancel();
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
