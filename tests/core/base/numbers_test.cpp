// Decimal text read by one rule (typed, pasted, stored) and shown back in Italian form.

#include "core/base/conversions.h"
#include "core/base/numbers.h"

#include "support/test_main.h"
#include "support/text.h"

#include <gtest/gtest.h>

TEST(Numeri, DecimalTextReadByOneRule)
{
    const struct {
        const char *testo;
        double atteso;
    } casi[] = {
        // a "." not before exactly three digits is the decimal point
        {"1.50", 1.5},
        {"12.5", 12.5},
        {"0.125", 0.125},
        {"1234.567", 1234.567},
        {".5", 0.5},
        {"12.", 12},
        {"1.0000", 1},
        // "." between groups of three digits separate thousands
        {"1.000", 1000},
        {"1.234.567", 1234567},
        {"-1.000", -1000},
        // with a ",", the last "," is the decimal mark
        {"1.000,50", 1000.5},
        {"1,234,50", 1234.5},
        {"1,234.567,5", 1234567.5},
        {"12,5", 12.5},
        {",75", 0.75},
        {" +3,5 ", 3.5},
        {"-2,25", -2.25},
        {"007", 7},
    };
    for (const auto &c : casi) {
        const std::optional<double> v = leggiDecimale(s(c.testo));
        ASSERT_TRUE(v.has_value()) << c.testo;
        EXPECT_DOUBLE_EQ(*v, c.atteso) << c.testo;
    }
}

TEST(Numeri, TextThatIsNotANumberIsRefused)
{
    for (const char *t : {"abc", "1,2,3", "1.2.3", "nan", "inf", "-inf", "-", "+", ".", ",", "1e5", "12a",
                          "1 000", "0.000,5", "1.00,5", "1234.567,5", "--1", "0x10", "1,5%"})
        EXPECT_FALSE(leggiDecimale(s(t)).has_value()) << t;
    EXPECT_FALSE(leggiDecimale(QString()).has_value());
    EXPECT_TRUE(testoNumerico(s("  ")));
    EXPECT_FALSE(testoNumerico(s("abc")));
}

TEST(Numeri, FieldReadingNamesTheFieldOnce)
{
    EXPECT_FALSE(leggiCampoDecimale(s(" "), s("Sconto :")).has_value());
    EXPECT_DOUBLE_EQ(leggiCampoDecimale(QString(), s("Sconto :"), 0.0), 0.0);
    EXPECT_DOUBLE_EQ(*leggiCampoDecimale(s("7.5"), s("Sconto :")), 7.5);
    try {
        leggiCampoDecimale(s("1.2.3"), s("&Sconto % :"));
        FAIL();
    } catch (const ErroreConversione &e) {
        EXPECT_EQ(e.messaggio(), s("Il valore del campo Sconto % non è valido: non è un numero."));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.messaggio());
        EXPECT_EQ(e.testo(), s("1.2.3"));
    }
}

TEST(Numeri, TheRoutineOfTheSettingsCallsTheParser)
{
    // "-" and empty stay 0 as before; a typed decimal point is no longer a thousands point
    EXPECT_DOUBLE_EQ(CONVERTI_IN_DECIMALE(s("-")), 0);
    EXPECT_DOUBLE_EQ(CONVERTI_IN_DECIMALE(s("1.50")), 1.5);
    EXPECT_DOUBLE_EQ(CONVERTI_IN_DECIMALE(s("1.234,50")), 1234.5);
    EXPECT_THROW(CONVERTI_IN_DECIMALE(s("nan")), ErroreConversione);
}

TEST(Numeri, ShownInItalianFormWithTheFieldsDecimals)
{
    EXPECT_EQ(mostraDecimale(10.5, 2), s("10,50"));
    EXPECT_EQ(mostraDecimale(43.4, 2), s("43,40"));
    EXPECT_EQ(mostraDecimale(1234.5, 2, true), s("1.234,50"));
    EXPECT_EQ(mostraDecimale(1234.5, 2, false), s("1234,50"));
    EXPECT_EQ(mostraDecimale(7.5, 0, 3), s("7,5"));
    EXPECT_EQ(mostraDecimale(7, 0, 3), s("7"));
    EXPECT_EQ(mostraDecimale(0.125, 0, 3), s("0,125"));
    EXPECT_EQ(mostraDecimale(-0.001, 2), s("0,00"));
    EXPECT_EQ(mostraDecimale(-2.255, 2), s("-2,26"));
    // what is shown reads back as the same value
    for (const double v : {0.5, 1000.0, 1234.5, 1234567.125, -3.75})
        EXPECT_DOUBLE_EQ(*leggiDecimale(mostraDecimale(v, 0, 3, true)), v) << v;
}
