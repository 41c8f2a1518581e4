// The archive maintenance window: opened by its command for "admin" only (the window itself
// refuses anyone else, however it is shown), its tools run from the buttons with their progress
// labels, and the yearly reset from its menu.

#include "accounts/maintenance_services.h"
#include "core/admin/archive_maintenance.h"
#include "core/admin/forms/archive_maintenance_window.h"
#include "core/admin/register.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/shell/commands.h"
#include "platform/registry/registry.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

using testtext::s;

// Each test starts as user "admin" on company 1 of installation 1000, with a fresh copy of the
// upgraded archive and a RecordingNotifier that captures every message and answers questions from
// its queued answers.
class FinestraSistemazione : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The global settings are reset before anything else, so no value left by an earlier test
        // reaches this one; TearDown resets them again.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        auto n = std::make_unique<RecordingNotifier>();
        // The raw pointer is taken before ownership moves into IMPOSTA_NOTIFICA; it stays usable
        // until TearDown replaces the notifier with nullptr.
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor();
        // The registry file and the log folder both point into the archive copy's temporary
        // folder, so whatever a test writes stays with that copy.
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
        REGISTRA_FINESTRE_AMMINISTRAZIONE();
        INSTALLA_QUADRATURA_MANUTENZIONE();
        // Setup may itself produce messages; clearing them lets each test count only the messages
        // its own steps cause.
        messaggi->messages.clear();
    }
    void TearDown() override
    {
        // Teardown undoes setup: first the maintenance services, then the notifier, then the
        // global settings.
        testservizi::TOGLI_SERVIZI_MANUTENZIONE();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }
    void esegui(const QString &sql) { bound::exec(archivio->db(), sql); }
    int conta(const QString &sql) { return bound::scalar(archivio->db(), sql).toInt(); }

    // Runs the command; while its window is open, lavora gets it, then it is closed. Returns
    // whether a window was opened.
    bool apriDalComando(const std::function<void(TFRM_SISTARCHIVI &)> &lavora = {})
    {
        // aperta stays false when the handler never runs, which is how a refused command shows up
        // as "no window opened".
        bool aperta = false;
        // The handler is armed before the command runs, because the window is modal and the
        // command does not return until it is closed; reject() is what closes it.
        sulDialogo<TFRM_SISTARCHIVI>([&](TFRM_SISTARCHIVI &f) {
            aperta = f.isVisible();
            if (lavora)
                lavora(f);
            f.reject();
        });
        EXPECT_TRUE(ESEGUI_COMANDO(Comandi::SISTEMAZIONE_ARCHIVI));
        // Processing pending events lets anything the closed window queued finish before the test
        // goes on to check results.
        QApplication::processEvents();
        return aperta;
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
};

TEST_F(FinestraSistemazione, SoloAdminLaApre)
{
    // For admin, the window opens and no message is shown.
    EXPECT_TRUE(apriDalComando());
    EXPECT_TRUE(messaggi->messages.isEmpty());

    // Any other user: the command shows the refusal and no window, nor does showing it directly.
    IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
    // For any other user, the window never becomes visible and exactly one refusal text is
    // recorded.
    EXPECT_FALSE(apriDalComando());
    EXPECT_EQ(messaggi->messages, QStringList({s("Funzione riservata all'utente admin.")}));
    TFRM_SISTARCHIVI finestra;
    finestra.show();
    EXPECT_FALSE(finestra.isVisible());
    finestra.open();
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_EQ(finestra.exec(), QDialog::Rejected);
    // The expected 4 is the command's refusal plus one more for each of show, open and exec, since
    // each way of showing the window is refused again.
    EXPECT_EQ(messaggi->messages.size(), 4);
    // "ADMIN" is another user.
    IMPOSTAZIONI.UTENTE_CORRENTE = s("ADMIN");
    // The user check is case-sensitive, so "ADMIN" is refused as well.
    EXPECT_FALSE(apriDalComando());
}

TEST_F(FinestraSistemazione, StrumentiDaiBottoniEMenu)
{
    // These tables are emptied first, so every count checked at the end depends only on the rows
    // inserted below.
    for (const char *sql : {"DELETE FROM TB_PRENOTAZIONI", "DELETE FROM TB_ANAGRAFICA",
                            "DELETE FROM SCUO_LISTALIBRI", "DELETE FROM TB_MARCA"})
        esegui(s(sql));
    // Brand 6 is used by no row, so the BT_03 tool removes it and its label ends on the code
    // padded to five digits, "00006", with a message counting 1 deletion.
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (6, 'NON USATA')"));
    // The reservation belongs to customer 41, who no longer exists after the delete above; after
    // BT_08 its label shows "00041", and TB_PRENOTAZIONI is expected to be empty at the end.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, STATO, COD_DITTA) VALUES (41, 5, 1, 0, 1)"));
    esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (1, 1, 5, 0, 0)"));
    EXPECT_TRUE(apriDalComando([&](TFRM_SISTARCHIVI &f) {
        EXPECT_EQ(f.windowTitle(), s("Sistemazione archivi"));
        EXPECT_EQ(f.findChild<QCheckBox *>(s("CB_AZZERO"))->toolTip(),
                  s("Forzo l'azzeramento dei riferimenti alle liste scolastiche"));
        f.findChild<QPushButton *>(s("BT_03"))->click();
        EXPECT_EQ(f.findChild<QLabel *>(s("L_03"))->text(), s("00006"));
        f.findChild<QPushButton *>(s("BT_08"))->click();
        EXPECT_EQ(f.findChild<QLabel *>(s("L_08"))->text(), s("00041"));
        // The yearly reset answered No, then the adoption lists answered Yes.
        messaggi->answers = {false, true};
        f.MI_ANNUA->trigger();
        f.findChild<QAction *>(s("MI_ADOZIONI"))->trigger();
    }));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MARCA WHERE CODICE = 6")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI")), 0);
    EXPECT_EQ(messaggi->messages,
              QStringList({s("Fine. N° Case editrici eliminate perchè non usate : 1"),
                           s("Vuoi procedere con l'INIZIALIZZAZIONE annua ?"),
                           s("Vuoi procedere con l'INIZIALIZZAZIONE annua delle ADOZIONI?"),
                           s("Termine inizializzazione .")}));
}

TEST_F(FinestraSistemazione, ErroreDelDatabaseMostratoEFermaLoStrumento)
{
    // Both articles share unit barcode '111', so the BT_02 tool has rows to delete; the trigger
    // below makes every delete on TB_ARTICOLO fail with the text 'guasto'.
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO) VALUES (11, 'A', '111')"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO) VALUES (12, 'B', '111')"));
    esegui(s(
        "CREATE TRIGGER GUASTO_PROVA BEFORE DELETE ON TB_ARTICOLO BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    EXPECT_TRUE(
        apriDalComando([&](TFRM_SISTARCHIVI &f) { f.findChild<QPushButton *>(s("BT_02"))->click(); }));
    // Both rows survive and exactly one message carries the database's error text, which shows the
    // tool stopped at the first failure.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE IN (11, 12)")), 2);
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages.first().contains(s("guasto"))) << messaggi->messages.first().toStdString();
}

} // namespace
