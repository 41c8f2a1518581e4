// The accounting card on each backend: cards entered by hand and their protocol series, the
// single due date with its cash-book entry, the write-back into the document, the money walk
// through paying and unpaying, two workstations on one card, the re-send to the exchange system,
// the electronic-invoice data and the deletion with everything that hangs on the card.
// The two-workstation cases run this program again as each workstation (--scheda, --blocca).

#include "accounts/accounting_card.h"
#include "accounts/accounting_detail.h"
#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/due_dates.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "accounts/save_with.h"
#include "core/data/sql_query.h"
#include "documents/editor/document_editor.h"
#include "masterdata/account_card.h"
#include "support/deadlock.h"
#include "support/helper_process.h"
#include "support/money_archive.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace
{

using namespace soldi;
using namespace contabilita;

// Another workstation's program: the archive of a backend and location, with the settings the
// tests use; lockWait: how long a lock held elsewhere is waited for.
void apriPostazione(const QStringList &args, int attesaBlocchi)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                       testdb::connectionParams(backend, args.value(3), attesaBlocchi));
    Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1009;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    FORMATO_IMPORTI = s("#,##0.00");
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
}

void scrivi(const char *riga)
{
    testmain::writeLine(riga);
}

bool aspettaFile(const QString &file)
{
    return testmain::waitForFile(file, 60000);
}

// A workstation saving a card: --scheda, backend, location, folder, card, note, paid (0/1),
// the file to wait for between reading and saving ("-": none), and the answer to the question of
// a conflict ("altrui"; else the own version). Prints "letta" once the card is read, then
// "salvata", "conflitto <note> <questions>" (the card read again with its changes re-applied,
// and "salvata dopo" for a second save of it), "occupato" or "errore ...".
int salvaScheda(const QStringList &args)
{
    try {
        apriPostazione(args, 2);
        auto notifica = std::make_unique<RecordingNotifier>();
        RecordingNotifier *domande = notifica.get();
        if (args.value(9) == QLatin1String("altrui"))
            domande->versionAnswers = {Notifier::Versione::Altrui};
        IMPOSTA_NOTIFICA(std::move(notifica));
        SchedaContabile c;
        if (!c.APRI_SCHEDA_CONTABILE(args.value(5).toInt(), false))
            return 3;
        scrivi("letta");
        if (args.value(8) != QLatin1String("-") && !aspettaFile(args.value(8)))
            return 4;
        try {
            c.scheda.NOTA = args.value(6);
            c.scheda.PAGATO = args.value(7).toInt();
            c.SALVA();
            scrivi("salvata");
        } catch (const db::DbError &e) {
            // The message matches the answer to the question, when one was asked.
            const bool altrui = args.value(9) == QLatin1String("altrui") &&
                                !domande->messages.filter(s("Quale versione tenere?")).isEmpty();
            if (!e.isConflict() || e.message() != (altrui ? db::reappliedKeepingTheirsConflictMessage()
                                                          : db::reappliedConflictMessage()))
                throw;
            scrivi(QStringLiteral("conflitto %1 %2")
                       .arg(c.scheda.NOTA)
                       .arg(domande->messages.filter(s("Quale versione tenere?")).size())
                       .toUtf8()
                       .constData());
            c.scheda.NUM_MOVIMENTO = s("dopo");
            c.SALVA();
            scrivi("salvata dopo");
        }
    } catch (const db::DbError &e) {
        // where the wait ran out: on a server, the document's row after the card was written
        if (e.isBusy())
            scrivi(e.statement().contains(QLatin1String("UPDATE TB_DOCUMENTI")) ? "occupato sul documento"
                                                                                : "occupato");
        else
            scrivi(("errore " + e.message().toStdString()).c_str());
    }
    return 0;
}

// A workstation holding the document's row (on SQLite the archive) in an open transaction:
// --blocca, backend, location, folder, document, the file that ends it. Prints "pronto".
int bloccaDocumento(const QStringList &args)
{
    try {
        apriPostazione(args, 30);
        db::Database &d = db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
        db::Transaction tr(d);
        bound::exec(d, s("UPDATE TB_DOCUMENTI SET MOVIM_NUM = MOVIM_NUM WHERE CODICE = ?"),
                    {args.value(5).toInt()});
        scrivi("pronto");
        if (!aspettaFile(args.value(6)))
            return 4;
    } catch (const db::DbError &e) {
        scrivi(("errore " + e.message().toStdString()).c_str());
        return 1;
    }
    return 0;
}

// A workstation changing a posted invoice's payment term, on its card or in the editor: --termine,
// backend, location, folder, "scheda" and the card or "editor" and the document, the new term,
// the file to wait for between reading and saving. Prints "letta", then "salvata" or "conflitto".
int cambiaTermine(const QStringList &args)
{
    try {
        apriPostazione(args, 30);
        const int codice = args.value(6).toInt();
        const int termine = args.value(7).toInt();
        if (args.value(5) == QLatin1String("scheda")) {
            SchedaContabile c;
            if (!c.APRI_SCHEDA_CONTABILE(codice, false))
                return 3;
            scrivi("letta");
            if (!aspettaFile(args.value(8)))
                return 4;
            c.scheda.COD_PAGAMENTO = termine;
            c.SALVA();
            scrivi("salvata");
            return 0;
        }
        documenti::EditorDocumento e(db::Database::byName(QStringLiteral("ARCHIVIO_DATI")), 1);
        e.impostaEsistente(true);
        e.impostaTipo(1);
        if (!e.APRI_DOCUMENTO(codice) || !e.CARICA_RIGHE_DOCUMENTO(codice))
            return 3;
        scrivi("letta");
        if (!aspettaFile(args.value(8)))
            return 4;
        e.modificaTestata([&](auto &t) { t.COD_PAGAMENTO = termine; });
        const documenti::EsitoSalvataggio esito = e.salva(false);
        scrivi(esito.salvato                                       ? "salvata"
               : esito.messaggio == db::reappliedConflictMessage() ? "conflitto"
                                                                   : "errore");
    } catch (const db::DbError &e) {
        scrivi(e.isConflict() ? "conflitto" : ("errore " + e.message().toStdString()).c_str());
    }
    return 0;
}

// A workstation paying an invoice: --paga, backend, location, folder, card, instalment (0: the
// card in its window; else the due date of that ORDINE in the due-date editor), the file to wait
// for before the first save and the file the cash-book window waits for before saving its entry
// ("-": none), then the saves: "pagato", "nonpagato" or "nota". Prints "letta", "finestra" when the
// cash-book window opens, "salvata" or "rifiutata <message>" for each save, then "avviso <text>"
// for each message the user was shown.
int pagaScheda(const QStringList &args)
{
    try {
        apriPostazione(args, 30);
        auto notifica = std::make_unique<RecordingNotifier>();
        RecordingNotifier *avvisi = notifica.get();
        IMPOSTA_NOTIFICA(std::move(notifica));
        const QString finestra = args.value(8);
        SERVIZI().confermaPrimaNota = ConfermaPrimaNota([finestra](const RichiestaPrimaNota &r) {
            scrivi("finestra");
            if (finestra != QLatin1String("-") && !aspettaFile(finestra))
                return 0;
            return REGISTRA_SENZA_FINESTRA(r);
        });
        const int codice = args.value(5).toInt();
        const int ordine = args.value(6).toInt();
        SchedaContabile c;
        ScadenzeScheda sc;
        sc.CODICE_SCHEDA_SCADENZE = codice;
        sc.DAREAVERE_SCADENZE = 1;
        sc.DITTA_SCADENZE = 1;
        if (ordine == 0 ? !c.APRI_SCHEDA_CONTABILE(codice, false)
                        : !sc.CARICA_SCADENZE() || !sc.Q_SCADENZE.Locate({s("ORDINE")}, {ordine}))
            return 3;
        scrivi("letta");
        if (args.value(7) != QLatin1String("-") && !aspettaFile(args.value(7)))
            return 4;
        for (const QString &azione : args.mid(9)) {
            const bool nota = azione == QLatin1String("nota");
            const bool pagato = azione == QLatin1String("pagato");
            try {
                if (ordine > 0) {
                    salvaCon(sc, [&](auto &v) {
                        if (nota)
                            v.NOTA = s("nota");
                        else
                            v.STATO = pagato;
                    });
                } else {
                    if (nota)
                        c.scheda.NOTA = s("nota");
                    else
                        c.scheda.PAGATO = pagato;
                    c.SALVA();
                }
                scrivi("salvata");
            } catch (const db::DbError &e) {
                if (!e.isConflict())
                    throw;
                scrivi((s("rifiutata ") + e.message()).toUtf8().constData());
            }
        }
        for (const QString &m : std::as_const(avvisi->messages))
            scrivi((s("avviso ") + m).toUtf8().constData());
    } catch (const db::DbError &e) {
        scrivi(("errore " + e.message().toStdString()).c_str());
    }
    return 0;
}

class Scheda : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(2, s("DF"), {30});
        pagamento(3, s("DF"), {30, 60, 90});
        SERVIZI().confermaPrimaNota = nullptr;
    }
    void TearDown() override
    {
        db::Database::setStatementHook(nullptr);
        Archivio::TearDown();
    }
    int posta(int doc, int tipo = 1)
    {
        Quadrature q;
        q.CODICE_DOCUMENTO = doc;
        return q.QUADRA_DOCUMENTO(tipo);
    }
    // A posted invoice of 1000 + 22% VAT with the term given; returns its card.
    int fattura(int termine, int anagrafica = 1, int tipo = 1)
    {
        Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        t.pagamento = termine;
        t.numero = QString::number(ultimoDocumento + 1);
        return posta(documento(t, {Riga{1000}}), tipo);
    }
    int intero(const char *sql, const QVariantList &v = {}) { return valore(s(sql), v).toInt(); }
    // This program started again as another workstation; waits for its first line.
    std::unique_ptr<QProcess> postazione(const QStringList &argomenti)
    {
        QStringList a{argomenti.first(), QString::number(int(GetParam())), archivio->location(),
                      archivio->tempDir()};
        auto p = testmain::startHelper(a + argomenti.mid(1));
        EXPECT_TRUE(p->waitForStarted());
        EXPECT_TRUE(p->waitForReadyRead(60000));
        return p;
    }
    static QString uscita(QProcess &p)
    {
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAll()).trimmed();
    }
    int primaNota(int scheda)
    {
        return intero("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?", {scheda});
    }
    int registrazioni() { return intero("SELECT COUNT(*) FROM TB_MOVIMENTI"); }
    QString fotografia()
    {
        QStringList righe;
        for (const QString &t : d().tables()) {
            QSqlQuery q(d().sql());
            q.exec(s("SELECT * FROM ") + t);
            QStringList tabella;
            while (q.next()) {
                QStringList campi;
                for (int i = 0; i < q.record().count(); ++i)
                    campi << q.value(i).toString();
                tabella << campi.join(QLatin1Char('|'));
            }
            tabella.sort();
            righe << t + QLatin1Char(':') + tabella.join(QLatin1Char('\n'));
        }
        return righe.join(QLatin1Char('\n'));
    }
    ServiziSalvati servizi;
};

TEST_P(Scheda, SchedaManualeEProtocolloDellaSerieDelTipo)
{
    SchedaContabile a;
    a.ANAGRAFICA_NUOVA_SCHEDA = 1;
    a.NOMINATIVO_NUOVA_SCHEDA = s("ROSSI");
    a.TIPO_NUOVA_SCHEDA = s("C");
    a.PREPARA_NUOVA_SCHEDA();
    ASSERT_TRUE(a.IN_MODIFICA());
    a.scheda.DESCRIZIONE = s("Acconto");
    a.scheda.TOTALE_IMPONIBILE = 100.0;
    a.scheda.NUM_MOVIMENTO = s("A1");
    a.SALVA();
    const int cliente = a.codiceScheda();
    bound::Rows r(
        d(),
        s("SELECT COD_DOCUMENTO, CLI_FOR, DAREAVERE, PROTOCOLLO, ANAGRAFICA, COD_PAGAMENTO FROM TB_SCHEDARIO "
          "WHERE CODICE = ?"),
        {cliente});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.integer(0), 0);
    EXPECT_EQ(r.text(1), s("C"));
    EXPECT_EQ(r.integer(2), 1);
    EXPECT_EQ(r.integer(3), 1);
    EXPECT_EQ(r.integer(4), 1);
    EXPECT_EQ(r.integer(5), 0); // a party without a term
    // the customer's due date of the amount (the card's amounts changed)
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {cliente}),
                     100);

    SchedaContabile f;
    f.ANAGRAFICA_NUOVA_SCHEDA = 50;
    f.TIPO_NUOVA_SCHEDA = s("F");
    f.PREPARA_NUOVA_SCHEDA();
    f.scheda.TOTALE_IMPONIBILE = 50.0;
    f.SALVA();
    EXPECT_EQ(intero("SELECT PROTOCOLLO FROM TB_SCHEDARIO WHERE CODICE = ?", {f.codiceScheda()}), 1);
    EXPECT_EQ(intero("SELECT DAREAVERE FROM TB_SCHEDARIO WHERE CODICE = ?", {f.codiceScheda()}), 3);

    // a new customer card right after the supplier card: the customer series and party
    f.ANAGRAFICA_NUOVA_SCHEDA = 2;
    f.TIPO_NUOVA_SCHEDA = s("C");
    f.PREPARA_NUOVA_SCHEDA();
    f.scheda.TOTALE_IMPONIBILE = 10.0;
    f.SALVA();
    bound::Rows n(d(), s("SELECT PROTOCOLLO, CLI_FOR, ANAGRAFICA FROM TB_SCHEDARIO WHERE CODICE = ?"),
                  {f.codiceScheda()});
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.integer(0), 2);
    EXPECT_EQ(n.text(1), s("C"));
    EXPECT_EQ(n.integer(2), 2);
}

// A new card, or a new account, whose commit the server never confirmed, saved again: the window
// held the code the save used. Stored meanwhile: shown as stored, one row. Nothing stored: saved
// once, under that code. Another row planted under the code: saved under a new one.
TEST_P(Scheda, NuovaSchedaNonConfermataDalServerNonVieneSalvataDueVolte)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    std::unique_ptr<SchedaContabile> contabile;
    std::unique_ptr<SchedaAnagrafica> anagrafica;
    // A window: a new row holding `testo` opened, saved, the code and the text it holds, whether it
    // holds a new row; a row planted under a code; the rows holding `testo` (bound first).
    struct Finestra {
        const char *nome;
        const char *salvataggio; // "della scheda": the message when the earlier save was stored
        std::function<void(const QString &testo)> apri;
        std::function<void()> salva;
        std::function<int()> codice;
        std::function<QString()> testo;
        std::function<bool()> nuova, inDubbio;
        const char *piantata;
        const char *righe;
    };
    const Finestra finestre[] = {
        {"scheda contabile", "della scheda",
         [&](const QString &testo) {
             contabile = std::make_unique<SchedaContabile>();
             contabile->ANAGRAFICA_NUOVA_SCHEDA = 1;
             contabile->NOMINATIVO_NUOVA_SCHEDA = s("ROSSI");
             contabile->TIPO_NUOVA_SCHEDA = s("C");
             contabile->PREPARA_NUOVA_SCHEDA();
             contabile->scheda.DESCRIZIONE = s("Acconto");
             contabile->scheda.TOTALE_IMPONIBILE = 100.0;
             contabile->scheda.NUM_MOVIMENTO = testo;
         },
         [&] { contabile->SALVA(); },
         [&] { return contabile->NUOVA_IN_CORSO() ? contabile->scheda.CODICE : contabile->codiceScheda(); },
         [&] { return contabile->scheda.NUM_MOVIMENTO; }, [&] { return contabile->NUOVA_IN_CORSO(); },
         [&] { return contabile->salvataggioInDubbio(); },
         "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, ANAGRAFICA, CLI_FOR, NUM_MOVIMENTO) VALUES "
         "(?, 0, 2, 'C', 'Z9')",
         "SELECT COUNT(*) FROM TB_SCHEDARIO WHERE ANAGRAFICA = 1 AND NUM_MOVIMENTO = ?"},
        {"anagrafica", "dell'anagrafica",
         [&](const QString &testo) {
             anagrafica = std::make_unique<SchedaAnagrafica>();
             anagrafica->APRI_ANAGRAFICA(0, 0, s("C"), true);
             anagrafica->SCRIVI(s("RAGSOC"), testo);
         },
         [&] { anagrafica->SALVA(); }, [&] { return anagrafica->VALORE(s("CODICE")).toInt(); },
         [&] { return anagrafica->TESTO(s("RAGSOC")); }, [&] { return anagrafica->IN_INSERIMENTO(); },
         [&] { return anagrafica->salvataggioInDubbio(); },
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (?, 'C', 'ALTRA')",
         "SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND RAGSOC = ?"},
    };
    enum class Esito { Memorizzata, NonMemorizzata, AltraSottoIlCodice };
    for (const Finestra &f : finestre)
        for (const Esito esito : {Esito::Memorizzata, Esito::NonMemorizzata, Esito::AltraSottoIlCodice}) {
            SCOPED_TRACE(s("%1, esito %2").arg(QLatin1String(f.nome)).arg(int(esito)).toStdString());
            const QString testo = s("LIBRERIA N%1").arg(int(esito));
            f.apri(testo);
            testdb::loseNextCommitAnswer(esito == Esito::Memorizzata);
            try {
                f.salva();
                ADD_FAILURE() << "salvata senza conferma";
            } catch (const db::DbError &e) {
                EXPECT_TRUE(e.isCommitInDoubt()) << e.message().toStdString();
            }
            db::Database::setCommitHook({});
            ASSERT_TRUE(f.inDubbio());
            EXPECT_TRUE(f.nuova());
            EXPECT_EQ(f.testo(), testo);
            const int codice = f.codice();
            ASSERT_GT(codice, 0);
            if (esito == Esito::AltraSottoIlCodice)
                esegui(s(f.piantata), {codice});
            messaggi->messages.clear();
            f.salva();
            EXPECT_FALSE(f.inDubbio());
            EXPECT_FALSE(f.nuova());
            EXPECT_EQ(f.testo(), testo);
            EXPECT_EQ(messaggi->messages,
                      esito == Esito::Memorizzata
                          ? QStringList{s("Il salvataggio precedente %1, che il server non aveva confermato, "
                                          "è andato a buon fine.")
                                            .arg(QLatin1String(f.salvataggio))}
                          : QStringList());
            EXPECT_EQ(intero(f.righe, {testo}), 1);
            if (esito == Esito::AltraSottoIlCodice)
                EXPECT_NE(f.codice(), codice);
            else
                EXPECT_EQ(f.codice(), codice);
            EXPECT_EQ(valore(s(f.righe) + s(" AND CODICE = ?"), {testo, f.codice()}).toInt(), 1);
        }
}

// A save left in doubt, then a field typed after the message (a new card, a stored card, a new
// account): stored, the next save says so and keeps the field typed, still to be saved, and the save
// after stores it on the one row; not stored, the next save stores everything once.
TEST_P(Scheda, ScrittoDopoIlDubbioRestaESiSalva)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    IMPOSTAZIONI.ZUPCOD = 1009;
    std::unique_ptr<SchedaContabile> contabile;
    std::unique_ptr<SchedaAnagrafica> anagrafica;
    int codice = 0;
    // A window: opened with `testo` typed, a field typed after, saved; the rows holding `testo`
    // with the field typed after.
    struct Finestra {
        const char *nome;
        std::function<void(const QString &testo)> apri;
        std::function<void()> dopo;
        std::function<void()> salva;
        std::function<bool()> inDubbio, inModifica;
        const char *righe;
    };
    const Finestra finestre[] = {
        {"scheda nuova",
         [&](const QString &testo) {
             contabile = std::make_unique<SchedaContabile>();
             contabile->ANAGRAFICA_NUOVA_SCHEDA = 1;
             contabile->NOMINATIVO_NUOVA_SCHEDA = s("ROSSI");
             contabile->TIPO_NUOVA_SCHEDA = s("C");
             contabile->PREPARA_NUOVA_SCHEDA();
             contabile->scheda.DESCRIZIONE = s("Acconto");
             contabile->scheda.TOTALE_IMPONIBILE = 100.0;
             contabile->scheda.NUM_MOVIMENTO = testo;
         },
         [&] { contabile->scheda.NOTA = s("telefonato"); }, [&] { contabile->SALVA(); },
         [&] { return contabile->salvataggioInDubbio(); }, [&] { return contabile->IN_MODIFICA(); },
         "SELECT COUNT(*) FROM TB_SCHEDARIO WHERE NUM_MOVIMENTO = ? AND NOTA = 'telefonato'"},
        {"scheda salvata",
         [&](const QString &testo) {
             codice = fattura(2);
             contabile = std::make_unique<SchedaContabile>();
             ASSERT_TRUE(contabile->APRI_SCHEDA_CONTABILE(codice, false));
             contabile->MODIFICA();
             contabile->scheda.NUM_MOVIMENTO = testo;
         },
         [&] { contabile->scheda.NOTA = s("telefonato"); }, [&] { contabile->SALVA(); },
         [&] { return contabile->salvataggioInDubbio(); }, [&] { return contabile->IN_MODIFICA(); },
         "SELECT COUNT(*) FROM TB_SCHEDARIO WHERE NUM_MOVIMENTO = ? AND NOTA = 'telefonato'"},
        {"anagrafica nuova",
         [&](const QString &testo) {
             anagrafica = std::make_unique<SchedaAnagrafica>();
             anagrafica->APRI_ANAGRAFICA(0, 0, s("C"), true);
             anagrafica->SCRIVI(s("RAGSOC"), testo);
         },
         [&] { anagrafica->SCRIVI(s("RAGSOC2"), s("telefonato")); }, [&] { anagrafica->SALVA(); },
         [&] { return anagrafica->salvataggioInDubbio(); }, [&] { return anagrafica->IN_MODIFICA(); },
         "SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE RAGSOC = ? AND RAGSOC2 = 'telefonato'"},
    };
    int n = 0;
    for (const Finestra &f : finestre)
        for (const bool memorizzata : {true, false}) {
            SCOPED_TRACE(s("%1, %2")
                             .arg(QLatin1String(f.nome), memorizzata ? s("memorizzata") : s("no"))
                             .toStdString());
            const QString testo = s("LIBRERIA D%1").arg(++n);
            f.apri(testo);
            testdb::loseNextCommitAnswer(memorizzata);
            try {
                f.salva();
                ADD_FAILURE() << "salvata senza conferma";
            } catch (const db::DbError &e) {
                EXPECT_TRUE(e.isCommitInDoubt()) << e.message().toStdString();
                EXPECT_FALSE(e.message().contains(s("per un documento"))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(s("controlla prima"))) << e.message().toStdString();
            }
            db::Database::setCommitHook({});
            ASSERT_TRUE(f.inDubbio());
            f.dopo();
            messaggi->messages.clear();
            f.salva();
            EXPECT_FALSE(f.inDubbio());
            if (memorizzata) {
                EXPECT_EQ(messaggi->messages, QStringList{MSG_SALVATO_MODIFICHE_DOPO});
                EXPECT_TRUE(f.inModifica());
                EXPECT_EQ(intero(f.righe, {testo}), 0);
                f.salva();
            } else {
                EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
            }
            EXPECT_FALSE(f.inModifica());
            EXPECT_EQ(intero(f.righe, {testo}), 1);
        }
}

// A stored card changed (its note, the paid tick) whose commit the server never confirmed, saved
// again: the window keeps what was typed. Stored meanwhile: shown as stored, never taken for another
// workstation's change, its cash-book entry made once. Nothing stored: saved once. The window goes
// on from there.
TEST_P(Scheda, SchedaEsistenteNonConfermataDalServerNonVieneSalvataDueVolte)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    IMPOSTAZIONI.ZUPCOD = 1009;
    for (const bool memorizzata : {true, false}) {
        SCOPED_TRACE(memorizzata ? "memorizzata" : "non memorizzata");
        const int codice = fattura(2);
        const int voci = registrazioni();
        SchedaContabile c;
        ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(codice, false));
        c.scheda.NOTA = s("saldato in contanti");
        c.scheda.PAGATO = true;
        testdb::loseNextCommitAnswer(memorizzata);
        try {
            c.SALVA();
            ADD_FAILURE() << "salvata senza conferma";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isCommitInDoubt()) << e.message().toStdString();
        }
        db::Database::setCommitHook({});
        ASSERT_TRUE(c.salvataggioInDubbio());
        EXPECT_EQ(c.scheda.NOTA, s("saldato in contanti"));
        EXPECT_TRUE(c.scheda.PAGATO);
        EXPECT_EQ(intero("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?", {codice}), memorizzata ? 1 : 0);

        messaggi->messages.clear();
        try {
            c.SALVA();
        } catch (const db::DbError &e) {
            FAIL() << e.message().toStdString();
        }
        EXPECT_FALSE(c.salvataggioInDubbio());
        EXPECT_EQ(messaggi->messages,
                  memorizzata
                      ? QStringList{s("Il salvataggio precedente della scheda, che il server non aveva "
                                      "confermato, è andato a buon fine.")}
                      : QStringList());
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {codice}).toString(),
                  s("saldato in contanti"));
        EXPECT_EQ(registrazioni(), voci + 1);
        EXPECT_GT(primaNota(codice), 0);
        EXPECT_EQ(intero("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {codice}), 1);

        c.scheda.NOTA = s("saldata");
        c.SALVA();
        EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {codice}).toString(),
                  s("saldata"));
        EXPECT_EQ(registrazioni(), voci + 1);
    }
}

// Single due date: paid creates the entry once, unpaid deletes it; 1016 never registers; two
// due dates change nothing.
TEST_P(Scheda, ScadenzaUnicaPagataENonPagata)
{
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int scheda = fattura(2);
    SchedaContabile c;
    ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
    c.scheda.PAGATO = true;
    c.SALVA();
    const int entry = primaNota(scheda);
    ASSERT_GT(entry, 0);
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_EQ(intero("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}), 1);
    EXPECT_EQ(intero("SELECT FLAG_EU FROM TB_MOVIMENTI WHERE CODICE = ?", {entry}), 2);
    EXPECT_EQ(intero("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?", {ultimoDocumento}), 1);

    c.scheda.NOTA = s("saldato in contanti");
    c.SALVA();
    EXPECT_EQ(registrazioni(), 1); // never counted twice
    EXPECT_EQ(primaNota(scheda), entry);

    c.scheda.PAGATO = false;
    c.SALVA();
    EXPECT_EQ(registrazioni(), 0);
    EXPECT_EQ(primaNota(scheda), 0);
    EXPECT_EQ(intero("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}), 0);

    IMPOSTAZIONI.ZUPCOD = 1016;
    c.scheda.PAGATO = true;
    c.SALVA();
    EXPECT_EQ(registrazioni(), 0);

    IMPOSTAZIONI.ZUPCOD = 1009;
    const int rate = fattura(3);
    SchedaContabile t;
    t.APRI_SCHEDA_CONTABILE(rate, false);
    t.scheda.PAGATO = true;
    t.SALVA();
    EXPECT_EQ(registrazioni(), 0);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 1", {rate}),
              0);
}

TEST_P(Scheda, ScadenzaUnicaConRitenutaEScissione)
{
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int scheda = fattura(2);
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    c.scheda.RA_IMPORTO = 200.0;
    c.SALVA();
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}),
                     1020);

    Testata pa;
    pa.pagamento = 2;
    pa.flagPa = 1;
    const int doc = documento(pa, {Riga{1000}});
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES (?, 1, "
             "'S')"),
           {doc});
    const int scissione = posta(doc);
    SchedaContabile p;
    p.APRI_SCHEDA_CONTABILE(scissione, false);
    p.scheda.PAGATO = true;
    p.SALVA();
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scissione}),
                     1000);
    EXPECT_EQ(registrazioni(), 1);
}

// A withholding entered on a posted card that had none (Null, which MariaDB and ODBC read as a
// typed Null) is a change of the amounts: the due dates are made again on every backend.
TEST_P(Scheda, RitenutaSuUnaSchedaCheNonNeAvevaRifaLeScadenze)
{
    const int scheda = fattura(2);
    ASSERT_TRUE(valore(s("SELECT RA_IMPORTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).isNull());
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}),
                     1220);
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    c.scheda.RA_IMPORTO = 200.0;
    c.SALVA();
    EXPECT_DOUBLE_EQ(numero(s("SELECT RA_IMPORTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}), 200);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}),
                     1020);
    // Saved again unchanged: the due dates stay as they are.
    esegui(s("UPDATE TB_SCADENZIARIO SET NOTA = 'vista' WHERE COD_DOCUMENTO = ?"), {scheda});
    SchedaContabile d2;
    d2.APRI_SCHEDA_CONTABILE(scheda, false);
    d2.scheda.RA_IMPORTO = 200.0;
    d2.SALVA();
    EXPECT_EQ(
        intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND NOTA = 'vista'", {scheda}),
        intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}));
}

// The VAT chargeability of a public body's invoice changed on its posted card: its due dates follow
// the split payment in the same save; once one is paid they stay as they are, and the user is told.
TEST_P(Scheda, EsigibilitaCambiataRifaLeScadenze)
{
    Testata pa;
    pa.pagamento = 2;
    pa.flagPa = 1;
    const int doc = documento(pa, {Riga{1000}});
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES (?, 1, "
             "'I')"),
           {doc});
    const int scheda = posta(doc);
    const auto dovuto = [&] {
        return numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda});
    };
    EXPECT_DOUBLE_EQ(dovuto(), 1220);
    for (const auto &[esigibilita, atteso] : {std::pair{"S", 1000.0}, std::pair{"I", 1220.0}}) {
        SchedaContabile c;
        c.APRI_SCHEDA_CONTABILE(scheda, false);
        c.datiPA.ESIGIBILITAIVA = s(esigibilita);
        c.datiPAModificati = true;
        c.SALVA();
        EXPECT_DOUBLE_EQ(dovuto(), atteso) << esigibilita;
    }
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ?"), {scheda});
    messaggi->messages.clear();
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    c.datiPA.ESIGIBILITAIVA = s("S");
    c.datiPAModificati = true;
    c.SALVA();
    EXPECT_DOUBLE_EQ(dovuto(), 1220);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 1", {scheda}),
              1);
    const QString numeroScheda =
        valore(s("SELECT NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString().trimmed();
    EXPECT_TRUE(messaggi->messages.contains(contabilita::MSG_SCADENZE_SENZA_SCISSIONE.arg(numeroScheda)))
        << messaggi->messages.join(u'|').toStdString();
}

// The money walk: a card with three due dates and one entered by hand, paid, noted, saved,
// unpaid, with an entry deleted and the cards deleted; the cash book and every pointer checked.
TEST_P(Scheda, PercorsoDelDenaro)
{
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int scheda = fattura(3);
    const int doc = ultimoDocumento;
    const auto puntatori = [&](int card) {
        return intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND COD_PRIMANOTA > 0",
                      {card});
    };
    // 1. one instalment paid in the due-date editor
    ScadenzeScheda sc;
    sc.CODICE_SCHEDA_SCADENZE = scheda;
    sc.DAREAVERE_SCADENZE = 1;
    sc.DITTA_SCADENZE = 1;
    sc.CARICA_SCADENZE();
    sc.Q_SCADENZE.First();
    const int rata = salvaCon(sc, [&](auto &v) { v.STATO = true; });
    ASSERT_GT(rata, 0);
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_EQ(primaNota(scheda), rata);
    EXPECT_EQ(puntatori(scheda), 1);

    // 2. a note on the card, saved twice: due dates, their paid states and the entry stay
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    c.scheda.NOTA = s("prima rata incassata");
    c.SALVA();
    c.scheda.NOTA = s("prima rata incassata, bonifico");
    c.SALVA();
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_EQ(primaNota(scheda), rata);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 1", {scheda}),
              1);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}), 3);

    // 3. the instalment unpaid: its entry and every pointer go
    sc.CARICA_SCADENZE();
    sc.Q_SCADENZE.First();
    salvaCon(sc, [&](auto &v) { v.STATO = false; });
    EXPECT_EQ(registrazioni(), 0);
    EXPECT_EQ(primaNota(scheda), 0);
    EXPECT_EQ(puntatori(scheda), 0);

    // 4. a card entered by hand, paid: one entry; saved again: still one
    SchedaContabile m;
    m.ANAGRAFICA_NUOVA_SCHEDA = 2;
    m.TIPO_NUOVA_SCHEDA = s("C");
    m.PREPARA_NUOVA_SCHEDA();
    m.scheda.TOTALE_IMPONIBILE = 300.0;
    m.scheda.PAGATO = true;
    m.scheda.DESCRIZIONE = s("Acconto");
    m.SALVA();
    const int manuale = m.codiceScheda();
    const int entryManuale = primaNota(manuale);
    ASSERT_GT(entryManuale, 0);
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO_IMPONIBILE FROM TB_MOVIMENTI WHERE CODICE = ?"), {entryManuale}), 300);
    m.scheda.NOTA = s("contanti");
    m.SALVA();
    EXPECT_EQ(registrazioni(), 1);

    // 5. the entry deleted from the cash-book window: the card no longer names it; saved paid again
    //    it registers nothing, set unpaid and paid again it registers anew, once
    RegistrazionePrimaNota r;
    r.richiesta.CODICE_SCHEDA_CONTABILE = manuale;
    r.richiesta.CODICE_REGISTRAZIONE = entryManuale;
    r.richiesta.REGISTRAZIONE_PAGATA = true;
    r.APRI();
    r.ELIMINA();
    EXPECT_EQ(registrazioni(), 0);
    EXPECT_EQ(primaNota(manuale), 0);
    m.scheda.NOTA = s("contanti, registrato di nuovo");
    m.SALVA();
    EXPECT_EQ(registrazioni(), 0);
    m.scheda.PAGATO = false;
    m.SALVA();
    m.scheda.PAGATO = true;
    m.SALVA();
    const int nuovaManuale = primaNota(manuale);
    EXPECT_GT(nuovaManuale, 0);
    EXPECT_EQ(registrazioni(), 1);

    // 6. deleting the cards: the entry stays, pointing at nothing deleted
    m.ELIMINA_SCHEDA();
    c.ELIMINA_SCHEDA();
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCHEDARIO"), 0);
    EXPECT_EQ(intero("SELECT COD_SCHEDARIO FROM TB_MOVIMENTI WHERE CODICE = ?", {nuovaManuale}), 0);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_SCADENZIARIO"), 0);
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?", {doc}), 0);
}

TEST_P(Scheda, RiscritturaNelDocumento)
{
    // a deferred invoice marks its delivery notes before itself; a supplier carries no agent
    Testata n;
    n.tipo = 3;
    const int ddt1 = documento(n), ddt2 = documento(n);
    Testata ft;
    ft.tipo = 5;
    const int fatturaDiff = documento(ft);
    collega(fatturaDiff, {ddt1, ddt2});
    const int scheda = posta(fatturaDiff, 5);
    ASSERT_GT(scheda, 0);
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    c.scheda.PAGATO = true;
    c.scheda.AGENTE = 9;
    c.scheda.NUM_MOVIMENTO = s("99/B");
    c.SALVA();
    EXPECT_EQ(
        intero("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE IN (?, ?) AND PAGATO = 1 AND COD_AGENTE = 9",
               {ddt1, ddt2}),
        2);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {fatturaDiff}).toString(),
              s("99/B"));

    // the supplier's document had an agent: the card's save sets it to 0
    const int fornitore = fattura(0, 50);
    esegui(s("UPDATE TB_DOCUMENTI SET COD_AGENTE = 7 WHERE CODICE = ?"), {ultimoDocumento});
    SchedaContabile f;
    f.APRI_SCHEDA_CONTABILE(fornitore, false);
    f.scheda.AGENTE = 9;
    f.scheda.PAGATO = true;
    f.SALVA();
    EXPECT_EQ(intero("SELECT COD_AGENTE FROM TB_DOCUMENTI WHERE CODICE = ?", {ultimoDocumento}), 0);
    EXPECT_EQ(intero("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?", {ultimoDocumento}), 1);

    // a card of type 21 is never written back
    const int accompagnatoria = fattura(0, 1, 21);
    SchedaContabile a;
    a.APRI_SCHEDA_CONTABILE(accompagnatoria, false);
    a.scheda.NUM_MOVIMENTO = s("X");
    a.SALVA();
    EXPECT_NE(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {ultimoDocumento}).toString(),
              s("X"));
}

// Totals typed on a supplier's card lock its amounts, so the document saved again keeps them; a
// customer's card typed alike is not locked.
TEST_P(Scheda, TotaliDigitatiSullaSchedaDelFornitoreRestano)
{
    const auto bloccata = [&](int scheda) {
        return intero("SELECT COALESCE(BLOCCO_IMPORTI, 0) FROM TB_SCHEDARIO WHERE CODICE = ?", {scheda});
    };
    const int fornitore = fattura(0, 50);
    const int documentoFornitore = ultimoDocumento;
    ASSERT_EQ(valore(s("SELECT CLI_FOR FROM TB_SCHEDARIO WHERE CODICE = ?"), {fornitore}).toString(), s("F"));
    SchedaContabile f;
    f.APRI_SCHEDA_CONTABILE(fornitore, false);
    f.scheda.AGENTE = 3;
    f.SALVA();
    EXPECT_EQ(bloccata(fornitore), 0) << "nothing typed in the totals";
    SchedaContabile g;
    g.APRI_SCHEDA_CONTABILE(fornitore, false);
    g.scheda.TOTALE_IMPONIBILE = 999.0;
    g.scheda.TOTALE_IVA = 219.78;
    g.SALVA();
    EXPECT_EQ(bloccata(fornitore), 1);
    EXPECT_EQ(posta(documentoFornitore), fornitore);
    EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE CODICE = ?"), {fornitore}),
                     999);
    EXPECT_DOUBLE_EQ(numero(s("SELECT TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {fornitore}), 219.78);

    const int cliente = fattura(0);
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(cliente, false);
    c.scheda.TOTALE_IMPONIBILE = 999.0;
    c.SALVA();
    EXPECT_EQ(bloccata(cliente), 0);
}

// Two workstations on one card: the second save over the first's change writes nothing.
TEST_P(Scheda, DuePostazioniSullaStessaScheda)
{
    const int scheda = fattura(3);
    SchedaContabile a, b;
    a.APRI_SCHEDA_CONTABILE(scheda, false);
    b.APRI_SCHEDA_CONTABILE(scheda, false);
    a.scheda.NOTA = s("da A");
    a.scheda.PAGATO = true;
    a.SALVA();
    messaggi->versionAnswers = {Notifier::Versione::Propria};
    try {
        b.scheda.NOTA = s("da B");
        b.SALVA();
        FAIL() << "B overwrote A's change";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_EQ(e.message(), db::reappliedConflictMessage());
    }
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("da A"));
    // read again with its own note on it (asked: both changed it) and A's paid flag
    EXPECT_EQ(messaggi->messages.filter(s("Quale versione tenere?")).size(), 1);
    EXPECT_EQ(b.scheda.NOTA, s("da B"));
    EXPECT_TRUE(b.scheda.PAGATO);
    b.scheda.NUM_MOVIMENTO = s("B2");
    b.SALVA();
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("da B"));
    EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(),
              s("B2"));
}

// Two workstations on the card's P.A. data and agent commission: each keeps the other's change
// of another field; a change over the other's change of the same field, or a P.A. row the other
// added meanwhile, writes nothing of that save and shows what is stored.
TEST_P(Scheda, DuePostazioniSuDatiPAEAgente)
{
    const int scheda = fattura(3);
    const int doc = ultimoDocumento;
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG) VALUES (?, 1, 'A0', "
             "'G0')"),
           {doc});
    esegui(s("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PERCENTUALE, PAGATO, IMPORTO) "
             "VALUES (?, 3, 5, 0, 0)"),
           {doc});
    const auto pa = [&](const char *c) {
        return valore(s("SELECT %1 FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?").arg(s(c)), {doc});
    };
    const auto ag = [&](const char *c) {
        return valore(s("SELECT %1 FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = ?").arg(s(c)), {doc});
    };
    SchedaContabile a, b;
    for (SchedaContabile *c : {&a, &b}) {
        c->APRI_SCHEDA_CONTABILE(scheda, false);
        c->PREPARA_AGENTE(3);
    }
    a.datiPA.CUP = s("A1");
    a.datiPAModificati = true;
    a.agente.PERCENTUALE = 7;
    a.agenteModificato = true;
    a.SALVA();
    b.datiPA.CIG = s("B1");
    b.datiPAModificati = true;
    b.agente.PAGATO = true;
    b.agenteModificato = true;
    b.SALVA();
    EXPECT_EQ(pa("CUP").toString(), s("A1"));
    EXPECT_EQ(pa("CIG").toString(), s("B1"));
    EXPECT_DOUBLE_EQ(ag("PERCENTUALE").toDouble(), 7);
    EXPECT_EQ(ag("PAGATO").toInt(), 1);

    // the same field changed by both: B's save writes nothing; B holds the stored rows with its
    // own changes on them (the field both changed as answered: its own)
    const auto apri = [&](SchedaContabile &c) {
        c.APRI_SCHEDA_CONTABILE(scheda, false);
        c.PREPARA_AGENTE(3);
    };
    const auto salvaInConflitto = [&](SchedaContabile &c) {
        try {
            c.scheda.NOTA = s("da B");
            c.SALVA();
            ADD_FAILURE() << "B overwrote A's change";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isConflict());
        }
        EXPECT_TRUE(
            valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString().isEmpty());
    };
    apri(a);
    apri(b);
    a.datiPA.CUP = s("A2");
    a.datiPAModificati = true;
    a.SALVA();
    b.datiPA.CUP = s("B2");
    b.datiPAModificati = true;
    salvaInConflitto(b);
    EXPECT_EQ(pa("CUP").toString(), s("A2"));
    EXPECT_EQ(b.datiPA.CUP, s("B2"));
    EXPECT_EQ(b.scheda.NOTA, s("da B"));

    apri(a);
    apri(b);
    a.agente.PERCENTUALE = 8;
    a.agenteModificato = true;
    a.SALVA();
    b.agente.PERCENTUALE = 9;
    b.agenteModificato = true;
    salvaInConflitto(b);
    EXPECT_DOUBLE_EQ(ag("PERCENTUALE").toDouble(), 8);
    EXPECT_DOUBLE_EQ(b.agente.PERCENTUALE, 9);

    // B saves again: its changes re-applied are stored
    b.datiPA.CUP = s("B3");
    b.datiPAModificati = true;
    b.SALVA();
    EXPECT_EQ(pa("CUP").toString(), s("B3"));
    EXPECT_EQ(pa("CIG").toString(), s("B1"));
    EXPECT_DOUBLE_EQ(ag("PERCENTUALE").toDouble(), 9);
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("da B"));

    // a P.A. row added by the other workstation after this card was opened is not overwritten
    const int altra = fattura(3);
    const int altroDoc = ultimoDocumento;
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(altra, false);
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP) VALUES (?, 1, 'ALTRA')"),
           {altroDoc});
    c.datiPA.CUP = s("MIA");
    c.datiPAModificati = true;
    try {
        c.SALVA();
        ADD_FAILURE() << "a second P.A. row stored";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {altroDoc}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT CUP FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {altroDoc}).toString(),
              s("ALTRA"));
    // the card holds that row with its own CUP on it; saved again, the one row takes it
    EXPECT_EQ(c.datiPA.CUP, s("MIA"));
    c.SALVA();
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {altroDoc}).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT CUP FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {altroDoc}).toString(),
              s("MIA"));
}

// Another workstation deadlocks the card's save at any of its statements: nothing of the save is
// stored (card, due dates, document, P.A. data, agent), the user reads that the data were not
// saved, and the card shows what is stored.
TEST_P(Scheda, UnoStalloInQualunqueIstruzioneNonSalvaNulla)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "SQLite serialises writers when their transaction begins";
    testdb::Deadlocks stalli(d(), archivio->location());
    int scheda = 0, doc = 0;
    const auto nuova = [&] {
        stalli.arm(0, false); // the card's making and opening are not under test
        scheda = fattura(3);
        doc = ultimoDocumento;
        esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP) VALUES (?, 1, 'A0')"),
               {doc});
        esegui(s("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PERCENTUALE, PAGATO, IMPORTO) "
                 "VALUES (?, 3, 5, 0, 0)"),
               {doc});
        auto c = std::make_unique<SchedaContabile>();
        c->APRI_SCHEDA_CONTABILE(scheda, false);
        c->PREPARA_AGENTE(3);
        c->datiPA.CUP = s("A1");
        c->datiPAModificati = true;
        c->agente.PERCENTUALE = 7;
        c->agenteModificato = true;
        return c;
    };
    const auto salva = [](SchedaContabile &c) {
        c.scheda.NOTA = s("nuova");
        c.scheda.TOTALE_IMPONIBILE = 2000.0;
        c.scheda.NUM_MOVIMENTO = s("N2");
        c.SALVA();
    };
    const auto stato = [&] {
        QStringList out;
        const std::pair<const char *, int> letture[] = {
            {"SELECT NOTA, TOTALE_IMPONIBILE, NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?", scheda},
            {"SELECT ORDINE, IMPORTO, DM_SCADENZA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY "
             "ORDINE",
             scheda},
            {"SELECT MOVIM_NUM, PAGATO, COD_AGENTE FROM TB_DOCUMENTI WHERE CODICE = ?", doc},
            {"SELECT CUP, CIG, PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?", doc},
            {"SELECT PERCENTUALE, PAGATO, COD_AGENTE FROM TB_DOCUMENTI_AGENTE WHERE COD_DOCUMENTO = ?", doc}};
        for (const auto &[sql, codice] : letture) {
            bound::Rows r(d(), s(sql), {codice});
            while (r.next())
                out << s("%1|%2|%3").arg(r.text(0), r.text(1), r.text(2));
        }
        return out.join(QLatin1Char('\n'));
    };

    // a save without deadlock, to count its statements
    auto c = nuova();
    const QString prima = stato();
    stalli.arm(0, false);
    salva(*c);
    const int istruzioni = stalli.statements();
    ASSERT_GT(istruzioni, 3);
    ASSERT_NE(stato(), prima);

    for (int k = 1; k <= istruzioni; ++k) {
        SCOPED_TRACE(k);
        c = nuova();
        const QString letto = stato();
        stalli.arm(k, false);
        try {
            salva(*c);
            ADD_FAILURE() << "a save deadlocked reported as done";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isBusy());
            EXPECT_TRUE(e.message().startsWith(s("I dati non sono stati salvati")))
                << e.message().toStdString();
        }
        EXPECT_EQ(stalli.made(), 1);
        EXPECT_EQ(stato(), letto);
        EXPECT_TRUE(c->scheda.NOTA.isEmpty());
    }
}

TEST_P(Scheda, ReinvioSdiEDatiPA)
{
    const int scheda = fattura(3);
    const int doc = ultimoDocumento;
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, PROGRESSIVO_INVIO) VALUES (?, "
             "1, 40)"),
           {doc});
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, PROGRESSIVO_INVIO) VALUES "
             "(7777, 1, 41)"));
    SchedaContabile c;
    esegui(s("UPDATE TB_SCHEDARIO SET ESPORTA_SDI = 0 WHERE CODICE = ?"), {scheda});
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    EXPECT_FALSE(c.REINVIA_SDI());
    esegui(s("UPDATE TB_SCHEDARIO SET ESPORTA_SDI = 3 WHERE CODICE = ?"), {scheda});
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    EXPECT_TRUE(c.REINVIA_SDI());
    EXPECT_EQ(intero("SELECT ESPORTA_SDI FROM TB_SCHEDARIO WHERE CODICE = ?", {scheda}), 0);
    EXPECT_EQ(intero("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?", {doc}), 42);

    // a new P.A. row without progressive stores Null; typed text reaches SQL only as values
    const int altra = fattura(3);
    const int altroDoc = ultimoDocumento;
    SchedaContabile p;
    p.APRI_SCHEDA_CONTABILE(altra, false);
    p.datiPA.CUP = s("C'UP\"1");
    p.datiPA.ESIGIBILITAIVA = s("S");
    p.datiPAModificati = true;
    p.scheda.NOTA = s("pa");
    p.SALVA();
    bound::Rows r(
        d(),
        s("SELECT CUP, PROGRESSIVO_INVIO, ESIGIBILITAIVA FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
        {altroDoc});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), s("C'UP\"1"));
    EXPECT_TRUE(r.isNull(1));
    EXPECT_EQ(r.text(2), s("S"));

    // a reference document quoted by the electronic invoice
    p.APRI_RIFERIMENTI();
    p.NUOVO_RIFERIMENTO();
    p.SALVA_RIFERIMENTO(40, s("ORD-7"), p.riferimentoCorrente()->testata.MOVIM_DATA);
    EXPECT_EQ(
        intero("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_PROV = ? AND MOVIM_NUM = 'ORD-7' AND "
               "COD_ANAG = 1",
               {altroDoc}),
        1);
    p.ELIMINA_RIFERIMENTO();
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_PROV = ?", {altroDoc}), 0);
}

TEST_P(Scheda, EliminazioneConTuttoCioCheVieneDallaScheda)
{
    Testata n;
    n.tipo = 3;
    const int ddt1 = documento(n), ddt2 = documento(n);
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE IN (?, ?)"), {ddt1, ddt2});
    Testata ft;
    ft.tipo = 5;
    ft.pagamento = 3;
    const int doc = documento(ft, {Riga{10}});
    collega(doc, {ddt1, ddt2});
    const int scheda = posta(doc, 5);
    ASSERT_GT(scheda, 0);
    esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda}); // paid as a whole
    const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA([&] {
        RichiestaPrimaNota r;
        r.CODICE_SCHEDA_CONTABILE = scheda;
        r.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
        r.VERSO = 2;
        return r;
    }());
    esegui(s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO) VALUES (?, "
             "'TB_SCHEDARIO', "
             "5)"),
           {scheda});
    esegui(s("INSERT INTO TB_CONTABILITA_DETTAGLIO (CODICE, COD_SCHEDARIO, IMPORTO_IMPONIBILE) VALUES (900, "
             "?, 1)"),
           {scheda});
    esegui(s("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PERCENTUALE, PAGATO, IMPORTO) "
             "VALUES (?, 3, "
             "5, 0, 0)"),
           {doc});
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA) VALUES (?, 1)"), {doc});
    esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_SCHEDARIO, COD_DOCUMENTO, LINK_DOCUMENTO) VALUES (?, "
             "?, 'x.pdf')"),
           {scheda, doc});

    // a failure half way leaves everything as it was
    const QString prima = fotografia();
    db::Database::setStatementHook([](db::Database &, const QString &sql) {
        if (sql.contains(QLatin1String("DELETE FROM TB_DOCUMENTI WHERE")))
            throw db::DbError(QStringLiteral("guasto simulato"));
    });
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(scheda, false);
    EXPECT_THROW(c.ELIMINA_SCHEDA(), db::DbError);
    db::Database::setStatementHook(nullptr);
    EXPECT_EQ(fotografia(), prima);

    c.APRI_SCHEDA_CONTABILE(scheda, false);
    const QStringList memo = c.ELIMINA_SCHEDA();
    EXPECT_TRUE(memo.contains(s("-> Riattivazione dei documenti collegati al documento. ( nr. 2 )")));
    EXPECT_EQ(
        intero("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE IN (?, ?) AND STATO_STAMPA = 0", {ddt1, ddt2}),
        2);
    for (const auto &[tabella, colonna, chiave] :
         {std::tuple{"TB_SCHEDARIO", "CODICE", scheda},
          std::tuple{"TB_SCADENZIARIO", "COD_DOCUMENTO", scheda},
          std::tuple{"TB_SCHEDARIO_PAGAMENTO", "CODICE_COLLEGATO", scheda},
          std::tuple{"TB_CONTABILITA_DETTAGLIO", "COD_SCHEDARIO", scheda},
          std::tuple{"TB_DOCUMENTI_COLLEGATI", "COD_SCHEDARIO", scheda},
          std::tuple{"TB_DOCUMENTI", "CODICE", doc}, std::tuple{"TB_MOVIMENTO", "COD_DOCUMENTO", doc},
          std::tuple{"TB_DIFFERITI", "COD_DOCFATTURA", doc},
          std::tuple{"TB_DOCUMENTI_ORDINI", "COD_DOCUMENTO", doc},
          std::tuple{"TB_DOCUMENTI_AGENTE", "COD_DOCUMENTO", doc},
          std::tuple{"TB_DOCUMENTI_COLLEGATI", "COD_DOCUMENTO", doc},
          std::tuple{"TB_MOVIMENTI", "COD_SCHEDARIO", scheda},
          std::tuple{"TB_MOVIMENTI", "COD_MOVIMENTO", doc}})
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(s(tabella), s(colonna)), {chiave}).toInt(),
            0)
            << tabella;
    EXPECT_EQ(intero("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = ?", {entry}),
              1); // the cash book keeps it
    EXPECT_TRUE(log().contains(
        s("U_SCHEDA_003: -> Eliminazione della scheda contabile (COD_DOCUMENTO:%1)").arg(scheda)));
}

// The reminder of 1116 lists every due date of the party's invoices, paid or not; that of 1012
// only the unpaid ones of cards whose COD_TIPOSCADENZA is 2.
TEST_P(Scheda, SollecitoPerInstallazione)
{
    const int prima = fattura(3, 50);
    const int seconda = fattura(2, 50);
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {prima});
    esegui(s("UPDATE TB_SCHEDARIO SET COD_TIPOSCADENZA = 2 WHERE CODICE = ?"), {prima});
    SchedaContabile c;
    c.APRI_SCHEDA_CONTABILE(seconda, false);
    const auto righeScadenze = [](const QStringList &lettera) {
        int n = 0;
        for (const QString &r : lettera)
            if (r.startsWith(QLatin1Char('|')))
                ++n;
        return n - 1; // the header
    };
    QStringList mostrate;
    QStringList lettera;
    {
        ServizioSostituito<void(const QString &, const QStringList &, QWidget *)> finestra(
            SERVIZI().mostraQuery, [&mostrate](const QString &nome, const QStringList &righe, QWidget *) {
                mostrate << nome + righe.join(s(" "));
            });
        IMPOSTAZIONI.ZUPCOD = 1116;
        lettera = c.TESTO_SOLLECITO(42);
    }
    ASSERT_EQ(mostrate.size(), 1);
    EXPECT_TRUE(mostrate[0].startsWith(s("Q_SOLLECITOSELECT TB_SCHEDARIO.NUM_MOVIMENTO")))
        << mostrate[0].toStdString();
    EXPECT_EQ(righeScadenze(lettera), 4);
    EXPECT_TRUE(lettera.contains(s("Importo TOTALE A SALDO : 2.440,00")));
    EXPECT_EQ(lettera.last(), s("AVVISO N° : 000042"));
    IMPOSTAZIONI.ZUPCOD = 1012;
    lettera = c.TESTO_SOLLECITO(42);
    EXPECT_EQ(righeScadenze(lettera), 2);
    EXPECT_EQ(lettera[4], s("|FATTURA N.|DEL       |IMPORTO         |SCADUTO   |"));
}

// Two workstations, two programs, one card: the save of the one that read first, over the
// other's change, writes nothing; it then holds the card as stored with its own change re-applied
// (the note both changed as answered to its one question, the paid flag only the other changed as
// stored) and saves that.
TEST_P(Scheda, DuePostazioniInDueProgrammi)
{
    for (const char *risposta : {"propria", "altrui"}) {
        SCOPED_TRACE(risposta);
        const int scheda = fattura(3);
        const QString via = archivio->tempDir() + s("/via-%1").arg(scheda);
        auto prima =
            postazione({s("--scheda"), QString::number(scheda), s("da A"), s("0"), via, s(risposta)});
        auto seconda = postazione({s("--scheda"), QString::number(scheda), s("da B"), s("1"), s("-")});
        EXPECT_EQ(uscita(*seconda), s("letta\nsalvata"));
        QFile f(via);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const QString nota = risposta == std::string("propria") ? s("da A") : s("da B");
        EXPECT_EQ(uscita(*prima), s("letta\nconflitto %1 1\nsalvata dopo").arg(nota));
        bound::Rows r(d(), s("SELECT NOTA, PAGATO, NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                      {scheda});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.text(0), nota);
        EXPECT_EQ(r.integer(1), 1);
        EXPECT_EQ(r.text(2), s("dopo"));
        EXPECT_EQ(intero("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?", {ultimoDocumento}), 1);
    }
}

// A save that meets another workstation's lock on the card's document (SQLite: on the archive)
// past the wait stores nothing of the card, its due date, the document or the cash book (on a
// server the card and its due date were written before the wait); once the lock is gone the
// same save stores everything.
TEST_P(Scheda, SalvataggioBloccatoNonLasciaNullaAMeta)
{
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int scheda = fattura(2);
    const int doc = ultimoDocumento;
    const QString prima = fotografia();
    const QString fine = archivio->tempDir() + s("/fine");
    auto blocco = postazione({s("--blocca"), QString::number(doc), fine});
    ASSERT_EQ(QString::fromUtf8(blocco->readLine()).trimmed(), s("pronto"));
    auto salva = postazione({s("--scheda"), QString::number(scheda), s("pagata"), s("1"), s("-")});
    EXPECT_EQ(uscita(*salva),
              GetParam() == db::Backend::SQLite ? s("letta\noccupato") : s("letta\noccupato sul documento"));
    QFile f(fine);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    uscita(*blocco);
    EXPECT_EQ(fotografia(), prima);

    salva = postazione({s("--scheda"), QString::number(scheda), s("pagata"), s("1"), s("-")});
    EXPECT_EQ(uscita(*salva), s("letta\nsalvata"));
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("pagata"));
    EXPECT_EQ(intero("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}), 1);
    EXPECT_EQ(intero("SELECT PAGATO FROM TB_DOCUMENTI WHERE CODICE = ?", {doc}), 1);
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_GT(primaNota(scheda), 0);
}

// The accounting card and the editor change one invoice's payment term from two programs, in
// either order: the first save is stored, the second is refused with the two-workstations message
// and writes nothing over it, in the card or in the document.
TEST_P(Scheda, SchedaEdEditorSulloStessoDocumento)
{
    for (const bool schedaPrima : {true, false}) {
        SCOPED_TRACE(schedaPrima ? "scheda prima" : "editor prima");
        const int scheda = fattura(3);
        const int doc = ultimoDocumento;
        const QString viaScheda = archivio->tempDir() + s("/via-scheda-%1").arg(doc);
        const QString viaEditor = archivio->tempDir() + s("/via-editor-%1").arg(doc);
        auto carta = postazione({s("--termine"), s("scheda"), QString::number(scheda), s("2"), viaScheda});
        auto editor = postazione({s("--termine"), s("editor"), QString::number(doc), s("4"), viaEditor});
        ASSERT_EQ(QString::fromUtf8(carta->readLine()).trimmed(), s("letta"));
        ASSERT_EQ(QString::fromUtf8(editor->readLine()).trimmed(), s("letta"));
        QProcess &primo = schedaPrima ? *carta : *editor;
        QProcess &secondo = schedaPrima ? *editor : *carta;
        QFile(schedaPrima ? viaScheda : viaEditor).open(QIODevice::WriteOnly);
        EXPECT_EQ(uscita(primo), s("salvata"));
        QFile(schedaPrima ? viaEditor : viaScheda).open(QIODevice::WriteOnly);
        EXPECT_EQ(uscita(secondo), s("conflitto"));
        const int documentoTermine = intero("SELECT COD_PAGAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?", {doc});
        const int schedaTermine = intero("SELECT COD_PAGAMENTO FROM TB_SCHEDARIO WHERE CODICE = ?", {scheda});
        EXPECT_EQ(documentoTermine, schedaPrima ? 2 : 4);
        EXPECT_EQ(schedaTermine, schedaPrima ? 2 : 3);
    }
}

// The accounting detail of a card: a customer's by the VAT codes of its document, a supplier's in one
// row that follows the card's cost centre.
class DettaglioContabile : public Archivio
{
};

TEST_P(DettaglioContabile, UnaRigaPerCodiceIvaOUnaDelFornitore)
{
    const int doc = documento({}, {{.prezzo = 100}, {.prezzo = 50, .codiceIva = 2, .aliquota = 10}});
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
             "DESCRIZIONE, COD_DITTA, TOTALE_IMPONIBILE, TOTALE_IVA) VALUES (9, ?, 1, 1, 'C', 1, 'Fattura n° "
             "1', 1, "
             "150, 27)"),
           {doc});
    SCH_SCHEDARIO scheda;
    scheda.CODICE = 9;
    EXPECT_EQ(GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(scheda), 1);
    EXPECT_EQ(GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(scheda), 1); // customer rows are never rewritten
    bound::Rows r(d(), s("SELECT COD_IVA, IMPORTO_IMPONIBILE, IMPORTO_IVA, ORDINE, COSTORICAVO FROM "
                         "TB_CONTABILITA_DETTAGLIO WHERE COD_SCHEDARIO = 9 ORDER BY ORDINE"));
    ASSERT_EQ(r.size(), 2); // the collection costs join the row of code 1
    r.next();
    EXPECT_EQ(r.integer(0), 1);
    EXPECT_EQ(r.number(1), 100);
    EXPECT_EQ(r.integer(3), 1);
    EXPECT_EQ(r.integer(4), 1);
    r.next();
    EXPECT_EQ(r.integer(0), 2);
    EXPECT_EQ(r.number(2), 5);

    // A supplier's card: one row with the card's totals, then its cost centre.
    IMPOSTAZIONI.COD_IVA_DEFAULT = 1;
    esegui(
        s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, ANAGRAFICA, CLI_FOR, DAREAVERE, DESCRIZIONE, "
          "COD_DITTA, TOTALE_IMPONIBILE, TOTALE_IVA) VALUES (10, 0, 50, 'F', 3, 'Acquisto', 1, 80, 17.6)"));
    scheda.CODICE = 10;
    GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(scheda);
    esegui(s("UPDATE TB_SCHEDARIO SET COD_CENTROCOSTO = 'MAG' WHERE CODICE = 10"));
    GENERA_DETTAGLIO_CONTABILE_SCHEDARIO(scheda);
    bound::Rows f(d(), s("SELECT COD_IVA, IMPORTO_IMPONIBILE, IMPORTO_IVA, COD_PIANOCONTI, COSTORICAVO FROM "
                         "TB_CONTABILITA_DETTAGLIO WHERE COD_SCHEDARIO = 10"));
    ASSERT_EQ(f.size(), 1);
    f.next();
    EXPECT_EQ(f.integer(0), 1);
    EXPECT_EQ(f.number(1), 80);
    EXPECT_EQ(f.text(3), s("MAG"));
    EXPECT_EQ(f.integer(4), 3);
}

// A payment is registered once, whatever two workstations (two programs) do: only the save that
// turns the card or the due date paid registers, and the entry is inserted with its pointers only
// where the card or due date paid names no entry yet. Afterwards each payment has one entry, named
// by its due date and by the card, and the cash book adds up to the payments; the side whose save
// or entry was refused is told in Italian.
TEST_P(Scheda, UnPagamentoUnaRegistrazione)
{
    enum Ordine { PrimaB, Insieme, FinestraAperta }; // A's cash-book window open while B saves
    enum Rifiuto { Nessuno, A, B, UnoDeiDue };
    struct Caso {
        const char *nome;
        int termine;      // 2: one due date, 3: three
        int rataA, rataB; // 0: the card, else the due date of that instalment
        QStringList a, b;
        Ordine ordine;
        int registrazioni;
        Rifiuto rifiuto;
    };
    const QString P = s("pagato"), N = s("nonpagato"), NOTA = s("nota");
    const Caso casi[] = {
        {"scadenza pagata altrove, poi Salva qui due volte", 3, 1, 1, {P, P}, {P}, PrimaB, 1, A},
        {"scadenza pagata insieme", 3, 1, 1, {P, P}, {P, P}, Insieme, 1, UnoDeiDue},
        {"una rata pagata dopo l'altra", 3, 2, 1, {P}, {P}, PrimaB, 2, Nessuno},
        {"scadenza pagata, non pagata e pagata di nuovo altrove con la prima nota aperta qui",
         3,
         1,
         1,
         {P},
         {P, N, P},
         FinestraAperta,
         1,
         A},
        {"scheda pagata insieme", 2, 0, 0, {P, P}, {P, P}, Insieme, 1, UnoDeiDue},
        {"scheda pagata con la prima nota aperta, una nota salvata altrove",
         2,
         0,
         0,
         {P},
         {NOTA},
         FinestraAperta,
         1,
         Nessuno},
        {"scheda pagata, non pagata e pagata di nuovo altrove con la prima nota aperta qui",
         2,
         0,
         0,
         {P},
         {P, N, P},
         FinestraAperta,
         1,
         A},
        {"scheda pagata, non pagata e pagata di nuovo", 2, 0, 0, {P, N, P}, {}, Insieme, 1, Nessuno},
    };
    const auto tocca = [](const QString &file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const int scheda = fattura(c.termine);
        const QString cartella = archivio->tempDir() + s("/%1-").arg(scheda);
        const QString viaA = cartella + s("a"), viaB = c.ordine == Insieme ? viaA : cartella + s("b"),
                      finestra = c.ordine == FinestraAperta ? cartella + s("finestra") : s("-");
        const auto avvia = [&](int rata, const QString &via, const QString &finestraPostazione,
                               const QStringList &salvataggi) {
            return postazione(QStringList{s("--paga"), QString::number(scheda), QString::number(rata), via,
                                          finestraPostazione} +
                              salvataggi);
        };
        auto a = avvia(c.rataA, viaA, finestra, c.a);
        auto b = avvia(c.rataB, viaB, s("-"), c.b);
        QString uscitaA, uscitaB;
        if (c.ordine == PrimaB) {
            tocca(viaB);
            uscitaB = uscita(*b);
            tocca(viaA);
            uscitaA = uscita(*a);
        } else if (c.ordine == Insieme) {
            tocca(viaA);
            uscitaA = uscita(*a);
            uscitaB = uscita(*b);
        } else {
            tocca(viaA);
            while (!a->peek(a->bytesAvailable()).contains("finestra"))
                ASSERT_TRUE(a->waitForReadyRead(60000)) << a->peek(a->bytesAvailable()).toStdString();
            tocca(viaB);
            uscitaB = uscita(*b);
            tocca(finestra);
            uscitaA = uscita(*a);
        }
        SCOPED_TRACE((s("A: ") + uscitaA + s("\nB: ") + uscitaB).toStdString());
        EXPECT_FALSE(uscitaA.contains(s("errore")) || uscitaB.contains(s("errore")));

        // the payments: the card's total, or each due date paid with its own entry
        QMap<int, double> voci; // the card's live entries and their amounts
        for (bound::Rows r(d(),
                           s("SELECT CODICE, IMPORTO_IMPONIBILE + IMPORTO_IVA FROM TB_MOVIMENTI WHERE "
                             "COD_SCHEDARIO = ?"),
                           {scheda});
             r.next();)
            voci.insert(r.integer(0), r.number(1));
        EXPECT_EQ(voci.size(), c.registrazioni);
        EXPECT_TRUE(voci.contains(primaNota(scheda)));
        double pagamenti = 0;
        if (c.rataA == 0) {
            EXPECT_EQ(intero("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?", {scheda}), 1);
            EXPECT_EQ(intero("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?", {scheda}), 1);
            pagamenti = 1220;
        } else {
            QSet<int> nominate;
            for (bound::Rows r(d(),
                               s("SELECT IMPORTO, COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = "
                                 "? AND STATO = 1"),
                               {scheda});
                 r.next();) {
                pagamenti += r.number(0);
                EXPECT_DOUBLE_EQ(voci.value(r.integer(1)), r.number(0));
                nominate << r.integer(1);
            }
            EXPECT_EQ(nominate.size(), c.registrazioni);
        }
        double registrato = 0;
        for (double v : std::as_const(voci))
            registrato += v;
        EXPECT_NEAR(registrato, pagamenti, 0.005);

        const auto avvisata = [](const QString &uscita) {
            return uscita.contains(s("rifiutata ") + db::reappliedConflictMessage()) ||
                   uscita.contains(s("rifiutata ") + MSG_STATO_PAGAMENTO_CAMBIATO) ||
                   uscita.contains(s("avviso ") + MSG_PAGAMENTO_GIA_REGISTRATO.section(u'(', 0, 0));
        };
        EXPECT_EQ(avvisata(uscitaA) || avvisata(uscitaB), c.rifiuto != Nessuno);
        if (c.rifiuto == A || c.rifiuto == B)
            EXPECT_TRUE(avvisata(c.rifiuto == A ? uscitaA : uscitaB));
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, DettaglioContabile, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

INSTANTIATE_TEST_SUITE_P(Backend, Scheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kScheda("--scheda", salvaScheda);
const testmain::HelperProcess kBlocca("--blocca", bloccaDocumento);
const testmain::HelperProcess kTermine("--termine", cambiaTermine);
const testmain::HelperProcess kPaga("--paga", pagaScheda);
