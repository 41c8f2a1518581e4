// Numbers through display masks and values as the print-outs show them, Italian forms.

#include "platform/report/format.h"
#include "support/test_main_forms.h"

#include <QDateTime>

using report::formatNumber;
using report::formatValue;

TEST(ReportFormat, NumbersThroughMasks)
{
    const struct {
        double value;
        const char *mask;
        const char *expected;
    } cases[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0, "#,##0.00", "0,00"},
        {0.5, "#,##0.00", "0,50"},
        {999.995, "#,##0.00", "1.000,00"}, // the carry runs into the thousands
        {2.675, "#,##0.00", "2,68"},       // stored as 2.67499..., printed as written
        {1.005, "0.00", "1,01"},
        {-2.5, "#,##0", "-3"}, // halves away from zero
        {1234.4, "#,##0", "1.234"},
        {0.5, "#,##.00", ",50"}, // no '0' before the point: no leading zero
        {12345.678, "#,##.00", "12.345,68"},
        {-0.004, "#,##0.00", "0,00"}, // nothing negative left after rounding
        {3.1, "0.###", "3,1"},
        {3, "0.###", "3"},
        {7, "000", "007"},
        {1234.5, "0.00", "1234,50"}, // no grouping without ','
        {5, "\"€ \"#,##0.00", "€ 5,00"},
        {5, "#,##0.00 €", "5,00 €"},
        {-5, "#,##0.00;(#,##0.00)", "(5,00)"},
        {0, "#,##0.00;-#,##0.00;\"zero\"", "zero"},
        {1234.5, "", "1234,5"}, // general form
        {0.1 + 0.2, "", "0,3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.mask)).toStdString(), c.expected)
            << c.value << " " << c.mask;
    EXPECT_TRUE(formatNumber(std::nan(""), QStringLiteral("#,##0.00")).isEmpty());
}

TEST(ReportFormat, ValuesByType)
{
    EXPECT_EQ(formatValue(QDate(2024, 9, 5)), QStringLiteral("05/09/2024"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 9, 5), QTime(0, 0))), QStringLiteral("05/09/2024"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 9, 5), QTime(9, 3, 7))),
              QStringLiteral("05/09/2024 09:03:07"));
    EXPECT_EQ(formatValue(12345), QStringLiteral("12345"));
    EXPECT_EQ(formatValue(12345, QStringLiteral("#,##0")), QStringLiteral("12.345"));
    EXPECT_EQ(formatValue(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(formatValue(12.5, QStringLiteral("#,##0.00")), QStringLiteral("12,50"));
    EXPECT_EQ(formatValue(QStringLiteral("testo")), QStringLiteral("testo"));
    EXPECT_EQ(formatValue(QVariant()), QString());
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double))), QString()); // a null field
}
