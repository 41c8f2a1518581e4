// The general check while another workstation saves: the check commits title by title, so a
// reservation saved by another process in the middle of the check goes through at once instead
// of waiting for the whole check. The test program runs itself as the other workstation
// (--helper).

#include "reservations/engine.h"
#include "reservations/general_check.h"
#include "supply_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <cstdio>

namespace
{

using fixture::s;

constexpr int kFornitore = 900;

db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    // Short: a check that held the archive would make the save fail instead of waiting.
    return testdb::connectionParams(backend, luogo, 5);
}

// The other workstation. Arguments: --helper, backend, location, folder, pupil, title: saves
// one reservation of the pupil for the title in a transaction of its own.
int aiutante(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database &d =
            db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri(backend, args.value(3)));
        Registry::setCurrentUserFile(cartella + s("/registry_banco.ini"));
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = fixture::tipoDatabase(backend);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        db::Transaction tx(d);
        NUOVA_PRENOTAZIONE p;
        p.CLIENTE = args.value(5).toInt();
        p.LIBRO = args.value(6).toInt();
        p.COD_DITTA = 1;
        INSERISCI_PRENOTAZIONE(d, p);
        tx.commit();
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::printf("SALVATA\n");
    return 0;
}

class VerificaConcorrente : public fixture::ArchivioFornitura
{
};

TEST_P(VerificaConcorrente, UnaPrenotazioneSiSalvaMentreLaVerificaGira)
{
    anagrafica(kFornitore, "F");
    associa(5, kFornitore);
    for (int c = 1; c <= 8; ++c)
        alunno(c, QString::number(c));
    for (int l = 1; l <= 20; ++l) {
        titolo(l);
        carico(100 + l, kFornitore, l, 2);
        for (int c = 1; c <= 4; ++c)
            prenota({.cliente = c, .libro = l, .stato = c == 4 ? 1 : 0});
    }

    // Halfway through the stock correction another workstation books title 3 (done) and title
    // 15 (still to do) for a new pupil, and waits for nothing but its own statements.
    QStringList uscite;
    int codici = 0;
    bool avviato = false;
    OSSERVATORE_VERIFICA o;
    o.barra = [&](int valore, int massimo) {
        if (avviato || massimo != 20 || valore != 5)
            return;
        avviato = true;
        for (int libro : {3, 15}) {
            const auto p =
                testmain::startHelper({s("--helper"), QString::number(int(GetParam())),
                                       m_archivio->location(), m_dir, s("8"), QString::number(libro)});
            EXPECT_TRUE(p->waitForFinished(60000));
            uscite << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            codici += p->exitCode();
        }
    };
    BACCHETTA_MAGICA(d(), 0, o);
    ASSERT_TRUE(avviato);
    EXPECT_EQ(uscite, (QStringList{s("SALVATA"), s("SALVATA")}));
    EXPECT_EQ(codici, 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 8")), 2);
    // The check went on to the end: the copies given title by title, the new pupil included.
    for (int l = 1; l <= 20; ++l)
        EXPECT_LE(CALCOLA_QTA_DA_RITIRARE(d(), l), 2) << l;
    EXPECT_EQ(campo(8, 15, "STATO").toInt(), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE STATO = 2")), 40);
}

INSTANTIATE_TEST_SUITE_P(Backend, VerificaConcorrente, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kAiutante("--helper", aiutante);
