/*
 * Tests the barcode and label services: EAN check digits, ISBN checks and ISBN-10/13 conversion,
 * internal barcodes built from brand and article numbers, publisher prefixes, padding helpers, and
 * item labels sent to a file, a printer or a recording output. Local helpers recompute check
 * digits by the published rules, so expected values do not depend on the code under test. Tests
 * that change shared state (IMPOSTAZIONI fields, the installed notifier, the printer service)
 * restore it through a scope guard, local copies or fixture SetUp/TearDown. The database tests run
 * once per available backend, and SetUp rebuilds the article, brand and lookup tables before each
 * case.
 */
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/services/barcodes.h"
#include "core/ui/label_printer.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <ostream>
#include <stdexcept>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

// Check digits computed here by the published rules, apart from the code under test.
bool eanValido(const QString &ean)
{
    // Weights alternate 1 and 3 from the first character, and the sum including the check digit
    // must be a multiple of 10. For 4006381333931 the weighted sum is 90, so it is valid.
    if (ean.size() != 13)
        return false;
    int somma = 0;
    for (int i = 0; i < 13; ++i) {
        if (!ean.at(i).isDigit())
            return false;
        // Odd indices (2nd, 4th, … character) get weight 3.
        somma += ean.at(i).digitValue() * (i % 2 ? 3 : 1);
    }
    return somma % 10 == 0;
}

// Weights run from 10 down to 1, and the total must be a multiple of 11. For 880815310X the first
// nine give 254, and X adds 10 for 264, which is 24 × 11.
bool isbn10Valido(const QString &isbn)
{
    if (isbn.size() != 10)
        return false;
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = isbn.at(i);
        // X counts as 10 only in the last position. Anywhere else, and for any non-digit,
        // digitValue gives -1, which the next check rejects.
        const int valore = (i == 9 && c == QLatin1Char('X')) ? 10 : c.digitValue();
        if (valore < 0)
            return false;
        somma += valore * (10 - i);
    }
    return somma % 11 == 0;
}

// One fixture row: the same book as ISBN-13 and ISBN-10, with a title for trace messages.
struct Libro {
    QString isbn13;
    QString isbn10;
    QString titolo;
};

// Reads the semicolon-separated fixture, skipping the header line and dropping rows with fewer
// than three fields. A failed open is reported, the returned list comes back empty, and the
// caller's size assertion then stops the test.
QList<Libro> libriScolastici()
{
    QFile f(QStringLiteral(ZUP_FIXTURES_DIR "/barcodes/libri_scolastici.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<Libro> libri;
    f.readLine(); // header
    while (!f.atEnd()) {
        // trimmed() strips the line ending, so the last field carries no newline.
        const QStringList campi = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(';'));
        if (campi.size() >= 3)
            libri.append({campi[0], campi[1], campi[2]});
    }
    return libri;
}

// Scope guard that sets IMPOSTAZIONI.ZUPCOD for one test and puts the earlier value back in its
// destructor, so later tests see the original installation code.
class Installazione
{
  public:
    explicit Installazione(int codice) : m_prima(IMPOSTAZIONI.ZUPCOD) { IMPOSTAZIONI.ZUPCOD = codice; }
    ~Installazione() { IMPOSTAZIONI.ZUPCOD = m_prima; }

  private:
    int m_prima;
};

// Installs a RecordingNotifier as the message sink and hands its ownership to IMPOSTA_NOTIFICA.
// The raw pointer lets the test read what was recorded. Each caller clears the sink with
// IMPOSTA_NOTIFICA(nullptr) once it is done.
RecordingNotifier *registraMessaggi()
{
    auto notifier = std::make_unique<RecordingNotifier>();
    RecordingNotifier *r = notifier.get();
    IMPOSTA_NOTIFICA(std::move(notifier));
    return r;
}

} // namespace

// Only the first 12 characters count. A 13th digit, even a wrong one, and trailing letters are
// ignored. Example: 000000000000 gives 0.
TEST(CifraControlloEan, PublishedRuleOnFirstTwelveCharacters)
{
    const struct {
        const char *codice;
        int cifra;
    } casi[] = {
        {"978880815310", 4},  {"9788808153104", 4}, // a 13th character does not count
        {"9788808153109", 4}, {"978880815310XYZ", 4},
        {"000000000000", 0},  {"400638133393", 1}, // 4006381333931, a common retail EAN
        {"800001200345", 9},
    };
    for (const auto &c : casi) {
        const QString codice = QString::fromLatin1(c.codice);
        EXPECT_EQ(CALCOLA_CIFRA_CONTROLLO_EAN(codice), c.cifra) << c.codice;
        // Appending the expected digit must form an EAN that the independent rule accepts, so the
        // table itself is checked too.
        EXPECT_TRUE(eanValido(codice.left(12) + QString::number(c.cifra))) << c.codice;
    }
}

// Cases that must throw: fewer than 12 characters, a letter (including O in place of zero) among
// the first 12, or a blank among the first 12.
TEST(CifraControlloEan, ShortCodeOrLetterIsAnError)
{
    for (const char *codice : {"", "97888081531", "97888081531A", "97888O815310", "978 80815310"})
        EXPECT_THROW(CALCOLA_CIFRA_CONTROLLO_EAN(QString::fromLatin1(codice)), std::invalid_argument)
            << codice;
}

// Rules shown by the cases. Empty input counts as correct. Length is checked first: 8808153104
// gets the length message even though it lacks 978. The 978 prefix is checked next: ABCDEFGHIJKLM
// and the valid 979 EAN are "not a book". A wrong check digit or a typed letter then gives
// "errato".
TEST(VerificaIsbn, AnswersAndMessages)
{
    const struct {
        const char *codice;
        bool esito;
        const char *messaggio;
    } casi[] = {
        {"", true, "ISBN Corretto !"},
        {"9788808153104", true, "ISBN Corretto !"},
        {"9788808153105", false, "ISBN errato !"},
        {"978880815310X", false, "ISBN errato !"},
        {"97888A8153104", false, "ISBN errato !"}, // a typed letter gets a message, not an error
        {"978880815310", false, "Lunghezza ISBN ERRATA !"},
        {"97888081531044", false, "Lunghezza ISBN ERRATA !"},
        {"8808153104", false, "Lunghezza ISBN ERRATA !"},
        {"9798808153104", false, "ISBN non identifica un libro !"},
        {"9791234567896", false, "ISBN non identifica un libro !"}, // valid EAN, but 979
        {"9770000000000", false, "ISBN non identifica un libro !"}, // ISSN
        {"4006381333931", false, "ISBN non identifica un libro !"},
        {"ABCDEFGHIJKLM", false, "ISBN non identifica un libro !"},
    };
    for (const auto &c : casi) {
        // Presetting "vecchio" proves every outcome overwrites the message, including the accepted
        // ones.
        QString messaggio = QStringLiteral("vecchio");
        EXPECT_EQ(VERIFICA_ISBN(QString::fromLatin1(c.codice), messaggio), c.esito) << c.codice;
        EXPECT_EQ(messaggio, QString::fromLatin1(c.messaggio)) << c.codice;
    }
}

// Real school books: the fixture's ISBN-10 and ISBN-13 pairs convert both ways.
TEST(ConversioniIsbn, ItalianSchoolBooksBothWays)
{
    const QList<Libro> libri = libriScolastici();
    // At least ten books, so the round trips cover more than a few prefixes.
    ASSERT_GE(libri.size(), 10);
    int conX = 0;
    for (const Libro &l : libri) {
        SCOPED_TRACE(l.titolo.toStdString());
        ASSERT_TRUE(eanValido(l.isbn13)) << "fixture";
        ASSERT_TRUE(isbn10Valido(l.isbn10)) << "fixture";
        // The nine core digits after 978 must equal the first nine of the ISBN-10.
        ASSERT_EQ(l.isbn13.mid(3, 9), l.isbn10.left(9)) << "fixture";
        // Counting ISBN-10s that end in X makes sure the fixture exercises the X check character.
        conX += l.isbn10.endsWith(QLatin1Char('X'));

        QString messaggio;
        EXPECT_TRUE(VERIFICA_ISBN(l.isbn13, messaggio));
        EXPECT_EQ(CONVERTI_ISBN10_IN_EAN13(l.isbn10), l.isbn13);
        // Nine characters with no check character convert the same way as ten.
        EXPECT_EQ(CONVERTI_ISBN10_IN_EAN13(l.isbn10.left(9)), l.isbn13);

        // The short ISBN ends with the EAN check digit, not the ISBN-10 check character.
        const QString corto = CONVERTI_ISBN13_IN_ISBN10(l.isbn13);
        // Example: 9788808153104 becomes 880815310 + 4 = 8808153104, even though the real ISBN-10
        // is 880815310X.
        EXPECT_EQ(corto, l.isbn10.left(9) + l.isbn13.right(1));
        // The short form converts back because the 10th character is dropped, not checked.
        EXPECT_EQ(CONVERTI_ISBN10_IN_EAN13(corto), l.isbn13);
    }
    EXPECT_GE(conX, 2) << "the fixture should hold ISBN-10s ending in X";
}

TEST(ConversioniIsbn, Isbn13ToShortRefusesOtherCodes)
{
    EXPECT_EQ(CONVERTI_ISBN13_IN_ISBN10(QStringLiteral("9788808153104")), QStringLiteral("8808153104"));
    // Anything that is not 13 digits starting with 978 and passing the check, including a leading
    // blank, gives an empty string.
    for (const char *codice : {"", "978880815310", "97888081531044", "9798808153104", "4006381333931",
                               "978880815310X", "97888A8153104", " 978880815310"})
        EXPECT_EQ(CONVERTI_ISBN13_IN_ISBN10(QString::fromLatin1(codice)), QString()) << codice;
}

// Nine or ten characters whose first nine are digits become 978 + those nine + a freshly computed
// EAN check digit. Any other input comes back unchanged: X808153104 keeps its leading letter, and
// 88081531A has a non-digit.
TEST(ConversioniIsbn, Isbn10ToEan13)
{
    const struct {
        const char *codice;
        const char *atteso;
    } casi[] = {
        {"880815310", "9788808153104"},
        {"8808153104", "9788808153104"},
        {"880815310X", "9788808153104"}, // the old check character is dropped, not checked
        {"ABC", "ABC"},
        {"", ""},
        {"88081531", "88081531"},
        {"88081531A", "88081531A"},
        {"X808153104", "X808153104"},
        {"9788808153104", "9788808153104"}, // not 9 or 10 characters: unchanged
        {"88081531041", "88081531041"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CONVERTI_ISBN10_IN_EAN13(QString::fromLatin1(c.codice)), QString::fromLatin1(c.atteso))
            << c.codice;
}

TEST(CodiceBarreInterno, BrandAndArticleWithCheckDigit)
{
    // Code 1000 keeps the check digit. Compare installation 1015 below.
    Installazione normale(1000);
    const struct {
        int marca;
        int articolo;
        const char *atteso;
    } casi[] = {
        {12, 345, "0000012003457"},        {0, 0, "0000000000000"},
        {8000012, 345, "8000012003459"}, // the article card's "8" + brand in 6 digits
        {9999999, 99999, "9999999999994"}, {12, 123456, "00000121234562"}, // wider codes are not cut
    };
    for (const auto &c : casi) {
        const QString codice = GENERA_CODBAR_INTERNO(c.marca, c.articolo);
        EXPECT_EQ(codice, QString::fromLatin1(c.atteso)) << c.marca << "/" << c.articolo;
        // Wider codes such as the 14-character one are not EANs, so the independent check is
        // skipped for them.
        if (codice.size() == 13) {
            EXPECT_TRUE(eanValido(codice)) << c.atteso;
        }
    }
}

TEST(CodiceBarreInterno, Installation1015HasNoCheckDigit)
{
    // Under installation 1015 the same brand and article give only the 12 padded digits.
    Installazione senzaControllo(1015);
    EXPECT_EQ(GENERA_CODBAR_INTERNO(12, 345), QStringLiteral("000001200345"));
}

TEST(PrefissoEanMarca, FiveDigitsAfterPrefixForIsbnAndIssn)
{
    // For ISBN and ISSN the prefix is the five characters after the three-digit lead. Example:
    // ISSN 9771234567003 gives 12345. Any other type, empty included, returns the code unchanged.
    // A code too short to reach past the lead gives an empty string.
    const struct {
        const char *codice;
        const char *tipo;
        const char *atteso;
    } casi[] = {
        {"9788808153104", "ISBN", "88081"},     {"9788839528995", "ISBN", "88395"},
        {"9771234567003", "ISSN", "12345"},     {"8001234567890", "EAN", "8001234567890"},
        {"9788808153104", "", "9788808153104"}, {"978", "ISBN", ""},
    };
    for (const auto &c : casi)
        EXPECT_EQ(PREFISSO_EAN_MARCA(QString::fromLatin1(c.codice), QString::fromLatin1(c.tipo)),
                  QString::fromLatin1(c.atteso))
            << c.codice << " " << c.tipo;
}

TEST(TestiDeiCodici, PaddingAndTextAfterDot)
{
    // Numbers are padded on the left and never cut. Strings get the whole filler repeated once per
    // missing character: ab to width 4 with xy needs 2, giving xyxyab. Width 0 leaves the text as
    // is.
    const QString zero = QStringLiteral("0");
    EXPECT_EQ(RIEMPI_NUMERO_A_SINISTRA(7, 3, zero), QStringLiteral("007"));
    EXPECT_EQ(RIEMPI_NUMERO_A_SINISTRA(12345, 3, zero), QStringLiteral("12345"));
    EXPECT_EQ(RIEMPI_NUMERO_A_SINISTRA(123, 3, zero), QStringLiteral("123"));
    EXPECT_EQ(RIEMPI_NUMERO_A_SINISTRA(0, 5, zero), QStringLiteral("00000"));
    EXPECT_EQ(RIEMPI_STRINGA_A_SINISTRA(QStringLiteral("1,50"), 8, QStringLiteral(" ")),
              QStringLiteral("    1,50"));
    EXPECT_EQ(RIEMPI_STRINGA_A_SINISTRA(QStringLiteral("ab"), 4, QStringLiteral("xy")),
              QStringLiteral("xyxyab"));
    EXPECT_EQ(RIEMPI_STRINGA_A_SINISTRA(QStringLiteral("abc"), 0, zero), QStringLiteral("abc"));

    // Takes the text after the first dot and trims it. With no dot the whole trimmed text is
    // returned, and a trailing dot leaves an empty string.
    EXPECT_EQ(ESTRAI_TESTO_DOPO_PUNTO(QStringLiteral("12. Narrativa  ")), QStringLiteral("Narrativa"));
    EXPECT_EQ(ESTRAI_TESTO_DOPO_PUNTO(QStringLiteral("A.B.C")), QStringLiteral("B.C"));
    EXPECT_EQ(ESTRAI_TESTO_DOPO_PUNTO(QStringLiteral("  Senza punto ")), QStringLiteral("Senza punto"));
    EXPECT_EQ(ESTRAI_TESTO_DOPO_PUNTO(QStringLiteral("Fine.")), QString());
}

namespace
{

// Sample label data. The leading blanks in category, colour and size show these fields are copied
// verbatim. The price 1234.5 exercises the thousands separator.
DatiEtichetta maglia()
{
    DatiEtichetta d;
    d.RagSoc = QStringLiteral("Cartolibreria Città");
    d.DESCR_MARCA = QStringLiteral("Zanichelli");
    d.DESRC_ARTICOLO = QStringLiteral("Felpa è blu");
    d.DESCR_SCATEG = QStringLiteral(" Abbigliamento");
    d.DESCR_COLORE = QStringLiteral(" Blu");
    d.DSESSO = QStringLiteral("Uomo");
    d.TAGLIA = QStringLiteral(" XL");
    d.PREZZO = 1234.5;
    d.CODBAR_UNITARIO = QStringLiteral("0000012003457");
    return d;
}

} // namespace

TEST(EtichettaArticolo, SixLinesInOrder)
{
    // Order: company, brand + description, category/colour/sex, size, price, barcode. "  Taglia "
    // joined with " XL" gives the doubled blank.
    EXPECT_EQ(COMPONI_ETICHETTA(maglia()).righe(),
              QStringList({QStringLiteral("Cartolibreria Città"), QStringLiteral("Zanichelli Felpa è blu"),
                           QStringLiteral(" Abbigliamento,  Blu, Uomo"), QStringLiteral("  Taglia  XL"),
                           QStringLiteral("  EUR 1.234,50"), QStringLiteral("0000012003457")}));

    // With only description and price set, the empty brand still leaves its separating blank, and
    // the details line keeps both commas.
    DatiEtichetta libro;
    libro.DESRC_ARTICOLO = QStringLiteral("Grammatica");
    libro.PREZZO = 7.9;
    const Etichetta e = COMPONI_ETICHETTA(libro);
    EXPECT_EQ(e.Descrizione, QStringLiteral(" Grammatica"));
    EXPECT_EQ(e.Dettagli, QStringLiteral(", , "));
    EXPECT_EQ(e.Taglia, QString()); // no size: an empty line
    // The price always shows two decimals with a decimal comma: 7.9 becomes 7,90.
    EXPECT_EQ(e.Prezzo, QStringLiteral("  EUR 7,90"));
    EXPECT_EQ(e.righe().size(), 6);
}

// The labels file sits beside the main database. Opening it replaces any earlier content, every
// line ends in CRLF, and accented letters become single code page 1252 bytes.
TEST(EtichettaArticolo, LabelsFileBesideMainDatabaseIn1252WithCrLf)
{
    QTemporaryDir dir;
    const QString primaDb = IMPOSTAZIONI.DB_Principale;
    // Pointing the main database into the temporary folder is what places ETICHETTE.NUX there.
    IMPOSTAZIONI.DB_Principale = dir.filePath(QStringLiteral("archivio.db"));
    const QString nome = dir.filePath(QStringLiteral("ETICHETTE.NUX"));
    {
        QFile vecchio(nome);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        // Stale content that must not survive the open.
        vecchio.write("etichette di ieri\r\n");
    }

    auto uscita = APRI_FILE_ETICHETTE();
    ASSERT_TRUE(uscita);
    DatiEtichetta libro;
    libro.RagSoc = QStringLiteral("Libreria");
    libro.DESRC_ARTICOLO = QStringLiteral("Storia");
    libro.PREZZO = 19.8;
    libro.CODBAR_UNITARIO = QStringLiteral("9788808153104");
    EXPECT_TRUE(uscita->Scrivi(COMPONI_ETICHETTA(maglia())));
    EXPECT_TRUE(uscita->Scrivi(COMPONI_ETICHETTA(libro)));
    EXPECT_TRUE(uscita->Chiudi());
    IMPOSTAZIONI.DB_Principale = primaDb;

    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Cartolibreria Citt\xE0\r\n"
                                      "Zanichelli Felpa \xE8 blu\r\n"
                                      " Abbigliamento,  Blu, Uomo\r\n"
                                      "  Taglia  XL\r\n"
                                      "  EUR 1.234,50\r\n"
                                      "0000012003457\r\n"
                                      "Libreria\r\n"
                                      " Storia\r\n"
                                      ", , \r\n"
                                      "\r\n"
                                      "  EUR 19,80\r\n"
                                      "9788808153104\r\n"));
}

// Line breaks inside a field become blanks, so a label cannot spill into more than six lines. A CR
// LF pair gives one blank, and a lone CR or LF gives one each. Characters with no code page 1252
// byte become '?'.
TEST(EtichettaArticolo, LabelsFileKeepsSixLinesAndReplacesCharactersOutsideTheCodePage)
{
    QTemporaryDir dir;
    const QString primaDb = IMPOSTAZIONI.DB_Principale;
    IMPOSTAZIONI.DB_Principale = dir.filePath(QStringLiteral("archivio.db"));
    auto uscita = APRI_FILE_ETICHETTE();
    ASSERT_TRUE(uscita);
    Etichetta e;
    e.Ditta = QStringLiteral("Libreria\r\nRossi");
    e.Descrizione = QStringLiteral("Łódź \u20AC\nsud\r");
    e.CodiceBarre = QStringLiteral("123");
    EXPECT_TRUE(uscita->Scrivi(e));
    EXPECT_TRUE(uscita->Chiudi());
    IMPOSTAZIONI.DB_Principale = primaDb;

    QFile f(dir.filePath(QStringLiteral("ETICHETTE.NUX")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dati = f.readAll();
    // The four empty lines after the description are the unset details, size and price fields.
    EXPECT_EQ(dati, QByteArray("Libreria Rossi\r\n?\xF3"
                               "d? \x80 sud \r\n\r\n\r\n\r\n123\r\n"));
    // No 0x1A byte is appended after the last line.
    EXPECT_FALSE(dati.contains('\x1A'));
}

TEST(EtichettaArticolo, LabelsFileThatCannotBeCreatedIsReported)
{
    RecordingNotifier *messaggi = registraMessaggi();
    const QString primaDb = IMPOSTAZIONI.DB_Principale;
    // A folder that does not exist makes file creation fail.
    IMPOSTAZIONI.DB_Principale = QStringLiteral("/cartella/che/non/esiste/archivio.db");
    EXPECT_FALSE(APRI_FILE_ETICHETTE());
    IMPOSTAZIONI.DB_Principale = primaDb;
    // Exactly one message is shown for the failure, and it starts with the text below.
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(
        messaggi->messages[0].startsWith(QStringLiteral("Impossibile creare il file delle etichette")));
    IMPOSTA_NOTIFICA(nullptr);
}

TEST(EtichettaArticolo, NoLabelPrinterIsReported)
{
    RecordingNotifier *messaggi = registraMessaggi();
    {
        // For this block the printer service yields no output, so opening the label printer
        // without an argument finds no printer.
        ServizioSostituito<std::unique_ptr<UscitaEtichette>()> senza(SERVIZI().stampanteEtichette, nullptr);
        EXPECT_FALSE(APRI_STAMPANTE_ETICHETTE());
    }
    EXPECT_EQ(messaggi->messages,
              QStringList{QStringLiteral("Nessuna stampante disponibile per le etichette")});
    IMPOSTA_NOTIFICA(nullptr);
}

// Each label must come out as its own PDF page. The test is skipped when pdftotext is not
// installed.
TEST(EtichettaArticolo, PrinterGetsOnePageALabel)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etichette.pdf"));
    auto stampante = std::make_unique<QPrinter>();
    stampante->setOutputFormat(QPrinter::PdfFormat);
    stampante->setOutputFileName(pdf);
    // 62×29 mm pages, sized like a label.
    stampante->setPageSize(QPageSize(QSizeF(62, 29), QPageSize::Millimeter));

    auto uscita = APRI_STAMPANTE_ETICHETTE(std::move(stampante));
    DatiEtichetta libro;
    libro.RagSoc = QStringLiteral("Libreria");
    libro.DESRC_ARTICOLO = QStringLiteral("Storia");
    libro.CODBAR_UNITARIO = QStringLiteral("9788808153104");
    EXPECT_TRUE(uscita->Scrivi(COMPONI_ETICHETTA(maglia())));
    EXPECT_TRUE(uscita->Scrivi(COMPONI_ETICHETTA(libro)));
    EXPECT_TRUE(uscita->Chiudi());

    QProcess p;
    // -layout keeps line positions, and pdftotext separates pages with form feeds, which the split
    // below uses.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QStringList pagine =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pagine.size(), 2);
    for (const char *testo :
         {"Cartolibreria Città", "Felpa è blu", "Taglia XL", "EUR 1.234,50", "0000012003457"})
        EXPECT_TRUE(pagine[0].simplified().contains(QString::fromUtf8(testo))) << testo << "\n"
                                                                               << pagine[0].toStdString();
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("9788808153104"))) << pagine[1].toStdString();
}

// --- Routines on the database -------------------------------------------------------------

namespace
{

// Label output that only collects each label's lines in order and reports success for every write
// and close.
class EtichetteRegistrate : public UscitaEtichette
{
  public:
    QList<QStringList> etichette;
    bool Scrivi(const Etichetta &e) override
    {
        etichette << e.righe();
        return true;
    }
    bool Chiudi() override { return true; }
};

// Database fixture run once per backend. SetUp saves the database type and company code and maps
// the backend to type 0, 1 or 2. It sets company 2, so labels pick "Cartolibreria Città" over row
// 1. It then installs a recording notifier and creates the tables with their lookup rows. Code 0
// rows carry the "none" descriptions that labels must print as empty.
class ArchivioArticoli : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        m_tipoDatabase = IMPOSTAZIONI.TIPO_DATABASE;
        m_ditta = IMPOSTAZIONI.CODICEDITTA;
        // SQLite maps to 0, ODBC to 1, and any other backend to 2.
        IMPOSTAZIONI.TIPO_DATABASE = GetParam() == db::Backend::SQLite ? 0
                                     : GetParam() == db::Backend::ODBC ? 1
                                                                       : 2;
        IMPOSTAZIONI.CODICEDITTA = 2;
        m_db = std::make_unique<testdb::TestDatabase>(GetParam());
        messaggi = registraMessaggi();
        for (const char *ddl : {
                 "CREATE TABLE TB_ARTICOLO (CODICE INTEGER PRIMARY KEY, MARCA INTEGER, CODBAR_UNITARIO "
                 "VARCHAR(20), "
                 "DESCRIZIONE VARCHAR(100), PREZZO DOUBLE, COD_SESSO VARCHAR(1), COD_TAGLIA INTEGER, "
                 "COD_COLORE INTEGER, SUBCATEGORIA INTEGER)",
                 "CREATE TABLE TB_MARCA (CODICE INTEGER PRIMARY KEY, DESCRIZIONE VARCHAR(80), CODICE_EAN "
                 "VARCHAR(20))",
                 "CREATE TABLE TB_TAGLIE (CODICE INTEGER PRIMARY KEY, VAL_01 VARCHAR(20))",
                 "CREATE TABLE TB_COLORE (CODICE INTEGER PRIMARY KEY, COLORE VARCHAR(40))",
                 "CREATE TABLE TB_SUBCATEG (CODICE INTEGER PRIMARY KEY, DESCRSUBCAT VARCHAR(85))",
                 "CREATE TABLE TB_SESSO (CODICE VARCHAR(1) PRIMARY KEY, DSESSO VARCHAR(20))",
                 "CREATE TABLE TB_DITTA (CODICE INTEGER PRIMARY KEY, RAGSOC VARCHAR(80))",
                 "INSERT INTO TB_MARCA VALUES (0, '(Nessuno)', ''), (7, 'Zanichelli', NULL), (12, 'Sport "
                 "Più', NULL)",
                 "INSERT INTO TB_TAGLIE VALUES (0, ''), (3, 'XL')",
                 "INSERT INTO TB_COLORE VALUES (0, ''), (4, 'Blu')",
                 "INSERT INTO TB_SUBCATEG VALUES (0, '(Nessuno)'), (9, 'Felpe')",
                 "INSERT INTO TB_SESSO VALUES ('M', 'Uomo'), ('F', 'Donna')",
                 "INSERT INTO TB_DITTA VALUES (1, 'Altra ditta'), (2, 'Cartolibreria Città')",
             })
            m_db->db().exec(QString::fromUtf8(ddl));
    }

    void TearDown() override
    {
        // The test database is released first, and only then are the sink and settings restored.
        m_db.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI.TIPO_DATABASE = m_tipoDatabase;
        IMPOSTAZIONI.CODICEDITTA = m_ditta;
    }

    db::Database &db() { return m_db->db(); }
    // Reads an article's stored barcode, passing the code as a bound parameter.
    QString codbar(int articolo)
    {
        return db()
            .scalar(QStringLiteral("SELECT CODBAR_UNITARIO FROM TB_ARTICOLO WHERE CODICE = :C"),
                    {{QStringLiteral("C"), articolo}})
            .toString();
    }

    RecordingNotifier *messaggi = nullptr;

  private:
    std::unique_ptr<testdb::TestDatabase> m_db;
    int m_tipoDatabase = 0;
    int m_ditta = 0;
};

} // namespace

TEST_P(ArchivioArticoli, MissingBarcodesGetInternalOnesOthersStay)
{
    // Installation 1033 still adds the check digit.
    Installazione normale(1033);
    db().exec(
        QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, MARCA, CODBAR_UNITARIO) VALUES "
                       "(1, 12, ''), (2, 12, NULL), (3, 5, '8001234567890'), (345, 12, ''), (4, NULL, '')"));
    ASSERT_NO_THROW(ASSEGNA_CODBAR_MANCANTI());
    // Brand 12 and article 1 give 000001200001, whose weighted sum is 8, so the check digit is 2.
    EXPECT_EQ(codbar(1), QStringLiteral("0000012000012"));
    EXPECT_EQ(codbar(2), QStringLiteral("0000012000029"));
    EXPECT_EQ(codbar(3), QStringLiteral("8001234567890"));
    EXPECT_EQ(codbar(345), QStringLiteral("0000012003457"));
    EXPECT_EQ(codbar(4), QStringLiteral("0000000000048"));
    for (int articolo : {1, 2, 345, 4})
        EXPECT_TRUE(eanValido(codbar(articolo))) << articolo;
    // A successful run shows no messages.
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

TEST_P(ArchivioArticoli, PublisherPrefixStoredOnlyInMode1)
{
    const auto eanMarca = [this](int marca) {
        return db()
            .scalar(QStringLiteral("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = :C"),
                    {{QStringLiteral("C"), marca}})
            .toString();
    };
    // The prefix is returned in both modes, but only mode 1 stores it in the brand's CODICE_EAN.
    // After the mode 0 call the column is still NULL.
    EXPECT_EQ(GENERA_EAN_MARCA(0, 7, QStringLiteral("9788808153104"), QStringLiteral("ISBN")),
              QStringLiteral("88081"));
    EXPECT_EQ(eanMarca(7), QString());
    EXPECT_EQ(GENERA_EAN_MARCA(1, 7, QStringLiteral("9788808153104"), QStringLiteral("ISBN")),
              QStringLiteral("88081"));
    EXPECT_EQ(eanMarca(7), QStringLiteral("88081"));
    // A scanned code reaches the statement as a value, quotes and all.
    EXPECT_EQ(GENERA_EAN_MARCA(1, 12, QStringLiteral("80'12; --"), QStringLiteral("EAN")),
              QStringLiteral("80'12; --"));
    EXPECT_EQ(eanMarca(12), QStringLiteral("80'12; --"));
    // Brand 0's own value stays as it was, so only the given brand's row is written.
    EXPECT_EQ(eanMarca(0), QString());
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

TEST_P(ArchivioArticoli, PublisherPrefixFailureIsShownAndPrefixReturned)
{
    // Without TB_MARCA the write fails.
    db().exec(QStringLiteral("DROP TABLE TB_MARCA"));
    db().invalidateStructure();
    EXPECT_EQ(GENERA_EAN_MARCA(1, 7, QStringLiteral("9788808153104"), QStringLiteral("ISBN")),
              QStringLiteral("88081"));
    EXPECT_EQ(GENERA_EAN_MARCA(2, 7, QStringLiteral("9788808153104"), QStringLiteral("ISBN")),
              QStringLiteral("88081"));
    // Modes 1 and 2 each report the failure once, yet both still return the prefix.
    EXPECT_EQ(messaggi->messages,
              QStringList(2, QStringLiteral("ERRORE GENERAZIONE EAN Casa Editrice/Marca")));
}

TEST_P(ArchivioArticoli, LabelReadsArticleWithItsLookups)
{
    // Article 13 points to colour 99, which has no row. Article 12 has a NULL sex and code 0
    // lookups.
    db().exec(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, MARCA, CODBAR_UNITARIO, DESCRIZIONE, PREZZO, "
                             "COD_SESSO, COD_TAGLIA, "
                             "COD_COLORE, SUBCATEGORIA) VALUES "
                             "(10, 12, '0000012000106', 'Felpa', 1234.5, 'M', 3, 4, 9), "
                             "(11, 7, '9788808153104', 'Grammatica', 7.9, 'F', 0, 0, 0), "
                             "(12, 0, '', 'Quaderno', 0, NULL, 0, 0, 0), "
                             "(13, 12, '', 'Senza colore in tabella', 1, 'M', 0, 99, 0)"));
    // LIBERA_QUERY_TEMPO acts as the deleter, so the query is freed when the test ends, whether it
    // passes or fails.
    std::unique_ptr<db::Query, bool (*)(db::DataSet *)> query(
        CREA_QUERY_TEMPO(QStringLiteral("ARCHIVIO_DATI"), false), &LIBERA_QUERY_TEMPO);
    EtichetteRegistrate uscita;
    EXPECT_TRUE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 10));
    EXPECT_TRUE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 11));
    EXPECT_TRUE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 12));
    EXPECT_FALSE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 13)); // colour 99 has no row
    // A missing article returns false. Neither false case adds a label, so only three are
    // collected.
    EXPECT_FALSE(STAMPA_ETICHETTA_ARTICOLO(*query, uscita, 999));
    ASSERT_EQ(uscita.etichette.size(), 3);
    const QString ditta = QStringLiteral("Cartolibreria Città");
    EXPECT_EQ(uscita.etichette[0],
              QStringList({ditta, QStringLiteral("Sport Più Felpa"), QStringLiteral(" Felpe,  Blu, Uomo"),
                           QStringLiteral("  Taglia  XL"), QStringLiteral("  EUR 1.234,50"),
                           QStringLiteral("0000012000106")}));
    // Code 0 lookups print as empty: no subcategory, an empty size line, only the sex "Donna".
    EXPECT_EQ(uscita.etichette[1],
              QStringList({ditta, QStringLiteral("Zanichelli Grammatica"), QStringLiteral(", , Donna"),
                           QString(), QStringLiteral("  EUR 7,90"), QStringLiteral("9788808153104")}));
    // Brand and subcategory "(Nessuno)" come out empty, a NULL sex is empty, and an empty barcode
    // gives an empty last line.
    EXPECT_EQ(uscita.etichette[2], QStringList({ditta, QStringLiteral(" Quaderno"), QStringLiteral(", , "),
                                                QString(), QStringLiteral("  EUR 0,00"), QString()}));
}

// One instance per available backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, ArchivioArticoli, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
