// The stock windows driven through the main window's commands: "Inventario" counts, lists and
// saves a publisher and opens the situation, whose print tool window the main print button
// shows; "Tabelle Principali" opens the catalogue tables, whose pages keep their rules.

#include "stock_fixture.h"

#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/forms/table_page.h"
#include "stock/catalogue_tables.h"
#include "stock/forms/catalogue_tables_form.h"
#include "stock/forms/stock_count_form.h"
#include "stock/forms/stocktaking_form.h"
#include "stock/register.h"
#include "support/decimal_typing.h"
#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace stock_test;

namespace
{

// Each test gets a fresh Negozio, built as a member before SetUp runs. The archive, settings and
// notifier are therefore in place when SetUp opens the firm query and creates the main window.
class Finestre : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The global data module is created and its firm query opened for firm 1 before the main
        // window exists. TearDown deletes the two in reverse order.
        Accesso_dati = new TAccesso_dati;
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
        // Registers the stock windows with the command table, so ESEGUI_COMANDO with
        // Comandi::INVENTARIO or Comandi::TABELLE_PRINCIPALI opens them.
        REGISTRA_FINESTRE_MAGAZZINO();
        FRM_MAIN = new TFRM_MAIN;
        FRM_MAIN->resize(1280, 800);
        FRM_MAIN->show();
    }
    void TearDown() override
    {
        // Replaces both commands with empty handlers before the main window and the data module
        // are deleted.
        REGISTRA_COMANDO(Comandi::INVENTARIO, {});
        REGISTRA_COMANDO(Comandi::TABELLE_PRINCIPALI, {});
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
    }
    template <class F> F *figlia()
    {
        // Scans the MDI children in the area's list order and returns the first whose widget is an
        // F, or nullptr when none is open.
        for (QMdiSubWindow *f : FRM_MAIN->AREA_FIGLI()->subWindowList())
            if (auto *x = qobject_cast<F *>(f->widget()))
                return x;
        return nullptr;
    }
    // Runs a modal command, handing its dialog to `fai` once it is shown.
    template <class D> void modale(const QString &comando, std::function<void(D &)> fai)
    {
        // sulDialogo arms a handler for the next D shown and sets visto when it runs. fai sees the
        // live dialog, then reject() ends its modal loop so that ESEGUI_COMANDO can return.
        bool visto = false;
        sulDialogo<D>(
            [&](D &d) {
                fai(d);
                d.reject();
            },
            &visto);
        // Both checks are EXPECT, so a command that fails or never shows the dialog is reported
        // without stopping the test.
        EXPECT_TRUE(ESEGUI_COMANDO(comando));
        EXPECT_TRUE(visto);
    }
    Negozio n{db::Backend::SQLite};
};

} // namespace

TEST_F(Finestre, InventarioCountsSavesAndOpensTheSituation)
{
    ASSERT_TRUE(ESEGUI_COMANDO(Comandi::INVENTARIO));
    TFRM_INVENTARI *conta = figlia<TFRM_INVENTARI>();
    ASSERT_NE(conta, nullptr);
    EXPECT_EQ(w<QLabel>(*conta, "L_OGGI")->text(), s("Oggi 15/06/2024"));

    // nothing chosen
    w<QPushButton>(*conta, "SB_CERCA")->click();
    // With neither a publisher nor a supplier chosen, the search stops at a warning.
    EXPECT_TRUE(n.messaggi->messages.contains(s("Selezionare una marca o un fornitore")));

    auto *marca = w<QComboBox>(*conta, "CB_MARCA");
    marca->setCurrentIndex(marca->findText(s("ZANICHELLI")));
    // Preloads "3" as the reply to the input the search asks for through the notifier.
    n.messaggi->inputs = {s("3")};
    w<QPushButton>(*conta, "SB_CERCA")->click();
    auto *griglia = w<QTableView>(*conta, "DBGrid1")->model();
    // ZANICHELLI has titles 11, 12 and 13. Storia 2, whose stock is 0 after selling 4 against a
    // count of 2, is not among the two rows.
    ASSERT_EQ(griglia->rowCount(), 2);
    EXPECT_EQ(griglia->index(0, 1).data().toString(), s("Matematica 1"));
    // Column 3 is the stock: 5 counted on 01/01, plus 10 loaded, minus 3 sold, gives 12.
    EXPECT_EQ(griglia->index(0, 3).data().toString(), s("12"));
    EXPECT_EQ(griglia->index(1, 0).data().toString(), s("Z003"));

    w<CampoData>(*conta, "DT_INVENTARIO")->setDate(QDate(2024, 6, 14));
    w<QPushButton>(*conta, "SB_SALVA")->click();
    // The count is saved under the date set on the field, 14/06 rather than today, and its
    // quantities add up to 12 + 3 = 15.
    EXPECT_EQ(n.valore(s("SELECT SUM(QTA_PRESENTE) FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614'"))
                  .toDouble(),
              15);

    w<QPushButton>(*conta, "SB_SITUAZIONE")->click();
    TFRM_INVENTARIO_01 *situazione = figlia<TFRM_INVENTARIO_01>();
    ASSERT_NE(situazione, nullptr);
    auto *albero = w<QTreeWidget>(*situazione, "TreeView1");
    const QList<QTreeWidgetItem *> zanichelli = albero->findItems(s("ZANICHELLI"), Qt::MatchExactly);
    ASSERT_EQ(zanichelli.size(), 1);
    // The publisher node's second child is expected to be the count just saved.
    QTreeWidgetItem *data = zanichelli.first()->child(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(0), s("14/06/2024"));
    // Emitting the signal runs the same slot that a click on the date would.
    emit albero->itemClicked(data, 0);
    EXPECT_EQ(w<QLabel>(*situazione, "L_CAPTION")->text(), s("(1) ZANICHELLI inventario del 14/06/2024"));
    EXPECT_EQ(w<QTableView>(*situazione, "DBGrid1")->model()->rowCount(), 2);

    // the main window's print button shows the print tool window of the active child
    FRM_MAIN->AREA_FIGLI()->setActiveSubWindow(FRM_MAIN->AREA_FIGLI()->subWindowList().last());
    FRM_MAIN->findChild<QAction *>(s("tbtStampa"))->trigger();
    EXPECT_TRUE(situazione->STAMPE()->isVisible());

    // closing the count gives its titles' work column back
    conta->parentWidget()->close();
    // close() only schedules the deletion. Sending the posted DeferredDelete events runs the count
    // window's destruction before QTA_TMP is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(n.valore(s("SELECT SUM(QTA_TMP) FROM TB_ARTICOLO")).toDouble(), 0);
}

TEST_F(Finestre, CatalogueTablesKeepTheirRules)
{
    // The tables window opens as a modal dialog; modale inspects it while it is shown and then
    // rejects it.
    modale<TFRM_TABELLE>(Comandi::TABELLE_PRINCIPALI, [&](TFRM_TABELLE &t) {
        EXPECT_EQ(t.windowTitle(), s("Gestione tabelle collegate"));
        // a new category is linked at once to "(Nessuno)", and takes another code when its own is taken
        TablePage *categorie = t.PAGINA(s("TB_CATEGORIA"));
        // SB_NUOVO proposes a code in the CODICE editor. That code is then taken by a row written
        // straight to the table, so saving finds it in use and must choose another.
        w<QPushButton>(*categorie, "SB_NUOVO")->click();
        const int codice = static_cast<QLineEdit *>(categorie->EDITORE(s("CODICE")))->text().toInt();
        static_cast<QLineEdit *>(categorie->EDITORE(s("DESCRIZIONE")))->setText(s("SAGGISTICA"));
        n.esegui("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (:C, 'ALTRA')", {{s("C"), codice}});
        w<QPushButton>(*categorie, "SB_SALVA")->click();
        const QVariant nuovo =
            n.valore(s("SELECT CODICE FROM TB_CATEGORIA WHERE DESCRIZIONE = 'SAGGISTICA'"));
        ASSERT_TRUE(nuovo.isValid() && !nuovo.isNull());
        EXPECT_NE(nuovo.toInt(), codice);
        // The saved category gets exactly one link in TBU_CATEG, with subcategory 0.
        EXPECT_EQ(
            n.valore(s("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = :C AND COD_SOTTOCATEGORIA = 0"),
                     {{s("C"), nuovo}})
                .toInt(),
            1);
        EXPECT_TRUE(w<QLabel>(*categorie, "L_TOTALE")->text().startsWith(s("Totale schede prodotto : ")));
    });
}

TEST_F(Finestre, ConvertingACategoryMovesItsArticles)
{
    TFRM_TABELLE t;
    TablePage *categorie = t.PAGINA(s("TB_CATEGORIA"));
    auto *griglia = w<QTableView>(*categorie, "DBGrid_TB_CATEGORIA");
    db::Query &q = categorie->PAGINA().Q_TABELLA;
    // Selects the grid row of category 10 by scanning the query, using the record index as the
    // grid row.
    for (int i = 0; i < q.RecordCount(); ++i)
        if (q.value(i, q.FieldIndex(s("CODICE"))).toInt() == 10)
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
    // Category 10 holds titles 13 and 21.
    EXPECT_EQ(w<QLabel>(*categorie, "L_TOTALE")->text(), s("Totale schede prodotto : 2"));
    auto *destinazione = w<QComboBox>(*categorie, "CB_DESTINAZIONE");
    // no destination chosen
    w<QPushButton>(*categorie, "SB_ESEGUI")->click();
    EXPECT_TRUE(n.messaggi->messages.contains(s("Attenzione non hai selezionato la categoria")));
    // The destination list is filled by hand with SCOLASTICA, code 20, before the second run.
    destinazione->addItem(s("SCOLASTICA"), 20);
    destinazione->setCurrentIndex(0);
    w<QPushButton>(*categorie, "SB_ESEGUI")->click();
    // Both titles move to category 20, and category 10 itself is deleted.
    EXPECT_TRUE(n.messaggi->messages.contains(s("Articoli ricodificati : 2")));
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE = 10")).toInt(), 0);
    // Each moved title gets a subcategory named after its old category, NARRATIVA. The pair of
    // category 20 and that subcategory is linked once in TBU_CATEG.
    const int sotto = n.valore(s("SELECT SUBCATEGORIA FROM TB_ARTICOLO WHERE CODICE = 13")).toInt();
    EXPECT_EQ(
        n.valore(s("SELECT DESCRSUBCAT FROM TB_SUBCATEG WHERE CODICE = :S"), {{s("S"), sotto}}).toString(),
        s("NARRATIVA"));
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CATEGORIA = 20 AND SUBCATEGORIA = :S"),
                       {{s("S"), sotto}})
                  .toInt(),
              2);
    EXPECT_EQ(
        n.valore(s("SELECT COUNT(*) FROM TBU_CATEG WHERE COD_CATEGORIA = 20 AND COD_SOTTOCATEGORIA = :S"),
                 {{s("S"), sotto}})
            .toInt(),
        1);
}

TEST(Sconti, PurchasePricesFromTheCascadedDiscounts)
{
    Negozio n(db::Backend::SQLite);
    n.esegui("UPDATE TB_ARTICOLO SET PREZZO = 0 WHERE CODICE = 12");
    // Publisher 1 with discounts 10 and 5 returns 3, one per title. Title 11 goes from 20.00 to
    // 20.00 × 0.90 × 0.95 = 17.10, while title 12, whose price was just set to 0, gets 0.
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(1, 10, 5, 0), 3);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 11")).toDouble(), 17.10);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 12")).toDouble(), 0);
    // no discount: the price itself
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(2, 0, 0, 0), 2);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 21")).toDouble(), 12);
    // No title in this shop has publisher 0, so nothing is updated and 0 comes back.
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(0, 0, 0, 0), 0);
}

TEST_F(Finestre, CategoryCodeForcedByDoubleClick)
{
    TFRM_TABELLE t;
    t.show();
    TablePage *categorie = t.PAGINA(s("TB_CATEGORIA"));
    db::Query &q = categorie->PAGINA().Q_TABELLA;
    // Locate moves the query to category 10, and MOSTRA_RIGA loads that row into the editors.
    ASSERT_TRUE(q.Locate({s("CODICE")}, {10}));
    categorie->MOSTRA_RIGA();
    auto *codice = static_cast<QLineEdit *>(categorie->EDITORE(s("CODICE")));
    EXPECT_EQ(codice->toolTip(), s("[DBLCLICK] per forzare il cambio del codice"));
    QLineEdit *edit = categorie->EDIT_CODICE();
    ASSERT_NE(edit, nullptr);
    // A double-click on the code editor shows the separate EDIT_CODICE field. The new code
    // replaces its whole text, and Return confirms it.
    const auto forza = [&](const char *nuovo) {
        QTest::mouseDClick(codice, Qt::LeftButton);
        ASSERT_TRUE(edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, s(nuovo));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const int categorie0 = n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA")).toInt();
    // Enter hides the edit and posts the category under its new code; its articles keep the old one
    forza("15");
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(n.valore(s("SELECT DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE = 15")).toString(),
              s("NARRATIVA"));
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE = 10")).toInt(), 0);
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CATEGORIA = 10")).toInt(), 2);
    EXPECT_TRUE(n.messaggi->messages.isEmpty()) << n.messaggi->messages.join(s("|")).toStdString();
    // a code in use is reported and never replaced by a fresh one
    forza("20");
    EXPECT_EQ(n.messaggi->messages, QStringList{s("Il codice 20 è già usato da un'altra categoria.")});
    // The refused change leaves the page in edit mode and adds no category. Cancelling ends the
    // edit with code 15 still shown.
    EXPECT_TRUE(categorie->PAGINA().IN_MODIFICA());
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA")).toInt(), categorie0);
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE = 15")).toInt(), 1);
    w<QPushButton>(*categorie, "SB_ANNULLA")->click();
    EXPECT_FALSE(categorie->PAGINA().IN_MODIFICA());
    EXPECT_EQ(codice->text(), s("15"));
}

TEST_F(Finestre, PicturesAreStoredInsideThePhotoFolderAndShown)
{
    const QString cartella = n.archivio->tempDir() + s("/foto");
    QDir().mkpath(cartella + s("/loghi"));
    // Picture names are resolved against IMPOSTAZIONI.LINK_FOTO, here a folder inside the
    // archive's temporary directory.
    IMPOSTAZIONI.LINK_FOTO = cartella;
    QImage immagine(8, 8, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    ASSERT_TRUE(immagine.save(cartella + s("/loghi/z.png")));
    // rotta.png has a picture's name but text content, so it cannot be read as an image.
    QFile rotta(cartella + s("/rotta.png"));
    ASSERT_TRUE(rotta.open(QIODevice::WriteOnly));
    rotta.write("non un'immagine");
    rotta.close();

    // the name kept: inside the folder the path after it (either separator), else the whole path
    const struct {
        QString scelto, memorizzato;
    } nomi[] = {{cartella + s("/loghi/z.png"), s("loghi/z.png")},
                {QString(cartella).replace(QLatin1Char('/'), QLatin1Char('\\')) + s("\\loghi\\z.png"),
                 s("loghi\\z.png")},
                {s("/altrove/z.png"), s("/altrove/z.png")}};
    for (const auto &c : nomi)
        EXPECT_EQ(NOME_IMMAGINE_RELATIVO(c.scelto), c.memorizzato) << c.scelto.toStdString();
    // A stored name with backslashes resolves under the folder with forward slashes, and a name
    // whose file is missing gives an empty string.
    EXPECT_EQ(FILE_IMMAGINE(s("loghi\\z.png")), cartella + s("/loghi/z.png"));
    EXPECT_EQ(FILE_IMMAGINE(s("manca.png")), QString());

    QString scelta;
    // Replaces the file chooser with a lambda returning scelta, so each click picks whatever
    // scelta holds at that moment. It is set back to an empty function at the end.
    TablePage::IMPOSTA_SCELTA_IMMAGINE([&scelta](QWidget *, const QString &) { return scelta; });
    TFRM_TABELLE t;
    TablePage *marche = t.PAGINA(s("TB_MARCA"));
    ASSERT_TRUE(marche->PAGINA().Q_TABELLA.Locate({s("CODICE")}, {1}));
    marche->MOSTRA_RIGA();
    auto *logo = w<QLabel>(*marche, "IMG_LINK_LOGO");
    // Publisher 1 has no logo yet, so its picture label is hidden.
    EXPECT_TRUE(logo->isHidden());
    scelta = cartella + s("/loghi/z.png");
    // Choosing a picture puts the page in edit mode and shows it; saving stores the path relative
    // to the photo folder.
    w<QPushButton>(*marche, "SB_LINK_LOGO")->click();
    EXPECT_TRUE(marche->PAGINA().IN_MODIFICA());
    EXPECT_FALSE(logo->isHidden());
    w<QPushButton>(*marche, "SB_SALVA")->click();
    EXPECT_EQ(n.valore(s("SELECT LINK_LOGO FROM TB_MARCA WHERE CODICE = 1")).toString(), s("loghi/z.png"));
    EXPECT_TRUE(n.messaggi->messages.isEmpty());

    // a logo that cannot be read is reported; a category picture is skipped silently
    scelta = cartella + s("/rotta.png");
    w<QPushButton>(*marche, "SB_LINK_LOGO")->click();
    EXPECT_TRUE(logo->isHidden());
    EXPECT_EQ(n.messaggi->messages.size(), 1);
    // The category page takes the same unreadable file without a message. It keeps the file's
    // relative name and leaves the picture hidden.
    TablePage *categorie = t.PAGINA(s("TB_CATEGORIA"));
    n.messaggi->messages.clear();
    w<QPushButton>(*categorie, "SB_LINK_IMMAGINE")->click();
    EXPECT_EQ(
        static_cast<QLineEdit *>(categorie->EDITORE(s("LINK_IMMAGINE"))->findChild<QLineEdit *>())->text(),
        s("rotta.png"));
    EXPECT_TRUE(w<QLabel>(*categorie, "IMG_LINK_IMMAGINE")->isHidden());
    EXPECT_TRUE(n.messaggi->messages.isEmpty());
    TablePage::IMPOSTA_SCELTA_IMMAGINE({});
}

TEST_F(Finestre, CustomerSubcategoriesPaintedInTheirColour)
{
    const struct {
        QVariant memorizzato;
        int rgb;
    } colori[] = {{0, -1},         {255, 0xFF0000}, {0xFF0000, 0x0000FF}, {0x00FF00, 0x00FF00},
                  {-16777211, -1}, {QVariant(), -1}};
    for (const auto &c : colori)
        EXPECT_EQ(COLORE_RGB(c.memorizzato), c.rgb) << c.memorizzato.toString().toStdString();

    // ALUNNI stores 255 and DOCENTI stores 0, the two cases checked on the grid.
    n.esegui("INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI, COLORE) VALUES (1, 'ALUNNI', 255), "
             "(2, 'DOCENTI', 0)");
    TFRM_TABELLE t;
    QTableView *griglia = t.PAGINA(s("TB_SUBCATEGCLI"))->GRIGLIA();
    const QModelIndex alunni = griglia->model()->index(0, 1), docenti = griglia->model()->index(1, 1);
    ASSERT_EQ(alunni.data().toString(), s("ALUNNI"));
    EXPECT_EQ(alunni.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // A row with no colour gets no background, and its text is drawn black.
    EXPECT_FALSE(docenti.data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(docenti.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

TEST_F(Finestre, PublishersFromTheBarcodesOnInstallation1041)
{
    // Installation 1041 is set for the barcode assignment. Publishers 1 and 2 get EAN prefixes
    // 88081 and 88045, and publisher 3 gets an empty one.
    IMPOSTAZIONI.ZUPCOD = 1041;
    n.esegui("UPDATE TB_MARCA SET CODICE_EAN = '88081' WHERE CODICE = 1");
    n.esegui("UPDATE TB_MARCA SET CODICE_EAN = '88045' WHERE CODICE = 2");
    n.esegui("UPDATE TB_MARCA SET CODICE_EAN = '' WHERE CODICE = 3");
    // Four titles have no publisher (0). Titles 31 and 32 carry barcodes with the prefixes of
    // publishers 1 and 2 after 978, 33 has no barcode, and 34 has a prefix no publisher uses.
    // Title 21 already belongs to publisher 2, yet its barcode carries publisher 1's prefix.
    n.articolo(31, 0, 10, 10, 5, "X1", "Senza marca 1");
    n.articolo(32, 0, 10, 10, 5, "X2", "Senza marca 2");
    n.articolo(33, 0, 10, 10, 5, "X3", "Senza codice");
    n.articolo(34, 0, 10, 10, 5, "X4", "Editore ignoto");
    n.esegui("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = '9788808111111' WHERE CODICE = 31");
    n.esegui("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = '9788804520222' WHERE CODICE = 32");
    n.esegui("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = '9788899999999' WHERE CODICE = 34");
    n.esegui("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = '9788808100000' WHERE CODICE = 21");
    const auto marche = [&] {
        QList<int> m;
        for (int a : {31, 32, 33, 34, 21})
            m << n.valore(s("SELECT MARCA FROM TB_ARTICOLO WHERE CODICE = :A"), {{s("A"), a}}).toInt();
        return m;
    };
    // the first publisher by description is not code 0: nothing happens
    n.esegui("UPDATE TB_MARCA SET DESCRIZIONE = 'ZZ NESSUNA', CODICE_EAN = NULL WHERE CODICE = 0");
    // The call returns -1 and every title, 21 included, keeps its publisher.
    EXPECT_EQ(ASSEGNA_MARCHE_DA_CODICE_A_BARRE(), -1);
    EXPECT_EQ(marche(), (QList<int>{0, 0, 0, 0, 2}));

    // Once publisher 0 sorts first by description, a double-click on the EAN label of page 1 runs
    // the assignment. Title 31 becomes ZANICHELLI and 32 MONDADORI, 33 and 34 stay at 0, and 21
    // keeps publisher 2.
    n.esegui("UPDATE TB_MARCA SET DESCRIZIONE = 'AA NESSUNA' WHERE CODICE = 0");
    TFRM_TABELLE t;
    t.show();
    t.MOSTRA_PAGINA(1);
    TablePage *pagina = t.PAGINA(s("TB_MARCA"));
    QTest::mouseDClick(w<QLabel>(*pagina, "L_EAN"), Qt::LeftButton);
    // an article without barcode never matches the publisher whose EAN prefix is empty
    EXPECT_EQ(marche(), (QList<int>{1, 2, 0, 0, 2}));
}

TEST_F(Finestre, LabelsOfTheTickedPublishersOnInstallation1033)
{
    {
        // On the default installation, 1000, the situation window has no labels panel and no
        // labels button.
        TFRM_INVENTARIO_01 altrove;
        EXPECT_EQ(altrove.ETICHETTE(), nullptr);
        EXPECT_EQ(altrove.findChild<QPushButton *>(s("SB_ETICHETTE")), nullptr);
    }
    IMPOSTAZIONI.ZUPCOD = 1033;
    // Adds a 14/06 count of 2 for title 13, besides the 01/01 counts of titles 11 and 12.
    n.conteggio(13, "20240614", 2);
    TFRM_INVENTARIO_01 situazione;
    ASSERT_NE(situazione.ETICHETTE(), nullptr);
    EXPECT_FALSE(situazione.ETICHETTE()->isHidden());
    w<QPushButton>(situazione, "SB_ETICHETTE")->click();
    auto *marche = w<QListWidget>(*situazione.ETICHETTE(), "LB_MARCHE_ETICHETTE");
    const QList<QListWidgetItem *> zanichelli = marche->findItems(s("ZANICHELLI"), Qt::MatchExactly);
    ASSERT_EQ(zanichelli.size(), 1);
    zanichelli.first()->setCheckState(Qt::Checked);
    n.messaggi->messages.clear();
    // Printing the ticked publishers notifies each publisher's name, then the start and the end of
    // generation, and fills TB_TMPBARRE.
    w<QPushButton>(*situazione.ETICHETTE(), "SB_STAMPA_ETICHETTE")->click();
    EXPECT_EQ(
        n.messaggi->messages,
        (QStringList{s("ZANICHELLI"), s(" Inizio stampa Etichette, mettere la carta nella stampante!  "),
                     s(" Termine generazione Etichette ")}));
    // 11 counted 5, 12 counted 2, 13 counted 2
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_TMPBARRE")).toInt(), 9);
}

TEST_F(Finestre, ToolWindowsKeepTheirPosition)
{
    {
        // The first window's print tool is moved and then destroyed along with it; events are
        // processed so the move takes effect before that.
        TFRM_INVENTARIO_01 prima;
        prima.Stampa();
        prima.STAMPE()->move(123, 145);
        QCoreApplication::processEvents();
    }
    // A new window places its print tool where the last one was left, both before and after
    // Stampa.
    TFRM_INVENTARIO_01 dopo;
    EXPECT_EQ(dopo.STAMPE()->pos(), QPoint(123, 145));
    dopo.Stampa();
    EXPECT_EQ(dopo.STAMPE()->pos(), QPoint(123, 145));
}

TEST_F(Finestre, CountedQuantityTypedAndPasted)
{
    n.conteggio(13, "20240614", 2);
    TFRM_INVENTARIO_01 situazione;
    situazione.show();
    QApplication::setActiveWindow(&situazione);
    // Loads publisher 1's count of 14/06, where only title 13 was counted.
    situazione.SCEGLI_INVENTARIO(1, s("20240614"));
    auto *griglia = w<QTableView>(situazione, "DBGrid1");
    ASSERT_EQ(griglia->model()->rowCount(), 1);
    // a correction repaints its row, never the whole grid
    QSignalSpy azzeramenti(griglia->model(), &QAbstractItemModel::modelReset);
    // provaCasi is given the notifier, the message expected for text that is not a number, 0.0,
    // and three callbacks. These select the row and return the quantity editor, press SB_STALVA,
    // and read the stored quantity back.
    digitazione::provaCasi(
        n.messaggi, s("Il valore del campo Q.tà non è valido: non è un numero."), 0.0,
        [&] {
            griglia->setCurrentIndex(griglia->model()->index(0, 0));
            return w<QLineEdit>(situazione, "E_QTA");
        },
        [&] { w<QPushButton>(situazione, "SB_STALVA")->click(); },
        [&] {
            return n.valore(s("SELECT QTA_PRESENTE FROM TB_INVENTARI WHERE COD_ARTICOLO = 13 AND "
                              "DATA_INVENTARIO = '20240614'"));
        });
}
