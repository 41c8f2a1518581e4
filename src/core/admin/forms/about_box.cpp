/*
 * About box: on each show it fills the version label and the list of active modules. A 500 ms
 * timer, started in the constructor, watches for the updater's signal file and asks the program to
 * end once it appears. The update button, after a confirmation, logs the command line and starts
 * the updater detached, passing the main database name. The timer keeps running whether or not the
 * dialog is visible.
 */
#include "core/admin/forms/about_box.h"
#include "core/ui/protected_command.h"
#include "ui_about_box.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/services/installed_modules.h"
#include "core/services/siblings.h"
#include "core/session/data_module.h"

#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace
{

const QString kProgrammaAggiornamento = QStringLiteral("ZUP_AGGIORNAMENTO.exe");

} // namespace

TFRM_INFORMAZIONI::TFRM_INFORMAZIONI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_INFORMAZIONI>())
{
    ui->setupUi(this);
    CONTROLLA = new QTimer(this);
    CONTROLLA->setObjectName(QStringLiteral("CONTROLLA"));
    CONTROLLA->setInterval(500);
    COLLEGA_TIMER_PROTETTO(CONTROLLA, this, &TFRM_INFORMAZIONI::CONTROLLATimer);
    CONTROLLA->start();
    connect(ui->SB_OK, &QPushButton::clicked, this, &TFRM_INFORMAZIONI::SB_OKClick);
    connect(ui->SB_AGGIORNAMENTO, &QPushButton::clicked, this, &TFRM_INFORMAZIONI::SB_AGGIORNAMENTOClick);
}

TFRM_INFORMAZIONI::~TFRM_INFORMAZIONI() = default;

void TFRM_INFORMAZIONI::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Rebuilt on every show, so the module list reflects the modules active at that moment.
    FormShow();
}

void TFRM_INFORMAZIONI::FormShow()
{
    ui->Label1->setText(QStringLiteral("Software Gestionale Integrato Quivex : ") + VERSIONE_PROGRAMMA);
    // A blank line, the application name in parentheses and another blank line, then one line per
    // module.
    QStringList righe{QString(),
                      QLatin1Char('(') + QGuiApplication::applicationDisplayName() + QLatin1Char(')'),
                      QString()};
    ELENCA_MODULI_ATTIVI(righe);
    ui->Memo1->setPlainText(righe.join(QLatin1Char('\n')));
}

void TFRM_INFORMAZIONI::CONTROLLATimer()
{
    RECORD_DATA_GMA data;
    if (!ESISTE_FILE(CARTELLA_PROGRAMMI() + QStringLiteral("AGGIORNAMENTO.xml"), data))
        return;
    // Stopped first, so the next ticks do not call terminaProgramma again.
    CONTROLLA->stop();
    // Without the service the watch only stops.
    if (const auto termina = SERVIZI().terminaProgramma)
        termina();
}

void TFRM_INFORMAZIONI::SB_OKClick()
{
    accept();
}

void TFRM_INFORMAZIONI::SB_AGGIORNAMENTOClick()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi eseguire l'aggiornamento del programma ? \n"
                                           "(Durante l'aggiornamento verà chiuso il programma)")))
        return;
    QThread::msleep(1000);
    // Started and left running: the updater closes this program through the signal file.
    const QString programma = PROGRAMMA_FRATELLO(kProgrammaAggiornamento);
    SCRIVI_LOG(CARTELLA_PROGRAMMI() + kProgrammaAggiornamento + QLatin1Char(' ') + IMPOSTAZIONI.DB_Principale,
               QStringLiteral(".lex"));
    // An empty path or a failed start shows an error, and the program stays open.
    if (programma.isEmpty() || !QProcess::startDetached(programma, {IMPOSTAZIONI.DB_Principale}))
        NOTIFICA().error(QStringLiteral("Impossibile avviare il programma ") + CARTELLA_PROGRAMMI() +
                         kProgrammaAggiornamento);
}
