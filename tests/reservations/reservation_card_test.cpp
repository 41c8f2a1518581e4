// The reservation card without its window, on every backend: a mixed list opened with the
// engine's calls, deliveries by key and by barcode, the save (rows, stock, receipt file) in one
// transaction and its failure, a reassignment by scan, deposits and the section change; the
// receipt's bytes and the SMS request with a stand-in sender.

#include "archive_fixture.h"
#include "reservations/reassignment.h"
#include "reservations/receipt_file.h"
#include "reservations/replanning.h"
#include "reservations/reservation_card.h"
#include "reservations/reservation_slips.h"
#include "reservations/sms_notice.h"
#include "support/deadlock.h"
#include "support/service_override.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QProcess>
#include <cstdio>
#include <optional>
#include <random>

namespace
{

using fixture::s;

// The other workstation, a process of its own: gives the copy held for one pupil to another.
// Arguments: --riassegna, backend, location, pupil receiving, pupil giving, title.
int riassegna(const QStringList &args)
{
    // Runs in a process of its own. args.value(1) is the "--riassegna" flag, and values 2 to 6 are
    // the backend number, location, receiving pupil, giving pupil and title. The exit code is 0 on
    // success; a DbError is written to stderr and gives 1.
    try {
        // Its own connection, opened with the value 30 for connectionParams. The change it commits
        // is therefore seen by the card only through the database, as a second workstation's would
        // be.
        db::Database &d = db::Database::open(
            QStringLiteral("ARCHIVIO_DATI"),
            testdb::connectionParams(db::Backend(args.value(2).toInt()), args.value(3), 30));
        RIASSEGNA_COPIA_ARRIVATA(d, args.value(4).toInt(), args.value(5).toInt(), args.value(6).toInt());
        return 0;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
// Registers riassegna under "--riassegna"; testmain::startHelper launches the test binary with
// that flag to run it.
const testmain::HelperProcess kRiassegna("--riassegna", riassegna);

// Fixture for the card without a window, once per available backend. It seeds the same data as the
// window tests, plus class 11 (section B) whose list carries title 7 only. It also empties
// TB_DITTA.
class Scheda : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *t : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ACCONTI", "TB_USATO", "TB_DITTA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        IMPOSTAZIONI.DIR_TRASFERIMENTO = m_dir;
        FORMATO_IMPORTI = s("#,##0.00");
        QFile::remove(FILE_SCONTRINO());
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, TIPO) VALUES (1, 'Volta', "
                 "'Milano', 'MI', 'Liceo')"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 1, 'A', 1)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (11, 1, 1, 'B', 1)"));
        anagrafica(50, "F");
        alunno(1, s("001"));
        alunno(2, s("002"));
        // Titles 7, 8, 9 on the list of class 10; 11 outside it.
        for (int l : {7, 8, 9, 11}) {
            libro(l);
            esegui(s("UPDATE TB_ARTICOLO SET PREZZO = ?, CODBAR_UNITARIO = ? WHERE CODICE = ?"),
                   {10.0 + l, s("97800000000%1").arg(l, 2, 10, QLatin1Char('0')), l});
        }
        int codice = 100;
        for (int l : {7, 8, 9})
            esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, 10, ?, ?, 0)"),
                   {codice++, l, l == 9 ? 2 : 0});
        // Row 110 puts title 7 on class 11's list, which the section change test relies on.
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (110, 11, 7, 0, 0)"));
    }
    void TearDown() override
    {
        // Unfreezes the clock and clears the amount format.
        testservizi::FERMA_OROLOGIO(QDate());
        FORMATO_IMPORTI.clear();
        ArchivioTest::TearDown();
    }

    // Pupil 1: 7 arrived (one copy in stock), 8 booked (no stock), 9 collected at an earlier
    // save, 11 ordered outside the list.
    void listaMista()
    {
        // One copy of 7 is loaded and QTA set to 1. Title 8 has none, title 9 is marked collected,
        // and title 11 is ordered (codOrdine 400) outside the list.
        carico(500, 50, 7, 1);
        prenota({.cliente = 1, .libro = 7, .stato = 2, .rifLista = 10});
        prenota({.cliente = 1, .libro = 8, .stato = 0, .rifLista = 10});
        prenota({.cliente = 1, .libro = 9, .stato = 3, .rifLista = 10, .consegna = QDate(2024, 9, 5)});
        esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_RIT = 1, STATO_PRENOTAZIONE = 1 WHERE LIBRO = 9"));
        prenota({.cliente = 1, .libro = 11, .stato = 1, .rifLista = 0, .codOrdine = 400});
        esegui(s("UPDATE TB_PRENOTAZIONI SET EXTRA_LISTA = 10 WHERE LIBRO = 11"));
        esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 7"));
    }
    // CLASSE 0 leaves the card to find the class from the bookings: the mixed card reads 10. The
    // second argument of APRI is false here; the used-copy test opens with true.
    SchedaPrenotazione apri(int alunno = 1, bool nuova = false, int classe = 0)
    {
        SchedaPrenotazione sc;
        sc.ALUNNO = alunno;
        sc.CLASSE = classe;
        sc.NUOVA = nuova;
        sc.APRI(d(), false);
        return sc;
    }
    // One "title:status" pair per row in grid order, for example "7:PR 8:P 9:TR 11:O". A row with
    // no booking prints an empty status, as in "7: 8: 9:".
    static QString lettere(const SchedaPrenotazione &sc)
    {
        QStringList out;
        for (const auto &r : sc.righe)
            out << s("%1:%2").arg(r.LIBRO).arg(r.STATO);
        return out.join(QLatin1Char(' '));
    }
    // First row of the title, or -1 if the card has none.
    int riga(const SchedaPrenotazione &sc, int libro) { return sc.righeDelLibro(libro).value(0, -1); }
    double giacenza(int libro)
    {
        return valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble();
    }
    // An empty array when no receipt file exists.
    QByteArray scontrino()
    {
        QFile f(FILE_SCONTRINO());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Installs trigger GUASTO_PROVA, which aborts any UPDATE on the table whose new row meets the
    // condition. SQLite uses RAISE(ABORT); the other backends SIGNAL SQLSTATE 45000. The test must
    // DROP it afterwards.
    void guasto(const char *tabella, const char *condizione)
    {
        if (GetParam() == db::Backend::SQLite)
            esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, "
                     "'guasto'); END")
                       .arg(QLatin1String(tabella), QLatin1String(condizione)));
        else
            esegui(
                s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON %1 FOR EACH ROW IF %2 THEN SIGNAL SQLSTATE "
                  "'45000' SET MESSAGE_TEXT = 'guasto'; END IF")
                    .arg(QLatin1String(tabella), QLatin1String(condizione)));
    }
};

// Opening the mixed card.
TEST_P(Scheda, ApreLaListaMistaConIRigheExtraLista)
{
    listaMista();
    const SchedaPrenotazione sc = apri();
    EXPECT_EQ(sc.CLASSE, 10);
    // The card's date comes from the bookings (01/09/2024), not from the frozen 20/09/2024 that a
    // new card takes.
    EXPECT_EQ(sc.DATA, QDate(2024, 9, 1));
    EXPECT_EQ(lettere(sc), s("7:PR 8:P 9:TR 11:O"));
    const auto &ritirato = sc.righe[riga(sc, 9)];
    // The collected row keeps QTA_RIT "1" and has nothing left to deliver (QTA_D 0).
    EXPECT_EQ(ritirato.QTA_RIT, s("1"));
    EXPECT_EQ(ritirato.QTA_D, 0);
    const auto &arrivato = sc.righe[riga(sc, 7)];
    EXPECT_EQ(arrivato.QTA_RIT, QString());
    // The arrived row has one copy to deliver and sees the one in stock.
    EXPECT_EQ(arrivato.QTA_D, 1);
    EXPECT_EQ(arrivato.GIACENZA, 1);
    const auto &extra = sc.righe[riga(sc, 11)];
    EXPECT_EQ(extra.NOTA, s("Extra lista."));
    // The extra row gets TIPO 3, no list reference and the note. The collected row has TIPO 2.
    EXPECT_EQ(extra.TIPO, 3);
    EXPECT_EQ(extra.RIF_LISTA, 0);
    EXPECT_EQ(sc.righe[riga(sc, 9)].TIPO, 2);
}

// consegna depends on the row's state. "P" gives Nulla. "PR" delivers and becomes "TR". "TR" asks
// to confirm the take-back, and annullaConsegna leaves "P" with nothing in Elenco_Carico.
TEST_P(Scheda, ConsegnaConF7ESalvaRigheGiacenzaEScontrino)
{
    listaMista();
    SchedaPrenotazione sc = apri();
    const int r7 = riga(sc, 7);
    EXPECT_EQ(sc.consegna(riga(sc, 8)), ESITO_CONSEGNA::Nulla); // "P": nothing
    EXPECT_EQ(sc.consegna(r7), ESITO_CONSEGNA::Consegnata);
    EXPECT_EQ(sc.righe[r7].STATO, s("TR"));
    // F7 again asks, and takes the delivery back.
    EXPECT_EQ(sc.consegna(r7), ESITO_CONSEGNA::DaConfermareAnnullo);
    sc.annullaConsegna(r7);
    EXPECT_EQ(sc.righe[r7].STATO, s("P"));
    EXPECT_EQ(sc.Elenco_Carico().size(), 0);
    // Set back to "PR" by hand, so that consegnaTutti has an arrived row to deliver.
    sc.righe[r7].STATO = s("PR");
    sc.consegnaTutti();
    const TOTALI_PRENOTAZIONE t = sc.totali();
    // Delivered: 17 (title 7). Collected earlier: 19 (title 9). Booked: every row, 75. Still to
    // pay on the list: titles 8 and 11, 18 + 21 = 39.
    EXPECT_DOUBLE_EQ(t.consegnaImporto, 17.0);
    EXPECT_DOUBLE_EQ(t.ritiratoImporto, 19.0);
    EXPECT_DOUBLE_EQ(t.prenotatoImporto, 17 + 18 + 19 + 21);
    EXPECT_DOUBLE_EQ(t.saldoListaImporto, 18 + 21);

    sc.SALVA(d());
    EXPECT_TRUE(sc.SALVATA);
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 3);
    EXPECT_EQ(campo(1, 7, "STATO_PRENOTAZIONE").toInt(), 1);
    EXPECT_EQ(campo(1, 7, "QTA_RIT").toDouble(), 1.0);
    EXPECT_EQ(campo(1, 7, "DATA_CONSEGNA").toDate(), QDate(2024, 9, 20));
    // The earlier collection of title 9 moves from STATO_PRENOTAZIONE 1 to 2 at this save, while
    // title 7 takes 1.
    EXPECT_EQ(campo(1, 9, "STATO_PRENOTAZIONE").toInt(), 2);
    EXPECT_EQ(campo(1, 8, "STATO").toInt(), 0);
    EXPECT_EQ(campo(1, 11, "STATO").toInt(), 1);
    EXPECT_DOUBLE_EQ(giacenza(7), 0.0); // 1 less the copy delivered now
    EXPECT_DOUBLE_EQ(giacenza(9), 0.0); // collected earlier: not taken again, stored as 0
    // No stock warning is logged, since title 7 had a copy to give.
    EXPECT_FALSE(log().contains(s("U2_PRENOTAZIONE")));
    EXPECT_EQ(scontrino(), QByteArray("Libro 7                       17,00     1,00    \r\n"));
    // A second save writes nothing again.
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 5 WHERE CODICE = 7"));
    sc.SALVA(d());
    EXPECT_DOUBLE_EQ(giacenza(7), 5.0);
}

// Stock is read at save time, not at opening. It dropped to 0 after the card opened, so the
// delivery writes 0 and logs the warning with quantity, customer and title.
TEST_P(Scheda, ConsegnaSenzaGiacenzaScriveZeroEAvvisaNelLog)
{
    listaMista();
    SchedaPrenotazione sc = apri();
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 0 WHERE CODICE = 7"));
    sc.consegna(riga(sc, 7));
    sc.SALVA(d());
    EXPECT_DOUBLE_EQ(giacenza(7), 0.0);
    EXPECT_TRUE(
        log().contains(s("!!! ATTENZIONE !!! (U2_PRENOTAZIONE) : consegnato articolo con qta magazzino <=0 "
                         "- qta : 1 Codice Cliente : 1, Articolo : 7")));
}

// The trigger fails the last title written, 11. All earlier writes must roll back: the delivery of
// 7, the removal of 8 and the stock. No receipt is written.
TEST_P(Scheda, UnGuastoNelSalvataggioLasciaTuttoComEraESenzaScontrino)
{
    listaMista();
    SchedaPrenotazione sc = apri();
    sc.consegna(riga(sc, 7));
    sc.togli(riga(sc, 8));
    // The last title written fails: the rows before it must come back.
    guasto("TB_ARTICOLO", "NEW.CODICE = 11");
    EXPECT_THROW(sc.SALVA(d()), db::DbError);
    // Dropped before the checks, so that the same card object can then save.
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_FALSE(sc.SALVATA);
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 2);
    EXPECT_EQ(campo(1, 7, "QTA_RIT").toDouble(), 0.0);
    EXPECT_EQ(campo(1, 8, "STATO").toInt(), 0); // not deleted
    EXPECT_DOUBLE_EQ(giacenza(7), 1.0);
    EXPECT_FALSE(QFile::exists(FILE_SCONTRINO()));
    // Once the fault is gone the same card saves.
    sc.SALVA(d());
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 3);
    EXPECT_FALSE(campo(1, 8, "STATO").isValid());
    EXPECT_TRUE(QFile::exists(FILE_SCONTRINO()));
    // What the customer bought is for the archive's users only (the folder is no group's).
    EXPECT_EQ((QFile::permissions(FILE_SCONTRINO()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                       QFileDevice::ReadOther | QFileDevice::WriteOther)),
              QFileDevice::Permissions());
}

// Another workstation (a process of its own) gives the copy held for this pupil to another
// pupil while the card is open: the card's delivery of it is refused with the message and nothing is written,
// so the copy is never held for one pupil and delivered to another; read again, the card saves.
TEST_P(Scheda, UnaCopiaPassataAdAltriMentreLaSchedaEApertaNonSiConsegna)
{
    listaMista();
    // Pupil 2 waits for title 7 and booked later; the helper gives it pupil 1's copy.
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 2), .stato = 0, .rifLista = 10});
    SchedaPrenotazione sc = apri();
    ASSERT_EQ(lettere(sc), s("7:PR 8:P 9:TR 11:O"));
    const auto altra = testmain::startHelper(
        {s("--riassegna"), QString::number(int(GetParam())), m_archivio->location(), s("2"), s("1"), s("7")});
    ASSERT_TRUE(altra->waitForFinished(60000));
    ASSERT_EQ(altra->exitCode(), 0);
    // Checked before the card acts, so the card is known to hold rows read before the change.
    ASSERT_EQ(stati(7), s("1=0 2=2"));

    sc.consegna(riga(sc, 7));
    sc.togli(riga(sc, 8));
    try {
        sc.SALVA(d());
        ADD_FAILURE() << "salvata sopra la modifica dell'altra postazione";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_EQ(e.message(), db::conflictMessage());
    }
    EXPECT_FALSE(sc.SALVATA);
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(stati(7), s("1=0 2=2"));
    EXPECT_EQ(campo(1, 8, "STATO").toInt(), 0); // not deleted
    EXPECT_DOUBLE_EQ(giacenza(7), 1.0);
    EXPECT_FALSE(QFile::exists(FILE_SCONTRINO()));

    // Read again, the card shows title 7 as only booked; consegna then does nothing, and removing
    // title 8 saves.
    sc = apri();
    EXPECT_EQ(lettere(sc), s("7:P 8:P 9:TR 11:O"));
    EXPECT_EQ(sc.consegna(riga(sc, 7)), ESITO_CONSEGNA::Nulla);
    sc.togli(riga(sc, 8));
    sc.SALVA(d());
    EXPECT_TRUE(sc.SALVATA);
    EXPECT_EQ(stati(7), s("1=0 2=2"));
    EXPECT_FALSE(campo(1, 8, "STATO").isValid());
    EXPECT_DOUBLE_EQ(giacenza(7), 1.0);
}

// Two copies held for a stock of one: opening the later pupil's card takes its copy back. The
// grid shows the state after that repair, and saving the card untouched writes no stale state.
TEST_P(Scheda, LAperturaCheRiprendeLaCopiaNonVieneDisfattaDalSalvataggio)
{
    carico(500, 50, 7, 1);
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 7"));
    prenota({.cliente = 1, .libro = 7, .data = QDate(2024, 9, 1), .stato = 2, .rifLista = 10});
    prenota({.cliente = 2, .libro = 7, .data = QDate(2024, 9, 2), .stato = 2, .rifLista = 10});
    SchedaPrenotazione sc = apri(2);
    ASSERT_EQ(stati(7), s("1=2 2=0"));
    EXPECT_EQ(lettere(sc).section(QLatin1Char(' '), 0, 0), s("7:P"));
    sc.SALVA(d());
    EXPECT_TRUE(sc.SALVATA);
    EXPECT_EQ(stati(7), s("1=2 2=0"));
    EXPECT_DOUBLE_EQ(giacenza(7), 1.0);
}

// Two workstations open cards of pupils booking the same titles, deliver, scan copies away
// from other pupils, take titles out and save in a random order, each from what it read: after
// every save no title has more copies held and delivered than it received, and a card refused
// because the other workstation changed its rows is read again.
TEST_P(Scheda, DuePostazioniACasoNonDannoPiuCopieDiQuelleArrivate)
{
    // With RIASSEGNAMENTO "S" a scan may take a copy held for another pupil.
    IMPOSTAZIONI.RIASSEGNAMENTO = s("S");
    alunno(3, s("003"));
    alunno(4, s("004"));
    // Copies received per title, the bound for the check after each step: two of 7, one of 8.
    const QHash<int, double> arrivate{{7, 2}, {8, 1}};
    carico(500, 50, 7, 2);
    carico(501, 50, 8, 1);
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 2 WHERE CODICE = 7"));
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 8"));
    // Every pupil books both titles; the booking day equals the pupil number, so earlier pupils
    // have priority.
    for (int alunno = 1; alunno <= 4; ++alunno)
        for (int libro : {7, 8})
            prenota({.cliente = alunno, .libro = libro, .data = QDate(2024, 9, alunno), .rifLista = 10});

    // A fixed seed makes the 60 steps the same on every run.
    std::mt19937 rng(20240920);
    const auto caso = [&](int n) { return int(rng() % unsigned(n)); };
    std::optional<SchedaPrenotazione> schede[2];
    int salvate = 0;
    for (int passo = 0; passo < 60; ++passo) {
        SCOPED_TRACE(passo);
        // Picks one of two workstations. An empty one opens a random pupil's card and ends the
        // step.
        std::optional<SchedaPrenotazione> &sc = schede[caso(2)];
        if (!sc) {
            sc = apri(1 + caso(4));
            continue;
        }
        // Values 0 to 2 edit the card and continue. Values 3 and 4 fall through to the save below.
        switch (caso(5)) {
        case 0:
            sc->consegnaTutti();
            continue;
        case 1:
            sc->CONSEGNA_CODICE_A_BARRE(d(), caso(2) ? s("9780000000007") : s("9780000000008"), false);
            continue;
        case 2:
            sc->togli(caso(int(sc->righe.size())));
            continue;
        default:
            break;
        }
        try {
            sc->SALVA(d());
            ++salvate;
        } catch (const db::DbError &e) {
            // Only a conflict may stop a save. Either way the card is dropped, and that
            // workstation opens a new one on a later step.
            ASSERT_TRUE(e.isConflict()) << e.message().toStdString();
        }
        sc.reset();
        for (int libro : {7, 8}) {
            // Held copies (STATO 2) plus delivered copies (STATO 3, by QTA_RIT) must never exceed
            // the copies received.
            const double tenute =
                valore(s("SELECT COALESCE(SUM(QTA), 0) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 2"),
                       {libro})
                    .toDouble();
            const double consegnate =
                valore(
                    s("SELECT COALESCE(SUM(QTA_RIT), 0) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 3"),
                    {libro})
                    .toDouble();
            EXPECT_LE(tenute + consegnate, arrivate.value(libro)) << "titolo " << libro;
        }
    }
    // Guards against a run where every save was refused.
    EXPECT_GT(salvate, 0);
}

// The server picks the save as the victim of a deadlock at any of its statements: the save runs
// again whole and all of it is stored; deadlocked at every run, nothing of it is stored and the
// user reads that the data were not saved.
TEST_P(Scheda, UnoStalloInQualunqueIstruzioneSalvaTuttoONiente)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "SQLite serialises writers when their transaction begins";
    testdb::Deadlocks stalli(d(), m_archivio->location());
    // Resets bookings, movements, documents, stock and the pupil's deposit, rebuilds the mixed
    // card and edits it the same way each time, so every run starts from the same rows.
    const auto prepara = [&] {
        stalli.arm(0, false); // the card's opening is not under test
        for (const char *t : {"TB_PRENOTAZIONI", "TB_MOVIMENTO", "TB_DOCUMENTI"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        esegui(s("UPDATE TB_ARTICOLO SET QTA = 0"));
        esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 0, FLAG_COLIBRI = 0 WHERE CODICE = 1"));
        listaMista();
        SchedaPrenotazione sc = apri();
        sc.consegna(riga(sc, 7));
        sc.togli(riga(sc, 8));
        // A deposit change, so the snapshot also covers the customer row.
        sc.SCU_ACCONTO_L = 5;
        return sc;
    };
    // Snapshot of booking rows, article stock and pupil 1's deposit, used to compare whole states.
    const auto fotografia = [&] {
        QStringList out;
        bound::Rows p(d(), s("SELECT CLIENTE, LIBRO, STATO, QTA_RIT, STATO_PRENOTAZIONE, DATA_CONSEGNA, "
                             "DATA_PRENOT FROM TB_PRENOTAZIONI ORDER BY CLIENTE, LIBRO"));
        while (p.next())
            out << s("P %1 %2 %3 %4 %5 %6 %7")
                       .arg(p.integer(0))
                       .arg(p.integer(1))
                       .arg(p.integer(2))
                       .arg(p.number(3))
                       .arg(p.integer(4))
                       .arg(p.date(5).toString(Qt::ISODate), p.date(6).toString(Qt::ISODate));
        bound::Rows a(d(), s("SELECT CODICE, QTA FROM TB_ARTICOLO ORDER BY CODICE"));
        while (a.next())
            out << s("A %1 %2").arg(a.integer(0)).arg(a.number(1));
        out << s("S %1").arg(
            valore(s("SELECT SCU_ACCONTO_L FROM TB_ANAGRAFICA WHERE CODICE = 1")).toDouble());
        return out.join(QLatin1Char('\n'));
    };

    SchedaPrenotazione senza = prepara();
    const QString prima = fotografia();
    stalli.arm(0, false);
    senza.SALVA(d());
    // The count of statements in an undisturbed save gives the range of k tried below; at least 8
    // must run, and they must change something.
    const int istruzioni = stalli.statements();
    const QString tutto = fotografia();
    ASSERT_GE(istruzioni, 8);
    ASSERT_NE(prima, tutto);

    for (int k = 1; k <= istruzioni; ++k) {
        SCOPED_TRACE(k);
        SchedaPrenotazione sc = prepara();
        stalli.arm(k, false);
        sc.SALVA(d());
        // A single deadlock is absorbed by one retry, and the final state equals the undisturbed
        // save's.
        EXPECT_EQ(stalli.made(), 1);
        EXPECT_TRUE(sc.SALVATA);
        EXPECT_EQ(fotografia(), tutto) << "tutto salvato";
    }
    for (int k : {1, istruzioni / 2, istruzioni}) {
        SCOPED_TRACE(k);
        SchedaPrenotazione sc = prepara();
        QFile::remove(FILE_SCONTRINO());
        stalli.arm(k, true);
        try {
            sc.SALVA(d());
            ADD_FAILURE() << "salvata nonostante lo stallo";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isDeadlock());
            EXPECT_TRUE(e.message().startsWith(s("I dati non sono stati salvati")))
                << e.message().toStdString();
        }
        // Five deadlocks are made before the save gives up with a deadlock error.
        EXPECT_EQ(stalli.made(), 5);
        EXPECT_FALSE(sc.SALVATA);
        EXPECT_FALSE(d().inTransaction());
        EXPECT_EQ(fotografia(), prima) << "niente salvato";
        EXPECT_FALSE(QFile::exists(FILE_SCONTRINO()));
    }
}

// A new card saved empty writes no bookings and sets FLAG_PAUSA_ORDINI on pupil 2. Another new
// card books the adopted titles, a cover flag and an extra title.
TEST_P(Scheda, NuovaSchedaPrenotaEAssegnaOMetteInPausa)
{
    carico(500, 50, 8, 1);
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 8"));
    {
        SchedaPrenotazione vuota = apri(2, true, 10);
        EXPECT_EQ(lettere(vuota), s("7: 8: 9:"));
        vuota.SALVA(d());
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt(), 0);
        EXPECT_EQ(valore(s("SELECT FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA WHERE CODICE = 2")).toInt(), 1);
        EXPECT_FALSE(QFile::exists(FILE_SCONTRINO()));
    }
    SchedaPrenotazione sc = apri(1, true, 10);
    EXPECT_EQ(sc.DATA, QDate(2024, 9, 20));
    sc.prenotaAdottati(); // F4: 7 and 8, not the optional 9
    // Toggles the cover on title 7; the save writes it as FLAG_COLIBRI 1.
    sc.alternaCopertina(riga(sc, 7));
    const int extra = sc.aggiungiExtraLista(d(), 11);
    // The extra title is appended as the last row, and its index is returned.
    EXPECT_EQ(extra, int(sc.righe.size()) - 1);
    sc.SALVA(d());
    // Title 8 has a free copy in stock, so it is held (2) at the save. Title 7 has none and stays
    // 0.
    EXPECT_EQ(stati(8), s("1=2")); // the free copy given at once
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_FALSE(campo(1, 9, "STATO").isValid());
    EXPECT_EQ(campo(1, 7, "FLAG_COLIBRI").toInt(), 1);
    EXPECT_EQ(campo(1, 11, "RIF_LISTA").toInt(), 0);
    EXPECT_EQ(campo(1, 11, "EXTRA_LISTA").toInt(), 10);
    EXPECT_EQ(campo(1, 7, "EXTRA_LISTA").toInt(), 0);
    EXPECT_EQ(campo(1, 7, "DATA_PRENOT").toDate(), QDate(2024, 9, 20));
    // The save also records class 10 as pupil 1's list on the customer row.
    EXPECT_EQ(valore(s("SELECT RIF_LISTA FROM TB_ANAGRAFICA WHERE CODICE = 1")).toInt(), 10);
}

// Two workstations open the new card of one pupil: the first save books the titles, the second
// finds them booked and saves nothing, so that no title is booked twice.
TEST_P(Scheda, DueSchedeNuoveDelloStessoAlunnoNonPrenotanoDueVolte)
{
    SchedaPrenotazione prima = apri(1, true, 10);
    SchedaPrenotazione seconda = apri(1, true, 10);
    prima.prenotaAdottati();
    seconda.prenotaAdottati();
    prima.SALVA(d());
    try {
        seconda.SALVA(d());
        ADD_FAILURE() << "salvata sopra la scheda dell'altra postazione";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    EXPECT_FALSE(seconda.SALVATA);
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 1 AND LIBRO = 8")).toInt(), 1);
}

// FLAG_COLIBRI 2 is shown as "C" but stored as 0 when the card saves.
TEST_P(Scheda, CopertinaCSalvataComeZero)
{
    listaMista();
    esegui(s("UPDATE TB_PRENOTAZIONI SET FLAG_COLIBRI = 2 WHERE LIBRO = 8"));
    SchedaPrenotazione sc = apri();
    EXPECT_EQ(sc.righe[riga(sc, 8)].COPERTINA, s("C"));
    sc.SALVA(d());
    EXPECT_EQ(campo(1, 8, "FLAG_COLIBRI").toInt(), 0);
}

TEST_P(Scheda, ConsegnaPerCodiceABarre)
{
    listaMista();
    SchedaPrenotazione sc = apri();
    struct Caso {
        const char *codice;
        const char *messaggio;
        const char *stati;
    };
    // Each scan in order: an empty code does nothing silently. An unknown code gives "Articolo non
    // identificato". Title 8 has no stock and is refused. Title 11, ordered, is delivered anyway.
    // Title 7 is delivered. The collected title 9 is left alone.
    const Caso casi[] = {
        {"", "", "7:PR 8:P 9:TR 11:O"},
        {"123", "Articolo non identificato", "7:PR 8:P 9:TR 11:O"},
        {"9780000000008", "! Attenzione ! Consegna non possibile per mancaza di libri ",
         "7:PR 8:P 9:TR 11:O"},
        {"9780000000011", "", "7:PR 8:P 9:TR 11:TR"}, // ordered: delivered even without stock
        {"9780000000007", "", "7:TR 8:P 9:TR 11:TR"},
        {"9780000000009", "", "7:TR 8:P 9:TR 11:TR"}, // collected: nothing
    };
    for (const Caso &c : casi) {
        messaggi->messages.clear();
        sc.CONSEGNA_CODICE_A_BARRE(d(), s(c.codice), false);
        EXPECT_EQ(messaggi->messages.join(QLatin1Char('|')), s(c.messaggio)) << c.codice;
        EXPECT_EQ(lettere(sc), s(c.stati)) << c.codice;
    }
    // Two rows are to be loaded: 11 and 7.
    EXPECT_EQ(sc.Elenco_Carico().size(), 2);
}

TEST_P(Scheda, CopiaUsataVendutaPerCodiceABarre)
{
    listaMista();
    // The columns the upgrade adds where the used-books program is installed.
    for (const char *c : {"PAGATO_RITIRO", "COD_ANAGRAFICA_VENDUTO"})
        try {
            esegui(s("ALTER TABLE TB_USATO ADD %1 INTEGER").arg(QLatin1String(c)));
        } catch (const db::DbError &) {
            // already there
        }
    // Two used copies of title 8, STATO 0, whose codes are 1234567 and 7654321.
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (1234567, 8, 1, 0)"));
    esegui(s("INSERT INTO TB_USATO (CODICE, COD_LIBRO, QTA, STATO) VALUES (7654321, 8, 1, 0)"));
    SchedaPrenotazione sc;
    sc.ALUNNO = 1;
    // Opened with true: the row counts the used copies, 2.
    sc.APRI(d(), true);
    EXPECT_EQ(sc.righe[riga(sc, 8)].USATI, 2);
    // Confirmed: sold to the pupil; refused: left as it was.
    messaggi->answers = {true, false};
    // The scanned codes are the used copy's CODICE with one more digit after it.
    sc.CONSEGNA_CODICE_A_BARRE(d(), s("12345670"), true);
    sc.CONSEGNA_CODICE_A_BARRE(d(), s("76543210"), true);
    EXPECT_EQ(messaggi->messages.first(), s("Trovato Libro usato, Vuoi consegnarlo ?"));
    EXPECT_EQ(valore(s("SELECT COD_ANAGRAFICA_VENDUTO FROM TB_USATO WHERE CODICE = 1234567")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_USATO WHERE CODICE = 1234567")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_USATO WHERE CODICE = 7654321")).toInt(), 0);
    sc.APRI(d(), true);
    // Read again, the row notes "USATO " and counts the one unsold copy.
    EXPECT_EQ(sc.righe[riga(sc, 8)].NOTA, s("USATO "));
    EXPECT_EQ(sc.righe[riga(sc, 8)].USATI, 1);
}

// With RIASSEGNAMENTO on, scanning title 7 for waiting pupil 1 moves pupil 2's held copy at once,
// before any save. The save then delivers it and takes the stock to 0.
TEST_P(Scheda, RiassegnaPerCodiceABarreLaCopiaDiUnAltroAlunno)
{
    // Pupil 2 holds the only copy; pupil 1 waits and the clerk scans a copy.
    carico(500, 50, 7, 1);
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 7"));
    prenota({.cliente = 2, .libro = 7, .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .data = QDate(2024, 9, 2), .stato = 0, .rifLista = 10});
    IMPOSTAZIONI.RIASSEGNAMENTO = s("S");
    SchedaPrenotazione sc = apri();
    EXPECT_EQ(lettere(sc), s("7:P 8: 9:"));
    // GIACENZA counts the copy even while another pupil holds it.
    EXPECT_EQ(sc.righe[0].GIACENZA, 1);
    sc.CONSEGNA_CODICE_A_BARRE(d(), s("9780000000007"), false);
    EXPECT_EQ(stati(7), s("1=2 2=0"));
    EXPECT_EQ(lettere(sc), s("7:TR 8: 9:"));
    sc.SALVA(d());
    EXPECT_EQ(stati(7), s("1=3 2=0"));
    EXPECT_DOUBLE_EQ(giacenza(7), 0.0);
}

// PRENOTAZIONI_RIASSEGNABILI lists the bookings of a title that can give or take a copy.
// RIASSEGNA_AUTOMATICO moves a held copy to the receiver and reports the giver through cedente.
TEST_P(Scheda, RiassegnamentoDaFinestraEAutomatico)
{
    prenota({.cliente = 2, .libro = 7, .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .data = QDate(2024, 9, 2), .stato = 0, .rifLista = 0});
    // Giver 2 set, receiver to choose: pupil 2 is left out.
    auto righe = PRENOTAZIONI_RIASSEGNABILI(d(), 7, 2, 0, false);
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].CLIENTE, 1);
    EXPECT_EQ(righe[0].St_Classe, s("Extra Lista"));
    EXPECT_EQ(righe[0].ST_NOMINATIVO, s("Cognome1 Nome"));
    EXPECT_EQ(CLASSE_RIASSEGNAMENTO(d(), 10), s("Liceo - Volta (Milano), Cl.1 A, Scientifico"));
    // Receiver 1, automatic: the arrived row gives its copy at once.
    righe = PRENOTAZIONI_RIASSEGNABILI(d(), 7, 0, 1, true);
    int cedente = 0;
    // Pupil 2's arrived row gives its copy at once; cedente is set to 2.
    EXPECT_TRUE(RIASSEGNA_AUTOMATICO(d(), 7, cedente, 1, righe));
    EXPECT_EQ(cedente, 2);
    EXPECT_EQ(stati(7), s("1=2 2=0"));
    // No arrived row left: nothing done.
    righe = PRENOTAZIONI_RIASSEGNABILI(d(), 7, 0, 2, true);
    cedente = 0;
    // With an empty list it returns false and writes nothing.
    EXPECT_FALSE(RIASSEGNA_AUTOMATICO(d(), 7, cedente, 2, {}));
    EXPECT_EQ(stati(7), s("1=2 2=0"));
}

// togli marks the row daRimuovere; the save deletes that booking and leaves the others. Nothing
// delivered means no receipt.
TEST_P(Scheda, RimozioneF6CancellaLaRiga)
{
    listaMista();
    SchedaPrenotazione sc = apri();
    sc.togli(riga(sc, 8));
    EXPECT_TRUE(sc.righe[riga(sc, 8)].daRimuovere());
    sc.SALVA(d());
    EXPECT_FALSE(campo(1, 8, "STATO").isValid());
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 2);
    EXPECT_FALSE(QFile::exists(FILE_SCONTRINO())); // nothing delivered now
}

// Deposit of 50 with title 7 delivered (17).
TEST_P(Scheda, AccontiScalatiESaldo)
{
    listaMista();
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 50 WHERE CODICE = 1"));
    SchedaPrenotazione sc = apri();
    sc.consegna(riga(sc, 7));
    TOTALI_PRENOTAZIONE t = sc.totali();
    EXPECT_DOUBLE_EQ(t.accontoResiduo, 50);
    // The balance uses the 39 still to pay on the list (18 + 21). The deposit exceeds it, so it
    // stops at 0.
    EXPECT_DOUBLE_EQ(t.saldo, 0); // 39 left to pay, less 50: never below 0
    // T - D = 58 is not below 50: the proposal stays 50; with a deposit of 70 it is 70 - 58.
    EXPECT_DOUBLE_EQ(PROPOSTA_ACCONTO(50, t), 50);
    EXPECT_DOUBLE_EQ(PROPOSTA_ACCONTO(70, t), 12);
    // SCALA_ACCONTO writes a movement of 17 with FLAG 1, dated today, and leaves SCU_ACCONTO_L at
    // 50.
    SCALA_ACCONTO(d(), 1, t.consegnaImporto);
    // The deduction is the row only: the deposit is not taken twice.
    EXPECT_DOUBLE_EQ(valore(s("SELECT SCU_ACCONTO_L FROM TB_ANAGRAFICA WHERE CODICE = 1")).toDouble(), 50);
    const auto acconti = LEGGI_ACCONTI(d(), 1);
    ASSERT_EQ(acconti.size(), 1);
    EXPECT_DOUBLE_EQ(acconti[0].IMPORTO, 17);
    EXPECT_EQ(acconti[0].FLAG, 1);
    EXPECT_EQ(acconti[0].DATA_VERSAMENTO, QDate(2024, 9, 20));
    sc.leggiAcconti(d());
    // After the movements are read again the deposit left is 50 − 17 = 33.
    EXPECT_DOUBLE_EQ(sc.totali().accontoResiduo, 33);
    // Saved with CODICE 0, the deposit becomes a new row with a code of its own.
    EXPECT_NE(SALVA_ACCONTO(d(), 1, {0, QDate(2024, 9, 21), 5, 0}), acconti[0].CODICE);
}

// The only other section of school 1 for the same year is class 11, "B, Scientifico".
TEST_P(Scheda, CambioSezioneSpostaLePrenotazioni)
{
    listaMista();
    const auto sezioni = SEZIONI_ALTERNATIVE(d(), 10);
    ASSERT_EQ(sezioni.size(), 1);
    EXPECT_EQ(sezioni[0].testo, s("B, Scientifico"));
    // Moving pupil 1 from class 10 to 11: a title on 11's list gets its reference, and the others
    // become RIF_LISTA 0.
    CAMBIA_SEZIONE_PRENOTAZIONI(d(), 1, 10, 11);
    EXPECT_EQ(campo(1, 7, "RIF_LISTA").toInt(), 11); // on the list of 11
    EXPECT_EQ(campo(1, 8, "RIF_LISTA").toInt(), 0);
    EXPECT_EQ(campo(1, 11, "RIF_LISTA").toInt(), 0);
}

// CALCOLA_STATO_TITOLO recomputes stock from the loads (3), writes it into TB_ARTICOLO and holds
// free copies for waiting bookings. The ordered pupil 1 goes to 2 as well, leaving one copy
// available.
TEST_P(Scheda, StatoDelTitoloRicalcolaEMemorizzaLaGiacenza)
{
    carico(500, 50, 7, 3);
    carico(501, 50, 8, 1);
    prenota({.cliente = 2, .libro = 7, .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .stato = 1, .rifLista = 10, .codOrdine = 400});
    const STATO_TITOLO st = CALCOLA_STATO_TITOLO(d(), 7);
    EXPECT_DOUBLE_EQ(st.giacenza, 3);
    EXPECT_DOUBLE_EQ(giacenza(7), 3);
    EXPECT_EQ(stati(7), s("1=2 2=2")); // the free copies assigned
    EXPECT_DOUBLE_EQ(st.prenotato, 2);
    EXPECT_DOUBLE_EQ(st.disponibile, 1);
}

// RIGHE_STPRENOTAZIONE builds the rows of the reservation sheet (false) and of the delivery sheet
// (true). CALCOLA_TOTALI_PRENOTAZIONE builds the deposit and delivery lines.
TEST_P(Scheda, SchedeDiStampaRigheETotali)
{
    listaMista();
    // The 10-digit L_ISBN is printed as the 13-digit code 9788808123450. Volume and edition are
    // appended to the title.
    esegui(
        s("UPDATE TB_ARTICOLO SET L_ISBN = '8808123450', L_VOLUME = 2, L_EDIZIONE = '3' WHERE CODICE = 7"));
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 3 WHERE CODICE = 8"));
    // A booking with QTA 0 is left off both sheets.
    prenota({.cliente = 1, .libro = 12, .qta = 0, .rifLista = 10}); // QTA 0: never printed
    // The reservation sheet: every row; QD "**" for an arrived one.
    auto righe = RIGHE_STPRENOTAZIONE(d(), 1, false);
    QStringList out;
    for (const auto &r : righe)
        out << s("%1|%2|%3|%4").arg(r.StCodice, r.QD, r.QR, r.StStatoPrenot.trimmed());
    EXPECT_EQ(
        out.join(QLatin1Char(' ')),
        s("|||ELENCO LIBRI PRENOTATI 9788808123450|**||ELENCO LIBRI PRENOTATI |||ELENCO LIBRI PRENOTATI "
          "||1|ELENCO LIBRI RITIRATI IL 05/09/2024"));
    EXPECT_EQ(righe[1].TITOLO, s("Libro 7 vol. 2, Ediz. 3"));
    // The delivery sheet: not the collected one; "CONSEGNARE", "IN ORDINE", or the stock.
    righe = RIGHE_STPRENOTAZIONE(d(), 1, true);
    out.clear();
    for (const auto &r : righe)
        out << r.QD;
    EXPECT_EQ(out.join(QLatin1Char('|')), s("IN ORDINE|CONSEGNARE|P : 3"));

    // Deposit 50 with movements of 20 and 10; six delivery dates, five printed, oldest first.
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 50 WHERE CODICE = 1"));
    // Two movements, 20 and 10, leave 50 − 30 = 20 as the deposit. Movements are listed newest
    // first, after the original deposit line.
    SALVA_ACCONTO(d(), 1, {0, QDate(2024, 9, 10), 20, 1});
    SALVA_ACCONTO(d(), 1, {0, QDate(2024, 9, 12), 10, 1});
    // Titles 20 to 24 are delivered on 6 to 10 September, each priced 1. With title 9 on 05/09
    // there are six dates; the five oldest are printed, so 10/09 is dropped.
    for (int i = 0; i < 5; ++i) {
        libro(20 + i);
        prenota(
            {.cliente = 1, .libro = 20 + i, .stato = 3, .rifLista = 0, .consegna = QDate(2024, 9, 6 + i)});
    }
    esegui(s("UPDATE TB_ARTICOLO SET PREZZO = 1 WHERE CODICE >= 20"));
    const TOTALI_STPRENOTAZIONE t = CALCOLA_TOTALI_PRENOTAZIONE(d(), 1);
    EXPECT_TRUE(t.accontoASaldo);
    EXPECT_DOUBLE_EQ(t.ACCONTO, 20);
    EXPECT_EQ(t.acconti, QStringList({s("Acconto del 01/09/2024 : 50€"), s("Scalato il 12/09/2024 : 10€"),
                                      s("Scalato il 10/09/2024 : 20€")}));
    ASSERT_EQ(t.consegnati.size(), 5);
    EXPECT_EQ(t.consegnati.first(), s("Consegnato il 05/09/2024 : 19,00 €"));
    EXPECT_EQ(t.consegnati.last(), s("Consegnato il 09/09/2024 : 1,00 €"));
    EXPECT_DOUBLE_EQ(t.copieRitirate, 1); // STATO_PRENOTAZIONE 1: collected now
    EXPECT_FALSE(t.socio);
    // A number too long for its field gives an empty code, so no barcode is printed.
    EXPECT_EQ(CODICE_BARRE_ALUNNO(1, 1000, 42), s("010100000042"));
    EXPECT_EQ(CODICE_BARRE_ALUNNO(1, 1000, 123456), QString()); // longer than its field: not printed
}

INSTANTIATE_TEST_SUITE_P(Backend, Scheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// --- Files: no database --------------------------------------------------------------------

VoceScontrino voce(const char *descrizione, double prezzo, double qta)
{
    // Builds one receipt line from a description, a price and a quantity.
    VoceScontrino m;
    m.DESCRIZIONE = QString::fromUtf8(descrizione);
    m.PREZZO = prezzo;
    m.QTA = qta;
    return m;
}

// RIGHE_SCONTRINO writes fixed columns: 30 characters of description, cut or padded, then price
// and quantity, each line ended by CRLF. Amounts too long for their columns are not cut and run
// into the next. The accented letter takes one byte. No entries give an empty result.
TEST(FileScontrino, ColonneFisseInCodePage1252)
{
    FORMATO_IMPORTI = s("#,##0.00");
    const QByteArray righe = RIGHE_SCONTRINO({
        voce("Matematica blu 2.0 volume unico ed", 1234.5, 1), // 35 characters: the first 30
        voce("Città", 9.9, 2),                                 // 5: 25 blanks follow
        voce("Grande", 12345678.9, 1234567),                   // amounts longer than their columns
    });
    EXPECT_EQ(righe, QByteArray("Matematica blu 2.0 volume unic1.234,50  1,00    \r\n"
                                "Citt\xE0                         9,90      2,00    \r\n"
                                "Grande                        12.345.6781.234.56\r\n"));
    EXPECT_TRUE(RIGHE_SCONTRINO({}).isEmpty());
    FORMATO_IMPORTI.clear();
}

// Each SCRIVI_SCONTRINO replaces the file. An empty list writes nothing, so "Tre" survives. A
// missing folder throws std::runtime_error. IMPOSTAZIONI is reset to defaults at the end.
TEST(FileScontrino, SostituisceIlFilePrecedenteENonScriveSenzaVoci)
{
    QTemporaryDir dir;
    IMPOSTAZIONI.DIR_TRASFERIMENTO = dir.path();
    SCRIVI_SCONTRINO({voce("Uno", 1, 1), voce("Due", 2, 1)});
    SCRIVI_SCONTRINO({voce("Tre", 3, 1)});
    SCRIVI_SCONTRINO({});
    QFile f(FILE_SCONTRINO());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Tre                           3,00      1,00    \r\n"));
    IMPOSTAZIONI.DIR_TRASFERIMENTO = dir.path() + s("/manca");
    EXPECT_THROW(SCRIVI_SCONTRINO({voce("Uno", 1, 1)}), std::runtime_error);
    IMPOSTAZIONI = ZUP_Setting();
}

// NUMERO_SMS keeps the digits and a leading "+" of the mobile number, falling back to TEL when the
// mobile is blank. A number like 0212345 gives an empty result. RIGA_SMS builds the gateway URL,
// with "+" encoded as %2B and only "Libreria " of the company name as sender.
TEST(RichiestaSms, NumeroERiga)
{
    struct Caso {
        const char *cellulare, *tel, *numero;
    };
    const Caso casi[] = {
        {"333/12.34-567", "", "3331234567"},
        {"", "347 1234567", "3471234567"},
        {"", "0212345", ""},
        {"+39 333 1234567", "", "+393331234567"},
        {"", "", ""},
        {"  ", "338", "338"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(NUMERO_SMS(s(c.cellulare), s(c.tel)), s(c.numero)) << c.cellulare << c.tel;
    const GATEWAY_SMS g{s("sms.example"), s("utente"), s("segreta")};
    EXPECT_EQ(RIGA_SMS(g, s("Libreria Rossi"), s("+393331234567"), 3, 1, 1000, 42),
              s("http://sms.example/cgi-bin/smsgate/gwtalvero.pl?from=Libreria%20&numero=%2B393331234567"
                "&uisend=utente&pwsend=segreta&datatext=Gentile%20cliente,%20sono%20disponibili%203"
                "%20Libri%20da%20lei%20prenotato.ORDINE:010100000042"));
}

// Fixture for sending the SMS on SQLite: a company row, DB_Secondario in a "programmi" subfolder
// where the sending program is written, and the SMS host in the registry.
class Sms : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        esegui(s("DELETE FROM TB_DITTA"));
        esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC) VALUES (1, 'Libreria Rossi')"));
        IMPOSTAZIONI.DB_Principale = m_dir + s("/archivio.db");
        IMPOSTAZIONI.DB_Secondario = m_dir + s("/programmi/archivio.db");
        QDir(m_dir).mkpath(s("programmi"));
        SCRIVI_REGISTRO(CHIAVE_INSTALLAZIONE(), s("SMS_HOST"), REG_TESTO, s("sms.example"));
        QFile::remove(FILE_SMS());
    }
    // The stand-in sender: keeps its argument and exits with the code given.
    void mittente(int uscita)
    {
        QFile p(m_dir + s("/programmi/ZUP_HTTP.exe"));
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1/argomento'\nexit %2\n")
                    .arg(m_dir)
                    .arg(uscita)
                    .toUtf8());
        p.close();
        p.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(m_dir + s("/argomento"));
    }
    QByteArray richiesta()
    {
        QFile f(FILE_SMS());
        // The marker "<nessun file>" tells a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nessun file>");
    }
};

// INVIA_SMS_PRENOTAZIONE returns true only when the program exits with 0. The request file is
// passed as its argument and is not readable by group or others.
TEST_P(Sms, InviatoSoloQuandoIlMittenteRiesce)
{
    alunno(42, s("042"));
    esegui(s("UPDATE TB_ANAGRAFICA SET CELLULARE = '333-1234567' WHERE CODICE = 42"));
    mittente(0);
    EXPECT_TRUE(INVIA_SMS_PRENOTAZIONE(d(), 42, 2));
    EXPECT_TRUE(richiesta().contains("&numero=3331234567&"));
    EXPECT_TRUE(richiesta().contains("disponibili%202%20Libri"));
    EXPECT_EQ(QFile(FILE_SMS()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile arg(m_dir + s("/argomento"));
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    // The program was called with the path of the request file.
    EXPECT_EQ(arg.readAll().trimmed(), FILE_SMS().toUtf8());

    mittente(3);
    // Exit code 3 makes the send report failure.
    EXPECT_FALSE(INVIA_SMS_PRENOTAZIONE(d(), 42, 2));
    // A land line: an empty file and no sender run.
    esegui(s("UPDATE TB_ANAGRAFICA SET CELLULARE = NULL, TEL = '02 123' WHERE CODICE = 42"));
    mittente(0);
    // A land line gives no mobile number: the request file is left empty and the program is never
    // run.
    EXPECT_FALSE(INVIA_SMS_PRENOTAZIONE(d(), 42, 2));
    EXPECT_EQ(richiesta(), QByteArray());
    EXPECT_FALSE(QFile::exists(m_dir + s("/argomento")));
}

// The Sms tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Backend, Sms, ::testing::Values(db::Backend::SQLite), testdb::BackendName());

} // namespace
