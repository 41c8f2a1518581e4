// The booking situation on every backend: the figures and their supplier restriction, the
// opening checks, and the general check with its phases bringing a damaged archive back to the
// engine's invariants.

#include "reservations/booking_situation.h"
#include "reservations/engine.h"
#include "reservations/general_check.h"
#include "supply_fixture.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <tuple>

namespace
{

using fixture::s;

constexpr int kFornitore = 900;
constexpr int kAltro = 901;

class Situazione : public fixture::ArchivioFornitura
{
  protected:
    void SetUp() override
    {
        ArchivioFornitura::SetUp();
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        anagrafica(kFornitore, "F");
        anagrafica(kAltro, "F");
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        ArchivioFornitura::TearDown();
    }
    void lista(int classe, int libro)
    {
        static int codice = 0;
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO) VALUES (?, ?, ?)"),
               {++codice, classe, libro});
    }
};

TEST_P(Situazione, FigurePerStatoPrenotantiEdImporti)
{
    titolo(7, 10);
    for (int c = 1; c <= 5; ++c)
        alunno(c, QString::number(c));
    const int statiAlunni[] = {0, 0, 1, 2, 3};
    for (int c = 1; c <= 5; ++c)
        prenota({.cliente = c, .libro = 7, .stato = statiAlunni[c - 1]});
    esegui(s("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 1 WHERE CODICE = 2"));
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 15 WHERE CODICE IN (1, 3)"));
    esegui(s("INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, IMPORTO) VALUES (1, 1, 5)"));

    const FIGURE_SITUAZIONE f = CALCOLA_FIGURE_SITUAZIONE(d(), 0);
    EXPECT_EQ(f.QUANTITA, (QVector<QPair<int, double>>{{0, 2}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_DOUBLE_EQ(f.IMPORTI[0], 20);
    EXPECT_DOUBLE_EQ(f.IMPORTI[1], 10);
    EXPECT_DOUBLE_EQ(f.IMPORTI[2], 10);
    EXPECT_DOUBLE_EQ(f.IMPORTI[3], 10);
    EXPECT_DOUBLE_EQ(f.TOTALE, 50);
    EXPECT_EQ(f.IN_PAUSA, 1);
    EXPECT_DOUBLE_EQ(f.ACCONTI, 30);
    EXPECT_DOUBLE_EQ(f.ACCONTI_RESI, 5);
    EXPECT_DOUBLE_EQ(f.TOTALE_ACCONTI, 25);
    // The pupil whose copies are all collected counts as served.
    EXPECT_EQ(TESTO_PRENOTANTI(f), s("N° totale prenotanti : 5; n° evase 1; da evadere 4"));
    FIGURE_SITUAZIONE nessuno;
    nessuno.PRENOTANTI = 3;
    EXPECT_EQ(TESTO_PRENOTANTI(nessuno), s("N° totale prenotanti : 3"));
}

TEST_P(Situazione, UnFornitoreVedeSoloISuoiTitoliMaGliAccontiRestanoGlobali)
{
    titolo(7, 10, 5);
    titolo(8, 20, 6);
    associa(5, kFornitore, 1);
    associa(5, kFornitore, 2); // the same association in a second company counts once
    associa(6, kAltro, 1);
    alunno(1, s("1"));
    alunno(2, s("2"));
    prenota({.cliente = 1, .libro = 7, .stato = 1});
    prenota({.cliente = 2, .libro = 8, .stato = 0});
    prenota({.cliente = 2, .libro = 7, .stato = 0, .ditta = 2});
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 15 WHERE CODICE = 2"));

    FIGURE_SITUAZIONE f = CALCOLA_FIGURE_SITUAZIONE(d(), kFornitore);
    EXPECT_EQ(f.QUANTITA, (QVector<QPair<int, double>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(f.PRENOTANTI, 2);
    EXPECT_DOUBLE_EQ(f.TOTALE, 20);
    EXPECT_DOUBLE_EQ(f.ACCONTI, 15);
    // With MULTIDITTA "S" only the current company's reservations.
    IMPOSTAZIONI.MULTIDITTA = s("S");
    f = CALCOLA_FIGURE_SITUAZIONE(d(), kFornitore);
    EXPECT_EQ(f.QUANTITA, (QVector<QPair<int, double>>{{1, 1}}));
    EXPECT_EQ(f.PRENOTANTI, 1);
    EXPECT_DOUBLE_EQ(f.TOTALE, 10);
    EXPECT_DOUBLE_EQ(f.ACCONTI, 15);
}

// Over more titles than one read takes, the values per state are read a range of titles at a
// time, each read named as it starts, and summed whole.
TEST_P(Situazione, ImportiDiMoltiTitoliLettiPerIntervalli)
{
    constexpr int kTitoli = 2500;
    alunno(1, s("1"));
    const QString cifre =
        s("(SELECT 0 AS x UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
          "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 "
          "UNION ALL SELECT 9)");
    const QString numeri =
        s("(SELECT a.x + 10 * b.x + 100 * c.x + 1000 * e.x + 1 AS n FROM %1 a, %1 b, %1 c, "
          "%1 e) z WHERE n <= %2")
            .arg(cifre)
            .arg(kTitoli);
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, QTA, PREZZO, COD_IVA, MARCA) SELECT n, 'Libro', 0, "
          "10, 4, 5 FROM ") +
        numeri);
    // States 0, 1, 2, 3 in turn: 625 reservations of one copy at 10 each.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, QTA, QTA_RIT, "
             "STATO, FLAG_01) SELECT 1, n, 0, 0, 1, 1, 0, (n - 1) % 4, 0 FROM ") +
           numeri);
    QStringList letture;
    const FIGURE_SITUAZIONE f = CALCOLA_FIGURE_SITUAZIONE(d(), 0, [&](const QString &passo) {
        if (passo.startsWith(s("importi")))
            letture << passo;
    });
    EXPECT_EQ(letture, (QStringList{s("importi per stato 1/3"), s("importi per stato 2/3"),
                                    s("importi per stato 3/3")}));
    for (int stato = 0; stato < 4; ++stato)
        EXPECT_DOUBLE_EQ(f.IMPORTI[stato], 6250) << stato;
    EXPECT_DOUBLE_EQ(f.TOTALE, 25000);
}

TEST_P(Situazione, LAperturaCancellaLePrenotazioniSenzaListaTranneLeRitirate)
{
    titolo(7);
    titolo(8);
    lista(40, 7);
    for (int c = 1; c <= 3; ++c)
        alunno(c, QString::number(c));
    prenota({.cliente = 1, .libro = 7, .rifLista = 40});
    prenota({.cliente = 1, .libro = 8, .rifLista = 40});             // title left the list
    prenota({.cliente = 2, .libro = 8, .stato = 3, .rifLista = 40}); // collected: kept
    prenota({.cliente = 3, .libro = 8});                             // off-list: not concerned
    EXPECT_EQ(CONTROLLI_APERTURA_SITUAZIONE(d()), 1);
    EXPECT_EQ(stati(8), s("2=3 3=0"));
    EXPECT_EQ(stati(7), s("1=0"));
    EXPECT_EQ(messaggi->messages,
              QStringList{s("ERRORI su riga prenotata per mancanza di lista cancellata : 1")});
    EXPECT_TRUE(
        log().contains(s("RITIRATA SENZA LISTA, NON CANCELLATA : CLIENTE=2 AND RIF_LISTA= 40 AND LIBRO= 8")));
}

TEST_P(Situazione, OgniAlunnoTieneLaListaConPiuPrenotazioni)
{
    for (int l = 1; l <= 5; ++l)
        titolo(l);
    alunno(1, s("1"));
    alunno(2, s("2"));
    for (int l = 1; l <= 4; ++l)
        prenota({.cliente = 1, .libro = l, .rifLista = 40});
    prenota({.cliente = 1, .libro = 5, .rifLista = 41});
    prenota({.cliente = 2, .libro = 5, .rifLista = 41});
    EXPECT_EQ(UNA_LISTA_PER_ALUNNO(d(), 0), 1);
    EXPECT_EQ(conta(s("SELECT RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = 1 AND LIBRO = 5")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 1 AND RIF_LISTA = 40")), 4);
    EXPECT_EQ(conta(s("SELECT RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = 2")), 41);
}

// More pupils than one block holds: each keeps the list with most reservations (the lower code
// among equals), every other list of theirs is taken off; a pupil of one list keeps it.
TEST_P(Situazione, MoltiAlunniTengonoOgnunoLaSuaLista)
{
    for (int l = 1; l <= 6; ++l)
        titolo(l);
    int attese = 0;
    for (int c = 1; c <= 120; ++c) {
        alunno(c, QString::number(c));
        const int tipo = c % 4;
        for (int l = 1; l <= 3; ++l)
            prenota({.cliente = c, .libro = l, .rifLista = tipo == 3 ? 50 : 40});
        if (tipo == 0 || tipo == 1) {
            prenota({.cliente = c, .libro = 4, .rifLista = 41});
            ++attese;
        }
        if (tipo == 1) {
            prenota({.cliente = c, .libro = 5, .rifLista = 42});
            prenota({.cliente = c, .libro = 6, .rifLista = 42});
            ++attese;
        }
        if (tipo == 2) {
            // as many as the first list: the lower code stays
            for (int l = 4; l <= 6; ++l)
                prenota({.cliente = c, .libro = l, .rifLista = 30});
            ++attese;
        }
    }
    EXPECT_EQ(UNA_LISTA_PER_ALUNNO(d(), 0), attese);
    for (int c = 1; c <= 120; ++c) {
        SCOPED_TRACE(c);
        const int tipo = c % 4;
        bound::Rows r(d(), s("SELECT LIBRO, RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = ? ORDER BY LIBRO"),
                      {c});
        QStringList liste;
        while (r.next())
            liste << s("%1:%2").arg(r.integer(0)).arg(r.integer(1));
        const char *atteso[] = {"1:40 2:40 3:40 4:0", "1:40 2:40 3:40 4:0 5:0 6:0",
                                "1:0 2:0 3:0 4:30 5:30 6:30", "1:50 2:50 3:50"};
        EXPECT_EQ(liste.join(QLatin1Char(' ')), s(atteso[tipo]));
    }
    EXPECT_EQ(UNA_LISTA_PER_ALUNNO(d(), 0), 0);
}

// The stock correction of many titles shows its progress as each block of titles is stored, not
// at the end: the bar moves by blocks, every title's code passes through Label1, and each call
// comes outside any transaction.
TEST_P(Situazione, LaCorrezioneMostraIlProgressoABlocchi)
{
    for (int l = 1; l <= 120; ++l) {
        titolo(l);
        carico(1000 + l, kFornitore, l, 1);
    }
    QList<int> barra;
    QStringList codici;
    OSSERVATORE_VERIFICA o;
    o.barra = [&](int valore, int massimo) {
        EXPECT_EQ(massimo, 120);
        EXPECT_FALSE(d().inTransaction());
        barra << valore;
    };
    o.etichetta = [&](int n, const QString &testo) {
        if (n == 1)
            codici << testo;
    };
    EXPECT_EQ(CORREGGI_GIACENZE_PRENOTAZIONI(d(), 0, o), 120);
    EXPECT_EQ(barra, (QList<int>{0, 50, 100, 120}));
    ASSERT_EQ(codici.size(), 120);
    EXPECT_EQ(codici.first(), s("0001"));
    EXPECT_EQ(codici.last(), s("0120"));
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(QTA) FROM TB_ARTICOLO")), 120);
}

// Ordered reservations beyond the open order lines go back to waiting, the oldest keep state 1.
TEST_P(Situazione, LaCorrezioneRiportaGliOrdinatiOltreLeRigheDOrdineAperte)
{
    struct Caso {
        const char *nome;
        double inOrdine; // 0: no open order line
        const char *stati;
        const char *etichetta;
    };
    const Caso casi[] = {
        {"due copie in ordine", 2, "1=1 2=1 3=0 4=0", "CORRETTO (2)"},
        {"nessun ordine", 0, "1=0 2=0 3=0 4=0", "CORRETTO (4)"},
        {"ordine sufficiente", 4, "1=1 2=1 3=1 4=1", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SetUp();
        titolo(7);
        ordinati(7, {1, 1, 1, 1});
        // Booked in reverse of the serving numbers: the oldest bookings are pupils 1 and 2.
        for (int a = 1; a <= 4; ++a)
            esegui(s("UPDATE TB_ANAGRAFICA SET COD_INTERNO = ? WHERE CODICE = ?"),
                   {QString::number(5 - a), a});
        carico(100, kAltro, 7, 0);
        if (c.inOrdine > 0) {
            documento(200, 10, kFornitore, QDate(2024, 9, 5));
            rigaDoc(200, 7, "O", c.inOrdine);
        }
        QString etichetta5 = s("?");
        OSSERVATORE_VERIFICA o;
        o.etichetta = [&](int n, const QString &t) {
            if (n == 5)
                etichetta5 = t;
        };
        EXPECT_EQ(CORREGGI_GIACENZE_PRENOTAZIONI(d(), 0, o), 1);
        EXPECT_EQ(stati(7), s(c.stati));
        EXPECT_EQ(etichetta5, s(c.etichetta));
    }
}

// A damaged archive: copies held above the stock, ordered rows above the open order lines, a
// reservation whose title left its class list, a negative stock. The opening checks and the
// general check bring it back to the engine's invariants.
TEST_P(Situazione, LaVerificaGeneraleRiportaLArchivioAgliInvarianti)
{
    for (int l = 7; l <= 9; ++l)
        titolo(l, 10, 5, 5);
    associa(5, kFornitore);
    lista(40, 7);
    lista(40, 8);
    for (int c = 1; c <= 6; ++c)
        alunno(c, QString::number(c));
    // Title 7: 2 copies loaded, 4 pupils hold one each.
    carico(100, kFornitore, 7, 2);
    for (int c = 1; c <= 4; ++c)
        prenota({.cliente = c, .libro = 7, .stato = 2, .rifLista = 40});
    // Title 8: 5 ordered, 1 copy on an open order line, none loaded but one copy collected.
    carico(101, kFornitore, 8, 1);
    documento(200, 10, kFornitore, QDate(2024, 9, 5));
    rigaDoc(200, 8, "O", 1);
    for (int c = 1; c <= 5; ++c)
        prenota({.cliente = c,
                 .libro = 8,
                 .stato = 1,
                 .rifLista = 40,
                 .inOrdine = 1,
                 .codOrdine = 200,
                 .dataOrdine = QDate(2024, 9, 5)});
    prenota({.cliente = 6, .libro = 8, .stato = 3, .consegna = QDate(2024, 9, 10)});
    // Title 9 left the class list of pupil 6; its stock is negative.
    prenota({.cliente = 6, .libro = 9, .rifLista = 40});
    esegui(s("UPDATE TB_ARTICOLO SET QTA = -3 WHERE CODICE = 9"));

    CONTROLLI_APERTURA_SITUAZIONE(d());
    QStringList fasi;
    OSSERVATORE_VERIFICA o;
    o.stato = [&](const QString &t) { fasi << t; };
    BACCHETTA_MAGICA(d(), 0, o);
    EXPECT_EQ(fasi.first(), s("Elaborazione : fase 01"));
    EXPECT_TRUE(fasi.contains(s("Elaborazione : fase 03.04")));
    EXPECT_EQ(fasi.last(), s("Termine Elaborazione"));
    EXPECT_TRUE(log().contains(s("INIZIO ELABORAZIONE")));
    EXPECT_TRUE(log().contains(s("FINE pulizia archivio magazzino.")));

    for (int libro : {7, 8, 9}) {
        SCOPED_TRACE(libro);
        const double giacenza = numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {libro});
        EXPECT_GE(giacenza, 0);
        EXPECT_LE(CALCOLA_QTA_DA_RITIRARE(d(), libro), giacenza);
        ELENCO_ALUNNI elenco;
        double aperte = 0;
        CALCOLA_QTA_ORDINATA_FORNITORE(d(), libro, aperte);
        EXPECT_LE(CALCOLA_QTA_ORDINATA_PRENOTAZIONI(d(), libro, elenco), aperte);
    }
    // The two copies of title 7 held by the first pupils; one ordered copy of title 8 kept.
    EXPECT_EQ(stati(7), s("1=2 2=2 3=0 4=0"));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 8 AND STATO = 1")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 8 AND STATO = 3")), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 9")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE QTA < 0")), 0);
}

// The stock correction reads each title's stock once. A publisher without a description gives
// the stock its own count date, where the held copies are still checked against the newest
// count: title 7 was counted 4 copies at that date and 1 later, and three pupils hold a copy.
// Held copies go back to the newest count's 1 copy, then the stock of the publisher's date (4)
// is stored and gives three copies again, to the first serving numbers (compared as text).
TEST_P(Situazione, LaCorrezioneUsaLaDataDInventarioDellEditore)
{
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE, DATA_UINVENTARIO) VALUES (5, '', '20240101')"));
    titolo(7, 10, 5);
    titolo(8, 10, 6); // a publisher not in the catalogue: the newest count
    for (const auto &[libro, data, copie] : {std::tuple{7, "20240101", 4}, std::tuple{7, "20240601", 1},
                                             std::tuple{8, "20240101", 4}, std::tuple{8, "20240601", 1}})
        esegui(s("INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES (?, ?, ?)"),
               {libro, s(data), copie});
    for (int libro : {7, 8}) {
        carico(100 + libro, kFornitore, libro, 0);
        ordinati(libro, {1, 1, 1}, 0, 2);
        ordinati(libro, {1, 1}, 10, 0);
    }
    EXPECT_EQ(CORREGGI_GIACENZE_PRENOTAZIONI(d(), 0), 2);
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")), 4);
    EXPECT_EQ(stati(7), s("1=2 2=2 3=0 11=2 12=2"));
    EXPECT_DOUBLE_EQ(numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 8")), 1);
    EXPECT_EQ(stati(8), s("1=2 2=0 3=0 11=0 12=0"));
}

INSTANTIATE_TEST_SUITE_P(Backend, Situazione, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
