// The program entry: the application, the hidden main window, the modal login, the event loop.

#include "accounts/posting.h"
#include "core/admin/register.h"
#include "core/base/log.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "core/ui/application.h"
#include "core/ui/widget_seams.h"
#include "output/einvoice_writer.h"
#include "platform/db/database.h"
#include "platform/report/log.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

int main(int argc, char **argv)
{
    ApplicazioneZup app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Software gestione prenotazioni scolastiche"));

    // Qt's own buttons and dialogs in Italian.
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);

    installaInterfacciaGrafica();
    // What the database, report and spreadsheet layers note (journal fallback, bar codes not
    // printed, texts cut) goes to the program's event log.
    const auto registra = [](const QString &riga) { SCRIVI_LOG(riga, QStringLiteral(".log")); };
    db::setLogSink(registra);
    report::setLogSink(registra);
    spreadsheet::setLogSink(registra);
    REGISTRA_FINESTRE_AMMINISTRAZIONE();
    REGISTRA_SOTTOSISTEMI();
    // Posting gives a public body's document its e-invoice row before its due dates.
    contabilita::impostaPreparazionePA(fatturapa::PREPARA_DOCUMENTO_PA);

    // The main window is created first and stays hidden until the login succeeds.
    FRM_MAIN = new TFRM_MAIN;
    const QPointer<TFRM_MAIN> principale = FRM_MAIN;
    FRM_LOGINT = new TFRM_LOGINT(QApplication::arguments().mid(1));
    const bool entrato = FRM_LOGINT->exec() == QDialog::Accepted;

    int risultato = 0;
    if (entrato) {
        // Postings that a program ended before running, after their documents were saved.
        try {
            contabilita::COMPLETA_CONTABILIZZAZIONI();
        } catch (const db::DbError &e) {
            SCRIVI_LOG(e.message(), QStringLiteral(".log"));
        }
        risultato = QApplication::exec();
    }
    delete principale.data();
    delete Accesso_dati;
    Accesso_dati = nullptr;
    return risultato;
}
