// Two workstations write electronic invoices at once: every file gets its own send progressive
// and its own name (the test program runs itself as the two workstations, --esporta). Two archives
// of one company writing into one folder never give one name twice nor replace each other's file.

#include "output/einvoice_fixture.h"
#include "output/einvoice_serializer.h"
#include "support/test_main.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <cstdio>

namespace
{

using namespace fe;

// Arguments: --esporta, backend, location, folder, first document, last document.
int esporta(const QStringList &args)
{
    // Arguments are read from index 2 on, after the program and "--esporta". The backend arrives
    // as the integer the test wrote with int(GetParam()).
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                           testdb::connectionParams(backend, args.value(3), 60));
        // The process id in the file name gives the two helpers, which share one folder, a
        // registry file each.
        Registry::setCurrentUserFile(cartella +
                                     s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        // Both helpers write into the same fatture folder under the shared base, which is where
        // the test counts the files.
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.PA_DOCUMENTI = cartella + s("/fatture");
        FORMATO_IMPORTI = s("#,##0.00");
        // This helper never reads these messages; only the printf lines below reach standard
        // output, which the test requires to be empty.
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        // Start gate: the helper polls every 5 ms for the "via" file, which the test creates only
        // after both helpers have started, so both generate at about the same time. After 30 s the
        // helper proceeds anyway.
        QElapsedTimer attesa;
        attesa.start();
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);
        // The document range is inclusive at both ends.
        for (int doc = args.value(5).toInt(); doc <= args.value(6).toInt(); ++doc) {
            QString percorso;
            const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(doc, percorso);
            // A failed invoice does not change the exit code. It only prints a line, and any
            // output fails the test.
            if (!e.generata)
                std::printf("ERRORE %d %s\n", doc, e.errore.toUtf8().constData());
        }
    } catch (const db::DbError &e) {
        // A database error ends the helper with exit code 1, after printing the message.
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// Adds nothing to ArchivioFE; it gives the backend-parametrised suite its own name.
class ConcorrenzaFE : public ArchivioFE
{
};

TEST_P(ConcorrenzaFE, TwoWorkstationsExportingAtOnceGetDistinctProgressives)
{
    int primo = 0, ultimo = 0;
    {
        // All 200 documents go in one transaction. The split at primo + 99 gives two halves of 100
        // only if their codes are consecutive, e.g. 1–100 and 101–200.
        db::Transaction tr(d());
        for (int i = 0; i < 200; ++i) {
            soldi::Testata t;
            t.numero = QString::number(i + 1);
            const int doc = documento(t);
            linea(doc, Linea{});
            if (i == 0)
                primo = doc;
            ultimo = doc;
        }
        tr.commit();
    }
    const QString base = archivio->tempDir();
    // The gate file is removed before the helpers start, so they wait until both are running.
    QFile::remove(base + s("/via"));
    std::vector<std::unique_ptr<QProcess>> processi;
    const int meta = primo + 99;
    for (const auto &parte : {std::pair{primo, meta}, std::pair{meta + 1, ultimo}}) {
        auto p =
            testmain::startHelper({s("--esporta"), QString::number(int(GetParam())), archivio->location(),
                                   base, QString::number(parte.first), QString::number(parte.second)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    QFile via(base + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();
    for (auto &p : processi) {
        // Each helper gets up to ten minutes. Exit code 0 and empty output mean every invoice in
        // its range was generated.
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_TRUE(uscita.isEmpty()) << uscita.toStdString();
    }
    // 200 distinct positive progressives with a maximum of 200 are exactly 1 to 200: none reused
    // and none skipped.
    EXPECT_EQ(numero(s("SELECT COUNT(DISTINCT PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI")), 200);
    EXPECT_EQ(numero(s("SELECT MAX(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI")), 200);
    // 200 distinct links and 200 XML files on disk show that neither workstation replaced the
    // other's file.
    EXPECT_EQ(numero(s("SELECT COUNT(DISTINCT LINK_DOCUMENTO) FROM TB_DOCUMENTI_COLLEGATI")), 200);
    EXPECT_EQ(QDir(base + s("/fatture")).entryList({s("*.xml")}, QDir::Files).size(), 200);
}

// Two archives of the same company, whose links neither sees, export at once into one folder:
// each name is claimed by one of them, no file is written over, and each archive records the
// progressive and the link of the name it claimed.
TEST_P(ConcorrenzaFE, TwoArchivesOfOneCompanyNeverClaimOneName)
{
    constexpr int kPerArchivio = 60;
    // Creates 60 documents in one transaction, numbered from primoNumero, and returns the first
    // and last code.
    const auto documenti = [&](int primoNumero) {
        db::Transaction tr(d());
        std::pair<int, int> estremi{0, 0};
        for (int i = 0; i < kPerArchivio; ++i) {
            soldi::Testata t;
            t.numero = QString::number(primoNumero + i);
            const int doc = documento(t);
            linea(doc, Linea{});
            if (i == 0)
                estremi.first = doc;
            estremi.second = doc;
        }
        tr.commit();
        return estremi;
    };
    const auto docA = documenti(1);
    // The second archive, of the same company, made as the first under the same connection name:
    // the first is read again on a connection of its own.
    const ZUP_Setting impostazioni = salvate;
    // Moved out of the fixture so that SetUp can build a second archive in archivio. The first
    // archive stays alive until the test ends.
    std::unique_ptr<testdb::TestDatabase> primo = std::move(archivio);
    const db::ConnectionParams parametriA = primo->params();
    const QString nomeA = primo->location();
    // Frees the connection name so that SetUp can open the second archive under ARCHIVIO_DATI.
    db::Database::close(s("ARCHIVIO_DATI"));
    ultimoDocumento = 100;
    ArchivioFE::SetUp();
    salvate = impostazioni;
    const auto docB = documenti(1001);
    // Closes ARCHIVIO_A on every exit from the test, including an ASSERT's early return, so dbA is
    // usable until then.
    struct Chiudi {
        ~Chiudi() { db::Database::close(QStringLiteral("ARCHIVIO_A")); }
    } chiudi;
    db::Database &dbA = db::Database::open(s("ARCHIVIO_A"), parametriA);

    QTemporaryDir comune;
    const QString base = comune.path();
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const auto &[dove, estremi] : {std::pair{nomeA, docA}, std::pair{archivio->location(), docB}}) {
        auto p = testmain::startHelper({s("--esporta"), QString::number(int(GetParam())), dove, base,
                                        QString::number(estremi.first), QString::number(estremi.second)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    QFile via(base + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_TRUE(uscita.isEmpty()) << uscita.toStdString();
    }

    const QString cartella = base + s("/fatture");
    // Hidden and system files are counted too, so any extra file left in the folder would raise
    // the count above 120.
    const QStringList nomi = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(nomi.size(), 2 * kPerArchivio) << nomi.join(QLatin1Char(' ')).toStdString();
    QSet<QString> presi;
    // Names are collected across both archives in presi, so a name claimed by both fails the first
    // check below.
    for (db::Database *a : {&dbA, &archivio->db()}) {
        bound::Rows r(
            *a, s("SELECT D.MOVIM_NUM, O.PROGRESSIVO_INVIO, C.LINK_DOCUMENTO FROM (TB_DOCUMENTI D INNER "
                  "JOIN TB_DOCUMENTI_ORDINI O ON O.COD_DOCUMENTO = D.CODICE) INNER JOIN "
                  "TB_DOCUMENTI_COLLEGATI C ON C.COD_DOCUMENTO = D.CODICE"));
        int righe = 0, piuAlto = 0;
        while (r.next()) {
            ++righe;
            // The document number is trimmed before it is looked for in <Numero>.
            const QString numero = r.text(0).trimmed(), link = r.text(2);
            const int progressivo = r.integer(1);
            piuAlto = std::max(piuAlto, progressivo);
            const QString nome = QFileInfo(link).fileName();
            EXPECT_FALSE(presi.contains(nome)) << nome.toStdString();
            presi.insert(nome);
            EXPECT_EQ(nome, fatturapa::nomeFilePA(s("01234560157"), progressivo));
            // The file under the name is this archive's own: its document and its progressive.
            QFile f(link);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << link.toStdString();
            const QString testo = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(testo.contains(s("<Numero>%1</Numero>").arg(numero))) << nome.toStdString();
            // The progressive appears padded to five digits, e.g. 7 as <ProgressivoInvio>00007.
            EXPECT_TRUE(testo.contains(
                s("<ProgressivoInvio>%1").arg(QString::number(progressivo).rightJustified(5, u'0'))))
                << nome.toStdString();
        }
        EXPECT_EQ(righe, kPerArchivio);
        // Each archive's counter must stand at the highest progressive that archive recorded.
        EXPECT_EQ(bound::scalar(*a, s("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = "
                                      "'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO'"))
                      .toInt(),
                  piuAlto);
    }
    EXPECT_EQ(presi.size(), 2 * kPerArchivio);
    if (sdi::disponibile()) {
        QStringList file;
        for (const QString &n : nomi)
            file << QDir(cartella).filePath(n);
        // Each file checked must come back with an empty error list.
        for (const auto &[f, e] : sdi::errori(file).asKeyValueRange())
            EXPECT_EQ(e, QStringList()) << f.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, ConcorrenzaFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

// Registers esporta under "--esporta", the flag the tests pass to startHelper to run this program
// again as a workstation.
const testmain::HelperProcess kEsporta("--esporta", esporta);
