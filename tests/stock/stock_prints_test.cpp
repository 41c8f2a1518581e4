// The three stock print-outs read back with pdftotext: every title, the values and the running
// totals against the shop's hand computation.

#include "stock_fixture.h"

#include <QSizeF>

#include "platform/report/report_pdf.h"
#include "stock/forms/stock_print_forms.h"
#include "stock/stock_count.h"
#include "support/test_main_forms.h"

#include <QRegularExpression>

using namespace stock_test;

namespace
{

// Each test starts from the fixture shop plus a count dated 14/06/2024 with purchase and sale
// prices; title 12 is not counted on that date.
class Stampe : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // the stock-taking of 14/06/2024, with its prices
        n.conteggio(11, "20240614", 12, 15, 20);
        n.conteggio(13, "20240614", 3, 9.9, 15);
        n.conteggio(21, "20240614", 4, 7.2, 12);
        n.conteggio(22, "20240614", 0, 16.5, 22);
    }
    // pdfPages gives each page's text. Joining the pages with newlines, dropping blanks before a
    // line end and collapsing other runs of blanks turns "Z001   Matematica 1  12 \n" into "Z001
    // Matematica 1 12\n", so an expected row can end with \n.
    QString testo(const QString &pdf)
    {
        // one blank between words, so columns compare as text
        return reportpdf::pdfPages(pdf)
            .join(QLatin1Char('\n'))
            .replace(QRegularExpression(s("[ \\t]+\n")), s("\n"))
            .replace(QRegularExpression(s("[ \\t]+")), s(" "));
    }
    // Output files go into the archive's temporary directory.
    QString file(const char *nome) { return n.archivio->tempDir() + QLatin1Char('/') + s(nome); }
    Negozio n{db::Backend::SQLite};
};

} // namespace

TEST_F(Stampe, CountInProgressWithHeldAndOrderedCopies)
{
    // A count by supplier 100, sorted by order 1; the same search r is then handed to the print as
    // its query.
    RICERCA_INVENTARIO r;
    r.FORNITORE = 100;
    r.ORDINAMENTO = 1;
    QList<RIGA_CONTEGGIO> righe;
    ASSERT_TRUE(CONTA_INVENTARIO(n.d(), r, righe));
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (300, 'C', 'ALUNNO')");
    // A reservation of 3 copies of title 13 for a new customer, in state 2, with none handed over
    // and none on order.
    n.esegui("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, QTA_RIT, "
             "STATO, "
             "QTA_INORDINE, FLAG_PAUSA_ORDINI) VALUES (300, 13, 0, 0, 1, 3, 0, 2, 0, 0)");

    TFRM_STAMPA_INVENTARIO_01 stampa;
    stampa.SQL_INVENTARIO = r;
    stampa.FORNITORE_INVENTARIO = 100;
    // TESTO_ORDINAMENTO(1) is the order's text, which the print shows as "[1] : Ordine Cod.
    // Interno".
    stampa.ORDINAMENTO_INVENTARIO = TESTO_ORDINAMENTO(1);
    ASSERT_TRUE(stampa.ExportPdf(file("conteggio.pdf")));
    const QString t = testo(file("conteggio.pdf"));
    EXPECT_TRUE(t.contains(s("Stampa inventario ALFA DISTRIBUZIONE"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("[1] : Ordine Cod. Interno")));
    // Supplier 100 reaches ZANICHELLI through SCUO_ASSOCIA, so the print groups its titles under
    // that publisher.
    EXPECT_TRUE(t.contains(s("Casa Editrice ZANICHELLI")));
    EXPECT_TRUE(t.contains(s("Z001 Matematica 1 - Rossi 12 12\n"))) << t.toStdString();
    // 3 counted, 3 held: nothing free
    EXPECT_TRUE(t.contains(s("Z003 Romanzo - Verdi 3 3\n"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Nome stampa : U_STAMPA_INVENTARIO_01")));

    // after a search by publisher alone no supplier is named
    TFRM_STAMPA_INVENTARIO_01 perMarca;
    // Only MARCA is set, with no supplier, so the header names no supplier.
    perMarca.SQL_INVENTARIO.MARCA = 1;
    ASSERT_TRUE(perMarca.ExportPdf(file("marca.pdf")));
    EXPECT_FALSE(testo(file("marca.pdf")).contains(s("ALFA")));
}

TEST_F(Stampe, StockTakingOfAPublisherWithPurchaseValues)
{
    TFRM_STAMPA_INVENTARIO_02 stampa;
    stampa.MARCA_STAMPA = 1;
    stampa.DATA_STAMPA = s("20240614");
    // ZANICHELLI's 14/06 count holds titles 11 and 13: 12 × 15.00 = 180.00 and 3 × 9.90 = 29.70.
    // Poesie belongs to MONDADORI and is absent.
    ASSERT_TRUE(stampa.ExportPdf(file("marca.pdf")));
    const QString t = testo(file("marca.pdf"));
    EXPECT_TRUE(t.contains(s("ZANICHELLI INVENTARIO DEL : 14/06/2024"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Codice Articolo U.M. Q.tà Prezzo acq. Totale")));
    // by category, then title: Romanzo (10) before Matematica (20)
    const int romanzo = t.indexOf(s("Z003 Romanzo Verdi 3 9,90 29,70"));
    const int matematica = t.indexOf(s("Z001 Matematica 1 Rossi 12 15,00 180,00"));
    EXPECT_GE(romanzo, 0) << t.toStdString();
    EXPECT_GT(matematica, romanzo);
    EXPECT_FALSE(t.contains(s("Poesie")));

    // every publisher, only quantities above 0
    TFRM_STAMPA_INVENTARIO_02 tutti;
    tutti.DATA_STAMPA = s("20240614");
    // Without MARCA_STAMPA every publisher is printed. SOLO_QTA_POSITIVE drops Geografia, counted
    // 0, and keeps Poesie, 4 × 7.20 = 28.80.
    tutti.SOLO_QTA_POSITIVE = 1;
    ASSERT_TRUE(tutti.ExportPdf(file("tutti.pdf")));
    const QString u = testo(file("tutti.pdf"));
    EXPECT_TRUE(u.contains(s("M001 Poesie Neri 4 7,20 28,80")));
    EXPECT_FALSE(u.contains(s("Geografia")));
}

TEST_F(Stampe, ByCategoryWithPurchaseAndSaleTotals)
{
    TFRM_STAMPA_INVENTARIO_03 stampa;
    stampa.DATA_STAMPA = s("20240614");
    // The print asks whether to include amounts, and the preloaded answer true says yes.
    n.messaggi->answers = {true};
    ASSERT_TRUE(stampa.ExportPdf(file("categorie.pdf")));
    EXPECT_EQ(n.messaggi->messages, QStringList{s("Vuoi la stampa completa con importi ?")});
    const QString t = testo(file("categorie.pdf"));
    EXPECT_TRUE(t.contains(s("Data inventario : 14/06/2024"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("10 NARRATIVA")));
    // Rows are grouped by category, then by publisher within the category.
    EXPECT_TRUE(t.contains(s("NARRATIVA - 2 MONDADORI")));
    EXPECT_TRUE(
        t.contains(s("Codice Linea Titolo, volume Giacenza Prezzo acq. Tot. Acq. Prezzo vend. Tot. Vend.")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(s("M001 Neri Poesie Neri 4 7,20 28,80 12,00 48,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Z003 Verdi Romanzo Verdi 3 9,90 29,70 15,00 45,00")));
    // Without the positive-only filter, the zero count of Geografia is printed with zero totals.
    EXPECT_TRUE(t.contains(s("M002 Gialli Geografia Gialli 0 16,50 0,00 22,00 0,00")));
    EXPECT_TRUE(t.contains(s("Z001 Rossi Matematica 1 Rossi 12 15,00 180,00 20,00 240,00")));
    // 28.80 + 29.70 + 180.00 = 238.50 purchase, 48 + 45 + 240 = 333 sale, 19 copies
    EXPECT_TRUE(t.contains(s("19 238,50 333,00"))) << t.toStdString();

    // one category without amounts: no sale columns, no publisher groups
    TFRM_STAMPA_INVENTARIO_03 categoria;
    categoria.DATA_STAMPA = s("20240614");
    categoria.CATEGORIA_STAMPA = 20;
    // Answering no drops the amount columns, and category 20 leaves out Poesie, which is in
    // category 10.
    n.messaggi->answers = {false};
    ASSERT_TRUE(categoria.ExportPdf(file("categoria.pdf")));
    const QString u = testo(file("categoria.pdf"));
    EXPECT_TRUE(u.contains(s("Z001 Rossi Matematica 1 Rossi 12\n"))) << u.toStdString();
    EXPECT_FALSE(u.contains(s("Prezzo acq.")));
    EXPECT_FALSE(u.contains(s("ZANICHELLI")));
    EXPECT_FALSE(u.contains(s("Poesie")));
}

// Three pages of long titles, 13-digit codes and amounts over 1.000,00: nothing printed over
// anything or out of the page, and each page's running totals are those of the rows printed
// up to it.
TEST_F(Stampe, ByCategoryOverThreePagesWithLongValues)
{
    // One expected row: the counted quantity and the unit purchase and sale prices.
    struct Riga {
        double qta, acquisto, vendita;
    };
    QMap<QString, Riga> righe;
    // Creates 90 titles alternating publishers 1 and 2, all in category 10 and counted on
    // 01/07/2024. Codes are 97888 plus i zero-padded to 8 digits, so i = 7 gives 9788800000007.
    for (int i = 0; i < 90; ++i) {
        const QString codice = s("97888%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString titolo = s("Corso di matematica e scienze per la scuola media vol. %1 Ediz.").arg(i, 2);
        // Each title is created with empty texts, then given its long code, title and line by
        // UPDATE.
        n.articolo(1000 + i, 1 + i % 2, 10, 0, 0, "", "", "");
        n.esegui("UPDATE TB_ARTICOLO SET COD_INTERNO = :I, DESCRIZIONE = :D, LINEA = :L WHERE CODICE = :C",
                 {{s("I"), codice},
                  {s("D"), titolo},
                  {s("L"), s("Giovanni Battista Rossi Bianchi Verdi")},
                  {s("C"), 1000 + i}});
        // Quantities cycle from 1 to 7. For example, i = 0 gives 1 copy at 1000.50 purchase and
        // 1500.25 sale.
        const Riga r{double(i % 7 + 1), 1000.5 + i, 1500.25 + i};
        n.conteggio(1000 + i, "20240701", r.qta, r.acquisto, r.vendita);
        // Rows are keyed by code, so a word on a page can be matched to its row.
        righe.insert(codice, r);
    }
    TFRM_STAMPA_INVENTARIO_03 stampa;
    stampa.DATA_STAMPA = s("20240701");
    n.messaggi->answers = {true};
    const QString pdf = file("lunga.pdf");
    ASSERT_TRUE(stampa.ExportPdf(pdf));
    const QVector<reportpdf::Word> parole = reportpdf::pdfWords(pdf);
    // The page count is taken from the last word's page; at least three pages are required.
    const int pagine = parole.isEmpty() ? 0 : parole.last().page;
    ASSERT_GE(pagine, 3);
    // Overlapping words, and words reported outside the page with 10 as the limit, are both
    // expected to be none.
    EXPECT_EQ(reportpdf::overlappingWords(parole), QStringList());
    EXPECT_EQ(reportpdf::wordsOutside(parole, 10), QStringList());

    // attese is not reset between pages, so after each page it holds the totals of all rows
    // printed so far. The page's totals line must show these figures.
    Riga attese{0, 0, 0};
    for (int pagina = 1; pagina <= pagine; ++pagina) {
        const QVector<reportpdf::Word> sue = reportpdf::pageWords(parole, pagina);
        double nome = -1;
        for (const auto &w : sue) {
            if (righe.contains(w.text)) {
                const Riga &r = righe[w.text];
                attese.qta += r.qta;
                attese.acquisto += r.qta * r.acquisto;
                attese.vendita += r.qta * r.vendita;
            }
            // Nome is the first word of the footer "Nome stampa", and its top is the line the
            // totals sit just above.
            if (w.text == s("Nome"))
                nome = w.yMin;
        }
        ASSERT_GT(nome, 0) << pagina;
        // The totals line: the numbers just above the print-out's name, left to right.
        QList<std::pair<double, double>> totali;
        for (const auto &w : sue)
            if (w.yMax <= nome && w.yMin > nome - 20 && w.text.contains(QRegularExpression(s("^[0-9.,]+$"))))
                totali.append({w.xMin, reportpdf::italianNumber(w.text)});
        std::sort(totali.begin(), totali.end());
        ASSERT_EQ(totali.size(), 3) << pagina;
        EXPECT_NEAR(totali[0].second, attese.qta, 0.001) << pagina;
        EXPECT_NEAR(totali[1].second, attese.acquisto, 0.001) << pagina;
        EXPECT_NEAR(totali[2].second, attese.vendita, 0.001) << pagina;
    }
    double tutte = 0;
    for (const Riga &r : std::as_const(righe))
        tutte += r.qta * r.acquisto;
    EXPECT_NEAR(attese.acquisto, tutte, 0.001); // every row printed, the last page has the whole
}

// A new publisher with two titles received from the supplier, one of them partly handed over:
// the count lists both with their stock, and once the count is saved the stock-taking print-out
// of the publisher lists them too. Before any count is saved there is no stock-taking to print.
TEST_F(Stampe, PublisherCountedAndSavedIsListedByItsStockTakingPrintOut)
{
    // A new publisher 4 with two titles, loaded on 10/06 from supplier 100 with document type 3.
    n.esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (4, 'LOESCHER')");
    n.articolo(31, 4, 20, 21.0, 15.0, "L001", "Latino 1", "Gialli");
    n.articolo(32, 4, 20, 19.0, 14.0, "L002", "Inglese 2", "Blu");
    n.documento(40, 100, QDate(2024, 6, 10), 31, 2, "C", false, 3);
    n.documento(41, 100, QDate(2024, 6, 10), 32, 3, "C", false, 3);
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (300, 'C', 'ALUNNO')");
    // Title 31 has one copy reserved and handed over on 12/06 (QTA_RIT 1, state 3).
    n.esegui("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, QTA_RIT, "
             "STATO, "
             "QTA_INORDINE, FLAG_PAUSA_ORDINI, DATA_CONSEGNA) VALUES (300, 31, 0, 0, 1, 1, 1, 3, 0, 0, :D)",
             {{s("D"), QDateTime(QDate(2024, 6, 12), QTime(0, 0))}});

    // Before any count for publisher 4 is saved, its stock-taking print of 15/06 lists neither
    // title.
    TFRM_STAMPA_INVENTARIO_02 prima;
    prima.MARCA_STAMPA = 4;
    prima.DATA_STAMPA = s("20240615");
    ASSERT_TRUE(prima.ExportPdf(file("prima.pdf")));
    EXPECT_FALSE(testo(file("prima.pdf")).contains(s("Latino")));

    RICERCA_INVENTARIO r;
    r.MARCA = 4;
    r.ORDINAMENTO = 1;
    QList<RIGA_CONTEGGIO> righe;
    // The count sorted by order 1 gives Latino first, and TB_ARTICOLO also holds 1 for title 31.
    ASSERT_TRUE(CONTA_INVENTARIO(n.d(), r, righe));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_DOUBLE_EQ(righe[0].QTA_TMP, 1.0); // 2 received, 1 handed over
    EXPECT_DOUBLE_EQ(righe[1].QTA_TMP, 3.0);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 31")).toDouble(), 1.0);

    TFRM_STAMPA_INVENTARIO_01 conteggio;
    conteggio.SQL_INVENTARIO = r;
    conteggio.ORDINAMENTO_INVENTARIO = TESTO_ORDINAMENTO(1);
    ASSERT_TRUE(conteggio.ExportPdf(file("conteggio4.pdf")));
    const QString c = testo(file("conteggio4.pdf"));
    EXPECT_TRUE(c.contains(s("L001 Latino 1 - Gialli 1 1\n"))) << c.toStdString();
    EXPECT_TRUE(c.contains(s("L002 Inglese 2 - Blu 3 3\n"))) << c.toStdString();

    // Saving under 15/06, with today's date, produces the stock-taking the print then reads: 3 ×
    // 14.00 = 42.00 and 1 × 15.00 = 15.00.
    SALVA_INVENTARIO(n.d(), righe, s("20240615"), kOggi);
    TFRM_STAMPA_INVENTARIO_02 dopo;
    dopo.MARCA_STAMPA = 4;
    dopo.DATA_STAMPA = s("20240615");
    ASSERT_TRUE(dopo.ExportPdf(file("dopo.pdf")));
    const QString t = testo(file("dopo.pdf"));
    EXPECT_TRUE(t.contains(s("LOESCHER INVENTARIO DEL : 15/06/2024"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("L002 Inglese 2 Blu 3 14,00 42,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("L001 Latino 1 Gialli 1 15,00 15,00"))) << t.toStdString();
}
