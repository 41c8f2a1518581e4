// The reservation engine on a "September" archive built here (2,000 titles, 20,000 pupils,
// 100,000 reservations in every state, 3,000 supplier order lines, a year of loads), on an
// upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set (scripts/bench), on the
// test MariaDB server:
//  - one title with 150 reservations: stock recomputed and free copies assigned; one copy
//    arrived. Each timed N times, p50/p95 printed beside the floor (one indexed read of the
//    title's reservations and movements through plain QSqlQuery) and the ratio;
//  - the order split over every title, with the time per title;
//  - the reservation card of a pupil with 12 titles opened (with the engine's calls) and saved,
//    and one scan handled, beside the floor of the same rows read and written with plain
//    QSqlQuery.
//  - the general check of the booking situation over the whole archive (last: it repairs the
//    archive), with the longest gap between two blocks' commits of its stock correction, the most
//    another workstation waits for it.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"
#include "reservations/engine.h"
#include "reservations/general_check.h"
#include "reservations/replanning.h"
#include "reservations/reservation_card.h"
#include "support/bench_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

using namespace banco;

// Sizes of the September archive; riempi derives every generated row from these counts, so
// changing one changes the data that each benchmark reads.
constexpr int kTitoli = 2000;
constexpr int kAlunni = 20000;
constexpr int kPrenotazioni = 100000;
// The formulas for generic reservations, order lines, loads and sales all use "% (kTitoli - 1) +
// 1", which yields 1 to 1999. Title 2000 therefore receives only the rows riempi aims at it on
// purpose: its 150 reservations, the first line of every thirtieth order, and some load lines.
constexpr int kTitoloProva = kTitoli; // the title with 150 reservations
constexpr int kRigheTitoloProva = 150;
constexpr int kFornitori = 20;
// Supplier codes start above every pupil code, including the card's pupil (kAlunni + 1 = 20001),
// so suppliers 30001 to 30020 share TB_ANAGRAFICA with the pupils without clashing.
constexpr int kPrimoFornitore = 30001;
// Each repeated benchmark runs this many iterations; the order split and the general check run
// once.
constexpr int kGiri = 200;
const QDate kOggi(2024, 9, 20);

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Adds to the archive the codes of order documents that riempi records when a line holds the test
// title, the order is open and it comes from kPrimoFornitore. registra hands them to the arrival
// benchmark, whose reset reopens those documents.
struct ArchivioSettembre : Archivio {
    std::vector<int> ordiniTitoloProva;
};

// Maps each backend name to the Misura of each routine label. The benchmark bodies fill it and
// main reads it back by the same labels, so the labels must match on both sides.
std::map<QString, std::map<QString, Misura>> misure;
// Text lines per backend for the split and the general check, printed at the end of main.
std::map<QString, QString> smistamento;
std::map<QString, QString> verifica;

QVariant giorno(const QDate &d)
{
    return bound::day(d);
}

// The September archive: the upgraded schema, then every row in one transaction.
void riempi(ArchivioSettembre &a)
{
    // Everything goes into one transaction opened here; a failed commit stops the program through
    // qFatal instead of benchmarking a partial archive.
    db::Database &d = archivio();
    d.sql().transaction();
    // VAT code 4 is the COD_IVA of every title and of the SCH_ARTICOLO built by titoloProva.
    Inserimento iva(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (?, ?, ?)"));
    iva({4, s("Iva 4%"), 4});
    Inserimento anag(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
                       "FLAG_PAUSA_ORDINI) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Inserts pupils 1 to 20000. COD_INTERNO cycles over "1" to "900", and every 97th pupil (97,
    // 194, ...) gets FLAG_PAUSA_ORDINI 1, which makes 206 pupils in all.
    for (int i = 1; i <= kAlunni; ++i)
        anag({i, s("C"), QString::number(i % 900 + 1), s("Alunno %1").arg(i), s("Cognome%1").arg(i),
              s("Nome"), i % 97 == 0 ? 1 : 0});
    for (int f = 0; f < kFornitori; ++f)
        anag({kPrimoFornitore + f, s("F"), QVariant(), s("Fornitore %1").arg(f), QVariant(), QVariant(), 0});
    // Titles start with QTA 0, a price of 12.5 and VAT code 4; any stock comes only from the
    // movements inserted below.
    Inserimento art(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO_ACQ, COD_IVA, MARCA) "
                      "VALUES (?, ?, 0, 12.5, 4, 0)"));
    for (int t = 1; t <= kTitoli; ++t)
        art({t, s("Libro %1").arg(t)});

    Inserimento pren(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
          "QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, DATA_ORIDINATO, QTA_INORDINE, "
          "QTA_ARRIVATA, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA, DATA_CONSEGNA) "
          "VALUES (?, ?, 0, 0, 1, ?, ?, 0, ?, 0, 0, NULL, 0, ?, ?, 0, 0, 0, ?)"));
    // The placeholders fill CLIENTE, LIBRO, DATA_PRENOT, QTA, STATO, QTA_ARRIVATA,
    // FLAG_PAUSA_ORDINI and DATA_CONSEGNA in that order; every other column is a constant in the
    // statement.
    auto prenota = [&](int alunno, int libro, int stato, int n) {
        // n drives the varying columns. For example, n = 106 gives QTA 2 (106 is a multiple of 53)
        // and a booking date 106 days after the first one, and n = 61 sets FLAG_PAUSA_ORDINI. Rows
        // in state 2 or 3 count their whole quantity as arrived, and only state 3 rows get a
        // delivery date, 0 to 18 days into the month.
        const double qta = n % 53 == 0 ? 2 : 1;
        pren({alunno, libro, giorno(QDate(2024, 6, 1).addDays(n % 110)), qta, stato, stato >= 2 ? qta : 0.0,
              n % 61 == 0 ? 1 : 0, stato == 3 ? giorno(QDate(2024, 9, 1).addDays(n % 19)) : QVariant()});
    };
    // Five titles a pupil over the other titles; the test title's pupils at the end.
    const int generiche = kPrenotazioni - kRigheTitoloProva;
    for (int r = 0; r < generiche; ++r) {
        // r / 5 + 1 gives each pupil five consecutive rows; with 99,850 generic rows, the last
        // pupil reached is 19970.
        const int alunno = r / 5 + 1;
        // The five offsets 0, 401, 802, 1203 and 1604 are all below 1999, so a pupil's five titles
        // are distinct. For example, pupil 1 books titles 38, 439, 840, 1241 and 1642.
        const int libro = (alunno * 37 + (r % 5) * 401) % (kTitoli - 1) + 1;
        // Four of the ten slots are state 0 and two each are states 1, 2 and 3, so r % 10 spreads
        // the generic rows 40/20/20/20 over the states.
        static const int stati[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
        prenota(alunno, libro, stati[r % 10], r);
    }
    // Pupils 20000 down to 19851 book the test title. Among i below 100, the 34 multiples of 3 are
    // in state 1 and the other 66 in state 0; i from 100 to 129 are in state 2, and i from 130 to
    // 149 in state 3.
    for (int i = 0; i < kRigheTitoloProva; ++i)
        prenota(kAlunni - i, kTitoloProva, i < 100 ? (i % 3 == 0 ? 1 : 0) : (i < 130 ? 2 : 3), i);

    Inserimento doc(
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, RESA, "
          "QUADRATURA, STATO_STAMPA) VALUES (?, ?, ?, 1, ?, ?, 0, ?, 0)"));
    Inserimento mov(
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, STATO, ORDINE_1, "
          "ORDINE_2, FLAG_01) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0)"));
    // One counter numbers every document in insertion order: the 300 orders take codes 1 to 300,
    // followed by each day's two delivery notes and one sale note.
    int codice = 0;
    // 3,000 supplier order lines: 300 orders of 10 titles, most of them open.
    for (int o = 0; o < 300; ++o) {
        const int fornitore = kPrimoFornitore + o % kFornitori;
        // Every fourth order (o divisible by 4) gets 11 in QUADRATURA and in its lines' STATO; the
        // other 225 carry 0 and count as open here.
        const bool aperto = o % 4 != 0;
        doc({++codice, 10, fornitore, QString::number(codice), giorno(QDate(2024, 6, 15).addDays(o % 90)),
             aperto ? 0 : 11});
        for (int l = 0; l < 10; ++l) {
            // Only the first line of every thirtieth order carries the test title; the other lines
            // spread over titles 1 to 1999 using the multiplier 7.
            const int libro = l == 0 && o % 30 == 0 ? kTitoloProva : (o * 10 + l) * 7 % (kTitoli - 1) + 1;
            if (libro == kTitoloProva && aperto && fornitore == kPrimoFornitore)
                a.ordiniTitoloProva.push_back(codice);
            // Each order line asks for 5 copies and stores its position, 1 to 10, in ORDINE_2.
            mov({codice, libro, s("Libro %1").arg(libro), s("O"), 5, aperto ? 0 : 11, l + 1});
        }
    }
    // A year of loads (two supplier delivery notes a day) and sales (one customer note a day).
    for (int g = 0; g < 365; ++g) {
        // The 365 days of loads and sales end two days before kOggi.
        const QDate data = QDate(2023, 9, 20).addDays(g);
        for (int n = 0; n < 2; ++n) {
            doc({++codice, 3, kPrimoFornitore + (g * 2 + n) % kFornitori, QString::number(codice),
                 giorno(data), 0});
            for (int l = 0; l < 15; ++l) {
                // The test title: stock enough for its held and handed-over copies and a few more.
                const bool prova = l == 0 && g % 13 == 0;
                const int libro = prova ? kTitoloProva : (g * 31 + n * 15 + l) * 13 % (kTitoli - 1) + 1;
                // Load lines carry TIPO 'C', with one copy for the test title and 2 to 5 copies (2
                // + l % 4) for the other titles.
                mov({codice, libro, s("Libro %1").arg(libro), s("C"), prova ? 1 : 2 + l % 4, 0, l + 1});
            }
        }
        // Sale notes go to pupils 1 to 365, one a day, and their titles stop at 1999, so the test
        // title is never sold.
        doc({++codice, 2, 1 + g % kAlunni, QString::number(codice), giorno(data), 0});
        for (int l = 0; l < 15; ++l) {
            const int libro = (g * 17 + l) * 11 % (kTitoli - 1) + 1;
            mov({codice, libro, s("Libro %1").arg(libro), s("S"), 1, 0, l + 1});
        }
    }
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    d.invalidateStructure();
}

// The card's pupil: a class whose list holds 12 titles, booked by one more pupil in every state
// (arrived ones with a copy in stock).
constexpr int kAlunnoScheda = kAlunni + 1;
// The card's pupil takes the code right after the last generated pupil, so no generated
// reservation belongs to it.
constexpr int kClasseScheda = 1;
int titoloScheda(int i)
{
    // Gives twelve titles spaced 13 apart: 100, 113, ..., 243.
    return 100 + i * 13;
}
QString barreTitolo(int libro)
{
    // Pads the code to ten digits behind "978", so title 126 becomes "9780000000126".
    return s("978%1").arg(libro, 10, 10, QLatin1Char('0'));
}

// A single transaction holds the school, the class and the pupil, and for each title its barcode
// and price, its list row and the pupil's reservation. The timed card and scan benchmarks depend
// on all of these rows.
void preparaScheda()
{
    db::Database &d = archivio();
    db::Transaction tr(d);
    bound::exec(d, s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Liceo')"));
    bound::exec(
        d, s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (?, 1, 1, 'A', 0)"),
        {kClasseScheda});
    bound::exec(
        d,
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME) VALUES (?, "
          "'C', '999', 'Alunno scheda', 'Rossi', 'Anna')"),
        {kAlunnoScheda});
    for (int i = 0; i < 12; ++i) {
        const int libro = titoloScheda(i);
        bound::exec(d, s("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = ?, PREZZO = 20 WHERE CODICE = ?"),
                    {barreTitolo(libro), libro});
        bound::exec(d, s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, 0, 0)"),
                    {i + 1, kClasseScheda, libro});
        // Each reservation points RIF_LISTA at the class and takes state i % 4, so three of the
        // twelve titles sit in each of states 0 to 3, all with QTA 1 and nothing arrived.
        bound::exec(
            d,
            s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
              "QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, "
              "FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES (?, ?, ?, 0, 1, ?, 1, 0, ?, 0, "
              "0, 0, 0, 0, 0, 0, 0)"),
            {kAlunnoScheda, libro, kClasseScheda, giorno(QDate(2024, 6, 1)), i % 4});
    }
    tr.commit();
}

// The card's rows and the titles' stock, to put back after each timed save (untimed).
struct RipristinoScheda {
    // Each entry of righe follows the placeholder order of the restoring UPDATE: STATO, QTA_RIT
    // and STATO_PRENOTAZIONE, then the pupil and title used in its WHERE. Each entry of giacenze
    // holds QTA, then the title code.
    std::vector<QVariantList> righe, giacenze;
    void leggi()
    {
        db::Database &d = archivio();
        for (int i = 0; i < 12; ++i) {
            const int libro = titoloScheda(i);
            bound::Rows r(
                d,
                s("SELECT STATO, QTA_RIT, STATO_PRENOTAZIONE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND "
                  "LIBRO = ?"),
                {kAlunnoScheda, libro});
            // next is called once without a check because preparaScheda inserted exactly one
            // reservation per pupil and title.
            r.next();
            righe.push_back({r.value(0), r.value(1), r.value(2), kAlunnoScheda, libro});
            giacenze.push_back(
                {bound::scalar(d, s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}), libro});
        }
    }
    // Puts every saved value back in one transaction and also clears DATA_CONSEGNA, which leggi
    // does not read. This way each timed save starts from the same rows and stock.
    void applica() const
    {
        db::Database &d = archivio();
        db::Transaction tr(d);
        for (const QVariantList &v : righe)
            bound::exec(d,
                        s("UPDATE TB_PRENOTAZIONI SET STATO = ?, QTA_RIT = ?, STATO_PRENOTAZIONE = ?, "
                          "DATA_CONSEGNA = "
                          "NULL WHERE CLIENTE = ? AND LIBRO = ?"),
                        v);
        for (const QVariantList &v : giacenze)
            bound::exec(d, s("UPDATE TB_ARTICOLO SET QTA = ? WHERE CODICE = ?"), v);
        tr.commit();
    }
};

SchedaPrenotazione apriScheda()
{
    SchedaPrenotazione sc;
    // APRI runs with ALUNNO and CLASSE already set; both card benchmarks open the card through
    // this function.
    sc.ALUNNO = kAlunnoScheda;
    sc.CLASSE = kClasseScheda;
    sc.APRI(archivio(), false);
    return sc;
}

// The same rows read and written with plain QSqlQuery: the pupil, the reservations, the list
// with its titles; the reservations and the stock of the titles updated in one transaction.
void pavimentoScheda()
{
    QSqlDatabase sql = archivio().sql();
    QSqlQuery q(sql);
    q.setForwardOnly(true);
    // The values are summed only so that benchmark::DoNotOptimize depends on every row read.
    double somma = 0;
    q.prepare(s("SELECT COGNOME, NOME, TEL, SCU_ACCONTO_L FROM TB_ANAGRAFICA WHERE CODICE = ?"));
    q.bindValue(0, kAlunnoScheda);
    q.exec();
    while (q.next())
        somma += q.value(3).toDouble();
    q.prepare(s("SELECT * FROM TB_PRENOTAZIONI WHERE CLIENTE = ?"));
    q.bindValue(0, kAlunnoScheda);
    q.exec();
    while (q.next())
        somma += q.value(0).toDouble();
    q.prepare(s(
        "SELECT L.A, A.CODICE, A.DESCRIZIONE, A.PREZZO, A.QTA FROM SCUO_LISTALIBRI L INNER JOIN TB_ARTICOLO "
        "A ON A.CODICE = L.LIBRO WHERE L.CLASSE = ?"));
    q.bindValue(0, kClasseScheda);
    q.exec();
    while (q.next())
        somma += q.value(3).toDouble();
    sql.transaction();
    QSqlQuery u(sql), g(sql);
    // The updates write each column back onto itself. The floor thus pays for the same twelve
    // reservation writes and twelve stock writes as a save, but leaves the data as it was, so its
    // benchmark needs no reset.
    u.prepare(s("UPDATE TB_PRENOTAZIONI SET QTA_RIT = QTA_RIT, QTA = QTA WHERE CLIENTE = ? AND LIBRO = ?"));
    g.prepare(s("UPDATE TB_ARTICOLO SET QTA = QTA WHERE CODICE = ?"));
    for (int i = 0; i < 12; ++i) {
        u.bindValue(0, kAlunnoScheda);
        u.bindValue(1, titoloScheda(i));
        u.exec();
        g.bindValue(0, titoloScheda(i));
        g.exec();
    }
    sql.commit();
    benchmark::DoNotOptimize(somma);
}

void pavimentoScansione()
{
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    q.prepare(s("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"));
    // Looks up the same barcode, that of title 126, which the Card12_Scan benchmark scans.
    q.bindValue(0, barreTitolo(titoloScheda(2)));
    q.exec();
    benchmark::DoNotOptimize(q.next());
}

void apri(ArchivioSettembre &a)
{
    // Opens the file settembre.db with the prefix "zb_" and kOggi; esegui calls this before
    // riempi.
    a.database = banco::apriArchivio(a.backend, a.dir, s("settembre.db"), s("zb_"), kOggi);
}

// Mirrors the test title's inserted row (code, description, purchase price and VAT code) for the
// engine calls.
SCH_ARTICOLO titoloProva()
{
    SCH_ARTICOLO a;
    a.CODICE = kTitoloProva;
    a.DESCRIZIONE = s("Libro %1").arg(kTitoloProva);
    a.PREZZO_ACQ = 12.5;
    a.COD_IVA = 4;
    return a;
}

// The test title's reservations, to put back after each timed run (untimed).
struct Ripristino {
    // Each entry follows the restoring UPDATE's placeholders: STATO, QTA_ARRIVATA and FLAG_01,
    // then CLIENTE and LIBRO. This is why leggi reorders the selected columns as 1, 2, 3, 0.
    std::vector<QVariantList> righe;
    void leggi()
    {
        bound::Rows r(archivio(),
                      s("SELECT CLIENTE, STATO, QTA_ARRIVATA, FLAG_01 FROM TB_PRENOTAZIONI WHERE LIBRO = ?"),
                      {kTitoloProva});
        while (r.next())
            righe.push_back({r.integer(1), r.number(2), r.integer(3), r.integer(0), kTitoloProva});
    }
    // Writes every saved reservation back in one transaction through one prepared statement,
    // binding each entry by position. For each order code given, it also sets the document's
    // QUADRATURA and its lines' STATO back to 0; the stock benchmark passes no orders.
    void applica(const std::vector<int> &ordini)
    {
        db::Database &d = archivio();
        db::Transaction tr(d);
        QSqlQuery q(d.sql());
        q.prepare(s("UPDATE TB_PRENOTAZIONI SET STATO = ?, QTA_ARRIVATA = ?, FLAG_01 = ? WHERE CLIENTE = ? "
                    "AND LIBRO = ?"));
        for (const QVariantList &v : righe) {
            for (int i = 0; i < v.size(); ++i)
                q.bindValue(i, v[i]);
            q.exec();
        }
        for (int o : ordini) {
            bound::exec(d, s("UPDATE TB_DOCUMENTI SET QUADRATURA = 0 WHERE CODICE = ?"), {o});
            bound::exec(d, s("UPDATE TB_MOVIMENTO SET STATO = 0 WHERE COD_DOCUMENTO = ?"), {o});
        }
        tr.commit();
    }
};

// One indexed read of the title's reservations and movements through plain QSqlQuery.
void pavimento()
{
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    double somma = 0;
    q.prepare(s("SELECT * FROM TB_PRENOTAZIONI WHERE LIBRO = ?"));
    q.bindValue(0, kTitoloProva);
    q.exec();
    while (q.next())
        somma += q.value(0).toDouble() + q.value(1).toDouble();
    q.prepare(s("SELECT * FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ?"));
    q.bindValue(0, kTitoloProva);
    q.exec();
    while (q.next())
        somma += q.value(0).toDouble() + q.value(1).toDouble();
    benchmark::DoNotOptimize(somma);
}

// Only lavoro runs inside the timer. Its time is reported in seconds (milliseconds / 1000) through
// SetIterationTime, which the library uses under UseManualTime. dopo, usually a reset, runs after
// that report, so resets are left out of the measure.
template <class Lavoro, class Dopo> Misura cronometra(benchmark::State &state, Lavoro lavoro, Dopo dopo)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        lavoro();
        const double durata = t.nsecsElapsed() / 1e6;
        ms.push_back(durata);
        state.SetIterationTime(durata / 1000);
        dopo();
    }
    // p50 and p95 go both into the library's counters and back to the caller, which keeps them in
    // misure for the closing table.
    const Misura m = percentili(ms);
    state.counters["p50_ms"] = m.p50;
    state.counters["p95_ms"] = m.p95;
    return m;
}

// The benchmarks of one archive, registered once it is built.
void registra(const QString &nome, const Ripristino &stato, const std::vector<int> &ordini)
{
    // Every lambda holds its own copies of nome, stato and ordini, because the benchmarks run from
    // eseguiRegistrati after this function returns.
    const std::string n = nome.toStdString();
    auto giri = [](benchmark::internal::Benchmark *b) {
        // Each repeated benchmark runs kGiri = 200 times on manual time, reported in milliseconds.
        b->Iterations(kGiri)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    giri(benchmark::RegisterBenchmark((n + "/Floor_ReadTitle").c_str(), [nome](benchmark::State &st) {
        misure[nome][s("floor")] = cronometra(st, pavimento, [] {});
    }));
    giri(benchmark::RegisterBenchmark((n + "/StockAndAssign_150").c_str(),
                                      [nome, stato, ordini](benchmark::State &st) {
                                          // Each run of this benchmark starts from its own copy of
                                          // the snapshot taken in esegui, and its reset restores
                                          // only the reservations.
                                          Ripristino r = stato;
                                          misure[nome][s("stock+assign")] = cronometra(
                                              st,
                                              [] {
                                                  SCH_ARTICOLO a = titoloProva();
                                                  AGGIORNA_GIACENZA_ARTICOLO(archivio(), a, s("%"), -1);
                                              },
                                              [&] { r.applica({}); });
                                      }));
    giri(benchmark::RegisterBenchmark(
        (n + "/ArrivalOfOneCopy").c_str(), [nome, stato, ordini](benchmark::State &st) {
            // Each run copies the snapshot. After every arrival, the reset writes back the test
            // title's reservations and also reopens the recorded orders.
            Ripristino r = stato;
            misure[nome][s("arrival")] = cronometra(
                st,
                [] {
                    SCH_ARTICOLO a = titoloProva();
                    ELENCO_ALUNNI elenco;
                    CARICA_ARRIVO_LIBRO(archivio(), a, kPrimoFornitore, elenco, 1);
                },
                [&] { r.applica(ordini); });
        }));
    giri(benchmark::RegisterBenchmark((n + "/Floor_Card12").c_str(), [nome](benchmark::State &st) {
        misure[nome][s("floor card")] = cronometra(st, pavimentoScheda, [] {});
    }));
    giri(benchmark::RegisterBenchmark((n + "/Card12_OpenDeliverSave").c_str(), [nome](benchmark::State &st) {
        // The card's rows and stock are read once, before the first timed save, and written back
        // after each save.
        RipristinoScheda r;
        r.leggi();
        misure[nome][s("card")] = cronometra(
            st,
            [] {
                SchedaPrenotazione sc = apriScheda();
                sc.consegnaTutti();
                sc.SALVA(archivio());
            },
            [&] { r.applica(); });
    }));
    giri(benchmark::RegisterBenchmark((n + "/Floor_Scan").c_str(), [nome](benchmark::State &st) {
        misure[nome][s("floor scan")] = cronometra(st, pavimentoScansione, [] {});
    }));
    giri(benchmark::RegisterBenchmark((n + "/Card12_Scan").c_str(), [nome](benchmark::State &st) {
        // The card is opened once, outside the timer. Each iteration scans on a fresh copy of it,
        // so only the barcode handling is timed and every scan starts from the same card.
        const SchedaPrenotazione base = apriScheda();
        misure[nome][s("scan")] = cronometra(
            st,
            [&] {
                SchedaPrenotazione sc = base;
                sc.CONSEGNA_CODICE_A_BARRE(archivio(), barreTitolo(titoloScheda(2)), false);
                benchmark::DoNotOptimize(sc.totali());
            },
            [] {});
    }));
    // Registered with a single iteration. The split runs once over the whole archive and nothing
    // is put back afterwards, so the general check that follows sees the split's result.
    benchmark::RegisterBenchmark((n + "/SplitOrdersAllTitles").c_str(),
                                 [nome](benchmark::State &st) {
                                     for (auto _ : st) {
                                         QElapsedTimer t;
                                         t.start();
                                         const int titoli = SMISTA_ORDINI_PRENOTAZIONI(archivio());
                                         const double ms = t.nsecsElapsed() / 1e6;
                                         st.SetIterationTime(ms / 1000);
                                         st.counters["titles"] = titoli;
                                         // ms_per_title is 0 when no title was split, which avoids
                                         // dividing by zero.
                                         st.counters["ms_per_title"] = titoli ? ms / titoli : 0;
                                         smistamento[nome] = s("%1 titles in %2 s, %3 ms a title")
                                                                 .arg(titoli)
                                                                 .arg(ms / 1000, 0, 'f', 2)
                                                                 .arg(titoli ? ms / titoli : 0, 0, 'f', 3);
                                     }
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (n + "/GeneralCheck").c_str(),
        [nome](benchmark::State &st) {
            for (auto _ : st) {
                // correzione is true while the last reported status text ends with "fase 02"; only
                // then are the gaps between progress calls kept.
                bool correzione = false;
                std::vector<double> tratti;
                QElapsedTimer passo;
                OSSERVATORE_VERIFICA o;
                // Each progress call restarts passo, but during the correction, calls with fatti
                // above 0 first record the time since the previous call. For example, calls at 0,
                // 40 and 95 ms carrying fatti 0, 1 and 2 give tratti the values 40 and 55, so the
                // longest gap is 55 ms.
                o.barra = [&](int fatti, int) {
                    // The stock correction's walk: one commit a block of titles.
                    if (correzione && fatti > 0)
                        tratti.push_back(passo.nsecsElapsed() / 1e6);
                    passo.restart();
                };
                o.stato = [&](const QString &t) { correzione = t.endsWith(s("fase 02")); };
                QElapsedTimer t;
                t.start();
                passo.start();
                BACCHETTA_MAGICA(archivio(), 0, o);
                const double ms = t.nsecsElapsed() / 1e6;
                st.SetIterationTime(ms / 1000);
                // With no recorded gap, the maximum is reported as 0.
                const double massimo = tratti.empty() ? 0 : *std::max_element(tratti.begin(), tratti.end());
                const Misura m = percentili(tratti);
                st.counters["title_p95_ms"] = m.p95;
                st.counters["max_title_ms"] = massimo;
                verifica[nome] = s("%1 s in all, %2 blocks; one block's unit p50 %3 ms, p95 %4 ms, max %5 ms")
                                     .arg(ms / 1000, 0, 'f', 2)
                                     .arg(tratti.size())
                                     .arg(m.p50, 0, 'f', 2)
                                     .arg(m.p95, 0, 'f', 2)
                                     .arg(massimo, 0, 'f', 2);
            }
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void esegui(ArchivioSettembre &a)
{
    // The build is timed from riempi through preparaScheda; opening the archive is not included.
    apri(a);
    QElapsedTimer t;
    t.start();
    riempi(a);
    preparaScheda();
    // DIR_TRASFERIMENTO is pointed at the archive's own directory before any benchmark runs.
    IMPOSTAZIONI.DIR_TRASFERIMENTO = a.dir.path();
    std::printf("%s: September archive built in %.1f s\n", qPrintable(a.nome), t.elapsed() / 1000.0);
    std::fflush(stdout);
    // The snapshot of the test title's reservations is taken after the build and before any
    // benchmark changes them.
    Ripristino stato;
    stato.leggi();
    registra(a.nome, stato, a.ordiniTitoloProva);
    eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Builds and benchmarks one September archive per backend; main prints its tables only after
    // all of them have run.
    perOgniBackend<ArchivioSettembre>(esegui);

    std::printf("\n%-8s %-14s %8s %8s %10s %10s %9s %9s\n", "backend", "routine", "p50 ms", "p95 ms",
                "floor p50", "floor p95", "p50 ratio", "p95 ratio");
    // Backends print in the map's key order. Each routine is set beside its floor, and a ratio is
    // printed as 0 when the floor's p50 or p95 is 0.
    for (auto &[nome, m] : misure) {
        const Misura floor = m[s("floor")];
        for (const char *k : {"stock+assign", "arrival"}) {
            const Misura &x = m[s(k)];
            std::printf("%-8s %-14s %8.3f %8.3f %10.3f %10.3f %8.1fx %8.1fx\n", qPrintable(nome), k, x.p50,
                        x.p95, floor.p50, floor.p95, floor.p50 > 0 ? x.p50 / floor.p50 : 0,
                        floor.p95 > 0 ? x.p95 / floor.p95 : 0);
        }
        // The card and the scan each have a floor of their own, whereas the stock and arrival
        // routines share the title-read floor.
        for (const auto &[k, f] : {std::pair{"card", "floor card"}, std::pair{"scan", "floor scan"}}) {
            const Misura &x = m[s(k)];
            const Misura &p = m[s(f)];
            std::printf("%-8s %-14s %8.3f %8.3f %10.3f %10.3f %8.1fx %8.1fx\n", qPrintable(nome), k, x.p50,
                        x.p95, p.p50, p.p95, p.p50 > 0 ? x.p50 / p.p50 : 0, p.p95 > 0 ? x.p95 / p.p95 : 0);
        }
        std::printf("%-8s split orders: %s\n", qPrintable(nome), qPrintable(smistamento[nome]));
    }
    // The general check lines come after every backend's table.
    for (auto &[nome, testo] : verifica)
        std::printf("%-8s general check: %s\n", qPrintable(nome), qPrintable(testo));
    return 0;
}
