// The counter's batch jobs on a season's archive at one and at sixteen times its size (500 /
// 8,000 titles, 5,000 / 80,000 pupils, 25,000 / 400,000 reservations; 360,000 list rows of other
// schools at both), on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are set
// (scripts/bench), on the test MariaDB server. Each job is printed beside its floor: the plain SQL
// the job needs at minimum, set-based, run with QSqlQuery in the same process in a transaction
// rolled back. The jobs, in this order on each archive:
//  - the automatic orders of one supplier: a small one (one publisher of 8 titles, the same at
//    both sizes) and one of the twenty large ones (a twentieth of the titles); p50 of 5 runs after
//    a first one, which is printed too;
//  - the goods-receipt scan of one copy: p50/p95 of 40 scans of 40 titles;
//  - the stock count of every title ("(Tutto)");
//  - the automatic orders' window as the user meets it (the general check in the booking
//    situation, then the generation), for the small supplier, a large one and all suppliers;
//  - the general check of the booking situation over every title (last: it repairs the
//    archive), with the longest stretch without a move of its status line or progress bar.
// Beside each job: the statements it ran, and for the long ones the longest stretch without
// progress. ZUP_BENCH_SCALE names the sizes (default "1,16"); ZUP_BENCH_LAVORI, when set, the jobs
// to run (a text holding "ordini", "scansione", "conteggio", "finestra", "verifica"); ZUP_BENCH_TIENI a
// folder where the SQLite archives are copied as built.

#include "core/data/bound_sql.h"
#include "reservations/auto_order.h"
#include "reservations/booking_situation.h"
#include "reservations/general_check.h"
#include "reservations/goods_receipt.h"
#include "reservations/services.h"
#include "stock/stock_count.h"
#include "support/bench_archive.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

const QDate kOggi(2024, 9, 20);
constexpr int kMarche = 40;    // the large publishers
constexpr int kFornitori = 20; // the large suppliers, two publishers each
constexpr int kPrimoFornitore = 900001;
constexpr int kFornitorePiccolo = 900100; // distributes only the small publisher
constexpr int kMarcaPiccola = 99;
constexpr int kTitoliPiccoli = 8;
constexpr int kAlunniClasse = 25;
constexpr int kTitoliLista = 10;
constexpr int kPrenotazioniAlunno = 5;
constexpr int kClassiAltre = 36000; // other schools' classes, 10 list rows each
constexpr int kPrimaClasseAltra = 1000001;

// The sizes of one archive.
struct Taglia {
    int volte = 1;
    int titoli() const { return 500 * volte; }
    int alunni() const { return 5000 * volte; }
    int classi() const { return alunni() / kAlunniClasse; }
};

// A title's publisher: the last eight titles are the small publisher's.
int marcaDi(const Taglia &t, int libro)
{
    return libro > t.titoli() - kTitoliPiccoli ? kMarcaPiccola : libro % kMarche + 1;
}
// The j-th title of a class's list (every title on the lists of about four classes).
int titoloLista(const Taglia &t, int classe, int j)
{
    return int((qint64(classe) * kTitoliLista + j) * 37 % t.titoli()) + 1;
}
QString barre(int libro)
{
    return s("978%1").arg(libro, 10, 10, QLatin1Char('0'));
}

// Multi-row inserts of one table, a couple of hundred values a statement (the driver names each
// "?" for SQLite, whose look-up of a name grows with their count), in the caller's transaction.
class Lotto
{
  public:
    Lotto(const QString &tabella, const QStringList &colonne) : m_tabella(tabella), m_colonne(colonne) {}
    ~Lotto() { scrivi(); }
    void operator()(const QVariantList &riga)
    {
        m_valori << riga;
        if (m_valori.size() + m_colonne.size() > 240)
            scrivi();
    }
    void scrivi()
    {
        if (m_valori.isEmpty())
            return;
        QStringList segni;
        for (int i = 0; i < m_colonne.size(); ++i)
            segni << s("?");
        const QString tupla = QLatin1Char('(') + segni.join(QLatin1Char(',')) + QLatin1Char(')');
        QStringList tuple;
        for (qsizetype i = 0; i < m_valori.size(); i += m_colonne.size())
            tuple << tupla;
        QSqlQuery q(archivio().sql());
        q.prepare(s("INSERT INTO %1 (%2) VALUES ").arg(m_tabella, m_colonne.join(QLatin1Char(','))) +
                  tuple.join(QLatin1Char(',')));
        for (int i = 0; i < m_valori.size(); ++i)
            q.bindValue(i, db::bindableValue(archivio().backend(), m_valori[i]));
        if (!q.exec())
            qFatal("%s: %s", qPrintable(m_tabella), qPrintable(q.lastError().text()));
        m_valori.clear();
    }

  private:
    QString m_tabella;
    QStringList m_colonne;
    QVariantList m_valori;
};

QVariant giorno(const QDate &d)
{
    return bound::day(d);
}

// The season: every title counted on 1 January, loaded twice and sold once since; the pupils in
// classes of 25, each booking five titles of its class's list (most waiting, some ordered, held
// or handed over; one in 97 paused, one in 500 with a second list, one in 1,000 booking a title
// twice); an open order of each supplier with a line for each of its titles.
void riempi(const Taglia &t)
{
    db::Database &d = archivio();
    d.sql().transaction();
    {
        Lotto iva(s("TB_IVA"), {s("CODICE"), s("DESCRIZIONE"), s("VALORE")});
        iva({4, s("Iva 4%"), 4});
        Lotto marca(s("TB_MARCA"), {s("CODICE"), s("DESCRIZIONE"), s("DATA_UINVENTARIO")});
        Lotto associa(s("SCUO_ASSOCIA"), {s("COD_MARCA"), s("COD_FORNITORE"), s("COD_DITTA")});
        for (int m = 1; m <= kMarche; ++m) {
            // Half the publishers name their count's date, the others leave the newest count.
            marca({m, s("Editore %1").arg(m), m % 2 == 0 ? QVariant(s("20240101")) : QVariant()});
            associa({m, kPrimoFornitore + m % kFornitori, 1});
        }
        marca({kMarcaPiccola, s("Editore piccolo"), QVariant()});
        associa({kMarcaPiccola, kFornitorePiccolo, 1});

        Lotto anag(s("TB_ANAGRAFICA"), {s("CODICE"), s("COD_TIPO"), s("COD_INTERNO"), s("RAGSOC"),
                                        s("COGNOME"), s("NOME"), s("FLAG_PAUSA_ORDINI"), s("COD_SUBCATCLI")});
        for (int a = 1; a <= t.alunni(); ++a)
            anag({a, s("C"), QString::number(a), s("Alunno %1").arg(a), s("Cognome%1").arg(a), s("Nome"),
                  a % 97 == 0 ? 1 : 0, 1});
        for (int f = 0; f < kFornitori; ++f)
            anag({kPrimoFornitore + f, s("F"), QVariant(), s("Fornitore %1").arg(f), QVariant(), QVariant(),
                  0, 0});
        anag({kFornitorePiccolo, s("F"), QVariant(), s("Fornitore piccolo"), QVariant(), QVariant(), 0, 0});

        Lotto art(s("TB_ARTICOLO"), {s("CODICE"), s("COD_INTERNO"), s("DESCRIZIONE"), s("LINEA"), s("MARCA"),
                                     s("QTA"), s("QTA_TMP"), s("PREZZO"), s("PREZZO_ACQ"), s("COD_IVA"),
                                     s("CODBAR_UNITARIO"), s("L_ISBN")});
        Lotto inv(s("TB_INVENTARI"), {s("COD_ARTICOLO"), s("DATA_INVENTARIO"), s("QTA_PRESENTE")});
        for (int l = 1; l <= t.titoli(); ++l) {
            art({l, s("I%1").arg(l), s("Libro %1").arg(l), s("Autore"), marcaDi(t, l), 0, 0, 20, 12.5, 4,
                 barre(l), barre(l)});
            inv({l, s("20240101"), 2});
        }

        Lotto scuola(s("SCUO_SCUOLA"), {s("CODICE"), s("TIPO"), s("NOMINATIVO")});
        scuola({1, s("LICEO"), s("Galilei")});
        scuola({2, s("MEDIA"), s("Altre scuole")});
        Lotto classe(s("SCUO_CLASSE"), {s("CODICE"), s("SCUOLA"), s("CLASSE"), s("SEZIONE"), s("MATERIA")});
        Lotto lista(s("SCUO_LISTALIBRI"), {s("CODICE"), s("CLASSE"), s("LIBRO"), s("A"), s("B")});
        int riga = 0;
        for (int c = 1; c <= t.classi(); ++c) {
            classe({c, 1, 1 + c % 5, QString(QChar(u'A' + c % 20)), 0});
            for (int j = 0; j < kTitoliLista; ++j)
                lista({++riga, c, titoloLista(t, c, j), 0, 0});
        }
        for (int c = 0; c < kClassiAltre; ++c) {
            classe({kPrimaClasseAltra + c, 2, 1 + c % 5, QString(QChar(u'A' + c % 20)), 0});
            for (int j = 0; j < kTitoliLista; ++j)
                lista({++riga, kPrimaClasseAltra + c, (c * 13 + j * 7) % t.titoli() + 1, 0, 0});
        }

        Lotto pren(s("TB_PRENOTAZIONI"),
                   {s("CLIENTE"), s("LIBRO"), s("RIF_LISTA"), s("EXTRA_LISTA"), s("COD_DITTA"),
                    s("DATA_PRENOT"), s("QTA"), s("QTA_RIT"), s("STATO"), s("STATO_PRENOTAZIONE"),
                    s("COD_ORDINE"), s("DATA_ORIDINATO"), s("QTA_INORDINE"), s("QTA_ARRIVATA"),
                    s("FLAG_PAUSA_ORDINI"), s("FLAG_COLIBRI"), s("FLAG_01"), s("STATO_STAMPA"),
                    s("DATA_CONSEGNA")});
        static const int stati[10] = {0, 0, 0, 0, 0, 1, 1, 2, 3, 3};
        for (int a = 1; a <= t.alunni(); ++a) {
            const int c = (a - 1) / kAlunniClasse + 1;
            for (int k = 0; k < kPrenotazioniAlunno; ++k) {
                const int n = a * kPrenotazioniAlunno + k;
                const int stato = stati[(a + k * 3) % 10];
                // One pupil in 500 has its last title booked on the next class's list.
                const int lista = k == kPrenotazioniAlunno - 1 && a % 500 == 0 ? c % t.classi() + 1 : c;
                const int libro = titoloLista(t, lista, (a + k) % kTitoliLista);
                const QVariant copie = n % 53 == 0 ? 2 : 1;
                QVariantList r{a,
                               libro,
                               lista,
                               0,
                               1,
                               giorno(QDate(2024, 5, 20).addDays(n % 110)),
                               copie,
                               0,
                               stato,
                               0,
                               0,
                               stato == 1 ? giorno(QDate(2024, 8, 1)) : QVariant(),
                               stato == 1 ? copie : QVariant(0),
                               stato >= 2 ? copie : QVariant(0),
                               a % 97 == 0 ? 1 : 0,
                               0,
                               0,
                               0,
                               stato == 3 ? giorno(QDate(2024, 9, 2).addDays(n % 15)) : QVariant()};
                pren(r);
                if (k == 0 && a % 1000 == 0)
                    pren(r);
            }
        }

        Lotto doc(s("TB_DOCUMENTI"),
                  {s("CODICE"), s("COD_TIPO"), s("COD_ANAG"), s("COD_DITTA"), s("MOVIM_NUM"), s("MOVIM_DATA"),
                   s("RESA"), s("QUADRATURA"), s("STATO_STAMPA")});
        Lotto mov(s("TB_MOVIMENTO"),
                  {s("COD_DOCUMENTO"), s("COD_ARTICOLO"), s("DESCRIZIONE"), s("TIPO"), s("QTA"), s("STATO"),
                   s("ORDINE_1"), s("ORDINE_2"), s("FLAG_01"), s("PREZZO"), s("IVA"), s("COD_MONETA")});
        int codice = 0;
        auto fornitoreDi = [&](int libro) {
            const int m = marcaDi(t, libro);
            return m == kMarcaPiccola ? kFornitorePiccolo : kPrimoFornitore + m % kFornitori;
        };
        // Loads: a note of 50 lines a supplier's batch, twice a title; sales: notes of 50 lines.
        for (int giro = 0; giro < 3; ++giro) {
            const bool vendita = giro == 2;
            for (int l = 1; l <= t.titoli(); ++l) {
                if ((l - 1) % 50 == 0)
                    doc({++codice, vendita ? 2 : 3, vendita ? 1 : fornitoreDi(l), 1, QString::number(codice),
                         giorno(QDate(2024, 2 + giro * 2, 1 + l % 27)), 0, 0, 0});
                mov({codice, l, s("Libro %1").arg(l), vendita ? s("S") : s("C"),
                     vendita ? 2 : 4 + (l + giro) % 9, 0, 0, (l - 1) % 50 + 1, 0, 12.5, 4, 1});
            }
        }
        // An open order of each supplier: a line a title of its own.
        QMap<int, QList<int>> perFornitore;
        for (int l = 1; l <= t.titoli(); ++l)
            perFornitore[fornitoreDi(l)] << l;
        for (auto it = perFornitore.cbegin(); it != perFornitore.cend(); ++it) {
            doc({++codice, 10, it.key(), 1, QString::number(codice), giorno(QDate(2024, 8, 1)), 0, 0, 0});
            int n = 0;
            for (int l : it.value())
                mov({codice, l, s("Libro %1").arg(l), s("O"), 3 + l % 5, 0, 0, ++n, 0, 12.5, 4, 1});
        }
    }
    if (!d.sql().commit())
        qFatal("%s", qPrintable(d.sql().lastError().text()));
    d.invalidateStructure();
}

// --- Floors ---------------------------------------------------------------------------------

// "?, ?, ..." for the codes, appended to v.
QString segni(const QList<int> &codici, QVariantList &v)
{
    QStringList x;
    for (int c : codici) {
        x << s("?");
        v << c;
    }
    return x.join(QLatin1Char(','));
}

// The stock of a title set-based: the count of its publisher's date (else the newest), loads less
// sales after it, less the copies handed over.
const char *kGiacenza =
    "COALESCE((SELECT MAX(I.QTA_PRESENTE) FROM TB_INVENTARI I WHERE I.COD_ARTICOLO = TB_ARTICOLO.CODICE), 0) "
    "+ COALESCE((SELECT SUM(CASE WHEN M.TIPO = 'C' THEN M.QTA WHEN M.TIPO = 'S' THEN -M.QTA ELSE 0 END) FROM "
    "TB_MOVIMENTO M INNER JOIN TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO WHERE M.COD_ARTICOLO = "
    "TB_ARTICOLO.CODICE AND D.MOVIM_DATA > ?), 0) - COALESCE((SELECT SUM(P.QTA) FROM TB_PRENOTAZIONI P WHERE "
    "P.LIBRO = TB_ARTICOLO.CODICE AND P.STATO = 3), 0)";

// One supplier's order set-based: its titles, the pause copied where it differs, the duplicate
// pairs, the need, the held copies, each title's stock stored and its waiting reservations read
// in serving order.
double floorOrdine(int fornitore)
{
    QList<int> libri;
    {
        QSqlQuery q(archivio().sql());
        q.prepare(s("SELECT A.CODICE FROM SCUO_ASSOCIA S INNER JOIN TB_ARTICOLO A ON A.MARCA = S.COD_MARCA "
                    "WHERE S.COD_FORNITORE = ?"));
        q.addBindValue(fornitore);
        q.exec();
        while (q.next())
            libri << q.value(0).toInt();
    }
    QVariantList v;
    const QString lista = segni(libri, v);
    QVariantList conData{giorno(QDate(2024, 1, 1))};
    conData << v;
    return inProva({
        {s("SELECT A.CODICE FROM SCUO_ASSOCIA S INNER JOIN TB_ARTICOLO A ON A.MARCA = S.COD_MARCA WHERE "
           "S.COD_FORNITORE = ?"),
         {fornitore}},
        {s("UPDATE TB_PRENOTAZIONI SET FLAG_PAUSA_ORDINI = (SELECT A.FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA A "
           "WHERE A.CODICE = TB_PRENOTAZIONI.CLIENTE) WHERE LIBRO IN (") +
             lista +
             s(") AND FLAG_PAUSA_ORDINI <> (SELECT A.FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA A WHERE A.CODICE = "
               "TB_PRENOTAZIONI.CLIENTE)"),
         v},
        {s("SELECT LIBRO, CLIENTE, COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO IN (") + lista +
             s(") GROUP BY CLIENTE, LIBRO HAVING COUNT(*) > 1"),
         v},
        {s("SELECT P.LIBRO, MIN(A.MARCA), MIN(A.QTA), SUM(P.QTA - P.QTA_RIT) FROM TB_ARTICOLO A INNER JOIN "
           "TB_PRENOTAZIONI P ON A.CODICE = P.LIBRO WHERE P.STATO = 0 AND P.FLAG_PAUSA_ORDINI = 0 AND "
           "P.LIBRO "
           "IN (") +
             lista + s(") GROUP BY P.LIBRO"),
         v},
        {s("SELECT LIBRO, SUM(QTA) FROM TB_PRENOTAZIONI WHERE STATO = 2 AND LIBRO IN (") + lista +
             s(") GROUP BY LIBRO"),
         v},
        {s("UPDATE TB_ARTICOLO SET QTA = ") + s(kGiacenza) + s(" WHERE CODICE IN (") + lista + s(")"),
         conData},
        {s("SELECT P.LIBRO, P.CLIENTE, P.QTA FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
           "P.CLIENTE WHERE P.LIBRO IN (") +
             lista + s(") AND P.STATO IN (0, 1) ORDER BY P.LIBRO, A.COD_INTERNO, P.DATA_PRENOT, P.CLIENTE"),
         v},
    });
}

// The general check set-based: its whole-archive statements, every loaded title's stock stored,
// the reads of its walks (waiting, held, ordered reservations and the open order lines).
double floorVerifica()
{
    return inProva({
        {s("SELECT CLIENTE, RIF_LISTA, COUNT(*) FROM TB_PRENOTAZIONI WHERE RIF_LISTA <> 0 GROUP BY CLIENTE, "
           "RIF_LISTA"),
         {}},
        {s("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE STATO = 2 AND QTA = 1"), {}},
        {s("UPDATE TB_ARTICOLO SET QTA = ") + s(kGiacenza) +
             s(" WHERE EXISTS (SELECT M.COD_ARTICOLO FROM TB_MOVIMENTO M WHERE M.COD_ARTICOLO = "
               "TB_ARTICOLO.CODICE AND M.TIPO = 'C')"),
         {giorno(QDate(2024, 1, 1))}},
        {s("SELECT LIBRO, SUM(QTA - QTA_RIT) FROM TB_PRENOTAZIONI WHERE STATO = 2 GROUP BY LIBRO"), {}},
        {s("SELECT P.LIBRO, P.CLIENTE, P.QTA FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
           "P.CLIENTE WHERE P.STATO IN (0, 1) ORDER BY P.LIBRO, A.COD_INTERNO, P.DATA_PRENOT, P.CLIENTE"),
         {}},
        {s("SELECT M.COD_ARTICOLO, SUM(M.QTA) FROM TB_MOVIMENTO M INNER JOIN TB_DOCUMENTI D ON D.CODICE = "
           "M.COD_DOCUMENTO WHERE M.TIPO = 'O' AND M.STATO = 0 AND D.COD_TIPO = 10 GROUP BY M.COD_ARTICOLO"),
         {}},
        {s("UPDATE TB_PRENOTAZIONI SET STATO = 0 WHERE STATO = 1"), {}},
        {s("UPDATE TB_PRENOTAZIONI SET DATA_ORIDINATO = NULL, COD_ORDINE = 0, QTA_INORDINE = 0 WHERE STATO = "
           "0 "
           "AND (DATA_ORIDINATO IS NOT NULL OR COD_ORDINE <> 0 OR QTA_INORDINE <> 0)"),
         {}},
        {s("SELECT P.LIBRO, P.CLIENTE, P.QTA FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
           "P.CLIENTE WHERE P.STATO = 0 AND P.FLAG_PAUSA_ORDINI = 0 ORDER BY P.LIBRO, A.COD_INTERNO, "
           "P.DATA_PRENOT, P.CLIENTE"),
         {}},
    });
}

// The stock count set-based: every title's stock stored in its stock and its work column, the held
// copies and the waiting reservations read in serving order (the free copies' walk), and the
// titles with stock listed.
double floorConteggio()
{
    return inProva({
        {s("UPDATE TB_ARTICOLO SET QTA = ") + s(kGiacenza), {giorno(QDate(2024, 1, 1))}},
        {s("UPDATE TB_ARTICOLO SET QTA_TMP = CASE WHEN QTA > 0 THEN QTA ELSE 0 END"), {}},
        {s("SELECT LIBRO, SUM(QTA - QTA_RIT) FROM TB_PRENOTAZIONI WHERE STATO = 2 GROUP BY LIBRO"), {}},
        {s("SELECT P.LIBRO, P.CLIENTE, P.QTA FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A ON A.CODICE = "
           "P.CLIENTE WHERE P.STATO IN (0, 1) ORDER BY P.LIBRO, A.COD_INTERNO, P.DATA_PRENOT, P.CLIENTE"),
         {}},
        {s("SELECT CODICE, COD_INTERNO, CODBAR_UNITARIO, DESCRIZIONE, LINEA, QTA_TMP FROM TB_ARTICOLO WHERE "
           "QTA_TMP > 0 ORDER BY MARCA, L_ISBN"),
         {}},
    });
}

// A scan's indexed reads: the title of the EAN, its newest open order line, its ordered pupils.
double floorScansione(const QString &ean)
{
    QElapsedTimer t;
    t.start();
    auto leggi = [](const QString &sql, const QVariant &valore) {
        QSqlQuery q(archivio().sql());
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(valore);
        q.exec();
        QVariant primo;
        if (q.next())
            primo = q.value(0);
        while (q.next()) {
        }
        return primo;
    };
    const QVariant libro = leggi(s("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"), ean);
    leggi(
        s("SELECT M.COD_DOCUMENTO, D.MOVIM_DATA FROM TB_MOVIMENTO M INNER JOIN TB_DOCUMENTI D ON D.CODICE = "
          "M.COD_DOCUMENTO WHERE M.COD_ARTICOLO = ? AND M.TIPO = 'O' AND M.STATO <> 11 AND D.COD_TIPO = 10 "
          "ORDER "
          "BY D.MOVIM_DATA DESC"),
        libro);
    leggi(s("SELECT P.CLIENTE, P.QTA, A.COGNOME FROM TB_PRENOTAZIONI P INNER JOIN TB_ANAGRAFICA A ON "
            "A.CODICE = "
            "P.CLIENTE WHERE P.LIBRO = ? AND P.STATO = 1 AND P.FLAG_01 = 0 ORDER BY A.COD_INTERNO, "
            "P.DATA_PRENOT"),
          libro);
    return t.nsecsElapsed() / 1e6;
}

// --- The run --------------------------------------------------------------------------------

bool lavoro(const char *nome)
{
    return qEnvironmentVariableIsEmpty("ZUP_BENCH_LAVORI") ||
           qEnvironmentVariable("ZUP_BENCH_LAVORI").contains(QLatin1String(nome));
}

int istruzioni = 0; // statements run, counted by the database's hook

// The longest stretch without a move of the progress, from the start to the end, and the moves
// that bound it.
class Avanzamento
{
  public:
    void inizia()
    {
        m_orologio.start();
        m_ultimo = 0;
        m_massimo = 0;
        m_dove = s("inizio");
        m_tratto.clear();
    }
    void muovi(const QString &dove = QString())
    {
        const double ora = m_orologio.nsecsElapsed() / 1e6;
        if (ora - m_ultimo > m_massimo) {
            m_massimo = ora - m_ultimo;
            m_tratto = m_dove + s(" -> ") + dove;
        }
        m_ultimo = ora;
        m_dove = dove;
    }
    double fine()
    {
        muovi(s("fine"));
        return m_massimo;
    }
    QString tratto() const { return m_tratto; }
    // The general check's status line and bar as moves.
    OSSERVATORE_VERIFICA osservatore()
    {
        OSSERVATORE_VERIFICA o;
        o.stato = [this](const QString &testo) { muovi(testo); };
        o.barra = [this](int fatti, int totale) { muovi(s("barra %1/%2").arg(fatti).arg(totale)); };
        return o;
    }

  private:
    QElapsedTimer m_orologio;
    double m_ultimo = 0, m_massimo = 0;
    QString m_dove, m_tratto;
};

struct Riga {
    QString lavoro;
    double ms = 0, floor = 0;
    QString nota;
};
std::vector<std::pair<QString, std::vector<Riga>>> risultati; // "<backend> x<size>" -> rows

void esegui(Archivio &a, const Taglia &t)
{
    QElapsedTimer c;
    c.start();
    a.database = apriArchivio(a.backend, a.dir, s("stagione.db"), s("zss_"), kOggi);
    riempi(t);
    // ZUP_BENCH_TIENI keeps the SQLite archive as built, to look at it after the run.
    if (!qEnvironmentVariableIsEmpty("ZUP_BENCH_TIENI") && a.backend == db::Backend::SQLite) {
        const QString copia = qEnvironmentVariable("ZUP_BENCH_TIENI") + s("/stagione_x%1.db").arg(t.volte);
        QFile::remove(copia);
        QSqlQuery(archivio().sql()).exec(s("VACUUM INTO '%1'").arg(copia));
    }
    const QString chiave = s("%1 x%2").arg(a.nome).arg(t.volte);
    std::printf("%s: %d titles, %d pupils, %d reservations built in %.1f s\n", qPrintable(chiave), t.titoli(),
                t.alunni(), t.alunni() * kPrenotazioniAlunno, c.elapsed() / 1000.0);
    std::fflush(stdout);
    std::vector<Riga> righe;

    // One supplier's orders.
    for (const auto &[nome, fornitore] : {std::pair{"orders, small supplier", kFornitorePiccolo},
                                          std::pair{"orders, large supplier", kPrimoFornitore}}) {
        if (!lavoro("ordini"))
            break;
        floorOrdine(fornitore); // the pages read once before either is timed
        c.restart();
        const int prima = istruzioni;
        QVector<RIGA_ORDINE_AUTOMATICO> ordine = GENERA_ORDINI_AUTOMATICI(archivio(), fornitore, true);
        const double primo = c.nsecsElapsed() / 1e6;
        const int istruzioniPrimo = istruzioni - prima;
        std::vector<double> ms;
        std::vector<double> floors;
        Avanzamento av;
        double attesa = 0;
        for (int i = 0; i < 5; ++i) {
            floors.push_back(floorOrdine(fornitore));
            av.inizia();
            c.restart();
            ordine = GENERA_ORDINI_AUTOMATICI(archivio(), fornitore, true,
                                              [&](int, int, const QString &) { av.muovi(); });
            ms.push_back(c.nsecsElapsed() / 1e6);
            attesa = std::max(attesa, av.fine());
        }
        righe.push_back({s(nome), percentili(ms).p50, percentili(floors).p50,
                         s("%1 rows; first run %2 ms, %3 statements; longest without progress %4 ms")
                             .arg(ordine.size())
                             .arg(primo, 0, 'f', 1)
                             .arg(istruzioniPrimo)
                             .arg(attesa, 0, 'f', 0)});
    }

    // The goods-receipt scan: one copy of each of 40 titles with ordered pupils.
    if (lavoro("scansione")) {
        QList<QString> codici;
        {
            QSqlQuery q(archivio().sql());
            q.exec(s("SELECT DISTINCT LIBRO FROM TB_PRENOTAZIONI WHERE STATO = 1 AND LIBRO <= 400 ORDER BY "
                     "LIBRO"));
            const int quante = std::max(40, qEnvironmentVariableIntValue("ZUP_BENCH_SCANSIONI"));
            while (q.next() && codici.size() < quante)
                codici << barre(q.value(0).toInt());
        }
        std::vector<double> ms, floors;
        EvasioneOrdini evasione(archivio());
        const int prima = istruzioni;
        for (const QString &ean : std::as_const(codici)) {
            floors.push_back(floorScansione(ean));
            c.restart();
            if (evasione.scansione(ean, 1) != EvasioneOrdini::Esito::Elaborata)
                qFatal("scan not processed");
            ms.push_back(c.nsecsElapsed() / 1e6);
        }
        const int perScansione = (istruzioni - prima) / std::max<int>(1, codici.size());
        // On the server, once more untimed: the rows a scan's transaction holds locked once it has
        // read its pupils (at its first write), the most of the scans.
        qlonglong bloccate = -1;
        if (a.backend != db::Backend::SQLite) {
            QSqlQuery id(archivio().sql());
            id.exec(s("SELECT CONNECTION_ID()"));
            const qlonglong connessione = id.next() ? id.value(0).toLongLong() : 0;
            db::Database::setStatementHook([&](db::Database &, const QString &sql) {
                ++istruzioni;
                if (!sql.startsWith(QLatin1String("UPDATE TB_PRENOTAZIONI SET FLAG_01")))
                    return;
                // The server's list of transactions is a copy refreshed only once nobody read it for
                // 0.1 s: read until it shows the scan past its first lock, the title's.
                qlonglong questa = 0;
                for (int prova = 0; prova < 20 && questa <= 1; ++prova) {
                    QThread::msleep(150);
                    QSqlQuery q(QSqlDatabase::database(s("bench_admin")));
                    q.exec(s("SELECT trx_rows_locked FROM information_schema.INNODB_TRX WHERE "
                             "trx_mysql_thread_id = %1")
                               .arg(connessione));
                    questa = q.next() ? q.value(0).toLongLong() : 0;
                }
                bloccate = std::max(bloccate, questa);
            });
            for (const QString &ean : std::as_const(codici))
                evasione.scansione(ean, 1);
            db::Database::setStatementHook([](db::Database &, const QString &) { ++istruzioni; });
        }
        EvasioneOrdini::annulla(archivio());
        const Misura m = percentili(ms), f = percentili(floors);
        righe.push_back({s("goods-receipt scan"), m.p50, f.p50,
                         s("p95 %1 ms (floor %2 ms); %3 statements a scan%4")
                             .arg(m.p95, 0, 'f', 2)
                             .arg(f.p95, 0, 'f', 2)
                             .arg(perScansione)
                             .arg(bloccate >= 0 ? s("; at most %1 rows locked").arg(bloccate) : QString())});
    }

    // The stock count of every title.
    if (lavoro("conteggio")) {
        const double floor = floorConteggio();
        RICERCA_INVENTARIO r;
        r.TUTTO = true;
        QList<RIGA_CONTEGGIO> elencati;
        Avanzamento av;
        const int prima = istruzioni;
        av.inizia();
        c.restart();
        if (!CONTA_INVENTARIO(archivio(), r, elencati, [&](int, int, const QString &) { av.muovi(); }))
            qFatal("count refused");
        const double ms = c.nsecsElapsed() / 1e6;
        righe.push_back({s("stock count, every title"), ms, floor,
                         s("%1 listed, %2 statements; longest without progress %3 ms")
                             .arg(elencati.size())
                             .arg(istruzioni - prima)
                             .arg(av.fine(), 0, 'f', 0)});
    }

    // The automatic orders' window as the user meets it, from a supplier's account (the small
    // and a large supplier) and for all suppliers: the orphans deleted, the booking situation's
    // opening checks, figures and general check (the supplier's titles, or every title), then the
    // generation; with the longest stretch between two visible updates (a step named on a status
    // line, a move of a bar). The situation's one-second wait before its check is not counted.
    for (const auto &[nome, fornitore] :
         {std::pair{"order window, small", kFornitorePiccolo},
          std::pair{"order window, large", kPrimoFornitore}, std::pair{"order window, all", 0}}) {
        if (!lavoro("finestra"))
            break;
        Avanzamento av;
        const OSSERVATORE_VERIFICA o = av.osservatore();
        const int prima = istruzioni;
        av.inizia();
        c.restart();
        ELIMINA_PRENOTAZIONI_ORFANE(archivio());
        av.muovi(s("controlli di apertura"));
        CONTROLLI_APERTURA_SITUAZIONE(archivio());
        CALCOLA_FIGURE_SITUAZIONE(archivio(), fornitore, [&](const QString &passo) { av.muovi(passo); });
        av.muovi(s("figure fatte"));
        BACCHETTA_MAGICA(archivio(), fornitore, o);
        const double verifica = c.nsecsElapsed() / 1e6;
        const double attesaVerifica = av.fine();
        const QString trattoVerifica = av.tratto();
        // The generation, from the window's "Generazione" on.
        av.inizia();
        const QVector<RIGA_ORDINE_AUTOMATICO> righeOrdine = GENERA_ORDINI_AUTOMATICI(
            archivio(), fornitore, true,
            [&](int fatti, int totale, const QString &) {
                av.muovi(s("titoli %1/%2").arg(fatti).arg(totale));
            },
            [&](FaseOrdini f) { av.muovi(TESTO_FASE_ORDINI(f)); });
        const double ms = c.nsecsElapsed() / 1e6;
        const double attesa = av.fine();
        righe.push_back({s(nome), ms, 0,
                         s("%1 rows, %2 statements; check and situation %3 ms, longest without an update %4 "
                           "ms (%5); generation %6 ms, longest without an update %7 ms (%8)")
                             .arg(righeOrdine.size())
                             .arg(istruzioni - prima)
                             .arg(verifica, 0, 'f', 0)
                             .arg(attesaVerifica, 0, 'f', 0)
                             .arg(trattoVerifica)
                             .arg(ms - verifica, 0, 'f', 0)
                             .arg(attesa, 0, 'f', 0)
                             .arg(av.tratto())});
    }

    // The general check over every title.
    if (lavoro("verifica")) {
        const double floor = floorVerifica();
        Avanzamento av;
        const OSSERVATORE_VERIFICA o = av.osservatore();
        const int prima = istruzioni;
        av.inizia();
        c.restart();
        BACCHETTA_MAGICA(archivio(), 0, o);
        const double ms = c.nsecsElapsed() / 1e6;
        const double attesa = av.fine();
        righe.push_back({s("general check"), ms, floor,
                         s("%1 statements; longest without progress %2 ms (%3)")
                             .arg(istruzioni - prima)
                             .arg(attesa, 0, 'f', 0)
                             .arg(av.tratto())});
    }

    for (const Riga &r : righe)
        std::printf("%-10s %-26s %10.1f ms  floor %9.1f ms  %6.1fx  %s\n", qPrintable(chiave),
                    qPrintable(r.lavoro), r.ms, r.floor, r.floor > 0 ? r.ms / r.floor : 0,
                    qPrintable(r.nota));
    std::fflush(stdout);
    risultati.emplace_back(chiave, righe);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    INSTALLA_SERVIZI_PRENOTAZIONI();
    db::Database::setStatementHook([](db::Database &, const QString &) { ++istruzioni; });
    QList<int> taglie;
    for (const QString &x : qEnvironmentVariable("ZUP_BENCH_SCALE", s("1,16")).split(QLatin1Char(',')))
        if (x.trimmed().toInt() > 0)
            taglie << x.trimmed().toInt();
    for (int volte : std::as_const(taglie))
        perOgniBackend([&](Archivio &a) { esegui(a, Taglia{volte}); });

    std::printf("\n%-12s %-26s %12s %12s %8s  %s\n", "archive", "job", "ms", "floor ms", "ratio", "");
    for (const auto &[chiave, righe] : risultati)
        for (const Riga &r : righe)
            std::printf("%-12s %-26s %12.1f %12.1f %7.1fx  %s\n", qPrintable(chiave), qPrintable(r.lavoro),
                        r.ms, r.floor, r.floor > 0 ? r.ms / r.floor : 0, qPrintable(r.nota));
    return 0;
}
