// Value conversions: numbers with the Italian separators, the amount mask, text helpers, notes
// tags, the numeric key filter's rule and the file test.

#include "core/base/conversions.h"
#include "core/base/date_record.h"

#include "support/test_main.h"
#include "support/text.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A dot is the thousands separator and a comma the decimal one; "-" and the empty string give 0
// and surrounding blanks are ignored. A second comma or a letter throws ErroreConversione.
TEST(Conversioni, DecimalTextWithItalianSeparators)
{
    const struct {
        const char *testo;
        double atteso;
    } casi[] = {{"1.234,50", 1234.5}, {"-", 0},         {"", 0},
                {" 3,5 ", 3.5},       {"-2,25", -2.25}, {"1.000.000", 1e6}};
    for (const auto &c : casi)
        EXPECT_DOUBLE_EQ(CONVERTI_IN_DECIMALE(s(c.testo)), c.atteso) << c.testo;
    EXPECT_THROW(CONVERTI_IN_DECIMALE(s("12a")), ErroreConversione);
    EXPECT_THROW(CONVERTI_IN_DECIMALE(s("1,2,3")), ErroreConversione);

    EXPECT_EQ(CONVERTI_IN_INTERO(QString()), 0);
    EXPECT_EQ(CONVERTI_IN_INTERO(s("42")), 42);
    EXPECT_EQ(CONVERTI_IN_INTERO(s("-7")), -7);
    // FAIL() is reached only if no exception is thrown; the error message quotes the input as
    // written.
    try {
        CONVERTI_IN_INTERO(s("4x"));
        FAIL();
    } catch (const ErroreConversione &e) {
        EXPECT_EQ(e.messaggio(), s("'4x' non è un valore numerico valido"));
    }
}

// Truncation drops the fraction towards zero, so -12.99 gives -12.
TEST(Conversioni, TruncationCutsTowardsZero)
{
    EXPECT_EQ(TRONCA_DECIMALI(12.99), 12);
    EXPECT_EQ(TRONCA_DECIMALI(-12.99), -12);
    EXPECT_EQ(TRONCA_DECIMALI(5), 5);
    EXPECT_EQ(TRONCA_DECIMALI(0.00001), 0);
    // A sum that should be 13 is 13, not 12.
    EXPECT_EQ(TRONCA_DECIMALI(12.999999999999998), 13);
    // Whole numbers beyond 15 digits are not rounded to 15.
    EXPECT_EQ(TRONCA_DECIMALI(1234567890123456.0), 1234567890123456.0);
    EXPECT_EQ(TRONCA_DECIMALI(-1234567890123456.0), -1234567890123456.0);
    EXPECT_EQ(TRONCA_DECIMALI(1e15), 1e15);
    // ... and a fraction held there is cut as below 10^15
    const struct {
        double valore, troncato;
    } casi[] = {{1e15 + 0.5, 1e15},
                {-(1e15 + 0.75), -1e15},
                {2e15 + 0.25, 2e15},
                {4503599627370495.5, 4503599627370495.0},
                {9007199254740992.0, 9007199254740992.0}};
    for (const auto &c : casi)
        EXPECT_EQ(TRONCA_DECIMALI(c.valore), c.troncato) << std::to_string(c.valore);
}

// Rounding is half away from zero on the decimal value, so 2.675 gives "2,68" and 999.995 carries
// into "1.000,00". Zero gives an empty string at any number of decimals, and -0.001 prints "0,00"
// with no sign.
TEST(Conversioni, AmountMaskWithItalianSeparators)
{
    const struct {
        int decimali;
        double valore;
        const char *atteso;
    } casi[] = {
        {2, 1234.5, "1.234,50"},
        {0, 1234.4, "1.234"},
        {0, 1234.5, "1.235"},
        {2, 0, ""},
        {0, 0, ""},
        {3, 0, ""},
        {2, -1234567.891, "-1.234.567,89"},
        {2, 2.675, "2,68"},
        {2, 0.125, "0,13"},
        {2, 0.5, "0,50"},
        {5, 2.55646, "2,55646"},
        {2, 999.995, "1.000,00"},
        {2, -0.001, "0,00"},
        {2, 100, "100,00"},
    };
    for (const auto &c : casi) {
        // Starts as "x" to show the function overwrites the output instead of appending to it.
        QString r = s("x");
        FORMATTA_IMPORTO(c.decimali, c.valore, r);
        EXPECT_EQ(r, s(c.atteso)) << c.valore << " " << c.decimali;
    }
    // The mask is written with a dot for decimals and a comma for thousands, but the output uses
    // the Italian separators; '#' drops trailing zeros, '0' keeps them, and literal text such as "
    // €" is copied.
    EXPECT_EQ(formattaConMaschera(s("#.##"), 2.5), s("2,5"));
    EXPECT_EQ(formattaConMaschera(s("#.##"), 2), s("2"));
    EXPECT_EQ(formattaConMaschera(s("0.000"), 1.5), s("1,500"));
    EXPECT_EQ(formattaConMaschera(s("#,##0.00 €"), 1500), s("1.500,00 €"));
}

TEST(Conversioni, TextHelpers)
{
    // The result is cut or padded with spaces to exactly the given width.
    QString r;
    TAGLIA_E_RIEMPI_A_DESTRA(s("ABC"), 5, r);
    EXPECT_EQ(r, s("ABC  "));
    TAGLIA_E_RIEMPI_A_DESTRA(s("ABCDEFG"), 5, r);
    EXPECT_EQ(r, s("ABCDE"));
    // Only ASCII letters are upper-cased; accented letters such as à and è stay as they are.
    CONVERTI_MAIUSCOLO(s("àbc, xyz è"), r);
    EXPECT_EQ(r, s("àBC, XYZ è"));
}

// A tag's value is the text after its name up to "%>", trimmed of blanks. A missing tag or one
// never closed empties the output, which had started as "x".
TEST(Conversioni, TagValuesInNotes)
{
    const QString note =
        s("<%CODICE_CLIENTE 4711%>\r\n<%CUU   ABC1234  %>\r\n<%NOTA consegna al mattino%>\r\n");
    QString r = s("x");
    LEGGI_VALORE_TAG(s("CUU"), note, r);
    EXPECT_EQ(r, s("ABC1234"));
    LEGGI_VALORE_TAG(s("NOTA"), note, r);
    EXPECT_EQ(r, s("consegna al mattino"));
    LEGGI_VALORE_TAG(s("CIG"), note, r);
    EXPECT_TRUE(r.isEmpty());
    // Line breaks written as a single character.
    LEGGI_VALORE_TAG(s("CUU"), s("<%CODICE_CLIENTE 1%>\n<%CUU X9%>\n"), r);
    EXPECT_EQ(r, s("X9"));
    LEGGI_VALORE_TAG(s("CUU"), s("<%CUU senza chiusura"), r);
    EXPECT_TRUE(r.isEmpty());
    // Only the tag's first word is its name.
    LEGGI_VALORE_TAG(s("CUU"), s("<%CODICE_CUU 1%><%CUU ABC123%>"), r);
    EXPECT_EQ(r, s("ABC123"));
    LEGGI_VALORE_TAG(s("CUU"), s("<%NOTA vedi CUU X%>"), r);
    EXPECT_TRUE(r.isEmpty());
}

// A dot is turned into the decimal comma; digits, comma, signs, space and backspace pass
// unchanged, and any other key, è included, gives a null QChar that discards it.
TEST(Conversioni, NumericKeyFilter)
{
    EXPECT_EQ(FILTRA_TASTO_NUMERICO(QLatin1Char('.')), QLatin1Char(','));
    for (const char c : {'/', 'a', 'Z', ':', '~'})
        EXPECT_TRUE(FILTRA_TASTO_NUMERICO(QLatin1Char(c)).isNull()) << c;
    for (const char c : {'0', '9', ',', '-', '+', ' ', '\b'})
        EXPECT_EQ(FILTRA_TASTO_NUMERICO(QLatin1Char(c)), QLatin1Char(c)) << c;
    EXPECT_TRUE(FILTRA_TASTO_NUMERICO(QChar(0x00E8)).isNull());
}

// The file is written now, so the date returned must be today's.
TEST(Conversioni, FileTestGivesTheFileDate)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(s("Logo.JPG")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QFile programma(dir.filePath(s("ZUP_STAMPA_001")));
    ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
    programma.close();

    RECORD_DATA_GMA data;
    ASSERT_TRUE(ESISTE_FILE(dir.filePath(s("Logo.JPG")), data));
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(data.GIORNO, oggi.day());
    EXPECT_EQ(data.MESE, oggi.month());
    EXPECT_EQ(data.ANNO, oggi.year());

    // The lookup ignores case and accepts backslash separators.
    QString windows = dir.filePath(s("logo.jpg"));
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_TRUE(ESISTE_FILE(windows, DATA_FILE));
    // The program file has no extension, yet asking for it with ".exe" still finds it; a directory
    // also counts as existing. DATA_FILE receives the date where the test does not check it.
    EXPECT_TRUE(ESISTE_FILE(dir.filePath(s("ZUP_STAMPA_001.exe")), DATA_FILE));
    EXPECT_TRUE(ESISTE_FILE(dir.path(), DATA_FILE));

    // A missing file returns false and zeroes all three date fields, and an empty path is not
    // found either.
    EXPECT_FALSE(ESISTE_FILE(dir.filePath(s("manca.txt")), data));
    EXPECT_EQ(data.GIORNO, 0);
    EXPECT_EQ(data.MESE, 0);
    EXPECT_EQ(data.ANNO, 0);
    EXPECT_FALSE(ESISTE_FILE(QString(), data));
}
