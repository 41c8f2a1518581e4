#pragma once
// Numbers and dates as the print-outs show them: Italian forms (decimal comma, thousands
// point, dd/mm/yyyy) and display masks given by the caller ("#,##0.00", "#,##0", ...).

#include <QDate>
#include <QString>
#include <QVariant>

namespace report
{

// A number through a display mask: '0' a digit always shown, '#' a digit shown when
// significant, ',' in the integer part groups thousands, '.' the decimal point; text in
// quotes and text around the digits is printed as it stands; up to three sections
// "positive;negative;zero". Halves round away from zero. An empty mask gives the general
// form (up to 15 significant digits, no grouping).
QString formatNumber(double value, const QString &mask);

// dd/mm/yyyy; empty for an invalid date.
QString formatDate(const QDate &date);

// A field value as printed: numbers through the mask, dates in the Italian form (with the
// time only when it is not midnight), anything else as text; null prints nothing.
QString formatValue(const QVariant &value, const QString &mask = QString());

} // namespace report
