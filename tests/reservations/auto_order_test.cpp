// Automatic orders on every backend: the copies to order against free stock and held copies,
// one order per supplier in the order the suppliers first appear, reservations moved to the
// ordered state, publishers without a supplier, paused pupils and the supplier filter.

#include "reservations/auto_order.h"
#include "supply_fixture.h"
#include "support/deadlock.h"
#include "support/service_override.h"

#include "support/test_main.h"

namespace
{

using fixture::s;

const QDate kOggi(2024, 9, 20);

class OrdiniAutomatici : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        testservizi::FERMA_OROLOGIO(kOggi);
        anagrafica(900, "F");
        anagrafica(901, "F");
        associa(5, 900);
        associa(6, 901);
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    // "title:qty>supplier" of every grid row.
    static QString griglia(const QVector<RIGA_ORDINE_AUTOMATICO> &righe)
    {
        QStringList out;
        for (const RIGA_ORDINE_AUTOMATICO &r : righe)
            out << s("%1:%2>%3").arg(r.LIBRO).arg(r.QTA).arg(r.FORNITORE);
        return out.join(QLatin1Char(' '));
    }
    // "supplier#number:title x qty,..." of every order line, by order and position.
    QString ordini()
    {
        bound::Rows r(d(), s("SELECT D.COD_ANAG, D.MOVIM_NUM, M.COD_ARTICOLO, M.QTA, M.TIPO, M.ORDINE_2 FROM "
                             "TB_DOCUMENTI D INNER JOIN TB_MOVIMENTO M ON D.CODICE = M.COD_DOCUMENTO WHERE "
                             "D.COD_TIPO = 10 ORDER BY D.CODICE, M.ORDINE_2"));
        QStringList out;
        while (r.next())
            out << s("%1#%2:%3x%4%5%6")
                       .arg(r.integer(0))
                       .arg(r.text(1))
                       .arg(r.integer(2))
                       .arg(r.number(3))
                       .arg(r.text(4))
                       .arg(r.integer(5));
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(OrdiniAutomatici, OrdinaLeCopieMancantiUnOrdinePerFornitore)
{
    titolo(7, 12.5, 5);
    titolo(8, 10, 6);
    titolo(9, 10, 5);
    titolo(10, 10, 7); // publisher without supplier
    titolo(11, 10, 5); // need covered by the stock
    carico(100, 900, 7, 2);
    carico(101, 900, 11, 1);
    ordinati(7, {1, 1, 1, 1, 1}, 0, 0); // pupils 1..5
    ordinati(8, {1}, 10, 0);
    ordinati(9, {1, 1}, 20, 0);
    alunno(30, s("30"), 1); // paused: not counted, yet ordered with the others
    prenota({.cliente = 30, .libro = 9});
    ordinati(10, {1}, 40, 0);
    ordinati(11, {1}, 50, 0);

    QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    EXPECT_EQ(griglia(righe), s("7:3>900 8:1>901 9:2>900 10:1>0"));
    EXPECT_EQ(righe[0].TITOLO, s("Libro 7, Autore"));
    EXPECT_EQ(righe[0].EAN, ean(7));
    EXPECT_DOUBLE_EQ(righe[0].PREZZO, 12.5);
    EXPECT_EQ(righe[1].NOME_FORNITORE, s("Conto 901"));
    EXPECT_EQ(righe[3].NOME_FORNITORE, MARCA_NON_ASSOCIATA);
    // The free copies went to the first pupils in precedence.
    EXPECT_EQ(stati(7), s("1=2 2=2 3=0 4=0 5=0"));
    EXPECT_EQ(stati(11), s("51=2"));

    QStringList mostrati;
    QVector<int> stampati;
    const QVector<ORDINE_AUTOMATICO> scritti = SALVA_ORDINI_AUTOMATICI(
        d(), righe, [&](const QString &nome) { mostrati << nome; },
        [&](const ORDINE_AUTOMATICO &o) { stampati << o.CODICE; });
    ASSERT_EQ(scritti.size(), 2);
    EXPECT_EQ(mostrati, (QStringList{s("Conto 900"), s("Conto 901")}));
    EXPECT_EQ(stampati, (QVector<int>{scritti[0].CODICE, scritti[1].CODICE}));
    EXPECT_EQ(ordini(), s("900#1:7x3O1 900#1:9x2O2 901#1:8x1O1"));
    EXPECT_TRUE(righe[0].SCRITTA && righe[1].SCRITTA && righe[2].SCRITTA);
    EXPECT_FALSE(righe[3].SCRITTA);

    EXPECT_EQ(stati(7), s("1=2 2=2 3=1 4=1 5=1"));
    EXPECT_EQ(stati(9), s("21=1 22=1 30=1"));
    EXPECT_EQ(stati(10), s("41=0"));
    // Every ordered row carries the title's whole quantity, the order and the day.
    EXPECT_EQ(
        conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 7 AND STATO = 1 AND QTA_INORDINE = 3 "
                "AND COD_ORDINE = ? AND DATA_ORIDINATO = ?"),
              {scritti[0].CODICE, bound::day(kOggi)}),
        3);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 10 AND MOVIM_DATA = ? AND "
                      "QUADRATURA = 0 AND COD_DITTA = 1"),
                    {bound::day(kOggi)}),
              2);

    // A second save writes nothing more.
    EXPECT_TRUE(SALVA_ORDINI_AUTOMATICI(d(), righe).isEmpty());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 10")), 2);
}

// The server picks an order's save as the victim of a deadlock at any of its statements: that
// order is written again whole and the run ends as an undisturbed one. Deadlocked at every run of
// the first order, nothing is written, its lines stay to be written, and the user reads that the
// data were not saved; the next save writes it all.
TEST_P(OrdiniAutomatici, UnoStalloInQualunqueIstruzioneScriveLOrdineTuttoONiente)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "SQLite serialises writers when their transaction begins";
    titolo(7, 12.5, 5);
    titolo(8, 10, 6);
    titolo(9, 10, 5);
    ordinati(7, {1, 1, 2}, 0, 0);
    ordinati(8, {1}, 10, 0);
    ordinati(9, {1, 1}, 20, 0);
    const QVector<RIGA_ORDINE_AUTOMATICO> generate = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    ASSERT_EQ(griglia(generate), s("7:4>900 8:1>901 9:2>900"));

    testdb::Deadlocks stalli(d(), m_archivio->location());
    const auto daCapo = [&] {
        stalli.arm(0, false);
        esegui(s("DELETE FROM TB_MOVIMENTO"));
        esegui(s("DELETE FROM TB_DOCUMENTI"));
        esegui(s(
            "UPDATE TB_PRENOTAZIONI SET STATO = 0, QTA_INORDINE = 0, COD_ORDINE = 0, DATA_ORIDINATO = NULL"));
        return generate;
    };
    // The orders, and each reservation with its state, quantity ordered and order.
    const auto fotografia = [&] {
        QStringList out{ordini()};
        bound::Rows p(d(), s("SELECT P.CLIENTE, P.LIBRO, P.STATO, P.QTA_INORDINE, D.COD_ANAG, D.MOVIM_NUM "
                             "FROM TB_PRENOTAZIONI P LEFT JOIN TB_DOCUMENTI D ON D.CODICE = P.COD_ORDINE "
                             "ORDER BY P.CLIENTE, P.LIBRO"));
        while (p.next())
            out << s("%1/%2 %3 %4 %5#%6")
                       .arg(p.integer(0))
                       .arg(p.integer(1))
                       .arg(p.integer(2))
                       .arg(p.number(3))
                       .arg(p.integer(4))
                       .arg(p.text(5));
        out << s("documenti %1").arg(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")));
        return out.join(QLatin1Char('\n'));
    };

    QVector<RIGA_ORDINE_AUTOMATICO> righe = daCapo();
    const QString prima = fotografia();
    stalli.arm(0, false);
    int primoOrdine = 0; // statements of the first order's unit
    ASSERT_EQ(SALVA_ORDINI_AUTOMATICI(d(), righe, {},
                                      [&](const ORDINE_AUTOMATICO &) {
                                          if (primoOrdine == 0)
                                              primoOrdine = stalli.statements();
                                      })
                  .size(),
              2);
    const int istruzioni = stalli.statements();
    const QString tutto = fotografia();
    ASSERT_GE(primoOrdine, 4);
    ASSERT_GT(istruzioni, primoOrdine);

    for (int k = 1; k <= istruzioni; ++k) {
        SCOPED_TRACE(k);
        righe = daCapo();
        stalli.arm(k, false);
        EXPECT_EQ(SALVA_ORDINI_AUTOMATICI(d(), righe).size(), 2);
        EXPECT_EQ(stalli.made(), 1);
        EXPECT_EQ(fotografia(), tutto) << "tutto salvato";
    }
    for (int k : {1, primoOrdine / 2, primoOrdine}) {
        SCOPED_TRACE(k);
        righe = daCapo();
        stalli.arm(k, true);
        try {
            SALVA_ORDINI_AUTOMATICI(d(), righe);
            ADD_FAILURE() << "salvato nonostante lo stallo";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isDeadlock());
            EXPECT_TRUE(e.message().startsWith(s("I dati non sono stati salvati")))
                << e.message().toStdString();
        }
        EXPECT_EQ(stalli.made(), 5);
        EXPECT_FALSE(d().inTransaction());
        EXPECT_EQ(fotografia(), prima) << "niente salvato";
        for (const RIGA_ORDINE_AUTOMATICO &r : std::as_const(righe))
            EXPECT_FALSE(r.SCRITTA) << r.LIBRO;
        stalli.arm(0, false);
        EXPECT_EQ(SALVA_ORDINI_AUTOMATICI(d(), righe).size(), 2);
        EXPECT_EQ(fotografia(), tutto);
    }
}

TEST_P(OrdiniAutomatici, CopieTenuteOltreLaGiacenzaEPausaNonSpuntata)
{
    titolo(7, 10, 5);
    carico(100, 900, 7, 1);
    ordinati(7, {1, 1, 1}, 0, 2); // three held, one copy in stock: free is negative
    ordinati(7, {1, 1}, 10, 0);
    alunno(20, s("20"), 1);
    prenota({.cliente = 20, .libro = 7});
    EXPECT_EQ(griglia(GENERA_ORDINI_AUTOMATICI(d(), 0, true)), s("7:2>900"));
    // Without the pause filter the paused pupil counts.
    EXPECT_EQ(griglia(GENERA_ORDINI_AUTOMATICI(d(), 0, false)), s("7:3>900"));
}

// More titles than one transaction block takes: every title listed once, in order, with its
// subject, volume and publisher, and the copies held for it counted against its own stock only.
TEST_P(OrdiniAutomatici, MoltiTitoliConMateriaVolumeETenute)
{
    esegui(s("DELETE FROM TB_SUBCATEG"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (3, 'Matematica')"));
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')"));
    for (int t = 101; t <= 175; ++t) {
        titolo(t, 10, 5);
        ordinati(t, {1}, t * 10, 0);
    }
    esegui(s("UPDATE TB_ARTICOLO SET SUBCATEGORIA = 3, L_VOLUME = 2 WHERE CODICE = 103"));
    carico(100, 900, 160, 2);
    ordinati(160, {1, 1}, 5000, 2); // two held: nothing free
    ordinati(160, {1}, 5100, 0);
    carico(101, 900, 170, 2);
    ordinati(170, {1}, 5200, 2); // one held, one free for the first waiting pupil
    ordinati(170, {1}, 5300, 0);

    const QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    ASSERT_EQ(righe.size(), 75);
    for (int i = 0; i < righe.size(); ++i)
        EXPECT_EQ(righe[i].LIBRO, 101 + i);
    EXPECT_EQ(righe[2].TITOLO, s("Libro 103, Autore vol. 2 - Matematica"));
    EXPECT_EQ(righe[2].EDITORE, s("Zanichelli"));
    EXPECT_DOUBLE_EQ(righe[160 - 101].QTA, 2);
    EXPECT_DOUBLE_EQ(righe[170 - 101].QTA, 1);
    EXPECT_EQ(stati(170), s("1701=2 5201=2 5301=0"));
}

// One supplier's order of more titles than one block holds, a title listed twice by the user:
// every row a line in the grid's order, each title's waiting reservations ordered with the
// quantity of its first row, held ones and another supplier's titles untouched.
TEST_P(OrdiniAutomatici, UnOrdineDiMoltiTitoliComeRigaPerRiga)
{
    for (int t = 101; t <= 220; ++t) {
        titolo(t, 10 + t % 7, t == 220 ? 6 : 5);
        ordinati(t, QList<double>(1 + t % 3, 1), t * 10, 0);
    }
    ordinati(150, {1}, 9000, 2); // held
    QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    ASSERT_EQ(righe.size(), 120);
    RIGA_ORDINE_AUTOMATICO doppia = righe[60];
    doppia.QTA = 7;
    righe.insert(110, doppia);

    const QVector<ORDINE_AUTOMATICO> scritti = SALVA_ORDINI_AUTOMATICI(d(), righe);
    ASSERT_EQ(scritti.size(), 2);
    EXPECT_EQ(scritti[0].RIGHE, 120);
    EXPECT_EQ(scritti[1].RIGHE, 1);
    QStringList attese;
    int posizione = 0;
    for (const RIGA_ORDINE_AUTOMATICO &r : std::as_const(righe))
        if (r.FORNITORE == 900)
            attese << s("900#1:%1x%2O%3").arg(r.LIBRO).arg(r.QTA).arg(++posizione);
    attese << s("901#1:220x%1O1").arg(1 + 220 % 3);
    EXPECT_EQ(ordini(), attese.join(QLatin1Char(' ')));
    EXPECT_EQ(
        conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND DESCRIZIONE = ? AND PREZZO "
                "= ? AND IVA = 4 AND COD_MONETA = 1 AND PEZZO = 'Pz.'"),
              {scritti[0].CODICE, s("Libro 161, Autore (") + righe[60].EDITORE + s(")"), 10 + 161 % 7}),
        2);
    for (int t = 101; t <= 220; ++t) {
        SCOPED_TRACE(t);
        const int ordine = t == 220 ? scritti[1].CODICE : scritti[0].CODICE;
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 1 AND "
                          "QTA_INORDINE = ? AND COD_ORDINE = ? AND DATA_ORIDINATO = ?"),
                        {t, 1 + t % 3, ordine, bound::day(kOggi)}),
                  1 + t % 3);
    }
    EXPECT_EQ(stati(150), s("1501=1 9001=2"));
}

TEST_P(OrdiniAutomatici, NienteDaOrdinareNonScriveNulla)
{
    titolo(7, 10, 5);
    QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    EXPECT_TRUE(righe.isEmpty());
    EXPECT_TRUE(SALVA_ORDINI_AUTOMATICI(d(), righe).isEmpty());
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), 0);
}

TEST_P(OrdiniAutomatici, IlFiltroFornitoreContaOgniPrenotazioneUnaVolta)
{
    titolo(7, 10, 5);
    titolo(8, 10, 6);
    associa(5, 900, 2); // the same publisher in a second company
    ordinati(7, {1, 2}, 0, 0);
    ordinati(8, {1}, 10, 0);
    EXPECT_EQ(griglia(GENERA_ORDINI_AUTOMATICI(d(), 900, true)), s("7:3>900"));
}

// One supplier's order repairs that supplier's titles alone: the pause copied onto them and their
// duplicates removed; another supplier's titles keep theirs until an order of every supplier.
TEST_P(OrdiniAutomatici, UnFornitoreRiparaSoloISuoiTitoli)
{
    titolo(7, 10, 5);
    titolo(8, 10, 6);
    alunno(1, s("1"), 1); // paused since the reservations were made
    alunno(2, s("2"));
    for (int l : {7, 8}) {
        prenota({.cliente = 1, .libro = l});
        prenota({.cliente = 2, .libro = l});
        prenota({.cliente = 2, .libro = l});
    }
    EXPECT_EQ(griglia(GENERA_ORDINI_AUTOMATICI(d(), 900, true)), s("7:1>900"));
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    EXPECT_EQ(campo(1, 7, "FLAG_PAUSA_ORDINI").toInt(), 1);
    EXPECT_EQ(stati(8), s("1=0 2=0 2=0"));
    EXPECT_EQ(campo(1, 8, "FLAG_PAUSA_ORDINI").toInt(), 0);

    EXPECT_EQ(griglia(GENERA_ORDINI_AUTOMATICI(d(), 0, true)), s("7:1>900 8:1>901"));
    EXPECT_EQ(stati(8), s("1=0 2=0"));
    EXPECT_EQ(campo(1, 8, "FLAG_PAUSA_ORDINI").toInt(), 1);
}

TEST_P(OrdiniAutomatici, LaPreparazioneTogliePrenotazioniOrfane)
{
    titolo(7, 10, 5);
    ordinati(7, {1}, 0, 0);
    prenota({.cliente = 77, .libro = 7}); // no account
    prenota({.cliente = 78, .libro = 7});
    esegui(s("UPDATE TB_PRENOTAZIONI SET CLIENTE = NULL WHERE CLIENTE = 78")); // no pupil at all
    PREPARA_GENERAZIONE_ORDINI(d(), 0);
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")), 1);
}

// Each step of a generation is told before its first statement, and its progress after each
// block of titles, for all suppliers and for one: the pause copy, the duplicates' read, the need
// query, then the titles.
TEST_P(OrdiniAutomatici, OgniPassoSiAnnunciaPrimaDelleSueIstruzioni)
{
    titolo(7, 10, 5);
    ordinati(7, {1, 1}, 0, 0);
    for (const int fornitore : {0, 900}) {
        SCOPED_TRACE(fornitore);
        QStringList visto;
        db::Database::setStatementHook([&](db::Database &, const QString &sql) {
            if (sql.startsWith(s("UPDATE TB_PRENOTAZIONI SET FLAG_PAUSA_ORDINI")))
                visto << s("pausa");
            else if (sql.contains(s("HAVING COUNT(*) > 1")))
                visto << s("doppie");
            else if (sql.contains(s("SUM(TB_PRENOTAZIONI.QTA - COALESCE(TB_PRENOTAZIONI.QTA_RIT, 0))")))
                visto << s("fabbisogno");
        });
        const QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(
            d(), fornitore, true,
            [&](int fatti, int totale, const QString &) { visto << s("%1/%2").arg(fatti).arg(totale); },
            [&](FaseOrdini f) { visto << TESTO_FASE_ORDINI(f); });
        db::Database::setStatementHook({});
        EXPECT_EQ(griglia(righe), s("7:2>900"));
        EXPECT_EQ(visto, (QStringList{TESTO_FASE_ORDINI(FaseOrdini::Pause), s("pausa"), s("1/1"),
                                      TESTO_FASE_ORDINI(FaseOrdini::Doppie), s("doppie"), s("1/1"),
                                      TESTO_FASE_ORDINI(FaseOrdini::Fabbisogno), s("fabbisogno"), s("1/1"),
                                      TESTO_FASE_ORDINI(FaseOrdini::Titoli), s("0/1"), s("1/1")}));
    }
}

TEST_P(OrdiniAutomatici, IlDistributoreSiCambiaOSiAssocia)
{
    EXPECT_EQ(DISTRIBUTORE_MARCA(d(), 5).CODICE, 900);
    CAMBIA_DISTRIBUTORE_MARCA(d(), 5, 900, 901);
    EXPECT_EQ(DISTRIBUTORE_MARCA(d(), 5).RAGSOC, s("Conto 901"));
    EXPECT_EQ(DISTRIBUTORE_MARCA(d(), 8).CODICE, 0);
    CAMBIA_DISTRIBUTORE_MARCA(d(), 8, 0, 900);
    EXPECT_EQ(CERCA_FORNITORE_MARCA(d(), 8).CODICE, 900);
}

INSTANTIATE_TEST_SUITE_P(Backend, OrdiniAutomatici, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
