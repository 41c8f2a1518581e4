// The price lists of an article worked out from its purchase price, on a real archive: mark-up and
// discount lists, with and without VAT in the purchase price.

#include "documents/editor/price_lists.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Listini : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_TIPOLISTINO (CODICE, TIPO_LISTINO, FLAG) VALUES (1, 'Scuole', 0)"));
        esegui(s("INSERT INTO TB_LISTINI (CODICE, COD_LISTINO, TIPO_LISTINO, DESCRIZIONE, PERCENTUALE, "
                 "PERCENTUALE_RC) VALUES (1, 9, 1, 'Ricarico', 30, 0)"));
        esegui(s("INSERT INTO TB_LISTINI (CODICE, COD_LISTINO, TIPO_LISTINO, DESCRIZIONE, PERCENTUALE, "
                 "PERCENTUALE_RC) VALUES (2, 9, 1, 'Sconto', 10, 1)"));
        esegui(s("INSERT INTO TB_LISTINI (CODICE, COD_LISTINO, TIPO_LISTINO, DESCRIZIONE, PERCENTUALE, "
                 "PERCENTUALE_RC) VALUES (3, 9, 1, 'Altro', 10, 2)"));
        esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_IVA, PREZZO_ACQ, IVAINCLUSAA, COD_LISTINO) "
              "VALUES (7, 'Zaino', 1, 10, 0, 9)"));
    }
};

TEST_P(Listini, PrezziDalCostoDAcquisto)
{
    ListiniArticolo l = listiniArticolo(d(), 7);
    EXPECT_EQ(l.Label1, s("Zaino"));
    EXPECT_EQ(l.Label2, s("Prezzo acquisto : 10,00 € , iva esclusa . (Iva 22%)"));
    ASSERT_EQ(l.voci.size(), 3);
    // 10 marked up by 30 %: 13 without VAT, 15,86 with 22 %.
    EXPECT_EQ(l.voci.at(0).St_Percentuale, s("+ 30%"));
    EXPECT_DOUBLE_EQ(l.voci.at(0).ST_PREZZOE, 13);
    EXPECT_DOUBLE_EQ(l.voci.at(0).St_PREZZOI, 15.86);
    EXPECT_EQ(l.voci.at(1).St_Percentuale, s("- 10%"));
    EXPECT_DOUBLE_EQ(l.voci.at(1).ST_PREZZOE, 9);
    EXPECT_EQ(l.voci.at(2).St_Percentuale, QString());
    EXPECT_EQ(l.voci.at(2).St_PREZZOI, 0);

    // A purchase price with VAT: the list price is the price with VAT.
    esegui(s("UPDATE TB_ARTICOLO SET IVAINCLUSAA = 1, COD_IVA = 0 WHERE CODICE = 7"));
    l = listiniArticolo(d(), 7);
    EXPECT_TRUE(l.Label2.endsWith(s(" , iva inclusa . (Codice iva non assegnato)")));
    EXPECT_DOUBLE_EQ(l.voci.at(0).St_PREZZOI, 13);
    // Without a list: the labels only.
    esegui(s("UPDATE TB_ARTICOLO SET COD_LISTINO = 0 WHERE CODICE = 7"));
    EXPECT_TRUE(listiniArticolo(d(), 7).voci.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backend, Listini, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
