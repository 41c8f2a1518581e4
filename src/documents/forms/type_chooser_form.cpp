/*
 * Lets the user pick which document type to create for the current account, then opens the
 * matching editor. APRI_SELEZIONE_DOCUMENTO sets TIPO_ANAGRAFICA and RAGSOC and calls
 * CARICA_TIPI_DOCUMENTO before exec. After the modal run it switches on editore. Confirming maps
 * the chosen type to an editor; the other button leaves editore at Nessuno, and so does closing
 * without confirming, so nothing opens.
 */
#include "documents/forms/type_chooser_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/records/records.h"
#include "core/services/sound_cues.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "documents/forms/commission_invoice_form.h"
#include "documents/forms/deferred_invoice_form.h"
#include "documents/forms/document_editor_form.h"
#include "ui_type_chooser_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

using documenti::TipoDocumentoScelta;

TFRM_SELEZIONEDOC::TFRM_SELEZIONEDOC(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SELEZIONEDOC>())
{
    ui->setupUi(this);
    SCRIVI_LOG(QStringLiteral("[U_SELEZIONEDOC] Identificazione n° protocolli documenti. "),
               QStringLiteral(".log"));
    using Col = griglia::Colonna<TipoDocumentoScelta>;
    // The second column is right-aligned; the empty braces keep the Colonna members between the
    // value function and the alignment at their defaults.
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
    ui->DBG_ELDOC->setModel(&m_modello);
    ui->DBG_ELDOC->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->DBG_ELDOC->setColumnWidth(1, 90);
    ui->DBG_ELDOC->installEventFilter(this);
    // Every move of the current row plays a cue, and confirming plays another.
    connect(ui->DBG_ELDOC->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [] { EMETTI_SUONO(1); });
    connect(ui->DBG_ELDOC, &QTableView::doubleClicked, this, &TFRM_SELEZIONEDOC::BottoneConfermaClick);
    connect(ui->BottoneConferma, &QPushButton::clicked, this, &TFRM_SELEZIONEDOC::BottoneConfermaClick);
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, &TFRM_SELEZIONEDOC::abcPicSpeedBtn1Click);
}

TFRM_SELEZIONEDOC::~TFRM_SELEZIONEDOC() = default;

void TFRM_SELEZIONEDOC::CARICA_TIPI_DOCUMENTO()
{
    CursoreAttesa attesa;
    m_modello.caricaRighe(documenti::CARICA_TIPI_DOCUMENTO(TIPO_ANAGRAFICA));
    // The labels and the first row are set only when some type is available; with none, the labels
    // keep the text setupUi gave them.
    if (!m_modello.righe().isEmpty()) {
        ui->Label1->setText(TIPO_ANAGRAFICA == QLatin1String("C")
                                ? QStringLiteral("Esecuzione del documento su un 'CLIENTE' ")
                                : QStringLiteral("Esecuzione del documento su un 'FORNITORE' "));
        ui->Label2->setText(RAGSOC);
        ui->DBG_ELDOC->setCurrentIndex(m_modello.index(0, 0));
    }
    TESTO_AIUTO = QStringLiteral("[Su-Giù]:Movimenti; [Invio] : Selezione del documento");
}

void TFRM_SELEZIONEDOC::BottoneConfermaClick()
{
    EMETTI_SUONO(2);
    const int r = ui->DBG_ELDOC->currentIndex().row();
    // With no current row, scelto and editore keep their earlier values (Nessuno by default), yet
    // the dialog still accepts.
    if (r >= 0 && r < m_modello.righe().size()) {
        scelto = m_modello.riga(r);
        editore = documenti::editoreDelTipo(scelto.CODICE, scelto.COD_SINT);
    }
    hide();
    accept();
}

void TFRM_SELEZIONEDOC::abcPicSpeedBtn1Click()
{
    // Reset explicitly, so cancelling opens nothing even if a type was confirmed before.
    editore = documenti::EditoreDocumento::Nessuno;
    reject();
}

bool TFRM_SELEZIONEDOC::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->DBG_ELDOC && evento->type() == QEvent::KeyPress) {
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
    // The account is copied before the modal run, so the editor opens for the account that was
    // current when the chooser started.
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
        // The editor was never shown, so WA_DeleteOnClose would never delete it; when it cannot
        // open the new document it is deleted here.
        if (!f->APRI_DOCUMENTO(0)) {
            delete f;
            return;
        }
        MOSTRA_FIGLIA(f);
        break;
    }
    case documenti::EditoreDocumento::Provvigioni:
        APRI_FATTURA_PROVVIGIONI();
        break;
    case documenti::EditoreDocumento::Differita:
        // The deferred invoice window receives the code of the chosen type.
        APRI_FATTURA_DIFFERITA_FINESTRA(scelta.scelto.CODICE);
        break;
    case documenti::EditoreDocumento::Nessuno:
        break;
    }
}
