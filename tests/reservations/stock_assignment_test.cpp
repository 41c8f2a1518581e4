// Stock, held and ordered copies of a title and the assignment of free and arrived copies, on
// every backend: precedence of each walk, the states written, the delivery note of the day.

#include "archive_fixture.h"
#include "reservations/engine.h"
#include "reservations/records.h"

#include "support/service_override.h"
#include "support/test_main.h"

namespace
{

using fixture::Riga;
using fixture::s;

// The clock is frozen at 20/09/2024 for every test, so "today" is fixed for delivery notes, new
// reservations and the date checks; TearDown passes an empty date to release it.
class Motore : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioTest::TearDown();
    }
};

// States 0 to 3 each have a label and a letter, and any other state gives empty text for both; the
// state-2 label ends with a space.
TEST(StatiPrenotazione, EtichetteELettere)
{
    struct Caso {
        int stato;
        const char *etichetta;
        const char *lettera;
    } casi[] = {{0, "[P]:PRENOTATO", "P"},
                {1, "[O]:ORDINATO", "O"},
                {2, "[PR]:ARRIVATO da ritirare ", "PR"},
                {3, "[TR]:RITIRATO", "TR"},
                {4, "", ""},
                {-1, "", ""}};
    for (const Caso &c : casi) {
        EXPECT_EQ(ETICHETTA_STATO_PRENOTAZIONE(c.stato), s(c.etichetta)) << c.stato;
        EXPECT_EQ(LETTERA_STATO_PRENOTAZIONE(c.stato), s(c.lettera)) << c.stato;
    }
    // With the pause argument true, state 0 gets the pause label.
    EXPECT_EQ(ETICHETTA_STATO_PRENOTAZIONE(0, true), s("[P]: ** PAUSA **"));
}

TEST_P(Motore, CambioStatoSoloSullaListaDataEScriveSempreIlLog)
{
    alunno(1, s("1"));
    libro(7);
    prenota({.cliente = 1, .libro = 7, .rifLista = 5});
    // Both calls return false. Only the second, whose list 5 matches the row's list, changes the
    // state, but each writes a log line with the list it was given.
    EXPECT_FALSE(CAMBIA_STATO_PRENOTAZIONE(d(), 7, 1, 6, 2));
    // stati lists "client=state" for each row of the title.
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_FALSE(CAMBIA_STATO_PRENOTAZIONE(d(), 7, 1, 5, 2));
    EXPECT_EQ(stati(7), s("1=2"));
    EXPECT_TRUE(log().contains(s("CAMBIO STATO : [CL:1] - [LI:7] - [ RL:6] in STATO = 2")));
    EXPECT_TRUE(log().contains(s("CAMBIO STATO : [CL:1] - [LI:7] - [ RL:5] in STATO = 2")));
}

TEST_P(Motore, CopieGiaOrdinatePerRiga)
{
    struct Caso {
        int stato;
        double qta, inOrdine, contate;
    } casi[] = {{0, 3, 2, 2}, {0, 3, 5, 3}, {1, 3, 0, 3}, {1, 2, 1, 1}, {0, 2, 0, 0}, {2, 1, 1, 0}};
    int cliente = 0;
    double atteso = 0;
    libro(7);
    for (const Caso &c : casi) {
        ++cliente;
        alunno(cliente, QString::number(cliente));
        prenota({.cliente = cliente, .libro = 7, .qta = c.qta, .stato = c.stato, .inOrdine = c.inOrdine});
        atteso += c.contate;
    }
    ELENCO_ALUNNI elenco;
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_ORDINATA_PRENOTAZIONI(d(), 7, elenco), atteso);
    EXPECT_EQ(elenco.size(), 4);

    // For a title without rows the list is not cleared, so its single default entry stays.
    ELENCO_ALUNNI vuoto{SCH_PRENOTAZIONE()};
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_ORDINATA_PRENOTAZIONI(d(), 8, vuoto), 0.0);
    EXPECT_EQ(vuoto.size(), 1); // untouched
}

TEST_P(Motore, ProssimoNumeroDiServizio)
{
    // With no reservations the first number is 1.
    EXPECT_EQ(CALCOLA_PROSSIMO_COD_INTERNO(d(), 1), 1);
    libro(7);
    alunno(1, s("099"));
    alunno(2, s("100"));
    alunno(3, s("A12"));  // not a number: ignored
    alunno(4, s("5000")); // no reservation of the company
    alunno(5, s("999"));
    for (int c : {1, 2, 3, 5})
        prenota({.cliente = c, .libro = 7});
    prenota({.cliente = 4, .libro = 7, .ditta = 2});
    // The next number is the highest numeric internal code among the company's reserving pupils
    // plus one. For company 1 the codes 099, 100 and 999 give 1000, A12 is skipped and 5000
    // belongs to company 2, which gives 5001; company 3 has none and gets 1.
    EXPECT_EQ(CALCOLA_PROSSIMO_COD_INTERNO(d(), 1), 1000);
    EXPECT_EQ(CALCOLA_PROSSIMO_COD_INTERNO(d(), 2), 5001);
    EXPECT_EQ(CALCOLA_PROSSIMO_COD_INTERNO(d(), 3), 1);

    // The new code is written plainly by default and padded to three digits under installation
    // 1100.
    EXPECT_EQ(FORMATTA_COD_INTERNO_NUOVO(7), s("7"));
    IMPOSTAZIONI.ZUPCOD = 1100;
    EXPECT_EQ(FORMATTA_COD_INTERNO_NUOVO(7), s("007"));
}

TEST_P(Motore, DoppioniLascianoUnaRigaConLoStatoPiuAlto)
{
    libro(7);
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7, .stato = 0});
    prenota({.cliente = 1, .libro = 7, .qta = 2, .stato = 3});
    prenota({.cliente = 1, .libro = 7, .stato = 1});
    prenota({.cliente = 1, .libro = 7, .stato = 0});
    prenota({.cliente = 2, .libro = 7});
    // Pupil 1's four rows of title 7 (states 0, 3, 1, 0) are one duplicate group, so the call
    // returns 1. The state-3 row stays with its quantity 2, pupil 2's single row is untouched, and
    // a second call finds nothing.
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d()), 1);
    EXPECT_EQ(stati(7), s("1=3 2=0"));
    EXPECT_DOUBLE_EQ(campo(1, 7, "QTA").toDouble(), 2.0);
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d()), 0);
}

// More pairs than one block holds: each pair keeps its row of the highest state, among equals the
// last written, whole; single rows stay as they are; the progress counts every pair.
TEST_P(Motore, DoppioniInBlocchiComeCoppiaPerCoppia)
{
    struct Schema {
        QList<int> stati;
        int tenuta; // the index of the row kept
    };
    // Indexed by client % 4: {0,0} keeps the last row, {3,0} the first, {1,2,2} the later of the
    // two 2s, and {2,1,0} the first.
    const Schema schemi[] = {{{0, 0}, 1}, {{3, 0}, 0}, {{1, 2, 2}, 2}, {{2, 1, 0}, 0}};
    for (int libro = 7; libro <= 9; ++libro)
        this->libro(libro);
    // Each of 130 pupils gets one duplicate group on title 7 + c % 3 and one single row of
    // quantity 9 on 7 + (c + 1) % 3, always another title. Dates and quantities grow with the row
    // index, so the row kept can be recognised by either.
    for (int c = 1; c <= 130; ++c) {
        const Schema &schema = schemi[c % 4];
        for (int k = 0; k < schema.stati.size(); ++k)
            prenota({.cliente = c,
                     .libro = 7 + c % 3,
                     .data = QDate(2024, 9, 1).addDays(k),
                     .qta = double(k + 1),
                     .stato = schema.stati[k]});
        prenota({.cliente = c, .libro = 7 + (c + 1) % 3, .qta = 9});
    }
    QList<int> passi;
    // The progress callback is told each group's count against a total of 130, and the call
    // returns one per group.
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d(),
                                          [&](int n, int totale, const QString &) {
                                              EXPECT_EQ(totale, 130);
                                              passi << n;
                                          }),
              130);
    ASSERT_EQ(passi.size(), 130);
    EXPECT_EQ(passi.last(), 130);
    // One row kept per group plus the 130 single rows gives 260.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt(), 260);
    for (int c = 1; c <= 130; ++c) {
        SCOPED_TRACE(c);
        const Schema &schema = schemi[c % 4];
        const int libro = 7 + c % 3;
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ?"), {c, libro})
                .toInt(),
            1);
        // State, quantity and date all come from the same kept row, which shows the row was kept
        // whole rather than merged.
        EXPECT_EQ(campo(c, libro, "STATO").toInt(), schema.stati[schema.tenuta]);
        EXPECT_DOUBLE_EQ(campo(c, libro, "QTA").toDouble(), schema.tenuta + 1);
        EXPECT_EQ(campo(c, libro, "DATA_PRENOT").toDate(), QDate(2024, 9, 1).addDays(schema.tenuta));
        EXPECT_DOUBLE_EQ(campo(c, 7 + (c + 1) % 3, "QTA").toDouble(), 9);
    }
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d()), 0);
}

TEST_P(Motore, PausaCopiataDalCliente)
{
    libro(7);
    alunno(1, s("1"), 1);
    alunno(2, s("2"), 0);
    // A supplier record with no reservations, whose presence must not change the count.
    anagrafica(9, "F");
    prenota({.cliente = 1, .libro = 7});
    prenota({.cliente = 2, .libro = 7, .pausa = 1});
    // Both rows take their pupil's pause flag (1 and 0), so two rows are written.
    EXPECT_EQ(AGGIORNA_PAUSA_PRENOTAZIONI(d()), 2);
    EXPECT_EQ(campo(1, 7, "FLAG_PAUSA_ORDINI").toInt(), 1);
    EXPECT_EQ(campo(2, 7, "FLAG_PAUSA_ORDINI").toInt(), 0);
}

// The repairs of one supplier's order: the pause copied and the duplicates removed on the titles
// given alone, writing only the rows that differ; the other titles wait for a repair of all.
TEST_P(Motore, PausaEDoppioniDeiSoliTitoliDati)
{
    libro(7);
    libro(8);
    alunno(1, s("1"), 1);
    alunno(2, s("2"), 0);
    for (int l : {7, 8}) {
        prenota({.cliente = 1, .libro = l});
        prenota({.cliente = 2, .libro = l, .pausa = 1});
        prenota({.cliente = 2, .libro = l, .pausa = 1});
    }
    // On title 7 pupil 1's row goes from 0 to 1 and pupil 2's two rows from 1 to 0, so 3 rows are
    // written; the repeat writes none, and title 8 is not touched.
    EXPECT_EQ(AGGIORNA_PAUSA_PRENOTAZIONI(d(), {7}), 3);
    EXPECT_EQ(AGGIORNA_PAUSA_PRENOTAZIONI(d(), {7}), 0);
    EXPECT_EQ(campo(1, 7, "FLAG_PAUSA_ORDINI").toInt(), 1);
    EXPECT_EQ(campo(2, 7, "FLAG_PAUSA_ORDINI").toInt(), 0);
    EXPECT_EQ(campo(1, 8, "FLAG_PAUSA_ORDINI").toInt(), 0);
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d(), {7}), 1);
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    EXPECT_EQ(stati(8), s("1=0 2=0 2=0"));
    // An empty title list does nothing, unlike the call with no list, which covers every title.
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d(), QList<int>{}), 0);

    // After the repair over all titles, every row of title 8 carries its pupil's pause, as the
    // count query confirms.
    EXPECT_EQ(AGGIORNA_PAUSA_PRENOTAZIONI(d()), 2);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 8 AND FLAG_PAUSA_ORDINI = "
                       "CASE CLIENTE WHEN 1 THEN 1 ELSE 0 END"))
                  .toInt(),
              3);
    EXPECT_EQ(ELIMINA_PRENOTAZIONI_DOPPIE(d()), 1);
    EXPECT_EQ(stati(8), s("1=0 2=0"));
}

// --- Free copies to waiting reservations --------------------------------------------------

struct Attesa {
    int cliente;
    const char *codInterno; // nullptr: Null
    QDate data;
    double qta = 1;
    int stato = 0;
    int pausa = 0;
    int ditta = 1;
};

struct CasoAssegna {
    const char *nome;
    int zupcod;
    bool multiditta;
    double giacenza;
    std::vector<Attesa> righe;
    // The pupils whose row ends in state 2, in client order, separated by spaces.
    const char *serviti; // pupils that end in state 2
};

// g1 and g2 are close together; g3 is the latest.
const QDate g1(2024, 9, 1), g2(2024, 9, 2), g3(2024, 9, 10);

// Free copies go first to the lowest internal code as text ("10" before "9"; empty and Null before
// "1"), and among equal codes to the oldest date. Under 1096 the oldest reservation comes first,
// with dates compared as dates. Paused rows are skipped and ordered rows are served like reserved
// ones. A two-copy row that does not fit stops the walk. Rows already held in state 2 use up
// stock: 5 copies with 2 held serve 3 more. With MULTIDITTA only company 1's rows are served.
const CasoAssegna kAssegna[] = {
    {"numero di servizio come testo: 10 prima di 9", 1000, false, 1, {{1, "9", g1}, {2, "10", g2}}, "2"},
    {"vuoto e Null prima in ordine crescente",
     1000,
     false,
     2,
     {{1, "1", g1}, {2, "", g2}, {3, nullptr, g3}},
     "2 3"},
    {"a parità di numero la data più vecchia", 1000, false, 1, {{1, "5", g3}, {2, "5", g1}}, "2"},
    {"data come data, non come testo",
     1096,
     false,
     1,
     {{1, "1", QDate(2024, 10, 2)}, {2, "2", QDate(2024, 9, 30)}},
     "2"},
    {"1096: la prenotazione più vecchia prima",
     1096,
     false,
     2,
     {{1, "1", g3}, {2, "2", g1}, {3, "3", g2}},
     "2 3"},
    {"righe in pausa saltate", 1000, false, 2, {{1, "1", g1, 1, 0, 1}, {2, "2", g1}, {3, "3", g1}}, "2 3"},
    {"ordinate servite come le prenotate", 1000, false, 2, {{1, "1", g1, 1, 1}, {2, "2", g1}}, "1 2"},
    {"una prenotazione di due copie ferma il giro", 1000, false, 1, {{1, "1", g1, 2}, {2, "2", g1}}, ""},
    {"giacenza pari alle copie trattenute: nessuna", 1000, false, 1, {{1, "1", g1, 1, 2}, {2, "2", g1}}, "1"},
    {"giacenza 5 con 2 trattenute serve altre 3",
     1000,
     false,
     5,
     {{1, "1", g1, 1, 2},
      {2, "2", g1, 1, 2},
      {3, "3", g1},
      {4, "4", g1},
      {5, "5", g1},
      {6, "6", g1},
      {7, "7", g1}},
     "1 2 3 4 5"},
    {"MULTIDITTA: solo la ditta corrente",
     1000,
     true,
     2,
     {{1, "1", g1, 1, 0, 0, 2}, {2, "2", g1}, {3, "3", g1}},
     "2 3"},
    {"senza MULTIDITTA ogni ditta",
     1000,
     false,
     2,
     {{1, "1", g1, 1, 0, 0, 2}, {2, "2", g1}, {3, "3", g1}},
     "1 2"},
};

// Each case starts from empty reservations, records and titles and sets its own installation and
// company mode. The call returns 0 in every case, so the outcome is read only from the states
// written.
TEST_P(Motore, PrecedenzaDelleCopieLibere)
{
    for (const CasoAssegna &c : kAssegna) {
        SCOPED_TRACE(c.nome);
        esegui(s("DELETE FROM TB_PRENOTAZIONI"));
        esegui(s("DELETE FROM TB_ANAGRAFICA"));
        esegui(s("DELETE FROM TB_ARTICOLO"));
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        IMPOSTAZIONI.MULTIDITTA = c.multiditta ? s("S") : s("N");
        libro(7, c.giacenza);
        for (const Attesa &a : c.righe) {
            alunno(a.cliente, a.codInterno ? s(a.codInterno) : QString());
            prenota({.cliente = a.cliente,
                     .libro = 7,
                     .data = a.data,
                     .qta = a.qta,
                     .stato = a.stato,
                     .pausa = a.pausa,
                     .ditta = a.ditta});
        }
        SCH_ARTICOLO art = articolo(7, c.giacenza);
        EXPECT_EQ(ASSEGNA_COPIE_ARRIVATE(d(), art), 0);
        bound::Rows r(
            d(), s("SELECT CLIENTE FROM TB_PRENOTAZIONI WHERE LIBRO = 7 AND STATO = 2 ORDER BY CLIENTE"));
        QStringList serviti;
        while (r.next())
            serviti << QString::number(r.integer(0));
        EXPECT_EQ(serviti.join(QLatin1Char(' ')), s(c.serviti));
    }
}

TEST_P(Motore, GiacenzaCalcolataMemorizzataEAssegnata)
{
    anagrafica(50, "F");
    libro(7, 0);
    // Five copies loaded from supplier 50 less the one already handed over give a stock of 4.
    carico(100, 50, 7, 5);
    alunno(1, s("1"));
    alunno(2, s("2"));
    alunno(3, s("3"));
    prenota({.cliente = 1, .libro = 7, .stato = 3, .consegna = QDate(2024, 9, 5)}); // handed over
    prenota({.cliente = 2, .libro = 7});
    prenota({.cliente = 3, .libro = 7, .qta = 4});
    SCH_ARTICOLO art = articolo(7);
    // The computed stock is returned, stored in the title row and copied into the passed struct.
    EXPECT_DOUBLE_EQ(AGGIORNA_GIACENZA_ARTICOLO(d(), art, QString(), 0), 4.0);
    EXPECT_DOUBLE_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(art.QTA, 4.0);
    // Pupil 2 takes one copy; pupil 3 asks for 4, which would exceed the stock of 4 together with
    // pupil 2's copy, so it keeps waiting.
    EXPECT_EQ(stati(7), s("1=3 2=2 3=0")); // 1 + 4 would pass the stock

    // Handed over since a count date only.
    QString dataPrenotazione = s("immutata");
    QString conteggio = s("20240905");
    // Only handovers after the count date count: the one on 05/09 is left out for 20240905 and
    // counted for 20240904. The date output is overwritten, here with "20240901".
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_CONSEGNATA(d(), 7, dataPrenotazione, conteggio), 0.0);
    EXPECT_EQ(dataPrenotazione, s("20240901"));
    conteggio = s("20240904");
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_CONSEGNATA(d(), 7, dataPrenotazione, conteggio), 1.0);
    // "%" counts every handover and empties the count-date argument.
    conteggio = s("%");
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_CONSEGNATA(d(), 7, dataPrenotazione, conteggio), 1.0);
    EXPECT_TRUE(conteggio.isEmpty());
}

TEST_P(Motore, GiacenzaNegativaScrittaComeZero)
{
    anagrafica(60, "C");
    libro(7, -1);
    documento(200, 3, 60, QDate(2024, 8, 2));
    // One copy sold and none loaded would leave −1.
    rigaDoc(200, 7, "S", 1); // one copy sold, none loaded
    SCH_ARTICOLO art = articolo(7, -1);
    EXPECT_DOUBLE_EQ(AGGIORNA_GIACENZA_ARTICOLO(d(), art, QString(), -1), 0.0);
    EXPECT_DOUBLE_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble(), 0.0);
}

// A block of titles done at once ends as each title done alone: counts of the publisher's date,
// of another date and none, retail sales and loads after the count, copies handed over before
// and after it, held and waiting reservations, a stock already right, a title listed twice.
TEST_P(Motore, UnBloccoDiTitoliComeTitoloPerTitolo)
{
    // Titles 7 and 8 belong to publisher 1, whose count date is 01/09; titles 9 to 11 belong to
    // publisher 2, which has none. Title 10 starts with a stock of 2 and the others with 0.
    esegui(
        s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (1, 'Editore', '20240901')"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'Senza conta')"));
    anagrafica(50, "F");
    for (int libro = 7; libro <= 11; ++libro) {
        this->libro(libro, libro == 10 ? 2 : 0);
        esegui(s("UPDATE TB_ARTICOLO SET MARCA = ? WHERE CODICE = ?"), {libro <= 8 ? 1 : 2, libro});
    }
    const auto conta = [&](int libro, const char *data, double qta) {
        esegui(s("INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES (?, ?, ?)"),
               {libro, s(data), qta});
    };
    conta(7, "20240901", 3);
    conta(7, "20240601", 9);
    conta(8, "20240601", 2); // no count of the publisher's date: the newest
    conta(10, "20240101", 2);
    documento(100, 3, 50, QDate(2024, 9, 5));
    rigaDoc(100, 7, "C", 2);
    rigaDoc(100, 8, "C", 1);
    rigaDoc(100, 9, "C", 4);
    documento(101, 3, 50, QDate(2024, 5, 5));
    // The load on 05/05 comes before title 8's count of 01/06, so it is ignored.
    rigaDoc(101, 8, "C", 6); // before its count
    esegui(s("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, DATA, QTA) VALUES (1, 8, ?, 1)"),
           {bound::day(QDate(2024, 7, 1))});
    esegui(s("INSERT INTO TB_VENDETTAGLIO (CODICE, COD_ARTICOLO, DATA, QTA) VALUES (2, 7, ?, 1)"),
           {bound::day(QDate(2024, 9, 1))}); // the count's day counts for retail
    for (int c = 1; c <= 12; ++c)
        alunno(c, QString::number(c));
    // Of title 7's handovers, the one on 03/09 comes after the count and is subtracted, while the
    // one on 30/08 is before it.
    prenota({.cliente = 1, .libro = 7, .stato = 3, .consegna = QDate(2024, 9, 3)});
    prenota({.cliente = 2, .libro = 7, .stato = 3, .consegna = QDate(2024, 8, 30)});
    prenota({.cliente = 3, .libro = 7, .data = QDate(2024, 9, 2)});
    prenota({.cliente = 4, .libro = 7, .data = QDate(2024, 9, 1)});
    prenota({.cliente = 5, .libro = 7, .qta = 2});
    prenota({.cliente = 6, .libro = 8, .stato = 2});
    prenota({.cliente = 7, .libro = 8});
    prenota({.cliente = 8, .libro = 9, .qta = 2});
    prenota({.cliente = 9, .libro = 9, .qta = 2});
    prenota({.cliente = 10, .libro = 9, .stato = 2});
    prenota({.cliente = 11, .libro = 10, .stato = 1});
    prenota({.cliente = 12, .libro = 11});

    // Title 7 appears twice, so the second pass finds its stock already right.
    const QList<int> libri{7, 8, 9, 10, 11, 7};
    const auto voce = [&](int libro) {
        SCH_ARTICOLO a =
            articolo(libro, valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble());
        a.MARCA.CODICE = libro <= 8 ? 1 : 2;
        return a;
    };
    const auto stato = [&] {
        QStringList out;
        for (int libro = 7; libro <= 11; ++libro)
            out << s("%1: %2 [%3]")
                       .arg(libro)
                       .arg(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble())
                       .arg(stati(libro));
        return out.join(QStringLiteral("; "));
    };

    QStringList uno;
    QString dopoUno;
    {
        // Each title is done alone inside a transaction that is never committed; the result and
        // the end state are kept, and the assertion below shows the rollback restored the start.
        db::Transaction tr(d());
        for (int libro : libri) {
            SCH_ARTICOLO a = voce(libro);
            uno << QString::number(AGGIORNA_GIACENZA_ARTICOLO(d(), a, QString(), a.QTA));
        }
        dopoUno = stato();
    } // rolled back
    ASSERT_EQ(stato(),
              s("7: 0 [1=3 2=3 3=0 4=0 5=0]; 8: 0 [6=2 7=0]; 9: 0 [8=0 9=0 10=2]; 10: 2 [11=1]; 11: 0 "
                "[12=0]"));

    QList<GIACENZA_DA_AGGIORNARE> blocco;
    for (int libro : libri) {
        const SCH_ARTICOLO a = voce(libro);
        // The block is built from the same starting values; each entry receives its result in
        // GIACENZA, and its ARTICOLO.QTA must match.
        blocco.push_back({a, QString(), a.QTA, 0});
    }
    AGGIORNA_GIACENZE_ARTICOLI(d(), blocco);
    QStringList insieme;
    for (const GIACENZA_DA_AGGIORNARE &t : std::as_const(blocco)) {
        insieme << QString::number(t.GIACENZA);
        EXPECT_EQ(t.ARTICOLO.QTA, t.GIACENZA);
    }
    // The block must give the same stock for each entry, the repeated title included, and leave
    // the same states as the title-by-title run.
    EXPECT_EQ(insieme, uno);
    EXPECT_EQ(stato(), dopoUno);
    // 7: 3 counted - 1 sold + 2 loaded - 1 handed over after the count; 8: 2 - 1 + 1;
    // 9: 4 loaded, 1 held; 10: unchanged; 11: nothing.
    EXPECT_EQ(dopoUno,
              s("7: 3 [1=3 2=3 3=2 4=2 5=0]; 8: 2 [6=2 7=2]; 9: 4 [8=2 9=0 10=2]; 10: 2 [11=2]; 11: 0 "
                "[12=0]"));
}

TEST_P(Motore, CopieTrattenuteDaRitirare)
{
    libro(7);
    for (int c = 1; c <= 4; ++c)
        alunno(c, QString::number(c));
    prenota({.cliente = 1, .libro = 7, .qta = 2, .stato = 2});
    prenota({.cliente = 2, .libro = 7, .qta = 1, .stato = 2});
    prenota({.cliente = 3, .libro = 7, .qta = 3, .stato = 1});
    prenota({.cliente = 4, .libro = 7, .qta = 1, .stato = 2, .ditta = 2});
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_RIT = 1, QTA_ARRIVATA = 1 WHERE CLIENTE = 1"));
    // (2 - 1) + (1 - 0) + (1 - 0), less the one arrived copy of the row whose arrivals differ.
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_RITIRARE(d(), 7), 2.0);
    IMPOSTAZIONI.MULTIDITTA = s("S");
    // With MULTIDITTA, company 2's row drops out: (2 − 1) + (1 − 0) − 1 = 1.
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_RITIRARE(d(), 7), 1.0);
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_RITIRARE(d(), 8), 0.0);
}

TEST_P(Motore, QuantitaDaOrdinareEOrdinatoAlFornitore)
{
    anagrafica(50, "F");
    anagrafica(60, "C");
    libro(7);
    documento(300, 10, 50, QDate(2024, 9, 19));
    rigaDoc(300, 7, "O", 3);
    rigaDoc(300, 7, "O", 1, 0, 2);
    rigaDoc(300, 7, "O", 5, 0, 3, 1);              // marked by a receipt in progress
    documento(301, 10, 50, QDate(2024, 9, 1), 11); // closed
    rigaDoc(301, 7, "O", 9);
    documento(302, 10, 60, QDate(2024, 9, 20)); // a customer's order
    rigaDoc(302, 7, "O", 9);
    double qta = -1;
    // Only the two open lines of supplier order 300 count, 3 + 1 = 4. The line marked by a
    // receipt, closed order 301 and the customer's order 302 are left out.
    EXPECT_EQ(CALCOLA_QTA_ORDINATA_FORNITORE(d(), 7, qta), 2);
    EXPECT_DOUBLE_EQ(qta, 4.0);
    // A title without orders returns 0 lines and sets the output to 0.
    EXPECT_EQ(CALCOLA_QTA_ORDINATA_FORNITORE(d(), 8, qta), 0);
    EXPECT_DOUBLE_EQ(qta, 0.0);

    SCH_ARTICOLO art = articolo(7);
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_ORDINARE(d(), art, 10, 2, 3, 4), 1.0);
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_ORDINARE(d(), art, 10, 2, 9, 4), 8.0);
    // When the last argument is 0, the quantity on order is read from the supplier orders above
    // (4), so the result equals passing 4.
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_ORDINARE(d(), art, 10, 2, 3, 0), 1.0); // 4 on order read
    EXPECT_DOUBLE_EQ(CALCOLA_QTA_DA_ORDINARE(d(), art, 10, 0, 0, 0), 6.0); // stock 0 computed
}

TEST_P(Motore, AdozioniDelLibro)
{
    esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A) VALUES (1, 1, 7, 0), (2, 2, 7, 1), (3, "
             "2, 8, 0)"));
    // Both list rows of book 7 count, whatever their A value.
    EXPECT_EQ(CONTA_ADOZIONI_LIBRO(d(), 7), 2);
    EXPECT_EQ(CONTA_ADOZIONI_LIBRO(d(), 9), 0);
}

// --- Arrivals -----------------------------------------------------------------------------

class Arrivo : public Motore
{
  protected:
    // Each arrival test has supplier 50, title 7 and an open order 400 from that supplier, with
    // lines for title 7 (5 copies) and title 8 (2).
    void SetUp() override
    {
        Motore::SetUp();
        anagrafica(50, "F");
        libro(7);
        // The supplier's open order of the title.
        documento(400, 10, 50, QDate(2024, 9, 2));
        rigaDoc(400, 7, "O", 5);
        rigaDoc(400, 8, "O", 2, 0, 2);
    }
    QStringList nomi(const ELENCO_ALUNNI &e)
    {
        QStringList n;
        for (const SCH_PRENOTAZIONE &p : e)
            n << QString::number(p.ALUNNO.CODICE);
        return n;
    }
    // Counts supplier 50's delivery notes (document type 3).
    int bolle()
    {
        return valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND COD_ANAG = 50")).toInt();
    }
};

TEST_P(Arrivo, UnaCopiaArrivata)
{
    alunno(1, s("1"));
    prenota({.cliente = 1, .libro = 7, .stato = 1, .codOrdine = 400, .dataOrdine = QDate(2024, 9, 2)});
    SCH_ARTICOLO art = articolo(7);
    ELENCO_ALUNNI elenco;
    // The last argument is the number of copies that arrived.
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));

    // The pupil's copy is held for collection, marked as given by this receipt.
    ASSERT_EQ(elenco.size(), 1);
    EXPECT_EQ(elenco[0].ALUNNO.RAGSOC, s("Alunno 1"));
    EXPECT_EQ(stati(7), s("1=2"));
    EXPECT_EQ(campo(1, 7, "FLAG_01").toInt(), 1);
    EXPECT_EQ(campo(1, 7, "STATO_STAMPA").toInt(), 0);
    EXPECT_DOUBLE_EQ(campo(1, 7, "QTA_ARRIVATA").toDouble(), 1.0);

    // The order is processed whole.
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 400")).toInt(), 11);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 400 AND STATO = 11")).toInt(),
              2);

    // Today's delivery note holds the copy as a load line.
    ASSERT_EQ(bolle(), 1);
    bound::Rows b(d(),
                  s("SELECT CODICE, MOVIM_NUM, MOVIM_DATA, COD_DITTA, COD_DOCUMENTO_PROV FROM TB_DOCUMENTI "
                    "WHERE COD_TIPO = 3 AND COD_ANAG = 50"));
    ASSERT_TRUE(b.next());
    const int bolla = b.integer(0);
    // The note number is "F001" followed by the note's code padded to 8 digits, e.g. code 42 gives
    // "F00100000042".
    EXPECT_EQ(b.text(1), s("F001") + QString::number(bolla).rightJustified(8, QLatin1Char('0')));
    // The date is the frozen today.
    EXPECT_EQ(b.date(2), QDate(2024, 9, 20));
    EXPECT_EQ(b.integer(3), 1);
    EXPECT_EQ(b.integer(4), 400);
    bound::Rows l(d(),
                  s("SELECT COD_ARTICOLO, QTA, TIPO, PREZZO, IVA, CODICE_IVA, ORDINE_1, ORDINE_2, "
                    "COD_DOCUMENTO_PROV, PEZZO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"),
                  {bolla});
    ASSERT_TRUE(l.next());
    EXPECT_EQ(l.integer(0), 7);
    EXPECT_DOUBLE_EQ(l.number(1), 1.0);
    EXPECT_EQ(l.text(2), s("C"));
    EXPECT_DOUBLE_EQ(l.number(3), 12.5);
    EXPECT_DOUBLE_EQ(l.number(4), 4.0);
    EXPECT_EQ(l.integer(5), 4);
    EXPECT_EQ(l.integer(6), 0);
    EXPECT_EQ(l.integer(7), 1);
    // The load line points back to order 400; ORDINE_2 is 1 for the note's first line.
    EXPECT_EQ(l.integer(8), 400);
    EXPECT_EQ(l.text(9), s("Pz."));
    EXPECT_FALSE(l.next());
}

struct CasoArrivo {
    const char *nome;
    int zupcod;
    bool multiditta;
    double arrivate;
    std::vector<Attesa> righe;
    const char *serviti; // in the order of ELENCO_ALUNNI
};

// Arrived copies go to reserved rows before ordered ones. Within those, the newest date comes
// first, and among equal dates the highest internal code as text ("9", "8", then "10"). Under 1100
// the highest code comes before state and date. A row for several copies is served when it comes
// up, even taking every copy. The pause is ignored, and held or collected rows are left alone.
// With MULTIDITTA only company 1 is served.
const CasoArrivo kArrivi[] = {
    {"tre copie, tre prenotazioni da una",
     1000,
     false,
     3,
     {{1, "1", g1}, {2, "2", g2}, {3, "3", g3}, {4, "4", g1}},
     "3 2 4"},
    {"le prenotate prima delle ordinate",
     1000,
     false,
     2,
     {{1, "1", g3, 1, 1}, {2, "2", g1, 1, 0}, {3, "3", g2, 1, 1}},
     "2 1"},
    {"a parità di data il numero più alto prima, come testo",
     1000,
     false,
     2,
     {{1, "10", g1}, {2, "9", g1}, {3, "8", g1}},
     "2 3"},
    {"due copie: una da una poi una da tre, entrambe",
     1000,
     false,
     2,
     {{1, "1", g3}, {2, "2", g1, 3}},
     "1 2"},
    {"due copie: prima quella da tre, sola", 1000, false, 2, {{1, "1", g1}, {2, "2", g3, 3}}, "2"},
    {"la pausa non conta all'arrivo", 1000, false, 1, {{1, "1", g1, 1, 0, 1}}, "1"},
    {"1100: il numero più alto prima di stato e data",
     1100,
     false,
     2,
     {{1, "001", g3}, {2, "003", g1, 1, 1}, {3, "002", g2}},
     "2 3"},
    {"le ritirate e le arrivate restano",
     1000,
     false,
     3,
     {{1, "1", g1, 1, 2}, {2, "2", g1, 1, 3}, {3, "3", g1}},
     "3"},
    {"MULTIDITTA: solo la ditta corrente",
     1000,
     true,
     2,
     {{1, "1", g1, 1, 0, 0, 2}, {2, "2", g1}, {3, "3", g1}},
     "3 2"},
    {"senza MULTIDITTA ogni ditta",
     1000,
     false,
     2,
     {{1, "1", g3, 1, 0, 0, 2}, {2, "2", g1}, {3, "3", g1}},
     "1 3"},
};

// Each case clears the reservations and customers but keeps the order and supplier. Each listed
// pupil's arrived quantity equals the quantity in its list entry.
TEST_P(Arrivo, PrecedenzaEPacchiDiPiuCopie)
{
    for (const CasoArrivo &c : kArrivi) {
        SCOPED_TRACE(c.nome);
        esegui(s("DELETE FROM TB_PRENOTAZIONI"));
        esegui(s("DELETE FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C'"));
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        IMPOSTAZIONI.MULTIDITTA = c.multiditta ? s("S") : s("N");
        for (const Attesa &a : c.righe) {
            alunno(a.cliente, s(a.codInterno));
            prenota({.cliente = a.cliente,
                     .libro = 7,
                     .data = a.data,
                     .qta = a.qta,
                     .stato = a.stato,
                     .pausa = a.pausa,
                     .ditta = a.ditta});
        }
        SCH_ARTICOLO art = articolo(7);
        ELENCO_ALUNNI elenco;
        EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, c.arrivate));
        EXPECT_EQ(nomi(elenco).join(QLatin1Char(' ')), s(c.serviti));
        for (const SCH_PRENOTAZIONE &p : elenco)
            EXPECT_DOUBLE_EQ(campo(p.ALUNNO.CODICE, 7, "QTA_ARRIVATA").toDouble(), p.QTA);
    }
}

TEST_P(Arrivo, DueArriviDelGiornoInUnaBolla)
{
    for (int c = 1; c <= 4; ++c) {
        alunno(c, QString::number(c));
        prenota({.cliente = c, .libro = 7});
    }
    alunno(5, s("5"));
    libro(8);
    prenota({.cliente = 5, .libro = 8});
    SCH_ARTICOLO art = articolo(7);
    ELENCO_ALUNNI elenco;
    // Two arrivals of title 7 and one of title 8 on the same day share one note: title 7's line
    // sums to 2 + 1 = 3, and title 8 gets a second line with ORDINE_2 2.
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 2));
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));
    SCH_ARTICOLO altro = articolo(8);
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), altro, 50, elenco, 1));
    EXPECT_EQ(elenco.size(), 4);
    ASSERT_EQ(bolle(), 1);
    const int bolla =
        valore(s("SELECT CODICE FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND COD_ANAG = 50")).toInt();
    EXPECT_DOUBLE_EQ(
        valore(s("SELECT QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = 7"), {bolla})
            .toDouble(),
        3.0);
    EXPECT_EQ(
        valore(s("SELECT ORDINE_2 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = 8"), {bolla})
            .toInt(),
        2);
    EXPECT_EQ(stati(7), s("1=0 2=2 3=2 4=2")); // same day: the highest serving numbers first

    // A delivery note of another day is not reused.
    testservizi::FERMA_OROLOGIO(QDate(2024, 9, 21));
    // With the clock a day later, the arrival opens a second note.
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));
    EXPECT_EQ(bolle(), 2);
}

TEST_P(Arrivo, NessunaPrenotazioneNessunaScrittura)
{
    alunno(1, s("1"));
    prenota({.cliente = 1, .libro = 7, .stato = 2});
    SCH_ARTICOLO art = articolo(7);
    ELENCO_ALUNNI elenco;
    // Pupil 1's only row is already held, so the call returns false, shows the message and writes
    // neither a note nor the order's close.
    EXPECT_FALSE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));
    EXPECT_TRUE(elenco.isEmpty());
    EXPECT_EQ(messaggi->messages, QStringList{s("Non sono presenti altre prenotazioni da assegnare!")});
    EXPECT_EQ(bolle(), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 400")).toInt(), 0);
}

TEST_P(Arrivo, UnGuastoAMetaNonLasciaNulla)
{
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7});
    prenota({.cliente = 2, .libro = 7, .stato = 1});
    // The line of the delivery note fails after the reservations, the order and the header.
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_MOVIMENTO BEGIN SELECT RAISE(ABORT, "
                 "'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_MOVIMENTO FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'"));
    SCH_ARTICOLO art = articolo(7);
    ELENCO_ALUNNI elenco;
    EXPECT_THROW(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 2), db::DbError);
    // The trigger is dropped before the checks so the retry below can write its lines.
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(stati(7), s("1=0 2=1"));
    EXPECT_EQ(campo(1, 7, "FLAG_01").toInt(), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 400")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 400 AND STATO = 11")).toInt(),
              0);
    EXPECT_EQ(bolle(), 0);
    // Nothing written before the failure survives, and no transaction is left open.
    EXPECT_FALSE(d().inTransaction());

    // Afterwards the same arrival goes through whole.
    EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 2));
    EXPECT_EQ(stati(7), s("1=2 2=2"));
}

TEST_P(Arrivo, DentroLaTransazioneDelChiamante)
{
    alunno(1, s("1"));
    prenota({.cliente = 1, .libro = 7});
    SCH_ARTICOLO art = articolo(7);
    ELENCO_ALUNNI elenco;
    {
        // Inside the caller's transaction the arrival neither commits nor ends it. Leaving the
        // block without commit drops the arrival, while committing keeps it.
        db::Transaction ricevimento(d());
        EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));
        EXPECT_TRUE(d().inTransaction()); // still the caller's
        // the caller's receipt fails: nothing of the arrival stays
    }
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_EQ(bolle(), 0);
    {
        db::Transaction ricevimento(d());
        EXPECT_TRUE(CARICA_ARRIVO_LIBRO(d(), art, 50, elenco, 1));
        ricevimento.commit();
    }
    EXPECT_EQ(stati(7), s("1=2"));
    EXPECT_EQ(bolle(), 1);
}

TEST_P(Motore, UnaPrenotazioneInseritaConValoriLegati)
{
    libro(7);
    alunno(1, s("1"));
    alunno(2, s("2"));
    NUOVA_PRENOTAZIONE p;
    p.CLIENTE = 1;
    p.LIBRO = 7;
    p.RIF_LISTA = 12;
    p.COD_DITTA = 1;
    p.DATA_PRENOT = QDate(2024, 10, 2);
    INSERISCI_PRENOTAZIONE(d(), p);
    p.CLIENTE = 2;
    // An empty reservation date is stored as today, 20/09, as the last query shows.
    p.DATA_PRENOT = QDate();
    p.FLAG_COLIBRI = 1;
    INSERISCI_PRENOTAZIONE(d(), p);
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    // Every listed column starts at 0 in both inserted rows.
    for (const char *c : {"FLAG_PAUSA_ORDINI", "EXTRA_LISTA", "STATO_PRENOTAZIONE", "QTA_ARRIVATA",
                          "QTA_INORDINE", "FLAG_01", "COD_ORDINE", "QTA_RIT"})
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE %1 = 0").arg(s(c))).toInt(), 2) << c;
    EXPECT_TRUE(campo(1, 7, "DATA_ORIDINATO").isNull());
    EXPECT_EQ(campo(2, 7, "FLAG_COLIBRI").toInt(), 1);
    // Stored as dates: 20/09 (today) sorts before 02/10.
    EXPECT_EQ(valore(s("SELECT CLIENTE FROM TB_PRENOTAZIONI ORDER BY DATA_PRENOT")).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE DATA_PRENOT = ?"),
                     {bound::day(QDate(2024, 9, 20))})
                  .toInt(),
              1);
}

// Both fixtures run against every available backend.
INSTANTIATE_TEST_SUITE_P(Backend, Motore, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, Arrivo, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
