// The school data module on every backend: a customer account for each school, the calculated
// fields of a list row, the count of booked pupils, and the master-detail following.

#include "reservations/archive_fixture.h"
#include "schools/school_data_module.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

// Schools, subcategories and courses are emptied, so each test inserts only the rows it reads.
class ModuloScuole : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"SCUO_SCUOLA", "TB_SUBCATEG", "SCUO_SPECIALIZZA"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
    }
    // Street, locality and civic number always carry an apostrophe, to test how account creation
    // treats it. A default-constructed anagrafica stores COD_ANAGRAFICA as NULL.
    void scuola(int codice, const QVariant &tipo, const QString &nome, const QVariant &anagrafica = {})
    {
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, "
                 "CAP, TEL, "
                 "FAX, COD_ANAGRAFICA) VALUES (?, ?, ?, ?, ?, ?, 'MI', '20100', '02 1', '02 2', ?)"),
               {codice, tipo, nome, s("Via dell'Orto"), s("3'A"), s("Sant'Angelo"), anagrafica});
    }
    // Makes any update of the given school fail. Account creation updates the school row to link
    // the new account, so this fails mid-creation.
    void guastoSuScuola(int codice)
    {
        if (GetParam() == db::Backend::SQLite)
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON SCUO_SCUOLA WHEN NEW.CODICE = %1 "
                     "BEGIN SELECT RAISE(ABORT, 'guasto'); END")
                       .arg(codice));
        else
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON SCUO_SCUOLA FOR EACH ROW "
                     "IF NEW.CODICE = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF")
                       .arg(codice));
    }
};

TEST_P(ModuloScuole, UnContoClientePerOgniScuolaSenza)
{
    // School 0 is skipped. School 3 already has account 77. School 4's account code 0 counts as
    // none, as does school 1's and school 2's NULL.
    scuola(0, s("Liceo "), s("Zero"));
    scuola(1, s("Liceo "), s("Manzoni"));
    scuola(2, QVariant(), s("D'Annunzio"));
    scuola(3, s("ITC"), s("Ha già"), 77);
    scuola(4, s(""), s("Vuoto"), 0);
    TACCESSO_DATIS m;
    EXPECT_EQ(m.CREA_CLIENTI_SCUOLE(), 0);

    EXPECT_EQ(valore(s("SELECT COD_ANAGRAFICA FROM SCUO_SCUOLA WHERE CODICE = 0")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COD_ANAGRAFICA FROM SCUO_SCUOLA WHERE CODICE = 3")).toInt(), 77);
    // Three accounts are expected, one each for schools 1, 2 and 4.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 3);
    const struct {
        int scuola;
        const char *ragsoc;
    } casi[] = {{1, "Liceo Manzoni"}, {2, "D Annunzio"}, {4, "Vuoto"}};
    for (const auto &c : casi) {
        const int conto =
            valore(s("SELECT COD_ANAGRAFICA FROM SCUO_SCUOLA WHERE CODICE = ?"), {c.scuola}).toInt();
        ASSERT_GT(conto, 0) << c.scuola;
        bound::Rows r(d(),
                      s("SELECT RAGSOC, FISC_VIA, FISC_NCIV, FISC_LOCALITA, FISC_PROV, COD_TIPO, TEL, CAP, "
                        "COD_SUBCATCLI, CONDIZ_PAGA, COD_NAZIONE FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                      {conto});
        ASSERT_TRUE(r.next()) << c.scuola;
        EXPECT_EQ(r.text(0), s(c.ragsoc));
        EXPECT_EQ(r.text(1), s("Via dell Orto"));
        // Apostrophes become spaces in street and locality, but the civic number keeps its
        // apostrophe.
        EXPECT_EQ(r.text(2), s("3'A")); // stored as it stands
        EXPECT_EQ(r.text(3), s("Sant Angelo"));
        EXPECT_EQ(r.text(4), s("MI"));
        // COD_TIPO "C", subcategory 100, payment condition 0 and nation 1 are the same for every
        // school account.
        EXPECT_EQ(r.text(5), s("C"));
        EXPECT_EQ(r.text(6), s("02 1"));
        EXPECT_EQ(r.text(7), s("20100"));
        EXPECT_EQ(r.integer(8), 100);
        EXPECT_EQ(r.integer(9), 0);
        EXPECT_EQ(r.integer(10), 1);
    }
    // A later start makes accounts only for the schools added since.
    scuola(5, s("IC "), s("Nuova"));
    // The linked COD_ANAGRAFICA is what a rerun checks, so the schools handled before get no
    // second account.
    m.CREA_CLIENTI_SCUOLE();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 4);
}

TEST_P(ModuloScuole, UnGuastoSullaScuolaNonLasciaContiOrfani)
{
    scuola(1, s("A "), s("Uno"));
    scuola(2, s("B "), s("Due"));
    guastoSuScuola(2);
    TACCESSO_DATIS m;
    // School 1's account is made and linked before school 2's link fails.
    EXPECT_THROW(m.CREA_CLIENTI_SCUOLE(), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_FALSE(d().inTransaction());
    // The first school's account stays; the second has none and no orphan was left.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 1);
    EXPECT_GT(valore(s("SELECT COD_ANAGRAFICA FROM SCUO_SCUOLA WHERE CODICE = 1")).toInt(), 0);
    // The rerun makes the one account still missing, for school 2.
    m.CREA_CLIENTI_SCUOLE();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 2);
}

TEST_P(ModuloScuole, AlunniPrenotatiSullaLista)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    libro(7);
    libro(8);
    TACCESSO_DATIS m;
    double libri = -1;
    // On a list with no reservations, the count is 0 and the out-parameter is reset from -1 to 0.
    EXPECT_EQ(m.CONTA_ALUNNI_PRENOTATI(40, libri), 0);
    EXPECT_EQ(libri, 0);
    prenota({.cliente = 1, .libro = 7, .rifLista = 40});
    prenota({.cliente = 1, .libro = 8, .qta = 2, .rifLista = 40});
    prenota({.cliente = 2, .libro = 7, .rifLista = 40});
    // Only rows with RIF_LISTA 40 count. Pupils are counted once each (2), while books add up
    // their quantities, 1 + 2 + 1 = 4.
    prenota({.cliente = 2, .libro = 8, .rifLista = 41});
    EXPECT_EQ(m.CONTA_ALUNNI_PRENOTATI(40, libri), 2);
    EXPECT_DOUBLE_EQ(libri, 4);
}

TEST_P(ModuloScuole, ScuoleClassiListeECampiCalcolati)
{
    scuola(1, s("Liceo "), s("Manzoni"), 90);
    scuola(2, s("Liceo "), s("Parini"), 91);
    esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (6, 'Matematica')"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')"));
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (7, 'Algebra', 5, 6)"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (8, 'Senza editore', "
             "55, 0)"));
    // Class 10 is on course 3, which exists. Class 20 is on course 0, which has no course row.
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 1, 'A', 3)"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (20, 2, 2, 'B', 0)"));
    const struct {
        int codice, libro, a;
    } righe[] = {{100, 7, 0}, {101, 8, 1}, {102, 9, 2}, {103, 7, 5}};
    for (const auto &r : righe)
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, 10, ?, ?, 0)"),
               {r.codice, r.libro, r.a});

    TACCESSO_DATIS m;
    // DataModuleCreate opens the chained datasets. Locating a school refilters its classes, and
    // the current class refilters its list rows.
    m.DataModuleCreate();
    ASSERT_TRUE(m.TB_SCUOLA.Locate({s("CODICE")}, {1}));
    ASSERT_EQ(m.TB_CLASSE.RecordCount(), 1);
    EXPECT_EQ(m.TB_CLASSE.FieldByName(s("INDIRIZZO")).AsString(), s("Scientifico"));
    ASSERT_EQ(m.TB_LIBRI.RecordCount(), 4);
    const struct {
        int codice;
        const char *titolo, *editore, *materia, *tipo;
    } attesi[] = {{100, "Algebra", "Zanichelli", "Matematica", "Adottato"},
                  {101, "Senza editore", "!Editore!", "", "Posseduto"},
                  {102, "", "", "", ""}, // title gone from the catalogue
                  {103, "Algebra", "Zanichelli", "Matematica", ""}};
    for (const auto &a : attesi) {
        ASSERT_TRUE(m.TB_LIBRI.Locate({s("CODICE")}, {a.codice})) << a.codice;
        EXPECT_EQ(m.TB_LIBRI.FieldByName(s("TITOLO")).AsString(), s(a.titolo)) << a.codice;
        EXPECT_EQ(m.TB_LIBRI.FieldByName(s("EDITORE")).AsString(), s(a.editore)) << a.codice;
        EXPECT_EQ(m.TB_LIBRI.FieldByName(s("MATERIA")).AsString(), s(a.materia)) << a.codice;
        EXPECT_EQ(m.TB_LIBRI.FieldByName(s("TIPO")).AsString(), s(a.tipo)) << a.codice;
    }

    // A new class of the second school takes its code and school; a new list row its class.
    ASSERT_TRUE(m.TB_SCUOLA.Locate({s("CODICE")}, {2}));
    // School 2's only class, 20, has no list rows, so the detail is empty after following the
    // master.
    EXPECT_EQ(m.TB_LIBRI.RecordCount(), 0);
    m.TB_CLASSE.Append();
    m.TB_CLASSE.FieldByName(s("CLASSE")).SetAsInteger(3);
    m.TB_CLASSE.Post();
    const int classe = m.TB_CLASSE.FieldByName(s("CODICE")).AsInteger();
    // The new class gets code 21, one above the highest class code shown (20), and takes the
    // current school's code.
    EXPECT_EQ(classe, 21);
    EXPECT_EQ(valore(s("SELECT SCUOLA FROM SCUO_CLASSE WHERE CODICE = ?"), {classe}).toInt(), 2);
    m.TB_LIBRI.Append();
    m.TB_LIBRI.FieldByName(s("LIBRO")).SetAsInteger(7);
    m.TB_LIBRI.FieldByName(s("A")).SetAsInteger(2);
    m.TB_LIBRI.FieldByName(s("B")).SetAsInteger(9);
    m.TB_LIBRI.Post();
    bound::Rows r(d(), s("SELECT CODICE, CLASSE, B FROM SCUO_LISTALIBRI WHERE LIBRO = 7 AND A = 2"));
    ASSERT_TRUE(r.next());
    // The list row gets code 104, one above 103, and the new class from the current class. The B
    // value of 9 set before Post is stored as 0.
    EXPECT_EQ(r.integer(0), 104);
    EXPECT_EQ(r.integer(1), classe);
    EXPECT_EQ(r.integer(2), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, ModuloScuole, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
