// The recorded stock-takings on every backend: the tree, the rows with the quantities moved in
// the year, corrections, completion with zero rows, deletions with the publishers' dates
// recomputed, the revaluation and the spreadsheet.

#include "stock_fixture.h"

#include "stock/stocktaking.h"
#include "support/test_main.h"

#include <QFile>

using namespace stock_test;

namespace
{

// Parameterised over the database backend; every test starts from the store plus the three counts
// of 20240614 that SetUp adds.
class Situazione : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // Counts for articles 11 and 13 of publisher 1 (ZANICHELLI) and 21 of MONDADORI; the
        // fourth argument is the price valued, as the value 12 × 15 + 3 × 9.9 below shows.
        n.conteggio(11, "20240614", 12, 15, 20);
        n.conteggio(13, "20240614", 3, 9.9, 15);
        n.conteggio(21, "20240614", 4, 7.2, 12);
    }
    // Last stock-taking date recorded on the publisher, as text; empty once the publisher has none
    // left.
    QString dataMarca(int marca)
    {
        return n.valore(s("SELECT DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE = :M"), {{s("M"), marca}})
            .toString();
    }
    // Rows of every publisher on the date, used to see what corrections and deletions leave
    // behind.
    int righe(const char *data)
    {
        return n
            .valore(s("SELECT COUNT(*) FROM TB_INVENTARI WHERE DATA_INVENTARIO = :D"), {{s("D"), s(data)}})
            .toInt();
    }
    Negozio n{GetParam()};
};

} // namespace

TEST_P(Situazione, TreeListsEveryPublisherWithItsDates)
{
    const QList<NODO_MARCA> albero = ALBERO_INVENTARI(n.d());
    QStringList nomi;
    for (const NODO_MARCA &m : albero)
        nomi << m.DESCRIZIONE;
    const int laterza = nomi.indexOf(s("LATERZA"));
    ASSERT_GE(laterza, 0);
    // by description
    EXPECT_EQ(nomi.mid(laterza, 3), (QStringList{s("LATERZA"), s("MONDADORI"), s("ZANICHELLI")}));
    // A publisher with no stock-taking is still listed, with no dates.
    EXPECT_TRUE(albero[laterza].DATE.isEmpty());
    EXPECT_EQ(albero[laterza + 1].DATE, QStringList{s("20240614")});
    EXPECT_EQ(albero[laterza + 2].DATE, (QStringList{s("20240101"), s("20240614")}));
    // The dates over all publishers, each once, ascending.
    EXPECT_EQ(DATE_INVENTARI(n.d()), (QStringList{s("20240101"), s("20240614")}));
}

TEST_P(Situazione, RowsCarryTheYearsMovedQuantities)
{
    // Only movements from 1 January of the stock-taking's year up to and including its date count,
    // so 30 December 2023 and 16 June 2024 fall outside.
    n.documento(40, 200, QDate(2023, 12, 30), 11, 7, "S");     // last year: not counted
    n.documento(41, 200, QDate(2024, 6, 14), 11, 1, "S");      // on the date: counted
    n.documento(42, 200, QDate(2024, 6, 16), 11, 9, "S");      // after: not counted
    n.documento(43, 200, QDate(2024, 5, 2), 11, 2, "C", true); // customer return: nowhere
    n.documento(44, 100, QDate(2024, 5, 3), 11, 1, "S", true); // supplier return
    n.esegui("UPDATE TB_ARTICOLO SET L_VOLUME = '99' WHERE CODICE = 13");
    const QList<RIGA_INVENTARIO_MARCA> r = RIGHE_INVENTARIO(n.d(), 1, s("20240614"), true);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].COD_INTERNO, s("Z001"));
    EXPECT_DOUBLE_EQ(r[0].QTA_CARICATA, 10);
    EXPECT_DOUBLE_EQ(r[0].QTA_RESA, 1);
    EXPECT_DOUBLE_EQ(r[0].QTA_VENDUTA, 4);
    EXPECT_EQ(ARTICOLO_INVENTARIO(r[1]), s("Romanzo Unico"));
    // Sum of quantity × price over the two rows: 12 × 15 + 3 × 9.9 = 209.7.
    EXPECT_DOUBLE_EQ(VALORE_INVENTARIO(r), 12 * 15 + 3 * 9.9);
    // without the detail the three columns stay 0; a cancelled article is not listed
    EXPECT_DOUBLE_EQ(RIGHE_INVENTARIO(n.d(), 1, s("20240614"), false)[0].QTA_CARICATA, 0);
    n.esegui("UPDATE TB_ARTICOLO SET ANNULLATO = 1 WHERE CODICE = 13");
    EXPECT_EQ(RIGHE_INVENTARIO(n.d(), 1, s("20240614"), false).size(), 1);
    // the movements, newest first, by kind
    const QList<MOVIMENTO_INVENTARIO> m = MOVIMENTI_ARTICOLO_INVENTARIO(n.d(), 11);
    // This list has no date window: the 16 June sale, left out of the counted quantities, comes
    // first, dated day/month/year.
    ASSERT_GE(m.size(), 3);
    EXPECT_EQ(m[0].DATA, s("16/06/2024"));
    EXPECT_EQ(m[0].TIPO, s("Scarico (Vendita)"));
    EXPECT_EQ(m.last().TIPO, s("Scarico (Vendita)"));
}

TEST_P(Situazione, CorrectionsAndZeroRows)
{
    // A correction overwrites the counted quantity of one row and keeps fractions.
    CORREGGI_QTA_INVENTARIO(n.d(), s("20240614"), 11, 2.5);
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT QTA_PRESENTE FROM TB_INVENTARI WHERE COD_ARTICOLO = 11 AND "
                                "DATA_INVENTARIO = '20240614'"))
                         .toDouble(),
                     2.5);
    ELIMINA_VOCE_INVENTARIO(n.d(), s("20240614"), 13);
    EXPECT_EQ(righe("20240614"), 2);
    // With 13's row gone, the publisher's articles lacking a row on the date (12 and 13) get one
    // each; a second call finds none missing, so nothing doubles: 2 left + 2 added = 4.
    EXPECT_EQ(AGGIUNGI_TITOLI_ZERO(n.d(), 1, s("20240614")), 2); // 12 and 13
    EXPECT_EQ(AGGIUNGI_TITOLI_ZERO(n.d(), 1, s("20240614")), 0);
    EXPECT_EQ(righe("20240614"), 4);
}

TEST_P(Situazione, DeletionsRecomputeThePublishersDates)
{
    // Both publishers are marked as last counted on 20240614, so the recomputation shows.
    n.esegui("UPDATE TB_MARCA SET DATA_UINVENTARIO = '20240614' WHERE CODICE IN (1, 2)");
    // Removes only publisher 1's rows of that date; its date falls back to its earlier
    // stock-taking, 20240101, while MONDADORI keeps its own.
    ELIMINA_INVENTARIO_MARCA(n.d(), 1, s("20240614"));
    EXPECT_EQ(righe("20240614"), 1); // MONDADORI's row stays
    EXPECT_EQ(dataMarca(1), s("20240101"));
    EXPECT_EQ(dataMarca(2), s("20240614"));

    // Puts back a row of publisher 1, so the date again holds rows of both publishers before the
    // whole date is deleted.
    n.conteggio(11, "20240614", 12);
    ELIMINA_INVENTARIO_DATA(n.d(), s("20240614"));
    EXPECT_EQ(righe("20240614"), 0);
    EXPECT_EQ(righe("20240101"), 2);
    EXPECT_EQ(dataMarca(1), s("20240101"));
    // MONDADORI had no other stock-taking, so its date is cleared.
    EXPECT_TRUE(dataMarca(2).isEmpty());
}

TEST_P(Situazione, RevaluationTakesTheLastPurchasePriceOfTheReferenceDate)
{
    // a purchase of 13 at 8.1234 net; 11's last purchase is priced as counted, 21 has none
    n.esegui("UPDATE TB_MOVIMENTO SET PREZZO = 8.1234 WHERE COD_DOCUMENTO = 4");
    n.esegui("UPDATE TB_MOVIMENTO SET PREZZO = 15 WHERE COD_DOCUMENTO = 1");
    // Only 13's row changes, hence 1: 11's last purchase at 15 matches its counted price, and 21
    // has no purchase, so it keeps 7.2.
    EXPECT_EQ(RIVALUTA_INVENTARIO(n.d(), s("20240614")), 1);
    const QVariantMap v{{s("D"), s("20240614")}};
    // Stored to three decimals: 8.1234 becomes 8.123, and the sale price takes the same value.
    EXPECT_DOUBLE_EQ(
        n.valore(
             s("SELECT PREZZO_ACQUISTO FROM TB_INVENTARI WHERE COD_ARTICOLO = 13 AND DATA_INVENTARIO = :D"),
             v)
            .toDouble(),
        8.123);
    EXPECT_DOUBLE_EQ(
        n.valore(
             s("SELECT PREZZO_VENDITA FROM TB_INVENTARI WHERE COD_ARTICOLO = 13 AND DATA_INVENTARIO = :D"), v)
            .toDouble(),
        8.123);
    EXPECT_DOUBLE_EQ(
        n.valore(
             s("SELECT PREZZO_ACQUISTO FROM TB_INVENTARI WHERE COD_ARTICOLO = 21 AND DATA_INVENTARIO = :D"),
             v)
            .toDouble(),
        7.2);
    // the old stock-taking is untouched
    EXPECT_DOUBLE_EQ(n.valore(s("SELECT PREZZO_ACQUISTO FROM TB_INVENTARI WHERE COD_ARTICOLO = 11 AND "
                                "DATA_INVENTARIO = '20240101'"))
                         .toDouble(),
                     14);
}

TEST_P(Situazione, SpreadsheetIsWrittenWhereThePartNamesIt)
{
    // Publisher 1 is padded to four digits and followed by the date: INVENTARIO_0001 then
    // 20240614.
    const QString file = NOME_FILE_INVENTARIO_XLSX(1, s("20240614"));
    EXPECT_TRUE(file.endsWith(s("/INVENTARIO_000120240614.xlsx")));
    QString errore;
    ASSERT_TRUE(ESPORTA_INVENTARIO_XLSX(RIGHE_INVENTARIO(n.d(), 1, s("20240614"), true), 1, s("20240614"),
                                        file, errore))
        << errore.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, whose first two bytes are "PK".
    EXPECT_TRUE(f.read(2) == QByteArray("PK"));
}

TEST_P(Situazione, LabelsOfEveryRowOfThePublisherAtAnyDate)
{
    // ZANICHELLI: 11 counted 5 and 12, 12 counted 2.5, 13 counted 3 and 0
    n.esegui("UPDATE TB_INVENTARI SET QTA_PRESENTE = 2.5 WHERE COD_ARTICOLO = 12");
    // A zero count for 13 on the older date, so 13's rows are 3 and 0.
    n.conteggio(13, "20240101", 0);
    n.esegui("UPDATE TB_ARTICOLO SET CODBAR_UNITARIO = '9788808123456' WHERE CODICE = 11");
    // Past its first entry, the list holds the publishers by description.
    EXPECT_EQ(MARCHE_ETICHETTE().mid(1), (QStringList{s("LATERZA"), s("MONDADORI"), s("ZANICHELLI")}));
    PREPARA_TABELLA_ETICHETTE(n.d());
    // A stray row, to show that preparing the table again empties it.
    n.esegui("INSERT INTO TB_TMPBARRE (COD_ARTICOLO, QTA) VALUES (99, 1)");
    // made anew: the rows of an earlier run are gone
    PREPARA_TABELLA_ETICHETTE(n.d());
    // One label per unit counted over all dates: 11 gives 5 + 12 = 17, 12's 2.5 gives 2, 13 gives
    // 3 plus 1 for its zero row, 23 in all.
    EXPECT_EQ(AGGIUNGI_ETICHETTE_MARCA(n.d(), s("ZANICHELLI")), 17 + 2 + 3 + 1);
    // LATERZA has no rows, so it gives no labels.
    EXPECT_EQ(AGGIUNGI_ETICHETTE_MARCA(n.d(), s("LATERZA")), 0);
    const auto etichette = [&](int articolo) {
        return n
            .valore(s("SELECT COUNT(*) FROM TB_TMPBARRE WHERE COD_ARTICOLO = :A AND QTA = 1"),
                    {{s("A"), articolo}})
            .toInt();
    };
    EXPECT_EQ(etichette(11), 17);
    EXPECT_EQ(etichette(12), 2);
    EXPECT_EQ(etichette(13), 4); // a row counted 0 still gives one label
    EXPECT_EQ(etichette(99), 0);
    // Each label row carries the article's description and unit barcode, with expiry and lot left
    // empty.
    EXPECT_EQ(
        n.valore(
             s("SELECT COUNT(*) FROM TB_TMPBARRE WHERE COD_ARTICOLO = 11 AND DESCRIZIONE = 'Matematica 1' "
               "AND CODBAR_UNITARIO = '9788808123456' AND DATA_CONSUMAZIONE = '' AND PR_LOTTO = ''"))
            .toInt(),
        17);
}

// One instance per backend that testdb reports available, each named after its backend.
INSTANTIATE_TEST_SUITE_P(Backend, Situazione, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
