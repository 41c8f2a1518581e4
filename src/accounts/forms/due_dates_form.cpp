#include "accounts/forms/due_dates_form.h"

#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/shell/info_panels.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/date_fields.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "platform/db/dataset_model.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// Rows whose FLAG_STATO is 1 are painted light yellow with a red font.
class ColoriScadenze : public QIdentityProxyModel
{
  public:
    ColoriScadenze(db::DataSetModel *sorgente, QObject *padre)
        : QIdentityProxyModel(padre), m_sorgente(sorgente)
    {
        setSourceModel(sorgente);
    }
    QVariant data(const QModelIndex &indice, int ruolo) const override
    {
        if ((ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole) && m_sorgente->dataSet()) {
            db::DataSet *ds = m_sorgente->dataSet();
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
    : QDialog(parent), m_modello(new db::DataSetModel(nullptr, this))
{
    setObjectName(QStringLiteral("FRM_SCHEDA_004"));
    setWindowTitle(QStringLiteral("Scadenze"));
    auto *v = new QVBoxLayout(this);
    m_pannello = new QWidget(this);
    m_pannello->setObjectName(QStringLiteral("PANNELLO_ANAGRAFICA"));
    m_pannello->setMinimumHeight(60);
    v->addWidget(m_pannello);
    m_intestazione = new QLabel(this);
    m_intestazione->setObjectName(QStringLiteral("L_DESCRIZIONE"));
    v->addWidget(m_intestazione);
    m_vuoto = new QLabel(contabilita::MSG_NESSUNA_SCADENZA, this);
    m_vuoto->setObjectName(QStringLiteral("L_NESSUNA_SCADENZA"));
    m_vuoto->setAlignment(Qt::AlignCenter);
    v->addWidget(m_vuoto);

    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBGrid1"));
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_modello->setVisibleFields({QStringLiteral("ORDINE"), QStringLiteral("DM_SCADENZA"),
                                 QStringLiteral("D_IMPORTO"), QStringLiteral("ST_STATO"),
                                 QStringLiteral("ST_PRESENTATO"), QStringLiteral("NOTA")});
    m_modello->setHeader(QStringLiteral("ORDINE"), QStringLiteral("Rata"));
    m_modello->setHeader(QStringLiteral("DM_SCADENZA"), QStringLiteral("Scadenza"));
    m_modello->setHeader(QStringLiteral("D_IMPORTO"), QStringLiteral("Importo"));
    m_modello->setHeader(QStringLiteral("ST_STATO"), QStringLiteral("Pagata"));
    m_modello->setHeader(QStringLiteral("ST_PRESENTATO"), QStringLiteral("Presentata"));
    m_modello->setHeader(QStringLiteral("NOTA"), QStringLiteral("Nota"));
    m_griglia->setModel(new ColoriScadenze(m_modello, this));
    v->addWidget(m_griglia, 1);

    m_riga = new QWidget(this);
    m_riga->setObjectName(QStringLiteral("PANNELLO_RIGA"));
    auto *f = new QFormLayout(m_riga);
    m_data = CAMPO_DATA(m_riga, QStringLiteral("E_DM_SCADENZA"));
    f->addRow(QStringLiteral("Scadenza :"), m_data);
    m_importo = new QLineEdit(m_riga);
    m_importo->setObjectName(QStringLiteral("E_IMPORTO"));
    preparaCampoDecimale(m_importo, QStringLiteral("Importo :"));
    f->addRow(QStringLiteral("Importo :"), m_importo);
    m_pagata = new QCheckBox(QStringLiteral("Pagata"), m_riga);
    m_pagata->setObjectName(QStringLiteral("CK_STATO"));
    m_presentata = new QCheckBox(QStringLiteral("Presentata in banca"), m_riga);
    m_presentata->setObjectName(QStringLiteral("CK_FLAG_PRESENTATO"));
    auto *flag = new QHBoxLayout;
    flag->addWidget(m_pagata);
    flag->addWidget(m_presentata);
    f->addRow(QString(), flag);
    m_tipo = new QComboBox(m_riga);
    m_tipo->setObjectName(QStringLiteral("CB_TIPOSCADENZA"));
    f->addRow(QStringLiteral("Tipo scadenza :"), m_tipo);
    m_nota = new QLineEdit(m_riga);
    m_nota->setObjectName(QStringLiteral("E_NOTA"));
    f->addRow(QStringLiteral("Nota :"), m_nota);
    v->addWidget(m_riga);

    v->addLayout(BARRA_COMANDI(
        this, {{QStringLiteral("SB_SALVA"), QStringLiteral("&Salva"), [this] { SalvaClick(); }},
               {QStringLiteral("SB_NUOVO"), QStringLiteral("&Nuovo"), [this] { NuovoClick(); }},
               {QStringLiteral("SB_ELIMINA"), QStringLiteral("&Elimina"), [this] { EliminaClick(); }},
               {QStringLiteral("SB_ANNULLA"), QStringLiteral("&Annulla"), [this] { AnnullaClick(); }}}));

    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_SCADENZIARIO_TIPO"), QString(), QString(),
                            QStringLiteral("CODICE, TIPO_SCADENZA"), QString(),
                            QStringLiteral("TIPO_SCADENZA"), m_tipo, true, false);
    resize(700, 520);
}

void TFRM_SCHEDA_004::CARICA_SCADENZE()
{
    m_scadenze.CODICE_SCHEDA_SCADENZE = CODICE_SCHEDA_SCADENZE;
    m_scadenze.ANAGRAFICA_SCADENZE = ANAGRAFICA_SCADENZE;
    m_scadenze.DAREAVERE_SCADENZE = DAREAVERE_SCADENZE;
    m_scadenze.DITTA_SCADENZE = DITTA_SCADENZE;
    m_scadenze.TABELLA_SCADENZE = TABELLA_SCADENZE;
    m_scadenze.DATA_SCADENZE = DATA_SCADENZE;
    m_scadenze.CARICA_SCADENZE();
    m_modello->setDataSet(&m_scadenze.Q_SCADENZE);
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (!i.isValid() || i.row() == m_scadenze.Q_SCADENZE.RecNo())
                    return;
                m_scadenze.ANNULLA();
                m_scadenze.Q_SCADENZE.SetRecNo(i.row());
                mostraRiga();
            });
    SCH_ANAGRAFICA anagrafica;
    INIZIALIZZA_SCH_ANAGRAFICA(anagrafica);
    CREA_PANNELLO_ANAGRAFICA(m_scadenze.ANAGRAFICA_SCHEDA, m_pannello, anagrafica);
    m_intestazione->setText(m_scadenze.DESCRIZIONE);
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::mostraGriglia()
{
    const bool righe = m_scadenze.IN_MODIFICA() || !m_scadenze.Q_SCADENZE.IsEmpty();
    m_griglia->setVisible(righe);
    m_intestazione->setVisible(righe);
    m_riga->setVisible(righe);
    m_vuoto->setVisible(!righe);
}

void TFRM_SCHEDA_004::selezionaCorrente()
{
    const int r = m_scadenze.Q_SCADENZE.RecNo();
    if (r >= 0 && r < m_modello->rowCount())
        m_griglia->setCurrentIndex(m_griglia->model()->index(r, 0));
}

void TFRM_SCHEDA_004::mostraRiga()
{
    db::Query &q = m_scadenze.Q_SCADENZE;
    if (!m_scadenze.IN_MODIFICA() && q.IsEmpty())
        return;
    const QDate data = q.FieldByName(QStringLiteral("DM_SCADENZA")).AsDate();
    m_data->setDate(data.isValid() ? data : QDate::currentDate());
    mostraCampo(m_importo, q.FieldByName(QStringLiteral("IMPORTO")).Value(), 2, 2);
    m_pagata->setChecked(q.FieldByName(QStringLiteral("STATO")).AsBoolean());
    m_presentata->setChecked(q.FieldByName(QStringLiteral("FLAG_PRESENTATO")).AsBoolean());
    const int t = m_tipo->findData(
        QString::number(q.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).AsInteger()), RUOLO_CODICE);
    m_tipo->setCurrentIndex(t < 0 ? 0 : t);
    m_nota->setText(q.FieldByName(QStringLiteral("NOTA")).AsString());
}

void TFRM_SCHEDA_004::NuovoClick()
{
    m_scadenze.NUOVA();
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
    m_data->setFocus();
}

void TFRM_SCHEDA_004::SalvaClick()
{
    if (!m_scadenze.IN_MODIFICA() && m_scadenze.Q_SCADENZE.IsEmpty())
        return;
    QVariantMap valori;
    valori.insert(QStringLiteral("DM_SCADENZA"), QDateTime(m_data->date(), QTime(0, 0)));
    valori.insert(QStringLiteral("IMPORTO"), leggiCampoVariant(m_importo));
    valori.insert(QStringLiteral("STATO"), m_pagata->isChecked() ? 1 : 0);
    valori.insert(QStringLiteral("FLAG_PRESENTATO"), m_presentata->isChecked() ? 1 : 0);
    valori.insert(QStringLiteral("COD_TIPOSCADENZA"),
                  m_tipo->currentText().isEmpty() ? 0 : m_tipo->currentData(RUOLO_CODICE).toInt());
    valori.insert(QStringLiteral("NOTA"), m_nota->text());
    m_scadenze.SALVA(valori);
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::EliminaClick()
{
    m_scadenze.ELIMINA();
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::AnnullaClick()
{
    m_scadenze.ANNULLA();
    mostraGriglia();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_SCHEDA_004::done(int risultato)
{
    m_scadenze.ANNULLA();
    QDialog::done(risultato);
}
