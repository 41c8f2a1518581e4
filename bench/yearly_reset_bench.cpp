// The yearly reset ("INIZIALIZZAZIONE annua") of an archive with a million document lines, and of
// one at sixteen times a season (80,000 documents and their 400,000 lines, 400,000 reservations,
// 80,000 cards and 160,000 due dates), on SQLite and, with the ZUP_TEST_MYSQL_* variables of
// scripts/bench, on MariaDB directly and through the ODBC source (ZUP_TEST_ODBC_DSN). The
// connection keeps the program's ordinary answer wait: the reset must complete. Printed: the whole
// reset's time and its longest statement. ZUP_BENCH_AZZERAMENTO names the archives (default
// "righe,stagione").

#include "core/admin/archive_maintenance.h"
#include "core/data/bound_sql.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace
{

// Rows numbered 1..n, each the values riga(i) gives for `colonne`, some hundred a statement, in one
// transaction.
void inserisci(const QString &tabella, const QString &colonne, int n,
               const std::function<QVariantList(int)> &riga)
{
    db::Database &db = banco::archivio();
    db::Transaction t(db);
    QList<QVariantList> righe;
    for (int i = 1; i <= n; ++i) {
        righe << riga(i);
        // Rows go to bound::insertRows in groups of 20000, the last group sent at i == n whatever
        // its size: n = 50000 makes three calls of 20000, 20000 and 10000 rows. All groups share
        // the transaction t, which is committed only after the last one.
        if (righe.size() >= 20000 || i == n) {
            bound::insertRows(db, tabella, colonne, righe);
            righe.clear();
        }
    }
    t.commit();
}

// Spreads the rows' dates over 300 consecutive days from one fixed start: i and i + 300 get the
// same day, so i = 1 and i = 301 fall together.
QVariant giorno(int i)
{
    return bound::day(QDate(2024, 9, 1).addDays(i % 300));
}

// Row counts of one archive, each table's rows numbered from 1. nome is what ZUP_BENCH_AZZERAMENTO
// is searched for and what the printed lines name.
struct Dimensioni {
    const char *nome;
    int documenti, righe, prenotazioni, schede, scadenze;
};

void riempi(const Dimensioni &d)
{
    inserisci(QStringLiteral("TB_DOCUMENTI"),
              QStringLiteral("CODICE, COD_TIPO, COD_ANAG, MOVIM_NUM, MOVIM_DATA"), d.documenti, [](int i) {
                  return QVariantList{i, 1 + i % 5, 1 + i % 1000, QString::number(i), giorno(i)};
              });
    // Each document's lines, positions 1..n.
    const int perDocumento = d.righe / d.documenti;
    inserisci(QStringLiteral("TB_MOVIMENTO"),
              QStringLiteral("COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, TIPO, STATO"),
              d.righe, [&](int i) {
                  // Lines go to documents in consecutive blocks: "righe" gives 1,000,000 / 50,000
                  // = 20 lines each, so i = 20 is document 1 position 20 and i = 21 is document 2
                  // position 1, while "stagione" gives 5 per document. The division is an integer
                  // one, so every line lands on documents 1..documenti only when righe is a
                  // multiple of documenti.
                  const int documento = 1 + (i - 1) / perDocumento, posizione = 1 + (i - 1) % perDocumento;
                  return QVariantList{
                      documento, posizione, 1 + i % 8000,        QStringLiteral("Libro di testo"),
                      12.5,      1,         QStringLiteral("A"), 0};
              });
    // Reservations cycle over 80000 customers and 8000 books, so 400,000 rows give each customer
    // five.
    inserisci(QStringLiteral("TB_PRENOTAZIONI"),
              QStringLiteral("CLIENTE, LIBRO, RIF_LISTA, DATA_PRENOT, QTA, STATO, COD_DITTA"), d.prenotazioni,
              [](int i) { return QVariantList{1 + i % 80000, 1 + i % 8000, 0, giorno(i), 1, 0, 1}; });
    inserisci(
        QStringLiteral("TB_SCHEDARIO"),
        QStringLiteral("CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, DESCRIZIONE, "
                       "DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, COD_DITTA"),
        d.schede, [](int i) {
            // Card i points at document i, with as many cards as documents in both archives. The
            // party 1 + i % 1000 and the amounts 100 and 4 repeat on every card.
            return QVariantList{i,
                                i,
                                1,
                                1 + i % 1000,
                                QStringLiteral("C"),
                                1,
                                QStringLiteral("Fattura"),
                                giorno(i),
                                QString::number(i),
                                100,
                                4,
                                0,
                                1};
        });
    inserisci(QStringLiteral("TB_SCADENZIARIO"),
              QStringLiteral("COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO"), d.scadenze, [&](int i) {
                  // Due dates are dealt across the cards round by round, and ORDINE is the round.
                  // With 160,000 due dates on 80,000 cards, i = 1 is card 1 ORDINE 1 and i =
                  // 80,001 is card 1 ORDINE 2; "righe" gives 100,000 / 50,000 = 2 rounds as well.
                  return QVariantList{1 + (i - 1) % d.schede, 1 + (i - 1) / d.schede, giorno(i), 52, 0};
              });
    // A tenth of the documents are linked as invoices, invoice i to delivery note i + 1.
    inserisci(QStringLiteral("TB_DIFFERITI"), QStringLiteral("COD_DOCFATTURA, COD_DOCDDT"), d.documenti / 10,
              [](int i) {
                  return QVariantList{i, i + 1};
              });
}

void azzera(const QString &backend, const Dimensioni &d)
{
    // Each statement's time: from its start to the next statement's (the last one to the end).
    QString lunga, corrente;
    qint64 massimo = 0;
    QElapsedTimer passo;
    // Closes the statement running now: if it lasted longer than the longest so far, it becomes
    // the longest. Nothing is recorded before the first statement, while corrente is still empty.
    const auto chiudi = [&] {
        if (!corrente.isEmpty() && passo.elapsed() > massimo) {
            massimo = passo.elapsed();
            lunga = corrente;
        }
    };
    // Each statement the database reports ends the previous one. A statement's time therefore
    // includes whatever the reset did between it and the next.
    db::Database::setStatementHook([&](db::Database &, const QString &istruzione) {
        chiudi();
        corrente = istruzione.left(60);
        passo.start();
    });
    QElapsedTimer tutto;
    tutto.start();
    bool fatto = false;
    try {
        fatto = SistemazioneArchivi().INIZIALIZZAZIONE_ANNUA();
    } catch (const db::DbError &e) {
        std::printf("%s, %s: NON COMPLETATO: %s\n", qPrintable(backend), d.nome, qPrintable(e.message()));
    }
    // The last statement ends when the reset returns or throws. The hook is cleared before the
    // count below, which therefore stays out of the timing.
    chiudi();
    db::Database::setStatementHook({});
    // Lines left in TB_MOVIMENTO after the reset, printed next to its time.
    const int rimaste = banco::archivio().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_MOVIMENTO")).toInt();
    std::printf("%s, %s: azzeramento %s in %.1f s, righe rimaste %d; istruzione più lunga %.1f s: %s\n",
                qPrintable(backend), d.nome, fatto ? "completato" : "NON completato",
                tutto.elapsed() / 1000.0, rimaste, massimo / 1000.0,
                qPrintable(corrente.isEmpty() ? QString() : lunga));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Line-buffered output: each result line is written as soon as it is printed, while later
    // archives still run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Dimensioni dimensioni[] = {
        {"righe", 50000, 1000000, 25000, 50000, 100000},
        {"stagione", 80000, 400000, 400000, 80000, 160000},
    };
    const QString scelte = qEnvironmentVariable("ZUP_BENCH_AZZERAMENTO", QStringLiteral("righe,stagione"));
    std::vector<std::pair<db::Backend, QString>> backend{{db::Backend::SQLite, QStringLiteral("SQLite")}};
    // MariaDB runs only with ZUP_TEST_MYSQL_HOST set, and ODBC only when ZUP_TEST_ODBC_DSN is set
    // as well.
    if (!qEnvironmentVariableIsEmpty("ZUP_TEST_MYSQL_HOST")) {
        backend.emplace_back(db::Backend::MariaDB, QStringLiteral("MariaDB"));
        if (!qEnvironmentVariableIsEmpty("ZUP_TEST_ODBC_DSN"))
            backend.emplace_back(db::Backend::ODBC, QStringLiteral("ODBC"));
    }
    for (const Dimensioni &d : dimensioni) {
        // A substring test: any text containing the size's name selects it.
        if (!scelte.contains(QLatin1String(d.nome)))
            continue;
        for (const auto &[b, nome] : backend) {
            banco::Archivio a;
            a.backend = b;
            // The ODBC case creates and fills its archive as a MariaDB one. The connection through
            // the DSN is opened below with that archive's parameters, only after the fill.
            a.database = banco::apriArchivio(b == db::Backend::ODBC ? db::Backend::MariaDB : b, a.dir,
                                             QStringLiteral("azzeramento.db"), QStringLiteral("zb_azz_"));
            QElapsedTimer riempimento;
            riempimento.start();
            riempi(d);
            std::printf("%s, %s: archivio riempito in %.1f s\n", qPrintable(nome), d.nome,
                        riempimento.elapsed() / 1000.0);
            if (b == db::Backend::ODBC) {
                // The same database through the ODBC source.
                db::ConnectionParams p = banco::archivio().params();
                p.backend = db::Backend::ODBC;
                p.dsn = qEnvironmentVariable("ZUP_TEST_ODBC_DSN");
                db::Database::open(QStringLiteral("ARCHIVIO_DATI"), p);
            }
            // The reset's notices go to a RecordingNotifier set before each run.
            IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
            azzera(nome, d);
            // Each run closes its connection. The server database is dropped only when
            // apriArchivio gave it a name.
            db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
            if (!a.database.isEmpty())
                banco::adminServer(QStringLiteral("DROP DATABASE IF EXISTS ") + a.database);
        }
    }
    return 0;
}
