// Complete movements of an account: the columns each card and cash-book entry goes to, as the
// view gives them on every backend; currency conversion; totals and balances; deleting a
// cash-book entry clears the pointers to it.

#include "accounts/statement.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;

// Expected amount in each of the three columns a row can fall into: avere, entrata and uscita.
struct Atteso {
    double avere, entrata, uscita;
};

// Each case is a row with taxable 100 and VAT 22, so the amount is 122. The case's side, party
// kind, origin and description decide which single column gets 122, or whether no column gets
// anything. A negative avere marks a customer's advance ("Acconto n° 4"). The same text in lower
// case falls back to uscita, so the prefix match is case-sensitive.
TEST(ImportiMovimento, OgniCombinazioneDiLatoTipoEProvenienza)
{
    // IMPOSTAZIONI is global, so it is copied here and restored at the end. The EXPECTs below do
    // not abort the test, so the restore still runs when a case fails.
    ZUP_Setting salvate = IMPOSTAZIONI;
    // The article currency "1" matches each row's COD_VALUTA of 1, so no conversion applies and
    // 122 stays 122.
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    const struct {
        int dareAvere;
        const char *cliFor;
        const char *provenienza;
        const char *descrizione;
        Atteso atteso;
    } casi[] = {
        {3, "F", "S", "Fattura", {0, 0, 122}},
        {3, "C", "S", "Nota di credito", {0, 0, 122}},
        {3, "C", "S", "Acconto n° 4", {-122, 0, 0}},
        {3, "C", "S", "acconto n° 4", {0, 0, 122}}, // case-sensitive
        {1, "F", "P", "Pagamento", {0, 122, 0}},
        {2, "F", "P", "", {0, 122, 0}},
        {2, "C", "P", "Incasso", {0, 122, 0}},
        {1, "C", "S", "Fattura", {122, 0, 0}},
        {1, "C", "S", "Acconto", {122, 0, 0}},
        {0, "C", "P", "Rimborso", {0, 0, 122}},
        {1, "F", "S", "Nota di credito fornitore", {0, 122, 0}},
        // everything else counts nowhere
        {0, "F", "P", "", {0, 0, 0}},
        {3, "F", "P", "", {0, 0, 0}},
        {1, "C", "P", "", {0, 0, 0}},
        {3, "C", "P", "", {0, 0, 0}},
        {2, "C", "S", "", {0, 0, 0}},
        {2, "F", "S", "", {0, 0, 0}},
        {0, "C", "S", "", {0, 0, 0}},
        {-1, "C", "P", "", {0, 0, 0}},
        {1, "A", "S", "", {0, 0, 0}},
        {1, "c", "S", "", {0, 0, 0}},
    };
    // Side -1, party kind "A" and lower-case "c" are also among the cases that must land in no
    // column.
    for (const auto &c : casi) {
        RIGA_MOVIMENTO_COMPLESSIVO r;
        r.DAREAVERE = c.dareAvere;
        r.CLI_FOR = s(c.cliFor);
        r.PROVENIENZA = s(c.provenienza);
        r.DESCRIZIONE = s(c.descrizione);
        r.TOTALE_IMPONIBILE = 100;
        r.TOTALE_IVA = 22;
        r.COD_VALUTA = 1;
        r.DATA_MOVIMENTO = QDate(2025, 2, 1);
        // Sentinel 9 in every output: each case expects exact values in all three columns, so a
        // column the function left unwritten would show up as 9.
        double avere = 9, entrata = 9, uscita = 9;
        QString simbolo = s("x");
        CALCOLA_IMPORTI_MOVIMENTO(r, avere, entrata, simbolo, uscita);
        // Label for failure messages, such as "3 C S Acconto n° 4".
        const std::string caso =
            std::to_string(c.dareAvere) + " " + c.cliFor + " " + c.provenienza + " " + c.descrizione;
        EXPECT_DOUBLE_EQ(avere, c.atteso.avere) << caso;
        EXPECT_DOUBLE_EQ(entrata, c.atteso.entrata) << caso;
        EXPECT_DOUBLE_EQ(uscita, c.atteso.uscita) << caso;
        // The row's currency equals the article currency, so the symbol passed in must come back
        // unchanged.
        EXPECT_EQ(simbolo, s("x")) << caso; // same currency: symbol untouched
    }
    IMPOSTAZIONI = salvate;
}

// Fixture run once for each database backend (see the instantiation at the end), with helpers that
// insert cards and cash-book entries directly.
class Movimenti : public Archivio
{
  protected:
    void SetUp() override
    {
        // The base fixture's setup runs first; the changes below are applied on top of it.
        Archivio::SetUp();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        // Only the cash book is emptied here, so each test's entries are the only ones in
        // TB_MOVIMENTI.
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        // Party 1's second name and province make up the label "ROSSI SNC (PD)", which the first
        // view test expects on every row.
        esegui(s("UPDATE TB_ANAGRAFICA SET RAGSOC2 = 'SNC', FISC_PROV = 'PD' WHERE CODICE = 1"));
    }

    // Inserts a card in TB_SCHEDARIO with COD_TIPO 1, document 0 and company 1. NUM_MOVIMENTO is
    // the code as text and pagato is stored as 1 or 0. A null QVariant for valuta stores NULL, and
    // 0 stores no currency.
    void scheda(int codice, int anagrafica, const QString &cliFor, int dareAvere, double imponibile,
                double iva, const QString &descrizione, const QDate &data, bool pagato = false,
                int primaNota = 0, QVariant valuta = 1)
    {
        esegui(
            s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
              "DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, PAGATO, "
              "COD_PRIMANOTA, COD_VALUTA, COD_DITTA) VALUES (?, 0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {codice, anagrafica, cliFor, dareAvere, descrizione, bound::day(data), QString::number(codice),
             imponibile, iva, pagato ? 1 : 0, primaNota, valuta});
    }

    // A cash-book entry; verso is FLAG_EU (2 money in, 1 money out).
    void primaNota(int codice, int anagrafica, const QString &tipo, int verso, double imponibile, double iva,
                   const QDate &data, int scheda = 0)
    {
        // Currency is fixed at 1 and PAGATO at 1. REG_DATA and MOV_DATA both take data, the
        // description is "Prima nota <code>", and COD_SCHEDARIO links the card (0 for none).
        esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, COD_ANAGRAFICA, COD_VALUTA, COD_MOVIMENTO, TIPO_CLIENTE, "
                 "IMPORTO_IMPONIBILE, IMPORTO_IVA, DESCRIZIONE, TRASFERITO, FLAG_EU, REG_DATA, MOV_DATA, "
                 "PAGATO, "
                 "N_FATTURA, COD_SCHEDARIO, COD_DITTA) VALUES (?, ?, 1, 0, ?, ?, ?, ?, 0, ?, ?, ?, 1, '', ?, "
                 "1)"),
               {codice, anagrafica, tipo, imponibile, iva, s("Prima nota %1").arg(codice), verso,
                bound::day(data), bound::day(data), scheda});
    }
};

TEST_P(Movimenti, LaVistaMetteSchedeEPrimaNotaNelleColonneGiuste)
{
    const QDate g(2025, 2, 10);
    // Customer 1: invoice, credit note, advance; money in and out through the cash book.
    scheda(1, 1, s("C"), 1, 100, 22, s("Fattura n° 1"), g, true);
    scheda(2, 1, s("C"), 3, 10, 2.2, s("Nota di credito n° 2"), g);
    scheda(3, 1, s("C"), 3, 50, 0, s("Acconto n° 3"), g);
    // Entry linked to card 1, a day later, so it sorts after the cards.
    primaNota(10, 1, s("C"), 2, 100, 22, g.addDays(1), 1);
    primaNota(11, 1, s("C"), 1, 10, 2.2, g.addDays(2), 2);
    // Supplier 50: an invoice (side 3) and its payment (money out).
    scheda(4, 50, s("F"), 3, 200, 8, s("Fattura fornitore n° 4"), g);
    primaNota(12, 50, s("F"), 1, 200, 8, g.addDays(3), 4);

    const MOVIMENTI_COMPLESSIVI c = CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2025, 1, 1), QDate(2025, 12, 31));
    // Supplier 50's card and entry are left out of party 1's statement, leaving three cards and
    // two entries.
    ASSERT_EQ(c.righe.size(), 5);
    const struct {
        const char *provenienza;
        int codice;
        Atteso atteso;
        const char *pagato;
    } attesi[] = {
        {"S", 1, {122, 0, 0}, "Pagato"}, {"S", 2, {0, 0, 12.2}, ""},
        {"S", 3, {-50, 0, 0}, ""},       {"P", 10, {0, 122, 0}, ""}, // customer's money in
        {"P", 11, {0, 0, 12.2}, ""},                                 // customer's money out
    };
    for (int i = 0; i < 5; ++i) {
        const RIGA_MOVIMENTO_COMPLESSIVO &r = c.righe.at(i);
        EXPECT_EQ(r.PROVENIENZA, s(attesi[i].provenienza)) << i;
        EXPECT_EQ(r.CODICE, attesi[i].codice) << i;
        EXPECT_NEAR(r.avere, attesi[i].atteso.avere, 1e-9) << i;
        EXPECT_NEAR(r.entrata, attesi[i].atteso.entrata, 1e-9) << i;
        EXPECT_NEAR(r.uscita, attesi[i].atteso.uscita, 1e-9) << i;
        EXPECT_EQ(r.PAGATO, s(attesi[i].pagato)) << i;
        // Every row carries the party label built from the name fields set in SetUp.
        EXPECT_EQ(r.DAnagrafica, s("ROSSI SNC (PD)"));
    }
    // Amounts are formatted with a decimal comma, then a space and the symbol. The symbol is empty
    // here because no currency conversion took place.
    EXPECT_EQ(c.righe.at(0).TOTALE_AVERE, s("122,00 "));
    EXPECT_EQ(c.righe.at(2).TOTALE_AVERE, s("-50,00 "));
    EXPECT_TRUE(c.righe.at(0).TOTALE_E.isEmpty());
    // Totals: avere 122-50=72, entrata 122, uscita 12.2+12.2=24.4.
    EXPECT_NEAR(c.avere, 72, 1e-9);
    EXPECT_NEAR(c.entrata, 122, 1e-9);
    EXPECT_NEAR(c.uscita, 24.4, 1e-9);
    EXPECT_NEAR(c.saldo(), 97.6, 1e-9);
    // The statement balance is avere minus both entrata and uscita: 72-(122+24.4).
    EXPECT_NEAR(c.saldoEstratto(), 72 - 146.4, 1e-9);

    // The supplier's payment offsets its invoice.
    const MOVIMENTI_COMPLESSIVI f = CERCA_MOVIMENTI_COMPLESSIVI(50, QDate(2025, 1, 1), QDate(2025, 12, 31));
    ASSERT_EQ(f.righe.size(), 2);
    // The supplier's invoice 200+8 (side 3) goes to uscita, and its money-out entry goes to
    // entrata, so the two offset to a balance of 0.
    EXPECT_NEAR(f.righe.at(0).uscita, 208, 1e-9);
    EXPECT_NEAR(f.righe.at(1).entrata, 208, 1e-9);
    EXPECT_NEAR(f.saldo(), 0, 1e-9);
}

// The statement reads the cards and the cash book half by half: its rows, their order and its
// totals are those of the view, for a party with cards and entries of both signs among other
// parties' rows and rows outside the period.
TEST_P(Movimenti, LeRigheSonoQuelleDellaVista)
{
    // Party 7 has six rows in the period. Card 4 (2024) and entry 14 (2026) fall outside it, and
    // card 5 and entry 13 belong to party 8. Card 3 and entry 12 have a NULL currency, and entry
    // 12 has no card.
    const QDate g(2025, 3, 10);
    scheda(1, 7, s("C"), 1, 100, 22, s("Fattura n° 1"), g, true);
    scheda(2, 7, s("C"), 3, 10, 2.2, s("Nota di credito n° 2"), g.addDays(4));
    scheda(3, 7, s("C"), 3, 50, 0, s("Acconto n° 3"), g, false, 0, QVariant());
    scheda(4, 7, s("C"), 1, 70, 0, s("Fattura fuori periodo"), QDate(2024, 12, 31));
    scheda(5, 8, s("C"), 1, 999, 0, s("Altro cliente"), g);
    primaNota(10, 7, s("C"), 2, 100, 22, g, 1);
    primaNota(11, 7, s("C"), 1, 10, 2.2, g.addDays(4), 2);
    primaNota(12, 7, s("C"), 2, 5, 0, g.addDays(1));
    primaNota(13, 8, s("C"), 2, 999, 0, g);
    primaNota(14, 7, s("C"), 2, 1, 0, QDate(2026, 1, 1));
    esegui(s("UPDATE TB_MOVIMENTI SET COD_VALUTA = NULL WHERE CODICE = 12"));

    const QDate dal(2025, 1, 1), al(2025, 12, 31);
    const MOVIMENTI_COMPLESSIVI c = CERCA_MOVIMENTI_COMPLESSIVI(7, dal, al);
    // Reads the view with the same filter as the statement, over the half-open range [dal, al+1).
    // Rows are ordered by date, then by origin descending so cards (S) come before entries (P) on
    // the same day, then by code.
    bound::Rows v(
        d(),
        s("SELECT CODICE, PROVENIENZA, ANAGRAFICA, TOTALE_IMPONIBILE, TOTALE_IVA, DAREAVERE, CLI_FOR, "
          "COD_TIPO, NUM_MOVIMENTO, DATA_MOVIMENTO, DESCRIZIONE, COD_VALUTA FROM MOVIMENTI_COMPLESSIVI "
          "WHERE ANAGRAFICA = ? AND DATA_MOVIMENTO >= ? AND DATA_MOVIMENTO < ? "
          "ORDER BY DATA_MOVIMENTO, PROVENIENZA DESC, CODICE"),
        {7, bound::day(dal), bound::day(al.addDays(1))});
    int i = 0;
    double avere = 0, entrata = 0, uscita = 0;
    for (; v.next(); ++i) {
        // Fatal here, so a view with more rows than the statement stops the loop instead of
        // reading past c.righe.
        ASSERT_LT(i, c.righe.size());
        const RIGA_MOVIMENTO_COMPLESSIVO &r = c.righe.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.CODICE, v.integer(0));
        EXPECT_EQ(r.PROVENIENZA, v.text(1));
        EXPECT_EQ(r.ANAGRAFICA, v.integer(2));
        EXPECT_DOUBLE_EQ(r.TOTALE_IMPONIBILE, v.number(3));
        EXPECT_DOUBLE_EQ(r.TOTALE_IVA, v.number(4));
        // A NULL side in the view is expected as -1 in the row.
        EXPECT_EQ(r.DAREAVERE, v.isNull(5) ? -1 : v.integer(5));
        EXPECT_EQ(r.CLI_FOR, v.text(6));
        EXPECT_EQ(r.COD_TIPO, v.integer(7));
        EXPECT_EQ(r.NUM_MOVIMENTO, v.text(8));
        EXPECT_EQ(r.DATA_MOVIMENTO, v.date(9));
        EXPECT_EQ(r.DESCRIZIONE, v.text(10));
        EXPECT_EQ(r.COD_VALUTA, v.integer(11));
        // Running sums from the rows, so that the statement's stored totals can be checked against
        // them below.
        avere += r.avere;
        entrata += r.entrata;
        uscita += r.uscita;
    }
    EXPECT_EQ(i, 6);
    EXPECT_EQ(c.righe.size(), i);
    EXPECT_NEAR(c.avere, avere, 1e-9);
    EXPECT_NEAR(c.entrata, entrata, 1e-9);
    EXPECT_NEAR(c.uscita, uscita, 1e-9);
    // Avere 122-50. Entrata 122+5, where the 5 comes from entry 12 with its NULL currency. Uscita
    // is the credit note plus entry 11.
    EXPECT_NEAR(c.avere, 122 - 50, 1e-9);
    EXPECT_NEAR(c.entrata, 127, 1e-9);
    EXPECT_NEAR(c.uscita, 12.2 + 12.2, 1e-9);
}

// Both ends of the period are inclusive: the card on 1 Jan and the entry on 30 Jun are kept, while
// 31 Dec and 1 Jul are dropped. The other party's card is excluded too, and party 0 yields no
// rows.
TEST_P(Movimenti, PeriodoEAnagraficaLimitanoLeRighe)
{
    scheda(1, 1, s("C"), 1, 100, 0, s("Fattura"), QDate(2024, 12, 31));
    scheda(2, 1, s("C"), 1, 100, 0, s("Fattura"), QDate(2025, 1, 1));
    primaNota(10, 1, s("C"), 2, 50, 0, QDate(2025, 6, 30));
    primaNota(11, 1, s("C"), 2, 50, 0, QDate(2025, 7, 1));
    scheda(3, 2, s("C"), 1, 999, 0, s("Altro cliente"), QDate(2025, 3, 1));
    const MOVIMENTI_COMPLESSIVI c = CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2025, 1, 1), QDate(2025, 6, 30));
    ASSERT_EQ(c.righe.size(), 2);
    EXPECT_EQ(c.righe.at(0).CODICE, 2);
    EXPECT_EQ(c.righe.at(1).CODICE, 10);
    EXPECT_TRUE(CERCA_MOVIMENTI_COMPLESSIVI(0, QDate(2000, 1, 1), QDate(2030, 1, 1)).righe.isEmpty());
}

// Entries of 300 in and 500 out plus a 1000 invoice. The window balance is expected to be 200, and
// the statement balance 1000-(300+500)=200.
TEST_P(Movimenti, IlSaldoDellaFinestraEDellEstratto)
{
    primaNota(10, 1, s("C"), 2, 300, 0, QDate(2025, 2, 1));
    primaNota(11, 1, s("C"), 1, 500, 0, QDate(2025, 2, 2));
    scheda(1, 1, s("C"), 1, 1000, 0, s("Fattura"), QDate(2025, 2, 1));
    const MOVIMENTI_COMPLESSIVI c = CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2025, 1, 1), QDate(2025, 12, 31));
    EXPECT_NEAR(c.saldo(), 200, 1e-9);
    EXPECT_NEAR(c.saldoEstratto(), 1000 - 800, 1e-9);
}

// Currencies are rebuilt as 1 Euro "E" and 2 Lire "L.", with 1 euro = 1936.27 lire.
TEST_P(Movimenti, UnaRigaSenzaValutaDel2001EInLire)
{
    esegui(s("DELETE FROM TB_MONETE"));
    esegui(s("DELETE FROM TB_CAMBIO"));
    esegui(
        s("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, COD_MONETA, SIMBOLO) VALUES (1, 'Euro', 'EUR', 'E')"));
    esegui(s(
        "INSERT INTO TB_MONETE (CODICE, DESCRIZIONE, COD_MONETA, SIMBOLO) VALUES (2, 'Lire', 'ITL', 'L.')"));
    esegui(s("INSERT INTO TB_CAMBIO (VALUTA_1, VALUTA_2, VALORE_1, VALORE_2) VALUES (1, 2, 1, 1936.27)"));
    // A card from 2001 with currency 0 is read as lire: 193627/1936.27=100 euro, shown with the
    // symbol "E". The 2002 card with currency 0 stays at 100 with no symbol, so avere totals 200.
    scheda(1, 1, s("C"), 1, 193627, 0, s("Fattura in lire"), QDate(2001, 5, 1), false, 0, 0);
    scheda(2, 1, s("C"), 1, 100, 0, s("Fattura in euro"), QDate(2002, 5, 1), false, 0, 0);
    const MOVIMENTI_COMPLESSIVI c = CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2001, 1, 1), QDate(2002, 12, 31));
    ASSERT_EQ(c.righe.size(), 2);
    EXPECT_NEAR(c.righe.at(0).avere, 100, 1e-9);
    EXPECT_EQ(c.righe.at(0).TOTALE_AVERE, s("100,00 E"));
    EXPECT_EQ(c.righe.at(1).TOTALE_AVERE, s("100,00 "));
    EXPECT_NEAR(c.avere, 200, 1e-9);
}

// Cards 1 and 2 point to entries 10 and 11, and a due date also points to entry 10. Deleting entry
// 10 removes it and clears every pointer to it. It leaves card 1 paid and entry 11's link in
// place.
TEST_P(Movimenti, EliminareUnaRegistrazioneAzzeraISuoiRiferimenti)
{
    scheda(1, 1, s("C"), 1, 100, 22, s("Fattura"), QDate(2025, 2, 1), true, 10);
    scheda(2, 1, s("C"), 1, 50, 0, s("Fattura"), QDate(2025, 2, 1), true, 11);
    esegui(
        s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO, COD_PRIMANOTA) "
          "VALUES (1, 1, ?, 122, 1, 10)"),
        {bound::day(QDate(2025, 3, 1))});
    primaNota(10, 1, s("C"), 2, 100, 22, QDate(2025, 2, 5), 1);
    primaNota(11, 1, s("C"), 2, 50, 0, QDate(2025, 2, 5), 2);

    // The rows as the statement shows them.
    const auto riga = [](int codice) {
        // Rereads the statement on each call and returns the cash-book row with that code. If
        // there is none, it records a failure and returns an empty row.
        for (const RIGA_MOVIMENTO_COMPLESSIVO &r :
             CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2025, 1, 1), QDate(2025, 12, 31)).righe)
            if (r.daPrimaNota() && r.CODICE == codice)
                return r;
        ADD_FAILURE() << "no row " << codice;
        return RIGA_MOVIMENTO_COMPLESSIVO();
    };
    const RIGA_MOVIMENTO_COMPLESSIVO dieci = riga(10);
    // The row's SCHEDA is the entry's COD_SCHEDARIO.
    EXPECT_EQ(dieci.SCHEDA, 1);
    EXPECT_TRUE(ELIMINA_MOVIMENTO_PRIMA_NOTA(dieci));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = 10")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_PRIMANOTA = 10")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_PRIMANOTA = 10")).toInt(), 0);
    // The card stays paid and the other entry keeps its card.
    EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = 1")).toInt(), 1);
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = 2")).toInt(), 11);
    // Already gone (another workstation): nothing to report as done.
    EXPECT_FALSE(ELIMINA_MOVIMENTO_PRIMA_NOTA(dieci));
}

// Changing the amount, VAT, date or card link after the row was read makes the delete refuse. The
// entry and card 2's link to it both stay.
TEST_P(Movimenti, UnaRigaCheNonEPiuLaRegistrazioneMostrataNonElimina)
{
    scheda(2, 1, s("C"), 1, 50, 0, s("Fattura"), QDate(2025, 2, 1), true, 11);
    scheda(3, 1, s("C"), 1, 50, 0, s("Fattura"), QDate(2025, 2, 1), false, 0);
    // What another workstation changed on the entry after the row was read.
    const struct {
        const char *colonna;
        QVariant valore;
    } cambi[] = {
        {"IMPORTO_IMPONIBILE", 51}, {"IMPORTO_IVA", 0.01}, {"MOV_DATA", bound::day(QDate(2025, 2, 6))},
        {"COD_SCHEDARIO", 3},       {"COD_SCHEDARIO", 0},
    };
    for (const auto &cambio : cambi) {
        SCOPED_TRACE(cambio.colonna);
        // Each change starts again from a fresh entry 11 linked to card 2. Setting COD_SCHEDARIO
        // to 3 relinks the entry to another card, and 0 unlinks it.
        esegui(s("DELETE FROM TB_MOVIMENTI"));
        primaNota(11, 1, s("C"), 2, 50, 0, QDate(2025, 2, 5), 2);
        RIGA_MOVIMENTO_COMPLESSIVO letta;
        for (const RIGA_MOVIMENTO_COMPLESSIVO &r :
             CERCA_MOVIMENTI_COMPLESSIVI(1, QDate(2025, 1, 1), QDate(2025, 12, 31)).righe)
            if (r.daPrimaNota())
                letta = r;
        ASSERT_EQ(letta.CODICE, 11);
        // The column name is put into the SQL text, and the new value is bound as a parameter.
        esegui(s("UPDATE TB_MOVIMENTI SET %1 = ? WHERE CODICE = 11").arg(s(cambio.colonna)), {cambio.valore});
        EXPECT_FALSE(ELIMINA_MOVIMENTO_PRIMA_NOTA(letta));
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = 11")).toInt(), 1);
        EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = 2")).toInt(), 11);
    }
}

// Runs every Movimenti test on each available backend, named with BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, Movimenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
