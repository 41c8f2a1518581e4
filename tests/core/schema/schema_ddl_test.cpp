// Jet column lists and the DDL they become on SQLite and MariaDB.

#include "core/schema/schema_ddl.h"

#include "support/test_main.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace schema;

namespace
{

// One Jet definition with the whole column clause expected on each dialect; the strings are
// compared exactly, so spacing and quoting count.
struct CasoTipo {
    const char *definizione;
    const char *sqlite;
    const char *mariadb;
};

// Text lengths are read with or without a space before the parenthesis, and a bare TEXT becomes
// VARCHAR(255). NULL in any letter case is dropped. SQLite quotes names with double quotes and
// adds COLLATE NOCASE to text, while MariaDB uses backticks and no collation. COUNTER gets
// AUTO_INCREMENT only on MariaDB. LOGICAL and BOOLEAN become BOOLEAN or SMALLINT, TRUE becomes 1,
// and with no default a 0 is added.
TEST(SchemaDdl, ColumnsBecomeTheBackendTypes)
{
    const CasoTipo casi[] = {
        {"CODICE INTEGER", "\"CODICE\" INTEGER", "`CODICE` INT"},
        {"NOTA TEXT(50) NULL", "\"NOTA\" VARCHAR(50) COLLATE NOCASE", "`NOTA` VARCHAR(50)"},
        {"LARGHEZZA TEXT (10)", "\"LARGHEZZA\" VARCHAR(10) COLLATE NOCASE", "`LARGHEZZA` VARCHAR(10)"},
        {"UBICAZIONE_RIPIANO TEXT(5) Null", "\"UBICAZIONE_RIPIANO\" VARCHAR(5) COLLATE NOCASE",
         "`UBICAZIONE_RIPIANO` VARCHAR(5)"},
        {"DESCR TEXT", "\"DESCR\" VARCHAR(255) COLLATE NOCASE", "`DESCR` VARCHAR(255)"},
        {"TESTO MEMO", "\"TESTO\" TEXT COLLATE NOCASE", "`TESTO` LONGTEXT"},
        // Jet FLOAT is an 8-byte number, like DOUBLE
        {"VALORE FLOAT", "\"VALORE\" DOUBLE", "`VALORE` DOUBLE"},
        {"PREZZO DOUBLE DEFAULT 1.0", "\"PREZZO\" DOUBLE DEFAULT 1.0", "`PREZZO` DOUBLE DEFAULT 1.0"},
        {"VISIBILE LOGICAL DEFAULT TRUE", "\"VISIBILE\" BOOLEAN DEFAULT 1", "`VISIBILE` SMALLINT DEFAULT 1"},
        // a Jet Yes/No field is False until set, never null
        {"FLAG_ANTICIPO BOOLEAN", "\"FLAG_ANTICIPO\" BOOLEAN DEFAULT 0",
         "`FLAG_ANTICIPO` SMALLINT DEFAULT 0"},
        {"DATA_START DATE", "\"DATA_START\" DATETIME", "`DATA_START` DATETIME"},
        {"COD_DITTA INTEGER NULL DEFAULT 1", "\"COD_DITTA\" INTEGER DEFAULT 1", "`COD_DITTA` INT DEFAULT 1"},
        {"CODICE COUNTER", "\"CODICE\" INTEGER", "`CODICE` INT AUTO_INCREMENT"},
        // a column named like a keyword
        {"DEFAULT LOGICAL", "\"DEFAULT\" BOOLEAN DEFAULT 0", "`DEFAULT` SMALLINT DEFAULT 0"},
    };
    for (const CasoTipo &c : casi) {
        // Tags any failure with the Jet definition, so the failing row of the table can be found.
        SCOPED_TRACE(c.definizione);
        // One parse feeds both dialects, so a single ColonnaJet must yield both forms.
        const ColonnaJet colonna = leggiColonna(QString::fromUtf8(c.definizione));
        EXPECT_EQ(definizioneSql(colonna, Dialetto::SQLite).toStdString(), c.sqlite);
        EXPECT_EQ(definizioneSql(colonna, Dialetto::MariaDB).toStdString(), c.mariadb);
    }
}

TEST(SchemaDdl, ColumnListsKeepOrderAndInlineKey)
{
    // The inline "CONSTRAINT name PRIMARY KEY" marks only its column as key and adds no entry of
    // its own, which is why the count is 3 and not 4.
    const QList<ColonnaJet> colonne = leggiElencoColonne(
        QStringLiteral("( CODICE INTEGER CONSTRAINT IDXCODICE PRIMARY KEY, MISURA TEXT(40), "
                       "LUNGHEZZA TEXT (10) )"));
    ASSERT_EQ(colonne.size(), 3);
    EXPECT_EQ(colonne[0].nome, QStringLiteral("CODICE"));
    EXPECT_TRUE(colonne[0].chiave);
    EXPECT_FALSE(colonne[1].chiave);
    // "TEXT (10)" with a space still yields dimensione 10.
    EXPECT_EQ(colonne[2].dimensione, 10);
    // without the outer parentheses too
    EXPECT_EQ(leggiElencoColonne(QStringLiteral("A INTEGER, B DATE")).size(), 2);
}

// An empty text, a name with no type, an unknown type and an unsupported clause such as UNIQUE all
// throw std::invalid_argument instead of returning a partial column.
TEST(SchemaDdl, BadDefinitionsAreRefused)
{
    for (const char *d : {"", "NOME", "NOME PIPPO", "NOME TEXT(10) UNIQUE"}) {
        SCOPED_TRACE(d);
        EXPECT_THROW(leggiColonna(QString::fromUtf8(d)), std::invalid_argument);
    }
}

// An empty key name writes no PRIMARY KEY clause. The table name itself is never quoted, only the
// column names.
TEST(SchemaDdl, CreateTableCarriesTheKeyAndTheServerForm)
{
    const QList<ColonnaJet> colonne =
        leggiElencoColonne(QStringLiteral("( CODICE TEXT(10) NULL, NATURA TEXT(250) NULL )"));
    EXPECT_EQ(creaTabellaSql(QStringLiteral("TB_PA_NATURA"), colonne, QString(), Dialetto::SQLite),
              QStringLiteral("CREATE TABLE TB_PA_NATURA (\"CODICE\" VARCHAR(10) COLLATE NOCASE, \"NATURA\" "
                             "VARCHAR(250) COLLATE NOCASE)"));
    // The fifth argument prefixes the table with the backticked database name on MariaDB. The key
    // takes USING BTREE, the double space after KEY is part of the expected text, and the table
    // gets the utf8mb4 charset and collation.
    EXPECT_EQ(
        creaTabellaSql(QStringLiteral("TB_PA_NATURA"), colonne, QStringLiteral("CODICE"), Dialetto::MariaDB,
                       QStringLiteral("archivio")),
        QStringLiteral("CREATE TABLE `archivio`.TB_PA_NATURA (`CODICE` VARCHAR(10), `NATURA` VARCHAR(250), "
                       "PRIMARY KEY  USING BTREE(`CODICE`)) DEFAULT CHARSET=utf8mb4 "
                       "COLLATE=utf8mb4_general_ci"));
    // The SQLite key clause quotes the column like the definitions do.
    EXPECT_EQ(creaTabellaSql(QStringLiteral("T"), leggiElencoColonne(QStringLiteral("CODICE INTEGER")),
                             QStringLiteral("CODICE"), Dialetto::SQLite),
              QStringLiteral("CREATE TABLE T (\"CODICE\" INTEGER, PRIMARY KEY (\"CODICE\"))"));
}

TEST(SchemaDdl, IndexNamesAreQualifiedOnSQLiteOnly)
{
    const QStringList colonne{QStringLiteral("COD_DOCUMENTO")};
    // On SQLite the index name is prefixed with the table name and an underscore:
    // IDX_COD_DOCUMENTO on TB_SCADENZIARIO becomes TB_SCADENZIARIO_IDX_COD_DOCUMENTO.
    EXPECT_EQ(
        creaIndiceSql(QStringLiteral("IDX_COD_DOCUMENTO"), QStringLiteral("TB_SCADENZIARIO"), colonne,
                      Dialetto::SQLite),
        QStringLiteral("CREATE INDEX IF NOT EXISTS TB_SCADENZIARIO_IDX_COD_DOCUMENTO ON TB_SCADENZIARIO ( "
                       "COD_DOCUMENTO )"));
    EXPECT_EQ(
        creaIndiceSql(QStringLiteral("IDX_COD_DOCUMENTO"), QStringLiteral("TB_SCADENZIARIO"), colonne,
                      Dialetto::MariaDB),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_COD_DOCUMENTO ON TB_SCADENZIARIO ( COD_DOCUMENTO )"));
    // A partial index on SQLite; the server indexes every row.
    const QStringList stato{QStringLiteral("STATO")};
    EXPECT_EQ(creaIndiceSql(QStringLiteral("IDX_STATO_NULLO"), QStringLiteral("TB_MOVIMENTO"), stato,
                            Dialetto::SQLite, QStringLiteral("STATO IS NULL")),
              QStringLiteral(
                  "CREATE INDEX IF NOT EXISTS TB_MOVIMENTO_IDX_STATO_NULLO ON TB_MOVIMENTO ( STATO ) WHERE "
                  "STATO IS NULL"));
    // Passing the same condition to MariaDB gives the statement it would give without one.
    EXPECT_EQ(creaIndiceSql(QStringLiteral("IDX_STATO_NULLO"), QStringLiteral("TB_MOVIMENTO"), stato,
                            Dialetto::MariaDB, QStringLiteral("STATO IS NULL")),
              QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_STATO_NULLO ON TB_MOVIMENTO ( STATO )"));
}

} // namespace
