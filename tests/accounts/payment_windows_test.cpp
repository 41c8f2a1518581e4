// The payment windows driven offscreen where what they show matters: a due-date window opened
// before another workstation paid (or unpaid) an instalment and saved with nothing typed; a tick
// changed against a state no longer stored, refused, with the stored tick shown (due-date window
// and accounting card); the cash-book window cancelled or its entry deleted, saying once where to
// register the payment.

#include "accounts/accounting_card.h"
#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/forms/due_dates_form.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "core/base/service_registry.h"
#include "core/data/commit_in_doubt.h"
#include "core/ui/date_fields.h"
#include "support/form_windows.h"
#include "support/money_archive.h"
#include "support/payment_invariants.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>
#include <optional>

namespace
{

using namespace soldi;
using namespace contabilita;

class FinestreDelPagamento : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(3, s("DF"), {30, 60, 90});
        Testata t;
        t.pagamento = 3;
        t.numero = s("7");
        Quadrature q;
        q.CODICE_DOCUMENTO = documento(t, {Riga{1000}});
        scheda = q.QUADRA_DOCUMENTO(1);
        SERVIZI().confermaPrimaNota = ConfermaPrimaNota(REGISTRA_SENZA_FINESTRA);
    }
    QTableView *apri(TFRM_SCHEDA_004 &f, int riga)
    {
        f.CODICE_SCHEDA_SCADENZE = scheda;
        f.DAREAVERE_SCADENZE = 1;
        f.DITTA_SCADENZE = 1;
        f.CARICA_SCADENZE();
        f.show();
        auto *griglia = w<QTableView>(f, "DBGrid1");
        griglia->setCurrentIndex(griglia->model()->index(riga, 0));
        return griglia;
    }
    // Another workstation's due-date editor ticks or unticks instalment 1 and saves.
    void altrove(bool pagata)
    {
        ScadenzeScheda e;
        e.CODICE_SCHEDA_SCADENZE = scheda;
        e.DAREAVERE_SCADENZE = 1;
        e.DITTA_SCADENZE = 1;
        ASSERT_TRUE(e.CARICA_SCADENZE());
        ValoriScadenza v = e.valori();
        v.STATO = pagata;
        e.SALVA(v);
    }
    int voci() { return valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(); }
    // The card's due dates as stored, by instalment.
    QMap<int, QStringList> righe()
    {
        db::Query q;
        q.SQL << s("SELECT ORDINE, DM_SCADENZA, IMPORTO, STATO, COD_PRIMANOTA, NOTA FROM TB_SCADENZIARIO "
                   "WHERE COD_DOCUMENTO = :C ORDER BY ORDINE");
        q.SetParam(s("C"), scheda);
        q.Open();
        QMap<int, QStringList> r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campi;
            for (int i = 1; i < q.FieldCount(); ++i)
                campi << q.Fields(i).AsString();
            r.insert(q.Fields(0).AsInteger(), campi);
        }
        return r;
    }
    // detto: the card's payment was left outside the cash book, and the user told so.
    void controlla(bool detto = false)
    {
        EXPECT_EQ(test::invariantiPagamenti(d(), {scheda}, 0, detto ? QList<int>{scheda} : QList<int>()),
                  QStringList())
            << test::descriviPagamenti(d(), scheda).toStdString();
    }
    ServiziSalvati servizi;
    int scheda = 0;
};

TEST_P(FinestreDelPagamento, FinestraVecchiaSalvataSenzaModificheNonToccaIlPagamento)
{
    TFRM_SCHEDA_004 b;
    auto *griglia = apri(b, 0);
    altrove(true);
    ASSERT_EQ(voci(), 1);
    EXPECT_FALSE(w<QCheckBox>(b, "CK_STATO")->isChecked()); // as read
    QTest::mouseClick(w<QPushButton>(b, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(voci(), 1); // the other's payment stays
    EXPECT_EQ(griglia->model()->index(0, 3).data().toString(), s("Sì"));
    EXPECT_TRUE(w<QCheckBox>(b, "CK_STATO")->isChecked());
    controlla();

    // the mirror: shown paid, unpaid elsewhere, saved here with nothing typed: no new entry
    TFRM_SCHEDA_004 c;
    apri(c, 0);
    altrove(false);
    ASSERT_EQ(voci(), 0);
    QTest::mouseClick(w<QPushButton>(c, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(voci(), 0);
    EXPECT_FALSE(w<QCheckBox>(c, "CK_STATO")->isChecked());
    controlla();
}

TEST_P(FinestreDelPagamento, SpuntaRifiutataMostraLoStatoRegistrato)
{
    TFRM_SCHEDA_004 b;
    apri(b, 0);
    altrove(true);
    // ticked here too, with a note: refused, the note kept, the tick as stored
    w<QCheckBox>(b, "CK_STATO")->setChecked(true);
    QTest::keyClicks(w<QLineEdit>(b, "E_NOTA"), s("contanti"));
    QTest::mouseClick(w<QPushButton>(b, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_STATO_PAGAMENTO_CAMBIATO});
    EXPECT_EQ(voci(), 1);
    EXPECT_TRUE(w<QCheckBox>(b, "CK_STATO")->isChecked());
    EXPECT_EQ(w<QLineEdit>(b, "E_NOTA")->text(), s("contanti"));
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(b, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(voci(), 1);
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                  .toString(),
              s("contanti"));
    controlla();

    // unticked here while another unticked it already: refused, shown unticked
    TFRM_SCHEDA_004 c;
    apri(c, 0);
    altrove(false);
    w<QCheckBox>(c, "CK_STATO")->setChecked(false);
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(c, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_STATO_PAGAMENTO_CAMBIATO});
    EXPECT_FALSE(w<QCheckBox>(c, "CK_STATO")->isChecked());
    EXPECT_EQ(voci(), 0);

    // the amount of a paid due date changes only after it is unticked
    TFRM_SCHEDA_004 e;
    apri(e, 1);
    w<QCheckBox>(e, "CK_STATO")->setChecked(true);
    QTest::mouseClick(w<QPushButton>(e, "SB_SALVA"), Qt::LeftButton);
    ASSERT_EQ(voci(), 1);
    auto *importo = w<QLineEdit>(e, "E_IMPORTO");
    importo->clear();
    QTest::keyClicks(importo, s("500"));
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(e, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_IMPORTO_SCADENZA_PAGATA});
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {scheda}),
        406);
    controlla();
}

TEST_P(FinestreDelPagamento, PrimaNotaAnnullataOEliminataLoDiceUnaVolta)
{
    // the real window: shown, then closed (cancelled) or its entry saved and deleted
    std::function<void(TFRM_REGISTRAZIONE &)> uso;
    QString elencate;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&](const RichiestaPrimaNota &r) {
        TFRM_REGISTRAZIONE f;
        f.CODICE_SCHEDA_CONTABILE = r.CODICE_SCHEDA_CONTABILE;
        f.TABELLA_PROVENIENZA = r.TABELLA_PROVENIENZA;
        f.ORDINE_SCADENZA = r.ORDINE_SCADENZA;
        f.CODICE_REGISTRAZIONE = r.CODICE_REGISTRAZIONE;
        f.VERSO = r.VERSO;
        f.REGISTRAZIONE_PAGATA = r.REGISTRAZIONE_PAGATA;
        f.IMPORTO_REGISTRAZIONE = r.IMPORTO_REGISTRAZIONE;
        f.DATA_REGISTRAZIONE = r.DATA_REGISTRAZIONE;
        f.show();
        elencate = w<QLabel>(f, "LBL_STATO")->text();
        uso(f);
        f.close();
        return f.CODICE_REGISTRAZIONE;
    });
    uso = [](TFRM_REGISTRAZIONE &) {};
    altrove(true);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_NON_REGISTRATO_SCADENZA});
    EXPECT_EQ(voci(), 0);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                  .toInt(),
              1);
    controlla(true);

    // an entry of the card that no payment names is listed above the new one
    VocePrimaNota libera;
    libera.COD_SCHEDARIO = scheda;
    libera.IMPORTO_IMPONIBILE = 40;
    libera.MOV_DATA = QDate(2025, 2, 3);
    const int codice = REGISTRA_VOCE_LIBERA(d(), libera, scheda);
    uso = [](TFRM_REGISTRAZIONE &f) {
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        ASSERT_GT(f.CODICE_REGISTRAZIONE, 0);
        QTest::mouseClick(w<QPushButton>(f, "SB_ELIMINA"), Qt::LeftButton);
        // "&Nuova": another entry of the card, which no payment names
        QTest::mouseClick(w<QPushButton>(f, "SB_NUOVA"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    };
    altrove(false);
    messaggi->messages.clear();
    altrove(true);
    EXPECT_EQ(elencate, s("Già in prima nota per questa scheda: n. %1 del 03/02/2025, € 40,00").arg(codice));
    EXPECT_EQ(messaggi->messages.count(MSG_NON_REGISTRATO_SCADENZA), 1)
        << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(voci(), 2); // the listed one and the one added with "&Nuova"
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                     {scheda})
                  .toInt(),
              0);
    controlla(true);
}

// A tick whose commit the server never confirmed: the window says that it may be stored, keeps the
// tick, and its next "Salva" settles the outcome first: stored, it says so and the cash-book window
// follows once; not stored, the tick is saved now. One entry either way.
class FinestreSulServer : public FinestreDelPagamento
{
};

TEST_P(FinestreSulServer, SpuntaNonConfermataDalServerAccertataAlSalvaSeguente)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    for (const bool memorizzata : {true, false}) {
        SCOPED_TRACE(memorizzata ? "memorizzata" : "non memorizzata");
        altrove(false);
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        TFRM_SCHEDA_004 f;
        apri(f, 0);
        w<QCheckBox>(f, "CK_STATO")->setChecked(true);
        testdb::loseNextCommitAnswer(memorizzata);
        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        ASSERT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(u'|').toStdString();
        EXPECT_TRUE(messaggi->messages.first().contains(s("potrebbero essere stati salvati")))
            << messaggi->messages.first().toStdString();
        EXPECT_TRUE(f.scadenze().salvataggioInDubbio());
        EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());
        EXPECT_EQ(voci(), 0);

        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(f.scadenze().salvataggioInDubbio());
        if (memorizzata)
            EXPECT_EQ(messaggi->messages,
                      QStringList{s("Il salvataggio precedente della scadenza, che il server "
                                    "non aveva confermato, è andato a buon fine.")});
        else
            EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(voci(), 1);
        EXPECT_EQ(
            valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                .toInt(),
            1);
        EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());
        controlla();
    }
}

// A tick left in doubt, then a note typed after the message: stored, the next "Salva" says so,
// registers the tick's payment once and keeps the note on screen, and the one after stores it as an
// update; not stored, the next "Salva" stores tick and note once.
TEST_P(FinestreSulServer, ScrittoDopoIlDubbioRestaESiSalva)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    const auto nota = [&] {
        return valore(s("SELECT NOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
            .toString();
    };
    for (const bool memorizzata : {true, false}) {
        SCOPED_TRACE(memorizzata ? "memorizzata" : "non memorizzata");
        altrove(false);
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        esegui(s("UPDATE TB_SCADENZIARIO SET NOTA = NULL"));
        TFRM_SCHEDA_004 f;
        apri(f, 0);
        w<QCheckBox>(f, "CK_STATO")->setChecked(true);
        testdb::loseNextCommitAnswer(memorizzata);
        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        ASSERT_TRUE(f.scadenze().salvataggioInDubbio());
        // the window's own text: what it saved, and that "Salva" checks first
        ASSERT_EQ(messaggi->messages.size(), 1);
        EXPECT_TRUE(messaggi->messages.first().contains(s("il salvataggio della scadenza")));
        EXPECT_TRUE(messaggi->messages.first().contains(s("controlla prima")));
        EXPECT_FALSE(messaggi->messages.first().contains(s("per un documento")));
        w<QLineEdit>(f, "E_NOTA")->setText(s("telefonato"));

        messaggi->messages.clear();
        QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        EXPECT_FALSE(f.scadenze().salvataggioInDubbio());
        EXPECT_EQ(voci(), 1);
        EXPECT_EQ(w<QLineEdit>(f, "E_NOTA")->text(), s("telefonato"));
        if (memorizzata) {
            EXPECT_EQ(messaggi->messages, QStringList{MSG_SALVATO_MODIFICHE_DOPO});
            EXPECT_EQ(nota(), QString());
            messaggi->messages.clear();
            QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
        }
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
        EXPECT_EQ(nota(), s("telefonato"));
        EXPECT_EQ(voci(), 1);
        EXPECT_EQ(
            valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                .toInt(),
            1);
        controlla();
    }
}

// The window closed with a tick left in doubt settles it first: found stored, the cash-book window
// opens once (unless the tick was taken off after the message) and the question is asked only for
// what was typed after; found not stored, "No" drops the tick and says so, "Sì" stores it once,
// "Annulla" keeps the window open.
TEST_P(FinestreSulServer, ChiusaConSpuntaInDubbioAccertaPrima)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    using R = Notifier::Salvataggio;
    enum class Dopo { Niente, Nota, Tolta };
    struct Caso {
        const char *nome;
        bool memorizzata;
        Dopo dopo;
        std::optional<R> risposta; // none: no question expected
        bool conferma;             // the cash-book window confirmed, else cancelled
        bool aperta;
        int finestre, voci, stato;
        QString nota;
        QStringList detti;
    };
    const QString salvata = s("Il salvataggio precedente della scadenza, che il server non aveva confermato, "
                              "è andato a buon fine.");
    const Caso casi[] = {
        {"memorizzata, chiusa", true, Dopo::Niente, {}, true, false, 1, 1, 1, {}, {salvata}},
        {"memorizzata, prima nota annullata",
         true,
         Dopo::Niente,
         {},
         false,
         false,
         1,
         0,
         1,
         {},
         {salvata, MSG_NON_REGISTRATO_SCADENZA}},
        {"nota dopo, Sì",
         true,
         Dopo::Nota,
         R::Salva,
         true,
         false,
         1,
         1,
         1,
         s("telefonato"),
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"nota dopo, No",
         true,
         Dopo::Nota,
         R::NonSalvare,
         true,
         false,
         1,
         1,
         1,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"nota dopo, Annulla",
         true,
         Dopo::Nota,
         R::Annulla,
         true,
         true,
         1,
         1,
         1,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"spunta tolta dopo, Sì",
         true,
         Dopo::Tolta,
         R::Salva,
         true,
         false,
         0,
         0,
         0,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"spunta tolta dopo, No: la spunta memorizzata resta e la prima nota segue",
         true,
         Dopo::Tolta,
         R::NonSalvare,
         true,
         false,
         1,
         1,
         1,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"non memorizzata, Sì", false, Dopo::Niente, R::Salva, true, false, 1, 1, 1, {}, {kSalvareModifiche}},
        {"non memorizzata, No",
         false,
         Dopo::Niente,
         R::NonSalvare,
         true,
         false,
         0,
         0,
         0,
         {},
         {kSalvareModifiche, MSG_PRECEDENTE_NON_REGISTRATO}},
        {"non memorizzata, Annulla",
         false,
         Dopo::Niente,
         R::Annulla,
         true,
         true,
         0,
         0,
         0,
         {},
         {kSalvareModifiche}},
    };
    int finestre = 0;
    bool conferma = true;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&](const RichiestaPrimaNota &r) {
        ++finestre;
        return conferma ? REGISTRA_SENZA_FINESTRA(r) : 0;
    });
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        conferma = true;
        altrove(false);
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        esegui(s("DELETE FROM TB_PRIMANOTA_IN_ATTESA"));
        esegui(s("UPDATE TB_SCADENZIARIO SET NOTA = NULL"));
        auto f = std::make_unique<TFRM_SCHEDA_004>();
        apri(*f, 0);
        w<QCheckBox>(*f, "CK_STATO")->setChecked(true);
        testdb::loseNextCommitAnswer(c.memorizzata);
        QTest::mouseClick(w<QPushButton>(*f, "SB_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        ASSERT_TRUE(f->scadenze().salvataggioInDubbio());
        if (c.dopo == Dopo::Nota)
            w<QLineEdit>(*f, "E_NOTA")->setText(s("telefonato"));
        if (c.dopo == Dopo::Tolta)
            w<QCheckBox>(*f, "CK_STATO")->setChecked(false);

        messaggi->messages.clear();
        messaggi->saveAnswers.clear();
        if (c.risposta)
            messaggi->saveAnswers << *c.risposta;
        conferma = c.conferma;
        finestre = 0;
        f->reject();
        EXPECT_EQ(messaggi->messages, c.detti);
        EXPECT_EQ(f->isVisible(), c.aperta);
        EXPECT_FALSE(f->scadenze().salvataggioInDubbio());
        EXPECT_EQ(finestre, c.finestre);
        EXPECT_EQ(voci(), c.voci);
        EXPECT_EQ(
            valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                .toInt(),
            c.stato);
        EXPECT_EQ(
            valore(s("SELECT NOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda})
                .toString(),
            c.nota);
        if (c.aperta) {
            // still what was typed, to be saved or dropped
            EXPECT_TRUE(w<QCheckBox>(*f, "CK_STATO")->isChecked());
            if (c.dopo == Dopo::Nota)
                EXPECT_EQ(w<QLineEdit>(*f, "E_NOTA")->text(), s("telefonato"));
            messaggi->saveAnswers = {R::NonSalvare};
            f->reject();
            EXPECT_FALSE(f->isVisible());
        }
        controlla(c.voci == 0 && c.stato == 1);
    }
}

// The accounting card closed with "Pagato" left in doubt settles it first: stored, its cash-book
// entry once and the question only for the note typed after; not stored, "No" drops the tick and
// says so, "Sì" stores it once; "Annulla" keeps the card open.
TEST_P(FinestreSulServer, SchedaChiusaConSpuntaInDubbioAccertaPrima)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    IMPOSTAZIONI.ZUPCOD = 1009;
    pagamento(2, s("DF"), {30});
    using R = Notifier::Salvataggio;
    const QString salvata = s("Il salvataggio precedente della scheda, che il server non aveva confermato, "
                              "è andato a buon fine.");
    const struct {
        const char *nome;
        bool memorizzata;
        bool notaDopo;
        std::optional<R> risposta;
        bool aperta;
        int finestre, pagata;
        QString nota;
        QStringList detti;
    } casi[] = {
        {"memorizzata", true, false, {}, false, 1, 1, {}, {salvata}},
        {"nota dopo, Sì",
         true,
         true,
         R::Salva,
         false,
         1,
         1,
         s("contanti"),
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"nota dopo, No",
         true,
         true,
         R::NonSalvare,
         false,
         1,
         1,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"nota dopo, Annulla",
         true,
         true,
         R::Annulla,
         true,
         1,
         1,
         {},
         {MSG_SALVATO_MODIFICHE_DOPO, kSalvareModifiche}},
        {"non memorizzata, Sì", false, false, R::Salva, false, 1, 1, {}, {kSalvareModifiche}},
        {"non memorizzata, No",
         false,
         false,
         R::NonSalvare,
         false,
         0,
         0,
         {},
         {kSalvareModifiche, MSG_PRECEDENTE_NON_REGISTRATO}},
    };
    int finestre = 0;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&](const RichiestaPrimaNota &r) {
        ++finestre;
        return REGISTRA_SENZA_FINESTRA(r);
    });
    int n = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Testata t;
        t.pagamento = 2;
        t.numero = s("S%1").arg(++n);
        Quadrature q;
        q.CODICE_DOCUMENTO = documento(t, {Riga{1000}});
        const int unica = q.QUADRA_DOCUMENTO(1);
        const int prima = voci();
        auto f = std::make_unique<TFRM_SCHEDA_003>();
        ASSERT_TRUE(f->APRI_SCHEDA_CONTABILE(unica, false));
        f->show();
        w<QCheckBox>(*f, "CK_PAGATO")->setChecked(true);
        testdb::loseNextCommitAnswer(c.memorizzata);
        QTest::mouseClick(w<QPushButton>(*f, "SB_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        if (c.notaDopo)
            QTest::keyClicks(w<QPlainTextEdit>(*f, "E_NOTA"), s("contanti"));

        messaggi->messages.clear();
        messaggi->saveAnswers.clear();
        if (c.risposta)
            messaggi->saveAnswers << *c.risposta;
        finestre = 0;
        f->reject();
        EXPECT_EQ(messaggi->messages, c.detti);
        EXPECT_EQ(f->isVisible(), c.aperta);
        EXPECT_EQ(finestre, c.finestre);
        EXPECT_EQ(voci(), prima + c.finestre);
        EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?"), {unica}).toInt(), c.pagata);
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {unica}).toString(), c.nota);
        if (c.aperta) {
            EXPECT_EQ(w<QPlainTextEdit>(*f, "E_NOTA")->toPlainText(), s("contanti"));
            messaggi->saveAnswers = {R::NonSalvare};
            f->reject();
            EXPECT_FALSE(f->isVisible());
        }
        EXPECT_EQ(test::invariantiPagamenti(d(), {unica}), QStringList());
    }
}

// The due-date window closed with "Pagato" in doubt while the server does not answer its check:
// the first close says the outcome is not known and keeps the window open with the doubt; the
// second closes it, saying that the next start names the payment if it was stored. Nothing is
// written meanwhile: no entry, the row as the lost commit left it.
TEST_P(FinestreSulServer, ChiusaDueVolteSenzaEsitoDelDubbio)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    int finestre = 0;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&](const RichiestaPrimaNota &r) {
        ++finestre;
        return REGISTRA_SENZA_FINESTRA(r);
    });
    const QString stato = s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1");
    for (const bool memorizzata : {true, false}) {
        SCOPED_TRACE(memorizzata ? "memorizzata" : "non memorizzata");
        altrove(false);
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        esegui(s("DELETE FROM TB_PRIMANOTA_IN_ATTESA"));
        auto f = std::make_unique<TFRM_SCHEDA_004>();
        apri(*f, 0);
        w<QCheckBox>(*f, "CK_STATO")->setChecked(true);
        messaggi->messages.clear();
        const auto raggiungibile = testdb::loseNextCommitAnswerAndTheServer(memorizzata);
        QTest::mouseClick(w<QPushButton>(*f, "SB_SALVA"), Qt::LeftButton);
        db::Database::setCommitHook({});
        EXPECT_EQ(messaggi->messages, QStringList{messaggioInDubbio(s("della scadenza"))});
        ASSERT_TRUE(f->scadenze().salvataggioInDubbio());

        messaggi->messages.clear();
        messaggi->saveAnswers.clear();
        finestre = 0;
        f->reject();
        EXPECT_EQ(messaggi->messages, QStringList{messaggioEsitoNonNoto(s("della scadenza"))});
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->scadenze().salvataggioInDubbio());
        EXPECT_TRUE(w<QCheckBox>(*f, "CK_STATO")->isChecked());

        messaggi->messages.clear();
        f->reject();
        EXPECT_EQ(messaggi->messages,
                  QStringList{messaggioChiusoSenzaEsito(s("della scadenza"), true, QString())});
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(finestre, 0);
        f.reset();

        raggiungibile();
        EXPECT_EQ(voci(), 0);
        EXPECT_EQ(valore(stato, {scheda}).toInt(), memorizzata ? 1 : 0);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}).toInt(),
                  3);
        controlla(memorizzata);
    }
}

// The accounting card of a single-due-date installation open here, paid meanwhile elsewhere:
// "Pagato" ticked here is refused with the stored tick shown and the note typed here kept; the
// next "Salva" stores the note and registers nothing.
TEST_P(FinestreDelPagamento, SchedaPagataAltroveSpuntaRifiutata)
{
    IMPOSTAZIONI.ZUPCOD = 1009;
    pagamento(2, s("DF"), {30});
    Testata t;
    t.pagamento = 2;
    Quadrature q;
    q.CODICE_DOCUMENTO = documento(t, {Riga{1000}});
    const int unica = q.QUADRA_DOCUMENTO(1);
    TFRM_SCHEDA_003 f;
    ASSERT_TRUE(f.APRI_SCHEDA_CONTABILE(unica, false));
    f.show();
    SchedaContabile altra;
    ASSERT_TRUE(altra.APRI_SCHEDA_CONTABILE(unica, false));
    altra.scheda.PAGATO = true;
    altra.SALVA();
    ASSERT_EQ(voci(), 1);
    auto *pagato = w<QCheckBox>(f, "CK_PAGATO");
    EXPECT_FALSE(pagato->isChecked());
    pagato->setChecked(true);
    QTest::keyClicks(w<QPlainTextEdit>(f, "E_NOTA"), s("contanti"));
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_STATO_PAGAMENTO_CAMBIATO});
    EXPECT_TRUE(pagato->isChecked());
    EXPECT_EQ(w<QPlainTextEdit>(f, "E_NOTA")->toPlainText(), s("contanti"));
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {unica}).toString(), s("contanti"));
    EXPECT_EQ(voci(), 1);
    EXPECT_EQ(test::invariantiPagamenti(d(), {unica}), QStringList());
}

// "Elimina" in the due-date window: the due date shown after it is one that exists, its fields
// its own; a note typed and saved (twice, and on closing with "Sì") goes onto that due date only,
// no other is written and no entry deleted; a paid due date is not deleted, and the window says so.
TEST_P(FinestreDelPagamento, EliminaMostraUnaScadenzaCheEsisteESalvaSoloQuella)
{
    TFRM_SCHEDA_004 f;
    auto *griglia = apri(f, 2);
    // instalment 3 paid in the window: its entry registered
    w<QCheckBox>(f, "CK_STATO")->setChecked(true);
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    ASSERT_EQ(voci(), 1);
    int finestre = 0;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&finestre](const RichiestaPrimaNota &r) {
        ++finestre;
        return REGISTRA_SENZA_FINESTRA(r);
    });

    // "Nuovo", 20/03/2027, 1,00, "Salva": a fourth due date, shown
    QTest::mouseClick(w<QPushButton>(f, "SB_NUOVO"), Qt::LeftButton);
    w<CampoData>(f, "E_DM_SCADENZA")->setDate(QDate(2027, 3, 20));
    auto *importo = w<QLineEdit>(f, "E_IMPORTO");
    importo->clear();
    QTest::keyClicks(importo, s("1"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    ASSERT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    QMap<int, QStringList> attese = righe();
    ASSERT_EQ(attese.size(), 4);
    const int nuova = attese.lastKey();
    ASSERT_EQ(griglia->currentIndex().row(), 3);

    // "Elimina": the new due date goes; the one shown is instalment 3, as stored
    QTest::mouseClick(w<QPushButton>(f, "SB_ELIMINA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    attese.remove(nuova);
    EXPECT_EQ(righe(), attese);
    EXPECT_EQ(griglia->model()->rowCount(), 3);
    EXPECT_EQ(griglia->currentIndex().row(), 2);
    EXPECT_EQ(griglia->model()->index(2, 0).data().toInt(), 3);
    EXPECT_EQ(
        w<CampoData>(f, "E_DM_SCADENZA")->date(),
        valore(s("SELECT DM_SCADENZA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 3"), {scheda})
            .toDate());
    EXPECT_DOUBLE_EQ(
        importo->text().replace(u',', u'.').toDouble(),
        numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 3"), {scheda}));
    EXPECT_TRUE(w<QCheckBox>(f, "CK_STATO")->isChecked());

    // a note typed, "Salva" twice: onto instalment 3 only
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("telefonato"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    attese[3].last() = s("telefonato");
    EXPECT_EQ(righe(), attese);

    // the paid due date is not deleted: unticked first, as the window says
    QTest::mouseClick(w<QPushButton>(f, "SB_ELIMINA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_ELIMINA_SCADENZA_PAGATA});
    EXPECT_EQ(righe(), attese);

    // closed with a note typed, "Sì": onto instalment 3 only
    messaggi->messages.clear();
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s(", richiamare"));
    messaggi->saveAnswers << Notifier::Salvataggio::Salva;
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(u'|').toStdString();
    attese[3].last() = s("telefonato, richiamare");
    EXPECT_EQ(righe(), attese);
    EXPECT_EQ(voci(), 1);
    EXPECT_EQ(finestre, 0);
    controlla();
}

// The due date shown deleted by another workstation: "Salva" writes nothing, says so and shows the
// due date empty, no row of the grid current; saved again, nothing is written. The due date then
// picked is shown and saved as usual. Values read from one due date are never written onto another
// found in its place.
TEST_P(FinestreDelPagamento, ScadenzaEliminataAltroveNonSiSalvaSuUnAltra)
{
    TFRM_SCHEDA_004 f;
    auto *griglia = apri(f, 1);
    QMap<int, QStringList> attese = righe();
    esegui(s("DELETE FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {scheda});
    attese.remove(2);
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("telefonato"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList{db::conflictMessage()});
    EXPECT_EQ(righe(), attese);
    EXPECT_FALSE(griglia->currentIndex().isValid());
    EXPECT_EQ(griglia->model()->rowCount(), 2);
    EXPECT_TRUE(w<QLineEdit>(f, "E_NOTA")->text().isEmpty());
    EXPECT_TRUE(w<QLineEdit>(f, "E_IMPORTO")->text().isEmpty());
    messaggi->messages.clear();
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(righe(), attese);

    // instalment 3 picked (the row the due dates stand on): shown, and saved onto it only
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    EXPECT_DOUBLE_EQ(
        w<QLineEdit>(f, "E_IMPORTO")->text().replace(u',', u'.').toDouble(),
        numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 3"), {scheda}));
    QTest::keyClicks(w<QLineEdit>(f, "E_NOTA"), s("telefonato"));
    QTest::mouseClick(w<QPushButton>(f, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    attese[3].last() = s("telefonato");
    EXPECT_EQ(righe(), attese);

    ScadenzeScheda e;
    e.CODICE_SCHEDA_SCADENZE = scheda;
    e.DAREAVERE_SCADENZE = 1;
    e.DITTA_SCADENZE = 1;
    ASSERT_TRUE(e.CARICA_SCADENZE());
    ValoriScadenza v = e.valori();
    v.NOTA = s("richiamare");
    e.Q_SCADENZE.Last();
    try {
        e.SALVA(v);
        ADD_FAILURE() << "written onto another due date";
    } catch (const db::DbError &errore) {
        EXPECT_TRUE(errore.isConflict());
    }
    EXPECT_EQ(righe(), attese);
    controlla();
}

INSTANTIATE_TEST_SUITE_P(Backend, FinestreDelPagamento, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, FinestreSulServer, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
