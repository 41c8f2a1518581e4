/*
 * Tests the fiscal-code service: the VAT number check, the three-letter surname code, the
 * cadastral code lookup in a towns file inside a given folder, and the full 16-character fiscal
 * code. Expected codes were computed by hand from the published tables. The lookup and full-code
 * tests share the towns fixture folder, and a missing towns file raises std::runtime_error from
 * both.
 */
#include "core/services/fiscal_code.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace
{

// Folder holding the towns list COMUNI.txt.
const QString CARTELLA_COMUNI = QStringLiteral(ZUP_FIXTURES_DIR "/comuni");

TEST(ControllaPartitaIva, CheckDigitLengthAndDigits)
{
    // Exactly eleven digits, with no blanks or letters. Example 12345678903: the odd-place digits
    // sum to 25, the even-place digits doubled (subtracting 9 above 9) sum to 22, the total is 47,
    // and the check digit is (10 − 7) % 10 = 3.
    const struct {
        const char *partitaIva;
        bool valida;
    } casi[] = {
        {"00000000000", true},  {"12345678903", true},  {"09000000001", true}, // doubled 9 counts 9
        {"01000000008", true},  {"12345678901", false},                        // wrong check digit
        {"12345678904", false}, {"1234567890", false},  {"123456789031", false}, {"", false},
        {"A0000000000", false}, // letters no longer count as 0
        {"0000000000O", false}, {"1234567890 ", false}, {" 2345678903", false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CONTROLLA_PARTITA_IVA(QString::fromLatin1(c.partitaIva)), c.valida) << c.partitaIva;
}

TEST(CalcolaCodiceCognome, PublishedRule)
{
    // Consonants come first, then vowels, padded with X to three letters. Blanks, apostrophes and
    // hyphens are skipped, and lower case is accepted. Example: AN gives N, then A, then X, so
    // NAX.
    const struct {
        const char *cognome;
        const char *atteso;
    } casi[] = {
        {"ROSSI", "RSS"},    {"DE LUCA", "DLC"}, {"FO", "FOX"},   {"O", "OXX"},     {"AN", "NAX"},
        {"D'ANGELO", "DNG"}, {"Bianchi", "BNC"}, {"Mosè", "MSO"}, {"  EA ", "EAX"}, {"RE-AI", "REA"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CALCOLA_CODICE_COGNOME(QString::fromUtf8(c.cognome)), QLatin1String(c.atteso)) << c.cognome;
}

TEST(CercaCodiceCatastale, LooksUpTownAndProvince)
{
    // An exact name match beats a partial one, typed text is trimmed, and the case of letters must
    // match.
    const struct {
        const char *comune;
        const char *provincia;
        const char *atteso;
    } casi[] = {
        {"ROMA", "RM", "H501"},
        {"CAPRI", "NA", "B696"},  // the equal name wins over ANACAPRI, which comes first
        {"ANACAP", "NA", "A268"}, // part of a longer name
        {"NAPOLI", "NA", "F839"},
        {"FORLÌ", "FC", "D704"},   // code page 1252 in the file
        {" ROMA ", " RM", "H501"}, // blanks around the typed text
        {"ROMA", "MI", ""},
        {"ROMA", "", ""},   // an empty province never matches
        {"", "RM", ""},     // nor an empty town
        {"roma", "RM", ""}, // the comparison keeps case
        {"PARIGI", "EE", ""},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CERCA_CODICE_CATASTALE(QString::fromUtf8(c.comune), QString::fromUtf8(c.provincia),
                                         CARTELLA_COMUNI),
                  QLatin1String(c.atteso))
            << c.comune << " " << c.provincia;
}

// The folder may use backslashes, and the file name's case may differ from COMUNI.txt.
TEST(CercaCodiceCatastale, FolderWithBackslashesAndFileNameInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dati")));
    ASSERT_TRUE(QFile::copy(CARTELLA_COMUNI + QStringLiteral("/COMUNI.txt"),
                            dir.filePath(QStringLiteral("dati/comuni.TXT"))));
    QString cartella = dir.filePath(QStringLiteral("dati"));
    cartella.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(CERCA_CODICE_CATASTALE(QStringLiteral("MILANO"), QStringLiteral("MI"), cartella),
              QLatin1String("F205"));
}

TEST(CercaCodiceCatastale, MissingFileRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(CERCA_CODICE_CATASTALE(QStringLiteral("ROMA"), QStringLiteral("RM"), dir.path()),
                 std::runtime_error);
    // The full calculation raises the same error when its towns file is missing.
    DD dati{QStringLiteral("Mario"),
            QStringLiteral("Rossi"),
            QDate(1980, 1, 1),
            QStringLiteral("Roma"),
            QStringLiteral("RM"),
            true,
            dir.path()};
    QString codice;
    EXPECT_THROW(CALCOLA_CODICE_FISCALE(dati, codice), std::runtime_error);
}

TEST(CalcolaCodiceFiscale, MenAndWomen)
{
    // expected codes computed by hand with the published tables
    const struct {
        const char *nome;
        const char *cognome;
        QDate nascita;
        bool maschio;
        const char *comune;
        const char *provincia;
        const char *atteso;
    } casi[] = {
        {"Mario", "Rossi", QDate(1980, 1, 1), true, "Roma", "RM", "RSSMRA80A01H501U"},
        {"Maria", "Bianchi", QDate(1980, 3, 5), false, "Milano", "mi", "BNCMRA80C45F205Y"},
        {"Gianfranco", "De Luca", QDate(2001, 12, 31), true, "NAPOLI", "NA", "DLCGFR01T31F839W"},
        {"Anna Maria", "D'Angelo", QDate(1975, 7, 15), false, "Torino", "TO", "DNGNMR75L55L219J"},
        {"Ugo", "Fo", QDate(1950, 2, 28), true, "Capri", "NA", "FOXGUO50B28B696G"},
        {"Al", "O", QDate(1999, 10, 9), false, "Forlì", "FC", "OXXLAX99R49D704E"},
        {"Giò", "Mosè", QDate(2000, 2, 29), true, "Bologna", "BO", "MSOGIO00B29A944O"},
    };
    for (const auto &c : casi) {
        const DD dati{QString::fromUtf8(c.nome),
                      QString::fromUtf8(c.cognome),
                      c.nascita,
                      QString::fromUtf8(c.comune),
                      QString::fromUtf8(c.provincia),
                      c.maschio,
                      CARTELLA_COMUNI};
        // The preset proves the output is replaced.
        QString codice = QStringLiteral("vecchio");
        CALCOLA_CODICE_FISCALE(dati, codice);
        EXPECT_EQ(codice, QLatin1String(c.atteso)) << c.nome << " " << c.cognome;
    }
}

// Each case reuses the previous output, so an empty result proves a failed calculation clears the
// old code and does not keep it.
TEST(CalcolaCodiceFiscale, EmptyWhenItCannotBeBuilt)
{
    const DD buono{QStringLiteral("Mario"), QStringLiteral("Rossi"), QDate(1980, 1, 1),
                   QStringLiteral("Roma"),  QStringLiteral("RM"),    true,
                   CARTELLA_COMUNI};
    QString codice;
    CALCOLA_CODICE_FISCALE(buono, codice);
    ASSERT_EQ(codice.size(), 16);

    DD dati = buono;
    dati.NATO_LUOGO = QStringLiteral("Parigi");
    CALCOLA_CODICE_FISCALE(dati, codice);
    EXPECT_TRUE(codice.isEmpty()) << "town not in the list";

    dati = buono;
    dati.NATO_PROVI = QStringLiteral("MI");
    CALCOLA_CODICE_FISCALE(dati, codice);
    EXPECT_TRUE(codice.isEmpty()) << "town in another province";

    dati = buono;
    // A name made only of a blank and an apostrophe has no letters.
    dati.NOME = QStringLiteral(" ' ");
    CALCOLA_CODICE_FISCALE(dati, codice);
    EXPECT_TRUE(codice.isEmpty()) << "no name";

    dati = buono;
    dati.COGNOME.clear();
    CALCOLA_CODICE_FISCALE(dati, codice);
    EXPECT_TRUE(codice.isEmpty()) << "no surname";

    dati = buono;
    dati.NATO_DATA = QDate();
    CALCOLA_CODICE_FISCALE(dati, codice);
    EXPECT_TRUE(codice.isEmpty()) << "no birth date";
}

} // namespace
