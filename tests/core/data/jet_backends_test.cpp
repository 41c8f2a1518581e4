// One set of Jet statements, run through the query routines, gives the same rows on SQLite,
// on MariaDB directly and on MariaDB through ODBC.

#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "support/test_main.h"
#include "support/testdb.h"

using namespace db;

namespace
{

// Maps each backend to the code that TIPO_DATABASE holds for it: SQLite 0, ODBC 1, MariaDB 2.
int dialectOf(Backend b)
{
    switch (b) {
    case Backend::SQLite:
        return 0;
    case Backend::ODBC:
        return 1;
    case Backend::MariaDB:
        return 2;
    }
    // Reached only by a value outside the enum, which then falls back to the SQLite code.
    return 0;
}

// Runs every test once per backend that testdb reports as available, each run on a new test
// database holding the same two tables and rows.
class JetBackendsTest : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        IMPOSTAZIONI = ZUP_Setting();
        // The settings are made to name the same backend as the test database, and the logs go to
        // its temporary folder.
        IMPOSTAZIONI.TIPO_DATABASE = dialectOf(GetParam());
        IMPOSTAZIONI.SENTIERO_LOG = t->tempDir();
        // CREATE TABLE is split across two SQL lines, so the statement is built from several
        // parts.
        exec({"CREATE TABLE TB_ART (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(60), PREZZO "
              "DOUBLE,",
              "DATA_INS DATETIME, ATTIVO SMALLINT, NUMERO VARCHAR(10), NOTE VARCHAR(60))"});
        exec({"CREATE TABLE TB_LISTINO (COD_ART INTEGER, PREZZO DOUBLE, ATTIVO SMALLINT)"});
        t->db().invalidateStructure();
        // The rows use Jet date literals in #month/day/year# form, with and without a time, plus
        // Null, a doubled apostrophe, and a NUMERO that is not a number ("abc").
        const char *rows[] = {
            "INSERT INTO TB_ART VALUES (1, 'Matematica 1', 10.5, #09/01/2024 10:00:00#, 1, '12', Null)",
            "INSERT INTO TB_ART VALUES (2, 'matematica 2', 20, #12/31/2024#, 0, '3', 'x')",
            "INSERT INTO TB_ART VALUES (3, 'Storia', 5.25, #01/15/2025#, 1, '100', Null)",
            "INSERT INTO TB_ART VALUES (4, 'Inglese', 7, #06/30/2023 23:59:59#, 0, 'abc', 'l''inglese')",
            "INSERT INTO TB_LISTINO VALUES (1, 11, 1)",
            "INSERT INTO TB_LISTINO VALUES (3, 6, 0)",
        };
        for (const char *r : rows)
            exec({r});
    }
    void TearDown() override { IMPOSTAZIONI = ZUP_Setting(); }

    void exec(std::initializer_list<const char *> lines)
    {
        Query q;
        for (const char *l : lines)
            q.SQL << QString::fromUtf8(l);
        EXEC_SQL(q);
    }

    // The first column of every row, joined by "|".
    QString column(std::initializer_list<const char *> lines)
    {
        Query q;
        for (const char *l : lines)
            q.SQL << QString::fromUtf8(l);
        // Values are read with AsString, which gives decimals with a comma, as in "5,25".
        OPEN_SQL(q);
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out.join(QLatin1Char('|'));
    }

    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(JetBackendsTest, SelectsGiveTheSameRows)
{
    EXPECT_EQ(
        column({"SELECT IIf(PREZZO > 8, \"caro\", \"economico\") AS FASCIA FROM TB_ART ORDER BY CODICE"}),
        QStringLiteral("caro|caro|economico|economico"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE DATA_INS >= #09/01/2024# AND DATA_INS < #01/01/2025# "
                      "ORDER BY CODICE"}),
              QStringLiteral("1|2"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART", "WHERE DATA_INS BETWEEN #01/01/2024# AND #12/31/2024#",
                      "ORDER BY CODICE"}),
              QStringLiteral("1|2"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART ORDER BY DATA_INS"}), QStringLiteral("4|1|2|3"));
    // "*" acts as the LIKE wildcard, and the match ignores case, so "MATE*" finds both "Matematica
    // 1" and "matematica 2".
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE DESCRIZIONE LIKE \"MATE*\" ORDER BY CODICE"}),
              QStringLiteral("1|2"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE DESCRIZIONE Like '*ia*' ORDER BY CODICE"}),
              QStringLiteral("3"));
    // "= null" finds the rows whose NOTE is Null, which are codes 1 and 3.
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE NOTE = null ORDER BY CODICE"}), QStringLiteral("1|3"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE DESCRIZIONE = 'storia'"}), QStringLiteral("3"));
    EXPECT_EQ(column({"SELECT Format(DATA_INS,'dd/mm/yyyy') AS D FROM TB_ART WHERE CODICE = 3"}),
              QStringLiteral("15/01/2025"));
    // Val makes the comparison numeric, so the maximum is 100 rather than the text maximum; "abc"
    // counts as 0.
    EXPECT_EQ(column({"SELECT Max(Val(NUMERO)) AS N FROM TB_ART"}), QStringLiteral("100"));
    // Ordered by price, 20 (code 2) comes before 10.5 (code 1).
    EXPECT_EQ(column({"SELECT TOP 2 CODICE FROM TB_ART ORDER BY PREZZO DESC"}), QStringLiteral("2|1"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE ATTIVO = True ORDER BY CODICE"}),
              QStringLiteral("1|3"));
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE ATTIVO = False ORDER BY CODICE"}),
              QStringLiteral("2|4"));
    EXPECT_EQ(column({"SELECT DESCRIZIONE & ' (' & NUMERO & ')' AS T FROM TB_ART WHERE CODICE = 3"}),
              QStringLiteral("Storia (100)"));
    EXPECT_EQ(column({"SELECT NOTE FROM TB_ART WHERE CODICE = 4"}), QStringLiteral("l'inglese"));
}

TEST_P(JetBackendsTest, UpdatesAndDeletesGiveTheSameTable)
{
    exec({"UPDATE TB_ART INNER JOIN TB_LISTINO ON TB_ART.CODICE = TB_LISTINO.COD_ART",
          "SET TB_ART.PREZZO = TB_LISTINO.PREZZO WHERE TB_LISTINO.ATTIVO = 1"});
    // Only code 1 takes the list price of 11; the list row for code 3 has ATTIVO 0, so its price
    // stays 5.25.
    EXPECT_EQ(column({"SELECT PREZZO FROM TB_ART ORDER BY CODICE"}), QStringLiteral("11|20|5,25|7"));
    // The Jet form "DELETE *" is accepted on every backend.
    exec({"DELETE * FROM TB_ART WHERE CODICE = 4"});
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART ORDER BY CODICE"}), QStringLiteral("1|2|3"));
    exec({"UPDATE TB_ART SET NOTE = Null WHERE CODICE = 2"});
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE NOTE = NULL ORDER BY CODICE"}),
              QStringLiteral("1|2|3"));
}

TEST_P(JetBackendsTest, SearchTextIsMatchedLiterally)
{
    int code = 10;
    // Codes 10 to 13 are inserted through parameters, each with a description holding a character
    // that is special in SQL or in LIKE.
    for (const char *text : {"a#b", "x\"y", "50%", "*"}) {
        Query q;
        q.SQL << QStringLiteral("INSERT INTO TB_ART (CODICE, DESCRIZIONE) VALUES (:C, :D)");
        q.SetParam(QStringLiteral("C"), code++);
        q.SetParam(QStringLiteral("D"), QString::fromUtf8(text));
        EXEC_SQL(q);
    }
    for (const char *text : {"l'inglese", "a#b", "x\"y", "50%", "*"}) {
        Query q;
        QString cond;
        // Each text must find exactly one row: "l'inglese" through NOTE on code 4, and the others
        // through DESCRIZIONE because their NOTE is Null; "*" and "%" are matched as plain
        // characters, not wildcards.
        COMPONI_CONDIZIONE_LIKE(q, QStringLiteral("COALESCE(NOTE, DESCRIZIONE)"), QString::fromUtf8(text),
                                QStringLiteral("AND"), false, cond);
        q.SQL << QStringLiteral("SELECT CODICE FROM TB_ART WHERE") << cond;
        OPEN_SQL(q);
        EXPECT_EQ(q.RecordCount(), 1) << text;
    }
    // Four rows from SetUp plus the four inserted give 8.
    EXPECT_EQ(column({"SELECT COUNT(*) FROM TB_ART"}), QStringLiteral("8"));
}

// Through the dialect rewrite of each backend, literals keep their text and Format and Val give
// the same values.
TEST_P(JetBackendsTest, LiteralsFormatAndValGiveTheSameValues)
{
    int code = 5;
    // Codes 5, 6 and 7 get these NUMERO texts; Val later turns them into -5, 3,7 and 12, since
    // spaces are skipped and the reading stops at "x".
    for (const char *numero : {"-5", "3.7", " 1 2x"}) {
        Query q;
        q.SQL << QStringLiteral("INSERT INTO TB_ART (CODICE, NUMERO, NOTE) VALUES (:C, :N, :T)");
        q.SetParam(QStringLiteral("C"), code++);
        q.SetParam(QStringLiteral("N"), QString::fromUtf8(numero));
        q.SetParam(QStringLiteral("T"), QStringLiteral("a#1\\b \"*\""));
        EXEC_SQL(q);
    }
    // A double-quoted string and a single-quoted one with a doubled apostrophe denote the same
    // text.
    EXPECT_EQ(column({"SELECT CODICE FROM TB_ART WHERE NOTE = \"l'inglese\" OR NOTE = 'l''inglese'"}),
              QStringLiteral("4"));
    // Inside a literal, "#" is not a date delimiter and a backslash is not an escape, so the three
    // notes stored through parameters match exactly.
    EXPECT_EQ(
        column(
            {"SELECT CODICE FROM TB_ART WHERE NOTE = 'a#1\\b \"*\"' AND NOTE LIKE '*\\b *' ORDER BY CODICE"}),
        QStringLiteral("5|6|7"));
    EXPECT_EQ(column({"SELECT Val(NUMERO) AS N FROM TB_ART WHERE CODICE >= 5 ORDER BY CODICE"}),
              QStringLiteral("-5|3,7|12"));
    // "#,##0.00" gives two decimals with a comma, and 10.5 becomes "10,50".
    EXPECT_EQ(column({"SELECT Format(PREZZO,\"#,##0.00\") AS P FROM TB_ART WHERE CODICE = 1"}),
              QStringLiteral("10,50"));
    EXPECT_EQ(column({"SELECT Format(DATA_INS,'hh:nn') AS H FROM TB_ART WHERE CODICE = 1"}),
              QStringLiteral("10:00"));
    EXPECT_EQ(column({"SELECT Format(DATA_INS,'dd/mm/yyyy hh:nn') AS H FROM TB_ART WHERE CODICE = 1"}),
              QStringLiteral("01/09/2024 10:00"));
}

// Each instance is named by BackendName, so a failure shows which backend it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, JetBackendsTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
