// About box: the installed modules of the programs folder, the updater's start and the watch
// that ends the program when the updater's signal file appears; the administration commands.

#include "core/admin/forms/about_box.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/services/calendar.h"
#include "core/services/installed_modules.h"
#include "platform/registry/registry.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Fixture that moves the registry file, the log folder and the programs folder into a temporary
// folder, installs a recording notifier and replaces the program's ending with a counter, so no
// test here can end the test run.
class AboutBox : public ::testing::Test
{
  protected:
    // Built with the fixture, so before SetUp swaps terminaProgramma; as the first member it is
    // also destroyed after every other member.
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));
        // A fresh settings object per test, so values set by one test, such as DB_Principale, do
        // not reach the next.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.SENTIERO_LOG = dir.path();
        // The trailing slash matters: installa and the expected messages join file names to this
        // path by plain concatenation.
        programmi = dir.filePath(QStringLiteral("programmi/"));
        QDir().mkpath(programmi);
        // DB_Secondario names a file: the programs are in its folder.
        IMPOSTAZIONI.DB_Secondario = programmi + QStringLiteral("ZUP_GESTIONE_LIBRI.exe");
        // The raw pointer is taken before ownership moves to IMPOSTA_NOTIFICA; the tests use it to
        // queue answers and to read the messages shown.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // Counts instead of ending, so the signal-file test can see the ending happen while the
        // test keeps running.
        SERVIZI().terminaProgramma = [this] { ++terminazioni; };
    }
    // Removes the recording notifier so nothing writes to it once this fixture is gone.
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // A program file dated at noon of a day.
    void installa(const QString &nome, QDate data = QDate(2024, 3, 3))
    {
        QFile f(programmi + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This date is what the module line shows after "Agg.": the default, noon of 3 March 2024,
        // gives "03/03/2024".
        f.setFileTime(QDateTime(data, QTime(12, 0)), QFileDevice::FileModificationTime);
    }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString programmi;
    RecordingNotifier *messaggi = nullptr;
    int terminazioni = 0;
};

} // namespace

// Day and month are padded to two digits and the year to four: 3/3/2024 gives "03/03/2024", and
// year 999 gives "0999".
TEST(FormattaDataGma, ZeroFilledDayMonthYear)
{
    RECORD_DATA_GMA d;
    d.GIORNO = 3;
    d.MESE = 3;
    d.ANNO = 2024;
    EXPECT_EQ(FORMATTA_DATA_GMA(d), QStringLiteral("03/03/2024"));
    d.GIORNO = 31;
    d.MESE = 12;
    d.ANNO = 999;
    EXPECT_EQ(FORMATTA_DATA_GMA(d), QStringLiteral("31/12/0999"));
}

// Files are created in the order BATCH_MAIL, PRODOTTO, MODULO_PA_12 but expected as PRODOTTO,
// MODULO_PA_12, BATCH_MAIL, which is neither creation nor alphabetical order.
TEST_F(AboutBox, ModulesListedInTableOrderWithTheirFileDates)
{
    installa(QStringLiteral("ZUP_BATCH_MAIL.exe"));
    installa(QStringLiteral("PRODOTTO.exe"), QDate(2023, 11, 9));
    installa(QStringLiteral("ZUP_MODULO_PA_12.exe"), QDate(2022, 1, 20));
    installa(QStringLiteral("ALTRO.exe")); // not a module

    // The line already present must stay first: the modules are appended after it, not put in its
    // place.
    QStringList elenco{QStringLiteral("riga esistente")};
    ELENCA_MODULI_ATTIVI(elenco);
    // The PA line ends with a space after the closing parenthesis, and the comparison needs it.
    EXPECT_EQ(
        elenco,
        QStringList({QStringLiteral("riga esistente"),
                     s("- ATTIVO : Modulo Visualizzazione distinta base . (Agg. 09/11/2023 : PRODOTTO.exe )"),
                     s("- ATTIVO : Modulo Pubblica Amministrazione Ver. 1.2. (Agg. 20/01/2022 : "
                       "ZUP_MODULO_PA_12.exe ) "),
                     s("- ATTIVO : Modulo creazione PDF e procedura invio automatico Mailing "
                       "(ZUP_BATCH_MAIL-ZUP002.004) . (Agg. 03/03/2024 : ZUP_BATCH_MAIL.exe )")}));
}

TEST_F(AboutBox, BoxShowsVersionTitleAndModules)
{
    QCoreApplication::setApplicationName(QStringLiteral("Software gestione prenotazioni scolastiche"));
    TFRM_INFORMAZIONI box;
    box.show();
    auto *memo = box.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    // No module installed: the blank lines and the title only.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n(Software gestione prenotazioni scolastiche)\n"));
    // Only the prefix is checked; the version text that follows it is not.
    EXPECT_TRUE(box.findChild<QLabel *>(QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral("Software Gestionale Integrato Quivex : ")));
    // The module is installed while the box is hidden and the second show must list it, so the
    // memo is filled again when the box is shown.
    box.hide();

    installa(QStringLiteral("ZUP_STAMPA_IVA.exe"));
    box.show();
    EXPECT_TRUE(memo->toPlainText().endsWith(s("\n- ATTIVO : Modulo Stampa Distinta IVA . (Agg. 03/03/2024 : "
                                               "ZUP_STAMPA_IVA.exe )")));
}

TEST_F(AboutBox, SignalFileEndsTheProgramOnlyWhileTheBoxIsOpen)
{
    QFile segnale(programmi + QStringLiteral("AGGIORNAMENTO.xml"));
    // A QPointer turns null when the timer is deleted, which is how the test later sees the watch
    // go with the box.
    QPointer<QTimer> controllo;
    {
        TFRM_INFORMAZIONI box;
        box.show();
        controllo = box.findChild<QTimer *>(QStringLiteral("CONTROLLA"));
        ASSERT_TRUE(controllo);
        // A look without the file ends nothing.
        QSignalSpy guardato(controllo.data(), &QTimer::timeout);
        // Waits up to 5 s for one look at the folder while the file does not exist yet.
        ASSERT_TRUE(guardato.wait(5000));
        EXPECT_EQ(terminazioni, 0);
        // An empty file is enough; the test then waits up to 2 s for the counter to move.
        ASSERT_TRUE(segnale.open(QIODevice::WriteOnly));
        segnale.close();
        EXPECT_TRUE(QTest::qWaitFor([this] { return terminazioni > 0; }, 2000));
    }
    // The box is gone and its watch with it: nothing looks at the file any more, and the
    // program never removes it.
    const int dopo = terminazioni;
    EXPECT_FALSE(controllo);
    // Any timeout still queued would run here; the count must not move.
    QCoreApplication::processEvents();
    EXPECT_EQ(terminazioni, dopo);
    EXPECT_TRUE(segnale.exists());
}

TEST_F(AboutBox, UpdaterStartsWithTheMainArchiveOnlyAfterYes)
{
    // A path with spaces: the script writes each argument followed by "|", so one argument gives
    // "<path>|" while a split path would give "…/archivio|con|spazi.db|".
    IMPOSTAZIONI.DB_Principale = dir.filePath(QStringLiteral("archivio con spazi.db"));
    const QString uscita = dir.filePath(QStringLiteral("argomenti.txt"));
    // The updater stands in as a script found without ".exe".
    QFile updater(programmi + QStringLiteral("ZUP_AGGIORNAMENTO"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(uscita).toUtf8());
    updater.close();
    // Without the owner's execute bit the script could not be started.
    updater.setPermissions(updater.permissions() | QFileDevice::ExeOwner);

    TFRM_INFORMAZIONI box;
    auto *bottone = box.findChild<QPushButton *>(QStringLiteral("SB_AGGIORNAMENTO"));
    messaggi->answers = {false};
    bottone->click();
    // A started script would have written its file within this pause, so the file's absence shows
    // that the No started nothing.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(uscita));
    EXPECT_EQ(messaggi->messages,
              QStringList{
                  s("Vuoi eseguire l'aggiornamento del programma ? \n(Durante l'aggiornamento verà chiuso il "
                    "programma)")});

    messaggi->answers = {true};
    bottone->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(uscita); }, 5000));
    // The redirection creates the file before printf writes into it, so a short extra wait lets
    // the script finish writing.
    QTest::qWait(100);
    QFile f(uscita);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), IMPOSTAZIONI.DB_Principale + QLatin1Char('|'));
}

// No updater file exists here: after the Yes, the second message names the ".exe" path in the
// programs folder.
TEST_F(AboutBox, MissingUpdaterIsReported)
{
    TFRM_INFORMAZIONI box;
    messaggi->answers = {true};
    box.findChild<QPushButton *>(QStringLiteral("SB_AGGIORNAMENTO"))->click();
    ASSERT_EQ(messaggi->messages.size(), 2);
    EXPECT_EQ(messaggi->messages.at(1), QStringLiteral("Impossibile avviare il programma ") + programmi +
                                            QStringLiteral("ZUP_AGGIORNAMENTO.exe"));
}
