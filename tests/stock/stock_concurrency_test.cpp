// Two workstations count two publishers at once, round after round, each then saving its count:
// every round lists all of its own titles with their stock, and both counts are saved. The test
// program runs itself as the two workstations (--helper).

#include "stock_fixture.h"

#include "stock/stock_count.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>

using namespace stock_test;

namespace
{

// kTitoli titles per publisher, counted in kGiri rounds by each workstation.
constexpr int kTitoli = 30;
constexpr int kGiri = 6;

db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    return testdb::connectionParams(backend, luogo, 30);
}

// Title n of publisher m: code m*100 + n, loaded with n % 5 + 1 copies.
int titolo(int marca, int n)
{
    // For example, publisher 2, title 7 gives 207. With n under 100, CODICE % 100 gives n back for
    // the check in aiutante.
    return marca * 100 + n;
}
double copie(int n)
{
    // Copies run from 1 to 5; for example, title 7 gets 3.
    return n % 5 + 1;
}

// The workstation: --helper, backend, location, folder, publisher, count date. Exit 0 when every
// round listed all the publisher's titles with their stock.
int aiutante(const QStringList &args)
{
    // args[0] is the program and args[1] is --helper, so the parameters start at index 2.
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    const int marca = args.value(5).toInt();
    try {
        db::Database &d = db::Database::open(s("ARCHIVIO_DATI"), parametri(backend, args.value(3)));
        // Each publisher's process gets its own registry file, so the two workstations share none.
        Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(marca));
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = tipoDatabase(backend);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        testservizi::FERMA_OROLOGIO(kOggi);

        // Waits up to 30 s for the via file the test writes once both processes have started, so
        // the counts overlap; after 30 s it counts anyway.
        QElapsedTimer attesa;
        attesa.start();
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);

        RICERCA_INVENTARIO r;
        r.MARCA = marca;
        QList<RIGA_CONTEGGIO> righe;
        int errori = 0;
        // Each round counts again into the same righe, so only the last round's rows are saved.
        for (int giro = 0; giro < kGiri; ++giro) {
            // Exit code 3 when a count fails, 2 on an exception, 1 when any list was wrong.
            if (!CONTA_INVENTARIO(d, r, righe))
                return 3;
            // the list is read once more, as the print-out reads it
            const QList<RIGA_CONTEGGIO> lette = RIGHE_CONTEGGIO(r);
            for (const QList<RIGA_CONTEGGIO> *elenco :
                 std::initializer_list<const QList<RIGA_CONTEGGIO> *>{&righe, &lette}) {
                // A list is good only with exactly kTitoli rows, each holding the copies its title
                // was loaded with.
                bool buono = elenco->size() == kTitoli;
                for (const RIGA_CONTEGGIO &x : *elenco)
                    buono = buono && x.QTA_TMP == copie(x.CODICE % 100);
                if (!buono) {
                    std::fprintf(stderr, "giro %d marca %d: %d righe\n", giro, marca, int(elenco->size()));
                    ++errori;
                }
            }
        }
        // Saved at this workstation's own count date, with the clock stopped at kOggi.
        SALVA_INVENTARIO(d, righe, args.value(6), kOggi);
        return errori == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

class DuePostazioni : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // The shop is built with false as its second argument.
    Negozio n{GetParam(), false};
};

TEST_P(DuePostazioni, CountsOfDifferentPublishersKeepEachOther)
{
    n.esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'ZANICHELLI')");
    n.esegui("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'MONDADORI')");
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (100, 'F', 'ALFA DISTRIBUZIONE')");
    int documento = 1;
    // Thirty titles for each of publishers 1 and 2, each with one type C document from supplier
    // 100 carrying copie(i) copies; document codes run from 1 to 60.
    for (int marca : {1, 2})
        for (int i = 1; i <= kTitoli; ++i) {
            n.articolo(titolo(marca, i), marca, 0, 10, 8, "", "Titolo");
            n.documento(documento++, 100, QDate(2024, 3, 1), titolo(marca, i), copie(i), "C");
        }

    const QString cartella = n.archivio->tempDir();
    // A via file left from an earlier run would release the helpers before both are started.
    QFile::remove(cartella + s("/via"));
    std::vector<std::unique_ptr<QProcess>> processi;
    // Publisher 1 counts at 20240614 and publisher 2 at 20240615.
    for (const auto &[marca, data] : {std::pair{1, "20240614"}, std::pair{2, "20240615"}}) {
        auto p = testmain::startHelper({s("--helper"), QString::number(int(GetParam())),
                                        n.archivio->location(), cartella, QString::number(marca), s(data)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    {
        // Creating the empty via file releases both waiting helpers.
        QFile via(cartella + s("/via"));
        ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    }
    for (auto &p : processi) {
        // Each helper gets up to 240 s to finish.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    for (const auto &[marca, data] : {std::pair{1, "20240614"}, std::pair{2, "20240615"}}) {
        const QVariantMap v{{s("M"), marca}, {s("D"), s(data)}};
        EXPECT_EQ(
            n.valore(s("SELECT COUNT(*) FROM TB_INVENTARI INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                       "TB_INVENTARI.COD_ARTICOLO WHERE TB_ARTICOLO.MARCA = :M AND "
                       "TB_INVENTARI.DATA_INVENTARIO = :D"),
                     v)
                .toInt(),
            kTitoli);
        // The sum of n % 5 + 1 over 1..30 is six runs of 1 to 5, so 90.
        double atteso = 0;
        for (int i = 1; i <= kTitoli; ++i)
            atteso += copie(i);
        EXPECT_DOUBLE_EQ(
            n.valore(s("SELECT SUM(QTA_PRESENTE) FROM TB_INVENTARI INNER JOIN TB_ARTICOLO ON "
                       "TB_ARTICOLO.CODICE = TB_INVENTARI.COD_ARTICOLO WHERE TB_ARTICOLO.MARCA = :M"),
                     {{s("M"), marca}})
                .toDouble(),
            atteso);
        // Both publishers are expected to carry 20240615, not each count's own date.
        EXPECT_EQ(n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = :M"), {{s("M"), marca}})
                      .toString(),
                  s("20240615"));
    }
}

// One instance per backend available to the tests.
INSTANTIATE_TEST_SUITE_P(Backend, DuePostazioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// Registers aiutante as what the test program runs when started with --helper.
const testmain::HelperProcess kAiutante("--helper", aiutante);
