// The document browser's list as it opens, on an archive of 200,000 documents (types 1, 3 and 10
// of customers and suppliers over four years, three lines each), on SQLite and (with the
// ZUP_TEST_MYSQL_* variables of scripts/bench) on MariaDB: the supplier orders of the year read,
// placed on the last row, the state texts of the last screenful (30 rows) and the last row's
// lines. The floor reads the same rows and columns with plain prepared queries. p50 of each and the ratio are
// printed at the end.

#include "core/base/settings.h"
#include "documents/document_browser.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace
{

constexpr int kDocumenti = 200000;
// The number of last rows whose state texts are read, as one screenful of the list.
constexpr int kSchermata = 30;
const QDate kDal(2025, 1, 1);
// The floor's query turns kAl into an exclusive bound at the next midnight.
const QDate kAl(2025, 12, 31);

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Raw milliseconds per backend and benchmark name. backendCorrente tells the running lambdas which
// backend they are timing, as esegui sets it before registering and running that backend's
// benchmarks.
std::map<QString, std::map<QString, std::vector<double>>> tempi;
QString backendCorrente;

void costruisci()
{
    db::Database &d = banco::archivio();
    d.sql().transaction();
    // The lookup tables are emptied first, so only the rows inserted here are present.
    QSqlQuery(d.sql()).exec(s("DELETE FROM TB_TIPOANAGRAFICA"));
    QSqlQuery(d.sql()).exec(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')"));
    QSqlQuery(d.sql()).exec(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('F', 'Fornitori')"));
    QSqlQuery(d.sql()).exec(s("DELETE FROM TB_TIPIDOC"));
    for (const auto &[codice, nome] :
         {std::pair{1, "Fattura"}, std::pair{3, "D.d.t."}, std::pair{10, "Ordine"}})
        QSqlQuery(d.sql()).exec(
            s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (%1, '%2', 'X')")
                .arg(codice)
                .arg(s(nome)));
    banco::Inserimento conto(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (?, ?, ?)"));
    // Every fourth account is a supplier: 100 of the 400.
    for (int i = 1; i <= 400; ++i)
        conto({i, i % 4 == 0 ? s("F") : s("C"), s("Conto %1").arg(i)});
    banco::Inserimento testata(
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, "
          "MOVIM_DATA, RESA, QUADRATURA, STATO_STAMPA, ESPORTA, IVA_ICLESC) VALUES (?, ?, ?, "
          "1, ?, ?, 0, ?, 0, 0, 0)"));
    banco::Inserimento riga(
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, "
          "PREZZO, QTA, TIPO, STATO, SC1, SC2, SC3, IVA) VALUES (?, ?, ?, 'Libro', 12.5, 1, "
          "'O', ?, 0, 0, 0, 4)"));
    const int tipi[] = {1, 3, 10};
    for (int c = 1; c <= kDocumenti; ++c) {
        // c % 3 picks type 1, 3 or 10. A supplier order therefore needs c % 3 == 2 and an account
        // 1 + c % 400 divisible by 4, i.e. c % 4 == 3; e.g. c = 11.
        const int tipo = tipi[c % 3];
        // Dates spread evenly over 1461 days from 2022: c = 100000 gives day 730, 1 January 2024,
        // and c = 200000 gives 1 January 2026.
        const QDate data = QDate(2022, 1, 1).addDays((c * 1461LL) / kDocumenti);
        testata(
            {c, tipo, 1 + c % 400, QString::number(c), QDateTime(data, QTime(0, 0)), c % 7 == 0 ? 11 : 0});
        for (int r = 1; r <= 3; ++r)
            riga({c, r, 1000 + (c + r) % 5000, (c + r) % 4 == 0 ? 12 : 0});
        // The transaction is committed and reopened every 20,000 documents, that is every 60,000
        // lines.
        if (c % 20000 == 0) {
            d.sql().commit();
            d.sql().transaction();
        }
    }
    d.sql().commit();
}

documenti::elenco::Filtro filtro()
{
    documenti::elenco::Filtro f;
    f.tipo = 10;
    f.COD_SINT = s("X");
    f.tipoAnagrafica = s("F");
    f.dal = kDal;
    f.al = kAl;
    return f;
}

int apertura()
{
    db::Database &d = banco::archivio();
    const auto righe = documenti::elenco::ELENCA_DOCUMENTI(d, filtro());
    int n = 0;
    // primo is clamped at 0, so a list shorter than 30 rows is passed whole; with 4,000 rows it
    // starts at 3970.
    const qsizetype primo = std::max<qsizetype>(0, righe.size() - kSchermata);
    for (const QString &t : documenti::elenco::TESTI_STATO(d, righe.mid(primo), 10, s("F")))
        n += int(t.size());
    // The lines are read only when the list has a last row.
    if (!righe.isEmpty())
        n += int(documenti::elenco::RIGHE_DOCUMENTO(d, righe.last().CODICE).size());
    // Every result is folded into the count returned, which the benchmark passes to DoNotOptimize.
    return n + int(righe.size());
}

int soloElenco()
{
    // Only the listing, to show how much of the opening the list alone takes.
    return int(documenti::elenco::ELENCA_DOCUMENTI(banco::archivio(), filtro()).size());
}

int pavimento()
{
    db::Database &d = banco::archivio();
    QSqlQuery q(d.sql());
    q.setForwardOnly(true);
    q.prepare(
        s("SELECT D.CODICE, D.MOVIM_DATA, D.MOVIM_NUM, D.STATO_STAMPA, D.QUADRATURA, T.COD_SINT, A.RAGSOC, "
          "A.RAGSOC2, A.NOME, A.COGNOME, D.IVA_ICLESC, D.ESPORTA, D.COD_TIPO, D.COD_DESTMERCE, K.DESCR, "
          "A.COD_TIPO, D.RESA, D.COD_ANAG FROM ((TB_DOCUMENTI D INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
          "D.COD_ANAG) INNER JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO) INNER JOIN TB_TIPOANAGRAFICA K ON "
          "K.CODICE = A.COD_TIPO WHERE D.COD_TIPO = 10 AND A.COD_TIPO = 'F' AND D.COD_DITTA = 1 AND "
          "D.MOVIM_DATA >= ? AND D.MOVIM_DATA < ? AND COALESCE(D.RESA, 0) = 0 ORDER BY D.MOVIM_DATA, "
          "D.MOVIM_NUM"));
    q.addBindValue(QDateTime(kDal, QTime(0, 0)));
    // The upper bound is the midnight after kAl and is exclusive, so all of 31 December is
    // included.
    q.addBindValue(QDateTime(kAl.addDays(1), QTime(0, 0)));
    q.exec();
    // Every column of every row, as the list keeps them.
    std::vector<int> codici;
    std::vector<QVariant> valori;
    while (q.next()) {
        // Column 0 goes to codici for the per-document queries below; columns 1..17 go only to
        // valori.
        codici.push_back(q.value(0).toInt());
        for (int c = 1; c < 18; ++c)
            valori.push_back(q.value(c));
    }
    int n = int(codici.size());
    QSqlQuery g(d.sql());
    g.prepare(
        s("SELECT STATO, COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'O' AND COD_DOCUMENTO = ? GROUP BY STATO "
          "ORDER BY STATO"));
    // Starts at the last 30 codes, or at 0 when there are fewer, like primo in apertura.
    for (size_t i = codici.size() > kSchermata ? codici.size() - kSchermata : 0; i < codici.size(); ++i) {
        g.addBindValue(codici[i]);
        g.exec();
        while (g.next())
            ++n;
    }
    if (!codici.empty()) {
        // The last row's lines, matching what apertura reads through RIGHE_DOCUMENTO.
        QSqlQuery l(d.sql());
        l.prepare(s("SELECT COD_ARTICOLO, PEZZO, QTA, DESCRIZIONE, PREZZO, SC1, SC2, SC3, IVA, STATO FROM "
                    "TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"));
        l.addBindValue(codici.back());
        l.exec();
        while (l.next())
            ++n;
    }
    return n;
}

void registra(const char *nome, int giri, int (*lavoro)())
{
    const QString n = s(nome);
    // Fixed iteration count and manual time; each sample is kept in tempi under the current
    // backend for the table main prints.
    benchmark::RegisterBenchmark(nome,
                                 [n, lavoro](benchmark::State &st) {
                                     for (auto _ : st) {
                                         QElapsedTimer t;
                                         t.start();
                                         benchmark::DoNotOptimize(lavoro());
                                         const double ms = double(t.nsecsElapsed()) / 1e6;
                                         tempi[backendCorrente][n].push_back(ms);
                                         st.SetIterationTime(ms / 1000);
                                     }
                                 })
        ->Iterations(giri)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void esegui(banco::Archivio &a)
{
    backendCorrente = a.nome;
    a.database = banco::apriArchivio(a.backend, a.dir, s("documenti.db"), s("zup_bench_documenti_"));
    costruisci();
    // This listing runs once, before the benchmarks, and is not timed.
    std::printf("%s: %d supplier orders listed\n", qPrintable(a.nome),
                int(documenti::elenco::ELENCA_DOCUMENTI(banco::archivio(), filtro()).size()));
    registra("DocumentBrowser_Opening", 20, apertura);
    registra("Floor_DocumentBrowser_Opening", 20, pavimento);
    registra("DocumentBrowser_ListOnly", 20, soloElenco);
    banco::eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is built for it to choose the offscreen platform, so no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    banco::perOgniBackend(esegui);
    std::printf("\n%-8s %-26s %9s %9s %7s\n", "backend", "routine", "p50 ms", "floor", "ratio");
    for (auto &[backend, t] : tempi) {
        // Only the opening and its floor are compared; the ratio prints 0 when the floor p50 is
        // not above 0.
        const double x = banco::percentili(t[s("DocumentBrowser_Opening")]).p50;
        const double f = banco::percentili(t[s("Floor_DocumentBrowser_Opening")]).p50;
        std::printf("%-8s %-26s %9.2f %9.2f %6.1fx\n", qPrintable(backend), "DocumentBrowser_Opening", x, f,
                    f > 0 ? x / f : 0);
    }
    return 0;
}
