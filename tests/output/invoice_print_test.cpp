// The invoice and fee-note print-outs read back from their PDF on every backend: every line once,
// page numbers, Italian money and dates, the totals on the last page only and equal to the
// document computations' figures, nothing over the footer or out of its column, fonts embedded;
// the fee note's fees, general expenses, contribution and withholding; the installation variants
// that change figures or columns.

#include "print_fixture.h"

#include "output/forms/invoice_print.h"
#include "support/test_main_forms.h"

namespace
{

using stampe::s;
using namespace reportpdf;

class StampaFattura : public stampe::ArchivioStampe
{
  protected:
    QStringList stampa(int doc, bool parcella = false, TFRM_STAMPA001 *modulo = nullptr)
    {
        TFRM_STAMPA001 proprio(parcella);
        TFRM_STAMPA001 &f = modulo ? *modulo : proprio;
        f.COD_DOCUMENTO_STAMPA = doc;
        EXPECT_TRUE(f.ExportPdf(pdf(s("fattura.pdf"))));
        return pdfPages(pdf(s("fattura.pdf")));
    }
    static double mmPunti(double mm) { return mm * 72 / 25.4; }
};

TEST_P(StampaFattura, TrePagineConTotaliDelDocumentoSoloSullUltima)
{
    const int doc = fattura();
    scheda(doc, {{500, true}, {600, false}, {771.5, false}});
    TFRM_STAMPA001 f;
    const QStringList pagine = stampa(doc, false, &f);
    ASSERT_EQ(pagine.size(), 3);
    const QString tutto = pagine.join(QLatin1Char('\f'));

    // Every line once, in order, on the pages.
    qsizetype dove = 0;
    for (int i = 1; i <= 70; ++i) {
        if (i == 2 || i == 5)
            continue;
        const QString titolo = s("Titolo %1 di prova").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(tutto.count(titolo), 1) << qPrintable(titolo);
        EXPECT_GT(tutto.indexOf(titolo), dove) << qPrintable(titolo);
        dove = tutto.indexOf(titolo);
    }
    EXPECT_EQ(tutto.count(s("Enciclopedia dell'Arte")), 1);
    EXPECT_TRUE(righeCon(tutto, s("Enciclopedia")).value(0).endsWith(s("2,00 PZ 1.234,50 Iva 22% 2.469,00")));
    EXPECT_EQ(tutto.count(s("Copia con dedica dell'autore")), 1);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(pagine[p - 1].contains(s("Pag. %1").arg(p)));
        EXPECT_TRUE(pagine[p - 1].contains(s("N. 27/2025 del 15/01/2025")));
        EXPECT_TRUE(pagine[p - 1].contains(s("Libreria Àncora di Niccolò Pietà")));
        EXPECT_TRUE(pagine[p - 1].contains(s("Scuola Media Statale «Giosuè Carducci»")));
    }

    // Totals: the document computations' figures, on the last page only.
    const auto [imponibile, iva] = riepilogo(doc);
    const stampa::PiedeFattura &piede = f.Piede();
    EXPECT_NEAR(piede.totaleImponibile, imponibile, 0.005);
    EXPECT_NEAR(piede.totaleIva, iva, 0.005);
    EXPECT_NEAR(piede.totaleDocumento, imponibile + iva, 0.005);
    for (const QString &cifra : {piede.imponibile, piede.iva, piede.totale}) {
        EXPECT_FALSE(pagine[0].contains(cifra)) << qPrintable(cifra);
        EXPECT_FALSE(pagine[1].contains(cifra)) << qPrintable(cifra);
        EXPECT_TRUE(pagine[2].contains(cifra)) << qPrintable(cifra);
    }
    // Transport entered with VAT: 10,00 taxable under its own code; sundry costs at 22 %.
    EXPECT_TRUE(tutto.contains(s("12,20")));
    EXPECT_TRUE(righeCon(pagine[2], s("Spese di imballo")).value(0).contains(s("5,00 + Iva Iva 22% spese")));
    ASSERT_EQ(piede.righeIva.size(), 3);
    EXPECT_EQ(piede.righeIva[2].descrizione, s("Iva 22% spese"));
    EXPECT_EQ(piede.righeIva[2].iva, s("1,10"));
    // The running quantity of the lines placed so far, on each page; all of it on the last.
    double quantita = 0;
    for (int i = 1; i <= 70; ++i)
        quantita += i == 2 ? 2 : 1 + i % 3;
    EXPECT_TRUE(righeCon(pagine[2], s("Q.tà complessiva")).value(0).endsWith(QString::number(quantita)));
    // Three due dates: two on the first line, the third on the second.
    EXPECT_TRUE(tutto.contains(s("(28/02/2025 : 500,00 € Pagato); (28/03/2025 : 600,00 € ______ )")));
    EXPECT_TRUE(tutto.contains(s("(28/04/2025 : 771,50 € ______ )")));
    EXPECT_TRUE(tutto.contains(s("Trasporti Celeri Perù s.r.l. Tel. 06 1234")));

    // Nothing over another word, nothing out of the margins; the long title and the largest amount
    // within their columns; every font embedded, a bold one for the note.
    const QVector<Word> parole = pdfWords(pdf(s("fattura.pdf")));
    EXPECT_EQ(overlappingWords(parole), QStringList());
    EXPECT_EQ(wordsOutside(parole, 10), QStringList());
    const auto colonna = [&](const QString &nome) {
        const report::ColumnBox c = f.Colonne().at(f.ColonneNomi().indexOf(nome));
        return std::pair{mmPunti(10) + c.Left * POINTS_PER_UNIT,
                         mmPunti(10) + (c.Left + c.Width) * POINTS_PER_UNIT};
    };
    const auto [descrDa, descrA] = colonna(s("Descrizione"));
    int paroleTitolo = 0;
    for (const Word &w : parole)
        if (stampe::kTitoloLungo.contains(w.text) && w.text.size() > 4) {
            ++paroleTitolo;
            EXPECT_GE(w.xMin, descrDa - 0.5) << qPrintable(w.text);
            EXPECT_LE(w.xMax, descrA + 0.5) << qPrintable(w.text);
        }
    EXPECT_GT(paroleTitolo, 10);
    const auto [impDa, impA] = colonna(s("Importo"));
    bool trovato = false;
    for (const Word &w : parole)
        if (w.text == s("2.469,00")) {
            trovato = true;
            EXPECT_GE(w.xMin, impDa - 0.5);
            EXPECT_LE(w.xMax, impA + 0.5);
        }
    EXPECT_TRUE(trovato);
    const QString fonts = run(s("pdffonts"), {pdf(s("fattura.pdf"))});
    for (const QString &riga : fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2)) {
        const QStringList colonne = riga.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(colonne.value(colonne.size() - 5), s("yes")) << qPrintable(riga); // embedded
    }
    EXPECT_TRUE(fonts.contains(s("Bold"))) << qPrintable(fonts);
}

TEST_P(StampaFattura, DocumentoSenzaRigheStampaITotali)
{
    soldi::Testata t;
    t.trasporto = 100;
    t.ivaTrasporto = 1;
    const int doc = documento(t);
    TFRM_STAMPA001 f;
    const QStringList pagine = stampa(doc, false, &f);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(s("100,00 + Iva Iva 22%")));
    EXPECT_TRUE(righeCon(pagine[0], s("TOTALE FATTURA (€)")).value(0).endsWith(s("122,00")));
    EXPECT_NEAR(f.Piede().totaleDocumento, riepilogo(doc).first + riepilogo(doc).second, 0.005);
}

TEST_P(StampaFattura, TitoliRigheEDettaglioIva)
{
    // Type 1 with INFORMAZIONE 1; a return of type 3; a gift; a price of 0; a document VAT code; five
    // VAT codes of which four print; the first row "(Nessuno)" left out but counted.
    esegui(s("UPDATE TB_TIPIDOC SET INFORMAZIONE = 1 WHERE CODICE = 1"));
    soldi::Testata t;
    t.varie = 50;
    t.varieDescrizione = s("RIVALSA");
    const int doc = documento(t, {{.prezzo = 0, .qta = 1, .codiceIva = 0, .aliquota = 0},
                                  {.prezzo = 10, .qta = 1, .codiceIva = 1, .omaggio = true},
                                  {.prezzo = 100, .codiceIva = 2, .aliquota = 10},
                                  {.prezzo = 100, .codiceIva = 4, .aliquota = 4},
                                  {.prezzo = 100, .codiceIva = 5, .aliquota = 0}});
    TFRM_STAMPA001 f;
    QString testo = stampa(doc, false, &f).join(QString());
    EXPECT_TRUE(testo.contains(s("Fattura Immediata/Accompagnatoria")));
    EXPECT_TRUE(testo.contains(s("(OMAGGIO)")));
    // Code 0 ("(Nessuno)") first, not printed; 22 % of the gift, 10 %, 4 %, exempt; RIVALSA under 0.
    ASSERT_EQ(f.Piede().righeIva.size(), 4);
    EXPECT_EQ(f.Piede().righeIva[0].descrizione, QString());
    EXPECT_EQ(f.Piede().righeIva[2].descrizione, s("Iva 10%"));
    EXPECT_NEAR(f.Piede().totaleImponibile, 350, 0.005);           // the fifth code counts too
    EXPECT_NEAR(f.Piede().totaleDocumento, 350 + 10 + 2.2, 0.005); // books: VAT paid by the publisher
    EXPECT_TRUE(righeCon(testo, s("RIVALSA")).value(0).contains(s("50,00")));

    // A document-level VAT code moves every line under it; the lines keep their own. The gift's
    // value, now at 10 %, is taken off by the gifts' row.
    esegui(s("UPDATE TB_DOCUMENTI SET CODICE_IVA = 2, SP_VARIE = 0 WHERE CODICE = ?"), {doc});
    testo = stampa(doc, false, &f).join(QString());
    ASSERT_EQ(f.Piede().righeIva.size(), 2);
    EXPECT_EQ(f.Piede().righeIva[0].descrizione, s("Iva 10%"));
    EXPECT_EQ(f.Piede().righeIva[1].descrizione, s("Omaggi"));
    EXPECT_TRUE(f.Piede().righeIva[1].imponibile.contains(s("-10,00")));
    EXPECT_NEAR(f.Piede().totaleImponibile, 300, 0.005);
    EXPECT_NEAR(f.Piede().totaleDocumento, 300 + 31, 0.005);
    EXPECT_TRUE(testo.contains(s("editoria")));

    // A return of type 3 on this form.
    esegui(s("UPDATE TB_DOCUMENTI SET COD_TIPO = 3, RESA = 1 WHERE CODICE = ?"), {doc});
    testo = stampa(doc, false, &f).join(QString());
    EXPECT_TRUE(testo.contains(s("Resa")));
    EXPECT_TRUE(testo.contains(s("TOTALE (€)")));
}

TEST_P(StampaFattura, VariantiDiInstallazione)
{
    soldi::Testata t;
    t.incasso = 10;
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO) VALUES (801, 'Quaderno', 'Q-801')"));
    const int doc = documento(t, {{.prezzo = 100, .qta = 3, .articolo = 801},
                                  {.prezzo = 50, .qta = 1, .sc1 = 20, .articolo = 801}});
    esegui(s("UPDATE TB_MOVIMENTO SET CAUZIONE = 1, QTA_TARA = 1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"),
           {doc});
    scheda(doc, {{100, false}}, 20, 30);
    const struct {
        int zupcod;
        double totale;
        bool codice, sconto;
        const char *riga;
    } casi[] = {
        {1000, 100 * 3 * 1.22 + 40 * 1.22 + 12.2, true, true, "R.A."},
        {1101, 100 * 3 * 1.22 + 40 * 1.22 + 12.2 - 30, true, true, "R.A. del 20% : -30"},
        // collection costs without VAT, charged as the card charges them
        {1065, 100 * 3 * 1.22 + 40 * 1.22 + 10, true, true, "Spese d'incasso 10,00"},
        {1035, 100 * 2 * 1.22 + 40 * 1.22 + 12.2, false, true, "R.A."}, // net of the deposit
        {1113, 100 * 3 * 1.22 + 40 * 1.22 + 12.2, false, false, "R.A."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        TFRM_STAMPA001 f;
        const QString testo = stampa(doc, false, &f).join(QString());
        EXPECT_NEAR(f.Piede().totaleDocumento, c.totale, 0.005);
        EXPECT_EQ(f.ColonneNomi().contains(s("Codice")), c.codice);
        EXPECT_EQ(f.ColonneNomi().contains(s("Sc%")), c.sconto);
        EXPECT_EQ(testo.simplified().contains(s(c.riga)), c.zupcod == 1101 || c.zupcod == 1065)
            << qPrintable(testo);
    }
}

TEST_P(StampaFattura, ParcellaConSpeseGeneraliContributoERitenuta)
{
    soldi::Testata t;
    t.tipo = 91;
    t.flag01 = 1;
    t.flag01Valore = 15;
    t.flag02 = 1;
    t.flag02Valore = 4;
    const int doc = documento(t, {{.prezzo = 1000, .qta = 1}});
    TFRM_STAMPA001 f(true);
    QString testo = stampa(doc, true, &f).join(QString());
    EXPECT_TRUE(testo.contains(s("RA :")));
    EXPECT_EQ(f.Piede().speseGenerali, s("150,00"));
    EXPECT_EQ(f.Piede().contributo, s("46,00"));
    EXPECT_EQ(f.Piede().imponibile, s("1.196,00"));
    EXPECT_EQ(f.Piede().iva, s("263,12"));
    EXPECT_EQ(f.Piede().totaleComplessivo, s("1.459,12"));
    EXPECT_EQ(f.Piede().totale, s("1.459,12"));
    EXPECT_TRUE(righeCon(testo, s("TOTALE DOCUMENTO s.e.o.")).value(0).endsWith(s("1.459,12")));
    EXPECT_TRUE(testo.contains(s("Spese generali es art. 13 (15% su onorari)")));
    EXPECT_TRUE(testo.contains(s("Contributo 4% cassa di appartenenza :")));
    EXPECT_FALSE(testo.contains(s("Codice")));
    EXPECT_TRUE(testo.contains(s("Mod. U_STAMPA009.")));

    scheda(doc, {{1259.12, false}}, 20, 200);
    testo = stampa(doc, true, &f).join(QString());
    EXPECT_EQ(f.Piede().totale, s("1.259,12"));
    EXPECT_TRUE(testo.contains(s("A dedurre ritenuta d'acconto del 20% :")));

    // A category-9 line priced 100: general expenses on the fees less it; the VAT at each rate.
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, REPARTO) VALUES (9, 'Anticipazioni', 9)"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CATEGORIA) VALUES (900, 'Bolli', 9)"));
    riga(doc, {.prezzo = 100, .qta = 1, .codiceIva = 2, .aliquota = 10, .articolo = 900});
    stampa(doc, true, &f);
    EXPECT_EQ(f.Piede().speseGenerali, s("150,00"));
    EXPECT_NEAR(f.Piede().totaleIva, 220 + 10 + (150 + 50) * 0.22, 0.005);
}

// The fee note prints the figures the card holds: collection costs charged (it left them out), and
// in 1005 a line billing its quantity less the remaining one (6 of 10 at 100,00); the fees are the
// taxable besides general expenses, as transport before.
TEST_P(StampaFattura, ParcellaConLeCifreDellaScheda)
{
    IMPOSTAZIONI.ZUPCOD = 1005;
    soldi::Testata t;
    t.tipo = 91;
    t.flag01 = 1;
    t.flag01Valore = 15;
    t.incasso = 2;
    const int doc = documento(t, {{.prezzo = 100, .qta = 10, .qtaRimasta = 4}});
    TFRM_STAMPA001 f(true);
    const QString testo = stampa(doc, true, &f).join(QString());
    const auto [imponibile, iva] = riepilogo(doc);
    EXPECT_NEAR(imponibile, 692, 0.005);
    EXPECT_NEAR(iva, 152.24, 0.005);
    EXPECT_EQ(f.Piede().onorari, s("602,00"));
    EXPECT_EQ(f.Piede().speseGenerali, s("90,00"));
    EXPECT_EQ(f.Piede().imponibile, s("692,00"));
    EXPECT_EQ(f.Piede().iva, s("152,24"));
    EXPECT_EQ(f.Piede().totale, s("844,24"));
    EXPECT_TRUE(righeCon(testo, s("TOTALE DOCUMENTO s.e.o.")).value(0).endsWith(s("844,24")));
}

// The invoice and the fee note read their document once through the store, header and lines one
// statement each, and run as many statements for many lines as for a few.
TEST_P(StampaFattura, IlDocumentoSiLeggeUnaVolta)
{
    const int poche = fattura(3), molte = fattura(40);
    for (const bool parcella : {false, true}) {
        for (const int doc : {poche, molte})
            scheda(doc, {{100, false}});
        const auto conta = [&](int doc) { return stampe::contaIstruzioni([&] { stampa(doc, parcella); }); };
        const stampe::Istruzioni a = conta(poche), b = conta(molte);
        EXPECT_EQ(a.testate, 1) << "parcella " << parcella;
        EXPECT_EQ(a.righe, 1) << "parcella " << parcella;
        EXPECT_EQ(b.testate, 1) << "parcella " << parcella;
        EXPECT_EQ(b.righe, 1) << "parcella " << parcella;
        EXPECT_EQ(b.tutte, a.tutte) << "parcella " << parcella;
        esegui(s("DELETE FROM TB_SCADENZIARIO"));
        esegui(s("DELETE FROM TB_SCHEDARIO"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, StampaFattura, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
