/*
 * Describes a small archive once for every backend test: five tables given as names with logical
 * column types, their rows as plain INSERT text, and Jet statements each paired with the rows it
 * must return. load() drops and recreates each table through the Database, mapping every logical
 * type to a column type, then writes all rows inside one transaction. Tests call it before each
 * case, so rows changed by one case's DELETE or UPDATE never reach the next. rowsOf() reads a
 * query into strings, one per row, with cells joined by "|" and formatted by cell(). That is the
 * same shape as Case::rows, so a test compares two plain string lists.
 */
#pragma once
// Jet statements as the program writes them, with the rows they must give, run on every
// backend by jet_test (SQLite) and jet_mariadb_test (MariaDB directly and through ODBC) over the
// same small archive, through the db layer's statement path.

#include "platform/db/statement.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace jetcases
{

// Logical column kinds. The order is load()'s index into its type array, so Text, Int, Real and
// Date map to VARCHAR(60), INTEGER, DOUBLE and DATETIME. Bool comes last and gets its type per
// backend there.
enum class Type { Text, Int, Real, Date, Bool };
// One column of a table: its name as written in CREATE TABLE and in the queries, and its logical
// kind.
struct Column {
    const char *name;
    Type type;
};
// A table and its columns in declaration order. The INSERTs give values by position, so reordering
// columns here breaks every row of that table.
struct TableDef {
    const char *name;
    std::vector<Column> columns;
};

// Built once as a function-local static and returned by reference, so every call and every backend
// see the same definitions. load() creates the tables in this order.
inline const std::vector<TableDef> &tables()
{
    static const std::vector<TableDef> defs = {
        {"TB_ANAGRAFICA",
         {{"CODICE", Type::Int},
          {"COD_TIPO", Type::Text},
          {"RAGSOC", Type::Text},
          {"RAGSOC2", Type::Text},
          {"COGNOME", Type::Text},
          {"NOME", Type::Text},
          {"COD_INTERNO", Type::Text},
          {"ANNULLATO", Type::Bool}}},
        {"TB_DOCUMENTI",
         {{"CODICE", Type::Int},
          {"COD_ANAG", Type::Int},
          {"MOVIM_DATA", Type::Date},
          {"MOVIM_NUM", Type::Text},
          {"RESA", Type::Bool}}},
        {"TB_MOVIMENTO",
         {{"CODICE", Type::Int},
          {"COD_DOCUMENTO", Type::Int},
          {"IVA", Type::Real},
          {"CODICE_IVA", Type::Int},
          {"PREZZO", Type::Real},
          {"QTA", Type::Int},
          {"DESCRIZIONE", Type::Text}}},
        {"TB_IVA", {{"CODICE", Type::Int}, {"VALORE", Type::Real}}},
        {"TB_TESTI", {{"CODICE", Type::Int}, {"TESTO", Type::Text}}},
    };
    return defs;
}

// Rows in plain SQL that both backends read. A Jet True migrated as -1 is kept on purpose
// (ANNULLATO of 4, RESA of 11).
inline QStringList inserts()
{
    // Values follow the column order of tables(). TB_TESTI is the text bench: case and accent
    // variants of one word (1, 2, 3, 14, and 6, 7), a trailing blank (5 against 4) and two emoji
    // (10, 11). Row 12 holds a single backslash, because the doubled backslash is only the C++
    // escape, and row 13 holds quotes, a hash and a star, where '' is SQL's escape for one quote.
    // TB_DOCUMENTI 13 carries a time of day and 14 a Null date, which the date cases rely on.
    return {
        QStringLiteral("INSERT INTO TB_ANAGRAFICA VALUES (1, 'C', 'Rossi SRL', NULL, '', '', '0007', 0)"),
        QStringLiteral("INSERT INTO TB_ANAGRAFICA VALUES (2, 'C', '', NULL, 'Bianchi', 'Anna', 'C12', 0)"),
        QStringLiteral("INSERT INTO TB_ANAGRAFICA VALUES (3, 'F', 'Libri Spa', 'Nord', '', '', '0003', 0)"),
        QStringLiteral("INSERT INTO TB_ANAGRAFICA VALUES (4, 'F', 'Carta', NULL, '', '', '0010', -1)"),
        QStringLiteral(
            "INSERT INTO TB_ANAGRAFICA VALUES (5, 'C', 'l''Arte', '', 'Verdi', 'Luca', '0002', 1)"),
        QStringLiteral("INSERT INTO TB_DOCUMENTI VALUES (10, 1, '2019-01-15 00:00:00', '7', 0)"),
        QStringLiteral("INSERT INTO TB_DOCUMENTI VALUES (11, 2, '2019-12-31 00:00:00', '12', -1)"),
        QStringLiteral("INSERT INTO TB_DOCUMENTI VALUES (12, 1, '2020-01-01 00:00:00', '12V', 0)"),
        QStringLiteral("INSERT INTO TB_DOCUMENTI VALUES (13, 3, '2019-12-31 10:30:00', '', 1)"),
        QStringLiteral("INSERT INTO TB_DOCUMENTI VALUES (14, 5, NULL, 'A3', 0)"),
        QStringLiteral("INSERT INTO TB_MOVIMENTO VALUES (100, 10, 22, NULL, 12.5, 2, 'Libro A')"),
        QStringLiteral("INSERT INTO TB_MOVIMENTO VALUES (101, 10, 4, NULL, 1234.5, 1, 'Libro B')"),
        QStringLiteral("INSERT INTO TB_MOVIMENTO VALUES (102, 11, 10, 7, 3, 3, 'Quaderno')"),
        QStringLiteral("INSERT INTO TB_MOVIMENTO VALUES (103, 12, 22, NULL, 0.5, 1, NULL)"),
        QStringLiteral("INSERT INTO TB_IVA VALUES (1, 22)"),
        QStringLiteral("INSERT INTO TB_IVA VALUES (2, 4)"),
        QStringLiteral("INSERT INTO TB_IVA VALUES (3, 10)"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (1, 'così')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (2, 'cosi')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (3, 'Così fan tutte')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (4, 'mario')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (5, 'mario ')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (6, 'Èrba')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (7, 'erba')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (8, 'zeta')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (9, 'éclair')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (10, '😀')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (11, '😁')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (12, 'a\\b')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (13, 'l''inglese \"x\" #1 *')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (14, 'COSÌ')"),
        QStringLiteral("INSERT INTO TB_TESTI VALUES (15, 'ab')"),
    };
}

// Expected rows written as UTF-8 literals.
struct Rows : QStringList {
    // Decodes every literal with fromUtf8, so expected rows holding accents or emoji equal the
    // text read back from the database. An empty brace list gives a case that expects no rows.
    Rows(std::initializer_list<const char *> rows)
    {
        for (const char *r : rows)
            append(QString::fromUtf8(r));
    }
};

// One check: exec, when not empty, changes the loaded rows first; then query runs, and its rows
// must equal rows in the same order. Fields are set by position in brace initialisation.
struct Case {
    const char *name;
    const char *exec;  // a statement run first (empty: none)
    const char *query; // the statement whose rows are checked
    Rows rows;         // columns joined by "|", Null as "NULL"
    // Named values bound to the query, keyed without the colon, so "NUM" binds :NUM. The default
    // lets most cases omit it.
    QVariantMap params = {};
};

// Statements written as the program's routines write them.
inline std::vector<Case> cases()
{
    // Expected rows are in the order the query returns them. In val_of_document_numbers, the 'C'
    // clients 1, 2 and 5 own documents 10, 11, 12 and 14, numbered '7', '12', '12V' and 'A3'. Val
    // gives 7, 12, 12 and 0, so the Max is 12 and the result 13. In date_range_includes_both_days,
    // the upper bound #12/31/2019# is midnight. Document 11 at 00:00 is therefore in, while 13 at
    // 10:30 that day is out.
    return {
        {"iif_and_plus_join_in_select_and_order",
         "",
         "SELECT CODICE, IIf(RAGSOC<>'',RAGSOC,COGNOME+' '+NOME) AS NOMINATIVO FROM TB_ANAGRAFICA\n"
         "WHERE COD_TIPO=\"C\"\nORDER BY IIf(RAGSOC<>'',RAGSOC,COGNOME+' '+NOME)",
         {"2|Bianchi Anna", "5|l'Arte", "1|Rossi SRL"}},
        {"ampersand_join",
         "",
         "SELECT COGNOME & ' ' & NOME AS N FROM TB_ANAGRAFICA WHERE CODICE = 2",
         {"Bianchi Anna"}},
        {"date_range_includes_both_days",
         "",
         "SELECT CODICE, MOVIM_DATA FROM TB_DOCUMENTI\n"
         "WHERE  ( MOVIM_DATA between #1/1/2019#  and #12/31/2019# ) \nORDER BY MOVIM_DATA DESC",
         {"11|2019-12-31 00:00:00", "10|2019-01-15 00:00:00"}},
        {"date_with_time_compares",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_DATA >= #12/31/2019 10:30:00# ORDER BY CODICE",
         {"12", "13"}},
        {"like_star_in_double_quotes",
         "",
         "SELECT CODICE FROM TB_ANAGRAFICA WHERE RAGSOC Like \"*s*\" ORDER BY CODICE",
         {"1", "3"}},
        {"like_percent_and_not",
         "",
         "SELECT CODICE FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' and (COD_INTERNO<>'') and "
         "not(COD_INTERNO like 'C%') ORDER BY COD_INTERNO desc",
         {"1", "5"}},
        {"like_question_mark_and_not_like",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_NUM LIKE '1?' AND MOVIM_NUM not LIKE \"*V\"",
         {"11"}},
        {"delete_star",
         "DELETE * FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 10",
         "SELECT CODICE FROM TB_MOVIMENTO ORDER BY CODICE",
         {"102", "103"}},
        {"equals_null",
         "",
         "SELECT CODICE FROM TB_MOVIMENTO WHERE CODICE_IVA = null ORDER BY CODICE",
         {"100", "101", "103"}},
        {"union_of_parenthesised_selects_with_not_null",
         "",
         "(Select CODICE, (RAGSOC + IIF(RAGSOC2<>NULL ,' ' + RAGSOC2,'')  ) AS RS from TB_ANAGRAFICA\n"
         "where cod_TIPO='F')\nUNION\n(SELECT 0 as CODICE, '(Nessuno)' AS RS from TB_ANAGRAFICA\n"
         "where cod_TIPO='F')\nORDER BY RS",
         {"0|(Nessuno)", "4|Carta", "3|Libri Spa Nord"}},
        {"format_dates",
         "",
         "SELECT CODICE, Format(MOVIM_DATA,'dd/mm/yyyy') AS D FROM TB_DOCUMENTI\n"
         "WHERE Format(MOVIM_DATA,\"yyyy\") = '2019' ORDER BY MOVIM_DATA, CODICE",
         {"10|15/01/2019", "11|31/12/2019", "13|31/12/2019"}},
        {"format_numbers",
         "",
         "SELECT Format(PREZZO,'#,##0.00') AS P, Format(QTA,'0000') AS Q, Format(PREZZO,'00') AS R "
         "FROM TB_MOVIMENTO ORDER BY CODICE",
         {"12,50|0002|13", "1.234,50|0001|1235", "3,00|0003|03", "0,50|0001|01"}},
        {"val_of_document_numbers",
         "",
         "SELECT Max(IIf(TB_DOCUMENTI.MOVIM_NUM=\"\",0,Val(TB_DOCUMENTI.MOVIM_NUM)))+1 AS VALORE \n"
         "FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG \n"
         "WHERE TB_ANAGRAFICA.COD_TIPO='C'",
         {"13"}},
        {"update_join_sets_the_second_table",
         "UPDATE TB_IVA INNER JOIN TB_MOVIMENTO ON TB_IVA.VALORE = TB_MOVIMENTO.IVA \n"
         "SET TB_MOVIMENTO.CODICE_IVA = TB_IVA.CODICE\nWHERE TB_MOVIMENTO.CODICE_IVA Is Null ",
         "SELECT CODICE, CODICE_IVA FROM TB_MOVIMENTO ORDER BY CODICE",
         {"100|1", "101|2", "102|7", "103|1"}},
        {"update_nested_join_sets_null",
         "UPDATE TB_ANAGRAFICA INNER JOIN (TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = "
         "TB_MOVIMENTO.COD_DOCUMENTO) ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG \n"
         "SET TB_MOVIMENTO.DESCRIZIONE = Null, TB_MOVIMENTO.QTA = 0\n"
         "WHERE ((TB_ANAGRAFICA.COD_TIPO='C') AND (TB_MOVIMENTO.PREZZO < 100))",
         "SELECT CODICE, DESCRIZIONE, QTA FROM TB_MOVIMENTO ORDER BY CODICE",
         {"100|NULL|0", "101|Libro B|1", "102|NULL|0", "103|NULL|0"}},
        {"update_qualified_set_with_true",
         "UpDate TB_DOCUMENTI SET TB_DOCUMENTI.RESA=True WHERE CODICE = 10",
         "SELECT RESA FROM TB_DOCUMENTI WHERE CODICE = 10",
         {"1"}},
        {"top_n", "", "SELECT TOP 2 CODICE FROM TB_MOVIMENTO ORDER BY PREZZO DESC", {"101", "100"}},
        {"true_counts_a_migrated_minus_one",
         "",
         "SELECT CODICE, IIf(TB_DOCUMENTI.RESA=TRUE,\"R\",\"\") AS RRESA FROM TB_DOCUMENTI\n"
         "WHERE TB_DOCUMENTI.RESA=TRUE ORDER BY CODICE",
         {"11|R", "13|R"}},
        {"false_and_not_true",
         "",
         "SELECT CODICE FROM TB_ANAGRAFICA WHERE ANNULLATO=FALSE AND COD_TIPO<>'C' OR ANNULLATO <> True "
         "ORDER BY CODICE",
         {"1", "2", "3"}},
        {"isnull_function",
         "",
         "SELECT CODICE FROM TB_MOVIMENTO WHERE CODICE>0 AND ((isnull(CODICE_IVA)) OR (CODICE_IVA=0)) ORDER "
         "BY CODICE",
         {"100", "101", "103"}},
        {"left_and_mid_grouped",
         "",
         "SELECT Left(COD_INTERNO,2) AS P, Mid(COD_INTERNO,3,2) AS R, COUNT(*) as TOT FROM TB_ANAGRAFICA\n"
         "WHERE COD_INTERNO<>'' \nGROUP BY Left(COD_INTERNO,2), Mid(COD_INTERNO,3,2) "
         "ORDER BY Left(COD_INTERNO,2), Mid(COD_INTERNO,3,2)",
         {"00|02|1", "00|03|1", "00|07|1", "00|10|1", "C1|2|1"}},
        {"parameters_and_times_in_literals",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_NUM=:NUM AND MOVIM_NUM <> '10:30' ORDER BY CODICE",
         {"11"},
         {{QStringLiteral("NUM"), QStringLiteral("12")}}},
        // Literals reach the database as written.
        {"literal_with_quotes_hash_and_star",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = 'l''inglese \"x\" #1 *' OR TESTO = \"l'inglese \"\"x\"\" "
         "#1 *\"",
         {"13"}},
        {"like_star_beside_an_accent",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO LIKE '*COSÌ*' ORDER BY CODICE",
         {"1", "3", "14"}},
        {"like_question_mark_is_one_character_and_blanks_count",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO LIKE 'mari?' OR TESTO LIKE '?' ORDER BY CODICE",
         {"4", "10", "11"}},
        {"backslash_is_an_ordinary_character",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = 'a\\b' OR TESTO LIKE '*\\' OR TESTO LIKE 'a\\_' ORDER BY "
         "CODICE",
         {"12"}},
        {"like_backslash_without_escape_is_a_character",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO LIKE 'a\\_' OR TESTO LIKE '*\\b' OR TESTO LIKE :P ORDER BY "
         "CODICE",
         {"12"},
         {{QStringLiteral("P"), QStringLiteral("%\\b")}}},
        {"date_with_a_pm_time",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_DATA >= #12/31/2019 3:00:00 PM# ORDER BY CODICE",
         {"12"}},
        {"date_with_an_am_time",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE MOVIM_DATA >= #12/31/2019 10:30:00 AM# AND MOVIM_DATA < "
         "#12/31/2019 3:00 PM# ORDER BY CODICE",
         {"13"}},
        {"equal_ignores_case_not_accents",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = 'COSÌ' OR TESTO = 'ERBA' ORDER BY CODICE",
         {"1", "7", "14"}},
        {"trailing_blanks_count",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = 'mario' OR TESTO IN ('ab ') ORDER BY CODICE",
         {"4"}},
        {"emoji_equal_only_themselves",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = '😀' ORDER BY CODICE",
         {"10"}},
        {"italian_order",
         "",
         "SELECT TESTO FROM TB_TESTI WHERE CODICE IN (2, 6, 7, 8, 9, 15) ORDER BY TESTO",
         {"ab", "cosi", "éclair", "erba", "Èrba", "zeta"}},
        {"distinct_ignores_case_not_accents",
         "",
         "SELECT COUNT(*) AS N FROM (SELECT DISTINCT TESTO FROM TB_TESTI WHERE CODICE IN (1, 2, 14)) AS D",
         {"2"}},
        {"format_times_and_masks",
         "",
         "SELECT Format(MOVIM_DATA,'hh:nn') AS H, Format(MOVIM_DATA,\"dd/mm/yyyy hh:nn\") AS D FROM "
         "TB_DOCUMENTI "
         "WHERE CODICE = 13",
         {"10:30|31/12/2019 10:30"}},
        {"val_keeps_signs_and_decimals",
         "",
         "SELECT Val('-5') AS A, Val('3.7') AS B, Val(' 1 2abc') AS C, Val('abc') AS D, Val(MOVIM_NUM) AS E "
         "FROM TB_DOCUMENTI WHERE CODICE = 12",
         {"-5|3.7|12|0|12"}},
        {"jet_arithmetic",
         "",
         "SELECT QTA / 2 AS A, QTA \\ 2 AS B, QTA Mod 2 AS C, 7 \\ 2.5 AS D, -7 Mod 3 AS E, 2 + QTA * 3 \\ 2 "
         "AS F, "
         "QTA Mod 2 * 2 AS G FROM TB_MOVIMENTO WHERE CODICE = 102",
         {"1.5|1|1|3|-1|6|3"}},
        {"distinctrow_over_a_join_and_one_table",
         "",
         "SELECT DISTINCTROW TB_ANAGRAFICA.CODICE FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON "
         "TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG ORDER BY TB_ANAGRAFICA.CODICE",
         {"1", "2", "3", "5"}},
        {"distinctrow_of_one_table_keeps_every_row",
         "",
         "SELECT DISTINCTROW COD_TIPO FROM TB_ANAGRAFICA ORDER BY COD_TIPO",
         {"C", "C", "C", "F", "F"}},
        {"instr_with_start_and_accents",
         "",
         "SELECT InStr(3, 'Abcb', 'B') AS A, InStr(TESTO, 'Ì') AS B, InStr(TESTO, 'i') AS C FROM TB_TESTI "
         "WHERE CODICE = 1",
         {"4|4|0"}},
        {"yes_no_true_as_minus_one",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE RESA = -1 ORDER BY CODICE",
         {"11", "13"}},
        {"yes_no_not_true",
         "",
         "SELECT CODICE FROM TB_ANAGRAFICA WHERE ANNULLATO <> -1 ORDER BY CODICE",
         {"1", "2", "3"}},
        {"nul_never_reaches_the_statement",
         "",
         "SELECT CODICE FROM TB_TESTI WHERE TESTO = :T",
         {"4"},
         {{QStringLiteral("T"), QString::fromUtf8("mar\0io", 6)}}},
    };
}

// One value as the rows above write it: dates as "yyyy-MM-dd hh:mm:ss", whole numbers without
// decimals, Null as "NULL".
inline QString cell(const QVariant &v)
{
    // Null is tested first, so a Null of any type prints NULL rather than an empty or zero value.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Uses the 24-hour HH, so document 13 prints as 2019-12-31 10:30:00. A date that arrives as
    // text instead passes through toString below unchanged.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A double with no fractional part prints as an integer: 13.0 gives "13", while 1.5 falls
    // through to "1.5". One expected row therefore fits a value returned either as an integer or
    // as a whole double.
    if (v.typeId() == QMetaType::Double && v.toDouble() == qint64(v.toDouble()))
        return QString::number(qint64(v.toDouble()));
    // Text, integers and any other type use QVariant's own conversion.
    return v.toString();
}

// The tables, made by a Jet CREATE TABLE through the backend's adapter, and their rows.
inline void load(db::Database &d)
{
    // Only the Bool column type differs by backend: BOOLEAN on SQLite, SMALLINT elsewhere. Both
    // hold the 0, 1 and -1 written by inserts().
    const bool lite = d.backend() == db::Backend::SQLite;
    for (const TableDef &t : tables()) {
        QStringList columns;
        for (const Column &c : t.columns) {
            // Indexed by int(Type). The null entry for Bool is never read, because Bool is handled
            // in the line below.
            static const char *const types[] = {"VARCHAR(60)", "INTEGER", "DOUBLE", "DATETIME", nullptr};
            const QString type = c.type == Type::Bool ? QLatin1String(lite ? "BOOLEAN" : "SMALLINT")
                                                      : QLatin1String(types[int(c.type)]);
            // Pieces like "CODICE INTEGER", later joined by commas into the column list.
            columns << QLatin1String(c.name) + u' ' + type;
        }
        // Dropping first lets load() run before every case on the same database, restoring rows
        // that an earlier case deleted or updated.
        d.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t.name)));
        d.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), columns.join(u',')));
    }
    // Runs after all drops and creates and before the inserts, so it follows every structural
    // change load() makes.
    d.invalidateStructure();
    // All rows are written inside one transaction, committed only after the last INSERT has run.
    db::Transaction tr(d);
    for (const QString &insert : inserts())
        d.exec(insert);
    tr.commit();
}

// Reads forward from the query's current position to its end, so it consumes the result and a
// second call returns nothing. A statement that returns no rows, such as an UPDATE, yields an
// empty list.
inline QStringList rowsOf(QSqlQuery &q)
{
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // Cells follow the record's column order, each formatted by cell().
        for (int i = 0; i < q.record().count(); ++i)
            cells << cell(q.value(i));
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace jetcases
