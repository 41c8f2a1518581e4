// The article quick search: what each field matches (typed text taken literally), the catalogue
// and on-line card passes when nothing is found, bounded, and the form's keys.

#include "articles_fixture.h"
#include "masterdata/article_search.h"
#include "masterdata/forms/article_search.h"

#include "support/test_main_forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using masterdata_test::Archivio;
using masterdata_test::cartellaSostituti;

namespace
{

// Turns the rows into their codes in the order the search returned them, so a join gives strings
// like "3,1,4,2".
QStringList codici(const QList<RIGA_RICERCA_ARTICOLO> &righe)
{
    QStringList c;
    for (const RIGA_RICERCA_ARTICOLO &r : righe)
        c << QString::number(r.CODICE);
    return c;
}

// Runs once per backend from testdb::availableBackends(). Backends other than SQLite need a
// reachable test server.
class RicercaVeloce : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        // Built here rather than as a plain member, so that no archive is opened when the backend
        // is skipped.
        a = std::make_unique<Archivio>(GetParam());
        // Article 1 alone has a publisher, a line, a barcode and volume 99. Article 2 has a "%"
        // and volume 2, and article 3 has "#" and double quotes. Article 99999's title contains
        // "arte" but it is never listed. The doubled quote in 'L''arte' is SQL quoting and is
        // stored as one apostrophe.
        for (const char *s :
             {"INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'ZANICHELLI')",
              "INSERT INTO TB_ARTICOLO (CODICE, MARCA, DESCRIZIONE, LINEA, CODBAR_UNITARIO, L_ISBN, "
              "L_VOLUME) VALUES "
              "(1, 5, 'L''arte di leggere', 'Bianchi', '9788808000002', '8808000002', 99)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, L_ISBN, L_VOLUME) VALUES (2, 'Sconto 50% su "
              "tutto', '8808111110', 2)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (3, 'Ab#c \"x\" y')",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (4, 'Sconto 5 su tutto')",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (99999, 'Fuori catalogo arte')"})
            a->esegui(QString::fromUtf8(s));
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(RicercaVeloce, FieldsMatchAsTheyShouldTypedTextLiterally)
{
    // An empty field is left out of the search. attesi is the comma-joined code list in result
    // order, and empty means nothing is found.
    struct Caso {
        const char *codbar, *titolo, *isbn, *attesi;
    };
    const Caso casi[] = {
        {"", "", "", "3,1,4,2"}, // everything but 0 and 99999, by title, ignoring case
        {"", "ARTE", "", "1"},   // anywhere, ignoring case
        {"", "l'arte", "", "1"},
        {"", "50%", "", "2"}, // "%" is a character
        {"", "a#b", "", ""},
        {"", "b#c \"x\"", "", "3"},
        {"", "*", "", ""},
        {"9788808000002", "", "", "1"}, // the whole code only
        {"978880800000", "", "", ""},
        {"", "", "8808", "1,2"}, // the start only
        {"", "", "808", ""},
    };
    // On failure the three inputs are printed, so the failing case can be told apart.
    for (const Caso &c : casi) {
        const QString atteso = QString::fromLatin1(c.attesi);
        EXPECT_EQ(codici(CERCA_ARTICOLI(QString::fromUtf8(c.codbar), QString::fromUtf8(c.titolo),
                                        QString::fromUtf8(c.isbn)))
                      .join(QLatin1Char(',')),
                  atteso)
            << c.codbar << "|" << c.titolo << "|" << c.isbn;
    }
    // TITOLO joins description, LINEA and the volume. L_VOLUME 99 prints "Vol. Unico " with a
    // trailing space, while article 2's volume 2 prints "Vol. 2" with none. StEditrice is the
    // publisher's DESCRIZIONE, found through MARCA 5.
    const auto righe = CERCA_ARTICOLI(QString(), QStringLiteral("leggere"), QString());
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].TITOLO, QStringLiteral("L'arte di leggere Bianchi Vol. Unico "));
    EXPECT_EQ(righe[0].StEditrice, QStringLiteral("ZANICHELLI"));
    EXPECT_EQ(CERCA_ARTICOLI(QString(), QStringLiteral("50%"), QString())[0].TITOLO,
              QStringLiteral("Sconto 50% su tutto Vol. 2"));
}

INSTANTIATE_TEST_SUITE_P(Archivi, RicercaVeloce, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// Uses the default Archivio. PRG_VESPRA points at ZUP_VESPRA.exe in the folder given by
// cartellaSostituti(), and each test steers its output through the ZUP_TEST_* environment
// variables.
class RicercaEsterna : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IMPOSTAZIONI.PRG_VESPRA = cartellaSostituti() + QStringLiteral("/ZUP_VESPRA.exe");
        OPZIONI_GENERALI.WEB_ARCHIVIO = QStringLiteral("Libri");
        // ATTESA_VESPRA_MS is set to 500 under the Generale key. sync() writes it out before the
        // search reads it.
        Registry::currentUser().writeInteger(RegKeys::Generale, QStringLiteral("ATTESA_VESPRA_MS"), 500);
        Registry::currentUser().sync();
    }
    // All four variables are unset, even ones a test did not set, so no value carries into the
    // next test in the process.
    void TearDown() override
    {
        for (const char *n : {"ZUP_TEST_VESPRA_STATO", "ZUP_TEST_VESPRA_CODICE", "ZUP_TEST_VESPRA_RIGA",
                              "ZUP_TEST_SCHEDA_LIBRO"})
            qunsetenv(n);
    }
    Archivio a;
};

TEST_F(RicercaEsterna, ABarcodeTheCatalogueKnowsIsFoundOnTheSecondPassByItsIsbn)
{
    qputenv("ZUP_TEST_VESPRA_STATO", "2");
    qputenv("ZUP_TEST_VESPRA_CODICE", "77");
    qputenv("ZUP_TEST_VESPRA_RIGA", "Dal catalogo|8804123451");
    TFRM_RICARTVELOCE form;
    form.show();
    auto *codbar = form.findChild<QLineEdit *>(QStringLiteral("E_CODBAR_UNITARIO"));
    auto *titolo = form.findChild<QLineEdit *>(QStringLiteral("E_DESCRIZIONE"));
    // The title is typed first so the test can show that the catalogue result clears it.
    QTest::keyClicks(titolo, QStringLiteral("qualcosa"));
    // The catalogue writes the barcode it was asked for: the title is emptied, the ISBN set.
    QTest::keyClicks(codbar, QStringLiteral("9788804123453"));
    // Return in the barcode field starts the search. The local pass finds nothing for this code,
    // so the catalogue program is run, and the second pass looks the article up by the ISBN it
    // returned.
    QTest::keyClick(codbar, Qt::Key_Return);
    auto *griglia = form.findChild<QTableView *>(QStringLiteral("GRID_ARTICOLI"));
    ASSERT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_EQ(griglia->model()->index(0, 0).data().toString(), QStringLiteral("Dal catalogo"));
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("E_L_ISBN"))->text(), QStringLiteral("8804123451"));
    EXPECT_TRUE(titolo->text().isEmpty());
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    // The signal is emitted directly instead of simulating a double click. Accepting the row sets
    // CODICE_SCELTO to the catalogue's code, 77, and closes the form.
    emit griglia->doubleClicked(griglia->model()->index(0, 0));
    EXPECT_EQ(form.CODICE_SCELTO, 77);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RicercaEsterna, OneCataloguePassAndOneCardPassThenTheEmptyGrid)
{
    // The catalogue says found but its row never matches; the card imports a title that does
    // not match either: the search stops after one pass of each.
    qputenv("ZUP_TEST_VESPRA_STATO", "2");
    // Status 2 with code 0: the catalogue reports success, but its result never matches an
    // article.
    qputenv("ZUP_TEST_VESPRA_CODICE", "0");
    qputenv("ZUP_TEST_SCHEDA_LIBRO", (cartellaSostituti() + QStringLiteral("/libro.html")).toUtf8());
    RICERCA_VELOCE r;
    r.codiceBarre = QStringLiteral("9788800000000");
    // Runs the search without the form, filling r.righe.
    ESEGUI_RICERCA_VELOCE(r);
    EXPECT_TRUE(r.righe.isEmpty());
    // One "passo3 . vespra" entry in the event log means the catalogue pass ran once and was not
    // repeated after the card pass.
    EXPECT_EQ(a.registroEventi().count(QStringLiteral("passo3 . vespra")), 1);
    // The card pass inserted "Il nuovo libro" exactly once, and the search still ended with no
    // rows.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE DESCRIZIONE = 'Il nuovo libro'"))
            .toInt(),
        1);
}

TEST_F(RicercaEsterna, ACheckThatFailsShowsItsMessageAndDoesNotSearch)
{
    TFRM_RICARTVELOCE form;
    form.show();
    auto *codbar = form.findChild<QLineEdit *>(QStringLiteral("E_CODBAR_UNITARIO"));
    // The five-digit code fails the check before any search is made.
    QTest::keyClicks(codbar, QStringLiteral("97888"));
    QTest::keyClick(codbar, Qt::Key_Return);
    auto *messaggio = form.findChild<QLabel *>(QStringLiteral("L_MESSAGGIO"));
    EXPECT_TRUE(messaggio->isVisible());
    EXPECT_FALSE(messaggio->text().isEmpty());
    // No "passo3" entry means the catalogue program was never started.
    EXPECT_FALSE(a.registroEventi().contains(QStringLiteral("passo3")));
    EXPECT_EQ(form.findChild<QTableView *>(QStringLiteral("GRID_ARTICOLI"))->model()->rowCount(), 0);
}

} // namespace
