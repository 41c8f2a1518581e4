// The MariaDB adapter's output on a real server: the Jet statements of jet_cases give the same
// rows as on SQLite, and so do statements as TRADUCI_SQL leaves them. Runs directly (QMYSQL) and
// through the ODBC source; skipped when scripts/test has not started a server.

#include "platform/db/jet.h"
#include "platform/db/jet_cases.h"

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
        const QString host = qEnvironmentVariable("ZUP_TEST_MYSQL_HOST");
        const QString dsn = qEnvironmentVariable("ZUP_TEST_ODBC_DSN");
        if (host.isEmpty() || (GetParam() == Driver::Odbc && dsn.isEmpty()))
            GTEST_SKIP() << "no MariaDB test server (run scripts/test)";
        if (GetParam() == Driver::MySql) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
            db.setHostName(host);
            db.setPort(qEnvironmentVariableIntValue("ZUP_TEST_MYSQL_PORT"));
            db.setDatabaseName(qEnvironmentVariable("ZUP_TEST_MYSQL_DATABASE"));
            db.setUserName(qEnvironmentVariable("ZUP_TEST_MYSQL_USER"));
            db.setPassword(qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection);
            db.setDatabaseName(dsn);
        }
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    void TearDown() override
    {
        if (db.isOpen())
            for (const jetcases::TableDef &t : jetcases::tables())
                QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t.name)));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    void load()
    {
        static const char *const types[] = {"VARCHAR(60)", "INT", "DOUBLE", "DATETIME"};
        for (const jetcases::TableDef &t : jetcases::tables()) {
            QStringList columns;
            for (const jetcases::Column &c : t.columns)
                columns << QStringLiteral("%1 %2").arg(QLatin1String(c.name),
                                                       QLatin1String(types[int(c.type)]));
            exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t.name)));
            exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.name), columns.join(u',')));
        }
        for (const QString &insert : jetcases::inserts())
            exec(insert);
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    bool run(QSqlQuery &q, const QString &sql, const QVariantMap &params = {})
    {
        if (!q.prepare(db::adaptToMariaDB(sql)))
            return false;
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        return q.exec();
    }

    void check(const jetcases::Case &c)
    {
        SCOPED_TRACE(c.name);
        load();
        QSqlQuery q(db);
        if (*c.exec) {
            ASSERT_TRUE(run(q, QString::fromUtf8(c.exec)))
                << db::adaptToMariaDB(QString::fromUtf8(c.exec)).toStdString() << ": "
                << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(run(q, QString::fromUtf8(c.query), c.params))
            << db::adaptToMariaDB(QString::fromUtf8(c.query)).toStdString() << ": "
            << q.lastError().text().toStdString();
        EXPECT_EQ(jetcases::rowsOf(q).join(u'\n').toStdString(), c.rows.join(u'\n').toStdString());
    }

    const QString connection = QStringLiteral("jet_mariadb_test");
    QSqlDatabase db;
};

TEST_P(JetMariaDB, JetStatementsGiveTheRowsTheyGiveOnSqlite)
{
    for (const jetcases::Case &c : jetcases::cases()) {
        // QODBC binds a text value with a trailing NUL that Connector/ODBC keeps ("12\0"):
        // bound text is the db layer's to fix, not the adapter's.
        if (GetParam() == Driver::Odbc && !c.params.isEmpty())
            continue;
        check(c);
    }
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
