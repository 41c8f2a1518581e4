// The program entry: the application, the hidden main window, the modal login, the event loop.

#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "app/startup.h"
#include "core/base/log.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "core/ui/application.h"
#include "platform/db/database.h"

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

    PREPARA_PROGRAMMA();
    if (!SERVIZI_PRONTI())
        return 1;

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
        // Payments ticked whose cash-book window a program ended before confirming.
        try {
            contabilita::AVVISA_PAGAMENTI_INTERROTTI();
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
