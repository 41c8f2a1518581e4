// The margin analysis of a document against the latest earlier load of each article, on each
// backend: figures checked against a hand computation.

#include "accounts/margins.h"
#include "support/money_archive.h"
#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace contabilita;

class Margini : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("DELETE FROM TB_MARCA"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'ZANICHELLI')"));
        esegui(s(
            "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, PREZZO_ACQ) VALUES (10, 'Atlante', 1, 0)"));
        esegui(s(
            "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, PREZZO_ACQ) VALUES (11, 'Diario', 1, 0)"));
        esegui(s(
            "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, PREZZO_ACQ) VALUES (12, 'Senza marca', 99, "
            "3)"));
        // loads of the atlas: the latest on or before the invoice's date gives 8
        carico(QDate(2024, 12, 1), 7);
        carico(QDate(2025, 1, 1), 8);
        carico(QDate(2025, 2, 1), 5); // after the invoice: ignored
    }
    void carico(const QDate &data, double prezzo)
    {
        Testata t;
        t.tipo = 3;
        t.anagrafica = 50;
        t.data = data;
        Riga r{prezzo};
        r.articolo = 10;
        r.tipo = s("C");
        documento(t, {r});
    }
    Riga vendita(int articolo, double prezzo, double qta)
    {
        Riga r{prezzo, qta};
        r.articolo = articolo;
        return r;
    }
};

TEST_P(Margini, FatturaControCalcoloAMano)
{
    Testata t; // 15/01/2025
    const int fattura = documento(t, {vendita(10, 16, 2), vendita(11, 10, 1), vendita(12, 9, 1)});
    const AnalisiFattura a = ANALIZZA_FATTURA(fattura);
    ASSERT_TRUE(a.trovata);
    EXPECT_TRUE(a.intestazione.endsWith(s(" n° 1 del 15/01/2025"))) << a.intestazione.toStdString();
    ASSERT_EQ(a.righe.size(), 2); // the article without a brand takes no part
    EXPECT_DOUBLE_EQ(a.righe[0].acquisto, 8);
    EXPECT_EQ(a.righe[0].percento, s("100,00 %")); // sold at twice its last purchase price
    EXPECT_EQ(a.righe[1].percento, s("100 %"));    // never loaded, no PREZZO_ACQ
    // sales 2 × 16 + 10 = 42, purchases 2 × 8 = 16
    EXPECT_EQ(a.vendita, s("42,00"));
    EXPECT_EQ(a.acquisto, s("16,00"));
    EXPECT_EQ(a.ricavo, s("26,00"));
    EXPECT_EQ(a.ricarico, s("162,50 %"));
}

TEST_P(Margini, DifferitaDalleRigheDeiSuoiDdtSenzaRigheEDocumentoMancante)
{
    Testata n1;
    n1.tipo = 3;
    n1.sconto = 10;
    const int ddt1 = documento(n1, {vendita(10, 20, 1)});
    Testata n2;
    n2.tipo = 3;
    const int ddt2 = documento(n2, {vendita(10, 20, 1)});
    Testata f;
    f.tipo = 5;
    const int differita = documento(f);
    collega(differita, {ddt1, ddt2});
    const AnalisiFattura a = ANALIZZA_FATTURA(differita);
    ASSERT_EQ(a.righe.size(), 2);
    QList<double> prezzi{a.righe[0].vendita, a.righe[1].vendita};
    std::sort(prezzi.begin(), prezzi.end());
    EXPECT_DOUBLE_EQ(prezzi[0], 18); // each with its own note's unconditional discount
    EXPECT_DOUBLE_EQ(prezzi[1], 20);

    const AnalisiFattura vuota = ANALIZZA_FATTURA(documento(Testata{}));
    EXPECT_TRUE(vuota.trovata);
    EXPECT_TRUE(vuota.righe.isEmpty());
    EXPECT_FALSE(ANALIZZA_FATTURA(424242).trovata);
    EXPECT_FALSE(ANALIZZA_FATTURA(0).trovata);
}

INSTANTIATE_TEST_SUITE_P(Backend, Margini, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
