// Opening the article card recomputes the title's stock through the reservation engine, which
// gives the free copies to the waiting reservations: on every backend.

#include "articles_fixture.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/register_articles.h"

#include "support/test_main_forms.h"

using masterdata_test::Archivio;

namespace
{

// Unlike the other card fixtures, this one registers no null reservation services, so opening the
// card goes through the engine.
class SchedaMotore : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam());
        registerArticleCommands(); // installs the engine's stock routine in the card
        // The data is one title, 60, stored with stock 0, three customers, and one inventory count
        // of 2 copies for company 1. That gives more reservations than copies.
        for (const char *s :
             {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO) VALUES (1, 'C', "
              "'ROSSI', 'ANNA', '001')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO) VALUES (2, 'C', "
              "'VERDI', 'LUCA', '002')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO) VALUES (3, 'C', "
              "'BIANCHI', 'EVA', '003')",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, MARCA) VALUES (60, 'MATEMATICA 1', 0, 0)",
              "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) VALUES (60, "
              "'20240101', 2, 1)"})
            a->esegui(QString::fromUtf8(s));
        // Each customer gets one reservation of one copy, all with STATO 0, dated 1, 2 and 3 June
        // 2024.
        for (int cliente = 1; cliente <= 3; ++cliente)
            a->esegui(QStringLiteral(
                          "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                          "DATA_PRENOT, QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, "
                          "QTA_ARRIVATA, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES "
                          "(:C, 60, 0, 0, 1, :D, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
                      {{QStringLiteral("C"), cliente}, {QStringLiteral("D"), QDate(2024, 6, cliente)}});
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(SchedaMotore, OpeningTheCardAssignsTheFreeCopiesToWaitingReservations)
{
    TFRM_01_SCHEDA scheda;
    // Opening alone triggers the recomputation. The stored QTA goes from 0 to the inventory's 2,
    // and the card's row holds the value read back.
    scheda.APRI_ARTICOLO(60, 1);
    EXPECT_DOUBLE_EQ(a->valore(QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 60")).toDouble(),
                     2.0);
    EXPECT_DOUBLE_EQ(scheda.riga().value(QStringLiteral("QTA")).toDouble(), 2.0);
    // Two copies serve three one-copy reservations, so two end with STATO 2 and one stays at STATO
    // 0.
    EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 60 AND STATO = 2"))
                  .toInt(),
              2);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 60 AND STATO = 0"))
                  .toInt(),
              1);
    // Opening again finds nothing more to give.
    TFRM_01_SCHEDA ancora;
    // A second opening must not hand out the same copies again, so the count with STATO 2 stays at
    // 2.
    ancora.APRI_ARTICOLO(60, 1);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 60 AND STATO = 2"))
                  .toInt(),
              2);
}

INSTANTIATE_TEST_SUITE_P(Archivi, SchedaMotore, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
