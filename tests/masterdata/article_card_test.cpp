// The article card offscreen: a book typed by barcode, an article edited, deleted, saves that
// close the card or are refused, the inventory grid, the quick-add of a lookup row, the stock
// recomputed on opening. What runs SQL runs on every backend; the rest on SQLite.

#include "articles_fixture.h"
#include "core/records/reservation_services.h"
#include "masterdata/article_card_logic.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/lookup_add.h"
#include "masterdata/lookup_add.h"
#include "reservations/services.h"

#include "support/decimal_typing.h"
#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using masterdata_test::Archivio;

namespace
{

// Types into an edit as the user does, replacing what it holds.
void digita(QLineEdit *edit, const QString &testo)
{
    // Focus comes first so the keys reach this edit and its focus handlers run as they do for a
    // user. Select-all plus Delete empties the edit, so the typed text replaces the old value
    // instead of being appended.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, testo);
}

// Shows a form as the active window, so that the focus moves as with a user.
void mostra(QWidget &form)
{
    form.show();
    form.activateWindow();
    // Waiting for activation matters because focus moves and focus colours only behave as for a
    // user in the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

// A trigger that refuses every change of an article, in the backend's own syntax.
void rifiutaModifiche(db::Database &d)
{
    // The trigger syntax differs by backend: SQLite aborts with RAISE(ABORT) and MariaDB raises
    // SQLSTATE 45000. Both carry the same text, which the refused-save test looks for in the
    // card's message.
    QSqlQuery q(d.sql());
    const bool ok =
        q.exec(d.backend() == db::Backend::SQLite
                   ? QStringLiteral("CREATE TRIGGER rifiuta BEFORE UPDATE ON TB_ARTICOLO BEGIN "
                                    "SELECT RAISE(ABORT, 'archivio in sola lettura'); END")
                   : QStringLiteral("CREATE TRIGGER rifiuta BEFORE UPDATE ON TB_ARTICOLO FOR EACH ROW "
                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'archivio in sola lettura'"));
    // If the backend rejects the trigger statement, the driver's error text is printed.
    ASSERT_TRUE(ok) << q.lastError().text().toStdString();
}

class SchedaArticolo : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        a = std::make_unique<Archivio>(GetParam());
        // Publisher 5 has the EAN prefix 88081. Publisher 6 has none, so the first save of one of
        // its books can fill it in.
        a->esegui(QStringLiteral(
            "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, CODICE_EAN) VALUES (5, 'ZANICHELLI', '88081')"));
        a->esegui(QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (6, 'NUOVA EDITRICE')"));
        // The learnt-prefix test picks category 1 by its description.
        a->esegui(QStringLiteral(
            "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE, RIFERI_EAN) VALUES (1, 'LIBRI', 'ISBN')"));
        // Article 50 is the stored book that most tests open: barcode 9788808000002, publisher 5,
        // category 1, prices 20 and 15, stock 3. The engine test expects that 3 to be passed on
        // when the card opens.
        a->esegui(QStringLiteral(
            "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO, MARCA, "
            "CATEGORIA, PREZZO, PREZZO_ACQ, QTA, SUBCATEGORIA) VALUES (50, 'GRAMMATICA', 'G1', "
            "'9788808000002', 5, 1, 20, 15, 3, 0)"));
        // These globals are read after saves, so they are reset so that no earlier test's values
        // leak in.
        COD_ARTICOLO_INSERITO = 0;
        CHIUDI_DOPO_SALVA = false;
        // This also keeps the engine of another test from running here.
        REGISTRA_SERVIZI_PRENOTAZIONI(nullptr); // the stored stock stands
    }
    void TearDown() override
    {
        // This pairs with the null registration above and runs before the database is released.
        INSTALLA_SERVIZI_PRENOTAZIONI();
        a.reset();
    }
    // Reads one column of one article by code. A missing row gives an invalid QVariant, which the
    // delete test relies on.
    QVariant col(int codice, const char *colonna)
    {
        return a->valore(
            QStringLiteral("SELECT %1 FROM TB_ARTICOLO WHERE CODICE = :C").arg(QLatin1String(colonna)),
            {{QStringLiteral("C"), codice}});
    }
    std::unique_ptr<Archivio> a;
};

TEST_P(SchedaArticolo, NewBookTypedByBarcodeGetsCheckDigitIsbnAndPublisher)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    mostra(scheda);
    ASSERT_EQ(scheda.stato(), TFRM_01_SCHEDA::Stato::Inserimento);
    auto *codbar = w<QLineEdit>(scheda, "E_CODBAR_UNITARIO");
    // The code is typed with hyphens and only twelve digits. The card drops the hyphens and
    // appends the EAN-13 check digit: the weighted sum is 111 and 120 − 111 = 9, giving
    // 9788808123459.
    digita(codbar, QStringLiteral("978-88-08-12345"));
    QTest::keyClick(codbar, Qt::Key_Return);
    EXPECT_EQ(codbar->text(), QStringLiteral("9788808123459"));
    // The ISBN edit gets the barcode without its leading 978. The five digits after 978, 88081,
    // pick publisher 5 by its EAN prefix.
    EXPECT_EQ(w<QLineEdit>(scheda, "E_L_ISBN")->text(), QStringLiteral("8808123459"));
    EXPECT_EQ(w<QComboBox>(scheda, "CB_MARCA")->currentText(), QStringLiteral("ZANICHELLI"));
    EXPECT_NE(QApplication::focusWidget(), codbar); // Enter moved on

    digita(w<QLineEdit>(scheda, "E_DESCRIZIONE"), QStringLiteral("Il libro nuovo"));
    auto *prezzo = w<QLineEdit>(scheda, "E_PREZZO");
    digita(prezzo, QStringLiteral("12,50"));
    // Focus is moved instead of calling a handler, so the purchase price is copied through the
    // same focus-out a user causes.
    w<QLineEdit>(scheda, "E_COD_INTERNO")->setFocus(); // leaving the sale price fills the purchase price
    EXPECT_EQ(w<QLineEdit>(scheda, "E_PREZZO_ACQ")->text().trimmed(), QStringLiteral("12,50"));
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);

    EXPECT_FALSE(scheda.isVisible()); // every save closes the card
    EXPECT_EQ(scheda.result(), QDialog::Accepted);
    // SetUp reset this to 0, so a positive value proves the save inserted. The card's ARTICOLO
    // must carry the same code.
    const int codice = COD_ARTICOLO_INSERITO;
    ASSERT_GT(codice, 0);
    EXPECT_EQ(scheda.ARTICOLO.CODICE, codice);
    EXPECT_EQ(col(codice, "CODBAR_UNITARIO").toString(), QStringLiteral("9788808123459"));
    EXPECT_EQ(col(codice, "L_ISBN").toString(), QStringLiteral("8808123459"));
    EXPECT_EQ(col(codice, "MARCA").toInt(), 5);
    EXPECT_DOUBLE_EQ(col(codice, "PREZZO_ACQ").toDouble(), 12.5);
    // No VAT code was typed; the save fills COD_IVA 4 and IVAINCLUSA 1 by itself.
    EXPECT_EQ(col(codice, "COD_IVA").toInt(), 4);
    EXPECT_EQ(col(codice, "IVAINCLUSA").toInt(), 1);
}

TEST_P(SchedaArticolo, PublisherPrefixLearntOnTheFirstSaveOfItsBook)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    mostra(scheda);
    // The five digits after 978 here are 88777. Publisher 6 has no prefix yet, so saving this book
    // with publisher 6 and category LIBRI must store 88777 as its CODICE_EAN.
    digita(w<QLineEdit>(scheda, "E_CODBAR_UNITARIO"), QStringLiteral("9788877712343"));
    digita(w<QLineEdit>(scheda, "E_DESCRIZIONE"), QStringLiteral("Atlante"));
    auto *marca = w<QComboBox>(scheda, "CB_MARCA");
    marca->setCurrentIndex(marca->findText(QStringLiteral("NUOVA EDITRICE")));
    auto *categoria = w<QComboBox>(scheda, "CB_CATEGORIA");
    categoria->setCurrentIndex(categoria->findText(QStringLiteral("LIBRI")));
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(scheda.isVisible());
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE_EAN FROM TB_MARCA WHERE CODICE = 6")).toString(),
              QStringLiteral("88777"));
}

TEST_P(SchedaArticolo, ExistingArticleEditedAndSaved)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // An opened article starts in browsing state.
    EXPECT_EQ(scheda.stato(), TFRM_01_SCHEDA::Stato::Consultazione);
    EXPECT_EQ(w<QLineEdit>(scheda, "E_PREZZO")->text(), QStringLiteral("       20,00")); // 12 characters
    auto *descrizione = w<QLineEdit>(scheda, "E_DESCRIZIONE");
    EXPECT_EQ(descrizione->text(), QStringLiteral("GRAMMATICA"));
    digita(descrizione, QStringLiteral("GRAMMATICA ITALIANA"));
    // Typing into a field of an opened article switches the card to editing.
    EXPECT_EQ(scheda.stato(), TFRM_01_SCHEDA::Stato::Modifica);
    QTest::keyClick(descrizione, Qt::Key_F9); // F9 saves and closes
    EXPECT_FALSE(scheda.isVisible());
    EXPECT_EQ(col(50, "DESCRIZIONE").toString(), QStringLiteral("GRAMMATICA ITALIANA"));
    EXPECT_EQ(col(50, "COD_INTERNO").toString(), QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(col(50, "PREZZO").toDouble(), 20.0);
    // The global is still at its SetUp value of 0, because an edit of a stored article does not go
    // through insertion.
    EXPECT_EQ(COD_ARTICOLO_INSERITO, 0); // no insertion
}

TEST_P(SchedaArticolo, ArticleDeletedFromTheCardButANewOneIsOnlyDropped)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // Deleting a stored article removes its row, so col returns an invalid value, and the main
    // panel is hidden.
    QTest::mouseClick(w<QToolButton>(scheda, "SB_ELIMINA"), Qt::LeftButton);
    EXPECT_FALSE(col(50, "CODICE").isValid());
    EXPECT_FALSE(w<QWidget>(scheda, "PANNELLO_PRINCIPALE")->isVisible());

    TFRM_01_SCHEDA nuova;
    nuova.APRI_ARTICOLO(0, 0);
    mostra(nuova);
    digita(w<QLineEdit>(nuova, "E_DESCRIZIONE"), QStringLiteral("Mai salvato"));
    // Elimina on a card never saved only drops it. The table ends with zero rows because article
    // 50 was deleted above and the new card was never written.
    QTest::mouseClick(w<QToolButton>(nuova, "SB_ELIMINA"), Qt::LeftButton);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 0);
}

TEST_P(SchedaArticolo, SaveClosesAsChiudiDopoSalvaSays)
{
    // Browsing, nothing pending: "Salva" closes only when the document editor asked for it.
    {
        TFRM_01_SCHEDA scheda;
        scheda.APRI_ARTICOLO(50, 1);
        mostra(scheda);
        QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
        // With CHIUDI_DOPO_SALVA false and nothing pending, a save leaves the card open.
        EXPECT_TRUE(scheda.isVisible());
    }
    CHIUDI_DOPO_SALVA = true;
    {
        TFRM_01_SCHEDA scheda;
        scheda.APRI_ARTICOLO(50, 1);
        mostra(scheda);
        QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(scheda.isVisible());
        // The flag serves one save only: the closing save clears it.
        EXPECT_FALSE(CHIUDI_DOPO_SALVA);
    }
    // A new card with neither internal code nor description is dropped silently; with the flag
    // set it closes, nothing written.
    CHIUDI_DOPO_SALVA = true;
    {
        TFRM_01_SCHEDA scheda;
        scheda.APRI_ARTICOLO(0, 0);
        mostra(scheda);
        // Only E_LINEA is filled, which is neither the internal code nor the description that a
        // new article needs.
        digita(w<QLineEdit>(scheda, "E_LINEA"), QStringLiteral("Autore senza titolo"));
        QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(scheda.isVisible());
        EXPECT_FALSE(CHIUDI_DOPO_SALVA);
        EXPECT_EQ(COD_ARTICOLO_INSERITO, 0);
        // The single row left is article 50, so nothing was inserted and no message was shown.
        EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO")).toInt(), 1);
        EXPECT_TRUE(a->messaggi->messages.isEmpty());
    }
}

TEST_P(SchedaArticolo, RefusedSaveKeepsTheTypedValuesAndSaysWhy)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    auto *descrizione = w<QLineEdit>(scheda, "E_DESCRIZIONE");
    digita(descrizione, QStringLiteral("NUOVO TITOLO"));
    auto *prezzo = w<QLineEdit>(scheda, "E_PREZZO");
    // "1,2,3" has two commas and is no number. The save refuses it before writing, and the message
    // names the field by its caption, Prezzo Vend.
    digita(prezzo, QStringLiteral("1,2,3"));
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(scheda.isVisible());
    // one message, naming the field
    EXPECT_EQ(a->messaggi->messages,
              QStringList{QStringLiteral("Il valore del campo Prezzo Vend. non è valido: non è un numero.")});
    EXPECT_EQ(descrizione->text(), QStringLiteral("NUOVO TITOLO"));
    // The typed description stays in the edit while the stored one is untouched.
    EXPECT_EQ(col(50, "DESCRIZIONE").toString(), QStringLiteral("GRAMMATICA"));

    // The database refuses the write: its reason is shown, the card stays with the values.
    rifiutaModifiche(a->db());
    a->messaggi->messages.clear();
    digita(prezzo, QStringLiteral("9,90"));
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(scheda.isVisible());
    ASSERT_EQ(a->messaggi->messages.size(), 1);
    // The card prefixes the database's reason with its own words, so the trigger's text appears
    // inside the message.
    EXPECT_TRUE(a->messaggi->messages[0].startsWith(QStringLiteral("Scheda non salvata: ")));
    EXPECT_TRUE(a->messaggi->messages[0].contains(QStringLiteral("archivio in sola lettura")));
    EXPECT_EQ(descrizione->text(), QStringLiteral("NUOVO TITOLO"));
    // The card stays in editing with the typed values, so a later save can try them again.
    EXPECT_EQ(scheda.stato(), TFRM_01_SCHEDA::Stato::Modifica);
    EXPECT_EQ(col(50, "DESCRIZIONE").toString(), QStringLiteral("GRAMMATICA"));
}

TEST_P(SchedaArticolo, SaleDiscountTypedAndPasted)
{
    std::unique_ptr<TFRM_01_SCHEDA> scheda;
    // provaCasi takes the expected refusal message, the value 0.0, and three callbacks: one
    // returns the edit, one saves, and one reads the stored SC_VENDITA.
    digitazione::provaCasi(
        a->messaggi, QStringLiteral("Il valore del campo Sconto Vend. non è valido: non è un numero."), 0.0,
        [&] {
            // a card saved closes: every case opens it again
            if (!scheda || !scheda->isVisible()) {
                // A card is created and opened on article 50 whenever there is none yet or the
                // last save hid it.
                scheda = std::make_unique<TFRM_01_SCHEDA>();
                scheda->APRI_ARTICOLO(50, 1);
                mostra(*scheda);
            }
            return w<QLineEdit>(*scheda, "E_SC_VENDITA");
        },
        [&] { QTest::mouseClick(w<QToolButton>(*scheda, "SB_SALVA"), Qt::LeftButton); },
        [&] { return col(50, "SC_VENDITA"); });
    // shown back in Italian form
    scheda = std::make_unique<TFRM_01_SCHEDA>();
    scheda->APRI_ARTICOLO(50, 1);
    // Reopened after the cases, the stored discount is shown with a decimal comma.
    EXPECT_EQ(w<QLineEdit>(*scheda, "E_SC_VENDITA")->text(), QStringLiteral("1234,5"));
}

// Another workstation receives copies and renames the title while the card is open: the card's
// save keeps the stock as it is now, and an edit of the renamed field is refused and read again.
TEST_P(SchedaArticolo, TheCardNeverWritesBackTheStockItReadNorOverwritesAnotherChange)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // This is the stock as the card read it, before another workstation adds 3.
    const double letta = col(50, "QTA").toDouble();
    a->esegui(QStringLiteral("UPDATE TB_ARTICOLO SET QTA = QTA + 3 WHERE CODICE = 50"));
    auto *prezzo = w<QLineEdit>(scheda, "E_PREZZO");
    digita(prezzo, QStringLiteral("21,00"));
    // Only the price was edited. The save writes it without any message and leaves QTA at the
    // other workstation's value, letta + 3.
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(a->messaggi->messages.isEmpty())
        << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(col(50, "PREZZO").toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(col(50, "QTA").toDouble(), letta + 3);

    TFRM_01_SCHEDA seconda;
    seconda.APRI_ARTICOLO(50, 1);
    mostra(seconda);
    // The description and the price change elsewhere after the second card was opened. The user
    // then edits the description too.
    a->esegui(QStringLiteral("UPDATE TB_ARTICOLO SET DESCRIZIONE = 'ALTRA', PREZZO = 30 WHERE CODICE = 50"));
    auto *descrizione = w<QLineEdit>(seconda, "E_DESCRIZIONE");
    digita(descrizione, QStringLiteral("MIA"));
    QTest::mouseClick(w<QToolButton>(seconda, "SB_SALVA"), Qt::LeftButton);
    // Nothing written; asked once about the field both changed; the card shows the article as
    // stored now with the description typed here.
    ASSERT_EQ(a->messaggi->messages.size(), 2) << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
    // the field by the caption the card shows
    EXPECT_TRUE(a->messaggi->messages[0].contains(QStringLiteral("(Descr. articolo)")))
        << a->messaggi->messages[0].toStdString();
    // The second message is the fixed text from db::reappliedConflictMessage.
    EXPECT_EQ(a->messaggi->messages[1], db::reappliedConflictMessage());
    // The refused save left the row as the other workstation wrote it.
    EXPECT_EQ(col(50, "DESCRIZIONE").toString(), QStringLiteral("ALTRA"));
    EXPECT_EQ(descrizione->text(), QStringLiteral("MIA"));
    // The price the user did not touch is taken from the stored row and shown as the bare value
    // 30.
    EXPECT_EQ(w<QLineEdit>(seconda, "E_PREZZO")->text(), QStringLiteral("30"));
    // "Salva" again stores it, over the price of the other workstation.
    QTest::mouseClick(w<QToolButton>(seconda, "SB_SALVA"), Qt::LeftButton);
    // Once the conflict has been shown, the next save writes the typed description and keeps the
    // other workstation's price.
    EXPECT_EQ(col(50, "DESCRIZIONE").toString(), QStringLiteral("MIA"));
    EXPECT_DOUBLE_EQ(col(50, "PREZZO").toDouble(), 30.0);
}

TEST_P(SchedaArticolo, NewCardSavedOnACodeTakenMeanwhileGetsAFreshOne)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    mostra(scheda);
    // A new card already holds a candidate code in its row when it opens.
    const int preso = scheda.riga().value(QStringLiteral("CODICE")).toInt();
    ASSERT_GT(preso, 0);
    // another workstation saves an article with the same code first
    a->esegui(QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (:C, 'ALTRA POSTAZIONE')"),
              {{QStringLiteral("C"), preso}});
    digita(w<QLineEdit>(scheda, "E_DESCRIZIONE"), QStringLiteral("Diario"));
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(scheda.isVisible());
    EXPECT_TRUE(a->messaggi->messages.isEmpty())
        << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
    const int nuovo = COD_ARTICOLO_INSERITO;
    // The save inserts under a different code without any message. Each row keeps its own
    // description, and the card's ARTICOLO follows the code actually used.
    EXPECT_NE(nuovo, preso);
    EXPECT_EQ(col(nuovo, "DESCRIZIONE").toString(), QStringLiteral("Diario"));
    EXPECT_EQ(col(preso, "DESCRIZIONE").toString(), QStringLiteral("ALTRA POSTAZIONE"));
    EXPECT_EQ(scheda.ARTICOLO.CODICE, nuovo);
}

// The grid "Situazione inventari": rows with no key, two of them identical.
TEST_P(SchedaArticolo, InventoryGridInsertsEditsAndDeletesOneRowAtATime)
{
    // The data is two identical rows (same article, date, quantity and company), one company-2
    // row, and one row of article 51 that must never be touched.
    for (const char *s : {"INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) "
                          "VALUES (50, '20230901', 4, 1)",
                          "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) "
                          "VALUES (50, '20230901', 4, 1)",
                          "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) "
                          "VALUES (50, '20240901', 7, 2)",
                          "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, COD_DITTA) "
                          "VALUES (51, '20230901', 4, 1)"})
        a->esegui(QString::fromUtf8(s));
    // Counts the TB_INVENTARI rows matching the given SQL condition.
    const auto righe = [this](const char *condizione) {
        return a
            ->valore(QStringLiteral("SELECT COUNT(*) FROM TB_INVENTARI WHERE ") + QLatin1String(condizione))
            .toInt();
    };
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // The grid sits on the TS_ALTRE page, so that page is made current first.
    w<QTabWidget>(scheda, "PAGINE")->setCurrentWidget(w<QWidget>(scheda, "TS_ALTRE"));
    auto *griglia = w<QTableView>(scheda, "GRID_INVENTARI");
    QAbstractItemModel *m = griglia->model();
    const auto cella = [m](int r, int c) { return m->index(r, c).data().toString(); };
    ASSERT_EQ(m->rowCount(), 3); // every company's rows of this article
    // The duplicate rows are found by quantity 4, and the last match is kept. Article 51's row is
    // not in this model, which holds 3 rows.
    int doppia = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (cella(r, 1) == QStringLiteral("4"))
            doppia = r;
    ASSERT_GE(doppia, 0);
    // DATA_INVENTARIO stored as 20230901 is shown as day/month/year.
    EXPECT_EQ(cella(doppia, 0), QStringLiteral("01/09/2023"));

    // one of two identical rows deleted, the other kept; the other article untouched
    griglia->setCurrentIndex(m->index(doppia, 0));
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_ELIMINA"), Qt::LeftButton);
    // Only one of the two identical rows goes, and article 51's row stays.
    EXPECT_EQ(righe("COD_ARTICOLO = 50 AND QTA_PRESENTE = 4"), 1);
    EXPECT_EQ(righe("COD_ARTICOLO = 51"), 1);
    ASSERT_EQ(m->rowCount(), 2);

    // an edited row is changed in place, not added; a quantity typed with "." is a decimal,
    // text that is no number is refused and leaves the cell as it was
    for (int r = 0; r < m->rowCount(); ++r)
        if (cella(r, 1) == QStringLiteral("4"))
            doppia = r;
    // Pasted text that is no number is refused with one message naming the Q.tà column, and the
    // cell keeps 4.
    digitazione::scriviCella(griglia, doppia, 1, QStringLiteral("cinque"), true); // pasted
    ASSERT_EQ(a->messaggi->messages.size(), 1);
    EXPECT_TRUE(a->messaggi->messages[0].contains(QStringLiteral("Q.tà")))
        << a->messaggi->messages[0].toStdString();
    EXPECT_EQ(cella(doppia, 1), QStringLiteral("4"));
    a->messaggi->messages.clear();
    // A typed 5.5 is read as a decimal and shown back with a comma.
    digitazione::scriviCella(griglia, doppia, 1, QStringLiteral("5.5"));
    EXPECT_EQ(cella(doppia, 1), QStringLiteral("5,5"));
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_SALVA"), Qt::LeftButton);
    // The edit updated the row in place: still two rows, one now at 5.5 with its original date and
    // company.
    EXPECT_EQ(righe("COD_ARTICOLO = 50"), 2);
    EXPECT_EQ(
        righe("COD_ARTICOLO = 50 AND QTA_PRESENTE = 5.5 AND DATA_INVENTARIO = '20230901' AND COD_DITTA = 1"),
        1);

    // a new row takes the article, the company and the card's prices; without a date it is refused
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_NUOVO"), Qt::LeftButton);
    // BT_INV_NUOVO appends, so the new row is the last one.
    const int nuova = m->rowCount() - 1;
    digitazione::scriviCella(griglia, nuova, 1, QStringLiteral("3"));
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_SALVA"), Qt::LeftButton);
    ASSERT_EQ(a->messaggi->messages.size(), 1);
    // Saving a new row without a date gives this message and writes nothing.
    EXPECT_EQ(a->messaggi->messages[0], QStringLiteral("Data non valida"));
    a->messaggi->messages.clear();
    EXPECT_EQ(righe("COD_ARTICOLO = 50"), 2);
    // The date is typed as day/month/year and stored as 20250115.
    digitazione::scriviCella(griglia, nuova, 0, QStringLiteral("15/01/2025"));
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_SALVA"), Qt::LeftButton);
    // The new row took article 50, company 1, and the card's sale and purchase prices 20 and 15.
    EXPECT_EQ(
        righe("COD_ARTICOLO = 50 AND DATA_INVENTARIO = '20250115' AND QTA_PRESENTE = 3 AND COD_DITTA = 1 "
              "AND PREZZO_VENDITA = 20 AND PREZZO_ACQUISTO = 15"),
        1);
    EXPECT_EQ(m->rowCount(), 3);

    // a typed row never saved is only dropped
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_NUOVO"), Qt::LeftButton);
    // After BT_INV_NUOVO the unsaved row is current, so Elimina drops it from the grid only and
    // the database still holds 3 rows.
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_ELIMINA"), Qt::LeftButton);
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(righe("COD_ARTICOLO = 50"), 3);

    // a row another workstation deleted meanwhile: said, nothing else deleted
    a->esegui(QStringLiteral("DELETE FROM TB_INVENTARI WHERE COD_ARTICOLO = 50 AND COD_DITTA = 2"));
    for (int r = 0; r < m->rowCount(); ++r)
        if (cella(r, 1) == QStringLiteral("7"))
            griglia->setCurrentIndex(m->index(r, 0));
    // Deleting a row that is already gone gives this message and deletes no other row. The grid
    // drops the stale row.
    QTest::mouseClick(w<QPushButton>(scheda, "BT_INV_ELIMINA"), Qt::LeftButton);
    ASSERT_EQ(a->messaggi->messages.size(), 1);
    EXPECT_EQ(a->messaggi->messages[0], QStringLiteral("La riga di inventario non esiste più."));
    EXPECT_EQ(righe("COD_ARTICOLO = 50"), 2);
    EXPECT_EQ(m->rowCount(), 2);
}

TEST_P(SchedaArticolo, DuplicateBarcodeWhileInsertingKeepsEnterInTheEdit)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    mostra(scheda);
    auto *codbar = w<QLineEdit>(scheda, "E_CODBAR_UNITARIO");
    // This is article 50's barcode typed into a new card. Return marks the edit red and keeps the
    // focus there instead of moving on.
    digita(codbar, QStringLiteral("9788808000002"));
    QTest::keyClick(codbar, Qt::Key_Return);
    EXPECT_TRUE(codbar->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(QApplication::focusWidget(), codbar);
}

// Logic without SQL of its own: SQLite only.
class SchedaArticoloLocale : public SchedaArticolo
{
};

TEST_P(SchedaArticoloLocale, EditsShowTheFocusInTheWindowColour)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // Base is the window colour and Button is the face colour. The two must differ, or the colour
    // checks would prove nothing.
    const QColor finestra = QApplication::palette().color(QPalette::Base);
    const QColor faccia = QApplication::palette().color(QPalette::Button);
    ASSERT_NE(finestra, faccia);
    auto *descrizione = w<QLineEdit>(scheda, "E_DESCRIZIONE");
    auto *linea = w<QLineEdit>(scheda, "E_LINEA");
    auto *prezzo = w<QLineEdit>(scheda, "E_PREZZO");
    // An edit without focus shows the face colour, and the focused one shows the window colour.
    EXPECT_EQ(linea->palette().color(QPalette::Base), faccia);
    descrizione->setFocus();
    EXPECT_EQ(descrizione->palette().color(QPalette::Base), finestra);
    QTest::keyClick(descrizione, Qt::Key_Return); // on to the line
    EXPECT_EQ(QApplication::focusWidget(), linea);
    EXPECT_EQ(descrizione->palette().color(QPalette::Base), faccia);
    EXPECT_EQ(linea->palette().color(QPalette::Base), finestra);
    prezzo->setFocus();
    EXPECT_EQ(prezzo->palette().color(QPalette::Base), finestra);
    EXPECT_EQ(linea->palette().color(QPalette::Base), faccia);
}

TEST_P(SchedaArticoloLocale, IsbnTypedWithoutBarcodeFillsTheBarcode)
{
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(0, 0);
    mostra(scheda);
    auto *isbn = w<QLineEdit>(scheda, "E_L_ISBN");
    digita(isbn, QStringLiteral("880812345")); // nine characters: completed first
    QTest::keyClick(isbn, Qt::Key_Return);
    // The nine digits 880812345 get a tenth, 9, which is the EAN-13 check digit of 978880812345.
    // The barcode becomes 978 followed by those ten digits.
    EXPECT_EQ(isbn->text(), QStringLiteral("8808123459"));
    EXPECT_EQ(w<QLineEdit>(scheda, "E_CODBAR_UNITARIO")->text(), QStringLiteral("9788808123459"));
}

// Every edit of the card typed into an existing book (an installation where the stock is typed
// too), saved, and found in its column and in its edit on reopening. An edit the table does not
// name fails the test.
TEST_P(SchedaArticoloLocale, EveryEditOfTheCardIsSavedAndShownAgain)
{
    // VARIANTI_SCHEDA(1001) has QTA_MODIFICABILE set, as the variants test checks, so E_QTA is
    // shown and can be typed into.
    IMPOSTAZIONI.ZUPCOD = 1001;
    struct Campo {
        const char *edit, *colonna, *valore;
    };
    const Campo campi[] = {
        {"E_CODBAR_UNITARIO", "CODBAR_UNITARIO", "9788808123459"},
        {"E_L_ISBN", "L_ISBN", "8808123459"},
        {"E_COD_INTERNO", "COD_INTERNO", "G2"},
        {"E_DESCRIZIONE", "DESCRIZIONE", "GRAMMATICA NUOVA"},
        {"E_LINEA", "LINEA", "Rossi M."},
        {"E_L_PAGINE", "L_PAGINE", "320"},
        {"E_L_EDIZIONE", "L_EDIZIONE", "3"},
        {"E_L_NUMCOLLANA", "L_NUMCOLLANA", "12"},
        {"E_QTA_SOTTOSCORATA", "QTA_SOTTOSCORATA", "2"},
        {"E_QTA_MIN", "QTA_MIN", "1"},
        {"E_QTA", "QTA", "7"},
        {"E_SC_VENDITA", "SC_VENDITA", "5"},
        {"E_FORMATO", "FORMATO", "A4"},
        {"E_UBICAZIONE", "UBICAZIONE", "S3"},
        {"E_PEZZO", "PEZZO", "PZ"},
        {"E_PESO", "PESO", "450"},
        {"E_L_CODVESP", "L_CODVESP", "V123"},
        {"E_LINEA_2", "LINEA_2", "Cartaceo"},
        {"E_TIPOLOGIA_2", "TIPOLOGIA_2", "Scolastico"},
        {"E_PREZZO", "PREZZO", "21,50"},
        {"E_PREZZO_ACQ", "PREZZO_ACQ", "15,00"},
    };
    // the retail-sale panel's edits are not columns of the article
    QStringList nominati = {QStringLiteral("E_VENDITA_QTA"), QStringLiteral("E_VENDITA_DATA")};
    for (const Campo &c : campi)
        nominati << QLatin1String(c.edit);

    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // Every named QLineEdit of the card must appear in the table. Edits without a name, Qt's
    // internal qt_ edits and line edits owned by combo boxes are skipped.
    for (QLineEdit *e : scheda.findChildren<QLineEdit *>())
        if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_")) &&
            !qobject_cast<QComboBox *>(e->parent())) {
            EXPECT_TRUE(nominati.contains(e->objectName()))
                << "campo senza prova: " << e->objectName().toStdString();
        }
    for (const Campo &c : campi) {
        digita(w<QLineEdit>(scheda, c.edit), QString::fromUtf8(c.valore));
        // Each typed field must leave the card in editing.
        EXPECT_EQ(scheda.stato(), TFRM_01_SCHEDA::Stato::Modifica) << c.edit;
    }
    QTest::mouseClick(w<QToolButton>(scheda, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(a->messaggi->messages.isEmpty())
        << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
    for (const Campo &c : campi) {
        const QVariant v = col(50, c.colonna);
        const QString atteso = QString::fromUtf8(c.valore);
        bool numero = false;
        // When the expected text reads as a number (comma turned into a point) and the column does
        // not come back as a string, the values are compared as doubles: "21,50" matches 21.5.
        // Otherwise the text is compared exactly.
        const double n = QString(atteso).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numero);
        if (numero && v.typeId() != QMetaType::QString)
            EXPECT_DOUBLE_EQ(v.toDouble(), n) << c.colonna;
        else
            EXPECT_EQ(v.toString(), atteso) << c.colonna;
    }

    // Opening recomputes the stock from counts and movements (none here), so the typed QTA
    // is not expected back.
    TFRM_01_SCHEDA riaperta;
    // This reopening reads the saved row. Edit texts are compared trimmed because price edits are
    // padded.
    riaperta.APRI_ARTICOLO(50, 1);
    for (const Campo &c : campi)
        if (QLatin1String(c.edit) != QLatin1String("E_QTA"))
            EXPECT_EQ(w<QLineEdit>(riaperta, c.edit)->text().trimmed(), QString::fromUtf8(c.valore))
                << c.edit;
}

TEST_P(SchedaArticoloLocale, StockRecomputedThroughTheEngineWhenTheCardOpens)
{
    // An engine that checks what the card passes and stores a new stock.
    struct Motore : ServiziPrenotazioni {
        // The stock routine is forwarded to this function so the test can count calls and check
        // arguments.
        std::function<double(SCH_ARTICOLO &, const QString &, double)> giacenza;
        double AGGIORNA_GIACENZA_ARTICOLO(db::Database &, SCH_ARTICOLO &articolo, const QString &data,
                                          double qta) override
        {
            return giacenza(articolo, data, qta);
        }
        // The other overrides return fixed values, and SU_TITOLO runs its unit directly.
        double CALCOLA_QTA_DA_RITIRARE(db::Database &, int) override { return 0; }
        double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &, int) override { return 0; }
        double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &, int) override { return 0; }
        int CALCOLA_QTA_ORDINATA_FORNITORE(db::Database &, int, double &) override { return 0; }
        int CONTA_ADOZIONI_LIBRO(db::Database &, int) override { return 0; }
        void INSERISCI_PRENOTAZIONE(db::Database &, const NUOVA_PRENOTAZIONE &) override {}
        void SU_TITOLO(db::Database &, int, const std::function<void()> &unit) override { unit(); }
        double CORREGGI_PRENOTAZIONI_ARRIVATE(db::Database &, SCH_ARTICOLO &) override { return 0; }
        double RIALLINEA_PRENOTAZIONI_ORDINATE(db::Database &, int) override { return 0; }
        int RIASSEGNA_COPIA_ARRIVATA(db::Database &, int, int, int) override { return 1; }
        int SMISTA_ORDINI_PRENOTAZIONI(db::Database &, const AVANZAMENTO_PRENOTAZIONI &) override
        {
            return 0;
        }
        int AGGIORNA_QTA_ARRIVATA_CLIENTE(db::Database &, int) override { return 1; }
        int AGGIORNA_ANNULLATO_CLIENTI(db::Database &, int, const AVANZAMENTO_PRENOTAZIONI &) override
        {
            return 0;
        }
        int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(db::Database &, int, int) override { return 0; }
        int ELENCA_SEZIONI_ADOZIONE(db::Database &, int, int, QString &, int, int) override { return 0; }
    };
    int chiamate = 0;
    auto motore = std::make_shared<Motore>();
    motore->giacenza = [&](SCH_ARTICOLO &articolo, const QString &data, double qta) {
        ++chiamate;
        EXPECT_EQ(articolo.CODICE, 50);
        EXPECT_TRUE(data.isEmpty());
        // The card passes article 50's stored stock, 3 from SetUp, with an empty date.
        EXPECT_DOUBLE_EQ(qta, 3.0);
        // The row is written as an engine would, so the card sees the new stock only by reading
        // the row again.
        a->esegui(QStringLiteral("UPDATE TB_ARTICOLO SET QTA = 8 WHERE CODICE = 50"));
        return 8.0;
    };
    REGISTRA_SERVIZI_PRENOTAZIONI(motore);
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    EXPECT_EQ(chiamate, 1);
    EXPECT_DOUBLE_EQ(scheda.riga().value(QStringLiteral("QTA")).toDouble(), 8.0); // the row read again
    // "Q.tà presente" is the stock the engine stored (copies handed over included), not a
    // count of its own
    EXPECT_EQ(w<QLabel>(scheda, "L_GIACENZA")->text().trimmed(), QStringLiteral("8"));
    scheda.APRI_ARTICOLO(0, 0);
    EXPECT_EQ(chiamate, 1); // a new card recomputes nothing
}

TEST_P(SchedaArticoloLocale, InstallationVariantsAsOneTable)
{
    // Each installation code maps to one row of flags.
    EXPECT_TRUE(VARIANTI_SCHEDA(1001).QTA_MODIFICABILE);
    EXPECT_FALSE(VARIANTI_SCHEDA(1001).COPIA_PREZZO_ACQ);
    EXPECT_TRUE(VARIANTI_SCHEDA(2022).QTA_MODIFICABILE);
    EXPECT_FALSE(VARIANTI_SCHEDA(1048).QTA_MODIFICABILE);
    EXPECT_TRUE(VARIANTI_SCHEDA(1048).COPIA_PREZZO_ACQ);
    EXPECT_TRUE(VARIANTI_SCHEDA(1999).AGGIORNA_WEB);
    EXPECT_TRUE(VARIANTI_SCHEDA(1003).NASCONDI_TOOLBAR);
    EXPECT_TRUE(VARIANTI_SCHEDA(1094).CODBAR_SEI_CIFRE);
    IMPOSTAZIONI.ZUPCOD = 1094;
    // With code 1094 the barcode is six digits: article 42 zero-padded to 000042.
    EXPECT_EQ(GENERA_CODICE_BARRE_ARTICOLO(5, 42), QStringLiteral("000042"));
    IMPOSTAZIONI.ZUPCOD = 1048;
    // With code 1048 only the first twelve characters are compared.
    EXPECT_EQ(GENERA_CODICE_BARRE_ARTICOLO(5, 42).left(12), QStringLiteral("800000500042"));

    // The card: the computed stock in place of the QTA edit except for the listed codes.
    TFRM_01_SCHEDA scheda;
    scheda.APRI_ARTICOLO(50, 1);
    mostra(scheda);
    // ZUPCOD is still 1048 here, whose QTA_MODIFICABILE is false, so the QTA edit is hidden and
    // the label stands for the computed stock.
    EXPECT_FALSE(w<QLineEdit>(scheda, "E_QTA")->isVisible());
    EXPECT_EQ(w<QLabel>(scheda, "L_QTA")->text(), QStringLiteral("Q.tà presente : "));
    EXPECT_EQ(w<QTabWidget>(scheda, "PAGINE")->count(), 2); // no "Sistema WEB"
}

TEST_P(SchedaArticolo, QuickAddOfAPublisherAndASeries)
{
    // TIPO_TABELLA_AGGIUNTA chooses the table the dialog adds to; with 1 the title names MARCA.
    TIPO_TABELLA_AGGIUNTA = 1;
    {
        TFRM_ADDTABELLA aggiunta;
        mostra(aggiunta);
        EXPECT_EQ(aggiunta.windowTitle(), QStringLiteral("Inserimento nuova MARCA"));
        EXPECT_EQ(w<QLabel>(aggiunta, "L_TESTO1")->text(),
                  QStringLiteral("Assegnare alla nuova MARCA un nome"));
        // The next free publisher code is 7, since 5 and 6 exist.
        EXPECT_EQ(aggiunta.CODICE(), 7);
        QTest::mouseClick(w<QPushButton>(aggiunta, "BT_SALVA"), Qt::LeftButton); // empty: nothing
        EXPECT_TRUE(aggiunta.isVisible());
        QTest::keyClicks(w<QLineEdit>(aggiunta, "E_DESCRIZIONE"), QStringLiteral("L'ALTRA EDITRICE"));
        QTest::mouseClick(w<QPushButton>(aggiunta, "BT_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(aggiunta.isVisible());
    }
    EXPECT_EQ(a->valore(QStringLiteral("SELECT DESCRIZIONE FROM TB_MARCA WHERE CODICE = 7")).toString(),
              QStringLiteral("L'ALTRA EDITRICE"));

    TIPO_TABELLA_AGGIUNTA = 7;
    {
        TFRM_ADDTABELLA aggiunta;
        mostra(aggiunta);
        // The title for type 7 ends with a space.
        EXPECT_EQ(aggiunta.windowTitle(), QStringLiteral("Inserimento nuova Collana "));
        QTest::keyClicks(w<QLineEdit>(aggiunta, "E_DESCRIZIONE"), QStringLiteral("Classici"));
        QTest::mouseClick(w<QPushButton>(aggiunta, "BT_ANNULLA"), Qt::LeftButton);
    }
    // Annulla writes nothing.
    EXPECT_EQ(a->valore(QStringLiteral("SELECT COUNT(*) FROM TB_COLLANA")).toInt(), 0);

    // A code taken by another workstation meanwhile: the row takes the next one.
    TIPO_TABELLA_AGGIUNTA = 2;
    TFRM_ADDTABELLA aggiunta;
    mostra(aggiunta);
    // Category 2 is taken after the dialog opened, so the save must move on to 3.
    a->esegui(
        QStringLiteral("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (2, 'ALTRA POSTAZIONE')"));
    QTest::keyClicks(w<QLineEdit>(aggiunta, "E_DESCRIZIONE"), QStringLiteral("CARTOLERIA"));
    QTest::mouseClick(w<QPushButton>(aggiunta, "BT_SALVA"), Qt::LeftButton);
    EXPECT_EQ(
        a->valore(QStringLiteral("SELECT CODICE FROM TB_CATEGORIA WHERE DESCRIZIONE = 'CARTOLERIA'")).toInt(),
        3);
    // Type 3 maps to no table.
    EXPECT_FALSE(TABELLA_DEL_TIPO(3).has_value());
}

// SchedaArticolo runs on each available backend.
INSTANTIATE_TEST_SUITE_P(Archivi, SchedaArticolo, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
// SchedaArticoloLocale runs on SQLite only.
INSTANTIATE_TEST_SUITE_P(Archivi, SchedaArticoloLocale, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
