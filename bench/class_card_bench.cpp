// The class card's data on an archive of 800 schools, 20,000 classes and 400,000 adoption-list
// rows (5,000 titles, 120 publishers), built here on an upgraded SQLite file and, when the
// ZUP_TEST_MYSQL_* variables are set (scripts/test's hook), on the test MariaDB server:
//  - opening a class of 40 titles: its row and its list read with titles, publishers and
//    subjects (CARICA_LISTA_LIBRI), and the pupils booked on it counted;
//  - saving it: the class written and its list replaced (SALVA_CLASSE), one transaction.
// Each timed N times; p50/p95 printed beside the floor (the same rows read, and rewritten in
// one transaction, with plain prepared QSqlQuery) and the ratio.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/schema/schema_upgrade.h"
#include "platform/registry/registry.h"
#include "schools/class_list.h"
#include "schools/school_data_module.h"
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

constexpr int kScuole = 800;
constexpr int kClassi = 20000;
constexpr int kRighe = 400000;
constexpr int kTitoli = 5000;
constexpr int kEditori = 120;
// Code 20000 is the highest class code. The filler rows and bookings in riempi take classes from r
// % (kClassi - 1) + 1, which stays in 1..19999, so only the rows written for it land on this
// class, and apriScheda can demand exactly kTitoliProva rows.
constexpr int kClasseProva = kClassi; // the class of 40 titles
constexpr int kTitoliProva = 40;
// Each benchmark runs exactly this many timed iterations, so every p50 and p95 comes from 200
// samples.
constexpr int kGiri = 200;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Measures are kept by backend name, then by label (open, save, floor open, floor save). The
// registered benchmarks fill it and main prints it, backends in map order.
std::map<QString, std::map<QString, Misura>> misure;

void riempi()
{
    db::Database &d = archivio();
    // All the inserts below run in this one transaction and are kept only if the commit at the end
    // succeeds.
    d.sql().transaction();
    Inserimento marca(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (?, ?)"));
    for (int m = 1; m <= kEditori; ++m)
        marca({m, s("Editore %1").arg(m)});
    Inserimento sub(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (?, ?)"));
    for (int m = 1; m <= 40; ++m)
        sub({1000 + m, s("Materia %1").arg(m)});
    Inserimento art(
        s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA, L_ISBN, PREZZO, QTA) "
          "VALUES (?, ?, ?, ?, ?, ?, 0)"));
    // Publisher is t % 120 + 1, except every 97th title, which gets 9999, a code no TB_MARCA row
    // has, so its publisher comes back null through the left join. Subject falls in 1001..1040;
    // e.g. title 5 gets publisher 6 and subject 1006.
    for (int t = 1; t <= kTitoli; ++t)
        art({t, s("Titolo scolastico %1").arg(t), t % 97 == 0 ? 9999 : t % kEditori + 1, 1000 + t % 40 + 1,
             s("%1").arg(880000000 + t), 10 + t % 30});
    Inserimento scuola(
        s("INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kScuole; ++i)
        scuola({i, s("Liceo"), s("Scuola %1").arg(i), s("Comune %1").arg(i % 60), s("BG")});
    Inserimento classe(
        s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI) "
          "VALUES (?, ?, ?, ?, 0, ?, '', 25)"));
    // School cycles 1..800, year 1..5, section A..H, and the update date runs over the 40 days
    // from 1 May 2025; e.g. class 9 gets school 9, year 5, section B.
    for (int c = 1; c <= kClassi; ++c)
        classe({c, (c - 1) % kScuole + 1, c % 5 + 1, QString(QLatin1Char(char('A' + c % 8))),
                bound::day(QDate(2025, 5, 1).addDays(c % 40))});
    Inserimento riga(
        s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 0, ?)"));
    // The test class's 40 titles first, then the other classes' rows spread over them.
    int codice = 0;
    // Title i * 113 % 5000 + 1 gives 1, 114, ..., 4408 for i = 0..39, all distinct because 39 *
    // 113 stays under 5000. A cycles 0, 1, 2 and is the list's first sort key.
    for (int i = 0; i < kTitoliProva; ++i)
        riga({++codice, kClasseProva, i * 113 % kTitoli + 1, i % 3, s("nota %1").arg(i)});
    for (int r = kTitoliProva; r < kRighe; ++r) {
        // Rows go to classes 1..19999 round robin, never to kClasseProva; e.g. r = 40 gives class
        // 41 and title (1480 + 41) % 5000 + 1 = 1522.
        const int c = r % (kClassi - 1) + 1;
        riga({++codice, c, (r * 37 + c) % kTitoli + 1, r % 3, QString(20, QLatin1Char(' '))});
    }
    // A few pupils booked on the class.
    Inserimento pren(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, QTA, "
          "QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, FLAG_PAUSA_ORDINI, "
          "FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES (?, ?, ?, 0, 1, ?, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    // 20,000 pupils with 5 bookings each make 100,000 rows. Only pupils 1..25 reference the test
    // class, each for 5 titles of quantity 1, so its bookings sum to 125 books over 25 pupils.
    for (int a = 1; a <= 20000; ++a)
        for (int t = 0; t < 5; ++t)
            pren({a, (a + t * 7) % kTitoli + 1, a <= 25 ? kClasseProva : a % (kClassi - 1) + 1,
                  bound::day(QDate(2025, 6, 1).addDays(a % 60))});
    // A failed commit stops the program, so nothing is timed on a partly built archive.
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    d.invalidateStructure();
}

void apri(Archivio &a)
{
    a.database = banco::apriArchivio(a.backend, a.dir, s("scuole.db"), s("zc_"));
}

// What the card holds of the class between opening and saving.
struct Scheda {
    DATI_CLASSE classe;
    QList<RIGA_LISTA> righe;
    double alunni = 0, libri = 0;
};

void leggiClasse(DATI_CLASSE &c)
{
    // Columns are read by their position in this SELECT, so the indexes below must follow its
    // column order.
    bound::Rows r(archivio(),
                  s("SELECT SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI FROM SCUO_CLASSE "
                    "WHERE CODICE = ?"),
                  {kClasseProva});
    // A missing class is fatal rather than timed as an empty read.
    if (!r.next())
        qFatal("no test class");
    c.CODICE = kClasseProva;
    c.SCUOLA = r.integer(0);
    c.CLASSE = r.integer(1);
    c.SEZIONE = r.text(2);
    c.MATERIA = r.integer(3);
    c.AGG_DATA = r.value(4).toDateTime();
    c.NCAR = r.text(5);
    c.NUM_ALUNNI = r.value(6);
}

void apriScheda(Scheda &scheda, TACCESSO_DATIS &modulo)
{
    // The class row, then the list, then the booking count are read, all inside the one timed call
    // of the open benchmark.
    leggiClasse(scheda.classe);
    scheda.righe = CARICA_LISTA_LIBRI(archivio(), kClasseProva);
    scheda.alunni = modulo.CONTA_ALUNNI_PRENOTATI(kClasseProva, scheda.libri);
    // The check runs inside the timed open and aborts the run if the archive does not hold exactly
    // the 40 rows riempi wrote for the class.
    if (scheda.righe.size() != kTitoliProva)
        qFatal("list of %d rows", int(scheda.righe.size()));
}

// The floor of the opening: the same rows through plain prepared queries.
struct Pavimento {
    // Every statement is prepared once here and only bound and executed in apri and salva, so
    // preparing stays outside the timed part.
    QSqlQuery classe{archivio().sql()}, lista{archivio().sql()}, alunni{archivio().sql()};
    QSqlQuery aggiorna{archivio().sql()}, cancella{archivio().sql()}, inserisci{archivio().sql()};
    // After apri, this holds the list rows in query order followed by the class row as its last
    // element; salva depends on that layout.
    std::vector<QVariantList> righe;
    Pavimento()
    {
        classe.prepare(s("SELECT SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI FROM "
                         "SCUO_CLASSE WHERE CODICE = ?"));
        lista.prepare(s(
            "SELECT SCUO_LISTALIBRI.CODICE, SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.LIBRO, SCUO_LISTALIBRI.NOTA, "
            "TB_ARTICOLO.L_ISBN, TB_ARTICOLO.PREZZO, TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, "
            "TB_SUBCATEG.DESCRSUBCAT FROM ((SCUO_LISTALIBRI LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
            "SCUO_LISTALIBRI.LIBRO) LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) LEFT JOIN "
            "TB_SUBCATEG ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA WHERE SCUO_LISTALIBRI.CLASSE = ? "
            "ORDER BY SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.CODICE"));
        alunni.prepare(
            s("SELECT CLIENTE, Sum(QTA) FROM TB_PRENOTAZIONI WHERE RIF_LISTA = ? GROUP BY CLIENTE"));
        aggiorna.prepare(s("UPDATE SCUO_CLASSE SET SCUOLA = ?, CLASSE = ?, SEZIONE = ?, MATERIA = ?, "
                           "AGG_DATA = ?, NCAR = ?, "
                           "NUM_ALUNNI = ? WHERE CODICE = ?"));
        cancella.prepare(s("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = ?"));
        inserisci.prepare(
            s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 0, ?)"));
    }
    void apri()
    {
        righe.clear();
        classe.bindValue(0, kClasseProva);
        classe.exec();
        QVariantList c;
        // The loop runs once for the single class row, and its 7 values become the element
        // appended last.
        while (classe.next())
            for (int i = 0; i < 7; ++i)
                c << classe.value(i);
        lista.bindValue(0, kClasseProva);
        lista.exec();
        while (lista.next()) {
            QVariantList r;
            // Each list row keeps 9 values in SELECT order: 0 CODICE, 1 A, 2 LIBRO, 3 NOTA, then
            // ISBN, price, title, publisher and subject.
            for (int i = 0; i < 9; ++i)
                r << lista.value(i);
            righe.push_back(r);
        }
        alunni.bindValue(0, kClasseProva);
        alunni.exec();
        // Sums the per-pupil totals; with riempi's data that is 25 groups of 5, so 125.
        double libri = 0;
        while (alunni.next())
            libri += alunni.value(1).toDouble();
        benchmark::DoNotOptimize(libri);
        righe.push_back(c);
    }
    // Needs apri to have run, since the class values come from righe.back(). The update, the
    // delete and the inserts share one transaction.
    void salva()
    {
        QSqlDatabase d = archivio().sql();
        d.transaction();
        const QVariantList c = righe.back();
        for (int i = 0; i < 7; ++i)
            aggiorna.bindValue(i, c[i]);
        aggiorna.bindValue(7, kClasseProva);
        aggiorna.exec();
        cancella.bindValue(0, kClasseProva);
        cancella.exec();
        // r + 1 < size skips the last element, the class row; with 41 elements r runs 0..39.
        for (size_t r = 0; r + 1 < righe.size(); ++r) {
            // Positions differ from the SELECT: parameter 3 (A) takes element 1 and parameter 4
            // (NOTA) takes element 3, so the read codes and values are written back.
            inserisci.bindValue(0, righe[r][0]);
            inserisci.bindValue(1, kClasseProva);
            inserisci.bindValue(2, righe[r][2]);
            inserisci.bindValue(3, righe[r][1]);
            inserisci.bindValue(4, righe[r][3]);
            if (!inserisci.exec())
                qFatal("%s", qPrintable(inserisci.lastError().text()));
        }
        d.commit();
    }
};

// Times each iteration itself in nanoseconds, keeps milliseconds for the percentiles and hands
// seconds to the library's manual timer; e.g. 2.5 ms becomes 0.0025 s.
template <class Lavoro> Misura cronometra(benchmark::State &state, Lavoro lavoro)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        lavoro();
        const double durata = t.nsecsElapsed() / 1e6;
        ms.push_back(durata);
        state.SetIterationTime(durata / 1000);
    }
    const Misura m = percentili(ms);
    state.counters["p50_ms"] = m.p50;
    state.counters["p95_ms"] = m.p95;
    return m;
}

void registra(const QString &nome)
{
    const std::string n = nome.toStdString();
    auto giri = [](benchmark::internal::Benchmark *b) {
        // Manual time makes the reported time the one measured inside cronometra, so setup before
        // it, such as building Pavimento or the first apriScheda, is left out.
        b->Iterations(kGiri)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // nome is captured by value because the lambda runs later, when eseguiRegistrati runs the
    // registered benchmarks.
    giri(benchmark::RegisterBenchmark((n + "/Floor_Open").c_str(), [nome](benchmark::State &st) {
        Pavimento p;
        misure[nome][s("floor open")] = cronometra(st, [&] { p.apri(); });
    }));
    giri(benchmark::RegisterBenchmark((n + "/Floor_Save").c_str(), [nome](benchmark::State &st) {
        Pavimento p;
        // One untimed apri fills righe, and each timed salva then writes the same class and 40
        // rows again.
        p.apri();
        misure[nome][s("floor save")] = cronometra(st, [&] { p.salva(); });
    }));
    giri(benchmark::RegisterBenchmark((n + "/OpenClassCard_40").c_str(), [nome](benchmark::State &st) {
        TACCESSO_DATIS modulo;
        misure[nome][s("open")] = cronometra(st, [&] {
            // A new Scheda is made each iteration, so every open starts empty; the module is built
            // once, outside the timing.
            Scheda scheda;
            apriScheda(scheda, modulo);
        });
    }));
    giri(benchmark::RegisterBenchmark((n + "/SaveClassCard_40").c_str(), [nome](benchmark::State &st) {
        TACCESSO_DATIS modulo;
        Scheda scheda;
        // The card is opened once, untimed, and each iteration saves the same class and list
        // again.
        apriScheda(scheda, modulo);
        misure[nome][s("save")] =
            cronometra(st, [&] { SALVA_CLASSE(archivio(), scheda.classe, scheda.righe); });
    }));
}

void esegui(Archivio &a)
{
    apri(a);
    QElapsedTimer t;
    t.start();
    // Building is timed with a wall clock and printed, apart from the benchmarks.
    riempi();
    std::printf("%s: school archive built in %.1f s\n", qPrintable(a.nome), t.elapsed() / 1000.0);
    std::fflush(stdout);
    registra(a.nome);
    eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is built for it to choose the offscreen platform, so no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    perOgniBackend(esegui);

    std::printf("\n%-8s %-6s %8s %8s %10s %10s %9s %9s\n", "backend", "card", "p50 ms", "p95 ms", "floor p50",
                "floor p95", "p50 ratio", "p95 ratio");
    for (auto &[nome, m] : misure) {
        for (const char *k : {"open", "save"}) {
            // operator[] adds a default entry when a label was never filled, for instance when a
            // filter skipped that benchmark. A ratio prints 0 whenever the floor value is not
            // above 0; otherwise, e.g., an open p50 of 3.0 over a floor of 1.5 prints 2.0x.
            const Misura &x = m[s(k)];
            const Misura &floor = m[s("floor ") + QLatin1String(k)];
            std::printf("%-8s %-6s %8.3f %8.3f %10.3f %10.3f %8.1fx %8.1fx\n", qPrintable(nome), k, x.p50,
                        x.p95, floor.p50, floor.p95, floor.p50 > 0 ? x.p50 / floor.p50 : 0,
                        floor.p95 > 0 ? x.p95 / floor.p95 : 0);
        }
    }
    return 0;
}
