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
    QString testo(const QString &pdf)
    {
        // one blank between words, so columns compare as text
        return reportpdf::pdfPages(pdf)
            .join(QLatin1Char('\n'))
            .replace(QRegularExpression(s("[ \\t]+\n")), s("\n"))
            .replace(QRegularExpression(s("[ \\t]+")), s(" "));
    }
    QString file(const char *nome) { return n.archivio->tempDir() + QLatin1Char('/') + s(nome); }
    Negozio n{db::Backend::SQLite};
};

} // namespace

TEST_F(Stampe, CountInProgressWithHeldAndOrderedCopies)
{
    RICERCA_INVENTARIO r;
    r.FORNITORE = 100;
    r.ORDINAMENTO = 1;
    QList<RIGA_CONTEGGIO> righe;
    ASSERT_TRUE(CONTA_INVENTARIO(n.d(), r, righe));
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (300, 'C', 'ALUNNO')");
    n.esegui("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, QTA_RIT, "
             "STATO, "
             "QTA_INORDINE, FLAG_PAUSA_ORDINI) VALUES (300, 13, 0, 0, 1, 3, 0, 2, 0, 0)");

    TFRM_STAMPA_INVENTARIO_01 stampa;
    stampa.SQL_INVENTARIO = r;
    stampa.FORNITORE_INVENTARIO = 100;
    stampa.ORDINAMENTO_INVENTARIO = TESTO_ORDINAMENTO(1);
    ASSERT_TRUE(stampa.ExportPdf(file("conteggio.pdf")));
    const QString t = testo(file("conteggio.pdf"));
    EXPECT_TRUE(t.contains(s("Stampa inventario ALFA DISTRIBUZIONE"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("[1] : Ordine Cod. Interno")));
    EXPECT_TRUE(t.contains(s("Casa Editrice ZANICHELLI")));
    EXPECT_TRUE(t.contains(s("Z001 Matematica 1 - Rossi 12 12\n"))) << t.toStdString();
    // 3 counted, 3 held: nothing free
    EXPECT_TRUE(t.contains(s("Z003 Romanzo - Verdi 3 3\n"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Nome stampa : U_STAMPA_INVENTARIO_01")));

    // after a search by publisher alone no supplier is named
    TFRM_STAMPA_INVENTARIO_01 perMarca;
    perMarca.SQL_INVENTARIO.MARCA = 1;
    ASSERT_TRUE(perMarca.ExportPdf(file("marca.pdf")));
    EXPECT_FALSE(testo(file("marca.pdf")).contains(s("ALFA")));
}

TEST_F(Stampe, StockTakingOfAPublisherWithPurchaseValues)
{
    TFRM_STAMPA_INVENTARIO_02 stampa;
    stampa.MARCA_STAMPA = 1;
    stampa.DATA_STAMPA = s("20240614");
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
    n.messaggi->answers = {true};
    ASSERT_TRUE(stampa.ExportPdf(file("categorie.pdf")));
    EXPECT_EQ(n.messaggi->messages, QStringList{s("Vuoi la stampa completa con importi ?")});
    const QString t = testo(file("categorie.pdf"));
    EXPECT_TRUE(t.contains(s("Data inventario : 14/06/2024"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("10 NARRATIVA")));
    EXPECT_TRUE(t.contains(s("NARRATIVA - 2 MONDADORI")));
    EXPECT_TRUE(
        t.contains(s("Codice Linea Titolo, volume Giacenza Prezzo acq. Tot. Acq. Prezzo vend. Tot. Vend.")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(s("M001 Neri Poesie Neri 4 7,20 28,80 12,00 48,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Z003 Verdi Romanzo Verdi 3 9,90 29,70 15,00 45,00")));
    EXPECT_TRUE(t.contains(s("M002 Gialli Geografia Gialli 0 16,50 0,00 22,00 0,00")));
    EXPECT_TRUE(t.contains(s("Z001 Rossi Matematica 1 Rossi 12 15,00 180,00 20,00 240,00")));
    // 28.80 + 29.70 + 180.00 = 238.50 purchase, 48 + 45 + 240 = 333 sale, 19 copies
    EXPECT_TRUE(t.contains(s("19 238,50 333,00"))) << t.toStdString();

    // one category without amounts: no sale columns, no publisher groups
    TFRM_STAMPA_INVENTARIO_03 categoria;
    categoria.DATA_STAMPA = s("20240614");
    categoria.CATEGORIA_STAMPA = 20;
    n.messaggi->answers = {false};
    ASSERT_TRUE(categoria.ExportPdf(file("categoria.pdf")));
    const QString u = testo(file("categoria.pdf"));
    EXPECT_TRUE(u.contains(s("Z001 Rossi Matematica 1 Rossi 12\n"))) << u.toStdString();
    EXPECT_FALSE(u.contains(s("Prezzo acq.")));
    EXPECT_FALSE(u.contains(s("ZANICHELLI")));
    EXPECT_FALSE(u.contains(s("Poesie")));
}

// A new publisher with two titles received from the supplier, one of them partly handed over:
// the count lists both with their stock, and once the count is saved the stock-taking print-out
// of the publisher lists them too. Before any count is saved there is no stock-taking to print.
TEST_F(Stampe, PublisherCountedAndSavedIsListedByItsStockTakingPrintOut)
{
    n.esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (4, 'LOESCHER')");
    n.articolo(31, 4, 20, 21.0, 15.0, "L001", "Latino 1", "Gialli");
    n.articolo(32, 4, 20, 19.0, 14.0, "L002", "Inglese 2", "Blu");
    n.documento(40, 100, QDate(2024, 6, 10), 31, 2, "C", false, 3);
    n.documento(41, 100, QDate(2024, 6, 10), 32, 3, "C", false, 3);
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (300, 'C', 'ALUNNO')");
    n.esegui("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, QTA_RIT, "
             "STATO, "
             "QTA_INORDINE, FLAG_PAUSA_ORDINI, DATA_CONSEGNA) VALUES (300, 31, 0, 0, 1, 1, 1, 3, 0, 0, :D)",
             {{s("D"), QDateTime(QDate(2024, 6, 12), QTime(0, 0))}});

    TFRM_STAMPA_INVENTARIO_02 prima;
    prima.MARCA_STAMPA = 4;
    prima.DATA_STAMPA = s("20240615");
    ASSERT_TRUE(prima.ExportPdf(file("prima.pdf")));
    EXPECT_FALSE(testo(file("prima.pdf")).contains(s("Latino")));

    RICERCA_INVENTARIO r;
    r.MARCA = 4;
    r.ORDINAMENTO = 1;
    QList<RIGA_CONTEGGIO> righe;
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
