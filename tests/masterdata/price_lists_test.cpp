// Price-list lookups: the customer lists (the given document only, the account's default list,
// any list of the account for 1129/1131) and the quantity breaks.

#include "articles_fixture.h"
#include "masterdata/price_lists.h"

#include "support/test_main.h"

using masterdata_test::Archivio;

namespace
{

class Listini : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam());
        a->esegui(QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, LISTINO_DEFAULT) "
                                 "VALUES (1, 'C', 'ROSSI', 10)"));
        a->esegui(QStringLiteral("INSERT INTO LISTINO_DOCUMENTI (CODICE, COD_ANAGRAFICA) VALUES (10, 1)"));
        a->esegui(QStringLiteral("INSERT INTO LISTINO_DOCUMENTI (CODICE, COD_ANAGRAFICA) VALUES (11, 1)"));
        movimento(10, 100, 1, 9.5, 10, 5, 2);
        movimento(11, 200, 1, 4.0, 0, 0, 0);
    }
    void movimento(int doc, int art, int ana, double prezzo, double s1, double s2, double s3)
    {
        a->esegui(
            QStringLiteral(
                "INSERT INTO LISTINO_MOVIMENTO (COD_LISTDOC, COD_ARTICOLO, COD_ANAGRAFICA, PREZZO, SC_01, "
                "SC_02, SC_03) VALUES (:D, :A, :N, :P, :S1, :S2, :S3)"),
            {{QStringLiteral("D"), doc},
             {QStringLiteral("A"), art},
             {QStringLiteral("N"), ana},
             {QStringLiteral("P"), prezzo},
             {QStringLiteral("S1"), s1},
             {QStringLiteral("S2"), s2},
             {QStringLiteral("S3"), s3}});
    }
    void soglia(int listino, int art, QVariant qta, double prezzo)
    {
        a->esegui(QStringLiteral("INSERT INTO TB_PREZZI (COD_ARTICOLO, COD_LISTINO, QTA_MOLTIPLA, PREZZO) "
                                 "VALUES (:A, :L, :Q, :P)"),
                  {{QStringLiteral("A"), art},
                   {QStringLiteral("L"), listino},
                   {QStringLiteral("Q"), qta},
                   {QStringLiteral("P"), prezzo}});
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(Listini, CustomerListsByDocumentDefaultListAndInstallation)
{
    double s1 = -1, s2 = -1, s3 = -1;
    // The account's default list.
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(100, 1, 0, s1, s2, s3), 9.5);
    EXPECT_DOUBLE_EQ(s1, 10);
    EXPECT_DOUBLE_EQ(s2, 5);
    EXPECT_DOUBLE_EQ(s3, 2);
    // A given document without the article: 0, even though the default list has it.
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(100, 1, 11, s1, s2, s3), 0);
    EXPECT_DOUBLE_EQ(s1, 0);
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(200, 1, 11, s1, s2, s3), 4.0);
    // Not in the default list.
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(200, 1, 0, s1, s2, s3), 0);
    // 1129: any list of the account; with article 0, the document's first row for the account.
    IMPOSTAZIONI.ZUPCOD = 1129;
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(200, 1, 0, s1, s2, s3), 4.0);
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_LISTINO_CLIENTE(0, 1, 10, s1, s2, s3), 9.5);
    EXPECT_DOUBLE_EQ(s3, 2);
}

TEST_P(Listini, QuantityBreaks)
{
    a->esegui(QStringLiteral("INSERT INTO TB_LISTINI (CODICE, FLAG) VALUES (3, 1)"));
    soglia(3, 1, 1, 5.0);
    soglia(3, 1, 10, 4.5);
    soglia(3, 1, 50, 4.0);
    soglia(3, 2, 0, 5.0);
    soglia(3, 2, 10, 4.5);
    soglia(3, 3, 10, 6.0);
    soglia(3, 3, 50, 5.5);
    soglia(3, 4, 20, 7.0);
    soglia(0, 5, 1, 8.0);
    struct Caso {
        int articolo, listino;
        double qta, prezzo;
    };
    const Caso casi[] = {
        {1, 0, 1, 5.0},
        {1, 0, 9, 5.0},
        {1, 0, 10, 4.5},
        {1, 0, 49, 4.5},
        {1, 3, 50, 4.0},
        {1, 0, 500, 4.0},
        {2, 0, 3, 5.0},
        {2, 0, 0.5, 4.5}, // 0 counts as 1; below the first break: the
                          // last row
        {3, 0, 5, 5.5},   // below the first break
        {4, 0, 1, 7.0},
        {4, 0, 100, 7.0}, // one break: its price for any quantity
        {6, 0, 3, 0.0},   // no break
        {5, 7, 1, 0.0},   // another list
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(CERCA_PREZZO_PER_QUANTITA(c.articolo, c.listino, c.qta), c.prezzo)
            << c.articolo << " " << c.qta;
    // No default list: list 0 is searched.
    a->esegui(QStringLiteral("DELETE FROM TB_LISTINI"));
    EXPECT_DOUBLE_EQ(CERCA_PREZZO_PER_QUANTITA(5, 0, 2), 8.0);
}

INSTANTIATE_TEST_SUITE_P(Archivi, Listini, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
