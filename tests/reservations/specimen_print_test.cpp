// The specimen print-out read back from its PDF on every backend: letterhead, recipient, lines
// with code, description, quantity, price and total in document order, empty fields for 0, the
// running totals and "PAGATO"; the code column by installation; the printing entry that the
// document types naming it use.

#include "supply_fixture.h"

#include "core/records/records_documents.h"
#include "output/forms/specimen_print.h"
#include "platform/report/report_pdf.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace
{

using fixture::s;

// The words of a line of the PDF text, blanks collapsed.
QString compatta(const QString &riga)
{
    return riga.simplified();
}

// Each test prints document 500, a 'Copie saggio' (SG) of 12/09/2024 to customer 700 in
// subcategory 'Docenti', whose three lines are stored out of print order.
class StampaSaggio : public fixture::ArchivioFornitura
{
  protected:
    // Restored in TearDown, undoing the print service that StampaDalDocumentoComeIlDispatcher
    // replaces.
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        // Two decimals give the amounts as "18,50" and "64,00".
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        // These tables are emptied so the letterhead, document type, subcategory and currency come
        // only from the rows written below.
        for (const char *t : {"TB_DITTA", "TB_TIPIDOC", "TB_SUBCATEGCLI", "TB_MONETE"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        esegui(s(
            "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
            "PIVA, TEL) VALUES (1, 'Libreria Esempio', 'Via Roma', '1', '00100', 'Roma', 'RM', "
            "'01234567890', '06 123')"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (31, 'Copie saggio', 'SG')"));
        esegui(s("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (4, 'Docenti')"));
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COGNOME, NOME, FISC_VIA, "
              "FISC_NCIV, CAP, FISC_LOCALITA, FISC_PROV) VALUES (700, 'C', 4, 'Prof. Bianchi', 'Bianchi', "
              "'Anna', 'Via Verdi', '7', '40100', 'Bologna', 'BO')"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')"));
        // Titles 7 and 8; the 5 matches the publisher row above, whose name shows in the 1006
        // layout.
        titolo(7, 18.5, 5);
        titolo(8, 9, 5);
        // Only title 8 has an internal code, so title 7's code column shows its barcode.
        esegui(s("UPDATE TB_ARTICOLO SET COD_INTERNO = 'INT8' WHERE CODICE = 8"));
        documento(500, 31, 700, QDate(2024, 9, 12));
        // Stored out of order: the print follows ORDINE_2.
        riga(500, 8, "Libro otto", 3, 9, 2);
        riga(500, 7, "Libro sette", 2, 18.5, 1);
        // Article 99999 with zero quantity and price is the free line.
        riga(500, 99999, "Omaggio senza prezzo", 0, 0, 3);
    }
    void TearDown() override
    {
        serviziPrima.ripristina();
        ArchivioFornitura::TearDown();
    }
    // Writes one 'S' line in currency 1; the position goes to ORDINE_2, which sets the print
    // order.
    void riga(int doc, int art, const char *descrizione, double qta, double prezzo, int posizione)
    {
        esegui(
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, PREZZO, "
              "COD_MONETA, STATO, ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, ?, ?, 'S', ?, ?, 1, 0, 0, ?, 0)"),
            {doc, art, s(descrizione), qta, prezzo, posizione});
    }
    // Exports the document to a PDF in the fixture's temporary folder and returns the PDF's text;
    // every call overwrites the same file.
    QString stampa(int documento = 500)
    {
        TFRM_STAMPA006 f;
        f.COD_DOCUMENTO_STAMPA = documento;
        const QString file = m_cartella.filePath(s("saggio.pdf"));
        EXPECT_TRUE(f.ExportPdf(file));
        return reportpdf::pdfText(file);
    }
    // The compacted line of the text that holds `parola`.
    static QString riga(const QString &testo, const QString &parola)
    {
        // Returns the first matching line; when no line matches it returns an empty string, so an
        // equality check fails with a readable value.
        for (const QString &r : testo.split(QLatin1Char('\n')))
            if (r.contains(parola))
                return compatta(r);
        return QString();
    }
    QTemporaryDir m_cartella;
};

TEST_P(StampaSaggio, RigheInOrdineConTotaliEVuotiPerZero)
{
    const QString testo = stampa();
    EXPECT_TRUE(testo.contains(s("Libreria Esempio")));
    EXPECT_TRUE(testo.contains(s("Copie saggio")));
    EXPECT_TRUE(testo.contains(s("SG N. 500 del 12/09/2024")));
    EXPECT_TRUE(testo.contains(s("Prof. Bianchi")));
    EXPECT_TRUE(testo.contains(s("Bianchi Anna"))); // no second name: surname and name
    EXPECT_TRUE(testo.contains(s("Indirizzo : Via Verdi, n. 7")));
    EXPECT_TRUE(testo.contains(s("40100 Bologna (BO)")));
    EXPECT_TRUE(testo.contains(s("Docenti")));

    // Code column: the internal code, else the barcode.
    EXPECT_EQ(riga(testo, s("Libro sette")), s("9780000000007 Libro sette 2 18,50 37,00"));
    // Each line total is quantity times price: 2 × 18,50 = 37,00 and 3 × 9,00 = 27,00.
    EXPECT_EQ(riga(testo, s("Libro otto")), s("INT8 Libro otto 3 9,00 27,00"));
    // Sette prints before otto even though otto was stored first.
    EXPECT_LT(testo.indexOf(s("Libro sette")), testo.indexOf(s("Libro otto")));
    // A free line without quantity or price: description only.
    EXPECT_EQ(riga(testo, s("Omaggio senza prezzo")), s("Omaggio senza prezzo"));

    // Quantity total 2 + 3 + 0 = 5,00; amount 37,00 + 27,00 = 64,00.
    EXPECT_EQ(riga(testo, s("QUANTITA'")), s("QUANTITA' 5,00 IMPORTO COMPLESSIVO 64,00"));
    EXPECT_TRUE(testo.contains(s("FIRME")));
    // "PAGATO" appears only once the document's PAGATO column is set, as the next test does.
    EXPECT_FALSE(testo.contains(s("PAGATO")));
}

TEST_P(StampaSaggio, DocumentoPagato)
{
    esegui(s("UPDATE TB_DOCUMENTI SET PAGATO = 1 WHERE CODICE = 500"));
    EXPECT_TRUE(stampa().contains(s("PAGATO")));
}

TEST_P(StampaSaggio, ColonnaCodiceEDescrizionePerInstallazione)
{
    // With title 8's internal code cleared, its code column shows what each installation falls
    // back to.
    esegui(s("UPDATE TB_ARTICOLO SET COD_INTERNO = '' WHERE CODICE = 8"));
    const struct {
        int zupcod;
        const char *tipo;
        const char *sette, *otto;
    } casi[] = {
        // ISBN for a customer, internal code for others; the publisher after the description.
        {1006, "C", "978883-7 Libro sette (Zanichelli)", "97888-8 Libro otto (Zanichelli)"},
        {1006, "F", "9788-7 Libro sette (Zanichelli)", "97888-8 Libro otto (Zanichelli)"},
        {1012, "C", "9788-7 Libro sette", "Libro otto"}, // the internal code only
        {1031, "C", "Libro sette", "Libro otto"},        // no code column
    };
    // Title 7 gets both an internal code and an ISBN, so each case shows which of the two its
    // installation prints.
    esegui(s("UPDATE TB_ARTICOLO SET COD_INTERNO = '9788-7' WHERE CODICE = 7"));
    esegui(s("UPDATE TB_ARTICOLO SET L_ISBN = '883-7' WHERE CODICE = 7"));
    // Each case sets the installation and the recipient's type, prints again and checks the start
    // of each title's line; SCOPED_TRACE names the installation of a failing case.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.zupcod);
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        esegui(s("UPDATE TB_ANAGRAFICA SET COD_TIPO = ? WHERE CODICE = 700"), {s(c.tipo)});
        const QString testo = stampa();
        EXPECT_TRUE(riga(testo, s("Libro sette")).startsWith(s(c.sette)))
            << qPrintable(riga(testo, s("Libro sette")));
        EXPECT_TRUE(riga(testo, s("Libro otto")).startsWith(s(c.otto)))
            << qPrintable(riga(testo, s("Libro otto")));
    }
}

TEST_P(StampaSaggio, QuantitaNascostaA1085EDocumentoMancante)
{
    // Installation 1085 drops the quantity total and the subcategory but keeps the amount total.
    IMPOSTAZIONI.ZUPCOD = 1085;
    QString testo = stampa();
    EXPECT_FALSE(testo.contains(s("QUANTITA'")));
    EXPECT_FALSE(testo.contains(s("Docenti")));
    EXPECT_TRUE(testo.contains(s("IMPORTO COMPLESSIVO")));

    IMPOSTAZIONI.ZUPCOD = 1000;
    // A missing document still prints the layout with its totals but no lines.
    testo = stampa(12345); // no such document: the empty layout
    EXPECT_TRUE(testo.contains(s("IMPORTO COMPLESSIVO")));
    EXPECT_FALSE(testo.contains(s("Libro")));
}

TEST_P(StampaSaggio, StampaDalDocumentoComeIlDispatcher)
{
    int volte = 0;
    int copie = 0;
    // Replaces the print service with a recorder that counts the calls, keeps the last copy count
    // and checks the title.
    SERVIZI().stampaReport = testservizi::STAMPE_A([&](report::Report &r) {
        ++volte;
        copie = r.Printer.Copies;
        EXPECT_EQ(r.Title, s("Saggio"));
    });
    // Both calls print, whether the last argument is "N" or "S"; the copy count follows the second
    // argument (3 on the last call), and the global COD_DOCUMENTO_STAMPA is left at 500.
    STAMPA_DOCUMENTO_STAMPA006(500, 2, -1, s("N"));
    STAMPA_DOCUMENTO_STAMPA006(500, 3, -1, s("S"));
    EXPECT_EQ(volte, 2);
    EXPECT_EQ(copie, 3);
    EXPECT_EQ(COD_DOCUMENTO_STAMPA, 500);
}

INSTANTIATE_TEST_SUITE_P(Backend, StampaSaggio, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
