// A deferred invoice out of stored delivery notes: the notes' rows and totals, the links with
// their order and visibility, the e-invoice row, the causal note, the surcharge, the posting with
// its due dates; refused without notes, with a value too long, or when a note was billed
// meanwhile (two workstations at once); a failing statement stores nothing.

#include "accounts/editor_services.h"
#include "core/data/bound_sql.h"
#include "documents/editor/deferred_invoice.h"
#include "documents/editor/save_cascade.h"
#include "documents/printing.h"
#include "support/money_archive.h"

#include "support/helper_process.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace
{

using namespace soldi;
using namespace documenti;

class Differita : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // The current year is set before any note is written, since the numbering checks below
        // expect the first invoice to be "1".
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.COD_IVA_SPEDIZIONE = 1;
        IMPOSTAZIONI.COD_IVA_INCASSO = 1;
        // Payment condition 3 is the one the invoice header must pick up (COD_PAGAMENTO 3); its
        // two entries, 30 and 60, match the two due dates the posting is expected to write.
        pagamento(3, s("DF"), {30, 60});
        // Every party gets condition 3 and no surcharge percentage, so only
        // SceltaRipetutaERivalsa, which raises PERC_RIVALSA for party 1, sees a surcharge.
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 3, PERC_RIVALSA = 0, SDI_PA = 0"));
        // Customer 3 has no parameters of its own; PubblicaAmministrazioneECausale uses it to show
        // that a causal note does not carry over from another customer.
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO, CONDIZ_PAGA) "
                 "VALUES (3, 'C', 'VERDI', 0, 3)"));
        // These tables are emptied so that counts and snapshots only see what the tests themselves
        // write.
        esegui(s("DELETE FROM TB_DOCUMENTI_ORDINI"));
        esegui(s("DELETE FROM TB_DOCUMENTI_NOTA"));
        esegui(s("DELETE FROM TB_ANAGRAFICA_PARAMETRI"));
        ultimoDocumento = 5000;
        INSTALLA_SERVIZI_CASCATA();
        // The print service is replaced by a recorder that appends "code copies mode" for each
        // call and reports success; VariantiDiInstallazione expects exactly one such entry, and
        // the standard installation expects none.
        SERVIZI().stampaDocumento = [this](int codice, int copie, int, const QString &modo) {
            stampe << QStringLiteral("%1 %2 %3").arg(codice).arg(copie).arg(modo);
            return true;
        };
    }
    void TearDown() override
    {
        // The statement hook is cleared first, so a test that stops midway cannot leave a throwing
        // hook for the next test on the same archive.
        db::Database::setStatementHook(nullptr);
        testservizi::TOGLI_SERVIZI_CASCATA();
        SERVIZI().stampaDocumento = nullptr;
        Archivio::TearDown();
    }
    // A customer's delivery note: `prezzo` × 1 at 22 %, plus an optional transport.
    int ddt(int anagrafica, const QString &numero, double prezzo, double trasporto = 0)
    {
        // Type 3 is the delivery note; the date three days back reappears in the label "D.d.t. n°
        // … del dd/MM/yyyy" that DueDdtFatturatiCollegatiEContabilizzati checks.
        Testata t;
        t.tipo = 3;
        t.anagrafica = anagrafica;
        t.numero = numero;
        t.data = QDate::currentDate().addDays(-3);
        t.trasporto = trasporto;
        return documento(t, {{.prezzo = prezzo}});
    }
    std::unique_ptr<FatturaDifferita> nuova(int anagrafica, int tipo = 5)
    {
        // Type 5 is the deferred invoice, the COD_TIPO that the tests count after a save.
        auto f = std::make_unique<FatturaDifferita>(d(), anagrafica);
        f->tipo = tipo;
        // A failed open is recorded as a test failure, but the object is still returned, so the
        // remaining checks report their own results.
        EXPECT_TRUE(f->APRI_FATTURA_DIFFERITA());
        return f;
    }
    // Reads the first column of the first row as an integer, so it serves for COUNT(*) queries and
    // for single-field lookups alike.
    int conta(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toInt(); }
    // What a save writes, as text.
    QString istantanea()
    {
        QString t;
        // Covers every table a save writes (headers with their print state, links, e-invoice rows,
        // notes, cards); comparing the text before and after a refused save proves nothing was
        // stored.
        for (const char *sql : {"SELECT CODICE, COD_TIPO, STATO_STAMPA FROM TB_DOCUMENTI ORDER BY CODICE",
                                "SELECT COD_DOCFATTURA, COD_DOCDDT FROM TB_DIFFERITI ORDER BY COD_DOCDDT",
                                "SELECT COD_DOCUMENTO FROM TB_DOCUMENTI_ORDINI ORDER BY COD_DOCUMENTO",
                                "SELECT COD_DOCUMENTO FROM TB_DOCUMENTI_NOTA ORDER BY COD_DOCUMENTO",
                                "SELECT COD_DOCUMENTO FROM TB_SCHEDARIO ORDER BY COD_DOCUMENTO"}) {
            bound::Rows r(d(), s(sql));
            while (r.next())
                t += r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('\n');
        }
        return t;
    }
    QStringList stampe;
};

TEST_P(Differita, DueDdtFatturatiCollegatiEContabilizzati)
{
    const int a = ddt(1, s("7"), 100, 12.2);
    const int b = ddt(1, s("8"), 50);
    // A note of party 2 must stay unbilled after party 1's invoice is saved.
    const int altro = ddt(2, s("9"), 30);
    esegui(s("UPDATE TB_DOCUMENTI SET SP_TRASPORTO_IVA = 1 WHERE CODICE = ?"), {a});
    auto f = nuova(1);
    // A header opened on an empty archive gets number "1" and the party's payment condition.
    EXPECT_EQ(f->testata().MOVIM_NUM, s("1"));
    EXPECT_EQ(f->testata().COD_PAGAMENTO, 3);
    EXPECT_EQ(f->etichettaTipo(), s("[] Fattura differita"));
    f->CARICA_DDT_SELEZIONATI({a, b});
    ASSERT_EQ(f->ddt.size(), 2);
    EXPECT_EQ(f->ddt[0].documento,
              s("D.d.t. n° 7 del %1").arg(QDate::currentDate().addDays(-3).toString(s("dd/MM/yyyy"))));
    // The goods; the transport is a column of its own.
    EXPECT_DOUBLE_EQ(f->ddt[0].imponibile, 100);
    // 22 % of 100 gives 22 and a total of 122; note b gives 50 + 11 = 61, so the chosen total is
    // 122 + 61 = 183, with transport left out.
    EXPECT_DOUBLE_EQ(f->ddt[0].iva, 22);
    EXPECT_DOUBLE_EQ(f->ddt[0].totale, 122);
    EXPECT_DOUBLE_EQ(f->ddt[0].trasportoIvato, 12.2);
    EXPECT_DOUBLE_EQ(f->ddt[1].totale, 61);
    EXPECT_EQ(f->ddt[1].riga, 2);
    EXPECT_DOUBLE_EQ(f->totaleScelti, 183);
    // Entered without VAT: the notes' net transport.
    EXPECT_DOUBLE_EQ(f->testata().SP_TRASPORTO, 10);
    // Toggling the detail flag of the second note is stored as STATO 1 on its link, while the
    // first note's link keeps 0.
    f->cambiaDettaglio(1);
    EXPECT_EQ(f->ddt[1].statoStampa(), s("Specifica Sì"));
    // The receipt date is read back from the accounting card.
    f->ricevimento = QDate(2025, 2, 10);

    const EsitoFatturaDifferita e = f->salva();
    ASSERT_TRUE(e.salvato) << e.messaggio.toStdString();
    EXPECT_TRUE(e.cascata.avvisi.isEmpty()) << e.cascata.avvisi.join(s("; ")).toStdString();
    const int fattura = f->codice();
    bound::Rows l(d(),
                  s("SELECT COD_DOCDDT, ORDINE, STATO FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? ORDER BY "
                    "ORDINE"),
                  {fattura});
    ASSERT_TRUE(l.next());
    // ORDINE follows the order in which the notes were loaded, counting from 1.
    EXPECT_EQ((QList<int>{l.integer(0), l.integer(1), l.integer(2)}), (QList<int>{a, 1, 0}));
    ASSERT_TRUE(l.next());
    EXPECT_EQ((QList<int>{l.integer(0), l.integer(1), l.integer(2)}), (QList<int>{b, 2, 1}));
    EXPECT_FALSE(l.next());
    // Both billed notes are now marked with print state 2.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE STATO_STAMPA = 2")), 2);
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {altro}), 0);
    bound::Rows h(d(),
                  s("SELECT COD_TIPO, COD_ANAG, MOVIM_NUM, STATO_STAMPA, COD_DITTA FROM TB_DOCUMENTI WHERE "
                    "CODICE = ?"),
                  {fattura});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.integer(0), 5);
    EXPECT_EQ(h.integer(1), 1);
    EXPECT_EQ(h.text(2), s("1"));
    // The invoice's own print state stays 0; company 1 comes from the archive's settings.
    EXPECT_EQ(h.integer(3), 0);
    EXPECT_EQ(h.integer(4), 1);
    bound::Rows o(d(),
                  s("SELECT COD_ANAGRAFICA, CUP, CIG, ESIGIBILITAIVA, FORMATOTRASMISSIONE, PROGRESSIVO_INVIO "
                    "FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
                  {fattura});
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.integer(0), 1);
    // With no party parameters, the e-invoice row falls back to exigibility "I" and format FPR12,
    // and the send progressive stays null.
    EXPECT_EQ(o.text(3), s("I"));
    EXPECT_EQ(o.text(4), s("FPR12"));
    EXPECT_TRUE(o.isNull(5));
    // One card with the notes' figures and the transport, its receipt date and two due dates.
    bound::Rows c(d(),
                  s("SELECT CODICE, TOTALE_IMPONIBILE, TOTALE_IVA, RICEVIMENTO_DATA FROM TB_SCHEDARIO WHERE "
                    "COD_DOCUMENTO = ?"),
                  {fattura});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.integer(0), e.cascata.scheda);
    // The taxable amount is 100 + 50 + 10 of net transport = 160, and VAT is 22 + 11 + 2.2 = 35.2.
    EXPECT_NEAR(c.number(1), 160, 0.005);
    EXPECT_NEAR(c.number(2), 35.2, 0.005);
    EXPECT_EQ(c.date(3), QDate(2025, 2, 10));
    EXPECT_FALSE(c.next());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {e.cascata.scheda}),
              2);
    // The two due dates sum to the gross total, 160 + 35.2 = 195.2.
    EXPECT_NEAR(
        numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {e.cascata.scheda}),
        195.2, 0.005);
    // No preview in the standard installation.
    EXPECT_TRUE(stampe.isEmpty());
    // Billed notes are not offered again, and a second save of the same object stores nothing.
    EXPECT_FALSE(f->salva().salvato);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")), 1);
}

TEST_P(Differita, SceltaRipetutaERivalsa)
{
    // A 2 % surcharge on party 1 makes nuova tick the rivalsa box.
    esegui(s("UPDATE TB_ANAGRAFICA SET PERC_RIVALSA = 2 WHERE CODICE = 1"));
    const int a = ddt(1, s("1"), 100);
    const int b = ddt(1, s("2"), 300);
    const int c = ddt(1, s("3"), 109.84);
    auto f = nuova(1);
    EXPECT_TRUE(f->rivalsa);
    f->CARICA_DDT_SELEZIONATI({a, b});
    // The second load replaces the first: a is dropped, and b moves to row 1. Totals are 300 ×
    // 1.22 = 366, plus 109.84 × 1.22 = 134.0048, rounded to 134.00 per note.
    f->CARICA_DDT_SELEZIONATI({b, c}); // 366 + 134.00 = 500 (rounded per note)
    ASSERT_EQ(f->ddt.size(), 2);
    EXPECT_EQ(f->ddt[0].codice, b);
    EXPECT_EQ(f->ddt[0].riga, 1);
    EXPECT_DOUBLE_EQ(f->totaleScelti, 500);
    // The surcharge is 2 % of the chosen total of 500, which gives 10.
    EXPECT_DOUBLE_EQ(f->testata().SP_VARIE, 10);
    EXPECT_EQ(f->testata().SP_VARIE_DESCR, s("RIVALSA"));
    ASSERT_TRUE(f->salva().salvato);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {f->codice()}), 2);
    // The dropped note a is neither linked nor marked as billed.
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {a}), 0);
    // Without the box the party's default sundry costs stay.
    auto g = nuova(1);
    g->rivalsa = false;
    g->CARICA_DDT_SELEZIONATI({a});
    EXPECT_EQ(g->testata().SP_VARIE_DESCR, s("Spese Generiche"));
}

TEST_P(Differita, RifiutiSenzaScrivereNulla)
{
    const int a = ddt(1, s("1"), 100);
    const QString prima = istantanea();
    // Each case prepares a fresh invoice, and the save must return the given message and leave the
    // snapshot unchanged.
    struct Caso {
        const char *nome;
        std::function<void(FatturaDifferita &)> prepara;
        QString messaggio;
    };
    const Caso casi[] = {
        {"nessun ddt", [](FatturaDifferita &) {}, messaggioNessunDdt()},
        {"numero troppo lungo",
         [&](FatturaDifferita &f) {
             f.CARICA_DDT_SELEZIONATI({a});
             f.autoNumero = false;
             // The manual number has 21 characters, one more than the field's limit of 20;
             // autoNumero is switched off so the typed value is the one that gets checked.
             f.testata().MOVIM_NUM = s("123456789012345678901");
         },
         s("Il valore del campo N° documento non è valido: al massimo 20 caratteri.")},
        {"porto troppo lungo",
         [&](FatturaDifferita &f) {
             f.CARICA_DDT_SELEZIONATI({a});
             // Porto gets 51 characters, against a limit of 50.
             f.testata().PORTO = QString(51, QLatin1Char('x'));
         },
         s("Il valore del campo Porto non è valido: al massimo 50 caratteri.")},
        {"numero mancante",
         [&](FatturaDifferita &f) {
             f.CARICA_DDT_SELEZIONATI({a});
             f.autoNumero = false;
             f.testata().MOVIM_NUM = QString();
         },
         s("Numero documento mancante: il documento non è stato salvato.")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new object for each case, so a case cannot inherit the notes or the values of the
        // previous one.
        auto f = nuova(1);
        c.prepara(*f);
        const EsitoFatturaDifferita e = f->salva();
        EXPECT_FALSE(e.salvato);
        EXPECT_EQ(e.messaggio, c.messaggio);
        EXPECT_EQ(istantanea(), prima);
    }
}

TEST_P(Differita, UnaScritturaCheFallisceNonLasciaNulla)
{
    const int a = ddt(1, s("1"), 100);
    const int b = ddt(1, s("2"), 100);
    // With a causal parameter, the save also writes a TB_DOCUMENTI_NOTA row, so that statement can
    // be made to fail as well.
    esegui(s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO, "
             "TIPO_PARAMETRO) VALUES (1, 'CAUSALE_DOC', 'X', 0)"));
    const QString prima = istantanea();
    // "INSERT INTO TB_DOCUMENTI (" ends with the parenthesis so it matches only the header insert,
    // not the inserts into TB_DOCUMENTI_ORDINI or TB_DOCUMENTI_NOTA.
    for (const char *frammento : {"INSERT INTO TB_DOCUMENTI (", "INSERT INTO TB_DOCUMENTI_ORDINI",
                                  "UPDATE TB_DOCUMENTI SET STATO_STAMPA", "INSERT INTO TB_DIFFERITI",
                                  "INSERT INTO TB_DOCUMENTI_NOTA"}) {
        SCOPED_TRACE(frammento);
        auto f = nuova(1);
        f->CARICA_DDT_SELEZIONATI({a, b});
        const QString cercato = s(frammento);
        int visti = 0;
        // Statements written once per invoice fail on their first match. The print state update
        // and the link insert run once for each note, so they fail on the second match, after the
        // first note's write has already gone through.
        db::Database::setStatementHook([cercato, &visti](db::Database &, const QString &sql) {
            // The second note's statement fails: the first's is undone with it.
            if (sql.contains(cercato, Qt::CaseInsensitive) &&
                (++visti == 2 || (!cercato.contains(QLatin1String("STATO_STAMPA")) &&
                                  !cercato.contains(QLatin1String("DIFFERITI")))))
                throw db::DbError(QStringLiteral("errore voluto"), sql);
        });
        const EsitoFatturaDifferita e = f->salva();
        // The hook is removed right after the save, so the later saves and the snapshot queries
        // run against a normal archive.
        db::Database::setStatementHook(nullptr);
        EXPECT_FALSE(e.salvato);
        // The DbError text becomes the save's message.
        EXPECT_EQ(e.messaggio, s("errore voluto"));
        EXPECT_EQ(istantanea(), prima);
        // After a failed save the object keeps no invoice code.
        EXPECT_EQ(f->codice(), 0);
    }
    // The same object saves once the archive answers again.
    auto f = nuova(1);
    f->CARICA_DDT_SELEZIONATI({a, b});
    ASSERT_TRUE(f->salva().salvato);
    // The causal note is stored wrapped in the "<%CAUSALE_DOC:value%>" form.
    EXPECT_EQ(
        valore(s("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_DOCUMENTO = ?"), {f->codice()}).toString(),
        s("<%CAUSALE_DOC:X%>"));
}

TEST_P(Differita, DdtFatturatoNelFrattempo)
{
    const int a = ddt(1, s("1"), 100);
    const int b = ddt(1, s("2"), 100);
    // Both invoices are opened, and their notes loaded, before either one saves, as two
    // workstations would do.
    auto prima = nuova(1);
    auto seconda = nuova(1);
    prima->CARICA_DDT_SELEZIONATI({b});
    seconda->CARICA_DDT_SELEZIONATI({a, b});
    ASSERT_TRUE(prima->salva().salvato);
    const QString dopo = istantanea();
    const EsitoFatturaDifferita e = seconda->salva();
    EXPECT_FALSE(e.salvato);
    // The refusal names the note billed in the meantime: b, which is the second row of seconda.
    EXPECT_EQ(e.messaggio,
              s("Il documento %1 è già stato fatturato da un'altra postazione: la fattura non è stata "
                "salvata.")
                  .arg(seconda->ddt[1].documento));
    // The whole save is refused: a, the note no one else billed, stays unmarked and unlinked.
    EXPECT_EQ(istantanea(), dopo);
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {a}), 0);
    // A note linked but not marked (an older archive) is refused too.
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 0 WHERE CODICE = ?"), {b});
    auto terza = nuova(1);
    terza->CARICA_DDT_SELEZIONATI({b});
    EXPECT_FALSE(terza->salva().salvato);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"), {b}), 1);
}

TEST_P(Differita, PubblicaAmministrazioneECausale)
{
    const int a = ddt(1, s("1"), 100);
    const int b = ddt(3, s("2"), 100);
    // The single quotes in the CIG and in the causal check that the values are stored and read
    // back unchanged.
    for (const auto &p :
         {std::pair{"CUP", "CUP1"}, std::pair{"CIG", "CIG'9"}, std::pair{"ESIGIBILITAIVA", "S"},
          std::pair{"FORMATO_TRASMISSIONE", "FPA12"}, std::pair{"CAUSALE_DOC", "Vendita 'libri'"}})
        esegui(s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO, "
                 "TIPO_PARAMETRO) VALUES (1, ?, ?, 0)"),
               {s(p.first), s(p.second)});
    auto f = nuova(1);
    EXPECT_EQ(f->causale, s("Vendita 'libri'"));
    // Switching to public administration turns off automatic numbering, keeps the proposed number
    // and loads the CUP/CIG parameters.
    f->impostaPA(true);
    EXPECT_FALSE(f->autoNumero);
    EXPECT_EQ(f->pa.CIG, s("CIG'9"));
    EXPECT_EQ(f->testata().MOVIM_NUM, f->numeroProposto);
    f->CARICA_DDT_SELEZIONATI({a});
    ASSERT_TRUE(f->salva().salvato);
    bound::Rows o(d(),
                  s("SELECT COD_ANAGRAFICA, CUP, CIG, ESIGIBILITAIVA, FORMATOTRASMISSIONE, PROGRESSIVO_INVIO "
                    "FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"),
                  {f->codice()});
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.integer(0), 1);
    EXPECT_EQ(o.text(1), s("CUP1"));
    EXPECT_EQ(o.text(2), s("CIG'9"));
    EXPECT_EQ(o.text(3), s("S"));
    EXPECT_EQ(o.text(4), s("FPA12"));
    EXPECT_TRUE(o.isNull(5));
    EXPECT_EQ(
        valore(s("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_DOCUMENTO = ?"), {f->codice()}).toString(),
        s("<%CAUSALE_DOC:Vendita 'libri'%>"));
    // The next customer's invoice carries no causal of the first.
    auto g = nuova(3);
    EXPECT_TRUE(g->causale.isEmpty());
    g->CARICA_DDT_SELEZIONATI({b});
    ASSERT_TRUE(g->salva().salvato);
    // With no causal, no note row is written.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI_NOTA WHERE COD_DOCUMENTO = ?"), {g->codice()}), 0);
}

TEST_P(Differita, VariantiDiInstallazione)
{
    const int a = ddt(1, s("1"), 100);
    // Installation 1012 proposes its own porto text and standard text 1, and prints the invoice
    // after saving, unlike the standard installation.
    IMPOSTAZIONI.ZUPCOD = 1012;
    auto f = nuova(1);
    EXPECT_EQ(f->testata().PORTO, s("FRANCO VS. MAGAZZINO A MEZZO CEDENTE"));
    EXPECT_EQ(f->testata().COD_TESTOSTANDARD, 1);
    f->CARICA_DDT_SELEZIONATI({a});
    const EsitoFatturaDifferita e = f->salva();
    ASSERT_TRUE(e.salvato) << e.messaggio.toStdString();
    // One print call: one copy, mode "N".
    EXPECT_EQ(stampe, QStringList{s("%1 1 N").arg(f->codice())});
    EXPECT_EQ(valore(s("SELECT PORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {f->codice()}).toString(),
              s("FRANCO VS. MAGAZZINO A MEZZO CEDENTE"));
}

// Two workstations bill the same delivery notes at once, in opposite orders: each note once.
db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    return testdb::connectionParams(backend, luogo, 60);
}

// Arguments: --fattura-ddt, backend, location, folder, first note, last note (either order).
int fatturaDdt(const QStringList &args)
{
    // Index 0 is the program and 1 is the flag, so the backend, location, folder and the two note
    // codes start at index 2.
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database &db =
            db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri(backend, args.value(3)));
        // Each helper gets a registry file named after its process id, so the two workstations do
        // not share settings.
        Registry::setCurrentUserFile(cartella +
                                     s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
        // The settings start from defaults and are filled in by hand, because this process does
        // not run the fixture's SetUp.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        INSTALLA_SERVIZI_CASCATA();
        QElapsedTimer attesa;
        attesa.start();
        // Both helpers wait up to 30 s for the "via" file, so they start billing at nearly the
        // same moment; after the wait they go on anyway.
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);
        const int da = args.value(5).toInt(), a = args.value(6).toInt();
        const int passo = da <= a ? 1 : -1;
        // Every code from da to a is visited, both ends included, in either direction; this relies
        // on the notes having consecutive codes.
        for (int n = da;; n += passo) {
            // A new invoice for each note, so each save competes for one note only.
            FatturaDifferita f(db, 1);
            if (!f.APRI_FATTURA_DIFFERITA())
                return 2;
            f.CARICA_DDT_SELEZIONATI({n});
            const EsitoFatturaDifferita e = f.salva();
            // S, R and ERRORE lines on standard output are what the parent test counts.
            if (e.salvato)
                std::printf("S %d\n", n);
            else if (e.messaggio.contains(QStringLiteral("già stato fatturato")))
                std::printf("R %d\n", n);
            else
                std::printf("ERRORE %s\n", e.messaggio.toUtf8().constData());
            if (n == a)
                break;
        }
    } catch (const db::DbError &e) {
        // An archive error exits with 1; a failed open exits with 2.
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

TEST_P(Differita, DuePostazioniFatturanoGliStessiDdt)
{
    QList<int> note;
    // 30 notes for party 1, priced 10 to 39.
    for (int i = 0; i < 30; ++i)
        note << ddt(1, QString::number(i + 1), 10 + i);
    const QString cartella = archivio->tempDir();
    // A leftover "via" file would release the helpers before both were running.
    QFile::remove(cartella + s("/via"));
    std::vector<std::unique_ptr<QProcess>> processi;
    // One helper bills from the first note to the last, the other from the last to the first, so
    // they meet on every note.
    for (const auto &verso : {std::pair{note.first(), note.last()}, std::pair{note.last(), note.first()}}) {
        auto p =
            testmain::startHelper({s("--fattura-ddt"), QString::number(int(GetParam())), archivio->location(),
                                   cartella, QString::number(verso.first), QString::number(verso.second)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    // Creating "via" releases both helpers together.
    QFile via(cartella + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();
    int salvate = 0, rifiutate = 0;
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_FALSE(uscita.contains(s("ERRORE"))) << uscita.toStdString();
        // Each note must be saved by one helper and refused by the other: 30 saves and 30 refusals
        // in all.
        salvate += int(uscita.count(s("S ")));
        rifiutate += int(uscita.count(s("R ")));
    }
    EXPECT_EQ(salvate, 30);
    EXPECT_EQ(rifiutate, 30);
    // One link per note, 30 invoices with distinct numbers, one e-invoice row and one card each,
    // and every note marked as billed.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DIFFERITI")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(DISTINCT COD_DOCDDT) FROM TB_DIFFERITI")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(DISTINCT MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO = 5")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO")), 30);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND STATO_STAMPA = 2")), 30);
}

INSTANTIATE_TEST_SUITE_P(Backend, Differita, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// Registers fatturaDdt under the flag that the parent passes to startHelper.
const testmain::HelperProcess kFatturaDdt("--fattura-ddt", fatturaDdt);
