// The article situation against a fixture with documents of every kind: each page selects its
// lines, and the totals match a hand computation; account mode with goods destinations; the
// print-out read back with pdftotext.

#include "articles_fixture.h"
#include "masterdata/article_situation.h"
#include "masterdata/forms/article_situation.h"

#include "platform/report/report_pdf.h"
#include "support/document_builder.h"
#include "support/test_main_forms.h"

#include <QLabel>
#include <QTabWidget>

using masterdata_test::Archivio;

namespace
{

// A whole calendar month, so the printed title reads "mese di Marzo 2024" rather than a date
// range.
const QDate kDal(2024, 3, 1);
const QDate kAl(2024, 3, 31);

class Situazione : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam(), 1006); // 1006 fills "Altri documenti di scarico"
        // Accounts 1, 2, 4 and 5 are customers ('C') and 3 is a supplier ('F'). Account 5 is a
        // goods destination of 4. Article 7 has volume 2 and article 8 has none.
        for (const char *s :
             {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME) VALUES (1, 'C', '', "
              "'ROSSI', 'MARIO')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (2, 'C', 'SCUOLA SRL')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (3, 'F', 'DISTRIBUTORE SPA')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (4, 'C', 'SEDE CENTRALE')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (5, 'C', 'FILIALE NORD')",
              "INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE, COD_SECONDARIA) VALUES (4, 5)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, L_VOLUME) VALUES (7, 'ANTOLOGIA', "
              "'ANT1', 2)",
              "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (8, 'ATLANTE')",
              "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'LIBRERIA UNO')"})
            a->esegui(QString::fromUtf8(s));
        // COD_SINT is the first two letters in capitals. For example, "Scontrino" gives "SC", as
        // in "SC 3.03/03/2024", and "DDT" gives "DD", as in "(DD 2.02/03/2024)".
        const QList<QPair<int, const char *>> tipi = {{1, "Fattura"},   {2, "Fattura accompagnatoria"},
                                                      {3, "DDT"},       {4, "Nota credito"},
                                                      {6, "Scontrino"}, {7, "Omaggio"},
                                                      {10, "Ordine"},   {21, "Reso"},
                                                      {26, "Lotto"},    {31, "Vendita"},
                                                      {33, "Rientro"}};
        for (const auto &t : tipi)
            a->esegui(
                QStringLiteral("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (:C, :D, :S)"),
                {{QStringLiteral("C"), t.first},
                 {QStringLiteral("D"), QString::fromUtf8(t.second)},
                 {QStringLiteral("S"), QString::fromUtf8(t.second).left(2).toUpper()}});

        // Sale page: 7 copies, 18 + 51.30 + 5 + 4 = 78.30
        doc(1, 1, 2, QDate(2024, 3, 1));
        riga(1, 7, "S", 2, 10, 10); // 9 net, 18
        doc(2, 3, 1, QDate(2024, 3, 2));
        // Discounts are applied one after another: 20 × 0.90 × 0.95 = 17.10, then × 3 copies =
        // 51.30.
        riga(2, 7, "S", 3, 20, 10, 5);          // 17.10 net, 51.30
        // pagato = 1 marks invoice 9 as paid. The TB_DIFFERITI row ties it to DDT 2, so the sale
        // page shows DDT 2 under the invoice's label but at DDT 2's date.
        doc(9, 1, 1, QDate(2024, 3, 20), 0, 1); // the paid invoice that took DDT 2 over
        a->esegui(QStringLiteral("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT) VALUES (9, 2)"));
        doc(3, 6, 2, QDate(2024, 3, 3));
        riga(3, 7, "S", 1, 5); // 5
        doc(4, 6, 2, QDate(2024, 3, 4));
        // A "V" line is not counted as a sale. It appears only on the other-unloading page, at 4 ×
        // 5 = 20.
        riga(4, 7, "V", 4, 5); // other unloading only: 20
        doc(6, 1, 2, QDate(2024, 2, 28));
        // Dated 28/02, the day before kDal. The print-out check for "del 28/02/2024" relies on its
        // absence.
        riga(6, 7, "S", 100, 1); // outside the period
        doc(7, 21, 2, QDate(2024, 3, 7), 0, 0, 50);
        riga(7, 7, "S", 1, 8); // document discount 50%: 4; other unloading 8
        // Load page: 20 copies, 10 + 96 + 20 + 60 + 12 + 3 = 201, 3 parcels
        doc(8, 4, 1, QDate(2024, 3, 8));
        riga(8, 7, "C", 1, 10);
        doc(10, 3, 3, QDate(2024, 3, 10));
        riga(10, 7, "C", 10, 12, 20, 0, 2); // 9.60 net, 96
        // resa = 1 on a customer's DDT with an "S" line puts it on the load page as "Resa : [C]
        // DDT n° 5", for 1 × 20 = 20.
        doc(5, 3, 1, QDate(2024, 3, 5), 1);
        riga(5, 7, "S", 1, 20); // a customer's return
        doc(11, 1, 3, QDate(2024, 3, 11));
        riga(11, 7, "C", 5, 12, 0, 0, 1);
        // Kind 26 with quadratura 11, for 2 × 6 = 12. Kind 33 below adds 1 × 3 = 3.
        doc(12, 26, 3, QDate(2024, 3, 12), 0, 0, 0, 11);
        riga(12, 7, "C", 2, 6);
        doc(13, 33, 2, QDate(2024, 3, 13));
        riga(13, 7, "C", 1, 3);
        // Supplier returns: 3 copies, 24 + 12 = 36
        doc(14, 4, 3, QDate(2024, 3, 14));
        riga(14, 7, "S", 2, 12);
        // A supplier's DDT with resa = 1, listed as "RESA n° 15". Credit note 14 adds 2 × 12 = 24,
        // making 36 in all.
        doc(15, 3, 3, QDate(2024, 3, 15), 1);
        riga(15, 7, "S", 1, 12);
        // Other unloading: also kind 7 at price 0
        doc(16, 7, 1, QDate(2024, 3, 16));
        // The kind 7 line counts one copy at amount 0 on the other-unloading page.
        riga(16, 7, "S", 1, 0);
        // Orders, any date: 30 open copies
        doc(17, 10, 3, QDate(2024, 1, 10));
        // Dated January, outside the period. The orders page takes no dates, so this line still
        // counts.
        riga(17, 7, "O", 30, 12);
        riga(17, 7, "O", 5, 12, 0, 0, 0, 1); // line closed
        doc(18, 10, 3, QDate(2024, 1, 11), 0, 0, 0, 11);
        riga(18, 7, "O", 9, 12); // order closed
        // Counter sales: 05/03 3 copies 30, 06/03 1 copy 9; April outside
        dettaglio(QDate(2024, 3, 5), 1, 10);
        // Two sales on 05/03 (1 × 10 + 2 × 10 = 30) become one page row of 3 copies. Together with
        // 06/03's 9 that makes 39 for 4 copies. The April sale is outside the period.
        dettaglio(QDate(2024, 3, 5), 2, 10);
        dettaglio(QDate(2024, 3, 6), 1, 9);
        dettaglio(QDate(2024, 4, 1), 5, 9);
        // Account mode: the destination's sale, and one on the principal itself
        doc(19, 1, 5, QDate(2024, 3, 19));
        riga(19, 8, "S", 1, 7);
        doc(20, 1, 4, QDate(2024, 3, 20));
        // Account 4's own sale of 70 must not show in account mode for account 4. Only the sale of
        // 7 on its destination, account 5, must.
        riga(20, 8, "S", 1, 70);
    }

    // Writes only the header, with codice as both the document code and its number. Lines are
    // added separately with riga. resa and pagato are taken as on when non-zero.
    void doc(int codice, int tipo, int conto, const QDate &data, int resa = 0, int pagato = 0,
             double sconto = 0, int quadratura = 0)
    {
        provadoc::Testata t;
        t.tipo = tipo;
        t.anagrafica = conto;
        t.data = data;
        t.numero = QString::number(codice);
        t.sconto = sconto;
        t.resa = resa != 0;
        t.pagato = pagato != 0;
        t.quadratura = quadratura;
        provadoc::scriviDocumento(a->db(), t, {}, codice);
    }
    // Every line gets VAT 22, SC3 0 and delivery date 01/09/2024, which is the date the orders
    // page shows. stato set to 1 closes the line.
    void riga(int documento, int articolo, const char *tipo, double qta, double prezzo, double sc1 = 0,
              double sc2 = 0, int colli = 0, int stato = 0)
    {
        a->esegui(
            QStringLiteral(
                "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, SC1, "
                "SC2, SC3, IVA, CODICE_IVA, IVAINCLUSA, OMAGGIO, SC1_LORDO, COD_MONETA, N_COLLI, STATO, "
                "DATA_CONSEGNA) VALUES (:D, :A, :DE, :T, :Q, :P, :S1, :S2, 0, 22, 1, 0, 0, 0, 1, :C, :ST, "
                ":DC)"),
            {{QStringLiteral("D"), documento},
             {QStringLiteral("A"), articolo},
             {QStringLiteral("DE"), articolo == 7 ? QStringLiteral("ANTOLOGIA") : QStringLiteral("ATLANTE")},
             {QStringLiteral("T"), QString::fromLatin1(tipo)},
             {QStringLiteral("Q"), qta},
             {QStringLiteral("P"), prezzo},
             {QStringLiteral("S1"), sc1},
             {QStringLiteral("S2"), sc2},
             {QStringLiteral("C"), colli},
             {QStringLiteral("ST"), stato},
             {QStringLiteral("DC"), QDate(2024, 9, 1)}});
    }
    // Each counter sale of article 7 takes the next code from vendite: 1, 2, 3, 4.
    void dettaglio(const QDate &d, double qta, double prezzo)
    {
        a->esegui(QStringLiteral("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, DATA, QTA, PREZZO) "
                                 "VALUES (:C, 7, :D, :Q, :P)"),
                  {{QStringLiteral("C"), ++vendite},
                   {QStringLiteral("D"), d},
                   {QStringLiteral("Q"), qta},
                   {QStringLiteral("P"), prezzo}});
    }
    std::unique_ptr<Archivio> a;
    int vendite = 0;
};

// The Documento labels in page order, for comparing a whole page at once.
QStringList documenti(const PAGINA_SITUAZIONE &p)
{
    QStringList d;
    for (const RIGA_SITUAZIONE &r : p.righe)
        d << r.Documento;
    return d;
}

TEST_P(Situazione, PagesSelectTheirLinesWithTotalsComputedByHand)
{
    const PAGINA_SITUAZIONE venduto = PAGINA_VENDUTO(7, 0, kDal, kAl);
    // Rows for documents 1, 2, 3 and 7: 2 + 3 + 1 + 1 = 7 copies. The "V" line and the February
    // invoice stay out.
    EXPECT_EQ(venduto.righe.size(), 4);
    EXPECT_DOUBLE_EQ(venduto.totaleQta, 7);
    EXPECT_NEAR(venduto.totaleImporto, 78.30, 1e-9);
    // In date order; the delivery note shows the paid invoice that took it over.
    EXPECT_EQ(documenti(venduto),
              (QStringList{QStringLiteral("Fattura n° 1 del 01/03/2024"),
                           QStringLiteral("[P].Fattura n°9 del 20/03/2024 (DD 2.02/03/2024)"),
                           QStringLiteral("SC 3.03/03/2024"), QStringLiteral("Reso n° 7 del 07/03/2024")}));
    // Row 1 is DDT 2, on account 1. Its RAGSOC is empty, so the name is COGNOME and NOME. Amounts
    // are formatted with a decimal comma.
    EXPECT_EQ(venduto.righe[1].Acquirente, QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(venduto.righe[1].PrezzoNetto, QStringLiteral("17,10"));
    EXPECT_EQ(venduto.righe[1].TotImponibile, QStringLiteral("51,30"));

    const PAGINA_SITUAZIONE caricato = PAGINA_CARICATO(7, 0, kDal, kAl);
    // Documents 8, 10, 5, 11, 12 and 13: 1 + 10 + 1 + 5 + 2 + 1 = 20 copies. Their parcels, 2 + 1,
    // make 3.
    EXPECT_EQ(caricato.righe.size(), 6);
    EXPECT_DOUBLE_EQ(caricato.totaleQta, 20);
    EXPECT_NEAR(caricato.totaleImporto, 201.0, 1e-9);
    EXPECT_DOUBLE_EQ(caricato.totaleColli, 3);
    // [C] marks a customer's document and [F] a supplier's.
    EXPECT_TRUE(documenti(caricato).contains(QStringLiteral("Resa : [C] DDT n° 5 del 05/03/2024")));
    EXPECT_TRUE(documenti(caricato).contains(QStringLiteral("[F] DDT n° 10 del 10/03/2024")));

    const PAGINA_SITUAZIONE rese = PAGINA_RESE_FORNITORE(7, kDal, kAl);
    QStringList documentiRese = documenti(rese); // this page has no order of its own
    documentiRese.sort();
    EXPECT_EQ(documentiRese, (QStringList{QStringLiteral("Nota credito n° 14 del 14/03/2024"),
                                          QStringLiteral("RESA n° 15 del 15/03/2024")}));
    EXPECT_DOUBLE_EQ(rese.totaleQta, 3);
    EXPECT_NEAR(rese.totaleImporto, 36.0, 1e-9);

    const PAGINA_SITUAZIONE dettaglio = PAGINA_DETTAGLIO(7, kDal, kAl);
    ASSERT_EQ(dettaglio.righe.size(), 2);
    EXPECT_EQ(dettaglio.righe[0].DataConsegna, QStringLiteral("05/03/2024"));
    EXPECT_DOUBLE_EQ(dettaglio.righe[0].QTA, 3);
    // The day rows hold 3 copies for 30 and 1 copy for 9.
    EXPECT_DOUBLE_EQ(dettaglio.totaleQta, 4);
    EXPECT_NEAR(dettaglio.totaleImporto, 39.0, 1e-9);

    const PAGINA_SITUAZIONE altri = PAGINA_ALTRI_SCARICHI(7, kDal, kAl);
    // Document 4 (4 copies, 20), the return 7 at its undiscounted 8, and the gift 16 at 0: 6
    // copies, 28.
    EXPECT_EQ(altri.righe.size(), 3);
    EXPECT_DOUBLE_EQ(altri.totaleQta, 6);
    EXPECT_NEAR(altri.totaleImporto, 28.0, 1e-9);

    const PAGINA_SITUAZIONE ordinati = PAGINA_ORDINATI(7);
    // Only the open line of order 17. The closed line of 5 and closed order 18 with its 9 copies
    // are left out.
    ASSERT_EQ(ordinati.righe.size(), 1);
    EXPECT_DOUBLE_EQ(ordinati.totaleQta, 30);
    // The supplier's name is tagged [F] and ends with a space.
    EXPECT_EQ(ordinati.righe[0].Acquirente, QStringLiteral("[F] DISTRIBUTORE SPA "));
    EXPECT_EQ(ordinati.righe[0].DataConsegna, QStringLiteral("01/09/2024"));
}

TEST_P(Situazione, AccountModeShowsTheDestinationsSales)
{
    // Article 0 with account 4 lists sales of every article to account 4's destinations.
    const PAGINA_SITUAZIONE venduto = PAGINA_VENDUTO(0, 4, kDal, kAl);
    ASSERT_EQ(venduto.righe.size(), 1); // the destination's, not the principal's own
    // In this mode Acquirente holds the article's description, not the buyer's name.
    EXPECT_EQ(venduto.righe[0].Acquirente, QStringLiteral("ATLANTE"));
    EXPECT_NEAR(venduto.totaleImporto, 7.0, 1e-9);
    EXPECT_TRUE(PAGINA_RESE_FORNITORE(0, kDal, kAl).vuota());
    // Supplier 3's load lines in documents 10, 11 and 12. Its returns and orders are "S" and "O"
    // lines and do not count.
    EXPECT_EQ(PAGINA_CARICATO(0, 3, kDal, kAl).righe.size(), 3); // the supplier's loads of every article
}

INSTANTIATE_TEST_SUITE_P(Archivi, Situazione, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// Same data as Situazione, but instantiated on SQLite only, because it opens the form and prints.
class SituazioneForm : public Situazione
{
};

TEST_P(SituazioneForm, PagesShownAndThePrintOutReadBack)
{
    // The form reads its period from these settings when shown, as dd/MM/yyyy strings.
    IMPOSTAZIONI.MAGAZZINO_DAL = QStringLiteral("01/03/2024");
    IMPOSTAZIONI.MAGAZZINO_AL = QStringLiteral("31/03/2024");
    TFRM_SITUAZIONEARTICOLO form;
    form.CODICE_ARTICOLO = 7;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ANTOLOGIA"));
    auto *pagine = form.findChild<QTabWidget *>(QStringLiteral("PAGINE"));
    ASSERT_NE(pagine, nullptr);
    // Article 7 has lines on every page, so no tab is hidden.
    for (int i = 0; i < pagine->count(); ++i)
        EXPECT_TRUE(pagine->isTabVisible(i)) << i;
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("L_TOT_VENDUTO"))->text(),
              QStringLiteral("TOTALI :  7   78,30"));
    EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("PANNELLO_NESSUNO"))->isVisible());

    const QString pdf = a->cartella() + QStringLiteral("/venduto.pdf");
    // The sale page is written to a PDF in the archive folder and its text read back page by page.
    form.IMPOSTA_FILE_PDF(pdf);
    form.STAMPA_PAGINA(TFRM_SITUAZIONEARTICOLO::Venduto);
    const QString testo = reportpdf::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(
        testo.contains(QStringLiteral("Riepilogo relativo al mese di Marzo 2024 [Scarico (Venduto)]")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("ANTOLOGIA Vol. 2")));
    EXPECT_TRUE(testo.contains(QStringLiteral("ROSSI MARIO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("SCUOLA SRL")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Fattura n° 1 del 01/03/2024")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Nome stampa : U_STAMPA_ALTRIDOC")));
    EXPECT_FALSE(testo.contains(QStringLiteral("del 28/02/2024")));

    // A period with no movement.
    TFRM_SITUAZIONEARTICOLO vuota;
    vuota.CODICE_ARTICOLO = 8;
    // The settings change before "nessuno" is shown, so it reads January 2023, when article 8 has
    // no movement.
    IMPOSTAZIONI.MAGAZZINO_DAL = QStringLiteral("01/01/2023");
    IMPOSTAZIONI.MAGAZZINO_AL = QStringLiteral("31/01/2023");
    TFRM_SITUAZIONEARTICOLO nessuno;
    nessuno.CODICE_ARTICOLO = 8;
    nessuno.show();
    // With nothing to show, the empty-state panel is visible instead of hidden as for article 7.
    EXPECT_TRUE(nessuno.findChild<QLabel *>(QStringLiteral("PANNELLO_NESSUNO"))->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Archivi, SituazioneForm, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

TEST(TitoloStampa, MonthOrPeriod)
{
    // First to last day of one month gives the month title. The month name is in Italian.
    EXPECT_EQ(TITOLO_STAMPA_SITUAZIONE(QDate(2024, 1, 1), QDate(2024, 1, 31), QStringLiteral("Ordinati")),
              QStringLiteral("Riepilogo relativo al mese di Gennaio 2024 [Ordinati]"));
    // Ending on the 30th instead of the 31st gives the "periodo dal ... al ..." form with both
    // dates.
    EXPECT_EQ(TITOLO_STAMPA_SITUAZIONE(QDate(2024, 1, 1), QDate(2024, 1, 30), QStringLiteral("Ordinati")),
              QStringLiteral("Riepilogo relativo al periodo dal 01/01/2024 al 30/01/2024 [Ordinati]"));
    // 29 February 2024 is the last day of a leap-year February, so it still counts as a whole
    // month.
    EXPECT_EQ(TITOLO_STAMPA_SITUAZIONE(QDate(2024, 2, 1), QDate(2024, 2, 29), QStringLiteral("X")),
              QStringLiteral("Riepilogo relativo al mese di Febbraio 2024 [X]"));
}

} // namespace
