/*
 * Dialog that splits a party's documents into a left list of unlinked ones and a right list of
 * linked ones, both held in the CollegamentoDocumenti logic object. The widgets only mirror its
 * sinistra and destra lists, through mostraListe, after each change. The caller sets
 * COD_DOCUMENTO, TIPO_DOCUMENTO and, in mode 1, contabilizza, then calls
 * CARICA_DOCUMENTI_DA_COLLEGARE before showing the dialog. Buttons, double clicks and Enter move
 * single entries, or all of them, from one side to the other. Accepting copies the right list's
 * codes into ElencoDocumenti and, in mode 1, also stores the links, handing contabilizza to the
 * logic.
 */
#include "documents/forms/delivery_links_form.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "documents/document_store.h"
#include "ui_delivery_links_form.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace documenti;

TFRM_COLLEGADDT::TFRM_COLLEGADDT(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_COLLEGADDT>()), m_logica(archivio())
{
    ui->setupUi(this);
    // Hidden from the start; showEvent decides each time the dialog appears whether the
    // instructions show.
    ui->PANNELLO_ISTRUZIONI->hide();
    connect(ui->DDX, &QPushButton::clicked, this, &TFRM_COLLEGADDT::DDXClick);
    connect(ui->DX, &QPushButton::clicked, this, &TFRM_COLLEGADDT::DXClick);
    connect(ui->SX, &QPushButton::clicked, this, &TFRM_COLLEGADDT::SXClick);
    connect(ui->SSX, &QPushButton::clicked, this, &TFRM_COLLEGADDT::SSXClick);

    m_menu = new QMenu(this);
    QAction *visibile = m_menu->addAction(QStringLiteral("Visibile riferimenti ordine in fattura"));
    visibile->setObjectName(QStringLiteral("Visibileinfattura1"));
    connect(visibile, &QAction::triggered, this, &TFRM_COLLEGADDT::Visibileinfattura1Click);
    // The order-references menu opens only over the right list, because Visibileinfattura1Click
    // acts on that list's current row.
    connect(ui->LB_DX, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(ui->LB_DX->mapToGlobal(p)); });
    // A double click moves the entry to the other side: in the left list it links, in the right
    // list it unlinks.
    connect(ui->LB_SX, &QListWidget::itemDoubleClicked, this, &TFRM_COLLEGADDT::DXClick);
    connect(ui->LB_DX, &QListWidget::itemDoubleClicked, this, &TFRM_COLLEGADDT::SXClick);
    connect(ui->CB_TUTTIDDT, &QCheckBox::clicked, this, &TFRM_COLLEGADDT::CB_TUTTIDDTClick);
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, &TFRM_COLLEGADDT::abcPicSpeedBtn1Click);
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_COLLEGADDT::abcPicSpeedBtn2Click);
    ui->LB_SX->installEventFilter(this);
    ui->LB_DX->installEventFilter(this);
}

TFRM_COLLEGADDT::~TFRM_COLLEGADDT() = default;

bool TFRM_COLLEGADDT::CARICA_DOCUMENTI_DA_COLLEGARE(int anagrafica, int modo)
{
    // The caller's fields are copied into the logic on every load, so COD_DOCUMENTO and
    // TIPO_DOCUMENTO must be set before the first call; the two check boxes are read afresh each
    // time.
    m_anagrafica = anagrafica;
    MODO = modo;
    m_logica.fattura = COD_DOCUMENTO;
    m_logica.tipoFattura = TIPO_DOCUMENTO;
    m_logica.tutteLeDitte = ui->CB_TUTTE->isChecked();
    m_logica.tuttiDdt = ui->CB_TUTTIDDT->isChecked();
    bool esito = false;
    ESEGUI_PROTETTO([&] { esito = m_logica.CARICA_DOCUMENTI_DA_COLLEGARE(anagrafica, modo); });
    // The logic's message is shown whatever the result, and the lists are redrawn even after a
    // failed load.
    if (!m_logica.messaggio.isEmpty())
        NOTIFICA().information(m_logica.messaggio);
    mostraListe();
    return esito;
}

void TFRM_COLLEGADDT::mostraListe()
{
    // The current rows are kept across the redraw and clamped to the new length: row 4 of a left
    // list that shrinks to 3 entries becomes row 2. An empty list gets -1, that is, no current
    // row.
    const int s = ui->LB_SX->currentRow(), d = ui->LB_DX->currentRow();
    ui->LB_SX->clear();
    for (const DocumentoCollegabile &x : m_logica.sinistra)
        ui->LB_SX->addItem(x.testo);
    ui->LB_DX->clear();
    for (const DocumentoCollegabile &x : m_logica.destra)
        ui->LB_DX->addItem(x.testo);
    ui->LB_SX->setCurrentRow(std::min(s, ui->LB_SX->count() - 1));
    ui->LB_DX->setCurrentRow(std::min(d, ui->LB_DX->count() - 1));
}

void TFRM_COLLEGADDT::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    ui->PANNELLO_ISTRUZIONI->hide();
    // Only for tipo 4 of the logic is the panel filled with the invoice's title and shown. Without
    // a saved invoice (code 0), or when its header isn't found, the title is built from an empty
    // TestataDocumento.
    if (m_logica.tipo() == 4) {
        const documenti::TestataDocumento fattura =
            (COD_DOCUMENTO != 0 ? documenti::leggiTestata(archivio(), COD_DOCUMENTO) : std::nullopt)
                .value_or(documenti::TestataDocumento());
        ui->M_ISTRUZIONI->setPlainText(
            documenti::titoloDocumento(archivio(), fattura) +
            QStringLiteral(" (FE:2.1.6 <DatiFattureCollegate>)\n") +
            QStringLiteral("Blocco contenente le informazioni relative alle fatture precedentemente "
                           "trasmesse e alle quali si collega il documento presente; riguarda i "
                           "casi di invio di nota di credito e/o di fatture di conguaglio a fronte "
                           "di precedenti fatture di acconto; "));
        ui->PANNELLO_ISTRUZIONI->show();
    }
}

void TFRM_COLLEGADDT::DXClick()
{
    m_logica.COLLEGA_DOCUMENTO(ui->LB_SX->currentRow());
    mostraListe();
}

void TFRM_COLLEGADDT::SXClick()
{
    m_logica.SCOLLEGA_DOCUMENTO(ui->LB_DX->currentRow());
    mostraListe();
}

void TFRM_COLLEGADDT::DDXClick()
{
    // Always index 0: the loop relies on each COLLEGA_DOCUMENTO removing that entry from sinistra,
    // or it would not end.
    while (!m_logica.sinistra.isEmpty())
        m_logica.COLLEGA_DOCUMENTO(0);
    mostraListe();
}

void TFRM_COLLEGADDT::SSXClick()
{
    // As in DDXClick, each SCOLLEGA_DOCUMENTO must take entry 0 out of destra for the loop to end.
    while (!m_logica.destra.isEmpty())
        m_logica.SCOLLEGA_DOCUMENTO(0);
    mostraListe();
}

void TFRM_COLLEGADDT::CB_TUTTIDDTClick()
{
    // Reloads with mode 1 whatever mode the window opened with, re-reading the "all notes" check
    // box; this also sets MODO to 1, so a later accept stores the links.
    CARICA_DOCUMENTI_DA_COLLEGARE(m_anagrafica, 1);
}

void TFRM_COLLEGADDT::Visibileinfattura1Click()
{
    const int r = ui->LB_DX->currentRow();
    ESEGUI_PROTETTO([&] { m_logica.cambiaVisibilita(r); });
    mostraListe();
}

void TFRM_COLLEGADDT::abcPicSpeedBtn1Click()
{
    // An empty selection closes the window as cancelled, with ElencoDocumenti emptied, instead of
    // asking for confirmation.
    if (m_logica.destra.isEmpty()) {
        NOTIFICA().warning(QStringLiteral("ATTENZIONE, non è stato selezionato nessun documento ! "));
        ElencoDocumenti.clear();
        reject();
        return;
    }
    if (!NOTIFICA().confirm(QStringLiteral("Sei sicuro della selezione ?")))
        return;
    ElencoDocumenti.clear();
    // Codes are taken in the right list's order.
    for (const DocumentoCollegabile &d : m_logica.destra)
        ElencoDocumenti << d.codice;
    // In mode 1 the links are stored, with contabilizza handed on. A false result from
    // ESEGUI_PROTETTO keeps the window open, while ElencoDocumenti already holds the new list.
    if (MODO == 1 && !ESEGUI_PROTETTO([this] { m_logica.registraCollegamenti(contabilizza); }))
        return; // the error was shown; the window stays open
    accept();
}

void TFRM_COLLEGADDT::abcPicSpeedBtn2Click()
{
    ElencoDocumenti.clear();
    reject();
}

bool TFRM_COLLEGADDT::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Enter or Return in either list acts like that list's double click. The event is consumed, so
    // the dialog does not also treat it as a press of its default button.
    if (evento->type() == QEvent::KeyPress && (oggetto == ui->LB_SX || oggetto == ui->LB_DX)) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (oggetto == ui->LB_SX)
                DXClick();
            else
                SXClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
