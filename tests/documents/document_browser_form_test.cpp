// The document browser offscreen on every backend: the supplier orders from the menu command, a
// number typed and Enter, the lines of the selected row, the deletion (refused for a posted
// document), the bulk deletion's password, the deferred invoices with their delivery notes.

#include "core/shell/commands.h"
#include "documents/forms/document_browser_form.h"
#include "documents/printing.h"
#include "documents/register.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using namespace soldi;

class FinestraElenco : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("DELETE FROM TB_TIPOANAGRAFICA"));
        esegui(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')"));
        esegui(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')"));
        esegui(s(
            "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine fornitore', 'ORD')"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'DDT' WHERE CODICE = 3"));
        const QDate oggi = QDate::currentDate();
        for (int i = 1; i <= 3; ++i) {
            Testata t;
            t.tipo = 10;
            t.anagrafica = 50;
            t.data = QDate(oggi.year(), 1, i);
            t.numero = s("O%1").arg(i);
            Riga r;
            r.tipo = s("O");
            r.prezzo = 10;
            r.qta = i;
            r.sc1 = 10;
            ordini << documento(t, {r});
        }
    }
    QList<int> elencati(TFRM_DOCUMENTI &f)
    {
        QList<int> c;
        for (const auto &r : f.documenti())
            c << r.CODICE;
        return c;
    }
    QList<int> ordini;
};

TEST_P(FinestraElenco, OrdiniFornitoriNumeroERighe)
{
    TFRM_DOCUMENTI f;
    f.show();
    f.SELEZIONA_TIPO_DOCUMENTO(10, s("F"));
    EXPECT_EQ(elencati(f), ordini);
    EXPECT_EQ(w<QLabel>(&f, "Label4")->text(), s(" - Ordine fornitore -"));
    // Placed on the last row, whose lines are shown with their cascade total.
    auto *elenco = w<QTableView>(&f, "DBGrid1");
    EXPECT_EQ(elenco->currentIndex().row(), 2);
    auto *righe = w<QTableView>(&f, "DBG_INSERISCO");
    ASSERT_EQ(righe->model()->rowCount(), 1);
    EXPECT_EQ(righe->model()->index(0, 9).data().toString(), s("27,00"));
    EXPECT_EQ(elenco->model()->index(2, 3).data().toString(), s("EDITORE "));

    // A number typed and Enter: exactly that order.
    auto *numero = w<QLineEdit>(&f, "RIC_NUMDOC");
    numero->setFocus();
    QTest::keyClicks(numero, s("O2"));
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_EQ(elencati(f), QList<int>{ordini[1]});
    numero->setText(s("%"));
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_TRUE(elencati(f).isEmpty());
    EXPECT_EQ(righe->model()->rowCount(), 0);
}

TEST_P(FinestraElenco, EliminazioneEPasswordDelBlocco)
{
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (9, ?, 10, 50)"),
           {ordini[2]});
    TFRM_DOCUMENTI f;
    f.show();
    f.SELEZIONA_TIPO_DOCUMENTO(10, s("F"));
    // The last row has an account card: refused, with the reason.
    messaggi->answers = {true};
    w<QPushButton>(&f, "abcPicSpeedBtn3")->click();
    EXPECT_TRUE(messaggi->messages.last().contains(s("scheda contabile n° 9")));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordini[2]}).toInt(), 1);

    // A wrong password stops the bulk deletion.
    messaggi->answers = {true};
    messaggi->inputs = {s("sbagliata")};
    w<QPushButton>(&f, "abcPicSpeedBtn6")->click();
    EXPECT_EQ(messaggi->messages.last(), s("La password non è corretta"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 3);

    // The right one deletes every listed document but the posted one, and says so.
    messaggi->answers = {true, true};
    messaggi->inputs = {s("gusbi7315")};
    w<QPushButton>(&f, "abcPicSpeedBtn6")->click();
    EXPECT_TRUE(messaggi->messages.last().startsWith(s("Documenti eliminati: 2.")));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO")).toInt(), 1);
}

TEST_P(FinestraElenco, FattureDifferiteConIDdtDettaglioEStampa)
{
    Testata t;
    t.tipo = 3;
    t.data = QDate(QDate::currentDate().year(), 1, 5);
    t.numero = s("D1");
    const int ddt = documento(t, {Riga()});
    t.tipo = 5;
    t.numero = s("F1");
    const int fattura = documento(t);
    collega(fattura, {ddt});
    TFRM_DOCUMENTI f;
    f.show();
    f.SELEZIONA_TIPO_DOCUMENTO(5, s("C"));
    EXPECT_FALSE(w<QWidget>(&f, "P_ELENCO")->isVisible());
    EXPECT_TRUE(w<QWidget>(&f, "P_FATTURE")->isVisible());
    EXPECT_EQ(w<QTableView>(&f, "DBG_FATTURE")->model()->rowCount(), 1);
    EXPECT_EQ(w<QLabel>(&f, "Label8")->text(), s("Fatt. n°F1 del ") + t.data.toString(s("dd/MM/yyyy")));
    EXPECT_EQ(w<QTableView>(&f, "DBG_COLLEGATI")->model()->index(0, 0).data().toString(), s("D1"));
    EXPECT_EQ(w<QTableView>(&f, "DBG_INSERISCO")->model()->rowCount(), 1);

    // F3, a double click and the toolbar's print act on the invoice or its delivery note
    QList<int> stampati;
    SERVIZI().stampaDocumento = [&stampati](int codice, int, int, const QString &modo) {
        EXPECT_EQ(modo, s("N"));
        stampati << codice;
        return true;
    };
    auto *fatture = w<QTableView>(&f, "DBG_FATTURE");
    auto *collegati = w<QTableView>(&f, "DBG_COLLEGATI");

    // a double click asks, then previews the invoice or the delivery note
    const struct {
        QTableView *griglia;
        bool si;
        const char *domanda;
        QList<int> stampati;
    } casi[] = {{fatture, false, "Vuoi stampare la Fattura ?", {}},
                {fatture, true, "Vuoi stampare la Fattura ?", {fattura}},
                {collegati, true, "Vuoi stampare il D.d.t. ?", {ddt}}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.domanda);
        stampati.clear();
        messaggi->messages.clear();
        messaggi->answers = {c.si};
        emit c.griglia->doubleClicked(c.griglia->currentIndex());
        EXPECT_EQ(messaggi->messages, QStringList{s(c.domanda)});
        EXPECT_EQ(stampati, c.stampati);
    }
    // the toolbar's print: the invoice selected, without a question
    stampati.clear();
    messaggi->messages.clear();
    f.Stampa();
    EXPECT_EQ(stampati, QList<int>{fattura});
    EXPECT_TRUE(messaggi->messages.isEmpty());

    // F3: the card of the invoice, or of the delivery note
    for (QTableView *griglia : {fatture, collegati}) {
        QString aperta;
        sulDialogo<QDialog>([&aperta](QDialog &m) {
            aperta = s(m.metaObject()->className());
            m.done(QDialog::Rejected);
        });
        griglia->setFocus();
        QTest::keyRelease(griglia, Qt::Key_F3);
        EXPECT_EQ(aperta, s("TFRM_SCHEDA_005"));
    }
    SERVIZI().stampaDocumento = nullptr;
}

TEST_P(FinestraElenco, ComandoDelMenu)
{
    REGISTRA_FINESTRE_DOCUMENTI();
    EXPECT_TRUE(COMANDO_DISPONIBILE(Comandi::ORDINI_DISTRIBUTORI));
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraElenco, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
