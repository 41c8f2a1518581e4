// The Jet adapters' rewrites, and Jet statements and functions on a real SQLite database.

#include "platform/db/jet.h"
#include "platform/db/jet_cases.h"
#include "support/testdb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// One adapter check: a name shown on failure, the Jet input and the exact expected text. The whole
// string is compared, so any blanks the adapter keeps or adds, such as the leading space of the
// union case, must appear in out.
struct Rewrite {
    const char *name;
    const char *in;
    const char *out;
};

TEST(JetSqliteAdapter, RewritesWhatSqliteCannotRead)
{
    // #03/07/2024# is read month first as 2024-03-07, but #31/12/2019# is read day first because
    // 31 cannot be a month. #1/1/11# gets the year 2011, and #02/30/2019# is no real date, so it
    // stays as written. =TRUE becomes <>0, so a migrated -1 also matches, and <>True becomes =0. +
    // turns into || only beside a text literal or a text IIf, so A + B stays an addition. An
    // operand holding operators is wrapped in parentheses, as in (Q*2).
    const Rewrite cases[] = {
        {"date", "WHERE D = #03/07/2024#", "WHERE D = '2024-03-07 00:00:00'"},
        {"date with time", "WHERE D < #12/31/2019 10:30:00#", "WHERE D < '2019-12-31 10:30:00'"},
        {"day first when the month cannot be one", "WHERE D = #31/12/2019#",
         "WHERE D = '2019-12-31 00:00:00'"},
        {"two-digit year, ISO date", "WHERE D IN (#1/1/11#, #2019-12-31#)",
         "WHERE D IN ('2011-01-01 00:00:00', '2019-12-31 00:00:00')"},
        {"not a date stays", "WHERE D = #02/30/2019#", "WHERE D = #02/30/2019#"},
        {"date inside a literal stays", "WHERE X = 'a#1/1/2019#b'", "WHERE X = 'a#1/1/2019#b'"},
        {"double-quoted literals", "WHERE A = \"l'x\" AND B = \"say \"\"hi\"\"\"",
         "WHERE A = 'l''x' AND B = 'say \"hi\"'"},
        {"like wildcards", "WHERE X LIKE '*ab?*' AND Y Like \"*l'a*\"",
         "WHERE X LIKE '%ab_%' AND Y Like '%l''a%'"},
        {"stars outside LIKE stay", "WHERE X = '*' AND Y LIKE :P", "WHERE X = '*' AND Y LIKE :P"},
        {"delete star", "DELETE * FROM TB_X WHERE A = 1", "DELETE FROM TB_X WHERE A = 1"},
        {"delete table star", "DELETE TB_X.* FROM TB_X", "DELETE FROM TB_X"},
        {"equals null", "WHERE A = null AND B<>NULL", "WHERE A IS null AND B IS NOT NULL"},
        {"set to null stays an assignment", "UPDATE T SET A = Null, B = 1 WHERE C = NULL",
         "UPDATE T SET A = Null, B = 1 WHERE C IS NULL"},
        {"booleans in comparisons", "WHERE R=TRUE AND S = False AND T<>True AND U = Yes",
         "WHERE R<>0 AND S = 0 AND T=0 AND U <> 0"},
        {"boolean assignment", "UPDATE T SET F = True, G = No", "UPDATE T SET F = 1, G = 0"},
        {"iif stays", "SELECT IIf(A=1,'x','y') FROM T", "SELECT IIf(A=1,'x','y') FROM T"},
        {"plus join with a literal", "SELECT A+' '+B, A + B FROM T", "SELECT A||' '||B, A + B FROM T"},
        {"plus join operand with operators", "SELECT Q*2 + 'x' AS Y FROM T",
         "SELECT (Q*2) || 'x' AS Y FROM T"},
        {"plus join with a text iif", "SELECT (RAGSOC + IIF(RAGSOC2<>NULL ,' ' + RAGSOC2,'')  ) AS RS FROM T",
         "SELECT (RAGSOC || IIF(RAGSOC2 IS NOT NULL ,' ' || RAGSOC2,'')  ) AS RS FROM T"},
        {"ampersand join", "SELECT A & B, A + 1 & 'x' FROM T", "SELECT A || B, (A + 1) || 'x' FROM T"},
        {"top", "SELECT TOP 5 A FROM T ORDER BY B DESC",
         "SELECT A FROM T ORDER BY B COLLATE NOCASE DESC LIMIT 5"},
        {"top in a subquery", "WHERE X IN (SELECT DISTINCT TOP 1 A FROM T)",
         "WHERE X IN (SELECT DISTINCT A FROM T LIMIT 1)"},
        {"update join",
         "UPDATE TB_IVA INNER JOIN TB_MOVIMENTO ON TB_IVA.VALORE = TB_MOVIMENTO.IVA \n"
         "SET TB_MOVIMENTO.CODICE_IVA = TB_IVA.CODICE\nWHERE TB_MOVIMENTO.CODICE_IVA Is Null ",
         "UPDATE TB_MOVIMENTO SET CODICE_IVA = TB_IVA.CODICE FROM TB_IVA WHERE "
         "(TB_IVA.VALORE = TB_MOVIMENTO.IVA) AND (TB_MOVIMENTO.CODICE_IVA Is Null)"},
        {"update with a qualified target", "UpDate TB_ARTICOLO SET TB_ARTICOLO.IVAINCLUSA=True",
         "UpDate TB_ARTICOLO SET IVAINCLUSA=1"},
        {"union of parenthesised selects", "(SELECT A FROM T) UNION (SELECT B FROM U) ORDER BY A",
         " SELECT A FROM T  UNION  SELECT B FROM U  ORDER BY A COLLATE NOCASE"},
        {"subquery parentheses stay", "SELECT * FROM T WHERE A IN (SELECT B FROM U)",
         "SELECT * FROM T WHERE A IN (SELECT B FROM U)"},
        {"isnull", "WHERE ((isnull(COD_ANAGRAFICA)) OR (X=0))",
         "WHERE ((((COD_ANAGRAFICA) IS NULL)) OR (X=0))"},
        {"left and right", "SELECT Left(A,3), Right (A,1) FROM T LEFT JOIN U ON T.K = U.K",
         "SELECT \"Left\"(A,3), \"Right\"(A,1) FROM T LEFT JOIN U ON T.K = U.K"},
        {"parameters", "WHERE A=:NAME AND B=(:OTHER) AND C = ? AND T = '10:30'",
         "WHERE A=:NAME AND B=(:OTHER) AND C = ? AND T = '10:30'"},
        {"brackets and layout stay", "SELECT  [TB X].[A B],\n  b  FROM [TB X]\nWHERE c = 'x''y'",
         "SELECT  [TB X].[A B],\n  b  FROM [TB X]\nWHERE c = 'x''y'"},
        {"unterminated literal", "WHERE A = 'abc", "WHERE A = 'abc"},
        {"text columns ignore case",
         "CREATE TABLE T (A TEXT(10), B INTEGER, C VARCHAR (5) NOT NULL, D MEMO, E TEXT COLLATE BINARY)",
         "CREATE TABLE T (A TEXT(10) COLLATE NOCASE, B INTEGER, C VARCHAR (5) COLLATE NOCASE NOT NULL, "
         "D MEMO COLLATE NOCASE, E TEXT COLLATE BINARY)"},
        {"added text column", "ALTER TABLE T ADD COLUMN A TEXT(1)",
         "ALTER TABLE T ADD COLUMN A TEXT(1) COLLATE NOCASE"},
    };
    // Every case runs even after one fails, since EXPECT_EQ does not stop the loop. TOP n moves to
    // a trailing LIMIT n while the ORDER BY term gains COLLATE NOCASE. Text columns in CREATE
    // TABLE and ADD COLUMN gain COLLATE NOCASE unless they already name a collation, as E TEXT
    // COLLATE BINARY shows.
    for (const Rewrite &c : cases)
        EXPECT_EQ(db::adaptToSqlite(QString::fromUtf8(c.in)).toStdString(), c.out) << c.name;
}

// The MariaDB adapter takes both raw Jet and statements that TRADUCI_SQL already rewrote. The
// cases named "dialect 1 ... stays" show that its DATE_FORMAT, Concat, is null and DELETE FROM are
// left as they are.
TEST(JetMariaDBAdapter, RewritesJetAndWhatTraduciSqlLeft)
{
    const Rewrite cases[] = {
        {"raw jet", "SELECT IIf(A=1,\"x\",'y') FROM [TB X]", "SELECT IF(A=1,'x','y') FROM `TB X`"},
        {"date", "WHERE D = #12/31/2019#", "WHERE D = '2019-12-31 00:00:00'"},
        {"dialect 1 date stays", "WHERE D = '2019-12-31'", "WHERE D = '2019-12-31'"},
        // a LIKE without ESCAPE gets one no text holds: the backslash stays a character
        {"like", "WHERE X LIKE '*a?' AND Y LIKE '%b%'",
         "WHERE X LIKE '%a_' ESCAPE CHAR(1) AND Y LIKE '%b%' ESCAPE CHAR(1)"},
        {"like with its own escape", "WHERE X LIKE :P ESCAPE '!' OR Y LIKE ?",
         "WHERE X LIKE :P ESCAPE '!' OR Y LIKE ? ESCAPE CHAR(1)"},
        {"stars TRADUCI_SQL turned into %", "SELECT %, Count(%), Sum(P%Q) FROM T WHERE X LIKE '%a%'",
         "SELECT *, Count(*), Sum(P*Q) FROM T WHERE X LIKE '%a%' ESCAPE CHAR(1)"},
        {"delete star", "DELETE * FROM T", "DELETE FROM T"},
        {"delete star of a LIKE line", "DELETE % FROM T WHERE X LIKE '%a'",
         "DELETE FROM T WHERE X LIKE '%a' ESCAPE CHAR(1)"},
        {"dialect 1 delete stays", "DELETE  FROM T", "DELETE  FROM T"},
        {"null", "WHERE A = null AND B <> Null", "WHERE A IS null AND B IS NOT Null"},
        {"dialect 1 null stays", "WHERE A  is null ", "WHERE A  is null "},
        {"val skips blanks and keeps signs and decimals", "SELECT Max(Val(N)) AS M",
         "SELECT Max(CAST(REPLACE(REPLACE(REPLACE(REPLACE(N,' ',''),CHAR(9),''),CHAR(10),''),CHAR(13),'') AS "
         "DOUBLE)) "
         "AS M"},
        {"val of a dialect 1 line", "SELECT Max( CAST(A AS UNSIGNED)), Val(B)",
         "SELECT Max( CAST(REPLACE(REPLACE(REPLACE(REPLACE(A,' ',''),CHAR(9),''),CHAR(10),''),CHAR(13),'') "
         "AS DOUBLE)), "
         "CAST(REPLACE(REPLACE(REPLACE(REPLACE(B,' ',''),CHAR(9),''),CHAR(10),''),CHAR(13),'') AS DOUBLE)"},
        {"format dates", "SELECT Format(D,'dd/mm/yyyy'), Format(D,\"yyyy\"), Format(D,'hh:nn')",
         "SELECT DATE_FORMAT(D,'%d/%m/%Y'), DATE_FORMAT(D,'%Y'), DATE_FORMAT(D,'%H:%i')"},
        {"dialect 1 date format stays", "SELECT DATE_FORMAT(D,'%d/%m/%Y' )AS X",
         "SELECT DATE_FORMAT(D,'%d/%m/%Y' )AS X"},
        {"format numbers", "SELECT Format(P,'#,##0.00'), Format(N,'0000')",
         "SELECT FORMAT(CAST(P AS DECIMAL(38,10)),2,'de_DE'), LPAD(REPLACE(FORMAT(CAST(N AS "
         "DECIMAL(38,10)),0,"
         "'de_DE'),'.',''),GREATEST(4,CHAR_LENGTH(REPLACE(FORMAT(CAST(N AS "
         "DECIMAL(38,10)),0,'de_DE'),'.',''))),'0')"},
        {"number mask TRADUCI_SQL took for a date", "ORDER BY DATE_FORMAT(T.NUM,'0000' ), T.CODICE",
         "ORDER BY LPAD(REPLACE(FORMAT(CAST(T.NUM AS "
         "DECIMAL(38,10)),0,'de_DE'),'.',''),GREATEST(4,CHAR_LENGTH("
         "REPLACE(FORMAT(CAST(T.NUM AS DECIMAL(38,10)),0,'de_DE'),'.',''))),'0'), T.CODICE"},
        {"plus join", "SELECT COGNOME + ' ' + NOME, A + B", "SELECT CONCAT(COGNOME , ' ' , NOME), A + B"},
        {"join inside iif", "SELECT IIf(D='',T, D+' '+T)", "SELECT IF(D='',T, CONCAT(D,' ',T))"},
        {"ampersand join", "SELECT A & B & 'x'", "SELECT CONCAT(A , B , 'x')"},
        {"dialect 1 concat stays", "SELECT  Concat( A , ' ' , B) AS N", "SELECT  Concat( A , ' ' , B) AS N"},
        {"top", "SELECT TOP 1 A FROM T ORDER BY B", "SELECT A FROM T ORDER BY B LIMIT 1"},
        {"functions", "SELECT Mid(A,2,3), Nz(A), Nz(A,0), Len(A), UCase(A), LCase(A), Int(A)",
         "SELECT SUBSTRING(A,2,3), IFNULL(A, ''), IFNULL(A,0), CHAR_LENGTH(A), UPPER(A), LOWER(A), FLOOR(A)"},
        {"conversions", "SELECT CStr(A), CDbl(A), CLng(A), Date(), Now(), isnull(A), Left(A,3), Year(D)",
         "SELECT CAST(A AS CHAR), CAST(A AS DOUBLE), CAST(A AS SIGNED), CURDATE(), Now(), isnull(A), "
         "Left(A,3), "
         "Year(D)"},
        {"booleans", "WHERE RESA=TRUE AND F = False", "WHERE RESA<>0 AND F = 0"},
        {"dialect 2 quotes", "WHERE A=\"x\" AND if(B=1,\"a\",\"b\")=\"a\"",
         "WHERE A='x' AND if(B=1,'a','b')='a'"},
        {"update join stays", "UPDATE A INNER JOIN B ON A.X = B.X SET A.Y = B.Y",
         "UPDATE A INNER JOIN B ON A.X = B.X SET A.Y = B.Y"},
        {"parameters", "WHERE A=:NAME AND B=(:OTHER) AND C = ? AND T = '10:30'",
         "WHERE A=:NAME AND B=(:OTHER) AND C = ? AND T = '10:30'"},
        {"tables get our collation",
         "CREATE TABLE T (A VARCHAR(10), B INT) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci",
         "CREATE TABLE T (A VARCHAR(10), B INT) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_nopad_as_ci"},
        {"a table without options too", "CREATE TABLE T (A TEXT)",
         "CREATE TABLE T (A TEXT) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_nopad_as_ci"},
        {"an added text column too", "ALTER TABLE T ADD COLUMN C VARCHAR(5) NOT NULL",
         "ALTER TABLE T ADD COLUMN C VARCHAR(5) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_nopad_as_ci "
         "NOT NULL"},
        {"jet arithmetic", "SELECT A / 2, A \\ 2, A Mod 2",
         "SELECT A * 1e0 / 2, (IF(ABS((A) - TRUNCATE((A), 0)) = 0.5 AND MOD(TRUNCATE((A), 0), 2) = 0, "
         "TRUNCATE((A), 0), "
         "ROUND(A)) DIV IF(ABS((2) - TRUNCATE((2), 0)) = 0.5 AND MOD(TRUNCATE((2), 0), 2) = 0, TRUNCATE((2), "
         "0), "
         "ROUND(2))), (MOD(IF(ABS((A) - TRUNCATE((A), 0)) = 0.5 AND MOD(TRUNCATE((A), 0), 2) = 0, "
         "TRUNCATE((A), 0), "
         "ROUND(A)), IF(ABS((2) - TRUNCATE((2), 0)) = 0.5 AND MOD(TRUNCATE((2), 0), 2) = 0, TRUNCATE((2), "
         "0), "
         "ROUND(2))))"},
        {"instr", "SELECT InStr(3, A, 'b'), InStr(A, 'b')", "SELECT LOCATE('b', A, 3), LOCATE('b', A)"},
    };
    for (const Rewrite &c : cases) {
        const QString out = db::adaptToMariaDB(QString::fromUtf8(c.in));
        EXPECT_EQ(out.toStdString(), c.out) << c.name;
        // Adapting the output again must change nothing. The adapter also receives text that is
        // already MariaDB SQL, so a statement that has been adapted once must come out of a second
        // pass the same.
        EXPECT_EQ(db::adaptToMariaDB(out).toStdString(), out.toStdString())
            << c.name << ": a second pass changes it";
    }
}

// A fresh archive file, with the Jet functions of every connection.
class JetSqlite : public ::testing::Test
{
  protected:
    // The fixture owns the TestDatabase through t, so each test's database is released when the
    // fixture is destroyed.
    void SetUp() override { t = std::make_unique<testdb::TestDatabase>(db::Backend::SQLite); }

    // Resets the shared tables; StatementsGiveTheirRows calls it before every case.
    void load() { jetcases::load(t->db()); }

    // Runs a Jet statement through the db layer; false when SQLite refuses it.
    bool run(QSqlQuery &q, const QString &jet, const QVariantMap &params = {})
    {
        // A refusal arrives as a DbError. Its message is kept in error for the assertion text, and
        // false is returned instead of failing here, so JetFunctions can also expect a refusal.
        try {
            db::runStatement(t->db(), q, jet, params);
            return true;
        } catch (const db::DbError &e) {
            error = e.message();
            return false;
        }
    }

    std::unique_ptr<testdb::TestDatabase> t;
    // Message of the last refused statement; a successful run leaves it unchanged.
    QString error;
};

// Runs every shared case, reloading first because exec statements, such as delete_star and the
// UPDATE cases, change rows that later cases read.
TEST_F(JetSqlite, StatementsGiveTheirRows)
{
    for (const jetcases::Case &c : jetcases::cases()) {
        SCOPED_TRACE(c.name);
        load();
        QSqlQuery q(t->db().sql());
        // The exec statement uses the same QSqlQuery. Running query afterwards replaces its
        // result, so only query's rows are read.
        if (*c.exec) {
            // On failure, the message shows the adapted SQL that SQLite received, together with
            // SQLite's error.
            ASSERT_TRUE(run(q, QString::fromUtf8(c.exec)))
                << db::adaptToSqlite(QString::fromUtf8(c.exec)).toStdString() << ": " << error.toStdString();
        }
        ASSERT_TRUE(run(q, QString::fromUtf8(c.query), c.params))
            << db::adaptToSqlite(QString::fromUtf8(c.query)).toStdString() << ": " << error.toStdString();
        // Rows are joined by newlines, so a mismatch prints both lists whole.
        EXPECT_EQ(jetcases::rowsOf(q).join(u'\n').toStdString(), c.rows.join(u'\n').toStdString());
    }
}

// Schema statements also go through run, so the adapter's COLLATE NOCASE reaches both the created
// column and the added one.
TEST_F(JetSqlite, TextColumnsCompareIgnoringCase)
{
    QSqlQuery q(t->db().sql());
    ASSERT_TRUE(run(q, QStringLiteral("CREATE TABLE TB_T (A VARCHAR(20))")));
    ASSERT_TRUE(run(q, QStringLiteral("ALTER TABLE TB_T ADD COLUMN B TEXT(20)")));
    ASSERT_TRUE(run(q, QStringLiteral("INSERT INTO TB_T VALUES ('Storia', 'Arte')")));
    // Both comparisons differ from the stored values only in case, so the row is found only if
    // both columns ignore case.
    ASSERT_TRUE(run(q, QStringLiteral("SELECT A FROM TB_T WHERE A = 'storia' AND B = 'ARTE'")));
    EXPECT_EQ(jetcases::rowsOf(q).join(u'|').toStdString(), "Storia");
}

TEST_F(JetSqlite, JetFunctions)
{
    // Val('-1.5e1x') reads the exponent and stops at x, giving -15. Format(0.5,'#.##') prints ',5'
    // because # drops the leading zero, and Format('12/A','0000') returns non-numeric text as it
    // is. DateSerial(2019,13,1) rolls month 13 into 2020-01-01, day 0 gives the previous month's
    // last day (2020-02-29), and year 19 means 2019. Int(-2.5) floors to -3 while CLng(-2.5) gives
    // -2. CInt(2.5) gives 2 and CInt(3.5) gives 4.
    const std::pair<const char *, const char *> cases[] = {
        {"Val(' 1 2abc')", "12"},
        {"Val('abc')", "0"},
        {"Val('-1.5e1x')", "-15"},
        {"Val('3.25')", "3.25"},
        {"Val(NULL)", "NULL"},
        {"Val(7)", "7"},
        {"Format('2019-03-07 10:05:09','dd/mm/yyyy hh:nn:ss')", "07/03/2019 10:05:09"},
        {"Format('2019-03-07 00:00:00','yyyymmdd')", "20190307"},
        {"Format('2019-03-07','d/m/yy')", "7/3/19"},
        {"Format('2019-03-07 10:05:00','hh:mm')", "10:05"},
        {"Format(1234567.891,'#,##0.00')", "1.234.567,89"},
        {"Format(-2.675,'0.00')", "-2,68"},
        {"Format(2.5,'0')", "3"},
        {"Format(5,'0000')", "0005"},
        {"Format(0.5,'#.##')", ",5"},
        {"Format(-0.001,'0.00')", "0,00"},
        {"Format('12','0000')", "0012"},
        {"Format('12/A','0000')", "12/A"},
        {"Format(NULL,'0.00')", "NULL"},
        {"Mid('abcdef',2,3)", "bcd"},
        {"Mid('abcdef',4)", "def"},
        {"Mid('abc',5,2)", ""},
        {"Left('abcdef',2)", "ab"},
        {"Right('abcdef',2)", "ef"},
        {"Len('àbc')", "3"},
        {"Nz(NULL,'x')", "x"},
        {"Nz(NULL)", ""},
        {"Nz(5,0)", "5"},
        {"Year('2019-03-07 10:00:00')", "2019"},
        {"Month('2019-03-07 10:00:00')", "3"},
        {"Day('2019-03-07')", "7"},
        {"Year('abc')", "NULL"},
        {"UCase('àb')", "ÀB"},
        {"LCase('ÀB')", "àb"},
        {"Int(-2.5)", "-3"},
        {"Int(2.7)", "2"},
        {"CInt(2.5)", "2"},
        {"CInt(3.5)", "4"},
        {"CLng(-2.5)", "-2"},
        {"CDbl('1.5')", "1.5"},
        {"CStr(12.0)", "12"},
        {"DateSerial(2019,13,1)", "2020-01-01 00:00:00"},
        {"DateSerial(2020,3,0)", "2020-02-29 00:00:00"},
        {"DateSerial(19,1,1)", "2019-01-01 00:00:00"},
        {"InStr('Abcb','B')", "2"},
        {"InStr(3,'Abcb','b')", "4"},
        {"InStr('abc','z')", "0"},
        {"IIf(isnull(NULL),'y','n')", "y"},
    };
    // Each expression runs as a SELECT with no table, and its first column is formatted by cell().
    // Val(7) and CStr(12.0) therefore show as "7" and "12" whichever numeric or text type comes
    // back.
    for (const auto &[expression, expected] : cases) {
        QSqlQuery q(t->db().sql());
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(expression);
        // A refused statement and a result with no row both fail here, and the message names the
        // expression.
        ASSERT_TRUE(run(q, sql) && q.next()) << expression << ": " << error.toStdString();
        EXPECT_EQ(jetcases::cell(q.value(0)).toStdString(), expected) << expression;
    }

    // Date() and Now() depend on the clock, so only their shape is checked: Date() at midnight,
    // Now() to the second.
    QSqlQuery q(t->db().sql());
    ASSERT_TRUE(run(q, QStringLiteral("SELECT Date(), Now()")) && q.next());
    EXPECT_TRUE(q.value(0).toString().contains(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d 00:00:00$"))));
    EXPECT_TRUE(q.value(1).toString().contains(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))));

    // These must be refused rather than give Null: a Mid start of 0, a negative Left length and
    // CInt of non-numeric text. q is reused, since each run replaces its statement.
    for (const char *refused : {"Mid('abc',0)", "Left('abc',-1)", "CInt('abc')"})
        EXPECT_FALSE(run(q, QStringLiteral("SELECT ") + QLatin1String(refused))) << refused;
}

// Columns stay declared COLLATE NOCASE: the standard sqlite3 program reads the archive with its
// own NOCASE, while our connections compare as the other backends do.
TEST_F(JetSqlite, TheStandardProgramStillReadsTheArchive)
{
    load();
    t->db().exec(QStringLiteral("CREATE INDEX IX_TESTO ON TB_TESTI (TESTO)"));
    t->db().rebuildTextIndexes();
    QSqlQuery q(t->db().sql());
    // Our connection ignores case but not accents. 'così' finds 1 and 14 (COSÌ) but not 2 (cosi),
    // and 'ERBA' finds 7 (erba) but not 6 (Èrba), giving 1|7|14.
    ASSERT_TRUE(
        run(q, QStringLiteral(
                   "SELECT CODICE FROM TB_TESTI WHERE TESTO = 'così' OR TESTO = 'ERBA' ORDER BY CODICE")));
    EXPECT_EQ(jetcases::rowsOf(q).join(u'|').toStdString(), "1|7|14");
    // Releases the query's result before another process opens the file.
    q.finish();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Without the program, only the in-process check above has run, and the rest is skipped.
    if (program.isEmpty())
        GTEST_SKIP() << "no sqlite3 program";
    QProcess p;
    // Read-only, so the outside program cannot change the archive. Rows 1, 10 and 12 hold an
    // accent, an emoji and a backslash, and each must come back exactly as stored.
    p.start(program,
            {QStringLiteral("-readonly"), t->location(),
             QStringLiteral("SELECT TESTO FROM TB_TESTI WHERE CODICE IN (1, 10, 12) ORDER BY CODICE;")});
    // Waits at most 30 seconds for the program to end.
    ASSERT_TRUE(p.waitForFinished(30000));
    // trimmed drops the final newline the program prints after the last row.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString(), "così\n😀\na\\b");
}

// An archive whose text index was built by another program's NOCASE, or by a tool that rebuilt it
// keeping our application id, or under another version of the text order: our open rebuilds it,
// so that look-ups through the index find every row under our collation, and records the version.
TEST(JetSqliteArchive, TextIndexesBuiltUnderAnotherOrderAreRebuiltAtOpen)
{
    // Words that match one another by case or accent, plus two that differ in one punctuation
    // character. Each must be found through the index after our open.
    const QStringList words = {QStringLiteral("così"),  QStringLiteral("Cosa"),   QStringLiteral("città"),
                               QStringLiteral("CITTA"), QStringLiteral("è"),      QStringLiteral("E"),
                               QStringLiteral("zebra"), QStringLiteral("Àncora"), QStringLiteral("ancora"),
                               QStringLiteral("A_B"),   QStringLiteral("A.B")};
    // Each case writes these two values into the file before our open. The last two cases already
    // carry the application id that our open is expected to record.
    const struct {
        const char *caso;
        int applicationId;
        int userVersion;
    } casi[] = {
        {"another program", 0, 0},
        {"rebuilt by a tool keeping the application id", 0x5A555031, 0},
        {"another version of the text order", 0x5A555031, 12345},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // Each case gets its own temporary directory, removed at the end of the iteration, so no
        // file outlives its case.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("estraneo.db"));
        {
            // A bare QSQLITE connection outside the db layer, so the NOCASE of the column and of
            // its index comes from SQLite itself.
            QSqlDatabase plain =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ESTRANEO"));
            plain.setDatabaseName(file);
            ASSERT_TRUE(plain.open());
            QSqlQuery q(plain);
            ASSERT_TRUE(q.exec(
                QStringLiteral("CREATE TABLE T (CODICE INTEGER PRIMARY KEY, TESTO TEXT COLLATE NOCASE)")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX IX_T ON T (TESTO)")));
            // Row i holds words[i], so a look-up for that word must return CODICE i.
            for (int i = 0; i < words.size(); ++i) {
                q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?)"));
                q.addBindValue(i);
                q.addBindValue(words[i]);
                ASSERT_TRUE(q.exec());
            }
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(c.applicationId)));
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(c.userVersion)));
            // finish and close end every statement on the file before our own open.
            q.finish();
            plain.close();
        }
        // The QSqlDatabase and QSqlQuery handles ended with the block above, so the connection is
        // removed while no handle to it exists, as Qt requires.
        QSqlDatabase::removeDatabase(QStringLiteral("ESTRANEO"));

        db::ConnectionParams p;
        p.file = file;
        // The open through the db layer is what must rebuild IX_T. The connection is named so that
        // close can end it.
        db::Database &d = db::Database::open(QStringLiteral("NOSTRO"), p);
        // The rebuilt index must pass SQLite's own integrity check.
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString(), "ok");
        for (int i = 0; i < words.size(); ++i) {
            QSqlQuery q(d.sql());
            // INDEXED BY makes SQLite use IX_T, so a stale index would miss rows. The word's own
            // row must be among the results, though other rows that compare equal may also appear.
            q.prepare(QStringLiteral("SELECT CODICE FROM T INDEXED BY IX_T WHERE TESTO = ?"));
            q.addBindValue(words[i]);
            ASSERT_TRUE(q.exec());
            QStringList found;
            while (q.next())
                found << q.value(0).toString();
            EXPECT_TRUE(found.contains(QString::number(i))) << words[i].toStdString();
        }
        // The open records the application id, even over a file that had none.
        EXPECT_EQ(d.scalar(QStringLiteral("PRAGMA application_id")).toInt(), 0x5A555031);
        // The recorded version must differ both from 0 and from the 12345 written by the other
        // order.
        const int recorded = d.scalar(QStringLiteral("PRAGMA user_version")).toInt();
        EXPECT_NE(recorded, 0);
        EXPECT_NE(recorded, 12345);
        // Closed before the next case, which reuses the name NOSTRO.
        db::Database::close(QStringLiteral("NOSTRO"));
    }
    // The version string of the text order starts with "ICU ".
    EXPECT_TRUE(db::textOrderVersion().startsWith(QStringLiteral("ICU ")))
        << db::textOrderVersion().toStdString();
}

// registerJetFunctions must return false both for a connection that was added but never opened and
// for a default QSqlDatabase with no driver.
TEST(JetFunctions, RefuseAConnectionThatIsNotAnOpenSqliteOne)
{
    {
        QSqlDatabase closed =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("jet_closed"));
        EXPECT_FALSE(db::registerJetFunctions(closed));
        QSqlDatabase none;
        EXPECT_FALSE(db::registerJetFunctions(none));
    }
    // Removed only after the block's handles are gone, as Qt requires.
    QSqlDatabase::removeDatabase(QStringLiteral("jet_closed"));
}

} // namespace

#include "support/test_main.h"
