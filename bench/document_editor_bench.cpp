// The document editor on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set,
// on the test MariaDB server, with 50,000 articles:
//  - a scan (barcode look-up, merge check, the line added, priced and the totals refreshed with
//    their work-file rewrite) into an editor that holds 300 lines, p50 and p95, beside the floor
//    of one indexed read of the article by its barcode;
//  - CALCOLA_TOTALI_VIDEO on 1,000 lines, each with its own work-file record.
// Times are printed.

#include "documents/editor/article_search.h"
#include "documents/editor/document_editor.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;
using namespace documenti;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

struct Esito {
    Misura scansione, lettura, totali;
};
std::map<QString, Esito> esiti;
constexpr int kArticoli = 50000;

QString codiceBarre(int i)
{
    // A 13-character barcode: "978" followed by i zero-padded to ten digits, so i = 42 gives
    // "9780000000042".
    return QStringLiteral("978%1").arg(i, 10, 10, QLatin1Char('0'));
}

double ms(const QElapsedTimer &t)
{
    // Converts nanoseconds to milliseconds as a double, so 1,500,000 ns gives 1.5.
    return double(t.nsecsElapsed()) / 1e6;
}

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("editor.db"), s("ze_"));
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    db::Database &d = archivio();
    {
        // The deletes and the 50,000 inserts share one transaction, and the deletes let a rerun on
        // the same archive start from empty tables.
        d.sql().transaction();
        for (const char *sql : {"DELETE FROM TB_IVA", "DELETE FROM TB_ANAGRAFICA", "DELETE FROM TB_ARTICOLO"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento(
            s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4%', 4, 1)"))({});
        Inserimento(
            s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)"))({});
        Inserimento(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (1, 'C', 'LIBRERIA')"))(
            {});
        Inserimento articolo(
            s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, "
              "PREZZO_ACQ, CODBAR_UNITARIO, PEZZO, COD_VALUTA, IVAINCLUSA, IVAINCLUSAA, QTA) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, 'Pz.', 1, 0, 0, 0)"));
        // Article i takes VAT code 1 when i is a multiple of 5 and code 4 otherwise, with price 10
        // + i % 90 and purchase price 6 + i % 50; i = 45 gives code 1, price 55 and purchase price
        // 51.
        for (int i = 1; i <= kArticoli; ++i)
            articolo({i, s("Titolo di prova %1").arg(i), s("A%1").arg(i), i % 5 == 0 ? 1 : 4, 10.0 + i % 90,
                      6.0 + i % 50, codiceBarre(i)});
        d.sql().commit();
    }
    Esito &e = esiti[a.nome];

    // A scan into 300 lines.
    {
        EditorDocumento ed(d, 1);
        ed.impostaTipo(1);
        ed.APRI_DOCUMENTO(0);
        // Preloads 300 lines with article codes 7, 14, … 2100, all within the 50,000 articles
        // inserted.
        for (int i = 1; i <= 300; ++i) {
            ArticoloEditor art;
            leggiArticoloEditor(d, i * 7, art);
            ed.appendiRecordLista(art.CODICE, 1, art.DESCRIZIONE);
            ed.impostaRigaCorrente({});
            ed.AGGIUNGI_RIGA(art.CODICE, 0, &art);
        }
        std::vector<double> scansioni, letture;
        for (int k = 0; k < 300; ++k) {
            // Scanned barcodes run from 10000 to 10000 + 299 × 131 = 49169, so each one names an
            // article that was inserted.
            const QString barre = codiceBarre(10000 + k * 131);
            QElapsedTimer t;
            t.start();
            ArticoloEditor art;
            ricercaDiretta(d, barre, QString(), 0, art);
            ed.impostaRigaCorrente({.DESCRIZIONE = art.DESCRIZIONE});
            // When the merge check returns false, the scanned article is added as a new line.
            // Either way, this falls inside the timed scan.
            if (!ed.SOMMA_RIGA_ESISTENTE(art.CODICE, 1))
                ed.AGGIUNGI_RIGA(art.CODICE, 0, &art);
            scansioni.push_back(ms(t));
            // Runs after the scan time is recorded, so dropping the line stays out of the
            // measurement.
            ed.scartaUltimaRiga();
            QElapsedTimer f;
            f.start();
            ArticoloEditor sola;
            // The floor reads barcodes 20000 + k × 97, up to 49003, which is a different set from
            // the scanned ones.
            ricercaDiretta(d, codiceBarre(20000 + k * 97), QString(), 0, sola);
            letture.push_back(ms(f));
        }
        // Each vector holds 300 samples, and percentili reduces each to the p50 and p95 printed by
        // main.
        e.scansione = percentili(scansioni);
        e.lettura = percentili(letture);
        ed.scartaFileLavoro();
    }

    // The totals of 1,000 lines.
    {
        EditorDocumento ed(d, 1);
        ed.impostaTipo(1);
        ed.APRI_DOCUMENTO(0);
        for (int i = 1; i <= 1000; ++i) {
            ArticoloEditor art;
            // Preloads 1,000 lines with article codes 37, 74, … 37000.
            leggiArticoloEditor(d, i * 37, art);
            ed.appendiRecordLista(art.CODICE, 1, art.DESCRIZIONE);
            ed.impostaRigaCorrente({});
            ed.AGGIUNGI_RIGA(art.CODICE, 0, &art);
        }
        std::vector<double> tempi;
        for (int k = 0; k < 50; ++k) {
            // The quantity change on line k is written back before the timer starts, so only
            // CALCOLA_TOTALI_VIDEO is timed. The 50 runs each touch a different line, from 0 to
            // 49.
            RigaGriglia riga = ed.righe().at(k);
            riga.quantita += 1;
            ed.modificaRiga(k, riga, 2);
            QElapsedTimer t;
            t.start();
            ed.CALCOLA_TOTALI_VIDEO(ed.righe()[k].articolo, ed.righe()[k].quantita);
            tempi.push_back(ms(t));
        }
        e.totali = percentili(tempi);
        ed.scartaFileLavoro();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QGuiApplication is built, so it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // esegui fills esiti once per archive name, and main only prints what it finds there.
    perOgniBackend(esegui);
    std::printf("\n%-8s %14s %14s %14s %14s %16s %16s\n", "backend", "scan p50 ms", "scan p95 ms",
                "read p50 ms", "read p95 ms", "totals p50 ms", "totals p95 ms");
    // std::map iterates in key order, so rows come out sorted by backend name.
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %14.3f %14.3f %14.3f %14.3f %16.3f %16.3f\n", qPrintable(nome), e.scansione.p50,
                    e.scansione.p95, e.lettura.p50, e.lettura.p95, e.totali.p50, e.totali.p95);
    return 0;
}
