// Stock and movement totals against a hand computation, on every backend, in the program's
// upgraded archive.

#include "core/base/settings.h"
#include "core/records/stock_totals.h"
#include "support/document_builder.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/upgraded_archive.h"

namespace
{

// Each test runs once per backend on its own copy of the upgraded archive. Account 1 is of type
// 'C' and account 2 of type 'F', and every row the helpers insert concerns article 7.
class StockTotalsTest : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // IMPOSTAZIONI is global state read by the code under test. It is reset here and in
        // TearDown so one backend's settings do not leak into the next.
        IMPOSTAZIONI = ZUP_Setting();
        t = testdb::UpgradedArchive::copyFor(GetParam());
        // Maps the backend to the numeric database type: SQLite 0, ODBC 1, any other 2.
        IMPOSTAZIONI.TIPO_DATABASE =
            GetParam() == db::Backend::SQLite ? 0 : (GetParam() == db::Backend::ODBC ? 1 : 2);
        IMPOSTAZIONI.SENTIERO_LOG = t->tempDir();
        auto &d = t->db();
        d.exec(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (1, 'C')"));
        d.exec(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (2, 'F')"));
        // Matches the article code hard-coded into every row that conta, dettaglio and riga
        // insert.
        articolo.CODICE = 7;
        articolo.MARCA.DESCRIZIONE = QStringLiteral("Zanichelli"); // the caller's count date is used
    }
    void TearDown() override { IMPOSTAZIONI = ZUP_Setting(); }

    // Records a count for article 7 on a yyyyMMdd date string, company 0.
    void conta(const char *data, double qta)
    {
        t->db().exec(QStringLiteral(
                         "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) "
                         "VALUES (7, :D, :Q, 0)"),
                     {{QStringLiteral("D"), QString::fromLatin1(data)}, {QStringLiteral("Q"), qta}});
    }
    // vendite is pre-incremented, so each retail row gets a fresh key starting at 1.
    void dettaglio(const QDate &d, double qta, double prezzo = 10)
    {
        t->db().exec(QStringLiteral("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, DATA, QTA, PREZZO) "
                                    "VALUES (:C, 7, :D, :Q, :P)"),
                     {{QStringLiteral("C"), ++vendite},
                      {QStringLiteral("D"), d},
                      {QStringLiteral("Q"), qta},
                      {QStringLiteral("P"), prezzo}});
    }
    // A document with one line of the article.
    void riga(int tipoDoc, int anag, const QDate &d, const char *tipo, double qta, double prezzo = 5,
              double rimasta = 0, int stato = 0, int resa = 0)
    {
        // documenti is pre-incremented to number each document. resa sets the document's return
        // flag, and the line carries VAT code 1 at rate 4.
        provadoc::scriviDocumento(
            t->db(), {.tipo = tipoDoc, .anagrafica = anag, .data = d, .resa = resa != 0, .ditta = 0},
            {{.prezzo = prezzo,
              .qta = qta,
              .codiceIva = 1,
              .aliquota = 4,
              .tipo = QString::fromLatin1(tipo),
              .articolo = 7,
              .qtaRimasta = rimasta,
              .stato = stato}},
            ++documenti);
    }

    std::unique_ptr<testdb::TestDatabase> t;
    SCH_ARTICOLO articolo;
    int documenti = 0;
    int vendite = 0;
};

// With count date 20240301 and no end: 10 counted, minus 2 retail on the count day, plus 5 loaded
// on 5 March, minus 3 on 6 March, gives 10. With end 20240305 the 6 March line is cut: 10 - 2 + 5
// = 13.
TEST_P(StockTotalsTest, CountPlusMovementsSinceTheCount)
{
    conta("20240301", 10);
    dettaglio(QDate(2024, 3, 1), 2);       // the count day counts for retail sales
    riga(3, 1, QDate(2024, 3, 1), "S", 4); // a line on the count day does not
    riga(1, 2, QDate(2024, 3, 5), "C", 5);
    riga(3, 1, QDate(2024, 3, 6), "S", 3);
    riga(10, 2, QDate(2024, 3, 7), "O", 50); // orders do not move stock
    bool trovato = false;
    // trovato comes back true because a count exists for the date.
    EXPECT_DOUBLE_EQ(CALCOLA_GIACENZA(articolo, QStringLiteral("20240301"), QString(), trovato), 10.0);
    EXPECT_TRUE(trovato);
    // An end date cuts later movements.
    EXPECT_DOUBLE_EQ(
        CALCOLA_GIACENZA(articolo, QStringLiteral("20240301"), QStringLiteral("20240305"), trovato), 13.0);
}

// "%" means no count date. The newest count, 6 on 9 March, is the base and only the 1 loaded on 10
// March is added: 7.
TEST_P(StockTotalsTest, NoCountDateTakesTheNewestCountWhenAboveZero)
{
    conta("20240302", 4);
    conta("20240309", 6);
    riga(1, 2, QDate(2024, 3, 5), "C", 5); // before the newest count: not counted
    riga(1, 2, QDate(2024, 3, 10), "C", 1);
    bool trovato = false;
    EXPECT_DOUBLE_EQ(CALCOLA_GIACENZA(articolo, QStringLiteral("%"), QString(), trovato), 7.0);

    // With the newest count at 0 the older count of 4 is not used as a fallback; the result is the
    // loads 5 + 1 = 6.
    t->db().exec(
        QStringLiteral("UPDATE TB_INVENTARI SET QTA_PRESENTE = 0 WHERE DATA_INVENTARIO = '20240309'"));
    // A count of 0: every movement of any date counts.
    EXPECT_DOUBLE_EQ(CALCOLA_GIACENZA(articolo, QStringLiteral("%"), QString(), trovato), 6.0);

    // With no count at all the result is still 6, the sum of every movement.
    t->db().exec(QStringLiteral("DELETE FROM TB_INVENTARI"));
    EXPECT_DOUBLE_EQ(CALCOLA_GIACENZA(articolo, QStringLiteral("%"), QString(), trovato), 6.0);
}

TEST_P(StockTotalsTest, TotalsOverAPeriod)
{
    const QDate dal(2024, 1, 1), al(2024, 12, 31);
    TOTALI_ARTICOLO tot;
    // One retail sale of 3 at 12.5 gives an amount of 37.5.
    dettaglio(QDate(2024, 5, 1), 3, 12.5);
    EXPECT_TRUE(CALCOLA_TOTALI_ARTICOLO(7, QString(), false, dal, al, tot));
    EXPECT_DOUBLE_EQ(tot.QTA_VENDUTA, 3);
    EXPECT_DOUBLE_EQ(tot.IMPORTO_VENDUTO, 37.5);

    // Orders at price 2 give 4 remaining plus 10 in full, with the state-11 line excluded: 14
    // units, amount 28.
    riga(10, 2, QDate(2024, 2, 1), "O", 10, 2, 4);     // remaining 4 counts
    riga(10, 2, QDate(2024, 2, 2), "O", 10, 2, 0);     // nothing remaining: 10
    riga(10, 2, QDate(2024, 2, 3), "O", 10, 2, 0, 11); // state 11: not counted
    riga(1, 2, QDate(2024, 3, 1), "C", 6, 3);
    riga(4, 1, QDate(2024, 3, 2), "C", 1, 3);          // customer return
    riga(3, 1, QDate(2024, 3, 3), "C", 2, 3, 0, 0, 1); // delivery note marked as return from a customer
    riga(3, 2, QDate(2024, 3, 4), "C", 5, 3, 0, 0, 1); // return to the supplier
    // QTA_VENDUTA is this 2 plus the earlier retail 3, and the amount is 2 × 8 = 16 plus 37.5. The
    // 2025 line lies after al and is left out.
    riga(3, 1, QDate(2024, 4, 1), "S", 2, 8);
    riga(3, 1, QDate(2025, 4, 1), "S", 9, 8); // outside the period
    EXPECT_TRUE(CALCOLA_TOTALI_ARTICOLO(7, QString(), true, dal, al, tot));
    EXPECT_DOUBLE_EQ(tot.QTA_ORDINATA, 14);
    EXPECT_DOUBLE_EQ(tot.IMPORTO_ORDINATO, 28);
    EXPECT_DOUBLE_EQ(tot.QTA_CARICATA, 14);
    EXPECT_DOUBLE_EQ(tot.IMPORTO_CARICATO, 42);
    EXPECT_DOUBLE_EQ(tot.RESE_CLIENTE, 3);
    EXPECT_DOUBLE_EQ(tot.RESE_FORNITORE, 5);
    EXPECT_DOUBLE_EQ(tot.QTA_VENDUTA, 5);
    EXPECT_DOUBLE_EQ(tot.IMPORTO_VENDUTO, 16 + 37.5);

    // A period with no movement makes the function return false.
    EXPECT_FALSE(CALCOLA_TOTALI_ARTICOLO(7, QString(), false, QDate(2030, 1, 1), QDate(2030, 12, 31), tot));
}

TEST_P(StockTotalsTest, LastPurchasePrice)
{
    // Sentinels -1 and "immutata" show which outputs the call writes when there is no purchase:
    // netto becomes 0 and data is left untouched.
    double netto = -1, iva = -1;
    QString data = QStringLiteral("immutata");
    EXPECT_DOUBLE_EQ(CALCOLA_ULTIMO_PREZZO_ACQUISTO(7, netto, iva, data), 0.0);
    EXPECT_EQ(data, QStringLiteral("immutata"));
    EXPECT_DOUBLE_EQ(netto, 0.0);

    // The newest purchase, 12 on 1 June, wins over 10 in March. The later customer return at 99 is
    // not a purchase, and data comes back as yyyyMMdd.
    riga(1, 2, QDate(2024, 3, 1), "C", 6, 10);
    riga(4, 1, QDate(2024, 9, 1), "C", 1, 99); // customer returns are not purchases
    riga(1, 2, QDate(2024, 6, 1), "C", 6, 12);
    EXPECT_DOUBLE_EQ(CALCOLA_ULTIMO_PREZZO_ACQUISTO(7, netto, iva, data), 12.0);
    EXPECT_EQ(data, QStringLiteral("20240601"));
}

// Names each instance with testdb::BackendName, one per backend that availableBackends reports.
INSTANTIATE_TEST_SUITE_P(Backends, StockTotalsTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
