// Order lines and stock: stock given to customers' orders oldest first, lines covered by supplier
// orders, stock from loads and returns never below 0 with prices from a "978" load, orders carried
// in part and then whole, the quantity from a supplier, free lines linked to the catalogue.

#include "documents/coverage.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Copertura : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, QTA, PREZZO, PREZZO_ACQ, "
                 "CODBAR_UNITARIO) "
                 "VALUES (7, 'Libro', 'A1', 0, 10, 5, '9788800000007')"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, QTA, PREZZO, PREZZO_ACQ, "
                 "CODBAR_UNITARIO) "
                 "VALUES (8, 'Quaderno', 'B2', 0, 3, 1, '8001234567890')"));
    }
    // An order (type 10) of a party dated d, with one line of the article.
    int ordine(int anagrafica, QDate data, double qta, int stato = 0, double rimasta = 0, int articolo = 7)
    {
        Testata t;
        t.tipo = 10;
        t.anagrafica = anagrafica;
        t.data = data;
        const int doc = documento(t);
        rigaOrdine(doc, articolo, qta, stato, rimasta);
        return doc;
    }
    void rigaOrdine(int doc, int articolo, double qta, int stato = 0, double rimasta = 0,
                    const QString &tipo = s("O"), int provenienza = 0, const QString &interno = QString())
    {
        riga(doc, {.qta = qta,
                   .codiceIva = 0,
                   .aliquota = 0,
                   .tipo = tipo,
                   .pezzo = QString(),
                   .articolo = articolo,
                   .qtaRimasta = rimasta,
                   .provenienza = provenienza,
                   .stato = stato,
                   .interno = interno});
    }
    QString stato(int doc, int ordine2 = 1)
    {
        bound::Rows r(
            d(), s("SELECT STATO, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
            {doc, ordine2});
        return r.next() ? s("%1/%2").arg(r.integer(0)).arg(r.number(1)) : QString();
    }
};

TEST_P(Copertura, GiacenzaAiClientiDalPiuVecchio)
{
    const int c3 = ordine(1, QDate(2025, 1, 3), 3);
    const int c1 = ordine(1, QDate(2025, 1, 1), 2);
    const int c2 = ordine(2, QDate(2025, 1, 2), 2, 11);
    const int fornitore = ordine(50, QDate(2024, 12, 1), 4); // a supplier's order is never given stock
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 5);
    EXPECT_EQ(stato(c1), s("13/0"));
    EXPECT_EQ(stato(c2), s("13/0"));
    EXPECT_EQ(stato(c3), s("14/1"));
    EXPECT_EQ(stato(fornitore), s("0/0"));

    // Run again, the stock already given stays where it is.
    double data = 0;
    CALCOLA_QTA_GIA_ASSEGNATA(7, data);
    EXPECT_EQ(data, 5);
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 5);
    EXPECT_EQ(stato(c3), s("14/1"));
}

TEST_P(Copertura, SoloLaGiacenzaNonAncoraData)
{
    ordine(1, QDate(2024, 12, 1), 2, 13); // holds 2 already
    const int a = ordine(1, QDate(2025, 1, 1), 2);
    const int b = ordine(1, QDate(2025, 1, 2), 2);
    // Lines that count for nothing: a supplier's line in state 13 and a line whose document is
    // gone (counting them dropped every customer line to 0 with copies on the shelf).
    ordine(50, QDate(2024, 12, 1), 4, 13);
    esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, QTA, TIPO, STATO) VALUES "
             "(999, 1, 7, 3, "
             "'O', 13)"));
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 5);
    EXPECT_EQ(stato(a), s("13/0"));
    EXPECT_EQ(stato(b), s("14/1"));
}

TEST_P(Copertura, UnaRigaConsegnataNonTornaCopertaDallaGiacenza)
{
    // A customer order carried whole into a delivery note (its line 11, the note's line from it)
    // and a later order of another customer; two copies left on the shelf.
    const int consegnato = ordine(1, QDate(2025, 1, 1), 3, 11);
    Testata n;
    n.tipo = 3;
    const int nota = documento(n);
    rigaOrdine(nota, 7, 3, 0, 0, s("S"), consegnato);
    const int attesa = ordine(2, QDate(2025, 1, 2), 2);
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 2);
    EXPECT_EQ(stato(consegnato), s("11/0"));
    EXPECT_EQ(stato(attesa), s("13/0"));
    double data = 0;
    CALCOLA_QTA_GIA_ASSEGNATA(7, data);
    EXPECT_EQ(data, 2);
}

TEST_P(Copertura, SenzaGiacenzaCopreConGliOrdiniAiFornitori)
{
    const int a = ordine(1, QDate(2025, 1, 1), 2, 13);
    const int b = ordine(2, QDate(2025, 1, 2), 5, 11);
    // A supplier line of 10 with 4 still to come: 4 count, not 10, and 5 or 7 are needed.
    const int f = ordine(50, QDate(2025, 1, 1), 10, 0, 4);
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 0);
    EXPECT_EQ(stato(a), s("13/0")); // stock already given stays
    EXPECT_EQ(stato(b), s("0/0"));
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE COD_DOCUMENTO = ?"), {a});
    ASSEGNA_ARRIVI_ORDINI_CLIENTI(7, 0);
    EXPECT_EQ(stato(a), s("0/0"));
    EXPECT_EQ(stato(b), s("0/0")); // the full 10 would have covered them: 11
    EXPECT_EQ(VERIFICA_COPERTURA_ORDINI(7), 4);
    // Once the supplier line has 7 to come, both are covered.
    esegui(s("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = 7 WHERE COD_DOCUMENTO = ?"), {f});
    EXPECT_EQ(VERIFICA_COPERTURA_ORDINI(7), 7);
    EXPECT_EQ(stato(a), s("11/0"));
    EXPECT_EQ(stato(b), s("11/0"));
    EXPECT_EQ(stato(f), s("0/7"));
}

TEST_P(Copertura, GiacenzaDaCaricoEReso)
{
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 2 WHERE CODICE = 7"));
    EXPECT_EQ(AGGIORNA_GIACENZA_DA_CARICO(7, false, 3, 0), 0); // a return never goes below 0
    EXPECT_EQ(AGGIORNA_GIACENZA_DA_CARICO(7, true, 4, 12.5), 4);
    EXPECT_EQ(numero(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 7")),
              10); // prices only with APREZZO_ACQ
    EXPECT_EQ(numero(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 7")), 5);
    IMPOSTAZIONI.APREZZO_ACQ = s("S");
    EXPECT_EQ(AGGIORNA_GIACENZA_DA_CARICO(7, true, 1, 12.5), 5);
    EXPECT_EQ(numero(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 7")), 12.5);
    EXPECT_EQ(numero(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 7")), 12.5);
    AGGIORNA_GIACENZA_DA_CARICO(8, true, 1, 2.5); // not a book: the purchase price only
    EXPECT_EQ(numero(s("SELECT PREZZO FROM TB_ARTICOLO WHERE CODICE = 8")), 3);
    EXPECT_EQ(numero(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 8")), 2.5);
    AGGIORNA_GIACENZA_DA_CARICO(7, false, 1, 99); // a return changes no price
    EXPECT_EQ(numero(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 7")), 12.5);
    EXPECT_EQ(AGGIORNA_GIACENZA_DA_CARICO(4242, true, 1, 1), 0);

    // A document's arrivals go to the customers' orders.
    const int c = ordine(1, QDate(2025, 1, 1), 3);
    Testata carico;
    carico.tipo = 3;
    carico.anagrafica = 50;
    const int ddt = documento(carico, {{.prezzo = 5, .tipo = s("C"), .articolo = 7}, {.prezzo = 1}});
    EXPECT_EQ(ASSEGNA_ARRIVI_DOCUMENTO(ddt), 1);
    EXPECT_EQ(stato(c), s("13/0"));
}

TEST_P(Copertura, OrdinePortatoInParteEPoiTutto)
{
    Testata t;
    t.tipo = 10;
    const int o = documento(t);
    rigaOrdine(o, 7, 5);
    rigaOrdine(o, 8, 4);
    Testata b;
    b.tipo = 3;
    const int ddt = documento(b);
    rigaOrdine(ddt, 7, 5, 0, 0, s("S"), o);
    rigaOrdine(ddt, 8, 2, 0, 0, s("S"), o);
    QStringList passi;
    EXPECT_FALSE(VERIFICA_EVASIONE_ORDINE(o, [&](const QString &p) { passi << p; }));
    EXPECT_EQ(passi,
              (QStringList{s("01.00001.00002.00007"), s("02.00001.00002.00007"), s("02.00002.00002.00008")}));
    EXPECT_EQ(stato(o, 1), s("11/0"));
    EXPECT_EQ(stato(o, 2), s("14/2"));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {o}).toInt(), 0);

    rigaOrdine(ddt, 8, 2, 0, 0, s("S"), o);
    EXPECT_TRUE(VERIFICA_EVASIONE_ORDINE(o));
    EXPECT_EQ(stato(o, 2).left(2), s("11"));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {o}).toInt(), 11);

    Testata vuoto;
    vuoto.tipo = 10;
    QString ultimo = s("x");
    EXPECT_FALSE(VERIFICA_EVASIONE_ORDINE(documento(vuoto), [&](const QString &p) { ultimo = p; }));
    EXPECT_TRUE(ultimo.isEmpty());
}

TEST_P(Copertura, QuantitaDalFornitoreERigheCodificate)
{
    Testata carico;
    carico.tipo = 3;
    carico.anagrafica = 50;
    const int c = documento(carico);
    rigaOrdine(c, 7, 10, 0, 0, s("C"));
    rigaOrdine(c, 7, 1, 0, 0, s("S"));
    const int r = documento(carico);
    esegui(s("UPDATE TB_DOCUMENTI SET RESA = 1 WHERE CODICE = ?"), {r});
    rigaOrdine(r, 7, 2, 0, 0, s("C"));
    EXPECT_EQ(CALCOLA_QTA_FORNITORE(7, 50, s("F")), 7);
    EXPECT_EQ(CALCOLA_QTA_FORNITORE(7, 50, s("C")), 0);

    const int doc = documento({});
    rigaOrdine(doc, 99999, 1, 0, 0, s("S"), 0, s("A1"));
    rigaOrdine(doc, 99999, 1, 0, 0, s("S"), 0, s("ZZ"));
    QString testo;
    CODIFICA_RIGHE_NON_CODIFICATE(doc, testo);
    EXPECT_EQ(testo, s("Schede Prodotti presenti nel documento non  codificati : 2 di cui 1 quadrati. "));
    EXPECT_EQ(
        valore(s("SELECT COD_ARTICOLO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {doc})
            .toInt(),
        7);
    CODIFICA_RIGHE_NON_CODIFICATE(doc, testo);
    EXPECT_EQ(testo, s("Schede Prodotti presenti nel documento non codificati : 1. "));
    CODIFICA_RIGHE_NON_CODIFICATE(documento({}), testo);
    EXPECT_EQ(testo, s("Schede Prodotti presenti nel documento codificati. "));
}

INSTANTIATE_TEST_SUITE_P(Backend, Copertura, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
