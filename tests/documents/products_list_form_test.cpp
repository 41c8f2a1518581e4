// The products list and the quick product search offscreen on every backend: a free line attached
// to the article chosen, the lot rebuild on closing only in installation 1012, the search's
// preset, choice and empty close.

#include "documents/forms/products_list_form.h"
#include "documents/forms/quick_search_form.h"
#include "support/money_archive.h"

#include "support/test_main_forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using namespace soldi;
using namespace documenti;

// Articles 7 and 8 at price 10, and document 100 of type 3 for party 50 with two load lines on lot
// L9: 3 pieces of the loose 'Confettura sfusa' and 2 pieces of article 7.
class ElencoProdotti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        for (int a : {7, 8})
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO, COD_IVA, "
                     "PREZZO, "
                     "QTA, IVAINCLUSA, ANNULLATO, COD_VALUTA) VALUES (?, ?, ?, ?, 1, 10, 0, 0, 0, 1)"),
                   {a, s("Confettura %1").arg(a), s("C%1").arg(a), s("80000%1").arg(a)});
        provadoc::Riga carico{
            .codiceIva = 0, .aliquota = 0, .tipo = s("C"), .pezzo = QString(), .lotto = s("L9")};
        provadoc::Riga sfusa = carico, sette = carico;
        sfusa.qta = 3;
        sfusa.descrizione = s("Confettura sfusa");
        sette.qta = 2;
        sette.articolo = 7;
        sette.descrizione = s("Confettura 7");
        provadoc::scriviDocumento(d(),
                                  {.tipo = 3, .anagrafica = 50, .data = QDate(2025, 3, 1), .numero = s("B4")},
                                  {sfusa, sette}, 100);
    }
    // Lot rows recorded for document 100, read straight from TB_LOTTI.
    int lotti() { return valore(s("SELECT COUNT(*) FROM TB_LOTTI WHERE COD_DOCUMENTO = 100")).toInt(); }
};

TEST_P(ElencoProdotti, RigaLiberaAssociataERicostruzioneLotti)
{
    for (const int installazione : {1000, 1012}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        // Each round first makes the ORDINE_2 = 1 line a free line again, because the previous
        // round's double click attached it to article 8.
        esegui(s("UPDATE TB_MOVIMENTO SET COD_ARTICOLO = 99999 WHERE COD_DOCUMENTO = 100 AND ORDINE_2 = 1"));
        TFRM_ELENCOPRODOTTIDOCUMENTO f;
        f.COD_DOCUMENTO = 100;
        f.show();
        EXPECT_TRUE(f.findChild<QLabel *>(s("Label1"))->text().contains(s("B4")));
        EXPECT_TRUE(f.findChild<QTableView *>(s("DBG_ELENCO_DDT"))->isHidden());
        ASSERT_EQ(f.righe().size(), 2);
        auto *g = f.findChild<QTableView *>(s("DBGrid1"));
        g->setCurrentIndex(g->model()->index(0, 1));
        // scegliArticolo answers 8, so the double click on row 0 attaches article 8 and its
        // internal code C8 to that line.
        f.scegliArticolo = [] { return 8; };
        f.DBGrid1DblClick();
        EXPECT_EQ(f.righe().at(0).articolo, 8);
        EXPECT_EQ(f.righe().at(0).codInterno, s("C8"));
        f.reject();
        // Only installation 1012 records the lots as it closes.
        EXPECT_EQ(lotti(), installazione == 1012 ? 2 : 0) << installazione;
    }
}

TEST_P(ElencoProdotti, RicercaVeloceScelta)
{
    {
        TFRM_RIC_AVANZATA2 r;
        r.ARTICOLO.DESCRIZIONE = s("confettura");
        // show() runs the search with the preset description, filling E_Descrizione and the
        // results before any key is pressed.
        r.show();
        EXPECT_EQ(r.ARTICOLO.CODICE, 0); // the presets were used and cleared
        EXPECT_EQ(r.findChild<QLineEdit *>(s("E_Descrizione"))->text(), s("confettura"));
        ASSERT_EQ(r.risultati().size(), 2);
        // Price 10 with VAT code 1 is shown as 12,20, with VAT added.
        EXPECT_EQ(r.risultati().at(0).TPREZZO, s("12,20"));
        auto *g = r.findChild<QTableView *>(s("DBG_RICERCA"));
        EXPECT_FALSE(g->isHidden());
        // Rows follow description order, so row 1 is Confettura 8; Space on that row accepts the
        // dialog with that article.
        g->setCurrentIndex(g->model()->index(1, 1));
        QTest::keyClick(g, Qt::Key_Space);
        EXPECT_EQ(r.result(), QDialog::Accepted);
        EXPECT_EQ(r.ARTICOLO.CODICE, 8);
        EXPECT_EQ(r.ARTICOLO.DESCRIZIONE, s("Confettura 8"));
    }
    {
        TFRM_RIC_AVANZATA2 r;
        r.show();
        auto *cb = r.findChild<QLineEdit *>(s("E_CODBARRE"));
        cb->setText(s("800007"));
        // Return in the barcode field runs the search; 800007 matches only article 7, and text
        // that matches nothing empties the results and hides the grid.
        QTest::keyClick(cb, Qt::Key_Return);
        ASSERT_EQ(r.risultati().size(), 1);
        cb->setText(s("nessuno"));
        QTest::keyClick(cb, Qt::Key_Return);
        EXPECT_TRUE(r.risultati().isEmpty());
        EXPECT_TRUE(r.findChild<QTableView *>(s("DBG_RICERCA"))->isHidden());
        // Closing with nothing chosen leaves CODICE at 0.
        r.reject();
        EXPECT_EQ(r.ARTICOLO.CODICE, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, ElencoProdotti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
