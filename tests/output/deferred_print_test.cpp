// The deferred-invoice print-out read back from its PDF: the lines of each billed delivery note
// under its heading, an order linked by mistake left out, and the totals equal to the electronic
// invoice's for the same document (summary taxable, VAT and document total); the dispatcher prints
// it; the installation variants that change figures, columns and texts, and the amounts without
// decimals of an invoice dated before 2002.

#include "einvoice_fixture.h"
#include "print_fixture.h"

#include "output/forms/invoice_print.h"
#include "output/forms/print_dispatch.h"
#include "platform/report/report_pdf.h"

#include "support/test_main_forms.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{

using fe::s;

// The compacted lines of a text that hold a word.
QStringList righeCon(const QString &testo, const QString &parola)
{
    QStringList trovate;
    for (const QString &r : testo.split(QLatin1Char('\n')))
        if (r.contains(parola))
            trovate << r.simplified();
    return trovate;
}

class StampaDifferita : public fe::ArchivioFE
{
  protected:
    void SetUp() override
    {
        ArchivioFE::SetUp();
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'DDT' WHERE CODICE = 3"));
        esegui(s("UPDATE TB_TIPIDOC SET NOME_STAMPA = 'STAMPA004' WHERE CODICE = 5"));
        esegui(
            s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES "
              "(10, 'Ordine', 'ORD', 0, 0)"));
    }
    void TearDown() override
    {
        IMPOSTA_USCITA_STAMPE({});
        ArchivioFE::TearDown();
    }
    // Two delivery notes (and an order, linked by mistake) billed by a deferred invoice with
    // transport entered with VAT, collection costs and an unconditional discount; posted. Its code.
    int differita(double sconto, bool conOrdine = false)
    {
        soldi::Testata n;
        n.tipo = 3;
        n.numero = s("31");
        n.data = QDate(2025, 1, 10);
        const int d1 = documentoFE(n,
                                   {{s("Atlante storico àncora"), 1234.5, 2, 4, 4},
                                    {s("Matematica 1"), 20.35, 3, 4, 4, false, 10},
                                    {s("Quaderni"), 1.15, 7, 1, 22}},
                                   false);
        n.numero = s("32");
        n.data = QDate(2025, 1, 12);
        const int d2 =
            documentoFE(n, {{s("Penne colorate"), 2.45, 9, 1, 22}, {s("Storia 2"), 18, 1, 4, 4}}, false);
        n.tipo = 10;
        n.numero = s("5");
        const int ordine = documentoFE(n, {{s("Riga dell'ordine"), 99, 1, 1, 22}}, false);
        soldi::Testata f;
        f.tipo = 5;
        f.pagamento = 1;
        f.numero = s("40");
        f.data = QDate(2025, 1, 31);
        f.trasporto = 122;
        f.trasportoIvato = true;
        f.incasso = 2;
        f.sconto = sconto;
        const int doc = documento(f);
        collega(doc, conOrdine ? QList<int>{d1, ordine, d2} : QList<int>{d1, d2});
        contabilita::Quadrature q;
        q.CODICE_DOCUMENTO = doc;
        q.QUADRA_DOCUMENTO(5);
        return doc;
    }
    // One delivery note billed by a deferred invoice of that date: an article with an internal
    // code and only the third discount, a line in a unit of three decimals (6 sold of 4), a gift,
    // a line with only a note and one with neither description nor note. Its code.
    int differitaVarianti(const QDate &data, bool posta = true)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO) VALUES (801, 'Atlante', "
                 "'INT-801')"));
        esegui(s("INSERT INTO TB_UNITAMISURA (CODICE, UNITA_MISURA, NUM_DECIMALI) VALUES (90, 'KG', 3)"));
        esegui(s("UPDATE TB_ANAGRAFICA SET MRAGSOC = 'Sede di via Po', MRAGSOC2 = 'Ufficio acquisti' "
                 "WHERE CODICE = 1"));
        soldi::Testata n;
        n.tipo = 3;
        n.numero = s("51");
        n.data = data;
        const int ddt =
            documentoFE(n,
                        {{.descrizione = s("Atlante àncora"),
                          .prezzo = 1234.5,
                          .qta = 2,
                          .codiceIva = 4,
                          .aliquota = 4,
                          .articolo = 801},
                         {.descrizione = s("Quaderni a righe"), .prezzo = 2.5, .qta = 4, .pezzo = s("KG")},
                         {.descrizione = s("Dizionario in omaggio"),
                          .prezzo = 18,
                          .qta = 2,
                          .codiceIva = 4,
                          .aliquota = 4},
                         {.descrizione = QString(), .prezzo = 5},
                         {.descrizione = QString(), .prezzo = 7.77}},
                        false);
        esegui(s("UPDATE TB_MOVIMENTO SET SC3 = 10 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {ddt});
        esegui(s("UPDATE TB_MOVIMENTO SET QTA_VENDITA = QTA WHERE COD_DOCUMENTO = ?"), {ddt});
        esegui(s("UPDATE TB_MOVIMENTO SET QTA_VENDITA = 6 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {ddt});
        esegui(s("UPDATE TB_MOVIMENTO SET OMAGGIO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 3"), {ddt});
        esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 4, 'Nota in "
                 "testa')"),
               {ddt});
        soldi::Testata f;
        f.tipo = 5;
        f.pagamento = 1;
        f.numero = s("60");
        f.data = data;
        f.incasso = 2;
        const int doc = documento(f);
        collega(doc, {ddt});
        esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG, ESIGIBILITAIVA, "
                 "FORMATOTRASMISSIONE) VALUES (?, 1, 'CUP-9', NULL, 'S', 'FPA12')"),
               {doc});
        if (posta) {
            contabilita::Quadrature q;
            q.CODICE_DOCUMENTO = doc;
            q.QUADRA_DOCUMENTO(5);
        }
        return doc;
    }
    QTemporaryDir m_cartella;
};

TEST_P(StampaDifferita, RigheDeiDdtSottoIlLoroTitoloETotaliDellaFatturaElettronica)
{
    for (double sconto : {0.0, 5.0}) {
        SCOPED_TRACE(sconto);
        const int doc = differita(sconto);
        TFRM_STAMPA004 f;
        f.COD_DOCUMENTO_STAMPA = doc;
        const QString file = m_cartella.filePath(s("differita.pdf"));
        ASSERT_TRUE(f.ExportPdf(file));
        const QString testo = reportpdf::pdfPages(file).join(QLatin1Char('\f'));

        // Each note's heading, then its lines in order; the order is not printed.
        const qsizetype primo = testo.indexOf(s("DDT n° 31 del 10/01/2025"));
        const qsizetype secondo = testo.indexOf(s("DDT n° 32 del 12/01/2025"));
        ASSERT_GE(primo, 0) << testo.toStdString();
        ASSERT_GT(secondo, primo);
        EXPECT_GT(testo.indexOf(s("Atlante storico àncora")), primo);
        EXPECT_LT(testo.indexOf(s("Quaderni")), secondo);
        EXPECT_GT(testo.indexOf(s("Penne colorate")), secondo);
        EXPECT_EQ(testo.count(s("Matematica 1")), 1);
        EXPECT_TRUE(testo.contains(s("2.469,00")));
        EXPECT_TRUE(testo.contains(s("N. 40/2025 del 31/01/2025")));
        EXPECT_TRUE(testo.contains(s("TOTALE DOCUMENTO :")));
        EXPECT_TRUE(testo.contains(s("Mod. U_STAMPA004.")));
        // Without gifts the note line shows the unconditional discount.
        EXPECT_EQ(testo.contains(s("Sconto incondizionato : 5%")), sconto > 0);

        // The printed totals are the e-invoice's, to the cent.
        const stampa::PiedeFattura &p = f.Piede();
        const auto [imponibile, iva, totale] = fe::totaliFile(genera(doc));
        EXPECT_NEAR(p.totaleImponibile, imponibile, 0.001);
        EXPECT_NEAR(p.totaleIva, iva, 0.001);
        EXPECT_NEAR(p.totaleDocumento, totale, 0.001);
        for (const QString &cifra : {p.imponibile, p.iva, p.totale})
            EXPECT_TRUE(testo.contains(cifra)) << cifra.toStdString();
        // Transport of 122 entered with VAT: 100 taxable and 22 of VAT in the detail.
        EXPECT_TRUE(testo.contains(s("100,00")));
        esegui(s("DELETE FROM TB_DOCUMENTI_ORDINI"));
        esegui(s("DELETE FROM TB_DOCUMENTI_COLLEGATI"));
    }
}

TEST_P(StampaDifferita, UnOrdineCollegatoNonSiStampa)
{
    const int doc = differita(0, true);
    TFRM_STAMPA004 f;
    f.COD_DOCUMENTO_STAMPA = doc;
    ASSERT_TRUE(f.ExportPdf(m_cartella.filePath(s("ordine.pdf"))));
    const QString testo = reportpdf::pdfText(m_cartella.filePath(s("ordine.pdf")));
    EXPECT_TRUE(testo.contains(s("Penne colorate")));
    EXPECT_FALSE(testo.contains(s("Riga dell'ordine")));
    EXPECT_FALSE(testo.contains(s("ORD n°")));
}

TEST_P(StampaDifferita, SenzaDdtStampaIntestazioneEPiedeAZero)
{
    soldi::Testata f;
    f.tipo = 5;
    f.numero = s("41");
    const int doc = documento(f);
    TFRM_STAMPA004 st;
    st.COD_DOCUMENTO_STAMPA = doc;
    ASSERT_TRUE(st.ExportPdf(m_cartella.filePath(s("vuota.pdf"))));
    const QString testo = reportpdf::pdfText(m_cartella.filePath(s("vuota.pdf")));
    EXPECT_TRUE(testo.contains(s("N. 41/2025")));
    EXPECT_DOUBLE_EQ(st.Piede().totaleDocumento, 0);
    EXPECT_TRUE(testo.contains(s("TOTALE DOCUMENTO :")));
}

TEST_P(StampaDifferita, IlDispatcherLaStampa)
{
    const int doc = differita(0);
    QStringList stampate;
    IMPOSTA_USCITA_STAMPE([&](const QString &m, report::Report &, bool) {
        stampate << m;
        return true;
    });
    EXPECT_TRUE(STAMPA_DOCUMENTO_ARCHIVIO(doc, 1, -1, s("N")));
    EXPECT_EQ(stampate, QStringList{s("STAMPA004")});
}

TEST_P(StampaDifferita, VariantiDiInstallazione)
{
    const int doc = differitaVarianti(QDate(2025, 2, 10));
    const struct {
        int zupcod;
        QList<const char *> si, no;
        const char *quaderni; // the amount of the 6 sold of 4
    } casi[] = {
        {1000,
         {"1.234,50 10 ", "4,000 KG", "[OMAGGIO]", "Nota in testa", "7,77", "Spese d'incasso",
          "Art. 2 comma 2, n.4 Dpr 633/72 - 36,00€ calcolata in fattura iva 10% : 3,60€",
          "Fattura Verso P.A. - CUP:CUP-9 - Scissione dei Pagamenti"},
         {"INT-801", "Sede di via Po", "= 1.111,05", "Cod E.D.I.", "RIFERIMENTO",
          "Riferimento :", "Spese Bancarie"},
         "10,00"},
        {1012,
         {"INT-801", "1.234,50 = 1.111,05 10,00 ", "Cod E.D.I. : ", "Riferimento : Ufficio acquisti"},
         {"RIFERIMENTO", "Sede di via Po"},
         "10,00"},
        {1046, {"1.234,50 10,00 "}, {"INT-801", "= 1.111,05", "Cod E.D.I."}, "10,00"},
        {1048, {"1.234,50 10 "}, {"INT-801"}, "15,00"},
        {1009, {"Spese Bancarie :"}, {"Spese d'incasso"}, "10,00"},
        {1002, {"RIFERIMENTO", "Sede di via Po", "Ufficio acquisti"}, {"INT-801", "Riferimento :"}, "10,00"},
        {1031, {"Nota in testa"}, {"INT-801", "7,77"}, "10,00"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        TFRM_STAMPA004 f;
        f.COD_DOCUMENTO_STAMPA = doc;
        const QString file = m_cartella.filePath(s("varianti.pdf"));
        ASSERT_TRUE(f.ExportPdf(file));
        const QString testo = reportpdf::pdfText(file);
        const QString compatto = testo.simplified();
        for (const char *atteso : c.si)
            EXPECT_TRUE(compatto.contains(s(atteso))) << atteso << "\n" << qPrintable(testo);
        for (const char *escluso : c.no)
            EXPECT_FALSE(compatto.contains(s(escluso))) << escluso;
        const QStringList quaderni = righeCon(testo, s("Quaderni a righe"));
        ASSERT_EQ(quaderni.size(), 1);
        EXPECT_TRUE(quaderni[0].endsWith(s(c.quaderni))) << qPrintable(quaderni[0]);
        if (c.zupcod == 1012)
            EXPECT_TRUE(compatto.contains(s("Cod E.D.I. : %1").arg(doc)));
        // The goods total: the lines without the gift (6 sold of 4 at 1048, the empty line not
        // printed at 1031 still counts).
        EXPECT_TRUE(compatto.contains(
            s("Totale imponibile merce %1").arg(c.zupcod == 1048 ? s("2.249,87") : s("2.244,87"))));
        // Two due dates, each on its own line, without state.
        const QRegularExpression scadenza(s("\\d\\d/\\d\\d/2025 : [0-9.]+,\\d\\d €"));
        EXPECT_EQ(testo.count(scadenza), 2) << qPrintable(testo);
        EXPECT_FALSE(testo.contains(QRegularExpression(s("€ (______|Pagato)|\\(\\d\\d/\\d\\d/2025 :"))));
        EXPECT_EQ(f.ColonneNomi().contains(s("Codice")), c.zupcod != 1031);
        // The VAT detail row of the books (no VAT charged) prints its taxable only.
        ASSERT_FALSE(f.Piede().righeIva.isEmpty());
        EXPECT_EQ(f.Piede().righeIva[0].descrizione, s("Iva 4% editoria"));
        EXPECT_EQ(f.Piede().righeIva[0].iva, QString());
    }
}

TEST_P(StampaDifferita, ColonneAggiunteOAllargateNonDebordano)
{
    const int doc = differitaVarianti(QDate(2025, 2, 10), false);
    const QString ddt = s("COD_DOCUMENTO IN (SELECT COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?)");
    esegui(s("UPDATE TB_MOVIMENTO SET DESCRIZIONE = ? WHERE ORDINE_2 = 2 AND ") + ddt,
           {s("Storia della letteratura italiana dalle origini al Novecento, con antologia dei testi, "
              "percorsi tematici e schede di approfondimento critico"),
            doc});
    esegui(s("UPDATE TB_MOVIMENTO SET SC1 = 3, SC2 = 4, SC3 = 12.5 WHERE ORDINE_2 = 1 AND ") + ddt, {doc});
    // 1012 adds the net-price column and prints three discounts with decimals; 1031 drops the code
    // and widens the description on a 15 mm margin. Each word within its column's box.
    const struct {
        int zupcod;
        double margine;
        QString colonna; // empty: the column after the price
        QStringList parole;
    } casi[] = {{1012, 10, QString(), {s("1.005,87")}},
                {1012, 10, s("Sc%"), {s("3,00"), s("4,00"), s("12,50")}},
                {1031, 15, s("Descrizione"), {s("antologia"), s("approfondimento"), s("Atlante")}}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        TFRM_STAMPA004 f;
        f.COD_DOCUMENTO_STAMPA = doc;
        const QString file = m_cartella.filePath(s("colonne.pdf"));
        ASSERT_TRUE(f.ExportPdf(file));
        const QVector<reportpdf::Word> parole = reportpdf::pdfWords(file);
        EXPECT_EQ(reportpdf::overlappingWords(parole), QStringList());
        EXPECT_EQ(reportpdf::wordsOutside(parole, 10), QStringList());
        const qsizetype i = c.colonna.isEmpty() ? f.ColonneNomi().indexOf(s("Prezzo")) + 1
                                                : f.ColonneNomi().indexOf(c.colonna);
        ASSERT_GT(i, 0);
        const report::ColumnBox box = f.Colonne().at(std::size_t(i));
        const double da = c.margine * 72 / 25.4 + box.Left * reportpdf::POINTS_PER_UNIT;
        const double a = da + box.Width * reportpdf::POINTS_PER_UNIT;
        // The words of the discounted line (wrapped below it) and of the long title.
        const auto atlante = std::find_if(parole.begin(), parole.end(),
                                          [](const reportpdf::Word &w) { return w.text == s("Atlante"); });
        ASSERT_NE(atlante, parole.end());
        for (const QString &parola : c.parole) {
            bool trovata = false;
            for (const reportpdf::Word &w : parole)
                if (w.text == parola && w.yMin >= atlante->yMin - 1 && w.yMin < atlante->yMin + 60) {
                    trovata = true;
                    EXPECT_GE(w.xMin, da - 0.5) << qPrintable(parola);
                    EXPECT_LE(w.xMax, a + 0.5) << qPrintable(parola);
                }
            EXPECT_TRUE(trovata) << qPrintable(parola);
        }
    }
}

TEST_P(StampaDifferita, ImportiInLireFinoAl2001)
{
    for (const auto &[data, atteso, escluso] : {std::tuple{QDate(2001, 12, 31), "2.222", "2.222,10"},
                                                std::tuple{QDate(2002, 1, 1), "2.222,10", "2.222,100"}}) {
        SCOPED_TRACE(data.toString().toStdString());
        esegui(s("DELETE FROM TB_ARTICOLO"));
        esegui(s("DELETE FROM TB_UNITAMISURA WHERE CODICE = 90"));
        const int doc = differitaVarianti(data, false);
        TFRM_STAMPA004 f;
        f.COD_DOCUMENTO_STAMPA = doc;
        const QString file = m_cartella.filePath(s("lire.pdf"));
        ASSERT_TRUE(f.ExportPdf(file));
        const QStringList atlante = righeCon(reportpdf::pdfText(file), s("Atlante àncora"));
        ASSERT_EQ(atlante.size(), 1);
        EXPECT_TRUE(atlante[0].endsWith(s(atteso))) << qPrintable(atlante[0]);
        EXPECT_FALSE(atlante[0].endsWith(s(escluso)));
    }
}

// The deferred invoice reads itself and each delivery note it bills once through the store,
// and runs as many statements for many lines as for a few.
TEST_P(StampaDifferita, IlDocumentoSiLeggeUnaVolta)
{
    const auto conta = [&](int righe, const QString &numero) {
        soldi::Testata n;
        n.tipo = 3;
        n.numero = numero;
        QList<fe::Linea> linee;
        for (int i = 0; i < righe; ++i)
            linee << fe::Linea{s("Riga %1").arg(i), 10.0 + i, 1, 1, 22};
        const int ddt = documentoFE(n, linee, false);
        soldi::Testata f;
        f.tipo = 5;
        f.pagamento = 1;
        f.numero = numero;
        const int doc = documento(f);
        collega(doc, {ddt});
        return stampe::contaIstruzioni([&] {
            TFRM_STAMPA004 stampa;
            stampa.COD_DOCUMENTO_STAMPA = doc;
            EXPECT_TRUE(stampa.ExportPdf(m_cartella.filePath(s("conta.pdf"))));
        });
    };
    const stampe::Istruzioni a = conta(2, s("71")), b = conta(30, s("72"));
    EXPECT_EQ(a.testate, 2); // the invoice and its delivery note
    EXPECT_EQ(a.righe, 2);
    EXPECT_EQ(b.testate, 2);
    EXPECT_EQ(b.righe, 2);
    EXPECT_EQ(b.tutte, a.tutte);
}

INSTANTIATE_TEST_SUITE_P(Backend, StampaDifferita, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
