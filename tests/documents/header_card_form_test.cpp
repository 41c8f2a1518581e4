// The header card offscreen on every backend: a field typed and saved, then read back; a new type
// stored on close with its number and posted; the deletion asked, done and the card closed.

#include "accounts/money_fixture.h"
#include "documents/forms/header_card_form.h"

#include "support/test_main_forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace soldi;

class FinestraScheda : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("DELETE FROM TB_DOCUMENTI_AGENTE"));
        Testata t;
        t.tipo = 3;
        t.numero = s("4");
        ddt = documento(t);
        riga(ddt, Riga{10, 2});
    }
    template <typename T> T *w(QWidget *f, const char *nome)
    {
        T *x = f->findChild<T *>(s(nome));
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    int ddt = 0;
};

TEST_P(FinestraScheda, CampoSalvatoERiletto)
{
    {
        TFRM_SCHEDA_005 f;
        f.CODICE_DOCUMENTO = ddt;
        f.show();
        auto *nota = w<QLineEdit>(&f, "PAGAMENTO");
        nota->clear();
        QTest::keyClicks(nota, s("Bonifico l'arte 50%"));
        w<QPushButton>(&f, "BT_SALVA")->click();
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s("|")).toStdString();
    }
    EXPECT_EQ(valore(s("SELECT PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toString(),
              s("Bonifico l'arte 50%"));
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    EXPECT_EQ(w<QLineEdit>(&f, "PAGAMENTO")->text(), s("Bonifico l'arte 50%"));
    EXPECT_EQ(w<QLineEdit>(&f, "MOVIM_NUM")->text(), s("4"));
}

TEST_P(FinestraScheda, NuovoTipoAllaChiusuraEContabilizzato)
{
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    auto *tipo = w<QComboBox>(&f, "COD_TIPO");
    tipo->setCurrentIndex(tipo->findData(1));
    EXPECT_EQ(w<QLineEdit>(&f, "MOVIM_NUM")->text(), s("1"));
    f.reject();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(messaggi->messages.contains(s("Tipo Documento Cambiato")));
    EXPECT_EQ(valore(s("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(), 1);
}

TEST_P(FinestraScheda, EliminazioneChiestaEFatta)
{
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    messaggi->answers = {false};
    w<QPushButton>(&f, "SB_ELIMINA")->click();
    EXPECT_TRUE(f.isVisible());
    messaggi->answers = {true};
    w<QPushButton>(&f, "SB_ELIMINA")->click();
    EXPECT_EQ(messaggi->messages.last(), s("Documento eliminato "));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestraScheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
