// The header card offscreen on every backend: a field typed and saved, then read back; a new type
// stored on close with its number and posted; a new header refused without its type, then saved with
// the type's next number, dropped on close; the deletion asked, done and the card closed.

#include "accounts/editor_services.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "documents/forms/header_card_form.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace soldi;

class FinestraScheda : public Archivio
{
  protected:
    ServiziSalvati servizi;
    void SetUp() override
    {
        Archivio::SetUp();
        INSTALLA_SERVIZI_CASCATA(); // what follows a save, as in the program
        // The agent rows are emptied so that the count of agent rows per document in NuovaTestata
        // starts from none.
        esegui(s("DELETE FROM TB_DOCUMENTI_AGENTE"));
        Testata t;
        t.tipo = 3;
        t.numero = s("4");
        // ddt holds the code of the type 3 header numbered "4" with one line, and each test opens
        // the card on it through CODICE_DOCUMENTO.
        ddt = documento(t);
        riga(ddt, Riga{10, 2});
    }
    int ddt = 0;
};

TEST_P(FinestraScheda, CampoSalvatoERiletto)
{
    {
        // The inner scope destroys this first card before the read-back, so the second card loads
        // what the table holds rather than what this card kept.
        TFRM_SCHEDA_005 f;
        f.CODICE_DOCUMENTO = ddt;
        f.show();
        auto *nota = w<QLineEdit>(&f, "PAGAMENTO");
        nota->clear();
        // The apostrophe and the percent sign must come back unchanged, both from the table and
        // from the reopened card.
        QTest::keyClicks(nota, s("Bonifico l'arte 50%"));
        w<QPushButton>(&f, "BT_SALVA")->click();
        // A clean save leaves no message; on failure the joined messages are printed.
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s("|")).toStdString();
    }
    EXPECT_EQ(valore(s("SELECT PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toString(),
              s("Bonifico l'arte 50%"));
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    EXPECT_EQ(w<QLineEdit>(&f, "PAGAMENTO")->text(), s("Bonifico l'arte 50%"));
    // The number is still "4", the one given in SetUp, so the save left it alone.
    EXPECT_EQ(w<QLineEdit>(&f, "MOVIM_NUM")->text(), s("4"));
}

// Another workstation changes the header open here: "Salva" writes nothing, the card shows the
// header as stored with the field typed here on it, and the next "Salva" stores it.
TEST_P(FinestraScheda, TestataCambiataDaUnAltraPostazioneTieneIlDigitato)
{
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    auto *nota = w<QLineEdit>(&f, "PAGAMENTO");
    nota->clear();
    QTest::keyClicks(nota, s("Qui"));
    // This update, run while the card is open, stands for the other workstation: PAGAMENTO is
    // changed both here and there, N_COLLI only there.
    esegui(s("UPDATE TB_DOCUMENTI SET PAGAMENTO = 'Altrove', N_COLLI = 6 WHERE CODICE = ?"), {ddt});
    // Cleared so the filter below counts only the messages of this save.
    messaggi->messages.clear();
    w<QPushButton>(&f, "BT_SALVA")->click();
    const QStringList domande = messaggi->messages.filter(s("Quale versione tenere?"));
    // Exactly one question is expected, about PAGAMENTO; N_COLLI, changed only elsewhere, asks
    // nothing.
    ASSERT_EQ(domande.size(), 1) << messaggi->messages.join(s("|")).toStdString();
    EXPECT_TRUE(domande[0].contains(s("(intestazione: Note sul pagamento)"))) << domande[0].toStdString();
    EXPECT_TRUE(messaggi->messages.contains(db::reappliedConflictMessage()))
        << messaggi->messages.join(s("|")).toStdString();
    EXPECT_EQ(valore(s("SELECT PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toString(),
              s("Altrove"));
    EXPECT_EQ(nota->text(), s("Qui"));
    EXPECT_EQ(w<QLineEdit>(&f, "N_COLLI")->text(), s("6"));
    messaggi->messages.clear();
    // The card now holds the stored header as its base, so this save finds no conflict and writes
    // both the typed note and the 6 read from the table.
    w<QPushButton>(&f, "BT_SALVA")->click();
    EXPECT_FALSE(messaggi->messages.contains(db::reappliedConflictMessage()));
    EXPECT_EQ(valore(s("SELECT PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toString(), s("Qui"));
    EXPECT_EQ(valore(s("SELECT N_COLLI FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toInt(), 6);
}

TEST_P(FinestraScheda, NuovoTipoAllaChiusuraEContabilizzato)
{
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    auto *tipo = w<QComboBox>(&f, "COD_TIPO");
    // findData(1) picks the entry whose data is type 1; the number field then shows "1", the
    // number proposed for that type.
    tipo->setCurrentIndex(tipo->findData(1));
    EXPECT_EQ(w<QLineEdit>(&f, "MOVIM_NUM")->text(), s("1"));
    // Closing stores the new type, says "Tipo Documento Cambiato" and posts the document, which
    // leaves one TB_SCHEDARIO row for it.
    f.reject();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(messaggi->messages.contains(s("Tipo Documento Cambiato")));
    EXPECT_EQ(valore(s("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(), 1);
}

TEST_P(FinestraScheda, NuovaTestata)
{
    // Counts every header, so the checks compare the whole table before and after each save.
    const auto testate = [&] { return valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(); };
    const int prima = testate();
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    w<QPushButton>(&f, "BT_NUOVO")->click();
    EXPECT_FALSE(w<QPushButton>(&f, "BT_DUPLICA")->isEnabled());
    EXPECT_FALSE(w<QPushButton>(&f, "SB_ELIMINA")->isEnabled());
    EXPECT_TRUE(w<QLineEdit>(&f, "MOVIM_NUM")->text().isEmpty());
    EXPECT_TRUE(w<QLabel>(&f, "LBL_PANNELLO_ANAGRAFICA")->text().isEmpty());
    // Saving with no type chosen must give the refusal as the first message and add no header.
    w<QPushButton>(&f, "BT_SALVA")->click();
    EXPECT_EQ(messaggi->messages.value(0), s("Scegliere il tipo del documento."));
    EXPECT_EQ(testate(), prima);

    auto *tipo = w<QComboBox>(&f, "COD_TIPO");
    tipo->setCurrentIndex(tipo->findData(3));
    const QString numero = w<QLineEdit>(&f, "MOVIM_NUM")->text();
    // The number proposed for type 3 must differ from the "4" already used by ddt.
    EXPECT_NE(numero, s("4"));
    auto *anagrafica = w<QComboBox>(&f, "COD_ANAG");
    // Party 2 is the one whose label then reads BIANCHI.
    anagrafica->setCurrentIndex(anagrafica->findData(2));
    QTest::keyClicks(w<QLineEdit>(&f, "PAGAMENTO"), s("Contanti"));
    w<QPushButton>(&f, "BT_SALVA")->click();
    EXPECT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(s("|")).toStdString();
    ASSERT_EQ(testate(), prima + 1);
    // After the save, CODICE_DOCUMENTO holds the new header's code, which the code field also
    // shows.
    const int nuovo = f.CODICE_DOCUMENTO;
    EXPECT_NE(nuovo, ddt);
    EXPECT_EQ(w<QLineEdit>(&f, "E_CODICE")->text(), QString::number(nuovo));
    EXPECT_TRUE(w<QPushButton>(&f, "BT_DUPLICA")->isEnabled());
    EXPECT_EQ(w<QLabel>(&f, "LBL_PANNELLO_ANAGRAFICA")->text().trimmed(), s("BIANCHI"));
    bound::Rows r(
        d(),
        s("SELECT COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, PAGAMENTO FROM TB_DOCUMENTI "
          "WHERE CODICE = ?"),
        {nuovo});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.integer(0), 3);
    EXPECT_EQ(r.integer(1), 2);
    // The company comes from the settings and the date is today's, neither typed on the card.
    EXPECT_EQ(r.integer(2), IMPOSTAZIONI.CODICEDITTA);
    EXPECT_EQ(r.text(3), numero);
    EXPECT_EQ(r.date(4), QDate::currentDate());
    EXPECT_EQ(r.text(5), s("Contanti"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = ?"), {nuovo}).toInt(),
              1);

    // Another new header, dropped by "&Annulla" and by closing.
    w<QPushButton>(&f, "BT_NUOVO")->click();
    // "Annulla" drops the empty new header and shows the saved one again.
    w<QPushButton>(&f, "BT_ANNULLA")->click();
    EXPECT_EQ(w<QLineEdit>(&f, "E_CODICE")->text(), QString::number(nuovo));
    w<QPushButton>(&f, "BT_NUOVO")->click();
    tipo->setCurrentIndex(tipo->findData(3));
    // Closing with an unsaved new header, even with its type chosen, must leave the header count
    // at prima + 1.
    f.reject();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(testate(), prima + 1);
}

TEST_P(FinestraScheda, EliminazioneChiestaEFatta)
{
    TFRM_SCHEDA_005 f;
    f.CODICE_DOCUMENTO = ddt;
    f.show();
    // The answers list replies to the confirmation question: false keeps the card open and the
    // header stored.
    messaggi->answers = {false};
    w<QPushButton>(&f, "SB_ELIMINA")->click();
    EXPECT_TRUE(f.isVisible());
    messaggi->answers = {true};
    w<QPushButton>(&f, "SB_ELIMINA")->click();
    // The message is matched exactly, trailing space included.
    EXPECT_EQ(messaggi->messages.last(), s("Documento eliminato "));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddt}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddt}).toInt(), 0);
}

// Each test runs once per available database backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraScheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
