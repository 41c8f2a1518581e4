/*
 * Dialog that generates the electronic invoice of CODICE_DOCUMENTO through
 * fatturapa::GENERA_FATTURA_PA the first time it is shown, then fills its labels, memo and error
 * box from the returned ESITO. The caller sets CODICE_DOCUMENTO before showing it, and showEvent
 * runs FormShow only once. The global FRM_MODULO_PA is cleared when the dialog it points to is
 * destroyed. A menu bar built in code opens the code tables in a modal TFRM_TABELLE_PA.
 */
#include "output/forms/einvoice_form.h"
#include "ui_einvoice_form.h"

#include "core/base/notifier.h"
#include "core/session/data_module.h"
#include "core/shell/info_panels.h"
#include "core/ui/protected_command.h"
#include "output/forms/einvoice_tables_form.h"

#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>

// Null until assigned; the destructor resets it only when it points at the dialog being destroyed.
TFRM_MODULO_PA *FRM_MODULO_PA = nullptr;

TFRM_MODULO_PA::TFRM_MODULO_PA(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_MODULO_PA>())
{
    ui->setupUi(this);
    // With delete-on-close off, closing only hides the dialog, so ESITO and PERCORSO_FILE stay
    // readable afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *servizi = m_menu->addMenu(QStringLiteral("Servizi"));
    servizi->setObjectName(QStringLiteral("Servizi1"));
    QAction *tabelle = servizi->addAction(QStringLiteral("Tabelle"));
    tabelle->setObjectName(QStringLiteral("Tabelle1"));
    connect(tabelle, &QAction::triggered, this, [this] { ESEGUI_PROTETTO([this] { Tabelle1Click(); }); });
    // Set as the layout's menu bar, the menu sits above the form's widgets instead of among them.
    layout()->setMenuBar(m_menu);
    ui->SB_MESSAGGI->setSizeGripEnabled(false);
}

TFRM_MODULO_PA::~TFRM_MODULO_PA()
{
    if (FRM_MODULO_PA == this)
        FRM_MODULO_PA = nullptr;
}

void TFRM_MODULO_PA::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrata)
        return;
    // The flag is set before FormShow runs, so a later show after a hide does not generate the
    // file again.
    m_mostrata = true;
    ESEGUI_PROTETTO([this] { FormShow(); });
}

void TFRM_MODULO_PA::FormShow()
{
    setWindowTitle(QStringLiteral("Modulo esportazione documenti P.A. - ") + VERSIONE_PROGRAMMA +
                   QStringLiteral(": Fattura Elettronica versione = 1.2.1"));
    ui->Memo1->clear();
    ui->MESSAGGI_ERRORE->clear();
    ui->Label2->setText(QString::number(CODICE_DOCUMENTO));
    // The generation fills PERCORSO_FILE and returns the outcome that every later step reads.
    ESITO = fatturapa::GENERA_FATTURA_PA(CODICE_DOCUMENTO, PERCORSO_FILE);

    ui->SB_MESSAGGI->showMessage(ESITO.cartella);
    if (ESITO.anagrafica > 0) {
        SCH_ANAGRAFICA cliente;
        CREA_PANNELLO_ANAGRAFICA(ESITO.anagrafica, ui->P_ANAGRAFICA, cliente);
    }
    // Slot 0 is null so that label i matches ESITO.etichette[i]. The loop skips Label2, which
    // already shows the document code.
    QLabel *etichette[10] = {nullptr,    ui->Label1, ui->Label2, ui->Label3, ui->Label4,
                             ui->Label5, ui->Label6, ui->Label7, ui->Label8, ui->Label9};
    for (int i = 1; i < 10; ++i) {
        if (i == 2)
            continue;
        const fatturapa::EtichettaPA &e = ESITO.etichette[i];
        etichette[i]->setText(e.testo);
        // A label shows only when the outcome marks it visible and gives it text; an empty text
        // hides it even when visibile is set.
        etichette[i]->setVisible(e.visibile && !e.testo.isEmpty());
        switch (e.colore) {
        case fatturapa::EtichettaPA::Rosso:
            etichette[i]->setStyleSheet(QStringLiteral("color: red;"));
            break;
        case fatturapa::EtichettaPA::Verde:
            etichette[i]->setStyleSheet(QStringLiteral("color: green;"));
            break;
        default:
            // Any other colour clears the style sheet, so a colour from an earlier fill does not
            // linger.
            etichette[i]->setStyleSheet(QString());
        }
    }
    ui->Memo1->setPlainText(ESITO.memo.join(QLatin1Char('\n')));
    QStringList errori = ESITO.messaggiErrore;
    // The main error goes after the detail messages and is also raised as a warning below.
    if (!ESITO.errore.isEmpty())
        errori << ESITO.errore;
    ui->MESSAGGI_ERRORE->setPlainText(errori.join(QLatin1Char('\n')));
    if (!ESITO.errore.isEmpty())
        NOTIFICA().warning(ESITO.errore);
}

void TFRM_MODULO_PA::Tabelle1Click()
{
    TFRM_TABELLE_PA tabelle(this);
    tabelle.exec();
}
