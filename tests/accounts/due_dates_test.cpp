// Due dates of account cards: start and due dates of every term kind, instalments in whole units
// with the remainder on the last, the VAT as first instalment, split payment and withholding,
// collection charges, the refusal for a due date presented to the bank, the log lines.

#include "accounts/due_dates.h"
#include "support/money_archive.h"

#include "support/test_main.h"

#include <random>

namespace
{

using namespace soldi;
using namespace contabilita;

TEST(DateDiScadenza, InizioEScadenzaPerTipoDiTermine)
{
    ZUP_Setting salvate = IMPOSTAZIONI;
    const struct {
        const char *tipo;
        QDate documento;
        int giorni;
        int successivi;
        QDate atteso;
        int installazione;
    } casi[] = {
        {"FM", QDate(2025, 1, 15), 30, 0, QDate(2025, 2, 28), 1000}, // 31/01 + 29 = 01/03: day 1
        {"FM", QDate(2025, 1, 15), 60, 0, QDate(2025, 3, 31), 1000}, // 31/03: day >= 24
        {"FM", QDate(2025, 4, 10), 30, 0, QDate(2025, 5, 31), 1000}, // 29/05 -> 31/05
        {"DF", QDate(2025, 4, 10), 30, 0, QDate(2025, 5, 9), 1000},  // the start day counts
        {"FM", QDate(2025, 1, 15), 30, 10, QDate(2025, 3, 10), 1000},
        {"FM", QDate(2024, 1, 20), 30, 0, QDate(2024, 2, 29), 1000}, // leap year
        {"FM", QDate(2025, 12, 5), 30, 0, QDate(2026, 1, 31), 1000}, // year end
        {"DF", QDate(2025, 12, 15), 30, 0, QDate(2026, 1, 13), 1000},
        {"FM", QDate(2024, 11, 5), 35, 0, QDate(2024, 12, 31), 1000}, // 04/01 -> end of December
        {"FM", QDate(2025, 1, 15), 30, 0, QDate(2025, 3, 31), 1116},  // bimonthly: from end of February
        {"FM", QDate(2025, 2, 15), 30, 0, QDate(2025, 3, 31), 1116},
        // "rimessa diretta": due on the start date (the old "start + days - 1" gave the day before)
        {"DF", QDate(2025, 4, 10), 0, 0, QDate(2025, 4, 10), 1000},
    };
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        const QDate inizio = inizioScadenze(s(c.tipo), c.documento, QDate());
        EXPECT_EQ(dataScadenza(s(c.tipo), inizio, c.giorni, c.successivi), c.atteso)
            << c.tipo << " " << c.documento.toString(Qt::ISODate).toStdString() << " " << c.giorni;
    }
    EXPECT_EQ(inizioScadenze(s("RF"), QDate(2025, 1, 15), QDate(2025, 1, 20)), QDate(2025, 1, 20));
    EXPECT_FALSE(inizioScadenze(s("AA"), QDate(2025, 1, 15), QDate()).isValid());
    IMPOSTAZIONI = salvate;
}

class Scadenze : public Archivio
{
  protected:
    // A card of party 1 on a document of 15/01/2025.
    int scheda(int pagamento, double imponibile, double iva, double ritenuta = 0, int anagrafica = 1,
               int documento = 0)
    {
        if (documento == 0) {
            Testata t;
            t.anagrafica = anagrafica;
            t.pagamento = pagamento;
            documento = this->documento(t);
        }
        const int codice = ++ultimaScheda;
        esegui(
            s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, "
              "DATA_MOVIMENTO, "
              "TOTALE_IMPONIBILE, TOTALE_IVA, RA_IMPORTO, IMPORTO_ARROTONDAMENTO, COD_PAGAMENTO, COD_DITTA) "
              "VALUES (?, ?, 1, ?, 'C', ?, ?, ?, ?, 0, ?, 1)"),
            {codice, documento, anagrafica, bound::day(QDate(2025, 1, 15)), imponibile, iva, ritenuta,
             pagamento});
        return codice;
    }
    QList<double> importi(int scheda)
    {
        QList<double> v;
        bound::Rows r(d(), s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
                      {scheda});
        while (r.next())
            v << r.number(0);
        return v;
    }
    QList<QDate> date(int scheda)
    {
        QList<QDate> v;
        bound::Rows r(d(),
                      s("SELECT DM_SCADENZA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
                      {scheda});
        while (r.next())
            v << r.date(0);
        return v;
    }
    int ultimaScheda = 0;
};

TEST_P(Scadenze, RateInteriConIlRestoSullUltima)
{
    pagamento(1, s("DF"), {30, 60, 90});
    const int c = scheda(1, 1000.50, 0);
    EXPECT_EQ(GENERAZIONE_SCADENZE(s("C"), c), 3);
    EXPECT_EQ(importi(c), (QList<double>{333, 333, 334.5}));
    EXPECT_EQ(date(c), (QList<QDate>{QDate(2025, 2, 13), QDate(2025, 3, 15), QDate(2025, 4, 14)}));

    // Regenerated from scratch: the rows follow the card.
    esegui(s("UPDATE TB_SCHEDARIO SET TOTALE_IMPONIBILE = 100, TOTALE_IVA = 22 WHERE CODICE = ?"), {c});
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(importi(c), (QList<double>{40, 40, 42}));

    // The party's bank on every row, not paid, of the card.
    bound::Rows r(d(),
                  s("SELECT CC_BANCA, COD_BANCA, STATO, FLAG_PRESENTATO, TB_COLLEGATO, COD_DITTA FROM "
                    "TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"),
                  {c});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), s("IT60X"));
    EXPECT_EQ(r.integer(1), 7);
    EXPECT_FALSE(r.value(2).toBool());
    EXPECT_FALSE(r.value(3).toBool());
    EXPECT_EQ(r.text(4), s("TB_SCHEDARIO"));
    EXPECT_EQ(r.integer(5), 1);
}

TEST_P(Scadenze, PrimaRataIva)
{
    pagamento(1, s("DF"), {30, 60, 90}, 0, false, true);
    const int c = scheda(1, 1000, 220);
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(importi(c), (QList<double>{220, 500, 500}));

    // VAT less withholding: the first instalment the VAT, the rest the amount due.
    const int r = scheda(1, 1000, 220, 200);
    GENERAZIONE_SCADENZE(s("C"), r);
    EXPECT_EQ(importi(r), (QList<double>{220, 400, 400}));

    // VAT 0: spread as without the VAT instalment (the old rule gave 500, 500, 500 for 1,000).
    const int z = scheda(1, 1000, 0);
    GENERAZIONE_SCADENZE(s("C"), z);
    EXPECT_EQ(importi(z), (QList<double>{333, 333, 334}));

    // A single instalment carries everything.
    pagamento(2, s("DF"), {30}, 0, false, true);
    const int u = scheda(2, 1000, 220);
    GENERAZIONE_SCADENZE(s("C"), u);
    EXPECT_EQ(importi(u), (QList<double>{1220}));
}

TEST_P(Scadenze, ScissioneRitenutaESenzaTermine)
{
    pagamento(1, s("DF"), {30, 60});
    Testata pa;
    pa.flagPa = 1;
    pa.pagamento = 1;
    const int documentoPa = documento(pa);
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, ESIGIBILITAIVA) VALUES (?, 'S')"),
           {documentoPa});
    const int c = scheda(1, 1000, 220, 100, 1, documentoPa);
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(importi(c), (QList<double>{450, 450})); // taxable less withholding, without VAT

    const int ritenuta = scheda(1, 1000, 220, 200);
    GENERAZIONE_SCADENZE(s("C"), ritenuta);
    EXPECT_EQ(importi(ritenuta), (QList<double>{510, 510}));

    // No term: one due date on the card's date for what a term would spread.
    const int senza = scheda(0, 1000, 220, 200);
    EXPECT_EQ(GENERAZIONE_SCADENZE(s("C"), senza), 0);
    EXPECT_EQ(importi(senza), (QList<double>{1020}));
    EXPECT_EQ(date(senza), (QList<QDate>{QDate(2025, 1, 15)}));
    // A term without days (as a new archive's terms of the e-invoice methods): the same one.
    pagamento(5, QString(), {});
    const int senzaGiorni = scheda(5, 1000, 220, 200);
    EXPECT_EQ(GENERAZIONE_SCADENZE(s("C"), senzaGiorni), 0);
    EXPECT_EQ(importi(senzaGiorni), (QList<double>{1020}));
    EXPECT_EQ(date(senzaGiorni), (QList<QDate>{QDate(2025, 1, 15)}));

    // "AA": the rows are deleted and none is written.
    pagamento(3, s("AA"), {30});
    esegui(s("UPDATE TB_SCHEDARIO SET COD_PAGAMENTO = 3 WHERE CODICE = ?"), {senza});
    GENERAZIONE_SCADENZE(s("C"), senza);
    EXPECT_TRUE(importi(senza).isEmpty());
}

TEST_P(Scadenze, RateTroncateAlleCifreDellInstallazione)
{
    pagamento(1, s("DF"), {30, 60, 90});
    // 1031, 1053, 1116: each instalment cut at the decimals, the last takes the remainder (the old
    // rule wrote 33.33 three times and lost a cent).
    for (int installazione : {1031, 1053, 1116}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        const int c = scheda(1, 100, 0);
        GENERAZIONE_SCADENZE(s("C"), c);
        const QList<double> v = importi(c);
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v.at(0), 33.33);
        EXPECT_EQ(v.at(1), 33.33);
        EXPECT_NEAR(v.at(2), 33.34, 1e-9);
    }
    IMPOSTAZIONI.ZUPCOD = 1031;
    IMPOSTAZIONI.CIFRE_DECIMALI = 3;
    const int c = scheda(1, 100, 0);
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(importi(c).at(0), 33.333);
    EXPECT_NEAR(importi(c).at(2), 33.334, 1e-9);
}

TEST_P(Scadenze, SpeseDelDocumentoERibaPagata)
{
    pagamento(1, s("FM"), {30, 60, 90}, 2);
    const int c = scheda(1, 300, 0);
    const int documento = valore(s("SELECT COD_DOCUMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"), {c}).toInt();
    // The charges are the document's own, stored by its save: the generator writes no header.
    esegui(s("UPDATE TB_DOCUMENTI SET SP_INCASSO = 1.5 WHERE CODICE = ?"), {documento});
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(numero(s("SELECT SP_INCASSO FROM TB_DOCUMENTI WHERE CODICE = ?"), {documento}), 1.5);

    pagamento(3, s("DF"), {30}, 0, false, false, 0, true);
    IMPOSTAZIONI.ZUPCOD = 1016;
    const int riba = scheda(3, 100, 0);
    GENERAZIONE_SCADENZE(s("C"), riba);
    EXPECT_TRUE(valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {riba}).toBool());
    // the row born paid holds back a regeneration that would write it unpaid (a supplier's)
    messaggi->messages.clear();
    GENERAZIONE_SCADENZE(s("F"), riba);
    EXPECT_TRUE(valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {riba}).toBool());
    EXPECT_EQ(messaggi->messages, QStringList{MSG_SCADENZE_PAGATE()});
    // and not one that writes it paid again
    GENERAZIONE_SCADENZE(s("C"), riba);
    EXPECT_EQ(messaggi->messages.size(), 1);

    EXPECT_TRUE(log().contains(s("[Generazione_Scadenze] ( CliFor:C;CodPAgamento:%1 )").arg(c)));
    EXPECT_TRUE(log().contains(s("[Generazione_Scadenze] 31/01/2025:30 S : 28/02/2025 I : 100")));
}

TEST_P(Scadenze, PresentateInBancaNonSiRigenerano)
{
    pagamento(1, s("DF"), {30, 60});
    const int c = scheda(1, 100, 0);
    GENERAZIONE_SCADENZE(s("C"), c);
    esegui(s("UPDATE TB_SCADENZIARIO SET FLAG_PRESENTATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {c});
    esegui(s("UPDATE TB_SCHEDARIO SET TOTALE_IMPONIBILE = 500 WHERE CODICE = ?"), {c});
    // A due date of an account under the same code belongs to someone else.
    esegui(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, TB_COLLEGATO, ORDINE, IMPORTO) VALUES (?, "
             "'TB_ANAGRAFICA', 1, 77)"),
           {c});
    messaggi->messages.clear();
    EXPECT_EQ(GENERAZIONE_SCADENZE(s("C"), c), 0);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_SCADENZE_PRESENTATE});
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND TB_COLLEGATO = "
                       "'TB_SCHEDARIO' AND IMPORTO = 50"),
                     {c})
                  .toInt(),
              2);

    esegui(s("UPDATE TB_SCADENZIARIO SET FLAG_PRESENTATO = 0 WHERE COD_DOCUMENTO = ?"), {c});
    GENERAZIONE_SCADENZE(s("C"), c);
    EXPECT_EQ(numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE TB_COLLEGATO = 'TB_ANAGRAFICA'")), 77);
}

// The due dates go in together; a row the archive refuses is logged and the others are still
// written, as one by one.
TEST_P(Scadenze, UnaScadenzaRifiutataNonFermaLeAltre)
{
    pagamento(1, s("DF"), {30, 60, 90});
    const int c = scheda(1, 1000.50, 0);
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_SCADENZIARIO WHEN NEW.ORDINE = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'guasto di prova'); END"));
    else
        esegui(
            s("CREATE TRIGGER GUASTO_PROVA BEFORE INSERT ON TB_SCADENZIARIO FOR EACH ROW IF NEW.ORDINE = 2 "
              "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto di prova'; END IF"));
    EXPECT_EQ(GENERAZIONE_SCADENZE(s("C"), c), 3);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(importi(c), (QList<double>{333, 334.5}));
    EXPECT_EQ(date(c), (QList<QDate>{QDate(2025, 2, 13), QDate(2025, 4, 14)}));
    EXPECT_TRUE(log().contains(s("! ERRORE ! INSERT INT TB_SCADENZIARIO")));
    EXPECT_TRUE(log().contains(s("guasto di prova")));
}

// Random cards with a term "DF", "FM" or "RF", no withholding, split payment or carried rounding:
// the due dates add up to taxable plus VAT.
TEST_P(Scadenze, LeScadenzeSommanoIlTotaleDellaScheda)
{
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "the same SQL on every backend";
    std::mt19937 caso(6102);
    const char *tipi[] = {"DF", "FM", "RF"};
    for (int p = 1; p <= 12; ++p) {
        QList<int> giorni;
        const int n = 1 + int(caso() % 6);
        for (int i = 0; i < n; ++i)
            giorni << int(caso() % 7) * 30;
        pagamento(p, s(tipi[caso() % 3]), giorni, 0, false, caso() % 2 == 0, int(caso() % 3) * 5);
    }
    for (int i = 0; i < 300; ++i) {
        const double imponibile = double(1 + caso() % 2000000) / 100;
        const double iva = double(1 + caso() % 400000) / 100;
        const int c = scheda(1 + int(caso() % 12), imponibile, iva);
        GENERAZIONE_SCADENZE(s("C"), c);
        double somma = 0;
        for (double v : importi(c))
            somma += v;
        EXPECT_NEAR(somma, imponibile + iva, 1e-6) << "card " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, Scadenze, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
