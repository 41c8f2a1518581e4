// The arrivals print's data on every backend: new arrivals against the complete list, paused
// pupils, the marking after the print, the stock recomputed before it, off-list reservations.

#include "reservations/arrivals.h"
#include "supply_fixture.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

// Seeds supplier 900, titles 7 and 8 and pupils 1 to 3, pupil 3 paused; each test then runs once
// per available backend.
class Arrivi : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        anagrafica(900, "F");
        titolo(7, 10, 5);
        titolo(8, 10, 5);
        alunno(1, s("001"));
        alunno(2, s("002"));
        alunno(3, s("003"), 1); // paused
    }
    // Flattens the rows into "client:title" pairs joined by spaces, in the order RIGHE_STCONSEGNE
    // returns them, so a whole selection compares as one string.
    static QString elenco(const QVector<RIGA_STCONSEGNE> &righe)
    {
        QStringList out;
        for (const RIGA_STCONSEGNE &r : righe)
            out << s("%1:%2").arg(r.CLIENTE).arg(r.LIBRO);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(Arrivi, NuoviArriviComplessivaESegnatura)
{
    // Three state-2 reservations of title 7, one per pupil, plus pupil 1's title 8 in state 1,
    // which neither list takes.
    prenota({.cliente = 1, .libro = 7, .stato = 2});
    prenota({.cliente = 2, .libro = 7, .stato = 2});
    prenota({.cliente = 3, .libro = 7, .stato = 2});
    prenota({.cliente = 1, .libro = 8, .stato = 1});
    // Pupil 2's rows count as already printed: the new-arrivals print drops them, while the
    // complete print keeps them.
    esegui(s("UPDATE TB_PRENOTAZIONI SET STATO_STAMPA = 1 WHERE CLIENTE = 2"));
    // New arrivals: pupil 2 already printed, pupil 3 paused, title 8 in state 1, so only "1:7" is
    // left.
    EXPECT_EQ(elenco(RIGHE_STCONSEGNE(d(), true, ORDINE_STCONSEGNE::CognomeNome)), s("1:7"));
    EXPECT_EQ(elenco(RIGHE_STCONSEGNE(d(), false, ORDINE_STCONSEGNE::CognomeNome)), s("1:7 2:7"));
    // The marking takes only what a new-arrivals print selects: never the paused pupil.
    EXPECT_EQ(SEGNA_STCONSEGNE_STAMPATE(d()), 1);
    // Two printed rows: pupil 2's, marked by hand, and pupil 1's title 7, just marked. Pupil 3 and
    // the state-1 row stay unmarked.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE STATO_STAMPA = 1")), 2);
    EXPECT_TRUE(RIGHE_STCONSEGNE(d(), true, ORDINE_STCONSEGNE::CognomeNome).isEmpty());
}

TEST_P(Arrivi, IlRicalcoloAssegnaLeCopieCaricatePrimaDellaStampa)
{
    prenota({.cliente = 1, .libro = 7});
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 2)});
    // One copy of title 7 loaded for supplier 900; the recount must hand it to a reservation
    // before the print.
    carico(100, 900, 7, 1);
    // The expected title still reads "vol. Unico" with volume 99, and the ISBN becomes StCodice.
    esegui(s("UPDATE TB_ARTICOLO SET L_VOLUME = 99, L_EDIZIONE = '2', L_ISBN = '88-7' WHERE CODICE = 7"));
    // One reservation took the single copy; pupil 2's stays waiting and out of the print.
    EXPECT_EQ(RICALCOLA_GIACENZE_ARRIVI(d()), 1);
    const QVector<RIGA_STCONSEGNE> righe = RIGHE_STCONSEGNE(d(), true, ORDINE_STCONSEGNE::ScuolaCognomeNome);
    ASSERT_EQ(elenco(righe), s("1:7"));
    EXPECT_EQ(righe[0].Titolo, s("Libro 7 vol. Unico , Ediz. 2"));
    EXPECT_EQ(righe[0].StCodice, s("88-7"));
    EXPECT_EQ(righe[0].SCUOLA, QString()); // off the list
    EXPECT_DOUBLE_EQ(righe[0].QTA_PRESENTE, 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, Arrivi, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
