// The MariaDB adapter's output on a real server, through the db layer's connection (session
// collation, NO_BACKSLASH_ESCAPES, bound text): the Jet statements of jet_cases give the same
// rows as on SQLite, and so do statements as TRADUCI_SQL leaves them. Runs directly (QMYSQL) and
// through the ODBC source; skipped when scripts/test has not started a server.

#include "platform/db/jet.h"
#include "platform/db/jet_cases.h"
#include "support/testdb.h"

#include <QSqlError>
#include <gtest/gtest.h>

namespace
{

enum class Driver { MySql, Odbc };

class JetMariaDB : public ::testing::TestWithParam<Driver>
{
  protected:
    void SetUp() override
    {
        if (!testdb::serverAvailable() ||
            (GetParam() == Driver::Odbc && qEnvironmentVariableIsEmpty("ZUP_TEST_ODBC_DSN")))
            GTEST_SKIP() << "no MariaDB test server (run scripts/test)";
        t = std::make_unique<testdb::TestDatabase>(GetParam() == Driver::MySql ? db::Backend::MariaDB
                                                                               : db::Backend::ODBC);
    }

    void load() { jetcases::load(t->db()); }

    bool run(QSqlQuery &q, const QString &sql, const QVariantMap &params = {})
    {
        try {
            db::runStatement(t->db(), q, sql, params);
            return true;
        } catch (const db::DbError &e) {
            error = e.message();
            return false;
        }
    }

    void check(const jetcases::Case &c)
    {
        SCOPED_TRACE(c.name);
        load();
        QSqlQuery q(t->db().sql());
        if (*c.exec) {
            ASSERT_TRUE(run(q, QString::fromUtf8(c.exec)))
                << db::adaptToMariaDB(QString::fromUtf8(c.exec)).toStdString() << ": " << error.toStdString();
        }
        ASSERT_TRUE(run(q, QString::fromUtf8(c.query), c.params))
            << db::adaptToMariaDB(QString::fromUtf8(c.query)).toStdString() << ": " << error.toStdString();
        EXPECT_EQ(jetcases::rowsOf(q).join(u'\n').toStdString(), c.rows.join(u'\n').toStdString());
    }

    std::unique_ptr<testdb::TestDatabase> t;
    QString error;
};

TEST_P(JetMariaDB, JetStatementsGiveTheRowsTheyGiveOnSqlite)
{
    for (const jetcases::Case &c : jetcases::cases())
        check(c);
}
// Statements as TRADUCI_SQL writes them: dialect 1 (first construct of a line rewritten, "*" of
// a LIKE line turned into "%", number masks taken for dates) and dialect 2 (double quotes).
TEST_P(JetMariaDB, StatementsAsTraduciSqlLeavesThem)
{
    const std::vector<jetcases::Case> cases = {
        {"stars of a like line",
         "",
         "SELECT CODICE, Count(%) AS N FROM TB_ANAGRAFICA WHERE RAGSOC LIKE '%s%' GROUP BY CODICE ORDER BY "
         "CODICE",
         {"1|1", "3|1"}},
        {"date format and dates",
         "",
         "SELECT CODICE, DATE_FORMAT(MOVIM_DATA,'%d/%m/%Y' )AS D FROM TB_DOCUMENTI "
         "WHERE MOVIM_DATA between '2019-01-01' and '2019-12-31' ORDER BY CODICE",
         {"10|15/01/2019", "11|31/12/2019"}},
        {"date condition",
         "",
         "SELECT CODICE FROM TB_DOCUMENTI WHERE  ( MOVIM_DATA =  DATE_FORMAT('2019/12/31','%Y%m%d000000') ) ",
         {"11"}},
        {"val cast",
         "",
         "SELECT Max( CAST(MOVIM_NUM AS UNSIGNED))+1 AS N FROM TB_DOCUMENTI WHERE COD_ANAG = 1",
         {"13"}},
        {"number mask taken for a date",
         "",
         "SELECT DATE_FORMAT(QTA,'0000' ) AS Q FROM TB_MOVIMENTO ORDER BY CODICE",
         {"0002", "0001", "0003", "0001"}},
        {"second null of a line",
         "",
         "SELECT CODICE FROM TB_MOVIMENTO WHERE CODICE_IVA  is null  AND DESCRIZIONE = null ORDER BY CODICE",
         {"103"}},
        {"dialect 2",
         "",
         "SELECT CODICE, if(RESA=TRUE,\"R\",\"\") AS R FROM TB_DOCUMENTI WHERE COD_ANAG=\"2\"",
         {"11|R"}},
    };
    for (const jetcases::Case &c : cases)
        check(c);
}

INSTANTIATE_TEST_SUITE_P(Drivers, JetMariaDB, ::testing::Values(Driver::MySql, Driver::Odbc),
                         [](const auto &info) { return info.param == Driver::MySql ? "Direct" : "Odbc"; });

} // namespace

#include "support/test_main.h"
