// Money routines on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set, on
// the test MariaDB server:
//  - posting (card creation with protocol and due dates) of 10,000 invoices of 5 lines each,
//    time per invoice, against the floor of the same card and due-date rows inserted with
//    prepared statements in one transaction each;
//  - the VAT summary and the totals of one invoice of 1,000 lines.
// Posting and floor run in turns on one connection and file. Times, processor times and ratios
// are printed, on SQLite the journal and sync settings, on MariaDB the statements per invoice.

#include "accounts/posting.h"
#include "core/records/records_documents.h"
#include "documents/computations.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <ctime>
#include <map>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Per invoice on MariaDB: statements run, and of them the prepared runs (the driver resets each
// prepared statement before it runs: a round trip more each).
struct Comandi {
    double statement = 0, preparati = 0;
};

struct Esito {
    int fatture = 0;
    double posta = 0, floor = 0;        // ms per invoice
    double cpuPosta = 0, cpuFloor = 0;  // ms per invoice of this process's processor time
    QString impostazioni;               // SQLite: journal, sync and file of both runs
    double riepilogo = 0;               // ms, median
    Comandi comandiPosta, comandiFloor; // MariaDB
};
std::map<QString, Esito> esiti;

// The commands the server received on the archive's connection, by status counter (MariaDB).
using Contatori = std::map<QString, long long>;
Contatori contatoriServer()
{
    Contatori c;
    QSqlQuery q(archivio().sql());
    if (!q.exec(s("SHOW SESSION STATUS WHERE Variable_name = 'Questions' OR Variable_name LIKE 'Com\\_%'")))
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next())
        c[q.value(0).toString()] = q.value(1).toLongLong();
    return c;
}

// The commands between two readings, per invoice; ZUP_BENCH_DETTAGLIO=1 prints each counter.
Comandi comandi(const Contatori &prima, const Contatori &dopo, int n, const char *cosa)
{
    const auto delta = [&](const QString &k) {
        const auto a = prima.find(k), b = dopo.find(k);
        return double((b == dopo.end() ? 0 : b->second) - (a == prima.end() ? 0 : a->second)) / n;
    };
    if (qEnvironmentVariableIntValue("ZUP_BENCH_DETTAGLIO") == 1) {
        std::printf("%s, per invoice:\n", cosa);
        for (const auto &[k, v] : dopo)
            if (delta(k) > 0.001)
                std::printf("  %-28s %8.2f\n", qPrintable(k), delta(k));
    }
    return {delta(s("Questions")), delta(s("Com_stmt_execute"))};
}

int quanteFatture()
{
    const int n = qEnvironmentVariableIntValue("ZUP_BENCH_FATTURE");
    return n > 0 ? n : 10000;
}

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("soldi.db"), s("zm_"));
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    db::Database &d = archivio();
    const int n = quanteFatture();
    Esito &e = esiti[a.nome];
    e.fatture = n;
    {
        d.sql().transaction();
        for (const char *sql : {"DELETE FROM TB_IVA", "DELETE FROM TB_TIPIDOC", "DELETE FROM TB_PAGAMENTI"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento iva(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (?, ?, ?, 1)"));
        iva({1, s("Iva 22%"), 22});
        iva({2, s("Iva 10%"), 10});
        iva({4, s("Iva 4%"), 4});
        Inserimento(s(
            "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO) VALUES (1, 'Fattura', 1)"))({});
        Inserimento(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO) VALUES (1, 'C', "
              "'Cliente', 0)"))({});
        Inserimento(s(
            "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, SP_INCASSO, "
            "PRIMA_RATA_IVA) VALUES (1, 'RD 30 60', 'DF', 0, 0, 0, 0, 0)"))({});
        Inserimento giorni(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (1, ?)"));
        giorni({30});
        giorni({60});
        Inserimento doc(
            s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
              "COD_PAGAMENTO, QUADRATURA, COD_IVA_SP_TRASPORTO, COD_IVA_SP_INCASSO, SP_TRASPORTO, "
              "SP_INCASSO, SP_VARIE, SCONTO_INCONDIZIONATO) VALUES (?, 1, 1, 1, ?, ?, 1, 0, 1, 1, 0, 0, 0, "
              "0)"));
        Inserimento riga(
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, PREZZO, QTA, CODICE_IVA, "
              "IVA, IVAINCLUSA, TIPO, SC1, SC2, SC3, OMAGGIO, COD_MONETA) VALUES (?, ?, 99999, ?, ?, ?, ?, "
              "0, 'S', ?, 0, 0, 0, 1)"));
        const int codici[] = {1, 2, 4};
        const double aliquote[] = {22, 10, 4};
        // n invoices for posting, then the 1,000-line invoice (code n + 1).
        for (int f = 1; f <= n + 1; ++f) {
            doc({f, QString::number(f), QDateTime(QDate(2025, 1 + f % 12, 1 + f % 28), QTime(0, 0))});
            const int righe = f <= n ? 5 : 1000;
            for (int r = 1; r <= righe; ++r)
                riga({f, r, 1.0 + (f * 7 + r * 13) % 9000 / 100.0, double(1 + r % 3), codici[r % 3],
                      aliquote[r % 3], double(r % 2 * 5)});
        }
        d.sql().commit();
        d.invalidateStructure();
    }

    // Posting and floor take turns in blocks of invoices on the same connection and file, so
    // that both meet the same disk and machine load (a commit's sync varies a lot over time).
    const bool server = a.backend != db::Backend::SQLite;
    if (!server) {
        QSqlQuery q(d.sql());
        for (const char *pragma : {"PRAGMA journal_mode", "PRAGMA synchronous"})
            if (q.exec(s(pragma)) && q.next())
                e.impostazioni +=
                    s(pragma).mid(7) + QLatin1Char('=') + q.value(0).toString() + QLatin1Char(' ');
        e.impostazioni += d.params().file;
    }
    QSqlQuery scheda(d.sql()), scadenza(d.sql());
    scheda.prepare(
        s("INSERT INTO TB_SCHEDARIO (CODICE, PAGATO, COD_DOCUMENTO, TOTALE_IVA, TOTALE_IMPONIBILE, "
          "IMPORTO_ARROTONDAMENTO, CLI_FOR, DAREAVERE, COD_TIPO, ANAGRAFICA, AGENTE, DESCRIZIONE, "
          "DATA_MOVIMENTO, NUM_MOVIMENTO, COD_PAGAMENTO, COD_DITTA, PROTOCOLLO, V_CAUZIONE, V_RESO) "
          "VALUES (?, 0, ?, 22, 100, 0, 'C', 1, 1, 1, 0, 'Fattura n° 1', ?, '1', 1, 1, ?, 0, 0)"));
    scadenza.prepare(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, IMPORTO, DM_SCADENZA, COD_DITTA, "
                       "TB_COLLEGATO, CC_BANCA, COD_BANCA, FLAG_PRESENTATO, STATO) VALUES (?, ?, 61, ?, 1, "
                       "'TB_SCHEDARIO', '', 0, 0, 0)"));
    const QDateTime giorno(QDate(2025, 3, 1), QTime(0, 0));
    Contatori posta, floor;
    const auto somma = [](Contatori &totale, const Contatori &prima, const Contatori &dopo) {
        for (const auto &[k, v] : dopo)
            totale[k] += v - (prima.count(k) ? prima.at(k) : 0);
    };
    QElapsedTimer t;
    qint64 nsPosta = 0, nsFloor = 0;
    std::clock_t cpuPosta = 0, cpuFloor = 0;
    const int blocco = 250;
    for (int inizio = 1; inizio <= n; inizio += blocco) {
        const int fine = std::min(n, inizio + blocco - 1);
        Contatori prima = server ? contatoriServer() : Contatori();
        std::clock_t cpu = std::clock();
        t.start();
        for (int f = inizio; f <= fine; ++f) {
            contabilita::Quadrature q;
            q.CODICE_DOCUMENTO = f;
            if (q.QUADRA_DOCUMENTO(1) <= 0)
                qFatal("invoice %d not posted", f);
        }
        nsPosta += t.nsecsElapsed();
        cpuPosta += std::clock() - cpu;
        if (server)
            somma(posta, prima, contatoriServer());

        // The floor: the same card and due-date rows with prepared statements, a transaction each.
        // Its cards go on after the posting's codes, as the next posting's go on after them.
        QSqlQuery ultimo(d.sql());
        if (!ultimo.exec(s("SELECT MAX(CODICE) FROM TB_SCHEDARIO")) || !ultimo.next())
            qFatal("%s", qPrintable(ultimo.lastError().text()));
        const int base = ultimo.value(0).toInt();
        ultimo.finish();
        if (server)
            prima = contatoriServer();
        cpu = std::clock();
        t.restart();
        for (int f = inizio; f <= fine; ++f) {
            d.sql().transaction();
            const int codice = base + f - inizio + 1;
            for (const QVariant &v : {QVariant(codice), QVariant(2000000 + f), QVariant(giorno), QVariant(f)})
                scheda.addBindValue(v);
            if (!scheda.exec())
                qFatal("%s", qPrintable(scheda.lastError().text()));
            for (int o = 1; o <= 2; ++o) {
                scadenza.addBindValue(codice);
                scadenza.addBindValue(o);
                scadenza.addBindValue(giorno);
                if (!scadenza.exec())
                    qFatal("%s", qPrintable(scadenza.lastError().text()));
            }
            d.sql().commit();
        }
        nsFloor += t.nsecsElapsed();
        cpuFloor += std::clock() - cpu;
        if (server)
            somma(floor, prima, contatoriServer());
    }
    e.posta = nsPosta / 1e6 / n;
    e.floor = nsFloor / 1e6 / n;
    e.cpuPosta = double(cpuPosta) * 1000 / CLOCKS_PER_SEC / n;
    e.cpuFloor = double(cpuFloor) * 1000 / CLOCKS_PER_SEC / n;
    if (server) {
        e.comandiPosta = comandi({}, posta, n, "posting");
        e.comandiFloor = comandi({}, floor, n, "floor");
    }

    // VAT summary and totals of the 1,000-line invoice.
    std::vector<double> ms;
    for (int i = 0; i < 21; ++i) {
        t.restart();
        INSIEME_IVA insieme;
        RECORD_CALCOLO_RIGA riga;
        documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO(n + 1, 1, insieme, 0, riga);
        double iva, imponibile, totale, trasporto;
        ELENCO_UNITAMISURA unita;
        documenti::CALCOLA_TOTALI_DOCUMENTO(n + 1, iva, imponibile, totale, trasporto, unita);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    e.riepilogo = percentili(ms).p50;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    perOgniBackend(esegui);
    std::printf("\n%-8s %9s %16s %16s %8s %22s\n", "backend", "invoices", "posting ms/inv", "floor ms/inv",
                "ratio", "summary+totals ms");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %9d %16.3f %16.3f %7.1fx %22.2f\n", qPrintable(nome), e.fatture, e.posta, e.floor,
                    e.floor > 0 ? e.posta / e.floor : 0, e.riepilogo);
    for (auto &[nome, e] : esiti)
        std::printf("%s processor time of this process, ms/inv: posting %.3f, floor %.3f (ratio %.1fx)\n",
                    qPrintable(nome), e.cpuPosta, e.cpuFloor, e.cpuFloor > 0 ? e.cpuPosta / e.cpuFloor : 0);
    for (auto &[nome, e] : esiti)
        if (!e.impostazioni.isEmpty())
            std::printf("%s posting and floor in turns of 250 invoices, one connection: %s\n",
                        qPrintable(nome), qPrintable(e.impostazioni));
    for (auto &[nome, e] : esiti)
        if (e.comandiPosta.statement > 0)
            std::printf("%s per invoice: posting %.1f statements (%.1f prepared); floor %.1f statements "
                        "(%.1f prepared)\n",
                        qPrintable(nome), e.comandiPosta.statement, e.comandiPosta.preparati,
                        e.comandiFloor.statement, e.comandiFloor.preparati);
    return 0;
}
