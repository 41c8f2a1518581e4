// The classes of a school on every backend: the list with its courses, the F2 copy of a list,
// a pupil's change of class, the deletion of a class and a title added to classes, each write
// whole or not at all.

#include "reservations/archive_fixture.h"
#include "schools/classes.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

// Fixture shared by the class tests and by CambioClasse. Each test starts with courses 1 and 2 and
// five classes: 10, 11, 12, 13 in school 1 and 20 in school 2. Only classes 10 and 11 have list
// rows, so 12, 13 and 20 start with empty lists.
class Classi : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // The course table is emptied first, so codes 1 and 2 are the only courses. Class 12, on
        // course 0, then has no matching course row.
        esegui(s("DELETE FROM SCUO_SPECIALIZZA"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (2, 'Classico')"));
        // School 1: 2A and 1B on courses that exist, 3C on course 0 (no row), 1A imported.
        classe(10, 1, 2, "A", 1);
        classe(11, 1, 1, "B", 2);
        classe(12, 1, 3, "C", 0);
        classe(13, 1, 1, "A", 1, 1);
        classe(20, 2, 1, "A", 1);
        // Class 10 lists title 7 (state 0, with a note) and title 8 (state 2). Class 11 lists
        // title 9 (state 1) and title 5 (state 0). The copy and assign tests compare against
        // exactly these rows.
        lista(100, 10, 7, 0, "nota");
        lista(101, 10, 8, 2);
        lista(102, 11, 9, 1);
        lista(103, 11, 5, 0);
    }
    // NUM_ALUNNI is always 25 here. The importata flag goes to FLAG_IMPORTA, and the listing test
    // expects it to appear as "N" for class 13 only.
    void classe(int codice, int scuola, int anno, const char *sezione, int materia, int importata = 0)
    {
        esegui(
            s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, FLAG_IMPORTA, NUM_ALUNNI) "
              "VALUES (?, ?, ?, ?, ?, ?, 25)"),
            {codice, scuola, anno, s(sezione), materia, importata});
    }
    // B is always stored as 0. A null nota pointer stores SQL NULL rather than an empty string,
    // which is what the copy test counts with NOTA IS NULL.
    void lista(int codice, int classe, int libro, int a, const char *nota = nullptr)
    {
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 0, ?)"),
               {codice, classe, libro, a, nota ? QVariant(s(nota)) : QVariant()});
    }
    // "book:state" of a class's list, by book.
    QString titoli(int classe)
    {
        // Ordering by book and then state makes the string deterministic even if a class lists one
        // book twice. A class with no rows gives an empty string.
        bound::Rows r(d(), s("SELECT LIBRO, A FROM SCUO_LISTALIBRI WHERE CLASSE = ? ORDER BY LIBRO, A"),
                      {classe});
        QStringList out;
        while (r.next())
            out << s("%1:%2").arg(r.integer(0)).arg(r.integer(1));
        return out.join(QLatin1Char(' '));
    }
    // "book>list" of a pupil's reservations, by book.
    QString liste(int cliente)
    {
        // RIF_LISTA 0 is what the tests call extra-list. It sorts like any other value, so "9>0"
        // sits by book order among the others.
        bound::Rows r(
            d(),
            s("SELECT LIBRO, RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = ? ORDER BY LIBRO, RIF_LISTA"),
            {cliente});
        QStringList out;
        while (r.next())
            out << s("%1>%2").arg(r.integer(0)).arg(r.integer(1));
        return out.join(QLatin1Char(' '));
    }
    // Installs a trigger named GUASTO_PROVA that aborts any matching write. SQLite uses WHEN with
    // RAISE(ABORT); the other backends use a per-row IF with SIGNAL SQLSTATE '45000'. The fixed
    // name allows only one trigger at a time, so each test drops it straight after the failing
    // call. The condition text is inserted verbatim and must be valid in both dialects, using NEW
    // or OLD as the event allows.
    void guasto(const char *tabella, const char *evento, const char *condizione)
    {
        if (GetParam() == db::Backend::SQLite)
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                     "'guasto'); END")
                       .arg(QLatin1String(evento), QLatin1String(tabella), QLatin1String(condizione)));
        else
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE %1 ON %2 FOR EACH ROW IF %3 THEN "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF")
                       .arg(QLatin1String(evento), QLatin1String(tabella), QLatin1String(condizione)));
    }
};

TEST_P(Classi, ElencoConCorsoPerAnnoESezione)
{
    // Classes come back sorted by year and then section. Descrizione joins the two with a space,
    // and StFlag is "N" only for the imported class 13.
    const QList<RIGA_CLASSE> c = CARICA_ELENCO_CLASSI(d(), 1);
    QStringList visti;
    for (const RIGA_CLASSE &r : c)
        visti << s("%1:%2:%3").arg(r.Descrizione(), r.INDIRIZZO, r.StFlag());
    // The class on course 0 has no course row and is not listed.
    EXPECT_EQ(visti, (QStringList{s("1 A:Scientifico:N"), s("1 B:Classico:"), s("2 A:Scientifico:")}));
    // An unknown school gives an empty list, not an error.
    EXPECT_TRUE(CARICA_ELENCO_CLASSI(d(), 99).isEmpty());
}

TEST_P(Classi, CopiaListaSostituisceQuellaDellaDestinazione)
{
    // Copying 10 onto 11 deletes 11's own rows (titles 9 and 5) before adding 10's titles with
    // their states, so 11 ends as "7:0 8:2".
    EXPECT_EQ(COPIA_LISTA_CLASSE(d(), 10, 11), EsitoCopiaLista::Copiata);
    EXPECT_EQ(titoli(11), s("7:0 8:2"));
    EXPECT_EQ(titoli(10), s("7:0 8:2"));
    // The note is not copied; the source keeps its rows.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 11 AND NOTA IS NULL")).toInt(),
              2);
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 10 AND CODICE IN (100, 101)")).toInt(),
        2);

    // Each refusal below must leave both lists exactly as the successful copy left them. The cases
    // are an empty source (12), a destination with no class row (77) and a class copied onto
    // itself.
    const struct {
        int origine, destinazione;
        EsitoCopiaLista esito;
    } rifiutate[] = {{12, 11, EsitoCopiaLista::OrigineVuota},
                     {10, 77, EsitoCopiaLista::DestinazioneAssente},
                     {10, 10, EsitoCopiaLista::StessaClasse}};
    for (const auto &c : rifiutate) {
        EXPECT_EQ(COPIA_LISTA_CLASSE(d(), c.origine, c.destinazione), c.esito)
            << c.origine << ">" << c.destinazione;
        EXPECT_EQ(titoli(11), s("7:0 8:2"));
        EXPECT_EQ(titoli(10), s("7:0 8:2"));
    }
    // A refused copy to the missing class 77 must not create orphan list rows for it.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 77")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT NOTA FROM SCUO_LISTALIBRI WHERE CODICE = 100")).toString(), s("nota"));
}

TEST_P(Classi, CopiaInterrottaLasciaLaDestinazioneComEra)
{
    // The failure hits the insert of title 8, after the destination's old rows were deleted. The
    // call must undo both the delete and any insert already made.
    guasto("SCUO_LISTALIBRI", "INSERT", "NEW.LIBRO = 8");
    EXPECT_THROW(COPIA_LISTA_CLASSE(d(), 10, 11), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    // Still being in a transaction after the throw would mean the rollback never ran.
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(titoli(11), s("5:0 9:1"));
    EXPECT_EQ(titoli(10), s("7:0 8:2"));
}

// Starts from the Classi data plus reservations, so a class change can be checked row by row.
class CambioClasse : public Classi
{
  protected:
    void SetUp() override
    {
        Classi::SetUp();
        alunno(500, s("7"));
        esegui(s("UPDATE TB_ANAGRAFICA SET RIF_LISTA = 10 WHERE CODICE = 500"));
        alunno(501, s("8"));
        // Pupil 500 on class 10 (titles 7, 8), class 11 lists 9 and 5.
        fixture::Riga r;
        r.cliente = 500;
        const struct {
            int libro, lista;
        } righe[] = {{7, 10}, {8, 10}, {5, 10}, {9, 0}, {3, 20}};
        for (const auto &x : righe) {
            r.libro = x.libro;
            r.rifLista = x.lista;
            prenota(r);
        }
        // Another pupil on class 10 is not touched.
        r.cliente = 501;
        r.libro = 5;
        r.rifLista = 10;
        prenota(r);
    }
};

TEST_P(CambioClasse, SpostaLeRigheDellaNuovaListaEMetteFuoriListaLeAltre)
{
    // The third argument becomes the pupil's RIF_LISTA; the fourth is the class being left. Only
    // reservations tied to list 10 are reconsidered.
    CAMBIA_CLASSE_ALUNNO(d(), 500, 11, 10);
    EXPECT_EQ(valore(s("SELECT RIF_LISTA FROM TB_ANAGRAFICA WHERE CODICE = 500")).toInt(), 11);
    // 5 is on the new list: moved. 7 and 8 are not: extra-list. 9 was extra-list and stays so;
    // 3 of another list is untouched.
    EXPECT_EQ(liste(500), s("3>20 5>11 7>0 8>0 9>0"));
    EXPECT_EQ(liste(501), s("5>10"));
}

TEST_P(CambioClasse, StessaClasseNonToccaLePrenotazioni)
{
    CAMBIA_CLASSE_ALUNNO(d(), 500, 10, 10);
    // With old and new class equal, none of pupil 500's reservation rows change, not even those
    // that class 11 would treat differently.
    EXPECT_EQ(liste(500), s("3>20 5>10 7>10 8>10 9>0"));
}

TEST_P(CambioClasse, GuastoAMetaLasciaAlunnoEPrenotazioniComErano)
{
    // The trigger fires on the first step, moving title 5 to list 11. Both the reservation and the
    // pupil's RIF_LISTA must roll back.
    guasto("TB_PRENOTAZIONI", "UPDATE", "NEW.LIBRO = 5 AND NEW.RIF_LISTA = 11");
    EXPECT_THROW(CAMBIA_CLASSE_ALUNNO(d(), 500, 11, 10), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(valore(s("SELECT RIF_LISTA FROM TB_ANAGRAFICA WHERE CODICE = 500")).toInt(), 10);
    EXPECT_EQ(liste(500), s("3>20 5>10 7>10 8>10 9>0"));
}

TEST_P(CambioClasse, GuastoNellUltimoPassoRegistratoESaltato)
{
    // The step that makes the rest extra-list fails: logged, and the move commits.
    guasto("TB_PRENOTAZIONI", "UPDATE", "NEW.RIF_LISTA = 0");
    // Unlike the failure above, this one is not rethrown. Title 5 reaches list 11, but 7 and 8
    // stay on list 10 instead of becoming extra-list.
    CAMBIA_CLASSE_ALUNNO(d(), 500, 11, 10);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(valore(s("SELECT RIF_LISTA FROM TB_ANAGRAFICA WHERE CODICE = 500")).toInt(), 11);
    EXPECT_EQ(liste(500), s("3>20 5>11 7>10 8>10 9>0"));
    // The log must hold the failed statement's text, shown in the failure message if it does not.
    EXPECT_TRUE(log().contains(s("SET RIF_LISTA = 0"))) << log().toStdString();
}

TEST_P(Classi, EliminaClasseConLaSuaListaSoloSeNessunoViFaRiferimento)
{
    // Pupil 500 points at class 11 and has a reservation on list 10, so each of the two classes
    // has exactly one reference of a different kind.
    alunno(500, s("1"));
    esegui(s("UPDATE TB_ANAGRAFICA SET RIF_LISTA = 11 WHERE CODICE = 500"));
    fixture::Riga r;
    r.cliente = 500;
    r.libro = 7;
    r.rifLista = 10;
    prenota(r);

    EXPECT_EQ(ELIMINA_CLASSE(d(), 10), EsitoEliminaClasse::InUso); // a reservation
    EXPECT_EQ(ELIMINA_CLASSE(d(), 11), EsitoEliminaClasse::InUso); // a pupil
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_CLASSE WHERE CODICE IN (10, 11)")).toInt(), 2);
    EXPECT_EQ(titoli(10), s("7:0 8:2"));

    // Class 13 has no list rows and no references, so it is deleted at once.
    EXPECT_EQ(ELIMINA_CLASSE(d(), 13), EsitoEliminaClasse::Eliminata);
    lista(104, 20, 7, 0);
    // Class 20 gets a list row before its delete is made to fail. The list row is deleted first,
    // so its return proves both deletes share one transaction.
    guasto("SCUO_CLASSE", "DELETE", "OLD.CODICE = 20");
    EXPECT_THROW(ELIMINA_CLASSE(d(), 20), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(titoli(20), s("7:0")); // the list deleted first is back
    EXPECT_TRUE(log().contains(s("ERRORE : Eliminazione della classe non avvenuta")));
    // With the trigger gone, the same class is deleted together with its list row.
    EXPECT_EQ(ELIMINA_CLASSE(d(), 20), EsitoEliminaClasse::Eliminata);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_CLASSE WHERE CODICE IN (13, 20)")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 20")).toInt(), 0);
}

TEST_P(Classi, AssegnaLibroSoloAlleClassiCheNonLoHanno)
{
    // Title 7 is already on class 10's list, so only classes 11 and 20 receive it, with state 0.
    // The return value counts the classes changed.
    EXPECT_EQ(ASSEGNA_LIBRO_CLASSI(d(), 7, {10, 11, 20}), 2);
    EXPECT_EQ(titoli(10), s("7:0 8:2"));
    EXPECT_EQ(titoli(11), s("5:0 7:0 9:1"));
    EXPECT_EQ(titoli(20), s("7:0"));
    // A second run finds every class already listing title 7 and changes nothing.
    EXPECT_EQ(ASSEGNA_LIBRO_CLASSI(d(), 7, {10, 11, 20}), 0);
}

// Each backend the test database reports as available runs the whole suite once.
INSTANTIATE_TEST_SUITE_P(Backend, Classi, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, CambioClasse, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// Needs no database. It checks the percentage of booked pupils against expected pupils, formatted
// with a comma decimal and two decimals.
TEST(PercentualeClassi, ComeLaColonna)
{
    const struct {
        double alunni;
        int previsti;
        const char *testo;
    } casi[] = {{5, 25, "20,00%"}, {0, 0, "100,00%"}, {3, 0, "100,00%"},
                {0, 25, ""},       {1, 40, " 2,50%"}, {30, 25, "120,00%"}};
    for (const auto &c : casi)
        EXPECT_EQ(TESTO_PERCENTUALE(PERCENTUALE_PRENOTATI(c.alunni, c.previsti)), s(c.testo))
            << c.alunni << "/" << c.previsti;
}

} // namespace
