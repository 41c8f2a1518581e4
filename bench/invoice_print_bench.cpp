// One 300-line invoice (books at 4 %, goods at 22 % and 10 %, discounts, line notes every tenth
// line, transport and collection costs, a card with three due dates) printed to a PDF file on an
// upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set, on the test MariaDB
// server: the time of its queries (header, lines, footer) beside the time of drawing the pages,
// and the statements one print-out runs: all of them, the reads among them and the reads of the
// document tables (TB_DOCUMENTI, TB_MOVIMENTO), which the print-out reads once through the store.
// ZUP_BENCH_ISTRUZIONI=1 lists them on the standard error. Aim: under 1 s on SQLite.

#include "core/base/settings.h"
#include "core/records/records_documents.h"
#include "output/forms/invoice_print.h"
#include "output/invoice_sheet.h"
#include "platform/db/database.h"
#include "support/bench_archive.h"
#include "support/bench_documents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

// Converts a literal from UTF-8, so the accented letters and guillemets in the seed rows below
// reach the database unchanged.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

constexpr int kRighe = 300;

// Results for one backend: timings over the ten print-outs, the PDF size, and statement counts
// from the last print-out only, because each run overwrites them.
struct Esito {
    Misura query, disegno, totale;
    int pagine = 0;
    qint64 byte = 0;
    int istruzioni = 0, letture = 0, documento = 0; // of one print-out
};
// Keyed by backend name, so the final table comes out sorted by name.
std::map<QString, Esito> esiti;

using Conteggio = banco::ConteggioIstruzioni;
// A single global counter, handed to contaIstruzioni once per backend and reset before each timed
// run.
Conteggio conteggio;

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("stampa.db"), s("zst_"));
    // Two decimals, the current year and the amount format are set before any query, so every
    // print-out uses the same formatting.
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    FORMATO_IMPORTI = s("#,##0.00");
    db::Database &d = archivio();
    {
        // All the clean-up and seeding runs in one transaction, committed once before any timing
        // starts.
        d.sql().transaction();
        // Emptying the tables first means each run on a reused archive starts from the same single
        // invoice, number 1.
        for (const char *sql : {"DELETE FROM TB_IVA", "DELETE FROM TB_TIPIDOC", "DELETE FROM TB_PAGAMENTI",
                                "DELETE FROM TB_DITTA", "DELETE FROM TB_ANAGRAFICA",
                                "DELETE FROM TB_DOCUMENTI", "DELETE FROM TB_MOVIMENTO"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento iva(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (?, ?, ?, 1)"));
        iva({1, s("Iva 22%"), 22});
        iva({2, s("Iva 10%"), 10});
        iva({4, s("Iva 4% editoria"), 4});
        Inserimento(
            s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, NOME_STAMPA, NUM_STAMPE) VALUES (1, 'Fattura', "
              "'STAMPA001', 1)"))({});
        Inserimento(
            s("INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
              "FISC_PROV, PIVA, CF) VALUES (1, 'Libreria Àncora', 'Via Roma', '1', '20100', 'Milano', 'MI', "
              "'01234567897', '01234567897')"))({});
        Inserimento(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, CAP, FISC_LOCALITA, FISC_PROV) "
              "VALUES (1, 'C', 'Scuola Media «Giosuè Carducci»', 'Via Verdi', '20121', 'Milano', 'MI')"))({});
        Inserimento(
            s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA) VALUES (1, 'RD 30 60 90', 'DF')"))(
            {});
        Inserimento(
            s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
              "COD_PAGAMENTO, SP_TRASPORTO, SP_TRASPORTO_IVA, COD_IVA_SP_TRASPORTO, SP_INCASSO, "
              "COD_IVA_SP_INCASSO) VALUES (1, 1, 1, 1, '1', ?, 1, 12.2, 1, 1, 2, 1)"))(
            {QDateTime(QDate(2025, 3, 1), QTime(0, 0))});
        // The nine placeholders take, in order: ORDINE_2, description, price, quantity, VAT code,
        // VAT rate and SC1.
        Inserimento riga(s(
            "INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_1, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, "
            "QTA, "
            "CODICE_IVA, IVA, IVAINCLUSA, TIPO, SC1, SC2, SC3, OMAGGIO, COD_MONETA, PEZZO) VALUES (1, 0, ?, "
            "99999, ?, ?, ?, ?, ?, 0, 'S', ?, 0, 0, 0, 1, 'PZ')"));
        Inserimento nota(
            s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (1, ?, ?)"));
        // These two arrays are paired by index: code 1 goes with 22 %, code 2 with 10 % and code 4
        // with 4 %.
        const int codici[] = {1, 2, 4};
        const double aliquote[] = {22, 10, 4};
        for (int r = 1; r <= kRighe; ++r) {
            riga({r, s("Titolo di prova n. %1 - edizione aggiornata con esercizi").arg(r),
                  1.0 + (r * 13) % 9000 / 100.0, double(1 + r % 3), codici[r % 3], aliquote[r % 3],
                  double(r % 2 * 5)});
            // Every tenth line gets an RTF note, which makes 30 notes across the 300 lines.
            if (r % 10 == 0)
                nota({r, s("{\\rtf1\\ansi {\\b Nota} della riga %1\\par}").arg(r)});
        }
        Inserimento(
            s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_PAGAMENTO, COD_DITTA) VALUES (1, 1, 1, "
              "1)"))({});
        Inserimento scadenza(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, "
                               "STATO) VALUES (1, ?, ?, "
                               "100, 0)"));
        // Three instalments of 100 each, one month apart, matching the three-due-date payment.
        for (int i = 1; i <= 3; ++i)
            scadenza({i, QDateTime(QDate(2025, 3 + i, 30), QTime(0, 0))});
        d.sql().commit();
        d.invalidateStructure();
    }

    banco::contaIstruzioni(conteggio);

    Esito &e = esiti[a.nome];
    std::vector<double> query, disegno, totale;
    QElapsedTimer t;
    const QString pdf = a.dir.filePath(s("fattura.pdf"));
    for (int i = 0; i < 10; ++i) {
        // The queries alone, as the print-out makes them.
        conteggio = Conteggio{true};
        t.restart();
        const stampa::TestataFattura testata = stampa::TESTATA_FATTURA(1, false);
        const QVector<stampa::RigaFattura> righe = stampa::RIGHE_FATTURA(1, testata, false);
        const stampa::PiedeFattura piede = stampa::PIEDE_FATTURA(testata, false);
        // nsecsElapsed divided by 1e6 gives milliseconds with a fraction, which is finer than
        // elapsed() would report.
        const double q = t.nsecsElapsed() / 1e6;
        conteggio.attivo = false;
        e.istruzioni = conteggio.istruzioni;
        e.letture = conteggio.letture;
        e.documento = conteggio.documento;
        // A short line list or an empty total means the seed rows were not read back, and that
        // would make the timings meaningless, so the run aborts.
        if (righe.size() != kRighe || piede.totale.isEmpty())
            qFatal("invoice not read");
        // The whole print to PDF: the same queries, then the pages.
        t.restart();
        // A fresh form on each run, pointed at document 1. ExportPdf repeats the same queries and
        // then draws the pages.
        TFRM_STAMPA001 f;
        f.COD_DOCUMENTO_STAMPA = 1;
        if (!f.ExportPdf(pdf))
            qFatal("PDF not written");
        const double tot = t.nsecsElapsed() / 1e6;
        query.push_back(q);
        // The drawing time is estimated as the full print time minus the separately measured query
        // time.
        disegno.push_back(tot - q);
        totale.push_back(tot);
    }
    e.query = percentili(query);
    e.disegno = percentili(disegno);
    e.totale = percentili(totale);
    e.byte = QFileInfo(pdf).size();
    // The statement hook is cleared before perOgniBackend moves on to the next archive.
    db::Database::setStatementHook({});
}

} // namespace

int main(int argc, char **argv)
{
    // Setting the offscreen platform lets QApplication start without a display, so the benchmark
    // can run headless.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    perOgniBackend(esegui);
    // The header widths match the row format below, column for column.
    std::printf("\n%-8s %6s %16s %18s %16s %16s %12s %11s %15s %11s\n", "backend", "lines", "queries p50 ms",
                "drawing p50 ms", "total p50 ms", "total p95 ms", "PDF bytes", "statements", "of which reads",
                "doc. tables");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %6d %16.1f %18.1f %16.1f %16.1f %12lld %11d %15d %11d\n", qPrintable(nome), kRighe,
                    e.query.p50, e.disegno.p50, e.totale.p50, e.totale.p95, static_cast<long long>(e.byte),
                    e.istruzioni, e.letture, e.documento);
    return 0;
}
