// Settings, registry routines, log files and date conversions.

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "platform/dates/dates.h"
#include "platform/registry/registry.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

// Each test gets a fresh fixture, and with it its own temporary folder, a registry file inside it
// that starts with no keys, and default global settings.
class SettingsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Points the current-user registry at a file in this test's temporary folder, so that the
        // keys each test writes are gone when the folder is removed with the fixture.
        Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));
        // IMPOSTAZIONI is global and shared by every test, so it is reset here; otherwise one
        // test's installation code or paths would leak into the next.
        IMPOSTAZIONI = ZUP_Setting();
    }
    // Called after every test with a null time, so that a clock frozen by the log tests is not
    // left set for the tests that follow.
    void TearDown() override { testservizi::FERMA_OROLOGIO(QDateTime()); }

    Registry &reg() { return Registry::currentUser(); }
    // Reads a whole file as UTF-8; the result of open is not checked, so a missing file reads as
    // empty text, which the log assertions rely on.
    QString readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Holds the registry file and the logs; it is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

// Key paths and value names match ignoring case, and the value keeps the spelling it was first
// written with, so valueNames still returns "File_WAV_Intro" after the second write replaces its
// data.
TEST_F(SettingsTest, ValueNamesAndKeysMatchIgnoringCase)
{
    reg().writeString(QStringLiteral("\\Software\\ZUP\\CONTABILITA\\TREVANDOLA"),
                      QStringLiteral("File_WAV_Intro"), QStringLiteral("a.wav"));
    reg().writeString(QStringLiteral("\\software\\zup\\contabilita\\trevandola"),
                      QStringLiteral("FILE_WAV_INTRO"), QStringLiteral("b.wav"));
    EXPECT_EQ(reg().valueNames(RegKeys::Trevandola), QStringList{QStringLiteral("File_WAV_Intro")});
    EXPECT_EQ(reg().readString(RegKeys::Trevandola, QStringLiteral("file_wav_intro")),
              QStringLiteral("b.wav"));
    // Typed values: a string is not an integer, nor the other way round.
    reg().writeInteger(RegKeys::Generale, QStringLiteral("N"), 5);
    // "#5" is stored as text, and its leading "#" does not turn it into an integer when read.
    reg().writeString(RegKeys::Generale, QStringLiteral("S"), QStringLiteral("#5"));
    EXPECT_FALSE(reg().readString(RegKeys::Generale, QStringLiteral("N")).has_value());
    EXPECT_FALSE(reg().readInteger(RegKeys::Generale, QStringLiteral("S")).has_value());
    EXPECT_EQ(reg().readString(RegKeys::Generale, QStringLiteral("S")), QStringLiteral("#5"));
}

// Reads remember where a key and a value are stored; every change is read back at once.
TEST_F(SettingsTest, ReadsSeeEveryChangeOfTheKeys)
{
    const QString chiave = QStringLiteral("\\Software\\ZUP\\Prova");
    // Reads are checked before the key exists in either case, so a remembered miss must not hide
    // the write that follows.
    EXPECT_FALSE(reg().keyExists(chiave));
    EXPECT_FALSE(reg().keyExists(chiave.toLower()));
    EXPECT_FALSE(reg().readString(chiave, QStringLiteral("A")).has_value());
    EXPECT_FALSE(reg().readString(chiave.toLower(), QStringLiteral("a")).has_value());
    reg().writeString(chiave, QStringLiteral("A"), QStringLiteral("uno"));
    EXPECT_TRUE(reg().keyExists(chiave));
    EXPECT_TRUE(reg().keyExists(chiave.toLower()));
    EXPECT_EQ(reg().readString(chiave.toLower(), QStringLiteral("A")), QStringLiteral("uno"));
    EXPECT_EQ(reg().readString(chiave, QStringLiteral("a")), QStringLiteral("uno"));
    // Writing through an upper-case key and a lower-case name updates the same value, so there is
    // still only one name, "A".
    reg().writeString(chiave.toUpper(), QStringLiteral("a"), QStringLiteral("due"));
    EXPECT_EQ(reg().readString(chiave, QStringLiteral("A")), QStringLiteral("due"));
    EXPECT_EQ(reg().valueNames(chiave), QStringList{QStringLiteral("A")});
    reg().deleteValue(chiave, QStringLiteral("A"));
    EXPECT_FALSE(reg().readString(chiave, QStringLiteral("A")).has_value());
    reg().writeInteger(chiave + QStringLiteral("\\Sotto"), QStringLiteral("N"), 3);
    EXPECT_EQ(reg().readInteger(chiave + QStringLiteral("\\sotto"), QStringLiteral("n")), 3);
    // Deleting a key also removes its subkeys and their values, as the two checks on "\\Sotto"
    // show.
    reg().deleteKey(chiave);
    EXPECT_FALSE(reg().keyExists(chiave + QStringLiteral("\\Sotto")));
    EXPECT_FALSE(reg().readInteger(chiave + QStringLiteral("\\Sotto"), QStringLiteral("N")).has_value());
    // A key created after deletion exists with no values at all.
    reg().createKey(chiave);
    EXPECT_TRUE(reg().keyExists(chiave));
    EXPECT_TRUE(reg().valueNames(chiave).isEmpty());
}

// A name starting with "*" is read from the key as given, while a plain name is read from the key
// with the installation code appended; with ZUPCOD 1048, "PORT" is read from Odbc followed by
// "1048" and gives "9999".
TEST_F(SettingsTest, StarNamesReachTheKeyPlainNamesTheInstallationKey)
{
    IMPOSTAZIONI.ZUPCOD = 1048;
    reg().writeString(RegKeys::Odbc, QStringLiteral("PORT"), QStringLiteral("3306"));
    reg().writeString(RegKeys::Odbc + QStringLiteral("1048"), QStringLiteral("PORT"), QStringLiteral("9999"));
    QVariant v;
    EXPECT_TRUE(LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("*PORT"), REG_TESTO, v));
    EXPECT_EQ(v.toString(), QStringLiteral("3306"));
    EXPECT_TRUE(LEGGI_REGISTRO(RegKeys::Odbc, QStringLiteral("PORT"), REG_TESTO, v));
    EXPECT_EQ(v.toString(), QStringLiteral("9999"));

    // Writing follows the same rule, so a plain name goes to Cliente followed by "1048".
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FINESTRA"), REG_INTERO, 7);
    EXPECT_EQ(reg().readInteger(RegKeys::Cliente + QStringLiteral("1048"), QStringLiteral("FINESTRA")), 7);
}

TEST_F(SettingsTest, MissingValuesReadAsTheRoutineSays)
{
    // v starts at 99 so each check proves that the routine overwrote it.
    QVariant v = 99;
    // An integer stored as 0 gives False and 0.
    reg().writeInteger(RegKeys::Generale, QStringLiteral("ZERO"), 0);
    // An integer stored as 0 reads as a failure, so a caller cannot tell it from a missing value
    // by the return alone.
    EXPECT_FALSE(LEGGI_REGISTRO(RegKeys::Generale, QStringLiteral("*ZERO"), REG_INTERO, v));
    EXPECT_EQ(v.toInt(), 0);
    // A missing integer gives False and 0, and now exists.
    v = 99;
    // A missing integer is created with 0 while the read still reports failure.
    EXPECT_FALSE(LEGGI_REGISTRO(RegKeys::Generale, QStringLiteral("*NUOVO"), REG_INTERO, v));
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(reg().readInteger(RegKeys::Generale, QStringLiteral("NUOVO")), 0);
    // A missing Boolean is created as False and the read succeeds.
    EXPECT_TRUE(LEGGI_REGISTRO(RegKeys::Generale, QStringLiteral("*FLAG"), REG_BOOLEANO, v));
    EXPECT_FALSE(v.toBool());
    EXPECT_TRUE(reg().valueExists(RegKeys::Generale, QStringLiteral("FLAG")));
    // A missing text gives True and the empty text, and is not created.
    EXPECT_TRUE(LEGGI_REGISTRO(RegKeys::Generale, QStringLiteral("*TESTO"), REG_TESTO, v));
    EXPECT_EQ(v.toString(), QString());
    EXPECT_FALSE(reg().valueExists(RegKeys::Generale, QStringLiteral("TESTO")));
    // A key that does not exist at all reads as empty text.
    EXPECT_EQ(LEGGI_STRINGA_REGISTRO(QStringLiteral("\\Non\\Esiste"), QStringLiteral("X")), QString());
}

TEST_F(SettingsTest, FirstStartCreatesTheTree)
{
    // With an empty registry the load finds values missing and returns false, but it writes the
    // whole default tree, starting with ZUPCOD "0" and the Cliente key for code 0.
    EXPECT_FALSE(CARICA_IMPOSTAZIONI());
    EXPECT_EQ(reg().readString(RegKeys::Generale, QStringLiteral("ZUPCOD")), QStringLiteral("0"));
    EXPECT_TRUE(reg().keyExists(RegKeys::Cliente + QStringLiteral("0")));
    EXPECT_EQ(reg().readString(RegKeys::Cliente + QStringLiteral("0"), QStringLiteral("CODICEDITTA")),
              QStringLiteral("0"));
    // Missing FTP text reads as empty, and this does not by itself make the load fail.
    EXPECT_EQ(Parametri_Ftp.FFTP_PORT, QString()); // missing text reads as empty, the read succeeds
    // The working year of a new installation is the current one, and is written with the tree.
    const int anno = QDate::currentDate().year();
    // The default year is taken from the real clock when the load runs, not from a fixed value.
    EXPECT_EQ(IMPOSTAZIONI.ANNO_CORRENTE, anno);
    EXPECT_EQ(reg().readString(RegKeys::Cliente + QStringLiteral("0"), QStringLiteral("ANNO_CORRENTE")),
              QString::number(anno));
    // Amounts in euro to the cent, not rounded to the euro.
    EXPECT_EQ(IMPOSTAZIONI.VALUTA_ARTICOLO, QStringLiteral("1"));
    EXPECT_EQ(IMPOSTAZIONI.CIFRE_DECIMALI, 2);
    EXPECT_EQ(reg().readString(RegKeys::Generale, QStringLiteral("VALUTA_ARTICOLO")), QStringLiteral("1"));
}

// Saved and loaded again, currency "2" keeps 0 decimals rather than being reset to the two that
// currency "1" gets; the load returns true because every value is present.
TEST_F(SettingsTest, AChosenCurrencyKeepsItsDecimals)
{
    IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("2");
    IMPOSTAZIONI.CIFRE_DECIMALI = 0;
    SALVA_IMPOSTAZIONI();
    IMPOSTAZIONI = ZUP_Setting();
    EXPECT_TRUE(CARICA_IMPOSTAZIONI());
    EXPECT_EQ(IMPOSTAZIONI.VALUTA_ARTICOLO, QStringLiteral("2"));
    EXPECT_EQ(IMPOSTAZIONI.CIFRE_DECIMALI, 0);
}

TEST_F(SettingsTest, ANewInstallationCodeKeepsTheEuroDecimals)
{
    // Settings written under one installation code, the program then started with another
    // (a load that finds values missing reports it and writes them).
    CARICA_IMPOSTAZIONI();
    IMPOSTAZIONI.ZUPCOD = 1018;
    SALVA_IMPOSTAZIONI();
    reg().deleteValue(RegKeys::Cliente + QStringLiteral("1018"), QStringLiteral("CIFRE_DECIMALI"));
    IMPOSTAZIONI = ZUP_Setting();
    CARICA_IMPOSTAZIONI();
    // ZUPCOD is kept under Generale, so the load finds 1018 first and then reads that
    // installation's key, where CIFRE_DECIMALI is missing and comes back as 2.
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1018);
    EXPECT_EQ(IMPOSTAZIONI.CIFRE_DECIMALI, 2);
}

TEST_F(SettingsTest, LoadSaveRoundTripAndSchoolArchive)
{
    IMPOSTAZIONI.ZUPCOD = 1048;
    IMPOSTAZIONI.CODICEDITTA = 2;
    IMPOSTAZIONI.CIFRE_DECIMALI = 3;
    IMPOSTAZIONI.TIPO_DATABASE = 1;
    IMPOSTAZIONI.ANNO_CORRENTE = 2024;
    IMPOSTAZIONI.MULTIDITTA = QStringLiteral("S");
    IMPOSTAZIONI.File_WAV_Intro = QStringLiteral("intro.wav");
    IMPOSTAZIONI.FLAG_ARROTONDAMENTO = QStringLiteral("S");
    IMPOSTAZIONI.PASSWORD_CORRENTE = QStringLiteral("segreta");
    SALVA_IMPOSTAZIONI();
    const QString cli = RegKeys::Cliente + QStringLiteral("1048");
    // DB_Principale and DB_Scolastico are written directly after the save; on load, the school
    // archive path takes the place of DB_Principale.
    reg().writeString(cli, QStringLiteral("DB_Principale"), QStringLiteral("/vecchio.db"));
    reg().writeString(cli, QStringLiteral("DB_Scolastico"), QStringLiteral("/dati/scuola.db"));
    // An empty agent code loads as 0, and the next save writes it back as "0".
    reg().writeString(cli, QStringLiteral("CODAGENTE_PREDEFINITO"), QString());

    IMPOSTAZIONI = ZUP_Setting();
    EXPECT_TRUE(CARICA_IMPOSTAZIONI());
    EXPECT_EQ(IMPOSTAZIONI.ZUPCOD, 1048);
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 2);
    EXPECT_EQ(IMPOSTAZIONI.CIFRE_DECIMALI, 3);
    EXPECT_EQ(IMPOSTAZIONI.ANNO_CORRENTE, 2024);
    EXPECT_EQ(IMPOSTAZIONI.TIPO_DATABASE, 1);
    EXPECT_EQ(IMPOSTAZIONI.MULTIDITTA, QStringLiteral("S"));
    EXPECT_EQ(IMPOSTAZIONI.File_WAV_Intro, QStringLiteral("intro.wav"));
    EXPECT_EQ(IMPOSTAZIONI.CODAGENTE_PREDEFINITO, 0);
    EXPECT_EQ(IMPOSTAZIONI.DB_Principale, QStringLiteral("/dati/scuola.db"));
    // The password set before saving is not loaded back, because the save never wrote it.
    EXPECT_EQ(IMPOSTAZIONI.PASSWORD_CORRENTE, QString());
    SALVA_IMPOSTAZIONI();
    EXPECT_EQ(reg().readString(cli, QStringLiteral("CODAGENTE_PREDEFINITO")), QStringLiteral("0"));
    // The save writes the WAV setting under one spelling only, not as a second value differing in
    // case.
    EXPECT_EQ(reg().valueNames(RegKeys::Trevandola).filter(QStringLiteral("WAV"), Qt::CaseInsensitive).size(),
              1);
    // The password is never written.
    QFile f(reg().fileName());
    // sync is called first so that the file on disk holds everything written, before its bytes are
    // searched.
    reg().sync();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("segreta"));
    // Neither the group nor others may read the settings file.
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A save leaves DB_Principale and DB_Scolastico unwritten and keeps DB_PrimaNota and MAIL_SISTEMA
// as already stored, even though the global settings hold other values for all four.
TEST_F(SettingsTest, SaveLeavesTheArchivePathsAndTheSystemMailToTheirOwnWindows)
{
    IMPOSTAZIONI.ZUPCOD = 1048;
    const QString cli = RegKeys::Cliente + QStringLiteral("1048");
    reg().writeString(cli, QStringLiteral("DB_PrimaNota"), QStringLiteral("/dati/primanota.db"));
    reg().writeString(cli, QStringLiteral("MAIL_SISTEMA"), QStringLiteral("negozio@example.it"));
    IMPOSTAZIONI.DB_Principale = QStringLiteral("/altro.db");
    IMPOSTAZIONI.DB_PrimaNota = QStringLiteral("/altro-pn.db");
    IMPOSTAZIONI.MAIL_SISTEMA = QStringLiteral("altro@example.it");
    IMPOSTAZIONI.PRG_VESPRA = QStringLiteral("vespra.exe");
    SALVA_IMPOSTAZIONI();
    EXPECT_FALSE(reg().valueExists(cli, QStringLiteral("DB_Principale")));
    EXPECT_FALSE(reg().valueExists(cli, QStringLiteral("DB_Scolastico")));
    EXPECT_EQ(reg().readString(cli, QStringLiteral("DB_PrimaNota")), QStringLiteral("/dati/primanota.db"));
    EXPECT_EQ(reg().readString(cli, QStringLiteral("MAIL_SISTEMA")), QStringLiteral("negozio@example.it"));

    IMPOSTAZIONI = ZUP_Setting();
    EXPECT_TRUE(CARICA_IMPOSTAZIONI());
    EXPECT_EQ(IMPOSTAZIONI.DB_PrimaNota, QStringLiteral("/dati/primanota.db"));
    EXPECT_EQ(IMPOSTAZIONI.MAIL_SISTEMA, QStringLiteral("negozio@example.it"));
    // PRG_VESPRA, unlike the paths and the mail, is saved and loaded back.
    EXPECT_EQ(IMPOSTAZIONI.PRG_VESPRA, QStringLiteral("vespra.exe"));
}

TEST_F(SettingsTest, BadNumberKeepsDefaultAndTheRestStillLoads)
{
    IMPOSTAZIONI.ZUPCOD = 7;
    IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("1");
    SALVA_IMPOSTAZIONI();
    const QString cli = RegKeys::Cliente + QStringLiteral("7");
    // "due" is not a number, so the load returns false, and CIFRE_DECIMALI keeps the default of 0
    // from ZUP_Setting.
    reg().writeString(cli, QStringLiteral("CIFRE_DECIMALI"), QStringLiteral("due"));
    reg().writeString(cli, QStringLiteral("UTENTE_CORRENTE"), QStringLiteral("mario"));
    reg().writeString(cli, QStringLiteral("TIPO_DATABASE"), QStringLiteral("2"));
    IMPOSTAZIONI = ZUP_Setting();
    EXPECT_FALSE(CARICA_IMPOSTAZIONI());
    EXPECT_EQ(IMPOSTAZIONI.CIFRE_DECIMALI, 0);
    EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, QStringLiteral("mario"));
    // The load goes on past the bad value, so later values are still read.
    EXPECT_EQ(IMPOSTAZIONI.TIPO_DATABASE, 2); // read after the failed value
    // The load leaves the stored value as it was.
    EXPECT_EQ(reg().readString(cli, QStringLiteral("TIPO_DATABASE")), QStringLiteral("2"));
}

// A log line is the frozen time, then "[" with ZUPCOD padded to five digits, a ".", CODICEDITTA
// padded to two digits, "]", then the user and the text, ending in CRLF; 1048 and 1 give
// "[01048.01]", while 7 and 123 give "[00007.123]", because a wider company code is not cut. The
// file is named Log, then the clock's year and month, then the extension.
TEST_F(SettingsTest, LogLinesAndFileNames)
{
    testservizi::FERMA_OROLOGIO(QDateTime(QDate(2024, 9, 5), QTime(9, 3, 7)));
    IMPOSTAZIONI.ZUPCOD = 1048;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("mario");
    IMPOSTAZIONI.DB_Principale = dir.path() + QStringLiteral("/Scuola.db");
    SCRIVI_LOG(QStringLiteral("primo"), QStringLiteral(".log"));
    // With no log folder set, the folder of DB_Principale is used and stored in SENTIERO_LOG with
    // a trailing "/".
    EXPECT_EQ(IMPOSTAZIONI.SENTIERO_LOG, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Log202409.log"))),
              QStringLiteral("05/09/2024 09:03:07 - [01048.01] mario - primo\r\n"));

    // ".csv" lines are written bare, without the time and user prefix.
    SCRIVI_LOG(QStringLiteral("nudo;csv"), QStringLiteral(".csv"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Log202409.csv"))), QStringLiteral("nudo;csv\r\n"));
    // An extension other than those shown, such as ".qrq", writes no file at all.
    SCRIVI_LOG(QStringLiteral("niente"), QStringLiteral(".qrq"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Log202409.qrq"))));

    IMPOSTAZIONI.ZUPCOD = 7;
    IMPOSTAZIONI.CODICEDITTA = 123;
    // Each line gets its own prefix and time.
    SCRIVI_LOG_RIGHE({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("Log202409.log")))
                    .endsWith(QStringLiteral(
                        "[00007.123] mario - a\r\n05/09/2024 09:03:07 - [00007.123] mario - b\r\n")));

    // The file stays open between lines: another writer's line lands between them, and a file
    // removed meanwhile is made again, and one made again by another writer is written to.
    const QString log = dir.filePath(QStringLiteral("Log202409.log"));
    {
        QFile altro(log);
        ASSERT_TRUE(altro.open(QIODevice::Append));
        altro.write("altra postazione\r\n");
    }
    // The new line goes after the other writer's line, not over it.
    SCRIVI_LOG(QStringLiteral("c"), QStringLiteral(".log"));
    EXPECT_TRUE(readFile(log).endsWith(
        QStringLiteral("mario - b\r\naltra postazione\r\n05/09/2024 09:03:07 - [00007.123] mario - c\r\n")));
    // Writing to ".txt" opens a second log, which must not take the ".log" line written next.
    SCRIVI_LOG(QStringLiteral("t"), QStringLiteral(".txt")); // an open log named after it
    ASSERT_TRUE(QFile::remove(log));
    // The removed ".log" is made again and holds only the new line.
    SCRIVI_LOG(QStringLiteral("d"), QStringLiteral(".log"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Log202409.txt"))),
              QStringLiteral("05/09/2024 09:03:07 - [00007.123] mario - t\r\n"));
    EXPECT_EQ(readFile(log), QStringLiteral("05/09/2024 09:03:07 - [00007.123] mario - d\r\n"));
    ASSERT_TRUE(QFile::remove(log));
    {
        QFile nuovo(log);
        ASSERT_TRUE(nuovo.open(QIODevice::WriteOnly));
        nuovo.write("nuovo\r\n");
    }
    // The file made by another writer is appended to, so its line "nuovo" stays first.
    SCRIVI_LOG(QStringLiteral("e"), QStringLiteral(".log"));
    EXPECT_EQ(readFile(log), QStringLiteral("nuovo\r\n05/09/2024 09:03:07 - [00007.123] mario - e\r\n"));

    // A folder that cannot be written is skipped without stopping the caller.
    IMPOSTAZIONI.SENTIERO_LOG = dir.path() + QStringLiteral("/manca/");
    // The folder does not exist; nothing is asserted, so the test only requires that the call
    // returns.
    SCRIVI_LOG(QStringLiteral("perso"), QStringLiteral(".log"));
}

// A server archive has no file whose folder would take the logs: they go to the folder beside
// the settings, made for its owner only.
TEST_F(SettingsTest, WithoutAnArchiveFileLogsGoBesideTheSettings)
{
    // TIPO_DATABASE 1 with DB_Principale left empty means there is no archive file whose folder
    // could take the logs.
    testservizi::FERMA_OROLOGIO(QDateTime(QDate(2024, 9, 5), QTime(9, 3, 7)));
    IMPOSTAZIONI.TIPO_DATABASE = 1;
    SCRIVI_LOG(QStringLiteral("Connessione non riuscita"), QStringLiteral(".log"));
    const QString cartella = dir.filePath(QStringLiteral("log"));
    // The default folder is "log" inside the folder of the registry file, with a trailing "/".
    EXPECT_EQ(CARTELLA_LOG_PREDEFINITA(), cartella + QLatin1Char('/'));
    EXPECT_EQ(IMPOSTAZIONI.SENTIERO_LOG, cartella + QLatin1Char('/'));
    EXPECT_TRUE(readFile(cartella + QStringLiteral("/Log202409.log"))
                    .contains(QStringLiteral("Connessione non riuscita")));
    // The folder is made with no read access for the group or for others, and no execute access
    // for others.
    EXPECT_EQ(QFile::permissions(cartella) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

// Typed dates in day/month/year form become yyyymmdd; single digits and a two-digit year are
// accepted ("99" gives 1999), while an impossible day such as 29 February in a non-leap year, the
// blank mask, and empty text all give empty text.
TEST(Dates, ConversionsBothWays)
{
    struct Case {
        const char *typed;
        const char *stored;
    };
    for (const Case &c :
         {Case{"05/09/2024", "20240905"}, Case{"5/9/2024", "20240905"}, Case{"29/02/2024", "20240229"},
          Case{"31/12/99", "19991231"}, Case{"29/02/2023", ""}, Case{"  /  /    ", ""}, Case{"", ""}}) {
        QString r;
        DateCharToAnsi(r, QString::fromLatin1(c.typed));
        EXPECT_EQ(r, QString::fromLatin1(c.stored)) << c.typed;
    }
    QString r;
    // Format 0 gives day/month/year and format 1 gives month/day/year.
    DateAnsiToChar(r, QStringLiteral("20240307"), 0);
    EXPECT_EQ(r, QStringLiteral("07/03/2024"));
    DateAnsiToChar(r, QStringLiteral("20240307"), 1);
    EXPECT_EQ(r, QStringLiteral("03/07/2024"));
    // A stored value too short to hold a date gives the blank mask.
    DateAnsiToChar(r, QStringLiteral("2024"), 0);
    EXPECT_EQ(r, QStringLiteral("  /  /    "));
}

} // namespace
