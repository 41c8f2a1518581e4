// A barcode shaped as an EAN-13 or a book's code but not a valid one: said when the article card
// saves it, kept as an internal code when the user wants, and never taken for an ISBN (the class
// card would refuse it), on every backend.

#include "articles_fixture.h"
#include "core/records/reservation_services.h"
#include "masterdata/article_card_logic.h"
#include "masterdata/forms/article_card.h"
#include "reservations/services.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using masterdata_test::Archivio;

namespace
{

// Checks the warning text alone, for each shape of barcode. The EAN-13 check digit weights the
// first twelve digits 1, 3, 1, 3 and so on. For 978880812345 the weighted sum is 111, so the digit
// is 120 − 111 = 9: the row ending in 6 gets "dovrebbe essere 9", and 9788808123459 passes. For
// 800123456789 the sum is 103, so the digit is 7.
TEST(CodiceBarreDigitato, WarningForACodeThatIsNoValidEan13)
{
    const struct {
        const char *codice;
        const char *avviso; // empty: none
    } casi[] = {
        {"9788808123459", ""},
        {"8001234567897", ""},
        {"2000000000015", ""},
        {"9788808123456", "Il codice a barre 9788808123456 non è un EAN-13 valido: la cifra di controllo è "
                          "6, dovrebbe essere 9."},
        {"8001234567890", "Il codice a barre 8001234567890 non è un EAN-13 valido: la cifra di controllo è "
                          "0, dovrebbe essere 7."},
        {"97888081234",
         "Il codice a barre 97888081234 non è un ISBN valido: un ISBN ha 13 cifre, l'ultima di "
         "controllo."},
        {"978880812345X",
         "Il codice a barre 978880812345X non è un ISBN valido: un ISBN ha 13 cifre, l'ultima di "
         "controllo."},
        // codes of other shapes are the user's own internal codes
        {"ABC123", ""},
        {"12345", ""},
        {"", ""},
    };
    // An empty expected text means no warning at all, which covers the internal-code shapes and
    // the empty string. Each row's code is streamed on failure, so a mismatch names its case.
    for (const auto &c : casi)
        EXPECT_EQ(AVVISO_CODICE_BARRE(QString::fromUtf8(c.codice)), QString::fromUtf8(c.avviso)) << c.codice;

    QString isbn;
    int marca = 0;
    // A code that fails its check digit is not turned into a book. The call returns false and
    // leaves the isbn out parameter empty.
    EXPECT_FALSE(LIBRO_DA_CODICE_BARRE(QStringLiteral("9788808123456"), isbn, marca));
    EXPECT_TRUE(isbn.isEmpty());
}

// The card-level fixture is instantiated once per backend. MariaDB runs are skipped when no test
// server is reachable.
class CodiceBarreScheda : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam());
        // Publisher 5 gets the EAN prefix 88081, which is also the five digits after 978 in the
        // barcode typed below.
        a->esegui(QStringLiteral(
            "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (5, 'ZANICHELLI', '88081')"));
        // Both globals outlive a single test. The insertion code is read after a save, and the
        // flag decides whether a save closes the card, so both are reset before every test.
        COD_ARTICOLO_INSERITO = 0;
        CHIUDI_DOPO_SALVA = false;
        // With no reservation services registered, opening an article does not recompute its
        // stock.
        REGISTRA_SERVIZI_PRENOTAZIONI(nullptr);
    }
    void TearDown() override
    {
        // This is paired with the null registration in SetUp, and it runs before the archive is
        // released.
        INSTALLA_SERVIZI_PRENOTAZIONI();
        a.reset();
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(CodiceBarreScheda, WrongCheckDigitSaidAtTheSaveKeptOnlyWhenTheUserSaysSo)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    scheda.show();
    auto *codbar = w<QLineEdit>(scheda, "E_CODBAR_UNITARIO");
    codbar->setFocus();
    // Return after an invalid code neither corrects it nor derives an ISBN from it.
    QTest::keyClicks(codbar, QStringLiteral("9788808123456"));
    QTest::keyClick(codbar, Qt::Key_Return);
    EXPECT_EQ(codbar->text(), QStringLiteral("9788808123456"));      // kept as typed
    EXPECT_TRUE(w<QLineEdit>(scheda, "E_L_ISBN")->text().isEmpty()); // no ISBN from it
    auto *descrizione = w<QLineEdit>(scheda, "E_DESCRIZIONE");
    descrizione->setFocus();
    QTest::keyClicks(descrizione, QStringLiteral("Quaderno interno"));

    // The question is the exact warning for this code plus a line saying it will not be found as
    // an ISBN. Comparing the whole text catches a change in either part.
    const QString domanda = QStringLiteral(
        "Il codice a barre 9788808123456 non è un EAN-13 valido: la cifra di controllo è 6, "
        "dovrebbe essere 9.\nNon sarà trovato come ISBN (la scheda classe lo rifiuta). Salvarlo "
        "comunque come codice interno?");
    const auto articoli = [&] {
        return a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt();
    };
    const int prima = articoli();

    // No: back to the barcode, nothing stored
    a->messaggi->messages.clear();
    // The message stub answers the next question with No.
    a->messaggi->answers = {false};
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(a->messaggi->messages, QStringList{domanda});
    // No leaves the card open with the typed code, and the unchanged count shows nothing was
    // inserted.
    EXPECT_TRUE(scheda.isVisible());
    EXPECT_EQ(articoli(), prima);
    EXPECT_EQ(codbar->text(), QStringLiteral("9788808123456"));

    // Yes: stored as typed, as an internal code without an ISBN
    a->messaggi->messages.clear();
    // This time the stub answers Yes, so the same question is asked and the save goes through.
    a->messaggi->answers = {true};
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(a->messaggi->messages, QStringList{domanda});
    EXPECT_FALSE(scheda.isVisible());
    // SetUp reset this to 0, so a positive value proves this save inserted a row.
    const int codice = COD_ARTICOLO_INSERITO;
    ASSERT_GT(codice, 0);
    const auto col = [&](const char *colonna) {
        return a->valore(
            QStringLiteral("SELECT %1 FROM TB_ARTICOLO WHERE CODICE = :C").arg(QLatin1String(colonna)),
            {{QStringLiteral("C"), codice}});
    };
    EXPECT_EQ(col("CODBAR_UNITARIO").toString(), QStringLiteral("9788808123456"));
    // Comparing trimmed text makes blank and empty both count as no ISBN.
    EXPECT_TRUE(col("L_ISBN").toString().trimmed().isEmpty());

    // opened again and saved unchanged, it asks no more
    TFRM_01_SCHEDA riaperta;
    // The card is reopened on the new code, and only the description is changed, so the stored
    // barcode goes back as read.
    riaperta.APRI_ARTICOLO(codice, 1);
    riaperta.show();
    auto *descrizioneRiaperta = w<QLineEdit>(riaperta, "E_DESCRIZIONE");
    descrizioneRiaperta->setFocus();
    descrizioneRiaperta->selectAll();
    QTest::keyClicks(descrizioneRiaperta, QStringLiteral("Quaderno interno A4"));
    a->messaggi->messages.clear();
    QTest::mouseClick(w<QToolButton>(riaperta, "SB_SALVA"), Qt::LeftButton);
    // An empty list means the question is not asked again for a barcode already stored. The joined
    // messages are printed if it fails.
    EXPECT_TRUE(a->messaggi->messages.isEmpty()) << a->messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(col("DESCRIZIONE").toString(), QStringLiteral("Quaderno interno A4"));
}

// There is one instance per backend from testdb::availableBackends, named by testdb::BackendName.
INSTANTIATE_TEST_SUITE_P(Archivi, CodiceBarreScheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
