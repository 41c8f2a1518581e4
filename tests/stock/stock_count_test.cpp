// The stock count on a small shop, on every backend: what a search selects and lists, the count
// saved at its date and the stock computed from it afterwards, the publishers stamped, the
// starting stock-taking, the text export and the print-out rows.

#include "stock_fixture.h"

#include "core/records/loaders_articles.h"
#include "core/records/stock_totals.h"
#include "stock/stock_count.h"
#include "stock/stock_prints.h"
#include "support/test_main.h"

#include <QFile>
#include <map>

using namespace stock_test;

namespace
{

class Conteggio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    Negozio n{GetParam()};

    std::map<int, double> conta(const RICERCA_INVENTARIO &r, QList<RIGA_CONTEGGIO> *righe = nullptr)
    {
        QList<RIGA_CONTEGGIO> trovate;
        EXPECT_TRUE(CONTA_INVENTARIO(n.d(), r, trovate));
        std::map<int, double> qta;
        for (const RIGA_CONTEGGIO &x : trovate)
            qta[x.CODICE] = x.QTA_TMP;
        if (righe)
            *righe = trovate;
        return qta;
    }
    double giacenza(int articolo, const QString &data)
    {
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(articolo, false, a);
        bool trovato = false;
        return CALCOLA_GIACENZA(a, data, QString(), trovato);
    }
};

RICERCA_INVENTARIO ricerca(int marca, int fornitore = 0, bool tutto = false, int ordine = 2)
{
    RICERCA_INVENTARIO r;
    r.MARCA = marca;
    r.FORNITORE = fornitore;
    r.TUTTO = tutto;
    r.ORDINAMENTO = ordine;
    return r;
}

} // namespace

TEST_P(Conteggio, SearchListsOnlyTitlesWithStockOfTheChoice)
{
    // by publisher, by supplier (its associated publishers), everything
    EXPECT_EQ(conta(ricerca(1)), (std::map<int, double>{{11, 12}, {13, 3}}));
    EXPECT_EQ(conta(ricerca(0, 100)), (std::map<int, double>{{11, 12}, {13, 3}}));
    EXPECT_EQ(conta(ricerca(0, 0, true)), (std::map<int, double>{{11, 12}, {13, 3}, {21, 4}}));
    // the search refreshes the stored stock; a negative stock is stored as 0
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 11")).toDouble(), 12);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 12")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 12")).toDouble(), 0);
}

TEST_P(Conteggio, NothingChosenChangesNothing)
{
    n.esegui("UPDATE TB_ARTICOLO SET QTA_TMP = 7 WHERE CODICE = 21");
    QList<RIGA_CONTEGGIO> righe;
    EXPECT_FALSE(CONTA_INVENTARIO(n.d(), ricerca(0), righe));
    EXPECT_EQ(n.messaggi->messages, QStringList{s("Selezionare una marca o un fornitore")});
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 21")).toDouble(), 7);
}

TEST_P(Conteggio, OrdersFollowTheAnswer)
{
    n.esegui("UPDATE TB_ARTICOLO SET L_ISBN = '2' WHERE CODICE = 11");
    n.esegui("UPDATE TB_ARTICOLO SET L_ISBN = '1' WHERE CODICE = 13");
    QList<RIGA_CONTEGGIO> righe;
    auto codici = [&] {
        QList<int> c;
        for (const RIGA_CONTEGGIO &r : righe)
            c << r.CODICE;
        return c;
    };
    conta(ricerca(1, 0, false, 1), &righe);
    EXPECT_EQ(codici(), (QList<int>{11, 13})); // Z001, Z003
    conta(ricerca(1, 0, false, 2), &righe);
    EXPECT_EQ(codici(), (QList<int>{13, 11}));
    conta(ricerca(1, 0, false, 3), &righe);
    EXPECT_EQ(codici(), (QList<int>{11, 13})); // Matematica, Romanzo
}

TEST_P(Conteggio, SavedCountIsTheStockAtItsDateAndAfter)
{
    QList<RIGA_CONTEGGIO> righe;
    conta(ricerca(1), &righe);
    SALVA_INVENTARIO(n.d(), righe, s("20240614"), kOggi);

    // one row per listed title, with its prices; the publisher stamped with today, not the count date
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614'")).toInt(), 2);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQUISTO FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614' "
                                "AND COD_ARTICOLO = 13"))
                         .toDouble(),
                     9.9);
    EXPECT_EQ(n.valore(s("SELECT VALORE_IVA FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614' AND "
                         "COD_ARTICOLO = 11"))
                  .toInt(),
              4);
    EXPECT_EQ(n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = 1")).toString(),
              s("20240615"));
    EXPECT_TRUE(n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = 2")).toString().isEmpty());

    // the stock computed from the saved count equals what was counted, at the date and through the engine
    for (const RIGA_CONTEGGIO &r : righe) {
        EXPECT_DOUBLE_EQ(giacenza(r.CODICE, s("20240614")), r.QTA_TMP) << r.CODICE;
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(r.CODICE, false, a);
        EXPECT_DOUBLE_EQ(AGGIORNA_GIACENZA_ARTICOLO(n.d(), a, QString(), a.QTA), r.QTA_TMP) << r.CODICE;
    }
    // a sale after the count date lowers it
    n.documento(20, 200, kOggi, 11, 2, "S");
    EXPECT_DOUBLE_EQ(giacenza(11, s("20240614")), 10);

    // saving the same count again writes every row again
    SALVA_INVENTARIO(n.d(), righe, s("20240614"), kOggi);
    EXPECT_EQ(n.valore(s("SELECT COUNT(*) FROM TB_INVENTARI WHERE DATA_INVENTARIO = '20240614'")).toInt(), 4);
}

TEST_P(Conteggio, ClosingZeroesOnlyItsOwnCount)
{
    QList<RIGA_CONTEGGIO> righe;
    conta(ricerca(1), &righe);
    n.esegui("UPDATE TB_ARTICOLO SET QTA_TMP = 4 WHERE CODICE = 21"); // another workstation's count
    AZZERA_CONTEGGIO(n.d(), {11, 13});
    EXPECT_EQ(n.valore(s("SELECT SUM(QTA_TMP) FROM TB_ARTICOLO WHERE MARCA = 1")).toDouble(), 0);
    EXPECT_EQ(n.valore(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 21")).toDouble(), 4);
}

TEST_P(Conteggio, StartingStockTakingAddsOnlyMissingRows)
{
    n.conteggio(21, "20240101", 6);
    EXPECT_EQ(INVENTARIO_DI_PARTENZA(n.d(), QDate(2024, 1, 1)), 2); // 13 and 22; 11, 12 and 21 have one
    EXPECT_EQ(INVENTARIO_DI_PARTENZA(n.d(), QDate(2024, 1, 1)), 0);
    EXPECT_DOUBLE_EQ(
        n.valore(s("SELECT PREZZO_VENDITA FROM TB_INVENTARI WHERE COD_ARTICOLO = 22")).toDouble(), 22);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_PRESENTE FROM TB_INVENTARI WHERE COD_ARTICOLO = 21")).toDouble(),
                     6);
    // publishers are not stamped
    EXPECT_EQ(n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = 1")).toString(),
              s("20240101"));
}

TEST_P(Conteggio, PrintRowsShowHeldFreeAndOrderedCopies)
{
    conta(ricerca(0, 100, false, 1));
    // after the count: one copy of 11 held for an arrived reservation, 3 ordered for reservations
    // with order lines of 5; 2 of 13 ordered for reservations without order lines
    auto prenota = [&](int cliente, int libro, double qta, int stato) {
        n.esegui("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                 "DATA_PRENOT, QTA, QTA_RIT, "
                 "STATO, QTA_INORDINE, FLAG_PAUSA_ORDINI) VALUES (:C, :L, 0, 0, 1, :D, :Q, 0, :S, :O, 0)",
                 {{s("C"), cliente},
                  {s("L"), libro},
                  {s("D"), QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
                  {s("Q"), qta},
                  {s("S"), stato},
                  {s("O"), stato == 1 ? qta : 0}});
    };
    n.esegui("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (300, 'C', 'ALUNNO')");
    prenota(300, 11, 1, 2);
    prenota(300, 11, 3, 1);
    prenota(300, 13, 2, 1);
    n.documento(30, 100, QDate(2024, 6, 1), 11, 5, "O", false, 10);

    const QList<RIGA_STAMPA_CONTEGGIO> righe = RIGHE_STAMPA_CONTEGGIO(n.d(), ricerca(0, 100, false, 1));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].MARCA, s("ZANICHELLI"));
    EXPECT_EQ(righe[0].CODICE, s("Z001"));
    EXPECT_EQ(righe[0].PRENOTATI, s("1"));
    EXPECT_EQ(righe[0].DISPONIBILI, s("11"));
    EXPECT_EQ(righe[0].ORDINATI, s("5 (-)"));
    EXPECT_EQ(righe[1].ORDINATI, s(" (+)"));
    EXPECT_EQ(FORNITORE_STAMPA_CONTEGGIO(n.d(), righe, 100), s("ALFA DISTRIBUZIONE"));
    EXPECT_EQ(FORNITORE_STAMPA_CONTEGGIO(n.d(), righe, 0), QString());
}

TEST_P(Conteggio, CategoryRowsFollowSupplierPublisherAndCategory)
{
    n.conteggio(11, "20240614", 12, 15, 20);
    n.conteggio(13, "20240614", 3, 9.9, 15);
    n.conteggio(21, "20240614", 4, 7.2, 12);
    n.conteggio(22, "20240614", 0, 16.5, 22);
    auto codici = [](const QList<RIGA_STAMPA_INVENTARIO> &r) {
        QList<int> c;
        for (const RIGA_STAMPA_INVENTARIO &x : r)
            c << x.CODICE;
        return c;
    };
    // NARRATIVA (MONDADORI, ZANICHELLI) before SCOLASTICA
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 0, 0, s("20240614"), false)),
              (QList<int>{21, 13, 22, 11}));
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 0, 0, s("20240614"), true)), (QList<int>{21, 13, 11}));
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 100, 0, s("20240614"), false)), (QList<int>{13, 11}));
    // a supplier with no publisher in this company: every article of the date
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 101, 0, s("20240614"), false)),
              (QList<int>{21, 13, 22, 11}));
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 2, 0, 0, s("20240614"), false)), (QList<int>{21, 22}));
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 0, 20, s("20240614"), false)), (QList<int>{22, 11}));
    // an article without a category row is left out
    n.esegui("UPDATE TB_ARTICOLO SET CATEGORIA = 99 WHERE CODICE = 21");
    EXPECT_EQ(codici(RIGHE_STAMPA_CATEGORIE(n.d(), 0, 0, 0, s("20240614"), false)), (QList<int>{13, 22, 11}));
}

// The rows a count lists are the search read again after the count, field by field and in its
// order: more titles than one block, stocks above, at and below zero and fractional, a publisher
// associated twice with the same supplier, every order, by publisher, supplier and everything.
TEST_P(Conteggio, ListedRowsAreTheSearchReadAgainAfterTheCount)
{
    n.esegui("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (1, 100, 2)");
    // Every order has one answer: no two titles of a publisher share a code.
    n.esegui("UPDATE TB_ARTICOLO SET L_ISBN = CODICE");
    for (int i = 0; i < 260; ++i) {
        const int codice = 1000 + i;
        const QByteArray interno = QByteArray("T") + QByteArray::number((i * 37) % 260 + 1000);
        const QByteArray titolo = QByteArray("Titolo ") + QByteArray::number(2000 - i);
        n.articolo(codice, i % 3 + 1, 10, 10 + i, 6 + i, interno.constData(), titolo.constData(), "Autore");
        n.esegui("UPDATE TB_ARTICOLO SET L_ISBN = :I, QTA_TMP = 5 WHERE CODICE = :C",
                 {{s("I"), QString::number((i * 71) % 260 + 5000)}, {s("C"), codice}});
        if (i % 2 == 0)
            n.documento(2000 + i, 100, QDate(2024, 2, 1), codice, i % 5 == 0 ? 2.5 : i % 4 + 1, "C");
        if (i % 3 == 0)
            n.documento(3000 + i, 200, QDate(2024, 3, 1), codice, i % 4, "S");
    }
    const auto riga = [](const RIGA_CONTEGGIO &r) {
        return s("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                   .arg(r.CODICE)
                   .arg(r.COD_MARCA)
                   .arg(r.COD_FORNITORE)
                   .arg(r.COD_INTERNO, r.CODBAR_UNITARIO, r.L_ISBN, r.DESCRIZIONE, r.LINEA, r.L_VOLUME) +
               s("%1 %2 %3").arg(r.QTA_TMP).arg(r.PREZZO).arg(r.PREZZO_ACQ);
    };
    for (const RICERCA_INVENTARIO &base : {ricerca(1), ricerca(0, 100), ricerca(0, 0, true)})
        for (int ordine = 0; ordine <= 3; ++ordine) {
            RICERCA_INVENTARIO r = base;
            r.ORDINAMENTO = ordine;
            SCOPED_TRACE(testing::Message() << r.MARCA << '/' << r.FORNITORE << '/' << ordine);
            QList<RIGA_CONTEGGIO> contate;
            ASSERT_TRUE(CONTA_INVENTARIO(n.d(), r, contate));
            const QList<RIGA_CONTEGGIO> rilette = RIGHE_CONTEGGIO(r);
            ASSERT_GT(rilette.size(), 20);
            ASSERT_EQ(contate.size(), rilette.size());
            for (int i = 0; i < rilette.size(); ++i)
                EXPECT_EQ(riga(contate[i]), riga(rilette[i])) << i;
        }
    // Titles without stock are written 0 and not listed.
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 1001")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_TMP FROM TB_ARTICOLO WHERE CODICE = 1000")).toDouble(), 2.5);
}

TEST(ConteggioTesto, ExportWritesFixedColumnsInWindows1252)
{
    Negozio n(db::Backend::SQLite, false);
    RIGA_CONTEGGIO r;
    r.COD_INTERNO = s("Z001");
    r.DESCRIZIONE = s("Città");
    r.L_VOLUME = s("99");
    r.QTA_TMP = 12;
    const QString file = ESPORTA_CONTEGGIO({r});
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray atteso = QByteArray("    Z001") + QByteArray(60 - 17, ' ') +
                              QByteArray("Citt\xe0 vol. Unico ") + QByteArray("      12\r\n");
    EXPECT_EQ(f.readAll(), atteso);
    EXPECT_EQ((QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther)),
              QFileDevice::Permissions());
}

INSTANTIATE_TEST_SUITE_P(Backend, Conteggio, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
