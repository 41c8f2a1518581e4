// Two workstations write electronic invoices at once: every file gets its own send progressive
// and its own name (the test program runs itself as the two workstations, --esporta).

#include "output/einvoice_fixture.h"
#include "support/test_main.h"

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
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                           testdb::connectionParams(backend, args.value(3), 60));
        Registry::setCurrentUserFile(cartella +
                                     s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        IMPOSTAZIONI.PA_DOCUMENTI = cartella + s("/fatture");
        FORMATO_IMPORTI = s("#,##0.00");
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        QElapsedTimer attesa;
        attesa.start();
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);
        for (int doc = args.value(5).toInt(); doc <= args.value(6).toInt(); ++doc) {
            QString percorso;
            const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(doc, percorso);
            if (!e.generata)
                std::printf("ERRORE %d %s\n", doc, e.errore.toUtf8().constData());
        }
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

class ConcorrenzaFE : public ArchivioFE
{
};

TEST_P(ConcorrenzaFE, TwoWorkstationsExportingAtOnceGetDistinctProgressives)
{
    int primo = 0, ultimo = 0;
    {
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
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_TRUE(uscita.isEmpty()) << uscita.toStdString();
    }
    EXPECT_EQ(numero(s("SELECT COUNT(DISTINCT PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI")), 200);
    EXPECT_EQ(numero(s("SELECT MAX(PROGRESSIVO_INVIO) FROM TB_DOCUMENTI_ORDINI")), 200);
    EXPECT_EQ(numero(s("SELECT COUNT(DISTINCT LINK_DOCUMENTO) FROM TB_DOCUMENTI_COLLEGATI")), 200);
    EXPECT_EQ(QDir(base + s("/fatture")).entryList({s("*.xml")}, QDir::Files).size(), 200);
}

INSTANTIATE_TEST_SUITE_P(Backend, ConcorrenzaFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kEsporta("--esporta", esporta);
