// The db layer on every backend: queries with parameters, fields by name, live edits,
// duplicate keys, transactions, master-detail.

#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "support/test_main.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <optional>

using namespace db;

// Fixture per backend: a fresh test database with TB_PROVA (keyed), TB_RIGHE (its detail rows
// through COD_PROVA) and TB_SENZA_CHIAVE (no key), created through exec before each test.
class DataSetTest : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        t->db().exec(
            QStringLiteral("CREATE TABLE TB_PROVA (CODICE INTEGER NOT NULL PRIMARY KEY, "
                           "DESCRIZIONE VARCHAR(50), PREZZO DOUBLE, DATA_INS DATETIME, FLAG INTEGER)"));
        t->db().exec(QStringLiteral("CREATE TABLE TB_RIGHE (CODICE INTEGER NOT NULL PRIMARY KEY, "
                                    "COD_PROVA INTEGER, NOTE VARCHAR(50))"));
        t->db().exec(QStringLiteral("CREATE TABLE TB_SENZA_CHIAVE (A INTEGER, B VARCHAR(10))"));
        // Drops the cached layout after the three tables are made, so data sets opened in the test
        // read their columns and keys from the database.
        t->db().invalidateStructure();
    }

    // Inserts one TB_PROVA row through a parameterised Query; expecting ExecSQL to report 1
    // affected row makes a silent no-op fail the calling test.
    void insert(int code, const QString &descr, double prezzo, const QDateTime &d, int flag = 0)
    {
        Query q;
        q.SQL << QStringLiteral("INSERT INTO TB_PROVA (CODICE, DESCRIZIONE, PREZZO, DATA_INS, FLAG)")
              << QStringLiteral("VALUES (:CODICE, :DESCR, :PREZZO, :DATA, :FLAG)");
        q.SetParam(QStringLiteral("CODICE"), code);
        // The lower-case name still fills :DESCR, so parameter names are matched regardless of
        // case.
        q.SetParam(QStringLiteral("descr"), descr);
        q.SetParam(QStringLiteral("PREZZO"), prezzo);
        q.SetParam(QStringLiteral("DATA"), d);
        q.SetParam(QStringLiteral("FLAG"), flag);
        EXPECT_EQ(q.ExecSQL(), 1);
    }

    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(DataSetTest, ReadsFieldsByNameInEveryForm)
{
    const QDateTime d(QDate(2024, 9, 5), QTime(9, 3, 7));
    // FLAG -1 is the value read back as true below; the accented text checks that non-ASCII
    // characters make the round trip.
    insert(1, QStringLiteral("Matematica è bella"), 12.5, d, -1);
    Query q;
    q.SQL << QStringLiteral("SELECT * FROM TB_PROVA WHERE CODICE = :C");
    q.SetParam(QStringLiteral("C"), 1);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 1);
    // The lower-case field name finds DESCRIZIONE, so field names also match regardless of case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("descrizione")).AsString(), QStringLiteral("Matematica è bella"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODICE")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 12.5);
    // AsString formats the Italian way: a decimal comma for numbers, day/month/year with seconds
    // for date-times.
    EXPECT_EQ(q.FieldByName(QStringLiteral("PREZZO")).AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA_INS")).AsDateTime(), d);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA_INS")).AsString(), QStringLiteral("05/09/2024 09:03:07"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("FLAG")).AsBoolean()); // a Jet True (-1)
    q.Next();
    EXPECT_TRUE(q.Eof());
    // An unknown field name throws DbError instead of returning an empty field.
    EXPECT_THROW(q.FieldByName(QStringLiteral("MANCANTE")), DbError);
}

TEST_P(DataSetTest, NullsAndEmptyResults)
{
    Query q;
    q.SQL << QStringLiteral("INSERT INTO TB_PROVA (CODICE) VALUES (7)");
    q.ExecSQL();
    // SQL is a list appended with <<, so it is cleared before the next statement; otherwise the
    // two texts would run as one.
    q.SQL.clear();
    q.SQL << QStringLiteral("SELECT * FROM TB_PROVA");
    q.Open();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DESCRIZIONE")).IsNull());
    // A Null number reads as 0.0 and a Null text as an empty string, while IsNull still tells Null
    // apart.
    EXPECT_EQ(q.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QString());
    q.Close();
    q.SQL.clear();
    q.SQL << QStringLiteral("SELECT * FROM TB_PROVA WHERE CODICE = 99");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_P(DataSetTest, NavigatesBothWays)
{
    for (int i = 1; i <= 5; ++i)
        insert(i, QStringLiteral("R%1").arg(i), i, QDateTime(QDate(2024, 1, i), QTime(0, 0)));
    Query q;
    q.SQL << QStringLiteral("SELECT CODICE FROM TB_PROVA ORDER BY CODICE");
    q.Open();
    int n = 0;
    for (q.First(); !q.Eof(); q.Next())
        ++n;
    EXPECT_EQ(n, 5);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODICE")).AsInteger(), 5);
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODICE")).AsInteger(), 4);
    // Locate moves to the first row matching the values and returns whether it found one; RecNo is
    // zero-based, so code 2 among codes 1..5 is record 1.
    EXPECT_TRUE(q.Locate({QStringLiteral("CODICE")}, {2}));
    EXPECT_EQ(q.RecNo(), 1);
    // A Locate that finds nothing returns false.
    EXPECT_FALSE(q.Locate({QStringLiteral("CODICE")}, {9}));
}

TEST_P(DataSetTest, LiveEditInsertDeleteByKey)
{
    insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    insert(2, QStringLiteral("due"), 2, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    Query q;
    q.RequestLive = true;
    q.SQL << QStringLiteral("SELECT * FROM TB_PROVA ORDER BY CODICE");
    q.Open();
    q.Next();
    // Edit and Post write the row found by its key; a description holding single and double quotes
    // checks that the text is bound, not pasted.
    q.Edit();
    q.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(QStringLiteral("l'altro \"due\""));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("CODICE")).SetAsInteger(3);
    q.FieldByName(QStringLiteral("DATA_INS")).SetAsDateTime(QDateTime(QDate(2025, 2, 28), QTime(10, 0)));
    q.Post();
    // An appended and posted row stays in the open data set, so the count rises to 3 without
    // reopening.
    EXPECT_EQ(q.RecordCount(), 3);
    q.First();
    // Deleting the first row makes the next one, code 2, current.
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODICE")).AsInteger(), 2);

    // A second query reads the stored rows, showing that the edit, the insert and the delete
    // reached the database, not just the data set in memory.
    Query r;
    r.SQL << QStringLiteral("SELECT CODICE, DESCRIZIONE, DATA_INS FROM TB_PROVA ORDER BY CODICE");
    r.Open();
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("l'altro \"due\""));
    r.Next();
    EXPECT_EQ(r.FieldByName(QStringLiteral("DATA_INS")).AsDateTime(),
              QDateTime(QDate(2025, 2, 28), QTime(10, 0)));
}

// Two identical rows and no key: the edit and the delete must still touch one row only, as the
// counts of 1 show.
TEST_P(DataSetTest, EditsRowsOfATableWithoutKey)
{
    t->db().exec(QStringLiteral("INSERT INTO TB_SENZA_CHIAVE (A, B) VALUES (1, 'x')"));
    t->db().exec(QStringLiteral("INSERT INTO TB_SENZA_CHIAVE (A, B) VALUES (1, 'x')"));
    Table tb;
    tb.TableName = QStringLiteral("TB_SENZA_CHIAVE");
    tb.Open();
    tb.Edit();
    tb.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("y"));
    tb.Post();
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_SENZA_CHIAVE WHERE B = 'y'")).toInt(),
              1);
    tb.Delete();
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_SENZA_CHIAVE")).toInt(), 1);
}

TEST_P(DataSetTest, DuplicateKeyIsRecognisedAndCanBeRetried)
{
    insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    Table tb;
    tb.TableName = QStringLiteral("TB_PROVA");
    tb.Open();
    tb.Append();
    tb.FieldByName(QStringLiteral("CODICE")).SetAsInteger(1);
    try {
        tb.Post();
        // FAIL returns from the test, so the checks below run only when the duplicate was refused.
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey()) << e.what();
    }
    // After a refused Post the data set stays in Insert with its values, so they can be corrected
    // and posted again.
    EXPECT_EQ(tb.State(), DataSetState::Insert); // the row stays in edit

    int tries = 0;
    // OnPostError decides after a failed Post: Retry posts again with the changed values, Fail
    // lets the error through; here a duplicate changes CODICE to 2 and retries once.
    tb.OnPostError = [&](DataSet &ds, const DbError &e) {
        if (!e.isDuplicateKey())
            return PostErrorAction::Fail;
        ++tries;
        ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(2);
        return PostErrorAction::Retry;
    };
    tb.Post();
    EXPECT_EQ(tries, 1);
    // Two rows are stored: the first insert's code 1 and the retried code 2.
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 2);

    // Other errors are not duplicates.
    Query bad;
    bad.SQL << QStringLiteral("INSERT INTO TB_MANCANTE (X) VALUES (1)");
    try {
        // A missing table also throws DbError, but isDuplicateKey tells it apart.
        bad.ExecSQL();
        FAIL();
    } catch (const DbError &e) {
        EXPECT_FALSE(e.isDuplicateKey());
    }
}

TEST_P(DataSetTest, TransactionRollsBackUnlessCommitted)
{
    {
        // A Transaction left without commit rolls back as it leaves scope, so the row inserted
        // inside is gone.
        Transaction tr(t->db());
        insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    }
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 0);
    {
        Transaction tr(t->db());
        insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        // commit keeps the row once the scope ends.
        tr.commit();
    }
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 1);
}

TEST_P(DataSetTest, DetailFollowsMaster)
{
    insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    insert(2, QStringLiteral("due"), 2, QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    t->db().exec(QStringLiteral(
        "INSERT INTO TB_RIGHE (CODICE, COD_PROVA, NOTE) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 2, 'c')"));
    Query master;
    master.SQL << QStringLiteral("SELECT * FROM TB_PROVA ORDER BY CODICE");
    Table detail;
    detail.TableName = QStringLiteral("TB_RIGHE");
    detail.IndexFieldNames = QStringLiteral("CODICE");
    // The detail follows the master's current row, master CODICE matched to detail COD_PROVA: code
    // 1 has one detail row and code 2 has two.
    detail.SetMasterSource(&master, {QStringLiteral("CODICE")}, {QStringLiteral("COD_PROVA")});
    // Only the master is opened; the detail follows it without an Open of its own.
    master.Open();
    EXPECT_EQ(detail.RecordCount(), 1);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 2);
    detail.Append();
    detail.FieldByName(QStringLiteral("CODICE")).SetAsInteger(4);
    // The appended detail row takes COD_PROVA 2 from the master's current row without being set.
    detail.Post();
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COD_PROVA FROM TB_RIGHE WHERE CODICE = 4")).toInt(), 2);

    // A detail query takes its parameter from the master field of the same name.
    Query dq;
    dq.SQL << QStringLiteral("SELECT * FROM TB_RIGHE WHERE COD_PROVA = :CODICE");
    // Without field lists, the query fills :CODICE from the master field of the same name; after
    // First, code 1 gives its one row.
    dq.SetMasterSource(&master);
    master.First();
    EXPECT_EQ(dq.RecordCount(), 1);
}

TEST_P(DataSetTest, CalculatedFieldsAndEvents)
{
    insert(1, QStringLiteral("uno"), 2.5, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    Query q;
    q.SQL << QStringLiteral("SELECT * FROM TB_PROVA");
    // DOPPIO is not a column but a calculated field that OnCalcFields fills on each row from
    // PREZZO: 2.5 × 2 = 5.0.
    q.AddCalcField(QStringLiteral("DOPPIO"));
    int opened = 0, closed = 0;
    // BeforeOpen and AfterClose each fire once for one Open and one Close.
    q.BeforeOpen = [&](DataSet &) { ++opened; };
    q.AfterClose = [&](DataSet &) { ++closed; };
    q.OnCalcFields = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("DOPPIO"))
            .SetAsFloat(ds.FieldByName(QStringLiteral("PREZZO")).AsFloat() * 2);
    };
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("DOPPIO")).AsFloat(), 5.0);
    q.Close();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_P(DataSetTest, TextWithSpecialCharactersIsBoundNotPasted)
{
    // Quote, hash, double quote, percent, asterisk, underscore and backslash are characters a
    // pasted statement or a pattern match could misread; each must find exactly its own row.
    const QStringList texts{QStringLiteral("l'arte"), QStringLiteral("a#b"), QStringLiteral("x\"y"),
                            QStringLiteral("50%"),    QStringLiteral("*"),   QStringLiteral("a_b"),
                            QStringLiteral("c:\\d")};
    for (int i = 0; i < texts.size(); ++i)
        insert(i + 1, texts.at(i), 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // An extra row that a text such as * read as a wildcard would also match, turning a count of 1
    // into 2.
    insert(100, QStringLiteral("altro"), 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    for (const QString &s : texts) {
        Query q;
        q.SQL << QStringLiteral("SELECT CODICE FROM TB_PROVA WHERE DESCRIZIONE = :T");
        q.SetParam(QStringLiteral("T"), s);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << s.toStdString();
    }
    // The 7 texts plus the extra row: each insert stored its text once.
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), texts.size() + 1);
}

TEST_P(DataSetTest, DatesOrderAndCompare)
{
    insert(1, QStringLiteral("a"), 0, QDateTime(QDate(2024, 12, 31), QTime(23, 0)));
    insert(2, QStringLiteral("b"), 0, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    insert(3, QStringLiteral("c"), 0, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    Query q;
    q.SQL << QStringLiteral(
        "SELECT CODICE FROM TB_PROVA WHERE DATA_INS >= :DAL AND DATA_INS < :AL ORDER BY DATA_INS");
    // A QDate lower bound compares with DATETIME values: from 2024-02-01 00:00 up to but not
    // including 2025-01-01 00:00, codes 2 and 1 match in date order, and code 3, which sits
    // exactly at the bound, is left out.
    q.SetParam(QStringLiteral("DAL"), QDate(2024, 2, 1));
    q.SetParam(QStringLiteral("AL"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    q.Open();
    QList<int> codes;
    for (; !q.Eof(); q.Next())
        codes << q.FieldByName(QStringLiteral("CODICE")).AsInteger();
    EXPECT_EQ(codes, (QList<int>{2, 1}));
}

// SQLite's stored date form reads as a local date-time, the same value each time it is read
// again; a text that only looks like one (a field out of range, a day the month lacks) stays text.
TEST(NormalizeValue, StoredDatesAndLookAlikes)
{
    // Converted twice, to show that a repeated conversion gives the same value with the same local
    // time spec.
    for (int volta = 0; volta < 2; ++volta) {
        const QVariant d = normalizeValue(Backend::SQLite, QStringLiteral("2024-05-20 23:59:58"));
        EXPECT_EQ(d.typeId(), QMetaType::QDateTime);
        EXPECT_EQ(d.toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(23, 59, 58)));
        EXPECT_EQ(d.toDateTime().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(normalizeValue(Backend::SQLite, QStringLiteral("2024-05-21 00:00:00")).toDateTime(),
                  QDateTime(QDate(2024, 5, 21), QTime(0, 0)));
    }
    // Hour 24, minute 60, month 13, 30 February, month 0 and a T separator all look like the
    // stored form but are not, so each stays the same text.
    for (const char *testo : {"2024-05-20 24:00:00", "2024-05-20 23:60:00", "2024-13-01 00:00:00",
                              "2024-02-30 00:00:00", "2024-00-10 00:00:00", "2024-05-20T00:00:00"}) {
        const QVariant v = normalizeValue(Backend::SQLite, QString::fromLatin1(testo));
        EXPECT_EQ(v.typeId(), QMetaType::QString) << testo;
        EXPECT_EQ(v.toString(), QString::fromLatin1(testo));
    }
    // The conversion applies to SQLite only; the same text from MariaDB stays a string.
    EXPECT_EQ(normalizeValue(Backend::MariaDB, QStringLiteral("2024-05-20 23:59:58")).typeId(),
              QMetaType::QString);
}

// A long list is read as it is asked for: its count comes without its rows, and whatever this or
// another connection writes meanwhile, its rows stay those of its opening while this
// connection's own reads and transactions see the archive as it is now.
TEST_P(DataSetTest, ALongListKeepsTheRowsOfItsOpeningWhileTheArchiveMovesOn)
{
    // 15 blocks of 100 rows give codes 1 to 1500; the description pads the code to four digits, so
    // descending description order runs from code 1500 down.
    for (int blocco = 0; blocco < 15; ++blocco) {
        QStringList righe;
        for (int i = blocco * 100 + 1; i <= blocco * 100 + 100; ++i)
            righe << QStringLiteral("(%1, 'Riga %2', %1)").arg(i).arg(i, 4, 10, QLatin1Char('0'));
        t->db().exec(QStringLiteral("INSERT INTO TB_PROVA (CODICE, DESCRIZIONE, PREZZO) VALUES ") +
                     righe.join(QLatin1Char(',')));
    }
    Query q;
    q.SQL << QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_PROVA")
          << QStringLiteral("WHERE CODICE > :MINIMO") << QStringLiteral("ORDER BY DESCRIZIONE DESC");
    // CODICE > 100 leaves 1400 rows.
    q.SetParam(QStringLiteral("MINIMO"), 100);
    q.Open();
    // Where rows are read on demand, the count is known before all rows are read, so RowsRead
    // stays below 1400.
    const bool aRichiesta = GetParam() != Backend::ODBC; // an ODBC driver may stream: read at once
    EXPECT_EQ(q.RecordCount(), 1400);
    if (aRichiesta) {
        EXPECT_LT(q.RowsRead(), 1400);
    }

    // Another workstation deletes and renames; this connection renames, then writes in a transaction.
    {
        // A second connection, ALTRA, deletes codes 1001–1500 and renames 1–500, then closes; this
        // connection zeroes every price, leaving 1000 rows, and a committed insert of 5000 brings
        // them to 1001.
        Database &altra = Database::open(QStringLiteral("ALTRA"), t->params());
        altra.exec(QStringLiteral("DELETE FROM TB_PROVA WHERE CODICE > 1000"));
        altra.exec(QStringLiteral("UPDATE TB_PROVA SET DESCRIZIONE = 'Altra' WHERE CODICE <= 500"));
        Database::close(QStringLiteral("ALTRA"));
    }
    t->db().exec(QStringLiteral("UPDATE TB_PROVA SET PREZZO = 0"));
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 1000);
    {
        Transaction tr(t->db());
        insert(5000, QStringLiteral("Nuova"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        tr.commit();
    }
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 1001);

    // The list: its 1400 rows as they were, in order; a Locate far down finds its row.
    EXPECT_EQ(q.RecordCount(), 1400);
    // The open list still counts 1400 rows, and row 150 still carries its old description,
    // although the other connection renamed it.
    ASSERT_TRUE(q.Locate({QStringLiteral("CODICE")}, {150}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("Riga 0150"));
    // With codes running from 1500 down to 101, code 150 sits at zero-based record 1500 − 150 =
    // 1350.
    EXPECT_EQ(q.RecNo(), 1500 - 150);
    QList<int> codici;
    for (q.First(); !q.Eof(); q.Next())
        codici << q.FieldByName(QStringLiteral("CODICE")).AsInteger();
    QList<int> attesi;
    for (int i = 1500; i > 100; --i)
        attesi << i;
    // Walking the whole list gives every code from 1500 down to 101 in order, including those the
    // other connection deleted.
    EXPECT_EQ(codici, attesi);

    // A list still being read keeps its rows when its connection closes.
    Query lontana(QStringLiteral("ALTRA"));
    // The query was built for connection ALTRA before that connection opened; once opened and then
    // closed, the query still counts 1001 rows and reaches the last code, the 5000 added above.
    Database::open(QStringLiteral("ALTRA"), t->params());
    lontana.SQL << QStringLiteral("SELECT CODICE FROM TB_PROVA ORDER BY CODICE");
    lontana.Open();
    Database::close(QStringLiteral("ALTRA"));
    EXPECT_EQ(lontana.RecordCount(), 1001);
    lontana.Last();
    EXPECT_EQ(lontana.FieldByName(QStringLiteral("CODICE")).AsInteger(), 5000);
}

// After a column is added, "SELECT *" reads it (SQLite readers opened before the change
// corrupted the row), also while a list opened before the change is still being read.
TEST_P(DataSetTest, SelectStarSeesAColumnAddedAfterEarlierReads)
{
    for (int i = 1; i <= 3; ++i)
        insert(i, QStringLiteral("Riga %1").arg(i), i, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // One SELECT * is opened and closed before the change, and a second query is left open across
    // it; later reads must not be spoiled by either.
    Query prima;
    prima.SQL << QStringLiteral("SELECT * FROM TB_PROVA WHERE CODICE = 1");
    prima.Open();
    prima.Close();
    Query aperta;
    aperta.SQL << QStringLiteral("SELECT CODICE FROM TB_PROVA");
    aperta.Open();

    t->db().exec(QStringLiteral("ALTER TABLE TB_PROVA ADD NUOVA_A VARCHAR(10)"));
    t->db().exec(QStringLiteral("ALTER TABLE TB_PROVA ADD NUOVA_B INTEGER"));
    t->db().exec(QStringLiteral("UPDATE TB_PROVA SET NUOVA_A = 'x', NUOVA_B = CODICE * 10"));
    // Drops the cached layout after the two columns are added and filled, NUOVA_A with 'x' and
    // NUOVA_B with CODICE × 10.
    t->db().invalidateStructure();

    // Two turns: the first with the earlier list still open, the second after it is closed; both
    // times row 2 must read NUOVA_A 'x' and NUOVA_B 20.
    for (int giro = 0; giro < 2; ++giro) {
        Query dopo;
        dopo.SQL << QStringLiteral("SELECT * FROM TB_PROVA WHERE CODICE = :C");
        dopo.SetParam(QStringLiteral("C"), 2);
        dopo.Open();
        ASSERT_FALSE(dopo.Eof());
        EXPECT_EQ(dopo.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("Riga 2"));
        EXPECT_EQ(dopo.FieldByName(QStringLiteral("NUOVA_A")).AsString(), QStringLiteral("x"));
        EXPECT_EQ(dopo.FieldByName(QStringLiteral("NUOVA_B")).AsInteger(), 20);
        aperta.Close();
    }
}

TEST_P(DataSetTest, ALayoutChangeForgetsWhatItChangedAndKeepsTheRest)
{
    Database &d = t->db();
    // The view over TB_PROVA is made on SQLite only; its column count shows whether a SELECT *
    // view follows the table.
    const bool lite = GetParam() == Backend::SQLite;
    if (lite)
        d.exec(QStringLiteral("CREATE VIEW V_PROVA AS SELECT * FROM TB_PROVA"));
    // TB_RIGHE's three columns are read first, so later checks can show they stay the same while
    // other tables change.
    const QStringList righe = d.columns(QStringLiteral("TB_RIGHE"));
    ASSERT_EQ(righe.size(), 3);
    // Table names match regardless of case; asking about an unknown column or table returns false
    // instead of throwing.
    EXPECT_FALSE(d.hasColumn(QStringLiteral("tb_prova"), QStringLiteral("NUOVA")));
    EXPECT_FALSE(d.hasColumn(QStringLiteral("TB_NUOVA"), QStringLiteral("A")));
    if (lite)
        EXPECT_EQ(d.columnInfo(QStringLiteral("V_PROVA")).size(), 5);

    // A column added through the db layer; the list of tables and the other tables stay.
    d.exec(QStringLiteral("ALTER TABLE TB_PROVA ADD NUOVA VARCHAR(10)"));
    EXPECT_TRUE(d.hasColumn(QStringLiteral("tb_prova"), QStringLiteral("nuova")));
    const ColumnInfo *nuova = d.column(QStringLiteral("TB_PROVA"), QStringLiteral("NUOVA"));
    ASSERT_NE(nuova, nullptr);
    // The new column's declared size, 10, is known at once without an invalidate call.
    EXPECT_EQ(nuova->length, 10);
    EXPECT_EQ(d.columns(QStringLiteral("TB_RIGHE")), righe);
    // The view over the table shows it too (SQLite reads a view's "*" at each use).
    if (lite)
        EXPECT_EQ(d.columnInfo(QStringLiteral("V_PROVA")).size(), 6);

    // A table made, an index made.
    d.exec(QStringLiteral("CREATE TABLE TB_NUOVA (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(5))"));
    // CREATE TABLE through exec makes the table and its key known at once; the CREATE INDEX after
    // it leaves the cached columns as they were.
    EXPECT_TRUE(d.hasTable(QStringLiteral("tb_nuova")));
    EXPECT_TRUE(d.hasColumn(QStringLiteral("TB_NUOVA"), QStringLiteral("A")));
    EXPECT_EQ(d.primaryKey(QStringLiteral("TB_NUOVA")), QStringList{QStringLiteral("A")});
    d.exec(QStringLiteral("CREATE INDEX IDX_RIGHE_NOTE ON TB_RIGHE (NOTE)"));
    EXPECT_EQ(d.columns(QStringLiteral("TB_RIGHE")), righe);
    EXPECT_TRUE(d.hasColumn(QStringLiteral("TB_PROVA"), QStringLiteral("NUOVA")));

    // A column that the db layer did not see added (another workstation's): seen once its table
    // is invalidated, the other tables as they were.
    ASSERT_TRUE(QSqlQuery(d.sql()).exec(QStringLiteral("ALTER TABLE TB_RIGHE ADD ALTRA INTEGER")));
    // This ALTER ran on the raw Qt connection, outside the layer, so the cached layout lacks ALTRA
    // until invalidateTable runs; that call takes the name in any case and leaves the other
    // tables' entries alone.
    EXPECT_FALSE(d.hasColumn(QStringLiteral("TB_RIGHE"), QStringLiteral("ALTRA")));
    d.invalidateTable(QStringLiteral("tb_righe"));
    EXPECT_TRUE(d.hasColumn(QStringLiteral("TB_RIGHE"), QStringLiteral("ALTRA")));
    EXPECT_NE(d.column(QStringLiteral("TB_RIGHE"), QStringLiteral("ALTRA")), nullptr);
    EXPECT_TRUE(d.hasColumn(QStringLiteral("TB_PROVA"), QStringLiteral("NUOVA")));
    EXPECT_TRUE(d.hasTable(QStringLiteral("TB_NUOVA")));
}

namespace
{

// TB_NUMERI with the numbers from 1 to quanti.
void numeri(testdb::TestDatabase &t, int quanti)
{
    // Builds the numbers with a recursive common table expression in a single INSERT ... SELECT;
    // the count is pasted in with arg.
    t.db().exec(QStringLiteral("CREATE TABLE TB_NUMERI (N INTEGER)"));
    t.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO TB_NUMERI SELECT i FROM n")
                    .arg(quanti));
}

} // namespace

// While the program is idle an SQLite list reads the rest of its rows, letting its read snapshot go.
namespace
{

// The other workstation: this program run again, writing one statement in a transaction of its
// own. Arguments: backend, location, statement.
int altraPostazione(const QStringList &args)
{
    // Runs in a child process; after the flag, positions 2, 3 and 4 hold the backend as a number,
    // the archive location and the statement. Exit code 0 means committed; 1 means a DbError,
    // whose message goes to standard error.
    try {
        Database &d =
            Database::open(QStringLiteral("ALTRA"),
                           testdb::connectionParams(Backend(args.value(2).toInt()), args.value(3), 20));
        Transaction tr(d);
        d.exec(args.value(4));
        tr.commit();
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
// Ties the --altra-postazione flag to altraPostazione, the flag altra() passes when it starts the
// helper.
const testmain::HelperProcess kAltraPostazione("--altra-postazione", altraPostazione);

} // namespace

// Another workstation, a process of its own, on the same archive.
class TwoWorkstations : public DataSetTest
{
  protected:
    // Each test starts with row 1 stored and tb open on TB_PROVA; the conflict question is
    // answered by the lambda, which records the fields asked about and returns tenereLaPropria.
    void SetUp() override
    {
        DataSetTest::SetUp();
        insert(1, QStringLiteral("uno"), 1, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        tb.TableName = QStringLiteral("TB_PROVA");
        tb.Open();
        // setConflictChoice is called on DataSet, not on tb, so the answer applies to every data
        // set while the test runs.
        DataSet::setConflictChoice([this](const QStringList &campi) {
            chiesti << campi;
            return tenereLaPropria;
        });
    }
    void TearDown() override { tb.Close(); }
    // Runs the statement as the other workstation and waits for its commit.
    void altra(const QString &sql)
    {
        const auto p = testmain::startHelper(
            {QStringLiteral("--altra-postazione"), QString::number(int(GetParam())), t->location(), sql});
        // Waits up to 60 seconds for the child; a nonzero exit code fails the test and prints the
        // statement.
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << sql.toStdString();
    }
    // Reads a column of row 1 straight from the database, bypassing tb, to see what was really
    // stored.
    QString stored(const char *column)
    {
        return t->db()
            .scalar(QStringLiteral("SELECT %1 FROM TB_PROVA WHERE CODICE = 1").arg(QLatin1String(column)))
            .toString();
    }
    // Posts an edit of one field; the message of a refused save, empty when stored.
    QString post(const char *field, const QVariant &value)
    {
        // Edits one field and posts it, returning the message of a refused post or an empty string
        // when stored; tb is left in whatever state Post leaves it.
        tb.Edit();
        tb.FieldByName(QLatin1String(field)).SetValue(value);
        try {
            tb.Post();
            return QString();
        } catch (const DbError &e) {
            return e.message();
        }
    }
    Table tb;
    QStringList chiesti;         // the fields a refused save asked about
    bool tenereLaPropria = true; // the answer
};

TEST_P(TwoWorkstations, AnEditWritesOnlyWhatChangedWhereTheRowStillHoldsWhatWasRead)
{
    // The other workstation changes the description: a price edit keeps it.
    altra(QStringLiteral("UPDATE TB_PROVA SET DESCRIZIONE = 'altra' WHERE CODICE = 1"));
    // The other side changed the description and this side the price, different fields, so the
    // save succeeds and 'altra' survives: only PREZZO was written.
    EXPECT_EQ(post("PREZZO", 7.5), QString());
    EXPECT_EQ(stored("DESCRIZIONE"), QStringLiteral("altra"));
    EXPECT_EQ(stored("PREZZO").toDouble(), 7.5);

    // Its change of the field edited here: nothing written; the row read again, in edit, with
    // the value typed here, the question asked about that field only.
    altra(QStringLiteral("UPDATE TB_PROVA SET PREZZO = 9 WHERE CODICE = 1"));
    // Both sides changed PREZZO: the post is refused, the question covers PREZZO alone, 9 stays
    // stored, and tb is back in Edit showing 8 over the row read again.
    EXPECT_EQ(post("PREZZO", 8.0), reappliedConflictMessage());
    EXPECT_EQ(chiesti, QStringList{QStringLiteral("PREZZO")});
    EXPECT_EQ(stored("PREZZO").toDouble(), 9.0);
    EXPECT_EQ(tb.State(), DataSetState::Edit);
    EXPECT_EQ(tb.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 8.0);
    // "Salva" again stores it.
    tb.Post();
    // The row now read holds 9, so the same 8 posts without conflict.
    EXPECT_EQ(stored("PREZZO").toDouble(), 8.0);

    // Both sides changed the price, only this one the description: the description typed here
    // stays, the price is the other workstation's when so answered; written at the next save only.
    chiesti.clear();
    // Answering false keeps the other side's values: PREZZO becomes 4 and FLAG 3 as read, while
    // DESCRIZIONE 'qui', changed only here, stays; nothing is stored until the next Post.
    tenereLaPropria = false;
    altra(QStringLiteral("UPDATE TB_PROVA SET PREZZO = 4, FLAG = 3 WHERE CODICE = 1"));
    tb.Edit();
    tb.FieldByName(QStringLiteral("DESCRIZIONE")).SetValue(QStringLiteral("qui"));
    EXPECT_EQ(post("PREZZO", 5.0), reappliedKeepingTheirsConflictMessage());
    EXPECT_EQ(chiesti, QStringList{QStringLiteral("PREZZO")});
    EXPECT_EQ(stored("DESCRIZIONE"), QStringLiteral("altra"));
    EXPECT_EQ(tb.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QStringLiteral("qui"));
    EXPECT_EQ(tb.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 4.0);
    EXPECT_EQ(tb.FieldByName(QStringLiteral("FLAG")).AsInteger(), 3);
    tb.Post();
    EXPECT_EQ(stored("DESCRIZIONE"), QStringLiteral("qui"));
    EXPECT_EQ(stored("PREZZO").toDouble(), 4.0);
    EXPECT_EQ(stored("FLAG").toInt(), 3);

    // A post inside the caller's transaction: no question while it is open, the own value shown
    // meanwhile; once it has ended the question comes with the first reading of the message
    // (before the box that shows it), once, and the message says what the answer did.
    chiesti.clear();
    altra(QStringLiteral("UPDATE TB_PROVA SET PREZZO = 6 WHERE CODICE = 1"));
    std::optional<DbError> rifiuto;
    {
        // Inside the caller's transaction the refusal comes as reappliedConflictMessage and no
        // question is asked; the question waits until the transaction has ended.
        Transaction tr(t->db());
        tb.Edit();
        tb.FieldByName(QStringLiteral("PREZZO")).SetValue(2.0);
        try {
            tb.Post();
        } catch (const DbError &e) {
            rifiuto = e;
            EXPECT_EQ(e.message(), reappliedConflictMessage());
        }
    }
    ASSERT_TRUE(rifiuto);
    // Processing events does not ask the question; only reading the message after the transaction
    // does.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chiesti.isEmpty());
    EXPECT_EQ(tb.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 2.0);
    // The first read of message() asks once; answering false puts the other side's 6 into PREZZO,
    // and the message now says so. A second read neither asks again nor changes anything.
    EXPECT_EQ(rifiuto->message(), reappliedKeepingTheirsConflictMessage());
    EXPECT_EQ(chiesti, QStringList{QStringLiteral("PREZZO")});
    EXPECT_EQ(tb.FieldByName(QStringLiteral("PREZZO")).AsFloat(), 6.0);
    EXPECT_EQ(rifiuto->message(), reappliedKeepingTheirsConflictMessage());
    EXPECT_EQ(chiesti.size(), 1);
    // Cancel ends the edit; with tenereLaPropria back to true, the next post starts from the 6
    // read again and stores 8.
    tb.Cancel();
    tenereLaPropria = true;
    // Read again, the same edit is stored.
    EXPECT_EQ(post("PREZZO", 8.0), QString());
    EXPECT_EQ(stored("PREZZO").toDouble(), 8.0);

    // A text set without a value is stored as Null and compares as Null at the next edit.
    EXPECT_EQ(post("DESCRIZIONE", QString()), QString());
    // An empty QString is stored as Null; the next edit compares the stored Null with the read
    // Null and succeeds.
    EXPECT_TRUE(t->db().scalar(QStringLiteral("SELECT DESCRIZIONE FROM TB_PROVA WHERE CODICE = 1")).isNull());
    EXPECT_EQ(post("DESCRIZIONE", QStringLiteral("dopo")), QString());
    EXPECT_EQ(stored("DESCRIZIONE"), QStringLiteral("dopo"));

    // A change of case only is a change.
    altra(QStringLiteral("UPDATE TB_PROVA SET DESCRIZIONE = 'ALTRA' WHERE CODICE = 1"));
    // 'altra' turned to 'ALTRA' counts as a change by the other side, so this edit of DESCRIZIONE
    // is refused.
    EXPECT_EQ(post("DESCRIZIONE", QStringLiteral("mia")), reappliedConflictMessage());
    EXPECT_EQ(stored("DESCRIZIONE"), QStringLiteral("ALTRA"));
    tb.Cancel();

    // A row deleted meanwhile is not "saved".
    altra(QStringLiteral("DELETE FROM TB_PROVA WHERE CODICE = 1"));
    // The other side deleted the row: the post is refused with conflictMessage, nothing is
    // inserted, and tb becomes empty.
    EXPECT_EQ(post("DESCRIZIONE", QStringLiteral("persa")), conflictMessage());
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_PROVA")).toInt(), 0);
    EXPECT_TRUE(tb.IsEmpty());
}

TEST_P(TwoWorkstations, ARowWithoutKeyIsFoundByAllItsValuesExactly)
{
    // On SQLite, NOME compares without case, so an equality lookup would match 'rossi' and 'ROSSI'
    // together; the test shows each row is still found exactly.
    const QString nocase = GetParam() == Backend::SQLite ? QStringLiteral(" COLLATE NOCASE") : QString();
    t->db().exec(QStringLiteral("CREATE TABLE TB_NOMI (N INTEGER, NOME VARCHAR(20)%1)").arg(nocase));
    t->db().invalidateStructure();
    // Five rows that differ only in case, a trailing space, Null and empty text, all with N = 1.
    for (const char *v : {"'rossi'", "'ROSSI'", "'rossi '", "NULL", "''"})
        t->db().exec(QStringLiteral("INSERT INTO TB_NOMI (N, NOME) VALUES (1, %1)").arg(QLatin1String(v)));
    const auto names = [&] {
        Query q;
        q.SQL << QStringLiteral("SELECT NOME FROM TB_NOMI WHERE N = 2");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << (q.Fields(0).IsNull() ? QStringLiteral("<null>")
                                         : QLatin1Char('[') + q.Fields(0).AsString() + QLatin1Char(']'));
        out.sort();
        return out;
    };
    Table n;
    n.TableName = QStringLiteral("TB_NOMI");
    n.Open();
    // Each row in turn: only that one changes.
    const QStringList expected[] = {
        {QStringLiteral("[rossi]")},
        {QStringLiteral("[ROSSI]"), QStringLiteral("[rossi]")},
        {QStringLiteral("[ROSSI]"), QStringLiteral("[rossi ]"), QStringLiteral("[rossi]")},
        {QStringLiteral("<null>"), QStringLiteral("[ROSSI]"), QStringLiteral("[rossi ]"),
         QStringLiteral("[rossi]")},
        {QStringLiteral("<null>"), QStringLiteral("[ROSSI]"), QStringLiteral("[]"),
         QStringLiteral("[rossi ]"), QStringLiteral("[rossi]")}};
    // Each turn moves one row from N = 1 to N = 2; the sorted names with N = 2 grow by exactly
    // that row, until all five have moved and none is left at 1.
    for (int i = 0; i < 5; ++i) {
        n.SetRecNo(i);
        n.Edit();
        n.FieldByName(QStringLiteral("N")).SetAsInteger(2);
        n.Post();
        EXPECT_EQ(names(), expected[i]) << i;
    }
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_NOMI WHERE N = 1")).toInt(), 0);
    // Changed by the other workstation: nothing written, read again.
    altra(QStringLiteral("UPDATE TB_NOMI SET NOME = 'verdi' WHERE NOME IS NULL"));
    // Record 3 is the Null row, as the fourth expected list shows; after the other side set it to
    // 'verdi' it no longer matches what was read, so Post throws and no row gets N = 3.
    n.SetRecNo(3);
    n.Edit();
    n.FieldByName(QStringLiteral("N")).SetAsInteger(3);
    EXPECT_THROW(n.Post(), DbError);
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_NOMI WHERE N = 3")).toInt(), 0);
}

// A table without key whose rows a re-read key names: a refused edit finds its row again by it and
// puts the changes made here back on it; a listener of the state sees the edit end when the data
// are read again.
TEST_P(TwoWorkstations, ARowWithoutKeyIsFoundAgainByItsRereadKey)
{
    t->db().exec(
        QStringLiteral("CREATE TABLE TB_RATE (DOC INTEGER, ORD INTEGER, NOTA VARCHAR(20), STATO INTEGER)"));
    t->db().invalidateStructure();
    for (int ord : {1, 2})
        t->db().exec(
            QStringLiteral("INSERT INTO TB_RATE (DOC, ORD, NOTA, STATO) VALUES (7, %1, 'x', 0)").arg(ord));
    Table r;
    r.TableName = QStringLiteral("TB_RATE");
    // With no key, SetRereadKey names DOC and ORD as the columns that find a row again after a
    // refusal; IndexFieldNames keeps the rows in ORD order.
    r.IndexFieldNames = QStringLiteral("ORD");
    r.SetRereadKey({QStringLiteral("DOC"), QStringLiteral("ORD")});
    r.Open();
    QList<DataSetState> stati;
    // Records each state change of r, so the sequence a refused post goes through can be checked.
    QObject::connect(&r, &DataSet::stateChanged, [&] { stati << r.State(); });
    r.SetRecNo(1);
    r.Edit();
    r.FieldByName(QStringLiteral("NOTA")).SetValue(QStringLiteral("qui"));
    // The other side changes STATO of ORD 2, the row being edited here, after the edit has begun.
    altra(QStringLiteral("UPDATE TB_RATE SET STATO = 1 WHERE ORD = 2"));
    stati.clear();
    try {
        r.Post();
        ADD_FAILURE() << "saved over the other workstation's change";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), reappliedConflictMessage());
    }
    ASSERT_GE(stati.size(), 3);
    // The refused post closes and reopens the data set (Inactive, then Browse) and ends in Edit on
    // ORD 2, found by the re-read key, with the note typed here put back and STATO 1 as now
    // stored.
    EXPECT_EQ(stati.mid(0, 2), (QList<DataSetState>{DataSetState::Inactive, DataSetState::Browse}));
    EXPECT_EQ(stati.last(), DataSetState::Edit);
    EXPECT_EQ(r.FieldByName(QStringLiteral("ORD")).AsInteger(), 2);
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("qui"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("STATO")).AsInteger(), 1);
    // The second Post writes NOTA onto ORD 2 only; ORD 1 keeps 'x' and the other side's STATO
    // stays.
    r.Post();
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT NOTA FROM TB_RATE WHERE ORD = 2")).toString(),
              QStringLiteral("qui"));
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT NOTA FROM TB_RATE WHERE ORD = 1")).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT STATO FROM TB_RATE WHERE ORD = 2")).toInt(), 1);
}

// A refused delete deletes nothing. A row changed meanwhile is found again by its re-read key and
// made current (the rows before it gone too), and the error is no gone row's; a row deleted
// meanwhile makes it one, the rows left untouched.
TEST_P(TwoWorkstations, ARefusedDeleteTellsAChangedRowFromAGoneOne)
{
    t->db().exec(
        QStringLiteral("CREATE TABLE TB_RATE (DOC INTEGER, ORD INTEGER, NOTA VARCHAR(20), STATO INTEGER)"));
    t->db().invalidateStructure();
    for (int ord : {1, 2, 3})
        t->db().exec(
            QStringLiteral("INSERT INTO TB_RATE (DOC, ORD, NOTA, STATO) VALUES (7, %1, 'x', 0)").arg(ord));
    Table r;
    r.TableName = QStringLiteral("TB_RATE");
    r.IndexFieldNames = QStringLiteral("ORD");
    r.SetRereadKey({QStringLiteral("DOC"), QStringLiteral("ORD")});
    r.Open();
    const auto ordini = [&] {
        Query q;
        q.SQL << QStringLiteral("SELECT ORD, STATO FROM TB_RATE ORDER BY ORD");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString() + QLatin1Char('/') + q.Fields(1).AsString();
        return out;
    };

    // The current row is ORD 2; before the delete, the other side changes it and deletes ORD 1,
    // the row before it.
    r.SetRecNo(1);
    altra(QStringLiteral("UPDATE TB_RATE SET STATO = 1 WHERE ORD = 2"));
    altra(QStringLiteral("DELETE FROM TB_RATE WHERE ORD = 1"));
    try {
        r.Delete();
        ADD_FAILURE() << "deleted a row changed by the other workstation";
    } catch (const DbError &e) {
        // A changed row gives a conflict that is not a gone row: nothing is deleted, and ORD 2
        // with its new STATO 1 is made current.
        EXPECT_TRUE(e.isConflict());
        EXPECT_FALSE(e.isRowGone());
    }
    EXPECT_EQ(ordini(), (QStringList{QStringLiteral("2/1"), QStringLiteral("3/0")}));
    EXPECT_EQ(r.FieldByName(QStringLiteral("ORD")).AsInteger(), 2);
    EXPECT_EQ(r.FieldByName(QStringLiteral("STATO")).AsInteger(), 1);

    // Now ORD 2 itself is gone: the refused delete is flagged isRowGone, and ORD 3 remains stored,
    // untouched.
    altra(QStringLiteral("DELETE FROM TB_RATE WHERE ORD = 2"));
    try {
        r.Delete();
        ADD_FAILURE() << "a delete of a row no longer stored not refused";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_TRUE(e.isRowGone());
    }
    EXPECT_EQ(ordini(), QStringList{QStringLiteral("3/0")});
}

TEST_P(DataSetTest, AnInsertReadsBackItsNumberedKeyAndWritesAClearedFieldAsNull)
{
    // The key column numbers itself: INTEGER PRIMARY KEY on SQLite, AUTO_INCREMENT on the other
    // backends.
    const QString key = GetParam() == Backend::SQLite ? QStringLiteral("INTEGER PRIMARY KEY")
                                                      : QStringLiteral("INTEGER PRIMARY KEY AUTO_INCREMENT");
    t->db().exec(QStringLiteral("CREATE TABLE TB_AUTO (ID %1, NOTE VARCHAR(20) DEFAULT 'predefinita', "
                                "FLAG INTEGER NOT NULL DEFAULT 0, QTA DOUBLE DEFAULT 0)")
                     .arg(key));
    t->db().invalidateStructure();
    Table a;
    a.TableName = QStringLiteral("TB_AUTO");
    a.Open();
    for (int i = 0; i < 2; ++i) {
        a.Append();
        // The first row clears NOTE and the second sets 'x'; FLAG is cleared on both, although it
        // is declared NOT NULL with default 0.
        a.FieldByName(QStringLiteral("NOTE")).SetValue(i == 0 ? QVariant() : QVariant(QStringLiteral("x")));
        a.FieldByName(QStringLiteral("FLAG")).SetValue(QVariant());
        a.Post();
    }
    // After the second insert the current row holds the key the database assigned, 2, read back by
    // the post.
    EXPECT_EQ(a.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    a.First();
    EXPECT_EQ(a.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    // The key read back finds the row: this edit reaches row 1 only.
    a.Edit();
    a.FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("prima"));
    a.Post();
    Query q;
    q.SQL << QStringLiteral("SELECT ID, NOTE, FLAG, QTA FROM TB_AUTO ORDER BY ID");
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.Fields(0).AsInteger())
                    .arg(q.Fields(1).IsNull() ? QStringLiteral("<null>") : q.Fields(1).AsString())
                    .arg(q.Fields(2).AsInteger())
                    .arg(q.Fields(3).AsFloat());
    // A cleared note is Null, not the default; the not-null flag and the quantity get 0.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 prima 0 0"), QStringLiteral("2 x 0 0")}));
}

TEST_P(DataSetTest, AValueThatDoesNotFitItsColumnIsRefusedAndNothingIsStored)
{
    t->db().exec(QStringLiteral("CREATE TABLE TB_VALORI (CODICE INTEGER NOT NULL PRIMARY KEY, "
                                "TESTO VARCHAR(40), INTERO INTEGER, PICCOLO SMALLINT, REALE DOUBLE, "
                                "DATA DATETIME, DECIMALE DECIMAL(7,2))"));
    t->db().exec(
        QStringLiteral("INSERT INTO TB_VALORI (CODICE, TESTO, INTERO, PICCOLO, REALE, DATA, DECIMALE) "
                       "VALUES (1, 'prima', 5, 5, 5, '2024-01-01 00:00:00', 5)"));
    t->db().invalidateStructure();
    struct Case {
        const char *field;
        QVariant value;
        const char *reason;
    };
    // Each case is a value that does not fit: too long, outside the integer or smallint range, not
    // a number, an impossible date, a year out of range, or too many integer digits for
    // DECIMAL(7,2).
    const Case cases[] = {
        {"TESTO", QString(41, QLatin1Char('x')), "al massimo 40 caratteri"},
        {"TESTO", QString(39, QLatin1Char('x')) + QStringLiteral("😀😀"), "al massimo 40 caratteri"},
        {"INTERO", 3e9, "deve essere tra -2147483648 e 2147483647"},
        {"INTERO", qint64(2147483648LL), "deve essere tra -2147483648 e 2147483647"},
        {"INTERO", QStringLiteral("12abc"), "non è un numero intero"},
        {"INTERO", 2.5, "non è un numero intero"},
        {"PICCOLO", 40000, "deve essere tra -32768 e 32767"},
        {"REALE", QStringLiteral("abc"), "non è un numero"},
        {"DATA", QStringLiteral("31/02/2024"), "non è una data valida"},
        {"DATA", QDateTime(QDate(99, 1, 1), QTime(0, 0)), "l'anno deve essere tra 1000 e 9999"},
        {"DECIMALE", 123456.0, "al massimo 5 cifre intere"},
    };
    Table v;
    v.TableName = QStringLiteral("TB_VALORI");
    // The label replaces the column name in TESTO's message; the other fields are named by their
    // column.
    v.SetFieldLabel(QStringLiteral("TESTO"), QStringLiteral("Ragione sociale"));
    v.Open();
    const auto row = [&] {
        Query q;
        q.SQL << QStringLiteral(
            "SELECT TESTO, INTERO, PICCOLO, REALE, DATA, DECIMALE FROM TB_VALORI ORDER BY CODICE");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            for (int i = 0; i < 6; ++i)
                out << q.Fields(i).AsString();
        return out;
    };
    const QStringList before = row();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const QString label = QLatin1String(c.field) == QLatin1String("TESTO")
                                  ? QStringLiteral("Ragione sociale")
                                  : QLatin1String(c.field);
        const QString message = invalidValueMessage(label, QString::fromUtf8(c.reason));
        // Each value is tried on an edit of row 1 and on an insert of row 2; after each refusal
        // Cancel drops the pending change, and the stored rows must be as before.
        for (bool insert : {false, true}) {
            if (insert) {
                v.Append();
                v.FieldByName(QStringLiteral("CODICE")).SetAsInteger(2);
            } else {
                v.First();
                v.Edit();
            }
            v.FieldByName(QLatin1String(c.field)).SetValue(c.value);
            try {
                v.Post();
                ADD_FAILURE() << "stored";
            } catch (const DbError &e) {
                EXPECT_EQ(e.message(), message);
            }
            v.Cancel();
            EXPECT_EQ(row(), before);
        }
    }
    // What fits is stored as given.
    v.First();
    v.Edit();
    // 38 x plus two emoji make 40 characters but 42 UTF-16 units and are accepted, while 39 plus
    // two (41) were refused, so the limit counts characters.
    v.FieldByName(QStringLiteral("TESTO")).SetAsString(QString(38, QLatin1Char('x')) + QStringLiteral("😀😀"));
    // The smallest 32-bit integer is accepted, and so is 99999.99, whose five integer digits are
    // the most DECIMAL(7,2) allows.
    v.FieldByName(QStringLiteral("INTERO")).SetValue(-2147483647 - 1);
    v.FieldByName(QStringLiteral("DECIMALE")).SetValue(99999.99);
    v.Post();
    EXPECT_EQ(row().value(0), QString(38, QLatin1Char('x')) + QStringLiteral("😀😀"));
    EXPECT_EQ(row().value(1), QStringLiteral("-2147483648"));
}

TEST_P(DataSetTest, TheServerRefusesWhatDoesNotFitAsTheDataLayerDoes)
{
    // Skipped on SQLite, which stores values of any type or size.
    if (GetParam() == Backend::SQLite)
        GTEST_SKIP() << "SQLite stores any value";
    t->db().exec(
        QStringLiteral("CREATE TABLE TB_STRETTA (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(5), "
                       "INTERO INTEGER)"));
    t->db().exec(QStringLiteral("INSERT INTO TB_STRETTA (CODICE, TESTO, INTERO) VALUES (1, 'a', 1)"));
    const struct {
        const char *statement;
        const char *message;
    } cases[] = {
        {"UPDATE TB_STRETTA SET TESTO = 'troppo lungo' WHERE CODICE = 1",
         "Il valore del campo TESTO non è valido: troppo lungo per la colonna."},
        {"UPDATE TB_STRETTA SET INTERO = 3000000000 WHERE CODICE = 1",
         "Il valore del campo INTERO non è valido: fuori dall'intervallo ammesso."},
        {"UPDATE TB_STRETTA SET INTERO = '12abc' WHERE CODICE = 1",
         "Il valore del campo INTERO non è valido: non è del tipo della colonna."},
    };
    for (const auto &c : cases) {
        try {
            // These statements carry literals, not bound values, so only the server checks them;
            // its refusal still becomes a message in the same form, naming the column.
            t->db().exec(QString::fromUtf8(c.statement));
            ADD_FAILURE() << c.statement;
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.statement;
        }
    }
    // 'a' and 1 are unchanged: none of the three statements stored anything.
    EXPECT_EQ(t->db().scalar(QStringLiteral("SELECT CONCAT(TESTO, INTERO) FROM TB_STRETTA")).toString(),
              QStringLiteral("a1"));
}

TEST(DataSetIdle, AnSqliteListReadsItsRestWhileTheProgramIsIdle)
{
    testdb::TestDatabase t;
    numeri(t, 20000);
    Query q;
    q.SQL << QStringLiteral("SELECT N FROM TB_NUMERI ORDER BY N");
    q.Open();
    // Right after Open not every row is read; up to 10000 turns of the event loop let the idle
    // reading finish all 20000.
    EXPECT_FALSE(q.AllRowsRead());
    for (int giro = 0; giro < 10000 && !q.AllRowsRead(); ++giro)
        QCoreApplication::processEvents();
    EXPECT_TRUE(q.AllRowsRead());
    EXPECT_EQ(q.RowsRead(), 20000);
}

// The one table a change of layout touches, where the statement says it touches no other.
TEST(LayoutTable, OnlyAStatementOnOneTableNamesIt)
{
    // layoutTable names the table only for a single ALTER TABLE, CREATE TABLE or CREATE INDEX on
    // one unqualified table. It takes off quotes (a doubled backtick stands for one), passes over
    // IF EXISTS and IF NOT EXISTS, and allows one trailing semicolon; renames, schema-qualified
    // names, other statement forms, unbalanced quotes and a second statement give an empty string.
    const struct {
        const char *sql;
        const char *table;
    } casi[] = {
        {"ALTER TABLE TB_A ADD COLUMN X INTEGER", "TB_A"},
        {"  alter table `tb``a` add x int", "tb`a"},
        {"ALTER TABLE [TB A] ADD X INTEGER", "TB A"},
        {"ALTER TABLE \"TB_A\"(X)", "TB_A"},
        {"ALTER TABLE IF EXISTS TB_A ADD X INT", "TB_A"},
        {"ALTER TABLE TB_A ADD CONSTRAINT K PRIMARY KEY (CODICE)", "TB_A"},
        {"CREATE TABLE TB_B (A INTEGER)", "TB_B"},
        {"CREATE TEMPORARY TABLE IF NOT EXISTS TB_B(A INTEGER)", "TB_B"},
        {"CREATE UNIQUE INDEX IF NOT EXISTS I ON TB_C (A)", "TB_C"},
        {"CREATE INDEX I ON TB_C(A)", "TB_C"},
        {"ALTER TABLE TB_A RENAME TO TB_Z", nullptr},
        {"ALTER TABLE TB_A RENAME COLUMN X TO Y", nullptr},
        {"ALTER TABLE ALTRO.TB_A ADD X INT", nullptr},
        {"ALTER ONLINE TABLE TB_A ADD X INT", nullptr},
        {"CREATE OR REPLACE TABLE TB_B (A INT)", nullptr},
        {"CREATE VIEW V AS SELECT * FROM TB_A", nullptr},
        {"CREATE TABLEX (A INT)", nullptr},
        {"DROP TABLE TB_A", nullptr},
        {"ALTER TABLE `TB_A ADD X INT", nullptr},
        {"ALTER TABLE TB_A ADD X INT; DROP TABLE TB_B", nullptr},
        {"ALTER TABLE TB_A ADD X INT;", "TB_A"},
    };
    // A nullptr case is compared with an empty QString.
    for (const auto &c : casi)
        EXPECT_EQ(layoutTable(QString::fromUtf8(c.sql)), c.table ? QString::fromUtf8(c.table) : QString())
            << c.sql;
}

// A list is counted without its closing order, so that SQLite can count from an index.
TEST(DataSetCount, TheClosingOrderIsLeftOutOfTheCountOnly)
{
    // withoutFinalOrder removes only a closing top-level ORDER BY and keeps the space before it;
    // an ORDER BY inside a string, a bracketed name or a subquery, one followed by LIMIT, or none
    // at all leaves the statement as given.
    const struct {
        const char *sql;
        const char *count;
    } casi[] = {
        {"SELECT A FROM T ORDER BY A", "SELECT A FROM T "},
        {"SELECT ORDINE FROM T order by ORDINE DESC", "SELECT ORDINE FROM T "},
        {"SELECT A FROM T WHERE B = 'x) ORDER BY' ", nullptr},
        {"SELECT [ORDER BY] FROM T", nullptr},
        {"SELECT A FROM (SELECT A FROM T ORDER BY A) AS X", nullptr},
        {"SELECT A FROM T ORDER BY A LIMIT 5", nullptr},
        {"SELECT A FROM T", nullptr},
    };
    for (const auto &c : casi) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(withoutFinalOrder(sql), c.count ? QString::fromUtf8(c.count) : sql) << c.sql;
    }

    testdb::TestDatabase t;
    numeri(t, 3000);
    Query q;
    // With LIMIT the order stays in the count, giving 10; without it the count is 2000 of the 3000
    // numbers, while fewer rows than that have been read.
    q.SQL << QStringLiteral("SELECT N FROM TB_NUMERI WHERE N > 1000 ORDER BY N DESC LIMIT 10");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 10);
    q.Close();
    q.SQL = {QStringLiteral("SELECT N FROM TB_NUMERI WHERE N > 1000 ORDER BY N DESC")};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2000);
    EXPECT_LT(q.RowsRead(), 2000);
}

// A driver's error reaches the user after an Italian sentence saying what to check; the
// driver's text follows it unchanged (an outage's stays in the log). On every backend, a table that is not
// there.
TEST_P(DataSetTest, DriverErrorsComeAfterAnItalianSentence)
{
    // TB_NON_CE does not exist, so scalar throws DbError.
    try {
        t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_NON_CE"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        // The Italian sentence comes first and the driver's own text closes the message; a missing
        // table is not a lost connection.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Una tabella non è stata trovata nell'archivio:")))
            << e.message().toStdString();
        EXPECT_FALSE(e.driverText().isEmpty());
        EXPECT_TRUE(e.message().endsWith(e.driverText())) << e.message().toStdString();
        EXPECT_FALSE(e.isConnectionLost());
    }
}

TEST(DriverErrors, EachKindGetsItsSentence)
{
    // Each case builds a DbError from a QSqlError with a native code and driver text, and checks
    // the sentence that code selects.
    const struct {
        const char *codice;
        const char *testo;
        const char *inizio;
        bool persa;
    } casi[] = {
        {"2002", "Can't connect to local server through socket '/run/mysqld/mysqld.sock' (2)",
         "Il server dell'archivio non risponde", true},
        {"2013", "Lost connection to server during query", "Il server dell'archivio non risponde", true},
        {"08S01", "[ma-3.1.15]Communication link failure", "Il server dell'archivio non risponde", true},
        {"1045", "Access denied for user 'cassa'@'192.168.1.20' (using password: YES)",
         "Il server ha rifiutato l'accesso", false},
        {"1049", "Unknown database 'contabilita'", "Il database indicato non esiste sul server", false},
        {"IM002", "[unixODBC][Driver Manager]Data source name not found and no default driver specified",
         "L'origine dati ODBC non è stata trovata", false},
        {"1146", "Table 'contabilita.province' doesn't exist", "Una tabella non è stata trovata", false},
        {"1054", "Unknown column 'NUMERAZIONE' in 'SELECT'", "Una colonna non è stata trovata", false},
        {"1062", "Duplicate entry '5' for key 'PRIMARY'", "Nell'archivio c'è già un dato", false},
        {"1064", "You have an error in your SQL syntax", "Operazione non riuscita sull'archivio dati", false},
    };
    for (const auto &c : casi) {
        const QSqlError errore(QStringLiteral("QMYSQL: Unable to execute query"), QString::fromUtf8(c.testo),
                               QSqlError::StatementError, QString::fromLatin1(c.codice));
        const DbError e(errore, QStringLiteral("SELECT 1"));
        // The sentence is chosen by the native error code, paired as in the table above.
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.inizio)))
            << c.codice << ": " << e.message().toStdString();
        // An outage is said in Italian alone; its driver's text is kept for the log.
        EXPECT_EQ(e.message().endsWith(QStringLiteral("\n") + QString::fromUtf8(c.testo)), !c.persa)
            << c.codice;
        EXPECT_EQ(e.message().contains(QString::fromUtf8(c.testo)), !c.persa) << c.codice;
        EXPECT_EQ(e.driverText(), QString::fromUtf8(c.testo)) << c.codice;
        // Only the three cases marked persa report a lost connection.
        EXPECT_EQ(e.isConnectionLost(), c.persa) << c.codice;
    }
}

// Both suites run once per available backend.
INSTANTIATE_TEST_SUITE_P(Backends, TwoWorkstations, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backends, DataSetTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
