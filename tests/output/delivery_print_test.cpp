// The delivery-note and packing-list print-outs read back from their PDF on every backend: every
// line once with quantity, unit and amount, page numbers, the running quantity, the document's
// totals after the last line as the document computations give them, nothing over another word or
// out of its column; returns, gifts and the destination; valued or not by installation; the
// packing list's barcode (zbarimg), courier labels and shipping costs with VAT.

#include "print_fixture.h"

#include "output/forms/delivery_print.h"
#include "platform/report/format.h"
#include "support/test_main_forms.h"

namespace
{

using stampe::s;
using namespace reportpdf;

class StampaDdt : public stampe::ArchivioStampe
{
  protected:
    // Sets the document code before exporting, then returns the text read back from the PDF, one
    // string per page; a failed export is recorded as a failure, but the pages are still read.
    QStringList stampa(int doc, TFRM_STAMPA002 &f, const QString &nome = QStringLiteral("ddt.pdf"))
    {
        f.COD_DOCUMENTO_STAMPA = doc;
        EXPECT_TRUE(f.ExportPdf(pdf(nome)));
        return pdfPages(pdf(nome));
    }
    // Turns the fixture's invoice of that many lines into a delivery note (type 3) with carrier 1,
    // 4 parcels, 12.5 of weight and the reason "Vendita", and sets collection and sundry costs to
    // zero.
    int ddt(int righe = 70)
    {
        const int doc = fattura(righe);
        esegui(s("UPDATE TB_DOCUMENTI SET COD_TIPO = 3, MEZZO_VETTORE = 1, N_COLLI = 4, PESO = 12.5, "
                 "CAUS_TRASP = 'Vendita', SP_INCASSO = 0, SP_VARIE = 0 WHERE CODICE = ?"),
               {doc});
        return doc;
    }
    // 72 points per inch over 25.4 mm per inch: 10 mm gives about 28.35 points, the page margin
    // added to the column boxes below.
    static double mmPunti(double mm) { return mm * 72 / 25.4; }
};

TEST_P(StampaDdt, TrePagineConQuantitaETotaliDelDocumento)
{
    // "S" asks for the totals block after the last line, which the checks on the third page read.
    IMPOSTAZIONI.DDT_STAMPA_TOT = s("S");
    const int n = 110;
    const int doc = ddt(n);
    TFRM_STAMPA002 f;
    const QStringList pagine = stampa(doc, f);
    ASSERT_EQ(pagine.size(), 3);
    const QString tutto = pagine.join(QLatin1Char('\f'));
    for (int i = 1; i <= n; ++i) {
        if (i == 2 || i == 5)
            continue;
        EXPECT_EQ(tutto.count(s("Titolo %1 di prova ").arg(i, 2, 10, QLatin1Char('0'))), 1) << i;
    }
    EXPECT_TRUE(righeCon(tutto, s("Enciclopedia")).value(0).startsWith(s("2 PZ Enciclopedia")));
    EXPECT_TRUE(righeCon(tutto, s("Enciclopedia")).value(0).endsWith(s("1.234,50 2.469,00")));
    EXPECT_TRUE(righeCon(tutto, s("Titolo 03")).value(0).endsWith(s("13,00 10 11,70")));
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(pagine[p - 1].contains(s("Pag. %1").arg(p)));
        EXPECT_TRUE(pagine[p - 1].contains(s("D.P.R. 472 del 14.08.1996")));
    }
    // The totals after the last line: the document computations' figures.
    ELENCO_UNITAMISURA unita;
    double iva = 0, imponibile = 0, totale = 0, trasporto = 0;
    // The expected figures come back through the reference arguments; only imponibile and totale
    // are compared.
    documenti::CALCOLA_TOTALI_DOCUMENTO(doc, iva, imponibile, totale, trasporto, unita);
    // The totals block belongs to the last page only, not to the middle one.
    EXPECT_FALSE(pagine[1].contains(s("IMPORTI TOTALI")));
    EXPECT_TRUE(righeCon(pagine[2], s("Imponibile :"))
                    .value(0)
                    .endsWith(report::formatNumber(imponibile, s("#,##0.00"))));
    EXPECT_TRUE(
        righeCon(pagine[2], s("Totale :")).value(0).endsWith(report::formatNumber(totale, s("#,##0.00"))));
    double quantita = 0;
    for (int i = 1; i <= n; ++i)
        quantita += i == 2 ? 2 : 1 + i % 3;
    EXPECT_TRUE(
        righeCon(pagine[2], s("QUANTITA'")).value(0).contains(report::formatNumber(quantita, s("#,##0.00"))));
    EXPECT_TRUE(tutto.contains(s("Causale del trasporto : Vendita")));
    EXPECT_TRUE(tutto.contains(s("VETTORE : Trasporti Celeri Perù s.r.l. Tel. 06 1234")));

    const QVector<Word> parole = pdfWords(pdf(s("ddt.pdf")));
    // No two words overlap, and no word falls outside the bound that wordsOutside checks with 10.
    EXPECT_EQ(overlappingWords(parole), QStringList());
    EXPECT_EQ(wordsOutside(parole, 10), QStringList());
    const report::ColumnBox c = f.Colonne().at(f.ColonneNomi().indexOf(s("Descrizione")));
    // Column boxes are in report units, so each is scaled to points and shifted by the 10 mm
    // margin.
    const double da = mmPunti(10) + c.Left * POINTS_PER_UNIT,
                 a = mmPunti(10) + (c.Left + c.Width) * POINTS_PER_UNIT;
    // Only words of the long title with more than four characters must fit the description column,
    // with half a point of slack on each side.
    for (const Word &w : parole)
        if (stampe::kTitoloLungo.contains(w.text) && w.text.size() > 4) {
            EXPECT_GE(w.xMin, da - 0.5) << qPrintable(w.text);
            EXPECT_LE(w.xMax, a + 0.5) << qPrintable(w.text);
        }
}

TEST_P(StampaDdt, ResaOmaggioEDestinazione)
{
    soldi::Testata t;
    t.tipo = 3;
    const int doc =
        documento(t, {{.prezzo = 10, .qta = 2, .omaggio = true}, {.prezzo = 20, .qta = 1, .sc3 = 10}});
    // RESA = 1 makes it a return; destination 62 is inserted next with an empty company name, so
    // its name is built from surname and first name.
    esegui(s("UPDATE TB_DOCUMENTI SET RESA = 1, COD_DESTMERCE = 62 WHERE CODICE = ?"), {doc});
    esegui(
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME, FISC_VIA, FISC_NCIV, CAP, "
          "FISC_LOCALITA, FISC_PROV) VALUES (62, 'C', '', 'Bellèzza', 'Niccolò', 'Via Verdi', '7', '40100', "
          "'Bologna', 'BO')"));
    TFRM_STAMPA002 f;
    // Pages are joined with nothing between them, so a line's text is searched across the whole
    // print.
    QString testo = stampa(doc, f).join(QString());
    EXPECT_TRUE(testo.contains(s("RESA")));
    EXPECT_TRUE(testo.contains(s("R N. 1 del 15/01/2025")));
    // The return omits the D.P.R. 472 reference that every page of an ordinary note prints.
    EXPECT_FALSE(testo.contains(s("D.P.R. 472")));
    EXPECT_TRUE(righeCon(testo, s("riga - OMAGGIO")).value(0).startsWith(s("2 PZ riga - OMAGGIO")));
    EXPECT_EQ(f.Testata().destinazione,
              QStringList({s("Bellèzza Niccolò"), QString(), s("Via Verdi, 7"), s("40100 Bologna (BO)")}));
    EXPECT_TRUE(testo.contains(s("40100 Bologna (BO)")));
    EXPECT_FALSE(testo.contains(s("IMPORTI TOTALI"))); // neither the setting nor the document asks

    // Installation 1012 shows the net price: "[OMAGGIO]" for a gift, "= net" for a discount.
    IMPOSTAZIONI.ZUPCOD = 1012;
    // Queues a yes to the question 1012 asks, so the note is valued and shows net prices.
    messaggi->answers = {true};
    testo = stampa(doc, f).join(QString());
    EXPECT_TRUE(righeCon(testo, s("[OMAGGIO]")).value(0).startsWith(s("2 PZ riga")));
    // 20,00 with the third discount of 10 nets 18,00.
    EXPECT_TRUE(righeCon(testo, s("= 18,00")).value(0).contains(s("20,00 10 = 18,00 18,00")));
}

TEST_P(StampaDdt, ValorizzatoPerInstallazione)
{
    // One line of 12,50 × 2, so 25,00 shows only when the note is valued.
    const int doc = documento(soldi::Testata{.tipo = 3}, {{.prezzo = 12.5, .qta = 2}});
    const struct {
        int zupcod;
        QList<bool> risposte;
        bool prezzi;
        const char *colonna;
    } casi[] = {
        {1000, {}, true, "Imp. unit."}, {1012, {false}, false, ""}, {1012, {true}, true, "Imp. unit."},
        {1006, {}, false, ""},          {1027, {}, true, "Prezzo"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        messaggi->messages.clear();
        // An empty list of answers means the question must not be asked at all.
        messaggi->answers = c.risposte;
        TFRM_STAMPA002 f;
        const QString testo = stampa(doc, f).join(QString());
        EXPECT_EQ(f.Valorizzato(), c.prezzi);
        EXPECT_EQ(testo.contains(s("25,00")), c.prezzi);
        EXPECT_EQ(messaggi->messages.contains(s("Vuoi stampare il ddt valorizzato ?")),
                  !c.risposte.isEmpty());
        if (c.prezzi) {
            EXPECT_TRUE(f.ColonneNomi().contains(s(c.colonna)));
        }
    }
    // The document asks for its totals.
    IMPOSTAZIONI.ZUPCOD = 1000;
    // The document's own option asks for totals even at installation 1000.
    esegui(s("UPDATE TB_DOCUMENTI SET OPZ_VALORIZZATO = 2 WHERE CODICE = ?"), {doc});
    TFRM_STAMPA002 f;
    EXPECT_TRUE(righeCon(stampa(doc, f).join(QString()), s("Totale :")).value(0).endsWith(s("30,50")));
}

TEST_P(StampaDdt, PackingListConCodiceABarreECorriere)
{
    soldi::Testata t;
    t.tipo = 16;
    t.trasporto = 10;
    t.ivaTrasporto = 1;
    // A packing list (type 16) with 100 of goods and 10 of transport under VAT code 1: 100 prints
    // as 122,00 and 10 as 12,20, for a total of 134,20.
    const int doc = documento(t, {{.prezzo = 100, .qta = 1}});
    // Two courier rows, with VABNSP 400 and 401, give two labels.
    for (int i = 0; i < 2; ++i)
        esegui(s("INSERT INTO TB_DOCUMENTI_CORRIERE (COD_DOCUMENTO, VABLNP, VABLNA, VABNRS, VABNSP, VABZNC) "
                 "VALUES "
                 "(?, 11, 22, 33, ?, 5)"),
               {doc, 400 + i});
    TFRM_STAMPA_PACKING_LIST f;
    const QString testo = stampa(doc, f, s("packing.pdf")).join(QString());
    EXPECT_TRUE(righeCon(testo, s("IMPORTO MERCE")).value(0).endsWith(s("122,00")));
    EXPECT_TRUE(righeCon(testo, s("SPESE DI SPEDIZIONE")).value(0).endsWith(s("12,20"))); // with its VAT
    EXPECT_TRUE(righeCon(testo, s("TOTALE DOCUMENTO")).value(0).endsWith(s("134,20")));
    // Each label is the document code padded to seven digits, then the courier fields joined by
    // dots with VABNSP padded to seven: document 42 gives "0000042:11.22.33.0000400.5".
    EXPECT_TRUE(testo.contains(s("%1:11.22.33.0000400.5").arg(doc, 7, 10, QLatin1Char('0'))));
    EXPECT_TRUE(testo.contains(s("%1:11.22.33.0000401.5").arg(doc, 7, 10, QLatin1Char('0'))));

    // Renders page 1 at 300 dpi to packing.png (-singlefile drops the page suffix) for zbarimg to
    // decode.
    QProcess::execute(s("pdftoppm"), {s("-r"), s("300"), s("-png"), s("-f"), s("1"), s("-singlefile"),
                                      pdf(s("packing.pdf")), pdf(s("packing"))});
    const QString letto = run(s("zbarimg"), {s("-q"), pdf(s("packing.png"))}).trimmed();
    const QString codice = s("%1").arg(doc, 7, 10, QLatin1Char('0'));
    // startsWith is used because the decoded EAN-8 is the seven-digit code followed by its check
    // digit.
    EXPECT_TRUE(letto.startsWith(s("EAN-8:") + codice)) << qPrintable(letto);

    // A code of eight digits has no EAN-8: no barcode.
    esegui(s("UPDATE TB_DOCUMENTI SET CODICE = 12345678 WHERE CODICE = ?"), {doc});
    esegui(s("UPDATE TB_MOVIMENTO SET COD_DOCUMENTO = 12345678 WHERE COD_DOCUMENTO = ?"), {doc});
    stampa(12345678, f, s("packing.pdf"));
    QProcess::execute(s("pdftoppm"), {s("-r"), s("300"), s("-png"), s("-f"), s("1"), s("-singlefile"),
                                      pdf(s("packing.pdf")), pdf(s("packing"))});
    EXPECT_EQ(run(s("zbarimg"), {s("-q"), pdf(s("packing.png"))}).trimmed(), QString());
}

// The delivery note with its totals and the packing list read their document once through the
// store, header and lines one statement each, and run as many statements for many lines as for a
// few.
TEST_P(StampaDdt, IlDocumentoSiLeggeUnaVolta)
{
    // Totals are asked for, so their path is counted as well.
    IMPOSTAZIONI.DDT_STAMPA_TOT = s("S");
    const int poche = ddt(3), molte = ddt(40);
    for (const bool packing : {false, true}) {
        const auto conta = [&](int doc) {
            return stampe::contaIstruzioni([&] {
                // true builds the packing-list variant of the same form.
                TFRM_STAMPA002 f(packing);
                stampa(doc, f);
            });
        };
        const stampe::Istruzioni a = conta(poche), b = conta(molte);
        // One header read and one lines read, whatever the line count, and the same statement
        // total for 3 and for 40 lines.
        EXPECT_EQ(a.testate, 1) << "packing " << packing;
        EXPECT_EQ(a.righe, 1) << "packing " << packing;
        EXPECT_EQ(b.testate, 1) << "packing " << packing;
        EXPECT_EQ(b.righe, 1) << "packing " << packing;
        EXPECT_EQ(b.tutte, a.tutte) << "packing " << packing;
    }
}

// Each test runs once per available database backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, StampaDdt, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
