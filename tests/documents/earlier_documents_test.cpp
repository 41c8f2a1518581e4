// The lines of an earlier document offered for carrying, on a real archive: what is still
// available when other documents already carried part of a line, whole and partial marks.

#include "core/base/installation.h"
#include "core/data/bound_sql.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/earlier_documents.h"
#include "support/money_archive.h"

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
        provadoc::aggiungiRiga(d(), documento,
                               {.prezzo = 20,
                                .qta = qta,
                                .tipo = s(tipo),
                                .articolo = articolo,
                                .descrizione = s(descrizione),
                                .provenienza = provenienza,
                                .stato = stato,
                                .posizione = ordine2});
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

TEST_P(Precedenti, ElencoDeiDocumentiDelConto)
{
    auto testata = [this](int codice, int tipo, int anagrafica, const char *numero, int quadratura) {
        provadoc::scriviDocumento(d(),
                                  {.tipo = tipo,
                                   .anagrafica = anagrafica,
                                   .data = QDate(2025, 2, codice % 28 + 1),
                                   .numero = s(numero),
                                   .quadratura = quadratura},
                                  {}, codice);
    };
    testata(700, 1, 1, "12", 0);
    testata(701, 3, 1, "4", 0);
    testata(702, 1, 1, "13", 11); // closed: not offered
    riga(702, 1, 7, "Storia antica", "S", 1, 0, 0);
    testata(710, 3, 50, "B9", 0); // a supplier's delivery note
    riga(710, 1, 7, "Storia antica", "C", 6, 0, 0);
    riga(710, 2, 7, "Storia antica", "C", 1, 0, 0);

    const QList<DocumentoPrecedente> fatture = APRI_DOCUMENTI_PRECEDENTI(d(), 1, 1, s("ROSSI"));
    ASSERT_EQ(fatture.size(), 1);
    EXPECT_EQ(fatture.at(0).codice, 700);
    EXPECT_EQ(fatture.at(0).totQta, 14);
    EXPECT_EQ(fatture.at(0).sdocumento, s("Fattura"));
    EXPECT_EQ(fatture.at(0).Nominativo, s("n°12 del 01/02/2025, "));
    EXPECT_TRUE(APRI_DOCUMENTI_PRECEDENTI(d(), 10, 1, s("ROSSI")).isEmpty());
    EXPECT_TRUE(APRI_DOCUMENTI_PRECEDENTI(d(), 1, 2, s("BIANCHI")).isEmpty());

    // 1001: invoices and delivery notes of every supplier, named when not the editor's account.
    const QList<DocumentoPrecedente> fornitori = APRI_DOCUMENTI_PRECEDENTI(d(), 1001, 1, s("ROSSI"));
    ASSERT_EQ(fornitori.size(), 1);
    EXPECT_EQ(fornitori.at(0).codice, 710);
    EXPECT_EQ(fornitori.at(0).totQta, 7);
    EXPECT_TRUE(fornitori.at(0).Nominativo.endsWith(s(", EDITORE")));
}

TEST_P(Precedenti, InserisciSelezioneNelDocumento)
{
    // The source line's own VAT and VAT-included flag; a free line; a note on the second line.
    esegui(s("UPDATE TB_MOVIMENTO SET IVA = 4, CODICE_IVA = 4, IVAINCLUSA = 1 WHERE COD_DOCUMENTO = 700"));
    riga(700, 3, 99999, "Confezione regalo", "S", 1, 0, 0);
    esegui(s("UPDATE TB_MOVIMENTO SET IVA = 22, CODICE_IVA = 1, PREZZO = 3.5 WHERE COD_DOCUMENTO = 700 AND "
             "ORDINE_2 = 3"));
    esegui(s("UPDATE TB_MOVIMENTO_NOTA SET TESTO = ? WHERE COD_DOCUMENTO = 700"),
           {s("{\\rtf1 Copertina rigida}")});

    EditorDocumento e(d(), 1);
    e.impostaTipo(3);
    ASSERT_TRUE(e.APRI_DOCUMENTO(0));
    ElencoPrecedenti f(d(), s("S"));
    ASSERT_TRUE(f.seleziona(700));
    f.scegli(0);              // all that is left: 5
    f.caricataDigitata(1, 1); // one of 4
    f.scegli(2);              // the free line
    EXPECT_EQ(inserisciSelezione(e, f, 2), 3);
    ASSERT_EQ(e.righe().size(), 3);
    const RigaGriglia &a = e.righe().at(0);
    EXPECT_EQ(a.articolo, 7);
    EXPECT_EQ(a.quantita, 5);
    EXPECT_EQ(a.prezzo, 20);
    EXPECT_EQ(a.codiceIva, 4);
    EXPECT_EQ(a.aliquota, 4);
    EXPECT_TRUE(a.ivaInclusa);
    EXPECT_EQ(a.provenienza, 700);
    EXPECT_EQ(a.descrizione, s("Storia antica"));
    EXPECT_EQ(e.righe().at(1).quantita, 1);
    const RigaGriglia &l = e.righe().at(2);
    EXPECT_EQ(l.articolo, 99999);
    EXPECT_EQ(l.prezzo, 3.5);
    EXPECT_EQ(l.codiceIva, 1);
    EXPECT_FALSE(l.ivaInclusa); // as its source line, whose price is without VAT
    EXPECT_EQ(l.provenienza, 700);
    // The note of the source's second line follows to the new second row.
    EXPECT_FALSE(e.note().esiste(1));
    EXPECT_TRUE(e.note().leggi(2).contains(s("Copertina rigida")));
    // Kept for the save, nothing written yet.
    ASSERT_EQ(e.righePrecedentiPrese().size(), 3);
    EXPECT_EQ(e.righePrecedentiPrese().at(0).spunta, s("INSERITO"));
    EXPECT_EQ(e.righePrecedentiPrese().at(1).spunta, s("PARZIALE"));
    EXPECT_EQ(e.righePrecedentiPrese().at(1).ordine2, 2);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 700 AND ORDINE_2 = 1")).toInt(),
              0);

    // Taken again: one entry per source line, the last taking.
    f.caricataDigitata(1, 4);
    inserisciSelezione(e, f, 1);
    ASSERT_EQ(e.righePrecedentiPrese().size(), 3);
    for (const RigaPrecedente &p : e.righePrecedentiPrese())
        if (p.ordine2 == 2)
            EXPECT_EQ(p.spunta, s("INSERITO"));
    e.annulla();
}

TEST_P(Precedenti, UnaRigaPortataCostaQuantoNellOrigine)
{
    // The source line's price, discounts and VAT-included flag, so the amount is the agreed one.
    const struct {
        int articolo;
        double prezzo, sc1, sc2, sc3;
        bool ivaInclusa;
        int codiceIva;
        double aliquota, importo;
    } casi[] = {
        {7, 49.80, 10, 0, 0, false, 4, 4, 44.82}, // the agreed 10 % of an order line
        {7, 20, 10, 5, 2.5, false, 4, 4, 16.67},  // three discounts in cascade
        {7, 24.40, 10, 0, 0, true, 1, 22, 18},    // VAT included: 24,40 is 20 + VAT, less 10 %
        {99999, 50, 0, 0, 0, false, 1, 22, 50},   // a free line without VAT keeps it out
        {99999, 61, 0, 0, 0, true, 1, 22, 50},    // a free line with VAT keeps it in
        {99999, 100, 20, 0, 0, false, 1, 22, 80}, // a free line's discount
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(std::to_string(c.articolo) + " " + std::to_string(c.prezzo));
        esegui(s("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 720"));
        provadoc::aggiungiRiga(d(), 720,
                               {.prezzo = c.prezzo,
                                .codiceIva = c.codiceIva,
                                .aliquota = c.aliquota,
                                .ivaInclusa = c.ivaInclusa,
                                .sc1 = c.sc1,
                                .sc2 = c.sc2,
                                .sc3 = c.sc3,
                                .articolo = c.articolo,
                                .descrizione = s("Riga")});
        EditorDocumento e(d(), 1);
        e.impostaTipo(3);
        ASSERT_TRUE(e.APRI_DOCUMENTO(0));
        ElencoPrecedenti f(d(), s("S"));
        ASSERT_TRUE(f.seleziona(720));
        f.scegli(0);
        ASSERT_EQ(inserisciSelezione(e, f, 0), 1);
        ASSERT_EQ(e.righe().size(), 1);
        const RigaGriglia &r = e.righe().at(0);
        EXPECT_DOUBLE_EQ(r.prezzo, c.prezzo);
        EXPECT_DOUBLE_EQ(r.sc1, c.sc1);
        EXPECT_DOUBLE_EQ(r.sc2, c.sc2);
        EXPECT_DOUBLE_EQ(r.sc3, c.sc3);
        EXPECT_EQ(r.ivaInclusa, c.ivaInclusa);
        EXPECT_EQ(r.codiceIva, c.codiceIva);
        double netto = 0, iva = 0;
        e.CALCOLA_IMPORTO_RIGA_GRIGLIA(r, netto, iva);
        EXPECT_NEAR(netto, c.importo, 0.005);
        e.annulla();
    }
}

TEST_P(Precedenti, LaDescrizioneSiConfrontaComEScritta)
{
    // What other documents carried of a line is matched on its description as written: "%" and
    // "_" are characters, not wildcards.
    const struct {
        const char *riga, *altra;
    } casi[] = {{"SCONTO 10%", "SCONTO 100 EURO"}, {"RIGA_1", "RIGAX1"}, {"50% ACCONTO", "50 ACCONTO"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.riga);
        esegui(s("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO IN (730, 731)"));
        riga(730, 1, 99999, c.riga, "S", 1, 0, 0);
        riga(730, 2, 99999, c.altra, "S", 1, 0, 0);
        riga(731, 1, 99999, c.altra, "S", 1, 730, 0); // the other line already carried
        ElencoPrecedenti e(d(), s("S"));
        ASSERT_TRUE(e.seleziona(730));
        ASSERT_EQ(e.righe.size(), 2);
        EXPECT_EQ(e.righe.at(0).disponibile, 1);
        EXPECT_EQ(e.righe.at(1).disponibile, 0);
        EXPECT_EQ(e.CALCOLA_QTA_DISPONIBILE(730, 99999, s(c.riga), s("S"), 0, 1, 0), 1);
    }
}

TEST_P(Precedenti, RigaSommataPrendeLaProvenienzaSeNonNeHa)
{
    IMPOSTAZIONI.ZUPCOD = 1010; // merges repeated articles
    esegui(s("UPDATE TB_MOVIMENTO SET CODICE_IVA = 4, IVA = 4 WHERE COD_DOCUMENTO = 700"));
    for (const int propria : {0, 555}) {
        EditorDocumento e(d(), 1);
        e.impostaTipo(3);
        ASSERT_TRUE(e.APRI_DOCUMENTO(0));
        e.impostaRigaCorrente({.QTA = 2, .COD_DOCUMENTO_PROV = propria});
        ASSERT_TRUE(e.AGGIUNGI_RIGA(7, 2));
        ElencoPrecedenti f(d(), s("S"));
        ASSERT_TRUE(f.seleziona(700));
        f.caricataDigitata(1, 3);
        inserisciSelezione(e, f, 1);
        ASSERT_EQ(e.righe().size(), 1);
        EXPECT_EQ(e.righe().at(0).quantita, 5);
        EXPECT_EQ(e.righe().at(0).provenienza, propria == 0 ? 700 : 555);
        e.annulla();
    }
}

TEST_P(Precedenti, Installazione1051PrezzaDalCostoDAcquisto)
{
    IMPOSTAZIONI.ZUPCOD = 1051;
    esegui(s("UPDATE TB_ARTICOLO SET PREZZO_ACQ = 10, IVAINCLUSA = 0 WHERE CODICE = 7"));
    esegui(s("UPDATE TB_MOVIMENTO SET CODICE_IVA = 4, IVA = 4, IVAINCLUSA = 1 WHERE COD_DOCUMENTO = 700"));
    EditorDocumento e(d(), 1);
    e.impostaTipo(3);
    ASSERT_TRUE(e.APRI_DOCUMENTO(0));
    ElencoPrecedenti f(d(), s("S"));
    ASSERT_TRUE(f.seleziona(700));
    f.caricataDigitata(1, 1);
    inserisciSelezione(e, f, 1);
    ASSERT_EQ(e.righe().size(), 1);
    EXPECT_DOUBLE_EQ(e.righe().at(0).prezzo, 18.6); // twice 10, less 7 %
    EXPECT_FALSE(e.righe().at(0).ivaInclusa);       // the article's flag with the recomputed price
    e.annulla();
}

INSTANTIATE_TEST_SUITE_P(Backend, Precedenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
