// The editor's earlier-documents and lots windows offscreen on every backend: a customer order
// recalls the account's only earlier document, marks and inserts its lines, and leaves the source
// as it was when closed unsaved; F6 asks the type; F4 shows the lots of a line and takes the
// requested quantities into it.

#include "accounts/money_fixture.h"
#include "core/base/settings.h"
#include "documents/editor/document_editor.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/earlier_documents_window.h"
#include "documents/forms/lots_window.h"
#include "documents/register.h"

#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace
{

using namespace soldi;
using namespace documenti;

class FinestreLaterali : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        REGISTRA_FINESTRE_DOCUMENTI();
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (7, 'Storia antica', 'ST1', 4, 20, 14, 0, 0, 0, 'Pz.', 1, 0)"));
        // The account's one estimate (type 30) of two lines.
        esegui(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
                 "QUADRATURA) VALUES (700, 30, 1, 1, '3', ?, 0)"),
               {bound::day(QDate(2025, 2, 1))});
        for (int n : {1, 2})
            esegui(
                s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, "
                  "TIPO, QTA, PREZZO, IVA, CODICE_IVA, STATO, COD_DOCUMENTO_PROV) "
                  "VALUES (700, 0, ?, 7, 'Storia antica', 'S', ?, 18, 4, 4, 0, 0)"),
                {n, n == 1 ? 6 : 2});
    }
    template <typename T> T *w(QWidget *f, const char *nome) { return f->findChild<T *>(s(nome)); }
    std::unique_ptr<TFRM_001_DOCUMENTO> nuovo(int tipo)
    {
        auto f = std::make_unique<TFRM_001_DOCUMENTO>(1);
        f->TIPO_DOCUMENTO = tipo;
        EXPECT_TRUE(f->APRI_DOCUMENTO(0));
        f->show();
        return f;
    }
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
    auto *tw = w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI");
    ASSERT_TRUE(tw);
    EXPECT_TRUE(tw->isVisible());
    // A single document opens straight on its lines.
    EXPECT_FALSE(w<QComboBox>(tw, "Q_SELDOC")->isEnabled());
    auto *g = w<QTableView>(tw, "SG_ELEMENTIDOC");
    ASSERT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(g->model()->index(0, 2).data().toString(), s("ST1"));
    EXPECT_EQ(g->model()->index(0, 5).data().toString(), s("6"));

    // Double click: the whole line; typed 1 of 2: partial.
    g->setCurrentIndex(g->model()->index(0, 3));
    tw->SG_ELEMENTIDOCDblClick();
    EXPECT_EQ(g->model()->index(0, 9).data().toString(), s("INSERITO"));
    EXPECT_EQ(g->model()->index(0, 6).data().toString(), s("6"));
    EXPECT_EQ(g->model()->index(0, 5).data(Qt::FontRole).value<QFont>().strikeOut(), true);
    ASSERT_TRUE(g->model()->setData(g->model()->index(1, 6), s("1")));
    EXPECT_EQ(g->model()->index(1, 9).data().toString(), s("PARZIALE"));
    EXPECT_EQ(g->model()->index(1, 5).data().toString(), s("1"));
    EXPECT_FALSE(g->model()->setData(g->model()->index(1, 6), s("uno")));

    QTest::mouseClick(w<QPushButton>(tw, "abcPicSpeedBtn11"), Qt::LeftButton);
    ASSERT_EQ(f->documento().righe.size(), 2);
    EXPECT_EQ(f->documento().righe.at(0).quantita, 6);
    EXPECT_EQ(f->documento().righe.at(1).quantita, 1);
    EXPECT_EQ(f->documento().righe.at(1).provenienza, 700);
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
    f->documento().nuovaRigaLibera();
    f->aggiorna();
    g->setCurrentIndex(g->model()->index(0, 3));
    messaggi->inputs = {s("41")};
    QTest::keyClick(g, Qt::Key_F6);
    EXPECT_TRUE(messaggi->messages.contains(s("[41]:Conto Lavorazione ")));
    EXPECT_FALSE(w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI") &&
                 w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI")->isVisible());
    messaggi->inputs = {s("trenta")};
    QTest::keyClick(g, Qt::Key_F6);
    EXPECT_TRUE(messaggi->messages.last().startsWith(s("Il valore del campo Tipo di Documento")));
    messaggi->inputs = {s("30")};
    QTest::keyClick(g, Qt::Key_F6);
    auto *tw = w<TW_PRECEDENTI>(f.get(), "TW_PRECEDENTI");
    ASSERT_TRUE(tw);
    EXPECT_TRUE(tw->isVisible());
    EXPECT_EQ(w<QTableView>(tw, "SG_ELEMENTIDOC")->model()->rowCount(), 2);
    f->CONTATORE_CHIUSURA = 1;
}

TEST_P(FinestreLaterali, F4LottiNellaRiga)
{
    esegui(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
             "QUADRATURA) VALUES (800, 26, 60, 1, 'L1', ?, 0)"),
           {bound::day(QDate(2024, 12, 1))});
    esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, TIPO, "
             "QTA) VALUES (800, 0, 1, 7, 'Storia antica', 'C', 10)"));
    auto f = nuovo(1);
    f->documento().rigaCorrente = RigaCorrente();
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
    EXPECT_EQ(w<QLabel>(tw, "LBL_PRODOTTA")->text(), s("10,00"));
    EXPECT_FALSE(l->model()->setData(l->model()->index(0, 7), s("tre")));
    ASSERT_TRUE(l->model()->setData(l->model()->index(0, 7), s("3")));
    EXPECT_EQ(w<QLabel>(tw, "LBL_SCARICATA")->text(), s("3"));
    QTest::mouseClick(w<QPushButton>(tw, "abcPicSpeedBtn9"), Qt::LeftButton);
    EXPECT_FALSE(tw->isVisible());
    EXPECT_EQ(f->documento().righe.at(0).quantita, 3);
    EXPECT_DOUBLE_EQ(f->documento().righe.at(0).importo, 60);
    ASSERT_EQ(f->documento().InsiemeLotti.size(), 1);
    EXPECT_EQ(f->documento().InsiemeLotti.at(0).quantita, 3);
    f->CONTATORE_CHIUSURA = 1;
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestreLaterali, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
