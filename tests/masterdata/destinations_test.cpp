// Goods destinations on every backend: links made from the documents once, candidates of a
// province, linking and removing; the removal question of the form.

#include "masterdata/destinations.h"
#include "masterdata/forms/destinations.h"

#include "accounts_fixture.h"
#include "support/document_builder.h"
#include "support/test_main_forms.h"

#include <QPushButton>
#include <QTableView>

using namespace accounts_test;

namespace
{

// Fixture run on each backend, with one archive per test. Customers 10 and 31 to 34 and supplier
// 35 are created. Four documents follow: documents 1 and 2 both send customer 10's goods to 31,
// document 3 sends them to 32, and document 4 is for 33 with destination 0.
class DestinazioniTest : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        a = std::make_unique<Archivio>(GetParam());
        a->esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, FISC_LOCALITA, FISC_PROV) "
                   "VALUES (10, 'C', 'SCUOLA MEDIA ', 'DANTE', 'Treviso', 'TV')",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                   "VALUES (31, 'C', 'SEDE DUE', 'Treviso', 'TV')",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                   "VALUES (32, 'C', 'SEDE TRE', 'Mogliano', 'TV')",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                   "VALUES (33, 'C', 'MAGAZZINO', 'Padova', 'PD')",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME, FISC_LOCALITA) "
                   "VALUES (34, 'C', '', 'BIANCHI', 'ANNA', 'Estero')",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_LOCALITA, FISC_PROV) "
                   "VALUES (35, 'F', 'FORNITORE', 'Treviso', 'TV')"});
        // The documents give the pairs (10,31) twice, (10,32) once and (33,0) once, so the
        // processing test expects exactly two distinct links: the duplicate collapses and a
        // destination of 0 yields none.
        for (const auto &[codice, anagrafica, destinazione] :
             {std::tuple{1, 10, 31}, {2, 10, 31}, {3, 10, 32}, {4, 33, 0}})
            provadoc::scriviDocumento(a->archivio.db(),
                                      {.anagrafica = anagrafica, .destinazione = destinazione}, {}, codice);
    }
    void TearDown() override { a.reset(); }

    // Rewinds the query with First() before reading, so a query already read to its end is still
    // read whole; it returns the field of every row in the order the query gives them.
    QStringList colonna(db::Query &q, const char *campo)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QLatin1String(campo)).AsString();
        return r;
    }

    std::unique_ptr<Archivio> a;
};

} // namespace

TEST_P(DestinazioniTest, LinksFromDocumentsAreMadeOnce)
{
    // The first run stores (10,31) and (10,32). The second run finds both pairs already stored and
    // returns 0, so repeated processing adds no rows.
    EXPECT_EQ(ELABORA_NUOVE_DESTINAZIONI(), 2);
    EXPECT_EQ(ELABORA_NUOVE_DESTINAZIONI(), 0);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT Count(*) FROM TB_DESTINAZIONI")).toInt(), 2);
    db::Query q;
    APRI_DESTINAZIONI(q, 10);
    EXPECT_EQ(colonna(q, "COD_SECONDARIA"), (QStringList{QStringLiteral("31"), QStringLiteral("32")}));
    // The locality column joins the town with the province in brackets, e.g. Treviso and TV give
    // "Treviso (TV)".
    EXPECT_EQ(colonna(q, "ST_LOCALITA"),
              (QStringList{QStringLiteral("Treviso (TV)"), QStringLiteral("Mogliano (TV)")}));
    // Principal code 0 lists the links of every principal, which here are the same two rows.
    APRI_DESTINAZIONI(q, 0);
    EXPECT_EQ(q.RecordCount(), 2);

    // candidates: nobody's destination, in the province; an empty province finds those without one
    APRI_CANDIDATI(q, QStringLiteral("TV"));
    // In TV, 31 and 32 are left out because they are already destinations. 33 is left out because
    // it is in PD, so 35 and 10 remain, the supplier included.
    EXPECT_EQ(colonna(q, "CODICE"), (QStringList{QStringLiteral("35"), QStringLiteral("10")}));
    APRI_CANDIDATI(q, QString());
    // Customer 34 has no province and an empty company name, so its shown name is built from
    // surname and first name.
    EXPECT_EQ(colonna(q, "ST_NOMINATIVO"), QStringList{QStringLiteral("BIANCHI ANNA")});

    // Linking returns true only for a new pair. The same pair again returns false, and so does a
    // principal linked to itself.
    EXPECT_TRUE(COLLEGA_DESTINAZIONE(10, 33));
    EXPECT_FALSE(COLLEGA_DESTINAZIONE(10, 33));
    EXPECT_FALSE(COLLEGA_DESTINAZIONE(10, 10));
    ELIMINA_DESTINAZIONE(10, 31);
    APRI_DESTINAZIONI(q, 10);
    // After 31 is removed and 33 is added, 33 is listed before 32, and its name comes from the
    // company name "MAGAZZINO".
    EXPECT_EQ(colonna(q, "COD_SECONDARIA"), (QStringList{QStringLiteral("33"), QStringLiteral("32")}));
    EXPECT_EQ(colonna(q, "ST_NOMINATIVO").first(), QStringLiteral("MAGAZZINO"));
}

INSTANTIATE_TEST_SUITE_P(Backend, DestinazioniTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// Reuses the same archive and documents; the form test is instantiated on SQLite only.
class FormDestinazioniTest : public DestinazioniTest
{
};

TEST_P(FormDestinazioniTest, DecliningTheRemovalKeepsTheLink)
{
    TFRM_DestClienti form;
    form.COD_PRINCIPALE = 10;
    form.APRI_DESTINAZIONI();
    // The grid was opened before processing, so it still shows 0 rows until APRI_DESTINAZIONI is
    // called again.
    w<QPushButton>(form, "SB_ELABORA")->click();
    // the list is not refreshed by the processing
    EXPECT_EQ(w<QTableView>(form, "DBGrid1")->model()->rowCount(), 0);
    form.APRI_DESTINAZIONI();
    EXPECT_EQ(w<QTableView>(form, "DBGrid1")->model()->rowCount(), 2);
    // The recording notifier takes its answers from this list; false declines the removal
    // question.
    a->messaggi->answers = {false};
    w<QPushButton>(form, "SB_ELIMINA")->click();
    EXPECT_EQ(a->valore(QStringLiteral("SELECT Count(*) FROM TB_DESTINAZIONI")).toInt(), 2);
    EXPECT_EQ(a->messaggi->messages.last(), QStringLiteral("Vuoi ELIMINARE il collegato ?"));
    a->messaggi->answers = {true};
    // Answering yes removes one link, and the form reloads its grid, which now shows 1 row.
    w<QPushButton>(form, "SB_ELIMINA")->click();
    EXPECT_EQ(a->valore(QStringLiteral("SELECT Count(*) FROM TB_DESTINAZIONI")).toInt(), 1);
    EXPECT_EQ(w<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, FormDestinazioniTest, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());
