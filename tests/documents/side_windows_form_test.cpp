// The editor's earlier-documents and lots windows offscreen on every backend: a customer order
// recalls the account's only earlier document, marks and inserts its lines, and leaves the source
// as it was when closed unsaved; F6 asks the type; F4 shows the lots of a line and takes the
// requested quantities into it.

#include "core/base/settings.h"
#include "documents/editor/document_editor.h"
#include "documents/forms/distributor_import_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/earlier_documents_window.h"
#include "documents/forms/lots_window.h"
#include "documents/forms/price_list_form.h"
#include "documents/register.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using namespace soldi;
using namespace documenti;

// Fixture run once per database backend from testdb::availableBackends(). Each test starts from
// the Archivio base state plus article 7 and the two-line document 700 written in SetUp.
class FinestreLaterali : public Archivio
{
  protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the database these statements write to exists by then.
        Archivio::SetUp();
        // IMPOSTAZIONI is set here before any form is built. Tests that change ZUPCOD do so after
        // this, inside their own body.
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        // Registration happens before nuovo creates any TFRM_001_DOCUMENTO, which then looks up
        // its side windows by object name.
        REGISTRA_FINESTRE_DOCUMENTI();
        // With payment terms, default price list and PERC_RIVALSA at zero on every account, row
        // amounts depend only on the article data. For example, 3 × 20 = 60 in the F4 test.
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        // Article 7 has price 20 and purchase price 14. The F4 test's amount uses 20; the 1033
        // test marks up 14.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (7, 'Storia antica', 'ST1', 4, 20, 14, 0, 0, 0, 'Pz.', 1, 0)"));
        // The account's one estimate (type 30) of two lines.
        const provadoc::Riga storia{
            .prezzo = 18, .codiceIva = 4, .aliquota = 4, .articolo = 7, .descrizione = s("Storia antica")};
        // Both lines copy every field of storia; only the quantities differ, 6 and 2.
        provadoc::Riga prima = storia, seconda = storia;
        prima.qta = 6;
        seconda.qta = 2;
        // Code 700 is the one statiSorgente queries and the one expected as provenienza of the
        // inserted line.
        provadoc::scriviDocumento(d(), {.tipo = 30, .data = QDate(2025, 2, 1), .numero = s("3")},
                                  {prima, seconda}, 700);
    }
    // The type is set before APRI_DOCUMENTO(0) opens the document. show() makes the isVisible
    // checks on child windows meaningful. EXPECT rather than ASSERT is used because the helper
    // returns a value.
    std::unique_ptr<TFRM_001_DOCUMENTO> nuovo(int tipo)
    {
        auto f = std::make_unique<TFRM_001_DOCUMENTO>(1);
        f->TIPO_DOCUMENTO = tipo;
        EXPECT_TRUE(f->APRI_DOCUMENTO(0));
        f->show();
        return f;
    }
    // Joins two results with a space: the count of document 700's lines still at STATO 0 with no
    // COD_DOCUMENTO_PROV, and its QUADRATURA. "2 0" means both lines are untouched and the
    // quadrature is 0.
    QString statiSorgente()
    {
        return valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 700 AND STATO = 0 AND "
                        "COD_DOCUMENTO_PROV = 0"))
                   .toString() +
               QLatin1Char(' ') +
               valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 700")).toString();
    }
};

TEST_P(FinestreLaterali, OrdineClienteRichiamaIlPreventivo)
{
    auto f = nuovo(10);
    f->richiamoOrdiniClick();
    // w<> finds a child by object name. The ASSERT stops the test before a null pointer is used.
    auto *tw = w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI");
    ASSERT_TRUE(tw);
    EXPECT_TRUE(tw->isVisible());
    // A single document opens straight on its lines.
    EXPECT_FALSE(w<QComboBox>(tw, "Q_SELDOC")->isEnabled());
    auto *g = w<QTableView>(tw, "SG_ELEMENTIDOC");
    ASSERT_EQ(g->model()->rowCount(), 2);
    // In the lines grid, column 2 holds the internal code and column 5 the quantity.
    EXPECT_EQ(g->model()->index(0, 2).data().toString(), s("ST1"));
    EXPECT_EQ(g->model()->index(0, 5).data().toString(), s("6"));

    // Double click: the whole line; typed 1 of 2: partial.
    g->setCurrentIndex(g->model()->index(0, 3));
    tw->SG_ELEMENTIDOCDblClick();
    // After a whole-line insert, column 9 reads INSERITO, column 6 takes all 6, and column 5 is
    // struck out.
    EXPECT_EQ(g->model()->index(0, 9).data().toString(), s("INSERITO"));
    EXPECT_EQ(g->model()->index(0, 6).data().toString(), s("6"));
    EXPECT_EQ(g->model()->index(0, 5).data(Qt::FontRole).value<QFont>().strikeOut(), true);
    // Typing 1 in column 6 of the two-piece line makes it PARZIALE.
    ASSERT_TRUE(g->model()->setData(g->model()->index(1, 6), s("1")));
    EXPECT_EQ(g->model()->index(1, 9).data().toString(), s("PARZIALE"));
    EXPECT_EQ(g->model()->index(1, 5).data().toString(), s("1"));
    // Non-numeric input is refused, so setData returns false and the model keeps 1.
    EXPECT_FALSE(g->model()->setData(g->model()->index(1, 6), s("uno")));

    // Confirming copies the marked lines into the editor with their chosen quantities, 6 and 1,
    // and both show in SG_INSERISCO.
    QTest::mouseClick(w<QPushButton>(tw, "abcPicSpeedBtn11"), Qt::LeftButton);
    ASSERT_EQ(f->documento().righe().size(), 2);
    EXPECT_EQ(f->documento().righe().at(0).quantita, 6);
    EXPECT_EQ(f->documento().righe().at(1).quantita, 1);
    EXPECT_EQ(f->documento().righe().at(1).provenienza, 700);
    EXPECT_EQ(w<QTableView>(f.get(), "SG_INSERISCO")->model()->rowCount(), 2);

    // Closed without saving: the source is as it was.
    messaggi->answers = {false};
    EXPECT_TRUE(f->close());
    EXPECT_EQ(statiSorgente(), s("2 0"));
}

TEST_P(FinestreLaterali, F6ChiedeIlTipo)
{
    auto f = nuovo(1);
    auto *g = w<QTableView>(f.get(), "SG_INSERISCO");
    // A free line is added and aggiorna refreshes the grid, so row 0 exists for F6 to act on.
    f->documento().nuovaRigaLibera();
    f->aggiorna();
    g->setCurrentIndex(g->model()->index(0, 3));
    // Each inputs entry is the reply the next input prompt receives.
    messaggi->inputs = {s("41")};
    QTest::keyClick(g, Qt::Key_F6);
    // Type 41 only yields a message with its description, and no earlier-documents window is
    // shown.
    EXPECT_TRUE(messaggi->messages.contains(s("[41]:Conto Lavorazione ")));
    EXPECT_FALSE(w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI") &&
                 w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI")->isVisible());
    // A non-numeric type triggers the field-validation message.
    messaggi->inputs = {s("trenta")};
    QTest::keyClick(g, Qt::Key_F6);
    EXPECT_TRUE(messaggi->messages.last().startsWith(s("Il valore del campo Tipo di Documento")));
    // Type 30 matches the estimate from SetUp, so the window opens on its two lines.
    messaggi->inputs = {s("30")};
    QTest::keyClick(g, Qt::Key_F6);
    auto *tw = w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI");
    ASSERT_TRUE(tw);
    EXPECT_TRUE(tw->isVisible());
    EXPECT_EQ(w<QTableView>(tw, "SG_ELEMENTIDOC")->model()->rowCount(), 2);
    // Every test except the first sets this before f is destroyed; the first closes the form
    // through a No answer instead.
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, F4LottiNellaRiga)
{
    // Document 800 holds one line of ten pieces of article 7. It is the only lot the F4 window can
    // list.
    provadoc::scriviDocumento(d(),
                              {.tipo = 26, .anagrafica = 60, .data = QDate(2024, 12, 1), .numero = s("L1")},
                              {{.qta = 10,
                                .codiceIva = 0,
                                .aliquota = 0,
                                .tipo = s("C"),
                                .pezzo = QString(),
                                .articolo = 7,
                                .descrizione = s("Storia antica")}},
                              800);
    auto f = nuovo(1);
    // The article row becomes row 0 and the free line row 1.
    f->documento().impostaRigaCorrente({});
    ASSERT_TRUE(f->documento().AGGIUNGI_RIGA(7, 3));
    f->documento().nuovaRigaLibera();
    f->aggiorna();
    auto *g = w<QTableView>(f.get(), "SG_INSERISCO");

    // A free line has no lots: the window stays hidden.
    g->setCurrentIndex(g->model()->index(1, 3));
    QTest::keyClick(g, Qt::Key_F4);
    auto *tw = w<TW_SELEZIONALOTTO>(f.get(), "TW_SELEZIONALOTTO");
    ASSERT_TRUE(tw);
    EXPECT_FALSE(tw->isVisible());
    EXPECT_FALSE(w<QLabel>(tw, "LBL_NESSUNLOTTO")->isHidden());

    g->setCurrentIndex(g->model()->index(0, 3));
    QTest::keyClick(g, Qt::Key_F4);
    EXPECT_TRUE(tw->isVisible());
    EXPECT_EQ(w<QLabel>(tw, "LBL_LOTTO")->text(), s("Storia antica"));
    auto *l = w<QTableView>(tw, "SG_LOTTO");
    ASSERT_EQ(l->model()->rowCount(), 1);
    // The produced quantity of the lot, 10, is shown with two decimals and a comma.
    EXPECT_EQ(w<QLabel>(tw, "LBL_PRODOTTA")->text(), s("10,00"));
    // Column 7 takes the requested quantity: text is refused and 3 is accepted. The unloaded label
    // then shows 3.
    EXPECT_FALSE(l->model()->setData(l->model()->index(0, 7), s("tre")));
    ASSERT_TRUE(l->model()->setData(l->model()->index(0, 7), s("3")));
    EXPECT_EQ(w<QLabel>(tw, "LBL_SCARICATA")->text(), s("3"));
    // Confirming hides the window, sets the row to 3 pieces (3 × 20 = 60), and records one lot
    // entry of 3.
    QTest::mouseClick(w<QPushButton>(tw, "abcPicSpeedBtn9"), Qt::LeftButton);
    EXPECT_FALSE(tw->isVisible());
    EXPECT_EQ(f->documento().righe().at(0).quantita, 3);
    EXPECT_DOUBLE_EQ(f->documento().righe().at(0).importo, 60);
    ASSERT_EQ(f->documento().InsiemeLotti().size(), 1);
    EXPECT_EQ(f->documento().InsiemeLotti().at(0).quantita, 3);
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, OrdineDelDistributoreNellaBolla)
{
    auto f = nuovo(3);
    bool bottoneSpento = false;
    // sulDialogo sets the handler for the order-loading dialog. It must be in place before the
    // button click on the form opens that dialog.
    sulDialogo<TFRM_CARICAMENTO_ORDINI>([&bottoneSpento](TFRM_CARICAMENTO_ORDINI &finestra) {
        auto *c = &finestra;
        auto *file = c->findChild<QLineEdit *>(s("EdtExcel"));
        file->setText(s(ZUP_FIXTURES_DIR "/documents/ordine_distributore.xlsx"));
        // Leaving the file field loads the workbook, which fills the sheet combo with two sheets.
        c->EdtExcelExit();
        auto *fogli = c->findChild<QComboBox *>(s("CmbFogli"));
        EXPECT_EQ(fogli->count(), 2);
        // The first sheet is selected, the preview waits for a choice; saving works at once.
        bottoneSpento = !c->findChild<QPushButton *>(s("BtnCarica"))->isEnabled();
        fogli->setCurrentIndex(1);
        QTest::mouseClick(c->findChild<QPushButton *>(s("SB_SALVA")), Qt::LeftButton);
    });
    QTest::mouseClick(w<QPushButton>(f.get(), "CaricamentodocumentiEsterni1"), Qt::LeftButton);
    EXPECT_TRUE(bottoneSpento);
    EXPECT_TRUE(messaggi->messages.contains(s("4")));
    // Saving brings three rows into the document; the second keeps the spreadsheet's description.
    ASSERT_EQ(f->documento().righe().size(), 3);
    EXPECT_EQ(f->documento().righe().at(1).descrizione, s("Il lago d'inverno"));
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, RicercaPerMarcaTotaliEMenuDellElenco)
{
    IMPOSTAZIONI.ZUPCOD = 1014; // searches by brand, category and subcategory
    // Emptying TB_MARCA leaves code 3 as the only brand in the table.
    esegui(s("DELETE FROM TB_MARCA"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'ZANICHELLI')"));
    // Only article 8 carries brand 3. Text "storia" matches both articles, but the brand filter
    // leaves one row.
    esegui(s(
        "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PEZZO, COD_VALUTA, QTA, "
        "MARCA) VALUES (8, 'Storia moderna', 'ST2', 4, 20, 'Pz.', 1, 0, 3)"));
    auto f = nuovo(1);
    auto *marca = w<QComboBox>(f.get(), "CB_MARCA");
    ASSERT_TRUE(marca->isVisibleTo(f.get()));
    EXPECT_EQ(marca->itemText(0), s("(Nessuno)"));
    w<QLineEdit>(f.get(), "E_ARTICOLO")->setText(s("storia"));
    marca->setCurrentIndex(marca->findData(3));
    // Return on the brand combo starts the search that fills GRIGLIA_ELENCO.
    QTest::keyClick(marca, Qt::Key_Return);
    auto *lista = w<QTableView>(f.get(), "GRIGLIA_ELENCO");
    ASSERT_EQ(lista->model()->rowCount(), 1);
    EXPECT_EQ(lista->model()->index(0, 0).data().toString(), s("Storia moderna"));
    // The list grid carries two actions; the second opens the class reservations view.
    EXPECT_EQ(lista->actions().size(), 2);
    EXPECT_EQ(lista->actions().at(1)->text(), s("Situazione prenotazioni classi"));

    // Ctrl+T shows and hides the totals.
    auto *totali = f->findChild<QShortcut *>(s("Totali"));
    ASSERT_TRUE(totali);
    auto *tw = w<QWidget>(f.get(), "TW_TOTALI_DOC001");
    ASSERT_TRUE(tw);
    // The starting visibility is not assumed. The test only checks that one click flips it and a
    // second click restores it.
    const bool prima = tw->isVisible();
    f->TotaliClick();
    EXPECT_NE(tw->isVisible(), prima);
    f->TotaliClick();
    EXPECT_EQ(tw->isVisible(), prima);
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, Installazione1006CodiceInDueCaselle)
{
    IMPOSTAZIONI.ZUPCOD = 1006;
    // The whole code ABC123456 splits into "ABC" for E1 and "123456" for E2.
    esegui(s("UPDATE TB_ARTICOLO SET COD_INTERNO = 'ABC123456' WHERE CODICE = 7"));
    auto f = nuovo(1);
    // Under this setting the single code field is hidden in favour of the two boxes.
    EXPECT_FALSE(w<QLineEdit>(f.get(), "E_CODART")->isVisibleTo(f.get()));
    auto *e1 = w<QLineEdit>(f.get(), "E1");
    auto *e2 = w<QLineEdit>(f.get(), "E2");
    e1->setText(s("ABC"));
    e2->setText(s("123456"));
    QTest::keyClick(e2, Qt::Key_Return);
    ASSERT_EQ(f->documento().righe().size(), 1);
    EXPECT_EQ(f->documento().righe().at(0).articolo, 7);
    // After a match, E2 is cleared for the next code.
    EXPECT_TRUE(e2->text().isEmpty());

    // A whole code not in the catalogue: the offer to insert it (No here).
    messaggi->answers = {false};
    e2->setText(s("999999"));
    QTest::keyClick(e2, Qt::Key_Return);
    EXPECT_TRUE(
        messaggi->messages.contains(s("Articolo ricercato non presente in magazzino. Vuoi INSERIRLO ?")));
    EXPECT_EQ(f->documento().righe().size(), 1);
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, Installazione1033PrezzoDalListino)
{
    IMPOSTAZIONI.ZUPCOD = 1033;
    esegui(s("INSERT INTO TB_TIPOLISTINO (CODICE, TIPO_LISTINO, FLAG) VALUES (1, 'Scuole', 0)"));
    // Price list 9, of list type 1, carries a 50 percent markup, and article 7 is assigned to it.
    esegui(s("INSERT INTO TB_LISTINI (CODICE, COD_LISTINO, TIPO_LISTINO, DESCRIZIONE, PERCENTUALE, "
             "PERCENTUALE_RC) "
             "VALUES (1, 9, 1, 'Ricarico', 50, 0)"));
    esegui(s("UPDATE TB_ARTICOLO SET COD_LISTINO = 9 WHERE CODICE = 7"));
    auto f = nuovo(1);
    f->documento().impostaRigaCorrente({});
    ASSERT_TRUE(f->documento().AGGIUNGI_RIGA(7, 3));
    f->aggiorna();
    auto *g = w<QTableView>(f.get(), "SG_INSERISCO");
    g->setCurrentIndex(g->model()->index(0, 3));
    // F3 opens the price list dialog. The handler checks it lists one entry and picks it with
    // Return.
    sulDialogo<TFRM_ELENCO_PREZZI>([](TFRM_ELENCO_PREZZI &finestra) {
        auto *p = &finestra;
        ASSERT_EQ(p->voci().size(), 1);
        QTest::keyClick(p->findChild<QTableView *>(s("DBGrid1")), Qt::Key_Return);
    });
    QTest::keyClick(g, Qt::Key_F3);
    // 14 marked up by 50 %, the row's price being without VAT.
    EXPECT_DOUBLE_EQ(f->documento().righe().at(0).prezzo, 21);
    // The amount also comes to 21 after the price is taken from the list.
    EXPECT_DOUBLE_EQ(f->documento().righe().at(0).importo, 21);
    f->CONTATORE_CHIUSURA = 1;
}

// Each run is named after its backend through testdb::BackendName().
INSTANTIATE_TEST_SUITE_P(Backend, FinestreLaterali, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
