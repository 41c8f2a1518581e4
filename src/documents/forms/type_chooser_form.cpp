#include "documents/forms/type_chooser_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/records/records.h"
#include "core/services/sound_cues.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "documents/forms/document_editor_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using documenti::TipoDocumentoScelta;

std::function<void(int tipo)> APRI_FATTURA_DIFFERITA_NUOVA;
std::function<void()> APRI_FATTURA_PROVVIGIONI_NUOVA;

TFRM_SELEZIONEDOC::TFRM_SELEZIONEDOC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_SELEZIONEDOC"));
    setWindowTitle(QStringLiteral("Selezione del Documento da eseguire"));
    SCRIVI_LOG(QStringLiteral("[U_SELEZIONEDOC] Identificazione n° protocolli documenti. "),
               QStringLiteral(".log"));
    auto *layout = new QVBoxLayout(this);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    QFont grassetto = m_label2->font();
    grassetto.setBold(true);
    m_label2->setFont(grassetto);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);

    using Col = griglia::Colonna<TipoDocumentoScelta>;
    m_modello.impostaColonne({
        Col{QStringLiteral("Documento"), griglia::Tipo::Testo,
            [](const TipoDocumentoScelta &t) { return QVariant(t.DOCUMENTO); }},
        Col{QStringLiteral("Numero"),
            griglia::Tipo::Testo,
            [](const TipoDocumentoScelta &t) { return QVariant(t.NUMERO); },
            {},
            {},
            0,
            Qt::AlignRight | Qt::AlignVCenter},
    });
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBG_ELDOC"));
    m_griglia->setModel(&m_modello);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_griglia->setColumnWidth(1, 90);
    m_griglia->installEventFilter(this);
    connect(m_griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [] { EMETTI_SUONO(1); });
    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_SELEZIONEDOC::BottoneConfermaClick);
    layout->addWidget(m_griglia);

    auto *bottoni = new QHBoxLayout;
    auto *conferma = new QPushButton(QStringLiteral("&Conferma"), this);
    conferma->setObjectName(QStringLiteral("BottoneConferma"));
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("abcPicSpeedBtn1"));
    bottoni->addStretch();
    bottoni->addWidget(conferma);
    bottoni->addWidget(annulla);
    layout->addLayout(bottoni);
    connect(conferma, &QPushButton::clicked, this, &TFRM_SELEZIONEDOC::BottoneConfermaClick);
    connect(annulla, &QPushButton::clicked, this, &TFRM_SELEZIONEDOC::abcPicSpeedBtn1Click);
    resize(420, 420);
}

void TFRM_SELEZIONEDOC::CARICA_TIPI_DOCUMENTO()
{
    CursoreAttesa attesa;
    m_modello.caricaRighe(documenti::CARICA_TIPI_DOCUMENTO(TIPO_ANAGRAFICA));
    if (!m_modello.righe().isEmpty()) {
        m_label1->setText(TIPO_ANAGRAFICA == QLatin1String("C")
                              ? QStringLiteral("Esecuzione del documento su un 'CLIENTE' ")
                              : QStringLiteral("Esecuzione del documento su un 'FORNITORE' "));
        m_label2->setText(RAGSOC);
        m_griglia->setCurrentIndex(m_modello.index(0, 0));
    }
    TESTO_AIUTO = QStringLiteral("[Su-Giù]:Movimenti; [Invio] : Selezione del documento");
}

void TFRM_SELEZIONEDOC::BottoneConfermaClick()
{
    EMETTI_SUONO(2);
    const int r = m_griglia->currentIndex().row();
    if (r >= 0 && r < m_modello.righe().size()) {
        scelto = m_modello.riga(r);
        editore = documenti::editoreDelTipo(scelto.CODICE, scelto.COD_SINT);
    }
    hide();
    accept();
}

void TFRM_SELEZIONEDOC::abcPicSpeedBtn1Click()
{
    editore = documenti::EditoreDocumento::Nessuno;
    reject();
}

bool TFRM_SELEZIONEDOC::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_griglia && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_F8) {
            BottoneConfermaClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void APRI_SELEZIONE_DOCUMENTO()
{
    const SCH_ANAGRAFICA anagrafica = ANAGRAFICA_CORRENTE;
    TFRM_SELEZIONEDOC scelta(QApplication::activeWindow());
    scelta.TIPO_ANAGRAFICA = anagrafica.COD_TIPO.trimmed().toUpper();
    scelta.RAGSOC = anagrafica.RAGSOC;
    scelta.CARICA_TIPI_DOCUMENTO();
    scelta.exec();
    switch (scelta.editore) {
    case documenti::EditoreDocumento::Generale: {
        auto *f = new TFRM_001_DOCUMENTO(anagrafica.CODICE);
        f->FLAG_MODIFICA = 0;
        f->COD_SINT = scelta.scelto.COD_SINT;
        f->TIPO_DOCUMENTO = scelta.scelto.CODICE;
        f->setAttribute(Qt::WA_DeleteOnClose, true);
        if (!f->APRI_DOCUMENTO(0)) {
            delete f;
            return;
        }
        MOSTRA_FIGLIA(f);
        break;
    }
    case documenti::EditoreDocumento::Provvigioni:
        if (APRI_FATTURA_PROVVIGIONI_NUOVA)
            APRI_FATTURA_PROVVIGIONI_NUOVA();
        break;
    case documenti::EditoreDocumento::Differita:
        if (APRI_FATTURA_DIFFERITA_NUOVA)
            APRI_FATTURA_DIFFERITA_NUOVA(scelta.scelto.CODICE);
        break;
    case documenti::EditoreDocumento::Nessuno:
        break;
    }
}
