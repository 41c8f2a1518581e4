// The account browser on an upgraded archive built here, on SQLite and (with the ZUP_TEST_MYSQL_*
// variables of scripts/bench) on MariaDB:
//  - customers (an installation without distributor tabs): the search, its count and the first
//    page of the grid (30 rows with their calculated columns: display texts, goods-destination
//    state, to-order flag) over 50,000 accounts, for the opening search (every active customer)
//    and a name search;
//  - the book list of a supplier distributing 1,500 titles (stock recomputed and assigned,
//    ordered, paused and to-order quantities per title through the reservation engine).
// Each is timed N times beside its floors, by plain QSqlQuery: the page floor reads what the
// first page needs (the count, the first block of rows the grid takes, the same per-row look-ups
// as prepared statements); the full floor reads every matching row as well. p50 of each and
// the ratios are printed at the end.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/schema/schema_upgrade.h"
#include "masterdata/account_browser.h"
#include "platform/db/database.h"
#include "platform/db/dataset_model.h"
#include "platform/registry/registry.h"
#include "reservations/distributor_books.h"
#include "reservations/engine.h"
#include "reservations/services.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

constexpr int kConti = 50000;
constexpr int kTitoli = 1500;
constexpr int kFornitore = 90001;
constexpr int kPrimoTitolo = 100001;
constexpr int kPrimoAlunno = 200001;
constexpr int kRighePagina = 30;

// Converts a UTF-8 literal to QString. Every SQL text and label in the file passes through it.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Every query in the file goes through the connection registered under this name.
db::Database &archivio()
{
    return db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
}

// Times by backend and benchmark.
std::map<QString, std::map<QString, std::vector<double>>> tempi;
// Set by esegui before it registers the benchmarks and still unchanged while
// banco::eseguiRegistrati runs them. It prefixes each benchmark name and picks the backend's entry
// in tempi.
QString backendCorrente;

// Takes the vector by value, so sorting leaves the recorded times untouched. For an even count it
// returns the upper middle value: 20 times give index 10, the eleventh smallest. An empty vector
// gives 0, which main's ratio guards treat as no data.
double p50(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Picks the SQL dialect for string concatenation and for the grid's ordering.
bool sqlite()
{
    return archivio().backend() == db::Backend::SQLite;
}

void costruisci()
{
    db::Database &d = archivio();
    // The array sizes (8, 5, 5) match the moduli used in the loop below, so every index stays in
    // range.
    const char *cognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ESPOSITO", "COLOMBO", "RICCI", "MARINO", "GRECO"};
    const char *nomi[] = {"MARIO", "LUCA", "ANNA", "GIULIA", "PAOLO"};
    const char *citta[] = {"Milano", "Roma", "Torino", "Napoli", "Bologna"};
    // A single transaction around all the inserts keeps the build from committing row by row. It
    // is committed at the end of the function.
    d.sql().transaction();
    QSqlQuery q(d.sql());
    q.prepare(
        s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, FISC_VIA, FISC_NCIV, "
          "FISC_LOCALITA, FISC_PROV, CAP, TEL, CF, PIVA, ANNULLATO, COD_SUBCATCLI, MRAGSOC2, MERCE_LOCALITA) "
          "VALUES (?, 'C', ?, '', ?, ?, 'VIA ROMA', '12', ?, 'MI', '20100', '02 123456', 'RSSMRA80A01F205X', "
          "'', ?, "
          "0, '', '')"));
    for (int i = 1; i <= kConti; ++i) {
        q.bindValue(0, i);
        // Every fourth account gets a business name such as "LIBRERIA ROSSI 8" (i = 8,
        // cognomi[0]). The rest are left empty, so their sort key falls back to the surname.
        q.bindValue(1, i % 4 == 0 ? s("LIBRERIA %1 %2").arg(s(cognomi[i % 8])).arg(i) : QString());
        // The surname changes every three codes. For example, i = 3 to 5 all get cognomi[1],
        // "BIANCHI".
        q.bindValue(2, s(cognomi[(i / 3) % 8]));
        q.bindValue(3, s(nomi[i % 5]));
        q.bindValue(4, s(citta[i % 5]));
        // Every twentieth account gets subcategory 1. The rest get 0.
        q.bindValue(5, i % 20 == 0 ? 1 : 0);
        q.exec();
    }
    q.prepare(s("INSERT INTO TB_DESTINAZIONI (COD_PRINCIPALE, COD_SECONDARIA) VALUES (?, ?)"));
    // Makes 2,000 goods destinations. Account i*20+2 points to principal i*20+1, for example 22 to
    // 21. The highest code is 40,002, so every code is an existing account.
    for (int i = 1; i <= 2000; ++i) {
        q.bindValue(0, i * 20 + 1);
        q.bindValue(1, i * 20 + 2);
        q.exec();
    }
    // The supplier, one publisher it distributes, 1,500 titles, three pupils booked on each.
    d.exec(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (90001, 'F', "
             "'DISTRIBUTORE', 0)"));
    // Publisher 7 owns all the titles below.
    d.exec(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (7, 'EDITRICE', '')"));
    // This link from publisher 7 to supplier 90001 is how both book-list routines reach the 1,500
    // titles.
    d.exec(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (7, 90001, 1)"));
    d.exec(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE) VALUES (4, 'Iva 4%', 4)"));
    q.prepare(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, QTA, PREZZO, PREZZO_ACQ, "
                "COD_IVA, MARCA, "
                "LINEA, CATEGORIA) VALUES (?, ?, ?, 0, 15, 10, 4, 7, 'AUTORE', 1)"));
    // Title codes run from 100001 to 101500. The barcode is "978880" followed by the code padded
    // to seven digits, for example 100001 gives "9788800100001".
    for (int t = 0; t < kTitoli; ++t) {
        q.bindValue(0, kPrimoTitolo + t);
        q.bindValue(1, s("Titolo %1").arg(t));
        q.bindValue(2, s("978880%1").arg(kPrimoTitolo + t, 7, 10, QLatin1Char('0')));
        q.exec();
    }
    // Pupils have type 'C' but ANNULLATO = 1, so the floor's ANNULLATO = 0 filter leaves them out
    // of the customer count.
    q.prepare(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME, COD_INTERNO, ANNULLATO, "
                "FLAG_PAUSA_ORDINI) "
                "VALUES (?, 'C', 'ALUNNO', ?, ?, 1, ?)"));
    for (int a = 0; a < 3000; ++a) {
        q.bindValue(0, kPrimoAlunno + a);
        q.bindValue(1, s("N%1").arg(a));
        q.bindValue(2, QString::number(a));
        // Every fiftieth pupil has orders paused.
        q.bindValue(3, a % 50 == 0 ? 1 : 0);
        q.exec();
    }
    q.prepare(s(
        "INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, QTA, "
        "QTA_RIT, "
        "STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, "
        "FLAG_01, STATO_STAMPA) VALUES (?, ?, 0, 0, 1, '2024-09-01 00:00:00', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "0)"));
    // Books three pupils on each title, at index (t*3+k) % 3000. The indices run from 0 to 4499,
    // so pupils 0 to 1499 get two bookings and the others get one. For example, title 1000 wraps
    // back to pupils 0, 1 and 2.
    for (int t = 0; t < kTitoli; ++t)
        for (int k = 0; k < 3; ++k) {
            q.bindValue(0, kPrimoAlunno + (t * 3 + k) % 3000);
            q.bindValue(1, kPrimoTitolo + t);
            q.exec();
        }
    d.sql().commit();
}

// Builds a customer search with the text in RAGSOC. An empty text is the opening search.
RICERCA_ANAGRAFICA ricerca(const char *testo)
{
    RICERCA_ANAGRAFICA r;
    r.TIPO = s("C");
    r.RAGSOC = s(testo);
    return r;
}

// Ours, as the browser does it: the search, its count, the grid's first block of rows, then
// the calculated columns of the rows the grid shows first.
void primaPagina(const RICERCA_ANAGRAFICA &r)
{
    db::Query q;
    CAMPI_CALCOLATI_ANAGRAFICHE campi;
    CERCA_ANAGRAFICHE_ELENCO(q, r);
    // The count is read before the grid model is built, in the same order as the browser.
    const int trovate = q.RecordCount();
    db::DataSetModel griglia(&q);
    // Only the first 30 rows the grid exposes get their calculated columns.
    const int n = std::min(griglia.rowCount(), kRighePagina);
    double somma = trovate;
    for (int i = 0; i < n; ++i)
        somma += campi.riga(archivio(), q, i).S_RAGSOC.size() + campi.riga(archivio(), q, i).QTA_ORDINATA;
    benchmark::DoNotOptimize(somma);
}

QString nominativo()
{
    return sqlite() ? s("COGNOME || ' ' || NOME") : s("CONCAT(COGNOME, ' ', NOME)");
}

// The floor's SQL form of "rossi mario": either word in RAGSOC, or both words in "surname name".
// The condition starts with AND so it can follow the fixed WHERE clause.
QString ricercaNome()
{
    const QString n = nominativo();
    return s("AND (RAGSOC LIKE '%rossi%' OR RAGSOC LIKE '%mario%' OR (") + n + s(" LIKE '%rossi%' AND ") + n +
           s(" LIKE '%mario%'))");
}

// The floors: plain QSqlQuery reading the count and the grid's first block of rows (all the
// matching rows for the full floor), and for the first page the same look-ups (goods
// destination, principal, books distributed) as prepared statements.
void primaPaginaPavimento(const QString &condizione, bool tutte)
{
    // Shared by the count and the row query. The condition must be empty or start with AND.
    const QString dove =
        s(" FROM TB_ANAGRAFICA WHERE CODICE <> 0 AND COD_TIPO = 'C' AND ANNULLATO = 0 ") + condizione;
    QSqlQuery conta(archivio().sql());
    conta.exec(s("SELECT COUNT(*)") + dove);
    double somma = conta.next() ? conta.value(0).toInt() : 0;
    // Releases the count's result set before the row query runs on the same connection.
    conta.finish();
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    // Nineteen columns plus the concatenated name make the 20 that the read loop walks. Column 6
    // is CODICE.
    q.exec(s("SELECT RAGSOC2, COD_INTERNO, CAP, FISC_LOCALITA, FISC_PROV, COD_TIPO, CODICE, TEL, RAGSOC, "
             "MRAGSOC2, MERCE_LOCALITA, COGNOME, NOME, COD_SUBCATCLI, FISC_VIA, FISC_NCIV, CF, PIVA, "
             "ANNULLATO, ") +
           nominativo() + dove +
           (sqlite() ? s(" ORDER BY iif(RAGSOC<>'',RAGSOC,COGNOME) COLLATE NOCASE")
                     : s(" ORDER BY IF(RAGSOC<>'',RAGSOC,COGNOME)")));
    std::vector<int> pagina;
    // The page floor stops after the grid's first block of rows. The full floor reads every
    // matching row.
    for (int letti = 0; (tutte || letti < db::DataSetModel::kRighePerPagina) && q.next(); ++letti) {
        for (int c = 0; c < 20; ++c)
            somma += q.value(c).toString().size();
        // Keeps the codes of the first 30 rows, the ones the look-ups run for.
        if (pagina.size() < size_t(kRighePagina))
            pagina.push_back(q.value(6).toInt());
    }
    q.finish();
    QSqlQuery dest(archivio().sql()), capo(archivio().sql()), libri(archivio().sql());
    dest.prepare(
        s("SELECT A.RAGSOC, A.FISC_LOCALITA FROM TB_DESTINAZIONI D INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
          "D.COD_PRINCIPALE WHERE D.COD_SECONDARIA = ?"));
    // Counts the destinations for which the account is the principal.
    capo.prepare(s("SELECT COUNT(*) FROM TB_DESTINAZIONI WHERE COD_PRINCIPALE = ?"));
    // Returns rows only for a code linked as a supplier in SCUO_ASSOCIA. Only 90001 is linked, so
    // for customer codes it executes but returns nothing.
    libri.prepare(s(
        "SELECT TB_ARTICOLO.CODICE, SUM(TB_PRENOTAZIONI.QTA) FROM TB_ARTICOLO INNER JOIN TB_PRENOTAZIONI ON "
        "TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO INNER JOIN SCUO_ASSOCIA ON SCUO_ASSOCIA.COD_MARCA = "
        "TB_ARTICOLO.MARCA WHERE SCUO_ASSOCIA.COD_FORNITORE = ? AND TB_PRENOTAZIONI.STATO = 0 "
        "GROUP BY TB_ARTICOLO.CODICE"));
    // 30 codes times three statements gives 90 executions per run.
    for (int codice : pagina) {
        for (QSqlQuery *x : {&dest, &capo, &libri}) {
            x->bindValue(0, codice);
            x->exec();
            while (x->next())
                somma += x->value(0).toString().size();
        }
    }
    benchmark::DoNotOptimize(somma);
}

void elencoLibri()
{
    db::Query q;
    const TOTALI_LIBRI t = CALCOLA_LIBRI_DISTRIBUTORE(archivio(), q, kFornitore);
    // Stops the whole run if the engine found a title count other than 1,500.
    if (t.LIBRI != kTitoli)
        qFatal("book list: %d titles", t.LIBRI);
}

void elencoLibriPavimento()
{
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    // Every non-aggregated selected column also appears in GROUP BY, as standard SQL requires.
    // STATO < 2 takes in the three STATO 0 bookings of each title.
    q.prepare(
        s("SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, "
          "TB_ARTICOLO.PREZZO, "
          "TB_ARTICOLO.LINEA, TB_ARTICOLO.MARCA, SUM(TB_PRENOTAZIONI.QTA), TB_MARCA.DESCRIZIONE, "
          "TB_MARCA.DATA_UINVENTARIO, SCUO_ASSOCIA.COD_FORNITORE FROM TB_MARCA INNER JOIN TB_ARTICOLO ON "
          "TB_MARCA.CODICE = TB_ARTICOLO.MARCA INNER JOIN TB_PRENOTAZIONI ON TB_ARTICOLO.CODICE = "
          "TB_PRENOTAZIONI.LIBRO INNER JOIN SCUO_ASSOCIA ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA "
          "WHERE TB_PRENOTAZIONI.STATO < 2 AND SCUO_ASSOCIA.COD_FORNITORE = ? GROUP BY TB_ARTICOLO.CODICE, "
          "TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.PREZZO, TB_ARTICOLO.LINEA, "
          "TB_ARTICOLO.MARCA, TB_MARCA.DESCRIZIONE, TB_MARCA.DATA_UINVENTARIO, SCUO_ASSOCIA.COD_FORNITORE"));
    q.bindValue(0, kFornitore);
    q.exec();
    double somma = 0;
    int n = 0;
    while (q.next()) {
        ++n;
        for (int c = 0; c < 10; ++c)
            somma += q.value(c).toString().size();
    }
    // Each of the 1,500 titles has bookings, so the floor must return exactly 1,500 groups.
    if (n != kTitoli)
        qFatal("floor: %d titles", n);
    benchmark::DoNotOptimize(somma);
}

template <class Lavoro> void misura(benchmark::State &state, const QString &nome, Lavoro lavoro)
{
    // A reference into a std::map stays valid when other keys are added later.
    std::vector<double> &t = tempi[backendCorrente][nome];
    for (auto _ : state) {
        QElapsedTimer cronometro;
        cronometro.start();
        lavoro();
        const double ms = cronometro.nsecsElapsed() / 1e6;
        t.push_back(ms);
        // Manual time is in seconds: for example, 12.5 ms is reported as 0.0125.
        state.SetIterationTime(ms / 1000);
    }
    // The median covers every time recorded under this backend and name.
    state.counters["p50_ms"] = p50(t);
}

// Registers "<backend>/<routine>" with a fixed iteration count and manual timing.
void registra(const char *nome, int giri, std::function<void()> lavoro)
{
    const QString n = s(nome);
    benchmark::RegisterBenchmark((backendCorrente + QLatin1Char('/') + n).toStdString().c_str(),
                                 [n, lavoro](benchmark::State &st) { misura(st, n, lavoro); })
        ->Iterations(giri)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Opens and builds the archive, registers eight benchmarks and runs them before returning. This
// order keeps backendCorrente on this backend while misura runs.
void esegui(banco::Archivio &a)
{
    backendCorrente = a.nome;
    a.database =
        banco::apriArchivio(a.backend, a.dir, s("browser.db"), s("zup_bench_browser_"), QDate(2024, 9, 20));
    costruisci();

    registra("Customers_OpeningSearch_FirstPage", 20, [] { primaPagina(ricerca("")); });
    registra("PageFloor_Customers_OpeningSearch_FirstPage", 20,
             [] { primaPaginaPavimento(QString(), false); });
    registra("FullFloor_Customers_OpeningSearch_FirstPage", 20,
             [] { primaPaginaPavimento(QString(), true); });
    registra("Customers_NameSearch_FirstPage", 20, [] { primaPagina(ricerca("rossi mario")); });
    registra("PageFloor_Customers_NameSearch_FirstPage", 20,
             [] { primaPaginaPavimento(ricercaNome(), false); });
    registra("FullFloor_Customers_NameSearch_FirstPage", 20,
             [] { primaPaginaPavimento(ricercaNome(), true); });
    registra("DistributorBooks_1500", 5, elencoLibri);
    registra("FullFloor_DistributorBooks_1500", 5, elencoLibriPavimento);
    banco::eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Reservation services are installed once, before any backend is opened.
    INSTALLA_SERVIZI_PRENOTAZIONI();
    ::benchmark::Initialize(&argc, argv);
    banco::perOgniBackend(esegui);

    std::printf("\n%-8s %-34s %9s %11s %11s %10s %10s\n", "backend", "routine", "p50 ms", "page floor",
                "full floor", "page ratio", "full ratio");
    for (auto &[backend, t] : tempi)
        for (const char *k : {"Customers_OpeningSearch_FirstPage", "Customers_NameSearch_FirstPage",
                              "DistributorBooks_1500"}) {
            // operator[] creates empty entries for missing names, and p50 then gives 0.
            // DistributorBooks_1500 has no PageFloor_ entry, so its page floor prints 0.00 and its
            // page ratio 0.0x.
            const double x = p50(t[s(k)]);
            const double pagina = p50(t[s("PageFloor_") + s(k)]);
            const double tutte = p50(t[s("FullFloor_") + s(k)]);
            if (t[s(k)].empty())
                continue;
            // The ratios are routine time over floor time, for example 30 ms against 5 ms prints
            // 6.0x.
            std::printf("%-8s %-34s %9.2f %11.2f %11.2f %9.1fx %9.1fx\n", qPrintable(backend), k, x, pagina,
                        tutte, pagina > 0 ? x / pagina : 0, tutte > 0 ? x / tutte : 0);
        }
    return 0;
}
