// Writing the electronic invoice of one invoice of 30, 300 and 1,000 lines (books at 4 %, goods at
// 22 % and 10 %, discounts, a card with two due dates) on an upgraded SQLite file and, when the
// ZUP_TEST_MYSQL_* variables are set, on the test MariaDB server; printed beside
// CALCOLA_TOTALI_DOCUMENTO of the same document, with the statements one file runs: all of them,
// the reads among them and the reads that touch the document tables (TB_DOCUMENTI, TB_MOVIMENTO).
// The document is read once, so the counts stay the same whatever the number of lines. Aim: the 1,000-line
// file under 200 ms on SQLite. The schema check of the pre-flight is printed on its own too: the
// check of one file as written, and the loading of the bundled schema, once a process.

#include "accounts/posting.h"
#include "core/records/records_documents.h"
#include "documents/computations.h"
#include "output/einvoice_schema.h"
#include "output/einvoice_writer.h"
#include "support/bench_archive.h"
#include "support/bench_documents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

struct Esito {
    Misura scrittura, totali, tracciato;
    qint64 byte = 0;
    int istruzioni = 0; // statements of one file
    int letture = 0;    // of which reads
    int documento = 0;  // of which reads that touch TB_DOCUMENTI or TB_MOVIMENTO
};
// By backend and number of lines.
std::map<std::pair<QString, int>, Esito> esiti;
constexpr int kRighe[] = {30, 300, 1000};

// Counts the statements run while `attivo`.
using Conteggio = banco::ConteggioIstruzioni;
Conteggio conteggio;

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("fe.db"), s("zfe_"));
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    IMPOSTAZIONI.PA_DOCUMENTI = a.dir.filePath(s("fatture"));
    FORMATO_IMPORTI = s("#,##0.00");
    db::Database &d = archivio();
    {
        d.sql().transaction();
        for (const char *sql : {"DELETE FROM TB_IVA", "DELETE FROM TB_TIPIDOC", "DELETE FROM TB_PAGAMENTI",
                                "DELETE FROM TB_DITTA", "DELETE FROM TB_ANAGRAFICA"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento iva(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (?, ?, ?, 1)"));
        iva({1, s("Iva 22%"), 22});
        iva({2, s("Iva 10%"), 10});
        iva({4, s("Iva 4%"), 4});
        Inserimento(
            s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, CODICE_PA) VALUES (1, "
              "'Fattura', 1, 'TD01')"))({});
        Inserimento(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                      "FISC_PROV, PIVA, CF) VALUES (1, 'Libreria', 'Via Roma', '1', '20100', 'Milano', 'MI', "
                      "'01234560157', '01234560157')"))({});
        Inserimento(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CF, FISC_VIA, CAP, FISC_LOCALITA, "
              "FISC_PROV, SDI_PA, FLAG_ARROTONDAMENTO) VALUES (1, 'C', 'Cliente', 'RSSMRA85T10A562S', "
              "'Via Verdi', '20121', 'Milano', 'MI', 0, 0)"))({});
        Inserimento(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
                      "SP_INCASSO, PRIMA_RATA_IVA) VALUES (1, 'RD 30 60', 'DF', 0, 0, 0, 0, 0)"))({});
        Inserimento giorni(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (1, ?)"));
        giorni({30});
        giorni({60});
        Inserimento testata(
            s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
              "COD_PAGAMENTO, QUADRATURA, COD_IVA_SP_TRASPORTO, COD_IVA_SP_INCASSO, SP_TRASPORTO, "
              "SP_INCASSO, SP_VARIE, SCONTO_INCONDIZIONATO) VALUES (?, 1, 1, 1, ?, ?, 1, 0, 1, 1, 0, "
              "0, 0, 0)"));
        Inserimento riga(
            s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, "
              "CODICE_IVA, IVA, IVAINCLUSA, TIPO, SC1, SC2, SC3, OMAGGIO, COD_MONETA, PEZZO) VALUES (?, ?, "
              "99999, ?, ?, ?, ?, ?, 0, 'S', ?, 0, 0, 0, 1, 'PZ')"));
        const int codici[] = {1, 2, 4};
        const double aliquote[] = {22, 10, 4};
        for (const int righe : kRighe) {
            testata({righe, QString::number(righe), QDateTime(QDate(2025, 3, 1), QTime(0, 0))});
            for (int r = 1; r <= righe; ++r)
                riga({righe, r, s("Titolo di prova n. %1 - edizione aggiornata").arg(r),
                      1.0 + (r * 13) % 9000 / 100.0, double(1 + r % 3), codici[r % 3], aliquote[r % 3],
                      double(r % 2 * 5)});
        }
        d.sql().commit();
        d.invalidateStructure();
    }
    for (const int righe : kRighe) {
        contabilita::Quadrature q;
        q.CODICE_DOCUMENTO = righe;
        if (q.QUADRA_DOCUMENTO(1) <= 0)
            qFatal("invoice not posted");
    }

    banco::contaIstruzioni(conteggio);
    for (const int righe : kRighe) {
        Esito &e = esiti[{a.nome, righe}];
        std::vector<double> scrittura, totali, tracciato;
        QElapsedTimer t;
        QByteArray file;
        for (int i = 0; i < 15; ++i) {
            conteggio = Conteggio{true};
            t.restart();
            QString percorso;
            const fatturapa::RisultatoFatturaPA esito = fatturapa::GENERA_FATTURA_PA(righe, percorso);
            scrittura.push_back(t.nsecsElapsed() / 1e6);
            conteggio.attivo = false;
            if (!esito.generata)
                qFatal("%s", qPrintable(esito.errore));
            e.byte = QFileInfo(percorso).size();
            if (file.isEmpty()) {
                QFile letto(percorso);
                if (letto.open(QIODevice::ReadOnly))
                    file = letto.readAll();
            }
            e.istruzioni = conteggio.istruzioni;
            e.letture = conteggio.letture;
            e.documento = conteggio.documento;
            t.restart();
            double iva, imponibile, totale, trasporto;
            ELENCO_UNITAMISURA unita;
            documenti::CALCOLA_TOTALI_DOCUMENTO(righe, iva, imponibile, totale, trasporto, unita);
            totali.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            if (!fatturapa::VALIDA_TRACCIATO_PA(file).isEmpty())
                qFatal("file refused by the schema");
            tracciato.push_back(t.nsecsElapsed() / 1e6);
        }
        e.scrittura = percentili(scrittura);
        e.totali = percentili(totali);
        e.tracciato = percentili(tracciato);
    }
    db::Database::setStatementHook({});
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QElapsedTimer caricamento;
    caricamento.start();
    fatturapa::VALIDA_TRACCIATO_PA(QByteArray());
    const double schema = caricamento.nsecsElapsed() / 1e6;
    perOgniBackend(esegui);
    std::printf("\nschema loaded (once a process): %.1f ms\n", schema);
    std::printf("%-8s %6s %12s %12s %16s %15s %11s %11s %15s %11s\n", "backend", "lines", "file p50 ms",
                "file p95 ms", "TOTALI p50 ms", "schema p50 ms", "file bytes", "statements", "of which reads",
                "doc. tables");
    for (auto &[chiave, e] : esiti)
        std::printf("%-8s %6d %12.1f %12.1f %16.2f %15.2f %11lld %11d %15d %11d\n", qPrintable(chiave.first),
                    chiave.second, e.scrittura.p50, e.scrittura.p95, e.totali.p50, e.tracciato.p50,
                    static_cast<long long>(e.byte), e.istruzioni, e.letture, e.documento);
    return 0;
}
