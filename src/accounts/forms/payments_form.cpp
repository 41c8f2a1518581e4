#include "accounts/forms/payments_form.h"

#include "core/data/archive.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/command_buttons.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/protected_command.h"
#include "platform/db/dataset_model.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFRM_REGISTRA_PAGAMENTI::TFRM_REGISTRA_PAGAMENTI(QWidget *parent)
    : QDialog(parent), m_modello(new db::DataSetModel(nullptr, this))
{
    setObjectName(QStringLiteral("FRM_REGISTRA_PAGAMENTI"));
    setWindowTitle(QStringLiteral("Registrazione Pagamenti"));
    INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA_PAGAMENTI);
    auto *v = new QVBoxLayout(this);
    m_anagrafica = new QLabel(this);
    m_anagrafica->setObjectName(QStringLiteral("L_ANAGRAFICA"));
    v->addWidget(m_anagrafica);

    auto *h = new QHBoxLayout;
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("GRIGLIA_PAGAMENTI"));
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_modello->setVisibleFields({QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("IMPORTO")});
    m_modello->setHeader(QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("Data"));
    m_modello->setHeader(QStringLiteral("IMPORTO"), QStringLiteral("Importo"));
    m_griglia->setModel(m_modello);
    h->addWidget(m_griglia, 1);

    auto *f = new QFormLayout;
    m_importo = new QLineEdit(this);
    m_importo->setObjectName(QStringLiteral("E_IMPORTO"));
    preparaCampoDecimale(m_importo, QStringLiteral("Importo :"));
    f->addRow(QStringLiteral("Importo :"), m_importo);
    m_data = new QDateTimeEdit(this);
    m_data->setObjectName(QStringLiteral("E_DATA_PAGAMENTO"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    f->addRow(QStringLiteral("Data registrazione :"), m_data);
    m_iban = new QLineEdit(this);
    m_iban->setObjectName(QStringLiteral("E_IBAN"));
    f->addRow(QStringLiteral("IBAN :"), m_iban);
    m_pagamento = new QComboBox(this);
    m_pagamento->setObjectName(QStringLiteral("CB_PAGAMENTO"));
    f->addRow(QStringLiteral("Tipo pagamento :"), m_pagamento);
    m_assegno = new QLineEdit(this);
    m_assegno->setObjectName(QStringLiteral("E_N_ASSEGNO"));
    f->addRow(QStringLiteral("N. Assegno :"), m_assegno);
    h->addLayout(f, 1);
    v->addLayout(h);

    v->addLayout(BARRA_COMANDI(
        this, {{QStringLiteral("SB_NUOVA"), QStringLiteral("&Nuova"), [this] { NuovaClick(); }},
               {QStringLiteral("SB_SALVA"), QStringLiteral("&Salva"), [this] { SalvaClick(); }},
               {QStringLiteral("SB_ELIMINA"), QStringLiteral("&Elimina"), [this] { EliminaClick(); }},
               {QStringLiteral("SB_ANNULLA"), QStringLiteral("&Annulla"), [this] { AnnullaClick(); }}}));

    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_PAGAMENTI"), QString(), QString(),
                            QStringLiteral("CODICE, PAGA_DESCR"), QString(), QStringLiteral("PAGA_DESCR"),
                            m_pagamento, true, false);
    resize(640, 340);
}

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
    m_registro.SCHEDA_PAGAMENTI = SCHEDA_PAGAMENTI;
    m_registro.TABELLA_PAGAMENTI = TABELLA_PAGAMENTI;
    m_registro.APRI();
    m_modello->setDataSet(&m_registro.Q_PAGAMENTI);
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (!i.isValid() || i.row() == m_registro.Q_PAGAMENTI.RecNo())
                    return;
                m_registro.ANNULLA();
                m_registro.Q_PAGAMENTI.SetRecNo(i.row());
                mostraRiga();
            });
    m_anagrafica->setText(QStringLiteral("[") + ANAGRAFICA_PAGAMENTI.COD_TIPO + QStringLiteral("] ") +
                          ANAGRAFICA_PAGAMENTI.NOMINATIVO);
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::selezionaCorrente()
{
    const int r = m_registro.Q_PAGAMENTI.RecNo();
    if (r >= 0 && r < m_modello->rowCount())
        m_griglia->setCurrentIndex(m_modello->index(r, 0));
}

void TFRM_REGISTRA_PAGAMENTI::mostraRiga()
{
    db::Query &q = m_registro.Q_PAGAMENTI;
    const bool riga = m_registro.IN_MODIFICA() || !q.IsEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{m_importo, m_data, m_iban, m_pagamento, m_assegno})
        w->setEnabled(riga);
    if (!riga)
        return;
    mostraCampo(m_importo, q.FieldByName(QStringLiteral("IMPORTO")).Value(), 2, 2);
    m_data->setDateTime(q.FieldByName(QStringLiteral("DATA_PAGAMENTO")).AsDateTime());
    m_iban->setText(q.FieldByName(QStringLiteral("IBAN")).AsString());
    const int i = m_pagamento->findData(
        QString::number(q.FieldByName(QStringLiteral("COD_PAGAMENTO")).AsInteger()), RUOLO_CODICE);
    m_pagamento->setCurrentIndex(i < 0 ? 0 : i);
    m_assegno->setText(q.FieldByName(QStringLiteral("N_ASSEGNO")).AsString());
}

void TFRM_REGISTRA_PAGAMENTI::NuovaClick()
{
    m_registro.NUOVA();
    selezionaCorrente();
    mostraRiga();
    m_importo->setFocus();
}

void TFRM_REGISTRA_PAGAMENTI::SalvaClick()
{
    QVariantMap valori;
    valori.insert(QStringLiteral("IMPORTO"), leggiCampoVariant(m_importo));
    valori.insert(QStringLiteral("DATA_PAGAMENTO"), m_data->dateTime());
    valori.insert(QStringLiteral("IBAN"), m_iban->text());
    valori.insert(QStringLiteral("COD_PAGAMENTO"),
                  m_pagamento->currentText().isEmpty()
                      ? QVariant()
                      : QVariant(m_pagamento->currentData(RUOLO_CODICE).toInt()));
    valori.insert(QStringLiteral("N_ASSEGNO"), m_assegno->text());
    m_registro.SALVA(valori);
    selezionaCorrente();
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::EliminaClick()
{
    m_registro.ELIMINA();
    selezionaCorrente();
    mostraRiga();
}

void TFRM_REGISTRA_PAGAMENTI::AnnullaClick()
{
    m_registro.ANNULLA();
    selezionaCorrente();
    mostraRiga();
}
