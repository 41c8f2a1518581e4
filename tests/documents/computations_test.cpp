// Figures of stored documents: VAT summary, totals and units, the print-out VAT breakdown, carried
// rounding, card totals, linked notes, payment text and printed numbers. Where the
// sound figure differs from the one the old computation gave, both stand side by side.

#include "documents/computations.h"
#include "documents/document_store.h"
#include "support/money_archive.h"

#include "support/test_main.h"

#include <random>

namespace
{

using namespace soldi;
using namespace documenti;

class Calcoli : public Archivio
{
  protected:
    INSIEME_IVA riepilogo(int documento, int tipo)
    {
        INSIEME_IVA insieme;
        RECORD_CALCOLO_RIGA riga;
        CALCOLA_RIEPILOGO_IVA_DOCUMENTO(documento, tipo, insieme, 0, riga);
        return insieme;
    }
};

struct RigaAttesa {
    int codice;
    double imponibile;
    double iva;
};

void confronta(const INSIEME_IVA &insieme, const std::vector<RigaAttesa> &attese, const char *caso)
{
    ASSERT_EQ(insieme.size(), int(attese.size())) << caso;
    for (int i = 0; i < insieme.size(); ++i) {
        EXPECT_EQ(insieme.at(i).IVA.CODICE, attese.at(i).codice) << caso << " row " << i;
        EXPECT_NEAR(insieme.at(i).IMPONIBILE, attese.at(i).imponibile, 1e-9) << caso << " row " << i;
        EXPECT_NEAR(insieme.at(i).IMPOSTA, attese.at(i).iva, 1e-9) << caso << " row " << i;
    }
}

TEST_P(Calcoli, RiepilogoDueAliquoteTrasportoEIncasso)
{
    Testata t;
    t.trasporto = 10; // without VAT: joins the 22 % row
    t.ivaIncasso = 5; // no line has code 5: a row of zeros for it
    const int doc = documento(t, {{.prezzo = 100, .qta = 2}, {.prezzo = 50, .codiceIva = 2, .aliquota = 10}});
    const INSIEME_IVA insieme = riepilogo(doc, 1);
    confronta(insieme, {{1, 210, 46.2}, {2, 50, 5}, {5, 0, 0}}, "fattura");
    EXPECT_EQ(insieme.at(0).IVA.DESCRIZIONE, s("Iva 22%"));
    EXPECT_EQ(insieme.at(2).IVA.DESCRIZIONE, s("Esente art.10"));

    // Transport with VAT inside it: its taxable rounded, the rest VAT, even for 0.
    Testata ivato;
    ivato.trasporto = 12.2;
    ivato.trasportoIvato = true;
    ivato.ivaTrasporto = 2;
    confronta(riepilogo(documento(ivato), 1), {{2, 11.09, 12.2 - 11.09}, {1, 0, 0}}, "trasporto ivato");
}

TEST_P(Calcoli, RiepilogoPerTipo)
{
    Testata ddt;
    ddt.tipo = 3;
    const int n1 = documento(ddt, {{.prezzo = 10}});
    const int n2 = documento(ddt, {{.prezzo = 20, .codiceIva = 2, .aliquota = 10}});
    for (int tipo : {5, 15, 16}) {
        Testata f;
        f.tipo = tipo;
        const int fattura = documento(f, {{.prezzo = 999}}); // its own lines are not summarised
        collega(fattura, {n1, n2});
        confronta(riepilogo(fattura, tipo), {{1, 10, 2.2}, {2, 20, 2}}, "differita");
    }
    // A delivery note: only the cost rows.
    confronta(riepilogo(n1, 3), {{1, 0, 0}}, "ddt");
    // Credit notes, variants, shipments, debit and fee notes summarise their own lines (the
    // old type list left the fees of 90 and 91 out: only their cost rows).
    for (int tipo : {4, 21, 31, 90, 91}) {
        Testata d;
        d.tipo = tipo;
        confronta(riepilogo(documento(d, {{.prezzo = 10}}), tipo), {{1, 10, 2.2}}, "proprie righe");
    }
}

TEST_P(Calcoli, RigheDelRiepilogoArrotondateConSoglia055)
{
    const struct {
        double prezzo;
        double iva;
    } casi[] = {{123.452, 12.34}, {123.456, 12.35}};
    for (const auto &c : casi) {
        const int doc = documento({}, {{.prezzo = c.prezzo, .codiceIva = 2, .aliquota = 10}});
        EXPECT_DOUBLE_EQ(riepilogo(doc, 1).at(0).IMPOSTA, c.iva) << c.prezzo;
    }
    // The row amount inside the summary: VAT included, code 4, discounts in cascade, gifts.
    const struct {
        const char *caso;
        Riga riga;
        double imponibile;
        double iva;
    } righe[] = {
        {"iva inclusa", {.prezzo = 12.2, .ivaInclusa = true}, 10, 2.2},
        // a code-4 book carries no VAT: the price is its amount
        {"codice 4 incluso", {.prezzo = 10.4, .codiceIva = 4, .aliquota = 4, .ivaInclusa = true}, 10.4, 0},
        {"sconti in cascata", {.prezzo = 100, .qta = 2, .sc1 = 10, .sc2 = 5}, 171, 37.62},
        // a gift's value stays in its rate's row with its VAT (the gifts' row takes it off)
        {"omaggio", {.prezzo = 10, .omaggio = true}, 10, 2.2},
    };
    for (const auto &r : righe) {
        const int doc = documento({}, {r.riga});
        const RIEPILOGO_IVA riga = riepilogo(doc, 1).at(0);
        EXPECT_NEAR(riga.IMPONIBILE, r.imponibile, 1e-9) << r.caso;
        EXPECT_NEAR(riga.IMPOSTA, r.iva, 1e-9) << r.caso;
    }
    // The gifts' row: a rate-0 row of its own (no code 15 in this archive), nature "N1".
    const INSIEME_IVA omaggio = riepilogo(documento({}, {{.prezzo = 10, .omaggio = true}}), 1);
    confronta(omaggio, {{1, 10, 2.2}, {15, -10, 0}}, "omaggio");
    EXPECT_EQ(omaggio.at(1).IVA.VALORE, 0);
    EXPECT_EQ(omaggio.at(1).IVA.SDI_NATURA, s("N1"));
}

TEST_P(Calcoli, SpeseGeneraliEContributoSuiCompensi)
{
    esegui(s("DELETE FROM TB_CATEGORIA"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, REPARTO) VALUES (3, 'ANTICIPAZIONI', 9)"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CATEGORIA) VALUES (7, 'Bolli', 3)"));
    Testata t;
    t.flag01 = 1;
    t.flag01Valore = 4;
    // Fees of 1000: 40 of general expenses, 8.80 VAT under code 10.
    confronta(riepilogo(documento(t, {{.prezzo = 1000}}), 1), {{1, 1000, 220}, {10, 40, 8.8}},
              "spese generali");
    // A category-9 line is not a fee.
    confronta(riepilogo(documento(t, {{.prezzo = 1000}, {.prezzo = 200, .articolo = 7}}), 1),
              {{1, 1200, 264}, {10, 40, 8.8}}, "reparto 9");
    // The contribution on fees plus general expenses: 4 % of 1040 = 41.60.
    t.flag02 = 1;
    t.flag02Valore = 4;
    const int doc = documento(t, {{.prezzo = 1000}});
    // The row rounded once: 17.952 of VAT is 17.95.
    confronta(riepilogo(doc, 1), {{1, 1000, 220}, {10, 81.6, 17.95}}, "contributo");
    const SpeseGenerali g = CALCOLA_SPESE_GENERALI(doc, 1);
    EXPECT_DOUBLE_EQ(g.generali, 40);
    EXPECT_DOUBLE_EQ(g.contributo, 41.6);
}

TEST_P(Calcoli, CodiceZeroUnaRigaSolaESpeseVarie)
{
    // Two lines without a VAT code: one row of code 0 at the first code's rate (the old merge
    // compared the line's code 0 with the loaded code 1 and made a row per line: 2 rows).
    const int doc = documento({}, {{.prezzo = 10, .codiceIva = 0}, {.prezzo = 20, .codiceIva = 0}});
    confronta(riepilogo(doc, 1), {{0, 30, 6.6}, {1, 0, 0}}, "codice 0");

    // Sundry costs in every installation (the old summary held them in 1118 only: no row here).
    Testata varie;
    varie.varie = 100;
    confronta(riepilogo(documento(varie), 1), {{1, 0, 0}, {10, 100, 22}}, "spese varie");
    varie.varieDescrizione = s("Rivalsa");
    confronta(riepilogo(documento(varie), 1), {{1, 0, 0}, {0, 100, 0}}, "rivalsa");

    // A commission invoice: its lines only.
    Testata provvigioni;
    provvigioni.vettore = 1000;
    provvigioni.colli = 1000;
    provvigioni.trasporto = 10;
    provvigioni.incasso = 5;
    confronta(riepilogo(documento(provvigioni, {{.prezzo = 10}}), 1), {{1, 10, 2.2}}, "provvigioni");
}

TEST_P(Calcoli, TotaliDelDocumento)
{
    const struct {
        const char *caso;
        bool ivaInclusa;
        QList<Riga> righe;
        double imponibile;
        double iva;
        double totale;
        double totaleVecchio; // what the last-line rule and the undiscounted price gave
    } casi[] = {
        // a receipt that mixes a 22 % line and a code-4 book (no VAT): the old rule added the VAT
        // again
        {"scontrino misto",
         true,
         {{.prezzo = 12.2, .ivaInclusa = true},
          {.prezzo = 10, .codiceIva = 4, .aliquota = 4, .ivaInclusa = true}},
         20,
         2.2,
         22.2,
         24.8},
        // a load line without VAT, then one with: the old rule lost the first line's VAT
        {"carico misto",
         false,
         {{.prezzo = 100, .tipo = s("C")},
          {.prezzo = 12.2, .ivaInclusa = true, .tipo = s("C"), .ivaInclusaA = true}},
         110,
         24.2,
         134.2,
         112.2},
        // a VAT-included line with a discount adds its discounted price
        {"inclusa scontata", true, {{.prezzo = 122, .ivaInclusa = true, .sc1 = 10}}, 90, 19.8, 109.8, 122},
        // the line's own flag rules, as in the VAT summary: a line stored without VAT in a
        // VAT-included document adds its VAT (the old rule took the document's flag: 12.20)
        {"flag della riga", true, {{.prezzo = 12.2}}, 12.2, 2.68, 14.88, 12.2},
        {"sconti in cascata",
         false,
         {{.prezzo = 100, .qta = 2, .sc1 = 10, .sc2 = 5}},
         171,
         37.62,
         208.62,
         208.62},
        {"omaggio", false, {{.prezzo = 10, .omaggio = true}}, 0, 2.2, 2.2, 2.2},
        {"nessuna riga", false, {}, 0, 0, 0, 0},
    };
    for (const auto &c : casi) {
        Testata t;
        t.ivaInclusa = c.ivaInclusa;
        const int doc = documento(t, c.righe);
        double iva = -1, imponibile = -1, totale = -1, trasporto = -1;
        ELENCO_UNITAMISURA unita{{s("X"), 1, 1}};
        CALCOLA_TOTALI_DOCUMENTO(doc, iva, imponibile, totale, trasporto, unita);
        EXPECT_NEAR(imponibile, c.imponibile, 1e-9) << c.caso;
        EXPECT_NEAR(iva, c.iva, 1e-9) << c.caso;
        EXPECT_NEAR(totale, c.totale, 1e-9) << c.caso << " (old: " << c.totaleVecchio << ")";
        EXPECT_EQ(trasporto, 0) << c.caso;
        if (c.righe.isEmpty())
            EXPECT_TRUE(unita.isEmpty());
    }
}

TEST_P(Calcoli, TrasportoIvatoEUnitaDiMisura)
{
    Testata t;
    t.trasporto = 100; // without VAT, at the rate of its code (the old fixed 20 % gave 120)
    Riga pz{.prezzo = 1, .qta = 1};
    Riga kg{.prezzo = 1, .qta = 2, .pezzo = s(" KG ")};
    Riga pz3{.prezzo = 1, .qta = 3};
    const int doc = documento(t, {pz, kg, pz3});
    double iva, imponibile, totale, trasporto;
    ELENCO_UNITAMISURA unita;
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALI_DOCUMENTO(doc, iva, imponibile, totale, trasporto, unita), 6);
    EXPECT_DOUBLE_EQ(trasporto, 122);
    ASSERT_EQ(unita.size(), 2);
    EXPECT_EQ(unita.at(0).UNITA_MISURA, s("PZ"));
    EXPECT_EQ(unita.at(0).QTA, 4);
    EXPECT_EQ(unita.at(1).UNITA_MISURA, s("KG"));
    EXPECT_EQ(unita.at(1).QTA, 2);
}

// The totals of the goods are the VAT summary of the lines without the header's costs: a deferred
// invoice totals the delivery notes it bills (the old read of its own lines gave 0), transport,
// collection and sundry costs stay out, and several lines of one rate round once as their row.
TEST_P(Calcoli, TotaliDalleCifreDelDocumento)
{
    Testata ddt;
    ddt.tipo = 3;
    const int n1 = documento(ddt, {{.prezzo = 10}});
    const int n2 = documento(ddt, {{.prezzo = 20, .codiceIva = 2, .aliquota = 10}});
    Testata f;
    f.tipo = 5;
    const int fattura = documento(f);
    collega(fattura, {n1, n2});
    Testata costi;
    costi.trasporto = 10;
    costi.incasso = 2;
    costi.ivaIncasso = 1;
    costi.varie = 5;
    // 0,05 at 22 % three times: 0,011 a line, 0,033 for the row, its VAT rounded once (0,03).
    const int righe = documento(costi, {{.prezzo = 0.05}, {.prezzo = 0.05}, {.prezzo = 0.05}});
    const struct {
        const char *caso;
        int documento;
        double imponibile, iva, totale;
    } casi[] = {
        {"differita", fattura, 30, 4.2, 34.2},
        {"costi esclusi", righe, 0.15, 0.03, 0.18},
    };
    for (const auto &c : casi) {
        double iva = -1, imponibile = -1, totale = -1, trasporto = -1;
        ELENCO_UNITAMISURA unita;
        CALCOLA_TOTALI_DOCUMENTO(c.documento, iva, imponibile, totale, trasporto, unita);
        EXPECT_NEAR(imponibile, c.imponibile, 1e-9) << c.caso;
        EXPECT_NEAR(iva, c.iva, 1e-9) << c.caso;
        EXPECT_NEAR(totale, c.totale, 1e-9) << c.caso;
    }
}

TEST_P(Calcoli, ArrotondamentoDelTotale)
{
    const int doc = documento({});
    double totale = 122.37;
    EXPECT_DOUBLE_EQ(ARROTONDA_TOTALE_DOCUMENTO(doc, totale), 0.37);
    EXPECT_DOUBLE_EQ(totale, 122);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO_ARROTONDAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}),
                     0.37);
    // A total that needs no rounding records 0, not the last figure.
    totale = 122;
    EXPECT_EQ(ARROTONDA_TOTALE_DOCUMENTO(doc, totale), 0);
    EXPECT_EQ(numero(s("SELECT IMPORTO_ARROTONDAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}), 0);

    // Installation 1118 rounds to the nearest unit, and the total follows the recorded rounding
    // (the old total stayed 122 with +0.40 recorded).
    IMPOSTAZIONI.ZUPCOD = 1118;
    const struct {
        double totale;
        double arrotondamento;
        double risultato;
    } casi[] = {{122.60, 0.40, 123}, {122.30, -0.30, 122}, {122, 0, 122}};
    for (const auto &c : casi) {
        double t = c.totale;
        EXPECT_DOUBLE_EQ(ARROTONDA_TOTALE_DOCUMENTO(doc, t), c.arrotondamento) << c.totale;
        EXPECT_DOUBLE_EQ(t, c.risultato) << c.totale;
    }
}

TEST_P(Calcoli, ArrotondamentoRiportatoDallaSchedaPrecedente)
{
    Testata t;
    t.anagrafica = 2;
    const int vecchia = documento(t);
    const int precedente = documento(t);
    const int altroTipo = documento(t);
    const int doc = documento(t);
    const auto scheda = [&](int codice, int documento, int tipo, QDate data, double arrotondamento) {
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, DATA_MOVIMENTO, "
                 "IMPORTO_ARROTONDAMENTO) VALUES (?, ?, ?, 2, ?, ?)"),
               {codice, documento, tipo, bound::day(data), arrotondamento});
    };
    scheda(1, vecchia, 1, QDate(2025, 1, 2), 0.10);
    scheda(2, precedente, 5, QDate(2025, 1, 10), 0.37);
    scheda(3, altroTipo, 4, QDate(2025, 1, 12), 0.90); // a credit note does not carry into an invoice
    EXPECT_DOUBLE_EQ(LEGGI_ARROTONDAMENTO_PRECEDENTE(doc), 0.37);
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO_ARROTONDAMENTO_PREC FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}), 0.37);
    // Fixed once read: the cards are not read again.
    esegui(s("DELETE FROM TB_SCHEDARIO"));
    EXPECT_DOUBLE_EQ(LEGGI_ARROTONDAMENTO_PRECEDENTE(doc), 0.37);

    EXPECT_EQ(CALCOLA_ARROTONDAMENTO_RIPORTATO(doc, 0, 0.12), 0);
    EXPECT_DOUBLE_EQ(CALCOLA_ARROTONDAMENTO_RIPORTATO(doc, 1, 0.12), 0.25);
    IMPOSTAZIONI.ZUPCOD = 1118;
    EXPECT_DOUBLE_EQ(CALCOLA_ARROTONDAMENTO_RIPORTATO(doc, 1, 0.12), 0.12 - 0.37);
}

TEST_P(Calcoli, TotaleDellaScheda)
{
    SCH_SCHEDARIO scheda;
    scheda.TOTALE_IMPONIBILE = 1000;
    scheda.RA_IMPORTO = 200;
    // The withholding is subtracted (the old "+" made this fee due for 1,200.00).
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALE_SCHEDARIO(scheda, 0), 800);
    scheda.TOTALE_IVA = 220;
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALE_SCHEDARIO(scheda, 0), 1020);
    scheda.ESIGIBILITAIVA = s("S"); // split payment: the public body pays the VAT
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALE_SCHEDARIO(scheda, 0), 800);
    IMPOSTAZIONI.ZUPCOD = 1101; // withholding subtracted there too
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALE_SCHEDARIO(scheda, 0), 800);
    IMPOSTAZIONI.ZUPCOD = 1118;
    scheda.V_CAUZIONE = 30;
    scheda.V_RESO = 10;
    EXPECT_DOUBLE_EQ(CALCOLA_TOTALE_SCHEDARIO(scheda, 0), 820);
}

TEST_P(Calcoli, VuotiSoloIn1118)
{
    if (!d().hasTable(s("TB_MOVIMENTO_VUOTI"))) { // made by the upgrade of installation 1118
        esegui(s(
            "CREATE TABLE TB_MOVIMENTO_VUOTI (COD_ARTICOLO INTEGER, QTA_RESO DOUBLE, QTA_CONSEGNATO DOUBLE, "
            "COD_DOCUMENTO INTEGER, PREZZO DOUBLE)"));
        d().invalidateStructure();
    }
    Testata t;
    const int doc = documento(t);
    esegui(s("INSERT INTO TB_MOVIMENTO_VUOTI (COD_DOCUMENTO, QTA_CONSEGNATO, QTA_RESO, PREZZO) VALUES (?, 3, "
             "0, 2)"),
           {doc});
    esegui(s("INSERT INTO TB_MOVIMENTO_VUOTI (COD_DOCUMENTO, QTA_CONSEGNATO, QTA_RESO, PREZZO) VALUES (?, 0, "
             "2, 2)"),
           {doc});
    double consegnati = 0, resi = 0;
    const Documento bolla = *leggiDocumento(d(), doc);
    EXPECT_EQ(CALCOLA_VUOTI_DOCUMENTO(bolla, consegnati, resi, 100), 100);
    EXPECT_EQ(consegnati, 0);
    IMPOSTAZIONI.ZUPCOD = 1118;
    EXPECT_EQ(CALCOLA_VUOTI_DOCUMENTO(bolla, consegnati, resi, 100), 102);
    EXPECT_EQ(consegnati, 6);
    EXPECT_EQ(resi, 4);
    Testata f;
    f.tipo = 5;
    const int fattura = documento(f);
    // A deferred invoice counts the containers of the notes it bills, not rows under its own code.
    esegui(s("INSERT INTO TB_MOVIMENTO_VUOTI (COD_DOCUMENTO, QTA_CONSEGNATO, QTA_RESO, PREZZO) VALUES (?, 5, "
             "0, 2)"),
           {fattura});
    consegnati = resi = 0;
    EXPECT_EQ(CALCOLA_VUOTI_DOCUMENTO(*leggiDocumento(d(), fattura), consegnati, resi, 0), 0);
    collega(fattura, {doc});
    consegnati = resi = 0;
    EXPECT_EQ(CALCOLA_VUOTI_DOCUMENTO(*leggiDocumento(d(), fattura), consegnati, resi, 0), 2);
}

TEST_P(Calcoli, DettaglioIvaDelleStampeEPercentuale)
{
    ElencoDettIva elenco;
    int conteggio = 0;
    AGGIUNGI_DETTAGLIO_IVA(elenco, conteggio, 1, 22, 100);
    AGGIUNGI_DETTAGLIO_IVA(elenco, conteggio, 2, 1, 10);
    AGGIUNGI_DETTAGLIO_IVA(elenco, conteggio, 1, 2.2, 10);
    ASSERT_EQ(conteggio, 2);
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_DOUBLE_EQ(elenco.at(0).IMPOSTA, 24.2);
    EXPECT_DOUBLE_EQ(elenco.at(0).IMPONIBILE, 110);
    EXPECT_EQ(elenco.at(0).IVA.DESCRIZIONE, s("Iva 22%"));
    EXPECT_EQ(elenco.at(1).IVA.VALORE, 10);

    EXPECT_DOUBLE_EQ(AGGIUNGI_PERCENTUALE(true, 20, 100), 120);
    EXPECT_EQ(AGGIUNGI_PERCENTUALE(false, 20, 100), 0);
}

TEST_P(Calcoli, DdtDellaDifferitaTestoPagamentoENumero)
{
    Testata ddt;
    ddt.tipo = 3;
    ddt.numero = s("7");
    const int a = documento(ddt);
    ddt.numero = s("3");
    const int b = documento(ddt);
    Testata f;
    f.tipo = 5;
    const int fattura = documento(f);
    collega(fattura, {b, a});
    QVector<Documento> elenco = leggiBollette(d(), fattura);
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_EQ(elenco.at(0).codice(), b);
    EXPECT_EQ(elenco.at(1).testata.MOVIM_NUM, s("7"));
    EXPECT_TRUE(leggiBollette(d(), a).isEmpty());

    esegui(s("INSERT INTO TB_CONTI (CODICE, DESCR_CONTO) VALUES (4, 'Banca Intesa')"));
    esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, IMPORTO_IMPONIBILE, IMPORTO_IVA, MOV_DATA, N_ASSEGNO, "
             "COD_CONTO) "
             "VALUES (1, 1000, 234.5, ?, '', 0)"),
           {bound::day(QDate(2025, 1, 15))});
    esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, IMPORTO_IMPONIBILE, IMPORTO_IVA, MOV_DATA, N_ASSEGNO, "
             "COD_CONTO) "
             "VALUES (2, 10, 2.2, ?, '12345', 4)"),
           {bound::day(QDate(2025, 2, 3))});
    QString testo = s("x");
    DESCRIVI_PAGAMENTO_REGISTRAZIONE(1, testo);
    EXPECT_EQ(testo, s("PAGATO 1.234,50 il 15/01/2025"));
    DESCRIVI_PAGAMENTO_REGISTRAZIONE(2, testo);
    EXPECT_EQ(testo, s("PAGATO 12,20 il 03/02/2025 ; Assegno #12345#; conto Banca Intesa"));
    DESCRIVI_PAGAMENTO_REGISTRAZIONE(3, testo);
    EXPECT_EQ(testo, QString());

    const struct {
        const char *numero;
        const char *suffisso;
        QDate data;
        const char *atteso;
    } numeri[] = {{"15", "/A", QDate(2012, 12, 31), "15"},
                  {"15", "/A", QDate(2013, 1, 1), "15/A/2013"},
                  {"8", "", QDate(2025, 6, 1), "8/2025"}};
    for (const auto &n : numeri) {
        FORMATTA_NUMERO_DOCUMENTO(s(n.numero), s(n.suffisso), testo, n.data);
        EXPECT_EQ(testo, s(n.atteso));
    }
}

// Random invoices without costs whose lines carry their code's rate and the header's VAT-included
// choice: the summary's rows add up to the totals, within a cent a row.
TEST_P(Calcoli, RiepilogoETotaliConcordanoSuFattureCasuali)
{
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "the same SQL on every backend";
    std::mt19937 caso(20251214);
    const struct {
        int codice;
        double aliquota;
    } codici[] = {{1, 22}, {2, 10}, {4, 4}};
    for (int n = 0; n < 300; ++n) {
        Testata t;
        t.ivaInclusa = caso() % 2 == 0;
        t.ivaIncasso = 1;
        QList<Riga> righe;
        const int quante = 1 + int(caso() % 6);
        for (int i = 0; i < quante; ++i) {
            const auto &c = codici[caso() % 3];
            Riga r;
            r.prezzo = double(1 + caso() % 50000) / 100;
            r.qta = double(1 + caso() % 5);
            r.codiceIva = c.codice;
            r.aliquota = c.aliquota;
            r.ivaInclusa = t.ivaInclusa;
            r.sc1 = double(caso() % 3) * 5;
            r.omaggio = caso() % 10 == 0;
            righe << r;
        }
        const int doc = documento(t, righe);
        const INSIEME_IVA insieme = riepilogo(doc, 1);
        double iva, imponibile, totale, trasporto;
        ELENCO_UNITAMISURA unita;
        CALCOLA_TOTALI_DOCUMENTO(doc, iva, imponibile, totale, trasporto, unita);
        double sommaIva = 0, sommaImponibile = 0;
        for (const RIEPILOGO_IVA &r : insieme) {
            sommaIva += r.IMPOSTA;
            sommaImponibile += r.IMPONIBILE;
        }
        const double tolleranza = 0.01 * insieme.size() + 1e-9;
        EXPECT_NEAR(sommaImponibile, imponibile, tolleranza) << "document " << n;
        EXPECT_NEAR(sommaIva, iva, tolleranza) << "document " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, Calcoli, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
