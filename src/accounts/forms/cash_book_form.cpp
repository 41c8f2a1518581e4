#include "accounts/forms/cash_book_form.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

template <class W> W *campo(QWidget *padre, QFormLayout *form, const QString &nome, const QString &etichetta)
{
    auto *w = new W(padre);
    w->setObjectName(nome);
    form->addRow(etichetta, w);
    return w;
}

} // namespace

TFRM_REGISTRAZIONE::TFRM_REGISTRAZIONE(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_REGISTRAZIONE"));
    setWindowTitle(QStringLiteral("Registrazione in Prima Nota"));
    auto *v = new QVBoxLayout(this);
    m_messaggio = new QLabel(contabilita::MSG_REGISTRAZIONE_CANCELLATA, this);
    m_messaggio->setObjectName(QStringLiteral("PANNELLO_MESSAGGIO"));
    m_messaggio->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_messaggio->hide();
    v->addWidget(m_messaggio);
    m_scheda = new QLabel(this);
    m_scheda->setObjectName(QStringLiteral("L_SCHEDA"));
    v->addWidget(m_scheda);

    m_pannello = new QWidget(this);
    m_pannello->setObjectName(QStringLiteral("PANNELLO_DATI"));
    auto *f = new QFormLayout(m_pannello);
    m_centroCosto = campo<QComboBox>(m_pannello, f, QStringLiteral("CB_CENTROCOSTO"),
                                     QStringLiteral("Conto di riferimento : "));
    m_conto = campo<QComboBox>(m_pannello, f, QStringLiteral("CB_CONTO"), QStringLiteral("Conto :"));
    m_descrizione =
        campo<QLineEdit>(m_pannello, f, QStringLiteral("E_DESCRIZIONE"), QStringLiteral("Descrizione :"));
    m_imponibile = campo<QLineEdit>(m_pannello, f, QStringLiteral("E_IMPONIBILE"),
                                    QStringLiteral("Importo Imponibile :"));
    m_iva = campo<QLineEdit>(m_pannello, f, QStringLiteral("E_IVA"), QStringLiteral("Importo Iva :"));
    m_data = campo<QDateEdit>(m_pannello, f, QStringLiteral("E_DATA"), QStringLiteral("Data :"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    m_fattura =
        campo<QLineEdit>(m_pannello, f, QStringLiteral("E_N_FATTURA"), QStringLiteral("N. fattura :"));
    m_assegno =
        campo<QLineEdit>(m_pannello, f, QStringLiteral("E_N_ASSEGNO"), QStringLiteral("N. assegno :"));
    preparaCampoDecimale(m_imponibile, QStringLiteral("Importo Imponibile :"));
    preparaCampoDecimale(m_iva, QStringLiteral("Importo Iva :"));
    v->addWidget(m_pannello);

    m_comandi = new QWidget(this);
    auto *h = new QHBoxLayout(m_comandi);
    BOTTONE_COMANDO(m_comandi, h, QStringLiteral("SB_NUOVA"), QStringLiteral("&Nuova"),
                    [this] { NuovaClick(); });
    BOTTONE_COMANDO(m_comandi, h, QStringLiteral("SB_SALVA"), QStringLiteral("&Salva"),
                    [this] { SalvaClick(); });
    BOTTONE_COMANDO(m_comandi, h, QStringLiteral("SB_ELIMINA"), QStringLiteral("&Elimina"),
                    [this] { EliminaClick(); });
    BOTTONE_COMANDO(m_comandi, h, QStringLiteral("SB_ANNULLA"), QStringLiteral("&Annulla"),
                    [this] { AnnullaClick(); });
    v->addWidget(m_comandi);
    v->addWidget(BOTTONE_CHIUDI(this), 0, Qt::AlignRight);

    // both start on the empty item: a new entry has no cost centre and no account until picked
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CENTRICOSTO"), QString(), QString(),
                            QStringLiteral("CODICE, CENTRO_COSTO"), QStringLiteral("WHERE VOCE=-1"),
                            QStringLiteral("CENTRO_COSTO"), m_centroCosto, true, false);
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CONTI"), QString(), QString(),
                            QStringLiteral("CODICE, DESCR_CONTO"), QString(), QStringLiteral("CODICE"),
                            m_conto, true, false);
    m_centroCosto->setCurrentIndex(0);
    m_conto->setCurrentIndex(0);
    connect(m_centroCosto, &QComboBox::activated, this, [this] {
        if (!m_logica.IN_MODIFICA() && !m_logica.Q_MOVIMENTI.IsEmpty())
            m_logica.Q_MOVIMENTI.Edit();
    });
    resize(520, 360);
}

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
    m_scheda->setText(QStringLiteral("Scheda contabile n° %1").arg(CODICE_SCHEDA_CONTABILE));
    const auto esito = m_logica.APRI();
    CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
    if (esito == contabilita::RegistrazionePrimaNota::Esito::Cancellata) {
        m_messaggio->show();
        m_pannello->hide();
        m_comandi->hide();
        return;
    }
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::mostraRegistrazione()
{
    db::Query &q = m_logica.Q_MOVIMENTI;
    const bool riga = m_logica.IN_MODIFICA() || !q.IsEmpty();
    m_pannello->setEnabled(riga);
    if (!riga)
        return;
    m_descrizione->setText(q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
    mostraCampo(m_imponibile, q.FieldByName(QStringLiteral("IMPORTO_IMPONIBILE")).Value(), 2, 2, true);
    mostraCampo(m_iva, q.FieldByName(QStringLiteral("IMPORTO_IVA")).Value(), 2, 2, true);
    const QDate data = q.FieldByName(QStringLiteral("MOV_DATA")).AsDate();
    m_data->setDate(data.isValid() ? data : QDate::currentDate());
    m_fattura->setText(q.FieldByName(QStringLiteral("N_FATTURA")).AsString());
    m_assegno->setText(q.FieldByName(QStringLiteral("N_ASSEGNO")).AsString());
    const QString costo = q.FieldByName(QStringLiteral("COD_COSTO")).AsString();
    const int ic = m_centroCosto->findData(costo, RUOLO_CODICE);
    m_centroCosto->setCurrentIndex(costo.isEmpty() || ic < 0 ? 0 : ic);
    const int conto = q.FieldByName(QStringLiteral("COD_CONTO")).AsInteger();
    const int ik = m_conto->findData(QString::number(conto), RUOLO_CODICE);
    m_conto->setCurrentIndex(conto == 0 || ik < 0 ? 0 : ik);
}

void TFRM_REGISTRAZIONE::NuovaClick()
{
    m_logica.NUOVA(m_centroCosto->currentText().isEmpty()
                       ? QString()
                       : m_centroCosto->currentData(RUOLO_CODICE).toString(),
                   m_conto->currentText().isEmpty() ? 0 : m_conto->currentData(RUOLO_CODICE).toInt());
    mostraRegistrazione();
}

void TFRM_REGISTRAZIONE::SalvaClick()
{
    QVariantMap valori;
    valori.insert(QStringLiteral("DESCRIZIONE"), m_descrizione->text());
    valori.insert(QStringLiteral("IMPORTO_IMPONIBILE"), leggiCampoVariant(m_imponibile));
    valori.insert(QStringLiteral("IMPORTO_IVA"), leggiCampoVariant(m_iva));
    valori.insert(QStringLiteral("MOV_DATA"), QDateTime(m_data->date(), QTime(0, 0)));
    valori.insert(QStringLiteral("N_FATTURA"), m_fattura->text());
    valori.insert(QStringLiteral("N_ASSEGNO"), m_assegno->text());
    if (!m_centroCosto->currentText().isEmpty())
        valori.insert(QStringLiteral("COD_COSTO"), m_centroCosto->currentData(RUOLO_CODICE).toString());
    if (!m_conto->currentText().isEmpty())
        valori.insert(QStringLiteral("COD_CONTO"), m_conto->currentData(RUOLO_CODICE).toInt());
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
