#include "accounts/forms/cash_book_form.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "ui_cash_book_form.h"

TFRM_REGISTRAZIONE::TFRM_REGISTRAZIONE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_REGISTRAZIONE>())
{
    ui->setupUi(this);
    ui->PANNELLO_MESSAGGIO->setText(contabilita::MSG_REGISTRAZIONE_CANCELLATA);
    preparaCampoDecimale(ui->E_IMPONIBILE, ui->LBL_IMPONIBILE->text());
    preparaCampoDecimale(ui->E_IVA, ui->LBL_IVA->text());
    COLLEGA_COMANDO(ui->SB_NUOVA, [this] { NuovaClick(); });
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
    connect(ui->CB_CENTROCOSTO, &QComboBox::activated, this, [this] {
        if (!m_logica.IN_MODIFICA() && !m_logica.Q_MOVIMENTI.IsEmpty())
            m_logica.Q_MOVIMENTI.Edit();
    });
}

TFRM_REGISTRAZIONE::~TFRM_REGISTRAZIONE() = default;

void TFRM_REGISTRAZIONE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

void TFRM_REGISTRAZIONE::FormShow()
{
    contabilita::RichiestaPrimaNota &r = m_logica.richiesta;
    r.CODICE_SCHEDA_CONTABILE = CODICE_SCHEDA_CONTABILE;
    r.TABELLA_PROVENIENZA = TABELLA_PROVENIENZA;
    r.CODICE_DOCUMENTO = CODICE_DOCUMENTO;
    r.NUMERO_RATA = NUMERO_RATA;
    r.CODICE_REGISTRAZIONE = CODICE_REGISTRAZIONE;
    r.VERSO = VERSO;
    r.REGISTRAZIONE_PAGATA = REGISTRAZIONE_PAGATA;
    r.IMPORTO_REGISTRAZIONE = IMPORTO_REGISTRAZIONE;
    r.DATA_REGISTRAZIONE = DATA_REGISTRAZIONE;
    ui->L_SCHEDA->setText(QStringLiteral("Scheda contabile n° %1").arg(CODICE_SCHEDA_CONTABILE));
    const auto esito = m_logica.APRI();
    CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
    if (esito == contabilita::RegistrazionePrimaNota::Esito::Cancellata) {
        ui->PANNELLO_MESSAGGIO->show();
        ui->PANNELLO_DATI->hide();
        ui->P_COMANDI->hide();
        return;
    }
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::mostraRegistrazione()
{
    db::Query &q = m_logica.Q_MOVIMENTI;
    const bool riga = m_logica.IN_MODIFICA() || !q.IsEmpty();
    ui->PANNELLO_DATI->setEnabled(riga);
    if (!riga)
        return;
    ui->E_DESCRIZIONE->setText(q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
    mostraCampo(ui->E_IMPONIBILE, q.FieldByName(QStringLiteral("IMPORTO_IMPONIBILE")).Value(), 2, 2, true);
    mostraCampo(ui->E_IVA, q.FieldByName(QStringLiteral("IMPORTO_IVA")).Value(), 2, 2, true);
    const QDate data = q.FieldByName(QStringLiteral("MOV_DATA")).AsDate();
    ui->E_DATA->setDate(data.isValid() ? data : QDate::currentDate());
    ui->E_N_FATTURA->setText(q.FieldByName(QStringLiteral("N_FATTURA")).AsString());
    ui->E_N_ASSEGNO->setText(q.FieldByName(QStringLiteral("N_ASSEGNO")).AsString());
    const QString costo = q.FieldByName(QStringLiteral("COD_COSTO")).AsString();
    const int ic = ui->CB_CENTROCOSTO->findData(costo, RUOLO_CODICE);
    ui->CB_CENTROCOSTO->setCurrentIndex(costo.isEmpty() || ic < 0 ? 0 : ic);
    const int conto = q.FieldByName(QStringLiteral("COD_CONTO")).AsInteger();
    const int ik = ui->CB_CONTO->findData(QString::number(conto), RUOLO_CODICE);
    ui->CB_CONTO->setCurrentIndex(conto == 0 || ik < 0 ? 0 : ik);
}

void TFRM_REGISTRAZIONE::NuovaClick()
{
    m_logica.NUOVA(ui->CB_CENTROCOSTO->currentText().isEmpty()
                       ? QString()
                       : ui->CB_CENTROCOSTO->currentData(RUOLO_CODICE).toString(),
                   ui->CB_CONTO->currentText().isEmpty() ? 0
                                                         : ui->CB_CONTO->currentData(RUOLO_CODICE).toInt());
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::SalvaClick()
{
    QVariantMap valori;
    valori.insert(QStringLiteral("DESCRIZIONE"), ui->E_DESCRIZIONE->text());
    valori.insert(QStringLiteral("IMPORTO_IMPONIBILE"), leggiCampoVariant(ui->E_IMPONIBILE));
    valori.insert(QStringLiteral("IMPORTO_IVA"), leggiCampoVariant(ui->E_IVA));
    valori.insert(QStringLiteral("MOV_DATA"), QDateTime(ui->E_DATA->date(), QTime(0, 0)));
    valori.insert(QStringLiteral("N_FATTURA"), ui->E_N_FATTURA->text());
    valori.insert(QStringLiteral("N_ASSEGNO"), ui->E_N_ASSEGNO->text());
    if (!ui->CB_CENTROCOSTO->currentText().isEmpty())
        valori.insert(QStringLiteral("COD_COSTO"), ui->CB_CENTROCOSTO->currentData(RUOLO_CODICE).toString());
    if (!ui->CB_CONTO->currentText().isEmpty())
        valori.insert(QStringLiteral("COD_CONTO"), ui->CB_CONTO->currentData(RUOLO_CODICE).toInt());
    m_logica.SALVA(valori);
    CODICE_REGISTRAZIONE = m_logica.richiesta.CODICE_REGISTRAZIONE;
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::EliminaClick()
{
    if (!m_logica.IN_MODIFICA() && m_logica.Q_MOVIMENTI.IsEmpty())
        return;
    if (!NOTIFICA().confirm(contabilita::DOMANDA_ELIMINA_REGISTRAZIONE))
        return;
    m_logica.ELIMINA();
    CODICE_REGISTRAZIONE = m_logica.richiesta.CODICE_REGISTRAZIONE;
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::AnnullaClick()
{
    m_logica.ANNULLA();
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::done(int risultato)
{
    SCRIVI_LOG(QStringLiteral("FRM_REGISTRAZIONE"), QStringLiteral(".log"));
    QDialog::done(risultato);
}
