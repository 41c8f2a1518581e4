// The document editor's logic on a real archive: price rules, row amounts and totals, adding and
// merging lines, kits, numbering at opening and at the save ("&Auto", the fallback, a refused
// order, a proposed number taken meanwhile, two workstations at once), the duplicate-key retry,
// the cancel of a supplier order, reopening a document, the work file's bytes, the return check,
// the order recall and the article search.

#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/records/three_way_merge.h"
#include "documents/editor/article_search.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/order_recall.h"
#include "documents/editor/pricing.h"
#include "documents/editor/work_file.h"
#include "documents/model.h"
#include "support/helper_process.h"
#include "support/money_archive.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QtEndian>

namespace
{

using namespace soldi;
using namespace documenti;

// The current year, read once. The fixture sets it as ANNO_CORRENTE and the helper processes set
// it again, so documents dated with it fall in the working year on both sides.
const int kAnno = QDate::currentDate().year();

// The fixture runs once per available backend (see the instantiation at the end). Archivio
// supplies the archive and the d(), esegui, valore, documento and riga helpers used throughout.
class Editor : public Archivio
{
  protected:
    void SetUp() override
    {
        // The base SetUp comes first, so the archive exists before the settings and rows below are
        // written into it.
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = kAnno;
        // The article currency 1 matches the COD_VALUTA that articolo() stores for every article.
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        IMPOSTAZIONI.PREZZO_IVA = s("N");
        IMPOSTAZIONI.PREZZOA_IVA = s("N");
        // Every account starts with payment condition 0, default list 2 and no surcharge; the
        // totals test raises PERC_RIVALSA for account 1 itself.
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 2, PERC_RIVALSA = 0"));
        // Only payment 3 exists and it is marked paid, which the numbering test checks through the
        // document's PAGATO after choosing it.
        esegui(s("DELETE FROM TB_PAGAMENTI"));
        esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (3, 'Contanti', 1)"));
        // Article 7 (VAT code 4, price 20, purchase 14, sale discount 5, list 3) is the one most
        // tests sell.
        articolo(7, s("Libro di storia"), s("LS1"), 4, 20, 14, 5, s("9788800000007"), 3);
        // The apostrophe and percent sign of article 8, and the asterisks of article 9, serve the
        // search test, which must match them exactly as typed.
        articolo(8, s("L'ALBERO 100%"), s("LS2"), 1, 10, 6, 0, s("9788800000014"), 0);
        // Article 9 is stored VAT-included at 12.3 with purchase price 10, the base of the
        // VAT-included price-rule cases.
        articolo(9, s("Quaderno *stella*"), s("Q1"), 1, 12.3, 10, 0, s("8001234567890"), 3, true);
        // Article 10 has VAT code 0, so adding it to a grid is refused.
        articolo(10, s("Senza aliquota"), s("X1"), 0, 5, 3, 0, s("8001234567891"), 0);
        // The internal code of article 11, LS10, begins with LS1, so a direct search for LS1 meets
        // two articles. It is also the kit product and the line B adds in the two-workstation
        // tests.
        articolo(11, s("Zaino"), s("LS10"), 1, 30, 20, 0, s("8001234567892"), 0);
        // Document type 10, 'Ordine', is the order type of the cancel and recall tests.
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) "
                 "VALUES (10, 'Ordine', 0, 0)"));
    }
    // Stores one article with the given fields. The VAT-included purchase flag, unit 'Pz.',
    // currency 1 and stock 0 are the same for every article.
    void articolo(int codice, const QString &descrizione, const QString &interno, int iva, double prezzo,
                  double acquisto, double sconto, const QString &barre, int listino, bool ivaInclusa = false)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "SC_VENDITA, CODBAR_UNITARIO, COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'Pz.', 1, 0)"),
               {codice, descrizione, interno, iva, prezzo, acquisto, sconto, barre, listino,
                ivaInclusa ? 1 : 0});
    }
    // Type and sint are set before APRI_DOCUMENTO, which with 0 opens a new document. Stored
    // documents are opened instead with impostaEsistente(true) and their code.
    std::unique_ptr<EditorDocumento> nuovo(int anagrafica, int tipo, const QString &sint = QString())
    {
        auto e = std::make_unique<EditorDocumento>(d(), anagrafica);
        e->impostaTipo(tipo);
        e->impostaCodSint(sint);
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        return e;
    }
    // The two workstations of --modifica-documento on the document, each making its changes; via:
    // their go files (nome-0, nome-1). With an answer, each saves again after its second go file
    // (via + "-salva").
    std::vector<std::unique_ptr<QProcess>> postazioni(int doc, const std::vector<const char *> &modifiche,
                                                      const QString &nome, QStringList &via,
                                                      const QString &risposta = QString())
    {
        const db::ConnectionParams p = archivio->params();
        const QString dove = p.backend == db::Backend::SQLite ? p.file : p.database;
        std::vector<std::unique_ptr<QProcess>> processi;
        for (const char *modifica : modifiche) {
            // Each go file is named after its index in via, taken before the append, so the names
            // stay distinct when via already holds entries from an earlier call.
            via << archivio->tempDir() + s("/%1-%2").arg(nome).arg(via.size());
            // modificaDocumento reads these as its arguments 2 to 7 (backend, database, document,
            // changes, go file, log folder); with an answer, the second go file and the answer
            // follow as 8 and 9.
            QStringList argomenti{s("--modifica-documento"),
                                  testdb::backendName(p.backend),
                                  dove,
                                  QString::number(doc),
                                  s(modifica),
                                  via.last(),
                                  archivio->tempDir()};
            if (!risposta.isEmpty())
                argomenti << via.last() + s("-salva") << risposta;
            // Standard output and standard error are kept apart, so the tests read the helper's
            // printed lines from standard output alone.
            processi.push_back(testmain::startHelper(argomenti, QProcess::SeparateChannels));
        }
        return processi;
    }
    // A stored invoice of two lines of article 7 at 10,00 (VAT 4 %), dated February.
    int fatturaDueRighe(int numero)
    {
        Testata t;
        t.numero = QString::number(numero);
        t.data = QDate(kAnno, 2, 1);
        Riga r;
        r.articolo = 7;
        r.prezzo = 10;
        r.aliquota = 4;
        r.codiceIva = 4;
        // The two equal lines let one workstation change the first line while the other deletes
        // the second.
        return documento(t, {r, r});
    }
    // Counts the stored lines of a document, to check that a save wrote its lines under the code
    // it ended with.
    int righeDi(int documento)
    {
        return valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {documento}).toInt();
    }
};

// --- price rules -------------------------------------------------------------------------------

TEST_P(Editor, RegolePrezzoPerTipoDiAnagraficaEInstallazione)
{
    // A stored sale of article 7 to account 2 at 17.5 with a 3 % discount, under code 500. The
    // "last price" case for account 2 expects exactly these values, while account 1, never sold
    // to, gets 0 and 0.
    provadoc::scriviDocumento(d(), {.tipo = 1, .anagrafica = 2, .data = QDate(kAnno, 1, 2), .numero = s("9")},
                              {{.prezzo = 17.5, .qta = 1, .sc1 = 3, .articolo = 7}}, 500);
    // One row per case: installation, account kind (the cases use C for customer and F for
    // supplier), last-price setting, list rule, article, VAT-included header, line price, account,
    // then the expected price p and discount d.
    struct Caso {
        const char *nome;
        int installazione;
        const char *tipo;
        const char *ultimoPrezzo;
        int regola;         // PERCENTUALE_RC of the list row, -1: no row
        double percentuale; // PERCENTUALE
        int articolo;
        bool ivaTestata;
        double prezzoRiga;
        int anagrafica;
        double p, d;
    };
    // Worked: a markup of 30 on article 7 gives 14 × 1.30 = 18.2. On article 9 with a VAT-included
    // header it gives 10 × 1.30 × 1.22 = 15.86. Article 9 in a header without VAT gives 12.3 /
    // 1.22 = 10.08197, expected as 10.082.
    const Caso casi[] = {
        {"senza listino: il prezzo di vendita", 1000, "C", "N", -1, 0, 7, false, 0, 1, 20, 0},
        {"listino con ricarico: prezzo senza sconto", 1000, "C", "N", 0, 30, 7, false, 0, 1, 18.2, 0},
        {"listino sconto 0: lo sconto di vendita", 1000, "C", "N", 1, 0, 7, false, 0, 1, 20, 5},
        {"listino sconto 12", 1000, "C", "N", 1, 12, 7, false, 0, 1, 20, 12},
        {"ricarico su articolo iva inclusa, testata iva inclusa", 1000, "C", "N", 0, 30, 9, true, 0, 1, 15.86,
         0},
        {"sconto su articolo iva inclusa: mai maggiorato", 1000, "C", "N", 1, 10, 9, true, 0, 1, 12.3, 10},
        {"articolo iva inclusa, testata senza iva", 1000, "C", "N", -1, 0, 9, false, 0, 1, 10.082, 0},
        {"ultimo prezzo: mai venduto", 1000, "C", "S", -1, 0, 7, false, 0, 1, 0, 0},
        {"ultimo prezzo: l'ultima riga", 1000, "C", "S", -1, 0, 7, false, 0, 2, 17.5, 3},
        {"fornitore: prezzo d'acquisto e sconto", 1000, "F", "N", -1, 0, 7, false, 0, 50, 14, 5},
        {"fornitore: il prezzo della riga", 1000, "F", "N", -1, 0, 7, false, 9, 50, 9, 0},
        {"1004: prezzo digitato", 1004, "C", "N", 0, 30, 7, false, 0, 1, 0, 0},
        {"1014: fornitore al prezzo di vendita", 1014, "F", "N", -1, 0, 7, false, 0, 50, 20, 5},
        {"1006: sconto di vendita", 1006, "C", "N", -1, 0, 7, false, 0, 1, 20, 5},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The settings are global, so each case writes both of them before computing.
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        IMPOSTAZIONI.ULTIMO_PREZZO = s(c.ultimoPrezzo);
        // The list table is emptied for each case, so only that case's rule row, if any, can
        // apply.
        esegui(s("DELETE FROM TB_LISTINI"));
        if (c.regola >= 0)
            esegui(
                s("INSERT INTO TB_LISTINI (CODICE, TIPO_LISTINO, COD_LISTINO, PERCENTUALE, PERCENTUALE_RC) "
                  "VALUES (1, 2, 3, ?, ?)"),
                {c.percentuale, c.regola});
        ArticoloEditor a;
        ASSERT_TRUE(leggiArticoloEditor(d(), c.articolo, a));
        ContestoPrezzo ctx;
        ctx.tipoAnagrafica = s(c.tipo);
        ctx.anagrafica = c.anagrafica;
        ctx.listinoTestata = 2;
        ctx.ivaInclusaTestata = c.ivaTestata;
        // Article 7 has VAT code 4 at 4 %; the code 1 of article 9 is taken as 22 %.
        ctx.aliquota = a.COD_IVA == 4 ? 4 : 22;
        ctx.prezzoRiga = c.prezzoRiga;
        // Both outputs start at -1, so an expected 0 proves that prezzoDaRegole wrote them.
        double p = -1, sc = -1;
        prezzoDaRegole(d(), a, ctx, p, sc);
        EXPECT_NEAR(p, c.p, 1e-9);
        EXPECT_NEAR(sc, c.d, 1e-9);
    }
}

TEST_P(Editor, RegolaListinoPerCategoria)
{
    // One rule for category 4 and list 2, with percentage 8 and PERCENTUALE_RC 1.
    esegui(s("INSERT INTO TB_LISTINI (CODICE, COD_CATEGORIA, COD_LISTINO, PERCENTUALE, PERCENTUALE_RC) "
             "VALUES (1, 4, 2, 8, 1)"));
    EsitoListino esito;
    // With list 2 and category 4, the rule's 8 comes back as a discount. With list 0 no rule
    // applies and the result is 0.
    EXPECT_EQ(CALCOLA_REGOLA_LISTINO(d(), 2, 4, 20, 14, 0, esito), 8);
    EXPECT_EQ(esito, EsitoListino::Sconto);
    EXPECT_EQ(CALCOLA_REGOLA_LISTINO(d(), 0, 4, 20, 14, 0, esito), 0);
    EXPECT_EQ(esito, EsitoListino::Nessuno);
    // With PERCENTUALE_RC set to 2, the same row no longer yields anything for these arguments.
    esegui(s("UPDATE TB_LISTINI SET PERCENTUALE_RC = 2"));
    EXPECT_EQ(CALCOLA_REGOLA_LISTINO(d(), 2, 4, 20, 14, 0, esito), 0);
    EXPECT_EQ(esito, EsitoListino::Nessuno);
}

// --- lines and totals --------------------------------------------------------------------------

TEST_P(Editor, TotaliTolgonoLIvaSoloDalleRigheIvaInclusa)
{
    // A 4 % surcharge for account 1, so rivalsa() is on for its new document.
    esegui(s("UPDATE TB_ANAGRAFICA SET PERC_RIVALSA = 4 WHERE CODICE = 1"));
    auto e = nuovo(1, 1);
    e->modificaTestata([&](auto &t) { t.IVA_ICLESC = true; });
    // Worked: the VAT-included row at 12.2 and 22 % is 10 net plus 2.2 VAT; the other row is 10
    // net plus 1 at 10 %. That gives taxable 20 and VAT 3.2. The surcharge is 4 % of 12.2 + 10 =
    // 22.2, that is 0.888, added to the total of 23.2.
    RigaGriglia inclusa;
    inclusa.articolo = ARTICOLO_LIBERO;
    inclusa.quantita = 1;
    inclusa.prezzo = 12.2;
    inclusa.aliquota = 22;
    inclusa.codiceIva = 1;
    inclusa.ivaInclusa = true;
    RigaGriglia esclusa = inclusa;
    esclusa.prezzo = 10;
    esclusa.aliquota = 10;
    esclusa.codiceIva = 2;
    esclusa.ivaInclusa = false;
    e->impostaRighe({inclusa, esclusa});
    ASSERT_TRUE(e->rivalsa());
    const TotaliVideo t = e->CALCOLA_TOTALI_VIDEO(0, 0);
    EXPECT_NEAR(t.imponibile, 20, 1e-9);
    EXPECT_NEAR(t.iva, 3.2, 1e-9);
    EXPECT_NEAR(t.rivalsa, 22.2 * 4 / 100, 1e-9);
    EXPECT_NEAR(t.totale, 23.2 + 22.2 * 4 / 100, 1e-9);
    // The quantity is the sum of the rows' quantities, 1 + 1.
    EXPECT_EQ(t.quantita, 2);
    EXPECT_FALSE(t.mancaIva);

    // The header changed: the rows' amounts (prices with or without VAT) and the totals (the
    // transport) follow at once.
    const double importoIncluso = e->righe().at(0).importo;
    e->modificaTestata([](auto &h) {
        h.IVA_ICLESC = false;
        h.SP_TRASPORTO = 10;
    });
    const TotaliVideo conTrasporto = e->totali();
    double netto = 0, iva = 0;
    EXPECT_NE(e->righe().at(0).importo, importoIncluso);
    // The row's stored amount equals what CALCOLA_IMPORTO_RIGA_GRIGLIA computes for it now, so the
    // header change recomputed it.
    EXPECT_EQ(e->righe().at(0).importo, e->CALCOLA_IMPORTO_RIGA_GRIGLIA(e->righe().at(0), netto, iva));
    // Transport 10 raises the total by more than 9 over the first total, and the cached totali()
    // equals a fresh CALCOLA_TOTALI_VIDEO.
    EXPECT_GT(conTrasporto.totale, t.totale + 9);
    EXPECT_NEAR(conTrasporto.totale, e->CALCOLA_TOTALI_VIDEO(0, 0).totale, 1e-9);
    e->modificaTestata([](auto &h) {
        h.IVA_ICLESC = true;
        h.SP_TRASPORTO = 0;
    });
    // Setting the header back restores both the row amount and the first total.
    EXPECT_EQ(e->righe().at(0).importo, importoIncluso);
    EXPECT_NEAR(e->totali().totale, t.totale, 1e-9);

    // Unticked, every row but the last leaves the surcharge, a gift stays a gift.
    QList<RigaGriglia> righe = e->righe();
    righe[0].omaggio = s("O");
    righe << esclusa;
    e->impostaRighe(righe);
    e->impostaRivalsa(false);
    // Row 0 keeps its gift mark "O", row 1 gets "0" and the last row keeps an empty mark; the
    // surcharge total drops to 0.
    EXPECT_EQ(e->righe()[0].omaggio, s("O"));
    EXPECT_EQ(e->righe()[1].omaggio, s("0"));
    EXPECT_EQ(e->righe()[2].omaggio, QString());
    EXPECT_EQ(e->totali().rivalsa, 0);

    // A row with an amount and neither rate nor code is flagged.
    esclusa.aliquota = 0;
    esclusa.codiceIva = 0;
    e->impostaRighe({esclusa});
    // The flag comes with the editor's message asking for the VAT code.
    EXPECT_TRUE(e->CALCOLA_TOTALI_VIDEO(0, 0).mancaIva);
    EXPECT_EQ(e->messaggio(), s("Manca il codice IVA !"));
}

// Without lines the screen's taxable, VAT and total are still the document's figures (its header
// costs); quantity and gross stay 0 and no work file is written.
TEST_P(Editor, SenzaRigheITotaliSonoLeSpeseDiTestata)
{
    Testata t;
    t.numero = s("31");
    t.data = QDate(kAnno, 2, 1);
    t.trasporto = 10;
    t.ivaTrasporto = 1; // 22 %
    const int doc = documento(t);
    EditorDocumento e(d(), 1);
    // impostaEsistente before APRI_DOCUMENTO makes it open the stored document under code doc.
    e.impostaEsistente(true);
    e.impostaTipo(1);
    ASSERT_TRUE(e.APRI_DOCUMENTO(doc));
    EXPECT_FALSE(e.CARICA_RIGHE_DOCUMENTO(doc)); // no lines; the totals shown all the same
    const TotaliVideo v = e.totali();
    // Worked: transport 10 at 22 % gives taxable 10, VAT 2.2 and total 12.2, with no row behind
    // them.
    EXPECT_NEAR(v.imponibile, 10, 1e-9);
    EXPECT_NEAR(v.iva, 2.2, 1e-9);
    EXPECT_NEAR(v.totale, 12.2, 1e-9);
    EXPECT_EQ(v.quantita, 0);
    EXPECT_EQ(v.lordo, 0);
    // A document with no lines leaves no work file under the editor's code.
    EXPECT_FALSE(QFile::exists(NOME_FILE_LAVORO(e.codiceFileLavoro())));

    // A new document: the transport typed in the header shows at once, and goes when cleared.
    auto n = nuovo(1, 1);
    n->modificaTestata([](auto &h) {
        h.SP_TRASPORTO = 5;
        h.COD_IVA_SP_TRASPORTO = 2; // 10 %
    });
    // Worked: 5 at 10 % is 5 taxable and 5.5 in total; clearing the transport brings the total
    // back to 0.
    EXPECT_NEAR(n->totali().imponibile, 5, 1e-9);
    EXPECT_NEAR(n->totali().totale, 5.5, 1e-9);
    n->modificaTestata([](auto &h) { h.SP_TRASPORTO = 0; });
    EXPECT_EQ(n->totali().totale, 0);
}

TEST_P(Editor, AggiungiRigaSenzaCodiceIvaNonAggiunge)
{
    auto e = nuovo(1, 1);
    e->impostaRigaCorrente({});
    // Article 7 is added. Article 10, with VAT code 0, is refused with the message and adds no
    // row.
    EXPECT_TRUE(e->AGGIUNGI_RIGA(7, 0));
    EXPECT_FALSE(e->AGGIUNGI_RIGA(10, 0));
    EXPECT_EQ(e->messaggio(), s("Manca il codice IVA !"));
    ASSERT_EQ(e->righe().size(), 1);
    const RigaGriglia &g = e->righe()[0];
    // The row takes its unit, description, VAT code, rate and price from the record of article 7.
    // As in the first price-rule case, no list row means no discount, so the amount at quantity 1
    // is 20.
    EXPECT_EQ(g.articolo, 7);
    EXPECT_EQ(g.pezzo, s("Pz."));
    EXPECT_EQ(g.descrizione, s("Libro di storia"));
    EXPECT_EQ(g.aliquota, 4);
    EXPECT_EQ(g.codiceIva, 4);
    EXPECT_EQ(g.prezzo, 20);
    EXPECT_NEAR(g.importo, 20, 1e-9);

    // A discount confirmed as the minimum goes on every row added afterwards.
    e->impostaScontoMinimo(s("7"));
    e->impostaRigaCorrente({});
    // Worked: article 8 at 10 with the 7 % minimum gives 10 × 0.93 = 9.3.
    ASSERT_TRUE(e->AGGIUNGI_RIGA(8, 0));
    EXPECT_EQ(e->righe()[1].sc1, 7);
    EXPECT_NEAR(e->righe()[1].importo, 9.3, 1e-9);
}

TEST_P(Editor, ArticoloRipetutoSiSommaSoloNelleInstallazioniChelLoChiedono)
{
    // Installation 1013 merges a repeated article into its existing row; 1000 adds a new row.
    for (int installazione : {1013, 1000}) {
        SCOPED_TRACE(installazione);
        IMPOSTAZIONI.ZUPCOD = installazione;
        auto e = nuovo(1, 1);
        for (int volta = 0; volta < 2; ++volta) {
            e->impostaRigaCorrente({});
            // SOMMA_RIGA_ESISTENTE reports whether it merged, and the row is added only when it
            // did not.
            if (!e->SOMMA_RIGA_ESISTENTE(7, 1)) {
                ASSERT_TRUE(e->AGGIUNGI_RIGA(7, 0));
            }
        }
        if (installazione == 1013) {
            ASSERT_EQ(e->righe().size(), 1);
            // Worked: two picks of article 7 at 20 make one row of quantity 2 and amount 40.
            EXPECT_EQ(e->righe()[0].quantita, 2);
            EXPECT_NEAR(e->righe()[0].importo, 40, 1e-9);
        } else {
            EXPECT_EQ(e->righe().size(), 2);
        }
        // A gift is never merged.
        e->impostaRigaCorrente({.OMAGGIO = true});
        EXPECT_FALSE(e->SOMMA_RIGA_ESISTENTE(7, 1));
        e->impostaFlagOmaggio(false);
    }
}

TEST_P(Editor, KitAggiungeIlProdottoEUnaRigaPerComponente)
{
    // The bill of article 11 holds two of article 8, one of article 9 and a line with element 0.
    esegui(s("INSERT INTO TB_DISTINTABASE (COD_PRODOTTO, COD_ELEMENTO, QTA) VALUES (11, 8, 2)"));
    esegui(s("INSERT INTO TB_DISTINTABASE (COD_PRODOTTO, COD_ELEMENTO, QTA) VALUES (11, 9, 1)"));
    esegui(s("INSERT INTO TB_DISTINTABASE (COD_PRODOTTO, COD_ELEMENTO, QTA) VALUES (11, 0, 1)"));
    auto e = nuovo(1, 1);
    // Picking the product adds it at its price 30, plus a row for each of articles 8 and 9 at
    // quantity 1 and price 0. The element 0 line gives no row, so there are three rows.
    ASSERT_TRUE(e->scegliArticolo(11));
    ASSERT_EQ(e->righe().size(), 3);
    EXPECT_EQ(e->righe()[0].prezzo, 30);
    for (int r : {1, 2}) {
        EXPECT_EQ(e->righe()[r].quantita, 1);
        EXPECT_EQ(e->righe()[r].prezzo, 0);
    }
    EXPECT_EQ(e->righe()[1].descrizione, s("L'ALBERO 100%"));
    // Installation 1005 adds the product alone.
    IMPOSTAZIONI.ZUPCOD = 1005;
    auto senzaKit = nuovo(1, 1);
    ASSERT_TRUE(senzaKit->scegliArticolo(11));
    EXPECT_EQ(senzaKit->righe().size(), 1);
}

TEST_P(Editor, EliminareLUnicaRigaNonFaNulla)
{
    auto e = nuovo(1, 1);
    e->impostaRigaCorrente({});
    ASSERT_TRUE(e->AGGIUNGI_RIGA(7, 0));
    // The document's only row is not deleted.
    EXPECT_FALSE(e->eliminaRiga(0));
    // A free row is appended, so row 0 can then be deleted, leaving the free row alone.
    e->nuovaRigaLibera();
    EXPECT_EQ(e->righe()[1].articolo, ARTICOLO_LIBERO);
    EXPECT_TRUE(e->eliminaRiga(0));
    EXPECT_EQ(e->righe().size(), 1);

    // A free line typed at 10 % gets that rate's code; its VAT-included flag stays.
    RigaGriglia libera = e->righe().at(0);
    libera.aliquota = 10;
    libera.prezzo = 5;
    libera.quantita = 2;
    // Worked: 2 × 5 gives the amount 10, and the typed 10 % rate gives code 2; the row stays
    // without VAT included.
    e->modificaRiga(0, libera, 8);
    EXPECT_EQ(e->righe()[0].codiceIva, 2);
    EXPECT_FALSE(e->righe()[0].ivaInclusa);
    EXPECT_NEAR(e->righe()[0].importo, 10, 1e-9);
}

// --- numbering and the save --------------------------------------------------------------------

TEST_P(Editor, NumeroPropostoAutoERicadutaSenzaNumero)
{
    // A stored document numbered 4 makes the new editor propose 5.
    Testata t;
    t.data = QDate(kAnno, 1, 5);
    t.numero = s("4");
    documento(t);
    auto e = nuovo(1, 1);
    EXPECT_EQ(e->testata().MOVIM_NUM, s("5"));
    e->impostaRigaCorrente({});
    ASSERT_TRUE(e->AGGIUNGI_RIGA(7, 0));
    // The typed 77 is not kept: salva(true) numbers the document at the save, so the stored number
    // is 5. Payment 3, marked paid, makes the document paid.
    e->modificaTestata([&](auto &t) {
        t.MOVIM_NUM = s("77");
        t.COD_PAGAMENTO = 3;
    });
    EsitoSalvataggio esito = e->salva(true);
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {e->codice()}).toString(),
              s("5"));
    EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?"), {e->codice()}).toInt(), 1);
    EXPECT_EQ(righeDi(e->codice()), 1);

    // A cleared number: the account kind, the type and the code.
    auto f = nuovo(1, 1);
    f->modificaTestata([&](auto &t) { t.MOVIM_NUM = QString(); });
    esito = f->salva(false);
    ASSERT_TRUE(esito.salvato);
    EXPECT_EQ(esito.messaggio, s("! ATTENZIONE !\rNumero documento mancante\rE' stato assegnato un numero "
                                 "automatico al documento ."));
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {f->codice()}).toString(),
              s("C001%1").arg(f->codice(), 8, 10, QLatin1Char('0')));

    // A customer order without a number is not saved, and stays as typed.
    auto o = nuovo(1, 10);
    o->modificaTestata([&](auto &t) { t.MOVIM_NUM = QString(); });
    esito = o->salva(false);
    EXPECT_FALSE(esito.salvato);
    EXPECT_EQ(esito.messaggio, s("Numero documento mancante: il documento non è stato salvato."));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {o->codice()}).toInt(), 0);
}

TEST_P(Editor, NumeroPropostoPresoDaUnAltraPostazione)
{
    // Two new documents for different accounts propose the same number. Saved one after the other
    // without numbering at the save, the second is stored as 2, and its result carries a non-empty
    // stato.
    auto a = nuovo(1, 1);
    auto b = nuovo(2, 1);
    EXPECT_EQ(a->testata().MOVIM_NUM, b->testata().MOVIM_NUM);
    ASSERT_TRUE(a->salva(false).salvato);
    const EsitoSalvataggio esito = b->salva(false);
    ASSERT_TRUE(esito.salvato);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {a->codice()}).toString(),
              s("1"));
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {b->codice()}).toString(),
              s("2"));
    EXPECT_FALSE(esito.stato.isEmpty());
    // Each under its own account.
    EXPECT_EQ(valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI WHERE CODICE = ?"), {a->codice()}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI WHERE CODICE = ?"), {b->codice()}).toInt(), 2);
}

// Numbered at the save: a number that another workstation took meanwhile is said, in a box.
TEST_P(Editor, NumeroAssegnatoDiversoDaQuelloMostratoLoDice)
{
    auto a = nuovo(1, 1);
    auto b = nuovo(2, 1);
    const QString mostrato = b->testata().MOVIM_NUM;
    ASSERT_FALSE(mostrato.isEmpty());
    EXPECT_EQ(a->testata().MOVIM_NUM, mostrato);
    // A saves first, numbering at the save, with no message. B gets the next number, one more than
    // it showed, and a message naming both numbers.
    const EsitoSalvataggio primo = a->salva(true);
    ASSERT_TRUE(primo.salvato);
    EXPECT_TRUE(primo.messaggio.isEmpty()) << primo.messaggio.toStdString();
    const EsitoSalvataggio esito = b->salva(true);
    ASSERT_TRUE(esito.salvato);
    const QString salvato =
        valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {b->codice()}).toString();
    EXPECT_EQ(salvato, QString::number(mostrato.toInt() + 1));
    EXPECT_EQ(esito.messaggio,
              s("Il numero %1 è stato preso da un'altra postazione: il documento ha il numero %2.")
                  .arg(mostrato, salvato));
}

TEST_P(Editor, ChiaveDuplicataRiprovaConUnNuovoCodice)
{
    // The editor reserves its code on opening. A document written meanwhile under that code makes
    // the insert collide on the key.
    auto e = nuovo(1, 1);
    const int riservato = e->codice();
    e->impostaRigaCorrente({});
    ASSERT_TRUE(e->AGGIUNGI_RIGA(7, 0));
    // Another workstation stored a document under the reserved code.
    provadoc::scriviDocumento(d(), {.tipo = 3, .anagrafica = 2, .numero = s("X")}, {}, riservato);
    // The save retries under a new code and writes the line there; the reserved code keeps the
    // other document, of account 2 and with no lines.
    const EsitoSalvataggio esito = e->salva(false);
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    EXPECT_NE(e->codice(), riservato);
    EXPECT_EQ(righeDi(e->codice()), 1);
    EXPECT_EQ(righeDi(riservato), 0);
    EXPECT_EQ(valore(s("SELECT COD_ANAG FROM TB_DOCUMENTI WHERE CODICE = ?"), {riservato}).toInt(), 2);
}

TEST_P(Editor, AnnullareUnOrdineFornitoreLiberaLeRigheTrattenute)
{
    // A type 10 document of account 1 with an "O" line and an "S" line of article 7, both in state
    // 10.
    Testata t;
    t.tipo = 10;
    t.anagrafica = 1;
    const int altro = documento(t);
    riga(altro, {.tipo = s("O"), .articolo = 7, .stato = 10});
    riga(altro, {.tipo = s("S"), .articolo = 7, .stato = 10});
    // Cancelling a new order of account 1 leaves the "O" line at state 10.
    auto cliente = nuovo(1, 10);
    cliente->annulla();
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE ORDINE_2 = 1")).toInt(), 10);
    // Cancelling a new order of account 50, the supplier account of the price cases, brings the
    // "O" line back to 0 and leaves the "S" line at 10.
    auto e = nuovo(50, 10);
    e->annulla();
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE ORDINE_2 = 1")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE ORDINE_2 = 2")).toInt(), 10);
}

TEST_P(Editor, RiapertoESalvatoSenzaModificheRestaUguale)
{
    IMPOSTAZIONI.ZUPCOD = 1013; // merges repeated articles when typed, never stored lines
    Testata t;
    t.numero = s("12");
    t.data = QDate(kAnno, 2, 1);
    Riga r;
    r.articolo = 7;
    // A price with four decimals and the unit "Cf." must come back unchanged after the reopen and
    // save.
    r.prezzo = 0.4875;
    r.aliquota = 4;
    r.codiceIva = 4;
    r.pezzo = s("Cf.");
    const int doc = documento(t, {r, r});
    // Only the second line gets a delivery date and a lot, so both the set and the unset forms of
    // these columns are compared.
    esegui(s("UPDATE TB_MOVIMENTO SET DATA_CONSEGNA = ?, LOTTO = 'L1' WHERE ORDINE_2 = 2"),
           {bound::day(QDate(kAnno, 3, 1))});
    const QString colonne =
        s("SELECT ORDINE_2, COD_ARTICOLO, PREZZO, QTA, PEZZO, CODICE_IVA, IVA, DATA_CONSEGNA, "
          "LOTTO, TIPO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2");
    // Reads the ten columns of every line as text, with the date in ISO form, as one joined string
    // per line, in line order.
    auto leggi = [&] {
        QStringList righe;
        bound::Rows q(d(), colonne, {doc});
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < 10; ++i)
                c << (i == 7 ? q.date(i).toString(Qt::ISODate) : q.text(i));
            righe << c.join(QLatin1Char('|'));
        }
        return righe;
    };
    const QStringList prima = leggi();
    EditorDocumento e(d(), 1);
    e.impostaEsistente(true);
    e.impostaTipo(1);
    // Opened as a stored document, the two equal lines stay two, even though 1013 merges repeats
    // as they are typed.
    ASSERT_TRUE(e.APRI_DOCUMENTO(doc));
    ASSERT_TRUE(e.CARICA_RIGHE_DOCUMENTO(doc));
    ASSERT_EQ(e.righe().size(), 2);
    EXPECT_EQ(e.righe()[1].pezzo, s("Cf."));
    const EsitoSalvataggio esito = e.salva(false);
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    // The save rewrites the document in place: same code, same lines, same number.
    EXPECT_EQ(e.codice(), doc);
    EXPECT_EQ(leggi(), prima);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toString(), s("12"));

    // Another workstation changed the header meanwhile: nothing is written.
    e.modificaTestata([&](auto &t) { t.MOVIM_NUM = s("13"); });
    // The stored number changes under the editor, so its save of 13 is refused with the
    // two-workstations message and 99 stays.
    esegui(s("UPDATE TB_DOCUMENTI SET MOVIM_NUM = '99' WHERE CODICE = ?"), {doc});
    const EsitoSalvataggio altro = e.salva(false);
    EXPECT_FALSE(altro.salvato);
    EXPECT_TRUE(altro.messaggio.contains(s("un'altra postazione")));
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toString(), s("99"));
}

TEST_P(Editor, SalvataggioRifiutaUnValoreTroppoLungo)
{
    auto e = nuovo(1, 1);
    // 21 characters against a limit of 20: the save is refused before anything is stored.
    e->modificaTestata([&](auto &t) { t.MOVIM_NUM = QString(21, QLatin1Char('1')); });
    const EsitoSalvataggio esito = e->salva(false);
    EXPECT_FALSE(esito.salvato);
    EXPECT_EQ(esito.messaggio, s("Il valore del campo N° documento non è valido: al massimo 20 caratteri."));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {e->codice()}).toInt(), 0);
}

// --- return check ------------------------------------------------------------------------------

TEST_P(Editor, ControlloReso)
{
    // A sale of 5 of article 7 and an earlier return of 2 of the same article.
    Testata venduta;
    venduta.tipo = 1;
    Riga r;
    r.articolo = 7;
    r.qta = 5;
    documento(venduta, {r});
    Testata resa;
    resa.tipo = 4;
    r.qta = 2;
    documento(resa, {r});
    // Worked: returning 3 more makes 2 + 3 = 5, no more than sold, so there is no message.
    // Returning 4 makes 6, one over, and the message gives that 1, the 5 delivered and the 2
    // already returned.
    EXPECT_EQ(CONTROLLA_RESO(d(), 4, 1, 7, 3), QString());
    EXPECT_EQ(CONTROLLA_RESO(d(), 4, 1, 7, 4),
              s("! Attenzione la Q.tà riconsegnata è maggiore della Q.tà Venduta di :1\rQ.tà consegnata "
                "complessivamente :5\rQ.tà già resa in precedenza :2"));
    // Article 8 was never sold: type 33 warns, type 1 gives no message, and a free article gives
    // none either.
    EXPECT_EQ(CONTROLLA_RESO(d(), 33, 1, 8, 1), s("! Attenzione articolo mai consegnato !"));
    EXPECT_EQ(CONTROLLA_RESO(d(), 1, 1, 8, 1), QString());
    EXPECT_EQ(CONTROLLA_RESO(d(), 4, 1, ARTICOLO_LIBERO, 1), QString());
}

// --- work file ---------------------------------------------------------------------------------

TEST_P(Editor, FileDiLavoroByte)
{
    auto e = nuovo(1, 1);
    const QString nome = NOME_FILE_LAVORO(e->codiceFileLavoro());
    // The work file name ends with the year and month, the user admin, and the editor's code 0000.
    EXPECT_TRUE(nome.endsWith(QDate::currentDate().toString(s("yyyyMM")) + s("admin0000.dat")))
        << nome.toStdString();
    // The minimum discount, typed with a decimal comma, is stored as 2.5.
    e->impostaScontoMinimo(s("2,5"));
    ASSERT_TRUE(e->scegliArticolo(7));
    ASSERT_TRUE(e->scegliArticolo(8));
    ASSERT_TRUE(e->scegliArticolo(7)); // a second row of article 7 rewrites the first record
    // The provenance set here shows up in the record that the next row change writes.
    e->impostaProvenienza(321);
    RigaGriglia terza = e->righe().at(2);
    terza.quantita = 4;
    e->modificaRiga(2, terza, 2);
    e->CALCOLA_TOTALI_VIDEO(0, 0);
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Each pick appends a 280-byte record, so three picks give three records; changing a row
    // rewrites the first record of its article instead of appending.
    ASSERT_EQ(b.size(), 3 * 280);
    // Reads a little-endian 32-bit integer at an offset inside a record.
    auto intero = [&](int record, int off) {
        return qFromLittleEndian<qint32>(b.constData() + record * 280 + off);
    };
    // Reads eight little-endian bytes and copies their bits into a double.
    auto reale = [&](int record, int off) {
        double v;
        const quint64 bits = qFromLittleEndian<quint64>(b.constData() + record * 280 + off);
        std::memcpy(&v, &bits, 8);
        return v;
    };
    // Record 0 holds article 7, quantity 4 from the changed third row, price 20, the 4s at offsets
    // 32 and 44, the discount 2.5 at 48, position 0 at 252 and provenance 321 at 272.
    EXPECT_EQ(intero(0, 0), 7);
    EXPECT_EQ(reale(0, 8), 4); // the last row of article 7 wrote the first record
    EXPECT_EQ(reale(0, 24), 20);
    EXPECT_EQ(reale(0, 32), 4);
    EXPECT_EQ(intero(0, 44), 4);
    EXPECT_EQ(reale(0, 48), 2.5);
    // The description is stored as a length byte, 15, followed by its 15 characters.
    EXPECT_EQ(quint8(b.at(117)), 15);
    EXPECT_EQ(b.mid(118, 15), QByteArray("Libro di storia"));
    EXPECT_EQ(intero(0, 252), 0);
    EXPECT_EQ(intero(0, 272), 321);
    // Records 1 and 2 hold articles 8 and 7, at positions 1 and 2.
    EXPECT_EQ(intero(1, 0), 8);
    EXPECT_EQ(intero(1, 252), 1);
    EXPECT_EQ(intero(2, 0), 7);
    EXPECT_EQ(intero(2, 252), 2);
    EXPECT_EQ(reale(2, 8), 1); // appended, never rewritten

    // A second editor of the same user has its own file; the first one's reloads one line a record.
    auto secondo = nuovo(2, 1);
    // An editor of another account, same user, gets its own file name, and no file is present for
    // it yet.
    EXPECT_NE(NOME_FILE_LAVORO(secondo->codiceFileLavoro()), nome);
    EXPECT_FALSE(secondo->fileLavoroPresente());
    // Destroying the first editor leaves its file on disk, which the next new editor for account 1
    // then finds.
    e.reset();
    auto terzo = nuovo(1, 1);
    ASSERT_TRUE(terzo->fileLavoroPresente());
    // Reloading gives one row per record, in record order: row 0 is the rewritten record of
    // article 7, with quantity 4 and provenance 321.
    terzo->RICARICA_DA_FILE_LAVORO();
    ASSERT_EQ(terzo->righe().size(), 3);
    EXPECT_EQ(terzo->righe()[0].quantita, 4);
    EXPECT_EQ(terzo->righe()[0].provenienza, 321);
    EXPECT_EQ(terzo->righe()[1].descrizione, s("L'ALBERO 100%"));
    // Discarding removes the file.
    terzo->scartaFileLavoro();
    EXPECT_FALSE(terzo->fileLavoroPresente());
}

TEST(FileDiLavoro, DescrizioneTagliataA120ENomeUtentePulito)
{
    // The settings are saved here and restored at the end by hand, since this test has no fixture.
    ZUP_Setting salvate = IMPOSTAZIONI;
    QTemporaryDir dir;
    IMPOSTAZIONI.SENTIERO_LOG = dir.path();
    IMPOSTAZIONI.UTENTE_CORRENTE = s("a/b\\c d");
    // Worked: in the user name, the slash, the backslash and the space each become an underscore,
    // placed after "Tmp", 2025 and 03.
    EXPECT_EQ(NOME_FILE_LAVORO(s("0000"), QDate(2025, 3, 4)), dir.path() + s("/Tmp202503a_b_c_d0000.dat"));
    RIGA_FILE_LAVORO r;
    r.setArticolo(5);
    // 130 accented characters, more than the record keeps.
    r.setDescrizione(QString(130, QChar(0x00E8)));
    SCRIVI_RECORD_FILE_LAVORO(r, false, s("0000"));
    r.setArticolo(6);
    SCRIVI_RECORD_FILE_LAVORO(r, true, s("0000")); // no record of article 6: nothing written
    const QList<RIGA_FILE_LAVORO> righe = LEGGI_FILE_LAVORO(s("0000"));
    ASSERT_EQ(righe.size(), 1);
    // The description comes back cut to 120 characters, one byte each.
    EXPECT_EQ(righe[0].descrizione(), QString(120, QChar(0x00E8)));
    EXPECT_EQ(quint8(righe[0].byte().at(118)), 0xE8); // code page 1252
    IMPOSTAZIONI = salvate;
}

// --- order recall ------------------------------------------------------------------------------

TEST(Richiamo, AritmeticaDelRimanente)
{
    struct Caso {
        double q, r0, k, rim;
    };
    // The rule these cases trace: with nothing to carry, the remaining is the read remaining.
    // Otherwise it is the read remaining, or the quantity when that is 0, less the carry, and
    // never below 0. For example, 10 less 2.5 is 7.5, and 3 less 5 is 0.
    const Caso casi[] = {{10, 0, 4, 6}, {10, 3, 2, 1},  {10, 0, 0, 0},    {10, 3, 0, 3},
                         {10, 3, 5, 0}, {10, 0, 12, 0}, {10, 0, 2.5, 7.5}};
    for (const Caso &c : casi) {
        RigaRichiamo r;
        r.quantita = c.q;
        r.rimastaLetta = c.r0;
        r.caricare = c.k;
        ricalcolaRimasta(r);
        EXPECT_EQ(r.rimasta, c.rim) << c.q << " " << c.r0 << " " << c.k;
    }
    RigaRichiamo f9;
    f9.quantita = 10;
    f9.rimastaLetta = 3;
    // Loading all carries the read remaining, 3, or the whole quantity, 10, when nothing remained;
    // either way the remaining becomes 0.
    caricaTutto(f9);
    EXPECT_EQ(f9.caricare, 3);
    EXPECT_EQ(f9.rimasta, 0);
    f9.rimastaLetta = 0;
    caricaTutto(f9);
    EXPECT_EQ(f9.caricare, 10);

    // Two rows share barcode 123; the first has quantity 5.
    QList<RigaRichiamo> righe(2);
    righe[0].codBarre = s("123");
    righe[0].quantita = 5;
    righe[1].codBarre = s("123");
    // Each scan loads one more piece onto the first row with that code, so three scans leave 3
    // carried and 2 remaining, with row 1 untouched; an unknown code gives -1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(caricaDaCodiceBarre(righe, s("123")), 0);
    EXPECT_EQ(righe[0].caricare, 3);
    EXPECT_EQ(righe[0].rimasta, 2);
    EXPECT_EQ(righe[1].caricare, 0);
    EXPECT_EQ(caricaDaCodiceBarre(righe, s("999")), -1);
}

TEST_P(Editor, RichiamoOrdiniSegnaSoloAlSalvataggio)
{
    // An order of account 50 numbered 8, with a line of 10 with nothing remaining read and a line
    // of 3 with 3 remaining.
    Testata t;
    t.tipo = 10;
    t.anagrafica = 50;
    t.numero = s("8");
    const int ordine = documento(t);
    riga(ordine, {.qta = 10, .tipo = s("O"), .articolo = 7, .descrizione = s("Libro di storia")});
    riga(ordine,
         {.qta = 3, .tipo = s("O"), .articolo = 7, .qtaRimasta = 3, .descrizione = s("Libro di storia bis")});
    // The order list shows the order's number and its date.
    const QList<OrdineAperto> ordini = CARICA_ORDINI_APERTI(d(), 50);
    ASSERT_EQ(ordini.size(), 1);
    EXPECT_EQ(ordini[0].voce(), s("N° 8, del 15/01/2025"));
    QList<RigaRichiamo> righe = CARICA_RIGHE_ORDINE(d(), ordine, false);
    ASSERT_EQ(righe.size(), 2);
    // The row's code column is " : " followed by the internal code of article 7.
    EXPECT_EQ(righe[0].codice, s(" : LS1"));
    // Worked: carrying 4 of the 10 leaves 6; the second row carries its whole 3 and leaves 0.
    righe[0].caricare = 4;
    ricalcolaRimasta(righe[0]);
    caricaTutto(righe[1]);
    // The selection becomes two grid rows, the first at quantity 4 and at article 7's price of 20,
    // with the order's code as provenance. The marks for the order reach the editor through
    // aggiungiSegni.
    const EsitoRichiamo esito = inserisciSelezione(righe, false);
    ASSERT_EQ(esito.elenco.size(), 2);
    EXPECT_EQ(esito.elenco[0].quantita, 4);
    EXPECT_EQ(esito.elenco[0].prezzo, 20);
    EXPECT_EQ(esito.elenco[0].provenienza, ordine);

    auto e = nuovo(50, 3);
    e->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B1"); });
    e->aggiungiSegni(esito.segni);
    // Nothing changed on the order before the save.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND STATO = 0 AND "
                       "QTA_RIMASTA IN (0, 3)"),
                     {ordine})
                  .toInt(),
              2);
    auto chiusa = nuovo(50, 3);
    chiusa.reset(); // an editor closed without saving leaves the order as it was
    ASSERT_TRUE(e->salva(false).salvato);
    bound::Rows q(d(),
                  s("SELECT STATO, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                  {ordine});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 0);
    EXPECT_EQ(q.number(1), 6);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 11);
    EXPECT_EQ(q.number(1), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}).toInt(), 0);

    // Closing the rest with "Annulla ordine dopo caricamento" closes the order at the next save.
    QList<RigaRichiamo> resto = CARICA_RIGHE_ORDINE(d(), ordine, false);
    // Only the line with 6 remaining comes back.
    ASSERT_EQ(resto.size(), 1);
    auto f = nuovo(50, 3);
    f->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B2"); });
    // The selection with the closing flag set marks the order, which f's save then closes
    // (QUADRATURA 11).
    f->aggiungiSegni(inserisciSelezione(resto, true).segni);
    ASSERT_TRUE(f->salva(false).salvato);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}).toInt(), 11);
}

TEST_P(Editor, RichiamoConAnnullaRilasciaGliOrdiniClientiSoloAlSalvataggio)
{
    // Supplier order of 15/01 carried for 3 copies of article 7 and closed. Customers' orders of
    // the same article in state 11: customer 1 (2 copies, 10/01), customer 2 (1 copy, 12/01, but
    // invoiced the article later), customer 1 again (1 copy, 14/01: beyond the carried 3 with the
    // rows before it), a customer order after the supplier's (20/01).
    Testata t;
    t.tipo = 10;
    t.anagrafica = 50;
    t.numero = s("8");
    const int ordine = documento(t);
    riga(ordine, {.qta = 5, .tipo = s("O"), .articolo = 7, .descrizione = s("Libro di storia")});
    const auto ordineCliente = [&](int cliente, const QDate &data, double qta) {
        Testata c;
        c.tipo = 10;
        c.anagrafica = cliente;
        c.data = data;
        c.numero = s("C%1").arg(data.day());
        const int codice = documento(c);
        riga(codice,
             {.qta = qta, .tipo = s("O"), .articolo = 7, .descrizione = s("Libro di storia"), .stato = 11});
        return codice;
    };
    // Worked against the 3 carried: the first order's 2 fit. The second belongs to the customer
    // invoiced on 18/01. The third would bring the rows up to it to 2 + 1 + 1 = 4. The fourth is
    // dated after the supplier order.
    const int primo = ordineCliente(1, QDate(2025, 1, 10), 2);
    const int fatturato = ordineCliente(2, QDate(2025, 1, 12), 1);
    const int oltre = ordineCliente(1, QDate(2025, 1, 14), 1);
    const int dopo = ordineCliente(2, QDate(2025, 1, 20), 1);
    Testata f;
    f.tipo = 1;
    f.anagrafica = 2;
    f.data = QDate(2025, 1, 18);
    f.numero = s("F1");
    documento(f, {Riga{.prezzo = 20, .qta = 1, .codiceIva = 4, .articolo = 7}});

    const auto stato = [&](int documento) {
        return valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {documento}).toInt();
    };
    QList<RigaRichiamo> righe = CARICA_RIGHE_ORDINE(d(), ordine, false);
    ASSERT_EQ(righe.size(), 1);
    // 3 of the 5 are carried.
    righe[0].caricare = 3;
    ricalcolaRimasta(righe[0]);
    IMPOSTAZIONI.ZUPCOD = 1014;
    auto e = nuovo(50, 3);
    e->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B1"); });
    // Installation 1014, with the closing flag, the supplier order's date 15/01 and a further flag
    // set.
    e->aggiungiSegni(inserisciSelezione(righe, true, QDate(2025, 1, 15), true).segni);
    EXPECT_EQ(stato(primo), 11); // nothing before the save
    ASSERT_TRUE(e->salva(false).salvato);
    // After the save, only the first customer order is released to state 0; the supplier order's
    // own line stands at 11.
    EXPECT_EQ(stato(primo), 0);
    EXPECT_EQ(stato(fatturato), 11);
    EXPECT_EQ(stato(oltre), 11);
    EXPECT_EQ(stato(dopo), 11);
    EXPECT_EQ(stato(ordine), 11);
}

// --- article search ----------------------------------------------------------------------------

TEST_P(Editor, RicercaTrovaEsattamenteIlTestoDigitato)
{
    // Collects the descriptions of the articles that a search returns.
    auto descrizioni = [&](const CriteriRicerca &c) {
        QStringList l;
        for (const ArticoloEditor &a : cercaArticoli(d(), c))
            l << a.DESCRIZIONE;
        return l;
    };
    CriteriRicerca c;
    // The apostrophe and percent sign are matched as typed. "*" finds only the description
    // containing an asterisk, and "100_" finds nothing, since the underscore matches only itself.
    c.descrizione = s("L'ALBERO 100%");
    EXPECT_EQ(descrizioni(c), QStringList{s("L'ALBERO 100%")});
    c.descrizione = s("*");
    EXPECT_EQ(descrizioni(c), QStringList{s("Quaderno *stella*")});
    c.descrizione = s("100_");
    EXPECT_TRUE(descrizioni(c).isEmpty());

    // A code matching several internal codes lists them all.
    ArticoloEditor a;
    // A direct search by code LS1 meets LS1 and LS10, so it reports several matches.
    EXPECT_EQ(ricercaDiretta(d(), QString(), s("LS1"), 0, a), EsitoDiretto::Multiplo);
    CriteriRicerca elenco;
    elenco.codice = s("LS1");
    elenco.descrizione = s("*");
    // With the search asterisk on, listing by code LS1 and description "*" gives both articles, in
    // this order.
    elenco.asteriscoDiRicerca = true;
    EXPECT_EQ(descrizioni(elenco), (QStringList{s("Libro di storia"), s("Zaino")}));
    // A barcode finds article 8 alone; an unknown barcode gives Assente.
    EXPECT_EQ(ricercaDiretta(d(), s("9788800000014"), QString(), 0, a), EsitoDiretto::Trovato);
    EXPECT_EQ(a.CODICE, 8);
    EXPECT_EQ(ricercaDiretta(d(), s("0000000000000"), QString(), 0, a), EsitoDiretto::Assente);
}

// --- two workstations --------------------------------------------------------------------------

int tipoDatabase(db::Backend b)
{
    // Worked: SQLite maps to 0, ODBC to 1 and any other backend to 2, the value stored as
    // TIPO_DATABASE.
    return b == db::Backend::SQLite ? 0 : b == db::Backend::ODBC ? 1 : 2;
}

// The archive a helper process works on: backend and database at 2 and 3.
db::Database &apriArchivioAiutante(const QStringList &argomenti)
{
    const db::ConnectionParams p =
        testdb::connectionParams(testdb::backendNamed(argomenti.value(2)), argomenti.value(3), 30);
    // Opens the connection named ARCHIVIO_DATI, then sets in this process the settings the editor
    // reads: installation 1000, company 1, the current year, 2 decimals, article currency 1.
    db::Database &db = db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
    IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(p.backend);
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.ANNO_CORRENTE = kAnno;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("1");
    return db;
}

// The helper of the numbering race. Its arguments are: 4 the number of documents, 5 the go file, 6
// the log folder, 7 the user, 8 the account.
int salvaConAuto(const QStringList &argomenti)
{
    db::Database &db = apriArchivioAiutante(argomenti);
    IMPOSTAZIONI.SENTIERO_LOG = argomenti.value(6);
    IMPOSTAZIONI.UTENTE_CORRENTE = argomenti.value(7);
    // "pronto" on standard output tells the parent the helper is connected. It then polls for the
    // go file every millisecond, so both helpers start saving together.
    std::printf("pronto\n");
    std::fflush(stdout);
    while (!QFile::exists(argomenti.value(5)))
        QThread::msleep(1);
    for (int i = 0, quanti = argomenti.value(4).toInt(); i < quanti; ++i) {
        // Each document is a new type 1 editor with one line of article 7, saved with numbering at
        // the save. The first refused save prints its message and exits with 1.
        EditorDocumento e(db, argomenti.value(8).toInt());
        e.impostaTipo(1);
        e.APRI_DOCUMENTO(0);
        e.impostaRigaCorrente({});
        e.AGGIUNGI_RIGA(7, 0);
        const EsitoSalvataggio esito = e.salva(true);
        if (!esito.salvato) {
            std::printf("%s\n", qPrintable(esito.messaggio));
            return 1;
        }
    }
    db::Database::closeAll();
    return 0;
}

TEST_P(Editor, DueEditorCheSalvanoConAutoHannoNumeriDiversi)
{
    const db::ConnectionParams p = archivio->params();
    const QString dove = p.backend == db::Backend::SQLite ? p.file : p.database;
    const QString via = archivio->tempDir() + s("/via");
    // Two helpers of 15 documents each, for accounts 1 and 2, under different users.
    const int perProcesso = 15;
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const char *anagrafica : {"1", "2"}) {
        processi.push_back(testmain::startHelper({s("--salva-con-auto"), testdb::backendName(p.backend), dove,
                                                  QString::number(perProcesso), via, archivio->tempDir(),
                                                  s("utente") + s(anagrafica), s(anagrafica)},
                                                 QProcess::SeparateChannels));
    }
    // Both must print "pronto" within 30 seconds before the go file is created.
    for (auto &pr : processi)
        ASSERT_TRUE(pr->waitForReadyRead(30000)) << pr->readAllStandardError().toStdString();
    // Creating the go file releases both helpers at once.
    QFile(via).open(QIODevice::WriteOnly);
    for (auto &pr : processi) {
        ASSERT_TRUE(pr->waitForFinished(240000));
        EXPECT_EQ(pr->exitCode(), 0) << pr->readAllStandardOutput().toStdString()
                                     << pr->readAllStandardError().toStdString();
    }
    // Afterwards there must be 30 type 1 documents, each with one line, carrying 30 distinct
    // numbers, exactly 1 to 30.
    QSet<QString> numeri;
    bound::Rows q(d(), s("SELECT MOVIM_NUM, COD_ANAG, CODICE FROM TB_DOCUMENTI WHERE COD_TIPO = 1"));
    while (q.next()) {
        numeri.insert(q.text(0));
        EXPECT_EQ(righeDi(q.integer(2)), 1);
    }
    EXPECT_EQ(q.size(), 2 * perProcesso);
    EXPECT_EQ(numeri.size(), 2 * perProcesso);
    for (int n = 1; n <= 2 * perProcesso; ++n)
        EXPECT_TRUE(numeri.contains(QString::number(n))) << n;
}

// One workstation on an existing invoice: opens it, says "aperto", waits for its go file, makes
// its changes (4: document, 5: changes joined by "+", 6: go file, 7: log folder) and saves; prints
// "salvato" or the message of a refused save. With 8 (a second go file) and 9 ("propria" or
// "altrui", the answer to the question of a conflict), a refused save then prints what the editor
// holds ("griglia ...", "testata ...", "domande <n>"), waits for the second go file and presses
// "Salva" again.
QString grigliaDi(const EditorDocumento &e)
{
    // Each row is written as article:quantity:price:description, and rows are joined by '|', the
    // form the refusal cases expect.
    QStringList out;
    for (const RigaGriglia &g : e.righe())
        out << QStringLiteral("%1:%2:%3:%4").arg(g.articolo).arg(g.quantita).arg(g.prezzo).arg(g.descrizione);
    return out.join(QLatin1Char('|'));
}

int modificaDocumento(const QStringList &argomenti)
{
    db::Database &db = apriArchivioAiutante(argomenti);
    IMPOSTAZIONI.SENTIERO_LOG = argomenti.value(7);
    // The process id in the user name makes the two workstations distinct users.
    IMPOSTAZIONI.UTENTE_CORRENTE =
        QStringLiteral("utente") + QString::number(QCoreApplication::applicationPid());
    // The notifier records every message. With "altrui" it answers the version question with
    // Altrui; otherwise no answer is set.
    auto notifica = std::make_unique<RecordingNotifier>();
    RecordingNotifier *domande = notifica.get();
    if (argomenti.value(9) == QLatin1String("altrui"))
        domande->versionAnswers = {Notifier::Versione::Altrui};
    IMPOSTA_NOTIFICA(std::move(notifica));
    const int documento = argomenti.value(4).toInt();
    EditorDocumento e(db, 1);
    e.impostaEsistente(true);
    e.impostaTipo(1);
    // Exits with 2 if opening or loading the invoice fails.
    if (!e.APRI_DOCUMENTO(documento) || !e.CARICA_RIGHE_DOCUMENTO(documento))
        return 2;
    std::printf("aperto\n");
    std::fflush(stdout);
    while (!QFile::exists(argomenti.value(6)))
        QThread::msleep(1);
    for (const QString &modifica : argomenti.value(5).split(QLatin1Char('+'))) {
        if (modifica == QLatin1String("aggiungi")) {
            e.impostaRigaCorrente({});
            if (!e.AGGIUNGI_RIGA(11, 0))
                return 3;
        } else if (modifica == QLatin1String("quantita")) {
            RigaGriglia g = e.righe().at(0);
            g.quantita = 5;
            e.modificaRiga(0, g, 2);
        } else if (modifica == QLatin1String("descrizione")) {
            RigaGriglia g = e.righe().at(0);
            g.descrizione = QStringLiteral("Storia, seconda copia");
            e.modificaRiga(0, g, 3);
        } else if (modifica.startsWith(QLatin1String("prezzo"))) {
            RigaGriglia g = e.righe().at(0);
            g.prezzo = modifica.mid(6).toDouble();
            e.modificaRiga(0, g, 4);
        } else if (modifica == QLatin1String("elimina")) {
            e.eliminaRiga(1);
        } else if (modifica.startsWith(QLatin1String("numero"))) {
            e.modificaTestata([&](auto &t) { t.MOVIM_NUM = modifica.mid(6); });
        } else if (modifica == QLatin1String("nota")) {
            e.note().scrivi(1, QStringLiteral("Consegnare a scuola\r\n"));
        }
    }
    const EsitoSalvataggio esito = e.salva(false);
    std::printf("%s\n", esito.salvato ? "salvato" : qPrintable(esito.messaggio));
    std::fflush(stdout);
    // Only with a second go file: a refused save prints the grid, the header number and the count
    // of "Quale versione tenere?" questions, waits for that file, and saves once more.
    if (!esito.salvato && argomenti.size() > 8) {
        std::printf("griglia %s\ntestata %s\ndomande %d\n", qPrintable(grigliaDi(e)),
                    qPrintable(e.testata().MOVIM_NUM),
                    int(domande->messages.filter(QStringLiteral("Quale versione tenere?")).size()));
        std::fflush(stdout);
        while (!QFile::exists(argomenti.value(8)))
            QThread::msleep(1);
        const EsitoSalvataggio ancora = e.salva(false);
        std::printf("%s\n", ancora.salvato ? "salvato" : qPrintable(ancora.messaggio));
    }
    std::fflush(stdout);
    // The notifier is removed before the connections close.
    IMPOSTA_NOTIFICA(nullptr);
    db::Database::closeAll();
    return 0;
}

// Two workstations change one stored invoice, A saving first or both at once: one save is stored,
// the other is refused with the two-workstations message and writes nothing, never both "saved".
TEST_P(Editor, DuePostazioniSulloStessoDocumentoNonSovrascrivono)
{
    struct Caso {
        const char *a;
        const char *b;
        bool insieme;
    };
    // Each case gives A's change, B's change, and whether both go files are written at once.
    const Caso casi[] = {{"aggiungi", "quantita", false},    {"quantita", "aggiungi", false},
                         {"descrizione", "quantita", false}, {"prezzo11", "prezzo12", false},
                         {"elimina", "quantita", false},     {"prezzo11", "prezzo12", true},
                         {"aggiungi", "descrizione", true}};
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + (c.insieme ? " insieme" : " in ordine"));
        // Each case gets a fresh invoice, numbered 101, 102 and so on, and its own go-file prefix.
        const int doc = fatturaDueRighe(100 + ++n);
        auto righeStored = [&] {
            QStringList out;
            bound::Rows q(d(),
                          s("SELECT ORDINE_2, COD_ARTICOLO, QTA, PREZZO, DESCRIZIONE FROM TB_MOVIMENTO WHERE "
                            "COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                          {doc});
            while (q.next())
                out << s("%1|%2|%3|%4|%5").arg(q.text(0), q.text(1), q.text(2), q.text(3), q.text(4));
            return out;
        };
        const QStringList prima = righeStored();
        QStringList via;
        std::vector<std::unique_ptr<QProcess>> processi =
            postazioni(doc, {c.a, c.b}, s("via-%1").arg(n), via);
        // Both helpers must print "aperto" before any go file exists.
        for (auto &pr : processi)
            ASSERT_TRUE(pr->waitForReadyRead(30000)) << pr->readAllStandardError().toStdString();
        for (auto &pr : processi)
            EXPECT_EQ(pr->readLine().trimmed(), QByteArray("aperto"));
        QStringList esiti;
        // At once, both files are written first. In order, A's file is written, A finishes, then
        // B's file is written.
        if (c.insieme) {
            for (const QString &v : via)
                QFile(v).open(QIODevice::WriteOnly);
        }
        for (int i = 0; i < 2; ++i) {
            if (!c.insieme)
                QFile(via.at(i)).open(QIODevice::WriteOnly);
            ASSERT_TRUE(processi[i]->waitForFinished(120000));
            EXPECT_EQ(processi[i]->exitCode(), 0) << processi[i]->readAllStandardError().toStdString();
            esiti << QString::fromUtf8(processi[i]->readAllStandardOutput()).trimmed();
        }
        // Exactly one "salvato" and exactly one refusal message.
        EXPECT_EQ(esiti.count(s("salvato")), 1) << esiti.join(s(" / ")).toStdString();
        EXPECT_EQ(esiti.count(fusione::messaggioRiapplicate()), 1) << esiti.join(s(" / ")).toStdString();
        // In order, A is the one stored, and the stored lines differ from the original ones.
        if (!c.insieme) {
            EXPECT_EQ(esiti.at(0), s("salvato"));
            EXPECT_NE(righeStored(), prima);
        }
        // What the stored save left stands whole: the refused one wrote nothing over it.
        const QStringList dopo = righeStored();
        // The winner's change is taken from its process, since A's output is first in esiti.
        const QString vincitore = esiti.at(0) == s("salvato") ? s(c.a) : s(c.b);
        if (vincitore == s("aggiungi")) {
            EXPECT_EQ(dopo.size(), 3);
            EXPECT_EQ(dopo.at(0), prima.at(0));
        } else if (vincitore == s("elimina")) {
            EXPECT_EQ(dopo, QStringList{prima.at(0)});
        } else {
            EXPECT_EQ(dopo.size(), 2);
            EXPECT_EQ(dopo.at(1), prima.at(1));
            if (vincitore == s("quantita"))
                EXPECT_TRUE(dopo.at(0).contains(s("|5|"))) << dopo.at(0).toStdString();
            else if (vincitore.startsWith(s("prezzo")))
                EXPECT_TRUE(dopo.at(0).contains(s("|") + vincitore.mid(6) + s("|")))
                    << dopo.at(0).toStdString();
        }
    }
}

// Two workstations on one invoice, A saving first: B's save is refused, B's editor then holds the
// invoice as A stored it with B's own changes re-applied (asking only where both changed the same
// line or header field), nothing of B is written until B saves again, and then B's grid is stored.
TEST_P(Editor, DuePostazioniIlLatoRifiutatoTieneIlSuoLavoro)
{
    struct Caso {
        const char *a;
        const char *b;
        const char *risposta;
        const char *griglia; // B's grid after the refusal; "11*": the line of article 11 B added
        int domande;
        const char *numero; // B's number after the refusal
    };
    const Caso casi[] = {
        {"quantita", "aggiungi", "propria", "7:5:10:riga|7:1:10:riga|11*", 0, ""},
        {"aggiungi", "quantita", "propria", "7:5:10:riga|7:1:10:riga|11*", 0, ""},
        {"elimina", "aggiungi", "propria", "7:1:10:riga|11*", 0, ""},
        {"aggiungi", "elimina", "propria", "7:1:10:riga|11*", 0, ""},
        {"descrizione", "elimina", "propria", "7:1:10:Storia, seconda copia", 0, ""},
        {"elimina", "descrizione+nota", "propria", "7:1:10:Storia, seconda copia", 0, ""},
        {"elimina", "quantita+aggiungi", "propria", "7:5:10:riga|11*", 0, ""},
        {"prezzo11", "prezzo12", "propria", "7:1:12:riga|7:1:10:riga", 1, ""},
        {"prezzo11", "prezzo12", "altrui", "7:1:11:riga|7:1:10:riga", 1, ""},
        {"quantita", "descrizione", "propria", "7:5:10:Storia, seconda copia|7:1:10:riga", 1, ""},
        {"quantita", "descrizione", "altrui", "7:5:10:riga|7:1:10:riga", 1, ""},
        {"numero901+quantita", "numero902+aggiungi", "propria", "7:5:10:riga|7:1:10:riga|11*", 1, "902"},
        {"numero901+quantita", "numero902+aggiungi", "altrui", "7:5:10:riga|7:1:10:riga|11*", 1, "901"},
    };
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " / " + c.risposta);
        // Each case gets a fresh invoice, numbered 201, 202 and so on.
        const int doc = fatturaDueRighe(200 + ++n);
        // The stored lines in grigliaDi's format, with quantity and price read as numbers so that
        // they compare equal to the grid text.
        auto archiviate = [&] {
            QStringList out;
            bound::Rows q(d(),
                          s("SELECT COD_ARTICOLO, QTA, PREZZO, DESCRIZIONE FROM TB_MOVIMENTO WHERE "
                            "COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                          {doc});
            while (q.next())
                out << s("%1:%2:%3:%4").arg(q.integer(0)).arg(q.number(1)).arg(q.number(2)).arg(q.text(3));
            return out.join(QLatin1Char('|'));
        };
        auto numero = [&] {
            return valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toString();
        };
        QStringList via;
        std::vector<std::unique_ptr<QProcess>> processi =
            postazioni(doc, {c.a, c.b}, s("unisci-%1").arg(n), via, s(c.risposta));
        // Reads one line of a helper's output, waiting up to 60 seconds per wait; on a timeout it
        // returns an empty string.
        auto riga = [](QProcess &pr) {
            while (!pr.canReadLine())
                if (!pr.waitForReadyRead(60000))
                    return QString();
            return QString::fromUtf8(pr.readLine()).trimmed();
        };
        for (auto &pr : processi)
            ASSERT_EQ(riga(*pr), s("aperto")) << pr->readAllStandardError().toStdString();
        // A goes first and must finish saved; the stored lines and number it leaves are the
        // reference.
        QFile(via.at(0)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(processi[0]->waitForFinished(120000));
        ASSERT_EQ(riga(*processi[0]), s("salvato")) << processi[0]->readAllStandardError().toStdString();
        const QString dopoA = archiviate();
        const QString numeroA = numero();

        QFile(via.at(1)).open(QIODevice::WriteOnly);
        QProcess &b = *processi[1];
        // The message matches the answer given to the one question.
        const bool altrui = c.domande > 0 && QLatin1String(c.risposta) == QLatin1String("altrui");
        ASSERT_EQ(riga(b), fusione::messaggioRiapplicate(altrui ? fusione::Versione::Altrui
                                                                : fusione::Versione::Propria))
            << b.readAllStandardError().toStdString();
        // "griglia " and "testata " are both eight characters, and cutting them off leaves the
        // grid and the number.
        const QString griglia = riga(b).mid(8);
        const QString numeroB = riga(b).mid(8);
        EXPECT_EQ(riga(b), s("domande %1").arg(c.domande));
        QStringList attese = s(c.griglia).split(QLatin1Char('|'));
        const QStringList avute = griglia.split(QLatin1Char('|'));
        ASSERT_EQ(avute.size(), attese.size()) << griglia.toStdString();
        // An entry ending in '*' is checked only for its article prefix, "11:".
        for (int i = 0; i < attese.size(); ++i)
            if (attese.at(i).endsWith(QLatin1Char('*')))
                EXPECT_TRUE(avute.at(i).startsWith(attese.at(i).chopped(1) + s(":")))
                    << griglia.toStdString();
            else
                EXPECT_EQ(avute.at(i), attese.at(i));
        if (*c.numero)
            EXPECT_EQ(numeroB, s(c.numero));
        // Nothing of B is written before B saves again.
        EXPECT_EQ(archiviate(), dopoA);
        EXPECT_EQ(numero(), numeroA);

        // The second go file makes B save again; its grid and number are then what the archive
        // holds.
        QFile(via.at(1) + s("-salva")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(b.waitForFinished(120000));
        EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
        EXPECT_EQ(riga(b), s("salvato"));
        EXPECT_EQ(archiviate(), griglia);
        EXPECT_EQ(numero(), numeroB);
        if (QByteArray(c.b).contains("nota"))
            EXPECT_EQ(
                valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1 "
                         "AND TESTO = 'Consegnare a scuola'"),
                       {doc})
                    .toInt(),
                1);
    }
}

// Every TEST_P of the fixture runs once per available backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, Editor, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// Registers the two helpers under the options the tests pass first to startHelper.
const testmain::HelperProcess kSalvaConAuto("--salva-con-auto", salvaConAuto);
const testmain::HelperProcess kModificaDocumento("--modifica-documento", modificaDocumento);
