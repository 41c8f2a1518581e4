// The school register on every backend: the search (typed text matched literally, the school
// handed in shown alone), the card's save and deletion, and the pupil-list programs offered.

#include "reservations/archive_fixture.h"
#include "schools/schools.h"

#include "support/test_main.h"

#include <QFile>

namespace
{

using fixture::s;

// Every test starts from the archive fixture with the school and school-type tables emptied and
// refilled: two types and six schools, codes 0 to 5.
class Scuole : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"SCUO_SCUOLA", "SCUO_CATEGORIA"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Liceo')"));
        esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (2, 'Istituto tecnico')"));
        // Code 0 is a placeholder row, and the empty-criteria search below expects it never to be
        // listed.
        scuola(0, "(Nessuna)", "", "", 0);
        scuola(1, "Liceo dell'Arte", "Milano", "MI01", 1);
        // The names and codes hold %, #, _, *, quotes and apostrophes, so the search cases can
        // check that these match as plain characters, not as SQL wildcards or quote ends.
        scuola(2, "Scuola 50% Verde", "Sant'Angelo", "a#b", 2);
        scuola(3, "Istituto \"Volta\"", "Como", "CO_1", 2);
        // No SCUO_CATEGORIA row has code 9, so this school's S_TIPO is expected to be an empty
        // QString.
        scuola(4, "Arte e mestieri", "Milano", "MI*2", 9); // a type that is gone
        scuola(5, "Liceo Manzoni", "Lecco", "LC01", 1);
    }
    void scuola(int codice, const char *nome, const char *comune, const char *ministeriale, int tipo)
    {
        // The values are bound as parameters, so apostrophes need no escaping. Province and phone
        // are the same for every school.
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, COD_MINISTERIALE, COD_TIPO, "
                 "PROVINCIA, TEL) "
                 "VALUES (?, ?, ?, ?, ?, 'MI', '02')"),
               {codice, s(nome), s(comune), s(ministeriale), tipo});
    }
    // Joins the codes returned by CERCA_SCUOLE with spaces, keeping their order (for example "4 3
    // 1 5 2"), so one string comparison checks both which schools were found and their order.
    QString trovate(const CRITERI_SCUOLE &c)
    {
        QStringList out;
        for (const RIGA_SCUOLA &r : CERCA_SCUOLE(d(), c))
            out << QString::number(r.CODICE);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(Scuole, RicercaConTestoLetterale)
{
    // The expected order ignores case: "Liceo dell'Arte" (1) comes before "Liceo Manzoni" (5). "*"
    // finds nothing and "MI*" finds only "MI*2", so * is not a wildcard; "_" finds only "CO_1".
    const struct {
        const char *nome, *comune, *ministeriale;
        int tipo;
        const char *attese;
    } casi[] = {
        {"", "", "", 0, "4 3 1 5 2"}, // every school above 0, by name
        {"arte", "", "", 0, "4 1"},   // anywhere, ignoring case
        {"l'arte", "", "", 0, "1"},   {"50%", "", "", 0, "2"},       {"%", "", "", 0, "2"},
        {"*", "", "", 0, ""},         {"\"Volta\"", "", "", 0, "3"}, {"", "sant'", "", 0, "2"},
        {"", "", "a#b", 0, "2"},      {"", "", "_", 0, "3"},         {"", "", "MI*", 0, "4"},
        {"", "milano", "", 1, "1"}, // the conditions join with AND
        {"liceo", "", "", 2, ""},     {"", "", "", 2, "3 2"},
    };
    // Each case builds fresh criteria, and a failure prints the four inputs that produced it.
    for (const auto &c : casi) {
        CRITERI_SCUOLE criteri;
        criteri.NOMINATIVO = s(c.nome);
        criteri.COMUNE = s(c.comune);
        criteri.COD_MINISTERIALE = s(c.ministeriale);
        criteri.COD_TIPO = c.tipo;
        EXPECT_EQ(trovate(criteri), s(c.attese))
            << c.nome << "|" << c.comune << "|" << c.ministeriale << "|" << c.tipo;
    }
}

TEST_P(Scuole, ScuolaConsegnataMostrataDaSola)
{
    CRITERI_SCUOLE c;
    c.NOMINATIVO = s("Manzoni");
    // The handed-in school outweighs the text: "Manzoni" alone would find school 5, but only 3
    // comes back.
    c.CODICE_SCUOLA = 3;
    EXPECT_EQ(trovate(c), s("3"));

    // With empty criteria, five rows are returned because school 0 is left out. In name order they
    // are 4, 3, 1 and so on. Row 4's type 9 has no name, row 3 is type 2 and row 1 is type 1.
    const QList<RIGA_SCUOLA> righe = CERCA_SCUOLE(d(), CRITERI_SCUOLE());
    ASSERT_EQ(righe.size(), 5);
    EXPECT_EQ(righe[0].S_TIPO, QString()); // type 9 has no row
    EXPECT_EQ(righe[1].S_TIPO, s("Istituto tecnico"));
    EXPECT_EQ(righe[2].S_TIPO, s("Liceo"));
}

TEST_P(Scuole, SchedaSalvataRiletta)
{
    DATI_SCUOLA nuova;
    nuova.NOMINATIVO = s("Scuola Nuova");
    nuova.INDIRIZZO = s("Via dell'Orto");
    nuova.N_CIV = s("3/A");
    nuova.COMUNE = s("Bergamo");
    nuova.PROVINCIA = s("BG");
    nuova.CAP = s("24100");
    nuova.TEL = s("035 1");
    nuova.FAX = s("035 2");
    nuova.COD_MINISTERIALE = s("BG01");
    nuova.COD_RIF_ISTITUTO = s("BG00");
    nuova.COD_TIPO = 2;
    // A card with no CODICE is inserted, and its new code (6, one past the highest code seeded) is
    // written back into it.
    SALVA_SCUOLA(d(), nuova);
    EXPECT_EQ(nuova.CODICE, 6);

    DATI_SCUOLA letta;
    ASSERT_TRUE(CARICA_SCUOLA(d(), 6, letta));
    EXPECT_EQ(letta.INDIRIZZO, s("Via dell'Orto"));
    EXPECT_EQ(letta.COD_RIF_ISTITUTO, s("BG00"));
    EXPECT_EQ(letta.COD_TIPO, 2);
    letta.NOMINATIVO = s("Scuola Rinnovata");
    // Saving a loaded card keeps its code and updates it in place. Six seeded rows plus the new
    // one give 7, so no second row was added.
    SALVA_SCUOLA(d(), letta);
    EXPECT_EQ(letta.CODICE, 6);
    EXPECT_EQ(valore(s("SELECT NOMINATIVO FROM SCUO_SCUOLA WHERE CODICE = 6")).toString(),
              s("Scuola Rinnovata"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_SCUOLA")).toInt(), 7);
    // A missing code makes CARICA_SCUOLA return false, and CODICE in the output is reset to 0.
    EXPECT_FALSE(CARICA_SCUOLA(d(), 99, letta));
    EXPECT_EQ(letta.CODICE, 0);
}

TEST_P(Scuole, EliminaSoloUnaScuolaSenzaClassi)
{
    // A class that points to school 5 blocks its deletion. School 4 has no classes and is deleted,
    // so one of the two rows is left.
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (1, 5, 1, 'A', 0)"));
    EXPECT_EQ(ELIMINA_SCUOLA(d(), 5), EsitoEliminaScuola::ConClassi);
    EXPECT_EQ(ELIMINA_SCUOLA(d(), 4), EsitoEliminaScuola::Eliminata);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_SCUOLA WHERE CODICE IN (4, 5)")).toInt(), 1);
}

TEST_P(Scuole, ProgrammiDegliElenchiAlunniSoloSePresenti)
{
    // The programs are looked for in m_dir, next to DB_Secondario. Before any file is created
    // there, the list is empty.
    IMPOSTAZIONI.DB_Secondario = m_dir + s("/archivio.db");
    EXPECT_TRUE(STAMPE_ALUNNI_DISPONIBILI().isEmpty());
    // One file has .exe and one does not. Both are expected in the list, each named with .exe and
    // the higher number first.
    for (const char *nome : {"ZUP_STAMPA_004.exe", "ZUP_STAMPA_005"}) {
        QFile f(m_dir + QLatin1Char('/') + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList voci;
    for (const STAMPA_ALUNNI &v : STAMPE_ALUNNI_DISPONIBILI())
        voci << v.programma;
    EXPECT_EQ(voci, (QStringList{s("ZUP_STAMPA_005.exe"), s("ZUP_STAMPA_004.exe")}));

    // School 1 gets classes 2A, 1B and 1A; class 6 belongs to school 2. The expected codes 5, 4, 3
    // are school 1's classes in class-then-section order: 1A, 1B, 2A.
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (3, 1, 2, 'A', 0)"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (4, 1, 1, 'B', 0)"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (5, 1, 1, 'A', 2)"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (6, 2, 1, 'A', 0)"));
    EXPECT_EQ(CLASSI_DA_STAMPARE(d(), 1), (QList<int>{5, 4, 3}));
}

// Each test runs once for every backend available, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, Scuole, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
