// The document editor offscreen on every backend: a customer invoice typed and scanned, saved
// and reopened with every value; Esc on the line just added; the closing question; the line
// grid's model; the order recall window carrying lines whose marks reach the save.

#include "accounts/editor_services.h"
#include "core/base/log.h"
#include "core/base/numbers.h"
#include "core/base/service_registry.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/line_grid.h"
#include "documents/forms/order_recall_form.h"
#include "documents/model.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <optional>

namespace
{

using namespace soldi;
using namespace documenti;

// Drives the document editor TFRM_001_DOCUMENTO offscreen on every available backend. The fixture
// extends Archivio and installs the post-save services. It sets net prices and gives every
// customer term 3 and province RM. The payment terms are reduced to cash (paid) and a 30-day
// transfer (unpaid), type 1 gets the short code FT, and two articles are added with internal codes
// and barcodes. apri builds the editor for a customer and type, and loads the header and then the
// lines when a code is given. scansiona, trasporto and termine act through the widgets' own key
// and signal paths, and mostrato turns shown totals into numbers. Tests then check the grid model,
// the stored rows, the recorded messages and the log.
class FinestraDocumento : public Archivio
{
  protected:
    ServiziSalvati servizi;
    void SetUp() override
    {
        Archivio::SetUp();
        INSTALLA_SERVIZI_CASCATA(); // what follows a save, as in the program
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        // Both price-VAT flags are "N", so typed and stored prices are net; this is what makes the
        // line amounts checked below free of VAT.
        IMPOSTAZIONI.PREZZO_IVA = s("N");
        IMPOSTAZIONI.PREZZOA_IVA = s("N");
        // The province set here shows in the window title, e.g. "ROSSI (RM)".
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 3, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0, FISC_PROV "
                 "= 'RM'"));
        // The payment table is emptied before refilling, so codes 3 (PAGATO 1) and 4 (PAGATO 0)
        // are the only terms until a test adds term 5.
        esegui(s("DELETE FROM TB_PAGAMENTI"));
        esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (3, 'Contanti', 1)"));
        esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, PAGATO) VALUES (4, 'Bonifico 30 gg', 0)"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'FT' WHERE CODICE = 1"));
        // Article 7 is entered by internal code ST1 or barcode 9788800000007, article 8 by barcode
        // 8001234567890; both have QTA 0.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "SC_VENDITA, "
                 "CODBAR_UNITARIO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) VALUES "
                 "(7, 'Storia antica', 'ST1', 4, 21.5, 14, 0, '9788800000007', 0, 0, 'Pz.', 1, 0), "
                 "(8, 'Matita HB', 'MT1', 1, 0.8, 0.3, 0, '8001234567890', 0, 0, 'Pz.', 1, 0)"));
    }
    std::unique_ptr<TFRM_001_DOCUMENTO> apri(int anagrafica, int tipo, int codice = 0)
    {
        auto f = std::make_unique<TFRM_001_DOCUMENTO>(anagrafica);
        // FLAG_MODIFICA is 1 only for a stored code; lines are loaded only in that case and only
        // after APRI_DOCUMENTO has read the header.
        f->FLAG_MODIFICA = codice == 0 ? 0 : 1;
        f->TIPO_DOCUMENTO = tipo;
        // A failed open is recorded as a test failure but the window is still shown and returned.
        EXPECT_TRUE(f->APRI_DOCUMENTO(codice));
        if (codice != 0)
            f->CARICA_RIGHE_DOCUMENTO(codice);
        f->show();
        return f;
    }
    void scansiona(QWidget *f, const QString &codice)
    {
        auto *cb = w<QLineEdit>(f, "E_CB");
        cb->setText(codice);
        // Return in the barcode field is what triggers the lookup and adds the line; the field is
        // expected to be empty afterwards.
        QTest::keyClick(cb, Qt::Key_Return);
    }
    // The transport typed and the field left.
    static void trasporto(QWidget *f, const QString &testo)
    {
        auto *e = w<QLineEdit>(f, "E_SP_TRASPORTO");
        e->clear();
        // Typed key by key and closed with Return so the field's own editing handlers run, not
        // just a setText.
        QTest::keyClicks(e, testo);
        QTest::keyClick(e, Qt::Key_Return);
    }
    static void termine(QWidget *f, int codice)
    {
        auto *c = w<QComboBox>(f, "CB_PAGAMENTO");
        c->setCurrentIndex(c->findData(codice));
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
        // emitted here to run the editor's term handling.
        emit c->activated(c->currentIndex());
    }
    // A total the window shows ("1.232,20").
    static double mostrato(QWidget *f, const char *etichetta)
    {
        // Italian format: thousands dots dropped, comma made a point, so "1.232,20" gives 1232.2.
        return w<QLabel>(f, etichetta)->text().remove(u'.').replace(u',', u'.').toDouble();
    }
};

TEST_P(FinestraDocumento, FatturaDigitataEScansionataSalvataERiaperta)
{
    auto f = apri(1, 1);
    EXPECT_EQ(f->windowTitle(), s("Fattura, ROSSI (RM)"));
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_TIPO")->text(), s("[FT] Fattura"));
    // A new invoice on this archive is proposed with number 1.
    EXPECT_EQ(w<QLineEdit>(f.get(), "N_DOCUMENTO")->text(), s("1"));
    EXPECT_TRUE(w<QWidget>(f.get(), "GB_1")->isVisible());
    EXPECT_FALSE(w<QWidget>(f.get(), "GB_3")->isVisible());

    // Typed: the code, then quantity 3 and discount 10 in the detail panel.
    auto *codart = w<QLineEdit>(f.get(), "E_CODART");
    codart->setText(s("ST1"));
    QTest::keyClick(codart, Qt::Key_Return);
    ASSERT_TRUE(w<QWidget>(f.get(), "P_DETTAGLIO")->isVisible());
    auto *qta = w<QLineEdit>(f.get(), "CARICA_INDOCUMENTO2");
    qta->setText(s("3"));
    w<QLineEdit>(f.get(), "E_SC1")->setText(s("10"));
    // F9 in the quantity field confirms the detail panel and closes it.
    QTest::keyClick(qta, Qt::Key_F9);
    EXPECT_FALSE(w<QWidget>(f.get(), "P_DETTAGLIO")->isVisible());

    // Scanned twice: no panel, one line each scan (installation 1000 does not merge).
    scansiona(f.get(), s("8001234567890"));
    scansiona(f.get(), s("8001234567890"));
    EXPECT_FALSE(w<QWidget>(f.get(), "P_DETTAGLIO")->isVisible());
    EXPECT_TRUE(w<QLineEdit>(f.get(), "E_CB")->text().isEmpty());
    ModelloRighe &m = f->modelloRighe();
    ASSERT_EQ(m.rowCount(), 3);
    // 3 × 21,50 = 64,50, less 10% discount = 58,05.
    EXPECT_EQ(m.data(m.index(0, colonna::IMPORTO)).toString(), s("58,05"));
    EXPECT_EQ(m.data(m.index(1, colonna::PREZZO)).toString(), s("0,80"));

    // A free line typed in the grid.
    QTest::mouseClick(w<QPushButton>(f.get(), "abcPicSpeedBtn3"), Qt::LeftButton);
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.data(m.index(3, colonna::PREZZO)).toString(), QString()); // zero price: empty cell
    m.setData(m.index(3, colonna::DESCRIZIONE), s("Spedizione"));
    m.setData(m.index(3, colonna::QTA), 1.0);
    m.setData(m.index(3, colonna::PREZZO), 5.0);
    m.setData(m.index(3, colonna::IVA), 22.0);
    QCoreApplication::processEvents();
    // Typing rate 22 in the VAT column is expected to map the line to VAT code 1.
    EXPECT_EQ(f->documento().righe()[3].codiceIva, 1);

    // F10: the VAT of the selected line chosen from the list.
    f->findChild<QTableView *>(s("SG_INSERISCO"))->setCurrentIndex(m.index(3, colonna::DESCRIZIONE));
    // The F10 handler is called directly; it acts on the grid's current line, set just above.
    f->ImpostoIVAperarticolotemporaneo1Click();
    ASSERT_TRUE(w<QWidget>(f.get(), "P_IVA")->isVisible());
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_IVA_DESCRIZIONE")->text(), s("Spedizione"));
    auto *iva = w<QComboBox>(f.get(), "CB_IVA");
    iva->setCurrentIndex(iva->findText(s("Iva 10%")));
    QTest::mouseClick(w<QPushButton>(f.get(), "abcPicSpeedBtn6"), Qt::LeftButton);
    EXPECT_FALSE(w<QWidget>(f.get(), "P_IVA")->isVisible());
    EXPECT_EQ(f->documento().righe()[3].codiceIva, 2);
    EXPECT_EQ(f->documento().righe()[3].aliquota, 10);
    // Reopening the panel and confirming without a new choice keeps code 2.
    f->ImpostoIVAperarticolotemporaneo1Click();
    QTest::mouseClick(w<QPushButton>(f.get(), "abcPicSpeedBtn6"), Qt::LeftButton);
    EXPECT_EQ(f->documento().righe()[3].codiceIva, 2);

    // Header values.
    w<QLineEdit>(f.get(), "N_DOCUMENTO")->setText(s("15"));
    w<CampoData>(f.get(), "DE_MOVIMENTO")->setDate(QDate(2025, 6, 30));
    auto *pagamento = w<QComboBox>(f.get(), "CB_PAGAMENTO");
    pagamento->setCurrentIndex(pagamento->findData(4));
    EXPECT_FALSE(w<QCheckBox>(f.get(), "CB_PAGATO")->isChecked());
    w<QLineEdit>(f.get(), "E_SP_TRASPORTO")->setText(s("7.5"));
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_TOTALE")->text(), s("65,50"));
    const int codice = f->documento().codice();
    // The code is read before the click because a successful save hides the window.
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    // An empty message list means the save raised no question or error.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();

    auto g = apri(1, 1, codice);
    EXPECT_EQ(w<QLineEdit>(g.get(), "N_DOCUMENTO")->text(), s("15"));
    EXPECT_EQ(w<CampoData>(g.get(), "DE_MOVIMENTO")->date(), QDate(2025, 6, 30));
    EXPECT_EQ(w<QComboBox>(g.get(), "CB_PAGAMENTO")->currentData().toInt(), 4);
    // The transport typed as "7.5" is shown on reopening as "7,50".
    EXPECT_EQ(w<QLineEdit>(g.get(), "E_SP_TRASPORTO")->text(), s("7,50"));
    EXPECT_FALSE(w<QCheckBox>(g.get(), "CB_AUTO")->isVisible());
    ModelloRighe &n = g->modelloRighe();
    ASSERT_EQ(n.rowCount(), 4);
    const RigaGriglia &prima = g->documento().righe()[0];
    EXPECT_EQ(prima.articolo, 7);
    EXPECT_EQ(prima.quantita, 3);
    EXPECT_EQ(prima.sc1, 10);
    EXPECT_EQ(prima.prezzo, 21.5);
    EXPECT_EQ(prima.codiceIva, 4);
    EXPECT_EQ(prima.descrizione, s("Storia antica"));
    EXPECT_EQ(g->documento().righe()[1].articolo, 8);
    EXPECT_EQ(g->documento().righe()[2].articolo, 8);
    // The free line is stored with ARTICOLO_LIBERO as its article, with its typed description.
    EXPECT_EQ(g->documento().righe()[3].articolo, ARTICOLO_LIBERO);
    EXPECT_EQ(g->documento().righe()[3].descrizione, s("Spedizione"));
    EXPECT_EQ(n.data(n.index(3, colonna::IMPORTO)).toString(), s("5,00"));
    // Every line of the saved invoice is stored with TIPO 'S'.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'S'"), {codice})
                  .toInt(),
              4);
    // CONTATORE_CHIUSURA is set to 1 in the tests that leave the window open; the tests that close
    // it through close() or a save do not set it.
    g->CONTATORE_CHIUSURA = 1;
}

// An invoice without lines, reopened, shows the taxable, VAT and total of its header costs; the
// count of articles stays 0.
TEST_P(FinestraDocumento, SenzaRigheITotaliSonoQuelliDelleSpese)
{
    Testata t;
    t.numero = s("41");
    t.data = QDate(2025, 3, 1);
    t.pagamento = 3;
    t.trasporto = 10;
    t.ivaTrasporto = 1; // 22 %
    auto f = apri(1, 1, documento(t));
    // Taxable 10 at 22% gives VAT 2,20 and total 12,20.
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_IMPONIBILE")->text(), s("10,00"));
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_IVA")->text(), s("2,20"));
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_TOTALE")->text(), s("12,20"));
    // The count of articles is shown with one decimal, "0,0" for none.
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_ARTICOLI")->text(), s("0,0"));
    f->CONTATORE_CHIUSURA = 1;
}

// The header's costs enter the totals as they are typed (the transport left, a term with collection
// costs picked) or as stored (sundry costs, typed on the card), with or without lines; the totals
// shown are the figures the save then stores on the card.
TEST_P(FinestraDocumento, SpeseDellaTestataNeiTotaliComeLiSalvaIlDocumento)
{
    // 2,50 per due date on two due dates
    esegui(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, SP_INCASSO, FLAG_SP, PAGATO) "
             "VALUES (5, 'Ri.Ba. 30/60', 'DF', 2.5, 0, 0)"));
    // Term 5 has two due dates, 30 and 60 days, so it adds 2 × 2,50 = 5,00 collection costs.
    esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (5, 30)"));
    esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (5, 60)"));
    // Stores an invoice with sundry costs 4, numbered 44 with one line of article 8 or 43 without
    // lines, and returns its code.
    const auto conVarie = [this](bool riga) {
        Testata t;
        t.numero = riga ? s("44") : s("43");
        t.data = QDate(2025, 3, 1);
        t.pagamento = 3;
        t.varie = 4;
        Riga r;
        r.articolo = 8;
        r.prezzo = 0.8;
        return documento(t, riga ? QList<Riga>{r} : QList<Riga>{});
    };
    struct Caso {
        const char *nome;
        bool riga;
        bool varie; // a stored invoice with sundry costs, reopened
        std::function<void(QWidget *)> digita;
    };
    // Each case names what is typed; cases with varie reopen a stored invoice, the others start a
    // new one.
    const Caso casi[] = {
        {"trasporto senza righe", false, false, [](QWidget *f) { trasporto(f, s("10")); }},
        {"trasporto con una riga", true, false, [](QWidget *f) { trasporto(f, s("5")); }},
        {"spese d'incasso senza righe", false, false, [](QWidget *f) { termine(f, 5); }},
        {"spese d'incasso con una riga", true, false, [](QWidget *f) { termine(f, 5); }},
        {"spese varie senza righe", false, true, [](QWidget *) {}},
        {"spese varie e trasporto con una riga", true, true, [](QWidget *f) { trasporto(f, s("3")); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        auto f = c.varie ? apri(1, 1, conVarie(c.riga)) : apri(1, 1);
        // Cases that need a line on a new invoice scan it; reopened invoices already carry their
        // stored line.
        if (c.riga && !c.varie)
            scansiona(f.get(), s("8001234567890"));
        // prima is the total before digita; every non-varie change adds at least 5 (transport 10
        // or 5, or 5,00 collection costs), hence the margin of 0,5.
        const double prima = mostrato(f.get(), "LBL_TOTALE");
        c.digita(f.get());
        const double imponibile = mostrato(f.get(), "LBL_IMPONIBILE"), iva = mostrato(f.get(), "LBL_IVA");
        EXPECT_NEAR(mostrato(f.get(), "LBL_TOTALE"), imponibile + iva, 0.001);
        if (!c.varie)
            EXPECT_GT(imponibile + iva, prima + 0.5);
        else
            EXPECT_GT(imponibile, 3.99);
        const int codice = f->documento().codice();
        // Cleared so a failed save shows only its own messages.
        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
        ASSERT_FALSE(f->isVisible()) << messaggi->messages.join(s(" | ")).toStdString();
        // The card written by the save must hold the same taxable and VAT the window showed.
        EXPECT_NEAR(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}),
                    imponibile, 0.001);
        EXPECT_NEAR(numero(s("SELECT TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}), iva,
                    0.001);
    }
}

// A deferred invoice has no lines of its own: reopened, it shows the figures of the delivery notes
// it bills, as its posting takes them.
TEST_P(FinestraDocumento, FatturaDifferitaRiapertaMostraLeSueCifre)
{
    Testata ddt;
    ddt.tipo = tipo::DDT;
    ddt.numero = s("7");
    Riga r;
    r.prezzo = 100;
    // A delivery note with two lines at price 100 each.
    const int bolla = documento(ddt, {r, r});
    Testata ft;
    ft.tipo = tipo::FATTURA_DIFFERITA;
    ft.numero = s("8");
    ft.pagamento = 3;
    ft.trasporto = 10;
    const int fattura = documento(ft);
    // Links the invoice to the delivery note it bills.
    collega(fattura, {bolla});
    auto f = apri(1, tipo::FATTURA_DIFFERITA, fattura);
    const FigureDocumento cifre = CALCOLA_FIGURE_DOCUMENTO(fattura);
    // 256,20 is 210 (two lines of 100 plus transport 10) at 22%.
    EXPECT_EQ(w<QLabel>(f.get(), "LBL_TOTALE")->text(), s("256,20"));
    EXPECT_NEAR(mostrato(f.get(), "LBL_IMPONIBILE"), cifre.schedaImponibile(), 0.001);
    EXPECT_NEAR(mostrato(f.get(), "LBL_IVA"), cifre.schedaIva(), 0.001);
    EXPECT_TRUE(f->close()); // nothing typed: no question
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
}

// A stored document's paid state is its card's: shown, not editable, kept by the save whatever
// its term says; another workstation's change of the transport typed here is named as the window
// names it.
TEST_P(FinestraDocumento, PagatoDiUnDocumentoSalvatoRestaQuelloDellaScheda)
{
    Testata t;
    t.numero = s("45");
    t.data = QDate(2025, 3, 1);
    t.pagamento = 4; // not paid on save
    // Stored as paid even though term 4 is unpaid.
    t.pagato = true;
    Riga r;
    r.articolo = 8;
    r.prezzo = 0.8;
    const int codice = documento(t, {r});
    auto f = apri(1, 1, codice);
    auto *pagato = w<QCheckBox>(f.get(), "CB_PAGATO");
    EXPECT_TRUE(pagato->isChecked());
    EXPECT_FALSE(pagato->isEnabled());
    EXPECT_EQ(pagato->toolTip(), s("Il pagamento si cambia dalla scheda contabile"));
    termine(f.get(), 3);
    // Switching to cash and back to transfer leaves the stored paid state checked.
    termine(f.get(), 4);
    EXPECT_TRUE(pagato->isChecked());

    trasporto(f.get(), s("5"));
    // Simulates another workstation changing the transport after this window loaded it.
    esegui(s("UPDATE TB_DOCUMENTI SET SP_TRASPORTO = 7 WHERE CODICE = ?"), {codice});
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    const QStringList domande = messaggi->messages.filter(s("Quale versione tenere?"));
    // The first save asks which version to keep and names the field as the window labels it.
    ASSERT_EQ(domande.size(), 1) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_TRUE(domande[0].contains(s("(intestazione: Spese trasporto)"))) << domande[0].toStdString();

    messaggi->messages.clear();
    // The second save goes through: the transport typed here (5) is stored and PAGATO stays 1.
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(f->isVisible()) << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toInt(), 1);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_TRASPORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}), 5);
}

// Another workstation changes a line of the invoice open here: "Salva" writes nothing and keeps
// the window open, the grid shows the invoice as stored with the line typed here and the one added
// here; the next "Salva" stores both beside the other's change.
TEST_P(FinestraDocumento, SalvataggioRifiutatoTieneLeRigheDigitate)
{
    Testata t;
    t.numero = s("40");
    t.data = QDate(2025, 3, 1);
    t.pagamento = 3;
    Riga r;
    r.articolo = 7;
    r.prezzo = 21.5;
    r.aliquota = 4;
    r.codiceIva = 4;
    r.descrizione = s("Storia antica");
    // Two identical stored lines, so the change below can target the second by ORDINE_2.
    const int codice = documento(t, {r, r});
    auto f = apri(1, 1, codice);
    ModelloRighe &m = f->modelloRighe();
    ASSERT_EQ(m.rowCount(), 2);
    m.setData(m.index(0, colonna::QTA), 4.0);
    scansiona(f.get(), s("8001234567890"));
    ASSERT_EQ(m.rowCount(), 3);
    // Another workstation sets the second stored line's price to 19 behind the window.
    esegui(s("UPDATE TB_MOVIMENTO SET PREZZO = 19 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {codice});
    messaggi->messages.clear();
    QApplication::setActiveWindow(f->window());
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(f->isVisible());
    // The refusal is the only message shown.
    EXPECT_EQ(messaggi->messages, QStringList{db::reappliedConflictMessage()});
    // The refusal shown is a line of the log, with the message as shown.
    QFile log(NOME_FILE_LOG(s(".log"), SERVIZI().adesso()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Log lines end in CRLF, so the file is split on "\r\n".
    const QStringList righeLog = QString::fromUtf8(log.readAll()).split(s("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(righeLog.filter(s("Errore dell'archivio")).size(), 1);
    EXPECT_EQ(righeLog.filter(db::reappliedConflictMessage()).size(), 1)
        << righeLog.join(s("\n")).toStdString();
    // Under the editor's own caption.
    EXPECT_EQ(righeLog.filter(s("Errore dell'archivio in \"") + f->windowTitle() + s("\"")).size(), 1)
        << righeLog.join(s("\n")).toStdString();
    // Nothing written: the two stored lines are still the only ones.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(), 2);
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(f->documento().righe()[0].quantita, 4);
    EXPECT_EQ(m.data(m.index(1, colonna::PREZZO)).toString(), s("19,00"));
    EXPECT_EQ(f->documento().righe()[2].articolo, 8);

    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
    QStringList righe;
    bound::Rows q(
        d(),
        s("SELECT COD_ARTICOLO, QTA, PREZZO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
        {codice});
    while (q.next())
        righe << s("%1:%2:%3").arg(q.integer(0)).arg(q.number(1)).arg(q.number(2));
    // Final rows in ORDINE_2 order: quantity 4 typed here, the other's price 19, and the scanned
    // article 8.
    EXPECT_EQ(righe, (QStringList{s("7:4:21.5"), s("7:1:19"), s("8:1:0.8")}));
}

TEST_P(FinestraDocumento, EscToglieSoloLaRigaAppenaAggiunta)
{
    auto f = apri(1, 1);
    scansiona(f.get(), s("8001234567890"));
    auto *codart = w<QLineEdit>(f.get(), "E_CODART");
    codart->setText(s("ST1"));
    QTest::keyClick(codart, Qt::Key_Return);
    ASSERT_EQ(f->modelloRighe().rowCount(), 2);
    // Esc in the detail panel's quantity field removes the line just added by code, leaving the
    // earlier scanned one.
    QTest::keyClick(w<QLineEdit>(f.get(), "CARICA_INDOCUMENTO2"), Qt::Key_Escape);
    ASSERT_EQ(f->modelloRighe().rowCount(), 1);
    EXPECT_EQ(f->documento().righe()[0].articolo, 8);
    EXPECT_FALSE(w<QWidget>(f.get(), "P_DETTAGLIO")->isVisible());
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestraDocumento, DomandaInChiusura)
{
    // Yes: saved once, closed, no second question.
    auto f = apri(1, 1);
    scansiona(f.get(), s("8001234567890"));
    // The recorder answers the next question with yes.
    messaggi->answers = {true};
    EXPECT_TRUE(f->close());
    EXPECT_EQ(messaggi->messages, QStringList{s("ATTENZIONE DOCUMENTO NON SALVATO.  Vuoi salvarlo ora ?")});
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {f->documento().codice()}).toInt(),
        1);

    // Yes on an order that cannot be saved: the editor stays open, nothing written.
    messaggi->messages.clear();
    auto o = apri(1, 10);
    // An empty number makes the order's save fail, so the yes answer cannot close the editor.
    w<QLineEdit>(o.get(), "N_DOCUMENTO")->clear();
    messaggi->answers = {true};
    EXPECT_FALSE(o->close());
    EXPECT_TRUE(o->isVisible());
    EXPECT_TRUE(
        messaggi->messages.contains(s("Numero documento mancante: il documento non è stato salvato.")));

    // No: nothing saved, the editor closes.
    messaggi->answers = {false};
    // No closes without saving, so the order's code has no header.
    EXPECT_TRUE(o->close());
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {o->documento().codice()}).toInt(),
        0);
}

TEST_P(FinestraDocumento, RichiamoOrdiniPortaLeRigheESegnaAlSalvataggio)
{
    Testata t;
    t.tipo = 10;
    t.anagrafica = 50;
    t.numero = s("4");
    const int ordine = documento(t);
    esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, QTA, "
             "QTA_RIMASTA, TIPO, "
             "STATO) VALUES (?, 1, 7, 'Storia antica', 10, 0, 'O', 0)"),
           {ordine});
    TFRM_RICHIAMO_ORDINI r(d());
    // Customer 50 has one open order line (quantity 10).
    ASSERT_TRUE(r.CARICA_ORDINI_APERTI(50));
    ASSERT_EQ(r.righe().rowCount(), 1);
    // Column 5 set to 4 leaves 10 − 4 = 6 remaining on the line.
    r.righe().setData(r.righe().index(0, 5), 4.0);
    EXPECT_EQ(r.righe().riga(0).rimasta, 6);
    r.findChild<QCheckBox *>(s("CBAnnulla"))->setChecked(false);
    // Confirm with CBAnnulla unchecked; esito 1 and one item in the result are expected.
    QTest::mouseClick(r.findChild<QPushButton *>(s("abcPicSpeedBtn3")), Qt::LeftButton);
    EXPECT_EQ(r.esito, 1);
    ASSERT_EQ(r.risultato.elenco.size(), 1);
    EXPECT_EQ(valore(s("SELECT QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ordine}).toDouble(),
              0);

    TFRM_RICHIAMO_ORDINI vuoto(d());
    // Customer 1 has no open orders: loading fails and says so.
    EXPECT_FALSE(vuoto.CARICA_ORDINI_APERTI(1));
    EXPECT_TRUE(messaggi->messages.contains(s("Non sono presenti Ordini ATTIVI")));
}

TEST(GrigliaRighe, ModelloEPrezzoZeroVuoto)
{
    // Settings are saved and restored by hand because this test has no fixture.
    ZUP_Setting salvate = IMPOSTAZIONI;
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    IMPOSTAZIONI.CIFRE_DECIMALI = 3;
    ModelloRighe m;
    // Fatal mode aborts on any breach of the item-model contract during the calls below.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.impostaColonne(colonneRighe());
    EXPECT_EQ(m.columnCount(), 23);
    EXPECT_EQ(m.headerData(colonna::DESCRIZIONE, Qt::Horizontal, Qt::DisplayRole).toString(),
              s("Descrione dei beni (natura e qualità)"));
    EXPECT_EQ(m.headerData(colonna::LOTTO, Qt::Horizontal, Qt::DisplayRole).toString(), s("LOTTO"));
    RigaGriglia r;
    r.prezzo = 0.4875;
    m.aggiungi(r);
    r.prezzo = 0;
    m.aggiungi(r);
    // With 3 decimals 0,4875 shows as "0,488" while EditRole keeps the whole value.
    EXPECT_EQ(m.data(m.index(0, colonna::PREZZO)).toString(), s("0,488"));
    EXPECT_EQ(m.data(m.index(0, colonna::PREZZO), Qt::EditRole).toDouble(), 0.4875); // kept whole
    EXPECT_EQ(m.data(m.index(1, colonna::PREZZO)).toString(), QString());
    // Italian input "1.250,5" is read as 1250.5; a non-numeric text is refused.
    EXPECT_TRUE(m.setData(m.index(1, colonna::PREZZO), s("1.250,5")));
    EXPECT_EQ(m.riga(1).prezzo, 1250.5);
    EXPECT_FALSE(m.setData(m.index(1, colonna::PREZZO), s("abc")));
    // The amount column is computed and not editable.
    EXPECT_FALSE(m.flags(m.index(0, colonna::IMPORTO)) & Qt::ItemIsEditable);
    IMPOSTAZIONI = salvate;
}

// A save left in doubt (a new invoice, a stored one changed), then a line scanned after the
// message. "Salva": stored, the editor says so and stays open with the line, the next "Salva" stores
// it on the one invoice; not stored, one "Salva" stores everything. Closing settles first: stored
// with nothing after, it closes without a question; stored with the line after, the question
// follows ("No" drops only the line); not stored, "No" drops everything and says so, "Sì" stores
// everything once.
TEST_P(FinestraDocumento, ScrittoDopoIlDubbioESalvataggioAccertatoInChiusura)
{
    // Skipped on SQLite because a commit's outcome there cannot be lost.
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    const QString domanda = s("ATTENZIONE DOCUMENTO NON SALVATO.  Vuoi salvarlo ora ?");
    enum class Come { Salva, Chiudi };
    const struct {
        const char *nome;
        bool esistente, memorizzato, rigaDopo;
        Come come;
        std::optional<bool> risposta; // the question's answer; none: not asked
        int documenti, righe;         // of this invoice, as stored at the end
        bool detto;                   // "not stored" said
    } casi[] = {
        {"nuova, Salva", false, true, true, Come::Salva, {}, 1, 2, false},
        {"nuova non memorizzata, Salva", false, false, true, Come::Salva, {}, 1, 2, false},
        {"salvata, Salva", true, true, true, Come::Salva, {}, 1, 2, false},
        {"nuova, chiusa", false, true, false, Come::Chiudi, {}, 1, 1, false},
        {"nuova, riga dopo, Sì", false, true, true, Come::Chiudi, true, 1, 2, false},
        {"nuova, riga dopo, No", false, true, true, Come::Chiudi, false, 1, 1, false},
        {"salvata, riga dopo, No", true, true, true, Come::Chiudi, false, 1, 1, false},
        {"nuova non memorizzata, Sì", false, false, true, Come::Chiudi, true, 1, 2, false},
        {"nuova non memorizzata, No", false, false, true, Come::Chiudi, false, 0, 0, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const int documenti = valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt();
        messaggi->answers = {false}; // the rows an earlier case left in the work file: not taken up
        // messaggi->answers is set to {false} only for opening and cleared right after, so no
        // leftover answer reaches the steps below.
        auto f = apri(1, 1);
        messaggi->answers.clear();
        // Term 4 is chosen first, before the line is scanned.
        termine(f.get(), 4);
        scansiona(f.get(), s("8001234567890"));
        QApplication::setActiveWindow(f->window());
        // Existing-invoice cases save once first; the save hides the window, so the invoice is
        // reopened and its transport changed to give the doubtful save something to write.
        if (c.esistente) {
            QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
            // closed once saved: opened again, and its transport changed
            f = apri(1, 1, f->documento().codice());
            trasporto(f.get(), s("5"));
            QApplication::setActiveWindow(f->window());
        }
        // The next commit's answer is lost to the editor, with memorizzato saying whether it
        // actually went in; the hook is cleared after the click so later saves commit normally.
        testdb::loseNextCommitAnswer(c.memorizzato);
        QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        // After a lost answer the editor stays open and marks the save as in doubt.
        ASSERT_TRUE(f->documento().salvataggioInDubbio());
        ASSERT_TRUE(f->isVisible());
        const int codice = f->documento().codice();
        // Scanning article 7's barcode adds a line after the doubt.
        if (c.rigaDopo)
            scansiona(f.get(), s("9788800000007"));
        const int mostrate = f->modelloRighe().rowCount();

        messaggi->messages.clear();
        messaggi->answers.clear();
        if (c.risposta)
            messaggi->answers << *c.risposta;
        if (c.come == Come::Salva) {
            QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
            // When the doubtful save was stored, the first Salva only settles it: it says so,
            // stays open with every row, and the stored lines lack the one scanned after; a second
            // Salva stores that line.
            if (c.memorizzato) {
                EXPECT_TRUE(messaggi->messages.contains(MSG_SALVATO_MODIFICHE_DOPO))
                    << messaggi->messages.join(u'|').toStdString();
                EXPECT_TRUE(f->isVisible());
                EXPECT_EQ(f->modelloRighe().rowCount(), mostrate);
                EXPECT_EQ(
                    valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(),
                    c.righe - 1);
                QTest::mouseClick(w<QPushButton>(f.get(), "BT_SALVA"), Qt::LeftButton);
            }
            EXPECT_FALSE(f->isVisible());
        } else {
            f->close();
            EXPECT_FALSE(f->isVisible());
            // The closing question appears only in cases that give an answer.
            EXPECT_EQ(messaggi->messages.count(domanda), c.risposta ? 1 : 0)
                << messaggi->messages.join(u'|').toStdString();
            // Closing says "saved, changes after" only when the doubtful save was stored and a
            // line followed it.
            EXPECT_EQ(messaggi->messages.contains(MSG_SALVATO_MODIFICHE_DOPO), c.memorizzato && c.rigaDopo);
        }
        // Every path ends with the doubt resolved.
        EXPECT_FALSE(f->documento().salvataggioInDubbio());
        EXPECT_EQ(messaggi->messages.contains(MSG_PRECEDENTE_NON_REGISTRATO), c.detto);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toInt(),
                  c.documenti);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(),
                  c.righe)
            << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(),
                  c.documenti);
        // The total grew by exactly this invoice's count, so no second invoice was written.
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), documenti + c.documenti);
    }
}

// One instance per available backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraDocumento, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
