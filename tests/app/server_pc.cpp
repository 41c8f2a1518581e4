// One PC of a shop on a MariaDB server, as the README's server section sets it up, driven through
// the program's windows: the program started as scripts/run starts it on a machine without
// settings, F12 in the login, the access in "Attivazione ARCHIVI", the login, the company
// ("Dati anagrafici DITTA": made by the first PC, chosen by the others), a customer (made by the
// first PC), and an invoice. scripts/check-server-setup runs one process per PC, each with a home
// of its own; what the PC does comes from the environment:
//   ZUP_PC_ACCESSO   odbc or diretto
//   ZUP_PC_SERVER, ZUP_PC_PORTA, ZUP_PC_UTENTE, ZUP_PC_PASSWORD, ZUP_PC_DATABASE   the server
//   ZUP_PC_PRIMO     1 on the first PC, which makes the company and the customer
// The number of the invoice stored is printed as "NUMERO_FATTURA=<n>".

#include "app/startup.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/company_list.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/line_grid.h"
#include "documents/forms/type_chooser_form.h"
#include "masterdata/forms/account_browser_form.h"
#include "masterdata/forms/account_card.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "platform/report/preview.h"

#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/program_walk.h"
#include "support/test_main_forms.h"
#include "support/text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdio>

namespace
{

using namespace percorso;

QString ambiente(const char *nome)
{
    return qEnvironmentVariable(nome);
}

class PostazioneSulServer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (ambiente("ZUP_PC_ACCESSO").isEmpty())
            GTEST_SKIP() << "started by scripts/check-server-setup";
        IMPOSTAZIONI = ZUP_Setting();
        PREPARA_PROGRAMMA();
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
    }
    void TearDown() override
    {
        std::printf("MESSAGGI=%s\n", qPrintable(messaggi ? elenco() : QString()));
        delete login.data();
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        db::Database::closeAll();
        IMPOSTA_NOTIFICA(nullptr);
    }

    QString elenco() const { return messaggi->messages.join(QStringLiteral(" | ")); }

    RecordingNotifier *messaggi = nullptr;
    QPointer<TFRM_LOGINT> login;
};

TEST_F(PostazioneSulServer, FromTheLoginsArchiveWindowToAnInvoice)
{
    const bool primo = ambiente("ZUP_PC_PRIMO") == QLatin1String("1");
    const bool diretto = ambiente("ZUP_PC_ACCESSO") == QLatin1String("diretto");

    // scripts/run on a machine without settings: a local archive path and the code 1080.
    const QString dati = QDir::home().filePath(QStringLiteral(".local/share/zup-prenotazioni"));
    ASSERT_TRUE(QDir().mkpath(dati));
    FRM_MAIN = new TFRM_MAIN;
    FRM_LOGINT =
        new TFRM_LOGINT({QDir(dati).filePath(QStringLiteral("archivio.db")), QStringLiteral("1080")});
    login = FRM_LOGINT;
    login->show();

    // F12 in the login's fields: the archive window, the access, "Salva".
    QTest::keyClick(figlio<QLineEdit>(login, "E_LOGIN"), Qt::Key_F12);
    auto *archivi = figlio<QWidget>(login, "TW_ARCHIVI");
    ASSERT_TRUE(archivi->isVisible());
    figlio<QCheckBox>(archivi, diretto ? "CB_ACCESSO_DIRETTO" : "CB_TIPO_ACCESSO")->click();
    digita(figlio<QLineEdit>(archivi, "E_SERVER_IP"), ambiente("ZUP_PC_SERVER"));
    digita(figlio<QLineEdit>(archivi, "E_SERVER_PORT"), ambiente("ZUP_PC_PORTA"));
    digita(figlio<QLineEdit>(archivi, "E_SERVER_USR"), ambiente("ZUP_PC_UTENTE"));
    digita(figlio<QLineEdit>(archivi, "E_SERVER_PWD"), ambiente("ZUP_PC_PASSWORD"));
    digita(figlio<QLineEdit>(archivi, "E_SERVER_DATABASE"), ambiente("ZUP_PC_DATABASE"));
    figlio<QPushButton>(archivi, "SB_SALVA")->click();
    ASSERT_FALSE(archivi->isVisible()) << elenco().toStdString();

    QTest::keyClicks(figlio<QLineEdit>(login, "E_LOGIN"), s("admin"));
    QTest::keyClicks(figlio<QLineEdit>(login, "Edit_PASSWORD"), s("admin"));
    QTest::keyClick(figlio<QLineEdit>(login, "Edit_PASSWORD"), Qt::Key_Return);
    ASSERT_TRUE(FRM_MAIN->isVisible()) << elenco().toStdString();
    ASSERT_EQ(Accesso_dati->Archivio().backend(), diretto ? db::Backend::MariaDB : db::Backend::ODBC);
    messaggi->messages.clear();

    // The company: made on the first PC, chosen on the others.
    EXPECT_TRUE(suModale<TFRM_ELENCODITTE>(
        [&] { voce(s("File"), s("Dati anagrafici DITTA"))->trigger(); },
        [&](TFRM_ELENCODITTE *elenco) {
            if (primo)
                EXPECT_TRUE(suModale<TFRM_DITTA>(
                    [&] { figlio<QPushButton>(elenco, "SB_SCHEDA")->click(); },
                    [&](TFRM_DITTA *scheda) {
                        digita(figlio<QLineEdit>(scheda, "E_RAGSOC"), s("Libreria Città di Perù srl"));
                        digita(figlio<QLineEdit>(scheda, "E_FISC_LOCALITA"), s("Treviso"));
                        digita(figlio<QLineEdit>(scheda, "E_PIVA"), s("01234560157"));
                        figlio<QPushButton>(scheda, "SB_SALVA")->click();
                        QTest::keyClick(scheda, Qt::Key_Escape);
                    }))
                    << "Scheda ditta";
            auto *righe = figlio<QTableView>(elenco, "DBGrid1");
            ASSERT_EQ(righe->model()->rowCount(), 1);
            righe->setCurrentIndex(righe->model()->index(0, 0));
            figlio<QPushButton>(elenco, "SB_SELEZIONA")->click();
        }))
        << "Dati anagrafici DITTA";
    EXPECT_GT(IMPOSTAZIONI.CODICEDITTA, 0);

    // The customers' window finds none of its category: "Sì" on the first PC makes one.
    messaggi->answers << primo;
    if (primo)
        EXPECT_TRUE(suModale<TFRM_SCHEDA_002>(
            [&] { voce(s("Archivi"), s("Gestione prenotazioni multiple"))->trigger(); },
            [&](TFRM_SCHEDA_002 *scheda) {
                scegli(figlio<QComboBox>(scheda, "CB_SUBCATEGCLI"), s("PRIVATI"));
                digita(figlio<QLineEdit>(scheda, "RAGSOC"), s("Cartoleria Rossi srl"));
                digita(figlio<QLineEdit>(scheda, "PIVA_NAZIONE"), s("IT"));
                digita(figlio<QLineEdit>(scheda, "PIVA"), s("07654320022"));
                figlio<QPushButton>(scheda, "SB_SALVA")->click();
                QTest::keyClick(scheda, Qt::Key_Escape);
            }))
            << "Scheda ANAGRAFICA";
    else
        voce(s("Archivi"), s("Gestione prenotazioni multiple"))->trigger();
    auto *clienti = FRM_MAIN->findChild<TFRM_ANAGRAFICA *>();
    ASSERT_NE(clienti, nullptr) << elenco().toStdString();
    figlio<QComboBox>(clienti, "CB_CATEGORIA")->setCurrentText(QString());
    figlio<QPushButton>(clienti, "SB_TROVA")->click();
    auto *righe = figlio<QTableView>(clienti, "DBG_ANAGRAFICHE");
    ASSERT_EQ(righe->model()->rowCount(), 1) << elenco().toStdString();
    messaggi->messages.clear();

    // The invoice: "Nuovo Documento", "Fattura", a line, "Salva".
    righe->setCurrentIndex(righe->model()->index(0, 0));
    EXPECT_TRUE(
        suModale<TFRM_SELEZIONEDOC>([&] { figlio<QPushButton>(clienti, "SB_NUOVO_DOCUMENTO")->click(); },
                                    [&](TFRM_SELEZIONEDOC *scelta) {
                                        scegliTipoDocumento(scelta, s("Fattura"));
                                        figlio<QPushButton>(scelta, "BottoneConferma")->click();
                                    }))
        << "scelta del documento";
    auto *fattura = FRM_MAIN->findChild<TFRM_001_DOCUMENTO *>();
    ASSERT_NE(fattura, nullptr) << elenco().toStdString();
    rigaSenzaArticolo(fattura, s("Risme carta A4"), s("2"), s("30"), s("22"));
    EXPECT_TRUE(suModale<report::PreviewWindow>(
        [&] { QTest::mouseClick(figlio<QPushButton>(fattura, "BT_SALVA"), Qt::LeftButton); },
        [&](report::PreviewWindow *) {}))
        << "anteprima della fattura " << elenco().toStdString();
    // The PCs work one after another: the last invoice is this one.
    const QString numero =
        Accesso_dati->Archivio()
            .scalar(
                s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE COD_TIPO = 1 AND CODICE = (SELECT MAX(CODICE) "
                  "FROM TB_DOCUMENTI WHERE COD_TIPO = 1)"))
            .toString();
    ASSERT_FALSE(numero.isEmpty()) << elenco().toStdString();
    std::printf("NUMERO_FATTURA=%s\n", qPrintable(numero));
    std::fflush(stdout);
}

} // namespace
