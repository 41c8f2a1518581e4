// Re-planning and maintenance of reservations on every backend: arrived copies taken back,
// ordered reservations put back, an arrived copy moved, order quantities spread, supplier
// orders reconciled, and the invariants that hold after each routine.

#include "archive_fixture.h"
#include "reservations/engine.h"
#include "reservations/replanning.h"

#include "core/records/stock_totals.h"
#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using fixture::Riga;
using fixture::s;

// Booking dates one day apart; the routines below pick rows by these dates, so g3 marks the newest
// booking.
const QDate g1(2024, 9, 1), g2(2024, 9, 2), g3(2024, 9, 3);

class Ripianifica : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // The clock is fixed so that date-stamped writes give the same values on every run.
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        // Code 50 is a supplier ("F") and 60 a customer ("C"); the supplier's orders cover
        // reservations, the customer's do not.
        anagrafica(50, "F");
        anagrafica(60, "C");
        libro(7);
    }
    void TearDown() override
    {
        // A null date lets the clock run freely again, so later tests are not pinned to this date.
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioTest::TearDown();
    }
    // A supplier order of the title, one line.
    void ordine(int codice, double qta, const QDate &data = QDate(2024, 9, 5), int statoRiga = 0)
    {
        // Type 10 is a supplier order; the rows it creates are the open lines that re-planning
        // matches bookings against.
        documento(codice, 10, 50, data);
        rigaDoc(codice, 7, "O", qta, statoRiga);
    }
    // Every row back in state 0 has its order columns cleared.
    void ordiniPulitiInStatoZero(const char *dove)
    {
        // Counts rows in state 0 that still carry an order code or order date while nothing has
        // arrived for them; any such row is a leftover from a booking that was put back.
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE STATO = 0 AND (COD_ORDINE <> 0 OR "
                           "DATA_ORIDINATO IS NOT NULL) AND QTA_ARRIVATA = 0"))
                      .toInt(),
                  0)
            << dove;
    }
    // Held copies never exceed the stock.
    void trattenuteEntroLaGiacenza(const char *dove)
    {
        SCH_ARTICOLO art = articolo(7);
        bool trovato = false;
        // "%" is passed as the filter, so the stock is computed over every match rather than one
        // store.
        const double giacenza = CALCOLA_GIACENZA(art, s("%"), QString(), trovato);
        EXPECT_LE(CALCOLA_QTA_DA_RITIRARE(d(), 7), giacenza) << dove;
    }
    // No pupil holds a title twice.
    void nessunDoppione(const char *dove)
    {
        // Any pupil and title pair with more than one row breaks the one booking per pupil and
        // title rule.
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM (SELECT CLIENTE FROM TB_PRENOTAZIONI GROUP BY CLIENTE, LIBRO "
                     "HAVING COUNT(*) > 1) X"))
                .toInt(),
            0)
            << dove;
    }
};

TEST_P(Ripianifica, CorrezioneRiprendeLeArrivatePiuRecenti)
{
    carico(100, 50, 7, 1);
    alunno(1, s("1"));
    alunno(2, s("2"));
    alunno(3, s("3"));
    // All three rows are held (state 2) on order 400; by date the newest is pupil 2 (g3), then
    // pupil 3 (g2), then pupil 1 (g1).
    prenota({.cliente = 1, .libro = 7, .data = g1, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 2, .libro = 7, .data = g3, .qta = 2, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 3, .libro = 7, .data = g2, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
    // Stock 1, held 4: the balance is -3, and the three rows are taken back, a row of two
    // copies counting one.
    SCH_ARTICOLO art = articolo(7);
    EXPECT_DOUBLE_EQ(CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art), 3.0);
    EXPECT_EQ(stati(7), s("1=0 2=0 3=0"));
    ordiniPulitiInStatoZero("correzione");
}

TEST_P(Ripianifica, CorrezioneStockUnoTrePrenotazioni)
{
    carico(100, 50, 7, 1);
    for (int c = 1; c <= 3; ++c)
        alunno(c, QString::number(c));
    // Stock 1 and three rows holding one copy each give a balance of -2. The two g2 rows (pupils 2
    // and 3) go back and pupil 1 (g1) keeps the copy, so the call returns 2.
    prenota({.cliente = 1, .libro = 7, .data = g1, .stato = 2});
    prenota({.cliente = 2, .libro = 7, .data = g2, .stato = 2});
    prenota({.cliente = 3, .libro = 7, .data = g2, .stato = 2});
    SCH_ARTICOLO art = articolo(7);
    EXPECT_DOUBLE_EQ(CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art), 2.0);
    EXPECT_EQ(stati(7), s("1=2 2=0 3=0"));
    trattenuteEntroLaGiacenza("correzione");
    // Covered now: the balance comes back and nothing changes.
    EXPECT_DOUBLE_EQ(CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art), 0.0);
    EXPECT_EQ(stati(7), s("1=2 2=0 3=0"));
}

TEST_P(Ripianifica, OrdinateRiallineateAlleRigheAperte)
{
    // Order 400 has one line of two copies, so only two of the three bookings on it can stay
    // ordered.
    ordine(400, 2);
    documento(401, 10, 60, g1); // a customer's order does not cover reservations
    rigaDoc(401, 7, "O", 5);
    for (int c = 1; c <= 4; ++c)
        alunno(c, QString::number(c));
    prenota({.cliente = 1, .libro = 7, .data = g1, .stato = 1, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 2, .libro = 7, .data = g3, .stato = 1, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 3, .libro = 7, .data = g2, .stato = 1, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 4, .libro = 7, .data = g2, .stato = 0});
    // Three state-1 rows on an order of two leave one in excess. The newest, pupil 2 (g3), goes
    // back to state 0 and loses its order code and date. Pupil 4 was never ordered, so it is
    // untouched.
    EXPECT_DOUBLE_EQ(RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7), 1.0);
    EXPECT_EQ(stati(7), s("1=1 2=0 3=1 4=0"));
    EXPECT_EQ(campo(2, 7, "COD_ORDINE").toInt(), 0);
    EXPECT_TRUE(campo(2, 7, "DATA_ORIDINATO").isNull());
    // Once realigned there is no excess, so a second run changes nothing and returns 0.
    EXPECT_DOUBLE_EQ(RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7), 0.0);
}

TEST_P(Ripianifica, RiallineamentoRegistraLoStatementCheFallisceEProsegue)
{
    ordine(400, 1);
    for (int c = 1; c <= 3; ++c) {
        alunno(c, QString::number(c));
        prenota({.cliente = c,
                 .libro = 7,
                 .data = QDate(2024, 9, c),
                 .stato = 1,
                 .codOrdine = 400,
                 .dataOrdine = g1});
    }
    // SQLite and the server backends need different trigger syntax; either way an update of pupil
    // 3's row aborts.
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_PRENOTAZIONI WHEN NEW.CLIENTE = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_PRENOTAZIONI FOR EACH ROW "
                 "IF NEW.CLIENTE = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF"));
    // Excess 2: the newest (3) fails and is logged, the next (2) goes back.
    EXPECT_DOUBLE_EQ(RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7), 2.0);
    // Dropped before the states are read, so the archive is left without the failing trigger.
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(stati(7), s("1=1 2=0 3=1"));
    // The failed statement is written to the log with its condition, and the loop moves on to the
    // next row.
    EXPECT_TRUE(log().contains(s("CLIENTE = 3")));
}

TEST_P(Ripianifica, CopiaArrivataPassaDaUnAlunnoAllAltro)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7, .stato = 2, .codOrdine = 400, .dataOrdine = g2});
    prenota({.cliente = 2, .libro = 7, .stato = 0});
    // Marks pupil 1's row as having received its copy, as an arrival would.
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_ARRIVATA = 1, FLAG_01 = 1 WHERE CLIENTE = 1"));

    // Mario (1) gives his arrived copy to Luca (2).
    EXPECT_EQ(RIASSEGNA_COPIA_ARRIVATA(d(), 2, 1, 7), 1);
    EXPECT_EQ(stati(7), s("1=0 2=2"));
    EXPECT_EQ(campo(2, 7, "COD_ORDINE").toInt(), 400);
    // A plain query still works afterwards, so the connection is left usable.
    EXPECT_EQ(bound::Rows(d(), s("SELECT 1")).size(), 1);
    EXPECT_EQ(campo(2, 7, "DATA_ORIDINATO").toDateTime().date(), g2);
    EXPECT_EQ(campo(1, 7, "COD_ORDINE").toInt(), 0);
    EXPECT_TRUE(campo(1, 7, "DATA_ORIDINATO").isNull());
    // What the arrival wrote stays on both rows.
    EXPECT_DOUBLE_EQ(campo(1, 7, "QTA_ARRIVATA").toDouble(), 1.0);
    EXPECT_EQ(campo(1, 7, "FLAG_01").toInt(), 1);

    // The giver has no arrived copy any more: nothing changes, the result is still 1.
    EXPECT_EQ(RIASSEGNA_COPIA_ARRIVATA(d(), 1, 1, 7), 1);
    // Pupil 3 has no booking at all; the call still returns 1 and no row changes.
    EXPECT_EQ(RIASSEGNA_COPIA_ARRIVATA(d(), 1, 3, 7), 1);
    EXPECT_EQ(stati(7), s("1=0 2=2"));
}

// One waiting booking: the pupil, the copies booked and the copies already on order for it.
struct Attesa {
    int cliente;
    double qta;
    double inOrdine = 0;
};

// One case: the order's copies, the bookings waiting for them, the expected rows and the copies
// expected to be left over.
struct CasoOrdine {
    const char *nome;
    double copie;
    std::vector<Attesa> righe;
    const char *atteso; // pupil:state/QTA_INORDINE/QTA_ARRIVATA
    double resto;
};

// First case: five copies and six one-copy bookings. Pupils 1 to 5 each get one copy and state 1,
// and QTA_INORDINE shows what the order still has after each row (4, 3, 2, 1, 0). Pupil 6 stays at
// 0/0/0 and nothing is left over.
const CasoOrdine kOrdini[] = {
    {"cinque copie, prenotazioni da una",
     5,
     {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
     "1:1/4/1 2:1/3/1 3:1/2/1 4:1/1/1 5:1/0/1 6:0/0/0",
     0},
    {"tre copie e una prenotazione da tre", 3, {{1, 3}, {2, 1}}, "1:1/0/3 2:0/0/0", 0},
    {"da tre con una in ordine e cinque copie", 5, {{1, 3, 1}, {2, 1}}, "1:0/0/2 2:1/2/1", 2},
    {"copie meno del bisogno: la riga le prende tutte", 1, {{1, 2}, {2, 1}}, "1:0/1/1 2:0/0/0", 0},
    {"nessuna copia", 0, {{1, 1}}, "1:0/0/0", 0},
};

TEST_P(Ripianifica, OrdineDistribuitoSulleAttese)
{
    for (const CasoOrdine &c : kOrdini) {
        SCOPED_TRACE(c.nome);
        // Clears the bookings and every customer except 60, so the cases do not see each other's
        // rows.
        esegui(s("DELETE FROM TB_PRENOTAZIONI"));
        esegui(s("DELETE FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND CODICE <> 60"));
        for (const Attesa &a : c.righe) {
            alunno(a.cliente, QString::number(a.cliente));
            prenota({.cliente = a.cliente, .libro = 7, .qta = a.qta, .inOrdine = a.inOrdine});
        }
        // A single line of order 400 with c.copie copies still unassigned.
        RIGHE_ORDINE_LIBRO o;
        o.residuo = c.copie;
        o.righe = 1;
        o.COD_DOCUMENTO = 400;
        o.MOVIM_DATA = g3;
        EXPECT_DOUBLE_EQ(ASSEGNA_ORDINE_LIBRO(d(), 7, o), c.resto);
        bound::Rows r(d(),
                      s("SELECT CLIENTE, STATO, QTA_INORDINE, QTA_ARRIVATA, COD_ORDINE FROM TB_PRENOTAZIONI "
                        "ORDER BY CLIENTE"));
        QStringList righe;
        while (r.next()) {
            righe << s("%1:%2/%3/%4").arg(r.integer(0)).arg(r.integer(1)).arg(r.number(2)).arg(r.number(3));
            // Only rows given copies carry order 400; the others keep order code 0.
            EXPECT_EQ(r.integer(4), r.number(3) > 0 ? 400 : 0);
        }
        EXPECT_EQ(righe.join(QLatin1Char(' ')), s(c.atteso));
    }
}

// A pupil who booked the title twice: each row's write sees what the one before left, as one
// write a row does (the first row keeps its copies on order, the second orders them both).
TEST_P(Ripianifica, OrdineAUnAlunnoPrenotatoDueVolte)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7, .data = g1, .qta = 3, .inOrdine = 1});
    prenota({.cliente = 1, .libro = 7, .data = g2});
    prenota({.cliente = 2, .libro = 7, .data = g1});
    RIGHE_ORDINE_LIBRO o;
    o.residuo = 5;
    o.righe = 1;
    o.COD_DOCUMENTO = 400;
    o.MOVIM_DATA = g3;
    EXPECT_DOUBLE_EQ(ASSEGNA_ORDINE_LIBRO(d(), 7, o), 1);
    bound::Rows r(d(), s("SELECT CLIENTE, STATO, QTA_INORDINE, QTA_ARRIVATA, COD_ORDINE FROM TB_PRENOTAZIONI "
                         "ORDER BY CLIENTE"));
    QStringList righe;
    while (r.next()) {
        righe << s("%1:%2/%3/%4").arg(r.integer(0)).arg(r.integer(1)).arg(r.number(2)).arg(r.number(3));
        EXPECT_EQ(r.integer(4), 400);
    }
    // Both of pupil 1's rows end with the same values, showing the second write read what the
    // first had left.
    EXPECT_EQ(righe.join(QLatin1Char(' ')), s("1:1/2/1 1:1/2/1 2:1/1/1"));
}

// Held copies of several titles put back at once, each title's newest first, one a missing copy.
TEST_P(Ripianifica, ArrivateRimesseInAttesaDiPiuTitoli)
{
    libro(8);
    for (int c = 1; c <= 3; ++c)
        alunno(c, QString::number(c));
    for (int l : {7, 8}) {
        prenota({.cliente = 1, .libro = l, .data = g1, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
        prenota({.cliente = 2,
                 .libro = l,
                 .data = l == 7 ? g3 : g2,
                 .stato = 2,
                 .codOrdine = 400,
                 .dataOrdine = g1});
        prenota({.cliente = 3, .libro = l, .data = l == 7 ? g2 : g3, .stato = 2});
    }
    // For title 7, one missing copy puts back the newest held row, pupil 2 (g3). For title 8, 1.5
    // copies put back two rows, pupil 3 (g3) and then pupil 2 (g2).
    RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(d(), {{7, 1}, {8, 1.5}});
    EXPECT_EQ(stati(7), s("1=2 2=0 3=2"));
    EXPECT_EQ(stati(8), s("1=2 2=0 3=0"));
    ordiniPulitiInStatoZero("più titoli");
    // An empty list puts nothing back.
    RIMETTI_IN_ATTESA_ARRIVATE_TITOLI(d(), {});
    EXPECT_EQ(stati(7), s("1=2 2=0 3=2"));
}

TEST_P(Ripianifica, OrdineInPrecedenzaDiNumeroDataCliente)
{
    alunno(1, s("9"));
    alunno(2, s("10"));
    alunno(3, s("10"));
    alunno(4, s("11"), 1);
    prenota({.cliente = 1, .libro = 7});
    prenota({.cliente = 2, .libro = 7, .data = g3});
    prenota({.cliente = 3, .libro = 7, .data = g2});
    // Pupil 4 is paused and has the earliest date, yet the order skips it.
    prenota({.cliente = 4, .libro = 7, .data = g1, .pausa = 1}); // paused: skipped
    ordine(400, 2);
    // Returns 1 because one title was planned. With two copies, pupils 2 and 3 are marked ordered
    // and pupil 1 keeps waiting.
    EXPECT_EQ(SMISTA_ORDINI_PRENOTAZIONI(d()), 1);
    EXPECT_EQ(stati(7), s("1=0 2=1 3=1 4=0"));
}

TEST_P(Ripianifica, RipianificazioneDopoUnOrdineTagliato)
{
    // Three pupils wait; the supplier's order of three covers them all.
    for (int c = 1; c <= 3; ++c) {
        alunno(c, QString::number(c));
        prenota({.cliente = c, .libro = 7, .data = QDate(2024, 9, c)});
    }
    ordine(400, 3);
    int avanzamenti = 0;
    // The progress callback runs once for the single title planned.
    EXPECT_EQ(SMISTA_ORDINI_PRENOTAZIONI(d(), [&](int, int, const QString &) { ++avanzamenti; }), 1);
    EXPECT_EQ(avanzamenti, 1);
    EXPECT_EQ(stati(7), s("1=1 2=1 3=1"));
    EXPECT_EQ(campo(3, 7, "COD_ORDINE").toInt(), 400);

    // The supplier cuts the order to one copy: the two newest bookings wait again.
    esegui(s("UPDATE TB_MOVIMENTO SET QTA = 1 WHERE COD_DOCUMENTO = 400"));
    // The order now covers one copy, so the two newest bookings (pupils 2 and 3) go back and the
    // call returns 2.
    EXPECT_DOUBLE_EQ(RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7), 2.0);
    EXPECT_EQ(stati(7), s("1=1 2=0 3=0"));
    ordiniPulitiInStatoZero("riallineamento");

    // Re-planning does not mark them ordered again: the one copy left is attributed already.
    SMISTA_ORDINI_PRENOTAZIONI(d());
    EXPECT_EQ(stati(7), s("1=1 2=0 3=0"));

    // A second order of two copies: the two waiting pupils are covered again.
    ordine(401, 2, QDate(2024, 9, 10));
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_INORDINE = 0 WHERE STATO = 0")); // the booking situation's reset
    EXPECT_EQ(SMISTA_ORDINI_PRENOTAZIONI(d()), 1);
    EXPECT_EQ(stati(7), s("1=1 2=1 3=1"));
    EXPECT_EQ(campo(2, 7, "COD_ORDINE").toInt(), 401);
    // With everything covered, a further run finds no title to plan and returns 0.
    EXPECT_EQ(SMISTA_ORDINI_PRENOTAZIONI(d()), 0);
}

TEST_P(Ripianifica, UnGuastoNelTitoloLasciaIlTitoloComEra)
{
    libro(8);
    for (int c = 1; c <= 3; ++c)
        alunno(c, QString::number(c));
    prenota({.cliente = 1, .libro = 7});
    prenota({.cliente = 2, .libro = 7});
    prenota({.cliente = 3, .libro = 8});
    ordine(400, 2);
    documento(401, 10, 50, g2);
    rigaDoc(401, 8, "O", 1);
    // The second pupil's update of title 7 fails, after the first one's.
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_PRENOTAZIONI WHEN NEW.CLIENTE = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_PRENOTAZIONI FOR EACH ROW "
                 "IF NEW.CLIENTE = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF"));
    // The failing trigger makes the run throw a DbError partway through title 7.
    EXPECT_THROW(SMISTA_ORDINI_PRENOTAZIONI(d()), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    // Pupil 1's update of title 7 was already done but is undone too, so the title is back in
    // state 0 with no order code.
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    EXPECT_EQ(campo(1, 7, "COD_ORDINE").toInt(), 0);
    // No transaction is left open after the failure.
    EXPECT_FALSE(d().inTransaction());
    // Each title is its own write: a later run plans both.
    EXPECT_EQ(SMISTA_ORDINI_PRENOTAZIONI(d()), 2);
    EXPECT_EQ(stati(7) + QLatin1Char(' ') + stati(8), s("1=1 2=1 3=1"));
}

TEST_P(Ripianifica, InvariantiSuUnArchivioRicco)
{
    // Eight pupils in every state, two orders, a load of three copies, two copies handed over.
    carico(100, 50, 7, 3);
    ordine(400, 2, g1);
    ordine(401, 4, g2);
    for (int c = 1; c <= 8; ++c)
        alunno(c, QString::number(c).rightJustified(3, QLatin1Char('0')), c == 8 ? 1 : 0);
    prenota({.cliente = 1, .libro = 7, .data = g1, .stato = 3, .consegna = g2});
    prenota({.cliente = 2, .libro = 7, .data = g1, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 3, .libro = 7, .data = g2, .stato = 2, .codOrdine = 400, .dataOrdine = g1});
    prenota({.cliente = 4, .libro = 7, .data = g2, .stato = 1, .codOrdine = 401, .dataOrdine = g2});
    prenota({.cliente = 5, .libro = 7, .data = g3, .qta = 2});
    prenota({.cliente = 6, .libro = 7, .data = g3});
    prenota({.cliente = 7, .libro = 7, .data = g3});
    prenota({.cliente = 8, .libro = 7, .data = g1, .pausa = 1});

    SCH_ARTICOLO art = articolo(7);
    // Each routine is followed by the invariant checks, so a broken invariant is reported under
    // the step that caused it.
    CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art);
    trattenuteEntroLaGiacenza("correzione");
    ordiniPulitiInStatoZero("correzione");
    // The stored stock is recomputed from the movements before re-planning reads it.
    AGGIORNA_GIACENZA_ARTICOLO(d(), art, QString(), 0);
    trattenuteEntroLaGiacenza("giacenza");
    SMISTA_ORDINI_PRENOTAZIONI(d());
    RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7);
    ordiniPulitiInStatoZero("riallineamento");
    ELENCO_ALUNNI elenco;
    // An arrival of two copies of the title from supplier 50.
    CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 2);
    AGGIORNA_GIACENZA_ARTICOLO(d(), art, QString(), 0);
    CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art);
    trattenuteEntroLaGiacenza("arrivo e correzione");
    nessunDoppione("fine");
    // Pupil 1's collected copy (state 3) survives every routine above unchanged.
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 3); // a collected copy is never touched
}

TEST_P(Ripianifica, QuadraturaOrdiniFornitore)
{
    libro(8);
    libro(9);
    ordine(400, 2, g1);
    rigaDoc(400, 8, "O", 5, 0, 2);
    documento(401, 10, 50, g2);
    rigaDoc(401, 7, "O", 1);
    documento(402, 10, 50, g2); // only title 9, never delivered
    rigaDoc(402, 9, "O", 1);
    documento(500, 3, 50, g3);
    rigaDoc(500, 7, "C", 3);       // title 7: 3 delivered, 3 ordered
    rigaDoc(500, 8, "C", 1, 0, 2); // title 8: fewer delivered than ordered
    int passi = 0;
    // The callback runs twice.
    QUADRA_ORDINI_FORNITORE(d(), 0, [&](int, int, const QString &) { ++passi; });
    EXPECT_EQ(passi, 2);
    auto statoRiga = [&](int doc, int art) {
        return valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = ?"),
                      {doc, art})
            .toInt();
    };
    // Title 7 was ordered 2 + 1 = 3 and delivered 3, so both of its order lines are closed with
    // state 11.
    EXPECT_EQ(statoRiga(400, 7), 11);
    EXPECT_EQ(statoRiga(401, 7), 11);
    // Title 8 got one copy of the five ordered, so its line stays open (state 0).
    EXPECT_EQ(statoRiga(400, 8), 0);
    EXPECT_EQ(statoRiga(402, 9), 0);
    auto quadratura = [&](int doc) {
        return valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toInt();
    };
    // Order 400 still has title 8's open line, so the document is not closed, even though its
    // title 7 line is.
    EXPECT_EQ(quadratura(400), 0); // one line still open
    EXPECT_EQ(quadratura(401), 11);
    EXPECT_EQ(quadratura(402), 0); // every line open: not closed
}

TEST_P(Ripianifica, SezioniCheAdottanoIlLibro)
{
    // School 3 has year-2 sections C, A and B and a year-3 section D; school 9 has a year-2
    // section E.
    esegui(
        s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES "
          "(1, 3, 2, 'C', 4), (2, 3, 2, 'A', 4), (3, 3, 2, 'B', 4), (4, 3, 3, 'D', 4), (5, 9, 2, 'E', 4)"));
    esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A) VALUES (1, 1, 7, 0), (2, 2, 7, 0), "
             "(3, 3, 7, 2), (4, 4, 7, 0), (5, 5, 7, 0)"));
    QString testo = s("vecchio");
    // Of school 3's year-2 classes, only A and C list title 7 with A = 0 (B's row has A = 2). The
    // call returns 2 and writes "2.AC", with the sections in alphabetical order.
    EXPECT_EQ(ELENCA_SEZIONI_ADOZIONE(d(), 7, 3, testo, 4, 2), 2);
    EXPECT_EQ(testo, s("2.AC"));
    // Title 8 is adopted nowhere: the result is 0 and the text left by the previous call is
    // cleared.
    EXPECT_EQ(ELENCA_SEZIONI_ADOZIONE(d(), 8, 3, testo, 4, 2), 0);
    EXPECT_TRUE(testo.isEmpty());
}

TEST_P(Ripianifica, AnnullatoSecondoLePrenotazioni)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    esegui(s("UPDATE TB_ANAGRAFICA SET ANNULLATO = -1 WHERE CODICE IN (1, 2)")); // a migrated Jet True
    prenota({.cliente = 1, .libro = 7});
    QStringList testi;
    // Returns 1 and reports each customer through the callback; the last text pairs codes 60 and 1
    // as "00060 : 00001".
    EXPECT_EQ(AGGIORNA_ANNULLATO_CLIENTI(d(), 0, [&](int, int, const QString &t) { testi << t; }), 1);
    EXPECT_EQ(testi.last(), s("00060 : 00001"));
    // Pupil 1 has a booking and keeps -1; pupil 2 and customer 60 have none and are set to 0.
    EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 1")).toInt(), -1); // unchanged
    EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 2")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 60")).toInt(), 0);
    // With 1 as the second argument, the call returns 0.
    EXPECT_EQ(AGGIORNA_ANNULLATO_CLIENTI(d(), 1), 0);
}

TEST_P(Ripianifica, CopieArrivateDelleRigheDaPiuCopie)
{
    carico(100, 50, 7, 2);
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7, .qta = 3});
    prenota({.cliente = 2, .libro = 7, .qta = 5, .stato = 2});
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_ARRIVATA = 5 WHERE CLIENTE = 2"));
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_RIT = 4 WHERE CLIENTE = 2")); // one copy held
    EXPECT_EQ(AGGIORNA_QTA_ARRIVATA_CLIENTE(d(), 1), 1);
    // The expected 1.0 comes from a stock of 2 with one copy held by pupil 2.
    EXPECT_DOUBLE_EQ(campo(1, 7, "QTA_ARRIVATA").toDouble(), 1.0); // stock 2, one held
}

TEST_P(Ripianifica, AltrePrenotazioniDelDocumento)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    alunno(3, s("3"));
    documento(600, 1, 1, g3);
    // The document has no lines yet, so there is nothing to show and the call returns 0.
    EXPECT_EQ(MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(d(), 600, 1), 0);
    rigaDoc(600, 7, "S", 1);
    prenota({.cliente = 1, .libro = 7, .data = g1});
    prenota({.cliente = 3, .libro = 7, .data = g3});
    prenota({.cliente = 2, .libro = 7, .data = g2});
    EXPECT_EQ(MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(d(), 600, 1), 1);
    // Pupil 1's own booking (g1) is not listed; the two others appear by date, g2 before g3, even
    // though they were inserted the other way round.
    EXPECT_EQ(messaggi->messages, (QStringList{s("02/09/2024 Libro 7"), s("03/09/2024 Libro 7")}));
}

TEST_P(Ripianifica, IlLavoroSulTitoloTieneIlBloccoDiScrittura)
{
    // Only SQLite is run here, because the lock checked is SQLite's file lock.
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "the server's row lock is shown by the two-process tests";
    alunno(1, s("1"));
    prenota({.cliente = 1, .libro = 7});
    // A second connection to the same archive cannot write while a title is being worked on.
    db::ConnectionParams p = d().params();
    db::Database &altra = db::Database::open(s("ALTRA"), p);
    // A zero busy timeout makes the blocked write fail at once instead of waiting.
    bound::exec(altra, s("PRAGMA busy_timeout = 0"));
    {
        // The transaction keeps the write lock from RIASSEGNA_COPIA_ARRIVATA until commit; pupil 2
        // has no booking, so the call's own writes change nothing.
        db::Transaction lavoro(d());
        RIASSEGNA_COPIA_ARRIVATA(d(), 1, 2, 7);
        EXPECT_THROW(bound::exec(altra, s("UPDATE TB_PRENOTAZIONI SET QTA = 1")), db::DbError);
        lavoro.commit();
    }
    // After the commit the lock is free and the same update from the second connection succeeds.
    bound::exec(altra, s("UPDATE TB_PRENOTAZIONI SET QTA = 1"));
    db::Database::close(s("ALTRA"));
}

// One instance of the suite per available backend, each named after its backend.
INSTANTIATE_TEST_SUITE_P(Backend, Ripianifica, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
