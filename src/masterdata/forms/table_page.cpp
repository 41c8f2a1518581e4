#include "masterdata/forms/table_page.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/lookup_combos.h"
#include "platform/dates/dates.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TablePage::TablePage(const DefinizionePagina &definizione, QWidget *parent)
    : QWidget(parent), m_pagina(new PaginaTabella(definizione, this)),
      m_modello(new db::DataSetModel(&m_pagina->Q_TABELLA, this)), m_griglia(new QTableView(this))
{
    setObjectName(QStringLiteral("TS_") + definizione.tabella);
    auto *layout = new QVBoxLayout(this);
    auto *navigatore = new QHBoxLayout;
    const std::pair<const char *, const char *> bottoni[] = {{"SB_SALVA", "&Salva"},
                                                             {"SB_ELIMINA", "&Elimina"},
                                                             {"SB_ANNULLA", "&Annulla"},
                                                             {"SB_NUOVO", "&Nuovo"}};
    QList<QPushButton *> pulsanti;
    for (const auto &[nome, testo] : bottoni) {
        auto *b = new QPushButton(QString::fromUtf8(testo), this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        navigatore->addWidget(b);
        pulsanti << b;
    }
    navigatore->addStretch();
    connect(pulsanti[0], &QPushButton::clicked, this, &TablePage::SB_SALVAClick);
    connect(pulsanti[1], &QPushButton::clicked, this, &TablePage::SB_ELIMINAClick);
    connect(pulsanti[2], &QPushButton::clicked, this, &TablePage::SB_ANNULLAClick);
    connect(pulsanti[3], &QPushButton::clicked, this, &TablePage::SB_NUOVOClick);
    layout->addLayout(navigatore);

    m_griglia->setObjectName(QStringLiteral("DBGrid_") + definizione.tabella);
    m_modello->setVisibleFields(definizione.colonneGriglia);
    m_griglia->setModel(m_modello);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_griglia, 1);
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                if (i.isValid() && !m_pagina->IN_MODIFICA()) {
                    m_pagina->Q_TABELLA.SetRecNo(i.row());
                    mostraRiga();
                }
            });

    auto *campi = new QFormLayout;
    for (const CampoPagina &c : definizione.campi) {
        QWidget *editore = nullptr;
        switch (c.tipo) {
        case CampoPagina::Tipo::Voci: {
            auto *combo = new QComboBox(this);
            combo->addItems(c.voci);
            connect(combo, &QComboBox::activated, this, [this] {
                if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                    ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
            });
            editore = combo;
            break;
        }
        case CampoPagina::Tipo::Codici: {
            auto *combo = new QComboBox(this);
            connect(combo, &QComboBox::activated, this, [this] {
                if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                    ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
            });
            editore = combo;
            break;
        }
        case CampoPagina::Tipo::Flag: {
            auto *spunta = new QCheckBox(this);
            connect(spunta, &QCheckBox::clicked, this, [this] {
                if (!m_caricamento && !m_pagina->IN_MODIFICA() && m_pagina->HA_RIGA())
                    ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
                applicaRegole();
            });
            editore = spunta;
            break;
        }
        case CampoPagina::Tipo::File: {
            auto *riquadro = new QWidget(this);
            auto *riga = new QHBoxLayout(riquadro);
            riga->setContentsMargins(0, 0, 0, 0);
            auto *edit = new QLineEdit(riquadro);
            edit->setObjectName(c.colonna + QStringLiteral("_FILE"));
            auto *sfoglia = new QPushButton(QStringLiteral("..."), riquadro);
            sfoglia->setObjectName(QStringLiteral("SB_") + c.colonna);
            sfoglia->setAutoDefault(false);
            riga->addWidget(edit, 1);
            riga->addWidget(sfoglia);
            connect(sfoglia, &QPushButton::clicked, this, [this, edit] {
                const QString file =
                    dialogs::openFileName(this, QStringLiteral("Seleziona il programma per la stampa"),
                                          QString(), QStringLiteral("Programmi (*.exe);;Tutti i file (*)"));
                if (file.isEmpty() || !m_pagina->HA_RIGA())
                    return;
                if (!m_pagina->IN_MODIFICA())
                    ESEGUI_PROTETTO([this] { m_pagina->Q_TABELLA.Edit(); });
                edit->setText(file);
            });
            editore = riquadro;
            break;
        }
        default: {
            auto *edit = new QLineEdit(this);
            edit->setReadOnly(c.solaLettura);
            editore = edit;
            break;
        }
        }
        editore->setObjectName(c.colonna);
        m_editori.insert(c.colonna, editore);
        campi->addRow(c.etichetta, editore);
    }
    layout->addLayout(campi);
    if (definizione.dettaglio) {
        m_dettaglio = new TablePage(*definizione.dettaglio, this);
        layout->addWidget(m_dettaglio, 1);
        connect(this, &TablePage::rigaCambiata, this, [this] {
            const bool riga = m_pagina->HA_RIGA() && m_pagina->Q_TABELLA.State() != db::DataSetState::Insert;
            m_dettaglio->PAGINA().CODICE_MASTER =
                riga ? m_pagina->Q_TABELLA.FieldByName(QStringLiteral("CODICE")).Value() : QVariant();
            m_dettaglio->MOSTRA_PAGINA();
        });
    }
    m_area = new QVBoxLayout;
    layout->addLayout(m_area);
}

void TablePage::applicaRegole()
{
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        if (c.disabilitatoDa.isEmpty())
            continue;
        auto *spunta = qobject_cast<QCheckBox *>(m_editori.value(c.disabilitatoDa));
        QWidget *w = m_editori.value(c.colonna);
        if (!spunta || !w)
            continue;
        w->setEnabled(!spunta->isChecked());
        if (spunta->isChecked() && m_pagina->IN_MODIFICA())
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->setText(QStringLiteral("0"));
    }
}

void TablePage::MOSTRA_PAGINA()
{
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi)
        if (c.tipo == CampoPagina::Tipo::Codici)
            riempiComboCodici(static_cast<QComboBox *>(m_editori.value(c.colonna)), c.sqlCodici, {},
                              c.voceVuota || !c.codiciTesto);
    ESEGUI_PROTETTO([this] { m_pagina->APRI(); });
    m_modello->setDataSet(&m_pagina->Q_TABELLA);
    if (m_pagina->HA_RIGA())
        m_griglia->setCurrentIndex(m_modello->index(0, 0));
    mostraRiga();
}

namespace
{

QLineEdit *editFile(QWidget *w)
{
    return w->findChild<QLineEdit *>();
}

} // namespace

void TablePage::mostraRiga()
{
    m_caricamento = true;
    const bool riga = m_pagina->HA_RIGA();
    db::Query &q = m_pagina->Q_TABELLA;
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        const QVariant v = riga && q.HasField(c.colonna) ? q.FieldByName(c.colonna).Value() : QVariant();
        QWidget *w = m_editori.value(c.colonna);
        switch (c.tipo) {
        case CampoPagina::Tipo::Voci:
            static_cast<QComboBox *>(w)->setCurrentIndex(v.isNull() ? -1 : v.toInt());
            break;
        case CampoPagina::Tipo::Codici: {
            auto *combo = static_cast<QComboBox *>(w);
            if (v.isNull()) {
                // a new row keeps the entry shown before
                if (q.State() != db::DataSetState::Insert)
                    combo->setCurrentIndex(c.codiciTesto ? -1 : 0);
            } else if (c.codiciTesto) {
                int trovata = -1;
                for (int i = 0; i < combo->count() && trovata < 0; ++i)
                    if (!combo->itemData(i).isNull() && combo->itemData(i).toString() == v.toString())
                        trovata = i;
                combo->setCurrentIndex(trovata);
            } else {
                selezionaCodiceCombo(combo, v.toInt());
            }
            break;
        }
        case CampoPagina::Tipo::Flag:
            static_cast<QCheckBox *>(w)->setChecked(v.toInt() != 0);
            break;
        case CampoPagina::Tipo::File:
            editFile(w)->setText(v.isNull() ? QString() : v.toString());
            break;
        case CampoPagina::Tipo::Data: {
            QString mostrata;
            if (!v.isNull() && !v.toString().trimmed().isEmpty())
                DateAnsiToChar(mostrata, v.toString(), 0);
            if (mostrata.trimmed() == QLatin1String("/  /"))
                mostrata.clear();
            static_cast<QLineEdit *>(w)->setText(mostrata);
            break;
        }
        default:
            static_cast<QLineEdit *>(w)->setText(v.isNull() ? QString() : v.toString());
            break;
        }
    }
    m_caricamento = false;
    applicaRegole();
    emit rigaCambiata();
}

QVariantMap TablePage::valori() const
{
    QVariantMap valori;
    for (const CampoPagina &c : m_pagina->DEFINIZIONE().campi) {
        if (c.solaLettura)
            continue;
        QWidget *w = m_editori.value(c.colonna);
        switch (c.tipo) {
        case CampoPagina::Tipo::Voci: {
            auto *combo = static_cast<QComboBox *>(w);
            const int i = combo->currentText().isEmpty() ? -1 : combo->currentIndex();
            valori.insert(c.colonna, i >= 0 ? QVariant(i) : (c.zeroSeVuoto ? QVariant(0) : QVariant()));
            break;
        }
        case CampoPagina::Tipo::Codici: {
            if (c.codiciTesto) {
                auto *combo = static_cast<QComboBox *>(w);
                // the empty entry stores an empty code
                if (combo->currentIndex() >= 0)
                    valori.insert(c.colonna, combo->currentData().isNull() ? QString()
                                                                           : combo->currentData().toString());
                break;
            }
            // no entry chosen: no code stored
            int codice = 0;
            if (codiceCombo(static_cast<QComboBox *>(w), codice))
                valori.insert(c.colonna, codice);
            break;
        }
        case CampoPagina::Tipo::Flag:
            valori.insert(c.colonna, static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0);
            break;
        case CampoPagina::Tipo::File:
            valori.insert(c.colonna, editFile(w)->text());
            break;
        case CampoPagina::Tipo::Data: {
            const QString t = static_cast<QLineEdit *>(w)->text();
            QString memorizzata;
            if (!t.trimmed().isEmpty())
                DateCharToAnsi(memorizzata, t);
            valori.insert(c.colonna, memorizzata.trimmed().isEmpty() ? QString() : memorizzata);
            break;
        }
        case CampoPagina::Tipo::Intero:
        case CampoPagina::Tipo::Decimale: {
            const QString t = static_cast<QLineEdit *>(w)->text().trimmed();
            valori.insert(c.colonna, t.isEmpty() ? QVariant() : QVariant(CONVERTI_IN_DECIMALE(t)));
            break;
        }
        default:
            valori.insert(c.colonna, static_cast<QLineEdit *>(w)->text());
        }
    }
    return valori;
}

void TablePage::SB_SALVAClick()
{
    ESEGUI_PROTETTO([this] { m_pagina->SALVA(valori()); });
    mostraRiga();
}

void TablePage::SB_ELIMINAClick()
{
    ESEGUI_PROTETTO([this] { m_pagina->ELIMINA(); });
    mostraRiga();
}

void TablePage::SB_ANNULLAClick()
{
    m_pagina->ANNULLA();
    mostraRiga();
}

void TablePage::SB_NUOVOClick()
{
    ESEGUI_PROTETTO([this] { m_pagina->NUOVO(); });
    mostraRiga();
}
