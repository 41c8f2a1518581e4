// The editor's side windows and the document windows around it, on a small bookshop: the earlier
// documents of a customer, the lots of an article, the linking of delivery notes to a deferred
// invoice, the quick product search, the products list of a delivery note and the distributor
// order import.

#include "screenshots.h"
#include "shop_archive.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/forms/distributor_import_form.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/earlier_documents_window.h"
#include "documents/forms/lots_window.h"
#include "documents/forms/products_list_form.h"
#include "documents/forms/quick_search_form.h"
#include "platform/registry/registry.h"
#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace screenshots
{

namespace
{

// Test shop for the side-window shots: it empties and refills VAT codes, customer 1 and supplier
// 50, four document types, three publishers and five titles, and its destructor resets the
// notifier and the global settings.
class Negozio
{
  public:
    // Every table written below is cleared first, and articles, documents and movement lines are
    // emptied, so each shot starts from the same rows whatever the archive held.
    Negozio()
    {
        // The statements below run on d(), so the archive is set up before any of them.
        archivio = archivioNegozio();
        for (
            const char *sql : {
                "DELETE FROM TB_IVA",
                "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4% editoria', 4, "
                "1)",
                "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)",
                "DELETE FROM TB_ANAGRAFICA",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV, FISC_LOCALITA, CONDIZ_PAGA) "
                "VALUES (1, 'C', 'ISTITUTO COMPRENSIVO G. MAZZINI', 'RM', 'ROMA', 0)",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_PROV, FISC_LOCALITA) VALUES "
                "(50, 'F', 'ZANICHELLI EDITORE SPA', 'BO', 'BOLOGNA')",
                "DELETE FROM TB_TIPIDOC",
                "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (3, 'D.d.t.', 'DDT')",
                "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (5, 'Fattura differita', 'FD')",
                "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'OR')",
                "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (30, 'Preventivo', 'PR')",
                "DELETE FROM TB_MARCA",
                "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (0, '(Nessuno)')",
                "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'ZANICHELLI')",
                "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (4, 'OXFORD')",
                "DELETE FROM TB_ARTICOLO",
                "DELETE FROM TB_DOCUMENTI",
                "DELETE FROM TB_MOVIMENTO",
            })
            bound::exec(d(), s(sql));
        // Each title becomes one TB_ARTICOLO row with VAT code 4, unit 'Pz.' and a purchase price
        // of 70% of the price; for example, 24.90 gives 17.43.
        const struct {
            int codice;
            const char *descrizione, *interno, *barre;
            double prezzo;
            int marca;
        } titoli[] = {
            {1, "LA NUOVA MATEMATICA A COLORI 1", "ZN0011", "9788808720011", 24.90, 3},
            {2, "L'ITALIANO PER TUTTI - GRAMMATICA", "ZN0028", "9788808720028", 31.50, 3},
            {3, "STORIA E GEOGRAFIA IN CLASSE 2", "ZN0035", "9788808720035", 27.80, 3},
            {4, "ENGLISH PLUS STUDENT'S BOOK", "OX0042", "9780194720042", 29.40, 4},
            {5, "LA NUOVA MATEMATICA A COLORI 2", "ZN0059", "9788808720059", 25.90, 3},
        };
        for (const auto &t : titoli)
            bound::exec(
                d(),
                s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, CODBAR_UNITARIO, COD_IVA, "
                  "PREZZO, PREZZO_ACQ, PEZZO, COD_VALUTA, IVAINCLUSA, IVAINCLUSAA, QTA, MARCA, ANNULLATO, "
                  "CATEGORIA, SUBCATEGORIA) VALUES (?, ?, ?, ?, 4, ?, ?, 'Pz.', 1, 0, 0, 0, ?, 0, 0, 0)"),
                {t.codice, s(t.descrizione), s(t.interno), s(t.barre), t.prezzo, t.prezzo * 0.7, t.marca});
    }
    // Clearing the notifier and the settings keeps one shot's notifier and settings from leaking
    // into the next.
    ~Negozio()
    {
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }
    // The database is looked up by name on every call, not held.
    db::Database &d() const { return db::Database::byName(s("ARCHIVIO_DATI")); }
    // The date is today minus giorni days, so giorni 20 dates the document twenty days back;
    // statoStampa defaults to 0.
    void documento(int codice, int tipo, int anagrafica, const char *numero, int giorni, int statoStampa = 0)
    {
        provadoc::scriviDocumento(d(),
                                  {.tipo = tipo,
                                   .anagrafica = anagrafica,
                                   .data = QDate::currentDate().addDays(-giorni),
                                   .numero = s(numero),
                                   .statoStampa = statoStampa},
                                  {}, codice);
    }
    // INSERT ... SELECT copies description and price from the article, so an article code with no
    // TB_ARTICOLO row inserts nothing. ORDINE_2 is the line order, the delivery date is two years
    // ahead and the lot defaults to empty.
    void riga(int documento, int ordine2, int articolo, double qta, const char *tipo, const char *lotto = "")
    {
        bound::exec(
            d(),
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, QTA, "
              "PREZZO, TIPO, STATO, IVA, CODICE_IVA, COD_DOCUMENTO_PROV, LOTTO, DATA_CONSEGNA) SELECT ?, 0, "
              "?, "
              "CODICE, DESCRIZIONE, ?, PREZZO, ?, 0, 4, 4, 0, ?, ? FROM TB_ARTICOLO WHERE CODICE = ?"),
            {documento, ordine2, qta, s(tipo), s(lotto), bound::day(QDate::currentDate().addYears(2)),
             articolo});
    }

  private:
    // Owns the test database for as long as the shop lives.
    std::unique_ptr<testdb::TestDatabase> archivio;
};

// Returns a null image when the window is never exposed; processEvents lets pending layout and
// paint run before the grab.
QImage foto(QWidget &finestra, const QSize &dimensione)
{
    finestra.resize(dimensione);
    finestra.show();
    if (!QTest::qWaitForWindowExposed(&finestra))
        return QImage();
    QApplication::processEvents();
    return finestra.grab().toImage();
}

// A type 30 document for customer 1, dated twenty days back, with four lines of quantities 22, 24,
// 26 and 28 (20 + a*2). A type 10 editor is then opened and the earlier-documents window called up
// from it.
QImage precedenti()
{
    Negozio n;
    n.documento(700, 30, 1, "12", 20);
    for (int a = 1; a <= 4; ++a)
        n.riga(700, a, a, 20 + a * 2, "S");
    TFRM_001_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 10;
    if (!f.APRI_DOCUMENTO(0))
        return QImage();
    f.show();
    f.richiamoOrdiniClick();
    // The side window is found by object name, and a null image is returned if it is absent.
    auto *tw = f.findChild<TW_PRECEDENTI *>(s("TW_PRECEDENTI"));
    if (!tw)
        return QImage();
    auto *g = tw->findChild<QTableView *>(s("SG_ELEMENTIDOC"));
    // Row 0, column 3 is selected before the double-click handler runs on it; row 2, column 6 is
    // then set to 10.
    g->setCurrentIndex(g->model()->index(0, 3));
    tw->SG_ELEMENTIDOCDblClick();
    g->model()->setData(g->model()->index(2, 6), s("10"));
    const QImage img = foto(*tw, QSize(560, 260));
    // Set only after the grab, just before f is destroyed.
    f.CONTATORE_CHIUSURA = 1;
    return img;
}

// Two type 26 documents from supplier 50, sixty and thirty days back, each with one line of title
// 1 (120 and 80 copies), plus a TB_LOTTI row of 95 copies of article 1 under lot 800. A type 3
// editor then gets one row and a refresh before the lots window opens for row 0.
QImage lotti()
{
    Negozio n;
    n.documento(800, 26, 50, "L24-031", 60);
    n.riga(800, 1, 1, 120, "C");
    n.documento(801, 26, 50, "L24-057", 30);
    n.riga(801, 1, 1, 80, "C");
    bound::exec(n.d(), s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO, ORDINE) VALUES "
                         "(1, 800, 95, 990, 1)"));
    TFRM_001_DOCUMENTO f(1);
    f.TIPO_DOCUMENTO = 3;
    if (!f.APRI_DOCUMENTO(0))
        return QImage();
    f.documento().impostaRigaCorrente({.QTA = 1});
    f.documento().AGGIUNGI_RIGA(1, 3);
    f.aggiorna();
    f.show();
    MOSTRA_LOTTI_RIGA(&f, 0);
    auto *tw = f.findChild<TW_SELEZIONALOTTO *>(s("TW_SELEZIONALOTTO"));
    if (!tw)
        return QImage();
    auto *g = tw->findChild<QTableView *>(s("SG_LOTTO"));
    // Column 7 of the first two rows is set to 25 and 5.
    g->model()->setData(g->model()->index(0, 7), s("25"));
    g->model()->setData(g->model()->index(1, 7), s("5"));
    const QImage img = foto(*tw, QSize(560, 240));
    f.CONTATORE_CHIUSURA = 1;
    return img;
}

// Four type 3 documents for customer 1, dated 40, 33, 20 and 12 days back, the last with print
// state 2, and a type 5 invoice 400 two days back. TB_DIFFERITI already links 304 to 400.
QImage collegamenti()
{
    Negozio n;
    n.documento(301, 3, 1, "118", 40);
    n.documento(302, 3, 1, "131", 33);
    n.documento(303, 3, 1, "142", 20);
    n.documento(304, 3, 1, "150", 12, 2);
    n.documento(400, 5, 1, "35", 2);
    bound::exec(
        n.d(),
        s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (400, 304, 1, 1)"));
    TFRM_COLLEGADDT f;
    // The invoice code must be set before loading; a failed load gives a null image.
    f.COD_DOCUMENTO = 400;
    if (!f.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1))
        return QImage();
    return foto(f, QSize(760, 360));
}

// The description filter is set before showing; two of the five fixture titles contain that word.
QImage ricerca()
{
    Negozio n;
    TFRM_RIC_AVANZATA2 r;
    r.ARTICOLO.DESCRIZIONE = s("matematica");
    return foto(r, QSize(920, 440));
}

// Delivery note 100 from supplier 50, three days back, has three lines through riga, two of them
// with lot codes.
QImage prodotti()
{
    Negozio n;
    n.documento(100, 3, 50, "B-0457", 3);
    n.riga(100, 1, 1, 40, "C", "L24-031");
    n.riga(100, 2, 2, 25, "C", "L24-032");
    n.riga(100, 3, 4, 12, "C");
    // Article 99999 has no TB_ARTICOLO row, so riga would insert nothing for it; this line is
    // written directly, with its own description and price.
    bound::exec(
        n.d(),
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, "
          "QTA, PREZZO, TIPO) VALUES (100, 0, 4, 99999, 'QUADERNI OPERATIVI MATEMATICA 1', 30, 6.5, 'C')"));
    TFRM_ELENCOPRODOTTIDOCUMENTO f;
    f.COD_DOCUMENTO = 100;
    return foto(f, QSize(960, 360));
}

// The fixture path is typed into EdtExcel and the exit handler called as if the field were left.
// Sheet index 1 is then chosen, and the load button enabled by hand before its click handler runs.
QImage importazione()
{
    Negozio n;
    TFRM_CARICAMENTO_ORDINI c;
    c.findChild<QLineEdit *>(s("EdtExcel"))
        ->setText(s(ZUP_FIXTURES_DIR "/documents/ordine_distributore.xlsx"));
    c.EdtExcelExit();
    auto *fogli = c.findChild<QComboBox *>(s("CmbFogli"));
    fogli->setCurrentIndex(1);
    c.findChild<QPushButton *>(s("BtnCarica"))->setEnabled(true);
    c.BtnCaricaClick();
    return foto(c, QSize(880, 400));
}

// Each shot is registered under the file name of its image.
void registerSideWindows(Shots &shots)
{
    shots.push_back({QStringLiteral("earlier-documents.png"), precedenti});
    shots.push_back({QStringLiteral("lots.png"), lotti});
    shots.push_back({QStringLiteral("delivery-links.png"), collegamenti});
    shots.push_back({QStringLiteral("quick-search.png"), ricerca});
    shots.push_back({QStringLiteral("products-list.png"), prodotti});
    shots.push_back({QStringLiteral("distributor-import.png"), importazione});
}

} // namespace

} // namespace screenshots

namespace
{
// Registers the side-window shots during static initialization, with 112 as the first argument.
const screenshots::Registration registration(112, screenshots::registerSideWindows);
} // namespace
