/*
 * Shows and saves the other-settings window. On every show it fills one line edit per registry
 * value, found by the E_ prefix plus the value's name, and lists the system's printers.
 * Double-clicking a printer stores its index at once, while Conferma writes every edit back and
 * accepts. Installation variants can hide the courier tab or the sundry tab.
 */
#include "core/admin/forms/settings_dialogs_other.h"
#include "core/base/installation.h"
#include "ui_settings_dialogs_other.h"

#include "core/admin/settings_dialogs_logic.h"
#include "core/base/settings.h"

#include <QLineEdit>

namespace
{

// The installation variants of this window, one row each.
enum class VarianteAltreImpostazioni {
    SenzaCorriere,
    SenzaVarie,
};

const installazione::Varianti<VarianteAltreImpostazioni> &variantiAltreImpostazioni()
{
    static const installazione::Varianti<VarianteAltreImpostazioni> tabella{
        {VarianteAltreImpostazioni::SenzaCorriere, {1012, 1016, 1111}}, // no courier page
        {VarianteAltreImpostazioni::SenzaVarie, {1111}},                // no sundry page
    };
    return tabella;
}

// Object-name prefix of the line edits: the value FFTP_HOSTNAME is shown in the edit named
// E_FFTP_HOSTNAME.
const QString kPrefisso = QStringLiteral("E_");

} // namespace

TFRM_CONFALTRE::TFRM_CONFALTRE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_CONFALTRE>())
{
    ui->setupUi(this);
    QTabWidget *pagine = ui->PageControl1;
    // Tabs are hidden rather than removed, so their edits still exist for findChild in FormShow
    // and SB_CONFERMAClick.
    if (variantiAltreImpostazioni().attiva(VarianteAltreImpostazioni::SenzaCorriere))
        pagine->setTabVisible(pagine->indexOf(ui->TS_BARTOLINI), false);
    if (variantiAltreImpostazioni().attiva(VarianteAltreImpostazioni::SenzaVarie))
        pagine->setTabVisible(pagine->indexOf(ui->TS_VARIE), false);
    connect(ui->LB_STAMPANTI, &QListWidget::itemDoubleClicked, this, &TFRM_CONFALTRE::LB_STAMPANTIDblClick);
    connect(ui->SB_CONFERMA, &QPushButton::clicked, this, &TFRM_CONFALTRE::SB_CONFERMAClick);
}

TFRM_CONFALTRE::~TFRM_CONFALTRE() = default;

void TFRM_CONFALTRE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base show on every show, so reopening the dialog reads the registry and the
    // printer list again.
    FormShow();
}

void TFRM_CONFALTRE::FormShow()
{
    const QMap<QString, QString> valori = LEGGI_ALTRE_IMPOSTAZIONI();
    // Every name in NOMI_ALTRE_IMPOSTAZIONI needs an edit with the matching object name in the
    // form; a name missing from the map shows as empty.
    for (const QString &nome : NOMI_ALTRE_IMPOSTAZIONI())
        findChild<QLineEdit *>(kPrefisso + nome)->setText(valori.value(nome));
    // Cleared first so that showing the dialog again does not list the printers twice.
    ui->LB_STAMPANTI->clear();
    ui->LB_STAMPANTI->addItems(ELENCO_STAMPANTI());
    ui->L_STAMPANTE_ETICHETTE->setText(NOME_STAMPANTE_PLUVEN());
}

void TFRM_CONFALTRE::LB_STAMPANTIDblClick()
{
    const int indice = ui->LB_STAMPANTI->currentRow();
    // currentRow is -1 when nothing is selected, and then nothing is stored.
    if (indice < 0)
        return;
    // The row number is the printer's position in ELENCO_STAMPANTI, the order FormShow filled the
    // list with; it is saved now, whether or not Conferma is pressed.
    IMPOSTA_STAMPANTE_PLUVEN(indice);
    ui->L_STAMPANTE_ETICHETTE->setText(NOME_STAMPANTE_PLUVEN());
}

void TFRM_CONFALTRE::SB_CONFERMAClick()
{
    QMap<QString, QString> valori;
    // Unchanged edits are collected too, so every value is written back.
    for (const QString &nome : NOMI_ALTRE_IMPOSTAZIONI())
        valori.insert(nome, findChild<QLineEdit *>(kPrefisso + nome)->text());
    SCRIVI_ALTRE_IMPOSTAZIONI(valori);
    accept();
}
