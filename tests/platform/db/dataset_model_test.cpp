// The grid model over a data set: rows handed to the view a page at a time, inserts and deletes
// signalled as such (the current row stays), refused edits reported instead of thrown, and the
// grid exported to .xlsx with its typed values.

#include "platform/db/dataset_model.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "support/test_main.h"
#include "support/testdb.h"
#include "support/text.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <quazip/quazipfile.h>

using namespace db;

namespace
{

// The cells of the first sheet by reference ("B2"): type attribute, style and value.
struct Cella {
    QString tipo;
    int stile = 0;
    QString valore;
};

QByteArray leggi(const QString &file, const char *parte)
{
    QuaZipFile f(file, s(parte));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QHash<QString, Cella> celle(const QString &file)
{
    QHash<QString, Cella> risultato;
    QXmlStreamReader xml(leggi(file, "xl/worksheets/sheet1.xml"));
    QString rif;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            rif = xml.attributes().value(QLatin1String("r")).toString();
            risultato[rif] = {xml.attributes().value(QLatin1String("t")).toString(),
                              xml.attributes().value(QLatin1String("s")).toInt(), QString()};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            risultato[rif].valore = xml.readElementText();
        }
    }
    return risultato;
}

QStringList testiCondivisi(const QString &file)
{
    QStringList testi;
    QXmlStreamReader xml(leggi(file, "xl/sharedStrings.xml"));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("t"))
            testi << xml.readElementText();
    return testi;
}

// The number format of a cell style: its format code, or the built-in id as text.
QString formatoDelloStile(const QString &file, int stile)
{
    QHash<int, QString> codici;
    QList<int> formatiStili;
    QXmlStreamReader xml(leggi(file, "xl/styles.xml"));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            codici.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            formatiStili << xml.attributes().value(QLatin1String("numFmtId")).toInt();
    }
    const int id = formatiStili.value(stile);
    return codici.value(id, QString::number(id));
}

class ModelloGriglia : public ::testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        t = std::make_unique<testdb::TestDatabase>(GetParam());
        t->db().exec(s("CREATE TABLE TB_GRIGLIA (CODICE INTEGER NOT NULL PRIMARY KEY, CODART VARCHAR(20), "
                       "PREZZO DOUBLE, DATA_INS DATETIME)"));
        t->db().invalidateStructure();
    }
    void riga(int codice, const QString &codart, double prezzo, const QDateTime &data)
    {
        t->db().exec(s("INSERT INTO TB_GRIGLIA (CODICE, CODART, PREZZO, DATA_INS) VALUES (:C, :A, :P, :D)"),
                     {{s("C"), codice}, {s("A"), codart}, {s("P"), prezzo}, {s("D"), data}});
    }
    void apri(Query &q)
    {
        q.RequestLive = true;
        q.SQL << s("SELECT * FROM TB_GRIGLIA ORDER BY CODICE");
        q.Open();
    }

    std::unique_ptr<testdb::TestDatabase> t;
};

TEST_P(ModelloGriglia, InsertAndDeleteKeepTheCurrentRowUnderTheModelTester)
{
    for (int i = 1; i <= 10; ++i)
        riga(i * 10, s("%1").arg(i, 5, 10, QLatin1Char('0')), i * 1.5, QDateTime(QDate(2024, 9, i), QTime()));
    Query q;
    apri(q);
    DataSetModel modello(&q);
    modello.setEditable(true);
    QAbstractItemModelTester tester(&modello, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selezione(&modello);
    QSignalSpy azzeramenti(&modello, &QAbstractItemModel::modelReset);
    selezione.setCurrentIndex(modello.index(5, 1), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(modello.rowCount(), 10);

    // A row inserted above the current one: the current row moves down with its record.
    q.SetRecNo(2);
    q.Insert();
    q.FieldByName(s("CODICE")).SetValue(25);
    q.FieldByName(s("CODART")).SetValue(s("00025"));
    q.Post();
    EXPECT_EQ(modello.rowCount(), 11);
    EXPECT_EQ(selezione.currentIndex().row(), 6);
    EXPECT_EQ(selezione.currentIndex().data(Qt::EditRole).toString(), s("00006"));

    // An appended row, then one removed above the current row.
    q.Append();
    q.FieldByName(s("CODICE")).SetValue(200);
    q.Post();
    EXPECT_EQ(modello.index(11, 0).data(Qt::EditRole).toInt(), 200);
    q.SetRecNo(0);
    q.Delete();
    EXPECT_EQ(modello.rowCount(), 11);
    EXPECT_EQ(selezione.currentIndex().row(), 5);
    EXPECT_EQ(selezione.currentIndex().data(Qt::EditRole).toString(), s("00006"));
    EXPECT_EQ(azzeramenti.count(), 0);

    // An edit through the model.
    EXPECT_TRUE(modello.setData(modello.index(0, 1), s("A1")));
    EXPECT_EQ(t->db().scalar(s("SELECT CODART FROM TB_GRIGLIA WHERE CODICE = 20")).toString(), s("A1"));
}

// A window follows its grid: the row the grid makes current is made current in the data set. A
// delete moves the grid's current row while the row leaves; the data set still takes the deleted
// row out of memory, and stands on a row that exists, the one the grid shows.
TEST_P(ModelloGriglia, DeleteUnderAGridThatMovesTheCurrentRowRemovesTheRowDeleted)
{
    for (int cancellata = 0; cancellata < 3; ++cancellata) {
        SCOPED_TRACE(cancellata);
        t->db().exec(s("DELETE FROM TB_GRIGLIA"));
        for (int i = 1; i <= 3; ++i)
            riga(i, s("R%1").arg(i), i, QDateTime(QDate(2024, 9, i), QTime()));
        Query q;
        apri(q);
        DataSetModel modello(&q);
        QItemSelectionModel selezione(&modello);
        QObject::connect(&selezione, &QItemSelectionModel::currentRowChanged, &q, [&q](const QModelIndex &i) {
            if (i.isValid() && i.row() != q.RecNo())
                q.SetRecNo(i.row());
        });
        selezione.setCurrentIndex(modello.index(cancellata, 0), QItemSelectionModel::NoUpdate);
        ASSERT_EQ(q.RecNo(), cancellata);
        q.Delete();

        const QString tolta = s("R%1").arg(cancellata + 1);
        QStringList archivio, memoria;
        for (int i = 1; i <= 3; ++i)
            if (t->db().scalar(s("SELECT COUNT(*) FROM TB_GRIGLIA WHERE CODICE = %1").arg(i)).toInt() == 1)
                archivio << s("R%1").arg(i);
        for (int r = 0; r < modello.rowCount(); ++r)
            memoria << modello.index(r, 1).data(Qt::EditRole).toString();
        EXPECT_FALSE(archivio.contains(tolta));
        EXPECT_EQ(memoria, archivio);
        // the current row is one that exists, the same in the grid and in the data set
        const QString corrente = q.FieldByName(s("CODART")).AsString();
        EXPECT_TRUE(archivio.contains(corrente)) << corrente.toStdString();
        EXPECT_EQ(selezione.currentIndex().row(), q.RecNo());

        // typed into the row shown and saved: written onto that row only
        q.Edit();
        q.FieldByName(s("PREZZO")).SetValue(99.0);
        q.Post();
        EXPECT_EQ(t->db().scalar(s("SELECT COUNT(*) FROM TB_GRIGLIA WHERE PREZZO = 99")).toInt(), 1);
        EXPECT_EQ(t->db().scalar(s("SELECT CODART FROM TB_GRIGLIA WHERE PREZZO = 99")).toString(), corrente);
    }
}

// A row deleted or changed elsewhere since it was read: nothing is deleted, the data set says so
// as a refused edit does and shows the rows as stored.
TEST_P(ModelloGriglia, DeleteOfARowNoLongerStoredDeletesNothingAndSaysSo)
{
    for (int i = 1; i <= 3; ++i)
        riga(i, s("R%1").arg(i), i, QDateTime(QDate(2024, 9, i), QTime()));
    Query q;
    apri(q);
    DataSetModel modello(&q);
    q.SetRecNo(1);
    t->db().exec(s("DELETE FROM TB_GRIGLIA WHERE CODICE = 2"));
    try {
        q.Delete();
        ADD_FAILURE() << "deleted nothing without a word";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    EXPECT_EQ(t->db().scalar(s("SELECT COUNT(*) FROM TB_GRIGLIA")).toInt(), 2);
    EXPECT_EQ(modello.rowCount(), 2);
    EXPECT_EQ(q.State(), DataSetState::Browse);
}

TEST_P(ModelloGriglia, AnEditTheDatabaseRefusesIsReportedAndCancelled)
{
    riga(1, s("A"), 1, QDateTime(QDate(2024, 1, 1), QTime()));
    riga(2, s("B"), 2, QDateTime(QDate(2024, 1, 2), QTime()));
    Query q;
    apri(q);
    DataSetModel modello(&q);
    modello.setEditable(true);
    QStringList segnalati;
    DataSetModel::setErrorReporter([&segnalati](const QString &m) { segnalati << m; });

    bool risultato = true;
    EXPECT_NO_THROW(risultato = modello.setData(modello.index(1, 0), 1)); // the key of the other row
    EXPECT_FALSE(risultato);
    EXPECT_EQ(segnalati.size(), 1);
    EXPECT_EQ(q.State(), DataSetState::Browse);
    EXPECT_EQ(modello.index(1, 0).data(Qt::EditRole).toInt(), 2);
    DataSetModel::setErrorReporter({});
}

TEST_P(ModelloGriglia, ExportedGridKeepsNumbersDatesAndCodesWithLeadingZeros)
{
    riga(1, s("00123"), 1234.56, QDateTime(QDate(2024, 9, 5), QTime()));
    riga(2, s("0042"), -0.5, QDateTime(QDate(2025, 1, 31), QTime(10, 30)));
    Query q;
    apri(q);
    DataSetModel modello(&q);
    QTemporaryDir cartella;
    const QString file = cartella.filePath(s("griglia.xlsx"));
    ASSERT_TRUE(spreadsheet::exportModel(modello, file));

    const QHash<QString, Cella> c = celle(file);
    const QStringList testi = testiCondivisi(file);
    // Codes are texts (shared strings), with their zeros.
    ASSERT_EQ(c.value(s("B2")).tipo, s("s"));
    EXPECT_EQ(testi.value(c.value(s("B2")).valore.toInt()), s("00123"));
    EXPECT_EQ(testi.value(c.value(s("B3")).valore.toInt()), s("0042"));
    // Amounts and integers are numbers.
    for (const char *rif : {"A2", "C2", "C3"})
        EXPECT_TRUE(c.value(s(rif)).tipo.isEmpty()) << rif;
    EXPECT_DOUBLE_EQ(c.value(s("C2")).valore.toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(c.value(s("C3")).valore.toDouble(), -0.5);
    // Dates are day serials with a date format.
    const double giorno = QDate(1899, 12, 30).daysTo(QDate(2024, 9, 5));
    EXPECT_TRUE(c.value(s("D2")).tipo.isEmpty());
    EXPECT_DOUBLE_EQ(c.value(s("D2")).valore.toDouble(), giorno);
    EXPECT_NEAR(c.value(s("D3")).valore.toDouble(),
                QDate(1899, 12, 30).daysTo(QDate(2025, 1, 31)) + 10.5 / 24, 1e-9);
    EXPECT_EQ(formatoDelloStile(file, c.value(s("D2")).stile), s("dd/mm/yyyy"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ModelloGriglia, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

TEST(ModelloGrigliaGrande, OpensOnItsFirstPageAndFetchesTheRestAsTheViewScrolls)
{
    testdb::TestDatabase t;
    t.db().exec(s("CREATE TABLE TB_GRANDE (CODICE INTEGER NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(20))"));
    t.db().exec(s("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                  "INSERT INTO TB_GRANDE SELECT i, 'Titolo ' || i FROM n"));
    Query q;
    q.SQL << s("SELECT * FROM TB_GRANDE ORDER BY CODICE");
    q.Open();
    DataSetModel modello(&q);

    EXPECT_EQ(modello.rowsFetched(), DataSetModel::kRighePerPagina);
    EXPECT_EQ(modello.rowCount(), DataSetModel::kRighePerPagina);
    EXPECT_EQ(q.RowsRead(), DataSetModel::kRighePerPagina); // the rest stays behind the cursor
    EXPECT_EQ(q.RecordCount(), 100000);
    EXPECT_TRUE(modello.canFetchMore(QModelIndex()));
    EXPECT_FALSE(modello.index(DataSetModel::kRighePerPagina, 0).isValid());

    modello.fetchMore(QModelIndex());
    EXPECT_EQ(modello.rowsFetched(), 2 * DataSetModel::kRighePerPagina);
    EXPECT_EQ(modello.index(2 * DataSetModel::kRighePerPagina - 1, 1).data().toString(), s("Titolo 512"));

    {
        // The model tester fetches pages of its own while it checks.
        QAbstractItemModelTester tester(&modello, QAbstractItemModelTester::FailureReportingMode::Fatal);
        modello.fetchMore(QModelIndex());
        q.Close();
        q.Open();
    }

    // Reopened, it starts again from the first page.
    EXPECT_EQ(modello.rowCount(), DataSetModel::kRighePerPagina);
    while (modello.canFetchMore(QModelIndex()))
        modello.fetchMore(QModelIndex());
    EXPECT_EQ(modello.rowCount(), 100000);
}

} // namespace
