/*
 * Tool box that runs the archive repairs and year-start resets, open only to the user "admin".
 * Both exec and setVisible check the user before anything is shown. The menu bar is built in code
 * and placed through the layout. Each button or menu entry calls esegui with its progress labels
 * and one SistemazioneArchivi method. esegui turns the label numbers of the tool's progress
 * callback into those labels and runs the tool inside ESEGUI_PROTETTO, which reports errors. The
 * counts the tools return are not shown.
 */
#include "core/admin/forms/archive_maintenance_window.h"
#include "ui_archive_maintenance_window.h"

#include "core/admin/archive_maintenance.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/ui/protected_command.h"

#include <QMenu>
#include <QMenuBar>
#include <QVector>

bool SISTEMAZIONE_ARCHIVI_CONSENTITA()
{
    // Exact, case-sensitive comparison with the current user name.
    return IMPOSTAZIONI.UTENTE_CORRENTE == QLatin1String("admin");
}

TFRM_SISTARCHIVI::TFRM_SISTARCHIVI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SISTARCHIVI>())
{
    ui->setupUi(this);
    auto *barra = new QMenuBar(this);
    QMenu *menu = barra->addMenu(QStringLiteral("Inizializzazione"));
    menu->setObjectName(QStringLiteral("MN_INIZIALIZZAZIONE"));
    MI_ANNUA = menu->addAction(QStringLiteral("1. ANNUA SENZA AZZERAMENTO ADOZIONI"));
    MI_ANNUA->setObjectName(QStringLiteral("MI_ANNUA"));
    MI_ADOZIONI = menu->addAction(QStringLiteral("2. AZZERAMENTO ADOZIONI"));
    MI_ADOZIONI->setObjectName(QStringLiteral("MI_ADOZIONI"));
    layout()->setMenuBar(barra);

    connect(ui->BT_01, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_01Click);
    connect(ui->BT_02, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_02Click);
    connect(ui->BT_03, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_03Click);
    connect(ui->BT_04, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_04Click);
    connect(ui->BT_05, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_05Click);
    connect(ui->BT_06, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_06Click);
    connect(ui->BT_07, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_07Click);
    connect(ui->BT_08, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_08Click);
    connect(ui->BT_09, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_09Click);
    connect(ui->BT_10, &QPushButton::clicked, this, &TFRM_SISTARCHIVI::BT_10Click);
    connect(MI_ANNUA, &QAction::triggered, this, &TFRM_SISTARCHIVI::MI_ANNUAClick);
    connect(MI_ADOZIONI, &QAction::triggered, this, &TFRM_SISTARCHIVI::MI_ADOZIONIClick);
}

TFRM_SISTARCHIVI::~TFRM_SISTARCHIVI() = default;

// True when the user was refused, after showing the warning.
bool TFRM_SISTARCHIVI::rifiuta()
{
    if (SISTEMAZIONE_ARCHIVI_CONSENTITA())
        return false;
    NOTIFICA().warning(QStringLiteral("Funzione riservata all'utente admin."));
    return true;
}

int TFRM_SISTARCHIVI::exec()
{
    // A refused exec returns Rejected without showing the dialog.
    if (rifiuta())
        return QDialog::Rejected;
    return QDialog::exec();
}

void TFRM_SISTARCHIVI::setVisible(bool visible)
{
    // Every way of showing the window passes here.
    if (visible && !isVisible() && !SISTEMAZIONE_ARCHIVI_CONSENTITA()) {
        rifiuta();
        return;
    }
    QDialog::setVisible(visible);
}

void TFRM_SISTARCHIVI::esegui(std::initializer_list<QLabel *> etichette,
                              const std::function<void(SistemazioneArchivi &)> &strumento)
{
    // The tools run on the program's thread: each label is repainted as its text changes.
    const QVector<QLabel *> labels(etichette);
    SistemazioneArchivi sistemazione([labels](int etichetta, const QString &testo) {
        // Label 1 is the first label given: BT_06's label 3 is L_06C. Numbers outside the list are
        // ignored, so tools given no labels show no progress.
        if (etichetta < 1 || etichetta > labels.size())
            return;
        QLabel *l = labels.at(etichetta - 1);
        l->setText(testo);
        // The tool blocks the event loop until it returns, so the label is painted at once.
        l->repaint();
    });
    // A tool that fails stops there; ESEGUI_PROTETTO reports the error, and what it committed
    // stays.
    ESEGUI_PROTETTO([&] { strumento(sistemazione); });
}

void TFRM_SISTARCHIVI::BT_01Click()
{
    esegui({ui->L_01, ui->L_01B}, [](SistemazioneArchivi &s) { s.SISTEMA_CODICI_ARTICOLI(); });
}

void TFRM_SISTARCHIVI::BT_02Click()
{
    esegui({ui->L_02, ui->L_02B}, [](SistemazioneArchivi &s) { s.UNISCI_ARTICOLI_DOPPI(); });
}

void TFRM_SISTARCHIVI::BT_03Click()
{
    esegui({ui->L_03}, [](SistemazioneArchivi &s) { s.ELIMINA_MARCHE_NON_USATE(); });
}

void TFRM_SISTARCHIVI::BT_04Click()
{
    esegui({ui->L_04, ui->L_04B}, [](SistemazioneArchivi &s) { s.UNISCI_CATEGORIE(); });
}

void TFRM_SISTARCHIVI::BT_05Click()
{
    esegui({ui->L_05}, [](SistemazioneArchivi &s) { s.RICONTABILIZZA_DOCUMENTI(); });
}

void TFRM_SISTARCHIVI::BT_06Click()
{
    esegui({ui->L_06, ui->L_06B, ui->L_06C}, [](SistemazioneArchivi &s) { s.RECUPERA_ARCHIVIO_2000(); });
}

void TFRM_SISTARCHIVI::BT_07Click()
{
    // The checkbox is read when the button is clicked; changing it during the run has no effect.
    const bool azzera = ui->CB_AZZERO->isChecked();
    esegui({ui->L_07}, [azzera](SistemazioneArchivi &s) { s.ELABORA_ANAGRAFICHE_ANNUE(azzera); });
}

void TFRM_SISTARCHIVI::BT_08Click()
{
    esegui({ui->L_08}, [](SistemazioneArchivi &s) { s.PULISCI_PRENOTAZIONI(); });
}

void TFRM_SISTARCHIVI::BT_09Click()
{
    esegui({ui->L_09}, [](SistemazioneArchivi &s) { s.VERIFICA_ORDINI_FORNITORE(); });
}

void TFRM_SISTARCHIVI::BT_10Click()
{
    // These tools ask their own question and report no progress.
    esegui({}, [](SistemazioneArchivi &s) { s.AZZERA_ADOZIONI(); });
}

void TFRM_SISTARCHIVI::MI_ANNUAClick()
{
    esegui({}, [](SistemazioneArchivi &s) { s.INIZIALIZZAZIONE_ANNUA(); });
}

void TFRM_SISTARCHIVI::MI_ADOZIONIClick()
{
    esegui({}, [](SistemazioneArchivi &s) { s.INIZIALIZZAZIONE_ADOZIONI(); });
}
