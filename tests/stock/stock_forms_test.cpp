// The stock windows driven through the main window's commands: "Inventario" counts, lists and
// saves a publisher and opens the situation, whose print tool window the main print button
// shows; "Tabelle Principali" opens the catalogue tables, whose pages keep their rules.

#include "stock_fixture.h"

#include "core/data/data_module.h"
#include "core/records/loaders_letterhead.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "masterdata/forms/table_page.h"
#include "stock/catalogue_tables.h"
#include "stock/forms/catalogue_tables_form.h"
#include "stock/forms/stock_count_form.h"
#include "stock/forms/stocktaking_form.h"
#include "stock/register.h"
#include "support/test_main_forms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace stock_test;

namespace
{

template <class T> T *w(QObject &padre, const char *nome)
{
    T *trovato = padre.findChild<T *>(QLatin1String(nome));
    EXPECT_NE(trovato, nullptr) << nome;
    return trovato;
}

class Finestre : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Accesso_dati = new TAccesso_dati;
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
        REGISTRA_FINESTRE_MAGAZZINO();
        FRM_MAIN = new TFRM_MAIN;
        FRM_MAIN->resize(1280, 800);
        FRM_MAIN->show();
    }
    void TearDown() override
    {
        REGISTRA_COMANDO(Comandi::INVENTARIO, {});
        REGISTRA_COMANDO(Comandi::TABELLE_PRINCIPALI, {});
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
    }
    template <class F> F *figlia()
    {
        for (QMdiSubWindow *f : FRM_MAIN->AREA_FIGLI()->subWindowList())
            if (auto *x = qobject_cast<F *>(f->widget()))
                return x;
        return nullptr;
    }
    // Runs a modal command, handing its dialog to `fai` once it is shown.
    template <class D> void modale(const QString &comando, std::function<void(D &)> fai)
    {
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            visto = true;
            fai(*d);
            d->reject();
        });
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
    EXPECT_TRUE(n.messaggi->messages.contains(s("Selezionare una marca o un fornitore")));

    auto *marca = w<QComboBox>(*conta, "CB_MARCA");
    marca->setCurrentIndex(marca->findText(s("ZANICHELLI")));
    n.messaggi->inputs = {s("3")};
    w<QPushButton>(*conta, "SB_CERCA")->click();
    auto *griglia = w<QTableWidget>(*conta, "DBGrid1");
    ASSERT_EQ(griglia->rowCount(), 2);
    EXPECT_EQ(griglia->item(0, 1)->text(), s("Matematica 1"));
    EXPECT_EQ(griglia->item(0, 3)->text(), s("12"));
    EXPECT_EQ(griglia->item(1, 0)->text(), s("Z003"));

    w<QDateEdit>(*conta, "DT_INVENTARIO")->setDate(QDate(2024, 6, 14));
    w<QPushButton>(*conta, "SB_SALVA")->click();
    EXPECT_EQ(n.valore(s("SELECT SUM(QTA_PRESENTE) FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614'"))
                  .toDouble(),
              15);

    w<QPushButton>(*conta, "SB_SITUAZIONE")->click();
    TFRM_INVENTARIO_01 *situazione = figlia<TFRM_INVENTARIO_01>();
    ASSERT_NE(situazione, nullptr);
    auto *albero = w<QTreeWidget>(*situazione, "TreeView1");
    const QList<QTreeWidgetItem *> zanichelli = albero->findItems(s("ZANICHELLI"), Qt::MatchExactly);
    ASSERT_EQ(zanichelli.size(), 1);
    QTreeWidgetItem *data = zanichelli.first()->child(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(0), s("14/06/2024"));
    emit albero->itemClicked(data, 0);
    EXPECT_EQ(w<QLabel>(*situazione, "L_CAPTION")->text(), s("(1) ZANICHELLI inventario del 14/06/2024"));
    EXPECT_EQ(w<QTableWidget>(*situazione, "DBGrid1")->rowCount(), 2);

    // the main window's print button shows the print tool window of the active child
    FRM_MAIN->AREA_FIGLI()->setActiveSubWindow(FRM_MAIN->AREA_FIGLI()->subWindowList().last());
    FRM_MAIN->findChild<QAction *>(s("tbtStampa"))->trigger();
    EXPECT_TRUE(situazione->STAMPE()->isVisible());

    // closing the count gives its titles' work column back
    conta->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(n.valore(s("SELECT SUM(QTA_TMP) FROM TB_ARTICOLO")).toDouble(), 0);
}

TEST_F(Finestre, CatalogueTablesKeepTheirRules)
{
    modale<TFRM_TABELLE>(Comandi::TABELLE_PRINCIPALI, [&](TFRM_TABELLE &t) {
        EXPECT_EQ(t.windowTitle(), s("Gestione tabelle collegate"));
        // a new category is linked at once to "(Nessuno)", and takes another code when its own is taken
        TablePage *categorie = t.PAGINA(s("TB_CATEGORIA"));
        w<QPushButton>(*categorie, "SB_NUOVO")->click();
        const int codice = static_cast<QLineEdit *>(categorie->EDITORE(s("CODICE")))->text().toInt();
        static_cast<QLineEdit *>(categorie->EDITORE(s("DESCRIZIONE")))->setText(s("SAGGISTICA"));
        n.esegui("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (:C, 'ALTRA')", {{s("C"), codice}});
        w<QPushButton>(*categorie, "SB_SALVA")->click();
        const QVariant nuovo =
            n.valore(s("SELECT CODICE FROM TB_CATEGORIA WHERE DESCRIZIONE = 'SAGGISTICA'"));
        ASSERT_TRUE(nuovo.isValid() && !nuovo.isNull());
        EXPECT_NE(nuovo.toInt(), codice);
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
    for (int i = 0; i < q.RecordCount(); ++i)
        if (q.value(i, q.FieldIndex(s("CODICE"))).toInt() == 10)
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
    EXPECT_EQ(w<QLabel>(*categorie, "L_TOTALE")->text(), s("Totale schede prodotto : 2"));
    auto *destinazione = w<QComboBox>(*categorie, "CB_DESTINAZIONE");
    // no destination chosen
    w<QPushButton>(*categorie, "SB_ESEGUI")->click();
    EXPECT_TRUE(n.messaggi->messages.contains(s("Attenzione non hai selezionato la categoria")));
    destinazione->addItem(s("SCOLASTICA"), 20);
    destinazione->setCurrentIndex(0);
    w<QPushButton>(*categorie, "SB_ESEGUI")->click();
    EXPECT_TRUE(n.messaggi->messages.contains(s("Articoli ricodificati : 2")));
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_CATEGORIA WHERE CODICE = 10")).toInt(), 0);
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
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(1, 10, 5, 0), 3);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 11")).toDouble(), 17.10);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 12")).toDouble(), 0);
    // no discount: the price itself
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(2, 0, 0, 0), 2);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = 21")).toDouble(), 12);
    EXPECT_EQ(CALCOLA_PREZZI_ACQUISTO_MARCA(0, 0, 0, 0), 0);
}
