// The documents of one account offscreen on every backend: the list of the account with the
// selected document's lines and totals, a merge picked by double-clicks (a document picked twice
// counts once), "Seleziona"; "Note" with its letter, "Metti su Desktop", the ORMESTINA order
// spreadsheet; the account browser's command is registered.

#include "core/base/settings.h"
#include "core/records/desktop_shortcuts.h"
#include "core/shell/commands.h"
#include "documents/forms/account_documents_form.h"
#include "documents/register.h"
#include "masterdata/account_browser.h"
#include "masterdata/forms/account_note.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace
{

using namespace soldi;

class FinestraAltri : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'ORD')"));
        const QDate oggi = QDate::currentDate();
        for (int i = 0; i < 2; ++i) {
            Testata t;
            t.tipo = 10;
            t.data = oggi.addDays(-i);
            t.numero = s("O%1").arg(i + 1);
            Riga r;
            r.articolo = 7;
            r.prezzo = 10;
            r.qta = 0.5 + i;
            ordini << documento(t, {r});
        }
    }
    QList<int> ordini;
};

TEST_P(FinestraAltri, ElencoRigheEAccorpamento)
{
    TFRM_ALTRIDOC f;
    f.CODICE_ANAGRAFICA = 1;
    f.TIPO_ANAGRAFICA = s("C");
    f.show();
    EXPECT_EQ(f.windowTitle(), s("Documenti vari : ROSSI"));
    ASSERT_EQ(f.documenti().size(), 2);
    // Placed on the last row (the newer order), with its lines and totals.
    EXPECT_EQ(f.documentoCorrente(), ordini[0]);
    EXPECT_EQ(w<QTableView>(&f, "DBG_ARTICOLI")->model()->rowCount(), 1);
    EXPECT_EQ(w<QLabel>(&f, "LBL_IMPONIBILE")->text(), s("5,00"));
    EXPECT_TRUE(
        w<QLabel>(&f, "Label1")->text().startsWith(s("Elenco articoli in documento (%1) ").arg(ordini[0])));

    // The current document is double-clicked twice and then row 0's, yet the merge list holds 2
    // entries because the repeated pick counts once.
    f.AccorpamentoClick();
    ASSERT_NE(f.finestraAccorpamento(), nullptr);
    f.DBG_DOCUMENTIDblClick();
    f.DBG_DOCUMENTIDblClick();
    f.selezionaDocumento(0);
    f.DBG_DOCUMENTIDblClick();
    EXPECT_EQ(w<QListWidget>(f.finestraAccorpamento(), "LB_ORDINI")->count(), 2);
    EXPECT_EQ(w<QLabel>(f.finestraAccorpamento(), "Label3")->text().trimmed(), s("24,40"));
    // The queued answer confirms the merge question.
    messaggi->answers = {true};
    w<QPushButton>(f.finestraAccorpamento(), "BT_ESEGUI")->click();
    EXPECT_EQ(messaggi->messages.last(), s("FINE"));
    ASSERT_EQ(f.documenti().size(), 1);
    // The merge keeps ordini[0] and adds the quantities, 0.5 + 1.5 = 2.
    EXPECT_DOUBLE_EQ(
        valore(s("SELECT QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ordini[0]}).toDouble(), 2);

    // Seleziona hands back the current document's code.
    w<QPushButton>(&f, "BT_SELEZIONA")->click();
    EXPECT_EQ(f.DOCUMENTO_SELEZIONATO, ordini[0]);
}

TEST_P(FinestraAltri, NoteDesktopEdEsportazioneOrmestina)
{
    const auto desktop = [&] { return valore(s("SELECT COUNT(*) FROM TB_DESKTOP")).toInt(); };
    const int righeDesktop = desktop();
    {
        TFRM_ALTRIDOC f;
        f.CODICE_ANAGRAFICA = 1;
        f.TIPO_ANAGRAFICA = s("C");
        f.show();
        // The letter button stays hidden unless ZUPCOD is 1014.
        EXPECT_FALSE(w<QPushButton>(&f, "PSB_LETTERA")->isVisible());
        QAction *metti = f.findChild<QAction *>(s("MI_DESKTOP"));
        ASSERT_NE(metti, nullptr);
        EXPECT_FALSE(metti->isChecked());
        // Turning the action on adds 2 rows to TB_DESKTOP, and a new window shows it checked
        // because the state is read back from the table.
        metti->trigger();
        EXPECT_EQ(desktop(), righeDesktop + 2);
    }
    {
        TFRM_ALTRIDOC f;
        f.CODICE_ANAGRAFICA = 1;
        f.TIPO_ANAGRAFICA = s("C");
        f.show();
        QAction *metti = f.findChild<QAction *>(s("MI_DESKTOP"));
        EXPECT_TRUE(metti->isChecked());
        // Turning it off again brings the table back to its starting count.
        metti->trigger(); // off again
        EXPECT_FALSE(metti->isChecked());
        EXPECT_EQ(desktop(), righeDesktop);
    }

    // "Note" in 1014: the document's note, then the letter (here without a template).
    IMPOSTAZIONI.ZUPCOD = 1014;
    // The letter template points to a file that does not exist, so the click must end with a
    // message naming manca.docx.
    IMPOSTAZIONI.DOCUMENTO_001 = archivio->tempDir() + s("/manca.docx");
    {
        TFRM_ALTRIDOC f;
        f.CODICE_ANAGRAFICA = 1;
        f.TIPO_ANAGRAFICA = s("C");
        f.show();
        ASSERT_TRUE(w<QPushButton>(&f, "PSB_LETTERA")->isVisible());
        messaggi->answers = {false};
        w<QPushButton>(&f, "PSB_LETTERA")->click();
        TFRM_NOTADOCUMENTOANAGR *nota = nullptr;
        // The note window is found among the visible top-level widgets, and it must be tied to the
        // current document and to account 1.
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *n = qobject_cast<TFRM_NOTADOCUMENTOANAGR *>(x); n && n->isVisible())
                nota = n;
        ASSERT_NE(nota, nullptr);
        EXPECT_EQ(nota->COD_DOCUMENTO, ordini[0]);
        EXPECT_EQ(nota->COD_ANAGRAFICA, 1);
        nota->close();
        EXPECT_TRUE(messaggi->messages.join(s("|")).contains(s("manca.docx")))
            << messaggi->messages.join(s("|")).toStdString();
    }

    // 1131: the order of the ORMESTINA warehouse written as its spreadsheet.
    IMPOSTAZIONI.ZUPCOD = 1131;
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (60, 'F', 'Ormestina srl')"));
    // Only ordini[0] is assigned to the ORMESTINA warehouse, code 60; ordini[1] goes to warehouse
    // 50.
    esegui(s("UPDATE TB_DOCUMENTI SET COD_MAGAZZINO = 60 WHERE CODICE = ?"), {ordini[0]});
    esegui(s("UPDATE TB_DOCUMENTI SET COD_MAGAZZINO = 50 WHERE CODICE = ?"), {ordini[1]});
    TFRM_ALTRIDOC f;
    f.CODICE_ANAGRAFICA = 1;
    f.TIPO_ANAGRAFICA = s("C");
    f.show();
    // The files go under SENTIERO_LOG and are named after each order's number, O1 and O2.
    const QString file1 = IMPOSTAZIONI.SENTIERO_LOG + s("ORIDNE_O1.xlsx");
    const QString file2 = IMPOSTAZIONI.SENTIERO_LOG + s("ORIDNE_O2.xlsx");
    messaggi->messages.clear();
    ASSERT_TRUE(w<QPushButton>(&f, "BT_ESPORTAZIONE")->isVisible());
    f.EsportazioneOrdineClick();
    EXPECT_TRUE(QFile::exists(file1));
    EXPECT_EQ(messaggi->messages.value(0), s("Termine esportazione  [") + file1 + s("]"));
    // Row 0 is yesterday's order, whose warehouse is 50, so the export writes no file and adds no
    // message.
    f.selezionaDocumento(0);
    f.EsportazioneOrdineClick(); // another warehouse: nothing
    EXPECT_FALSE(QFile::exists(file2));
    EXPECT_EQ(messaggi->messages.size(), 1);
}

TEST_P(FinestraAltri, ComandoDelleAnagrafiche)
{
    // Registering the documents' windows has to make the account browser's DOCUMENTI_VARI command
    // available.
    REGISTRA_FINESTRE_DOCUMENTI();
    EXPECT_TRUE(COMANDO_DISPONIBILE(ComandiAnagrafica::DOCUMENTI_VARI));
}

// Every test of the suite runs once for each backend that testdb reports as available.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraAltri, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
