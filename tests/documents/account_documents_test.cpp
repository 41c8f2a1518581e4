// The documents of one account on every backend: the list's range, types and texts, the merge
// with fractional quantities and free lines (refused for a posted document), the renumbering
// with the notes, the order split and the packing-list cancellation, the lines' state texts.

#include "accounts/money_fixture.h"
#include "documents/account_documents.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti::altri;

class AltriDocumenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("DELETE FROM TB_MOVIMENTO_NOTA"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'ORD')"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (7, 'Saggi', 'SAG')"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'DDT' WHERE CODICE = 3"));
    }
    int doc(int tipo, QDate data, const char *numero, int anagrafica = 1)
    {
        Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        t.data = data;
        t.numero = s(numero);
        return documento(t);
    }
    Filtro filtro(int anagrafica = 1, const char *kind = "C")
    {
        Filtro f;
        f.anagrafica = anagrafica;
        f.tipoAnagrafica = s(kind);
        f.dal = QDate(2025, 1, 1);
        f.al = QDate(2025, 6, 30);
        return f;
    }
    QList<int> codici(const Filtro &f)
    {
        QList<int> c;
        for (const RigaDocumento &r : ELENCA_DOCUMENTI(d(), f))
            c << r.CODICE;
        return c;
    }
    QVariant campoRiga(const char *colonna, int documento, int posizione)
    {
        return valore(
            s("SELECT %1 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?").arg(s(colonna)),
            {documento, posizione});
    }
};

TEST_P(AltriDocumenti, ElencoPeriodoTipiETesti)
{
    const int ddt = doc(3, QDate(2025, 6, 30), "a_1");
    esegui(s("UPDATE TB_DOCUMENTI SET MOVIM_DATA = ? WHERE CODICE = ?"),
           {QDateTime(QDate(2025, 6, 30), QTime(18, 30)), ddt});
    const int ordine = doc(10, QDate(2025, 1, 1), "2");
    esegui(s("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"), {ordine});
    const int dopo = doc(3, QDate(2025, 7, 1), "3");
    const int fattura = doc(1, QDate(2025, 3, 1), "4");
    const int differita = doc(5, QDate(2025, 3, 2), "5");
    collega(differita, {ddt});
    const int altro = doc(3, QDate(2025, 3, 3), "6", 2);
    const int resa = doc(3, QDate(2025, 3, 4), "7");
    esegui(s("UPDATE TB_DOCUMENTI SET RESA = 1 WHERE CODICE = ?"), {resa});
    (void)dopo, (void)fattura, (void)altro;

    const QList<RigaDocumento> righe = ELENCA_DOCUMENTI(d(), filtro());
    ASSERT_EQ(codici(filtro()), (QList<int>{resa, ddt, ordine}));
    EXPECT_EQ(righe[0].D_DESCRIZIONE, s("Resa"));
    EXPECT_EQ(righe[1].D_DESCRIZIONE, s("D.d.t."));
    EXPECT_EQ(righe[1].D_FATTURATO, s("Fattura differita n° 5 del 02/03/2025"));
    EXPECT_EQ(righe[2].D_DESCRIZIONE, s("Prenotazione"));
    EXPECT_EQ(righe[2].D_FATTURATO, s("EVASO COMPLETAMENTE"));
    Filtro f = filtro();
    f.numero = s("a_");
    EXPECT_EQ(codici(f), QList<int>{ddt});
    f.numero = s("_");
    EXPECT_EQ(codici(f), QList<int>{ddt});
    f.numero = s("%");
    EXPECT_TRUE(codici(f).isEmpty());
    f = filtro();
    f.tipo = 10;
    EXPECT_EQ(codici(f), QList<int>{ordine});

    // A delivery note fed by an order names it; suppliers' specimen copies are left out.
    const int ddtDaOrdine = doc(3, QDate(2025, 4, 1), "8");
    Riga r;
    riga(ddtDaOrdine, r);
    esegui(s("UPDATE TB_MOVIMENTO SET COD_DOCUMENTO_PROV = ? WHERE COD_DOCUMENTO = ?"),
           {ordine, ddtDaOrdine});
    for (const RigaDocumento &x : ELENCA_DOCUMENTI(d(), filtro()))
        if (x.CODICE == ddtDaOrdine)
            EXPECT_EQ(x.D_FATTURATO, s("Ordine n° 2 del 01/01/2025"));
    const int saggio = doc(7, QDate(2025, 4, 2), "9", 50);
    const int ordineF = doc(10, QDate(2025, 4, 3), "10", 50);
    EXPECT_EQ(codici(filtro(50, "F")), QList<int>{ordineF});
    EXPECT_EQ(ELENCA_DOCUMENTI(d(), filtro(50, "F")).first().D_DESCRIZIONE, s("Ordine"));
    EXPECT_EQ(codici(filtro(50, "C")), (QList<int>{saggio, ordineF}));
}

TEST_P(AltriDocumenti, AccorpamentoConQuantitaFrazionarieERigheLibere)
{
    const int a = doc(10, QDate(2025, 2, 1), "1");
    const int b = doc(10, QDate(2025, 2, 2), "2");
    const int c = doc(10, QDate(2025, 2, 3), "3");
    Riga r;
    r.articolo = 7;
    r.qta = 1.5;
    r.prezzo = 10;
    riga(a, r);
    r.qta = 0.25;
    riga(b, r);
    Riga libera;
    libera.prezzo = 3.5;
    libera.qta = 2;
    riga(b, libera);
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 12, DESCRIZIONE = 'libera' WHERE COD_DOCUMENTO = ? AND "
             "ORDINE_2 = 2"),
           {b});
    esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 2, 'nota libera')"),
           {b});
    Riga nuovo;
    nuovo.articolo = 8;
    nuovo.qta = 0.5;
    riga(c, nuovo);
    r.qta = 0.125;
    riga(c, r);

    // A posted document among those merged away: nothing changes.
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (40, ?, 10, 1)"),
           {c});
    EXPECT_TRUE(ACCORPA_DOCUMENTI(d(), {a, b, c}).contains(s("scheda contabile n° 40")));
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 1).toDouble(), 1.5);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {b}).toInt(), 1);
    esegui(s("DELETE FROM TB_SCHEDARIO"));

    EXPECT_TRUE(ACCORPA_DOCUMENTI(d(), {a, b, c}).isEmpty());
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 1).toDouble(), 1.875);
    // The free line is a line of its own, whole, with its note.
    EXPECT_EQ(campoRiga("COD_ARTICOLO", a, 2).toInt(), 99999);
    EXPECT_EQ(campoRiga("DESCRIZIONE", a, 2).toString(), s("libera"));
    EXPECT_EQ(campoRiga("STATO", a, 2).toInt(), 12);
    EXPECT_DOUBLE_EQ(campoRiga("PREZZO", a, 2).toDouble(), 3.5);
    EXPECT_EQ(valore(s("SELECT TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {a})
                  .toString(),
              s("nota libera"));
    EXPECT_EQ(campoRiga("COD_ARTICOLO", a, 3).toInt(), 8);
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 3).toDouble(), 0.5);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {a}).toInt(), 3);
    // The merged documents are gone with their lines.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE IN (?, ?)"), {b, c}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO IN (?, ?)"), {b, c}).toInt(),
              0);
}

TEST_P(AltriDocumenti, RinumerazioneDivisioneEAnnullamento)
{
    const int o = doc(10, QDate(2025, 2, 1), "1");
    for (int i = 0; i < 3; ++i)
        riga(o, Riga{1, double(i + 1)});
    esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 3, 'terza')"), {o});
    RINUMERA_RIGHE(d(), o, {3, 1, 2});
    EXPECT_DOUBLE_EQ(campoRiga("QTA", o, 1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(campoRiga("QTA", o, 2).toDouble(), 1);
    EXPECT_EQ(valore(s("SELECT ORDINE_2 FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"), {o}).toInt(), 1);

    // Split: open lines move with what is still to arrive; the order closes.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {o});
    esegui(s("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = 0.5 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {o});
    const int nuovo = DIVIDI_ORDINE(d(), o);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuovo}).toString(), s("1"));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {o}).toInt(), 11);
    bound::Rows r(d(),
                  s("SELECT QTA, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                  {nuovo});
    ASSERT_EQ(r.size(), 2);
    r.next();
    EXPECT_DOUBLE_EQ(r.number(0), 0.5);
    EXPECT_DOUBLE_EQ(r.number(1), 0);
    r.next();
    EXPECT_DOUBLE_EQ(r.number(0), 2);
    // With no open line the new order is empty and the old one still closes.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"), {nuovo});
    const int vuoto = DIVIDI_ORDINE(d(), nuovo);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {vuoto}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuovo}).toInt(), 11);

    ultimoDocumento = 1000;
    const int pl = doc(31, QDate(2025, 2, 1), "1");
    riga(pl, Riga());
    ANNULLA_PACKING_LIST(d(), pl);
    EXPECT_EQ(campoRiga("TIPO", pl, 1).toString(), s("C"));
    EXPECT_EQ(campoRiga("STATO", pl, 1).toInt(), 11);
    EXPECT_EQ(valore(s("SELECT ESPORTA FROM TB_DOCUMENTI WHERE CODICE = ?"), {pl}).toInt(), 3);
}

TEST_P(AltriDocumenti, StatiDelleRighe)
{
    const int o = doc(10, QDate(2025, 2, 1), "1");
    const int l = doc(26, QDate(2025, 2, 1), "2");
    struct Caso {
        int documento;
        int stato;
        const char *kind;
        const char *testo;
    } casi[] = {{o, 11, "F", "EVASO"},
                {o, 12, "F", "EVASA E STAMPATA"},
                {o, 12, "C", "(C)________"},
                {o, 13, "C", "ARRIVATO"},
                {o, 13, "F", ""},
                {o, 14, "F", "PARZIALE"},
                {o, 15, "F", "(F)_________"},
                {o, 15, "C", "COSEGNATO"},
                {l, 0, "C", "Scad. 05/03/2025"}};
    for (const Caso &c : casi) {
        esegui(s("DELETE FROM TB_MOVIMENTO"));
        riga(c.documento, Riga());
        esegui(s("UPDATE TB_MOVIMENTO SET STATO = ?, DATA_CONSEGNA = ?"),
               {c.stato, QDateTime(QDate(2025, 3, 5), QTime(0, 0))});
        const int tipo = c.documento == o ? 10 : 26;
        EXPECT_EQ(RIGHE_DOCUMENTO(d(), c.documento, tipo, s(c.kind)).first().SStato, s(c.testo))
            << c.stato << c.kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, AltriDocumenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
