// Several workstations on one title at once: the receipt desk loads arrivals of two titles from
// one supplier while a counter loads copies and re-assigns the stock of the first. The test
// program runs itself as the other workstations (--helper).

#include "archive_fixture.h"
#include "documents/model.h"
#include "reservations/engine.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <cstdio>

namespace
{

using fixture::Riga;
using fixture::s;

// Arrivals come from this supplier, against its open order 200; the counter's loads come from the
// other one, so they never join the day's delivery note checked at the end.
constexpr int kFornitore = 900;
constexpr int kAltroFornitore = 901;
// Every helper freezes its clock at this date, and the test finds the day's delivery note by it.
const QDate kOggi(2024, 9, 20);

// The test and all helpers reach the same archive through parameters built here from the backend
// and the location the test passes on.
db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    return testdb::connectionParams(backend, luogo, 30);
}

// A fresh article record is built for each round, carrying only code, description, purchase price
// and VAT code.
SCH_ARTICOLO titolo(int codice)
{
    SCH_ARTICOLO a;
    a.CODICE = codice;
    a.DESCRIZIONE = s("Libro %1").arg(codice);
    a.PREZZO_ACQ = 12.5;
    a.COD_IVA = 4;
    return a;
}

// The other workstation. Arguments: --helper, role, backend, location, folder, title, rounds.
// "arrivi": one copy of the title a round from the supplier; prints "S <pupil>" for each
// pupil served. "banco": a copy loaded from another supplier, then the stock recomputed and
// the free copies assigned, each round.
int aiutante(const QStringList &args)
{
    // Index 1 holds "--helper"; a missing argument reads as an empty string, so a missing round
    // count gives 0 rounds.
    const QString ruolo = args.value(2);
    const auto backend = db::Backend(args.value(3).toInt());
    const QString cartella = args.value(5);
    const int libro = args.value(6).toInt();
    const int giri = args.value(7).toInt();
    try {
        db::Database &d =
            db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri(backend, args.value(4)));
        // The settings file is named by role, so both "arrivi" helpers share one file while
        // "banco" has its own.
        Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(ruolo));
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = fixture::tipoDatabase(backend);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        testservizi::FERMA_OROLOGIO(kOggi);

        // Start barrier: the helper polls every 5 ms for the "via" file that the test creates once
        // all three are running, and after 30 s it goes on anyway.
        QElapsedTimer attesa;
        attesa.start();
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);

        for (int giro = 0; giro < giri; ++giro) {
            SCH_ARTICOLO a = titolo(libro);
            if (ruolo == QLatin1String("arrivi")) {
                ELENCO_ALUNNI elenco;
                // A failed load prints "N", which servite() rejects because the line does not
                // start with "S ".
                if (!CARICA_ARRIVO_LIBRO(d, a, kFornitore, elenco, 1))
                    std::printf("N\n");
                // The test expects exactly one served pupil per round.
                for (const SCH_PRENOTAZIONE &p : elenco)
                    std::printf("S %d\n", p.ALUNNO.CODICE);
            } else {
                // On deadlock the whole lambda runs again; the transaction is opened inside it, so
                // each attempt writes header and line together in a new transaction.
                db::retryOnDeadlock(d, [&] {
                    db::Transaction tr(d);
                    documenti::TestataDocumento carico;
                    carico.COD_TIPO = documenti::tipo::DDT;
                    carico.COD_ANAG = kAltroFornitore;
                    carico.COD_DITTA = 1;
                    carico.MOVIM_DATA = QDate(2024, 8, 1);
                    documenti::RigaDocumento riga;
                    riga.PEZZO = QStringLiteral("Pz.");
                    riga.COD_DOCUMENTO = documenti::inserisciTestata(
                        d, carico, [](int codice) { return QString::number(codice); });
                    riga.COD_ARTICOLO = libro;
                    riga.DESCRIZIONE = a.DESCRIZIONE;
                    riga.QTA = 1;
                    riga.TIPO = documenti::riga::CARICO;
                    documenti::inserisciRiga(d, riga);
                    tr.commit();
                });
                // The stock is recomputed and the free copies assigned after the load is
                // committed, outside its transaction.
                AGGIORNA_GIACENZA_ARTICOLO(d, a, s("%"), -1);
            }
            // Output is flushed each round, so the lines printed so far are already in the pipe if
            // the process stops early.
            std::fflush(stdout);
        }
    } catch (const db::DbError &e) {
        // servite() fails both on this line and on the exit code 1.
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

class DuePostazioni : public fixture::ArchivioTest
{
  protected:
    QProcess *avvia(const char *ruolo, int libro, int giri)
    {
        // The backend travels as its integer value and is rebuilt with db::Backend(); the process
        // is owned by m_processi, so the returned pointer lasts as long as the fixture.
        m_processi.push_back(testmain::startHelper({s("--helper"), s(ruolo), QString::number(int(GetParam())),
                                                    m_archivio->location(), m_dir, QString::number(libro),
                                                    QString::number(giri)}));
        QProcess *p = m_processi.back().get();
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // The pupils a helper served, after it ended well.
    QList<int> servite(QProcess *p)
    {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        QList<int> alunni;
        // Every non-empty line must read "S <pupil>"; any "N" or "ERRORE" line fails the test.
        for (const QString &riga : uscita.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(riga.startsWith(s("S "))) << riga.toStdString();
            alunni << riga.mid(2).toInt();
        }
        return alunni;
    }
    double somma(const QString &sql, const QVariantList &v) { return valore(sql, v).toDouble(); }

    std::vector<std::unique_ptr<QProcess>> m_processi;
};

TEST_P(DuePostazioni, ArriviEAssegnazioniSulloStessoTitoloNonDannoMaiUnaCopiaDueVolte)
{
    const int giri = 12;
    anagrafica(kFornitore, "F");
    anagrafica(kAltroFornitore, "F");
    libro(7);
    libro(8);
    // 50 pupils book title 7 with dates spread over seven days by i % 7; only the first 20 also
    // book title 8.
    for (int i = 1; i <= 50; ++i) {
        alunno(i, QString::number(i));
        prenota({.cliente = i, .libro = 7, .data = QDate(2024, 9, 1).addDays(i % 7)});
        if (i <= 20)
            prenota({.cliente = i, .libro = 8});
    }
    // Two copies of title 7 are already in stock before any helper starts.
    carico(100, kAltroFornitore, 7, 2);
    // The supplier's open order of the first title.
    documento(200, 10, kFornitore, QDate(2024, 9, 2));
    rigaDoc(200, 7, "O", 30);
    // A leftover "via" file would release the helpers at once, so it is removed before they start.
    QFile::remove(m_dir + s("/via"));

    QProcess *arrivi7 = avvia("arrivi", 7, giri);
    QProcess *arrivi8 = avvia("arrivi", 8, giri);
    QProcess *banco = avvia("banco", 7, giri);
    // The pause gives the three helpers time to reach their wait loop before the barrier opens.
    QThread::msleep(300);
    QFile via(m_dir + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();
    const QList<int> serviti7 = servite(arrivi7);
    const QList<int> serviti8 = servite(arrivi8);
    // "banco" prints nothing, so its output must be empty.
    EXPECT_TRUE(servite(banco).isEmpty());
    ASSERT_EQ(serviti7.size(), giri);
    ASSERT_EQ(serviti8.size(), giri);

    // Each arrival served a pupil of its own, who holds the copy.
    for (const auto &[lib, serviti] : {std::pair{7, serviti7}, std::pair{8, serviti8}}) {
        // The set is as large as the number of rounds only if no pupil was served twice.
        EXPECT_EQ(QSet<int>(serviti.begin(), serviti.end()).size(), giri) << lib;
        for (int alunno : serviti)
            EXPECT_EQ(campo(alunno, lib, "STATO").toInt(), 2) << lib << " " << alunno;
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND FLAG_01 = 1"), {lib}).toInt(),
            giri);
    }
    // One row a pupil; the held copies are exactly the copies loaded, none twice, none left free.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 7")).toInt(), 50);
    const double caricate =
        somma(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ? AND TIPO = 'C'"), {7});
    // 2 initial copies + 12 arrivals + 12 counter loads = 26 copies loaded, and the held quantity
    // must match them exactly.
    EXPECT_DOUBLE_EQ(caricate, 2 + giri + giri);
    EXPECT_DOUBLE_EQ(somma(s("SELECT SUM(QTA) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 2"), {7}),
                     caricate);

    // One delivery note of the day from the supplier, holding both titles' arrivals.
    bound::Rows bolle(
        d(), s("SELECT CODICE FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND COD_ANAG = ? AND MOVIM_DATA = ?"),
        {kFornitore, bound::day(kOggi)});
    ASSERT_TRUE(bolle.next());
    const int bolla = bolle.integer(0);
    EXPECT_FALSE(bolle.next());
    bound::Rows righe(
        d(), s("SELECT COD_ARTICOLO, QTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY COD_ARTICOLO"),
        {bolla});
    QStringList testo;
    while (righe.next())
        testo << s("%1:%2").arg(righe.integer(0)).arg(righe.number(1));
    EXPECT_EQ(testo.join(QLatin1Char(' ')), s("7:%1 8:%1").arg(giri));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = 200")).toInt(), 11);
}

INSTANTIATE_TEST_SUITE_P(Backend, DuePostazioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// Registers aiutante() so that the test program, when started with --helper, runs as a helper
// workstation.
const testmain::HelperProcess kAiutante("--helper", aiutante);
