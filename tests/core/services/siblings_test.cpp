// Sibling programs and mail requests.

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/services/siblings.h"
#include "platform/registry/registry.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{

class SiblingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The settings are global: each test starts from defaults, with the log folder and both
        // database paths inside the temporary folder; the folder of DB_Secondario is where the
        // scripts below are found.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.SENTIERO_LOG = dir.path() + QLatin1Char('/');
        IMPOSTAZIONI.DB_Secondario = dir.path() + QStringLiteral("/programmi.db");
        IMPOSTAZIONI.DB_Principale = dir.path() + QStringLiteral("/archivio dati.db");
    }
    // Restores defaults so paths into a deleted temporary folder do not reach later tests.
    void TearDown() override { IMPOSTAZIONI = ZUP_Setting(); }

    // A sibling stand-in: writes its arguments one a line, exits with the given code.
    void script(const QString &name, int exitCode)
    {
        // Output goes to args.txt in the temporary folder; the owner execute bit lets the program
        // run the script.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1\"\nexit %2\n")
                    .arg(dir.filePath(QStringLiteral("args.txt")))
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QByteArray read(const QString &name)
    {
        // A file that cannot be opened gives empty bytes.
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
};

TEST_F(SiblingsTest, RunsWithAnArgumentListAndWaits)
{
    script(QStringLiteral("ZUP_STAMPA_001"), 0); // found for "ZUP_STAMPA_001.exe"
    // The file has no ".exe" yet is found for a name with it; the main database path comes before
    // the given arguments, and its blank in "archivio dati.db", like "a b", must arrive as one
    // argument.
    EXPECT_TRUE(ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_001.exe"),
                                          {QStringLiteral("12"), QStringLiteral("a b")}));
    // Waited for: the file is there; arguments arrive whole even with blanks.
    EXPECT_EQ(read(QStringLiteral("args.txt")),
              (IMPOSTAZIONI.DB_Principale + QStringLiteral("\n12\na b\n")).toUtf8());
    // The call is logged in the month's log file, named Log plus yyyyMM plus .lex in SENTIERO_LOG.
    EXPECT_TRUE(read(QStringLiteral("Log") + QDate::currentDate().toString(QStringLiteral("yyyyMM")) +
                     QStringLiteral(".lex"))
                    .contains("ExecANDWait : "));

    script(QStringLiteral("zup_esporta.EXE"), 5); // found ignoring case
    // Reset first, so the value checked is the one this failed run sets; exit code 5 makes the
    // call return false.
    ULTIMO_ERRORE_PROGRAMMA = 0;
    EXPECT_FALSE(ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_ESPORTA.exe")));
    EXPECT_EQ(ULTIMO_ERRORE_PROGRAMMA, 8197);

    // A program not found gives an empty path, and running it fails without starting anything.
    EXPECT_TRUE(PROGRAMMA_FRATELLO(QStringLiteral("ZUP_MANCANTE.exe")).isEmpty());
    EXPECT_FALSE(ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_MANCANTE.exe")));
}

TEST_F(SiblingsTest, AWindowsProgramFolderIsReadThroughTheMapOfLocalFolders)
{
    script(QStringLiteral("ZUP_CONTROLLO_WEB"), 0);
    // ZUPCOD picks the registry key, Cliente followed by 1048, that holds the folder map.
    IMPOSTAZIONI.ZUPCOD = 1048;
    IMPOSTAZIONI.DB_Secondario = QStringLiteral("C:\\Zup\\Programmi\\programmi.mdb");
    // The Windows folder does not exist here, so no sibling is found before the map is written.
    EXPECT_TRUE(PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO_WEB.exe")).isEmpty());
    // The map pairs a lowercase Windows folder with the temporary folder; the lookup still finds
    // "C:\Zup\Programmi" through it, so the match ignores case.
    Registry::currentUser().writeString(RegKeys::Cliente + QStringLiteral("1048"),
                                        QStringLiteral("MAPPA_PERCORSI"),
                                        QStringLiteral("c:\\zup\\programmi=") + dir.path());
    EXPECT_EQ(PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO_WEB.exe")),
              dir.filePath(QStringLiteral("ZUP_CONTROLLO_WEB")));
}

TEST_F(SiblingsTest, FolderOfAPath)
{
    // The folder keeps its trailing separator, '\' or '/'; a bare file name has no folder.
    EXPECT_EQ(ESTRAI_CARTELLA(QStringLiteral("C:\\Dati\\Scuola.mdb")), QStringLiteral("C:\\Dati\\"));
    EXPECT_EQ(ESTRAI_CARTELLA(QStringLiteral("/dati/scuola.db")), QStringLiteral("/dati/"));
    EXPECT_EQ(ESTRAI_CARTELLA(QStringLiteral("scuola.db")), QString());
}

TEST_F(SiblingsTest, MailRequestFile)
{
    IMPOSTAZIONI.MAIL_SISTEMA = QStringLiteral("libreria@esempio.it");
    const QString path = dir.filePath(QStringLiteral("DOCUMENTO_20240905.TXT"));
    // Returns the path it wrote.
    EXPECT_EQ(SCRIVI_RICHIESTA_MAIL(QStringLiteral("cliente@esempio.it"), path,
                                    {QStringLiteral("/tmp/a.pdf"), QString()}, QStringLiteral("Fattura n° 3"),
                                    {QStringLiteral("Buongiorno,"), QString(), QStringLiteral("Saluti")}),
              path);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOther), 0); // addresses
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CRLF; the system address follows the recipient after ';', the empty attachment
    // is dropped, the list closes with </ALLEGATI>, and the subject's non-ASCII character is
    // written as one byte.
    EXPECT_EQ(f.readAll(),
              QByteArray("FROM :libreria@esempio.it\r\nMAIL :cliente@esempio.it;libreria@esempio.it\r\n"
                         "OGGETTO :Fattura n\xb0 3\r\nALLEGATI :\r\n/tmp/a.pdf\r\n</ALLEGATI>\r\n"
                         "MESSAGGIO :\r\nBuongiorno,\r\n\r\nSaluti\r\n"));
    f.close();

    IMPOSTAZIONI.MAIL_SISTEMA.clear();
    // Without a system address the ';' still follows the recipient, and empty lists give empty
    // sections.
    SCRIVI_RICHIESTA_MAIL(QStringLiteral("x@y.it"), path, {}, QStringLiteral("S"), {});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(),
        QByteArray("FROM :\r\nMAIL :x@y.it;\r\nOGGETTO :S\r\nALLEGATI :\r\n</ALLEGATI>\r\nMESSAGGIO :\r\n"));
    f.close();

    // A line break in a field adds no recipient or attachment.
    SCRIVI_RICHIESTA_MAIL(QStringLiteral("x@y.it\r\nALLEGATI :\n/etc/passwd"), path,
                          {QStringLiteral("/tmp/a.pdf\r/tmp/b")}, QStringLiteral("S\nMAIL :z@w.it"),
                          {QStringLiteral("riga 1\nriga 2")});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Line breaks in the recipient, subject and attachments become blanks, so each stays on its
    // one line; in the message text each \n starts a new CRLF line.
    EXPECT_EQ(
        f.readAll(),
        QByteArray("FROM :\r\nMAIL :x@y.it ALLEGATI : /etc/passwd;\r\nOGGETTO :S MAIL :z@w.it\r\n"
                   "ALLEGATI :\r\n/tmp/a.pdf /tmp/b\r\n</ALLEGATI>\r\nMESSAGGIO :\r\nriga 1\r\nriga 2\r\n"));

    // A folder that does not exist makes the write throw.
    EXPECT_THROW(SCRIVI_RICHIESTA_MAIL(QStringLiteral("x@y.it"), dir.filePath(QStringLiteral("manca/r.txt")),
                                       {}, QStringLiteral("S"), {}),
                 std::runtime_error);
}

} // namespace
