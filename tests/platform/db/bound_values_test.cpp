// Values through bound statements checked against their columns on every backend: a value
// too long, out of range or not of the column's type is refused with the message naming the
// column, whichever way the statement reaches the database, and nothing is stored changed.

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "support/test_main.h"
#include "support/testdb.h"

#include <QDateTime>

using namespace db;

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class ValoriLegati : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        d().exec(s("CREATE TABLE TB_VALORI (CODICE INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(12), "
                   "NUMERO INTEGER, IMPORTO DECIMAL(10,2), GIORNO DATETIME)"));
        d().exec(s("INSERT INTO TB_VALORI (CODICE, TESTO, NUMERO, IMPORTO) VALUES (1, 'uno', 1, 1.5)"));
    }
    void TearDown() override { t.reset(); }
    Database &d() { return t->db(); }
    // The row as stored, as text.
    QString riga()
    {
        const QVariant n = d().scalar(s("SELECT COUNT(*) FROM TB_VALORI"));
        return d().scalar(s("SELECT TESTO FROM TB_VALORI WHERE CODICE = 1")).toString() + u'/' +
               d().scalar(s("SELECT NUMERO FROM TB_VALORI WHERE CODICE = 1")).toString() + u'/' +
               QString::number(d().scalar(s("SELECT IMPORTO FROM TB_VALORI WHERE CODICE = 1")).toDouble()) +
               u'/' + d().scalar(s("SELECT GIORNO FROM TB_VALORI WHERE CODICE = 1")).toString() + u'/' +
               n.toString();
    }
    // A statement with "?" marks as this backend binds the values.
    QString marcata(const QString &sql, const QVariantList &valori)
    {
        QString out;
        int n = 0;
        for (const QChar c : sql)
            out += c == u'?' ? d().placeholder(valori.value(n++)) : QString(c);
        return out;
    }
    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(ValoriLegati, ValoriFuoriColonnaRifiutatiConIlMessaggioSuOgniBackend)
{
    const QString troppo = s("Il valore del campo %1 non è valido: %2.");
    const struct {
        const char *colonna;
        QVariant valore;
        const char *motivo;
    } casi[] = {
        {"TESTO", s("abcdefghijklm"), "al massimo 12 caratteri"},
        {"TESTO", s("àèìòùàèìòùàè€"), "al massimo 12 caratteri"},
        {"TESTO", qint64(1234567890123), "al massimo 12 caratteri"},
        {"NUMERO", s("12abc"), "non è un numero intero"},
        {"NUMERO", qint64(3000000000), "deve essere tra -2147483648 e 2147483647"},
        {"NUMERO", 2.5, "non è un numero intero"},
        {"IMPORTO", 123456789.5, "al massimo 8 cifre intere"},
        {"IMPORTO", s("dodici"), "non è un numero"},
        {"GIORNO", s("31/02/2024"), "non è una data valida"},
        {"GIORNO", QDateTime(QDate(20000, 1, 1), QTime(0, 0)), "l'anno deve essere tra 1000 e 9999"},
    };
    const QString prima = riga();
    for (const auto &c : casi) {
        const QString colonna = QLatin1String(c.colonna);
        const QString atteso = troppo.arg(colonna, QString::fromUtf8(c.motivo));
        const QVariantList valori{2, c.valore};
        // Positional, prepared: an insert, an update, an insert of a select.
        const QString inserisci = s("INSERT INTO TB_VALORI (CODICE, %1) VALUES (?, ?)").arg(colonna);
        const QString aggiorna = s("UPDATE TB_VALORI SET %1 = ? WHERE CODICE = ?").arg(colonna);
        const QString seleziona = s("INSERT INTO TB_VALORI (CODICE, %1) SELECT ?, ? FROM TB_VALORI WHERE "
                                    "CODICE = 1")
                                      .arg(colonna);
        for (const auto &[sql, v] :
             {std::pair{inserisci, valori}, std::pair{aggiorna, QVariantList{c.valore, 1}},
              std::pair{seleziona, valori}}) {
            try {
                d().execPrepared(marcata(sql, v), v);
                ADD_FAILURE() << "scritto: " << sql.toStdString() << " " << c.valore.toString().toStdString();
            } catch (const DbError &e) {
                EXPECT_TRUE(e.isInvalidValue()) << sql.toStdString();
                EXPECT_EQ(e.message(), atteso) << sql.toStdString();
            }
        }
        // By name, as the data sets and the statement runner bind.
        try {
            d().exec(s("UPDATE TB_VALORI SET %1 = :V WHERE CODICE = 1").arg(colonna), {{s("V"), c.valore}});
            ADD_FAILURE() << "scritto per nome: " << c.colonna;
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), atteso) << c.colonna;
        }
        EXPECT_EQ(riga(), prima) << c.colonna;
    }
    EXPECT_FALSE(d().inTransaction());

    // A value of another type compared with a number column by a write: refused, as some
    // backends would read 1 from "1abc".
    try {
        d().execPrepared(marcata(s("DELETE FROM TB_VALORI WHERE NUMERO = ?"), {s("1abc")}), {s("1abc")});
        ADD_FAILURE() << "cancellato";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), troppo.arg(s("NUMERO"), s("non è un numero intero")));
    }
    EXPECT_EQ(riga(), prima);

    // What fits is stored as given.
    const QVariantList buoni{s("àèìòùàèìòùàè"), qint64(2147483647), 99999999.99,
                             QDateTime(QDate(2024, 2, 29), QTime(0, 0)), 1};
    d().execPrepared(marcata(s("UPDATE TB_VALORI SET TESTO = ?, NUMERO = ?, IMPORTO = ?, GIORNO = ? WHERE "
                               "CODICE = ?"),
                             buoni),
                     buoni);
    d().exec(s("UPDATE TB_VALORI SET NUMERO = :N WHERE CODICE = :C"), {{s("N"), s("42")}, {s("C"), 1}});
    EXPECT_EQ(d().scalar(s("SELECT TESTO FROM TB_VALORI WHERE CODICE = 1")).toString(), s("àèìòùàèìòùàè"));
    EXPECT_EQ(d().scalar(s("SELECT NUMERO FROM TB_VALORI WHERE CODICE = 1")).toInt(), 42);
    EXPECT_DOUBLE_EQ(d().scalar(s("SELECT IMPORTO FROM TB_VALORI WHERE CODICE = 1")).toDouble(), 99999999.99);
}

INSTANTIATE_TEST_SUITE_P(Backend, ValoriLegati, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
