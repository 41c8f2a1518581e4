/*
 * Implements the modal header card of one document, with all data kept in the
 * documenti::SchedaDocumento m_scheda. FormShow opens it by CODICE_DOCUMENTO and fills the combos.
 * mostraCampi copies the header (m_scheda.testata) and the agent row into the widgets, and
 * leggiCampi copies them back just before m_scheda.salva(). m_campiLetti snapshots the shown
 * fields so that "&Nuovo" and closing can tell when typed changes would be lost. m_caricando keeps
 * the type handler quiet while the fields are written. Each button and label double click runs
 * under ESEGUI_PROTETTO.
 */
#include "documents/forms/header_card_form.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/services/siblings.h"
#include "core/shell/commands.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "documents/accounts_after_save.h"
#include "documents/coverage.h"
#include "documents/document_store.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/products_list_form.h"
#include "documents/printing.h"
#include "masterdata/forms/account_search.h"
#include "ui_header_card_form.h"

#include <QFile>
#include <QMouseEvent>

using documenti::VoceScheda;

namespace
{

// A decimal field of the card, empty as 0, refused outside 0 to `massimo`.
double numeroEntro(const QLineEdit *campo, double massimo)
{
    return entroLimiti(leggiCampo(campo, 0.0), 0, massimo, etichettaCampo(campo));
}

// A whole-number field of the card, empty as 0, refused outside 0 to `massimo`.
int interoEntro(const QLineEdit *campo, const QString &etichetta, int massimo)
{
    return int(entroLimiti(leggiCampoIntero(campo->text(), etichetta).value_or(0), 0, massimo, etichetta));
}

// The installation variants of this window, one row each.
enum class VarianteSchedaTestata {
    Segnacolli,
};

const installazione::Varianti<VarianteSchedaTestata> &variantiSchedaTestata()
{
    static const installazione::Varianti<VarianteSchedaTestata> tabella{
        {VarianteSchedaTestata::Segnacolli, {1061}}, // the package marks
    };
    return tabella;
}

void riempi(QComboBox *combo, const QList<VoceScheda> &voci)
{
    // Signals are blocked so refilling never triggers tipoCambiato. The leading blank entry with
    // code 0 stands for "none".
    QSignalBlocker blocco(combo);
    combo->clear();
    combo->addItem(QString(), 0);
    for (const VoceScheda &v : voci)
        combo->addItem(v.testo, v.codice);
}

void seleziona(QComboBox *combo, int codice)
{
    QSignalBlocker blocco(combo);
    const int i = combo->findData(codice);
    // A code not in the list, 0 included, falls back to the blank entry.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

int codiceDi(const QComboBox *combo)
{
    // The blank entry, or no selection at all, reads as 0.
    return combo->currentData().toInt();
}

// Sets a field only when its value differs, so the save writes only what the user changed.
void imposta(db::DataSet &d, const QString &campo, const QVariant &valore)
{
    db::Field f = d.FieldByName(campo);
    const QVariant prima = f.Value();
    // Three ways to count as unchanged. A null stored value equals a null or empty new one.
    // Matching text counts as equal. Non-string numbers count as equal when fuzzy-equal: stored
    // 0.30000000000000004 against 0.3 differ as text, but qFuzzyCompare(1.3…, 1.3) holds. The
    // added 1 keeps the comparison meaningful near zero.
    const bool uguale = (prima.isNull() && (valore.isNull() || valore.toString().isEmpty())) ||
                        (!prima.isNull() && !valore.isNull() && prima.toString() == valore.toString()) ||
                        (prima.typeId() != QMetaType::QString && !prima.isNull() && !valore.isNull() &&
                         qFuzzyCompare(1 + prima.value<double>(), 1 + valore.value<double>()) &&
                         valore.typeId() != QMetaType::QString);
    if (uguale)
        return;
    // Edit is entered only from Browse, so a row already being edited is not re-entered.
    if (d.State() == db::DataSetState::Browse)
        d.Edit();
    f.SetValue(valore);
}

} // namespace

void APRI_SCHEDA_DOCUMENTO(QWidget *parent, int codice)
{
    // Modal: the call returns only when the card closes.
    TFRM_SCHEDA_005 scheda(parent);
    scheda.CODICE_DOCUMENTO = codice;
    scheda.exec();
}

TFRM_SCHEDA_005::TFRM_SCHEDA_005(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCHEDA_005>())
{
    ui->setupUi(this);
    m_scheda.etichette = ETICHETTE_FORM(this, QString()); // the edits are named by their columns
    // Wraps a member slot in a lambda that runs it under ESEGUI_PROTETTO.
    auto protetto = [this](void (TFRM_SCHEDA_005::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->BT_NUOVO, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::nuovoClick));
    connect(ui->BT_SALVA, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::salvaClick));
    connect(ui->BT_ANNULLA, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::annullaClick));
    connect(ui->BT_DUPLICA, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::abcnpDuplicateRec1Click));
    connect(ui->S_ELENCO_DOC, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::S_ELENCO_DOCClick));
    connect(ui->S_RIEDITA, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::S_RIEDITAClick));
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::SB_ELIMINAClick));
    connect(ui->SB_PDF, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::SB_PDFClick));
    connect(ui->SB_QUADRAMAGAZZINO_C, &QPushButton::clicked, this,
            protetto(&TFRM_SCHEDA_005::SB_QUADRAMAGAZZINO_CClick));
    connect(ui->SB_QUADRAMAGAZZINO, &QPushButton::clicked, this,
            protetto(&TFRM_SCHEDA_005::SB_QUADRAMAGAZZINOClick));
    connect(ui->BottoneCerca, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::BottoneCercaClick));
    connect(ui->SB_AGENTE, &QPushButton::clicked, this, protetto(&TFRM_SCHEDA_005::SB_AGENTEClick));
    connect(ui->COD_TIPO, &QComboBox::currentIndexChanged, this, protetto(&TFRM_SCHEDA_005::tipoCambiato));
    // Double clicks on these two labels are taken by eventFilter.
    ui->LBL_PERC->installEventFilter(this);
    ui->LBL_ANAGRAFICA->installEventFilter(this);
    ui->MOVIM_DATA->setEtichetta(QStringLiteral("Data"));
    preparaCampoDecimale(ui->SCONTO_INCONDIZIONATO, ui->LBL_SCONTO->text());
    preparaCampoDecimale(ui->SP_TRASPORTO, ui->Label7->text());
    preparaCampoDecimale(ui->PERCENTUALE, ui->Label17->text());
}

TFRM_SCHEDA_005::~TFRM_SCHEDA_005() = default;

void TFRM_SCHEDA_005::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // showEvent repeats on every show, but the card is loaded only once.
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

void TFRM_SCHEDA_005::FormShow()
{
    ui->S_ELENCO_DOC->setVisible(!IMPOSTAZIONI.DIR_DOCUMENTI.isEmpty());
    // When the document cannot be opened, the body and every command stay disabled and no field is
    // filled.
    m_aperto = m_scheda.apri(CODICE_DOCUMENTO);
    ui->P_CORPO->setEnabled(m_aperto);
    abilitaComandi();
    if (!m_aperto)
        return;
    const SCH_ANAGRAFICA &a = m_scheda.ANAGRAFICA_DOCUMENTO;
    const int tipo = m_scheda.DOCUMENTO_SCHEDA.COD_TIPO;
    // The warehouse check is shown only for "F" accounts and never for type 26.
    const bool magazzino = a.COD_TIPO == QLatin1String("F") && tipo != 26;
    ui->SB_QUADRAMAGAZZINO->setVisible(magazzino);
    CARICA_ANAGRAFICHE();
    riempi(ui->COD_TIPO, documenti::SchedaDocumento::tipiDocumento());
    riempi(ui->COD_VETTORE, documenti::SchedaDocumento::vettori());
    riempi(ui->COD_PAGAMENTO, documenti::SchedaDocumento::pagamenti());
    riempi(ui->COD_AGENTE, documenti::SchedaDocumento::agenti());
    riempi(ui->COD_TESTOSTANDARD, documenti::SchedaDocumento::testiStandard());
    // For type 26 the squaring buttons stand for closed and open lots.
    if (tipo == 26) {
        ui->RB_QUADRATO->setText(QStringLiteral("[LOTTO CHIUSO]"));
        ui->RB_DEFAULT->setText(QStringLiteral("[LOTTO APERTO]"));
    }
    bool ok = false;
    // PDF printing is offered only when STAMPANTE_PDF parses as an integer of 0 or more; an empty
    // setting fails the parse and hides the button.
    const int stampantePdf = IMPOSTAZIONI.STAMPANTE_PDF.trimmed().toInt(&ok);
    ui->SB_PDF->setVisible(ok && stampantePdf >= 0);
    ui->SB_QUADRAMAGAZZINO_C->setVisible(magazzino && a.FLAG_MAGAZZINO == 1);
    mostraCampi();
}

// The commands on a stored document wait while a new header is not yet saved.
void TFRM_SCHEDA_005::abilitaComandi()
{
    const bool salvato = m_aperto && !m_scheda.nuovoDocumento();
    for (QPushButton *b : {ui->BT_NUOVO, ui->BT_DUPLICA, ui->S_RIEDITA, ui->SB_ELIMINA, ui->SB_PDF,
                           ui->SB_QUADRAMAGAZZINO, ui->SB_QUADRAMAGAZZINO_C})
        b->setEnabled(salvato);
    ui->BT_SALVA->setEnabled(m_aperto);
    ui->BT_ANNULLA->setEnabled(m_aperto);
    // The attachments list also needs the mostraAllegati service to be registered.
    ui->S_ELENCO_DOC->setEnabled(salvato && bool(SERVIZI().mostraAllegati));
}

void TFRM_SCHEDA_005::CARICA_ANAGRAFICHE()
{
    const SCH_ANAGRAFICA &a = m_scheda.ANAGRAFICA_DOCUMENTO;
    ui->LBL_ANAGRAFICA->setText(a.DESCR_TIPO + QStringLiteral(" :"));
    // The current choice is read before the refill and picked again afterwards, so changing the
    // account kind keeps it when the new list holds it.
    const int scelta = codiceDi(ui->COD_ANAG);
    riempi(ui->COD_ANAG, m_scheda.CARICA_ANAGRAFICHE(a.COD_TIPO));
    if (scelta > 0)
        seleziona(ui->COD_ANAG, scelta);
}

void TFRM_SCHEDA_005::mostraCampi()
{
    m_caricando = true;
    const documenti::TestataDocumento &t = m_scheda.testata;
    ui->E_CODICE->setText(t.CODICE > 0 ? QString::number(t.CODICE) : QString());
    seleziona(ui->COD_ANAG, t.COD_ANAG);
    ui->MOVIM_NUM->setText(t.MOVIM_NUM);
    ui->MOVIM_DATA->setDate(t.MOVIM_DATA);
    seleziona(ui->COD_TIPO, t.COD_TIPO);
    // Exclusivity is dropped while setting, because a checked auto-exclusive button cannot be
    // unchecked. With STATO_STAMPA 1, both buttons must end up unchecked.
    ui->RB_ATTIVO->setAutoExclusive(false);
    ui->RB_COLLEGATO->setAutoExclusive(false);
    ui->RB_ATTIVO->setChecked(t.STATO_STAMPA == 0);
    ui->RB_COLLEGATO->setChecked(t.STATO_STAMPA == 2);
    ui->RB_ATTIVO->setAutoExclusive(true);
    ui->RB_COLLEGATO->setAutoExclusive(true);
    // Same for QUADRATURA: a value other than 11 or 0 leaves both buttons unchecked.
    ui->RB_QUADRATO->setAutoExclusive(false);
    ui->RB_DEFAULT->setAutoExclusive(false);
    ui->RB_QUADRATO->setChecked(t.QUADRATURA == 11);
    ui->RB_DEFAULT->setChecked(t.QUADRATURA == 0);
    ui->RB_QUADRATO->setAutoExclusive(true);
    ui->RB_DEFAULT->setAutoExclusive(true);
    ui->RESA->setChecked(t.RESA);
    // The return flag can be edited only for type 3.
    ui->RESA->setEnabled(t.COD_TIPO == 3);
    ui->ESPORTA->setChecked(t.ESPORTA == 1);
    mostraCampo(ui->SCONTO_INCONDIZIONATO, t.SCONTO_INCONDIZIONATO, 2, 2);
    mostraCampo(ui->SP_TRASPORTO, t.SP_TRASPORTO, 2, 2);
    ui->SP_TRASPORTO_IVA->setChecked(t.SP_TRASPORTO_IVA);
    seleziona(ui->COD_PAGAMENTO, t.COD_PAGAMENTO);
    seleziona(ui->COD_VETTORE, t.COD_VETTORE);
    ui->ORA->setText(QString::number(t.ORA));
    ui->MINUTI->setText(QString::number(t.MINUTI));
    ui->PAGAMENTO->setText(t.PAGAMENTO);
    ui->PAGATO->setChecked(t.PAGATO);
    seleziona(ui->COD_TESTOSTANDARD, t.COD_TESTOSTANDARD);
    ui->RB_NON_VALORIZZATO->setChecked(t.OPZ_VALORIZZATO == 0);
    ui->RB_SEMPLICE->setChecked(t.OPZ_VALORIZZATO == 1);
    ui->RB_COMPLETO->setChecked(t.OPZ_VALORIZZATO == 2);
    ui->N_COLLI->setText(QString::number(t.N_COLLI));
    ui->COD_DOCUMENTO_PROV->setText(t.COD_DOCUMENTO_PROV != 0 ? QString::number(t.COD_DOCUMENTO_PROV)
                                                              : QString());
    // Agent row.
    db::Query &ag = m_scheda.Q_DOCUMENTO_AGENTE;
    // An empty agent row shows no agent, a zero percentage and not paid.
    const bool agente = !ag.IsEmpty();
    seleziona(ui->COD_AGENTE, agente ? ag.FieldByName(QStringLiteral("COD_AGENTE")).AsInteger() : 0);
    mostraCampo(ui->PERCENTUALE, agente ? ag.FieldByName(QStringLiteral("PERCENTUALE")).AsFloat() : 0.0, 2,
                2);
    ui->AGENTE_PAGATO->setChecked(agente && ag.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0);
    // The button text follows the header's COD_AGENTE, not the agent row.
    const bool senzaAgente = t.COD_AGENTE < 1;
    ui->SB_AGENTE->setText(senzaAgente ? QStringLiteral("Metti Agente") : QStringLiteral("Togli Agente"));
    ui->P_AGENTE->show();
    // Account panel, note and parcels.
    const bool nuovo = m_scheda.nuovoDocumento();
    ui->LBL_PANNELLO_ANAGRAFICA->setText(nuovo ? QString() : m_scheda.ANAGRAFICA_DOCUMENTO.NOMINATIVO);
    QString nota;
    // The note panel appears only for a stored document that has a note.
    ui->P_NOTA->setVisible(!nuovo && m_scheda.nota(nota));
    ui->NOTA->setPlainText(nota);
    // Package marks are read only with installation variant 1061 and for a stored document; when
    // there are none the box is hidden.
    const QStringList colli = variantiSchedaTestata().attiva(VarianteSchedaTestata::Segnacolli) && !nuovo
                                  ? m_scheda.segnacolli()
                                  : QStringList();
    ui->M_SEGNACOLLI->setPlainText(colli.join(QLatin1Char('\n')));
    ui->M_SEGNACOLLI->setVisible(!colli.isEmpty());
    m_caricando = false;
    // The snapshot is taken after every field is written, so it matches what the user sees.
    m_campiLetti = CAMPI_MOSTRATI(ui->P_CORPO);
}

void TFRM_SCHEDA_005::leggiCampi()
{
    documenti::TestataDocumento &t = m_scheda.testata;
    t.COD_ANAG = codiceDi(ui->COD_ANAG);
    t.MOVIM_NUM = ui->MOVIM_NUM->text();
    t.MOVIM_DATA = ui->MOVIM_DATA->date();
    t.COD_TIPO = codiceDi(ui->COD_TIPO);
    // When neither button is checked, the earlier STATO_STAMPA (for example 1) is kept. QUADRATURA
    // and OPZ_VALORIZZATO below work the same way.
    if (ui->RB_ATTIVO->isChecked())
        t.STATO_STAMPA = 0;
    else if (ui->RB_COLLEGATO->isChecked())
        t.STATO_STAMPA = 2;
    if (ui->RB_QUADRATO->isChecked())
        t.QUADRATURA = 11;
    else if (ui->RB_DEFAULT->isChecked())
        t.QUADRATURA = 0;
    t.RESA = ui->RESA->isChecked();
    // Written only when the box disagrees, so a stored ESPORTA of 2, shown unchecked, stays 2
    // unless the box is toggled.
    if (ui->ESPORTA->isChecked() != (t.ESPORTA == 1))
        t.ESPORTA = ui->ESPORTA->isChecked() ? 1 : 0;
    // Limits: discount and agent percentage 0–100, transport up to 99999999, hour 0–23, minutes
    // 0–59, parcels up to 999999.
    t.SCONTO_INCONDIZIONATO = numeroEntro(ui->SCONTO_INCONDIZIONATO, 100);
    t.SP_TRASPORTO = numeroEntro(ui->SP_TRASPORTO, 99999999);
    t.SP_TRASPORTO_IVA = ui->SP_TRASPORTO_IVA->isChecked();
    t.COD_PAGAMENTO = codiceDi(ui->COD_PAGAMENTO);
    t.COD_VETTORE = codiceDi(ui->COD_VETTORE);
    t.ORA = interoEntro(ui->ORA, ui->Label10->text(), 23);
    t.MINUTI = interoEntro(ui->MINUTI, QStringLiteral("Minuti"), 59);
    t.PAGAMENTO = ui->PAGAMENTO->text();
    t.PAGATO = ui->PAGATO->isChecked();
    t.COD_TESTOSTANDARD = codiceDi(ui->COD_TESTOSTANDARD);
    if (ui->RB_NON_VALORIZZATO->isChecked() || ui->RB_SEMPLICE->isChecked() || ui->RB_COMPLETO->isChecked())
        t.OPZ_VALORIZZATO = ui->RB_COMPLETO->isChecked() ? 2 : (ui->RB_SEMPLICE->isChecked() ? 1 : 0);
    t.N_COLLI = interoEntro(ui->N_COLLI, ui->Label14->text(), 999999);
    // salvaClick has already checked this text as a whole number.
    t.COD_DOCUMENTO_PROV = leggiCampoIntero(ui->COD_DOCUMENTO_PROV->text(), ui->Label15->text()).value_or(0);
    db::Query &ag = m_scheda.Q_DOCUMENTO_AGENTE;
    // Agent fields are written only when the row exists, and imposta touches only the values that
    // changed.
    if (!ag.IsEmpty()) {
        imposta(ag, QStringLiteral("COD_AGENTE"), codiceDi(ui->COD_AGENTE));
        imposta(ag, QStringLiteral("PERCENTUALE"), numeroEntro(ui->PERCENTUALE, 100));
        // Compared as a flag, so a stored nonzero value other than 1 survives when the box is left
        // alone.
        if (ui->AGENTE_PAGATO->isChecked() != (ag.FieldByName(QStringLiteral("PAGATO")).AsInteger() != 0))
            imposta(ag, QStringLiteral("PAGATO"), ui->AGENTE_PAGATO->isChecked() ? 1 : 0);
    }
}

void TFRM_SCHEDA_005::salvaClick()
{
    // Reset first, because the LASCIA_MODIFICHE callbacks read it to learn whether the save
    // succeeded.
    m_salvata = false;
    if (!m_aperto)
        return;
    // The provenance code is checked before leggiCampi, so a bad value leaves the header
    // untouched.
    const QString provenienza = ui->COD_DOCUMENTO_PROV->text().trimmed();
    bool ok = true;
    if (!provenienza.isEmpty())
        provenienza.toInt(&ok);
    if (!ok) {
        NOTIFICA().warning(
            QStringLiteral("Il valore del campo Codice documento provenienza non è valido: deve "
                           "essere un numero intero."));
        return;
    }
    leggiCampi();
    const bool nuovo = m_scheda.nuovoDocumento();
    const documenti::EsitoScheda esito = m_scheda.salva();
    if (!esito.salvato && nuovo) {
        // The new header stays on the card to be completed.
        NOTIFICA().warning(esito.messaggio);
        return;
    }
    // For a stored document, the header falls back to the last read values unless the card
    // reapplied them. Pending agent edits are cancelled and the fields are shown again.
    if (!esito.salvato) {
        NOTIFICA().warning(esito.messaggio);
        if (!esito.riapplicato)
            m_scheda.testata = m_scheda.letta();
        if (m_scheda.Q_DOCUMENTO_AGENTE.Active() &&
            m_scheda.Q_DOCUMENTO_AGENTE.State() != db::DataSetState::Browse)
            m_scheda.Q_DOCUMENTO_AGENTE.Cancel();
        mostraCampi();
        return;
    }
    m_salvata = true;
    // A new header gets its code only now, and with it the commands that need a stored document.
    if (nuovo) {
        CODICE_DOCUMENTO = m_scheda.CODICE_DOCUMENTO;
        abilitaComandi();
    }
    if (esito.tipoCambiato)
        dopoCambioTipo();
    mostraCampi();
}

// "&Nuovo": a blank header on the card, written by "&Salva".
void TFRM_SCHEDA_005::nuovoClick()
{
    // Ignored while a new header is already on the card.
    if (!m_aperto || m_scheda.nuovoDocumento())
        return;
    // Typed changes are first offered for saving; the callback tells LASCIA_MODIFICHE whether the
    // save succeeded.
    if (CAMPI_MOSTRATI(ui->P_CORPO) != m_campiLetti && !LASCIA_MODIFICHE([this] {
            salvaClick();
            return m_salvata;
        }))
        return;
    m_scheda.nuovo();
    abilitaComandi();
    mostraCampi();
    ui->MOVIM_NUM->clear();
}

// The renumbered document is posted as its new type, as stored.
void TFRM_SCHEDA_005::dopoCambioTipo()
{
    NOTIFICA().information(QStringLiteral("Tipo Documento Cambiato"));
    // Read back from the archive, so the accounting step sees the document as stored; each of its
    // warnings gets its own message.
    const std::optional<documenti::Documento> salvato =
        documenti::leggiDocumento(archivio(), CODICE_DOCUMENTO, false);
    if (!salvato)
        return;
    documenti::RichiestaContabile richiesta;
    richiesta.nuovo = true;
    richiesta.tipoAnagrafica = m_scheda.ANAGRAFICA_DOCUMENTO.COD_TIPO;
    const documenti::EsitoContabile esito = documenti::DOPO_SALVATAGGIO_CONTABILE(*salvato, richiesta);
    for (const QString &avviso : esito.avvisi)
        NOTIFICA().warning(avviso);
}

void TFRM_SCHEDA_005::annullaClick()
{
    if (!m_aperto)
        return;
    // Reopening drops every unsaved edit.
    m_scheda.apri(CODICE_DOCUMENTO);
    abilitaComandi();
    mostraCampi();
}

void TFRM_SCHEDA_005::tipoCambiato()
{
    // Ignored while fields are being loaded or when the card is not open.
    if (m_caricando || !m_aperto)
        return;
    const int tipo = codiceDi(ui->COD_TIPO);
    ui->RESA->setEnabled(tipo == 3);
    // Another type gets a proposed number, and going back to the stored type restores the stored
    // number.
    if (tipo != m_scheda.DOCUMENTO_SCHEDA.COD_TIPO)
        ui->MOVIM_NUM->setText(m_scheda.numeroProposto(tipo));
    else
        ui->MOVIM_NUM->setText(m_scheda.DOCUMENTO_SCHEDA.MOVIM_NUM);
}

// A new type is stored with its number when the card closes; a refused one keeps it open.
void TFRM_SCHEDA_005::reject()
{
    bool chiudi = true;
    ESEGUI_PROTETTO([&] {
        if (!m_aperto)
            return;
        // A change of type is stored as the card closes; anything else typed is asked about.
        if (m_scheda.nuovoDocumento() || codiceDi(ui->COD_TIPO) == m_scheda.DOCUMENTO_SCHEDA.COD_TIPO) {
            chiudi = CAMPI_MOSTRATI(ui->P_CORPO) == m_campiLetti || LASCIA_MODIFICHE([this] {
                         salvaClick();
                         return m_salvata;
                     });
            return;
        }
        // A changed type is saved without asking. A refused save reopens or reapplies the header
        // and keeps the card open.
        leggiCampi();
        const documenti::EsitoScheda esito = m_scheda.salva();
        if (!esito.salvato) {
            NOTIFICA().warning(esito.messaggio);
            if (!esito.riapplicato)
                m_scheda.apri(CODICE_DOCUMENTO);
            mostraCampi();
            chiudi = false;
        } else if (esito.tipoCambiato) {
            dopoCambioTipo();
        }
    });
    if (chiudi)
        QDialog::reject();
}

void TFRM_SCHEDA_005::abcnpDuplicateRec1Click()
{
    if (!m_aperto)
        return;
    // The copy replaces the original on the card.
    const int nuovo = m_scheda.duplica();
    CODICE_DOCUMENTO = nuovo;
    m_aperto = m_scheda.apri(nuovo);
    mostraCampi();
}

void TFRM_SCHEDA_005::S_ELENCO_DOCClick()
{
    if (SERVIZI().mostraAllegati)
        SERVIZI().mostraAllegati(this, CODICE_DOCUMENTO, 0, m_scheda.ANAGRAFICA_DOCUMENTO);
}

void TFRM_SCHEDA_005::S_RIEDITAClick()
{
    if (!m_aperto)
        return;
    // Uses the stored account and type, not the values typed on the card.
    const int anagrafica = m_scheda.letta().COD_ANAG;
    ANAGRAFICA_CORRENTE.CODICE = anagrafica;
    auto *editor = new TFRM_001_DOCUMENTO(anagrafica);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->FLAG_MODIFICA = 1;
    editor->TIPO_DOCUMENTO = m_scheda.letta().COD_TIPO;
    // When the document cannot be opened, the editor is closed and, through WA_DeleteOnClose,
    // deleted.
    if (editor->APRI_DOCUMENTO(CODICE_DOCUMENTO)) {
        editor->CARICA_RIGHE_DOCUMENTO(CODICE_DOCUMENTO);
        MOSTRA_FIGLIA(editor);
    } else {
        editor->close();
    }
    m_aperto = false; // the card closes without storing anything
    reject();
}

void TFRM_SCHEDA_005::SB_ELIMINAClick()
{
    if (!m_aperto || !NOTIFICA().confirm(QStringLiteral("Vuoi eliminare la scheda di dettaglio ?")))
        return;
    // A non-empty reason means the deletion was refused.
    const QString motivo = m_scheda.elimina();
    if (!motivo.isEmpty()) {
        NOTIFICA().warning(motivo);
        return;
    }
    NOTIFICA().information(QStringLiteral("Documento eliminato "));
    // Marking the card closed lets reject close it without saving or asking.
    m_aperto = false;
    reject();
}

void TFRM_SCHEDA_005::SB_PDFClick()
{
    if (!m_aperto)
        return;
    const SCH_ANAGRAFICA &a = m_scheda.ANAGRAFICA_DOCUMENTO;
    const documenti::TestataDocumento &t = m_scheda.letta();
    const int tipo = t.COD_TIPO;
    const bool stampato = documenti::TIPO_STAMPATO_IN_PDF(tipo);
    const bool conMail = !a.E_MAIL.trimmed().isEmpty();
    // For types not printed in PDF, a message appears only when a mail would have been sent.
    if (!stampato) {
        if (conMail)
            NOTIFICA().information(QStringLiteral("Questo tipo di documento non viene stampato in PDF: "
                                                  "nessuna mail preparata."));
        return;
    }
    const bool mail = conMail && NOTIFICA().confirm(QStringLiteral("Vuoi inviare il documento per mail"));
    const QString descrizione = ui->COD_TIPO->currentText();
    const QString numero = t.MOVIM_NUM.trimmed();
    const QDate data = t.MOVIM_DATA;
    const QString pdf = documenti::FILE_PDF_DOCUMENTO(descrizione, data, numero);
    if (mail) {
        // The old file is removed so that its existence afterwards proves this print made it. The
        // output file is set only for the print and cleared afterwards.
        QFile::remove(pdf);
        IMPOSTA_FILE_PDF(pdf);
    }
    const bool fatto = ESEGUI_STAMPA_DOCUMENTO(
        CODICE_DOCUMENTO, 1, IMPOSTAZIONI.STAMPANTE_PDF.trimmed().toInt(), QStringLiteral("S"));
    if (mail)
        IMPOSTA_FILE_PDF(QString());
    if (!mail)
        return;
    // The mail is sent only when printing reports success and the file exists.
    if (!fatto || !QFile::exists(pdf)) {
        NOTIFICA().warning(
            QStringLiteral("Il PDF del documento non è stato creato: la mail non viene inviata."));
        return;
    }
    INVIA_PDF_PER_MAIL(a.E_MAIL.trimmed(), pdf, QStringLiteral("Trasmissione ") + descrizione,
                       documenti::MESSAGGIO_MAIL_DOCUMENTO(a.NOMINATIVO, descrizione, numero, data));
}

void TFRM_SCHEDA_005::SB_QUADRAMAGAZZINO_CClick()
{
    TFRM_ELENCOPRODOTTIDOCUMENTO prodotti(this);
    prodotti.COD_DOCUMENTO = CODICE_DOCUMENTO;
    prodotti.exec();
}

void TFRM_SCHEDA_005::SB_QUADRAMAGAZZINOClick()
{
    QString testo;
    // The function fills testo, which is then shown as it is.
    documenti::CODIFICA_RIGHE_NON_CODIFICATE(CODICE_DOCUMENTO, testo);
    NOTIFICA().information(testo);
}

void TFRM_SCHEDA_005::BottoneCercaClick()
{
    TFRM_RICVELOCEANAGR ricerca(this);
    const int attuale = codiceDi(ui->COD_ANAG);
    // The search is prefilled with the current code and limited to "C" accounts; a chosen account
    // missing from the list is added before it is selected.
    ricerca.TESTO_RICERCA = attuale > 0 ? QString::number(attuale) : QString();
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.SCELTA_AUTOMATICA = false;
    ricerca.exec();
    if (ricerca.CODICE_SCELTO > 0) {
        if (ui->COD_ANAG->findData(ricerca.CODICE_SCELTO) < 0)
            ui->COD_ANAG->addItem(ricerca.ANAGRAFICA_SCELTA.NOMINATIVO, ricerca.CODICE_SCELTO);
        seleziona(ui->COD_ANAG, ricerca.CODICE_SCELTO);
    }
}

void TFRM_SCHEDA_005::SB_AGENTEClick()
{
    if (!m_aperto)
        return;
    // With no agent on the header, the panel is only shown. Otherwise the agent is removed from
    // the card and the panel hidden.
    if (m_scheda.testata.COD_AGENTE <= 0) {
        ui->SB_AGENTE->setText(QStringLiteral("Metti Agente"));
        ui->P_AGENTE->show();
    } else {
        ui->SB_AGENTE->setText(QStringLiteral("Togli Agente"));
        seleziona(ui->COD_AGENTE, 0);
        m_scheda.togliAgente();
        ui->P_AGENTE->hide();
    }
}

void TFRM_SCHEDA_005::scontoRigheDblClick()
{
    if (!m_aperto)
        return;
    // Cancelling, or a value that does not parse, stops before asking for confirmation. The number
    // shown is what scontoSuRighe returns.
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Sconto complessivo"), QStringLiteral("Percentuale di sconto :"),
                          testo))
        return;
    const std::optional<double> valore = leggiCampoDecimale(testo, QStringLiteral("Percentuale di sconto"));
    if (!valore)
        return;
    if (!NOTIFICA().confirm(
            QStringLiteral("Sei sicuro di voler applicare lo sconto unitario sui singoli prodotti "
                           "del documento di ") +
            testo + QStringLiteral(" % ?")))
        return;
    const int righe = m_scheda.scontoSuRighe(*valore);
    NOTIFICA().information(QString::number(righe));
}

void TFRM_SCHEDA_005::anagraficaDblClick()
{
    SCH_ANAGRAFICA &a = m_scheda.ANAGRAFICA_DOCUMENTO;
    // Switches the account kind between "C" and "F" and reloads the list of accounts.
    a.COD_TIPO = a.COD_TIPO == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C");
    CARICA_ANAGRAFICHE();
}

bool TFRM_SCHEDA_005::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Double clicks on the two labels are consumed; every other event goes to QDialog.
    if (evento->type() == QEvent::MouseButtonDblClick) {
        if (oggetto == ui->LBL_PERC) {
            ESEGUI_PROTETTO([this] { scontoRigheDblClick(); });
            return true;
        }
        if (oggetto == ui->LBL_ANAGRAFICA) {
            ESEGUI_PROTETTO([this] { anagraficaDblClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
