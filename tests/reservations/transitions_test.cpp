// The reservation state machine as one table: from which state, by which routine, under which
// condition, to which state and with which columns, on every backend.

#include "archive_fixture.h"
#include "reservations/engine.h"
#include "reservations/replanning.h"

#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using fixture::s;

// Each routine is run once per table row on a freshly rebuilt archive. The trailing comments name
// the engine call and the one condition that the switch below sets up for it.
enum class Routine {
    CopieLibere,    // ASSEGNA_COPIE_ARRIVATE, one free copy
    Arrivo,         // CARICA_ARRIVO_LIBRO, one copy
    Correzione,     // CORREGGI_PRENOTAZIONI_ARRIVATE, no stock
    Riallineamento, // RIALLINEA_PRENOTAZIONI_ORDINATE, no open order line
    Ordine,         // ASSEGNA_ORDINE_LIBRO, one copy on order 400 of 02/09
    Riceve,         // RIASSEGNA_COPIA_ARRIVATA from pupil 2 (arrived, order 500 of 03/09)
    Cede,           // RIASSEGNA_COPIA_ARRIVATA to pupil 2 (waiting)
};

// One row of the table gives the starting STATO (da), the pause flag for pupil 1, the routine to
// run, and the expected columns of pupil 1's title-7 reservation afterwards.
struct Transizione {
    const char *nome;
    int da;
    // Nonzero marks pupil 1 as paused. The table expects CopieLibere and Ordine to leave a paused
    // row at state 0, while Arrivo still serves it and moves it to 2.
    int pausa;
    Routine routine;
    // Six space-separated fields in the order of the SELECT below. "-" stands for a Null
    // DATA_ORIDINATO. The numbers go through QString::arg, so a stored 1.0 prints as "1".
    const char *dopo; // STATO COD_ORDINE DATA_ORIDINATO FLAG_01 QTA_ARRIVATA QTA_INORDINE
};

// A row in state 1 or above carries order 300 of 01/09.
const Transizione kTransizioni[] = {
    {"copie libere: prenotata", 0, 0, Routine::CopieLibere, "2 0 - 0 0 0"},
    {"copie libere: ordinata", 1, 0, Routine::CopieLibere, "2 300 20240901 0 0 0"},
    {"copie libere: in pausa", 0, 1, Routine::CopieLibere, "0 0 - 0 0 0"},
    {"copie libere: arrivata trattiene la copia", 2, 0, Routine::CopieLibere, "2 300 20240901 0 0 0"},
    {"copie libere: ritirata", 3, 0, Routine::CopieLibere, "3 300 20240901 0 0 0"},
    {"arrivo: prenotata", 0, 0, Routine::Arrivo, "2 0 - 1 1 0"},
    {"arrivo: in pausa servita", 0, 1, Routine::Arrivo, "2 0 - 1 1 0"},
    {"arrivo: ordinata", 1, 0, Routine::Arrivo, "2 300 20240901 1 1 0"},
    {"arrivo: arrivata", 2, 0, Routine::Arrivo, "2 300 20240901 0 0 0"},
    {"arrivo: ritirata", 3, 0, Routine::Arrivo, "3 300 20240901 0 0 0"},
    {"correzione: arrivata senza giacenza", 2, 0, Routine::Correzione, "0 0 - 0 0 0"},
    {"correzione: ordinata", 1, 0, Routine::Correzione, "1 300 20240901 0 0 0"},
    {"correzione: ritirata", 3, 0, Routine::Correzione, "3 300 20240901 0 0 0"},
    {"riallineamento: ordinata senza righe", 1, 0, Routine::Riallineamento, "0 0 - 0 0 0"},
    {"riallineamento: arrivata", 2, 0, Routine::Riallineamento, "2 300 20240901 0 0 0"},
    {"ordine: prenotata coperta", 0, 0, Routine::Ordine, "1 400 20240902 0 1 0"},
    {"ordine: in pausa", 0, 1, Routine::Ordine, "0 0 - 0 0 0"},
    {"ordine: già ordinata", 1, 0, Routine::Ordine, "1 300 20240901 0 0 0"},
    {"riceve: prenotata", 0, 0, Routine::Riceve, "2 500 20240903 0 0 0"},
    {"riceve: ordinata", 1, 0, Routine::Riceve, "2 500 20240903 0 0 0"},
    {"riceve: già arrivata", 2, 0, Routine::Riceve, "2 300 20240901 0 0 0"},
    {"riceve: ritirata", 3, 0, Routine::Riceve, "3 300 20240901 0 0 0"},
    {"cede: arrivata", 2, 0, Routine::Cede, "0 0 - 0 0 0"},
    {"cede: ordinata", 1, 0, Routine::Cede, "1 300 20240901 0 0 0"},
};

// Adds nothing to the archive fixture; it exists so the suite can be instantiated once per
// available backend.
class Transizioni : public fixture::ArchivioTest
{
};

// All rows run inside one test, in table order. SCOPED_TRACE tags every failure with the row's
// name, since the loop index is never printed.
TEST_P(Transizioni, OgniTransizioneDelleParti)
{
    // The clock stays frozen for the whole loop and is released after it, so later tests see the
    // real date again.
    testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
    for (const Transizione &t : kTransizioni) {
        SCOPED_TRACE(t.nome);
        // Clearing these five tables before each row keeps rows independent. A reservation, stock
        // load or order line left by one row would change the outcome of the next.
        for (const char *tabella :
             {"TB_PRENOTAZIONI", "TB_ANAGRAFICA", "TB_ARTICOLO", "TB_DOCUMENTI", "TB_MOVIMENTO"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        // Party 50 of type "F" is the code passed to carico and CARICA_ARRIVO_LIBRO below.
        anagrafica(50, "F");
        libro(7);
        // Only pupil 1 takes the row's pause flag. Pupil 2, used by Riceve and Cede, is never
        // paused.
        alunno(1, s("1"), t.pausa);
        alunno(2, s("2"));
        // A starting state of 1 or above always carries order 300 of 1 Sept 2024. State 0 gets
        // neither code nor date, which prints as "0 -".
        const bool ordinata = t.da >= 1;
        prenota({.cliente = 1,
                 .libro = 7,
                 .stato = t.da,
                 .pausa = t.pausa,
                 .codOrdine = ordinata ? 300 : 0,
                 .dataOrdine = ordinata ? QDate(2024, 9, 1) : QDate()});
        // The article record is read here, before any stock load, so any quantity the routine
        // needs must be set on it by hand.
        SCH_ARTICOLO art = articolo(7);
        switch (t.routine) {
        case Routine::CopieLibere:
            // One copy from party 50 enters stock. art.QTA is set to match because art was read
            // before this load.
            carico(100, 50, 7, 1);
            art.QTA = 1;
            ASSEGNA_COPIE_ARRIVATE(d(), art);
            break;
        case Routine::Arrivo: {
            ELENCO_ALUNNI elenco;
            // The empty pupil list and the count 1 make this a single-copy arrival from 50. The
            // table expects FLAG_01 and QTA_ARRIVATA of 1 only where the copy is newly given to
            // the row.
            CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1);
            break;
        }
        // No stock is loaded. The table expects an arrived row to lose its copy and fall back to
        // 0, while ordered and collected rows stay as they are.
        case Routine::Correzione:
            CORREGGI_PRENOTAZIONI_ARRIVATE(d(), art);
            break;
        case Routine::Riallineamento:
            // The tables were cleared, so no order line exists for title 7. An ordered row
            // therefore falls back to 0 and an arrived one is left alone.
            RIALLINEA_PRENOTAZIONI_ORDINATE(d(), 7);
            break;
        case Routine::Ordine: {
            // One open line with one copy still due on order 400 of 2 Sept. A waiting unpaused
            // booking takes that order's code and date; an already ordered row keeps order 300.
            RIGHE_ORDINE_LIBRO o;
            o.residuo = 1;
            o.righe = 1;
            o.COD_DOCUMENTO = 400;
            o.MOVIM_DATA = QDate(2024, 9, 2);
            ASSEGNA_ORDINE_LIBRO(d(), 7, o);
            break;
        }
        case Routine::Riceve:
            // The first pupil argument receives and the second gives. Here pupil 2 holds an
            // arrived copy on order 500 of 3 Sept, and pupil 1 takes that order's code and date
            // unless it already holds or has collected a copy.
            prenota(
                {.cliente = 2, .libro = 7, .stato = 2, .codOrdine = 500, .dataOrdine = QDate(2024, 9, 3)});
            RIASSEGNA_COPIA_ARRIVATA(d(), 1, 2, 7);
            break;
        case Routine::Cede:
            // Pupil 2 waits at state 0, so pupil 1's arrived copy goes to pupil 2 and pupil 1
            // returns to 0. An ordered pupil 1 has no copy to give and is unchanged.
            prenota({.cliente = 2, .libro = 7});
            RIASSEGNA_COPIA_ARRIVATA(d(), 2, 1, 7);
            break;
        }
        // Only pupil 1's row for title 7 is checked; the other pupil's rows are ignored.
        bound::Rows r(d(), s("SELECT STATO, COD_ORDINE, DATA_ORIDINATO, FLAG_01, QTA_ARRIVATA, QTA_INORDINE "
                             "FROM TB_PRENOTAZIONI WHERE CLIENTE = 1 AND LIBRO = 7"));
        ASSERT_TRUE(r.next());
        // Worked example: an ordered row after Correzione reads 1, 300, 2024-09-01, 0, 0, 0 and so
        // builds "1 300 20240901 0 0 0".
        const QString dopo = s("%1 %2 %3 %4 %5 %6")
                                 .arg(r.integer(0))
                                 .arg(r.integer(1))
                                 .arg(r.isNull(2) ? s("-") : r.date(2).toString(s("yyyyMMdd")))
                                 .arg(r.number(3))
                                 .arg(r.number(4))
                                 .arg(r.number(5));
        EXPECT_EQ(dopo, s(t.dopo));
    }
    testservizi::FERMA_OROLOGIO(QDate());
}

INSTANTIATE_TEST_SUITE_P(Backend, Transizioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
