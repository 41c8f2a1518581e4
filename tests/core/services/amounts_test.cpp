/*
 * Tests the amount routines with table-driven Google Test cases: ARROTONDA_DECIMALI rounds halves
 * away from zero, ARROTONDA_SOGLIA applies the 0.55 fraction threshold selected by a sign string,
 * and CALCOLA_IMPORTO_RIGA splits a line into taxable amount and VAT after cascaded discounts. The
 * line tests share the global IMPOSTAZIONI, whose ZUPCOD selects installation-specific behaviour
 * and whose CIFRE_DECIMALI sets the rounding digits. The fixture resets both before every test
 * because several tests change them. Each expectation is a worked number, so a formula change
 * fails under a readable case name.
 */
#include "core/base/settings.h"
#include "core/services/amounts.h"

#include "support/test_main.h"

#include <cmath>

namespace
{

// One row of the rounding table; nome is streamed on failure so the failing row can be identified.
struct CasoArrotonda {
    const char *nome;
    int decimali;
    double valore;
    double atteso;
};

TEST(ArrotondaDecimali, RoundsTheEighteenDigitExpansionHalvesAwayFromZero)
{
    // Decimals of 7 and -1 both expect whole-number rounding, while 6 still keeps six decimals, so
    // the accepted range is bounded on both sides.
    const CasoArrotonda casi[] = {
        {"half up to a whole number", 0, 2.5, 3},
        {"negative half away from zero", 0, -2.5, -3},
        {"7 decimals give a whole number", 7, 1.23456, 1},
        {"negative decimals give a whole number", -1, 2.5, 3},
        {"exact binary half", 2, 0.125, 0.13},
        {"negative exact binary half", 2, -0.125, -0.13},
        // below the half in binary, although value * 100 is exactly 1.5, 4.5 and 267.5
        {"0.015 is below the half", 2, 0.015, 0.01},
        {"0.045 is below the half", 2, 0.045, 0.04},
        {"2.675 is below the half", 2, 2.675, 2.67},
        {"negative 2.675", 2, -2.675, -2.67},
        {"negative 0.015", 2, -0.015, -0.01},
        {"1.005 is below the half", 2, 1.005, 1.0},
        // 1000.0049999999999954... has the 18 digits 1000.00500000000000
        {"half within 18 digits", 2, 1000.005, 1000.01},
        {"six decimals, below the half in binary", 6, 0.1234565, 0.123456},
        {"six decimals", 6, 0.1234566, 0.123457},
        {"one decimal", 1, 0.05, 0.1},
        {"already rounded", 3, 10.12, 10.12},
        {"float noise removed", 2, 10.119999999999, 10.12},
        {"large amount", 2, 123456789.125, 123456789.13},
        {"tiny value", 2, 1e-30, 0},
        {"zero", 4, 0, 0},
    };
    // Each row checks exact equality, so the result must match the double literal bit for bit, not
    // just approximately.
    for (const auto &c : casi)
        EXPECT_EQ(ARROTONDA_DECIMALI(c.decimali, c.valore), c.atteso) << c.nome;
}

// -0.001 at two decimals rounds to zero; signbit requires a positive zero, not -0.0, which would
// print as "-0".
TEST(ArrotondaDecimali, NegativeValueRoundingToZeroIsPlainZero)
{
    const double r = ARROTONDA_DECIMALI(2, -0.001);
    EXPECT_EQ(r, 0.0);
    EXPECT_FALSE(std::signbit(r));
}

// One row of the threshold table; segno is the form string passed as a QString and selects the
// rounding rule.
struct CasoSoglia {
    const char *segno;
    int decimali;
    double valore;
    double atteso;
};

// With "+", 10.125 becomes 1012.5, whose fraction 0.5 is below 0.55 and is truncated to 10.12;
// 10.1256 becomes 1012.56 and rounds up to 10.13. The strings "%>" and "" leave the value
// unchanged.
TEST(ArrotondaSoglia, ThresholdOf055UnderBothSigns)
{
    const CasoSoglia casi[] = {
        {"+", 2, 10.125, 10.12},
        {"+", 2, 10.1256, 10.13},
        {"+", 2, 10.1255, 10.13},  // fraction 0.55 rounds up
        {"+", 2, -10.128, -10.12}, // negative fractions always truncate
        {"+", 2, 10.12, 10.12},
        {"-", 2, 10.125, 10.12},
        {"-", 2, 10.126, 10.13},
        // the fraction in double precision: 10.13 as under "+" (a single-precision product
        // 1012.5499877... would give 10.12)
        {"-", 2, 10.1255, 10.13},
        {"-", 2, 10.12, 10.12},
        // from about 10,000 a single-precision fraction is coarse (41,943.04 on: only 0 or .5)
        {"-", 2, 41943.046, 41943.05},
        {"+", 2, 41943.046, 41943.05},
        {"+", 2, 12345.6755, 12345.68},
        {"-", 2, 12345.6754, 12345.67},
        {"-", 2, -10.128, -10.12},
        // 0.0055 * 100 = 0.54999999999999997: a decimal fraction of 0.55 still rounds up
        {"+", 2, 0.0055, 0.01},
        {"-", 2, 0.0055, 0.01},
        // 0 and 1 decimals work at one decimal
        {"+", 0, 2.57, 2.6},
        {"+", 0, 2.54, 2.5},
        {"+", 1, 2.54, 2.5},
        {"-", 0, 2.57, 2.6},
        {"-", 0, 2.54, 3}, // truncated to 2.5, then rounded to a whole number
        {"-", 0, 2.5, 2.5},
        {"-", 1, 2.54, 2.5},
        {"-", 3, 1.23456, 1.235},
        {"%>", 2, 10.1256, 10.1256},
        {"", 2, 10.1256, 10.1256},
    };
    // Sign, decimals and value are all printed on failure, since segno alone does not identify a
    // row.
    for (const auto &c : casi)
        EXPECT_EQ(ARROTONDA_SOGLIA(QString::fromLatin1(c.segno), c.decimali, c.valore), c.atteso)
            << c.segno << " " << c.decimali << " " << c.valore;
}

TEST(ArrotondaSoglia, MinusFormTakesTheFractionInDoubleAtEveryMagnitude)
{
    // value * 100 from 2^23 up: single precision would see no fraction and return the value unrounded
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 100000.123), 100000.12);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 100000.127), 100000.13);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 200000.127), 200000.13);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 200000.123), 200000.12);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 200000.12), 200000.12);
    // Negative values still truncate toward zero under "-": -20000012.7 gives -200000.12.
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, -200000.127), -200000.12);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("+"), 2, 200000.127), 200000.13);
    // and below 2^23 alike
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 1000.127), 1000.13);
    EXPECT_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 2, 1000.123), 1000.12);
}

// 0.12345671 * 10^7 = 1234567.1; the fraction 0.1 is below the threshold, so the result keeps
// seven decimals, 0.1234567.
TEST(ArrotondaSoglia, MinusFormKeepsDecimalsBeyondSix)
{
    // the single fraction 0.125 truncates to 7 decimals, never to a whole number
    EXPECT_DOUBLE_EQ(ARROTONDA_SOGLIA(QStringLiteral("-"), 7, 0.12345671), 0.1234567);
}

// Fixture for the line calculation; all its tests depend on the global IMPOSTAZIONI.
class CalcolaImportoRiga : public ::testing::Test
{
  protected:
    // gtest creates a new fixture for each test, so this resets ZUPCOD and CIFRE_DECIMALI that
    // earlier tests such as the rounding ones set to other values.
    void SetUp() override
    {
        IMPOSTAZIONI.ZUPCOD = 1001;
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    }

    // Builds a line with only price, quantity and VAT set; CODICE_IVA is the integer rate, so a
    // rate of 4 also selects VAT code 4 with its separate rules.
    static RECORD_CALCOLO_RIGA riga(double prezzo, double qta, double iva, bool inclusa)
    {
        RECORD_CALCOLO_RIGA r;
        r.PREZZO = prezzo;
        r.QTA = qta;
        r.IVA = iva;
        r.CODICE_IVA = int(iva);
        r.IVA_INCLUSA = inclusa;
        return r;
    }
};

TEST_F(CalcolaImportoRiga, VatIncludedWithoutDiscountKeepsThePrice)
{
    RECORD_CALCOLO_RIGA r = riga(12.20, 3, 22, true);
    // Starts at -1 so the test proves that netto is written, not left as it was.
    double netto = -1;
    // 12.20 including 22 % VAT is 10 net; 3 units give a taxable amount of 30 and VAT of 30 * 0.22
    // = 6.6, with the unit VAT left at 0.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 30.0);
    EXPECT_DOUBLE_EQ(netto, 10);
    EXPECT_EQ(r.IMPORTO_RIGA, 30.0);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 6.6);
    EXPECT_EQ(r.IVA_UNITARIA, 0.0);
    EXPECT_EQ(r.PREZZO, 12.20);
}

TEST_F(CalcolaImportoRiga, VatIncludedWithDiscountWritesBackTheDiscountedGrossPrice)
{
    RECORD_CALCOLO_RIGA r = riga(12.20, 3, 22, true);
    r.SC1 = 10;
    double netto = 0;
    // 10 net less 10 % is 9; 3 units give 27 and VAT 5.94, and the price is written back as 9 *
    // 1.22 = 10.98.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 27.0);
    EXPECT_DOUBLE_EQ(netto, 9);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 5.94);
    EXPECT_DOUBLE_EQ(r.PREZZO, 10.98);
}

TEST_F(CalcolaImportoRiga, CascadedDiscounts)
{
    // VAT included: 122 -> 100 net, less 10 % and 5 %: 85.5 net, 104.31 gross per unit
    RECORD_CALCOLO_RIGA r = riga(122, 3, 22, true);
    r.SC1 = 10;
    r.SC2 = 5;
    double netto = 0;
    // 85.5 * 3 = 256.5 taxable and 256.5 * 0.22 = 56.43 VAT.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 256.5);
    EXPECT_DOUBLE_EQ(netto, 85.5);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 56.43);
    EXPECT_DOUBLE_EQ(r.PREZZO, 104.31);

    // VAT not included, four discounts, each on what the previous ones left
    r = riga(100, 2, 22, false);
    r.SC1 = 10;
    r.SC2 = 5;
    r.SC3 = 2;
    r.SC4 = 50;
    // 100 * 0.9 * 0.95 * 0.98 * 0.5 = 41.895 per unit; 2 units give 83.79 after rounding to two
    // decimals, but netto keeps all of 41.895.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 83.79);
    EXPECT_DOUBLE_EQ(netto, 41.895);
    // Without included VAT the unit VAT is set, 41.895 * 0.22 = 9.2169, and the price is not
    // written back.
    EXPECT_DOUBLE_EQ(r.IVA_UNITARIA, 9.2169);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 18.4338);
    EXPECT_EQ(r.PREZZO, 100.0);

    // only positive percentages are applied; a negative one still triggers the write-back
    r = riga(12.20, 1, 22, true);
    r.SC1 = -10;
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 10.0);
    EXPECT_DOUBLE_EQ(r.PREZZO, 12.20);
}

TEST_F(CalcolaImportoRiga, VatCode4)
{
    RECORD_CALCOLO_RIGA r = riga(10.40, 1, 4, true);
    r.SC1 = 10;
    double netto = 0;
    // With VAT code 4 the included 0.40 stays in the amount instead of going to IVA_RIGA.
    EXPECT_DOUBLE_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 9.4); // base 10, less 1, plus the included 0.40
    EXPECT_DOUBLE_EQ(netto, 9.4);

    r = riga(10.40, 1, 4, true);
    r.SC1 = 10;
    r.SC1_LORDO = true; // the discount applies to the VAT-inclusive price
    // 10.40 * 0.9 = 9.36, the gross price discounted directly.
    EXPECT_DOUBLE_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 9.36);

    r = riga(10, 2, 4, false);
    // Code 4 without included VAT gives 10 * 2 = 20, with both VAT outputs zero.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 20.0);
    EXPECT_EQ(r.IVA_RIGA, 0.0);
    EXPECT_EQ(r.IVA_UNITARIA, 0.0);
}

TEST_F(CalcolaImportoRiga, NegativeAmountsRoundAwayFromZeroOnTheirDecimals)
{
    // -0.015 rounds to -0.01 because the double is slightly below the half, as in
    // ARROTONDA_DECIMALI.
    RECORD_CALCOLO_RIGA r = riga(0.015, -1, 22, false);
    double netto = 0;
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), -0.01);
    r = riga(0.125, -1, 22, false);
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), -0.13);
    // Zero decimals now round -2.5 away from zero to -3.
    IMPOSTAZIONI.CIFRE_DECIMALI = 0;
    r = riga(2.5, -1, 22, false);
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), -3.0);
}

TEST_F(CalcolaImportoRiga, GiftLineKeepsItsVatExceptInstallation1118)
{
    RECORD_CALCOLO_RIGA r = riga(12.20, 3, 22, true);
    r.OMAGGIO = true;
    double netto = 0;
    // A gift line has no amount but keeps VAT of 6.6 computed on the full line.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 0.0);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 6.6);

    // With ZUPCOD 1118 the gift line's VAT is cleared as well.
    IMPOSTAZIONI.ZUPCOD = 1118;
    r = riga(12.20, 3, 22, true);
    r.OMAGGIO = true;
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 0.0);
    EXPECT_EQ(r.IVA_RIGA, 0.0);
}

TEST_F(CalcolaImportoRiga, ZeroPriceClearsTheOutputs)
{
    RECORD_CALCOLO_RIGA r = riga(0, 3, 22, true);
    r.SC1 = 10;
    r.IVA_RIGA = 5;
    r.IMPORTO_RIGA = 5;
    r.IVA_UNITARIA = 5;
    // Every output is preset to 5 so the test proves each one is cleared; PREZZO also stays 0
    // despite the discount.
    double netto = 5;
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 0.0);
    EXPECT_EQ(netto, 0.0);
    EXPECT_EQ(r.IVA_RIGA, 0.0);
    EXPECT_EQ(r.IMPORTO_RIGA, 0.0);
    EXPECT_EQ(r.IVA_UNITARIA, 0.0);
    EXPECT_EQ(r.PREZZO, 0.0);
}

TEST_F(CalcolaImportoRiga, QuantityUsedByInstallation)
{
    struct Caso {
        int zupcod;
        double importo;
    };
    // 10 + 22 % VAT; quantity 5, sale quantity 2, remaining quantity 1
    const Caso casi[] = {{1001, 50}, {1005, 40}, {1083, 40}, {1102, 40}, {1048, 20}};
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        RECORD_CALCOLO_RIGA r = riga(10, 5, 22, false);
        r.QTA_VENDITA = 2;
        r.QTA_RIMASTA = 1;
        double netto = 0;
        EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), c.importo) << c.zupcod;
        EXPECT_DOUBLE_EQ(r.IVA_RIGA, c.importo * 0.22) << c.zupcod;
        // Whatever quantity is used for the amount, the three quantity inputs must come back
        // unchanged.
        EXPECT_EQ(r.QTA, 5.0) << c.zupcod;
        EXPECT_EQ(r.QTA_VENDITA, 2.0) << c.zupcod;
        EXPECT_EQ(r.QTA_RIMASTA, 1.0) << c.zupcod;
    }
}

TEST_F(CalcolaImportoRiga, FinalRoundingByInstallation)
{
    // Zero decimals: 3.7035 becomes 4 on 1001, stays unrounded on 1058, and is rounded to two
    // decimals, 3.70, on 1016 despite this setting.
    IMPOSTAZIONI.CIFRE_DECIMALI = 0;
    struct Caso {
        int zupcod;
        double importo;
    };
    // 1.2345 * 3 = 3.7035
    const Caso casi[] = {{1001, 4}, {1058, 3.7035}, {1016, 3.70}};
    for (const auto &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.zupcod;
        RECORD_CALCOLO_RIGA r = riga(1.2345, 3, 22, false);
        double netto = 0;
        EXPECT_DOUBLE_EQ(CALCOLA_IMPORTO_RIGA(r, netto), c.importo) << c.zupcod;
        EXPECT_DOUBLE_EQ(r.IMPORTO_RIGA, c.importo) << c.zupcod;
    }
}

TEST_F(CalcolaImportoRiga, Installation1016VatOnTheRoundedAmountAndOnTheWholeLine)
{
    IMPOSTAZIONI.ZUPCOD = 1016;
    RECORD_CALCOLO_RIGA r = riga(1.2345, 3, 22, false);
    double netto = 0;
    CALCOLA_IMPORTO_RIGA(r, netto);
    // 1016 computes VAT on the rounded amount, 3.70 * 0.22 = 0.814, not on 3.7035.
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 3.70 * 0.22);

    r = riga(12.20, 3, 22, true);
    r.SC1 = 10;
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 27.0);
    EXPECT_DOUBLE_EQ(r.IVA_RIGA, 5.94);
    EXPECT_DOUBLE_EQ(r.PREZZO, 10.98); // the gross unit price, as on other installations
}

// Runs the base SetUp first so CIFRE_DECIMALI is still 2, then switches to the 1028 path.
class Installazione1028 : public CalcolaImportoRiga
{
  protected:
    void SetUp() override
    {
        CalcolaImportoRiga::SetUp();
        IMPOSTAZIONI.ZUPCOD = 1028;
    }
};

TEST_F(Installazione1028, VatNotIncludedOnePass)
{
    RECORD_CALCOLO_RIGA r = riga(100, 2, 22, false);
    r.SC1 = 10;
    r.OMAGGIO = true; // no effect here
    double netto = 0;
    // 100 less 10 % is 90, which becomes the new price; 2 units give 180.
    EXPECT_DOUBLE_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 180);
    EXPECT_DOUBLE_EQ(netto, 90);
    EXPECT_DOUBLE_EQ(r.PREZZO, 90);
    EXPECT_DOUBLE_EQ(r.IMPORTO_RIGA, 180);
    // The unit VAT 90 * 0.22 is expected as a float value widened to double, so it must be
    // computed in single precision; IVA_RIGA is that value times the quantity.
    EXPECT_EQ(r.IVA_UNITARIA, double(19.8f)); // single precision
    EXPECT_EQ(r.IVA_RIGA, double(19.8f) * 2);
}

TEST_F(Installazione1028, VatIncludedReturnsTheTaxableAmount)
{
    RECORD_CALCOLO_RIGA r = riga(122, 2, 22, true);
    double netto = 0;
    // 122 including 22 % is 100 net; 2 units give 200 taxable and 44 VAT.
    EXPECT_DOUBLE_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 200);
    EXPECT_DOUBLE_EQ(netto, 100);
    EXPECT_DOUBLE_EQ(r.IMPORTO_RIGA, 200);
    EXPECT_FLOAT_EQ(float(r.IVA_RIGA), 44);

    // first discount on the gross price: taxable and VAT split from the discounted gross price
    r = riga(122, 2, 22, true);
    r.SC1 = 10;
    r.SC1_LORDO = true;
    EXPECT_FLOAT_EQ(float(CALCOLA_IMPORTO_RIGA(r, netto)), 180);
    EXPECT_FLOAT_EQ(float(netto), 90);
    // 122 * 0.9 = 109.8 gross is written back as the price; net 90 and unit VAT 19.8 are derived
    // from it.
    EXPECT_DOUBLE_EQ(r.PREZZO, 109.8);
    EXPECT_FLOAT_EQ(float(r.IVA_UNITARIA), 19.8f);
    EXPECT_TRUE(r.IVA_INCLUSA);
}

TEST_F(Installazione1028, SecondPassDiscountsAgainAndAddsTheVat)
{
    RECORD_CALCOLO_RIGA r = riga(100, 1, 10, false);
    r.SC1 = 10;
    r.SECONDO_PASSAGGIO = true;
    double netto = 0;
    // pass 1: 100 -> 90, VAT 9, price 99; pass 2: 99 -> 89.1, VAT 8.91, price 98.01
    EXPECT_FLOAT_EQ(float(CALCOLA_IMPORTO_RIGA(r, netto)), 89.1f);
    EXPECT_FLOAT_EQ(float(r.IVA_UNITARIA), 8.91f);
    EXPECT_FLOAT_EQ(float(r.PREZZO), 98.01f);
    EXPECT_FLOAT_EQ(float(netto), 98.01f);
    EXPECT_FLOAT_EQ(float(r.IMPORTO_RIGA), 98.01f);
    EXPECT_FALSE(r.IVA_INCLUSA);

    // VAT included: the first pass only clears the flag, which is restored at the end
    r = riga(122, 1, 22, true);
    r.SECONDO_PASSAGGIO = true;
    CALCOLA_IMPORTO_RIGA(r, netto);
    // The flag must come back true after the second pass, even though the first pass cleared it.
    EXPECT_TRUE(r.IVA_INCLUSA);
}

TEST_F(Installazione1028, ZeroPrice)
{
    RECORD_CALCOLO_RIGA r = riga(0, 2, 22, false);
    r.IVA_RIGA = 3;
    double netto = 3;
    // On 1028 a zero price also clears netto, IVA_RIGA and IMPORTO_RIGA, which were preset to 3.
    EXPECT_EQ(CALCOLA_IMPORTO_RIGA(r, netto), 0.0);
    EXPECT_EQ(netto, 0.0);
    EXPECT_EQ(r.IVA_RIGA, 0.0);
    EXPECT_EQ(r.IMPORTO_RIGA, 0.0);
}

} // namespace
