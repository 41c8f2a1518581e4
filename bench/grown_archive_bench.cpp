// Fixed-size jobs on a small and on a grown archive, each beside its floor (the indexed plain SQL
// the job needs at minimum, run with QSqlQuery in the same process), on an upgraded SQLite file
// and, when the ZUP_TEST_MYSQL_* variables are set (scripts/bench), on the test MariaDB server.
//
// Both archives hold the same current year (2025): 2,000 invoices of 10 lines, each with its
// account card and a payment, and one school's 100 classes with their adoption lists. The grown
// one adds nine older years (ZUP_BENCH_DOCUMENTI invoices in all, 100,000 by default: 1 million
// lines and 100,000 cards, older cards numbered up to 11,000 a year) and 36,000 classes of other
// schools with 360,000 list rows. The jobs:
//  - the next invoice number (the numbering routine an invoice save calls), and beside it the
//    statement it ran before (the year compared as Format(MOVIM_DATA,"yyyy"));
//  - the next account-card protocol of the customers' series;
//  - a card's payments register opened;
//  - the sections of a school that adopt a title (once per row of a reservation card);
//  - the schema upgrade of every start on an archive already up to date (floor: the same on the
//    small archive);
//  - not of fixed size: every invoice listed through the bound reads (floor: QSqlQuery).
// ZUP_BENCH_LAVORI, when set, names the jobs to run (a text holding their names).
// p50 of each job and floor, their ratio and the growth (grown p50 over small p50) are printed.

#include "accounts/payments_register.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"
#include "platform/db/statement.h"
#include "reservations/replanning.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <map>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

constexpr int kAnno = 2025;
constexpr int kDocumentiAnno = 2000;
constexpr int kRigheDocumento = 10;
constexpr int kClassiScuola = 100;
constexpr int kClassiAltre = 36000;
constexpr int kTitoliClasse = 10;

int documentiGrande()
{
    const int n = qEnvironmentVariableIntValue("ZUP_BENCH_DOCUMENTI");
    return n > kDocumentiAnno ? n : 100000;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void sql(const QString &testo, const QVariantList &valori = {})
{
    QSqlQuery q(banco::archivio().sql());
    if (!q.prepare(testo))
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(testo));
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori[i]);
    if (!q.exec())
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(testo));
}

// The day `giorni` after `da` as the backend computes it (a date-time of the stored form).
QString giorno(bool sqlite, const char *da, const QString &giorni)
{
    return sqlite ? s("datetime('%1', '+' || (%2) || ' days')").arg(s(da), giorni)
                  : s("DATE_ADD('%1', INTERVAL (%2) DAY)").arg(s(da), giorni);
}

// Documents 0..documenti-1: the first kDocumentiAnno of the current year, the others of the nine
// before it; lines, cards and payments for each; the adoption lists.
void riempi(bool sqlite, int documenti, int classiAltre)
{
    sql(s("CREATE TABLE BENCH_CIFRA (I INTEGER)"));
    for (int i = 0; i < 10; ++i)
        sql(s("INSERT INTO BENCH_CIFRA (I) VALUES (?)"), {i});
    sql(s("CREATE TABLE BENCH_N (I INTEGER PRIMARY KEY)"));
    sql(s("INSERT INTO BENCH_N (I) SELECT A.I + 10 * B.I + 100 * C.I + 1000 * D.I + 10000 * E.I + 100000 * "
          "F.I "
          "FROM BENCH_CIFRA A, BENCH_CIFRA B, BENCH_CIFRA C, BENCH_CIFRA D, BENCH_CIFRA E, BENCH_CIFRA F "
          "WHERE A.I + 10 * B.I + 100 * C.I + 1000 * D.I + 10000 * E.I + 100000 * F.I < ?"),
        {std::max(documenti, classiAltre + kClassiScuola)});
    const QString data =
        s("CASE WHEN N.I < %1 THEN %2 ELSE %3 END")
            .arg(kDocumentiAnno)
            .arg(giorno(sqlite, "2025-01-01", s("N.I % 365")), giorno(sqlite, "2016-01-01", s("N.I % 3288")));
    const QString numero = s("CASE WHEN N.I < %1 THEN N.I + 1 ELSE N.I % 11000 + 1 END").arg(kDocumentiAnno);
    sql(s("DELETE FROM TB_ANAGRAFICA"));
    sql(s(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) SELECT N.I + 1, 'C', 'Cliente' FROM BENCH_N N "
        "WHERE N.I < 1000"));
    banco::archivio().sql().transaction();
    sql(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA) "
          "SELECT N.I + 1, 1, N.I % 1000 + 1, 1, %1, %2 FROM BENCH_N N WHERE N.I < ?")
            .arg(sqlite ? s("CAST(%1 AS TEXT)").arg(numero) : s("CAST(%1 AS CHAR)").arg(numero), data),
        {documenti});
    sql(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, COD_MONETA, "
          "STATO, "
          "FLAG_01) SELECT D.CODICE, R.I + 1, 'Titolo', 10, 1, 1, 0, 0 FROM TB_DOCUMENTI D, BENCH_CIFRA R "
          "WHERE R.I < ?"),
        {kRigheDocumento});
    sql(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, COD_DITTA, "
          "PROTOCOLLO, DATA_MOVIMENTO) SELECT N.I + 1, N.I + 1, 1, N.I % 1000 + 1, 'C', 1, %1, %2 "
          "FROM BENCH_N N WHERE N.I < ?")
            .arg(numero, data),
        {documenti});
    sql(s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO, DATA_PAGAMENTO) "
          "SELECT CODICE, 'TB_SCHEDARIO', 100, DATA_MOVIMENTO FROM TB_SCHEDARIO"));
    // School 1's classes: year 1 to 5, course N.I % 4, section by the row; the other schools'
    // classes after them.
    sql(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) SELECT N.I + 1, CASE WHEN N.I "
          "< "
          "%1 THEN 1 ELSE 2 + N.I / 20 END, N.I % 5 + 1, CAST(N.I % 26 AS CHAR(2)), N.I / 5 % 4 FROM BENCH_N "
          "N "
          "WHERE N.I < ?")
            .arg(kClassiScuola),
        {kClassiScuola + classiAltre});
    sql(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) SELECT C.CODICE * 10 + R.I, C.CODICE, "
          "(C.CODICE + R.I) % 500 + 1, 0, 0 FROM SCUO_CLASSE C, BENCH_CIFRA R WHERE R.I < ?"),
        {kTitoliClasse});
    banco::archivio().sql().commit();
}

struct Lavoro {
    const char *nome;
    std::function<void()> lavoro, pavimento, prima;
};

struct Riga {
    double lavoro = 0, pavimento = 0, prima = 0;
};

std::map<std::pair<QString, QString>, Riga> risultati; // (backend, job) -> small archive

double p50(const std::function<void()> &f, int giri)
{
    std::vector<double> t;
    f(); // prepared and cached once
    for (int g = 0; g < giri; ++g) {
        QElapsedTimer c;
        c.start();
        f();
        t.push_back(ms(c));
    }
    return percentili(t).p50;
}

// The floor statements, printed once.
const char *const kPavimentoNumero = "SELECT MAX(MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO IN (1, 4, 5) "
                                     "AND MOVIM_DATA >= ? AND MOVIM_DATA < ?";
const char *const kPavimentoProtocollo =
    "SELECT MAX(PROTOCOLLO) FROM TB_SCHEDARIO WHERE CLI_FOR = 'C' AND COD_DITTA = 1 AND DATA_MOVIMENTO >= ?";
const char *const kPavimentoPagamenti =
    "SELECT * FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ? ORDER BY DATA_PAGAMENTO";
const char *const kPavimentoSezioni =
    "SELECT C.SEZIONE FROM SCUO_LISTALIBRI L INNER JOIN SCUO_CLASSE C ON C.CODICE = L.CLASSE WHERE L.LIBRO = "
    "? "
    "AND C.SCUOLA = ? AND C.CLASSE = ? AND C.MATERIA = ? AND L.A = 0 ORDER BY C.SEZIONE";

const char *const kElenco = "SELECT CODICE, MOVIM_DATA, MOVIM_NUM FROM TB_DOCUMENTI ORDER BY CODICE";

void piano(const char *testo, const QVariantList &valori)
{
    QSqlQuery q(banco::archivio().sql());
    q.setForwardOnly(true);
    q.prepare(s(testo));
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, db::bindableValue(banco::archivio().backend(), valori[i]));
    q.exec();
    const int colonne = q.record().count();
    while (q.next())
        for (int i = 0; i < colonne; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

void misura(Archivio &a, bool grande)
{
    const bool sqlite = a.backend == db::Backend::SQLite;
    a.database = apriArchivio(a.backend, a.dir, s("cresciuto.db"), s("zup_bench_grown_"));
    QElapsedTimer riempimento;
    riempimento.start();
    riempi(sqlite, grande ? documentiGrande() : kDocumentiAnno, grande ? kClassiAltre : 0);
    const double msRiempimento = ms(riempimento);
    IMPOSTAZIONI.ANNO_CORRENTE = kAnno;
    IMPOSTAZIONI.CODICEDITTA = 1;
    // The upgrade as the program's start runs it (the data sets' dialect 2 never upgrades).
    const auto avvio = [] {
        const int tipo = IMPOSTAZIONI.TIPO_DATABASE;
        IMPOSTAZIONI.TIPO_DATABASE = tipo == 2 ? 1 : tipo;
        AGGIORNA_STRUTTURA_DATABASE();
        IMPOSTAZIONI.TIPO_DATABASE = tipo;
    };
    // The start after the fill: the archive as the program finds it. The server's statistics
    // as a long-used archive has them (a bulk fill leaves them to a background task).
    avvio();
    if (!sqlite)
        for (const char *tabella : {"TB_ANAGRAFICA", "TB_DOCUMENTI", "TB_MOVIMENTO", "TB_SCHEDARIO",
                                    "TB_SCHEDARIO_PAGAMENTO", "SCUO_CLASSE", "SCUO_LISTALIBRI"})
            sql(s("ANALYZE TABLE ") + QLatin1String(tabella));
    const QVariant primo = bound::day(QDate(kAnno, 1, 1)), ultimo = bound::day(QDate(kAnno + 1, 1, 1));
    const int scheda = kDocumentiAnno / 2;
    contabilita::RegistroPagamenti registro;
    registro.SCHEDA_PAGAMENTI = scheda;
    const std::vector<Lavoro> lavori{
        {"invoice number",
         [] {
             if (CALCOLA_NUMERO_PROTOCOLLO(1, s("C"), QString(), false, false) != kDocumentiAnno + 1)
                 qFatal("numero sbagliato");
         },
         [&] {
             piano(kPavimentoNumero, {primo, ultimo});
         },
         [] {
             QueryTempo q;
             q->SQL << s("SELECT Max(IIf(TB_DOCUMENTI.MOVIM_NUM=\"\",0,Val(TB_DOCUMENTI.MOVIM_NUM)))+1 AS "
                         "VALORE ")
                    << s("FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = "
                         "TB_DOCUMENTI.COD_ANAG ")
                    << s("WHERE (TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C') ")
                    << s("AND (Format(TB_DOCUMENTI.MOVIM_DATA,\"yyyy\") = :ANNO) ");
             q->SetParam(s("ANNO"), QString::number(kAnno));
             OPEN_SQL(*q);
         }},
        {"card protocol",
         [] {
             if (CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"),
                                              s("CLI_FOR = 'C' AND COD_DITTA = 1")) != kDocumentiAnno + 1)
                 qFatal("protocollo sbagliato");
         },
         [&] { piano(kPavimentoProtocollo, {primo}); },
         {}},
        {"payments register",
         [&] {
             registro.APRI();
             if (registro.Q_PAGAMENTI.RecordCount() != 1)
                 qFatal("pagamenti sbagliati");
         },
         [&] { piano(kPavimentoPagamenti, {scheda}); },
         {}},
        {"adopting sections",
         [] {
             QString testo;
             ELENCA_SEZIONI_ADOZIONE(banco::archivio(), 7, 1, testo, 1, 2);
         },
         [] {
             piano(kPavimentoSezioni, {7, 1, 2, 1});
         },
         {}},
        {"start-up upgrade", avvio, {}, {}},
        // Not of fixed size: every invoice of the archive through the bound reads, beside the
        // same rows read with QSqlQuery.
        {"listing all",
         [] {
             bound::Rows r(banco::archivio(), s(kElenco));
             double somma = 0;
             while (r.next())
                 somma += r.integer(0) + r.date(1).day() + r.text(2).size();
             benchmark::DoNotOptimize(somma);
         },
         [] { piano(kElenco, {}); },
         {}},
    };
    std::printf("%-8s %s archive filled in %.1f s\n", qPrintable(a.nome), grande ? "grown" : "small",
                msRiempimento / 1000);
    const QString scelti = qEnvironmentVariable("ZUP_BENCH_LAVORI");
    for (const Lavoro &l : lavori) {
        if (!scelti.isEmpty() && !scelti.contains(QLatin1String(l.nome)))
            continue;
        const int giri = qstrcmp(l.nome, "start-up upgrade") == 0 ? 5 : 30;
        Riga r;
        r.lavoro = p50(l.lavoro, giri);
        r.pavimento = l.pavimento ? p50(l.pavimento, giri) : 0;
        r.prima = l.prima ? p50(l.prima, std::min(giri, 5)) : 0;
        Riga &piccolo = risultati[{a.nome, s(l.nome)}];
        if (!grande)
            piccolo = r;
        // The upgrade's floor is the upgrade on the small archive.
        const double pavimento = l.pavimento ? r.pavimento : piccolo.lavoro;
        std::printf("%-8s %-6s %-18s p50 %9.3f ms | floor p50 %9.3f ms | ratio %6.1fx", qPrintable(a.nome),
                    grande ? "grown" : "small", l.nome, r.lavoro, pavimento,
                    pavimento > 0 ? r.lavoro / pavimento : 0);
        if (grande)
            std::printf(" | growth %5.2fx", piccolo.lavoro > 0 ? r.lavoro / piccolo.lavoro : 0);
        if (l.prima)
            std::printf(" | before p50 %9.3f ms", r.prima);
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    std::printf("floors:\n  %s\n  %s\n  %s\n  %s\n", kPavimentoNumero, kPavimentoProtocollo,
                kPavimentoPagamenti, kPavimentoSezioni);
    for (const bool grande : {false, true})
        perOgniBackend([grande](Archivio &a) { misura(a, grande); });
    return 0;
}
