#pragma once
// Jet's Format masks and Val: evaluated for SQLite, translated for MariaDB.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db::jet
{

// A mask with day, month, year, hour, minute or second letters ("dd/mm/yyyy", "yyyymmdd").
bool isDateMask(const QString &mask);
QString formatDate(const QDateTime &value, const QString &mask);
// The same mask for MariaDB's DATE_FORMAT.
QString dateMaskToMariaDB(const QString &mask);

// A number mask of 0, #, "," (thousands) and "." (decimals), with literal text around it.
struct NumberMask {
    QString prefix;
    QString suffix;
    int intZeros = 0;
    bool grouping = false;
    bool point = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};
bool parseNumberMask(const QString &mask, NumberMask &out);
// Jet's output under Italian settings: "," for decimals, "." for thousands, halves away from 0.
QString formatNumber(double value, const NumberMask &mask);
// A MariaDB expression formatting expr like the mask; empty when the mask has no counterpart.
QString numberMaskToMariaDB(const QString &expr, const NumberMask &mask);

// Jet's Val: the leading number of a text, blanks anywhere skipped, 0 when there is none.
// A whole number comes back as qlonglong, any other as double.
QVariant jetVal(const QString &text);

} // namespace db::jet
