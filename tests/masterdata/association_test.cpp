// The publisher-supplier association: per company, dissociation in every company, the
// clean-up of stale rows, the school types of a publisher, and the distribution print-out
// read back with pdftotext.

#include "articles_fixture.h"
#include "masterdata/association.h"
#include "masterdata/forms/association.h"
#include "masterdata/forms/distribution_print.h"

#include "platform/report/report_pdf.h"
#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using masterdata_test::Archivio;

namespace
{

// Collects the texts of a list widget's items in display order, so a whole list can be compared to
// an expected QStringList in one assertion; an empty widget gives an empty list.
QStringList voci(QListWidget *lista)
{
    QStringList v;
    for (int i = 0; i < lista->count(); ++i)
        v << lista->item(i)->text();
    return v;
}

// The Archivio member is built before SetUp runs, so the inserts below go into the fresh
// ARCHIVIO_DATI copy and registry file it opened for this test alone.
class Associazione : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Suppliers 100 and 101 have type 'F' and customer 200 has type 'C', so only the first two
        // should be offered as suppliers. The single association row, MONDADORI with supplier 101,
        // belongs to company 2, which the tests use to check per-company filtering.
        for (const char *s :
             {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV) VALUES (100, 'F', 'ALFA "
              "DISTRIBUZIONE', 'TV')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV) VALUES (101, 'F', 'BETA "
              "LIBRI', 'MI')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (200, 'C', 'CLIENTE')",
              "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'ZANICHELLI')",
              "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, RIF_VESPRA) VALUES (2, 'MONDADORI', 'V2')",
              "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'LATERZA')",
              "INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (2, 101, 2)",
              "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'LIBRERIA UNO')"})
            a.esegui(QString::fromUtf8(s));
    }
    // Counts SCUO_ASSOCIA rows matching a condition appended after WHERE; "1=1" counts every row.
    // The condition is pasted in unbound, so only literal strings written in the tests are passed.
    int righe(const QString &condizione)
    {
        return a.valore(QStringLiteral("SELECT COUNT(*) FROM SCUO_ASSOCIA WHERE ") + condizione).toInt();
    }
    Archivio a;
};

TEST_F(Associazione, PublishersAssociatedPerCompanyFromTheForm)
{
    // The form opens on the fixture's company 1 and, since no supplier is set, on the first
    // supplier by name.
    TFRM_ASSOCIA form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[01] Associazione Case editrici/Fornitori"));
    auto *fornitore = w<QComboBox>(form, "CB_FORNITORE");
    EXPECT_EQ(fornitore->currentText(), QStringLiteral("ALFA DISTRIBUZIONE")); // the first by name
    auto *libere = w<QListWidget>(form, "LB_NONASSOCIATE");
    // MONDADORI is associated in company 2 only: still free here ("(Nessuno)" is publisher 0).
    const QString nessuno = QStringLiteral("(Nessuno)");
    EXPECT_EQ(voci(libere), (QStringList{nessuno, QStringLiteral("LATERZA"), QStringLiteral("MONDADORI"),
                                         QStringLiteral("ZANICHELLI")}));

    // Nothing selected: nothing happens.
    QTest::mouseClick(w<QToolButton>(form, "BT_ASSOCIA"), Qt::LeftButton);
    // With no row selected in the free list, the click must leave the table at the fixture's
    // single row.
    EXPECT_EQ(righe(QStringLiteral("1=1")), 1);

    // indexOf returns a qsizetype, so it is cast to int for setCurrentRow. With ZANICHELLI (code
    // 1) selected and ALFA (100) shown, the click should write the triple (1, 100, 1).
    libere->setCurrentRow(int(voci(libere).indexOf(QStringLiteral("ZANICHELLI"))));
    QTest::mouseClick(w<QToolButton>(form, "BT_ASSOCIA"), Qt::LeftButton);
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 1 AND COD_FORNITORE = 100 AND COD_DITTA = 1")), 1);
    // After the association ZANICHELLI leaves the free list and becomes the grid's only row, and
    // the event log records the move.
    EXPECT_EQ(voci(libere), (QStringList{nessuno, QStringLiteral("LATERZA"), QStringLiteral("MONDADORI")}));
    auto *griglia = w<QTableView>(form, "GRID_ASSOCIATE");
    ASSERT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_EQ(griglia->model()->index(0, 0).data().toString(), QStringLiteral("ZANICHELLI"));
    EXPECT_TRUE(a.registroEventi().contains(QStringLiteral("  Da Marca 1 -> a Fornitore 100")));

    // In company 2 ZANICHELLI is free and MONDADORI is not.
    IMPOSTAZIONI.CODICEDITTA = 2;
    // CODICEDITTA is changed without reopening the form, and MARCHE_NON_ASSOCIATE is called
    // directly, so the new company applies from its next call.
    QStringList libere2;
    for (const VOCE_CODICE_TESTO &m : MARCHE_NON_ASSOCIATE())
        libere2 << m.testo;
    EXPECT_EQ(libere2, (QStringList{nessuno, QStringLiteral("LATERZA"), QStringLiteral("ZANICHELLI")}));
    // Installation 1100: an association in any company counts.
    IMPOSTAZIONI.ZUPCOD = 1100;
    // The company is no longer considered: ZANICHELLI (company 1) and MONDADORI (company 2) both
    // count as associated, which leaves "(Nessuno)" and LATERZA, hence 2.
    EXPECT_EQ(MARCHE_NON_ASSOCIATE().size(), 2);
}

TEST_F(Associazione, DissociatingRemovesThePairInEveryCompany)
{
    // Adds MONDADORI-ALFA in companies 1 and 3 and LATERZA-ALFA in company 1, alongside the
    // fixture's MONDADORI-BETA in company 2.
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (2, 100, 1)"));
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (2, 100, 3)"));
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (3, 100, 1)"));
    TFRM_ASSOCIA form;
    // Setting CODICE_FORNITORE before show makes the form open on supplier 100 instead of the
    // first supplier by name.
    form.CODICE_FORNITORE = 100;
    form.show();
    auto *griglia = w<QTableView>(form, "GRID_ASSOCIATE");
    ASSERT_EQ(griglia->model()->rowCount(), 2); // MONDADORI and LATERZA, by publisher code
    // Row 0 is MONDADORI, since code 2 sorts before 3. Dissociating it must delete its rows with
    // ALFA in both company 1 and company 3, not only in the current company.
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    QTest::mouseClick(w<QToolButton>(form, "BT_DISSOCIA"), Qt::LeftButton);
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 2 AND COD_FORNITORE = 100")), 0);
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 2 AND COD_FORNITORE = 101")),
              1); // another supplier's pair stays
    // LATERZA's row stays, so the grid keeps one row and MONDADORI goes back to the free list.
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 3")), 1);
    EXPECT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_TRUE(voci(w<QListWidget>(form, "LB_NONASSOCIATE")).contains(QStringLiteral("MONDADORI")));
}

TEST_F(Associazione, CleanUpRemovesRowsOfGoneSuppliersAndPublishers)
{
    // The stale data are a row for publisher 9, which is not in TB_MARCA, and a row with publisher
    // 0 and company 0. Supplier 102 has no rows at all, and supplier 101 becomes a customer, so
    // its company-2 row goes stale.
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 100, 1)"));
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (9, 100, 1)"));
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (0, 100, 0)"));
    a.esegui(QStringLiteral(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (102, 'F', 'SENZA MARCHE')"));
    a.esegui(
        QStringLiteral("UPDATE TB_ANAGRAFICA SET COD_TIPO = 'C' WHERE CODICE = 101")); // no longer a supplier
    // Returns one status line per clean-up pass that ran. Both passes run here because there are
    // stale rows for a supplier and for a publisher.
    const QStringList esiti = INDICIZZA_ASSOCIAZIONI();
    EXPECT_EQ(esiti, (QStringList{QStringLiteral("Pulizia 1: OK"), QStringLiteral("Pulizia 2: OK")}));
    EXPECT_EQ(righe(QStringLiteral("COD_FORNITORE = 101")), 0);
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 9")), 0);
    EXPECT_EQ(righe(QStringLiteral("COD_MARCA = 0")), 0); // marked rows go with either pass
    // Of the five rows only ZANICHELLI-ALFA (1, 100, 1) survives.
    EXPECT_EQ(righe(QStringLiteral("1=1")), 1);
    const QString log = a.registroEventi();
    EXPECT_TRUE(log.contains(QStringLiteral(" Fornitore cancellato:  Cod Fornitore =101")));
    EXPECT_TRUE(log.contains(QStringLiteral(" Marca cancellata:  Cod Marca=9")));
    // Nothing stale: no pass runs.
    a.esegui(QStringLiteral("DELETE FROM TB_ANAGRAFICA WHERE CODICE = 102"));
    // An empty list means no pass ran at all, which differs from passes that ran and reported OK.
    EXPECT_TRUE(INDICIZZA_ASSOCIAZIONI().isEmpty());
}

TEST_F(Associazione, SchoolTypesOfThePublisherInTheToolWindow)
{
    // Class 11 belongs to school 1 (LICEO) and classes 12 and 13 to school 2 (MEDIA). Book 50 of
    // publisher 1 is listed in all three classes, so ZANICHELLI's types are LICEO and MEDIA, with
    // MEDIA listed once even though two classes lead to it.
    for (const char *s : {"INSERT INTO SCUO_SCUOLA (CODICE, TIPO) VALUES (1, 'LICEO')",
                          "INSERT INTO SCUO_SCUOLA (CODICE, TIPO) VALUES (2, 'MEDIA')",
                          "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA) VALUES (11, 1)",
                          "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA) VALUES (12, 2)",
                          "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA) VALUES (13, 2)",
                          "INSERT INTO TB_ARTICOLO (CODICE, MARCA, DESCRIZIONE) VALUES (50, 1, 'A')",
                          "INSERT INTO SCUO_LISTALIBRI (CLASSE, LIBRO) VALUES (11, 50)",
                          "INSERT INTO SCUO_LISTALIBRI (CLASSE, LIBRO) VALUES (12, 50)",
                          "INSERT INTO SCUO_LISTALIBRI (CLASSE, LIBRO) VALUES (13, 50)"})
        a.esegui(QString::fromUtf8(s));
    TFRM_ASSOCIA form;
    form.show();
    auto *libere = w<QListWidget>(form, "LB_NONASSOCIATE");
    const int riga = int(voci(libere).indexOf(QStringLiteral("ZANICHELLI")));
    // The click is sent to the viewport at the item's centre rather than through setCurrentRow, so
    // the form's mouse-driven selection handling runs.
    QTest::mouseClick(libere->viewport(), Qt::LeftButton, {},
                      libere->visualItemRect(libere->item(riga)).center());
    // The tool window opens titled with the selected publisher and lists its school types.
    QTest::mouseClick(w<QToolButton>(form, "BT_TIPISCUOLE"), Qt::LeftButton);
    ASSERT_TRUE(form.TW_TIPOSCUOLE()->isVisible());
    EXPECT_EQ(form.TW_TIPOSCUOLE()->windowTitle(), QStringLiteral("ZANICHELLI"));
    EXPECT_EQ(voci(w<QListWidget>(*form.TW_TIPOSCUOLE(), "LB_TIPISCUOLE")),
              (QStringList{QStringLiteral("LICEO"), QStringLiteral("MEDIA")}));
    // Another publisher picked while the window is open reloads it.
    const int laterza = int(voci(libere).indexOf(QStringLiteral("LATERZA")));
    // LATERZA has no books, so the reloaded window must list no school types.
    QTest::mouseClick(libere->viewport(), Qt::LeftButton, {},
                      libere->visualItemRect(libere->item(laterza)).center());
    EXPECT_EQ(form.TW_TIPOSCUOLE()->windowTitle(), QStringLiteral("LATERZA"));
    EXPECT_EQ(w<QListWidget>(*form.TW_TIPOSCUOLE(), "LB_TIPISCUOLE")->count(), 0);
}

TEST_F(Associazione, DistributionPrintOutListsEveryCompany)
{
    // ZANICHELLI-ALFA exists in companies 1 and 2, beside the fixture's MONDADORI-BETA in company
    // 2, so the print-out must cover more than the current company.
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 100, 1)"));
    a.esegui(
        QStringLiteral("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 100, 2)"));
    TFRM_STAMPA_DISTRIBUZIONE stampa;
    const QString pdf = a.cartella() + QStringLiteral("/distribuzione.pdf");
    // The PDF is written into the archive's temporary folder. Its per-page text is joined so that
    // searches and order checks span pages.
    ASSERT_TRUE(stampa.ExportPdf(pdf));
    const QString testo = reportpdf::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(testo.contains(QStringLiteral("LIBRERIA UNO"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("ALFA DISTRIBUZIONE")));
    EXPECT_TRUE(testo.contains(QStringLiteral("BETA LIBRI")));
    // Two occurrences means one line per company for the same pair.
    EXPECT_EQ(testo.count(QStringLiteral("ZANICHELLI")), 2); // once per company
    // The pattern allows any whitespace between columns, since the spacing of text extracted from
    // a PDF varies. MONDADORI, the only publisher with RIF_VESPRA set in the fixture, is expected
    // with "(R)" after its supplier code, and ZANICHELLI without it.
    EXPECT_TRUE(testo.contains(QRegularExpression(QStringLiteral("MONDADORI\\s+2\\s+101\\s+\\(R\\)"))));
    EXPECT_FALSE(testo.contains(QRegularExpression(QStringLiteral("ZANICHELLI\\s+1\\s+100\\s+\\(R\\)"))));
    EXPECT_TRUE(testo.contains(QStringLiteral("Nome stampa : U_STAMPA_DISTRIBUZIONE")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Data di stampa :")));
    // Suppliers are expected in name order, with ALFA DISTRIBUZIONE before BETA LIBRI.
    EXPECT_LT(testo.indexOf(QStringLiteral("ALFA DISTRIBUZIONE")),
              testo.indexOf(QStringLiteral("BETA LIBRI")));
}

} // namespace
