// Goods loading against orders on every backend: the title panel's figures, the receipt of the
// supplier's open order reused or made, titles whose publisher has no supplier, bad quantities,
// and the closing of the orders.

#include "reservations/engine.h"
#include "reservations/goods_loading.h"
#include "supply_fixture.h"

#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using fixture::s;

constexpr int kFornitore = 900;
const QDate kOggi(2024, 9, 20);

class Caricamento : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        testservizi::FERMA_OROLOGIO(kOggi);
        anagrafica(kFornitore, "F");
        associa(5, kFornitore);
        titolo(7);
        titolo(8);
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    // "title:quantity@receipt" of every load line, by line.
    QString righeCarico()
    {
        bound::Rows r(d(), s("SELECT COD_ARTICOLO, QTA, COD_DOCUMENTO, COD_DOCUMENTO_PROV, ORDINE_2 FROM "
                             "TB_MOVIMENTO WHERE TIPO = 'C' ORDER BY COD_DOCUMENTO, ORDINE_2"));
        QStringList out;
        while (r.next())
            out << s("%1:%2@%3/%4#%5")
                       .arg(r.integer(0))
                       .arg(r.number(1))
                       .arg(r.integer(2) == 300 ? s("300") : s("nuova"))
                       .arg(r.integer(3))
                       .arg(r.integer(4));
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(Caricamento, IlPannelloMostraLePrenotazioniPerStatoELaGiacenza)
{
    prenota({.cliente = 1, .libro = 7, .stato = 0});
    prenota({.cliente = 2, .libro = 7, .stato = 0});
    prenota({.cliente = 3, .libro = 7, .stato = 1});
    prenota({.cliente = 4, .libro = 7, .stato = 2});
    for (int c = 1; c <= 4; ++c)
        alunno(c, QString::number(c));
    carico(100, kFornitore, 7, 1);

    SCH_ARTICOLO a;
    SITUAZIONE_TITOLO_CARICO st;
    ASSERT_TRUE(MOSTRA_TITOLO_CARICO(d(), ean(7), a, st));
    EXPECT_EQ(a.CODICE, 7);
    EXPECT_DOUBLE_EQ(st.PRENOTATA, 2);
    EXPECT_DOUBLE_EQ(st.IN_ORDINE, 1);
    EXPECT_DOUBLE_EQ(st.DA_RITIRARE, 1);
    EXPECT_DOUBLE_EQ(st.RITIRATA, 0);
    EXPECT_DOUBLE_EQ(st.GIACENZA, 1);
    EXPECT_FALSE(st.NON_ORDINATO);
    EXPECT_FALSE(st.NON_PRENOTATO);

    // By ISBN too; a title without reservations; a code that matches nothing.
    ASSERT_TRUE(MOSTRA_TITOLO_CARICO(d(), s("88-8"), a, st));
    EXPECT_EQ(a.CODICE, 8);
    EXPECT_TRUE(st.NON_PRENOTATO);
    EXPECT_FALSE(MOSTRA_TITOLO_CARICO(d(), s("88-%"), a, st));
    EXPECT_EQ(a.CODICE, 0);
}

TEST_P(Caricamento, UnCaricoUsaLaRicevutaDellOrdineAncheDiUnAltroGiornoENeFaUnaSeManca)
{
    documento(200, 10, kFornitore, QDate(2024, 9, 1));
    rigaDoc(200, 7, "O", 4);
    rigaDoc(200, 8, "O", 2, 0, 2);
    // The order's receipt of an earlier day, with a line already.
    documento(300, 3, kFornitore, QDate(2024, 9, 10));
    esegui(s("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_PROV = 200 WHERE CODICE = 300"));
    rigaDoc(300, 7, "C", 1);
    // A receipt without order of yesterday is not reused for a title on no order.
    titolo(9);
    documento(301, 3, kFornitore, kOggi.addDays(-1));

    const ESITO_CARICO_MERCE esito = SALVA_CARICO_MERCE(
        d(), {{7, s("Libro 7"), s("3")}, {8, s("Libro 8"), s("2,0")}, {9, s("Libro 9"), s("1")}}, true);
    EXPECT_TRUE(esito.ERRORE.isEmpty());
    EXPECT_EQ(esito.RIGHE, 3);
    EXPECT_EQ(esito.ORDINI, QVector<int>{200});
    EXPECT_EQ(righeCarico(), s("7:1@300/0#1 7:3@300/200#2 8:2@300/200#3 9:1@nuova/0#1"));
    bound::Rows nuova(d(),
                      s("SELECT MOVIM_DATA, COD_DOCUMENTO_PROV, MOVIM_NUM, COD_ANAG FROM TB_DOCUMENTI WHERE "
                        "COD_TIPO = 3 AND CODICE NOT IN (300, 301)"));
    ASSERT_TRUE(nuova.next());
    EXPECT_EQ(nuova.date(0), kOggi);
    EXPECT_EQ(nuova.integer(1), 0);
    EXPECT_TRUE(nuova.text(2).startsWith(s("F001")));
    EXPECT_EQ(nuova.integer(3), kFornitore);
    EXPECT_FALSE(nuova.next());
    // The order is closed; the stock is left to the general check.
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 200")), 11);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 200 AND STATO <> 11")), 0);
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")), 0);
}

TEST_P(Caricamento, TitoliSenzaDistributoreSonoElencatiEQuantitaErrateNonScrivonoNulla)
{
    titolo(9, 10, 6); // publisher 6: no supplier
    titolo(10, 10, 7);
    associa(7, kFornitore, 2); // a supplier of another company only
    const ESITO_CARICO_MERCE esito = SALVA_CARICO_MERCE(
        d(), {{9, s("Libro 9"), s("1")}, {10, s("Libro 10"), s("1")}, {7, s("Libro 7"), s("2")}}, false);
    EXPECT_EQ(esito.SALTATI, (QStringList{s("Libro 9"), s("Libro 10")}));
    EXPECT_EQ(righeCarico(), s("7:2@nuova/0#1"));

    const ESITO_CARICO_MERCE errato =
        SALVA_CARICO_MERCE(d(), {{8, s("Libro 8"), s("2")}, {7, s("Libro 7"), s("tre")}}, false);
    EXPECT_EQ(errato.ERRORE, s("Quantità non valida per \"Libro 7\": \"tre\""));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'C'")), 1);
    // Nothing to save writes nothing.
    EXPECT_EQ(SALVA_CARICO_MERCE(d(), {}, true).RIGHE, 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), 1);
}

TEST_P(Caricamento, IlPrezzoScrittoNelPannelloSiSalva)
{
    SALVA_PREZZO_TITOLO(d(), 7, 23.9);
    EXPECT_DOUBLE_EQ(numero(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 7")), 23.9);
}

INSTANTIATE_TEST_SUITE_P(Backend, Caricamento, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
