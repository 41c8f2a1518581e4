// The linking window offscreen on every backend: Enter moves a note across, "No" to the
// confirmation returns to the window with nothing written, "Sì" relinks and posts the deferred
// invoice again; a credit note shows the instructions of its linked invoices.

#include "documents/forms/delivery_links_form.h"
#include "support/money_archive.h"

#include "support/test_main_forms.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace soldi;

class FinestraCollegamenti : public Archivio
{
  protected:
    // Two delivery notes, a deferred invoice 400 and a credit note 600; note 304 is already linked
    // to 400 as visible (STATO 1), while 301 is free.
    void SetUp() override
    {
        Archivio::SetUp();
        const int anno = QDate::currentDate().year();
        documento(301, 3, QDate(anno, 1, 10));
        documento(304, 3, QDate(anno, 1, 13));
        documento(400, 5, QDate(anno, 2, 1));
        documento(600, 4, QDate(anno, 2, 3));
        esegui(s(
            "INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (400, 304, 1, 1)"));
    }
    void documento(int codice, int tipo, QDate data)
    {
        provadoc::scriviDocumento(d(), {.tipo = tipo, .data = data, .numero = QString::number(codice)}, {},
                                  codice);
    }
    // The invoice's links as "code/state", in link order.
    QString collegati()
    {
        QStringList r;
        bound::Rows q(
            d(), s("SELECT COD_DOCDDT, STATO FROM TB_DIFFERITI WHERE COD_DOCFATTURA = 400 ORDER BY ORDINE"));
        while (q.next())
            r << s("%1/%2").arg(q.integer(0)).arg(q.integer(1));
        return r.join(QLatin1Char(' '));
    }
};

TEST_P(FinestraCollegamenti, RicollegaDallaSchedaContabile)
{
    TFRM_COLLEGADDT f;
    f.COD_DOCUMENTO = 400;
    QList<int> contabilizzate;
    f.contabilizza = [&contabilizzate](int fattura) { contabilizzate << fattura; };
    // The instructions panel stays hidden for a deferred invoice; the left list offers 301, and
    // the right list shows the linked 304.
    ASSERT_TRUE(f.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1));
    f.show();
    EXPECT_TRUE(f.findChild<QWidget *>(s("PANNELLO_ISTRUZIONI"))->isHidden());
    auto *sx = f.findChild<QListWidget *>(s("LB_SX"));
    auto *dx = f.findChild<QListWidget *>(s("LB_DX"));
    ASSERT_EQ(sx->count(), 1);
    ASSERT_EQ(dx->count(), 1);
    EXPECT_TRUE(dx->item(0)->text().endsWith(s(" [Visibile]")));
    sx->setCurrentRow(0);
    // Enter on the selected left row moves 301 to the right list without closing the window.
    QTest::keyClick(sx, Qt::Key_Return);
    EXPECT_EQ(sx->count(), 0);
    ASSERT_EQ(dx->count(), 2);
    EXPECT_TRUE(f.isVisible());

    // Answering "No" to the confirmation keeps the window open, writes no link and posts nothing.
    messaggi->answers = {false};
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(collegati(), s("304/1"));
    EXPECT_TRUE(contabilizzate.isEmpty());

    messaggi->answers = {true};
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Answering "Sì" appends 301 with state 0 after 304, posts invoice 400 once and closes the
    // window as accepted.
    EXPECT_EQ(collegati(), s("304/1 301/0"));
    EXPECT_EQ(contabilizzate, (QList<int>{400}));
    EXPECT_EQ(f.ElencoDocumenti, (QList<int>{304, 301}));
}

TEST_P(FinestraCollegamenti, SceltaVuotaENotaDiCredito)
{
    TFRM_COLLEGADDT f;
    f.TIPO_DOCUMENTO = 5;
    ASSERT_TRUE(f.CARICA_DOCUMENTI_DA_COLLEGARE(1, 0));
    f.show();
    // Confirming with nothing selected shows the warning and leaves ElencoDocumenti empty.
    QTest::mouseClick(f.findChild<QPushButton *>(s("abcPicSpeedBtn1")), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.contains(s("ATTENZIONE, non è stato selezionato nessun documento ! ")));
    EXPECT_TRUE(f.ElencoDocumenti.isEmpty());

    TFRM_COLLEGADDT n;
    n.COD_DOCUMENTO = 600;
    n.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1);
    n.show();
    // For credit note 600 the instructions panel is shown.
    EXPECT_FALSE(n.findChild<QWidget *>(s("PANNELLO_ISTRUZIONI"))->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraCollegamenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
