/*
 * Adds one row to the lookup table picked by TIPO_TABELLA_AGGIUNTA, which is read when the dialog
 * is built and again on save. The code is computed at construction and shown; save inserts it with
 * the typed description and closes, or shows the error and stays open.
 */
#include "masterdata/forms/lookup_add.h"
#include "ui_lookup_add.h"

#include "core/base/notifier.h"
#include "masterdata/lookup_add.h"

TFRM_ADDTABELLA::TFRM_ADDTABELLA(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ADDTABELLA>())
{
    ui->setupUi(this);
    connect(ui->BT_SALVA, &QPushButton::clicked, this, &TFRM_ADDTABELLA::BT_SALVAClick);
    connect(ui->BT_ANNULLA, &QPushButton::clicked, this, &TFRM_ADDTABELLA::BT_ANNULLAClick);
    const auto tabella = TABELLA_DEL_TIPO(TIPO_TABELLA_AGGIUNTA);
    const QString parola = tabella ? tabella->parola : QString();
    setWindowTitle(QStringLiteral("Inserimento nuova ") + parola);
    ui->L_TESTO1->setText(QStringLiteral("Assegnare alla nuova ") + parola + QStringLiteral(" un nome"));
    // No table for the kind leaves the code at 0.
    if (tabella)
        m_codice = CODICE_NUOVA_RIGA(*tabella);
    ui->L_CODICE->setText(QString::number(m_codice));
    ui->E_DESCRIZIONE->setFocus();
}

TFRM_ADDTABELLA::~TFRM_ADDTABELLA() = default;

void TFRM_ADDTABELLA::BT_SALVAClick()
{
    const auto tabella = TABELLA_DEL_TIPO(TIPO_TABELLA_AGGIUNTA);
    const QString descrizione = ui->E_DESCRIZIONE->text();
    // Empty description or no table: nothing happens.
    if (!tabella || descrizione.isEmpty())
        return;
    QString errore;
    if (!INSERISCI_RIGA_TABELLA(*tabella, m_codice, descrizione, errore)) {
        NOTIFICA().error(QStringLiteral("Riga non inserita: ") + errore);
        return;
    }
    accept();
}

void TFRM_ADDTABELLA::BT_ANNULLAClick()
{
    reject();
}
