// Running statements: Q_SELEZIONE, OPEN_SQL, EXEC_SQL(_CON_ERRORE), temporary queries, the
// test-query window, and the bound LIKE conditions on every backend.

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"

#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"
#include "support/text.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Fixed clock shared by every test; NOME_FILE_LOG derives the log file name from it, which is how
// righeLog finds the file a test wrote.
const QDateTime kOra(QDate(2024, 3, 7), QTime(10, 0));

// Settings, log folder and clock of one test; restored afterwards.
class SqlEnv
{
  public:
    // The whole settings record is copied before any field changes, so the destructor can restore
    // every field, including those a test changes itself.
    SqlEnv() : m_salvate(IMPOSTAZIONI)
    {
        IMPOSTAZIONI.TIPO_DATABASE = 0;
        IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 0;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("mario");
        // Logs go to a temporary folder that is deleted with this object, so each test starts with
        // no log file.
        IMPOSTAZIONI.SENTIERO_LOG = m_log.path();
        testservizi::FERMA_OROLOGIO(kOra);
    }
    ~SqlEnv()
    {
        // The clock is released before the settings are restored, undoing the constructor in
        // reverse order.
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTAZIONI = m_salvate;
    }

    // The lines of a log file of this test (empty when it was not written).
    static QStringList righeLog(const QString &estensione)
    {
        QFile f(NOME_FILE_LOG(estensione, kOra));
        // A log that was never written cannot be opened and gives an empty list, which is how the
        // tests assert that nothing was logged.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Log lines end in CRLF; splitting on it and dropping empty parts leaves exactly one entry
        // per logged line.
        return QString::fromUtf8(f.readAll()).split(s("\r\n"), Qt::SkipEmptyParts);
    }

  private:
    ZUP_Setting m_salvate;
    QTemporaryDir m_log;
};

// Members are built in declaration order, so the settings are in place before the database opens
// and are restored only after it closes.
class SqlQuery : public ::testing::Test
{
  protected:
    SqlQuery()
    {
        // DESCR compares without regard to case (COLLATE NOCASE) in the SQLite tables these tests
        // create.
        base.db().exec(s("CREATE TABLE TB_T (CODICE INTEGER PRIMARY KEY, DESCR TEXT COLLATE NOCASE)"));
        base.db().exec(s("CREATE TABLE TB_VUOTA (CODICE INTEGER PRIMARY KEY)"));
        base.db().exec(s("INSERT INTO TB_T (CODICE, DESCR) VALUES (1, 'uno'), (2, 'due')"));
    }

    SqlEnv env;
    testdb::TestDatabase base;
    db::Query q{s("ARCHIVIO_DATI")};
};

TEST_F(SqlQuery, QSelezioneFindsRowsWithBoundValues)
{
    q.SetName(s("Q_PROVA"));
    // Q_SELEZIONE builds "SELECT * " and "FROM table", adding " WHERE " and the condition when one
    // is given, and returns true only when the query finds at least one row.
    EXPECT_TRUE(Q_SELEZIONE(q, s("TB_T"), QString()));
    EXPECT_EQ(q.SQL, (QStringList{s("SELECT * "), s("FROM TB_T")}));

    // An open query is closed and reused; parameters set by the caller stay bound.
    q.SetParam(s("COD"), 2);
    EXPECT_TRUE(Q_SELEZIONE(q, s("TB_T"), s("CODICE = :COD")));
    EXPECT_EQ(q.SQL, (QStringList{s("SELECT * "), s("FROM TB_T WHERE CODICE = :COD")}));
    EXPECT_EQ(q.FieldByName(s("DESCR")).AsString(), s("due"));
    q.SetParam(s("COD"), 9);
    // No matching row gives false, and the empty log afterwards shows that an empty result is not
    // logged as an error.
    EXPECT_FALSE(Q_SELEZIONE(q, s("TB_T"), s("CODICE = :COD")));
    EXPECT_TRUE(SqlEnv::righeLog(s(".log")).isEmpty());
}

TEST_F(SqlQuery, QSelezioneFailsQuietlyAndLogsOnlyErrors)
{
    EXPECT_FALSE(Q_SELEZIONE(q, s("TB_VUOTA"), QString()));
    EXPECT_TRUE(SqlEnv::righeLog(s(".log")).isEmpty()) << "an empty table is no error";

    // A failing statement is logged one line per SQL line, each ending with the current user and
    // that line.
    EXPECT_FALSE(Q_SELEZIONE(q, s("TB_MANCANTE"), s("CODICE = 1")));
    const QStringList log = SqlEnv::righeLog(s(".log"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].endsWith(s("mario - SELECT * "))) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(s("mario - FROM TB_MANCANTE WHERE CODICE = 1"))) << log[1].toStdString();
}

TEST_F(SqlQuery, OpenSqlTracesAdminAndKeepsTheCursorTidy)
{
    q.SetName(s("Q_PROVA"));
    q.SQL << s("SELECT * FROM TB_T");
    Qt::CursorShape durante = Qt::ArrowCursor;
    // The BeforeOpen hook records the override cursor at the moment of opening, to prove the
    // hourglass is shown during the open.
    q.BeforeOpen = [&](db::DataSet &) {
        durante = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    };
    OPEN_SQL(q);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(durante, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The .adm trace is written only when the current user is "Admin", not for "mario".
    EXPECT_TRUE(SqlEnv::righeLog(s(".adm")).isEmpty()) << "only admin is traced";

    IMPOSTAZIONI.UTENTE_CORRENTE = s("Admin");
    // Close first: the query is still open from the previous call.
    q.Close();
    OPEN_SQL(q);
    const QStringList adm = SqlEnv::righeLog(s(".adm"));
    ASSERT_EQ(adm.size(), 1);
    EXPECT_TRUE(adm[0].endsWith(s(" [U_COMUNE_DB].OPEN_SQL Q_PROVA"))) << adm[0].toStdString();

    // A failed open raises and leaves no hourglass behind.
    db::Query mancante;
    mancante.SQL << s("SELECT * FROM TB_MANCANTE");
    EXPECT_THROW(OPEN_SQL(mancante), db::DbError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // An hourglass set by the caller stays the caller's.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    q.Close();
    OPEN_SQL(q);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SqlQuery, ExecSql)
{
    q.SQL << s("INSERT INTO TB_T (CODICE, DESCR)") << s("VALUES (3, 'tre')");
    // EXEC_SQL returns a number; this only checks that it is not negative, then runs the same
    // insert again to get a duplicate-key DbError.
    EXPECT_GE(EXEC_SQL(q), 0.0);
    EXPECT_EQ(base.db().scalar(s("SELECT COUNT(*) FROM TB_T")).toInt(), 3);
    EXPECT_THROW(EXEC_SQL(q), db::DbError) << "duplicate key";
}

TEST_F(SqlQuery, ExecSqlConErrore)
{
    R_ERRORE errore;
    q.SQL << s("UPDATE TB_MANCANTE SET A = 1");
    // With raising off, the failure is reported only in the R_ERRORE record: ESEGUITO false, class
    // "EDBEngineError" and a message.
    EXEC_SQL_CON_ERRORE(q, false, errore);
    EXPECT_FALSE(errore.ESEGUITO);
    EXPECT_EQ(errore.CLASSE_ERRORE, s("EDBEngineError"));
    EXPECT_FALSE(errore.MESSAGGIO_ERRORE.isEmpty());

    EXPECT_THROW(EXEC_SQL_CON_ERRORE(q, true, errore), db::DbError);
    EXPECT_FALSE(errore.ESEGUITO);
    EXPECT_TRUE(errore.CLASSE_ERRORE.isEmpty()) << "the record is cleared before every statement";

    for (bool solleva : {false, true}) {
        // Pre-filled with junk to show that a successful run clears class and message and sets
        // ESEGUITO, whether or not raising is on.
        errore = R_ERRORE{s("x"), s("y"), false};
        q.SQL = QStringList{s("UPDATE TB_T SET DESCR = 'x' WHERE CODICE = 1")};
        EXEC_SQL_CON_ERRORE(q, solleva, errore);
        EXPECT_TRUE(errore.ESEGUITO);
        EXPECT_TRUE(errore.CLASSE_ERRORE.isEmpty());
        EXPECT_TRUE(errore.MESSAGGIO_ERRORE.isEmpty());
    }
}

TEST_F(SqlQuery, QueryTempo)
{
    db::Query *t = CREA_QUERY_TEMPO(s("ARCHIVIO_DATI"), true);
    // Temporary query names follow the pattern Q_QUERYTEMPO_0 plus three digits; the second
    // argument sets RequestLive.
    EXPECT_TRUE(QRegularExpression(s("^Q_QUERYTEMPO_0\\d{3}$")).match(t->Name()).hasMatch())
        << t->Name().toStdString();
    EXPECT_EQ(t->DatabaseName(), s("ARCHIVIO_DATI"));
    EXPECT_TRUE(t->RequestLive);
    db::Query *altra = CREA_QUERY_TEMPO(s("ALTRO"), false);
    EXPECT_FALSE(altra->RequestLive);
    LIBERA_QUERY_TEMPO(altra);

    bool chiusa = false;
    t->AfterClose = [&](db::DataSet &) { chiusa = true; };
    EXPECT_TRUE(Q_SELEZIONE(*t, s("TB_T"), QString()));
    // The QPointer goes null when the query object is deleted, proving LIBERA_QUERY_TEMPO closes
    // it (AfterClose runs) and frees it; a null pointer also returns true.
    QPointer<db::Query> guardia(t);
    EXPECT_TRUE(LIBERA_QUERY_TEMPO(t));
    EXPECT_TRUE(chiusa);
    EXPECT_TRUE(guardia.isNull());
    EXPECT_TRUE(LIBERA_QUERY_TEMPO(nullptr));
}

// Closes every test-query window as it appears and keeps what it showed.
class OsservaTestQuery
{
  public:
    // What one test-query window showed: title, memo text, label text, size, and the row count of
    // TB_T read while it was open.
    struct Finestra {
        QString titolo, testo, nome;
        QSize dimensione;
        int righeInTabella;
    };
    QList<Finestra> finestre;

    // The callback is run for each modal widget; it records and claims only windows named
    // "Test_Query" and returns false for all others.
    explicit OsservaTestQuery(db::Database &db)
        : m_finestre([this, &db](QWidget *w) {
              if (w->objectName() != s("Test_Query"))
                  return false;
              finestre.append({w->windowTitle(), w->findChild<QPlainTextEdit *>(s("Memo_T1"))->toPlainText(),
                               w->findChild<QLabel *>(s("Panello_T1"))->text(), w->size(),
                               db.scalar(s("SELECT COUNT(*) FROM TB_T")).toInt()});
              return true;
          })
    {
    }

  private:
    // Declared after finestre, so it is destroyed first and the callback cannot append to a list
    // already destroyed.
    FinestreModali m_finestre;
};

// Dialect 1 with the window on: each of the four statements shows its rewritten text, joined by
// newlines, before it executes.
TEST_F(SqlQuery, TestQueryWindowShowsEachRewrittenStatementBeforeItRuns)
{
    IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 1;
    IMPOSTAZIONI.TIPO_DATABASE = 1;
    OsservaTestQuery osserva(base.db());
    q.SetName(s("Q_PROVA"));

    q.SQL = QStringList{s("INSERT INTO TB_T (CODICE, DESCR)"), s("VALUES (3, \"tre\")")};
    EXEC_SQL(q);
    q.SQL = QStringList{s("SELECT * FROM TB_T"), s("WHERE DESCR LIKE \"*r*\"")};
    OPEN_SQL(q);
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(Q_SELEZIONE(q, s("TB_T"), s("DESCR = \"uno\"")));
    R_ERRORE errore;
    q.SQL = QStringList{s("DELETE * FROM TB_T")};
    EXEC_SQL_CON_ERRORE(q, false, errore);
    EXPECT_TRUE(errore.ESEGUITO);

    const QStringList attesi{s("INSERT INTO TB_T (CODICE, DESCR)\nVALUES (3, 'tre')"),
                             s("SELECT * FROM TB_T\nWHERE DESCR LIKE '%r%'"),
                             s("SELECT * \nFROM TB_T WHERE DESCR = 'uno'"), s("DELETE   FROM TB_T")};
    // TB_T holds 2 rows before the insert and 3 before each later statement, so the insert ran
    // only after its window closed.
    const int righePrima[] = {2, 3, 3, 3};
    ASSERT_EQ(osserva.finestre.size(), attesi.size());
    for (int i = 0; i < attesi.size(); ++i) {
        const auto &f = osserva.finestre[i];
        EXPECT_EQ(f.testo, attesi[i]);
        EXPECT_EQ(f.titolo, s("Test Query "));
        EXPECT_EQ(f.nome, s("Q_PROVA"));
        EXPECT_EQ(f.dimensione, QSize(400, 200));
        EXPECT_EQ(f.righeInTabella, righePrima[i]) << "the statement runs after the window closes";
    }
    // The rewritten "DELETE   FROM TB_T" really ran and emptied the table.
    EXPECT_EQ(base.db().scalar(s("SELECT COUNT(*) FROM TB_T")).toInt(), 0);
}

// Each backend with the dialect that goes with it.
class SqlOnBackend : public ::testing::TestWithParam<db::Backend>
{
};

// Maps each backend to its dialect number; the return after the switch covers values outside the
// enum.
int dialettoDi(db::Backend b)
{
    switch (b) {
    case db::Backend::SQLite:
        return 0;
    case db::Backend::ODBC:
        return 1;
    case db::Backend::MariaDB:
        return 2;
    }
    return 0;
}

TEST_P(SqlOnBackend, TypedWildcardsAndQuotesMatchLiterally)
{
    SqlEnv env;
    IMPOSTAZIONI.TIPO_DATABASE = dialettoDi(GetParam());
    testdb::TestDatabase base(GetParam());
    // SQLite needs NOCASE for case-insensitive LIKE on DESCR; the other backends use a plain
    // VARCHAR column.
    base.db().exec(GetParam() == db::Backend::SQLite
                       ? s("CREATE TABLE TB_PAROLE (CODICE INTEGER PRIMARY KEY, DESCR TEXT COLLATE NOCASE)")
                       : s("CREATE TABLE TB_PAROLE (CODICE INTEGER PRIMARY KEY, DESCR VARCHAR(50))"));
    // Rows come in pairs with a near miss (l'arte/larte, a#b/a1b, 50%/500 and so on), so any
    // character taken as a wildcard would also match its neighbour.
    const QStringList righe{s("l'arte"),
                            s("larte"),
                            s("a#b"),
                            s("a1b"),
                            s("x\"y"),
                            s("xy"),
                            s("50%"),
                            s("500"),
                            s("*"),
                            s("a_b"),
                            s("axb"),
                            s("a!b"),
                            s("Arte del Novecento"),
                            s("C:\\A"),
                            s("C:A")};
    for (int i = 0; i < righe.size(); ++i)
        base.db().exec(s("INSERT INTO TB_PAROLE (CODICE, DESCR) VALUES (:C, :D)"),
                       {{s("C"), i}, {s("D"), righe[i]}});

    const struct {
        const char *testo, *connettore;
        QStringList trovate;
    } casi[] = {
        {"l'arte", "AND", {s("l'arte")}},
        {"a#b", "AND", {s("a#b")}},
        {"x\"y", "AND", {s("x\"y")}},
        {"50%", "AND", {s("50%")}},
        {"*", "AND", {s("*")}},
        {"a_b", "AND", {s("a_b")}},
        {"a!b", "AND", {s("a!b")}},
        {"C:\\A", "AND", {s("C:\\A")}},
        {"ARTE novecento", "AND", {s("Arte del Novecento")}},
        {"a#b 50%", "OR", {s("a#b"), s("50%")}},
    };
    for (const auto &c : casi) {
        // A fresh temporary query per case, freed after use; when Q_SELEZIONE finds no row,
        // trovate stays empty.
        db::Query *t = CREA_QUERY_TEMPO(s("ARCHIVIO_DATI"), false);
        QString condizione;
        COMPONI_CONDIZIONE_LIKE(*t, s("DESCR"), s(c.testo), s(c.connettore), false, condizione);
        QStringList trovate;
        if (Q_SELEZIONE(*t, s("TB_PAROLE"), condizione))
            for (t->First(); !t->Eof(); t->Next())
                trovate << t->FieldByName(s("DESCR")).AsString();
        LIBERA_QUERY_TEMPO(t);
        EXPECT_EQ(trovate, c.trovate) << c.testo;
    }
    EXPECT_TRUE(SqlEnv::righeLog(s(".log")).isEmpty());

    // Two blanks give an empty word, which matches every row.
    db::Query *t = CREA_QUERY_TEMPO(s("ARCHIVIO_DATI"), false);
    QString condizione;
    // "arte" followed by two blanks splits into "arte" and empty words; under OR, the %% of an
    // empty word matches every row.
    COMPONI_CONDIZIONE_LIKE(*t, s("DESCR"), s("arte  "), s("OR"), false, condizione);
    ASSERT_TRUE(Q_SELEZIONE(*t, s("TB_PAROLE"), condizione));
    EXPECT_EQ(t->RecordCount(), righe.size());
    LIBERA_QUERY_TEMPO(t);
}

// Date literals and the date and Boolean builders select the same rows everywhere.
TEST_P(SqlOnBackend, DateAndBooleanFormsCompareAsValues)
{
    SqlEnv env;
    IMPOSTAZIONI.TIPO_DATABASE = dialettoDi(GetParam());
    testdb::TestDatabase base(GetParam());
    base.db().exec(s("CREATE TABLE TB_D (CODICE INTEGER PRIMARY KEY, D DATETIME, F TINYINT)"));
    base.db().exec(s("INSERT INTO TB_D (CODICE, D, F) VALUES (1, '2019-12-31 00:00:00', 1), "
                     "(2, '2020-01-05 00:00:00', 0), (3, '2019-02-01 00:00:00', 1)"));

    QString data, condizione, intervallo, vero;
    // Input is month/day/year: 31 December 2019, row 1's date.
    FORMATTA_DATA_SQL(s("12/31/2019"), data);
    FORMATTA_CONDIZIONE_DATA_SQL(s("D"), RECORD_DATA_GMA{31, 12, 2019}, true, condizione);
    FORMATTA_INTERVALLO_DATE_SQL(s("D"), RECORD_DATA_GMA{1, 1, 2019}, RECORD_DATA_GMA{31, 12, 2019},
                                 intervallo);
    FORMATTA_BOOLEANO_SQL(s("TRUE"), vero);
    QList<std::pair<QString, QList<int>>> casi{
        {s("D = ") + data, {1}},
        {condizione, {1}},
        {intervallo, {1, 3}},
        {s("F = ") + vero + s(" AND D < ") + data, {3}},
        {s("D = #12/31/2019#"), {1}},
        {s("D between #2/1/2019# and #12/31/2019#"), {1, 3}},
        {s("D > #1/5/2020# OR D < #2/2/2019#"), {3}},
    };
    for (const auto &[testo, attesi] : casi) {
        db::Query q;
        // ORDER BY CODICE makes the order of the found codes fixed, so whole lists can be
        // compared.
        q.SQL << s("SELECT CODICE FROM TB_D") << s("WHERE ") + testo << s("ORDER BY CODICE");
        OPEN_SQL(q);
        QList<int> trovati;
        for (q.First(); !q.Eof(); q.Next())
            trovati << q.FieldByName(s("CODICE")).AsInteger();
        EXPECT_EQ(trovati, attesi) << testo.toStdString();
    }
}

// One instance per backend listed by testdb::availableBackends(), named after the backend.
INSTANTIATE_TEST_SUITE_P(Backends, SqlOnBackend, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
