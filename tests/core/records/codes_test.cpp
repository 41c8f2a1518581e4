// Codes, counters and document numbers on every backend, on the archive the upgrade leaves:
// maximum plus one, the counters of TB_PROTOCOLLI (also from two processes at once), the
// numbering series, progressive numbers, a post that meets a duplicate key, the codes' connection
// ended by the server, and the blocks of codes taken in quick succession. The archive's
// initial rows (TB_MARCA's row 0) and counters are read, and the cases count from them.

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/records/codes.h"
#include "core/records/records.h"

#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace
{

const QDateTime kOra(QDate(2024, 3, 7), QTime(10, 0));

int tipoDatabase(db::Backend b)
{
    return b == db::Backend::SQLite ? 0 : (b == db::Backend::ODBC ? 1 : 2);
}

class Codes : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        m_salvate = IMPOSTAZIONI;
        m_opzioni = OPZIONI_GENERALI;
        IMPOSTAZIONI.ZUPCOD = 0;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.ANNO_CORRENTE = 2024;
        IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 0;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
        IMPOSTAZIONI.SENTIERO_LOG = m_log.path();
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(GetParam());
        testservizi::FERMA_OROLOGIO(kOra);
        t = testdb::UpgradedArchive::copyFor(GetParam());
    }
    void TearDown() override
    {
        t.reset();
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTAZIONI = m_salvate;
        OPZIONI_GENERALI = m_opzioni;
    }
    void marche(std::initializer_list<int> codici)
    {
        for (int c : codici)
            t->db().exec(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (:C, 'marca')"), {{s("C"), c}});
    }
    // The highest CODICE of a table as the archive holds it (0 when empty).
    int massimo(const QString &tabella)
    {
        return t->db().scalar(s("SELECT MAX(CODICE) FROM ") + tabella).toInt();
    }
    // A customer and a supplier, and company 1 with its numbering suffix.
    void anagraficheEDitta()
    {
        for (const char *riga : {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (1, 'C')",
                                 "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO) VALUES (2, 'F')",
                                 "INSERT INTO TB_DITTA (CODICE, NUMERAZIONE) VALUES (1, 'B')"})
            t->db().exec(s(riga));
    }
    QVariant contatore(const QString &tabella)
    {
        return t->db().scalar(s("SELECT NPROTOCOLLO FROM TB_PROTOCOLLI WHERE TABELLA = :T"),
                              {{s("T"), tabella}});
    }
    static QString log(const QString &estensione)
    {
        QFile f(NOME_FILE_LOG(estensione, kOra));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<testdb::TestDatabase> t;

  private:
    ZUP_Setting m_salvate;
    Parametri_Generali m_opzioni;
    QTemporaryDir m_log;
};

} // namespace

TEST_P(Codes, MaximumPlusOneSkipsZeroAnd99999)
{
    OPZIONI_GENERALI.FIND_CODICE = 0;
    // TB_MARCA's initial row is 0: the first code is 1, as on an empty table.
    const int inizio = massimo(s("TB_MARCA"));
    EXPECT_EQ(GENERA_CODICE(s(" TB_MARCA ")), inizio + 1);
    t->db().exec(s("DELETE FROM TB_ARTICOLO"));
    EXPECT_EQ(TROVA_CODICE_DISPONIBILE(2), 0); // raw: an empty table gives 0
    EXPECT_EQ(GENERA_CODICE(s("TB_ARTICOLO")), 1);
    marche({inizio + 2, inizio + 5});
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), inizio + 6);
    EXPECT_EQ(TROVA_CODICE_DISPONIBILE(3), inizio + 6);
    marche({99998});
    // On the server the rest of the block reserved in this burst may come first.
    int codice = GENERA_CODICE(s("TB_MARCA"));
    if (GetParam() != db::Backend::SQLite && codice == inizio + 7)
        codice = GENERA_CODICE(s("TB_MARCA"));
    EXPECT_EQ(codice, 100000);
    // Each of them takes a code: never one given before.
    EXPECT_EQ(TROVA_CAMPO_DISPONIBILE(s("CODICE"), s("TB_MARCA"), s("ARCHIVIO_DATI")), 100001);
    db::Query q;
    q.SQL << s("SELECT * FROM TB_MARCA");
    q.Open();
    EXPECT_EQ(TROVA_CODICE_DISPONIBILE_QUERY(s("TB_MARCA"), q), 100002);
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(contatore(s("TB_MARCA")).isValid()); // no counter in this mode
}

TEST_P(Codes, CountersAreReadAndAdvanced)
{
    OPZIONI_GENERALI.FIND_CODICE = 1;
    // No counter row for TB_MARCA in the archive: made from the table's maximum.
    ASSERT_FALSE(contatore(s("TB_MARCA")).isValid());
    const int inizio = massimo(s("TB_MARCA"));
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), inizio + 1);
    EXPECT_EQ(contatore(s("TB_MARCA")).toInt(), inizio + 1);
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), inizio + 2);
    marche({inizio + 40});
    t->db().exec(s("DELETE FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_MARCA'"));
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), inizio + 41);

    // A counter the upgrade made with a table holds 0: its first code is 1 whatever the table
    // holds.
    ASSERT_TRUE(contatore(s("TB_ZONE")).isValid());
    ASSERT_EQ(contatore(s("TB_ZONE")).toInt(), 0);
    t->db().exec(s("INSERT INTO TB_ZONE (CODICE) VALUES (30)"));
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 1);
    // Rows written around the counter: its next code is in use, so the next free one above the
    // table's codes is given (and the counter moves on to it).
    t->db().exec(s("INSERT INTO TB_ZONE (CODICE) VALUES (2)"));
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 31);
    EXPECT_EQ(contatore(s("TB_ZONE")).toInt(), 31);
    t->db().exec(s("UPDATE TB_PROTOCOLLI SET NPROTOCOLLO = 99998 WHERE TABELLA = 'TB_ZONE'"));
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 100000);
    EXPECT_EQ(contatore(s("TB_ZONE")).toInt(), 100000);
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 100001);

    // One counter per table and field for installation 1068: the accounts' internal code.
    ASSERT_FALSE(contatore(s("TB_ANAGRAFICA")).isValid());
    t->db().exec(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_INTERNO) VALUES (1, '7')"));
    EXPECT_EQ(GENERA_CODICE_CAMPO(s("COD_INTERNO"), s("TB_ANAGRAFICA"), s("ARCHIVIO_DATI")), 8);
    EXPECT_EQ(contatore(s("TB_ANAGRAFICA")).toInt(), 8);
    // Its new counter starts above the internal code already given (8), not from the table.
    IMPOSTAZIONI.ZUPCOD = 1068;
    EXPECT_EQ(GENERA_CODICE_CAMPO(s("COD_INTERNO"), s("TB_ANAGRAFICA"), s("ARCHIVIO_DATI")), 9);
    EXPECT_EQ(contatore(s("TB_ANAGRAFICA.COD_INTERNO")).toInt(), 9);
    EXPECT_EQ(GENERA_CODICE_CAMPO(s("COD_INTERNO"), s("TB_ANAGRAFICA"), s("ARCHIVIO_DATI")), 10);
}

TEST_P(Codes, TwoProcessesNeverGetTheSameCode)
{
    const int perProcesso = 150;
    const db::ConnectionParams p = t->params();
    const QString dove = p.backend == db::Backend::SQLite ? p.file : p.database;
    // From the counters, and above the mark (on the server in blocks while codes come quickly).
    for (const int modo : {1, 0}) {
        SCOPED_TRACE(modo);
        const int inizio = std::max(massimo(s("TB_MARCA")), contatore(s("TB_MARCA")).toInt());
        // Both processes connect, say so, and start together when the signal file appears.
        const QString via = t->tempDir() + s("/via%1").arg(modo);
        std::vector<std::unique_ptr<QProcess>> processi;
        for (int i = 0; i < 2; ++i) {
            processi.push_back(
                testmain::startHelper({s("--genera-codici"), testdb::backendName(p.backend), dove,
                                       QString::number(perProcesso), via, QString::number(modo)},
                                      QProcess::SeparateChannels));
        }
        for (auto &pr : processi)
            ASSERT_TRUE(pr->waitForReadyRead(30000)) << pr->readAllStandardError().toStdString();
        QFile(via).open(QIODevice::WriteOnly);
        QList<int> codici;
        for (auto &pr : processi) {
            ASSERT_TRUE(pr->waitForFinished(120000));
            EXPECT_EQ(pr->exitCode(), 0) << pr->readAllStandardError().toStdString();
            const QList<QByteArray> righe = pr->readAllStandardOutput().split('\n');
            for (const QByteArray &riga : righe)
                if (!riga.trimmed().isEmpty() && riga.trimmed() != "pronto")
                    codici << riga.trimmed().toInt();
        }
        ASSERT_EQ(codici.size(), 2 * perProcesso);
        const QSet<int> distinti(codici.begin(), codici.end());
        EXPECT_EQ(distinti.size(), 2 * perProcesso);
        EXPECT_GT(*std::min_element(codici.begin(), codici.end()), inizio);
        if (modo == 1) {
            for (int c = inizio + 1; c <= inizio + 2 * perProcesso; ++c)
                EXPECT_TRUE(distinti.contains(c)) << c;
            EXPECT_EQ(contatore(s("TB_MARCA")).toInt(), inizio + 2 * perProcesso);
        }
    }
}

TEST_P(Codes, ABusyArchiveGivesItsMessageAndNoCodeTheCounterDoesNotHold)
{
    OPZIONI_GENERALI.FIND_CODICE = 1;
    const int primo = GENERA_CODICE(s("TB_MARCA"));
    db::ConnectionParams p = t->params();
    p.lockWaitSeconds = 1;
    db::Database::open(s("CODICI"), p);
    db::Database &altra = db::Database::open(s("ALTRA"), p);
    {
        // Another workstation holds the counter (SQLite: the archive) past the wait.
        db::Transaction tr(altra);
        altra.lockSeries(s("TB_PROTOCOLLI/TB_MARCA"));
        try {
            const int codice = GENERA_CODICE_CAMPO(s("CODICE"), s("TB_MARCA"), s("CODICI"));
            ADD_FAILURE() << "codice " << codice;
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isBusy());
            EXPECT_TRUE(e.message().contains(s("un'altra postazione sta scrivendo")))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(contatore(s("TB_MARCA")).toInt(), primo);
    EXPECT_EQ(GENERA_CODICE_CAMPO(s("CODICE"), s("TB_MARCA"), s("CODICI")), primo + 1);
    db::Database::close(s("ALTRA"));
    db::Database::close(s("CODICI"));
}

TEST_P(Codes, ACodeIsNeverGivenAgainAfterItsRowIsDeleted)
{
    for (const int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        OPZIONI_GENERALI.FIND_CODICE = modo;
        // The last row of the table, deleted: its code is not given again.
        const int codice = INSERISCI_CON_NUOVO_CODICE(s("TB_MARCA"), [&](int c) { marche({c}); });
        t->db().exec(s("DELETE FROM TB_MARCA WHERE CODICE = :C"), {{s("C"), codice}});
        EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), codice + 1);
        // A key field other than CODICE, and every row deleted.
        const int bottone = TROVA_CAMPO_DISPONIBILE(s("BOTTONE_CODICE"), s("TB_DESKTOP"), s("ARCHIVIO_DATI"));
        t->db().exec(s("INSERT INTO TB_DESKTOP (BOTTONE_CODICE) VALUES (:C)"), {{s("C"), bottone}});
        t->db().exec(s("DELETE FROM TB_DESKTOP"));
        EXPECT_EQ(TROVA_CAMPO_DISPONIBILE(s("BOTTONE_CODICE"), s("TB_DESKTOP"), s("ARCHIVIO_DATI")),
                  bottone + 1);
    }
    // The mark passes 99999 as the codes do.
    t->db().exec(s("DELETE FROM TB_ULTIMI_CODICI WHERE CHIAVE = 'TB_ZONE'"));
    t->db().exec(s("INSERT INTO TB_ULTIMI_CODICI (CHIAVE, ULTIMO) VALUES ('TB_ZONE', 99998)"));
    OPZIONI_GENERALI.FIND_CODICE = 0;
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 100000);
    EXPECT_EQ(GENERA_CODICE(s("TB_ZONE")), 100001);
}

TEST_P(Codes, TheMarkOfACodeIsReadAndRaisedInTheCallersTransaction)
{
    db::Database &db = t->db();
    {
        db::Transaction tr(db);
        EXPECT_EQ(ultimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO")), 0);
        alzaUltimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO"), 12);
        alzaUltimoCodiceDato(s("tb_documenti_ordini.progressivo_invio"), 7); // never lowered
        EXPECT_EQ(ultimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO")), 12);
        // rolled back with the caller
    }
    {
        db::Transaction tr(db);
        EXPECT_EQ(ultimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO")), 0);
        alzaUltimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO"), 12);
        tr.commit();
    }
    db::Transaction tr(db);
    EXPECT_EQ(ultimoCodiceDato(s("TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO")), 12);
    // A code's mark is the same one: raised by hand, the generator goes above it.
    alzaUltimoCodiceDato(s("TB_MARCA"), 500);
    tr.commit();
    OPZIONI_GENERALI.FIND_CODICE = 0;
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), 501);
}

TEST_P(Codes, AWorkstationHoldingItsSaveOpenKeepsNoOtherWaiting)
{
    const db::ConnectionParams p = t->params();
    const QString dove = p.backend == db::Backend::SQLite ? p.file : p.database;
    for (const int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        OPZIONI_GENERALI.FIND_CODICE = modo;
        const QString via = t->tempDir() + s("/via%1").arg(modo);
        // The other workstation takes a code and inserts its row, then holds its transaction open.
        auto altra = testmain::startHelper(
            {s("--salva-aperto"), testdb::backendName(p.backend), dove, via, QString::number(modo)},
            QProcess::SeparateChannels);
        ASSERT_TRUE(altra->waitForReadyRead(30000)) << altra->readAllStandardError().toStdString();
        const int suo = altra->readLine().trimmed().toInt();
        ASSERT_GT(suo, 0);
        if (p.backend != db::Backend::SQLite) {
            // This one takes a code, inserts and commits meanwhile, within a lock wait of one second.
            db::ConnectionParams breve = p;
            breve.lockWaitSeconds = 1;
            db::Database &questa = db::Database::open(s("BREVE"), breve);
            int mio = 0;
            EXPECT_NO_THROW({
                db::Transaction tr(questa);
                mio = INSERISCI_CON_NUOVO_CODICE(s("TB_MARCA"), [&](int c) {
                    questa.exec(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (:C, 'mia')"),
                                {{s("C"), c}});
                });
                tr.commit();
            });
            db::Database::close(s("BREVE"));
            EXPECT_GT(mio, suo);
        }
        QFile(via).open(QIODevice::WriteOnly);
        ASSERT_TRUE(altra->waitForFinished(60000));
        EXPECT_EQ(altra->exitCode(), 0) << altra->readAllStandardError().toStdString();
        if (p.backend == db::Backend::SQLite) {
            // SQLite writers wait for each other's whole transaction: the code comes after it.
            EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), suo + 1);
        }
        EXPECT_EQ(
            t->db().scalar(s("SELECT COUNT(*) FROM TB_MARCA WHERE CODICE = :C"), {{s("C"), suo}}).toInt(), 1);
    }
}

// The server ends the codes' connection of the workstation: while it sat idle (a restart, a night),
// or between the statements that take a code, where the connection opened again would answer for
// a mark it never raised. The code is taken again whole on the new connection: above every code
// given and the mark, never 0, and no question whether the save went through.
TEST_P(Codes, ACodesConnectionEndedByTheServerTakesTheCodeAgainWhole)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "codes are taken on the main connection";
    const auto ultimo = [&] {
        return t->db().scalar(s("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = 'TB_MARCA'")).toInt();
    };
    for (const int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        OPZIONI_GENERALI.FIND_CODICE = modo;
        QList<int> codici{GENERA_CODICE(s("TB_MARCA"))};
        testdb::endFromTheServer(db::Database::byName(s("ARCHIVIO_DATI#CODICI")));
        EXPECT_NO_THROW(codici << GENERA_CODICE(s("TB_MARCA")));

        // Ended after the mark is raised, before anything else runs on it (codes still left in
        // a block of this burst come without a statement: taken until one reaches the server).
        const auto chiusa = testdb::endCodesConnectionAfterItsMark();
        int preso = 0, prima = 0;
        for (int i = 0; i < 10 && !*chiusa; ++i) {
            prima = ultimo();
            try {
                preso = GENERA_CODICE(s("TB_MARCA"));
            } catch (const db::DbError &e) {
                ADD_FAILURE() << e.message().toStdString();
                break;
            }
            codici << preso;
        }
        db::Database::setStatementHook({});
        ASSERT_TRUE(*chiusa);
        EXPECT_GT(preso, prima);
        EXPECT_GE(ultimo(), preso);
        for (int i = 1; i < codici.size(); ++i)
            EXPECT_GT(codici[i], codici[i - 1]) << i;
        EXPECT_GT(codici.first(), 0);
    }
}

// Codes taken in quick succession on the server come from a block reserved above the mark: the rest
// of the block is handed out after another workstation stored a higher code, and a code of the
// block that a row written around the generator holds is skipped.
TEST_P(Codes, ABurstHandsOutTheRestOfItsBlockPastHigherCodesStoredElsewhere)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "no blocks: codes are taken inside the caller's transaction";
    OPZIONI_GENERALI.FIND_CODICE = 0;
    // One code, then blocks of 2 and 4: the fourth code is the first of a block of four.
    QList<int> codici;
    for (int i = 0; i < 4; ++i)
        codici << GENERA_CODICE(s("TB_MARCA"));
    const int blocco = codici.last();
    ASSERT_EQ(codici, (QList<int>{blocco - 3, blocco - 2, blocco - 1, blocco}));
    db::Database &altra = db::Database::open(s("ALTRA"), t->params());
    altra.exec(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (:C, 'altra')"),
               {{s("C"), blocco + 100}});
    db::Database::close(s("ALTRA"));
    marche({blocco + 1});
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), blocco + 2);
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), blocco + 3);
    // The block used up: above the codes stored.
    EXPECT_EQ(GENERA_CODICE(s("TB_MARCA")), blocco + 101);
}

TEST_P(Codes, DuplicateCodeOnPostTakesAFreshCode)
{
    OPZIONI_GENERALI.FIND_CODICE = 0;
    const int inizio = massimo(s("TB_MARCA"));
    marche({inizio + 1, inizio + 2});
    db::Query q;
    q.RequestLive = true;
    q.SQL << s("SELECT * FROM TB_MARCA");
    q.Open();
    q.OnPostError = nuovoCodiceSeDuplicato(s("TB_MARCA"));
    q.Insert();
    q.FieldByName(s("CODICE")).SetValue(inizio + 2);
    q.FieldByName(s("DESCRIZIONE")).SetValue(s("Zanichelli"));
    q.Post();
    EXPECT_EQ(q.FieldByName(s("CODICE")).AsInteger(), inizio + 3);
    EXPECT_EQ(t->db()
                  .scalar(s("SELECT DESCRIZIONE FROM TB_MARCA WHERE CODICE = :C"), {{s("C"), inizio + 3}})
                  .toString(),
              s("Zanichelli"));
    const QString riga = log(s(".log"));
    EXPECT_TRUE(riga.contains(s("Duplicazione chiave primaria : [0 ] \r"))) << riga.toStdString();
    EXPECT_TRUE(riga.contains(s(" \r Category : 38 \r Error Code :9729 \r SubCode : 1 \r - ")));

    // Any other error stands.
    t->db().exec(s("DROP TABLE TB_MARCA"));
    q.Insert();
    q.FieldByName(s("CODICE")).SetValue(9);
    q.FieldByName(s("DESCRIZIONE")).SetValue(s("Loescher"));
    EXPECT_THROW(q.Post(), db::DbError);
    EXPECT_TRUE(log(s(".log")).contains(s("Category : 0 ")));
}

TEST_P(Codes, NumberingSeries)
{
    anagraficheEDitta();
    const struct {
        int tipo, anag, ditta;
        const char *numero;
        int anno, resa, pa, esporta;
        const char *suffisso;
        int magazzino, vettore;
    } documenti[] = {
        {1, 1, 1, "5", 2024, 0, 0, 0, "", 0, 0},    {4, 1, 1, "7", 2024, 0, 0, 0, "", 0, 0},
        {5, 1, 1, "12/A", 2024, 0, 0, 0, "", 0, 0}, {1, 1, 1, "40", 2023, 0, 0, 0, "", 0, 0},
        {1, 1, 2, "30", 2024, 0, 0, 0, "", 0, 0},   {1, 1, 1, "9", 2024, 0, 1, 0, "", 0, 999},
        {3, 1, 1, "3", 2024, 0, 0, 0, "B", 0, 0},   {41, 2, 1, "8", 2024, 0, 0, 1, "", 0, 0},
        {3, 2, 1, "20", 2024, 1, 0, 0, "", 0, 0},   {10, 2, 1, "15", 2024, 0, 0, 0, "", 2, 0},
        {10, 2, 1, "4", 2024, 0, 0, 0, "", 3, 0},   {10, 1, 1, "50", 2024, 0, 0, 0, "", 0, 0},
        {31, 1, 1, "6", 2024, 0, 0, 0, "", 0, 0},   {33, 1, 1, "11", 2024, 0, 0, 0, "", 0, 0},
        {21, 1, 1, "100", 2024, 0, 0, 0, "", 0, 0}, {1, 1, 1, "25V", 2024, 0, 0, 0, "", 0, 0},
        {1, 1, 1, "", 2024, 0, 0, 0, "", 0, 0},     {1, 1, 1, "11", 2024, 0, 0, 0, "", 0, 1000},
    };
    int codice = 0;
    for (const auto &d : documenti)
        provadoc::scriviDocumento(t->db(),
                                  {.tipo = d.tipo,
                                   .anagrafica = d.anag,
                                   .data = QDate(d.anno, 5, 20),
                                   .numero = s(d.numero),
                                   .flagPa = d.pa,
                                   .vettore = d.vettore,
                                   .resa = d.resa != 0,
                                   .ditta = d.ditta,
                                   .esporta = d.esporta,
                                   .suffisso = s(d.suffisso),
                                   .magazzino = d.magazzino},
                                  {}, ++codice);

    const struct Caso {
        int installazione, ditta, tipo;
        const char *genere, *variante;
        bool reso, pa;
        int atteso;
    } casi[] = {
        // Invoices count types 1, 4 and 5 of customers in the year and company; "12/A" is 12, "25V" 25.
        {0, 1, 1, "C", "", false, false, 26},
        {0, 1, 5, "C", "", false, false, 26},
        {0, 1, 4, "C", "", false, false, 26},  // type 4 numbered as type 1
        {0, 1, 21, "C", "", false, false, 26}, // type 21 too
        {0, 1, 1, "C", "", false, true, 10},   // public administration
        {0, 2, 1, "C", "", false, false, 31},
        {0, 3, 1, "C", "", false, false, 1}, // nothing in the year for this company
        {0, 1, 2, "C", "", false, false, 0}, // not numbered
        {0, 1, 26, "C", "", false, false, 0},
        {1075, 1, 26, "C", "", false, false, 1},
        {1001, 1, 4, "C", "", false, false, 8}, // a series of its own
        {1001, 1, 21, "C", "", false, false, 101},
        {1006, 1, 21, "C", "", false, false, 101}, // types 1, 5 and 21 of every company
        {1012, 1, 1, "C", "", false, false, 13},   // numbers ending in V do not count
        {1014, 1, 1, "C", "FC", false, false, 12}, // commission invoices, marked 999 or 1000
        {1048, 1, 5, "C", "", false, false, 13},   // the asked type only
        {1048, 2, 4, "C", "", false, false, 31},
        // Credit notes: customers' type 3 with suppliers' type 41; returns to suppliers apart.
        {0, 1, 3, "C", "", false, false, 9},
        {0, 1, 20, "C", "", false, false, 9},
        {1060, 1, 41, "F", "", false, false, 9},
        {0, 1, 3, "F", "", true, false, 21},
        {1062, 1, 3, "C", "", false, false, 21},
        {1071, 1, 3, "C", "", true, false, 1},
        {0, 1, 3, "C", "", true, false, 101},   // a combination without a series: every document
        {1012, 1, 3, "C", "", false, false, 4}, // exported documents do not count
        {1070, 1, 3, "C", "", false, false, 4}, // the company's suffix
        {1083, 1, 3, "C", "", false, false, 1},
        {1016, 1, 3, "F", "", true, false, 21},
        // Orders by account kind; installation 1129 by warehouse.
        {0, 1, 10, "F", "", false, false, 16},
        {0, 1, 10, "C", "", false, false, 51},
        {1129, 1, 10, "F", "3", false, false, 5},
        {0, 1, 31, "C", "", false, false, 12},
        {0, 1, 33, "C", "", false, false, 12},
        {0, 1, 6, "C", "", false, false, 1},
    };
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        IMPOSTAZIONI.CODICEDITTA = c.ditta;
        EXPECT_EQ(CALCOLA_NUMERO_PROTOCOLLO(c.tipo, s(c.genere), s(c.variante), c.reso, c.pa), c.atteso)
            << "installation " << c.installazione << " company " << c.ditta << " type " << c.tipo << " "
            << c.genere << (c.reso ? " return" : "") << (c.pa ? " pa" : "");
    }
    EXPECT_TRUE(log(s(".log")).contains(s(" N° PROTOCOLLO : 26 COD_TIPO : 1\r\n")));

    // A failing query gives 0 and logs its statement.
    t->db().exec(s("DROP TABLE TB_ANAGRAFICA"));
    IMPOSTAZIONI.ZUPCOD = 0;
    EXPECT_EQ(CALCOLA_NUMERO_PROTOCOLLO(1, s("C"), QString(), false, false), 0);
    EXPECT_TRUE(log(s(".log")).contains(s("FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI")));
}

// The year of a number is a range of dates: its first and last second count, the seconds either
// side and an undated document do not; the card's protocol counts from the year's first second
// on, whatever older cards were numbered up to.
TEST_P(Codes, NumbersCountTheYearToItsEdges)
{
    anagraficheEDitta();
    const struct {
        const char *numero;
        QDateTime data;
    } fatture[] = {
        {"70", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {"3", QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {"8", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
        {"90", QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {"95", QDateTime()},
    };
    // Written by hand: the document store keeps the day only, and these dates need their seconds.
    int codice = 0;
    for (const auto &f : fatture)
        t->db().exec(
            s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA) "
              "VALUES (:C, 1, 1, 1, :N, :D)"),
            {{s("C"), ++codice},
             {s("N"), s(f.numero)},
             {s("D"), f.data.isValid() ? QVariant(f.data) : QVariant(QMetaType::fromType<QDateTime>())}});
    for (const auto &[anno, atteso] : {std::pair{2023, 71}, {2024, 9}, {2025, 91}, {2026, 1}}) {
        IMPOSTAZIONI.ANNO_CORRENTE = anno;
        EXPECT_EQ(CALCOLA_NUMERO_PROTOCOLLO(1, s("C"), QString(), false, false), atteso) << anno;
    }

    const struct {
        int protocollo;
        QDateTime data;
    } schede[] = {
        {500, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {2, QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
        {400, QDateTime(QDate(2022, 6, 1), QTime(0, 0))},
        {7, QDateTime(QDate(2024, 8, 1), QTime(9, 30))},
        {5, QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
    };
    for (const auto &c : schede)
        t->db().exec(s("INSERT INTO TB_SCHEDARIO (CODICE, CLI_FOR, COD_DITTA, PROTOCOLLO, DATA_MOVIMENTO) "
                       "VALUES (:C, 'C', 1, :P, :D)"),
                     {{s("C"), ++codice}, {s("P"), c.protocollo}, {s("D"), c.data}});
    const QString serie = s("CLI_FOR = 'C' AND COD_DITTA = 1");
    for (const auto &[anno, atteso] : {std::pair{2023, 501}, {2024, 8}, {2025, 6}, {2026, 1}}) {
        IMPOSTAZIONI.ANNO_CORRENTE = anno;
        EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), serie), atteso) << anno;
    }
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"),
                                           s("CLI_FOR = 'F' AND COD_DITTA = 1")),
              1);
}

namespace
{

// A document of a customer.
RichiestaNumero cliente(int tipo)
{
    RichiestaNumero r;
    r.tipo = tipo;
    r.genere = QStringLiteral("C");
    return r;
}

// A customer invoice (type 1, or 5 deferred) of 20 May 2024 with the given number. Written by
// hand: the document store takes the next code on a duplicate key, which these cases must meet.
void scriviFattura(int codice, int tipo, int numero)
{
    db::Database::byName(QStringLiteral("ARCHIVIO_DATI"))
        .exec(QStringLiteral(
                  "INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA) "
                  "VALUES (:CODICE, :TIPO, 1, 1, :NUM, :DATA)"),
              {{QStringLiteral("CODICE"), codice},
               {QStringLiteral("TIPO"), tipo},
               {QStringLiteral("NUM"), QString::number(numero)},
               {QStringLiteral("DATA"), QDateTime(QDate(2024, 5, 20), QTime(0, 0))}});
}

} // namespace

TEST_P(Codes, ADocumentIsWrittenWithItsNumberInOneTransaction)
{
    anagraficheEDitta();
    scriviFattura(1, 1, 41);
    db::Database &db = t->db();
    int visto = -1;
    EXPECT_EQ(SCRIVI_DOCUMENTO_NUMERATO(cliente(5),
                                        [&](int numero) {
                                            visto = numero;
                                            EXPECT_TRUE(db.inTransaction());
                                            scriviFattura(2, 5, numero);
                                        }),
              42);
    EXPECT_EQ(visto, 42);
    EXPECT_FALSE(db.inTransaction());

    // A failing write stores nothing, leaves the connection clean, and the number is given again.
    EXPECT_THROW(SCRIVI_DOCUMENTO_NUMERATO(cliente(1),
                                           [&](int numero) {
                                               scriviFattura(3, 1, numero);
                                               scriviFattura(2, 1, numero); // duplicate key
                                           }),
                 db::DbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 2);
    EXPECT_EQ(SCRIVI_DOCUMENTO_NUMERATO(cliente(1), [&](int numero) { scriviFattura(3, 1, numero); }), 43);

    // Joined to the caller's transaction, whose rollback takes the document away.
    {
        db::Transaction esterna(db, db::TransactionMode::Numbering);
        EXPECT_EQ(SCRIVI_DOCUMENTO_NUMERATO(cliente(4), [&](int numero) { scriviFattura(4, 4, numero); }),
                  44);
        EXPECT_TRUE(db.inTransaction());
    }
    EXPECT_EQ(db.scalar(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), 3);

    // A type without numbering writes with 0; a failing numbering query writes nothing.
    EXPECT_EQ(SCRIVI_DOCUMENTO_NUMERATO(cliente(2), [&](int numero) { scriviFattura(5, 2, numero); }), 0);
    db.exec(s("DROP TABLE TB_ANAGRAFICA"));
    bool scritto = false;
    EXPECT_ANY_THROW(SCRIVI_DOCUMENTO_NUMERATO(cliente(1), [&](int) { scritto = true; }));
    EXPECT_FALSE(scritto);
    EXPECT_FALSE(db.inTransaction());
}

TEST_P(Codes, TwoWorkstationsSavingDocumentsNeverShareANumber)
{
    anagraficheEDitta();
    OPZIONI_GENERALI.FIND_CODICE = 1;
    const int perProcesso = 200;
    const db::ConnectionParams p = t->params();
    const QString dove = p.backend == db::Backend::SQLite ? p.file : p.database;
    const QString via = t->tempDir() + s("/via");
    // Invoices and deferred invoices: one series.
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const char *tipo : {"1", "5"}) {
        processi.push_back(
            testmain::startHelper({s("--numera-documenti"), testdb::backendName(p.backend), dove,
                                   QString::number(perProcesso), via, s(tipo), t->tempDir()},
                                  QProcess::SeparateChannels));
    }
    for (auto &pr : processi)
        ASSERT_TRUE(pr->waitForReadyRead(30000)) << pr->readAllStandardError().toStdString();
    QFile(via).open(QIODevice::WriteOnly);
    for (auto &pr : processi) {
        ASSERT_TRUE(pr->waitForFinished(240000));
        EXPECT_EQ(pr->exitCode(), 0) << pr->readAllStandardOutput().toStdString()
                                     << pr->readAllStandardError().toStdString();
    }
    QSet<int> numeri, codici;
    db::Query q(s("ARCHIVIO_DATI"));
    q.SQL << s("SELECT CODICE, MOVIM_NUM FROM TB_DOCUMENTI");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        codici.insert(q.Fields(0).AsInteger());
        numeri.insert(q.Fields(1).AsString().toInt());
    }
    EXPECT_EQ(q.RecordCount(), 2 * perProcesso);
    EXPECT_EQ(numeri.size(), 2 * perProcesso);
    EXPECT_EQ(codici.size(), 2 * perProcesso);
    EXPECT_TRUE(numeri.contains(1) && numeri.contains(2 * perProcesso));
}

TEST_P(Codes, ProgressiveNumbers)
{
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), QString()), 1);
    const struct {
        const char *cliFor;
        int protocollo, anno;
    } schede[] = {{"C", 4, 2024}, {"C", 9, 2023}, {"F", 20, 2024}};
    int codice = 0;
    for (const auto &r : schede)
        t->db().exec(s("INSERT INTO TB_SCHEDARIO (CODICE, CLI_FOR, PROTOCOLLO, DATA_MOVIMENTO) "
                       "VALUES (:C, :K, :P, :D)"),
                     {{s("C"), ++codice},
                      {s("K"), s(r.cliFor)},
                      {s("P"), r.protocollo},
                      {s("D"), QDateTime(QDate(r.anno, 1, 1), QTime(0, 0))}});
    t->db().exec(s("INSERT INTO TB_SCHEDARIO (CODICE, CLI_FOR, DATA_MOVIMENTO) VALUES (9, 'V', :D)"),
                 {{s("D"), QDateTime(QDate(2024, 6, 1), QTime(0, 0))}});
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'C'")), 5);
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'F'")), 21);
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'A'")), 1);
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'V'")),
              1); // empty value
    IMPOSTAZIONI.ANNO_CORRENTE = 2023;
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'C'")), 10);
    // Without a condition the whole table counts, whatever the year.
    EXPECT_EQ(CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), QString()), 21);
    // Written under its lock, in one transaction.
    EXPECT_EQ(SCRIVI_CON_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"), s("CLI_FOR = 'F'"),
                                     [&](int protocollo) {
                                         t->db().exec(
                                             s("INSERT INTO TB_SCHEDARIO (CODICE, CLI_FOR, "
                                               "PROTOCOLLO, DATA_MOVIMENTO) VALUES (10, 'F', :P, :D)"),
                                             {{s("P"), protocollo},
                                              {s("D"), QDateTime(QDate(2023, 2, 1), QTime(0, 0))}});
                                     }),
              21);
    EXPECT_EQ(t->db().scalar(s("SELECT PROTOCOLLO FROM TB_SCHEDARIO WHERE CODICE = 10")).toInt(), 21);
}

INSTANTIATE_TEST_SUITE_P(Backend, Codes, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

namespace
{

// A second program on the same database: connects, prints "pronto", waits for the signal file,
// then prints codes of TB_MARCA taken with FIND_CODICE as given.
int generaCodici(const QStringList &argomenti)
{
    const db::ConnectionParams p = testdb::connectionParams(testdb::backendNamed(argomenti.value(2)),
                                                            argomenti.value(3), db::kDefaultLockWaitSeconds);
    db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
    IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(p.backend);
    OPZIONI_GENERALI.FIND_CODICE = argomenti.value(6).toInt();
    std::printf("pronto\n");
    std::fflush(stdout);
    while (!QFile::exists(argomenti.value(5)))
        QThread::msleep(1);
    const int quanti = argomenti.value(4).toInt();
    for (int i = 0; i < quanti; ++i)
        std::printf("%d\n", GENERA_CODICE(QStringLiteral("TB_MARCA")));
    db::Database::closeAll();
    return 0;
}

// Another workstation saving invoices: connects, prints "pronto", waits for the signal file, then
// writes documents of one type, each with its code and number.
int numeraDocumenti(const QStringList &argomenti)
{
    const db::ConnectionParams p =
        testdb::connectionParams(testdb::backendNamed(argomenti.value(2)), argomenti.value(3), 30);
    db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
    IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(p.backend);
    IMPOSTAZIONI.ZUPCOD = 0;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.ANNO_CORRENTE = 2024;
    IMPOSTAZIONI.SENTIERO_LOG = argomenti.value(7);
    OPZIONI_GENERALI.FIND_CODICE = 1;
    std::printf("pronto\n");
    std::fflush(stdout);
    while (!QFile::exists(argomenti.value(5)))
        QThread::msleep(1);
    const int tipo = argomenti.value(6).toInt();
    try {
        for (int i = 0, quanti = argomenti.value(4).toInt(); i < quanti; ++i)
            SCRIVI_DOCUMENTO_NUMERATO(cliente(tipo), [&](int numero) {
                scriviFattura(GENERA_CODICE(QStringLiteral("TB_DOCUMENTI")), tipo, numero);
            });
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    db::Database::closeAll();
    return 0;
}

// A workstation saving a new row slowly: takes a code of TB_MARCA in its transaction (FIND_CODICE
// as given), inserts the row, prints the code, and commits only when the signal file appears.
int salvaAperto(const QStringList &argomenti)
{
    const db::ConnectionParams p = testdb::connectionParams(testdb::backendNamed(argomenti.value(2)),
                                                            argomenti.value(3), db::kDefaultLockWaitSeconds);
    db::Database &db = db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
    IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(p.backend);
    OPZIONI_GENERALI.FIND_CODICE = argomenti.value(5).toInt();
    db::Transaction tr(db);
    const int codice = GENERA_CODICE(QStringLiteral("TB_MARCA"));
    db.exec(QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (:C, 'sua')"),
            {{QStringLiteral("C"), codice}});
    std::printf("%d\n", codice);
    std::fflush(stdout);
    while (!QFile::exists(argomenti.value(4)))
        QThread::msleep(1);
    tr.commit();
    db::Database::closeAll();
    return 0;
}

} // namespace

const testmain::HelperProcess kSalvaAperto("--salva-aperto", salvaAperto);
const testmain::HelperProcess kGeneraCodici("--genera-codici", generaCodici);
const testmain::HelperProcess kNumeraDocumenti("--numera-documenti", numeraDocumenti);
