// Automatic returns on every backend: stock less held copies after the waiting pupils were
// served, each title once whatever its associations, one return document per save, and the
// stock count's column left alone.

#include "reservations/auto_return.h"
#include "reservations/engine.h"
#include "supply_fixture.h"

#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using fixture::s;

class ReseAutomatiche : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        anagrafica(900, "F");
        associa(5, 900);
        associa(5, 900, 2); // the same publisher in a second company
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    static QString elenco(const QVector<RIGA_RESA> &righe)
    {
        QStringList out;
        for (const RIGA_RESA &r : righe)
            out << s("%1:%2").arg(r.LIBRO).arg(r.QTA);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(ReseAutomatiche, RendeLeCopieCheNessunoAspetta)
{
    titolo(7, 12, 5);
    titolo(8, 10, 5);
    titolo(9, 10, 5);
    titolo(10, 10, 6); // another supplier's publisher
    carico(100, 900, 7, 5);
    ordinati(7, {1, 1}, 0, 2); // two held
    carico(101, 900, 8, 2);
    ordinati(8, {1, 1}, 10, 0); // two waiting: both copies go to them
    carico(102, 900, 10, 4);
    esegui(s("UPDATE TB_ARTICOLO SET QTA_TMP = 7 WHERE CODICE = 9")); // a stock count in progress

    const QVector<RIGA_RESA> righe = CALCOLA_RESA(d(), 900);
    EXPECT_EQ(elenco(righe), s("7:3"));
    EXPECT_EQ(stati(8), s("11=2 12=2"));

    const int resa = SALVA_RESA(d(), 900, righe);
    ASSERT_NE(resa, 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ? AND COD_TIPO = 3 AND RESA <> 0 AND "
                      "COD_ANAG = 900 AND MOVIM_NUM = '1' AND MOVIM_DATA = ?"),
                    {resa, bound::day(QDate(2024, 9, 20))}),
              1);
    bound::Rows r(d(),
                  s("SELECT COD_ARTICOLO, QTA, TIPO, PREZZO, DESCRIZIONE, ORDINE_2 FROM TB_MOVIMENTO WHERE "
                    "COD_DOCUMENTO = ?"),
                  {resa});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(s("%1 %2 %3 %4 [%5] %6")
                  .arg(r.integer(0))
                  .arg(r.number(1))
                  .arg(r.text(2))
                  .arg(r.number(3))
                  .arg(r.text(4))
                  .arg(r.integer(5)),
              s("7 3 S 12 [Libro 7, Autore ] 1"));
    EXPECT_FALSE(r.next());
    // The stock count's column is untouched.
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 9")), 7);

    // Once saved, the copies are out: a new computation offers nothing, and nothing is written.
    EXPECT_EQ(elenco(CALCOLA_RESA(d(), 900)), s(""));
    EXPECT_EQ(SALVA_RESA(d(), 900, {}), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE RESA <> 0")), 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, ReseAutomatiche, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
