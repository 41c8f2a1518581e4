// One title's adoptions and reservations on every backend: the classes that adopted it, the
// state cycle, the reservations in their order with totals worked out by hand, the deletion of a
// booked reservation only, and the repair through the engine on opening.

#include "reservations/archive_fixture.h"
#include "schools/title_adoptions.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

// Sets up one school, specialities 0 and 1, and three classes (class 12 points to a school 9 that
// does not exist). It adds four adoption rows, three for title 7 and one for title 8, and then
// sets up title 7 with libro.
class SituazioneTitolo : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "TB_USATO"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (0, '(Nessuno)')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA) "
                 "VALUES (1, 'Liceo', 'Galilei', 'Bergamo', 'BG')"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 2, 'A', 1)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (11, 1, 3, 'B', 0)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (12, 9, 1, 'C', 1)"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (100, 10, 7, 0, 0)"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (101, 11, 7, 2, 0)"));
        // Class 12 has no school, so this row is expected to be left out of title 7's two
        // adoptions.
        esegui(s(
            "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (102, 12, 7, 0, 0)")); // no
                                                                                                     // school
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (103, 10, 8, 0, 0)"));
        libro(7);
    }
    // Reads column A of an adoption row, which holds the state that the cycle test changes.
    int stato(int riga)
    {
        return valore(s("SELECT A FROM SCUO_LISTALIBRI WHERE CODICE = ?"), {riga}).toInt();
    }
};

TEST_P(SituazioneTitolo, AdozioniConScuolaEClasse)
{
    const QList<RIGA_ADOZIONE> a = CARICA_ADOZIONI_LIBRO(d(), 7);
    ASSERT_EQ(a.size(), 2);
    // The school label is TIPO, name, COMUNE and (PROVINCIA). The class label adds the speciality
    // only when MATERIA is not 0, so row 11 shows just "3 sez. B". State 0 reads "Adottato" and
    // state 2 reads "Facoltativo".
    EXPECT_EQ(a[0].SScuola(), s("Liceo Galilei - Bergamo (BG)"));
    EXPECT_EQ(a[0].Sclasse(), s("2 sez. A - Scientifico"));
    EXPECT_EQ(a[0].Sstato(), s("Adottato"));
    EXPECT_EQ(a[1].Sclasse(), s("3 sez. B"));
    EXPECT_EQ(a[1].Sstato(), s("Facoltativo"));
    EXPECT_EQ(a[1].CODCLASSE, 11);
}

TEST_P(SituazioneTitolo, CicloDelloStatoDiUnAdozione)
{
    QList<int> visti;
    // Each call is given the current state, then stores and returns the next one: 0 goes to 1, 1
    // to 2, and 2 back to 0. After three calls, row 100 is back where it began.
    for (int i = 0; i < 3; ++i)
        visti << CAMBIA_STATO_ADOZIONE(d(), 100, stato(100));
    EXPECT_EQ(visti, (QList<int>{1, 2, 0}));
    EXPECT_EQ(stato(100), 0);
    esegui(s("UPDATE SCUO_LISTALIBRI SET A = 5 WHERE CODICE = 101"));
    // A state outside the cycle, such as 5, is returned unchanged and left as it is in the row.
    EXPECT_EQ(CAMBIA_STATO_ADOZIONE(d(), 101, 5), 5);
    EXPECT_EQ(stato(101), 5);
    ELIMINA_ADOZIONE(d(), 101);
    EXPECT_EQ(CARICA_ADOZIONI_LIBRO(d(), 7).size(), 1);
}

// Adds pupils 500 to 507, each with one reservation for title 7. The rows vary state (0 booked, 1
// ordered, 2 arrived, 3 collected), serving number, pause flag, cover flag, booking and delivery
// dates, and company: 507 belongs to company 2.
class PrenotazioniTitolo : public SituazioneTitolo
{
  protected:
    void SetUp() override
    {
        SituazioneTitolo::SetUp();
        const struct {
            int cliente;
            const char *codInterno;
            int stato, pausa, colibri;
            double qta;
            QDate data, consegna;
            int ditta;
        } righe[] = {
            {500, "3", 0, 0, 0, 1, QDate(2024, 9, 1), {}, 1},
            {501, "10", 0, 1, 0, 2, QDate(2024, 9, 5), {}, 1},
            {502, "5", 1, 0, 0, 1, QDate(2024, 9, 1), {}, 1},
            {503, "7", 2, 0, 0, 1, QDate(2024, 9, 2), {}, 1},
            {504, "", 2, 0, 1, 1, QDate(2024, 9, 3), {}, 1},
            {505, "8", 3, 0, 0, 1, QDate(2024, 9, 1), QDate(2024, 9, 10), 1},
            {506, "9", 3, 0, 2, 1, QDate(2024, 9, 1), QDate(2024, 9, 12), 1},
            {507, "4", 0, 0, 0, 1, QDate(2024, 9, 1), {}, 2},
        };
        for (const auto &r : righe) {
            alunno(r.cliente, s(r.codInterno), r.pausa);
            fixture::Riga p;
            p.cliente = r.cliente;
            p.libro = 7;
            p.stato = r.stato;
            p.qta = r.qta;
            p.data = r.data;
            p.consegna = r.consegna;
            p.ditta = r.ditta;
            prenota(p);
            // FLAG_COLIBRI is set afterwards, matched by client, which works because each client
            // has exactly one row here.
            esegui(s("UPDATE TB_PRENOTAZIONI SET FLAG_COLIBRI = ? WHERE CLIENTE = ?"),
                   {r.colibri, r.cliente});
        }
        // Pupil 504 gets an empty RAGSOC and a fiscal town, to check the name and "Dalmine (BG)"
        // shown for it.
        esegui(s("UPDATE TB_ANAGRAFICA SET RAGSOC = '', FISC_LOCALITA = 'Dalmine', FISC_PROV = 'BG' WHERE "
                 "CODICE = 504"));
    }
    static QString ordine(const PRENOTAZIONI_LIBRO &p)
    {
        QStringList out;
        for (const RIGA_PRENOTAZIONE_LIBRO &r : p.righe)
            out << QString::number(r.CLIENTE);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(PrenotazioniTitolo, OrdineETotaliContatiAMano)
{
    // Order traced: state 0 is 501 (5 Sep), then 507 and 500 (both 1 Sep, and "4" > "3" as text).
    // State 1 is 502. State 2 is 504 (3 Sep), then 503. State 3 is 506 (delivered 12 Sep), then
    // 505.
    PRENOTAZIONI_LIBRO p = CARICA_PRENOTAZIONI_LIBRO(d(), 7);
    // By state; latest delivery, latest booking, highest serving number (as text) first.
    EXPECT_EQ(ordine(p), s("501 507 500 502 504 503 506 505"));
    EXPECT_DOUBLE_EQ(p.prenotata, 4); // 1 + 2 + 1
    EXPECT_DOUBLE_EQ(p.ordinata, 1);
    // Ordered counts 502 alone. To collect counts 503 and 504. Collected counts 505 and 506. The
    // overall total sums all eight quantities: 1+2+1+1+1+1+1+1 = 9.
    EXPECT_DOUBLE_EQ(p.daRitirare, 2);
    EXPECT_DOUBLE_EQ(p.ritirata, 2);
    EXPECT_DOUBLE_EQ(p.complessiva, 9);
    // Pupil 501 is paused with quantity 2, so the paused total counts quantity, not rows.
    EXPECT_DOUBLE_EQ(p.inPausa, 2);
    EXPECT_DOUBLE_EQ(p.daCopertinare, 2); // flags 1 and 2
    // A paused booked row shows the pause label instead of PRENOTATO. The arrived label ends with
    // a space.
    EXPECT_EQ(p.righe[0].Sstato, s("[P]: ** PAUSA **"));
    EXPECT_EQ(p.righe[1].Sstato, s("[P]:PRENOTATO"));
    EXPECT_EQ(p.righe[3].Sstato, s("[O]:ORDINATO"));
    EXPECT_EQ(p.righe[4].Sstato, s("[PR]:ARRIVATO da ritirare "));
    EXPECT_EQ(p.righe[6].Sstato, s("[TR]:RITIRATO"));
    // The serving number is put in parentheses before the name. Pupil 504, whose serving number is
    // empty, gets no prefix.
    EXPECT_EQ(p.righe[0].Nominativo, s("(10) Alunno 501 "));
    EXPECT_EQ(p.righe[4].Nominativo, s("Cognome504 Nome"));
    EXPECT_EQ(p.righe[4].Localita, s("Dalmine (BG)"));
    EXPECT_EQ(p.righe[6].DATA_CONSEGNA, QDate(2024, 9, 12));

    // One company: the other company's row is neither listed nor counted.
    IMPOSTAZIONI.MULTIDITTA = s("S");
    // Only company 2's row (507, quantity 1) drops out: booked falls from 4 to 3 and the total
    // from 9 to 8. Title 8 has no reservations at all.
    p = CARICA_PRENOTAZIONI_LIBRO(d(), 7);
    EXPECT_EQ(ordine(p), s("501 500 502 504 503 506 505"));
    EXPECT_DOUBLE_EQ(p.prenotata, 3);
    EXPECT_DOUBLE_EQ(p.complessiva, 8);
    EXPECT_TRUE(CARICA_PRENOTAZIONI_LIBRO(d(), 8).righe.isEmpty());
}

TEST_P(PrenotazioniTitolo, SiEliminaSoloLaPrenotazioneIndicataSeAncoraPrenotata)
{
    // 500 also has an ordered row and a second booked one of another day
    fixture::Riga altra;
    // Pupil 500 now also has an ordered row of 1 Sep and a second booked row of 20 Sep, besides
    // the booked row of 1 Sep.
    altra.cliente = 500;
    altra.libro = 7;
    altra.stato = 1;
    altra.data = QDate(2024, 9, 1);
    prenota(altra);
    altra.stato = 0;
    altra.data = QDate(2024, 9, 20);
    prenota(altra);
    // Counts pupil 500's reservations that meet the extra condition given.
    const auto conta = [&](const char *dove) {
        return valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 500 AND ") +
                      QLatin1String(dove))
            .toInt();
    };
    const PRENOTAZIONI_LIBRO p = CARICA_PRENOTAZIONI_LIBRO(d(), 7);
    // Finds pupil 500's loaded row by state and booking date. If none matches, the test fails and
    // an empty row is returned.
    const auto riga = [&](int stato, const QDate &data) {
        for (const RIGA_PRENOTAZIONE_LIBRO &r : p.righe)
            if (r.CLIENTE == 500 && r.STATO == stato && r.DATA_PRENOT == data)
                return r;
        ADD_FAILURE() << "riga mancante";
        return RIGA_PRENOTAZIONE_LIBRO();
    };
    // the ordered row: nothing, though the pupil has booked ones
    EXPECT_FALSE(ELIMINA_PRENOTAZIONE_PRENOTATA(d(), riga(1, QDate(2024, 9, 1)), 7));
    EXPECT_EQ(conta("STATO = 0"), 2);
    EXPECT_EQ(conta("STATO = 1"), 1);
    // the booked row of the 20th: that one, not the one of the 1st
    EXPECT_TRUE(ELIMINA_PRENOTAZIONE_PRENOTATA(d(), riga(0, QDate(2024, 9, 20)), 7));
    EXPECT_EQ(conta("STATO = 0"), 1);
    EXPECT_EQ(valore(s("SELECT DATA_PRENOT FROM TB_PRENOTAZIONI WHERE CLIENTE = 500 AND STATO = 0")).toDate(),
              QDate(2024, 9, 1));
    // a booked row ordered meanwhile by another workstation is left alone
    const RIGA_PRENOTAZIONE_LIBRO primo = riga(0, QDate(2024, 9, 1));
    // After the list is loaded, all of 500's rows are changed to ordered. The old booked row must
    // then not be deleted, since its stored state is no longer booked.
    esegui(s("UPDATE TB_PRENOTAZIONI SET STATO = 1 WHERE CLIENTE = 500"));
    EXPECT_FALSE(ELIMINA_PRENOTAZIONE_PRENOTATA(d(), primo, 7));
    // Ordered (502), arrived (503) and collected (505) rows are refused, and each of these pupils
    // keeps its one row.
    for (const int cliente : {502, 503, 505}) {
        RIGA_PRENOTAZIONE_LIBRO r;
        for (const RIGA_PRENOTAZIONE_LIBRO &x : p.righe)
            if (x.CLIENTE == cliente)
                r = x;
        EXPECT_FALSE(ELIMINA_PRENOTAZIONE_PRENOTATA(d(), r, 7)) << cliente;
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ?"), {cliente}).toInt(), 1)
            << cliente;
    }
}

TEST_P(SituazioneTitolo, AperturaRiparaLeArrivateNonCoperte)
{
    carico(200, 50, 7, 3);
    for (int c = 1; c <= 5; ++c) {
        alunno(c, QString::number(c));
        fixture::Riga r;
        r.cliente = c;
        r.libro = 7;
        r.stato = 2;
        r.data = QDate(2024, 9, c);
        prenota(r);
    }
    SCH_ARTICOLO art = articolo(7);
    // The recomputed stock is 3. Only the three oldest arrived rows (1 to 3 Sep) can be covered,
    // so the rows of the 4th and 5th go back to state 0.
    const double giacenza = RICALCOLA_SITUAZIONE_LIBRO(d(), art, 0);
    EXPECT_DOUBLE_EQ(giacenza, 3);
    // Three copies: the two newest arrived rows go back to booked.
    EXPECT_EQ(stati(7), s("1=2 2=2 3=2 4=0 5=0"));
    const PRENOTAZIONI_LIBRO p = CARICA_PRENOTAZIONI_LIBRO(d(), 7);
    // After the repair, 3 arrived copies match a stock of 3, so the balance reads "OK".
    EXPECT_EQ(TESTO_SALDO(giacenza, p.daRitirare), s("OK"));
}

TEST_P(SituazioneTitolo, UsatoDisponibile)
{
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (1, 7, 2, 0)"));
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (2, 7, 1, 0)"));
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (3, 7, 4, 1)"));
    // Only the state-0 used copies are counted (2 + 1 = 3); the state-1 row of 4 is left out.
    // Title 8 has none, so it gives 0.
    EXPECT_DOUBLE_EQ(QTA_USATO_DISPONIBILE(d(), 7), 3);
    EXPECT_DOUBLE_EQ(QTA_USATO_DISPONIBILE(d(), 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, SituazioneTitolo, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, PrenotazioniTitolo, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

TEST(SaldoTitolo, Etichetta)
{
    const struct {
        double giacenza, pronte;
        const char *testo;
    } casi[] = {{0, 0, ""}, {5, 5, "OK"}, {3, 5, "-2"}, {4, 1, "3"}, {0, 2, "-2"}};
    for (const auto &c : casi)
        EXPECT_EQ(TESTO_SALDO(c.giacenza, c.pronte), s(c.testo)) << c.giacenza << "/" << c.pronte;
}

} // namespace
