// Texts read back whole on every backend and every read path of the data layer (query and table
// data sets, bound rows and their kept prepared form, cursors, scalars): texts holding characters
// whose UTF-16 unit ends in D8-DB (Ø, Ù, Ú, Û, ...) anywhere, at a column's full length, longer
// than 64 KB, and every Latin-1 letter.

#include "core/data/bound_sql.h"
#include "platform/db/dataset.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"

using namespace db;

// Readable QString values in failure messages.
inline void PrintTo(const QString &t, std::ostream *os)
{
    *os << '"' << t.left(80).toStdString() << (t.size() > 80 ? "…" : "") << "\" (" << t.size() << ')';
}

namespace
{

constexpr int kBreve = 40;  // BREVE's length
constexpr int kAltro = 100; // ALTRO's length

struct Caso {
    const char *nome;
    QString testo;
};

QString latin1Letters()
{
    QString t;
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        if (c != 0xD7 && c != 0xF7)
            t += QChar(c);
    return t;
}

std::vector<Caso> casi()
{
    return {
        {"none", s("LIBRO DI STORIA")},
        {"one before the end", s("PIÙ BELLO")},
        {"one at the end", s("GIÙ")},
        {"alone", s("Ù")},
        {"two separated, one at the end", s("VIRTÙ E GIOVENTÙ")},
        {"two separated", s("PIÙ E PIÙ BELLO")},
        {"two at the start", s("ÙAÙBC")},
        {"adjacent", s("ØÙÚÛ AB")},
        {"adjacent at the end", s("AB ØÙÚÛ")},
        {"others of the range", s("Øresund Straße ǘǚǛ ⓘ ◛ ⫙ 𝟘 €")},
        {"four bytes", s("PIÙ 😀 E 🛘 FINE")},
        {"empty", s("")},
        {"full column", s("ÙA").repeated(kBreve / 2)},
        {"every Latin-1 letter", latin1Letters()},
        {"over 64 KB", s("PIÙ E PIÙ BELLO, VIRTÙ ").repeated(3200) + s("FINE")},
    };
}

class LetturaTesti : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        // Text columns side by side and among others: the order a driver hands values over in.
        d().exec(s("CREATE TABLE TB_TESTI (CODICE INTEGER NOT NULL PRIMARY KEY, BREVE VARCHAR(%1), "
                   "ALTRO VARCHAR(%2), NUMERO INTEGER, LUNGO LONGTEXT, ULTIMO VARCHAR(%2))")
                     .arg(kBreve)
                     .arg(kAltro));
        d().invalidateStructure();
        int codice = 0;
        for (const Caso &c : casi()) {
            ++codice;
            bound::exec(d(),
                        s("INSERT INTO TB_TESTI (CODICE, BREVE, ALTRO, NUMERO, LUNGO, ULTIMO) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
                        {codice, breve(c.testo), altro(c.testo), codice * 10, c.testo, altro(c.testo)});
        }
    }
    void TearDown() override { t.reset(); }
    Database &d() { return t->db(); }
    static QVariant breve(const QString &testo)
    {
        return testo.size() <= kBreve ? QVariant(testo) : QVariant(QMetaType::fromType<QString>());
    }
    static QVariant altro(const QString &testo)
    {
        return testo.size() <= kAltro ? QVariant(testo) : QVariant(QMetaType::fromType<QString>());
    }
    // A row as read (CODICE, BREVE, ALTRO, NUMERO, LUNGO, ULTIMO) against the case it holds.
    static void verifica(const char *via, const QVariantList &riga)
    {
        ASSERT_EQ(riga.size(), 6) << via;
        const int codice = riga.at(0).toInt();
        const std::vector<Caso> tutti = casi();
        ASSERT_GE(codice, 1) << via;
        ASSERT_LE(codice, int(tutti.size())) << via;
        const Caso &c = tutti.at(codice - 1);
        const QVariant attesi[] = {breve(c.testo), altro(c.testo), codice * 10, c.testo, altro(c.testo)};
        for (int i = 0; i < 5; ++i) {
            const QVariant &letto = riga.at(i + 1);
            EXPECT_EQ(letto.isNull(), attesi[i].isNull()) << via << ", " << c.nome << ", column " << i + 1;
            EXPECT_EQ(letto.toString(), attesi[i].toString())
                << via << ", " << c.nome << ", column " << i + 1;
        }
    }
    std::unique_ptr<testdb::TestDatabase> t;
};

const QString kColonne = s("CODICE, BREVE, ALTRO, NUMERO, LUNGO, ULTIMO");
const QString kTutte = s("SELECT CODICE, BREVE, ALTRO, NUMERO, LUNGO, ULTIMO FROM TB_TESTI ORDER BY CODICE");

TEST_P(LetturaTesti, OgniTestoLettoInteroDaOgniVia)
{
    const int n = int(casi().size());
    const QStringList nomi = kColonne.split(s(", "));

    // Data sets: a query and a table.
    Query q;
    q.SQL << kTutte;
    Table tb;
    tb.TableName = s("TB_TESTI");
    for (DataSet *ds : {static_cast<DataSet *>(&q), static_cast<DataSet *>(&tb)}) {
        ds->Open();
        int righe = 0;
        for (; !ds->Eof(); ds->Next(), ++righe) {
            QVariantList riga;
            for (const QString &nome : nomi)
                riga << ds->FieldByName(nome).Value();
            verifica(ds == &q ? "query" : "table", riga);
        }
        EXPECT_EQ(righe, n);
        ds->Close();
    }

    // Bound rows, twice: the second run on the kept prepared form.
    for (const char *via : {"bound rows", "bound rows again"}) {
        bound::Rows r(d(), kTutte);
        EXPECT_EQ(r.size(), n) << via;
        while (r.next())
            verifica(via, {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)});
    }

    // A cursor, its values asked for out of order and twice.
    {
        bound::Cursor c(d(), kTutte);
        int righe = 0;
        while (c.next()) {
            ++righe;
            const QVariant ultimo = c.value(5);
            verifica("cursor", {c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), ultimo});
            EXPECT_EQ(c.value(4).toString(), c.value(4).toString());
        }
        EXPECT_EQ(righe, n);
    }

    // Scalars: each column alone, through the connection and through a bound statement.
    for (int codice = 1; codice <= n; ++codice) {
        QVariantList perScalare{codice}, perLegato{codice};
        for (const QString &nome : nomi.mid(1)) {
            perScalare << d().scalar(s("SELECT %1 FROM TB_TESTI WHERE CODICE = %2").arg(nome).arg(codice));
            perLegato << bound::scalar(d(), s("SELECT %1 FROM TB_TESTI WHERE CODICE = ?").arg(nome),
                                       {codice});
        }
        verifica("scalar", perScalare);
        verifica("bound scalar", perLegato);
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, LetturaTesti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
