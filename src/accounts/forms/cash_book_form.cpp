/*
 * A modal window for one cash-book entry of an accounting card. The caller sets the public request
 * fields, and the first show copies them into the logic's request and opens the entry. Saving,
 * deleting and cancelling each go through the logic, then refill the panel from it and copy its
 * entry code back to CODICE_REGISTRAZIONE. Unsaved input is found by comparing the panel's shown
 * values with the snapshot taken when it was last filled. Closing first settles a save whose
 * outcome is in doubt, and only then asks about unsaved input.
 */
#include "accounts/forms/cash_book_form.h"

#include "accounts/payment_store.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "ui_cash_book_form.h"

TFRM_REGISTRAZIONE::TFRM_REGISTRAZIONE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_REGISTRAZIONE>())
{
    ui->setupUi(this);
    ui->PANNELLO_MESSAGGIO->setText(contabilita::MSG_REGISTRAZIONE_CANCELLATA);
    preparaCampoDecimale(ui->E_IMPONIBILE, ui->LBL_IMPONIBILE->text());
    preparaCampoDecimale(ui->E_IVA, ui->LBL_IVA->text());
    // Nuova asks about unsaved input first; Chiudi goes straight to accept, which still passes
    // through done and its checks.
    COLLEGA_COMANDO(ui->SB_NUOVA, [this] {
        if (lascia())
            NuovaClick();
    });
    COLLEGA_COMANDO(ui->SB_SALVA, [this] { SalvaClick(); });
    COLLEGA_COMANDO(ui->SB_ELIMINA, [this] { EliminaClick(); });
    COLLEGA_COMANDO(ui->SB_ANNULLA, [this] { AnnullaClick(); });
    connect(ui->CHIUDI, &QPushButton::clicked, this, &QDialog::accept);

    // both start on the empty item: a new entry has no cost centre and no account until picked
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CENTRICOSTO"), QString(), QString(),
                            QStringLiteral("CODICE, CENTRO_COSTO"), QStringLiteral("WHERE VOCE=-1"),
                            QStringLiteral("CENTRO_COSTO"), ui->CB_CENTROCOSTO, true, false);
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CONTI"), QString(), QString(),
                            QStringLiteral("CODICE, DESCR_CONTO"), QString(), QStringLiteral("CODICE"),
                            ui->CB_CONTO, true, false);
    ui->CB_CENTROCOSTO->setCurrentIndex(0);
    ui->CB_CONTO->setCurrentIndex(0);
    // Pairs each input with the column it stores into, so the logic can name a field by its
    // column.
    m_logica.etichette = ETICHETTE_COLONNE({{ui->E_DESCRIZIONE, QStringLiteral("DESCRIZIONE")},
                                            {ui->E_IMPONIBILE, QStringLiteral("IMPORTO_IMPONIBILE")},
                                            {ui->E_IVA, QStringLiteral("IMPORTO_IVA")},
                                            {ui->E_DATA, QStringLiteral("MOV_DATA")},
                                            {ui->E_N_FATTURA, QStringLiteral("N_FATTURA")},
                                            {ui->E_N_ASSEGNO, QStringLiteral("N_ASSEGNO")},
                                            {ui->CB_CENTROCOSTO, QStringLiteral("COD_COSTO")},
                                            {ui->CB_CONTO, QStringLiteral("COD_CONTO")}});
}

TFRM_REGISTRAZIONE::~TFRM_REGISTRAZIONE() = default;

void TFRM_REGISTRAZIONE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only the first show opens the entry; showing the window again keeps what it already holds.
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

// The request is copied only here, so the caller must set these fields before the first show, and
// later changes to them are not seen.
void TFRM_REGISTRAZIONE::FormShow()
{
    contabilita::RichiestaPrimaNota &r = m_logica.richiesta;
    r.CODICE_SCHEDA_CONTABILE = CODICE_SCHEDA_CONTABILE;
    r.TABELLA_PROVENIENZA = TABELLA_PROVENIENZA;
    r.CODICE_DOCUMENTO = CODICE_DOCUMENTO;
    r.DOCUMENTO_SCHEDA = DOCUMENTO_SCHEDA;
    r.DALLA_SCHEDA = DALLA_SCHEDA;
    r.NUMERO_RATA = NUMERO_RATA;
    r.ORDINE_SCADENZA = ORDINE_SCADENZA;
    r.CODICE_REGISTRAZIONE = CODICE_REGISTRAZIONE;
    r.VERSO = VERSO;
    r.REGISTRAZIONE_PAGATA = REGISTRAZIONE_PAGATA;
    r.IMPORTO_REGISTRAZIONE = IMPORTO_REGISTRAZIONE;
    r.DATA_REGISTRAZIONE = DATA_REGISTRAZIONE;
    ui->L_SCHEDA->setText(QStringLiteral("Scheda contabile n° %1").arg(CODICE_SCHEDA_CONTABILE));
    const auto esito = m_logica.APRI();
    // APRI may assign or change the entry code, so it is copied back for the caller.
    CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
    if (esito == contabilita::RegistrazionePrimaNota::Esito::Cancellata) {
        ui->PANNELLO_MESSAGGIO->show();
        ui->PANNELLO_DATI->hide();
        ui->P_COMANDI->hide();
        return;
    }
    mostraRegistrazione();
    // Entries of the card that no payment names: listed above the new one, so that the user can
    // cancel a payment already there.
    if (esito == contabilita::RegistrazionePrimaNota::Esito::Nuova)
        ui->LBL_STATO->setText(m_logica.GIA_IN_PRIMA_NOTA().join(QLatin1Char('\n')));
}

void TFRM_REGISTRAZIONE::mostraRegistrazione()
{
    // With no entry the panel is disabled and keeps what it last showed; no new snapshot is taken,
    // and lascia then returns true without asking.
    const bool riga = m_logica.CON_VOCE();
    ui->PANNELLO_DATI->setEnabled(riga);
    if (!riga)
        return;
    const contabilita::VocePrimaNota &v = m_logica.voce();
    ui->E_DESCRIZIONE->setText(v.DESCRIZIONE);
    mostraCampo(ui->E_IMPONIBILE, v.IMPORTO_IMPONIBILE, 2, 2, true);
    mostraCampo(ui->E_IVA, v.IMPORTO_IVA, 2, 2, true);
    // a new entry proposes today; a stored one without a date shows none and keeps none
    const bool nuova = m_logica.NUOVA_IN_CORSO();
    ui->E_DATA->setFacoltativa(!nuova);
    ui->E_DATA->setDate(v.MOV_DATA.isValid() || !nuova ? v.MOV_DATA : QDate::currentDate());
    ui->E_N_FATTURA->setText(v.N_FATTURA);
    ui->E_N_ASSEGNO->setText(v.N_ASSEGNO);
    const int ic = ui->CB_CENTROCOSTO->findData(v.COD_COSTO, RUOLO_CODICE);
    // An empty code, or one the list lacks, falls back to the empty item at index 0.
    ui->CB_CENTROCOSTO->setCurrentIndex(v.COD_COSTO.isEmpty() || ic < 0 ? 0 : ic);
    const int ik = ui->CB_CONTO->findData(QString::number(v.COD_CONTO), RUOLO_CODICE);
    // Account 0 stands for no account; it is never searched for and shows as the empty item.
    ui->CB_CONTO->setCurrentIndex(v.COD_CONTO == 0 || ik < 0 ? 0 : ik);
    // The snapshot that lascia and chiudendoInDubbio compare against to tell whether anything was
    // typed.
    m_campiLetti = CAMPI_MOSTRATI(ui->PANNELLO_DATI);
}

bool TFRM_REGISTRAZIONE::lascia()
{
    // True at once with no entry or with the panel unchanged; otherwise LASCIA_MODIFICHE decides,
    // given a save that reports whether SalvaClick ran without error and a discard that runs
    // AnnullaClick.
    return !m_logica.CON_VOCE() || CAMPI_MOSTRATI(ui->PANNELLO_DATI) == m_campiLetti ||
           LASCIA_MODIFICHE([this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }); },
                            [this] { AnnullaClick(); });
}

void TFRM_REGISTRAZIONE::NuovaClick()
{
    ui->LBL_STATO->clear();
    // An empty current text is the empty item, whose data is no code, so none is passed: an empty
    // cost centre or account 0. The new entry starts from the current selections.
    m_logica.NUOVA(ui->CB_CENTROCOSTO->currentText().isEmpty()
                       ? QString()
                       : ui->CB_CENTROCOSTO->currentData(RUOLO_CODICE).toString(),
                   ui->CB_CONTO->currentText().isEmpty() ? 0
                                                         : ui->CB_CONTO->currentData(RUOLO_CODICE).toInt());
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::SalvaClick()
{
    // The values are read once, before the save, because a conflict refills the fields from the
    // stored entry.
    const contabilita::ValoriPrimaNota v = valoriMostrati();
    try {
        m_logica.SALVA(v);
    } catch (const db::DbError &e) {
        // refused by another workstation's change: the entry as stored with what was typed here
        if (e.isConflict())
            mostraRegistrazione();
        // Rethrown in every case, so the caller still sees that the save failed.
        throw;
    }
    CODICE_REGISTRAZIONE = m_logica.richiesta.CODICE_REGISTRAZIONE;
    mostraDopoAccertamento();
    // The logic can still hold changes after a save; success is reported only when it holds none.
    if (!m_logica.modificheDaSalvare())
        ui->LBL_STATO->setText(QStringLiteral("Registrazione salvata in prima nota."));
}

void TFRM_REGISTRAZIONE::mostraDopoAccertamento()
{
    // Values re-applied and not yet saved count as typed, so that leaving asks.
    mostraRegistrazione();
    // An empty snapshot no longer matches the panel, so leaving asks even though nothing was typed
    // since.
    if (m_logica.modificheDaSalvare())
        m_campiLetti.clear();
}

TFRM_REGISTRAZIONE::Chiusura TFRM_REGISTRAZIONE::chiudendoInDubbio()
{
    if (m_esitoNonNoto) {
        // Closed again while the outcome is still not known: closed, saying how to check it.
        NOTIFICA().information(
            messaggioChiusoSenzaEsito(QStringLiteral("della registrazione"), m_logica.pagamentoInDubbio(),
                                      QStringLiteral("controllare la prima nota della scheda.")));
        m_logica.dimenticaInDubbio();
        return Chiusura::Chiudi;
    }
    std::optional<Accertato> esito;
    // Returns false when settling failed; esito is set only when it succeeded.
    const bool accertato = ESEGUI_PROTETTO([&] {
        const std::optional<contabilita::ValoriPrimaNota> v =
            m_logica.CON_VOCE() ? std::optional(valoriMostrati()) : std::nullopt;
        esito = m_logica.ACCERTA_IN_DUBBIO(v);
    });
    if (!accertato) {
        // Not known yet (said): the window stays.
        m_esitoNonNoto = m_logica.salvataggioInDubbio();
        return Chiusura::Resta;
    }
    CODICE_REGISTRAZIONE = m_logica.richiesta.CODICE_REGISTRAZIONE;
    // Saved or otherwise settled: the panel is refilled, and the usual question in done follows.
    if (*esito != Accertato::NonSalvato) {
        mostraDopoAccertamento();
        return Chiusura::Chiedi;
    }
    // Not saved and nothing typed: the usual question, which then returns true without asking.
    if (!m_logica.CON_VOCE() || CAMPI_MOSTRATI(ui->PANNELLO_DATI) == m_campiLetti)
        return Chiusura::Chiedi;
    // Everything typed is still to be saved: "No" drops it, and says so.
    return LASCIA_NON_REGISTRATO([this] { return ESEGUI_PROTETTO([this] { SalvaClick(); }); },
                                 [this] { AnnullaClick(); })
               ? Chiusura::Chiudi
               : Chiusura::Resta;
}

// A combo showing its empty item leaves that value unset, as NuovaClick does.
contabilita::ValoriPrimaNota TFRM_REGISTRAZIONE::valoriMostrati() const
{
    contabilita::ValoriPrimaNota v;
    v.DESCRIZIONE = ui->E_DESCRIZIONE->text();
    v.IMPORTO_IMPONIBILE = leggiCampo(ui->E_IMPONIBILE, 0);
    v.IMPORTO_IVA = leggiCampo(ui->E_IVA, 0);
    v.MOV_DATA = ui->E_DATA->date();
    v.N_FATTURA = ui->E_N_FATTURA->text();
    v.N_ASSEGNO = ui->E_N_ASSEGNO->text();
    if (!ui->CB_CENTROCOSTO->currentText().isEmpty())
        v.COD_COSTO = ui->CB_CENTROCOSTO->currentData(RUOLO_CODICE).toString();
    if (!ui->CB_CONTO->currentText().isEmpty())
        v.COD_CONTO = ui->CB_CONTO->currentData(RUOLO_CODICE).toInt();
    return v;
}

void TFRM_REGISTRAZIONE::EliminaClick()
{
    // Nothing to delete without an entry, and no question is asked.
    if (!m_logica.CON_VOCE())
        return;
    if (!NOTIFICA().confirm(contabilita::DOMANDA_ELIMINA_REGISTRAZIONE))
        return;
    // The code is taken before ELIMINA so that the warning can still name the entry if it was not
    // there.
    const int codice = m_logica.voce().CODICE;
    const bool eliminata = m_logica.ELIMINA();
    // Copied back whether or not the deletion happened, since the logic's code may change in
    // either case.
    CODICE_REGISTRAZIONE = m_logica.richiesta.CODICE_REGISTRAZIONE;
    ui->LBL_STATO->clear();
    mostraRegistrazione();
    if (!eliminata) {
        NOTIFICA().warning(contabilita::MSG_VOCE_NON_ESISTE.arg(codice));
        return;
    }
    // The payment is left outside the cash book, as a cancelled window leaves it (said here, not
    // again when the window closes).
    if (contabilita::PAGAMENTO_SENZA_VOCE(archivio(), m_logica.richiesta)) {
        NOTIFICA().information(contabilita::MESSAGGIO_NON_REGISTRATO(m_logica.richiesta));
        // Unlike the other paths, which copy the logic's code, this one leaves -1 once the notice
        // is shown.
        CODICE_REGISTRAZIONE = -1;
    }
}

void TFRM_REGISTRAZIONE::AnnullaClick()
{
    // The logic restores the entry, and the panel is refilled, which also retakes the snapshot.
    m_logica.ANNULLA();
    ui->LBL_STATO->clear();
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::done(int risultato)
{
    // A save left in doubt is settled first, whatever is asked after.
    const Chiusura c = m_logica.salvataggioInDubbio() ? chiudendoInDubbio() : Chiusura::Chiedi;
    // Once no save is in doubt, however that came about, the next close starts afresh without the
    // earlier flag.
    if (!m_logica.salvataggioInDubbio())
        m_esitoNonNoto = false;
    if (c == Chiusura::Resta || (c == Chiusura::Chiedi && !lascia()))
        return;
    // Written only for closes that go through; a close that stays returns above.
    SCRIVI_LOG(QStringLiteral("FRM_REGISTRAZIONE"), QStringLiteral(".log"));
    QDialog::done(risultato);
}
