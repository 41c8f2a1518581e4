// The automatic orders on a September archive built here (2,000 titles of 40 publishers, 20
// suppliers, 12,500 pupils, 50,000 waiting reservations beside held and handed-over ones, a
// year of loads), on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set
// (scripts/bench), on the test MariaDB server: the generation for all suppliers timed alone and
// after the general check that precedes it, beside the floor of the need read by one plain
// aggregate query and beside the same work done set-based (the "work floor": the pause copied,
// the duplicate pairs, the need, held copies and each title's stock computed and stored); then the
// orders' writing beside its set-based floor (a header a supplier, the lines and the reservations
// one statement each). The floors run in transactions rolled back; the archive is rebuilt before
// each timed run. The general check is also printed alone, with the statements it runs.

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "reservations/auto_order.h"
#include "reservations/engine.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace
{

using namespace banco;

constexpr int kTitoli = 2000;
constexpr int kAlunni = 12500;
constexpr int kMarche = 40;
constexpr int kFornitori = 20;
constexpr int kPrimoFornitore = 30001;
const QDate kOggi(2024, 9, 20);

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

void riempi()
{
    db::Database &d = archivio();
    d.sql().transaction();
    Inserimento anag(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
                       "FLAG_PAUSA_ORDINI) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kAlunni; ++i)
        anag({i, s("C"), QString::number(i), s("Alunno %1").arg(i), s("Cognome%1").arg(i), s("Nome"),
              i % 97 == 0 ? 1 : 0});
    for (int f = 0; f < kFornitori; ++f)
        anag({kPrimoFornitore + f, s("F"), QVariant(), s("Fornitore %1").arg(f), QVariant(), QVariant(), 0});
    Inserimento marca(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (?, ?)"));
    Inserimento associa(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (?, ?, 1)"));
    for (int m = 1; m <= kMarche; ++m) {
        marca({m, s("Editore %1").arg(m)});
        associa({m, kPrimoFornitore + m % kFornitori});
    }
    Inserimento art(
        s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, LINEA, QTA, PREZZO, PREZZO_ACQ, COD_IVA, "
          "MARCA, CODBAR_UNITARIO) VALUES (?, ?, 'Autore', 0, 20, 12.5, 4, ?, ?)"));
    for (int t = 1; t <= kTitoli; ++t)
        art({t, s("Libro %1").arg(t), t % kMarche + 1, s("978%1").arg(t, 10, 10, QLatin1Char('0'))});
    Inserimento pren(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, QTA, "
          "QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, FLAG_PAUSA_ORDINI, "
          "FLAG_COLIBRI, FLAG_01, STATO_STAMPA) VALUES (?, ?, 0, 0, 1, ?, 1, ?, ?, 0, 0, 0, 0, ?, 0, 0, 0)"));
    // Six titles a pupil: four waiting (50,000), one held, one handed over.
    for (int a = 1; a <= kAlunni; ++a)
        for (int k = 0; k < 6; ++k) {
            const int libro = (a * 37 + k * 331) % kTitoli + 1;
            const int stato = k < 4 ? 0 : (k == 4 ? 2 : 3);
            pren({a, libro, bound::day(QDate(2024, 6, 1).addDays((a + k) % 100)), stato == 3 ? 1 : 0, stato,
                  a % 97 == 0 ? 1 : 0});
        }
    // A year of loads: the stock covers part of the need.
    Inserimento doc(
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
          "RESA, QUADRATURA, STATO_STAMPA) VALUES (?, 3, ?, 1, ?, ?, 0, 0, 0)"));
    Inserimento mov(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, TIPO, QTA, STATO, "
                      "ORDINE_1, ORDINE_2, FLAG_01) VALUES (?, ?, 'Libro', 'C', ?, 0, 0, ?, 0)"));
    for (int g = 0; g < 200; ++g) {
        doc({g + 1, kPrimoFornitore + g % kFornitori, QString::number(g + 1),
             bound::day(QDate(2024, 1, 1).addDays(g))});
        for (int l = 0; l < 20; ++l)
            mov({g + 1, (g * 20 + l) * 7 % kTitoli + 1, 1 + l % 4, l + 1});
    }
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    d.invalidateStructure();
}

double floorBisogno()
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(archivio().sql());
    q.setForwardOnly(true);
    q.exec(s("SELECT P.LIBRO, MIN(A.MARCA), MIN(A.QTA), SUM(P.QTA - P.QTA_RIT) FROM TB_ARTICOLO A INNER JOIN "
             "TB_PRENOTAZIONI P ON A.CODICE = P.LIBRO WHERE P.STATO = 0 GROUP BY P.LIBRO"));
    int n = 0;
    while (q.next())
        ++n;
    if (n == 0)
        qFatal("no need");
    return t.nsecsElapsed() / 1e6;
}

// The generation's work set-based: the pause copied from the pupils, the duplicate pairs, the
// need, the held copies, each title's loads and sales and copies handed over, the stock stored.
double floorGenerazione()
{
    const QString giacenza =
        s("COALESCE((SELECT SUM(CASE WHEN M.TIPO = 'C' THEN M.QTA WHEN M.TIPO = 'S' THEN -M.QTA ELSE 0 END) "
          "FROM TB_MOVIMENTO M WHERE M.COD_ARTICOLO = TB_ARTICOLO.CODICE), 0) - COALESCE((SELECT SUM(P.QTA) "
          "FROM TB_PRENOTAZIONI P WHERE P.LIBRO = TB_ARTICOLO.CODICE AND P.STATO = 3), 0)");
    return inProva({
        {s("UPDATE TB_PRENOTAZIONI SET FLAG_PAUSA_ORDINI = COALESCE((SELECT A.FLAG_PAUSA_ORDINI FROM "
           "TB_ANAGRAFICA A WHERE A.CODICE = TB_PRENOTAZIONI.CLIENTE), 0)"),
         {}},
        {s("SELECT LIBRO, CLIENTE, COUNT(*) FROM TB_PRENOTAZIONI GROUP BY LIBRO, CLIENTE HAVING COUNT(*) > "
           "1"),
         {}},
        {s("SELECT P.LIBRO, MIN(A.MARCA), MIN(A.QTA), SUM(P.QTA - P.QTA_RIT) FROM TB_ARTICOLO A INNER JOIN "
           "TB_PRENOTAZIONI P ON A.CODICE = P.LIBRO WHERE P.STATO = 0 GROUP BY P.LIBRO"),
         {}},
        {s("SELECT LIBRO, SUM(QTA) FROM TB_PRENOTAZIONI WHERE STATO = 2 GROUP BY LIBRO"), {}},
        {s("UPDATE TB_ARTICOLO SET QTA = ") + giacenza +
             s(" WHERE CODICE IN (SELECT LIBRO FROM TB_PRENOTAZIONI WHERE STATO = 0)"),
         {}},
    });
}

// The orders' writing set-based: a header a supplier, every line in one statement, the waiting
// reservations of the ordered titles set ordered in one more.
double floorScrittura()
{
    QList<std::pair<QString, QVariantList>> istruzioni;
    for (int f = 0; f < kFornitori; ++f)
        istruzioni.append({s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, "
                             "MOVIM_DATA) VALUES (?, 10, ?, 1, ?, ?)"),
                           {900000 + f, kPrimoFornitore + f, QString::number(f + 1), bound::day(kOggi)}});
    istruzioni.append({s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, QTA, TIPO, "
                         "ORDINE_2, PREZZO, IVA, COD_MONETA, PEZZO) SELECT 900000 + P.LIBRO % 20, P.LIBRO, "
                         "MIN(A.DESCRIZIONE), SUM(P.QTA), 'O', P.LIBRO, MIN(A.PREZZO), 4, 1, 'Pz.' FROM "
                         "TB_PRENOTAZIONI P INNER JOIN TB_ARTICOLO A ON A.CODICE = P.LIBRO WHERE P.STATO = 0 "
                         "GROUP BY P.LIBRO"),
                       {}});
    istruzioni.append(
        {s("UPDATE TB_PRENOTAZIONI SET STATO = 1, QTA_INORDINE = 1, COD_ORDINE = 900000 + LIBRO % "
           "20, DATA_ORIDINATO = ? WHERE STATO = 0"),
         {bound::day(kOggi)}});
    return inProva(istruzioni);
}

struct Risultato {
    double generazione = 0, conVerifica = 0, floor = 0, floorLavoro = 0, scrittura = 0, floorScrittura = 0;
    double verifica = 0; // the general check alone, within conVerifica
    int righe = 0, ordini = 0, istruzioniVerifica = 0;
};

int istruzioni = 0; // statements run, counted by the database's hook

Risultato esegui(db::Backend backend)
{
    Risultato r;
    for (int giro = 0; giro < 2; ++giro) {
        QTemporaryDir dir;
        const QString database = apriArchivio(backend, dir, s("ordini.db"), s("zbo_"), kOggi);
        riempi();
        r.floor = floorBisogno();
        if (giro == 0)
            r.floorLavoro = floorGenerazione();
        QElapsedTimer t;
        t.start();
        if (giro == 1) {
            const int prima = istruzioni;
            PREPARA_GENERAZIONE_ORDINI(archivio(), 0);
            r.verifica = t.nsecsElapsed() / 1e6;
            r.istruzioniVerifica = istruzioni - prima;
        }
        QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(archivio(), 0, true);
        const double ms = t.nsecsElapsed() / 1e6;
        (giro == 0 ? r.generazione : r.conVerifica) = ms;
        r.righe = int(righe.size());
        if (giro == 0) {
            r.floorScrittura = floorScrittura();
            t.restart();
            r.ordini = int(SALVA_ORDINI_AUTOMATICI(archivio(), righe).size());
            r.scrittura = t.nsecsElapsed() / 1e6;
        }
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        if (!database.isEmpty())
            adminServer(s("DROP DATABASE IF EXISTS ") + database);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    db::Database::setStatementHook([](db::Database &, const QString &) { ++istruzioni; });
    std::vector<std::pair<QString, db::Backend>> backend{{s("SQLite"), db::Backend::SQLite}};
    if (!qEnvironmentVariableIsEmpty("ZUP_TEST_MYSQL_HOST"))
        backend.emplace_back(s("MariaDB"), db::Backend::MariaDB);
    std::printf("%-8s %8s %14s %16s %10s %8s %14s %8s %9s %10s %12s %8s\n", "backend", "titles",
                "generation ms", "with check ms", "floor ms", "ratio", "work floor ms", "ratio", "orders",
                "writing ms", "floor ms", "ratio");
    for (const auto &[nome, b] : backend) {
        const Risultato r = esegui(b);
        std::printf("%-8s %8d %14.1f %16.1f %10.2f %7.0fx %14.2f %7.1fx %9d %10.1f %12.2f %7.1fx\n",
                    qPrintable(nome), r.righe, r.generazione, r.conVerifica, r.floor,
                    r.floor > 0 ? r.generazione / r.floor : 0, r.floorLavoro,
                    r.floorLavoro > 0 ? r.generazione / r.floorLavoro : 0, r.ordini, r.scrittura,
                    r.floorScrittura, r.floorScrittura > 0 ? r.scrittura / r.floorScrittura : 0);
        std::printf("%-8s general check alone: %.1f ms, %d statements\n", qPrintable(nome), r.verifica,
                    r.istruzioniVerifica);
        std::fflush(stdout);
    }
    return 0;
}
