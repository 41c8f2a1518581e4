// The order spreadsheet window offscreen on every backend: ">" writes the layout the supplier's
// name chooses and opens the file; a supplier of neither layout gets the message and no file.

#include "documents/forms/order_spreadsheet_form.h"
#include "support/money_archive.h"

#include "support/test_main_forms.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

using namespace soldi;

// Fixture with article 7 and one order of type 10, number 9, holding a single line of 10 pieces;
// it routes the window's open hook into aperti so a test can see which files a click opened.
class FinestraFoglioOrdine : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // The hook is set before any window exists; the lambda captures this, so TearDown must
        // clear it before the fixture is destroyed.
        TFRM_ESPORTA_FILE_XLS::apriFoglio = [this](const QString &file) { aperti << file; };
        esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, QTA_CONFEZIONE, MARCA) VALUES (7, "
              "'00123', 'Quaderno', 5, 0)"));
        Testata t;
        t.tipo = 10;
        t.numero = s("9");
        Riga r;
        r.articolo = 7;
        r.qta = 10;
        ordine = documento(t, {r});
    }
    void TearDown() override
    {
        TFRM_ESPORTA_FILE_XLS::apriFoglio = nullptr;
        Archivio::TearDown();
    }
    QStringList aperti;
    int ordine = 0;
};

TEST_P(FinestraFoglioOrdine, FrecciaScriveIlTracciatoDelFornitoreEApreIlFile)
{
    // Each case renames party 50, the supplier given to the window, and says whether a file is
    // expected: the first two names pick a layout, one in upper case and one in mixed case, and
    // the third picks none.
    const struct {
        const char *fornitore;
        bool scritto;
    } casi[] = {{"CARTIERA ORMESTINA", true}, {"Tarvo spa", true}, {"EDITORE", false}};
    for (const auto &c : casi) {
        esegui(s("UPDATE TB_ANAGRAFICA SET RAGSOC = ? WHERE CODICE = 50"), {s(c.fornitore)});
        // Clear what the previous case left, including the default file, so the checks below see
        // only this click.
        aperti.clear();
        messaggi->messages.clear();
        QFile::remove(IMPOSTAZIONI.SENTIERO_LOG + s("ORIDNE_9.xlsx"));
        TFRM_ESPORTA_FILE_XLS f;
        f.DOCUMENTO_ORDINE = ordine;
        f.CODICE_FORNITORE_ORDINE = 50;
        f.show();
        EXPECT_EQ(f.LB_ORDINE->text(), s("Ordine : %1").arg(ordine));
        EXPECT_EQ(f.FORNITORE_ORDINE.RAGSOC, s(c.fornitore));
        // Either way the click leaves exactly one message; ASSERT stops the round before the
        // message is indexed, and the case name labels the failure.
        f.SpeedButton1->click();
        const QString file = IMPOSTAZIONI.SENTIERO_LOG + s("ORIDNE_9.xlsx");
        ASSERT_EQ(messaggi->messages.size(), 1) << c.fornitore;
        if (c.scritto) {
            EXPECT_EQ(messaggi->messages[0], s("Termine esportazione  [") + file + s("]"));
            EXPECT_EQ(aperti, QStringList{file});
            EXPECT_TRUE(QFile::exists(file));
        } else {
            EXPECT_EQ(messaggi->messages[0], s("NON E' STATO POSSIBILE ESPORTATE IL DOCUMENTO ."));
            EXPECT_TRUE(aperti.isEmpty());
            EXPECT_FALSE(QFile::exists(file));
        }
    }
    // A chosen name is used as typed.
    TFRM_ESPORTA_FILE_XLS f;
    f.DOCUMENTO_ORDINE = ordine;
    f.CODICE_FORNITORE_ORDINE = 50;
    // The supplier is renamed after construction but before show(), and show() is what reads the
    // supplier; ORMESTINA alone still picks a layout.
    esegui(s("UPDATE TB_ANAGRAFICA SET RAGSOC = 'ORMESTINA' WHERE CODICE = 50"));
    f.show();
    f.NOME_FILE->setText(IMPOSTAZIONI.SENTIERO_LOG + s("scelto.xlsx"));
    f.SpeedButton1->click();
    EXPECT_TRUE(QFile::exists(IMPOSTAZIONI.SENTIERO_LOG + s("scelto.xlsx")));
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraFoglioOrdine, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
