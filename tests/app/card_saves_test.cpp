// The cards write what was typed and nothing else. A stored record whose columns are empty, as
// imports and older archives leave them, is opened in its card: saved with nothing changed (a
// text typed and erased where the column is Null), its row stays as stored but for what the save
// derives; saved with one field changed, that field (and what derives from it) only. A proposed
// category or type shows as such and is stored only when picked; a Null date shows empty and
// stays Null. On every backend.

#include "accounts/forms/cash_book_form.h"
#include "core/admin/forms/company_card.h"
#include "core/records/reservation_services.h"
#include "core/ui/date_fields.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/article_card.h"
#include "platform/db/statement.h"
#include "reservations/services.h"
#include "schools/forms/class_form.h"
#include "schools/forms/school_card.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>

namespace
{

using namespace soldi;

class SalvataggioSchede : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.DB_Principale = archivio->tempDir() + s("/ARCHIVIO.db");
        REGISTRA_SERVIZI_PRENOTAZIONI(nullptr); // the article card's stock stands as stored
        for (const char *sql : {
                 "DELETE FROM TB_TIPOANAGRAFICA",
                 "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
                 "DELETE FROM TBU_SUBCATGCLI",
                 "DELETE FROM TB_SUBCATEGCLI",
                 "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (1, 'ALUNNI')",
                 "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (5, 'PRIVATI')",
                 "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 1)",
                 "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 5)",
                 "DELETE FROM TB_ANAGRAFICA_PARAMETRI",
                 "DELETE FROM SCUO_SCUOLA",
                 "DELETE FROM SCUO_CATEGORIA",
                 "INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Liceo')",
                 // the card of the entry a card's window opens
                 "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, CLI_FOR, DAREAVERE, DESCRIZIONE, "
                 "COD_DITTA) VALUES (60, 0, 'C', 1, 'FATTURA N. 60', 1)",
             })
            esegui(s(sql));
    }
    void TearDown() override
    {
        INSTALLA_SERVIZI_PRENOTAZIONI();
        Archivio::TearDown();
    }

    // The row as stored, column by column, Null told apart from an empty text or 0.
    QMap<QString, QString> riga(const QString &tabella, int codice)
    {
        db::Query q;
        q.SQL << s("SELECT * FROM %1 WHERE CODICE = :C").arg(tabella);
        q.SetParam(s("C"), codice);
        q.Open();
        QMap<QString, QString> r;
        if (!q.IsEmpty())
            for (const QString &n : q.FieldNames()) {
                const QVariant v = q.FieldByName(n).Value();
                r.insert(n.toUpper(), db::isNullValue(v) ? s("(Null)") : v.toString());
            }
        return r;
    }

    ServiziSalvati servizi;
};

QStringList cambiate(const QMap<QString, QString> &prima, const QMap<QString, QString> &dopo)
{
    QStringList c;
    for (auto it = dopo.constBegin(); it != dopo.constEnd(); ++it)
        if (prima.value(it.key()) != it.value())
            c << it.key() + s(": ") + prima.value(it.key()) + s(" -> ") + it.value();
    return c;
}

QStringList colonne(const QStringList &cambi)
{
    QStringList c;
    for (const QString &x : cambi)
        c << x.section(QLatin1Char(':'), 0, 0);
    return c;
}

// Types into an edit as a user does, at the end of what it holds.
void digita(QDialog *f, const char *campo, const QString &testo)
{
    auto *e = figlio<QLineEdit>(f, campo);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->end(false);
    QTest::keyClicks(e, testo);
}

// A field of a Null column typed in and erased: the card is being edited, nothing is changed.
void digitaECancella(QDialog *f, const char *campo)
{
    digita(f, campo, s("x"));
    QTest::keyClick(figlio<QLineEdit>(f, campo), Qt::Key_Backspace);
}

void premi(QDialog *f, const char *bottone)
{
    auto *b = figlio<QAbstractButton>(f, bottone);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << bottone;
    b->click();
}

// Picks the combo's item as a user does.
void scegli(QDialog *f, const char *combo, const QString &testo)
{
    auto *c = figlio<QComboBox>(f, combo);
    ASSERT_NE(c, nullptr);
    const int i = c->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

struct Scheda {
    const char *nome;
    const char *tabella;
    const char *inserisci; // the stored record, code 60, its other columns empty
    std::function<QDialog *()> apri;
    const char *campoVuoto; // the edit of a Null column
    const char *salva;      // the button that saves
    QStringList derivate;   // what the save derives, written by a save of nothing changed
    std::function<void(QDialog *)> cambia;
    QStringList cambiate; // the field changed and what derives from it
    QStringList aParte;   // columns the card's own before-save writes on every save
};

QDialog *anagrafica()
{
    auto *f = new TFRM_SCHEDA_002;
    f->APRI_ANAGRAFICA(60, 0, s("C"), false);
    return f;
}

QDialog *articolo()
{
    auto *f = new TFRM_01_SCHEDA;
    f->APRI_ARTICOLO(60, 1);
    return f;
}

QDialog *scuola()
{
    auto *f = new TFRM_SCUOLA;
    f->APRI_SCUOLA(60, false);
    return f;
}

QDialog *classe()
{
    auto *f = new TFRM_CLASSE;
    f->MODO = 1;
    f->CODICE_CLASSE = 60;
    f->CODICE_SCUOLA = 60;
    return f;
}

QDialog *registrazione()
{
    auto *f = new TFRM_REGISTRAZIONE;
    f->CODICE_REGISTRAZIONE = 60;
    f->REGISTRAZIONE_PAGATA = true;
    return f;
}

// An entry of a card, opened as the card's and the due dates' windows open it.
QDialog *registrazioneDellaScheda()
{
    auto *f = new TFRM_REGISTRAZIONE;
    f->CODICE_SCHEDA_CONTABILE = 60;
    f->TABELLA_PROVENIENZA = s("TB_SCHEDARIO");
    f->CODICE_REGISTRAZIONE = 60;
    f->VERSO = 2;
    f->REGISTRAZIONE_PAGATA = true;
    return f;
}

QDialog *ditta()
{
    auto *f = new TFRM_DITTA;
    f->APRI_DITTA(60);
    return f;
}

// The date field of a Null date column: empty.
void dataVuota(QDialog *f, const char *campo)
{
    auto *d = figlio<CampoData>(f, campo);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->text().isEmpty()) << campo;
}

const char *const kAnagrafica =
    "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (60, 'C', 'VERDI')";
const char *const kScuola = "INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (60, 'Liceo Manzoni')";

const QList<Scheda> &schede()
{
    static const QList<Scheda> lista = {
        {"scheda anagrafica",
         "TB_ANAGRAFICA",
         kAnagrafica,
         anagrafica,
         "RAGSOC2",
         "SB_SALVA",
         {},
         [](QDialog *f) { digita(f, "TEL", s("02 55")); },
         {s("TEL")}},
        {"scheda anagrafica, categoria proposta",
         "TB_ANAGRAFICA",
         kAnagrafica,
         anagrafica,
         "RAGSOC2",
         "SB_SALVA",
         {},
         [](QDialog *f) {
             // no item shown, the proposal named; stored once picked
             auto *c = figlio<QComboBox>(f, "CB_SUBCATEGCLI");
             EXPECT_EQ(c->currentIndex(), -1);
             EXPECT_EQ(c->placeholderText(), s("Proposta: PRIVATI"));
             scegli(f, "CB_SUBCATEGCLI", s("PRIVATI"));
         },
         {s("COD_SUBCATCLI")}},
        {"scheda anagrafica con i dati di nascita",
         "TB_ANAGRAFICA",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME, SESSO, NATO_LUOGO, "
         "NATO_PROVI, NATO_DATA) VALUES (60, 'C', 'ROSSI MARIO', 'Rossi', 'Mario', 'M', 'Roma', 'RM', "
         "'01/01/2001')",
         anagrafica,
         "RAGSOC2",
         "SB_SALVA",
         {s("CF")},
         [](QDialog *f) { digita(f, "TEL", s("06 1")); },
         {s("CF"), s("TEL")}},
        {"scheda articolo",
         "TB_ARTICOLO",
         "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE) VALUES (60, 'ATLANTE')",
         articolo,
         "E_LINEA",
         "SB_SALVA",
         {},
         [](QDialog *f) { digita(f, "E_UBICAZIONE", s("A3")); },
         {s("UBICAZIONE")}},
        {"scheda scuola",
         "SCUO_SCUOLA",
         kScuola,
         scuola,
         "E_COMUNE",
         "NAV_POST",
         {},
         [](QDialog *f) { digita(f, "E_TEL", s("031 2")); },
         {s("TEL")}},
        {"scheda scuola, tipo scelto",
         "SCUO_SCUOLA",
         kScuola,
         scuola,
         "E_COMUNE",
         "NAV_POST",
         {},
         [](QDialog *f) { scegli(f, "LC_COD_TIPO", s("Liceo")); },
         {s("COD_TIPO")}},
        {"scheda classe",
         "SCUO_CLASSE",
         "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE) VALUES (60, 60, 1)",
         classe,
         "E_SEZIONE",
         "DBNavigator1",
         {},
         [](QDialog *f) {
             dataVuota(f, "DBDEP_DATA");
             digita(f, "E_NUM_ALUNNI", s("25"));
         },
         {s("NUM_ALUNNI")}},
        {"registrazione di prima nota",
         "TB_MOVIMENTI",
         "INSERT INTO TB_MOVIMENTI (CODICE, DESCRIZIONE) VALUES (60, 'INCASSO')",
         registrazione,
         "E_N_ASSEGNO",
         "SB_SALVA",
         {},
         [](QDialog *f) {
             dataVuota(f, "E_DATA");
             digita(f, "E_N_FATTURA", s("12"));
         },
         {s("N_FATTURA")}},
        {"registrazione di prima nota di una scheda",
         "TB_MOVIMENTI",
         "INSERT INTO TB_MOVIMENTI (CODICE, DESCRIZIONE, COD_SCHEDARIO, TB_PROVENIENZA, IMPORTO_IMPONIBILE, "
         "IMPORTO_IVA) VALUES (60, 'INCASSO', 60, 'TB_SCHEDARIO', 100, 22)",
         registrazioneDellaScheda,
         "E_N_ASSEGNO",
         "SB_SALVA",
         {},
         [](QDialog *f) { digita(f, "E_N_FATTURA", s("12")); },
         {s("N_FATTURA")}},
        // last: its save makes the company current
        {"scheda ditta",
         "TB_DITTA",
         "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (60, 'LIBRERIA')",
         ditta,
         "E_TEL",
         "SB_SALVA",
         {},
         [](QDialog *f) { digita(f, "E_FAX", s("02 1")); },
         {s("FAX")},
         {s("ZUPCOD")}},
    };
    return lista;
}

TEST_P(SalvataggioSchede, SiScriveSoloCiOCheSiEDigitatoEQuelloCheNeDeriva)
{
    for (const Scheda &c : schede())
        for (const bool cambiata : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (cambiata ? ": un campo cambiato" : ": nulla cambiato"));
            esegui(s("DELETE FROM %1 WHERE CODICE = 60").arg(QLatin1String(c.tabella)));
            esegui(s(c.inserisci));
            messaggi->messages.clear();
            std::unique_ptr<QDialog> f(c.apri());
            f->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
            const QMap<QString, QString> prima = riga(s(c.tabella), 60);
            ASSERT_FALSE(prima.isEmpty());
            digitaECancella(f.get(), c.campoVuoto);
            if (cambiata)
                c.cambia(f.get());
            premi(f.get(), c.salva);
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(s(" | ")).toStdString();
            const QStringList cambi = cambiate(prima, riga(s(c.tabella), 60));
            QStringList attese = cambiata ? c.cambiate : c.derivate;
            attese.sort();
            QStringList trovate = colonne(cambi);
            for (const QString &a : c.aParte)
                trovate.removeAll(a);
            trovate.sort();
            EXPECT_EQ(trovate, attese) << cambi.join(s(" | ")).toStdString();
            // the account's causal row is not made by a save that did not type one
            EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA_PARAMETRI")).toInt(), 0);
            f->hide();
        }
}

// Another workstation changed the field typed here: the one question names it by the caption the
// window shows.
TEST_P(SalvataggioSchede, LaDomandaNominaIlCampoComeLoMostraLaFinestra)
{
    struct Caso {
        const char *nome;
        const char *tabella;
        const char *inserisci;
        std::function<QDialog *()> apri;
        const char *campo;
        const char *salva;
        const char *altrove; // the same column changed by the other workstation
        const char *nominato;
    };
    const Caso casi[] = {
        {"scheda classe", "SCUO_CLASSE",
         "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE) VALUES (60, 60, 1)", classe, "E_SEZIONE",
         "DBNavigator1", "UPDATE SCUO_CLASSE SET SEZIONE = 'Q' WHERE CODICE = 60", "(classe: Sezione)"},
        {"registrazione di prima nota", "TB_MOVIMENTI",
         "INSERT INTO TB_MOVIMENTI (CODICE, DESCRIZIONE) VALUES (60, 'INCASSO')", registrazione,
         "E_N_FATTURA", "SB_SALVA", "UPDATE TB_MOVIMENTI SET N_FATTURA = '9' WHERE CODICE = 60",
         "(N. fattura)"},
        {"scheda ditta", "TB_DITTA", "INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (60, 'LIBRERIA')", ditta,
         "E_TEL", "SB_SALVA", "UPDATE TB_DITTA SET TEL = '03' WHERE CODICE = 60", "(Tel.)"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(s("DELETE FROM %1 WHERE CODICE = 60").arg(QLatin1String(c.tabella)));
        esegui(s(c.inserisci));
        std::unique_ptr<QDialog> f(c.apri());
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        digita(f.get(), c.campo, s("7"));
        esegui(s(c.altrove));
        messaggi->messages.clear();
        premi(f.get(), c.salva);
        const QStringList domande = messaggi->messages.filter(s("Quale versione tenere?"));
        ASSERT_EQ(domande.size(), 1) << messaggi->messages.join(s(" | ")).toStdString();
        EXPECT_TRUE(domande[0].contains(s(c.nominato))) << domande[0].toStdString();
        f->hide();
    }
}

// A new account whose save was left in doubt, closed: settled first. Stored with nothing typed after,
// it closes without a question; with a second name line typed after, the question follows ("Sì"
// stores it on the one account, "No" drops only it); not stored, "No" drops everything and says
// so, "Sì" stores everything once.
TEST_P(SalvataggioSchede, AnagraficaChiusaConSalvataggioInDubbioAccertaPrima)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    using R = Notifier::Salvataggio;
    const QString salvata =
        s("Il salvataggio precedente dell'anagrafica, che il server non aveva confermato, "
          "è andato a buon fine.");
    const struct {
        const char *nome;
        bool memorizzata, dopo;
        std::optional<R> risposta;
        int righe;
        QString seconda; // the second name line stored
        QStringList detti;
    } casi[] = {
        {"memorizzata", true, false, {}, 1, {}, {salvata}},
        {"riga dopo, Sì", true, true, R::Salva, 1, s("SNC"), {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"riga dopo, No", true, true, R::NonSalvare, 1, {}, {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"non memorizzata, Sì", false, true, R::Salva, 1, s("SNC"), {kSalvareModifiche}},
        {"non memorizzata, No",
         false,
         true,
         R::NonSalvare,
         0,
         {},
         {kSalvareModifiche, MSG_PRECEDENTE_NON_REGISTRATO}},
    };
    int n = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString nome = s("LIBRERIA C%1").arg(++n);
        auto f = std::make_unique<TFRM_SCHEDA_002>();
        f->APRI_ANAGRAFICA(0, 0, s("C"), true);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        digita(f.get(), "RAGSOC", nome);
        testdb::loseNextCommitAnswer(c.memorizzata);
        premi(f.get(), "SB_SALVA");
        db::Database::setCommitHook({});
        ASSERT_TRUE(f->SCHEDA().salvataggioInDubbio());
        if (c.dopo)
            digita(f.get(), "RAGSOC2", s("SNC"));
        messaggi->messages.clear();
        messaggi->saveAnswers.clear();
        if (c.risposta)
            messaggi->saveAnswers << *c.risposta;
        f->reject();
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(f->SCHEDA().salvataggioInDubbio());
        EXPECT_EQ(messaggi->messages, c.detti);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE RAGSOC = ?"), {nome}).toInt(), c.righe);
        EXPECT_EQ(valore(s("SELECT MAX(RAGSOC2) FROM TB_ANAGRAFICA WHERE RAGSOC = ?"), {nome}).toString(),
                  c.seconda);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, SalvataggioSchede, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
