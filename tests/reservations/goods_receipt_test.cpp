// Goods receipt by barcode on every backend: the pupils served by each scan and the copies
// recorded, the order-line marks, the receipts written by the save with the copies given again,
// the closing of the orders and the cancelling of a run.

#include "reservations/engine.h"
#include "reservations/goods_receipt.h"
#include "reservations/reservation_card.h"
#include "supply_fixture.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <QThread>

namespace
{

using fixture::s;

constexpr int kFornitore = 900;
const QDate kOggi(2024, 9, 20);

class Evasione : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        testservizi::FERMA_OROLOGIO(kOggi);
        anagrafica(kFornitore, "F");
        titolo(7);
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    // An open supplier order with one line of the title.
    void ordine(int codice, int libro, double qta, const QDate &data = QDate(2024, 9, 5))
    {
        documento(codice, 10, kFornitore, data);
        rigaDoc(codice, libro, "O", qta);
    }
    QList<int> elencati(const EvasioneOrdini &e)
    {
        QList<int> out;
        for (const RIGA_EVASIONE &r : e.elenco())
            out << r.CLIENTE;
        return out;
    }
};

// Pupils listed and copies recorded by one scan of 3 copies; then the save's receipt and states.
TEST_P(Evasione, UnaScansioneServeInOrdineERegistraAlPiuLeCopieLette)
{
    struct Caso {
        const char *nome;
        QList<double> qta;
        QList<int> elencati;
        const char *statiDopo; // after the save: the stock of 3 given in order of precedence
    };
    const Caso casi[] = {
        {"quattro da uno", {1, 1, 1, 1}, {1, 2, 3}, "1=2 2=2 3=2 4=1"},
        {"una da due servita intera", {1, 2, 1}, {1, 2}, "1=2 2=2 3=1"},
        {"l'ultima da due con una copia", {1, 1, 2}, {1, 2, 3}, "1=2 2=2 3=1"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ordine(200, 7, 10);
        ordinati(7, c.qta);
        EvasioneOrdini e(d());
        ASSERT_EQ(e.scansione(ean(7), 3), EvasioneOrdini::Esito::Elaborata);
        EXPECT_EQ(elencati(e), c.elencati);
        ASSERT_EQ(e.titoli().size(), 1);
        EXPECT_DOUBLE_EQ(e.titoli()[0].QAR, 3);
        EXPECT_DOUBLE_EQ(e.titoli()[0].QOR, 10);
        ASSERT_EQ(e.ordini().size(), 1);
        EXPECT_DOUBLE_EQ(e.ordini()[0].QAR, 3);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE FLAG_01 > 0")), c.elencati.size());

        EXPECT_EQ(e.salvaCarico(true), 1);
        bound::Rows r(
            d(),
            s("SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.CAUS_TRASP, "
              "TB_DOCUMENTI.COD_ANAG, TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.QTA, TB_MOVIMENTO.TIPO, "
              "TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.ORDINE_2 FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
              "ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE WHERE TB_DOCUMENTI.COD_TIPO = 3"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.text(1), s("F001") + QString::number(r.integer(0)).rightJustified(8, QLatin1Char('0')));
        EXPECT_EQ(r.text(2), s("CONSEGNA.1"));
        EXPECT_EQ(r.integer(3), kFornitore);
        EXPECT_EQ(r.date(4), kOggi);
        EXPECT_DOUBLE_EQ(r.number(5), 3);
        EXPECT_EQ(r.text(6), s("C"));
        EXPECT_EQ(r.text(7), s("Libro 7 ,Autore"));
        EXPECT_EQ(r.integer(8), 1);
        EXPECT_FALSE(r.next());
        EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")), 3);
        EXPECT_EQ(stati(7), s(c.statiDopo));
        // Every line of the order closed.
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 200 AND STATO <> 11")), 0);
    }
}

TEST_P(Evasione, LaRigaDOrdineCompletaSiMarcaEUnaNuovaLetturaServeIPrenotatiSeguenti)
{
    ordine(199, 7, 1, QDate(2024, 9, 1)); // an older order of the same title
    ordine(200, 7, 2);
    ordinati(7, {1, 1, 1, 1});
    EvasioneOrdini e(d());
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    EXPECT_EQ(elencati(e), (QList<int>{1, 2}));
    ASSERT_EQ(e.titoli().size(), 1);
    EXPECT_DOUBLE_EQ(e.titoli()[0].QAR, 2);
    EXPECT_DOUBLE_EQ(e.ordini()[0].QAR, 2);
    EXPECT_DOUBLE_EQ(e.ordini()[0].QOR, 2);
    // 2 given, the on-order quantity is 3: not yet marked.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE FLAG_01 > 0")), 0);
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    // The total reached the on-order quantity: the newest order's line is marked, the next scan
    // matches the older order, and its copies stay on the title's first order.
    EXPECT_EQ(numero(s("SELECT FLAG_01 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = 200")), 3);
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    EXPECT_EQ(elencati(e), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(e.ordini().size(), 2);
    EXPECT_EQ(e.ordini()[1].ORDINE, 199);
    EXPECT_DOUBLE_EQ(e.titoli()[0].QAR, 4);
    EXPECT_EQ(e.titoli()[0].ORDINE, 200);

    EXPECT_EQ(e.salvaCarico(true), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 3")), 1);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE TIPO = 'C'")), 4);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'O' AND STATO = 11")), 2);
    EXPECT_EQ(stati(7), s("1=2 2=2 3=2 4=2"));
}

TEST_P(Evasione, CodiciFuoriOrdineEPrenotazioniEsauriteNonRegistranoNulla)
{
    ordine(200, 7, 2);
    titolo(8);
    ordinati(7, {1});
    EvasioneOrdini e(d());
    EXPECT_EQ(e.scansione(s("  "), 1), EvasioneOrdini::Esito::NienteDaCercare);
    EXPECT_EQ(e.scansione(ean(8), 1), EvasioneOrdini::Esito::NonInOrdine);
    EXPECT_EQ(e.scansione(s("9780000000007' OR '1'='1"), 1), EvasioneOrdini::Esito::NonInOrdine);
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    // No ordered reservation left: nothing listed, nothing added.
    ASSERT_EQ(e.scansione(ean(7), 1), EvasioneOrdini::Esito::Elaborata);
    EXPECT_EQ(e.elenco().size(), 1);
    EXPECT_DOUBLE_EQ(e.titoli()[0].QAR, 1);
}

TEST_P(Evasione, DueTitoliDaDueOrdiniDelloStessoFornitoreDannoDueRicevute)
{
    titolo(8);
    ordine(200, 7, 5);
    ordine(201, 8, 5);
    ordinati(7, {1, 1});
    ordinati(8, {1}, 10);
    EvasioneOrdini e(d());
    e.scansione(ean(7), 2);
    e.scansione(ean(8), 1);
    EXPECT_EQ(e.salvaCarico(true), 2);
    bound::Rows r(
        d(), s("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
               "ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE WHERE TB_DOCUMENTI.COD_TIPO = 3 ORDER BY "
               "TB_DOCUMENTI.CODICE"));
    QStringList righe;
    while (r.next())
        righe << s("%1:%2").arg(r.integer(0)).arg(r.number(1));
    EXPECT_EQ(righe.join(QLatin1Char(' ')), s("7:2 8:1"));
    EXPECT_EQ(stati(8), s("11=2"));
}

// The second order's unit fails: the first stays stored and leaves the memory; saved again,
// only the second is stored, and nothing twice.
TEST_P(Evasione, UnSalvataggioFallitoAMetaTieneInMemoriaSoloGliOrdiniNonRegistrati)
{
    titolo(8);
    ordine(200, 7, 5);
    ordine(201, 8, 5);
    ordinati(7, {1, 1});
    ordinati(8, {1}, 10);
    const double prima = valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble();
    EvasioneOrdini e(d());
    e.scansione(ean(7), 2);
    e.scansione(ean(8), 1);
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_ARTICOLO WHEN NEW.CODICE = 8 BEGIN SELECT "
                 "RAISE(ABORT, 'guasto'); END"));
    else
        esegui(
            s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_ARTICOLO FOR EACH ROW IF NEW.CODICE = 8 THEN "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'; END IF"));
    EXPECT_THROW(e.salvaCarico(true), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    ASSERT_EQ(e.ordini().size(), 1);
    EXPECT_EQ(e.ordini()[0].ORDINE, 201);
    EXPECT_EQ(e.salvaCarico(true), 1);
    EXPECT_TRUE(e.ordini().isEmpty());
    bound::Rows r(
        d(), s("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
               "ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE WHERE TB_DOCUMENTI.COD_TIPO = 3 ORDER BY "
               "TB_DOCUMENTI.CODICE"));
    QStringList righe;
    while (r.next())
        righe << s("%1:%2").arg(r.integer(0)).arg(r.number(1));
    EXPECT_EQ(righe.join(QLatin1Char(' ')), s("7:2 8:1"));
    EXPECT_DOUBLE_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble(), prima + 2);
}

TEST_P(Evasione, SenzaChiusuraLeRigheRestanoAperteEAnnullaTogliTuttiISegni)
{
    ordine(200, 7, 10);
    ordinati(7, {1, 1});
    {
        EvasioneOrdini e(d());
        e.salvaCarico(true); // nothing scanned: nothing written
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 3")), 0);
        e.scansione(ean(7), 2);
        e.salvaCarico(false);
    }
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE TIPO = 'O' AND STATO = 0")), 1);
    // The marks stay after the save; "Annulla" clears them everywhere.
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE FLAG_01 > 0")), 2);
    rigaDoc(200, 7, "O", 1, 0, 2, 5);
    EvasioneOrdini::annulla(d());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE FLAG_01 <> 0")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE FLAG_01 <> 0")), 0);
}

// A shop-sized archive on the server (25,000 reservations of 5,000 more pupils, every one with
// FLAG_01 0): a scan locks its title's reservations only, and a desk save of another pupil on another
// title, meanwhile, from another workstation, goes through at once.
TEST_P(Evasione, UnaScansioneBloccaSoloLePrenotazioniDelSuoTitolo)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the server's row locks only (SQLite: one writer at a time)";
    constexpr int kAlunni = 5000;
    constexpr int kTitoli = 500;
    constexpr int kDelTitolo = 60;
    // The numbers 1..n by one statement.
    const auto numeri = [](int n) {
        const QString cifre =
            s("(SELECT 0 AS x UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION "
              "ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION "
              "ALL SELECT 8 UNION ALL SELECT 9)");
        return s("(SELECT n FROM (SELECT a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 10000 * f.x + 1 AS n FROM "
                 "%1 a, %1 b, %1 c, %1 e, %1 f) t WHERE n <= %2)")
            .arg(cifre)
            .arg(n);
    };
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_INTERNO, RAGSOC, COGNOME, NOME, "
             "FLAG_PAUSA_ORDINI) SELECT n + 1000, 'C', CAST(n + 1000 AS CHAR), CONCAT('Alunno ', n), "
             "CONCAT('Cognome', n), 'Nome', 0 FROM ") +
           numeri(kAlunni) + s(" z"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, PREZZO_ACQ, COD_IVA, MARCA, "
             "CODBAR_UNITARIO) SELECT n + 7, CONCAT('Libro ', n + 7), 0, 10, 7.5, 4, 5, CONCAT('977', n) "
             "FROM ") +
           numeri(kTitoli) + s(" z"));
    // Five titles a pupil, in every state, a fifth of them ordered.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, DATA_PRENOT, "
             "QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, QTA_INORDINE, QTA_ARRIVATA, "
             "FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) SELECT (n - 1) DIV 5 + 1001, "
             "(n * 37) MOD %1 + 8, 0, 0, 1, ?, 1, 0, n MOD 5 MOD 4, 0, 0, 0, 0, 0, 0, 0, 0 FROM ")
                   .arg(kTitoli) +
               numeri(kAlunni * 5) + s(" z"),
           {bound::day(QDate(2024, 6, 1))});
    ordine(200, 7, 100);
    QList<double> copie;
    for (int i = 0; i < kDelTitolo; ++i)
        copie << 1;
    ordinati(7, copie);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")), kAlunni * 5 + kDelTitolo);
    QSqlQuery(testdb::adminConnection())
        .exec(s("ANALYZE TABLE %1.TB_PRENOTAZIONI").arg(m_archivio->location()));

    // Another workstation: a pupil of no reservation of the title, one of its ordered titles.
    db::Database &altra =
        db::Database::open(s("ALTRA"), testdb::connectionParams(GetParam(), m_archivio->location(), 2));
    const int alunno = 5001;
    const int suo =
        valore(s("SELECT MIN(LIBRO) FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND STATO = 1"), {alunno}).toInt();
    ASSERT_GT(suo, 7);
    const int connessione = valore(s("SELECT CONNECTION_ID()")).toInt();
    qlonglong bloccate = -1;
    QString errore;
    // Once the scan has read its pupils (its first write follows), its transaction still open.
    db::Database::setStatementHook([&](db::Database &db, const QString &sql) {
        if (&db != &d() || bloccate >= 0 || !sql.startsWith(s("UPDATE TB_PRENOTAZIONI SET FLAG_01")))
            return;
        // The server's list of transactions is a copy refreshed only once nobody read it for 0.1 s
        // (other tests read it too): read until it shows the scan past its first lock, the title's.
        bloccate = 0;
        for (int prova = 0; prova < 100 && bloccate <= 1; ++prova) {
            QThread::msleep(150);
            QSqlQuery q(testdb::adminConnection());
            q.exec(
                s("SELECT trx_rows_locked FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = %1")
                    .arg(connessione));
            bloccate = q.next() ? q.value(0).toLongLong() : 0;
        }
        try {
            SchedaPrenotazione banco;
            banco.ALUNNO = alunno;
            banco.APRI(altra, false);
            int r = -1;
            for (int i = 0; i < banco.righe.size(); ++i)
                if (banco.righe[i].LIBRO == suo)
                    r = i;
            if (r < 0)
                errore = s("riga non trovata");
            banco.alternaCopertina(r);
            banco.SALVA(altra);
        } catch (const db::DbError &e) {
            errore = e.message();
        }
    });
    EvasioneOrdini e(d());
    const auto esito = e.scansione(ean(7), 1);
    db::Database::setStatementHook({});
    db::Database::close(s("ALTRA"));
    EXPECT_EQ(esito, EvasioneOrdini::Esito::Elaborata);
    EXPECT_EQ(elencati(e), QList<int>{1});
    // The title's ordered reservations (their index entry and row), their pupils and the title's
    // own row: no other.
    EXPECT_GT(bloccate, 0);
    EXPECT_LE(bloccate, 3 * kDelTitolo + 1);
    EXPECT_TRUE(errore.isEmpty()) << errore.toStdString();
    EXPECT_EQ(campo(alunno, suo, "FLAG_COLIBRI").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, Evasione, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
