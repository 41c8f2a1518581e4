// Rows added under a parent that another workstation deletes meanwhile, on each backend: the other
// workstation (this program run again, --aggiunta) reads the parent, waits while it is deleted
// here, then adds its row. Nothing is stored under a parent that is gone and the user is told as
// for a row changed elsewhere; a document saved again after its deletion is stored as a new one,
// under a new code, with its lines, notes and the delivery notes still free to link.

#include "accounts/editor_services.h"
#include "core/admin/archive_maintenance.h"
#include "core/records/codes.h"
#include "documents/document_deletion.h"
#include "documents/editor/deferred_invoice.h"
#include "documents/editor/document_editor.h"
#include "reservations/reservation_card.h"
#include "reservations/reservation_desk.h"
#include "schools/class_list.h"
#include "schools/classes.h"
#include "schools/schools.h"
#include "support/helper_process.h"
#include "support/money_archive.h"
#include "support/test_main.h"

namespace
{

using namespace soldi;

// Writes one line of the workstation's report; aggiungiDopo splits the output on newlines, so each
// call must stay a single line.
void scrivi(const QString &riga)
{
    testmain::writeLine(riga.toUtf8());
}

// Only a conflict becomes a refusal message. Any other database error is thrown again, so the
// outer handler reports it as "errore" and the test sees an unexpected failure instead of a
// refusal.
QString messaggioDi(const db::DbError &e)
{
    if (!e.isConflict())
        throw e;
    return e.message();
}

// The workstation: reads the parent of the kind (args 5) with the codes of args 6.., prints
// "letta", waits for the file "via" of its folder, adds its row and prints "salvata <code>" or
// "rifiutata <message>"; a document is saved twice (the first save meets the deletion).
int aggiunta(const QStringList &args)
{
    // Arguments 2 to 4 are the backend number, the archive location and the private folder, all
    // passed by aggiungiDopo. Argument 5 is the kind and arguments 6 onward are the codes.
    const auto backend = db::Backend(args.value(2).toInt());
    db::Database &d = db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                                         testdb::connectionParams(backend, args.value(3), 30));
    const QString cartella = args.value(4), tipo = args.value(5);
    const int codice = args.value(6).toInt();
    // A registry file named after the process id keeps this process's settings apart from the test
    // process's settings.
    Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    // The database type follows the backend: 0 for SQLite and 1 for any other.
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
    FORMATO_IMPORTI = s("#,##0.00");
    // The clock is frozen at 1 March 2025, 10:00, so dates written during the save are fixed; the
    // deposit below uses the same day.
    testservizi::FERMA_OROLOGIO(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    INSTALLA_SERVIZI_CASCATA();
    try {
        std::unique_ptr<documenti::EditorDocumento> editor;
        std::unique_ptr<documenti::FatturaDifferita> differita;
        std::optional<SchedaPrenotazione> scheda;
        // Document kind: the existing document with code 6 and type 7 is opened; both the header
        // and its lines must load, or the run ends with an error.
        if (tipo == QLatin1String("documento")) {
            editor = std::make_unique<documenti::EditorDocumento>(d, 1);
            editor->impostaEsistente(true);
            editor->impostaTipo(args.value(7).toInt());
            if (!editor->APRI_DOCUMENTO(codice) || !editor->CARICA_RIGHE_DOCUMENTO(codice))
                throw std::runtime_error("documento non letto");
        } else if (tipo == QLatin1String("collegamento")) {
            // Link kind: a deferred invoice of type 5 is opened with the one delivery note of
            // argument 6 selected, so the read happens before the deletion.
            differita = std::make_unique<documenti::FatturaDifferita>(d, 1);
            differita->tipo = 5;
            differita->APRI_FATTURA_DIFFERITA();
            differita->CARICA_DDT_SELEZIONATI({codice});
        } else if (tipo == QLatin1String("prenotazione")) {
            // Reservation kind: a new card for pupil 6 in class 7, with the adopted books reserved
            // before the wait.
            scheda.emplace();
            scheda->ALUNNO = codice;
            scheda->CLASSE = args.value(7).toInt();
            scheda->NUOVA = true;
            scheda->APRI(d, false);
            scheda->prenotaAdottati();
        } else if (tipo == QLatin1String("adozione") && CARICA_ELENCO_CLASSI(d, codice).size() != 2) {
            throw std::runtime_error("classi non lette");
        }
        // "letta" is the signal aggiungiDopo waits for before deleting the parent.
        scrivi(s("letta"));
        // Up to 120000 ms for the test to create "via"; a timeout ends as an "errore" line.
        if (!testmain::waitForFile(cartella + s("/via"), 120000))
            throw std::runtime_error("attesa scaduta");
        QString detto;
        if (tipo == QLatin1String("documento")) {
            // The first line's price becomes 26, so the stored copy differs from what was read;
            // the test later expects the lines to sum to 26.
            documenti::RigaGriglia g = editor->righe().at(0);
            g.prezzo = 26;
            editor->modificaRiga(0, g, 4);
            // Two saves: the first meets the deletion and is refused, and the second stores the
            // document again. Newlines in the message become spaces so each outcome stays one
            // output line.
            for (int volta = 0; volta < 2; ++volta) {
                const documenti::EsitoSalvataggio esito = editor->salva(false);
                QString messaggio = esito.messaggio;
                messaggio.replace(u'\n', u' ');
                // The code comes right after "salvata", so the test can take it as the second
                // space-separated field.
                scrivi(esito.salvato ? s("salvata %1 %2").arg(editor->codice()).arg(messaggio)
                                     : s("rifiutata ") + messaggio);
            }
            return 0;
        }
        if (tipo == QLatin1String("collegamento")) {
            const documenti::EsitoFatturaDifferita esito = differita->salva();
            detto = esito.salvato ? s("salvata") : s("rifiutata ") + esito.messaggio;
        } else if (tipo == QLatin1String("acconto")) {
            try {
                // A deposit of 20 dated 1 March 2025 for pupil 6; the code it returns is printed.
                RIGA_ACCONTO r;
                r.DATA_VERSAMENTO = QDate(2025, 3, 1);
                r.IMPORTO = 20;
                detto = s("salvata %1").arg(SALVA_ACCONTO(d, codice, r));
            } catch (const db::DbError &e) {
                detto = s("rifiutata ") + messaggioDi(e);
            }
        } else if (tipo == QLatin1String("prenotazione")) {
            try {
                scheda->SALVA(d);
                detto = s("salvata");
            } catch (const db::DbError &e) {
                detto = s("rifiutata ") + messaggioDi(e);
            }
        } else if (tipo == QLatin1String("classe")) {
            // A class 2 of subject 1 under school 6, with one list row for book 7; the class's
            // code is printed after the save.
            DATI_CLASSE c;
            c.SCUOLA = codice;
            c.CLASSE = 2;
            c.MATERIA = 1;
            try {
                SALVA_CLASSE(d, c, {RIGA_LISTA{.LIBRO = 7}});
                detto = s("salvata %1").arg(c.CODICE);
            } catch (const db::DbError &e) {
                detto = s("rifiutata ") + messaggioDi(e);
            }
        } else {
            // Any remaining kind, the adoption here, assigns book 8 to classes 7 and 8.
            // kClasseAssente reports a missing class and is turned into the same conflict message
            // the other kinds give.
            const int aggiunte = ASSEGNA_LIBRO_CLASSI(d, 8, {args.value(7).toInt(), args.value(8).toInt()});
            detto = aggiunte == kClasseAssente ? s("rifiutata ") + db::conflictMessage()
                                               : s("salvata %1").arg(aggiunte);
        }
        scrivi(detto);
    } catch (const std::exception &e) {
        scrivi(s("errore ") + QString::fromUtf8(e.what()));
    }
    return 0;
}

// Runs aggiunta when the program is started with --aggiunta.
const testmain::HelperProcess kAggiunta("--aggiunta", aggiunta);

// Each backend gets a fixture with two schools, two classes of school 1, two books and pupil 60.
class GenitoriCancellati : public Archivio
{
  protected:
    void SetUp() override
    {
        // These tables are emptied so counts and codes start the same on every backend.
        Archivio::SetUp();
        for (const char *t : {"SCUO_SCUOLA", "SCUO_CLASSE", "SCUO_LISTALIBRI", "SCUO_SPECIALIZZA",
                              "SCUO_ACCONTI", "TB_PRENOTAZIONI", "TB_MOVIMENTO_NOTA", "TB_DOCUMENTI_ORDINI"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        // Pupil 60 owns the deposits: the deposit case deletes it, and the last test saves under
        // it.
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, RAGSOC) VALUES (60, 'C', 'VERDI', "
              "'ANNA', 'VERDI ANNA')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Volta')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (2, 'Galilei')"));
        // Classes 10 (section A) and 11 (section B), both in school 1, are the two the adoption
        // case reads.
        for (int c : {10, 11})
            esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (?, 1, 1, ?, "
                     "1)"),
                   {c, c == 10 ? s("A") : s("B")});
        // Books 7 and 8, both priced 12; 7 is on class 10's list and 8 is the one the adoption
        // case assigns.
        for (int l : {7, 8})
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, PREZZO, QTA) VALUES (?, ?, 12, 0)"),
                   {l, s("Titolo %1").arg(l)});
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (100, 10, 7, 0, 0)"));
    }

    // The rows of every table a refused addition must leave alone.
    QString fotografia()
    {
        QStringList out;
        // Only row counts are compared, so the snapshot detects rows added or removed, not rows
        // changed in place.
        for (const char *t : {"TB_DOCUMENTI", "TB_MOVIMENTO", "TB_DIFFERITI", "SCUO_ACCONTI",
                              "TB_PRENOTAZIONI", "SCUO_CLASSE", "SCUO_LISTALIBRI"})
            out << s("%1=%2")
                       .arg(QLatin1String(t))
                       .arg(valore(s("SELECT COUNT(*) FROM ") + QLatin1String(t)).toInt());
        return out.join(u' ');
    }

    // Runs the other workstation on the kind: it reads, then elimina() deletes here, then it adds.
    QStringList aggiungiDopo(const QString &tipo, const QStringList &codici,
                             const std::function<void()> &elimina)
    {
        // m_volte gives each run its own folder, so one run's "via" file cannot release a later
        // run early.
        const QString cartella = archivio->tempDir() + s("/%1-%2").arg(tipo).arg(++m_volte);
        QDir().mkpath(cartella);
        auto altra = testmain::startHelper(QStringList{s("--aggiunta"), QString::number(int(GetParam())),
                                                       archivio->location(), cartella, tipo} +
                                           codici);
        EXPECT_TRUE(altra->waitForStarted());
        // The loop waits until a whole line ("letta") has arrived or 60 s pass with no data. On a
        // timeout it goes on, and the check on the first line then fails.
        while (!altra->peek(altra->bytesAvailable()).contains("\n") && altra->waitForReadyRead(60000)) {
        }
        // The deletion comes after the other workstation has read and before it adds; that order
        // is what is being tested.
        elimina();
        // Creating "via" releases the other workstation; the file is closed as soon as the
        // temporary goes out of scope.
        QFile(cartella + s("/via")).open(QIODevice::WriteOnly);
        EXPECT_TRUE(altra->waitForFinished(120000));
        const QStringList uscita =
            QString::fromUtf8(altra->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        std::printf("[ aggiunta ] %s: %s\n", qPrintable(tipo), qPrintable(uscita.join(s(" | "))));
        return uscita;
    }

    int m_volte = 0; // the other workstation's runs, each with a folder of its own

    // A document under a code the generator gives, as the program's documents have.
    int documento(const Testata &t, const QList<Riga> &righe)
    {
        // Codes come from the generator, so the later test can require the new code to exceed
        // every code given earlier.
        return provadoc::scriviDocumento(d(), t, righe, GENERA_CODICE(s("TB_DOCUMENTI")));
    }
    int ddt(const QString &numero)
    {
        // A delivery note of type 3 with a single line.
        Testata t;
        t.tipo = 3;
        t.numero = numero;
        return documento(t, {Riga{10}});
    }
};

// Every addition under a parent gone: nothing stored, the message that another workstation changed or deleted
// it.
TEST_P(GenitoriCancellati, NienteVieneAggiuntoSottoUnGenitoreCancellato)
{
    // This delivery note is the parent of the link case.
    const int bolla = ddt(s("7"));
    struct Caso {
        QString tipo;
        QStringList codici;
        std::function<void()> elimina;
    };
    // The adoption case deletes only class 11, yet the whole assignment must be refused, so class
    // 10 must not get book 8 either.
    const QList<Caso> casi = {
        {s("acconto"), {s("60")}, [&] { esegui(s("DELETE FROM TB_ANAGRAFICA WHERE CODICE = 60")); }},
        {s("prenotazione"),
         {s("2"), s("10")},
         [&] { esegui(s("DELETE FROM TB_ANAGRAFICA WHERE CODICE = 2")); }},
        {s("classe"), {s("2")}, [&] { EXPECT_EQ(ELIMINA_SCUOLA(d(), 2), EsitoEliminaScuola::Eliminata); }},
        {s("adozione"),
         {s("1"), s("10"), s("11")},
         [&] { EXPECT_EQ(ELIMINA_CLASSE(d(), 11), EsitoEliminaClasse::Eliminata); }},
        {s("collegamento"),
         {QString::number(bolla)},
         [&] { EXPECT_EQ(documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), bolla), QString()); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo.toStdString());
        QString prima;
        // The snapshot is taken right after the deletion, so the comparison sees only what the
        // addition did.
        const QStringList uscita = aggiungiDopo(c.tipo, c.codici, [&] {
            c.elimina();
            prima = fotografia();
        });
        ASSERT_EQ(uscita.value(0), s("letta"));
        EXPECT_EQ(uscita.value(1), s("rifiutata ") + db::conflictMessage());
        EXPECT_EQ(fotografia(), prima);
    }
}

// A document deleted elsewhere and saved again from its window: a new document under a new code,
// with its lines and notes; a deferred invoice links again only the notes still stored and free.
TEST_P(GenitoriCancellati, DocumentoCancellatoRisalvatoConUnCodiceNuovo)
{
    // Notes a, b and c are numbered 1, 2 and 3, all linked to invoice 40, and their STATO_STAMPA
    // is set to 2; c must still hold 2 after it is linked again.
    const int a = ddt(s("1")), b = ddt(s("2")), c = ddt(s("3"));
    Testata tf;
    tf.tipo = 5;
    tf.numero = s("40");
    const int fattura = documento(tf, {Riga{30}});
    collega(fattura, {a, b, c});
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE IN (?, ?, ?)"), {a, b, c});
    // Note 8 carries a text line that must follow the document to its new code.
    const int bolla = ddt(s("8"));
    esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 1, 'Consegnare a "
             "scuola')"),
           {bolla});
    struct Caso {
        int codice;
        int tipo;
        std::function<void()> dopo; // what else happens here after the deletion
    };
    Testata ti;
    ti.numero = s("50");
    // This document has the default type, which the loop passes as 1, and it is the one emptied by
    // the yearly reset.
    const int aperta = documento(ti, {Riga{30}});
    // This stays 0 until the invoice case creates a second invoice, so the code comparison stays
    // valid for every case.
    int altra = 0;
    // The last one is open while the yearly reset empties the documents.
    for (const Caso &k : {Caso{bolla, 3, [] {}},
                          Caso{fattura, 5,
                               [&] {
                                   // Meanwhile a is deleted and b billed by another invoice.
                                   ASSERT_EQ(documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), a), QString());
                                   Testata t;
                                   t.tipo = 5;
                                   t.numero = s("41");
                                   altra = documento(t, {Riga{10}});
                                   collega(altra, {b});
                                   esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE = ?"),
                                          {b});
                               }},
                          Caso{aperta, 1, [] {}}}) {
        SCOPED_TRACE(k.tipo);
        const QStringList uscita =
            aggiungiDopo(s("documento"), {QString::number(k.codice), QString::number(k.tipo)}, [&] {
                // For type 1 the yearly reset empties the documents instead of a single deletion.
                if (k.tipo == 1)
                    ASSERT_TRUE(SistemazioneArchivi([](int, const QString &) {}).INIZIALIZZAZIONE_ANNUA());
                else
                    ASSERT_EQ(documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), k.codice), QString());
                // dopo runs after the deletion and before the other workstation saves again.
                k.dopo();
            });
        ASSERT_EQ(uscita.value(0), s("letta"));
        EXPECT_TRUE(
            uscita.value(1).startsWith(s("rifiutata Il documento è stato cancellato da un'altra postazione")))
            << uscita.value(1).toStdString();
        ASSERT_TRUE(uscita.value(2).startsWith(s("salvata "))) << uscita.value(2).toStdString();
        // Example: "salvata 57 ..." gives 57.
        const int nuovo = uscita.value(2).section(u' ', 1, 1).toInt();
        // Above every code given before, the deleted one left empty.
        EXPECT_GT(nuovo, std::max({k.codice, altra, aperta}));
        // The old code must be left with no header, lines, notes or links.
        for (const char *sql : {"SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?",
                                "SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?",
                                "SELECT COUNT(*) FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?",
                                "SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"})
            EXPECT_EQ(valore(s(sql), {k.codice}).toInt(), 0) << sql;
        // The document keeps its number under the new code: 8, 40 or 50 by type.
        EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuovo}).toString(),
                  k.tipo == 3   ? s("8")
                  : k.tipo == 5 ? s("40")
                                : s("50"));
        EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {nuovo}),
                         26);
        // The reset document has no notes or links to check.
        if (k.tipo == 1)
            continue;
        if (k.tipo == 3) {
            EXPECT_EQ(valore(s("SELECT TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"), {nuovo})
                          .toString()
                          .trimmed(),
                      s("Consegnare a scuola"));
            continue;
        }
        // Only c is linked again; a (deleted) and b (billed elsewhere) are named.
        QStringList collegate;
        // Every link in the table is listed, so both a stale link to a and a duplicate link to b
        // would show.
        bound::Rows r(d(), s("SELECT COD_DOCFATTURA, COD_DOCDDT FROM TB_DIFFERITI ORDER BY COD_DOCDDT"));
        while (r.next())
            collegate << s("%1>%2").arg(r.integer(0)).arg(r.integer(1));
        EXPECT_EQ(collegate, (QStringList{s("%1>%2").arg(altra).arg(b), s("%1>%2").arg(nuovo).arg(c)}));
        // Linking c again leaves its STATO_STAMPA at 2.
        EXPECT_EQ(valore(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {c}).toInt(), 2);
        // The save message names a and b, which could not be linked again, and leaves c unnamed.
        EXPECT_TRUE(uscita.value(2).contains(s("Il documento n. 1 del 15/01/2025 non è più collegato")));
        EXPECT_TRUE(uscita.value(2).contains(s("Il documento n. 2 del 15/01/2025 non è più collegato")));
        EXPECT_FALSE(uscita.value(2).contains(s("n. 3 del")));
    }
}

// A delete that finds nothing to delete says so: a school or class gone, a deposit gone or changed
// since it was read.
TEST_P(GenitoriCancellati, UnaCancellazioneCheNonTrovaNullaNonDiceDiAverCancellato)
{
    // Code 99 was never stored, so each delete must report Assente instead of Eliminata.
    EXPECT_EQ(ELIMINA_SCUOLA(d(), 99), EsitoEliminaScuola::Assente);
    EXPECT_EQ(ELIMINA_CLASSE(d(), 99), EsitoEliminaClasse::Assente);
    // Code 0 stores a new deposit and returns its code; letta is the copy the window would hold.
    const int codice = SALVA_ACCONTO(d(), 60, {0, QDate(2025, 3, 1), 20, 0});
    const RIGA_ACCONTO letta{codice, QDate(2025, 3, 1), 20, 0};
    // The amount is changed elsewhere, so the read copy no longer matches the stored row.
    esegui(s("UPDATE SCUO_ACCONTI SET IMPORTO = 25 WHERE CODICE = ?"), {codice});
    // A delete with the stale copy finds no matching row and returns false.
    EXPECT_FALSE(ELIMINA_ACCONTO(d(), 60, letta));
    EXPECT_FALSE(ELIMINA_ACCONTO(d(), 61, {codice, QDate(2025, 3, 1), 25, 0})); // another pupil's code
    // Saving with the stale copy as the previous read throws a conflict, and the amount stays 25.
    EXPECT_THROW(SALVA_ACCONTO(d(), 60, {codice, QDate(2025, 3, 2), 20, 0}, &letta), db::DbError);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO FROM SCUO_ACCONTI WHERE CODICE = ?"), {codice}), 25);
    const RIGA_ACCONTO ora{codice, QDate(2025, 3, 1), 25, 0};
    // With the current values the delete succeeds once; the second attempt finds nothing.
    EXPECT_TRUE(ELIMINA_ACCONTO(d(), 60, ora));
    EXPECT_FALSE(ELIMINA_ACCONTO(d(), 60, ora));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_ACCONTI")).toInt(), 0);

    // The same at the reservation desk.
    const int altro = SALVA_ACCONTO(d(), 60, {0, QDate(2025, 3, 1), 20, 0});
    esegui(s("UPDATE SCUO_ACCONTI SET IMPORTO = 25 WHERE CODICE = ?"), {altro});
    // The first call has the old amount and the second the wrong pupil, so only the third, with
    // current values and the right pupil, deletes.
    EXPECT_FALSE(ELIMINA_ACCONTO_PRENOTANTE(d(), 60, {altro, QDate(2025, 3, 1), 20, 0}));
    EXPECT_FALSE(ELIMINA_ACCONTO_PRENOTANTE(d(), 61, {altro, QDate(2025, 3, 1), 25, 0}));
    EXPECT_TRUE(ELIMINA_ACCONTO_PRENOTANTE(d(), 60, {altro, QDate(2025, 3, 1), 25, 0}));
    EXPECT_FALSE(ELIMINA_ACCONTO_PRENOTANTE(d(), 60, {altro, QDate(2025, 3, 1), 25, 0}));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_ACCONTI")).toInt(), 0);
}

// Every test runs once on each backend available to this build.
INSTANTIATE_TEST_SUITE_P(Backend, GenitoriCancellati, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
