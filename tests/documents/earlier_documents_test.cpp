// The lines of an earlier document offered for carrying, on a real archive: what is still
// available when other documents already carried part of a line, whole and partial marks.

#include "accounts/money_fixture.h"
#include "core/data/bound_sql.h"
#include "documents/editor/earlier_documents.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Precedenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, QTA) "
                 "VALUES (7, 'Storia', 'ST1', 4, 20, 0)"));
        // The source (a customer order of 10 and 4 copies), and a delivery note that carried 3.
        riga(700, 1, 7, "Storia antica", "S", 10, 0, 0);
        riga(700, 2, 7, "Storia antica", "S", 4, 0, 0);
        riga(701, 1, 7, "Storia antica", "S", 3, 700, 0);
        riga(702, 1, 7, "Storia antica", "O", 2, 700, 0); // another kind: not counted for "O"
        esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (700, 2, 'x')"));
    }
    void riga(int documento, int ordine2, int articolo, const char *descrizione, const char *tipo, double qta,
              int provenienza, int stato)
    {
        esegui(
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, TIPO, "
              "QTA, PREZZO, COD_DOCUMENTO_PROV, STATO) VALUES (?, 0, ?, ?, ?, ?, ?, 20, ?, ?)"),
            {documento, ordine2, articolo, s(descrizione), s(tipo), qta, provenienza, stato});
    }
};

TEST_P(Precedenti, DisponibileEMarcatureInteraEParziale)
{
    ElencoPrecedenti e(d(), s("O"));
    EXPECT_FALSE(e.seleziona(999));
    ASSERT_TRUE(e.seleziona(700));
    ASSERT_EQ(e.righe.size(), 2);
    EXPECT_EQ(e.righe.at(0).codice, s("ST1"));
    EXPECT_FALSE(e.righe.at(0).nota);
    EXPECT_TRUE(e.righe.at(1).nota);
    // Shown: what later documents carried of the article comes off its first line only (by the
    // source line's own kind "S": every kind counts).
    EXPECT_EQ(e.righe.at(0).disponibile, 5);
    EXPECT_EQ(e.righe.at(1).disponibile, 4);

    // Double click: what is available to the edited kind ("O" counts outgoing lines) moves to
    // "Q.tà Car."; again: cleared, all of it available again.
    e.scegli(0);
    EXPECT_EQ(e.righe.at(0).spunta, s("INSERITO"));
    EXPECT_EQ(e.righe.at(0).caricare, 7);
    EXPECT_EQ(e.righe.at(0).disponibile, 0);
    e.scegli(0);
    EXPECT_TRUE(e.righe.at(0).spunta.isEmpty());
    EXPECT_EQ(e.righe.at(0).caricare, 0);
    EXPECT_EQ(e.righe.at(0).disponibile, 7);

    // Typed: less than the total marks "PARZIALE", the total "INSERITO".
    e.caricataDigitata(1, 1);
    EXPECT_EQ(e.righe.at(1).spunta, s("PARZIALE"));
    EXPECT_EQ(e.righe.at(1).disponibile, 3);
    e.caricataDigitata(1, 4);
    EXPECT_EQ(e.righe.at(1).spunta, s("INSERITO"));
    EXPECT_EQ(e.righe.at(1).disponibile, 0);

    // A line already marked carried in the archive shows its state.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 22 WHERE COD_DOCUMENTO = 700 AND ORDINE_2 = 2"));
    ElencoPrecedenti f(d(), s("O"));
    ASSERT_TRUE(f.seleziona(700));
    EXPECT_EQ(f.righe.at(1).spunta, s("PARZIALE"));
    f.trasferisciTutto();
    EXPECT_EQ(f.righe.at(0).caricare, 5);
    EXPECT_EQ(f.righe.at(1).caricare, 4);
    EXPECT_EQ(f.righe.at(0).spunta, s("INSERITO"));
}

INSTANTIATE_TEST_SUITE_P(Backend, Precedenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
