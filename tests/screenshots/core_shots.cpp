// The login window with its archive tool window, and the main window after login.

#include "screenshots.h"

#include "core/admin/forms/archive_maintenance_window.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "platform/registry/registry.h"

#include "support/upgraded_archive.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace screenshots
{

namespace
{

// Writes one string under the current user's registry key and syncs it at once, so windows built
// afterwards find the value.
void scrivi(const QString &chiave, const QString &nome, const QString &valore)
{
    Registry::currentUser().writeString(chiave, nome, valore);
    Registry::currentUser().sync();
}

// The login window of an installation reaching its archive through the ODBC source; `archivi`
// with the archive tool window (F12) open, picturing that window alone.
QImage login(bool archivi)
{
    // The customer key is RegKeys::Cliente with "1000" appended, the same code written as ZUPCOD
    // below.
    const QString cliente = RegKeys::Cliente + QStringLiteral("1000");
    // Settings are reset so no values from an earlier shot remain.
    IMPOSTAZIONI = ZUP_Setting();
    scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("1000"));
    scrivi(RegKeys::Trevandola, QStringLiteral("File_Splash_01"),
           QStringLiteral(ZUP_FIXTURES_DIR "/report/logo.jpg"));
    scrivi(cliente, QStringLiteral("DB_Principale"), QStringLiteral("/home/libreria/dati/archivio.db"));
    scrivi(cliente, QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("admin"));
    scrivi(cliente, QStringLiteral("DB_PrimaNota"), QStringLiteral("/home/libreria/dati/primanota.db"));
    scrivi(cliente, QStringLiteral("TIPO_DATABASE"), QStringLiteral("1"));
    scrivi(RegKeys::Odbc, QStringLiteral("SERVER"), QStringLiteral("192.168.1.10"));
    scrivi(RegKeys::Odbc, QStringLiteral("PORT"), QStringLiteral("3306"));
    scrivi(RegKeys::Odbc, QStringLiteral("UID"), QStringLiteral("libreria"));
    scrivi(RegKeys::Odbc, QStringLiteral("DATABASE"), QStringLiteral("contabilita"));
    // The unique_ptr owns the window while the global FRM_LOGINT points at it; on both grab paths
    // the global is reset before the window is destroyed.
    std::unique_ptr<TFRM_LOGINT> finestra(new TFRM_LOGINT({}));
    FRM_LOGINT = finestra.get();
    finestra->show();
    if (!QTest::qWaitForWindowExposed(finestra.get()))
        return QImage();
    if (!archivi) {
        const QImage image = finestra->grab().toImage();
        FRM_LOGINT = nullptr;
        return image;
    }
    // F12 is sent to the login field, and then only the TW_ARCHIVI child is grabbed.
    QTest::keyClick(finestra->findChild<QLineEdit *>(QStringLiteral("E_LOGIN")), Qt::Key_F12);
    const QImage image = finestra->findChild<QWidget *>(QStringLiteral("TW_ARCHIVI"))->grab().toImage();
    FRM_LOGINT = nullptr;
    return image;
}

// The main window of a two-company installation after login, on a new archive.
QImage finestraPrincipale()
{
    // Installation 1034 for company 1 with MULTIDITTA "S". DB_Principale is a fixed path, not the
    // temporary archive's file.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1034;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.MULTIDITTA = QStringLiteral("S");
    IMPOSTAZIONI.DB_Principale = QStringLiteral("/dati/archivio.db");
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    const auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    // Two companies; company 1 matches CODICEDITTA and installation 1034, and company 2 has its
    // own installation code.
    archivio->db().exec(
        QStringLiteral("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1034)"));
    archivio->db().exec(
        QStringLiteral("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (2, 'Libreria Beta', 1051)"));
    // The global Accesso_dati is created and its company query opened for company 1 before the
    // main window exists. It is deleted only after the window's block ends.
    Accesso_dati = new TAccesso_dati;
    APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    QImage image;
    {
        TFRM_MAIN finestra;
        // PRIMA_ATTIVAZIONE is set before FormActivate. The window state is set to normal so that
        // the resize to 1280x800 takes effect.
        PRIMA_ATTIVAZIONE = true;
        finestra.setWindowState(Qt::WindowNoState);
        finestra.resize(1280, 800);
        finestra.show();
        finestra.FormActivate();
        // Timer1Timer runs twice: once after activation, and again after the user and help texts
        // are set to fixed values. The grab follows the second call.
        finestra.Timer1Timer();
        TESTO_UTENTE = QStringLiteral("Utente : admin - Anno : 2025");
        TESTO_AIUTO.clear();
        finestra.Timer1Timer();
        image = finestra.grab().toImage();
    }
    delete Accesso_dati;
    Accesso_dati = nullptr;
    IMPOSTA_NOTIFICA(nullptr);
    return image;
}

// The archive maintenance window as "admin" sees it, after the barcode repair of one article.
QImage sistemazioneArchivi()
{
    // Only the user is set. Labels L_01 and L_01B get an article code and barcode text written
    // directly, and no repair is actually run.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    TFRM_SISTARCHIVI finestra;
    finestra.show();
    finestra.findChild<QLabel *>(QStringLiteral("L_01"))->setText(QStringLiteral("00000077"));
    finestra.findChild<QLabel *>(QStringLiteral("L_01B"))
        ->setText(QStringLiteral("CB :9788808153104, ISBN :8808153104"));
    return finestra.grab().toImage();
}

} // namespace

// Four shots; the two login shots differ only in the `archivi` flag.
void registerCore(Shots &shots)
{
    shots.push_back({QStringLiteral("login.png"), [] { return login(false); }});
    shots.push_back({QStringLiteral("archivi.png"), [] { return login(true); }});
    shots.push_back({QStringLiteral("main-window.png"), finestraPrincipale});
    shots.push_back({QStringLiteral("sistemazione-archivi.png"), sistemazioneArchivi});
}

} // namespace screenshots

namespace
{
// Passes registerCore to the screenshot runner along with the value 10.
const screenshots::Registration registration(10, screenshots::registerCore);
} // namespace
