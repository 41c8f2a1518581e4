// The deferred-invoice print-out read back from its PDF: the lines of each billed delivery note
// under its heading, an order linked by mistake left out, and the totals equal to the electronic
// invoice's for the same document (summary taxable, VAT and document total); the dispatcher prints
// it.

#include "einvoice_fixture.h"
#include "output/forms/invoice_print.h"
#include "output/forms/print_dispatch.h"
#include "platform/report/report_pdf.h"

#include "support/test_main_forms.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{

using fe::s;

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
    // The sums of the e-invoice's VAT summary and its document total.
    static std::tuple<double, double, double> totaliFile(const QByteArray &xml)
    {
        const QString t = QString::fromUtf8(xml);
        const auto somma = [&t](const char *tag) {
            double v = 0;
            const QRegularExpression re(s("<%1>([-0-9.]+)</%1>").arg(QLatin1String(tag)));
            for (auto m = re.globalMatch(t); m.hasNext();)
                v += m.next().captured(1).toDouble();
            return v;
        };
        return {somma("ImponibileImporto"), somma("Imposta"), somma("ImportoTotaleDocumento")};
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

        // The printed totals are the e-invoice's, to the cent.
        const stampa::PiedeFattura &p = f.Piede();
        const auto [imponibile, iva, totale] = totaliFile(genera(doc));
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

INSTANTIATE_TEST_SUITE_P(Backend, StampaDifferita, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
