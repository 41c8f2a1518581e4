// The external book catalogue (its stand-in program answering through the registry mailbox),
// the on-line book card "Libri.html" (its stand-in control program), and the publishers' ISBN
// prefixes.

#include "articles_fixture.h"
#include "masterdata/book_catalogue.h"

#include "core/base/log.h"
#include "core/base/service_registry.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using masterdata_test::Archivio;
using masterdata_test::cartellaSostituti;

namespace
{

// An empty prefix is bound as a null QVariant, so CODICE_EAN is stored as NULL rather than as an
// empty string.
void marca(const Archivio &a, int codice, const QString &descrizione, const QString &prefisso = QString())
{
    a.esegui(QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (:C, :D, :E)"),
             {{QStringLiteral("C"), codice},
              {QStringLiteral("D"), descrizione},
              {QStringLiteral("E"), prefisso.isEmpty() ? QVariant() : QVariant(prefisso)}});
}

// The :P placeholder is bound once and used twice, so the selling and purchase prices start equal.
// The stock is fixed at 7, which the update test checks is kept.
void libro(const Archivio &a, int codice, int marcaLibro, const QString &codbar, double prezzo = 0)
{
    a.esegui(
        QStringLiteral(
            "INSERT INTO TB_ARTICOLO (CODICE, MARCA, CODBAR_UNITARIO, DESCRIZIONE, PREZZO, PREZZO_ACQ, QTA) "
            "VALUES (:C, :M, :B, :D, :P, :P, 7)"),
        {{QStringLiteral("C"), codice},
         {QStringLiteral("M"), marcaLibro},
         {QStringLiteral("B"), codbar},
         {QStringLiteral("D"), QStringLiteral("Libro ") + QString::number(codice)},
         {QStringLiteral("P"), prezzo}});
}

// Each test runs once per available backend. The Archivio is created in SetUp rather than held as
// a member, so a missing server can skip the test before any archive is made.
class Prefissi : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // A backend other than SQLite needs a reachable MariaDB test server; without one the test
        // is skipped, not failed.
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam());
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(Prefissi, PublisherFromTheShortestMatchingPrefixOfABookBarcode)
{
    // Three prefixes of 5, 4 and 7 characters are stored, and two of them ("88081" and "8808")
    // overlap.
    marca(*a, 1, QStringLiteral("Cinque"), QStringLiteral("88081"));
    marca(*a, 2, QStringLiteral("Quattro"), QStringLiteral("8808"));
    marca(*a, 3, QStringLiteral("Sette"), QStringLiteral("8804123"));
    struct Caso {
        const char *codice;
        int atteso;
    };
    // The cases compare the digits after a leading "978" with the prefixes. For example, after
    // "978" the barcode "9788808123453" continues with "8808123453", which starts with both "8808"
    // and "88081", and publisher 2 is expected.
    const Caso casi[] = {
        {"9788808123453", 2}, // 5 and 4 characters match: the 4-character prefix wins
        {"9788804123453", 3}, // only the 7-character prefix
        {"9788899999999", 0}, // no prefix
        {"8001978808123", 0}, // "978" not at the start: no book
        {"", 0},
    };
    // The barcode is streamed with a failure so that the failing case is named.
    for (const Caso &c : casi)
        EXPECT_EQ(CERCA_MARCA_DA_ISBN(QString::fromLatin1(c.codice)), c.atteso) << c.codice;
}

// Each publisher's prefix is derived from its books' barcodes. Publisher 1's books share "881234"
// after "978", which is expected back as "88-881234", its first two digits before the dash.
// Publisher 4's single book gives its seven digits "0345678" after "978".
TEST_P(Prefissi, PrefixDerivedFromThePublishersBooks)
{
    marca(*a, 1, QStringLiteral("Sei"));
    libro(*a, 10, 1, QStringLiteral("9788812345671"));
    libro(*a, 11, 1, QStringLiteral("9788812349999")); // same first nine, different tenth
    marca(*a, 2, QStringLiteral("Sette"));
    libro(*a, 12, 2, QStringLiteral("9788123456781"));
    libro(*a, 13, 2, QStringLiteral("9788123456798")); // same first ten
    marca(*a, 3, QStringLiteral("Misto"));
    libro(*a, 14, 3, QStringLiteral("9788850000001"));
    libro(*a, 15, 3, QStringLiteral("9798850000001")); // 978 and 979: no prefix
    marca(*a, 4, QStringLiteral("Estero"));
    libro(*a, 16, 4, QStringLiteral("9780345678901"));

    // The same r is reused across calls. The empty results for publishers 3 and 99 show that each
    // call overwrites it instead of keeping the previous publisher's value.
    QString r;
    CALCOLA_CODICE_EAN_MARCA(1, r);
    EXPECT_EQ(r, QStringLiteral("88-881234"));
    CALCOLA_CODICE_EAN_MARCA(2, r);
    EXPECT_EQ(r, QStringLiteral("81-8123456"));
    CALCOLA_CODICE_EAN_MARCA(3, r);
    EXPECT_EQ(r, QString());
    CALCOLA_CODICE_EAN_MARCA(4, r);
    EXPECT_EQ(r, QStringLiteral("03-0345678"));
    CALCOLA_CODICE_EAN_MARCA(99, r);
    EXPECT_EQ(r, QString());

    // Besides the dashed form returned, the prefix is saved without the dash in
    // TB_MARCA.CODICE_EAN. The mixed publisher 3 keeps NULL.
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = 1")).toString(),
              QStringLiteral("881234"));
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE_NAZIONE FROM TB_MARCA WHERE CODICE = 1")).toInt(), 1);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE_NAZIONE FROM TB_MARCA WHERE CODICE = 4")).toInt(), 0);
    EXPECT_TRUE(a->valore(QStringLiteral("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = 3")).isNull());
    // The prefix now finds the publisher.
    EXPECT_EQ(CERCA_MARCA_DA_ISBN(QStringLiteral("9788812345999")), 1);
}

// BackendName names each instance after its backend in the test output.
INSTANTIATE_TEST_SUITE_P(Archivi, Prefissi, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// --- the book card "Libri.html" ----------------------------------------------------------------

TEST(SchedaLibro, LabelledLinesValuesCutAtBreakAndPricesWithTheDecimalComma)
{
    // The lines end in CRLF. Each value must stop at "<br>", so " altro" is dropped, and must be
    // trimmed, as the publisher's spaces show. "1.234,50" uses a dot for thousands and a comma for
    // decimals, and reads as 1234.5.
    const QByteArray html = "<html><body>\r\n"
                            "TITOLO : L'isola del tesoro<br> altro\r\n"
                            "ISBN : 9788808123453<br>\r\n"
                            "AUTORE : Stevenson<br>\r\n"
                            "PAGINE : trecento<br>\r\n"
                            "PREZZO DI COPERTINA : 1.234,50<br>\r\n"
                            "CASA EDITRICE :  Mondadori  <br>\r\n";
    // LEGGI_SCHEDA_LIBRO works on raw bytes, so these card tests need no Archivio.
    const SCHEDA_LIBRO_WEB s = LEGGI_SCHEDA_LIBRO(html);
    EXPECT_EQ(s.valore(QStringLiteral("TITOLO")), QStringLiteral("L'isola del tesoro"));
    EXPECT_EQ(s.valore(QStringLiteral("ISBN")), QStringLiteral("9788808123453"));
    EXPECT_EQ(s.valore(QStringLiteral("CASA EDITRICE")), QStringLiteral("Mondadori"));
    EXPECT_DOUBLE_EQ(s.PREZZO, 1234.5);
    // "trecento" does not read as a number. It is the only bad value here, so exactly one warning
    // is expected in avvisi.
    EXPECT_FALSE(s.haPagine); // not a number: empty, and said
    EXPECT_EQ(s.avvisi.size(), 1);
    EXPECT_FALSE(s.ha(QStringLiteral("COLLANA")));
}

TEST(SchedaLibro, APriceThatIsNotANumberCountsAsEmptyAndIsSaid)
{
    // NaN, infinities, exponent notation and a number followed by text must all give a price of 0
    // and one warning that quotes the raw value.
    for (const char *prezzo : {"nan", "inf", "-inf", "1e3", "12,50 euro", "NaN"}) {
        const SCHEDA_LIBRO_WEB s =
            LEGGI_SCHEDA_LIBRO(QByteArray("PREZZO DI COPERTINA : ") + prezzo + "<br>\r\n");
        EXPECT_DOUBLE_EQ(s.PREZZO, 0) << prezzo;
        ASSERT_EQ(s.avvisi.size(), 1) << prezzo;
        EXPECT_TRUE(s.avvisi[0].contains(QLatin1String(prezzo))) << prezzo;
    }
    // A plain price with a dot as its decimal separator and no comma is still accepted.
    EXPECT_DOUBLE_EQ(LEGGI_SCHEDA_LIBRO("PREZZO DI COPERTINA : 18.5<br>").PREZZO, 18.5);
}

TEST(SchedaLibro, WindowsCodePageWhenNotUtf8)
{
    // The first line is not valid UTF-8, so it must be decoded with the Windows code page. The
    // second line is valid UTF-8 and must come through unchanged.
    const QByteArray html = "TITOLO : Perch\xe8 s\xec \x80<br>\n"; // cp1252 è, ì, €
    EXPECT_EQ(LEGGI_SCHEDA_LIBRO(html).valore(QStringLiteral("TITOLO")), QString::fromUtf8("Perchè sì €"));
    EXPECT_EQ(LEGGI_SCHEDA_LIBRO(QByteArray("TITOLO : Città<br>")).valore(QStringLiteral("TITOLO")),
              QString::fromUtf8("Città"));
}

// The Archivio member's constructor resets OPZIONI_GENERALI before SetUp runs, so WEB_ARCHIVIO has
// to be set here. TearDown removes the variable so that the card does not reach later tests in the
// same process.
class LibroDaWeb : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        OPZIONI_GENERALI.WEB_ARCHIVIO = QStringLiteral("Libri");
        qputenv("ZUP_TEST_SCHEDA_LIBRO", (cartellaSostituti() + QStringLiteral("/libro.html")).toUtf8());
    }
    void TearDown() override { qunsetenv("ZUP_TEST_SCHEDA_LIBRO"); }
    // The control program's answer is expected here, in the archive folder. The tests check that
    // it does not remain after an import.
    QString libriHtml() const { return a.cartella() + QStringLiteral("/Libri.html"); }
    Archivio a;
};

TEST_F(LibroDaWeb, NewTitleInsertedWithItsLookupsAndTheCardConsumed)
{
    OPZIONI_GENERALI.WEB_ARCHIVIO = QStringLiteral("Libri");
    marca(a, 5, QStringLiteral("Zanichelli"));
    // Only the barcode is filled in. The import must insert a new article and write its new code
    // back into art.
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
    ASSERT_TRUE(IMPORTA_LIBRO_DA_WEB(art));
    EXPECT_GT(art.CODICE, 0);
    EXPECT_FALSE(QFile::exists(libriHtml()));
    const QVariantMap k{{QStringLiteral("C"), art.CODICE}};
    // Reads one column of the new article. The column name is pasted in as text, since it cannot
    // be bound, while the article code is bound as :C.
    auto col = [&](const char *c) {
        return a.valore(QStringLiteral("SELECT %1 FROM TB_ARTICOLO WHERE CODICE = :C").arg(QLatin1String(c)),
                        k);
    };
    EXPECT_EQ(col("DESCRIZIONE").toString(), QStringLiteral("Il nuovo libro"));
    EXPECT_EQ(col("LINEA").toString(), QStringLiteral("Rossi Mario"));
    EXPECT_EQ(col("L_ISBN").toString(), QStringLiteral("8808123459")); // nine digits + EAN-13 check digit
    EXPECT_EQ(col("MARCA").toInt(), 5);                                // the existing publisher
    EXPECT_EQ(col("CATEGORIA").toInt(), 1);
    EXPECT_DOUBLE_EQ(col("PREZZO").toDouble(), 18.5);
    EXPECT_DOUBLE_EQ(col("PREZZO_ACQ").toDouble(), 18.5);
    EXPECT_EQ(col("L_PAGINE").toInt(), 320);
    EXPECT_EQ(col("COD_IVA").toInt(), 4);
    // A newly inserted title gets a PROVENIENZA beginning "WEB:I:", while the update test expects
    // "WEB:A:".
    EXPECT_TRUE(col("PROVENIENZA").toString().startsWith(QLatin1String("WEB:I:")));
    // A new subject and series were added to their tables.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_SUBCATEG WHERE DESCRSUBCAT = 'Matematica'")).toInt(),
        1);
    EXPECT_EQ(
        col("L_CODCOLLANA").toInt(),
        a.valore(QStringLiteral("SELECT CODICE FROM TB_COLLANA WHERE COLLANA = 'Scuola media'")).toInt());
    // The request line was written to the ".iss" log.
    QString iss;
    // Joins the text of every ".iss" file in the folder. The request line pairs the barcode with
    // ZUPCOD, whose fixture default is 1048.
    for (const QFileInfo &f : QDir(a.cartella()).entryInfoList({QStringLiteral("*.iss")})) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        iss += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(iss.contains(QStringLiteral("9788808123459:1048"))) << iss.toStdString();
}

TEST_F(LibroDaWeb, ExistingTitleUpdatedKeepingItsStockAndItsPrices)
{
    // Book 40 has price 12 and stock 7, and its purchase price is set to zero. The import must
    // keep PREZZO at 12 and the stock at 7, fill PREZZO_ACQ with the card's 18.5 and replace the
    // description, without adding a second article.
    libro(a, 40, 0, QStringLiteral("9788808123459"), 12.0);
    a.esegui(QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO_ACQ = 0 WHERE CODICE = 40"));
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
    ASSERT_TRUE(IMPORTA_LIBRO_DA_WEB(art));
    EXPECT_EQ(art.CODICE, 40);
    EXPECT_DOUBLE_EQ(a.valore(QStringLiteral("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 40")).toDouble(),
                     12.0);
    EXPECT_DOUBLE_EQ(
        a.valore(QStringLiteral("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 40")).toDouble(), 18.5);
    EXPECT_DOUBLE_EQ(a.valore(QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 40")).toDouble(),
                     7.0);
    EXPECT_EQ(a.valore(QStringLiteral("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 40")).toString(),
              QStringLiteral("Il nuovo libro"));
    EXPECT_TRUE(a.valore(QStringLiteral("SELECT PROVENIENZA FROM TB_ARTICOLO WHERE CODICE = 40"))
                    .toString()
                    .startsWith(QLatin1String("WEB:A:")));
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 1);
}

TEST_F(LibroDaWeb, ACardOverTenMegabytesIsRefusedUnread)
{
    // The file is resized to one byte more than MAX_BYTE_SCHEDA_LIBRO, which pads it without
    // writing the bytes. The import must refuse it, insert nothing and leave no Libri.html behind.
    const QString grande = a.cartella() + QStringLiteral("/grande.html");
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TITOLO : Gigante<br>\n");
        ASSERT_TRUE(f.resize(MAX_BYTE_SCHEDA_LIBRO + 1));
    }
    qputenv("ZUP_TEST_SCHEDA_LIBRO", grande.toUtf8());
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
    EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(libriHtml()));
}

// A pipe or a device left under the card's name is refused at once, and the log says why.
TEST_F(LibroDaWeb, ACardThatIsAPipeOrADeviceIsRefusedAtOnce)
{
    qunsetenv("ZUP_TEST_SCHEDA_LIBRO"); // the control program leaves no card
    ::alarm(60);                        // a read that waits on the pipe fails instead of hanging
    // encodeName gives the local 8-bit path that the POSIX calls below need.
    const QByteArray nome = QFile::encodeName(libriHtml());
    // Each case puts something in place of Libri.html: a FIFO, or a symlink to the character
    // device /dev/zero. The log must name both the path and the reason, and the entry is then
    // unlinked so that the next case can create its own.
    const struct {
        std::function<int()> metti;
        QString motivo;
    } casi[] = {
        {[&] { return ::mkfifo(nome.constData(), 0660); },
         QStringLiteral("non è un file ordinario ma una pipe (FIFO)")},
        {[&] { return ::symlink("/dev/zero", nome.constData()); },
         QStringLiteral("non è un file ordinario ma un dispositivo")},
    };
    for (const auto &c : casi) {
        ASSERT_EQ(c.metti(), 0);
        SCH_ARTICOLO art;
        art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
        EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
        // The log name is computed from the current time given by SERVIZI, so the test opens the
        // file the import wrote to.
        QFile log(NOME_FILE_LOG(QStringLiteral(".log"), SERVIZI().adesso()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            QString::fromUtf8(log.readAll())
                .contains(QStringLiteral("Il file %1 non è leggibile: %2.").arg(libriHtml(), c.motivo)));
        ::unlink(nome.constData());
    }
    // Neither case may insert an article. alarm(0) then cancels the 60-second guard.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 0);
    ::alarm(0);
}

// A card that names no title (its labels garbled, no title line, an empty title) or gives values
// that do not read: nothing is written, not even its publisher, the user is told why naming the
// barcode, and the answer is deleted.
TEST_F(LibroDaWeb, AGarbledCardWritesNothingAndSaysWhy)
{
    const struct {
        const char *nome;
        QByteArray scheda;
        QString messaggio;
    } casi[] = {
        {"etichette storpiate",
         "T1TOLO : Il nuovo libro<br>\nCASA EDITRICE : Nuova Casa<br>\nPREZZO DI C0PERTINA : 18,50<br>\n",
         QStringLiteral(
             "La scheda del libro 9788808123459 non riporta il titolo (riga \"TITOLO :\"): il libro "
             "non è stato inserito.")},
        {"nessuna riga del titolo", "CASA EDITRICE : Nuova Casa<br>\nPREZZO DI COPERTINA : 18,50<br>\n",
         QStringLiteral(
             "La scheda del libro 9788808123459 non riporta il titolo (riga \"TITOLO :\"): il libro "
             "non è stato inserito.")},
        {"titolo vuoto", "TITOLO :   <br>\nCASA EDITRICE : Nuova Casa<br>\nPREZZO DI COPERTINA : 18,50<br>\n",
         QStringLiteral(
             "La scheda del libro 9788808123459 non riporta il titolo (riga \"TITOLO :\"): il libro "
             "non è stato inserito.")},
        {"prezzo illeggibile",
         "TITOLO : Il nuovo libro<br>\nCASA EDITRICE : Nuova Casa<br>\nPREZZO DI COPERTINA : diciotto<br>\n",
         QStringLiteral("La scheda del libro 9788808123459 ha valori non leggibili (PREZZO DI COPERTINA non "
                        "numerico : diciotto): il libro non è stato scritto.")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The messages are cleared for each case, so each must produce exactly its own single
        // message.
        a.messaggi->messages.clear();
        // The file is reopened with Truncate each time, so bytes left from a longer earlier card
        // are not read.
        const QString scheda = a.cartella() + QStringLiteral("/storpiata.html");
        QFile f(scheda);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.scheda);
        f.close();
        qputenv("ZUP_TEST_SCHEDA_LIBRO", scheda.toUtf8());
        SCH_ARTICOLO art;
        art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
        EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
        EXPECT_EQ(a.messaggi->messages, QStringList{c.messaggio});
        EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 0);
        EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE = 'Nuova Casa'"))
                      .toInt(),
                  0);
        EXPECT_FALSE(QFile::exists(libriHtml()));
    }
}

TEST_F(LibroDaWeb, AnUntitledBookWhoseCardHasNoTitleStaysAsItIsAndIsNotAskedAgain)
{
    // Book 40 exists with a NULL title, and the card has no title line. SCHEDA_SENZA_TITOLO must
    // be false before the import and true after it, so that barcode is marked as having an
    // untitled card.
    libro(a, 40, 0, QStringLiteral("9788808123459"), 12.0);
    a.esegui(QStringLiteral("UPDATE TB_ARTICOLO SET DESCRIZIONE = NULL WHERE CODICE = 40"));
    const QString scheda = a.cartella() + QStringLiteral("/senza_titolo.html");
    QFile f(scheda);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("CASA EDITRICE : Nuova Casa<br>\nPREZZO DI COPERTINA : 18,50<br>\n");
    f.close();
    qputenv("ZUP_TEST_SCHEDA_LIBRO", scheda.toUtf8());
    EXPECT_FALSE(SCHEDA_SENZA_TITOLO(QStringLiteral("9788808123459")));
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
    EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
    EXPECT_TRUE(a.messaggi->messages.isEmpty()); // the unattended job shows nothing
    EXPECT_TRUE(a.valore(QStringLiteral("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 40")).isNull());
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE = 'Nuova Casa'")).toInt(),
        0);
    EXPECT_FALSE(QFile::exists(libriHtml()));
    EXPECT_TRUE(SCHEDA_SENZA_TITOLO(QStringLiteral("9788808123459")));
}

TEST_F(LibroDaWeb, NothingAskedOrReadWithoutABookBarcodeAnArchiveOrACard)
{
    // There are three early refusals: a barcode without the "978" start, an empty WEB_ARCHIVIO,
    // and no card left by the control program. None of them may insert an article.
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("8001234567890");
    EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
    art.CODBAR_UNITARIO = QStringLiteral("9788808123459");
    OPZIONI_GENERALI.WEB_ARCHIVIO.clear();
    EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
    OPZIONI_GENERALI.WEB_ARCHIVIO = QStringLiteral("Libri");
    qunsetenv("ZUP_TEST_SCHEDA_LIBRO"); // the control program leaves no card
    EXPECT_FALSE(IMPORTA_LIBRO_DA_WEB(art));
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 0);
}

// --- the external catalogue -------------------------------------------------------------------

class Catalogo : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IMPOSTAZIONI.PRG_VESPRA = cartellaSostituti() + QStringLiteral("\\ZUP_VESPRA.exe");
        Registry::currentUser().writeInteger(RegKeys::Generale, QStringLiteral("ATTESA_VESPRA_MS"), 700);
        Registry::currentUser().sync();
    }
    void TearDown() override
    {
        for (const char *n : {"ZUP_TEST_VESPRA_STATO", "ZUP_TEST_VESPRA_CODICE", "ZUP_TEST_VESPRA_RIGA",
                              "ZUP_TEST_VESPRA_CODVESP"})
            qunsetenv(n);
    }
    Archivio a;
};

TEST_F(Catalogo, FoundTitleReadFromTheRowTheProgramWrote)
{
    // State 2 with code 321, plus a row of fields separated by "|", must fill CODICE, L_ISBN
    // (replacing the "x") and L_CODVESP, with no message shown to the user.
    qputenv("ZUP_TEST_VESPRA_STATO", "2");
    qputenv("ZUP_TEST_VESPRA_CODICE", "321");
    qputenv("ZUP_TEST_VESPRA_CODVESP", "V-77");
    qputenv("ZUP_TEST_VESPRA_RIGA", "Dal catalogo|8804123451");
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788804123453");
    art.L_ISBN = QStringLiteral("x");
    ASSERT_TRUE(CERCA_LIBRO_CATALOGO_ESTERNO(art));
    EXPECT_EQ(art.CODICE, 321);
    EXPECT_EQ(art.L_ISBN, QStringLiteral("8804123451"));
    EXPECT_EQ(art.L_CODVESP, QStringLiteral("V-77"));
    EXPECT_TRUE(a.messaggi->messages.isEmpty());
    // The no-program test checks that this "passo3" line is missing.
    EXPECT_TRUE(a.registroEventi().contains(QStringLiteral("passo3 . vespra")));
}

TEST_F(Catalogo, NotFoundSaysSoAndLogsIt)
{
    // With state 1 the user gets exactly the not-found message, and the log records the missing
    // code.
    qputenv("ZUP_TEST_VESPRA_STATO", "1");
    qputenv("ZUP_TEST_VESPRA_CODICE", "0");
    SCH_ARTICOLO art;
    art.L_ISBN = QStringLiteral("8804123451");
    EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art));
    EXPECT_EQ(a.messaggi->messages, QStringList{QStringLiteral("Non Trovato nel Vespra")});
    EXPECT_TRUE(a.registroEventi().contains(QStringLiteral("VESPRA : CODICE NON TROVATO")));
}

TEST_F(Catalogo, ARowNeverWrittenEndsTheWaitAtTheBound)
{
    // No ZUP_TEST_VESPRA_RIGA is set, so no row is written. The wait must end at the 700 ms
    // registry bound, well under the 20 s checked here, and log both the wait and its expiry.
    qputenv("ZUP_TEST_VESPRA_STATO", "2");
    qputenv("ZUP_TEST_VESPRA_CODICE", "555");
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788804123453");
    QElapsedTimer orologio;
    orologio.start();
    EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art));
    EXPECT_LT(orologio.elapsed(), 20000);
    const QString log = a.registroEventi();
    EXPECT_TRUE(log.contains(QStringLiteral("VESPRA : ATTESA SCRITTURA SU ARCHIVIO")));
    EXPECT_TRUE(log.contains(QStringLiteral("VESPRA : ATTESA SCADUTA")));
}

TEST_F(Catalogo, AnswersThatAreNotNumbersCountAsNotFoundWithoutAMessage)
{
    // An empty state, a word and a lone dash, and then a non-numeric code under state 2, all count
    // as not found. The messages are never cleared, so the final check covers every one of these
    // calls.
    for (const char *stato : {"", "due", "-"}) {
        qputenv("ZUP_TEST_VESPRA_STATO", stato);
        qputenv("ZUP_TEST_VESPRA_CODICE", "12");
        SCH_ARTICOLO art;
        art.CODBAR_UNITARIO = QStringLiteral("9788804123453");
        EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art)) << stato;
    }
    qputenv("ZUP_TEST_VESPRA_STATO", "2");
    qputenv("ZUP_TEST_VESPRA_CODICE", "abc");
    SCH_ARTICOLO art;
    art.CODBAR_UNITARIO = QStringLiteral("9788804123453");
    EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art));
    EXPECT_TRUE(a.messaggi->messages.isEmpty());
}

TEST_F(Catalogo, NoProgramOrNothingToAskReturnsAtOnce)
{
    SCH_ARTICOLO art;
    // Without a barcode or an ISBN the call returns false at once. A program path in the temporary
    // folder, where no such program exists, must also return false without logging "passo3".
    EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art)); // no barcode, no ISBN
    IMPOSTAZIONI.PRG_VESPRA = a.cartella() + QStringLiteral("/ZUP_VESPRA.exe");
    art.CODBAR_UNITARIO = QStringLiteral("9788804123453");
    EXPECT_FALSE(CERCA_LIBRO_CATALOGO_ESTERNO(art));
    EXPECT_FALSE(a.registroEventi().contains(QStringLiteral("passo3")));
}

} // namespace
