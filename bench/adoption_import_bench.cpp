// Adoption lists loaded in bulk, on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_*
// variables are set (scripts/test's hook), on the test MariaDB server:
//  - 500 class XML files of 20 titles each (2,000 distinct titles, 10,000 list rows), each
//    imported in its own transaction as the school list does;
//  - .xlsx sheets of 1,000, 10,000, 25,000 and 100,000 rows (20 titles a class, 2,000 distinct titles),
//    each read and imported in one transaction; the rows per second are printed.
// Each beside its floor: the same schools, courses, classes, titles and list rows inserted with
// plain prepared statements in one transaction. Times in seconds, and the ratio.

#include "core/data/bound_sql.h"
#include "platform/spreadsheet/sheet_reader.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "schools/adoption_spreadsheet.h"
#include "schools/adoption_xml.h"
#include "support/bench_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

constexpr int kFile = 500;
constexpr int kTitoliClasse = 20;
// Title indices run from 0 to 1999. The floor stores them as codes 1 to 2000.
constexpr int kTitoli = 2000;
// The 100,000-row sheet is timed once and the smaller ones three times each.
constexpr int kRigheFogli[] = {1000, 10000, 25000, 100000};

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

int titoloDi(int classe, int k)
{
    // For k from 0 to 19, k*101 runs from 0 to 1919, all distinct and below 2000, so adding a
    // constant mod 2000 keeps them distinct. For example, class 1 and k = 1 give 37 + 101 = 138.
    return (classe * 37 + k * 101) % kTitoli; // 20 distinct titles per class
}

QString barre(int titolo)
{
    // Title 138 gives "9788800000138".
    return QStringLiteral("97888%1").arg(titolo, 8, 10, QLatin1Char('0'));
}

// Builds one class as CRLF XML. Class c gets course "Corso c%5", class number 1+c%5 and section
// "S<c>". Each title gets publisher "Editore t%60" and subject "Materia t%25", the same mapping
// the floor inserts.
QByteArray fileClasse(int classe)
{
    QByteArray x = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<S_CLASSE>\r\n  <SCUOLA>\r\n"
                   "    <COD_MINISTERIALE>BENCH0001</COD_MINISTERIALE>\r\n    <NOMINATIVO>Istituto "
                   "prova</NOMINATIVO>\r\n"
                   "  </SCUOLA>\r\n  <CLASSE>\r\n    <AGG_DATA>02/09/2024</AGG_DATA>\r\n    <MATERIA>Corso ";
    x += QByteArray::number(classe % 5) + "</MATERIA>\r\n    <CLASSE>" + QByteArray::number(1 + classe % 5) +
         "</CLASSE>\r\n    <SEZIONE>S" + QByteArray::number(classe) +
         "</SEZIONE>\r\n    <NUM_ALUNNI>25</NUM_ALUNNI>\r\n"
         "  </CLASSE>\r\n  <SCUO_LISTALIBRI>\r\n";
    for (int k = 0; k < kTitoliClasse; ++k) {
        const int t = titoloDi(classe, k);
        x += "    <ADOZIONE>\r\n      <CODBAR_UNITARIO>" + barre(t).toLatin1() +
             "</CODBAR_UNITARIO>\r\n"
             "      <DESCRIZIONE>Titolo " +
             QByteArray::number(t) + "</DESCRIZIONE>\r\n      <MARCA>Editore " + QByteArray::number(t % 60) +
             "</MARCA>\r\n      <MATERIA>Materia " + QByteArray::number(t % 25) +
             "</MATERIA>\r\n      <PREZZO>12,50</PREZZO>\r\n      <A>0</A>\r\n      <B>0</B>\r\n    "
             "</ADOZIONE>\r\n";
    }
    x += "  </SCUO_LISTALIBRI>\r\n</S_CLASSE>\r\n";
    return x;
}

// Empties the tables the imports write, so each timed run starts from the same state.
void svuota()
{
    for (const char *t :
         {"SCUO_LISTALIBRI", "SCUO_CLASSE", "SCUO_SCUOLA", "TB_ARTICOLO", "TB_MARCA", "TB_SUBCATEG"})
        bound::exec(archivio(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // Course code 0 is kept while every other course is removed.
    bound::exec(archivio(), s("DELETE FROM SCUO_SPECIALIZZA WHERE CODICE <> 0"));
}

// The floor: every row the imports make, written with prepared statements in one transaction.
void pavimento()
{
    // Nothing is written until the commit at the end of the function.
    db::Transaction tr(archivio());
    Inserimento scuola(s("INSERT INTO SCUO_SCUOLA (CODICE, COD_MINISTERIALE, NOMINATIVO) VALUES (?, ?, ?)"));
    Inserimento corso(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (?, ?)"));
    Inserimento marca(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (?, ?)"));
    Inserimento materia(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (?, ?)"));
    Inserimento titolo(
        s("INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, DESCRIZIONE, MARCA, SUBCATEGORIA, "
          "PREZZO) VALUES (?, ?, ?, ?, ?, 12.5)"));
    Inserimento classe(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, "
                         "FLAG_IMPORTA) VALUES (?, 1, ?, ?, ?, 25, 1)"));
    Inserimento riga(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, 0, 0)"));
    // The school gets code 1, the same code the sheet benchmark inserts before its import.
    scuola({1, s("BENCH0001"), s("Istituto prova")});
    // Courses get codes 100 to 104. Class c points to 100+c%5.
    for (int c = 0; c < 5; ++c)
        corso({100 + c, QStringLiteral("Corso %1").arg(c)});
    for (int m = 0; m < 60; ++m)
        marca({1 + m, QStringLiteral("Editore %1").arg(m)});
    for (int m = 0; m < 25; ++m)
        materia({1 + m, QStringLiteral("Materia %1").arg(m)});
    // Title t becomes code 1+t, with publisher 1+t%60 and subject 1+t%25.
    for (int t = 0; t < kTitoli; ++t)
        titolo({1 + t, barre(t), QStringLiteral("Titolo %1").arg(t), 1 + t % 60, 1 + t % 25});
    // List-row codes run from 1 to 10,000, across the 500 classes of 20 rows each.
    int codice = 1;
    for (int c = 0; c < kFile; ++c) {
        classe({1 + c, 1 + c % 5, QStringLiteral("S%1").arg(c), 100 + c % 5});
        for (int k = 0; k < kTitoliClasse; ++k)
            riga({codice++, 1 + c, 1 + titoloDi(c, k)});
    }
    tr.commit();
}

std::map<QString, std::map<QString, double>> secondi; // backend -> case -> best seconds

// Keeps the lowest time seen. A value of 0 means nothing has been recorded yet. For example, runs
// of 2.4, 2.1 and 2.3 s keep 2.1.
void annota(const QString &backend, const char *caso, double s)
{
    double &m = secondi[backend][QLatin1String(caso)];
    m = m == 0 ? s : std::min(m, s);
}

std::map<QString, std::map<int, double>> secondiFoglio; // backend -> rows -> best seconds

void annotaRighe(const QString &backend, int righe, double s)
{
    double &m = secondiFoglio[backend][righe];
    m = m == 0 ? s : std::min(m, s);
}

void registra(Archivio &a)
{
    const QString nome = a.nome;
    const QString cartellaXml = a.dir.filePath(s("xml"));
    // The sheets are written once at registration time, outside any timing.
    for (const int righe : kRigheFogli) {
        const QString foglio = a.dir.filePath(QStringLiteral("adozioni_%1.xlsx").arg(righe));
        spreadsheet::XlsxWriter w;
        w.open(foglio);
        const QStringList colonne = COLONNE_FOGLIO_ADOZIONI();
        for (int c = 0; c < colonne.size(); ++c)
            w.writeText(0, c, colonne[c]);
        for (int r = 0; r < righe; ++r) {
            // Twenty rows make a class. For example, row 45 is class 2, title slot 5.
            const int classe = r / kTitoliClasse, t = titoloDi(classe, r % kTitoliClasse);
            // The barcode is written as a number, not text.
            w.writeNumber(r + 1, 0, barre(t).toDouble());
            w.writeText(r + 1, 1, s("12,50"));
            w.writeText(r + 1, 2, QStringLiteral("Editore %1").arg(t % 60));
            w.writeText(r + 1, 3, QStringLiteral("Materia %1").arg(t % 25));
            w.writeText(r + 1, 5, QStringLiteral("Titolo %1").arg(t));
            w.writeText(r + 1, 8, QStringLiteral("Corso %1").arg(classe % 5));
            w.writeNumber(r + 1, 9, 1 + classe % 5);
            w.writeText(r + 1, 10, QStringLiteral("S%1").arg(classe));
        }
        w.close();
        // The lambda captures by value because it runs later, in eseguiRegistrati, after registra
        // has returned.
        benchmark::RegisterBenchmark(
            qPrintable(nome + QStringLiteral("/xlsx_%1_rows").arg(righe)),
            [=](benchmark::State &st) {
                for (auto _ : st) {
                    // The clearing and the school insert are paused, so only the read and the
                    // import are timed.
                    st.PauseTiming();
                    svuota();
                    bound::exec(
                        archivio(),
                        s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Istituto prova')"));
                    st.ResumeTiming();
                    QElapsedTimer t;
                    t.start();
                    spreadsheet::SheetReader lettore;
                    spreadsheet::Sheet sheet;
                    // The checks short-circuit: a sheet that won't open or read is never imported.
                    // Any failure marks the benchmark skipped.
                    if (!lettore.open(foglio) || !lettore.read(lettore.sheetNames().constFirst(), sheet) ||
                        !IMPORTA_FOGLIO_ADOZIONI(archivio(), 1, sheet).eseguita)
                        st.SkipWithError("import refused");
                    // The time is recorded even after an error.
                    annotaRighe(nome, righe, t.nsecsElapsed() / 1e9);
                }
            })
            ->Iterations(righe > 25000 ? 1 : 3)
            ->Unit(benchmark::kSecond);
    }
    benchmark::RegisterBenchmark(qPrintable(nome + s("/xml_500_files")),
                                 [=](benchmark::State &st) {
                                     for (auto _ : st) {
                                         st.PauseTiming();
                                         svuota();
                                         // The 500 files are rewritten on every iteration, outside
                                         // the timing.
                                         QDir().mkpath(cartellaXml);
                                         QStringList files;
                                         for (int c = 0; c < kFile; ++c) {
                                             const QString f =
                                                 QDir(cartellaXml).filePath(QStringLiteral("%1.XML").arg(c));
                                             QFile out(f);
                                             out.open(QIODevice::WriteOnly);
                                             out.write(fileClasse(c));
                                             files << f;
                                         }
                                         st.ResumeTiming();
                                         QElapsedTimer t;
                                         t.start();
                                         // Each file goes through its own import call.
                                         for (const QString &f : std::as_const(files))
                                             if (!IMPORTA_CLASSE_XML_FILE(archivio(), f).importata)
                                                 st.SkipWithError("import refused");
                                         annota(nome, "xml", t.nsecsElapsed() / 1e9);
                                     }
                                 })
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(qPrintable(nome + s("/floor")),
                                 [=](benchmark::State &st) {
                                     for (auto _ : st) {
                                         st.PauseTiming();
                                         // The floor needs only the clearing untimed, since it
                                         // inserts its own school.
                                         svuota();
                                         st.ResumeTiming();
                                         QElapsedTimer t;
                                         t.start();
                                         pavimento();
                                         annota(nome, "floor", t.nsecsElapsed() / 1e9);
                                     }
                                 })
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
}

void esegui(Archivio &a)
{
    // Opens the backend's archive for this benchmark.
    a.database = apriArchivio(a.backend, a.dir, s("adozioni.db"), s("za_"));
    registra(a);
    // Runs the registered benchmarks before perOgniBackend moves to the next backend.
    eseguiRegistrati();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    perOgniBackend(esegui);
    std::printf("\n%-8s %-22s %10s %10s %8s\n", "backend", "import", "best s", "floor s", "ratio");
    for (auto &[nome, m] : secondi) {
        // Missing keys read as 0. The guard then prints a 0.0x ratio instead of dividing by zero.
        const double x = m[s("xml")], f = m[s("floor")];
        std::printf("%-8s %-22s %10.3f %10.3f %7.1fx\n", qPrintable(nome), "500 XML files", x, f,
                    f > 0 ? x / f : 0);
    }
    std::printf("\n%-8s %10s %10s %12s\n", "backend", "sheet rows", "best s", "rows/s");
    for (auto &[nome, m] : secondiFoglio)
        for (const auto &[righe, secondi] : m)
            std::printf("%-8s %10d %10.3f %12.0f\n", qPrintable(nome), righe, secondi,
                        secondi > 0 ? righe / secondi : 0);
    return 0;
}
