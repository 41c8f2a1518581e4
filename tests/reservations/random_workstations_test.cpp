// Two workstations, each a process of its own, run random sequences of the engine's saves on one
// small archive: pupils' bookings, hand-overs and take-outs through the reservation card,
// automatic orders, goods receipts of part of what was ordered, reassignments and automatic
// returns. A step refused because the other workstation held a lock or changed what the step
// read is allowed; any other error is not. When both have ended the engine's invariants must
// hold. Each workstation draws from a fixed rng start value (ZUP_RNG_POSTAZIONI="a,b" runs
// others), printed with any failure.

#include "reservations/auto_order.h"
#include "reservations/auto_return.h"
#include "reservations/engine.h"
#include "reservations/goods_receipt.h"
#include "reservations/replanning.h"
#include "reservations/reservation_card.h"
#include "supply_fixture.h"

#include "core/records/loaders_articles.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <random>

namespace
{

using fixture::s;

constexpr int kClasse = 10;
constexpr int kAlunni = 6;
constexpr int kPassi = 50;
const int kTitoli[] = {7, 8, 9};
const int kFornitori[] = {900, 901};
const QDate kOggi(2024, 9, 20);

enum Operazione { Scheda, Ordini, Ricevimento, Riassegnazione, Resa, kOperazioni };
const char *const kNomi[] = {"scheda", "ordini", "ricevimento", "riassegnazione", "resa"};

// The pupils with a reservation of the title in one of the states, by code.
QList<int> alunniInStato(db::Database &d, int libro, const QString &stati)
{
    bound::Rows r(d,
                  s("SELECT CLIENTE FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO IN (%1) ORDER BY CLIENTE")
                      .arg(stati),
                  {libro});
    QList<int> out;
    while (r.next())
        out << r.integer(0);
    return out;
}

// One step: the operation drawn and what it does with further draws.
void passo(db::Database &d, Operazione op, std::mt19937 &rng)
{
    const auto caso = [&](int n) { return int(rng() % unsigned(n)); };
    switch (op) {
    case Scheda: {
        SchedaPrenotazione sc;
        sc.ALUNNO = 1 + caso(kAlunni);
        sc.NUOVA = !ALUNNO_HA_PRENOTAZIONI(d, sc.ALUNNO);
        sc.CLASSE = kClasse;
        sc.APRI(d, false);
        const int libro = kTitoli[caso(3)];
        const int riga = sc.righeDelLibro(libro).value(0, -1);
        switch (caso(4)) {
        case 0:
            if (riga >= 0 && !sc.righe[riga].prenotata())
                sc.prenota(riga);
            break;
        case 1:
            sc.prenotaAdottati();
            break;
        case 2:
            sc.consegnaTutti();
            break;
        default:
            if (riga >= 0 && sc.righe[riga].prenotata() && sc.righe[riga].STATO != QLatin1String("TR"))
                sc.togli(riga);
            break;
        }
        sc.SALVA(d);
        return;
    }
    case Ordini: {
        PREPARA_GENERAZIONE_ORDINI(d, 0);
        QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d, 0, true);
        SALVA_ORDINI_AUTOMATICI(d, righe);
        return;
    }
    case Ricevimento: {
        EvasioneOrdini e(d);
        for (int n = 1 + caso(3); n > 0; --n)
            e.scansione(s("9780000000%1").arg(kTitoli[caso(3)], 3, 10, QLatin1Char('0')), 1 + caso(2));
        e.salvaCarico(caso(2) == 0);
        return;
    }
    case Riassegnazione: {
        const int libro = kTitoli[caso(3)];
        const QList<int> cedenti = alunniInStato(d, libro, s("2"));
        const QList<int> riceventi = alunniInStato(d, libro, s("0, 1"));
        if (!cedenti.isEmpty() && !riceventi.isEmpty())
            RIASSEGNA_COPIA_ARRIVATA(d, riceventi[caso(int(riceventi.size()))],
                                     cedenti[caso(int(cedenti.size()))], libro);
        return;
    }
    case Resa: {
        const int fornitore = kFornitori[caso(2)];
        SALVA_RESA(d, fornitore, CALCOLA_RESA(d, fornitore));
        return;
    }
    default:
        return;
    }
}

// The workstation. Arguments: --postazione, backend, location, folder, name, rng start value,
// steps. Prints one line a step: "S <operation>" stored, "R <operation> <message>" refused by a
// lock or a change of the other workstation, "F <operation> <message>" failed otherwise.
int postazione(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    const QString nome = args.value(5);
    std::mt19937 rng(args.value(6).toUInt());
    const int passi = args.value(7).toInt();
    int fallite = 0;
    try {
        db::Database &d = db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                                             testdb::connectionParams(backend, args.value(3), 30));
        const QString propria = cartella + QLatin1Char('/') + nome;
        QDir().mkpath(propria);
        Registry::setCurrentUserFile(propria + s("/registry.ini"));
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.ANNO_CORRENTE = kOggi.year();
        IMPOSTAZIONI.SENTIERO_LOG = propria + QLatin1Char('/');
        IMPOSTAZIONI.DIR_TRASFERIMENTO = propria;
        IMPOSTAZIONI.TIPO_DATABASE = fixture::tipoDatabase(backend);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        testservizi::FERMA_OROLOGIO(kOggi);

        QElapsedTimer attesa;
        attesa.start();
        while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
            QThread::msleep(5);

        for (int n = 0; n < passi; ++n) {
            // The card twice as often as the others.
            const int estratto = int(rng() % unsigned(kOperazioni + 1));
            const auto op = estratto == kOperazioni ? Scheda : Operazione(estratto);
            const char *nomeOp = kNomi[op];
            try {
                passo(d, op, rng);
                std::printf("S %s\n", nomeOp);
            } catch (const db::DbError &e) {
                const bool ammesso = (e.isBusy() || e.isConflict()) && !d.inTransaction();
                fallite += ammesso ? 0 : 1;
                std::printf("%s %s %s\n", ammesso ? "R" : "F", nomeOp, e.message().toUtf8().constData());
            }
            std::fflush(stdout);
        }
    } catch (const db::DbError &e) {
        std::printf("F apertura %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return fallite == 0 ? 0 : 1;
}

class DuePostazioniACaso : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        for (const char *t : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "TB_USATO"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        testservizi::FERMA_OROLOGIO(kOggi);
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, TIPO) VALUES (1, 'Volta', "
                 "'Milano', 'MI', 'Liceo')"));
        esegui(
            s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (?, 1, 1, 'A', 1)"),
            {kClasse});
        anagrafica(900, "F");
        anagrafica(901, "F");
        associa(5, 900);
        associa(6, 901);
        // Titles 7 and 8 from the first supplier, 9 from the second, all on the class list.
        int codice = 100;
        for (int libro : kTitoli) {
            titolo(libro, 10, libro == 9 ? 6 : 5);
            esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, 0, 0)"),
                   {codice++, kClasse, libro});
        }
        for (int alunno = 1; alunno <= kAlunni; ++alunno)
            this->alunno(alunno, s("%1").arg(alunno, 3, 10, QLatin1Char('0')));
        // Copies in stock at the start: two of the first title, one of the third.
        carico(500, 900, 7, 2);
        carico(501, 901, 9, 1);
        esegui(s("UPDATE TB_ARTICOLO SET QTA = 2 WHERE CODICE = 7"));
        esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 9"));
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }

    // The rng start values: fixed, or the two of ZUP_RNG_POSTAZIONI.
    static std::pair<unsigned, unsigned> avvii()
    {
        const QStringList v = qEnvironmentVariable("ZUP_RNG_POSTAZIONI").split(QLatin1Char(','));
        if (v.size() == 2)
            return {v[0].toUInt(), v[1].toUInt()};
        return {20240920u, 20240921u};
    }
};

TEST_P(DuePostazioniACaso, DopoSequenzeDiSalvataggiValgonoGliInvariantiDelMotore)
{
    const auto [avvioA, avvioB] = avvii();
    SCOPED_TRACE(s("avvii rng %1,%2 (ZUP_RNG_POSTAZIONI)").arg(avvioA).arg(avvioB).toStdString());
    QFile::remove(m_dir + s("/via"));
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const auto &[nome, avvio] : {std::pair{"A", avvioA}, std::pair{"B", avvioB}}) {
        auto p = testmain::startHelper({s("--postazione"), QString::number(int(GetParam())),
                                        m_archivio->location(), m_dir, s(nome), QString::number(avvio),
                                        QString::number(kPassi)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    QThread::msleep(300);
    QFile via(m_dir + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();

    QMap<QString, int> esiti; // "S scheda", "R ricevimento", ...
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        for (const QString &riga : uscita.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ++esiti[riga.section(QLatin1Char(' '), 0, 1)];
    }
    int passi = 0, salvati = 0;
    QStringList conto;
    for (auto it = esiti.cbegin(); it != esiti.cend(); ++it) {
        passi += it.value();
        salvati += it.key().startsWith(QLatin1Char('S')) ? it.value() : 0;
        conto << s("%1:%2").arg(it.key()).arg(it.value());
    }
    bound::Rows stati(d(), s("SELECT STATO, COUNT(*) FROM TB_PRENOTAZIONI GROUP BY STATO ORDER BY STATO"));
    while (stati.next())
        conto << s("stato %1:%2").arg(stati.integer(0)).arg(stati.integer(1));
    bound::Rows documenti(d(), s("SELECT COD_TIPO, RESA, COUNT(*) FROM TB_DOCUMENTI GROUP BY COD_TIPO, RESA "
                                 "ORDER BY COD_TIPO, RESA"));
    while (documenti.next())
        conto << s("tipo %1%2:%3")
                     .arg(documenti.integer(0))
                     .arg(documenti.integer(1) ? s(" resa") : QString())
                     .arg(documenti.integer(2));
    std::printf("[ postazioni ] %s: %d passi, %d salvati; %s\n",
                testdb::backendName(GetParam()).toUtf8().constData(), passi, salvati,
                conto.join(s(", ")).toUtf8().constData());
    EXPECT_EQ(passi, 2 * kPassi);
    EXPECT_GT(salvati, kPassi);

    for (int libro : kTitoli) {
        SCOPED_TRACE(s("titolo %1").arg(libro).toStdString());
        // One reservation a pupil and title.
        EXPECT_EQ(valore(s("SELECT COUNT(*) - COUNT(DISTINCT CLIENTE) FROM TB_PRENOTAZIONI WHERE LIBRO = ?"),
                         {libro})
                      .toInt(),
                  0);
        // The stock recomputed from the movements, as the engine does.
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(libro, false, a);
        a.CODICE = libro;
        const double memorizzata =
            valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble();
        const double giacenza = AGGIORNA_GIACENZA_ARTICOLO(d(), a, QString(), memorizzata);
        const double entrate =
            valore(s("SELECT COALESCE(SUM(QTA), 0) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ? AND "
                     "TIPO = 'C'"),
                   {libro})
                .toDouble();
        const double uscite =
            valore(s("SELECT COALESCE(SUM(QTA), 0) FROM TB_MOVIMENTO WHERE COD_ARTICOLO = ? AND "
                     "TIPO = 'S'"),
                   {libro})
                .toDouble();
        const double consegnate =
            valore(s("SELECT COALESCE(SUM(QTA), 0) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 3"),
                   {libro})
                .toDouble();
        const double tenute = valore(s("SELECT COALESCE(SUM(QTA - QTA_RIT), 0) FROM TB_PRENOTAZIONI WHERE "
                                       "LIBRO = ? AND STATO = 2"),
                                     {libro})
                                  .toDouble();
        const QString cifre = s("entrate %1, rese %2, consegnate %3, tenute %4, giacenza %5")
                                  .arg(entrate)
                                  .arg(uscite)
                                  .arg(consegnate)
                                  .arg(tenute)
                                  .arg(giacenza);
        // No copy handed over or returned that never came in, none held for two pupils.
        EXPECT_GE(entrate - uscite - consegnate, 0) << cifre.toStdString();
        EXPECT_DOUBLE_EQ(giacenza, entrate - uscite - consegnate) << cifre.toStdString();
        // Every save kept the stored stock in step, before any recompute.
        EXPECT_DOUBLE_EQ(memorizzata, giacenza) << cifre.toStdString();
        EXPECT_DOUBLE_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro}).toDouble(),
                         giacenza);
        EXPECT_LE(tenute, giacenza) << cifre.toStdString();
    }
    // A reservation on order names a supplier order that has a line of its title.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI P WHERE STATO = 1 AND NOT EXISTS (SELECT 1 FROM "
                 "TB_DOCUMENTI D INNER JOIN TB_MOVIMENTO M ON M.COD_DOCUMENTO = D.CODICE WHERE D.CODICE = "
                 "P.COD_ORDINE AND D.COD_TIPO = 10 AND M.COD_ARTICOLO = P.LIBRO)"))
            .toInt(),
        0);
    // Every order, receipt and return was stored whole: none without lines, none numbered twice.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI D WHERE NOT EXISTS (SELECT 1 FROM TB_MOVIMENTO M "
                       "WHERE M.COD_DOCUMENTO = D.CODICE)"))
                  .toInt(),
              0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) - COUNT(DISTINCT MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO = 10"))
                  .toInt(),
              0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) - COUNT(DISTINCT MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO = 3 AND "
                       "RESA <> 0"))
                  .toInt(),
              0);
}

// An automatic return and a booking of the same title: the copies returned are out of stock for
// a booking saved after the return, and a return listed before a booking that took one of its
// copies is refused whole.
TEST_P(DuePostazioniACaso, LaResaNonRendeCopieTenuteNeLasciaTenereCopieRese)
{
    const auto prenotaSette = [&](int alunno) {
        SchedaPrenotazione sc;
        sc.ALUNNO = alunno;
        sc.NUOVA = true;
        sc.CLASSE = kClasse;
        sc.APRI(d(), false);
        sc.prenota(sc.righeDelLibro(7).value(0));
        sc.SALVA(d());
    };
    const auto giacenza = [&] {
        return valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble();
    };
    QVector<RIGA_RESA> resa = CALCOLA_RESA(d(), 900);
    ASSERT_EQ(resa.size(), 1);
    EXPECT_DOUBLE_EQ(resa[0].QTA, 2);

    // Listed 2 free copies; then pupil 1 books and holds one.
    prenotaSette(1);
    ASSERT_EQ(stati(7), s("1=2"));
    try {
        SALVA_RESA(d(), 900, resa);
        ADD_FAILURE() << "resa salvata con una copia tenuta";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
        EXPECT_EQ(e.message(), db::conflictMessage());
    }
    EXPECT_FALSE(d().inTransaction());
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE RESA <> 0")).toInt(), 0);
    EXPECT_DOUBLE_EQ(giacenza(), 2);

    // Listed again: the one copy nobody waits for goes back, and the stored stock follows.
    resa = CALCOLA_RESA(d(), 900);
    ASSERT_EQ(resa.size(), 1);
    EXPECT_DOUBLE_EQ(resa[0].QTA, 1);
    ASSERT_GT(SALVA_RESA(d(), 900, resa), 0);
    EXPECT_DOUBLE_EQ(giacenza(), 1);
    prenotaSette(2);
    EXPECT_EQ(stati(7), s("1=2 2=0"));
}

INSTANTIATE_TEST_SUITE_P(Backend, DuePostazioniACaso, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kPostazione("--postazione", postazione);
