// Our data sets against plain QSqlQuery on the same SQLite file: reading 100,000 rows field
// by field (without and with a date column), and posting 10,000 rows.

#include "platform/db/dataset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace
{

// Created on the first call to database() and kept until the end of main, which deletes it only
// after closing every connection, since the SQLite file lives inside it.
QTemporaryDir *tempDir;

// Builds the BENCH connection and its two tables on the first call only; later calls find the name
// open and return the same Database.
db::Database &database()
{
    if (!db::Database::exists(QStringLiteral("BENCH"))) {
        tempDir = new QTemporaryDir;
        db::ConnectionParams p;
        p.file = tempDir->filePath(QStringLiteral("bench.db"));
        db::Database &d = db::Database::open(QStringLiteral("BENCH"), p);
        d.exec(
            QStringLiteral("CREATE TABLE TB_ARTICOLO (CODICE INTEGER PRIMARY KEY, DESCRIZIONE VARCHAR(80), "
                           "PREZZO DOUBLE, ISBN VARCHAR(13), GIACENZA INTEGER, DATA_INS DATETIME)"));
        d.exec(QStringLiteral(
            "CREATE TABLE TB_POST (CODICE INTEGER PRIMARY KEY, DESCRIZIONE VARCHAR(80), PREZZO DOUBLE)"));
        QSqlQuery q(d.sql());
        // The 100,000 inserts share one transaction and one prepared statement.
        d.sql().transaction();
        q.prepare(QStringLiteral("INSERT INTO TB_ARTICOLO VALUES (?, ?, ?, ?, ?, ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 30));
        for (int i = 1; i <= 100000; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("Libro di testo numero %1").arg(i));
            q.bindValue(2, i * 0.37);
            // ISBN is 97888 followed by i padded to 8 digits, 13 characters in all; e.g. i = 42
            // gives 9788800000042.
            q.bindValue(3, QStringLiteral("97888%1").arg(i, 8, 10, QLatin1Char('0')));
            q.bindValue(4, i % 17);
            // The date is stored as text, 3917 seconds apart per row; row 1 gets 2020-01-01
            // 09:35:17.
            q.bindValue(5, start.addSecs(qint64(i) * 3917).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            q.exec();
        }
        d.sql().commit();
    }
    return db::Database::byName(QStringLiteral("BENCH"));
}

// kSelectDate differs only by DATA_INS, so the pair of date benchmarks shows the extra cost of
// turning that text into a date.
const char *kSelect = "SELECT CODICE, DESCRIZIONE, PREZZO, ISBN, GIACENZA FROM TB_ARTICOLO";
const char *kSelectDate = "SELECT CODICE, DESCRIZIONE, PREZZO, ISBN, GIACENZA, DATA_INS FROM TB_ARTICOLO";

// The same columns by index, the date read as a date.
void BM_ReadPlainQSqlQueryWithDate(benchmark::State &state)
{
    db::Database &d = database();
    for (auto _ : state) {
        QSqlQuery q(d.sql());
        // Every plain benchmark reads forward only, so Qt need not keep earlier rows for scrolling
        // back.
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelectDate));
        double sum = 0;
        qsizetype len = 0;
        qint64 days = 0;
        while (q.next()) {
            // Every value is converted and folded into sum, len or days, and DoNotOptimize keeps
            // those totals, so no read can be dropped.
            sum += q.value(0).toInt() + q.value(2).toDouble() + q.value(4).toInt();
            len += q.value(1).toString().size() + q.value(3).toString().size();
            days += q.value(5).toDateTime().date().day();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(days);
    }
}

void BM_ReadDataSetWithDate(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        // The data set is built and opened inside the loop, as the plain query is, so both timings
        // include setting the statement up.
        db::Query q(QStringLiteral("BENCH"));
        q.SQL << QString::fromLatin1(kSelectDate);
        q.Open();
        double sum = 0;
        qsizetype len = 0;
        qint64 days = 0;
        for (; !q.Eof(); q.Next()) {
            // Fields are found by name on every row, the access pattern that the by-name plain
            // benchmark mirrors.
            sum += q.FieldByName(QStringLiteral("CODICE")).AsInteger() +
                   q.FieldByName(QStringLiteral("PREZZO")).AsFloat() +
                   q.FieldByName(QStringLiteral("GIACENZA")).AsInteger();
            len += q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString().size() +
                   q.FieldByName(QStringLiteral("ISBN")).AsString().size();
            days += q.FieldByName(QStringLiteral("DATA_INS")).AsDateTime().date().day();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
        benchmark::DoNotOptimize(days);
    }
}

void BM_ReadPlainQSqlQuery(benchmark::State &state)
{
    db::Database &d = database();
    for (auto _ : state) {
        QSqlQuery q(d.sql());
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        // Column positions are looked up once from the record, before the loop: the fastest of the
        // plain forms.
        const QSqlRecord rec = q.record();
        const int c = rec.indexOf(QStringLiteral("CODICE")), ds = rec.indexOf(QStringLiteral("DESCRIZIONE")),
                  p = rec.indexOf(QStringLiteral("PREZZO")), is = rec.indexOf(QStringLiteral("ISBN")),
                  g = rec.indexOf(QStringLiteral("GIACENZA"));
        double sum = 0;
        qsizetype len = 0;
        while (q.next()) {
            sum += q.value(c).toInt() + q.value(p).toDouble() + q.value(g).toInt();
            len += q.value(ds).toString().size() + q.value(is).toString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
    }
}

void BM_ReadPlainQSqlQueryByName(benchmark::State &state)
{
    db::Database &d = database();
    for (auto _ : state) {
        QSqlQuery q(d.sql());
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        double sum = 0;
        qsizetype len = 0;
        while (q.next()) {
            // Here each value is looked up by name on every row.
            sum += q.value(QStringLiteral("CODICE")).toInt() + q.value(QStringLiteral("PREZZO")).toDouble() +
                   q.value(QStringLiteral("GIACENZA")).toInt();
            len += q.value(QStringLiteral("DESCRIZIONE")).toString().size() +
                   q.value(QStringLiteral("ISBN")).toString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
    }
}

void BM_ReadDataSet(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        db::Query q(QStringLiteral("BENCH"));
        q.SQL << QString::fromLatin1(kSelect);
        q.Open();
        double sum = 0;
        qsizetype len = 0;
        for (; !q.Eof(); q.Next()) {
            sum += q.FieldByName(QStringLiteral("CODICE")).AsInteger() +
                   q.FieldByName(QStringLiteral("PREZZO")).AsFloat() +
                   q.FieldByName(QStringLiteral("GIACENZA")).AsInteger();
            len += q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString().size() +
                   q.FieldByName(QStringLiteral("ISBN")).AsString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
    }
}

void BM_PostPlainQSqlQuery(benchmark::State &state)
{
    db::Database &d = database();
    for (auto _ : state) {
        // Emptying TB_POST first lets codes 1..10000 be inserted again each iteration, since
        // CODICE is the primary key. Both post benchmarks include this delete in their time.
        d.exec(QStringLiteral("DELETE FROM TB_POST"));
        d.sql().transaction();
        QSqlQuery q(d.sql());
        q.prepare(QStringLiteral("INSERT INTO TB_POST (CODICE, DESCRIZIONE, PREZZO) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 10000; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("Riga %1").arg(i));
            q.bindValue(2, i * 1.5);
            q.exec();
        }
        d.sql().commit();
    }
}

void BM_PostDataSet(benchmark::State &state)
{
    db::Database &d = database();
    for (auto _ : state) {
        d.exec(QStringLiteral("DELETE FROM TB_POST"));
        // Rows are appended and posted one by one inside a transaction that is committed
        // explicitly after all 10,000.
        db::Transaction tr(d);
        db::Table t(QStringLiteral("BENCH"));
        t.TableName = QStringLiteral("TB_POST");
        t.Open();
        for (int i = 1; i <= 10000; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("CODICE")).SetAsInteger(i);
            t.FieldByName(QStringLiteral("DESCRIZIONE")).SetAsString(QStringLiteral("Riga %1").arg(i));
            t.FieldByName(QStringLiteral("PREZZO")).SetAsFloat(i * 1.5);
            t.Post();
        }
        tr.commit();
    }
}

} // namespace

// All seven run in registration order, with times in milliseconds.
BENCHMARK(BM_ReadPlainQSqlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainQSqlQueryByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainQSqlQueryWithDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataSetWithDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPlainQSqlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostDataSet)->Unit(benchmark::kMillisecond);

// Keeps the CPU time of every run, so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    // CPU time per benchmark name, as adjusted per iteration by the library, so the ratios below
    // compare CPU time rather than wall time.
    std::map<std::string, double> cpu;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        // The base reporter still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    database(); // the 100,000 rows are made before any timing
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A name missing from the map reads as 0 and its ratio is skipped, e.g. when a filter left
    // that benchmark out; 120 ms over 80 ms prints 1.50.
    auto ratio = [&reporter](const char *ours, const char *plain) {
        const double a = reporter.cpu[ours], b = reporter.cpu[plain];
        if (a > 0 && b > 0)
            std::printf("%s / %s = %.2f\n", ours, plain, a / b);
    };
    ratio("BM_ReadDataSet", "BM_ReadPlainQSqlQuery");
    ratio("BM_ReadDataSet", "BM_ReadPlainQSqlQueryByName");
    ratio("BM_ReadDataSetWithDate", "BM_ReadPlainQSqlQueryWithDate");
    ratio("BM_PostDataSet", "BM_PostPlainQSqlQuery");
    // Connections are closed before the directory holding their file is removed.
    db::Database::closeAll();
    delete tempDir;
    return 0;
}
