// The lots a document draws from, on a real archive: what each lot has left when other documents
// and this one took from it, the take-over into the editor's list and the line's quantity.

#include "core/data/bound_sql.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/lots.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Lotti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, QTA) "
                 "VALUES (7, 'Marmellata', 'MA1', 1, 4, 0)"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, QTA) "
                 "VALUES (8, 'Miele', 'MI1', 1, 6, 0)"));
        // Two lots of article 7 (10 and 5 made); another document took 3 of the first, the edited
        // document 950 stored 2 of it.
        lotto(800, "L1", 10, QDate(2025, 1, 10));
        lotto(801, "L2", 5, QDate(2025, 2, 10));
        esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE) VALUES "
                 "(7, 800, 3, 900, 1)"));
        esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE) VALUES "
                 "(7, 800, 2, 950, 1)"));
        provadoc::scriviDocumento(d(), {.tipo = 3, .data = QDate(2025, 3, 1), .numero = s("5")},
                                  {{.prezzo = 4, .qta = 2, .articolo = 7, .descrizione = s("Marmellata")},
                                   {.prezzo = 6, .qta = 1, .articolo = 8, .descrizione = s("Miele")}},
                                  950);
    }
    void lotto(int codice, const char *numero, double qta, QDate scadenza)
    {
        provadoc::scriviDocumento(
            d(), {.tipo = 26, .anagrafica = 60, .data = QDate(2024, 12, 1), .numero = s(numero)},
            {{.qta = qta,
              .codiceIva = 0,
              .aliquota = 0,
              .tipo = s("C"),
              .pezzo = QString(),
              .articolo = 7,
              .descrizione = s("Marmellata"),
              .consegna = scadenza}},
            codice);
    }
    std::unique_ptr<EditorDocumento> apri()
    {
        auto e = std::make_unique<EditorDocumento>(d(), 1);
        e->impostaEsistente(true);
        EXPECT_TRUE(e->APRI_DOCUMENTO(950));
        EXPECT_TRUE(e->CARICA_RIGHE_DOCUMENTO(950));
        return e;
    }
};

TEST_P(Lotti, DisponibileDiUnDocumentoRiaperto)
{
    auto e = apri();
    ASSERT_EQ(e->InsiemeLotti().size(), 1);
    EXPECT_EQ(e->InsiemeLotti().at(0), (VoceLotto{7, 800, 2, 950, 1}));

    ElencoLotti l(d());
    EXPECT_FALSE(l.MOSTRA_LOTTI_ARTICOLO(8, e->InsiemeLotti(), 950));
    EXPECT_TRUE(l.righe.isEmpty());
    ASSERT_TRUE(l.MOSTRA_LOTTI_ARTICOLO(7, e->InsiemeLotti(), 950));
    ASSERT_EQ(l.righe.size(), 2);
    // Its own stored 2 are shown as requested, not taken twice off what is available.
    EXPECT_EQ(l.righe.at(0).numero, s("L1"));
    EXPECT_EQ(l.righe.at(0).scadenza, QDate(2025, 1, 10));
    EXPECT_EQ(l.righe.at(0).confezionato, QDate(2024, 12, 1));
    EXPECT_EQ(l.righe.at(0).richiesta, 2);
    EXPECT_EQ(l.righe.at(0).disponibile, 5);
    // Nobody drew from the second lot yet.
    EXPECT_EQ(l.righe.at(1).disponibile, 5);
    EXPECT_EQ(l.totaleProdotto, 15);
    EXPECT_EQ(l.totaleDisponibile, 10);
    EXPECT_EQ(l.TOTALE_LOTTI_RICHIESTI(), 2);

    // Taken over: the first lot's entry changes, the second is appended; the line gets 5.
    l.righe[0].richiesta = 3;
    l.righe[1].richiesta = 2;
    e->impostaRigaLotti(0);
    QList<VoceLotto> insieme = e->InsiemeLotti();
    const double presa = l.inserisciSelezione(insieme);
    e->impostaInsiemeLotti(insieme);
    EXPECT_TRUE(e->quantitaDaLotti(presa));
    EXPECT_EQ(e->InsiemeLotti(),
              (QList<VoceLotto>{VoceLotto{7, 800, 3, 950, 1}, VoceLotto{7, 801, 2, 0, 2}}));
    EXPECT_EQ(e->righe().at(0).quantita, 5);
    EXPECT_DOUBLE_EQ(e->righe().at(0).importo, 20);

    // Set back to 0: the entry stays at 0; a negative request is skipped.
    l.righe[0].richiesta = 0;
    l.righe[1].richiesta = -1;
    l.inserisciSelezione(insieme);
    e->impostaInsiemeLotti(insieme);
    EXPECT_EQ(e->InsiemeLotti(),
              (QList<VoceLotto>{VoceLotto{7, 800, 0, 950, 1}, VoceLotto{7, 801, 2, 0, 2}}));
    e->annulla();
}

TEST_P(Lotti, ListaVuotaERigaEliminata)
{
    EditorDocumento e(d(), 1);
    e.impostaTipo(3);
    ASSERT_TRUE(e.APRI_DOCUMENTO(0));
    EXPECT_TRUE(e.InsiemeLotti().isEmpty());
    ElencoLotti l(d());
    ASSERT_TRUE(l.MOSTRA_LOTTI_ARTICOLO(7, e.InsiemeLotti(), e.codice()));
    // A new document sees every stored taking as distributed.
    EXPECT_EQ(l.righe.at(0).disponibile, 5);
    l.righe[0].richiesta = 3;
    l.righe[1].richiesta = 2;
    QList<VoceLotto> insieme = e.InsiemeLotti();
    EXPECT_EQ(l.inserisciSelezione(insieme), 5);
    e.impostaInsiemeLotti(insieme);
    EXPECT_EQ(e.InsiemeLotti(), (QList<VoceLotto>{VoceLotto{7, 800, 3, 0, 1}, VoceLotto{7, 801, 2, 0, 2}}));

    // The window follows its line through deletions; once the line is gone nothing is written.
    for (int articolo : {8, 7, 8}) {
        e.impostaRigaCorrente({.QTA = 1});
        ASSERT_TRUE(e.AGGIUNGI_RIGA(articolo, 2));
    }
    e.impostaRigaLotti(1);
    ASSERT_TRUE(e.eliminaRiga(0));
    EXPECT_EQ(e.rigaLotti(), 0);
    EXPECT_TRUE(e.quantitaDaLotti(5));
    EXPECT_EQ(e.righe().at(0).articolo, 7);
    EXPECT_EQ(e.righe().at(0).quantita, 5);
    ASSERT_TRUE(e.eliminaRiga(0));
    EXPECT_EQ(e.rigaLotti(), -1);
    EXPECT_FALSE(e.quantitaDaLotti(9));
    EXPECT_EQ(e.righe().at(0).quantita, 1);
    e.annulla();
}

INSTANTIATE_TEST_SUITE_P(Backend, Lotti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
