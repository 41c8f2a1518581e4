// The exchange window offscreen on every backend, as a user drives it: the command of the
// "Documenti" menu opens it, "Esporta Tutto" writes the chosen type's documents and lists them in
// "Controllo", "Importa Tutto" reads them back and empties the folder.

#include "accounts/maintenance_services.h"
#include "core/shell/commands.h"
#include "documents/exchange.h"
#include "documents/forms/exchange_form.h"
#include "documents/register.h"
#include "support/money_archive.h"

#include "support/test_main_forms.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace
{

using namespace soldi;

class FinestraScambio : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        INSTALLA_QUADRATURA_MANUTENZIONE();
        REGISTRA_FINESTRE_DOCUMENTI();
        esegui(s("DELETE FROM TB_MONETE"));
        esegui(s("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (1, 'Euro')"));
        Testata t;
        t.numero = s("8");
        Riga r;
        r.prezzo = 10;
        r.qta = 2;
        documento(t, {r});
    }
    QStringList files() const
    {
        return QDir(cartella.path()).entryList({s("*.XML")}, QDir::Files, QDir::Name);
    }
    QTemporaryDir cartella;
};

TEST_P(FinestraScambio, EsportaEImportaTuttoDalMenu)
{
    ASSERT_TRUE(COMANDO_DISPONIBILE(Comandi::ESPORTAZIONE_DOCUMENTI));
    TFRM_ESPORTA_001 f;
    f.show();
    auto *tipo = f.findChild<QComboBox *>(s("TIPO"));
    tipo->setCurrentIndex(tipo->findData(1));
    f.DIR_TRASFERIMENTO->setText(cartella.path());
    // A code typed in place of a listed type.
    tipo->setEditText(s("31"));
    EXPECT_EQ(f.TIPO_DOCUMENTO_ESPORTAZIONE, 31);
    tipo->setCurrentIndex(tipo->findData(1));

    f.EsportaTutto1->trigger();
    EXPECT_EQ(files(), QStringList{s("0010000000101.XML")});
    EXPECT_TRUE(f.Controllo->isVisible());
    ASSERT_EQ(f.Controllo->lista()->count(), 1);
    EXPECT_EQ(f.Controllo->lista()->item(0)->text(), s("Fattura Num: 8 del 15/01/2025, ROSSI"));
    EXPECT_EQ(messaggi->messages.last(), s("Termine Esportazione"));
    EXPECT_EQ(scambio::LEGGI_DIR_TRASFERIMENTO(), cartella.path());

    esegui(s("DELETE FROM TB_DOCUMENTI"));
    esegui(s("DELETE FROM TB_MOVIMENTO"));
    f.ImportaTutto1->trigger();
    EXPECT_EQ(messaggi->messages.last(), s("Termine Importazione"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE MOVIM_NUM = '8' AND COD_TIPO = 1")).toInt(),
              1);
    EXPECT_EQ(f.LB_ARTICOLI->text(), s("N° schede articoli aggiunte : 0"));
    EXPECT_TRUE(f.LB_TEMPO->text().endsWith(s(" ms")));
    EXPECT_EQ(f.TIPO_DOCUMENTO_ESPORTAZIONE, 1);

    // A file that cannot be read: said, and left where it is.
    QFile guasto(cartella.filePath(s("0010000000999.XML")));
    ASSERT_TRUE(guasto.open(QIODevice::WriteOnly));
    guasto.write("<DOCUMENTO><DATI_DOCUMENTO>");
    guasto.close();
    messaggi->messages.clear();
    f.ImportaTutto1->trigger();
    ASSERT_EQ(messaggi->messages.size(), 2);
    EXPECT_TRUE(messaggi->messages[0].contains(s("0010000000999.XML")))
        << messaggi->messages[0].toStdString();
    EXPECT_EQ(files(), QStringList{s("0010000000999.XML")});
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraScambio, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
