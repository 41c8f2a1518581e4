// The dialect rewrite and the literal builders, as tables of cases per dialect.

#include "core/base/settings.h"
#include "core/data/sql_dialects.h"

#include "support/test_main.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

// Fixture for the dialect tests; the functions under test read the dialect from the global
// IMPOSTAZIONI.TIPO_DATABASE at call time, so SetUp saves it and TearDown puts it back, keeping a
// switched dialect from reaching later tests.
class SqlDialects : public ::testing::Test
{
  protected:
    void SetUp() override { salvato = IMPOSTAZIONI.TIPO_DATABASE; }
    void TearDown() override { IMPOSTAZIONI.TIPO_DATABASE = salvato; }
    // Sets the global dialect; call it before each rewrite or builder, since nothing caches the
    // previous value.
    static void dialetto(int d) { IMPOSTAZIONI.TIPO_DATABASE = d; }

  private:
    int salvato = 0;
};

// One case of a table: the dialect to set, the text given and the exact text expected, doubled
// blanks and moved spaces included.
struct Caso {
    int dialetto;
    const char *prima;
    const char *dopo;
};

TEST_F(SqlDialects, TraduciSqlRewritesEachLineForTheDialect)
{
    // A line holding every construct that dialect 1 rewrites (LIKE pattern, date literal, IIf, =
    // null, backslash); dialects 0 and 3 must return it byte for byte.
    const char *const jet =
        "SELECT * FROM T WHERE X LIKE \"*a*\" AND D = #12/31/2019# AND IIf(A,1,0) = null AND P = 'C:\\A'";
    const Caso casi[] = {
        // Dialect 0 (SQLite file) and unknown dialects leave every byte as written.
        {0, jet, jet},
        {3, jet, jet},
        // LIKE wildcards, whatever the quotes; the test of the keyword is case-sensitive.
        {1, "WHERE X LIKE '*ab*'", "WHERE X LIKE '%ab%'"},
        {1, "WHERE X LIKE \"*ab*\"", "WHERE X LIKE '%ab%'"},
        {1, "WHERE X like 'a*'", "WHERE X like 'a%'"},
        {1, "WHERE X Like 'a*'", "WHERE X Like 'a%'"},
        {1, "WHERE X LiKe 'a*'", "WHERE X LiKe 'a*'"},
        // ... but only inside the pattern that follows LIKE.
        {1, "SELECT *, Count(*) FROM T WHERE X LIKE '*a' AND Y = '*'",
         "SELECT *, Count(*) FROM T WHERE X LIKE '%a' AND Y = '*'"},
        {1, "SELECT * FROM T", "SELECT * FROM T"},
        // One iif per spelling step: two written alike keep the second.
        {1, "SELECT iif(A,1,0), iif(B,1,0) FROM T", "SELECT if(A,1,0), iif(B,1,0) FROM T"},
        {1, "SELECT IIf(A,1,0), IIF(B,1,0), iif(C,1,0)", "SELECT if(A,1,0), if(B,1,0), iif(C,1,0)"},
        // Val and Format: the first one of a line only.
        {1, "SELECT Max(Val(MOVIM_NUM)) AS N", "SELECT Max( CAST(MOVIM_NUM AS UNSIGNED)) AS N"},
        {1, "SELECT Val(A), Val(B) FROM T", "SELECT  CAST(A AS UNSIGNED), Val(B) FROM T"},
        {1, "Format(MOVIM_DATA,'dd/mm/yyyy') AS D", "DATE_FORMAT(MOVIM_DATA,'%d/%m/%Y' )AS D"},
        {1, "Format(MOVIM_DATA,\"dd/mm/yyyy\") AS D", "DATE_FORMAT(MOVIM_DATA,'%d/%m/%Y' )AS D"},
        {1, "SELECT Format(A,'dd/mm/yyyy') AS D, Format(B,'dd/mm/yyyy') AS E",
         "SELECT DATE_FORMAT(A,'%d/%m/%Y' )AS D, Format(B,'dd/mm/yyyy') AS E"},
        // Date literals become ISO dates; any other "#" outside a literal a quote.
        {1, "WHERE D = #12/31/2019#", "WHERE D = '2019-12-31'"},
        {1, "WHERE D between #1/2/2019# AND #3/4/2020#", "WHERE D between '2019-01-02' AND '2020-03-04'"},
        {1, "WHERE D <= #2019/12/31#", "WHERE D <= '2019/12/31'"},
        {1, "WHERE N = #x#", "WHERE N = 'x'"},
        // Literals reach the server as written: backslashes, "#", quotes, "iif", "Val(", "= null".
        {1, "WHERE P = 'C:\\A'", "WHERE P = 'C:\\A'"},
        {1, "WHERE N = 'l''inglese' OR N = \"l'inglese\" OR N = 'a#1/2/2019#b' OR N = 'x\"y'",
         "WHERE N = 'l''inglese' OR N = 'l''inglese' OR N = 'a#1/2/2019#b' OR N = 'x\"y'"},
        {1, "WHERE N = \"say \"\"hi\"\"\" AND M = 'iif = null' AND IIf(A,'Val(x)','#') = 1",
         "WHERE N = 'say \"hi\"' AND M = 'iif = null' AND if(A,'Val(x)','#') = 1"},
        {1, "SELECT Format(PREZZO,\"#,##0.00\") AS P", "SELECT DATE_FORMAT(PREZZO,'#,##0.00' )AS P"},
        {1, "SELECT (A + ' ' + '+' + B) AS N", "SELECT  Concat(A , ' ' , '+' , B)AS N"},
        // String sums in parentheses as Concat, once per line.
        {1, "SELECT (COGNOME + \" \" + NOME) AS N FROM T", "SELECT  Concat(COGNOME , ' ' , NOME)AS N FROM T"},
        {1, "SELECT (A + B) AS N FROM T", "SELECT (A + B) AS N FROM T"},
        {1, "SELECT Concat(A, ' ', B), (C + ' ' + D)", "SELECT Concat(A, ' ', B), (C + ' ' + D)"},
        // DELETE * and = null, first occurrence only.
        {1, "DELETE * FROM TB_X", "DELETE   FROM TB_X"},
        {1, "Delete * From TB_X", "DELETE   From TB_X"},
        {1, "WHERE A = null", "WHERE A  is null "},
        {1, "WHERE A = NULL", "WHERE A  is null "},
        {1, "WHERE A = null AND B = null", "WHERE A  is null  AND B = null"},
        // Dialect 2: iif and quotes only.
        {2, "WHERE A='x'", "WHERE A=\"x\""},
        {2, "SELECT IIf(A,'y','n') FROM T WHERE X LIKE '*a*' AND D = #12/31/2019#",
         "SELECT if(A,\"y\",\"n\") FROM T WHERE X LIKE \"*a*\" AND D = #12/31/2019#"},
        // A doubled quote stays one quote of the text; a double quote inside is doubled.
        {2, "SET A = 'l''arte', B = 'x\"y', C = \"z\"", "SET A = \"l'arte\", B = \"x\"\"y\", C = \"z\""},
        {2, "SELECT 'iif' AS A, IIf(B,1,0)", "SELECT \"iif\" AS A, if(B,1,0)"},
        {1, "WHERE D < #9/1/2024 10:00:00# AND E = #1/2/2025 8:05#",
         "WHERE D < '2024-09-01 10:00:00' AND E = '2025-01-02 8:05'"},
    };
    // Each case runs alone on a one-line list, so rules that act once per line act once per case.
    for (const Caso &c : casi) {
        dialetto(c.dialetto);
        QStringList righe{s(c.prima)};
        // Rewrites the list in place; value(0) yields an empty string if the list lost its line,
        // which then fails the comparison instead of crashing.
        TRADUCI_SQL(righe);
        EXPECT_EQ(righe.value(0), s(c.dopo)) << "dialect " << c.dialetto << ": " << c.prima;
    }
}

// Several lines in one list: each line is rewritten on its own, so a rule on one line never
// reaches text on another.
TEST_F(SqlDialects, TraduciSqlWorksInPlaceLineByLine)
{
    dialetto(1);
    QStringList righe{s("SELECT * "), s("FROM T WHERE X LIKE \"*a*\""), s("AND D = #1/2/2019#")};
    // The returned reference is the list passed in, not a copy, so a caller can rewrite and use it
    // in one expression.
    QStringList &risultato = TRADUCI_SQL(righe);
    EXPECT_EQ(&risultato, &righe);
    // "*" turns into "%" only on the line that holds LIKE.
    EXPECT_EQ(righe,
              (QStringList{s("SELECT * "), s("FROM T WHERE X LIKE '%a%'"), s("AND D = '2019-01-02'")}));
}

TEST_F(SqlDialects, Sostituzioni)
{
    // The first match is found regardless of case: "B" hits the lowercase 'b' at index 1, so
    // "abcABC" becomes "axcABC" and the uppercase B stays.
    EXPECT_EQ(SOSTITUISCI_PRIMA_OCCORRENZA(s("abcABC"), s("B"), s("x")), s("axcABC"));
    EXPECT_EQ(SOSTITUISCI_PRIMA_OCCORRENZA(s("abc"), s("z"), s("x")), s("abc"));
    // A null input comes back as a null string, not an empty one.
    EXPECT_EQ(SOSTITUISCI_PRIMA_OCCORRENZA(QString(), s("z"), s("x")), QString());

    const struct {
        const char *testo, *vecchio, *nuovo, *atteso;
    } casi[] = {
        {"l'arte d'oggi", "'", "''", "l''arte d''oggi"},
        {"1,5", ",", ".", "1.5"},
        {"C:\\A\\B", "\\", "\\\\", "C:\\\\A\\\\B"},
        {"", "'", "''", ""},
        {"abc", "x", "y", "abc"},
        // Only one character of a match is consumed: the rest of it stays.
        {"abab", "ab", "X", "XbXb"},
        {"aaa", "aa", "X", "XXa"},
    };
    for (const auto &c : casi) {
        // The output starts with junk to show that SOSTITUISCI_CARATTERE overwrites its out
        // parameter instead of appending to it.
        QString r = s("garbage");
        SOSTITUISCI_CARATTERE(s(c.testo), s(c.vecchio), s(c.nuovo), r);
        EXPECT_EQ(r, s(c.atteso)) << c.testo;
    }
}

// Single-pass translators on one text each; r is reused and every call replaces its previous
// value.
TEST_F(SqlDialects, TraduzioniDiUnTesto)
{
    QString r;
    dialetto(1);
    // Without the closing parenthesis of Format the text is left untouched, not cut or partly
    // rewritten.
    TRADUCI_FORMAT_DATA_SQL(s("Format(X,'dd/mm/yyyy'"), r);
    EXPECT_EQ(r, s("Format(X,'dd/mm/yyyy'")) << "no closing parenthesis";
    TRADUCI_VAL_SQL(s("SELECT Val(X"), r);
    EXPECT_EQ(r, s("SELECT Val(X"));
    // "Valore" starts with "Val" but has no "(" after it, so it is not taken for a Val call.
    TRADUCI_VAL_SQL(s("SELECT Valore FROM T"), r);
    EXPECT_EQ(r, s("SELECT Valore FROM T"));

    // Dialects 1 and 2 give the same Concat; dialect 0 returns the text as given and dialect 3
    // returns an empty string. In the two "if(" cases the bare sum after the last comma becomes a
    // Concat without the parentheses of the surrounding call.
    const Caso concat[] = {
        {0, "(COGNOME + ' n° ' + NOME) AS N", "(COGNOME + ' n° ' + NOME) AS N"},
        {1, "(COGNOME + ' n° ' + NOME) AS N", " Concat(COGNOME , ' n° ' , NOME)AS N"},
        {2, "(COGNOME + ' n° ' + NOME) AS N", " Concat(COGNOME , ' n° ' , NOME)AS N"},
        {3, "(COGNOME + ' n° ' + NOME) AS N", ""},
        {1, ") (A + ' ' + B", ") (A + ' ' + B"},
        // the "if" of an IIf: the joined argument becomes a Concat inside it
        {1, "SELECT if(D='',T, D+' '+T) AS V", "SELECT if(D='',T, Concat(D,' ',T))AS V"},
        {1, "ORDER BY if(D='',T,D+' '+T)", "ORDER BY if(D='',T,Concat(D,' ',T))"},
    };
    for (const Caso &c : concat) {
        dialetto(c.dialetto);
        TRADUCI_CONCAT_SQL(s(c.prima), r);
        EXPECT_EQ(r, s(c.dopo)) << "dialect " << c.dialetto << ": " << c.prima;
    }
}

TEST_F(SqlDialects, LiteralBuilders)
{
    // RECORD_DATA_GMA is day, month, year: {7, 3, 2024} is 7 March, printed #3/7/2024# in dialect
    // 0 (month first) and '2024/3/7' in dialect 1.
    const RECORD_DATA_GMA marzo{7, 3, 2024};
    const RECORD_DATA_GMA capodanno{1, 1, 2024};
    const RECORD_DATA_GMA sanSilvestro{31, 12, 2024};
    // The date columns of the dialect 2 row are never read, because the loop compares dialect 2
    // against row 1; only its vero and falso columns count.
    const char *const soloServer = "-";
    const struct {
        int dialetto;
        const char *data, *condizione, *condizioneNuda, *intervallo, *vero, *falso;
    } casi[] = {
        {0, "#03/07/2024#", " ( MOVIM_DATA =  #3/7/2024#) ", "   #3/7/2024# ",
         " ( D between #1/1/2024#  and #12/31/2024# ) ", "TRUE", "FALSE"},
        {1, "'2024/03/07'", " ( MOVIM_DATA =  DATE_FORMAT('2024/3/7','%Y%m%d000000') ) ",
         "   DATE_FORMAT('2024/3/7','%Y%m%d000000')  ",
         " ( D between date_format('2024/1/1','%Y%m%d000000') AND  date_format('2024/12/31','%Y%m%d000000') "
         ")",
         "1", "0"},
        {2, soloServer, soloServer, soloServer, soloServer, "1", "0"},
        {3, "", "", "", "", "", ""},
    };
    for (const auto &c : casi) {
        // Dialect 2 takes the forms of dialect 1.
        const auto &atteso = c.dialetto == 2 ? casi[1] : c;
        dialetto(c.dialetto);
        QString r;
        // The input is read month/day/year; dialect 0 keeps it as written between #, so
        // "03/07/2024" keeps its zeros there and becomes '2024/03/07' in dialect 1.
        FORMATTA_DATA_SQL(s("03/07/2024"), r);
        EXPECT_EQ(r, s(atteso.data)) << "dialect " << c.dialetto;
        FORMATTA_CONDIZIONE_DATA_SQL(s("MOVIM_DATA"), marzo, true, r);
        EXPECT_EQ(r, s(atteso.condizione)) << "dialect " << c.dialetto;
        // With an empty field and false, only the padded literal comes back, with no comparison
        // and no parentheses.
        FORMATTA_CONDIZIONE_DATA_SQL(QString(), marzo, false, r);
        EXPECT_EQ(r, s(atteso.condizioneNuda)) << "dialect " << c.dialetto;
        FORMATTA_INTERVALLO_DATE_SQL(s("D"), capodanno, sanSilvestro, r);
        EXPECT_EQ(r, s(atteso.intervallo)) << "dialect " << c.dialetto;
        // Blanks around TRUE are ignored; the lowercase "true" of the next call passes through as
        // written in dialect 0 but is the false value in every other dialect.
        FORMATTA_BOOLEANO_SQL(s(" TRUE "), r);
        EXPECT_EQ(r, s(c.vero)) << "dialect " << c.dialetto;
        FORMATTA_BOOLEANO_SQL(s("true"), r);
        EXPECT_EQ(r, c.dialetto == 0 ? s("true") : s(c.falso))
            << "only TRUE as written is true on the server";
    }
}

// Dialect 0 copies the text without checking it, while dialects 1 and 2 throw
// std::invalid_argument on non-digit fields and on the single-digit "3/7/2024".
TEST_F(SqlDialects, FormattaDataSqlRejectsAMalformedDateOnTheServer)
{
    QString r;
    dialetto(0);
    EXPECT_NO_THROW(FORMATTA_DATA_SQL(s("ab/07/2024"), r));
    for (int d : {1, 2}) {
        dialetto(d);
        EXPECT_THROW(FORMATTA_DATA_SQL(s("ab/07/2024"), r), std::invalid_argument);
        EXPECT_THROW(FORMATTA_DATA_SQL(s("3/7/2024"), r), std::invalid_argument);
    }
}

// Each word of the search text is bound to its own LIKE_n parameter, wrapped in %, with ESCAPE '!'
// and the connector between the conditions; dialects 0 and 1 and both values of the percent flag
// give the same text and values here.
TEST_F(SqlDialects, ComponiCondizioneLikeBindsEveryWord)
{
    for (int d : {0, 1}) {
        dialetto(d);
        for (bool percentuale : {false, true}) {
            QVariantMap p;
            QString r;
            COMPONI_CONDIZIONE_LIKE(p, s("DESCRIZIONE"), s("rosso blu"), s("AND"), percentuale, r);
            EXPECT_EQ(r,
                      s(" (DESCRIZIONE LIKE :LIKE_1 ESCAPE '!'  AND DESCRIZIONE LIKE :LIKE_2 ESCAPE '!' ) "));
            EXPECT_EQ(p, (QVariantMap{{s("LIKE_1"), s("%rosso%")}, {s("LIKE_2"), s("%blu%")}}));
        }
    }

    // Typed wildcards and quotes are matched literally; two blanks give an empty word.
    QVariantMap p;
    QString r;
    // The field expression is used as given. The text splits into 8 words (the double blank yields
    // an empty one), hence 7 " OR " connectors; %, _ and ! are escaped with !, while *, #, quotes
    // and backslashes stay literal.
    COMPONI_CONDIZIONE_LIKE(p, s("(COGNOME + ' ' + NOME)"), s("l'arte 50%  a_b !x * a#b x\"y"), s("OR"),
                            false, r);
    EXPECT_TRUE(r.startsWith(s(" ((COGNOME + ' ' + NOME) LIKE :LIKE_1 ESCAPE '!'  OR (COGNOME")));
    EXPECT_EQ(r.count(s(" OR ")), 7);
    const QStringList attesi{s("%l'arte%"), s("%50!%%"), s("%%"),    s("%a!_b%"),
                             s("%!!x%"),    s("%*%"),    s("%a#b%"), s("%x\"y%")};
    for (int i = 0; i < attesi.size(); ++i)
        EXPECT_EQ(p.value(QStringLiteral("LIKE_%1").arg(i + 1)).toString(), attesi.at(i)) << i;
}

TEST_F(SqlDialects, ComponiCondizioneLikeAvoidsNamesInUse)
{
    // An existing key "like_1" in lowercase still blocks LIKE_1, so names are compared regardless
    // of case and the first new word takes LIKE_2.
    QVariantMap p{{s("like_1"), 5}};
    QString r;
    COMPONI_CONDIZIONE_LIKE(p, s("A"), s("x"), s("AND"), false, r);
    COMPONI_CONDIZIONE_LIKE(p, s("B"), s("y"), s("AND"), false, r);
    // r holds only the second call's condition, since each call overwrites it; the first call's
    // LIKE_2 stays in the map and the caller's value 5 is left alone.
    EXPECT_EQ(r, s(" (B LIKE :LIKE_3 ESCAPE '!' ) "));
    EXPECT_EQ(p.value(s("like_1")), QVariant(5));
    EXPECT_EQ(p.value(s("LIKE_2")), QVariant(s("%x%")));

    // On a query: names of its text and parameters already set are both taken.
    db::Query q;
    // :LIKE_1 appears only in the SQL text and LIKE_2 only among the set parameters; both count as
    // taken, so the words y and w get LIKE_3 and LIKE_4.
    q.SQL << s("SELECT * FROM T WHERE A LIKE :LIKE_1");
    q.SetParam(s("LIKE_2"), s("z"));
    COMPONI_CONDIZIONE_LIKE(q, s("B"), s("y w"), s("OR"), false, r);
    EXPECT_EQ(r, s(" (B LIKE :LIKE_3 ESCAPE '!'  OR B LIKE :LIKE_4 ESCAPE '!' ) "));
    EXPECT_EQ(q.Param(s("LIKE_3")), QVariant(s("%y%")));
    EXPECT_EQ(q.Param(s("LIKE_4")), QVariant(s("%w%")));
    EXPECT_EQ(q.Param(s("LIKE_2")), QVariant(s("z")));
}

} // namespace
